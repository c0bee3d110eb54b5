// CCranes: the cranes among the world's objects.
#pragma once

#include <cstdint>

class CVehicle;

class CCranes
{
public:
    // Finds the cranes; level load, map reload and re-initialise.
    static void InitCranes();
    // Nothing to undo: no cranes are set up yet.
    static void ShutdownCranes();
    // Per-frame update.
    static void Update();
    // True while a crane holds the vehicle up; no crane lifts anything yet.
    static bool IsCarBeingLifted(const CVehicle* vehicle);
    // The save block: none of its state is kept yet, so it writes no bytes, and a block with
    // bytes in it is refused (traced).
    static bool Save(uint8_t* buffer, uint32_t capacity, uint32_t& length);
    static bool Load(const uint8_t* buffer, uint32_t length);
};
