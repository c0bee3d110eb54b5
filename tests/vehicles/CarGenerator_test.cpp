// The car generators on the ped world's floor: when the player's distance and motion let one make
// its car, how it is placed, counts of limited and endless generators, the car the player took,
// a full street of parked cars, a blocked spot, no ground, a full vehicle pool, the alarm and lock
// chances, the creation and switch rules, and the "CGN" save block's round trip and damaged blocks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/Pools.h"
#include "core/Random.h"
#include "core/Timer.h"
#include "loading/ModelStreamer.h"
#include "loading/VehicleModelInfo.h"
#include "support/CarGeneratorBlockWriter.h"
#include "support/TraceCapture.h"
#include "vehicles/CarGenerator.h"
#include "vehicles/Boat.h"
#include "vehicles/RoadWorld.h"
#include "vehicles/Train.h"

namespace {

// Each test puts generators on the road world's floor, places the player by writing its matrix,
// moves the clock by hand and runs the generators' frames. What came of it is read back from the
// generator table, from the vehicle pool through the generator's handle, and from captured traces.
// The table, the clock, the model records and the pool are shared static state, so set-up and
// tear-down reset them and cases that loop start with InitAll. A generator must be created,
// switched on and then visited after the clock has moved on before it can make a car.
class CarGeneratorTest : public test::RoadWorld
{
protected:
    static constexpr int32_t kBikeModel = 126;  // declared by the road world, made a bike here

    void SetUp() override
    {
        RoadWorld::SetUp();
        // A fatal failure in the base set-up returns from that function alone, so it is asked for
        // here before the model records and the player are touched.
        if (HasFatalFailure())
            return;
        CCarGenerator::InitAll();
        CModelStreamer::Init();
        // Creation looks at the vehicle kind: a model marked as a car gets a generator, while the
        // bike is refused with -1, as the creation test shows.
        static_cast<CVehicleModelInfo*>(CModelInfoStore::GetModelInfo(kCarModel))->vehicleKind = VEHICLE_KIND_CAR;
        static_cast<CVehicleModelInfo*>(CModelInfoStore::GetModelInfo(kBikeModel))->vehicleKind = VEHICLE_KIND_BIKE;
        // The load state is written directly, so a visit takes the model as ready without
        // streaming anything in. Left as not loaded, the first visit would merely request it.
        CModelStreamer::records[kCarModel].loadState = STREAMSTATE_LOADED;
        // 110 units south is a distance at which a car may appear: 95 is too near and 120 too far.
        // Tests that do not move the player rely on this place.
        mPlayer = Player(CVector(0.0f, -110.0f, 1.0f));
    }
    void TearDown() override
    {
        // The made cars go first, while the pool and the world that hold them still stand; the
        // base fixture is torn down last.
        RemoveMadeVehicles();
        CModelStreamer::Init();
        CModelStreamer::Shutdown();
        CCarGenerator::ShutdownAll();
        RoadWorld::TearDown();
    }
    // The vehicles the generators made.
    void RemoveMadeVehicles()
    {
        CPools::CVehiclePool* pool = CPools::GetVehiclePool();
        // With no pool the loop ends at once, which covers a set-up that failed early. Empty slots
        // give null and are passed over.
        for (int32_t i = 0; pool && i < pool->GetSize(); i++) {
            CVehicle* vehicle = pool->GetSlot(i);
            // Whatever is in the pool and not listed in mCars is taken for a generator's car. A
            // test that builds a vehicle itself must therefore list it there or delete it before
            // this runs.
            if (vehicle && std::find(mCars.begin(), mCars.end(), vehicle) == mCars.end()) {
                CWorld::RemoveEntity(vehicle);
                delete vehicle;
            }
        }
    }
    // A generator of the test car at the point, switched with the count.
    static CCarGenerator& Generator(const CVector& at, int32_t count = 101, float heading = 90.0f)
    {
        // The colours 3 and 4 are checked on the made car later. The zeros after them leave the
        // alarm and lock chances at none, so the car comes out unlocked in every run.
        const int32_t index =
            CCarGenerator::CreateCarGenerator(at.x, at.y, at.z, heading, kCarModel, 3, 4, 0, 0, 0, 0, 0);
        EXPECT_GE(index, 0);
        // A fresh generator has 0 cars remaining and makes nothing until it is switched. The
        // default count of 101 means endless and is stored as -1; 5 would be stored as 5.
        CCarGenerator::SwitchCarGenerator(index, count);
        // The reference is tied to the table slot and not to the record in it, so after InitAll a
        // test must take a new one from the next generator it creates.
        return CCarGenerator::generators[index];
    }
    // Game time moves on by `ms`, and every generator is visited once (four frames).
    static void Visit(uint32_t ms = 100)
    {
        // The clock moves before the frames, since a new generator is due 1 ms after its creation
        // and would not be due at the same instant. All four frames then share one time.
        CTimer::timeInMilliseconds += ms;
        for (int frame = 0; frame < 4; frame++)
            CCarGenerator::ProcessAll();
    }
    static CVehicle* Made(const CCarGenerator& generator)
    {
        // A generator without a car holds the handle -1, for which the pool gives null, so callers
        // can test the result directly.
        return CPools::GetVehiclePool()->GetAt(static_cast<PoolHandle>(generator.vehicleHandle));
    }
    static void Remove(CVehicle* vehicle)
    {
        // The world lets go of the vehicle before it is deleted, or its lists would keep a dead
        // pointer. The generator still holds the old handle until its next visit sets it to -1.
        CWorld::RemoveEntity(vehicle);
        delete vehicle;
    }

    CPlayerPed* mPlayer = nullptr;
};

TEST_F(CarGeneratorTest, ThePlayersDistanceAndMotionDecideWhenACarAppears)
{
    struct Case
    {
        const char* what;
        float distance;  // of the player south of the generator
        float speedY;    // the player's speed; +y towards the generator
        int32_t forced;
        bool makes;
    };
    // The rows bracket a ring between a near and a far limit. The forced countdown lifts the near
    // limit, so 95 works with it, but not the far one, so 120 fails either way. Inside the ring,
    // moving away is what forbids a car; standing still does not.
    const Case cases[] = {
        {"110 away, coming closer", 110.0f, 0.1f, 0, true},
        {"110 away, standing", 110.0f, 0.0f, 0, true},
        {"110 away, moving off", 110.0f, -0.1f, 0, false},
        {"95 away: inside the unseen ring", 95.0f, 0.1f, 0, false},
        {"95 away while the forced countdown runs", 95.0f, 0.1f, 5, true},
        {"120 away: out of range", 120.0f, 0.1f, 0, false},
        {"120 away while the forced countdown runs", 120.0f, 0.1f, 5, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // Clearing the table each time leaves one generator to visit, so a car found afterwards
        // belongs to this case.
        CCarGenerator::InitAll();
        CCarGenerator& generator = Generator(CVector(0.0f, 0.0f, 0.0f));
        mPlayer->matrix.position = CVector(0.0f, -k.distance, 1.0f);
        mPlayer->moveSpeed = CVector(0.0f, k.speedY, 0.0f);
        CCarGenerator::forcedCountdown = k.forced;
        Visit();
        CVehicle* car = Made(generator);
        ASSERT_EQ(car != nullptr, k.makes);
        if (car) {
            EXPECT_EQ(car->modelIndex, kCarModel);
            EXPECT_EQ(car->m_nCreationType, VEHICLE_CREATION_PARKED);
            EXPECT_EQ(car->status, STATUS_ABANDONED);
            EXPECT_FALSE(car->m_bEngineOn);
            EXPECT_EQ(car->m_nDoorLock, CARLOCK_UNLOCKED);
            EXPECT_EQ(car->m_nPrimaryColour, 3);
            EXPECT_EQ(car->m_nSecondaryColour, 4);
            EXPECT_NEAR(car->matrix.position.z, kRideHeight, 1e-4f) << "on the floor by its box's foot";
            // Headings are in degrees and turn anticlockwise from +y: forward is (-sin, cos) of
            // the heading, which for 90 is (-1, 0).
            EXPECT_NEAR(car->matrix.forward.x, -1.0f, 1e-4f) << "90 degrees faces -x";
            Remove(car);
        }
        // Each frame takes one off the countdown, so 5 is 1 after the four frames of a visit. It
        // has not run out whichever of those frames reaches the generator.
        if (k.forced) {
            EXPECT_EQ(CCarGenerator::forcedCountdown, k.forced - 4);
        }
    }
}

TEST_F(CarGeneratorTest, ALimitedGeneratorRunsOutAndAnEndlessOneNever)
{
    CCarGenerator& two = Generator(CVector(-20.0f, 0.0f, 0.0f), 2);
    CCarGenerator& endless = Generator(CVector(20.0f, 0.0f, 0.0f), 101);
    EXPECT_EQ(CCarGenerator::numActive, 2);
    // The generator of two goes from 2 to 1 in round 0 and from 1 to 0 in round 1, so round 2
    // finds a car from the endless one alone.
    for (int round = 0; round < 3; round++) {
        SCOPED_TRACE(round);
        Visit();
        CVehicle* fromTwo = Made(two);
        ASSERT_EQ(fromTwo != nullptr, round < 2);
        ASSERT_NE(Made(endless), nullptr);
        EXPECT_EQ(endless.remaining, CCarGenerator::kUnlimited);
        // Both cars go; the next visit forgets them, the one after may make anew.
        if (fromTwo)
            Remove(fromTwo);
        Remove(Made(endless));
        // This visit finds the handle's vehicle gone and sets it to -1 without making another,
        // which is why each round needs two visits.
        Visit();
        EXPECT_EQ(two.vehicleHandle, -1);
        EXPECT_EQ(endless.vehicleHandle, -1);
    }
    EXPECT_EQ(two.remaining, 0);
    EXPECT_EQ(CCarGenerator::numActive, 1) << "the spent one switched itself off";
}

TEST_F(CarGeneratorTest, ACarThePlayerTookIsFollowedByNoneForAMinuteAndUntilThePlayerLeft)
{
    CCarGenerator& generator = Generator(CVector(0.0f, 0.0f, 0.0f));
    Visit();
    CVehicle* car = Made(generator);
    ASSERT_NE(car, nullptr);
    // The mark is set by hand so that its clearing can be seen once the visit finds the player
    // driving the car.
    car->m_bRoadBlockCar = true;
    car->status = STATUS_PLAYER;
    // Visit adds its 100 ms before the generators run, so the car is found taken at this later
    // time and the wait counts from there.
    const uint32_t takenAt = CTimer::timeInMilliseconds + 100;
    Visit();
    EXPECT_EQ(generator.vehicleHandle, -1);
    EXPECT_EQ(generator.playerTookIt, 1);
    EXPECT_EQ(generator.nextTime, takenAt + CCarGenerator::kTakenWait) << "a minute from now, not from creation";
    EXPECT_FALSE(car->m_bRoadBlockCar);
    // The generator has already forgotten the car. Deleting it frees the spot, so the empty visits
    // that follow come from the wait and the player's nearness, not from a blocked place.
    Remove(car);

    Visit(30000);
    EXPECT_EQ(generator.vehicleHandle, -1) << "within the minute";
    // 30000 and 40000 make 70000 ms, past the minute, so the one thing still holding the generator
    // back is playerTookIt.
    Visit(40000);
    EXPECT_EQ(generator.vehicleHandle, -1) << "the minute is over but the player never left";
    // At 125 the player is out of range: the visit clears playerTookIt but cannot make a car yet.
    // Coming back to 110 then brings one.
    mPlayer->matrix.position = CVector(0.0f, -125.0f, 1.0f);
    Visit();
    EXPECT_EQ(generator.playerTookIt, 0);
    EXPECT_EQ(generator.vehicleHandle, -1);
    mPlayer->matrix.position = CVector(0.0f, -110.0f, 1.0f);
    Visit();
    EXPECT_NE(Made(generator), nullptr);
}

TEST_F(CarGeneratorTest, GeneratorsWaitWhileTheSpotOrTheStreetIsFull)
{
    CCarGenerator& generator = Generator(CVector(0.0f, 0.0f, 0.0f), 5);

    // A ped on the spot: tried again 4 ms later, nothing counted.
    CPed* ped = Civilian(CVector(0.5f, 0.0f, 1.0f));
    // The ped stands half a unit from the generator's point and has to be in the world for the
    // check of the spot to meet it.
    CWorld::AddEntity(ped);
    Visit();
    const uint32_t due = generator.nextTime;
    EXPECT_EQ(generator.vehicleHandle, -1);
    EXPECT_EQ(generator.remaining, 5);
    Visit();
    // The due time itself moves on by 4, although the clock went on by 100 between the tries. It
    // therefore stays in the past, and the generator tries again at the following visit.
    EXPECT_EQ(generator.nextTime, due + 4) << "4 ms after the last try";
    CWorld::RemoveEntity(ped);

    // Ten parked vehicles in the world: no change at all.
    std::vector<CCar*> parked;
    // The parked cars stand 300 units off, so they fill the street's count without blocking the
    // generator's own spot.
    for (int i = 0; i < CCarGenerator::kMaxParkedVehicles; i++)
        parked.push_back(MakeCar(CVector(300.0f, float(i) * 10.0f, 0.0f), 0.0f, STATUS_ABANDONED, kCarModel,
                                 VEHICLE_CREATION_PARKED));
    // A full street differs from a blocked spot: the due time does not move either, so the old
    // value must still be there after the visit.
    const uint32_t before = generator.nextTime;
    Visit();
    EXPECT_EQ(generator.vehicleHandle, -1);
    EXPECT_EQ(generator.remaining, 5);
    EXPECT_EQ(generator.nextTime, before);
    // The pointer leaves mCars before the car is deleted; otherwise the list would keep a dead
    // entry that later clean-up goes through.
    mCars.erase(std::find(mCars.begin(), mCars.end(), parked.back()));
    delete parked.back();
    Visit();
    EXPECT_NE(Made(generator), nullptr) << "nine parked leave room";
    EXPECT_EQ(generator.remaining, 4);

    // A model not loaded yet is asked for and waited for.
    CCarGenerator::InitAll();
    // InitAll has dropped the generator's handle but not its car, which still stands on the spot.
    // Finding it through the pool clears the place for the next generator.
    RemoveMadeVehicles();
    CModelStreamer::records[kCarModel].loadState = STREAMSTATE_NOT_LOADED;
    CCarGenerator& waiting = Generator(CVector(0.0f, 0.0f, 0.0f), 5);
    Visit();
    EXPECT_EQ(waiting.vehicleHandle, -1);
    EXPECT_EQ(waiting.remaining, 5);
    EXPECT_EQ(CModelStreamer::records[kCarModel].loadState, STREAMSTATE_REQUESTED);
}

TEST_F(CarGeneratorTest, WithoutGroundOrRoomInThePoolNoCarIsMade)
{
    // z -100 asks for the ground: over the floor it is found from above, off it there is none
    // (traced, the try counted); a spot given above nothing likewise.
    struct Case
    {
        const char* what;
        CVector at;
        bool makes;
    };
    const Case cases[] = {
        {"asked over the floor", CVector(0.0f, 0.0f, -100.0f), true},
        {"asked off the floor", CVector(0.0f, 70.0f, -100.0f), false},
        {"given off the floor", CVector(0.0f, 70.0f, 5.0f), false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        CCarGenerator::InitAll();
        // The player keeps 110 south of each point. The point's z may be -100, the request for the
        // ground, so the player's own height is set apart from it.
        mPlayer->matrix.position = k.at + CVector(0.0f, -110.0f, 0.0f);
        mPlayer->matrix.position.z = 1.0f;
        CCarGenerator& generator = Generator(k.at, 3);
        test::TraceCapture traces;
        Visit();
        CVehicle* car = Made(generator);
        EXPECT_EQ(car != nullptr, k.makes);
        // A try that fails for want of ground still takes one from the count, 3 to 2, just as a
        // made car does. A blocked spot or a model not yet loaded takes none.
        EXPECT_EQ(generator.remaining, 2);
        if (car) {
            EXPECT_NEAR(car->matrix.position.z, kRideHeight, 1e-4f);
            Remove(car);
        } else {
            EXPECT_TRUE(traces.HasTrace(
                "CCarGenerator::DoInternalProcessing - can't find ground z for new car x = 0.000000 y = 70.000000 \n"));
        }
    }

    // A full vehicle pool makes nothing and counts nothing.
    CCarGenerator::InitAll();
    // The last case left the player at y -40, which is 40 from the origin and too near for a car.
    // Back at 110, the full pool alone can be the reason for none.
    mPlayer->matrix.position = CVector(0.0f, -110.0f, 1.0f);
    CCarGenerator& generator = Generator(CVector(0.0f, 0.0f, 0.0f), 3);
    std::vector<CCar*> filling;
    // CCar's allocation comes from the vehicle pool and gives null when no slot is left, which
    // ends the loop with the pool exactly full.
    while (auto* car = new CCar(kCarModel, VEHICLE_CREATION_MISSION))
        filling.push_back(car);
    const int32_t active = CCarGenerator::numActive;
    Visit();
    EXPECT_EQ(generator.vehicleHandle, -1);
    EXPECT_EQ(generator.remaining, 3);
    EXPECT_EQ(CCarGenerator::numActive, active);
    // These cars are in neither the world nor mCars, so the test deletes them itself before the
    // tear-down sweeps the pool.
    for (CCar* car : filling)
        delete car;
}

TEST_F(CarGeneratorTest, AlarmAndLockChancesOfNoneAndAllHold)
{
    // The two ends of the range must hold whatever the random numbers are, so eight runs of each
    // are enough to show a roll that slips at 0 or 100.
    for (const uint8_t chance : {uint8_t(0), uint8_t(100)}) {
        for (int i = 0; i < 8; i++) {
            CCarGenerator::InitAll();
            const int32_t index =
                CCarGenerator::CreateCarGenerator(0.0f, 0.0f, 0.0f, 0.0f, kCarModel, -1, 7, 0, chance, chance, 0, 0);
            CCarGenerator::SwitchCarGenerator(index, 1);
            Visit();
            CVehicle* car = Made(CCarGenerator::generators[index]);
            ASSERT_NE(car, nullptr);
            EXPECT_EQ(car->m_nAlarmTimer == CVehicle::kAlarmArmed, chance == 100);
            EXPECT_EQ(car->m_nDoorLock, chance == 100 ? CARLOCK_LOCKED : CARLOCK_UNLOCKED);
            EXPECT_NE(car->m_nSecondaryColour, 7) << "a colour of -1 keeps both the car's own";
            Remove(car);
        }
    }
}

TEST_F(CarGeneratorTest, CreationAndSwitchesKeepTheTableAndTheActiveCountSound)
{
    {
        test::TraceCapture traces;
        // Both a bike and a model that is no vehicle are turned away with -1 and one trace each,
        // and neither uses up a slot: the filling below starts at index 0.
        EXPECT_EQ(CCarGenerator::CreateCarGenerator(0, 0, 0, 0, kBikeModel, -1, -1, 0, 0, 0, 0, 0), -1);
        EXPECT_EQ(CCarGenerator::CreateCarGenerator(0, 0, 0, 0, kFloorModel, -1, -1, 0, 0, 0, 0, 0), -1);
        EXPECT_EQ(traces.Traces().size(), 2u);
    }
    for (int32_t i = 0; i < CCarGenerator::kMaxGenerators; i++)
        ASSERT_EQ(CCarGenerator::CreateCarGenerator(float(i), 0, 0, 0, kCarModel, -1, -1, 9, 1, 2, 3, 4), i);
    {
        test::TraceCapture traces;
        // The table is full, so one more creation returns -1 and traces instead of writing past
        // the last slot.
        EXPECT_EQ(CCarGenerator::CreateCarGenerator(0, 0, 0, 0, kCarModel, -1, -1, 0, 0, 0, 0, 0), -1);
        EXPECT_EQ(traces.Traces().size(), 1u);
    }
    const CCarGenerator& g = CCarGenerator::generators[7];
    EXPECT_EQ(g.remaining, 0);
    EXPECT_EQ(g.vehicleHandle, -1);
    EXPECT_EQ(g.nextTime, CTimer::timeInMilliseconds + 1);
    EXPECT_NEAR(g.radius, CVector(1.0f, 2.0f, 1.0f).Magnitude(), 1e-5f);

    // The active count follows the state, not the number of switches.
    const struct
    {
        int32_t count;
        int32_t active;
        int16_t remaining;
    } switches[] = {{0, 0, 0}, {0, 0, 0}, {5, 1, 5}, {101, 1, -1}, {3, 1, 3}, {0, 0, 0}, {0, 0, 0}, {100, 1, 100}};
    // Repeated zeros must not take the count below 0, and 5, 101 and 3 in a row must count the
    // generator once. 100 is kept as a plain number, while 101 becomes -1.
    for (const auto& s : switches) {
        CCarGenerator::SwitchCarGenerator(7, s.count);
        EXPECT_EQ(CCarGenerator::numActive, s.active) << s.count;
        EXPECT_EQ(g.remaining, s.remaining) << s.count;
    }
}

TEST_F(CarGeneratorTest, OnlyAQuarterOfTheGeneratorsIsVisitedAFrame)
{
    std::vector<CCarGenerator*> all;
    for (int i = 0; i < 8; i++)
        all.push_back(&Generator(CVector(-35.0f + float(i) * 10.0f, 0.0f, 0.0f)));
    // The clock is moved here by hand because Visit would run all four frames at once. The
    // outermost generators, 35 to the side, are about 115.4 from the player and so still in range.
    CTimer::timeInMilliseconds += 100;
    CCarGenerator::ProcessAll();
    // The first frame after InitAll takes the generators 1 and 5; the three frames after it reach
    // the other six. Eight cars stay under the limit of ten parked ones.
    for (int i = 0; i < 8; i++)
        EXPECT_EQ(all[size_t(i)]->vehicleHandle != -1, i % 4 == 1) << i;
    for (int frame = 0; frame < 3; frame++)
        CCarGenerator::ProcessAll();
    for (CCarGenerator* g : all)
        EXPECT_NE(g->vehicleHandle, -1);
}

TEST_F(CarGeneratorTest, TheSaveBlockKeepsEveryRecordAndRefusesDamagedOnes)
{
    CCarGenerator& a = Generator(CVector(1.5f, -2.5f, -100.0f), 7, 45.0f);
    CCarGenerator::CreateCarGenerator(10.0f, 20.0f, 30.0f, 270.0f, kCarModel, 5, 6, 200, 50, 60, -7, 9000);
    // The handle names no real vehicle: saving and loading carry the number over without looking
    // it up.
    a.vehicleHandle = 0x1234;
    a.playerTookIt = 1;
    a.nextTime = 0xfedcba98u;
    CCarGenerator::visitIndex = 3;
    CCarGenerator::forcedCountdown = 17;

    // The buffer is 10 bytes larger than needed, so the length returned has to be what was written
    // and not the room given.
    std::vector<uint8_t> block(CCarGenerator::kSaveBlockSize + 10);
    uint32_t length = 0;
    ASSERT_TRUE(CCarGenerator::Save(block.data(), uint32_t(block.size()), length));
    // 160 records of 72 bytes are 11520. With two size fields of 4 and the counters' 12 that makes
    // 11540, and the tag and the length field add 8.
    ASSERT_EQ(length, 11548u);
    block.resize(length);
    // The layout where it is fixed: the tag, the sizes, the second record's model and heading.
    const auto u32 = [&](size_t at) {
        // The bytes are copied out because a pointer into the byte block need not be aligned for a
        // 32-bit read.
        uint32_t v;
        std::memcpy(&v, &block[at], 4);
        return v;
    };
    EXPECT_EQ(std::memcmp(block.data(), "CGN", 4), 0);
    EXPECT_EQ(u32(4), 11540u);
    EXPECT_EQ(u32(8), 12u);
    EXPECT_EQ(u32(12), 2u);
    EXPECT_EQ(u32(16), 1u);
    EXPECT_EQ(block[20], 3);
    EXPECT_EQ(block[21], 17);
    EXPECT_EQ(u32(24), 11520u);
    EXPECT_EQ(u32(28 + 72), uint32_t(kCarModel));
    EXPECT_EQ(u32(28 + 36), 0x1234u);

    // The records are copied before InitAll clears the table, so the loaded ones are compared with
    // what was saved.
    std::vector<CCarGenerator> saved(CCarGenerator::generators, CCarGenerator::generators + 2);
    CCarGenerator::InitAll();
    ASSERT_TRUE(CCarGenerator::Load(block.data(), length));
    EXPECT_EQ(CCarGenerator::numGenerators, 2);
    EXPECT_EQ(CCarGenerator::numActive, 1);
    EXPECT_EQ(CCarGenerator::visitIndex, 3);
    EXPECT_EQ(CCarGenerator::forcedCountdown, 17);
    for (size_t i = 0; i < saved.size(); i++) {
        SCOPED_TRACE(i);
        const CCarGenerator& s = saved[i];
        const CCarGenerator& l = CCarGenerator::generators[i];
        EXPECT_EQ(l.model, s.model);
        EXPECT_EQ(l.position, s.position);
        EXPECT_EQ(l.heading, s.heading);
        EXPECT_EQ(l.colour1, s.colour1);
        EXPECT_EQ(l.colour2, s.colour2);
        EXPECT_EQ(l.spareByte, s.spareByte);
        EXPECT_EQ(l.alarmChance, s.alarmChance);
        EXPECT_EQ(l.lockChance, s.lockChance);
        EXPECT_EQ(l.minDelay, s.minDelay);
        EXPECT_EQ(l.maxDelay, s.maxDelay);
        EXPECT_EQ(l.nextTime, s.nextTime);
        EXPECT_EQ(l.vehicleHandle, s.vehicleHandle);
        EXPECT_EQ(l.remaining, s.remaining);
        EXPECT_EQ(l.playerTookIt, s.playerTookIt);
        EXPECT_EQ(l.boxMin, s.boxMin);
        EXPECT_EQ(l.boxMax, s.boxMax);
        EXPECT_EQ(l.radius, s.radius);
    }

    // Damaged blocks: refused, traced, and the loaded state stays as it was.
    struct Damage
    {
        const char* what;
        void (*change)(test::CarGeneratorBlockFields&);
    };
    const Damage damages[] = {
        {"another tag", [](test::CarGeneratorBlockFields& f) { f.tag = {'C', 'G', 'X', 0}; }},
        {"another length field", [](test::CarGeneratorBlockFields& f) { f.length = 11541; }},
        {"another counters size", [](test::CarGeneratorBlockFields& f) { f.countersSize = 16; }},
        {"another records size", [](test::CarGeneratorBlockFields& f) { f.recordsSize = 72; }},
        {"a record short", [](test::CarGeneratorBlockFields& f) { f.recordCount = 159; }},
        {"a record more", [](test::CarGeneratorBlockFields& f) { f.recordCount = 161; }},
        {"a count of 161", [](test::CarGeneratorBlockFields& f) { f.count = 161; }},
        {"a count of -1", [](test::CarGeneratorBlockFields& f) { f.count = -1; }},
        {"more on than there are", [](test::CarGeneratorBlockFields& f) { f.activeCount = 3; }},
        {"an active count of -1", [](test::CarGeneratorBlockFields& f) { f.activeCount = -1; }},
    };
    // Each block is sound but for its one change, and its first record has model 99. Were records
    // written before the checks were done, generators[0] would show 99 instead of the car model.
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.what);
        test::CarGeneratorBlockFields fields;
        fields.count = 2;
        fields.activeCount = 1;
        fields.records.resize(2);
        fields.records[0].model = 99;
        d.change(fields);
        const std::vector<uint8_t> bytes = test::WriteCarGeneratorBlock(fields);
        test::TraceCapture traces;
        EXPECT_FALSE(CCarGenerator::Load(bytes.data(), uint32_t(bytes.size())));
        EXPECT_EQ(traces.Traces().size(), 1u);
        EXPECT_EQ(CCarGenerator::numGenerators, 2);
        EXPECT_EQ(CCarGenerator::generators[0].model, kCarModel);
    }
    test::CarGeneratorBlockFields whole;
    whole.count = 160;
    whole.records.resize(160);
    // A full block fills the last slot with an endless generator of a model that is no vehicle.
    // Loading takes it as it is, so the refusal has to come when the generator is visited.
    whole.records[159].model = 42;
    whole.records[159].remaining = -1;
    const std::vector<uint8_t> bytes = test::WriteCarGeneratorBlock(whole);
    EXPECT_TRUE(CCarGenerator::Load(bytes.data(), uint32_t(bytes.size())));
    EXPECT_EQ(CCarGenerator::generators[159].model, 42);
    Visit();
    EXPECT_EQ(CCarGenerator::generators[159].vehicleHandle, -1) << "a record of a model that is no vehicle";
}

}  // namespace
