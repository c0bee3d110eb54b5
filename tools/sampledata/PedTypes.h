// The sample city's ped types ("DATA/PED.DAT") and personalities ("DATA/PEDSTATS.DAT").
#pragma once

#include "support/PedStatsFileWriter.h"
#include "support/PedTypeFileWriter.h"

namespace sample {

const test::PedTypeFile& SamplePedTypes();
const test::PedStatsFile& SamplePedStats();

}  // namespace sample
