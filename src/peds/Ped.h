// CPed: every person in the world: random pedestrians, police, rescue workers, mission characters
// and the player. A ped is a moving, colliding entity of entity type 3 that lives in the ped pool,
// whose slots are as large as the largest ped class, and in the world's sector lists.
//
// The record's fields keep the design's order. Its per-frame logic (CPed::StepLogic) runs the
// steps of the ped's state; each step belongs to the file of its topic (PedIdleFall.cpp,
// PedSeekFlee.cpp ...), and a step whose topic is not built yet is declared there and does
// nothing, or the least its callers need, until then.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/Pool.h"
#include "core/Vector.h"
#include "core/Vector2D.h"
#include "gameplay/Weapon.h"
#include "peds/PedAimJoints.h"
#include "peds/PedType.h"
#include "world/PhysicalEntity.h"

class CClipInstance;
class CColModel;
class CFire;
class CPedStats;
class CRect;
class CVehicle;
class CWeaponInfo;
struct CClumpBone;
struct CPathNode;

namespace kit {
struct Clump;
struct Frame;
struct FrameObject;
}

// ePedState. A ped is in control in the states up to 34 and on foot in those up to 40.
enum ePedState : int32_t
{
    PED_NONE = 0,
    PED_IDLE = 1,
    PED_LOOK_ENTITY = 2,
    PED_LOOK_HEADING = 3,
    PED_ROAM = 4,
    PED_WANDER_PATH = 5,
    PED_SEEK_POS = 6,
    PED_SEEK_ENTITY = 7,
    PED_FLEE_POS = 8,
    PED_FLEE_ENTITY = 9,
    PED_STATE_10 = 10,
    PED_FOLLOW_GRID_PATH = 11,
    PED_AIM_FIRST_PERSON = 12,
    PED_STATE_13 = 13,
    PED_STATE_14 = 14,
    PED_WAIT = 15,
    PED_ATTACK = 16,
    PED_FIST_FIGHT = 17,
    PED_FACE_PHONE = 18,
    PED_USE_PHONE = 19,
    PED_CHAT = 20,
    PED_STATE_21 = 21,
    PED_AIM_GUN = 22,
    PED_STATE_23 = 23,
    PED_SEEK_CAR = 24,
    PED_SEEK_BOAT = 25,
    PED_STATE_26 = 26,
    PED_TREAT_VICTIM = 27,
    PED_SOLICIT = 28,
    PED_WAIT_AT_VEHICLE = 29,
    PED_REACT_TO_EVENT = 30,
    PED_EVADE_STEP = 31,
    PED_ON_FIRE = 32,
    PED_GANG_GROUP = 33,
    PED_STATE_34 = 34,
    PED_JUMP = 35,
    PED_FALL = 36,
    PED_GET_UP = 37,
    PED_STATE_38 = 38,
    PED_DIVE = 39,
    PED_STATE_40 = 40,
    PED_ENTER_TRAIN = 41,
    PED_EXIT_TRAIN = 42,
    PED_ARREST_PED = 43,
    PED_DRIVING = 44,
    PED_STATE_45 = 45,
    PED_STATE_46 = 46,
    PED_STATE_47 = 47,
    PED_DYING = 48,
    PED_DEAD = 49,
    PED_JACK_VEHICLE = 50,
    PED_PULLED_OUT = 51,
    PED_ENTER_VEHICLE = 52,
    PED_STATE_53 = 53,
    PED_EXIT_VEHICLE = 54,
    PED_HANDS_UP = 55,
    PED_BEING_ARRESTED = 56,
};

// eGait: how fast the ped wants to move, with the clip of each.
enum eGait : int32_t
{
    GAIT_NONE = 0,
    GAIT_STILL = 1,   // "idle_stance"
    GAIT_WALK = 2,    // "walk_civi"
    GAIT_RUN = 3,     // "run_civi"
    GAIT_SPRINT = 4,  // "sprint_panic"
};

// ePedCreator.
enum ePedCreator : uint8_t
{
    PED_CREATOR_RANDOM = 1,   // made by the population; may be removed when out of range
    PED_CREATOR_MISSION = 2,  // made by a script; never removed by itself
};

// eObjective: the lasting orders a ped follows (PedObjectives.cpp). The unused values keep their
// numbers and have no step.
enum : int32_t
{
    OBJ_NONE = 0,
    OBJ_GO_IDLE = 1,
    OBJ_FLEE_ON_FOOT = 2,
    OBJ_GUARD_SPOT = 3,
    OBJ_UNUSED_4 = 4,
    OBJ_WAIT_IN_VEHICLE = 5,
    OBJ_WAIT_IN_VEHICLE_THEN_LEAVE = 6,
    OBJ_KILL_PED_ON_FOOT = 7,
    OBJ_KILL_PED_ANY_MEANS = 8,
    OBJ_FLEE_PED = 9,
    OBJ_FLEE_PED_ALWAYS = 10,
    OBJ_GO_TO_PED = 11,
    OBJ_FOLLOW_IN_FORMATION = 12,
    OBJ_LEAVE_VEHICLE = 13,
    OBJ_ENTER_VEHICLE_AS_PASSENGER = 14,
    OBJ_ENTER_VEHICLE_AS_DRIVER = 15,
    OBJ_UNUSED_16 = 16,
    OBJ_UNUSED_17 = 17,
    OBJ_UNUSED_18 = 18,
    OBJ_DESTROY_VEHICLE = 19,
    OBJ_GO_TO_POINT_ANY_MEANS = 20,
    OBJ_GO_TO_POINT_ON_FOOT = 21,
    OBJ_RUN_TO_POINT = 22,
    OBJ_UNUSED_23 = 23,
    OBJ_UNUSED_24 = 24,
    OBJ_FIGHT_PED = 25,
    OBJ_SET_LEADER = 26,
    OBJ_FOLLOW_ROUTE = 27,
    OBJ_SOLICIT = 28,
    OBJ_HAIL_TAXI = 29,
    OBJ_BOARD_TRAIN = 30,
    OBJ_WAIT_AT_VEHICLE = 31,
    OBJ_TAKE_ANY_VEHICLE = 32,
    OBJ_PUNCH_AND_FLEE = 33,
    OBJ_LEAVE_VEHICLE_AND_FLEE = 34,
    OBJ_COUNT = 35,
};

// Body parts: the frame ids of the ped model's bones, the indices of m_apBodyParts.
enum : int32_t
{
    PED_BODY_ROOT = 0,
    PED_BODY_MID = 1,   // "Smid", the spine
    PED_BODY_HEAD = 2,  // "Shead"
    PED_BODY_UPPER_ARM_L = 3,
    PED_BODY_UPPER_ARM_R = 4,
    PED_BODY_LEFT_HAND = 5,
    PED_BODY_RIGHT_HAND = 6,  // the weapon hangs here
    PED_BODY_UPPER_LEG_L = 7,
    PED_BODY_UPPER_LEG_R = 8,
    PED_BODY_FOOT_L = 9,
    PED_BODY_FOOT_R = 10,
    PED_BODY_LOWER_LEG_R = 11,
    PED_BODY_PART_COUNT = 12,
};

// The bits of the nine flag bytes A to I: byte (0 for A ... 8 for I) times 8 plus the bit.
// Bits whose meaning is given belong to the operation that uses them; the others are kept clear.
enum ePedFlag : uint8_t
{
    // clang-format off
    PEDFLAG_A0, PEDFLAG_A1, PEDFLAG_A2, PEDFLAG_A3, PEDFLAG_A4, PEDFLAG_A5, PEDFLAG_A6, PEDFLAG_A7,
    PEDFLAG_B0, PEDFLAG_B1, PEDFLAG_B2, PEDFLAG_B3, PEDFLAG_B4, PEDFLAG_B5, PEDFLAG_B6, PEDFLAG_B7,
    PEDFLAG_C0, PEDFLAG_C1, PEDFLAG_C2, PEDFLAG_C3, PEDFLAG_C4, PEDFLAG_C5, PEDFLAG_C6, PEDFLAG_C7,
    PEDFLAG_D0, PEDFLAG_D1, PEDFLAG_D2, PEDFLAG_D3, PEDFLAG_D4, PEDFLAG_D5, PEDFLAG_D6, PEDFLAG_D7,
    PEDFLAG_E0, PEDFLAG_E1, PEDFLAG_E2, PEDFLAG_E3, PEDFLAG_E4, PEDFLAG_E5, PEDFLAG_E6, PEDFLAG_E7,
    PEDFLAG_F0, PEDFLAG_F1, PEDFLAG_F2, PEDFLAG_F3, PEDFLAG_F4, PEDFLAG_F5, PEDFLAG_F6, PEDFLAG_F7,
    PEDFLAG_G0, PEDFLAG_G1, PEDFLAG_G2, PEDFLAG_G3, PEDFLAG_G4, PEDFLAG_G5, PEDFLAG_G6, PEDFLAG_G7,
    PEDFLAG_H0, PEDFLAG_H1, PEDFLAG_H2, PEDFLAG_H3, PEDFLAG_H4, PEDFLAG_H5, PEDFLAG_H6, PEDFLAG_H7,
    PEDFLAG_I0, PEDFLAG_I1, PEDFLAG_I2, PEDFLAG_I3, PEDFLAG_I4, PEDFLAG_I5, PEDFLAG_I6, PEDFLAG_I7,
    // clang-format on
};

// What the peds ask of the audio, the radar and the camera, which stand above them. The game sets
// them at start-up; an unset link answers as no audio (and no music of the player's own), no blips
// and a camera at the origin that looks ahead along +y in a plain following view, which takes no
// requests.
struct CPedLinks
{
    // An audio entity of the type for the owner: a handle, negative when none was made.
    int32_t (*createAudioEntity)(int32_t type, void* owner) = nullptr;
    void (*setAudioEntityActive)(int32_t handle, bool active) = nullptr;
    void (*destroyAudioEntity)(int32_t handle) = nullptr;
    // A sound event (0..165) with its parameter on an audio entity.
    void (*queueAudioEvent)(int32_t handle, int32_t event, float parameter) = nullptr;
    // Every radar blip of the kind (2 a ped's) that names the pool handle goes.
    void (*removeEntityBlips)(int32_t kind, int32_t handle) = nullptr;
    // The camera's position; the active view's mode; the look direction (0, 1, 2 the look
    // buttons, 3 ahead); the heading of the camera's forward axis in the entities' convention;
    // whether the player's aim is locked on a target by the camera.
    CVector (*getCameraPosition)() = nullptr;
    int16_t (*getCameraMode)() = nullptr;
    int32_t (*getCameraLookDirection)() = nullptr;
    float (*getCameraHeading)() = nullptr;
    bool (*isCameraTargetLocked)() = nullptr;
    // The camera drops the aiming view it was asked for.
    void (*clearCameraAimModeRequest)() = nullptr;
    // The player's own music can be played on the radio (station 9); the audio hears that the
    // player got into a vehicle.
    bool (*hasUserMusic)() = nullptr;
    void (*notePlayerEnteredVehicle)() = nullptr;
    // The audio hears that the player got out of a vehicle.
    void (*notePlayerLeftVehicle)() = nullptr;
    // A front-end sound event (the player's scoped and launching weapons).
    void (*queueFrontEndEvent)(int32_t event) = nullptr;
    // The camera is asked for an aiming view (CameraMode) at its next update; the locked target's
    // position for it; the sway of the first-person aiming views (0.1 steady .. 1.0).
    void (*setCameraAimModeRequest)(int16_t mode) = nullptr;
    void (*storeCameraAimPoint)(const CVector& point) = nullptr;
    void (*setCameraAimSway)(float sway) = nullptr;
    // The camera sees a sphere; the player is on a mission.
    bool (*isSphereVisibleToCamera)(const CVector& centre, float radius) = nullptr;
    bool (*isPlayerOnMission)() = nullptr;
    // The camera's crosshair pitch (radians) for the player's aim.
    float (*getCrosshairPitch)() = nullptr;
    // The camera's draw-distance factor (its level-of-detail scale; unset 1.0) and its smoothed
    // free height above (unset 20.0, the most it measures), for the ped's drawing.
    float (*getCameraDrawDistanceFactor)() = nullptr;
    float (*getCameraClearanceAbove)() = nullptr;
    // The camera's average movement per frame over its last frames (unset 0.0: standing), which
    // keeps the peds' comments quiet while it moves fast.
    float (*getCameraAverageSpeed)() = nullptr;

    // The calls, each answering as above while its link is unset.
    int32_t CreateAudioEntity(int32_t type, void* owner) const
    {
        return createAudioEntity ? createAudioEntity(type, owner) : kNoAudioEntity;
    }
    void SetAudioEntityActive(int32_t handle, bool active) const
    {
        if (setAudioEntityActive)
            setAudioEntityActive(handle, active);
    }
    void DestroyAudioEntity(int32_t handle) const
    {
        if (destroyAudioEntity)
            destroyAudioEntity(handle);
    }
    void QueueAudioEvent(int32_t handle, int32_t event, float parameter) const
    {
        if (queueAudioEvent)
            queueAudioEvent(handle, event, parameter);
    }
    void RemoveEntityBlips(int32_t kind, int32_t handle) const
    {
        if (removeEntityBlips)
            removeEntityBlips(kind, handle);
    }
    CVector CameraPosition() const { return getCameraPosition ? getCameraPosition() : CVector(); }
    int16_t CameraMode() const { return getCameraMode ? getCameraMode() : kPlainCameraMode; }
    int32_t CameraLookDirection() const { return getCameraLookDirection ? getCameraLookDirection() : kLookAhead; }
    float CameraHeading() const { return getCameraHeading ? getCameraHeading() : 0.0f; }
    bool IsCameraTargetLocked() const { return isCameraTargetLocked && isCameraTargetLocked(); }
    void ClearCameraAimModeRequest() const
    {
        if (clearCameraAimModeRequest)
            clearCameraAimModeRequest();
    }

    bool HasUserMusic() const { return hasUserMusic && hasUserMusic(); }
    void QueueFrontEndEvent(int32_t event) const
    {
        if (queueFrontEndEvent)
            queueFrontEndEvent(event);
    }
    void SetCameraAimModeRequest(int16_t mode) const
    {
        if (setCameraAimModeRequest)
            setCameraAimModeRequest(mode);
    }
    void StoreCameraAimPoint(const CVector& point) const
    {
        if (storeCameraAimPoint)
            storeCameraAimPoint(point);
    }
    void SetCameraAimSway(float sway) const
    {
        if (setCameraAimSway)
            setCameraAimSway(sway);
    }
    bool IsSphereVisibleToCamera(const CVector& centre, float radius) const
    {
        return isSphereVisibleToCamera && isSphereVisibleToCamera(centre, radius);
    }
    bool IsPlayerOnMission() const { return isPlayerOnMission && isPlayerOnMission(); }
    float CrosshairPitch() const { return getCrosshairPitch ? getCrosshairPitch() : 0.0f; }
    float CameraDrawDistanceFactor() const
    {
        return getCameraDrawDistanceFactor ? getCameraDrawDistanceFactor() : 1.0f;
    }
    float CameraClearanceAbove() const { return getCameraClearanceAbove ? getCameraClearanceAbove() : 20.0f; }
    float CameraAverageSpeed() const { return getCameraAverageSpeed ? getCameraAverageSpeed() : 0.0f; }
    void NotePlayerEnteredVehicle() const
    {
        if (notePlayerEnteredVehicle)
            notePlayerEnteredVehicle();
    }
    void NotePlayerLeftVehicle() const
    {
        if (notePlayerLeftVehicle)
            notePlayerLeftVehicle();
    }

    static constexpr int32_t kNoAudioEntity = -5;
    static constexpr int16_t kPlainCameraMode = 4;  // the on-foot following view
    static constexpr int32_t kLookAhead = 3;
};

// The point and radius of a go-to-point objective.
struct CPedObjectiveTarget
{
    CVector point;
    float radius = 0.0f;
};

class CPed : public CPhysicalEntity
{
public:
    static constexpr int kWeaponSlots = 13;
    static constexpr int kFlagBytes = 9;    // flag bytes A to I
    static constexpr int kNearbyPeds = 10;  // the nearest peds kept
    static constexpr int kPathPoints = 10;  // points of a grid path
    static constexpr int32_t kNoWeapon = 22;              // m_nPendingWeapon: none
    static constexpr int16_t kNoComment = 167;            // m_nLastComment, m_nQueuedComment: none
    static constexpr int16_t kUrgentComment = 97;         // the death cry, spoken before anything else
    static constexpr float kLookingAtEntity = 999999.0f;  // m_fLookHeading while m_pLookEntity is used
    static constexpr uint32_t kNoGetUpTime = 0xFFFFFFFF;  // m_nGetUpTime: not known yet

    // The scripts' range factors (1 at start): an objective test's distance of factor x 30.0, and
    // the radius of factor x 30.0 within which the ped code gathers nearby peds.
    static uint16_t objectiveRangeFactor;
    static uint16_t gatherRangeFactor;

    // ---- the record, in order ---------------------------------------------------------------------
    CVector m_avecGroundTriangle[3];          // the ground triangle of the last downward test
    uint8_t m_bGroundTriangleValid = 0;       // m_avecGroundTriangle may be reused
    float m_fDistanceSinceGroundTest = 0.0f;  // horizontal distance moved since it was stored
    uint8_t m_aPedFlags[kFlagBytes] = {};     // byte 0 is A; see ePedFlag
    ePedCreator m_nCreator = PED_CREATOR_RANDOM;
    int32_t m_nObjective = OBJ_NONE;  // eObjective
    // The objective waiting to be taken up: the one to go back to when the current one ends, or
    // one queued behind a running temporary objective; OBJ_NONE for none.
    int32_t m_nPendingObjective = OBJ_NONE;
    CEntity* m_pObjectiveEntity = nullptr;    // target of the objective (watched)
    CVehicle* m_pObjectiveVehicle = nullptr;  // vehicle of the objective (watched)
    CVector m_vecObjectivePoint;
    CPed* m_pLeader = nullptr;           // the ped this one follows (watched)
    int32_t m_nFormationType = 0;        // place kept around the leader, 0..8
    uint32_t m_nThreatMask = 0;          // ped-type bits this ped treats as threats
    CPed* m_pThreatEntity = nullptr;     // the ped found as a threat (watched)
    CVector2D m_vecEventPoint;           // x, y of the event found by the threat scan
    int32_t m_nEventKind = 0;            // the event reacted to in state 30
    CEntity* m_pDangerEntity = nullptr;  // a dead ped found near by the threat scan (watched)
    float m_fEventValue = 0.0f;
    // The clump's bone records by body-part id, filled when the model is assigned.
    CClumpBone* m_apBodyParts[PED_BODY_PART_COUNT] = {};
    int32_t m_nClipGroup = 0;                // the clip group of the ped's model
    CClipInstance* m_pActionClip = nullptr;  // the one-shot clip of the current action, or none
    // The root movement the clip system writes for the ped each frame (x and y; the clip system
    // writes a whole vector, so z is kept here too).
    CVector m_vecClipRootMove;
    CVector m_vecDoorOffset;          // offset used while lining up with a vehicle door
    CPedAimJoints m_aimJoints{this};  // head, torso and arm aiming
    CVector2D m_vecDetourPoint;       // x, y of the corner steered to around an obstacle
    // Game ms at which the current state's timed step ends; while falling, a count of frames
    // (values up to 1000 are counts, so the two meanings share it).
    uint32_t m_nStateTimer = 0;
    ePedState m_nPedState = PED_IDLE;
    ePedState m_nStoredState = PED_NONE;  // the state to go back to after a temporary one
    eGait m_nGait = GAIT_STILL;           // the gait wanted
    eGait m_nAppliedGait = GAIT_NONE;     // the gait whose clip SetMoveAnim started last
    eGait m_nStoredGait = GAIT_STILL;     // saved with m_nStoredState
    int32_t m_nAmbientAction = 0;         // kind of the ambient action in progress; 0 none
    uint32_t m_nAmbientActionTime = 0;    // game ms of the next ambient (idle) action
    CVector2D m_aPathPoints[kPathPoints];  // the grid path of state 11
    int16_t m_nPathPointCount = 0;
    int16_t m_nPathPointIndex = 0;
    int8_t m_nWanderDirection = 0;             // direction 0..7 of the path walk
    CPathNode* m_pPreviousPathNode = nullptr;  // the path node the ped came from
    CPathNode* m_pNextPathNode = nullptr;      // the path node the ped walks to
    float m_fHealth = 100.0f;
    float m_fArmour = 0.0f;
    int16_t m_nRouteId = 0;            // script route followed
    int16_t m_aRoutePoint[4] = {};     // place in the route and its step
    CVector2D m_vecMoveOffset;         // speed the ped adds to its own movement
    float m_fHeading = 0.0f;           // current heading, radians
    float m_fWantedHeading = 0.0f;     // heading the ped turns towards, radians
    float m_fTurnRate = 15.0f;         // heading change allowed per step
    int16_t m_nVehicleDoor = 15;       // door (car component id) used to get in or out
    int16_t m_nDetourCorner = 0;       // corner of an obstacle walked around (0 none, 1..4)
    CEntity* m_pStandingOn = nullptr;  // what the ped stands on this frame (watched)
    CVector m_vecStandingOnOffset;     // contact point relative to that entity's position
    CEntity* m_pLastGround = nullptr;  // the last entity found under the ped (watched)
    CVector m_vecSeekPoint;            // point to walk to
    CEntity* m_pSeekEntity = nullptr;  // entity to walk to or aim at (watched)
    CVehicle* m_pVehicle = nullptr;    // the vehicle the ped is in or entering (watched)
    uint8_t m_bInVehicle = 0;          // 1 while seated in m_pVehicle
    float m_fSeekRadius = 1.0f;        // arrival distance for m_vecSeekPoint
    uint8_t m_nAttractorKind = 0;      // kind of place the ped is drawn to (1 a pay phone)
    int16_t m_nAttractorIndex = 0;     // index of that place (-1 none)
    float m_fAttractorValue = 0.0f;
    uint32_t m_nAttractorTime = 0;         // game ms at which the use of the place ends
    int32_t m_nPedType = 0;                // ePedType
    CPedStats* m_pStats = nullptr;         // the personality record (SetPedStats)
    CVector2D m_vecFleePoint;              // x, y to run away from
    CEntity* m_pFleeEntity = nullptr;      // entity to run away from (watched)
    uint32_t m_nFleeEndTime = 0;           // game ms at which fleeing ends; 0 none
    CEntity* m_pObstacleEntity = nullptr;  // obstacle whose corner choice is held (watched)
    uint32_t m_nObstacleTime = 0;          // game ms until which that choice is held
    // The entity the ped was last knocked down by (read by the get-up step); the ped and it pass
    // through each other until their bounding spheres part.
    CEntity* m_pCollapseEntity = nullptr;
    uint8_t m_bCrossingFlag = 0;
    uint32_t m_nCrossingTime = 0;          // game ms at which m_bCrossingFlag is cleared again
    CRect* m_pRoamArea = nullptr;          // where a roaming ped (state 4) picks its points
    CWeapon m_aWeapons[kWeaponSlots];      // one slot per weapon type
    int32_t m_nPendingWeapon = kNoWeapon;  // weapon to make current after a vehicle action
    int8_t m_nCurrentWeaponSlot = 0;
    uint8_t m_nWeaponCount = 0;
    uint8_t m_nWeaponSkillFlag = 0;
    uint8_t m_nWeaponAccuracy = 60;
    CEntity* m_pAimTarget = nullptr;  // what the ped aims its weapon at
    CVector m_vecFallStartPoint;      // where the current fall began
    int32_t m_nFightMove = 0;
    uint8_t m_aFightBytes[3] = {};     // command strength, strike state, stop request
    CFire* m_pFire = nullptr;          // the fire burning on the ped, or none
    CEntity* m_pLookEntity = nullptr;  // what the head turns to (watched)
    float m_fLookHeading = 0.0f;       // heading the head turns to; kLookingAtEntity for an entity
    int32_t m_nWeaponModelId = -1;     // the model in the right hand; -1 none
    uint32_t m_nWaitTime = 0;          // game ms at which state 15 ends
    uint32_t m_nGetUpTime = 0;         // game ms at which a knocked-down ped gets up
    uint32_t m_nKnockDownTime = 0;     // game ms at which shotgun pellets last knocked the ped down
    uint32_t m_nLookTimer = 0;         // no new look target before this game ms
    uint32_t m_nChatTime = 0;
    uint32_t m_nAttackTimer = 0;     // earliest game ms of the next attack or fight move
    uint32_t m_nShootTimer = 0;      // earliest game ms of the next shot
    uint32_t m_nDecisionTime = 0;    // next game ms a non-player may decide something new
    uint32_t m_nObjectiveTimer = 0;  // timing of the current objective
    uint32_t m_nDuckTime = 0;        // game ms at which ducking ends
    uint32_t m_nCoverTime = 0;       // timing of the cover and attack reactions
    // A live ped's bloody-footprint budget; a dead ped's game ms of death.
    uint32_t m_nBloodyFootprints = 0;
    uint8_t m_nStuckFrames = 0;              // frames in a row wanting to move but hardly moving, 0..50
    uint8_t m_bBloodPoolPlaced = 0;          // the dead ped's permanent blood pool is placed
    int8_t m_nLostLimb = -1;                 // body part of a severed limb that bleeds; -1 none
    CPed* m_apNearbyPeds[kNearbyPeds] = {};  // nearest first; entries may be null
    uint16_t m_nNearbyPedCount = 0;
    uint8_t m_nLastHitPart = 255;    // kind of the last damage taken
    uint32_t m_nCommentTime = 0;     // game ms at which the last comment was spoken
    uint32_t m_nCommentEndTime = 0;  // earliest game ms of the next comment
    int16_t m_nLastComment = kNoComment;
    int16_t m_nQueuedComment = kNoComment;
    CPedObjectiveTarget m_vecObjectiveTarget;
    // Fields the later steps use beyond the table above.
    uint32_t m_nCatchUpTime = 0;      // no unseen catch-up with the leader before this game ms
    uint32_t m_nCoverSearchTime = 0;  // next game ms the ped looks for cover
    uint8_t m_bGoingToCover = 0;
    uint8_t m_bAtCover = 0;
    uint8_t m_bNoAim = 0;              // at cover, the ped does not aim
    uint8_t m_bSlideIntoBoat = 0;      // lines up with a boat's seat as with a car door
    uint8_t m_bHoldsDriverDoor = 0;    // this ped reserved its vehicle's driver door
    float m_fDoorHeight = 0.0f;        // how far the door's point lies above the ped's start
    CVehicle* m_pCoverVehicle = nullptr;  // the car whose cover place this ped takes (watched)
    uint32_t m_nLeaveVehicleTime = 0;  // game ms before which the ped stays in its vehicle
    // A coach driver displaced by a ped getting in: it leaves without taking the door.
    uint8_t m_bNotToBeDisturbed = 0;
    uint8_t m_bLeavingCoach = 0;
    uint8_t m_bRoadBlockExempt = 0;    // a road-block officer: not removed by distance
    bool announcedToReplay = false;    // the replay buffer has announced this ped
    CPed* m_pFightOpponent = nullptr;  // the ped this one fights, or null
    bool m_bRecentlyFired = false;     // set by every shot of the ped's weapon
    uint8_t m_bRunFromFire = 0;        // cleared when the ped catches fire
    // Bits 0 and 1: the ped shoots at vehicles; a shot into a vehicle that is not its target
    // clears bit 0 and pauses the attack on vehicles until m_nVehicleAttackPauseTime.
    uint8_t m_nVehicleAttackFlags = 0;
    uint32_t m_nVehicleAttackPauseTime = 0;

    // ---- construction and the pool ------------------------------------------------------------
    // Idle with gait still, 100 health, unarmed, counted by the population, with an audio entity;
    // not in the world yet.
    explicit CPed(int32_t pedType);
    // Out of the world and off the radar, out of its vehicle, its fire put out, uncounted, its
    // audio entity released.
    ~CPed() override;

    // A record of the ped pool, or null when the pool is full.
    static void* PoolNew();
    // The record of a saved handle, marked used; null when the slot lies outside the pool.
    static void* PoolNewAtIndex(PoolHandle handle);
    static void PoolDelete(void* ped);
    static void* operator new(std::size_t) noexcept { return PoolNew(); }
    // Construction in a record already taken (see PoolNewAtIndex).
    static void* operator new(std::size_t, void* slot) noexcept { return slot; }
    static void operator delete(void* ped) { PoolDelete(ped); }

    // Sets up the ped code: ped types, fist-fight moves, door clip offsets; level load and after a
    // saved game is read. Shutdown undoes it.
    static void Initialise();
    static void Shutdown();
    static void SetLinks(const CPedLinks& links);
    static const CPedLinks& GetLinks() { return sLinks; }

    // ---- virtual operations, in slot order ----------------------------------------------------
    // The model and everything that depends on it: the clump's clip data and the body parts on
    // its bone frames, the personality and turn rate, the clip group and its "idle_stance".
    void AssignModel(int32_t model) override;
    // One frame of logic (PedLogic.cpp).
    void StepLogic() override;
    // Teleports the ped: out of the world, to the point, off the ground, its timed state and
    // detour ended and its last impact forgotten, back into the world. The speeds stay.
    void MoveTo(float x, float y, float z) override;
    // Lit by the scene and the point lights that reach the ped.
    bool ApplyDrawLighting() override { return ApplyBodyLighting(); }
    void ClearDrawLighting(bool lit) override { ClearBodyLighting(lit); }
    // Before the frame (PedRender.cpp): the ped's shadow, the blood of a severed limb and rain
    // splashing on the head and shoulders of an upright ped near the camera.
    void PrepareDraw() override;
    // A ped seated in a vehicle (not getting out or pulled out) is drawn only with flag C2 and
    // within 25 times the camera's draw-distance factor; every other ped is drawn as an entity.
    void Draw() override;
    // Takes the ped out of play (PedIdleFall.cpp).
    void MarkForDeletion() override;
    // The ped's own collision response: keeps it standing 1.04 above the ground under it, notes
    // what carries it, takes the damage of a landing, then the contacts of the two collision
    // models, their number (PedCollision.cpp).
    int32_t CollideWithEntity(CEntity* other, CCollisionPoint* points) override;
    // Starts or blends the clip of the gait (PedMovement.cpp).
    virtual void SetMoveAnim();

    // ---- the record ---------------------------------------------------------------------------
    // The ped's clump, or null while its render object is none or no clump.
    kit::Clump* GetClump() const;
    // m_pStats = personality record `index`; for an index outside 0..34 the record of defaults,
    // which is traced once for the ped's model.
    void SetPedStats(int32_t index);
    // Drops the current behaviour; only in control or dead.
    void ClearAll();
    // While a replay plays, the live peds are set aside: SetAside lets go of the ped's audio
    // entity and its render object (the clump with its clips and the weapon in its hand); every
    // field of the record stays, the hand weapon's model id too. PutBack builds the render object
    // of the model again (the body parts found on its bones), hangs the weapon again and makes a
    // new active audio entity; it starts no clip and changes no other field. The model must be
    // loaded.
    void SetAside();
    void PutBack();

    bool TestPedFlag(ePedFlag flag) const { return (m_aPedFlags[flag >> 3] & (1u << (flag & 7))) != 0; }
    void SetPedFlag(ePedFlag flag, bool on = true)
    {
        const uint8_t bit = static_cast<uint8_t>(1u << (flag & 7));
        m_aPedFlags[flag >> 3] =
            static_cast<uint8_t>(on ? m_aPedFlags[flag >> 3] | bit : m_aPedFlags[flag >> 3] & ~bit);
    }
    void ClearPedFlag(ePedFlag flag) { SetPedFlag(flag, false); }

    // A watched pointer field of the ped takes the entity: the field becomes null when the entity
    // is deleted (the watch is registered when the entity is not null).
    template <class T> void Watch(T*& field, T* entity)
    {
        field = entity;
        if (entity)
            entity->WatchPointer(reinterpret_cast<CEntity**>(&field));
    }

    // ---- state predicates ---------------------------------------------------------------------
    // True for the four player ped types.
    bool IsPlayer() const { return m_nPedType >= PEDTYPE_PLAYER1 && m_nPedType <= PEDTYPE_PLAYER4; }
    // A state up to 34, flags B3 and B4 clear and some health left.
    bool IsInControl() const
    {
        return m_nPedState <= PED_STATE_34 && !TestPedFlag(PEDFLAG_B3) && !TestPedFlag(PEDFLAG_B4) && m_fHealth > 0.0f;
    }
    bool IsOnFootState() const { return m_nPedState <= PED_STATE_40; }
    // On the ground: knocked down, diving away, dying or dead.
    bool IsKnockedDown() const
    {
        return m_nPedState == PED_FALL || m_nPedState == PED_DIVE || m_nPedState == PED_DYING ||
               m_nPedState == PED_DEAD;
    }
    // A state up to 34 that is none of 2, 12, 16, 17, 22 and 31.
    bool CanStorePreviousState() const;
    // None of the states 48, 49, 50, 52, 53 and 56.
    bool IsNotDeadOrEntering() const;
    // A state in which the ped may be turned to any heading at once: 0, 1, 8, 9, 16, 17, 22, 35.
    bool IsInFreeTurnState() const;
    // False in a vehicle or for a mission ped; true for the others.
    bool CanBeDeleted() const { return !m_bInVehicle && m_nCreator != PED_CREATOR_MISSION; }

    // Flag A0: stood on ground found by this frame's collision response; A1: in the previous frame.
    bool IsStanding() const { return TestPedFlag(PEDFLAG_A0); }
    bool WasStanding() const { return TestPedFlag(PEDFLAG_A1); }
    // Flag H2: passing through the ped's collapse entity does not mark the collision step as
    // passed through. Nothing sets it yet.
    bool PassesWithoutMark() const { return TestPedFlag(PEDFLAG_H2); }

    // ---- the logic step's own operations (PedLogic.cpp) ---------------------------------------
    // Remembers the state (and raises the stored gait) so that a temporary state can return.
    void StorePreviousState();
    // Leaves a temporary state for the stored one, or idles or wanders without one.
    void ReturnToStoredState();
    // The wander direction 0..7 that faces along a heading.
    static int8_t WanderDirectionForHeading(float heading);

    // ---- gait, turning and walking (PedMovement.cpp, the walk cycle in PedWalk.cpp) ----------
    // The gait wanted; SetMoveAnim starts its clip.
    void SetGait(eGait gait) { m_nGait = gait; }
    // Every clip but the partial ones (flag 0x10) stops, and plays on again.
    void PauseAnims();
    void ResumeAnims();
    // The turn towards m_fWantedHeading by at most the turn rate, the clips' root movement turned
    // into m_vecMoveOffset, and the player's strafing.
    void UpdateHeading();
    // The matrix faces m_fHeading (in control, not while a replay plays).
    void ApplyHeading();
    // The move speed takes the walk on the ground, a slope too steep to climb, or the carrier.
    void ApplyGroundMotion();
    // Footsteps, bloody footprints, dust, rain splashes and spray.
    void UpdateWalkCycle();
    // The player's heading plus the walk stick's direction, wrapped (the stick's direction kept in
    // m_fStrafeAngle); 0.0 for any other ped.
    float GetStrafeHeading(float heading);
    // The side (0 front, 1 left, 2 back, 3 right) of the ped to which a horizontal vector points,
    // by the ped's heading; 0 for a vector or heading that is not finite.
    int32_t GetLocalDirection(float x, float y) const;

    // ---- nearby peds, threats and decisions (PedNearby.cpp) -----------------------------------
    // The logic step's first call: every 16th frame (spread over the peds by their random seed) the
    // ten nearest peds within 30.0 across the ground that are not seated in a vehicle, nearest
    // first, from the sectors around the ped; on the other frames only the entries that are no
    // longer live peds or have gone beyond 30.0 leave the list.
    void UpdateNearbyPeds();
    // Takes the ped out of this ped's nearby list at once (a ped going away takes itself out of
    // the players' lists, which the camera reads between their updates).
    void ForgetNearbyPed(const CPed* ped);
    // Sorts list[first..last] by 3D distance from this ped, nearest first.
    void SortPedsByDistance(CPed** list, int32_t first, int32_t last) const;
    // The other ped lies ahead (not behind the ped's facing) within 40.0 across the ground, and no
    // building stands between the point 1.0 above this ped and it.
    bool CanSeePed(const CPed* other) const;
    // What the ped should react to, by its threat mask: an explosion near by (kFlagExplosion, the
    // event's point in m_vecEventPoint), gunfire (kFlagGun, or for a gang member the shooter's type
    // bit; the shooter in m_pThreatEntity), a ped that died within 20.0 (kFlagDeadPeds, the dead
    // ped in m_pDangerEntity), else the nearest visible threatening ped within 60.0 among the
    // nearby peds and the drivers of up to six vehicles within 20.0, in m_pThreatEntity (null for
    // none). That last answer is the type bit of the last threatening candidate, seen or not: act
    // on m_pThreatEntity, never on the bit alone. 0 for nothing.
    uint32_t ScanForThreats();
    // The spontaneous decisions of a ped in control without objective that is no mission ped: a
    // look about, then a criminal's car theft or punch, a chat with a wandering partner, a
    // prostitute's approach to a car, a civilian's wait at a model 113 vehicle.
    void DecideCivilianAction();
    // Whether two peds may chat or walk together: never on a marked path link or on surface 1;
    // always of one type; never a criminal with another type; any two peds of no gang.
    bool IsSameGroupAs(const CPed* other) const;

    // ---- weapon slots (PedWeapons.cpp) --------------------------------------------------------
    // Slot i holds weapon type i while its type field is i. A type outside 0..12 has no slot and is
    // refused (traced) by every operation below, which then changes nothing; negative ammunition
    // counts as none.
    static bool IsWeaponSlot(int32_t type);
    bool HoldsWeapon(int32_t type) const;
    // Puts the weapon into its slot: a weapon held gains the rounds (its total at most 99999) and
    // a full clip, another is set up with them and counted; a slot out of ammunition is ready
    // again. The slot, or -1 when refused.
    int32_t GiveWeapon(int32_t type, int32_t ammo);
    // The same without the cap (the total saturates) or, for SetAmmo, with the total set.
    void AddAmmo(int32_t type, int32_t ammo);
    void SetAmmo(int32_t type, int32_t ammo);
    // The weapon's slot while the ped holds it, else -1.
    int32_t GetWeaponSlot(int32_t type) const;
    // Makes a weapon held current, its model in the hand in place of the old one's.
    void SetCurrentWeapon(int32_t type);
    // Unarmed with every slot empty (the count 1).
    void ClearWeapons();
    // A new instance of the model (an atomic) hangs on the right hand, in the ped's clump;
    // nothing for -1, a model that is not loaded or without a hand.
    void AddWeaponModel(int32_t model);
    // Every atomic with a model on the right hand leaves the clump and is destroyed.
    void RemoveWeaponModel(int32_t model);
    // Clip end handler: the rude gesture ("FUCKU") ended, the unarmed ped's hand model goes.
    static void OnWeaponClipEvent(CClipInstance* clip, void* data);
    // The first loaded gun (Colt45, Uzi, shotgun, AK47, sniper rifle, rocket launcher or flame
    // thrower) of the 13 slots becomes current; without one Unarmed, and false.
    bool SelectWeaponWithAmmo();

    // ---- looking and aiming (PedLookAndAim.cpp) -----------------------------------------------
    // Once m_nLookTimer has passed: looks at the entity (watched), with the hold option.
    void SetLookAtEntity(CEntity* entity, bool hold);
    // Once m_nLookTimer has passed: the look ends `ms` from now.
    void HoldGazeFor(uint32_t ms);
    // Once m_nLookTimer has passed: the head turns to the heading, with the hold option.
    void SetLookAtHeading(float heading, bool hold);
    // When looking: the head returns, and no new look target is taken for 2000 ms (the player)
    // or 4000 ms (any other ped); the look states end.
    void ClearLookAt();
    // Aims at the heading, or at the entity (watched, looked at too); the arms take part with a
    // weapon that aims with them.
    void SetAimHeading(float heading);
    void SetAimEntity(CEntity* entity);
    // When aiming: the torso returns, the arms leave the aim; the player's aim pitch is zeroed.
    void ClearAim();
    // The per-frame steps (flags A4, A6, A7, B0): the head turns to the look target, ending the
    // look at its timer or, without hold, once turned (a gesture may follow); the head returns;
    // the torso and arms turn to the aim (B1 when reached); the torso returns.
    void UpdateLook();
    void UpdateLookReturn();
    void UpdateAim();
    void UpdateAimReturn();

    // ---- walking around obstacles (PedObstacles.cpp) ------------------------------------------
    // A ped that walks, runs or sprints into the obstacle steers round its collision box, grown by
    // 0.35: to the corner on the side it should pass (m_vecDetourPoint, m_fWantedHeading) until
    // m_nStateTimer, the time growing with the distance. Before a vehicle the four corners are
    // probed for other things in the way and the choice (m_nDetourCorner) is kept for 512..767 ms
    // for that vehicle (m_pObstacleEntity, m_nObstacleTime); a ped going to a vehicle's door
    // (objectives 14, 15, 28 on m_pSeekEntity, door 15, 16, 11 or 12) passes on the door's side.
    // A ped that is no mission ped runs from a phone booth for 5000 ms instead. Nothing for an
    // obstacle without a collision model.
    void WalkAroundObstacle(CEntity* obstacle);

    // ---- water (PedWater.cpp) -----------------------------------------------------------------
    // Early in every logic step: for a ped not seated in a vehicle, the water's lift and the
    // in-water flags (none for a ped standing in a boat), climbing out onto land within 5.0 with
    // flag H4 (15.0 damage above 20.0 health), sinking and drowning (damage kind 20), the splash
    // of a ped falling in (audio event 143) and, for every ped, the ripples and the foam that the
    // shared timers hold, where there is water.
    void ProcessWater();
    // The ripple and foam timers of the last splash, shared by all peds (game ms, 0 idle); each
    // is consumed once. Both 0 after Initialise and Shutdown.
    static uint32_t GetRippleTime() { return sRippleTime; }
    static uint32_t GetFoamTime() { return sFoamTime; }

    // ---- objectives (PedObjectives.cpp; the objective step in PedObjectiveStep.cpp) ----------
    // GetNextRoutePoint's answer past a route's end.
    static constexpr int16_t kNoRoutePoint = -1;
    // 13, 14, 15 and 26: objectives that interrupt the one the ped had.
    static bool IsTemporaryObjective(int32_t objective);
    // The objective timer runs out `ms` from now, unless it is running already; 0 stops it.
    void SetObjectiveTimer(uint32_t ms);
    // Remember the current objective in the pending one when it is worth going back to: after
    // any replacement, and after a temporary objective given on an entity.
    void StorePreviousObjective();
    void StorePreviousObjectiveForVehicle(int32_t newObjective);
    // The giving operations. Each refuses (traced) an objective outside 0..34 and leaves dying
    // and dead peds alone; an objective queued already, or the running one given again with the
    // same data, changes nothing. Behind a running temporary objective the new one is queued.
    // GiveObjective: objectives without a target; 0 clears the objective (and the pending one),
    // unless the ped, not in control, is getting into or out of a vehicle: then it wanders again
    // once back in control.
    void GiveObjective(int32_t objective);
    // Objectives with a ped or vehicle target. A null target (the handle of a removed ped), the
    // ped itself and a target of the wrong kind are refused.
    void GiveObjectiveOnEntity(int32_t objective, CEntity* target);
    // Objective 6, whose second argument is the time in ms to wait before leaving.
    void GiveObjectiveOnEntity(int32_t objective, uint32_t ms);
    // Objectives 3 (guard radius 5.0) and 20-22 (arrival within 0.5); another objective is placed
    // without data.
    void GiveObjectiveToPoint(int32_t objective, float x, float y, float z);
    void GiveObjectiveToPointWithRadius(int32_t objective, float x, float y, float z, float radius);
    // Objective 27 on the route; a route without points is refused (traced).
    void GiveObjectiveFollowRoute(int32_t objective, int16_t routeId, int16_t routeMode);
    // Starts objective 27 directly at the route's first point: the point after it is sought next
    // (a route with nothing after its first point is done at once, D6 and D7).
    void SetFollowRoute(int16_t routeId, int16_t routeMode);
    // The route-table index of the next point to walk to, or kNoRoutePoint (the route is done).
    int16_t GetNextRoutePoint();
    // True, with the route moved on by a point, when the ped stands within the radius of
    // m_vecObjectivePoint across the ground.
    bool HasReachedRoutePoint(float radius);
    // Drops the objective: at once in control or seated (a seated passenger is then told to get
    // out), else once the ped is back in control (flag H3).
    void ClearObjective();
    // The ending objective gives way to the remembered one.
    void RestorePreviousObjective();
    // The ped to follow (watched), or none.
    void SetLeader(CPed* leader);
    // Drops the leader; a ped in control then stops its objective and idles or wanders.
    void ClearLeader();
    // The follow-the-leader step, run first by the objective step.
    void FollowLeader();
    // The objective's per-frame step.
    void PursueObjective();
    // The next attack (or shot) no sooner than `ms` from now (after the next shot), unless its
    // timer is running already.
    void SetAttackTimer(uint32_t ms);
    void SetShootTimer(uint32_t ms);
    // Turns the body a fifth of the way towards m_pLookEntity (or m_fLookHeading); true when it
    // faces it within 0.05 already.
    bool TurnTowardsLookTarget();
    // True when the heading towards the entity lies within the tolerance of m_fHeading.
    bool IsFacingPoint(const CEntity* entity, float tolerance) const;

    // ---- wandering and path walking (PedWander.cpp) -------------------------------------------
    // Starts a wander walk (state 5) in the direction (taken modulo 8) from the first node the
    // footpath graph gives, turning the direction on while it gives none: from 0 up to a random
    // stop 1..6, from any other through all eight. True when a node was found; a ped not in
    // control only keeps the direction for the logic step (flag G3), one that must stay put idles.
    bool StartWanderPath(int32_t direction);
    // State 5: seeks the next node; there, one time in ten turns left and one in ten right, picks
    // the next node (the way back only when there is no other), waits at a crossing, scratches its
    // head before turning back, and stops with a report when the graph gives no way on at all.
    void SetWanderPath();
    // The player walks a grid path of at most 7 points to the point (state 11); false when the
    // point lies within 2.0, the ped is not the player, already walks one, or no path was found.
    bool StartPathWalk(const CVector& point);
    // State 11: seeks the current point; the walk ends once the index reaches the count.
    void StepPathWalk();
    // The grid path has points and its index has not passed their count.
    bool HasGridPathPoints() const;
    // State 4: seeks the point, idles there and now and then picks a new point in m_pRoamArea
    // (none without a rectangle); then turns a little away from vehicles and objects it touches.
    void StepRoam();
    void NudgeAwayFromObstacles();
    // A walking ped whose temper does not win over its fear steps aside (a turn of pi / 4) for the
    // nearest ped standing 1.25 ahead when it is of a type this ped's type avoids, and looks at it.
    void SidestepPedAhead();

    // ---- seeking and fleeing (PedSeekFlee.cpp) ------------------------------------------------
    // In control and not told to stay put: runs from the point for `ms` (state 8).
    void SetFleeFromPosition(const CVector2D& point, uint32_t ms);
    // In control and not told to stay put: runs from the entity (state 9), for `ms` or, with 0,
    // without end.
    void SetFleeFromEntity(CEntity* entity, uint32_t ms);
    // The flee step (states 8, 9 and 32), from the point the state switch filled in gFleeTarget:
    // its end (put off by 5000 ms while an entity fled from is within 30.0), the walk along the
    // footpaths away from it (flag D5), else the run straight away from it, the turn from a drop
    // ahead and the turn along an obstacle.
    void Flee();
    // Out of fleeing: the stored state, flag D5, m_nChatTime and m_nFleeEndTime cleared.
    void EndFlee();
    // In control: walks to the point (state 6), arriving within the radius; the same point again
    // in state 6 changes nothing.
    void SetSeekPosition(const CVector& point, float radius);
    // In control: walks to the entity (state 7), arriving within the radius.
    void SetSeekEntity(CEntity* entity, float radius);
    // One step towards m_vecSeekPoint: true once within the arrival radius of it across the ground
    // (beside a vehicle standing on the point, one frame in eight, the vehicle's reach). Not there
    // yet, it picks the gait, turns to the point or its detour point, standing to turn round.
    bool Seek();
    // Idle, drawn to no place any more.
    void StopSeeking();

    // ---- ambient actions (PedAmbient.cpp) -----------------------------------------------------
    // A ped in control starts the kind (1..20) with an optional duration in ms (without one, the
    // kind's own time; a negative one counts as 0), the running kind ended first through its
    // after-the-time branch; any other kind stops the action and gives the turn rate back.
    void SetAmbientAction(int32_t kind, const int32_t* duration = nullptr);
    // The per-frame step while m_nAmbientAction is non-zero: the kind's branch, the turn rate back
    // once the action has ended; a dying or dead ped's action stops.
    void StepAmbientAction();
    // Clip end and delete handler (number 5): the action's time is up now, so its after-the-time
    // branch runs at once. A clip being deleted is not touched by that branch.
    static void AmbientActionEndCB(CClipInstance* clip, void* data);
    // The turn rate back to the personality's; as a clip handler (`data` the ped) too.
    void ResetTurnRate();
    static void ResetTurnRateCB(CClipInstance* clip, void* data);
    // Kinds 17 and 18: facing the gunman while he aims, then flight or attack.
    void StepHandsUpBeforeGunman();

    // ---- idling, falling, dying and jumping (PedIdleFall.cpp) ---------------------------------
    // Idle (state 1, gait still) unless in state 1, 21 or 9; without an ambient action in
    // progress the first idle clip is due 2 to 4 s from now.
    void GoIdle();
    // State 1: out of the way of a door someone gets out of, the armed idle clip now and then.
    void StepIdle();
    // State 15: stands still until m_nWaitTime, then takes up what it did.
    void StepWait();
    // Knocked down (state 36) with the clip, in control (or, forced, alive); it gets up the time
    // in ms and the clip's length later (kNoGetUpTime: when something gets it up).
    void StartFall(uint32_t time, int32_t clip, bool force);
    // State 36: gets up once m_nGetUpTime has passed.
    void StepFall();
    // Gets up (state 37), also its step: dies with too little health, stays down while a vehicle
    // lies on it (and is hurt), else plays the get-up clip.
    void SetGetUp();
    // The fall test: no ground within reach below the ped.
    bool HasNothingBelow();
    // Into free fall (flag B3), out of an attack or a fight.
    void StartFalling();
    // In the air: the falling clip on a long drop, the landing near the ground.
    void UpdateFalling();
    // The end of a free fall, with the landing clip of a short or a long drop.
    void Land();
    // Dies with the clip (CLIP_NONE for none), blended in at the rate and played at the speed
    // (state 48); the player who cannot be hurt does not die.
    void SetDying(int32_t clip, float blendDelta, float speed);
    // Dead (state 49): no collision, no weapon in the hand, the events of a death.
    void BecomeDead();
    // Jumps (state 35) with the launch clip; nothing seated or facing into a steep slope.
    void SetJump();
    // Clip end handlers (`data` is the ped): the death clip ended; the launch clip ended (the
    // take-off, or a cower when something blocks it); the cower of a blocked jump ended; the
    // player's jump landing ended.
    static void DyingClipCB(CClipInstance* clip, void* data);
    static void JumpLaunchCB(CClipInstance* clip, void* data);
    static void JumpBlockedCB(CClipInstance* clip, void* data);
    static void JumpLandEndCB(CClipInstance* clip, void* data);

    // ---- evasion, chatting and watching (PedEvasion.cpp) --------------------------------------
    // Steps aside from the entity (mode 0 seen, 1 warned, 2 cower): state 31.
    void SetEvasiveStep(CEntity* entity, int32_t mode);
    // Out of the way of a fast vehicle or a shot, in control with flag C1: mode 0 warns the player
    // (its dive window) and makes another ped put its hands up (state 31) or dive towards the
    // entity (state 39), one seen behind only 1 time in 8; any other mode (and a car's horn for
    // any ped but the player) dives across the entity's path. A policeman dodging the player's car
    // charges the player.
    static constexpr int32_t kEvadeDive = 1;
    void EvadeEntity(CEntity* entity, int32_t mode);
    // Clip end handler of the evasion clips: after the dive the ped lies down to get up a quarter
    // turn on; after the others it takes up what it did.
    static void EvadeClipCB(CClipInstance* clip, void* data);
    // States 2 and 3: the look itself turns the head; nothing more.
    void StepLook();
    // Chats with the partner for `ms` (state 20, gait still), looking at it; the state before is
    // stored unless the ped chats already. Nothing without a partner.
    void SetChat(CPed* partner, uint32_t ms);
    // State 20: turns to the partner, listens or talks in turn, and ends the chat when its time is
    // up (no new chat for 30 s) or the partner stops chatting (taking on whom the partner turned to
    // attack or flee).
    void StepChat();
    // Out of state 20: the talk clip out, the look cleared, the stored state.
    void EndChat();
    // A male civilian looks at the first nearby female civilian in front of it within 10.0 who is
    // more attractive than itself; the next look is 4 s (a look) or 10 s off.
    void LookAtNearbyFemale();
    // Looks at the dearest vehicle within 10.0 (not its own) when it is worth more than 40000;
    // the next look is 10 s off.
    void LookAtValuableVehicle();
    // One frame in eight, outside a chat's pause: the first marked place of the scenery within 8.0
    // that is likely enough is looked along, or walked to as an event reaction (types 0 and 1);
    // true when the reaction started.
    bool LookForAttractions();
    // The threat scan's event lookups: the nearest explosion (its entity the danger, flag D1) or
    // fire, cleared from the list, its x and y in `point`; the nearest gunshot's shooting ped;
    // the nearest dead ped (flag D1).
    bool FindExplosionOrFireEvent(CVector2D& point);
    CPed* FindShooterEvent();
    CPed* FindDeadPedEvent();
    // Leaves the look states 2 and 3 for the stored state.
    void EndLookState();
    // ---- pay phones, events and soliciting: the steps the civilians run (PedEvasion.cpp,
    // PedReactions.cpp, PedSeekCar.cpp) -------------------------------------------------------
    // State 18: stands and turns a fifth of the rest towards the phone of m_nAttractorIndex each
    // frame; within 0.75 degrees it idles, the call lasting 10 s, and the answer is true.
    bool StepFacePhone();
    // State 19: once the call's time has passed the ped idles, the phone is free again and
    // m_nAttractorIndex -1: true. An index that names no phone frees none.
    bool StepUsePhone();
    // A ped in control that is no mission ped reacts to an event of the kind at (x, y) within the
    // radius for `duration` ms (state 30, the state before stored); kinds below 18 cower
    // (PedReactions.cpp).
    void SetEventReaction(int32_t kind, float x, float y, float radius, uint32_t duration, float value);
    // State 28: talks at the door of m_pObjectiveVehicle until m_nChatTime, then follows its
    // driver when the player has more than 100, else lets the car go; a car driven off breaks
    // the talk off.
    void StepSolicit();

    // ---- queries and seating (PedQueries.cpp) -------------------------------------------------
    // Ped types 7 to 15.
    bool IsGangMember() const { return m_nPedType >= PEDTYPE_GANG1 && m_nPedType <= PEDTYPE_GANG9; }
    // The ped is a used record of the ped pool that stands in the world's sector lists, or is the
    // player in focus. Safe for a pointer that names no live ped (null, freed, never pooled): the
    // address is checked against the pool's slots before anything of the ped is read.
    static bool IsPointerValid(const CPed* ped);
    // The line 1.0 ahead along the heading meets no building or object.
    bool IsWayAheadClear() const;
    // Puts the seated ped in its seat of m_pVehicle (front, back, mirrored, sideways in a van);
    // with flag C3 set while a getting-in clip plays, lines it up with the door instead.
    void PlaceInVehicleSeat();
    // Seats the ped in the vehicle at once (state 44): as the driver for objective 15, in the first
    // free of passenger seats 0 to 3 for 14 (counted), in no seat otherwise.
    void WarpIntoVehicle(CVehicle* vehicle);
    // A seated driver may drive off: no friend of its type near by is getting in as a passenger
    // of the same vehicle (checked once a second).
    bool IsDoneWaitingForPassengers();
    // The radio taste row 0..9 of a ped model.
    static int32_t GetRadioTasteRow(int32_t model);
    // A new driver that is not a player tunes its vehicle to a station of its taste.
    void ChooseRadioStation();

    // ---- getting into vehicles and jacking (PedEnterVehicle.cpp) -------------------------------
    // The bit of a door code in a vehicle's doors-in-use masks: door 15 gives 1, 16 gives 2, 11
    // gives 4, 12 gives 8, any other none (Ped.cpp).
    static uint8_t DoorBit(int16_t door);
    // Gives up getting in at any point: the clip stops, the driver door's reservation (when this
    // ped took it), the count of peds getting in and the door's bit are given back, the ped
    // collides again with its weapon in hand and goes idle (a dying or dead one lets its clip
    // blend out); a vehicle left waiting cruises at 17 again.
    void AbortVehicleEntry();
    // Gets into the vehicle at the door of m_nVehicleDoor: refused (gait still) while the ped is
    // not in control or has no health, the door is in use or being left, the driver door is
    // reserved, the door is neither ready nor fully open, or a clip is current; a crane's vehicle
    // sends the ped back to what it did.
    void EnterVehicleAtDoor(CVehicle* vehicle);
    // Starts getting in at the door (state 52): the weapon put away (the player's Uzi taken up),
    // the door taken, the ped out of collision, lining up from where it stands; a boat is dropped
    // into ("DRIVE_BOAT"), a door is aligned with first (the high variant above 4.4) and a driven
    // vehicle waits.
    void SetEnterVehicle(CVehicle* vehicle, int16_t door);
    // Pulls the sitting occupant behind m_nVehicleDoor out to get in (state 50), unless refused
    // (see PedEnterVehicle.cpp); true when the jack started.
    bool TryJackVehicle(CVehicle* vehicle);
    void SetJackVehicle(CVehicle* vehicle);
    // The occupant is being pulled out at the door, quickly or not (state 51).
    void SetBeingPulledOut(CVehicle* vehicle, int16_t door, bool quick);
    // Walks to the boat's seat to board it (state 25); nothing when it is walking to one already
    // or the boat has a driver.
    void SetSeekBoat(CVehicle* boat);
    // The per-frame steps: the door following the ped's clip and the line-up (states 50 and 52);
    // being pulled out (51); walking to a driverless boat's seat (25).
    void OpenVehicleDoorStep();
    void StartBeingJacked();
    void SeekBoat();
    // The clip ends of the chain (`data` is the ped): lined up, the door opened (or found
    // locked), the occupant pulled out, got in, the door closed; the pulled-out ped's landing
    // after a quick and a normal jack; the seated driver's roll clip.
    static void DoorAlignedCB(CClipInstance* clip, void* data);
    static void DoorOpenedCB(CClipInstance* clip, void* data);
    static void OccupantPulledOutCB(CClipInstance* clip, void* data);
    static void GotInCB(CClipInstance* clip, void* data);
    static void DoorClosedCB(CClipInstance* clip, void* data);
    static void QuickJackedCB(CClipInstance* clip, void* data);
    static void JackedCB(CClipInstance* clip, void* data);
    static void RollDoorCB(CClipInstance* clip, void* data);

    // ---- seat and leave-vehicle steps (PedSeatSteps.cpp) ---------------------------------------
    // The leave-vehicle step: the end of a get-out clip (`data` is the ped), also run directly.
    // The ped stands beside its vehicle (a free spot near it when the door's exit is blocked),
    // out of its seat, collides again and takes up what it did before, or flees, wanders off or
    // fights back as its flags E7, F0 and G6 say; a ped of type 20 leaving the player's car ends
    // the service and takes 100 of the player's money.
    static void LeaveVehicleCB(CClipInstance* clip, void* data);
    // The get-up step: the end of a get-up clip, also run directly. The ped takes up what it did.
    static void GetUpCB(CClipInstance* clip, void* data);
    // The seat step: the end of the getting-in clips, also run directly. The ped sits at the
    // wheel (getting in as driver, or jacking) or in the seat behind its door (the first free one
    // when that is taken; with none the entry is undone), in state 44 with the seated clip. A
    // parked car a driver takes becomes traffic, and a random driver sets off cruising; the
    // player's car is kept by the traffic and its taking is an event.
    static void SeatInVehicleCB(CClipInstance* clip, void* data);
    // The pulled-out step: the end of the dragged-out clips. Out of the seat, then up from the
    // ground (JackedCB once "Getup" goes) or, quick-jacked, QuickJackedCB once its clip goes.
    static void PulledOutCB(CClipInstance* clip, void* data);
    // The player's driving clips go: "DRIVE_L" and "Drive_R" (in a low car "Drive_LO_l" and
    // "Drive_LO_R"), the drive-by clips and "CAR_LB"; nothing for any other ped.
    void RemoveDrivingAnims();
    // The end of a landing clip: back in control.
    static void JumpLandedCB(CClipInstance* clip, void* data);

    // ---- vehicle objectives (PedVehicleObjectives.cpp) and the walk to a door (PedSeekCar.cpp) ---
    // The objective step of the objectives about vehicles (5, 6, 13, 14, 15, 20, 28, 30, 31, 32,
    // 34): true when the objective step is to return at once, without its common end; `walkToPoint`
    // set when objective 20 is near enough its point to walk there as objective 21 does.
    bool StepVehicleObjective(float distance, bool& walkToPoint);
    // State 24: the door chosen, the walk round the body to it, and at it getting in, pulling the
    // occupant out, boarding a train, talking into the car or waiting beside it. Without a door a
    // random ped tries again only after 30 s.
    void StepSeekCar();
    // Walks to the vehicle's door (a car component id; 0 lets the walk choose) in state 24; nothing
    // while walking to one already.
    void SetSeekCar(CVehicle* vehicle, int16_t door);
    // The point (a door point) moved to the corner of the vehicle's box, half a unit out, that the
    // ped walks round first when the straight way to it crosses the vehicle; true when moved.
    bool AdjustSeekPointAroundVehicle(CVector& point, CVehicle* vehicle);
    // State 28 for `duration` ms at the objective vehicle's door, when the ped is in control, no
    // mission ped, nobody gets in, the objective's timer runs and it faces the car within pi/2.
    void SetSolicit(uint32_t duration);
    // State 29 beside the objective vehicle, facing its left side within pi/2; it has no step.
    void SetWaitAtVehicle();

    // ---- door points (PedDoorPoints.cpp) ------------------------------------------------------
    // The vehicle model's stored seat position (0 a boat's front seat, 2 the front seat of other
    // vehicles, 3 the back seat) in the vehicle's axes; zero for a model that is no vehicle.
    static CVector GetSeatPosition(const CVehicle* vehicle, int32_t index);
    // The door offset table from the root movement of the door clips of group 0.
    static void InitDoorOffsets();
    // Where a ped stands at the door (a car component id), in the vehicle's axes, the seat offset
    // taken `factor` times; the same in the world; the same with factor 1.
    static CVector GetLocalDoorOffset(const CVehicle* vehicle, int16_t door, float factor);
    static CVector GetDoorPointForProgress(const CVehicle* vehicle, int16_t door, float factor);
    static CVector GetDoorPosition(const CVehicle* vehicle, int16_t door);
    // The door offset table's places.
    static constexpr int32_t kDoorOffsetGetIn = 0;
    static constexpr int32_t kDoorOffsetLowGetIn = 1;
    static constexpr int32_t kDoorOffsetVan = 2;
    static constexpr int32_t kDoorOffsetTrain = 3;
    static constexpr int32_t kDoorOffsetJacked = 4;
    static constexpr int32_t kDoorOffsetQuickJacked = 5;
    static const CVector& GetDoorOffset(int32_t place) { return sDoorOffsets[place]; }
    // LineUpWithVehicle's modes: entering or being pulled out, leaving, the ped's own position
    // kept as the target.
    static constexpr int32_t kLineUpEnter = 0;
    static constexpr int32_t kLineUpLeave = 1;
    static constexpr int32_t kLineUpOwnPosition = 2;
    // Carries the ped between the door's point and the seat as its clip plays (never while a
    // replay plays): sliding from where the entry began to the door within 600 ms, turning to the
    // vehicle's heading (on its roof turned round at the right doors, sideways at a coach's), its
    // height eased to the ground or into the seat, riding with the vehicle once nearly in.
    void LineUpWithVehicle(int32_t mode);
    // How far outside the seat the current clip has carried the ped: 1 at the door, 0 seated.
    float GetLineUpProgress() const;
    // The front door to use (its code in m_nVehicleDoor, its point in `point`): the nearer one
    // whose exit is clear, the passenger's side given up for the driver's when it is in use or
    // its occupant follows this ped, is leaving, or sits in a mission vehicle this ped wants to
    // drive. False (nothing changed) when neither exit is clear.
    bool GetNearestFrontDoor(CVehicle* vehicle, CVector& point);
    // Runs to that door's point.
    void SeekNearestFrontDoor(CVehicle* vehicle);
    // The nearest free passenger door (11, and on a four-door model 16 and 12; model 121 always
    // 11); without one a four-door vehicle moves a passenger along. False when there was none.
    bool GetNearestPassengerDoor(CVehicle* vehicle, CVector& point);
    // The occupant of the seat behind the door: 15 the driver, 11, 16 and 12 passenger seats 0,
    // 1 and 2; none for a code that is no door.
    static CPed* GetOccupantBehindDoor(const CVehicle* vehicle, int16_t door);
    // The driver can be pulled out at door 15: its exit clear for where he would land.
    bool HasRoomToPullDriverOut() const;
    // The nearest free seat door of a train (codes 2, 3, 4 in m_nVehicleDoor) and its point.
    CVector FindNearestTrainDoor(CVehicle* train);
    CVector GetTrainDoorPosition(CVehicle* train) const;
    // Moves the ped to the nearest clear spot of a 15 x 15 grid around it whose way from the
    // vehicle is free, preferring spots no vehicle touches; false when there is none.
    bool MoveToFreeSpotNearVehicle();
    // The formation place 0..8 kept around the leader; outside 0..7 it is reported and kept.
    void SetFollowFormation(int32_t type);
    // The leader's position plus the place's offset; a dead leader hands over its own target,
    // and without one the ped's own position.
    CVector GetFollowFormationPoint();
    // With no next path node and flag D5: when the way to m_vecSeekPoint is blocked, the footpath
    // node within three links of the nearest one that lies nearest to it, when it is nearer than
    // the ped (the next path node, its position in `point`). False without footpath nodes.
    bool FindDetourNode(CVector& point);
    // Takes cover behind a parked car (at most 3 peds a car) from the objective's target: true
    // while on the way there; at cover it looks and aims at the target for a while, then leaves.
    bool SeekCoverBehindCar();
    // Gives back the place at cover.
    void LeaveCover();
    // A follower out of the camera's view steps up to 10 steps of 2.0 along the line to its
    // leader (or the entity), onto ground near the target's height, to points the camera cannot
    // see, with a clear way on and nothing in the way; at most once in 3000 ms. True when it
    // moved.
    bool CatchUpWithLeaderUnseen();
    bool CatchUpWithEntityUnseen(CEntity* entity);

    // ---- comments (PedComments.cpp) -----------------------------------------------------------
    // Queues the comment (97..135; any other id is dropped) when the listener can hear it (a
    // non-player not far above the camera, a camera not moving too fast for the id), in the
    // player's own voice for the player, when it comes before the one waiting and is not a repeat
    // of the last one inside its repeat gap.
    void SpeakComment(int16_t id);
    // Per logic step: the bomber's and the burning ped's cries queued, then the waiting comment
    // sent to the ped's audio once its speaking gap has passed (the death cry at once). Nothing
    // for a ped without its head.
    void ProcessComments();
    // True when the death cry waits to be spoken.
    bool HasUrgentCommentQueued() const { return m_nQueuedComment == kUrgentComment; }

    // ---- fist fights (PedFight.cpp; the move table in FightMove.h) -----------------------------
    // Reads "DATA\fistfite.dat" over the built-in move table (FightMove.cpp).
    static void LoadFightMoves();
    // State 17: the next move when one is due (the guard, a blow chosen by the fight target or
    // among the nearby peds, or the end of the fight), the live blow swept through the nearby
    // peds, the clip slowed after it and the player's chained follow-on move.
    void StepFight();
    // Out of a fight (state 17): 0 guard down, 1 walk off, 2 quick guard down.
    void LeaveFight(int32_t kind);
    // Into a fist fight (state 17, "FIGHTIDLE") in control once m_nAttackTimer has passed, with
    // its first move; in one, the strength (0..255) of the next blow asked for.
    void StartFight(int32_t strength);
    // A live blow at the world point: the first nearby ped whose collision spheres it meets takes
    // the row's damage and reaction, may fall and be pushed; the sound and the event follow.
    void StrikeFight(const CVector& point);
    // The ped's reaction to a blow from the side (0 front .. 3 right) at the hit level (1 ground
    // .. 4 high) with the damage: a dead or lying ped's floor hit, a runner's stagger, else the
    // fight's reaction row, entering the fight.
    void ReactToFightHit(int32_t direction, int32_t hitLevel, int32_t damage);
    // The end handler of every fight clip (`data` the ped): the current row's clip ended.
    static void FightMoveClipCB(CClipInstance* clip, void* data);
    // The sound of this ped's blow landing on the victim, by the two peds' rows.
    void PlayFightHitSound(CPed* victim);
    // Which nearby ped within 2.0 a blow would meet (into `found`, which may be null): 1 a
    // standing ped within reach or the first ahead, 2 a live ped lying with its head low, 3 a
    // dead one, 0 none (always with the gore setting off).
    int32_t FindFightTarget(CPed** found);

    // ---- damage (PedDamage.cpp) ---------------------------------------------------------------
    // Damage of the kind (the weapon types 0..13, 16 and 17 a vehicle hit, 18 an explosion, 19 a
    // drive-by, 20 drowning, 21 a collision, 22 destroyed with a vehicle) by the attacker (or
    // none) on the body part (0 torso, 1 stomach, 2 left arm, 3 right arm, 4 left leg, 5 right leg,
    // 6 head; for a vehicle hit its side code 1..3) from the side (0 front, 1 left, 2 back,
    // 3 right). The proofs and resistance apply, armour soaks the blow, the death clip is chosen by
    // kind, part and side and limbs may be severed. True when the ped died of it (or drowned in
    // its seat); a seated ped kept alive is left with 1.0. A kind outside 0..22 counts as a plain
    // hit (traced), a part outside 0..6 as the torso, a side outside 0..3 as the front; a negative
    // or non-finite amount changes nothing.
    bool InflictDamage(CEntity* attacker, int32_t kind, float amount, int32_t bodyPart, int32_t direction);
    // The scripted death with a burst of blood at the position; the player only with `evenPlayer`.
    void KillWithEffects(const CVector& position, bool evenPlayer);
    // Where the point lies against the head: 1 below it (always while falling, state 36), 2 at
    // most 0.2 above it, 0 higher (over the head). A ped without a head frame answers 1.
    int32_t GetHeadHeightClass(const CVector& point) const;
    // True when the head stands more than `height` above the ped's position (-0.3: not lying).
    bool IsHeadHigherThan(float height) const;

    // ---- lost limbs (PedLimbs.cpp) -------------------------------------------------------------
    // The limb of the body part (2 head, 3 and 4 upper arms, 7 and 8 upper legs) is lost to a shot
    // from the side (0..3), with the gore setting on: hidden on the ped with everything below it,
    // bleeding where the camera sees it, flying off as a loose copy (but the head), flag C5 and
    // m_nLostLimb. A part without a frame is reported and left.
    void SeverBodyPart(int32_t part, int32_t direction);
    // The limb's loose copy: a temporary object (model 197 for an arm, 196 for a leg) of copies
    // of the part frame's atomics and of the frames below it, off along the ped's forward axis
    // and spinning. None with 30 temporary objects, without a free object record, or for a part
    // frame without atomics.
    void SpawnFlyingLimb(int32_t part, int32_t direction);
    // Every atomic of the frame and of the frames below it stops being drawn.
    static void HideFrameAtomics(kit::Frame* frame);
    // The copying callbacks of a limb: a frame copied with its local matrix below `parent` (a kit
    // frame), its atomics and children after it; an atomic copied onto `frame` into the clump
    // under construction. Both go on with the walk (true).
    static bool CloneLimbFrameCB(kit::Frame* frame, void* parent);
    static bool CloneLimbAtomicCB(kit::FrameObject* object, void* frame);

    // ---- impacts (PedImpacts.cpp) -------------------------------------------------------------
    // The ped struck by a vehicle with the collision impulse: a falling or dying ped only
    // remembers the vehicle; a light hit knocks the ped over, a heavy one shakes the driving
    // player's pad, sweeps the ped along or throws it onto the bonnet, and hurts it with 1000.
    void HitByVehicle(CVehicle* vehicle, float impulse);
    // This ped ran into the other: flee the phoning player, step aside, shove, barge over, punch,
    // wait or walk round, by the two peds' gaits, objectives and personalities.
    void ReactToPedCollision(CPed* other);
    // A ped in water finds land within 5.0 and stands on it: true when it climbed out.
    bool ClimbOutOfWater();

    // ---- attacks, aiming and ducking (PedAttack.cpp) ------------------------------------------
    // An attack with the current weapon on the target (or with none, along the heading): a fist
    // fight for most unarmed peds, a punch for someone right in front of a gun, else state 16
    // with the weapon's attack clip; held (A2) when attacking already.
    void StartAttack(CEntity* target);
    // State 16: the reload, the fire moment through the right hand (or the foot), the weapon
    // switch of a ped out of rounds, the loop while the attack is held, the end.
    void StepAttack();
    // The end handler of the attack clips (`data` the ped), also their delete handler: the throw
    // after its start clip, the end of a punch, the weapon model back after a throw; the attack
    // ends unless held.
    static void AttackClipCB(CClipInstance* clip, void* data);
    // The attack clip fades out and ends the attack once gone; with none the attack ends now.
    void FinishAttackAnim();
    // Ends an attack (state 16): back to aiming (A3) or to what the ped did.
    void EndAttack();
    // A ped within melee reach (1.1, 1.6 with a two-handed weapon) within 60 degrees of the
    // heading, the nearest first: 1 when it is `ped`, 2 another (any ped when `ped` is null); 0
    // when none is, or the nearest within reach lies, falls, dives or is dead.
    int32_t IsMeleeTargetInFront(const CPed* ped) const;
    // The weapon's main clip again (its floor strike with someone lying within reach), from its
    // start when at its end; the player's fire held time and release cleared.
    void RestartAttackClip(const CWeaponInfo& info);
    // Aims the weapon at the target (looked at too) in state 22, flag A3, the aim clip fading in.
    void SetAimWeapon(CEntity* target);
    // State 22: the aim clip held at its loop start.
    void HoldAimFrame();
    // Stops aiming the weapon.
    void ClearAimWeapon();
    // Ducks for `duration` ms (flag E4) with "DUCK_down" ("DUCK_low" shooting from cover).
    void StartDucking(uint32_t duration);
    // Once the duck's time has passed, RefreshDucking.
    void UpdateDucking();
    // Without a duck clip the duck ends; shooting from cover, "RBLOCK_Cshoot" comes in.
    void RefreshDucking();
    // Flag E3 in state 16 or 22.
    bool IsShootingFromCover() const;
    // The weapon record of the current slot.
    const CWeaponInfo& CurrentWeaponInfo() const;

    // ---- leaving vehicles and trains (PedLeaveVehicle.cpp) ------------------------------------
    // Gets out of the vehicle (state 54) at the door (0: the door of the ped's seat) once the
    // vehicle is at rest (a driven one is told to stop): by the get-out clip, by the other door
    // when this one is blocked, jumping out where no door can be used (the player and mission
    // peds; others stay in) or crawling out of a car on its roof.
    void SetExitVehicle(CVehicle* vehicle, int16_t door);
    // Five puffs of smoke at the front door (11 or 15) of the vehicle, when it has that door.
    static void EmitExitDoorParticles(CVehicle* vehicle, int16_t door);
    // State 54, while a clip plays: the door follows the clip, the ped is lined up with the door
    // and a ped in control standing within 0.2 is knocked over once the clip is past 0.4 s.
    void UpdateVehicleDoorFromAnim();
    // The end of the get-out clips (`data` is the ped): the door closed behind the ped (the
    // close clip) or left open, then the leave-vehicle step.
    static void GotOutCB(CClipInstance* clip, void* data);
    // Boards the train at its nearest free seat door (state 41); nothing in state 41, while the
    // train's doors are not fully open or with seats 2 to 4 all taken.
    void SetEnterTrain(CVehicle* train);
    // Leaves the train (state 42) when it stands at a station (status 7) with its doors fully
    // open; nothing in state 42.
    void SetExitTrain(CVehicle* train);
    // The ends of "TRAIN_getin" (seated in the train, state 44; a full train sends the ped back
    // out) and "TRAIN_getout" (beside the train, idle).
    static void BoardedTrainCB(CClipInstance* clip, void* data);
    static void LeftTrainCB(CClipInstance* clip, void* data);
    // Lines the ped up with its train's door (boarding) or its seat (seated or leaving), facing
    // across the train, carried there as the clip plays.
    void LineUpWithTrainDoor();
    // The state-38 step, a clip end handler that does nothing (state 38 is never set).
    static void State38CB(CClipInstance* clip, void* data);

    // ---- reactions (PedReactions.cpp) ---------------------------------------------------------
    // A ped in control (not the player, no mission ped, not led by the aimer, not already with
    // its hands up or cowering) aimed at from within 15.0 across the ground: the timid cower; the
    // aimer's own kind ignores it; gang members and emergency workers warn their friends; the
    // police raise the player's level to 2 and may duck; anyone else puts its hands up, dropping
    // money (flag H6, once) when the player aims. A ped led by the player ignores it, another
    // leader is dropped. A null aimer changes nothing.
    void ReactToBeingAimedAt(CPed* aimer);
    // 100..299 of money in pickups of about 40 each, 1.5 from the ped on the ground below (none
    // where no ground is found).
    void DropMoneyForGunman();
    // The player sets its followers on a ped attacker and looks at it for 700 ms; any other ped
    // in control ducks, leaves cover, flees or fights back by its fear against the attacker's
    // temper and the two weapons. Only attackers that are peds count; null changes nothing.
    void ReactToAttackingPed(CEntity* attacker);
    // The nearby peds of this ped's type take the enemy (a ped, or a vehicle's driver) for a
    // threat when it is the player or a gang member; a player jacking or in a vehicle is chased
    // by up to 8 cars of friends within 30.0. Nothing while this ped kills already (7, 8).
    void WarnFriends(CEntity* enemy);
    // The nearby followers of this ped whose fear is below their temper kill the enemy (a ped, or
    // a vehicle's driver; never a policeman) for 30 s. Nothing while this ped kills already.
    void SetFollowersAttack(CEntity* enemy);
    // State 30: the walk to the event point, then watching it by the event's kind until the
    // reaction's time is up; EndEventReaction goes back to the stored state.
    void StepEventReaction();
    void EndEventReaction();

private:
    // Takes entry i out of the nearby list, closing the gap.
    void RemoveNearbyAt(int32_t i);
    // The clump's clip data made and the body parts found on its bone frames (none without a
    // clump).
    void FindBodyParts();
    // The attack's clip of the standard group blended in at the rate, played (from its start
    // when at its end) with AttackClipCB at its end; null when the ped's clips lack it.
    CClipInstance* PlayAttackClip(int32_t id, float delta);
    // Where the weapon fires: the fire offset turned by the ped's axes for a melee weapon (its
    // height from the weapon's radius for the second clip), else carried through the right hand
    // (the right foot for "KICK_floor").
    CVector GetAttackFirePoint(const CWeaponInfo& info, int32_t clipId, bool secondClip) const;
    // The getting-in chain's helpers (PedEnterVehicle.cpp): the clip of the next step with the
    // callback at its end (the callback at once without a clip); the start of a clip end's step;
    // the weapon on entry and back; the driver door's reservation; the line-up's start; the
    // pulled-out ped's landing and its reaction.
    CClipInstance* StartEntryClip(int32_t id, void (*onEnd)(CClipInstance*, void*));
    static CPed* EntryStepOf(CClipInstance* clip, void* data, bool dyingIgnored, bool healthCounts);
    void TakeWeaponForEntry();
    void GiveBackWeaponAfterEntry();
    void ReserveDriverDoor(CVehicle* vehicle);
    void ReleaseDriverDoor(CVehicle* vehicle);
    void StartLineUp(CVehicle* vehicle, int16_t door);
    void LandAfterJack(CClipInstance* clip, bool quick);
    void ReactAfterJack(CVehicle* vehicle, bool quick);
    // Boarding and leaving trains (PedLeaveVehicle.cpp): the ped out of collision, the train clip
    // blended in and the line-up begun, the callback at its end (at once without the clip).
    void StartTrainClip(int32_t id, void (*onEnd)(CClipInstance*, void*));

    // The parts of StepLogic (PedLogic.cpp and PedCollisionReaction.cpp).
    void StepDeadBody();
    void UpdateStuckFrames();
    void ReactToCollision();
    void ReactToBuildingOrObject(CEntity* obstacle);
    bool TurnAwayFromObstacle();
    void ReactToVehicle(CVehicle* vehicle);
    void ReactToPedBump(CPed* other);
    void TestFalling();
    void SlideOffBuilding();
    void LandFromStoppedFall();
    void RunStateStep();
    void StepDrivingClips();
    void StepHandsUp();
    void LeaveBloodTrail();
    // (frame counter x 3 + the entity's random number) modulo the range: a value of the ped that
    // changes every frame (PedWander.cpp).
    int32_t FrameRandom(int32_t range) const;
    // The footpath graph's next wander node from the ped's place in the direction, the direction
    // it leads in into `found`; null when there is no way on (PedWander.cpp).
    CPathNode* FindWanderNode(int32_t direction, uint8_t& found);
    // A foot of the walk cycle lands (PedWalk.cpp).
    void Footstep(bool right);
    // Where a foot steps: 0.2 ahead of the foot frame and 0.1 below it; a bloody footprint there
    // (PedWalk.cpp).
    CVector FootPoint(bool right) const;
    void LeaveBloodyFootprint(const CVector& foot) const;
    // A vehicle lies on the knocked-down ped (PedIdleFall.cpp).
    bool IsPinnedByVehicle();
    // The ground part of the collision response: the stored triangle or the probe against the
    // other; true when the probe hit it (PedCollision.cpp).
    bool StandOn(CEntity* other, CColModel& model, bool boat);

    static CPedLinks sLinks;
    // The shared splash timers (PedWater.cpp).
    static uint32_t sRippleTime;
    static uint32_t sFoamTime;
    // The door offset table (PedDoorPoints.cpp): get-in, low get-in, van, train, jacked and
    // quick-jacked, zero before InitDoorOffsets and after Shutdown.
    static CVector sDoorOffsets[6];
};

// The point a fleeing ped runs from, filled by the state switch before CPed::Flee.
extern CVector2D gFleeTarget;
