#include "peds/Ped.h"

#include "core/Pools.h"
#include "peds/PlayerPed.h"
#include "vehicles/Vehicle.h"
#include "world/EntityWatchPool.h"

CPed::CPed(int32_t pedType) : m_nPedType(pedType)
{
    type = ENTITY_TYPE_PED;
    flags.isPedBody = true;
    flags.recordsContacts = true;
}

void CPed::HitByVehicle(CVehicle* vehicle, float)
{
    if (m_nPedState == PED_FALL || m_nPedState == PED_DYING) {
        if (!m_pCollapseEntity || vehicle->status == 0)
            m_pCollapseEntity = vehicle;
    }
}

void* CPed::PoolNew()
{
    return CPools::GetPedPool()->New();
}

void* CPed::PoolNewAtIndex(PoolHandle handle)
{
    return CPools::GetPedPool()->NewAt(handle);
}

void CPed::PoolDelete(void* ped)
{
    CEntityWatchPool::ForgetVariablesIn(ped, CPools::CPedPool::kSlotSize);
    CPools::GetPedPool()->Delete(static_cast<CPed*>(ped));
}

// No ped types, fight moves or door offsets are read yet.
void CPed::Initialise()
{}
