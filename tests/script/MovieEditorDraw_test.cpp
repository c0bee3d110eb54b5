// The scene editor's overlay: in edit mode the two labels (black with a light copy one unit up and
// left) and nine lines of the menu 16 units apart around the current command, which is dark
// orange, the rest light; nothing in playback. On the null device by the characters' quads, and on
// the OpenGL device by the colours on the lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

#include "frontend/HudFixture.h"
#include "script/MovieEditor.h"

namespace {

constexpr uint32_t kCurrent = kit::PackColour(156, 91, 40, 255);
constexpr uint32_t kOther = kit::PackColour(193, 164, 120, 255);
constexpr uint32_t kBlack = kit::PackColour(0, 0, 0, 255);

// The printed characters of a name (a space prints a quad of its own too).
int Letters(const char* name)
{
    return static_cast<int>(std::string(name).size());
}

class MovieEditorDrawTest : public test::HudFixture
{
protected:
    void SetUp() override
    {
        StartHud({});
        if (HasFatalFailure())
            return;
        CMovieEditor::Init();
        CMovieEditor::editing = true;
    }
    void TearDown() override
    {
        CMovieEditor::Shutdown();
        HudFixture::TearDown();
    }
};

TEST_F(MovieEditorDrawTest, NineLinesAroundTheCurrentCommandWrapAndOnlyItIsDark)
{
    const struct
    {
        int16_t command;
        int shownFirst;  // the menu number of the top line
    } cases[] = {{1, 20}, {12, 8}, {23, 19}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        CMovieEditor::command = c.command;
        const std::vector<PrintedQuad> quads = PrintedAt(100000, CMovieEditor::Draw);
        // Each line's characters by their row, in the line's colour.
        std::map<float, std::pair<int, uint32_t>> rows;
        int black = 0;
        for (const PrintedQuad& quad : quads) {
            if (quad.colour == kBlack) {
                black++;
                continue;
            }
            if (quad.y < 50.0f)
                continue;  // the labels' light copies
            auto& row = rows[quad.y];
            row.first++;
            row.second = quad.colour;
        }
        EXPECT_EQ(black, Letters("Action") + Letters("Selected"));
        ASSERT_EQ(rows.size(), 9u);
        int line = 0;
        float previous = -1.0f;
        for (const auto& [y, row] : rows) {
            const int shown = (c.shownFirst - 1 + line) % CMovieEditor::kNumMenuCommands + 1;
            EXPECT_EQ(row.first, Letters(CMovieEditor::kCommandNames[shown])) << shown;
            EXPECT_EQ(row.second, line == 4 ? kCurrent : kOther) << shown;
            if (previous >= 0.0f) {
                EXPECT_FLOAT_EQ(y - previous, 16.0f);
            }
            previous = y;
            line++;
        }
    }
}

TEST_F(MovieEditorDrawTest, TheLabelsHaveALightCopyOneUnitUpAndLeftAndPlaybackShowsNothing)
{
    CMovieEditor::command = 5;
    const std::vector<PrintedQuad> quads = PrintedAt(100000, CMovieEditor::Draw);
    std::vector<PrintedQuad> dark, light;
    for (const PrintedQuad& quad : quads) {
        if (quad.y >= 50.0f)
            continue;
        (quad.colour == kBlack ? dark : light).push_back(quad);
    }
    ASSERT_EQ(dark.size(), light.size());
    ASSERT_FALSE(dark.empty());
    for (size_t i = 0; i < dark.size(); i++) {
        EXPECT_EQ(light[i].colour, kOther);
        EXPECT_FLOAT_EQ(light[i].x, dark[i].x - 1.0f);
        EXPECT_FLOAT_EQ(light[i].y, dark[i].y - 1.0f);
    }

    CMovieEditor::editing = false;
    EXPECT_TRUE(PrintedAt(100000, CMovieEditor::Draw).empty());
}

class MovieEditorDrawBackend : public MovieEditorDrawTest
{
protected:
    void SetUp() override
    {
        StartHud({}, "gl", os::BackendKind::Sdl);
        if (HasFatalFailure())
            return;
        UseSolidFonts();
        CMovieEditor::Init();
        CMovieEditor::editing = true;
    }
};

TEST_F(MovieEditorDrawBackend, TheCurrentLineShowsDarkOrangeAndTheOthersLight)
{
    CMovieEditor::command = 10;
    CFont::BeginFrame();
    CMovieEditor::Draw();
    CFont::FlushBatches();
    Capture();
    // Inside the first character of each line (the fonts' cells are solid), and past the
    // longest name, where nothing is printed.
    for (int line = 0; line < 9; line++) {
        SCOPED_TRACE(line);
        const int y = 60 + 16 * line + 2;
        const kit::Rgba pixel = Pixel(41, y);
        const kit::Rgba wanted = line == 4 ? kit::Rgba{156, 91, 40, 255} : kit::Rgba{193, 164, 120, 255};
        EXPECT_NEAR(pixel.red, wanted.red, 2);
        EXPECT_NEAR(pixel.green, wanted.green, 2);
        EXPECT_NEAR(pixel.blue, wanted.blue, 2);
        const kit::Rgba past = Pixel(600, y);
        EXPECT_EQ(past.red + past.green + past.blue, 0);
    }
}

}  // namespace
