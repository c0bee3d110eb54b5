// CCranes: the cranes of the map (buildings of the models "doc_crane_cab", "cranetopb" and
// "cranetopa"). Each swings its arm; a script activates one to pick parked cars out of a zone with
// its magnet hook and drop them at a point: into the crusher, onto a ship for the military export
// order (seven models, each paid for once), or simply somewhere else. Up to 8 CCrane records.
#pragma once

#include <cstdint>

#include "core/Vector.h"

class CEntity;
class CObject;
class CVehicle;

// What the cranes ask of the audio and the camera, which stand above them. The game sets them at
// start-up; unset, no audio entity is made (the handle stays -1), nothing is heard and the game
// camera stands at the origin.
struct CCranesLinks
{
    // An audio entity of the type for the owner: a handle, negative when none was made; switched
    // on or off; released; an event of it.
    int32_t (*createAudioEntity)(int32_t type, void* owner) = nullptr;
    void (*setAudioEntityActive)(int32_t handle, bool active) = nullptr;
    void (*destroyAudioEntity)(int32_t handle) = nullptr;
    void (*queueAudioEvent)(int32_t handle, int32_t event, float parameter) = nullptr;
    // Where the game camera stands.
    CVector (*getGameCamPosition)() = nullptr;
};

// The crane's activity.
enum eCraneActivity : uint8_t
{
    CRANE_IDLE = 0,
    CRANE_ACTIVE = 1,
    CRANE_SWITCHING_OFF = 2,
};

// What an active crane is doing.
enum eCraneStatus : uint8_t
{
    CRANE_LOOKING = 0,
    CRANE_GOING_TO_CAR = 1,
    CRANE_CARRYING = 2,
    CRANE_LIFTING = 3,
    CRANE_LOWERING = 4,
    CRANE_RISING = 5,
};

// One crane, in the order of its 128-byte saved record.
class CCrane
{
public:
    CEntity* building = nullptr;   // the crane building
    CObject* hookObject = nullptr; // model "magnet", or none (watched)
    int32_t audioEntity = -1;      // -1 none
    float pickupX1 = 0.0f;         // the zone cars are picked from
    float pickupX2 = 0.0f;
    float pickupY1 = 0.0f;
    float pickupY2 = 0.0f;
    CVector dropPoint;
    float dropHeading = 0.0f;      // radians; 0 or less: any heading
    float pickupAngle = 0.0f;      // from the crane to the zone's centre
    float dropAngle = 0.0f;
    float pickupDistance = 0.0f;   // across the ground, from the crane to the zone's centre
    float dropDistance = 0.0f;
    float pickupHeight = 0.0f;
    float dropHeight = 0.0f;
    float armAngle = 0.0f;         // radians, 0 to 6.283
    float hookDistance = 20.0f;    // from the crane
    float hookHeight = 20.0f;
    CVector hookTarget;            // where the arm holds the hook
    CVector hookPosition;          // where the swinging hook is
    float swingSpeedX = 0.0f;
    float swingSpeedY = 0.0f;
    CVehicle* hookedVehicle = nullptr;  // watched
    uint32_t timer = 0;            // game ms before which no new car is looked for
    uint8_t activity = CRANE_IDLE;  // eCraneActivity
    uint8_t status = CRANE_LOOKING; // eCraneStatus
    uint8_t carsDelivered = 0;
    uint8_t isCrusher = 0;
    uint8_t isMilitary = 0;
    uint8_t wasMilitary = 0;       // stays set once set
    uint8_t craneType = 0;         // 0 the cab crane model, 1 the top crane models

    static constexpr float kHookStart = 20.0f;

    // One frame of the crane: its status step when active and near the game camera (or busy
    // anywhere), else the idle swing of its arm; then the hook's swing, the hooked car and the
    // building's and hook's matrices.
    void Update();
    // Moves the arm angle, the hook distance and the hook height toward the targets, each by at
    // most speed x step x 0.004, 0.1 and 0.06, snapping on within a step: true once all three are
    // there.
    bool GoTowards(float angle, float distance, float height, float speed);
    // Turns the hooked car toward the drop heading (either way round): true when it faces it (or
    // any heading will do).
    bool RotateCarToHeading();
    // Moves only the hook height, by at most speed x step x 0.06: true on arrival.
    bool RaiseHook(float height, float speed);
    // The hook object at the hook position, hanging toward the arm, re-inserted in the world.
    void UpdateHookObject();
    // Where the arm holds the hook now.
    CVector HookPositionFromArm() const;
    // The arm angle, distance across the ground and height that reach the point.
    void CraneTargetFromPoint(const CVector& point, float& angle, float& distance, float& height) const;
    // The crane takes cars of the model: a crusher all but seven models, a military crane only
    // its seven, any other every model.
    bool IsAcceptableModel(int32_t model) const;
    // Lets the hooked car go (its collision back on), status 0.
    void LetGo();

private:
    void StatusStep();
    void LookForCar();
    CVector Position() const;
};

class CCranes
{
public:
    static constexpr int32_t kMaxCranes = 8;
    static constexpr int32_t kRecordBytes = 128;
    static constexpr uint32_t kSaveBlockBytes = 8 + kMaxCranes * kRecordBytes;  // 1032
    static constexpr uint32_t kMilitaryComplete = 0x7f;
    static constexpr int32_t kAudioEntityType = 4;
    static constexpr int32_t kSoundHookCar = 70;
    static constexpr int32_t kReward = 1500;

    static CCrane cranes[kMaxCranes];
    static int32_t numCranes;
    // Bit i: the military crane delivered model i of 97, 106, 117, 107, 122, 123, 116.
    static uint32_t militaryMask;

    // ---- lifetime -----------------------------------------------------------------------------
    // Count and mask 0 (the old cranes' audio entities and hooks released), then every building of
    // the three crane models in the sectors' building lists and the big-building lists is
    // registered; level load, map reload and a new game.
    static void InitCranes();
    // Every crane released: no cranes, mask 0.
    static void ShutdownCranes();
    static void SetLinks(const CCranesLinks& links) { sLinks = links; }
    static const CCranesLinks& GetLinks() { return sLinks; }
    // A crane of the building while fewer than 8 are kept (a building already kept is not taken
    // twice): its arm at its index as radians, its hook 20 out and 20 up, its audio entity, its
    // type by model, and a hook for a top crane or a cab crane standing at y above 0.
    static void RegisterCrane(CEntity* building);

    // ---- scripts ------------------------------------------------------------------------------
    // The crane nearest to (craneX, craneY) (to the drop point when either is -10000 or below)
    // and within 100.0 starts picking cars from the zone for the drop point; none: nothing.
    static void ActivateCrane(float x1, float x2, float y1, float y2, float dropX, float dropY, float dropZ,
                              float dropHeading, bool crusher, bool military, float craneX, float craneY);
    // The nearest crane within 100.0 of the point is switched off.
    static void DeactivateCrane(float x, float y);
    // Some crane within 100.0 of the point carries the vehicle (statuses 2 and 4).
    static bool IsCarLiftedNear(float x, float y, const CVehicle* vehicle);
    // Some crane lifts, carries or lowers it (statuses 2, 3 and 4).
    static bool IsCarBeingLifted(const CVehicle* vehicle);
    // Some crane holds it.
    static bool IsCarHooked(const CVehicle* vehicle);
    // The mask's bit of a model, 0 for a model not on the military list.
    static uint32_t MilitaryBit(int32_t model);

    // ---- the frame ----------------------------------------------------------------------------
    // Every top crane and crusher crane, and the cab cranes within 300.0 of the game camera in x
    // and y.
    static void Update();

    // ---- the save block -----------------------------------------------------------------------
    // The 1032 bytes: count, mask, the 8 records with the building, the hook and the hooked
    // vehicle as their pool slot + 1 (0 for none). False, writing nothing, when it does not fit.
    static bool Save(uint8_t* buffer, uint32_t capacity, uint32_t& length);
    // A block shorter than 1032 bytes is refused (traced) and nothing changes. A count above 8 is
    // cut to 8 (traced). Each reference becomes the entity of that pool slot; one past the pool
    // or a free slot gives none (traced). The old audio entities are released, then each loaded
    // crane gets a new one, switched on.
    static bool Load(const uint8_t* buffer, uint32_t length);

    // The game camera's position through the link.
    static CVector GameCamPosition();

private:
    // The nearest crane to the point within 100.0 across the ground, or null.
    static CCrane* FindNearest(float x, float y);
    // The crane's audio entity and hook object released.
    static void Release(CCrane& crane);

    static CCranesLinks sLinks;
};
