#include "core/PadState.h"

#include <iterator>

namespace {

// Entry of each special key code 1000..1055 in the keyboard record; -1 marks F1..F12, which
// have their own block at the start of the record.
constexpr int16_t kSpecialKeyEntry[] = {
    268,                                                  // 1000 Escape
    -1,  -1,  -1,  -1,  -1,  -1, -1, -1, -1, -1, -1, -1,  // 1001..1012 F1..F12
    269,                                                  // 1013 Insert
    270,                                                  // 1014 Delete
    271,                                                  // 1015 Home
    272,                                                  // 1016 End
    273,                                                  // 1017 Page Up
    274,                                                  // 1018 Page Down
    275,                                                  // 1019 Up
    276,                                                  // 1020 Down
    277,                                                  // 1021 Left
    278,                                                  // 1022 Right
    282,                                                  // 1023 numeric /
    283,                                                  // 1024 numeric *
    285,                                                  // 1025 numeric +
    284,                                                  // 1026 numeric -
    287,                                                  // 1027 numeric point
    288, 289, 290, 291, 292,                              // 1028..1032 numeric 1..5
    281,                                                  // 1033 Num Lock
    293, 294, 295, 296,                                   // 1034..1037 numeric 6..9
    297,                                                  // 1038 numeric 0
    286,                                                  // 1039 numeric Enter
    279,                                                  // 1040 Scroll Lock
    280,                                                  // 1041 Pause
    298,                                                  // 1042 Backspace
    299,                                                  // 1043 Tab
    300,                                                  // 1044 Caps Lock
    301,                                                  // 1045 Return
    302,                                                  // 1046 left Shift
    303,                                                  // 1047 right Shift
    304,                                                  // 1048 Shift
    305,                                                  // 1049 left Ctrl
    306,                                                  // 1050 right Ctrl
    307,                                                  // 1051 left Alt
    308,                                                  // 1052 right Alt
    309,                                                  // 1053 left Windows
    310,                                                  // 1054 right Windows
    311,                                                  // 1055 menu key
};
static_assert(std::size(kSpecialKeyEntry) == KEY_NONE - KEY_ESC, "one entry per special key code");

}  // namespace

int CKeyboardState::EntryOfCode(int32_t code)
{
    if (code >= 0 && code < 255) {
        return FIRST_CHARACTER + code;
    }
    if (code >= KEY_F1 && code <= KEY_F12) {
        return FIRST_FUNCTION_KEY + (code - KEY_F1);
    }
    if (code >= KEY_ESC && code < KEY_NONE) {
        return kSpecialKeyEntry[code - KEY_ESC];
    }
    return -1;
}

int16_t CKeyboardState::Get(int32_t code) const
{
    const int entry = EntryOfCode(code);
    return entry < 0 ? int16_t(0) : entries[entry];
}

void CKeyboardState::Set(int32_t code, int16_t value)
{
    const int entry = EntryOfCode(code);
    if (entry >= 0) {
        entries[entry] = value;
    }
}
