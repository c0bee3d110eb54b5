// The sample city's car colours ("DATA/CARCOLS.DAT"): the colour table and the pairs of each car.
#pragma once

#include "support/CarColoursWriter.h"

namespace sample {

const test::CarColoursFile& SampleCarColours();

}  // namespace sample
