// The sign boards and clocks: the instances at their places, the staggered updates and the range
// of 100, the columns scrolling on a text with the glitches, new texts never the current one and
// every text within the font, the news by the story flags, the time message and the digital
// clock's time and temperature, and the dots, the afterglow and the clock hands drawn; on the null
// device.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "camera/Camera.h"
#include "core/Clock.h"
#include "core/Random.h"
#include "core/Timer.h"
#include "frontend/FrontendMenu.h"
#include "gameplay/Stats.h"
#include "render/ScreenFixture.h"
#include "render/SignBoards.h"
#include "render/Weather.h"

namespace {

// Drives the sign board and clock code through its global state: a test writes the camera
// position, timer, game clock, story flags or weather, calls one update, text or render function,
// then reads the public arrays or the null device's draw log. Since that state outlives a test,
// set-up initialises it and tear-down puts it back. Render tests set visibility and brightness
// themselves, so they need no update first. Random choices come from a seeded generator, which
// lets a test replay the same numbers to predict a result.
class SignBoardsTest : public test::ScreenFixture
{
protected:
    void SetUp() override
    {
        // A fatal assertion inside Start only returns from Start, so the failure has to be asked
        // for here. Leaving early keeps mStarted false.
        Start();
        if (HasFatalFailure())
            return;
        CTimer::Initialise();
        CStats::Init();
        CSignBoards::Init();
        SeedRandomNumber(7);
        mStarted = true;
    }

    void TearDown() override
    {
        // Tear-down also runs after a set-up that stopped early, and then only the base fixture is
        // taken down. The clock, weather and menu are reset here although SetUp never starts them,
        // because tests write to them.
        if (mStarted) {
            CSignBoards::Shutdown();
            CStats::Shutdown();
            CTimer::Initialise();
            CClock::Shutdown();
            CWeather::Shutdown();
            CFrontendMenu::Reset();
        }
        ScreenFixture::TearDown();
    }

    static void PlaceCamera(const CVector& at) { TheCamera.matrix.GetPosition() = at; }

    // Sprites of this frame's billboard draws.
    static int Sprites()
    {
        // Vertices are summed over the draws, so the count does not depend on how sprites are
        // batched. Draws outside screen space, such as the clock hands, are left out.
        int vertices = 0;
        for (const kit::NullDrawRecord& draw : Draws())
            if (draw.screenSpace)
                vertices += draw.vertexCount;
        return vertices / CBillboards::kQuadVertices;
    }

    static bool AllInFont(const char* text)
    {
        // Both ends of the font's range are allowed. An empty string passes, so the caller checks
        // the length separately.
        for (const char* c = text; *c; c++)
            if (*c < CSignBoards::kFirstChar || *c > CSignBoards::kLastChar)
                return false;
        return true;
    }

    bool mStarted = false;
};

// ---- set-up and updates -------------------------------------------------------------------------------

TEST_F(SignBoardsTest, EveryBoardStartsDarkOnItsShortTextAtItsPlace)
{
    for (const CMessageBoard& board : CSignBoards::boards) {
        EXPECT_STREQ(board.text, ". ");
        EXPECT_EQ(board.textLength, 2);
        EXPECT_EQ(board.updateCount, 0);
        EXPECT_EQ(board.charIndex, 0);
        for (uint8_t column : board.columns)
            EXPECT_EQ(column, 0);
    }
    EXPECT_EQ(CSignBoards::boards[0].position, CVector(228.3f, -669.0f, 39.0f));
    EXPECT_EQ(CSignBoards::boards[10].boardType, 6);
    EXPECT_EQ(CSignBoards::towerClocks[1].faceY, -1.0f);
    EXPECT_EQ(CSignBoards::digitalClocks[2].green, 255);
}

TEST_F(SignBoardsTest, OutOfRangeThingsAreLookedAtOnTheirEighthFrameAndABoardAtOneHundredIsStillUpdated)
{
    const CVector at = CSignBoards::boards[3].position;
    struct Case
    {
        float distance;
        bool visible;
        float brightness;
    };
    // The brightnesses fit a linear fade over the last 25 units: at 87.5 it is (100 - 87.5) / 25 =
    // 0.5, and at 100 it reaches 0 while the board still counts as visible.
    for (const Case& c : {Case{50.0f, true, 1.0f}, Case{87.5f, true, 0.5f}, Case{100.0f, true, 0.0f},
                          Case{100.5f, false, 0.0f}}) {
        // Each case needs a board that is not yet visible and has an update count of 0; the
        // previous case leaves it otherwise.
        CSignBoards::Init();
        // With the 30 of height counted, the case at 100 would be about 104.4 away and fall out of
        // range.
        PlaceCamera(at + CVector(c.distance, 0, 30.0f));  // height does not count
        // Board 3 is looked at on frames where (frame + 3) AND 7 is 0.
        CTimer::frameCounter = 4;
        // Frame 4 gives (4 + 3) AND 7 = 7, so the board is passed over even when near. Frame 5
        // gives 8 AND 7 = 0, its turn.
        CSignBoards::Update();
        EXPECT_FALSE(CSignBoards::boards[3].visible) << c.distance;
        CTimer::frameCounter = 5;
        CSignBoards::Update();
        EXPECT_EQ(bool(CSignBoards::boards[3].visible), c.visible) << c.distance;
        if (c.visible) {
            EXPECT_NEAR(CSignBoards::boards[3].brightness, c.brightness, 1e-5f) << c.distance;
            EXPECT_EQ(CSignBoards::boards[3].updateCount, 1) << c.distance;
            CTimer::frameCounter = 6;  // visible: updated every frame now
            // Frame 6 gives 9 AND 7 = 1, not the board's turn, so a count of 2 shows that a
            // visible board no longer waits for it.
            CSignBoards::Update();
            EXPECT_EQ(CSignBoards::boards[3].updateCount, 2) << c.distance;
        } else {
            EXPECT_EQ(CSignBoards::boards[3].updateCount, 0) << c.distance;
        }
    }
    // The clocks: a tower clock at its draw distance is shown, a digital clock is not.
    CSignBoards::Init();
    PlaceCamera(CSignBoards::towerClocks[0].position + CVector(0, 80.0f, 0));
    CTimer::frameCounter = 0;
    CSignBoards::Update();
    EXPECT_TRUE(CSignBoards::towerClocks[0].visible);
    EXPECT_NEAR(CSignBoards::towerClocks[0].brightness, 0.0f, 1e-5f);
    PlaceCamera(CSignBoards::digitalClocks[0].position + CVector(0, 100.0f, 0));
    // The frame counter is still 0, as for the tower clock. The digital clock's limit is
    // exclusive, unlike that of the boards and tower clocks.
    CSignBoards::Update();
    EXPECT_FALSE(CSignBoards::digitalClocks[0].visible);
}

TEST_F(SignBoardsTest, ABoardScrollsItsTextOnAColumnAnUpdateWithThreeDarkColumnsBetweenCharactersAndItsGlitches)
{
    CMessageBoard& board = CSignBoards::boards[0];
    PlaceCamera(board.position);
    board.text = "AB";
    board.textLength = 2;
    // The glitch of each update is the next random number (no new text is chosen in 15 updates).
    SeedRandomNumber(3);
    // The glitches are read ahead and the seed is then set again, so the updates meet the same
    // numbers. This holds only while an update draws exactly one random number.
    std::vector<int> glitches;
    for (int k = 0; k < 15; k++)
        glitches.push_back(GetRandomNumber() & 255);
    SeedRandomNumber(3);
    std::vector<uint8_t> expected;
    // The count starts at 1 because an update advances before it picks its column: the first shows
    // column 1 of 'A', and column 0 is first seen at k = 8, for 'B'.
    for (int k = 1; k <= 15; k++) {
        board.Update();
        // A character takes eight updates, its five font columns and then three dark ones. For k =
        // 13, 13 / 8 = 1 selects 'B' and 13 AND 7 = 5 is the first dark column after it.
        const int c = k & 7;
        const char character = "AB"[k / 8];
        uint8_t column = c < 5 ? CSignBoards::FontColumn(character, c) : 0;
        // One glitch blanks the column, one replaces it with a fixed pattern and one inverts it.
        // They apply to the gaps too, where inverting gives 255.
        if (glitches[k - 1] == 13)
            column = 0;
        else if (glitches[k - 1] == 227)
            column = 227;
        else if (glitches[k - 1] == 100)
            column = uint8_t(~column);
        expected.push_back(column);
        EXPECT_EQ(board.columns[39], column) << k;
    }
    // The older columns moved one to the left each update.
    for (int k = 0; k < 15; k++)
        EXPECT_EQ(board.columns[39 - 14 + k], expected[size_t(k)]) << k;
    // Column 24 is just beyond what 15 updates can reach, so it still holds its starting 0.
    EXPECT_EQ(board.columns[39 - 15], 0);
    // The 16th update has scrolled through the text: a new one starts.
    board.Update();
    EXPECT_STRNE(board.text, "AB");
    EXPECT_EQ(board.charIndex, 0);
    EXPECT_EQ(board.textLength, int32_t(std::strlen(board.text)));
}

TEST_F(SignBoardsTest, ACharacterOutsideTheFontIsADarkColumn)
{
    EXPECT_EQ(CSignBoards::FontColumn('A', 0), 0x0f);
    EXPECT_EQ(CSignBoards::FontColumn('[', 1), 0x2e);
    EXPECT_EQ(CSignBoards::FontColumn(' ', 2), 0);
    EXPECT_EQ(CSignBoards::FontColumn('0', 1), 0x11);
    // The backslash directly follows '[' and 0x1f directly precedes the space, so both edges are
    // tried. 0x80 and 0xff are negative where char is signed and must not become a table index.
    for (const char c : {'a', '\\', '{', '\x1f', '\x80', '\xff'})
        for (int column = 0; column < 5; column++)
            EXPECT_EQ(CSignBoards::FontColumn(c, column), 0) << int(c);
    CMessageBoard& board = CSignBoards::boards[0];
    PlaceCamera(board.position);
    board.text = "z";
    board.textLength = 1;
    SeedRandomNumber(1);
    // Five updates stay within the eight that a text of one character lasts, so no new text
    // replaces the "z".
    for (int k = 0; k < 5; k++) {
        board.Update();
        const uint8_t last = board.columns[39];
        EXPECT_TRUE(last == 0 || last == 227 || last == 255) << k;  // dark, or a glitch
    }
}

TEST_F(SignBoardsTest, ANewTextIsNeverTheCurrentOneAndEveryTextStaysWithinTheFont)
{
    for (const int language : {0, 1}) {
        CFrontendMenu::SetLanguage(language);
        for (uint8_t type = 0; type < 7; type++) {
            const char* text = ". ";
            for (int k = 0; k < 300; k++) {
                const char* next = CSignBoards::ChooseText(type, text);
                ASSERT_NE(next, nullptr);
                // This compares addresses, not letters: the chooser must not return the pointer it
                // was given as the current text.
                EXPECT_NE(next, text) << int(type);
                EXPECT_TRUE(AllInFont(next)) << next;
                EXPECT_GT(std::strlen(next), 5u) << next;
                text = next;
            }
        }
    }
    // The weather line of the road signs.
    CWeather::fogAmount = 0.6f;
    bool sawWeather = false;
    for (int k = 0; k < 200 && !sawWeather; k++)
        sawWeather = std::string(CSignBoards::ChooseText(1, nullptr)) == "POOR VISIBILITY !   ";
    EXPECT_TRUE(sawWeather);
}

TEST_F(SignBoardsTest, TheNewsFollowTheStoryFlagsSecondFlagFirst)
{
    EXPECT_STREQ(CSignBoards::GetTunnelNews(), "FIRST PHASE CALVERA TUNNEL ABOUT TO BE COMPLETED . . .   ");
    // The news is kept as a string so that the later comparisons are of contents, not of pointers.
    const std::string bridgeBefore = CSignBoards::GetBridgeNews();
    CStats::mapProgressFlagA = 1;
    EXPECT_STREQ(CSignBoards::GetTunnelNews(), "FIRST PHASE CALVERA TUNNEL HAS BEEN COMPLETED . . .   ");
    const std::string bridgeA = CSignBoards::GetBridgeNews();
    CStats::mapProgressFlagA = 0;
    CStats::mapProgressFlagB = 1;
    EXPECT_STREQ(CSignBoards::GetTunnelNews(), "CALVERA TUNNEL HAS BEEN OPENED TO ALL TRAFFIC . . .   ");
    // With both flags set, the second one decides.
    CStats::mapProgressFlagA = 1;
    EXPECT_STREQ(CSignBoards::GetTunnelNews(), "CALVERA TUNNEL HAS BEEN OPENED TO ALL TRAFFIC . . .   ");
    const std::string bridgeB = CSignBoards::GetBridgeNews();
    EXPECT_NE(bridgeBefore, bridgeA);
    EXPECT_NE(bridgeA, bridgeB);
    EXPECT_NE(bridgeBefore, bridgeB);
}

TEST_F(SignBoardsTest, TheTimeMessageAndTheDigitalClockShowTheGameClock)
{
    CClock::gameHours = 9;
    CClock::gameMinutes = 5;
    EXPECT_STREQ(CSignBoards::GetTimeMessage(), "THE TIME IS 09:05    ");
    struct Case
    {
        uint32_t ms;
        uint8_t hours;
        uint8_t minutes;
        const char* text;
    };
    // The clock counts in units of 1024 ms, eight to a cycle: units 0 to 5 show the time, 6 and 7
    // the temperature. So 14 * 1024 is unit 14 AND 7 = 6, a temperature. The colon is lit in the
    // second half of a unit, so 0 gives "09 05" and 512 gives "09:05".
    const Case cases[] = {
        {0, 9, 5, "09 05"},        {512, 9, 5, "09:05"},      {5 * 1024 + 600, 23, 59, "23:59"},
        {6 * 1024, 6, 0, " 7 @C"}, {7 * 1024 + 900, 15, 0, "18 @C"}, {14 * 1024, 12, 0, "16 @C"},
        {8 * 1024 + 512, 0, 0, "00:00"},
    };
    for (const Case& c : cases) {
        CTimer::timeInMilliseconds = c.ms;
        CClock::gameHours = c.hours;
        CClock::gameMinutes = c.minutes;
        EXPECT_STREQ(CSignBoards::GetClockText(), c.text) << c.ms;
    }
    // The temperature stays within 7..19 all day, its first digit a space below 10.
    CTimer::timeInMilliseconds = 6 * 1024;
    for (int minute = 0; minute < 24 * 60; minute++) {
        CClock::gameHours = uint8_t(minute / 60);
        CClock::gameMinutes = uint8_t(minute % 60);
        const std::string text = CSignBoards::GetClockText();
        // stoi skips a leading space, so " 7" reads as 7.
        const int temperature = std::stoi(text.substr(0, 2));
        EXPECT_GE(temperature, 7) << minute;
        EXPECT_LE(temperature, 19) << minute;
        EXPECT_EQ(text[0] == ' ', temperature < 10) << minute;
        EXPECT_EQ(text.substr(2), " @C");
    }
}

// ---- drawing ----------------------------------------------------------------------------------------------

TEST_F(SignBoardsTest, ABoardDrawsItsLitDotsTheAfterglowDimAndSkipsItsDeadDots)
{
    CMessageBoard& board = CSignBoards::boards[0];
    // The 40 columns run from x -5 to 4.75 at 30 ahead of the camera, so the whole board is in
    // view.
    board.position = CVector(-5.0f, 30.0f, -1.0f);
    board.columnStepX = 0.25f;
    board.columnStepY = 0.0f;
    board.visible = 1;
    board.brightness = 1.0f;
    board.columns[10] = 0x1f;  // five lit dots, the afterglow of them in column 11
    board.columns[32] = 0x01;  // column 32's bottom dot is dead; its afterglow in column 33 is not
    board.columns[0] = 0x1f;   // column 0 is never drawn, only its afterglow in column 1
    board.Render();
    // In order: column 10 lit, its afterglow in column 11, the single afterglow dot in column 33,
    // and the afterglow of column 0 in column 1. That makes 5 bright dots and 11 dim ones.
    ASSERT_EQ(Sprites(), 5 + 5 + 1 + 5);
    const kit::NullDrawRecord& draw = Draws().back();
    // The sprites' intensity of 255 scales each channel by 255 / 256.
    const auto scaled = [](int value) { return uint8_t(value * 255 >> 8); };
    int bright = 0, dim = 0;
    for (const kit::Im2DVertex& vertex : draw.screenVertices) {
        if (vertex.colour == kit::PackColour(scaled(255), scaled(128), 0, 255))
            bright++;
        else if (vertex.colour == kit::PackColour(scaled(127), scaled(64), 0, 255))
            dim++;
    }
    EXPECT_EQ(bright, 5 * 6);
    EXPECT_EQ(dim, 11 * 6);
    EXPECT_EQ(draw.states[kit::RenderState::SrcBlend], kit::BLEND_ONE);
    EXPECT_EQ(draw.states[kit::RenderState::ZWriteEnable], 0u);

    // Out of the camera's view: nothing.
    kit::ClearNullDeviceDraws();
    board.position = CVector(-5.0f, -30.0f, -1.0f);
    board.Render();
    EXPECT_EQ(Sprites(), 0);
}

TEST_F(SignBoardsTest, ADigitalClockDrawsADotForEveryLitBitOfItsFiveCharacters)
{
    CDigitalClock& clock = CSignBoards::digitalClocks[0];
    clock.position = CVector(-2.0f, 15.0f, 0.0f);
    clock.faceX = 1.0f;
    clock.faceY = 0.0f;
    clock.visible = 1;
    clock.brightness = 1.0f;
    CClock::gameHours = 12;
    CClock::gameMinutes = 34;
    // 512 ms is in the time part of the cycle with the colon lit, so the colon's dots are counted
    // too.
    CTimer::timeInMilliseconds = 512;
    const char* text = CSignBoards::GetClockText();
    ASSERT_STREQ(text, "12:34");
    int bits = 0;
    // The low five bits of a font column are its dots. Every one is drawn, without the afterglow
    // or dead dots of the message boards.
    for (int n = 0; n < 5; n++)
        for (int c = 0; c < 5; c++)
            bits += __builtin_popcount(CSignBoards::FontColumn(text[n], c) & 0x1f);
    clock.Render();
    EXPECT_EQ(Sprites(), bits);
}

TEST_F(SignBoardsTest, ATowerClockDrawsItsTwoHandsFromTheTime)
{
    CTowerClock& clock = CSignBoards::towerClocks[0];
    clock.position = CVector(0.0f, 20.0f, 0.0f);
    clock.faceX = 1.0f;
    clock.faceY = 0.0f;
    clock.visible = 1;
    clock.brightness = 1.0f;
    CClock::gameHours = 3;
    CClock::gameMinutes = 0;
    // The time is set to the second so that the hands stand exactly on 12 and 3.
    CClock::gameSeconds = 0;
    clock.Render();
    std::vector<kit::NullDrawRecord> lines;
    for (const kit::NullDrawRecord& draw : Draws())
        if (!draw.screenSpace)
            lines.push_back(draw);
    ASSERT_EQ(lines.size(), 2u);
    // The minute hand points up at 12, the hour hand to the face's three o'clock side.
    ASSERT_EQ(lines[0].positions.size(), 2u);
    // The second position of a line is the hand's tip. The minute hand is 2 long and the hour hand
    // 1.5; at three o'clock the latter has made a quarter turn, so its whole length lies along the
    // face direction, here x.
    EXPECT_NEAR(lines[0].positions[1].z, 2.0f, 1e-5f);
    EXPECT_NEAR(lines[0].positions[1].x, 0.0f, 1e-5f);
    EXPECT_NEAR(lines[1].positions[1].x, 1.5f, 1e-5f);
    EXPECT_NEAR(lines[1].positions[1].z, 0.0f, 1e-4f);
}

}  // namespace
