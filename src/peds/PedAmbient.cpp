// Ambient actions: short gestures beside the ped's state. So far an action is only recorded, with
// its time; its clips and steps come with the actions themselves.
#include "peds/Ped.h"

#include "peds/PedStats.h"

#include "core/Timer.h"

void CPed::SetAmbientAction(int32_t kind, const uint32_t* duration)
{
    if (!IsInControl())
        return;
    if (kind < 1 || kind > 20) {
        m_nAmbientAction = 0;
        return;
    }
    if (duration)
        m_nAmbientActionTime = CTimer::timeInMilliseconds + *duration;
    m_nAmbientAction = kind;
}

void CPed::StepAmbientAction()
{}

void CPed::ResetTurnRate()
{
    m_fTurnRate = m_pStats ? m_pStats->headingChangeRate : CPedStats().headingChangeRate;
}

void CPed::ResetTurnRateCB(CClipInstance*, void* data)
{
    if (CPed* ped = static_cast<CPed*>(data))
        ped->ResetTurnRate();
}
