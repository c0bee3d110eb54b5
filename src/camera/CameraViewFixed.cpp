// The short view routines: a fixed camera position (15) and a stored one with a tilted front (35),
// the timed and pad orbits (12, 9), the view glued to the target's body (14), the view from the
// target's heading (23), the death view (29), the two arrest views (32, 33) and the two free-flying
// debug views of pad 1 (6, 43).
#include <algorithm>
#include <cmath>

#include "camera/Camera.h"
#include "camera/CameraMaths.h"
#include "camera/CameraView.h"
#include "core/Pad.h"
#include "core/Timer.h"
#include "frontend/FrontendMenu.h"
#include "peds/Ped.h"
#include "peds/PlayerPed.h"
#include "peds/PlayerState.h"
#include "peds/PolicePed.h"
#include "vehicles/Vehicle.h"
#include "world/CollisionPrimitives.h"
#include "world/World.h"

namespace {

constexpr float kPi = kCameraPi;
constexpr float kDegreesToRadians = kPi / 180.0f;
constexpr float kHighestElevation = 1.5620697f;  // 89.5 degrees

// The ground under a point: the first building below it, else any ground found for it.
bool GroundUnder(const CVector& point, float& height)
{
    // The result of each search is written to the height even when nothing is found, so callers
    // must test the return value before using it.
    bool found = false;
    height = CWorld::GroundHeightBelow(point.x, point.y, point.z, &found);
    if (found)
        return true;
    height = FindGroundZFor3DCoord(point.x, point.y, point.z, &found);
    return found;
}

// The debug views' speeds, one for each routine.
float gDebugSpeedA = 0.0f;
float gDebugSpeedB = 0.0f;
// The death view may circle the body: the three lines around it were clear on its reset frame.
bool gDeadViewCircles = false;

}  // namespace

// ---- fixed points -------------------------------------------------------------------------------------

void CCameraView::RunFixedView(const CVector& targetPosition, float, float, float)
{
    source = fixedSource;
    front = targetPosition - source;
    lookAt = targetPosition;
    ResetUpVector();
    // This replaces the up that ResetUpVector left: a zero offset gives straight up, any other
    // tilts the picture. The two cross products below then square up against front, so the view
    // direction is kept and up gives way.
    up = Unit(CVector(0.0f, 0.0f, 1.0f) + upOffset);
    const CVector right = Unit(CrossProduct(front, up));
    up = CrossProduct(right, front);

    fov = TheCamera.fixedViewActive ? TheCamera.fixedViewFov : 70.0f;

    // The player's state decides whether to turn, but the entity turned is the camera's target, so
    // the ped test must stay ahead of the call: the callee casts without a check.
    CPlayerPed* player = GetPlayerPed();
    if (CFrontendMenu::GetControlMethod() == 0 && IsTargetLocked() && player && player->IsInFreeTurnState() &&
        IsPedEntity(TheCamera.targetEntity))
        TurnTargetPedToFront(front);
}

// Needs the camera's target to be a ped. Heading 0 faces +y: a front of (-1, 0) gives atan2(1, 0),
// a quarter turn. The height of front plays no part. Current and wanted heading are set alike so
// that no turn is left pending between them.
void CCameraView::TurnTargetPedToFront(const CVector& front)
{
    CPed* ped = static_cast<CPed*>(TheCamera.targetEntity);
    const float heading = std::atan2(-front.x, front.y);
    ped->m_fHeading = heading;
    ped->m_fWantedHeading = heading;
    ped->TurnToHeading(heading);
    ped->matrix.UpdateRwMatrix();
}

void CCameraView::RunFromStoredPoint(const CVector& targetPosition, float, float, float)
{
    fov = 70.0f;
    source = fixedSource;
    lookAt = targetPosition + CVector(0.0f, 0.0f, targetHeightOffset);
    front = lookAt - source;
    ResetUpVector();
    // Here front gives way to up, the reverse of the fixed view. With up (0, 0, 1), front (0, 1,
    // 0) and an offset of (0, 0.1, 0), front ends near (0, 0.995, -0.0995), tipped down by about
    // 5.7 degrees. The look-at point keeps the untilted target.
    up = Unit(up + upOffset);
    const CVector right = Unit(CrossProduct(up, front));
    front = Unit(CrossProduct(right, up));
}

// ---- orbits -------------------------------------------------------------------------------------------

void CCameraView::RunTimedOrbit(const CVector& targetPosition, float, float, float)
{
    fov = 70.0f;
    // One turn takes 4096 ms: at 1024 ms the angle is a quarter turn and front points toward +x.
    // The remainder is taken on the integer clock, before the conversion to float, which keeps the
    // angle precise however long the game has run.
    const float a = static_cast<float>(CTimer::timeInMilliseconds % 4096u) * (2.0f * kPi / 4096.0f);
    const float pitch = 0.7f;
    front = CVector(std::cos(pitch) * std::sin(a), std::cos(pitch) * std::cos(a), -std::sin(pitch));
    source = targetPosition - 4.0f * front + CVector(0.0f, 0.0f, 1.0f);
    ResetUpVector();
}

void CCameraView::RunPadOrbit(const CVector& targetPosition, float, float, float)
{
    fov = 70.0f;
    const CPadState& pad = CPad::ForIndex(0)->NewState;
    // The orbit's angle is not stored but read back from the front of the previous frame, so
    // anything else that changes front moves the orbit. A stick value of 128 adds 0.1 radians per
    // call.
    const float a = std::atan2(front.x, front.y) + static_cast<float>(pad.LeftStickX) / 1280.0f;
    const float y = static_cast<float>(pad.LeftStickY);
    // Beyond 10 units the distance changes faster the farther out the eye is: a stick value of 100
    // moves it 0.1 at a distance of 10 and 0.2 at 30. The two branches agree at 10, so there is no
    // jump.
    if (orbitDistance < 10.0f)
        orbitDistance += 0.001f * y;
    else
        orbitDistance += 0.001f * y * (1.0f + 0.05f * (orbitDistance - 10.0f));
    orbitDistance = std::fmax(orbitDistance, 1.5f);
    const float pitch = 0.3f;
    front = CVector(std::cos(pitch) * std::sin(a), std::cos(pitch) * std::cos(a), -std::sin(pitch));
    source = targetPosition - orbitDistance * front;
    ResetUpVector();
}

// ---- views that go with the target ----------------------------------------------------------------------

void CCameraView::RunBodyMountedView(const CVector&, float, float, float)
{
    fov = 70.0f;
    if (!targetEntity)
        return;
    const CMatrix& m = targetEntity->matrix;
    // The eye's offset is in the target's own axes and turns with it. A ped's view looks along the
    // world's x axis, other targets' along their forward axis.
    if (IsPedEntity(targetEntity)) {
        source = m.GetPosition() + Multiply3x3(m, CVector(-0.3f, -0.5f, 0.1f));
        front = CVector(1.0f, 0.0f, 0.0f);
    } else {
        source = m.GetPosition() + Multiply3x3(m, CVector(-1.4f, -2.3f, 0.3f));
        front = m.GetForward();
    }
    const CVector right = Unit(CrossProduct(front, CVector(0.0f, 0.0f, 1.0f)));
    const CVector u0 = Unit(CrossProduct(right, front));
    // The roll swings 0.4 radians to either side. 131072 ms times the factor is one full turn of
    // the cosine, so the clock's wrap causes no jump in the roll.
    const float roll = 0.4f * std::cos(static_cast<float>(CTimer::timeInMilliseconds % 131072u) * 4.79369e-5f);
    up = std::cos(roll) * u0 + std::sin(roll) * right;
}

void CCameraView::RunHeadingFollow(const CVector& targetPosition, float targetHeading, float, float)
{
    fov = 70.0f;
    source.x = targetPosition.x - 4.5f * std::cos(targetHeading);
    source.y = targetPosition.y - 4.5f * std::sin(targetHeading);
    source.z = 4.0f + storedHeight;
    lookAt = targetPosition;
    front = Unit(targetPosition - source);
    CCollisionPoint hit;
    CEntity* entity = nullptr;
    // The line runs from the target to the eye, so a hit brings the eye in to the obstacle on the
    // target's side of it.
    if (CWorld::CastLine(targetPosition, source, hit, entity, true, false, false, true, false, true, true))
        source = hit.point;
    ResetUpVector();
    front = Unit(targetPosition - source);
}

void CCameraView::RunDeadPedView()
{
    fov = 70.0f;
    if (!targetEntity)
        return;
    const CVector target = targetEntity->matrix.GetPosition();
    // Angle and distance are worked out anew from the eye's last position each frame, while alpha
    // carries over as it is. The source left by the previous view is thus where this one starts.
    const CVector away = source - target;
    float dist = away.Magnitude();
    beta = ArcTangentXY(away.x, away.y);
    WrapAnglePi(beta);

    if (resetThisFrame) {
        gDeadViewCircles = true;
        // Three points 4 units from the body, a third of a turn apart, stand for the whole circle.
        // One blocked line stops the circling until the next reset; the view still rises and draws
        // back.
        for (const float turn : {0.0f, 2.0f * kPi / 3.0f, -2.0f * kPi / 3.0f}) {
            const float b = beta + turn;
            const CVector point = target + 4.0f * CVector(std::cos(b) * std::cos(alpha), std::sin(b) * std::cos(alpha),
                                                          std::sin(alpha));
            if (!IsCameraLineClear(point, target, false))
                gDeadViewCircles = false;
        }
        resetThisFrame = false;
    }
    // The goal is 175 degrees ahead of the current angle and moves on with it, so it is not
    // reached and the turning goes on.
    if (gDeadViewCircles)
        SmoothApproach(beta + 3.0543263f, beta, betaRate, 0.015f, 0.007f, true);
    // The climb's goal is half a degree short of vertical, where the horizontal part of front
    // would vanish and leave no direction for up.
    SmoothApproach(kHighestElevation, alpha, alphaRate, 0.015f, 0.07f, true);
    SmoothApproach(35.0f, dist, distanceRate, 0.006f, 0.007f, false);

    source = target + dist * CVector(std::cos(beta) * std::cos(alpha), std::sin(beta) * std::cos(alpha), std::sin(alpha));
    lookAt = target;
    front = Unit(target - source);
    ResetUpVector();
}

// ---- arrests ------------------------------------------------------------------------------------------

bool CCameraView::RunArrestView()
{
    // The view is placed once, on its reset frame, and then stands still. A false return leaves
    // the reset flag set, so a later call tries again; fov and source may have changed by then.
    if (!resetThisFrame)
        return true;
    const CEntity* arrested = TheCamera.targetEntity;
    // The player test must come before the cast to CPlayerPed below, which reads a member of that
    // class.
    if (!IsPedEntity(arrested) || !static_cast<const CPed*>(arrested)->IsPlayer())
        return false;
    const CPed* cop = static_cast<const CPlayerPed*>(arrested)->m_pArrestingCop;
    if (!cop)
        return false;
    fov = 45.0f;
    const CVector p = arrested->matrix.GetPosition();
    const CVector c = cop->matrix.GetPosition();

    // The angle points from the cop to the arrested ped, which puts the eye beyond the ped, facing
    // both. With the cop at (0, 0) and the ped at (1, 0), the eye stands at (10.5, 0).
    float b = ArcTangentXY(p.x - c.x, p.y - c.y);
    // The angle is captured by reference, so a second call uses the turned one. The ground search
    // starts 6 units above the ped, then the eye drops to 0.25 above the ground found.
    auto place = [&]() {
        source = CVector(p.x + 9.5f * std::cos(b), p.y + 9.5f * std::sin(b), p.z + 6.0f);
        float ground = 0.0f;
        if (!GroundUnder(source, ground))
            return false;
        source.z = ground + 0.25f;
        return true;
    };
    if (!place())
        return false;
    CVector look = c + CVector(0.0f, 0.0f, 0.35f);
    if (!IsCameraLineClear(source, c, true)) {
        // The second and last try swings 115 degrees around the ped and looks 0.7 above the cop's
        // position instead of 0.35.
        b += 2.0071287f;
        if (!place())
            return false;
        look.z += 0.35f;
        if (!IsCameraLineClear(source, look, true))
            return false;
    }
    beta = b;
    lookAt = look;
    front = lookAt - source;
    resetThisFrame = false;
    ResetUpVector();
    return true;
}

bool CCameraView::RunArrestVehicleView()
{
    if (!resetThisFrame)
        return true;
    const CPlayerPed* player = GetPlayerPed();
    if (!player)
        return false;
    fov = 60.0f;
    const CVector p = player->matrix.GetPosition();
    const CCameraView& active = TheCamera.GetActiveView();
    const CCameraView& other = TheCamera.views[TheCamera.activeView == 0 ? 1 : 0];
    // The direction is taken from the source of whichever of the two views is not this one.
    const CVector q = this == &active ? other.source : active.source;

    const float b = ArcTangentXY(p.x - q.x, p.y - q.y);
    CVector dir;
    bool found = false;
    // The eye is tried 80 degrees to one side of that line, then the other; the first clear side
    // wins. With the player at (0, 0) and the other source at (-10, 0), the first try is near
    // (2.0, 11.3).
    for (const float side : {1.0f, -1.0f}) {
        const float a = b + side * 80.0f * kDegreesToRadians;
        source = CVector(p.x + 11.5f * std::cos(a), p.y + 11.5f * std::sin(a), p.z);
        dir = Unit(source - p);
        const CVector x(p.x + 0.4f * dir.x, p.y + 0.4f * dir.y, p.z);
        if (IsCameraLineClear(source, x, true)) {
            beta = a;
            found = true;
            break;
        }
    }
    if (!found)
        return false;
    // The eye is raised after the line test, which ran level at the player's height. The look-at
    // point lies 0.4 past the player on the far side from the eye.
    source.z += 5.5f;
    lookAt = CVector(p.x - 0.4f * dir.x, p.y - 0.4f * dir.y, p.z + 2.2f);
    front = lookAt - source;
    resetThisFrame = false;
    ResetUpVector();
    return true;
}

// ---- debug views --------------------------------------------------------------------------------------

namespace {

// Pad 1 steers the debug views: the left stick turns them, its first face button speeds them up
// and its third slows them down (in mode 6 also the mouse's left and right buttons).
void SteerDebugView(CCameraView& view, float& speed, bool withMouse)
{
    const CPad* pad = CPad::ForIndex(1);
    const CPadState& state = pad->NewState;
    view.alpha += static_cast<float>(state.LeftStickY) * 0.0174533f * 0.02f;
    view.beta += static_cast<float>(state.LeftStickX) * 0.0261799f * (1.0f / 19.0f);
    view.alpha = std::clamp(view.alpha, -kHighestElevation, kHighestElevation);

    const bool faster = state.FaceButton1 != 0 || (withMouse && CPad::mouseNew.Left != 0);
    const bool slower = state.FaceButton3 != 0 || (withMouse && CPad::mouseNew.Right != 0);
    // The speed grows by 0.1 per call while a button is held and drops to 0 at once on release.
    // Slowing goes on below 0 into backward flight, and faster wins when both are held.
    if (faster)
        speed += 0.1f;
    else if (slower)
        speed -= 0.1f;
    else
        speed = 0.0f;
    speed = std::clamp(speed, -70.0f, 70.0f);
}

// Beta counts from +y here, with the sine in x, unlike the death and arrest views, where it counts
// from +x.
CVector DebugDirection(const CCameraView& view)
{
    return Unit(CVector(std::sin(view.beta) * std::cos(view.alpha), std::cos(view.beta) * std::cos(view.alpha),
                        std::sin(view.alpha)));
}

// The view flies along its front, kept above -450 and inside the map's band of -1800..1800; the
// second shoulder button of pad 1 puts the player (or the player's vehicle) where it is.
void FlyDebugView(CCameraView& view, float speed)
{
    view.source += speed * view.front;
    view.source.z = std::fmax(view.source.z, -450.0f);
    view.source.x = std::clamp(view.source.x, -1800.0f, 1800.0f);
    view.source.y = std::clamp(view.source.y, -1800.0f, 1800.0f);

    const CPad* pad = CPad::ForIndex(1);
    // Comparing with the old state makes the move happen once per press, not on each frame the
    // button is down.
    if (pad->NewState.RightShoulder2 != 0 && pad->OldState.RightShoulder2 == 0) {
        if (CVehicle* vehicle = GetPlayerVehicle())
            vehicle->MoveTo(view.source.x, view.source.y, view.source.z);
        else if (CPlayerPed* player = GetPlayerPed())
            player->MoveTo(view.source.x, view.source.y, view.source.z);
    }
    view.ResetUpVector();
}

}  // namespace

void CCameraView::RunDebugViewA()
{
    fov = 70.0f;
    TheCamera.SetKitNearClip(0.9f);
    // The order matters: steering updates the angles and speed, front is built from them, and the
    // flight then moves along that front.
    SteerDebugView(*this, gDebugSpeedA, true);
    front = DebugDirection(*this);
    FlyDebugView(*this, gDebugSpeedA);
}

void CCameraView::RunDebugViewB()
{
    fov = 70.0f;
    if (resetThisFrame) {
        source = CVector(796.0f, -937.0f, 40.0f);
        targetEntity = nullptr;
        resetThisFrame = false;
    }
    SteerDebugView(*this, gDebugSpeedB, false);
    // With a target set after the reset, front points at it whatever the stick does, and a
    // positive speed flies toward it. Without one the 7 units cancel out in Unit, leaving the
    // steered direction.
    const CVector look = targetEntity ? targetEntity->matrix.GetPosition() : source + 7.0f * DebugDirection(*this);
    front = Unit(look - source);
    FlyDebugView(*this, gDebugSpeedB);
}
