// CStats: the game statistics.
#pragma once

#include <cstdint>

class CStats
{
public:
    static int32_t mmRain;        // rain fallen: the weather adds 0..7 at the start of each rainy hour
    static int32_t progressMade;  // raised by the scripts; while 0 the lifting bridge is held up
    // Map progress flags, set by the scripts as parts of the story are passed; the sign boards
    // choose their news by them.
    static int32_t mapProgressFlagA;
    static int32_t mapProgressFlagB;

    // Clears the statistics; level load and re-initialise.
    static void Init();
};
