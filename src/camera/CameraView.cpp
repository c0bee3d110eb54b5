/*
 * Runs one camera view for a frame. Process works out the target's position, heading and speed
 * ratio, passes them to the current mode's routine through a table, then derives the viewing
 * angles and frame deltas from the source and look-at point. The look-behind and sideways
 * overrides move the source only after that, so angles and deltas describe the unturned view. The
 * overrides test for obstacles and may shorten the camera's near clip. The delta history is one
 * record shared by the views, while the other working values here belong to each view.
 */
#include "camera/CameraView.h"

#include <cmath>

#include "camera/Camera.h"
#include "camera/CameraMaths.h"
#include "core/General.h"
#include "core/Pad.h"
#include "core/Timer.h"
#include "frontend/FrontendMenu.h"
#include "peds/Ped.h"
#include "peds/PlayerPed.h"
#include "peds/PlayerState.h"
#include "vehicles/Vehicle.h"
#include "world/CollisionPrimitives.h"
#include "world/World.h"

namespace {

constexpr float kPi = kCameraPi;
constexpr float kHalfPi = kPi / 2.0f;

// What StoreFrameDeltas keeps from one call to the next, once for all views.
struct FrameDeltaHistory
{
    // While false, the next StoreFrameDeltas seeds the history with its own arguments, so the
    // deltas of that call are zero.
    bool started = false;
    CVector source;
    CVector lookAt;
    CVector up;
    float elevation = 0.0f;
    float heading = 0.0f;
    float fov = 0.0f;
};
FrameDeltaHistory gFrameDeltas;

bool IsFollowMode(int16_t mode)
{
    return mode == CarFollow || mode == BoatFollow;
}

}  // namespace

// Modes 1..44; a null entry has no routine.
const CCameraView::ModeRoutine CCameraView::kModeRoutines[kModeCount] = {
    &CCameraView::RunTopDownVehicle, // 1 TopDownVehicle
    &CCameraView::RunTopDownVehicle, // 2 TopDownVehicleShaky
    &CCameraView::RunCarFollowOnString, // 3 CarFollowOnString
    &CCameraView::PedFollowRoutine, // 4 PedFollow
    nullptr,                 // 5
    &CCameraView::DebugARoutine, // 6 DebugFree
    &CCameraView::RunSniperAim, // 7 SniperAim
    &CCameraView::RunHeadAim, // 8 HeadAim
    &CCameraView::RunPadOrbit, // 9 PadOrbit
    nullptr,                 // 10
    &CCameraView::RunPedAimView, // 11 PedAimView
    &CCameraView::RunTimedOrbit, // 12 TimedOrbit
    nullptr,                 // 13
    &CCameraView::RunBodyMountedView, // 14 BodyMounted
    &CCameraView::RunFixedView, // 15 FixedPoint
    &CCameraView::RunInVehicleView, // 16 InVehicle
    &CCameraView::RunCutscenePath, // 17 CutscenePath
    &CCameraView::RunCarFollow, // 18 CarFollow
    nullptr,                 // 19
    nullptr,                 // 20
    nullptr,                 // 21
    &CCameraView::RunBoatFollow, // 22 BoatFollow
    &CCameraView::RunHeadingFollow, // 23 HeadingFollow
    nullptr,                 // 24
    nullptr,                 // 25
    nullptr,                 // 26
    nullptr,                 // 27
    &CCameraView::RunPedTowardPoint, // 28 PedTowardPoint
    &CCameraView::DeadPedRoutine, // 29 DeadPed
    nullptr,                 // 30
    nullptr,                 // 31
    &CCameraView::ArrestRoutine, // 32 ArrestPed
    &CCameraView::ArrestVehicleRoutine, // 33 ArrestVehicle
    &CCameraView::RunHeadAimB, // 34 HeadAimB
    &CCameraView::RunFromStoredPoint, // 35 FromStoredPoint
    &CCameraView::RunPedFightView, // 36 PedFight
    &CCameraView::RunTopDownPed, // 37 TopDownPed
    &CCameraView::RunFirstPersonWeapon, // 38 FirstPersonWeapon1
    &CCameraView::RunFirstPersonWeapon, // 39 FirstPersonWeapon2
    &CCameraView::RunFirstPersonWeapon, // 40 FirstPersonWeapon3
    &CCameraView::RunFirstPersonWeapon, // 41 FirstPersonWeapon4
    &CCameraView::RunFirstPersonWeapon, // 42 FirstPersonWeapon5
    &CCameraView::DebugBRoutine, // 43 DebugFreeB
    &CCameraView::RunHeadAimB, // 44 HeadAimC
};

// ---- free helpers -------------------------------------------------------------------------------------

void SmoothApproach(float target, float& value, float& rate, float gain, float acceleration, bool isAngle)
{
    // The wanted rate is proportional to the remaining gap, and the rate closes part of its
    // difference to it per call. With target 10, value 0, rate 0, gain 0.5, acceleration 0.1 and a
    // time step of 1, the wanted rate is 5, the rate becomes 0.5 and so does the value.
    float d = target - value;
    // Going from 3.0 to -3.0 gives a gap of -6.0, which wraps to about 0.28, so the value moves on
    // past pi. The value itself is not wrapped here.
    if (isAngle)
        WrapAnglePi(d);
    const float wanted = d * gain;
    const float e = wanted - rate;
    const float step = acceleration * std::fabs(e) * CTimer::timeStep;
    if (e > 0.0f)
        rate += step;
    else
        rate -= step;
    // As the value nears its target the wanted rate shrinks, and a rate above it is cut down at
    // once instead of being eased down. This keeps the approach from carrying its speed past the
    // target.
    if ((wanted < 0.0f && rate < wanted) || (wanted > 0.0f && rate > wanted))
        rate = wanted;
    // Only this move caps the time step; the change of rate above uses the full one.
    value += rate * std::fmin(CTimer::timeStep, 10.0f);
}

void WrapAnglePi(float& angle)
{
    if (!std::isfinite(angle))
        return;  // no number of turns brings it into range
    while (angle >= kPi)
        angle -= 2.0f * kPi;
    while (angle < -kPi)
        angle += 2.0f * kPi;
}

// ---- lifetime -----------------------------------------------------------------------------------------

// A switch re-arms the view for its new mode: the routine starts its working values afresh on its
// next frame. The view keeps where it is and looks (the switch blends from there) and what the
// camera has just handed it (target, fixed source, stored target, set-up angles).
void CCameraView::Init()
{
    isCheckFrame = true;
    testIdealPosition = false;
    nearTrainSide = false;
    lookBehindFromFront = false;
    lookingBehind = false;
    lookingLeft = false;
    lookingRight = false;
    resetThisFrame = true;
    autoTurnActive = false;
    // With the counter at 0, the first Process after a switch counts to 1 and is a check frame.
    // With a period of 9 the next ones are the 10th and the 19th.
    checkFrame = 1;
    checkPeriod = 9;
    frameCounter = 0;
    historyIndex = 0;
    historyCount = 0;
}

void CCameraView::ForgetFrameDeltas()
{
    gFrameDeltas = FrameDeltaHistory();
}

void CCameraView::SetTarget(CEntity* entity)
{
    // Assigning the field directly would skip the watch, so a target should be set through here.
    // Null simply leaves the view without a target.
    targetEntity = entity;
    if (entity)
        entity->WatchPointer(&targetEntity);
}

// ---- one frame ----------------------------------------------------------------------------------------

void CCameraView::Process()
{
    // Also picks up the camera's target after the view's own entity has been deleted and the watch
    // has cleared the pointer.
    if (!targetEntity)
        SetTarget(TheCamera.targetEntity);

    if (++frameCounter > checkPeriod)
        frameCounter = 1;
    isCheckFrame = frameCounter == checkFrame;

    CVector targetPosition;
    float targetHeading = 0.0f;
    float speedRatio = 0.0f;
    // A stored target has no heading or speed: both stay 0 for the routine, and the smoothed ratio
    // keeps its last value.
    if (useStoredTarget) {
        targetPosition = storedTargetPos;
    } else if (targetEntity) {
        targetPosition = targetEntity->matrix.GetPosition();
        targetHeading = HeadingOf(targetEntity->matrix.GetForward());
        if (IsVehicleEntity(targetEntity)) {
            const CVehicle* vehicle = static_cast<const CVehicle*>(targetEntity);
            // Flattened to the ground plane so that a slope does not shorten the forward direction
            // used for the speed.
            CVector f(vehicle->matrix.GetForward().x, vehicle->matrix.GetForward().y, 0.0f);
            f.Normalise();
            const CVector& v = vehicle->moveSpeed;
            // The two products are taken apart, not summed: a car driving at an angle to the axes
            // counts less than its full forward speed.
            const float a = f.x * v.x;
            const float b = f.y * v.y;
            const float m = std::sqrt(a * a + b * b);
            // The sum of the products gives the direction of travel, their combined length the
            // size. Along an axis a speed of 0.9 gives 1.0 forward or -0.5 in reverse; forward at
            // 45 degrees each product is 0.45, the length 0.636 and the ratio about 0.71.
            speedRatio = a + b > 0.0f ? std::fmin(1.0f, m * 1.1111112f) : -std::fmin(0.5f, m * 0.5555556f);
            // Smoothed per frame, not per time step: from 0 with a steady ratio of 1, it reads
            // 0.105 and then about 0.199.
            smoothedSpeedRatio = 0.895f * smoothedSpeedRatio + 0.105f * speedRatio;
        } else {
            // Any other target clears it, so the next vehicle starts from 0 and not from the last
            // one's speed.
            smoothedSpeedRatio = 0.0f;
        }
    }

    // Modes count from 1 and the table from 0. The range test keeps any other mode value from
    // indexing outside the table.
    const ModeRoutine routine = mode >= 1 && mode <= kModeCount ? kModeRoutines[mode - 1] : nullptr;
    if (routine) {
        (this->*routine)(targetPosition, targetHeading, smoothedSpeedRatio, speedRatio);
    } else {
        source = CVector();
        front = CVector(0.0f, 1.0f, 0.0f);
        up = CVector(0.0f, 0.0f, 1.0f);
    }

    // The vector runs from the look-at point to the camera, so the heading is opposite to the look
    // direction. An offset of (3, 4, 5) is 5 across and 5 up, an elevation of pi/4.
    const CVector d = source - lookAt;
    viewHeading = ArcTangentXY(d.x, d.y);
    viewElevation = ArcTangentXY(std::sqrt(d.x * d.x + d.y * d.y), d.z);
    // During a switch the deltas keep their last values and the shared history is left as it was.
    if (!TheCamera.switching)
        StoreFrameDeltas(source, lookAt, up, viewElevation, viewHeading, fov);

    // The flags last one frame: they are cleared here and set again below only while a look button
    // is held.
    lookingBehind = false;
    lookingLeft = false;
    lookingRight = false;
    unturnedSource = source;

    // Only the active view follows the pad; another view keeps its look direction.
    if (this == &TheCamera.GetActiveView()) {
        const CPad* pad = CPad::ForIndex(0);
        const int32_t before = lookDirection;
        if ((mode == CarFollow || mode == InVehicle || mode == BoatFollow) && IsVehicleEntity(targetEntity)) {
            // LookBehind must run before lookDirection changes, because it compares the old value
            // to recognise the first frame of the press. Behind wins over left, and left over
            // right, when several are held.
            if (pad->GetLookBehindForCar()) {
                LookBehind();
                lookDirection = LOOK_BEHIND;
            } else if (pad->GetLookLeft()) {
                LookLeft();
                lookDirection = LOOK_LEFT;
            } else if (pad->GetLookRight()) {
                LookRight();
                lookDirection = LOOK_RIGHT;
            } else {
                lookDirection = LOOK_AHEAD;
            }
            // In a vehicle each change of direction is a cut, the return to ahead included. On
            // foot only the turn to behind is one.
            if (lookDirection != before)
                TheCamera.jumpCut = 1;
        } else if (mode == PedFollow && IsPedEntity(targetEntity)) {
            if (pad->GetLookBehindForPed()) {
                LookBehind();
                lookDirection = LOOK_BEHIND;
                if (lookDirection != before)
                    TheCamera.jumpCut = 1;
            } else {
                lookDirection = LOOK_AHEAD;
            }
        }
    }

    // In these views, or with a target ped holding a weapon of non-zero type, a ped close to the
    // camera could be cut by the normal near clip.
    if (mode == SniperAim || mode == HeadAim || mode == HeadAimB || mode == InVehicle || mode == HeadAimC ||
        GetTargetPedWeaponType() != 0)
        AdjustNearClipForNearPed();
}

// ---- shared routines ----------------------------------------------------------------------------------

void CCameraView::ResetUpVector()
{
    up = CVector(0.0f, 0.0f, 1.0f);
    front.Normalise();
    // A vertical front is parallel to the world's up, so the cross product below would be zero and
    // right would have no direction.
    if (front.x == 0.0f && front.y == 0.0f) {
        front.x = 0.0001f;
        front.y = 0.0001f;
    }
    CVector right = CrossProduct(front, up);
    right.Normalise();
    // A front of (0, 1, 0) gives right (1, 0, 0) and up (0, 0, 1). Pitched down 45 degrees, front
    // (0, 0.71, -0.71) gives up (0, 0.71, 0.71).
    up = CrossProduct(right, front);
}

void CCameraView::StoreFrameDeltas(const CVector& newSource, const CVector& newLookAt, const CVector& newUp,
                                   float elevation, float heading, float newFov)
{
    FrameDeltaHistory& previous = gFrameDeltas;
    if (!previous.started) {
        previous.started = true;
        previous.source = newSource;
        previous.lookAt = newLookAt;
        previous.up = newUp;
        previous.elevation = elevation;
        previous.heading = heading;
        previous.fov = newFov;
    }
    // Only the three vectors restart on a cut; heading, elevation and field of view are still
    // compared with the previous call.
    if (TheCamera.jumpCut) {
        previous.source = newSource;
        previous.lookAt = newLookAt;
        previous.up = newUp;
    }
    sourceDelta = newSource - previous.source;
    lookAtDelta = newLookAt - previous.lookAt;
    upDelta = newUp - previous.up;
    fovDelta = newFov - previous.fov;
    headingDelta = heading - previous.heading;
    // A heading going from 3.1 to -3.1 differs by -6.2, which wraps to the true small turn of
    // about 0.08.
    WrapAnglePi(headingDelta);
    elevationDelta = elevation - previous.elevation;
    WrapAnglePi(elevationDelta);
    previous.source = newSource;
    previous.lookAt = newLookAt;
    previous.up = newUp;
    previous.elevation = elevation;
    previous.heading = heading;
    previous.fov = newFov;
}

void CCameraView::PullSourceToObstacle(const CVector& target, float nearClip)
{
    // The line is tested to a point 1.0 below the source, and the height is given back afterwards.
    // After a hit the source therefore ends 1.0 above the hit point, and without one it is
    // unchanged.
    source.z -= 1.0f;
    CCollisionPoint hit;
    CEntity* entity = nullptr;
    if (CWorld::CastLine(target, source, hit, entity, true, false, false, true, false, true, true)) {
        TheCamera.SetKitNearClip(nearClip);
        source = hit.point;
    }
    source.z += 1.0f;
}

// Follow views move the source along the vehicle's heading, the in-vehicle view turns round on the
// spot, and a ped target has the source moved to its other side. Only the two vehicle cases set
// lookingBehind.
void CCameraView::LookBehind()
{
    if (!targetEntity)
        return;
    const CVector target = targetEntity->matrix.GetPosition();
    front = target - source;

    if (IsFollowMode(mode) && IsVehicleEntity(targetEntity)) {
        lookingBehind = true;
        const float reach = mode == CarFollow ? maxDistance : 15.5f;
        float h = HeadingOf(targetEntity->matrix.GetForward());
        // The side is chosen once, on the first frame of the press, and kept while the button is
        // held, so the view cannot flip as the vehicle turns. With heading 0, a beta of 0.2 puts
        // the source ahead of the vehicle; a beta of 3.0 exceeds pi/2, adds half a turn and puts
        // it behind.
        if (lookDirection != LOOK_BEHIND) {
            float side = beta - h;
            WrapAnglePi(side);
            lookBehindFromFront = side <= -kHalfPi || side >= kHalfPi;
        }
        if (lookBehindFromFront)
            h += kPi;
        source.x = target.x + reach * std::cos(h);
        source.y = target.y + reach * std::sin(h);
        PullSourceToObstacle(target, 0.9f);
        // Taken again because the line test may have moved the source.
        front = target - source;
        ResetUpVector();
    } else if (mode == InVehicle && IsVehicleEntity(targetEntity)) {
        lookingBehind = true;
        TheCamera.SetKitNearClip(0.25f);
        front = targetEntity->matrix.GetForward();
        front.Normalise();
        if (static_cast<const CVehicle*>(targetEntity)->m_nVehicleKind == VEHICLE_KIND_BOAT)
            source.z -= 0.5f;
        // Steps ahead of the eye before front is reversed. The up vector stays as the mode routine
        // left it, since ResetUpVector would take out the vehicle's roll.
        source += 0.25f * front;
        front = -front;
    } else if (IsPedEntity(targetEntity)) {
        // Goes by where the camera stands, not by the ped's heading. It relies on the mode routine
        // placing the source anew each frame; otherwise the view would change sides every frame.
        const float h = HeadingOf(source - target) + kPi;
        source.x = target.x + 4.5f * std::cos(h);
        source.y = target.y + 4.5f * std::sin(h);
        source.z = target.z + 1.15f;
        CCollisionPoint hit;
        CEntity* entity = nullptr;
        // Starting at the source's height keeps the line level, so only x and y need to be taken
        // from a hit.
        const CVector from(target.x, target.y, source.z);
        if (CWorld::CastLine(from, source, hit, entity, true, true, false, true, false, true, true)) {
            source.x = hit.point.x;
            source.y = hit.point.y;
            const float dx = source.x - target.x;
            const float dy = source.y - target.y;
            // A wall this close leaves the camera almost at the ped, so the near clip drops much
            // further.
            if (std::sqrt(dx * dx + dy * dy) < 1.15f)
                TheCamera.SetKitNearClip(0.05f);
        }
        front = target - source;
        ResetUpVector();
    }
}

void CCameraView::LookLeft()
{
    LookSideways(false);
}

void CCameraView::LookRight()
{
    LookSideways(true);
}

void CCameraView::LookSideways(bool right)
{
    if (!IsVehicleEntity(targetEntity))
        return;
    const CVector target = targetEntity->matrix.GetPosition();
    if (IsFollowMode(mode)) {
        (right ? lookingRight : lookingLeft) = true;
        front = target - source;
        const float reach = mode == CarFollow ? maxDistance : 9.0f;
        // Headings grow from +x toward +y, so adding a quarter turn puts the camera on the
        // vehicle's left, from where it looks right. With heading 0 the source goes to +y and
        // front points toward -y.
        const float h = HeadingOf(targetEntity->matrix.GetForward()) + (right ? kHalfPi : -kHalfPi);
        source.x = target.x + reach * std::cos(h);
        source.y = target.y + reach * std::sin(h);
        PullSourceToObstacle(target, 0.4f);
        front = target - source;
        // Raising front aims above the target, by 1.1 or by 2.3 for a boat. It must come before
        // ResetUpVector, which makes front unit length and builds up from it.
        front.z += 1.1f;
        if (mode == BoatFollow)
            front.z += 1.2f;
        ResetUpVector();
    } else if (mode == InVehicle) {
        (right ? lookingRight : lookingLeft) = true;
        TheCamera.SetKitNearClip(0.25f);
        if (static_cast<const CVehicle*>(targetEntity)->m_nVehicleKind == VEHICLE_KIND_BOAT)
            source.z -= 0.5f;
        // Up comes from the vehicle so that the side view rolls with it. Forward cross up points
        // right: facing +y with +z up gives +x.
        up = targetEntity->matrix.GetUp();
        up.Normalise();
        CVector forward = targetEntity->matrix.GetForward();
        forward.Normalise();
        const CVector side = CrossProduct(forward, up);
        front = right ? side : -side;
        front.Normalise();
    }
}

void CCameraView::AdjustNearClipForNearPed()
{
    const CPlayerPed* player = GetPlayerPed();
    if (!player)
        return;
    // Measures from the camera's own position and matrix, not from this view's source.
    const CVector& c = TheCamera.gamePosition;
    const float cameraHeading = HeadingOf(TheCamera.matrix.GetForward());
    const CPed* near = nullptr;
    // Takes the first entry that is set and not dead. If that ped is behind the camera or too far
    // away, no later one is tried.
    for (const CPed* ped : player->m_apNearbyPeds) {
        if (ped && ped->m_nPedState != PED_DEAD) {
            near = ped;
            break;
        }
    }
    if (!near)
        return;
    const float dx = near->matrix.GetPosition().x - c.x;
    const float dy = near->matrix.GetPosition().y - c.y;
    float diff = cameraHeading - ArcTangentXY(dx, dy);
    WrapAnglePi(diff);
    const float d = std::sqrt(dx * dx + dy * dy);
    // Applies within a quarter turn either side of the view and 1.25 across the ground. At 1.0 the
    // near clip becomes 0.65, and from 0.4 inward it stays at 0.05.
    if (std::fabs(diff) < kHalfPi && d < 1.25f)
        TheCamera.SetKitNearClip(std::fmax(0.05f, 0.9f - (1.25f - d)));
}

// ---- queries ------------------------------------------------------------------------------------------

bool CCameraView::IsTargetLocked() const
{
    if (!CFrontendMenu::IsMouseLookOn())
        return false;
    if (mode == PedFollow)
        return true;
    const CPlayerPed* player = GetPlayerPed();
    return TheCamera.garageViewOn && player && player->m_nPedState != PED_DRIVING && mode != TopDownVehicle &&
           targetEntity == player;
}

int32_t CCameraView::GetTargetPedWeaponType() const
{
    if (!IsPedEntity(targetEntity))
        return 0;
    const CPed* ped = static_cast<const CPed*>(targetEntity);
    // A slot outside the array counts as no weapon, which also keeps the index below in range.
    if (ped->m_nCurrentWeaponSlot < 0 || ped->m_nCurrentWeaponSlot >= CPed::kWeaponSlots)
        return 0;
    return ped->m_aWeapons[ped->m_nCurrentWeaponSlot].type;
}

bool CCameraView::IsTargetInWater() const
{
    // The type test has to come before the cast to CPhysicalEntity, which is made only for peds,
    // vehicles and objects.
    if (!targetEntity ||
        (!IsPedEntity(targetEntity) && !IsVehicleEntity(targetEntity) && targetEntity->type != ENTITY_TYPE_OBJECT))
        return false;
    const CPhysicalEntity* physical = static_cast<const CPhysicalEntity*>(targetEntity);
    if (IsPedEntity(targetEntity))
        return physical->physicalFlags.isInWater && (static_cast<const CPed*>(targetEntity)->m_aPedFlags[0] & 1) == 0;
    return physical->physicalFlags.isInWater;
}
