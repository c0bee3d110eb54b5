// CPickups: the pickups and collectables.
#pragma once

#include <cstdint>

class CObject;
class CPed;

class CPickups
{
public:
    // Clears every pickup record; level load and re-initialise.
    static void Init();
    // Nothing to undo: no pickups are kept yet.
    static void Shutdown();
    // Per-frame update.
    static void Update();
    // Draws the pickup texts; 2D pass.
    static void DrawPickupTexts();
    // The spin and glow of a pickup object as it prepares to draw: a weapon or special pickup,
    // a package, money, a mine. The caller writes the object's matrix through.
    static void DoPickUpEffects(CObject* object);
    static void DoCollectableEffects(CObject* object);
    static void DoMoneyEffects(CObject* object);
    static void DoMinesEffects(CObject* object);
    // The weapons and the money a dead ped leaves on the ground. No pickups are made yet, so a
    // body leaves none.
    static void DropWeaponsOfDeadPed(CPed* ped);
    static void DropMoneyOfDeadPed(CPed* ped);
    // Every pickup's timer lowered by `ms`; no pickups are kept yet.
    static void PassTime(uint32_t ms);
    // The save block: none of its state is kept yet, so it writes no bytes, and a block with
    // bytes in it is refused (traced).
    static bool Save(uint8_t* buffer, uint32_t capacity, uint32_t& length);
    static bool Load(const uint8_t* buffer, uint32_t length);
};
