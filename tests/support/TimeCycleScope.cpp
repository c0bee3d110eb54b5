/*
 * Sets up a folder, file access, clock and weather in that order, and shuts the time cycle, clock
 * and weather down at the end. Load and At then change what the time cycle works from.
 */
#include "support/TimeCycleScope.h"

#include "core/Clock.h"
#include "core/FileAccess.h"
#include "platform/os/Files.h"
#include "render/TimeCycle.h"
#include "render/Weather.h"

namespace test {

TimeCycleScope::TimeCycleScope()
{
    mFolder.MakeFolder("DATA");
    os::SetCurrentFolder(mFolder.Path().c_str());
    CFileAccess::Initialise();
    CClock::Initialise(1000);
    CWeather::Init();
}

// Delegating sets everything up before Load needs the DATA folder.
TimeCycleScope::TimeCycleScope(const TimeCycleFile& file) : TimeCycleScope()
{
    Load(file);
}

TimeCycleScope::~TimeCycleScope()
{
    CTimeCycle::Shutdown();
    CClock::Shutdown();
    CWeather::Shutdown();
}

void TimeCycleScope::Load(const TimeCycleFile& file, LineEnd end) const
{
    // The file must be written before Initialise reads it.
    mFolder.WriteFile("DATA/TIMECYC.DAT", WriteTimeCycle(file, end));
    CTimeCycle::Initialise();
}

void TimeCycleScope::At(int hours, int minutes, int16_t oldType, int16_t newType, float interpolation)
{
    CClock::SetGameClock(static_cast<uint8_t>(hours), static_cast<uint8_t>(minutes));
    CWeather::oldWeatherType = oldType;
    CWeather::newWeatherType = newType;
    CWeather::interpolation = interpolation;
    // The update comes last so that it sees the clock and weather just set.
    CTimeCycle::Update();
}

}  // namespace test
