// A garage's frame: the camera's results, the door motion every kind shares and the transitions
// of each kind (the car-keeping kinds' are in GarageStores.cpp).
#include "gameplay/Garage.h"

#include <algorithm>
#include <cmath>

#include "core/Pad.h"
#include "core/Pools.h"
#include "core/RGBA.h"
#include "core/Random.h"
#include "core/Timer.h"
#include "gameplay/Garages.h"
#include "gameplay/Stats.h"
#include "gameplay/WantedLevel.h"
#include "loading/ModelInfoStore.h"
#include "loading/VehicleModelInfo.h"
#include "peds/PlayerPed.h"
#include "peds/PlayerState.h"
#include "peds/PolicePed.h"
#include "render/Particle.h"
#include "vehicles/Boat.h"
#include "vehicles/Car.h"
#include "vehicles/HandlingTable.h"
#include "vehicles/Train.h"
#include "vehicles/Vehicle.h"
#include "world/DormantObject.h"
#include "world/Object.h"
#include "world/World.h"

namespace {

// Distances in this code are compared in three ways: squared against a literal (64 is 8 units, 289
// is 17, 900 is 30), per axis through fabs or explicit bounds, or as a margin passed to the box
// tests. Check which one a limit belongs to before changing it.
constexpr int32_t kModelSeenFromAbove = 113;  // the player's vehicle of this model is followed in from 4.0 out
constexpr float kCameraReach = 4.0f;
constexpr float kPlayerCameraMargin = 0.25f;
constexpr uint32_t kShopPause = 2000;           // ms a shop stays shut before it works and opens
constexpr uint32_t kReopenPause = 2000;         // ms kind 14 waits before it opens again
constexpr uint32_t kCrusherShake = 3000;
constexpr int32_t kServicePrice = 1000;
constexpr uint16_t kShopMessageMs = 4000;
constexpr uint16_t kExportMessageMs = 5000;
// Health on a scale where a repaired car has 1000. At 969 a car counts as damaged and the respray
// charges for it; at 970 it does not.
constexpr float kDamagedBelow = 970.0f;
constexpr float kRespraySpread = 10.0f;         // traffic is warned this far round a respray
constexpr float kCrusherArmSpeed = 0.005f;
constexpr float kCrusherLetGoBelow = 1.2566371f;  // 0.4 pi: the car is held fast below this arm angle
constexpr int32_t kPaintParticles = 200;
constexpr int32_t kPaintParticleType = 18;
constexpr int32_t kMaxColourRedraws = 10;
constexpr float kCrushedDamage = 300.0f;
constexpr int32_t kDamageCrushed = 16;
constexpr int32_t kSoundBombRefused = 57;       // no money
constexpr int32_t kSoundResprayRefused = 58;    // a model the respray does not take
constexpr int32_t kSoundResprayDone = 59;
constexpr int32_t kSoundBombAlready = 60;
constexpr int32_t kSoundBombFitted = 61;        // 61, 62, 63 for kinds 2, 3, 4

// The models the respray sends away.
constexpr int32_t kNoRespray[] = {97, 106, 116, 117, 121, 122, 123, 126, 127};

bool RespraysModel(int32_t model)
{
    return std::find(std::begin(kNoRespray), std::end(kNoRespray), model) == std::end(kNoRespray);
}

// False without a player ped too, so a caller that gets true may use GetPlayerPed() without
// testing it.
bool PlayerOnFoot()
{
    return GetPlayerPed() && !GetPlayerVehicle();
}

// The kind is tested before the downcast because the automobile fields (bomb type, burn timer,
// damage state) exist only in CCar. Null goes in and comes out as null, so callers need a single
// test.
CCar* AsCar(CVehicle* vehicle)
{
    return vehicle && vehicle->m_nVehicleKind == VEHICLE_KIND_CAR ? static_cast<CCar*>(vehicle) : nullptr;
}

CVector PlayerCoords()
{
    CVector at;
    return GetPlayerCoords(at);
}

// False for null, which lets UpdateCollection use the vehicle pointer wherever this returned true.
bool IsModel(const CVehicle* vehicle, int32_t model)
{
    return vehicle && vehicle->modelIndex == model;
}

// The player one of 0..255 random.
float RandomByteFraction()
{
    // Dividing by 256 and not 255 keeps the result below 1: it runs from 0 to 255/256, about
    // 0.996.
    return static_cast<float>(GetRandomNumber() & 255) / 256.0f;
}

}  // namespace

// ---- door motion ------------------------------------------------------------------------------------------

bool CGarage::SlideDoorClosed(float speedFactor)
{
    const float speed = (rotatingDoor ? 0.02f : 0.04f) * speedFactor;
    // The clamp makes the door land on exactly 0, which the equality test below depends on. From
    // 0.03 with a timeStep of 1, the step of 0.04 gives 0 and not -0.01.
    doorPosition = std::max(0.0f, doorPosition - speed * CTimer::timeStep);
    const bool closed = doorPosition == 0.0f;
    if (closed)
        CGarages::PlayDoorSound(CGarages::kSoundDoorClosed);
    UpdateDoorObjects();
    return closed;
}

// The counterpart of SlideDoorClosed, a little slower: a travel of 4.0 takes about 114 units of
// timeStep sliding and about 267 rotating. Here the clamp lands on exactly doorTravel.
bool CGarage::SlideDoorOpen(float speedFactor)
{
    const float speed = (rotatingDoor ? 0.015f : 0.035f) * speedFactor;
    doorPosition = std::min(doorTravel, doorPosition + speed * CTimer::timeStep);
    const bool open = doorPosition == doorTravel;
    if (open)
        CGarages::PlayDoorSound(CGarages::kSoundDoorOpened);
    UpdateDoorObjects();
    return open;
}

// Works in both directions, with doorPosition as an angle. Each branch is clamped at the target,
// so the equality at the end holds once the arm arrives. The full swing of 1.5708 at 0.005 takes
// about 314 units of timeStep. Unlike the sliding doors it plays no sound; UpdateCrusher does
// that.
bool CGarage::MoveCrusherArm(float target)
{
    const float step = kCrusherArmSpeed * CTimer::timeStep;
    doorPosition = target < doorPosition ? std::max(target, doorPosition - step) : std::min(target, doorPosition + step);
    UpdateCrusherArm();
    return doorPosition == target;
}

// ---- the frame --------------------------------------------------------------------------------------------

void CGarage::Update()
{
    // The camera results are worked out before the inactive test below, so a garage that is
    // switched off and shut still reports the player. This code only ever sets them; it does not
    // clear them, and a garage updated later overwrites what an earlier one wrote.
    if (kind != GarageKind::Crusher && doorState <= GarageDoorState::ClosedOnCar) {
        const CPlayerPed* ped = GetPlayerPed();
        if (ped && !cameraOff) {
            if (IsEntityInside3D(ped, kPlayerCameraMargin)) {
                CGarages::cameraInGarage = true;
                CGarages::playerGarage = this;
            }
            if (const CVehicle* vehicle = GetPlayerVehicle()) {
                // Being not outside is weaker than being inside: one collision sphere strictly
                // overlapping the box in x and y is enough, at any height.
                if (!IsEntityOutside2D(vehicle, 0.0f))
                    CGarages::garageNearPlayerVehicle = this;
                const CVector& p = vehicle->matrix.position;
                if (vehicle->modelIndex == kModelSeenFromAbove && p.x > x1 - kCameraReach && p.x < x2 + kCameraReach &&
                    p.y > y1 - kCameraReach && p.y < y2 + kCameraReach) {
                    CGarages::cameraInGarage = true;
                    CGarages::playerGarage = this;
                }
            }
        }
    }
    // Only a shut garage is stopped. One switched off while its door is open or moving keeps
    // running its state machine until it reaches Closed, so no door is left hanging halfway.
    if (inactive && doorState == GarageDoorState::Closed)
        return;

    switch (kind) {
    case GarageKind::DeliverTargetCar:
    case GarageKind::DeliverAndReopen:
    case GarageKind::DeliverAndStayShut:
        UpdateDelivery();
        break;
    case GarageKind::OpensForTargetCar:
        UpdateOpensForTargetCar();
        break;
    case GarageKind::BombTimed:
    case GarageKind::BombIgnition:
    case GarageKind::BombRemote:
        UpdateBombShop();
        break;
    case GarageKind::Respray:
        UpdateRespray();
        break;
    case GarageKind::CollectModelsForCash:
        UpdateCollection();
        break;
    case GarageKind::ExportList1:
    case GarageKind::ExportList2:
    case GarageKind::ExportList3:
        UpdateExport();
        break;
    case GarageKind::OpenUntilEmpty:
        UpdateOpenUntilEmpty();
        break;
    case GarageKind::ScriptOpens:
    case GarageKind::ScriptOpensAndCloses:
        UpdateScriptDoor();
        break;
    case GarageKind::Crusher:
        UpdateCrusher();
        break;
    case GarageKind::CarStore1:
    case GarageKind::CarStore2:
    case GarageKind::CarStore3:
        UpdateCarStore();
        break;
    default:  // the idle kinds, and kinds no table has
        break;
    }
}

// ---- kinds 1, 14, 21: the delivery of the target car; 20 opens for it --------------------------------------

void CGarage::UpdateDelivery()
{
    const CVector player = PlayerCoords();
    const float dx = player.x - CentreX(), dy = player.y - CentreY();
    const bool nearCentre = dx * dx + dy * dy <= 900.0f;
    CVehicle* vehicle = GetPlayerVehicle();
    switch (doorState) {
    case GarageDoorState::Closed: {
        // Squared reach: 8 units for kind 1 and 17 for kinds 14 and 21. A target car 10 units from
        // the box gives 100, which opens kinds 14 and 21 but not kind 1.
        const float reach = kind == GarageKind::DeliverTargetCar ? 64.0f : 289.0f;
        // Testing targetCar first matters: without a target and with the player on foot both
        // pointers are null and would compare equal, and the vehicle would then be dereferenced.
        if (targetCar && vehicle == targetCar &&
            DistanceSquaredToBox(vehicle->matrix.position.x, vehicle->matrix.position.y) < reach)
            doorState = GarageDoorState::Opening;
        break;
    }
    case GarageDoorState::Open:
        if (kind == GarageKind::DeliverTargetCar) {
            if (nearCentre) {
                // Kind 1 takes the car only after the player has got out and stands more than 2
                // units clear of the box, with no other vehicle touching it. The door therefore
                // cannot shut on the player or on a second car.
                if (PlayerOnFoot() && targetCar && IsEntityInside3D(targetCar, 0.0f) && !IsOtherCarTouching(targetCar) &&
                    IsEntityOutside2D(GetPlayerPed(), 2.0f)) {
                    CGarages::FreezePlayer();
                    doorState = GarageDoorState::Closing;
                    closingBecausePlayerLeft = 0;
                }
            } else if ((CTimer::frameCounter & 31) == 0 && !IsOtherCarTouching(nullptr)) {
                doorState = GarageDoorState::Closing;
                closingBecausePlayerLeft = 1;
            }
        } else {
            // Kinds 14 and 21 take the car with the player still at the wheel, so here the car has
            // to be parked inside and no vehicle may poke through a face of the box.
            const bool carTouching = IsOtherCarTouching(nullptr);
            if ((nearCentre || carTouching) && targetCar && vehicle == targetCar && IsPlayerCarParkedInside() &&
                !IsAnyCarStraddlingBox()) {
                CGarages::FreezePlayer();
                doorState = GarageDoorState::Closing;
                closingBecausePlayerLeft = 0;
            } else if (!nearCentre && !carTouching) {
                doorState = GarageDoorState::Closing;
                closingBecausePlayerLeft = 1;
            }
        }
        break;
    case GarageDoorState::Closing:
        if (!SlideDoorClosed(1.0f))
            break;
        // A target car that vanished while the door came down counts as no delivery, and the
        // garage returns to Closed. When the player left, targetCar is kept, so driving it back
        // opens the door again.
        if (closingBecausePlayerLeft || !targetCar) {
            doorState = GarageDoorState::Closed;
        } else if (kind == GarageKind::DeliverTargetCar) {
            doorState = GarageDoorState::ClosedOnCar;
            // The pointer is copied and the member cleared before the delete, so the garage never
            // holds a car that is being deleted.
            CVehicle* delivered = targetCar;
            targetCar = nullptr;
            CGarages::DeleteCarWithOccupants(delivered);
            CGarages::ReleasePlayer();
        } else {
            // Kinds 14 and 21 leave the car standing in the box and only forget it. The timer set
            // here is read by kind 14 alone.
            doorState = GarageDoorState::ClosedOnCar;
            timer = CTimer::timeInMilliseconds + kReopenPause;
            targetCar = nullptr;
            CGarages::ReleasePlayer();
        }
        break;
    case GarageDoorState::Opening:
        if (SlideDoorOpen(1.0f))
            doorState = GarageDoorState::Open;
        break;
    case GarageDoorState::ClosedOnCar:
        // Kinds 1 and 21 have no way out of this state here; their door moves again only when
        // something else changes doorState, as OpenDoor does.
        if (kind == GarageKind::DeliverAndReopen && CTimer::timeInMilliseconds > timer)
            doorState = GarageDoorState::Opening;
        break;
    default:
        break;
    }
}

void CGarage::UpdateOpensForTargetCar()
{
    switch (doorState) {
    case GarageDoorState::Closed:
        if (CVehicle* vehicle = GetPlayerVehicle(); targetCar && vehicle == targetCar &&
                                                     DistanceSquaredToBox(vehicle->matrix.position.x,
                                                                          vehicle->matrix.position.y) < 64.0f)
            doorState = GarageDoorState::Opening;
        break;
    case GarageDoorState::Open: {
        const CVector player = PlayerCoords();
        const float dx = player.x - CentreX(), dy = player.y - CentreY();
        // All of these must hold: the player over 30 units from the centre, the target car clear
        // of the box, and no vehicle touching it. Without a target car the door stays open.
        // targetCar is not cleared, so bringing it back within 8 units opens the door once more.
        if (dx * dx + dy * dy > 900.0f && targetCar && IsEntityOutside2D(targetCar, 0.0f) &&
            !IsOtherCarTouching(nullptr)) {
            doorState = GarageDoorState::Closing;
            closingBecausePlayerLeft = 1;
        }
        break;
    }
    case GarageDoorState::Closing:
        if (SlideDoorClosed(1.0f))
            doorState = GarageDoorState::Closed;
        break;
    case GarageDoorState::Opening:
        if (SlideDoorOpen(1.0f))
            doorState = GarageDoorState::Open;
        break;
    default:
        break;
    }
}

// ---- kinds 2, 3, 4: the bomb shops -----------------------------------------------------------------------

void CGarage::UpdateBombShop()
{
    switch (doorState) {
    case GarageDoorState::Open: {
        CVehicle* car = GetPlayerVehicle();
        // The parked test comes first because car may be null until it has passed; the uses of car
        // below rely on it.
        if (!IsPlayerCarParkedInside() || IsOtherCarTouching(car))
            break;
        if (car->m_nVehicleKind == VEHICLE_KIND_CAR && static_cast<CCar*>(car)->m_nBombType != 0) {
            CGarages::TriggerMessage("GA_5", -1, kShopMessageMs, -1);
            doorState = GarageDoorState::OpenWaitingForPlayer;
            CGarages::PlayFrontEndSound(kSoundBombAlready);
        } else if (!CGarages::freeBombs && gPlayers[FocusPlayerIndex].money < kServicePrice) {
            CGarages::TriggerMessage("GA_4", -1, kShopMessageMs, -1);
            doorState = GarageDoorState::OpenWaitingForPlayer;
            CGarages::PlayFrontEndSound(kSoundBombRefused);
        } else {
            CGarages::FreezePlayer();
            doorState = GarageDoorState::Closing;
        }
        break;
    }
    case GarageDoorState::Closing:
        if (SlideDoorClosed(1.0f)) {
            doorState = GarageDoorState::Closed;
            timer = CTimer::timeInMilliseconds + kShopPause;
        }
        break;
    case GarageDoorState::Closed: {
        if (CTimer::timeInMilliseconds <= timer)
            break;
        // Index of the shop, 0 to 2, from which both the sound and the bomb follow: kind 3 gives
        // shop 1, sound 62 and bomb type 2. The three kinds must stay consecutive in GarageKind
        // for this to work.
        const int32_t shop = static_cast<int32_t>(kind) - static_cast<int32_t>(GarageKind::BombTimed);
        CGarages::PlayFrontEndSound(kSoundBombFitted + shop);
        doorState = GarageDoorState::Opening;
        // The price is taken whether or not the player is still in the car; the bomb goes only
        // into an automobile the player still sits in.
        if (!CGarages::freeBombs)
            CGarages::ChargePlayer(kServicePrice);
        CPlayerPed* ped = GetPlayerPed();
        if (CCar* car = AsCar(GetPlayerVehicle())) {
            car->m_nBombType = static_cast<uint8_t>(shop + 1);
            car->m_pBombOwner = ped;
            if (kind == GarageKind::BombRemote)
                CGarages::GiveDetonator();
            CStats::explosivesUsed += 10;
        }
        // The timed and ignition bombs have a second help text for pad mode 3; the remote bomb has
        // one text for all modes.
        const bool mode3 = CPad::ForIndex(0)->Mode == 3;
        if (kind == GarageKind::BombTimed)
            CGarages::ShowHelp(mode3 ? "GA_6B" : "GA_6");
        else if (kind == GarageKind::BombIgnition)
            CGarages::ShowHelp(mode3 ? "GA_7B" : "GA_7");
        else
            CGarages::ShowHelp("GA_8");
        CGarages::ReleasePlayer();
        break;
    }
    case GarageDoorState::Opening:
        if (SlideDoorOpen(1.0f))
            doorState = GarageDoorState::OpenWaitingForPlayer;
        break;
    case GarageDoorState::OpenWaitingForPlayer:
        // Without this wait the shop would find the same car parked inside on the next frame and
        // answer it again, after a fitting with the message that it already has a bomb.
        if (IsPlayerOutside())
            doorState = GarageDoorState::Open;
        break;
    default:
        break;
    }
}

// ---- kind 5: the respray ---------------------------------------------------------------------------------

void CGarage::WarnTraffic() const
{
    CWorld::WarnTrafficOfObstacle(x1 - kRespraySpread, y1 - kRespraySpread, x2 + kRespraySpread, y2 + kRespraySpread);
}

// Runs the same cycle as the bomb shops, but warns traffic around the garage as well: while open
// only when the player's vehicle is within 8 units, while closing and shut on every frame.
void CGarage::UpdateRespray()
{
    switch (doorState) {
    case GarageDoorState::Open: {
        if (CVehicle* car = GetPlayerVehicle(); IsPlayerCarParkedInside() && !IsOtherCarTouching(car)) {
            // The model is checked before the money, so a refused model gets GA_1 however much the
            // player has. The 1000 has to be at hand even for an undamaged car, although Respray()
            // then charges nothing.
            if (!RespraysModel(car->modelIndex)) {
                CGarages::TriggerMessage("GA_1", -1, kShopMessageMs, -1);
                doorState = GarageDoorState::OpenWaitingForPlayer;
                CGarages::PlayFrontEndSound(kSoundResprayRefused);
            } else if (CGarages::freeResprays || gPlayers[FocusPlayerIndex].money >= kServicePrice) {
                CGarages::FreezePlayer();
                doorState = GarageDoorState::Closing;
            } else {
                CGarages::TriggerMessage("GA_3", -1, kShopMessageMs, -1);
                doorState = GarageDoorState::OpenWaitingForPlayer;
                CGarages::PlayFrontEndSound(kSoundBombRefused);
            }
        }
        if (const CVehicle* vehicle = GetPlayerVehicle();
            vehicle && DistanceSquaredToBox(vehicle->matrix.position.x, vehicle->matrix.position.y) < 64.0f)
            WarnTraffic();
        break;
    }
    case GarageDoorState::Closing:
        // Zeroed on every frame of the closing, so a burning car does not go on counting while the
        // door comes down; Respray() clears it once more with the repair.
        if (CCar* car = AsCar(GetPlayerVehicle()))
            car->m_fBurnTimer = 0.0f;
        WarnTraffic();
        if (SlideDoorClosed(1.0f)) {
            doorState = GarageDoorState::Closed;
            timer = CTimer::timeInMilliseconds + kShopPause;
            CStats::AddPendingKillsToRating();
        }
        break;
    case GarageDoorState::Closed:
        WarnTraffic();
        if (CTimer::timeInMilliseconds > timer) {
            // Done once, on the first frame after the pause, while the door is still shut.
            // Respray() does not change doorState, so the next line is what keeps it from running
            // again.
            Respray();
            doorState = GarageDoorState::Opening;
        }
        break;
    case GarageDoorState::Opening:
        if (SlideDoorOpen(1.0f))
            doorState = GarageDoorState::OpenWaitingForPlayer;
        break;
    case GarageDoorState::OpenWaitingForPlayer:
        if (IsPlayerOutside())
            doorState = GarageDoorState::Open;
        break;
    default:
        break;
    }
}

// The wanted level is reset and the player released whatever is in the garage; the repair, paint
// and charge need the player to be in an automobile. The charge follows from damage alone: a car
// that only changes colour is painted for nothing.
void CGarage::Respray()
{
    CGarages::PlayFrontEndSound(kSoundResprayDone);
    if (CPlayerPed* ped = GetPlayerPed())
        ped->m_Wanted.Reset();
    CGarages::ReleasePlayer();
    if (CCar* car = AsCar(GetPlayerVehicle())) {
        // Has to be read before the next line restores the health, since the charge at the end
        // depends on it.
        const bool damaged = car->m_fHealth < kDamagedBelow;
        car->m_fHealth = 1000.0f;
        car->m_fBurnTimer = 0.0f;
        car->Fix();
        // Turns a car lying on its roof back over. Negating up and right together is a half turn
        // about the forward axis; negating only one of them would mirror the car.
        if (car->matrix.GetUp().z < 0.0f) {
            car->matrix.GetUp() = -car->matrix.GetUp();
            car->matrix.GetRight() = -car->matrix.GetRight();
        }
        bool changed = false;
        CModelInfo* info = CModelInfoStore::GetModelInfo(car->modelIndex);
        if (!car->m_bGarageFlag5 && info && info->kind == MODEL_KIND_VEHICLE) {
            auto* model = static_cast<CVehicleModelInfo*>(info);
            uint8_t primary = 0, secondary = 0;
            model->ChooseNextColours(primary, secondary);
            int32_t redraws = 0;
            // Draws again while the pair equals the present colours. The limit ends the loop for a
            // model with a single colour pair; reaching ten leaves changed false, so there is no
            // paint cloud and no colour message.
            while (redraws < kMaxColourRedraws && primary == car->m_nPrimaryColour &&
                   secondary == car->m_nSecondaryColour) {
                model->ChooseNextColours(primary, secondary);
                redraws++;
            }
            changed = redraws < kMaxColourRedraws;
            car->m_nPrimaryColour = primary;
            car->m_nSecondaryColour = secondary;
            if (changed) {
                const CRGBA& paint = CVehicleModelInfo::colourTable[primary];
                for (int32_t i = 0; i < kPaintParticles; i++) {
                    // Spreads the paint over the box less half a unit at each side: with x1 = 10
                    // and x2 = 20, x runs from 10.5 to just under 19.5. The height runs from 3
                    // below the closed door's base height to just under 1 above it.
                    const float x = x1 + 0.5f + RandomByteFraction() * (x2 - x1 - 1.0f);
                    const float y = y1 + 0.5f + RandomByteFraction() * (y2 - y1 - 1.0f);
                    const float z = door1BaseZ - 3.0f + RandomByteFraction() * 4.0f;
                    CParticle::Emit(kPaintParticleType, CVector(x, y, z), CVector(), nullptr, 0.0f, paint);
                }
            }
        }
        CentreCarInRespray(car);
        if (damaged) {
            if (!CGarages::freeResprays)
                CGarages::ChargePlayer(kServicePrice);
            CGarages::TriggerMessage("GA_2", -1, kShopMessageMs, -1);
        } else if (changed) {
            CGarages::TriggerMessage(GetRandomNumber() & 1 ? "GA_15" : "GA_16", -1, kShopMessageMs, -1);
        }
    }
    // Set on every run, also when no automobile was there to paint.
    repainted = 1;
}

void CGarage::CentreCarInRespray(CVehicle* car)
{
    if (IsOtherCarTouching(car) || IsOtherPedTouching(GetPlayerPed()))
        return;
    CVector& p = car->matrix.position;
    // A copy, not a reference: p is the car's own position and is changed in place below.
    const CVector before = p;
    const float dx = CentreX() - p.x, dy = CentreY() - p.y;
    const float distance = std::sqrt(dx * dx + dy * dy);
    constexpr float kMostMove = 0.75f;
    // Scales the offset to a length of 0.75, so a car 3 units off in x moves by 3 * 0.75 / 3 =
    // 0.75. Closer cars go right onto the centre, which also keeps a distance of 0 out of the
    // division. The height is left alone.
    if (distance > kMostMove) {
        p.x += dx * kMostMove / distance;
        p.y += dy * kMostMove / distance;
    } else {
        p.x = CentreX();
        p.y = CentreY();
    }
    if (!IsEntityInside3D(car, 0.1f))
        p = before;
}

// ---- kind 7: the collection of one model; kinds 8, 9, 10: the export lists ---------------------------------

void CGarage::UpdateCollection()
{
    CVehicle* vehicle = GetPlayerVehicle();
    const bool targetModelCar = IsModel(vehicle, targetModel);
    // The car is remembered while the player drives it, because GetPlayerVehicle() is null once
    // the player has got out, and getting out is what the Open state waits for.
    if ((doorState == GarageDoorState::Open || doorState == GarageDoorState::Opening) && targetModelCar)
        SetTargetCar(vehicle);
    switch (doorState) {
    case GarageDoorState::Closed:
        if (targetModelCar && DistanceSquaredToBox(vehicle->matrix.position.x, vehicle->matrix.position.y) < 64.0f)
            doorState = GarageDoorState::Opening;
        break;
    case GarageDoorState::Open: {
        if (!PlayerOnFoot())
            break;
        const CVector player = PlayerCoords();
        const bool ready = targetCar && IsEntityInside3D(targetCar, 0.0f) && !IsOtherCarTouching(targetCar);
        // With no car ready the door shuts once the player on foot is more than 25 units from the
        // centre in x or in y. Clearing targetCar there makes the end of Closing skip the deletion
        // and the payment.
        if (!ready) {
            if (std::fabs(player.x - CentreX()) > 25.0f || std::fabs(player.y - CentreY()) > 25.0f) {
                doorState = GarageDoorState::Closing;
                targetCar = nullptr;
            }
        } else if (IsEntityOutside2D(GetPlayerPed(), 2.0f)) {
            CGarages::FreezePlayer();
            doorState = GarageDoorState::Closing;
        }
        break;
    }
    case GarageDoorState::Closing:
        if (!SlideDoorClosed(1.0f))
            break;
        doorState = GarageDoorState::Closed;
        if (CVehicle* collected = targetCar) {
            // The model is read before the car is deleted, since the payment is worked out from it
            // afterwards.
            const int32_t model = collected->modelIndex;
            targetCar = nullptr;
            CGarages::DeleteCarWithOccupants(collected);
            CGarages::ReleasePlayer();
            CGarages::PayForCollectedCar(model);
        }
        break;
    case GarageDoorState::Opening:
        if (SlideDoorOpen(1.0f))
            doorState = GarageDoorState::Open;
        break;
    default:
        break;
    }
}

// Like UpdateCollection, but the wanted models come from the kind's list in CGarages, the approach
// is measured to the doors, and the delivery marks the model off instead of paying here.
void CGarage::UpdateExport()
{
    CVehicle* vehicle = GetPlayerVehicle();
    if ((doorState == GarageDoorState::Open || doorState == GarageDoorState::Opening) && vehicle &&
        CGarages::IsModelWanted(kind, vehicle->modelIndex))
        SetTargetCar(vehicle);
    switch (doorState) {
    case GarageDoorState::Closed:
        // Within 8 units of the nearer door's place. A garage without doors gets kNoDoorsDistance,
        // so it never passes this test.
        if (vehicle && DistanceSquaredToDoors(vehicle->matrix.position.x, vehicle->matrix.position.y) < 64.0f) {
            const int32_t model = vehicle->modelIndex;
            if (CGarages::IsModelWanted(kind, model)) {
                // A car created by a mission is turned away even when its model is still wanted.
                if (vehicle->m_nCreationType == VEHICLE_CREATION_MISSION)
                    CGarages::TriggerMessage("GA_1A", -1, kExportMessageMs, -1);
                else
                    doorState = GarageDoorState::Opening;
            } else if (CGarages::IsModelDelivered(kind, model)) {
                CGarages::TriggerMessage("GA_20", -1, kExportMessageMs, -1);
            } else if (GetPlayerSpeed()->Magnitude() < 0.03f) {
                CGarages::TriggerMessage("GA_19", -1, kExportMessageMs, -1);
            }
            targetCar = nullptr;
        }
        break;
    case GarageDoorState::Open: {
        const CVector player = PlayerCoords();
        // This test comes before the delivery and applies in a vehicle as well as on foot. The
        // limit is per axis, 40 units from the centre.
        if (std::fabs(player.x - CentreX()) > 40.0f || std::fabs(player.y - CentreY()) > 40.0f) {
            doorState = GarageDoorState::Closing;
            targetCar = nullptr;
            break;
        }
        CCar* car = AsCar(targetCar);
        // A target that is not an automobile has no damage state or burn timer; the zeros let it
        // through those two tests, and only the wrecked status can still refuse it.
        const uint32_t engine = car ? car->m_damageState.GetEngineStatus() : 0;
        const float burning = car ? car->m_fBurnTimer : 0.0f;
        if (targetCar && PlayerOnFoot() && IsEntityInside3D(targetCar, 0.0f) && !IsOtherCarTouching(targetCar) &&
            IsEntityOutside2D(GetPlayerPed(), 2.0f) && engine <= 225 && burning == 0.0f &&
            targetCar->status != STATUS_WRECKED) {
            CGarages::FreezePlayer();
            doorState = GarageDoorState::Closing;
            if (CGarages::GetLinks().placeCameraBehindPlayer)
                CGarages::GetLinks().placeCameraBehindPlayer();
        }
        break;
    }
    case GarageDoorState::Closing:
        if (!SlideDoorClosed(1.0f))
            break;
        doorState = GarageDoorState::Closed;
        if (CVehicle* delivered = targetCar) {
            // Marked before the deletion because the model index is read from the car.
            CGarages::MarkModelDelivered(kind, delivered->modelIndex);
            targetCar = nullptr;
            CGarages::DeleteCarWithOccupants(delivered);
            CGarages::ReleasePlayer();
        }
        break;
    case GarageDoorState::Opening:
        if (SlideDoorOpen(1.0f))
            doorState = GarageDoorState::Open;
        break;
    default:
        break;
    }
}

// ---- kind 11 and the doors scripts move ----------------------------------------------------------------------

void CGarage::UpdateOpenUntilEmpty()
{
    switch (doorState) {
    case GarageDoorState::Open:
        if (IsBoxEmpty())
            doorState = GarageDoorState::Closing;
        break;
    case GarageDoorState::Closing:
        // Checked before each step of the door, so anything that enters the box while it closes
        // sends it up again from its present height. The opening itself runs to the end without
        // looking at the box.
        if (!IsBoxEmpty())
            doorState = GarageDoorState::Opening;
        else if (SlideDoorClosed(1.0f))
            doorState = GarageDoorState::Closed;
        break;
    case GarageDoorState::Opening:
        if (SlideDoorOpen(1.0f))
            doorState = GarageDoorState::Open;
        break;
    default:
        break;
    }
}

void CGarage::UpdateScriptDoor()
{
    if (doorState == GarageDoorState::Opening) {
        if (SlideDoorOpen(1.0f))
            doorState = GarageDoorState::Open;
    } else if (doorState == GarageDoorState::Closing && kind == GarageKind::ScriptOpensAndCloses) {
        if (SlideDoorClosed(1.0f))
            doorState = GarageDoorState::Closed;
    }
}

// ---- kind 13: the crusher ----------------------------------------------------------------------------------

void CGarage::UpdateCrusher()
{
    switch (doorState) {
    case GarageDoorState::Open: {
        // An eighth of the vehicle pool a frame; never the car the player sits in or gets into.
        CPools::CVehiclePool* pool = CPools::GetVehiclePool();
        if (!pool)
            break;
        const int32_t eighth = static_cast<int32_t>(CTimer::frameCounter & 7);
        // Multiplying before dividing makes the eight slices join without gaps for any pool size:
        // with 110 slots, slice 0 is 0 to 12 and slice 7 is 96 to 109. A car may thus wait up to
        // eight frames to be noticed.
        const int32_t last = (eighth + 1) * pool->GetSize() / 8;
        for (int32_t i = eighth * pool->GetSize() / 8; i < last; i++) {
            CVehicle* vehicle = pool->GetSlot(i);
            if (vehicle && vehicle->m_nVehicleKind == VEHICLE_KIND_CAR && !CGarages::IsPlayersCar(vehicle) &&
                IsEntityInside3D(vehicle, 0.0f)) {
                SetTargetCar(vehicle);
                doorState = GarageDoorState::Closing;
                break;
            }
        }
        break;
    }
    case GarageDoorState::Closing: {
        CVehicle* car = targetCar;
        // Looked at on every frame of the closing, before the arm moves. Collision and gravity
        // have to be put back here because the code below may already have switched them off.
        if (car && CGarages::IsPlayersCar(car)) {
            // The player got (or is getting) in before the arm came down: the car is let go.
            car->flags.usesCollision = true;
            car->physicalFlags.affectedByGravity = true;
            targetCar = nullptr;
            car = nullptr;
        }
        // Also reached when the target car was deleted elsewhere during the closing; the arm then
        // simply goes up again.
        if (!car) {
            doorState = GarageDoorState::Opening;
            break;
        }
        const bool down = MoveCrusherArm(0.0f);
        // From here the car no longer collides or falls and its speed is held at zero. Above the
        // angle it is only slowed, by a factor of 0.8 per unit of timeStep; the power makes two
        // half steps equal one whole step.
        if (doorPosition < kCrusherLetGoBelow) {
            car->flags.usesCollision = false;
            car->physicalFlags.affectedByGravity = false;
            car->moveSpeed = CVector();
        } else {
            car->moveSpeed *= std::pow(0.8f, CTimer::timeStep);
        }
        if (!down)
            break;
        CPools::CVehiclePool* pool = CPools::GetVehiclePool();
        // The handle must be taken while the car still has its pool slot, so before the deletion
        // below.
        CGarages::lastCrushedCar = pool ? static_cast<int32_t>(pool->GetHandle(car)) : -1;
        const CHandlingEntry* handling = car->m_pHandling;
        const float value = handling ? static_cast<float>(handling->m_nMonetaryValue) : 0.0f;
        // Value times health times 0.000002, plus 25, at most 125. A car worth 20000 at full
        // health brings about 40 + 25 = 65; the limit is reached at about 50000. Without a
        // handling entry the reward is 25. The cast drops any fraction.
        const float reward = std::min(value * car->m_fHealth * 0.000002f + 25.0f, 125.0f);
        CGarages::PayPlayer(static_cast<int64_t>(reward));
        targetCar = nullptr;
        CGarages::DeleteCarWithOccupants(car);
        CStats::carsCrushed++;
        doorState = GarageDoorState::CrusherShaking;
        timer = CTimer::timeInMilliseconds + kCrusherShake;
        CGarages::PlayDoorSound(CGarages::kSoundDoorClosed);
        break;
    }
    case GarageDoorState::Opening:
        if (MoveCrusherArm(kCrusherArmUp)) {
            doorState = GarageDoorState::Open;
            CGarages::PlayDoorSound(CGarages::kSoundDoorOpened);
        }
        break;
    case GarageDoorState::CrusherShaking:
        if (CTimer::timeInMilliseconds <= timer) {
            // 0 to 255 less 128 gives -128 to 127, so each offset lies between -0.0256 and 0.0254
            // units.
            const float dx = static_cast<float>((GetRandomNumber() & 255) - 128) * 0.0002f;
            const float dy = static_cast<float>((GetRandomNumber() & 255) - 128) * 0.0002f;
            ShakeCrusherArm(dx, dy);
        } else {
            // A last call with no offset draws the arm in its true place before it starts to rise.
            ShakeCrusherArm(0.0f, 0.0f);
            doorState = GarageDoorState::Opening;
        }
        break;
    default:
        break;
    }

    // Once in 32 frames, in any state of the arm, a player on foot whose spheres all lie within
    // the box in x and y takes 300 damage. IsEntityInside2D ignores the height.
    if (CPlayerPed* ped = GetPlayerPed();
        ped && !GetPlayerVehicle() && (CTimer::frameCounter & 31) == 23 && IsEntityInside2D(ped))
        ped->InflictDamage(nullptr, kDamageCrushed, kCrushedDamage, PED_BODY_ROOT, 0);
}
