// The menu's drawing on the null device: what the cursor is over at two window sizes, the slider
// bars, the fade-in of a screen, and the colour tokens of the briefs page.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/RGBA.h"
#include "frontend/FrontendMenu.h"
#include "platform/kit/null/NullDevice.h"
#include "support/DrawBox.h"
#include "support/MenuFixture.h"

namespace {

// Packed as 0xAARRGGBB with full alpha. CountBars compares the whole value, so a bar drawn at a
// lower alpha counts as neither lit nor unlit.
constexpr uint32_t kLitBar = 0xFFFFD96A;    // (255, 217, 106)
constexpr uint32_t kUnlitBar = 0xFFB97800;  // (185, 120, 0)

class MenuDrawTest : public test::MenuFixture
{
protected:
    // A reference into the device's log, so read it after the Frame() whose drawing is to be
    // checked.
    static const std::vector<kit::NullDrawRecord>& Draws() { return kit::GetNullDeviceLog().draws; }

    // The bars of a slider drawn this frame on the row from `rowTop` down: untextured, ScaleX(10)
    // wide, in a bar colour.
    static void CountBars(int& lit, int& unlit, float barWidth, float rowTop, float rowHeight)
    {
        // Both totals restart here, so a test can pass the same variables again after a later
        // frame.
        lit = unlit = 0;
        for (const kit::NullDrawRecord& draw : Draws()) {
            if (draw.textured || draw.colours.empty())
                continue;
            const test::DrawBox box = test::BoxOf(draw);
            // For rowTop 34 and rowHeight 20 a bar must lie between 32 and 54, which keeps out the
            // bars of the row below.
            if (box.right - box.left < barWidth - 0.01f || box.right - box.left > barWidth + 0.01f ||
                box.top < rowTop - 2.0f || box.bottom > rowTop + rowHeight)
                continue;
            lit += draw.colours[0] == kLitBar;
            unlit += draw.colours[0] == kUnlitBar;
        }
    }

    // The menu opened, on a screen that has faded in.
    void ShowFadedIn(int32_t screen)
    {
        OpenPauseMenu();
        CFrontendMenu::GoToScreen(screen);
        // The fade gains 20 a step and the first frame still shows 0, so the 14th frame reaches
        // 260 and 15 are enough.
        Frames(15);
        ASSERT_GE(CFrontendMenu::GetFadeInAlpha(), 255);
    }
};

// Positions in design units of a 640 x 448 screen; the window is 640 x 448 or 800 x 600.
struct HoverCase
{
    const char* what;
    int32_t screen;
    float x, y;
    // The expected GetHover(). On a slider's row it is HOVER_ENTRY where the point is on neither
    // the lower nor the raise part.
    int32_t hover;
    int32_t entry;  // the highlight after the move; -1 not checked
};

// The pause screen's rows begin at 151 and are 24 apart, so y = 178 falls in row 1, while y = 120
// is above them all.
const HoverCase kHoverCases[] = {
    {"the second row of the pause screen", 52, 320, 178, HOVER_ENTRY, 1},
    {"above the pause screen's rows", 52, 320, 120, HOVER_NOTHING, -1},
    {"the brightness row left of its slider", 6, 100, 44, HOVER_ENTRY, 0},
    {"the brightness slider's lower part", 6, 300, 44, HOVER_BRIGHTNESS_DOWN, 0},
    {"the brightness slider's raise part", 6, 500, 44, HOVER_BRIGHTNESS_UP, 0},
    {"at the brightness slider's last lit bar", 6, 446, 44, HOVER_ENTRY, 0},
    {"the draw distance slider's raise part", 6, 600, 64, HOVER_DRAW_DISTANCE_UP, 1},
    {"the music slider's lower part", 5, 250, 44, HOVER_MUSIC_DOWN, 0},
    {"the effects slider's raise part", 5, 560, 64, HOVER_EFFECTS_UP, 1},
    {"the mouse speed slider's lower part begins further right", 56, 185, 44, HOVER_ENTRY, 0},
    {"the mouse speed slider's lower part", 56, 260, 44, HOVER_MOUSE_DOWN, 0},
    {"the second radio station", 5, 100, 220, HOVER_RADIO_0 + 1, -1},
    {"the sixth radio station", 5, 330, 220, HOVER_RADIO_0 + 5, -1},
    {"between the radio entry and its stations", 5, 330, 175, HOVER_NOTHING, -1},
};

class MenuHoverTest : public MenuDrawTest, public ::testing::WithParamInterface<std::pair<int, int>>
{};

TEST_P(MenuHoverTest, TheCursorIsOverWhatIsDrawnThereAtEveryWindowSize)
{
    const auto [width, height] = GetParam();
    StartMenu("null", os::BackendKind::Null, width, height);
    OpenPauseMenu();
    // The cases share one menu, so each starts from the screen and highlight the case before it
    // left.
    for (const HoverCase& c : kHoverCases) {
        SCOPED_TRACE(c.what);
        CFrontendMenu::GoToScreen(c.screen);
        // A frame with the mouse in the corner makes the next MouseTo a real movement on the new
        // screen, even if two cases in a row use the same point.
        MouseTo(0, 0);
        Frame();
        // The design position becomes whole window pixels, cut towards zero: at 800 x 600 the
        // point (320, 178) becomes (400, 238).
        MouseTo(static_cast<int32_t>(c.x * width / 640.0f), static_cast<int32_t>(c.y * height / 448.0f));
        Frame();
        EXPECT_EQ(CFrontendMenu::GetHover(), c.hover);
        if (c.entry >= 0) {
            EXPECT_EQ(CFrontendMenu::GetEntry(), c.entry);
        }
    }
}

// The second size scales x by 1.25 and y by about 1.34, so a hit area that mixes up the axes or
// stays unscaled shows up.
INSTANTIATE_TEST_SUITE_P(WindowSizes, MenuHoverTest, ::testing::Values(std::pair{640, 448}, std::pair{800, 600}));

TEST_F(MenuDrawTest, NoScalingAtTheDesignSizeAndEachAxisScalesAlone)
{
    StartMenu("null", os::BackendKind::Null, 640, 448);
    // Compared exactly, since at the design size the value must come back unchanged and not just
    // close.
    EXPECT_EQ(CFrontendMenu::ScaleX(123.4f), 123.4f);
    EXPECT_EQ(CFrontendMenu::ScaleY(99.9f), 99.9f);
    // Ends the first menu by hand so another window size can start. The framework's own TearDown
    // call then ends the second one.
    TearDown();
    StartMenu("null", os::BackendKind::Null, 800, 448);
    EXPECT_FLOAT_EQ(CFrontendMenu::ScaleX(320.0f), 400.0f);
    EXPECT_EQ(CFrontendMenu::ScaleY(99.9f), 99.9f);
}

TEST_F(MenuDrawTest, ASliderAtNothingLightsNoBarAndAtItsTopAllSixteen)
{
    StartMenu();
    ShowFadedIn(6);
    // More steps than the slider has bars, so this also checks that the value stops at 0.
    for (int i = 0; i < 20; ++i)
        CFrontendMenu::StepSlider(-1);
    ASSERT_EQ(CFrontendMenu::GetBrightness(), 0);
    // CountBars reads recorded drawing, so the new value needs a frame before it can be counted.
    Frame();
    // The brightness row, the first of the display screen: 34 design units down, 20 high.
    int lit = 0, unlit = 0;
    CountBars(lit, unlit, 10.0f, 34.0f, 20.0f);
    EXPECT_EQ(lit, 0);
    EXPECT_EQ(unlit, 16);

    for (int i = 0; i < 20; ++i)
        CFrontendMenu::StepSlider(1);
    Frame();
    CountBars(lit, unlit, 10.0f, 34.0f, 20.0f);
    EXPECT_EQ(lit, 16);
    EXPECT_EQ(unlit, 0);
}

TEST_F(MenuDrawTest, AScreenReachedFromItselfFadesInOverABlackRectangle)
{
    StartMenu();
    ShowFadedIn(41);
    CFrontendMenu::GoToScreen(41);
    // Thirteen frames, with alpha 255, 235 and so on down to 15, each 20 ms long so that the fade
    // moves one step a frame.
    for (int alpha = 255; alpha > 0; alpha -= 20) {
        SCOPED_TRACE(alpha);
        Frame(20);
        ASSERT_FALSE(Draws().empty());
        // The rectangle has to be the first record, because the screen fading in is drawn on top
        // of it.
        const kit::NullDrawRecord& first = Draws().front();
        const test::DrawBox box = test::BoxOf(first);
        EXPECT_FALSE(first.textured);
        // Colour bytes of zero leave just the alpha: 255 gives 0xFF000000 and 15 gives 0x0F000000.
        EXPECT_EQ(first.colours[0], uint32_t(alpha) << 24) << "black at the old picture's fading alpha";
        EXPECT_FLOAT_EQ(box.right, 640.0f);
        EXPECT_FLOAT_EQ(box.bottom, 448.0f);
    }
    Frame(20);
    EXPECT_GE(CFrontendMenu::GetFadeInAlpha(), 255);
    for (const kit::NullDrawRecord& draw : Draws())
        EXPECT_FALSE(!draw.textured && draw.colours[0] >> 24 != 0 && test::BoxOf(draw).right == 640.0f &&
                     test::BoxOf(draw).bottom == 448.0f && (draw.colours[0] & 0xFFFFFF) == 0)
            << "no black rectangle once faded in";

    // The fade waits for time to pass: frames less than 10 ms apart do not advance it.
    CFrontendMenu::GoToScreen(41);
    // Five frames of 5 ms. A fade stepping on every frame would already be at 80, above the limit
    // of 60.
    Frames(5, 5);
    EXPECT_LE(CFrontendMenu::GetFadeInAlpha(), 60);
}

TEST_F(MenuDrawTest, TheBusyScreensAreNeverFaded)
{
    StartMenu();
    OpenPauseMenu();
    for (int32_t screen : {14, 43, 45, 6, 52}) {
        CFrontendMenu::GoToScreen(screen);
        const bool busy = screen == 14 || screen == 43 || screen == 45;
        // No frame runs after GoToScreen, so the fade is still at 0 and cuts 200 down to 0, except
        // on the busy screens.
        EXPECT_EQ(CFrontendMenu::LimitAlphaByFade(200), busy ? 200 : 0) << screen;
    }
}

TEST_F(MenuDrawTest, TheHighlightedRowHasItsBar)
{
    StartMenu();
    ShowFadedIn(52);
    // The pause screen's rows start 117 design units down and 34 more under the title.
    Tap(KEY_DOWN);
    // The second press puts the highlight on row 2, which the expected box below is worked out
    // for.
    Tap(KEY_DOWN);
    Frame();
    bool found = false;
    for (const kit::NullDrawRecord& draw : Draws()) {
        // 0x3264C832 is (100, 200, 50) at alpha 50, the colour that picks the bar out of the
        // frame's other drawing.
        if (draw.textured || draw.colours.empty() || draw.colours[0] != 0x3264C832)
            continue;
        const test::DrawBox box = test::BoxOf(draw);
        EXPECT_FLOAT_EQ(box.left, 10.0f);
        EXPECT_FLOAT_EQ(box.right, 629.0f);
        // Row 2 starts at 151 + 48 = 199. The bar runs from 2 above that, 197, to 0.9 of a row
        // below it, 220.6.
        EXPECT_FLOAT_EQ(box.top, 151.0f + 2 * 24.0f - 2.0f);
        EXPECT_FLOAT_EQ(box.bottom, 151.0f + 2 * 24.0f + 0.9f * 24.0f);
        found = true;
    }
    // Without this the test would pass when no bar was drawn at all, as the loop would check
    // nothing.
    EXPECT_TRUE(found);
}

TEST(MenuColourTokens, TokensGoAndTheLastColourIsKept)
{
    const struct
    {
        const char16_t* text;
        const char16_t* plain;
        // The colour expected afterwards. CRGBA(1, 2, 3, 4), the value passed in, means that no
        // token set one.
        CRGBA colour;
    } cases[] = {
        {u"no tokens", u"no tokens", CRGBA(1, 2, 3, 4)},
        {u"~r~red ~w~white", u"red white", CRGBA(255, 255, 255, 255)},
        {u"~b~blue~z~!", u"blue!", CRGBA(40, 40, 255, 255)},  // an unknown token goes, its colour stays
        {u"~g~~p~~y~~l~x", u"x", CRGBA(0, 0, 0, 255)},
        {u"an open ~r", u"an open ~r", CRGBA(1, 2, 3, 4)},  // not a whole token
        {u"", u"", CRGBA(1, 2, 3, 4)},
    };
    for (const auto& c : cases) {
        char16_t out[64];
        // Set afresh for each case, so a colour from the case before cannot pass for an untouched
        // one.
        CRGBA colour(1, 2, 3, 4);
        CFrontendMenu::StripColourTokens(c.text, out, 64, colour);
        EXPECT_EQ(std::u16string(out), std::u16string(c.plain));
        EXPECT_EQ(colour, c.colour);
    }
    // Room for three characters and the terminator. The token takes up none of it, so "~r~abcdef"
    // still yields "abc".
    char16_t small[4];
    CRGBA colour;
    CFrontendMenu::StripColourTokens(u"~r~abcdef", small, 4, colour);
    EXPECT_EQ(std::u16string(small), u"abc") << "cut to the buffer";
}

}  // namespace
