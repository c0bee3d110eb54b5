// The script's own rectangle and text line drawn by the HUD on the OpenGL device: a script that
// draws a red rectangle and a line of text in one pass shows them in the captured frame, red
// inside the rectangle and the glyphs' pixels where the line stands; with the text commands on,
// the next pass, which draws nothing, shows neither.
#include <gtest/gtest.h>

#include <string>

#include "core/FileAccess.h"
#include "frontend/HudFixture.h"
#include "frontend/Messages.h"
#include "frontend/TextTable.h"
#include "script/TheScripts.h"
#include "support/LanguageFileWriter.h"
#include "support/ScriptAssembler.h"

namespace {

class ScriptTextBackend : public test::HudFixture
{
protected:
    void SetUp() override
    {
        StartHud({{"fist", 200, 40, 40}}, "gl", os::BackendKind::Sdl);
        mFolder.MakeFolder("TEXT");
        mFolder.WriteFile("TEXT/ENGLISH.LNG", test::WriteLanguageFile({{"BANNER", u"HELLO WORLD"}}));
        CFileAccess::Initialise();
        CMessages::Init();
        CTextTable::Load();
    }

    void TearDown() override
    {
        CTheScripts::Shutdown();
        CTextTable::Unload();
        CMessages::Shutdown();
        test::HudFixture::TearDown();
    }

    // The HUD's frame after a pass of the scripts, shown and read back.
    void PassAndCapture()
    {
        CTheScripts::Process();
        SetDefaultRenderStates();
        Frame();
        Capture();
    }

    // The pixels of the box whose channels all pass `least` (the glyphs are drawn light grey).
    int LightPixelsIn(int x0, int y0, int x1, int y1, int least) const
    {
        int count = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const kit::Rgba p = Pixel(x, y);
                count += p.red >= least && p.green >= least && p.blue >= least;
            }
        return count;
    }

    int RedPixelsIn(int x0, int y0, int x1, int y1) const
    {
        int count = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const kit::Rgba p = Pixel(x, y);
                count += p.red >= 240 && p.green <= 15 && p.blue <= 15;
            }
        return count;
    }
};

TEST_F(ScriptTextBackend, ALineAndARectangleShowWhileDrawnAndGoWithTheNextPass)
{
    std::string error;
    test::AssembledScript script;
    ASSERT_TRUE(test::AssembleScript(R"(
        USE_TEXT_COMMANDS 1
        DISPLAY_TEXT 300.0 120.0 "BANNER"
        DRAW_RECT 100.0 200.0 80.0 60.0 255 0 0 255
    idle:
        WAIT 0
        GOTO idle
    )",
                                     script, error))
        << error;
    mFolder.MakeFolder("data");
    mFolder.WriteFile("data/main.scm", script.Text());
    CTheScripts::Init();
    ASSERT_TRUE(CTheScripts::IsScriptLoaded());
    CTheScripts::StartMainScript();

    PassAndCapture();
    // The rectangle from (100, 200) to (180, 260): red through it, not beside it.
    EXPECT_EQ(RedPixelsIn(102, 202, 178, 258), 76 * 56);
    EXPECT_EQ(RedPixelsIn(60, 200, 98, 260), 0);
    EXPECT_EQ(RedPixelsIn(182, 200, 220, 260), 0);
    // The line, its left edge at (300, 120): glyph pixels to its right, none to its left.
    const int glyphs = LightPixelsIn(300, 118, 480, 140, 150);
    EXPECT_GT(glyphs, 100);
    EXPECT_EQ(LightPixelsIn(200, 118, 296, 140, 150), 0);

    PassAndCapture();
    EXPECT_EQ(RedPixelsIn(100, 200, 180, 260), 0);
    EXPECT_EQ(LightPixelsIn(300, 118, 480, 140, 150), 0);
}

}  // namespace
