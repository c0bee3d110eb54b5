#include "vehicles/Vehicle.h"

#include "core/Pools.h"
#include "loading/ModelInfo.h"
#include "loading/ModelInfoStore.h"
#include "loading/VehicleModelInfo.h"
#include "peds/Ped.h"
#include "vehicles/Boat.h"
#include "vehicles/Car.h"
#include "vehicles/HandlingTable.h"
#include "vehicles/Train.h"
#include "world/EntityWatchPool.h"

CVehicle::CVehicle(uint8_t creationType) : m_nCreationType(creationType)
{
    type = ENTITY_TYPE_VEHICLE;
}

bool CVehicle::HasRoof() const
{
    constexpr uint32_t kOpenTop = 0x2000;
    const CModelInfo* model = CModelInfoStore::GetModelInfo(modelIndex);
    if (!model || model->kind != MODEL_KIND_VEHICLE)
        return true;
    const CHandlingEntry* handling =
        CHandlingTable::GetEntry(static_cast<const CVehicleModelInfo*>(model)->handlingId);
    return !handling || !(handling->m_nModelFlags & kOpenTop);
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
