// CCamera: the one game camera. Every frame it runs its active view, blends from the previous view
// while a mode switch is under way, shakes, builds the camera matrix, hands it with the clip planes
// and the field of view to the kit camera and works out the view frustum and the values others
// read (position, heading, level-of-detail scale, clearances, average speed, distance to water).
//
// The camera matrix is the positioned matrix; its position row is the camera position.
#pragma once

#include <cstdint>

#include "camera/CameraView.h"
#include "core/Vector2D.h"
#include "world/Positioned.h"

namespace kit {
struct Camera;
}
namespace os {
struct File;
}
class CGarage;
class CVehicle;

// What CCamera::GetScreenFadeState reports.
enum ScreenFadeState : int32_t
{
    FADE_CLEAR = 0,   // alpha 0
    FADE_FADING = 1,  // between
    FADE_OPAQUE = 2,  // alpha 255
};

// One camera position of the train ride, fourteen numbers of the node file in this order.
struct CTrainCameraNode
{
    CVector source;
    CVector lookAt;      // 999 in all three: look at the train
    CVector boxCorner1;  // the trigger box, two opposite corners in any order
    CVector boxCorner2;
    float unused = 0.0f;
    float nearClip = 0.0f;  // near clip while the node is in use
};

// Every value of the camera that a copy of it may carry: all its fields but its links to the render
// kit (renderCamera and viewMatrix), which stay with the camera they were made for. The replay keeps
// a copy of this around a playback; the entities and the garage it points to are pool and table
// records that the replay puts back in their places first.
struct CCameraState
{
    static constexpr int kSplineFloats = 800;
    static constexpr int kTrainNodes = 800;
    static constexpr int kViews = 3;
    static constexpr int kDebugView = 2;

    uint8_t trainNodesLoaded = 0;          // the node file "Train" is loaded
    uint8_t train2NodesLoaded = 0;         // the node file "Train2" is loaded
    uint8_t placeBehindPlayer = 0;         // request consumed by the follow views
    uint8_t resetHeadingBehindPlayer = 0;  // request consumed by the on-foot views
    uint8_t justRestored = 0;              // set by the restore requests, cleared by every Process
    uint8_t cutsceneCamStarted = 0;        // the cutscene camera was put at the end of its path
    uint8_t chooserCheckFrame = 0;         // true every chooserPeriod-th frame
    uint8_t lookAroundOn = 0;
    uint8_t fadeOutSeen = 0;  // two screen fade-outs have been started
    uint8_t tallVehicleView = 0;
    uint8_t musicFadeDisabled = 0;  // screen fades leave the music alone
    uint8_t garageViewOn = 0;
    uint8_t garageViewEnded = 0;        // the garage view ended this frame
    uint8_t resetPreviousPosition = 0;  // the next Process restarts the speed average
    uint8_t jumpCut = 0;                // the camera heading jumped this frame
    uint8_t followsPlayer = 0;          // 0 while a script, cutscene or cinematic shot holds it
    uint8_t scriptTargetHeld = 0;
    uint8_t musicFadeOutAtOnce = 0;  // the next music fade-out ends at once
    uint8_t cinematicVehicleWanted = 0;
    uint8_t restoreWithCut = 0;
    uint8_t nearClipOverride = 0;  // Process uses nearClip instead of 0.9
    uint8_t modeChangeRequested = 0;
    uint8_t cutscenePathFlag = 0;
    uint8_t trainCameraOn = 0;
    uint8_t leftTrainCamera = 0;
    uint8_t fixedViewActive = 0;
    uint8_t headingPreset = 0;  // StartTransition already set the new view's wanted heading
    uint8_t scriptPedZoomSet = 0;
    uint8_t scriptCarZoomSet = 0;
    uint8_t switchBlocked = 0;
    uint8_t orbitPlayerDuringSwitch = 0;
    uint8_t letterboxOffRequested = 0;
    uint8_t letterboxOn = 0;
    uint8_t cameraOption = 0;  // the first-person aiming option; a player setting (Init keeps it)
    uint8_t hideOwnVehicle = 0;  // the in-vehicle view leaves the player's own vehicle undrawn
    uint8_t inCloseZone = 0;
    uint8_t fadeToBlack = 0;  // the fade colour is black
    uint8_t debugViewOn = 0;  // the debug view (views[2]) is shown instead of the game view
    uint8_t activeView = 0;   // index (0 or 1) of the active view record
    uint32_t shakeStartTime = 0;
    uint32_t lookAroundTime = 0;
    int32_t trainNodeCount = 0;
    uint8_t switching = 0;  // a mode switch is being blended
    uint32_t switchStartTime = 0;
    uint32_t switchDuration = 0;
    int32_t blurBlue = 0;
    int32_t blurGreen = 0;
    int32_t blurRed = 0;
    int32_t blurType = 0;  // 0 no blur
    int32_t fadeOutCount = 0;
    int32_t speedSampleFrames = 0;  // frames per average-speed sample
    int32_t speedSampleCount = 0;
    int32_t trainCurrentNode = 0;
    int32_t blurAlpha = 0;
    int32_t blurExtraAlpha = 0;  // the extra alpha set by shake and the letterbox
    int32_t chooserPeriod = 0;
    int32_t chooserCounter = 0;
    int32_t controllerKind = 0;  // who holds the camera: 0 the game, 1 and 2 requesters
    CVector2D forward2D;         // forward on the ground, unit length
    float carZoomLevel = 0.0f;
    float carZoomTarget = 0.0f;
    float carZoomValue = 0.0f;
    float distanceToWater = 0.0f;
    float lodDistanceScale = 0.0f;  // every model draw distance is multiplied by it
    float drawDistanceMultiplier = 1.2f;  // the menu's draw distance, 0.8..1.8; a player setting
    float lodDistanceScaleRaw = 0.0f;
    float framePitch = 0.0f;
    float frameHeading = 0.0f;
    float switchStartHeadingRate = 0.0f;
    float blendHeading = 0.0f;
    float blendFov = 0.0f;
    float switchStartFovRate = 0.0f;
    float switchStartHeading = 0.0f;
    float playerHeadingForReset = 0.0f;
    float averageSpeed = 0.0f;  // distance moved per frame
    float distanceAccumulator = 0.0f;
    float shakeStrength = 0.0f;  // 0..2
    float scriptCarZoom = 0.0f;
    float fixedViewFov = 0.0f;
    float nearClip = 0.0f;  // used while nearClipOverride is set
    float pedZoomTarget = 0.0f;
    float scriptPedZoom = 0.0f;
    float pedZoomValue = 0.0f;
    float cutsceneCamState = 0.0f;  // progress of the cutscene path, 0..1
    float letterboxSize = 0.0f;     // percentage of half the screen height each bar covers
    float cameraHeading = 0.0f;     // heading of the camera's forward, atan2(x, y)
    float pedZoomLevel = 0.0f;
    float clearanceAbove = 0.0f;  // smoothed free distances around the camera
    float clearanceRight = 0.0f;
    float clearanceLeft = 0.0f;
    float probeAbove = 0.0f;  // latest probe results
    float probeRight = 0.0f;
    float probeLeft = 0.0f;
    float prevProbeAbove = 0.0f;  // the probe results before those
    float prevProbeRight = 0.0f;
    float prevProbeLeft = 0.0f;
    float switchStartFov = 0.0f;
    float mouseLookScaleX = 0.0025f;  // mouse-look sensitivities; player settings
    float mouseLookScaleY = 0.003f;
    float crosshairX = 0.0f;  // crosshair position as fractions of the screen width and height
    float crosshairY = 0.0f;
    CCameraView views[kViews];  // 0 and 1 the game pair, 2 the debug view
    CGarage* currentGarage = nullptr;  // the garage the player is in, from the garages' frame
    int32_t garageDoorClosed = 0;      // 1 while that garage's door is shut
    int16_t aimModeRequest = 0;
    int16_t aimZoomMin = 0;
    int16_t aimZoomMax = 0;
    CVector previousPosition;
    CVector frameStartPosition;  // the camera position before this frame's update
    CVector aimPoint;
    CVector lookAtPoint;
    CVector fixedSource;
    CVector fixedLookAt;
    CVector cutsceneOrigin;
    CVector switchStartSource;
    CVector switchStartLookAt;
    CVector switchStartUp;
    CVector switchStartSourceRate;
    CVector switchStartLookAtRate;
    CVector switchStartUpRate;
    CVector blendSource;
    CVector blendLookAt;
    CVector blendUp;
    CVector gamePosition;  // the game view's source, also while the debug view is shown
    CVector frameSource;
    CVector frameLookAt;
    CVector frameUp;
    CEntity* targetEntity = nullptr;  // the entity the camera follows, watched
    float cutsceneSplines[4][kSplineFloats] = {};
    CTrainCameraNode trainNodes[kTrainNodes];
    CMatrix inverseMatrix;  // inverse of the camera matrix
    uint8_t garageViewPlaced = 0;
    uint8_t switchFromBlend = 0;  // the next switch starts from this frame's blended vectors
    uint8_t scriptTimingPending = 0;
    uint8_t screenFadeRunning = 0;
    uint8_t musicFadeRunning = 0;
    CVector frustumNormals[4];  // right, left, bottom and top side planes, camera space
    float fadeAlpha = 0.0f;     // screen fade, 0 clear .. 255 opaque
    float musicFadeLevel = 0.0f;
    float screenFadeDuration = 0.0f;  // seconds
    float musicFadeDuration = 0.0f;
    float switchFirstFraction = 0.0f;  // lengths of the two switch phases, fractions of the switch
    float switchSecondFraction = 0.0f;
    float weaponViewFraction = 0.0f;
    // The sway the player's first-person aim asks of the aiming views, 0.1 steady .. 1.0, as its
    // stamina allows; no view of the camera's design sways by it, so it is only kept.
    float aimSway = 0.0f;
    float scriptFirstFraction = 0.0f;
    float scriptSecondFraction = 0.0f;
    uint32_t scriptSwitchDuration = 0;
    int16_t screenFadeDirection = 0;  // 1 in, 0 out
    int32_t controllerMode = 0;
    int16_t requestedMode = 0;
    int16_t musicFadeDirection = 0;
    int16_t switchStyle = 0;  // 1 smooth switch, 2 cut
    uint32_t screenFadeStartTime = 0;
    uint32_t musicFadeStartTime = 0;
    // The pickup-shot request of the camera pickup: the player's vehicle, seen from the pickup's
    // position, from the game time given.
    CVehicle* pickupShotVehicle = nullptr;  // watched
    CVector pickupShotPosition;
    uint32_t pickupShotTime = 0;
};

class CCamera : public CPositioned, public CCameraState
{
public:
    kit::Camera* renderCamera = nullptr;  // the kit camera the game renders with
    CMatrix viewMatrix;                   // the kit camera's view matrix (attached by SetRenderCamera)
    static bool cinematicStarted;         // the cinematic camera is running
    static constexpr int32_t kCinematicShots = 14;  // places in the shot sequence; the fallback after
    static int32_t cinematicIndex;        // place in the shot sequence, -1 before the first shot
    static uint32_t cinematicShotStart;   // game ms at which the current shot began

    // The view chooser's memory from frame to frame (Init starts it afresh).
    static int16_t wantedMode;          // the mode chosen last; kept until a rule sets another
    static int32_t lastPlayerPedState;  // the player ped's state seen last frame
    static bool fightViewPlaced;        // the fight view's fixed source is placed
    static float fightDistance;         // fight view distance while the opponent stands
    static float zoneZoomTarget;        // on-foot distance inside a close zone

    // Built with every field at its start value (Init).
    CCamera();
    CCamera(const CCamera&) = delete;
    CCamera& operator=(const CCamera&) = delete;
    ~CCamera() override;

    // ---- lifetime and the frame -----------------------------------------------------------------
    // Every field back to its start value; no kit camera (SetRenderCamera comes after). The fades
    // are kept while a saved game is being loaded, and the player's settings always (the menu and
    // the settings file set them: the mouse-look sensitivities, the first-person aiming option and
    // the draw distance). Level load, re-initialise, saved-game load.
    void Init();
    // The player's settings back at their defaults (0.0025, 0.003, off, 1.2), as the program
    // starts with them.
    void ResetSettings();
    // Level end: the entities it follows go with the world, so the camera forgets them (its
    // target, each view's and the pickup shot's vehicle); everything else, the kit camera and the
    // fades included, stays until the next Init.
    void Shutdown();
    // Binds the kit camera: the view matrix is attached to the kit's and the blur raster opened.
    void SetRenderCamera(kit::Camera* camera);
    // The per-frame camera update; nothing without a kit camera.
    void Process();
    // Puts view 2 in the free debug mode at the player.
    void InitDebugView();
    // Sets the kit camera's near clip distance; nothing without a kit camera.
    void SetKitNearClip(float distance);
    // Brings the kit camera's far clip distance in to the distance when it is farther; nothing
    // without a kit camera.
    void LimitKitFarClip(float distance);

    // ---- the view chooser ------------------------------------------------------------------------
    // Which mode the active view is to be in this frame, and whether it gets there by a cut or a
    // smooth switch; keeps the zoom distances moving and shows or hides the player's ped.
    void ChooseMode();
    // The train ride: the fixed view of the node whose trigger box holds the moving train (its
    // track's node file loaded the first time), the player's ped while the train stands.
    void ProcessTrainCamera();
    // The cinematic camera: the next shot of the sequence that can be set up once the running one
    // has to end (the car follow view when none can), its help text shown as it starts.
    void ChooseCinematicMode();
    // Sets up a shot type 0..8 and takes the camera for it with a cut; false when it cannot.
    bool TryCinematicShot(int32_t type);
    // True when the running shot of the type, begun at the game time given, has to be replaced
    // (also with no shot yet and for a negative type).
    bool IsCinematicShotValid(int32_t type, uint32_t shotStart);
    // Reads the node file "data\<name>.dat" into trainNodes (a missing file reads as empty): at
    // most 20,000 bytes, at most 800 nodes of 14 numbers, each number cut to 31 characters.
    void LoadTrainNodes(const char* name);
    // The nodes of a node file's text: numbers of '0'-'9', '-' and '.' ended by ',' or ';' fill
    // the nodes' fields in order; every other character is skipped.
    void ParseTrainNodes(const char* text, int32_t length);

    // ---- mode switches ----------------------------------------------------------------------------
    // A smooth switch of the active view to the mode, blended from the view's present values.
    void StartTransition(int16_t mode);
    // The same, blended from this frame's vectors (a switch that interrupts another).
    void StartTransitionFromBlend(int16_t mode);
    // This frame's source, look-at point and up, with the heading and pitch of the source seen
    // from the look-at point.
    void StoreViewVectors(const CVector& source, const CVector& lookAt, const CVector& up, float fov);
    // The free distances above, right and left of the camera, spread over a 12-frame cycle.
    void ProbeClearances();
    // Keeps targetEntity on the player's ped or vehicle.
    void UpdateTargetEntity();

    // ---- frustum ---------------------------------------------------------------------------------
    // The inverse matrix, the side-plane normals, the camera heading and forward2D from the matrix.
    void CalculateViewFrustum();
    // The sphere is not wholly outside the near and far clip distances or one of the four side
    // planes (the vertical planes are loose: they use the horizontal half angle).
    bool IsSphereVisible(const CVector& centre, float radius) const;
    // The same test against a given inverse camera matrix.
    bool IsSphereVisible(const CVector& centre, float radius, const CMatrix& inverse) const;
    const CMatrix& GetInverseMatrix() const { return inverseMatrix; }

    // ---- taking and returning the camera (the chooser acts on them next frame) ----------------------
    // Kind 1 (scripts, the train camera) always takes over; kind 2 (the cinematic camera) not while
    // a kind-1 holder has the camera. A null entity means the player's vehicle or ped; mode 0 with
    // an entity given follows it on foot (4) or by car (18) as the camera followed its target.
    void TakeControl(CEntity* entity, int16_t mode, int16_t style, int32_t kind);
    void TakeControlAtPoint(const CVector& point, int16_t style, int32_t kind);
    void TakeControlForCutscene(int16_t style);
    // Back to the player: the car follow view for the player's vehicle (or the car the ped is
    // getting into), else the on-foot view.
    void RestoreToPlayer();
    // The same with a cut, the chooser told through restoreWithCut.
    void RestoreToPlayerWithCut();
    void SetFixedView(const CVector& source, const CVector& lookAt);
    void SetCutsceneOrigin(const CVector& origin);
    // The cutscene camera at the end of its path (a skipped cutscene).
    void StartCutsceneCam();
    // The cutscene path view (active first) to percent of its path.
    void SetCutsceneTimeScale(float percent);
    // Reads the cutscene's path text from the file's present position into cutsceneSplines
    // (emptied first) and clears cutscenePathFlag. The text ends at a byte 0, at the file's end
    // or after `size` bytes (the end of its archive entry), whichever comes first; what passes
    // its limits (numbers of 14 characters, 800 values a path, four paths) is cut, and each
    // path's key count is kept to what its array and its values hold.
    void LoadCutscenePaths(os::File* file, uint32_t size);
    void ClearCinematicStarted() { cinematicStarted = false; }
    // A shot of the player's vehicle from the position, from the game time given.
    void RequestPickupShot(CVehicle* vehicle, const CVector& position, uint32_t time);

    // ---- player and script requests ------------------------------------------------------------------
    void PlaceBehindPlayer();
    void ResetHeadingBehindPlayer();
    void SetAimModeRequest(int16_t mode, int16_t minZoom, int16_t maxZoom);
    void ClearAimModeRequest();
    void StoreAimPoint(const CVector& point) { aimPoint = point; }
    // Settings 0, 1 and 2 (others keep the distance).
    void SetScriptPedZoom(int16_t setting);
    void SetScriptCarZoom(int16_t setting);
    // The phases in percent and the length of the next switch while a script holds the camera.
    void SetTransitionTiming(float firstPercent, float secondPercent, uint32_t ms);
    void SetNearClipOverride(float distance);

    // ---- queries ------------------------------------------------------------------------------------
    const CVector* GetGameCamPosition() const { return &gamePosition; }
    bool HasJumpCut() const { return jumpCut != 0; }
    // 0 behind, 1 left, 2 right, 3 ahead; 3 in every mode but 4, 16, 18 and 22.
    int32_t GetLookDirection() const;
    bool IsInCarViewLookingAside() const;
    bool IsInCarViewLookingAhead() const;
    // The path length of the view in mode 17 (active first), else 0.
    int32_t GetCutsceneCamDuration() const;
    float GetCutsceneCamState() const { return cutsceneCamState; }
    // The line a first-person or sniper weapon fires along through the crosshair, from the point
    // of it nearest to (x, y, z), `range` long; always true.
    bool FindCrosshairAimLine(float range, float x, float y, float z, CVector& start, CVector& end) const;
    // The pitch of the crosshair line, radians (positive down).
    float GetCrosshairPitch() const;

    // ---- fades, letterbox, blur and shake -------------------------------------------------------------
    // Starts a screen fade in (direction 1) or out (0) over the seconds and, unless the music fade
    // is disabled, the music fade; the first fade-out after Init silences music and effects at once.
    void StartFade(float seconds, int16_t direction);
    // The fades' steps; run by Process while each runs. A duration that is not above 0 ends the
    // screen fade at once and lets the music fade take one second.
    void ProcessScreenFade();
    void ProcessMusicFade();
    // Stores the fade colour; black is remembered in fadeToBlack.
    void SetFadeColour(uint8_t red, uint8_t green, uint8_t blue);
    bool IsScreenFading() const { return screenFadeRunning != 0; }
    // 2 while no screen fade runs, 1 while fading in, 0 while fading out.
    int32_t GetScreenFadeStatus() const;
    // From fadeAlpha: clear, fading or opaque.
    int32_t GetScreenFadeState() const;
    void EnableLetterbox() { letterboxOn = 1; }
    void DisableLetterbox();
    // Per frame while the letterbox is on: 30 % bars, or off when asked.
    void UpdateLetterbox();
    // The two opaque black bars, the top one 16 pixels shorter than the bottom one.
    void DrawLetterboxBars();
    // Type 0 means no blur.
    void SetMotionBlur(int32_t red, int32_t green, int32_t blue, int32_t alpha, int32_t type);
    void SetMotionBlurAlpha(int32_t alpha);
    // Draws the colour filter when a blur type is set.
    void RenderMotionBlur();
    // A shake of the strength (0..2) when it is stronger than what is left of the present one.
    void StartShake(float strength);
    // The same, weakened by the distance from the view's source: nothing from 100 units away.
    void StartShakeAtPoint(float strength, float x, float y, float z);

    // ---- queries ----------------------------------------------------------------------------------
    const CVector& GetPosition() const { return matrix.GetPosition(); }
    // The square of the distance from the camera to the point across the ground (x and y only).
    float HorizontalDistanceSquaredTo(const CVector& point) const
    {
        const CVector& at = GetPosition();
        return (point.x - at.x) * (point.x - at.x) + (point.y - at.y) * (point.y - at.y);
    }
    // The view record selected by activeView.
    CCameraView& GetActiveView() { return views[activeView < 2 ? activeView : 0]; }
    const CCameraView& GetActiveView() const { return views[activeView < 2 ? activeView : 0]; }

    // Hands the camera matrix to the kit camera's frame (also the replay's cameras).
    void WriteKitCameraMatrix();

private:
    // Stores the entity the camera follows and watches it, so that its deletion leaves none.
    void SetTargetWatched(CEntity* entity);
    // Both restores; the cut form leaves modeChangeRequested alone.
    void Restore(int16_t style, bool raiseRequest);
    // The kit camera's frame-buffer size, or the 640 x 448 the screen is designed for.
    void GetScreenSize(int& width, int& height) const;
    // The switch blend of this frame: source, unit front, up and field of view.
    void BlendSwitch(CVector& source, CVector& front, CVector& up, float& fov);
    // The chooser's cut: the active view in the mode at once, with the camera's target, fixed
    // source and look-at point, the zoom distances at their goals and no switch running.
    void CutToMode(int16_t mode, bool useStoredTarget);
    // The chooser's garage view for a vehicle or (onFoot) the ped: sets wanted to the fixed view 15
    // or back to the follow view.
    void ChooseGarageView(int16_t& wanted, bool onFoot);
    // The chooser's fight view on foot for the aiming request.
    void ChooseFightView(int16_t& wanted);
};

extern CCamera TheCamera;
extern uint8_t fadeRed;  // the fade colour
extern uint8_t fadeGreen;
extern uint8_t fadeBlue;
extern uint8_t fadeAlphaByte;  // the screen fade's alpha rounded to a byte
// The kit camera's near and far clip distances after this frame's update; the sphere test uses them.
extern float frustumNearClip;
extern float frustumFarClip;
