// CInputBindings' texts, drawn with the font on the controls screen: the name of each binding's
// key, mouse button or joystick button, an action's bindings as a list, and the fixed texts of
// the combined actions. The bindings themselves are the core's (core/InputBindings.cpp).
#include <iterator>

#include "core/InputBindings.h"
#include "core/PadState.h"
#include "frontend/Font.h"
#include "frontend/Messages.h"
#include "frontend/TextTable.h"

namespace {

// Guards the first index into bindings; the getters that read the array directly call it first.
bool ValidAction(int action)
{
    return action >= 0 && action < MAX_CONTROLLER_ACTIONS;
}

bool IsKeyboardKind(int kind)
{
    return kind == BINDING_KEYBOARD || kind == BINDING_KEYBOARD2;
}

// Counted in characters with the terminator, so a text has at most 63 visible ones.
constexpr int kTextLength = 64;

// Cuts the text at capacity - 1 characters and always terminates it. A null text gives an empty
// string. Capacity must be at least 1, since the terminator is written in every case.
void CopyText(char16_t* out, int capacity, const char16_t* text)
{
    int length = 0;
    for (; text != nullptr && text[length] != 0 && length < capacity - 1; ++length) {
        out[length] = text[length];
    }
    out[length] = 0;
}

// The text of a key from the text table, with the number put in when the text has a marker.
const char16_t* KeyTableText(char16_t* out, const char* key, int number)
{
    CMessages::InsertNumbers(CTextTable::Get(key), number, -1, -1, -1, -1, -1, out);
    return out;
}

// Text keys of the special keys 1013..1055 (null: the numeric digits, handled by number).
constexpr const char* kSpecialKeyTexts[] = {
    "FEC_IRT", "FEC_DLL", "FEC_HME", "FEC_END", "FEC_PGU", "FEC_PGD", "FEC_UPA", "FEC_DWA", "FEC_LFA",
    "FEC_RFA", "FEC_FWS", "FEC_STR", "FEC_PLS", "FEC_MIN", "FEC_DOT", nullptr,   nullptr,   nullptr,
    nullptr,   nullptr,   "FEC_NLK", nullptr,   nullptr,   nullptr,   nullptr,   nullptr,   "FEC_ETR",
    "FEC_SLK", "FEC_PSB", "FEC_BSP", "FEC_TAB", "FEC_CLK", "FEC_RTN", "FEC_LSF", "FEC_RSF", "FEC_SFT",
    "FEC_LCT", "FEC_RCT", "FEC_LAL", "FEC_RAL", "FEC_LWD", "FEC_RWD", "FEC_WRC",
};
// Entry i belongs to code KEY_INSERT + i. The assert catches a wrong count but not a wrong order,
// so a new key code needs its text at the matching position.
static_assert(std::size(kSpecialKeyTexts) == KEY_NONE - KEY_INSERT, "one text per special key 1013..1055");

// Indexed by button - MOUSE_LEFT, so the order has to follow the button codes up to MOUSE_EXTRA2.
constexpr const char* kMouseButtonTexts[] = {
    "FEC_MSL", "FEC_MSM", "FEC_MSR", "FEC_MWF", "FEC_MWB", "FEC_MXO", "FEC_MXT",
};

// The numeric-pad digit of a code, -1 for other keys.
int NumericPadDigit(int32_t code)
{
    // The digits are matched in two runs plus a separate zero, so KEY_NUM_6 + 2 gives 8.
    if (code >= KEY_NUM_1 && code <= KEY_NUM_5) {
        return code - KEY_NUM_1 + 1;
    }
    if (code >= KEY_NUM_6 && code <= KEY_NUM_9) {
        return code - KEY_NUM_6 + 6;
    }
    return code == KEY_NUM_0 ? 0 : -1;
}

const char16_t* KeyCodeText(char16_t* out, int32_t code)
{
    if (code >= 0 && code <= 255) {
        if (code == ' ') {
            return KeyTableText(out, "FEC_SPC", -1);
        }
        // A character that the font maps to 0 is shown as '#'.
        out[0] = CFont::RemapCharacter(uint16_t(code)) == 0 ? u'#' : char16_t(code);
        out[1] = 0;
        return out;
    }
    if (code >= KEY_F1 && code <= KEY_F12) {
        return KeyTableText(out, "FEC_FNC", code - KEY_F1 + 1);
    }
    // Must come before the table lookup below: the digits lie in the same code range, and their
    // table entries are null.
    const int digit = NumericPadDigit(code);
    if (digit >= 0) {
        return KeyTableText(out, "FEC_NMN", digit);
    }
    if (code >= KEY_INSERT && code < KEY_NONE) {
        return KeyTableText(out, kSpecialKeyTexts[code - KEY_INSERT], -1);
    }
    return nullptr;  // Escape, no key, or not a key
}

}  // namespace

const char16_t* CInputBindings::GetKeyText(int action, int kind)
{
    // One buffer serves both keyboard kinds, so the next call overwrites the text returned by the
    // last. Copy it to keep it.
    static char16_t text[kTextLength];
    if (!ValidAction(action) || !IsKeyboardKind(kind)) {
        return nullptr;
    }
    return KeyCodeText(text, bindings[action][kind].input);
}

const char16_t* CInputBindings::GetMouseButtonText(int action)
{
    static char16_t text[kTextLength];
    const int32_t button = GetMouseBinding(action);
    // Keeps the table index in range as well as turning away codes that are not buttons.
    if (button < MOUSE_LEFT || button > MOUSE_EXTRA2) {
        return nullptr;
    }
    return KeyTableText(text, kMouseButtonTexts[button - MOUSE_LEFT], -1);
}

const char16_t* CInputBindings::GetJoystickButtonText(int action)
{
    static char16_t text[kTextLength];
    const int32_t button = GetBinding(action, BINDING_JOYSTICK);
    // Joystick buttons count from 1, and that number goes into the text unchanged.
    if (button < 1 || button > NUM_JOYSTICK_BUTTONS) {
        return nullptr;
    }
    return KeyTableText(text, "FEC_JBO", button);
}

const char16_t* CInputBindings::GetBindingTextByOrder(int action, int n)
{
    if (!ValidAction(action) || n < 1) {
        return nullptr;
    }
    // The first kind whose order equals n decides the result. If its code has no text, the answer
    // is null and no later kind is tried.
    for (int kind = 0; kind < NUM_BINDING_KINDS; ++kind) {
        if (bindings[action][kind].order != n) {
            continue;
        }
        switch (kind) {
        case BINDING_MOUSE:
            return GetMouseButtonText(action);
        case BINDING_JOYSTICK:
            return GetJoystickButtonText(action);
        default:
            return GetKeyText(action, kind);
        }
    }
    return nullptr;
}

void CInputBindings::BuildBindingList(int action, char16_t* text, int capacity)
{
    if (text == nullptr || capacity < 1) {
        return;
    }
    char16_t parts[NUM_BINDING_KINDS][kTextLength];
    int count = 0;
    // An order with no binding or no text is skipped without leaving a gap, so parts stays packed.
    for (int n = 1; n <= NUM_BINDING_KINDS; ++n) {
        const char16_t* part = GetBindingTextByOrder(action, n);
        if (part != nullptr) {
            // Copied at once because two keyboard bindings come back in the same static buffer;
            // keeping the pointers would show the second key twice.
            CopyText(parts[count++], kTextLength, part);
        }
    }
    char16_t orWord[kTextLength];
    CopyText(orWord, kTextLength, CTextTable::Get("FEC_ORR"));
    int length = 0;
    // Stops at capacity - 1, so a long list is cut short and the terminator still fits.
    auto append = [&](const char16_t* s) {
        for (; *s != 0 && length < capacity - 1; ++s) {
            text[length++] = *s;
        }
    };
    for (int i = 0; i < count; ++i) {
        // The word from FEC_ORR replaces the comma before the last part: three parts give "A, B or
        // C" if that word is "or", two give "A or B", and one gets no separator.
        if (i > 0 && i == count - 1) {
            append(u" ");
            append(orWord);
            append(u" ");
        } else if (i > 0) {
            append(u", ");
        }
        append(parts[i]);
    }
    // With no parts this leaves an empty string.
    text[length] = 0;
}

bool CInputBindings::IsComboAction(int action)
{
    return action == VEHICLE_LOOKBEHIND || action == PED_CYCLE_TARGET_LEFT || action == PED_CYCLE_TARGET_RIGHT;
}

// Covers the same actions as IsComboAction, so the two must change together. The result comes
// straight from the text table, not from a buffer here.
const char16_t* CInputBindings::GetComboActionText(int action)
{
    switch (action) {
    case VEHICLE_LOOKBEHIND:
        return CTextTable::Get("FEC_LBC");
    case PED_CYCLE_TARGET_LEFT:
        return CTextTable::Get("FEC_PTL");
    case PED_CYCLE_TARGET_RIGHT:
        return CTextTable::Get("FEC_PTR");
    default:
        return nullptr;
    }
}
