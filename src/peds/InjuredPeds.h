// CInjuredPeds: the dead bodies lying where a medic may come for them, at most 20. A body is
// listed from the death event of the frame it died in and leaves the list when a medic is done
// with it, or when it is deleted (its entry's watched pointer becomes null, and the entry is free).
#pragma once

#include <cstdint>

class CPed;

// One body of the list; a free entry has no ped.
struct CInjuredPedEntry
{
    CPed* m_pPed = nullptr;  // watched
    int32_t m_nMedicsAssigned = 0;  // medics heading for or attending the body
    int32_t m_nMedicsArrived = 0;   // medics that reached it (the first treats it, the others wait)
};

class CInjuredPeds
{
public:
    static constexpr int32_t kEntries = 20;
    static constexpr float kNoBody = 999999.0f;

    static CInjuredPedEntry entries[kEntries];

    // Every entry free; game start and end.
    static void Init();
    static void Shutdown();
    // Per frame: the first dead-ped event names a ped, which is listed (AddPed), and the event is
    // cleared. An event whose ped is gone is cleared too, so that it holds up no later death.
    static void Update();
    // Lists the body in the first free entry (watched, no medics), unless it is a player, a
    // mission ped, burnt, has lost a limb, was made without flag G1, floats in water, is listed
    // already, lies on a vehicle or an object, or lies above a building more than 2.0 below it
    // (a roof or a bridge); a full list takes nothing.
    static void AddPed(CPed* ped);
    // The nearest listed dead body (no mission ped, health exactly 0) from the point that lies
    // lower than half its horizontal distance above the point's height, a body no medic has
    // reached before one a medic is at; `distance` takes the best horizontal distance of the last
    // pass (999999.0 for none). Null when there is none.
    static CInjuredPedEntry* FindNearest(float x, float y, float z, float& distance);
    // The entries holding a body.
    static int32_t Count();
    // Some entry holds a body no medic is assigned to.
    static bool IsAnyUnassigned();
    // The entry lets its body go (free again); the counters stay for the entry's next body to
    // reset.
    static void RemovePed(CInjuredPedEntry& entry);
};
