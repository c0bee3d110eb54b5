// The main menu drawn on the OpenGL device with solid-colour sprite dictionaries of the test's own:
// the screen's background, the highlight bar's tint on the highlighted row and the cursor at the
// mouse, read back from the shown frame.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "frontend/FrontendMenu.h"
#include "platform/kit/Kit.h"
#include "render/KitHelpers.h"
#include "support/KitStreamWriter.h"
#include "support/MenuFixture.h"
#include "support/ShownFrame.h"

namespace {

struct Solid
{
    const char* name;
    int size;
    uint8_t r, g, b;
};

// One 8888 texture of a single colour per entry, stored blue, green, red, alpha.
std::string SolidDictionary(const std::vector<Solid>& solids)
{
    std::vector<test::FixtureTexture> textures;
    std::vector<std::vector<uint8_t>> levels;
    for (const Solid& solid : solids) {
        test::FixtureTexture texture;
        texture.name = solid.name;
        texture.width = texture.height = solid.size;
        textures.push_back(texture);
        std::vector<uint8_t> level;
        for (int i = 0; i < solid.size * solid.size; ++i)
            level.insert(level.end(), {solid.b, solid.g, solid.r, 255});
        levels.push_back(level);
    }
    const std::vector<uint8_t> bytes = test::WriteTexDictionary(textures, levels);
    return std::string(bytes.begin(), bytes.end());
}

class FrontendMenuBackend : public test::MenuFixture
{
protected:
    void SetUp() override
    {
        StartMenu("gl", os::BackendKind::Sdl);
        kit::KeepShownFrames(true);
        const test::TempFolder& game = mAudio->Folder().Folder();
        game.MakeFolder("MODELS");
        game.WriteFile("MODELS/MENU.TXD", SolidDictionary({{"mainmenu24", 64, 40, 90, 160}, {"mouse", 32, 250, 30, 30}}));
        game.WriteFile("MODELS/FRONTEND.TXD", SolidDictionary({{"fe_radio1", 8, 200, 200, 0}}));
    }

    void TearDown() override
    {
        kit::KeepShownFrames(false);
        MenuFixture::TearDown();
    }

    // A frame whose drawing is shown and read back.
    void ShownMenuFrame()
    {
        FrameWithoutDrawing();
        ASSERT_TRUE(kit::CameraBeginUpdate(mCamera));
        kit::CameraClear(mCamera, kit::Rgba{0, 0, 0, 255}, kit::CAMERA_CLEAR_IMAGE | kit::CAMERA_CLEAR_Z);
        SetDefaultRenderStates();
        CFrontendMenu::Render();
        ASSERT_TRUE(mShown.Show(mCamera));
    }

    static void ExpectColour(const kit::Rgba& pixel, int r, int g, int b, const char* what)
    {
        EXPECT_NEAR(pixel.red, r, 3) << what;
        EXPECT_NEAR(pixel.green, g, 3) << what;
        EXPECT_NEAR(pixel.blue, b, 3) << what;
    }

    test::ShownFrame mShown;
};

TEST_F(FrontendMenuBackend, TheMainMenuShowsItsBackgroundTheHighlightBarAndTheCursor)
{
    CFrontendMenu::SetStartupMode(true);
    CFrontendMenu::RequestOpen();
    // The SDL stand-in's clock is the real one: the fade-in steps in frames more than 10 ms apart.
    for (int i = 0; i < 40 && CFrontendMenu::GetFadeInAlpha() < 255; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(12));
        Frame();
    }
    ASSERT_EQ(CFrontendMenu::GetScreen(), 51);
    ASSERT_GE(CFrontendMenu::GetFadeInAlpha(), 255);
    ASSERT_EQ(CFrontendMenu::GetEntry(), 0);
    MouseTo(400, 300);
    ShownMenuFrame();
    ASSERT_EQ(mShown.Width(), 640);
    ASSERT_TRUE(CFrontendMenu::IsMouseActive());

    ExpectColour(mShown.Pixel(600, 100), 40, 90, 160, "the background, above the rows");
    ExpectColour(mShown.Pixel(320, 300), 40, 90, 160, "the background, below the rows");
    // The highlight bar, (100, 200, 50) at alpha 50, over the first row (140 + 34 design units down).
    const int r = (40 * 205 + 100 * 50) / 255;
    const int g = (90 * 205 + 200 * 50) / 255;
    const int b = (160 * 205 + 50 * 50) / 255;
    ExpectColour(mShown.Pixel(30, 185), r, g, b, "the bar, left of the first row's text");
    ExpectColour(mShown.Pixel(600, 185), r, g, b, "the bar, right of it");
    ExpectColour(mShown.Pixel(30, 210), 40, 90, 160, "the second row has no bar");
    // The cursor: its picture from the mouse's position down and right, 75 units square.
    ExpectColour(mShown.Pixel(410, 310), 250, 30, 30, "the cursor");
    ExpectColour(mShown.Pixel(470, 360), 250, 30, 30, "the cursor's far corner");
    ExpectColour(mShown.Pixel(395, 295), 40, 90, 160, "above and left of the cursor");
    ExpectColour(mShown.Pixel(500, 400), 40, 90, 160, "past the cursor and its shadow");
}

}  // namespace
