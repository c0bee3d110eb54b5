// CRestart: the hospital and police restart points.
#pragma once

#include <cstdint>

class CRestart
{
public:
    // Clears the restart points and the override; level load and re-initialise.
    static void Initialise();
    // Nothing to undo: no restart points are kept yet.
    static void Shutdown();
    // The save block: none of its state is kept yet, so it writes no bytes, and a block with
    // bytes in it is refused (traced).
    static bool Save(uint8_t* buffer, uint32_t capacity, uint32_t& length);
    static bool Load(const uint8_t* buffer, uint32_t length);
};
