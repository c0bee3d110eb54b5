// The game's core started on its own sample folder for a benchmark: the folder written into a
// temporary one and made current, the kit on a window of the device and backend given (640 x 448)
// with the engine's plug-ins, the menu reset and the game initialised before the engine, its render
// side and its core, as the program does before a level loads. Ready() says whether all of it
// started (Error() says what did not); the destructor stops the game, its core and the kit.
// On the null device the loading screens' draws are counted, not recorded vertex by vertex for
// tests to look at (records no one clears would pile up over the iterations).
#pragma once

#include <string>

#include "ProcessTime.h"
#include "frontend/FrontendMenu.h"
#include "frontend/TextTable.h"
#include "game/Game.h"
#include "platform/kit/null/NullDevice.h"
#include "platform/os/Files.h"
#include "sampledata/SampleData.h"
#include "shell/AppGlobals.h"
#include "shell/EnginePlugins.h"
#include "support/GameShutdown.h"
#include "support/KitOnWindow.h"
#include "support/TempFolder.h"

namespace bench {

class SampleGame
{
public:
    SampleGame(const char* device, os::BackendKind backend)
    {
        if (!sample::BuildSampleFolder(mFolder.Path("game"), &mError) ||
            !os::SetCurrentFolder(mFolder.Path("game").c_str()) ||
            !test::StartKitOnWindow(device, backend, "game", 640, 448, 0, mWindow, AttachEnginePlugins, &mError)) {
            if (mError.empty())
                mError = "the sample folder or the render device could not be set up";
            return;
        }
        mKit = true;
        kit::SetNullDeviceKeepsRecords(false);
        gAppGlobals.screenWidth = 640;
        gAppGlobals.screenHeight = 448;
        CFrontendMenu::Reset();
        CGame::InitialiseBeforeEngine();
        if (!CGame::InitialiseRenderSide() || !CGame::InitialiseCore()) {
            mError = "the game did not start";
            return;
        }
        mReady = true;
    }

    ~SampleGame()
    {
        if (mReady) {
            CGame::ShutdownRenderSide();
            CGame::ShutdownCore();
            CTextTable::Unload();
        } else if (mKit) {
            test::StopGame();
        }
        test::StopKitOnWindow(mWindow);
    }

    SampleGame(const SampleGame&) = delete;
    SampleGame& operator=(const SampleGame&) = delete;

    bool Ready() const { return mReady; }
    const std::string& Error() const { return mError; }
    // A path inside the sample folder.
    std::string Path(const std::string& relative) const { return mFolder.Path("game/" + relative); }
    std::string Folder() const { return mFolder.Path("game"); }

private:
    test::TempFolder mFolder;
    os::Window* mWindow = nullptr;
    bool mKit = false;
    bool mReady = false;
    std::string mError;
};

}  // namespace bench
