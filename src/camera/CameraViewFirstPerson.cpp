// The first-person views: from the ped's head (modes 8, 34 and 44), the sniper's zooming view from
// the head (7) and the weapon views from the head with the body's sway (38..42). The mouse or a
// stick turns them, and the ped turns with the view.
#include <algorithm>
#include <cmath>

#include "anim/ClumpClipData.h"
#include "camera/Camera.h"
#include "camera/CameraMaths.h"
#include "camera/CameraView.h"
#include "core/InputBindings.h"
#include "core/Pad.h"
#include "core/Timer.h"
#include "peds/Ped.h"
#include "platform/kit/Frame.h"
#include "world/World.h"

CAimViewState CCameraView::aimState;

namespace {

constexpr float kPi = kCameraPi;
constexpr float kTwoPi = 2.0f * kPi;
constexpr float kHalfPi = kPi / 2.0f;
constexpr float kLowestPitch = -1.5620697f;  // -89.5 degrees
constexpr float kHighestPitch = 1.0471976f;  // 60 degrees
constexpr float kAimReach = 3.0f;            // the aim point lies this far ahead of the eye
constexpr float kEyeStep = 0.4f;             // the line tests start this far ahead of the eye
constexpr float kSideProbe = 0.6108653f;     // 35 degrees
constexpr float kDownProbe = 0.3490659f;     // 20 degrees
constexpr float kBlockedNearClip = 0.4f;
constexpr float kZoomFactor = 0.0255f;  // per time step while a zoom button is held
constexpr float kLowestFov = 15.0f;
constexpr float kHighestFov = 70.0f;
constexpr int32_t kWheelUp = 4;  // the wheel's two mouse inputs
constexpr int32_t kWheelDown = 5;

CVector LookDirection(float beta, float alpha)
{
    return CVector(std::cos(beta) * std::cos(alpha), std::sin(beta) * std::cos(alpha), std::sin(alpha));
}

float Sign(float x)
{
    return x > 0.0f ? 1.0f : (x < 0.0f ? -1.0f : 0.0f);
}

// The ped the view follows, when it has a clump with a head frame: the head views look from it.
CPed* PedWithHead(CEntity* entity)
{
    if (!IsPedEntity(entity) || !entity->renderObject)
        return nullptr;
    CPed* ped = static_cast<CPed*>(entity);
    const CClumpBone* head = ped->m_apBodyParts[PED_BODY_HEAD];
    return head && head->frame ? ped : nullptr;
}

// The head frame's origin in the ped's model space: carried up through its parents' local
// matrices, all but the clump's root frame, which stands where the ped does.
CVector HeadInModelSpace(const CPed* ped)
{
    kit::Matrix m;
    kit::MatrixSetIdentity(m);
    for (kit::Frame* f = ped->m_apBodyParts[PED_BODY_HEAD]->frame; f && kit::FrameGetParent(f);
         f = kit::FrameGetParent(f))
        kit::MatrixMultiply(m, m, *kit::FrameGetMatrix(f));
    return CVector(m.pos.x, m.pos.y, m.pos.z);
}

// The zoom buttons held: zoom-out widens the field of view by the factor each time step, else
// zoom-in narrows it.
bool ZoomByHeldButtons(float& fov)
{
    const CPad* pad = CPad::ForIndex(0);
    const float factor = 1.0f + kZoomFactor * CTimer::timeStep;
    if (pad->SniperZoomOut()) {
        fov *= factor;
        return true;
    }
    if (pad->SniperZoomIn()) {
        fov /= factor;
        return true;
    }
    return false;
}

void TintForZoom()
{
    TheCamera.SetMotionBlur(180, 255, 180, 120, 1);
}

}  // namespace

// ---- the turn input -----------------------------------------------------------------------------------

void CCameraView::ApplyAimInput(AimInput input)
{
    const float zoomScale = fov * 0.0125f;
    float turnBy = 0.0f;
    float pitchBy = 0.0f;
    if (input != AimInput::InVehicle && (CPad::mouseNew.X != 0.0f || CPad::mouseNew.Y != 0.0f)) {
        turnBy = -3.0f * CPad::mouseNew.X * TheCamera.mouseLookScaleX * zoomScale;
        pitchBy = 4.0f * CPad::mouseNew.Y * TheCamera.mouseLookScaleY * zoomScale;
    } else {
        // The stick's response is quadratic in its deflection.
        const CPad* pad = CPad::ForIndex(0);
        float x = 0.0f;
        float y = 0.0f;
        if (input == AimInput::Aiming) {
            x = -static_cast<float>(pad->SniperModeLookLeftRight());
            y = static_cast<float>(pad->SniperModeLookUpDown());
        } else {
            x = -static_cast<float>(pad->LookAroundLeftRight());
            y = static_cast<float>(pad->LookAroundUpDown());
        }
        const float perStep = input == AimInput::InVehicle ? 1.0f : CTimer::timeStep;
        const float sx = 0.01f * x;
        const float sy = 0.0066667f * y;
        turnBy = 0.0571429f * zoomScale * sx * sx * Sign(x) * perStep;
        pitchBy = 0.0714286f * zoomScale * sy * sy * Sign(y) * perStep;
    }
    beta += turnBy;
    if (std::isfinite(beta)) {
        while (beta >= kTwoPi)
            beta -= kTwoPi;
        while (beta < 0.0f)
            beta += kTwoPi;
    }
    alpha = std::clamp(alpha + pitchBy, kLowestPitch, kHighestPitch);
}

// ---- the head views -----------------------------------------------------------------------------------

void CCameraView::TestHeadViewLines(bool& blocked, const CVector& aimPoint)
{
    if (isCheckFrame) {
        const CVector left = source + kAimReach * LookDirection(beta + kSideProbe, alpha - kDownProbe);
        const CVector right = source + kAimReach * LookDirection(beta - kSideProbe, alpha - kDownProbe);
        blocked = !IsCameraLineClear(aimPoint, source, true) || !IsCameraLineClear(left, source, true) ||
                  !IsCameraLineClear(right, source, true);
    }
    if (blocked)
        TheCamera.SetKitNearClip(kBlockedNearClip);
}

void CCameraView::RunHeadView(bool& blocked, AimInput input, bool sniper)
{
    CPed* ped = PedWithHead(targetEntity);
    if (!ped) {
        resetThisFrame = false;
        return;
    }
    if (resetThisFrame) {
        beta = headAngle = kHalfPi + ped->m_fHeading;
        alpha = 0.0f;
        blocked = false;
        isCheckFrame = true;
        resetThisFrame = false;
        if (sniper) {
            fovRate = 0.0f;
            aimState.zoomGoal = fov;
        }
    }

    source = ped->m_aimJoints.GetComponentPosition(PED_BODY_HEAD) + CVector(0.0f, 0.0f, 0.1f) -
             0.19f * CVector(std::cos(headAngle), std::sin(headAngle), 0.0f);
    ApplyAimInput(input);
    if (sniper)
        ZoomSniperView();

    const CVector aimPoint = source + kAimReach * LookDirection(beta, alpha);
    front = Unit(aimPoint - source);
    source += kEyeStep * front;
    TestHeadViewLines(blocked, aimPoint);
    source -= kEyeStep * front;
    ResetUpVector();

    ped->m_fHeading = ArcTangentXY(front.x, front.y) - kHalfPi;
    ped->m_fWantedHeading = ped->m_fHeading;
}

void CCameraView::ZoomSniperView()
{
    const CPad* pad = CPad::ForIndex(0);
    const int32_t zoomInMouse = CInputBindings::GetMouseBinding(PED_SNIPER_ZOOM_IN);
    const int32_t zoomOutMouse = CInputBindings::GetMouseBinding(PED_SNIPER_ZOOM_OUT);
    const auto isWheel = [](int32_t input) { return input == kWheelUp || input == kWheelDown; };
    const bool wheelTurned = CPad::mouseNew.WheelUp != 0 || CPad::mouseNew.WheelDown != 0;
    float& goal = aimState.zoomGoal;
    if (zoomInMouse != 0 && (isWheel(zoomInMouse) || isWheel(zoomOutMouse)) && wheelTurned) {
        if (pad->SniperZoomIn())
            goal = fov - 10.0f;
        else if (pad->SniperZoomOut())
            goal = fov + 10.0f;
    } else if (ZoomByHeldButtons(fov)) {
        fovRate = 0.0f;
        goal = fov;
    } else if (std::fabs(goal - fov) > 0.5f) {
        SmoothApproach(goal, fov, fovRate, 0.5f, 0.25f, false);
    } else {
        fovRate = 0.0f;
    }
    TintForZoom();
    fov = std::clamp(fov, kLowestFov, kHighestFov);
}

void CCameraView::RunHeadAim(const CVector&, float, float, float)
{
    fov = 70.0f;
    RunHeadView(aimState.headAimBlocked, AimInput::Aiming, false);
}

void CCameraView::RunHeadAimB(const CVector&, float, float, float)
{
    fov = 70.0f;
    RunHeadView(aimState.headAimBBlocked, AimInput::Aiming, false);
}

void CCameraView::RunSniperAim(const CVector&, float, float, float)
{
    // The field of view is kept from the previous frame: the zoom moves it.
    RunHeadView(aimState.sniperBlocked, AimInput::Aiming, true);
}

// ---- the weapon views ---------------------------------------------------------------------------------

void CCameraView::RunFirstPersonWeapon(const CVector&, float, float, float)
{
    if (mode != FirstPersonWeapon1)
        fov = 70.0f;
    if (!targetEntity || !targetEntity->renderObject)
        return;
    if (CPed* ped = PedWithHead(targetEntity)) {
        const CVector head = HeadInModelSpace(ped);
        if (resetThisFrame) {
            beta = headAngle = kHalfPi + ped->m_fHeading;
            alpha = 0.0f;
            isCheckFrame = true;
            weaponAimPoint = head;
            aimState.headAtReset = head;
        }

        weaponAimPoint.y = head.y;
        if (TheCamera.cameraOption) {
            const float k = TheCamera.weaponViewFraction;
            weaponAimPoint.x = k * weaponAimPoint.x + (1.0f - k) * head.x;
            weaponAimPoint.z = k * weaponAimPoint.z + (1.0f - k) * head.z;
            source = MultiplyMatrixVector(ped->matrix, weaponAimPoint);
        } else {
            const float dx = head.x - aimState.headAtReset.x;
            const float dy = head.y - aimState.headAtReset.y;
            const float sway = std::sqrt(dx * dx + dy * dy);
            const CVector& forward = ped->matrix.GetForward();
            const CVector ahead = Unit(CVector(forward.x, forward.y, 0.0f));
            source = ped->matrix.GetPosition() + 1.23f * sway * ahead + CVector(0.0f, 0.0f, 0.59f);
        }

        ApplyAimInput(AimInput::LookAround);
        const CVector aimPoint = source + kAimReach * LookDirection(beta, alpha);
        front = Unit(aimPoint - source);
        source += kEyeStep * front;

        ResetUpVector();
        const float heading = std::atan2(-front.x, front.y);
        ped->m_fHeading = heading;
        ped->m_fWantedHeading = heading;
        ped->TurnToHeading(heading);
        ped->matrix.UpdateRwMatrix();

        if (mode == FirstPersonWeapon1) {
            ZoomByHeldButtons(fov);
            TintForZoom();
            fov = std::clamp(fov, kLowestFov, kHighestFov);
        }
    }
    resetThisFrame = false;
    TheCamera.SetKitNearClip(0.05f);
}
