// The front-end menu, as far as the game is built so far: the settings the pads and the input
// bindings read, and the settings file "krv3.set" in the user files folder, which so far holds
// the bindings block (the menu's own settings follow it once the menu keeps them).
#pragma once

#include <cstdint>

class CFrontendMenu
{
public:
    // ---- what the rest of the game reads and sets --------------------------------------------------
    // The menu is on screen.
    static bool IsVisible() { return sState.visible; }
    static void SetVisible(bool visible) { sState.visible = visible; }
    // Non-zero: the mouse's vertical movement is turned round.
    static uint8_t GetInvertMouse() { return sState.invertMouse; }
    static void SetInvertMouse(uint8_t on) { sState.invertMouse = on; }
    // Non-zero: the pad may vibrate.
    static uint8_t GetVibrationOn() { return sState.vibrationOn; }
    static void SetVibrationOn(uint8_t on) { sState.vibrationOn = on; }
    // 0 standard, 1 classic (adds on-foot look and target actions).
    static int32_t GetControlMethod() { return sState.controlMethod; }
    static void SetControlMethod(int32_t method) { sState.controlMethod = method; }
    // On exactly when a game started with control method 0.
    static bool IsMouseLookOn() { return sState.mouseLook; }
    static void SetMouseLook(bool on) { sState.mouseLook = on; }

    // The menu opens at its next update (RequestOpen sets it, UpdateOpenState takes it).
    static bool IsOpenRequested() { return sState.openRequested; }
    // A saved game is to be loaded.
    static bool IsLoadRequested() { return sState.loadRequested; }
    static void SetLoadRequested(bool requested) { sState.loadRequested = requested; }
    // The player picked a slot to load; frames draw nothing.
    static bool IsSavedGamePending() { return sState.savedGamePending; }
    static void SetSavedGamePending(bool pending) { sState.savedGamePending = pending; }
    // The menu's sprite dictionaries are in memory.
    static bool AreTexturesLoaded() { return sState.texturesLoaded; }
    // Index into the video mode list in use.
    static int32_t GetCurrentVideoMode() { return sState.currentVideoMode; }
    static void SetCurrentVideoMode(int32_t mode) { sState.currentVideoMode = mode; }
    // The mode shown on the display screen; from the settings file.
    static int32_t GetPendingVideoMode() { return sState.pendingVideoMode; }
    static void SetPendingVideoMode(int32_t mode) { sState.pendingVideoMode = mode; }
    // Non-zero: game frames at most maxFps a second.
    static uint8_t GetFrameLimiter() { return sState.frameLimiter; }
    static void SetFrameLimiter(uint8_t on) { sState.frameLimiter = on; }
    // Non-zero: frames wait for the vertical retrace.
    static uint8_t GetVerticalSync() { return sState.verticalSync; }
    static void SetVerticalSync(uint8_t on) { sState.verticalSync = on; }
    // 0 English, 1 French, 2 German, 3 Italian, 4 Spanish.
    static int32_t GetLanguage() { return sState.language; }
    static void SetLanguage(int32_t language) { sState.language = language; }
    // The 3D audio provider; -99 or -2 none saved, -1 none.
    static int8_t GetProvider3d() { return sState.provider3d; }
    static void SetProvider3d(int8_t provider) { sState.provider3d = provider; }
    static int32_t GetSpeakerSetting() { return sState.speakerSetting; }
    static void SetSpeakerSetting(int32_t setting) { sState.speakerSetting = setting; }
    static uint8_t GetReverbOn() { return sState.reverbOn; }
    static void SetReverbOn(uint8_t on) { sState.reverbOn = on; }
    // 0..127.
    static int32_t GetMusicVolume() { return sState.musicVolume; }
    static void SetMusicVolume(int32_t volume) { sState.musicVolume = volume; }
    static int32_t GetEffectsVolume() { return sState.effectsVolume; }
    static void SetEffectsVolume(int32_t volume) { sState.effectsVolume = volume; }
    // Non-zero: a 16:9 view window.
    static uint8_t GetWideScreen() { return sState.wideScreen; }
    static void SetWideScreen(uint8_t on) { sState.wideScreen = on; }
    // 256 normal; below darkens the screen, above raises the lights.
    static int32_t GetBrightness() { return sState.brightness; }
    static void SetBrightness(int32_t brightness) { sState.brightness = brightness; }
    // The player's skin: a ".bmp" of the folder "skins", without its extension.
    static const char* GetSkinName() { return sState.skinName; }
    // Keeps the name as far as its field holds.
    static void SetSkinName(const char* name);

    // ---- life ------------------------------------------------------------------------------------------
    // Puts the menu back as the program starts with it: hidden, nothing requested, its sprite
    // dictionaries released and every setting at its default.
    static void Reset();

    // Writes "krv3.set" in the user files folder: to a temporary file first, which replaces the
    // old file only once it is wholly written. False when anything failed (the old file stays).
    static bool SaveSettings();
    // Reads "krv3.set" from the user files folder; a missing, marked, short or bad file keeps the
    // present bindings. The current folder is the game folder again afterwards.
    static void LoadSettings();

    // Load and release the menu's sprite dictionaries; unloading what is not loaded does nothing.
    static void LoadTextures();
    static void UnloadTextures();
    // The menu's frame: so far only opening on request.
    static void Process();
    static void Render();
    static void RequestOpen();
    static void UpdateOpenState();
    // Draws a full-screen message box with the text of the key.
    static void DrawMessageBox(const char* key);

private:
    static constexpr int kSkinNameSize = 256;

    // Everything the menu keeps, with the values the program starts with.
    struct State
    {
        bool visible = false;
        uint8_t invertMouse = 0;
        uint8_t vibrationOn = 0;
        int32_t controlMethod = 0;
        bool mouseLook = false;
        bool openRequested = false;
        bool loadRequested = false;
        bool savedGamePending = false;
        bool texturesLoaded = false;
        int32_t currentVideoMode = 0;
        int32_t pendingVideoMode = 0;
        uint8_t frameLimiter = 1;
        uint8_t verticalSync = 0;
        int32_t language = 0;
        int8_t provider3d = -99;
        int32_t speakerSetting = 0;
        uint8_t reverbOn = 1;
        int32_t musicVolume = 102;
        int32_t effectsVolume = 102;
        uint8_t wideScreen = 0;
        int32_t brightness = 256;
        char skinName[kSkinNameSize] = "$$\"\"";  // the built-in player picture
    };

    static State sState;
};
