// CVehicleAI's mission update of the frame and the small operations through which scripts, peds and
// traffic start missions, with the police's speed rules.
#include "vehicles/VehicleAI.h"

#include <algorithm>
#include <cmath>

#include "core/Pools.h"
#include "core/Random.h"
#include "core/Timer.h"
#include "gameplay/Fires.h"
#include "gameplay/WantedLevel.h"
#include "peds/InjuredPeds.h"
#include "peds/Ped.h"
#include "peds/PlayerPed.h"
#include "peds/PlayerState.h"
#include "vehicles/Boat.h"
#include "vehicles/Car.h"
#include "vehicles/HandlingTable.h"
#include "vehicles/Traffic.h"
#include "vehicles/TrafficLights.h"
#include "vehicles/Train.h"
#include "vehicles/Vehicle.h"
#include "world/CullZoneSet.h"

namespace {

constexpr float kEmergencyArrivalDistance = 20.0f;  // missions 8 and 12 turn direct, 9 turns 10
constexpr float kGotoStopDistance = 5.0f;
constexpr float kPreciseStopDistance = 1.0f;
// Well outside the 20 at which a route mission turns direct, so a car near its destination does
// not flip between the two: it turns direct below 20 and can go back to a route only beyond 35.
constexpr float kReplanDistance = 35.0f;
constexpr float kEmergencySearchRadius = 30.0f;
constexpr float kSlowPlayer = 0.05f;           // missions 3 and 6
constexpr float kSlowPlayerIntercept = 0.04f;  // mission 5
constexpr float kStoppedTimePerStep = 16.666666f;
constexpr int32_t kMaxCruiseSpeed = 127;
constexpr int32_t kModelBarracks = 122;  // its crew stays in unless its random seed is above 10000
constexpr int32_t kModelAmbulance = 106;
constexpr int16_t kCommentAmbulanceCrew = 124;
constexpr uint8_t kHornFrames = 45;

uint32_t Now()
{
    return CTimer::timeInMilliseconds;
}

// Milliseconds from `since` to `until`, negative when `since` lies later.
int64_t Elapsed(uint32_t since, uint32_t until)
{
    // Both times are widened before the subtraction, so a later `since` gives a small negative
    // number that passes no "longer than" test. From 1000 to 400 gives -600, where unsigned
    // arithmetic would wrap to over four billion and fire the timer.
    return int64_t(until) - int64_t(since);
}

// Height is left out, so a car on a bridge right above its destination counts as having arrived.
float HorizontalDistance(const CVector& a, const CVector& b)
{
    return CVector2D(a.x - b.x, a.y - b.y).Magnitude();
}

// Squared to save the root; callers compare it with squared limits.
float HorizontalSpeedSqr(const CVehicle* vehicle)
{
    return vehicle->moveSpeed.x * vehicle->moveSpeed.x + vehicle->moveSpeed.y * vehicle->moveSpeed.y;
}

// Cruise speeds are a signed byte: a speed worked out in floats is held inside it.
void SetCruiseSpeed(CVehicle* vehicle, int32_t speed)
{
    // The clamp has to come before the cast: 156 put straight into a signed byte would turn into
    // -100, while here it becomes 127.
    vehicle->m_autoDriver.m_nCruiseSpeed = static_cast<int8_t>(std::clamp(speed, 0, kMaxCruiseSpeed));
}

// Replaces a running action together with its end time. Called again every frame it keeps pushing
// the end forward, so an overturned car goes on waiting until 1000 ms after the last frame in
// which it was upside down.
void StartTempAction(CVehicle* vehicle, int8_t action, uint32_t duration)
{
    vehicle->m_autoDriver.m_nTempAction = action;
    vehicle->m_autoDriver.m_nTempActionEnd = Now() + duration;
}

// The same field also serves as the alarm, so a model without a siren is left as it is.
void SirenOn(CVehicle* vehicle)
{
    if (CVehicle::UsesSiren(vehicle->modelIndex))
        vehicle->m_bSirenOrAlarm = 1;
}

// What the mission update knows of the player this frame.
struct CPlayerView
{
    CVector position;
    // Null while the player is on foot; the chase code reads that as a player who has stopped.
    CVehicle* vehicle = nullptr;
    int32_t level = 0;
    uint8_t flags = 0;
    bool noPolice = false;
};

// Without a player ped the level stays 0, which makes a chasing law car give up.
CPlayerView ViewPlayer()
{
    CPlayerView view;
    GetPlayerCoords(view.position);
    view.vehicle = GetPlayerVehicle();
    if (const CPlayerPed* player = GetPlayerPed()) {
        view.level = player->m_Wanted.level;
        view.flags = player->m_Wanted.flags;
    }
    view.noPolice = CCullZoneSet::PlayerFlag10();
    return view;
}

// The outer limit of a direct chase: beyond it the car tries to go back to the route mission,
// which turns direct again inside kCloseInDistance.
float GiveUpDistance(const CVehicle* vehicle)
{
    return vehicle->m_bLawOfficerAboard ? CVehicleAI::kLawGiveUpDistance : CVehicleAI::kGiveUpDistance;
}

// The chase is given up: every car under the player's safe mode, a law car when the player is not
// wanted, the police are told to ignore the player or the player stands where no police go.
bool GivesUpChase(const CVehicle* vehicle, const CPlayerView& player)
{
    if (player.flags & CWantedLevel::kPoliceIgnoreSafeMode)
        return true;
    return vehicle->m_bLawOfficerAboard &&
           (player.level == 0 || (player.flags & CWantedLevel::kPoliceIgnoreByScript) || player.noPolice);
}

// The give-up test, and giving up: back to the road graph as cruising traffic (no orders at all
// where no police go). True when the chase was given up.
bool TestGiveUp(CVehicle* vehicle, const CPlayerView& player)
{
    if (!GivesUpChase(vehicle, player))
        return false;
    // Only the mission and the siren are reset. The driving style and cruise speed stay as the
    // chase left them, so callers that want calm driving set DRIVESTYLE_STOP_FOR_TRAFFIC
    // themselves when this returns true.
    CTraffic::AttachCarToRoadNodes(vehicle);
    vehicle->m_autoDriver.m_nMission = MISSION_CRUISE;
    vehicle->m_bSirenOrAlarm = 0;
    if (player.noPolice)
        vehicle->m_autoDriver.m_nMission = MISSION_NONE;
    return true;
}

void CrewOut(CVehicle* vehicle, const CPlayerView& player)
{
    // The crew only receive the order here and are still seated when this returns; zero speed and
    // no mission keep the car from driving off with them. At level 2 and above the siren stays on
    // at the scene.
    CVehicleAI::CrewLeaveVehicle(vehicle);
    vehicle->m_autoDriver.m_nCruiseSpeed = 0;
    vehicle->m_autoDriver.m_nMission = MISSION_NONE;
    if (player.level < 2)
        vehicle->m_bSirenOrAlarm = 0;
}

bool CrewMayLeave(const CVehicle* vehicle)
{
    // The seed is stored with the vehicle and not drawn here, so asking every frame does not give
    // a barracks truck new chances to empty.
    return vehicle->m_bLawOfficerAboard && (vehicle->modelIndex != kModelBarracks || vehicle->randomSeed > 10000);
}

// Missions 3 and 5: the close chase of the player.
void ChasePlayerDirect(CVehicle* vehicle, const CPlayerView& player, float d, bool intercept)
{
    CAutoDriver& driver = vehicle->m_autoDriver;
    const float threshold = intercept ? kSlowPlayerIntercept : kSlowPlayer;
    if (d > GiveUpDistance(vehicle)) {
        const CVector& at = player.position;
        // SetCarTargetAndRoute returns true when it found no route. The car then stays on the
        // direct mission and keeps heading for the player; only with a route does it fall back and
        // silence siren and horn.
        if (!CTraffic::SetCarTargetAndRoute(vehicle, at.x, at.y, at.z)) {
            driver.m_nMission = intercept ? MISSION_PLAYER_INTERCEPT_ROUTE : MISSION_PLAYER_SIDESWIPE_ROUTE;
            vehicle->m_bSirenOrAlarm = 0;
            vehicle->m_nHornFrames = 0;
        }
    } else {
        // After hitting the player the car backs off to make room for another run: 800 ms from a
        // nearly still player, only 50 ms from a moving one so that it does not lose contact.
        // Turns already under way are not cut short.
        if (!intercept && player.vehicle && vehicle->TouchedEntity(player.vehicle) &&
            driver.m_nTempAction != TEMPACT_TURN_POS && driver.m_nTempAction != TEMPACT_TURN_NEG)
            StartTempAction(vehicle, TEMPACT_REVERSE, player.vehicle->moveSpeed.Magnitude() < kSlowPlayer ? 800 : 50);
        // Must run before PlayerHasStopped, which reads the time counted here, and with the same
        // threshold, or the two would disagree on what standing still means.
        CVehicleAI::UpdateStoppedPlayerTime(vehicle, player.vehicle, threshold);
        if (CVehicleAI::PlayerHasStopped(vehicle, player.vehicle, threshold) && CrewMayLeave(vehicle) &&
            d < CVehicleAI::kCrewOutDistance)
            CrewOut(vehicle, player);
    }
    // Tested last, so a give-up in this frame overrides whatever mission the steps above chose.
    const bool gaveUp = TestGiveUp(vehicle, player);
    if (gaveUp && intercept)
        driver.m_nDriveStyle = DRIVESTYLE_STOP_FOR_TRAFFIC;
    if (vehicle->m_bLawOfficerAboard && (intercept || !gaveUp))
        CVehicleAI::SetLawCruiseSpeedByDistance(vehicle);
}

// Missions 9 and 13: straight to the destination, stopping at the stop distance and planning a
// route again now and then while far.
void GoDirect(CVehicle* vehicle, float d, float stopDistance, int8_t routeMission, int8_t directMission)
{
    CAutoDriver& driver = vehicle->m_autoDriver;
    // Between the stop distance and 35 nothing changes and the car keeps driving straight at the
    // point.
    if (d < stopDistance) {
        driver.m_nMission = MISSION_NONE;
        driver.m_nTempAction = TEMPACT_NONE;
    } else if (d > kReplanDistance && (CTimer::frameCounter & 7) == 0) {
        // Planning is limited to one frame in eight: at distance 40 it runs in frame 16 but not in
        // frame 17. A temporary action is dropped so that the new plan takes effect at once.
        driver.m_nTempAction = TEMPACT_NONE;
        const CVector& to = driver.m_vecDestination;
        driver.m_nMission = CTraffic::SetCarTargetAndRoute(vehicle, to.x, to.y, to.z) ? directMission : routeMission;
    }
}

// Mission 10: a stopped emergency vehicle finds its work, or goes back to traffic.
void ArriveAtEmergency(CVehicle* vehicle)
{
    // Slower than 0.01, compared squared. Until then the mission stays and the test repeats next
    // frame.
    if (HorizontalSpeedSqr(vehicle) >= 0.01f * 0.01f)
        return;
    const CVector& at = vehicle->matrix.position;
    bool found = false;
    float distance = CInjuredPeds::kNoBody;
    // The distance is compared only after a successful search, and work 30 or more away counts as
    // none. The duty flag picks the search, so a vehicle without either flag finds nothing and
    // returns to traffic.
    if (vehicle->m_bAmbulanceOnDuty)
        found = CInjuredPeds::FindNearest(at.x, at.y, at.z, distance) && distance < kEmergencySearchRadius;
    else if (vehicle->m_bFireTruckOnDuty)
        found = CFires::FindNearestFire(at.x, at.y, distance) && distance < kEmergencySearchRadius;
    CAutoDriver& driver = vehicle->m_autoDriver;
    if (found) {
        // The duty flag and the count stay as they are: a vehicle working on the scene is still on
        // duty.
        CVehicleAI::CrewLeaveVehicle(vehicle);
        driver.m_nMission = MISSION_EMERGENCY_ON_SCENE;
        return;
    }
    CTraffic::AttachCarToRoadNodes(vehicle);
    driver.m_nMission = MISSION_CRUISE;
    vehicle->m_bSirenOrAlarm = 0;
    driver.m_nCruiseSpeed = 17;
    // Flag and count change together. A flag left set would let this vehicle be taken off the
    // count a second time when it is destroyed.
    if (vehicle->m_bAmbulanceOnDuty) {
        vehicle->m_bAmbulanceOnDuty = false;
        CTraffic::ambulancesOnDuty--;
    } else if (vehicle->m_bFireTruckOnDuty) {
        vehicle->m_bFireTruckOnDuty = false;
        CTraffic::fireEnginesOnDuty--;
    }
}

// A law car sees a wanted player from its ordinary missions: near, a cruising one stops and its
// crew gets out; farther, it starts a chase.
void RespondAsLaw(CVehicle* vehicle, const CPlayerView& player)
{
    if (!vehicle->m_bLawOfficerAboard || player.level <= 0 || player.noPolice)
        return;
    CAutoDriver& driver = vehicle->m_autoDriver;
    const CVector& at = vehicle->matrix.position;
    // A square around the player, not a circle: a car offset by nearly the full distance on both
    // axes still counts as near, although it is about 1.4 times as far away.
    if (std::fabs(at.x - player.position.x) < CVehicleAI::kCrewOutDistance &&
        std::fabs(at.y - player.position.y) < CVehicleAI::kCrewOutDistance) {
        // Near the player a car with no mission is left alone, which covers one whose crew was
        // just sent out. If the player then gets farther away while the car still has a driving
        // status, the code below puts it into a chase.
        if (driver.m_nMission == MISSION_CRUISE) {
            vehicle->status = STATUS_PHYSICS;
            CrewOut(vehicle, player);
        }
        return;
    }
    // A first value only: from the next frame on, UpdateMission works the speed out again while
    // the chase lasts.
    SetCruiseSpeed(vehicle, CVehicleAI::GetLawCruiseSpeed(vehicle));
    vehicle->status = STATUS_PHYSICS;
    driver.m_nMission = CVehicleAI::ChooseChaseMission();
    driver.m_nTempAction = TEMPACT_NONE;
    driver.m_nDriveStyle = DRIVESTYLE_AVOID_TRAFFIC;
}

// Step 3: the mission's own switch.
void UpdateByMission(CVehicle* vehicle, const CPlayerView& player)
{
    CAutoDriver& driver = vehicle->m_autoDriver;
    const CVector& at = vehicle->matrix.position;
    CVehicle* target = driver.m_pTarget;
    switch (driver.m_nMission) {
    case MISSION_PLAYER_SIDESWIPE_ROUTE:
    case MISSION_PLAYER_INTERCEPT_ROUTE:
        if (HorizontalDistance(at, player.position) < CVehicleAI::kCloseInDistance) {
            const bool sideswipe = driver.m_nMission == MISSION_PLAYER_SIDESWIPE_ROUTE;
            driver.m_nMission = sideswipe ? MISSION_PLAYER_SIDESWIPE_DIRECT : MISSION_PLAYER_INTERCEPT_DIRECT;
            SirenOn(vehicle);
        }
        // Comes after the close-in step, so a chase given up in the same frame also loses the
        // siren just switched on.
        TestGiveUp(vehicle, player);
        break;
    case MISSION_PLAYER_SIDESWIPE_DIRECT:
        ChasePlayerDirect(vehicle, player, HorizontalDistance(at, player.position), false);
        break;
    case MISSION_PLAYER_INTERCEPT_DIRECT:
        ChasePlayerDirect(vehicle, player, HorizontalDistance(at, player.position), true);
        break;
    case MISSION_GOTO_ROUTE:
        if (HorizontalDistance(at, driver.m_vecDestination) < kEmergencyArrivalDistance)
            driver.m_nMission = MISSION_GOTO_DIRECT;
        break;
    case MISSION_GOTO_DIRECT: {
        const float d = HorizontalDistance(at, driver.m_vecDestination);
        // At distance 12 the mission becomes the arriving one and GoDirect leaves it alone, since
        // 12 lies between its stop distance of 5 and the replanning distance of 35.
        if ((vehicle->m_bAmbulanceOnDuty || vehicle->m_bFireTruckOnDuty) && d < kEmergencyArrivalDistance)
            driver.m_nMission = MISSION_EMERGENCY_ARRIVING;
        GoDirect(vehicle, d, kGotoStopDistance, MISSION_GOTO_ROUTE, MISSION_GOTO_DIRECT);
        break;
    }
    case MISSION_EMERGENCY_ARRIVING:
        ArriveAtEmergency(vehicle);
        break;
    case MISSION_GOTO_PRECISE_ROUTE:
        if (HorizontalDistance(at, driver.m_vecDestination) < kEmergencyArrivalDistance)
            driver.m_nMission = MISSION_GOTO_PRECISE_DIRECT;
        break;
    case MISSION_GOTO_PRECISE_DIRECT:
        GoDirect(vehicle, HorizontalDistance(at, driver.m_vecDestination), kPreciseStopDistance,
                 MISSION_GOTO_PRECISE_ROUTE, MISSION_GOTO_PRECISE_DIRECT);
        break;
    case MISSION_TARGET_RAM_ROUTE:
        if (!target)
            driver.m_nMission = MISSION_NONE;
        else if (HorizontalDistance(at, target->matrix.position) < CVehicleAI::kCloseInDistance)
            driver.m_nMission = MISSION_TARGET_RAM_DIRECT;
        break;
    case MISSION_TARGET_RAM_DIRECT: {
        if (!target) {
            driver.m_nMission = MISSION_NONE;
            break;
        }
        if (TestGiveUp(vehicle, player))
            driver.m_nDriveStyle = DRIVESTYLE_STOP_FOR_TRAFFIC;
        if (HorizontalDistance(at, target->matrix.position) > GiveUpDistance(vehicle)) {
            driver.m_nMission = MISSION_TARGET_RAM_ROUTE;
            CTraffic::AttachCarToRoadNodes(vehicle);
        } else if (vehicle->TouchedEntity(target) && vehicle->moveSpeed.Magnitude() < 0.04f) {
            // Touching the target while almost standing means the car is pressed against it;
            // backing off for 800 ms gives it room for another run.
            StartTempAction(vehicle, TEMPACT_REVERSE, 800);
        }
        break;
    }
    case MISSION_TARGET_INTERCEPT_ROUTE:
        if (!target) {
            driver.m_nMission = MISSION_NONE;
        } else if (HorizontalDistance(at, target->matrix.position) < CVehicleAI::kCloseInDistance) {
            driver.m_nMission = MISSION_TARGET_INTERCEPT_DIRECT;
            SirenOn(vehicle);
        }
        break;
    case MISSION_TARGET_INTERCEPT_DIRECT:
        if (!target) {
            driver.m_nMission = MISSION_NONE;
        } else if (HorizontalDistance(at, target->matrix.position) > GiveUpDistance(vehicle)) {
            driver.m_nMission = MISSION_TARGET_INTERCEPT_ROUTE;
            // Undoes the SirenOn of closing in; the siren comes back when the car is near the
            // target again.
            vehicle->m_bSirenOrAlarm = 0;
            vehicle->m_nHornFrames = 0;
            CTraffic::AttachCarToRoadNodes(vehicle);
        }
        break;
    default:
        // Reached by cruising, by no mission and by the other missions without a case above, so a
        // law car can leave any of them to answer a wanted player.
        RespondAsLaw(vehicle, player);
        break;
    }
}

bool IsPlayerChase(int8_t mission)
{
    // Relies on the four player missions having consecutive values, from the sideswipe route to
    // the intercept direct mission. A new mission numbered between them would be treated as a
    // chase here.
    return mission >= MISSION_PLAYER_SIDESWIPE_ROUTE && mission <= MISSION_PLAYER_INTERCEPT_DIRECT;
}

}  // namespace

// ---- the mission update ---------------------------------------------------------------------------

void CVehicleAI::UpdateMission(CVehicle* vehicle)
{
    CAutoDriver& driver = vehicle->m_autoDriver;
    // Read once, so all the steps below judge the same player position, wanted level and vehicle.
    const CPlayerView player = ViewPlayer();
    const uint32_t now = Now();

    // 1. A chasing law car's speed follows the wanted level.
    if (vehicle->m_bLawOfficerAboard && IsPlayerChase(driver.m_nMission))
        SetCruiseSpeed(vehicle, GetLawCruiseSpeed(vehicle));

    // 2, 3.
    switch (vehicle->status) {
    case STATUS_ABANDONED:
    case STATUS_WRECKED:
        // Repeated every frame, so a mission given to an abandoned or wrecked vehicle does not
        // outlast the next update.
        driver.m_nMission = MISSION_NONE;
        driver.m_nCruiseSpeed = 0;
        break;
    case STATUS_SIMPLE:
    case STATUS_PHYSICS:
        UpdateByMission(vehicle, player);
        break;
    default:
        break;
    }

    // 4. Moving.
    const bool moving = HorizontalSpeedSqr(vehicle) > kMovingSpeedSqr;
    if (moving) {
        // Both clocks count from the last frame with movement: one for the blocked test of step 5,
        // one for the long stop of step 6.
        driver.m_nLastMovedTime = now;
        driver.m_nBlockedSince = now;
    }

    // 5. Blocked: a car that keeps colliding without moving backs out. Cruising traffic never does.
    const bool cruisingTraffic =
        vehicle->m_nCreationType == VEHICLE_CREATION_TRAFFIC && driver.m_nMission == MISSION_CRUISE;
    if (vehicle->status == STATUS_PHYSICS && driver.m_nTempAction == TEMPACT_NONE &&
        driver.m_nMission != MISSION_NONE && driver.m_nMission != MISSION_EMERGENCY_ON_SCENE &&
        driver.m_nCruiseSpeed != 0 && driver.m_nDriveStyle != DRIVESTYLE_STOP_FOR_TRAFFIC && !cruisingTraffic) {
        // Without a contact in the last 500 ms the clock starts again, so merely standing is not
        // being blocked. Blocked since 10000 with the last contact at 11900, a car backs out at
        // 12001; with the last contact at 11000, the clock restarts at 11501.
        if (Elapsed(vehicle->lastContactTime, now) > 500)
            driver.m_nBlockedSince = now;
        if (!moving && Elapsed(driver.m_nBlockedSince, now) > 2000) {
            // Random traffic that cruises was ruled out above, so the short 700 ms applies to
            // cruising cars of other origins, such as parked ones; mission vehicles get 1500.
            const bool shortBackOut =
                driver.m_nMission == MISSION_CRUISE && vehicle->m_nCreationType != VEHICLE_CREATION_MISSION;
            StartTempAction(vehicle, TEMPACT_REVERSE, shortBackOut ? 700 : 1500);
            // Gives the car another two seconds of contact before it may back out again.
            driver.m_nBlockedSince = now;
            if (vehicle->m_nCreationType == VEHICLE_CREATION_TRAFFIC && driver.m_nDriveStyle != DRIVESTYLE_PLOUGH_THROUGH)
                driver.m_nDriveStyle = DRIVESTYLE_AVOID_TRAFFIC;
            vehicle->ReactWithHornOrShout();
        }
    }

    // 6. Long stop: one cruising car in eight that has stood for 30 seconds drives off as a
    // physics car (not before a raised bridge).
    if ((vehicle->randomSeed & 7) == 0 && driver.m_nMission == MISSION_CRUISE &&
        Elapsed(driver.m_nLastMovedTime, now) > 30000 &&
        Elapsed(driver.m_nLastMovedTime, CTimer::previousTimeInMilliseconds) <= 30000 &&
        !CTrafficLights::ShouldCarStopForBridge(vehicle)) {
        // The two time tests hold together only in the frame that crosses 30 seconds: last moved
        // at 1000, previous frame 30990, this frame 31010 gives 29990 and 30010. A car held at a
        // bridge in that one frame does not get another chance until it has moved.
        vehicle->status = STATUS_PHYSICS;
        SetCruiseMission(vehicle);
        driver.m_nDriveStyle = DRIVESTYLE_AVOID_TRAFFIC;
        // Has to follow SetCruiseMission, which clears the temporary action.
        StartTempAction(vehicle, TEMPACT_REVERSE, 400);
    }

    // 7. Overturned.
    if (vehicle->matrix.up.z < -0.7f)
        StartTempAction(vehicle, TEMPACT_WAIT, 1000);

    // 8. A chasing car lets the player past when it is ahead of a faster player driving its way.
    if (driver.m_nTempAction == TEMPACT_NONE && IsPlayerChase(driver.m_nMission) && player.vehicle) {
        const CVector& playerSpeed = player.vehicle->moveSpeed;
        const float playerMagnitude = playerSpeed.Magnitude();
        const CVector offset = vehicle->matrix.position - player.position;
        // The offset runs from player to car, so a positive product with the player's speed puts
        // the car ahead, and the factor 0.5 keeps it within 60 degrees of the player's course.
        // With speed (0, 0.5) and offset (0, 20) the product is 10 against a limit of 5, so a
        // slower car facing the same way waits.
        if (vehicle->moveSpeed.Magnitude() < playerMagnitude && playerMagnitude > 0.1f &&
            DotProduct(vehicle->matrix.forward, player.vehicle->matrix.forward) > 0.0f &&
            DotProduct(offset, playerSpeed) > 0.5f * offset.Magnitude() * playerMagnitude && offset.Magnitude() > 12.0f)
            StartTempAction(vehicle, TEMPACT_WAIT, 500);
    }

    // 9. A driver out to kill holds the car near the player, unless the player drives by untouched.
    if (vehicle->m_pDriver && vehicle->m_pDriver->m_nObjective == OBJ_KILL_PED_ANY_MEANS &&
        (vehicle->matrix.position - player.position).Magnitude() < 15.0f &&
        !(player.vehicle && !vehicle->TouchedEntity(player.vehicle)))
        StartTempAction(vehicle, TEMPACT_WAIT, 3000);

    // 10. The horn now and then under the siren.
    if (vehicle->m_bSirenOrAlarm && ((GetRandomNumber() ^ vehicle->randomSeed) & 0xff) == 0xad)
        vehicle->m_nHornFrames = kHornFrames;
}

// ---- starting missions ----------------------------------------------------------------------------

void CVehicleAI::SetCruiseMission(CVehicle* vehicle)
{
    CAutoDriver& driver = vehicle->m_autoDriver;
    driver.m_nMission = MISSION_CRUISE;
    driver.m_nTempAction = TEMPACT_NONE;
    // Both clocks start afresh; old times would let the blocked or long-stop test act on a car
    // that has only just been told to drive. Speed, style and status are left to the caller.
    driver.m_nBlockedSince = Now();
    driver.m_nLastMovedTime = Now();
}

namespace {

void StartTargetMission(CVehicle* vehicle, CVehicle* target, int8_t mission)
{
    CAutoDriver& driver = vehicle->m_autoDriver;
    driver.SetTarget(target);
    driver.m_nMission = mission;
    vehicle->m_bEngineOn = true;
    // Gives a minimum of 6: 0 becomes 6, while 6 and 7 stay as they are. A car told to stand would
    // otherwise accept the mission and not move.
    if (driver.m_nCruiseSpeed < 7)
        driver.m_nCruiseSpeed = 6;
}

}  // namespace

// Starts in the route phase even beside the target; UpdateMission turns it direct once it finds
// the target near.
void CVehicleAI::StartTargetMissionA(CVehicle* vehicle, CVehicle* target)
{
    StartTargetMission(vehicle, target, MISSION_TARGET_RAM_ROUTE);
}

void CVehicleAI::StartTargetMissionB(CVehicle* vehicle, CVehicle* target)
{
    StartTargetMission(vehicle, target, MISSION_TARGET_INTERCEPT_ROUTE);
}

// Can be called every frame with the same point. The result is the full distance including height,
// while arrival is judged horizontally, so it may stay large after the car has arrived.
float CVehicleAI::GoToCoordinates(CVehicle* vehicle, const CVector& point)
{
    CAutoDriver& driver = vehicle->m_autoDriver;
    if (driver.m_nMission == MISSION_GOTO_ROUTE || driver.m_nMission == MISSION_GOTO_DIRECT) {
        // Small shifts of up to 2 on both axes are ignored. A larger one changes only the
        // destination: no route is planned here, and speed and style stay.
        if (std::fabs(point.x - driver.m_vecDestination.x) > 2.0f || std::fabs(point.y - driver.m_vecDestination.y) > 2.0f)
            driver.m_vecDestination = point;
    } else {
        driver.m_nDriveStyle = DRIVESTYLE_AVOID_TRAFFIC;
        driver.m_nTempAction = TEMPACT_NONE;
        driver.m_nCruiseSpeed = 20;
        driver.m_nBlockedSince = Now();
        vehicle->status = STATUS_PHYSICS;
        // A true result means that no route was found, so the car heads straight for the point.
        const bool noRoute = CTraffic::SetCarTargetAndRoute(vehicle, point.x, point.y, point.z);
        driver.m_nMission = noRoute ? MISSION_GOTO_DIRECT : MISSION_GOTO_ROUTE;
    }
    return (vehicle->matrix.position - point).Magnitude();
}

int8_t CVehicleAI::ChooseChaseMission()
{
    const CPlayerPed* player = GetPlayerPed();
    const int32_t level = player ? player->m_Wanted.level : 0;
    // One of four equal draws. The share of sideswipes grows with the wanted level: a quarter at
    // level 2, half at 3, three quarters from 4 to 6, and none at the levels below 2.
    const int32_t r = GetRandomNumber() & 3;
    switch (level) {
    case 2:
        return r == 3 ? MISSION_PLAYER_SIDESWIPE_ROUTE : MISSION_PLAYER_INTERCEPT_ROUTE;
    case 3:
        return r >= 2 ? MISSION_PLAYER_SIDESWIPE_ROUTE : MISSION_PLAYER_INTERCEPT_ROUTE;
    case 4:
    case 5:
    case 6:
        return r != 0 ? MISSION_PLAYER_SIDESWIPE_ROUTE : MISSION_PLAYER_INTERCEPT_ROUTE;
    default:
        return MISSION_PLAYER_INTERCEPT_ROUTE;
    }
}

// ---- the police's speeds --------------------------------------------------------------------------

int32_t CVehicleAI::GetLawCruiseSpeed(CVehicle* vehicle)
{
    const CPlayerPed* player = GetPlayerPed();
    const int32_t level = player ? player->m_Wanted.level : 0;
    // Without a handling record the top speed is 0, and so is the result at levels 3 to 6; the
    // lower levels do not use it.
    const float topSpeed = vehicle->m_pHandling ? vehicle->m_pHandling->m_transmission.m_fTopSpeed : 0.0f;
    float factor = 0.0f;
    switch (level) {
    case 0:
        // A draw from 0 to 32767 gives 12 to 15, so unhurried patrol cars do not all drive at one
        // speed.
        return static_cast<int32_t>(float(GetRandomNumber()) / 32768.0f * 4.0f + 12.0f);
    case 1:
        return 25;
    case 2:
        return 34;
    case 3:
        factor = 0.9f;
        break;
    case 4:
        factor = 1.2f;
        break;
    case 5:
        factor = 1.25f;
        break;
    case 6:
        factor = 1.3f;
        break;
    default:
        return 0;
    }
    // Limited as a float, so the result fits the signed byte of the cruise speed. A top speed of
    // 1.0 at level 4 gives 72; 2.0 at level 6 would give 156 and is held at 127.
    return static_cast<int32_t>(std::min(60.0f * topSpeed * factor, float(kMaxCruiseSpeed)));
}

void CVehicleAI::SetLawCruiseSpeedByDistance(CVehicle* vehicle)
{
    const CPlayerPed* player = GetPlayerPed();
    const int32_t level = player ? player->m_Wanted.level : 0;
    // Other levels keep the speed they have. The test also guards the table below, which has rows
    // for levels 1 and 2 only.
    if (level != 1 && level != 2)
        return;
    // Speeds below 10, 20 and 40 and beyond, on foot and in a vehicle, at levels 1 and 2.
    static constexpr int8_t kSpeeds[2][2][4] = {
        {{5, 5, 13, 25}, {15, 22, 25, 25}},
        {{5, 5, 18, 34}, {27, 30, 34, 34}},
    };
    CVector at;
    GetPlayerCoords(at);
    const float d = (vehicle->matrix.position - at).Magnitude();
    const int32_t band = d < 10.0f ? 0 : d < 20.0f ? 1 : d < 40.0f ? 2 : 3;
    // At level 2, 15 away from a player in a vehicle, the entry is 30; on foot it is 5, so the car
    // creeps up. The last band equals the fixed speeds of GetLawCruiseSpeed, 25 and 34, so nothing
    // changes for a distant car.
    vehicle->m_autoDriver.m_nCruiseSpeed = kSpeeds[level - 1][GetPlayerVehicle() ? 1 : 0][band];
}

void CVehicleAI::ResetBlockedTime(CVehicle* vehicle)
{
    // Puts off the back-out of UpdateMission: the car needs another two seconds of contact without
    // movement.
    vehicle->m_autoDriver.m_nBlockedSince = Now();
}

// ---- sirens ---------------------------------------------------------------------------------------

void CVehicleAI::MakeTrafficGiveWay(CVehicle* vehicle)
{
    CVector2D u(vehicle->moveSpeed.x, vehicle->moveSpeed.y);
    const float s = u.Magnitude();
    // Also keeps the division below away from zero: a standing siren car has no direction to
    // clear.
    if (s < 0.1f)
        return;
    u = (1.0f / s) * u;
    const CVector& at = vehicle->matrix.position;
    // Looks farther ahead at speed: 0.5 gives 42.5.
    const float reach = 45.0f * s + 20.0f;
    const auto* pool = CPools::GetVehiclePool();
    if (!pool)
        return;
    for (int32_t i = pool->GetSize() - 1; i >= 0; i--) {
        CVehicle* other = pool->GetSlot(i);
        if (!other || other == vehicle)
            continue;
        if (other->m_nVehicleKind != VEHICLE_KIND_CAR && other->m_nVehicleKind != VEHICLE_KIND_BIKE)
            continue;
        if ((other->status != STATUS_SIMPLE && other->status != STATUS_PHYSICS) ||
            other->m_nCreationType != VEHICLE_CREATION_TRAFFIC)
            continue;
        if (other->m_bLawOfficerAboard || other->m_bAmbulanceOnDuty || other->m_bFireTruckOnDuty)
            continue;
        const CVector& position = other->matrix.position;
        const CVector2D offset(position.x - at.x, position.y - at.y);
        const float distance = offset.Magnitude();
        // Nearly still cars are passed over, as are cars 5 or more above or below, such as those
        // on another road level.
        if (std::fabs(position.z - at.z) >= 5.0f || distance >= reach || other->moveSpeed.Magnitude() <= 0.05f)
            continue;
        const float along = DotProduct2D(offset, u);
        // Cars beside or behind drop out. What remains has a distance above zero, which the
        // division below needs.
        if (along <= 0.0f)
            continue;
        CAutoDriver& driver = other->m_autoDriver;
        const CVector2D forward(other->matrix.forward.x, other->matrix.forward.y);
        // The first test keeps cars within about 37 degrees of the siren car's course, the second
        // those facing within about 45 degrees of it. With course (0, 1) and offset (3, 10) the
        // first value is about 0.96, so that car counts as ahead.
        if (along / distance <= 0.8f || DotProduct2D(forward, u) <= 0.7f) {
            // Not in the siren car's way ahead: one coming towards it waits.
            const CVector2D velocity(other->moveSpeed.x, other->moveSpeed.y);
            if (DotProduct2D(velocity, offset) < 0.0f && driver.m_nTempAction != TEMPACT_WAIT)
                StartTempAction(other, TEMPACT_WAIT, 2000);
        } else {
            if (driver.m_nTempAction != TEMPACT_SWERVE_NEG && driver.m_nTempAction != TEMPACT_SWERVE_POS) {
                // The sign tells on which side of the course the other car lies. With course (0,
                // 1), an offset x of 3 gives false and the negative swerve; -3 or 0 gives the
                // positive one. A running swerve is kept, so the car does not change sides
                // halfway.
                const bool right = offset.x * u.y - offset.y * u.x <= 0.0f;
                StartTempAction(other, right ? TEMPACT_SWERVE_POS : TEMPACT_SWERVE_NEG, 2000);
            }
            // A simple car follows its route without full physics, so it needs the physics status
            // to leave its line.
            other->status = STATUS_PHYSICS;
        }
    }
}

// ---- crews --------------------------------------------------------------------------

void CVehicleAI::SetUpLawCrew(CVehicle* vehicle)
{
    if (vehicle->m_bLawCrewMade)
        return;
    // Set before anyone is made and for any model, so the crew is decided once: a ped that could
    // not be made is not tried again, nor is a passenger added when the wanted level rises later.
    vehicle->m_bLawCrewMade = true;
    switch (vehicle->modelIndex) {
    case 107:
    case 117:
        vehicle->SetUpDriver();
        for (int32_t seat = 0; seat < 3; seat++)
            vehicle->SetUpPassenger(seat);
        break;
    case 116:
    case 122:
    case 123: {
        vehicle->SetUpDriver();
        const CPlayerPed* player = GetPlayerPed();
        if (player && player->m_Wanted.level > 1)
            vehicle->SetUpPassenger(0);
        break;
    }
    default:
        break;
    }
}

void CVehicleAI::SetUpCrewDriverAndSeat1(CVehicle* vehicle)
{
    // Needs no guard against a second call: SetUpDriver and SetUpPassenger hand back a ped already
    // in the seat.
    vehicle->SetUpDriver();
    vehicle->SetUpPassenger(1);
}

void CVehicleAI::SetUpCrewDriverAndSeat0(CVehicle* vehicle)
{
    vehicle->SetUpDriver();
    vehicle->SetUpPassenger(0);
}

void CVehicleAI::CrewLeaveVehicle(CVehicle* vehicle)
{
    if (CPed* driver = vehicle->m_pDriver) {
        driver->GiveObjectiveOnEntity(OBJ_LEAVE_VEHICLE, vehicle);
        if (vehicle->modelIndex == kModelAmbulance)
            driver->SpeakComment(kCommentAmbulanceCrew);
    }
    // Held to the size of the seat array, so a larger seat count cannot read past its end.
    const int32_t seats = std::min<int32_t>(vehicle->m_nMaxPassengers, CVehicle::kPassengerSeats);
    for (int32_t seat = 0; seat < seats; seat++) {
        if (CPed* passenger = vehicle->m_apPassengers[seat])
            passenger->GiveObjectiveOnEntity(OBJ_LEAVE_VEHICLE, vehicle);
    }
}

void CVehicleAI::UpdateStoppedPlayerTime(CVehicle* vehicle, const CVehicle* playerVehicle, float threshold)
{
    if (playerVehicle && playerVehicle->moveSpeed.Magnitude() < threshold) {
        // About 16.67 ms for a time step of 1.0, cut to 16, so the counted time runs slightly
        // behind the clock.
        const int32_t step = static_cast<int32_t>(kStoppedTimePerStep * CTimer::timeStep);
        // Stops at 65535; wrapping round to 0 would make a player who has stood for over a minute
        // look as if he had only just stopped.
        vehicle->m_nPlayerStoppedTime =
            static_cast<uint16_t>(std::min<int32_t>(int32_t(vehicle->m_nPlayerStoppedTime) + step, 65535));
    } else {
        vehicle->m_nPlayerStoppedTime = 0;
    }
}

bool CVehicleAI::PlayerHasStopped(const CVehicle* vehicle, const CVehicle* playerVehicle, float threshold)
{
    const CVehicle* v = playerVehicle;
    // True at once for a player on foot or in an overturned vehicle. Otherwise the vehicle must be
    // slower than the threshold now and have been so for kStoppedPlayerTime, so a short halt does
    // not bring the crew out.
    return !(v && !v->IsUpsideDown() &&
             (v->moveSpeed.Magnitude() >= threshold || vehicle->m_nPlayerStoppedTime < kStoppedPlayerTime));
}
