// The menu's two list pages: the player's skins (screen 54), found in the game folder's "skins"
// and previewed on the player model, and the controls (screen 55), the controller actions in two
// columns (on foot, in a car) with their bindings, each cell of which takes a new key, mouse
// button or joystick button, or is cleared. Both share one list widget: 30 rows at a time with a
// scroll bar, a back button and, on the skin page, a set button. The console controller pages 36
// to 40 show a simpler list of the same bindings.
//
// Layout in design units of a 640 x 448 screen (W and H the window's size in them):
//   skin page    panel (200, 28) to (W - 36, H - 125); row k printed at y 46 + 9k, under the
//                cursor from y 47 + 9k to 57 + 9k; names at x 220, dates right-aligned at W - 56
//   scroll bar   x W - 34 to W - 18, y 28 to H - 125: the up arrow above y 44, the track from
//                y 44 for 263 units, the down arrow below it
//   buttons      the row from y H - 118 to H - 96: "FES_SET" from x 200, "FEDS_TB" ending at W - 36
//   controls     panel (18, 28) to (W - 18, H - 120); labels at x 40, cells at x 210 and 410
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/Debug.h"
#include "core/FileAccess.h"
#include "core/InputBindings.h"
#include "core/Rect.h"
#include "frontend/Font.h"
#include "frontend/FrontendMenu.h"
#include "frontend/FrontendMenuShared.h"
#include "frontend/PlayerSkin.h"
#include "peds/PlayerState.h"
#include "platform/os/Files.h"
#include "platform/os/Os.h"
#include "render/ScreenSprite.h"

using namespace menu;

namespace {

constexpr const char* kBuiltInSkin = "$$\"\"";
constexpr uint32_t kListStepMs = 200;  // a held input steps a list again after this long
constexpr CRGBA kDimColour(20, 20, 20, 80);
constexpr CRGBA kBindingColour(155, 155, 155, 255);

enum HeldLatch
{
    LATCH_PAGE_UP,
    LATCH_PAGE_DOWN,
    LATCH_UP,
    LATCH_DOWN,
    LATCH_MOUSE_ARROW,
};

// ---- the controls page's rows -------------------------------------------------------------------

constexpr int32_t kNone = CFrontendMenu::kNoCell;
constexpr int32_t kCombined = CFrontendMenu::kCombinedCell;
constexpr int32_t kClassicOnly = -3;  // an on-foot cell of the classic controls alone

struct RedefineRow
{
    const char* label;
    int32_t onFoot;
    int32_t inCar;
};

constexpr RedefineRow kRedefineRows[30] = {
    {"FEC_FIR", PED_FIREWEAPON, PED_FIREWEAPON},
    {"FEC_NWE", PED_CYCLE_WEAPON_RIGHT, kNone},
    {"FEC_PWE", PED_CYCLE_WEAPON_LEFT, kNone},
    {"FEC_FOR", GO_FORWARD, VEHICLE_ACCELERATE},
    {"FEC_BAC", GO_BACK, VEHICLE_BRAKE},
    {"FEC_LEF", GO_LEFT, GO_LEFT},
    {"FEC_RIG", GO_RIGHT, GO_RIGHT},
    {"FEC_ZIN", PED_SNIPER_ZOOM_IN, kNone},
    {"FEC_ZOT", PED_SNIPER_ZOOM_OUT, kNone},
    {"FEC_EEX", VEHICLE_ENTER_EXIT, VEHICLE_ENTER_EXIT},
    {"FEC_RAD", kNone, VEHICLE_CHANGE_RADIO_STATION},
    {"FEC_HRN", kNone, VEHICLE_HORN},
    {"FEC_SUB", kNone, TOGGLE_SUBMISSIONS},
    {"FEC_CMR", CAMERA_CHANGE_VIEW_ALL_SITUATIONS, CAMERA_CHANGE_VIEW_ALL_SITUATIONS},
    {"FEC_JMP", PED_JUMPING, kNone},
    {"FEC_SPN", PED_SPRINT, kNone},
    {"FEC_HND", kNone, VEHICLE_HANDBRAKE},
    {"FEC_TAR", PED_LOCK_TARGET, kNone},
    {"FEC_TFL", kNone, VEHICLE_TURRETLEFT},
    {"FEC_TFR", kNone, VEHICLE_TURRETRIGHT},
    {"FEC_TFU", kNone, VEHICLE_TURRETUP},
    {"FEC_TFD", kNone, VEHICLE_TURRETDOWN},
    {"FEC_LBA", PED_LOOKBEHIND, kCombined},
    {"FEC_LOL", kClassicOnly, VEHICLE_LOOKLEFT},
    {"FEC_LOR", kClassicOnly, VEHICLE_LOOKRIGHT},
    {"FEC_LUD", PED_1RST_PERSON_LOOK_UP, kNone},
    {"FEC_LDU", PED_1RST_PERSON_LOOK_DOWN, kNone},
    {"FEC_NTR", PED_CYCLE_TARGET_LEFT, kNone},
    {"FEC_PTT", PED_CYCLE_TARGET_RIGHT, kNone},
    {"FEC_CEN", PED_CENTER_CAMERA_BEHIND_PLAYER, kNone},
};

// ---- the skins' names ---------------------------------------------------------------------------

// File names are UTF-8 here; the list shows 8-bit text, so the characters of U+0080..U+00FF are
// taken back to their single codes (the pound sign to 163) and anything else is kept as it is.
std::string ToLatin(const std::string& name)
{
    std::string out;
    for (size_t i = 0; i < name.size(); ++i) {
        const auto lead = static_cast<unsigned char>(name[i]);
        const auto next = i + 1 < name.size() ? static_cast<unsigned char>(name[i + 1]) : 0;
        if ((lead == 0xC2 || lead == 0xC3) && (next & 0xC0) == 0x80) {
            out += static_cast<char>(((lead & 0x03) << 6) | (next & 0x3F));
            ++i;
        } else {
            out += name[i];
        }
    }
    return out;
}

// The list's form of a name: lower case with the first letter and every letter after a space in
// capitals, "_" and "@" as spaces, braces as parentheses and the pound sign as "$".
void MakeDisplayName(char* name)
{
    for (char* p = name; *p; ++p)
        *p = static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
    if (name[0])
        name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
    for (char* p = name; *p; ++p) {
        switch (static_cast<unsigned char>(*p)) {
        case '_':
        case '@':
            *p = ' ';
            break;
        case '{':
            *p = '(';
            break;
        case '}':
            *p = ')';
            break;
        case 163:
            *p = '$';
            break;
        default:
            break;
        }
        if (p > name && p[-1] == ' ')
            *p = static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
    }
}

bool HasBmpExtension(const std::string& name)
{
    if (name.size() <= 4)
        return false;
    const std::string tail = name.substr(name.size() - 4);
    return tail[0] == '.' && std::tolower(static_cast<unsigned char>(tail[1])) == 'b' &&
           std::tolower(static_cast<unsigned char>(tail[2])) == 'm' &&
           std::tolower(static_cast<unsigned char>(tail[3])) == 'p';
}

void CopyName(char (&field)[CFrontendMenu::kSkinNameSize], const std::string& text)
{
    std::snprintf(field, sizeof field, "%s", text.c_str());
}

// ---- drawing helpers ------------------------------------------------------------------------------

float Width()
{
    return CFrontendMenu::ScaleX(640.0f);
}
float Height()
{
    return CFrontendMenu::ScaleY(448.0f);
}

CRGBA Faded(const CRGBA& colour)
{
    return WithAlpha(colour, CFrontendMenu::LimitAlphaByFade(colour.a));
}

void PrintText(float x, float y, const char16_t* text, const CRGBA& colour)
{
    CFont::SetTextColour(Faded(colour));
    CFont::DrawText(x, y, text);
}

}  // namespace

// ---- the skin list ----------------------------------------------------------------------------------

const SkinListEntry* CFrontendMenu::GetSkinListEntry(int32_t index)
{
    const SkinListEntry* entry = sMenu.mSkinList;
    for (int32_t i = 0; entry && i < index; ++i)
        entry = entry->next;
    return index >= 0 ? entry : nullptr;
}

void CFrontendMenu::BuildSkinList()
{
    CFrontendMenu& m = sMenu;
    FreeSkinList();
    TraceMessage("Enumerating skin filenames from skins...");

    auto* builtIn = new SkinListEntry();
    builtIn->index = 0;
    CopyName(builtIn->fileName, kBuiltInSkin);
    CopyName(builtIn->displayName, WideToLatin(Text("FET_DSN")));
    MakeDisplayName(builtIn->displayName);
    m.mSkinList = builtIn;
    SkinListEntry* last = builtIn;
    int32_t count = 1;

    // The folder's pictures in the order of their names, so that the list is the same however the
    // system lists the folder.
    const std::string folder = CFileAccess::GetRootDir() + "skins";
    std::vector<std::string> names;
    CFileAccess::ListFolder(folder.c_str(), names);
    std::sort(names.begin(), names.end());
    for (const std::string& file : names) {
        if (!HasBmpExtension(file))
            continue;
        const std::string path = folder + "\\" + file;
        if (os::FolderExists(path.c_str()))
            continue;
        const std::string name = file.substr(0, file.size() - 4);
        if (name == kBuiltInSkin)
            continue;
        // The player keeps 31 characters of a skin's name, and a name with a separator leads out
        // of the folder: such a skin could never be worn.
        if (name.size() >= size_t(CPlayerState::kSkinNameSize)) {
            TraceMessage("Skin \"%s\" left out: its name is longer than %d characters", name.c_str(),
                         CPlayerState::kSkinNameSize - 1);
            continue;
        }
        if (name.find('\\') != std::string::npos) {
            TraceMessage("Skin \"%s\" left out: its name holds a folder", name.c_str());
            continue;
        }
        auto* entry = new SkinListEntry();
        entry->index = count++;
        CopyName(entry->fileName, name);
        CopyName(entry->displayName, ToLatin(name));
        MakeDisplayName(entry->displayName);
        int64_t written = 0;
        if (os::GetFileWriteTime(path.c_str(), written))
            CopyName(entry->date, os::FormatShortDate(written));
        last->next = entry;
        last = entry;
    }
    m.mSkinCount = count;
    m.mListLength = count;
    TraceMessage("Finished enumerating skin files.");
    m.mSkinListBuilt = true;

    // The list opens on the skin in use, in view.
    m.mHighlightedRow = 0;
    int32_t row = 0;
    for (const SkinListEntry* entry = m.mSkinList; entry; entry = entry->next, ++row)
        if (std::strcmp(entry->fileName, m.mSkinName) == 0)
            m.mHighlightedRow = row;
    m.mListTopRow = std::max(0, std::min(m.mHighlightedRow, count - kListRows));
    UpdateScrollOffset();
    m.mLastDrawnRow = -1;
}

// ---- the page tables ------------------------------------------------------------------------------

int32_t CFrontendMenu::GetPageFirstAction()
{
    switch (sMenu.mScreen) {
    case 38:
        return 34;
    case 40:
        return 35;
    default:
        return 0;
    }
}

int32_t CFrontendMenu::GetPageActionCount()
{
    switch (sMenu.mScreen) {
    case 55:
        return sMenu.mControlMethod == 1 ? 30 : 25;
    case 38:
        return 2;
    case 40:
        return 4;
    default:
        return 0;
    }
}

int32_t CFrontendMenu::GetRedefineCell(int32_t row, int32_t column)
{
    const int32_t rows = sMenu.mControlMethod == 1 ? 30 : 25;
    if (row < 0 || row >= rows)
        return kNoCell;
    const RedefineRow& r = kRedefineRows[row];
    if (column != 0)
        return r.inCar;
    if (r.onFoot == kClassicOnly)
        return sMenu.mControlMethod == 1 ? (row == 23 ? PED_1RST_PERSON_LOOK_LEFT : PED_1RST_PERSON_LOOK_RIGHT) : kNoCell;
    return r.onFoot;
}

// ---- list input ---------------------------------------------------------------------------------

void CFrontendMenu::UpdateScrollOffset()
{
    CFrontendMenu& m = sMenu;
    m.mScrollOffset =
        m.mListLength > 0 ? static_cast<int32_t>(kScrollTrackLength / float(m.mListLength) * float(m.mListTopRow)) : 0;
}

void CFrontendMenu::PullHighlightIntoWindow()
{
    CFrontendMenu& m = sMenu;
    if (m.mHighlightedRow < m.mListTopRow)
        m.mHighlightedRow = m.mListTopRow;
    if (m.mHighlightedRow > m.mListTopRow + kListRows - 1)
        m.mHighlightedRow = m.mListTopRow + kListRows - 1;
}

void CFrontendMenu::ListStepUp()
{
    CFrontendMenu& m = sMenu;
    if (m.mHighlightedRow <= 0)
        return;
    if (m.mHighlightedRow == m.mListTopRow)
        --m.mListTopRow;
    --m.mHighlightedRow;
    UpdateScrollOffset();
}

void CFrontendMenu::ListStepDown()
{
    CFrontendMenu& m = sMenu;
    if (m.mHighlightedRow >= m.mListLength - 1)
        return;
    if (m.mHighlightedRow == m.mListTopRow + kListRows - 1)
        ++m.mListTopRow;
    ++m.mHighlightedRow;
    UpdateScrollOffset();
}

void CFrontendMenu::ListPageUp()
{
    CFrontendMenu& m = sMenu;
    if (m.mListLength <= kListRows)
        return;
    if (m.mListTopRow == 0)
        m.mHighlightedRow = 0;
    m.mListTopRow = std::max(0, m.mListTopRow - kListRows);
    PullHighlightIntoWindow();
    UpdateScrollOffset();
}

void CFrontendMenu::ListPageDown()
{
    CFrontendMenu& m = sMenu;
    if (m.mListLength <= kListRows)
        return;
    const int32_t end = m.mListLength - kListRows;
    if (m.mListTopRow == end)
        m.mHighlightedRow = m.mListLength - 1;
    m.mListTopRow = std::min(end, m.mListTopRow + kListRows);
    PullHighlightIntoWindow();
    UpdateScrollOffset();
}

void CFrontendMenu::HandleListInput(bool& select, bool& back)
{
    CFrontendMenu& m = sMenu;
    const bool skins = m.mScreen == 54;
    const bool controls = m.mScreen == 55;
    if (skins)
        m.mListLength = m.mSkinListBuilt ? m.mSkinCount : 0;
    if (controls) {
        m.mListLength = GetPageActionCount();
        if (m.mHighlightedRow >= m.mListLength)
            m.mHighlightedRow = m.mListLength - 1;
    }

    if (AcceptWentDown()) {
        m.mMouseActive = false;
        select = true;
    }
    if (controls && KeyWentDown(KEY_BACKSPACE) && !m.mCaptureDone && m.mListFocus == HOVER_LIST) {
        m.mHover = HOVER_NOTHING;
        StartKeyCapture(true);
    } else {
        m.mCaptureDone = false;
    }

    if (Now() - m.mListStepTime > kListStepMs)
        for (bool& latch : m.mHeldLatches)
            latch = false;
    // One step of a held input; its latch holds it until the clock releases the latches.
    auto step = [&m](int latch, void (*move)()) {
        if (m.mHeldLatches[latch])
            return;
        m.mHeldLatches[latch] = true;
        Sound(EvMenuMove);
        m.mListStepTime = Now();
        move();
    };

    if (KeyWentDown(KEY_TAB)) {
        Sound(EvMenuMove);
        m.mMouseActive = false;
        const bool setShown = skins && std::strcmp(m.mHighlightedSkin, m.mSkinName) != 0;
        switch (m.mListFocus) {
        case HOVER_BACK_BUTTON:
            m.mListFocus = HOVER_LIST;
            break;
        case HOVER_LIST:
            m.mListFocus = setShown ? HOVER_SET_BUTTON : HOVER_BACK_BUTTON;
            break;
        case HOVER_SET_BUTTON:
            m.mListFocus = HOVER_BACK_BUTTON;
            break;
        default:
            m.mListFocus = HOVER_LIST;
            break;
        }
    }

    const bool wheelUp = CPad::mouseNew.WheelUp != 0;
    const bool wheelDown = CPad::mouseNew.WheelDown != 0;
    const bool up = KeyHeld(KEY_UP) || Pad0().GetAnaloguePadUp() || PadHeld(&CPadState::DPadUp) || wheelUp;
    const bool down = KeyHeld(KEY_DOWN) || Pad0().GetAnaloguePadDown() || PadHeld(&CPadState::DPadDown) || wheelDown;
    if (wheelUp || wheelDown)
        m.mMouseActive = true;
    if (up) {
        m.mListFocus = HOVER_LIST;
        step(LATCH_UP, ListStepUp);
    } else {
        m.mHeldLatches[LATCH_UP] = false;
    }
    if (down) {
        m.mListFocus = HOVER_LIST;
        step(LATCH_DOWN, ListStepDown);
    } else {
        m.mHeldLatches[LATCH_DOWN] = false;
    }

    if (!controls) {
        if (KeyHeld(KEY_PAGEUP)) {
            m.mListFocus = HOVER_LIST;
            m.mMouseActive = false;
            step(LATCH_PAGE_UP, ListPageUp);
        } else {
            m.mHeldLatches[LATCH_PAGE_UP] = false;
        }
        if (KeyHeld(KEY_PAGEDOWN)) {
            m.mListFocus = HOVER_LIST;
            m.mMouseActive = false;
            step(LATCH_PAGE_DOWN, ListPageDown);
        } else {
            m.mHeldLatches[LATCH_PAGE_DOWN] = false;
        }
        if (KeyWentDown(KEY_HOME)) {
            Sound(EvMenuMove);
            if (m.mListLength > kListRows)
                m.mListTopRow = 0;
            m.mHighlightedRow = 0;
            UpdateScrollOffset();
        }
        if (KeyWentDown(KEY_END)) {
            Sound(EvMenuMove);
            if (m.mListLength > kListRows)
                m.mListTopRow = m.mListLength - kListRows;
            m.mHighlightedRow = std::max(0, m.mListLength - 1);
            UpdateScrollOffset();
        }
    }

    if (KeyWentDown(KEY_ESC) || PadWentDown(&CPadState::FaceButton1) ||
        (LeftButtonWentDown() && m.mHover == HOVER_BACK_BUTTON))
        back = true;

    if (LeftButtonWentDown()) {
        switch (m.mHover) {
        case HOVER_PAGE_UP:
            ListPageUp();
            break;
        case HOVER_PAGE_DOWN:
            ListPageDown();
            break;
        case HOVER_SET_BUTTON:
            if (skins && m.mSkinCount > 0) {
                Sound(EvMenuSelect);
                SetSkinFromHighlight();
            }
            break;
        case HOVER_SCROLL_UP:
            m.mHover = HOVER_SCROLL_UP_HELD;
            break;
        case HOVER_SCROLL_DOWN:
            m.mHover = HOVER_SCROLL_DOWN_HELD;
            break;
        case HOVER_SCROLL_THUMB:
            m.mThumbDragging = true;
            break;
        case HOVER_LIST:
            m.mHover = HOVER_LIST_PRESSED;
            break;
        default:
            break;
        }
    }
    if (LeftButtonWentUp() && (m.mHover == HOVER_SCROLL_UP_HELD || m.mHover == HOVER_SCROLL_DOWN_HELD))
        m.mHover = HOVER_NOTHING;
    if (!LeftButtonHeld())
        m.mThumbDragging = false;

    if (LeftButtonHeld() && m.mThumbDragging) {
        if (m.mListLength > kListRows) {
            const float rowLength = kScrollTrackLength / float(m.mListLength);
            const float y = float(m.mMouseY) / ScaleY(1.0f);
            const int32_t top = static_cast<int32_t>(std::lround((y - kScrollTrackTop - rowLength / 2.0f) / rowLength));
            m.mListTopRow = std::clamp(top, 0, m.mListLength - kListRows);
            PullHighlightIntoWindow();
            UpdateScrollOffset();
        }
    } else if (LeftButtonHeld() && (m.mHover == HOVER_SCROLL_UP || m.mHover == HOVER_SCROLL_UP_HELD)) {
        step(LATCH_MOUSE_ARROW, ListStepUp);
    } else if (LeftButtonHeld() && (m.mHover == HOVER_SCROLL_DOWN || m.mHover == HOVER_SCROLL_DOWN_HELD)) {
        step(LATCH_MOUSE_ARROW, ListStepDown);
    } else {
        m.mHeldLatches[LATCH_MOUSE_ARROW] = false;
    }
}

void CFrontendMenu::SetSkinFromHighlight()
{
    CFrontendMenu& m = sMenu;
    SetSkinName(m.mHighlightedSkin);
    gPlayers[FocusPlayerIndex].SetSkinName(m.mHighlightedSkin);
    SaveSettings();
}

void CFrontendMenu::LeaveSkinPage()
{
    CFrontendMenu& m = sMenu;
    if (std::strcmp(m.mHighlightedSkin, m.mSkinName) != 0)
        gPlayers[FocusPlayerIndex].SetSkinName(m.mSkinName);
    CPlayerSkin::EndPreview();
}

void CFrontendMenu::SelectOnListPage()
{
    CFrontendMenu& m = sMenu;
    switch (m.mListFocus) {
    case HOVER_LIST:
        if (m.mScreen == 55) {
            if (!m.mCaptureDone)
                StartKeyCapture(false);
        } else if (m.mScreen == 54 && m.mSkinCount > 0) {
            SetSkinFromHighlight();
            m.mListFocus = HOVER_BACK_BUTTON;
        }
        break;
    case HOVER_SET_BUTTON:
        if (m.mScreen == 54 && m.mSkinCount > 0)
            SetSkinFromHighlight();
        m.mHover = HOVER_NOTHING;
        break;
    case HOVER_BACK_BUTTON:
        GoBack(true);
        break;
    default:
        break;
    }
}

// ---- key capture ----------------------------------------------------------------------------------

void CFrontendMenu::StartKeyCapture(bool clearBindings)
{
    CFrontendMenu& m = sMenu;
    m.mCapturingKey = true;
    m.mCaptureStarted = true;
    m.mClearBinding = clearBindings;
}

void CFrontendMenu::EndKeyCapture()
{
    CFrontendMenu& m = sMenu;
    m.mCapturingKey = false;
    m.mCaptureStarted = false;
}

void CFrontendMenu::ProcessKeyCapture()
{
    CFrontendMenu& m = sMenu;
    // What was pressed this frame: a key over a mouse button over a joystick button.
    const int32_t key = CPad::GetJustPressedKey();
    int32_t mouse = MOUSE_NONE;
    const CMouseState& now = CPad::mouseNew;
    const CMouseState& before = CPad::mouseOld;
    if (now.Left && !before.Left)
        mouse = MOUSE_LEFT;
    else if (!now.Right && before.Right)
        mouse = MOUSE_RIGHT;
    else if (!now.Middle && before.Middle)
        mouse = MOUSE_MIDDLE;
    else if (!now.WheelUp && before.WheelUp)
        mouse = MOUSE_WHEEL_UP;
    else if (!now.WheelDown && before.WheelDown)
        mouse = MOUSE_WHEEL_DOWN;
    else if (!now.Extra1 && before.Extra1)
        mouse = MOUSE_EXTRA1;
    else if (!now.Extra2 && before.Extra2)
        mouse = MOUSE_EXTRA2;
    const int32_t joystick = CInputBindings::FirstJoystickButtonJustDown();
    m.mCapturedMouseButton = mouse;
    m.mCapturedJoystickButton = joystick;
    m.mCapturedKey = key;

    if (!m.mRedefineConfirmed) {
        // The capture began on a cell that takes no binding.
        Sound(EvMenuError);
        EndKeyCapture();
        return;
    }
    if (!m.mClearBinding) {
        if (key != KEY_NONE)
            CaptureRedefinedKey(BINDING_KEYBOARD);
        else if (mouse != MOUSE_NONE)
            CaptureRedefinedKey(BINDING_MOUSE);
        else if (joystick != 0)
            CaptureRedefinedKey(BINDING_JOYSTICK);
        else
            return;  // still waiting
        m.mCaptureDone = true;
        return;
    }
    // Backspace began it: the control's bindings of every kind go.
    Sound(EvMenuSelect);
    for (int kind = 0; kind < NUM_BINDING_KINDS; ++kind)
        CInputBindings::ClearBinding(m.mControlBeingRedefined, kind);
    m.mRedefineConfirmed = false;
    m.mClearBinding = false;
    EndKeyCapture();
}

void CFrontendMenu::CaptureRedefinedKey(int32_t kind)
{
    CFrontendMenu& m = sMenu;
    const int32_t action = m.mControlBeingRedefined;
    int32_t input = 0;
    int32_t target = kind;
    bool store = true;
    if (kind == BINDING_KEYBOARD || kind == BINDING_KEYBOARD2) {
        input = m.mCapturedKey;
        switch (input) {
        case KEY_ESC:  // cancels
        case KEY_F1:
        case KEY_F1 + 1:
        case KEY_F1 + 2:
        case KEY_F1 + 8:
        case KEY_RALT:
        case KEY_LWIN:
        case KEY_RWIN:
        case KEY_NONE:
            store = false;
            break;
        default: {
            const int32_t first = CInputBindings::GetBinding(action, BINDING_KEYBOARD);
            target = first != KEY_NONE && first != input ? BINDING_KEYBOARD2 : BINDING_KEYBOARD;
            break;
        }
        }
    } else if (kind == BINDING_MOUSE) {
        input = m.mCapturedMouseButton;
        store = input != MOUSE_NONE;
    } else if (kind == BINDING_JOYSTICK) {
        input = m.mCapturedJoystickButton;
        store = input != 0 && !CInputBindings::IsComboAction(action);
    } else {
        store = false;
    }

    if (store) {
        CInputBindings::ClearBinding(action, target);
        if (target == BINDING_MOUSE || target == BINDING_JOYSTICK) {
            CInputBindings::ClearConflicts(action, input, target);
        } else {
            CInputBindings::ClearConflicts(action, input, BINDING_KEYBOARD);
            CInputBindings::ClearConflicts(action, input, BINDING_KEYBOARD2);
        }
        CInputBindings::SetBinding(action, input, target);
    }
    EndKeyCapture();
    SaveSettings();
}

// ---- drawing the list pages -----------------------------------------------------------------------

// The back button (and the set button) in the row under the panel; the hover over them, or 42.
static int32_t DrawListButtons(bool withSet)
{
    const float width = Width();
    const float height = Height();
    const float top = height - CFrontendMenu::ScaleY(118.0f);
    const float bottom = height - CFrontendMenu::ScaleY(96.0f);
    const int8_t focus = CFrontendMenu::GetListFocus();
    CFont::SetFontStyle(2);
    CFont::SetTextScale(CFrontendMenu::ScaleX(0.55f), CFrontendMenu::ScaleY(0.8f));
    int32_t hover = HOVER_NOTHING;

    const float backLeft = width - CFrontendMenu::ScaleX(150.0f);
    const float backRight = width - CFrontendMenu::ScaleX(36.0f);
    const bool overBack = CFrontendMenu::IsCursorInRect(backLeft, backRight, top, bottom);
    if (overBack)
        hover = HOVER_BACK_BUTTON;
    CFont::SetRightJustifyOn();
    PrintText(backRight, top, Text("FEDS_TB"), overBack || focus == HOVER_BACK_BUTTON ? kHighlightColour : kEntryColour);
    CFont::SetRightJustifyOff();

    if (withSet) {
        const float setLeft = CFrontendMenu::ScaleX(200.0f);
        const float setRight = CFrontendMenu::ScaleX(330.0f);
        const bool overSet = CFrontendMenu::IsCursorInRect(setLeft, setRight, top, bottom);
        if (overSet)
            hover = HOVER_SET_BUTTON;
        PrintText(setLeft, top, Text("FES_SET"), overSet || focus == HOVER_SET_BUTTON ? kHighlightColour : kEntryColour);
    }
    return hover;
}

void CFrontendMenu::DrawScrollBar()
{
    CFrontendMenu& m = sMenu;
    const float width = Width();
    const float left = width - ScaleX(34.0f);
    const float right = width - ScaleX(18.0f);
    const float top = ScaleY(28.0f);
    const float bottom = Height() - ScaleY(125.0f);
    const float trackTop = ScaleY(kScrollTrackTop);
    const float trackBottom = ScaleY(kScrollTrackTop + kScrollTrackLength);
    CScreenSprite::DrawUntexturedRect(CRect(left, top, right, bottom), Faded(CRGBA(100, 100, 66, 205)));

    const bool upHeld = m.mHover == HOVER_SCROLL_UP_HELD;
    const bool downHeld = m.mHover == HOVER_SCROLL_DOWN_HELD;
    const CScreenSprite& upArrow = m.mMenuSprites[upHeld ? 17 : 16];
    const CScreenSprite& downArrow = m.mMenuSprites[downHeld ? 15 : 14];
    const CRect upRect(left, top, right, trackTop);
    const CRect downRect(left, trackBottom, right, bottom);
    if (upArrow.texture)
        upArrow.DrawRect(upRect, Faded(CRGBA(255, 255, 255, 255)));
    if (downArrow.texture)
        downArrow.DrawRect(downRect, Faded(CRGBA(255, 255, 255, 255)));

    const bool fits = m.mListLength <= kListRows;
    const float thumbLength = fits ? kScrollTrackLength : kScrollTrackLength / float(m.mListLength);
    const float thumbTop = ScaleY(kScrollTrackTop + (fits ? 0.0f : float(m.mScrollOffset)));
    const float thumbBottom = thumbTop + ScaleY(thumbLength);
    CScreenSprite::DrawUntexturedRect(CRect(left + ScaleX(2.0f), thumbTop + ScaleY(2.0f), right + ScaleX(2.0f),
                                            thumbBottom + ScaleY(2.0f)),
                                      Faded(CRGBA(50, 50, 50, 255)));
    CScreenSprite::DrawUntexturedRect(CRect(left, thumbTop, right, thumbBottom), Faded(kEntryColour));

    // What the cursor is over; an arrow held down stays held while the button is.
    if (upHeld || downHeld)
        return;
    if (IsCursorInRect(left, right, top, trackTop))
        m.mHover = HOVER_SCROLL_UP;
    else if (IsCursorInRect(left, right, trackBottom, bottom))
        m.mHover = HOVER_SCROLL_DOWN;
    else if (IsCursorInRect(left, right, thumbTop, thumbBottom))
        m.mHover = HOVER_SCROLL_THUMB;
    else if (IsCursorInRect(left, right, trackTop, thumbTop))
        m.mHover = HOVER_PAGE_UP;
    else if (IsCursorInRect(left, right, thumbBottom, trackBottom))
        m.mHover = HOVER_PAGE_DOWN;
}

void CFrontendMenu::DrawSkinRows(bool pressed)
{
    CFrontendMenu& m = sMenu;
    const float width = Width();
    const bool mouseMoved = m.mMouseX != m.mLastMouseX || m.mMouseY != m.mLastMouseY;
    m.mHover = HOVER_NOTHING;

    // The row under the cursor.
    int32_t under = -1;
    for (int32_t k = 0; k < kListRows && m.mListTopRow + k < m.mSkinCount; ++k)
        if (IsCursorInRect(ScaleX(200.0f), width - ScaleX(36.0f), ScaleY(47.0f + 9.0f * float(k)),
                           ScaleY(57.0f + 9.0f * float(k))))
            under = m.mListTopRow + k;
    m.mRowUnderCursor = under;
    if (under >= 0) {
        m.mHover = HOVER_LIST;
        if (mouseMoved)
            m.mListFocus = HOVER_LIST;
    }
    // A click on the list: the highlighted row is set, another row highlighted.
    if (pressed && under >= 0) {
        if (under == m.mHighlightedRow) {
            Sound(EvMenuSelect);
            SetSkinFromHighlight();
        } else {
            Sound(EvMenuMove);
            m.mListFocus = HOVER_LIST;
            m.mHighlightedRow = under;
        }
        m.mHover = HOVER_NOTHING;
    }

    // A new highlight is worn at once, so that the preview shows it.
    if (m.mHighlightedRow != m.mLastDrawnRow) {
        if (const SkinListEntry* entry = GetSkinListEntry(m.mHighlightedRow)) {
            CopyName(m.mHighlightedSkin, entry->fileName);
            gPlayers[FocusPlayerIndex].SetSkinName(entry->fileName);
        }
        m.mLastDrawnRow = m.mHighlightedRow;
    }

    CFont::SetFontStyle(0);
    CFont::SetTextScale(ScaleX(0.4f), ScaleY(0.6f));
    const SkinListEntry* entry = GetSkinListEntry(m.mListTopRow);
    char16_t name[256];
    char16_t date[256];
    for (int32_t k = 0; k < kListRows && entry; ++k, entry = entry->next) {
        const int32_t row = m.mListTopRow + k;
        CRGBA colour(155, 155, 155, 255);
        if (row == m.mHighlightedRow)
            colour = CRGBA(255, 255, 255, 255);
        else if (std::strcmp(entry->fileName, m.mSkinName) == 0)
            colour = CRGBA(255, 255, 155, 255);
        const float y = ScaleY(46.0f + 9.0f * float(k));
        PrintText(ScaleX(220.0f), y, Widened(entry->displayName, name), colour);
        if (entry->index != 0) {
            CFont::SetRightJustifyOn();
            PrintText(width - ScaleX(56.0f), y, Widened(entry->date, date), colour);
            CFont::SetRightJustifyOff();
        }
    }
}

void CFrontendMenu::DrawSkinPage()
{
    CFrontendMenu& m = sMenu;
    const float width = Width();
    const float height = Height();
    if (!m.mSkinListBuilt)
        BuildSkinList();
    m.mListLength = m.mSkinCount;

    DrawTitle("FET_PS");
    CScreenSprite::DrawUntexturedRect(
        CRect(ScaleX(200.0f), ScaleY(28.0f), width - ScaleX(36.0f), height - ScaleY(125.0f)),
        CRGBA(200, 200, 50, static_cast<uint8_t>(LimitAlphaByFade(50))));

    CFont::SetFontStyle(2);
    const CRGBA headers = m.mListFocus == HOVER_LIST ? kHighlightColour : kEntryColour;
    CFont::SetTextScale(ScaleX(0.9f), ScaleY(0.9f));
    CFont::SetRightJustifyOn();
    PrintText(width - ScaleX(56.0f), ScaleY(28.0f), Text("FES_DAT"), headers);
    CFont::SetRightJustifyOff();
    const bool narrow = m.mLanguage == 1 || m.mLanguage == 4;
    CFont::SetTextScale(ScaleX(narrow ? 0.6f : 0.9f), ScaleY(0.9f));
    PrintText(ScaleX(220.0f), ScaleY(28.0f), Text("FES_SKN"), headers);

    // What the input left in the hover: a press on the list, an arrow held down.
    const int32_t previous = m.mHover;
    DrawSkinRows(previous == HOVER_LIST_PRESSED);
    if ((previous == HOVER_SCROLL_UP_HELD || previous == HOVER_SCROLL_DOWN_HELD) && LeftButtonHeld())
        m.mHover = previous;
    DrawScrollBar();
    CPlayerSkin::DrawPreview();

    const bool notSet = std::strcmp(m.mHighlightedSkin, m.mSkinName) != 0;
    if (notSet) {
        static constexpr float kApplyScaleX[5] = {1.9f, 1.1f, 0.85f, 1.4f, 1.4f};
        CFont::SetFontStyle(2);
        CFont::SetTextScale(ScaleX(kApplyScaleX[m.mLanguage >= 0 && m.mLanguage < 5 ? m.mLanguage : 0]), ScaleY(1.9f));
        PrintText(ScaleX(20.0f), ScaleY(220.0f), Text("FET_APL"), CRGBA(255, 217, 106, 120));
    }
    const int32_t buttons = DrawListButtons(notSet);
    if (buttons != HOVER_NOTHING) {
        if (previous != buttons)
            Sound(EvMenuMove);
        m.mHover = buttons;
    }
}

void CFrontendMenu::DrawRedefineList(float x, float y, float rowHeight, int32_t column)
{
    CFrontendMenu& m = sMenu;
    const bool page55 = m.mScreen == 55;
    const int32_t rows = page55 ? m.mListLength : GetPageActionCount();
    const float cellRight = page55 && column == 0 ? ScaleX(410.0f) : Width() - ScaleX(18.0f);
    const int32_t highlighted = page55 ? m.mHighlightedRow : m.mEntry;
    const bool currentColumn = !page55 || m.mRedefinitionColumn == column;
    if (!m.mCapturingKey) {
        m.mRedefineConfirmed = false;
        m.mClearBinding = false;
    }

    CFont::SetFontStyle(0);
    CFont::SetTextScale(ScaleX(0.4f), ScaleY(0.6f));
    for (int32_t row = 0; row < rows; ++row) {
        const float top = y + rowHeight * float(row);
        const int32_t action = page55 ? GetRedefineCell(row, column) : GetPageFirstAction() + row;
        const bool isHighlighted = row == highlighted && currentColumn;
        const bool redefinable = action >= 0;
        // The highlighted cell: its bar (hidden on the console pages while a key is captured),
        // its action the one to redefine, and the first frame of its capture confirms it.
        if (isHighlighted) {
            if (page55 || !m.mCapturingKey)
                CScreenSprite::DrawUntexturedRect(
                    CRect(x - ScaleX(4.0f), top, cellRight - ScaleX(4.0f), top + rowHeight),
                    Faded(WithAlpha(redefinable ? kHighlightColour : kEntryColour, 120)));
            m.mControlBeingRedefined = action;
            if (m.mCapturingKey && redefinable && !m.mRedefineConfirmed) {
                m.mRedefineConfirmed = true;
                Sound(EvMenuSelect);
            }
        }
        float at = x;
        if (!redefinable) {
            PrintText(at, top, Text(action == kCombined ? "FEC_CMP" : "FEC_NUS"), kDimColour);
            continue;
        }
        auto print = [&at, top](const char16_t* text, const CRGBA& colour) {
            PrintText(at, top, text, colour);
            at += CFont::TextWidth(text, true);
        };
        int printed = 0;
        for (int n = 1; n <= NUM_BINDING_KINDS; ++n) {
            const char16_t* text = CInputBindings::GetBindingTextByOrder(action, n);
            if (!text)
                continue;
            if (printed++ > 0)
                print(Text("FEC_IBT"), kDimColour);
            print(text, kBindingColour);
        }
        if (isHighlighted && m.mCapturingKey) {
            if (printed > 0)
                print(Text("FEC_IBT"), kDimColour);
            if ((Now() / 150) % 2 == 0)
                print(Text("FEC_QUE"), CRGBA(255, 255, 255, 255));
        } else if (printed == 0) {
            print(Text("FEC_UNB"), CRGBA(255, 255, 255, 255));
        }
    }
}

void CFrontendMenu::DrawRedefinePage()
{
    CFrontendMenu& m = sMenu;
    const float width = Width();
    const float height = Height();
    m.mListLength = GetPageActionCount();
    DrawTitle(m.mControlMethod == 1 ? "FET_CTI" : "FET_STI");
    CScreenSprite::DrawUntexturedRect(CRect(ScaleX(18.0f), ScaleY(28.0f), width - ScaleX(18.0f), height - ScaleY(120.0f)),
                                      CRGBA(200, 200, 50, static_cast<uint8_t>(LimitAlphaByFade(50))));

    CFont::SetFontStyle(2);
    CFont::SetTextScale(ScaleX(0.6f), ScaleY(0.9f));
    const CRGBA headers = m.mListFocus == HOVER_LIST ? kHighlightColour : kEntryColour;
    PrintText(ScaleX(40.0f), ScaleY(28.0f), Text("FET_CAC"), headers);
    PrintText(ScaleX(210.0f), ScaleY(28.0f), Text("FET_CFT"), headers);
    PrintText(ScaleX(410.0f), ScaleY(28.0f), Text("FET_CCR"), headers);

    const bool classic = m.mControlMethod == 1;
    const float firstRow = ScaleY(classic ? 49.0f : 54.0f);
    const float rowHeight = ScaleY(classic ? 9.0f : 10.7f);

    // The cell under the cursor takes the highlight when the mouse moved; a click on the
    // highlighted cell begins its capture.
    const int32_t previous = m.mHover;
    const bool mouseMoved = m.mMouseX != m.mLastMouseX || m.mMouseY != m.mLastMouseY;
    m.mHover = HOVER_NOTHING;
    m.mRowUnderCursor = m.mColumnUnderCursor = -1;
    for (int32_t row = 0; row < m.mListLength; ++row) {
        const float top = firstRow + rowHeight * float(row);
        if (IsCursorInRect(ScaleX(210.0f), ScaleX(410.0f), top, top + rowHeight))
            m.mColumnUnderCursor = 0;
        else if (IsCursorInRect(ScaleX(410.0f), width - ScaleX(18.0f), top, top + rowHeight))
            m.mColumnUnderCursor = 14;
        else
            continue;
        m.mRowUnderCursor = row;
        break;
    }
    if (m.mRowUnderCursor >= 0 && !m.mCapturingKey) {
        m.mHover = HOVER_LIST;
        const bool onHighlight = m.mRowUnderCursor == m.mHighlightedRow && m.mColumnUnderCursor == m.mRedefinitionColumn;
        if (previous == HOVER_LIST_PRESSED && onHighlight) {
            StartKeyCapture(false);
            m.mHover = HOVER_NOTHING;
        } else if (mouseMoved && !onHighlight) {
            Sound(EvMenuMove);
            m.mHighlightedRow = m.mRowUnderCursor;
            m.mRedefinitionColumn = m.mColumnUnderCursor;
            m.mListFocus = HOVER_LIST;
        }
    }

    CFont::SetFontStyle(0);
    CFont::SetTextScale(ScaleX(0.4f), ScaleY(0.6f));
    for (int32_t row = 0; row < m.mListLength; ++row) {
        const bool lit = row == m.mHighlightedRow && m.mListFocus == HOVER_LIST;
        PrintText(ScaleX(40.0f), firstRow + rowHeight * float(row), Text(kRedefineRows[row].label),
                  lit ? kHighlightColour : kEntryColour);
    }
    DrawRedefineList(ScaleX(210.0f), firstRow, rowHeight, 0);
    DrawRedefineList(ScaleX(410.0f), firstRow, rowHeight, 14);

    // The prompt under the panel.
    const char* prompt = "FET_CIG";
    if (m.mControlBeingRedefined < 0)
        prompt = "FET_EIG";
    else if (m.mCapturingKey && !m.mClearBinding)
        prompt = "FET_RIG";
    CFont::SetCentreOn();
    CFont::SetFontStyle(2);
    CFont::SetTextScale(ScaleX(0.55f), ScaleY(0.8f));
    PrintText(ScaleX(275.0f), height - ScaleY(114.0f), Text(prompt), CRGBA(255, 255, 255, 255));
    CFont::SetCentreOff();

    const int32_t buttons = DrawListButtons(false);
    if (buttons != HOVER_NOTHING) {
        if (previous != buttons)
            Sound(EvMenuMove);
        m.mHover = buttons;
    }
}
