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

    // Writes "krv3.set" in the user files folder: to a temporary file first, which replaces the
    // old file only once it is wholly written. False when anything failed (the old file stays).
    static bool SaveSettings();
    // Reads "krv3.set" from the user files folder; a missing, marked, short or bad file keeps the
    // present bindings. The current folder is the game folder again afterwards.
    static void LoadSettings();
};
