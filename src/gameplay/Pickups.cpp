// The pickup table: making and removing pickups and their objects, the handles and the ring of
// taken ones, the frame's update of each kind and the save block.
#include "gameplay/Pickups.h"

#include <cmath>
#include <numbers>

#include "core/BoundedBytes.h"
#include "core/Debug.h"
#include "core/Pad.h"
#include "core/Pools.h"
#include "core/SystemFacts.h"
#include "core/Timer.h"
#include "gameplay/Explosion.h"
#include "gameplay/KillFrenzy.h"
#include "loading/WellKnownModels.h"
#include "peds/PlayerPed.h"
#include "peds/PlayerState.h"
#include "render/WaterLevels.h"
#include "vehicles/Boat.h"
#include "vehicles/Car.h"
#include "vehicles/Train.h"
#include "vehicles/Vehicle.h"
#include "world/Object.h"
#include "world/World.h"

// The records behind every pickup. Slots below kNumOrdinary take the ordinary kinds and are
// updated in turns, those above it are updated every frame. A slot is free when its kind is
// PICKUP_NONE. GeneratePickup fills one and returns a handle of counter and slot, CPickup::Update
// moves the kind along and hands out the reward, and a taken pickup's handle goes into the ring
// for a script to ask after. Objects are given the address of their record's pointer, so a record
// must stay where it is while its object lives.
CPickup CPickups::pickups[kNumPickups];
// Handles of taken pickups, 0 for an empty entry. An entry is cleared by the question that finds
// it.
int32_t CPickups::collectedPickups[kNumCollected];
// The entry written next, always within 0 to kNumCollected - 1, since it is used as an index
// without a check.
int16_t CPickups::collectedIndex = 0;
CPickupText CPickups::texts[kMaxTexts];
int32_t CPickups::numTexts = 0;
CPickupsLinks CPickups::sLinks;

namespace {

constexpr uint32_t kTimeoutMs = 20000;       // a dropped weapon's life
constexpr uint32_t kMoneyTimeoutMs = 30000;
constexpr uint32_t kMineArmingMs = 1500;
constexpr uint32_t kMineFuseMs = 10000;
constexpr float kStayAwaySquared = 100.0f;  // a removed pickup comes back only with the player beyond 10
// About 1.55 away, a little more than the touch distance of about 1.34 (the root of 1.8), so a
// shop's pickup does not come back right under the player and sell itself again.
constexpr float kShopStayAwaySquared = 2.4f;
constexpr float kTouchSquared = 1.8f;
constexpr float kTouchHeight = 2.0f;
// Wider than the mine's own margin below. A vehicle has to get 2.0 clear before the mine arms, and
// must come back within 1.5 to set it off, so arming does not lead straight to the explosion.
constexpr float kVehicleMargin = 2.0f;
constexpr float kMineMargin = 1.5f;
constexpr float kWaterSearchHeight = 5.0f;
constexpr float kFloatHeight = 0.6f;
constexpr float kFallAcceleration = 0.01f;
constexpr int32_t kSlotsAFrame = 53;
constexpr int32_t kPhases = 6;

// Weapon types of models 170..181 (179 is none).
constexpr int8_t kWeaponOfModel[] = {11, 5, 1, 2, 10, 8, 4, 7, 3, 0, 6, 9};

uint16_t NextCounter(uint16_t counter)
{
    // Runs from 1 to 65534 and then starts at 1 again. Without 0 no handle equals the ring's empty
    // entry, and without 65535 none can equal -1, the sign of failure.
    return counter >= 65534 ? 1 : static_cast<uint16_t>(counter + 1);
}

bool Is(int32_t model, eWellKnownModel known)
{
    // The id is checked because a pickup's model can itself be -1, which must not match a known
    // model that has no id.
    const int32_t id = CWellKnownModels::Get(known);
    return id >= 0 && model == id;
}

bool HasPassed(uint32_t time)
{
    // The moment itself does not count yet. A timer of 0 has passed as soon as the clock has left
    // 0.
    return CTimer::timeInMilliseconds > time;
}

// The squared distance across the ground.
float Distance2DSquared(const CVector& a, const CVector& b)
{
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    return dx * dx + dy * dy;
}

// Some vehicle's collision box grown by the margin holds the point.
bool AnyVehicleHolds(const CVector& point, float margin)
{
    CPools::CVehiclePool* pool = CPools::GetVehiclePool();
    if (!pool)
        return false;
    // NextUsedSlot skips the empty slots, and the loop ends when it returns a number at or past
    // the pool's size.
    for (int32_t i = pool->NextUsedSlot(0); i < pool->GetSize(); i = pool->NextUsedSlot(i + 1)) {
        if (pool->GetSlot(i)->IsPointWithinBox(point.x, point.y, point.z, margin))
            return true;
    }
    return false;
}

}  // namespace

// ---- the record --------------------------------------------------------------------------------------

CObject* CPickup::CreatePickupObject()
{
    // Builds the object and ties it to the record but does not put it into the world. The caller
    // does that with CWorld::AddEntity.
    if (!CPools::GetObjectPool())
        return nullptr;
    auto* made = new CObject(modelIndex, true);
    if (!made)
        return nullptr;
    made->creationKind = OBJECT_KIND_MISSION;
    made->matrix.SetRotateZ(-0.5f * std::numbers::pi_v<float>);
    made->matrix.GetPosition() = position;
    made->matrix.UpdateRwMatrix();
    made->SyncFrame();
    // The object neither falls nor collides. Taking it is decided by the distance and box tests in
    // Update, and a falling package is moved there by hand.
    made->physicalFlags.affectedByGravity = false;
    made->flags.usesCollision = false;
    made->objectFlags |= CObject::kPickupObject;
    // For a bonus the quantity is the number of its name, of which the low byte is kept: 258 would
    // become 2. Any other model gets 0, which DoPickUpEffects reads as no bonus label.
    made->bonusNumber = Is(modelIndex, WKM_BONUS) ? static_cast<uint8_t>(quantity & 0xFF) : 0;
    // DoPickUpEffects sees only the object, so the shop kinds are passed to it as flags.
    if (kind == PICKUP_FOR_SALE)
        made->objectFlags |= CObject::kPickupForSale;
    else if (kind == PICKUP_OUT_OF_STOCK)
        made->objectFlags |= CObject::kPickupOutOfStock;
    object = made;
    // The object is given the address of this member, not its value.
    made->WatchPointer(reinterpret_cast<CEntity**>(&object));
    return made;
}

void CPickup::RemoveObject()
{
    if (CObject* gone = object) {
        // The pointer is cleared before the object is taken from the world and deleted, so the
        // record does not name a dying object meanwhile. With no object the call does nothing, and
        // kind and timer are untouched either way.
        object = nullptr;
        CWorld::RemoveEntity(gone);
        delete gone;
    }
}

void CPickup::Free()
{
    // The counter is kept. The old handle therefore still finds this slot, now of kind none, until
    // GeneratePickup uses the slot again.
    RemoveObject();
    kind = PICKUP_NONE;
    removed = 1;
}

void CPickup::LiftOntoWater()
{
    CVector& at = object->matrix.GetPosition();
    float level = 0.0f;
    // Where no water is found the height stays as it is. A level of 6.0 puts the object at 6.6.
    // The object must exist, since it is not checked here.
    if (CWaterLevels::GetLevelWithWaves(at.x, at.y, at.z + kWaterSearchHeight, &level, false))
        at.z = level + kFloatHeight;
}

// Returns true only when the player took the pickup. A mine going off or a drop timing out returns
// false and so stays out of the ring.
bool CPickup::Update(CPlayerPed* ped, CVehicle* vehicle, int32_t player)
{
    const uint32_t now = CTimer::timeInMilliseconds;
    CVector playerPosition;
    gPlayers[player].GetPos(playerPosition);

    // 1. A removed pickup comes back once its time has passed and the player is away from it.
    if (removed) {
        // Both conditions must hold at the same visit: time alone does not bring the pickup back
        // while the player waits beside it.
        if (!HasPassed(timer))
            return false;
        const float d = Distance2DSquared(playerPosition, position);
        if (kind == PICKUP_FOR_SALE ? d <= kShopStayAwaySquared : d <= kStayAwaySquared)
            return false;
        if (!object) {
            // When no object can be made the pickup stays removed, and the next visit tries again.
            if (!CreatePickupObject())
                return false;
            CWorld::AddEntity(object);
        }
        removed = 0;
        // The touch test waits for the next visit, even for a pickup that has just come back.
        return false;
    }
    // 2.
    if (!object)
        return false;

    const bool onFoot = ped && !vehicle;
    bool taken = false;
    // This refers into the object's matrix, and GiveReward may delete the object, so it must not
    // be read after that call.
    const CVector& at = object->matrix.GetPosition();
    // The comparison depends on the order of the kinds: mines, floating mines and packages must
    // lie together between these two.
    if (kind < PICKUP_MINE_INACTIVE || kind > PICKUP_FLOATING_PACKAGE) {
        // 3. The touch test: a bribe on foot or in a vehicle, the camera pickup only in a vehicle,
        // the others only on foot.
        const bool touchedOnFoot = onFoot && std::fabs(playerPosition.z - at.z) < kTouchHeight &&
                                   Distance2DSquared(playerPosition, at) < kTouchSquared;
        const bool touchedInVehicle = vehicle && vehicle->IsPointWithinBox(at.x, at.y, at.z, kVehicleMargin);
        bool touched = false;
        if (Is(modelIndex, WKM_BRIBE))
            touched = touchedOnFoot || touchedInVehicle;
        else if (Is(modelIndex, WKM_CAMERAPICKUP))
            touched = touchedInVehicle;
        else
            touched = touchedOnFoot;
        if (touched && ped && kind != PICKUP_OUT_OF_STOCK) {
            // A pickup the player has no use for stays where it is: armour or health above 99.5, a
            // bribe with no wanted level, a kill frenzy while one is blocked.
            bool refused = false;
            if (Is(modelIndex, WKM_BODYARMOUR))
                refused = ped->m_fArmour > 99.5f;
            else if (Is(modelIndex, WKM_HEALTH))
                refused = ped->m_fHealth > 99.5f;
            else if (Is(modelIndex, WKM_BRIBE))
                refused = ped->m_Wanted.level == 0;
            else if (Is(modelIndex, WKM_KILLFRENZY))
                refused = CPickups::IsKillFrenzyBlocked();
            if (!refused) {
                CPad::ForIndex(0)->StartShake(120, 100);
                taken = GiveReward(ped, vehicle, player);
            }
        }
    } else if (kind == PICKUP_MINE_INACTIVE) {
        // 4.
        if (vehicle && !vehicle->IsPointWithinBox(at.x, at.y, at.z, kVehicleMargin)) {
            kind = PICKUP_MINE_ARMED;
            timer = now + kMineFuseMs;
        }
    } else if (kind == PICKUP_FLOATING_MINE_INACTIVE) {
        LiftOntoWater();
        // Unlike the mine on land, a floating one waits until every vehicle is clear of it,
        // whoever drives.
        if (!AnyVehicleHolds(object->matrix.GetPosition(), kVehicleMargin)) {
            kind = PICKUP_FLOATING_MINE_ARMED;
            timer = now + kMineFuseMs;
        }
    } else if (kind == PICKUP_MINE_ARMED || kind == PICKUP_FLOATING_MINE_ARMED) {
        // 5.
        if (kind == PICKUP_FLOATING_MINE_ARMED)
            LiftOntoWater();
        const CVector point = object->matrix.GetPosition();
        // An armed mine goes off by itself 10 s after arming, or sooner when a vehicle comes
        // within the margin.
        if (HasPassed(timer) || AnyVehicleHolds(point, kMineMargin)) {
            CExplosion::AddExplosion(nullptr, nullptr, EXPLOSION_MINE, point, 0);
            Free();
            return false;
        }
    } else if (kind == PICKUP_PACKAGE_FALLING) {
        // 6.
        object->moveSpeed.z -= kFallAcceleration * CTimer::timeStep;
        object->matrix.GetPosition() += object->moveSpeed * CTimer::timeStep;
        const CVector& point = object->matrix.GetPosition();
        float level = 0.0f;
        if (CWaterLevels::GetLevelWithWaves(point.x, point.y, point.z + kWaterSearchHeight, &level, false) &&
            point.z <= level)
            kind = PICKUP_FLOATING_PACKAGE;
    } else {
        // 7. A floating package: on the water, taken by the player's vehicle.
        CVector& point = object->matrix.GetPosition();
        float level = 0.0f;
        if (CWaterLevels::GetLevelWithWaves(point.x, point.y, point.z + kWaterSearchHeight, &level, false))
            point.z = level;
        // Free deletes the object that the reference above points into, so the function returns at
        // once without touching it again.
        if (vehicle && vehicle->IsPointWithinBox(point.x, point.y, point.z, kVehicleMargin)) {
            Free();
            CPickups::PlayFrontEndSound(CPickups::kSoundFloatingPackage);
            return true;
        }
    }
    // 8. The moved objects' matrices written through.
    if (object && kind >= PICKUP_FLOATING_MINE_INACTIVE && kind <= PICKUP_FLOATING_PACKAGE) {
        object->matrix.UpdateRwMatrix();
        object->SyncFrame();
    }
    // 9. Dropped weapons and money left too long vanish.
    if (!taken && !removed && (kind == PICKUP_ONCE_TIMEOUT || kind == PICKUP_MONEY) && HasPassed(timer))
        Free();
    return taken;
}

// ---- the table ---------------------------------------------------------------------------------------

void CPickups::Init()
{
    for (CPickup& pickup : pickups)
        pickup = CPickup();
    for (int32_t& handle : collectedPickups)
        handle = 0;
    collectedIndex = 0;
    numTexts = 0;
}

void CPickups::Shutdown()
{
    Init();
}

int32_t CPickups::IndexFromHandle(int32_t handle)
{
    if (handle == -1)
        return -1;
    const uint32_t bits = static_cast<uint32_t>(handle);
    // The low 16 bits are the slot and the high 16 the counter: 0x00020005 is slot 5 in its second
    // use. Once the slot is used again its counter differs and the old handle is refused.
    const uint32_t slot = bits & 0xFFFFu;
    if (slot >= static_cast<uint32_t>(kNumPickups) || (bits >> 16) != pickups[slot].counter)
        return -1;
    return static_cast<int32_t>(slot);
}

int32_t CPickups::GeneratePickup(const CVector& position, int32_t model, uint8_t kind, uint16_t quantity)
{
    if (kind == PICKUP_NONE || kind >= PICKUP_NUM_KINDS) {
        TraceMessage("A pickup of kind %d is not made\n", kind);
        return -1;
    }
    // 1. The slot: the reserved kinds from the top down, the others among 0..319, where a money
    // pickup and then a dropped weapon give way when none is free.
    int32_t slot = -1;
    if (kind == PICKUP_FLOATING_MINE_INACTIVE || kind == PICKUP_FLOATING_MINE_ARMED ||
        kind == PICKUP_PACKAGE_FALLING) {
        // The search runs down the whole table, so when the upper slots are full these kinds also
        // take ordinary ones.
        for (int32_t i = kNumPickups - 1; i >= 0 && slot < 0; i--) {
            if (pickups[i].kind == PICKUP_NONE)
                slot = i;
        }
    } else {
        for (int32_t i = 0; i < kNumOrdinary && slot < 0; i++) {
            if (pickups[i].kind == PICKUP_NONE)
                slot = i;
        }
    }
    // Neither loop does anything once a slot is found. The lowest slot of the kind gives way,
    // which need not be the oldest pickup.
    for (uint8_t givesWay : {PICKUP_MONEY, PICKUP_ONCE_TIMEOUT}) {
        for (int32_t i = 0; i < kNumOrdinary && slot < 0; i++) {
            if (pickups[i].kind == givesWay)
                slot = i;
        }
    }
    if (slot < 0)
        return -1;
    CPickup& pickup = pickups[slot];
    // A pickup that gives way still has its object, which must go before the record is
    // overwritten.
    pickup.RemoveObject();

    // 2.
    const uint32_t now = CTimer::timeInMilliseconds;
    pickup.kind = kind;
    pickup.removed = 0;
    pickup.quantity = quantity;
    pickup.timer = 0;
    if (kind == PICKUP_ONCE_TIMEOUT) {
        pickup.timer = now + kTimeoutMs;
    } else if (kind == PICKUP_MONEY) {
        pickup.timer = now + kMoneyTimeoutMs;
    } else if (kind == PICKUP_MINE_INACTIVE || kind == PICKUP_MINE_ARMED) {
        // A mine asked for as armed still starts inactive, so it cannot go off under the vehicle
        // that lays it.
        pickup.kind = PICKUP_MINE_INACTIVE;
        pickup.timer = now + kMineArmingMs;
    } else if (kind == PICKUP_FLOATING_MINE_INACTIVE || kind == PICKUP_FLOATING_MINE_ARMED) {
        pickup.kind = PICKUP_FLOATING_MINE_INACTIVE;
        pickup.timer = now + kMineArmingMs;
    }
    // 3.
    pickup.modelIndex = static_cast<int16_t>(model);
    pickup.position = position;
    if (pickup.CreatePickupObject())
        CWorld::AddEntity(pickup.object);
    pickup.counter = NextCounter(pickup.counter);
    // Counter 3 in slot 10 gives 3 * 65536 + 10 = 196618. From counter 32768 on the handle is
    // negative yet valid, so failure must be tested as -1 and not as less than 0.
    return static_cast<int32_t>(static_cast<uint32_t>(pickup.counter) << 16 | static_cast<uint32_t>(slot));
}

int32_t CPickups::GeneratePickupWithWeaponType(const CVector& position, int32_t weaponType, uint8_t kind,
                                               uint16_t quantity)
{
    return GeneratePickup(position, ModelOfWeaponType(weaponType), kind, quantity);
}

void CPickups::RemovePickup(int32_t handle)
{
    // A stale handle or -1 changes nothing. A pickup removed this way was not taken and does not
    // enter the ring.
    const int32_t slot = IndexFromHandle(handle);
    if (slot >= 0)
        pickups[slot].Free();
}

void CPickups::RemoveAllKind12And13()
{
    for (CPickup& pickup : pickups) {
        if (pickup.kind == PICKUP_PACKAGE_FALLING || pickup.kind == PICKUP_FLOATING_PACKAGE)
            pickup.Free();
    }
}

bool CPickups::IsPickupCollected(int32_t handle)
{
    if (handle == 0)
        return false;  // an empty entry of the ring, no handle
    for (int32_t& collected : collectedPickups) {
        if (collected == handle) {
            // Each taking is reported once: the entry is emptied, so asking again with the same
            // handle returns false.
            collected = 0;
            return true;
        }
    }
    return false;
}

void CPickups::AddToCollectedList(int32_t slot)
{
    if (slot < 0 || slot >= kNumPickups)
        return;
    // The handle is put together from the slot's present counter, so this must run before the slot
    // is used for another pickup.
    collectedPickups[collectedIndex] =
        static_cast<int32_t>(static_cast<uint32_t>(pickups[slot].counter) << 16 | static_cast<uint32_t>(slot));
    // After the last entry the ring starts over, and a handle that was not asked about by then is
    // overwritten.
    collectedIndex = static_cast<int16_t>((collectedIndex + 1) % kNumCollected);
}

void CPickups::PassTime(uint32_t ms)
{
    for (CPickup& pickup : pickups) {
        // Brings every deadline forward, returns, timeouts and fuses alike: 80000 less 30000 gives
        // 50000. The stop at 0 keeps the unsigned value from wrapping to a far future time.
        if (pickup.kind != PICKUP_NONE)
            pickup.timer = pickup.timer > ms ? pickup.timer - ms : 0;
    }
}

// ---- models ------------------------------------------------------------------------------------------

int32_t CPickups::WeaponTypeOfModel(int32_t model)
{
    if (model < kFirstWeaponModel || model > kLastWeaponModel)
        return 0;
    return kWeaponOfModel[model - kFirstWeaponModel];
}

int32_t CPickups::ModelOfWeaponType(int32_t weaponType)
{
    for (int32_t i = 0; i <= kLastWeaponModel - kFirstWeaponModel; i++) {
        // Type 0 is turned away because the table holds a 0 for model 179, which would otherwise
        // match. Type 4 is found at entry 6 and gives model 176.
        if (weaponType != 0 && kWeaponOfModel[i] == weaponType)
            return kFirstWeaponModel + i;
    }
    return -1;
}

int32_t CPickups::WeaponIndexOfModel(int32_t model)
{
    // Body armour is no weapon but is sold like one, so it has an index of its own in the price
    // and ammunition tables.
    if (Is(model, WKM_BODYARMOUR))
        return kBodyArmourIndex;
    return WeaponTypeOfModel(model);
}

bool CPickups::IsPickupModel(int32_t model)
{
    if (model >= kFirstWeaponModel && model <= kLastWeaponModel)
        return true;
    // Load frees any record whose model is neither in the weapon range nor in this list, so a new
    // pickup model has to be added here to survive a saved game.
    static constexpr eWellKnownModel kNamed[] = {
        WKM_ADRENALINE, WKM_BODYARMOUR, WKM_INFO,    WKM_HEALTH,  WKM_BONUS,   WKM_BRIBE,       WKM_KILLFRENZY,
        WKM_CAMERAPICKUP, WKM_MONEY,    WKM_PACKAGE1, WKM_BARREL1, WKM_BARREL2, WKM_FLOATPACKGE1};
    for (eWellKnownModel known : kNamed) {
        if (Is(model, known))
            return true;
    }
    return false;
}

// ---- per frame ---------------------------------------------------------------------------------------

void CPickups::Update()
{
    const int32_t player = FocusPlayerIndex;
    CPlayerPed* ped = gPlayers[player].ped;
    CVehicle* vehicle = ped && ped->m_bInVehicle ? ped->m_pVehicle : nullptr;
    const int32_t phase = static_cast<int32_t>(CTimer::frameCounter % kPhases);
    const int32_t first = phase * kSlotsAFrame;
    // The sixth turn also takes the remainder: five turns of 53 cover slots 0 to 264, the last
    // covers 265 to 319. An ordinary slot is therefore visited every sixth frame.
    const int32_t last = phase == kPhases - 1 ? kNumOrdinary - 1 : first + kSlotsAFrame - 1;
    auto visit = [&](int32_t slot) {
        if (pickups[slot].kind != PICKUP_NONE && pickups[slot].Update(ped, vehicle, player))
            AddToCollectedList(slot);
    };
    for (int32_t slot = first; slot <= last; slot++)
        visit(slot);
    // Floating mines and falling packages move at each visit and would jerk if they had to wait
    // their turn.
    for (int32_t slot = kNumOrdinary; slot < kNumPickups; slot++)
        visit(slot);
}

// ---- helpers -----------------------------------------------------------------------------------------

void CPickups::PlayFrontEndSound(int32_t event, uint32_t parameter)
{
    if (sLinks.queueFrontEndEvent)
        sLinks.queueFrontEndEvent(event, parameter);
}

bool CPickups::IsPlayerOnMission()
{
    // With no link set the player counts as not on a mission.
    return sLinks.isPlayerOnMission && sLinks.isPlayerOnMission();
}

bool CPickups::IsKillFrenzyBlocked()
{
    return IsPlayerOnMission() || CKillFrenzy::IsRunning() || !gGoreEnabled;
}

// ---- the save block ----------------------------------------------------------------------------------

bool CPickups::Save(uint8_t* buffer, uint32_t capacity, uint32_t& length)
{
    // Set before the checks, so a refused save reports 0 bytes.
    length = 0;
    if (!buffer || capacity < kSaveBlockBytes) {
        TraceMessage("The pickups' block needs %u bytes, %u are free\n", kSaveBlockBytes, capacity);
        return false;
    }
    CPools::CObjectPool* objects = CPools::GetObjectPool();
    CBoundedWriter out(buffer, capacity);
    for (const CPickup& pickup : pickups) {
        out.U8(pickup.kind);
        out.U8(pickup.removed);
        out.U16(pickup.quantity);
        const bool held = pickup.object && objects && objects->Holds(pickup.object);
        // The object is stored as its pool slot plus 1, which leaves 0 for none: slot 0 is written
        // as 1. A pointer the pool does not hold is written as none.
        out.U32(held ? static_cast<uint32_t>(objects->GetIndex(pickup.object)) + 1 : 0);
        out.U32(pickup.timer);
        out.I16(pickup.modelIndex);
        out.U16(pickup.counter);
        out.Vector(pickup.position);
    }
    out.U16(static_cast<uint16_t>(collectedIndex));
    // Two filler bytes, which Load reads and drops. Both sides must keep the same order and
    // widths.
    out.U16(0);
    for (int32_t handle : collectedPickups)
        out.I32(handle);
    length = static_cast<uint32_t>(out.Position());
    return true;
}

bool CPickups::Load(const uint8_t* buffer, uint32_t length)
{
    if (!buffer || length < kSaveBlockBytes) {
        TraceMessage("The pickups' block of %u bytes is shorter than its %u\n", length, kSaveBlockBytes);
        return false;
    }
    CPools::CObjectPool* objects = CPools::GetObjectPool();
    CBoundedReader in(buffer, length);
    for (int32_t slot = 0; slot < kNumPickups; slot++) {
        CPickup& pickup = pickups[slot];
        // Cleared without deleting anything, as the record is about to be bound to another object.
        // The object pool must already hold the loaded objects, because the saved slots are looked
        // up in it below.
        pickup.object = nullptr;
        pickup.kind = in.U8();
        pickup.removed = in.U8();
        pickup.quantity = in.U16();
        const uint32_t reference = in.U32();
        pickup.timer = in.U32();
        pickup.modelIndex = in.I16();
        pickup.counter = in.U16();
        pickup.position = in.Vector();
        if (reference != 0 && pickup.kind != PICKUP_NONE) {
            CObject* object = objects ? objects->GetSlot(static_cast<int32_t>(reference - 1)) : nullptr;
            if (object) {
                pickup.object = object;
                object->WatchPointer(reinterpret_cast<CEntity**>(&pickup.object));
            } else {
                // Its object is not there: it comes back as a removed pickup does.
                TraceMessage("Pickup %d names object slot %u, which holds no object\n", slot, reference - 1);
                pickup.removed = 1;
                pickup.timer = 0;
            }
        }
        // Checked after the object is bound, so that Free also deletes the object of a record that
        // is turned down.
        if (pickup.kind >= PICKUP_NUM_KINDS || (pickup.kind != PICKUP_NONE && !IsPickupModel(pickup.modelIndex))) {
            TraceMessage("Pickup %d of kind %d and model %d is freed\n", slot, pickup.kind, pickup.modelIndex);
            pickup.Free();
        }
    }
    const uint16_t index = in.U16();
    in.U16();
    if (index >= kNumCollected)
        TraceMessage("The pickups' ring position %u is past its %d entries: 0 instead\n", index, kNumCollected);
    // The position is used as an index without a further check, so one past the end becomes 0. The
    // handles themselves are kept.
    collectedIndex = static_cast<int16_t>(index < kNumCollected ? index : 0);
    for (int32_t& handle : collectedPickups)
        handle = in.I32();
    numTexts = 0;
    return true;
}
