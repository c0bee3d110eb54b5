// The game started the way a player starts it, on its own sample folder: the program's start up to
// its message loop, then the loop's passes, with Return pressed as window key messages on the
// main menu ("Play") and on the game screen ("Start a new game"). The menu must close and level 1
// must load and run.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/GameLevel.h"
#include "core/InputBindings.h"
#include "core/Pools.h"
#include "core/Timer.h"
#include "frontend/FrontendMenu.h"
#include "frontend/TextTable.h"
#include "game/Game.h"
#include "platform/os/Files.h"
#include "platform/os/Os.h"
#include "sampledata/SampleData.h"
#include "shell/AppEvents.h"
#include "shell/AppGlobals.h"
#include "shell/ShellPlatform.h"
#include "shell/WinMain.h"
#include "support/ShellFixture.h"
#include "support/TempHome.h"
#include "world/Building.h"

namespace {

class MenuStartTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(sample::BuildSampleFolder(os::GetCurrentFolder(), &error)) << error;

        // The program's start as WinMain runs it before its loop.
        ASSERT_EQ(DispatchAppEvent(AppEventInitialise, nullptr), AppEventHandled);
        ASSERT_NE(RegisterWindowClass(nullptr), 0);
        gPlatform.window = CreateGameWindow(nullptr);
        ASSERT_NE(gPlatform.window, nullptr);
        CInputBindings::ClearAll();
        CInputBindings::SetDefaultKeyboard();
        ASSERT_EQ(DispatchAppEvent(AppEventStartEngine, gPlatform.window), AppEventHandled);
        AppRect rect{0, 0, gAppGlobals.windowWidth, gAppGlobals.windowHeight};
        DispatchAppEvent(AppEventResize, &rect);
        os::ShowWindow(gPlatform.window, os::SW_SHOWDEFAULT);
        gShell.engineReady = 1;
    }

    void TearDown() override
    {
        gShell.engineReady = 0;
        CFrontendMenu::UnloadTextures();
        if (gShell.startupState == 9)
            CGame::Shutdown();
        DispatchAppEvent(AppEventStopEngine, nullptr);
        os::DestroyWindow(gPlatform.window);
        gPlatform.window = nullptr;
        DispatchAppEvent(AppEventTerminate, nullptr);
        CTextTable::Unload();
    }

    // One pass of the loop as WinMain runs it, 40 ms apart; a pass that ends the loop for a new
    // game restarts it as WinMain's outer loop does.
    void Pass()
    {
        os::AdvanceNullTime(40);
        uint64_t exitCode = 0;
        ASSERT_FALSE(RunMessageLoopPass(exitCode)) << "the loop was asked to quit";
        if (gShell.leaveLoop) {
            gShell.engineReady = 0;
            CFrontendMenu::UnloadTextures();
            RestartAfterLeavingLoop();
            gShell.engineReady = 1;
        }
    }

    // Passes until the condition holds; false when it has not after `passes`.
    bool RunUntil(const std::function<bool()>& condition, int passes)
    {
        for (int i = 0; i < passes; ++i) {
            if (condition())
                return true;
            Pass();
        }
        return condition();
    }

    // Return goes down and comes up again as the window's key messages (with the character
    // message the loop makes of the first), a few passes apart.
    void PressReturn()
    {
        os::InjectKey(gPlatform.window, os::VK_RETURN, true, false);
        for (int i = 0; i < 5; ++i)
            Pass();
        os::InjectKey(gPlatform.window, os::VK_RETURN, false, false);
        for (int i = 0; i < 5; ++i)
            Pass();
    }

    test::TempHome home;
    test::ShellFixture shell;
};

TEST_F(MenuStartTest, ReturnOnTheMainMenuAndOnTheGameScreenStartsLevelOne)
{
    ASSERT_TRUE(RunUntil([] { return CFrontendMenu::IsVisible() && CFrontendMenu::GetScreen() == 51; }, 200))
        << "the main menu comes up after the movies and the core set-up; state " << gShell.startupState;
    EXPECT_EQ(gShell.startupState, 7);
    EXPECT_TRUE(CFrontendMenu::AreTexturesLoaded());
    EXPECT_TRUE(CFrontendMenu::IsStartupMode());

    // The menu's frames come at the frame limiter's rate: a pass before the frame is due waits
    // for it (on the null clock the wait lasts until then) and draws nothing.
    uint32_t frames = CTimer::frameCounter;
    uint64_t exitCode = 0;
    ASSERT_FALSE(RunMessageLoopPass(exitCode));
    EXPECT_EQ(CTimer::frameCounter, frames) << "no time has passed since the last menu frame";
    ASSERT_FALSE(RunMessageLoopPass(exitCode));
    EXPECT_EQ(CTimer::frameCounter, frames + 1) << "the wait brought the frame's time";
    CFrontendMenu::SetFrameLimiter(0);
    ASSERT_FALSE(RunMessageLoopPass(exitCode));
    EXPECT_EQ(CTimer::frameCounter, frames + 2) << "without the limiter every pass draws";
    CFrontendMenu::SetFrameLimiter(1);

    PressReturn();
    ASSERT_EQ(CFrontendMenu::GetScreen(), 2) << "\"Play\" leads to the game screen";
    EXPECT_EQ(CFrontendMenu::GetEntry(), 0);

    PressReturn();
    ASSERT_TRUE(RunUntil([] { return gShell.startupState == 9; }, 20)) << "state " << gShell.startupState;
    EXPECT_FALSE(CFrontendMenu::IsVisible());
    EXPECT_FALSE(CFrontendMenu::AreTexturesLoaded());
    EXPECT_FALSE(CFrontendMenu::IsStartupMode()) << "from now on the menu is the pause menu";
    EXPECT_EQ(CGameLevel::GetCurrentLevel(), 1);
    ASSERT_NE(CPools::GetBuildingPool(), nullptr);
    EXPECT_GT(CPools::GetBuildingPool()->GetNoOfUsedSpaces(), 100) << "the city's buildings stand";

    frames = CTimer::frameCounter;
    for (int i = 0; i < 10; ++i)
        Pass();
    EXPECT_GE(CTimer::frameCounter, frames + 10) << "game frames run";
    EXPECT_FALSE(CFrontendMenu::IsVisible());
    EXPECT_EQ(gShell.startupState, 9);

    // Esc tapped between two frames, down and up before the game's frame reads the keys: the
    // pause menu opens all the same.
    os::InjectKey(gPlatform.window, os::VK_ESCAPE, true, false);
    os::InjectKey(gPlatform.window, os::VK_ESCAPE, false, false);
    EXPECT_TRUE(RunUntil([] { return CFrontendMenu::IsVisible(); }, 20)) << "the pause menu opens";
}

}  // namespace
