// CInjuredPeds: the peds lying injured that the emergency services come for.
#pragma once

#include <cstdint>

class CPed;

// One body of the list; a free entry has no ped.
struct CInjuredPedEntry
{
    CPed* m_pPed = nullptr;  // watched
    int32_t m_nMedicsAssigned = 0;  // medics heading for or attending the body
    int32_t m_nMedicsArrived = 0;   // medics that reached it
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
    // Per-frame update; takes one dead-ped event.
    static void Update();
    // The nearest listed dead body (no mission ped, health exactly 0) from the point that lies
    // lower than half its horizontal distance above the point's height, a body no medic has
    // reached before one a medic is at; `distance` takes the best horizontal distance of the last
    // pass (999999.0 for none). Null when there is none.
    static CInjuredPedEntry* FindNearest(float x, float y, float z, float& distance);
};
