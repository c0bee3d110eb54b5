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

// ---- damage, fire and removal ------------------------------------------------------------------

void CVehicle::InflictWeaponDamage(CEntity*, int32_t, float)
{}

void CVehicle::ExtinguishCarFire()
{
    m_pFire = nullptr;
}

bool CVehicle::IsRemovable() const
{
    if (m_nCreationType == VEHICLE_CREATION_MISSION || m_nCreationType == VEHICLE_CREATION_SYSTEM)
        return false;
    if (m_pDriver && m_pDriver->m_nCreator == PED_CREATOR_MISSION)
        return false;
    for (const CPed* passenger : m_apPassengers) {
        if (passenger && passenger->m_nCreator == PED_CREATOR_MISSION)
            return false;
    }
    return true;
}

void CVehicle::ForgetPed(CEntity*)
{}

void CVehicle::OpenDoor(int32_t, int32_t, float)
{}
