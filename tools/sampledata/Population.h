// The sample city's ped groups ("DATA/PEDGRP.DAT") and density settings ("krv3.ini").
#pragma once

#include "support/PedGroupFileWriter.h"

namespace sample {

const test::PedGroupFile& SamplePedGroups();

}  // namespace sample
