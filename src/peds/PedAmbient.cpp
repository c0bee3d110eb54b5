// Ambient actions: short gestures beside the ped's state. So far an action is recorded with its
// time, and only the turn about, the hands up and the cower end by themselves; the clips and the
// other steps come with the actions themselves.
#include "peds/Ped.h"

#include "peds/PedStats.h"

#include "core/Random.h"
#include "core/Timer.h"

namespace {

// How long each kind lasts when no duration is given, in ms; kind 3 takes 2000 and a random share
// of 3000, and kinds 4 to 7 keep the time they had.
constexpr uint32_t kNoDefaultTime = 0xFFFFFFFF;
constexpr uint32_t kDefaultTimes[21] = {
    kNoDefaultTime, 500,  1000, 2000,           kNoDefaultTime, kNoDefaultTime, kNoDefaultTime,
    kNoDefaultTime, 3500, 5000, 5000,           2000,           5000,           5000,
    3000,           3000, 3000, 3000,           3000,           3000,           2500,
};
constexpr int32_t kLookLeftAndRight = 3;
constexpr int32_t kTurnAbout = 10;
constexpr int32_t kHandsUp = 17;
constexpr int32_t kCower = 18;
constexpr float kPi = 3.14159265f;

}  // namespace

void CPed::SetAmbientAction(int32_t kind, const uint32_t* duration)
{
    if (!IsInControl())
        return;
    if (kind < 1 || kind > 20) {
        m_nAmbientAction = 0;
        return;
    }
    if (duration) {
        m_nAmbientActionTime = CTimer::timeInMilliseconds + *duration;
    } else if (kind == kLookLeftAndRight) {
        m_nAmbientActionTime = CTimer::timeInMilliseconds + 2000 + GetRandomNumber() * 3000 / 32768;
    } else if (kDefaultTimes[kind] != kNoDefaultTime) {
        m_nAmbientActionTime = CTimer::timeInMilliseconds + kDefaultTimes[kind];
    }
    m_nAmbientAction = kind;
}

void CPed::StepAmbientAction()
{
    // The least of the steps the reactions need: the turn about that ends watching an event, and
    // the hands up and the cower before a gunman, each over once its time has passed.
    if (CTimer::timeInMilliseconds <= m_nAmbientActionTime)
        return;
    switch (m_nAmbientAction) {
    case kTurnAbout:
        m_nAmbientAction = 0;
        SetGait(GAIT_WALK);
        m_fHeading += kPi;
        if (m_nPedState == PED_REACT_TO_EVENT)
            EndEventReaction();
        break;
    case kHandsUp:
    case kCower:
        m_nAmbientAction = 0;
        m_nAmbientActionTime = 0;
        break;
    default:
        break;
    }
}

void CPed::ResetTurnRate()
{
    m_fTurnRate = m_pStats ? m_pStats->headingChangeRate : CPedStats().headingChangeRate;
}

void CPed::ResetTurnRateCB(CClipInstance*, void* data)
{
    if (CPed* ped = static_cast<CPed*>(data))
        ped->ResetTurnRate();
}
