// The time-of-day and weather table "DATA\TIMECYC.DAT", read by the core set-up, and the blend of
// every hour with the next in every pair of weathers that the frames then make of it (the sky and
// fog colours, the strengths, the camera's blur colour taken as whole numbers).
#include "FuzzFolder.h"
#include "camera/Camera.h"
#include "core/Clock.h"
#include "render/TimeCycle.h"
#include "render/Weather.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::GameFolder::Get().Write("DATA/TIMECYC.DAT", data, size);
    CTimeCycle::Initialise();
    for (int16_t weather = 0; weather < CTimeCycle::kWeathers; ++weather) {
        for (uint8_t hour = 0; hour < CTimeCycle::kHours; ++hour) {
            CClock::SetGameClock(hour, 59);
            CWeather::oldWeatherType = weather;
            CWeather::newWeatherType = static_cast<int16_t>((weather + 1) % CTimeCycle::kWeathers);
            CWeather::interpolation = 0.5f;
            TheCamera.SetMotionBlur(0, 0, 0, 0, 0);
            CTimeCycle::Update();
        }
    }
    CTimeCycle::Shutdown();
    return 0;
}
