// The car-keeping garages: their stored cars and their door table.
#include <gtest/gtest.h>

#include "gameplay/GarageWorld.h"
#include "support/TraceCapture.h"
#include "world/World.h"

namespace test {
namespace {

// A long store, 24 by 10, its door on the south face.
const CVector kLow(10.0f, 10.0f, 0.0f);
const CVector kHigh(34.0f, 20.0f, 4.0f);
// A tenth of a unit south of the box face at y 10, so the door object stands just outside the
// store's box.
const CVector kSouthDoor(22.0f, 9.9f, 0.0f);
// Cars 2 wide at 4 apart leave 2 between neighbours. The outer two reach x 11 and 33, which keeps
// all six wholly inside the box's 10 to 34.
constexpr float kCarXs[] = {12.0f, 16.0f, 20.0f, 24.0f, 28.0f, 32.0f};

class GarageStores : public GarageWorld
{
protected:
    // Stands a door at the south face, then adds the garage over the box. With `open` set, the
    // state, the door's height and the door object are brought into line together, so a test can
    // start from an open store without running the frames that would open it.
    CGarage& Store(GarageKind kind, bool open)
    {
        mDoor = Door(kSouthDoor);
        CGarage& garage = Garage(kLow, kHigh, kind);
        if (open) {
            garage.doorState = GarageDoorState::Open;
            garage.doorPosition = kDoorTravel;
            garage.UpdateDoorObjects();
        }
        return garage;
    }
    // A model whose spheres (1.0) stand 2.8 ahead and behind, so that one can lie wholly beyond
    // a face while the car's position is inside.
    static void DeclareLongCar(int32_t model)
    {
        // A collision model of its own, because the fixture's car models share a single one and
        // changing that would alter the other cars too.
        auto* col = new CColModel();
        col->boundingBox.Set(CVector(-1.0f, -3.8f, 0.0f), CVector(1.0f, 3.8f, 1.4f), 0, 0);
        col->boundingSphere.Set(4.0f, CVector(0.0f, 0.0f, 0.7f), 0, 0);
        col->spheres = new CCollisionSphere[2];
        col->spheres[0].Set(1.0f, CVector(0.0f, -2.8f, 0.7f), 0, 0);
        col->spheres[1].Set(1.0f, CVector(0.0f, 2.8f, 0.7f), 0, 0);
        col->numSpheres = 2;
        // The `true` hands the collision model over to the model info, so the test doesn't free
        // it.
        CModelInfoStore::GetModelInfo(model)->SetColModel(col, true);
    }
    CEntity* mDoor = nullptr;
};

TEST_F(GarageStores, CapacityAndCount)
{
    const std::pair<GarageKind, int32_t> cases[] = {{GarageKind::CarStore1, 1}, {GarageKind::CarStore2, 2},
                                                    {GarageKind::CarStore3, 3}, {GarageKind::Respray, 0},
                                                    {GarageKind::None, 0}};
    for (const auto& [kind, capacity] : cases)
        EXPECT_EQ(CGarages::GetCarStoreCapacity(kind), capacity) << int(kind);
    EXPECT_EQ(CGarages::GetCarStore(GarageKind::Respray), nullptr);
    CStoredCar* store = CGarages::GetCarStore(GarageKind::CarStore2);
    EXPECT_EQ(CGarages::CountStoredCars(store), 0);
    store[1].model = kCarModel;
    // Slot 5 lies past this store's capacity of 2, and slots 0 and 2 to 4 are empty. The count
    // must therefore look through the whole store instead of stopping at the first gap or at the
    // capacity.
    store[5].model = kCarModel;
    EXPECT_EQ(CGarages::CountStoredCars(store), 2);
    // Filling one store must not show up in another.
    EXPECT_EQ(CGarages::CountStoredCars(CGarages::GetCarStore(GarageKind::CarStore3)), 0);
}

TEST_F(GarageStores, ARecordKeepsTheCarAndBuildsItAgain)
{
    CCar* car = Car(CVector(20.0f, 15.0f, 1.0f));
    car->matrix.SetRotateZ(0.5f);
    // Set after the rotation, so the position holds whatever SetRotateZ leaves in the matrix.
    car->matrix.position = CVector(20.0f, 15.0f, 1.0f);
    // Three of the five proofs are set and fire and collision are left out, so a proof written to
    // or read from the wrong bit shows up below.
    car->flags.bulletProof = true;
    car->flags.explosionProof = true;
    car->flags.meleeProof = true;
    car->m_nPrimaryColour = 3;
    car->m_nSecondaryColour = 4;
    car->m_nRadioStation = 5;
    car->m_nExtraComponent1 = 1;
    car->m_nExtraComponent2 = 255;
    car->m_nBombType = 3;
    CStoredCar record;
    record.StoreCar(*car);
    EXPECT_EQ(record.model, kCarModel);
    EXPECT_EQ(record.proofs, CStoredCar::kBulletProof | CStoredCar::kExplosionProof | CStoredCar::kMeleeProof);
    EXPECT_EQ(record.bombKind, 3);
    const CVector forward = car->matrix.GetForward();

    CVehicle* built = record.RestoreCar();
    ASSERT_NE(built, nullptr);
    EXPECT_EQ(built->modelIndex, kCarModel);
    EXPECT_EQ(built->m_nCreationType, VEHICLE_CREATION_TRAFFIC);
    EXPECT_EQ(built->status, STATUS_ABANDONED);
    EXPECT_EQ(built->matrix.position, car->matrix.position);
    EXPECT_EQ(built->matrix.GetForward(), forward);
    // The right vector is worked out from forward alone for a level car: a forward of (0, 1, 0)
    // gives a right of (1, 0, 0). Any roll or pitch would break this and the check on up.
    EXPECT_EQ(built->matrix.GetRight(), CVector(forward.y, -forward.x, 0.0f));
    EXPECT_EQ(built->matrix.GetUp(), CVector(0.0f, 0.0f, 1.0f));
    EXPECT_EQ(built->m_nPrimaryColour, 3);
    EXPECT_EQ(built->m_nSecondaryColour, 4);
    EXPECT_EQ(built->m_nRadioStation, 5);
    EXPECT_EQ(static_cast<CCar*>(built)->m_nBombType, 3);
    EXPECT_TRUE(built->flags.bulletProof);
    EXPECT_FALSE(built->flags.fireProof);
    EXPECT_TRUE(built->flags.explosionProof);
    EXPECT_FALSE(built->flags.collisionProof);
    EXPECT_TRUE(built->flags.meleeProof);
    EXPECT_TRUE(built->m_bGarageFlag);
    EXPECT_FALSE(built->m_bFirstEntryBonus);
    EXPECT_EQ(built->m_nDoorLock, CARLOCK_UNLOCKED);
    EXPECT_EQ(built->m_pDriver, nullptr);
    // The built car is the caller's to place or delete, and the test never adds it to the world.
    // The stored car is a separate object, which StoreCar left alive.
    delete built;
}

TEST_F(GarageStores, RestoreRefusesRecordsNoCarCanBeBuiltOf)
{
    struct Case
    {
        const char* name;
        int32_t model;
        uint8_t bomb, primary, secondary;
        const char* trace;
    };
    // Each case spoils one field and keeps the others valid, so the trace it looks for can only
    // come from that field. Bomb kind 4 is the first refused, as the test above restores kind 3.
    // The colour table holds 12 entries, so 200 and 255 both lie beyond it.
    const Case cases[] = {
        {"a door model", kDoorModel, 0, 1, 2, "names no vehicle model"},
        {"no model at all", 4999, 0, 1, 2, "names no vehicle model"},
        {"a negative model", -7, 0, 1, 2, "names no vehicle model"},
        {"bomb kind 4", kCarModel, 4, 1, 2, "bomb kind above 3"},
        {"primary colour 200", kCarModel, 0, 200, 2, "colour"},
        {"secondary colour 255", kCarModel, 0, 1, 255, "colour"},
    };
    for (const Case& c : cases) {
        // A new capture on each pass, so that a line traced for an earlier case can't satisfy this
        // one.
        TraceCapture traces;
        CStoredCar record;
        record.model = c.model;
        record.bombKind = c.bomb;
        record.primaryColour = c.primary;
        record.secondaryColour = c.secondary;
        EXPECT_EQ(record.RestoreCar(), nullptr) << c.name;
        bool traced = false;
        for (const std::string& line : traces.Traces())
            traced = traced || line.find(c.trace) != std::string::npos;
        EXPECT_TRUE(traced) << c.name;
    }
    // A refusal must also leave no half-built car holding a pool slot.
    EXPECT_EQ(VehiclesInPool(), 0);
}

TEST_F(GarageStores, SixCarsInAKind17StoreAreKeptAndComeBackForThePlayerOnFootWithin18)
{
    CGarage& garage = Store(GarageKind::CarStore2, true);
    for (float x : kCarXs)
        Car(CVector(x, 15.0f, 1.0f));
    Walk(CVector(22.0f, -40.0f, 1.0f));
    // This frame only turns the state to Closing; the door starts to move on the next one, which
    // is why the count of 43 begins after it.
    Frames(1);
    ASSERT_EQ(garage.doorState, GarageDoorState::Closing);
    // 1.7 times the speed: 2.9 / 0.068 takes 43 frames.
    Frames(42);
    // After 42 frames the door has come down 42 * 0.068 = 2.856 of its 2.9. The 43rd takes it past
    // the end and shuts it.
    EXPECT_EQ(garage.doorState, GarageDoorState::Closing);
    Frames(1);
    ASSERT_EQ(garage.doorState, GarageDoorState::Closed);
    EXPECT_EQ(gGarageCalls.doorSounds, std::vector<int32_t>{68});
    CStoredCar* store = CGarages::GetCarStore(GarageKind::CarStore2);
    // All six are kept although the capacity is 2: here the capacity doesn't limit what a closing
    // store writes to its slots.
    EXPECT_EQ(CGarages::CountStoredCars(store), 6);
    EXPECT_EQ(VehiclesInPool(), 0);

    // 1.9 out on foot: shut; 1.7 out: the cars are built and the door opens, full or not.
    Walk(CVector(22.0f, 8.1f, 1.0f));
    Frames(3);
    EXPECT_EQ(garage.doorState, GarageDoorState::Closed);
    Walk(CVector(22.0f, 8.3f, 1.0f));
    Frames(1);
    EXPECT_EQ(garage.doorState, GarageDoorState::Opening);
    EXPECT_EQ(CGarages::CountStoredCars(store), 0);
    EXPECT_EQ(VehiclesInPool(), 6);
    EXPECT_EQ(garage.CountCarsWithCentreInside(nullptr), 6);
    ASSERT_TRUE(RunUntil(garage, GarageDoorState::Open, 50));
    EXPECT_EQ(gGarageCalls.doorSounds, (std::vector<int32_t>{68, 69}));
}

TEST_F(GarageStores, CarsPokingFarOutAreDeletedMissionCarsStay)
{
    DeclareLongCar(90);
    CGarage& garage = Store(GarageKind::CarStore3, false);
    CCar* poking = Car(CVector(12.0f, 19.5f, 1.0f), 90);  // front sphere wholly 1.3 beyond the face
    CCar* justIn = Car(CVector(16.0f, 19.1f, 1.0f), 90);  // 0.9 beyond
    CCar* mission = Car(CVector(20.0f, 15.0f, 1.0f), kCarModel, VEHICLE_CREATION_MISSION);
    // Its rear sphere spans y 18.8 to 20.8 and so reaches into the box, but the car's position is
    // beyond the face at 20. Such a car is neither stored nor deleted.
    CCar* outside = Car(CVector(24.0f, 21.0f, 1.0f));
    CPed* driver = Ped(justIn->matrix.position);
    driver->m_bInVehicle = 1;
    driver->Watch(driver->m_pVehicle, static_cast<CVehicle*>(justIn));
    justIn->m_pDriver = driver;
    CStoredCar* store = CGarages::GetCarStore(GarageKind::CarStore3);
    // Called directly, so neither the door nor a frame of the update plays a part. The 6 is the
    // number of records that may be filled.
    garage.StoreCarsInGarage(store, 6);
    // Only `justIn` is stored. The poking car's front sphere starts at 19.5 + 2.8 - 1.0 = 21.3,
    // while that of `justIn` starts at 20.9, so the allowed overhang lies between 0.9 and 1.3.
    EXPECT_EQ(CGarages::CountStoredCars(store), 1);
    EXPECT_EQ(store[0].position, CVector(16.0f, 19.1f, 1.0f));
    EXPECT_FALSE(IsInPool(poking));
    EXPECT_FALSE(IsInPool(justIn));
    // Its driver goes with it: out of the seat and gone at the world's next update.
    EXPECT_TRUE(driver->flags.removeOnUpdate);
    EXPECT_EQ(driver->m_pVehicle, nullptr);
    EXPECT_TRUE(IsInPool(mission));
    EXPECT_TRUE(IsInPool(outside));
}

TEST_F(GarageStores, AKind16StoreKeepsOneCarTheRestAreDeleted)
{
    CGarage& garage = Store(GarageKind::CarStore1, false);
    for (float x : {12.0f, 20.0f, 28.0f})
        Car(CVector(x, 15.0f, 1.0f));
    CStoredCar* store = CGarages::GetCarStore(GarageKind::CarStore1);
    store[3].model = kCarModel;  // emptied first
    garage.doorState = GarageDoorState::Closing;
    // So little is left to travel that a single frame shuts the door and stores the cars.
    garage.doorPosition = 0.01f;
    Walk(CVector(22.0f, -40.0f, 1.0f));
    Frames(1);
    ASSERT_EQ(garage.doorState, GarageDoorState::Closed);
    EXPECT_EQ(CGarages::CountStoredCars(store), 1);
    // The car made last is met first and takes the only record, so which car survives depends on
    // pool order and not on its place in the garage.
    EXPECT_EQ(store[0].position.x, 28.0f);  // the last slot first
    EXPECT_EQ(VehiclesInPool(), 0);
}

TEST_F(GarageStores, AModelStillStreamingDelaysTheOpening)
{
    CGarage& garage = Store(GarageKind::CarStore3, false);
    CStoredCar* store = CGarages::GetCarStore(GarageKind::CarStore3);
    store[0].model = kStreamingCarModel;
    store[0].position = CVector(14.0f, 15.0f, 1.0f);
    store[0].forward = CVector(0.0f, 1.0f, 0.0f);
    store[1].model = kCarModel;
    store[1].position = CVector(20.0f, 15.0f, 1.0f);
    store[1].forward = CVector(0.0f, 1.0f, 0.0f);
    Walk(CVector(22.0f, 9.0f, 1.0f));
    Frames(3);
    EXPECT_EQ(garage.doorState, GarageDoorState::Closed);
    // The car whose model is ready is built at once and its record emptied, so later frames can't
    // build it twice. The door waits until the other record has been built too.
    EXPECT_TRUE(store[1].IsEmpty());
    EXPECT_EQ(store[0].model, kStreamingCarModel);
    EXPECT_EQ(VehiclesInPool(), 1);
    EXPECT_NE(CModelStreamer::records[kStreamingCarModel].loadState, STREAMSTATE_NOT_LOADED);
    EXPECT_NE(CModelStreamer::records[kStreamingCarModel].flags & STREAMFLAGS_KEEP_REQUEST, 0);

    // The streamer runs without an archive, so the arrival of the model has to be marked by hand.
    CModelStreamer::records[kStreamingCarModel].loadState = STREAMSTATE_LOADED;
    Frames(1);
    EXPECT_EQ(garage.doorState, GarageDoorState::Opening);
    EXPECT_EQ(VehiclesInPool(), 2);
    CModelStreamer::records[kStreamingCarModel].loadState = STREAMSTATE_NOT_LOADED;
}

TEST_F(GarageStores, AFullStoreStaysShutForThePlayerInACarWithHelpEvery18s)
{
    mDoor = Door(kSouthDoor);
    CGarage& garage = Garage(kLow, kHigh, GarageKind::CarStore2);
    CStoredCar* store = CGarages::GetCarStore(GarageKind::CarStore2);
    for (int i = 0; i < 2; i++) {
        store[i].model = kCarModel;
        store[i].position = CVector(kCarXs[i], 15.0f, 1.0f);
        store[i].forward = CVector(0.0f, 1.0f, 0.0f);
    }
    CCar* car = Car(CVector(22.0f, 5.0f, 0.0f));  // 4.9 from the door, 5 from the box
    Seat(car);
    // Puts the last help just over 18 s back, so the first frame already shows it.
    CGarages::lastStoreFullHelpTime = CTimer::timeInMilliseconds - 18001;
    Frames(1);
    EXPECT_EQ(garage.doorState, GarageDoorState::Closed);
    EXPECT_EQ(gGarageCalls.help, std::vector<std::string>{"GA_21"});
    Frames(899);  // 17980 ms
    EXPECT_EQ(gGarageCalls.help.size(), 1u);
    // The first of these frames lands exactly 18000 ms after the help and the second at 18020, so
    // the check doesn't hang on how the exact limit is treated.
    Frames(2);
    EXPECT_EQ(gGarageCalls.help.size(), 2u);
    EXPECT_EQ(CGarages::CountStoredCars(store), 2);

    // With room left the store opens for the car from 10 out.
    store[1].Clear();
    car->matrix.position.y = 0.1f;  // 9.9
    // Frames runs the garages' update alone and nothing carries the player along with the car, so
    // both have to be moved.
    mPlayer->matrix.position = car->matrix.position;
    Frames(1);
    EXPECT_EQ(garage.doorState, GarageDoorState::Opening);
}

TEST_F(GarageStores, AnOpenStoreClosesOnceItHoldsItsCapacityOrThePlayerLeaves)
{
    CGarage& garage = Store(GarageKind::CarStore2, true);
    Car(CVector(12.0f, 15.0f, 1.0f));
    CCar* mine = Car(CVector(20.0f, 15.0f, 1.0f));
    Seat(mine);
    Frames(3);
    EXPECT_EQ(garage.doorState, GarageDoorState::Open);  // one other car: room for another
    Car(CVector(28.0f, 15.0f, 1.0f));
    // Two cars besides the player's now stand inside, which meets the capacity of 2. The player's
    // own car isn't counted.
    Frames(1);
    EXPECT_EQ(garage.doorState, GarageDoorState::Closing);
    // The player still inside: the door opens again.
    Frames(1);
    EXPECT_EQ(garage.doorState, GarageDoorState::Opening);

    // A car across the box keeps it open near the player, and is taken away with the player
    // farther than 70.
    CGarages::Init();
    gPlayers[0].CancelVehicleEntry(nullptr);
    // 40 from the north face at y 20, well within the 70 at which the store gives up waiting.
    Unseat(CVector(22.0f, 60.0f, 1.0f));
    CGarage& store = Store(GarageKind::CarStore1, true);
    // The car straddles the north face: its rear sphere spans y 18.8 to 20.8 and its front one
    // 21.2 to 23.2.
    CCar* across = Car(CVector(22.0f, 21.0f, 1.0f));
    Frames(3);
    EXPECT_EQ(store.doorState, GarageDoorState::Open);
    // 71 from the north face, just past the limit of 70.
    Walk(CVector(22.0f, 91.0f, 1.0f));
    Frames(1);
    EXPECT_EQ(store.doorState, GarageDoorState::Closing);
    EXPECT_FALSE(IsInPool(across));
}

TEST_F(GarageStores, BeforeASaveOpenStoresShutWithTheirCars)
{
    CGarage& three = Store(GarageKind::CarStore3, true);
    CCar* kept = Car(CVector(14.0f, 15.0f, 1.0f));
    CGarage& one = Garage(CVector(100, 10, 0), CVector(110, 20, 4), GarageKind::CarStore1);
    one.doorState = GarageDoorState::Open;
    one.doorPosition = 4.0f;
    // Across the north face of the second store, which therefore can't shut. The save must leave
    // that store open and the car where it is.
    CCar* across = Car(CVector(105.0f, 21.0f, 1.0f));
    // No frames are run, so shutting the door, lowering its object and storing the cars all have
    // to happen within this call.
    CGarages::CloseCarStoresBeforeSave();
    EXPECT_EQ(three.doorState, GarageDoorState::Closed);
    EXPECT_EQ(three.doorPosition, 0.0f);
    EXPECT_FLOAT_EQ(mDoor->matrix.position.z, 0.0f);
    EXPECT_FALSE(IsInPool(kept));
    EXPECT_EQ(CGarages::CountStoredCars(CGarages::GetCarStore(GarageKind::CarStore3)), 1);
    EXPECT_EQ(one.doorState, GarageDoorState::Open);
    EXPECT_TRUE(IsInPool(across));
}

TEST_F(GarageStores, ThePlayersOwnCarIsNeitherStoredNorDeleted)
{
    CGarage& garage = Store(GarageKind::CarStore3, false);
    CCar* mine = Car(CVector(14.0f, 15.0f, 1.0f));
    Seat(mine);
    CStoredCar* store = CGarages::GetCarStore(GarageKind::CarStore3);
    garage.StoreCarsInGarage(store, 6);
    EXPECT_TRUE(IsInPool(mine));
    // The player's car takes no record either, otherwise the store would later build a second copy
    // of a car still being driven.
    EXPECT_EQ(CGarages::CountStoredCars(store), 0);
    EXPECT_EQ(GetPlayerVehicle(), mine);
}

}  // namespace
}  // namespace test
