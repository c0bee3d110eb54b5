// The water file "DATA\waterpro.dat": its heights and both maps, then the water asked for over the
// whole world square, past its edges and at points that are no number.
#include <cmath>
#include <limits>

#include "FuzzFolder.h"
#include "FuzzWorld.h"
#include "core/Timer.h"
#include "render/WaterLevels.h"
#include "render/Weather.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::GameFolder::Get().Write("DATA/waterpro.dat", data, size);
    fuzz::LoaderWorld world(fuzz::Stores::Models);
    CTimer::Initialise();
    CWeather::Init();
    CWaterLevels::Initialise();
    float level = 0.0f;
    for (float x = -2200.0f; x <= 2200.0f; x += 100.0f) {
        for (float y = -2200.0f; y <= 2200.0f; y += 100.0f) {
            CWaterLevels::GetLevelWithWaves(x, y, 0.0f, &level, false);
            CWaterLevels::GetLevelNoWaves(x, y, 0.0f, &level);
        }
        CWaterLevels::DistanceToWater(x, -x);
    }
    const float none = std::numeric_limits<float>::quiet_NaN();
    CWaterLevels::GetLevelWithWaves(none, 0.0f, 0.0f, &level, true);
    CWaterLevels::DistanceToWater(none, INFINITY);
    CWaterLevels::Shutdown();
    CWeather::Init();
    CTimer::Initialise();
    return 0;
}
