// The time cycle: the table read from "TIMECYC.DAT" (comments, line ends, missing and short files,
// short lines, a file larger than its buffer), the blend of the four entries around the clock's
// time and the weather, the fog colour, the camera's blur colour, the sun's ring and the cover
// counter that holds the far clip open.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "camera/Camera.h"
#include "core/Clock.h"
#include "core/FileAccess.h"
#include "core/Timer.h"
#include "platform/os/Files.h"
#include "render/Billboards.h"
#include "render/Clouds.h"
#include "render/KitHelpers.h"
#include "render/ScreenFixture.h"
#include "render/Shadows.h"
#include "render/TimeCycle.h"
#include "render/Weather.h"
#include "script/CutsceneDirector.h"
#include "support/TimeCycleScope.h"
#include "support/TimeCycleWriter.h"
#include "support/TraceCapture.h"
#include "world/CullZoneSet.h"

namespace {

using test::TimeCycleFile;

// The value the distinct table holds in a column (1..40) for an hour and weather.
float Distinct(int column, int hour, int weather)
{
    // Hours are 4 apart and weathers 1 apart, so the 96 entries of a column get 96 different
    // values and a line stored at the wrong hour or weather shows up. Column 7 at hour 10, weather
    // 1 gives (40 + 1 + 700) % 256 = 229, and hour 11 gives 233. The remainder also keeps the
    // values within 0..255, the range of a colour.
    const float value = static_cast<float>((hour * 4 + weather + column * 100) % 256);
    // Eighths are exact in binary, so a column read as a float carries a fraction through the text
    // file without rounding.
    return test::IsTimeCycleFloatColumn(column) ? value / 8.0f : value;
}

// Gives every test a level, uncovered camera and a time cycle scope of its own. The scope is a
// member, so it is built before SetUp and outlives TearDown.
class TimeCycleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The camera, the cull zones and the running cutscene all feed the cover counter, which
        // can raise the far clip. They are global, so what an earlier test left in them would
        // change the values read here.
        TheCamera.Init();
        CCullZoneSet::Init();
        CCutsceneDirector::Init();
    }

    void TearDown() override
    {
        // The same three are put back for the tests that follow in this process; a test that stops
        // at a failed ASSERT still passes through here.
        CCutsceneDirector::Init();
        CCullZoneSet::Shutdown();
        TheCamera.Init();
    }

    // Tests that don't care about line ends get carriage return and line feed; the line end test
    // passes both kinds.
    void Load(const TimeCycleFile& file, test::LineEnd end = test::LineEnd::CrLf) { mScope.Load(file, end); }
    // Sets the clock and the weather pair and brings the current values up to date, so a test can
    // read CTimeCycle straight after it. It counts as one update: the sun's ring moves on by one
    // slot with each call.
    static void At(int hours, int minutes, int16_t oldType, int16_t newType, float interpolation)
    {
        test::TimeCycleScope::At(hours, minutes, oldType, newType, interpolation);
    }

    test::TimeCycleScope mScope;
};

// Every current value of an hour and weather read as the file gave it (no blending).
void ExpectEntry(int hour, int weather)
{
    SCOPED_TRACE("hour " + std::to_string(hour) + ", weather " + std::to_string(weather));
    // Fixes the hour and weather so that the checks below name only the column, counted from 1 as
    // in the file's order of values.
    const auto v = [&](int column) { return Distinct(column, hour, weather); };
    // The light colours are kept as fractions of 255, unlike the sky colours below, which stay
    // whole numbers. One channel in two is sampled from columns 1 to 6.
    EXPECT_FLOAT_EQ(CTimeCycle::ambientRed, v(1) / 255.0f);
    EXPECT_FLOAT_EQ(CTimeCycle::ambientBlue, v(3) / 255.0f);
    EXPECT_FLOAT_EQ(CTimeCycle::directionalGreen, v(5) / 255.0f);
    // The order matters: element i must be the value of column 7 + i, so the list covers columns 7
    // to 18 without a gap.
    const int32_t ints[] = {CTimeCycle::skyTopRed,    CTimeCycle::skyTopGreen,    CTimeCycle::skyTopBlue,
                            CTimeCycle::skyBottomRed, CTimeCycle::skyBottomGreen, CTimeCycle::skyBottomBlue,
                            CTimeCycle::sunCoreRed,   CTimeCycle::sunCoreGreen,   CTimeCycle::sunCoreBlue,
                            CTimeCycle::sunCoronaRed, CTimeCycle::sunCoronaGreen, CTimeCycle::sunCoronaBlue};
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(ints[i], static_cast<int32_t>(v(7 + i))) << "column " << 7 + i;
    EXPECT_FLOAT_EQ(CTimeCycle::sunSize, v(19));
    EXPECT_FLOAT_EQ(CTimeCycle::lightCoronaSize, v(20));
    EXPECT_FLOAT_EQ(CTimeCycle::lightBrightness, v(21));
    // The three strengths are held in 16 bits, so the expected value is cut down the same way
    // before it is compared.
    EXPECT_EQ(CTimeCycle::shadowStrength, static_cast<int16_t>(v(22)));
    EXPECT_EQ(CTimeCycle::entityShadowStrength, static_cast<int16_t>(v(23)));
    EXPECT_EQ(CTimeCycle::extraStrength, static_cast<int16_t>(v(24)));
    EXPECT_FLOAT_EQ(CTimeCycle::farClip, v(25));
    EXPECT_FLOAT_EQ(CTimeCycle::fogStart, v(26));
    EXPECT_FLOAT_EQ(CTimeCycle::trafficLightGlow, v(27));
    // Columns 28 to 36, again in the file's order, low clouds before cloud tops before cloud
    // bottoms.
    const int32_t clouds[] = {CTimeCycle::lowCloudsRed,   CTimeCycle::lowCloudsGreen,   CTimeCycle::lowCloudsBlue,
                              CTimeCycle::cloudTopRed,    CTimeCycle::cloudTopGreen,    CTimeCycle::cloudTopBlue,
                              CTimeCycle::cloudBottomRed, CTimeCycle::cloudBottomGreen, CTimeCycle::cloudBottomBlue};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(clouds[i], static_cast<int32_t>(v(28 + i))) << "column " << 28 + i;
    // The blur colour keeps its fraction in the time cycle; it becomes whole when it is handed to
    // the camera.
    EXPECT_FLOAT_EQ(CTimeCycle::blurRed, v(37));
    EXPECT_FLOAT_EQ(CTimeCycle::blurAlpha, v(40));
}

TEST_F(TimeCycleTest, EachLineIsReadAtItsHourAndWeatherWithOrWithoutCommentsAndCarriageReturns)
{
    struct Case
    {
        bool comments;
        test::LineEnd end;
    };
    // Both choices are crossed, since a comment's end is found by the line end: a reader that
    // copes with one kind of line end could still lose the line after a comment with the other.
    for (const Case c : {Case{false, test::LineEnd::CrLf}, Case{true, test::LineEnd::CrLf},
                         Case{true, test::LineEnd::Lf}, Case{false, test::LineEnd::Lf}}) {
        SCOPED_TRACE(c.comments ? "with comments" : "without comments");
        TimeCycleFile file = test::DistinctTimeCycle();
        file.commentBeforeEachLine = c.comments;
        test::TraceCapture capture;
        Load(file, c.end);
        // The whole list is compared, so a stray message about a short line or a refused value
        // fails the test as well as a missing one.
        EXPECT_EQ(capture.Traces(), (std::vector<std::string>{"Intialising CTimeCycle...", "CTimeCycle ready"}));
        // The file holds the 24 hours of weather 0, then those of weather 1 and so on. Hour 23 of
        // weather 0 and hour 0 of weather 3 sit at the edges of such blocks, and (0, 0) and (23,
        // 3) are the first and last lines of the table.
        for (const auto& [hour, weather] : {std::pair{0, 0}, {7, 1}, {13, 2}, {23, 3}, {23, 0}, {0, 3}}) {
            // On the full hour, with one weather as both old and new, the whole weight falls on a
            // single entry, so the values must come out as the file has them.
            At(hour, 0, static_cast<int16_t>(weather), static_cast<int16_t>(weather), 0.0f);
            ExpectEntry(hour, weather);
        }
    }
}

TEST_F(TimeCycleTest, TheFourEntriesAroundTheTimeAndTheWeatherBlend)
{
    TimeCycleFile file = test::DistinctTimeCycle();
    // Sky top red (column 7) of hour 5 is 200 in weather 0 and 201 in weather 1.
    file.lines[0][5][6] = 200.0f;
    // The indices are weather, hour and column less one.
    file.lines[1][5][6] = 201.0f;
    Load(file);

    struct Case
    {
        const char* what;
        int hours, minutes;
        int16_t oldType, newType;
        float interpolation;
        int32_t skyTopRed;
    };
    // The minute's weight towards the next hour. At 59 minutes it is about 0.983, so the step to
    // the full hour is as small as the other minute steps.
    const float m59 = 59 * 0.016666668f;
    // a and b are the present hour in the old and the new weather, c and d the next hour in the
    // same two; m weighs the hours and w the weathers. The sum is cut to a whole number once, at
    // the end: cutting each product could lose several units.
    const auto expected = [](float a, float b, float c, float d, float m, float w) {
        return static_cast<int32_t>(a * (1 - m) * (1 - w) + b * (1 - m) * w + c * m * (1 - w) + d * m * w);
    };
    // At 23:59 the next hour wraps to 0: 24 x 0.017 + 188 x 0.983 is about 185.3, giving 185. In
    // the last case the two hours come to 229.5 and 233.5, and halfway between them 231.5
    // truncates to 231.
    const Case cases[] = {
        {"23:59 mixes hour 23 with hour 0", 23, 59, 0, 0, 0.0f,
         expected(Distinct(7, 23, 0), 0, Distinct(7, 0, 0), 0, m59, 0.0f)},
        {"equal weathers: the weather weight does nothing", 10, 0, 2, 2, 0.37f,
         static_cast<int32_t>(Distinct(7, 10, 2))},
        {"equal weathers at 10:30", 10, 30, 1, 1, 0.8f, 231},  // 229 and 233 halfway
        {"200 and 201 at 0.5 truncate to 200", 5, 0, 0, 1, 0.5f, 200},
        {"old 1, new 3, a quarter of the way, at 10:30", 10, 30, 1, 3, 0.25f,
         expected(Distinct(7, 10, 1), Distinct(7, 10, 3), Distinct(7, 11, 1), Distinct(7, 11, 3), 0.5f, 0.25f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        At(c.hours, c.minutes, c.oldType, c.newType, c.interpolation);
        EXPECT_EQ(CTimeCycle::skyTopRed, c.skyTopRed);
    }

    // The light colours and the floats blend the same way, without truncation.
    At(10, 30, 1, 3, 0.25f);
    // Hour 10 and hour 11 weigh half each at 10:30, and within each hour the old weather has three
    // quarters.
    const float sun = 0.5f * (0.75f * Distinct(19, 10, 1) + 0.25f * Distinct(19, 10, 3)) +
                      0.5f * (0.75f * Distinct(19, 11, 1) + 0.25f * Distinct(19, 11, 3));
    EXPECT_FLOAT_EQ(CTimeCycle::sunSize, sun);
    const float ambient = 0.5f * (0.75f * Distinct(1, 10, 1) + 0.25f * Distinct(1, 10, 3)) +
                          0.5f * (0.75f * Distinct(1, 11, 1) + 0.25f * Distinct(1, 11, 3));
    // The division by 255 applies to the blended value, so the expected sum is built in the
    // table's own units first.
    EXPECT_FLOAT_EQ(CTimeCycle::ambientRed, ambient / 255.0f);
}

TEST_F(TimeCycleTest, TheFogColourIsTwoPartsSkyBottomToOneOfSkyTop)
{
    TimeCycleFile file;
    // Hour 9 of weather 0: sky top (10, 20, 255), sky bottom (100, 0, 1).
    file.lines[0][9][6] = 10;
    file.lines[0][9][7] = 20;
    file.lines[0][9][8] = 255;
    file.lines[0][9][9] = 100;
    file.lines[0][9][10] = 0;
    file.lines[0][9][11] = 1;
    Load(file);
    At(9, 0, 0, 0, 0.0f);
    // The sum is 2 x 100 + 10 for red, 2 x 0 + 20 for green and 2 x 1 + 255 for blue. The division
    // truncates: rounding to the nearest would give 7 and 86 for the last two.
    EXPECT_EQ(CTimeCycle::fogRed, 70);   // 210 / 3
    EXPECT_EQ(CTimeCycle::fogGreen, 6);  // 20 / 3
    EXPECT_EQ(CTimeCycle::fogBlue, 85);  // 257 / 3
}

TEST_F(TimeCycleTest, TheCameraTakesTheBlurColourUnlessItHasABlurOfItsOwn)
{
    TimeCycleFile file;
    // The fractions are there to show that the camera gets truncated values: 20.9 must arrive as
    // 20, not 21.
    file.lines[0][12][36] = 20.9f;  // blur red, green, blue, alpha
    file.lines[0][12][37] = 40.0f;
    file.lines[0][12][38] = 60.5f;
    file.lines[0][12][39] = 80.2f;
    Load(file);
    At(12, 0, 0, 0, 0.0f);
    for (const int32_t type : {0, 1, 2, 3}) {
        SCOPED_TRACE(type);
        // 1, 2, 3, 4 differ from the table's colour, so the channels tell whose blur is in force
        // after the update.
        TheCamera.SetMotionBlur(1, 2, 3, 4, type);
        // At ran its update before this blur was set, so another one is needed for the time cycle
        // to meet it.
        CTimeCycle::Update();
        // Type 2 is also what the time cycle itself leaves behind. It has to be replaced again on
        // later frames, or the blur colour would stay at that of the first hour seen.
        if (type == 0 || type == 2) {
            EXPECT_EQ(TheCamera.blurType, 2);
            EXPECT_EQ(TheCamera.blurRed, 20);
            EXPECT_EQ(TheCamera.blurGreen, 40);
            EXPECT_EQ(TheCamera.blurBlue, 60);
            EXPECT_EQ(TheCamera.blurAlpha, 80);
        } else {
            // Types 1 and 3 belong to whoever set them: neither the type nor the colour may be
            // touched.
            EXPECT_EQ(TheCamera.blurType, type);
            EXPECT_EQ(TheCamera.blurRed, 1);
        }
    }
}

TEST_F(TimeCycleTest, TheSunTurnsWithTheClockThroughARingOfSixteen)
{
    Load(test::DistinctTimeCycle());
    // The slot is taken relative to wherever the ring stands after the load, so the test doesn't
    // depend on how many updates ran before.
    const int first = CTimeCycle::sunIndex;
    struct Case
    {
        int hours, minutes;
        // The angle a is the minutes since midnight times 0.0043633231, which is 2 pi / 1440, one
        // turn a day. 6:00 is 360 minutes, a quarter turn, giving (1, 1, 0.2); midnight gives (0,
        // 1, -0.8), a sun below the horizon.
        CVector toward;  // before normalising: (sin a, 1, 0.2 - cos a)
    };
    const Case cases[] = {
        {12, 0, CVector(std::sin(720 * 0.0043633231f), 1.0f, 0.2f - std::cos(720 * 0.0043633231f))},
        {6, 0, CVector(1.0f, 1.0f, 0.2f)},
        {0, 0, CVector(0.0f, 1.0f, -0.8f)},
        {18, 30, CVector(std::sin(1110 * 0.0043633231f), 1.0f, 0.2f - std::cos(1110 * 0.0043633231f))},
    };
    // Sixteen steps write each slot once while the four times of day come round four times.
    for (int step = 0; step < 16; ++step) {
        const Case& c = cases[step % 4];
        At(c.hours, c.minutes, 0, 0, 0.0f);
        const int index = (first + step + 1) % 16;
        // The arrays below are read at this index, so the step stops here if the ring is out of
        // place.
        ASSERT_EQ(CTimeCycle::sunIndex, index);
        CVector expected = c.toward;
        expected.Normalise();
        const CVector& sun = CTimeCycle::GetSunDirection();
        EXPECT_NEAR(sun.x, expected.x, 1e-5f);
        EXPECT_NEAR(sun.y, expected.y, 1e-5f);
        EXPECT_NEAR(sun.z, expected.z, 1e-5f);
        float fx, fy, sx, sy, ox, oy;
        // The axes are worked out from the direction just returned, not from the expected one. The
        // inputs are then the same floats, which is why the stored axes can be compared exactly.
        CShadows::CalcShadowAxes(sun.x, sun.y, sun.z, fx, fy, sx, sy, ox, oy);
        EXPECT_EQ(CTimeCycle::sunShadowFrontX[index], fx);
        EXPECT_EQ(CTimeCycle::sunShadowSideY[index], sy);
        EXPECT_EQ(CTimeCycle::sunShadowOffsetX[index], ox);
    }
    // The sixteenth step wraps back to the slot the test started from.
    EXPECT_EQ(CTimeCycle::sunIndex, first);
}

TEST_F(TimeCycleTest, TheShadowAxesOfALightDirection)
{
    // L = |(0.6, 0.8)| = 1: front -(x, y), side (-y, x) / 2, offset -(x, y) / 2.
    float fx, fy, sx, sy, ox, oy;
    // With a length of 1 across the ground the results can be read off the input; the height 0.5
    // enters none of the expected values.
    CShadows::CalcShadowAxes(0.6f, 0.8f, 0.5f, fx, fy, sx, sy, ox, oy);
    EXPECT_FLOAT_EQ(fx, -0.6f);
    EXPECT_FLOAT_EQ(fy, -0.8f);
    // The side axis is the front's direction turned by a quarter: (-0.8, 0.6) halved.
    EXPECT_FLOAT_EQ(sx, -0.4f);
    EXPECT_FLOAT_EQ(sy, 0.3f);
    EXPECT_FLOAT_EQ(ox, -0.3f);
    EXPECT_FLOAT_EQ(oy, -0.4f);
}

TEST_F(TimeCycleTest, TheCoverCounterHoldsTheFarClipOpenWhileTheCameraLooksDownOrIsCovered)
{
    TimeCycleFile file;
    for (auto& weather : file.lines)
        for (auto& line : weather)
            line[24] = 100.0f;  // far clip 100 at every hour
    // The table's far clip is far below the 650 the full counter asks for, so both the table's
    // value and the counter's can be seen to win.
    Load(file);
    At(12, 0, 0, 0, 0.0f);

    // Looking steeply down: the counter climbs one a frame to 64, the far clip following it a frame
    // behind.
    TheCamera.matrix.forward = CVector(0.0f, 0.3f, -0.95f);
    for (int frame = 1; frame <= 70; ++frame) {
        CTimeCycle::Update();
        ASSERT_EQ(CTimeCycle::coverCounter, std::min(frame, 64));
        // The far clip is the larger of the table's and the counter times 10.15625, using the
        // counter as it stood before this update. At frame 11 the counter was 10, giving 101.5625,
        // the first value past 100; at 64 it reaches 650.
        ASSERT_FLOAT_EQ(CTimeCycle::farClip, std::max(100.0f, std::min(frame - 1, 64) * 10.15625f));
    }
    // Looking level again it falls one a frame to 0.
    TheCamera.matrix.forward = CVector(0.0f, 1.0f, 0.0f);
    CTimeCycle::Update();
    EXPECT_EQ(CTimeCycle::coverCounter, 63);
    // The counter has dropped to 63, but this frame's far clip was still made from 64.
    EXPECT_FLOAT_EQ(CTimeCycle::farClip, 650.0f);
    // 63 frames empty the counter and one more lets the far clip catch up; the others show that
    // the counter stops at 0.
    for (int frame = 0; frame < 70; ++frame)
        CTimeCycle::Update();
    EXPECT_EQ(CTimeCycle::coverCounter, 0);
    EXPECT_FLOAT_EQ(CTimeCycle::farClip, 100.0f);

    // What else counts as cover, and the script's override that ignores it (not looking down).
    CCullZoneSet::AddCullLine(CVector(5, 5, 5), 0, 10, 0, 10, 0, 10, CCullZoneSet::kRainBlocked, 0);
    struct Case
    {
        const char* what;
        bool cameraCovered, cutscene, overrideSet, looksDown;
        bool counts;
    };
    // The override cancels rain cover and cutscenes but not the steep view, as the last case
    // shows.
    const Case cases[] = {
        {"nothing", false, false, false, false, false},
        {"rain blocked at the camera", true, false, false, false, true},
        {"a cutscene", false, true, false, false, true},
        {"rain blocked, overridden", true, false, true, false, false},
        {"a cutscene, overridden", false, true, true, false, false},
        {"looking down, overridden", false, false, true, true, true},
    };
    const uint32_t savedFrame = CTimer::frameCounter;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // (5, 5, 5) lies inside the 0..10 box of the zone added above and (50, 50, 50) outside it.
        TheCamera.matrix.position = c.cameraCovered ? CVector(5, 5, 5) : CVector(50, 50, 50);
        TheCamera.matrix.forward = c.looksDown ? CVector(0.0f, 0.0f, -1.0f) : CVector(0.0f, 1.0f, 0.0f);
        CTimer::frameCounter = 2;  // the cull zones read the flags at the camera
        // The zones' flags depend on the camera's position and the frame counter, so both must be
        // set before this call, and this call must come before the time cycle's updates.
        CCullZoneSet::Update();
        CCutsceneDirector::running = c.cutscene ? 1 : 0;
        CWeather::coverOverride = c.overrideSet ? 1 : 0;
        for (int frame = 0; frame < 10; ++frame)
            CTimeCycle::Update();
        // Ten frames are enough to tell the cases apart: one step a frame when it counts as cover,
        // none otherwise.
        EXPECT_EQ(CTimeCycle::coverCounter, c.counts ? 10 : 0);
        // Unwinds the counter with all causes of cover removed. It falls as fast as it climbed, so
        // ten frames take 10 back to 0.
        for (int frame = 0; frame < 10; ++frame) {
            CCutsceneDirector::running = 0;
            CWeather::coverOverride = 0;
            TheCamera.matrix.position = CVector(50, 50, 50);
            TheCamera.matrix.forward = CVector(0.0f, 1.0f, 0.0f);
            CTimer::frameCounter = 2;
            CCullZoneSet::Update();
            CTimeCycle::Update();
        }
        // The next case's count of 10 or 0 holds only from a start at 0, so going on after a
        // failure here would mislead.
        ASSERT_EQ(CTimeCycle::coverCounter, 0);
    }
    CTimer::frameCounter = savedFrame;

    // A new table starts the counter from 0 again.
    TheCamera.matrix.forward = CVector(0.0f, 0.0f, -1.0f);
    // Lifts the counter off 0, so that the load has something to reset.
    CTimeCycle::Update();
    Load(file);
    EXPECT_EQ(CTimeCycle::coverCounter, 0);
}

TEST_F(TimeCycleTest, MissingShortAndBrokenFilesLeaveWhatIsNotReadAtZeroAndSaySo)
{
    const TimeCycleFile distinct = test::DistinctTimeCycle();
    TimeCycleFile shortFile = distinct;
    shortFile.linesWritten = 30;  // the 24 hours of weather 0 and hours 0..5 of weather 1
    TimeCycleFile brokenLine = distinct;
    // Replaced lines are counted through the whole table, 24 to a weather, so 24 + 3 is hour 3 of
    // weather 1. The line has twenty numbers before the "x", and reading stops there: the 22 after
    // it is not taken as a further value.
    brokenLine.replacedLines[24 + 3] = "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19.5 20.5 x 22";

    // The missing file first.
    {
        test::TraceCapture capture;
        // Called directly, since Load would write the file that has to be absent here. Start-up
        // still runs to its closing message, with a table of zeros.
        CTimeCycle::Initialise();
        EXPECT_EQ(capture.Traces(),
                  (std::vector<std::string>{"Intialising CTimeCycle...",
                                            "Failed to load TIMECYC.DAT; the time cycle's values are 0",
                                            "CTimeCycle ready"}));
        At(3, 0, 1, 1, 0.0f);
        EXPECT_EQ(CTimeCycle::skyTopRed, 0);
        EXPECT_EQ(CTimeCycle::farClip, 0.0f);
    }
    {
        test::TraceCapture capture;
        Load(shortFile);
        // Thirty lines fill weather 0 and hours 0 to 5 of weather 1, so the first entry without a
        // line is hour 6.
        EXPECT_TRUE(capture.HasTrace("TIMECYC.DAT ends before hour 6 of weather 1; the rest of the table is 0"));
        At(5, 0, 1, 1, 0.0f);
        ExpectEntry(5, 1);
        At(6, 0, 1, 1, 0.0f);
        EXPECT_EQ(CTimeCycle::skyTopRed, 0);
        // The zeros reach to the end of the table, into weathers the file never got to.
        At(6, 0, 3, 3, 0.0f);
        EXPECT_EQ(CTimeCycle::skyTopRed, 0);
    }
    {
        test::TraceCapture capture;
        Load(brokenLine);
        EXPECT_TRUE(
            capture.HasTrace("TIMECYC.DAT: the line of hour 3 of weather 1 holds 20 of its 40 values; the rest are 0"));
        At(3, 0, 1, 1, 0.0f);
        EXPECT_EQ(CTimeCycle::skyTopRed, 7);
        EXPECT_FLOAT_EQ(CTimeCycle::lightCoronaSize, 20.5f);
        // Column 21, where the "x" stood, is the first to stay 0.
        EXPECT_EQ(CTimeCycle::lightBrightness, 0.0f);
        EXPECT_EQ(CTimeCycle::farClip, 0.0f);
        EXPECT_EQ(CTimeCycle::blurAlpha, 0.0f);
        // The lines after it are read as usual.
        At(4, 0, 1, 1, 0.0f);
        ExpectEntry(4, 1);
    }
    {
        // Comments filling the whole buffer: the data after them is never reached, and nothing is
        // read beyond the bytes loaded.
        std::string text(CTimeCycle::kFileBufferSize + 100, 'x');
        // Makes the long first line a comment. It is 100 bytes longer than the buffer, so neither
        // its end nor the table behind it is loaded.
        text[0] = '/';
        text += "\r\n" + test::WriteTimeCycle(distinct);
        mScope.Folder().WriteFile("DATA/TIMECYC.DAT", text);
        test::TraceCapture capture;
        CTimeCycle::Initialise();
        EXPECT_TRUE(capture.HasTrace("TIMECYC.DAT ends before hour 0 of weather 0; the rest of the table is 0"));
        At(0, 0, 0, 0, 0.0f);
        EXPECT_EQ(CTimeCycle::skyTopRed, 0);
    }
}

// A colour is 0..255 and a float finite: a value outside its column's range is refused, traced,
// and stays 0, so the blend and the fog's sum of the sky colours stay in range and the camera's
// blur colour is a whole number.
TEST_F(TimeCycleTest, AValueOutsideItsColumnsRangeIsRefusedAndTraced)
{
    TimeCycleFile file;
    // Columns 7 and 10 would overflow 32 bits when the fog doubles and adds them, 70000 and -40000
    // don't fit 16 bits, and 1e39 is past the largest float. Good values stand between the bad
    // ones to show that a refusal costs one column and not the rest of the line.
    file.replacedLines[8] = "1 2 3 4 5 6 2147483000 20 30 2147483000 40 -1 7 8 9 10 11 12 1.5 2.5 3.5 70000 60 "
                            "-40000 1e39 nan 4.5 1 2 3 4 5 6 7 8 9 1e39 40 255.5 -inf";
    test::TraceCapture capture;
    Load(file);
    At(8, 0, 0, 0, 0.0f);
    // Type 0 leaves the blur to the time cycle, so the next update hands the table's blur colour
    // to the camera.
    TheCamera.SetMotionBlur(0, 0, 0, 0, 0);
    CTimeCycle::Update();

    EXPECT_EQ(CTimeCycle::skyTopRed, 0);
    EXPECT_EQ(CTimeCycle::skyTopGreen, 20);
    EXPECT_EQ(CTimeCycle::skyBottomRed, 0);
    EXPECT_EQ(CTimeCycle::skyBottomBlue, 0);
    EXPECT_EQ(CTimeCycle::fogRed, 0);
    // The refused channels count as 0, while green still has both its parts: (80 + 20) / 3 = 33.
    EXPECT_EQ(CTimeCycle::fogGreen, (2 * 40 + 20) / 3);
    EXPECT_EQ(CTimeCycle::shadowStrength, 0);
    EXPECT_EQ(CTimeCycle::entityShadowStrength, 60);
    // This column may be negative, so its limits are those of 16 bits, not 0..255 as for the
    // shadow strength.
    EXPECT_EQ(CTimeCycle::extraStrength, 0);
    EXPECT_EQ(CTimeCycle::farClip, 0.0f);
    EXPECT_EQ(CTimeCycle::fogStart, 0.0f);
    EXPECT_FLOAT_EQ(CTimeCycle::trafficLightGlow, 4.5f);
    EXPECT_EQ(CTimeCycle::cloudBottomBlue, 9) << "the columns after the refused ones are read";
    EXPECT_EQ(CTimeCycle::blurRed, 0.0f);
    EXPECT_EQ(CTimeCycle::blurGreen, 40.0f);
    EXPECT_EQ(TheCamera.blurRed, 0);
    EXPECT_EQ(TheCamera.blurGreen, 40);
    EXPECT_EQ(TheCamera.blurBlue, 0);
    EXPECT_EQ(TheCamera.blurAlpha, 0);
    for (const char* trace : {"TIMECYC.DAT line 10: sky top red 2147483000 is outside 0..255; refused",
                              "TIMECYC.DAT line 10: sky bottom blue -1 is outside 0..255; refused",
                              "TIMECYC.DAT line 10: shadow strength 70000 is outside 0..255; refused",
                              "TIMECYC.DAT line 10: extra strength -40000 is outside -32768..32767; refused",
                              "TIMECYC.DAT line 10: far clip 1e39 is not a finite number; refused",
                              "TIMECYC.DAT line 10: fog start nan is not a finite number; refused",
                              "TIMECYC.DAT line 10: blur red 1e39 is not a finite number within 0..255; refused",
                              "TIMECYC.DAT line 10: blur blue 255.5 is not a finite number within 0..255; refused",
                              "TIMECYC.DAT line 10: blur alpha -inf is not a finite number within 0..255; refused"}) {
        bool found = false;
        // Searched as part of a line, so text around the message doesn't matter.
        for (const std::string& line : capture.Traces())
            found = found || line.find(trace) != std::string::npos;
        EXPECT_TRUE(found) << trace;
    }
    // A refused value still counts as present: the line has all 40, and the short line message
    // must stay away.
    EXPECT_FALSE(capture.HasTrace("TIMECYC.DAT: the line of hour 8 of weather 0 holds 40 of its 40 values; the rest are 0"));
}

// ---- on the OpenGL device -------------------------------------------------------------------------

// The sky the frame begins with, drawn from the time cycle's colours on a level camera.
class TimeCycleSkyBackend : public test::ScreenFixture
{
protected:
    // A real OpenGL device is started because the test reads back drawn pixels.
    void SetUp() override { Start("gl", os::BackendKind::Sdl); }
    test::TimeCycleScope mScope;
};

TEST_F(TimeCycleSkyBackend, TheSkyGradientShowsTheTablesSkyColoursOfTheHour)
{
    struct Sky
    {
        int hour;
        int top[3];
        int bottom[3];
    };
    // Two hours with clearly different colours, so a sky that kept the first hour's colours would
    // fail on the second.
    const Sky skies[] = {{6, {200, 100, 40}, {250, 180, 120}}, {21, {10, 10, 60}, {40, 30, 90}}};
    TimeCycleFile file;
    for (const Sky& sky : skies) {
        for (int i = 0; i < 3; ++i) {
            // Indices 6 to 8 are the sky's top colour and 9 to 11 its bottom. Just one weather is
            // filled in; the rest of the table is not drawn from here.
            file.lines[WEATHER_SUNNY][sky.hour][6 + i] = static_cast<float>(sky.top[i]);
            file.lines[WEATHER_SUNNY][sky.hour][9 + i] = static_cast<float>(sky.bottom[i]);
        }
    }
    mScope.Load(file);

    for (const Sky& sky : skies) {
        SCOPED_TRACE(sky.hour);
        test::TimeCycleScope::At(sky.hour);
        SetDefaultRenderStates();
        CClouds::RenderBackground(CTimeCycle::skyTopRed, CTimeCycle::skyTopGreen, CTimeCycle::skyTopBlue,
                                  CTimeCycle::skyBottomRed, CTimeCycle::skyBottomGreen, CTimeCycle::skyBottomBlue, 255,
                                  false);
        Capture();

        // The level camera sees the horizon across the middle of the screen: the gradient runs from
        // the top colour at the screen's top to the bottom colour just above the horizon line, the
        // line between them in (2 x bottom + top) / 3, and nothing is drawn below it.
        const int horizon = static_cast<int>(CBillboards::GetHorizonScreenY());
        // The rows sampled below are counted from the horizon, so a misplaced one would make their
        // colours meaningless.
        ASSERT_NEAR(horizon, kHeight / 2, 2);
        const kit::Rgba top = Pixel(kWidth / 2, 1);
        const kit::Rgba low = Pixel(kWidth / 2, horizon - 2);
        const kit::Rgba middle = Pixel(kWidth / 2, horizon / 2);
        const kit::Rgba line = Pixel(kWidth / 2, horizon + 2);
        const kit::Rgba ground = Pixel(kWidth / 2, horizon + 40);
        const auto channel = [](const kit::Rgba& p, int i) { return i == 0 ? p.red : i == 1 ? p.green : p.blue; };
        for (int i = 0; i < 3; ++i) {
            // For red at hour 6, top 200 and bottom 250 give 225 halfway down and (500 + 200) / 3
            // = 233 on the horizon line, the same two to one mix as the fog colour.
            const int t = sky.top[i], b = sky.bottom[i];
            EXPECT_NEAR(channel(top, i), t, 3) << "top, channel " << i;
            EXPECT_NEAR(channel(low, i), b, 3) << "above the horizon, channel " << i;
            EXPECT_NEAR(channel(middle, i), (t + b) / 2, 4) << "halfway, channel " << i;
            EXPECT_NEAR(channel(line, i), (2 * b + t) / 3, 2) << "the horizon line, channel " << i;
            EXPECT_EQ(channel(ground, i), 0) << "below the horizon, channel " << i;
        }
    }
}

}  // namespace
