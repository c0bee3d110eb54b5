/*
 * Runs the game camera each frame: Process settles what to watch, has a view mode chosen, lets the
 * active view compute its position, then writes the result to the kit camera, and does nothing
 * until SetRenderCamera has supplied one. A mode change goes through StartTransition, which
 * records where the picture starts and for how long the move lasts; BlendSwitch reads those values
 * on later frames until Process ends the switch. BlendSwitch also stores each blended picture
 * through StoreViewVectors, so StartTransitionFromBlend can begin a new switch from what is on
 * screen. Headings are in radians, and a camera heading points from the looked-at point out to the
 * camera.
 */
#include "camera/Camera.h"

#include <algorithm>
#include <cmath>

#include "camera/CameraMaths.h"
#include "core/General.h"
#include "core/Pad.h"
#include "core/Random.h"
#include "core/Timer.h"
#include "frontend/FrontendMenu.h"
#include "gameplay/Garage.h"
#include "gameplay/Garages.h"
#include "peds/Ped.h"
#include "peds/PlayerPed.h"
#include "peds/PlayerState.h"
#include "platform/kit/Camera.h"
#include "platform/kit/Frame.h"
#include "render/KitHelpers.h"
#include "render/MotionBlur.h"
#include "render/WaterLevels.h"
#include "script/CutsceneDirector.h"
#include "vehicles/Vehicle.h"
#include "world/CollisionPrimitives.h"
#include "world/CullZoneSet.h"
#include "world/World.h"

CCamera TheCamera;

namespace {

// The clip distances the sphere test uses before the first camera update copies the kit camera's.
constexpr float kFirstFrustumNearClip = 0.9f;
constexpr float kFirstFrustumFarClip = 2000.0f;

}  // namespace

// Process refreshes this pair from the kit camera at the end of each frame it runs, after the
// frame's near clip changes, so readers see the distances really in use. Init puts the start
// values back.
float frustumNearClip = kFirstFrustumNearClip;
float frustumFarClip = kFirstFrustumFarClip;

namespace {

constexpr float kPi = kCameraPi;
constexpr float kDegreesToRadians = kPi / 180.0f;
constexpr float kNormalNearClip = 0.9f;

// The views that look through the player's eyes or a weapon's sight.
bool IsFirstPersonWeaponMode(int16_t mode)
{
    // The range test needs FirstPersonWeapon1 to FirstPersonWeapon5 to stay consecutive in the
    // enum; a mode inserted between them would count as a weapon view too.
    return mode == SniperAim || mode == HeadAim || mode == HeadAimB || mode == HeadAimC ||
           (mode >= FirstPersonWeapon1 && mode <= FirstPersonWeapon5);
}

// StartTransition asks this of both ends of a switch: when both are on-foot views, the camera
// swings around the player instead of moving in a straight line.
bool IsOnFootFollowMode(int16_t mode)
{
    return mode == PedTowardPoint || mode == PedFollow || mode == PedAimView || mode == FromStoredPoint;
}

// The weight of the switch blend: 0.5 - 0.5 cos(pi u), 0 at u = 0 and 1 at u = 1.
float BlendWeight(float u)
{
    // The slope is zero at both ends, so a blend starts and stops gently. A quarter of the way in,
    // the weight is only about 0.15; halfway it is 0.5.
    return 0.5f - 0.5f * std::cos(kPi * u);
}

CVector Lerp(const CVector& from, const CVector& to, float w)
{
    return from + w * (to - from);
}

// The offset from a car's heading at which a switch places the camera beside it, by the door the
// player uses (11 and 12 on one side, 15 and 16 on the other; an upside-down car swaps the sides).
struct DoorOffsets
{
    float other;      // any other door
    float nearSide;   // the camera and the car look the same way: doors 15, 16 of an upright car
    float farSide;    // the same way, doors 11, 12
    float farBehind;  // opposite ways, doors 11, 12
};

// Expects headingDifference already wrapped to -pi..pi, since it is compared with a quarter turn
// to tell whether car and camera look the same way. A null car counts as upright. When they look
// opposite ways, only the far side has its own offset and the near side takes the one for other
// doors.
float DoorOffset(float headingDifference, const CVehicle* car, int16_t door, const DoorOffsets& offsets)
{
    const bool upsideDown = car && car->IsUpsideDown();
    const bool doors15 = door == 15 || door == 16;
    const bool doors11 = door == 11 || door == 12;
    const bool nearSide = upsideDown ? doors11 : doors15;
    const bool farSide = upsideDown ? doors15 : doors11;
    if (std::fabs(headingDifference) <= kPi / 2.0f)
        return (nearSide ? offsets.nearSide : farSide ? offsets.farSide : offsets.other) * kDegreesToRadians;
    return (farSide ? offsets.farBehind : offsets.other) * kDegreesToRadians;
}

// The heading at which the ped leaving a car stands beside it.
float HeadingBesideLeftCar(const CPed& ped, float oldFrontHeading)
{
    const CVehicle* car = ped.m_pVehicle;
    // A car with no horizontal forward direction has no usable heading, so 0 is returned, as it is
    // when the ped has no vehicle.
    if (!car || (car->matrix.GetForward().x == 0.0f && car->matrix.GetForward().y == 0.0f))
        return 0.0f;
    const float b = HeadingOf(car->matrix.GetForward());
    float d = b - oldFrontHeading;
    WrapAnglePi(d);
    const float o = DoorOffset(d, car, ped.m_nVehicleDoor, {55.0f, -55.0f, 95.0f, -95.0f});
    // With the car and the old view both at heading 0 and door 15, d is 0 and the offset 55
    // degrees, giving 180 + 0 + 55 = 235 degrees: behind the car and swung to one side. When they
    // look opposite ways the half turn is left out, because the camera is already on the car's
    // front side.
    return std::fabs(d) <= kPi / 2.0f ? kPi + b + o : b + o;
}

// The heading at which the car follow view starts beside the car the player is getting into.
float HeadingBesideEnteredCar(const CEntity& car, const CPed* player, float oldFrontHeading)
{
    const float a = HeadingOf(car.matrix.GetForward());
    float d = a - oldFrontHeading;
    WrapAnglePi(d);
    // The watched entity can be a ped, so the type is checked before the cast; anything else goes
    // on as a null car, which DoorOffset treats as upright.
    const CVehicle* vehicle = IsVehicleEntity(&car) ? static_cast<const CVehicle*>(&car) : nullptr;
    const float o = DoorOffset(d, vehicle, player ? player->m_nVehicleDoor : 0, {57.0f, -57.0f, 57.0f, -57.0f});
    // The half turn is added on the opposite branch from HeadingBesideLeftCar. For a car at
    // heading 0, an old view facing it and door 11, the result is 0 - 57 + 180 = 123 degrees.
    return std::fabs(d) <= kPi / 2.0f ? a + o : a + o + kPi;
}

// Every field at its start value.
const CCameraState& FreshState()
{
    // A local static is built on first use, so TheCamera's constructor can reach it during static
    // initialisation whatever the order of other globals.
    static const CCameraState fresh;
    return fresh;
}

}  // namespace

// ---- lifetime -----------------------------------------------------------------------------------------

CCamera::CCamera()
{
    Init();
}

CCamera::~CCamera() = default;

// Also serves as the restart, so values that must survive are copied out first and put back after
// the state is overwritten. The kit camera is dropped as well, so SetRenderCamera has to be called
// again before Process will run.
void CCamera::Init()
{
    // A saved game being loaded keeps the fade it was left with: the load fades in from it.
    const bool loadingSave = CFrontendMenu::IsLoadRequested();
    struct Fades
    {
        uint8_t screenRunning, musicRunning, toBlack;
        int16_t screenDirection, musicDirection;
        float screenDuration, musicDuration, alpha, musicLevel;
        uint32_t screenStart, musicStart;
    };
    const Fades kept{screenFadeRunning,  musicFadeRunning,    fadeToBlack,       screenFadeDirection,
                     musicFadeDirection, screenFadeDuration,  musicFadeDuration, fadeAlpha,
                     musicFadeLevel,     screenFadeStartTime, musicFadeStartTime};

    // The player's settings outlive every start of the camera; the next settings save writes them.
    const uint8_t option = cameraOption;
    const float scaleX = mouseLookScaleX, scaleY = mouseLookScaleY, drawDistance = drawDistanceMultiplier;

    wantedMode = 0;
    lastPlayerPedState = PED_NONE;
    fightViewPlaced = false;
    cinematicStarted = false;
    cinematicIndex = -1;
    cinematicShotStart = 0;

    // Assigns the CCameraState base part only. Members declared in CCamera itself are not touched
    // by it and need their own lines here.
    static_cast<CCameraState&>(*this) = FreshState();
    renderCamera = nullptr;
    viewMatrix.AttachRwMatrix(nullptr, false);
    // These belong to the CCameraView class, not to one view, so resetting the views alone would
    // leave them carrying data from the previous run.
    CCameraView::ForgetFrameDeltas();
    CCameraView::cutscenePath = CCutscenePathState();
    CCameraView::followState = CFollowViewState();
    CCameraView::aimState = CAimViewState();
    CCameraView::vehicleState = CVehicleViewState();
    // No kit camera yet: the sphere test sees as far as it did before any update.
    frustumNearClip = kFirstFrustumNearClip;
    frustumFarClip = kFirstFrustumFarClip;

    aimModeRequest = 0;
    aimZoomMin = -1;
    aimZoomMax = 1;
    controllerMode = 14;
    switchFirstFraction = 0.25f;
    switchSecondFraction = 0.75f;
    weaponViewFraction = 0.85f;
    nearClip = kNormalNearClip;
    carZoomLevel = 2.0f;
    pedZoomLevel = 2.0f;
    // The vehicle takes precedence because the ped is still there while the player drives.
    if (CVehicle* vehicle = GetPlayerVehicle())
        SetTargetWatched(vehicle);
    else
        SetTargetWatched(GetPlayerPed());
    resetPreviousPosition = 1;
    followsPlayer = 1;
    fixedViewFov = 70.0f;
    requestedMode = PedFollow;
    switchStyle = 1;
    lodDistanceScale = 1.0f;
    speedSampleFrames = 4;
    chooserPeriod = 6;
    SetMotionBlur(255, 255, 255, 0, 0);
    // Comes after the wholesale reset, which has just overwritten these four settings with their
    // defaults.
    cameraOption = option;
    mouseLookScaleX = scaleX;
    mouseLookScaleY = scaleY;
    drawDistanceMultiplier = drawDistance;
    crosshairX = 0.53f;
    crosshairY = 0.4f;
    matrix.SetIdentity();

    if (loadingSave) {
        screenFadeRunning = kept.screenRunning;
        screenFadeDirection = kept.screenDirection;
        screenFadeDuration = kept.screenDuration;
        screenFadeStartTime = kept.screenStart;
        fadeAlpha = kept.alpha;
        musicFadeRunning = kept.musicRunning;
        musicFadeDirection = kept.musicDirection;
        musicFadeDuration = kept.musicDuration;
        musicFadeStartTime = kept.musicStart;
        musicFadeLevel = kept.musicLevel;
        fadeToBlack = kept.toBlack;
        musicFadeOutAtOnce = 1;
    }
    // The published fade value goes with the fade: a game started after one that ended faded out
    // would otherwise read an opaque screen (the mouse view levels its pitch under it).
    fadeAlphaByte = static_cast<uint8_t>(std::lround(fadeAlpha));
}

// Covers the same four settings that Init carries across a restart. A new setting needs adding in
// both places, or it will either be lost on restart or not be resettable.
void CCamera::ResetSettings()
{
    const CCameraState& fresh = FreshState();
    cameraOption = fresh.cameraOption;
    mouseLookScaleX = fresh.mouseLookScaleX;
    mouseLookScaleY = fresh.mouseLookScaleY;
    drawDistanceMultiplier = fresh.drawDistanceMultiplier;
}

// Lets go of the entity pointers held by the camera and its views. The kit camera is left
// attached; SetRenderCamera with null detaches that.
void CCamera::Shutdown()
{
    targetEntity = nullptr;
    for (CCameraView& view : views)
        view.targetEntity = nullptr;
    pickupShotVehicle = nullptr;
}

// Null is a valid argument and means detach: the view matrix loses its kit matrix, the blur is
// closed and Process returns at once from then on.
void CCamera::SetRenderCamera(kit::Camera* camera)
{
    renderCamera = camera;
    viewMatrix.AttachRwMatrix(camera ? kit::CameraGetViewMatrix(camera) : nullptr, false);
    // The blur raster goes with the screen it copies.
    if (camera)
        MBlurOpen(camera);
    else
        MBlurClose();
}

void CCamera::SetKitNearClip(float distance)
{
    if (renderCamera)
        kit::CameraSetNearClipPlane(renderCamera, distance);
}

// Can only bring the far plane closer. With the plane at 2000, a limit of 500 lowers it to 500
// while a limit of 3000 changes nothing.
void CCamera::LimitKitFarClip(float distance)
{
    if (renderCamera && kit::CameraGetFarClipPlane(renderCamera) > distance)
        kit::CameraSetFarClipPlane(renderCamera, distance);
}

// Starts the free view at the player's vehicle, or the ped when on foot, each time the view is
// switched on. With neither present, the position left by Init stands.
void CCamera::InitDebugView()
{
    CCameraView& debug = views[kDebugView];
    debug.Init();
    debug.mode = DebugFree;
    if (const CVehicle* vehicle = GetPlayerVehicle())
        debug.source = vehicle->matrix.GetPosition();
    else if (const CPlayerPed* ped = GetPlayerPed())
        debug.source = ped->matrix.GetPosition();
}

// ---- the frame ----------------------------------------------------------------------------------------

void CCamera::Process()
{
    if (!renderCamera)
        return;

    jumpCut = 0;
    frameStartPosition = GetPosition();

    if (followsPlayer == 1 || trainCameraOn == 1 || controllerKind == 2)
        UpdateTargetEntity();
    // Covers the frames in which the camera does not follow the player and nothing else has been
    // given to it to watch.
    if (!targetEntity)
        SetTargetWatched(GetPlayerPed());
    CCameraView& active = GetActiveView();
    if (!active.targetEntity)
        active.SetTarget(targetEntity);
    // The second view is given a target even while unused, because the switch handling at the end
    // of the frame reads it.
    if (!views[1].targetEntity)
        views[1].SetTarget(targetEntity);

    // The garage the player stands or sits in this frame, as the garages found it.
    currentGarage = CGarages::GetPlayerGarage();
    garageDoorClosed = currentGarage && (currentGarage->doorState == GarageDoorState::Closed ||
                                         currentGarage->doorState == GarageDoorState::ClosedOnCar);
    // Runs after the target and garage are known and before the active view is processed, so a
    // switch begun here is already blended in this same frame, at elapsed time 0.
    ChooseMode();

    if (screenFadeRunning)
        ProcessScreenFade();
    if (musicFadeRunning)
        ProcessMusicFade();
    if (letterboxOn)
        UpdateLetterbox();

    // Compares the new and old pad states so that holding the button toggles the view once, not on
    // every frame.
    if (const CPad* pad1 = CPad::ForIndex(1); pad1->NewState.FaceButton4 != 0 && pad1->OldState.FaceButton4 == 0) {
        debugViewOn = !debugViewOn;
        if (debugViewOn)
            InitDebugView();
    }

    // Restored before the view runs, so a closer near plane set during one frame does not linger
    // into the next.
    SetKitNearClip(kNormalNearClip);
    const float headingBefore = HeadingOf(active.front);
    active.Process();
    active.UpdateObstacleHeights();
    const float headingAfter = HeadingOf(active.front);

    // Checked after the view has been processed but before the picture is chosen, so the frame on
    // which time runs out already shows the view itself. Clearing switchFromBlend here makes the
    // next switch start from the view again.
    if (switching && CTimer::timeInMilliseconds > switchStartTime + switchDuration) {
        switching = 0;
        switchFromBlend = 0;
        switchBlocked = 0;
    }
    if (nearClipOverride)
        SetKitNearClip(nearClip);

    // Wrapping keeps a small turn across the half-circle from looking like a large one: 3.1 to
    // -3.1 gives -6.2, which wraps to about 0.08. A real turn above 0.3 radians, about 17 degrees,
    // in one frame counts as a cut.
    float turn = headingAfter - headingBefore;
    WrapAnglePi(turn);
    if (std::fabs(turn) > 0.3f)
        jumpCut = 1;

    CCameraView& debug = views[kDebugView];
    if (debugViewOn)
        debug.Process();

    // Glancing aside from a vehicle shows the view directly even during a switch, since blending
    // would mix the turned view with the old picture.
    const bool lookingAside = active.lookDirection != LOOK_AHEAD && IsVehicleEntity(targetEntity);
    const CCameraView& shown = debugViewOn ? debug : active;
    CVector source;
    CVector front;
    CVector up;
    float fov = 0.0f;
    if (!switching || lookingAside) {
        source = shown.source;
        front = shown.front;
        up = shown.up;
        fov = shown.fov;
    } else {
        BlendSwitch(source, front, up, fov);
    }

    // A blend travels between two positions without regard for what lies between, so a line is
    // cast from the target to the blended position and the camera stops at the first hit. Skipped
    // when a script holds the target or the garage view is on.
    if (switching && scriptTargetHeld == 0 && followsPlayer == 1 && !CCullZoneSet::PlayerFlag02() &&
        garageViewOn == 0 && targetEntity) {
        CCollisionPoint hit;
        CEntity* entity = nullptr;
        if (CWorld::CastLine(targetEntity->matrix.GetPosition(), source, hit, entity, true, false, false, true, false,
                             true, true)) {
            source = hit.point;
            // The camera now sits on the surface it hit, and the normal near plane of 0.9 would
            // cut away what is right in front of it. Set after nearClipOverride, so it wins over
            // that distance.
            SetKitNearClip(0.05f);
        }
    }

    // The order of the product makes this axis point left: up (0, 0, 1) and front (0, 1, 0) give
    // (-1, 0, 0). Swapping the operands would mirror the picture.
    matrix.GetRight() = CrossProduct(up, front);
    matrix.GetForward() = front;
    matrix.GetUp() = up;
    matrix.GetPosition() = source;

    // Shake: the offset falls off with time; the blur that comes with it follows the strength.
    float shake = shakeStrength - static_cast<float>(CTimer::timeInMilliseconds - shakeStartTime) * 0.00028f;
    shake = std::fmin(std::fmax(shake, 0.0f), 2.0f);
    const float k = 0.1f * shake;
    // One random number feeds all three axes, four bits each, giving whole steps from -7 to 8. At
    // strength 1 that is -0.7 to 0.8 units. Only the matrix is moved, and it is rebuilt from the
    // source each frame, so the offsets do not add up.
    const int r = GetRandomNumber();
    matrix.GetPosition() += CVector(static_cast<float>((r & 15) - 7) * k, static_cast<float>(((r >> 4) & 15) - 7) * k,
                                    static_cast<float>(((r >> 8) & 15) - 7) * k);
    // At strength 0.3 the alpha is 76 + 25 = 101; from about 0.49 upwards it stays at the cap of
    // 150.
    if (k > 0.0f && blurType != 1)
        SetMotionBlurAlpha(std::min(static_cast<int32_t>(255.0f * shake) + 25, 150));

    // An up axis below 0.2 means the car has tipped more than about 78 degrees from upright.
    if (active.mode == InVehicle) {
        if (const CVehicle* vehicle = GetPlayerVehicle(); vehicle && vehicle->matrix.GetUp().z < 0.2f)
            SetMotionBlur(230, 230, 230, 215, 2);
    }

    CalculateViewFrustum();
    SetFieldOfView(fov);

    // Replaces the blended and shaken matrix with the free view, while gamePosition stays with the
    // player's view so that game code reading it does not follow the debug camera.
    if (debugViewOn) {
        matrix.GetRight() = CrossProduct(debug.up, debug.front);
        matrix.GetForward() = debug.front;
        matrix.GetUp() = debug.up;
        matrix.GetPosition() = debug.source;
        SetFieldOfView(debug.fov);
        gamePosition = active.source;
    } else {
        gamePosition = GetPosition();
    }
    WriteKitCameraMatrix();

    frustumNearClip = kit::CameraGetNearClipPlane(renderCamera);
    frustumFarClip = kit::CameraGetFarClipPlane(renderCamera);

    ProbeClearances();
    if (CTimer::frameCounter % 16 == 3)
        distanceToWater = CWaterLevels::DistanceToWater(GetPosition().x, GetPosition().y);

    // Narrower views enlarge distant things, so model distances grow to match: a field of view of
    // 35 gives 70 / 35 = 2, and wide screen multiplies that by 4/3. During a cutscene that is
    // running but not loaded the scale stays 1.
    float raw = 1.0f;
    if (!CCutsceneDirector::running || CCutsceneDirector::loaded) {
        // A view that has not set its field of view yet leaves the scale at 1.
        const float fieldOfView = GetFieldOfView();
        raw = fieldOfView > 0.0f ? 70.0f / fieldOfView : 1.0f;
        if (CFrontendMenu::GetWideScreen())
            raw *= 4.0f / 3.0f;
    }
    lodDistanceScaleRaw = raw;
    // The player's draw distance (1.2 unless the menu changed it) stretches every model's.
    lodDistanceScale = raw * drawDistanceMultiplier;

    // After a cut the old position is moved to the new one first, so the jump itself does not
    // count as speed.
    if (resetPreviousPosition == 1 || jumpCut == 1) {
        previousPosition = GetPosition();
        resetPreviousPosition = 0;
    }
    distanceAccumulator += (GetPosition() - previousPosition).Magnitude();
    // The average is distance per frame, not per second, and changes only once every
    // speedSampleFrames frames.
    if (++speedSampleCount >= speedSampleFrames) {
        averageSpeed = distanceAccumulator / static_cast<float>(speedSampleFrames);
        distanceAccumulator = 0.0f;
        speedSampleCount = 0;
    }
    previousPosition = GetPosition();

    // Kept so that the half turn is added once: when both blocks below run, the second starts
    // again from this value instead of adding to the first one's result.
    const float headingBeforeAside = cameraHeading;
    if (active.lookDirection != LOOK_AHEAD && active.mode != TopDownPed) {
        // Done after the kit matrix was written, so the picture keeps the turned position while
        // whatever reads the view next finds the unturned one.
        active.source = active.unturnedSource;
        cameraHeading += kPi;
    }
    if (switching) {
        CCameraView& other = views[1];
        if (other.targetEntity && IsPedEntity(targetEntity) && !IsVehicleEntity(other.targetEntity) &&
            active.mode != TopDownPed && other.lookDirection != LOOK_AHEAD) {
            other.source = active.unturnedSource;
            cameraHeading = kPi + headingBeforeAside;
        }
    }

    justRestored = 0;
}

// The kit camera's frame takes the camera matrix (its right already points to the screen's left,
// as the kit's does).
void CCamera::WriteKitCameraMatrix()
{
    kit::Matrix placement;
    placement.right = {matrix.GetRight().x, matrix.GetRight().y, matrix.GetRight().z};
    placement.up = {matrix.GetUp().x, matrix.GetUp().y, matrix.GetUp().z};
    placement.at = {matrix.GetForward().x, matrix.GetForward().y, matrix.GetForward().z};
    placement.pos = {GetPosition().x, GetPosition().y, GetPosition().z};
    kit::Frame* frame = kit::CameraGetFrame(renderCamera);
    if (!frame) {
        kit::CameraSetMatrix(renderCamera, placement);
        return;
    }
    // The frame's matrix is written field by field in place, so the kit has to be told afterwards:
    // first that the matrix changed, then that the objects attached to the frame must follow.
    kit::Matrix* local = kit::FrameGetMatrix(frame);
    local->right = placement.right;
    local->up = placement.up;
    local->at = placement.at;
    local->pos = placement.pos;
    kit::MatrixUpdate(local);
    kit::FrameUpdateObjects(frame);
}

// The frame's source, front, up and field of view while a switch runs: first the old view's motion
// carried on and slowed to a stop, then a move from there to the new view.
void CCamera::BlendSwitch(CVector& source, CVector& front, CVector& up, float& fov)
{
    CCameraView& view = GetActiveView();
    const uint32_t elapsed = CTimer::timeInMilliseconds - switchStartTime;
    // A zero duration counts as finished, which avoids dividing by zero, and elapsed time is
    // capped so t never exceeds 1.
    const float t = switchDuration == 0
                        ? 1.0f
                        : static_cast<float>(std::min(elapsed, switchDuration)) / static_cast<float>(switchDuration);
    const float f1 = switchFirstFraction;
    const float f2 = switchSecondFraction;

    CVector lookAt;
    float heading = 0.0f;
    // The weight runs from 1 at the start to 0 at f1, so the old view's rate fades out and the
    // phase ends exactly on the recorded start values. The results are kept in members because the
    // second phase needs them as its starting point on later frames.
    if (t <= f1) {
        const float w = BlendWeight(f1 == 0.0f ? 0.0f : (f1 - t) / f1);
        blendSource = switchStartSource + w * switchStartSourceRate;
        blendLookAt = switchStartLookAt + w * switchStartLookAtRate;
        blendUp = switchStartUp + w * switchStartUpRate;
        blendFov = switchStartFov + w * switchStartFovRate;
        blendHeading = switchStartHeading + w * switchStartHeadingRate;
        source = blendSource;
        lookAt = blendLookAt;
        up = blendUp;
        fov = blendFov;
        heading = blendHeading;
    } else {
        // With the usual 0.25 and 0.75, t = 0.625 gives (0.625 - 0.25) / 0.75 = 0.5 and so a
        // weight of 0.5. The two fractions must add up to 1 for the move to arrive exactly when
        // the time is up.
        const float w = BlendWeight(f2 == 0.0f ? 1.0f : (t - f1) / f2);
        source = Lerp(blendSource, view.source, w);
        lookAt = Lerp(blendLookAt, view.lookAt, w);
        up = Lerp(blendUp, view.up, w);
        fov = blendFov + w * (view.fov - blendFov);
        // Takes the short way round: from 3.0 to -3.0 the raw difference is -6.0, which wraps to
        // about 0.28.
        float turn = view.viewHeading - blendHeading;
        WrapAnglePi(turn);
        heading = blendHeading + w * turn;
    }

    // A straight move between two positions on opposite sides of the player would pass through
    // him. The source is put back on a circle around him at the blended heading and at least 1.6
    // units out; its height is left as blended.
    if (orbitPlayerDuringSwitch) {
        if (const CPlayerPed* player = GetPlayerPed()) {
            lookAt.x = player->matrix.GetPosition().x;
            lookAt.y = player->matrix.GetPosition().y;
            const float dx = source.x - lookAt.x;
            const float dy = source.y - lookAt.y;
            const float d = std::sqrt(dx * dx + dy * dy);
            const float h = d == 0.0f ? HeadingOf(view.front) : heading;
            const float reach = d < 1.6f ? 1.6f : d;
            source.x = lookAt.x + reach * std::cos(h);
            source.y = lookAt.y + reach * std::sin(h);
        }
    }

    front = lookAt - source;
    // Called before front is normalised and up is squared off, so a switch started from this frame
    // continues from the plain blended values.
    StoreViewVectors(source, lookAt, up, fov);
    front.Normalise();
    if (followsPlayer == 1)
        up = CVector(0.0f, 0.0f, 1.0f);
    up.Normalise();
    // Looking straight down, front is parallel to the world's vertical and the usual cross product
    // would vanish. A fixed axis is used instead: front (0, 0, -1) gives up (0, 1, 0).
    if (view.mode == TopDownVehicle || view.mode == TopDownPed) {
        up = CrossProduct(front, CVector(-1.0f, 0.0f, 0.0f));
    } else {
        // Interpolated or vertical up vectors are not at right angles to front, so up is rebuilt
        // from right and front to make the three axes perpendicular.
        CVector right = CrossProduct(front, up);
        right.Normalise();
        up = CrossProduct(right, front);
    }
    up.Normalise();

    const CVector d = source - lookAt;
    view.StoreFrameDeltas(source, lookAt, up, ArcTangentXY(std::sqrt(d.x * d.x + d.y * d.y), d.z),
                          ArcTangentXY(d.x, d.y), fov);
}

// ---- mode switches ------------------------------------------------------------------------------------

void CCamera::StartTransition(int16_t mode)
{
    CCameraView& view = GetActiveView();
    orbitPlayerDuringSwitch = 0;
    switchFirstFraction = 0.25f;
    switchSecondFraction = 0.75f;
    const int16_t old = view.mode;

    bool footToCar = false;
    if (IsOnFootFollowMode(old)) {
        if (IsOnFootFollowMode(mode))
            orbitPlayerDuringSwitch = 1;
        if (mode == CarFollow)
            footToCar = true;
    }
    const bool aimToAimView = old == PedTowardPoint && mode == PedAimView;
    const bool fightToFoot = old == PedFight && mode == PedFollow;
    const bool fromFixed = old == FixedPoint;
    const bool weaponToFollow =
        old >= FirstPersonWeapon1 && old <= FirstPersonWeapon5 && (mode == CarFollow || mode == BoatFollow);

    headingPreset = 0;
    // Leaves the ped facing where the weapon view was looking. Ped heading 0 faces along +y, hence
    // the quarter turn: front (0, 1) is pi/2 and becomes 0. Both headings are set so the ped has
    // no turn left to make.
    if (IsFirstPersonWeaponMode(old) && IsPedEntity(view.targetEntity)) {
        CPed* ped = static_cast<CPed*>(view.targetEntity);
        ped->m_fHeading = ArcTangentXY(view.front.x, view.front.y) - kPi / 2.0f;
        ped->m_fWantedHeading = ped->m_fHeading;
    }

    // The fixed look-at point stays with the camera: the view's own look-at point is where the
    // switch starts from.
    view.storedTargetPos = lookAtPoint;
    view.fixedSource = fixedSource;
    view.SetTarget(targetEntity);
    view.useStoredTarget = scriptTargetHeld != 0;
    if (IsFirstPersonWeaponMode(mode))
        view.alpha = 0.0f;

    const float oldFrontHeading = HeadingOf(view.front);
    switch (mode) {
    case CarFollowOnString:
    case BoatFollow:
        view.betaRate = 0.0f;
        break;
    case PedAimView:
        view.alpha = 0.0f;
        view.alphaRate = 0.0f;
        break;
    case DeadPed:
        // 15 degrees in radians.
        view.alpha = 0.2617994f;
        break;
    case PedFight:
        view.beta = 0.0f;
        view.betaRate = 0.0f;
        view.alpha = 0.0f;
        view.alphaRate = 0.0f;
        break;
    case PedFollow:
        if (garageViewEnded) {
            headingPreset = 1;
            // The preset points from the player to the camera, so keeping the same viewing
            // direction needs the old front heading plus a half turn.
            if (CFrontendMenu::GetControlMethod() == 1 || (view.front.x != 0.0f && view.front.y != 0.0f))
                view.resetBeta = oldFrontHeading + kPi;
            else
                view.resetBeta = 0.0f;
        }
        if (leftTrainCamera)
            resetHeadingBehindPlayer = 1;
        // Comes after the garage case and so overrides its preset when both apply.
        if (old == CarFollow) {
            headingPreset = 1;
            const CPlayerPed* player = GetPlayerPed();
            view.resetBeta = player ? HeadingBesideLeftCar(*player, oldFrontHeading) : 0.0f;
        }
        break;
    case CarFollow:
        if (followsPlayer == 1 && garageViewEnded == 0) {
            headingPreset = 1;
            if (old == FixedPoint)
                view.resetBeta = oldFrontHeading;
            else if (targetEntity)
                view.resetBeta = HeadingBesideEnteredCar(*targetEntity, GetPlayerPed(), oldFrontHeading);
        }
        break;
    default:
        // First-person views start out looking the way the player's vehicle faces, or the player
        // himself when on foot.
        if (IsFirstPersonWeaponMode(mode)) {
            if (const CVehicle* vehicle = GetPlayerVehicle())
                view.beta = HeadingOf(vehicle->matrix.GetForward());
            else if (const CPlayerPed* player = GetPlayerPed())
                view.beta = HeadingOf(player->matrix.GetForward());
        }
        break;
    }

    view.Init();
    view.mode = mode;

    // The first match decides the timing, and the fractions stay at 0.25 and 0.75 unless a branch
    // changes them.
    if (aimToAimView) {
        switchDuration = 1800;
    } else if (fightToFoot) {
        switchDuration = 750;
    } else if (footToCar) {
        switchFirstFraction = 0.2f;
        switchSecondFraction = 0.8f;
        switchDuration = 950;
    } else if (fromFixed) {
        switchFirstFraction = 0.05f;
        switchSecondFraction = 0.95f;
        switchDuration = 1350;
    } else if (weaponToFollow) {
        // In effect a cut: with no first phase and a duration of one millisecond, the switch is
        // over by the next frame.
        switchFirstFraction = 0.0f;
        switchSecondFraction = 1.0f;
        switchDuration = 1;
    } else {
        switchDuration = 1350;
    }

    switching = 1;
    switchStartTime = CTimer::timeInMilliseconds;

    // Starts from the last blended picture instead of the view's own vectors, which avoids a
    // visible jump when one switch interrupts another. The field of view and the rates come from
    // the view in both cases.
    if (switchFromBlend) {
        switchStartSource = frameSource;
        switchStartLookAt = frameLookAt;
        switchStartUp = frameUp;
        switchStartHeading = frameHeading;
    } else {
        switchStartSource = view.source;
        switchStartLookAt = view.lookAt;
        switchStartUp = view.up;
        switchStartHeading = view.viewHeading;
    }
    switchStartFov = view.fov;
    switchStartSourceRate = view.sourceDelta;
    switchStartLookAtRate = view.lookAtDelta;
    switchStartUpRate = view.upDelta;
    switchStartHeadingRate = view.headingDelta;
    switchStartFovRate = view.fovDelta;
    view.SetTarget(targetEntity);
    view.resetThisFrame = true;

    // Applied last so that a script's timing replaces whatever was chosen above, but only while
    // the camera is not following the player.
    if (followsPlayer == 0 && scriptTimingPending == 1) {
        switchFirstFraction = scriptFirstFraction;
        switchSecondFraction = scriptSecondFraction;
        switchDuration = scriptSwitchDuration;
    }
}

void CCamera::StartTransitionFromBlend(int16_t mode)
{
    // Must be set before the call, which reads it to pick the start vectors. It stays set until
    // Process ends the switch.
    switchFromBlend = 1;
    StartTransition(mode);
}

void CCamera::StoreViewVectors(const CVector& source, const CVector& lookAt, const CVector& up, float)
{
    frameSource = source;
    frameLookAt = lookAt;
    frameUp = up;
    frameHeading = ArcTangentXY(source.x - lookAt.x, source.y - lookAt.y);
    const float dx = source.x - lookAt.x;
    const float dy = source.y - lookAt.y;
    // Positive when the camera is above the looked-at point: 4 units away and 3 up gives about
    // 0.64 radians.
    framePitch = ArcTangentXY(std::sqrt(dx * dx + dy * dy), source.z - lookAt.z);
}

// ---- around the camera --------------------------------------------------------------------------------

// Each side is probed once in twelve frames, the three on different frames; the smoothed value
// moves from the probe before to the latest one with a weight of (n + 1) / 6, which passes 1 six
// frames after the probe and reaches 2 at the end of the cycle.
void CCamera::ProbeClearances()
{
    const int16_t mode = GetActiveView().mode;
    const bool close = (IsFirstPersonWeaponMode(mode) || mode == InVehicle) && IsPedEntity(targetEntity);
    // Probing from a point ahead of the camera measures the space it is looking into; the close
    // views use half a unit, since 5 could already lie beyond a nearby wall.
    const CVector p = GetPosition() + (close ? 0.5f : 5.0f) * matrix.GetForward();
    const uint32_t frame = CTimer::frameCounter;
    CCollisionPoint hit;
    CEntity* entity = nullptr;

    const int n = static_cast<int>(frame % 12);
    if (n == 0) {
        prevProbeAbove = probeAbove;
        probeAbove = CWorld::CastDown(p, p.z + 20.0f, hit, entity, true, false, false, false, true, false, nullptr)
                         ? hit.point.z - p.z
                         : 20.0f;
    }
    const float weightAbove = static_cast<float>(n + 1) / 6.0f;
    // With 10 before and 8 now, the value is 9.67 on the probe frame, 8 five frames later and 6 at
    // the end of the cycle. Past weight 1 it runs on beyond the latest probe, so a sharp drop can
    // even make it negative.
    clearanceAbove = (1.0f - weightAbove) * prevProbeAbove + weightAbove * probeAbove;

    // A side probe: the distance to the first building or camera obstacle along `direction`.
    auto probeSide = [&](const CVector& direction) {
        const CVector end = p + 20.0f * direction;
        if (!CWorld::CastLine(p, end, hit, entity, true, false, false, true, false, true, true))
            return 20.0f;
        return (hit.point - p).Magnitude();
    };

    // The offsets put the right probe on frame 10 of each twelve and the left one on frame 8, so
    // no frame pays for more than one cast.
    const int right = static_cast<int>((frame + 2) % 12);
    if (right == 0) {
        prevProbeRight = probeRight;
        probeRight = probeSide(matrix.GetRight());
    }
    const float weightRight = static_cast<float>(right + 1) / 6.0f;
    clearanceRight = (1.0f - weightRight) * prevProbeRight + weightRight * probeRight;

    const int left = static_cast<int>((frame + 4) % 12);
    if (left == 0) {
        prevProbeLeft = probeLeft;
        probeLeft = probeSide(-matrix.GetRight());
    }
    const float weightLeft = static_cast<float>(left + 1) / 6.0f;
    clearanceLeft = (1.0f - weightLeft) * prevProbeLeft + weightLeft * probeLeft;
}

// Decides whom the camera watches from the player's vehicle and ped state. Later checks override
// earlier ones, so their order sets the priority, and SetTargetWatched receives only the final
// choice.
void CCamera::UpdateTargetEntity()
{
    CPlayerPed* player = GetPlayerPed();
    CVehicle* playerVehicle = GetPlayerVehicle();

    bool weaponHold = false;
    if (controllerKind == 2) {
        weaponHold = true;
        if (controllerMode == 7 || controllerMode == 8) {
            weaponHold = player && player->m_nPedState == PED_BEING_ARRESTED;
            if (!playerVehicle)
                SetTargetWatched(player);
        }
    }
    // The target is normally left alone while a switch runs, so the blend keeps one subject; a
    // missing target or the train camera overrides this.
    if (!(((followsPlayer == 1 || weaponHold) && !switching) || !targetEntity || trainCameraOn == 1))
        return;
    if (!player)
        return;

    const ePedState state = player->m_nPedState;
    // Can become true only on foot, while the ped is getting into a vehicle. It then keeps the
    // player as the target and leaves the view's own target unchanged.
    bool busy = false;
    CEntity* target = nullptr;
    if (!playerVehicle) {
        target = player;
        busy = state == PED_ENTER_VEHICLE || state == PED_JACK_VEHICLE || state == PED_STATE_47;
        CCameraView& active = GetActiveView();
        if (!busy && active.targetEntity != target)
            active.SetTarget(target);
    } else {
        target = playerVehicle;
    }

    CVehicle* entering = player->m_pVehicle;
    // The null test comes first, so a player with no vehicle pointer simply cannot enter.
    const bool canEnter = entering && entering->CanPedEnter(player);
    if (state == PED_ENTER_VEHICLE && canEnter && !busy && carZoomLevel != 0.0f) {
        target = entering ? static_cast<CEntity*>(entering) : player;
    } else if ((state == PED_JACK_VEHICLE || state == PED_STATE_47) && canEnter) {
        if (!busy && carZoomLevel != 0.0f)
            target = entering;
        if (!entering)
            target = player;
    }
    // A player on his way out is watched himself, even if GetPlayerVehicle still returns the car.
    if (state == PED_EXIT_VEHICLE || state == PED_PULLED_OUT)
        target = player;
    if (IsVehicleEntity(target) && carZoomLevel == 0.0f && state == PED_BEING_ARRESTED)
        target = player;
    SetTargetWatched(target);
}
