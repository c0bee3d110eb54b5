// The front-end menu: the start-up menu before any game runs and the pause menu during play, one
// object over a table of 57 screens. Each screen has a title and up to 18 entries; an entry's
// action number says what selecting it, or stepping it left and right, does. The menu reads the
// keyboard, pad 0 and the mouse itself, draws itself in the menu pass of the frame, keeps the
// settings the other subsystems read, and writes them all to "krv3.set" in the user files folder.
//
// Everything here runs on the main thread. Menu timings use the timer's pause-mode clock
// (CTimer::timeInMillisecondsPauseMode), which runs on while the game is paused.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/PadState.h"
#include "core/RGBA.h"
#include "render/ScreenSprite.h"

// ---- the screen table ------------------------------------------------------------------------------

// What an entry does when it is selected or stepped; the numbers are the table's. Numbers not
// named here (15, 24, 33 to 46, 50, 51, 68 to 71, 73, 74, 76, 77, 80, 83, 85 to 91) do nothing.
enum MenuAction : int32_t
{
    MENUACTION_NONE = 0,  // ends a screen's entry list
    MENUACTION_TEXT = 1,  // a line of text, not selectable
    MENUACTION_CHANGE_SCREEN = 2,
    MENUACTION_VIBRATION = 3,
    MENUACTION_PAD_CONFIG = 4,
    MENUACTION_PAD_DISPLAY = 5,
    MENUACTION_VSYNC = 6,  // "FEM_VSC"
    MENUACTION_FRAME_LIMITER = 7,
    MENUACTION_TRAILS = 8,
    MENUACTION_SUBTITLES = 9,
    MENUACTION_WIDESCREEN = 10,
    MENUACTION_BRIGHTNESS = 11,
    MENUACTION_DRAW_DISTANCE = 12,
    MENUACTION_MUSIC_VOLUME = 13,
    MENUACTION_EFFECTS_VOLUME = 14,
    MENUACTION_RADIO_STATION = 16,
    MENUACTION_LANGUAGE_ENGLISH = 17,  // 17..21: languages 0..4
    MENUACTION_LANGUAGE_FRENCH = 18,
    MENUACTION_LANGUAGE_GERMAN = 19,
    MENUACTION_LANGUAGE_ITALIAN = 20,
    MENUACTION_LANGUAGE_SPANISH = 21,
    MENUACTION_SCAN_SLOTS = 22,  // scan the save slots, then as MENUACTION_CHANGE_SCREEN
    MENUACTION_LOAD_SLOT = 23,
    MENUACTION_NEW_GAME = 25,
    MENUACTION_RELOAD_IDE = 26,
    MENUACTION_RELOAD_IPL = 27,
    MENUACTION_DEBUG_FLAG_1 = 28,  // 28..32: five debug display flags
    MENUACTION_DEBUG_FLAG_5 = 32,
    MENUACTION_DEBUG_ZONES = 47,
    MENUACTION_RETURN_TRUE = 48,  // HandleInput returns true
    MENUACTION_CANCEL_SAVE = 49,
    MENUACTION_NETWORK_MAP_0 = 52,  // 52..59: network map 0..7
    MENUACTION_NETWORK_MAP_7 = 59,
    MENUACTION_NETWORK_TYPE_0 = 60,  // 60..67: network game type 0..7
    MENUACTION_NETWORK_TYPE_7 = 67,
    MENUACTION_REDEFINE_KEYS = 72,
    MENUACTION_PLAYER_COLOUR = 75,
    MENUACTION_CAPTURE_KEY = 78,
    MENUACTION_FIRST_PERSON_AIM = 79,  // "FEC_GSL"
    MENUACTION_INVERT_MOUSE = 81,
    MENUACTION_QUIT_YES = 82,
    MENUACTION_MOUSE_SENSITIVITY = 84,
    MENUACTION_RESUME = 92,
    MENUACTION_QUIT_NO = 93,
    MENUACTION_VIDEO_MODE = 94,
    MENUACTION_PROVIDER = 95,
    MENUACTION_SPEAKERS = 96,
    MENUACTION_PLAYER_SETUP = 97,
    MENUACTION_RESTORE_DEFAULTS = 98,
    MENUACTION_CONTROL_METHOD = 99,
    MENUACTION_REVERB = 100,
    MENUACTION_AUDIO_SCREEN = 101,
    MENUACTION_MOUSE_STEERING = 102,
};

struct MenuEntry
{
    int32_t action;       // a MenuAction
    char key[8];          // text key, NUL-padded
    int32_t saveSlot;     // 2..9 stand for save slots 0..7; other values for none
    int32_t targetScreen;
};

struct MenuScreen
{
    static constexpr int kMaxEntries = 18;

    char titleKey[8];        // empty for no title
    int32_t backTo[2];       // [0] in start-up mode, [1] in game; -1 no way back, 0 the root
    int32_t parentEntry[2];  // the entry highlighted after going back, same indexing
    MenuEntry entries[kMaxEntries];  // the list ends at the first entry of action 0
};

constexpr int kNumMenuScreens = 57;
extern const MenuScreen kMenuScreens[kNumMenuScreens];

// What the cursor is over; drawing writes it and the next frame's input reads it.
enum MenuHover : int32_t
{
    HOVER_ENTRY = 2,  // the row of the entry under the cursor
    HOVER_BACK_BUTTON = 9,
    HOVER_SCROLL_UP = 12,
    HOVER_SCROLL_DOWN = 13,
    HOVER_SCROLL_UP_HELD = 14,
    HOVER_SCROLL_DOWN_HELD = 15,
    HOVER_SCROLL_THUMB = 16,
    HOVER_PAGE_UP = 17,
    HOVER_PAGE_DOWN = 18,
    HOVER_LIST = 19,
    HOVER_LIST_PRESSED = 20,
    HOVER_SET_BUTTON = 21,
    HOVER_RADIO_0 = 22,  // 22..31: radio station icons 0..9
    HOVER_RADIO_9 = 31,
    HOVER_BRIGHTNESS_UP = 32,  // 32..41: raise / lower of the five sliders
    HOVER_BRIGHTNESS_DOWN = 33,
    HOVER_DRAW_DISTANCE_UP = 34,
    HOVER_DRAW_DISTANCE_DOWN = 35,
    HOVER_MUSIC_UP = 36,
    HOVER_MUSIC_DOWN = 37,
    HOVER_EFFECTS_UP = 38,
    HOVER_EFFECTS_DOWN = 39,
    HOVER_MOUSE_UP = 40,
    HOVER_MOUSE_DOWN = 41,
    HOVER_NOTHING = 42,
};

// One skin of the folder "skins" on the player-setup screen.
struct SkinListEntry
{
    int32_t index = 0;  // 0 for the built-in skin
    char displayName[256] = {};
    char fileName[256] = {};  // without ".bmp"
    char date[256] = {};
    SkinListEntry* next = nullptr;
};

// What the front end asks of the window layer and the game above it: the menu's window calls and
// map reload, and the frames the loading screens draw in (frontend/LoadingScreen.h). src/game
// connects them at start-up; an unset link does nothing (no window, no video modes, no frame
// begins, the program is not quitting, a screen of 640 x 448).
struct CFrontendMenuLinks
{
    // Moves the system cursor to the middle of the window's client area and records that point
    // as the window layer's mouse position.
    void (*centreCursor)() = nullptr;
    // The video mode texts (null for modes not offered) and their count.
    char** (*getVideoModeList)() = nullptr;
    int32_t (*getVideoModeCount)() = nullptr;
    // Unloads the menu's textures, switches the display mode and loads them again.
    void (*changeVideoMode)(int32_t mode) = nullptr;
    // The quit request to the platform event layer.
    void (*requestQuit)() = nullptr;
    // The buttons of the joystick present, 0 when there is none.
    int32_t (*getJoystickButtonCount)() = nullptr;
    // A debug entry: the map's scene and path files read again.
    void (*reloadMap)() = nullptr;

    // ---- the loading screens' frames ----
    // The game frame's BeginRenderFrame: the render camera's frame begun, filled with the gradient
    // from the top colour to the bottom colour when `a` is not 0. False when it cannot begin.
    bool (*beginRenderFrame)(int r1, int g1, int b1, int r2, int g2, int b2, int a) = nullptr;
    // The game frame's EndRenderFrame: the frame ended and shown.
    void (*endRenderFrame)() = nullptr;
    // The program's quit flag is set.
    bool (*isQuitting)() = nullptr;
    // The screen size the window layer keeps, which the loading screens' layout is scaled to.
    int32_t (*getScreenWidth)() = nullptr;
    int32_t (*getScreenHeight)() = nullptr;
};

class CFrontendMenu
{
public:
    static constexpr int kSkinNameSize = 256;
    static constexpr int kNumFrontendSprites = 28;
    static constexpr int kNumMenuSprites = 20;
    static constexpr int kNumHeldLatches = 5;
    static constexpr int kSettingsFileSize = 1649;

    // ---- what the rest of the game reads and sets --------------------------------------------------
    // The menu is on screen.
    static bool IsVisible() { return sMenu.mVisible; }
    static void SetVisible(bool visible) { sMenu.mVisible = visible; }
    // No game runs yet: the start-up menu.
    static bool IsStartupMode() { return sMenu.mStartupMode; }
    static void SetStartupMode(bool on) { sMenu.mStartupMode = on; }
    // The menu asks the loop to end its pass and start a new game or a load.
    static bool IsLeavingLoop() { return sMenu.mLeaveLoop; }
    // Non-zero: the mouse's vertical movement is turned round.
    static uint8_t GetInvertMouse() { return sMenu.mInvertMouse; }
    static void SetInvertMouse(uint8_t on) { sMenu.mInvertMouse = on; }
    // Non-zero: the pad may vibrate.
    static uint8_t GetVibrationOn() { return sMenu.mVibrationOn; }
    static void SetVibrationOn(uint8_t on) { sMenu.mVibrationOn = on; }
    // 0 standard, 1 classic (adds on-foot look and target actions).
    static int32_t GetControlMethod() { return sMenu.mControlMethod; }
    static void SetControlMethod(int32_t method) { sMenu.mControlMethod = method; }
    // On exactly when a game started with control method 0.
    static bool IsMouseLookOn() { return sMenu.mMouseLook; }
    static void SetMouseLook(bool on) { sMenu.mMouseLook = on; }

    // The menu opens at its next update (RequestOpen sets it, UpdateOpenState takes it).
    static bool IsOpenRequested() { return sMenu.mOpenRequested; }
    // A script offers a save: the next update opens the save screen.
    static void RequestSaveMenu() { sMenu.mSaveMenuRequested = true; }
    // A saved game is to be loaded.
    static bool IsLoadRequested() { return sMenu.mLoadRequested; }
    static void SetLoadRequested(bool requested) { sMenu.mLoadRequested = requested; }
    // The player picked a slot to load; frames draw nothing.
    static bool IsSavedGamePending() { return sMenu.mSavedGamePending; }
    static void SetSavedGamePending(bool pending) { sMenu.mSavedGamePending = pending; }
    // The slot chosen on the save, load and delete screens, 0..7.
    static int32_t GetChosenSaveSlot() { return sMenu.mChosenSaveSlot; }
    // The menu's sprite dictionaries are in memory.
    static bool AreTexturesLoaded() { return sMenu.mTexturesLoaded; }
    // Index into the video mode list in use.
    static int32_t GetCurrentVideoMode() { return sMenu.mCurrentVideoMode; }
    static void SetCurrentVideoMode(int32_t mode) { sMenu.mCurrentVideoMode = mode; }
    // The mode shown on the display screen; from the settings file.
    static int32_t GetPendingVideoMode() { return sMenu.mPendingVideoMode; }
    static void SetPendingVideoMode(int32_t mode) { sMenu.mPendingVideoMode = mode; }
    // Non-zero: game frames at most maxFps a second.
    static uint8_t GetFrameLimiter() { return sMenu.mFrameLimiter; }
    static void SetFrameLimiter(uint8_t on) { sMenu.mFrameLimiter = on; }
    // Non-zero: frames wait for the vertical retrace ("FEM_VSC" as applied; the menu shows and
    // stores the pending value, which the next start or resume applies).
    static uint8_t GetVerticalSync() { return sMenu.mVerticalSync; }
    static void SetVerticalSync(uint8_t on) { sMenu.mVerticalSync = on; }
    static uint8_t GetPendingVerticalSync() { return sMenu.mPendingVerticalSync; }
    // Non-zero: the full-screen blur trails.
    static uint8_t GetTrails() { return sMenu.mTrails; }
    static void SetTrails(uint8_t on) { sMenu.mTrails = on; }
    static uint8_t GetSubtitles() { return sMenu.mSubtitles; }
    // 0 English, 1 French, 2 German, 3 Italian, 4 Spanish.
    static int32_t GetLanguage() { return sMenu.mLanguage; }
    static void SetLanguage(int32_t language) { sMenu.mLanguage = language; }
    // The 3D audio provider; -99 or -2 none saved, -1 none.
    static int8_t GetProvider3d() { return sMenu.mProvider3d; }
    static void SetProvider3d(int8_t provider) { sMenu.mProvider3d = provider; }
    static int32_t GetSpeakerSetting() { return sMenu.mSpeakerSetting; }
    static void SetSpeakerSetting(int32_t setting) { sMenu.mSpeakerSetting = setting; }
    static uint8_t GetReverbOn() { return sMenu.mReverbOn; }
    static void SetReverbOn(uint8_t on) { sMenu.mReverbOn = on; }
    // 0..127.
    static int32_t GetMusicVolume() { return sMenu.mMusicVolume; }
    static void SetMusicVolume(int32_t volume) { sMenu.mMusicVolume = volume; }
    static int32_t GetEffectsVolume() { return sMenu.mEffectsVolume; }
    static void SetEffectsVolume(int32_t volume) { sMenu.mEffectsVolume = volume; }
    // The vehicle radio station the menu shows and stores, 0..9.
    static int32_t GetRadioStation() { return sMenu.mRadioStation; }
    // Non-zero: a 16:9 view window.
    static uint8_t GetWideScreen() { return sMenu.mWideScreen; }
    static void SetWideScreen(uint8_t on) { sMenu.mWideScreen = on; }
    // Non-zero: the sky is one flat colour, white and black on alternate frames. No screen of the
    // menu shows it and the settings file does not keep it: it stays off.
    static uint8_t GetFlatSky() { return sMenu.mFlatSky; }
    static void SetFlatSky(uint8_t on) { sMenu.mFlatSky = on; }
    // 256 normal; below darkens the screen, above raises the lights. 0..511.
    static int32_t GetBrightness() { return sMenu.mBrightness; }
    static void SetBrightness(int32_t brightness) { sMenu.mBrightness = brightness; }
    // The draw distance setting, 0.8..1.8.
    static float GetDrawDistance() { return sMenu.mDrawDistance; }
    // Sets it and the camera's copy, which the draw distances and the car shadows read.
    static void SetDrawDistance(float distance);
    // 0 is shown as on.
    static uint8_t GetMouseSteering() { return sMenu.mMouseSteering; }
    // The player's skin: a ".bmp" of the folder "skins", without its extension.
    static const char* GetSkinName() { return sMenu.mSkinName; }
    // Keeps the name as far as its field holds.
    static void SetSkinName(const char* name);

    // ---- the window layer ------------------------------------------------------------------------------
    // Where the window's last mouse move put the cursor, in client pixels.
    static void SetNewMousePosition(int32_t x, int32_t y);
    static void SetLinks(const CFrontendMenuLinks& links);
    static const CFrontendMenuLinks& GetLinks() { return sLinks; }

    // ---- life ------------------------------------------------------------------------------------------
    // Puts the menu back as the program starts with it: hidden, in start-up mode, nothing requested,
    // its sprite dictionaries released, every setting at its default (the camera's copies of the
    // menu's camera settings too) and no links.
    static void Reset();

    // ---- the settings file ------------------------------------------------------------------------------
    // Writes "krv3.set" in the user files folder: to a temporary file first, which replaces the
    // old file only once it is wholly written. False when anything failed (the old file stays).
    static bool SaveSettings();
    // Reads "krv3.set" from the user files folder (ReadSettings), gives the draw distance to the
    // camera, reloads the text table when the saved language differs and checks that the saved skin
    // still exists. The current folder is the game folder again afterwards.
    static void LoadSettings();
    // The reader behind LoadSettings over the bytes of a file: false (nothing changed, traced)
    // for bytes that are not a settings file (shorter than the bindings block, marked not valid
    // yet, or with bindings out of range); otherwise every field the bytes hold whole is taken,
    // the first 1649 bytes of a longer file, except that a field out of its range keeps its
    // present value (traced). The fields past the end of a short file keep theirs (traced).
    static bool ReadSettings(const uint8_t* data, size_t size);
    // The bytes SaveSettings writes.
    static void WriteSettings(uint8_t (&bytes)[kSettingsFileSize]);

    // ---- per frame -------------------------------------------------------------------------------------
    static void Process();
    static void UpdateOpenState();
    static void RequestOpen();
    // Also puts the music in game mode.
    static void RequestClose();
    static void Close();
    // True only for the entry of action 48.
    static bool HandleInput();
    // Flips the on/off setting of the highlighted entry's action.
    static void ToggleOnOffSetting();
    // Steps the highlighted entry's slider by +1 or -1 and saves; nothing for other entries.
    static void StepSlider(int32_t direction);
    static void StartNewGame();
    static void ShowSaveError();
    static void SetMessage(int32_t code);
    static void ClearMessage();
    static void ApplyLanguageChange();
    static void RandomisePlayerColour();

    // Load and release the menu's sprite dictionaries; unloading what is not loaded does nothing.
    static void LoadTextures();
    static void UnloadTextures();

    // ---- drawing ---------------------------------------------------------------------------------------
    static void Render();
    // Draws a full-screen message box with the text of the key and shows the frame.
    static void DrawMessageBox(const char* key);
    // Design units (640 x 448) to pixels of the window.
    static float ScaleX(float x);
    static float ScaleY(float y);
    static int32_t LimitAlphaByFade(int32_t alpha);
    static bool IsCursorInRect(float left, float right, float top, float bottom);
    static void CentreCursor();
    // Copies the text without its "~x~" tokens; the colour of the last colour token goes to
    // `colour` (left as it was when the text has none). `out` holds `capacity` units.
    static void StripColourTokens(const char16_t* text, char16_t* out, int32_t capacity, CRGBA& colour);

    // ---- what tests and drawing read ----------------------------------------------------------------
    static int32_t GetScreen() { return sMenu.mScreen; }
    static int32_t GetEntry() { return sMenu.mEntry; }
    static int32_t GetPreviousScreen() { return sMenu.mPreviousScreen; }
    static int32_t GetHover() { return sMenu.mHover; }
    static int32_t GetMessageCode() { return sMenu.mMessageCode; }
    static int32_t GetFadeInAlpha() { return sMenu.mFadeInAlpha; }
    static bool IsMouseActive() { return sMenu.mMouseActive; }
    static int32_t GetMouseX() { return sMenu.mMouseX; }
    static int32_t GetMouseY() { return sMenu.mMouseY; }
    static CRGBA GetPlayerColour() { return sMenu.mPlayerColour; }
    // Goes to the screen as an entry leading there does (entry 0, the fade starting afresh).
    static void GoToScreen(int32_t screen);

    // ---- the list pages: the skins (screen 54) and the controls (screen 55) ----------------------
    static constexpr int kListRows = 30;           // rows a list shows at once
    static constexpr float kScrollTrackTop = 44.0f;     // design y of the scroll track's top
    static constexpr float kScrollTrackLength = 263.0f;  // design units
    static int32_t GetListLength() { return sMenu.mListLength; }
    static int32_t GetListTopRow() { return sMenu.mListTopRow; }
    static int32_t GetHighlightedRow() { return sMenu.mHighlightedRow; }
    static int32_t GetScrollOffset() { return sMenu.mScrollOffset; }
    static int8_t GetListFocus() { return sMenu.mListFocus; }
    static int32_t GetRedefinitionColumn() { return sMenu.mRedefinitionColumn; }
    static int32_t GetControlBeingRedefined() { return sMenu.mControlBeingRedefined; }
    static bool IsCapturingKey() { return sMenu.mCapturingKey; }
    static const char* GetHighlightedSkin() { return sMenu.mHighlightedSkin; }
    // The skins of the last list built, the built-in one first; null past the end.
    static const SkinListEntry* GetSkinListEntry(int32_t index);
    static int32_t GetSkinCount() { return sMenu.mSkinCount; }
    // The controller action of a page's first entry (screen 38: 34, 40: 35, else 0) and the
    // actions it lists (55: 25 with control method 0, 30 with 1; 38: 2; 40: 4; else 0).
    static int32_t GetPageFirstAction();
    static int32_t GetPageActionCount();
    // The cell of the controls page: its action on foot (column 0) or in a car (column 14), or
    // kNoCell where it does not apply and kCombinedCell for the in-car look behind. Rows past the
    // control method's (25 with method 0, 30 with 1) have none.
    static constexpr int32_t kNoCell = -1;
    static constexpr int32_t kCombinedCell = -2;
    static int32_t GetRedefineCell(int32_t row, int32_t column);
    // Stores the key, mouse button or joystick button just taken for the control being redefined
    // (kind 0 a key, 2 a mouse button, 3 a joystick button) and ends the capture. Esc cancels;
    // F1, F2, F3, F9, right Alt and the Windows keys are refused, and so is a joystick button for
    // the combined actions. A key goes to the second keyboard slot when the first holds another
    // key. The settings file is written whatever came of it.
    static void CaptureRedefinedKey(int32_t kind);

    // ---- the statistics page (screen 1) ------------------------------------------------------------
    static constexpr int32_t kStatTextSize = 256;  // units of a line's label and value, with the 0
    static constexpr const char* kChallengeKey = "FEST_CH";  // the label of the challenge's best time
    // Line n of the page into the two texts (each of kStatTextSize units) and 0; past the last
    // line, the number of lines, the texts untouched.
    static int32_t GetStatLine(int32_t n, char16_t* label, char16_t* value);
    // The label is the key's text (empty for no key). The value is empty for none, "%d" or "%.2f"
    // for one, and "  %d of %d" (or with "%.2f") for two, "of" the text of "FEST_OO".
    static void FormatStatLine(const char* key, const double* value, bool isFloat, const double* secondValue,
                               char16_t* label, char16_t* text);
    // Where line `line` of `count` stands on the page now, and its alpha by the fading bands at
    // the top and bottom; false when it lies outside the window.
    static bool PlaceStatLine(int32_t line, int32_t count, float& y, int32_t& alpha);

private:
    CFrontendMenu();
    ~CFrontendMenu();
    CFrontendMenu(const CFrontendMenu&) = delete;
    CFrontendMenu& operator=(const CFrontendMenu&) = delete;

    // ---- the steps behind the operations ---------------------------------------------------------------
    static const MenuScreen& CurrentScreen();
    static int32_t HighlightedAction();
    static int32_t FirstSelectableEntry();
    static int32_t LastEntry();
    static void SelectEntry();
    static void DoAction(const MenuEntry& entry);
    static void GoBack(bool fromBackInput);
    static void ChangeStep(int32_t direction);
    static void StepSliderOf(int32_t action, int32_t direction);
    static void StepRadioStation(int32_t direction);
    static void StepVideoMode(int32_t direction);
    static void RestoreDefaults();
    static void StopRadioPreview();
    static void HandleListInput(bool& select, bool& back);
    static void SelectOnListPage();
    static void ListStepUp();
    static void ListStepDown();
    static void ListPageUp();
    static void ListPageDown();
    static void PullHighlightIntoWindow();
    static void UpdateScrollOffset();
    static void SetSkinFromHighlight();
    // The skin in use back on the player when another was only highlighted, and the preview ended.
    static void LeaveSkinPage();
    static void StartKeyCapture(bool clearBindings);
    static void EndKeyCapture();
    static void ProcessKeyCapture();
    static void BuildSkinList();
    static void FreeSkinList();
    static void UpdateMessage();
    static void ApplyMouseSensitivity(float horizontal);
    static void SetLanguagePending();
    // Drawing.
    static void DrawBackground();
    static void DrawScreen();
    static void DrawTitle(const char* key);
    static int32_t DrawSlider(float x, float y, float lowest, float highest, float width, float fraction);
    static void DrawMessage();
    static void DrawSkinPage();
    static void DrawSkinRows(bool pressed);
    static void DrawScrollBar();
    static void DrawRedefinePage();
    static void DrawRedefineList(float x, float y, float rowHeight, int32_t column);
    static void DrawStatsHeader();
    static void DrawPreviousBriefs();
    static void DrawControlsLegend();
    static void DrawScreenBackground(int32_t screen, const CRGBA& colour);
    static const char16_t* ValueText(const MenuEntry& entry);

    // ---- the object, its fields in their order -----------------------------------------------------------
    int32_t mCurrentVideoMode = 0;
    int32_t mPendingVideoMode = 0;
    int8_t mProvider3d = -99;  // 157 as a byte: no provider chosen yet
    bool mClearBinding = false;
    char mHighlightedSkin[kSkinNameSize] = {};
    int32_t mMessageCode = 0;
    bool mLanguageChanged = false;
    bool mVisible = false;
    bool mVisibilityChanged = false;
    bool mCapturingKey = false;
    bool mLeaveLoop = false;
    bool mBackToMenu = false;
    bool mStartupMode = true;
    int32_t mMouseX = 0;
    int32_t mMouseY = 0;
    int32_t mNewMouseX = 0;
    int32_t mNewMouseY = 0;
    bool mMouseActive = true;
    SkinListEntry* mSkinList = nullptr;  // owned
    int32_t mSkinCount = 0;
    int32_t mListTopRow = 0;
    int32_t mScrollOffset = 0;
    int32_t mListLength = 0;
    int32_t mHighlightedRow = 0;
    bool mSkinListBuilt = false;
    bool mWorldBehindMenu = false;
    bool mSaveMenuRequested = false;
    bool mLoadRequested = false;
    bool mCaptureStarted = false;
    bool mTexturesLoaded = false;
    CScreenSprite mFrontendSprites[kNumFrontendSprites];
    CScreenSprite mMenuSprites[kNumMenuSprites];
    int32_t mCursorState = 0;
    int32_t mFadeInAlpha = 0;
    bool mHeldLatches[kNumHeldLatches] = {};  // page up, page down, up, down, mouse arrow
    int32_t mControlBeingRedefined = 0;
    int32_t mRedefinitionColumn = 0;
    bool mRedefineConfirmed = false;
    bool mCaptureDone = false;
    int8_t mListFocus = 0;
    int32_t mMessageTimer = 300;
    int32_t mLastMouseX = 0;
    int32_t mLastMouseY = 0;
    int32_t mHover = HOVER_NOTHING;
    int32_t mScreen = 0;
    int32_t mEntry = 0;
    int32_t mEntryUnderCursor = 0;
    int32_t mPreviousScreen = 0;
    uint32_t mTimedScreenDeadline = 0;
    int32_t mChosenSaveSlot = 0;
    uint32_t mScreenEnteredTime = 0;

    // ---- the requests and the settings the menu keeps for their readers ----------------------------------
    bool mOpenRequested = false;
    bool mCloseRequested = false;
    bool mSavedGamePending = false;
    uint8_t mInvertMouse = 0;  // "FEC_IVV": 0 is shown as on
    uint8_t mVibrationOn = 0;
    uint8_t mPadDisplayOnFoot = 0;  // "FEC_CDP"
    int32_t mControlMethod = 0;
    bool mMouseLook = false;
    uint8_t mFrameLimiter = 1;
    uint8_t mVerticalSync = 0;         // "FEM_VSC" as applied (the settings reader sets it)
    uint8_t mPendingVerticalSync = 1;  // "FEM_VSC" as shown and stored
    uint8_t mTrails = 1;
    uint8_t mSubtitles = 1;
    uint8_t mWideScreen = 0;
    uint8_t mFlatSky = 0;
    int32_t mLanguage = 0;
    int32_t mSpeakerSetting = 0;
    uint8_t mReverbOn = 1;
    int32_t mMusicVolume = 102;
    int32_t mEffectsVolume = 102;
    int32_t mRadioStation = 0;
    int32_t mBrightness = 256;
    float mDrawDistance = 1.2f;
    uint8_t mMouseSteering = 1;  // "FET_MST": 0 is shown as on
    uint8_t mDebugFlags[6] = {};  // actions 28..32 and 47
    int32_t mNetworkMap = 0;
    int32_t mNetworkGameType = 0;
    CRGBA mPlayerColour = CRGBA(0, 0, 0, 255);
    uint32_t mFadeStepTime = 0;     // the last step of the fade-in
    uint32_t mMessageStepTime = 0;  // the last step of the status line's fade
    int32_t mMessageScreen = -1;    // the screen and entry the status line last looked at
    int32_t mMessageEntry = -1;
    int32_t mLastDrawnScreen = -1;  // the screen the last drawing showed
    uint32_t mListStepTime = 0;     // the last step of a list page (the held latches' clock)
    int32_t mLastDrawnRow = -1;     // the skin row highlighted at the last drawing
    int32_t mRowUnderCursor = -1;   // the row (and on the controls page the column) under the cursor
    int32_t mColumnUnderCursor = -1;
    bool mThumbDragging = false;    // the left button went down on the scroll thumb and is held
    int32_t mCapturedKey = KEY_NONE;       // what the capture took this frame: a key (1056 none),
    int32_t mCapturedMouseButton = 0;      // a mouse button (0 none)
    int32_t mCapturedJoystickButton = 0;   // and a joystick button (0 none)
    char mSkinName[kSkinNameSize] = "$$\"\"";  // the built-in player picture

    static CFrontendMenu sMenu;  // the one menu
    static CFrontendMenuLinks sLinks;
};
