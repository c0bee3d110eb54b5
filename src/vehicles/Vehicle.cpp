#include "vehicles/Vehicle.h"

#include "core/Pools.h"
#include "loading/ModelInfo.h"
#include "loading/ModelInfoStore.h"
#include "loading/VehicleModelInfo.h"
#include "peds/Ped.h"
#include "peds/Population.h"
#include "vehicles/Boat.h"
#include "vehicles/Car.h"
#include "vehicles/HandlingTable.h"
#include "vehicles/Train.h"
#include "world/EntityWatchPool.h"
#include "world/World.h"

CVehicle::CVehicle(uint8_t creationType) : m_nCreationType(creationType)
{
    type = ENTITY_TYPE_VEHICLE;
}

const CHandlingEntry* CVehicle::GetHandling() const
{
    if (m_pHandling)
        return m_pHandling;
    const CModelInfo* model = CModelInfoStore::GetModelInfo(modelIndex);
    if (!model || model->kind != MODEL_KIND_VEHICLE)
        return nullptr;
    return CHandlingTable::GetEntry(static_cast<const CVehicleModelInfo*>(model)->handlingId);
}

bool CVehicle::HasRoof() const
{
    constexpr uint32_t kOpenTop = 0x2000;
    const CHandlingEntry* handling = GetHandling();
    return !handling || !(handling->m_nModelFlags & kOpenTop);
}

void CVehicle::RemoveDriver()
{
    if (status != STATUS_WRECKED)  // a wreck stays one
        status = STATUS_ABANDONED;
    m_pDriver = nullptr;
}

void CVehicle::SetDriver(CPed* ped)
{
    m_pDriver = ped;
    if (ped)
        ped->WatchPointer(reinterpret_cast<CEntity**>(&m_pDriver));
}

void CVehicle::RemovePassenger(CPed* ped)
{
    const int32_t seats = m_nVehicleKind == VEHICLE_KIND_TRAIN ? kPassengerSeats : m_nMaxPassengers;
    for (int32_t seat = 0; seat < seats && seat < kPassengerSeats; seat++) {
        if (m_apPassengers[seat] == ped) {
            m_apPassengers[seat] = nullptr;
            if (m_nPassengerCount > 0)
                m_nPassengerCount--;
            return;
        }
    }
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

void CVehicle::BlowUp(CEntity*)
{}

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

void CVehicle::DestroyWithOccupants(CVehicle* vehicle)
{
    if (CPed* driver = vehicle->m_pDriver)
        CPopulation::RemovePed(driver);
    for (CPed* passenger : vehicle->m_apPassengers) {
        if (passenger)
            CPopulation::RemovePed(passenger);
    }
    CWorld::RemoveEntity(vehicle);
    delete vehicle;
}

void CVehicle::ForgetPed(CEntity*)
{}

void CVehicle::OpenDoor(int32_t, int32_t, float)
{}
