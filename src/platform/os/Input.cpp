// The mouse device and the joysticks. The mouse device sums the movement that the backends report
// through the Inject functions; joysticks are read from the backend and scaled to the ranges set.
#include "platform/os/Input.h"

#include <cmath>
#include <memory>
#include <vector>

#include "platform/os/Os.h"
#include "platform/os/OsBackend.h"

namespace os {

// One open joystick. The handle belongs to the backend and has to be given back through its
// CloseJoystick, as destroying this struct does not do it. Reading goes in two stages:
// PollJoystick refreshes raw from the backend, and GetJoystickState converts raw without touching
// the device.
struct Joystick
{
    void* handle = nullptr;
    // The ranges are indexed by the JoystickAxis value, in the same slot order as hasAxis and axes
    // in raw.
    int32_t minimum[6] = {0, 0, 0, 0, 0, 0};
    int32_t maximum[6] = {65535, 65535, 65535, 65535, 65535, 65535};
    bool lost = false;
    RawJoystick raw;
};

namespace {

struct MouseDevice
{
    bool exists = false;
    bool lost = false;
    int32_t x = 0;
    int32_t y = 0;
    int32_t z = 0;
    bool buttons[4] = {};
};

bool gInputSystem = false;
// Checked by AcquireMouse and AcquireJoystick, so a lost device stays lost until RegainInputFocus
// has run.
bool gFocused = true;
MouseDevice gMouse;
// Held by pointer so that the Joystick addresses handed to callers stay valid when the vector
// grows or an entry is erased.
std::vector<std::unique_ptr<Joystick>> gJoysticks;

// Packs x into the low 16 bits and y into the next 16. The unsigned casts keep a negative x from
// spreading its sign bits over y: x = -1, y = 2 gives 0x2FFFF.
int64_t PackPoint(int x, int y)
{
    return (int64_t(uint16_t(int16_t(y))) << 16) | uint16_t(int16_t(x));
}

// Built from the mouse device's button record, so the flags are 0 while no mouse device exists.
// The fourth button has no flag here.
uint64_t ButtonFlags()
{
    uint64_t flags = 0;
    if (gMouse.buttons[0])
        flags |= MK_LBUTTON;
    if (gMouse.buttons[1])
        flags |= MK_RBUTTON;
    if (gMouse.buttons[2])
        flags |= MK_MBUTTON;
    return flags;
}

// Only the eight real directions have an angle; centred and contradictory bits, such as up with
// down, give the centred value.
uint32_t PointOfView(uint8_t hat)
{
    switch (hat) {
    case HAT_UP:
        return 0;
    case HAT_UP | HAT_RIGHT:
        return 4500;
    case HAT_RIGHT:
        return 9000;
    case HAT_DOWN | HAT_RIGHT:
        return 13500;
    case HAT_DOWN:
        return 18000;
    case HAT_DOWN | HAT_LEFT:
        return 22500;
    case HAT_LEFT:
        return 27000;
    case HAT_UP | HAT_LEFT:
        return 31500;
    default:
        return 0xFFFFFFFFu;
    }
}

// Maps -32768 to minimum and 32767 to maximum, rounding to nearest; with the default 0..65535 a
// value of 0 becomes 32768. The subtraction is done in double because maximum - minimum may not
// fit in 32 bits.
int32_t Scale(int16_t value, int32_t minimum, int32_t maximum)
{
    const double fraction = (double(value) + 32768.0) / 65535.0;
    return static_cast<int32_t>(std::lround(minimum + fraction * (double(maximum) - double(minimum))));
}

}  // namespace

// Shutdown calls this before it stops the backend, so open joysticks are closed by the backend
// that opened them.
void ResetInputState()
{
    ReleaseInputSystem();
    gFocused = true;
}

// Devices stay marked lost here; each becomes readable again only through its own acquire call.
void RegainInputFocus()
{
    gFocused = true;
}

void LoseInputDevices()
{
    gFocused = false;
    if (gMouse.exists)
        gMouse.lost = true;
    for (auto& joystick : gJoysticks)
        joystick->lost = true;
}

// ---- the mouse's messages ---------------------------------------------------------------------

void InjectMouseMove(Window* window, int x, int y, int deltaX, int deltaY)
{
    // The window is asked for its cursor whenever the mouse moves over it.
    if (window)
        PostMessage(window, WM_SETCURSOR, 0, 1);
    // A lost device gathers no movement, yet the window still gets its WM_MOUSEMOVE.
    if (gMouse.exists && !gMouse.lost) {
        gMouse.x += deltaX;
        gMouse.y += deltaY;
    }
    PostMessage(window, WM_MOUSEMOVE, ButtonFlags(), PackPoint(x, y));
}

void InjectMouseButton(Window* window, int button, bool down, int x, int y)
{
    if (button < 0 || button > 3)
        return;
    // Recorded before the message is posted, so that ButtonFlags includes a button in its own
    // press message and leaves it out of its release.
    if (gMouse.exists && !gMouse.lost)
        gMouse.buttons[button] = down;
    static constexpr uint32_t kDown[3] = {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN};
    static constexpr uint32_t kUp[3] = {WM_LBUTTONUP, WM_RBUTTONUP, WM_MBUTTONUP};
    // The fourth button (index 3) reaches the device state only; the message tables end at the
    // middle button.
    if (button < 3)
        PostMessage(window, down ? kDown[button] : kUp[button], ButtonFlags(), PackPoint(x, y));
}

void InjectMouseWheel(Window* window, int delta)
{
    if (gMouse.exists && !gMouse.lost)
        gMouse.z += delta;
    // The wheel movement travels as a signed 16-bit value above the button flags: -120 becomes
    // 0xFF88 in bits 16 to 31.
    PostMessage(window, WM_MOUSEWHEEL, (uint64_t(uint16_t(int16_t(delta))) << 16) | ButtonFlags(), 0);
}

// ---- the input system -------------------------------------------------------------------------

bool CreateInputSystem()
{
    gInputSystem = true;
    return true;
}

void ReleaseInputSystem()
{
    ReleaseMouseDevice();
    // The handles must be closed before the list is cleared. Every Joystick pointer given out
    // earlier is invalid afterwards.
    for (auto& joystick : gJoysticks)
        CurrentBackendObject().CloseJoystick(joystick->handle);
    gJoysticks.clear();
    gInputSystem = false;
}

bool InputSystemExists()
{
    return gInputSystem;
}

// ---- the system mouse -------------------------------------------------------------------------

bool CreateMouseDevice(Window*)
{
    if (!gInputSystem)
        return false;
    // Creating the device again discards unread movement and recorded buttons.
    gMouse = MouseDevice{};
    gMouse.exists = true;
    return true;
}

bool MouseDeviceExists()
{
    return gMouse.exists;
}

void ReleaseMouseDevice()
{
    gMouse = MouseDevice{};
}

bool AcquireMouse()
{
    if (!gMouse.exists || !gFocused)
        return false;
    // Movement summed before the loss and not yet read is kept, and comes with the next read.
    gMouse.lost = false;
    return true;
}

InputResult ReadMouse(MouseState& state)
{
    if (!gMouse.exists)
        return InputResult::NoDevice;
    if (gMouse.lost)
        return InputResult::InputLost;
    state = MouseState{};
    state.x = gMouse.x;
    state.y = gMouse.y;
    state.z = gMouse.z;
    for (int i = 0; i < 4; ++i)
        state.buttons[i] = gMouse.buttons[i] ? 0x80 : 0;
    // Only the movement starts again from zero. Buttons are held states, so they carry over to the
    // next read.
    gMouse.x = gMouse.y = gMouse.z = 0;
    return InputResult::Ok;
}

bool GetMouseCapabilities(MouseCapabilities& capabilities)
{
    if (!gMouse.exists)
        return false;
    capabilities.buttons = 4;
    capabilities.wheel = true;
    return true;
}

// ---- joysticks --------------------------------------------------------------------------------

int CountJoysticks()
{
    return CurrentBackendObject().CountJoysticks();
}

Joystick* OpenJoystick(int index)
{
    if (!gInputSystem)
        return nullptr;
    void* handle = CurrentBackendObject().OpenJoystick(index);
    if (!handle)
        return nullptr;
    auto joystick = std::make_unique<Joystick>();
    joystick->handle = handle;
    // This first read fills raw, so the axis, button and id queries have data to answer from
    // before any poll.
    CurrentBackendObject().ReadJoystick(handle, joystick->raw);
    gJoysticks.push_back(std::move(joystick));
    return gJoysticks.back().get();
}

void CloseJoystick(Joystick* joystick)
{
    if (!joystick)
        return;
    // The handle is read through the pointer before the list is searched, so the joystick must
    // still be open.
    CurrentBackendObject().CloseJoystick(joystick->handle);
    std::erase_if(gJoysticks, [joystick](const std::unique_ptr<Joystick>& j) { return j.get() == joystick; });
}

bool SetJoystickAxisRange(Joystick* joystick, JoystickAxis axis, int32_t minimum, int32_t maximum)
{
    const int slot = static_cast<int>(axis);
    // An empty or reversed range is refused and the earlier one stays in force.
    if (!joystick || !joystick->raw.hasAxis[slot] || minimum >= maximum)
        return false;
    joystick->minimum[slot] = minimum;
    joystick->maximum[slot] = maximum;
    return true;
}

void GetJoystickIds(const Joystick* joystick, uint16_t& vendor, uint16_t& product)
{
    vendor = joystick ? joystick->raw.vendor : 0;
    product = joystick ? joystick->raw.product : 0;
}

int GetJoystickButtonCount(const Joystick* joystick)
{
    return joystick ? joystick->raw.buttonCount : 0;
}

InputResult PollJoystick(Joystick* joystick)
{
    if (!joystick)
        return InputResult::NoDevice;
    if (joystick->lost)
        return InputResult::InputLost;
    // This refreshes raw for the next GetJoystickState; calling that repeatedly without a poll
    // converts the same input again.
    return CurrentBackendObject().ReadJoystick(joystick->handle, joystick->raw) ? InputResult::Ok : InputResult::Failed;
}

bool AcquireJoystick(Joystick* joystick)
{
    if (!joystick || !gFocused)
        return false;
    // raw still holds the input from before the loss until the next poll.
    joystick->lost = false;
    return true;
}

InputResult GetJoystickState(Joystick* joystick, JoystickState& state)
{
    if (!joystick)
        return InputResult::NoDevice;
    if (joystick->lost)
        return InputResult::InputLost;
    const RawJoystick& raw = joystick->raw;
    // Starting from the defaults leaves missing axes at 0, whatever their range, and missing hats
    // centred.
    state = JoystickState{};
    int32_t* axes[6] = {&state.x, &state.y, &state.z, &state.rotationX, &state.rotationY, &state.rotationZ};
    for (int slot = 0; slot < 6; ++slot) {
        if (raw.hasAxis[slot])
            *axes[slot] = Scale(raw.axes[slot], joystick->minimum[slot], joystick->maximum[slot]);
    }
    // Bounded by the four pointOfView entries as well as by the device's own count.
    for (int hat = 0; hat < raw.hatCount && hat < 4; ++hat)
        state.pointOfView[hat] = PointOfView(raw.hats[hat]);
    for (int button = 0; button < raw.buttonCount && button < 32; ++button)
        state.buttons[button] = raw.buttons[button] ? 0x80 : 0;
    return InputResult::Ok;
}

// ---- virtual joysticks ------------------------------------------------------------------------

int AttachVirtualJoystick(int axes, int buttons, int hats, uint16_t vendor, uint16_t product)
{
    // The limits match what GetJoystickState converts: 6 axes, 32 buttons and 4 hats.
    if (axes < 0 || axes > 6 || buttons < 0 || buttons > 32 || hats < 0 || hats > 4)
        return -1;
    return CurrentBackendObject().AttachVirtualJoystick(axes, buttons, hats, vendor, product);
}

void DetachVirtualJoystick(int index)
{
    CurrentBackendObject().DetachVirtualJoystick(index);
}

// An open joystick shows the new value only after its next PollJoystick, because GetJoystickState
// works from the stored raw input.
void SetVirtualJoystickAxis(int index, int axis, int16_t value)
{
    CurrentBackendObject().SetVirtualJoystickAxis(index, axis, value);
}

void SetVirtualJoystickButton(int index, int button, bool down)
{
    CurrentBackendObject().SetVirtualJoystickButton(index, button, down);
}

void SetVirtualJoystickHat(int index, int hat, uint8_t direction)
{
    CurrentBackendObject().SetVirtualJoystickHat(index, hat, direction);
}

}  // namespace os
