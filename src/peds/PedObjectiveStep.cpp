// The objective step: each frame, before its state's step, a ped follows its leader and turns
// its objective into states, gaits, look and aim targets and attacks, and gives up finished or
// timed-out objectives. The steps of the objectives about vehicles are in PedVehicleObjectives.cpp; the
// attack timing, turning and facing helpers are here too.
#include "peds/Ped.h"

#include <algorithm>
#include <cmath>

#include "anim/Clip.h"
#include "anim/ClipIds.h"
#include "anim/ClipInstance.h"
#include "anim/ClumpClips.h"
#include "core/General.h"
#include "core/Matrix.h"
#include "core/Pad.h"
#include "core/Random.h"
#include "core/Timer.h"
#include "gameplay/WantedLevel.h"
#include "gameplay/Weapon.h"
#include "gameplay/WeaponInfo.h"
#include "peds/PedRoutes.h"
#include "peds/PedStats.h"
#include "peds/PlayerPed.h"
#include "peds/PlayerState.h"
#include "peds/PolicePed.h"
#include "vehicles/AutoDriver.h"
#include "vehicles/Car.h"
#include "vehicles/HandlingTable.h"
#include "vehicles/PathGraph.h"
#include "vehicles/Traffic.h"
#include "vehicles/Vehicle.h"
#include "vehicles/VehicleAI.h"
#include "world/CollisionPrimitives.h"
#include "world/CullZoneSet.h"
#include "world/World.h"
#include "world/ZoneSet.h"

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kTwoPi = 6.28318531f;

// The scan's answer for a threat it found by sight (PedNearby.cpp).
constexpr uint32_t kThreatSeen = 0x100000;
constexpr float kUnarmedReach = 1.3f;
constexpr float kFistFightReach = 2.0f;
constexpr float kDownedTargetReach = 2.5f;
constexpr float kVehicleFetchDistance = 30.0f;  // objective 8 takes a vehicle for a target farther off
constexpr float kVehicleSearchRadius = 25.0f;
// The nearest enterable vehicle within the search radius is taken: the search starts from a best
// distance of 60.0, beyond the radius, so that the radius alone limits it.
constexpr float kVehicleSearchStartBest = 60.0f;
constexpr float kGoToPedReach = 2.0f;
constexpr float kGoToPedInVehicleReach = 3.0f;
constexpr float kFightGiveUp = 20.0f;

bool HasPassed(uint32_t time)
{
    return CTimer::timeInMilliseconds > time;
}

// rand(n): a random value scaled to 0..n-1.
uint32_t RandomTime(uint32_t n)
{
    return static_cast<uint32_t>(static_cast<uint64_t>(GetRandomNumber()) * n / 32768u);
}

int32_t RandomDirection()
{
    return GetRandomNumber() * 8 / 32768;
}

CPed* AsPed(CEntity* entity)
{
    return entity && entity->type == ENTITY_TYPE_PED ? static_cast<CPed*>(entity) : nullptr;
}

// Where the ped is: its vehicle's position while it sits in one.
CVector PositionOf(const CPed& ped)
{
    if (ped.m_bInVehicle && ped.m_pVehicle)
        return ped.m_pVehicle->matrix.GetPosition();
    return ped.matrix.GetPosition();
}

// The heading for the ped to face the point.
float HeadingTo(const CPed& ped, const CVector& point)
{
    const CVector& at = ped.matrix.GetPosition();
    return AngleBetweenPointsRad(point.x, point.y, at.x, at.y);
}

bool IsPoliceman(const CPed& ped)
{
    return ped.m_nPedType == PEDTYPE_COP;
}

// The wanted record of a player target; null for any other ped.
const CWantedLevel* WantedRecordOf(const CPed* target)
{
    CPlayerPed* player = GetPlayerPed();
    return target && player && target == player ? &player->m_Wanted : nullptr;
}

// A float cruise speed into the driving state's signed byte.
int8_t CruiseSpeedFrom(float speed)
{
    return static_cast<int8_t>(std::clamp(speed, 0.0f, 127.0f));
}

// The objective step's view of one frame: the target and the distance to it, the weapon.
struct CObjectiveFrame
{
    CPed* targetPed = nullptr;
    bool hasTarget = false;
    CVector targetPoint;
    float distance = 0.0f;
    const CWeaponInfo* weaponInfo = nullptr;
    bool melee = false;
};

CObjectiveFrame ReadFrame(CPed& ped)
{
    CObjectiveFrame frame;
    frame.targetPed = AsPed(ped.m_pObjectiveEntity);
    if (ped.m_pObjectiveEntity) {
        CPed* target = frame.targetPed;
        if (target && target->m_bInVehicle && target->m_nPedState != PED_PULLED_OUT && target->m_pVehicle)
            frame.targetPoint = target->m_pVehicle->matrix.GetPosition();
        else
            frame.targetPoint = ped.m_pObjectiveEntity->matrix.GetPosition();
        frame.hasTarget = true;
    } else if (ped.m_pObjectiveVehicle) {
        frame.targetPoint = ped.m_pObjectiveVehicle->matrix.GetPosition();
        frame.hasTarget = true;
    }
    // With no target there is no point to measure to.
    frame.distance = frame.hasTarget ? (frame.targetPoint - PositionOf(ped)).Magnitude() : 0.0f;
    const CWeapon& weapon = ped.m_aWeapons[ped.m_nCurrentWeaponSlot];
    frame.weaponInfo = CWeaponInfo::GetWeaponInfo(weapon.type);
    frame.melee = frame.weaponInfo->fireType == WEAPON_FIRE_MELEE;
    return frame;
}

// The line of fire from the ped's hand towards the target, as long as the weapon reaches: the
// first thing it meets, or null. Dead peds count as cover for the cast.
CEntity* CastLineOfFire(CPed& ped, CEntity* target, float range)
{
    const CVector hand = ped.matrix.GetPosition() + Multiply3x3(ped.matrix, CVector(0.5f, 0.0f, 0.6f));
    CPed* targetPed = AsPed(target);
    CVector aim = targetPed ? targetPed->m_aimJoints.GetComponentPosition(PED_BODY_MID) : target->matrix.GetPosition();
    CVector direction = aim - hand;
    const float length = direction.Magnitude();
    if (length > 0.0f)
        direction *= range / length;
    CCollisionPoint point;
    CEntity* hit = nullptr;
    CEntity* const ignored = CWorld::sIgnoredEntity;
    CWorld::sIgnoredEntity = &ped;  // the shooter's own body is no cover
    CWorld::sIncludeDeadPeds = true;
    CWorld::CastLine(hand, hand + direction, point, hit, true, true, true, true, false, true, false);
    CWorld::sIncludeDeadPeds = false;
    CWorld::sIgnoredEntity = ignored;
    return hit;
}

// The clip plays with a blend delta of 0 or more.
bool PlaysSteadily(CClipInstance* clip)
{
    return clip && clip->blendDelta >= 0.0f;
}

}  // namespace

// ---- the small operations -----------------------------------------------------------------------

void CPed::SetAttackTimer(uint32_t ms)
{
    if (HasPassed(m_nAttackTimer))
        m_nAttackTimer = std::max(CTimer::timeInMilliseconds, m_nShootTimer) + ms;
}

void CPed::SetShootTimer(uint32_t ms)
{
    if (HasPassed(m_nShootTimer))
        m_nShootTimer = CTimer::timeInMilliseconds + ms;
}

bool CPed::TurnTowardsLookTarget()
{
    float heading = m_fLookHeading;
    if (m_pLookEntity)
        heading = HeadingTo(*this, m_pLookEntity->matrix.GetPosition());
    heading = WrapAngleRadians(heading);
    if (heading - m_fHeading > kPi)
        heading -= kTwoPi;
    else if (heading - m_fHeading < -kPi)
        heading += kTwoPi;
    m_fWantedHeading = heading;
    m_fLookHeading = heading;
    const float difference = m_fHeading - heading;
    if (std::fabs(difference) <= 0.05f)
        return true;
    m_fHeading -= difference * 0.2f;
    return false;
}

bool CPed::IsFacingPoint(const CEntity* entity, float tolerance) const
{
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

// ---- the steps ----------------------------------------------------------------------------------

namespace {

// What a step tells the frame: go on to the common end, or leave at once.
enum class StepEnd
{
    Common,
    Leave,
};

StepEnd StepKill(CPed& ped, const CObjectiveFrame& frame);

void StepGuard(CPed& ped)
{
    const CVector& guard = ped.m_vecObjectiveTarget.point;
    const float radius = ped.m_vecObjectiveTarget.radius;
    CEntity* target = ped.m_pObjectiveEntity;
    if (target) {
        ped.SetLookAtEntity(target, true);
        ped.Watch(ped.m_pLookEntity, target);
        ped.TurnTowardsLookTarget();
    }
    const float fromGuard = (ped.matrix.GetPosition() - guard).Magnitude();
    if (fromGuard > 2.0f * radius) {
        ped.SetSeekPosition(guard, radius);
    } else if (!target) {
        if (HasPassed(ped.m_nLookTimer)) {
            const uint32_t found = ped.ScanForThreats();
            ped.HoldGazeFor(500 + RandomTime(1000));
            // The scan's answer need not name m_pThreatEntity; only a ped it left there is hunted.
            if ((found == kThreatSeen || ped.m_pThreatEntity) && ped.m_pThreatEntity)
                ped.GiveObjectiveOnEntity(OBJ_KILL_PED_ON_FOOT, ped.m_pThreatEntity);
        }
    } else if (fromGuard <= radius) {
        ped.GoIdle();
    } else {
        ped.SetSeekPosition(guard, radius);
    }
}

// A car for a ped out of the camera's view to chase in: made at the nearest road node within
// 20.0 where nothing stands, of a loaded model the zone's traffic has; null when any of that is
// missing, or the vehicle pool is full.
CVehicle* MakeChaseCar(const CPed& ped)
{
    constexpr float kNodeReach = 20.0f;
    constexpr float kClearRadius = 10.0f;
    constexpr float kHeading = 3.49066f;
    const CVector& at = ped.matrix.GetPosition();
    const int32_t node = CPathGraph::FindNearestNode(at.x, at.y, at.z, GRAPH_CAR, kNodeReach, false, false);
    if (node < 0)
        return nullptr;
    const CVector place = CPathGraph::sNodes[node].position;
    // The road itself is a building: only what stands on it keeps the car from being made.
    int16_t touching = 0;
    CWorld::GatherTouchingSphere(place, kClearRadius, false, touching, 1, nullptr, false, true, true, true, false);
    if (touching > 0)
        return nullptr;
    CZoneDensity densities;
    CZoneSet::CurrentDensities(place, densities);
    int32_t classCode = 0;
    const int32_t model = CTraffic::ChooseModelByZone(densities, classCode);
    if (model < 0)
        return nullptr;
    CCar* car = new CCar(model, VEHICLE_CREATION_TRAFFIC);
    if (!car)
        return nullptr;
    car->matrix.SetRotateZ(kHeading);
    car->matrix.position = place + CVector(0.0f, 0.0f, 4.0f);
    car->status = STATUS_ABANDONED;
    car->m_nDoorLock = CARLOCK_UNLOCKED;
    CWorld::AddEntity(car);
    return car;
}

// Objective 8's own part before the kill step; Common when the kill step is to run.
bool StepKillAnyMeans(CPed& ped, const CObjectiveFrame& frame)
{
    CPed* target = frame.targetPed;
    if (!ped.m_pObjectiveEntity) {
        ped.ClearLookAt();
        ped.SetPedFlag(PEDFLAG_D6);
        return true;
    }
    const CWantedLevel* wanted = WantedRecordOf(target);
    if (wanted && ped.m_nCreator != PED_CREATOR_MISSION && !IsPoliceman(ped) && wanted->pursuitCount > 0 &&
        !ped.TestPedFlag(PEDFLAG_E0)) {
        ped.GiveObjective(OBJ_FLEE_ON_FOOT);  // the police are after that one: keep away
        return false;
    }

    if (ped.m_bInVehicle && ped.m_pVehicle) {
        CVehicle* vehicle = ped.m_pVehicle;
        const bool targetSeated = target && target->m_bInVehicle && target->m_pVehicle;
        if (frame.distance < 20.0f && vehicle->moveSpeed.MagnitudeSqr() < 0.0004f &&
            (!targetSeated || target->m_pVehicle->IsAtRest())) {
            // Near and standing: out to fight on foot.
            vehicle->m_autoDriver.m_nCruiseSpeed = 0;
            vehicle->m_autoDriver.m_nMission = MISSION_NONE;
            ped.GiveObjectiveOnEntity(OBJ_LEAVE_VEHICLE, vehicle);
        } else if (vehicle->m_pDriver == &ped && vehicle->m_nDoorsInUseEntering == 0 &&
                   vehicle->m_nDoorsInUseExiting == 0) {
            vehicle->status = STATUS_PHYSICS;
            vehicle->m_autoDriver.m_nFromNode = 0;
            const float topSpeed = vehicle->m_pHandling ? vehicle->m_pHandling->m_transmission.m_fTopSpeed : 0.0f;
            if (IsPoliceman(ped)) {
                const CWantedLevel* playerWanted = GetPlayerPed() ? &GetPlayerPed()->m_Wanted : nullptr;
                const float level = playerWanted ? static_cast<float>(playerWanted->level) : 0.0f;
                vehicle->m_autoDriver.m_nCruiseSpeed = CruiseSpeedFrom(60.0f * topSpeed * (level * 0.1f + 0.6f));
                vehicle->m_autoDriver.m_nMission = CVehicleAI::ChooseChaseMission();
            } else {
                vehicle->m_autoDriver.m_nCruiseSpeed = CruiseSpeedFrom(60.0f * topSpeed * 0.8f);
                vehicle->m_autoDriver.m_nMission = MISSION_PLAYER_SIDESWIPE_ROUTE;
            }
            vehicle->m_autoDriver.m_nDriveStyle = DRIVESTYLE_AVOID_TRAFFIC;
        }
        return false;
    }

    if (frame.distance > kVehicleFetchDistance && !ped.TestPedFlag(PEDFLAG_E0)) {
        // Far off on foot: the ped takes a vehicle to chase the target.
        if (!ped.m_pVehicle) {
            constexpr int16_t kMaxCandidates = 16;
            CEntity* candidates[kMaxCandidates];
            int16_t count = 0;
            const CVector at = ped.matrix.GetPosition();
            CWorld::GatherNear(at, kVehicleSearchRadius, true, count, kMaxCandidates, candidates, false, true, false,
                               false, false);
            CVehicle* best = nullptr;
            float bestDistance = kVehicleSearchStartBest * kVehicleSearchStartBest;
            const CVehicle* targetVehicle = target ? target->m_pVehicle : nullptr;
            for (int16_t i = 0; i < count; i++) {
                CVehicle* vehicle = static_cast<CVehicle*>(candidates[i]);
                const CVector offset = vehicle->matrix.GetPosition() - at;
                const float squared = offset.x * offset.x + offset.y * offset.y;
                if (vehicle == targetVehicle || squared >= bestDistance || !vehicle->CanPedEnter(&ped))
                    continue;
                best = vehicle;
                bestDistance = squared;
            }
            if (!best && !ped.InView())
                best = MakeChaseCar(ped);
            if (best)
                ped.Watch(ped.m_pVehicle, best);
        }
        if (ped.m_pVehicle) {
            ped.m_pVehicle->m_autoDriver.m_nCruiseSpeed = 0;
            ped.GiveObjectiveOnEntity(OBJ_ENTER_VEHICLE_AS_DRIVER, ped.m_pVehicle);
        }
        return false;
    }
    return true;
}

// Kill step 17: the target sits in a vehicle.
StepEnd StepKillSeatedTarget(CPed& ped, const CObjectiveFrame& frame, CPed* target, bool safe)
{
    CVehicle* vehicle = target->m_pVehicle;
    const bool playerDisabled = target->IsPlayer() && CPad::ForIndex(0)->DisabledFlags != 0;
    if (vehicle->physicalFlags.isInWater || vehicle->status == STATUS_PLAYER_DISABLED || playerDisabled) {
        ped.GoIdle();
        return StepEnd::Leave;
    }
    ped.SetLookAtEntity(vehicle, false);
    if (ped.m_nPedState == PED_JACK_VEHICLE || target->m_nPedState == PED_BEING_ARRESTED)
        return StepEnd::Common;
    const float range = frame.weaponInfo->range;
    if (HasPassed(ped.m_nAttackTimer) && !frame.melee && frame.distance > 3.0f && frame.distance < range &&
        CastLineOfFire(ped, vehicle, range) == vehicle) {
        ped.StartAttack(vehicle);
        ped.Watch(ped.m_pAimTarget, static_cast<CEntity*>(vehicle));
        ped.SetShootTimer(500 + RandomTime(1500));
        if (frame.distance <= ped.m_fSeekRadius) {
            ped.SetAttackTimer(200 + RandomTime(300));
            ped.m_nGait = GAIT_STILL;
        } else {
            ped.SetAttackTimer(2000 + RandomTime(3000));
        }
        return StepEnd::Common;
    }
    if (ped.m_nPedState == PED_ATTACK || ped.TestPedFlag(PEDFLAG_E0) || safe)
        return StepEnd::Common;
    if (IsPoliceman(ped) || vehicle->m_bPassengersAnySeat) {
        ped.SeekNearestFrontDoor(vehicle);
        return StepEnd::Common;
    }
    // Pull the target out at the door of its seat.
    int16_t door = 0;
    if (vehicle->m_pDriver == target) {
        door = 15;
    } else {
        static constexpr int16_t kSeatDoors[3] = {11, 16, 12};
        for (int32_t seat = 0; seat < 3; seat++) {
            if (vehicle->m_apPassengers[seat] == target)
                door = kSeatDoors[seat];
        }
    }
    ped.m_nVehicleDoor = door;
    ped.SetSeekCar(vehicle, door);
    ped.m_nGait = GAIT_RUN;
    return StepEnd::Common;
}

StepEnd StepKill(CPed& ped, const CObjectiveFrame& frame)
{
    const StepEnd done = StepEnd::Common;
    // 1. On foot only.
    if (ped.m_nObjective == OBJ_KILL_PED_ON_FOOT && ped.m_bInVehicle && ped.m_pVehicle) {
        ped.GiveObjectiveOnEntity(OBJ_LEAVE_VEHICLE, ped.m_pVehicle);
        return done;
    }
    CPed* target = frame.targetPed;
    // 2. The target is gone or dying.
    if (!target || target->m_nPedState == PED_DYING || target->m_nPedState == PED_DEAD) {
        ped.ClearLookAt();
        ped.SetPedFlag(PEDFLAG_D6);
        ped.SetMoveAnim();
        return done;
    }
    const float d = frame.distance;
    const bool targetSeated = target->m_bInVehicle && target->m_pVehicle && target->m_nPedState != PED_PULLED_OUT;
    // 3. A player in a zone the police keep out of is safe there.
    const bool safe = target->IsPlayer() && CCullZoneSet::PlayerFlag10();
    const CWeapon& weapon = ped.m_aWeapons[ped.m_nCurrentWeaponSlot];
    const bool targetMelee = target->m_aWeapons[target->m_nCurrentWeaponSlot].IsTypeMelee();

    // 4. Cover behind a car.
    if (ped.TestPedFlag(PEDFLAG_E2) && !safe) {
        if (!targetSeated && !targetMelee && !weapon.IsTypeMelee() && ped.SeekCoverBehindCar())
            return done;
        ped.ClearPedFlag(PEDFLAG_E2);
        ped.ClearPedFlag(PEDFLAG_E3);
    }
    if ((!ped.TestPedFlag(PEDFLAG_E2) || safe) && IsPoliceman(ped) && !targetMelee && !weapon.IsTypeMelee())
        ped.SetPedFlag(PEDFLAG_E2);

    // 5. Holding still for now.
    if (!HasPassed(ped.m_nWaitTime) && !ped.TestPedFlag(PEDFLAG_E0)) {
        ped.m_nGait = GAIT_STILL;
        return done;
    }

    // 6. A target the law lets go of, or out of reach in the water or under arrest.
    const CWantedLevel* wanted = WantedRecordOf(target);
    const bool letGo = wanted && ((IsPoliceman(ped) && (wanted->flags & CWantedLevel::kPoliceIgnoreByScript)) ||
                                  (wanted->flags & CWantedLevel::kPoliceIgnoreSafeMode));
    if (letGo || target->physicalFlags.isInWater || target->m_nPedState == PED_BEING_ARRESTED) {
        if (ped.m_nPedState != PED_ARREST_PED)
            ped.GoIdle();
        return done;
    }

    // 7. Reach.
    float range = frame.weaponInfo->range;
    float approach = range / 3.0f;
    if (weapon.type == WEAPONTYPE_UNARMED) {
        if (ped.m_nPedState != PED_FIST_FIGHT)
            range = kUnarmedReach;
        else if (!ped.IsPlayer() && !(ped.m_pStats && (ped.m_pStats->behaviourBits & CPedStats::kObjectiveDistances)))
            range = kFistFightReach;
        approach = range;
    }
    const bool targetDown = target->m_nGetUpTime > CTimer::timeInMilliseconds;
    if (targetDown)
        approach = std::max(approach, kDownedTargetReach);

    // 8. Others keep out of the police's way.
    if (wanted && !IsPoliceman(ped) && ped.m_nCreator != PED_CREATOR_MISSION && wanted->pursuitCount > 0) {
        ped.GiveObjective(OBJ_FLEE_ON_FOOT);
        return done;
    }
    // 9. Done.
    if (target->m_fHealth <= 0.0f) {
        ped.SetPedFlag(PEDFLAG_D6);
        ped.SetPedFlag(PEDFLAG_D7);
        ped.SetMoveAnim();
        return done;
    }
    // 10, 17.
    if (targetSeated) {
        const StepEnd end = StepKillSeatedTarget(ped, frame, target, safe);
        if (end == StepEnd::Common)
            ped.SetMoveAnim();
        return end;
    }

    // 11. On foot.
    if (ped.m_nGait == GAIT_STILL && ped.IsInControl()) {
        ped.SetLookAtEntity(target, false);
        ped.m_fWantedHeading = HeadingTo(ped, target->matrix.GetPosition());
    }
    if (IsPoliceman(ped) && target->IsPlayer() && d < 1.5f && (targetDown || target->m_nPedState == PED_PULLED_OUT)) {
        static_cast<CPolicePed&>(ped).ArrestPed(target);
        return StepEnd::Leave;
    }

    // 12. In position?
    const bool targetBoarding = target->m_nPedState == PED_ENTER_VEHICLE || target->m_nPedState == PED_JACK_VEHICLE;
    bool inPosition = ped.TestPedFlag(PEDFLAG_E0) || ped.TestPedFlag(PEDFLAG_D3) || ped.m_nPedState == PED_ATTACK ||
                      safe;
    if (!inPosition && d <= range && !targetDown && target->m_nPedState != PED_BEING_ARRESTED &&
        (!targetBoarding || d >= 3.0f))
        inPosition = d <= ped.m_fSeekRadius || ped.IsFacingPoint(target, 1.0472f);

    bool pointBlank = false;
    if (!inPosition) {
        // 13. Approach.
        if (targetBoarding)
            approach = 2.0f;
        if (ped.TestPedFlag(PEDFLAG_D5)) {
            ped.m_vecSeekPoint = target->matrix.GetPosition();
            CVector node;
            if (!ped.m_pNextPathNode && ped.FindDetourNode(node))
                ped.m_vecSeekPoint = node;
            ped.SetSeekPosition(ped.m_vecSeekPoint, ped.m_fSeekRadius);
        } else {
            ped.SetSeekEntity(target, approach);
        }
        ped.ClearPedFlag(PEDFLAG_E3);
        if (target->m_pStandingOn && d < 5.0f) {
            if (range > 5.0f) {
                ped.SetPedFlag(PEDFLAG_D3);
                ped.m_nGait = GAIT_STILL;
            } else if ((ped.IsGangMember() || IsPoliceman(ped)) && weapon.type == WEAPONTYPE_UNARMED &&
                       target->IsPlayer() && static_cast<CPlayerPed*>(target) == GetPlayerPed() &&
                       GetPlayerPed()->m_bStandingStill) {
                // A player standing still up on something: the gang or the police draw a gun.
                ped.GiveWeapon(WEAPONTYPE_COLT45, 1000);
                ped.SetCurrentWeapon(WEAPONTYPE_COLT45);
                ped.m_nGait = GAIT_STILL;
            }
        } else {
            ped.ClearPedFlag(PEDFLAG_D3);
        }
        ped.SetMoveAnim();
        return done;
    }

    if (HasPassed(ped.m_nAttackTimer) && d < range && target->m_nPedState != PED_GET_UP &&
        target->m_nPedState != PED_PULLED_OUT) {
        // 14. Attack.
        if (ped.TestPedFlag(PEDFLAG_E4)) {
            CClipInstance* duck = FindClipAssociation(ped.GetClump(), CLIP_DUCK_DOWN);
            if (duck) {
                duck->blendDelta = -2.0f;
                ped.SetMoveAnim();
                return done;
            }
            ped.ClearPedFlag(PEDFLAG_E4);
        } else if (range <= 5.0f) {
            ped.m_nGait = GAIT_STILL;
            ped.StartAttack(target);
            ped.m_fWantedHeading = HeadingTo(ped, target->matrix.GetPosition());
            ped.SetShootTimer(RandomTime(500));
            ped.SetAttackTimer(RandomTime(1500));
            ped.ClearPedFlag(PEDFLAG_F6);
        } else {
            CEntity* hit = CastLineOfFire(ped, target, range);
            if (hit == target) {
                ped.StartAttack(target);
                ped.Watch(ped.m_pAimTarget, static_cast<CEntity*>(target));
                ped.SetShootTimer(500 + RandomTime(1500));
                ped.SetAttackTimer(d <= approach ? 100 + RandomTime(400) : 1500 + RandomTime(1500));
                ped.ClearPedFlag(PEDFLAG_F6);
            } else {
                if (hit) {
                    switch (hit->type) {
                    case ENTITY_TYPE_PED:
                        ped.SetAttackTimer(500 + RandomTime(500));
                        ped.ClearPedFlag(PEDFLAG_F6);
                        break;
                    case ENTITY_TYPE_OBJECT:
                        ped.SetAttackTimer(200 + RandomTime(200));
                        ped.SetPedFlag(PEDFLAG_F6);
                        break;
                    case ENTITY_TYPE_VEHICLE:
                        ped.SetAttackTimer(400 + RandomTime(200));
                        ped.SetPedFlag(PEDFLAG_F6);
                        break;
                    default:
                        ped.SetAttackTimer(700 + RandomTime(500));
                        ped.SetPedFlag(PEDFLAG_F6);
                        break;
                    }
                    ped.Watch(ped.m_pFleeEntity, hit);  // the blocker
                }
                ped.SetAimWeapon(target);
            }
        }
        pointBlank = true;
    } else {
        // 15. Wait, or close in.
        if (!target->m_pStandingOn)
            ped.ClearPedFlag(PEDFLAG_D3);
        if (ped.m_nPedState != PED_ATTACK && ped.m_nPedState != PED_FIST_FIGHT) {
            if (ped.TestPedFlag(PEDFLAG_E2) && ped.TestPedFlag(PEDFLAG_E0)) {
                CClipInstance* duck = FindClipAssociation(ped.GetClump(), CLIP_DUCK_DOWN);
                if (ped.TestPedFlag(PEDFLAG_E4)) {
                    if (PlaysSteadily(duck)) {
                        ped.SetMoveAnim();
                        return done;
                    }
                    ped.ClearPedFlag(PEDFLAG_E4);
                } else {
                    if (!PlaysSteadily(duck)) {
                        BlendInClip(ped.GetClump(), 0, CLIP_DUCK_DOWN, 4.0f);
                        ped.SetPedFlag(PEDFLAG_E4);
                    }
                    ped.SetMoveAnim();
                    return done;
                }
            }
            if (ped.TestPedFlag(PEDFLAG_F6)) {
                // The shot was blocked: come closer, the police by what blocked it.
                approach = 2.0f;
                if (IsPoliceman(ped)) {
                    const CEntity* blocker = ped.m_pFleeEntity;
                    if (weapon.type > WEAPONTYPE_COLT45 || (blocker && blocker->type == ENTITY_TYPE_OBJECT))
                        approach = 6.0f;
                    else if (blocker && blocker->type == ENTITY_TYPE_VEHICLE)
                        approach = 4.0f;
                }
            }
            if (d < approach) {
                ped.m_nGait = GAIT_STILL;
                ped.SetPedFlag(PEDFLAG_A3);
                if (ped.m_nPedState != PED_AIM_GUN && !ped.TestPedFlag(PEDFLAG_F7)) {
                    ped.m_nAttackTimer = CTimer::timeInMilliseconds;
                    ped.GoIdle();
                }
            } else if (ped.m_nPedState != PED_SEEK_POS && ped.m_nPedState != PED_SEEK_ENTITY &&
                       !ped.TestPedFlag(PEDFLAG_D3) && !safe && !ped.TestPedFlag(PEDFLAG_E0)) {
                ped.SpeakComment(116);
                ped.SetSeekEntity(target, approach);
                ped.SetPedFlag(PEDFLAG_B5);
            }
        }
        pointBlank = true;
    }

    // 16. Point blank.
    if (pointBlank) {
        if (d < 2.5f && range > 5.0f && !frame.melee) {
            ped.StartAttack(target);
            if (HasPassed(ped.m_nAttackTimer)) {
                const uint32_t t = 500 + RandomTime(500);
                ped.SetAttackTimer(t);
                ped.SetShootTimer(t - 500);
            }
            ped.m_nGait = GAIT_STILL;
        }
        if (HasPassed(ped.m_nStateTimer))
            ped.m_fWantedHeading = HeadingTo(ped, target->matrix.GetPosition());
    }
    // 18.
    ped.SetMoveAnim();
    return done;
}

void StepFlee(CPed& ped)
{
    if (ped.m_bInVehicle && ped.m_pVehicle) {
        if (ped.m_nPedState == PED_DRIVING)
            ped.GiveObjectiveOnEntity(OBJ_LEAVE_VEHICLE, ped.m_pVehicle);
        return;
    }
    if (ped.m_nPedState == PED_FLEE_ENTITY)
        return;
    ped.SetFleeFromEntity(ped.m_pObjectiveEntity, ped.m_nObjective == OBJ_FLEE_PED ? 6000 : 0);
    ped.SetPedFlag(PEDFLAG_D5);
    ped.m_pNextPathNode = nullptr;
}

void StepGoToPed(CPed& ped, const CObjectiveFrame& frame)
{
    CPed* target = frame.targetPed;
    if (!target) {
        ped.GiveObjective(OBJ_NONE);
        return;
    }
    const float reach = target->m_bInVehicle ? kGoToPedInVehicleReach : kGoToPedReach;
    if (!HasPassed(ped.m_nStateTimer))
        return;
    const float d = frame.distance;
    if (d <= reach) {
        ped.SetPedFlag(PEDFLAG_D7);
        if (ped.m_nPedState != PED_ATTACK) {
            ped.GoIdle();
            ped.Watch(ped.m_pLookEntity, static_cast<CEntity*>(target));
            ped.TurnTowardsLookTarget();
        }
        ped.m_nGait = d > 2.0f ? target->m_nGait : GAIT_STILL;
        return;
    }
    ped.SetSeekEntity(target, reach);
    const CPed* leader = ped.m_pLeader;
    if (d < 5.0f) {
        if (!leader || leader->m_nGait == GAIT_NONE || leader->m_nGait == GAIT_STILL) {
            ped.m_nGait = d <= 3.0f ? GAIT_WALK : GAIT_RUN;
        } else if (!leader->IsPlayer()) {
            ped.m_nGait = leader->m_nGait;
        } else {
            const CPlayerPed* player = GetPlayerPed();
            const float stick = player && leader == player ? player->m_fMoveMagnitude : 0.0f;
            ped.m_nGait = d < 3.0f || stick < 1.3f ? GAIT_WALK : GAIT_RUN;
        }
    } else {
        ped.m_nGait = leader && leader->m_nGait == GAIT_SPRINT ? GAIT_SPRINT : GAIT_RUN;
    }
}

void StepFormation(CPed& ped)
{
    CPed* leader = AsPed(ped.m_pObjectiveEntity);
    if (!leader) {
        ped.GiveObjective(OBJ_NONE);
        return;
    }
    const CVector point = ped.GetFollowFormationPoint();
    ped.SetSeekPosition(point, 1.0f);
    leader = AsPed(ped.m_pObjectiveEntity);  // a dead leader handed over its target
    if ((point - ped.matrix.GetPosition()).Magnitude() > 3.0f)
        ped.m_nGait = GAIT_RUN;
    else if (leader && leader->m_nGait != GAIT_STILL && leader->m_nGait != GAIT_NONE)
        ped.m_nGait = leader->m_nGait;
}

void StepDestroyVehicle(CPed& ped, const CObjectiveFrame& frame)
{
    CVehicle* vehicle = ped.m_pObjectiveVehicle;
    if (!vehicle) {
        ped.ClearLookAt();
        ped.SetPedFlag(PEDFLAG_D6);
        return;
    }
    ped.Watch(ped.m_pLookEntity, static_cast<CEntity*>(vehicle));
    ped.Watch(ped.m_pSeekEntity, static_cast<CEntity*>(vehicle));
    ped.TurnTowardsLookTarget();
    if (vehicle->m_fHealth <= 0.0f) {
        ped.ClearLookAt();
        ped.SetPedFlag(PEDFLAG_D7);  // wrecked; the objective stays until replaced
        return;
    }
    const float d = frame.distance;
    const float range = frame.weaponInfo->range;
    if (HasPassed(ped.m_nAttackTimer) && !frame.melee && d < range && CastLineOfFire(ped, vehicle, range) == vehicle) {
        ped.StartAttack(vehicle);
        ped.Watch(ped.m_pAimTarget, static_cast<CEntity*>(vehicle));
        ped.SetShootTimer(500 + RandomTime(1500));
        if (d <= 10.0f || ped.TestPedFlag(PEDFLAG_E0)) {
            ped.SetAttackTimer(50 + RandomTime(250));
            ped.m_nGait = GAIT_STILL;
        } else {
            ped.SetAttackTimer(2000 + RandomTime(3000));
        }
    } else if (ped.m_nPedState != PED_ATTACK && !ped.TestPedFlag(PEDFLAG_E0)) {
        ped.SetSeekEntity(vehicle, d > 5.0f ? d * 0.25f : 3.0f);
        ped.m_nGait = GAIT_RUN;
    }
    ped.SetLookAtEntity(vehicle, false);
    ped.TurnTowardsLookTarget();
}

void StepGoToPoint(CPed& ped)
{
    if (ped.m_bInVehicle && ped.m_pVehicle) {
        ped.GiveObjectiveOnEntity(OBJ_LEAVE_VEHICLE, ped.m_pVehicle);
        return;
    }
    const CVector& at = ped.matrix.GetPosition();
    const CVector& point = ped.m_vecObjectivePoint;
    const float h = std::sqrt((point.x - at.x) * (point.x - at.x) + (point.y - at.y) * (point.y - at.y));
    if (h > ped.m_fSeekRadius) {
        if (HasPassed(ped.m_nStateTimer) || ped.m_nPedState != PED_SEEK_POS) {
            if (ped.TestPedFlag(PEDFLAG_D5)) {
                ped.m_vecSeekPoint = point;
                CVector node;
                if (!ped.m_pNextPathNode && ped.FindDetourNode(node))
                    ped.m_vecSeekPoint = node;
            }
            ped.SetSeekPosition(ped.m_vecSeekPoint, ped.m_fSeekRadius);
        }
        return;
    }
    ped.SetPedFlag(PEDFLAG_D6);
    ped.SetPedFlag(PEDFLAG_D7);
    ped.m_nGait = GAIT_STILL;
}

void StepFightPed(CPed& ped, const CObjectiveFrame& frame)
{
    CEntity* target = ped.m_pObjectiveEntity;
    if (!target) {
        ped.RestorePreviousObjective();
        return;
    }
    ped.SetLookAtEntity(target, true);
    ped.Watch(ped.m_pLookEntity, target);
    ped.m_nLookTimer = ped.m_nAttackTimer;
    ped.TurnTowardsLookTarget();
    const float d = frame.distance;
    if (d >= kFightGiveUp) {
        ped.RestorePreviousObjective();
        return;
    }
    if (!HasPassed(ped.m_nAttackTimer))
        return;
    if (ped.m_nPedState == PED_SEEK_ENTITY || d < 2.0f) {
        ped.StartAttack(target);
        ped.SetShootTimer(500 + RandomTime(1000));
    } else {
        ped.SetSeekEntity(target, 1.0f);
    }
    ped.SetAttackTimer(1000);
}

void StepFollowRoute(CPed& ped)
{
    if (!ped.HasReachedRoutePoint(1.0f)) {
        ped.SetSeekPosition(ped.m_vecObjectivePoint, 0.8f);
        return;
    }
    const int16_t next = ped.GetNextRoutePoint();
    if (next == CPed::kNoRoutePoint) {
        // The last point of a route walked once is where it ends.
        ped.SetPedFlag(PEDFLAG_D6);
        ped.SetPedFlag(PEDFLAG_D7);
        return;
    }
    ped.m_vecObjectivePoint = CPedRoutes::GetRoutePoint(next);
}

void StepHailTaxi(CPed& ped)
{
    kit::Clump* clump = ped.GetClump();
    if (FindClipAssociation(clump, CLIP_IDLE_TAXI) || !HasPassed(ped.m_nAmbientActionTime))
        return;
    ped.SpeakComment(115);
    BlendInClip(clump, 0, CLIP_IDLE_TAXI, 4.0f);
    ped.m_nAmbientActionTime = CTimer::timeInMilliseconds + 2000;
}

// Runs off from the target after the punch, or from the start when it comes for this ped.
void RunOffFrom(CPed& ped, CPed* target)
{
    if (target->m_nObjective == OBJ_KILL_PED_ON_FOOT && target->m_pObjectiveEntity == &ped) {
        ped.GiveObjectiveOnEntity(OBJ_FLEE_PED, target);
        ped.m_nGait = GAIT_SPRINT;
    } else {
        ped.SetFleeFromEntity(target, 15000);
        ped.SetPedFlag(PEDFLAG_D5);
        ped.m_pNextPathNode = nullptr;
        ped.m_nGait = GAIT_WALK;
    }
}

StepEnd StepPunchAndFlee(CPed& ped)
{
    CPed* target = AsPed(ped.m_pObjectiveEntity);
    if (!target) {
        ped.ClearObjective();
        return StepEnd::Common;
    }
    if (target->IsPlayer() || target->m_bInVehicle || target->m_fHealth <= 0.0f || target->m_nGait == GAIT_RUN ||
        target->m_nGait == GAIT_SPRINT) {
        ped.ClearObjective();
        return StepEnd::Leave;
    }
    if (target->m_nObjective == OBJ_KILL_PED_ON_FOOT && target->m_pObjectiveEntity == &ped) {
        ped.GiveObjectiveOnEntity(OBJ_FLEE_PED, target);
        ped.m_nGait = GAIT_SPRINT;
        return StepEnd::Leave;
    }
    if ((target->m_nPedState == PED_FLEE_ENTITY && target->m_pFleeEntity == &ped) ||
        (target->m_nObjective == OBJ_FLEE_PED && target->m_pObjectiveEntity == &ped)) {
        ped.ClearObjective();
        ped.SetFleeFromEntity(target, 15000);
        ped.SetPedFlag(PEDFLAG_D5);
        ped.m_pNextPathNode = nullptr;
        ped.m_nGait = GAIT_WALK;
        return StepEnd::Leave;
    }
    const CVector offset = target->matrix.GetPosition() - ped.matrix.GetPosition();
    const float squared = offset.MagnitudeSqr();
    if (squared > 100.0f) {
        ped.ClearObjective();
        ped.StartWanderPath(RandomDirection());
        return StepEnd::Common;
    }
    kit::Clump* clump = ped.GetClump();
    if (squared > 1.96f) {
        ped.SetSeekEntity(target, 1.0f);
        if (CClipInstance* walk = FindClipAssociation(clump, CLIP_WALK))
            walk->speed = 1.3f;
        return StepEnd::Common;
    }
    ped.m_fWantedHeading = HeadingTo(ped, target->matrix.GetPosition());
    constexpr uint32_t kGrabFlags = CClipInstance::kDeleteWhenBlendedOut | 0x08;
    CClipInstance* grab = FindClipAssociation(clump, CLIP_WEAPON_AK_RLOAD);
    if (!grab && target->IsOnFootState()) {
        const int32_t held = ped.m_aWeapons[ped.m_nCurrentWeaponSlot].type;
        if (held != WEAPONTYPE_UNARMED && held != WEAPONTYPE_BASEBALLBAT)
            ped.SetCurrentWeapon(WEAPONTYPE_UNARMED);
        if (CClipInstance* clip = BlendInClip(clump, 0, CLIP_WEAPON_AK_RLOAD, 8.0f))
            clip->flags |= kGrabFlags;
        return StepEnd::Common;
    }
    if (grab && (!(grab->flags & CClipInstance::kPlaying) || grab->currentTime > 0.8f * (grab->clip ? grab->clip->length : 0.0f))) {
        if (CClipInstance* punch = BlendInClip(clump, 0, CLIP_FIGHTPPUNCH, 8.0f))
            punch->flags |= kGrabFlags;
        const CVector& at = ped.matrix.GetPosition();
        const CVector& from = target->matrix.GetPosition();
        target->ReactToFightHit(target->GetLocalDirection(at.x - from.x, at.y - from.y), 4, 5);
        target->ReactToAttackingPed(&ped);
        target->SpeakComment(114);
        ped.SpeakComment(112);
        ped.SetPedFlag(PEDFLAG_H6);
        ped.ClearObjective();
        RunOffFrom(ped, target);
        ped.m_nStoredState = PED_WANDER_PATH;
    }
    return StepEnd::Common;
}

}  // namespace

// ---- the frame ----------------------------------------------------------------------------------

void CPed::PursueObjective()
{
    // 1-4. The common start.
    if (TestPedFlag(PEDFLAG_H3) && (IsInControl() || m_nPedState == PED_DRIVING)) {
        ClearObjective();
        ClearPedFlag(PEDFLAG_H3);
    }
    FollowLeader();
    if (m_nObjective == OBJ_NONE || (!IsInControl() && m_nPedState != PED_DRIVING))
        return;
    if (m_bInVehicle && !m_pVehicle) {
        m_bInVehicle = 0;
        return;
    }

    // 5. The objective's step.
    const CObjectiveFrame frame = ReadFrame(*this);
    StepEnd end = StepEnd::Common;
    switch (m_nObjective) {
    case OBJ_GO_IDLE:
        GoIdle();
        m_nObjective = OBJ_NONE;
        m_nGait = GAIT_STILL;
        break;
    case OBJ_FLEE_ON_FOOT:
        if (m_bInVehicle && m_pVehicle) {
            GiveObjectiveOnEntity(OBJ_LEAVE_VEHICLE, m_pVehicle);
            SetPedFlag(PEDFLAG_E7);
        } else if (m_nPedState != PED_FLEE_POS) {
            const CVector& at = matrix.GetPosition();
            SetFleeFromPosition(CVector2D(at.x, at.y), 10000);
            SetPedFlag(PEDFLAG_D5);
            m_pNextPathNode = nullptr;
        }
        break;
    case OBJ_GUARD_SPOT:
        StepGuard(*this);
        break;
    case OBJ_KILL_PED_ANY_MEANS:
        if (!StepKillAnyMeans(*this, frame))
            break;
        end = StepKill(*this, frame);
        break;
    case OBJ_KILL_PED_ON_FOOT:
        end = StepKill(*this, frame);
        break;
    case OBJ_FLEE_PED:
    case OBJ_FLEE_PED_ALWAYS:
        StepFlee(*this);
        break;
    case OBJ_GO_TO_PED:
        StepGoToPed(*this, frame);
        break;
    case OBJ_FOLLOW_IN_FORMATION:
        StepFormation(*this);
        break;
    case OBJ_DESTROY_VEHICLE:
        StepDestroyVehicle(*this, frame);
        break;
    case OBJ_GO_TO_POINT_ON_FOOT:
    case OBJ_RUN_TO_POINT:
        StepGoToPoint(*this);
        break;
    case OBJ_FIGHT_PED:
        StepFightPed(*this, frame);
        break;
    case OBJ_FOLLOW_ROUTE:
        StepFollowRoute(*this);
        break;
    case OBJ_HAIL_TAXI:
        StepHailTaxi(*this);
        break;
    case OBJ_PUNCH_AND_FLEE:
        end = StepPunchAndFlee(*this);
        break;
    default: {
        // The objectives about vehicles (PedVehicleObjectives.cpp); the unused values have none.
        bool walkToPoint = false;
        if (StepVehicleObjective(frame.distance, walkToPoint))
            end = StepEnd::Leave;
        else if (walkToPoint)
            StepGoToPoint(*this);
        break;
    }
    }
    if (end == StepEnd::Leave)
        return;

    // The common end: a finished or timed-out objective gives way.
    const uint32_t now = CTimer::timeInMilliseconds;
    if (!TestPedFlag(PEDFLAG_D6) && (m_nObjectiveTimer == 0 || m_nObjectiveTimer >= now))
        return;
    RestorePreviousObjective();
    if (m_nObjectiveTimer > now || m_nObjectiveTimer == 0)
        m_nObjectiveTimer = now - 1;  // counts as run out until an objective is given again
    if (m_nCreator == PED_CREATOR_RANDOM && !m_bInVehicle)
        StartWanderPath(RandomDirection());
    else if (IsInControl())
        ReturnToStoredState();
    ClearAim();
    ClearLookAt();
}
