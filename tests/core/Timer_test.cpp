/*
 * Checks how the game timer turns real time into frame steps and into its several millisecond
 * clocks. Each test sets the timer up on the null backend, moves the time by hand and runs an
 * update, then compares the results. One step is 20 ms of scaled time; a normal frame is held
 * between 0.01 and 3 steps. Pausing, input playback, chase recording and suspension each change
 * that rule in their own way. The timer's state is static, so tests measure the pause-mode clock,
 * which Initialise leaves alone, as a difference from an earlier reading.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "core/Timer.h"
#include "platform/os/Os.h"
#include "support/TraceCapture.h"

namespace {

// These variables stand behind the functions handed to the timer as links, so a test changes a
// mode by assigning here. SetUp resets them, as they outlive a single test.
uint8_t gInputRecordingMode = 0;
uint8_t gChaseRecordingState = 0;
// The starting value differs from 0, so a restart at 0 can be told from no restart at all.
uint32_t gAudioRestartedAt = 0xFFFFFFFF;

uint8_t InputRecordingMode()
{
    return gInputRecordingMode;
}

uint8_t ChaseRecordingState()
{
    return gChaseRecordingState;
}

void RestartAudioClocksAt(uint32_t ms)
{
    gAudioRestartedAt = ms;
}

// Every test starts on the null os backend, whose time moves only when the test moves it.
class TimerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The backend has to run before Initialise, which sets up the counter from it. If it fails
        // to start, the assertion leaves SetUp and the test body is not run.
        ASSERT_TRUE(os::StartupWith(os::BackendKind::Null));
        gInputRecordingMode = 0;
        gChaseRecordingState = 0;
        gAudioRestartedAt = 0xFFFFFFFF;
        CTimerLinks links;
        links.getInputRecordingMode = InputRecordingMode;
        links.getChaseRecordingState = ChaseRecordingState;
        links.restartAudioClocksAt = RestartAudioClocksAt;
        // The links go in before Initialise because Initialise already calls one of them, the
        // audio clock restart.
        CTimer::SetLinks(links);
        CTimer::Initialise();
    }

    void TearDown() override
    {
        // Empty links replace the test functions so that the static timer does not keep them for
        // later tests.
        CTimer::SetLinks(CTimerLinks{});
        os::Shutdown();
    }

    // Moves real time on by ms and runs one timer update.
    static void Frame(uint32_t ms)
    {
        // Time moves first, so the update sees exactly ms of real time since the previous reading.
        os::AdvanceNullTime(ms);
        CTimer::Update();
    }
};

TEST_F(TimerTest, InitialiseResetsTheGameTimeButNotThePauseModeTime)
{
    const uint32_t pauseModeBefore = CTimer::timeInMillisecondsPauseMode;
    // A 500 ms frame adds its full length to the pause-mode clock, although game time is capped.
    Frame(500);
    CTimer::timeScale = 0.5f;
    CTimer::StartUserPause();
    CTimer::discErrorPause = 1;
    ASSERT_EQ(CTimer::timeInMillisecondsPauseMode - pauseModeBefore, 500u);

    test::TraceCapture capture;
    CTimer::Initialise();
    EXPECT_EQ(capture.Traces(),
              (std::vector<std::string>{"Initialising CTimer...", "Performance counter available\n", "CTimer ready"}));
    EXPECT_EQ(CTimer::timeInMilliseconds, 0u);
    EXPECT_EQ(CTimer::previousTimeInMilliseconds, 0u);
    EXPECT_EQ(CTimer::timeInMillisecondsNonClipped, 0u);
    EXPECT_EQ(CTimer::timeInMillisecondsPauseMode - pauseModeBefore, 500u);
    EXPECT_EQ(CTimer::frameCounter, 0u);
    EXPECT_EQ(CTimer::timeScale, 1.0f);
    EXPECT_EQ(CTimer::timeStep, 1.0f);
    EXPECT_EQ(CTimer::userPause, 0);
    EXPECT_EQ(CTimer::discErrorPause, 0);
    EXPECT_EQ(CTimer::cyclesPerMillisecond, 1000u);  // the null counter counts microseconds
    EXPECT_EQ(gAudioRestartedAt, 0u);

    // The time before Initialise is not counted by the first update.
    Frame(20);
    EXPECT_EQ(CTimer::timeInMilliseconds, 20u);
    EXPECT_EQ(CTimer::frameCounter, 1u);
}

// The step is real milliseconds times scale, divided by 20: 33 ms at full speed gives 1.65, and 40
// ms at half speed gives 20 scaled ms, so one step. Game time advances by the scaled milliseconds.
// All five frames stay within the limits, so the clipped and unclipped steps agree.
TEST_F(TimerTest, NormalFramesStepInFiftiethsOfASecond)
{
    struct Case
    {
        uint32_t realMs;
        float scale;
        float step;
        uint32_t advance;
    } cases[] = {
        {20, 1.0f, 1.0f, 20}, {40, 1.0f, 2.0f, 40}, {40, 0.5f, 1.0f, 20}, {33, 1.0f, 1.65f, 33}, {60, 1.0f, 3.0f, 60},
    };
    for (const Case& c : cases) {
        CTimer::timeScale = c.scale;
        const uint32_t before = CTimer::timeInMilliseconds;
        Frame(c.realMs);
        EXPECT_FLOAT_EQ(CTimer::timeStep, c.step) << c.realMs << " ms at scale " << c.scale;
        EXPECT_FLOAT_EQ(CTimer::timeStepNonClipped, c.step);
        EXPECT_EQ(CTimer::timeInMilliseconds - before, c.advance);
        EXPECT_EQ(CTimer::previousTimeInMilliseconds, before);
        EXPECT_EQ(CTimer::GetIsSlowMotionActive(), c.scale < 1.0f);
    }
    EXPECT_EQ(CTimer::frameCounter, 5u);
}

// 1000 ms is 50 steps. The clipped step stops at 3 and game time at 60 ms, while the unclipped
// step and the other two clocks take the whole frame.
TEST_F(TimerTest, ALongFrameIsCappedAtThreeStepsAndSixtyMilliseconds)
{
    const uint32_t pauseModeBefore = CTimer::timeInMillisecondsPauseMode;  // not reset by Initialise
    Frame(1000);
    EXPECT_EQ(CTimer::timeStep, 3.0f);
    EXPECT_EQ(CTimer::timeStepNonClipped, 50.0f);
    EXPECT_EQ(CTimer::timeInMilliseconds, 60u);
    EXPECT_EQ(CTimer::timeInMillisecondsNonClipped, 1000u);
    EXPECT_EQ(CTimer::timeInMillisecondsPauseMode - pauseModeBefore, 1000u);
}

TEST_F(TimerTest, AVeryShortFrameStillStepsAHundredth)
{
    // 1 ms at a tenth of real speed is a frame of 0.1 ms: 0.005 steps, raised to 0.01.
    CTimer::timeScale = 0.1f;
    Frame(1);
    EXPECT_EQ(CTimer::timeStep, 0.01f);
    EXPECT_EQ(CTimer::timeStepNonClipped, 0.01f);

    CTimer::timeScale = 1.0f;
    // A frame without any elapsed time also gets the 0.01 floor, so code dividing by the step of
    // an unpaused frame does not meet zero.
    Frame(0);
    EXPECT_EQ(CTimer::timeStep, 0.01f);
}

// Either flag alone pauses. A paused frame has a step of exactly 0, below the floor for running
// frames, so code that divides by the step must allow for a pause.
TEST_F(TimerTest, PauseStopsGameTimeButNotPauseModeTime)
{
    uint8_t* flags[] = {&CTimer::userPause, &CTimer::discErrorPause};
    for (uint8_t* flag : flags) {
        Frame(20);
        const uint32_t gameTime = CTimer::timeInMilliseconds;
        const uint32_t pauseTime = CTimer::timeInMillisecondsPauseMode;
        *flag = 1;
        Frame(30);
        EXPECT_EQ(CTimer::timeStep, 0.0f);
        EXPECT_EQ(CTimer::timeStepNonClipped, 0.0f);
        EXPECT_EQ(CTimer::timeInMilliseconds, gameTime);
        // The unclipped clock equals game time here because both started at 0 and no frame was
        // long enough to be capped.
        EXPECT_EQ(CTimer::timeInMillisecondsNonClipped, gameTime);
        EXPECT_EQ(CTimer::timeInMillisecondsPauseMode, pauseTime + 30);
        *flag = 0;
        Frame(20);
        // The 30 paused milliseconds are not made up later: the next frame adds just its own 20.
        EXPECT_EQ(CTimer::timeInMilliseconds, gameTime + 20);
    }

    CTimer::StartUserPause();
    EXPECT_EQ(CTimer::userPause, 1);
    CTimer::EndUserPause();
    EXPECT_EQ(CTimer::userPause, 0);
}

// In mode 2 a 1000 ms frame gives the full 50 steps and 1000 ms. In mode 1 the same frame gives 3
// steps and 60 ms, hence 1060 in total.
TEST_F(TimerTest, PadInputPlaybackLiftsTheCeilingAndTheCap)
{
    gInputRecordingMode = 2;
    Frame(1000);
    EXPECT_EQ(CTimer::timeStep, 50.0f);
    EXPECT_EQ(CTimer::timeInMilliseconds, 1000u);

    // Recording (mode 1) keeps both limits.
    gInputRecordingMode = 1;
    Frame(1000);
    EXPECT_EQ(CTimer::timeStep, 3.0f);
    EXPECT_EQ(CTimer::timeInMilliseconds, 1060u);
}

// The step is set to 1.0 and the clock to 16 ms whatever the real length, so here a step does not
// stand for 20 ms. The unclipped step still follows real time: 5 ms gives 0.25 and 200 ms gives
// 10.
TEST_F(TimerTest, RecordingAChaseFixesEveryFrameAtSixteenMilliseconds)
{
    gChaseRecordingState = 1;
    for (uint32_t realMs : {5u, 16u, 200u, 1000u}) {
        const uint32_t before = CTimer::timeInMilliseconds;
        Frame(realMs);
        EXPECT_EQ(CTimer::timeStep, 1.0f) << realMs;
        EXPECT_EQ(CTimer::timeInMilliseconds - before, 16u) << realMs;
        EXPECT_EQ(CTimer::timeStepNonClipped, std::max(0.01f, realMs * 0.05f));
    }
}

// Suspensions nest, and each Suspend needs its own Resume. Only the last Resume moves the timer's
// reference reading on, by 100 + 200 + 300 = 600 ms. The update then sees the 20 ms after it, and
// the pause-mode clock gains 20 + 20 = 40, since suspended time is missing there too.
TEST_F(TimerTest, OnlyTheOutermostSuspendSkipsTime)
{
    const uint32_t pauseModeBefore = CTimer::timeInMillisecondsPauseMode;
    Frame(20);
    CTimer::Suspend();
    os::AdvanceNullTime(100);
    CTimer::Suspend();
    os::AdvanceNullTime(200);
    CTimer::Resume();  // inner: still suspended
    os::AdvanceNullTime(300);
    CTimer::Resume();  // outer: the 600 ms since the first Suspend are dropped
    os::AdvanceNullTime(20);
    const uint32_t before = CTimer::timeInMilliseconds;
    CTimer::Update();
    EXPECT_EQ(CTimer::timeStep, 1.0f);
    EXPECT_EQ(CTimer::timeInMilliseconds - before, 20u);
    EXPECT_EQ(CTimer::timeInMillisecondsPauseMode - pauseModeBefore, 40u);
}

TEST_F(TimerTest, CyclesSinceTheLastUpdate)
{
    EXPECT_EQ(CTimer::GetCyclesPerMillisecond(), 1000u);
    Frame(20);
    os::AdvanceNullTime(7);
    // The null counter runs at 1000 counts per millisecond, so 7 ms read as 7000; an update starts
    // the count anew.
    EXPECT_EQ(CTimer::GetCurrentTimeInCycles(), 7000u);
    CTimer::Update();
    EXPECT_EQ(CTimer::GetCurrentTimeInCycles(), 0u);
}

TEST_F(TimerTest, ACounterPassingItsLow32BitsStillGivesTheTrueDelta)
{
    // 4294967 ms is 4294967000 counts, 296 counts short of 2^32.
    Frame(4294967);
    const uint32_t before = CTimer::timeInMilliseconds;
    // These 20 ms are 20000 counts: 296 reach 2^32 and the low word ends at 19704, less than
    // before. The delta must still come out as 20000.
    Frame(20);
    EXPECT_EQ(CTimer::timeStep, 1.0f);
    EXPECT_EQ(CTimer::timeInMilliseconds - before, 20u);
}

TEST_F(TimerTest, TheMillisecondTimerStepsTheSameWay)
{
    // Without a counter frequency the timer counts whole milliseconds; the first update after
    // the switch takes up the millisecond reading.
    CTimer::cyclesPerMillisecond = 0;
    Frame(0);
    // The stored value stays 0 as the sign of millisecond counting, while the getter gives 1, so
    // dividing cycles by it still yields milliseconds.
    EXPECT_EQ(CTimer::GetCyclesPerMillisecond(), 1u);

    Frame(20);
    EXPECT_FLOAT_EQ(CTimer::timeStep, 1.0f);
    const uint32_t before = CTimer::timeInMilliseconds;
    Frame(1000);
    EXPECT_EQ(CTimer::timeStep, 3.0f);
    EXPECT_EQ(CTimer::timeStepNonClipped, 50.0f);
    EXPECT_EQ(CTimer::timeInMilliseconds - before, 60u);
    os::AdvanceNullTime(9);
    EXPECT_EQ(CTimer::GetCurrentTimeInCycles(), 9u);

    CTimer::Suspend();
    os::AdvanceNullTime(500);
    CTimer::Resume();
    Frame(20);
    // Time run before Suspend is kept and only the 500 ms in between are dropped, so 29 ms / 20 =
    // 1.45.
    EXPECT_FLOAT_EQ(CTimer::timeStep, 1.45f);  // the 9 ms before the suspension and the 20 after
}

}  // namespace
