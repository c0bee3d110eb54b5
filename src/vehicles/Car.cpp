#include "vehicles/Car.h"

#include "vehicles/HandlingTable.h"
#include "world/World.h"

CCar::CCar(int32_t model, uint8_t creationType) : CVehicle(creationType)
{
    m_pHandling = CHandlingTable::GetEntryForModel(model);
    m_nVehicleKind = VEHICLE_KIND_CAR;
    modelIndex = static_cast<int16_t>(model);
    flags.recordsContacts = true;
}

void CCar::MoveTo(float x, float y, float z)
{
    CWorld::RemoveEntity(this);
    matrix.SetTranslate(x, y, z);
    moveSpeed = CVector();
    turnSpeed = CVector();
    for (float& ratio : m_afSuspensionRatio)
        ratio = 1.0f;
    CWorld::AddEntity(this);
}

void CCar::Fix()
{
    const float grip = m_damageState.m_fBurstTyreGrip;
    m_damageState.Reset();
    m_damageState.m_fBurstTyreGrip = grip;
}

void CCar::BumpCarsOverPed(CPed*)
{}
