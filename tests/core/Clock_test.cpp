/*
 * Drives the game clock by writing the game timer by hand and calling Update once per simulated
 * frame, then reads the clock's static fields. The fixture starts each test at noon, at 100000 ms,
 * with a game minute of 1000 ms, and two global flags stand in for the pad and cheat queries the
 * clock makes through its links. The clock's state is static and outlives a test, so SetUp resets
 * it and TearDown puts default links back. The cases cover the passing of minutes, the two
 * fast-forward paths, time arithmetic, store and restore, and the save block.
 */
#include <gtest/gtest.h>

#include <array>

#include "core/Clock.h"
#include "core/Timer.h"
#include "support/TraceCapture.h"

namespace {

// The links take plain functions, so their answers live in globals that a test can flip. SetUp
// puts both back to false.
bool gShoulderDown = false;
bool gFastClock = false;

bool ShoulderDown()
{
    return gShoulderDown;
}

bool FastClock()
{
    return gFastClock;
}

// The clock reads the game time only, so the tests set it directly.
class ClockTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gShoulderDown = false;
        gFastClock = false;
        CClockLinks links;
        links.isSecondPadRightShoulder1Down = ShoulderDown;
        links.isFastClockOn = FastClock;
        CClock::SetLinks(links);
        CTimer::timeInMilliseconds = 100000;
        CClock::Initialise(1000);
        // Set apart from Initialise, so the day counts below start from a known zero.
        CClock::daysPassed = 0;
    }

    void TearDown() override { CClock::SetLinks(CClockLinks{}); }

    // One frame: moves the game time to an absolute value and updates the clock once.
    static void At(uint32_t ms)
    {
        CTimer::timeInMilliseconds = ms;
        CClock::Update();
    }
};

TEST_F(ClockTest, InitialiseStartsAtNoonNow)
{
    // Moves the clock off noon first, so that noon afterwards can only come from Initialise.
    CClock::SetGameClock(7, 30);
    test::TraceCapture capture;
    CTimer::timeInMilliseconds = 5000;
    CClock::Initialise(2000);
    EXPECT_EQ(capture.Traces(), (std::vector<std::string>{"Initialising CClock...", "CClock ready"}));
    EXPECT_EQ(CClock::gameHours, 12);
    EXPECT_EQ(CClock::gameMinutes, 0);
    EXPECT_EQ(CClock::gameSeconds, 0);
    EXPECT_EQ(CClock::msPerGameMinute, 2000u);
    EXPECT_EQ(CClock::lastMinuteTime, 5000u);
}

TEST_F(ClockTest, AMinutePassesOncePastItsLength)
{
    At(101000);  // exactly one minute length: not yet past it
    EXPECT_EQ(CClock::gameMinutes, 0);
    // Seconds are the elapsed share of the minute: 1000 ms * 60 / 1000 gives 60, a value seen only
    // on this boundary.
    EXPECT_EQ(CClock::gameSeconds, 60);
    At(101001);
    EXPECT_EQ(CClock::gameMinutes, 1);
    // The mark advances by one minute length and not to the current time, so the odd millisecond
    // carries over into the next minute.
    EXPECT_EQ(CClock::lastMinuteTime, 101000u);
    EXPECT_EQ(CClock::gameSeconds, 0);
    At(101500);
    EXPECT_EQ(CClock::gameMinutes, 1);
    EXPECT_EQ(CClock::gameSeconds, 30);
}

TEST_F(ClockTest, AtMostOneMinuteAFrame)
{
    // 5500 ms are due, yet each update passes a single minute. The mark goes to 101000, then to
    // 102000 at the same timer value, and the backlog is worked off frame by frame.
    At(105500);
    EXPECT_EQ(CClock::gameMinutes, 1);
    At(105500);
    EXPECT_EQ(CClock::gameMinutes, 2);
    EXPECT_EQ(CClock::lastMinuteTime, 102000u);
}

TEST_F(ClockTest, MinutesRollIntoHoursAndHoursIntoDays)
{
    struct Case
    {
        uint8_t hours, minutes;
        uint8_t nextHours, nextMinutes;
        uint32_t days;
    } cases[] = {{12, 58, 12, 59, 0}, {12, 59, 13, 0, 0}, {23, 59, 0, 0, 1}, {0, 0, 0, 1, 0}};
    for (const Case& c : cases) {
        CClock::daysPassed = 0;
        CTimer::timeInMilliseconds = 200000;
        // Setting the clock also restarts the current minute at the present time. Otherwise the
        // mark of 201000 left by the previous case would keep this minute from passing at 201001.
        CClock::SetGameClock(c.hours, c.minutes);
        At(201001);
        // The casts make the uint8_t values print as numbers instead of characters.
        EXPECT_EQ(CClock::gameHours, c.nextHours) << int(c.hours) << ":" << int(c.minutes);
        EXPECT_EQ(CClock::gameMinutes, c.nextMinutes) << int(c.hours) << ":" << int(c.minutes);
        EXPECT_EQ(CClock::daysPassed, c.days);
    }
}

TEST_F(ClockTest, TheFastClockCheatPassesAMinuteEveryFrame)
{
    gFastClock = true;
    At(100010);
    At(100020);
    EXPECT_EQ(CClock::gameMinutes, 2);
    // Frames of 10 ms are far shorter than the minute, and the mark jumps to the present time, so
    // no elapsed part is left and the seconds stay at 0.
    EXPECT_EQ(CClock::lastMinuteTime, 100020u);
    EXPECT_EQ(CClock::gameSeconds, 0);
}

TEST_F(ClockTest, TheSecondPadsShoulderFastForwardsEightMinutes)
{
    struct Case
    {
        // Minutes that pass the hour are dropped, not carried: 12:56 plus eight gives 13:00, not
        // 13:04.
        uint8_t hours, minutes;
        uint8_t nextHours, nextMinutes;
    } cases[] = {{12, 40, 12, 48}, {12, 56, 13, 0}, {23, 56, 0, 0}};
    gShoulderDown = true;
    for (const Case& c : cases) {
        CClock::SetGameClock(c.hours, c.minutes);
        // The 5000 ms would make several minutes due, but the shoulder path moves the mark to the
        // present time and leaves no backlog.
        At(CTimer::timeInMilliseconds + 5000);
        EXPECT_EQ(CClock::gameHours, c.nextHours);
        EXPECT_EQ(CClock::gameMinutes, c.nextMinutes);
        EXPECT_EQ(CClock::lastMinuteTime, CTimer::timeInMilliseconds);
    }
    EXPECT_EQ(CClock::daysPassed, 0u);  // this path counts no days
}

TEST_F(ClockTest, MinutesUntilATimeOfDay)
{
    struct Case
    {
        uint8_t nowHours, nowMinutes;
        int32_t hours, minutes;
        int32_t expected;
    } cases[] = {
        {23, 0, 1, 0, 120}, {1, 0, 23, 0, 1320}, {12, 30, 12, 30, 0}, {12, 31, 12, 30, 1439}, {0, 0, 23, 59, 1439},
        // A script's time far outside the day: a far answer, never an overflow.
        {0, 0, 1001654236, 0, INT32_MAX}, {0, 0, -1001654236, 0, INT32_MIN}, {0, 0, 25, 0, 1500}};
    // A time earlier in the day means tomorrow: from 23:00 to 1:00 is 60 - 1380 = -1320, plus 1440
    // gives 120. A target past the day isn't wrapped down, so 25:00 from midnight is 1500.
    for (const Case& c : cases) {
        CClock::SetGameClock(c.nowHours, c.nowMinutes);
        EXPECT_EQ(CClock::GetMinutesUntil(c.hours, c.minutes), c.expected);
    }
}

TEST_F(ClockTest, HourRanges)
{
    struct Case
    {
        uint8_t from, to, hour;
        bool inRange;
    } cases[] = {{22, 6, 23, true}, {22, 6, 5, true},  {22, 6, 6, false},  {22, 6, 21, false}, {22, 6, 22, true},
                 {8, 20, 8, true},  {8, 20, 19, true}, {8, 20, 20, false}, {8, 20, 7, false},  {5, 5, 5, false}};
    // The range includes its first hour and excludes its last. When from is greater than to it
    // runs over midnight, so 22..6 holds 23 and 5 but not 6, and equal ends hold nothing.
    for (const Case& c : cases) {
        CClock::SetGameClock(c.hour, 0);
        EXPECT_EQ(CClock::GetIsTimeInRange(c.from, c.to), c.inRange)
            << int(c.from) << ".." << int(c.to) << " at " << int(c.hour);
    }
}

TEST_F(ClockTest, StoreAndRestore)
{
    CClock::SetGameClock(9, 15);
    // A quarter of the 1000 ms minute makes 15 seconds, so the test also shows that seconds are
    // stored.
    At(CTimer::timeInMilliseconds + 250);
    CClock::StoreClock();
    CClock::SetGameClock(21, 45);
    CClock::RestoreClock();
    EXPECT_EQ(CClock::gameHours, 9);
    EXPECT_EQ(CClock::gameMinutes, 15);
    EXPECT_EQ(CClock::gameSeconds, 15);
}

TEST_F(ClockTest, TheSaveBlockHoldsTheMinuteLengthTheLastMinuteAndTheTime)
{
    CTimer::timeInMilliseconds = 0x01020304;
    CClock::Initialise(0x0A0B0C0D);
    CClock::SetGameClock(23, 59);
    std::array<uint8_t, CClock::kSaveBlockSize> block;
    // The filler proves that Save writes the whole block, including the three zero bytes after the
    // hour and after the minute.
    block.fill(0xEE);
    ASSERT_TRUE(CClock::Save(block.data(), block.size()));
    const std::array<uint8_t, 16> expected = {0x0D, 0x0C, 0x0B, 0x0A, 0x04, 0x03, 0x02, 0x01, 23, 0, 0, 0, 59, 0, 0, 0};
    EXPECT_EQ(block, expected);

    // Changes the live values first, so that the checks below can only pass on what Load brings
    // back.
    CClock::Initialise(1000);
    ASSERT_TRUE(CClock::Load(block.data(), block.size()));
    EXPECT_EQ(CClock::msPerGameMinute, 0x0A0B0C0Du);
    EXPECT_EQ(CClock::lastMinuteTime, 0x01020304u);
    EXPECT_EQ(CClock::gameHours, 23);
    EXPECT_EQ(CClock::gameMinutes, 59);

    EXPECT_FALSE(CClock::Save(block.data(), block.size() - 1));
}

TEST_F(ClockTest, ABadSaveBlockLeavesTheClockAlone)
{
    // A valid block: 0x03E8 is a minute of 1000 ms, the last minute is at 0, and the time is 6:30.
    std::array<uint8_t, CClock::kSaveBlockSize> good = {0xE8, 0x03, 0, 0, 0, 0, 0, 0, 6, 0, 0, 0, 30, 0, 0, 0};
    auto withByte = [&](size_t at, uint8_t value) {
        auto block = good;
        block[at] = value;
        return block;
    };
    const std::array<uint8_t, CClock::kSaveBlockSize> bad[] = {
        withByte(8, 24),                       // hour 24
        withByte(12, 60),                      // minute 60
        {0, 0, 0, 0, 0, 0, 0, 0, 6, 0, 0, 0},  // zero minute length
    };
    for (const auto& block : bad) {
        CClock::Initialise(1000);
        EXPECT_FALSE(CClock::Load(block.data(), block.size()));
        // The bad blocks hold hour 24 or 6, so noon here shows that nothing was copied before the
        // block was refused.
        EXPECT_EQ(CClock::gameHours, 12);
        EXPECT_EQ(CClock::gameMinutes, 0);
        EXPECT_EQ(CClock::msPerGameMinute, 1000u);
    }
    EXPECT_FALSE(CClock::Load(good.data(), good.size() - 1));
    EXPECT_TRUE(CClock::Load(good.data(), good.size()));
    EXPECT_EQ(CClock::gameHours, 6);
    EXPECT_EQ(CClock::gameMinutes, 30);
}

}  // namespace
