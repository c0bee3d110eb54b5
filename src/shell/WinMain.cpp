/*
 * Carries the program from its first system call to its exit code. StartProgram brings up the
 * window, the input and the engine, RunProgramPass is repeated until it returns false, and
 * EndProgram takes everything down. Each turn of the loop handles one waiting message or, when
 * there is none and the program is active, one step of the state machine in gShell.startupState:
 * movies in 1 to 5, the menu in 6 and 7, the game's start in 8 and its frames in 9. Setting
 * gShell.leaveLoop tears the game down and runs the loop again, while the quit flag or a quit
 * message ends it.
 */
#include "shell/WinMain.h"

#include <cstring>

#include "audio/GameAudio.h"
#include "core/FileAccess.h"
#include "core/GameLevel.h"
#include "core/InputBindings.h"
#include "core/Pad.h"
#include "core/PadState.h"
#include "core/SystemFacts.h"
#include "core/Timer.h"
#include "frontend/FrontendMenu.h"
#include "frontend/LoadingScreen.h"
#include "game/Game.h"
#include "gameplay/Cheats.h"
#include "platform/kit/Kit.h"
#include "platform/os/Input.h"
#include "platform/os/Movie.h"
#include "platform/os/Os.h"
#include "shell/AppEvents.h"
#include "shell/AppGlobals.h"
#include "shell/ShellPlatform.h"

namespace {

// True only in the update where the key goes down; a held key is set in both records and gives
// false.
bool JustDown(int32_t code)
{
    return CPad::keyboardNew.Get(code) != 0 && CPad::keyboardOld.Get(code) == 0;
}

void PlayStartupMovie(const char* path)
{
    if (!gShell.skipMovies)
        PlayMovie(os::SW_SHOWNORMAL, path);
}

// Run by states 3 and 5, so the logo movie is released before the titles movie is opened.
void CloseStartupMovie()
{
    StopMovie();
    ReleaseMovie();
    os::CoUninitialize();
}

// States 2 and 4 wait for the movie to end or be skipped. A movie the player could not play
// leaves nothing to wait for.
void WaitForStartupMovie(int32_t next)
{
    // The skip test compares new input records with old ones, so the pads are updated before it.
    CPad::UpdatePads();
    if (gShell.skipMovies || IsMovieSkipPressed() || !IsMoviePlaying())
        gShell.startupState = next;
}

// Reached from state 7 when the menu asks for a load and from state 8 otherwise. State 9 then
// marks a running game, which the restart and the program's end rely on to decide whether to shut
// one down.
void StartGameFromMenu()
{
    StartGame();
    gShell.startedFromMenu = 0;
    gShell.startupState = 9;
}

}  // namespace

// Values 12 and 7 share one movie; every other value gets the default.
const char* TitlesMovieForLanguage(int32_t systemLanguage)
{
    return (systemLanguage == 12 || systemLanguage == 7) ? "movies\\KRVtitlesGER.mpg" : "movies\\KRVtitles.mpg";
}

bool IsMovieSkipPressed()
{
    for (int button = 0; button < CInputBindings::NUM_JOYSTICK_BUTTONS; ++button) {
        // Bit 0x80 is the button's down bit. It must be set now and clear before, so a button
        // already held does not skip the movie.
        if ((CInputBindings::joystickNew.buttons[button] & 0x80) &&
            !(CInputBindings::joystickOld.buttons[button] & 0x80))
            return true;
    }
    if (CPad::mouseNew.Left && !CPad::mouseOld.Left)
        return true;
    return JustDown(KEY_RETURN) || JustDown(KEY_NUM_ENTER) || JustDown(' ') || JustDown(KEY_LALT) ||
           JustDown(KEY_RALT) || JustDown(KEY_TAB);
}

// With maxFps at 30 the limit is 33.3 ms: 33 ms after the last update gives false and 34 ms gives
// true. With the limiter off a started engine is enough.
bool IsGameFrameDue()
{
    const float cyclesPerMillisecond = static_cast<float>(CTimer::GetCyclesPerMillisecond());
    const float elapsed = static_cast<float>(CTimer::GetCurrentTimeInCycles()) / cyclesPerMillisecond;
    if (!gShell.engineReady)
        return false;
    if (CFrontendMenu::GetFrameLimiter() && !(elapsed > 1000.0f / static_cast<float>(gAppGlobals.maxFps)))
        return false;
    return true;
}

void WaitForGameFrame()
{
    // Returns at once unless the limiter alone is holding the frame back.
    if (!gShell.engineReady || !CFrontendMenu::GetFrameLimiter() || IsGameFrameDue())
        return;
    const float cyclesPerMillisecond = static_cast<float>(CTimer::GetCyclesPerMillisecond());
    const float elapsed = static_cast<float>(CTimer::GetCurrentTimeInCycles()) / cyclesPerMillisecond;
    // At maxFps 30 with 20 ms elapsed, 13.3 ms remain and the wait is 14 ms. The clock is read
    // again after the test above, so the remainder can already be zero or less; the wait is then 1
    // ms.
    const float remaining = 1000.0f / static_cast<float>(gAppGlobals.maxFps) - elapsed;
    // A whole millisecond past the remaining time, so the frame is due when the wait ends.
    const int wait = remaining > 0.0f ? static_cast<int>(remaining) + 1 : 1;
    os::WaitMessage(wait);
}

// Does one step and returns, so that waiting messages are handled between steps.
void RunStartupStep()
{
    switch (gShell.startupState) {
    case 0:
        gShell.startupState = 1;
        break;
    case 1:
        PlayStartupMovie("movies\\Logo.mpg");
        gShell.startupState = 2;
        break;
    case 2:
        WaitForStartupMovie(3);
        break;
    case 3:
        CloseStartupMovie();
        PlayStartupMovie(TitlesMovieForLanguage(gSystemLanguage));
        gShell.startupState = 4;
        break;
    case 4:
        WaitForStartupMovie(5);
        break;
    case 5:
        CloseStartupMovie();
        ShowLoadingScreen(nullptr, nullptr, "loadsc0");
        // The state still moves on to 6, but RunProgramPass tests the quit flag right after this
        // pass, so state 6 does not run.
        if (!CGame::InitialiseCore())
            gAppGlobals.quit = 1;
        gShell.startupState = 6;
        break;
    case 6:
        ShowLoadingScreen(nullptr, nullptr, "loadsc0");
        gShell.startedFromMenu = 1;
        CFrontendMenu::RequestOpen();
        // On the first start the menu takes over the mode that SelectVideoMode found. Clearing the
        // flag lets later searches accept modes other than 640 x 480 x 16.
        if (GetFirstModeSearch()) {
            CFrontendMenu::SetPendingVideoMode(GetChosenVideoMode());
            CFrontendMenu::SetCurrentVideoMode(CFrontendMenu::GetPendingVideoMode());
            ClearFirstModeSearch();
        }
        gShell.startupState = 7;
        break;
    case 7:
        // A minimised window runs no menu frame, and so cannot have closed the menu either.
        if (os::GetWindowShowCommand(gPlatform.window) == os::SW_SHOWMINIMIZED)
            break;
        // The menu's frames are paced as the game's are, the processor given back between them.
        if (gShell.engineReady && CFrontendMenu::GetFrameLimiter() && !IsGameFrameDue()) {
            WaitForGameFrame();
            break;
        }
        DispatchAppEvent(AppEventFrontEndIdle, nullptr);
        // The load request is tested before the menu's visibility, so a load starts in this same
        // pass; a menu merely closed goes through state 8 on the next one.
        if (CFrontendMenu::IsLoadRequested())
            StartGameFromMenu();
        else if (!CFrontendMenu::IsVisible())
            gShell.startupState = 8;
        break;
    case 8:
        StartGameFromMenu();
        break;
    case 9:
        if (IsGameFrameDue()) {
            int32_t draw = 1;
            DispatchAppEvent(AppEventIdle, &draw);
        } else {
            WaitForGameFrame();
        }
        break;
    default:
        break;
    }
}

// Messages come first: a step runs only in a pass that finds the queue empty.
bool RunMessageLoopPass(uint64_t& exitCode)
{
    os::Message message;
    if (os::PeekMessage(message, true)) {
        // The quit message is not dispatched; its wParam is the code given to PostQuitMessage.
        if (message.message == os::WM_QUIT) {
            exitCode = message.wParam;
            return true;
        }
        os::TranslateMessage(message);
        os::DispatchMessage(message);
    } else if (gShell.appActive) {
        RunStartupStep();
    } else {
        // Inactive: the device comes back once the camera can begin an update again.
        if (kit::CameraBeginUpdate(CGame::renderCamera)) {
            // The update was begun only as a test, so it is ended at once.
            kit::CameraEndUpdate(CGame::renderCamera);
            gShell.appActive = 1;
            int32_t active = 1;
            DispatchAppEvent(AppEventActivate, &active);
        }
        // Without this wait an inactive program would spin through the loop.
        os::WaitMessage();
    }
    return false;
}

void RestartAfterLeavingLoop()
{
    ResetCheats();
    CPad::StopPadZeroShake();
    CGameAudio::SetMusicMode(3);
    CTimer::SyncPreviousTime();
    // A load keeps the current state and replaces the game here. A new game is only torn down
    // here, and state 8 starts it on a later pass.
    if (CFrontendMenu::IsLoadRequested()) {
        CGame::ShutdownForRestart();
        CGame::LoadSavedGame();
        CGameAudio::SetMusicMode(1);
        LoadSplashTexture(GetLevelSplashName(CGameLevel::GetCurrentLevel()));
        // Left on, the request would turn the next restart into a load as well.
        CFrontendMenu::SetLoadRequested(false);
    } else {
        // Only state 9 has a running game to shut down.
        if (gShell.startupState == 9)
            CGame::Shutdown();
        CTimer::SyncPreviousTime();
        gShell.startupState = 8;
    }
    // Must be cleared, or the next pass would leave the loop again at once.
    gShell.leaveLoop = 0;
}

namespace {

// What the program's start keeps for its end.
struct ProgramRun
{
    // Owned by this record until FreeArguments; the record is reset afterwards so no freed pointer
    // stays in it.
    char** arguments = nullptr;
    int32_t argumentCount = 0;
    // The user's own setting, read before StartProgram changes it and put back by EndProgram.
    os::StickyKeys savedStickyKeys;
    bool loopStarted = false;  // the message loop's outer pass has begun
};
ProgramRun gProgram;

}  // namespace

bool StartProgram(void* instance, const char* commandLine, int showCommand)
{
    os::SetSystemParameter(os::SystemParameter::ForegroundLockTimeout, 0, true);
    if (DispatchAppEvent(AppEventInitialise, nullptr) != AppEventHandled)
        return false;
    if (RegisterWindowClass(instance) == 0)
        return false;

    gProgram = ProgramRun{};
    gProgram.arguments = SplitCommandLine(commandLine, gProgram.argumentCount);
    // Starts at 1 because entry 0 is the program name. The same arguments are sent a second time
    // once the engine runs.
    for (int32_t i = 1; i < gProgram.argumentCount; ++i)
        DispatchAppEvent(AppEventArgumentBeforeStart, gProgram.arguments[i]);

    os::Window* window = CreateGameWindow(instance);
    if (!window) {
        FreeArguments(gProgram.arguments);
        gProgram = ProgramRun{};
        return false;
    }
    gPlatform.window = window;
    gPlatform.instance = instance;

    // The defaults go in first so that krv3.set, read at the end of the start-up, can replace
    // them.
    CInputBindings::ClearAll();
    CInputBindings::SetDefaultKeyboard();
    if (CreateDirectInput()) {
        CreateMouseDevice();
        InitialiseJoysticks();
    }
    // A second try, for when DirectInput or the mouse device could not be created above.
    if (!gPlatform.mouseDevice)
        CreateMouseDevice();
    CInputBindings::SetDefaultMouseOfDevice();

    os::SetWindowStyle(window, os::WS_POPUP);
    // SWP_FRAMECHANGED makes the system apply the new style to the window's frame; position, size
    // and order stay.
    os::SetWindowPos(window, 0, 0, 0, 0, os::SWP_NOSIZE | os::SWP_NOMOVE | os::SWP_NOZORDER | os::SWP_FRAMECHANGED);

    // A failed start undoes the window and the arguments here, because WinMain does not call
    // EndProgram in that case.
    if (DispatchAppEvent(AppEventStartEngine, window) != AppEventHandled) {
        os::DestroyWindow(window);
        gPlatform.window = nullptr;
        DispatchAppEvent(AppEventTerminate, nullptr);
        FreeArguments(gProgram.arguments);
        gProgram = ProgramRun{};
        return false;
    }
    for (int32_t i = 1; i < gProgram.argumentCount; ++i)
        DispatchAppEvent(AppEventArgumentAfterStart, gProgram.arguments[i]);
    AppRect rect{0, 0, gAppGlobals.windowWidth, gAppGlobals.windowHeight};
    DispatchAppEvent(AppEventResize, &rect);

    os::SetSystemParameter(os::SystemParameter::ScreenSaverActive, 0, true);
    os::SetSystemParameter(os::SystemParameter::PowerOffActive, 0, true);
    os::SetSystemParameter(os::SystemParameter::LowPowerActive, 0, true);
    // The setting must be read before it is overwritten below.
    os::GetStickyKeys(gProgram.savedStickyKeys);
    os::StickyKeys stickyKeysOff;
    stickyKeysOff.flags = os::SKF_TWOKEYSOFF;
    os::SetStickyKeys(stickyKeysOff);

    os::ShowWindow(window, showCommand);
    os::UpdateWindow(window);

    CFileAccess::SetDirToUserFiles();
    // When the file cannot be opened the default bindings stay.
    if (os::File* settings = CFileAccess::OpenFile("krv3.set", "rb")) {
        CInputBindings::LoadFromFile(settings);
        CFileAccess::CloseFile(settings);
    }
    CFileAccess::SetDir("");
    os::SetErrorMode(os::SEM_FAILCRITICALERRORS);
    return true;
}

bool RunProgramPass(uint64_t& exitCode)
{
    // Runs on the first pass and again after each restart. For a 640 x 480 window the mouse goes
    // to 320, 240.
    if (!gProgram.loopStarted) {
        gShell.engineReady = 1;
        SetMousePosition(gAppGlobals.windowWidth * 0.5f, gAppGlobals.windowHeight * 0.5f);
        gProgram.loopStarted = true;
    }
    bool quitMessage = false;
    // The quit flag may already be set before the first pass; no message is taken then.
    if (!gAppGlobals.quit && !gShell.leaveLoop) {
        quitMessage = RunMessageLoopPass(exitCode);
        if (!gAppGlobals.quit && !gShell.leaveLoop && !quitMessage)
            return true;
    }
    // The loop is left: for good, or to start again on a new game or a saved one.
    gShell.engineReady = 0;
    CFrontendMenu::UnloadTextures();
    gProgram.loopStarted = false;
    // A quit message wins over a request to restart.
    if (!gShell.leaveLoop || quitMessage)
        return false;
    RestartAfterLeavingLoop();
    return true;
}

// Takes down the game, the audio and the mode texts while the engine still stands, then the
// engine, the window and the application, and last gives the user's system settings back.
int EndProgram(uint64_t exitCode)
{
    if (gShell.startupState == 9)
        CGame::Shutdown();
    CGameAudio::Terminate();
    FreeVideoModeList();
    DispatchAppEvent(AppEventStopEngine, nullptr);
    os::DestroyWindow(gPlatform.window);
    gPlatform.window = nullptr;
    DispatchAppEvent(AppEventTerminate, nullptr);
    FreeArguments(gProgram.arguments);
    os::ShowCursor(true);
    os::SetStickyKeys(gProgram.savedStickyKeys);
    os::SetSystemParameter(os::SystemParameter::PowerOffActive, 1, true);
    os::SetSystemParameter(os::SystemParameter::LowPowerActive, 1, true);
    os::SetSystemParameter(os::SystemParameter::ScreenSaverActive, 1, true);
    os::SetErrorMode(0);
    gProgram = ProgramRun{};
    return static_cast<int>(exitCode);
}

int WinMain(void* instance, void*, const char* commandLine, int showCommand)
{
    if (!StartProgram(instance, commandLine, showCommand))
        return 0;
    // Stays 0 when the loop ends through the quit flag and not through a quit message.
    uint64_t exitCode = 0;
    while (RunProgramPass(exitCode)) {
    }
    return EndProgram(exitCode);
}
