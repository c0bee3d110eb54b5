// CVehicleAI's simple cars: traffic moved without the car physics, placed every frame at its point
// of the curve from the middle of its current road link to the middle of its next one, set on the
// road by two short vertical probes, its speed along the curve rising and falling towards what the
// lights and the traffic allow.
#include <algorithm>
#include <cmath>

#include "core/Timer.h"
#include "loading/WellKnownModels.h"
#include "vehicles/Traffic.h"
#include "vehicles/TrafficLights.h"
#include "vehicles/Vehicle.h"
#include "vehicles/VehicleAI.h"
#include "world/CollisionTests.h"
#include "world/World.h"

namespace {

constexpr float kCarLength = 3.0f;  // front point to rear point
constexpr float kThird = 0.3333333f;
constexpr float kBrakePerStep = 0.5f;
constexpr float kSpeedUpPerStep = 0.05f;
constexpr float kStopBelow = 0.1f;

bool IsLiftBridgePiece(const CEntity* entity)
{
    const int32_t model = entity->modelIndex;
    return model >= 0 &&
           (model == CWellKnownModels::Get(WKM_BRIDGE_LIFTSEC) || model == CWellKnownModels::Get(WKM_SUBBRIDGE_LIFT));
}

// The road's height below the point (x, y) of a car at height z: the stored triangle first, then
// a short probe and a longer one, which store the triangle they find; with no hit the last height
// stays.
void FindGround(CVehicle* vehicle, float x, float y, float z, CStoredGroundTriangle& stored, float& groundZ)
{
    CVector hit;
    if (CCollisionTests::TestStoredGroundTriangle(CVector(x, y, z + 3.0f), z - 3.0f, hit, stored)) {
        groundZ = hit.z;
        return;
    }
    CCollisionPoint point;
    CEntity* entity = nullptr;
    bool found = CWorld::CastDown(CVector(x, y, z + 1.5f), z - 2.0f, point, entity, true, false, false, false, false,
                                  false, &stored);
    if (!found)
        found = CWorld::CastDown(CVector(x, y, z + 3.0f), z - 3.0f, point, entity, true, false, false, false, false,
                                 false, &stored);
    if (!found)
        return;
    groundZ = point.point.z;
    vehicle->m_pGroundEntity = entity;
    // A lifting bridge moves under the car: it is probed again next frame.
    if (entity && IsLiftBridgePiece(entity))
        stored.valid = false;
}

}  // namespace

void CVehicleAI::DriveSimpleCar(CVehicle* vehicle)
{
    CAutoDriver& driver = vehicle->m_autoDriver;
    const uint32_t now = CTimer::timeInMilliseconds;

    // 1. A waiting car stands, its curve stretched so that it goes on from the same point.
    if (driver.m_nTempAction == TEMPACT_WAIT) {
        vehicle->moveSpeed = CVector();
        CTraffic::SetRailSpeed(driver, 0.0f);
        if (now > driver.m_nTempActionEnd) {
            driver.m_nTempAction = TEMPACT_NONE;
            driver.m_nBlockedSince = now;
            driver.m_nLastMovedTime = now;
        }
        return;
    }

    // 2, 3. The speed, and the next curve once this one's time is up (a state that does not fit
    // the graph is attached anew there).
    UpdateRailSpeed(vehicle);
    if (!CTraffic::FitsRoadGraph(driver) || CTraffic::CurveTimeSpent(driver) >= driver.m_nCurveDuration) {
        if (CTraffic::PickNextNode(vehicle)) {
            // The route has run out: straight on to the destination.
            if (driver.m_nMission == MISSION_GOTO_ROUTE)
                driver.m_nMission = MISSION_GOTO_DIRECT;
            else if (driver.m_nMission == MISSION_GOTO_PRECISE_ROUTE)
                driver.m_nMission = MISSION_GOTO_PRECISE_DIRECT;
        }
    }
    // With no road here to drive on the car is left as it is.
    if (!CTraffic::FitsRoadGraph(driver))
        return;

    // 4, 5. The point of the curve by the share of its time gone.
    const int32_t duration = std::max(driver.m_nCurveDuration, 1);
    const float t = std::clamp(float(CTraffic::CurveTimeSpent(driver)) / float(duration), 0.0f, 1.0f);
    CVector2D p0, p1, d0, d1;
    CTraffic::GetCurve(driver, p0, p1, d0, d1);
    CVector point, velocity;
    CTraffic::CurvePoint(p0, p1, d0, d1, t, duration, point, velocity);
    PlaceSimpleCarOnRoad(vehicle, point);
    vehicle->moveSpeed = velocity * (1.0f / 60.0f);
}

void CVehicleAI::UpdateRailSpeed(CVehicle* vehicle)
{
    CAutoDriver& driver = vehicle->m_autoDriver;
    const float s = driver.m_fRailSpeed;
    const float step = CTimer::timeStep;
    float wanted = 0.0f;
    if (CTrafficLights::ShouldCarStopForLight(vehicle, false) || CTrafficLights::ShouldCarStopForBridge(vehicle))
        ResetBlockedTime(vehicle);
    else
        wanted = GetObstacleSpeed(vehicle);
    float speed = s;
    if (wanted < s)
        speed = s < kStopBelow ? 0.0f : std::max(wanted, s - kBrakePerStep * step);
    else if (wanted > s)
        speed = std::min(wanted, s + kSpeedUpPerStep * step);
    CTraffic::SetRailSpeed(driver, speed);
}

void CVehicleAI::PlaceSimpleCarOnRoad(CVehicle* vehicle, const CVector& front)
{
    CMatrix& matrix = vehicle->matrix;
    const float z = matrix.position.z;

    // 1. The rear point 3.0 behind the front, towards the old rear point (or along the old axes
    // when the front has come onto the old rear point).
    const CVector2D f(front.x, front.y);
    const CVector2D oldRear(matrix.position.x - 1.5f * matrix.forward.x, matrix.position.y - 1.5f * matrix.forward.y);
    CVector2D back = oldRear - f;
    if (back.MagnitudeSqr() == 0.0f)
        back = CVector2D(-matrix.forward.x, -matrix.forward.y);
    back.Normalise();
    const CVector2D r = f + kCarLength * back;

    // 2, 3. The ground below both.
    FindGround(vehicle, f.x, f.y, z, vehicle->m_aStoredGround[0], vehicle->m_fFrontGroundZ);
    FindGround(vehicle, r.x, r.y, z, vehicle->m_aStoredGround[1], vehicle->m_fRearGroundZ);
    const float frontZ = vehicle->m_fFrontGroundZ;
    const float rearZ = vehicle->m_fRearGroundZ;

    // 4. The axes, pitched from the rear up to the front.
    const float pitch = std::atan((frontZ - rearZ) * kThird);
    const CVector right((f.y - r.y) * kThird, -(f.x - r.x) * kThird, 0.0f);
    const CVector forward(-std::cos(pitch) * right.y, std::cos(pitch) * right.x, std::sin(pitch));
    matrix.right = right;
    matrix.forward = forward;
    matrix.up = CrossProduct(right, forward);

    // 5.
    matrix.position = CVector((f.x + r.x) * 0.5f, (f.y + r.y) * 0.5f, (frontZ + rearZ) * 0.5f + vehicle->GetRideHeight());
}
