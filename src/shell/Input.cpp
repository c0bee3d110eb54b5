// The system mouse and the joysticks, read through the os stand-in's input devices.
#include <cmath>

#include "core/InputBindings.h"
#include "core/Pad.h"
#include "platform/os/Input.h"
#include "shell/AppEvents.h"
#include "shell/AppGlobals.h"
#include "shell/ShellPlatform.h"

namespace {

// A device that reports its input lost is acquired again and read again, a bounded number of
// times so that a device that never comes back cannot hang the frame.
constexpr int kReacquireAttempts = 16;

constexpr float kAxisScale = 0.0005f;   // -2000..2000 to -1..1
constexpr float kStickDeadBand = 0.3f;  // smaller values leave the pad's value as it was
constexpr float kDegreesToRadians = 3.14159265358979323846f / 180.0f;

// Null stands both for an index other than 0 or 1 and for a slot with no joystick, so callers need
// a single test.
os::Joystick* JoystickOfIndex(int32_t index)
{
    if (index == 0)
        return gPlatform.joystick1;
    if (index == 1)
        return gPlatform.joystick2;
    return nullptr;
}

// The comparison is strict, so exactly 0.3 is still ignored. A value of 0.5 writes 64, and full
// deflection writes 128 or -128.
void WriteStick(int16_t& field, float value)
{
    if (std::fabs(value) > kStickDeadBand)
        field = static_cast<int16_t>(128.0f * value);
}

}  // namespace

bool ReadMouseForPads(CMouseDeviceState& state)
{
    if (!IsAppActive())
        return false;
    // The mouse is created on first use, and tried again on the next call if that fails. The
    // caller's state is written only after a successful read, so a false answer leaves it
    // unchanged.
    if (!gPlatform.mouseDevice)
        CreateMouseDevice();
    if (!gPlatform.mouseDevice)
        return false;
    os::MouseState mouse;
    if (ReadMouseState(mouse) != 0)
        return false;
    state.x = mouse.x;
    state.y = mouse.y;
    state.z = mouse.z;
    for (int i = 0; i < 8; ++i)
        state.buttons[i] = mouse.buttons[i];
    return true;
}

bool CreateDirectInput()
{
    // Repeated calls keep the existing input system, while a failed creation is tried again on the
    // next call.
    if (!gPlatform.directInput)
        gPlatform.directInput = os::CreateInputSystem();
    return gPlatform.directInput;
}

bool CreateMouseDevice()
{
    // The mouse belongs to the input system, so CreateDirectInput has to succeed first.
    if (!gPlatform.directInput)
        return false;
    gPlatform.mouseDevice = os::CreateMouseDevice(gPlatform.window);
    return gPlatform.mouseDevice;
}

// Answers 0 for a good read, 1 when there is no mouse device and -1 when the read fails.
int32_t ReadMouseState(os::MouseState& state)
{
    if (!gPlatform.mouseDevice)
        return 1;
    os::InputResult result = os::ReadMouse(state);
    // Only lost input is worth acquiring again; any other error ends the loop at once. With the
    // first read outside the loop, there are at most 17 reads.
    for (int attempt = 0; result == os::InputResult::InputLost && attempt < kReacquireAttempts; ++attempt) {
        os::AcquireMouse();
        result = os::ReadMouse(state);
    }
    return result == os::InputResult::Ok ? 0 : -1;
}

void ReleaseDirectInput()
{
    os::ReleaseInputSystem();
    // With the flags and pointers cleared, later mouse reads answer 1 and PollJoystick returns
    // early instead of using a released device.
    gPlatform.directInput = false;
    gPlatform.mouseDevice = false;
    gPlatform.joystick1 = nullptr;
    gPlatform.joystick2 = nullptr;
}

void InitialiseJoysticks()
{
    gJoystickConfig[0] = JoystickConfig{};
    gJoystickConfig[1] = JoystickConfig{};
    os::Joystick** slots[2] = {&gPlatform.joystick1, &gPlatform.joystick2};
    int kept = 0;
    const int attached = os::CountJoysticks();
    for (int index = 0; index < attached && kept < 2; ++index) {
        // A joystick that does not open takes no slot: if device 0 fails and devices 1 and 2 open,
        // they become joysticks 1 and 2.
        if (os::Joystick* joystick = os::OpenJoystick(index))
            *slots[kept++] = joystick;
    }
    for (int i = 0; i < kept; ++i) {
        os::Joystick* joystick = *slots[i];
        JoystickConfig& config = gJoystickConfig[i];
        // This range and kAxisScale belong together: 2000 times 0.0005 is 1. Changing one without
        // the other would rescale the sticks.
        os::SetJoystickAxisRange(joystick, os::JoystickAxis::X, -2000, 2000);
        os::SetJoystickAxisRange(joystick, os::JoystickAxis::Y, -2000, 2000);
        // The answers for these two axes are kept because PollJoystick uses the right stick only
        // when both exist.
        config.hasZAxis = os::SetJoystickAxisRange(joystick, os::JoystickAxis::Z, -2000, 2000);
        config.hasRotationZAxis = os::SetJoystickAxisRange(joystick, os::JoystickAxis::RotationZ, -2000, 2000);
        config.present = true;
        os::GetJoystickIds(joystick, config.vendorId, config.productId);
        // Only the first joystick supplies the ids and the button count for the default bindings.
        if (i == 0) {
            CInputBindings::joystickVendorId = config.vendorId;
            CInputBindings::joystickProductId = config.productId;
            CInputBindings::SetDefaultJoystick(os::GetJoystickButtonCount(joystick));
        }
    }
}

void PollJoystick(int32_t index)
{
    os::Joystick* joystick = JoystickOfIndex(index);
    if (!joystick)
        return;
    os::InputResult result = os::PollJoystick(joystick);
    for (int attempt = 0; result == os::InputResult::InputLost && attempt < kReacquireAttempts; ++attempt) {
        os::AcquireJoystick(joystick);
        result = os::PollJoystick(joystick);
    }
    os::JoystickState state;
    // A failed poll returns before the stored buttons, the events or the pad's sticks are touched,
    // so they keep what the last good poll gave.
    if (result != os::InputResult::Ok || os::GetJoystickState(joystick, state) != os::InputResult::Ok)
        return;

    CJoystickState buttons;
    for (int i = 0; i < 128; ++i)
        buttons.buttons[i] = state.buttons[i];
    // Stored before any event is sent, because the event carries just the pad index and the
    // handlers take the buttons from CInputBindings.
    CInputBindings::StoreJoystickState(buttons);
    CInputBindings::UpdateJoystickPressed();
    int32_t padIndex = index;
    SendPadEvent(AppEventPadButtonUp, &padIndex);

    float leftX = state.x * kAxisScale;
    float leftY = state.y * kAxisScale;
    // A hat pushed any way overrides the stick.
    if ((state.pointOfView[0] & 0xFFFF) != 0xFFFF) {
        // The hat reports hundredths of a degree, clockwise from up, and 0xFFFF in the low word
        // when centred. Up is 0 and gives Y -1; right is 9000, which is 90 degrees, and gives X 1
        // with Y about 0.
        const float angle = static_cast<float>(state.pointOfView[0]) * 0.01f * kDegreesToRadians;
        leftX = std::sin(angle);
        leftY = -std::cos(angle);
    }
    float rightX = 0.0f;
    float rightY = 0.0f;
    // Without both axes the right stick stays at 0, which is inside the dead band, so WriteStick
    // leaves the pad's fields alone.
    if (gJoystickConfig[index].hasZAxis && gJoystickConfig[index].hasRotationZAxis) {
        rightX = state.z * kAxisScale;
        rightY = state.rotationZ * kAxisScale;
    }
    SendPadEvent(AppEventPadButtonUp, &padIndex);
    SendPadEvent(AppEventPadButtonDown, &padIndex);

    CPadState& source = CPad::ForIndex(index)->JoystickSource;
    WriteStick(source.LeftStickX, leftX);
    WriteStick(source.LeftStickY, leftY);
    WriteStick(source.RightStickX, rightX);
    WriteStick(source.RightStickY, rightY);
}
