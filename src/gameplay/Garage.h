// CGarage: one garage of the city, an axis-aligned box with up to two door objects of the map (an
// object or a dummy each) and a kind that decides what it does to the player's car inside it.
// The record keeps its doors' places and how far they are open; the box tests that every kind's
// behaviour is written in; the door state machine each kind runs once a frame; and the car
// stores of the car-keeping kinds, whose cars are kept as CStoredCar records while the door is
// shut. CGarages (Garages.h) keeps the table of 32 of them.
#pragma once

#include <cstdint>

#include "core/Vector.h"

class CBoundedReader;
class CBoundedWriter;
class CEntity;
class CPed;
class CVehicle;

// The garages' kinds; the numbers are what scripts pass. A record of kind None is free.
enum class GarageKind : uint8_t
{
    None = 0,
    DeliverTargetCar = 1,      // opens for the target car, closes on it and keeps it (state 5)
    BombTimed = 2,             // the bomb shops fit bomb kind 1, 2 or 3 for 1000
    BombIgnition = 3,
    BombRemote = 4,
    Respray = 5,               // repairs and recolours the player's car, calms the police
    Idle6 = 6,
    CollectModelsForCash = 7,  // takes cars of the target model for a falling reward
    ExportList1 = 8,           // take the models of their lists once each
    ExportList2 = 9,
    ExportList3 = 10,
    OpenUntilEmpty = 11,       // opens when activated, closes once nothing is inside
    Idle12 = 12,
    Crusher = 13,              // crushes an abandoned car and pays for it
    DeliverAndReopen = 14,     // as 1, the car stays and the door opens again after 2 s
    ScriptOpens = 15,          // only finishes the openings scripts start
    CarStore1 = 16,            // keep the player's cars while the door is shut (1, 2, 3 of them)
    CarStore2 = 17,
    CarStore3 = 18,
    ScriptOpensAndCloses = 19, // only finishes the openings and closings scripts start
    OpensForTargetCar = 20,    // opens for the target car, closes once it left and the player is far
    DeliverAndStayShut = 21,   // as 14, but stays shut
};

// Where a garage's door is in its motion.
enum class GarageDoorState : uint8_t
{
    Closed = 0,
    Open = 1,
    Closing = 2,
    Opening = 3,
    OpenWaitingForPlayer = 4,  // a bomb shop or respray: the player must leave before it works again
    ClosedOnCar = 5,           // the delivery kinds' door shut on the delivered car
    CrusherShaking = 6,        // the crusher's arm shakes after a crush
};

// A car kept by a car-keeping garage: 40 bytes in a save, of which the first 38 are written.
class CStoredCar
{
public:
    static constexpr uint32_t kRecordBytes = 40;
    static constexpr uint32_t kWrittenBytes = 38;  // the rest is not used

    // Bits of proofs.
    static constexpr uint32_t kBulletProof = 0x01;
    static constexpr uint32_t kFireProof = 0x02;
    static constexpr uint32_t kExplosionProof = 0x04;
    static constexpr uint32_t kCollisionProof = 0x08;
    static constexpr uint32_t kMeleeProof = 0x10;
    static constexpr uint8_t kMaxBombKind = 3;

    int32_t model = 0;    // 0: the record is empty
    CVector position;
    CVector forward;      // the car's forward axis
    uint32_t proofs = 0;  // the bits above
    uint8_t primaryColour = 0;
    uint8_t secondaryColour = 0;
    uint8_t radioStation = 0;
    uint8_t componentA = 0;  // the extra components fitted (255 none)
    uint8_t componentB = 0;
    uint8_t bombKind = 0;    // 0..3, kept for automobiles only

    bool IsEmpty() const { return model == 0; }
    void Clear() { *this = CStoredCar(); }

    // Fills the record from the car.
    void StoreCar(const CVehicle& car);
    // A new car built from the record, not yet in the world; null while the model is still
    // streaming in (it is asked for), when the vehicle pool is full, and for a record that names
    // no vehicle model, a bomb kind above 3 or a colour the colour table does not give (traced).
    CVehicle* RestoreCar() const;
    // False for a record RestoreCar refuses whatever the streaming does (traced when `trace`).
    bool IsRestorable(bool trace) const;

    // The 38 written bytes at their offsets.
    void Write(CBoundedWriter& writer) const;
    void Read(CBoundedReader& reader);
};

class CGarage
{
public:
    static constexpr float kNoDoorTravel = 4.0f;          // a garage without a door (model)
    static constexpr float kCrusherArmUp = 1.5707964f;    // the crusher's arm angle when up
    static constexpr float kNoDoorsDistance = 10000000.0f;

    // ---- the record, in order ---------------------------------------------------------------------
    GarageKind kind = GarageKind::None;
    GarageDoorState doorState = GarageDoorState::Closed;
    uint8_t reservedByte = 0;
    uint8_t closingBecausePlayerLeft = 0;  // 1 when the door closes because the player went away
    uint8_t inactive = 0;                  // 1 while a script has switched the garage off
    uint8_t repainted = 0;                 // 1 after a respray; the script reads and clears it
    int32_t targetModel = 0;               // the vehicle model the kind works with
    CEntity* door1 = nullptr;              // the door objects found (an object or a dummy), or null
    CEntity* door2 = nullptr;
    uint8_t door1Key = 0;                  // the door's pool generation when it was found
    uint8_t door2Key = 0;
    uint8_t door1IsDummy = 0;              // 1 in the dummy pool, 0 in the object pool
    uint8_t door2IsDummy = 0;
    uint8_t findDoorsAgain = 0;            // 1: search at the next door update
    uint8_t rotatingDoor = 0;              // the doors tilt up instead of sliding up
    uint8_t cameraOff = 0;                 // the garage never takes the camera to its view
    float x1 = 0.0f, x2 = 0.0f;            // the box, minimum first
    float y1 = 0.0f, y2 = 0.0f;
    float z1 = 0.0f, z2 = 0.0f;
    float doorPosition = 0.0f;             // how far open: height, or the crusher's arm angle
    float doorTravel = 0.0f;               // doorPosition fully open
    float door1X = 0.0f, door1Y = 0.0f;    // where the doors stood when found
    float door2X = 0.0f, door2Y = 0.0f;
    float door1BaseZ = 0.0f;               // the doors' heights when closed
    float door2BaseZ = 0.0f;
    uint32_t timer = 0;                    // game ms at which a waiting state ends
    uint8_t scriptBits = 0;                // scripts test it; nothing else sets it
    CVehicle* targetCar = nullptr;         // the car being worked on (watched)
    int32_t reservedWord = 0;
    CStoredCar reservedCar;                // kept and saved; nothing uses it

    // ---- doors ------------------------------------------------------------------------------------
    // Searches for the doors when `force`, when findDoorsAgain is set (it is cleared), or when a
    // door found before is gone: its pool slot free or taken again, or its model no door's.
    void CheckDoorObjects(bool force);
    // The door objects near the box's centre in the sectors the box covers (see Garage.cpp).
    void FindDoorObjects();
    // Each door at its base height plus the door position, tilted when the doors rotate, and
    // written to its render frame.
    void UpdateDoorObjects();
    // Turns the door up about its forward axis by the fraction of a quarter turn.
    static void TiltDoorObject(CEntity* door, float fraction);
    // The crusher's arm (door 1) turned about x by 2 pi less the arm angle.
    void UpdateCrusherArm();
    // Both doors drawn moved by (dx, dy) and put back: only what is drawn shakes.
    void ShakeCrusherArm(float dx, float dy);

    // ---- the box tests; m is a margin, every comparison as noted -----------------------------------
    // The position in the box grown by m (bounds included), and every collision sphere overlapping it.
    bool IsEntityInside3D(const CEntity* entity, float m) const;
    // The position within x and y (included), and every sphere wholly within them.
    bool IsEntityInside2D(const CEntity* entity) const;
    // The position not strictly inside the box grown by m in x and y, and no sphere strictly
    // overlapping it there.
    bool IsEntityOutside2D(const CEntity* entity, float m) const;
    // The position within the box grown by the bounding radius, and some sphere strictly
    // overlapping the box.
    bool IsEntityTouching3D(const CEntity* entity) const;
    // Some sphere more than m beyond a face of the box.
    bool HasSphereFarOutside(const CEntity* entity, float m) const;
    // A vehicle (a ped) of the pool other than the one given touches the box; null leaves none out.
    bool IsOtherCarTouching(const CVehicle* car) const;
    bool IsOtherPedTouching(const CPed* ped) const;
    // A vehicle touches the box with one of its spheres wholly beyond one of its faces.
    bool IsAnyCarStraddlingBox() const;
    // The vehicles other than `except` whose position lies strictly inside the box.
    int32_t CountCarsWithCentreInside(const CVehicle* except) const;
    // No vehicle or ped touches the box (the world's box gather, at most 2).
    bool IsBoxEmpty() const;
    // The player's vehicle, or the ped on foot, is outside in x and y; true without a ped.
    bool IsPlayerOutside() const;
    // The player sits still at the wheel of an automobile inside the box.
    bool IsPlayerCarParkedInside() const;
    // The squared distance in x and y to the box (0 inside), and to the nearer door's place
    // (kNoDoorsDistance without doors).
    float DistanceSquaredToBox(float x, float y) const;
    float DistanceSquaredToDoors(float x, float y) const;
    // The first vehicle (last slot first) that touches the box with its position outside it, is
    // not a script's and may be removed, deleted with its occupants; at most one.
    void RemoveOneStraddlingCar();

    // ---- the frame's update (GarageKinds.cpp) ------------------------------------------------------
    // The camera results, then the kind's door state machine.
    void Update();
    // The car moved at most 0.75 towards the middle of the box, unless another car or ped touches
    // it, and back again when it would then not be inside.
    void CentreCarInRespray(CVehicle* car);

    // ---- car stores (GarageStores.cpp) --------------------------------------------------------------
    // Builds the store's cars and adds them to the world, emptying their records; true when no
    // record is left (a model still streaming keeps its record for a later frame).
    bool RestoreCarsInStore(CStoredCar* store);
    // Empties the store, then every vehicle (last slot first) strictly inside the box that is not
    // a mission vehicle goes: the first `max` (at most 6) that do not poke more than 1.0 out are
    // kept in the store, and each is removed and deleted with its occupants.
    void StoreCarsInGarage(CStoredCar* store, int32_t max);

    // ---- the scripts' doors ------------------------------------------------------------------------
    // Closed, closing or shut on its car: opening. Open or opening: closing.
    void OpenDoor();
    void CloseDoor();

    // ---- the target car ---------------------------------------------------------------------------
    // Sets the target car, watched, so that a car deleted elsewhere leaves null.
    void SetTargetCar(CVehicle* car);

    float CentreX() const { return (x1 + x2) * 0.5f; }
    float CentreY() const { return (y1 + y2) * 0.5f; }

private:
    // The door's slot in its pool when it was found, to tell whether it is still there.
    int32_t mDoor1Slot = -1;
    int32_t mDoor2Slot = -1;

    // True when the door found before still stands in its slot as that door.
    bool IsDoorStillThere(CEntity* door, uint8_t key, uint8_t isDummy, int32_t slot) const;
    void TakeDoor(int32_t which, CEntity* door, uint8_t isDummy, int32_t slot);

    // The shared door motion; true on the frame the door reaches its end (with its sound).
    bool SlideDoorClosed(float speedFactor);
    bool SlideDoorOpen(float speedFactor);
    bool MoveCrusherArm(float target);

    // The kinds' transitions (GarageKinds.cpp, GarageStores.cpp).
    void UpdateDelivery();
    void UpdateOpensForTargetCar();
    void UpdateBombShop();
    void UpdateRespray();
    void Respray();
    void UpdateCollection();
    void UpdateExport();
    void UpdateOpenUntilEmpty();
    void UpdateScriptDoor();
    void UpdateCrusher();
    void UpdateCarStore();
    void WarnTraffic() const;
};
