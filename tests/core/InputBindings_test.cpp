/*
 * Tests the binding table, which holds an input and an order for every action and kind: two
 * keyboard slots, mouse and joystick. The order is the place of a binding among those of its
 * action, from 1, and 0 marks an empty slot. The tests follow the table from its defaults through
 * editing, to pressed inputs that end up in pad states, to the texts shown for bindings, and to
 * the block of bytes that is saved. The table, the pads and the menu settings are static, so later
 * steps of a test build on what earlier ones left.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/BoundedBytes.h"
#include "core/SystemFacts.h"
#include "support/PadFixture.h"

namespace {

using test::PadWorld;

class Bindings : public PadWorld
{
protected:
    // Reads the table directly, without the range checks of GetBinding, so the indices must be
    // valid.
    static CInputBindings::Binding B(int action, int kind) { return CInputBindings::bindings[action][kind]; }
    // A null text becomes "(none)", so that a missing text can be compared and printed like the
    // others.
    static std::u16string Text(const char16_t* text) { return text != nullptr ? std::u16string(text) : u"(none)"; }
    // What a text lookup gives here: the key followed by " missing", so "FEC_SPC" is expected as
    // "FEC_SPC missing". This shows which text was asked for. The cast to char16_t is enough
    // because the keys are plain ASCII.
    static std::u16string Missing(const char* key)
    {
        std::u16string s;
        for (const char* c = key; *c != 0; ++c) {
            s += char16_t(*c);
        }
        return s + u" missing";
    }
};

// ---- defaults -----------------------------------------------------------------------------------

TEST_F(Bindings, DefaultKeyboardBindings)
{
    struct
    {
        int action;
        int kind;
        int32_t input;
        // Orders count only filled slots: with its first slot empty, cycle weapon right has its
        // second at order 1, not 2.
        int32_t order;
    } const cases[] = {
        {PED_FIREWEAPON, BINDING_KEYBOARD, KEY_NUM_0, 1},
        {PED_FIREWEAPON, BINDING_KEYBOARD2, KEY_LCTRL, 2},
        {PED_CYCLE_WEAPON_RIGHT, BINDING_KEYBOARD, KEY_NONE, 0},
        {PED_CYCLE_WEAPON_RIGHT, BINDING_KEYBOARD2, KEY_NUM_ENTER, 1},
        {GO_FORWARD, BINDING_KEYBOARD2, 'W', 2},
        {PED_JUMPING, BINDING_KEYBOARD2, ' ', 2},
        {VEHICLE_HORN, BINDING_KEYBOARD, KEY_RSHIFT, 1},
        {VEHICLE_HORN, BINDING_KEYBOARD2, KEY_LSHIFT, 2},
        {PED_1RST_PERSON_LOOK_LEFT, BINDING_KEYBOARD, 1031, 1},  // numeric 4
        {VEHICLE_LOOKRIGHT, BINDING_KEYBOARD, 1029, 1},          // numeric 2
        {VEHICLE_LOOKBEHIND, BINDING_KEYBOARD, KEY_NONE, 0},
        {VEHICLE_TURRETUP, BINDING_KEYBOARD, KEY_NUM_9, 1},
        {PED_CYCLE_TARGET_RIGHT, BINDING_KEYBOARD2, ']', 1},
        {PED_CENTER_CAMERA_BEHIND_PLAYER, BINDING_KEYBOARD, '#', 1},
        {NETWORK_TALK, BINDING_KEYBOARD, KEY_NONE, 0},
        {PED_1RST_PERSON_LOOK_UP, BINDING_KEYBOARD, 1036, 1},  // numeric 8
        {SHOW_MOUSE_POINTER_TOGGLE, BINDING_KEYBOARD2, KEY_NONE, 0},
        {PED_FIREWEAPON, BINDING_MOUSE, 0, 0},
        {PED_FIREWEAPON, BINDING_JOYSTICK, 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(B(c.action, c.kind).input, c.input) << "action " << c.action << " kind " << c.kind;
        EXPECT_EQ(B(c.action, c.kind).order, c.order) << "action " << c.action << " kind " << c.kind;
    }
}

TEST_F(Bindings, OneShiftSystemsBindEitherShift)
{
    const int32_t osKind = gOsKind;
    // The system kind is read while the defaults are set, so it is changed just around that call
    // and put back before a check can fail.
    gOsKind = OS_WIN98;
    CInputBindings::SetDefaultKeyboard();
    gOsKind = osKind;
    for (int action : {PED_SPRINT, VEHICLE_HORN}) {
        EXPECT_EQ(B(action, BINDING_KEYBOARD).input, KEY_NONE) << action;
        // The single shift code goes in the second slot and the first stays empty, hence order 1
        // below.
        EXPECT_EQ(B(action, BINDING_KEYBOARD2).input, KEY_SHIFT) << action;
        EXPECT_EQ(B(action, BINDING_KEYBOARD2).order, 1) << action;
    }
    EXPECT_EQ(B(VEHICLE_HANDBRAKE, BINDING_KEYBOARD).input, KEY_RCTRL) << "the others as everywhere";
    // Setting the defaults again also replaces what is in the slots: the empty first slot gets the
    // right shift back.
    CInputBindings::SetDefaultKeyboard();
    EXPECT_EQ(B(VEHICLE_HORN, BINDING_KEYBOARD).input, KEY_RSHIFT);
}

TEST_F(Bindings, DefaultMouseBindingsFollowTheMouseParts)
{
    // Only the two buttons are marked as present, so actions that want the middle button or the
    // wheel must stay unbound.
    CMouseCaps twoButtons;
    twoButtons.left = true;
    twoButtons.right = true;
    CInputBindings::SetDefaultMouse(twoButtons);
    EXPECT_TRUE(CInputBindings::mousePresent);
    std::vector<int> bound;
    for (int action = 0; action < MAX_CONTROLLER_ACTIONS; ++action) {
        if (CInputBindings::GetMouseBinding(action) != MOUSE_NONE) {
            bound.push_back(action);
        }
    }
    // The list is in action order because the loop counts upwards; a new default for the left or
    // right button would have to be added at its place.
    EXPECT_EQ(bound, (std::vector<int>{PED_FIREWEAPON, VEHICLE_HANDBRAKE, PED_LOCK_TARGET}));
    EXPECT_EQ(CInputBindings::GetMouseBinding(PED_LOCK_TARGET), MOUSE_RIGHT);
    EXPECT_EQ(B(PED_FIREWEAPON, BINDING_MOUSE).order, 3) << "after the two keyboard bindings";
    EXPECT_EQ(B(PED_LOCK_TARGET, BINDING_MOUSE).order, 2);

    // Clears the keyboard slots as well, so what follows starts from an empty table.
    CInputBindings::ClearAll();
    CMouseCaps full{true, true, true, true};
    CInputBindings::SetDefaultMouse(full);
    EXPECT_EQ(CInputBindings::GetMouseBinding(VEHICLE_LOOKBEHIND), MOUSE_MIDDLE);
    EXPECT_EQ(CInputBindings::GetMouseBinding(PED_LOOKBEHIND), MOUSE_MIDDLE);
    EXPECT_EQ(CInputBindings::GetMouseBinding(PED_CYCLE_WEAPON_LEFT), MOUSE_WHEEL_UP);
    EXPECT_EQ(CInputBindings::GetMouseBinding(PED_CYCLE_WEAPON_RIGHT), MOUSE_WHEEL_DOWN);
    // The same wheel direction as cycle weapon left above: one mouse input may serve several
    // actions, and the player's situation picks the one that acts.
    EXPECT_EQ(CInputBindings::GetMouseBinding(VEHICLE_CHANGE_RADIO_STATION), MOUSE_WHEEL_UP);
}

TEST_F(Bindings, DefaultJoystickBindingsByButtonCountAndModel)
{
    // Buttons are numbered from 1, and 0 means none. With three buttons, a default that asks for
    // button 4 is left out and not moved to another button.
    CInputBindings::SetDefaultJoystick(3);
    EXPECT_TRUE(CInputBindings::joystickPresent);
    EXPECT_EQ(CInputBindings::GetBinding(PED_FIREWEAPON, BINDING_JOYSTICK), 1);
    EXPECT_EQ(CInputBindings::GetBinding(PED_SPRINT, BINDING_JOYSTICK), 2);
    EXPECT_EQ(CInputBindings::GetBinding(PED_SNIPER_ZOOM_IN, BINDING_JOYSTICK), 3);
    EXPECT_EQ(CInputBindings::GetBinding(VEHICLE_ENTER_EXIT, BINDING_JOYSTICK), 0) << "button 4 is past the count";
    EXPECT_EQ(B(PED_FIREWEAPON, BINDING_JOYSTICK).order, 3);

    CInputBindings::ClearAll();
    // This pair of ids selects a different layout, in which button 1 enters a vehicle and button 2
    // fires. The ids must be set before the defaults, which read them.
    CInputBindings::joystickVendorId = 0x3427;
    CInputBindings::joystickProductId = 0x1190;
    CInputBindings::SetDefaultJoystick(40);
    EXPECT_EQ(CInputBindings::GetBinding(VEHICLE_ENTER_EXIT, BINDING_JOYSTICK), 1);
    EXPECT_EQ(CInputBindings::GetBinding(PED_FIREWEAPON, BINDING_JOYSTICK), 2);
    EXPECT_EQ(CInputBindings::GetBinding(VEHICLE_BRAKE, BINDING_JOYSTICK), 4);
    EXPECT_EQ(CInputBindings::GetBinding(VEHICLE_LOOKRIGHT, BINDING_JOYSTICK), 6);
    EXPECT_EQ(CInputBindings::GetBinding(GO_LEFT, BINDING_JOYSTICK), 16);
    EXPECT_EQ(CInputBindings::GetBinding(TOGGLE_SUBMISSIONS, BINDING_JOYSTICK), 11);
    // Forty buttons were reported, yet the layout stops at 16, the highest number a saved block
    // may hold for a joystick.
    for (int action = 0; action < MAX_CONTROLLER_ACTIONS; ++action) {
        const int32_t button = CInputBindings::GetBinding(action, BINDING_JOYSTICK);
        EXPECT_NE(button, 12) << "button 12 has no action";
        EXPECT_LE(button, 16) << "at most 16 buttons";
    }
}

TEST_F(Bindings, ActionNamesCarryTheStoredNames)
{
    CInputBindings::SetActionNames();
    EXPECT_EQ(std::u16string(CInputBindings::actionNames[CAMERA_CHANGE_VIEW_ALL_SITUATIONS]),
              u"CAMERA_CHANGE_VIEW_ALL_SITUATIONS");
    EXPECT_EQ(std::u16string(CInputBindings::actionNames[VEHICLE_TURRETLEFT]), u"");
    EXPECT_EQ(std::u16string(CInputBindings::actionNames[SHOW_MOUSE_POINTER_TOGGLE]), u"SHOW_MOUSE_POINTER_TOGGLE");
}

// ---- editing ------------------------------------------------------------------------------------

TEST_F(Bindings, ClearingABindingRenumbersTheOthers)
{
    // Go forward already has Up at order 1 and "W" at 2, so the button gets 3. Clearing Up then
    // moves "W" to 1 and the button to 2.
    CInputBindings::SetBinding(GO_FORWARD, 13, BINDING_JOYSTICK);
    EXPECT_EQ(CInputBindings::CountBindings(GO_FORWARD), 3);
    EXPECT_EQ(B(GO_FORWARD, BINDING_JOYSTICK).order, 3);
    CInputBindings::ClearBinding(GO_FORWARD, BINDING_KEYBOARD);
    EXPECT_EQ(B(GO_FORWARD, BINDING_KEYBOARD).input, KEY_NONE);
    EXPECT_EQ(B(GO_FORWARD, BINDING_KEYBOARD).order, 0);
    EXPECT_EQ(B(GO_FORWARD, BINDING_KEYBOARD2).order, 1);
    EXPECT_EQ(B(GO_FORWARD, BINDING_JOYSTICK).order, 2);

    // The order follows the time of binding and not the slot: the first keyboard slot is filled
    // again, but it now comes after "W" and the button.
    CInputBindings::SetBinding(GO_FORWARD, 'I', BINDING_KEYBOARD);
    EXPECT_EQ(B(GO_FORWARD, BINDING_KEYBOARD).order, 3) << "a new binding goes last";
    CInputBindings::ClearBinding(GO_FORWARD, BINDING_KEYBOARD2);
    EXPECT_EQ(B(GO_FORWARD, BINDING_JOYSTICK).order, 1);
    EXPECT_EQ(B(GO_FORWARD, BINDING_KEYBOARD).order, 2);
}

TEST_F(Bindings, CompactOrdersKeepsTheSequence)
{
    CInputBindings::Binding* b = CInputBindings::bindings[GO_BACK];
    // Orders 4, 2, 0 and 3 with no 1 among them. Compacting ranks the filled slots, giving 3, 1, 0
    // and 2: gaps close, the sequence stays, and the empty slot keeps 0.
    b[0] = {KEY_DOWN, 4};
    b[1] = {'S', 2};
    b[2] = {MOUSE_NONE, 0};
    b[3] = {5, 3};
    CInputBindings::CompactOrders(GO_BACK);
    EXPECT_EQ(b[1].order, 1);
    EXPECT_EQ(b[3].order, 2);
    EXPECT_EQ(b[0].order, 3);
    EXPECT_EQ(b[2].order, 0);
}

// Binding an input to an action takes that input away from actions that could react at the same
// moment. The calls here share one table, so each check also relies on what the earlier calls left
// alone.
TEST_F(Bindings, ConflictsAreClearedInTheSetsOfTheAssignedGroup)
{
    // Vehicle brake is a driving action: the driving set loses "W", on-foot movement keeps it.
    CInputBindings::ClearConflicts(VEHICLE_BRAKE, 'W', BINDING_KEYBOARD2);
    EXPECT_EQ(B(VEHICLE_ACCELERATE, BINDING_KEYBOARD2).input, KEY_NONE);
    EXPECT_EQ(B(GO_FORWARD, BINDING_KEYBOARD2).input, 'W');
    EXPECT_EQ(B(VEHICLE_ACCELERATE, BINDING_KEYBOARD).input, KEY_UP) << "only the kind assigned";

    // Go forward searches the all, aiming, on-foot, enter/exit and movement sets: the vehicle
    // bindings of Up stay, its own Up goes.
    CInputBindings::ClearConflicts(GO_BACK, KEY_UP, BINDING_KEYBOARD);
    EXPECT_EQ(B(GO_FORWARD, BINDING_KEYBOARD).input, KEY_NONE);
    EXPECT_EQ(B(VEHICLE_ACCELERATE, BINDING_KEYBOARD).input, KEY_UP);

    // The classic on-foot actions are searched only under control method 1.
    CInputBindings::ClearConflicts(PED_JUMPING, '[', BINDING_KEYBOARD);
    // Still bound, because the control method has not been changed yet; the same call repeated
    // under method 1 removes it.
    EXPECT_EQ(B(PED_CYCLE_TARGET_LEFT, BINDING_KEYBOARD).input, '[');
    CFrontendMenu::SetControlMethod(1);
    CInputBindings::ClearConflicts(PED_JUMPING, '[', BINDING_KEYBOARD);
    EXPECT_EQ(B(PED_CYCLE_TARGET_LEFT, BINDING_KEYBOARD).input, KEY_NONE);

    const int before = CInputBindings::CountBindings(PED_FIREWEAPON);
    // KEY_NONE is what an empty slot holds, not a key, so it must not be searched for as if it
    // were one.
    CInputBindings::ClearConflicts(PED_FIREWEAPON, KEY_NONE, BINDING_KEYBOARD);
    EXPECT_EQ(CInputBindings::CountBindings(PED_FIREWEAPON), before) << "no key clears nothing";
}

TEST_F(Bindings, ActionGroups)
{
    // One action for each group number from 0 to 6.
    EXPECT_EQ(CInputBindings::GetActionGroup(PED_SNIPER_ZOOM_OUT), 0);
    EXPECT_EQ(CInputBindings::GetActionGroup(PED_CENTER_CAMERA_BEHIND_PLAYER), 1);
    EXPECT_EQ(CInputBindings::GetActionGroup(VEHICLE_TURRETDOWN), 2);
    EXPECT_EQ(CInputBindings::GetActionGroup(VEHICLE_ENTER_EXIT), 3);
    EXPECT_EQ(CInputBindings::GetActionGroup(NETWORK_TALK), 4);
    EXPECT_EQ(CInputBindings::GetActionGroup(PED_LOCK_TARGET), 5);
    EXPECT_EQ(CInputBindings::GetActionGroup(ACTION_UNUSED_36), 6);
}

TEST_F(Bindings, OutOfRangeActionsAndKindsChangeNothing)
{
    // Actions run from 0 to 40 and kinds from 0 to 3, so 41 and 4 are the first values past the
    // end. A write there has to be dropped, as the table has no such slot.
    CInputBindings::SetBinding(41, 'Q', BINDING_KEYBOARD);
    CInputBindings::SetBinding(GO_FORWARD, 'Q', 4);
    CInputBindings::SetMouseBinding(-1, MOUSE_LEFT);
    CInputBindings::ClearBinding(99, 0);
    // Reading out of range gives the value of an empty slot: KEY_NONE for a keyboard kind, 0 for a
    // kind that does not exist.
    EXPECT_EQ(CInputBindings::GetBinding(41, BINDING_KEYBOARD), KEY_NONE);
    EXPECT_EQ(CInputBindings::GetBinding(GO_FORWARD, 4), 0);
    EXPECT_EQ(CInputBindings::CountBindings(GO_FORWARD), 2);
}

// ---- applying inputs ----------------------------------------------------------------------------

TEST_F(Bindings, OppositeKeysHeldTogetherGiveNeither)
{
    OnFoot();
    Press(KEY_UP);
    Press(KEY_DOWN);
    Frames(2);
    // Neither direction wins, and the one pressed first has no priority.
    EXPECT_EQ(Pad0().NewState.DPadUp, 0);
    EXPECT_EQ(Pad0().NewState.DPadDown, 0);
    // Across the two keyboard sets too: "W" forward with Down back.
    Release(KEY_UP);
    // "W" sits in the second keyboard slot and Down in the first, so the check for opposites has
    // to look at both slots of both actions.
    Press('W');
    Frames(2);
    EXPECT_EQ(Pad0().NewState.DPadUp, 0);
    EXPECT_EQ(Pad0().NewState.DPadDown, 0);
    // "W" was held all the time; once its opposite is gone it acts again without a new press.
    Release(KEY_DOWN);
    Frames(2);
    EXPECT_EQ(Pad0().NewState.DPadUp, 255);

    // A stick pair: look left and right.
    CFrontendMenu::SetControlMethod(1);
    Press(1031);  // numeric 4, look left
    Frames(2);
    EXPECT_EQ(Pad0().NewState.RightStickX, -128);
    Press(KEY_NUM_6);  // look right as well
    Frames(2);
    // Left gives -128 alone, and with right held too the stick goes back to its centre, not to
    // +128.
    EXPECT_EQ(Pad0().NewState.RightStickX, 0);
}

TEST_F(Bindings, KeysActByThePlayersSituation)
{
    struct Case
    {
        const char* what;
        int situation;  // 0 on foot, 1 driving, 2 aiming view on foot, 3 on foot with classic controls
        int32_t key;
        // A pointer to member, so each row can name the pad field it is about; the other fields
        // are not looked at.
        int16_t CPadState::*field;
        // Buttons read 255 when pressed, stick axes 128 or -128 at full tilt, and 0 is at rest.
        int16_t expected;
    };
    // One key is often bound to several actions: Up both walks and accelerates. The rows come in
    // pairs where possible, one where the key acts and one where the same key must not.
    const Case cases[] = {
        {"on foot, Up walks forward", 0, KEY_UP, &CPadState::DPadUp, 255},
        {"driving, Up accelerates", 1, KEY_UP, &CPadState::FaceButton3, 255},
        {"driving, Up does not walk", 1, KEY_UP, &CPadState::DPadUp, 0},
        {"driving, Left steers", 1, KEY_LEFT, &CPadState::DPadLeft, 255},
        {"on foot, Return enters a vehicle", 0, KEY_RETURN, &CPadState::FaceButton2, 255},
        {"driving, Return leaves the vehicle", 1, KEY_RETURN, &CPadState::FaceButton2, 255},
        {"aiming, Return does nothing", 2, KEY_RETURN, &CPadState::FaceButton2, 0},
        {"aiming, Page Up zooms in", 2, KEY_PAGEUP, &CPadState::FaceButton1, 255},
        {"on foot, Page Up does not zoom", 0, KEY_PAGEUP, &CPadState::FaceButton1, 0},
        {"aiming, Up still walks", 2, KEY_UP, &CPadState::DPadUp, 255},
        {"aiming, space does not jump", 2, ' ', &CPadState::FaceButton1, 0},
        {"on foot, space jumps", 0, ' ', &CPadState::FaceButton1, 255},
        {"on foot, target cycling needs classic controls", 0, '[', &CPadState::LeftShoulder2, 0},
        {"classic controls cycle targets", 3, '[', &CPadState::LeftShoulder2, 255},
        {"classic controls look up", 3, 1036, &CPadState::RightStickY, 128},
        {"fire acts everywhere", 1, KEY_LCTRL, &CPadState::FaceButton4, 255},
        {"driving, turret up is the right stick", 1, KEY_NUM_9, &CPadState::RightStickY, 128},
        {"driving, numeric 2 looks right", 1, 1029, &CPadState::RightShoulder2, 255},
    };
    for (const Case& c : cases) {
        // Held keys, the camera mode and the control method would otherwise carry over into the
        // next row.
        test::ResetPadsAndWhatTheyRead();
        if (c.situation == 1) {
            Drive();
        } else {
            OnFoot();
        }
        if (c.situation == 2) {
            TheCamera.views[0].mode = 7;
        }
        if (c.situation == 3) {
            CFrontendMenu::SetControlMethod(1);
        }
        Press(c.key);
        Frames(2);
        EXPECT_EQ(Pad0().NewState.*(c.field), c.expected) << c.what;
    }
}

TEST_F(Bindings, TurretOfTheLeftStickModelTiltsTheLeftStick)
{
    // For this model the turret keys move the left stick; the vehicle of the table above has them
    // on the right stick, with the same +128 for up.
    Drive(126);
    Press(KEY_NUM_9);  // turret up
    Frames(2);
    EXPECT_EQ(Pad0().NewState.LeftStickY, 128);
    EXPECT_EQ(Pad0().NewState.RightStickY, 0);
    Press(KEY_NUM_6);  // turret down as well
    Frames(2);
    EXPECT_EQ(Pad0().NewState.LeftStickY, 0);
}

TEST_F(Bindings, FrontEndKeepsKeyboardAndMouseBindingsIdle)
{
    OnFoot();
    CMouseCaps caps{true, true, false, false};
    // Gives the left button its fire binding, so that FaceButton4 staying 0 below is due to the
    // menu and not to a missing binding.
    CInputBindings::SetDefaultMouse(caps);
    CFrontendMenu::SetVisible(true);
    Press(KEY_UP);
    CPad::mouseNew.Left = 1;
    Frames(2);
    EXPECT_EQ(Pad0().NewState.DPadUp, 0);
    EXPECT_EQ(Pad0().NewState.FaceButton4, 0);
    // Up was never released, so it acts as soon as the menu is closed, without a new press.
    CFrontendMenu::SetVisible(false);
    CPad::mouseNew.Left = 1;
    Frames(1);
    EXPECT_EQ(Pad0().NewState.DPadUp, 255);
}

TEST_F(Bindings, MouseButtonsActThroughTheirBindings)
{
    OnFoot();
    CInputBindings::SetMouseBinding(PED_SPRINT, MOUSE_EXTRA1);
    CInputBindings::SetMouseBinding(NETWORK_TALK, MOUSE_WHEEL_DOWN);
    CPad::mouseNew.Extra1 = 1;
    CPad::mouseNew.WheelDown = 1;
    // Called directly, without a frame, so the result is read from MouseSource, the mouse's own
    // part of the pad, and not from NewState.
    CInputBindings::ApplyMouse();
    EXPECT_EQ(Pad0().MouseSource.FaceButton3, 255);
    EXPECT_EQ(Pad0().MouseSource.NetworkTalk, 255);
    CPad::mouseNew.WheelDown = 0;
    // ApplyMouse itself has to clear the talk field, as no frame runs between the two calls to
    // reset it.
    CInputBindings::ApplyMouse();
    EXPECT_EQ(Pad0().MouseSource.NetworkTalk, 0) << "talk lets go with its button";
    EXPECT_TRUE(CInputBindings::IsMouseButtonUp(MOUSE_WHEEL_DOWN));
    // 0 is no button, so it is neither up nor down; a false answer from IsMouseButtonUp does not
    // prove that a button is held. Buttons run from 1 to 7, which makes 8 the first invalid one.
    EXPECT_FALSE(CInputBindings::IsMouseButtonUp(0));
    EXPECT_FALSE(CInputBindings::IsMouseButtonDown(8));
}

TEST_F(Bindings, FunctionKeyIsJustDownOnlyInItsFirstFrame)
{
    Press(KEY_F1 + 4);
    Frames(1);
    // Just down means down now and not in the frame before, so holding the key through a second
    // frame ends it while IsKeyDown stays true.
    EXPECT_TRUE(CInputBindings::IsKeyJustDown(KEY_F1 + 4));
    EXPECT_TRUE(CInputBindings::IsKeyDown(KEY_F1 + 4));
    Frames(1);
    EXPECT_FALSE(CInputBindings::IsKeyJustDown(KEY_F1 + 4));
    EXPECT_TRUE(CInputBindings::IsKeyDown(KEY_F1 + 4));
    // No key, a code that is not assigned and a negative code all count as not down and must not
    // be used as an index.
    EXPECT_FALSE(CInputBindings::IsKeyDown(KEY_NONE));
    EXPECT_FALSE(CInputBindings::IsKeyDown(255));
    EXPECT_FALSE(CInputBindings::IsKeyDown(-3));
}

// ---- the joystick -------------------------------------------------------------------------------

TEST_F(Bindings, JoystickPollsAndFirstButtonJustDown)
{
    CJoystickState poll;
    // The array counts from 0 and buttons from 1, so index 2 is button 3. The high bit, 0x80,
    // marks a button as down.
    poll.buttons[2] = 0x80;  // button 3
    CInputBindings::StoreJoystickState(poll);
    // If the older snapshot started out empty, a button already held when polling begins would
    // count as a fresh press.
    EXPECT_EQ(CInputBindings::FirstJoystickButtonJustDown(), 0) << "the first poll fills both snapshots";
    poll.buttons[6] = 0x80;   // button 7
    poll.buttons[16] = 0x80;  // the 17th byte
    CInputBindings::StoreJoystickState(poll);
    // Button 3 is down in both snapshots and does not count. Of the two new ones, index 6 comes
    // first and is returned as 6 + 1 = 7.
    EXPECT_EQ(CInputBindings::FirstJoystickButtonJustDown(), 7);
    CInputBindings::UpdateJoystickPressed();
    EXPECT_EQ(CInputBindings::joystickPressed[2], 1);
    EXPECT_EQ(CInputBindings::joystickPressed[6], 1);
    // The pressed flags reach beyond the 16 buttons that can be bound; index 16 is copied too, as
    // 1 and not as 0x80.
    EXPECT_EQ(CInputBindings::joystickPressed[16], 1);
    EXPECT_EQ(CInputBindings::joystickPressed[0], 0);
    // The same poll again makes both snapshots equal, so nothing is just down any more.
    CInputBindings::StoreJoystickState(poll);
    EXPECT_EQ(CInputBindings::FirstJoystickButtonJustDown(), 0);
}

TEST_F(Bindings, ResetPutsEverythingBackAsTheProgramStartsWithIt)
{
    // Every piece of state that Reset must restore is first moved away from its starting value:
    // the mouse, the joystick, a key, the snapshots and the pressed flags.
    CMouseCaps caps;
    caps.left = true;
    CInputBindings::SetDefaultMouse(caps);
    CInputBindings::SetDefaultJoystick(12);
    CInputBindings::SetBinding(GO_FORWARD, 'Q', BINDING_KEYBOARD);
    CJoystickState poll;
    poll.buttons[0] = 0x80;
    CInputBindings::StoreJoystickState(poll);
    CInputBindings::UpdateJoystickPressed();

    CInputBindings::Reset();
    EXPECT_FALSE(CInputBindings::mousePresent);
    EXPECT_FALSE(CInputBindings::joystickPresent);
    // Reset does more than clear: the keyboard gets its defaults back, while mouse and joystick
    // slots end up empty until their own defaults are set.
    EXPECT_EQ(CInputBindings::GetBinding(GO_FORWARD, BINDING_KEYBOARD), KEY_UP);
    EXPECT_EQ(CInputBindings::GetBinding(GO_FORWARD, BINDING_KEYBOARD2), 'W');
    EXPECT_EQ(CInputBindings::GetMouseBinding(PED_FIREWEAPON), 0);
    EXPECT_EQ(CInputBindings::GetBinding(PED_FIREWEAPON, BINDING_JOYSTICK), 0);
    EXPECT_EQ(CInputBindings::joystickPressed[0], 0);
    // The next poll is the first again: it fills both snapshots.
    poll.buttons[4] = 0x80;
    // Button 5 is new compared with the poll before Reset. If that poll were remembered, the
    // result would be 5 and not 0.
    CInputBindings::StoreJoystickState(poll);
    EXPECT_EQ(CInputBindings::FirstJoystickButtonJustDown(), 0);
}

TEST_F(Bindings, JoystickButtonsInGameAndInTheFixedLayout)
{
    OnFoot();
    CInputBindings::SetDefaultJoystick(16);
    CInputBindings::ApplyInput(3, BINDING_JOYSTICK);  // jump on foot
    // 0 is also what an action without a joystick button holds, so taking it as an input would set
    // off all the unbound actions.
    CInputBindings::ApplyInput(0, BINDING_JOYSTICK);  // not a button
    CInputBindings::ApplyInput(99, BINDING_JOYSTICK);
    EXPECT_EQ(Pad0().JoystickSource.FaceButton1, 255);
    EXPECT_EQ(Pad0().JoystickSource.FaceButton4, 0);

    // The fixed layout ties button numbers straight to pad fields and passes by the binding table.
    struct
    {
        int button;
        int16_t CPadState::*field;
    } const fixed[] = {
        {1, &CPadState::FaceButton4}, {2, &CPadState::FaceButton3},    {3, &CPadState::FaceButton1},
        {4, &CPadState::FaceButton2}, {8, &CPadState::RightShoulder1}, {9, &CPadState::Select},
        {14, &CPadState::DPadRight},  {16, &CPadState::DPadLeft},
    };
    for (const auto& f : fixed) {
        // Uses the second pad, since jump has already set a field of the first one above.
        CInputBindings::PressFixedJoystickButton(f.button, 1);
        EXPECT_EQ(CPad::pads[1].JoystickSource.*(f.field), 255) << "button " << f.button;
        CInputBindings::ReleaseFixedJoystickButton(f.button, 1);
        EXPECT_EQ(CPad::pads[1].JoystickSource.*(f.field), 0) << "button " << f.button;
    }
    CInputBindings::PressFixedJoystickButton(12, 0);
    CInputBindings::PressFixedJoystickButton(17, 0);
    CInputBindings::PressFixedJoystickButton(1, 2);
    // Compares the whole state: FaceButton1 is left from the jump, and the three calls before this
    // must have added nothing to it.
    EXPECT_EQ(Pad0().JoystickSource, [] {
        CPadState s;
        s.FaceButton1 = 255;
        return s;
    }()) << "button 12, button 17 and pad 2 set nothing";

    // The ids are looked at on each press, so the change takes effect at once: button 1 now gives
    // FaceButton2, where the usual layout gives FaceButton4.
    CInputBindings::joystickVendorId = 0x3427;
    CInputBindings::joystickProductId = 0x1190;
    CInputBindings::PressFixedJoystickButton(1, 0);
    EXPECT_EQ(Pad0().JoystickSource.FaceButton2, 255) << "the other layout's first button";
}

// ---- texts --------------------------------------------------------------------------------------

TEST_F(Bindings, KeyTextsFollowTheKeyCodeTable)
{
    struct
    {
        int32_t key;
        // Printable characters stand for themselves if the font has them, else "#" is shown.
        // Special keys go through a text key, and Escape and no key have no text at all.
        std::u16string expected;
    } const cases[] = {
        {'W', u"W"},
        {' ', Missing("FEC_SPC")},
        {0xE9, u"\u00E9"},  // a letter the font has
        {0xA4, u"#"},       // a sign it has not
        {KEY_F1 + 4, Missing("FEC_FNC")},
        {KEY_INSERT, Missing("FEC_IRT")},
        {KEY_NUM_DIVIDE, Missing("FEC_FWS")},
        {KEY_NUM_POINT, Missing("FEC_DOT")},
        {KEY_NUMLOCK, Missing("FEC_NLK")},
        {KEY_NUM_ENTER, Missing("FEC_ETR")},
        {KEY_NUM_0, Missing("FEC_NMN")},
        {KEY_SHIFT, Missing("FEC_SFT")},
        {KEY_APPS, Missing("FEC_WRC")},
        {KEY_ESC, u"(none)"},
        {KEY_NONE, u"(none)"},
    };
    for (const auto& c : cases) {
        // Written straight into the table, which also allows codes such as Escape and leaves the
        // order as it was.
        CInputBindings::bindings[GO_LEFT][BINDING_KEYBOARD2].input = c.key;
        EXPECT_EQ(Text(CInputBindings::GetKeyText(GO_LEFT, BINDING_KEYBOARD2)), c.expected) << c.key;
    }
    // Only the keyboard kinds have key texts; asking for another kind gives null.
    EXPECT_EQ(Text(CInputBindings::GetKeyText(GO_LEFT, BINDING_MOUSE)), u"(none)");
}

TEST_F(Bindings, BindingListReadsFirstCommaSecondOrThird)
{
    // Go right has two default keys, so these become its third and fourth bindings and the list
    // has the longest form.
    CInputBindings::SetMouseBinding(GO_RIGHT, MOUSE_EXTRA2);
    CInputBindings::SetBinding(GO_RIGHT, 14, BINDING_JOYSTICK);
    char16_t text[128];
    CInputBindings::BuildBindingList(GO_RIGHT, text, 128);
    // Commas part the bindings up to the last one, which is joined by the "or" text. The sequence
    // is that of the orders.
    EXPECT_EQ(std::u16string(text), Missing("FEC_RFA") + u", D, " + Missing("FEC_MXT") + u" " + Missing("FEC_ORR") +
                                        u" " + Missing("FEC_JBO"));

    CInputBindings::BuildBindingList(PED_SPRINT, text, 128);
    EXPECT_EQ(std::u16string(text), Missing("FEC_RSF"));
    CInputBindings::BuildBindingList(GO_FORWARD, text, 128);
    // With two bindings there is no comma, only the "or" text; with one, as for sprint above,
    // neither appears.
    EXPECT_EQ(std::u16string(text), Missing("FEC_UPA") + u" " + Missing("FEC_ORR") + u" W");
    CInputBindings::BuildBindingList(VEHICLE_LOOKBEHIND, text, 128);
    EXPECT_EQ(std::u16string(text), u"");
    // The capacity counts the terminating zero, so 6 leaves room for five characters.
    CInputBindings::BuildBindingList(GO_FORWARD, text, 6);
    EXPECT_EQ(std::u16string(text), u"FEC_U") << "cut to the capacity";
}

TEST_F(Bindings, ComboActionsHaveFixedTexts)
{
    for (int action = 0; action < MAX_CONTROLLER_ACTIONS; ++action) {
        // These three actions are shown with a fixed text and not with a list of their bindings;
        // the loop also makes sure that no other action is treated so.
        const bool combo =
            action == VEHICLE_LOOKBEHIND || action == PED_CYCLE_TARGET_LEFT || action == PED_CYCLE_TARGET_RIGHT;
        EXPECT_EQ(CInputBindings::IsComboAction(action), combo) << action;
    }
    EXPECT_EQ(Text(CInputBindings::GetComboActionText(PED_CYCLE_TARGET_RIGHT)), Missing("FEC_PTR"));
    EXPECT_EQ(Text(CInputBindings::GetComboActionText(GO_FORWARD)), u"(none)");
}

// ---- the settings block -------------------------------------------------------------------------

int32_t ReadLE(const uint8_t* p)
{
    return CBoundedReader(p, 4).I32();
}

// Overwrites one 32-bit value in a block, low byte first as the block stores it, to damage a
// single field.
void WriteLE(uint8_t* p, int32_t value)
{
    CBoundedWriter(p, 4).I32(value);
}

TEST_F(Bindings, BlockIsKindMajorLittleEndianAndReadsBack)
{
    // The joystick comes before the mouse on purpose: fire then has keys at 1 and 2, the button at
    // 3 and the mouse at 4, so the order saved differs from the order of the kinds.
    CInputBindings::SetDefaultJoystick(16);
    CInputBindings::SetMouseBinding(PED_FIREWEAPON, MOUSE_LEFT);
    uint8_t block[CInputBindings::BLOCK_SIZE];
    CInputBindings::WriteBlock(block);
    // 4 kinds times 41 actions times 8 bytes. A record starts at (kind * 41 + action) * 8, with
    // the input in its first four bytes and the order in the next four.
    ASSERT_EQ(sizeof block, 1312u);
    // Kind 1, action 3 ("W", second) at (41 + 3) * 8.
    EXPECT_EQ(ReadLE(block + 44 * 8), 'W');
    EXPECT_EQ(ReadLE(block + 44 * 8 + 4), 2);
    // Kind 0, action 1: no key.
    EXPECT_EQ(ReadLE(block + 1 * 8), KEY_NONE);
    EXPECT_EQ(ReadLE(block + 1 * 8 + 4), 0);
    // Kind 2, action 0: the left button, after both keys and the joystick.
    EXPECT_EQ(ReadLE(block + 82 * 8), MOUSE_LEFT);
    EXPECT_EQ(ReadLE(block + 82 * 8 + 4), 4);
    // Kind 3, action 40: the last record.
    EXPECT_EQ(ReadLE(block + 163 * 8), 0);

    // The table is indexed by action first and the block by kind first, so comparing slot by slot
    // would show a mix-up of the two.
    CInputBindings::Binding saved[MAX_CONTROLLER_ACTIONS][NUM_BINDING_KINDS];
    std::memcpy(saved, CInputBindings::bindings, sizeof saved);
    CInputBindings::ClearAll();
    ASSERT_TRUE(CInputBindings::ReadBlock(block, sizeof block));
    for (int action = 0; action < MAX_CONTROLLER_ACTIONS; ++action) {
        for (int kind = 0; kind < NUM_BINDING_KINDS; ++kind) {
            EXPECT_EQ(B(action, kind).input, saved[action][kind].input) << action << "/" << kind;
            EXPECT_EQ(B(action, kind).order, saved[action][kind].order) << action << "/" << kind;
        }
    }
}

TEST_F(Bindings, BadBlocksKeepThePresentBindings)
{
    uint8_t good[CInputBindings::BLOCK_SIZE];
    // The good block holds only "K", while the present bindings become Up and "W". Both keys
    // differ, so even a partly applied block would be noticed.
    CInputBindings::ClearAll();
    CInputBindings::SetBinding(GO_FORWARD, 'K', BINDING_KEYBOARD);
    CInputBindings::WriteBlock(good);
    CInputBindings::SetDefaultKeyboard();

    struct
    {
        const char* what;
        size_t offset;  // the value changed, from the start of the block
        // Valid mouse buttons are 0 to 7, joystick buttons 0 to 16 and orders 0 to 4. Key codes
        // end at 1056 and have gaps below that, where 255 and 600 fall.
        int32_t value;
    } const bad[] = {
        {"a key code of 255", 3 * 8, 255},
        {"a key code between the characters and the special keys", 3 * 8, 600},
        {"a negative key code", 5 * 8, -1},
        {"a key code past no key", (41 + 7) * 8, 1057},
        {"mouse button 8", (82 + 2) * 8, 8},
        {"a negative mouse button", (82 + 2) * 8, -5},
        {"joystick button 17", (123 + 9) * 8, 17},
        {"joystick button 1000000", (123 + 9) * 8, 1000000},
        {"order 5", 3 * 8 + 4, 5},
        {"a negative order", (123 + 40) * 8 + 4, -1},
    };
    for (const auto& b : bad) {
        uint8_t block[CInputBindings::BLOCK_SIZE];
        // A fresh copy for each row, so exactly one value is wrong and the refusal can be put down
        // to it.
        std::memcpy(block, good, sizeof block);
        WriteLE(block + b.offset, b.value);
        // The last row spoils the final four bytes, at (123 + 40) * 8 + 4 = 1308, long after the
        // "K" in record 3. To keep Up, ReadBlock must check the whole block before it changes a
        // binding.
        EXPECT_FALSE(CInputBindings::ReadBlock(block, sizeof block)) << b.what;
        EXPECT_EQ(B(GO_FORWARD, BINDING_KEYBOARD).input, KEY_UP) << b.what;
        EXPECT_EQ(B(GO_FORWARD, BINDING_KEYBOARD2).input, 'W') << b.what;
    }
    EXPECT_FALSE(CInputBindings::ReadBlock(good, sizeof good - 1)) << "one byte short";
    // The size given would be large enough, so it is the null pointer that has to be refused.
    EXPECT_FALSE(CInputBindings::ReadBlock(nullptr, 5000));
    EXPECT_EQ(B(GO_FORWARD, BINDING_KEYBOARD).input, KEY_UP);
    // The undamaged block is accepted, which shows that the refusals above came from the changed
    // values and the short size.
    EXPECT_TRUE(CInputBindings::ReadBlock(good, sizeof good));
    EXPECT_EQ(B(GO_FORWARD, BINDING_KEYBOARD).input, 'K');
}

}  // namespace
