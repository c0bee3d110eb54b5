// The weather: the 64-hour cycle, forcing and releasing, the second pad's weather button, the
// blend's amounts, lightning bursts and the thunder after them, the rain following its target,
// the drops on the screen with their swept slant and the splashes ahead of the camera (nothing
// under cover), and the rain streaks near the camera with their shape and render states. On
// OpenGL: a streak lights the pixels where it falls and leaves the rest of the frame alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "audio/AudioManager.h"
#include "audio/GameAudio.h"
#include "camera/Camera.h"
#include "core/Clock.h"
#include "core/Pad.h"
#include "core/Random.h"
#include "core/Timer.h"
#include "frontend/FrontendMenu.h"
#include "game/Game.h"
#include "gameplay/Stats.h"
#include "loading/AtomicModelInfo.h"
#include "loading/DataFileLoader.h"
#include "loading/ModelInfoStore.h"
#include "platform/kit/Camera.h"
#include "platform/kit/Immediate.h"
#include "platform/kit/RenderState.h"
#include "platform/kit/null/NullDevice.h"
#include "render/Billboards.h"
#include "render/Im3DBuffer.h"
#include "render/Particle.h"
#include "render/ScreenFixture.h"
#include "render/TimeCycle.h"
#include "render/Weather.h"
#include "script/CutsceneDirector.h"
#include "support/AudioFixture.h"
#include "support/ColFileWriter.h"
#include "support/PadFixture.h"
#include "support/TimeCycleScope.h"
#include "support/TraceCapture.h"
#include "support/WorldScope.h"
#include "world/Building.h"
#include "world/ColModel.h"
#include "world/CullZoneSet.h"
#include "world/World.h"

namespace {

// The weather expected after each hour, written out here by hand so that the test doesn't read the
// cycle it checks. It is indexed with the hour count modulo 64, so hour 64 comes back to entry 0.
// A change to the weather's own cycle has to be made here as well.
constexpr int16_t kCycle[64] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 2, 2, 1, 0,
                                0, 0, 1, 3, 3, 1, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 2, 2,
                                1, 2, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 3, 0, 0, 0, 2, 1};

// Seeds the random numbers so that the next one the weather draws passes `test`.
template <class Test> void SeedSoTheNextRandom(Test test)
{
    // Tries the seeds from 1 upwards and looks at the first number each one gives. There is no
    // limit on the search, so a `test` that no random number can pass would keep it running. Only
    // the first draw after the return is known to pass; the ones after it are whatever the seed
    // brings.
    for (uint32_t seed = 1;; ++seed) {
        SeedRandomNumber(seed);
        if (test(GetRandomNumber())) {
            // The trial draw has moved the generator on, so the same seed is set once more.
            // Without this the caller's next draw would be the second number of the sequence,
            // which nobody has tested.
            SeedRandomNumber(seed);
            return;
        }
    }
}

int CountOfType(int32_t type)
{
    int count = 0;
    for (const CParticle* p = CParticle::FirstOfType(type); p; p = p->next)
        ++count;
    return count;
}

// The pointers lead into the particle system's own particles and are not copies, so a list must be
// collected again after CParticle::ResetPool or another round of rain.
std::vector<const CParticle*> ParticlesOfType(int32_t type)
{
    std::vector<const CParticle*> particles;
    for (const CParticle* p = CParticle::FirstOfType(type); p; p = p->next)
        particles.push_back(p);
    std::reverse(particles.begin(), particles.end());  // in the order they were emitted
    return particles;
}

// The weather with the timer, the clock, the pads, the cull zones and the particles around it at
// their start.
class WeatherTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        test::ResetPadsAndWhatTheyRead();
        CGame::ConnectLinks();  // the thunder's shake reaches the pads through the game's links
        CTimer::Initialise();
        CClock::Initialise(1000);
        CCullZoneSet::Init();
        CParticle::Initialise();
        CStats::Init();
        CWeather::Init();
        // Seeded last, so that each test starts at the same point of the random sequence however
        // many numbers the starts above may have drawn.
        SeedRandomNumber(1);
    }

    void TearDown() override
    {
        CWeather::Shutdown();
        CStats::Shutdown();
        CParticle::Shutdown();
        CCullZoneSet::Shutdown();
        CClock::Shutdown();
        // The timer is set to its start again because the tests write its time, frame counter and
        // time step directly, and the next test must not inherit them.
        CTimer::Initialise();
        CGame::DisconnectLinks();
        test::ResetPadsAndWhatTheyRead();
    }

    // The end of the hour, then the next hour begins.
    static void NextHour()
    {
        // Goes through minute 59 first, which leaves the blend near its end (59 x 0.016666668,
        // about 0.98), and then to minute 0 of the next hour, where it falls back to 0. One call
        // moves a free cycle by exactly one entry. The modulo takes hour 23 on to hour 0.
        CClock::SetGameClock(CClock::gameHours, 59);
        CWeather::Update();
        CClock::SetGameClock(static_cast<uint8_t>((CClock::gameHours + 1) % 24), 0);
        CWeather::Update();
    }

    // The rain blocked where the camera stands (the cull zones read it on frames 2 of 8).
    static void CoverTheCamera()
    {
        // The box runs from 0 to 10 on each axis, and the camera is put in its middle at (5, 5,
        // 5).
        CCullZoneSet::AddCullLine(CVector(5, 5, 5), 0, 10, 0, 10, 0, 10, CCullZoneSet::kRainBlocked, 0);
        TheCamera.matrix.position = CVector(5, 5, 5);
        // The frame counter is borrowed for one update and put back, so that whatever else goes by
        // the frame number carries on from where it was.
        const uint32_t frame = CTimer::frameCounter;
        CTimer::frameCounter = 2;
        CCullZoneSet::Update();
        CTimer::frameCounter = frame;
    }
};

TEST_F(WeatherTest, EachHourTakesTheNextWeatherOfTheCycleAndRainyHoursAddToTheRainFallen)
{
    EXPECT_EQ(CWeather::oldWeatherType, WEATHER_CLOUDY);
    EXPECT_EQ(CWeather::newWeatherType, WEATHER_SUNNY);
    EXPECT_EQ(CWeather::forcedWeatherType, WEATHER_NONE);
    EXPECT_EQ(CWeather::cycleIndex, 0);
    EXPECT_GE(CWeather::rainAudioEntity, kNoAudioEntity);

    // Each hour the weather that was being blended towards must become the one blended away from,
    // so the last new type is carried along and compared with the old type after the next hour.
    int16_t previous = CWeather::newWeatherType;
    for (int hour = 1; hour <= 64; ++hour) {
        SCOPED_TRACE(hour);
        const int32_t rainBefore = CStats::mmRain;
        NextHour();
        EXPECT_EQ(CWeather::cycleIndex, hour % 64);
        EXPECT_EQ(CWeather::newWeatherType, kCycle[hour % 64]);
        EXPECT_EQ(CWeather::oldWeatherType, previous);
        EXPECT_FLOAT_EQ(CWeather::interpolation, 0.0f);
        // A rainy hour may add from 0 to 7 to the rain fallen, so no growth at all is still
        // correct. An hour that turns to another type must leave the total exactly as it was.
        if (CWeather::newWeatherType == WEATHER_RAINY) {
            EXPECT_GE(CStats::mmRain, rainBefore);
            EXPECT_LE(CStats::mmRain, rainBefore + 7);
        } else {
            EXPECT_EQ(CStats::mmRain, rainBefore);
        }
        previous = CWeather::newWeatherType;
    }
    // Within an hour the minutes only move the blend.
    CClock::SetGameClock(3, 45);
    CWeather::Update();
    // 45 minutes give a blend of 45 x 0.016666668 = 0.75, while the index stays at 0, where the
    // 64th hour left it.
    EXPECT_FLOAT_EQ(CWeather::interpolation, 45 * 0.016666668f);
    EXPECT_EQ(CWeather::cycleIndex, 0);
}

TEST_F(WeatherTest, AForcedWeatherComesWithTheNextHourOrAtOnceAndAReleaseResumesTheCycle)
{
    // Three hours put the cycle at a known entry away from its start, so that both the standstill
    // under a forced weather and the later step to entry 4 can be seen.
    for (int i = 0; i < 3; ++i)
        NextHour();
    ASSERT_EQ(CWeather::cycleIndex, 3);

    // Forcing only notes the type for now. At the next hour rain becomes the new type and the sun
    // remains the old one, so it blends in as any other change does; one hour later both types are
    // rain.
    CWeather::ForceWeather(WEATHER_RAINY);
    CClock::SetGameClock(CClock::gameHours, 40);
    CWeather::Update();
    EXPECT_EQ(CWeather::newWeatherType, WEATHER_SUNNY) << "not before the hour changes";
    NextHour();
    EXPECT_EQ(CWeather::oldWeatherType, WEATHER_SUNNY);
    EXPECT_EQ(CWeather::newWeatherType, WEATHER_RAINY);
    NextHour();
    EXPECT_EQ(CWeather::oldWeatherType, WEATHER_RAINY);
    EXPECT_EQ(CWeather::newWeatherType, WEATHER_RAINY);
    EXPECT_EQ(CWeather::cycleIndex, 3) << "the cycle waits while a weather is forced";

    // The immediate form writes the old, the new and the forced type together, so there is nothing
    // left to blend, and the following hours stay foggy too.
    CWeather::ForceWeatherNow(WEATHER_FOGGY);
    EXPECT_EQ(CWeather::oldWeatherType, WEATHER_FOGGY);
    EXPECT_EQ(CWeather::newWeatherType, WEATHER_FOGGY);
    EXPECT_EQ(CWeather::forcedWeatherType, WEATHER_FOGGY);
    NextHour();
    EXPECT_EQ(CWeather::newWeatherType, WEATHER_FOGGY);

    // The release clears the forced type and leaves the fog in place. The next hour moves the
    // index from 3, where it had waited, to 4, and blends from the fog to that entry.
    CWeather::ReleaseWeather();
    EXPECT_EQ(CWeather::forcedWeatherType, WEATHER_NONE);
    NextHour();
    EXPECT_EQ(CWeather::cycleIndex, 4);
    EXPECT_EQ(CWeather::oldWeatherType, WEATHER_FOGGY);
    EXPECT_EQ(CWeather::newWeatherType, kCycle[4]);

    // A type outside the four is refused and reported, so nothing indexes past their tables.
    test::TraceCapture capture;
    CWeather::ForceWeather(4);
    // WEATHER_NONE is refused like any number out of range, so a caller who wants to stop forcing
    // has to use ReleaseWeather. Refused calls leave the forced, old and new types untouched.
    CWeather::ForceWeather(WEATHER_NONE);
    CWeather::ForceWeatherNow(-2);
    CWeather::ForceWeatherNow(9);
    EXPECT_EQ(CWeather::forcedWeatherType, WEATHER_NONE);
    EXPECT_EQ(CWeather::oldWeatherType, WEATHER_FOGGY);
    EXPECT_EQ(CWeather::newWeatherType, kCycle[4]);
    // One report for each of the four calls above, in the order they were made. The texts carry
    // the function's name and its source file, so renaming either changes them.
    const std::vector<std::string> expected = {
        "Undefined weather type, ForceWeather, Weather.cpp", "Undefined weather type, ForceWeather, Weather.cpp",
        "Undefined weather type, ForceWeatherNow, Weather.cpp", "Undefined weather type, ForceWeatherNow, Weather.cpp"};
    EXPECT_EQ(capture.Errors(), expected);
}

TEST_F(WeatherTest, TheStoredStateComesBack)
{
    CWeather::ForceWeatherNow(WEATHER_RAINY);
    CClock::SetGameClock(5, 30);
    CWeather::Update();
    // Set by hand after the update, because an update moves the rain towards its target and would
    // change the value that is to be stored.
    CWeather::rain = 0.4f;
    CWeather::StoreState();
    EXPECT_TRUE(CWeather::stateStored);
    // Each of the four values is overwritten with something different from what was stored, so
    // that a value the restore missed would show up. The blend should come back as 0.5, from the
    // 30 minutes set above.
    CWeather::oldWeatherType = WEATHER_SUNNY;
    CWeather::newWeatherType = WEATHER_FOGGY;
    CWeather::interpolation = 0.9f;
    CWeather::rain = 0.0f;
    CWeather::RestoreState();
    EXPECT_EQ(CWeather::oldWeatherType, WEATHER_RAINY);
    EXPECT_EQ(CWeather::newWeatherType, WEATHER_RAINY);
    EXPECT_FLOAT_EQ(CWeather::interpolation, 0.5f);
    EXPECT_FLOAT_EQ(CWeather::rain, 0.4f);
    // A fresh start also drops the mark that a state is stored.
    CWeather::Init();
    EXPECT_FALSE(CWeather::stateStored);
}

TEST_F(WeatherTest, TheSecondPadsButtonStepsToTheNextWeatherOnTheFrameItGoesDown)
{
    CPad* second = CPad::ForIndex(1);
    // The weather starts out sunny, so four presses go through the other three types and come
    // round to the sun again. Old and new types change together, which means a press takes effect
    // with no blend.
    for (const int16_t expected : {WEATHER_CLOUDY, WEATHER_RAINY, WEATHER_FOGGY, WEATHER_SUNNY}) {
        // A press is the change from 0 in the old state to 255 in the new one. The states are
        // written directly because no pad update runs here to carry one over into the other.
        second->OldState.RightStickPress = 0;
        second->NewState.RightStickPress = 255;
        CWeather::Update();
        EXPECT_EQ(CWeather::newWeatherType, expected);
        EXPECT_EQ(CWeather::oldWeatherType, expected);
        // Held down it does nothing more.
        second->OldState.RightStickPress = 255;
        CWeather::Update();
        EXPECT_EQ(CWeather::newWeatherType, expected);
    }
}

TEST_F(WeatherTest, TheBlendGivesWetRoadsCloudsFogARainbowAndTheWind)
{
    struct Case
    {
        int16_t oldType, newType;
        int hour, minutes;
        // Each amount blends the old type's share with the new one's by minutes / 60. Rain alone
        // wets the roads, fog alone gives fog, and the three types other than sun all count fully
        // as clouds. The wind's shares are rain 1, clouds 0.7, fog 0.5 and sun 0: from fog to
        // clouds at half past gives 0.5 x 0.5 + 0.5 x 0.7 = 0.6.
        float wetRoads, clouds, fog, rainbow, wind;
    };
    // The rainbow peaks at a quarter past and falls off by four times the distance from it. At 3
    // minutes the blend is 0.05, giving 1 - 4 x 0.20 = 0.2; at 24 minutes it is 0.4, giving 1 - 4
    // x 0.15 = 0.4; at 30 minutes nothing is left. Hours 7 and 20 still have one, hours 6 and 21
    // do not.
    const Case cases[] = {
        {WEATHER_RAINY, WEATHER_RAINY, 12, 30, 1.0f, 1.0f, 0.0f, 0.0f, 1.0f},
        {WEATHER_RAINY, WEATHER_SUNNY, 12, 15, 0.75f, 0.75f, 0.0f, 0.0f, 0.75f},
        {WEATHER_SUNNY, WEATHER_RAINY, 12, 15, 0.25f, 0.25f, 0.0f, 0.0f, 0.25f},
        {WEATHER_SUNNY, WEATHER_FOGGY, 12, 45, 0.0f, 0.75f, 0.75f, 0.0f, 0.375f},
        {WEATHER_FOGGY, WEATHER_CLOUDY, 12, 30, 0.0f, 1.0f, 0.5f, 0.0f, 0.6f},
        {WEATHER_SUNNY, WEATHER_SUNNY, 12, 30, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f},
        // After the clouds, in the sun, in the first half of a daytime hour.
        {WEATHER_CLOUDY, WEATHER_SUNNY, 12, 15, 0.0f, 0.75f, 0.0f, 1.0f, 0.525f},
        {WEATHER_CLOUDY, WEATHER_SUNNY, 7, 3, 0.0f, 0.95f, 0.0f, 0.2f, 0.665f},
        {WEATHER_CLOUDY, WEATHER_SUNNY, 20, 24, 0.0f, 0.6f, 0.0f, 0.4f, 0.42f},
        {WEATHER_CLOUDY, WEATHER_SUNNY, 12, 30, 0.0f, 0.5f, 0.0f, 0.0f, 0.35f},
        {WEATHER_CLOUDY, WEATHER_SUNNY, 6, 15, 0.0f, 0.75f, 0.0f, 0.0f, 0.525f},
        {WEATHER_CLOUDY, WEATHER_SUNNY, 21, 15, 0.0f, 0.75f, 0.0f, 0.0f, 0.525f},
        {WEATHER_SUNNY, WEATHER_CLOUDY, 12, 15, 0.0f, 0.25f, 0.0f, 0.0f, 0.175f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.oldType) + " to " + std::to_string(c.newType) + " at " + std::to_string(c.hour) +
                     ":" + std::to_string(c.minutes));
        CWeather::oldWeatherType = c.oldType;
        CWeather::newWeatherType = c.newType;
        // The cases set the clock to unrelated times. With the blend back at 0 first, the update
        // must keep the pair of types written here and not take the next weather of the cycle,
        // which the assertion after it confirms.
        CWeather::interpolation = 0.0f;
        CClock::SetGameClock(static_cast<uint8_t>(c.hour), static_cast<uint8_t>(c.minutes));
        CWeather::Update();
        ASSERT_EQ(CWeather::newWeatherType, c.newType);
        EXPECT_NEAR(CWeather::wetRoads, c.wetRoads, 1e-5f);
        EXPECT_NEAR(CWeather::cloudCoverage, c.clouds, 1e-5f);
        EXPECT_NEAR(CWeather::fogAmount, c.fog, 1e-5f);
        EXPECT_NEAR(CWeather::rainbow, c.rainbow, 1e-5f);
        EXPECT_NEAR(CWeather::wind, c.wind, 1e-5f);
    }
}

TEST_F(WeatherTest, ThunderFollowsABurstAtOnceAfterTwentyFramesAnd2850MsAfterOne)
{
    test::ScopedAudio audio;
    // The fixture has already started the weather, but before there was any audio. Starting it
    // again gives the rain a real audio entity, whose events are read below.
    CWeather::Init();
    ASSERT_GE(CWeather::rainAudioEntity, 0);
    EXPECT_TRUE(gAudioManager.entities[CWeather::rainAudioEntity].active);
    // The shake is checked on the first pad, so vibration has to be on. The setting is shared with
    // the rest of the program and is switched off again at the end of the test.
    CFrontendMenu::SetVibrationOn(1);
    CWeather::ForceWeatherNow(WEATHER_RAINY);
    CClock::SetGameClock(1, 10);

    struct Case
    {
        // The strength is the burst's length in frames, at most 20, so 45 frames count as 20. The
        // delay is 150 ms for each frame short of 20: one frame gives 19 x 150 = 2850 and seven
        // give 13 x 150 = 1950.
        uint32_t frames;  // how long the burst lasts
        int32_t strength;
        uint32_t delay;  // from the burst's end to the thunder
    };
    for (const Case c : {Case{20, 20, 0}, Case{45, 20, 0}, Case{1, 1, 2850}, Case{7, 7, 1950}}) {
        SCOPED_TRACE(c.frames);
        // The pad is cleared so that the shake of the case before can't pass for this one's.
        CPad::ForIndex(0)->Clear(true);
        CTimer::timeInMilliseconds = 100000;
        CTimer::frameCounter = 500;
        // In a storm a draw below 200 begins a burst. The update notes the frame and the time it
        // began, and the flash is lit at once.
        SeedSoTheNextRandom([](int r) { return r < 200; });
        CWeather::Update();
        ASSERT_TRUE(CWeather::lightningBurst);
        EXPECT_TRUE(CWeather::lightningFlash);
        EXPECT_EQ(CWeather::lightningStartFrame, 500u);
        EXPECT_EQ(CWeather::lightningLastChange, 100000u);

        // Frames and milliseconds are moved on separately: the time advances by 10 in every case,
        // so the strength can only come from the number of frames.
        CTimer::frameCounter += c.frames;
        CTimer::timeInMilliseconds += 10;
        const uint32_t end = CTimer::timeInMilliseconds;
        // A draw whose low byte is below 32 ends the burst, which is one in eight of the byte's
        // values. The thunder's time is counted from this update.
        SeedSoTheNextRandom([](int r) { return (r & 255) < 32; });
        CWeather::Update();
        EXPECT_FALSE(CWeather::lightningBurst);
        EXPECT_FALSE(CWeather::lightningFlash);
        EXPECT_EQ(CWeather::lightningStrength, c.strength);
        EXPECT_EQ(CWeather::thunderTime, end + c.delay);

        const AudioEntity& entity = gAudioManager.entities[CWeather::rainAudioEntity];
        // Events queued up to now are thrown away, so that the count afterwards speaks of the
        // thunder alone. `entity` refers to the same live entity and sees the reset.
        gAudioManager.entities[CWeather::rainAudioEntity].eventCount = 0;
        if (c.delay > 0) {
            // Not before its time.
            CTimer::timeInMilliseconds = end + c.delay;
            // At exactly the due time the thunder still waits; it comes one millisecond later. The
            // seed gives a draw of at least 200, so that no new burst begins while the thunder is
            // being waited for.
            SeedSoTheNextRandom([](int r) { return r >= 200; });
            CWeather::Update();
            EXPECT_EQ(entity.eventCount, 0);
        }
        CTimer::timeInMilliseconds = end + c.delay + 1;
        SeedSoTheNextRandom([](int r) { return r >= 200; });
        CWeather::Update();
        ASSERT_EQ(entity.eventCount, 1);
        EXPECT_EQ(entity.events[0], CWeather::kThunderEvent);
        // The event carries the strength as its parameter, and the shake grows with it: strength 1
        // shakes for 140 at frequency 82, strength 20 for 900 at frequency 120.
        EXPECT_FLOAT_EQ(entity.eventParameters[0], static_cast<float>(c.strength));
        EXPECT_EQ(CPad::ForIndex(0)->ShakeDuration, c.strength * 40 + 100);
        EXPECT_EQ(CPad::ForIndex(0)->ShakeFrequency, c.strength * 2 + 80);
        // A thunder time of 0 means that none is due, so the same burst is not heard twice.
        EXPECT_EQ(CWeather::thunderTime, 0u);
        gAudioManager.entities[CWeather::rainAudioEntity].eventCount = 0;
    }
    CFrontendMenu::SetVibrationOn(0);
}

TEST_F(WeatherTest, ABurstFlickersNoFasterThanEvery50MsAndOnlyInAStorm)
{
    CWeather::ForceWeatherNow(WEATHER_RAINY);
    CTimer::timeInMilliseconds = 1000;
    uint32_t lastChange = 0;
    int changes = 0;
    // 2000 frames of 10 ms make 20 seconds of storm, with the bursts left to the seeded random
    // numbers. The state before each update is kept so that a change can be told from a flash that
    // merely goes on.
    for (int frame = 0; frame < 2000; ++frame) {
        const bool inBurst = CWeather::lightningBurst;
        const uint8_t flash = CWeather::lightningFlash;
        CTimer::timeInMilliseconds += 10;
        ++CTimer::frameCounter;
        CWeather::Update();
        // Only changes inside a running burst are held to the limit. The flash that comes on with
        // the burst and the one that goes out with it are left out, since they follow the burst
        // and not the flicker.
        if (inBurst && CWeather::lightningBurst && CWeather::lightningFlash != flash) {
            // The gap must be more than 50 ms, so with steps of 10 ms the closest two changes can
            // be is 60 ms.
            EXPECT_GT(CTimer::timeInMilliseconds - lastChange, 50u);
            ++changes;
        }
        if (CWeather::lightningBurst && (!inBurst || CWeather::lightningFlash != flash))
            lastChange = CTimer::timeInMilliseconds;
    }
    // Without this the loop would pass even if no flash had ever changed.
    EXPECT_GT(changes, 0);

    // Out of the storm there is neither a flash nor a burst.
    CWeather::ForceWeatherNow(WEATHER_CLOUDY);
    // Both are set by hand because the storm above may have stopped between two bursts. One update
    // in another weather has to clear them.
    CWeather::lightningFlash = 1;
    CWeather::lightningBurst = 1;
    CWeather::Update();
    EXPECT_FALSE(CWeather::lightningFlash);
    EXPECT_FALSE(CWeather::lightningBurst);
}

TEST_F(WeatherTest, TheRainFollowsItsTargetByAtMostThreeThousandthsOfATimeStepAFrame)
{
    struct Case
    {
        const char* what;
        int16_t oldType, newType;
        int minutes;
        // The level is (now >> 14) & 3, and in a steady storm the target is 0.33 times it: 3 gives
        // 0.99 and 2 gives 0.66. The second case also sets bit 16, which must not count: its time
        // is 6 << 14, and 6 & 3 is 2.
        uint32_t now;  // bits 14 and 15 pick the level of a storm
        float target;
    };
    // The rain is not reset between the cases, so each one starts from the level the last one
    // ended at, and the list makes it both rise and fall. While the rain comes in, the target is
    // 0.5 before the half hour whatever the level.
    const Case cases[] = {
        {"a storm at level 3", WEATHER_RAINY, WEATHER_RAINY, 0, 3u << 14, 0.99f},
        {"a storm at level 2", WEATHER_RAINY, WEATHER_RAINY, 0, (2u << 14) | (4u << 14), 0.66f},
        {"rain beginning", WEATHER_SUNNY, WEATHER_RAINY, 20, 3u << 14, 0.5f},
        {"rain set in, level 1", WEATHER_SUNNY, WEATHER_RAINY, 30, 1u << 14, 0.5f},
        {"rain set in, level 3", WEATHER_CLOUDY, WEATHER_RAINY, 30, 3u << 14, 1.0f},
        {"rain ending", WEATHER_RAINY, WEATHER_SUNNY, 30, 3u << 14, 0.0f},
        {"a storm at level 0", WEATHER_RAINY, WEATHER_RAINY, 0, 0u, 0.0f},
    };
    for (const float timeStep : {1.0f, 2.5f}) {
        CTimer::timeStep = timeStep;
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + ", time step " + std::to_string(timeStep));
            CClock::SetGameClock(12, static_cast<uint8_t>(c.minutes));
            CTimer::timeInMilliseconds = c.now;
            // The widest gap is 1.0, which takes about 334 frames at 0.003 a frame, so 1000 frames
            // are enough to arrive even with the smaller time step.
            for (int frame = 0; frame < 1000; ++frame) {
                // The pair is written again before each update, so that every frame works on the
                // types of the case whatever the last update left in them.
                CWeather::oldWeatherType = c.oldType;
                CWeather::newWeatherType = c.newType;
                const float before = CWeather::rain;
                CWeather::Update();
                // A step grows with the time step, up to 0.0075 at 2.5. The distance to the target
                // may never grow either, so the rain can neither turn away nor swing past it.
                ASSERT_LE(std::fabs(CWeather::rain - before), 0.003f * timeStep + 1e-6f);
                ASSERT_LE(std::fabs(CWeather::rain - c.target), std::fabs(before - c.target) + 1e-6f);
            }
            EXPECT_FLOAT_EQ(CWeather::rain, c.target);
        }
    }
}

TEST_F(WeatherTest, TheDropsSlantSweepsTwelveDegreesAFrameAndHoldsAtEachEnd)
{
    // The sweep's angle, countdown and direction are static, so they are kept here and put back at
    // the end for the tests that share them.
    const int32_t angle = CWeather::windSweepAngle;
    const int32_t countdown = CWeather::windSweepCountdown;
    const bool rising = CWeather::windSweepRising;
    CWeather::windSweepAngle = -45;  // where a new game's sweep begins
    CWeather::windSweepCountdown = 1500;
    CWeather::windSweepRising = true;
    CWeather::rain = 0.2f;

    std::vector<std::pair<int32_t, int>> runs;  // each angle and the calls it was held for
    // One full swing and the step after it take 1499 + 7 + 1500 + 8 + 1500 + 1 = 4515 calls, so
    // 4600 are enough to see the slant turn upwards again.
    for (int call = 0; call < 4600; ++call) {
        CWeather::UpdateRainAndWind();
        // The rain's calls throw particles, and thousands of them would fill the pool, so it is
        // emptied after each one.
        CParticle::ResetPool();
        if (runs.empty() || runs.back().first != CWeather::windSweepAngle)
            runs.push_back({CWeather::windSweepAngle, 0});
        ++runs.back().second;
    }
    // Eight steps of 12 lead from -45 up to 51, and nine lead from there down to -57. The sweep
    // therefore doesn't turn at the angle it began with: -45 is held only on the first run and is
    // passed in a single call later on.
    const std::vector<int32_t> up = {-45, -33, -21, -9, 3, 15, 27, 39, 51};
    const std::vector<int32_t> down = {39, 27, 15, 3, -9, -21, -33, -45, -57};
    // The checks below read one run beyond the 9 angles up and the 9 down, so there must be at
    // least 19.
    ASSERT_GE(runs.size(), up.size() + down.size() + 1);
    for (size_t i = 0; i < up.size(); ++i)
        EXPECT_EQ(runs[i].first, up[i]);
    for (size_t i = 0; i < down.size(); ++i)
        EXPECT_EQ(runs[up.size() + i].first, down[i]);
    // The angle is noted after each call, and the 1500th call already takes the first step. The
    // first run is therefore one shorter than the later holds.
    EXPECT_EQ(runs.front().second, 1499);
    for (size_t i = 1; i + 1 < up.size(); ++i)
        EXPECT_EQ(runs[i].second, 1) << runs[i].first;
    EXPECT_EQ(runs[up.size() - 1].second, 1500) << "held at 51";
    EXPECT_EQ(runs[up.size() + down.size() - 1].second, 1500) << "held at -57";
    EXPECT_EQ(runs[up.size() + down.size()].first, -45);

    CWeather::windSweepAngle = angle;
    CWeather::windSweepCountdown = countdown;
    CWeather::windSweepRising = rising;
}

TEST_F(WeatherTest, DropsAreThrownOnTheScreenEdgesAlongTheSlantAndSplashesNeedGroundAhead)
{
    const int32_t angle = CWeather::windSweepAngle;
    const int32_t countdown = CWeather::windSweepCountdown;
    const bool rising = CWeather::windSweepRising;
    // The countdown has 1500 calls to go, so the slant stays at -45 degrees for the few calls made
    // here and the expected directions can be worked out in advance.
    CWeather::windSweepAngle = -45;
    CWeather::windSweepCountdown = 1500;
    CWeather::windSweepRising = true;

    // rain 0.6: m = 3 and t = 1, so 2m drops along the top, m down each side and m anywhere.
    CWeather::rain = 0.6f;
    CWeather::UpdateRainAndWind();
    const std::vector<const CParticle*> drops = ParticlesOfType(CWeather::kScreenRainDrops);
    // That is five times m in all: 6 along the top, 3 down each side and 3 scattered, 15 together.
    ASSERT_EQ(drops.size(), 15u);
    // -45 degrees is the same as 315. Both parts of the direction come to about 0.707, so the
    // drops go right and down the screen, and their rotation lies between 10 below and 9 above
    // 315.
    const float a = 315.0f * 3.1415927f / 180.0f;
    const float dx = -std::sin(a), dy = std::cos(a);
    for (size_t i = 0; i < drops.size(); ++i) {
        SCOPED_TRACE(i);
        const CParticle& drop = *drops[i];
        EXPECT_EQ(drop.frame, 1) << "the start frame is t";
        EXPECT_EQ(drop.position.z, 0.0f);
        EXPECT_GE(drop.size, 0.5f);
        EXPECT_LT(drop.size, 0.9f);
        // The checks go by the order of emission: 0 to 5 on the top edge, 6 to 8 on the right, 9
        // to 11 on the left, and 12 to 14 scattered over the screen.
        if (i < 12) {
            if (i < 6)
                EXPECT_EQ(drop.position.y, 0.0f);
            else if (i < 9)
                EXPECT_EQ(drop.position.x, 640.0f);
            else
                EXPECT_EQ(drop.position.x, 0.0f);
            EXPECT_GE(drop.rotation, 305);
            EXPECT_LE(drop.rotation, 324);
            EXPECT_EQ(drop.spinSpeed, 0);
            // Speeds of 15..25 along (r - 0.5) plus the slant in each axis.
            EXPECT_GT(drop.velocity.x, 15.0f * (dx - 0.5f) - 1e-3f);
            EXPECT_LT(drop.velocity.x, 25.0f * (dx + 0.5f) + 1e-3f);
            EXPECT_GT(drop.velocity.y, 15.0f * (dy - 0.5f) - 1e-3f);
            // An edge drop's death time is the present moment, while a scattered one, which
            // doesn't move, is given 50 ms more.
            EXPECT_EQ(drop.deathTime, CTimer::timeInMilliseconds);
        } else {
            EXPECT_GE(drop.position.x, 10.0f);
            EXPECT_LE(drop.position.x, 630.0f);
            EXPECT_GE(drop.position.y, 10.0f);
            EXPECT_LE(drop.position.y, 438.0f);
            EXPECT_EQ(drop.velocity, CVector());
            EXPECT_GE(drop.rotation, 15);
            EXPECT_LE(drop.rotation, 74);
            EXPECT_LE(std::abs(drop.spinSpeed), 10);
            EXPECT_EQ(drop.deathTime, CTimer::timeInMilliseconds + 50);
        }
    }
    // The top edge is crossed from left to right, each side from top to bottom.
    EXPECT_LT(drops[0]->position.x, drops[5]->position.x);
    EXPECT_LT(drops[6]->position.y, drops[8]->position.y);
    // No render camera sees any ground ahead: no splashes.
    EXPECT_EQ(CountOfType(CWeather::kSplashParticle) + CountOfType(CWeather::kSmallSplashParticle), 0);

    // Heavier rain throws more: rain 1.0 gives m = 4, 20 drops.
    CParticle::ResetPool();
    CWeather::rain = 1.0f;
    CWeather::UpdateRainAndWind();
    EXPECT_EQ(CountOfType(CWeather::kScreenRainDrops), 20);

    CWeather::windSweepAngle = angle;
    CWeather::windSweepCountdown = countdown;
    CWeather::windSweepRising = rising;
}

TEST_F(WeatherTest, NoDropsUnderCoverOrInLightRainAndARoofLookingAsideWipesThem)
{
    CWeather::rain = 0.1f;
    CWeather::UpdateRainAndWind();
    EXPECT_EQ(CountOfType(CWeather::kScreenRainDrops), 0);

    CWeather::rain = 1.0f;
    CWeather::UpdateRainAndWind();
    ASSERT_EQ(CountOfType(CWeather::kScreenRainDrops), 20);

    // In a roofed car, looking out of a side window: the drops go and no new ones come.
    CVehicle car(VEHICLE_CREATION_MISSION);  // outlives the player seated in it
    CPlayerPed player;
    player.m_bInVehicle = 1;
    player.m_pVehicle = &car;
    // The player table now points at a local object, so the entry has to be cleared before this
    // test returns.
    gPlayers[0].ped = &player;
    ASSERT_TRUE(car.HasRoof());
    TheCamera.GetActiveView().mode = InVehicle;
    TheCamera.GetActiveView().lookDirection = LOOK_LEFT;
    CWeather::UpdateRainAndWind();
    // The pool was not emptied by the test, so a count of 0 shows that the 20 drops from before
    // were removed, and not merely that none were added.
    EXPECT_EQ(CountOfType(CWeather::kScreenRainDrops), 0);
    // Looking ahead they come again.
    TheCamera.GetActiveView().lookDirection = LOOK_AHEAD;
    CWeather::UpdateRainAndWind();
    EXPECT_EQ(CountOfType(CWeather::kScreenRainDrops), 20);
    gPlayers[0].Clear();

    // Under cover nothing comes, whatever the rain.
    CParticle::ResetPool();
    CoverTheCamera();
    // Makes sure that the zone took effect; without it the missing drops could have some other
    // cause.
    ASSERT_TRUE(CCullZoneSet::RainBlockedAtCamera());
    const int32_t angle = CWeather::windSweepAngle;
    const int32_t countdown = CWeather::windSweepCountdown;
    CWeather::UpdateRainAndWind();
    EXPECT_EQ(CountOfType(CWeather::kScreenRainDrops), 0);
    EXPECT_EQ(CWeather::windSweepAngle, angle);
    EXPECT_EQ(CWeather::windSweepCountdown, countdown) << "the slant waits under cover";
}

// The ground splashes: a world with a floor below the camera's kit camera, which stands 10 up
// looking level along +y.
class RainSplashTest : public WeatherTest
{
protected:
    // The box's top lies at height 0, so with the building at the origin the ground is at z = 0
    // and the splashes are expected just above it.
    static constexpr int32_t kFloorModel = 600;  // a box (-50, -50, -1)..(50, 50, 0)

    void SetUp() override
    {
        // The world has to be up before the weather and the model are set up. It is a member of
        // the fixture, so it is built before SetUp runs and destroyed after TearDown.
        ASSERT_TRUE(mWorld.Started());
        WeatherTest::SetUp();
        test::ColFileWriter::Model floor;
        floor.name = "floor";
        floor.boxMin = CVector(-50, -50, -1);
        floor.boxMax = CVector(50, 50, 0);
        // The box's half diagonal is about 70.7, so this radius encloses it.
        floor.radius = 71.0f;
        floor.boxes = {{floor.boxMin, floor.boxMax, 0, 0}};
        const std::string body = test::ColFileWriter::Body(floor);
        auto* collision = new CColModel();
        // The body begins with the model's name, which the reader doesn't expect: pointer and size
        // both skip it, and the name is passed separately.
        ASSERT_TRUE(CDataFileLoader::ReadCollisionModel(
            reinterpret_cast<const uint8_t*>(body.data()) + CDataFileLoader::kCollisionNameSize,
            uint32_t(body.size() - CDataFileLoader::kCollisionNameSize), *collision, "floor"));
        CAtomicModelInfo* model = CModelInfoStore::AddAtomicModel(kFloorModel);
        model->SetName("floor");
        model->SetColModel(collision, true);

        mCamera = kit::CameraCreate();
        kit::CameraSetViewWindow(mCamera, {0.7f, 0.525f});
        kit::CameraSetFarClipPlane(mCamera, 2000.0f);
        kit::Matrix placement;
        // With up along +z and the view along +y, the kit's right vector is up x at, which points
        // along -x. A +x here would mirror the frame.
        placement.right = {-1.0f, 0.0f, 0.0f};
        placement.up = {0.0f, 0.0f, 1.0f};
        placement.at = {0.0f, 1.0f, 0.0f};
        placement.pos = {0.0f, 0.0f, 10.0f};
        kit::CameraSetMatrix(mCamera, placement);
        TheCamera.SetRenderCamera(mCamera);
    }
    void TearDown() override
    {
        // The order matters: the camera is taken away from TheCamera before it is destroyed, so
        // that TheCamera keeps no pointer to a freed object.
        TheCamera.Init();
        TheCamera.SetRenderCamera(nullptr);  // unbinding closes what the camera opened with it
        kit::CameraDestroy(mCamera);
        WeatherTest::TearDown();
    }

    test::WorldScope mWorld;
    kit::Camera* mCamera = nullptr;
};

TEST_F(RainSplashTest, EachTryThatFindsTheGroundAheadSplashesItTPlusFourTimes)
{
    // The point ahead: the mean of the upper far corners brought to a slant of 1 and 4: 2.5 / 0.875
    // ahead and 0.525 of that up, so (0, 2.857, 11.5); each try lands within 7 of it.
    CBuilding* floor = new CBuilding();
    floor->modelIndex = kFloorModel;
    floor->matrix.SetTranslate(0.0f, 0.0f, 0.0f);
    floor->flags.isStatic = true;
    CWorld::AddEntity(floor);

    struct Case
    {
        float rain;
        int tries, perTry;  // t + 1 and t + 4
    };
    // At rain 0.6 t is 1, giving 2 tries of 5 splashes; at 0.9 it is 2, giving 3 of 6; at 0.2 it
    // is 0, giving 1 of 4. The floor reaches 50 to each side, so no try can miss it and the counts
    // are exact.
    for (const Case c : {Case{0.6f, 2, 5}, Case{0.9f, 3, 6}, Case{0.2f, 1, 4}}) {
        SCOPED_TRACE(c.rain);
        CParticle::ResetPool();
        CWeather::rain = c.rain;
        CWeather::UpdateRainAndWind();
        std::vector<const CParticle*> splashes = ParticlesOfType(CWeather::kSplashParticle);
        const std::vector<const CParticle*> small = ParticlesOfType(CWeather::kSmallSplashParticle);
        splashes.insert(splashes.end(), small.begin(), small.end());
        ASSERT_EQ(splashes.size(), size_t(c.tries * c.perTry));
        // Both kinds of splash have to appear in each case, even among the four at rain 0.2. How
        // many there are of either is left open.
        EXPECT_FALSE(small.empty());
        EXPECT_NE(small.size(), splashes.size());
        for (const CParticle* splash : splashes) {
            EXPECT_FLOAT_EQ(splash->position.z, 0.1f) << "just above the floor";
            // The try may lie up to 7 from the point ahead, and each splash up to 2 more from its
            // try.
            EXPECT_LE(std::fabs(splash->position.x), 7.0f + 2.0f);
            EXPECT_LE(std::fabs(splash->position.y - 2.857f), 7.0f + 2.0f + 1e-3f);
            EXPECT_EQ(splash->velocity, CVector());
        }
    }

    // Without the floor nothing is found below and nothing splashes; the drops still come.
    CWorld::RemoveEntity(floor);
    delete floor;
    CParticle::ResetPool();
    CWeather::UpdateRainAndWind();
    EXPECT_EQ(CountOfType(CWeather::kSplashParticle) + CountOfType(CWeather::kSmallSplashParticle), 0);
    EXPECT_GT(CountOfType(CWeather::kScreenRainDrops), 0);
}

// ---- the rain streaks -----------------------------------------------------------------------------

// Streaks drawn on the null device by the camera of the screen fixture (at the origin, looking
// along +y, +z up).
class RainStreakTest : public test::ScreenFixture
{
protected:
    void SetUp() override
    {
        Start();
        CTimer::Initialise();
        CWeather::Init();
        CCutsceneDirector::Init();
        // Start times are worked out backwards from now, and 0 marks a free record. The clock has
        // to be well past the oldest age used, about 4200 ms, or a start time would wrap below
        // zero.
        CTimer::timeInMilliseconds = 50000;
        SeedRandomNumber(7);
    }
    void TearDown() override
    {
        CWeather::Shutdown();
        CTimer::Initialise();
        ScreenFixture::TearDown();
    }

    // A streak that started `age` seconds ago and whose point is now at `point`.
    static void Falling(int record, const CVector& point, float age)
    {
        // The record keeps where the streak began, and the point drawn is position + direction x
        // age, so the start is placed that far back along the fall. A second counts as 1024 ms: an
        // age of 2 gives a start time of 50000 - 2048 = 47952.
        CRainStreak& streak = CWeather::rainStreaks[record];
        streak.direction = CVector(4.0f, 4.0f, -4.0f);
        streak.position = point - streak.direction * age;
        streak.startTime = CTimer::timeInMilliseconds - static_cast<uint32_t>(age * 1024.0f);
    }
    // No other record may start this frame: every random number the starts draw has a bit of
    // 8..11 set.
    static void NothingStarts()
    {
        // This holds for a single render, which frees the records again and leaves them open to a
        // start in the next one. Records already in use are not touched.
        for (CRainStreak& streak : CWeather::rainStreaks)
            if (streak.startTime == 0)
                streak.startTime = 1;  // started long ago: freed by this frame, not drawn
    }
    static std::vector<kit::NullDrawRecord> Im3DDraws()
    {
        std::vector<kit::NullDrawRecord> draws;
        for (const kit::NullDrawRecord& draw : Draws())
            if (!draw.screenSpace)
                draws.push_back(draw);
        return draws;
    }

    test::TimeCycleScope mTimeCycle;  // the cover counter at 0
};

TEST_F(RainStreakTest, AFallingStreakIsFiveVerticesAcrossTheCameraLitInTheMiddle)
{
    // Full rain without cover gives the greatest strength, and an age of 2 seconds lies well
    // between fading in and fading out, so neither lowers the light expected below.
    CWeather::rain = 1.0f;  // k = 255
    NothingStarts();
    const CVector point(1.0f, 5.0f, 0.5f);  // 5.1 from the camera: the texture at full scale
    Falling(0, point, 2.0f);
    CWeather::RenderNearItems();

    const std::vector<kit::NullDrawRecord> draws = Im3DDraws();
    ASSERT_EQ(draws.size(), 1u);
    const kit::NullDrawRecord& draw = draws[0];
    EXPECT_EQ(draw.primitive, kit::PrimitiveType::TriList);
    EXPECT_EQ(draw.vertexCount, 5);
    ASSERT_EQ(draw.indexCount, 12);
    // The drawn vertices in index order: triangles (0, 2, 1), (0, 3, 2), (1, 2, 4), (2, 3, 4).
    const CVector right = TheCamera.matrix.GetRight();
    const CVector up = TheCamera.matrix.GetUp();
    // The offsets go along the camera's right and up and not along the fall, so the streak faces
    // the camera: 9 to each side and 11 up and down around the middle vertex, which all four
    // triangles share.
    const CVector corners[5] = {point + up * 11.0f, point - right * 9.0f, point, point + right * 9.0f,
                                point - up * 11.0f};
    const int order[12] = {0, 2, 1, 0, 3, 2, 1, 2, 4, 2, 3, 4};
    // The null device records one position and colour for each index, not for each vertex. The 12
    // entries are therefore compared through the index order, and the middle turns up four times.
    for (int i = 0; i < 12; ++i) {
        const kit::V3d& p = draw.positions[size_t(i)];
        const CVector& expected = corners[order[i]];
        EXPECT_NEAR(p.x, expected.x, 1e-4f) << i;
        EXPECT_NEAR(p.y, expected.y, 1e-4f) << i;
        EXPECT_NEAR(p.z, expected.z, 1e-4f) << i;
        // In the plateau the middle is lit by k / 2 = 127: (99, 99, 127); the rim is black and clear.
        EXPECT_EQ(draw.colours[size_t(i)], order[i] == 2 ? kit::PackColour(99, 99, 127, 255) : 0u) << i;
    }
    // Additive, fogless, without depth writes, through vertex alpha.
    EXPECT_EQ(draw.states[kit::RenderState::ZWriteEnable], 0u);
    EXPECT_EQ(draw.states[kit::RenderState::ZTestEnable], 1u);
    EXPECT_EQ(draw.states[kit::RenderState::FogEnable], 0u);
    EXPECT_EQ(draw.states[kit::RenderState::FogType], kit::FOG_LINEAR);
    EXPECT_EQ(draw.states[kit::RenderState::SrcBlend], kit::BLEND_ONE);
    EXPECT_EQ(draw.states[kit::RenderState::DestBlend], kit::BLEND_ONE);
    EXPECT_EQ(draw.states[kit::RenderState::VertexAlphaEnable], 1u);
    // And the usual blending afterwards.
    EXPECT_EQ(kit::RenderStateGet(kit::RenderState::ZWriteEnable), 1u);
    EXPECT_EQ(kit::RenderStateGet(kit::RenderState::SrcBlend), kit::BLEND_SRC_ALPHA);
    EXPECT_EQ(kit::RenderStateGet(kit::RenderState::DestBlend), kit::BLEND_INV_SRC_ALPHA);
    EXPECT_EQ(kit::RenderStateGet(kit::RenderState::VertexAlphaEnable), 0u);
    EXPECT_EQ(kit::RenderStateGet(kit::RenderState::FogEnable), 0u);
}

TEST_F(RainStreakTest, AStreaksLightFadesInAndOutAndItIsFreedAfterFourSeconds)
{
    CWeather::rain = 1.0f;
    struct Case
    {
        float age;
        int blue;  // the middle's blue: the intensity
    };
    // The light rises and falls at 3.33 a second and is capped at 1, so 0.15 seconds from either
    // end gives about half of 127. At 0.31 seconds the product is 1.03, which is already the full
    // light.
    const Case cases[] = {
        {0.15f, 63},                                           // fading in: 255 x 0.5 x 0.15 x 3.33
        {0.31f, 127}, {2.0f, 127}, {3.69f, 127}, {3.85f, 63},  // fading out
        {4.1f, -1},                                            // gone
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.age);
        kit::ClearNullDeviceDraws();
        // Records left over from the case before would be drawn or aged along with this one, so
        // all of them are freed first.
        for (CRainStreak& streak : CWeather::rainStreaks)
            streak = CRainStreak();
        NothingStarts();
        Falling(3, CVector(0.0f, 5.0f, 0.0f), c.age);
        CWeather::RenderNearItems();
        const std::vector<kit::NullDrawRecord> draws = Im3DDraws();
        if (c.blue < 0) {
            EXPECT_TRUE(draws.empty());
            EXPECT_EQ(CWeather::rainStreaks[3].startTime, 0u);
            continue;
        }
        ASSERT_EQ(draws.size(), 1u);
        ASSERT_EQ(draws[0].indexCount, 12);
        // Entry 1 of the index order is vertex 2, the middle. Its red and green are 200/256 of the
        // blue: 127 gives 99.
        EXPECT_EQ(draws[0].colours[1],
                  kit::PackColour(uint8_t(c.blue * 200 / 256), uint8_t(c.blue * 200 / 256), uint8_t(c.blue), 255));
    }
}

TEST_F(RainStreakTest, TheTextureSpansOfAStreakShrinkBeyondEightUnits)
{
    struct Case
    {
        float distance;
        // Full up to a distance of 8, then less by a sixteenth for each unit, and never under one
        // half: 12 gives 1 - 4/16 = 0.75, which makes the spans 7.5 and 13.5, and 30 still gives
        // 0.5.
        float scale;  // of the spans 10 and 18
    };
    for (const Case c :
         {Case{5.0f, 1.0f}, Case{8.0f, 1.0f}, Case{12.0f, 0.75f}, Case{16.0f, 0.5f}, Case{30.0f, 0.5f}}) {
        SCOPED_TRACE(c.distance);
        CIm3DBuffer::Clear();
        // Two streaks take 10 vertices and 24 indices. Starting from there shows that a streak is
        // added at the end of the buffer and that its indices count from its own first vertex and
        // not from 0.
        CIm3DBuffer::vertexCount = 10;  // after two streaks already in the buffer
        CIm3DBuffer::indexCount = 24;
        CWeather::BuildRainStreak(CVector(0.0f, c.distance, 0.0f), 40, c.distance);
        ASSERT_EQ(CIm3DBuffer::vertexCount, 15);
        ASSERT_EQ(CIm3DBuffer::indexCount, 36);
        const kit::Im3DVertex* v = &CIm3DBuffer::vertices[10];
        const float su = 10.0f * c.scale;
        const float sv = 18.0f * c.scale;
        // ou and ov shift all five, du tilts the top and bottom apart.
        const float ou = v[1].u, ov = v[1].v;
        EXPECT_NEAR(v[2].u, 0.5f * su + ou, 1e-4f);
        EXPECT_NEAR(v[3].u, su + ou, 1e-4f);
        EXPECT_EQ(v[2].v, ov);
        EXPECT_EQ(v[3].v, ov);
        EXPECT_NEAR(v[0].v, -0.5f * sv + ov, 1e-4f);
        EXPECT_NEAR(v[4].v, 0.5f * sv + ov, 1e-4f);
        // The tilt moves the top and the bottom by the same amount in opposite directions, so it
        // drops out of their sum, and its size is checked separately below.
        EXPECT_NEAR(v[0].u + v[4].u, su + 2.0f * ou, 1e-4f);
        EXPECT_GE(ou, 0.0f);
        EXPECT_LE(ou, 1.27f);
        EXPECT_LE(std::fabs(v[4].u - v[2].u), 1.28f);
        // An intensity of 40 gives 40 x 200 / 256 = 31 for red and green.
        EXPECT_EQ(v[2].colour, kit::PackColour(31, 31, 40, 255));
        for (int i : {0, 1, 3, 4})
            EXPECT_EQ(v[i].colour, 0u) << i;
        EXPECT_EQ(CIm3DBuffer::indices[24], 10);  // the indices follow the streak's first vertex
        EXPECT_EQ(CIm3DBuffer::indices[25], 12);
        EXPECT_EQ(CIm3DBuffer::indices[26], 11);
    }
    // The buffer is shared, and its first ten vertices were only claimed and never written. It is
    // emptied so that no later flush draws them.
    CIm3DBuffer::Clear();
}

TEST_F(RainStreakTest, NoStreaksWithoutRainUnderFullCoverOrWhileTheDiscStalls)
{
    struct Case
    {
        const char* what;
        float rain;
        int32_t cover;
        uint8_t discError;
    };
    const Case cases[] = {
        {"no rain", 0.0f, 0, 0},
        {"rain under full cover", 1.0f, 64, 0},
        {"the disc stalls", 1.0f, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        kit::ClearNullDeviceDraws();
        // The other records are left free on purpose, unlike in the tests around this one: a
        // render that went on to the starts could fill some of them, and the loop below would find
        // it.
        Falling(0, CVector(0.0f, 5.0f, 0.0f), 1.0f);
        CWeather::rain = c.rain;
        CTimeCycle::coverCounter = c.cover;
        CTimer::discErrorPause = c.discError;
        CWeather::RenderNearItems();
        EXPECT_TRUE(Im3DDraws().empty());
        EXPECT_NE(CWeather::rainStreaks[0].startTime, 0u) << "nothing is aged either";
        for (int i = 1; i < CWeather::kRainStreaks; ++i)
            EXPECT_EQ(CWeather::rainStreaks[i].startTime, 0u) << "and nothing starts";
    }
    // The pause and the cover are statics and are put back before the dimmer streak is drawn,
    // which would otherwise not appear.
    CTimer::discErrorPause = 0;
    CTimeCycle::coverCounter = 0;

    // Most of the way under cover the streaks are dimmer: k = (64 - 48) / 64 x 255 = 63.
    kit::ClearNullDeviceDraws();
    CWeather::rain = 1.0f;
    CTimeCycle::coverCounter = 48;
    NothingStarts();
    Falling(0, CVector(0.0f, 5.0f, 0.0f), 1.0f);
    CWeather::RenderNearItems();
    ASSERT_EQ(Im3DDraws().size(), 1u);
    // The low byte of the packed colour is the blue: half of 63, cut down to 31.
    EXPECT_EQ(Im3DDraws()[0].colours[1] & 0xFF, 31u);
    CTimeCycle::coverCounter = 0;
}

TEST_F(RainStreakTest, NewStreaksStartAboveAndAheadOfTheCameraOneInSixteenAFrame)
{
    CWeather::rain = 0.5f;
    int started = 0;
    for (int frame = 0; frame < 40; ++frame) {
        // Freeing all the records before each render lets every one of them take its chance each
        // frame, which the count at the end relies on.
        for (CRainStreak& streak : CWeather::rainStreaks)
            streak = CRainStreak();
        kit::ClearNullDeviceDraws();
        CWeather::RenderNearItems();
        EXPECT_TRUE(Im3DDraws().empty()) << "a streak is not drawn in the frame it starts";
        for (const CRainStreak& streak : CWeather::rainStreaks) {
            if (streak.startTime == 0)
                continue;
            ++started;
            // The start time is the present moment, and it is not 0 here, so a started streak can
            // be told from a free record.
            EXPECT_EQ(streak.startTime, CTimer::timeInMilliseconds);
            EXPECT_EQ(streak.direction, CVector(4.0f, 4.0f, -4.0f));
            // The camera at the origin looks along +y: 6 ahead, 1.8 x 4 back along x and y, 8 up,
            // then up to 10.24 either way in x and y.
            EXPECT_GE(streak.position.x, -7.2f - 10.25f);
            EXPECT_LE(streak.position.x, -7.2f + 10.25f);
            EXPECT_GE(streak.position.y, 6.0f - 7.2f - 10.25f);
            EXPECT_LE(streak.position.y, 6.0f - 7.2f + 10.25f);
            EXPECT_FLOAT_EQ(streak.position.z, 8.0f);
        }
    }
    // 40 frames of 35 records at one in sixteen: about 87.
    EXPECT_GT(started, 50);
    EXPECT_LT(started, 130);
}

// ---- on the OpenGL device -------------------------------------------------------------------------

class RainStreakBackend : public RainStreakTest
{
protected:
    void SetUp() override
    {
        // The base fixture's SetUp is not called, because it would start the null device. The
        // starts these tests need are repeated here with the real device in its place.
        Start("gl", os::BackendKind::Sdl);
        CTimer::Initialise();
        CWeather::Init();
        CTimer::timeInMilliseconds = 50000;
    }
};

TEST_F(RainStreakBackend, AStreakInItsPlateauBrightensThePixelsAtItsCentreAndNoOthers)
{
    // A known colour is needed because the streak is added to what is already there, and a cleared
    // depth because its pixels are still tested against it.
    kit::CameraClear(mCamera, kit::Rgba{30, 40, 50, 255}, kit::CAMERA_CLEAR_IMAGE | kit::CAMERA_CLEAR_Z);
    CWeather::rain = 1.0f;
    NothingStarts();
    // 100 ahead the streak's arms of 9 and 11 units reach some 40 pixels from its middle.
    const CVector point(5.0f, 100.0f, 2.0f);
    Falling(0, point, 2.0f);
    CWeather::RenderNearItems();
    CVector screen;
    float sizeX = 0.0f, sizeY = 0.0f;
    ASSERT_TRUE(CBillboards::ProjectToScreen(point, screen, sizeX, sizeY, true));
    Capture();

    // Added to the clear colour: (99, 99, 127) at the middle, fading to nothing at the rim.
    const kit::Rgba centre = Pixel(int(screen.x), int(screen.y));
    // The full sums would be 50 + 127 = 177 and 30 + 99 = 129. The limits lie lower to leave room
    // for the texture and for the fall in light from the middle to the rim. Blue has to gain more
    // than red.
    EXPECT_GT(centre.blue, 50 + 100);
    EXPECT_GT(centre.red, 30 + 75);
    EXPECT_GT(centre.blue - 50, centre.red - 30);
    // What lies beyond the streak's arms is as it was.
    const int cx = int(screen.x), cy = int(screen.y);
    // The four corners of the frame come first, then points 70 pixels from the middle along each
    // arm. The last, 40 across and 40 down, is within the reach of both arms but outside the
    // diamond between their ends, so it would catch a streak drawn as a full rectangle.
    for (const auto& [x, y] : {std::pair{5, 5},
                               {634, 5},
                               {5, 442},
                               {634, 442},
                               {cx + 70, cy},
                               {cx - 70, cy},
                               {cx, cy + 70},
                               {cx, cy - 70},
                               {cx + 40, cy + 40}}) {
        const kit::Rgba p = Pixel(x, y);
        EXPECT_EQ(p.red, 30) << x << "," << y;
        EXPECT_EQ(p.green, 40) << x << "," << y;
        EXPECT_EQ(p.blue, 50) << x << "," << y;
    }
}

}  // namespace
