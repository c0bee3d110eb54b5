// The front-end menu, as far as the game is built so far: the settings the pads and the input
// bindings read.
#pragma once

#include <cstdint>

class CFrontendMenu
{
public:
    static bool visible;           // the menu is on screen
    static uint8_t invertMouse;    // non-zero: the mouse's vertical movement is turned round
    static uint8_t vibrationOn;    // non-zero: the pad may vibrate
    static int32_t controlMethod;  // 0 standard, 1 classic (adds on-foot look and target actions)
};
