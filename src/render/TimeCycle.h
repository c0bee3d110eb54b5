// CTimeCycle: the time-of-day and weather table (colours, fog, far clip) and its values for the current hour.
#pragma once

#include <cstdint>

class CTimeCycle
{
public:
    static int32_t skyTopRed;  // current sky colours, 0..255
    static int32_t skyTopGreen;
    static int32_t skyTopBlue;
    static int32_t skyBottomRed;
    static int32_t skyBottomGreen;
    static int32_t skyBottomBlue;
    static float farClip;   // current far clip distance
    static float fogStart;  // current fog start distance

    // Reads the table; core set-up and re-initialise.
    static void Initialise();
    // Blends the current values from the table for the game time and weather; per frame.
    static void Update();
};
