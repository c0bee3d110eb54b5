// CCameraView: one way of looking at the world. A view has a camera mode, the entity it follows,
// the source, look direction and up vector its mode routine works out every frame, and the
// working values (angles, distances, rates) that routine keeps from frame to frame. The camera
// owns three of them: the game pair (only the active one runs) and the debug view.
//
// Angles are radians, headings run from +x toward +y (`ArcTangentXY`), fields of view are degrees,
// rates are per time step (fiftieths of a second).
#pragma once

#include <cstdint>

#include "core/Vector.h"

class CEntity;

// What the cutscene path view (17) keeps from frame to frame, once for all views: one key index
// per path (see camera/CutscenePath.h) and the field of view it flies with.
struct CCutscenePathState
{
    int32_t keyIndex[4] = {5, 5, 11, 11};  // each path's second key
    float fov = 0.0f;
};

// What the follow views keep from frame to frame once for the program, not per view (the camera's
// Init starts it afresh).
struct CFollowViewState
{
    // On foot (mode 4).
    float desiredBeta = 0.0f;        // the angle the turn goes to
    bool turnTargetChosen = false;   // the centre button or firing chose desiredBeta
    bool wasObstructed = false;      // the last frame's line of sight was blocked
    bool lowerDelayed = false;       // the lowering of the height lift waits for the next game time
    uint32_t lowerDelayStart = 0;    // game ms at which that wait began
    bool groundLiftActive = false;   // the obstacle heights' ground lift
    float groundClearance = 0.9f;    // how far above the ground behind the ped the camera keeps
    // By car (modes 3 and 18).
    CVector pullInHit;               // where the last line-of-sight pull-in hit
    bool pullInBlocked = false;      // the last pull-in test was blocked
    float vehicleLift = 0.0f;        // the smoothed lift over a vehicle in between
    float vehicleLiftRate = 0.0f;
    float pitchGoal = 0.0f;          // mode 18: the pitch goal, gain and acceleration of the last
    float pitchGain = 0.0f;          // check frame
    float pitchAcceleration = 0.0f;
    bool lowCeiling = false;         // mode 18: a ceiling or the ground limits the pitch
    float stringGroundLift = 0.0f;   // mode 3: the smoothed lift over the ground
    float stringGroundLiftRate = 0.0f;
    bool stringGroundLiftActive = false;
};

// What the first-person, aim, fight and top-down views on foot keep from frame to frame once for the
// program, not per view (the camera's Init starts it afresh).
struct CAimViewState
{
    // The head views: a line from the eye was blocked on the last check frame. Mode 8 (and the
    // ped's head view of mode 16), modes 34 and 44, and mode 7 have one each.
    bool headAimBlocked = false;
    bool headAimBBlocked = false;
    bool sniperBlocked = false;
    float zoomGoal = 0.0f;  // mode 7: the field of view the wheel zooms to
    CVector headAtReset;    // modes 38..42: the head point on the reset frame, model space
    // Mode 11.
    float aimSideAngle = 0.31415927f;  // 18 degrees to one side of the line to the aim point
    bool aimLineBlocked = false;
    // Mode 36: a line of sight was once blocked; from then on it is tested every frame.
    bool fightObstructed = false;
    // Mode 37 (cleared on its reset frame).
    float topDownSpeedSum = 0.0f;
    int32_t topDownSpeedFrames = 0;
    float topDownSpeedAverage = 0.0f;
    float topDownHeight = 0.0f;
    float topDownHeightRate = 0.0f;
    float wallOffset[4] = {};  // south, north, east and west
    float wallOffsetRate[4] = {};
};

// What the in-vehicle, boat and top-down vehicle views keep from frame to frame once for the
// program (the camera's Init starts it afresh).
struct CVehicleViewState
{
    float upsideDownLift = 0.0f;  // mode 16: up to 0.5 while the vehicle lies on its roof
    // Mode 22.
    float boatGoal = 0.0f;
    bool boatBlocked = false;
    CVector boatHit;
    // Modes 1 and 2.
    float roofLift = 0.0f;
    float roofLiftRate = 0.0f;
};

// The view modes (the `mode` field). Values with no name have no routine; the camera never asks
// for them.
enum CameraMode : int16_t
{
    TopDownVehicle = 1,
    TopDownVehicleShaky = 2,
    CarFollowOnString = 3,
    PedFollow = 4,  // following the ped on foot, the view at start
    DebugFree = 6,
    SniperAim = 7,
    HeadAim = 8,
    PadOrbit = 9,
    PedAimView = 11,
    TimedOrbit = 12,
    BodyMounted = 14,
    FixedPoint = 15,
    InVehicle = 16,
    CutscenePath = 17,
    CarFollow = 18,
    BoatFollow = 22,
    HeadingFollow = 23,
    PedTowardPoint = 28,
    DeadPed = 29,
    ArrestPed = 32,
    ArrestVehicle = 33,
    HeadAimB = 34,
    FromStoredPoint = 35,
    PedFight = 36,
    TopDownPed = 37,
    FirstPersonWeapon1 = 38,
    FirstPersonWeapon2 = 39,
    FirstPersonWeapon3 = 40,
    FirstPersonWeapon4 = 41,
    FirstPersonWeapon5 = 42,
    DebugFreeB = 43,
    HeadAimC = 44,
};

// The view's look direction (`lookDirection`).
enum : int32_t
{
    LOOK_BEHIND = 0,
    LOOK_LEFT = 1,
    LOOK_RIGHT = 2,
    LOOK_AHEAD = 3,
};

class CCameraView
{
public:
    static constexpr int kModeCount = 44;  // modes 1..44 have a dispatch entry

    bool useStoredTarget = false;      // this frame's target position is storedTargetPos
    bool isCheckFrame = true;          // frameCounter == checkFrame: the costly line tests run
    bool testIdealPosition = false;    // the vehicle pull-in also tests the ideal position
    bool nearTrainSide = false;        // a side ray of the on-foot obstacle heights hit a train
    bool lookBehindFromFront = false;  // looking behind from a follow camera that sat in front
    bool lookingBehind = false;        // LookBehind ran this frame
    bool lookingLeft = false;          // LookLeft ran this frame
    bool lookingRight = false;         // LookRight ran this frame
    bool resetThisFrame = true;        // the mode routine re-initialises its working values
    bool autoTurnActive = false;       // on-foot turn-behind-the-ped state
    int16_t mode = PedFollow;          // CameraMode
    int32_t duration = 0;              // mode 17: length of the cutscene path, ms
    int32_t checkFrame = 1;            // frame of the check period that is a check frame
    int32_t checkPeriod = 9;           // frames per check period
    int32_t frameCounter = 0;          // 1..checkPeriod
    int32_t historyIndex = 0;          // into targetHistory
    int32_t historyCount = 0;          // frames of targetHistory filled, at most 3
    int32_t lookDirection = LOOK_AHEAD;
    float targetHeightOffset = 0.5f;  // height above the target the on-foot and fixed views aim at
    float groundHeightAdjust = 0.0f;
    float obstructionRatio = 0.0f;  // share of the pull-back distance free of obstacles, 0..1
    float elevationDelta = 0.0f;    // viewElevation change since the previous frame, -pi..pi
    float headingDelta = 0.0f;      // viewHeading change since the previous frame, -pi..pi
    float smoothedTargetHeading = 0.0f;
    float smoothedTargetHeadingRate = 0.0f;
    float heightSmoothed = 0.0f;
    float heightRate = 0.0f;
    float chooserHeight = 0.0f;  // extra height smoothed by the chooser
    float chooserHeightRate = 0.0f;
    float chooserValue = 0.0f;  // second value smoothed by the chooser
    float chooserValueRate = 0.0f;
    float vehicleHeightAdjust = 0.0f;
    float distance = 0.0f;  // horizontal distance from the target (follow views)
    float fovDelta = 0.0f;  // fov change since the previous frame
    float lastDistance = 0.0f;
    float pedHeightAdjust = 0.0f;
    float sideAngleOffset = 0.349066f;  // mode 28: 20 degrees off the line to the aim point
    float idealDistance = 0.0f;
    float desiredBeta = 0.0f;
    float pathTime = 0.0f;  // mode 17: time along the cutscene path
    float resetBeta = 0.0f;
    float viewHeading = 0.0f;    // angle of (source - lookAt), after every mode routine
    float viewElevation = 0.0f;  // elevation of the source above lookAt
    float headAngle = 0.0f;
    float alpha = 0.0f;  // vertical angle (first-person, death and orbit views)
    float alphaRate = 0.0f;
    float fov = 0.0f;  // field of view, degrees; every mode routine sets it
    float fovRate = 0.0f;
    float beta = 0.0f;  // horizontal angle around the target; each view defines its sense
    float betaRate = 0.0f;
    float orbitDistance = 30.0f;  // mode 9
    float distanceRate = 0.0f;
    float minDistance = 0.0f;
    float maxDistance = 0.0f;
    float smoothedSpeedRatio = 0.0f;  // the target vehicle's smoothed forward speed ratio
    CVector sourceDelta;              // source - previous frame's source
    CVector lookAtDelta;
    CVector upDelta;
    CVector lookAt;  // the point the view looks at
    CVector storedTargetPos;
    CVector fixedSource;  // modes 15 and 35
    CVector upOffset;     // tilt added to up in modes 15 and 35
    float storedHeight = 0.0f;
    CVector weaponAimPoint;
    CVector front{0.0f, 0.0f, -1.0f};  // look direction
    CVector source;                    // camera position
    CVector unturnedSource;            // source before the look overrides
    CVector up{0.0f, 0.0f, 1.0f};
    CVector targetHistory[2];
    CEntity* targetEntity = nullptr;  // the followed entity, watched: it is null once the entity goes

    // Follows the entity (null: none), watching it so that a deleted entity is never followed.
    void SetTarget(CEntity* entity);

    // ---- lifetime and the frame -----------------------------------------------------------------
    // Every field back to its initial value above.
    void Init();
    // One frame of the view: the target's position, heading and speed ratio, the mode routine,
    // the heading and elevation, the frame deltas, the look overrides and the near-clip pull-in.
    void Process();

    // ---- shared routines ------------------------------------------------------------------------
    // front made unit length and up the unit vector perpendicular to it in the vertical plane
    // through it (no roll); a straight up or down front gets 0.0001 in x and y first.
    void ResetUpVector();
    void LookBehind();
    void LookLeft();
    void LookRight();
    // Pulls the kit camera's near clip in while a ped stands just in front of the camera.
    void AdjustNearClipForNearPed();
    // The per-frame deltas against the previous call's values, kept once for all views; on a
    // jump cut the previous source, look-at point and up restart from the current ones.
    void StoreFrameDeltas(const CVector& newSource, const CVector& newLookAt, const CVector& newUp, float elevation,
                          float heading, float newFov);

    // ---- queries --------------------------------------------------------------------------------
    // Locked on its target: mouse look on and mode 4; or mouse look on, the garage view on, the
    // player ped on foot, not mode 1 and the target the player ped.
    bool IsTargetLocked() const;
    // The weapon type of the target ped's current slot; 0 (fists) for any other target.
    int32_t GetTargetPedWeaponType() const;
    // The target is in water (a ped only while it does not stand on ground); false with none.
    bool IsTargetInWater() const;

    // ---- the fixed, orbit, scripted and debug views (the mode routines of their modes) -----------
    void RunFixedView(const CVector& targetPosition, float targetHeading, float smoothedRatio, float speedRatio);
    void RunFromStoredPoint(const CVector& targetPosition, float targetHeading, float smoothedRatio, float speedRatio);
    // One turn around the target every 4096 ms.
    void RunTimedOrbit(const CVector& targetPosition, float targetHeading, float smoothedRatio, float speedRatio);
    // Around the target by pad 0's left stick: x turns, y pulls away or closes in (not below 1.5).
    void RunPadOrbit(const CVector& targetPosition, float targetHeading, float smoothedRatio, float speedRatio);
    void RunBodyMountedView(const CVector& targetPosition, float targetHeading, float smoothedRatio, float speedRatio);
    void RunHeadingFollow(const CVector& targetPosition, float targetHeading, float smoothedRatio, float speedRatio);
    // Rises and recedes above the dead target, circling it when there is room around it.
    void RunDeadPedView();
    // The arrest views place themselves on a reset frame and hold there; false when no place for
    // the camera was found (the chooser then keeps the mode it had).
    bool RunArrestView();
    bool RunArrestVehicleView();
    // The free-flying views of pad 1.
    void RunDebugViewA();
    void RunDebugViewB();
    // ---- the follow views (CameraViewFollow.cpp) ----------------------------------------------------
    // Mode 4 behind the ped on foot: keeps its angle until the centre button, a gun fired or a
    // blocked line of sight turns it, lifts itself over what stands near and never ends in a wall.
    void RunPedFollow(const CVector& targetPosition, float targetHeading, float smoothedRatio, float speedRatio);
    // Mode 4 while mouse look is on: the mouse (or the look-around stick) turns and pitches it.
    void RunPedFollowMouse(const CVector& targetPosition, float targetHeading, float smoothedRatio, float speedRatio);
    // Mode 18 behind a car or bike on a string between minDistance and maxDistance.
    void RunCarFollow(const CVector& targetPosition, float targetHeading, float smoothedRatio, float speedRatio);
    // Mode 3: the simpler chase camera on a string of 8.5..9.95 with a fixed pitch.
    void RunCarFollowOnString(const CVector& targetPosition, float targetHeading, float smoothedRatio,
                              float speedRatio);
    // Stores the position in targetHistory and answers the mean of the stored entries: the
    // position itself on the first frame after a reset, then the mean of this frame's and the
    // previous frame's.
    CVector AverageTargetPosition(const CVector& position);
    // The angle offset from beta + startAngle of the nearest direction in which a line `length`
    // long from `from` is free of the kinds given, in steps of 5 degrees up to half a turn:
    // upward with a start angle at or below 0, downward with one at or above 0. 0 when the first
    // direction is free or none is.
    float FindClearAngle(const CVector& from, float length, float startAngle, bool buildings, bool vehicles,
                         bool peds, bool objects, bool dummies);
    // The lifts over peds, vehicles and the ground near the ped that the on-foot views use; the
    // camera runs it on the active view after Process.
    void UpdateObstacleHeights();
    // The car views' working routines.
    void SetStringLength(const CVector& target, float length);
    bool SwingBehindVehicle(const CVector& target, float heading);
    void UpdateCarFollowPitch(const CVector& target, float heading, float boxHeight);
    void UpdateStringHeight(const CVector& target);
    bool PullInForLineOfSight(const CVector& target, float heightOffset, float heading);
    void LiftOverVehicle(const CVector& target);

    // ---- the first-person and weapon views (CameraViewFirstPerson.cpp) -------------------------------
    // Mode 8: from the ped's head, turned by the mouse or the aiming stick; the ped turns with it.
    void RunHeadAim(const CVector& targetPosition, float targetHeading, float smoothedRatio, float speedRatio);
    // Modes 34 and 44: the same with their own blocked-line flag.
    void RunHeadAimB(const CVector& targetPosition, float targetHeading, float smoothedRatio, float speedRatio);
    // Mode 7: the head view with the zoom (the wheel, held buttons), fov 15..70, and a green tint.
    void RunSniperAim(const CVector& targetPosition, float targetHeading, float smoothedRatio, float speedRatio);
    // Modes 38..42: from the head with the body's sway, turned by the look-around stick; 38 zooms.
    void RunFirstPersonWeapon(const CVector& targetPosition, float targetHeading, float smoothedRatio,
                              float speedRatio);

    // ---- the aim, fight and top-down views on foot (CameraViewOnFoot.cpp) -----------------------------
    // Mode 11: close beside the ped, looking past it at the camera's aim point.
    void RunPedAimView(const CVector& targetPosition, float targetHeading, float smoothedRatio, float speedRatio);
    // Mode 28: 20 degrees to one side of the line from the ped to the aim point.
    void RunPedTowardPoint(const CVector& targetPosition, float targetHeading, float smoothedRatio,
                           float speedRatio);
    // Mode 36: side-on to the attacking ped, swinging past walls.
    void RunPedFightView(const CVector& targetPosition, float targetHeading, float smoothedRatio, float speedRatio);
    // Mode 37: from high above the ped, higher the faster it goes, clear of roofs and walls.
    void RunTopDownPed(const CVector& targetPosition, float targetHeading, float smoothedRatio, float speedRatio);
    // Moves `value` toward 2.5 while a line from `from` along `direction` hits a building (faster
    // the nearer the hit, measured along y whatever the direction), else toward 0.
    void PushFromWall(const CVector& from, const CVector& direction, float& value, float& rate, float range);

    // ---- the in-vehicle, boat and top-down vehicle views (CameraViewVehicle.cpp) ----------------------
    // Mode 16: from the driver's seat, rolling with the vehicle; from the head of a ped target.
    void RunInVehicleView(const CVector& targetPosition, float targetHeading, float smoothedRatio, float speedRatio);
    // Mode 22: behind the boat at a height above the water, clear of quays.
    void RunBoatFollow(const CVector& targetPosition, float targetHeading, float smoothedRatio, float speedRatio);
    // Modes 1 and 2: from high above, leading the vehicle; mode 2 by its unsmoothed speed, jittered.
    void RunTopDownVehicle(const CVector& targetPosition, float targetHeading, float smoothedRatio, float speedRatio);

    // Mode 17: the cutscene's camera path (CameraViewCutscene.cpp); it takes no target values.
    void RunCutscenePath(const CVector& targetPosition, float targetHeading, float smoothedRatio, float speedRatio);

    // Starts the frame deltas afresh: the next StoreFrameDeltas takes its own values as the
    // previous ones. The camera's Init calls it.
    static void ForgetFrameDeltas();

    // The cutscene path view's shared key indexes and field of view; the camera's Init starts
    // them afresh.
    static CCutscenePathState cutscenePath;
    // The follow views' state kept once for the program; the camera's Init starts it afresh.
    static CFollowViewState followState;
    // The first-person, aim, fight and top-down views' state; the camera's Init starts it afresh.
    static CAimViewState aimState;
    // The in-vehicle, boat and top-down vehicle views' state; the camera's Init starts it afresh.
    static CVehicleViewState vehicleState;

private:
    // Which stick turns a head view, and how.
    enum class AimInput
    {
        Aiming,      // the mouse, else the aiming stick, per time step
        LookAround,  // the mouse, else the look-around stick, per time step
        InVehicle,   // the look-around stick alone, not per time step
    };
    // The shared turn input of the first-person views: beta and alpha by the mouse or the stick.
    void ApplyAimInput(AimInput input);
    // The head views' frame: the eye at the head, the turn, the line tests against the blocked
    // flag, the up vector and the ped turned along front; the sniper zooms between the aim point
    // and the line tests.
    void RunHeadView(bool& blocked, AimInput input, bool sniper);
    // The sniper view's zoom step and tint.
    void ZoomSniperView();
    // The eye tests of the head views: three lines of 3.0 from points ahead of the eye to it.
    void TestHeadViewLines(bool& blocked, const CVector& aimPoint);
    // The dispatch's entries for the routines that take no target values.
    void DeadPedRoutine(const CVector&, float, float, float) { RunDeadPedView(); }
    void ArrestRoutine(const CVector&, float, float, float) { RunArrestView(); }
    void ArrestVehicleRoutine(const CVector&, float, float, float) { RunArrestVehicleView(); }
    void DebugARoutine(const CVector&, float, float, float) { RunDebugViewA(); }
    void DebugBRoutine(const CVector&, float, float, float) { RunDebugViewB(); }
    // Mode 4's entry: the mouse routine while mouse look is on.
    void PedFollowRoutine(const CVector& targetPosition, float targetHeading, float smoothedRatio, float speedRatio);
    // FindClearAngle about a given angle instead of beta.
    float FindClearAngleAbout(float base, const CVector& from, float length, float startAngle, bool buildings,
                              bool vehicles, bool peds, bool objects, bool dummies) const;
    // Turns the camera's target ped to face along front (its heading fields, matrix and kit matrix).
    static void TurnTargetPedToFront(const CVector& front);

    // The follow views' line test of LookBehind, LookLeft and LookRight: the source moves to the
    // first building or camera obstacle between the target and it, with the near clip given.
    void PullSourceToObstacle(const CVector& target, float nearClip);
    // Look left and right share everything but their side.
    void LookSideways(bool right);

    using ModeRoutine = void (CCameraView::*)(const CVector&, float, float, float);
    static const ModeRoutine kModeRoutines[kModeCount];
};

// Moves `value` toward `target` with a rate that accelerates by `acceleration` times the gap
// between the wanted rate (the distance times `gain`) and the rate, never past the wanted rate;
// with `isAngle` the distance is taken the short way round. Uses at most 10 time steps.
void SmoothApproach(float target, float& value, float& rate, float gain, float acceleration, bool isAngle);
// Brings an angle into [-pi, pi).
void WrapAnglePi(float& angle);
