// The window and platform layer: the start-up system probe, the user files folder, the window and
// its procedure, the keyboard translation into the game's key codes, the mouse and joysticks, the
// start-up movies, the video modes and the millisecond timer.
#pragma once

#include <cstdint>

struct CMouseDeviceState;

namespace os {
struct MouseState;
struct Movie;
struct Window;
}  // namespace os

// ---- what the system probe found --------------------------------------------------------------

struct JoystickConfig
{
    bool present = false;
    uint16_t vendorId = 0;
    uint16_t productId = 0;
    bool hasZAxis = false;
    bool hasRotationZAxis = false;
};

// The OS kind, the memory figures, the language and the content flags it finds are in
// core/SystemFacts.h.
extern int32_t gDirectXLevel;  // 0, 0x700, 0x800 or 0x801
extern JoystickConfig gJoystickConfig[2];
extern int16_t gMouseMoveX;  // client position of the last mouse move
extern int16_t gMouseMoveY;

// The movie player's event message, beside the window messages of the os layer.
enum : uint32_t
{
    WM_MOVIE_EVENT = 1037,
};

// ---- start-up -----------------------------------------------------------------------------------

// The application defaults, then the system probe; false stops the start-up.
bool InitialiseAppDefaults();
// The OS kind of a version record.
int32_t OsKindFromVersion(uint32_t platformId, uint32_t majorVersion, uint32_t minorVersion);
// The DirectX level the display interfaces stand for, with its debug output on a missing one.
int32_t GetDirectXLevel();
// Sets the language flags, the text language and the system language from the locale, and
// loads the text table of that language.
void InitialiseLanguage();
// The user files folder ("data" when the system has no documents folder), built on first use.
const char* GetUserFilesFolder();
// Forgets what the system probe found: the OS kind, the DirectX level, the memory figures, the
// language and content flags, the joystick configurations, the last mouse move and the user files
// folder are as the program starts with them.
void ResetSystemProbe();

// ---- the window -------------------------------------------------------------------------------

uint16_t RegisterWindowClass(void* instance);
os::Window* CreateGameWindow(void* instance);
int64_t MainWndProc(os::Window* window, uint32_t message, uint64_t wParam, int64_t lParam);
// The game's key code of a key message (1056 when it has none); true when it has one.
bool TranslateKey(uint64_t virtualKey, int64_t lParam, int32_t& code);
// The keyboard handler's operations: the key's entry of the pads' keyboard record goes to 255
// (down) or 0 (up); a character key going down is also typed to the cheats.
void KeyDown(int32_t code);
void KeyUp(int32_t code);
// Splits the command line into arguments in one allocation (free it with FreeArguments); the
// first argument is the program name.
char** SplitCommandLine(const char* commandLine, int32_t& count);
void FreeArguments(char** arguments);
void SetMousePosition(float x, float y);
// What the front-end menu asks of the window layer (src/game hands them to it): the system cursor
// to the middle of the client area, where the window layer and the menu take it to be; the quit
// request to the platform event layer; the buttons of the first joystick, 0 when there is none.
void CentreMenuCursor();
void RequestQuitFromMenu();
int32_t MenuJoystickButtonCount();
uint32_t GetMillisecondTime();
bool IsAppActive();
// Takes every waiting message without waiting: WM_QUIT sets quit, others go to MainWndProc.
void ProcessPendingMessages();

// ---- mouse and joysticks ----------------------------------------------------------------------

bool CreateDirectInput();
bool CreateMouseDevice();
// 0 when the state was read, 1 when there is no mouse device, -1 when the read failed.
int32_t ReadMouseState(os::MouseState& state);
void ReleaseDirectInput();
void InitialiseJoysticks();
void PollJoystick(int32_t index);
// The pads' read of the system mouse while the program is active, creating the device first when
// there is none. False when the program is inactive, there is no device or the read failed.
bool ReadMouseForPads(CMouseDeviceState& state);

// ---- video modes ------------------------------------------------------------------------------

// One text per video mode of the kit's current subsystem, null for modes not offered.
char** GetVideoModeList();
void FreeVideoModeList();
int32_t GetVideoModeCount();
int32_t GetChosenVideoMode();
void ResetVideoModeSearch();  // the first mode search flag back on, no mode chosen
bool GetFirstModeSearch();    // on until start-up state 6 clears it
void ClearFirstModeSearch();
bool SelectVideoMode();
// The lowest refresh rate of 60 Hz or more of the adapter's modes of that size and depth; 0 for
// the adapter's default; -1 when none matches.
int32_t ChooseRefreshRate(int32_t width, int32_t height, int32_t depth);
void ChangeVideoMode(int32_t modeIndex);

// ---- start-up movies --------------------------------------------------------------------------

// The start-up movie being played, null when none is.
extern os::Movie* gStartupMovie;

void PlayMovie(int32_t showCommand, const char* path);
void StopMovie();
void ReleaseMovie();
// True while a movie was opened and not yet released.
bool IsMoviePlaying();
// Takes every queued movie event; a completion moves the start-up state 2 to 3 and 4 to 5.
void HandleMovieEvents();
