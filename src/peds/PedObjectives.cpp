// A ped's objectives: what it has been told to do, the one it goes back to, and the giving of
// objectives that need no target; and the objective's step. Objectives with a target and the
// step come with the objectives themselves.
#include "peds/Ped.h"

#include <cmath>

#include "core/General.h"
#include "core/Pad.h"
#include "core/Timer.h"
#include "vehicles/Vehicle.h"

namespace {

constexpr uint8_t kFlagD6ObjectiveFinished = 0x40;  // byte 3 (D)
constexpr uint8_t kFlagG3WanderWhenInControl = 0x08;  // byte 6 (G)
constexpr uint32_t kMissionPassengerWait = 14000;      // ms a mission ped waits to board the player's car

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

// For a new objective 14 or 15 given on a vehicle: the old objectives worth going back to once
// the ped is in (13 and 26 keep any).
bool IsWorthGoingBackToAfterBoarding(int32_t objective)
{
    return IsWorthGoingBackTo(objective) || objective == 8 || objective == 12 || objective == 13;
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

void CPed::GiveObjectiveOnEntity(int32_t objective, CEntity* target)
{
    const bool boarding = objective == OBJ_ENTER_VEHICLE_AS_PASSENGER || objective == OBJ_ENTER_VEHICLE_AS_DRIVER;
    if (!boarding && objective != OBJ_LEAVE_VEHICLE)
        return;
    if (m_nPedState == PED_DYING || m_nPedState == PED_DEAD)
        return;
    if (m_nPendingObjective != OBJ_NONE && m_nPendingObjective == objective)
        return;  // already queued
    // These objectives are about a vehicle; any other target (or none) gives nothing to go to.
    if (target == this || target == nullptr || target->type != ENTITY_TYPE_VEHICLE)
        return;
    CVehicle* vehicle = static_cast<CVehicle*>(target);
    m_nObjectiveTimer = 0;
    if (objective == m_nObjective && (objective == OBJ_LEAVE_VEHICLE || m_pObjectiveVehicle == vehicle))
        return;  // the same again
    if (objective == OBJ_LEAVE_VEHICLE && m_bInVehicle == 0)
        return;
    m_aPedFlags[3] &= static_cast<uint8_t>(~kFlagD6ObjectiveFinished);
    // Every one of them is temporary, so it is never queued behind a running temporary one.
    if (objective != m_nObjective) {
        if (!boarding || IsWorthGoingBackToAfterBoarding(m_nObjective))
            m_nPendingObjective = m_nObjective;
        m_nObjective = objective;
    }

    if (!boarding) {
        Watch(m_pObjectiveVehicle, vehicle);
        return;
    }
    if (m_nGait == GAIT_STILL)
        m_nGait = GAIT_RUN;
    if (!IsPlayer() && vehicle->m_nVehicleKind == VEHICLE_KIND_BOAT) {
        RestorePreviousObjective();  // only the player boards boats this way
        return;
    }
    Watch(m_pObjectiveVehicle, vehicle);
    Watch(m_pSeekEntity, static_cast<CEntity*>(vehicle));
    m_vecSeekPoint = CVector();
    const bool waitForPlayer = vehicle->status == STATUS_PLAYER_DISABLED || CPad::ForIndex(0)->DisabledFlags != 0;
    if (m_nObjective == OBJ_ENTER_VEHICLE_AS_PASSENGER && m_nCreator == PED_CREATOR_MISSION && waitForPlayer) {
        if (CTimer::timeInMilliseconds > m_nObjectiveTimer)
            m_nObjectiveTimer = CTimer::timeInMilliseconds + kMissionPassengerWait;
    } else {
        m_nObjectiveTimer = 0;
    }
}

void CPed::ClearObjective()
{
    constexpr uint8_t kFlagF0WanderAfterLeaving = 0x01;  // byte 5 (F)
    constexpr uint8_t kFlagH3ClearWhenInControl = 0x08;  // byte 7 (H)
    if (!IsInControl() && m_nPedState != PED_DRIVING) {
        m_aPedFlags[7] |= kFlagH3ClearWhenInControl;
        return;
    }
    m_nObjective = OBJ_NONE;
    if (m_nPedState != PED_DRIVING) {
        GoIdle();
        m_nGait = GAIT_STILL;
        return;
    }
    if (m_pVehicle && m_pVehicle->m_pDriver != this) {
        m_aPedFlags[5] |= kFlagF0WanderAfterLeaving;
        GiveObjectiveOnEntity(OBJ_LEAVE_VEHICLE, m_pVehicle);
    }
}

void CPed::RestorePreviousObjective()
{
    if (m_nObjective == OBJ_NONE)
        return;
    const bool aboutAVehicle = m_nObjective == OBJ_LEAVE_VEHICLE || m_nObjective == OBJ_ENTER_VEHICLE_AS_PASSENGER ||
                               m_nObjective == OBJ_ENTER_VEHICLE_AS_DRIVER;
    if (!aboutAVehicle)
        m_pObjectiveEntity = nullptr;
    if (m_nObjective == 6) {  // a timed wait ends by getting out
        m_nObjective = OBJ_NONE;
        if (m_pVehicle)
            GiveObjectiveOnEntity(OBJ_LEAVE_VEHICLE, m_pVehicle);
    } else {
        m_nObjective = m_nPendingObjective;
        m_nPendingObjective = OBJ_NONE;
    }
    m_aPedFlags[3] &= static_cast<uint8_t>(~kFlagD6ObjectiveFinished);
}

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
