/*
 * Follows input on its way into the pad and checks the state kept around it. Keyboard, joystick
 * and mouse sources are merged into one new state at each update, after the previous one has moved
 * to the old state. Most tests run on a shared fixture that presses keys and steps whole frames,
 * while some call a single update or set fields by hand where timing would only get in the way.
 * The later tests cover the mouse hook, clearing, vibration requests, and reading typed text from
 * keys that have just gone down.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "support/PadFixture.h"

namespace {

using test::PadWorld;
using Field = int16_t CPadState::*;

// ---- merging the source states ----------------------------------------------------------------

struct MergeCase
{
    // Printed when a case fails, since the states themselves say little in a message.
    const char* what;
    CPadState a;
    CPadState b;
    CPadState expected;
};

// Sets the listed fields and leaves the rest at their defaults.
CPadState With(std::initializer_list<std::pair<Field, int16_t>> values)
{
    CPadState s;
    for (const auto& [field, value] : values) {
        s.*field = value;
    }
    return s;
}

// A button pressed on either side comes out as 255, even from a value of 1. On an axis, values of
// the same sign give the one further from zero and opposite signs give 0. Opposites also cancel
// between d-pad and stick: a stick at -70 against d-pad right clears both, while a d-pad up
// pressed alongside survives.
TEST(PadMergeStates, CombinesButtonsAxesAndCancelsOpposites)
{
    const MergeCase cases[] = {
        {"a button of either side is 255", With({{&CPadState::FaceButton1, 1}}), With({{&CPadState::Start, 255}}),
         With({{&CPadState::FaceButton1, 255}, {&CPadState::Start, 255}})},
        {"opposite signs on one axis give 0", With({{&CPadState::RightStickX, -128}}),
         With({{&CPadState::RightStickX, 60}}), CPadState()},
        {"both negative take the more negative", With({{&CPadState::RightStickY, -128}}),
         With({{&CPadState::RightStickY, -40}}), With({{&CPadState::RightStickY, -128}})},
        {"both positive take the larger", With({{&CPadState::LeftStickX, 50}}), With({{&CPadState::LeftStickX, 100}}),
         With({{&CPadState::LeftStickX, 100}})},
        {"d-pad up against a stick pointing down cancels both", With({{&CPadState::DPadUp, 255}}),
         With({{&CPadState::LeftStickY, 90}}), CPadState()},
        {"up and down on the d-pad cancel", With({{&CPadState::DPadUp, 255}}), With({{&CPadState::DPadDown, 255}}),
         CPadState()},
        {"stick left against d-pad right cancels", With({{&CPadState::LeftStickX, -70}}),
         With({{&CPadState::DPadRight, 255}, {&CPadState::DPadUp, 255}}), With({{&CPadState::DPadUp, 255}})},
        {"up with the stick pushed forward stays", With({{&CPadState::DPadUp, 255}}),
         With({{&CPadState::LeftStickY, -90}}), With({{&CPadState::DPadUp, 255}, {&CPadState::LeftStickY, -90}})},
    };
    for (const MergeCase& c : cases) {
        EXPECT_EQ(CPad::MergeStates(c.a, c.b), c.expected) << c.what;
        // Swapping the sides must not matter, so no source has priority over another.
        EXPECT_EQ(CPad::MergeStates(c.b, c.a), c.expected) << c.what << " (sides swapped)";
    }
}

TEST_F(PadWorld, UpdatePadMergesTheThreeSourcesAndClearsThem)
{
    CPad& pad = Pad0();
    // No source holds this button, so after the update it may appear only in the old state.
    pad.NewState.Start = 255;
    pad.KeyboardSource.LeftStickX = -128;
    pad.JoystickSource.LeftStickX = -40;
    pad.MouseSource.FaceButton2 = 255;
    pad.UpdatePad();
    EXPECT_EQ(pad.OldState.Start, 255);
    EXPECT_EQ(pad.NewState.Start, 0);
    EXPECT_EQ(pad.NewState.LeftStickX, -128);
    EXPECT_EQ(pad.NewState.FaceButton2, 255);
    // The sources are emptied once merged, so a button stays down only if its source is filled
    // again before the next update.
    EXPECT_EQ(pad.KeyboardSource, CPadState());
    EXPECT_EQ(pad.JoystickSource, CPadState());
    EXPECT_EQ(pad.MouseSource, CPadState());
}

// ---- the frame update -------------------------------------------------------------------------

TEST_F(PadWorld, HeldKeyGoesDownOnlyInItsFirstFrame)
{
    OnFoot();
    Press(' ');  // jump, second keyboard set
    Frames(1);
    EXPECT_TRUE(CInputBindings::IsKeyJustDown(' '));
    EXPECT_FALSE(Pad0().JumpJustDown()) << "the bindings read the keyboard of the frame before";
    // The second frame merges the press that the first one read, which puts the pad one frame
    // behind the keyboard.
    Frames(1);
    EXPECT_FALSE(CInputBindings::IsKeyJustDown(' '));
    EXPECT_TRUE(Pad0().JumpJustDown());
    Frames(1);
    EXPECT_FALSE(Pad0().JumpJustDown());
    EXPECT_EQ(Pad0().NewState.FaceButton1, 255) << "still held";
    Release(' ');
    // Two frames again: one to read the key as up, one for the bindings to pass that on to the
    // pad.
    Frames(2);
    EXPECT_EQ(Pad0().NewState.FaceButton1, 0);
}

TEST_F(PadWorld, ReplayPlaybackLeavesPadZeroUnmerged)
{
    OnFoot();
    Press(KEY_UP);
    // Gets the key into the keyboard state, so that the next frame would set d-pad up if playback
    // did not keep the merge away from this pad.
    Frames(1);
    CReplay::Mode = CReplay::MODE_PLAYBACK;
    Pad0().NewState.Start = 255;  // what the playback wrote
    Frames(1);
    EXPECT_EQ(Pad0().NewState.Start, 255);
    EXPECT_EQ(Pad0().NewState.DPadUp, 0);
    CReplay::Mode = CReplay::MODE_RECORD;
    // The key was held all along, so once merging resumes it arrives within a single frame.
    Frames(1);
    EXPECT_EQ(Pad0().NewState.DPadUp, 255);
}

// Fills both the state and a source of the second pad with input that would accelerate, shoot and
// steer, then runs a frame; its queries must still return nothing.
TEST_F(PadWorld, PadOneAnswersNothing)
{
    CPad& pad1 = CPad::pads[1];
    pad1.NewState.FaceButton3 = 255;
    pad1.NewState.FaceButton4 = 255;
    pad1.NewState.LeftStickX = 100;
    pad1.JoystickSource.FaceButton3 = 255;
    Frames(1);
    EXPECT_EQ(pad1.GetAccelerate(), 0);
    EXPECT_EQ(pad1.GetShoot(), 0);
    EXPECT_EQ(pad1.GetSteeringLeftRight(), 0);
    EXPECT_FALSE(pad1.ShootJustDown());
}

TEST_F(PadWorld, HornHistoryKeepsTheLastFiveUpdates)
{
    CPad& pad = Pad0();
    const bool horn[] = {true, false, true, true, false, false, true};
    for (bool on : horn) {
        // The left stick press is the horn in mode 0. It has to be set before each update because
        // the update clears the source.
        pad.KeyboardSource.LeftStickPress = on ? 255 : 0;
        pad.UpdatePad();
    }
    // Seven updates from index 0 write entries 1, 2, 3, 4, 0, 1, 2: the ring holds updates
    // 5, 6, 7, 3, 4.
    EXPECT_EQ(pad.HornHistoryIndex, 2);
    // The index moves on before writing. Updates 5 and 6 were silent and fill entries 0 and 1;
    // updates 7, 3 and 4 had the horn on and fill entries 2, 3 and 4.
    const uint8_t expected[5] = {0, 0, 1, 1, 1};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(pad.HornHistory[i], expected[i]) << "entry " << i;
    }
}

// ---- the mouse ----------------------------------------------------------------------------------

CMouseDeviceState gMouse;
// Lets a test make the mouse read report failure.
bool gMouseReads = true;

// Hands over the prepared state even when it reports failure, so a failing read also shows that
// the delivered values are ignored.
bool ReadTestMouse(CMouseDeviceState& state)
{
    state = gMouse;
    return gMouseReads;
}

TEST_F(PadWorld, MouseIsReadThroughThePlatformHook)
{
    // Replaces one hook in a copy of the current set, so the other links keep working.
    CPadLinks hooks = CPad::GetLinks();  // the game's, with the test's mouse
    hooks.readMouse = ReadTestMouse;
    CPad::SetLinks(hooks);
    gMouseReads = true;
    gMouse = CMouseDeviceState();
    gMouse.x = 7;
    gMouse.y = -3;
    // The sign of the wheel movement decides the direction: positive is up, negative is down.
    gMouse.z = 120;
    gMouse.buttons[0] = 0x80;
    gMouse.buttons[2] = 0x7F;  // only the top bit counts
    gMouse.buttons[4] = 0x80;
    CPad::UpdateMouse();
    EXPECT_EQ(CPad::mouseNew.Left, 1);
    EXPECT_EQ(CPad::mouseNew.Middle, 0);
    EXPECT_EQ(CPad::mouseNew.Extra2, 1);
    EXPECT_EQ(CPad::mouseNew.WheelUp, 1);
    EXPECT_EQ(CPad::mouseNew.WheelDown, 0);
    EXPECT_FLOAT_EQ(CPad::mouseNew.X, 7.0f);
    EXPECT_FLOAT_EQ(CPad::mouseNew.Y, -3.0f);

    // Inverting flips the sign of the vertical movement alone: the device still reports -3, and
    // the state now holds 3.
    CFrontendMenu::SetInvertMouse(1);
    gMouse.z = -120;
    CPad::UpdateMouse();
    // Each successful update first moves the new state to the old one, so the earlier wheel step
    // is found here.
    EXPECT_EQ(CPad::mouseOld.WheelUp, 1);
    EXPECT_EQ(CPad::mouseNew.WheelDown, 1);
    EXPECT_FLOAT_EQ(CPad::mouseNew.Y, 3.0f) << "inverted";
    CFrontendMenu::SetVisible(true);
    CPad::UpdateMouse();
    EXPECT_FLOAT_EQ(CPad::mouseNew.Y, -3.0f) << "the front end never inverts";

    gMouseReads = false;
    const CMouseState before = CPad::mouseNew;
    // A value that must not appear anywhere, as the read that delivers it fails.
    gMouse.x = 99;
    CPad::UpdateMouse();
    EXPECT_FLOAT_EQ(CPad::mouseNew.X, before.X) << "a failed read changes nothing";
    EXPECT_FLOAT_EQ(CPad::mouseOld.X, 7.0f);
}

TEST_F(PadWorld, NoDevicesLeaveThePadAtRest)
{
    // More frames than the one-frame lag of the bindings, so stray input would have had time to
    // reach the pad.
    Frames(3);
    EXPECT_EQ(Pad0().NewState, CPadState());
    EXPECT_EQ(CPad::mouseNew.Left, 0);
}

// ---- clearing -----------------------------------------------------------------------------------

TEST_F(PadWorld, ClearKeepsModeAndDisabledFlagsUnlessAsked)
{
    CPad& pad = Pad0();
    pad.Mode = 2;
    pad.DisabledFlags = CPad::DISABLED_GARAGE;
    pad.NewState.Start = 255;
    pad.ShakeDuration = 300;
    pad.ScriptFlag = 1;
    pad.AttackStarted = 1;
    // The keyboard and mouse states are static, not part of one pad, yet clearing a pad resets
    // them too.
    CPad::keyboardTemp.Set('A', 255);
    CPad::mouseNew.Left = 1;
    pad.Clear(false);
    EXPECT_EQ(pad.Mode, 2);
    EXPECT_EQ(pad.DisabledFlags, CPad::DISABLED_GARAGE);
    EXPECT_EQ(pad.NewState, CPadState());
    EXPECT_EQ(pad.ShakeDuration, 0);
    EXPECT_EQ(pad.ScriptFlag, 0);
    EXPECT_EQ(pad.AttackStarted, 0);
    EXPECT_EQ(CPad::keyboardTemp.Get('A'), 0);
    EXPECT_EQ(CPad::mouseNew.Left, 0);
    // The argument decides about the disabled flags only; the control mode survives both forms.
    pad.Clear(true);
    EXPECT_EQ(pad.DisabledFlags, 0);
    EXPECT_EQ(pad.Mode, 2);
}

TEST_F(PadWorld, SetAttackStartedRecordsTheShootValue)
{
    CPad& pad = Pad0();
    // Face button 4 is the shoot button in mode 0, and its value is what gets recorded.
    pad.NewState.FaceButton4 = 255;
    pad.SetAttackStarted();
    EXPECT_EQ(pad.AttackShootValue, 255);
    EXPECT_EQ(pad.AttackStarted, 1);
}

// ---- vibration ----------------------------------------------------------------------------------

TEST_F(PadWorld, ShakeRequestsNeedTheSettingAndNoCutscene)
{
    CPad& pad = Pad0();
    pad.StartShake(300, 100);
    EXPECT_EQ(pad.ShakeDuration, 0) << "vibration switched off";
    CFrontendMenu::SetVibrationOn(1);
    pad.StartShake(300, 100);
    EXPECT_EQ(pad.ShakeDuration, 300);
    EXPECT_EQ(pad.ShakeFrequency, 100);
    // A running shake is replaced only by a longer one, so a request for 200 leaves the stored 300
    // and its frequency alone.
    pad.StartShake(200, 50);
    EXPECT_EQ(pad.ShakeDuration, 300) << "a shorter request is ignored";
    EXPECT_EQ(pad.ShakeFrequency, 100);
    pad.StartShake(400, 60);
    EXPECT_EQ(pad.ShakeDuration, 400);
    EXPECT_EQ(pad.ShakeFrequency, 60);
    // At 500 this is longer than the stored 400 and would be accepted on length, so the zeros come
    // from the frequency.
    pad.StartShake(500, 0);
    EXPECT_EQ(pad.ShakeDuration, 0) << "frequency 0 stops even a long request";
    EXPECT_EQ(pad.ShakeFrequency, 0);

    // The stored duration is already 0, so a value other than 0 below would mean that the request
    // got through.
    CCutsceneDirector::running = 1;
    pad.StartShake(300, 100);
    EXPECT_EQ(pad.ShakeDuration, 0);
    // Switched off again so that the movie editor alone has to block the next request.
    CCutsceneDirector::running = 0;
    CMovieEditor::active = true;
    pad.StartShake(300, 100);
    EXPECT_EQ(pad.ShakeDuration, 0);
}

TEST_F(PadWorld, ShakeIfNearMeasuresFromTheCamera)
{
    CFrontendMenu::SetVibrationOn(1);
    CPad& pad = Pad0();
    // All three axes count: 40 across and 57 up give the root of 1600 + 3249, about 69.6, just
    // inside the limit of 70.
    TheCamera.matrix.GetPosition() = CVector(10.0f, 0.0f, 5.0f);
    pad.StartShakeIfNear(240, 128, 10.0f, 40.0f, 62.0f);  // about 69.6 away
    EXPECT_EQ(pad.ShakeDuration, 240);
    // The 240 stored above would otherwise remain and hide whether the next request was refused.
    pad.Clear(true);
    pad.StartShakeIfNear(240, 128, 10.0f, 0.0f, 75.1f);  // 70.1 away
    EXPECT_EQ(pad.ShakeDuration, 0);
}

TEST_F(PadWorld, ShakeByDistanceFallsWithDistanceAndSkipsTrains)
{
    CFrontendMenu::SetVibrationOn(1);
    CPad& pad = Pad0();
    // Distance is measured in the ground plane here, unlike in the test above: 12 and 16 give 20
    // although the camera is 500 up.
    TheCamera.matrix.GetPosition() = CVector(0.0f, 0.0f, 500.0f);  // height does not count
    pad.StartShakeByDistance(12.0f, 16.0f);                        // 20 away
    EXPECT_EQ(pad.ShakeDuration, 100);
    EXPECT_NEAR(pad.ShakeFrequency, 80, 1);
    // Only 1 away, where the shake would be stronger, so an unchanged frequency shows that the
    // request was refused.
    pad.StartShakeByDistance(0.0f, 1.0f);
    EXPECT_NEAR(pad.ShakeFrequency, 80, 1) << "no change while the stored duration is 100";

    pad.Clear(true);
    // The limit itself is excluded; a shake needs a distance below 70.
    pad.StartShakeByDistance(70.0f, 0.0f);
    EXPECT_EQ(pad.ShakeDuration, 0) << "70 is not near";

    Drive();
    vehicle.m_nVehicleKind = VEHICLE_KIND_TRAIN;
    // The same spot that gave a shake of 100 before. No clearing is needed first, as the duration
    // is already 0.
    pad.StartShakeByDistance(12.0f, 16.0f);
    EXPECT_EQ(pad.ShakeDuration, 0) << "not while riding a train";
}

// ---- typed text ---------------------------------------------------------------------------------

class PadText : public PadWorld
{
protected:
    // One key typed: down in one frame, up in the next.
    static void Type(int32_t code)
    {
        Press(code);
        Frames(1);
        // Released after the frame has run, so the caller still finds the key newly pressed, and
        // the next frame reads it as up. This lets the same key be typed again.
        Release(code);
    }
};

// One key is handled per call, and the result says whether editing goes on: the text itself while
// it does, null once Return has gone down.
TEST_F(PadText, EditStringAppendsWithinCapacityAndEndsOnReturn)
{
    char16_t text[8] = u"";
    const char* typed = "ABCD";
    for (const char* c = typed; *c != 0; ++c) {
        // EditString looks at keys that went down in the latest frame, so it has to be called
        // after each typed key; a second key would otherwise replace the first unread.
        Type(*c);
        ASSERT_EQ(Pad0().EditString(text, 4), text);
    }
    // The capacity includes the terminating zero, so 4 leaves room for three letters.
    EXPECT_EQ(std::u16string(text), u"ABC") << "a fourth letter does not fit capacity 4";

    Type(KEY_BACKSPACE);
    Pad0().EditString(text, 4);
    EXPECT_EQ(std::u16string(text), u"AB");
    Type('z');
    Pad0().EditString(text, 4);
    EXPECT_EQ(std::u16string(text), u"ABz");
    // Delete removes the last character just as Backspace does: ABz becomes AB, and the 7 then
    // makes AB7.
    Type(KEY_DELETE);
    Pad0().EditString(text, 4);
    Type('7');
    Pad0().EditString(text, 4);
    EXPECT_EQ(std::u16string(text), u"AB7");

    Frames(1);  // nothing went down
    // From here the capacity is 8, so an unchanged text cannot be put down to a lack of room.
    EXPECT_EQ(Pad0().EditString(text, 8), text);
    EXPECT_EQ(std::u16string(text), u"AB7");
    Type('!');  // not a letter, digit or space
    Pad0().EditString(text, 8);
    EXPECT_EQ(std::u16string(text), u"AB7");
    Type(KEY_RETURN);
    EXPECT_EQ(Pad0().EditString(text, 8), nullptr);
}

// The scan runs through characters, then function keys, then special keys, and a later find
// replaces an earlier one. When several keys go down in one frame, the one furthest along the scan
// is reported.
TEST_F(PadText, JustPressedKeyReportsTheLastKeyFoundInScanOrder)
{
    Frames(1);
    EXPECT_EQ(CPad::GetJustPressedKey(), KEY_NONE);
    Press('a');
    Press(KEY_F1 + 2);
    Frames(1);
    EXPECT_EQ(CPad::GetJustPressedKey(), KEY_F1 + 2) << "function keys come after the characters";
    Frames(1);
    EXPECT_EQ(CPad::GetJustPressedKey(), KEY_NONE) << "held keys do not count";
    Press(KEY_ESC);
    Press(KEY_INSERT);
    // The letter comes first in the scan, Escape after it and Insert last, so Insert is the
    // answer. The two keys from before are still held and take no part.
    Press('z');
    Frames(1);
    EXPECT_EQ(CPad::GetJustPressedKey(), KEY_INSERT) << "special keys in code order, Escape first";
    Press(KEY_APPS);
    // The earlier keys are now merely held, which leaves this one as the sole new press.
    Frames(1);
    EXPECT_EQ(CPad::GetJustPressedKey(), KEY_APPS);
}

}  // namespace
