#include "peds/DensitySettings.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/FileAccess.h"
#include "peds/Population.h"
#include "vehicles/Traffic.h"

namespace {

// The file is read whole up to this many bytes; the lines past the second are not looked at.
constexpr int32_t kMaxFileSize = 4096;
constexpr float kMinFactor = 0.5f;
constexpr float kMaxFactor = 3.0f;

// The number at the start of the line (after blanks) into `factor`, held within the bounds;
// nothing changes for a line without a finite number.
void ReadFactor(const char* line, float& factor)
{
    char* end = nullptr;
    const float value = std::strtof(line, &end);
    if (end == line || !std::isfinite(value))
        return;
    factor = std::clamp(value, kMinFactor, kMaxFactor);
}

}  // namespace

void LoadDensitySettings()
{
    static char text[kMaxFileSize + 1];
    CFileAccess::SetDir("");
    const int32_t length = CFileAccess::LoadFile("krv3.ini", text, kMaxFileSize + 1, "r");
    if (length >= 0) {
        text[std::min(length, kMaxFileSize)] = '\0';
        char* first = text;
        char* second = nullptr;
        if (char* feed = std::strchr(first, '\n')) {
            *feed = '\0';
            second = feed + 1;
            if (char* next = std::strchr(second, '\n'))
                *next = '\0';
            if (*second == '\0')
                second = nullptr;  // no line 2
        }
        ReadFactor(first, CPopulation::densityFilePedFactor);
        ReadFactor(second ? second : first, CTraffic::carDensityFactor);
    }
    CPopulation::maximumPeds = static_cast<int32_t>(25.0f * CPopulation::densityFilePedFactor);
    CTraffic::maximumCars = static_cast<int32_t>(12.0f * CTraffic::carDensityFactor);
}
