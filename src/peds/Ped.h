// CPed: every person in the world. Any ped class takes its record from the ped pool, whose slots
// are as large as the largest ped class.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/Pool.h"
#include "core/Vector2D.h"
#include "gameplay/Weapon.h"
#include "world/PhysicalEntity.h"

class CFire;
class CVehicle;
struct CClumpBone;

// ePedType (the four players come first).
enum : int32_t
{
    PEDTYPE_PLAYER1 = 0,
    PEDTYPE_PLAYER2 = 1,
    PEDTYPE_PLAYER3 = 2,
    PEDTYPE_PLAYER4 = 3,
    PEDTYPE_COP = 6,
};

// ePedState (the states the game reads so far).
enum ePedState : int32_t
{
    PED_NONE = 0,
    PED_IDLE = 1,
    PED_FLEE_POS = 8,
    PED_FLEE_ENTITY = 9,
    PED_ATTACK = 16,      // attacking with the current weapon
    PED_FIST_FIGHT = 17,  // fighting with fists and feet
    PED_STATE_21 = 21,    // never set; going idle leaves it alone
    PED_AIM_GUN = 22,
    PED_SEEK_CAR = 24,  // walking to a vehicle door
    PED_STATE_34 = 34,  // the last state of a ped in control
    PED_JUMP = 35,
    PED_FALL = 36,     // knocked down
    PED_DIVE = 39,     // diving away
    PED_EXIT_TRAIN = 42,
    PED_DRIVING = 44,  // seated in a vehicle
    PED_STATE_47 = 47,
    PED_DYING = 48,
    PED_DEAD = 49,
    PED_JACK_VEHICLE = 50,
    PED_PULLED_OUT = 51,
    PED_ENTER_VEHICLE = 52,
    PED_EXIT_VEHICLE = 54,
    PED_BEING_ARRESTED = 56,
};

// eObjective (the objectives read so far).
enum : int32_t
{
    OBJ_NONE = 0,
    OBJ_GO_IDLE = 1,
    OBJ_GUARD_SPOT = 3,
    OBJ_KILL_PED_ON_FOOT = 7,
    OBJ_KILL_PED_ANY_MEANS = 8,
    OBJ_LEAVE_VEHICLE = 13,
    OBJ_ENTER_VEHICLE_AS_PASSENGER = 14,
    OBJ_ENTER_VEHICLE_AS_DRIVER = 15,
    OBJ_SET_LEADER = 26,
    OBJ_HAIL_TAXI = 29,
};

// eGait: how fast the ped wants to move.
enum : int32_t
{
    GAIT_NONE = 0,
    GAIT_STILL = 1,
    GAIT_WALK = 2,
    GAIT_RUN = 3,
    GAIT_SPRINT = 4,
};

// Body parts: the ids of the ped model's bone frames.
enum : int32_t
{
    PED_BODY_ROOT = 0,
    PED_BODY_MID = 1,
    PED_BODY_HEAD = 2,
    PED_BODY_RIGHT_HAND = 6,  // the weapon hangs here
    PED_BODY_PART_COUNT = 12,
};

// ePedCreator.
enum : uint8_t
{
    PED_CREATOR_RANDOM = 1,
    PED_CREATOR_MISSION = 2,
};

class CPed : public CPhysicalEntity
{
public:
    static constexpr int kWeaponSlots = 13;
    static constexpr int kFlagBytes = 9;    // flag bytes A to I
    static constexpr int kNearbyPeds = 10;  // the nearest peds kept

    uint8_t m_aPedFlags[kFlagBytes] = {};  // byte 0 is A: bit 0 (A0) stood on ground this frame
    uint32_t m_nStateTimer = 0;  // game ms at which the current state's timed step ends
    ePedState m_nPedState = PED_IDLE;
    ePedState m_nStoredState = PED_NONE;  // the state to go back to after a temporary one
    uint8_t m_nCreator = PED_CREATOR_RANDOM;  // ePedCreator
    float m_fHealth = 100.0f;
    float m_fArmour = 0.0f;
    float m_fHeading = 0.0f;         // current heading, radians
    float m_fWantedHeading = 0.0f;   // heading the ped turns towards, radians
    CVector2D m_vecDetourPoint;      // x, y of the corner steered to around an obstacle
    int16_t m_nVehicleDoor = 15;     // door (car component id) used to enter or leave a vehicle
    CVehicle* m_pVehicle = nullptr;  // the vehicle the ped is in or entering
    uint8_t m_bInVehicle = 0;        // 1 while seated in m_pVehicle
    CEntity* m_pStandingOn = nullptr;  // the vehicle or object the ped stands on this frame, or null
    CEntity* m_pLastGround = nullptr;  // the last entity found under the ped, or null
    // The entity the ped was last knocked down by (read by the get-up step); the ped and it pass
    // through each other until their bounding spheres part.
    CEntity* m_pCollapseEntity = nullptr;
    int32_t m_nPedType = 0;          // ePedType
    CWeapon m_aWeapons[kWeaponSlots];
    int8_t m_nCurrentWeaponSlot = 0;
    uint8_t m_nWeaponCount = 0;
    uint8_t m_nWeaponAccuracy = 60;
    CPed* m_apNearbyPeds[kNearbyPeds] = {};  // nearest first; entries may be null
    uint16_t m_nNearbyPedCount = 0;
    CFire* m_pFire = nullptr;  // the fire burning on the ped, or none
    CPed* m_pArrestingCop = nullptr;   // the policeman arresting this ped, or null
    CPed* m_pFightOpponent = nullptr;  // the ped this one fights, or null
    int32_t m_nObjective = OBJ_NONE;         // eObjective
    // The objective to go back to when the current one ends, or one queued behind a running
    // temporary objective; OBJ_NONE for none.
    int32_t m_nPendingObjective = OBJ_NONE;
    CEntity* m_pObjectiveEntity = nullptr;    // target of the objective
    CVehicle* m_pObjectiveVehicle = nullptr;  // vehicle of the objective
    uint32_t m_nObjectiveTimer = 0;           // game ms at which the objective times out; 0 never
    CPed* m_pLeader = nullptr;                // the ped this one follows, or null
    int32_t m_nGait = GAIT_STILL;             // eGait wanted
    int32_t m_nAmbientAction = 0;             // kind of the ambient action in progress; 0 none
    uint32_t m_nAmbientActionTime = 0;        // game ms of the next ambient (idle) action
    // The clump's bone records by body-part id, filled when the model is assigned.
    CClumpBone* m_apBodyParts[PED_BODY_PART_COUNT] = {};
    int32_t m_nWeaponModelId = -1;  // the model in the right hand; -1 none

    // Type ped with the given ped type; a body that records its contacts.
    explicit CPed(int32_t pedType);

    // Sets up the ped code: ped types, fist-fight moves, door clip offsets; level load and
    // re-initialise.
    static void Initialise();

    // Lit by the scene and the point lights that reach the ped.
    bool ApplyDrawLighting() override { return ApplyBodyLighting(); }
    void ClearDrawLighting(bool lit) override { ClearBodyLighting(lit); }

    // True for the four player ped types.
    bool IsPlayer() const { return m_nPedType >= PEDTYPE_PLAYER1 && m_nPedType <= PEDTYPE_PLAYER4; }
    // On the ground: knocked down, diving away, dying or dead.
    bool IsKnockedDown() const
    {
        return m_nPedState == PED_FALL || m_nPedState == PED_DIVE || m_nPedState == PED_DYING ||
               m_nPedState == PED_DEAD;
    }

    // In control of itself: a state up to 34, flags B3 and B4 clear and some health left.
    bool IsInControl() const
    {
        return m_nPedState <= PED_STATE_34 && (m_aPedFlags[1] & 0x18) == 0 && m_fHealth > 0.0f;
    }
    // A state in which the ped may be turned to any heading at once.
    bool IsInFreeTurnState() const
    {
        switch (m_nPedState) {
        case PED_NONE:
        case PED_IDLE:
        case PED_FLEE_POS:
        case PED_FLEE_ENTITY:
        case PED_ATTACK:
        case PED_FIST_FIGHT:
        case PED_AIM_GUN:
        case PED_JUMP:
            return true;
        default:
            return false;
        }
    }

    // Flag A0: stood on ground found by this frame's collision response; A1: in the previous frame.
    bool IsStanding() const { return (m_aPedFlags[0] & 0x01) != 0; }
    bool WasStanding() const { return (m_aPedFlags[0] & 0x02) != 0; }
    // Flag H2: passing through the ped's collapse entity does not mark the collision step as
    // passed through. Nothing sets it yet.
    bool PassesWithoutMark() const { return (m_aPedFlags[7] & 0x04) != 0; }

    // The entity's model and render object, then the clump's clip data and the body parts on its
    // bone frames. The personality, the clip group's idle clip and the root movement come with
    // the ped's logic.
    void AssignModel(int32_t model) override;
    // A new instance of the model (an atomic) hangs on the right hand, in the ped's clump;
    // nothing for -1 or without a hand.
    void AddWeaponModel(int32_t model);
    // Every atomic with a model on the right hand leaves the clump and is destroyed.
    void RemoveWeaponModel(int32_t model);

    // ---- objectives ---------------------------------------------------------------------------
    // 13, 14, 15 and 26: objectives that interrupt the one the ped had.
    static bool IsTemporaryObjective(int32_t objective);
    // Remembers the current objective in the pending one when it is worth going back to.
    void StorePreviousObjective();
    // An objective without a target. 0 clears the objective (and the pending one), unless the
    // ped, not in control, is getting into or out of a vehicle: then it wanders again once back
    // in control. Dying and dead peds are left alone.
    void GiveObjective(int32_t objective);
    // Idle (state 1, gait still) unless in state 1, 21 or 9; without an ambient action in
    // progress the first idle clip is due 2 to 4 s from now.
    void GoIdle();

    // Teleports the ped: out of the world, to the point, off the ground, its timed state and detour
    // ended and its last impact forgotten, back into the world. The speeds stay.
    void MoveTo(float x, float y, float z) override;

    // ---- the steps of a ped getting into or out of a vehicle, after the world moved it ----------
    // Gives up getting in: the ped has no vehicle any more.
    void AbortVehicleEntry();
    // Lines the ped up with its train's door.
    void LineUpWithTrainDoor();
    // Opens the vehicle's door, or pulls its occupant out.
    void OpenVehicleDoorStep();
    // Is being pulled out of the vehicle.
    void StartBeingJacked();
    // Moves the vehicle's door with the ped's clip as it gets out.
    void UpdateVehicleDoorFromAnim();
    // Puts the ped in its seat: so far at its vehicle's place (seats and their clips come with
    // the vehicles).
    void PlaceInVehicleSeat();

    // False in a vehicle or for a mission ped; true for the others.
    bool CanBeDeleted() const { return !m_bInVehicle && m_nCreator != PED_CREATOR_MISSION; }
    // The side (0 front, 1 left, 2 back, 3 right) of the ped from which a horizontal vector comes,
    // by the ped's heading.
    int32_t GetLocalDirection(float x, float y) const;
    // Damage of the kind (18 an explosion) from the culprit: so far the health goes down by the
    // amount, to 0 at the least; the body piece and the side are not used yet.
    void InflictDamage(CEntity* culprit, int32_t kind, float amount, int32_t bodyPiece, int32_t direction);
    // Knocked down (state 36) for the time in ms; the fall clip and the flag belong to the clips,
    // which peds do not play yet.
    void StartFall(uint32_t time, int32_t clip, bool flag);
    // The ped's friends nearby take the attacker for a threat; no ped has friends yet.
    void WarnFriends(CEntity* attacker);

    // The ped's reaction to being struck by a vehicle with the collision impulse. So far only a
    // falling or dying ped's part: it remembers the vehicle as the one that knocked it down (when
    // none is remembered, or the player drives the vehicle).
    void HitByVehicle(CVehicle* vehicle, float impulse);

    // ---- records from the ped pool ------------------------------------------------------------
    // A record of the ped pool, or null when the pool is full.
    static void* PoolNew();
    // The record of a saved handle, marked used; null when the slot lies outside the pool.
    static void* PoolNewAtIndex(PoolHandle handle);
    static void PoolDelete(void* ped);

    static void* operator new(std::size_t) noexcept { return PoolNew(); }
    // Construction in a record already taken (see PoolNewAtIndex).
    static void* operator new(std::size_t, void* slot) noexcept { return slot; }
    static void operator delete(void* ped) { PoolDelete(ped); }
};
