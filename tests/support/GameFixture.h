// A game run on the null backends (or, set before SetUp, the OpenGL device on the SDL backend for
// the Backend suites): a 640 x 448 window with the render device started, a game folder of its own
// with a valid data version stamp, the game's links connected, and a trace sink that notes, with
// every trace, how far the loading bar had come when it was sent. Whatever a test starts of the
// game is ended afterwards as the program's end does, and the shell, the pads and the menu are
// put back.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/Debug.h"
#include "core/FileAccess.h"
#include "core/Timer.h"
#include "frontend/FrontendMenu.h"
#include "frontend/LoadingScreen.h"
#include "game/Game.h"
#include "platform/kit/Kit.h"
#include "platform/os/Files.h"
#include "platform/os/Os.h"
#include "sampledata/SampleData.h"
#include "shell/AppGlobals.h"
#include "support/GameShutdown.h"
#include "support/KitOnWindow.h"
#include "support/PadFixture.h"
#include "support/TempFolder.h"
#include "support/VersionStamp.h"

namespace test {

// One trace with the loading bar's progress at the moment it was sent.
struct StagedTrace
{
    std::string text;
    int progress;

    bool operator==(const StagedTrace& other) const = default;
};

inline std::vector<StagedTrace>& StagedTraces()
{
    static std::vector<StagedTrace> traces;
    return traces;
}

inline void RecordStagedTrace(const char* text)
{
    StagedTraces().push_back({text, static_cast<int>(GetLoadingBarProgress())});
}

inline void PrintTo(const StagedTrace& trace, std::ostream* out)
{
    *out << "{\"" << trace.text << "\", " << trace.progress << "}";
}

class GameFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(StartKitOnWindow(mDevice, mBackend, "game", 640, 448, 0, mWindow, mAttachPlugins, &error))
            << error;
        gAppGlobals.screenWidth = 640;
        gAppGlobals.screenHeight = 448;
        gAppGlobals.quit = 0;

        // The game's clock starts from nothing, as the core set-up starts it, whatever ran before.
        CTimer::Initialise();
        WriteVersionStamp(mFolder, "game");
        ASSERT_TRUE(os::SetCurrentFolder(mFolder.Path("game").c_str()));
        CFileAccess::Initialise();

        StagedTraces().clear();
        mOldTrace = SetTraceSink(RecordStagedTrace);
        // Every room's links are the game's, as the start-up connects them first of all (the
        // core shutdown of the program's end takes them back).
        CGame::ConnectLinks();
    }

    void TearDown() override
    {
        SetTraceSink(mOldTrace);
        StopGame();
        ResetShell();
        StopKitOnWindow(mWindow);
        ResetPadsAndWhatTheyRead();
    }

    // The sample city written into the game folder and started as a new game, as the program
    // starts one: the folder and disc reader, the render side, the core, then the level. Call it
    // through ASSERT_NO_FATAL_FAILURE.
    void StartSampleCity()
    {
        std::string error;
        ASSERT_TRUE(sample::BuildSampleFolder(mFolder.Path("game"), &error)) << error;
        CFrontendMenu::Reset();
        ASSERT_TRUE(CGame::InitialiseBeforeEngine());
        ASSERT_TRUE(CGame::InitialiseRenderSide());
        ASSERT_TRUE(CGame::InitialiseCore());
        ASSERT_TRUE(StartGame());
    }

    // The traces sent since the last call, with their progress.
    static std::vector<StagedTrace> TakeTraces()
    {
        std::vector<StagedTrace> taken;
        taken.swap(StagedTraces());
        return taken;
    }

    TempFolder mFolder;
    os::Window* mWindow = nullptr;
    bool (*mAttachPlugins)() = nullptr;  // set before SetUp to start the kit with plug-ins
    const char* mDevice = "null";        // set before SetUp: "gl" with the SDL backend draws
    os::BackendKind mBackend = os::BackendKind::Null;
    TraceSink mOldTrace = nullptr;
};

}  // namespace test
