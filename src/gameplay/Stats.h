// CStats: the game statistics.
#pragma once

#include <cstdint>

class CStats
{
public:
    static int32_t mmRain;  // rain fallen: the weather adds 0..7 at the start of each rainy hour

    // Clears the statistics; level load and re-initialise.
    static void Init();
};
