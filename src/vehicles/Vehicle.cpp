#include "vehicles/Vehicle.h"

#include "core/Pools.h"
#include "peds/Ped.h"
#include "vehicles/Boat.h"
#include "vehicles/Car.h"
#include "world/EntityWatchPool.h"

CVehicle::CVehicle(uint8_t creationType) : m_nCreationType(creationType)
{
    type = ENTITY_TYPE_VEHICLE;
}

bool CVehicle::CanPedEnter(const CPed* ped) const
{
    switch (m_nDoorLock) {
    case CARLOCK_LOCKED:
    case 4:  // 4 and 5 refuse every ped
    case 5:
        return false;
    case CARLOCK_LOCKED_PLAYER_INSIDE:
        return ped == nullptr || !ped->IsPlayer();
    default:
        return true;
    }
}

void* CVehicle::AllocateFromPool()
{
    return CPools::GetVehiclePool()->New();
}

void CVehicle::FreeToPool(void* vehicle)
{
    CEntityWatchPool::ForgetVariablesIn(vehicle, CPools::CVehiclePool::kSlotSize);
    CPools::GetVehiclePool()->Delete(static_cast<CVehicle*>(vehicle));
}

void* CVehicle::AllocateAtHandle(PoolHandle handle)
{
    return CPools::GetVehiclePool()->NewAt(handle);
}
