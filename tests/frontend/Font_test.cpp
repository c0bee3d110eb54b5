// The font: where each character's quad lands for every alignment, wrap and token, its texture
// cell, shadow and colours, the background box and line counts, the batches the quads go to and
// the fonts taken from their dictionary; on the OpenGL device, printed text lights the pixels of
// its glyphs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "core/FileAccess.h"
#include "core/Rect.h"
#include "frontend/Font.h"
#include "loading/TexDictionaryStore.h"
#include "platform/kit/Texture.h"
#include "platform/os/Files.h"
#include "render/KitHelpers.h"
#include "render/ScreenFixture.h"
#include "sampledata/Text.h"
#include "support/TempFolder.h"

namespace {

// One character's quad as its batch drew it.
struct Quad
{
    // The quad's top-left corner, then the x of its right edge and the y of its bottom edge, in
    // screen pixels.
    float x, y, right, bottom;
    CRGBA colour;
    float u0, v0, u1, v1, u2, v2, u3, v3;  // top-left, top-right, bottom-left, bottom-right
};

// The device's vertices hold a colour as one number with alpha in the top byte, then red, green
// and blue: 0xFF712B49 gives (113, 43, 73, 255).
CRGBA Unpacked(uint32_t c)
{
    return CRGBA(uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c), uint8_t(c >> 24));
}

// White and black are what the tests set themselves; the red must equal what the font puts in
// place of a "~r~" token, as the token test compares it channel by channel.
const CRGBA kWhite(255, 255, 255, 255);
const CRGBA kRed(113, 43, 73, 255);
const CRGBA kBlack(0, 0, 0, 255);

// Runs the font on the recording device, so a test can print and then read back the exact
// vertices. Printing only fills batches; Printed() flushes them, turns the recorded triangles into
// quads and empties the record for the next print.
class FontTest : public test::ScreenFixture
{
protected:
    void SetUp() override
    {
        // The screen comes up first, then the dictionary store, then the font that looks its
        // textures up in the store. TearDown goes the other way, so the font lets go of its
        // textures while the store still exists.
        Start();
        CTexDictionaryStore::Init();
        CFont::Initialise();
        CFont::BeginFrame();
        // Fixed widths of 20 at scale 1 make the layouts easy to follow.
        CFont::SetProportionalOff();
        // Set after Initialise, which leaves the text colour at an alpha of 0.
        CFont::SetTextColour(kWhite);
    }

    void TearDown() override
    {
        CFont::Shutdown();
        CTexDictionaryStore::Shutdown();
        ScreenFixture::TearDown();
    }

    // The quads of what was printed since the last call, in the order drawn.
    static std::vector<Quad> Printed()
    {
        // Glyphs wait in their batch until it fills or is flushed, so without this call a short
        // text would leave nothing in the record.
        CFont::FlushBatches();
        std::vector<Quad> quads;
        for (const kit::NullDrawRecord& draw : Draws()) {
            // The background box is drawn as a triangle fan; passing over it keeps the result to
            // glyphs and their shadows.
            if (draw.primitive != kit::PrimitiveType::TriList)
                continue;
            // A quad takes six vertices, two triangles of three. The test on i + 5 stops before an
            // incomplete group and also copes with an empty draw.
            for (size_t i = 0; i + 5 < draw.screenVertices.size(); i += 6) {
                // Vertices 0 and 2 are opposite corners and so give the whole rectangle. The
                // top-right corner occurs only in the second triangle, as vertex 5, and the
                // bottom-left only in the first, as vertex 1.
                const kit::Im2DVertex* v = &draw.screenVertices[i];
                // The batch writes (top-left, bottom-left, bottom-right), (top-left, bottom-right, top-right).
                quads.push_back({v[0].x, v[0].y, v[2].x, v[2].y, Unpacked(v[0].colour), v[0].u, v[0].v, v[5].u, v[5].v,
                                 v[1].u, v[1].v, v[2].u, v[2].v});
            }
        }
        // Emptied here so that the next call returns only what is printed after this one.
        kit::ClearNullDeviceDraws();
        return quads;
    }
};

// ---- layout -----------------------------------------------------------------------------------------

struct At
{
    // The expected top-left corner of one quad, in the order of the text.
    float x, y;
};

// With 20 pixels a character and 18 a line, the places can be worked out by hand. A space inside
// the text has a quad too, even where the line breaks after it: "AAA BBB CC" from 100 with the
// wrap at 200 puts its first space at 160, and BBB, which would end at 240, starts the next line.
// A space at the very end has none.
TEST_F(FontTest, LinesAreLaidOutByAlignmentWrapAndWidth)
{
    struct
    {
        const char* what;
        std::function<void()> setup;
        float x;
        const char16_t* text;
        std::vector<At> expected;
    } const cases[] = {
        {"left", [] {}, 100, u"AB CD", {{100, 50}, {120, 50}, {140, 50}, {160, 50}, {180, 50}}},
        {"wrapped at 200",
         [] { CFont::SetWrapX(200); },
         100,
         u"AAA BBB CC",
         {{100, 50},
          {120, 50},
          {140, 50},
          {160, 50},
          {100, 68},
          {120, 68},
          {140, 68},
          {160, 68},
          {100, 86},
          {120, 86}}},
        {"a word longer than the wrap width",
         [] { CFont::SetWrapX(150); },
         100,
         u"AAAAAAAAA BB",
         {{100, 50},
          {120, 50},
          {140, 50},
          {160, 50},
          {180, 50},
          {200, 50},
          {220, 50},
          {240, 50},
          {260, 50},
          {280, 50},
          {100, 68},
          {120, 68}}},
        {"a trailing space", [] {}, 100, u"AB ", {{100, 50}, {120, 50}}},
        {"centred", [] { CFont::SetCentreOn(); }, 320, u"AB", {{300, 50}, {320, 50}}},
        {"centred and wrapped",
         [] {
             // The space at the break counts in the line's width: "AA " is 60 wide and starts at
             // 320 - 30 = 290, while "BB" is 40 wide and starts at 300.
             CFont::SetCentreOn();
             CFont::SetCentreLineWidth(50);
         },
         320,
         u"AA BB",
         {{290, 50}, {310, 50}, {330, 50}, {300, 68}, {320, 68}}},
        {"right-justified", [] { CFont::SetRightJustifyOn(); }, 400, u"AB", {{360, 50}, {380, 50}}},
        {"right-justified up to its left edge",
         [] {
             // Lines end at x = 400 and may reach left to 340. "AA " is 60 wide and just fits from
             // 340; adding BB would pass the limit, so BB goes below and starts at 400 - 40 = 360.
             CFont::SetRightJustifyOn();
             CFont::SetRightAlignLimit(340);
         },
         400,
         u"AA BB",
         {{340, 50}, {360, 50}, {380, 50}, {360, 68}, {380, 68}}},
        {"justified: every line but the last spread to the wrap x",
         [] {
             // The first line, "AA BB ", is 120 wide and would end at 220. The 30 pixels left up
             // to 250 go into the one gap between its words, which moves BB from 160 to 190. The
             // last line keeps its plain spacing.
             CFont::SetJustifyOn();
             CFont::SetWrapX(250);
         },
         100,
         u"AA BB CC DD",
         {{100, 50},
          {120, 50},
          {140, 50},
          {190, 50},
          {210, 50},
          {230, 50},
          {100, 68},
          {120, 68},
          {140, 68},
          {160, 68},
          {180, 68}}},
        {"justified lines of one word are not spread",
         [] {
             // "AAA " has no gap between two words to take the spare room, so its characters stay
             // 20 apart.
             CFont::SetJustifyOn();
             CFont::SetWrapX(150);
         },
         100,
         u"AAA BBB",
         {{100, 50}, {120, 50}, {140, 50}, {160, 50}, {100, 68}, {120, 68}, {140, 68}}},
        {"scaled",
         [] {
             CFont::SetTextScale(2.0f, 1.5f);
             CFont::SetWrapX(180);
         },
         100,
         u"A B",
         {{100, 50}, {140, 50}, {100, 77}}},
        {"characters at or beyond the screen's edge are not drawn",
         [] { CFont::SetWrapX(10000); },
         600,
         u"AB C",
         {{600, 50}, {620, 50}}},
        {"nor at its left edge", [] {}, 0, u"AB", {{20, 50}}},
    };
    for (const auto& c : cases) {
        // The font's settings are global and a case changes only what it needs, so they are saved
        // and put back, or one case's wrap or alignment would carry over to the next.
        const CFontState saved = CFont::state;
        c.setup();
        CFont::DrawText(c.x, 50.0f, c.text);
        const std::vector<Quad> quads = Printed();
        // Put back before the size check, because a failed ASSERT leaves the test at once.
        CFont::state = saved;
        ASSERT_EQ(quads.size(), c.expected.size()) << c.what;
        for (size_t i = 0; i < quads.size(); ++i) {
            EXPECT_FLOAT_EQ(quads[i].x, c.expected[i].x) << c.what << " " << i;
            EXPECT_FLOAT_EQ(quads[i].y, c.expected[i].y) << c.what << " " << i;
        }
    }
}

// A left-aligned box starts 4 pixels left of the text, ends at the wrap x and reaches 4 below the
// last line: three lines from 50 give 50 + 3 * 18 + 4 = 108. A word too long for the wrap stays
// one line, and the box does not widen for it.
TEST_F(FontTest, LinesCountedAndBoxesMeasuredWalkTheTextAsPrintingDoes)
{
    struct
    {
        const char* what;
        std::function<void()> setup;
        float x;
        const char16_t* text;
        int lines;
        CRect box;
    } const cases[] = {
        {"left", [] {}, 100, u"AB", 1, CRect(96, 50, 640, 72)},
        {"a trailing space", [] {}, 100, u"AB ", 1, CRect(96, 50, 640, 72)},
        {"wrapped", [] { CFont::SetWrapX(200); }, 100, u"AAA BBB CC", 3, CRect(96, 50, 200, 108)},
        {"a long word", [] { CFont::SetWrapX(150); }, 100, u"AAAAAAAAAAAA", 1, CRect(96, 50, 150, 72)},
        {"centred",
         [] {
             // A centred box takes the centring width and 4 pixels on both sides: 320 - 100 - 4 =
             // 216 and 320 + 100 + 4 = 424. It stands 2 pixels higher than a left-aligned one,
             // from 48 to 70.
             CFont::SetCentreOn();
             CFont::SetCentreLineWidth(200);
         },
         320, u"AB CD", 1, CRect(216, 48, 424, 70)},
        {"centred, the box fitting the text",
         [] {
             // The width now comes from the text: "AB CD" is 100 wide, so the box runs from 320 -
             // 50 - 4 = 266 to 374.
             CFont::SetCentreOn();
             CFont::SetBoxFitsTextOn();
         },
         320, u"AB CD", 1, CRect(266, 48, 374, 70)},
        {"scaled", [] { CFont::SetTextScale(1.0f, 2.0f); }, 100, u"A", 1, CRect(96, 50, 640, 90)},
    };
    for (const auto& c : cases) {
        const CFontState saved = CFont::state;
        c.setup();
        EXPECT_EQ(CFont::CountLines(c.x, 50.0f, c.text), c.lines) << c.what;
        CRect box;
        CFont::MeasureBox(box, c.x, 50.0f, c.text);
        EXPECT_EQ(box, c.box) << c.what << ": " << box.left << " " << box.top << " " << box.right << " " << box.bottom;
        CFont::state = saved;
    }
}

TEST_F(FontTest, TheBackgroundBoxIsDrawnAtOnceBeforeTheTextAndStarredTextsPrintNothing)
{
    CFont::SetBackgroundOn();
    CFont::SetBackgroundColour(CRGBA(10, 20, 30, 40));
    CFont::DrawText(100, 50, u"*AB");
    // Looked at before any flush, to show that a starred text has no box either; the Printed()
    // after it flushes and shows that no glyph was left waiting.
    EXPECT_TRUE(Draws().empty());
    EXPECT_TRUE(Printed().empty());

    CFont::DrawText(100, 50, u"AB");
    ASSERT_EQ(Draws().size(), 1u) << "the box, the glyphs still waiting in their batch";
    EXPECT_EQ(Draws()[0].primitive, kit::PrimitiveType::TriFan);
    EXPECT_EQ(Unpacked(Draws()[0].colours[0]), CRGBA(10, 20, 30, 40));
    // Corner 0 is the box's top-left and corner 2 its bottom-right: the same 100 - 4 and 50 + 18 +
    // 4 that MeasureBox gives.
    EXPECT_FLOAT_EQ(Draws()[0].positions[0].x, 96.0f);
    EXPECT_FLOAT_EQ(Draws()[0].positions[2].y, 72.0f);
    EXPECT_EQ(Printed().size(), 2u);
}

// A token is a letter between two "~". One with an unknown letter is swallowed without effect, and
// a "~" with no partner ends the printing there, so "A~rB" prints just the A.
TEST_F(FontTest, ColourTokensColourTheRestOfTheTextUnlessItIsBlack)
{
    struct
    {
        const char* what;
        CRGBA colour;
        const char16_t* text;
        std::vector<CRGBA> expected;
    } const cases[] = {
        {"red in white", kWhite, u"A~r~B", {kWhite, kRed}},
        {"red in black", kBlack, u"A~r~B", {kBlack, kBlack}},
        {"an unknown letter", kWhite, u"A~x~B", {kWhite, kWhite}},
        {"a line break token when printing", kWhite, u"A~n~B", {kWhite, kWhite}},
        {"an unclosed token ends the text", kWhite, u"A~rB", {kWhite}},
        {"a token at the end", kWhite, u"AB~r~", {kWhite, kWhite}},
    };
    for (const auto& c : cases) {
        // Set anew for each case, since a token in the case before may have left its colour in the
        // state.
        CFont::SetTextColour(c.colour);
        CFont::DrawText(100, 50, c.text);
        const std::vector<Quad> quads = Printed();
        ASSERT_EQ(quads.size(), c.expected.size()) << c.what;
        for (size_t i = 0; i < quads.size(); ++i)
            EXPECT_EQ(quads[i].colour, c.expected[i]) << c.what << " " << i;
        // Two characters with a token between them must still be 20 apart: 100 + 20 = 120.
        if (quads.size() == 2) {
            EXPECT_FLOAT_EQ(quads[1].x, 120.0f) << c.what << ": tokens take no room";
        }
    }
    // The state is global: a token's colour stays for the next print.
    CFont::SetTextColour(kWhite);
    CFont::DrawText(100, 50, u"~r~A");
    CFont::DrawText(100, 80, u"B");
    const std::vector<Quad> quads = Printed();
    ASSERT_EQ(quads.size(), 2u);
    EXPECT_EQ(quads[1].colour, kRed);
}

// The alpha is scaled by fade / 255 when a colour is set, not when it is drawn, so a caller must
// set the fade before its colours. With a fade of 128, an alpha of 255 becomes 128 and one of 100
// becomes 50.
TEST_F(FontTest, TheFadeScalesTheAlphaOfColoursSetAfterIt)
{
    CFont::SetTextColour(CRGBA(1, 2, 3, 200));
    CFont::SetFade(128.0f);
    EXPECT_EQ(CFont::state.colour, CRGBA(1, 2, 3, 200)) << "a colour set before keeps its alpha";
    CFont::SetTextColour(CRGBA(1, 2, 3, 255));
    EXPECT_EQ(CFont::state.colour, CRGBA(1, 2, 3, 128));
    CFont::SetShadowColour(CRGBA(0, 0, 0, 100));
    EXPECT_EQ(CFont::state.shadowColour.a, 50);
    CFont::SetBackgroundColour(CRGBA(0, 0, 0, 100));
    EXPECT_EQ(CFont::state.backgroundColour.a, 100) << "the box colour is not faded";
    CFont::SetFade(255.0f);
}

TEST_F(FontTest, CodesWithoutACellAreBlanksAsWideAsASpace)
{
    CFont::SetProportionalOn();
    // Written as an array because a hex escape in a string literal takes in the hex digits after
    // it: \x01 followed by B would become the one code 0x1B. The 0 ends the text.
    const char16_t text[] = {u'A', 0x01, u'B', 0x100, u'C', 0};
    CFont::DrawText(100, 50, text);
    const std::vector<Quad> quads = Printed();
    // Unlike a real space inside a text, these codes get no quad; they only move the next
    // character along.
    ASSERT_EQ(quads.size(), 3u);
    // Style 0: 'A' is 18 wide, a space 13, 'B' 20.
    EXPECT_FLOAT_EQ(quads[1].x, 100.0f + 18.0f + 13.0f);
    EXPECT_FLOAT_EQ(quads[2].x, 100.0f + 18.0f + 13.0f + 20.0f + 13.0f);
    // CharWidth takes a cell number, the character code less 32, so cell 0 is the space. Numbers
    // below 0 or from 192 up fall back to it.
    EXPECT_FLOAT_EQ(CFont::CharWidth(-5), CFont::CharWidth(0));
    EXPECT_FLOAT_EQ(CFont::CharWidth(192), CFont::CharWidth(0));
}

TEST_F(FontTest, EachStyleTakesItsCellItsQuadSizeAndItsShadow)
{
    CFont::SetShadowOffset(3);
    CFont::SetShadowColour(kBlack);
    // 'A' is code 65, so its cell is 65 - 32 = 33, and with 16 cells to a row that is 2 * 16 + 1.
    CFont::DrawText(100, 50, u"A");  // cell 33: column 1, row 2
    std::vector<Quad> quads = Printed();
    ASSERT_EQ(quads.size(), 2u);
    // The shadow comes first in the batch so that the glyph is drawn over it.
    const Quad& shadow = quads[0];
    const Quad& glyph = quads[1];
    EXPECT_EQ(shadow.colour, kBlack);
    EXPECT_FLOAT_EQ(shadow.x, 103.0f);
    EXPECT_FLOAT_EQ(shadow.y, 53.0f);
    // The shadow's two lower corners differ: the left one reaches the cell's end at 0.234375 and
    // the right one stops 0.0001 short of it. The tolerance of a millionth is fine enough to tell
    // them apart.
    EXPECT_NEAR(shadow.v2, 2 * 0.078125f + 0.078125f, 1e-6f);
    EXPECT_NEAR(shadow.v3, 2 * 0.078125f + 0.078125f - 0.0001f, 1e-6f);
    EXPECT_EQ(glyph.colour, kWhite);
    EXPECT_FLOAT_EQ(glyph.x, 100.0f);
    // The quad is 32 wide although the character moves the text on by only 20, so neighbouring
    // quads overlap.
    EXPECT_FLOAT_EQ(glyph.right, 132.0f);
    EXPECT_FLOAT_EQ(glyph.bottom, 70.0f);
    EXPECT_NEAR(glyph.u0, 1.0f / 16.0f, 1e-6f);
    EXPECT_NEAR(glyph.v0, 2 * 0.078125f, 1e-6f);
    EXPECT_NEAR(glyph.u1, 2.0f / 16.0f - 0.001f, 1e-6f);
    EXPECT_NEAR(glyph.v2, 3 * 0.078125f - 0.0021f, 1e-6f);

    // The pager font: 16 rows, the quad as wide as the character, no shadow.
    CFont::SetFontStyle(1);
    CFont::SetProportionalOn();
    CFont::SetTextScale(2.0f, 1.0f);
    CFont::DrawText(100, 50, u"A");  // 25 units wide in this font
    quads = Printed();
    // One quad although the shadow offset is still 3: this style ignores it.
    ASSERT_EQ(quads.size(), 1u);
    // 25 units at a scale of 2 make 50 pixels, so the quad ends at 150. In the texture those 25
    // units are 25 / 512 of its width, whatever the scale.
    EXPECT_FLOAT_EQ(quads[0].right, 150.0f);
    EXPECT_FLOAT_EQ(quads[0].bottom, 66.0f);
    EXPECT_NEAR(quads[0].v0, 2.0f / 16.0f, 1e-6f);
    EXPECT_NEAR(quads[0].u1, 1.0f / 16.0f + 25.0f / 512.0f - 0.0001f, 1e-6f);
    EXPECT_NEAR(quads[0].v2, 3.0f / 16.0f - 0.0001f, 1e-6f);

    CFont::SetFontStyle(7);
    EXPECT_EQ(CFont::state.style, 1) << "a style outside 0..2 is not taken";
}

// The height comes from x alone, as 10 + (600 - x) * 0.5: the A at 100 stands at 260 and the one
// at 120 at 250. Neither the y of 50 passed in nor the 18 pixels of a new line plays a part.
TEST_F(FontTest, SlantedLinesAllFallOnTheSlantLine)
{
    CFont::SetSlant(0.5f);
    CFont::SetSlantOrigin(600.0f, 10.0f);
    CFont::SetWrapX(150.0f);
    CFont::DrawText(100, 50, u"AA BB");
    const std::vector<Quad> quads = Printed();
    ASSERT_EQ(quads.size(), 5u);
    for (const Quad& q : quads)
        EXPECT_FLOAT_EQ(q.y, 10.0f + (600.0f - q.x) * 0.5f) << q.x;
    EXPECT_FLOAT_EQ(quads[3].y, quads[0].y) << "the second line starts where the first did";
}

TEST_F(FontTest, QuadsGoToTheirStylesBatchWhichFlushesWhenFull)
{
    const std::u16string thirtyOne(31, u'A');
    CFont::SetWrapX(10000.0f);
    CFont::SetTextScale(0.5f, 0.5f);  // 10 pixels a character: all on the screen
    // Starts at 1 and not 0, since a character at x = 0 is not drawn and the count would be one
    // short. The last of the 31 stands at 301.
    CFont::DrawText(1, 50, thirtyOne.c_str());
    ASSERT_EQ(Draws().size(), 1u) << "the batch of 30 quads of style 0 filled";
    // 30 quads of six vertices; the 31st character stays in the batch until the flush below.
    EXPECT_EQ(Draws()[0].vertexCount, 180);
    kit::ClearNullDeviceDraws();
    CFont::SetFontStyle(2);
    CFont::DrawText(1, 100, u"B");
    EXPECT_EQ(Printed().size(), 2u) << "style 0's last quad and style 2's";
    // One batch for each of the three styles, though style 1 printed nothing.
    EXPECT_EQ(CScreenSprite::batchCount, 3);
}

TEST_F(FontTest, AlignmentSettersKeepOneAlignment)
{
    CFont::SetJustifyOn();
    CFont::SetCentreOn();
    EXPECT_TRUE(CFont::state.centre);
    EXPECT_FALSE(CFont::state.justify);
    CFont::SetRightJustifyOn();
    EXPECT_TRUE(CFont::state.rightJustify);
    EXPECT_FALSE(CFont::state.centre);
    CFont::SetJustifyOn();
    EXPECT_TRUE(CFont::state.justify);
    EXPECT_FALSE(CFont::state.rightJustify);
    // Turning right justification off also ends centring, while turning justification off, further
    // down, does not. A caller that wants centred text must therefore switch centring on after
    // SetRightJustifyOff.
    CFont::SetCentreOn();
    CFont::SetRightJustifyOff();
    EXPECT_FALSE(CFont::state.centre || CFont::state.justify || CFont::state.rightJustify);
    CFont::SetCentreOn();
    CFont::SetJustifyOff();
    EXPECT_TRUE(CFont::state.centre) << "justify off leaves centring";
    CFont::SetCentreOff();
    EXPECT_FALSE(CFont::state.centre);

    // BeginFrame sets the offset to 0, so a shadow has to be asked for after it.
    CFont::SetShadowOffset(4);
    CFont::BeginFrame();
    EXPECT_EQ(CFont::state.shadowOffset, 0) << "each pass starts without a shadow";
}

// ---- the fonts' dictionary ----------------------------------------------------------------------------

TEST_F(FontTest, TheFontsComeFromTheirDictionaryAndTheStateStartsAfresh)
{
    // SetUp has already started the font, so it is shut down here and started again once the
    // dictionary file is in place.
    CFont::Shutdown();
    EXPECT_EQ(CTexDictionaryStore::FindSlot("fonts"), -1);
    test::TempFolder folder;
    folder.MakeFolder("models");
    const std::vector<uint8_t> fonts = sample::SampleFontDictionary();
    folder.WriteFile("models/fonts.txd", std::string(fonts.begin(), fonts.end()));
    ASSERT_TRUE(os::SetCurrentFolder(folder.Path().c_str()));

    // Both colours are changed beforehand to show which of them Initialise resets: the text colour
    // is, the shadow colour is not.
    CFont::SetTextColour(kRed);
    CFont::SetShadowColour(CRGBA(1, 2, 3, 4));
    CFont::Initialise();
    ASSERT_NE(CTexDictionaryStore::FindSlot("fonts"), -1);
    // Indexed by style: style 0 takes font2 and style 2 takes font1, not the other way round.
    const char* names[] = {"font2", "pager", "font1"};
    for (int style = 0; style < CFont::kNumStyles; ++style) {
        ASSERT_NE(CFont::sprites[style].texture, nullptr) << style;
        EXPECT_STREQ(CFont::sprites[style].texture->name, names[style]);
    }
    EXPECT_EQ(kit::TexDictionaryGetCurrent(), nullptr) << "the dictionary current before is current again";
    EXPECT_EQ(CFont::state.colour, CRGBA(255, 255, 255, 0));
    EXPECT_EQ(CFont::state.shadowColour, CRGBA(1, 2, 3, 4)) << "the shadow colour is kept";
    EXPECT_EQ(CFont::state.backgroundColour, CRGBA(128, 128, 128, 128));
    EXPECT_FLOAT_EQ(CFont::state.slantOriginX, float(kWidth));
    EXPECT_TRUE(CFont::state.proportional);
    EXPECT_FLOAT_EQ(CFont::state.wrapX, 640.0f);

    // BeginFrame then hands the fonts' textures to the batches, with the style as the batch
    // number; the textures must be loaded by then.
    CScreenSprite::ResetBatches();
    CFont::BeginFrame();
    EXPECT_EQ(CScreenSprite::batchTexture[0], CFont::sprites[0].texture);
    EXPECT_EQ(CScreenSprite::batchTexture[2], CFont::sprites[2].texture);
    CFont::Shutdown();
    for (const CScreenSprite& sprite : CFont::sprites)
        EXPECT_EQ(sprite.texture, nullptr);
    // Initialise is paired with the Shutdown in TearDown.
    CFont::Initialise();  // for the fixture's own shutdown
}

// ---- on the OpenGL device -------------------------------------------------------------------------------

class FontBackend : public test::ScreenFixture
{
protected:
    void SetUp() override
    {
        // Draws for real, so the tests read pixels back instead of vertices. The dictionary file
        // must be in the current folder before Initialise, which reads it.
        Start("gl", os::BackendKind::Sdl);
        mFolder.MakeFolder("models");
        const std::vector<uint8_t> fonts = sample::SampleFontDictionary();
        // Upper case here and lower case in the test above; the fonts are expected to load under
        // both spellings.
        mFolder.WriteFile("models/FONTS.TXD", std::string(fonts.begin(), fonts.end()));
        ASSERT_TRUE(os::SetCurrentFolder(mFolder.Path().c_str()));
        CTexDictionaryStore::Init();
        CFont::Initialise();
    }

    void TearDown() override
    {
        CFont::Shutdown();
        CTexDictionaryStore::Shutdown();
        ScreenFixture::TearDown();
    }

    // The mean of the three channels, 0 for black and 255 for white, from the picture last taken
    // by Capture().
    int Brightness(int x, int y) const
    {
        const kit::Rgba p = Pixel(x, y);
        return (p.red + p.green + p.blue) / 3;
    }

    // A member, so that the folder outlives TearDown and the font's shutdown.
    test::TempFolder mFolder;
};

TEST_F(FontBackend, PrintedTextLightsThePixelsOfItsGlyphs)
{
    ASSERT_NE(CFont::sprites[0].texture, nullptr);
    SetDefaultRenderStates();
    CScreenSprite::ResetBatches();
    CFont::BeginFrame();
    CFont::SetFontStyle(0);
    // Needed for anything to show, as Initialise leaves the colour with an alpha of 0.
    CFont::SetTextColour(kWhite);
    CFont::DrawText(100.0f, 100.0f, u"HI");
    // The glyphs must reach the device before Capture() reads the screen.
    CFont::FlushBatches();
    Capture();

    // The H across its width of 22 but for 2 pixels each side: upright strokes 3.7 pixels in from
    // its left and 14.6 further, a bar between them half way down; the I (after the H's 22) one
    // upright stroke in the middle of its 11.
    EXPECT_GT(Brightness(103, 109), 150) << "the H's left stroke";
    EXPECT_GT(Brightness(118, 109), 150) << "the H's right stroke";
    EXPECT_GT(Brightness(109, 112), 150) << "the H's bar";
    EXPECT_LT(Brightness(109, 107), 40) << "inside the H, above its bar";
    EXPECT_GT(Brightness(128, 110), 150) << "the I";
    // The single points above could be lit by chance; this counts the bright pixels over the whole
    // area of the two letters.
    int lit = 0;
    for (int y = 100; y < 120; ++y) {
        for (int x = 100; x < 150; ++x)
            lit += Brightness(x, y) > 128;
    }
    EXPECT_GT(lit, 40);
    // Points just left, right, above and below the text and two far away: nothing may be drawn
    // outside the glyphs.
    for (const auto& [x, y] : {std::pair{98, 110}, {170, 110}, {120, 95}, {120, 125}, {20, 20}, {600, 400}})
        EXPECT_LT(Brightness(x, y), 10) << x << "," << y;
}

// The gaps between the inked columns of the letters of each word, printed at (x, y) in the style:
// each letter is one run of inked columns, so a word of n letters gives n runs and n - 1 gaps.
std::vector<int> LetterGaps(const std::function<int(int, int)>& brightness, int x, int y, int height)
{
    // An end is the first blank column after a run, so start minus end is the number of blank
    // columns: a letter on 100 to 109 and the next from 112 give 112 - 110 = 2.
    std::vector<int> runsStart, runsEnd;
    bool inked = false;
    for (int column = x; column < x + 400; ++column) {
        // A column counts as inked if one of its rows is, so the dot and the stem of an "i" make
        // one run.
        bool any = false;
        for (int row = y; row < y + height; ++row)
            any = any || brightness(column, row) > 60;
        if (any && !inked)
            runsStart.push_back(column);
        if (!any && inked)
            runsEnd.push_back(column);
        inked = any;
    }
    std::vector<int> gaps;
    // The second condition guards against a run with no recorded end, as when ink reaches the last
    // column scanned.
    for (size_t i = 1; i < runsStart.size() && i - 1 < runsEnd.size(); ++i)
        gaps.push_back(runsStart[i] - runsEnd[i - 1]);
    return gaps;
}

// The sample city's fonts draw each letter to the width the game gives it, so the letters of a
// word stand evenly apart in every style: no gap inside a word ("Qu it") that looks like a space.
TEST_F(FontBackend, TheLettersOfAWordStandEvenlyApart)
{
    const char16_t* words[] = {u"Quit", u"PAUSED", u"Load", u"game", u"Carry", u"Menu", u"Options"};
    for (int16_t style = 0; style < CFont::kNumStyles; ++style) {
        for (const char16_t* word : words) {
            const std::u16string text(word);
            SCOPED_TRACE(testing::Message() << "style " << style << ", "
                                            << std::string(text.begin(), text.end()));
            SetDefaultRenderStates();
            CScreenSprite::ResetBatches();
            CFont::BeginFrame();
            CFont::SetFontStyle(style);
            CFont::SetTextScale(1.0f, 1.0f);
            CFont::SetTextColour(kWhite);
            CFont::DrawText(100.0f, 100.0f, word);
            CFont::FlushBatches();
            Capture();
            const std::vector<int> gaps =
                LetterGaps([this](int x, int y) { return Brightness(x, y); }, 95, 100, 20);
            // An ASSERT because the lines below dereference the smallest and largest gap, which an
            // empty list does not have.
            ASSERT_EQ(gaps.size(), text.size() - 1) << "each letter stands apart from the next";
            const auto [narrowest, widest] = std::minmax_element(gaps.begin(), gaps.end());
            // Widths are whole pixels here, so a difference of up to 2 between the gaps of a word
            // still counts as even.
            EXPECT_LE(*widest - *narrowest, 2) << ::testing::PrintToString(gaps);
            EXPECT_GE(*narrowest, 1);
            EXPECT_LE(*widest, 6) << "no gap as wide as a space";
        }
    }
}

}  // namespace
