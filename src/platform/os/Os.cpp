#include "platform/os/Os.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <memory>

#include "platform/os/OsBackend.h"

namespace os {

namespace {

constexpr long kMaxClockStepMs = 1000;
constexpr uint64_t kFixedClockFrequency = 1000000;  // the fixed clock counts microseconds

struct RegisteredClass
{
    std::string name;
    WindowClass windowClass;
};

// A key of KRV3_KEYS: pressed once `frame` frames were shown, released once `hold` more were.
struct ScriptedKey
{
    long frame = 0;
    long hold = 1;
    uint32_t virtualKey = 0;
    bool extended = false;
    long pressedAt = -1;  // frames shown when it went down, -1 while it has not
};

// A key's release held back until a frame was shown, with the message it makes then.
struct HeldRelease
{
    uint32_t sidedKey = 0;
    Message message;
};

// Everything the stand-in records on top of its backend; reset whenever a backend starts.
struct State
{
    std::deque<Message> queue;
    std::vector<RegisteredClass> classes;
    bool keys[256] = {};
    Window* capture = nullptr;
    int cursorCount = 0;
    uint32_t parameters[4] = {200000, 1, 1, 1};
    StickyKeys stickyKeys{8, SKF_AVAILABLE | SKF_HOTKEYACTIVE};
    uint32_t errorMode = 0;
    std::vector<uint32_t> timerPeriods;
    std::vector<MessageBoxRecord> messageBoxes;
    std::vector<Window*> windows;  // oldest first
    long frameLimit = -1;          // frames shown before the first window is asked to close
    long framesShown = 0;
    bool closeAsked = false;
    std::vector<ScriptedKey> scriptedKeys;  // of KRV3_KEYS, in the order given; done ones removed
    bool pressedSinceFrame[256] = {};       // went down since the last frame shown
    std::vector<HeldRelease> heldReleases;
    // The fixed-step clock of KRV3_CLOCK_STEP_MS: 0 while the backend's own clock runs.
    uint32_t clockStepMs = 0;
    uint64_t clockMicroseconds = 0;  // the fixed clock's time since the start
    bool debugOutput = false;        // KRV3_DEBUG_OUTPUT: the debugger's channel goes to standard error
};

std::unique_ptr<Backend> gBackend;
BackendKind gKind = BackendKind::Null;
State gState;
VersionInfo gNullVersion;
bool gHasNullLocalTime = false;
LocalTime gNullLocalTime;

Backend& Current()
{
    // A call before Startup gets the null backend, so nothing here ever dereferences null.
    if (!gBackend)
        StartupWith(BackendKind::Null);
    return *gBackend;
}

const WindowClass* FindClass(const char* name)
{
    for (const RegisteredClass& entry : gState.classes) {
        if (entry.name == name)
            return &entry.windowClass;
    }
    return nullptr;
}

// The left or right key that a generic Shift, Ctrl or Alt code stands for.
uint32_t SidedKey(uint32_t virtualKey, bool extended)
{
    switch (virtualKey) {
    case VK_SHIFT:
        return VK_LSHIFT;
    case VK_CONTROL:
        return extended ? VK_RCONTROL : VK_LCONTROL;
    case VK_MENU:
        return extended ? VK_RMENU : VK_LMENU;
    default:
        return virtualKey;
    }
}

uint32_t GenericKey(uint32_t virtualKey)
{
    switch (virtualKey) {
    case VK_LSHIFT:
    case VK_RSHIFT:
        return VK_SHIFT;
    case VK_LCONTROL:
    case VK_RCONTROL:
        return VK_CONTROL;
    case VK_LMENU:
    case VK_RMENU:
        return VK_MENU;
    default:
        return virtualKey;
    }
}

void AppendUtf8(std::string& out, uint32_t code)
{
    if (code < 0x80) {
        out += char(code);
    } else if (code < 0x800) {
        out += char(0xC0 | (code >> 6));
        out += char(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += char(0xE0 | (code >> 12));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    } else {
        out += char(0xF0 | (code >> 18));
        out += char(0x80 | ((code >> 12) & 0x3F));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    }
}

std::string WideToUtf8(const char16_t* text)
{
    std::string out;
    if (!text)
        return out;
    for (size_t i = 0; text[i] != 0; ++i) {
        uint32_t code = text[i];
        if (code >= 0xD800 && code < 0xDC00 && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
            code = 0x10000 + ((code - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        }
        AppendUtf8(out, code);
    }
    return out;
}

struct KeyName
{
    const char* name;
    uint32_t virtualKey;
    bool extended;
};

constexpr KeyName kKeyNames[] = {
    {"return", VK_RETURN, false}, {"enter", VK_RETURN, false},     {"escape", VK_ESCAPE, false},
    {"esc", VK_ESCAPE, false},    {"space", VK_SPACE, false},      {"tab", VK_TAB, false},
    {"backspace", VK_BACK, false}, {"pause", VK_PAUSE, false},     {"up", VK_UP, true},
    {"down", VK_DOWN, true},      {"left", VK_LEFT, true},         {"right", VK_RIGHT, true},
    {"home", VK_HOME, true},      {"end", VK_END, true},           {"pageup", VK_PRIOR, true},
    {"pagedown", VK_NEXT, true},  {"insert", VK_INSERT, true},     {"delete", VK_DELETE, true},
    {"shift", VK_LSHIFT, false},  {"ctrl", VK_LCONTROL, false},    {"alt", VK_LMENU, false},
    {"rshift", VK_RSHIFT, false}, {"rctrl", VK_RCONTROL, true},
};

// The key of a name of KRV3_KEYS (a letter, a digit, F1 to F12 or one of kKeyNames, without
// regard to case); false for any other.
bool KeyOfName(const std::string& name, uint32_t& virtualKey, bool& extended)
{
    std::string lower;
    for (char c : name)
        lower += char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    extended = false;
    if (lower.size() == 1 && ((lower[0] >= 'a' && lower[0] <= 'z') || (lower[0] >= '0' && lower[0] <= '9'))) {
        virtualKey = uint32_t(lower[0] >= 'a' ? lower[0] - 'a' + 'A' : lower[0]);
        return true;
    }
    if ((lower.size() == 2 || lower.size() == 3) && lower[0] == 'f') {
        const int number = std::atoi(lower.c_str() + 1);
        if (number >= 1 && number <= 12 && lower.find_first_not_of("0123456789", 1) == std::string::npos) {
            virtualKey = VK_F1 + uint32_t(number - 1);
            return true;
        }
    }
    for (const KeyName& key : kKeyNames) {
        if (lower == key.name) {
            virtualKey = key.virtualKey;
            extended = key.extended;
            return true;
        }
    }
    return false;
}

// "frame:key,frame:key:hold,...": each entry a frame count (0 to 10^9), a key name and, if given,
// the frames it is held for (1 to 10^6, 1 when not given). An entry that does not read so is left
// out and named on standard error.
std::vector<ScriptedKey> ReadScriptedKeys(const char* text)
{
    std::vector<ScriptedKey> keys;
    std::string entry;
    const auto take = [&keys](const std::string& item) {
        const size_t colon = item.find(':');
        const size_t second = colon == std::string::npos ? std::string::npos : item.find(':', colon + 1);
        char* end = nullptr;
        const long frame = colon == std::string::npos ? -1 : std::strtol(item.c_str(), &end, 10);
        long hold = 1;
        bool holdRead = true;
        if (second != std::string::npos) {
            char* holdEnd = nullptr;
            hold = std::strtol(item.c_str() + second + 1, &holdEnd, 10);
            holdRead = second + 1 < item.size() && *holdEnd == '\0' && hold >= 1 && hold <= 1000000L;
        }
        const std::string name = second == std::string::npos ? item.substr(colon + 1)
                                                             : item.substr(colon + 1, second - colon - 1);
        ScriptedKey key;
        if (colon == 0 || colon == std::string::npos || end != item.c_str() + colon || frame < 0 ||
            frame > 1000000000L || !holdRead || !KeyOfName(name, key.virtualKey, key.extended)) {
            std::fprintf(stderr, "KRV3_KEYS: \"%s\" is not a frame and a key; left out\n", item.c_str());
            return;
        }
        key.frame = frame;
        key.hold = hold;
        keys.push_back(key);
    };
    for (const char* c = text; ; ++c) {
        if (*c == ',' || *c == '\0') {
            if (!entry.empty())
                take(entry);
            entry.clear();
            if (*c == '\0')
                break;
        } else if (*c != ' ') {
            entry += *c;
        }
    }
    return keys;
}

// Presses the scripted keys whose frame has come and releases those held for their frames, into
// the first window.
void RunScriptedKeys()
{
    if (gState.scriptedKeys.empty() || gState.windows.empty())
        return;
    Window* window = gState.windows.front();
    std::vector<ScriptedKey>& keys = gState.scriptedKeys;
    for (ScriptedKey& key : keys) {
        if (key.pressedAt < 0 && gState.framesShown >= key.frame) {
            key.pressedAt = gState.framesShown;
            InjectKey(window, key.virtualKey, true, key.extended);
        } else if (key.pressedAt >= 0 && gState.framesShown >= key.pressedAt + key.hold) {
            InjectKey(window, key.virtualKey, false, key.extended);
            key.frame = -1;  // done
        }
    }
    std::erase_if(keys, [](const ScriptedKey& key) { return key.frame < 0; });
}

void UpdateGenericKeys()
{
    gState.keys[VK_SHIFT] = gState.keys[VK_LSHIFT] || gState.keys[VK_RSHIFT];
    gState.keys[VK_CONTROL] = gState.keys[VK_LCONTROL] || gState.keys[VK_RCONTROL];
    gState.keys[VK_MENU] = gState.keys[VK_LMENU] || gState.keys[VK_RMENU];
}

// A held release goes out now: the key is up from here on.
void DeliverHeldRelease(size_t index)
{
    const HeldRelease held = gState.heldReleases[index];
    gState.heldReleases.erase(gState.heldReleases.begin() + std::ptrdiff_t(index));
    gState.keys[held.sidedKey] = false;
    UpdateGenericKeys();
    QueueMessage(held.message);
}

}  // namespace

Backend& CurrentBackendObject()
{
    return Current();
}

void QueueMessage(const Message& message)
{
    gState.queue.push_back(message);
}

// ---- lifetime ---------------------------------------------------------------------------------

bool Startup()
{
    const char* choice = GetSetting("KRV3_OS_BACKEND");
    const bool started = StartupWith(choice && std::strcmp(choice, "null") == 0 ? BackendKind::Null : BackendKind::Sdl);
    // A headless run lasts KRV3_FRAMES frames shown; at the next pass of the message loop that
    // finds no message waiting, the first window is closed as if by its user.
    if (const char* frames = GetSetting("KRV3_FRAMES"))
        gState.frameLimit = std::strtol(frames, nullptr, 10);
    // Keys pressed at given frames: a run with no person at the keyboard (KRV3_KEYS).
    if (const char* keys = GetSetting("KRV3_KEYS"))
        gState.scriptedKeys = ReadScriptedKeys(keys);
    // A clock that moves only by a fixed step for each frame shown and by the time each wait asks
    // for (KRV3_CLOCK_STEP_MS), so that a run given the same input sees the same times at every
    // point, however fast the machine ran it.
    if (const char* step = GetSetting("KRV3_CLOCK_STEP_MS")) {
        char* end = nullptr;
        const long ms = std::strtol(step, &end, 10);
        if (*end != '\0' || ms < 1 || ms > kMaxClockStepMs)
            std::fprintf(stderr, "KRV3_CLOCK_STEP_MS: \"%s\" is not 1 to %ld ms; the system's clock runs\n", step,
                         kMaxClockStepMs);
        else
            gState.clockStepMs = static_cast<uint32_t>(ms);
    }
    gState.debugOutput = GetSetting("KRV3_DEBUG_OUTPUT") != nullptr;
    return started;
}

bool StartupWith(BackendKind kind)
{
    Shutdown();
    std::unique_ptr<Backend> backend(kind == BackendKind::Sdl ? CreateSdlBackend() : CreateNullBackend());
    if (!backend->Start())
        return false;
    gBackend = std::move(backend);
    gKind = kind;
    return true;
}

void Shutdown()
{
    ResetInputState();
    ResetMovieState();
    if (gBackend) {
        gBackend->Stop();
        gBackend.reset();
    }
    gState = State{};
    gNullVersion = VersionInfo{};
    gHasNullLocalTime = false;
}

BackendKind CurrentBackend()
{
    return gKind;
}

// ---- windows ----------------------------------------------------------------------------------

uint16_t RegisterClass(const WindowClass& windowClass)
{
    if (!windowClass.name || !*windowClass.name || FindClass(windowClass.name))
        return 0;
    gState.classes.push_back(RegisteredClass{windowClass.name, windowClass});
    gState.classes.back().windowClass.name = gState.classes.back().name.c_str();
    return static_cast<uint16_t>(0xC000 + gState.classes.size());
}

Window* CreateWindowOfClass(const char* className, const char* title, uint32_t style, int clientWidth, int clientHeight)
{
    const WindowClass* windowClass = className ? FindClass(className) : nullptr;
    if (!windowClass || clientWidth <= 0 || clientHeight <= 0)
        return nullptr;
    WindowProcedure procedure = windowClass->procedure;
    Window* window = Current().CreateWindow(title, clientWidth, clientHeight);
    if (!window)
        return nullptr;
    gState.windows.push_back(window);
    window->procedure = procedure;
    window->style = style;
    return window;
}

Window* CreateWindow(const char* title, int width, int height)
{
    Window* window = Current().CreateWindow(title, width, height);
    if (window) {
        gState.windows.push_back(window);
        window->style = WS_OVERLAPPEDWINDOW;
    }
    return window;
}

void DestroyWindow(Window* window)
{
    if (!window)
        return;
    if (gState.capture == window)
        gState.capture = nullptr;
    // Messages still queued for the window would reach a procedure through a dangling pointer.
    std::erase_if(gState.queue, [window](const Message& message) { return message.window == window; });
    for (const HeldRelease& held : gState.heldReleases)
        if (held.message.window == window)
            gState.keys[held.sidedKey] = false;
    std::erase_if(gState.heldReleases, [window](const HeldRelease& held) { return held.message.window == window; });
    UpdateGenericKeys();
    std::erase(gState.windows, window);
    Current().DestroyWindow(window);
}

void ShowWindow(Window* window, int showCommand)
{
    if (window)
        Current().ShowWindow(window, showCommand);
}

void UpdateWindow(Window*)
{
    // The game draws the whole client area itself each frame; there is nothing to repaint.
}

int GetWindowShowCommand(const Window* window)
{
    return window ? window->placement : SW_SHOWNORMAL;
}

void SetWindowStyle(Window* window, uint32_t style)
{
    if (!window)
        return;
    window->style = style;
}

uint32_t GetWindowStyle(const Window* window)
{
    return window ? window->style : 0;
}

bool SetWindowPos(Window* window, int, int, int width, int height, uint32_t flags)
{
    if (!window)
        return false;
    if (flags & SWP_FRAMECHANGED)
        Current().SetBorderless(window, (window->style & WS_POPUP) != 0);
    if (!(flags & SWP_NOSIZE) && width > 0 && height > 0)
        Current().SetClientSize(window, width, height);
    return true;
}

void GetClientSize(const Window* window, int& width, int& height)
{
    width = height = 0;
    if (window)
        Current().GetClientSize(window, width, height);
}

void SetFocus(Window* window)
{
    if (window)
        Current().Focus(window);
}

void* NativeWindowHandle(Window* window)
{
    return window ? Current().NativeWindowHandle(window) : nullptr;
}

// ---- the message queue ------------------------------------------------------------------------

bool PeekMessage(Message& out, bool remove)
{
    Current().PumpEvents();
    // A movie shows no frame of the game's, and the loop that waits for its end does not wait
    // either: on the fixed clock each look at the queue while one plays takes a step.
    if (ServiceMovies() && gState.clockStepMs != 0)
        gState.clockMicroseconds += uint64_t(gState.clockStepMs) * 1000;
    RunScriptedKeys();
    if (gState.queue.empty() && gState.frameLimit >= 0 && !gState.closeAsked &&
        gState.framesShown >= gState.frameLimit) {
        gState.closeAsked = true;
        if (gState.windows.empty())
            PostQuitMessage(0);
        else
            PostMessage(gState.windows.front(), WM_CLOSE, 0, 0);
    }
    if (gState.queue.empty())
        return false;
    out = gState.queue.front();
    if (remove)
        gState.queue.pop_front();
    return true;
}

long FramesShown()
{
    return gState.framesShown;
}

void NoteFrameShown()
{
    ++gState.framesShown;
    gState.clockMicroseconds += uint64_t(gState.clockStepMs) * 1000;
    // A press seen since the last frame has now been down for a frame: its release may follow.
    std::fill(std::begin(gState.pressedSinceFrame), std::end(gState.pressedSinceFrame), false);
    while (!gState.heldReleases.empty())
        DeliverHeldRelease(0);
}

void WaitMessage(int timeoutMs)
{
    Current().PumpEvents();
    ServiceMovies();
    if (!gState.queue.empty())
        return;
    // On the fixed clock a timed wait passes at once, and takes its time off the clock.
    if (gState.clockStepMs != 0 && timeoutMs >= 0) {
        gState.clockMicroseconds += uint64_t(timeoutMs) * 1000;
        Current().PumpEvents();
        ServiceMovies();
        return;
    }
    Current().WaitEvents(timeoutMs);
    Current().PumpEvents();
    ServiceMovies();
}

void PostMessage(Window* window, uint32_t message, uint64_t wParam, int64_t lParam)
{
    QueueMessage(Message{window, message, wParam, lParam});
}

void PostQuitMessage(int exitCode)
{
    QueueMessage(Message{nullptr, WM_QUIT, static_cast<uint64_t>(exitCode), 0});
}

bool TranslateMessage(const Message& message)
{
    if (message.message != WM_KEYDOWN && message.message != WM_SYSKEYDOWN)
        return false;
    uint32_t character = MapVirtualKeyToChar(static_cast<uint32_t>(message.wParam));
    if (character == 0)
        return false;
    if (character >= 'A' && character <= 'Z' && !IsKeyDown(VK_SHIFT))
        character += 'a' - 'A';
    PostMessage(message.window, message.message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR, character, message.lParam);
    return true;
}

int64_t DispatchMessage(const Message& message)
{
    if (!message.window)
        return 0;
    return SendMessage(message.window, message.message, message.wParam, message.lParam);
}

int64_t SendMessage(Window* window, uint32_t message, uint64_t wParam, int64_t lParam)
{
    if (!window)
        return 0;
    if (window->procedure)
        return window->procedure(window, message, wParam, lParam);
    return DefWindowProc(window, message, wParam, lParam);
}

int64_t DefWindowProc(Window* window, uint32_t message, uint64_t, int64_t)
{
    if (message == WM_CLOSE)
        DestroyWindow(window);
    return 0;
}

// ---- keyboard ---------------------------------------------------------------------------------

void InjectKey(Window* window, uint32_t virtualKey, bool down, bool extended)
{
    if (virtualKey == 0 || virtualKey > 255)
        return;
    const uint32_t sided = SidedKey(virtualKey, extended);
    const uint32_t generic = GenericKey(sided);
    if (sided == VK_RCONTROL || sided == VK_RMENU)
        extended = true;
    // A key pressed again while its release is held back is released first.
    for (size_t i = 0; down && i < gState.heldReleases.size(); ++i) {
        if (gState.heldReleases[i].sidedKey == sided) {
            DeliverHeldRelease(i);
            break;
        }
    }
    // A key pressed and released between two frames shown stays down until the next one, so
    // that the game's frame, which reads the keys as they stand, sees the press.
    const bool holdRelease = !down && gState.keys[sided] && gState.pressedSinceFrame[sided];
    const bool wasDown = gState.keys[sided];
    if (!holdRelease) {
        gState.keys[sided] = down;
        UpdateGenericKeys();
    }
    if (down)
        gState.pressedSinceFrame[sided] = true;

    const bool altDown = gState.keys[VK_MENU];
    const bool system = generic == VK_MENU || generic == VK_F10 || (altDown && !gState.keys[VK_CONTROL]);
    int64_t lParam = 1;
    if (extended)
        lParam |= KEY_EXTENDED;
    if (altDown)
        lParam |= KEY_ALT_CONTEXT;
    if (wasDown || !down)
        lParam |= KEY_WAS_DOWN;
    if (!down)
        lParam |= KEY_RELEASED;
    const uint32_t message = down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
    if (holdRelease) {
        gState.heldReleases.push_back(HeldRelease{sided, Message{window, message, generic, lParam}});
        return;
    }
    PostMessage(window, message, generic, lParam);
}

bool IsKeyDown(uint32_t virtualKey)
{
    return virtualKey < 256 && gState.keys[virtualKey];
}

uint32_t MapVirtualKeyToChar(uint32_t virtualKey)
{
    if ((virtualKey >= '0' && virtualKey <= '9') || (virtualKey >= 'A' && virtualKey <= 'Z'))
        return virtualKey;
    if (virtualKey >= VK_NUMPAD0 && virtualKey < VK_NUMPAD0 + 10)
        return '0' + (virtualKey - VK_NUMPAD0);
    switch (virtualKey) {
    case VK_BACK:
    case VK_TAB:
    case VK_RETURN:
    case VK_ESCAPE:
    case VK_SPACE:
        return virtualKey;
    case VK_MULTIPLY:
        return '*';
    case VK_ADD:
        return '+';
    case VK_SUBTRACT:
        return '-';
    case VK_DECIMAL:
        return '.';
    case VK_DIVIDE:
        return '/';
    case VK_OEM_1:
        return ';';
    case VK_OEM_PLUS:
        return '=';
    case VK_OEM_COMMA:
        return ',';
    case VK_OEM_MINUS:
        return '-';
    case VK_OEM_PERIOD:
        return '.';
    case VK_OEM_2:
        return '/';
    case VK_OEM_3:
        return '`';
    case VK_OEM_4:
        return '[';
    case VK_OEM_5:
        return '\\';
    case VK_OEM_6:
        return ']';
    case VK_OEM_7:
        return '\'';
    default:
        return 0;
    }
}

// ---- mouse cursor and capture -----------------------------------------------------------------

void SetCapture(Window* window)
{
    gState.capture = window;
    Current().SetMouseCapture(window != nullptr);
}

void ReleaseCapture()
{
    gState.capture = nullptr;
    Current().SetMouseCapture(false);
}

Window* GetCapture()
{
    return gState.capture;
}

void ReleaseCursorClip()
{
    // The cursor is never confined to the window here, so there is no clip to release.
}

int ShowCursor(bool show)
{
    gState.cursorCount += show ? 1 : -1;
    Current().SetCursorVisible(gState.cursorCount >= 0);
    return gState.cursorCount;
}

void SetCursorPos(Window* window, int x, int y)
{
    if (window)
        Current().WarpCursor(window, x, y);
}

// ---- system settings --------------------------------------------------------------------------

bool SetSystemParameter(SystemParameter parameter, uint32_t value, bool)
{
    gState.parameters[static_cast<int>(parameter)] = value;
    return true;
}

uint32_t GetSystemParameter(SystemParameter parameter)
{
    return gState.parameters[static_cast<int>(parameter)];
}

bool GetStickyKeys(StickyKeys& keys)
{
    if (keys.size != sizeof(StickyKeys))
        return false;
    keys = gState.stickyKeys;
    return true;
}

bool SetStickyKeys(const StickyKeys& keys)
{
    if (keys.size != sizeof(StickyKeys))
        return false;
    gState.stickyKeys = keys;
    return true;
}

uint32_t SetErrorMode(uint32_t mode)
{
    const uint32_t previous = gState.errorMode;
    gState.errorMode = mode;
    return previous;
}

// ---- time -------------------------------------------------------------------------------------

uint32_t GetMillisecondTime()
{
    if (gState.clockStepMs != 0)
        return static_cast<uint32_t>(gState.clockMicroseconds / 1000);
    return Current().GetMillisecondTime();
}

void TimeBeginPeriod(uint32_t milliseconds)
{
    gState.timerPeriods.push_back(milliseconds);
}

void TimeEndPeriod(uint32_t milliseconds)
{
    auto found = std::find(gState.timerPeriods.begin(), gState.timerPeriods.end(), milliseconds);
    if (found != gState.timerPeriods.end())
        gState.timerPeriods.erase(found);
}

uint32_t CurrentTimerPeriod()
{
    if (gState.timerPeriods.empty())
        return 0;
    return *std::min_element(gState.timerPeriods.begin(), gState.timerPeriods.end());
}

uint64_t GetPerformanceCounter()
{
    if (gState.clockStepMs != 0)
        return gState.clockMicroseconds;
    return Current().GetPerformanceCounter();
}

uint64_t GetPerformanceFrequency()
{
    if (gState.clockStepMs != 0)
        return kFixedClockFrequency;
    return Current().GetPerformanceFrequency();
}

void AdvanceNullTime(uint32_t milliseconds)
{
    Current().AdvanceTime(milliseconds);
}

bool GetLocalTime(LocalTime& time)
{
    if (!gBackend || gKind == BackendKind::Null) {
        if (gHasNullLocalTime)
            time = gNullLocalTime;
        return gHasNullLocalTime;
    }
    timespec now{};
    std::tm local{};
    if (gState.clockStepMs != 0) {
        // The fixed clock's date: its start is Saturday 2 June 2001, 14:25:36.000, read as
        // universal time so that no machine's time zone moves it.
        constexpr time_t kFixedClockStart = 991491936;
        now.tv_sec = kFixedClockStart + time_t(gState.clockMicroseconds / 1000000);
        now.tv_nsec = long(gState.clockMicroseconds % 1000000) * 1000;
        if (!::gmtime_r(&now.tv_sec, &local))
            return false;
    } else if (::clock_gettime(CLOCK_REALTIME, &now) != 0 || !::localtime_r(&now.tv_sec, &local)) {
        return false;
    }
    time.year = uint16_t(local.tm_year + 1900);
    time.month = uint16_t(local.tm_mon + 1);
    time.dayOfWeek = uint16_t(local.tm_wday);
    time.day = uint16_t(local.tm_mday);
    time.hour = uint16_t(local.tm_hour);
    time.minute = uint16_t(local.tm_min);
    time.second = uint16_t(local.tm_sec);
    time.milliseconds = uint16_t(now.tv_nsec / 1000000);
    time.dayOfYear = uint16_t(local.tm_yday + 1);
    return true;
}

void SetNullLocalTime(const LocalTime* time)
{
    gHasNullLocalTime = time != nullptr;
    if (time)
        gNullLocalTime = *time;
}

// ---- version ----------------------------------------------------------------------------------

VersionInfo GetVersion()
{
    if (gKind == BackendKind::Null)
        return gNullVersion;
    return Current().GetVersion();
}

void SetNullVersion(const VersionInfo& version)
{
    gNullVersion = version;
}

// ---- message boxes ----------------------------------------------------------------------------

int MessageBox(Window* window, const char* text, const char* caption, uint32_t type)
{
    MessageBoxRecord record{caption ? caption : "", text ? text : ""};
    gState.messageBoxes.push_back(record);
    if (!Current().ShowMessageBox(window, record.caption.c_str(), record.text.c_str(), (type & MB_ICONERROR) != 0))
        std::fprintf(stderr, "%s: %s\n", record.caption.c_str(), record.text.c_str());
    return 1;
}

int MessageBoxWide(Window* window, const char16_t* text, const char16_t* caption, uint32_t type)
{
    return MessageBox(window, WideToUtf8(text).c_str(), WideToUtf8(caption).c_str(), type);
}

const std::vector<MessageBoxRecord>& MessageBoxLog()
{
    return gState.messageBoxes;
}

// ---- environment ------------------------------------------------------------------------------

void OutputDebugString(const char* text)
{
    if (gState.debugOutput && text)
        std::fputs(text, stderr);
}

const char* GetSetting(const char* name)
{
    const char* value = std::getenv(name);
    return (value && *value) ? value : nullptr;
}

}  // namespace os
