/*
 * Drives the shell's event layer and joystick polling against virtual devices. Events enter
 * through DispatchAppEvent, or through the pad and keyboard senders that forward to whichever
 * handler is registered. On the joystick side, InitialiseJoysticks records the attached devices,
 * then PollJoystick turns axes and hat into the pad's JoystickSource and buttons into pad events.
 * A device must therefore be attached before InitialiseJoysticks runs, and a handler registered
 * before the poll whose events it should see. JoystickSource and the recorded event list are
 * globals, so the tests clear them before relying on their contents.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/InputBindings.h"
#include "core/Pad.h"
#include "platform/kit/Kit.h"
#include "platform/kit/Texture.h"
#include "platform/os/Input.h"
#include "platform/os/Os.h"
#include "shell/AppEvents.h"
#include "shell/AppGlobals.h"
#include "shell/ShellPlatform.h"
#include "support/ShellFixture.h"

namespace {

// Filled by RecordPad and kept across tests in the process, so a test clears it before counting
// events.
std::vector<int32_t> gPadEvents;

// Claims each event as handled, which lets a test tell a reached handler from an empty slot by the
// sender's return value.
int32_t RecordPad(int32_t event, void*)
{
    gPadEvents.push_back(event);
    return AppEventHandled;
}

// Gives each test one virtual joystick in slot 0, with four axes, twelve buttons and one hat. The
// order in SetUp matters: the input system comes first, then the device, then InitialiseJoysticks,
// which has to find the device to fill gPlatform.joystick1.
class JoystickTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(CreateDirectInput());
        device = os::AttachVirtualJoystick(4, 12, 1, 0x3427, 0x1190);
        ASSERT_EQ(device, 0);
        InitialiseJoysticks();
        ASSERT_NE(gPlatform.joystick1, nullptr);
    }

    // Clears the source before polling, because PollJoystick leaves a stick value untouched inside
    // the dead band and an old value would look like a new one. The returned reference is to the
    // shared state, so the next call overwrites what an earlier result refers to.
    const CPadState& Poll()
    {
        CPadState& source = CPad::ForIndex(0)->JoystickSource;
        source = CPadState{};
        PollJoystick(0);
        return source;
    }

    test::ShellFixture shell;
    int device = -1;
};

}  // namespace

TEST(EventLayer, UnknownEventsAreNotHandled)
{
    test::ShellFixture shell;
    for (int32_t event : {5, 6, 11, 20, 33, 36, 39, -1, 1000})
        EXPECT_EQ(DispatchAppEvent(event, nullptr), AppEventNotHandled) << event;
    EXPECT_EQ(gAppGlobals.quit, 0);
}

// The flag is the real effect here: the return value says not handled, so a caller can't use it to
// learn whether a quit was taken in.
TEST(EventLayer, QuitSetsTheQuitFlagThoughNoHandlerClaimsIt)
{
    test::ShellFixture shell;
    EXPECT_EQ(DispatchAppEvent(AppEventQuit, nullptr), AppEventNotHandled);
    EXPECT_EQ(gAppGlobals.quit, 1);
}

// Only the argument event before the start reports itself handled, and even then the full screen
// setting stays 0.
TEST(EventLayer, ArgumentsChangeNothing)
{
    test::ShellFixture shell;
    char argument[] = "-fullscreen";
    EXPECT_EQ(DispatchAppEvent(AppEventArgumentBeforeStart, argument), AppEventHandled);
    EXPECT_EQ(DispatchAppEvent(AppEventArgumentAfterStart, argument), AppEventNotHandled);
    EXPECT_EQ(DispatchAppEvent(AppEventArgument, argument), AppEventNotHandled);
    EXPECT_EQ(gAppGlobals.quit, 0);
    EXPECT_EQ(gPlatform.fullScreen, 0);
}

TEST(EventLayer, InputHandlerSlots)
{
    test::ShellFixture shell;
    int32_t pad = 0;
    // With nothing registered yet, both senders must cope with an empty slot and report the event
    // as not handled.
    EXPECT_EQ(SendPadEvent(AppEventPadButtonDown, &pad), AppEventNotHandled);
    EXPECT_EQ(SendKeyboardEvent(AppEventKeyDown, &pad), AppEventNotHandled);
    EXPECT_TRUE(RegisterInputHandler(InputDevicePad, RecordPad));
    // The mouse slot accepts a null handler: the registration still counts, and the extra value 7
    // is stored beside it.
    EXPECT_TRUE(RegisterInputHandler(InputDeviceMouse, nullptr, 7));
    // Device 3 has no slot, so the registration is refused.
    EXPECT_FALSE(RegisterInputHandler(3, RecordPad));
    gPadEvents.clear();
    EXPECT_EQ(SendPadEvent(AppEventPadButtonDown, &pad), AppEventHandled);
    EXPECT_EQ(gPadEvents, std::vector<int32_t>{AppEventPadButtonDown});
    EXPECT_EQ(gAppGlobals.mouseValue, 7);
    EXPECT_TRUE(gAppGlobals.mouseRegistered);
}

TEST(EventLayer, EngineStartRegistersHandlersAndStopUndoesIt)
{
    test::ShellFixture shell;
    ASSERT_NE(RegisterWindowClass(nullptr), 0);
    gPlatform.window = CreateGameWindow(nullptr);
    // Both settings are switched on first, so that finding them off afterwards proves the engine
    // start cleared them.
    kit::SetTextureMipmapping(true);
    kit::SetTextureAutoMipmapping(true);
    ASSERT_EQ(DispatchAppEvent(AppEventStartEngine, gPlatform.window), AppEventHandled);
    EXPECT_TRUE(kit::EngineStarted());
    EXPECT_FALSE(kit::TextureMipmapping());
    EXPECT_FALSE(kit::TextureAutoMipmapping());
    EXPECT_TRUE(gAppGlobals.keyboardHandler.registered);
    EXPECT_TRUE(gAppGlobals.padHandler.registered);
    EXPECT_FALSE(gAppGlobals.mouseRegistered);
    EXPECT_EQ(DispatchAppEvent(AppEventStopEngine, nullptr), AppEventHandled);
    EXPECT_FALSE(kit::EngineStarted());
    // The kit starts again after a stop, as a video mode change needs.
    EXPECT_EQ(DispatchAppEvent(AppEventStartEngine, gPlatform.window), AppEventHandled);
    EXPECT_EQ(DispatchAppEvent(AppEventStopEngine, nullptr), AppEventHandled);
}

TEST(EventLayer, CameraThatCannotUpdateDeactivatesTheApplication)
{
    test::ShellFixture shell;
    kit::Camera* camera = kit::CameraCreate(8, 8, true);
    EXPECT_FALSE(BeginCameraUpdate(camera));  // no engine: the device is lost
    EXPECT_EQ(gShell.appActive, 0);
    EXPECT_FALSE(IsAppActive());
    kit::CameraDestroy(camera);
}

TEST_F(JoystickTest, ConfigurationRecordsTheDevice)
{
    EXPECT_TRUE(gJoystickConfig[0].present);
    EXPECT_EQ(gJoystickConfig[0].vendorId, 0x3427);
    EXPECT_EQ(gJoystickConfig[0].productId, 0x1190);
    EXPECT_TRUE(gJoystickConfig[0].hasZAxis);
    EXPECT_TRUE(gJoystickConfig[0].hasRotationZAxis);
    EXPECT_FALSE(gJoystickConfig[1].present);
    EXPECT_TRUE(CInputBindings::joystickPresent);
    EXPECT_EQ(CInputBindings::joystickVendorId, 0x3427);
}

TEST_F(JoystickTest, HatOverridesTheStick)
{
    // The stick is pushed fully left and up, opposite to the hat's right, so a mix of the two
    // sources would show in the result. The hat angle gives X as the sine and Y as minus the
    // cosine, scaled to 128: at 90 degrees, X is 128.
    os::SetVirtualJoystickAxis(device, 0, -32768);  // stick hard left
    os::SetVirtualJoystickAxis(device, 1, -32768);
    os::SetVirtualJoystickHat(device, 0, os::HAT_RIGHT);
    const CPadState& right = Poll();
    EXPECT_EQ(right.LeftStickX, 128);
    EXPECT_EQ(right.LeftStickY, 0);  // -cos(90 degrees) is within the dead band

    os::SetVirtualJoystickHat(device, 0, os::HAT_UP);
    const CPadState& up = Poll();
    EXPECT_EQ(up.LeftStickX, 0);
    EXPECT_EQ(up.LeftStickY, -128);

    // At 225 degrees the sine is about -0.707, and -0.707 * 128 = -90.5, which is cut to -90
    // rather than rounded.
    os::SetVirtualJoystickHat(device, 0, os::HAT_DOWN | os::HAT_LEFT);  // 22500: sin and -cos about 0.707
    const CPadState& downLeft = Poll();
    EXPECT_EQ(downLeft.LeftStickX, -90);
    EXPECT_EQ(downLeft.LeftStickY, 90);

    // A centred hat leaves the stick's own values.
    os::SetVirtualJoystickHat(device, 0, os::HAT_CENTRED);
    const CPadState& centred = Poll();
    EXPECT_EQ(centred.LeftStickX, -128);
    EXPECT_EQ(centred.LeftStickY, -128);
}

TEST_F(JoystickTest, DeadBandLeavesSmallValuesUnwritten)
{
    // 9830 scales to 600 of -2000..2000, exactly 0.3: not written. 32767 is 1.0: 128.
    os::SetVirtualJoystickAxis(device, 0, 9830);
    os::SetVirtualJoystickAxis(device, 1, 32767);
    // 9931 scales to 606 of 2000, just past the 0.3 limit, and 0.303 * 128 = 38.8 is cut to 38.
    os::SetVirtualJoystickAxis(device, 2, 9831 + 100);
    os::SetVirtualJoystickAxis(device, 3, -16384);
    CPadState& source = CPad::ForIndex(0)->JoystickSource;
    source = CPadState{};
    // A value no axis here would produce: if it survives, the dead band skipped the write, whereas
    // a written zero would replace it. Poll can't be used because it clears the source first.
    source.LeftStickX = 77;
    PollJoystick(0);
    EXPECT_EQ(source.LeftStickX, 77);
    EXPECT_EQ(source.LeftStickY, 128);
    EXPECT_EQ(source.RightStickX, 38);   // 606 of 2000: 0.303
    EXPECT_EQ(source.RightStickY, -64);  // -0.5
}

// Swaps the fixture's joystick for one with three axes and no hat. Its third axis is at full
// deflection, yet the right stick stays at 0 because the rotation axis that would give Y is
// absent.
TEST_F(JoystickTest, RightStickNeedsBothAxes)
{
    os::DetachVirtualJoystick(device);
    ReleaseDirectInput();
    ASSERT_TRUE(CreateDirectInput());
    const int small = os::AttachVirtualJoystick(3, 8, 0, 1, 2);
    ASSERT_EQ(small, 0);
    InitialiseJoysticks();
    EXPECT_TRUE(gJoystickConfig[0].hasZAxis);
    EXPECT_FALSE(gJoystickConfig[0].hasRotationZAxis);
    os::SetVirtualJoystickAxis(small, 2, 32767);
    const CPadState& state = Poll();
    EXPECT_EQ(state.RightStickX, 0);
}

TEST_F(JoystickTest, PollSendsButtonEventsAndKeepsSnapshots)
{
    gPadEvents.clear();
    RegisterInputHandler(InputDevicePad, RecordPad);
    os::SetVirtualJoystickButton(device, 2, true);
    PollJoystick(0);
    // With one button held, a single poll sends two up events and then the down event; comparing
    // the whole list fixes both the number and the order.
    const std::vector<int32_t> expected = {AppEventPadButtonUp, AppEventPadButtonUp, AppEventPadButtonDown};
    EXPECT_EQ(gPadEvents, expected);
    EXPECT_EQ(CInputBindings::joystickNew.buttons[2], 0x80);
    os::SetVirtualJoystickButton(device, 2, false);
    PollJoystick(0);
    EXPECT_EQ(CInputBindings::joystickNew.buttons[2], 0);
    // Each poll moves the previous reading into joystickOld, so the press, marked by the high bit
    // 0x80, is still visible there after the release.
    EXPECT_EQ(CInputBindings::joystickOld.buttons[2], 0x80);
    // No second device: nothing happens.
    gPadEvents.clear();
    PollJoystick(1);
    EXPECT_TRUE(gPadEvents.empty());
}

TEST_F(JoystickTest, LostDeviceIsReadOnlyOnceTheFocusIsBack)
{
    os::SetVirtualJoystickAxis(device, 1, 32767);
    os::LoseInputDevices();
    // The zero comes from Poll's own clearing; reading a lost device writes nothing over it.
    EXPECT_EQ(Poll().LeftStickY, 0);
    os::RegainInputFocus();
    // Polling picks the device up again by itself once focus returns, with no second
    // InitialiseJoysticks.
    EXPECT_EQ(Poll().LeftStickY, 128);
}

// Uses the real PadHandler in place of the recorder, to follow a button from the device to the pad
// state. It sets up its own device because the bindings must be emptied before InitialiseJoysticks
// adds the joystick layout; emptying them afterwards would remove it.
TEST(PadButtons, ButtonsDownReachThePlayersBindings)
{
    test::ShellFixture shell;
    RegisterInputHandler(InputDevicePad, PadHandler);
    ASSERT_TRUE(CreateDirectInput());
    const int device = os::AttachVirtualJoystick(4, 12, 1, 0x1111, 0x2222);
    ASSERT_EQ(device, 0);
    CInputBindings::ClearAll();
    InitialiseJoysticks();  // the general joystick layout: button 1 fires the weapon

    CPadState& source = CPad::ForIndex(0)->JoystickSource;
    source = CPadState{};
    PollJoystick(0);
    EXPECT_EQ(source.FaceButton4, 0);
    // Device buttons count from 0 and the bindings from 1, so index 0 is button 1.
    os::SetVirtualJoystickButton(device, 0, true);
    PollJoystick(0);
    EXPECT_NE(source.FaceButton4, 0);
}
