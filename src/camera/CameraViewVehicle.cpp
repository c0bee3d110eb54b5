// The vehicle views beside the follow views: from the driver's seat (mode 16, or from the head of a
// ped target), behind a boat above the water (22) and from high above the vehicle, leading it
// (1, and 2 by its unsmoothed speed with a jitter).
#include <algorithm>
#include <cmath>

#include "camera/Camera.h"
#include "camera/CameraMaths.h"
#include "camera/CameraView.h"
#include "loading/ModelInfo.h"
#include "loading/VehicleModelInfo.h"
#include "render/WaterLevels.h"
#include "vehicles/Vehicle.h"
#include "world/CollisionPrimitives.h"
#include "world/World.h"

CVehicleViewState CCameraView::vehicleState;

namespace {

constexpr float kPi = kCameraPi;
constexpr float kBoatProbe = 0.6981317f;  // 40 degrees
constexpr float kAboveWater = 2.75f;
constexpr float kBelowBoat = 0.4f;        // the water height is at least this far below the boat
constexpr float kLowZoomLift = 2.2f;      // how much the look-at point rises as the zoom nears 0
constexpr float kOverheadFarClip = 200.0f;
constexpr float kOverheadNearClip = 1.5f;
constexpr float kRoofLiftStep = 0.03f;    // per frame while the car lies on its roof or after
constexpr float kHighestRoofLift = 0.5f;
// The model's stored positions the seat view sits at: a boat's and a car's front seat.
constexpr int32_t kBoatFrontSeat = 0;
constexpr int32_t kCarFrontSeat = 2;

// The driver's seat in the vehicle's own frame, from its model.
CVector SeatOf(const CVehicle* vehicle)
{
    const CModelInfo* info = vehicle->GetModelInfo();
    if (!info || info->kind != MODEL_KIND_VEHICLE)
        return CVector();
    const CVehicleModelInfo* model = static_cast<const CVehicleModelInfo*>(info);
    return model->dummyPositions[model->vehicleKind == VEHICLE_KIND_BOAT ? kBoatFrontSeat : kCarFrontSeat];
}

}  // namespace

// ---- mode 16 ------------------------------------------------------------------------------------------

void CCameraView::RunInVehicleView(const CVector&, float, float, float)
{
    if (!targetEntity || !targetEntity->renderObject)
        return;
    if (IsVehicleEntity(targetEntity)) {
        fov = 60.0f;
        const CVehicle* vehicle = static_cast<const CVehicle*>(targetEntity);
        const CMatrix& m = vehicle->matrix;
        const CVector seat = SeatOf(vehicle);
        source = m.GetPosition() + Multiply3x3(m, CVector(0.0f, seat.y + 0.08f, seat.z + 0.62f));
        if (vehicle->m_nVehicleKind == VEHICLE_KIND_BOAT)
            source.z += 0.5f;

        // Lifted out of the ground while the car lies on its roof.
        float& lift = vehicleState.upsideDownLift;
        if (resetThisFrame)
            lift = 0.0f;
        if (vehicle->IsUpsideDown())
            lift = lift < kHighestRoofLift ? lift + kRoofLiftStep : kHighestRoofLift;
        else
            lift = lift > 0.0f ? lift - kRoofLiftStep : 0.0f;
        source.z += lift;

        // Rolling and pitching with the vehicle.
        front = Unit(m.GetForward());
        up = Unit(m.GetUp());
        const CVector right = Unit(CrossProduct(front, up));
        up = Unit(CrossProduct(right, front));
    } else if (IsPedEntity(targetEntity)) {
        fov = 70.0f;
        RunHeadView(aimState.headAimBlocked, AimInput::InVehicle, false);
    }
    resetThisFrame = false;
}

// ---- mode 22 ------------------------------------------------------------------------------------------

void CCameraView::RunBoatFollow(const CVector& targetPosition, float targetHeading, float, float)
{
    if (!IsVehicleEntity(targetEntity)) {
        resetThisFrame = false;
        return;
    }
    fov = 70.0f;
    CVehicleViewState& state = vehicleState;
    CVector t = targetPosition;
    const float h = targetHeading;
    const float zoom = TheCamera.carZoomValue;
    beta = ArcTangentXY(t.x - source.x, t.y - source.y);
    if (resetThisFrame) {
        state.boatGoal = 0.0f;
        state.boatBlocked = false;
        beta = kPi + h;
    }

    float water = 0.0f;
    CWaterLevels::GetLevelNoWaves(t.x, t.y, t.z, &water);
    const float height = std::fmax(water + kAboveWater, t.z - kBelowBoat) + zoom;
    const float reach = 7.0f + 2.0f * zoom;
    const auto pointAt = [&](float a) {
        return CVector(t.x - reach * std::cos(a), t.y - reach * std::sin(a), height);
    };

    // Straight behind, or 40 degrees to the side away from a quay. A reset frame puts the camera
    // there at once: nothing is left to turn by (the goal is where it stands).
    float g = 0.0f;
    if (isCheckFrame || resetThisFrame) {
        const bool behindClear = IsCameraLineClear(pointAt(h), t, false);
        const bool turnedUpClear = IsCameraLineClear(pointAt(h + kBoatProbe), t, false);
        const bool turnedDownClear = IsCameraLineClear(pointAt(h - kBoatProbe), t, false);
        bool placed = true;
        float place = h;
        if (!turnedUpClear)
            place = h - kBoatProbe;
        else if (!turnedDownClear)
            place = h + kBoatProbe;
        else if (!behindClear)
            placed = false;
        if (placed) {
            g = place - beta;
            if (resetThisFrame) {
                beta = place;
                g = 0.0f;
            }
        }
        CCollisionPoint hit;
        state.boatBlocked = CameraLineHit(pointAt(beta), t, hit);
        if (state.boatBlocked)
            state.boatHit = hit.point;
        state.boatGoal = g + beta;
    } else {
        g = state.boatGoal - beta;
    }

    if (!state.boatBlocked) {
        WrapAnglePi(g);
        SmoothApproach(beta + g, beta, betaRate, 0.07f, 0.015f, true);
        source = pointAt(beta);
    } else {
        CCollisionPoint hit;
        source = CameraLineHit(source, t, hit) ? hit.point : state.boatHit;
    }

    if (zoom < 0.05f)
        t.z += (0.05f - zoom) * kLowZoomLift;
    t.z += 0.5f + zoom;
    lookAt = t;
    front = t - source;
    ResetUpVector();
    resetThisFrame = false;
}

// ---- modes 1 and 2 ------------------------------------------------------------------------------------

void CCameraView::RunTopDownVehicle(const CVector& targetPosition, float, float smoothedRatio, float speedRatio)
{
    if (!IsVehicleEntity(targetEntity))
        return;
    fov = 70.0f;
    CVehicleViewState& state = vehicleState;
    const CVector& t = targetPosition;
    if (resetThisFrame) {
        state.roofLift = 0.0f;
        state.roofLiftRate = 0.0f;
    }

    // Leading the vehicle by its speed, higher the faster it goes.
    constexpr float w = 0.8f * 0.8f * 0.8f * 0.8f;
    const CVector& forward = targetEntity->matrix.GetForward();
    const float aheadX = t.x + 18.0f * forward.x * smoothedRatio;
    const float aheadY = t.y + 18.0f * forward.y * smoothedRatio;
    const float s = mode == TopDownVehicleShaky ? speedRatio : smoothedRatio;
    source = CVector((1.0f - w) * aheadX + w * t.x, (1.0f - w) * aheadY + w * t.y, t.z + 0.8f * (40.0f * s + 30.0f));
    if (mode == TopDownVehicleShaky)
        source.x += static_cast<float>(static_cast<int32_t>(std::lround(100.0f * t.x)) & 0xFF) * 0.002f;

    // Clear of a roof over the vehicle.
    CCollisionPoint hit;
    const bool roof = BuildingLineHit(CVector(source.x, source.y, t.z), source, hit) ||
                      BuildingLineHit(source + CVector(0.0f, 0.0f, 10.0f), source, hit);
    const float lift = roof ? std::fmax(0.0f, hit.point.z + 3.0f - source.z) : 0.0f;
    SmoothApproach(lift, state.roofLift, state.roofLiftRate, 0.2f, 0.02f, false);
    source.z += state.roofLift;

    TheCamera.LimitKitFarClip(kOverheadFarClip);
    TheCamera.SetKitNearClip(kOverheadNearClip);

    front = Unit(CVector(-0.01f, -0.01f, -1.0f));
    lookAt = source + (source - t).Magnitude() * front;
    up = CVector(0.0f, 1.0f, 0.0f);
    resetThisFrame = false;
}
