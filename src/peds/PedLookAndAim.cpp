// Looking and aiming: the look target and its timer. The turning of the head, torso and arms
// (CPedAimJoints) comes with the aiming itself; until then the per-frame steps do nothing.
#include "peds/Ped.h"

#include "core/Timer.h"

void CPed::SetLookAtEntity(CEntity* entity, bool hold)
{
    if (CTimer::timeInMilliseconds <= m_nLookTimer)
        return;
    SetPedFlag(PEDFLAG_A4);
    ClearPedFlag(PEDFLAG_A6);
    Watch(m_pLookEntity, entity);
    m_fLookHeading = kLookingAtEntity;
    m_nLookTimer = 0;
    SetPedFlag(PEDFLAG_A5, hold);
    if (m_nPedState != PED_DRIVING)
        m_aimJoints.jointFlags &= ~CPedAimJoints::kTorsoReserved;
}

void CPed::HoldGazeFor(uint32_t ms)
{
    if (CTimer::timeInMilliseconds > m_nLookTimer)
        m_nLookTimer = CTimer::timeInMilliseconds + ms;
}

void CPed::ClearLookAt()
{}

void CPed::ClearAim()
{}

void CPed::UpdateLook()
{}

void CPed::UpdateLookReturn()
{}

void CPed::UpdateAim()
{}

void CPed::UpdateAimReturn()
{}

void CPed::SetLookAtHeading(float heading, bool hold)
{
    if (CTimer::timeInMilliseconds <= m_nLookTimer)
        return;
    SetPedFlag(PEDFLAG_A4);
    ClearPedFlag(PEDFLAG_A6);
    m_pLookEntity = nullptr;
    m_fLookHeading = heading;
    m_nLookTimer = 0;
    SetPedFlag(PEDFLAG_A5, hold);
    if (m_nPedState != PED_DRIVING)
        m_aimJoints.jointFlags &= ~CPedAimJoints::kTorsoReserved;
}
