// The garages' message on the screen: when it shows (strictly after its start and before its
// end), its three layouts on the null device (two numbers and one raised 40 above the plain text
// with the shadow 2 lower right, the plain text with its shadow 2 upper left, all centred), and on
// the OpenGL device through the game's own frame its colour in the band 40 above the plain line
// with the black shadow 2 pixels lower right.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/FileAccess.h"
#include "frontend/FrontendMenu.h"
#include "frontend/HudFixture.h"
#include "frontend/TextTable.h"
#include "game/Game.h"
#include "game/GameFrame.h"
#include "gameplay/Garages.h"
#include "support/LanguageFileWriter.h"
#include "support/ShownFrame.h"
#include "support/ShownGameFixture.h"
#include "support/SolidFonts.h"

namespace {

// The texts of the test's keys: none, one and two number markers.
std::string MessageTexts()
{
    return test::WriteLanguageFile({
        {"GA_T0", u"DONE"},
        {"GA_T1", u"PAID~1~"},
        {"GA_T2", u"~1~OF~1~"},
    });
}

class GarageMessagesTest : public test::HudFixture
{
protected:
    void SetUp() override
    {
        StartHud({});
        if (HasFatalFailure())
            return;
        mFolder.MakeFolder("TEXT");
        mFolder.WriteFile("TEXT/ENGLISH.LNG", MessageTexts());
        CFileAccess::Initialise();
        CTextTable::Load();
        CGarages::Init();
        mStarted = true;
    }
    void TearDown() override
    {
        if (mStarted) {
            CGarages::Shutdown();
            CTextTable::Unload();
            CFileAccess::Shutdown();
        }
        HudFixture::TearDown();
    }

    // The message drawn at the game time; the characters' quads in the order printed.
    static std::vector<PrintedQuad> DrawAt(uint32_t time) { return PrintedAt(time, CGarages::PrintMessages); }

    bool mStarted = false;
};

// Shown strictly between its start and its end.
TEST_F(GarageMessagesTest, TheMessageShowsStrictlyBetweenItsStartAndItsEnd)
{
    CTimer::timeInMilliseconds = 50000;
    CGarages::TriggerMessage("GA_T0", -1, 3000, -1);
    const struct
    {
        uint32_t time;
        bool shown;
    } cases[] = {{50000, false}, {50001, true}, {52999, true}, {53000, false}, {49999, false}};
    for (const auto& c : cases)
        EXPECT_EQ(DrawAt(c.time).empty(), !c.shown) << c.time;
}

// The three layouts on the 640 x 448 screen, where Y = 224 - 84 = 140: with numbers the text
// stands at Y - 40 with its shadow at (+2, +2), without at Y with its shadow at (-2, -2); black
// shadow first, then the text in (89, 115, 150), both centred on 320; the numbers written into
// their markers.
TEST_F(GarageMessagesTest, TheThreeLayoutsPlaceTextAndShadowAsTheirNumbersSay)
{
    const struct
    {
        const char* key;
        int32_t number1, number2;
        const char16_t* shown;
        float top;
        float shadowDx, shadowDy;
    } layouts[] = {
        {"GA_T2", 3, 12, u"3OF12", 100.0f, 2.0f, 2.0f},
        {"GA_T1", 250, -1, u"PAID250", 100.0f, 2.0f, 2.0f},
        {"GA_T0", -1, -1, u"DONE", 140.0f, -2.0f, -2.0f},
    };
    uint32_t now = 60000;
    for (const auto& layout : layouts) {
        SCOPED_TRACE(layout.key);
        now += 10000;
        CTimer::timeInMilliseconds = now;
        CGarages::TriggerMessage(layout.key, layout.number1, 5000, layout.number2);
        const std::vector<PrintedQuad> quads = DrawAt(now + 1);
        const size_t characters = std::u16string(layout.shown).size();
        ASSERT_EQ(quads.size(), 2 * characters);
        float left = 640.0f;
        for (size_t i = 0; i < characters; i++) {
            const PrintedQuad& shadow = quads[i];
            const PrintedQuad& text = quads[i + characters];
            EXPECT_EQ(shadow.colour, kit::PackColour(0, 0, 0, 255)) << i;
            EXPECT_EQ(text.colour, kit::PackColour(89, 115, 150, 255)) << i;
            EXPECT_FLOAT_EQ(text.y, layout.top) << i;
            EXPECT_FLOAT_EQ(shadow.x, text.x + layout.shadowDx) << i;
            EXPECT_FLOAT_EQ(shadow.y, text.y + layout.shadowDy) << i;
            left = std::min(left, text.x);
        }
        // Centred on 320 as the font centres the text it was given (the font's state is still
        // the message's).
        EXPECT_NEAR(left, 320.0f - CFont::TextWidth(layout.shown, true) / 2.0f, 0.5f);
    }
}

// ---- through the game's frame on the OpenGL device ---------------------------------------------

class GarageMessagesBackend : public test::ShownGameFixture
{
protected:
    void SetUp() override
    {
        ShownGameFixture::SetUp();
        if (HasFatalFailure())
            return;
        mFolder.MakeFolder("game/models");
        mFolder.WriteFile("game/models/fonts.txd", test::SolidFontDictionary());
        mFolder.MakeFolder("game/TEXT");
        mFolder.WriteFile("game/TEXT/ENGLISH.LNG", MessageTexts());
        ASSERT_TRUE(CGame::InitialiseCore());
        ASSERT_TRUE(CGame::InitialiseRenderSide());
        ASSERT_TRUE(CGame::LoadLevel("DATA\\KRV3.DAT"));
        CFrontendMenu::SetBrightness(256);
    }
};

bool IsMessageColour(const kit::Rgba& pixel)
{
    return std::abs(pixel.red - 89) <= 3 && std::abs(pixel.green - 115) <= 3 && std::abs(pixel.blue - 150) <= 3;
}
bool IsBlack(const kit::Rgba& pixel)
{
    return pixel.red <= 3 && pixel.green <= 3 && pixel.blue <= 3;
}

TEST_F(GarageMessagesBackend, AMessageWithTwoNumbersShowsInItsBandWithItsShadowLowerRight)
{
    CGarages::TriggerMessage("GA_T2", 3, 60000, 12);
    for (int i = 0; i < 3; i++)
        RunGameFrame(true);
    test::ShownFrame shown;
    ASSERT_TRUE(shown.Read());
    ASSERT_EQ(shown.Width(), 640);
    // The text's pixels in the middle of the screen (the HUD's own texts stand in its corners),
    // from Y - 40 = 100 down.
    int left = 640, right = -1, top = 448, bottom = -1;
    for (int y = 80; y < 200; y++)
        for (int x = 150; x < 490; x++)
            if (IsMessageColour(shown.Pixel(x, y))) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    ASSERT_GE(right, 0) << "no text of the message's colour";
    EXPECT_EQ(top, 100);
    EXPECT_LT(left, 320);
    EXPECT_GT(right, 320);
    // The shadow shows black in the two pixels past the text's right and bottom edges, and the
    // background (as it shows in the empty middle of the screen) beyond them and above the text.
    const kit::Rgba background = shown.Pixel(320, 300);
    ASSERT_FALSE(IsBlack(background) || IsMessageColour(background));
    for (const auto& [x, y] : {std::pair{right + 1, bottom + 1}, std::pair{right + 2, bottom + 2},
                               std::pair{right + 2, top + 2}, std::pair{left + 2, bottom + 2}})
        EXPECT_TRUE(IsBlack(shown.Pixel(x, y))) << x << ", " << y;
    for (const auto& [x, y] : {std::pair{right + 3, bottom + 3}, std::pair{left, top - 1}, std::pair{left - 1, top}}) {
        const kit::Rgba pixel = shown.Pixel(x, y);
        EXPECT_LE(std::abs(pixel.red - background.red) + std::abs(pixel.green - background.green) +
                      std::abs(pixel.blue - background.blue),
                  9)
            << x << ", " << y;
    }
}

}  // namespace
