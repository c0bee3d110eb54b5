// The start-up movies played for real from a game folder: made movie files, the null os backend
// (whose time moves only when the test moves it) and the kit's null device.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/Pad.h"
#include "core/PadState.h"
#include "platform/kit/Kit.h"
#include "platform/kit/null/NullDevice.h"
#include "platform/os/Movie.h"
#include "platform/os/Os.h"
#include "shell/AppGlobals.h"
#include "shell/ShellPlatform.h"
#include "shell/WinMain.h"
#include "support/MpegFixture.h"
#include "support/ShellFixture.h"
#include "support/TempFolder.h"

extern os::Movie* gStartupMovie;

namespace {

class StartupMovies : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mFolder.MakeFolder("movies");
        test::MpegFixtureShape logo;
        logo.frames = 5;  // 200 ms
        std::string error;
        ASSERT_TRUE(test::WriteMpegMovie(mFolder.Path("movies/logo.mpg"), logo, &error)) << error;
        test::MpegFixtureShape titles;
        titles.frames = 10;  // 400 ms
        ASSERT_TRUE(test::WriteMpegMovie(mFolder.Path("movies/KRVTITLES.MPG"), titles, &error)) << error;
        std::filesystem::current_path(mFolder.Path());

        ASSERT_NE(RegisterWindowClass(nullptr), 0);
        gPlatform.window = CreateGameWindow(nullptr);
        ASSERT_NE(gPlatform.window, nullptr);
        ASSERT_TRUE(kit::EngineInit(0x100000));
        ASSERT_TRUE(kit::EngineOpen(gPlatform.window));
        ASSERT_TRUE(kit::EngineStart());
    }

    // One pass of the message loop while active: the waiting messages, else a state step.
    void Pass()
    {
        os::Message message;
        if (os::PeekMessage(message, true))
            os::DispatchMessage(message);
        else
            RunStartupStep();
    }

    // Passes every `stepMs` until the state leaves `state` (or `limitMs` passes); the time taken.
    uint32_t PlayWhile(int32_t state, uint32_t stepMs, uint32_t limitMs)
    {
        uint32_t elapsed = 0;
        while (gShell.startupState == state && elapsed < limitMs) {
            os::AdvanceNullTime(stepMs);
            elapsed += stepMs;
            for (int i = 0; i < 3 && gShell.startupState == state; ++i)
                Pass();
        }
        return elapsed;
    }

    test::TempFolder mFolder;  // made first, so it is current again after the shell is reset
    test::ShellFixture shell;
};

}  // namespace

TEST_F(StartupMovies, TheLogoAndTheTitlesPlayToTheirEndsAndMoveTheStatesOn)
{
    Pass();
    Pass();
    ASSERT_EQ(gShell.startupState, 2);
    ASSERT_TRUE(IsMoviePlaying());
    EXPECT_EQ(os::GetMovieState(gStartupMovie, 10), os::MovieState::Running);
    const int presents = kit::GetNullDeviceLog().presents;

    // The 200 ms logo ends within a step of its length, its pictures shown in the window.
    const uint32_t logoMs = PlayWhile(2, 10, 5000);
    EXPECT_EQ(gShell.startupState, 3);
    EXPECT_GE(logoMs, 200u);
    EXPECT_LE(logoMs, 210u);
    EXPECT_EQ(kit::GetNullDeviceLog().presents - presents, 5);

    RunStartupStep();
    ASSERT_EQ(gShell.startupState, 4);
    ASSERT_TRUE(IsMoviePlaying());
    const uint32_t titlesMs = PlayWhile(4, 10, 5000);
    EXPECT_EQ(gShell.startupState, 5);
    EXPECT_GE(titlesMs, 400u);
    EXPECT_LE(titlesMs, 410u);
}

TEST_F(StartupMovies, DeactivationPausesTheMovieAndActivationRunsItOn)
{
    Pass();
    Pass();
    ASSERT_EQ(gShell.startupState, 2);
    PlayWhile(2, 10, 100);
    MainWndProc(gPlatform.window, os::WM_ACTIVATEAPP, 0, 0);
    EXPECT_EQ(os::GetMovieState(gStartupMovie, 10), os::MovieState::Paused);
    // While the game is inactive the loop only waits for messages; the movie stands still.
    for (int i = 0; i < 50; ++i) {
        os::AdvanceNullTime(100);
        os::WaitMessage(0);
    }
    os::Message message;
    EXPECT_FALSE(os::PeekMessage(message, false));
    EXPECT_EQ(gShell.startupState, 2);

    MainWndProc(gPlatform.window, os::WM_ACTIVATEAPP, 1, 0);
    EXPECT_EQ(os::GetMovieState(gStartupMovie, 10), os::MovieState::Running);
    const uint32_t restMs = PlayWhile(2, 10, 5000);
    EXPECT_EQ(gShell.startupState, 3);
    EXPECT_GE(restMs, 100u);
    EXPECT_LE(restMs, 110u);
}

TEST_F(StartupMovies, ASkipKeyEndsTheMovie)
{
    Pass();
    Pass();
    ASSERT_EQ(gShell.startupState, 2);
    PlayWhile(2, 10, 50);
    CPad::UpdatePads();
    KeyDown(KEY_RETURN);
    RunStartupStep();
    KeyUp(KEY_RETURN);
    EXPECT_EQ(gShell.startupState, 3);
    RunStartupStep();  // the logo is stopped and released, the titles start
    EXPECT_EQ(gShell.startupState, 4);
    EXPECT_EQ(os::GetMovieState(gStartupMovie, 10), os::MovieState::Running);
}

TEST_F(StartupMovies, AMovieThatCannotPlayIsPassedOver)
{
    mFolder.WriteFile("movies/logo.mpg", "not a movie");
    std::filesystem::remove(mFolder.Path("movies/KRVTITLES.MPG"));
    for (int pass = 0; pass < 5; ++pass)
        Pass();
    EXPECT_EQ(gShell.startupState, 5);
    EXPECT_FALSE(IsMoviePlaying());
}

// A damaged logo whose last sequence has headers of another size and no picture: its pictures
// are shown, it ends, and the start-up goes on to the titles.
TEST_F(StartupMovies, ADamagedMovieEndsAndTheStartUpGoesOn)
{
    test::MpegFixtureShape pictures;
    pictures.frames = 5;
    std::string error;
    ASSERT_TRUE(test::WriteMpegMovieOfSequences(mFolder.Path("movies/logo.mpg"),
                                                {pictures, test::HeadersOnlyShape(160, 96)}, &error))
        << error;
    Pass();
    Pass();
    ASSERT_EQ(gShell.startupState, 2);
    const int presents = kit::GetNullDeviceLog().presents;
    PlayWhile(2, 10, 5000);
    EXPECT_EQ(gShell.startupState, 3);
    EXPECT_EQ(kit::GetNullDeviceLog().presents - presents, 5);
    RunStartupStep();
    EXPECT_EQ(gShell.startupState, 4);
    PlayWhile(4, 10, 5000);
    EXPECT_EQ(gShell.startupState, 5);
}
