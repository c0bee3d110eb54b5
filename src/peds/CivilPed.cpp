#include "peds/CivilPed.h"

#include "core/Pools.h"
#include "peds/PlayerPed.h"
#include "peds/PolicePed.h"

// The ped pool's slots are as large as its largest class; a civilian adds nothing to the ped.
static_assert(sizeof(CCivilPed) <= CPools::CPedPool::kSlotSize);

CCivilPed::CCivilPed(int32_t pedType, int32_t modelId) : CPed(pedType)
{
    AssignModel(modelId);
    for (CPed*& nearby : m_apNearbyPeds)
        nearby = nullptr;
}
