// CPickups: the pickups and collectables.
#pragma once

#include <cstdint>

#include "core/Vector.h"

class CObject;
class CPed;

// One pickup's record. Nothing makes pickups yet, so every record stays free.
struct CPickup
{
    uint8_t kind = 0;             // 0: a free slot
    uint8_t removed = 0;          // waiting to come back, or taken
    uint16_t quantity = 0;
    CObject* object = nullptr;    // the pickup's world object, or none
    uint32_t timer = 0;           // game time (ms)
    int16_t modelIndex = 0;
    uint16_t counter = 1;         // reuse counter, 1..65534
    CVector position;
};

class CPickups
{
public:
    static constexpr int32_t kNumPickups = 336;

    // A pickup's handle is its slot's reuse counter << 16 | the slot.
    static CPickup pickups[kNumPickups];

    // Every record free (kind 0, no object, reuse counter 1); level load and re-initialise.
    static void Init();
    // The records as the program starts with them, every one free.
    static void Shutdown();
    // The slot a handle names; -1 for -1, a slot beyond the records or a counter that is not the
    // slot's.
    static int32_t IndexFromHandle(int32_t handle);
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
