/*
 * Keeps a fixed table of garages and the state they share: car stores, delivery masks, reward
 * counters, the current message and the links to sound, help and camera. AddGarage fills the next
 * free entry, picks its starting door state and moves its doors to match. Update then runs the
 * garages in use each frame, and on one frame in sixteen clears wrecks from a single garage.
 * Operations that look a garage up by index go through GetGarage, so a bad or unused index does
 * nothing or answers false. SetLinks has to come before Init for an audio entity to be made, and
 * Clear leaves both links and entity in place.
 */
#include "gameplay/Garages.h"

#include <algorithm>
#include <cstring>

#include "core/Pad.h"
#include "core/Pools.h"
#include "core/Timer.h"
#include "gameplay/WantedLevel.h"
#include "gameplay/WeaponInfo.h"
#include "loading/ModelInfo.h"
#include "loading/ModelInfoStore.h"
#include "loading/WellKnownModels.h"
#include "peds/PlayerPed.h"
#include "peds/PlayerState.h"
#include "peds/PolicePed.h"
#include "vehicles/Boat.h"
#include "vehicles/Car.h"
#include "vehicles/Train.h"
#include "vehicles/Vehicle.h"
#include "world/ColModel.h"
#include "world/DormantObject.h"
#include "world/Object.h"
#include "world/World.h"

// Entries below numGarages are in use. The rest have kind None, which is what the loops over the
// whole table test for.
CGarage CGarages::garages[kMaxGarages];
int32_t CGarages::numGarages = 0;
// There is one row for each store kind, not for each garage, so two garages of the same kind would
// share their records.
CStoredCar CGarages::carStores[kNumCarStores][kCarsPerStore];
bool CGarages::freeBombs = false;
bool CGarages::freeResprays = false;
int32_t CGarages::reservedCounter = 0;
// Counts the cars of this model handed in so far. PayForCollectedCar lowers the reward by it.
int32_t CGarages::deliveries116 = 0;
int32_t CGarages::deliveries118 = 0;
// One mask for each export kind, where bit n stands for entry n of that kind's list.
uint32_t CGarages::deliveredMasks[3] = {};
// Holds a vehicle handle. Handles compared with it must be zero or more, so -1 matches none.
int32_t CGarages::lastCrushedCar = -1;
uint32_t CGarages::lastStoreFullHelpTime = 0;
int32_t CGarages::cleanUpCursor = 0;
int32_t CGarages::audioEntity = CGarages::kNoAudioEntity;
// This and the two pointers below are reset at the start of each Update, before the garages run,
// so nothing carries over from the frame before.
bool CGarages::cameraInGarage = false;
CGarage* CGarages::playerGarage = nullptr;
CGarage* CGarages::garageNearPlayerVehicle = nullptr;
char CGarages::messageKey[kMessageKeyLength] = {};
int32_t CGarages::messageNumber1 = -1;
int32_t CGarages::messageNumber2 = -1;
uint32_t CGarages::messageStartTime = 0;
uint32_t CGarages::messageEndTime = 0;
CGaragesLinks CGarages::sLinks;

namespace {

// The built-in crusher.
constexpr float kCrusherX1 = 1135.5f, kCrusherX2 = 1149.5f;
constexpr float kCrusherY1 = 57.0f, kCrusherY2 = 63.7f;
constexpr float kCrusherZ1 = -1.0f, kCrusherZ2 = 3.5f;

// Used as a bit mask, so the period is one more than the number: frames 12, 28 and 44 match.
constexpr int32_t kCleanUpEvery = 15;  // one garage's wrecks when (frame & 15) is 12
constexpr uint32_t kCleanUpFrame = 12;
constexpr float kCleanUpNearReach = 40.0f;
// The z of a car's up axis is 1 when it stands level and 0.5 when it leans by 60 degrees, so a
// greater lean counts as tipped over.
constexpr float kTippedUpZ = 0.5f;

// The models each export kind wants once, entry by entry.
constexpr int32_t kExportLists[3][CGarages::kExportListLength] = {
    {118, 108, 127, 145, 93, 98, 96, 113, 102, 104, 146, 112, 126, 121, 130, 103},
    {95, 105, 119, 91, 101, 110, 111, 99, 94, 92, 100, 90, 129, 114, 128, 109},
    {90, 90, 90, 90, 90, 90, 90, 90, 90, 90, 90, 90, 90, 90, 90, 90},
};
constexpr int32_t kExportPrice = 1000;
// Paid on top of the last car's price. A list of sixteen different models brings 16 times 1000
// plus 200000, or 216000 in all.
constexpr int32_t kExportListBonus = 200000;
constexpr uint16_t kExportMessageMs = 5000;
constexpr int32_t kCollectionPrice = 5000;
constexpr uint16_t kCollectionMessageMs = 4000;
constexpr int32_t kSoundCollectionUnpaid = 66;
constexpr int32_t kSoundCollectionPaid = 67;

// The three kind tests compare ranges, so they depend on the order of the enumerators. A kind
// inserted between the ends of a range would be taken as part of it.
bool IsKindNumber(GarageKind kind)
{
    return kind >= GarageKind::DeliverTargetCar && kind <= GarageKind::DeliverAndStayShut;
}

bool IsExportKind(GarageKind kind)
{
    return kind >= GarageKind::ExportList1 && kind <= GarageKind::ExportList3;
}

bool IsCarStoreKind(GarageKind kind)
{
    return kind >= GarageKind::CarStore1 && kind <= GarageKind::CarStore3;
}

// The entry of the model on the export kind's list, or -1.
int32_t ExportEntry(GarageKind kind, int32_t model)
{
    if (!IsExportKind(kind))
        return -1;
    // Model 115 is counted as model 100. On the second list that is entry 10, so delivering either
    // one sets bit 10 and the other is no longer wanted.
    if (model == 115)
        model = 100;
    const int32_t* list = kExportLists[static_cast<int32_t>(kind) - static_cast<int32_t>(GarageKind::ExportList1)];
    for (int32_t i = 0; i < CGarages::kExportListLength; i++) {
        if (list[i] == model)
            return i;
    }
    return -1;
}

// Gives a reference so that callers can set bits. The kind is not tested here: it must be an
// export kind, which callers make sure of through ExportEntry or IsExportKind.
uint32_t& DeliveredMask(GarageKind kind)
{
    return CGarages::deliveredMasks[static_cast<int32_t>(kind) - static_cast<int32_t>(GarageKind::ExportList1)];
}

}  // namespace

// ---- lifetime ------------------------------------------------------------------------------------------

void CGarages::Clear()
{
    // Each entry is replaced by a default one, so door pointers and target cars go with it. The
    // audio entity is left alone, which lets Shutdown clear first and still destroy it.
    for (CGarage& garage : garages)
        garage = CGarage();
    numGarages = 0;
    for (auto& store : carStores)
        for (CStoredCar& record : store)
            record.Clear();
    freeBombs = false;
    freeResprays = false;
    reservedCounter = 0;
    deliveries116 = 0;
    deliveries118 = 0;
    std::fill(std::begin(deliveredMasks), std::end(deliveredMasks), 0u);
    lastCrushedCar = -1;
    lastStoreFullHelpTime = 0;
    cleanUpCursor = 0;
    cameraInGarage = false;
    playerGarage = nullptr;
    garageNearPlayerVehicle = nullptr;
    std::memset(messageKey, 0, sizeof(messageKey));
    messageNumber1 = -1;
    messageNumber2 = -1;
    messageStartTime = 0;
    messageEndTime = 0;
}

void CGarages::Init()
{
    Clear();
    // The link is optional. Without it the entity stays at kNoAudioEntity, and the tests for zero
    // or more skip activating and destroying it.
    audioEntity = sLinks.createAudioEntity ? sLinks.createAudioEntity(kAudioEntityType, garages) : kNoAudioEntity;
    if (audioEntity >= 0 && sLinks.setAudioEntityActive)
        sLinks.setAudioEntityActive(audioEntity, true);
    // Added straight after Clear, so the crusher takes index 0 and other garages follow it.
    AddGarage(kCrusherX1, kCrusherY1, kCrusherZ1, kCrusherX2, kCrusherY2, kCrusherZ2, GarageKind::Crusher, 0);
}

void CGarages::Shutdown()
{
    Clear();
    if (audioEntity >= 0 && sLinks.destroyAudioEntity)
        sLinks.destroyAudioEntity(audioEntity);
    audioEntity = kNoAudioEntity;
}

void CGarages::SetLinks(const CGaragesLinks& links)
{
    sLinks = links;
}

// ---- the table ------------------------------------------------------------------------------------------

int16_t CGarages::AddGarage(float x1, float y1, float z1, float x2, float y2, float z2, GarageKind kind,
                            int32_t targetModel)
{
    // A refusal comes before the counter moves, so no entry is used up and the caller gets -1.
    if (numGarages >= kMaxGarages || !IsKindNumber(kind))
        return -1;
    const int16_t index = static_cast<int16_t>(numGarages++);
    CGarage& garage = garages[index];
    garage = CGarage();
    // The corners may be given in any order. With x of 1149.5 and 1135.5 the box still runs from
    // 1135.5 to 1149.5, which the inside tests rely on.
    garage.x1 = std::min(x1, x2);
    garage.x2 = std::max(x1, x2);
    garage.y1 = std::min(y1, y2);
    garage.y2 = std::max(y1, y2);
    garage.z1 = std::min(z1, z2);
    garage.z2 = std::max(z1, z2);
    garage.door1BaseZ = z1;
    garage.door2BaseZ = z1;
    garage.kind = kind;
    // This has to find the door objects first, because the positions and the travel below are read
    // from them. A garage without a door keeps z1 as its base height.
    garage.CheckDoorObjects(true);
    if (garage.door1) {
        garage.door1X = garage.door1->matrix.position.x;
        garage.door1Y = garage.door1->matrix.position.y;
        garage.door1BaseZ = garage.door1->matrix.position.z;
    }
    if (garage.door2) {
        garage.door2X = garage.door2->matrix.position.x;
        garage.door2Y = garage.door2->matrix.position.y;
        garage.door2BaseZ = garage.door2->matrix.position.z;
    }
    // The first door alone decides how far both doors move.
    garage.doorTravel = garage.door1 ? GetDoorModelHeight(garage.door1->modelIndex) : CGarage::kNoDoorTravel;
    garage.targetModel = targetModel;
    // Bomb shops, the respray shop and the crusher start open, the rest shut. The position must
    // agree with the state: full travel is open and 0 is shut.
    switch (kind) {
    case GarageKind::BombTimed:
    case GarageKind::BombIgnition:
    case GarageKind::BombRemote:
    case GarageKind::Respray:
        garage.doorState = GarageDoorState::Open;
        garage.doorPosition = garage.doorTravel;
        break;
    case GarageKind::Crusher:
        garage.doorState = GarageDoorState::Open;
        garage.doorPosition = CGarage::kCrusherArmUp;
        break;
    default:
        garage.doorState = GarageDoorState::Closed;
        garage.doorPosition = 0.0f;
        break;
    }
    // Moves the objects to the starting position at once, without waiting for the first Update.
    // The crusher has an arm in place of doors.
    if (kind == GarageKind::Crusher)
        garage.UpdateCrusherArm();
    else
        garage.UpdateDoorObjects();
    return index;
}

CGarage* CGarages::GetGarage(int32_t index)
{
    // Kind None marks an unused entry, so callers get null for it just as for an index outside the
    // table.
    if (index < 0 || index >= kMaxGarages || garages[index].kind == GarageKind::None)
        return nullptr;
    return &garages[index];
}

void CGarages::ChangeGarageType(int16_t index, GarageKind kind, int32_t targetModel)
{
    CGarage* garage = GetGarage(index);
    if (!garage || !IsKindNumber(kind))
        return;
    garage->kind = kind;
    garage->targetModel = targetModel;
    // The new kind begins from Closed whatever state the old one was in.
    garage->doorState = GarageDoorState::Closed;
}

float CGarages::GetDoorModelHeight(int32_t model)
{
    const CModelInfo* info = CModelInfoStore::GetModelInfo(model);
    if (!info || !info->colModel)
        return CGarage::kNoDoorTravel;
    const CCollisionBox& box = info->colModel->boundingBox;
    // The door travels a little less than its own height: a box from -1.5 to 1.5 gives 2.9.
    return box.max.z - box.min.z - 0.1f;
}

// The 33 door models: the garages' own doors, the crusher's two parts and the four doors of the
// story's places.
bool CGarages::IsGarageDoorModel(int32_t model)
{
    if (model < 0)
        return false;
    const auto isModel = [model](eWellKnownModel door) { return CWellKnownModels::Get(door) == model; };
    // Walks the enumerators from first to last, so the door models must stay next to one another
    // in eWellKnownModel. The same goes for the second loop.
    for (int32_t door = WKM_ODDJGARAGDOOR; door <= WKM_IND_PLYRWOOR; door++) {
        if (isModel(static_cast<eWellKnownModel>(door)))
            return true;
    }
    for (int32_t door = WKM_DOOR5_GARAGE; door <= WKM_DOOR8_GARAGE; door++) {
        if (isModel(static_cast<eWellKnownModel>(door)))
            return true;
    }
    return isModel(WKM_CRUSHERCRUSH) || isModel(WKM_CRUSHERTOP);
}

// ---- the frame ------------------------------------------------------------------------------------------

void CGarages::Update()
{
    cameraInGarage = false;
    playerGarage = nullptr;
    garageNearPlayerVehicle = nullptr;
    // Garages are only ever added at the end of the table: the records from numGarages on are free.
    const int32_t used = std::clamp(numGarages, 0, kMaxGarages);
    for (int32_t i = 0; i < used; i++) {
        if (garages[i].kind != GarageKind::None)
            garages[i].Update();
    }
    if ((CTimer::frameCounter & kCleanUpEvery) != kCleanUpFrame)
        return;
    // The cursor moves before it is used and wraps after the last entry. It steps through unused
    // entries too, so a full round takes sixteen frames for each table entry.
    cleanUpCursor = cleanUpCursor + 1 < kMaxGarages ? cleanUpCursor + 1 : 0;
    CGarage& garage = garages[cleanUpCursor];
    if (garage.kind == GarageKind::None)
        return;
    const CVector camera = sLinks.getCameraPosition ? sLinks.getCameraPosition() : CVector();
    // The camera is measured on each axis from the box's low corner, not its middle. With x1 at
    // 100, a camera at x 140 is still near and one at 141 is far.
    if (std::fabs(camera.x - garage.x1) <= kCleanUpNearReach && std::fabs(camera.y - garage.y1) <= kCleanUpNearReach)
        CleanUpNear(garage);
    else
        CleanUpFar(garage);
}

// Used when the camera may see the garage, so only wrecked cars are taken, and fewer of them while
// the door is not shut.
void CGarages::CleanUpNear(CGarage& garage)
{
    CPools::CVehiclePool* pool = CPools::GetVehiclePool();
    if (!pool)
        return;
    for (int32_t i = 0; i < pool->GetSize(); i++) {
        CVehicle* vehicle = pool->GetSlot(i);
        if (!vehicle || vehicle->m_nVehicleKind != VEHICLE_KIND_CAR || vehicle->status != STATUS_WRECKED ||
            !garage.IsEntityTouching3D(vehicle))
            continue;
        // With the door not shut only a wreck that reaches out of the box is taken.
        if (garage.doorState == GarageDoorState::Closed || garage.HasSphereFarOutside(vehicle, 0.0f))
            DeleteCarWithOccupants(vehicle);
    }
}

// With the camera far off the door state does not matter, and cars tipped past the limit go as
// well as wrecks. Only the car's position is tested against the box.
void CGarages::CleanUpFar(CGarage& garage)
{
    CPools::CVehiclePool* pool = CPools::GetVehiclePool();
    if (!pool)
        return;
    for (int32_t i = 0; i < pool->GetSize(); i++) {
        CVehicle* vehicle = pool->GetSlot(i);
        if (!vehicle || vehicle->m_nVehicleKind != VEHICLE_KIND_CAR)
            continue;
        const CVector& p = vehicle->matrix.position;
        const bool inside = p.x > garage.x1 && p.x < garage.x2 && p.y > garage.y1 && p.y < garage.y2 &&
                            p.z > garage.z1 && p.z < garage.z2;
        if (inside && (vehicle->status == STATUS_WRECKED || vehicle->matrix.GetUp().z < kTippedUpZ))
            DeleteCarWithOccupants(vehicle);
    }
}

void CGarages::TriggerMessage(const char* key, int32_t number1, uint16_t ms, int32_t number2)
{
    const uint32_t now = CTimer::timeInMilliseconds;
    // Both ends of the period count as visible.
    const bool visible = messageStartTime <= now && now <= messageEndTime;
    if (visible && key && std::strncmp(messageKey, key, kMessageKeyLength - 1) == 0) {
        // The same message again: kept while it is new, else shown afresh from half a second in.
        if (now - messageStartTime < 501)
            return;
        // With a message begun at 1000, a repeat at 1300 is ignored. One at 2000 moves the start
        // to 1500, and with 5000 ms the end to 6500. The numbers shown stay those of the first
        // call.
        messageStartTime = now - 500;
        messageEndTime = messageStartTime + ms;
        return;
    }
    // The zero fill with one character less copied keeps the key terminated even when it is too
    // long. A null key leaves it empty.
    std::memset(messageKey, 0, sizeof(messageKey));
    if (key)
        std::strncpy(messageKey, key, kMessageKeyLength - 1);
    messageStartTime = now;
    messageEndTime = now + ms;
    messageNumber1 = number1;
    messageNumber2 = number2;
}

// ---- restarts -------------------------------------------------------------------------------------------

void CGarages::ResetDoorsAfterRestart()
{
    // Only the states named here are changed, and only to Opening or Closing, so the normal door
    // updates carry the movement through. A garage in another state, such as ClosedOnCar, keeps
    // it.
    for (CGarage& garage : garages) {
        const GarageDoorState state = garage.doorState;
        switch (garage.kind) {
        case GarageKind::None:
            break;
        case GarageKind::BombTimed:
        case GarageKind::BombIgnition:
        case GarageKind::BombRemote:
        case GarageKind::Respray:
        case GarageKind::Crusher:
            if (state == GarageDoorState::Closed || state == GarageDoorState::Closing ||
                state == GarageDoorState::Opening)
                garage.doorState = GarageDoorState::Opening;
            break;
        default:
            if (state == GarageDoorState::Open || state == GarageDoorState::Closing ||
                state == GarageDoorState::Opening)
                garage.doorState = GarageDoorState::Closing;
            break;
        }
    }
    // With the end time at 0 the current message is over.
    messageStartTime = 0;
    messageEndTime = 0;
}

void CGarages::RestoreDoorPositions()
{
    for (CGarage& garage : garages) {
        if (garage.kind == GarageKind::None)
            continue;
        // The door pointers are looked up afresh before they are used, as the objects may have
        // changed since the last time.
        garage.CheckDoorObjects(true);
        const auto putBack = [&](CEntity* door, uint8_t isDummy, float baseZ) {
            if (!door)
                return;
            door->matrix.position.z = baseZ;
            // Only a real object has a placement matrix, so the dummy flag must be tested before
            // the cast. Both matrices get the same height.
            if (!isDummy)
                static_cast<CObject*>(door)->placementMatrix.position.z = baseZ;
            if (garage.rotatingDoor)
                CGarage::TiltDoorObject(door, 0.0f);
            // The render matrix is refreshed from the changed matrix before the frame is synced.
            door->matrix.UpdateRwMatrix();
            door->SyncFrame();
        };
        putBack(garage.door1, garage.door1IsDummy, garage.door1BaseZ);
        putBack(garage.door2, garage.door2IsDummy, garage.door2BaseZ);
    }
}

// ---- what the kinds share -------------------------------------------------------------------------------

void CGarages::ActivateGarage(int16_t index)
{
    CGarage* garage = GetGarage(index);
    if (!garage)
        return;
    // Activating lifts the mark that DeactivateGarage sets. A shut OpenUntilEmpty garage also
    // starts to open at once; other kinds wait for their own conditions.
    garage->inactive = 0;
    if (garage->kind == GarageKind::OpenUntilEmpty && garage->doorState == GarageDoorState::Closed)
        garage->doorState = GarageDoorState::Opening;
}

void CGarages::GiveDetonator()
{
    CPlayerPed* ped = GetPlayerPed();
    if (!ped)
        return;
    const int32_t slot = ped->GiveWeapon(WEAPONTYPE_DETONATOR, 1);
    // A negative slot means the weapon was not placed, and it must not be used as an index.
    if (slot >= 0)
        ped->m_aWeapons[slot].state = WEAPONSTATE_READY;
}

void CGarages::FreezePlayer()
{
    // Sets just the garage's own bit, so controls disabled for another reason stay disabled after
    // ReleasePlayer. Each freeze needs that call later, or the player stays without control.
    CPad::ForIndex(0)->DisabledFlags |= CPad::DISABLED_GARAGE;
    if (CPlayerPed* ped = GetPlayerPed())
        ped->m_Wanted.flags |= CWantedLevel::kPoliceIgnoreByScript;
}

void CGarages::ReleasePlayer()
{
    CPad::ForIndex(0)->DisabledFlags &= static_cast<uint8_t>(~CPad::DISABLED_GARAGE);
    // The ignore bit is cleared whoever set it.
    if (CPlayerPed* ped = GetPlayerPed())
        ped->m_Wanted.flags &= static_cast<uint8_t>(~CWantedLevel::kPoliceIgnoreByScript);
}

void CGarages::PayPlayer(int64_t amount)
{
    int32_t& money = gPlayers[FocusPlayerIndex].money;
    // The sum is made in 64 bits and then limited, so 2147483000 plus 1000 gives 2147483647 and
    // does not wrap.
    money = static_cast<int32_t>(std::clamp(static_cast<int64_t>(money) + amount, static_cast<int64_t>(INT32_MIN),
                                            static_cast<int64_t>(INT32_MAX)));
}

void CGarages::ChargePlayer(int32_t amount)
{
    int32_t& money = gPlayers[FocusPlayerIndex].money;
    // Money stops at 0: charging 500 to a player with 300 leaves nothing, not a debt.
    money = static_cast<int32_t>(std::max<int64_t>(static_cast<int64_t>(money) - amount, 0));
}

bool CGarages::IsPlayersCar(const CVehicle* vehicle)
{
    const CPlayerPed* ped = GetPlayerPed();
    if (!vehicle || !ped || ped->m_pVehicle != vehicle)
        return false;
    // The ped's vehicle pointer alone is not enough. The player must be in the vehicle, getting
    // in, or taking it from someone.
    return ped->m_bInVehicle || ped->m_nPedState == PED_ENTER_VEHICLE || ped->m_nPedState == PED_JACK_VEHICLE;
}

// Returns false when nothing was deleted. After true the pointer is dead and must not be used
// again.
bool CGarages::DeleteCarWithOccupants(CVehicle* vehicle)
{
    // Deleting the player's car would take the player's ped with it.
    if (!vehicle || IsPlayersCar(vehicle))
        return false;
    CVehicle::DestroyWithOccupants(vehicle);
    return true;
}

void CGarages::PlayDoorSound(int32_t event)
{
    // Sounds, help and camera go through links that may be null, in which case the call does
    // nothing.
    if (sLinks.queueAudioEvent)
        sLinks.queueAudioEvent(audioEntity, event, 1.0f);
}

void CGarages::PlayFrontEndSound(int32_t event)
{
    if (sLinks.queueFrontEndEvent)
        sLinks.queueFrontEndEvent(event, 0);
}

void CGarages::ShowHelp(const char* key)
{
    if (sLinks.showHelp)
        sLinks.showHelp(key);
}

// ---- export lists and the collection ---------------------------------------------------------------------

bool CGarages::IsModelWanted(GarageKind kind, int32_t model)
{
    const int32_t entry = ExportEntry(kind, model);
    // The entry test comes first, as it also proves the kind is an export kind before the mask is
    // read. A model not on the list is neither wanted nor delivered.
    return entry >= 0 && (DeliveredMask(kind) & (1u << entry)) == 0;
}

bool CGarages::IsModelDelivered(GarageKind kind, int32_t model)
{
    const int32_t entry = ExportEntry(kind, model);
    return entry >= 0 && (DeliveredMask(kind) & (1u << entry)) != 0;
}

bool CGarages::MarkModelDelivered(GarageKind kind, int32_t model)
{
    const int32_t entry = ExportEntry(kind, model);
    if (entry < 0)
        return false;
    // An entry already set is not refused: the price is paid again, and so is the bonus if the
    // list is full. Ask IsModelWanted before calling.
    uint32_t& mask = DeliveredMask(kind);
    mask |= 1u << entry;
    PayPlayer(kExportPrice);
    // All sixteen bits set means the list is complete. Only then is the result true.
    if (mask != 0xFFFFu) {
        TriggerMessage("GA_13", -1, kExportMessageMs, -1);
        return false;
    }
    PayPlayer(kExportListBonus);
    TriggerMessage("GA_14", -1, kExportMessageMs, -1);
    return true;
}

void CGarages::PayForCollectedCar(int32_t model)
{
    // Only models 116 and 118 have a reward; another model pays nothing.
    int32_t reward = 0;
    // The count is used before it rises, so the first car pays 5000, the second 4500 and the tenth
    // 500. The eleventh comes to 0 and later ones below it, which the test below treats as unpaid.
    if (model == 116)
        reward = (10 - deliveries116++) * kCollectionPrice / 10;
    else if (model == 118)
        reward = (10 - deliveries118++) * kCollectionPrice / 10;
    if (static_cast<int16_t>(reward) < 1) {
        TriggerMessage("GA_11", -1, kCollectionMessageMs, -1);
        PlayFrontEndSound(kSoundCollectionUnpaid);
    } else {
        PayPlayer(reward);
        TriggerMessage("GA_10", reward, kCollectionMessageMs, -1);
        PlayFrontEndSound(kSoundCollectionPaid);
    }
}

// ---- car stores ----------------------------------------------------------------------------------------

int32_t CGarages::GetCarStoreCapacity(GarageKind kind)
{
    switch (kind) {
    case GarageKind::CarStore1:
        return 1;
    case GarageKind::CarStore2:
        return 2;
    case GarageKind::CarStore3:
        return 3;
    default:
        return 0;
    }
}

// Looks at each record of the row, so gaps between filled ones do not matter. The store must not
// be null.
int32_t CGarages::CountStoredCars(const CStoredCar* store)
{
    int32_t count = 0;
    for (int32_t i = 0; i < kCarsPerStore; i++)
        count += store[i].IsEmpty() ? 0 : 1;
    return count;
}

CStoredCar* CGarages::GetCarStore(GarageKind kind)
{
    if (!IsCarStoreKind(kind))
        return nullptr;
    // Subtracting the first store kind turns the kind into a row number, with CarStore1 as row 0.
    return carStores[static_cast<int32_t>(kind) - static_cast<int32_t>(GarageKind::CarStore1)];
}

void CGarages::CloseCarStoresBeforeSave()
{
    for (CGarage& garage : garages) {
        if (!IsCarStoreKind(garage.kind) || garage.doorState == GarageDoorState::Closed)
            continue;
        // A one-car store with a car in its doorway is left as it is, door and records alike.
        if (garage.kind == GarageKind::CarStore1 && garage.IsAnyCarStraddlingBox())
            continue;
        garage.doorState = GarageDoorState::Closed;
        // Cars go into the records before the save is written, without waiting for the door to
        // slide. The door is then put at its shut position in one step, to agree with the state
        // set above.
        garage.StoreCarsInGarage(GetCarStore(garage.kind), kCarsPerStore);
        garage.RemoveOneStraddlingCar();
        garage.doorPosition = 0.0f;
        garage.UpdateDoorObjects();
    }
}

bool CGarages::IsPointInCarStoreGarage(const CVector& point)
{
    for (const CGarage& garage : garages) {
        // The low faces belong to the box and the high faces do not, so a point on a wall shared
        // by two boxes is in only one of them.
        if (IsCarStoreKind(garage.kind) && point.x >= garage.x1 && point.x < garage.x2 && point.y >= garage.y1 &&
            point.y < garage.y2 && point.z >= garage.z1 && point.z < garage.z2)
            return true;
    }
    return false;
}

// ---- queries for the camera -----------------------------------------------------------------------------

bool CGarages::IsCameraInGarage()
{
    return cameraInGarage;
}

bool CGarages::IsPointNearGarage(const CVector& point)
{
    for (const CGarage& garage : garages) {
        if (garage.kind == GarageKind::None)
            continue;
        // Export garages reach 1.3 units beyond the box and others 4. Height is not tested, so a
        // point far above a garage is near it too.
        const float reach = IsExportKind(garage.kind) ? 1.3f : 4.0f;
        if (point.x > garage.x1 - reach && point.x < garage.x2 + reach && point.y > garage.y1 - reach &&
            point.y < garage.y2 + reach)
            return true;
    }
    return false;
}

bool CGarages::IsPointWithinAnyGarage(const CVector& point)
{
    for (const CGarage& garage : garages) {
        if (garage.kind != GarageKind::None && point.x >= garage.x1 && point.x < garage.x2 &&
            point.y >= garage.y1 && point.y < garage.y2 && point.z >= garage.z1 && point.z < garage.z2)
            return true;
    }
    return false;
}

// ---- the scripts' operations ----------------------------------------------------------------------------

void CGarages::SetTargetCar(int16_t index, CVehicle* car)
{
    CGarage* garage = GetGarage(index);
    if (!garage)
        return;
    garage->SetTargetCar(car);
    // A new target takes the garage out of the delivered state, so IsTargetCarDelivered answers
    // false until that car has been brought in. A null car leaves the door state alone.
    if (car && garage->doorState == GarageDoorState::ClosedOnCar)
        garage->doorState = GarageDoorState::Closed;
}

bool CGarages::IsTargetCarDelivered(int16_t index)
{
    const CGarage* garage = GetGarage(index);
    return garage && garage->doorState == GarageDoorState::ClosedOnCar;
}

void CGarages::DeactivateGarage(int16_t index)
{
    if (CGarage* garage = GetGarage(index))
        garage->inactive = 1;
}

bool CGarages::AlwaysFalse(int16_t)
{
    return false;
}

bool CGarages::IsListCarDelivered(int16_t index, int32_t n)
{
    const CGarage* garage = GetGarage(index);
    // The limit of 31 keeps the shift within the 32-bit mask.
    if (!garage || !IsExportKind(garage->kind) || n < 0 || n > 31)
        return false;
    return (DeliveredMask(garage->kind) & (1u << n)) != 0;
}

bool CGarages::IsGarageOpen(int16_t index)
{
    const CGarage* garage = GetGarage(index);
    // A door still moving counts as neither open nor closed, so both this and IsGarageClosed can
    // be false together.
    return garage &&
           (garage->doorState == GarageDoorState::Open || garage->doorState == GarageDoorState::OpenWaitingForPlayer);
}

bool CGarages::IsGarageClosed(int16_t index)
{
    const CGarage* garage = GetGarage(index);
    return garage && garage->doorState == GarageDoorState::Closed;
}

bool CGarages::IsGarageBitSet(int16_t index, int32_t n)
{
    const CGarage* garage = GetGarage(index);
    // The range test runs before the shift, so a number outside 0 to 7 answers false.
    return garage && n >= 0 && n <= 7 && (garage->scriptBits & (1u << n)) != 0;
}

bool CGarages::HasCarBeenRepainted(int16_t index)
{
    CGarage* garage = GetGarage(index);
    if (!garage)
        return false;
    const bool repainted = garage->repainted != 0;
    // Reading the mark clears it, so one respray is reported once and a second call answers false.
    garage->repainted = 0;
    return repainted;
}

void CGarages::SetGarageDoorToRotate(int16_t index)
{
    CGarage* garage = GetGarage(index);
    if (!garage || garage->rotatingDoor)
        return;
    garage->rotatingDoor = 1;
    // A turning door travels half as far, less a margin: 5 becomes 2.4. The test above stops a
    // second call from halving it again to 1.1.
    garage->doorTravel = garage->doorTravel / 2.0f - 0.1f;
}

void CGarages::DisableGarageCamera(int16_t index)
{
    if (CGarage* garage = GetGarage(index))
        garage->cameraOff = 1;
}

bool CGarages::IsCarInGarage(int16_t index, const CVehicle* car)
{
    const CGarage* garage = GetGarage(index);
    return garage && car && garage->IsEntityInside3D(car, 0.0f);
}

bool CGarages::IsLastDeliveredCar(int32_t vehicleHandle)
{
    // The handle must be zero or more, so -1 does not match the -1 that stands for no car.
    return vehicleHandle >= 0 && vehicleHandle == lastCrushedCar;
}
