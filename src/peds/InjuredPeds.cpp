/*
 * Keeps a fixed table of dead bodies for medics, filled from the event list. Update takes one
 * dead-ped event per call and passes its ped to AddPed, which filters it and claims a free entry.
 * FindNearest, Count and IsAnyUnassigned scan the table without changing it, and RemovePed
 * releases an entry. All share the static table, where a null m_pPed alone marks an entry as free.
 */
#include "peds/InjuredPeds.h"

#include "core/Pools.h"
#include "gameplay/EventList.h"
#include "peds/Ped.h"
#include "world/CollisionPrimitives.h"
#include "world/World.h"

CInjuredPedEntry CInjuredPeds::entries[kEntries];

namespace {

// A body with a building more than this below it lies on a roof or a bridge; the probe goes down
// to kProbeBottom.
constexpr float kProbeStartDepth = 2.0f;
constexpr float kProbeBottom = -100.0f;

}  // namespace

void CInjuredPeds::Init()
{
    for (CInjuredPedEntry& entry : entries)
        entry = CInjuredPedEntry{};
}

void CInjuredPeds::Shutdown()
{
    Init();
}

void CInjuredPeds::Update()
{
    int32_t index = 0;
    if (!CEventList::FindEventOfType(EVENT_DEAD_PED, index))
        return;
    const CEvent& event = CEventList::events[index];
    if (CPed* ped = CPools::GetPed(static_cast<PoolHandle>(event.entityHandle)))
        AddPed(ped);
    CEventList::ClearEvent(index);
}

void CInjuredPeds::AddPed(CPed* ped)
{
    if (!ped || ped->IsPlayer() || ped->m_nCreator == PED_CREATOR_MISSION || ped->flags.isBurnt ||
        ped->TestPedFlag(PEDFLAG_C5) || !ped->TestPedFlag(PEDFLAG_G1) || ped->physicalFlags.isInWater ||
        ped->m_pStandingOn)
        return;
    for (const CInjuredPedEntry& entry : entries) {
        if (entry.m_pPed == ped)
            return;
    }
    CVector below = ped->matrix.GetPosition();
    below.z -= kProbeStartDepth;
    CCollisionPoint hit;
    CEntity* ground = nullptr;
    // The probe starts 2.0 below the body, so a body at z 10 is tested from z 8 down and the
    // surface it lies on is not hit.
    if (CWorld::CastDown(below, kProbeBottom, hit, ground, true, false, false, false, false, false, nullptr))
        return;
    for (CInjuredPedEntry& entry : entries) {
        if (entry.m_pPed)
            continue;
        // RemovePed leaves old counters behind, so they are reset here, before Watch fills m_pPed.
        entry = CInjuredPedEntry{};
        ped->Watch(entry.m_pPed, ped);
        return;
    }
}

CInjuredPedEntry* CInjuredPeds::FindNearest(float x, float y, float z, float& distance)
{
    // The pass number must equal m_nMedicsArrived, so a body that two or more medics have reached
    // is not returned.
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
            // A body 10 away must be less than 5 above the point; one below the point passes at
            // any distance.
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

int32_t CInjuredPeds::Count()
{
    int32_t count = 0;
    for (const CInjuredPedEntry& entry : entries)
        count += entry.m_pPed != nullptr;
    return count;
}

bool CInjuredPeds::IsAnyUnassigned()
{
    for (const CInjuredPedEntry& entry : entries) {
        if (entry.m_pPed && entry.m_nMedicsAssigned == 0)
            return true;
    }
    return false;
}

void CInjuredPeds::RemovePed(CInjuredPedEntry& entry)
{
    entry.m_pPed = nullptr;
}
