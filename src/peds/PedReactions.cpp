// Reactions to threats, attacks and events. Not built yet.
#include "peds/Ped.h"

#include "anim/ClipIds.h"
#include "anim/ClumpClips.h"
#include "core/Timer.h"

// The reaction's own step (the walk to the point, the look, the cower) comes with the reactions;
// so far the ped takes up what it did once the reaction's time is up.
void CPed::StepEventReaction()
{
    if (m_nChatTime != 0 && m_nChatTime < CTimer::timeInMilliseconds) {
        m_nChatTime = 0;
        ReturnToStoredState();
    }
}

void CPed::ReactToBeingAimedAt(CPed*)
{}

void CPed::WarnFriends(CEntity*)
{}

void CPed::ReactToAttackingPed(CEntity*)
{}

void CPed::SetEventReaction(int32_t kind, float x, float y, float radius, uint32_t duration, float value)
{
    if (!IsInControl() || m_nCreator == PED_CREATOR_MISSION)
        return;
    StorePreviousState();
    ClearPedFlag(PEDFLAG_C7);
    m_nPedState = PED_REACT_TO_EVENT;
    m_nChatTime = CTimer::timeInMilliseconds + static_cast<uint16_t>(duration);
    m_nEventKind = kind;
    m_vecEventPoint = CVector2D(x, y);
    m_fSeekRadius = radius;
    m_fEventValue = value;
    if (kind < 18) {
        if (kit::Clump* clump = GetClump())
            BlendInClip(clump, 0, CLIP_HANDSCOWER, 4.0f);
    } else {
        m_nLookTimer = 0;
    }
}
