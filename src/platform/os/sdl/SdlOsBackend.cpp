// The SDL backend of the os stand-in. SDL events become window messages here, before anything
// else sees them: keys as virtual-key codes with the extended-key bit, mouse moves and buttons,
// focus changes as WM_ACTIVATEAPP, closing as WM_CLOSE. No SDL type leaves this file.
#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/os/Input.h"
#include "platform/os/OsBackend.h"

namespace os {

namespace {

// The result of translating one key. A zero `virtualKey` means the key has no counterpart, and
// Translate then drops the event.
struct KeyCode
{
    uint32_t virtualKey = 0;
    bool extended = false;
};

// The virtual key of a numeric-pad key: its digit with Num Lock on, its navigation key without.
KeyCode NumericPadKey(SDL_Scancode scancode, bool numLock)
{
    // Ordered as SDL orders the pad's scancodes, 1 to 9 and then 0, so Insert for the 0 key stands
    // last.
    static constexpr uint32_t kNavigation[10] = {VK_END,   VK_DOWN, VK_NEXT, VK_LEFT,  VK_CLEAR,
                                                 VK_RIGHT, VK_HOME, VK_UP,   VK_PRIOR, VK_INSERT};
    if (scancode == SDL_SCANCODE_KP_PERIOD)
        return {numLock ? VK_DECIMAL : VK_DELETE, false};
    // SDL puts KP_0 after KP_9, so plain subtraction would make it 10; it is taken out first. KP_7
    // gives 1 + 6 = 7.
    const int digit = scancode == SDL_SCANCODE_KP_0 ? 0 : 1 + (scancode - SDL_SCANCODE_KP_1);
    if (numLock)
        return {VK_NUMPAD0 + uint32_t(digit), false};
    // Digit 7 reads entry 6, VK_HOME, and digit 0 reads entry 9, VK_INSERT. The extended bit stays
    // off, which is what tells these from the separate navigation keys in TranslateKey.
    return {kNavigation[digit == 0 ? 9 : digit - 1], false};
}

// Letters follow the keyboard layout and all other keys follow their position. The order of the
// tests matters: on a French layout the key at the Q position has the symbol 'a' and must become
// 'A' before the scancode test can call it 'Q'.
KeyCode TranslateKey(const SDL_Keysym& keysym)
{
    const SDL_Scancode scancode = keysym.scancode;
    if (keysym.sym >= 'a' && keysym.sym <= 'z')
        return {uint32_t(keysym.sym - 'a' + 'A'), false};
    // Reached when the layout gives the key no Latin letter, as a Cyrillic one does; the key's
    // position then picks the letter.
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z)
        return {uint32_t('A' + (scancode - SDL_SCANCODE_A)), false};
    // The digit row goes by position, so it gives digits even on layouts where digits need Shift.
    // SDL places 0 after 9, which is why 0 has its own case below.
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9)
        return {uint32_t('1' + (scancode - SDL_SCANCODE_1)), false};
    if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F12)
        return {VK_F1 + uint32_t(scancode - SDL_SCANCODE_F1), false};
    // The pad's digits must be caught before the switch, since their meaning depends on the Num
    // Lock state carried in the event.
    if ((scancode >= SDL_SCANCODE_KP_1 && scancode <= SDL_SCANCODE_KP_0) || scancode == SDL_SCANCODE_KP_PERIOD)
        return NumericPadKey(scancode, (keysym.mod & KMOD_NUM) != 0);
    switch (scancode) {
    case SDL_SCANCODE_0:
        return {'0', false};
    case SDL_SCANCODE_RETURN:
        return {VK_RETURN, false};
    case SDL_SCANCODE_ESCAPE:
        return {VK_ESCAPE, false};
    case SDL_SCANCODE_BACKSPACE:
        return {VK_BACK, false};
    case SDL_SCANCODE_TAB:
        return {VK_TAB, false};
    case SDL_SCANCODE_SPACE:
        return {VK_SPACE, false};
    case SDL_SCANCODE_MINUS:
        return {VK_OEM_MINUS, false};
    case SDL_SCANCODE_EQUALS:
        return {VK_OEM_PLUS, false};
    case SDL_SCANCODE_LEFTBRACKET:
        return {VK_OEM_4, false};
    case SDL_SCANCODE_RIGHTBRACKET:
        return {VK_OEM_6, false};
    case SDL_SCANCODE_BACKSLASH:
        return {VK_OEM_5, false};
    case SDL_SCANCODE_SEMICOLON:
        return {VK_OEM_1, false};
    case SDL_SCANCODE_APOSTROPHE:
        return {VK_OEM_7, false};
    case SDL_SCANCODE_GRAVE:
        return {VK_OEM_3, false};
    case SDL_SCANCODE_COMMA:
        return {VK_OEM_COMMA, false};
    case SDL_SCANCODE_PERIOD:
        return {VK_OEM_PERIOD, false};
    case SDL_SCANCODE_SLASH:
        return {VK_OEM_2, false};
    case SDL_SCANCODE_CAPSLOCK:
        return {VK_CAPITAL, false};
    case SDL_SCANCODE_PRINTSCREEN:
        return {VK_SNAPSHOT, true};
    case SDL_SCANCODE_SCROLLLOCK:
        return {VK_SCROLL, false};
    case SDL_SCANCODE_PAUSE:
        return {VK_PAUSE, false};
    // From here to the arrows the extended bit is on, as Windows reports the separate navigation
    // block. Without it these keys would look like the numeric pad with Num Lock off.
    case SDL_SCANCODE_INSERT:
        return {VK_INSERT, true};
    case SDL_SCANCODE_HOME:
        return {VK_HOME, true};
    case SDL_SCANCODE_PAGEUP:
        return {VK_PRIOR, true};
    case SDL_SCANCODE_DELETE:
        return {VK_DELETE, true};
    case SDL_SCANCODE_END:
        return {VK_END, true};
    case SDL_SCANCODE_PAGEDOWN:
        return {VK_NEXT, true};
    case SDL_SCANCODE_RIGHT:
        return {VK_RIGHT, true};
    case SDL_SCANCODE_LEFT:
        return {VK_LEFT, true};
    case SDL_SCANCODE_DOWN:
        return {VK_DOWN, true};
    case SDL_SCANCODE_UP:
        return {VK_UP, true};
    case SDL_SCANCODE_NUMLOCKCLEAR:
        return {VK_NUMLOCK, true};
    case SDL_SCANCODE_KP_DIVIDE:
        return {VK_DIVIDE, true};
    case SDL_SCANCODE_KP_MULTIPLY:
        return {VK_MULTIPLY, false};
    case SDL_SCANCODE_KP_MINUS:
        return {VK_SUBTRACT, false};
    case SDL_SCANCODE_KP_PLUS:
        return {VK_ADD, false};
    // Shares VK_RETURN with the main Return key; only the extended bit tells the two apart.
    case SDL_SCANCODE_KP_ENTER:
        return {VK_RETURN, true};
    // Modifiers come out as their left or right codes, not as the general VK_CONTROL, VK_SHIFT or
    // VK_MENU.
    case SDL_SCANCODE_LCTRL:
        return {VK_LCONTROL, false};
    case SDL_SCANCODE_RCTRL:
        return {VK_RCONTROL, true};
    case SDL_SCANCODE_LSHIFT:
        return {VK_LSHIFT, false};
    case SDL_SCANCODE_RSHIFT:
        return {VK_RSHIFT, false};
    case SDL_SCANCODE_LALT:
        return {VK_LMENU, false};
    case SDL_SCANCODE_RALT:
        return {VK_RMENU, true};
    case SDL_SCANCODE_LGUI:
        return {VK_LWIN, true};
    case SDL_SCANCODE_RGUI:
        return {VK_RWIN, true};
    case SDL_SCANCODE_APPLICATION:
        return {VK_APPS, true};
    default:
        return {};
    }
}

// Numbers the buttons left, right, middle, X1 as 0 to 3, which differs from SDL's order, where
// middle comes before right. Any other button gives -1.
int MouseButtonIndex(uint8_t button)
{
    switch (button) {
    case SDL_BUTTON_LEFT:
        return 0;
    case SDL_BUTTON_RIGHT:
        return 1;
    case SDL_BUTTON_MIDDLE:
        return 2;
    case SDL_BUTTON_X1:
        return 3;
    default:
        return -1;
    }
}

// Each direction is tested on its own, so a diagonal keeps two bits: SDL's right-up becomes HAT_UP
// together with HAT_RIGHT.
uint8_t HatBits(uint8_t sdlHat)
{
    uint8_t bits = HAT_CENTRED;
    if (sdlHat & SDL_HAT_UP)
        bits |= HAT_UP;
    if (sdlHat & SDL_HAT_RIGHT)
        bits |= HAT_RIGHT;
    if (sdlHat & SDL_HAT_DOWN)
        bits |= HAT_DOWN;
    if (sdlHat & SDL_HAT_LEFT)
        bits |= HAT_LEFT;
    return bits;
}

// An open device: a game controller (standard layout) or a plain joystick.
struct SdlJoystick
{
    // Set only for a game controller. `joystick` is then borrowed from the controller and is
    // released with it, never on its own.
    SDL_GameController* controller = nullptr;
    SDL_Joystick* joystick = nullptr;
};

// Plain joystick axes 0..5 stand for X, Y, Z, rotation Z, rotation X, rotation Y.
constexpr int kJoystickAxisSlot[6] = {0, 1, 2, 5, 3, 4};

// Keeps the list of windows, each paired with its SDL window through `native`, and the virtual
// joysticks held open. Start comes before any other use and Stop ends it. Events flow from
// PumpEvents or WaitEvents into Translate, which finds the window by its SDL id and hands the
// event to the input injectors or to the message queue. Joysticks take another path: their state
// is read on request by ReadJoystick and passes through no message.
class SdlBackend final : public Backend
{
public:
    bool Start() override
    {
        // With no display the offscreen driver still gives an OpenGL context on Mesa.
        if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") && !std::getenv("SDL_VIDEODRIVER"))
            SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        // SDL picks its video driver during this call, so the driver hint has to be set before it.
        if (SDL_InitSubSystem(kSubsystems) != 0)
            return false;
        // Every window is drawn with OpenGL. Its surface's format (a back buffer and a 24-bit depth
        // buffer) is fixed when the window is made, so it is set before any window; a window made
        // later to replace one (SetClientSize) then takes the same format as the context.
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        // The zero point of GetMillisecondTime.
        mStartCounter = SDL_GetPerformanceCounter();
        return true;
    }

    // Joysticks and windows are released while their subsystems still run, and the subsystems go
    // last. Every Window pointer handed out by CreateWindow is dead afterwards. Handles from
    // OpenJoystick are not tracked here, so their holders close them before this.
    void Stop() override
    {
        for (SDL_Joystick* joystick : mVirtual) {
            if (joystick)
                SDL_JoystickClose(joystick);
        }
        mVirtual.clear();
        for (auto& window : mWindows)
            SDL_DestroyWindow(static_cast<SDL_Window*>(window->native));
        mWindows.clear();
        SDL_QuitSubSystem(kSubsystems);
    }

    // The window starts hidden and appears through ShowWindow. The backend keeps ownership of the
    // returned Window, whose address stays the same while the list grows because the list holds
    // pointers. Null means that SDL could not make the window.
    Window* CreateWindow(const char* title, int width, int height) override
    {
        SDL_Window* sdlWindow = SDL_CreateWindow(title ? title : "", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                                 width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (!sdlWindow)
            return nullptr;
        auto window = std::make_unique<Window>();
        window->title = title ? title : "";
        window->width = width;
        window->height = height;
        window->native = sdlWindow;
        mWindows.push_back(std::move(window));
        return mWindows.back().get();
    }

    void DestroyWindow(Window* window) override
    {
        // The SDL window goes first, since erasing the entry frees the Window that holds `native`.
        // The caller's pointer must not be used after this.
        SDL_DestroyWindow(static_cast<SDL_Window*>(window->native));
        std::erase_if(mWindows, [window](const std::unique_ptr<Window>& w) { return w.get() == window; });
    }

    void ShowWindow(Window* window, int showCommand) override
    {
        auto* sdlWindow = static_cast<SDL_Window*>(window->native);
        switch (showCommand) {
        case SW_HIDE:
            SDL_HideWindow(sdlWindow);
            // `placement` is left alone, so hiding does not forget how the window was placed.
            // ReplaceWithSize reads `shown` to decide whether the new window is visible.
            window->shown = false;
            return;
        case SW_SHOWMINIMIZED:
        case SW_MINIMIZE:
            // A window that is still hidden is shown first, so that it counts as shown while
            // minimised.
            SDL_ShowWindow(sdlWindow);
            SDL_MinimizeWindow(sdlWindow);
            window->placement = SW_SHOWMINIMIZED;
            break;
        case SW_SHOWMAXIMIZED:
            SDL_ShowWindow(sdlWindow);
            SDL_MaximizeWindow(sdlWindow);
            window->placement = SW_SHOWMAXIMIZED;
            break;
        default:
            SDL_ShowWindow(sdlWindow);
            // Only SW_RESTORE asks SDL to undo a minimised or maximised state; the other commands
            // handled here just show the window.
            if (showCommand == SW_RESTORE)
                SDL_RestoreWindow(sdlWindow);
            window->placement = SW_SHOWNORMAL;
            break;
        }
        window->shown = true;
    }

    void SetBorderless(Window* window, bool borderless) override
    {
        SDL_SetWindowBordered(static_cast<SDL_Window*>(window->native), borderless ? SDL_FALSE : SDL_TRUE);
    }

    // Under the offscreen driver a change of size can swap `native`, so a handle kept from
    // NativeWindowHandle must be fetched again afterwards. If the swap fails, the ordinary resize
    // is tried. The stored size is updated at once, without waiting for the size event to be
    // pumped.
    void SetClientSize(Window* window, int width, int height) override
    {
        // The offscreen driver's drawing surface keeps the size the window was made with, whatever
        // size the window takes later: there a window of another size is a new window.
        if (!IsCurrentDriver("offscreen") || !ReplaceWithSize(window, width, height))
            SDL_SetWindowSize(static_cast<SDL_Window*>(window->native), width, height);
        window->width = width;
        window->height = height;
    }

    void GetClientSize(const Window* window, int& width, int& height) override
    {
        // Asks SDL for the present size instead of using the stored one, which can lag until the
        // size event is translated.
        SDL_GetWindowSize(static_cast<SDL_Window*>(window->native), &width, &height);
    }

    void Focus(Window* window) override { SDL_RaiseWindow(static_cast<SDL_Window*>(window->native)); }
    void* NativeWindowHandle(Window* window) override { return window->native; }

    void WarpCursor(Window* window, int x, int y) override
    {
        SDL_WarpMouseInWindow(static_cast<SDL_Window*>(window->native), x, y);
    }
    void SetCursorVisible(bool visible) override { SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE); }
    void SetMouseCapture(bool captured) override { SDL_CaptureMouse(captured ? SDL_TRUE : SDL_FALSE); }

    bool ShowMessageBox(Window* window, const char* caption, const char* text, bool error) override
    {
        // With no window or no visible display nobody could read or dismiss the box, so nothing is
        // shown and the caller gets false. Otherwise the call blocks until the box is closed, and
        // true means that it was shown.
        if (!window || !SDL_GetCurrentVideoDriver() || IsCurrentDriver("offscreen") || IsCurrentDriver("dummy"))
            return false;
        return SDL_ShowSimpleMessageBox(error ? SDL_MESSAGEBOX_ERROR : SDL_MESSAGEBOX_INFORMATION, caption, text,
                                        static_cast<SDL_Window*>(window->native)) == 0;
    }

    // Empties SDL's queue without waiting.
    void PumpEvents() override
    {
        SDL_Event event;
        while (SDL_PollEvent(&event))
            Translate(event);
    }

    void WaitEvents(int timeoutMs) override
    {
        SDL_Event event;
        // Handles one event at most; others stay queued for the next call or for PumpEvents. A
        // negative timeout means 100 ms, not for ever, so the caller regains control even when
        // nothing happens.
        if (SDL_WaitEventTimeout(&event, timeoutMs < 0 ? 100 : timeoutMs))
            Translate(event);
    }

    uint32_t GetMillisecondTime() override
    {
        // Multiplying before dividing keeps the fraction of a second: 1,500,000 ticks at 1,000,000
        // a second give 1500, where dividing first would give 1000. The 32-bit result wraps to
        // zero after about 49.7 days, so compare times by unsigned subtraction.
        return static_cast<uint32_t>((SDL_GetPerformanceCounter() - mStartCounter) * 1000 /
                                     SDL_GetPerformanceFrequency());
    }
    uint64_t GetPerformanceCounter() override { return SDL_GetPerformanceCounter(); }
    uint64_t GetPerformanceFrequency() override { return SDL_GetPerformanceFrequency(); }

    // ---- joysticks ----------------------------------------------------------------------------

    int CountJoysticks() override { return SDL_NumJoysticks(); }

    // The caller owns the returned handle and gives it back through CloseJoystick. `index` is
    // SDL's device index, which can shift as devices come and go, while the handle stays with its
    // device.
    void* OpenJoystick(int index) override
    {
        auto device = std::make_unique<SdlJoystick>();
        // A virtual joystick is attached with the game controller type, so it is ruled out
        // explicitly and opened as a plain one; its axes, buttons and hats are then read by number
        // in ReadPlainJoystick.
        if (!SDL_JoystickIsVirtual(index) && SDL_IsGameController(index)) {
            device->controller = SDL_GameControllerOpen(index);
            if (!device->controller)
                return nullptr;
            device->joystick = SDL_GameControllerGetJoystick(device->controller);
        } else {
            device->joystick = SDL_JoystickOpen(index);
            if (!device->joystick)
                return nullptr;
        }
        return device.release();
    }

    void CloseJoystick(void* handle) override
    {
        std::unique_ptr<SdlJoystick> device(static_cast<SdlJoystick*>(handle));
        if (!device)
            return;
        // Closing the controller also releases the joystick it lent, so exactly one of the two is
        // closed.
        if (device->controller)
            SDL_GameControllerClose(device->controller);
        else if (device->joystick)
            SDL_JoystickClose(device->joystick);
    }

    bool ReadJoystick(void* handle, RawJoystick& raw) override
    {
        auto* device = static_cast<SdlJoystick*>(handle);
        // A null handle or an unplugged device gives false and leaves `raw` as it was.
        if (!device || !SDL_JoystickGetAttached(device->joystick))
            return false;
        // Fetches the current values now, so a reading does not depend on when events were last
        // pumped.
        SDL_JoystickUpdate();
        // Cleared first, so axes, buttons and hats that the device lacks keep their default values
        // instead of an earlier reading.
        raw = RawJoystick{};
        raw.vendor = SDL_JoystickGetVendor(device->joystick);
        raw.product = SDL_JoystickGetProduct(device->joystick);
        if (device->controller)
            ReadController(device->controller, raw);
        else
            ReadPlainJoystick(device->joystick, raw);
        return true;
    }

    // Returns the SDL device index that the other virtual joystick methods and OpenJoystick take,
    // or -1 on failure.
    int AttachVirtualJoystick(int axes, int buttons, int hats, uint16_t vendor, uint16_t product) override
    {
        SDL_VirtualJoystickDesc desc;
        SDL_zero(desc);
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = static_cast<Uint16>(axes);
        desc.nbuttons = static_cast<Uint16>(buttons);
        desc.nhats = static_cast<Uint16>(hats);
        desc.vendor_id = vendor;
        desc.product_id = product;
        desc.name = "KRV3 virtual joystick";
        const int index = SDL_JoystickAttachVirtualEx(&desc);
        if (index < 0)
            return -1;
        // A virtual joystick takes values only while someone holds it open.
        SDL_Joystick* joystick = SDL_JoystickOpen(index);
        if (!joystick) {
            // Takes the device away again, so a failed call leaves no joystick that nobody holds.
            SDL_JoystickDetachVirtual(index);
            return -1;
        }
        mVirtual.push_back(joystick);
        return index;
    }

    void DetachVirtualJoystick(int index) override
    {
        // Only joysticks attached here are found, so the index of a real device does nothing.
        SDL_Joystick* joystick = VirtualAt(index);
        if (!joystick)
            return;
        // Removed from the list before it is closed, so neither VirtualAt nor Stop meets a closed
        // joystick.
        std::erase(mVirtual, joystick);
        SDL_JoystickClose(joystick);
        SDL_JoystickDetachVirtual(index);
    }

    void SetVirtualJoystickAxis(int index, int axis, int16_t value) override
    {
        // An index that is not one of the virtual joysticks is ignored. SDL passes the value on at
        // its next joystick update, which ReadJoystick runs.
        if (SDL_Joystick* joystick = VirtualAt(index))
            SDL_JoystickSetVirtualAxis(joystick, axis, value);
    }

    void SetVirtualJoystickButton(int index, int button, bool down) override
    {
        if (SDL_Joystick* joystick = VirtualAt(index))
            SDL_JoystickSetVirtualButton(joystick, button, down ? SDL_PRESSED : SDL_RELEASED);
    }

    void SetVirtualJoystickHat(int index, int hat, uint8_t direction) override
    {
        // The reverse of HatBits: up with right becomes SDL's right-up.
        Uint8 sdlHat = SDL_HAT_CENTERED;
        if (direction & HAT_UP)
            sdlHat |= SDL_HAT_UP;
        if (direction & HAT_RIGHT)
            sdlHat |= SDL_HAT_RIGHT;
        if (direction & HAT_DOWN)
            sdlHat |= SDL_HAT_DOWN;
        if (direction & HAT_LEFT)
            sdlHat |= SDL_HAT_LEFT;
        if (SDL_Joystick* joystick = VirtualAt(index))
            SDL_JoystickSetVirtualHat(joystick, hat, sdlHat);
    }

private:
    // Start and Stop use the same mask because SDL counts the users of each subsystem, and each
    // start needs its matching quit. Audio is absent, as the movie's audio sink starts and quits
    // it by itself.
    static constexpr Uint32 kSubsystems =
        SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER | SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER;

    static bool IsCurrentDriver(const char* name)
    {
        // SDL gives null while no video driver runs, and then no name matches.
        const char* driver = SDL_GetCurrentVideoDriver();
        return driver && std::strcmp(driver, name) == 0;
    }

    // Puts a new native window of the given size in the window's place, shown, placed and bordered
    // as the old one, and moves the GL context that was current on the old one onto it. The size
    // change is reported as SDL reports a resize. False, with the old window kept, when the new
    // one cannot be made or drawn into.
    bool ReplaceWithSize(Window* window, int width, int height)
    {
        auto* old = static_cast<SDL_Window*>(window->native);
        int oldWidth = 0, oldHeight = 0;
        SDL_GetWindowSize(old, &oldWidth, &oldHeight);
        // Nothing to replace: the window and its context stay, and no size event is sent.
        if (oldWidth == width && oldHeight == height)
            return true;
        int x = 0, y = 0;
        SDL_GetWindowPosition(old, &x, &y);
        const Uint32 flags = SDL_WINDOW_OPENGL | (window->shown ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN) |
                             (SDL_GetWindowFlags(old) & SDL_WINDOW_BORDERLESS);
        SDL_Window* replacement = SDL_CreateWindow(window->title.c_str(), x, y, width, height, flags);
        if (!replacement)
            return false;
        // The context moves before the old window is destroyed, so it is never current on a window
        // that is gone. If the move fails, the replacement is dropped and the old window is still
        // whole. A window without the current context skips the move.
        if (SDL_GL_GetCurrentWindow() == old && SDL_GL_MakeCurrent(replacement, SDL_GL_GetCurrentContext()) != 0) {
            SDL_DestroyWindow(replacement);
            return false;
        }
        SDL_DestroyWindow(old);
        window->native = replacement;

        // The new window is born at its final size, so the change is announced by hand.
        // TranslateWindowEvent later turns this into the same WM_SIZE that a real resize gives.
        SDL_Event resized;
        SDL_zero(resized);
        resized.type = SDL_WINDOWEVENT;
        resized.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
        // `native` already points to the replacement, so FindWindow matches this id. The old id
        // would fall through to the first window in the list.
        resized.window.windowID = SDL_GetWindowID(replacement);
        resized.window.data1 = width;
        resized.window.data2 = height;
        SDL_PushEvent(&resized);
        return true;
    }

    SDL_Joystick* VirtualAt(int index)
    {
        // Device indices shift when joysticks come and go, but an instance id stays with its
        // device, so the index is turned into an id before the search. An index that SDL does not
        // know gives -1, which no open joystick has.
        const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(index);
        for (SDL_Joystick* joystick : mVirtual) {
            if (SDL_JoystickInstanceID(joystick) == id)
                return joystick;
        }
        return nullptr;
    }

    static void ReadController(SDL_GameController* controller, RawJoystick& raw)
    {
        // Sticks and triggers: left X and Y, right X as Z and right Y as rotation Z; the triggers
        // as rotation X and Y.
        static constexpr SDL_GameControllerAxis kAxes[6] = {
            SDL_CONTROLLER_AXIS_LEFTX,       SDL_CONTROLLER_AXIS_LEFTY,        SDL_CONTROLLER_AXIS_RIGHTX,
            SDL_CONTROLLER_AXIS_TRIGGERLEFT, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, SDL_CONTROLLER_AXIS_RIGHTY};
        // The slots run X, Y, Z, rotation X, rotation Y, rotation Z, so the right stick's Y goes
        // into slot 5, after the triggers. Values are passed on unscaled: sticks span -32768 to
        // 32767, triggers only 0 to 32767.
        for (int slot = 0; slot < 6; ++slot) {
            raw.hasAxis[slot] = SDL_GameControllerHasAxis(controller, kAxes[slot]) == SDL_TRUE;
            raw.axes[slot] = SDL_GameControllerGetAxis(controller, kAxes[slot]);
        }
        // The face, shoulder, stick and menu buttons in SDL's order; the pad's cross is the hat.
        static constexpr SDL_GameControllerButton kButtons[] = {SDL_CONTROLLER_BUTTON_A,
                                                                SDL_CONTROLLER_BUTTON_B,
                                                                SDL_CONTROLLER_BUTTON_X,
                                                                SDL_CONTROLLER_BUTTON_Y,
                                                                SDL_CONTROLLER_BUTTON_BACK,
                                                                SDL_CONTROLLER_BUTTON_GUIDE,
                                                                SDL_CONTROLLER_BUTTON_START,
                                                                SDL_CONTROLLER_BUTTON_LEFTSTICK,
                                                                SDL_CONTROLLER_BUTTON_RIGHTSTICK,
                                                                SDL_CONTROLLER_BUTTON_LEFTSHOULDER,
                                                                SDL_CONTROLLER_BUTTON_RIGHTSHOULDER,
                                                                SDL_CONTROLLER_BUTTON_MISC1};
        // The count is the same for each controller. A button that the pad lacks keeps its place
        // in the numbering and reads as up.
        raw.buttonCount = int(std::size(kButtons));
        for (int i = 0; i < raw.buttonCount; ++i)
            raw.buttons[i] = SDL_GameControllerGetButton(controller, kButtons[i]) != 0;
        raw.hatCount = 1;
        uint8_t hat = HAT_CENTRED;
        if (SDL_GameControllerGetButton(controller, SDL_CONTROLLER_BUTTON_DPAD_UP))
            hat |= HAT_UP;
        if (SDL_GameControllerGetButton(controller, SDL_CONTROLLER_BUTTON_DPAD_RIGHT))
            hat |= HAT_RIGHT;
        if (SDL_GameControllerGetButton(controller, SDL_CONTROLLER_BUTTON_DPAD_DOWN))
            hat |= HAT_DOWN;
        if (SDL_GameControllerGetButton(controller, SDL_CONTROLLER_BUTTON_DPAD_LEFT))
            hat |= HAT_LEFT;
        raw.hats[0] = hat;
    }

    static void ReadPlainJoystick(SDL_Joystick* joystick, RawJoystick& raw)
    {
        const int axes = SDL_JoystickNumAxes(joystick);
        // Axes past the sixth are ignored. The slot table reorders the rest: a joystick's axis 3
        // lands in slot 5 and its axis 4 in slot 3.
        for (int axis = 0; axis < axes && axis < 6; ++axis) {
            raw.hasAxis[kJoystickAxisSlot[axis]] = true;
            raw.axes[kJoystickAxisSlot[axis]] = SDL_JoystickGetAxis(joystick, axis);
        }
        raw.buttonCount = SDL_JoystickNumButtons(joystick);
        // Buttons past the thirty-second are dropped: a device with 40 reports 32.
        if (raw.buttonCount > 32)
            raw.buttonCount = 32;
        for (int button = 0; button < raw.buttonCount; ++button)
            raw.buttons[button] = SDL_JoystickGetButton(joystick, button) != 0;
        raw.hatCount = SDL_JoystickNumHats(joystick);
        // At most four hats are reported, for the same reason that the loop below fills `raw.hats`
        // by this count.
        if (raw.hatCount > 4)
            raw.hatCount = 4;
        for (int hat = 0; hat < raw.hatCount; ++hat)
            raw.hats[hat] = HatBits(SDL_JoystickGetHat(joystick, hat));
    }

    // An id that matches no window, such as 0 or that of a window since replaced, falls back to
    // the first window. Null comes back only when there are no windows, so callers that touch the
    // result test it.
    Window* FindWindow(uint32_t sdlId)
    {
        for (auto& window : mWindows) {
            if (SDL_GetWindowID(static_cast<SDL_Window*>(window->native)) == sdlId)
                return window.get();
        }
        return mWindows.empty() ? nullptr : mWindows.front().get();
    }

    void Translate(const SDL_Event& event)
    {
        switch (event.type) {
        case SDL_QUIT:
            // SDL's quit event names no window, so the first one gets the close request.
            QueueMessage(Message{mWindows.empty() ? nullptr : mWindows.front().get(), WM_CLOSE, 0, 0});
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const KeyCode key = TranslateKey(event.key.keysym);
            // Keys without a virtual key stop here. SDL's key repeats are not told apart, so a
            // held key arrives as further presses.
            if (key.virtualKey != 0)
                InjectKey(FindWindow(event.key.windowID), key.virtualKey, event.type == SDL_KEYDOWN, key.extended);
            break;
        }
        case SDL_MOUSEMOTION:
            // Both the position in the window and the relative motion are passed on, as one cannot
            // always be derived from the other: at the edge of the screen the position can stand
            // still while the mouse moves.
            InjectMouseMove(FindWindow(event.motion.windowID), event.motion.x, event.motion.y, event.motion.xrel,
                            event.motion.yrel);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            InjectMouseButton(FindWindow(event.button.windowID), MouseButtonIndex(event.button.button),
                              event.type == SDL_MOUSEBUTTONDOWN, event.button.x, event.button.y);
            break;
        case SDL_MOUSEWHEEL:
            // Windows counts one notch of the wheel as 120, so two notches towards the user give
            // -240. Sideways scrolling is not passed on.
            InjectMouseWheel(FindWindow(event.wheel.windowID), event.wheel.y * 120);
            break;
        case SDL_WINDOWEVENT:
            TranslateWindowEvent(event.window);
            break;
        default:
            break;
        }
    }

    void TranslateWindowEvent(const SDL_WindowEvent& event)
    {
        Window* window = FindWindow(event.windowID);
        switch (event.event) {
        case SDL_WINDOWEVENT_CLOSE:
            QueueMessage(Message{window, WM_CLOSE, 0, 0});
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            // The input state changes at once, while the message waits in the queue; whoever reads
            // WM_ACTIVATEAPP finds the change already made. Losing the focus keeps the same order.
            RegainInputFocus();
            QueueMessage(Message{window, WM_ACTIVATEAPP, 1, 0});
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            LoseInputDevices();
            QueueMessage(Message{window, WM_ACTIVATEAPP, 0, 0});
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
            if (window)
                window->placement = SW_SHOWMINIMIZED;
            // The size is sent as 0 and the stored width and height are left as they were.
            QueueMessage(Message{window, WM_SIZE, SIZE_MINIMIZED, 0});
            break;
        // Only the placement is noted here. The size-changed case sends the WM_SIZE and reads this
        // placement to choose between SIZE_MAXIMIZED and SIZE_RESTORED.
        case SDL_WINDOWEVENT_MAXIMIZED:
            if (window)
                window->placement = SW_SHOWMAXIMIZED;
            break;
        case SDL_WINDOWEVENT_RESTORED:
            if (window)
                window->placement = SW_SHOWNORMAL;
            break;
        // SDL sends this for changes made by the program as well as by the user. Its separate
        // resized event falls to the default case, so a user's resize is not reported twice.
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            if (window) {
                window->width = event.data1;
                window->height = event.data2;
            }
            // Packs the size as Windows does, height in the upper 16 bits and width in the lower:
            // 1280 by 720 gives 720 * 65536 + 1280 = 47187200.
            QueueMessage(Message{window, WM_SIZE,
                                 window && window->placement == SW_SHOWMAXIMIZED ? SIZE_MAXIMIZED : SIZE_RESTORED,
                                 (int64_t(event.data2 & 0xFFFF) << 16) | (event.data1 & 0xFFFF)});
            break;
        default:
            break;
        }
    }

    // Owns the windows in order of creation. The first is the target for events that match no
    // window.
    std::vector<std::unique_ptr<Window>> mWindows;
    // Open handles of the attached virtual joysticks. A place in this list is not a device index,
    // so look them up with VirtualAt.
    std::vector<SDL_Joystick*> mVirtual;
    uint64_t mStartCounter = 0;
};

}  // namespace

// The caller owns the result. Nothing in SDL is started until Start is called.
Backend* CreateSdlBackend()
{
    return new SdlBackend();
}

}  // namespace os
