// The game as a player runs it, for the benchmarks of the sample city: the game's own sample folder
// written into a folder of its own, the os stand-in's SDL backend (SDL's offscreen driver when the
// environment chose no other), the kit's OpenGL device, no sound, and the program's start as its
// WinMain makes it; then the passes of its message loop. Keys come from KRV3_KEYS, which the
// benchmark sets before the start.
#pragma once

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>

#include "ProcessTime.h"
#include "frontend/FrontendMenu.h"
#include "game/Game.h"
#include "platform/os/Files.h"
#include "platform/os/Os.h"
#include "sampledata/SampleData.h"
#include "shell/AppEvents.h"
#include "shell/AppGlobals.h"
#include "shell/ShellPlatform.h"
#include "shell/WinMain.h"
#include "core/InputBindings.h"
#include "support/TempFolder.h"
#include "support/TempHome.h"

namespace bench {

class CityRun
{
public:
    // Starts the program with these scripted keys; Ready() says whether it did.
    explicit CityRun(const char* keys)
    {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("KRV3_OS_BACKEND", "sdl", 1);
        setenv("KRV3_KIT_DEVICE", "gl", 1);
        setenv("KRV3_SOUND_BACKEND", "null", 1);
        setenv("ALSOFT_DRIVERS", "null", 1);
        setenv("KRV3_KEYS", keys, 1);
        std::string error;
        if (!sample::BuildSampleFolder(mFolder.Path("game"), &error) ||
            !os::SetCurrentFolder(mFolder.Path("game").c_str()) || !os::Startup()) {
            mError = error.empty() ? "the sample folder or the window system could not be set up" : error;
            return;
        }
        if (DispatchAppEvent(AppEventInitialise, nullptr) != AppEventHandled || RegisterWindowClass(nullptr) == 0) {
            mError = "the program did not initialise";
            return;
        }
        gPlatform.window = CreateGameWindow(nullptr);
        if (!gPlatform.window) {
            mError = "no game window";
            return;
        }
        CInputBindings::ClearAll();
        CInputBindings::SetDefaultKeyboard();
        if (DispatchAppEvent(AppEventStartEngine, gPlatform.window) != AppEventHandled) {
            mError = "the render engine did not start";
            return;
        }
        mEngine = true;
        AppRect rect{0, 0, gAppGlobals.windowWidth, gAppGlobals.windowHeight};
        DispatchAppEvent(AppEventResize, &rect);
        os::ShowWindow(gPlatform.window, os::SW_SHOWDEFAULT);
        gShell.engineReady = 1;
        mReady = true;
    }

    ~CityRun()
    {
        gShell.engineReady = 0;
        CFrontendMenu::UnloadTextures();
        if (gShell.startupState == 9)
            CGame::Shutdown();
        if (mEngine)
            DispatchAppEvent(AppEventStopEngine, nullptr);
        if (gPlatform.window)
            os::DestroyWindow(gPlatform.window);
        gPlatform.window = nullptr;
        DispatchAppEvent(AppEventTerminate, nullptr);
        os::Shutdown();
    }

    bool Ready() const { return mReady; }
    const std::string& Error() const { return mError; }

    // One pass of the message loop as WinMain runs it; a pass that leaves the loop for a new game
    // restarts it as WinMain's outer loop does. False when the program was asked to quit.
    bool Pass()
    {
        uint64_t exitCode = 0;
        if (RunMessageLoopPass(exitCode) || gAppGlobals.quit)
            return false;
        if (gShell.leaveLoop) {
            gShell.engineReady = 0;
            CFrontendMenu::UnloadTextures();
            RestartAfterLeavingLoop();
            gShell.engineReady = 1;
        }
        return true;
    }

    // Passes until the condition holds or `seconds` of wall time went by; whether it holds.
    bool RunUntil(const std::function<bool()>& condition, double seconds)
    {
        const double end = WallSeconds() + seconds;
        while (!condition()) {
            if (WallSeconds() > end || !Pass())
                return false;
        }
        return true;
    }

private:
    test::TempHome mHome;
    test::TempFolder mFolder;
    bool mEngine = false;
    bool mReady = false;
    std::string mError;
};

}  // namespace bench
