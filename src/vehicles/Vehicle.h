// CVehicle: the base of every vehicle. Any vehicle class takes its record from the vehicle pool,
// whose slots are as large as the largest vehicle class.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/Pool.h"
#include "vehicles/AutoDriver.h"
#include "vehicles/VehicleKind.h"
#include "world/PhysicalEntity.h"

class CFire;
class CPed;
struct CHandlingEntry;

// VehicleCreationType.
enum : uint8_t
{
    VEHICLE_CREATION_TRAFFIC = 1,
    VEHICLE_CREATION_MISSION = 2,
    VEHICLE_CREATION_PARKED = 3,
    VEHICLE_CREATION_SYSTEM = 4,  // owned by the helicopter, plane and train systems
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
};

class CVehicle : public CPhysicalEntity
{
public:
    static constexpr int kPassengerSeats = 8;

    CHandlingEntry* m_pHandling = nullptr;  // the record of the model, set by each class's constructor
    CAutoDriver m_autoDriver;               // the driving state the vehicle AI steers with
    CPed* m_pDriver = nullptr;
    CPed* m_apPassengers[kPassengerSeats] = {};
    uint8_t m_nCreationType = 0;                // VehicleCreationType
    int32_t m_nVehicleKind = VEHICLE_KIND_CAR;  // VehicleKind, set by each class's constructor
    int32_t m_nDoorLock = CARLOCK_UNLOCKED;     // CarDoorLock
    uint8_t m_nPrimaryColour = 0;               // body colours: indices into the car colour table
    uint8_t m_nSecondaryColour = 0;
    uint8_t m_nExtraComponent1 = 255;           // the optional extras of the model fitted; 255 none
    uint8_t m_nExtraComponent2 = 255;
    uint8_t m_nRadioStation = 0;                // 0..9; 9 the player's own music
    CEntity* m_pGroundEntity = nullptr;  // the building found under the wheels, or null
    // Set by the collision step before its last test; the car's own step reads and clears it.
    bool m_bCollisionProcessed = false;
    // Milliseconds the vehicle keeps reacting to a collision with another vehicle; -1 idle. The
    // physics starts it at 15000 when two vehicles touch.
    int16_t m_nCollisionTimer = -1;
    uint8_t m_nPassengerCount = 0;
    uint8_t m_nPedsGettingIn = 0;  // peds opening a door or pulling an occupant out to get in
    // Doors through which a ped is getting in, and getting out: bit 0 door 15, bit 1 door 16,
    // bit 2 door 11, bit 3 door 12.
    uint8_t m_nDoorsInUseEntering = 0;
    uint8_t m_nDoorsInUseExiting = 0;
    uint8_t m_nMaxPassengers = kPassengerSeats;  // the seats of the model
    float m_fSteerAngle = 0.0f;                  // of the front wheels, radians; below 0 steering right
    float m_fGasPedal = 0.0f;                    // -1 full reverse .. 1 full forward
    bool m_bHandlingFlag80 = false;              // a low car: its peds sit and drive with the low clips
    bool m_bHandlingFlag20 = false;              // a van: peds get in at its rear doors with the van clips
    bool m_bLawOfficerAboard = false;
    bool m_bRemovalExempt = false;  // area clearing leaves the vehicle
    bool m_bCanBeDamaged = true;    // written on every vehicle by the player state and the scripts
    bool m_bUsePlayerColModel = false;  // collides with the player's borrowed collision model
    bool m_bRemoteControlled = false;   // the player drives it by remote control
    bool m_bPlayerCannotLeave = false;  // the enter/leave button does not take the player out
    bool m_bFirstEntryBonus = true;     // the player has not yet got in
    bool m_bScriptFlag0 = false;        // set by scripts; the garages leave such a car where it is
    bool m_bGarageFlag = false;         // set on a car a garage built again from its store
    float m_fHealth = 1000.0f;          // a vehicle at 0 blows up; cars burn below 250
    CFire* m_pFire = nullptr;       // the fire burning on the vehicle, or none
    uint16_t m_nBlowUpTimer = 0;    // ms until it blows up; 0 none
    CEntity* m_pBlowUpCulprit = nullptr;
    uint8_t m_nBombType = 0;  // 3: set off by its owner
    CPed* m_pBombOwner = nullptr;
    bool m_bAmbulanceOnDuty = false;    // counted in CTraffic::ambulancesOnDuty
    bool m_bFireTruckOnDuty = false;    // counted in CTraffic::fireEnginesOnDuty
    bool m_bEngineOn = true;
    bool m_bPassengersAnySeat = false;  // a ped gets in at any free seat, not the one it asked for

    // Type vehicle with the given creation type.
    explicit CVehicle(uint8_t creationType);

    // Lit by the scene and the point lights that reach the vehicle.
    bool ApplyDrawLighting() override { return ApplyBodyLighting(); }
    void ClearDrawLighting(bool lit) override { ClearBodyLighting(lit); }

    // Blows the vehicle up, blamed on the culprit; the vehicle classes that explode do it.
    virtual void BlowUp(CEntity* culprit);

    // Weapon damage of the kind (18 an explosion) from the culprit; vehicles take no damage yet.
    void InflictWeaponDamage(CEntity* culprit, int32_t kind, float amount);
    // Puts the vehicle's fire out.
    void ExtinguishCarFire();
    // False while a mission ped drives or rides in it, and for creation types 2 and 4.
    bool IsRemovable() const;
    // Takes the vehicle out of the world and deletes it with its driver and passengers (all 8
    // seats), each removed and deleted first, so that no ped is left in a freed vehicle.
    static void DestroyWithOccupants(CVehicle* vehicle);
    // Before an entity is deleted: the vehicle forgets the ped; the base keeps no ped but its
    // occupants, which their own removal takes care of.
    virtual void ForgetPed(CEntity* ped);

    // The driver seat is emptied and the vehicle left without a driver (status 4; a wreck stays
    // wrecked).
    void RemoveDriver();
    // The ped drives the vehicle (watched); null leaves the seat empty.
    void SetDriver(CPed* ped);
    // The first seat that holds the ped is emptied (a train looks in all 8 seats).
    void RemovePassenger(CPed* ped);
    // m_pHandling, or while a vehicle class leaves it unset the handling record of the vehicle's
    // model; null for a model without one.
    const CHandlingEntry* GetHandling() const;

    // False for door locks 2, 4 and 5, and for 3 when the ped is a player.
    bool CanPedEnter(const CPed* ped) const;
    // Opens the door (a damage-state door) of the component to the ratio 0..1; a vehicle without
    // doors that move does nothing.
    virtual void OpenDoor(int32_t component, int32_t door, float ratio);
    // The up axis points down (its z is below -0.9).
    bool IsUpsideDown() const { return matrix.GetUp().z < -0.9f; }
    // False for an open-top model (handling model flag 0x2000) without a roof fitted: no vehicle
    // fits its extra components yet, so an open top stays open.
    bool HasRoof() const;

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
};
