#include "peds/Ped.h"

#include <cmath>

#include "core/Timer.h"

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

// ---- damage and falls ------------------------------------------------------------------------------

int32_t CPed::GetLocalDirection(float x, float y) const
{
    constexpr float kTwoPi = 6.28318531f;
    // The heading of the vector (a heading h faces (-sin h, cos h)), against the ped's own.
    float angle = std::atan2(-x, y) - m_fHeading;
    while (angle < 0.0f)
        angle += kTwoPi;
    while (angle >= kTwoPi)
        angle -= kTwoPi;
    return static_cast<int32_t>((angle + kTwoPi / 8.0f) / (kTwoPi / 4.0f)) % 4;
}

void CPed::InflictDamage(CEntity*, int32_t, float amount, int32_t, int32_t)
{
    m_fHealth = amount >= m_fHealth ? 0.0f : m_fHealth - amount;
}

void CPed::StartFall(uint32_t time, int32_t, bool)
{
    m_nPedState = PED_FALL;
    m_nStateTimer = CTimer::timeInMilliseconds + time;
}

void CPed::WarnFriends(CEntity*)
{}
