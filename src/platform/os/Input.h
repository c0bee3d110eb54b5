// The os stand-in's input devices: the system mouse as a device that reports its movement since
// the last read, and up to two joysticks (SDL's game controllers and plain joysticks) read as an
// extended joystick state. Tests attach virtual joysticks and drive them.
#pragma once

#include <cstdint>

namespace os {

struct Window;

enum class InputResult : uint8_t
{
    Ok,
    InputLost,  // the device must be acquired again before it reads
    NoDevice,
    Failed,
};

// ---- the input system -------------------------------------------------------------------------

// Creates the input system; true when it exists (also when it already did).
bool CreateInputSystem();
// Releases the mouse device, every open joystick and the input system.
void ReleaseInputSystem();
bool InputSystemExists();

// ---- the system mouse -------------------------------------------------------------------------

struct MouseState
{
    int32_t x = 0;  // movement since the last read
    int32_t y = 0;
    int32_t z = 0;            // wheel movement, 120 a notch
    uint8_t buttons[8] = {};  // 0x80 while down: left, right, middle, fourth; the rest stay 0
};
static_assert(sizeof(MouseState) == 20, "the mouse state is 20 bytes");

struct MouseCapabilities
{
    int buttons = 0;
    bool wheel = false;
};

// Creates the mouse device for the window; acquired from the start. False without an input system.
bool CreateMouseDevice(Window* window);
bool MouseDeviceExists();
void ReleaseMouseDevice();
// False while the window does not have the focus.
bool AcquireMouse();
// Fills the state; InputLost after the window lost the focus until the mouse is acquired again.
InputResult ReadMouse(MouseState& state);
bool GetMouseCapabilities(MouseCapabilities& capabilities);

// The devices serve the window that has the focus only. Losing it marks the mouse device and
// every open joystick lost, and they cannot be acquired again until the focus comes back (the
// backends call these; the input starts focused).
void LoseInputDevices();
void RegainInputFocus();

// ---- joysticks --------------------------------------------------------------------------------

enum class JoystickAxis : uint8_t
{
    X,
    Y,
    Z,
    RotationX,
    RotationY,
    RotationZ,
};

// The extended joystick state of 272 bytes. Axes lie in the range set for them (0..65535 until
// one is set); a point-of-view hat is in hundredths of degrees clockwise from up, 0xFFFFFFFF while
// centred; a button byte has bit 7 set while the button is down.
struct JoystickState
{
    int32_t x = 0;
    int32_t y = 0;
    int32_t z = 0;
    int32_t rotationX = 0;
    int32_t rotationY = 0;
    int32_t rotationZ = 0;
    int32_t sliders[2] = {};
    uint32_t pointOfView[4] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
    uint8_t buttons[128] = {};
    int32_t velocity[8] = {};      // unused here: no device reports them
    int32_t acceleration[8] = {};  // unused
    int32_t force[8] = {};         // unused
};
static_assert(sizeof(JoystickState) == 272, "the extended joystick state is 272 bytes");

struct Joystick;  // opaque

// The number of joysticks attached now.
int CountJoysticks();
// Opens the index-th attached joystick (acquired from the start); null when there is none.
Joystick* OpenJoystick(int index);
void CloseJoystick(Joystick* joystick);
// Sets an axis's range; false when the joystick has no such axis.
bool SetJoystickAxisRange(Joystick* joystick, JoystickAxis axis, int32_t minimum, int32_t maximum);
void GetJoystickIds(const Joystick* joystick, uint16_t& vendor, uint16_t& product);
int GetJoystickButtonCount(const Joystick* joystick);
// Takes the device's current input; InputLost after the window lost the focus until acquired.
InputResult PollJoystick(Joystick* joystick);
// False while the window does not have the focus.
bool AcquireJoystick(Joystick* joystick);
InputResult GetJoystickState(Joystick* joystick, JoystickState& state);

// ---- virtual joysticks (tests) ----------------------------------------------------------------

enum : uint8_t
{
    HAT_CENTRED = 0x00,
    HAT_UP = 0x01,
    HAT_RIGHT = 0x02,
    HAT_DOWN = 0x04,
    HAT_LEFT = 0x08,
};

// Attaches a virtual joystick with the given numbers of axes (up to 6: X, Y, Z, rotation Z,
// rotation X, rotation Y), buttons and hats. Returns its index among the attached joysticks,
// -1 on failure.
int AttachVirtualJoystick(int axes, int buttons, int hats, uint16_t vendor, uint16_t product);
void DetachVirtualJoystick(int index);
void SetVirtualJoystickAxis(int index, int axis, int16_t value);  // -32768..32767
void SetVirtualJoystickButton(int index, int button, bool down);
void SetVirtualJoystickHat(int index, int hat, uint8_t direction);  // HAT_ bits

}  // namespace os
