// Evasion, chatting, pay phones and watching. So far a ped told to step aside only looks at what
// comes and takes the state; its clips and heading come with the evasion itself.
#include "peds/Ped.h"

void CPed::SetEvasiveStep(CEntity* entity, int32_t mode)
{
    if (m_nPedState == PED_EVADE_STEP || !IsInControl())
        return;
    if (mode == 0 && (IsPlayer() || !TestPedFlag(PEDFLAG_C1)))
        return;
    SetLookAtEntity(entity, true);
    ClearAim();
    StorePreviousState();
    m_nPedState = PED_EVADE_STEP;
}

void CPed::StepLook()
{}

void CPed::StepChat()
{}

void CPed::LookAtNearbyFemale()
{}

void CPed::LookAtValuableVehicle()
{}

void CPed::EvadeEntity(CEntity*, int32_t)
{}
