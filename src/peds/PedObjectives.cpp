// A ped's objectives: the giving operations with what each stores, the one remembered objective
// and the queue behind a temporary one, the objective timer, clearing and restoring, the leader
// and the follow-the-leader step, and the stepping along a script route. The objective's
// per-frame step is in PedObjectiveStep.cpp.
#include "peds/Ped.h"

#include <cmath>
#include <cstdio>

#include "core/Debug.h"
#include "core/General.h"
#include "core/Pad.h"
#include "core/Random.h"
#include "core/Timer.h"
#include "gameplay/Weapon.h"
#include "peds/PedRoutes.h"
#include "vehicles/Vehicle.h"
#include "vehicles/VehicleKind.h"

namespace {

constexpr uint32_t kMissionPassengerWait = 14000;  // ms a mission ped waits to board the player's car
constexpr uint32_t kSolicitTime = 10000;           // ms a solicit goes on before the ped gives up
constexpr uint32_t kBusLeaveStagger = 1200;        // ms between a bus's passengers getting off
constexpr float kGuardRadius = 5.0f;
constexpr float kPointArrival = 0.5f;              // a go-to-point objective arrives within this
constexpr float kLeaderReach = 30.0f;              // a follower farther than this loses its leader
constexpr uint32_t kFollowerHuntTime = 8000;       // ms a follower hunts its leader's enemy

// Route modes of objective 27 and the places in m_aRoutePoint.
constexpr int16_t kRouteOnce = 1;
constexpr int16_t kRouteBackAndForth = 2;
constexpr int16_t kRouteLoop = 3;
enum : int32_t
{
    kRouteFirst,
    kRouteOffset,
    kRouteMode,
    kRouteStep,
};

bool HasPassed(uint32_t time)
{
    return CTimer::timeInMilliseconds > time;
}

bool IsDyingOrDead(const CPed& ped)
{
    return ped.m_nPedState == PED_DYING || ped.m_nPedState == PED_DEAD;
}

// The objective number lies within eObjective; any other (a script's or a save's) is refused.
bool IsKnownObjective(int32_t objective, const char* operation)
{
    if (objective >= OBJ_NONE && objective < OBJ_COUNT)
        return true;
    char text[96];
    std::snprintf(text, sizeof(text), "Unknown objective %d, %s, PedObjectives", static_cast<int>(objective),
                  operation);
    ReportError(text);
    return false;
}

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
// the ped is in.
bool IsWorthGoingBackToAfterBoarding(int32_t objective)
{
    return IsWorthGoingBackTo(objective) || objective == 8 || objective == 12 || objective == 13;
}

// The objectives whose target is a ped, and those whose target is a vehicle.
bool TakesPedTarget(int32_t objective)
{
    return (objective >= OBJ_KILL_PED_ON_FOOT && objective <= OBJ_FOLLOW_IN_FORMATION) ||
           objective == OBJ_FIGHT_PED || objective == OBJ_SET_LEADER || objective == OBJ_PUNCH_AND_FLEE;
}

bool TakesVehicleTarget(int32_t objective)
{
    return (objective >= OBJ_LEAVE_VEHICLE && objective <= OBJ_ENTER_VEHICLE_AS_DRIVER) ||
           objective == OBJ_DESTROY_VEHICLE || objective == OBJ_SOLICIT || objective == OBJ_WAIT_AT_VEHICLE ||
           objective == OBJ_LEAVE_VEHICLE_AND_FLEE;
}

bool IsGoToPoint(int32_t objective)
{
    return objective >= OBJ_GO_TO_POINT_ANY_MEANS && objective <= OBJ_RUN_TO_POINT;
}

// The common start of the giving operations: a known objective, for a ped that is not dying or
// dead and has not got it queued already.
bool MayGive(const CPed& ped, int32_t objective, const char* operation)
{
    if (!IsKnownObjective(objective, operation) || IsDyingOrDead(ped))
        return false;
    return ped.m_nPendingObjective == OBJ_NONE || ped.m_nPendingObjective != objective;
}

// Placing a new objective: queued behind a running temporary one, else it replaces the running
// objective, which is remembered when it is worth going back to.
void PlaceObjective(CPed& ped, int32_t objective)
{
    if (CPed::IsTemporaryObjective(ped.m_nObjective)) {
        ped.m_nPendingObjective = objective;  // taken up when the temporary one ends
    } else if (objective != ped.m_nObjective) {
        ped.StorePreviousObjective();
        ped.m_nObjective = objective;
    }
}

float HorizontalDistance(const CVector& a, const CVector& b)
{
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y));
}

}  // namespace

// ---- the timer and the remembering rules ----------------------------------------------------------

void CPed::SetObjectiveTimer(uint32_t ms)
{
    if (ms == 0)
        m_nObjectiveTimer = 0;
    else if (HasPassed(m_nObjectiveTimer))
        m_nObjectiveTimer = CTimer::timeInMilliseconds + ms;
}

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

void CPed::StorePreviousObjectiveForVehicle(int32_t newObjective)
{
    if (newObjective == OBJ_ENTER_VEHICLE_AS_PASSENGER || newObjective == OBJ_ENTER_VEHICLE_AS_DRIVER) {
        if (IsWorthGoingBackToAfterBoarding(m_nObjective))
            m_nPendingObjective = m_nObjective;
    } else if (newObjective == OBJ_LEAVE_VEHICLE || newObjective == OBJ_SET_LEADER) {
        m_nPendingObjective = m_nObjective;
    }
}

// ---- giving -------------------------------------------------------------------------------------

void CPed::GiveObjective(int32_t objective)
{
    if (!MayGive(*this, objective, "GiveObjective"))
        return;
    m_nObjectiveTimer = 0;
    if (objective == OBJ_NONE) {
        const bool aboutAVehicle = m_nObjective == OBJ_LEAVE_VEHICLE ||
                                   m_nObjective == OBJ_ENTER_VEHICLE_AS_PASSENGER ||
                                   m_nObjective == OBJ_ENTER_VEHICLE_AS_DRIVER;
        if (aboutAVehicle && !IsInControl()) {
            SetPedFlag(PEDFLAG_G3);  // wanders again once the vehicle action is over
            return;
        }
        m_nObjective = OBJ_NONE;
        m_nPendingObjective = OBJ_NONE;
        return;
    }
    if (objective == m_nObjective)
        return;  // an objective without data given again changes nothing
    ClearPedFlag(PEDFLAG_D6);
    PlaceObjective(*this, objective);
    if (objective == OBJ_HAIL_TAXI) {
        m_nAmbientActionTime = 0;
        GoIdle();
        m_nGait = GAIT_STILL;
    }
}

void CPed::GiveObjectiveOnEntity(int32_t objective, CEntity* target)
{
    if (!MayGive(*this, objective, "GiveObjectiveOnEntity") || target == this)
        return;
    // A target of the wrong kind, or none (a script's handle of a ped that is gone), gives the
    // objective nothing to go to.
    if (TakesPedTarget(objective) && (!target || target->type != ENTITY_TYPE_PED))
        return;
    if (TakesVehicleTarget(objective) && (!target || target->type != ENTITY_TYPE_VEHICLE))
        return;
    if (objective == OBJ_WAIT_IN_VEHICLE_THEN_LEAVE)
        return;  // its time is given through the other form
    m_nObjectiveTimer = 0;

    if (objective == m_nObjective) {
        bool same = false;
        switch (objective) {
        case OBJ_LEAVE_VEHICLE:
        case OBJ_LEAVE_VEHICLE_AND_FLEE:
            same = true;
            break;
        case OBJ_ENTER_VEHICLE_AS_PASSENGER:
        case OBJ_ENTER_VEHICLE_AS_DRIVER:
        case OBJ_DESTROY_VEHICLE:
        case OBJ_SOLICIT:
        case OBJ_WAIT_AT_VEHICLE:
            same = m_pObjectiveVehicle == target;
            break;
        case OBJ_KILL_PED_ON_FOOT:
        case OBJ_KILL_PED_ANY_MEANS:
        case OBJ_GO_TO_PED:
        case OBJ_FOLLOW_IN_FORMATION:
        case OBJ_GO_TO_POINT_ANY_MEANS:
        case OBJ_FIGHT_PED:
            same = m_pObjectiveEntity == target;
            break;
        case OBJ_SET_LEADER:
            same = m_pLeader == target;
            break;
        default:
            break;
        }
        if (same)
            return;
    }
    if (objective == OBJ_LEAVE_VEHICLE && m_bInVehicle == 0)
        return;
    ClearPedFlag(PEDFLAG_D6);

    const bool temporary = IsTemporaryObjective(objective);
    if (IsTemporaryObjective(m_nObjective) && !temporary) {
        m_nPendingObjective = objective;  // waits for the temporary one to end
    } else if (objective != m_nObjective) {
        if (temporary)
            StorePreviousObjectiveForVehicle(objective);
        else
            StorePreviousObjective();
        m_nObjective = objective;
    }

    CVehicle* vehicle = target && target->type == ENTITY_TYPE_VEHICLE ? static_cast<CVehicle*>(target) : nullptr;
    switch (objective) {
    case OBJ_KILL_PED_ON_FOOT:
    case OBJ_KILL_PED_ANY_MEANS:
    case OBJ_PUNCH_AND_FLEE:
        m_pNextPathNode = nullptr;
        ClearPedFlag(PEDFLAG_D5);
        Watch(m_pObjectiveEntity, target);
        m_vecSeekPoint = CVector();
        Watch(m_pLookEntity, target);
        break;
    case OBJ_FLEE_PED:
    case OBJ_FLEE_PED_ALWAYS:
    case OBJ_GO_TO_PED:
    case OBJ_FIGHT_PED:
        Watch(m_pObjectiveEntity, target);
        m_vecSeekPoint = CVector();
        break;
    case OBJ_FOLLOW_IN_FORMATION:
        Watch(m_pObjectiveEntity, target);
        SetFollowFormation(1);
        break;
    case OBJ_LEAVE_VEHICLE:
    case OBJ_LEAVE_VEHICLE_AND_FLEE:
        Watch(m_pObjectiveVehicle, vehicle);
        // A bus lets its passengers off one at a time, by seat.
        if (vehicle->m_bPassengersAnySeat && m_nWaitTime == 0) {
            for (int32_t seat = 0; seat < CVehicle::kPassengerSeats; seat++) {
                if (vehicle->m_apPassengers[seat] == this) {
                    m_nWaitTime = CTimer::timeInMilliseconds + static_cast<uint32_t>(seat) * kBusLeaveStagger;
                    break;
                }
            }
        }
        break;
    case OBJ_ENTER_VEHICLE_AS_PASSENGER:
    case OBJ_ENTER_VEHICLE_AS_DRIVER:
        if (m_nGait == GAIT_STILL)
            m_nGait = GAIT_RUN;
        if (!IsPlayer() && vehicle->m_nVehicleKind == VEHICLE_KIND_BOAT) {
            RestorePreviousObjective();  // only the player boards boats this way
            return;
        }
        [[fallthrough]];
    case OBJ_DESTROY_VEHICLE:
    case OBJ_SOLICIT:
    case OBJ_WAIT_AT_VEHICLE: {
        Watch(m_pObjectiveVehicle, vehicle);
        Watch(m_pSeekEntity, target);
        m_vecSeekPoint = CVector();
        if (objective == OBJ_SOLICIT) {
            m_nObjectiveTimer = CTimer::timeInMilliseconds + kSolicitTime;
            break;
        }
        const bool waitForPlayer =
            vehicle->status == STATUS_PLAYER_DISABLED || CPad::ForIndex(0)->DisabledFlags != 0;
        if (m_nObjective == OBJ_ENTER_VEHICLE_AS_PASSENGER && m_nCreator == PED_CREATOR_MISSION && waitForPlayer)
            SetObjectiveTimer(kMissionPassengerWait);
        else
            m_nObjectiveTimer = 0;
        break;
    }
    case OBJ_SET_LEADER:
        SetLeader(static_cast<CPed*>(target));
        RestorePreviousObjective();
        break;
    default:
        break;
    }
}

void CPed::GiveObjectiveOnEntity(int32_t objective, uint32_t ms)
{
    if (objective != OBJ_WAIT_IN_VEHICLE_THEN_LEAVE) {
        GiveObjectiveOnEntity(objective, static_cast<CEntity*>(nullptr));
        return;
    }
    if (!MayGive(*this, objective, "GiveObjectiveOnEntity"))
        return;
    m_nObjectiveTimer = 0;
    ClearPedFlag(PEDFLAG_D6);
    PlaceObjective(*this, objective);
    SetObjectiveTimer(ms);
}

void CPed::GiveObjectiveToPoint(int32_t objective, float x, float y, float z)
{
    if (!MayGive(*this, objective, "GiveObjectiveToPoint"))
        return;
    const CVector point(x, y, z);
    m_nObjectiveTimer = 0;
    if (objective == m_nObjective) {
        if (objective == OBJ_GUARD_SPOT && m_vecObjectiveTarget.point == point &&
            m_vecObjectiveTarget.radius == kGuardRadius)
            return;
        if (IsGoToPoint(objective) && m_vecObjectivePoint == point && m_fSeekRadius == kPointArrival)
            return;
    }
    ClearPedFlag(PEDFLAG_D6);
    // A ped already standing at the point is not sent there; the point is stored all the same.
    const bool arrived = IsGoToPoint(objective) && HorizontalDistance(matrix.GetPosition(), point) < kPointArrival;
    if (!arrived)
        PlaceObjective(*this, objective);
    if (objective == OBJ_GUARD_SPOT) {
        m_vecObjectiveTarget.point = point;
        m_vecObjectiveTarget.radius = kGuardRadius;
        m_nGait = GAIT_STILL;
    } else if (IsGoToPoint(objective)) {
        SetPedFlag(PEDFLAG_B5, objective == OBJ_RUN_TO_POINT);
        m_pNextPathNode = nullptr;
        m_vecObjectivePoint = point;
        m_vecSeekPoint = point;
        m_fSeekRadius = kPointArrival;
        SetPedFlag(PEDFLAG_D5);
    }
}

void CPed::GiveObjectiveToPointWithRadius(int32_t objective, float x, float y, float z, float radius)
{
    if (!MayGive(*this, objective, "GiveObjectiveToPointWithRadius"))
        return;
    const CVector point(x, y, z);
    m_nObjectiveTimer = 0;
    if (objective == m_nObjective) {
        if (objective == OBJ_GUARD_SPOT && m_vecObjectiveTarget.point == point &&
            m_vecObjectiveTarget.radius == radius)
            return;
        if (IsGoToPoint(objective) && m_vecObjectivePoint == point && m_fSeekRadius == radius)
            return;
    }
    ClearPedFlag(PEDFLAG_D6);
    PlaceObjective(*this, objective);
    if (objective == OBJ_GUARD_SPOT) {
        m_vecObjectiveTarget.point = point;
        m_vecObjectiveTarget.radius = radius;
    } else if (IsGoToPoint(objective)) {
        m_pNextPathNode = nullptr;
        m_vecObjectivePoint = point;
        m_vecSeekPoint = point;
        m_fSeekRadius = radius;
        SetPedFlag(PEDFLAG_D5);
    }
}

// ---- routes -------------------------------------------------------------------------------------

void CPed::GiveObjectiveFollowRoute(int32_t objective, int16_t routeId, int16_t routeMode)
{
    if (!MayGive(*this, objective, "GiveObjectiveFollowRoute"))
        return;
    if (objective == OBJ_FOLLOW_ROUTE && CPedRoutes::FindRouteStart(routeId) < 0) {
        ReportError("Route without points, GiveObjectiveFollowRoute, PedObjectives");
        return;
    }
    m_nObjectiveTimer = 0;
    if (objective == m_nObjective && objective == OBJ_FOLLOW_ROUTE && m_nRouteId == routeId &&
        m_aRoutePoint[kRouteMode] == routeMode)
        return;
    ClearPedFlag(PEDFLAG_D6);
    PlaceObjective(*this, objective);
    if (objective == OBJ_FOLLOW_ROUTE)
        SetFollowRoute(routeId, routeMode);
}

void CPed::SetFollowRoute(int16_t routeId, int16_t routeMode)
{
    m_nRouteId = routeId;
    m_aRoutePoint[kRouteFirst] = CPedRoutes::FindRouteStart(routeId);
    m_aRoutePoint[kRouteOffset] = 0;
    m_aRoutePoint[kRouteMode] = routeMode;
    m_aRoutePoint[kRouteStep] = 1;
    m_nObjective = OBJ_FOLLOW_ROUTE;
    const int16_t next = GetNextRoutePoint();
    if (next == kNoRoutePoint) {
        // Nothing beyond the first point: the route is walked already.
        SetPedFlag(PEDFLAG_D6);
        SetPedFlag(PEDFLAG_D7);
        return;
    }
    m_vecObjectivePoint = CPedRoutes::GetRoutePoint(next);
}

int16_t CPed::GetNextRoutePoint()
{
    // Only a record of this route, within the table, is an answer; past the route's end the mode
    // decides, and what it gives is checked again.
    const auto pointOf = [this]() -> int16_t {
        const int32_t i = m_aRoutePoint[kRouteFirst] + m_aRoutePoint[kRouteOffset] + m_aRoutePoint[kRouteStep];
        if (i < 0 || i >= CPedRoutes::kMaxPoints || CPedRoutes::GetRouteId(static_cast<int16_t>(i)) != m_nRouteId)
            return kNoRoutePoint;
        return static_cast<int16_t>(i);
    };
    const int16_t next = pointOf();
    if (next != kNoRoutePoint)
        return next;
    switch (m_aRoutePoint[kRouteMode]) {
    case kRouteBackAndForth:
        m_aRoutePoint[kRouteStep] = static_cast<int16_t>(-m_aRoutePoint[kRouteStep]);
        return pointOf();
    case kRouteLoop:
        m_aRoutePoint[kRouteOffset] = -1;
        return pointOf();
    case kRouteOnce:
    default:
        return kNoRoutePoint;
    }
}

bool CPed::HasReachedRoutePoint(float radius)
{
    if (HorizontalDistance(matrix.GetPosition(), m_vecObjectivePoint) >= radius)
        return false;
    m_aRoutePoint[kRouteOffset] = static_cast<int16_t>(m_aRoutePoint[kRouteOffset] + m_aRoutePoint[kRouteStep]);
    return true;
}

// ---- clearing and restoring ---------------------------------------------------------------------

void CPed::ClearObjective()
{
    if (!IsInControl() && m_nPedState != PED_DRIVING) {
        SetPedFlag(PEDFLAG_H3);  // cleared once the ped is back in control
        return;
    }
    m_nObjective = OBJ_NONE;
    if (m_nPedState != PED_DRIVING) {
        GoIdle();
        m_nGait = GAIT_STILL;
        return;
    }
    if (m_pVehicle && m_pVehicle->m_pDriver != this) {
        SetPedFlag(PEDFLAG_F0);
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
    if (m_nObjective == OBJ_WAIT_IN_VEHICLE_THEN_LEAVE) {  // a timed wait ends by getting out
        m_nObjective = OBJ_NONE;
        if (m_pVehicle)
            GiveObjectiveOnEntity(OBJ_LEAVE_VEHICLE, m_pVehicle);
    } else {
        m_nObjective = m_nPendingObjective;
        m_nPendingObjective = OBJ_NONE;
    }
    ClearPedFlag(PEDFLAG_D6);
}

// ---- the leader ---------------------------------------------------------------------------------

void CPed::SetLeader(CPed* leader)
{
    CPed* old = m_pLeader;
    Watch(m_pLeader, leader);
    // The old leader forgets this ped's watch on it, so that it cannot null the field later.
    if (old && old != leader)
        old->DropStaleWatchers();
}

void CPed::ClearLeader()
{
    if (!m_pLeader)
        return;
    SetLeader(nullptr);
    if (IsInControl()) {
        GiveObjective(OBJ_NONE);
        if (m_nCreator == PED_CREATOR_MISSION)
            GoIdle();
        else
            StartWanderPath(GetRandomNumber() * 8 / 32768);
    } else if (m_nObjective != OBJ_NONE) {
        SetPedFlag(PEDFLAG_H3);
    }
}

void CPed::FollowLeader()
{
    CPed* leader = m_pLeader;
    if (!leader || m_nObjectiveTimer >= CTimer::timeInMilliseconds)
        return;

    // 2. Too far behind: the leader is lost.
    const CEntity* leaderAt = leader->m_bInVehicle && leader->m_pVehicle ? static_cast<CEntity*>(leader->m_pVehicle)
                                                                         : static_cast<CEntity*>(leader);
    if ((leaderAt->matrix.GetPosition() - matrix.GetPosition()).Magnitude() > kLeaderReach) {
        if (IsInControl()) {
            GiveObjective(OBJ_NONE);
            GoIdle();
            m_nGait = GAIT_STILL;
        }
        SetLeader(nullptr);
        return;
    }

    // 3. Not in control: only a seated follower gets out to follow on foot.
    if (!IsInControl()) {
        if (m_nPedState != PED_DRIVING || !m_bInVehicle || !m_pVehicle)
            return;
        if (leader->m_bInVehicle && leader->m_nPedState != PED_EXIT_VEHICLE)
            return;
        if (m_nObjective == OBJ_WAIT_IN_VEHICLE_THEN_LEAVE || m_nObjective == OBJ_LEAVE_VEHICLE)
            return;
        const bool leaderBoards = leader->m_nObjective == OBJ_ENTER_VEHICLE_AS_PASSENGER ||
                                  leader->m_nObjective == OBJ_ENTER_VEHICLE_AS_DRIVER;
        if (leaderBoards && (leader->m_pObjectiveVehicle == m_pVehicle || leader->m_pVehicle == m_pVehicle))
            return;
        GiveObjectiveOnEntity(OBJ_LEAVE_VEHICLE, m_pVehicle);
        return;
    }

    // 4. In control.
    if (m_nAmbientAction == 16)
        CatchUpWithLeaderUnseen();
    if (leader->m_nPedState == PED_DEAD) {
        SetLeader(nullptr);
        GiveObjective(OBJ_FLEE_ON_FOOT);
        return;
    }

    // 5. A leader on foot (not about to drive off).
    if (!leader->m_bInVehicle && leader->m_nObjective != OBJ_ENTER_VEHICLE_AS_DRIVER) {
        if (m_bInVehicle) {
            if (m_nObjective != OBJ_WAIT_IN_VEHICLE_THEN_LEAVE && m_nObjective != OBJ_LEAVE_VEHICLE && m_pVehicle)
                GiveObjectiveOnEntity(OBJ_LEAVE_VEHICLE, m_pVehicle);
            return;
        }
        if (m_nObjective == OBJ_ENTER_VEHICLE_AS_PASSENGER) {
            RestorePreviousObjective();
            ReturnToStoredState();
        }
        if (m_nPedType == PEDTYPE_PROSTITUTE && m_nCreator == PED_CREATOR_RANDOM) {
            SetLeader(nullptr);
            return;
        }
    }

    // 6. A leader driving: ride along.
    if (!m_bInVehicle && leader->m_bInVehicle && leader->m_nPedState == PED_DRIVING) {
        CVehicle* vehicle = leader->m_pVehicle;
        if (m_nObjective != OBJ_ENTER_VEHICLE_AS_PASSENGER && m_nObjective != OBJ_ENTER_VEHICLE_AS_DRIVER && vehicle &&
            vehicle->m_nPassengerCount < vehicle->m_nMaxPassengers)
            GiveObjectiveOnEntity(OBJ_ENTER_VEHICLE_AS_PASSENGER, vehicle);
        return;
    }

    // 7. A leader without an objective of its own: stay close, and join its fights.
    if (leader->m_nObjective == OBJ_NONE || (leader->IsPlayer() && leader->m_nObjective == OBJ_GO_IDLE)) {
        if (leader->m_nPedState != PED_ATTACK) {
            if (IsInControl() && m_nPedState != PED_ATTACK) {
                GiveObjectiveOnEntity(OBJ_GO_TO_PED, leader);
                m_nObjectiveTimer = 0;
            }
            if (m_nPedState == PED_IDLE && leader->IsPlayer() && ScanForThreats() != 0 && m_pThreatEntity) {
                CPed* threat = m_pThreatEntity;
                Watch(m_pLookEntity, static_cast<CEntity*>(threat));
                TurnTowardsLookTarget();
                if (HasPassed(m_nAttackTimer) && !m_aWeapons[m_nCurrentWeaponSlot].IsTypeMelee()) {
                    Watch(m_pAimTarget, static_cast<CEntity*>(threat));
                    StartAttack(threat);
                }
            }
        } else {
            CEntity* enemy = leader->m_pLookEntity;
            if (enemy && m_nObjective != OBJ_KILL_PED_ON_FOOT && enemy->type == ENTITY_TYPE_PED && enemy != this) {
                GiveObjectiveOnEntity(OBJ_KILL_PED_ON_FOOT, enemy);
                SetObjectiveTimer(kFollowerHuntTime);
                SetLookAtEntity(enemy, false);
                HoldGazeFor(500);
            }
        }
        return;
    }

    // 8. Otherwise the follower takes up the leader's objective.
    if (m_nObjective == leader->m_nObjective)
        return;
    switch (leader->m_nObjective) {
    case OBJ_GO_IDLE:
    case OBJ_FLEE_ON_FOOT:
    case OBJ_WAIT_IN_VEHICLE:
    case OBJ_FOLLOW_ROUTE:
        GiveObjective(leader->m_nObjective);
        m_nObjectiveTimer = leader->m_nObjectiveTimer;
        break;
    case OBJ_GUARD_SPOT: {
        const CVector& guard = leader->m_vecObjectiveTarget.point;
        GiveObjectiveToPoint(OBJ_GUARD_SPOT, guard.x, guard.y, guard.z);
        m_nObjectiveTimer = leader->m_nObjectiveTimer;
        break;
    }
    case OBJ_KILL_PED_ON_FOOT:
    case OBJ_KILL_PED_ANY_MEANS:
    case OBJ_GO_TO_PED:
        if (leader->m_pObjectiveEntity) {
            GiveObjectiveOnEntity(leader->m_nObjective, leader->m_pObjectiveEntity);
            m_nObjectiveTimer = leader->m_nObjectiveTimer;
        }
        break;
    case OBJ_ENTER_VEHICLE_AS_PASSENGER:
    case OBJ_ENTER_VEHICLE_AS_DRIVER:
        if (leader->m_pObjectiveVehicle)
            GiveObjectiveOnEntity(OBJ_ENTER_VEHICLE_AS_PASSENGER, leader->m_pObjectiveVehicle);  // always a passenger
        break;
    case OBJ_FIGHT_PED:
        break;
    case OBJ_HAIL_TAXI:
        // The leader waits for a ride alone; the follower lets it go, watch and all.
        SetLeader(nullptr);
        GiveObjective(OBJ_NONE);
        break;
    default:
        GiveObjectiveOnEntity(OBJ_GO_TO_PED, leader);
        m_nObjectiveTimer = 0;
        break;
    }
}
