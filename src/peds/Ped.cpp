#include "peds/Ped.h"

#include "core/Pools.h"
#include "peds/PlayerPed.h"
#include "vehicles/Vehicle.h"
#include "world/EntityWatchPool.h"
#include "world/World.h"

CPed::CPed(int32_t pedType) : m_nPedType(pedType)
{
    type = ENTITY_TYPE_PED;
    flags.isPedBody = true;
    flags.recordsContacts = true;
}

void CPed::MoveTo(float x, float y, float z)
{
    CWorld::RemoveEntity(this);
    matrix.position = CVector(x, y, z);
    m_aPedFlags[0] &= static_cast<uint8_t>(~0x01);  // off the ground
    m_nStateTimer = 0;
    m_vecDetourPoint = CVector2D();
    maxImpulseEntity = nullptr;
    CWorld::AddEntity(this);
}

// Getting in and out of vehicles plays clips on doors and seats that the vehicles do not have yet;
// until they do, these steps have nothing to move but the seated ped.
void CPed::AbortVehicleEntry()
{}

void CPed::LineUpWithTrainDoor()
{}

void CPed::OpenVehicleDoorStep()
{}

void CPed::StartBeingJacked()
{}

void CPed::UpdateVehicleDoorFromAnim()
{}

void CPed::PlaceInVehicleSeat()
{
    if (!m_pVehicle)
        return;
    matrix.CopyOnlyMatrix(m_pVehicle->matrix);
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
