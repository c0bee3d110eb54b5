// The operating-system stand-in: window, message queue, keyboard, cursor, time and the system's
// settings and facts.
//
// Game code talks to the system only through this header (and Input.h, Movie.h beside it). The
// backend behind it is chosen once, by os::Startup, from the environment variable
// KRV3_OS_BACKEND ("sdl", the default, or "null"). The SDL backend opens a real window (SDL's
// offscreen driver when there is no display) and turns SDL's events into the window messages
// below; the null backend opens nothing and carries a message queue that tests fill.
//
// Windows concepts that the game was written against keep their numbers here: message numbers
// and parameters, virtual-key codes with the extended-key bit, show commands and styles.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace os {

enum class BackendKind : uint8_t
{
    Sdl,
    Null,
};

// Window messages keep the numbers the game's window procedure was written against.
enum : uint32_t
{
    WM_NULL = 0x0000,
    WM_DESTROY = 0x0002,
    WM_SIZE = 0x0005,
    WM_ACTIVATE = 0x0006,
    WM_SETFOCUS = 0x0007,
    WM_KILLFOCUS = 0x0008,
    WM_CLOSE = 0x0010,
    WM_QUIT = 0x0012,
    WM_ACTIVATEAPP = 0x001C,
    WM_SETCURSOR = 0x0020,
    WM_WINDOWPOSCHANGED = 0x0047,
    WM_KEYDOWN = 0x0100,
    WM_KEYUP = 0x0101,
    WM_CHAR = 0x0102,
    WM_SYSKEYDOWN = 0x0104,
    WM_SYSKEYUP = 0x0105,
    WM_SYSCHAR = 0x0106,
    WM_TIMER = 0x0113,
    WM_MOUSEMOVE = 0x0200,
    WM_LBUTTONDOWN = 0x0201,
    WM_LBUTTONUP = 0x0202,
    WM_RBUTTONDOWN = 0x0204,
    WM_RBUTTONUP = 0x0205,
    WM_MBUTTONDOWN = 0x0207,
    WM_MBUTTONUP = 0x0208,
    WM_MOUSEWHEEL = 0x020A,
    WM_SIZING = 0x0214,
    WM_USER = 0x0400,
};

// WM_SIZE's wParam.
enum : uint32_t
{
    SIZE_RESTORED = 0,
    SIZE_MINIMIZED = 1,
    SIZE_MAXIMIZED = 2,
};

// Mouse-message wParam bits.
enum : uint32_t
{
    MK_LBUTTON = 0x0001,
    MK_RBUTTON = 0x0002,
    MK_MBUTTON = 0x0010,
};

// Show commands (ShowWindow, and the placement's show command).
enum : int
{
    SW_HIDE = 0,
    SW_SHOWNORMAL = 1,
    SW_SHOWMINIMIZED = 2,
    SW_SHOWMAXIMIZED = 3,
    SW_SHOW = 5,
    SW_MINIMIZE = 6,
    SW_RESTORE = 9,
    SW_SHOWDEFAULT = 10,
};

// Window styles, class styles and SetWindowPos flags.
enum : uint32_t
{
    WS_OVERLAPPEDWINDOW = 0x00CF0000,
    WS_CLIPCHILDREN = 0x02000000,
    WS_CLIPSIBLINGS = 0x04000000,
    WS_CHILD = 0x40000000,
    WS_POPUP = 0x80000000,

    CS_BYTEALIGNWINDOW = 0x2000,

    SWP_NOSIZE = 0x0001,
    SWP_NOMOVE = 0x0002,
    SWP_NOZORDER = 0x0004,
    SWP_FRAMECHANGED = 0x0020,
};

// Virtual-key codes. Keyboard messages carry the generic Shift, Ctrl and Alt codes; the key-state
// query also answers for the left and right keys.
enum : uint32_t
{
    VK_BACK = 0x08,
    VK_TAB = 0x09,
    VK_CLEAR = 0x0C,
    VK_RETURN = 0x0D,
    VK_SHIFT = 0x10,
    VK_CONTROL = 0x11,
    VK_MENU = 0x12,
    VK_PAUSE = 0x13,
    VK_CAPITAL = 0x14,
    VK_ESCAPE = 0x1B,
    VK_SPACE = 0x20,
    VK_PRIOR = 0x21,
    VK_NEXT = 0x22,
    VK_END = 0x23,
    VK_HOME = 0x24,
    VK_LEFT = 0x25,
    VK_UP = 0x26,
    VK_RIGHT = 0x27,
    VK_DOWN = 0x28,
    VK_SNAPSHOT = 0x2C,
    VK_INSERT = 0x2D,
    VK_DELETE = 0x2E,
    VK_LWIN = 0x5B,
    VK_RWIN = 0x5C,
    VK_APPS = 0x5D,
    VK_NUMPAD0 = 0x60,
    VK_MULTIPLY = 0x6A,
    VK_ADD = 0x6B,
    VK_SUBTRACT = 0x6D,
    VK_DECIMAL = 0x6E,
    VK_DIVIDE = 0x6F,
    VK_F1 = 0x70,
    VK_F10 = 0x79,
    VK_F12 = 0x7B,
    VK_NUMLOCK = 0x90,
    VK_SCROLL = 0x91,
    VK_LSHIFT = 0xA0,
    VK_RSHIFT = 0xA1,
    VK_LCONTROL = 0xA2,
    VK_RCONTROL = 0xA3,
    VK_LMENU = 0xA4,
    VK_RMENU = 0xA5,
    VK_OEM_1 = 0xBA,       // ;
    VK_OEM_PLUS = 0xBB,    // =
    VK_OEM_COMMA = 0xBC,   // ,
    VK_OEM_MINUS = 0xBD,   // -
    VK_OEM_PERIOD = 0xBE,  // .
    VK_OEM_2 = 0xBF,       // /
    VK_OEM_3 = 0xC0,       // `
    VK_OEM_4 = 0xDB,       // [
    VK_OEM_5 = 0xDC,       // backslash
    VK_OEM_6 = 0xDD,       // ]
    VK_OEM_7 = 0xDE,       // '
};

// Bits of a keyboard message's lParam.
enum : int64_t
{
    KEY_EXTENDED = int64_t(1) << 24,     // the right-hand Ctrl and Alt, the cursor block, numeric Enter and /
    KEY_ALT_CONTEXT = int64_t(1) << 29,  // Alt was down
    KEY_WAS_DOWN = int64_t(1) << 30,     // the key was already down (auto-repeat)
    KEY_RELEASED = int64_t(1) << 31,     // the message is a release
};

struct Window;  // opaque; owned by the backend

struct Message
{
    Window* window = nullptr;
    uint32_t message = WM_NULL;
    uint64_t wParam = 0;
    int64_t lParam = 0;
};

// The proposed window rectangle of WM_SIZING, whose lParam points at one.
struct WindowRect
{
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

using WindowProcedure = int64_t (*)(Window* window, uint32_t message, uint64_t wParam, int64_t lParam);

struct WindowClass
{
    const char* name = nullptr;
    uint32_t style = 0;
    WindowProcedure procedure = nullptr;
    bool arrowCursor = true;
    bool background = false;  // no background brush: the game draws every pixel
    bool menu = false;
};

// ---- lifetime ---------------------------------------------------------------------------------

// Chooses the backend from KRV3_OS_BACKEND and starts it. False when the backend cannot start.
// It also reads the settings of a run with no one at the machine: KRV3_FRAMES, KRV3_KEYS,
// KRV3_CLOCK_STEP_MS (see the time functions) and KRV3_DEBUG_OUTPUT (OutputDebugString).
bool Startup();
// Chooses the backend explicitly (tests). Any running backend is shut down first, and every
// recorded setting (key states, system parameters, error mode, cursor) returns to its default.
bool StartupWith(BackendKind kind);
void Shutdown();
BackendKind CurrentBackend();

// ---- windows ----------------------------------------------------------------------------------

// Registers a window class; returns its atom, 0 when the name is missing or already registered.
uint16_t RegisterClass(const WindowClass& windowClass);
// Creates a window of a registered class whose client area is clientWidth x clientHeight, hidden
// until ShowWindow. Null when the class is unknown or the backend cannot make the window.
Window* CreateWindowOfClass(const char* className, const char* title, uint32_t style, int clientWidth,
                            int clientHeight);
// Creates a window of no class (messages to it get the default handling only).
Window* CreateWindow(const char* title, int width, int height);
void DestroyWindow(Window* window);
// Shows, hides, minimises or maximises the window by show command (true and false still mean
// show and hide).
void ShowWindow(Window* window, int showCommand);
void UpdateWindow(Window* window);
// The show command of the window's placement: SW_SHOWMINIMIZED while minimised, SW_SHOWMAXIMIZED
// while maximised, SW_SHOWNORMAL otherwise (also while hidden).
int GetWindowShowCommand(const Window* window);
void SetWindowStyle(Window* window, uint32_t style);
uint32_t GetWindowStyle(const Window* window);
// Moves or resizes the window as the SWP_ flags allow; the size is the client size.
bool SetWindowPos(Window* window, int x, int y, int width, int height, uint32_t flags);
void GetClientSize(const Window* window, int& width, int& height);
void SetFocus(Window* window);
// The backend's own handle of the window, for the other stand-ins' backends only
// (the render kit's OpenGL device needs it to make its context). Null for the null backend.
void* NativeWindowHandle(Window* window);

// ---- the message queue ------------------------------------------------------------------------

// Takes the next waiting message (removing it when `remove`); false when none waits.
// The SDL backend first turns pending SDL events into messages.
bool PeekMessage(Message& out, bool remove);
// Blocks until a message waits (or the timeout in milliseconds passes; negative waits for ever).
void WaitMessage(int timeoutMs = -1);
// Counts a frame shown in a window (the render kit calls it for each frame it shows). With
// KRV3_FRAMES=N set at start-up, the first window is asked to close once N frames were shown.
void NoteFrameShown();
// The frames shown since the backend started (the count KRV3_FRAMES and KRV3_KEYS go by).
long FramesShown();
void PostMessage(Window* window, uint32_t message, uint64_t wParam, int64_t lParam);
void PostQuitMessage(int exitCode);
// Queues the character message of a key-down message whose key has a character. True when it did.
bool TranslateMessage(const Message& message);
// Calls the window procedure of the message's window (the default handling for a window of no
// class); 0 for a message of no window.
int64_t DispatchMessage(const Message& message);
// Calls the window's procedure at once.
int64_t SendMessage(Window* window, uint32_t message, uint64_t wParam, int64_t lParam);
// The default handling: WM_CLOSE destroys the window; everything else answers 0.
int64_t DefWindowProc(Window* window, uint32_t message, uint64_t wParam, int64_t lParam);

// ---- keyboard ---------------------------------------------------------------------------------

// Presses or releases a key: records its state and queues its keyboard message to the window
// (WM_SYSKEYDOWN / WM_SYSKEYUP while Alt is down, for Alt itself and for F10). Pass the left or
// right code of Shift, Ctrl and Alt; the message carries the generic code, with the extended bit
// for the right Ctrl and Alt. The backends call it for the real keyboard; tests call it directly.
void InjectKey(Window* window, uint32_t virtualKey, bool down, bool extended);
// True while the key is down (VK_SHIFT, VK_CONTROL and VK_MENU: either of the pair).
bool IsKeyDown(uint32_t virtualKey);
// The unshifted character of a key on the keyboard's layout (capitals for letters), 0 for none.
uint32_t MapVirtualKeyToChar(uint32_t virtualKey);

// ---- mouse cursor and capture -----------------------------------------------------------------

void SetCapture(Window* window);
void ReleaseCapture();
Window* GetCapture();
// Lets the cursor leave the window again.
void ReleaseCursorClip();
// Raises (true) or lowers the cursor's display count; the cursor shows while it is 0 or more.
// Returns the new count.
int ShowCursor(bool show);
// Moves the cursor to a client point of the window.
void SetCursorPos(Window* window, int x, int y);
// Queue the mouse's window messages and feed the mouse device (Input.h). The backends call these
// for the real mouse; tests call them directly.
void InjectMouseMove(Window* window, int x, int y, int deltaX, int deltaY);
void InjectMouseButton(Window* window, int button, bool down, int x, int y);  // 0 left, 1 right, 2 middle, 3 fourth
void InjectMouseWheel(Window* window, int delta);                             // 120 a notch

// ---- system settings (recorded and given back; they change nothing on this system) -------------

enum class SystemParameter : uint8_t
{
    ForegroundLockTimeout,
    ScreenSaverActive,
    PowerOffActive,
    LowPowerActive,
};

// Sticky-keys settings: an 8-byte record of its size and its flags.
struct StickyKeys
{
    uint32_t size = 8;
    uint32_t flags = 0;
};

enum : uint32_t
{
    SKF_STICKYKEYSON = 0x0001,
    SKF_AVAILABLE = 0x0002,
    SKF_HOTKEYACTIVE = 0x0004,
    SKF_TWOKEYSOFF = 0x0100,
};

bool SetSystemParameter(SystemParameter parameter, uint32_t value, bool broadcast);
uint32_t GetSystemParameter(SystemParameter parameter);
// False when the record's size is not 8.
bool GetStickyKeys(StickyKeys& keys);
bool SetStickyKeys(const StickyKeys& keys);

enum : uint32_t
{
    SEM_FAILCRITICALERRORS = 0x0001,
};
// Sets the error mode; returns the one it replaces.
uint32_t SetErrorMode(uint32_t mode);

// ---- time -------------------------------------------------------------------------------------

// With KRV3_CLOCK_STEP_MS=n (1 to 1000) set at start-up, every clock below is one fixed clock that
// starts at 0 and moves only by n ms for each frame shown (NoteFrameShown), for each look at the
// message queue (PeekMessage) while a movie plays, and by the timeout of each timed wait
// (WaitMessage), which then passes at once: a run given the same input reads the
// same times at every point, however fast the machine ran it. The performance counter then
// counts microseconds, and the system's local time (GetLocalTime) starts on a fixed date.
//
// Milliseconds since the stand-in started, wrapping at 2^32.
uint32_t GetMillisecondTime();
// Raise and lower the timer's resolution (milliseconds); nested, as many ends as begins.
void TimeBeginPeriod(uint32_t milliseconds);
void TimeEndPeriod(uint32_t milliseconds);
// The finest period asked for and not yet ended, 0 when none.
uint32_t CurrentTimerPeriod();
// The high-resolution counter and its frequency in counts per second.
uint64_t GetPerformanceCounter();
uint64_t GetPerformanceFrequency();
// The null backend's time moves only when a test moves it.
void AdvanceNullTime(uint32_t milliseconds);

struct LocalTime
{
    uint16_t year = 0;
    uint16_t month = 0;      // 1..12
    uint16_t dayOfWeek = 0;  // 0 Sunday .. 6
    uint16_t day = 0;        // 1..31
    uint16_t hour = 0;
    uint16_t minute = 0;
    uint16_t second = 0;
    uint16_t milliseconds = 0;
    uint16_t dayOfYear = 0;  // 1..366
};

// The system's local date and time; false when there is none. The null backend (and the stand-in
// before it is started) has none unless a test set one. On the fixed clock it is Saturday 2 June
// 2001, 14:25:36.000 at the clock's start, and moves with the clock.
bool GetLocalTime(LocalTime& time);
// The null backend's local time from now on; null takes it away again.
void SetNullLocalTime(const LocalTime* time);
// The date of a moment (seconds since the start of 1970, UTC) in the local time zone, written in
// the user's short date form: that of the locale LC_ALL, LC_TIME or LANG names (the first set),
// or of the "C" locale when none is set or the named one is not installed. Empty when the moment
// cannot be converted.
std::string FormatShortDate(int64_t seconds);

// ---- system facts -----------------------------------------------------------------------------

enum : uint32_t
{
    PLATFORM_WIN32_WINDOWS = 1,  // the consumer family
    PLATFORM_WIN32_NT = 2,
};

struct VersionInfo
{
    uint32_t platformId = PLATFORM_WIN32_NT;
    uint32_t majorVersion = 10;
    uint32_t minorVersion = 0;
};

// This system answers as the NT family, version 10.0; the null backend answers what a test set.
VersionInfo GetVersion();
void SetNullVersion(const VersionInfo& version);

// Language identifiers: the primary language in the low 10 bits, the sub-language above them
// (7 German, 9 English, 10 Spanish, 12 French, 16 Italian, ...). They come from the environment's
// locale: the system's from LC_ALL or LANG, the user's and the keyboard's from LC_ALL,
// LC_MESSAGES or LANG. An unset or "C" locale is English (United States).
uint16_t GetSystemDefaultLangId();
uint16_t GetUserDefaultLangId();
uint16_t GetKeyboardLayoutLangId();
// The identifier of one locale name such as "de_AT.UTF-8".
uint16_t LangIdFromLocaleName(const char* name);

struct MemoryStatus
{
    uint64_t totalPhysical = 0;
    uint64_t availablePhysical = 0;
    uint64_t totalVirtual = 0;  // the process's address space
    uint64_t availableVirtual = 0;
};

MemoryStatus GetMemoryStatus();

// ---- folders ----------------------------------------------------------------------------------

// The user's documents folder: the XDG documents folder, else the home folder's "Documents";
// each only when it exists. False when there is none. (Files.h creates and tests folders.)
bool GetDocumentsFolder(std::string& folder);

// ---- message boxes ----------------------------------------------------------------------------

enum : uint32_t
{
    MB_OK = 0x0000,
    MB_ICONERROR = 0x0010,
};

// Shows a message box and waits for it: SDL's when there is a window and a display, else the
// caption and text go to standard error. Returns 1 (OK).
int MessageBox(Window* window, const char* text, const char* caption, uint32_t type);
// The same with 16-bit texts (zero-terminated).
int MessageBoxWide(Window* window, const char16_t* text, const char16_t* caption, uint32_t type);

struct MessageBoxRecord
{
    std::string caption;
    std::string text;
};
// Every message box shown since the backend started, oldest first (tests read it).
const std::vector<MessageBoxRecord>& MessageBoxLog();

// ---- the debugger's channel -------------------------------------------------------------------

// A text for a debugger watching the program: written to standard error as it is while
// KRV3_DEBUG_OUTPUT was set at start-up (a run that keeps what the program tells its debugger),
// else dropped, as with no debugger attached.
void OutputDebugString(const char* text);

// ---- environment ------------------------------------------------------------------------------

// The value of a stand-in setting (KRV3_...), or null when unset or empty.
const char* GetSetting(const char* name);

}  // namespace os
