// The sample city's vehicle handling ("DATA/HANDLING.CFG"): a line for the handling identifier of
// every vehicle model the city declares.
#pragma once

#include <vector>

#include "support/HandlingFileWriter.h"

namespace sample {

const std::vector<test::HandlingColumns>& SampleHandling();

}  // namespace sample
