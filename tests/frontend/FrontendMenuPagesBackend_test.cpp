// The menu's content pages drawn on the OpenGL device, read back from the shown frame: the skin
// page's preview model in the highlighted skin at its projected centre and the colours of the
// list's rows; the statistics column full mid-page, fading toward the top band and clear above
// it; the briefs one under the other. With the sample city's fonts and solid-colour sprites of
// the test's own.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "core/InputBindings.h"
#include "core/Timer.h"
#include "frontend/Font.h"
#include "frontend/FrontendMenu.h"
#include "frontend/Messages.h"
#include "frontend/PlayerSkin.h"
#include "frontend/TextTable.h"
#include "gameplay/Stats.h"
#include "loading/CdStream.h"
#include "peds/PlayerState.h"
#include "platform/kit/Camera.h"
#include "platform/kit/Frame.h"
#include "platform/kit/Kit.h"
#include "render/KitHelpers.h"
#include "sampledata/Text.h"
#include "support/ArchiveWriter.h"
#include "support/BmpWriter.h"
#include "support/KitStreamWriter.h"
#include "support/LanguageFileWriter.h"
#include "support/MenuFixture.h"
#include "support/ShownFrame.h"

namespace {

std::string Bytes(const std::vector<uint8_t>& data)
{
    return std::string(data.begin(), data.end());
}

// One 8888 texture of a single colour, stored blue, green, red, alpha.
std::string SolidDictionary(const char* name, uint8_t r, uint8_t g, uint8_t b)
{
    test::FixtureTexture texture;
    texture.name = name;
    texture.width = texture.height = 16;
    std::vector<uint8_t> level;
    for (int i = 0; i < 16 * 16; ++i)
        level.insert(level.end(), {b, g, r, 255});
    return Bytes(test::WriteTexDictionary({texture}, {level}));
}

// The player model: a white box 0.6 units on a side about its frame, textured all over with the
// middle of its texture, so that it shows its skin's colour as it is.
std::string BoxPlayer()
{
    test::FixtureClump clump = test::MakeFixtureClump(1, 1);
    test::FixtureMesh mesh = test::PrelitBoxMesh({-0.3f, -0.3f, -0.3f}, {0.3f, 0.3f, 0.3f}, {255, 255, 255});
    mesh.texCoords.assign(mesh.positions.size(), {0.5f, 0.5f});
    mesh.materials[0].texture = "clothes";
    clump.geometries[0].mesh = mesh;
    return Bytes(test::WriteClump(clump));
}

struct Brightest
{
    int r = 0, g = 0, b = 0;
};

class MenuPagesBackend : public test::MenuFixture
{
protected:
    void SetUp() override
    {
        StartMenu("gl", os::BackendKind::Sdl);
        kit::KeepShownFrames(true);
        kit::CameraSetNearClipPlane(mCamera, 0.9f);
        kit::CameraSetFarClipPlane(mCamera, 2000.0f);
        const test::TempFolder& game = mAudio->Folder().Folder();
        game.MakeFolder("MODELS");
        game.MakeFolder("skins");
        game.MakeFolder("TEXT");
        game.WriteFile("MODELS/MENU.TXD", SolidDictionary("findgame24", 0, 0, 0));
        game.WriteFile("MODELS/FRONTEND.TXD", SolidDictionary("fe_radio1", 200, 200, 0));
        game.WriteFile("MODELS/FONTS.TXD", Bytes(sample::SampleFontDictionary()));
        game.WriteFile("TEXT/ENGLISH.LNG", test::WriteLanguageFile({{"FET_DSN", u"built in"}}));
        game.WriteFile("skins/red.bmp", test::WriteBmp(test::SolidBmp(4, 4, 250, 20, 20)));
        game.WriteFile("skins/sea.bmp", test::WriteBmp(test::SolidBmp(4, 4, 20, 20, 250)));
        test::ArchiveWriter archive;
        archive.Add("player.dff", BoxPlayer());
        ASSERT_TRUE(archive.Write(game.Path("MODELS/krv3.img"), game.Path("MODELS/krv3.dir")));
        CTextTable::Load();
        CFont::Shutdown();
        CFont::Initialise();  // with the fonts written above
        CdStream::StartReader(5);
        CPlayerSkin::Initialise();
        gPlayers[0].Clear();
    }

    void TearDown() override
    {
        CMessages::Shutdown();
        CStats::Shutdown();
        gPlayers[0].DeleteSkin();
        gPlayers[0].Clear();
        CPlayerSkin::Shutdown();
        CdStream::Shutdown();
        SetFieldOfView(45.0f);
        kit::KeepShownFrames(false);
        MenuFixture::TearDown();
    }

    // Frames until the screen has faded in (the SDL stand-in's clock is the real one).
    void WaitForFadeIn()
    {
        for (int i = 0; i < 40 && CFrontendMenu::GetFadeInAlpha() < 255; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(12));
            Frame();
        }
        ASSERT_GE(CFrontendMenu::GetFadeInAlpha(), 255);
    }

    // A frame as the game draws it: the camera's view from the field of view, the menu, shown.
    // `laterMs` moves the menu's clock on after the frame's input, before its drawing.
    void ShownMenuFrame(uint32_t laterMs = 0)
    {
        FrameWithoutDrawing();
        CTimer::timeInMillisecondsPauseMode += laterMs;
        ResizeCameraRasters(mCamera, nullptr, std::tan(GetFieldOfView() * 0.5f * 3.14159265f / 180.0f), 4.0f / 3.0f);
        ASSERT_TRUE(kit::CameraBeginUpdate(mCamera));
        kit::CameraClear(mCamera, kit::Rgba{0, 0, 0, 255}, kit::CAMERA_CLEAR_IMAGE | kit::CAMERA_CLEAR_Z);
        SetDefaultRenderStates();
        CFrontendMenu::Render();
        ASSERT_TRUE(mShown.Show(mCamera));
    }

    // The brightest pixel (by red) of a rectangle of the shown frame.
    Brightest BrightestIn(int left, int top, int right, int bottom) const
    {
        Brightest best;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x) {
                const kit::Rgba p = mShown.Pixel(x, y);
                if (p.red > best.r)
                    best = Brightest{p.red, p.green, p.blue};
            }
        return best;
    }

    test::ShownFrame mShown;
};

TEST_F(MenuPagesBackend, TheSkinPageShowsThePreviewInTheHighlightedSkinAndColoursItsRows)
{
    OpenPauseMenu();
    ShowEntry(41, 4);
    Tap(KEY_RETURN);
    ASSERT_EQ(CFrontendMenu::GetScreen(), 54);
    ASSERT_NE(CPlayerSkin::GetPreviewClump(), nullptr);
    Tap(KEY_DOWN);  // "red", row 1; the built-in skin, row 0, is in use
    ASSERT_STREQ(gPlayers[0].skinName, "red");
    WaitForFadeIn();
    MouseTo(10, 440);
    ShownMenuFrame();
    ASSERT_EQ(mShown.Width(), 640);

    // The model's centre: 1.35 right, 0.35 up and 7.725 ahead of the camera, through its view.
    kit::CameraUpdateViewMatrix(mCamera);
    const kit::Matrix& place = *kit::FrameGetMatrix(kit::CameraGetFrame(mCamera));
    const kit::V3d centre = kit::TransformPoint(place, kit::V3d{1.35f, 0.35f, 7.725f});
    const kit::V3d view = kit::TransformPoint(*kit::CameraGetViewMatrix(mCamera), centre);
    const int x = int(view.x / view.z * 640.0f);
    const int y = int(view.y / view.z * 448.0f);
    ASSERT_GT(x, 0);
    ASSERT_LT(x, 640);
    const kit::Rgba middle = mShown.Pixel(x, y);
    EXPECT_NEAR(middle.red, 250, 4) << "the model in the skin's red at " << x << "," << y;
    EXPECT_NEAR(middle.green, 20, 4);
    EXPECT_NEAR(middle.blue, 20, 4);
    const kit::Rgba beside = mShown.Pixel(x < 320 ? x + 150 : x - 150, y);
    EXPECT_LT(beside.red, 120) << "and not beside it";

    // The rows printed from y 46 + 9k, their letters 3 to 11 pixels below that: the highlighted
    // one white, the one in use (255, 255, 155), the others (155, 155, 155).
    const struct
    {
        const char* what;
        int row;
        int r, g, b;
    } rows[] = {{"the row in use", 0, 255, 255, 155}, {"the highlighted row", 1, 255, 255, 255},
                {"another row", 2, 155, 155, 155}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const int top = 46 + 9 * row.row + 3;
        const Brightest text = BrightestIn(220, top, 330, top + 8);
        EXPECT_NEAR(text.r, row.r, 4);
        EXPECT_NEAR(text.g, row.g, 4);
        EXPECT_NEAR(text.b, row.b, 4);
    }
}

TEST_F(MenuPagesBackend, TheStatisticsFadeInUnderTheTopBandAndTheBriefsCloseUp)
{
    CStats::Init();
    OpenPauseMenu();
    CFrontendMenu::GoToScreen(1);
    WaitForFadeIn();
    MouseTo(10, 440);
    ShownMenuFrame(11000);  // the column 11 s on: its first lines in the top band

    // Each line where the page puts it: full in the middle, fainter toward the top band.
    char16_t label[CFrontendMenu::kStatTextSize];
    char16_t value[CFrontendMenu::kStatTextSize];
    const int32_t count = CFrontendMenu::GetStatLine(99999, label, value);
    ASSERT_GT(count, 20);
    int checkedFull = 0;
    int checkedFaint = 0;
    for (int32_t line = 0; line < count; ++line) {
        float y = 0.0f;
        int32_t alpha = 0;
        // Above the page's back entry, which stands centred under the column from y 274.
        if (!CFrontendMenu::PlaceStatLine(line, count, y, alpha) || y > 260.0f)
            continue;
        CFrontendMenu::GetStatLine(line, label, value);
        SCOPED_TRACE("line " + std::to_string(line) + " at " + std::to_string(y) + ", alpha " + std::to_string(alpha));
        const Brightest text = BrightestIn(50, int(y) + 3, 300, int(y) + 12);
        if (alpha == 255 && y > 195.0f) {
            EXPECT_NEAR(text.r, 235, 4);
            EXPECT_NEAR(text.g, 170, 4);
            EXPECT_NEAR(text.b, 50, 4);
            ++checkedFull;
        } else if (alpha > 40 && alpha < 200) {
            EXPECT_NEAR(text.r, 235 * alpha / 255, 14);
            ++checkedFaint;
        }
    }
    EXPECT_GT(checkedFull, 0);
    EXPECT_GT(checkedFaint, 0);
    // Under the rating line and above the top band nothing of the column shows.
    EXPECT_LT(BrightestIn(40, 38, 600, 53).r, 30);
    // The rating's line at the top, in the page's colour.
    EXPECT_NEAR(BrightestIn(24, 20, 200, 36).r, 235, 4);

    // Two briefs, the older first, the three empty records before them leaving no gap.
    CMessages::RecordPreviousBrief(u"THE OLDER BRIEF", {-1, -1, -1, -1, -1, -1}, nullptr);
    CMessages::RecordPreviousBrief(u"THE NEWER BRIEF", {-1, -1, -1, -1, -1, -1}, nullptr);
    CFrontendMenu::GoToScreen(3);
    WaitForFadeIn();
    ShownMenuFrame();
    const struct
    {
        const char* what;
        int top;
        bool text;
    } rows[] = {{"the older brief", 60, true}, {"the newer brief", 84, true}, {"nothing after them", 108, false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const Brightest text = BrightestIn(40, row.top + 2, 300, row.top + 20);
        if (row.text) {
            EXPECT_NEAR(text.r, 235, 4);
            EXPECT_NEAR(text.g, 170, 4);
        } else {
            EXPECT_LT(text.r, 30);
        }
    }
}

}  // namespace
