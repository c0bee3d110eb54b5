#include "peds/PlayerPed.h"

#include "core/Timer.h"

CPlayerPed::CPlayerPed() : CPed(PEDTYPE_PLAYER1)
{
    modelIndex = 0;
}

void CPlayerPed::StepPersonalityByte(bool)
{}

void CPlayerPed::CancelTimeScaleEffect()
{
    if (m_bTimeScaleActive == 0 || m_nTimeScaleEndTime == 0)
        return;
    m_nTimeScaleEndTime = 0;
    CTimer::timeScale = 1.0f;
}

void CPlayerPed::LeaveAimCameraState()
{
    if (m_nPedState == PED_AIM_FIRST_PERSON)
        GetLinks().ClearCameraAimModeRequest();
}
