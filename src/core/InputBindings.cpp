/*
 * Turns held keys, mouse buttons and joystick buttons into the pad fields of CPad, through a table
 * with one binding per action and input kind. Start-up fills the table with defaults, the editing
 * methods change it and number an action's bindings, and a settings block saves and restores it.
 * In a frame, held inputs go to ApplyInput, which picks the rows that fit the player's situation
 * and writes their values to a source of pad 0. Opposite directions cancel through latches, which
 * have to be cleared before the next frame's inputs are applied.
 */
#include "core/InputBindings.h"

#include <cstring>
#include <iterator>

#include "core/BoundedBytes.h"
#include "core/FileAccess.h"
#include "core/Pad.h"
#include "core/SystemFacts.h"
#include "platform/os/Input.h"

bool CInputBindings::joystickPresent = false;
// Old and new are two successive polls; a button up in the old one and down in the new one has
// just been pressed.
CJoystickState CInputBindings::joystickOld;
CJoystickState CInputBindings::joystickNew;
uint16_t CInputBindings::joystickVendorId = 0;
uint16_t CInputBindings::joystickProductId = 0;
char16_t CInputBindings::actionNames[MAX_CONTROLLER_ACTIONS][ACTION_NAME_LENGTH] = {};
// Counted from 0, while bindings count joystick buttons from 1: entry 0 is button 1.
uint8_t CInputBindings::joystickPressed[17] = {};
// Indexed by action, then by kind. An order of 0 goes with an unbound kind; bound kinds are
// numbered from 1 in the order they were set.
CInputBindings::Binding CInputBindings::bindings[MAX_CONTROLLER_ACTIONS][NUM_BINDING_KINDS];
// Indexed by latch group, then by kind. A set latch makes further writes of that kind to the pair
// give zero until ClearLatches.
uint8_t CInputBindings::latches[NUM_LATCH_GROUPS][NUM_BINDING_KINDS] = {};
bool CInputBindings::mousePresent = false;
// False until the first poll after a Reset, when there is no earlier state to compare with.
bool CInputBindings::sJoystickPolled = false;

namespace {

// At program start the bindings are cleared, the default keys are set and the names filled;
// the window start-up adds the mouse and joystick defaults and reads the settings file.
struct StartupBindings
{
    // This object has to stay below the static members above. Objects in one source file are
    // constructed from top to bottom, so a Reset that ran earlier could be undone by their own
    // construction.
    StartupBindings() { CInputBindings::Reset(); }
} gStartupBindings;

}  // namespace

namespace {

using Field = int16_t CPadState::*;

// When a held input acts.
enum Situation : uint8_t
{
    // ApplyInput takes these rows last, whatever the player is doing.
    SIT_ALL,
    SIT_ON_FOOT,      // on foot, outside the aiming views
    SIT_ON_FOOT_ALL,  // on foot, in the aiming views too
    SIT_AIMING,       // an aiming view on foot
    SIT_DRIVING,
    SIT_ENTER_EXIT,  // driving, or on foot outside the aiming views
    // ApplyInput does not ask for this one, so its row never acts.
    SIT_NONE,
};

// The first index into the latches. LATCH_NONE would lie outside the array; it stands only in rows
// without a partner, and WriteAction returns for those before it looks at a latch.
enum LatchGroup : int8_t
{
    LATCH_NONE = -1,
    LATCH_LEFT_RIGHT = 0,
    LATCH_FORWARD_BACK = 1,
    LATCH_LOOK_LEFT_RIGHT = 2,
    LATCH_LOOK_UP_DOWN = 3,
};

// What an action does when its input is held. The action number is the row's position in kActions,
// so rows and action numbers have to stay in the same order. The partner is such a position too:
// rows 3 and 4, forward and back, name each other.
struct ActionInfo
{
    const char* name;  // the display name; empty for the actions without one
    Situation situation;
    bool classicOnly;  // acts only under control method 1
    Field field;       // the field it writes (null: nothing)
    int16_t value;     // 255 for a button, +-128 for a stick
    Field field2;      // a second field written with the same value (look behind)
    int8_t partner;    // the opposite action of a pair, -1 for none
    LatchGroup latch;
};

constexpr int16_t kOn = 255;

// clang-format off
constexpr ActionInfo kActions[] = {
    {"PED_FIREWEAPON",                    SIT_ALL,         false, &CPadState::FaceButton4,     kOn,  nullptr, -1, LATCH_NONE},
    {"PED_CYCLE_WEAPON_RIGHT",            SIT_ON_FOOT,     false, &CPadState::RightShoulder2,  kOn,  nullptr, -1, LATCH_NONE},
    {"PED_CYCLE_WEAPON_LEFT",             SIT_ON_FOOT,     false, &CPadState::LeftShoulder2,   kOn,  nullptr, -1, LATCH_NONE},
    {"GO_FORWARD",                        SIT_ON_FOOT_ALL, false, &CPadState::DPadUp,          kOn,  nullptr,  4, LATCH_FORWARD_BACK},
    {"GO_BACK",                           SIT_ON_FOOT_ALL, false, &CPadState::DPadDown,        kOn,  nullptr,  3, LATCH_FORWARD_BACK},
    {"GO_LEFT",                           SIT_ALL,         false, &CPadState::DPadLeft,        kOn,  nullptr,  6, LATCH_LEFT_RIGHT},
    {"GO_RIGHT",                          SIT_ALL,         false, &CPadState::DPadRight,       kOn,  nullptr,  5, LATCH_LEFT_RIGHT},
    {"PED_SNIPER_ZOOM_IN",                SIT_AIMING,      false, &CPadState::FaceButton1,     kOn,  nullptr, -1, LATCH_NONE},
    {"PED_SNIPER_ZOOM_OUT",               SIT_AIMING,      false, &CPadState::FaceButton3,     kOn,  nullptr, -1, LATCH_NONE},
    {"VEHICLE_ENTER_EXIT",                SIT_ENTER_EXIT,  false, &CPadState::FaceButton2,     kOn,  nullptr, -1, LATCH_NONE},
    {"CAMERA_CHANGE_VIEW_ALL_SITUATIONS", SIT_ALL,         false, &CPadState::Select,          kOn,  nullptr, -1, LATCH_NONE},
    {"PED_JUMPING",                       SIT_ON_FOOT,     false, &CPadState::FaceButton1,     kOn,  nullptr, -1, LATCH_NONE},
    {"PED_SPRINT",                        SIT_ON_FOOT,     false, &CPadState::FaceButton3,     kOn,  nullptr, -1, LATCH_NONE},
    {"PED_LOOKBEHIND",                    SIT_ON_FOOT,     false, &CPadState::RightStickPress, kOn,  nullptr, -1, LATCH_NONE},
    {"VEHICLE_ACCELERATE",                SIT_DRIVING,     false, &CPadState::FaceButton3,     kOn,  nullptr, -1, LATCH_NONE},
    {"VEHICLE_BRAKE",                     SIT_DRIVING,     false, &CPadState::FaceButton1,     kOn,  nullptr, -1, LATCH_NONE},
    {"VEHICLE_CHANGE_RADIO_STATION",      SIT_DRIVING,     false, &CPadState::LeftShoulder1,   kOn,  nullptr, -1, LATCH_NONE},
    {"VEHICLE_HORN",                      SIT_DRIVING,     false, &CPadState::LeftStickPress,  kOn,  nullptr, -1, LATCH_NONE},
    {"TOGGLE_SUBMISSIONS",                SIT_DRIVING,     false, &CPadState::RightStickPress, kOn,  nullptr, -1, LATCH_NONE},
    {"VEHICLE_HANDBRAKE",                 SIT_DRIVING,     false, &CPadState::RightShoulder1,  kOn,  nullptr, -1, LATCH_NONE},
    {"PED_1RST_PERSON_LOOK_LEFT",         SIT_ON_FOOT_ALL, false, &CPadState::RightStickX,     -128, nullptr, 21, LATCH_LOOK_LEFT_RIGHT},
    {"PED_1RST_PERSON_LOOK_RIGHT",        SIT_ON_FOOT_ALL, false, &CPadState::RightStickX,     128,  nullptr, 20, LATCH_LOOK_LEFT_RIGHT},
    {"VEHICLE_LOOKLEFT",                  SIT_DRIVING,     false, &CPadState::LeftShoulder2,   kOn,  nullptr, -1, LATCH_NONE},
    {"VEHICLE_LOOKRIGHT",                 SIT_DRIVING,     false, &CPadState::RightShoulder2,  kOn,  nullptr, -1, LATCH_NONE},
    {"VEHICLE_LOOKBEHIND",                SIT_DRIVING,     false, &CPadState::LeftShoulder2,   kOn,  &CPadState::RightShoulder2, -1, LATCH_NONE},
    {"",                                  SIT_DRIVING,     false, &CPadState::RightStickX,     -128, nullptr, 26, LATCH_LOOK_LEFT_RIGHT},
    {"",                                  SIT_DRIVING,     false, &CPadState::RightStickX,     128,  nullptr, 25, LATCH_LOOK_LEFT_RIGHT},
    {"",                                  SIT_DRIVING,     false, &CPadState::RightStickY,     128,  nullptr, 28, LATCH_LOOK_UP_DOWN},
    {"",                                  SIT_DRIVING,     false, &CPadState::RightStickY,     -128, nullptr, 27, LATCH_LOOK_UP_DOWN},
    {"PED_CYCLE_TARGET_LEFT",             SIT_ON_FOOT,     true,  &CPadState::LeftShoulder2,   kOn,  nullptr, -1, LATCH_NONE},
    {"PED_CYCLE_TARGET_RIGHT",            SIT_ON_FOOT,     true,  &CPadState::RightShoulder2,  kOn,  nullptr, -1, LATCH_NONE},
    {"PED_CENTER_CAMERA_BEHIND_PLAYER",   SIT_ON_FOOT,     true,  &CPadState::LeftShoulder1,   kOn,  nullptr, -1, LATCH_NONE},
    {"PED_LOCK_TARGET",                   SIT_ON_FOOT_ALL, false, &CPadState::RightShoulder1,  kOn,  nullptr, -1, LATCH_NONE},
    {"NETWORK_TALK",                      SIT_ALL,         false, &CPadState::NetworkTalk,     kOn,  nullptr, -1, LATCH_NONE},
    {"PED_1RST_PERSON_LOOK_UP",           SIT_ON_FOOT_ALL, true,  &CPadState::RightStickY,     128,  nullptr, 35, LATCH_LOOK_UP_DOWN},
    {"PED_1RST_PERSON_LOOK_DOWN",         SIT_ON_FOOT_ALL, true,  &CPadState::RightStickY,     -128, nullptr, 34, LATCH_LOOK_UP_DOWN},
    {"",                                  SIT_NONE,        false, nullptr,                     0,    nullptr, -1, LATCH_NONE},
    {"TOGGLE_DPAD",                       SIT_ALL,         false, nullptr,                     0,    nullptr, -1, LATCH_NONE},
    {"SWITCH_DEBUG_CAM_ON",               SIT_ALL,         false, nullptr,                     0,    nullptr, -1, LATCH_NONE},
    {"TAKE_SCREEN_SHOT",                  SIT_ALL,         false, nullptr,                     0,    nullptr, -1, LATCH_NONE},
    {"SHOW_MOUSE_POINTER_TOGGLE",         SIT_ALL,         false, nullptr,                     0,    nullptr, -1, LATCH_NONE},
};
// clang-format on
static_assert(std::size(kActions) == MAX_CONTROLLER_ACTIONS, "one entry per controller action");

// The vehicle whose turret up and down move the left stick instead of the right one.
constexpr int16_t kLeftStickTurretModel = 126;

// The joystick model whose first four buttons sit in another order.
constexpr uint16_t kOtherLayoutVendor = 0x3427;
constexpr uint16_t kOtherLayoutProduct = 0x1190;

// Callers may pass any number; with 41 actions, 0 to 40 are valid.
bool ValidAction(int action)
{
    return action >= 0 && action < MAX_CONTROLLER_ACTIONS;
}

bool ValidKind(int kind)
{
    return kind >= 0 && kind < NUM_BINDING_KINDS;
}

bool IsKeyboardKind(int kind)
{
    return kind == BINDING_KEYBOARD || kind == BINDING_KEYBOARD2;
}

// Unbound is KEY_NONE for the two keyboard kinds and 0 for the others, so a test for an empty
// binding has to know the kind.
int32_t NoneOf(int kind)
{
    return IsKeyboardKind(kind) ? int32_t(KEY_NONE) : 0;
}

// Whether the value may stand as an input of the kind: a key with a keyboard entry or no key,
// a mouse button 0..7, a joystick button 0..16.
bool InputInRange(int32_t input, int kind)
{
    if (IsKeyboardKind(kind)) {
        return input == KEY_NONE || CKeyboardState::EntryOfCode(input) >= 0;
    }
    if (kind == BINDING_MOUSE) {
        return input >= MOUSE_NONE && input <= MOUSE_EXTRA2;
    }
    return input >= 0 && input <= CInputBindings::NUM_JOYSTICK_BUTTONS;
}

// InputInRange also accepts the unbound value, because a saved block contains unbound kinds. An
// input that is to act must differ from it as well.
bool IsBoundInput(int32_t input, int kind)
{
    return input != NoneOf(kind) && InputInRange(input, kind);
}

bool UsesOtherJoystickLayout()
{
    return CInputBindings::joystickVendorId == kOtherLayoutVendor &&
           CInputBindings::joystickProductId == kOtherLayoutProduct;
}

// Both keyboard kinds write to one source, so either key of an action sets the same field. The
// table serves pad 0 only; another pad is reached through the fixed joystick buttons.
CPadState& SourceOf(int kind)
{
    CPad& pad = CPad::pads[0];
    if (kind == BINDING_MOUSE) {
        return pad.MouseSource;
    }
    if (kind == BINDING_JOYSTICK) {
        return pad.JoystickSource;
    }
    return pad.KeyboardSource;
}

// Callbacks that answer questions about the game's state. Each is tested before it is called, and
// an unset one counts as no: no menu, no classic controls, on foot and not aiming.
CInputBindingsLinks gLinks;

bool IsMenuVisible()
{
    return gLinks.isMenuVisible && gLinks.isMenuVisible();
}

bool IsClassicControls()
{
    return gLinks.isClassicControls && gLinks.isClassicControls();
}

bool IsDriving()
{
    return gLinks.isPlayerDriving && gLinks.isPlayerDriving();
}

bool IsAimingView()
{
    return gLinks.isAimingView && gLinks.isAimingView();
}

// Writes an action's value, or, for one of an opposite pair, zero when the partner's value is
// already there this frame or the pair's latch is set (holding both directions gives neither).
void WriteAction(int action, int kind, CPadState& source)
{
    const ActionInfo& info = kActions[action];
    // Actions such as TOGGLE_DPAD can be bound like the others but have no pad field to write.
    if (info.field == nullptr) {
        return;
    }
    Field field = info.field;
    LatchGroup testLatch = info.latch;
    LatchGroup setLatch = info.latch;
    if (action == VEHICLE_TURRETUP || action == VEHICLE_TURRETDOWN) {
        // -1 stands for no known model and cannot equal the turret model below.
        const int32_t vehicleModel = gLinks.getPlayerVehicleModel ? gLinks.getPlayerVehicleModel() : -1;
        if (vehicleModel == kLeftStickTurretModel) {
            // This vehicle's turret tilts with the forward/back stick, so the pair shares the
            // forward/back latch.
            field = &CPadState::LeftStickY;
            testLatch = LATCH_FORWARD_BACK;
            setLatch = LATCH_FORWARD_BACK;
        }
    }
    if (info.partner < 0) {
        source.*field = info.value;
        // VEHICLE_LOOKBEHIND uses this to hold both shoulder buttons at 255 at once.
        if (info.field2 != nullptr) {
            source.*(info.field2) = info.value;
        }
        return;
    }
    const ActionInfo& partner = kActions[info.partner];
    // The two directions of a stick share one field, so the partner must follow a redirected one:
    // for the left stick turret both use LeftStickY. The D-pad directions have a field each, and
    // there the partner's own is taken.
    const Field partnerField = partner.field == info.field ? field : partner.field;
    uint8_t& latch = CInputBindings::latches[testLatch][kind];
    // ApplyKeyboard passes a key on once for each action bound to it, so one cancel is not enough.
    // On foot with the Up and Down keys held, action 3 writes 255 to DPadUp, then action 4 finds
    // it, zeroes both fields and sets the latch. Action 14, VEHICLE_ACCELERATE, brings the Up key
    // again and with it the GO_FORWARD row. Both fields are 0 by then, and without the latch
    // DPadUp would go back to 255.
    if (source.*partnerField == partner.value || latch != 0) {
        source.*field = 0;
        source.*partnerField = 0;
        CInputBindings::latches[setLatch][kind] = 1;
    } else {
        source.*field = info.value;
    }
}

// Runs the rows of one situation whose binding of this kind is the input. A key may stand in
// several rows: the Up key is bound to GO_FORWARD and VEHICLE_ACCELERATE, and the situation
// decides which of them writes.
void ApplyRows(int32_t input, int kind, CPadState& source, Situation situation)
{
    const bool classic = IsClassicControls();
    for (int action = 0; action < MAX_CONTROLLER_ACTIONS; ++action) {
        const ActionInfo& info = kActions[action];
        // Rows marked classicOnly keep their bindings under the other control method but do not
        // act.
        if (info.situation != situation || (info.classicOnly && !classic)) {
            continue;
        }
        if (CInputBindings::bindings[action][kind].input == input) {
            WriteAction(action, kind, source);
        }
    }
}

}  // namespace

// ---- set-up -----------------------------------------------------------------------------------

void CInputBindings::Reset()
{
    // Needed before the defaults, since SetDefaultKeyboard clears the keyboard kinds only. Mouse
    // and joystick bindings left in place would survive the reset and take the first order
    // numbers.
    ClearAll();
    SetDefaultKeyboard();
    SetActionNames();
    joystickPresent = false;
    mousePresent = false;
    joystickVendorId = 0;
    joystickProductId = 0;
    joystickOld = CJoystickState();
    joystickNew = CJoystickState();
    sJoystickPolled = false;
    for (uint8_t& pressed : joystickPressed)
        pressed = 0;
    ClearLatches();
}

void CInputBindings::ClearAll()
{
    for (int action = 0; action < MAX_CONTROLLER_ACTIONS; ++action) {
        for (int kind = 0; kind < NUM_BINDING_KINDS; ++kind) {
            ClearBinding(action, kind);
        }
    }
}

void CInputBindings::SetDefaultKeyboard()
{
    // key0 goes to BINDING_KEYBOARD and key1 to BINDING_KEYBOARD2; KEY_NONE leaves that kind
    // unbound.
    struct DefaultKeys
    {
        int action;
        int32_t key0;
        int32_t key1;
    };
    // clang-format off
    static constexpr DefaultKeys kDefaults[] = {
        {PED_FIREWEAPON, KEY_NUM_0, KEY_LCTRL},
        {PED_CYCLE_WEAPON_RIGHT, KEY_NONE, KEY_NUM_ENTER},
        {PED_CYCLE_WEAPON_LEFT, KEY_NUM_POINT, KEY_NONE},
        {GO_FORWARD, KEY_UP, 'W'},
        {GO_BACK, KEY_DOWN, 'S'},
        {GO_LEFT, KEY_LEFT, 'A'},
        {GO_RIGHT, KEY_RIGHT, 'D'},
        {PED_SNIPER_ZOOM_IN, KEY_PAGEUP, 'Z'},
        {PED_SNIPER_ZOOM_OUT, KEY_PAGEDOWN, 'X'},
        {VEHICLE_ENTER_EXIT, KEY_RETURN, 'F'},
        {CAMERA_CHANGE_VIEW_ALL_SITUATIONS, KEY_HOME, 'C'},
        {PED_JUMPING, KEY_RCTRL, ' '},
        {PED_SPRINT, KEY_NONE, KEY_RSHIFT},
        {PED_LOOKBEHIND, KEY_NUM_1, KEY_CAPSLOCK},
        {VEHICLE_ACCELERATE, KEY_UP, 'W'},
        {VEHICLE_BRAKE, KEY_DOWN, 'S'},
        {VEHICLE_CHANGE_RADIO_STATION, KEY_INSERT, 'R'},
        {VEHICLE_HORN, KEY_RSHIFT, KEY_LSHIFT},
        {TOGGLE_SUBMISSIONS, KEY_NUM_PLUS, KEY_CAPSLOCK},
        {VEHICLE_HANDBRAKE, KEY_RCTRL, ' '},
        {PED_1RST_PERSON_LOOK_LEFT, KEY_NUM_4, KEY_NONE},
        {PED_1RST_PERSON_LOOK_RIGHT, KEY_NUM_6, KEY_NONE},
        {VEHICLE_LOOKLEFT, KEY_NUM_1, 'Q'},
        {VEHICLE_LOOKRIGHT, KEY_NUM_2, 'E'},
        {VEHICLE_TURRETLEFT, KEY_NUM_4, KEY_NONE},
        {VEHICLE_TURRETRIGHT, KEY_NUM_5, KEY_NONE},
        {VEHICLE_TURRETUP, KEY_NUM_9, KEY_NONE},
        {VEHICLE_TURRETDOWN, KEY_NUM_6, KEY_NONE},
        {PED_CYCLE_TARGET_LEFT, '[', KEY_NONE},
        {PED_CYCLE_TARGET_RIGHT, KEY_NONE, ']'},
        {PED_CENTER_CAMERA_BEHIND_PLAYER, '#', KEY_NONE},
        {PED_LOCK_TARGET, KEY_DELETE, KEY_NONE},
        {PED_1RST_PERSON_LOOK_UP, KEY_NUM_8, KEY_NONE},
        {PED_1RST_PERSON_LOOK_DOWN, KEY_NUM_5, KEY_NONE},
    };
    // clang-format on
    for (int action = 0; action < MAX_CONTROLLER_ACTIONS; ++action) {
        // Mouse and joystick bindings stay, so the keys set below are numbered after them: with a
        // mouse binding of order 1 present, two keys get 2 and 3.
        ClearBinding(action, BINDING_KEYBOARD);
        ClearBinding(action, BINDING_KEYBOARD2);
    }
    // Where the system cannot tell the two Shift keys apart, sprint and horn take either Shift.
    const bool oneShift = gOsKind == OS_WIN98;
    for (const DefaultKeys& d : kDefaults) {
        // KEY_SHIFT replaces both default keys of these two actions, and their first keyboard kind
        // stays empty.
        if (oneShift && (d.action == PED_SPRINT || d.action == VEHICLE_HORN)) {
            SetBinding(d.action, KEY_SHIFT, BINDING_KEYBOARD2);
            continue;
        }
        // KEY_NONE must not go through SetBinding, which would give the empty kind an order
        // number.
        if (d.key0 != KEY_NONE) {
            SetBinding(d.action, d.key0, BINDING_KEYBOARD);
        }
        if (d.key1 != KEY_NONE) {
            SetBinding(d.action, d.key1, BINDING_KEYBOARD2);
        }
    }
    ClearLatches();
}

void CInputBindings::SetDefaultMouseOfDevice()
{
    os::MouseCapabilities capabilities;
    // When the mouse cannot be asked, the bindings and mousePresent stay as they are.
    if (!os::GetMouseCapabilities(capabilities))
        return;
    CMouseCaps caps;
    // A button count is read as left, then right, then middle: 2 buttons give left and right but
    // no middle.
    caps.left = capabilities.buttons >= 1;
    caps.right = capabilities.buttons >= 2;
    caps.middle = capabilities.buttons >= 3;
    caps.wheel = capabilities.wheel;
    SetDefaultMouse(caps);
}

void CInputBindings::SetDefaultMouse(const CMouseCaps& caps)
{
    if (caps.left) {
        // Depends on the left button alone; without one the flag keeps its earlier value.
        mousePresent = true;
        SetMouseBinding(PED_FIREWEAPON, MOUSE_LEFT);
    }
    if (caps.right) {
        // One button can serve two actions that do not act in the same situation: the lock works
        // on foot, the handbrake while driving. The pairs on the middle button and on wheel up
        // below rely on the same split.
        SetMouseBinding(PED_LOCK_TARGET, MOUSE_RIGHT);
        SetMouseBinding(VEHICLE_HANDBRAKE, MOUSE_RIGHT);
    }
    if (caps.middle) {
        SetMouseBinding(VEHICLE_LOOKBEHIND, MOUSE_MIDDLE);
        SetMouseBinding(PED_LOOKBEHIND, MOUSE_MIDDLE);
    }
    if (caps.wheel) {
        SetMouseBinding(PED_CYCLE_WEAPON_LEFT, MOUSE_WHEEL_UP);
        SetMouseBinding(PED_CYCLE_WEAPON_RIGHT, MOUSE_WHEEL_DOWN);
        SetMouseBinding(VEHICLE_CHANGE_RADIO_STATION, MOUSE_WHEEL_UP);
    }
}

// The vendor and product ids must be stored before this call, because they choose the actions of
// buttons 1 to 4. A joystick with 6 buttons gets the first six rows and one with 20 gets all 16.
// With a count of 0 nothing is bound, yet the joystick is marked as present.
void CInputBindings::SetDefaultJoystick(int buttonCount)
{
    struct ButtonActions
    {
        int count;
        int actions[3];
    };
    // Buttons 1..16 (button 12 has none); the other layout differs in buttons 1..4 only.
    static constexpr ButtonActions kGeneral[NUM_JOYSTICK_BUTTONS] = {
        {1, {PED_FIREWEAPON}},
        {3, {VEHICLE_ACCELERATE, PED_SPRINT, PED_SNIPER_ZOOM_OUT}},
        {3, {VEHICLE_BRAKE, PED_JUMPING, PED_SNIPER_ZOOM_IN}},
        {1, {VEHICLE_ENTER_EXIT}},
        {2, {PED_CYCLE_WEAPON_LEFT, VEHICLE_LOOKLEFT}},
        {2, {PED_CYCLE_WEAPON_RIGHT, VEHICLE_LOOKRIGHT}},
        {2, {PED_CENTER_CAMERA_BEHIND_PLAYER, VEHICLE_CHANGE_RADIO_STATION}},
        {2, {VEHICLE_HANDBRAKE, PED_LOCK_TARGET}},
        {1, {CAMERA_CHANGE_VIEW_ALL_SITUATIONS}},
        {1, {VEHICLE_HORN}},
        {2, {PED_LOOKBEHIND, TOGGLE_SUBMISSIONS}},
        {0, {}},
        {1, {GO_FORWARD}},
        {1, {GO_RIGHT}},
        {1, {GO_BACK}},
        {1, {GO_LEFT}},
    };
    static constexpr ButtonActions kOtherFirstFour[4] = {
        {1, {VEHICLE_ENTER_EXIT}},
        {1, {PED_FIREWEAPON}},
        {3, {VEHICLE_ACCELERATE, PED_SPRINT, PED_SNIPER_ZOOM_OUT}},
        {3, {VEHICLE_BRAKE, PED_JUMPING, PED_SNIPER_ZOOM_IN}},
    };
    joystickPresent = true;
    const int count = buttonCount < NUM_JOYSTICK_BUTTONS ? buttonCount : int(NUM_JOYSTICK_BUTTONS);
    const bool other = UsesOtherJoystickLayout();
    for (int button = 1; button <= count; ++button) {
        // Buttons count from 1 and rows from 0. From button 5 on both layouts use the general
        // table.
        const ButtonActions& b = (other && button <= 4) ? kOtherFirstFour[button - 1] : kGeneral[button - 1];
        for (int i = 0; i < b.count; ++i) {
            SetBinding(b.actions[i], button, BINDING_JOYSTICK);
        }
    }
}

void CInputBindings::SetActionNames()
{
    for (int action = 0; action < MAX_CONTROLLER_ACTIONS; ++action) {
        const char* name = kActions[action].name;
        int i = 0;
        // Widens the name one character at a time and stops at ACTION_NAME_LENGTH - 1, which
        // leaves room for the terminator. An empty name stores the terminator alone.
        for (; name[i] != 0 && i < ACTION_NAME_LENGTH - 1; ++i) {
            actionNames[action][i] = char16_t(name[i]);
        }
        actionNames[action][i] = 0;
    }
}

// ---- editing ----------------------------------------------------------------------------------

int32_t CInputBindings::GetBinding(int action, int kind)
{
    // An unknown kind has no unbound value of its own, so it gives 0; an unknown action reads as
    // unbound for its kind.
    if (!ValidKind(kind)) {
        return 0;
    }
    return ValidAction(action) ? bindings[action][kind].input : NoneOf(kind);
}

int32_t CInputBindings::GetMouseBinding(int action)
{
    return GetBinding(action, BINDING_MOUSE);
}

// Stores the input and makes it the action's latest binding. From an empty row PED_FIREWEAPON gets
// KEY_NUM_0 with order 1, then KEY_LCTRL with order 2. Only the action and the kind are checked
// here; ApplyInput checks the input when it is used.
void CInputBindings::SetBinding(int action, int32_t input, int kind)
{
    if (!ValidAction(action) || !ValidKind(kind)) {
        return;
    }
    // Closes gaps before the count is taken, so that count + 1 comes after the orders in use.
    CompactOrders(action);
    const int count = CountBindings(action);
    bindings[action][kind].input = input;
    bindings[action][kind].order = count + 1;
}

// Works like SetBinding but does not close gaps first. With both default keys of PED_FIREWEAPON in
// place, the left mouse button gets order 3.
void CInputBindings::SetMouseBinding(int action, int32_t button)
{
    if (!ValidAction(action)) {
        return;
    }
    const int count = CountBindings(action);
    bindings[action][BINDING_MOUSE].input = button;
    bindings[action][BINDING_MOUSE].order = count + 1;
}

void CInputBindings::ClearBinding(int action, int kind)
{
    if (!ValidAction(action) || !ValidKind(kind)) {
        return;
    }
    bindings[action][kind].input = NoneOf(kind);
    bindings[action][kind].order = 0;
    // Keeps the remaining orders without a gap: when the binding with order 2 of 1, 2, 3 goes, the
    // 3 becomes 2.
    CompactOrders(action);
}

int CInputBindings::CountBindings(int action)
{
    if (!ValidAction(action)) {
        return 0;
    }
    int count = 0;
    for (int kind = 0; kind < NUM_BINDING_KINDS; ++kind) {
        // Counts by the input, so a kind holding its unbound value is left out whatever its order
        // says.
        if (bindings[action][kind].input != NoneOf(kind)) {
            ++count;
        }
    }
    return count;
}

// Renumbers the bindings from 1 without changing their sequence. For each n that no kind holds,
// the smallest order above n moves down to n. Orders 1, 3, 0, 4 become 1, 2, 0, 4 at n = 2 and 1,
// 2, 0, 3 at n = 3; the 0 of an unbound kind is never moved.
void CInputBindings::CompactOrders(int action)
{
    if (!ValidAction(action)) {
        return;
    }
    Binding* b = bindings[action];
    for (int n = 1; n <= NUM_BINDING_KINDS; ++n) {
        bool taken = false;
        int smallest = -1;
        for (int kind = 0; kind < NUM_BINDING_KINDS; ++kind) {
            if (b[kind].order == n) {
                taken = true;
            } else if (b[kind].order > n && (smallest < 0 || b[kind].order < b[smallest].order)) {
                smallest = kind;
            }
        }
        if (!taken && smallest >= 0) {
            b[smallest].order = n;
        }
    }
}

namespace {

// Sets of actions searched together for a doubled input. Under classic controls each action except
// 36 stands in exactly one of them.
enum ConflictSet : uint8_t
{
    SET_ALL,
    SET_AIMING,
    SET_ON_FOOT,
    SET_ON_FOOT_MOVEMENT,
    SET_DRIVING,
    SET_ENTER_EXIT,
};

// The array has room for 13 numbers, the size of the largest set, SET_DRIVING; count tells how
// many are in use.
struct ActionList
{
    int count;
    int actions[13];
};

// The numbers are positions in kActions, so 7 and 8 are the two sniper zooms. Only classic
// controls add 29 to 31 to the on-foot set and 20, 21, 34 and 35 to the movement set; otherwise a
// search passes over the bindings of those actions.
ActionList SetActions(ConflictSet set, bool classic)
{
    switch (set) {
    case SET_ALL:
        return {9, {10, 0, 5, 6, 33, 38, 37, 39, 40}};
    case SET_AIMING:
        return {2, {7, 8}};
    case SET_ON_FOOT:
        return classic ? ActionList{8, {13, 2, 1, 11, 12, 29, 30, 31}} : ActionList{5, {13, 2, 1, 11, 12}};
    case SET_ON_FOOT_MOVEMENT:
        return classic ? ActionList{7, {32, 3, 4, 20, 21, 35, 34}} : ActionList{3, {32, 3, 4}};
    case SET_DRIVING:
        return {13, {24, 22, 23, 17, 19, 14, 15, 16, 18, 25, 26, 27, 28}};
    case SET_ENTER_EXIT:
        return {1, {9}};
    }
    return {0, {}};
}

struct GroupSets
{
    int count;
    ConflictSet sets[6];
};

// The sets each group searches, by group number.
constexpr GroupSets kGroupSets[] = {
    {3, {SET_ALL, SET_AIMING, SET_ON_FOOT_MOVEMENT}},
    {4, {SET_ON_FOOT, SET_ALL, SET_ENTER_EXIT, SET_ON_FOOT_MOVEMENT}},
    {3, {SET_DRIVING, SET_ALL, SET_ENTER_EXIT}},
    {4, {SET_ON_FOOT, SET_DRIVING, SET_ALL, SET_ON_FOOT_MOVEMENT}},
    {6, {SET_AIMING, SET_ON_FOOT, SET_DRIVING, SET_ENTER_EXIT, SET_ALL, SET_ON_FOOT_MOVEMENT}},
    {5, {SET_AIMING, SET_ON_FOOT, SET_ALL, SET_ENTER_EXIT, SET_ON_FOOT_MOVEMENT}},
    {0, {}},
};

}  // namespace

// Removes the input from the actions it would clash with. Giving 'W' to GO_FORWARD, group 5, takes
// it from the on-foot actions but leaves it on VEHICLE_ACCELERATE, because that group does not
// search SET_DRIVING. It must run before SetBinding: the action may stand in its own group's sets,
// and a binding just made would be cleared again.
void CInputBindings::ClearConflicts(int action, int32_t input, int kind)
{
    if (!ValidAction(action) || !ValidKind(kind) || input == NoneOf(kind)) {
        return;
    }
    const bool classic = IsClassicControls();
    // The index stays within the table, as GetActionGroup gives 0 to 6 and group 6 searches no
    // set.
    const GroupSets& group = kGroupSets[GetActionGroup(action)];
    for (int s = 0; s < group.count; ++s) {
        const ActionList list = SetActions(group.sets[s], classic);
        for (int i = 0; i < list.count; ++i) {
            // Compares within one kind only: a key held by another action as BINDING_KEYBOARD is
            // not found when the search is for BINDING_KEYBOARD2.
            if (bindings[list.actions[i]][kind].input == input) {
                ClearBinding(list.actions[i], kind);
            }
        }
    }
}

// Picks the row of kGroupSets for an action. Group 4 holds the actions of SET_ALL and searches all
// sets, since those actions act in every situation. An invalid action gets group 6, which searches
// none.
int CInputBindings::GetActionGroup(int action)
{
    static constexpr uint8_t kGroups[MAX_CONTROLLER_ACTIONS] = {
        4, 1, 1, 5, 5, 4, 4, 0, 0, 3,  // 0..9
        4, 1, 1, 1, 2, 2, 2, 2, 2, 2,  // 10..19
        5, 5, 2, 2, 2, 2, 2, 2, 2, 1,  // 20..29
        1, 1, 5, 4, 5, 5, 6, 4, 4, 4,  // 30..39
        4,                             // 40
    };
    return ValidAction(action) ? kGroups[action] : 6;
}

void CInputBindings::SetLinks(const CInputBindingsLinks& links)
{
    // Replaces all links together, so a link left unset in the argument is unset afterwards.
    gLinks = links;
}

// ---- per frame --------------------------------------------------------------------------------

void CInputBindings::ClearLatches()
{
    // Must run before a new frame's inputs are applied. A latch left over from the last frame
    // would hold its pair at zero even when only one direction is still pressed.
    for (auto& group : latches) {
        for (uint8_t& latch : group) {
            latch = 0;
        }
    }
}

void CInputBindings::ApplyKeyboard()
{
    for (int action = 0; action < MAX_CONTROLLER_ACTIONS; ++action) {
        const int32_t k0 = bindings[action][BINDING_KEYBOARD].input;
        const int32_t k1 = bindings[action][BINDING_KEYBOARD2].input;
        const bool down0 = IsKeyDown(k0);
        const bool down1 = IsKeyDown(k1);
        // With the menu open nothing is applied here, and ReleaseInput returns at once, so the
        // keyboard source is not touched.
        if (!IsMenuVisible()) {
            if (down0) {
                // The action at hand only supplies the key. ApplyInput finds the rows to write
                // from the key and the situation, and this action need not be among them.
                ApplyInput(k0, BINDING_KEYBOARD);
            }
            if (down1) {
                ApplyInput(k1, BINDING_KEYBOARD2);
            }
        }
        if (down0 && !down1) {
            ReleaseInput(k1, BINDING_KEYBOARD2);
        }
        if (!down0) {
            ReleaseInput(k0, BINDING_KEYBOARD);
        }
    }
}

void CInputBindings::ApplyMouse()
{
    for (int action = 0; action < MAX_CONTROLLER_ACTIONS; ++action) {
        const int32_t button = bindings[action][BINDING_MOUSE].input;
        // An unbound action's button counts as neither down nor up, so it reaches neither of the
        // two calls.
        if (!IsMenuVisible() && IsMouseButtonDown(button)) {
            ApplyInput(button, BINDING_MOUSE);
        }
        if (IsMouseButtonUp(button)) {
            ReleaseInput(button, BINDING_MOUSE);
        }
    }
}

void CInputBindings::StoreJoystickState(const CJoystickState& state)
{
    // On the first poll both states are the same, so a button already held at that moment does not
    // count as just pressed. Later the previous state moves to old, which is why this has to be
    // called once per poll.
    joystickOld = sJoystickPolled ? joystickNew : state;
    joystickNew = state;
    sJoystickPolled = true;
}

void CInputBindings::UpdateJoystickPressed()
{
    for (size_t i = 0; i < std::size(joystickPressed); ++i) {
        // The top bit of the button byte means down; it is stored as 1 or 0.
        joystickPressed[i] = (joystickNew.buttons[i] & 0x80) != 0 ? 1 : 0;
    }
}

void CInputBindings::ApplyInput(int32_t input, int kind)
{
    // Leaves out the unbound value, which would otherwise match every action without a binding of
    // this kind.
    if (!ValidKind(kind) || !IsBoundInput(input, kind)) {
        return;
    }
    CPadState& source = SourceOf(kind);
    const bool driving = IsDriving();
    // Driving takes precedence, so the aiming link is not asked in a vehicle. On foot the rows run
    // are SIT_ON_FOOT_ALL and then SIT_AIMING or SIT_ON_FOOT. With the default keys, the Up key
    // thus sets DPadUp on foot and FaceButton3 while driving.
    const bool aiming = !driving && IsAimingView();
    if (driving) {
        ApplyRows(input, kind, source, SIT_DRIVING);
    } else {
        ApplyRows(input, kind, source, SIT_ON_FOOT_ALL);
        ApplyRows(input, kind, source, aiming ? SIT_AIMING : SIT_ON_FOOT);
    }
    // Entering and leaving a vehicle is shut off in an aiming view, and works on foot otherwise
    // and while driving.
    if (!aiming) {
        ApplyRows(input, kind, source, SIT_ENTER_EXIT);
    }
    ApplyRows(input, kind, source, SIT_ALL);
}

// Clears the NetworkTalk field and no other. The remaining fields of the source keep their values,
// so a released key does not reset its field here.
void CInputBindings::ReleaseInput(int32_t input, int kind)
{
    if (IsMenuVisible() || !ValidKind(kind) || !IsBoundInput(input, kind)) {
        return;
    }
    if (bindings[NETWORK_TALK][kind].input == input) {
        SourceOf(kind).NetworkTalk = 0;
    }
}

namespace {

// The field a joystick button sets in the fixed layout (null: button 12, or out of range).
Field FixedJoystickField(int button)
{
    // These tables give the same fields as the default bindings of SetDefaultJoystick: button 1 is
    // PED_FIREWEAPON there, which writes FaceButton4, the first entry here. A change to one layout
    // has to be made in the other to keep them in step.
    static constexpr Field kFirstFour[4] = {&CPadState::FaceButton4, &CPadState::FaceButton3, &CPadState::FaceButton1,
                                            &CPadState::FaceButton2};
    static constexpr Field kOtherFirstFour[4] = {&CPadState::FaceButton2, &CPadState::FaceButton4,
                                                 &CPadState::FaceButton3, &CPadState::FaceButton1};
    static constexpr Field kRest[12] = {
        &CPadState::LeftShoulder2, &CPadState::RightShoulder2, &CPadState::LeftShoulder1,   &CPadState::RightShoulder1,
        &CPadState::Select,        &CPadState::LeftStickPress, &CPadState::RightStickPress, nullptr,
        &CPadState::DPadUp,        &CPadState::DPadRight,      &CPadState::DPadDown,        &CPadState::DPadLeft,
    };
    if (button >= 1 && button <= 4) {
        return UsesOtherJoystickLayout() ? kOtherFirstFour[button - 1] : kFirstFour[button - 1];
    }
    if (button >= 5 && button <= CInputBindings::NUM_JOYSTICK_BUTTONS) {
        // Button 5 is entry 0, and button 12 reaches entry 7, which is null.
        return kRest[button - 5];
    }
    return nullptr;
}

// Writes to the given pad directly, without the bindings table, the player's situation or the menu
// check.
void SetFixedJoystickButton(int button, int pad, int16_t value)
{
    CPad* target = CPad::ForIndex(pad);
    const Field field = FixedJoystickField(button);
    // The field is null for button 12 and for numbers outside 1 to 16; such a call changes
    // nothing.
    if (target != nullptr && field != nullptr) {
        target->JoystickSource.*field = value;
    }
}

}  // namespace

void CInputBindings::PressFixedJoystickButton(int button, int pad)
{
    SetFixedJoystickButton(button, pad, kOn);
}

void CInputBindings::ReleaseFixedJoystickButton(int button, int pad)
{
    SetFixedJoystickButton(button, pad, 0);
}

// ---- queries ----------------------------------------------------------------------------------

bool CInputBindings::IsKeyDown(int32_t code)
{
    return CPad::keyboardNew.Get(code) != 0;
}

bool CInputBindings::IsKeyJustDown(int32_t code)
{
    // True only when the key went down between the two snapshots; a key that stays held gives
    // false.
    return CPad::keyboardNew.Get(code) != 0 && CPad::keyboardOld.Get(code) == 0;
}

namespace {

// The mouse state's byte for a button 1..7, null for anything else.
const uint8_t* MouseButtonByte(const CMouseState& mouse, int32_t button)
{
    switch (button) {
    case MOUSE_LEFT:
        return &mouse.Left;
    case MOUSE_MIDDLE:
        return &mouse.Middle;
    case MOUSE_RIGHT:
        return &mouse.Right;
    case MOUSE_WHEEL_UP:
        return &mouse.WheelUp;
    case MOUSE_WHEEL_DOWN:
        return &mouse.WheelDown;
    case MOUSE_EXTRA1:
        return &mouse.Extra1;
    case MOUSE_EXTRA2:
        return &mouse.Extra2;
    // MOUSE_NONE ends here too, so the callers must test for null before they read the byte.
    default:
        return nullptr;
    }
}

}  // namespace

bool CInputBindings::IsMouseButtonDown(int32_t button)
{
    const uint8_t* b = MouseButtonByte(CPad::mouseNew, button);
    return b != nullptr && *b != 0;
}

bool CInputBindings::IsMouseButtonUp(int32_t button)
{
    // Not the plain opposite of IsMouseButtonDown: for an unbound or unknown button both are
    // false.
    const uint8_t* b = MouseButtonByte(CPad::mouseNew, button);
    return b != nullptr && *b == 0;
}

// Returns the lowest button that went down between the last two polls, counted from 1 as in the
// bindings. When 3 and 7 go down together it gives 3. The 0 for none is also the unbound value of
// a joystick binding.
int CInputBindings::FirstJoystickButtonJustDown()
{
    for (int button = 1; button <= NUM_JOYSTICK_BUTTONS; ++button) {
        const bool down = (joystickNew.buttons[button - 1] & 0x80) != 0;
        const bool wasDown = (joystickOld.buttons[button - 1] & 0x80) != 0;
        if (down && !wasDown) {
            return button;
        }
    }
    return 0;
}

// ---- the settings block -----------------------------------------------------------------------

void CInputBindings::WriteBlock(uint8_t (&block)[BLOCK_SIZE])
{
    CBoundedWriter out(block, BLOCK_SIZE);
    // All actions of one kind come first, then those of the next kind, which is not the table's
    // own order. Each entry is two 32-bit values, so kind 1 starts after 41 entries, at byte 328.
    // ReadBlock has to walk the block in the same way.
    for (int kind = 0; kind < NUM_BINDING_KINDS; ++kind) {
        for (int action = 0; action < MAX_CONTROLLER_ACTIONS; ++action) {
            out.I32(bindings[action][kind].input);
            out.I32(bindings[action][kind].order);
        }
    }
}

bool CInputBindings::ReadBlock(const uint8_t* data, size_t size)
{
    // A short block is refused as a whole, while bytes beyond BLOCK_SIZE are ignored.
    if (data == nullptr || size < BLOCK_SIZE) {
        return false;
    }
    // Every value is checked before any is taken: inputs index the device snapshots.
    CBoundedReader in(data, BLOCK_SIZE);
    // Values collect in this copy, so that a block refused halfway leaves the current bindings
    // untouched.
    Binding read[MAX_CONTROLLER_ACTIONS][NUM_BINDING_KINDS];
    for (int kind = 0; kind < NUM_BINDING_KINDS; ++kind) {
        for (int action = 0; action < MAX_CONTROLLER_ACTIONS; ++action) {
            Binding& b = read[action][kind];
            b.input = in.I32();
            b.order = in.I32();
            // Accepts the unbound value of each kind and an order of 0, because WriteBlock stores
            // unbound kinds too.
            if (in.Failed() || !InputInRange(b.input, kind) || b.order < 0 || b.order > NUM_BINDING_KINDS) {
                return false;
            }
        }
    }
    // Reached only when every entry has passed, so the table changes completely or not at all.
    for (int action = 0; action < MAX_CONTROLLER_ACTIONS; ++action) {
        for (int kind = 0; kind < NUM_BINDING_KINDS; ++kind) {
            bindings[action][kind] = read[action][kind];
        }
    }
    return true;
}

// Writes at the file's current position and leaves the file open. LoadFromFile looks for the block
// at the start, so this should be the first thing written. A partial write returns false.
bool CInputBindings::SaveToFile(os::File* file)
{
    if (file == nullptr) {
        return false;
    }
    uint8_t block[BLOCK_SIZE];
    WriteBlock(block);
    return CFileAccess::Write(file, block, BLOCK_SIZE) == BLOCK_SIZE;
}

bool CInputBindings::LoadFromFile(os::File* file)
{
    static constexpr char kNotValidYet[] = "THIS FILE IS NOT VALID YET";
    // Leaves out the terminator, which gives 26 characters to compare.
    constexpr uint32_t kMarkerLength = sizeof kNotValidYet - 1;
    if (file == nullptr) {
        return false;
    }
    uint8_t head[29];
    const uint32_t headLength = CFileAccess::Read(file, head, sizeof head);
    // A file that begins with the marker holds no bindings, and the table stays as it is. A file
    // shorter than the marker passes this test and fails later in ReadBlock for its length.
    if (headLength >= kMarkerLength && std::memcmp(head, kNotValidYet, kMarkerLength) == 0) {
        return false;
    }
    // The look at the head moved the position, and the block starts at byte 0. Seek returns true
    // on failure, so true ends the load.
    if (CFileAccess::Seek(file, 0, 0)) {
        return false;
    }
    uint8_t block[BLOCK_SIZE];
    const uint32_t length = CFileAccess::Read(file, block, BLOCK_SIZE);
    // The length actually read goes along, so a short file is refused before the unfilled end of
    // the block is looked at. After a full read the file stands just behind the block, ready for
    // whatever follows.
    return ReadBlock(block, length);
}
