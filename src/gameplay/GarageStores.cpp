// The car-keeping garages (kinds 16, 17, 18): their stored cars, and the door table that builds
// the cars again before the door opens and stores them once it has shut.
#include "gameplay/Garage.h"

#include <algorithm>

#include "core/BoundedBytes.h"
#include "core/Debug.h"
#include "core/Pools.h"
#include "core/Timer.h"
#include "gameplay/Garages.h"
#include "loading/ModelInfoStore.h"
#include "loading/ModelStreamer.h"
#include "loading/StreamingRecord.h"
#include "loading/VehicleModelInfo.h"
#include "peds/PlayerPed.h"
#include "peds/PlayerState.h"
#include "peds/PolicePed.h"
#include "vehicles/Boat.h"
#include "vehicles/Car.h"
#include "vehicles/Train.h"
#include "vehicles/Vehicle.h"
#include "world/DormantObject.h"
#include "world/Object.h"
#include "world/World.h"

namespace {

// These doors pass the figure to SlideDoorClosed and SlideDoorOpen alike, so opening and closing
// run at the same rate.
constexpr float kStoreDoorSpeed = 1.7f;  // the car-keeping doors move this much faster
constexpr float kPokingOut = 1.0f;       // a car with a sphere further out than this is not kept
constexpr float kOnFootReachSq = 3.24f;  // 1.8: the player on foot this near makes the store open
constexpr float kInCarReachSq = 100.0f;  // 10 in a vehicle
constexpr float kFullHelpReachSq = 25.0f;

// A table entry counts as given only when its alpha is 255. IsRestorable asks this for both
// colours before a car is built with them.
bool HasGivenColour(uint8_t colour)
{
    return CVehicleModelInfo::colourTable[colour].a == 255;
}

}  // namespace

// ---- the record ---------------------------------------------------------------------------------------

void CStoredCar::StoreCar(const CVehicle& car)
{
    model = car.modelIndex;
    // Only position and the forward direction are kept. RestoreCar works out the other two axes,
    // so a car that stood tilted comes back upright.
    position = car.matrix.position;
    forward = car.matrix.GetForward();
    // Five separate flags are packed into one word here, and RestoreCar unpacks them with the same
    // masks. A new proof needs its bit in both places.
    proofs = (car.flags.bulletProof ? kBulletProof : 0) | (car.flags.fireProof ? kFireProof : 0) |
             (car.flags.explosionProof ? kExplosionProof : 0) | (car.flags.collisionProof ? kCollisionProof : 0) |
             (car.flags.meleeProof ? kMeleeProof : 0);
    primaryColour = car.m_nPrimaryColour;
    secondaryColour = car.m_nSecondaryColour;
    radioStation = car.m_nRadioStation;
    componentA = car.m_nExtraComponent1;
    componentB = car.m_nExtraComponent2;
    // The kind test must come before the cast, since the bomb type is a member of CCar. Any other
    // vehicle is recorded with 0.
    bombKind = car.m_nVehicleKind == VEHICLE_KIND_CAR ? static_cast<const CCar&>(car).m_nBombType : 0;
}

// Checks a record without building anything. The first fault found is the one reported, and
// passing false for trace makes the same test silent. The null test on the model info has to stay
// ahead of the kind test that reads it.
bool CStoredCar::IsRestorable(bool trace) const
{
    const CModelInfo* info = CModelInfoStore::GetModelInfo(model);
    const char* fault = nullptr;
    if (!info || info->kind != MODEL_KIND_VEHICLE)
        fault = "names no vehicle model";
    else if (bombKind > kMaxBombKind)
        fault = "has a bomb kind above 3";
    else if (!HasGivenColour(primaryColour) || !HasGivenColour(secondaryColour))
        fault = "has a colour the colour table does not give";
    if (fault && trace)
        TraceMessage("Stored car of model %d %s: not restored\n", model, fault);
    return fault == nullptr;
}

// Builds the car but neither adds it to the world nor clears the record; RestoreCarsInStore does
// both. Null means either a faulty record or a model that has not loaded yet, so a caller that
// must tell them apart asks IsRestorable first.
CVehicle* CStoredCar::RestoreCar() const
{
    if (!IsRestorable(true))
        return nullptr;
    // The load is requested on each call and its state read straight after. While it is not loaded
    // the record stays as it is, and a later call tries again.
    CModelStreamer::QueueModelLoad(model, STREAMFLAGS_KEEP_REQUEST);
    if (CModelStreamer::GetLoadState(model) != STREAMSTATE_LOADED)
        return nullptr;
    // The extras the car had are fitted to the car built next; none that the model lacks.
    CVehicleModelInfo::forcedComponent1 = static_cast<int8_t>(componentA);
    // The stored byte goes back to a signed value, so 255 becomes -1.
    CVehicleModelInfo::forcedComponent2 = static_cast<int8_t>(componentB);
    CCar* car = new CCar(model, VEHICLE_CREATION_TRAFFIC);
    if (!car) {
        CVehicleModelInfo::ClearForcedComponents();
        return nullptr;
    }
    car->matrix.position = position;
    car->matrix.GetForward() = forward;
    // The right axis is forward turned a quarter clockwise seen from above: forward (0, 1) gives
    // right (1, 0), and forward (1, 0) gives right (0, -1).
    car->matrix.GetRight() = CVector(forward.y, -forward.x, 0.0f);
    car->matrix.GetUp() = CVector(0.0f, 0.0f, 1.0f);
    car->AssignModel(model);
    // A model without extras takes none of the choices; they do not reach the next car either.
    CVehicleModelInfo::ClearForcedComponents();
    car->status = STATUS_ABANDONED;
    car->m_pDriver = nullptr;
    // The stored values are written after AssignModel, so they are the ones that stand.
    car->m_nPrimaryColour = primaryColour;
    car->m_nSecondaryColour = secondaryColour;
    car->m_nRadioStation = radioStation;
    car->m_nExtraComponent1 = componentA;
    car->m_nExtraComponent2 = componentB;
    car->m_bFirstEntryBonus = false;
    car->m_nBombType = bombKind;
    car->m_bGarageFlag = true;
    car->m_nDoorLock = CARLOCK_UNLOCKED;
    car->flags.bulletProof = (proofs & kBulletProof) != 0;
    car->flags.fireProof = (proofs & kFireProof) != 0;
    car->flags.explosionProof = (proofs & kExplosionProof) != 0;
    car->flags.collisionProof = (proofs & kCollisionProof) != 0;
    car->flags.meleeProof = (proofs & kMeleeProof) != 0;
    return car;
}

// The sequence and widths are the saved layout. Read takes the same ten fields in the same order,
// so a change here must be made there too.
void CStoredCar::Write(CBoundedWriter& writer) const
{
    writer.I32(model);
    writer.Vector(position);
    writer.Vector(forward);
    writer.U32(proofs);
    writer.U8(primaryColour);
    writer.U8(secondaryColour);
    writer.U8(radioStation);
    writer.U8(componentA);
    writer.U8(componentB);
    writer.U8(bombKind);
}

// Values are taken as they come. The model, colours and bomb kind are judged later by
// IsRestorable, before any car is built of them.
void CStoredCar::Read(CBoundedReader& reader)
{
    model = reader.I32();
    position = reader.Vector();
    forward = reader.Vector();
    proofs = reader.U32();
    primaryColour = reader.U8();
    secondaryColour = reader.U8();
    radioStation = reader.U8();
    componentA = reader.U8();
    componentB = reader.U8();
    bombKind = reader.U8();
}

// ---- the garage's store ---------------------------------------------------------------------------------

bool CGarage::RestoreCarsInStore(CStoredCar* store)
{
    // The result is true only when no record is still waiting, so an empty store gives true at
    // once. Records of cars already out are cleared, so calling again while one model loads does
    // not build the others twice.
    bool allOut = true;
    for (int32_t i = 0; i < CGarages::kCarsPerStore; i++) {
        CStoredCar& record = store[i];
        if (record.IsEmpty())
            continue;
        // A record no car can be built of (a save's) would keep the door shut for ever.
        if (!record.IsRestorable(true)) {
            record.Clear();
            continue;
        }
        if (CVehicle* car = record.RestoreCar()) {
            CWorld::AddEntity(car);
            record.Clear();
        } else {
            allOut = false;
        }
    }
    return allOut;
}

void CGarage::StoreCarsInGarage(CStoredCar* store, int32_t max)
{
    // The store is filled afresh from the cars standing in the box, so whatever it held is dropped
    // first, even when there is no pool.
    for (int32_t i = 0; i < CGarages::kCarsPerStore; i++)
        store[i].Clear();
    CPools::CVehiclePool* pool = CPools::GetVehiclePool();
    if (!pool)
        return;
    // The smaller of the two limits keeps the writes below within the record array, whatever the
    // caller passes.
    const int32_t room = std::min(max, CGarages::kCarsPerStore);
    int32_t stored = 0;
    for (int32_t i = pool->GetSize() - 1; i >= 0; i--) {
        CVehicle* vehicle = pool->GetSlot(i);
        // Mission vehicles are passed over completely, neither stored nor deleted.
        if (!vehicle || vehicle->m_nCreationType == VEHICLE_CREATION_MISSION)
            continue;
        const CVector& p = vehicle->matrix.position;
        // Only the vehicle's position is tested, and a point exactly on a face counts as outside.
        if (!(p.x > x1 && p.x < x2 && p.y > y1 && p.y < y2 && p.z > z1 && p.z < z2))
            continue;
        // The entry is called off before the car can be deleted below. IsPlayersCar also counts a
        // ped in the enter or jack state, not just one already seated.
        gPlayers[FocusPlayerIndex].CancelVehicleEntry(vehicle);
        // A car the player sits in stays out of the store as well as in the world: it cannot be
        // deleted without the player.
        if (CGarages::IsPlayersCar(vehicle))
            continue;
        // With room for one and two cars inside, the one in the higher pool slot is recorded and
        // the other is not, yet both are deleted. A car reaching too far out is also deleted
        // unrecorded.
        if (stored < room && !HasSphereFarOutside(vehicle, kPokingOut))
            store[stored++].StoreCar(*vehicle);
        CGarages::DeleteCarWithOccupants(vehicle);
    }
}

// ---- the door table --------------------------------------------------------------------------------------

void CGarage::UpdateCarStore()
{
    // GetCarStore gives null for other kinds and CountStoredCars does not test for it, so this
    // must run only for the three store kinds.
    CStoredCar* store = CGarages::GetCarStore(kind);
    const int32_t capacity = CGarages::GetCarStoreCapacity(kind);
    CVehicle* vehicle = GetPlayerVehicle();
    CVector player;
    GetPlayerCoords(player);
    // The distance is squared, and so are the limits compared with it: 225 is 15 units, 4.84 is
    // 2.2 and 4900 is 70.
    const float d = DistanceSquaredToBox(player.x, player.y);
    switch (doorState) {
    case GarageDoorState::Closed:
        if (d < kOnFootReachSq || (d < kInCarReachSq && vehicle)) {
            // A player driving up to a full store is kept out, as there is no record left for
            // another car. On foot the same store opens, so a car can be fetched.
            if (vehicle && CGarages::CountStoredCars(store) >= capacity) {
                // The help shows only close to the first door, and not again until the pause has
                // passed. The unsigned subtraction stays right when the timer wraps.
                const float dx = vehicle->matrix.position.x - door1X, dy = vehicle->matrix.position.y - door1Y;
                if (door1 && dx * dx + dy * dy < kFullHelpReachSq &&
                    CTimer::timeInMilliseconds - CGarages::lastStoreFullHelpTime > CGarages::kStoreFullHelpPause) {
                    CGarages::ShowHelp("GA_21");
                    CGarages::lastStoreFullHelpTime = CTimer::timeInMilliseconds;
                }
            } else if (RestoreCarsInStore(store)) {
                // Reached only once all the records are out. Until then the state stays Closed and
                // the next update tries the rest again.
                doorState = GarageDoorState::Opening;
            }
        }
        break;
    case GarageDoorState::Open:
        // In a vehicle the door opens within 10 units but is held open up to 15, so it does not
        // flutter at the edge. A car standing in the doorway holds it open at any distance up to
        // the limit below.
        if ((d <= 225.0f && (d <= 4.84f || vehicle)) || IsAnyCarStraddlingBox()) {
            if (vehicle && CountCarsWithCentreInside(vehicle) >= capacity) {
                doorState = GarageDoorState::Closing;
            } else if (d > 4900.0f) {
                // At this distance only a straddling car can have led here, since the player's own
                // reach ended at 15. The door shuts anyway and one such car is removed.
                doorState = GarageDoorState::Closing;
                RemoveOneStraddlingCar();
            }
        } else {
            doorState = GarageDoorState::Closing;
        }
        break;
    case GarageDoorState::Closing:
        if (!IsPlayerOutside()) {
            doorState = GarageDoorState::Opening;
        } else if (SlideDoorClosed(kStoreDoorSpeed)) {
            doorState = GarageDoorState::Closed;
            // Storing waits until the slide reports the door shut, because it deletes the cars
            // from the world.
            StoreCarsInGarage(store, kind == GarageKind::CarStore1 ? 1 : CGarages::kCarsPerStore);
        }
        break;
    case GarageDoorState::Opening:
        if (SlideDoorOpen(kStoreDoorSpeed))
            doorState = GarageDoorState::Open;
        break;
    default:
        break;
    }
}
