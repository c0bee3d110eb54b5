// The input bindings: 41 named game actions, each with four bindings (a keyboard key, a second
// keyboard key, a mouse button and a joystick button). Every frame the held inputs become fields
// of pad 0's source states; the controls screen edits the bindings, shows their texts and keeps
// them at the start of the settings file "krv3.set".
#pragma once

#include <cstddef>
#include <cstdint>

namespace os {
struct File;
}

enum ControllerActionId : int32_t
{
    PED_FIREWEAPON = 0,
    PED_CYCLE_WEAPON_RIGHT,
    PED_CYCLE_WEAPON_LEFT,
    GO_FORWARD,
    GO_BACK,
    GO_LEFT,
    GO_RIGHT,
    PED_SNIPER_ZOOM_IN,
    PED_SNIPER_ZOOM_OUT,
    VEHICLE_ENTER_EXIT,
    CAMERA_CHANGE_VIEW_ALL_SITUATIONS,
    PED_JUMPING,
    PED_SPRINT,
    PED_LOOKBEHIND,
    VEHICLE_ACCELERATE,
    VEHICLE_BRAKE,
    VEHICLE_CHANGE_RADIO_STATION,
    VEHICLE_HORN,
    TOGGLE_SUBMISSIONS,
    VEHICLE_HANDBRAKE,
    PED_1RST_PERSON_LOOK_LEFT,
    PED_1RST_PERSON_LOOK_RIGHT,
    VEHICLE_LOOKLEFT,
    VEHICLE_LOOKRIGHT,
    VEHICLE_LOOKBEHIND,
    VEHICLE_TURRETLEFT,
    VEHICLE_TURRETRIGHT,
    VEHICLE_TURRETUP,
    VEHICLE_TURRETDOWN,
    PED_CYCLE_TARGET_LEFT,
    PED_CYCLE_TARGET_RIGHT,
    PED_CENTER_CAMERA_BEHIND_PLAYER,
    PED_LOCK_TARGET,
    NETWORK_TALK,
    PED_1RST_PERSON_LOOK_UP,
    PED_1RST_PERSON_LOOK_DOWN,
    ACTION_UNUSED_36,
    TOGGLE_DPAD,
    SWITCH_DEBUG_CAM_ON,
    TAKE_SCREEN_SHOT,
    SHOW_MOUSE_POINTER_TOGGLE,
    MAX_CONTROLLER_ACTIONS,  // 41
};

// The four kinds of binding of an action, in the order the settings file keeps them.
enum eBindingKind : int32_t
{
    BINDING_KEYBOARD = 0,
    BINDING_KEYBOARD2 = 1,
    BINDING_MOUSE = 2,
    BINDING_JOYSTICK = 3,
    NUM_BINDING_KINDS = 4,
};

// Mouse buttons as bindings name them (0 is no button).
enum eMouseButton : int32_t
{
    MOUSE_NONE = 0,
    MOUSE_LEFT = 1,
    MOUSE_MIDDLE = 2,
    MOUSE_RIGHT = 3,
    MOUSE_WHEEL_UP = 4,    // the wheel turned forward
    MOUSE_WHEEL_DOWN = 5,  // the wheel turned back
    MOUSE_EXTRA1 = 6,
    MOUSE_EXTRA2 = 7,
};

// A poll of the joystick as the platform layer reads it: the button bytes of its extended state.
// Button b (1..) is byte b - 1; bit 7 is set while the button is down.
struct CJoystickState
{
    uint8_t buttons[128] = {};
};

// Which parts the mouse has. From the device: one button gives left, two add right, three or
// more add middle; a device with three axes has a wheel.
struct CMouseCaps
{
    bool left = false;
    bool right = false;
    bool middle = false;
    bool wheel = false;
};

// What the bindings ask of the game above them while they write the pads' inputs. src/game
// connects them at start-up; unset, the menu is hidden, the standard controls are chosen, the
// player is on foot with no vehicle and the camera does not aim.
struct CInputBindingsLinks
{
    bool (*isMenuVisible)() = nullptr;             // no input is applied while the menu shows
    bool (*isClassicControls)() = nullptr;         // the menu's control method 1
    bool (*isPlayerDriving)() = nullptr;           // the player drives a vehicle
    bool (*isAimingView)() = nullptr;              // the camera's active view is an aiming one
    int32_t (*getPlayerVehicleModel)() = nullptr;  // the model of the player's vehicle, -1 for none
};

class CInputBindings
{
public:
    struct Binding
    {
        int32_t input = 0;  // key code (1056 none), mouse button 1..7 or joystick button 1..16 (0 none)
        int32_t order = 0;  // place 1..4 in the action's list of bindings, 0 for none
    };

    enum : int
    {
        ACTION_NAME_LENGTH = 40,
        NUM_JOYSTICK_BUTTONS = 16,
        NUM_LATCH_GROUPS = 4,     // 0 left/right, 1 forward/back, 2 look left/right, 3 look up/down
        BLOCK_SIZE = 4 * 41 * 8,  // the bindings block at the start of "krv3.set", 1312 bytes
    };

    static bool joystickPresent;        // default joystick bindings were made
    static CJoystickState joystickOld;  // the last two polls of joystick 1
    static CJoystickState joystickNew;
    // USB ids of joystick 1, set by the platform layer before SetDefaultJoystick; one pad model
    // (vendor 0x3427, product 0x1190) has its face buttons in another order.
    static uint16_t joystickVendorId;
    static uint16_t joystickProductId;
    static char16_t actionNames[MAX_CONTROLLER_ACTIONS][ACTION_NAME_LENGTH];
    static uint8_t joystickPressed[17];  // 1 for each of the first 17 button bytes down in joystickNew
    static Binding bindings[MAX_CONTROLLER_ACTIONS][NUM_BINDING_KINDS];
    static uint8_t latches[NUM_LATCH_GROUPS][NUM_BINDING_KINDS];  // opposite-direction latches
    static bool mousePresent;                                     // the mouse has a left button

    // ---- set-up -------------------------------------------------------------------------------
    // The bindings as the program starts with them: every binding cleared, the default keyboard
    // set and the action names filled; no mouse or joystick known, the joystick snapshots and
    // latches at rest and the first joystick poll still to come.
    static void Reset();
    static void ClearAll();
    static void SetDefaultKeyboard();
    static void SetDefaultMouse(const CMouseCaps& caps);
    // SetDefaultMouse for the buttons and wheel of the system mouse; nothing when its
    // capabilities cannot be read.
    static void SetDefaultMouseOfDevice();
    static void SetDefaultJoystick(int buttonCount);
    static void SetActionNames();

    // ---- editing ------------------------------------------------------------------------------
    // Out-of-range actions or kinds read as none and change nothing.
    static int32_t GetBinding(int action, int kind);
    static int32_t GetMouseBinding(int action);
    // Compacts the action's orders, then gives the kind the input with the next free order.
    static void SetBinding(int action, int32_t input, int kind);
    // The same for the mouse kind, without compacting first.
    static void SetMouseBinding(int action, int32_t button);
    static void ClearBinding(int action, int kind);
    static int CountBindings(int action);
    // Renumbers the action's bindings 1..count in their previous sequence.
    static void CompactOrders(int action);
    // Before the controls screen assigns the input: every action of the sets the assigned action's
    // group searches loses a binding of that kind equal to the input.
    static void ClearConflicts(int action, int32_t input, int kind);
    // 0 aiming, 1 on foot, 2 driving, 3 enter/exit, 4 all, 5 on-foot movement, 6 none.
    static int GetActionGroup(int action);

    static void SetLinks(const CInputBindingsLinks& links);

    // ---- texts (frontend/InputBindingTexts.cpp) ---------------------------------------------
    // Each returns null for no text. The texts live in static buffers until the next call.
    static const char16_t* GetKeyText(int action, int kind);
    static const char16_t* GetMouseButtonText(int action);
    static const char16_t* GetJoystickButtonText(int action);
    static const char16_t* GetBindingTextByOrder(int action, int n);
    // "first, second or third": the texts of orders 1..4, cut to fit capacity (with its NUL).
    static void BuildBindingList(int action, char16_t* text, int capacity);
    // Actions 24, 29 and 30, which the controls screen shows with fixed texts.
    static bool IsComboAction(int action);
    static const char16_t* GetComboActionText(int action);

    // ---- per frame ----------------------------------------------------------------------------
    static void ClearLatches();
    static void ApplyKeyboard();
    static void ApplyMouse();
    // Takes a new poll of joystick 1: the first poll becomes both snapshots, later ones move the
    // new snapshot to the old first.
    static void StoreJoystickState(const CJoystickState& state);
    static void UpdateJoystickPressed();
    // Writes the fields of every action bound to the input (of that kind) that acts in the
    // player's present situation into pad 0's source state of the kind.
    static void ApplyInput(int32_t input, int kind);
    static void ReleaseInput(int32_t input, int kind);
    // The fixed joystick layout of the front end and of pad 1 (pad 0 or 1; others ignored).
    static void PressFixedJoystickButton(int button, int pad);
    static void ReleaseFixedJoystickButton(int button, int pad);

    // ---- queries ------------------------------------------------------------------------------
    static bool IsKeyDown(int32_t code);
    static bool IsKeyJustDown(int32_t code);
    static bool IsMouseButtonDown(int32_t button);
    static bool IsMouseButtonUp(int32_t button);
    // The first button 1..16 down in the new poll and not in the old one, 0 for none.
    static int FirstJoystickButtonJustDown();

    // ---- the settings file --------------------------------------------------------------------
    // Little-endian, for kind 0..3 in turn, for action 0..40 in turn: int32 input, int32 order.
    static void WriteBlock(uint8_t (&block)[BLOCK_SIZE]);
    // Takes the bindings from a block when it is whole and every input and order is in range for
    // its kind; otherwise keeps the present bindings and returns false.
    static bool ReadBlock(const uint8_t* data, size_t size);
    // Writes the block at the file's position; false without a file or when a write failed.
    static bool SaveToFile(os::File* file);
    // Reads the block from the start of the file, leaving the file just after it. A file that
    // begins with "THIS FILE IS NOT VALID YET", a short one or one with a bad block keeps the
    // present bindings (false), as does a missing file.
    static bool LoadFromFile(os::File* file);

private:
    static bool sJoystickPolled;  // the first poll fills both snapshots
};
