// CVehicleAI's steering of physics cars and boats: the temporary actions, the mission's controller,
// following the lanes of the road graph, driving at a point, ahead of a moving goal or stopping
// beside it, and the boat's go-to controller. They write the same four inputs the player's pad
// does; the car physics drives by them.
#include <algorithm>
#include <cmath>

#include "core/General.h"
#include "core/Timer.h"
#include "peds/PlayerState.h"
#include "vehicles/Boat.h"
#include "vehicles/PathGraph.h"
#include "vehicles/Traffic.h"
#include "vehicles/TrafficLights.h"
#include "vehicles/Vehicle.h"
#include "vehicles/VehicleAI.h"
#include "vehicles/VehicleAIGeometry.h"

namespace {

constexpr int32_t kWideLockModel = 117;  // steers up to 0.7
constexpr float kWideSteerLimit = 0.7f;
constexpr float kSteerLimit = 0.5f;
constexpr float kFastRoadSteerLimit = 0.2f;  // on the road above a speed of 0.45
// Compared with the length of moveSpeed, which is in units a step: 0.45 is 27 units a second.
constexpr float kFastRoadSpeed = 0.45f;
constexpr float kSwerveSteer = 0.15f;
constexpr uint32_t kSwerveTurnBack = 1000;  // the last ms of a swerve steers back
constexpr float kReverseBelowSpeed = 0.04f;  // forward speed up to which a reversing car backs up
constexpr float kToCruise = 60.0f;           // units a step to units a second
// Units a step. It caps the lead that InterceptPoint gives a moving goal at 0.13 x 60 = 7.8 units.
constexpr float kInterceptSpeedLimit = 0.13f;
constexpr float kInterceptReach = 25.0f;    // squared distance of the turn to stopping beside
// The turn to stopping comes within 5 units and the chase resumes beyond 10, so for a standing
// goal the two missions do not swap back and forth at a single distance.
constexpr float kStopNextToReach = 100.0f;  // squared distance beyond which the chase starts again
constexpr float kStopPlayerSlow = 0.05f;

// The zeros matter: a temporary action sets just the inputs it needs, and SteerByMission leaves
// all four untouched for some missions.
struct CInputs
{
    float steer = 0.0f;
    float gas = 0.0f;
    float brake = 0.0f;
    bool handbrake = false;
};

uint32_t Now()
{
    return CTimer::timeInMilliseconds;
}

// The controllers use the heading error in radians directly as the steer value, so this limit is
// an angle too. The temporary turns write a steer of 1.0 and do not pass through it.
float MaxSteer(const CVehicle* vehicle)
{
    return vehicle->modelIndex == kWideLockModel ? kWideSteerLimit : kSteerLimit;
}

// The speed factor of an angle: 1 up to `lo` off, falling to `least` at `hi` and beyond.
float SpeedFactor(float angle, float lo, float hi, float least)
{
    // Wrapping comes first, so a difference of two angles can be passed as it is. With lo 0.4, hi
    // 1.2 and least 0.4, an angle of 0.8 is 0.4 past lo, half of the range, and gives 1 - 0.5 x
    // 0.6 = 0.7. hi must lie above lo, or the division below breaks down.
    const float x = std::max(std::fabs(WrapAngleRadians(angle)) - lo, 0.0f);
    if (x > hi - lo)
        return least;
    return 1.0f - x / (hi - lo) * (1.0f - least);
}

float AngleTo(const CVehicle* vehicle, float x, float y)
{
    return ArcTangentXY(x - vehicle->matrix.position.x, y - vehicle->matrix.position.y);
}

// In units a step and negative while the car rolls backwards, unlike the magnitude of moveSpeed
// that SteerToPoint uses.
float ForwardSpeed(const CVehicle* vehicle)
{
    return DotProduct(vehicle->moveSpeed, vehicle->matrix.forward);
}

// Height is ignored, and the result stays squared, so whatever it is compared with must be squared
// as well.
float HorizontalDistanceSqr(const CVehicle* vehicle, float x, float y)
{
    const float dx = x - vehicle->matrix.position.x;
    const float dy = y - vehicle->matrix.position.y;
    return dx * dx + dy * dy;
}

void Write(CVehicle* vehicle, const CInputs& in)
{
    vehicle->m_fSteerAngle = in.steer;
    vehicle->m_fGasPedal = in.gas;
    vehicle->m_fBrakePedal = in.brake;
    vehicle->m_bHandbrake = in.handbrake;
}

void Brake(float& steer, float& gas, float& brake, bool& handbrake)
{
    steer = 0.0f;
    gas = 0.0f;
    brake = 0.5f;
    handbrake = true;
}

// Mission 3: a point beside the player's vehicle to swerve into; close to it the car swerves.
CVector2D SideswipePoint(CVehicle* vehicle, const CVector& player, CVehicle* playerVehicle)
{
    CVector2D aim(player.x, player.y);
    if (!playerVehicle)
        return aim;
    // Side and offset come from the vehicle's stored seed rather than a new random draw, so the
    // aim does not jump from side to side between frames while the seed stays the same.
    const uint16_t seed = vehicle->randomSeed;
    const CVector& r = playerVehicle->matrix.right;
    // With an even seed, or with the two cars' directions more than about 60 degrees apart (a dot
    // product of 0.5), there is no swerve. The aim is then just shifted along the player's right
    // axis by -0.8 to about 0.79, from the low byte of the seed.
    if (!(seed & 1) || DotProduct(vehicle->matrix.forward, playerVehicle->matrix.forward) <= 0.5f) {
        const float side = 0.00625f * float(int32_t(seed & 0xff) - 128);
        return aim + side * CVector2D(r.x, r.y);
    }
    // Side by side the centres would be the sum of the half widths apart. Taking off 0.2 puts the
    // aim where the boxes overlap: half widths of 1.0 and 0.9 give 1.7.
    const float w = vehicleai::GetBoxExtent(playerVehicle).halfWidth + vehicleai::GetBoxExtent(vehicle).halfWidth - 0.2f;
    const bool right = (seed & 2) != 0;
    aim = aim + (right ? w : -w) * CVector2D(r.x, r.y);
    // The faster the two move relative to each other, the earlier the swerve begins: at a
    // difference of 0.5 a step it starts within 12 x 0.5 + 2 = 8 units of the aim.
    const float closing = 12.0f * (vehicle->moveSpeed - playerVehicle->moveSpeed).Magnitude() + 2.0f;
    CAutoDriver& driver = vehicle->m_autoDriver;
    // SteerByMission also runs during a reverse, so without the test for TEMPACT_NONE a swerve
    // could replace an action still under way.
    if (HorizontalDistanceSqr(vehicle, aim.x, aim.y) < closing * closing && driver.m_nTempAction == TEMPACT_NONE) {
        driver.m_nTempAction = right ? TEMPACT_TURN_POS : TEMPACT_TURN_NEG;
        driver.m_nTempActionEnd = Now() + 250;
    }
    return aim;
}

// The pedals that bring the forward speed (units a second) to the wanted speed on the road.
void RoadPedals(float wanted, float forward, float& gas, float& brake)
{
    const float e = wanted - forward;
    // This also holds a standing car: wanted 0 and forward 0 give e = 0 and full brake. A car
    // rolling back faster than 0.03 has a larger e and gets gas from the last branch instead.
    if (wanted < 0.05f && e < 0.03f) {
        brake = 1.0f;
        gas = 0.0f;
    } else if (e <= 0.0f) {
        gas = 0.0f;
        // 4 units a second too fast brakes with 0.2, and from 10 on the brake stays at 0.5.
        brake = std::min(0.5f, -e * 0.05f);
    } else {
        brake = 0.0f;
        // The gain is doubled below 2 units a second to get the car moving: 4 units short is full
        // gas from a standstill, but half gas at a speed of 8.
        gas = std::min(1.0f, e * (forward < 2.0f ? 0.25f : 0.125f));
    }
}

}  // namespace

// ---- the frame's inputs -------------------------------------------------------------------------

void CVehicleAI::ControlPhysicsCar(CVehicle* vehicle)
{
    // A temporary action takes the place of the mission's controller until its end time. The
    // inputs are gathered in a local and stored once at the end, so the vehicle never holds a mix
    // of two sources.
    CAutoDriver& driver = vehicle->m_autoDriver;
    const uint32_t now = Now();
    CInputs in;
    switch (driver.m_nTempAction) {
    case TEMPACT_WAIT:
        in.brake = 0.2f;
        break;
    case TEMPACT_REVERSE: {
        // Only the mission's steer is used, mirrored because a car going backwards turns the other
        // way. Its pedals are dropped, yet its side effects stay: the controller may still move on
        // to the next curve or change the mission.
        CInputs mission;
        SteerByMission(vehicle, mission.steer, mission.gas, mission.brake, mission.handbrake);
        in.steer = -mission.steer;
        // A car still rolling forward at more than 0.04 a step, 2.4 units a second, is braked
        // first and gets reverse gas once it has slowed.
        const bool backing = ForwardSpeed(vehicle) <= kReverseBelowSpeed;
        in.gas = backing ? -0.5f : 0.0f;
        in.brake = backing ? 0.0f : 0.5f;
        break;
    }
    case TEMPACT_HANDBRAKE_TURN_NEG:
        in.steer = -1.0f;
        in.handbrake = true;
        break;
    case TEMPACT_HANDBRAKE_TURN_POS:
        in.steer = 1.0f;
        in.handbrake = true;
        break;
    case TEMPACT_HANDBRAKE_STRAIGHT:
        in.handbrake = true;
        break;
    case TEMPACT_TURN_POS:
        in.steer = 1.0f;
        in.gas = 1.0f;
        break;
    case TEMPACT_TURN_NEG:
        in.steer = -1.0f;
        in.gas = 1.0f;
        break;
    case TEMPACT_GO_FORWARD:
        in.gas = 0.5f;
        break;
    case TEMPACT_SWERVE_NEG:
    case TEMPACT_SWERVE_POS: {
        // Signed 64-bit arithmetic keeps an end time below 1000 from wrapping round. A swerve that
        // ends at 10000 steers its own way up to 9000 and the opposite way after that, while one
        // of less than 1000 ms steers back from the start.
        const bool late = int64_t(now) > int64_t(driver.m_nTempActionEnd) - int64_t(kSwerveTurnBack);
        const float steer = driver.m_nTempAction == TEMPACT_SWERVE_NEG ? -kSwerveSteer : kSwerveSteer;
        in.steer = late ? -steer : steer;
        in.brake = 0.001f;
        break;
    }
    default:
        // Missions without a controller (7, 14) keep these: no gas, no brake, straight wheels.
        SteerByMission(vehicle, in.steer, in.gas, in.brake, in.handbrake);
        // An action that the mission has just started, such as the sideswipe's swerve or the wait
        // for a ped, shows in the inputs from the next frame on.
        Write(vehicle, in);
        return;
    }
    // The action is read again from the driver, because during a reverse the ped scan may have put
    // a wait with a new end time in its place. The inputs of an expired action are still written
    // once below.
    if (driver.m_nTempActionEnd < now) {
        if (driver.m_nTempAction == TEMPACT_WAIT) {
            // Time spent waiting must not count as being stuck: ReactToCarAhead compares the last
            // moved time with now to find cars that have stood for over 15 seconds.
            driver.m_nBlockedSince = now;
            driver.m_nLastMovedTime = now;
        }
        driver.m_nTempAction = TEMPACT_NONE;
    }
    Write(vehicle, in);
}

// Picks the controller by mission. The caller must pass initialised values, since two missions
// return without writing them. A controller may change the mission on the way, and the new one
// takes effect at the next call.
void CVehicleAI::SteerByMission(CVehicle* vehicle, float& steer, float& gas, float& brake, bool& handbrake)
{
    CAutoDriver& driver = vehicle->m_autoDriver;
    CVehicle* target = driver.m_pTarget;
    switch (driver.m_nMission) {
    case MISSION_CRUISE:
    case MISSION_PLAYER_SIDESWIPE_ROUTE:
    case MISSION_PLAYER_INTERCEPT_ROUTE:
    case MISSION_GOTO_ROUTE:
    case MISSION_GOTO_PRECISE_ROUTE:
    case MISSION_TARGET_RAM_ROUTE:
    case MISSION_TARGET_INTERCEPT_ROUTE:
        FollowRoad(vehicle, steer, gas, brake, handbrake);
        return;
    case MISSION_PLAYER_SIDESWIPE_DIRECT: {
        CVector at;
        GetPlayerCoords(at);
        CVehicle* playerVehicle = GetPlayerVehicle();
        const CVector2D aim = SideswipePoint(vehicle, at, playerVehicle);
        // The player's vehicle is passed as the entity to ignore, or the obstacle scan could bend
        // the heading away from the car to be hit. On foot it is null and the aim is the player's
        // own position.
        SteerToPoint(vehicle, playerVehicle, aim.x, aim.y, steer, gas, brake, handbrake);
        return;
    }
    case MISSION_PLAYER_INTERCEPT_DIRECT:
    case MISSION_PLAYER_INTERCEPT_STOP: {
        CVector at;
        GetPlayerCoords(at);
        const CVector* speed = GetPlayerSpeed();
        // With no speed to read the player counts as standing, so the intercept aims at the
        // position itself.
        const float vx = speed ? speed->x : 0.0f;
        const float vy = speed ? speed->y : 0.0f;
        if (driver.m_nMission == MISSION_PLAYER_INTERCEPT_DIRECT)
            InterceptPoint(vehicle, at.x, at.y, vx, vy, steer, gas, brake, handbrake);
        else
            StopNextTo(vehicle, at.x, at.y, vx, vy, steer, gas, brake, handbrake);
        return;
    }
    case MISSION_GOTO_DIRECT:
    case MISSION_GOTO_PRECISE_DIRECT:
        SteerToPoint(vehicle, nullptr, driver.m_vecDestination.x, driver.m_vecDestination.y, steer, gas, brake,
                     handbrake);
        return;
    case MISSION_TARGET_RAM_DIRECT:
    case MISSION_TARGET_INTERCEPT_DIRECT:
    case MISSION_TARGET_INTERCEPT_STOP: {
        // The mission update drops a target mission whose target went; until then the car stands.
        if (!target) {
            Brake(steer, gas, brake, handbrake);
            return;
        }
        const CVector& at = target->matrix.position;
        const CVector& speed = target->moveSpeed;
        if (driver.m_nMission == MISSION_TARGET_RAM_DIRECT)
            SteerToPoint(vehicle, target, at.x, at.y, steer, gas, brake, handbrake);
        else if (driver.m_nMission == MISSION_TARGET_INTERCEPT_DIRECT)
            InterceptPoint(vehicle, at.x, at.y, speed.x, speed.y, steer, gas, brake, handbrake);
        else
            StopNextTo(vehicle, at.x, at.y, speed.x, speed.y, steer, gas, brake, handbrake);
        return;
    }
    case MISSION_UNUSED_7:
    case MISSION_BOAT_GOTO:
        return;
    default:
        // 0, 10, 11 (and any value outside the missions): standing, braked.
        Brake(steer, gas, brake, handbrake);
        return;
    }
}

// ---- the road ------------------------------------------------------------------------------------

void CVehicleAI::FollowRoad(CVehicle* vehicle, float& steer, float& gas, float& brake, bool& handbrake)
{
    // Where a simple car is moved along the curve by time, a physics car uses just the curve's end
    // points and directions: it drives at p0, and PickNextNode moves the state on once that point
    // is reached.
    CAutoDriver& driver = vehicle->m_autoDriver;
    handbrake = false;
    // A driving state that does not fit the graph is put onto it where the car stands; with no road
    // there the car stands on its brakes.
    if (!CTraffic::FitsRoadGraph(driver))
        CTraffic::PickNextNode(vehicle);
    if (!CTraffic::FitsRoadGraph(driver)) {
        steer = 0.0f;
        gas = 0.0f;
        brake = 1.0f;
        return;
    }

    // 1, 2. The current link's point, and on to the next curve once it is reached.
    const CVector2D car(vehicle->matrix.position.x, vehicle->matrix.position.y);
    CVector2D p0, p1, d0, d1;
    CTraffic::GetCurve(driver, p0, p1, d0, d1);
    float distance = (car - p0).Magnitude();
    const CVector2D v = p1 - p0;
    const float along = DotProduct2D(v, car - p0);
    const float spread = distance * v.Magnitude();
    // along / spread is the cosine of the angle between the way to p1 and the way from p0 to the
    // car. Above 0.7, within about 45 degrees, the car is already past p0 and must not turn back
    // for it, however far off it is. The test of spread avoids dividing by 0 when the car is on p0
    // or both points coincide.
    const bool reached = distance < 5.0f || (along > 0.0f && distance < 8.0f) ||
                         (spread > 0.0f && along / spread > 0.7f) || driver.m_nAheadLink == driver.m_nOnLink;
    if (reached) {
        const int8_t mission = driver.m_nMission;
        if (CTraffic::PickNextNode(vehicle) && (mission == MISSION_GOTO_ROUTE || mission == MISSION_GOTO_PRECISE_ROUTE)) {
            // The car coasts for this frame, and SteerByMission hands it to SteerToPoint from the
            // next one.
            driver.m_nMission = mission == MISSION_GOTO_ROUTE ? MISSION_GOTO_DIRECT : MISSION_GOTO_PRECISE_DIRECT;
            steer = 0.0f;
            gas = 0.0f;
            brake = 0.0f;
            return;
        }
        // Curve and distance must both be read again, as the old p0 is now behind the car and
        // would turn the aim and the speed factors the wrong way.
        CTraffic::GetCurve(driver, p0, p1, d0, d1);
        distance = (car - p0).Magnitude();
    }

    // 3, 4. The aim slides back along the link towards the car as it comes near.
    const CVector2D aim = distance > 40.0f ? p0 : p0 - (distance * 0.4f) * d0;
    const float heading = vehicleai::Heading(vehicle);
    // At 20 units from p0 the aim lies 8 units before it on the link's line, so the car lines up
    // with the link before it gets to the point.
    float wanted = AngleTo(vehicle, aim.x, aim.y);
    if (driver.m_nDriveStyle == DRIVESTYLE_AVOID_TRAFFIC)
        wanted = SteerAroundObstacles(vehicle, nullptr, wanted, heading);

    // 5.
    const float limit = MaxSteer(vehicle);
    // Without the wrap a wanted angle of 3.1 and a heading of -3.1 would give 6.2 and full lock,
    // though the real error is about -0.08 the other way.
    steer = std::clamp(WrapAngleRadians(wanted - heading), -limit, limit);
    if (vehicle->moveSpeed.Magnitude() > kFastRoadSpeed)
        steer = std::clamp(steer, -kFastRoadSteerLimit, kFastRoadSteerLimit);

    // 6, 7. The speed's share of the cruise speed; a car told to stand (cruise 0) stands.
    const float cruise = float(driver.m_nCruiseSpeed);
    float k = 1.0f;
    const bool careful =
        driver.m_nDriveStyle == DRIVESTYLE_STOP_FOR_TRAFFIC || driver.m_nDriveStyle == DRIVESTYLE_SLOW_FOR_TRAFFIC;
    if (careful) {
        // Asked before the light, so peds ahead still react to a car that is about to stop. The
        // call can also set a wait as the temporary action.
        const float obstacleSpeed = GetObstacleSpeed(vehicle);
        k = cruise > 0.0f ? obstacleSpeed / cruise : 0.0f;
        if (CTrafficLights::ShouldCarStopForLight(vehicle, false)) {
            k = 0.0f;
            ResetBlockedTime(vehicle);
        }
    }
    // Tested for every driving style, while lights and obstacle speed count for careful drivers
    // only.
    if (CTrafficLights::ShouldCarStopForBridge(vehicle)) {
        k = 0.0f;
        ResetBlockedTime(vehicle);
    }
    // Measured to p0 and not to the steered heading, so bending round an obstacle does not slow
    // the car by itself.
    const float k1 = SpeedFactor(AngleTo(vehicle, p0.x, p0.y) - heading, 0.4f, 1.2f, 0.4f);
    const float k2 = SpeedFactor(ArcTangentXY(d0.x, d0.y) - ArcTangentXY(d1.x, d1.y), 0.1f, 1.2f, 0.4f);
    // The bend ahead counts more the nearer it is: with k2 at 0.4 the factor is 1 at 40 units, 0.7
    // at 20 and 0.4 at the point itself. Cars with a cruise speed of 11 or less do not slow for
    // it.
    const float k2Near =
        distance <= 40.0f && driver.m_nCruiseSpeed > 11 ? 1.0f - (1.0f - k2) * (1.0f - distance * 0.025f) : 1.0f;
    // The smallest factor decides. Multiplying them would slow the car twice for what is often the
    // same bend.
    k = std::min({k, k1, k2Near});

    // 8, 9.
    RoadPedals(cruise * k, ForwardSpeed(vehicle) * kToCruise, gas, brake);
}

// ---- points ---------------------------------------------------------------------------------------

void CVehicleAI::SteerToPoint(CVehicle* vehicle, CEntity* entity, float x, float y, float& steer, float& gas,
                              float& brake, bool& handbrake)
{
    // The distance to the point plays no part, so the car does not slow down on arrival; ending
    // the drive is left to the callers or the mission. The entity serves only as the one the
    // obstacle scan skips.
    const CAutoDriver& driver = vehicle->m_autoDriver;
    const float heading = vehicleai::Heading(vehicle);
    const float direct = AngleTo(vehicle, x, y);
    float wanted = direct;
    if (driver.m_nDriveStyle == DRIVESTYLE_AVOID_TRAFFIC)
        wanted = SteerAroundObstacles(vehicle, entity, wanted, heading);
    const float c = WrapAngleRadians(wanted - heading);
    const float speed = vehicle->moveSpeed.Magnitude();
    // Uses the unclamped error: above 18 units a second and more than about 40 degrees off,
    // steering alone turns too wide.
    handbrake = speed > 0.3f && std::fabs(c) > 0.7f;
    const float limit = MaxSteer(vehicle);
    steer = std::clamp(c, -limit, limit);

    // Example: cruise 30 and 0.8 off the direct line give a factor of 0.7 and a wanted 21; at a
    // speed of 15, e is 6 and the gas 0.6. From 25 units a second on, any shortfall means full
    // gas.
    const float k = SpeedFactor(direct - heading, 0.4f, 1.2f, 0.4f);
    const float forward = speed * kToCruise;
    const float e = float(driver.m_nCruiseSpeed) * k - forward;
    if (e > 0.0f) {
        brake = 0.0f;
        gas = forward < 25.0f ? std::min(1.0f, e * 0.1f) : 1.0f;
    } else {
        gas = 0.0f;
        brake = std::min(0.5f, -e * 0.05f);
    }
}

// Aims one second ahead of the goal. As no entity is passed on to be ignored, the target's own
// vehicle counts as an obstacle, which leads the car beside it rather than into it.
void CVehicleAI::InterceptPoint(CVehicle* vehicle, float x, float y, float vx, float vy, float& steer, float& gas,
                                float& brake, bool& handbrake)
{
    CVector2D velocity(vx, vy);
    const float length = velocity.Magnitude();
    if (length > kInterceptSpeedLimit)
        velocity = (kInterceptSpeedLimit / length) * velocity;
    CAutoDriver& driver = vehicle->m_autoDriver;
    // Must be set before SteerToPoint, which reads the style to decide whether to avoid obstacles.
    // It stays set after the chase ends.
    driver.m_nDriveStyle = DRIVESTYLE_AVOID_TRAFFIC;
    const float aimX = x + velocity.x * 60.0f;
    const float aimY = y + velocity.y * 60.0f;
    SteerToPoint(vehicle, nullptr, aimX, aimY, steer, gas, brake, handbrake);
    if (HorizontalDistanceSqr(vehicle, aimX, aimY) < kInterceptReach) {
        driver.m_nMission = driver.m_nMission == MISSION_TARGET_INTERCEPT_DIRECT ? MISSION_TARGET_INTERCEPT_STOP
                                                                                 : MISSION_PLAYER_INTERCEPT_STOP;
    }
}

void CVehicleAI::StopNextTo(CVehicle* vehicle, float x, float y, float vx, float vy, float& steer, float& gas,
                            float& brake, bool& handbrake)
{
    steer = 0.0f;
    gas = 0.0f;
    brake = 1.0f;
    handbrake = true;
    CAutoDriver& driver = vehicle->m_autoDriver;
    const float l = HorizontalDistanceSqr(vehicle, x, y);

    // 1. Too far: chasing again.
    if (l > kStopNextToReach) {
        // The brakes set above still hold for this frame. With the mission changed, neither test
        // below matches, so the crew cannot get out at this distance.
        driver.m_nMission = driver.m_nMission == MISSION_TARGET_INTERCEPT_STOP ? MISSION_TARGET_INTERCEPT_DIRECT
                                                                               : MISSION_PLAYER_INTERCEPT_DIRECT;
    }

    const auto crewOut = [&]() {
        CrewLeaveVehicle(vehicle);
        driver.m_nCruiseSpeed = 0;
        // Leaves later frames to the braked default of SteerByMission, and keeps the player test
        // below from running after the target test has let the crew out.
        driver.m_nMission = MISSION_NONE;
    };
    // 2. Beside a target that stands.
    if (driver.m_nMission == MISSION_TARGET_INTERCEPT_STOP) {
        const CVector& own = vehicle->moveSpeed;
        // Squared limits: the car itself must be below 0.01 a step and the target below 0.02, and
        // it takes a law officer aboard.
        if (own.x * own.x + own.y * own.y < 0.0001f && vx * vx + vy * vy < 0.0004f && vehicle->m_bLawOfficerAboard)
            crewOut();
    }
    // 3. Beside the player, once the player has stood long enough.
    if (driver.m_nMission == MISSION_PLAYER_INTERCEPT_STOP) {
        const CVehicle* playerVehicle = GetPlayerVehicle();
        // Runs before the test that follows, and also when no officer is aboard.
        UpdateStoppedPlayerTime(vehicle, playerVehicle, kStopPlayerSlow);
        if (PlayerHasStopped(vehicle, playerVehicle, kStopPlayerSlow) && vehicle->m_bLawOfficerAboard &&
            l < kStopNextToReach)
            crewOut();
    }
}

// ---- boats ----------------------------------------------------------------------------------------

void CVehicleAI::ControlBoat(CBoat* boat)
{
    const CAutoDriver& driver = boat->m_autoDriver;
    switch (driver.m_nMission) {
    case MISSION_NONE:
        boat->m_fBoatSteer = 0.0f;
        boat->m_fBoatGas = 0.0f;
        boat->m_fBoatBrake = 0.0f;
        break;
    case MISSION_BOAT_GOTO: {
        const float c = WrapAngleRadians(AngleTo(boat, driver.m_vecDestination.x, driver.m_vecDestination.y) -
                                         vehicleai::Heading(boat));
        boat->m_fBoatSteer = std::clamp(c, -0.5f, 0.5f);
        const CVector& speed = boat->moveSpeed;
        const float cruise = float(driver.m_nCruiseSpeed);
        const float q = cruise - kToCruise * std::sqrt(speed.x * speed.x + speed.y * speed.y);
        if (q > 0.0f) {
            // q > 0 holds a cruise speed above 0.
            const float share = q / cruise;
            // The gas fades over the last quarter of the cruise speed: at cruise 20 and a speed of
            // 17 the share is 0.15 and the gas 0.6, reaching 0 at the cruise speed.
            boat->m_fBoatGas = share <= 0.25f ? 1.0f - (0.25f - share) * 4.0f : 1.0f;
        } else {
            // Too much speed is taken off with reverse gas, the brake staying at 0.
            boat->m_fBoatGas = q < -5.0f ? -0.2f : -0.1f;
        }
        boat->m_fBoatBrake = 0.0f;
        break;
    }
    default:
        break;
    }
    // Other missions reach this with the boat's own three values as they were, so the last ones
    // are copied again.
    boat->m_fSteerAngle = boat->m_fBoatSteer;
    boat->m_fBrakePedal = boat->m_fBoatBrake;
    boat->m_fGasPedal = boat->m_fBoatGas;
    boat->m_bHandbrake = false;
}
