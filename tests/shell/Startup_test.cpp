#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "core/GameLevel.h"
#include "core/InputBindings.h"
#include "core/Pad.h"
#include "core/PadState.h"
#include "core/Pools.h"
#include "core/SystemFacts.h"
#include "core/Timer.h"
#include "frontend/FrontendMenu.h"
#include "game/Game.h"
#include "platform/kit/Kit.h"
#include "platform/os/Input.h"
#include "platform/os/Movie.h"
#include "platform/os/Os.h"
#include "shell/AppEvents.h"
#include "shell/AppGlobals.h"
#include "shell/ShellPlatform.h"
#include "shell/WinMain.h"
#include "support/EnvironmentScope.h"
#include "support/ShellFixture.h"
#include "support/TempFolder.h"
#include "support/TempHome.h"

namespace {

// Presses a key, runs one pad update (which moves the keyboard snapshots on), and asks the skip
// test.
bool SkipsAfterPressing(int32_t code)
{
    CPad::UpdatePads();
    KeyDown(code);
    CPad::UpdatePads();
    const bool skips = IsMovieSkipPressed();
    KeyUp(code);
    CPad::UpdatePads();
    return skips;
}

using test::TempHome;

class StartupTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(RegisterWindowClass(nullptr), 0);
        gPlatform.window = CreateGameWindow(nullptr);
        ASSERT_NE(gPlatform.window, nullptr);
    }

    // The engine stops as the program's end stops it: a game still loaded is shut down first, so
    // nothing the game made outlives the kit.
    static void StopEngine()
    {
        if (CPools::GetPedPool())
            CGame::Shutdown();
        DispatchAppEvent(AppEventStopEngine, nullptr);
    }

    void DispatchWaiting()
    {
        os::Message message;
        while (os::PeekMessage(message, true))
            os::DispatchMessage(message);
    }

    test::ShellFixture shell;
};

}  // namespace

TEST_F(StartupTest, SkipKeysAndKeysThatDoNotSkip)
{
    for (int32_t code : {int32_t(KEY_RETURN), int32_t(KEY_NUM_ENTER), int32_t(' '), int32_t(KEY_LALT),
                         int32_t(KEY_RALT), int32_t(KEY_TAB)})
        EXPECT_TRUE(SkipsAfterPressing(code)) << code;
    for (int32_t code : {int32_t(KEY_ESC), int32_t('A'), int32_t(KEY_F1), int32_t(KEY_LSHIFT), int32_t(KEY_LCTRL),
                         int32_t(KEY_BACKSPACE), int32_t(KEY_NUM_5)})
        EXPECT_FALSE(SkipsAfterPressing(code)) << code;
}

TEST_F(StartupTest, AHeldKeySkipsOnlyInTheFrameItWentDown)
{
    KeyDown(KEY_RETURN);
    CPad::UpdatePads();
    EXPECT_TRUE(IsMovieSkipPressed());
    CPad::UpdatePads();
    EXPECT_FALSE(IsMovieSkipPressed());
}

TEST_F(StartupTest, LeftMouseButtonAndJoystickButtonsSkip)
{
    ASSERT_TRUE(CreateDirectInput());
    ASSERT_TRUE(CreateMouseDevice());
    CPad::UpdatePads();
    os::InjectMouseButton(gPlatform.window, 1, true, 0, 0);  // right: no skip
    CPad::UpdatePads();
    EXPECT_FALSE(IsMovieSkipPressed());
    os::InjectMouseButton(gPlatform.window, 0, true, 0, 0);
    CPad::UpdatePads();
    EXPECT_TRUE(IsMovieSkipPressed());

    const int device = os::AttachVirtualJoystick(4, 20, 1, 0x1234, 0x5678);
    ASSERT_EQ(device, 0);
    InitialiseJoysticks();
    CPad::UpdatePads();
    CPad::UpdatePads();
    EXPECT_FALSE(IsMovieSkipPressed());
    os::SetVirtualJoystickButton(device, 15, true);
    CPad::UpdatePads();
    EXPECT_TRUE(IsMovieSkipPressed());
    CPad::UpdatePads();
    EXPECT_FALSE(IsMovieSkipPressed());
    // Only the first 16 buttons skip.
    os::SetVirtualJoystickButton(device, 16, true);
    CPad::UpdatePads();
    EXPECT_FALSE(IsMovieSkipPressed());
}

TEST_F(StartupTest, FrameLimiterComparesStrictly)
{
    CTimer::Initialise();
    gShell.engineReady = 1;
    EXPECT_FALSE(IsGameFrameDue());
    os::AdvanceNullTime(33);  // 33 ms is not more than 33.33
    EXPECT_FALSE(IsGameFrameDue());
    os::AdvanceNullTime(1);
    EXPECT_TRUE(IsGameFrameDue());

    // At 25 frames a second exactly 40 ms is not enough.
    gAppGlobals.maxFps = 25;
    CTimer::Update();
    os::AdvanceNullTime(40);
    EXPECT_FALSE(IsGameFrameDue());
    os::AdvanceNullTime(1);
    EXPECT_TRUE(IsGameFrameDue());

    // With the limiter off every pass is due, but never outside the loop.
    CTimer::Update();
    CFrontendMenu::SetFrameLimiter(0);
    EXPECT_TRUE(IsGameFrameDue());
    gShell.engineReady = 0;
    EXPECT_FALSE(IsGameFrameDue());
}

// While the limiter holds the next frame back the loop gives the processor back: it waits for
// a message until the frame is due (on the null clock the wait lasts its time-out), and the
// frame is then due; a waiting message ends the wait at once. Nothing waits when the frame is
// due, with the limiter off, or before the engine is ready.
TEST_F(StartupTest, AFrameNotYetDueWaitsForAMessageUntilItIsDue)
{
    CTimer::Initialise();
    gShell.engineReady = 1;
    for (const int fps : {30, 25}) {
        gAppGlobals.maxFps = fps;
        CTimer::Update();
        os::AdvanceNullTime(10);
        const uint32_t start = os::GetMillisecondTime();
        WaitForGameFrame();
        EXPECT_TRUE(IsGameFrameDue()) << fps;
        // The first whole millisecond past the frame time since the timer's update.
        EXPECT_EQ(os::GetMillisecondTime() - start, fps == 30 ? 24u : 31u) << fps;
        const uint32_t due = os::GetMillisecondTime();
        WaitForGameFrame();
        EXPECT_EQ(os::GetMillisecondTime(), due) << "a due frame waits for nothing";
    }

    CTimer::Update();
    os::PostMessage(gPlatform.window, os::WM_USER, 0, 0);
    uint32_t start = os::GetMillisecondTime();
    WaitForGameFrame();
    EXPECT_EQ(os::GetMillisecondTime(), start) << "a message waits";
    os::Message message;
    ASSERT_TRUE(os::PeekMessage(message, true));

    CFrontendMenu::SetFrameLimiter(0);
    WaitForGameFrame();
    CFrontendMenu::SetFrameLimiter(1);
    gShell.engineReady = 0;
    WaitForGameFrame();
    EXPECT_EQ(os::GetMillisecondTime(), start) << "the limiter off, or no engine";
}

TEST_F(StartupTest, DeactivationInStateZeroInFullScreenSkipsBothMovies)
{
    os::SetNullMoviesOpen(true);
    gPlatform.fullScreen = 1;
    MainWndProc(gPlatform.window, os::WM_ACTIVATEAPP, 0, 0);
    EXPECT_EQ(gShell.skipMovies, 1);
    for (int32_t state = 0; state <= 4; ++state) {
        EXPECT_EQ(gShell.startupState, state);
        RunStartupStep();
    }
    EXPECT_EQ(gShell.startupState, 5);
    EXPECT_STREQ(os::LastMoviePath(), "");
}

TEST_F(StartupTest, DeactivationInAWindowPlaysTheMovies)
{
    os::SetNullMoviesOpen(true);
    MainWndProc(gPlatform.window, os::WM_ACTIVATEAPP, 0, 0);
    EXPECT_EQ(gShell.skipMovies, 0);
    RunStartupStep();
    RunStartupStep();
    EXPECT_EQ(gShell.startupState, 2);
    EXPECT_STREQ(os::LastMoviePath(), "movies\\Logo.mpg");
    EXPECT_TRUE(IsMoviePlaying());
}

TEST_F(StartupTest, MovieEndMovesTheStateOn)
{
    os::SetNullMoviesOpen(true);
    gSystemLanguage = 7;
    RunStartupStep();
    RunStartupStep();
    // The logo plays until it ends; other passes leave the state.
    for (int pass = 0; pass < 3; ++pass)
        RunStartupStep();
    ASSERT_EQ(gShell.startupState, 2);
    ASSERT_TRUE(IsMoviePlaying());
    // The movie posts its event message to the window; the window procedure takes the events.
    os::EndNullMovie(gStartupMovie);
    DispatchWaiting();
    EXPECT_EQ(gShell.startupState, 3);

    RunStartupStep();
    EXPECT_EQ(gShell.startupState, 4);
    EXPECT_STREQ(os::LastMoviePath(), "movies\\KRVtitlesGER.mpg");
    os::EndNullMovie(gStartupMovie);
    DispatchWaiting();
    EXPECT_EQ(gShell.startupState, 5);
    EXPECT_EQ(os::CoInitializeDepth(), 1);
    RunStartupStep();
    EXPECT_FALSE(IsMoviePlaying());
    EXPECT_EQ(os::CoInitializeDepth(), 0);
}

TEST(TitlesMovie, ChosenByTheSystemLanguage)
{
    EXPECT_STREQ(TitlesMovieForLanguage(7), "movies\\KRVtitlesGER.mpg");
    EXPECT_STREQ(TitlesMovieForLanguage(12), "movies\\KRVtitlesGER.mpg");
    EXPECT_STREQ(TitlesMovieForLanguage(9), "movies\\KRVtitles.mpg");
    EXPECT_STREQ(TitlesMovieForLanguage(10), "movies\\KRVtitles.mpg");
}

TEST_F(StartupTest, UnplayableMoviesLetTheStatesAdvance)
{
    for (int32_t state = 0; state <= 4; ++state) {
        EXPECT_EQ(gShell.startupState, state);
        RunStartupStep();
    }
    EXPECT_EQ(gShell.startupState, 5);
    EXPECT_STREQ(os::LastMoviePath(), "movies\\KRVtitles.mpg");
}

TEST_F(StartupTest, LoadRequestInTheFrontEndStartsPlayInTheSamePass)
{
    ASSERT_EQ(DispatchAppEvent(AppEventStartEngine, gPlatform.window), AppEventHandled);
    gShell.startupState = 7;
    CFrontendMenu::SetVisible(true);
    CFrontendMenu::SetLoadRequested(true);
    RunStartupStep();
    EXPECT_EQ(gShell.startupState, 9);
    EXPECT_EQ(gShell.startedFromMenu, 0);
    EXPECT_EQ(CGameLevel::GetCurrentLevel(), 1);
    StopEngine();
}

TEST_F(StartupTest, ClosedMenuStartsANewGameOnTheNextPass)
{
    ASSERT_EQ(DispatchAppEvent(AppEventStartEngine, gPlatform.window), AppEventHandled);
    gShell.startupState = 6;
    RunStartupStep();
    EXPECT_EQ(gShell.startupState, 7);
    EXPECT_EQ(gShell.startedFromMenu, 1);
    RunStartupStep();
    EXPECT_TRUE(CFrontendMenu::IsVisible());
    EXPECT_EQ(gShell.startupState, 7);
    CFrontendMenu::SetVisible(false);
    RunStartupStep();
    EXPECT_EQ(gShell.startupState, 8);
    RunStartupStep();
    EXPECT_EQ(gShell.startupState, 9);
    StopEngine();
}

TEST_F(StartupTest, MinimisedWindowRunsNoMenuFrame)
{
    ASSERT_EQ(DispatchAppEvent(AppEventStartEngine, gPlatform.window), AppEventHandled);
    gShell.startupState = 7;
    CFrontendMenu::RequestOpen();
    os::ShowWindow(gPlatform.window, os::SW_SHOWMINIMIZED);
    RunStartupStep();
    EXPECT_EQ(gShell.startupState, 7);
    EXPECT_FALSE(CFrontendMenu::IsVisible());
    os::ShowWindow(gPlatform.window, os::SW_RESTORE);
    RunStartupStep();
    EXPECT_TRUE(CFrontendMenu::IsVisible());
    StopEngine();
}

TEST(WinMainRun, RunsIntoTheFrontEndAndExitsOnWindowClose)
{
    TempHome home;
    // A settings file whose bindings block fires the weapon with the space bar only.
    home.Folder().MakeFolder("Documents/KRV3 User Files");
    CInputBindings::ClearAll();
    CInputBindings::SetBinding(PED_FIREWEAPON, ' ', BINDING_KEYBOARD);
    uint8_t block[CInputBindings::BLOCK_SIZE];
    CInputBindings::WriteBlock(block);
    home.Folder().WriteFile("Documents/KRV3 User Files/krv3.set",
                            std::string(reinterpret_cast<const char*>(block), sizeof(block)));
    CInputBindings::Reset();

    test::EnvironmentScope settings;
    settings.Set("KRV3_OS_BACKEND", "null");
    settings.Set("KRV3_FRAMES", "40");
    test::ShellFixture shell;
    ASSERT_TRUE(os::Startup());
    CGame::ConnectLinks();
    const int result = WinMain(nullptr, nullptr, "krv3 -windowed \"a b\"", os::SW_SHOWDEFAULT);

    EXPECT_EQ(result, 0);
    EXPECT_EQ(gShell.startupState, 7);
    EXPECT_TRUE(CFrontendMenu::IsVisible());
    EXPECT_EQ(gShell.engineReady, 0);
    EXPECT_EQ(CInputBindings::GetBinding(PED_FIREWEAPON, BINDING_KEYBOARD), ' ');
    EXPECT_EQ(CInputBindings::GetBinding(GO_FORWARD, BINDING_KEYBOARD), KEY_NONE);
    EXPECT_FALSE(kit::EngineStarted());
    EXPECT_EQ(gPlatform.window, nullptr);
    // The first start chose the 640 x 480 full-screen mode.
    EXPECT_EQ(gPlatform.fullScreen, 1);
    EXPECT_EQ(gAppGlobals.screenWidth, 640);
    EXPECT_EQ(gAppGlobals.screenHeight, 480);
    // What the start-up switched off is on again.
    EXPECT_EQ(os::GetSystemParameter(os::SystemParameter::ScreenSaverActive), 1u);
    EXPECT_EQ(os::GetSystemParameter(os::SystemParameter::PowerOffActive), 1u);
    EXPECT_EQ(os::GetSystemParameter(os::SystemParameter::LowPowerActive), 1u);
    EXPECT_EQ(os::GetSystemParameter(os::SystemParameter::ForegroundLockTimeout), 0u);
    os::StickyKeys keys;
    ASSERT_TRUE(os::GetStickyKeys(keys));
    EXPECT_EQ(keys.flags, uint32_t(os::SKF_AVAILABLE | os::SKF_HOTKEYACTIVE));
    EXPECT_EQ(os::SetErrorMode(0), 0u);
}

TEST(WinMainRun, RefusedSystemReturnsZeroBeforeAnyWindow)
{
    TempHome home;
    test::ShellFixture shell;
    os::SetNullVersion(os::VersionInfo{os::PLATFORM_WIN32_WINDOWS, 4, 0});
    EXPECT_EQ(WinMain(nullptr, nullptr, "krv3", os::SW_SHOWDEFAULT), 0);
    EXPECT_EQ(gPlatform.window, nullptr);
    ASSERT_EQ(os::MessageBoxLog().size(), 1u);
}

TEST_F(StartupTest, InactiveLoopRunsNoStepUntilTheCameraCanUpdateAgain)
{
    uint64_t exitCode = 7;
    gShell.startupState = 4;
    gShell.appActive = 0;
    // No kit: the camera cannot update, so the application stays inactive and the movie state
    // does not move.
    EXPECT_FALSE(RunMessageLoopPass(exitCode));
    EXPECT_EQ(gShell.appActive, 0);
    EXPECT_EQ(gShell.startupState, 4);

    ASSERT_EQ(DispatchAppEvent(AppEventStartEngine, gPlatform.window), AppEventHandled);
    EXPECT_FALSE(RunMessageLoopPass(exitCode));
    EXPECT_EQ(gShell.appActive, 1);
    EXPECT_EQ(gShell.startupState, 4);
    EXPECT_FALSE(RunMessageLoopPass(exitCode));
    EXPECT_EQ(gShell.startupState, 5);

    os::PostQuitMessage(3);
    EXPECT_TRUE(RunMessageLoopPass(exitCode));
    EXPECT_EQ(exitCode, 3u);
    StopEngine();
}

TEST_F(StartupTest, NewGameFromThePauseMenuReloadsTheLevelWithoutMovies)
{
    ASSERT_EQ(DispatchAppEvent(AppEventStartEngine, gPlatform.window), AppEventHandled);
    ASSERT_TRUE(CGame::LoadLevel("DATA\\KRV3.DAT"));  // the game of state 9
    gShell.startupState = 9;
    gShell.leaveLoop = 1;
    RestartAfterLeavingLoop();
    EXPECT_EQ(gShell.startupState, 8);
    EXPECT_EQ(gShell.leaveLoop, 0);

    // A load request keeps the game running in state 9.
    gShell.startupState = 9;
    gShell.leaveLoop = 1;
    CFrontendMenu::SetLoadRequested(true);
    CFrontendMenu::SetSavedGamePending(true);
    RestartAfterLeavingLoop();
    EXPECT_EQ(gShell.startupState, 9);
    EXPECT_FALSE(CFrontendMenu::IsLoadRequested());
    EXPECT_FALSE(CFrontendMenu::IsSavedGamePending());
}

TEST_F(StartupTest, ActivationPausesAndRunsThePlayingMovie)
{
    os::SetNullMoviesOpen(true);
    RunStartupStep();
    RunStartupStep();
    ASSERT_EQ(gShell.startupState, 2);
    ASSERT_TRUE(IsMoviePlaying());
    MainWndProc(gPlatform.window, os::WM_ACTIVATEAPP, 0, 0);
    EXPECT_EQ(os::GetMovieState(gStartupMovie, 0), os::MovieState::Paused);
    MainWndProc(gPlatform.window, os::WM_ACTIVATEAPP, 1, 0);
    EXPECT_EQ(os::GetMovieState(gStartupMovie, 0), os::MovieState::Running);
}

TEST_F(StartupTest, SizeMessagesResizeTheCameraOnlyWhileTheLoopRuns)
{
    ASSERT_EQ(DispatchAppEvent(AppEventStartEngine, gPlatform.window), AppEventHandled);
    const int64_t size800x600 = (int64_t(600) << 16) | 800;
    MainWndProc(gPlatform.window, os::WM_SIZE, os::SIZE_RESTORED, size800x600);
    EXPECT_EQ(gAppGlobals.screenWidth, 640);
    gShell.engineReady = 1;
    MainWndProc(gPlatform.window, os::WM_SIZE, os::SIZE_MINIMIZED, 0);
    EXPECT_EQ(gAppGlobals.screenWidth, 640);
    MainWndProc(gPlatform.window, os::WM_SIZE, os::SIZE_RESTORED, size800x600);
    EXPECT_EQ(gAppGlobals.screenWidth, 800);
    EXPECT_EQ(gAppGlobals.screenHeight, 600);

    // Dragging the frame runs a game frame in play and takes the proposed size.
    gShell.startupState = 9;
    const uint32_t frames = CTimer::frameCounter;
    os::WindowRect proposed{10, 10, 522, 394};
    MainWndProc(gPlatform.window, os::WM_SIZING, 0, reinterpret_cast<int64_t>(&proposed));
    EXPECT_EQ(CTimer::frameCounter, frames + 1);
    int width = 0, height = 0;
    os::GetClientSize(gPlatform.window, width, height);
    EXPECT_EQ(width, 512);
    EXPECT_EQ(height, 384);
    StopEngine();
}

TEST_F(StartupTest, PendingMessagesAreTakenWithoutWaiting)
{
    os::PostMessage(gPlatform.window, os::WM_MOUSEMOVE, 0, (int64_t(20) << 16) | 10);
    os::PostQuitMessage(0);
    ProcessPendingMessages();
    EXPECT_EQ(gAppGlobals.quit, 1);
    EXPECT_EQ(gMouseMoveX, 10);
    os::Message message;
    EXPECT_FALSE(os::PeekMessage(message, false));
}

TEST(ShellSdlBackend, RunsHeadlessOnTheRealBackendsAndExitsOnWindowClose)
{
    TempHome home;
    test::ShellFixture shell;
    test::EnvironmentScope settings;
    settings.Set("KRV3_OS_BACKEND", "sdl");
    settings.Set("KRV3_KIT_DEVICE", "gl");
    settings.Set("KRV3_FRAMES", "25");
    ASSERT_TRUE(os::Startup());
    CGame::ConnectLinks();
    const int result = WinMain(nullptr, nullptr, "krv3", os::SW_SHOWDEFAULT);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(gShell.startupState, 7);
    EXPECT_TRUE(CFrontendMenu::IsVisible());
    EXPECT_FALSE(kit::EngineStarted());
}
