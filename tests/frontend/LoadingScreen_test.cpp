// The screens drawn while the game loads: the loading screen's bar and splash, the welcome screen
// and the splash picker, drawn in the game's frames on the null device and on the OpenGL device.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "core/FileAccess.h"
#include "core/Random.h"
#include "frontend/LoadingScreen.h"
#include "game/Game.h"
#include "platform/kit/null/NullDevice.h"
#include "platform/os/Files.h"
#include "shell/AppGlobals.h"
#include "support/DrawBox.h"
#include "support/GameFixture.h"
#include "support/GameShutdown.h"
#include "support/KitOnWindow.h"
#include "support/ShownFrame.h"
#include "support/TempFolder.h"

namespace {

using Box = test::DrawBox;
using test::BoxOf;

// ---- the loading screen ------------------------------------------------------------------------------

using LoadingScreenTest = test::GameFixture;

TEST_F(LoadingScreenTest, EachLabelledScreenAdvancesTheBarBySeventyThirdsOfItsLength)
{
    ASSERT_TRUE(CGame::InitialiseRenderSide());
    ResetLoadingBar();
    for (int step = 1; step <= 80; ++step) {
        kit::ClearNullDeviceDraws();
        ShowLoadingScreen("Loading the Game", "Setup paths", "loadsc3");
        ASSERT_EQ(GetLoadingBarProgress(), static_cast<float>(step));
        const auto& draws = kit::GetNullDeviceLog().draws;
        // Black, the splash over the whole screen, the back bar, the front bar.
        ASSERT_EQ(draws.size(), 4u);
        EXPECT_EQ(draws[0].colours[0], 0xFF000000u);
        EXPECT_EQ(draws[1].colours[0], 0xFFFFFFFFu);
        EXPECT_EQ(draws[1].states[kit::RenderState::TextureAddressU], kit::TEXTURE_ADDRESS_CLAMP);
        const Box back = BoxOf(draws[2]), front = BoxOf(draws[3]);
        EXPECT_EQ(draws[2].colours[0], kit::PackColour(40, 53, 68, 255));
        EXPECT_EQ(draws[3].colours[0], kit::PackColour(81, 106, 137, 255));
        EXPECT_FLOAT_EQ(back.left, 40.0f);
        EXPECT_FLOAT_EQ(back.right, 580.0f);
        EXPECT_FLOAT_EQ(back.top, 435.0f);
        EXPECT_FLOAT_EQ(back.bottom, 442.0f);
        EXPECT_FLOAT_EQ(front.left, 40.0f);
        // Not held at the end: past 73 steps the front bar runs over the back bar.
        EXPECT_FLOAT_EQ(front.right, 40.0f + 540.0f * static_cast<float>(step) / 73.0f);
    }

    // Without a label: the splash only, and the bar stays where it was.
    kit::ClearNullDeviceDraws();
    ShowLoadingScreen(nullptr, nullptr, "loadsc0");
    EXPECT_EQ(kit::GetNullDeviceLog().draws.size(), 2u);
    EXPECT_EQ(GetLoadingBarProgress(), 80.0f);
    ResetLoadingBar();
    EXPECT_EQ(GetLoadingBarProgress(), 0.0f);
}

TEST_F(LoadingScreenTest, NothingIsShownWhenQuittingOrWhenTheDeviceIsLost)
{
    ASSERT_TRUE(CGame::InitialiseRenderSide());
    ResetLoadingBar();
    const int presents = kit::GetNullDeviceLog().presents;
    gAppGlobals.quit = 1;
    ShowLoadingScreen("Loading the Game", nullptr, nullptr);
    gAppGlobals.quit = 0;
    kit::SetNullDeviceLost(true);
    ShowLoadingScreen("Loading the Game", nullptr, nullptr);
    kit::SetNullDeviceLost(false);
    EXPECT_EQ(kit::GetNullDeviceLog().presents, presents);
    EXPECT_EQ(GetLoadingBarProgress(), 0.0f);

    // A 800 x 600 screen scales the bar's place from 640 x 448.
    CGame::ShutdownRenderSide();
    gAppGlobals.screenWidth = 800;
    gAppGlobals.screenHeight = 600;
    ASSERT_TRUE(CGame::InitialiseRenderSide());
    kit::ClearNullDeviceDraws();
    ShowLoadingScreen("Loading the Game", nullptr, nullptr);
    ASSERT_EQ(kit::GetNullDeviceLog().draws.size(), 4u);
    const Box back = BoxOf(kit::GetNullDeviceLog().draws[2]);
    EXPECT_FLOAT_EQ(back.left, 40.0f * 800.0f / 640.0f);
    EXPECT_FLOAT_EQ(back.right, 800.0f - 60.0f * 800.0f / 640.0f);
    EXPECT_FLOAT_EQ(back.top, 600.0f - 13.0f * 600.0f / 448.0f);
}

TEST_F(LoadingScreenTest, TheWelcomeScreenShowsTheSplashOverBlackAndLeavesTheBarAlone)
{
    ASSERT_TRUE(CGame::InitialiseRenderSide());
    ResetLoadingBar();
    ShowLoadingScreen("Loading the Game", nullptr, nullptr);
    kit::ClearNullDeviceDraws();
    const int presents = kit::GetNullDeviceLog().presents;
    ShowWelcomeScreen("IND_ZON");
    // Black, the splash over it, then the two lines of text in the font's glyph batches.
    const std::vector<kit::NullDrawRecord>& draws = kit::GetNullDeviceLog().draws;
    ASSERT_GT(draws.size(), 2u);
    EXPECT_EQ(draws[0].colours[0], 0xFF000000u);
    EXPECT_EQ(draws[1].colours[0], 0xFFFFFFFFu);
    for (size_t i = 2; i < draws.size(); ++i)
        EXPECT_EQ(draws[i].primitive, kit::PrimitiveType::TriList) << i;
    EXPECT_EQ(kit::GetNullDeviceLog().presents, presents + 1);
    EXPECT_EQ(GetLoadingBarProgress(), 1.0f);

    kit::SetNullDeviceLost(true);
    ShowWelcomeScreen("IND_ZON");
    kit::SetNullDeviceLost(false);
    EXPECT_EQ(kit::GetNullDeviceLog().presents, presents + 1);
}

TEST(LoadingSplash, ThePickerWalksItsRowsAndNeverTakesTheLastColumn)
{
    const std::vector<std::set<std::string>> rows = {
        {"loadsc25", "loadsc22", "loadsc4"}, {"loadsc1", "loadsc21", "loadsc14"}, {"loadsc10", "loadsc12", "loadsc5"},
        {"loadsc11", "loadsc18", "loadsc3"}, {"loadsc19", "loadsc23", "loadsc7"}, {"loadsc15", "loadsc6", "loadsc8"},
    };
    // Find where the picker's row counter stands: the row whose names the next six picks follow.
    std::vector<std::string> picks;
    SeedRandomNumber(12345);
    for (int i = 0; i < 6 * 20; ++i)
        picks.push_back(PickLoadingSplashName());
    size_t start = 0;
    while (start < rows.size() && !rows[start].count(picks[0]))
        ++start;
    ASSERT_LT(start, rows.size());
    for (size_t i = 0; i < picks.size(); ++i)
        EXPECT_EQ(rows[(start + i) % rows.size()].count(picks[i]), 1u) << "pick " << i << ": " << picks[i];

    EXPECT_EQ(GetLevelSplashName(0), nullptr);
    EXPECT_STREQ(GetLevelSplashName(1), "splash1");
    EXPECT_STREQ(GetLevelSplashName(3), "splash3");
    EXPECT_EQ(GetLevelSplashName(4), nullptr);
}

}  // namespace

// ---- the loading screen on the OpenGL device --------------------------------------------------------

namespace {

void ExpectPixel(const kit::Rgba& pixel, int r, int g, int b)
{
    EXPECT_NEAR(pixel.red, r, 2);
    EXPECT_NEAR(pixel.green, g, 2);
    EXPECT_NEAR(pixel.blue, b, 2);
}

}  // namespace

TEST(LoadingScreenBackend, TheCapturedFrameShowsTheSplashAndTheProgressBar)
{
    test::TempFolder folder;
    os::Window* window = nullptr;
    std::string error;
    ASSERT_TRUE(test::StartKitOnWindow("gl", os::BackendKind::Sdl, "loading", 640, 448, 0, window, nullptr, &error))
        << error;
    kit::KeepShownFrames(true);
    gAppGlobals.screenWidth = 640;
    gAppGlobals.screenHeight = 448;
    ASSERT_TRUE(os::SetCurrentFolder(folder.Path().c_str()));
    CFileAccess::Initialise();
    CGame::ConnectLinks();
    ASSERT_TRUE(CGame::InitialiseRenderSide());

    // Half the bar: 36.5 of 73 steps ends the front bar at x = 40 + 270 = 310.
    ResetLoadingBar();
    for (int step = 0; step < 37; ++step)
        ShowLoadingScreen("Loading the Game", "Setup game variables", nullptr);

    test::ShownFrame frame;
    ASSERT_TRUE(frame.Read());
    ASSERT_EQ(frame.Width(), 640);
    ASSERT_EQ(frame.Height(), 448);
    const int barRow = 448 - 10;
    ExpectPixel(frame.Pixel(100, barRow), 81, 106, 137);  // the front bar
    ExpectPixel(frame.Pixel(500, barRow), 40, 53, 68);    // the back bar beyond it
    ExpectPixel(frame.Pixel(20, barRow), 255, 255, 255);  // the splash left of the bar
    ExpectPixel(frame.Pixel(320, 200), 255, 255, 255);    // the splash over the screen
    ExpectPixel(frame.Pixel(320, 445), 255, 255, 255);    // below the bar

    test::StopGame();
    ResetShell();
    test::StopKitOnWindow(window);
}
