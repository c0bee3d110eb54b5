// CTimeCycle: the time-of-day and weather table (colours, fog, far clip) and its values for the
// current hour.
//
// So far the table is not read and nothing is blended: the current values keep their defaults.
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

    // The fog colour of the present hour and weather: (2 x sky bottom + sky top) / 3 per
    // channel, 0..255.
    static int32_t fogRed;
    static int32_t fogGreen;
    static int32_t fogBlue;
};
