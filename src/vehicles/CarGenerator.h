// CCarGenerator: the generators that park cars at fixed places.
#pragma once

#include <cstdint>

class CCarGenerator
{
public:
    // Frames during which the generators near the player make their cars at once; random traffic
    // starts it at 20 once it has filled the streets at the start of a game.
    static int32_t forcedCountdown;

    // Clears every generator record and the counters (the forced countdown 0); level load and
    // re-initialise.
    static void InitAll();
    // The forced countdown back to 0: no car generators are kept yet.
    static void ShutdownAll();
    // Runs a quarter of the generator records; per frame.
    static void ProcessAll();
    // The save block: none of its state is kept yet, so it writes no bytes, and a block with
    // bytes in it is refused (traced).
    static bool SaveAll(uint8_t* buffer, uint32_t capacity, uint32_t& length);
    static bool LoadAll(const uint8_t* buffer, uint32_t length);
};
