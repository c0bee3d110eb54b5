// The views on foot for aiming, fighting and the overview: close beside the ped looking past it at
// the aim point (mode 11), to one side of the line to the aim point (28), side-on to an attacking
// ped (36) and from high above it (37).
#include <algorithm>
#include <cmath>

#include "camera/Camera.h"
#include "camera/CameraMaths.h"
#include "camera/CameraView.h"
#include "core/Pad.h"
#include "peds/Ped.h"
#include "peds/PlayerPed.h"
#include "peds/PlayerState.h"
#include "world/CollisionPrimitives.h"
#include "world/World.h"

namespace {

constexpr float kPi = kCameraPi;
constexpr float kTwoPi = 2.0f * kPi;
constexpr float kHalfPi = kPi / 2.0f;
constexpr float kAimViewDistance = 1.7f;  // mode 11
constexpr float kAimViewLowest = -0.5f;   // mode 11: the lowest camera height below the aim height
constexpr float kFightDistance = 4.0f;    // mode 36
constexpr float kFightProbe = 0.418879f;  // 24 degrees
constexpr float kTopDownHeight = 9.0f;    // mode 37: above the ped
constexpr float kTopDownSouth = 1.0f;     // mode 37: south of the ped
constexpr float kOverheadFarClip = 200.0f;
constexpr float kOverheadNearClip = 1.5f;

float Wrapped(float angle)
{
    WrapAnglePi(angle);
    return angle;
}

// The unit direction from `from` to `to` across the ground; none when `to` stands straight above.
bool GroundDirection(const CVector& from, const CVector& to, CVector& direction)
{
    direction = CVector(to.x - from.x, to.y - from.y, 0.0f);
    if (direction.x == 0.0f && direction.y == 0.0f)
        return false;
    direction.Normalise();
    return true;
}

}  // namespace

// ---- mode 11 ------------------------------------------------------------------------------------------

void CCameraView::RunPedAimView(const CVector& targetPosition, float, float, float)
{
    if (!IsPedEntity(targetEntity) || TheCamera.GetActiveView().mode != PedAimView)
        return;
    fov = 70.0f;
    CAimViewState& state = aimState;
    const CVector& aim = TheCamera.aimPoint;
    CVector t = targetPosition;

    // 1. On a circle of 1.7 round the ped at its height.
    float d = HorizontalDistance(t, source);
    CVector away;
    if (d != 0.0f && GroundDirection(t, source, away))
        source = CVector(t.x + kAimViewDistance * away.x, t.y + kAimViewDistance * away.y, t.z);
    else
        source = CVector(t.x + 1.0f, t.y + 1.0f, t.z);
    d = std::fmin(d, kAimViewDistance);

    // 2. 3. 4. To one side of the line from the aim point through the ped, the nearer side at a reset.
    beta = Wrapped(ArcTangentXY(source.x - t.x, source.y - t.y));
    const float g = ArcTangentXY(aim.x - t.x, aim.y - t.y) + kPi;
    if (resetThisFrame) {
        state.aimLineBlocked = false;
        const float e1 = Wrapped(g - state.aimSideAngle - beta);
        const float e2 = Wrapped(g + state.aimSideAngle - beta);
        if (std::fabs(e1) < std::fabs(e2))
            state.aimSideAngle = -state.aimSideAngle;
        resetThisFrame = false;
    }
    beta = g + state.aimSideAngle;
    source = CVector(t.x + kAimViewDistance * std::cos(beta), t.y + kAimViewDistance * std::sin(beta), t.z);

    // 5. 6. The pitch follows the aim point's, at least 6.5 away.
    t.z += targetHeightOffset;
    const float p = Wrapped(ArcTangentXY(std::fmax(HorizontalDistance(t, aim), 6.5f), aim.z - t.z));
    alpha = Wrapped(alpha);
    SmoothApproach(-p, alpha, alphaRate, 0.07f, 0.015f, true);
    source.z = std::fmax(source.z + 0.2f * d + d * std::sin(alpha), t.z + kAimViewLowest);

    // 7. 8. Never behind a wall; close in, the near clip comes in.
    CCollisionPoint hit;
    state.aimLineBlocked = CameraLineHit(t, source, hit);
    if (state.aimLineBlocked)
        source = hit.point;
    lookAt = t;
    front = t - source;
    lastDistance = std::sqrt(front.x * front.x + front.y * front.y);
    if (lastDistance < 1.1f)
        TheCamera.SetKitNearClip(std::fmax(0.05f, lastDistance - 0.35f));
    ResetUpVector();
}

// ---- mode 28 ------------------------------------------------------------------------------------------

void CCameraView::RunPedTowardPoint(const CVector& targetPosition, float, float, float)
{
    if (!IsPedEntity(targetEntity))
        return;
    fov = 70.0f;
    const CVector& t = targetPosition;
    const CVector& aim = TheCamera.aimPoint;
    const float reach = 4.0f + 0.5f * TheCamera.pedZoomValue;
    const float height = std::fmax(0.0f, reach - 2.65f);

    CVector away;
    if (GroundDirection(t, source, away))
        source = CVector(t.x + reach * away.x, t.y + reach * away.y, t.z + height);
    else
        source = CVector(t.x + 1.0f, t.y + 1.0f, t.z + height);

    // Into 0..2pi: due east (a y of exactly 0) is 0, not a whole turn.
    float a = ArcTangentXY(aim.x - t.x, aim.y - t.y);
    if (a >= kTwoPi)
        a -= kTwoPi;
    if (resetThisFrame) {
        if (a > 0.0f)
            sideAngleOffset = -sideAngleOffset;
        resetThisFrame = false;
    }
    if (TheCamera.aimModeRequest == PedAimView)
        beta = a + sideAngleOffset;

    source.x = t.x + reach * std::cos(beta);
    source.y = t.y + reach * std::sin(beta);
    CCollisionPoint hit;
    if (CameraLineHit(t, source, hit)) {
        beta = ArcTangentXY(source.x - t.x, source.y - t.y);
        const float free = HorizontalDistance(hit.point, t);
        source.x = t.x + free * std::cos(beta);
        source.y = t.y + free * std::sin(beta);
    }
    lookAt = t + CVector(0.0f, 0.0f, targetHeightOffset);
    front = lookAt - source;
    ResetUpVector();
}

// ---- mode 36 ------------------------------------------------------------------------------------------

void CCameraView::RunPedFightView(const CVector& targetPosition, float targetHeading, float, float)
{
    if (!IsPedEntity(targetEntity))
        return;
    fov = 70.0f;
    CAimViewState& state = aimState;
    const CVector& t = targetPosition;
    lastDistance = kFightDistance;
    beta = ArcTangentXY(source.x - t.x, source.y - t.y);
    const float theta = Wrapped(targetHeading);
    const float left = theta - kHalfPi;
    const float right = theta + kHalfPi;

    // 2. The side nearer the camera, chosen afresh each time the ped strikes.
    if (resetThisFrame || CPad::ForIndex(0)->ShootJustDown())
        desiredBeta = std::fabs(Wrapped(beta - left)) < std::fabs(Wrapped(beta - right)) ? left : right;
    if (resetThisFrame) {
        smoothedTargetHeading = theta;
        smoothedTargetHeadingRate = 0.0f;
        betaRate = 0.0f;
        isCheckFrame = true;
    }

    // 3. 4. Swing past what blocks the line of sight, fast while it does.
    float r = 0.0f;
    if (isCheckFrame || state.fightObstructed) {
        const float h = HorizontalDistance(t, source);
        r = FindClearAngle(t, h + 0.25f, 0.0f, true, false, false, true, false);
        if (r == 0.0f)
            r = FindClearAngle(t, h + 0.5f, kFightProbe, true, false, false, true, false);
        if (r == 0.0f)
            r = FindClearAngle(t, h + 0.5f, -kFightProbe, true, false, false, true, false);
        if (r != 0.0f) {
            state.fightObstructed = true;
            desiredBeta = beta + r;
        }
    }
    if (r != 0.0f)
        SmoothApproach(desiredBeta, beta, betaRate, 0.1f, 0.025f, true);
    else
        SmoothApproach(desiredBeta, beta, betaRate, 0.015f, 0.007f, true);

    // 5. 6.
    source = CVector(t.x + kFightDistance * std::cos(beta), t.y + kFightDistance * std::sin(beta), t.z - 0.5f);
    SmoothApproach(theta, smoothedTargetHeading, smoothedTargetHeadingRate, 0.07f, 0.004f, true);
    lookAt = CVector(t.x + 0.5f * std::cos(smoothedTargetHeading), t.y + 0.5f * std::sin(smoothedTargetHeading), t.z);

    // 7. Lifted over what stands near, quickly up and slowly down.
    const float need = std::fmax(groundHeightAdjust + vehicleHeightAdjust, pedHeightAdjust);
    const float wanted = t.z + need - source.z - 0.5f;
    if (wanted > heightSmoothed)
        SmoothApproach(wanted, heightSmoothed, heightRate, 0.15f, 0.04f, false);
    else
        SmoothApproach(0.0f, heightSmoothed, heightRate, 0.08f, 0.0175f, false);
    source.z += heightSmoothed;

    front = Unit(lookAt - source);
    ResetUpVector();
    resetThisFrame = false;
}

// ---- mode 37 ------------------------------------------------------------------------------------------

void CCameraView::PushFromWall(const CVector& from, const CVector& direction, float& value, float& rate, float range)
{
    CCollisionPoint hit;
    if (BuildingLineHit(CVector(from.x, from.y, from.z + direction.z), from + direction, hit)) {
        // Along y whatever the direction.
        const float k = std::fmin(std::fabs(from.y - hit.point.y), range) / range;
        SmoothApproach(2.5f, value, rate, 0.13f + 0.3f * (range - k), 0.015f + 0.03f * (range - k), false);
    } else {
        SmoothApproach(0.0f, value, rate, 0.13f, 0.015f, false);
    }
}

void CCameraView::RunTopDownPed(const CVector& targetPosition, float, float, float)
{
    if (!IsPedEntity(targetEntity))
        return;
    fov = 70.0f;
    CAimViewState& state = aimState;
    const CVector& t = targetPosition;
    if (resetThisFrame) {
        state.topDownSpeedSum = 0.0f;
        state.topDownSpeedFrames = 0;
        state.topDownSpeedAverage = 0.0f;
        state.topDownHeight = 0.0f;
        state.topDownHeightRate = 0.0f;
        std::fill(std::begin(state.wallOffset), std::end(state.wallOffset), 0.0f);
        std::fill(std::begin(state.wallOffsetRate), std::end(state.wallOffsetRate), 0.0f);
    }
    TheCamera.LimitKitFarClip(kOverheadFarClip);
    TheCamera.SetKitNearClip(kOverheadNearClip);

    // 2. 3. Higher the faster the ped goes, and higher still to see a distant target.
    state.topDownSpeedSum += static_cast<const CPed*>(targetEntity)->moveSpeed.Magnitude();
    if (++state.topDownSpeedFrames >= 5) {
        state.topDownSpeedAverage = 0.4f * state.topDownSpeedAverage + 0.2f * (0.6f * state.topDownSpeedSum);
        state.topDownSpeedSum = 0.0f;
        state.topDownSpeedFrames = 0;
    }
    const float average = state.topDownSpeedAverage;
    float h = average <= 0.01f ? 0.0f : (average <= 0.04f ? 2.5f : (average <= 0.145f ? 4.5f : 7.0f));
    if (const CPlayerPed* player = GetPlayerPed(); player && player->m_pAimTarget) {
        const float far = HorizontalDistance(player->m_pAimTarget->matrix.GetPosition(), t);
        if (far > 6.0f)
            h = std::fmax(h, far * 37.0f / 22.0f);
    }

    // 4. 5. Clear of a roof over the ped.
    source = CVector(t.x, t.y - kTopDownSouth, t.z + kTopDownHeight);
    const CVector raised(source.x, source.y, source.z + h);
    CCollisionPoint hit;
    const bool roof = BuildingLineHit(CVector(t.x, t.y - kTopDownSouth, t.z), raised, hit) ||
                      BuildingLineHit(raised + CVector(0.0f, 0.0f, 10.0f), raised, hit);
    if (roof && t.z + kTopDownHeight + h < hit.point.z + 3.0f)
        h = hit.point.z + 3.0f - kTopDownHeight - t.z;
    SmoothApproach(h, state.topDownHeight, state.topDownHeightRate, 0.3f, 0.03f, false);
    source.z += state.topDownHeight;

    // 6. Pushed away from walls on the four sides.
    float(&w)[4] = state.wallOffset;
    float(&rate)[4] = state.wallOffsetRate;
    PushFromWall(t, CVector(0.0f, -3.0f, 3.0f), w[0], rate[0], 1.0f);
    PushFromWall(t, CVector(0.0f, 3.0f, 3.0f), w[1], rate[1], 1.0f);
    PushFromWall(t, CVector(3.0f, 0.0f, 3.0f), w[2], rate[2], 1.0f);
    PushFromWall(t, CVector(-3.0f, 0.0f, 3.0f), w[3], rate[3], 1.0f);
    source.y += w[0] - w[1];
    source.x += w[3] - w[2];

    // 7. Looking down a little north, never rolled.
    lookAt = CVector(t.x + w[3] - w[2], source.y + 1.0f + w[0], t.z);
    front = Unit(lookAt - source);
    front.x = 0.0f;
    up = Unit(CrossProduct(front, CVector(-1.0f, 0.0f, 0.0f)));
    resetThisFrame = false;
}
