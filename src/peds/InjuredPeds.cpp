#include "peds/InjuredPeds.h"

#include "peds/Ped.h"

CInjuredPedEntry CInjuredPeds::entries[kEntries];

void CInjuredPeds::Init()
{
    for (CInjuredPedEntry& entry : entries)
        entry = CInjuredPedEntry{};
}

void CInjuredPeds::Shutdown()
{
    Init();
}

// Bodies are not listed yet: no dead-ped event is taken.
void CInjuredPeds::Update()
{}

CInjuredPedEntry* CInjuredPeds::FindNearest(float x, float y, float z, float& distance)
{
    for (int32_t pass = 0; pass <= 1; pass++) {
        CInjuredPedEntry* nearest = nullptr;
        float best = kNoBody;
        for (CInjuredPedEntry& entry : entries) {
            const CPed* ped = entry.m_pPed;
            if (!ped || ped->m_nCreator == PED_CREATOR_MISSION || ped->m_fHealth != 0.0f ||
                entry.m_nMedicsArrived != pass)
                continue;
            const CVector& at = ped->matrix.position;
            const float r = CVector2D(at.x - x, at.y - y).Magnitude();
            if (0.5f * r > at.z - z && r < best) {
                best = r;
                nearest = &entry;
            }
        }
        distance = best;
        if (nearest)
            return nearest;
    }
    return nullptr;
}
