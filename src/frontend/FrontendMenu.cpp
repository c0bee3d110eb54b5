// The menu's object, its frame (opening and closing, the save, load and delete screens), its
// input and the effect of every action.
#include "frontend/FrontendMenu.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "audio/GameAudio.h"
#include "camera/Camera.h"
#include "core/Debug.h"
#include "core/FileAccess.h"
#include "core/InputBindings.h"
#include "core/Pad.h"
#include "core/PadState.h"
#include "core/Random.h"
#include "core/SystemFacts.h"
#include "core/Timer.h"
#include "frontend/FrontendMenuShared.h"
#include "frontend/PlayerSkin.h"
#include "frontend/TextTable.h"
#include "loading/DataFileLoader.h"
#include "loading/ModelStreamer.h"
#include "loading/TexDictionaryStore.h"
#include "peds/PlayerState.h"
#include "platform/kit/RenderState.h"
#include "render/MotionBlur.h"
#include "save/SaveGame.h"

// Runs the game's menu as one static object: it opens and closes it, reads keys, pad and mouse,
// and applies what the highlighted entry stands for to settings, audio, camera and save slots.
// Process is the step of each frame: it settles whether the menu is visible, does the work of the
// busy screens, then takes input and ends timed things. Input moves mEntry through the table
// kMenuScreens, and a selection runs through SelectEntry to DoAction, then to ToggleOnOffSetting
// if the screen stayed the same. Screens are plain numbers, so writing mScreen is enough to change
// what CurrentScreen answers from then on. Opening and closing are mostly asked for with flags,
// which UpdateOpenState carries out at one place in the frame.
CFrontendMenu CFrontendMenu::sMenu;
// Callbacks into the rest of the program. Each may be null, so each is tested before it is called,
// and Reset clears them all: SetLinks has to be called again after it.
CFrontendMenuLinks CFrontendMenu::sLinks;

using namespace menu;

namespace {

// ---- the unit's own clocks and flags, beside the object ---------------------------------------------------

struct UnitState
{
    bool languagePending = false;      // a language entry or the settings reader changed the language
    uint32_t padShakeStopTime = 0;     // when the vibration test of "FEC_VIB" stops; 0 for none
    uint32_t sliderLeftClock = 0;      // the last auto-repeat step of each direction; 0 for none yet
    uint32_t sliderRightClock = 0;
    bool radioPreviewPlaying = false;  // the sound screen's radio preview was started
};
UnitState gUnit;

bool KeyIs(const MenuEntry& entry, const char* key)
{
    // The length limit is the size of the key field, so a key that fills the field without a
    // closing null still compares within its bounds.
    return std::strncmp(entry.key, key, sizeof entry.key) == 0;
}

int32_t SlotOf(const MenuEntry& entry)
{
    // Values 2 to 9 stand for slots 0 to 7, so a saveSlot of 5 gives slot 3. Any other value gives
    // -1, which the callers take as an entry without a slot.
    return entry.saveSlot >= 2 && entry.saveSlot <= 9 ? entry.saveSlot - 2 : -1;
}

bool SlotIsEmpty(int32_t slot)
{
    // The test for a negative index comes first, so an entry without a slot counts as not empty
    // and GetSlotStatus is not asked about -1.
    return slot >= 0 && GetSlotStatus(slot) == SLOT_EMPTY;
}

int32_t Clamp(int32_t value, int32_t low, int32_t high)
{
    return value < low ? low : (value > high ? high : value);
}

// Stations 0..8, or 0..9 with the user's own music.
int32_t LastStation()
{
    return CGameAudio::HasUserMP3s() ? 9 : 8;
}

// The two sprite dictionaries and the names of their sprites.
constexpr const char* kFrontendSlot = "frontend";
constexpr const char* kMenuSlot = "menu";

// LoadTextures gives name i to sprite i, so the order here is the sprites' numbering and must not
// change on its own.
constexpr const char* kFrontendSpriteNames[CFrontendMenu::kNumFrontendSprites] = {
    "fe2_mainpanel_ul", "fe2_mainpanel_ur", "fe2_mainpanel_dl", "fe2_mainpanel_dr", "fe2_mainpanel_dr2",
    "fe2_tabactive",    "fe_iconbrief",     "fe_iconstats",     "fe_iconcontrols",  "fe_iconsave",
    "fe_iconaudio",     "fe_icondisplay",   "fe_iconlanguage",  "fe_controller",    "fe_controllersh",
    "fe_arrows1",       "fe_arrows2",       "fe_arrows3",       "fe_arrows4",       "fe_radio1",
    "fe_radio2",        "fe_radio3",        "fe_radio4",        "fe_radio5",        "fe_radio6",
    "fe_radio7",        "fe_radio8",        "fe_radio9",
};

// A sprite's name with its optional mask. A null mask loads the sprite without one; a null name
// makes LoadTextures skip the entry, which keeps the later indices in step.
struct MaskedName
{
    const char* name;
    const char* mask;
};
// Sprite 10 is the logo of a game-listing service that this game never draws; 19 has no texture.
constexpr MaskedName kMenuSpriteNames[CFrontendMenu::kNumMenuSprites] = {
    {"connection24", nullptr},
    {"findgame24", nullptr},
    {"hostgame24", nullptr},
    {"mainmenu24", nullptr},
    {"Playersetup24", nullptr},
    {"singleplayer24", nullptr},
    {"multiplayer24", nullptr},
    {"vorlogo128", "vorlogo128m"},
    {"krvLogo128", "krvLogo128m"},
    {"tallmarkLogo128", "tallmarklogo128m"},
    {"listing128", "listing128m"},
    {"mouse", "mousetimera"},
    {"mousetimer", "mousetimera"},
    {"mp3logo", "mp3logoA"},
    {"downOFF", "buttonA"},
    {"downON", "buttonA"},
    {"upOff", "buttonA"},
    {"upON", "buttonA"},
    {"krv3logo256", "krv3logo256m"},
    {nullptr, nullptr},
};

// Reuses the slot of that name if there is one, and adds it otherwise, so opening the menu again
// does not pile up slots.
int32_t LoadDictionary(const char* slotName, const char* file)
{
    int32_t slot = CTexDictionaryStore::FindSlot(slotName);
    if (slot < 0)
        slot = CTexDictionaryStore::AddSlot(slotName);
    if (slot >= 0) {
        CTexDictionaryStore::LoadFromFile(slot, file);
        CTexDictionaryStore::AddRef(slot);
    }
    // The sprites are looked up by name alone afterwards, so the dictionary just loaded has to be
    // the current one. LoadTextures puts the earlier one back.
    CTexDictionaryStore::MakeCurrent(slot);
    return slot;
}

void RemoveDictionary(const char* slotName)
{
    // A name without a slot is passed over, so removing a dictionary that was never added does
    // nothing.
    const int32_t slot = CTexDictionaryStore::FindSlot(slotName);
    if (slot >= 0)
        CTexDictionaryStore::RemoveSlot(slot);
}

}  // namespace

// ---- the object ---------------------------------------------------------------------------------------------

CFrontendMenu::CFrontendMenu() = default;

CFrontendMenu::~CFrontendMenu()
{
    // The sprites give their textures back with their own destruction; only the list is ours.
    FreeSkinList();
}

void CFrontendMenu::FreeSkinList()
{
    CFrontendMenu& m = sMenu;
    while (m.mSkinList) {
        // The link is read before the node that holds it is deleted. The loop ends with mSkinList
        // null, so a second call finds nothing to free.
        SkinListEntry* next = m.mSkinList->next;
        delete m.mSkinList;
        m.mSkinList = next;
    }
    m.mSkinCount = 0;
}

void CFrontendMenu::Reset()
{
    // A menu put back to its start is closed: the game's pause it held ends with it.
    if (sMenu.mVisible)
        CTimer::EndUserPause();
    // Has to come before the object is destroyed: it relies on mTexturesLoaded and the sprites to
    // know what to give back.
    UnloadTextures();
    sLinks = CFrontendMenuLinks();
    // The object is destroyed and built again in the same storage, so each field returns to its
    // initial value while the address of sMenu stays the same.
    sMenu.~CFrontendMenu();
    new (&sMenu) CFrontendMenu();
    gUnit = UnitState();
    // The menu's settings that the camera keeps go back to their start with the others.
    TheCamera.ResetSettings();
}

void CFrontendMenu::SetDrawDistance(float distance)
{
    // The distance is kept twice, in the menu and in the camera, and this setter keeps the two
    // equal. It sets no limits itself; StepSliderOf clamps to 0.8 to 1.8 before calling it.
    sMenu.mDrawDistance = distance;
    TheCamera.drawDistanceMultiplier = distance;
}

void CFrontendMenu::SetSkinName(const char* name)
{
    // A null name becomes an empty one, and a name longer than the buffer is cut to fit and still
    // ends in a null.
    std::snprintf(sMenu.mSkinName, sizeof(sMenu.mSkinName), "%s", name ? name : "");
}

void CFrontendMenu::SetNewMousePosition(int32_t x, int32_t y)
{
    // Only notes the position. HandleInput takes it over, after comparing it with the old one to
    // see whether the mouse moved.
    sMenu.mNewMouseX = x;
    sMenu.mNewMouseY = y;
}

void CFrontendMenu::SetLinks(const CFrontendMenuLinks& links)
{
    sLinks = links;
}

// ---- screens and entries --------------------------------------------------------------------------------

const MenuScreen& CFrontendMenu::CurrentScreen()
{
    const int32_t screen = sMenu.mScreen;
    // A number outside the table falls back to screen 0, so callers can use the reference without
    // a test of their own.
    return kMenuScreens[screen >= 0 && screen < kNumMenuScreens ? screen : 0];
}

int32_t CFrontendMenu::HighlightedAction()
{
    const int32_t entry = sMenu.mEntry;
    // An entry outside the screen's range gives MENUACTION_NONE, which callers handle like an
    // entry with nothing to do.
    return entry >= 0 && entry < MenuScreen::kMaxEntries ? CurrentScreen().entries[entry].action : MENUACTION_NONE;
}

int32_t CFrontendMenu::FirstSelectableEntry()
{
    // A screen may open with a line of text, which cannot be selected; its entries then begin at
    // 1.
    return CurrentScreen().entries[0].action == MENUACTION_TEXT ? 1 : 0;
}

int32_t CFrontendMenu::LastEntry()
{
    const MenuScreen& screen = CurrentScreen();
    int32_t last = 0;
    // Entries are packed from the front and the first MENUACTION_NONE ends them: with actions in 0
    // to 4 and none in 5 the result is 4. A screen without entries gives 0.
    for (int32_t i = 0; i < MenuScreen::kMaxEntries && screen.entries[i].action != MENUACTION_NONE; ++i)
        last = i;
    return last;
}

void CFrontendMenu::GoToScreen(int32_t screen)
{
    // The screen being left is noted before it is overwritten; the timed screens and some failed
    // saves return to it.
    sMenu.mPreviousScreen = sMenu.mScreen;
    sMenu.mScreen = screen;
    sMenu.mEntry = 0;
    sMenu.mScreenEnteredTime = Now();
    sMenu.mFadeInAlpha = 0;
}

// ---- opening and closing ----------------------------------------------------------------------------------

void CFrontendMenu::RequestOpen()
{
    sMenu.mOpenRequested = true;
}

void CFrontendMenu::RequestClose()
{
    // The menu stays visible until UpdateOpenState next runs. Only the music mode changes at once,
    // undoing the mode that LoadTextures set on opening.
    sMenu.mCloseRequested = true;
    CGameAudio::SetMusicMode(1);
}

void CFrontendMenu::Close()
{
    // Hides the menu and ends the pause on the spot, with no saving of settings or clearing of the
    // pads; UpdateOpenState adds those when it closes the menu.
    sMenu.mVisible = false;
    CTimer::EndUserPause();
}

void CFrontendMenu::UpdateOpenState()
{
    CFrontendMenu& m = sMenu;
    const bool wasVisible = m.mVisible;
    if (PadWentDown(&CPadState::Start) || m.mCloseRequested || m.mOpenRequested) {
        // The start button toggles, and a request then overrides the toggle. An open menu that is
        // asked to open flips to hidden and is set visible again; if both requests are up, opening
        // wins because it is tested last.
        m.mVisible = !m.mVisible;
        if (m.mCloseRequested)
            m.mVisible = false;
        if (m.mOpenRequested)
            m.mVisible = true;
        if (!m.mVisible) {
            Close();
            SaveSettings();
            m.mOpenRequested = m.mCloseRequested = false;
            // A key capture left running would still hold back the input when the menu is next
            // opened, since HandleInput returns at once during a capture.
            EndKeyCapture();
            // Closed from the skin page (the pad's start button), the menu leaves it as going
            // back does, so that the preview's field of view and an unset skin do not stay.
            if (m.mScreen == 54)
                LeaveSkinPage();
            // Both pads are cleared so that buttons pressed in the menu do not carry over into the
            // game.
            CPad::pads[0].Clear(false);
            CPad::pads[1].Clear(false);
            m.mScreen = 0;
        } else {
            CTimer::StartUserPause();
        }
    }
    // The save menu does not go through the toggle: it opens directly on screen 26, whatever was
    // shown before. The slots are scanned first, so that the list tells their present state.
    if (m.mSaveMenuRequested) {
        m.mSaveMenuRequested = false;
        m.mVisible = true;
        CTimer::StartUserPause();
        m.mScreen = 26;
        m.mEntry = 0;
        ScanSaveSlots();
    }
    // The preview belongs to screen 5. This catches the ways off that screen which do not stop it
    // themselves, closing included, since that puts mScreen to 0.
    if (m.mScreen != 5 && gUnit.radioPreviewPlaying)
        StopRadioPreview();
    m.mVisibilityChanged = m.mVisible != wasVisible;
    // Requests last for one pass, also when the menu was already in the state asked for.
    m.mOpenRequested = m.mCloseRequested = false;
}

void CFrontendMenu::StopRadioPreview()
{
    CGameAudio::StopFrontEndTrack();
    TraceMessage("FRONTEND AUDIO TRACK STOPPED");
    gUnit.radioPreviewPlaying = false;
}

// ---- the frame --------------------------------------------------------------------------------------------------

void CFrontendMenu::Process()
{
    CFrontendMenu& m = sMenu;
    m.mVisibilityChanged = false;
    // During a screen fade the menu stands still, and requests already made wait until the fade is
    // over. Only a request for the save menu gets through.
    if (!m.mSaveMenuRequested && TheCamera.GetScreenFadeState() != FADE_CLEAR)
        return;
    // Holds for one call only. Starting a game or accepting a load sets it again further down.
    m.mLeaveLoop = false;
    ApplyLanguageChange();
    // The key only ever asks to open. If the menu is open already, the request leaves it so, and
    // the same press is then read as input, where it can mean going back.
    if (KeyWentDown(KEY_ESC))
        RequestOpen();
    UpdateOpenState();

    // While the menu is closed this runs on each call, so the next opening starts from screen 0.
    // UnloadTextures returns at once when nothing is loaded.
    if (!m.mVisible) {
        UnloadTextures();
        m.mWorldBehindMenu = false;
        m.mPreviousScreen = m.mScreen = m.mEntry = 0;
        EndKeyCapture();
    } else {
        // Called on each frame the menu is open, but it does its work on the first one only.
        LoadTextures();
        // Screens 45, 43 and 14 are busy screens: reaching one does its work on the slot kept in
        // mChosenSaveSlot. Each outcome leads to another screen or asks the menu to close, or else
        // the work would be done again on the next frame.
        if (m.mScreen == 45) {
            if (!DeleteSaveSlot(m.mChosenSaveSlot)) {
                // No save code tells of a failed delete: it has a screen of its own.
                m.mPreviousScreen = 45;
                m.mScreen = 17;
                m.mEntry = 0;
                m.mScreenEnteredTime = Now();
            } else {
                // Scans again so that the slot list shows the deleted slot as it now is.
                ScanSaveSlots();
                m.mPreviousScreen = 45;
                m.mScreen = 46;
                m.mEntry = 0;
                m.mScreenEnteredTime = Now();
            }
        } else if (m.mScreen == 43) {
            const bool saved = SaveToSlot(m.mChosenSaveSlot);
            ScanSaveSlots();
            if (!saved) {
                ShowSaveError();
            } else {
                m.mPreviousScreen = 43;
                m.mScreen = 44;
                m.mEntry = 0;
                m.mScreenEnteredTime = Now();
            }
        } else if (m.mScreen == 14) {
            if (!CheckSlotForLoad(m.mChosenSaveSlot)) {
                ShowSaveError();
            } else {
                // As in StartNewGame, the choices made in the menu come into force on leaving it:
                // mouse look is on exactly for control method 0, and the pending vertical sync
                // becomes the real one.
                m.mMouseLook = m.mControlMethod == 0;
                m.mVerticalSync = m.mPendingVerticalSync;
                CGameAudio::RunFrame();
                m.mLeaveLoop = true;
                RequestClose();
                // The two flags outlive the closing of the menu and pass the accepted load on;
                // mChosenSaveSlot says which slot it is.
                m.mLoadRequested = true;
                m.mSavedGamePending = true;
                CGameAudio::SetEffectsFadeVolume(0);
                CGameAudio::SetMusicFadeVolume(0);
                CGameAudio::RestartClocksAt(CTimer::timeInMilliseconds);
            }
        }
        HandleInput();
        // mCaptureStarted skips the frame in which the capture began, so that the press that
        // selected the entry is not taken as the new key.
        if (m.mCapturingKey && !m.mCaptureStarted)
            ProcessKeyCapture();
        m.mCaptureStarted = false;
        // Screens 13 and 16 are timed: they go back by themselves to the screen noted before them
        // once the deadline has passed.
        if ((m.mScreen == 13 || m.mScreen == 16) && Now() > m.mTimedScreenDeadline) {
            m.mScreen = m.mPreviousScreen;
            m.mEntry = 0;
        }
        // A stop time of 0 means that no vibration test is running, so it is put back to 0 once
        // the shake is stopped.
        if (gUnit.padShakeStopTime != 0 && Now() >= gUnit.padShakeStopTime) {
            CPad::StopPadZeroShake();
            gUnit.padShakeStopTime = 0;
        }
        UpdateMessage();
    }
    // In the start-up menu the audio is kept going from here. The paths that set mLeaveLoop have
    // already run an audio frame, so it is not run twice.
    if (!m.mLeaveLoop && m.mStartupMode)
        CGameAudio::RunFrame();
}

void CFrontendMenu::ShowSaveError()
{
    CFrontendMenu& m = sMenu;
    int32_t next = -1;
    // Codes 1 to 3 lead to screen 47, 4 to 6 to screen 48, and 7 to screen 49; a result of 5, for
    // instance, shows screen 48.
    switch (SaveResult) {
    case 1:
    case 2:
    case 3:
        next = 47;
        break;
    case 4:
    case 5:
    case 6:
        next = 48;
        break;
    case 7:
        next = 49;
        break;
    default: {
        // A code no message screen stands for: leave the busy screen rather than try again every
        // frame.
        const int32_t back = CurrentScreen().backTo[m.mStartupMode ? 0 : 1];
        // The way back depends on the mode: index 0 for the start-up menu, 1 in the game. A screen
        // with no way back holds -1, and the screen before it is used instead.
        next = back >= 0 ? back : m.mPreviousScreen;
        break;
    }
    }
    m.mPreviousScreen = m.mScreen;
    m.mScreen = next;
    m.mEntry = 0;
    m.mScreenEnteredTime = Now();
}

void CFrontendMenu::StartNewGame()
{
    CFrontendMenu& m = sMenu;
    m.mMouseLook = m.mControlMethod == 0;
    m.mVerticalSync = m.mPendingVerticalSync;
    CGameAudio::RunFrame();
    m.mLeaveLoop = true;
    // Closes directly instead of asking for it, and drops the textures in the same call, so that
    // the menu is gone before the game starts and not a frame later.
    Close();
    UnloadTextures();
    CGameAudio::SetEffectsFadeVolume(0);
    CGameAudio::SetMusicFadeVolume(0);
    CGameAudio::RestartClocksAt(CTimer::timeInMilliseconds);
}

// ---- input ------------------------------------------------------------------------------------------------------

bool CFrontendMenu::HandleInput()
{
    CFrontendMenu& m = sMenu;
    // During a capture any key may be the one to bind, so none of them may move or select in the
    // menu; ProcessKeyCapture reads them instead.
    if (m.mCapturingKey)
        return false;

    // The stick's edge tests remember their last answer, so each is asked once a frame.
    const bool stickUp = Pad0().GetAnaloguePadUp();
    const bool stickDown = Pad0().GetAnaloguePadDown();
    const bool stickLeft = Pad0().GetAnaloguePadLeft();
    const bool stickRight = Pad0().GetAnaloguePadRight();
    const bool stickBackFromLeft = Pad0().GetAnaloguePadLeftJustUp();
    const bool stickBackFromRight = Pad0().GetAnaloguePadRightJustUp();

    // The cursor.
    const int32_t width = static_cast<int32_t>(ScaleX(640.0f));
    // The cursor is held inside a layout of 640 by 448 scaled to the display, with both edges
    // included.
    const int32_t height = static_cast<int32_t>(ScaleY(448.0f));
    // Only a movement makes the mouse active; keys and pad turn it off again. A mouse lying still
    // therefore does not take the highlight from the keys.
    if (!m.mMouseActive && (m.mNewMouseX != m.mMouseX || m.mNewMouseY != m.mMouseY))
        m.mMouseActive = true;
    m.mLastMouseX = m.mMouseX;
    m.mLastMouseY = m.mMouseY;
    m.mMouseX = Clamp(m.mNewMouseX, 0, width);
    m.mMouseY = Clamp(m.mNewMouseY, 0, height);

    const bool listPage = m.mScreen == 30 || m.mScreen == 54 || m.mScreen == 55;
    bool down = false;
    bool up = false;
    bool select = false;
    bool back = false;
    if (listPage) {
        // The list pages have their own handling of keys and mouse, which reports back through the
        // two flags passed by reference.
        HandleListInput(select, back);
    } else {
        if (KeyWentDown(KEY_DOWN) || stickDown || PadWentDown(&CPadState::DPadDown)) {
            down = true;
            m.mMouseActive = false;
            Sound(EvMenuMove);
        }
        if (KeyWentDown(KEY_UP) || stickUp || PadWentDown(&CPadState::DPadUp)) {
            up = true;
            m.mMouseActive = false;
            Sound(EvMenuMove);
        }
        // "Resume" is taken as the key comes up, so that the key does not reach the game.
        const bool resumeEntry = m.mScreen == 52 && m.mEntry == 0;
        if (resumeEntry ? (KeyWentUp(KEY_RETURN) || KeyWentUp(KEY_NUM_ENTER) || PadWentUp(&CPadState::FaceButton3))
                        : (KeyWentDown(KEY_RETURN) || KeyWentDown(KEY_NUM_ENTER) ||
                           PadWentDown(&CPadState::FaceButton3))) {
            select = true;
            m.mMouseActive = false;
        }
        // A click first moves the highlight to the entry under the cursor, because the selection
        // further down acts on mEntry. "Resume" waits for the button's release here too.
        if (m.mHover == HOVER_ENTRY) {
            if (resumeEntry ? LeftButtonWentUp() : LeftButtonWentDown()) {
                m.mEntry = m.mEntryUnderCursor;
                select = true;
            }
        }
        if (LeftButtonWentDown() && m.mHover >= HOVER_RADIO_0 && m.mHover <= HOVER_RADIO_9) {
            Sound(EvMenuSelect);
            m.mRadioStation = m.mHover - HOVER_RADIO_0;
            // A step of 0 puts the clicked station into force without moving on, while
            // StepRadioStation still checks it against the last station there is.
            StepRadioStation(0);
        }
        if (LeftButtonHeld() && m.mHover >= HOVER_BRIGHTNESS_UP && m.mHover <= HOVER_MOUSE_DOWN) {
            static constexpr int32_t kSliderOfHover[] = {MENUACTION_BRIGHTNESS, MENUACTION_DRAW_DISTANCE,
                                                         MENUACTION_MUSIC_VOLUME, MENUACTION_EFFECTS_VOLUME,
                                                         MENUACTION_MOUSE_SENSITIVITY};
            // The hover codes run in up and down pairs in the same order as the table. Index 5
            // gives 5 / 2 = 2, the music volume, and being odd steps it down. A new slider has to
            // be added to both in the same place.
            const int32_t index = m.mHover - HOVER_BRIGHTNESS_UP;
            StepSliderOf(kSliderOfHover[index / 2], index % 2 == 0 ? 1 : -1);
        }
        // The sound of these sliders comes when the control is let go, or with a turn of the
        // wheel, and not with each repeated step.
        const bool released = LeftButtonWentUp() || KeyWentUp(KEY_LEFT) || KeyWentUp(KEY_RIGHT) ||
                              PadWentUp(&CPadState::DPadLeft) || PadWentUp(&CPadState::DPadRight) ||
                              stickBackFromLeft || stickBackFromRight || CPad::mouseNew.WheelUp ||
                              CPad::mouseNew.WheelDown;
        if (released) {
            const int32_t action = HighlightedAction();
            if (action == MENUACTION_BRIGHTNESS || action == MENUACTION_DRAW_DISTANCE ||
                action == MENUACTION_MOUSE_SENSITIVITY)
                Sound(EvMenuSelect);
            else if (action == MENUACTION_EFFECTS_VOLUME)
                Sound(EvMenu156);
        }
        // On screen 52 the pad's button does not go back but the escape key does, and GoBack then
        // resumes the game. Screen 51 ignores both.
        if ((PadWentDown(&CPadState::FaceButton1) && m.mScreen != 51 && m.mScreen != 52) ||
            (KeyWentDown(KEY_ESC) && m.mScreen != 51))
            back = true;
        // Moving or selecting wins over going back in the same frame, so one frame does not both
        // act on a screen and leave it.
        if (down || up || select)
            back = false;

        if (down && m.mScreen != 30) {
            // Past the last entry the highlight wraps to 0: with three entries, 2 becomes 3, which
            // holds MENUACTION_NONE, and so 0.
            ++m.mEntry;
            if (m.mEntry >= MenuScreen::kMaxEntries || CurrentScreen().entries[m.mEntry].action == MENUACTION_NONE)
                m.mEntry = 0;
        }
        if (up && m.mScreen != 30) {
            // Going up wraps from the first entry that can be selected, so a line of text at the
            // top is not stepped onto.
            if (m.mEntry == FirstSelectableEntry())
                m.mEntry = LastEntry();
            else if (m.mEntry > 0)
                --m.mEntry;
        }
    }

    bool result = false;
    if (select && listPage) {
        SelectOnListPage();
    } else if (select) {
        // Asked before SelectEntry runs, because that may change the screen and with it the
        // highlighted action.
        if (HighlightedAction() == MENUACTION_RETURN_TRUE)
            result = true;
        // The on/off settings flip for the entry selected, not for one of a screen it led to.
        const int32_t screen = m.mScreen;
        SelectEntry();
        if (m.mScreen == screen)
            ToggleOnOffSetting();
    }
    if (back)
        GoBack(true);

    // Left and right.
    int32_t direction = 0;
    const bool wheelUp = CPad::mouseNew.WheelUp != 0;
    const bool wheelDown = CPad::mouseNew.WheelDown != 0;
    if (KeyWentDown(KEY_RIGHT) || stickRight || PadWentDown(&CPadState::DPadRight)) {
        direction = 1;
        m.mMouseActive = false;
    } else if (wheelUp && m.mScreen != 55) {
        // Wheel up counts as right. The slider is stepped here because the repeat further down
        // looks only at keys, stick and pad. Screen 55 is left out, as ChangeStep would switch the
        // column there.
        direction = 1;
        StepSlider(1);
        m.mMouseActive = true;
    }
    if (KeyWentDown(KEY_LEFT) || stickLeft || PadWentDown(&CPadState::DPadLeft)) {
        direction = -1;
        m.mMouseActive = false;
    } else if (wheelDown && m.mScreen != 55) {
        direction = -1;
        StepSlider(-1);
        m.mMouseActive = true;
    }
    if (direction != 0)
        ChangeStep(direction);

    // Sliders repeat while the direction is held.
    if (KeyHeld(KEY_LEFT) || Pad0().NewState.LeftStickX < 0 || PadHeld(&CPadState::DPadLeft)) {
        // A clock of 0 lets the first step through at once; after that more than 150 ms must pass.
        // A key held from time 1000 steps then, and again on the first frame after 1150.
        if (gUnit.sliderLeftClock == 0 || Now() - gUnit.sliderLeftClock > 150) {
            StepSlider(-1);
            gUnit.sliderLeftClock = Now();
        }
    }
    if (KeyHeld(KEY_RIGHT) || Pad0().NewState.LeftStickX > 0 || PadHeld(&CPadState::DPadRight)) {
        if (gUnit.sliderRightClock == 0 || Now() - gUnit.sliderRightClock > 150) {
            StepSlider(1);
            gUnit.sliderRightClock = Now();
        }
    }
    return result;
}

void CFrontendMenu::SelectEntry()
{
    CFrontendMenu& m = sMenu;
    const int32_t index = m.mEntry;
    if (index < 0 || index >= MenuScreen::kMaxEntries)
        return;
    // The reference points into the screen table and not at the current screen, so it stays valid
    // when the action changes mScreen.
    const MenuEntry& entry = CurrentScreen().entries[index];
    const int32_t action = entry.action;

    if (action == MENUACTION_CHANGE_SCREEN || action == MENUACTION_SCAN_SLOTS) {
        // These two keys mark entries that lead back, so they sound like it. The preview is
        // stopped here because "FEDS_TB" ends in GoBack(false), which does not stop it.
        if (KeyIs(entry, "FEDS_TB") || KeyIs(entry, "FESZ_CA")) {
            Sound(EvMenuBack);
            if (m.mScreen == 5)
                StopRadioPreview();
        } else if (m.mScreen == 9) {
            // Screen 9 answers an empty slot with the error sound; DoAction makes the same test
            // and stays on the screen.
            Sound(SlotIsEmpty(SlotOf(entry)) ? EvMenuError : EvMenuSelect);
        } else {
            Sound(EvMenu150);
        }
    } else if (action == MENUACTION_LOAD_SLOT) {
        Sound(SlotIsEmpty(SlotOf(entry)) ? EvMenuError : EvMenuSelect);
    } else if (!(action >= MENUACTION_BRIGHTNESS && action <= MENUACTION_EFFECTS_VOLUME) && action != 24 &&
               action != MENUACTION_MOUSE_SENSITIVITY && action != MENUACTION_VIDEO_MODE) {
        Sound(EvMenuSelect);
    }

    // In the start-up menu an entry that leads to screen 10 starts the game instead of showing
    // that screen; in the game it is followed as usual.
    if (entry.targetScreen == 10 && m.mStartupMode) {
        StartNewGame();
        return;
    }
    DoAction(entry);
}

void CFrontendMenu::DoAction(const MenuEntry& entry)
{
    CFrontendMenu& m = sMenu;
    const int32_t action = entry.action;
    switch (action) {
    case MENUACTION_SCAN_SLOTS:
        ScanSaveSlots();
        // Scanning is only the first half of this action; the change of screen follows as for any
        // other entry.
        [[fallthrough]];
    case MENUACTION_CHANGE_SCREEN: {
        const int32_t slot = SlotOf(entry);
        if (slot >= 0) {
            if (m.mScreen == 9 && SlotIsEmpty(slot))
                return;
            // Noted before the screen changes, because the busy screens of Process work on this
            // slot and get it from nowhere else.
            m.mChosenSaveSlot = slot;
        }
        // This entry ignores its target and uses the screen's own way back. The argument is false
        // because SelectEntry has already played the sound.
        if (KeyIs(entry, "FEDS_TB"))
            GoBack(false);
        else
            GoToScreen(entry.targetScreen);
        break;
    }
    case MENUACTION_RADIO_STATION:
        StepRadioStation(1);
        break;
    case MENUACTION_LANGUAGE_ENGLISH:
    case MENUACTION_LANGUAGE_FRENCH:
    case MENUACTION_LANGUAGE_GERMAN:
    case MENUACTION_LANGUAGE_ITALIAN:
    case MENUACTION_LANGUAGE_SPANISH:
        // The language entries are consecutive, English being 0 and Spanish 4. ApplyLanguageChange
        // relies on French being 1 and German 2.
        m.mLanguage = action - MENUACTION_LANGUAGE_ENGLISH;
        gUnit.languagePending = true;
        ApplyLanguageChange();
        SaveSettings();
        break;
    case MENUACTION_LOAD_SLOT: {
        const int32_t slot = SlotOf(entry);
        if (slot < 0)
            break;
        m.mChosenSaveSlot = slot;
        const int32_t status = GetSlotStatus(slot);
        // An empty or damaged slot keeps the player on this screen.
        if (status != SLOT_EMPTY && status != SLOT_DAMAGED)
            GoToScreen(entry.targetScreen);
        break;
    }
    case MENUACTION_NEW_GAME:
        StartNewGame();
        break;
    case MENUACTION_RELOAD_IDE:
        CDataFileLoader::ReloadObjectTypes("KRV3.IDE");
        break;
    case MENUACTION_RELOAD_IPL:
        if (sLinks.reloadMap)
            sLinks.reloadMap();
        break;
    case MENUACTION_DEBUG_ZONES:
        m.mDebugFlags[5] = !m.mDebugFlags[5];
        break;
    case MENUACTION_CANCEL_SAVE:
        RequestClose();
        break;
    case MENUACTION_CAPTURE_KEY:
        // The entries of the page follow the order of the controls: with a page starting at
        // control 10, entry 3 redefines control 13.
        m.mControlBeingRedefined = GetPageFirstAction() + m.mEntry;
        StartKeyCapture(false);
        break;
    case MENUACTION_REDEFINE_KEYS:
        GoToScreen(55);
        m.mListFocus = HOVER_LIST;
        m.mHighlightedRow = 0;
        break;
    case MENUACTION_QUIT_YES:
        CGameAudio::RunFrame();
        if (sLinks.requestQuit)
            sLinks.requestQuit();
        break;
    case MENUACTION_RESUME:
        m.mVerticalSync = m.mPendingVerticalSync;
        RequestClose();
        break;
    case MENUACTION_QUIT_NO:
        GoBack(true);
        break;
    case MENUACTION_VIDEO_MODE:
        // Left and right only change the pending mode; this is where it is applied. Selecting the
        // mode already in use does nothing.
        if (m.mPendingVideoMode != m.mCurrentVideoMode) {
            m.mCurrentVideoMode = m.mPendingVideoMode;
            if (sLinks.changeVideoMode)
                sLinks.changeVideoMode(m.mCurrentVideoMode);
            ClearMessage();
            SaveSettings();
        }
        break;
    case MENUACTION_PROVIDER:
        if (m.mProvider3d != -1) {
            const int8_t wanted = m.mProvider3d;
            const int8_t used = CGameAudio::SelectProvider(wanted);
            // The audio may settle on another provider than the one asked for. The menu then shows
            // the one really used, and message 4 with the error sound tells of the difference.
            m.mProvider3d = used;
            if (used == wanted) {
                Sound(EvMenuSelect);
                ClearMessage();
            } else {
                Sound(EvMenuError);
                SetMessage(4);
            }
            SaveSettings();
        }
        break;
    case MENUACTION_SPEAKERS:
        if (m.mProvider3d != -1) {
            // Goes through 2, 1, 0 and round to 2, the same way as a step to the right in
            // ChangeStep.
            m.mSpeakerSetting = m.mSpeakerSetting - 1 < 0 ? 2 : m.mSpeakerSetting - 1;
            CGameAudio::SetSpeakerType(m.mSpeakerSetting);
            SaveSettings();
        }
        break;
    case MENUACTION_PLAYER_SETUP:
        CPlayerSkin::StartPreview();
        GoToScreen(54);
        m.mListFocus = HOVER_LIST;
        m.mSkinListBuilt = false;
        break;
    case MENUACTION_RESTORE_DEFAULTS:
        RestoreDefaults();
        break;
    case MENUACTION_CONTROL_METHOD:
        m.mControlMethod = m.mControlMethod == 0 ? 1 : 0;
        m.mMouseLook = m.mControlMethod == 0;
        SaveSettings();
        break;
    case MENUACTION_AUDIO_SCREEN:
        // The screen is changed before the preview starts: UpdateOpenState stops a preview that
        // plays on any screen other than 5.
        GoToScreen(5);
        CGameAudio::PlayFrontEndTrack(static_cast<uint8_t>(m.mRadioStation), true);
        gUnit.radioPreviewPlaying = true;
        TraceMessage("STARTED PLAYING FRONTEND AUDIO TRACK");
        break;
    default:
        if (action >= MENUACTION_NETWORK_MAP_0 && action <= MENUACTION_NETWORK_MAP_7) {
            // The number is the offset from the first entry of the range, so the eight actions
            // have to stay consecutive; the game types below work alike.
            m.mNetworkMap = action - MENUACTION_NETWORK_MAP_0;
            SaveSettings();
            GoToScreen(entry.targetScreen);
        } else if (action >= MENUACTION_NETWORK_TYPE_0 && action <= MENUACTION_NETWORK_TYPE_7) {
            m.mNetworkGameType = action - MENUACTION_NETWORK_TYPE_0;
            SaveSettings();
            GoToScreen(entry.targetScreen);
        }
        break;
    }
}

void CFrontendMenu::ToggleOnOffSetting()
{
    CFrontendMenu& m = sMenu;
    // Reached by selecting an entry and by left and right alike. It is therefore also called for
    // entries that are no on/off setting, which have to fall through without effect.
    const int32_t action = HighlightedAction();
    auto flipAndSave = [](uint8_t& setting) {
        // Turns any value other than 0 into 0, and 0 into 1, so the stored byte is a clean flag
        // afterwards.
        setting = !setting;
        SaveSettings();
    };
    switch (action) {
    case MENUACTION_VIBRATION:
        m.mVibrationOn = !m.mVibrationOn;
        if (m.mVibrationOn) {
            CPad::pads[0].StartShake(300, 150);
            // Only notes when to stop; Process ends the shake once this time is reached.
            gUnit.padShakeStopTime = Now() + 500;
        }
        break;
    case MENUACTION_PAD_CONFIG:
        // Goes round through the four configurations: 0, 1, 2, 3 and 0 again.
        CPad::pads[0].Mode = static_cast<uint16_t>((CPad::pads[0].Mode + 1) % 4);
        break;
    case MENUACTION_PAD_DISPLAY:
        m.mPadDisplayOnFoot = !m.mPadDisplayOnFoot;
        break;
    case MENUACTION_VSYNC:
        // Flips the pending value only. The one in force follows when the player resumes, starts
        // or loads a game.
        flipAndSave(m.mPendingVerticalSync);
        break;
    case MENUACTION_FRAME_LIMITER:
        flipAndSave(m.mFrameLimiter);
        break;
    case MENUACTION_TRAILS:
        flipAndSave(m.mTrails);
        // Tests the value after the flip, so the blur is opened when the setting has just been
        // turned on.
        if (m.mTrails)
            MBlurOpen(TheCamera.renderCamera);
        else
            MBlurClose();
        break;
    case MENUACTION_SUBTITLES:
        flipAndSave(m.mSubtitles);
        break;
    case MENUACTION_WIDESCREEN:
        flipAndSave(m.mWideScreen);
        break;
    case MENUACTION_PLAYER_COLOUR:
        RandomisePlayerColour();
        SaveSettings();
        break;
    case MENUACTION_FIRST_PERSON_AIM:
        flipAndSave(TheCamera.cameraOption);
        break;
    case MENUACTION_INVERT_MOUSE:
        flipAndSave(m.mInvertMouse);
        break;
    case MENUACTION_REVERB:
        flipAndSave(m.mReverbOn);
        CGameAudio::SetReverbEnabled(m.mReverbOn != 0);
        break;
    case MENUACTION_MOUSE_STEERING:
        flipAndSave(m.mMouseSteering);
        break;
    default:
        // Flags 1 to 5 use indices 0 to 4; index 5 belongs to MENUACTION_DEBUG_ZONES in DoAction.
        if (action >= MENUACTION_DEBUG_FLAG_1 && action <= MENUACTION_DEBUG_FLAG_5) {
            m.mDebugFlags[action - MENUACTION_DEBUG_FLAG_1] = !m.mDebugFlags[action - MENUACTION_DEBUG_FLAG_1];
            break;
        }
        return;  // not an on/off setting: no sound either
    }
    Sound(EvMenuSelect);
}

void CFrontendMenu::StepSlider(int32_t direction)
{
    // The action is passed on as an argument so that HandleInput can also step the slider under
    // the mouse, which need not be the highlighted one.
    StepSliderOf(HighlightedAction(), direction);
}

void CFrontendMenu::StepSliderOf(int32_t action, int32_t direction)
{
    CFrontendMenu& m = sMenu;
    switch (action) {
    case MENUACTION_BRIGHTNESS:
        // Sixteen steps cover the range. From the default 256, eight steps up give 512, which is
        // held at 511; one step down from there gives 479.
        m.mBrightness = Clamp(m.mBrightness + 32 * direction, 0, 511);
        break;
    case MENUACTION_DRAW_DISTANCE: {
        const float next = m.mDrawDistance + 0.0624999963f * static_cast<float>(direction);
        // A step is about a sixteenth. From the default 1.2 the tenth step up would pass 1.8 and
        // is held there.
        SetDrawDistance(next < 0.8f ? 0.8f : (next > 1.8f ? 1.8f : next));
        break;
    }
    case MENUACTION_MUSIC_VOLUME:
        // From the default 102 the steps up go 110, 118, 126 and then 127, where 134 is cut off.
        m.mMusicVolume = Clamp(m.mMusicVolume + 8 * direction, 0, 127);
        CGameAudio::SetMusicMasterVolume(static_cast<uint8_t>(m.mMusicVolume));
        break;
    case MENUACTION_EFFECTS_VOLUME:
        m.mEffectsVolume = Clamp(m.mEffectsVolume + 8 * direction, 0, 127);
        CGameAudio::SetEffectsMasterVolume(static_cast<uint8_t>(m.mEffectsVolume));
        break;
    case MENUACTION_MOUSE_SENSITIVITY:
        // A step is a fifteenth of the largest value, about 0.00033. The limits are applied in the
        // method called.
        ApplyMouseSensitivity(TheCamera.mouseLookScaleX + static_cast<float>(direction) * (0.005f * 0.0666667f));
        break;
    default:
        // Leaves before the save, since this is also called again and again while a direction is
        // held on an entry that is no slider.
        return;
    }
    SaveSettings();
}

void CFrontendMenu::ApplyMouseSensitivity(float horizontal)
{
    // The lower limit is a sixteenth of the upper one, so the sensitivity cannot reach zero and
    // leave the mouse without effect.
    horizontal = horizontal < 0.0003125f ? 0.0003125f : (horizontal > 0.005f ? 0.005f : horizontal);
    TheCamera.mouseLookScaleX = horizontal;
    TheCamera.mouseLookScaleY = horizontal;
}

void CFrontendMenu::StepRadioStation(int32_t direction)
{
    CFrontendMenu& m = sMenu;
    const int32_t last = LastStation();
    m.mRadioStation += direction;
    // The station wraps at both ends: with 8 as the last, a step up from 8 gives 0 and a step down
    // from 0 gives 8.
    if (m.mRadioStation > last)
        m.mRadioStation = 0;
    if (m.mRadioStation < 0)
        m.mRadioStation = last;
    SaveSettings();
    // The vehicle's radio is set along with the preview, and LoadTextures reads the station back
    // from it at the next opening.
    CGameAudio::SetVehicleRadioStation(static_cast<uint8_t>(m.mRadioStation));
    CGameAudio::PlayFrontEndTrack(static_cast<uint8_t>(m.mRadioStation), true);
    gUnit.radioPreviewPlaying = true;
    TraceMessage("FRONTEND RADIO STATION CHANGED");
}

void CFrontendMenu::StepVideoMode(int32_t direction)
{
    CFrontendMenu& m = sMenu;
    char** list = sLinks.getVideoModeList ? sLinks.getVideoModeList() : nullptr;
    const int32_t count = sLinks.getVideoModeCount ? sLinks.getVideoModeCount() : 0;
    // Without the callbacks the list is null or the count 0, and the pending mode stays as it is.
    if (!list || count <= 0)
        return;
    // The next mode the list offers, round the list's end.
    int32_t mode = m.mPendingVideoMode;
    // A null in the list is a mode that is not offered. With four modes and the last one null, a
    // step up from 2 passes 3 and ends at 0. The count of tries ends the search when nothing can
    // be offered.
    for (int32_t tries = 0; tries < count; ++tries) {
        mode += direction;
        if (mode >= count)
            mode = 0;
        if (mode < 0)
            mode = count - 1;
        if (list[mode]) {
            m.mPendingVideoMode = mode;
            return;
        }
    }
}

void CFrontendMenu::ChangeStep(int32_t direction)
{
    CFrontendMenu& m = sMenu;
    switch (HighlightedAction()) {
    case MENUACTION_RADIO_STATION:
        Sound(EvMenuSelect);
        StepRadioStation(direction);
        break;
    case MENUACTION_VIDEO_MODE:
        // The mode can only be stepped in the start-up menu; in the game, left and right leave it
        // alone.
        if (m.mStartupMode) {
            Sound(EvMenuMove);
            StepVideoMode(direction);
        }
        break;
    case MENUACTION_PROVIDER:
        Sound(EvMenuMove);
        if (m.mProvider3d != -1) {
            const int32_t count = CGameAudio::GetProviderCount();
            if (count > 0) {
                int32_t next = m.mProvider3d + direction;
                if (next >= count)
                    next = 0;
                if (next < 0)
                    next = count - 1;
                // Changes the shown provider only. It is put to use when the entry is selected,
                // and UpdateMessage tells the player so far.
                m.mProvider3d = static_cast<int8_t>(next);
            }
        }
        break;
    case MENUACTION_SPEAKERS:
        if (m.mProvider3d != -1) {
            m.mSpeakerSetting -= direction;
            if (m.mSpeakerSetting < 0)
                m.mSpeakerSetting = 2;
            if (m.mSpeakerSetting > 2)
                m.mSpeakerSetting = 0;
            Sound(EvMenuSelect);
            CGameAudio::SetSpeakerType(m.mSpeakerSetting);
            SaveSettings();
        }
        break;
    case MENUACTION_CONTROL_METHOD:
        m.mControlMethod = m.mControlMethod == 0 ? 1 : 0;
        m.mMouseLook = m.mControlMethod == 0;
        SaveSettings();
        break;
    default:
        break;
    }
    // For an on/off entry both directions do the same: they flip it. The actions handled above
    // have no case there, so they are not changed twice.
    ToggleOnOffSetting();
    if (m.mScreen == 55) {
        m.mRedefinitionColumn = direction < 0 ? 0 : 14;
        Sound(EvMenuMove);
    }
}

// ---- going back -----------------------------------------------------------------------------------------------

void CFrontendMenu::GoBack(bool fromBackInput)
{
    CFrontendMenu& m = sMenu;
    ClearMessage();
    // True for the back key or button and for a "no" to quitting. False comes from an entry that
    // leads back, where SelectEntry has done the sound and the stopping of the preview.
    if (fromBackInput) {
        Sound(EvMenuBack);
        // Going back from screen 52 in the game resumes it. The test of mVisibilityChanged keeps
        // the press that has just opened the menu from closing it in the same frame.
        if (m.mScreen == 52 && !m.mStartupMode && !m.mVisibilityChanged) {
            m.mVerticalSync = m.mPendingVerticalSync;
            RequestClose();
        }
        if (m.mScreen == 26)
            RequestClose();
        if (m.mScreen == 5)
            StopRadioPreview();
    }
    const int32_t mode = m.mStartupMode ? 0 : 1;
    const int32_t back = CurrentScreen().backTo[mode];
    // A screen without a way back stays. The requests to close are made above this test, so they
    // hold for such a screen too.
    if (back == -1)
        return;
    if (fromBackInput) {
        if (m.mScreen == 54)
            LeaveSkinPage();
        if (m.mScreen == 5) {
            // A provider or video mode that was shown but not applied is dropped on leaving, and
            // the value in use is shown again.
            const int8_t inUse = CGameAudio::GetCurrentProvider();
            if (inUse != -1)
                m.mProvider3d = inUse;
        }
        if (m.mScreen == 6)
            m.mPendingVideoMode = m.mCurrentVideoMode;
    }
    const int32_t left = m.mScreen;
    m.mPreviousScreen = left;
    // Read before mScreen changes: CurrentScreen would otherwise answer for the parent screen, and
    // the highlight would land on the wrong entry.
    m.mEntry = CurrentScreen().parentEntry[mode];
    m.mScreen = back;
    m.mScreenEnteredTime = Now();
    m.mFadeInAlpha = 0;
    if (left == 54 || left == 55)
        m.mListLength = 0;
}

// ---- defaults, messages, language ------------------------------------------------------------------------

void CFrontendMenu::RestoreDefaults()
{
    CFrontendMenu& m = sMenu;
    // Defaults go by the screen the player is on: sound on 5, display on 6, controls on 35.
    switch (m.mScreen) {
    case 5:
        m.mEffectsVolume = 102;
        m.mMusicVolume = 102;
        CGameAudio::SetEffectsMasterVolume(102);
        CGameAudio::SetMusicMasterVolume(102);
        m.mSpeakerSetting = 0;
        m.mRadioStation = 0;
        CGameAudio::SetVehicleRadioStation(0);
        CGameAudio::PlayFrontEndTrack(0, true);
        gUnit.radioPreviewPlaying = true;
        SaveSettings();
        break;
    case 6:
        m.mFrameLimiter = 1;
        m.mBrightness = 256;
        // Here both values are set, so the default holds without waiting for the game to resume.
        m.mPendingVerticalSync = m.mVerticalSync = 1;
        SetDrawDistance(1.2f);
        m.mWideScreen = 0;
        m.mSubtitles = 1;
        m.mTrails = 1;
        // The video mode has no default to return to; only a choice not yet applied is dropped.
        m.mPendingVideoMode = m.mCurrentVideoMode;
        SaveSettings();
        break;
    case 35: {
        // The old bindings are cleared first, so none of them stays beside the defaults.
        CInputBindings::ClearAll();
        CInputBindings::SetDefaultKeyboard();
        CInputBindings::SetDefaultMouseOfDevice();
        const int32_t buttons = sLinks.getJoystickButtonCount ? sLinks.getJoystickButtonCount() : 0;
        if (buttons > 0)
            CInputBindings::SetDefaultJoystick(buttons);
        m.mControlMethod = 0;
        m.mMouseLook = true;  // on exactly with the standard controls
        m.mInvertMouse = 0;
        TheCamera.mouseLookScaleX = 0.0025f;
        m.mMouseSteering = 1;
        TheCamera.cameraOption = 0;
        SaveSettings();
        break;
    }
    default:
        break;
    }
    SetMessage(2);
}

void CFrontendMenu::SetMessage(int32_t code)
{
    sMenu.mMessageCode = code;
    // UpdateMessage takes 2 off at a time, so a timed message lasts 150 steps of more than 10 ms
    // each: over a second and a half, and longer when frames are slow.
    sMenu.mMessageTimer = 300;
}

void CFrontendMenu::ClearMessage()
{
    SetMessage(0);
}

void CFrontendMenu::UpdateMessage()
{
    CFrontendMenu& m = sMenu;
    // The two entries whose value is only shown until it is applied.
    const MenuScreen& screen = CurrentScreen();
    const bool onVideoMode = m.mEntry >= 0 && m.mEntry < MenuScreen::kMaxEntries &&
                             screen.entries[m.mEntry].action == MENUACTION_VIDEO_MODE;
    const bool onProvider = m.mEntry >= 0 && m.mEntry < MenuScreen::kMaxEntries &&
                            screen.entries[m.mEntry].action == MENUACTION_PROVIDER;
    const bool videoModeDiffers = m.mPendingVideoMode != m.mCurrentVideoMode;
    const int8_t providerInUse = CGameAudio::GetCurrentProvider();
    // A -1 on either side means that there is no provider, which does not count as a difference.
    const bool providerDiffers = m.mProvider3d != -1 && providerInUse != -1 && m.mProvider3d != providerInUse;

    if ((onVideoMode && videoModeDiffers) || (onProvider && providerDiffers)) {
        // Message 1 has no timer and stays while the highlighted value is not applied. It is set
        // only once, on the way into that state.
        if (m.mMessageCode != 1)
            SetMessage(1);
    } else if (m.mMessageCode == 1) {
        // The highlight left the entry: the shown value goes back to the one in use.
        const bool left = m.mScreen == m.mMessageScreen && m.mEntry != m.mMessageEntry;
        // A move to another entry of the same screen drops the value and shows message 3. If the
        // value was applied or the screen changed, the message just goes; GoBack has its own
        // reset.
        if (left && (videoModeDiffers || providerDiffers)) {
            if (m.mScreen == 6)
                m.mPendingVideoMode = m.mCurrentVideoMode;
            if (m.mScreen == 5)
                m.mProvider3d = providerInUse;
            SetMessage(3);
        } else {
            ClearMessage();
        }
    }
    // Kept until the next call, which finds out by comparing whether the highlight has moved, so
    // it must come after the tests above.
    m.mMessageEntry = m.mEntry;
    m.mMessageScreen = m.mScreen;

    // Only codes 2 to 4 run out. At most one step is taken in a call, so a long frame does not
    // swallow the message.
    if (m.mMessageCode >= 2 && m.mMessageCode <= 4 && Now() - m.mMessageStepTime > 10) {
        m.mMessageStepTime = Now();
        m.mMessageTimer -= 2;
        if (m.mMessageTimer < 1)
            ClearMessage();
    }
}

void CFrontendMenu::SetLanguagePending()
{
    gUnit.languagePending = true;
}

void CFrontendMenu::ApplyLanguageChange()
{
    if (!gUnit.languagePending)
        return;
    gUnit.languagePending = false;
    CTimer::SyncPreviousTime();
    CTextTable::Unload();
    CTextTable::Load();
    CTimer::Update();
    // Both flags are worked out anew each time, so a change from French to German also takes the
    // French one back.
    frenchGame = sMenu.mLanguage == 1;
    germanGame = sMenu.mLanguage == 2;
}

void CFrontendMenu::RandomisePlayerColour()
{
    CRGBA& colour = sMenu.mPlayerColour;
    colour = CRGBA(0, 0, 0, 255);
    do {
        colour.r = static_cast<uint8_t>(GetRandomNumber());
        colour.g = static_cast<uint8_t>(GetRandomNumber());
        // Draws again until the sum lies from 100 to 650, which keeps out nearly black and nearly
        // white: 20, 30, 40 gives 90 and 255, 200, 200 gives 655, and both are refused. The sum is
        // formed as int, so it does not overflow the bytes.
        colour.b = static_cast<uint8_t>(GetRandomNumber());
    } while (colour.r + colour.g + colour.b < 100 || colour.r + colour.g + colour.b > 650);
}

// ---- textures ---------------------------------------------------------------------------------------------------

void CFrontendMenu::LoadTextures()
{
    CFrontendMenu& m = sMenu;
    // This flag makes what follows happen once per opening. The centred cursor, the opening sound
    // and the choice of station depend on it as much as the textures.
    if (m.mTexturesLoaded)
        return;
    CentreCursor();
    m.mEntry = 0;
    CGameAudio::SetMusicMode(0);
    Sound(EvMenuOpen);
    m.mRadioStation = CGameAudio::GetVehicleRadioStation();
    // The vehicle's value may lie past the last station; a random one is then taken. With 8 as the
    // last, the remainder by 9 gives 0 to 8.
    if (m.mRadioStation > LastStation())
        m.mRadioStation = GetRandomNumber() % (LastStation() + 1);
    CFileAccess::SetDir("");
    CTimer::SyncPreviousTime();
    CModelStreamer::MakeRoomFor(716800);
    // LoadDictionary makes each of its dictionaries current, so the one in use before is put aside
    // and brought back at the end.
    CTexDictionaryStore::PushCurrent();

    TraceMessage("LOAD frontend");
    LoadDictionary(kFrontendSlot, "MODELS/FRONTEND.TXD");
    CTimer::Update();
    for (int i = 0; i < kNumFrontendSprites; ++i) {
        m.mFrontendSprites[i].SetTexture(kFrontendSpriteNames[i]);
        m.mFrontendSprites[i].SetAddressing(kit::TEXTURE_ADDRESS_BORDER);
    }

    TraceMessage("LOAD sprite");
    LoadDictionary(kMenuSlot, "MODELS/MENU.TXD");
    for (int i = 0; i < kNumMenuSprites; ++i) {
        const MaskedName& sprite = kMenuSpriteNames[i];
        // Skips the nameless entry without shifting the others, so sprite i keeps belonging to
        // name i.
        if (!sprite.name)
            continue;
        if (sprite.mask)
            m.mMenuSprites[i].SetTextureWithMask(sprite.name, sprite.mask);
        else
            m.mMenuSprites[i].SetTexture(sprite.name);
        m.mMenuSprites[i].SetAddressing(kit::TEXTURE_ADDRESS_BORDER);
    }
    m.mTexturesLoaded = true;
    CTexDictionaryStore::PopCurrent();
}

void CFrontendMenu::UnloadTextures()
{
    CFrontendMenu& m = sMenu;
    if (!m.mTexturesLoaded)
        return;
    TraceMessage("REMOVE frontend");
    // The sprites let go of their textures before the dictionary that holds them is removed; the
    // other way round they would be left with textures already gone.
    for (CScreenSprite& sprite : m.mFrontendSprites)
        sprite.ReleaseTexture();
    RemoveDictionary(kFrontendSlot);
    TraceMessage("REMOVE menu textures");
    for (CScreenSprite& sprite : m.mMenuSprites)
        sprite.ReleaseTexture();
    RemoveDictionary(kMenuSlot);
    // Lets the next opening load everything again, and makes further calls while the menu is
    // closed return at once.
    m.mTexturesLoaded = false;
}
