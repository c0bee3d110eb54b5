// The camera's requests, setters and queries: every other subsystem reaches the camera through
// these. The requests only store values; the view chooser acts on them in the next Process.
#include <algorithm>
#include <cmath>

#include "camera/Camera.h"
#include "camera/CameraMaths.h"
#include "core/Pad.h"
#include "frontend/FrontendMenu.h"
#include "peds/PlayerPed.h"
#include "peds/PlayerState.h"
#include "vehicles/Vehicle.h"

// Turns calls from the rest of the game into stored camera state and answers questions about the
// views. A take-over records a mode, a switch style and, where it has one, a target or look-at
// point, then raises modeChangeRequested. Restore aims the same fields back at the player and
// drops controllerKind to 0. That kind ranks the callers: while a script or the train holds the
// camera, cinematic requests are dropped. The queries read the active view, and the cutscene ones
// fall back to the second view.
bool CCamera::cinematicStarted = false;

namespace {

constexpr float kDegreesToRadians = kCameraPi / 180.0f;

// The controller kinds of TakeControl.
constexpr int32_t kKindScript = 1;     // scripts and the train camera
constexpr int32_t kKindCinematic = 2;  // the cinematic camera

}  // namespace

// ---- taking and returning the camera ----------------------------------------------------------------

void CCamera::SetTargetWatched(CEntity* entity)
{
    // The field is set before its address goes to the entity, since WatchPointer is given the
    // field itself and not a copy. Null is stored as it is, with nothing to register.
    targetEntity = entity;
    if (entity)
        entity->WatchPointer(&targetEntity);
}

void CCamera::TakeControl(CEntity* entity, int16_t mode, int16_t style, int32_t kind)
{
    // Returns before anything is stored, so a refused cinematic request leaves the holder's
    // target, mode and style as they were. A script request passes whatever the present kind is.
    if (kind == kKindCinematic && controllerKind == kKindScript)
        return;
    controllerKind = kind;
    if (entity) {
        if (mode == 0) {
            if (IsPedEntity(targetEntity))
                mode = PedFollow;
            else if (IsVehicleEntity(targetEntity))
                mode = CarFollow;
        }
    } else {
        // A null entity means the player: the vehicle if there is one, else the ped. The mode is
        // kept as passed here, because mode 0 is resolved only when an entity is given.
        entity = GetPlayerVehicle();
        if (!entity)
            entity = GetPlayerPed();
    }
    scriptTargetHeld = 0;
    SetTargetWatched(entity);
    requestedMode = mode;
    switchStyle = style;
    followsPlayer = 0;
    modeChangeRequested = 1;
}

void CCamera::TakeControlAtPoint(const CVector& point, int16_t style, int32_t kind)
{
    if (kind == kKindCinematic && controllerKind == kKindScript)
        return;
    controllerKind = kind;
    // Marks lookAtPoint as the thing to look at. targetEntity is left alone, and TakeControl,
    // TakeControlForCutscene and Restore clear the mark again.
    scriptTargetHeld = 1;
    requestedMode = FixedPoint;
    followsPlayer = 0;
    lookAtPoint = point;
    switchStyle = style;
    modeChangeRequested = 1;
}

// Leaves controllerKind and the target untouched. cutsceneCamStarted goes back to 0 here, so
// StartCutsceneCam has to come after this call, not before it.
void CCamera::TakeControlForCutscene(int16_t style)
{
    requestedMode = CutscenePath;
    followsPlayer = 0;
    scriptTargetHeld = 0;
    cutsceneCamStarted = 0;
    switchStyle = style;
    modeChangeRequested = 1;
}

// Drops what the take-overs and script setters left pending, including the near clip override and
// transition timing, then picks the player's vehicle or ped as the target. Values meant for the
// next take-over must therefore be set after this call.
void CCamera::Restore(int16_t style, bool raiseRequest)
{
    followsPlayer = 1;
    scriptTargetHeld = 0;
    switchStyle = style;
    nearClipOverride = 0;
    controllerMode = 14;
    cutsceneCamState = 0.0f;
    cutscenePathFlag = 0;
    scriptTimingPending = 0;
    controllerKind = 0;

    CPlayerPed* ped = GetPlayerPed();
    CEntity* target = nullptr;
    int16_t mode = PedFollow;
    if (CVehicle* vehicle = GetPlayerVehicle()) {
        target = vehicle;
        mode = CarFollow;
    } else {
        target = ped;
    }
    // The ped's state outranks the vehicle found above: a player getting out is followed on foot
    // even if GetPlayerVehicle still returns the car.
    if (ped) {
        const ePedState state = ped->m_nPedState;
        if (state == PED_ENTER_VEHICLE || state == PED_JACK_VEHICLE || state == PED_STATE_47) {
            // Heading for a car: follow the car, or the ped when the car is gone.
            if (ped->m_pVehicle) {
                target = ped->m_pVehicle;
                mode = CarFollow;
            } else {
                target = ped;
                mode = PedFollow;
            }
        } else if (state == PED_EXIT_VEHICLE) {
            target = ped;
            mode = PedFollow;
        }
    }
    SetTargetWatched(target);
    requestedMode = mode;
    scriptPedZoomSet = 0;
    scriptCarZoomSet = 0;
    if (raiseRequest)
        modeChangeRequested = 1;
    justRestored = 1;
}

void CCamera::RestoreToPlayer()
{
    Restore(1, true);
}

void CCamera::RestoreToPlayerWithCut()
{
    // No mode change is raised here; restoreWithCut carries the request instead.
    Restore(2, false);
    restoreWithCut = 1;
}

// Stores the viewpoint only and requests nothing. The cinematic and train cameras call it just
// before they take control in a fixed mode.
void CCamera::SetFixedView(const CVector& source, const CVector& lookAt)
{
    fixedSource = source;
    fixedLookAt = lookAt;
}

void CCamera::SetCutsceneOrigin(const CVector& origin)
{
    cutsceneOrigin = origin;
}

void CCamera::StartCutsceneCam()
{
    SetCutsceneTimeScale(100.0f);
    cutsceneCamState = 1.0f;
    cutsceneCamStarted = 1;
}

// Sets the path's position as a share of its duration: 50 percent of a duration of 8000 gives
// 4000, and 100 gives the full duration. The active view is preferred, and nothing happens when
// neither view is in CutscenePath.
void CCamera::SetCutsceneTimeScale(float percent)
{
    CCameraView& active = GetActiveView();
    CCameraView& other = views[activeView == 0 ? 1 : 0];
    CCameraView* path = active.mode == CutscenePath ? &active : other.mode == CutscenePath ? &other : nullptr;
    if (path)
        path->pathTime = percent * 0.01f * static_cast<float>(path->duration);
}

void CCamera::RequestPickupShot(CVehicle* vehicle, const CVector& position, uint32_t time)
{
    pickupShotVehicle = vehicle;
    // The cast treats the CVehicle pointer field as a CEntity pointer, which holds only while
    // CEntity sits at the very start of CVehicle.
    if (vehicle)
        vehicle->WatchPointer(reinterpret_cast<CEntity**>(&pickupShotVehicle));
    pickupShotPosition = position;
    pickupShotTime = time;
}

// ---- player and script requests ---------------------------------------------------------------------

void CCamera::PlaceBehindPlayer()
{
    placeBehindPlayer = 1;
    // The heading is taken at the moment of the request, so a later turn of the ped does not alter
    // it. Without a ped the flag is still raised and the earlier heading stays.
    if (const CPlayerPed* ped = GetPlayerPed())
        playerHeadingForReset = HeadingOf(ped->matrix.GetForward());
}

void CCamera::ResetHeadingBehindPlayer()
{
    resetHeadingBehindPlayer = 1;
    if (const CPlayerPed* ped = GetPlayerPed())
        playerHeadingForReset = HeadingOf(ped->matrix.GetForward());
}

void CCamera::SetAimModeRequest(int16_t mode, int16_t minZoom, int16_t maxZoom)
{
    aimModeRequest = mode;
    aimZoomMin = minZoom;
    aimZoomMax = maxZoom;
}

void CCamera::ClearAimModeRequest()
{
    SetAimModeRequest(0, -1, 1);
}

void CCamera::SetScriptPedZoom(int16_t setting)
{
    static constexpr float kDistances[] = {0.25f, 1.5f, 2.9f};
    // A setting outside 0 to 2 keeps the previous distance, yet the flag below is raised all the
    // same.
    if (setting >= 0 && setting < 3)
        scriptPedZoom = kDistances[setting];
    scriptPedZoomSet = 1;
}

void CCamera::SetScriptCarZoom(int16_t setting)
{
    static constexpr float kDistances[] = {0.05f, 1.9f, 3.9f};
    if (setting >= 0 && setting < 3)
        scriptCarZoom = kDistances[setting];
    scriptCarZoomSet = 1;
}

void CCamera::SetTransitionTiming(float firstPercent, float secondPercent, uint32_t ms)
{
    scriptFirstFraction = firstPercent * 0.01f;
    scriptSecondFraction = secondPercent * 0.01f;
    scriptSwitchDuration = ms;
    // Restore clears this flag, so timing set before a restore is lost.
    scriptTimingPending = 1;
}

void CCamera::SetNearClipOverride(float distance)
{
    nearClip = distance;
    nearClipOverride = 1;
}

// ---- queries ----------------------------------------------------------------------------------------

int32_t CCamera::GetLookDirection() const
{
    const CCameraView& view = GetActiveView();
    const int16_t mode = view.mode;
    if (mode == PedFollow || mode == InVehicle || mode == CarFollow || mode == BoatFollow)
        return view.lookDirection;
    return LOOK_AHEAD;
}

bool CCamera::IsInCarViewLookingAside() const
{
    const CCameraView& view = GetActiveView();
    return view.mode == InVehicle && view.lookDirection != LOOK_AHEAD;
}

bool CCamera::IsInCarViewLookingAhead() const
{
    const CCameraView& view = GetActiveView();
    return view.mode == InVehicle && view.lookDirection == LOOK_AHEAD;
}

int32_t CCamera::GetCutsceneCamDuration() const
{
    const CCameraView& active = GetActiveView();
    const CCameraView& other = views[activeView == 0 ? 1 : 0];
    if (active.mode == CutscenePath)
        return active.duration;
    if (other.mode == CutscenePath)
        return other.duration;
    return 0;
}

// The crosshair sits at (crosshairX, crosshairY) of the screen: the line leaves the view's front
// by those fractions of the field of view (widened by 1.8), the horizontal one by the screen shape.
bool CCamera::FindCrosshairAimLine(float range, float x, float y, float z, CVector& start, CVector& end) const
{
    const CCameraView& view = GetActiveView();
    const CVector point(x, y, z);
    // Looking behind ignores the crosshair: the line starts at the given point and runs along the
    // target's forward direction.
    if (CPad::ForIndex(0)->GetLookBehindForPed()) {
        start = point;
        // Looking behind with nothing followed, the view's own front stands in for the target's.
        const CVector forward = view.targetEntity ? view.targetEntity->matrix.GetForward() : view.front;
        end = point + range * forward;
        return true;
    }
    const float halfFov = kDegreesToRadians * 0.5f * view.fov * 1.8f;
    const float aspect = CFrontendMenu::GetWideScreen() ? 16.0f / 9.0f : 4.0f / 3.0f;
    CVector dir = view.front + std::tan(halfFov * (0.5f - crosshairY)) * view.up +
                  std::tan(halfFov * aspect * (crosshairX - 0.5f)) * CrossProduct(view.front, view.up);
    dir.Normalise();
    // The start is the spot on the aim line closest to the given point, not the camera itself, so
    // range is measured from beside that point.
    start = view.source + DotProduct(point - view.source, dir) * dir;
    end = start + range * dir;
    return true;
}

float CCamera::GetCrosshairPitch() const
{
    const CCameraView& view = GetActiveView();
    // Rounding can push a unit vector's z slightly past 1, where asin would return NaN.
    const float z = std::clamp(view.front.z, -1.0f, 1.0f);
    // Upward pitch comes out negative: a level view with a field of view of 70 and crosshairY 0.4
    // gives about -0.11 radians. The 1.8 factor must match the one in FindCrosshairAimLine, or
    // pitch and aim line drift apart.
    return -(std::asin(z) + kDegreesToRadians * 0.5f * view.fov * 1.8f * (0.5f - crosshairY));
}
