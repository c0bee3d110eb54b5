// CPickups: the objects lying in the world that the player takes by walking or driving into them
// (weapons, health, armour, money, hidden packages, mines, floating packages). A fixed table of
// CPickup records, each with its world object; every frame a sixth of the ordinary slots (and
// every reserved one) is looked at: taken, regenerated, armed, exploded or floated. Scripts hold
// pickups by handle; a ring keeps the handles of the latest taken.
//
// What a taken pickup gives, what dead peds drop and how pickup objects glow, spin and carry their
// labels is in PickupRewards.cpp; the labels are printed by frontend/PickupTexts.cpp, which needs
// the font and the text table.
#pragma once

#include <cstdint>

#include "core/RGBA.h"
#include "core/Vector.h"

class CObject;
class CPed;
class CPlayerPed;
class CVehicle;

// What the pickups ask of the scripts, the audio and the camera, which stand above them. The game
// sets them at start-up; unset, no mission runs, nothing is heard, no camera shot starts and the
// camera stands at the origin.
struct CPickupsLinks
{
    bool (*isPlayerOnMission)() = nullptr;
    void (*queueFrontEndEvent)(int32_t event, uint32_t parameter) = nullptr;
    // The camera's shot of the vehicle from the point, starting at the game time.
    void (*requestPickupShot)(CVehicle* vehicle, const CVector& position, uint32_t time) = nullptr;
    // Where the camera stands (the origin when unset): the glows and labels fade with it.
    CVector (*getCameraPosition)() = nullptr;
};

// The kinds of pickup.
enum ePickupKind : uint8_t
{
    PICKUP_NONE = 0,                // a free slot
    PICKUP_FOR_SALE = 1,            // costs money; back 5000 ms after it is bought
    PICKUP_REGENERATING = 2,        // back 30000 ms after it is taken
    PICKUP_ONCE = 3,
    PICKUP_ONCE_TIMEOUT = 4,        // dropped weapons: gone 20000 ms after it was made
    PICKUP_COLLECTABLE = 5,         // a hidden package
    PICKUP_OUT_OF_STOCK = 6,        // shown, never taken
    PICKUP_MONEY = 7,               // gone 30000 ms after it was made
    PICKUP_MINE_INACTIVE = 8,
    PICKUP_MINE_ARMED = 9,
    PICKUP_FLOATING_MINE_INACTIVE = 10,
    PICKUP_FLOATING_MINE_ARMED = 11,
    PICKUP_PACKAGE_FALLING = 12,    // falling into the water, then 13
    PICKUP_FLOATING_PACKAGE = 13,   // taken by a vehicle
    PICKUP_REGENERATING_SLOW = 14,  // back 300000 ms (bribe) or 720000 ms after it is taken
    PICKUP_NUM_KINDS = 15,
};

// One pickup, in the order of its 28-byte saved record.
struct CPickup
{
    uint8_t kind = PICKUP_NONE;   // ePickupKind
    uint8_t removed = 0;          // 1 while waiting to come back, or after it was taken
    uint16_t quantity = 0;        // ammunition, money (kind 7) or the bonus number of a "bonus"
    CObject* object = nullptr;    // the pickup's world object, or none (watched)
    uint32_t timer = 0;           // game time (ms)
    int16_t modelIndex = 0;
    uint16_t counter = 1;         // reuse counter, 1..65534
    CVector position;

    // One frame of the pickup for the player (its ped, its vehicle or null, its record's number):
    // true when the player took it this frame.
    bool Update(CPlayerPed* ped, CVehicle* vehicle, int32_t player);
    // A new object of the pickup's model at its position, turned by -90 degrees about the
    // vertical, without gravity or collision, marked as a pickup object (for sale, out of stock,
    // the bonus number as the kind and model ask), watched by the record; not in the world yet.
    // Null when the object pool is full.
    CObject* CreatePickupObject();
    // The object out of the world and deleted, the record without it.
    void RemoveObject();
    // The object gone, kind 0 and removed 1: the slot is free.
    void Free();

private:
    // What taking it gives by its kind (PickupRewards.cpp); false when it was refused after all
    // (too little money to buy it).
    bool GiveReward(CPlayerPed* ped, CVehicle* vehicle, int32_t player);
    // Onto the water below 5.0 above the object, 0.6 above its level (kinds 10 and 11).
    void LiftOntoWater();
};

// One label drawn above a pickup this frame.
struct CPickupText
{
    float x = 0.0f;            // screen position
    float y = 0.0f;
    int32_t weaponIndex = 0;   // of the price table
    float sizeX = 0.0f;        // pixels per world unit at its depth
    float sizeY = 0.0f;
    CRGBA colour;              // with the alpha of its distance
    bool outOfStock = false;
    uint8_t bonusNumber = 0;
};

class CPickups
{
public:
    static constexpr int32_t kNumPickups = 336;
    static constexpr int32_t kNumOrdinary = 320;        // slots 0..319; 320..335 for kinds 10 and 12
    static constexpr int32_t kNumCollected = 20;
    static constexpr int32_t kMaxTexts = 16;
    static constexpr int32_t kNumWeaponIndices = 20;    // of the price and ammunition tables
    static constexpr int32_t kBodyArmourIndex = 15;
    static constexpr int32_t kNumBonusNames = 39;       // bonus numbers 1..39 name a vehicle
    static constexpr int16_t kFirstWeaponModel = 170;
    static constexpr int16_t kLastWeaponModel = 181;
    static constexpr uint32_t kRecordBytes = 28;
    static constexpr uint32_t kSaveBlockBytes = kNumPickups * kRecordBytes + 4 + kNumCollected * 4;  // 9492

    // Front-end sounds of the pickups.
    static constexpr int32_t kSoundBought = 71;
    static constexpr int32_t kSoundWeapon = 72;
    static constexpr int32_t kSoundHealth = 73;
    static constexpr int32_t kSoundAdrenaline = 76;
    static constexpr int32_t kSoundArmour = 77;
    static constexpr int32_t kSoundBonus = 78;
    static constexpr int32_t kSoundMoney = 79;
    static constexpr int32_t kSoundPackage = 80;
    static constexpr int32_t kSoundFloatingPackage = 83;

    // ---- the table ----------------------------------------------------------------------------
    // A pickup's handle is its slot's reuse counter << 16 | the slot; -1 is none.
    static CPickup pickups[kNumPickups];
    // The handles of the latest pickups taken (0 empty) and where the next goes.
    static int32_t collectedPickups[kNumCollected];
    static int16_t collectedIndex;
    // This frame's labels, drawn and emptied in the 2D pass.
    static CPickupText texts[kMaxTexts];
    static int32_t numTexts;

    // Per weapon-table index: the price, the ammunition of a one-off or bought pickup and of a
    // regenerating one.
    static const uint16_t prices[kNumWeaponIndices];
    static const int16_t ammoOnce[kNumWeaponIndices];
    static const int16_t ammoRegenerating[kNumWeaponIndices];
    // The text keys of the vehicle names shown for bonus numbers 1..39 (entry 0 is number 1).
    static const char* const bonusNameKeys[kNumBonusNames];

    // ---- lifetime -----------------------------------------------------------------------------
    // Every record free (kind 0, no object, reuse counter 1), the ring and the labels empty; level
    // load and re-initialise. The objects are the world's and are not touched.
    static void Init();
    // The same, as the program starts.
    static void Shutdown();
    static void SetLinks(const CPickupsLinks& links) { sLinks = links; }
    static const CPickupsLinks& GetLinks() { return sLinks; }

    // ---- making and removing ------------------------------------------------------------------
    // A pickup of the model and kind at the point, its object in the world: its handle, or -1 when
    // no slot is free (a money pickup, else a dropped weapon, gives up its slot first) or the kind
    // is not 1..14. Kinds 8 and 9 are made unarmed (8), 10 and 11 likewise (10), each armed
    // 1500 ms later at the soonest.
    static int32_t GeneratePickup(const CVector& position, int32_t model, uint8_t kind, uint16_t quantity);
    static int32_t GeneratePickupWithWeaponType(const CVector& position, int32_t weaponType, uint8_t kind,
                                                uint16_t quantity);
    // A valid handle's pickup: its object removed and deleted, kind 0, removed 1. A stale one does
    // nothing.
    static void RemovePickup(int32_t handle);
    // The same for every pickup of kinds 12 and 13.
    static void RemoveAllKind12And13();
    // True when the handle is in the ring of taken pickups; that entry is cleared.
    static bool IsPickupCollected(int32_t handle);
    // The slot's current handle at the ring's next position, which moves on.
    static void AddToCollectedList(int32_t slot);
    // The slot a handle names; -1 for -1, a slot beyond the records or a counter that is not the
    // slot's.
    static int32_t IndexFromHandle(int32_t handle);
    // Every used pickup's timer lowered by `ms`, not below 0 (time spent in hospital or a cell).
    static void PassTime(uint32_t ms);

    // ---- models -------------------------------------------------------------------------------
    // The weapon type of a weapon model 170..181 (0 for 179 and every other model); the model of
    // weapon types 1..11 (-1 for others).
    static int32_t WeaponTypeOfModel(int32_t model);
    static int32_t ModelOfWeaponType(int32_t weaponType);
    // The index of the price and ammunition tables: the weapon type, 15 for "bodyarmour", else 0.
    static int32_t WeaponIndexOfModel(int32_t model);
    // The model is one a pickup may have: a weapon model or one of the named pickup models.
    static bool IsPickupModel(int32_t model);

    // ---- per frame ----------------------------------------------------------------------------
    // A sixth of slots 0..319 by the frame counter, and 320..335: each used one updated for the
    // focus player, a taken one added to the ring.
    static void Update();

    // ---- rewards and drops (PickupRewards.cpp) ------------------------------------------------
    // What the named pickup models give the player (its ped; the focus player by default): true
    // when the model is one of them.
    static bool GivePlayerGoodiesForModel(int32_t model, int32_t player = -1);
    // The money and weapons a dead ped leaves on the ground as pickups.
    static void DropMoneyOfDeadPed(CPed* ped);
    static void DropWeaponsOfDeadPed(CPed* ped);

    // ---- the object effects while drawn (PickupRewards.cpp) -----------------------------------
    // The spin and glow of a pickup object as it prepares to draw: a weapon or special pickup
    // (with its label), a package, money, a mine. The caller writes the object's matrix through.
    static void DoPickUpEffects(CObject* object);
    static void DoCollectableEffects(CObject* object);
    static void DoMoneyEffects(CObject* object);
    static void DoMinesEffects(CObject* object);
    // The labels of this frame, then none; 2D pass (frontend/PickupTexts.cpp).
    static void DrawPickupTexts();

    // ---- the save block -----------------------------------------------------------------------
    // The 9492 bytes: the records in slot order (the object as its pool slot + 1, 0 for none), the
    // ring position, 2 zero bytes, the ring. False, writing nothing, when it does not fit.
    static bool Save(uint8_t* buffer, uint32_t capacity, uint32_t& length);
    // A block shorter than 9492 bytes is refused (traced) and nothing changes. Each object
    // reference becomes the object of that pool slot; one past the pool or on a free slot leaves
    // the pickup removed with timer 0, to make its object anew. A ring position of 20 or more
    // becomes 0; a kind above 14 or a model that is no pickup model frees the record and its
    // object (each traced). The labels are emptied.
    static bool Load(const uint8_t* buffer, uint32_t length);

    // ---- helpers of the kinds -----------------------------------------------------------------
    // The front-end sound through the link.
    static void PlayFrontEndSound(int32_t event, uint32_t parameter = 0);
    // A mission runs (through the link).
    static bool IsPlayerOnMission();
    // The kill-frenzy pickup may not be taken and is hidden: a mission or a frenzy runs, or gore
    // is off.
    static bool IsKillFrenzyBlocked();

private:
    static CPickupsLinks sLinks;
};
