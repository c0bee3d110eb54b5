// The timed text list in the top left corner: lines dropped from the front once 20 s old, as the
// oldest line's index wraps from 7 to 0, and where each line and its dark copy are printed; on
// the OpenGL device a line's colour at its corner and its dark copy lower right.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "frontend/HudFixture.h"
#include "frontend/TextTable.h"
#include "frontend/TimedTextList.h"

namespace {

// Line `slot` holds the text with its time and colour.
void SetLine(int slot, const char* text, uint32_t time, uint8_t r, uint8_t g, uint8_t b)
{
    AsciiToWide(text, CTimedTextList::lines[slot]);
    CTimedTextList::times[slot] = time;
    CTimedTextList::red[slot] = r;
    CTimedTextList::green[slot] = g;
    CTimedTextList::blue[slot] = b;
}

class TimedTextListTest : public test::HudFixture
{
protected:
    void SetUp() override
    {
        StartHud({});
        CTimedTextList::Init();
    }
    void TearDown() override
    {
        CTimedTextList::Init();
        HudFixture::TearDown();
    }

    // The list drawn at the game time; the characters' quads in the order printed.
    static std::vector<PrintedQuad> DrawAt(uint32_t time) { return PrintedAt(time, CTimedTextList::Draw); }
};

TEST_F(TimedTextListTest, OldLinesGoFromTheFrontAsFirstWrapsAndTheRestMoveUp)
{
    // Three lines from slot 6 round to slot 0; the single letters show each line's place.
    SetLine(6, "A", 10000, 255, 0, 0);
    SetLine(7, "B", 20000, 0, 255, 0);
    SetLine(0, "C", 30000, 0, 0, 255);
    CTimedTextList::first = 6;
    CTimedTextList::count = 3;
    struct Case
    {
        uint32_t time;
        int count, first;
        uint8_t topR, topG, topB;  // the colour of the line on top
    };
    const Case cases[] = {
        {30000, 3, 6, 255, 0, 0},  // A is 20 s old: not older than 20 s
        {30001, 2, 7, 0, 255, 0},  // A dropped
        {45000, 1, 0, 0, 0, 255},  // B dropped, first wrapped from 7 to 0
        {50001, 0, 1, 0, 0, 0},    // all gone
    };
    for (const Case& c : cases) {
        const std::vector<PrintedQuad> quads = DrawAt(c.time);
        EXPECT_EQ(CTimedTextList::count, c.count) << c.time;
        EXPECT_EQ(CTimedTextList::first, c.first) << c.time;
        ASSERT_EQ(static_cast<int>(quads.size()), 2 * c.count) << "a copy and the line, " << c.time;
        for (int i = 0; i < c.count; ++i) {
            const PrintedQuad& copy = quads[size_t(2 * i)];
            const PrintedQuad& line = quads[size_t(2 * i + 1)];
            EXPECT_EQ(copy.colour, kit::PackColour(0, 0, 0, 200)) << c.time << ", line " << i;
            EXPECT_FLOAT_EQ(line.y, 10.0f + 12.0f * static_cast<float>(i)) << c.time << ", line " << i;
            EXPECT_FLOAT_EQ(copy.x, line.x + 1.0f);
            EXPECT_FLOAT_EQ(copy.y, line.y + 1.0f);
        }
        if (c.count > 0) {
            EXPECT_EQ(quads[1].colour, kit::PackColour(c.topR, c.topG, c.topB, 200)) << c.time;
            EXPECT_FLOAT_EQ(quads[1].x, 30.0f) << c.time;
        }
    }
}

TEST_F(TimedTextListTest, AFullListDrawsEightLinesTwelvePixelsApart)
{
    for (int slot = 0; slot < CTimedTextList::kNumLines; ++slot)
        SetLine(slot, "X", 1000, 10, 20, 30);
    CTimedTextList::first = 3;
    CTimedTextList::count = 8;
    const std::vector<PrintedQuad> quads = DrawAt(2000);
    ASSERT_EQ(quads.size(), 16u);
    EXPECT_FLOAT_EQ(quads.back().y, 10.0f + 12.0f * 7.0f);
    EXPECT_EQ(quads.back().colour, kit::PackColour(10, 20, 30, 200));
}

// ---- on the OpenGL device ---------------------------------------------------------------------------

// A font whose every cell is solid white.
class TimedTextListBackend : public test::HudFixture
{
protected:
    void SetUp() override
    {
        StartHud({}, "gl", os::BackendKind::Sdl);
        if (HasFatalFailure())
            return;
        UseSolidFonts();
        CTimedTextList::Init();
    }
    void TearDown() override
    {
        CTimedTextList::Init();
        HudFixture::TearDown();
    }
};

TEST_F(TimedTextListBackend, ALineShowsItsColourAtItsPlaceWithItsDarkCopyLowerRight)
{
    ASSERT_NE(CFont::sprites[0].texture, nullptr);
    SetLine(0, "I", 1000, 250, 130, 40);
    CTimedTextList::count = 1;
    kit::CameraClear(mCamera, kit::Rgba{60, 60, 60, 255}, kit::CAMERA_CLEAR_IMAGE | kit::CAMERA_CLEAR_Z);
    CTimer::timeInMilliseconds = 2000;
    CScreenSprite::ResetBatches();
    CFont::BeginFrame();
    CTimedTextList::Draw();
    CFont::FlushBatches();
    Capture();
    // The line's box: the pixels of its hue.
    int right = -1, bottom = -1;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 120; ++x)
            if (Pixel(x, y).red > Pixel(x, y).blue + 50) {
                right = std::max(right, x);
                bottom = std::max(bottom, y);
            }
    ASSERT_GT(right, 30);
    ASSERT_GT(bottom, 10);
    // The line's colour at alpha 200 over the grey, from its corner at (30, 10).
    const kit::Rgba corner = Pixel(30, 10);
    const double grey = 60.0 * 55.0 / 255.0;
    EXPECT_NEAR(corner.red, 250.0 * 200.0 / 255.0 + grey, 1.5);
    EXPECT_NEAR(corner.green, 130.0 * 200.0 / 255.0 + grey, 1.5);
    EXPECT_NEAR(corner.blue, 40.0 * 200.0 / 255.0 + grey, 1.5);
    EXPECT_EQ(Pixel(29, 10).red, 60) << "nothing left of the line";
    EXPECT_EQ(Pixel(30, 9).red, 60) << "nothing above it";
    // The copy, black at alpha 200, shows one pixel past the line's right and bottom edges.
    for (const kit::Rgba& copy : {Pixel(right + 1, bottom + 1), Pixel(right + 1, 11), Pixel(31, bottom + 1)}) {
        EXPECT_NEAR(copy.red, grey, 1.5);
        EXPECT_NEAR(copy.blue, grey, 1.5);
    }
    EXPECT_EQ(Pixel(right + 2, bottom + 2).red, 60);
}

}  // namespace
