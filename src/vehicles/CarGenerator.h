// CCarGenerator: the generators that park cars at fixed places.
#pragma once

#include <cstdint>

class CCarGenerator
{
public:
    // Clears every generator record and the counters; level load and re-initialise.
    static void InitAll();
    // Nothing to undo: no car generators are kept yet.
    static void ShutdownAll();
    // Runs a quarter of the generator records; per frame.
    static void ProcessAll();
    // The save block: none of its state is kept yet, so it writes no bytes, and a block with
    // bytes in it is refused (traced).
    static bool SaveAll(uint8_t* buffer, uint32_t capacity, uint32_t& length);
    static bool LoadAll(const uint8_t* buffer, uint32_t length);
};
