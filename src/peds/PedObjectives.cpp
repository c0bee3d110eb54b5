// A ped's objectives: what it has been told to do, the one it goes back to, and the giving of
// objectives that need no target; and the objective's step. Objectives with a target and the
// step come with the objectives themselves.
#include "peds/Ped.h"

#include <cmath>

#include "core/General.h"

namespace {

constexpr uint8_t kFlagD6ObjectiveFinished = 0x40;  // byte 3 (D)
constexpr uint8_t kFlagG3WanderWhenInControl = 0x08;  // byte 6 (G)

bool IsWorthGoingBackTo(int32_t objective)
{
    switch (objective) {
    case 0:
    case 1:
    case 3:
    case 4:
    case 5:
    case 6:
    case 16:
    case 17:
    case 18:
    case 19:
    case 20:
        return true;
    default:
        return objective >= 23 && objective <= 34;
    }
}

}  // namespace

bool CPed::IsTemporaryObjective(int32_t objective)
{
    return objective == OBJ_LEAVE_VEHICLE || objective == OBJ_ENTER_VEHICLE_AS_PASSENGER ||
           objective == OBJ_ENTER_VEHICLE_AS_DRIVER || objective == OBJ_SET_LEADER;
}

void CPed::StorePreviousObjective()
{
    if (m_nPendingObjective != m_nObjective && IsWorthGoingBackTo(m_nObjective))
        m_nPendingObjective = m_nObjective;
}

void CPed::GiveObjective(int32_t objective)
{
    if (m_nPedState == PED_DYING || m_nPedState == PED_DEAD)
        return;
    if (m_nPendingObjective != OBJ_NONE && m_nPendingObjective == objective)
        return;  // already queued
    m_nObjectiveTimer = 0;
    if (objective == OBJ_NONE) {
        const bool aboutAVehicle = m_nObjective == OBJ_LEAVE_VEHICLE ||
                                   m_nObjective == OBJ_ENTER_VEHICLE_AS_PASSENGER ||
                                   m_nObjective == OBJ_ENTER_VEHICLE_AS_DRIVER;
        if (aboutAVehicle && !IsInControl()) {
            m_aPedFlags[6] |= kFlagG3WanderWhenInControl;
            return;
        }
        m_nObjective = OBJ_NONE;
        m_nPendingObjective = OBJ_NONE;
        return;
    }
    if (objective == m_nObjective)
        return;  // an objective without data given again changes nothing
    m_aPedFlags[3] &= static_cast<uint8_t>(~kFlagD6ObjectiveFinished);
    if (IsTemporaryObjective(m_nObjective)) {
        m_nPendingObjective = objective;  // taken up when the temporary one ends
    } else {
        StorePreviousObjective();
        m_nObjective = objective;
    }
    if (objective == OBJ_HAIL_TAXI) {
        m_nAmbientActionTime = 0;
        GoIdle();
        m_nGait = GAIT_STILL;
    }
}

void CPed::GiveObjectiveOnEntity(int32_t, CEntity*)
{}

void CPed::PursueObjective()
{}

void CPed::TurnTowardsLookTarget()
{}

bool CPed::IsFacingPoint(const CEntity* entity, float tolerance) const
{
    constexpr float kTwoPi = 6.28318531f;
    constexpr float kRadiansPerDegree = 3.14159265f / 180.0f;
    const auto fold = [](float angle) {
        angle = std::fmod(angle, kTwoPi);
        return angle < 0.0f ? angle + kTwoPi : angle;
    };
    const CVector& target = entity->matrix.GetPosition();
    const CVector& at = matrix.GetPosition();
    const float towards = fold(AngleBetweenPointsDeg(target.x, target.y, at.x, at.y) * kRadiansPerDegree);
    const float difference = std::fabs(towards - fold(m_fHeading));
    return difference < tolerance || difference > kTwoPi - tolerance;
}
