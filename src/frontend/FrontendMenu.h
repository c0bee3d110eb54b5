// The front-end menu, as far as the game is built so far: the settings the pads and the input
// bindings read, and the settings file "krv3.set" in the user files folder, which so far holds
// the bindings block (the menu's own settings follow it once the menu keeps them).
#pragma once

#include <cstdint>

class CFrontendMenu
{
public:
    static bool visible;           // the menu is on screen
    static uint8_t invertMouse;    // non-zero: the mouse's vertical movement is turned round
    static uint8_t vibrationOn;    // non-zero: the pad may vibrate
    static int32_t controlMethod;  // 0 standard, 1 classic (adds on-foot look and target actions)
    static bool mouseLook;         // on exactly when a game started with control method 0

    // What the start-up and the message loop read and set.
    static bool openRequested;        // the menu opens at its next update
    static bool loadRequested;        // a saved game is to be loaded
    static bool savedGamePending;     // the player picked a slot to load; frames draw nothing
    static bool texturesLoaded;       // the menu's sprite dictionaries are in memory
    static int32_t currentVideoMode;  // index into the video mode list in use
    static int32_t pendingVideoMode;  // the mode shown on the display screen; from the settings file
    static uint8_t frameLimiter;      // non-zero: game frames at most maxFps a second
    static uint8_t verticalSync;      // non-zero: frames wait for the vertical retrace
    static int32_t language;          // 0 English, 1 French, 2 German, 3 Italian, 4 Spanish
    static int8_t provider3d;         // 3D audio provider; -99 or -2 none saved, -1 none
    static int32_t speakerSetting;
    static uint8_t reverbOn;
    static int32_t musicVolume;    // 0..127
    static int32_t effectsVolume;  // 0..127
    static uint8_t wideScreen;     // 16:9 view window
    static int32_t brightness;     // 256 normal; below darkens the screen, above raises the lights
    static char skinName[256];     // the player's skin: a ".bmp" of the folder "skins", no extension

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
};
