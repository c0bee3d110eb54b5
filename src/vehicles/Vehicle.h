// CVehicle: the base of every vehicle (car, boat, helicopter, plane, train): the handling record,
// the driving state, the colours, the driver and eight passenger seats, the controls, health,
// the blow-up countdown, the door lock and the seventeen operations through which peds, traffic
// and scripts handle any vehicle without knowing its class. Any vehicle class takes its record
// from the vehicle pool, whose slots are as large as the largest vehicle class.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/Pool.h"
#include "vehicles/AutoDriver.h"
#include "vehicles/VehicleKind.h"
#include "world/CollisionPrimitives.h"
#include "world/PhysicalEntity.h"

class CColModel;
class CFire;
class CPed;
struct CHandlingEntry;

// VehicleCreationType.
enum : uint8_t
{
    VEHICLE_CREATION_TRAFFIC = 1,  // random traffic, also emergency and road-block vehicles
    VEHICLE_CREATION_MISSION = 2,  // scripts, chase recordings, loaded games
    VEHICLE_CREATION_PARKED = 3,   // car generators
    VEHICLE_CREATION_SYSTEM = 4,   // owned by the helicopter, plane and train systems
};

// eWheelState: what a wheel did in its last friction step (kept by the car for each wheel).
enum eWheelState : uint8_t
{
    WHEEL_STATE_NORMAL = 0,    // rolling
    WHEEL_STATE_SPINNING = 1,  // driven and slipping at low speed
    WHEEL_STATE_SKIDDING = 2,  // sliding
    WHEEL_STATE_FIXED = 3,     // locked by the brake
};

// EntityStatus: the vehicle values of an entity's status.
enum : uint8_t
{
    STATUS_PLAYER = 0,           // driven by the player
    STATUS_PLAYBACK = 1,         // a chase recording plays it back
    STATUS_SIMPLE = 2,           // traffic moved along its route without full physics
    STATUS_PHYSICS = 3,          // driven by its AI with full physics
    STATUS_ABANDONED = 4,        // no driver
    STATUS_WRECKED = 5,
    STATUS_TRAIN_MOVING = 6,     // the two train states
    STATUS_TRAIN_NOT_MOVING = 7,
    STATUS_HELI = 8,
    STATUS_PLANE = 9,
    STATUS_PLAYER_REMOTE = 10,   // a car the player drives by remote control
    STATUS_PLAYER_DISABLED = 11, // the player's vehicle while the player does not steer it
};

// CarDoorLock.
enum : int32_t
{
    CARLOCK_UNLOCKED = 1,
    CARLOCK_LOCKED = 2,
    CARLOCK_LOCKED_PLAYER_INSIDE = 3,  // refuses the player only
    CARLOCK_NO_ENTRY_NO_EXIT = 4,      // refuses every ped; the player inside cannot get out
    CARLOCK_NO_ENTRY = 5,              // refuses every ped (a law car until its driver gets out)
};

// What the vehicles ask of the audio, the radar and the menu, which stand above them. The game sets
// them at start-up; an unset link answers as no audio, no blips and no mouse steering.
struct CVehicleLinks
{
    // An audio entity of the type for the owner: a handle, negative when none was made.
    int32_t (*createAudioEntity)(int32_t type, void* owner) = nullptr;
    void (*setAudioEntityActive)(int32_t handle, bool active) = nullptr;
    void (*destroyAudioEntity)(int32_t handle) = nullptr;
    // A sound event (0..165) with its parameter on an audio entity.
    void (*queueAudioEvent)(int32_t handle, int32_t event, float parameter) = nullptr;
    // Every radar blip of the kind (1 a vehicle's) that names the pool handle goes.
    void (*removeEntityBlips)(int32_t kind, int32_t handle) = nullptr;
    // The player steers cars with the mouse: the mouse look and the menu's mouse steering are
    // both on. Unset: the stick steers.
    bool (*isMouseSteeringOn)() = nullptr;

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
    bool IsMouseSteeringOn() const { return isMouseSteeringOn && isMouseSteeringOn(); }

    // The camera shakes by the strength as seen from the point; the camera views the player's
    // vehicle from inside it, looking ahead. Unset: no shake, not that view.
    void (*startCameraShakeAtPoint)(float strength, const CVector& point) = nullptr;
    bool (*isInCarViewLookingAhead)() = nullptr;
    void StartCameraShakeAtPoint(float strength, const CVector& point) const
    {
        if (startCameraShakeAtPoint)
            startCameraShakeAtPoint(strength, point);
    }
    bool IsInCarViewLookingAhead() const { return isInCarViewLookingAhead && isInCarViewLookingAhead(); }

    // The camera's position and its draw-distance factor (its level-of-detail scale), for the
    // car's lights and the aircraft, helicopters and trains. Unset: a camera at the origin with a
    // factor of 1.0.
    CVector (*getCameraPosition)() = nullptr;
    float (*getCameraDrawDistanceFactor)() = nullptr;
    CVector CameraPosition() const { return getCameraPosition ? getCameraPosition() : CVector(); }
    float CameraDrawDistanceFactor() const
    {
        return getCameraDrawDistanceFactor ? getCameraDrawDistanceFactor() : 1.0f;
    }
    // Which way the camera looks, and the white flash of a light aircraft blowing up. Unset:
    // along +y, no flash.
    CVector (*getCameraForward)() = nullptr;
    void (*flashScreenWhite)() = nullptr;
    CVector CameraForward() const { return getCameraForward ? getCameraForward() : CVector(0.0f, 1.0f, 0.0f); }
    void FlashScreenWhite() const
    {
        if (flashScreenWhite)
            flashScreenWhite();
    }

    // The camera looks down on the player's boat (the top-down vehicle view): its foam is thrown
    // higher and its stern wake left out. Unset: not so.
    bool (*isCameraOverBoatSpray)() = nullptr;
    bool IsCameraOverBoatSpray() const { return isCameraOverBoatSpray && isCameraOverBoatSpray(); }

    static constexpr int32_t kNoAudioEntity = -5;
};

// The flight models' damping, per axis, each component raised to the power of the time step: the
// small aircraft's turn speed in its own frame, the small helicopters' move speed in the world's
// and turn speed in their own (model 159 has its own).
extern const CVector kFlyingTurnResModel1;
extern const CVector kHeliMoveResModel159;
extern const CVector kHeliMoveRes;
extern const CVector kHeliTurnResModel159;
extern const CVector kHeliTurnRes;

class CVehicle : public CPhysicalEntity
{
public:
    static constexpr int kPassengerSeats = 8;
    static constexpr float kNewHealth = 1000.0f;
    static constexpr uint16_t kAlarmArmed = 65535;  // m_nAlarmTimer: armed and silent
    static constexpr uint8_t kNoDamageKind = 255;   // m_nLastDamageKind before any damage
    static constexpr uint8_t kNoExtraComponent = 255;
    static constexpr int32_t kAudioEntityType = 0;
    static constexpr int32_t kBlipKindVehicle = 1;
    static constexpr uint8_t kBombTimedRunning = 4;  // the car's bomb type whose countdown ticks
    static constexpr int32_t kAudioBombTick = 27;

    CHandlingEntry* m_pHandling = nullptr;  // the record of the model, set by each class's constructor
    CAutoDriver m_autoDriver;               // the driving state the vehicle AI steers with
    uint8_t m_nPrimaryColour = 0;           // body colours: indices into the car colour table
    uint8_t m_nSecondaryColour = 0;
    uint8_t m_nExtraComponent1 = kNoExtraComponent;  // the model's extra parts fitted; 255 none
    uint8_t m_nExtraComponent2 = kNoExtraComponent;
    // 0 off; 65535 armed and silent; any other value: sounding for that many more milliseconds.
    uint16_t m_nAlarmTimer = 0;
    CPed* m_pDriver = nullptr;                   // watched (SetDriver)
    CPed* m_apPassengers[kPassengerSeats] = {};  // null where free; not watched
    uint8_t m_nPassengerCount = 0;
    uint8_t m_nPedsGettingIn = 0;  // peds opening a door or pulling an occupant out to get in
    uint8_t m_nCoverCount = 0;     // peds taking cover behind the vehicle, 0..3
    // Doors through which a ped is getting in, and getting out: bit 0 door 15, bit 1 door 16,
    // bit 2 door 11, bit 3 door 12.
    uint8_t m_nDoorsInUseEntering = 0;
    uint8_t m_nDoorsInUseExiting = 0;
    uint8_t m_nMaxPassengers = kPassengerSeats;  // the seats of the model, 0..8
    CEntity* m_pGroundEntity = nullptr;  // found below by the last probe of a vehicle moved without physics
    CFire* m_pFire = nullptr;            // the fire burning on the vehicle, or none
    float m_fSteerAngle = 0.0f;          // of the front wheels, radians; below 0 steering right
    float m_fGasPedal = 0.0f;            // -1 full reverse .. 1 full forward
    float m_fBrakePedal = 0.0f;          // 0 .. 1
    uint8_t m_nCreationType = 0;         // VehicleCreationType

    // m_nVehicleFlags1 (GetVehicleFlags(1)).
    bool m_bLawOfficerAboard : 1 = false;  // kept in step with CTraffic::lawCount (SetLawOfficerAboard)
    bool m_bAmbulanceOnDuty : 1 = false;   // counted in CTraffic::ambulancesOnDuty
    bool m_bFireTruckOnDuty : 1 = false;   // counted in CTraffic::fireEnginesOnDuty
    bool m_bRemovalExempt : 1 = false;     // no clean-up or area clearing removes it
    bool m_bEngineOn : 1 = true;
    bool m_bHandbrake : 1 = false;
    bool m_bLightsOn : 1 = false;
    bool m_bFirstEntryBonus : 1 = true;  // the player's first entry gives the model's bonus
    // m_nVehicleFlags2.
    bool m_bHandlingFlag20 : 1 = false;     // copies of handling model flags 0x20, 0x40, 0x4000, 0x80
    bool m_bPassengersAnySeat : 1 = false;  // a ped gets in at any free seat, not the one it asked for
    bool m_bHandlingFlag4000 : 1 = false;
    bool m_bHandlingFlag80 : 1 = false;  // a low car: its peds sit and drive with the low clips
    bool m_bSteerWobble : 1 = false;     // set by scripts: the pad control wobbles the steering
    bool m_bAvoidanceSeen : 1 = false;   // set by the avoidance scan, cleared by the car's step
    // Set while the player drives the vehicle by remote control (a bit the record leaves free).
    bool m_bRemoteControlled : 1 = false;
    bool m_bRoadBlockCar : 1 = false;  // removed only at 1.5 times the normal distance
    // m_nVehicleFlags3.
    bool m_bScriptFlag0 : 1 = false;  // a third of the collision damage to health
    bool m_bScriptFlag1 : 1 = false;
    bool m_bGarageFlag : 1 = false;
    bool m_bFadingOut : 1 = false;     // traffic removes it once it is unseen
    bool m_bBeingEntered : 1 = false;  // a ped is getting in or pulling an occupant out
    bool m_bRoadBlockCopsPending : 1 = false;
    bool m_bCanBeDamaged : 1 = true;  // weapons and explosions damage it
    bool m_bUsePlayerColModel : 1 = false;  // collides with the player's borrowed collision model
    // m_nVehicleFlags4.
    bool m_bLawCrewMade : 1 = false;
    bool m_bGunFlag : 1 = false;
    // Set by the collision step before its last test; the car's own step reads and clears it.
    bool m_bCollisionProcessed : 1 = false;
    bool m_bLongRemovalRange : 1 = false;
    // The enter/leave button does not take the player out (a bit the record leaves free).
    bool m_bPlayerCannotLeave : 1 = false;

    uint8_t m_nPedsAtVehicle = 0;  // peds that took a place at the vehicle (at most 3)
    uint8_t m_nGunRoundsLeft = 0;  // of a vehicle-mounted gun's burst; 20 full
    uint8_t m_nDeliveryItems = 0;
    // The delivery run's and the cranes' own fields: the factor the mass and turn mass were
    // multiplied by for the items aboard (1.0 empty), and a crane has shown its message for the car.
    float m_fDeliveryLoadFactor = 1.0f;
    bool m_bCraneMessageDone = false;
    uint8_t m_nRoadBlockCops = 0;  // handed to the road-block cop generator
    uint16_t m_nRoadBlockData = 0;
    bool m_bNoAutoAim = false;     // the vehicle guns' auto-aim passes the vehicle over
    float m_fHealth = kNewHealth;  // a vehicle at 0 blows up; cars burn below 250
    uint8_t m_nCurrentGear = 1;    // 0 reverse
    uint32_t m_nGunFiredTime = 0;  // game ms of the mounted gun's last shot or reload
    uint32_t m_nTimeOfDeath = 0;   // game ms at which it was wrecked; 0 while it is not
    uint16_t m_nPlayerStoppedTime = 0;  // ms the pursued player's vehicle has stood nearly still
    uint16_t m_nBlowUpTimer = 0;        // ms until a delayed explosion; 0 none
    CEntity* m_pBlowUpCulprit = nullptr;  // blamed for the delayed explosion (watched)
    float m_fFrontGroundZ = 0.0f;  // ground heights below the front and the rear of a vehicle moved
    float m_fRearGroundZ = 0.0f;   // without full physics
    int32_t m_nDoorLock = CARLOCK_UNLOCKED;    // CarDoorLock
    uint8_t m_nLastDamageKind = kNoDamageKind;  // eDamageKind of the last damage that reached it
    uint8_t m_nRadioStation = 0;                // random 0..9 at creation
    uint8_t m_nAudioCounter1 = 0;               // kept for the vehicle audio
    uint8_t m_nAudioCounter2 = 0;
    uint8_t m_nHornFrames = 0;  // frames the horn keeps sounding
    uint8_t m_nAudioState = 0;
    uint8_t m_bSirenOrAlarm = 0;      // the siren (emergency models) or the alarm sounds
    uint8_t m_nSteerWobbleState = 0;  // 0 straight, 1 and 2 drifting either way
    CStoredGroundTriangle m_aStoredGround[2];  // last found below the front and the rear
    float m_fSteerInput = 0.0f;                // the pad control's smoothed steering
    int32_t m_nVehicleKind = VEHICLE_KIND_CAR;  // VehicleKind, set by each class's constructor

    // The vehicle sounds' own values: the engine revs they follow (0..1; a car's moves toward its
    // gas pedal every frame) and the speed along the forward axis they saw in the last frame. The
    // audio counters above: the frames to the next drop of rain on the roof, the drops' turn
    // (0..4), and the horn's pattern (0..7) of an AI driver's blast.
    float m_fEngineRevs = 0.0f;
    float m_fSpeedLastFrame = 0.0f;

    // Milliseconds the vehicle keeps reacting to a collision with another vehicle; -1 idle. The
    // collision step starts it at 15000 when two vehicles touch.
    int16_t m_nCollisionTimer = -1;

    // The defaults of a new vehicle: full health, gear 1, unlocked, no occupants, the engine on,
    // the bonus waiting and damage allowed; counted by the traffic, an active audio entity, a
    // random radio station. The class constructor then sets the handling, kind and colours.
    explicit CVehicle(uint8_t creationType);
    // The alarm off and the audio entity gone, the vehicle's blips off the radar, the occupants
    // marked for deletion, a fire put out, out of the traffic's counts and the on-duty counts.
    ~CVehicle() override;

    static void SetLinks(const CVehicleLinks& links);
    static const CVehicleLinks& GetLinks() { return sLinks; }

    // ---- entity operations ----------------------------------------------------------------------
    // The model, then the extras its instance was given and its passenger seats (at most 8).
    void AssignModel(int32_t model) override;
    // Lit by the scene and the point lights that reach the vehicle.
    bool ApplyDrawLighting() override { return ApplyBodyLighting(); }
    void ClearDrawLighting(bool lit) override { ClearBodyLighting(lit); }
    // Nothing: vehicles are deleted outright.
    void MarkForDeletion() override {}

    // While a replay plays, the live vehicles are set aside: SetAside lets go of the vehicle's
    // audio entity and its render object (the class's component frames cleared with it); every
    // other field of the record stays. PutBack builds the render object of the model again with
    // the extras it had (the class finding its frames again) and makes a new active audio entity;
    // the seats and every other field stay. The model must be loaded; a car's damage looks are
    // the caller's to set again.
    void SetAside();
    void PutBack();

    // ---- the vehicle's own operations, in slot order (the classes override them) ----------------
    virtual void ApplyDriverInputs(int32_t) {}
    // The world position of the model component; the base leaves `position` as it is.
    virtual void GetComponentWorldPosition(int32_t component, CVector& position);
    virtual bool HasPart(int32_t) { return false; }
    virtual void SetComponentRotation(int32_t, float, float, float) {}
    // Opens the door (a damage-state door) of the component to the ratio 0..1.
    virtual void OpenDoor(int32_t component, int32_t door, float ratio);
    // Moves a door by a ped's enter or exit clip at the clip's time.
    virtual void ProcessOpenDoor(int32_t, int32_t, float) {}
    virtual bool IsDoorReady(int32_t) { return false; }
    virtual bool IsDoorFullyOpen(int32_t) { return false; }
    virtual bool IsDoorClosed(int32_t) { return false; }
    virtual bool IsDoorMissing(int32_t) { return false; }
    // Before an entity is deleted: the vehicle drops every reference it keeps to the ped.
    virtual void ForgetPed(CEntity* ped);
    // Blows the vehicle up, blamed on the culprit; the classes that explode do it (status 5).
    virtual void BlowUp(CEntity* culprit);
    // Pad 0 and the vehicle's own motion turned into pushes on its move and turn speeds by a
    // flight model (VehicleFlying.cpp): 0 a car flying like a light aircraft (the three-wheeler
    // and the flying-cars cheat; only while it moves), 1 a small aircraft, 2 a small helicopter
    // (driven only by the player or the remote control). Any other kind does nothing.
    void ProcessFlyingControl(int32_t kind);
    // The car builds its collision model with the wheel spheres where the wheels are now.
    virtual bool BuildWheelCollision(CColModel&) { return false; }
    virtual void BurstTyre(int32_t) {}
    // Whether a ped in the seat of the door (a door component) can get out there, standing at the
    // offset (in the vehicle's axes, for the left doors) from the door's point when one is given;
    // the car tests the way out.
    virtual bool IsDoorExitClear(int32_t, const CVector*) { return false; }
    // Minus the lowest z of the model's collision box.
    virtual float GetRideHeight();
    virtual void ReactWithHornOrShout() {}

    // ---- damage ---------------------------------------------------------------------------------
    // Weapon or blast damage of the kind (eDamageKind) from the culprit, by the proof flags: a
    // random car may flee or be abandoned, a car crossing below 250 loses its engine, damage that
    // takes the last health blows the vehicle up (an explosion after a delay).
    void InflictWeaponDamage(CEntity* culprit, int32_t kind, float amount);
    // While a delayed explosion is pending: counts down (the timed bomb ticks each 512 ms), and
    // at 0 pays the player for it and blows the vehicle up. From the car's and the boat's step.
    void UpdateBlowUpCountdown();
    // A sounding alarm counts down by the frame's milliseconds and stops at 0.
    void UpdateAlarm();
    // Health at least 300 and the fire out; a car's engine back below burning.
    void ExtinguishCarFire();
    // Each occupant counts as killed by the player (kind 22) and is marked for deletion; then the
    // vehicle is taken out of the world and deleted.
    static void DestroyWithOccupants(CVehicle* vehicle);

    // ---- seats ----------------------------------------------------------------------------------
    // Into the first free seat of the model; false when every seat is taken.
    bool AddPassenger(CPed* ped);
    // Into the seat (any free seat with m_bPassengersAnySeat); false for a seat outside the
    // model's seats or a taken one.
    bool AddPassengerAtSeat(CPed* ped, int32_t seat);
    // The first seat that holds the ped is emptied (a train looks in all 8 seats).
    void RemovePassenger(CPed* ped);
    // The ped takes the wheel (watched); the player's first entry gets the model's bonus.
    void SetDriver(CPed* ped);
    // The driver seat is emptied and the vehicle left without a driver (status 4; a wreck stays
    // wrecked).
    void RemoveDriver();
    // The driver, or for random traffic a new one made for the car; null otherwise.
    CPed* SetUpDriver();
    // The seat's ped, or a new one made for the car and put there; null for a seat outside the
    // model's seats or when no ped could be made.
    CPed* SetUpPassenger(int32_t seat);
    // Moves one passenger to another seat so that a door comes free (see Vehicle.cpp).
    bool MovePassengerToFreeSeat();

    // ---- tests ----------------------------------------------------------------------------------
    // False while peds get in or out, while a mission ped or a ped neither seated nor dead is
    // aboard, and for creation types 2 and 4.
    bool IsRemovable() const;
    // Models 97, 106, 107, 113, 116, 117 and 120.
    static bool UsesSiren(int32_t model);
    // Models 107, 116, 117, 120, 122 and 123.
    bool IsLawEnforcementModel() const;
    // A driver and nobody else in a vehicle that is not wrecked nor one of the special models.
    bool IsPlainCarWithDriverOnly() const;
    // Sets or clears m_bLawOfficerAboard, CTraffic::lawCount following when it changes.
    void SetLawOfficerAboard(bool aboard);
    // False for door locks 2, 4 and 5, and for 3 when the ped is a player.
    bool CanPedEnter(const CPed* ped) const;
    bool IsUpsideDown() const { return matrix.GetUp().z <= -0.9f; }
    bool IsOnItsSide() const { return matrix.GetRight().z >= 0.8f || matrix.GetRight().z <= -0.8f; }
    // Not on its side (up axis z outside -0.1..0.1) and nearly still.
    bool IsStillNotOnSide() const;
    bool IsAtRest() const;
    // The point within the model's collision box grown by the margin, in the vehicle's axes.
    bool IsPointWithinBox(float x, float y, float z, float margin) const;
    // False for an open-top model (handling model flag 0x2000) without a roof (extra component 0)
    // fitted.
    bool HasRoof() const;

    // A flag set as its byte, for set 1..4 (0 for any other number); and set from a byte.
    uint8_t GetVehicleFlags(int set) const;
    void SetVehicleFlags(int set, uint8_t value);

    // ---- wheels (VehicleWheel.cpp) ---------------------------------------------------------------
    // One wheel's tyre step: turns its drive, brake and grip into one impulse at the contact
    // point, applied at once to the move and turn speeds. Directions and speeds are in the world
    // frame, the contact point relative to the vehicle's position; driveForce is the gearbox's
    // drive acceleration (0 for a wheel not driven), brakeForce the brake pedal x deceleration x
    // time step of the axle, adhesion this wheel's grip this frame. The wheel state is last
    // frame's in, this frame's out. With no wheel on the ground nothing is pushed; needs
    // m_pHandling.
    void ProcessWheel(const CVector& wheelForward, const CVector& wheelRight, const CVector& contactSpeed,
                      const CVector& contactPoint, int32_t wheelsOnGround, float driveForce, float brakeForce,
                      float adhesion, eWheelState& wheelState, bool burst);
    // The angle a wheel's drawn rotation advances by this frame.
    float GetWheelRotationStep(eWheelState wheelState, const CVector& wheelForward, const CVector& contactSpeed,
                               float wheelRadius) const;

    // ---- records from the vehicle pool --------------------------------------------------------
    // A slot of the vehicle pool, or null when the pool is full.
    static void* AllocateFromPool();
    // The slot of a saved handle, marked used; null when the slot lies outside the pool.
    static void* AllocateAtHandle(PoolHandle handle);
    static void FreeToPool(void* vehicle);

    static void* operator new(std::size_t) noexcept { return AllocateFromPool(); }
    // Construction in a slot already taken (see AllocateAtHandle).
    static void* operator new(std::size_t, void* slot) noexcept { return slot; }
    static void operator delete(void* vehicle) { FreeToPool(vehicle); }

protected:
    // The set-up of the vehicles the game's systems own (helicopters, aircraft, trains): the kind,
    // the model's handling and instance, and too heavy for anything to push (mass and turn mass
    // 100000000), air resistance 0.9994, elasticity 0.05.
    void SetUpSystemVehicle(int32_t kind, int32_t model);

private:
    // The dip of a ped getting in: pushed down by 0.2 x the ped's mass at the ped's side.
    void PushForPedGettingIn(const CPed* ped);
    // The ped of a new seat: made for the car, seated (watched) and driving or sitting.
    CPed* MakePedForCar();

    static CVehicleLinks sLinks;
};
