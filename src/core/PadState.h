// The input snapshots the pads work on: one console-style controller state (CPadState), the
// keyboard state record (CKeyboardState) and the mouse state (CMouseState), with the key codes
// that the window layer, the keyboard record and the input bindings share.
#pragma once

#include <cstdint>

// ---- key codes --------------------------------------------------------------------------------
// Character keys are their 8-bit character code below 255 (letters as typed, so upper and lower
// case are different keys); special keys are 1000..1055; 1056 means no key.
enum eKeyCode : int32_t
{
    KEY_ESC = 1000,
    KEY_F1 = 1001,  // F1..F12 are 1001..1012
    KEY_F12 = 1012,
    KEY_INSERT = 1013,
    KEY_DELETE = 1014,
    KEY_HOME = 1015,
    KEY_END = 1016,
    KEY_PAGEUP = 1017,
    KEY_PAGEDOWN = 1018,
    KEY_UP = 1019,
    KEY_DOWN = 1020,
    KEY_LEFT = 1021,
    KEY_RIGHT = 1022,
    KEY_NUM_DIVIDE = 1023,
    KEY_NUM_MULTIPLY = 1024,
    KEY_NUM_PLUS = 1025,
    KEY_NUM_MINUS = 1026,
    KEY_NUM_POINT = 1027,
    KEY_NUM_1 = 1028,  // numeric 1..5 are 1028..1032
    KEY_NUM_2 = 1029,
    KEY_NUM_3 = 1030,
    KEY_NUM_4 = 1031,
    KEY_NUM_5 = 1032,
    KEY_NUMLOCK = 1033,
    KEY_NUM_6 = 1034,  // numeric 6..9 are 1034..1037
    KEY_NUM_7 = 1035,
    KEY_NUM_8 = 1036,
    KEY_NUM_9 = 1037,
    KEY_NUM_0 = 1038,
    KEY_NUM_ENTER = 1039,
    KEY_SCROLLLOCK = 1040,
    KEY_PAUSE = 1041,
    KEY_BACKSPACE = 1042,
    KEY_TAB = 1043,
    KEY_CAPSLOCK = 1044,
    KEY_RETURN = 1045,
    KEY_LSHIFT = 1046,
    KEY_RSHIFT = 1047,
    KEY_SHIFT = 1048,  // either Shift, where the system cannot tell them apart
    KEY_LCTRL = 1049,
    KEY_RCTRL = 1050,
    KEY_LALT = 1051,
    KEY_RALT = 1052,
    KEY_LWIN = 1053,
    KEY_RWIN = 1054,
    KEY_APPS = 1055,
    KEY_NONE = 1056,
};

// ---- the controller state ---------------------------------------------------------------------

// One console-style controller: sticks -128..128 (negative left or up), buttons 0 or 255.
class CPadState
{
public:
    int16_t LeftStickX = 0;   // negative left
    int16_t LeftStickY = 0;   // negative up (forward)
    int16_t RightStickX = 0;  // negative left
    int16_t RightStickY = 0;  // negative up
    int16_t LeftShoulder1 = 0;
    int16_t LeftShoulder2 = 0;
    int16_t RightShoulder1 = 0;
    int16_t RightShoulder2 = 0;
    int16_t DPadUp = 0;
    int16_t DPadDown = 0;
    int16_t DPadLeft = 0;
    int16_t DPadRight = 0;
    int16_t Start = 0;
    int16_t Select = 0;
    int16_t FaceButton1 = 0;
    int16_t FaceButton2 = 0;
    int16_t FaceButton3 = 0;
    int16_t FaceButton4 = 0;
    int16_t LeftStickPress = 0;
    int16_t RightStickPress = 0;
    int16_t NetworkTalk = 0;

    // Every value back to 0.
    void Clear() { *this = CPadState(); }

    bool operator==(const CPadState&) const = default;
};

// ---- the keyboard state record ----------------------------------------------------------------

// 312 entries, non-zero while the key is held (the keyboard handler writes 255 down, 0 up):
// 0..11 F1..F12; 12..267 the character codes 0..255; 268..311 the special keys in the order
// Escape, Insert, Delete, Home, End, Page Up, Page Down, Up, Down, Left, Right, Scroll Lock, Pause,
// Num Lock, numeric / * - +, numeric Enter, numeric point, numeric 1..9, numeric 0, Backspace, Tab,
// Caps Lock, Return, left Shift, right Shift, Shift, left Ctrl, right Ctrl, left Alt, right Alt,
// left Windows, right Windows, menu key. That order is not the order of the key codes; reach the
// entries through the key code with Get and Set.
class CKeyboardState
{
public:
    enum : int
    {
        NUM_ENTRIES = 312,
        FIRST_FUNCTION_KEY = 0,
        FIRST_CHARACTER = 12,
        FIRST_SPECIAL_KEY = 268,
    };

    int16_t entries[NUM_ENTRIES] = {};

    // The entry of a key code: characters 0..254, F1..F12 and the special keys 1000..1055.
    // -1 for anything else (1056 no key, 255, negative or unknown codes).
    static int EntryOfCode(int32_t code);

    // The value of the key's entry; 0 for a code with no entry.
    int16_t Get(int32_t code) const;
    // Sets the key's entry; a code with no entry is ignored.
    void Set(int32_t code, int16_t value);
    void Clear() { *this = CKeyboardState(); }
};

// ---- the mouse state --------------------------------------------------------------------------

// The mouse as the pads read it once per frame: buttons 0 or non-zero, the wheel as two buttons
// that are set in the poll in which it turned, and the movement since the last poll.
class CMouseState
{
public:
    uint8_t Left = 0;
    uint8_t Right = 0;
    uint8_t Middle = 0;
    uint8_t WheelUp = 0;    // the wheel turned forward (away from the user)
    uint8_t WheelDown = 0;  // the wheel turned back
    uint8_t Extra1 = 0;
    uint8_t Extra2 = 0;
    float X = 0.0f;  // movement since the last poll, in the device's units
    float Y = 0.0f;

    void Clear() { *this = CMouseState(); }
};
