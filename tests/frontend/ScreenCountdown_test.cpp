// The script's on-screen timer and counter: the beeps of the last twelve seconds, the timer's end,
// its texts, the frozen and replayed timer, the cells that may be bound and the keys kept.
#include <gtest/gtest.h>

#include <vector>

#include "audio/AudioManager.h"
#include "audio/AudioTypes.h"
#include "core/Timer.h"
#include "frontend/Hud.h"
#include "frontend/ScreenCountdown.h"
#include "save/Replay.h"
#include "script/ScriptThread.h"
#include "script/TheScripts.h"
#include "support/AudioFixture.h"
#include "support/TraceCapture.h"

namespace {

// Byte offsets into the script space, one 4-byte cell apart so the two values never overlap.
// Neither can be 0, because a bound variable of 0 stands for nothing bound.
constexpr int32_t kTimerCell = 400;
constexpr int32_t kCounterCell = 404;

class ScreenCountdownTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CScreenCountdown::Init();
        // The frame counts and cell values expected below rest on this step: one Process call
        // takes 20 from a running timer.
        CTimer::timeStep = 1.0f;  // 20 ms a frame
    }
    void TearDown() override
    {
        // The countdown, replay mode and timer step are static, so whatever a test leaves bound or
        // switched would otherwise reach the next test.
        CScreenCountdown::Init();
        CTheScripts::Shutdown();
        CReplay::Shutdown();
        CTimer::Initialise();
    }

    static int32_t Cell(int32_t offset) { return CScriptThread::ReadCell(CTheScripts::scriptSpace + offset); }
    static void SetCell(int32_t offset, int32_t value)
    {
        CScriptThread::WriteCell(CTheScripts::scriptSpace + offset, value);
    }
};

TEST_F(ScreenCountdownTest, ATimerFrom12500BeepsElevenTimesAndEndsAtZero)
{
    test::ScopedAudio audio;
    AudioEntity& frontEnd = gAudioManager.entities[gAudioManager.frontEndEntity];
    SetCell(kTimerCell, 12500);
    CScreenCountdown::AddTimer(kTimerCell, "T_LABEL");
    std::vector<int> beeps;
    int frames = 0;
    // The timer releases its own cell when it ends, which stops the loop. The limit of 1000 frames
    // keeps a timer that never ends from hanging the run; 12500 / 20 needs only 625 to reach zero.
    while (CScreenCountdown::timerVariable != 0 && frames < 1000) {
        // Without this reset the beeps of earlier frames would be collected again on each pass.
        frontEnd.eventCount = 0;  // the audio's service takes the events of each frame
        CScreenCountdown::Process();
        for (int i = 0; i < frontEnd.eventCount; ++i) {
            EXPECT_EQ(frontEnd.events[i], EvCountdownBeep);
            beeps.push_back(static_cast<int>(frontEnd.eventParameters[i]));
        }
        ++frames;
    }
    EXPECT_EQ(beeps, (std::vector<int>{10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0}));
    EXPECT_EQ(frames, 626) << "625 frames of 20 ms to 0, the next one below it";
    // Frame 625 leaves exactly 0 with the timer still bound. Frame 626 would give -20, but the
    // script must find 0 in its cell.
    EXPECT_EQ(Cell(kTimerCell), 0);
    EXPECT_EQ(CScreenCountdown::timerKey[0], 0);
    EXPECT_EQ(CScreenCountdown::timerVisible, 0);
}

TEST_F(ScreenCountdownTest, TheTextsShowMinutesAndSecondsAndTheCountersValue)
{
    SetCell(kTimerCell, 125000);
    SetCell(kCounterCell, -42);
    EXPECT_FALSE(CScreenCountdown::FormatTexts());
    CScreenCountdown::AddTimer(kTimerCell, nullptr);
    CScreenCountdown::AddCounter(kCounterCell, CScreenCountdown::COUNTER_NUMBER, "C_KEY");
    CScreenCountdown::PrepareDisplay();
    EXPECT_EQ(CScreenCountdown::anyVisible, 1);
    // 125000 ms are 125 s, so 2 minutes and 5 seconds. Further down 59999 ms gives 00:59, as a
    // part second is cut off and not rounded up.
    EXPECT_STREQ(CScreenCountdown::timerText, "02:05");
    EXPECT_STREQ(CScreenCountdown::counterText, "-42");
    EXPECT_EQ(CScreenCountdown::timerKey[0], 0) << "a null key is no label";
    EXPECT_STREQ(CScreenCountdown::counterKey, "C_KEY");
    SetCell(kTimerCell, 59999);
    CScreenCountdown::FormatTexts();
    EXPECT_STREQ(CScreenCountdown::timerText, "00:59");

    // The bar's value stays within 0..100.
    for (const auto& [value, bar] : {std::pair{40, 40}, {-5, 0}, {250, 100}, {100, 100}}) {
        SetCell(kCounterCell, value);
        CScreenCountdown::FormatTexts();
        EXPECT_EQ(CScreenCountdown::GetCounterBarValue(), bar) << value;
    }

    // A second entry is refused; clearing by another cell does nothing.
    CScreenCountdown::AddTimer(kCounterCell, "OTHER");
    EXPECT_EQ(CScreenCountdown::timerVariable, kTimerCell);
    CScreenCountdown::ClearCounter(kTimerCell);
    EXPECT_EQ(CScreenCountdown::counterVariable, kCounterCell);
    CScreenCountdown::ClearCounter(kCounterCell);
    CScreenCountdown::ClearTimer(kTimerCell);
    EXPECT_FALSE(CScreenCountdown::FormatTexts());
    EXPECT_EQ(CScreenCountdown::counterKey[0], 0);
}

TEST_F(ScreenCountdownTest, AFrozenTimerAndOneDuringAReplayStandStill)
{
    SetCell(kTimerCell, 5000);
    CScreenCountdown::AddTimer(kTimerCell, nullptr);
    CScreenCountdown::timerFrozen = 1;
    CScreenCountdown::Process();
    EXPECT_EQ(Cell(kTimerCell), 5000);
    // Unfrozen before playback begins, so that the replay alone holds the timer still in the next
    // step.
    CScreenCountdown::timerFrozen = 0;
    CReplay::Mode = CReplay::MODE_PLAYBACK;
    CScreenCountdown::Process();
    EXPECT_EQ(Cell(kTimerCell), 5000);
    CReplay::Mode = CReplay::MODE_RECORD;
    CScreenCountdown::Process();
    EXPECT_EQ(Cell(kTimerCell), 4980);
}

TEST_F(ScreenCountdownTest, CellsOutsideTheGlobalsAreRefusedAndKeysKeepATerminator)
{
    test::TraceCapture trace;
    // A cell takes four bytes: at kMainPartSize - 3 its last byte falls outside the main part,
    // while kMainPartSize - 4, bound below, is the last that fits. At 0x7FFFFFFF, adding the
    // cell's size would overflow an int32_t.
    for (int32_t cell : {0, -4, CTheScripts::kMainPartSize - 3, CTheScripts::kScriptSpaceSize, 0x7FFFFFFF}) {
        CScreenCountdown::AddTimer(cell, "KEY");
        CScreenCountdown::AddCounter(cell, CScreenCountdown::COUNTER_BAR, "KEY");
        EXPECT_EQ(CScreenCountdown::timerVariable, 0) << cell;
        EXPECT_EQ(CScreenCountdown::counterVariable, 0) << cell;
    }
    // Five cells, each refused once as a timer and once as a counter.
    EXPECT_EQ(trace.Traces().size(), 10u);

    CScreenCountdown::AddTimer(CTheScripts::kMainPartSize - 4, "ABCDEFGHIJKLMNOP");
    EXPECT_EQ(CScreenCountdown::timerVariable, CTheScripts::kMainPartSize - 4);
    // Nine of the sixteen characters stay, followed by the terminator.
    EXPECT_STREQ(CScreenCountdown::timerKey, "ABCDEFGHI");
}

}  // namespace
