// CRestart: the hospital and police restart points. So far only the override of the next
// restart is kept.
#pragma once

#include <cstdint>

#include "core/Vector.h"

class CRestart
{
public:
    // Clears the restart points and the override; level load and re-initialise.
    static void Initialise();
    // The override off, as the program starts.
    static void Shutdown();
    // The next restart, of either kind, is to be at the point with the heading (degrees); the
    // respawn's choice of a restart point is to read it.
    static void OverrideNextRestart(const CVector& point, float heading);
    static void CancelOverrideRestart();

    static bool overrideNextRestart;
    static CVector overridePosition;
    static float overrideHeading;
    // The save block: none of its state is kept yet, so it writes no bytes, and a block with
    // bytes in it is refused (traced).
    static bool Save(uint8_t* buffer, uint32_t capacity, uint32_t& length);
    static bool Load(const uint8_t* buffer, uint32_t length);
};
