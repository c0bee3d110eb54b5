/*
 * Both functions build a list of lines for TextLines to join; a car factor that is not given
 * leaves out its line altogether.
 */
#include "support/DensitySettingsWriter.h"

namespace test {

std::string WriteDensitySettingsFile(float pedFactor, std::optional<float> carFactor, LineEnd end)
{
    std::vector<std::string> lines{NumberText(pedFactor)};
    if (carFactor)
        lines.push_back(NumberText(*carFactor));
    return TextLines(lines, end);
}

std::string WriteDensitySettingsLines(const std::vector<std::string>& lines, LineEnd end)
{
    return TextLines(lines, end);
}

}  // namespace test
