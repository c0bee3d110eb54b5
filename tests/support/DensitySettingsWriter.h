// Writes density settings files ("krv3.ini"): the ped factor's line and, when given, the car
// factor's, each a number as the text tables print them; or lines written as given.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "support/TextFile.h"

namespace test {

std::string WriteDensitySettingsFile(float pedFactor, std::optional<float> carFactor, LineEnd end = LineEnd::CrLf);
std::string WriteDensitySettingsLines(const std::vector<std::string>& lines, LineEnd end = LineEnd::CrLf);

}  // namespace test
