// The vehicle record: a new vehicle and its driving state, the vehicle pool, removal, weapon damage
// with the fleeing and abandoned traffic and the delayed blow-up, the alarm, the seats with the
// first entry's bonus, moving a passenger to free a door, the pose tests and the lanes of a road
// link. The vehicles are boxes out of the world; the audio and the radar answer through fake links.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/Pools.h"
#include "core/Random.h"
#include "core/Timer.h"
#include "gameplay/KillFrenzy.h"
#include "gameplay/Stats.h"
#include "gameplay/WeaponInfo.h"
#include "loading/HierarchyModelInfo.h"
#include "loading/VehicleModelInfo.h"
#include "peds/PlayerPed.h"
#include "peds/PlayerState.h"
#include "peds/Population.h"
#include "vehicles/Car.h"
#include "vehicles/HandlingTable.h"
#include "vehicles/PathGraph.h"
#include "vehicles/Traffic.h"
#include "vehicles/Train.h"
#include "vehicles/VehicleAI.h"
#include "world/PhysicsFixture.h"

namespace {

// The box model used where a test wants no special treatment: the first entry gives no bonus for
// it, it is no law enforcement model, and hurting it makes nobody wanted.
constexpr int32_t kCarModel = 700;
constexpr int32_t kPoliceModel = 116;
// The clock does not start at 0, so that a new vehicle's times taken from it (blocked since, last
// moved) differ from the fields that start at 0, such as the curve start.
constexpr uint32_t kNow = 100000;
// The table record that every car from Make shares. A test that writes to it through mHandling
// changes all those cars at once.
constexpr int32_t kHandlingIndex = 5;

// What the vehicles told the rooms above, and how the fake cars answer.
struct Seen
{
    int32_t audioCreated = 0;
    // Handles that were switched on. Switching one off leaves no entry here.
    std::vector<int32_t> audioActive;
    std::vector<int32_t> audioDestroyed;
    std::vector<int32_t> events;
    // Blip removals in the order they came, so that a test can check both how many there were and
    // which handle was named.
    std::vector<std::pair<int32_t, int32_t>> blips;  // kind, handle
    int blowUps = 0;
    CEntity* blownBy = nullptr;
    std::set<int32_t> blockedExits;  // doors whose way out the test car finds blocked
};
// A global, because the link lambdas capture nothing and TestCar may add no member of its own.
// SetUp assigns a new one for each test, and loops that count per round do the same.
Seen gSeen;

// Given out only when the vehicle asks with its own audio type, so finding 7 in a car also proves
// that it asked for the right kind.
constexpr int32_t kAudioHandle = 7;

// Builds the links that write into gSeen. They have to be set before a vehicle is constructed,
// because the constructor already asks for its audio entity and switches it on.
CVehicleLinks FakeLinks()
{
    CVehicleLinks links;
    links.createAudioEntity = [](int32_t type, void*) {
        gSeen.audioCreated++;
        return type == CVehicle::kAudioEntityType ? kAudioHandle : -1;
    };
    links.setAudioEntityActive = [](int32_t handle, bool active) {
        if (active)
            gSeen.audioActive.push_back(handle);
    };
    links.destroyAudioEntity = [](int32_t handle) { gSeen.audioDestroyed.push_back(handle); };
    links.queueAudioEvent = [](int32_t, int32_t event, float) { gSeen.events.push_back(event); };
    links.removeEntityBlips = [](int32_t kind, int32_t handle) { gSeen.blips.emplace_back(kind, handle); };
    return links;
}

// A car whose blow-up is counted (it becomes a wreck and nothing else) and whose doors' ways out
// are clear unless gSeen blocks them.
class TestCar : public CCar
{
public:
    using CCar::CCar;
    // Does not call the class's own blow-up, so a test sees just the count, the culprit and the
    // wrecked status. Health, timers and occupants stay as the damage code left them.
    void BlowUp(CEntity* culprit) override
    {
        gSeen.blowUps++;
        gSeen.blownBy = culprit;
        status = STATUS_WRECKED;
    }
    // The point passed in is ignored: the answer depends on the door number alone, and with an
    // empty set each door is clear.
    bool IsDoorExitClear(int32_t door, const CVector*) override { return gSeen.blockedExits.count(door) == 0; }
};
// Vehicles are built in the slots of the pool, so the test class may override methods but must not
// grow: a new data member would make it larger than the CCar it stands in for.
static_assert(sizeof(TestCar) == sizeof(CCar));

// Sets up the models, handling record, links and player that the vehicles need, and owns what Make
// and Ped create. Objects still listed in mVehicles and mPeds at the end are deleted by TearDown,
// so a test that deletes a listed vehicle itself must call Forget first, and one that wants to
// delete a ped creates it with new instead of Ped.
class VehicleTest : public test::PhysicsWorld
{
protected:
    void SetUp() override
    {
        PhysicsWorld::SetUp();
        // A failed ASSERT in the base set-up returns from that function only. Without this check
        // the rest would run on a world that was not built.
        if (HasFatalFailure())
            return;
        // The tests compare the counters with exact numbers, such as one vehicle of a type, so
        // what an earlier test counted must not carry over.
        CStats::Init();
        CKillFrenzy::Init();
        CTraffic::Init();
        CHandlingTable::Init();
        gSeen = Seen();
        CVehicle::SetLinks(FakeLinks());
        FocusPlayerIndex = 0;
        gPlayers[0].Clear();
        CTimer::timeInMilliseconds = kNow;
        CTimer::timeStep = 1.0f;
        // The models come before any vehicle, since a vehicle takes its number of seats from its
        // model. The box also gives the limits that the point test checks: 1 to each side, 2 ahead
        // and behind, from -0.5 to 1 in height.
        DeclareBoxModel(kCarModel, CVector(-1.0f, -2.0f, -0.5f), CVector(1.0f, 2.0f, 1.0f));
        DeclareBoxModel(kPoliceModel, CVector(-1.0f, -2.0f, -0.5f), CVector(1.0f, 2.0f, 1.0f));
        // With the police model above, these are the models whose first entry gives the player
        // something.
        for (int32_t model : {106, 110, 117, 128, 148})
            DeclareBoxModel(model, CVector(-1.0f, -2.0f, -0.5f), CVector(1.0f, 2.0f, 1.0f));
        mHandling = CHandlingTable::GetEntry(kHandlingIndex);
        // The countdown test expects exactly this pay, so the two numbers have to change together.
        mHandling->m_nMonetaryValue = 12000;  // pays 24 when destroyed
        mPlayer = new CPlayerPed();
        gPlayers[0].ped = mPlayer;
    }
    void TearDown() override
    {
        // The vehicles first: a ped put in a seat by hand does not know it sits there.
        for (CVehicle* vehicle : mVehicles)
            delete vehicle;
        // The player's slot lets go of the ped before the ped is deleted further down, so it does
        // not keep a pointer to freed memory.
        gPlayers[0].Clear();
        for (CPed* ped : mPeds)
            delete ped;
        delete mPlayer;
        CHandlingTable::Init();
        CTraffic::Init();
        CKillFrenzy::Shutdown();
        CStats::Shutdown();
        // The alarm and countdown tests change the step, and it is a static that outlives the
        // test.
        CTimer::timeStep = 1.0f;
        PhysicsWorld::TearDown();
    }

    // A car of the class and model at the origin, upright and still, kept for the tear-down.
    template <class T = TestCar> T* Make(uint8_t creationType = VEHICLE_CREATION_MISSION, int32_t model = kCarModel)
    {
        // The allocation comes from the vehicle pool and yields null when its 110 slots are taken.
        // The pointer is used at once, so a test that needs more cars than that must delete some
        // on the way.
        T* vehicle = new T(model, creationType);
        vehicle->AssignModelOnly(model);
        // Replaces the record that goes with the model, so that money and top speed can be set
        // through mHandling.
        vehicle->m_pHandling = mHandling;
        // Mass and turn mass are given by hand because a ped taking a seat pushes the vehicle, and
        // the size of that push's effect depends on them.
        vehicle->mass = 1500.0f;
        vehicle->turnMass = 4000.0f;
        mVehicles.push_back(vehicle);
        return vehicle;
    }
    // Takes the vehicle off the list without deleting it. Needed before a test destroys a vehicle
    // from Make, or the tear-down would delete it a second time.
    void Forget(CVehicle* vehicle) { std::erase(mVehicles, vehicle); }
    // Creates a ped that sits nowhere yet. The defaults, driving and randomly created, are those
    // of an occupant that does not keep a vehicle from being removed; a test changes one of them
    // to get the opposite.
    CPed* Ped(int32_t type = PEDTYPE_CIVMALE, int32_t state = PED_DRIVING, int32_t creator = PED_CREATOR_RANDOM)
    {
        CPed* ped = new CPed(type);
        ped->m_nPedState = static_cast<ePedState>(state);
        ped->m_nCreator = static_cast<ePedCreator>(creator);
        ped->mass = 70.0f;
        mPeds.push_back(ped);
        return ped;
    }
    // The ped in the seat, as the ped code seats it: it knows its vehicle.
    static void Seat(CVehicle* vehicle, CPed* ped, int seat)
    {
        // Writes the slot directly instead of asking AddPassengerAtSeat, so a ped can be put past
        // the model's seats. The passenger count must then be raised here as well.
        vehicle->m_apPassengers[seat] = ped;
        vehicle->m_nPassengerCount++;
        ped->m_bInVehicle = 1;
        // Watch sets the pointer and registers it, so that it becomes null when the vehicle is
        // deleted.
        ped->Watch(ped->m_pVehicle, vehicle);
    }
    static void Drive(CVehicle* vehicle, CPed* ped)
    {
        // Unlike Seat, this goes through the vehicle's own method, so whatever SetDriver does
        // happens too: driving in the player uses up the first-entry bonus.
        vehicle->SetDriver(ped);
        ped->m_bInVehicle = 1;
        ped->Watch(ped->m_pVehicle, vehicle);
    }

    CHandlingEntry* mHandling = nullptr;
    CPlayerPed* mPlayer = nullptr;
    std::vector<CVehicle*> mVehicles;
    // Peds that leave with a deleted vehicle are only marked for removal, not freed, so they stay
    // on this list and are deleted in the tear-down.
    std::vector<CPed*> mPeds;
};

// ---- a new vehicle --------------------------------------------------------------------------------

TEST_F(VehicleTest, ANewVehicleTakesItsDefaultsAndItsDrivingStateStartsNow)
{
    TestCar* car = Make();
    const CAutoDriver& driver = car->m_autoDriver;
    // The values are widened to double so that bytes, integers and floats fit in one table. A
    // double holds each of them exactly, which is why the loop can compare with EXPECT_EQ.
    struct Field
    {
        const char* what;
        double got, want;
    };
    auto f = [](const char* what, auto got, double want) { return Field{what, static_cast<double>(got), want}; };
    const Field fields[] = {
        f("health", car->m_fHealth, 1000.0),
        f("gear", car->m_nCurrentGear, 1),
        f("door lock", car->m_nDoorLock, CARLOCK_UNLOCKED),
        f("last damage kind", car->m_nLastDamageKind, 255),
        f("seats, by the model", car->m_nMaxPassengers, CVehicleModelInfo::GetMaximumNumberOfPassengers(kCarModel)),
        f("passengers", car->m_nPassengerCount, 0),
        f("creation type", car->m_nCreationType, VEHICLE_CREATION_MISSION),
        f("kind", car->m_nVehicleKind, VEHICLE_KIND_CAR),
        f("entity type", car->type, ENTITY_TYPE_VEHICLE),
        f("flags 1: engine on, bonus waiting", car->GetVehicleFlags(1), 0x90),
        f("flags 2", car->GetVehicleFlags(2), 0),
        f("flags 3: can be damaged", car->GetVehicleFlags(3), 0x40),
        f("flags 4", car->GetVehicleFlags(4), 0),
        f("alarm", car->m_nAlarmTimer, 0),
        f("blow-up timer", car->m_nBlowUpTimer, 0),
        f("extras", car->m_nExtraComponent1 + car->m_nExtraComponent2, 510),
        f("audio entity", car->audioEntity, kAudioHandle),
        f("time of death", car->m_nTimeOfDeath, 0),
        // The driving state.
        f("cruise speed", driver.m_nCruiseSpeed, 10),
        f("rail speed", driver.m_fRailSpeed, 10.0),
        f("curve duration", driver.m_nCurveDuration, 1000),
        f("curve start", driver.m_nCurveStartTime, 0),
        f("blocked since", driver.m_nBlockedSince, kNow),
        f("last moved", driver.m_nLastMovedTime, kNow),
        f("mission", driver.m_nMission, MISSION_NONE),
        f("temporary action", driver.m_nTempAction, TEMPACT_NONE),
        f("temporary action end", driver.m_nTempActionEnd, 0),
        f("drive style", driver.m_nDriveStyle, DRIVESTYLE_STOP_FOR_TRAFFIC),
        f("on-link direction", driver.m_nOnLinkDir, 1),
        f("ahead-link direction", driver.m_nAheadLinkDir, 1),
        f("from-link direction", driver.m_nFromLinkDir, 0),
        f("nodes", driver.m_nAtNode + driver.m_nAheadNode + driver.m_nFromNode, 0),
        f("links", driver.m_nOnLink + driver.m_nAheadLink + driver.m_nFromLink, 0),
        f("lanes", driver.m_nOnLane + driver.m_nAheadLane, 0),
        f("ai flags", driver.m_nAiFlags, 0),
        f("route length", driver.m_nRouteLength, 0),
        f("destination", driver.m_vecDestination.MagnitudeSqr(), 0.0),
    };
    for (const auto& field : fields)
        EXPECT_EQ(field.got, field.want) << field.what;
    // Only the range is checked here, not a particular station.
    EXPECT_LT(car->m_nRadioStation, 10);
    EXPECT_EQ(driver.m_pTarget, nullptr);
    for (const CPathNode* node : driver.m_apRoute)
        EXPECT_EQ(node, nullptr);
    EXPECT_EQ(car->m_pDriver, nullptr);
    for (const CPed* seat : car->m_apPassengers)
        EXPECT_EQ(seat, nullptr);
    // Comparing the whole list shows that the entity was switched on exactly once.
    EXPECT_EQ(gSeen.audioActive, std::vector<int32_t>{kAudioHandle});
}

// Each round builds and deletes one vehicle and compares its type's counter before and after. The
// vehicles do not go through Make, since the test deletes them itself.
TEST_F(VehicleTest, EachCreationTypeIsCountedWhileTheVehicleLivesAndItsAudioAndBlipsGoWithIt)
{
    const struct
    {
        uint8_t type;
        int32_t* count;
    } cases[] = {
        {VEHICLE_CREATION_TRAFFIC, &CTraffic::trafficCount},
        {VEHICLE_CREATION_MISSION, &CTraffic::missionCount},
        {VEHICLE_CREATION_PARKED, &CTraffic::parkedCount},
        {VEHICLE_CREATION_SYSTEM, &CTraffic::systemCount},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.type));
        gSeen = Seen();
        auto* vehicle = new TestCar(kCarModel, c.type);
        EXPECT_EQ(*c.count, 1);
        // The flag and the counter are set as a pair by hand, so the step from 1 to 0 after the
        // delete must come from the destructor seeing the flag.
        vehicle->m_bAmbulanceOnDuty = true;
        CTraffic::ambulancesOnDuty = 1;
        // Read while the vehicle still lives: deleting it frees the slot, and the blip must be
        // removed under the handle that was valid before.
        const PoolHandle handle = CPools::GetVehiclePool()->GetHandle(vehicle);
        delete vehicle;
        EXPECT_EQ(*c.count, 0);
        EXPECT_EQ(CTraffic::ambulancesOnDuty, 0);
        EXPECT_EQ(gSeen.audioDestroyed, std::vector<int32_t>{kAudioHandle});
        ASSERT_EQ(gSeen.blips.size(), 1u);
        EXPECT_EQ(gSeen.blips[0], std::make_pair(CVehicle::kBlipKindVehicle, static_cast<int32_t>(handle)));
    }
    // No audio entity: none to destroy.
    CVehicle::SetLinks(CVehicleLinks{});
    gSeen = Seen();
    delete new TestCar(kCarModel, VEHICLE_CREATION_MISSION);
    EXPECT_TRUE(gSeen.audioDestroyed.empty());
}

TEST_F(VehicleTest, ThePoolHolds110VehiclesAndASavedHandleTakesItsOwnSlot)
{
    std::vector<TestCar*> cars;
    for (;;) {
        // The class's allocation reports a full pool by returning null, and in that case C++ does
        // not run the constructor. That is how the loop ends and why the refused car is not
        // counted.
        auto* car = new TestCar(kCarModel, VEHICLE_CREATION_PARKED);
        if (!car)
            break;
        cars.push_back(car);
        // Ends the test at the 111th car, so a pool that never refuses cannot keep the loop
        // running for ever.
        ASSERT_LE(cars.size(), 110u);
    }
    EXPECT_EQ(cars.size(), 110u);
    EXPECT_EQ(CTraffic::parkedCount, 110);  // the refused one was never built
    // A freed slot is the one the next vehicle takes.
    CPools::CVehiclePool* pool = CPools::GetVehiclePool();
    // All other slots are taken, so the new car can only land in the one that was just freed,
    // whatever order the pool searches in.
    const int32_t freed = pool->GetIndex(cars[40]);
    delete cars[40];
    cars[40] = new TestCar(kCarModel, VEHICLE_CREATION_PARKED);
    ASSERT_NE(cars[40], nullptr);
    EXPECT_EQ(pool->GetIndex(cars[40]), freed);
    for (TestCar* car : cars)
        delete car;

    // A loaded game puts the vehicle where its handle says, generation and all.
    const PoolHandle saved = PoolHandle(17) << 8 | 5;
    // The handle is 17 * 256 + 5 = 4357: slot 17 in the upper bits, generation 5 in the low byte.
    // The call reserves the slot and returns raw memory; the vehicle is built in it by the
    // placement new below.
    void* slot = CVehicle::AllocateAtHandle(saved);
    ASSERT_NE(slot, nullptr);
    auto* loaded = new (slot) TestCar(kCarModel, VEHICLE_CREATION_MISSION);
    EXPECT_EQ(pool->GetHandle(loaded), saved);
    EXPECT_EQ(pool->GetAt(saved), loaded);
    // The slots run from 0 to 109, so index 110 is the first one outside the pool and gets null.
    EXPECT_EQ(CVehicle::AllocateAtHandle(PoolHandle(110) << 8), nullptr);
    delete loaded;
}

// ---- removal --------------------------------------------------------------------------------------

TEST_F(VehicleTest, ARemovableVehicleIsOneNobodyHoldsByItsCreationType)
{
    // The cars tested with this table have nobody aboard and no door in use, so the creation type
    // alone decides: types 2 and 4 are kept.
    const bool byType[] = {true, true, false, true, false, true};  // creation types 0..5
    for (uint8_t type = 0; type < 6; type++) {
        TestCar* car = Make(type);
        EXPECT_EQ(car->IsRemovable(), byType[type]) << int(type);
    }

    const struct
    {
        const char* what;
        int32_t state, creator;
        int seat;  // -1 the driver
        // The first is a count of peds, the other two are sets of door bits, where 4 is door 11. A
        // ped getting in holds the vehicle through the count; the entering bit alone does not,
        // while the exiting bit does.
        uint8_t gettingIn, exiting, entering;
        bool removable;
    } cases[] = {
        {"a seated driver", PED_DRIVING, PED_CREATOR_RANDOM, -1, 0, 0, 0, true},
        {"a dead passenger", PED_DEAD, PED_CREATOR_RANDOM, 3, 0, 0, 0, true},
        {"a driver neither seated nor dead", PED_IDLE, PED_CREATOR_RANDOM, -1, 0, 0, 0, false},
        {"a mission ped seated", PED_DRIVING, PED_CREATOR_MISSION, -1, 0, 0, 0, false},
        {"a passenger in the last seat, standing", PED_IDLE, PED_CREATOR_RANDOM, 7, 0, 0, 0, false},
        {"a ped getting in", PED_DRIVING, PED_CREATOR_RANDOM, -1, 1, 0, 0, false},
        {"a door in use by a ped getting out", PED_DRIVING, PED_CREATOR_RANDOM, -1, 0, 4, 0, false},
        {"a door in use by a ped getting in", PED_DRIVING, PED_CREATOR_RANDOM, -1, 0, 0, 4, true},
    };
    for (const auto& c : cases) {
        TestCar* car = Make(VEHICLE_CREATION_TRAFFIC);
        car->m_nMaxPassengers = 2;  // the seats past the model's count too
        CPed* ped = Ped(PEDTYPE_CIVMALE, c.state, c.creator);
        // The car is of a removable type and has one occupant, so any refusal comes from that ped
        // or from the door fields set below.
        if (c.seat < 0)
            Drive(car, ped);
        else
            Seat(car, ped, c.seat);
        car->m_nPedsGettingIn = c.gettingIn;
        car->m_nDoorsInUseExiting = c.exiting;
        car->m_nDoorsInUseEntering = c.entering;
        EXPECT_EQ(car->IsRemovable(), c.removable) << c.what;
    }
}

// ---- weapon damage ------------------------------------------------------------------------------

TEST_F(VehicleTest, EachDamageKindIsStoppedOnlyByItsOwnProof)
{
    enum Proof
    {
        kNone,
        kMelee,
        kBullet,
        kExplosion,
        kFire,
        kCollision,
    };
    const struct
    {
        int32_t kind;
        // The one proof that must keep the damage off. The four kinds with kNone get through all
        // five proofs.
        Proof stoppedBy;
    } kinds[] = {
        {0, kMelee},      {1, kMelee},      {2, kBullet},      {5, kBullet},      {7, kBullet},
        {13, kBullet},    {19, kBullet},    {8, kExplosion},   {10, kExplosion},  {11, kExplosion},
        {18, kExplosion}, {9, kFire},       {16, kCollision},  {12, kNone},       {14, kNone},
        {15, kNone},      {17, kNone},
    };
    // 17 kinds with 5 proofs make 85 cars, and 6 more follow below, all kept until the tear-down.
    // The pool holds 110, so three more kinds would still fit (106) but a fourth would not (111).
    for (const auto& k : kinds) {
        for (Proof proof : {kMelee, kBullet, kExplosion, kFire, kCollision}) {
            TestCar* car = Make();
            // Exactly one proof is set on each car, so an unexpected result points to a single
            // flag.
            car->flags.meleeProof = proof == kMelee;
            car->flags.bulletProof = proof == kBullet;
            car->flags.explosionProof = proof == kExplosion;
            car->flags.fireProof = proof == kFire;
            car->flags.collisionProof = proof == kCollision;
            car->InflictWeaponDamage(nullptr, k.kind, 10.0f);
            const bool stopped = proof == k.stoppedBy;
            EXPECT_EQ(car->m_fHealth, stopped ? 1000.0f : 990.0f) << "kind " << k.kind << " proof " << proof;
            // A stopped hit leaves no trace: the kind stays at the 255 that a new vehicle starts
            // with.
            EXPECT_EQ(car->m_nLastDamageKind, stopped ? 255 : k.kind) << "kind " << k.kind << " proof " << proof;
        }
    }

    // Nothing at all for a vehicle that cannot be damaged, not even the kind.
    TestCar* safe = Make();
    safe->m_bCanBeDamaged = false;
    // Five times the full health, so a hit that slipped through would also show up as a blow-up.
    safe->InflictWeaponDamage(mPlayer, 2, 5000.0f);
    EXPECT_EQ(safe->m_fHealth, 1000.0f);
    EXPECT_EQ(safe->m_nLastDamageKind, 255);
    EXPECT_EQ(gSeen.blowUps, 0);

    // Only the player's ped or vehicle hurts a vehicle only the player may damage.
    TestCar* playersCar = Make();
    // The player has to be driving this car for it to count as the player's vehicle in the last
    // row.
    Drive(playersCar, mPlayer);
    const struct
    {
        const char* what;
        CEntity* culprit;
        bool hurt;
    } culprits[] = {
        {"no culprit", nullptr, false},
        {"another ped", Ped(), false},
        {"the player's ped", mPlayer, true},
        {"the player's vehicle", playersCar, true},
    };
    for (const auto& c : culprits) {
        TestCar* car = Make();
        car->flags.onlyDamagedByPlayer = true;
        car->InflictWeaponDamage(c.culprit, 2, 10.0f);
        EXPECT_EQ(car->m_fHealth, c.hurt ? 990.0f : 1000.0f) << c.what;
    }
}

TEST_F(VehicleTest, DamageThatTakesTheLastHealthBlowsUpAtOnceOrForABlastAfterADelay)
{
    CPed* culprit = Ped();
    const struct
    {
        int32_t kind;
        float health, amount;
        bool destroyed, delayed;
    } cases[] = {
        {2, 100.0f, 99.9f, false, false},
        {2, 100.0f, 100.0f, true, false},
        {9, 100.0f, 300.0f, true, false},
        {18, 100.0f, 99.0f, false, false},
        {18, 100.0f, 100.0f, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " amount " << c.amount);
        gSeen.blowUps = 0;
        gSeen.blownBy = nullptr;
        TestCar* car = Make();
        car->m_fHealth = c.health;
        car->InflictWeaponDamage(culprit, c.kind, c.amount);
        // Health stops at exactly 0: the row that takes 300 from 100 must not leave -200.
        EXPECT_EQ(car->m_fHealth == 0.0f, c.destroyed);
        EXPECT_EQ(gSeen.blowUps, c.destroyed && !c.delayed ? 1 : 0);
        if (c.destroyed && !c.delayed) {
            EXPECT_EQ(gSeen.blownBy, culprit);
        }
        EXPECT_EQ(car->m_nBlowUpTimer != 0, c.delayed);
        EXPECT_EQ(car->m_pBlowUpCulprit, c.delayed ? culprit : nullptr);
    }

    // The delay of a blast is 1000..3047 ms, whatever the random numbers.
    uint16_t shortest = 0xFFFF, longest = 0;
    for (int i = 0; i < 200; i++) {
        TestCar* car = Make();
        car->InflictWeaponDamage(culprit, 18, 2000.0f);
        shortest = std::min(shortest, car->m_nBlowUpTimer);
        longest = std::max(longest, car->m_nBlowUpTimer);
        // 200 cars would not fit into the pool of 110, so each is taken off the list and deleted
        // before the next is made.
        Forget(car);
        delete car;
    }
    EXPECT_GE(shortest, 1000);
    EXPECT_LE(longest, 3047);
    // The allowed delays span 2047 ms, and 200 draws are expected to spread over more than 1500 of
    // them.
    EXPECT_GT(longest - shortest, 1500);  // the range is used, not one value
}

// Calls the countdown until it runs out and checks the frames, the ticks, the blame and the pay.
// From 1100 ms, 64 steps of 17 take 1088 and leave 12, so the 65th ends it. On the way the timer
// passes 1024 and 512, which gives the two ticks.
TEST_F(VehicleTest, ACountdownRunsAt17MsAStepTicksATimedBombEvery512MsAndPaysThePlayer)
{
    const struct
    {
        const char* what;
        uint8_t bomb;
        bool blamePlayer, playersOwn;
        int ticks;
        int32_t paid;
    } cases[] = {
        {"a running timed bomb, the player to blame", CCar::kBombTimedRunning, true, false, 2, 24},
        {"a fitted timed bomb: no ticks", 1, true, false, 0, 24},
        {"the player's own vehicle: no pay", 0, true, true, 0, 0},
        {"another culprit: no pay", 0, false, false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        gPlayers[0].money = 0;
        CTimer::timeInMilliseconds += 10000;  // each a run of its own
        gSeen = Seen();
        TestCar* car = Make();
        car->m_nBombType = c.bomb;
        car->m_nBlowUpTimer = 1100;
        CPed* other = Ped();
        car->m_pBlowUpCulprit = c.blamePlayer ? static_cast<CEntity*>(mPlayer) : other;
        if (c.playersOwn)
            Drive(car, mPlayer);
        int frames = 0;
        // The limit of 1000 frames turns a timer that never reaches 0 into a failed check instead
        // of a hang.
        while (car->m_nBlowUpTimer != 0 && frames < 1000) {
            car->UpdateBlowUpCountdown();
            frames++;
        }
        EXPECT_EQ(frames, 65);  // 1100 / 17, rounded up
        EXPECT_EQ(std::count(gSeen.events.begin(), gSeen.events.end(), CVehicle::kAudioBombTick), c.ticks);
        EXPECT_EQ(gSeen.blowUps, 1);
        // The vehicle keeps its culprit after the blast, so the field can still be compared here.
        EXPECT_EQ(gSeen.blownBy, car->m_pBlowUpCulprit);
        EXPECT_EQ(gPlayers[0].money, c.paid);
        car->UpdateBlowUpCountdown();  // an idle countdown does nothing
        EXPECT_EQ(gSeen.blowUps, 1);
        // One player ped serves all the rounds, so it has to leave this car before the next one
        // starts.
        if (c.playersOwn)
            car->RemoveDriver();
    }

    // The culprit of a pending blast is watched: deleted, nobody is blamed.
    gSeen = Seen();
    TestCar* car = Make();
    // Created without Ped, because the test deletes it and the tear-down must not do so again.
    CPed* culprit = new CPed(PEDTYPE_CIVMALE);
    car->InflictWeaponDamage(culprit, 18, 2000.0f);
    delete culprit;
    EXPECT_EQ(car->m_pBlowUpCulprit, nullptr);
    // 200 steps of a sixtieth of a second are about 3333 ms, longer than the longest random delay
    // of 3047, so one call is enough whatever was drawn.
    CTimer::timeStep = 200.0f;  // one step of 3333 ms
    car->UpdateBlowUpCountdown();
    EXPECT_EQ(gSeen.blowUps, 1);
    EXPECT_EQ(gSeen.blownBy, nullptr);
}

// The limit is strictly below 200: 1000 - 801 = 199 empties the car, 1000 - 800 = 200 does not.
// Low health is not enough by itself, as the mission car and the car under the player's control
// keep their crew at 199.
TEST_F(VehicleTest, ABadlyHitRandomCarIsAbandonedByItsCrewButAMissionCarIsNot)
{
    const struct
    {
        const char* what;
        uint8_t creation;
        uint8_t status;
        float amount;
        bool abandoned;
    } cases[] = {
        {"random traffic at 199", VEHICLE_CREATION_TRAFFIC, STATUS_PHYSICS, 801.0f, true},
        {"random simple traffic at 199", VEHICLE_CREATION_TRAFFIC, STATUS_SIMPLE, 801.0f, true},
        {"random traffic at 200", VEHICLE_CREATION_TRAFFIC, STATUS_PHYSICS, 800.0f, false},
        {"a mission car at 199", VEHICLE_CREATION_MISSION, STATUS_PHYSICS, 801.0f, false},
        {"random traffic the player drives", VEHICLE_CREATION_TRAFFIC, STATUS_PLAYER, 801.0f, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestCar* car = Make(c.creation);
        // Set by hand after Make, because the status decides whether the crew may be sent away.
        car->status = c.status;
        CPed* driver = Ped();
        Drive(car, driver);
        CPed* passenger = Ped();
        Seat(car, passenger, 1);
        CPed* leaving = Ped();  // told to leave already: keeps the objective it has
        Seat(car, leaving, 2);
        leaving->m_nObjective = OBJ_LEAVE_VEHICLE;
        car->InflictWeaponDamage(nullptr, 2, c.amount);
        EXPECT_EQ(car->status, c.abandoned ? uint8_t(STATUS_ABANDONED) : c.status);
        for (CPed* ped : {driver, passenger}) {
            EXPECT_EQ(ped->m_nObjective, c.abandoned ? OBJ_LEAVE_VEHICLE : OBJ_NONE);
            // Either of the ped's two objective pointers may name the car; the test accepts both.
            EXPECT_EQ(ped->m_pObjectiveVehicle == car || ped->m_pObjectiveEntity == car, c.abandoned);
            EXPECT_EQ(ped->TestPedFlag(PEDFLAG_F0), c.abandoned);
        }
        // The flag that marks the ones sent out is missing here, which shows that a ped already
        // leaving was passed over.
        EXPECT_FALSE(leaving->TestPedFlag(PEDFLAG_F0));
    }
}

// The new cruise speed is the top speed times 60, so 0.5 gives 30 and 1.0 gives 60. At 3.0 it
// would be 180, which does not fit a signed byte, so it is held at 127 instead of wrapping to a
// negative speed.
TEST_F(VehicleTest, ACruisingRandomCarHitDrivesOffAtItsTopSpeedHeldInItsByte)
{
    const struct
    {
        float topSpeed;
        int8_t cruise;
    } cases[] = {{0.5f, 30}, {1.0f, 60}, {3.0f, 127}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.topSpeed);
        TestCar* car = Make(VEHICLE_CREATION_TRAFFIC);
        mHandling->m_transmission.m_fTopSpeed = c.topSpeed;
        car->status = STATUS_SIMPLE;
        Drive(car, Ped());
        car->m_autoDriver.m_nMission = MISSION_CRUISE;
        // The action and the time are moved away from what a new car has, and the clock goes on by
        // 500 ms, so that each reset done by the hit can be seen.
        car->m_autoDriver.m_nTempAction = TEMPACT_WAIT;
        car->m_autoDriver.m_nBlockedSince = 0;
        CTimer::timeInMilliseconds = kNow + 500;
        car->InflictWeaponDamage(nullptr, 2, 10.0f);
        EXPECT_EQ(car->status, STATUS_PHYSICS);
        EXPECT_EQ(car->m_autoDriver.m_nMission, MISSION_CRUISE);
        EXPECT_EQ(car->m_autoDriver.m_nTempAction, TEMPACT_NONE);
        EXPECT_EQ(car->m_autoDriver.m_nBlockedSince, kNow + 500);
        EXPECT_EQ(car->m_autoDriver.m_nDriveStyle, DRIVESTYLE_AVOID_TRAFFIC);
        EXPECT_EQ(car->m_autoDriver.m_nCruiseSpeed, c.cruise);
    }
    // Without a driver, or on another mission, the car goes on as it was.
    TestCar* empty = Make(VEHICLE_CREATION_TRAFFIC);
    empty->status = STATUS_SIMPLE;
    empty->m_autoDriver.m_nMission = MISSION_CRUISE;
    empty->InflictWeaponDamage(nullptr, 2, 10.0f);
    EXPECT_EQ(empty->status, STATUS_SIMPLE);
    // 10 is the cruise speed a new vehicle starts with, so the hit did not touch it.
    EXPECT_EQ(empty->m_autoDriver.m_nCruiseSpeed, 10);
}

// What counts is the crossing, not being low. A hit that ends at 250 does nothing, the next one to
// 249 sets the engine to 225, and one from 249 to 239 leaves the engine alone.
TEST_F(VehicleTest, ACarCrossingBelow250LosesItsEngineOnceAndBlamesTheCulprit)
{
    CPed* culprit = new CPed(PEDTYPE_CIVMALE);
    TestCar* car = Make();
    car->m_fHealth = 260.0f;
    car->InflictWeaponDamage(culprit, 2, 10.0f);  // to 250: not below
    EXPECT_EQ(car->m_damageState.GetEngineStatus(), 0u);
    car->InflictWeaponDamage(culprit, 2, 1.0f);  // to 249
    EXPECT_EQ(car->m_damageState.GetEngineStatus(), 225u);
    EXPECT_EQ(car->m_pFireCulprit, culprit);
    // Another value replaces the 225, since setting 225 a second time could not be told from
    // leaving it.
    car->m_damageState.SetEngineStatus(100);
    car->InflictWeaponDamage(culprit, 2, 10.0f);  // from below 250: not again
    EXPECT_EQ(car->m_damageState.GetEngineStatus(), 100u);
    delete culprit;  // watched
    EXPECT_EQ(car->m_pFireCulprit, nullptr);
}

// The wanted level goes up to at least 1 and is never lowered by a hit. The row with health 0
// shows that this happens even when no health is left to take.
TEST_F(VehicleTest, HurtingThePoliceCarMakesThePlayerWantedEvenAWreck)
{
    const struct
    {
        const char* what;
        int32_t model;
        bool byPlayer;
        float health;
        int32_t wanted;
    } cases[] = {
        {"the police car by the player", kPoliceModel, true, 1000.0f, 1},
        {"its wreck by the player", kPoliceModel, true, 0.0f, 1},
        {"the police car by another", kPoliceModel, false, 1000.0f, 0},
        {"another car by the player", kCarModel, true, 1000.0f, 0},
    };
    for (const auto& c : cases) {
        mPlayer->m_Wanted.level = 0;
        TestCar* car = Make(VEHICLE_CREATION_MISSION, c.model);
        car->m_fHealth = c.health;
        car->InflictWeaponDamage(c.byPlayer ? static_cast<CEntity*>(mPlayer) : Ped(), 2, 10.0f);
        EXPECT_EQ(mPlayer->m_Wanted.level, c.wanted) << c.what;
    }
    // A level above 1 is kept.
    mPlayer->m_Wanted.level = 3;
    Make(VEHICLE_CREATION_MISSION, kPoliceModel)->InflictWeaponDamage(mPlayer, 2, 10.0f);
    EXPECT_EQ(mPlayer->m_Wanted.level, 3);
}

TEST_F(VehicleTest, TheAlarmCountsDownTheFramesMillisecondsUnlessItIsArmed)
{
    const struct
    {
        uint16_t before;
        float timeStep;
        uint16_t after;
    } cases[] = {{65535, 1.0f, 65535}, {1, 1.0f, 0}, {50, 1.0f, 30}, {0, 1.0f, 0}, {50, 0.5f, 40}, {20, 1.0f, 0}};
    // A step of 1 takes 20 ms, so 50 becomes 30, and half a step takes 10, so 50 becomes 40. From
    // 1 the timer stops at 0, where a plain subtraction in 16 unsigned bits would wrap to a large
    // number. 65535 means armed and does not count.
    for (const auto& c : cases) {
        TestCar* car = Make();
        car->m_nAlarmTimer = c.before;
        CTimer::timeStep = c.timeStep;
        car->UpdateAlarm();
        EXPECT_EQ(car->m_nAlarmTimer, c.after) << c.before;
    }
}

TEST_F(VehicleTest, ExtinguishingACarFireCoolsTheEngineAndRaisesTheHealth)
{
    TestCar* car = Make();
    car->m_fHealth = 100.0f;
    car->m_damageState.SetEngineStatus(230);
    car->m_fBurnTimer = 900.0f;
    car->ExtinguishCarFire();
    // 300 is a floor and 215 a ceiling, not values that are simply assigned: the second half
    // starts at 800 and 200 and both stay.
    EXPECT_EQ(car->m_fHealth, 300.0f);
    EXPECT_EQ(car->m_damageState.GetEngineStatus(), 215u);
    EXPECT_EQ(car->m_fBurnTimer, 0.0f);
    car->m_fHealth = 800.0f;
    car->m_damageState.SetEngineStatus(200);
    car->ExtinguishCarFire();
    EXPECT_EQ(car->m_fHealth, 800.0f);
    EXPECT_EQ(car->m_damageState.GetEngineStatus(), 200u);
}

// ---- seats ----------------------------------------------------------------------------------------

TEST_F(VehicleTest, APassengerTakesOnlyTheModelsSeatsAndDipsTheVehicleOnItsSide)
{
    TestCar* car = Make();
    car->m_nMaxPassengers = 3;
    CPed* ped = Ped();
    ped->matrix.position = CVector(1.0f, 0.0f, 0.0f);  // at the car's right
    EXPECT_FALSE(car->AddPassengerAtSeat(ped, 3));  // the slot is empty, but past the seats
    EXPECT_FALSE(car->AddPassengerAtSeat(ped, -1));
    EXPECT_FALSE(car->AddPassengerAtSeat(ped, 8));
    EXPECT_EQ(car->m_nPassengerCount, 0);
    // Cleared so that the turn measured below comes from this one boarding.
    car->turnSpeed = CVector();
    EXPECT_TRUE(car->AddPassengerAtSeat(ped, 2));
    EXPECT_EQ(car->m_apPassengers[2], ped);
    // The ped's weight acts downwards at x = 1, and (1,0,0) x (0,0,-1) is (0,1,0), so the turn is
    // about +y. It has no offset along the car, hence no turn about x.
    EXPECT_GT(car->turnSpeed.y, 0.0f);  // rolled down on the right
    EXPECT_FLOAT_EQ(car->turnSpeed.x, 0.0f);
    EXPECT_FALSE(car->AddPassengerAtSeat(Ped(), 2));  // taken

    // AddPassenger fills the first free seats and then refuses.
    EXPECT_TRUE(car->AddPassenger(Ped()));
    EXPECT_TRUE(car->AddPassenger(Ped()));
    EXPECT_FALSE(car->AddPassenger(Ped()));
    EXPECT_EQ(car->m_nPassengerCount, 3);
    EXPECT_EQ(car->m_apPassengers[3], nullptr);

    // Any free seat, whatever the seat asked, with the any-seat bit.
    TestCar* bus = Make();
    bus->m_nMaxPassengers = 3;
    bus->m_bPassengersAnySeat = true;
    CPed* rider = Ped();
    // Seat 5 lies past the three seats and would be refused without the bit. With it the number
    // asked for is ignored and the search starts at seat 0.
    EXPECT_TRUE(bus->AddPassengerAtSeat(rider, 5));
    EXPECT_EQ(bus->m_apPassengers[0], rider);
}

// The same ped in slot 6 of a two-seat vehicle, once in a train and once in a car. The car looks
// through its model's two seats and does not find the ped; the train looks through all eight
// slots.
TEST_F(VehicleTest, ATrainLetsAPassengerOutOfAnyOfItsEightSeats)
{
    for (bool train : {true, false}) {
        CVehicle* vehicle = train ? static_cast<CVehicle*>(Make<CTrain>()) : Make();
        vehicle->m_nMaxPassengers = 2;
        CPed* ped = Ped();
        vehicle->m_apPassengers[6] = ped;
        vehicle->m_nPassengerCount = 1;
        vehicle->RemovePassenger(ped);
        EXPECT_EQ(vehicle->m_apPassengers[6] == nullptr, train) << train;
        EXPECT_EQ(vehicle->m_nPassengerCount, train ? 0 : 1) << train;
        // In the car the ped is still in the slot. Both are cleared by hand so that the tear-down
        // deletes a vehicle without occupants.
        vehicle->m_apPassengers[6] = nullptr;
        vehicle->m_nPassengerCount = 0;
    }
}

TEST_F(VehicleTest, OccupantsGoWithTheirVehicleFromEverySeat)
{
    // Destroyed with its occupants: each counts as killed by the player, and goes.
    TestCar* car = Make();
    car->m_nMaxPassengers = 2;
    CPed* driver = Ped();
    Drive(car, driver);
    CPed* back = Ped();
    Seat(car, back, 5);  // past the model's seats, as a train seats them
    // The call below frees the car, so it must be off the list before that.
    Forget(car);
    CVehicle::DestroyWithOccupants(car);
    EXPECT_EQ(CStats::pedsKilledByPlayer, 2);
    for (CPed* ped : {driver, back}) {
        // The peds are marked, not deleted, so reading them here is valid and the tear-down still
        // has to free them.
        EXPECT_TRUE(ped->flags.removeOnUpdate);
        EXPECT_EQ(ped->m_pVehicle, nullptr);
    }
    // The old pointer serves only to work out the slot number; the slot itself must now be empty.
    EXPECT_EQ(CPools::GetVehiclePool()->GetSlot(CPools::GetVehiclePool()->GetIndex(car)), nullptr);

    // Deleted: the same without the kills.
    auto* train = new CTrain(kCarModel, VEHICLE_CREATION_SYSTEM);
    train->m_nMaxPassengers = 1;
    CPed* rider = Ped();
    Seat(train, rider, 7);
    delete train;
    EXPECT_TRUE(rider->flags.removeOnUpdate);
    EXPECT_EQ(rider->m_pVehicle, nullptr);
    // Still the two from the first half: a plain delete removes the rider without counting a kill.
    EXPECT_EQ(CStats::pedsKilledByPlayer, 2);
}

TEST_F(VehicleTest, ThePlayersFirstEntryGivesTheModelsBonusOnce)
{
    const struct
    {
        const char* what;
        int32_t model;
        float health, armour;
        float wantHealth, wantArmour;
        int32_t money, shotgunRounds;
    } cases[] = {
        {"106 heals 20", 106, 50.0f, 0.0f, 70.0f, 0.0f, 0, 0},
        {"106 heals to 100", 106, 90.0f, 0.0f, 100.0f, 0.0f, 0, 0},
        {"110 pays", 110, 100.0f, 0.0f, 100.0f, 0.0f, 25, 0},
        {"128 pays", 128, 100.0f, 0.0f, 100.0f, 0.0f, 25, 0},
        {"148 pays", 148, 100.0f, 0.0f, 100.0f, 0.0f, 25, 0},
        {"116 gives a shotgun", kPoliceModel, 100.0f, 0.0f, 100.0f, 0.0f, 0, 5},
        {"117 armours to 100", 117, 100.0f, 30.0f, 100.0f, 100.0f, 0, 0},
        {"117 leaves more armour", 117, 100.0f, 150.0f, 100.0f, 150.0f, 0, 0},
        {"another model gives nothing", kCarModel, 50.0f, 30.0f, 50.0f, 30.0f, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        gPlayers[0].money = 0;
        // The weapon persists on the player between rounds, so it is emptied for the rounds count
        // to start from 0.
        mPlayer->m_aWeapons[WEAPONTYPE_SHOTGUN] = CWeapon();
        TestCar* car = Make(VEHICLE_CREATION_MISSION, c.model);
        // A ped that is not the player leaves the bonus waiting.
        CPed* other = Ped();
        car->SetDriver(other);
        car->RemoveDriver();
        EXPECT_TRUE(car->m_bFirstEntryBonus);
        // Health and armour are set again before each entry but the money is not. On the second
        // entry the first two must stay as set and the money must not grow, which shows that the
        // bonus is given once. For example, 90 + 20 is held at 100 the first time and stays 90 the
        // second.
        for (int entry = 0; entry < 2; entry++) {
            mPlayer->m_fHealth = c.health;
            mPlayer->m_fArmour = c.armour;
            car->SetDriver(mPlayer);
            EXPECT_EQ(car->m_pDriver, mPlayer);
            EXPECT_FALSE(car->m_bFirstEntryBonus);
            EXPECT_EQ(mPlayer->m_fHealth, entry == 0 ? c.wantHealth : c.health) << entry;
            EXPECT_EQ(mPlayer->m_fArmour, entry == 0 ? c.wantArmour : c.armour) << entry;
            EXPECT_EQ(gPlayers[0].money, c.money) << entry;
            EXPECT_EQ(mPlayer->m_aWeapons[WEAPONTYPE_SHOTGUN].ammoTotal, c.shotgunRounds) << entry;
            car->RemoveDriver();
            EXPECT_EQ(car->status, STATUS_ABANDONED);
            EXPECT_EQ(car->m_pDriver, nullptr);
        }
    }
}

TEST_F(VehicleTest, ADriverMadeForACarIsSeatedOnlyInRandomTraffic)
{
    // The peds made for a car take their type from this model, which is why both are expected to
    // be PEDTYPE_CIVFEMALE below.
    CModelInfoStore::AddPedModel(CPopulation::kCarPedFallbackModel)->pedType = PEDTYPE_CIVFEMALE;
    TestCar* parked = Make(VEHICLE_CREATION_PARKED);
    EXPECT_EQ(parked->SetUpDriver(), nullptr);
    CPed* existing = Ped();
    parked->SetDriver(existing);
    EXPECT_EQ(parked->SetUpDriver(), existing);

    TestCar* traffic = Make(VEHICLE_CREATION_TRAFFIC);
    traffic->m_nMaxPassengers = 2;
    traffic->m_bPassengersAnySeat = true;
    CPed* driver = traffic->SetUpDriver();
    ASSERT_NE(driver, nullptr);
    EXPECT_EQ(traffic->m_pDriver, driver);
    // A second call hands back the driver already seated and creates no other ped.
    EXPECT_EQ(traffic->SetUpDriver(), driver);  // made once
    CPed* passenger = traffic->SetUpPassenger(1);
    ASSERT_NE(passenger, nullptr);
    EXPECT_EQ(traffic->m_apPassengers[1], passenger);
    EXPECT_EQ(traffic->m_nPassengerCount, 1);
    EXPECT_EQ(traffic->SetUpPassenger(1), passenger);
    EXPECT_EQ(traffic->SetUpPassenger(2), nullptr);  // past the model's seats
    for (CPed* ped : {driver, passenger}) {
        EXPECT_EQ(ped->m_nPedType, PEDTYPE_CIVFEMALE);
        EXPECT_EQ(ped->m_nPedState, PED_DRIVING);
        EXPECT_TRUE(ped->m_bInVehicle);
        EXPECT_EQ(ped->m_pVehicle, traffic);
        EXPECT_FALSE(ped->TestPedFlag(PEDFLAG_C2));  // not drawn seated: any seat
        EXPECT_EQ(ped->matrix.position, traffic->matrix.position);
    }
    // Watched both ways: the car deleted, the peds (which go with it) no longer point at it.
    Forget(traffic);
    delete traffic;
    for (CPed* ped : {driver, passenger}) {
        EXPECT_EQ(ped->m_pVehicle, nullptr);
        EXPECT_TRUE(ped->flags.removeOnUpdate);
        // The vehicle made these peds, not Ped, so nobody owns them yet. They are taken out of the
        // world and then put on the list that the tear-down deletes.
        CWorld::RemoveEntity(ped);
        mPeds.push_back(ped);
    }
}

TEST_F(VehicleTest, APassengerMovesToAFreeSeatSoThatADoorComesFree)
{
    // Seats 0, 1 and 2 as three letters: the ped in each, '-' for a free seat.
    const struct
    {
        // Seat 0 goes with door 11, seat 1 with door 16 and seat 2 with door 12. Seat 1 is tried
        // first, then seat 2, then seat 0, so in "CA-" it is A who moves, and in "C-B" it is B. A
        // seat whose door is in use is not a target.
        const char* seats;
        uint8_t maxPassengers;
        uint8_t entering;            // doors in use by peds getting in: 2 door 16, 4 door 11, 8 door 12
        std::set<int32_t> blocked;   // doors whose way out is blocked
        bool moved;
        const char* after;
        // The doors are cleared to 0 before the call, so 0 means that nobody was moved.
        int16_t door;  // the moved ped's new door
    } cases[] = {
        {"-A-", 3, 0, {}, true, "--A", 12},
        {"-AB", 3, 0, {}, true, "A-B", 11},
        {"-A-", 3, 8, {}, true, "A--", 11},
        {"-A-", 3, 8 | 4, {}, false, "-A-", 0},
        {"-A-", 3, 2, {}, false, "-A-", 0},       // its own door in use: seat 1 does not move
        {"-A-", 3, 0, {16}, false, "-A-", 0},     // its way out blocked
        {"CA-", 3, 0, {}, true, "C-A", 12},
        {"C-B", 3, 0, {}, true, "CB-", 16},
        {"C-B", 3, 0, {12}, true, "-CB", 16},     // seat 2 cannot get out: seat 0 moves
        {"C--", 3, 2, {}, true, "--C", 12},
        {"CAB", 3, 0, {}, false, "CAB", 0},       // full
        {"-A-", 2, 0, {}, true, "A--", 11},       // seat 2 is past the model's seats
        {"A--", 1, 0, {}, false, "A--", 0},       // full at one seat
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.seats << " of " << int(c.maxPassengers) << " entering "
                                        << int(c.entering));
        TestCar* car = Make();
        car->m_nMaxPassengers = c.maxPassengers;
        car->m_nDoorsInUseEntering = c.entering;
        gSeen.blockedExits = c.blocked;
        CPed* peds[3] = {};
        for (int seat = 0; seat < 3; seat++) {
            if (c.seats[seat] == '-')
                continue;
            peds[seat] = Ped();
            peds[seat]->m_nVehicleDoor = 0;
            // The slots are filled directly so that the layout is exactly the row's, without
            // boarding effects or a search for a free seat.
            car->m_apPassengers[seat] = peds[seat];
            car->m_nPassengerCount++;
        }
        EXPECT_EQ(car->MovePassengerToFreeSeat(), c.moved);
        // Turns the seats back into letters by comparing pointers, so the outcome can be checked
        // against the row as one string.
        std::string after;
        for (int seat = 0; seat < 3; seat++) {
            char letter = '-';
            for (int from = 0; from < 3; from++) {
                if (peds[from] && car->m_apPassengers[seat] == peds[from])
                    letter = c.seats[from];
            }
            after += letter;
        }
        EXPECT_EQ(after, c.after);
        int16_t door = 0;
        for (CPed* ped : peds) {
            if (ped && ped->m_nVehicleDoor != 0)
                door = ped->m_nVehicleDoor;
        }
        EXPECT_EQ(door, c.door);
        // All eight slots are emptied, not just the three in use, so that the tear-down deletes
        // the car without occupants.
        for (CPed*& seat : car->m_apPassengers)
            seat = nullptr;
        car->m_nPassengerCount = 0;
    }
}

// ---- tests of the vehicle -----------------------------------------------------------------------

TEST_F(VehicleTest, ThePoseTestsTellTheRoofFromTheSide)
{
    const struct
    {
        const char* what;
        CVector right, up;
        CVector moveSpeed, turnSpeed;
        // The last two columns differ in how much movement they allow. A speed of 0.1 or a turn of
        // 0.02 still passes as still, but not as at rest, while 0.3 fails both. Lying on the side
        // fails the third test even without any movement.
        bool upsideDown, onItsSide, stillNotOnSide, atRest;
    } cases[] = {
        {"upright and still", {1, 0, 0}, {0, 0, 1}, {}, {}, false, false, true, true},
        {"on its roof and still", {-1, 0, 0}, {0, 0, -1}, {}, {}, true, false, true, true},
        {"on its side and still", {0, 0, 1}, {-1, 0, 0}, {}, {}, false, true, false, true},
        {"on its roof, rolling", {-1, 0, 0}, {0, 0, -1}, {0.3f, 0, 0}, {}, true, false, false, false},
        {"upright, turning", {1, 0, 0}, {0, 0, 1}, {}, {0, 0, 0.02f}, false, false, true, false},
        {"upright, moving a little", {1, 0, 0}, {0, 0, 1}, {0.1f, 0, 0}, {}, false, false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestCar* car = Make();
        car->matrix.GetRight() = c.right;
        car->matrix.GetUp() = c.up;
        // The axes must stay at right angles and keep their handedness. For the upright pose
        // (0,0,1) x (1,0,0) gives (0,1,0), the usual forward axis.
        car->matrix.GetForward() = CrossProduct(c.up, c.right);
        car->moveSpeed = c.moveSpeed;
        car->turnSpeed = c.turnSpeed;
        EXPECT_EQ(car->IsUpsideDown(), c.upsideDown);
        EXPECT_EQ(car->IsOnItsSide(), c.onItsSide);
        EXPECT_EQ(car->IsStillNotOnSide(), c.stillNotOnSide);
        EXPECT_EQ(car->IsAtRest(), c.atRest);
    }
}

TEST_F(VehicleTest, APointIsWithinTheVehiclesBoxInItsOwnAxes)
{
    TestCar* car = Make();  // box -1..1, -2..2, -0.5..1
    // After a quarter turn the length of 2 lies along the world's x axis and the half width of 1
    // along y. A point 1.5 away on x is therefore inside and one 1.5 away on y is outside, until a
    // margin of 0.6 widens the half width to 1.6.
    car->matrix.SetRotateZ(3.14159265f / 2.0f);  // its forward axis along -x
    car->matrix.position = CVector(10.0f, 0.0f, 0.0f);
    const struct
    {
        CVector point;
        float margin;
        bool within;
    } cases[] = {
        {{8.5f, 0.0f, 0.0f}, 0.0f, true},    // 1.5 ahead
        {{10.0f, 1.5f, 0.0f}, 0.0f, false},  // 1.5 to its side
        {{10.0f, 1.5f, 0.0f}, 0.6f, true},
        {{10.0f, 0.0f, 1.0f}, 0.0f, true},   // on the box's top
        {{10.0f, 0.0f, -0.5f}, 0.0f, false}, // on its bottom: not above it
    };
    for (const auto& c : cases)
        EXPECT_EQ(car->IsPointWithinBox(c.point.x, c.point.y, c.point.z, c.margin), c.within)
            << c.point.x << " " << c.point.y << " " << c.point.z << " margin " << c.margin;
}

TEST_F(VehicleTest, TheModelTestsAndTheDoorLock)
{
    // The whole range is tried so that a siren on any other model in it fails as well.
    for (int32_t model = 90; model < 160; model++) {
        const bool siren = model == 97 || model == 106 || model == 107 || model == 113 || model == 116 ||
                           model == 117 || model == 120;
        EXPECT_EQ(CVehicle::UsesSiren(model), siren) << model;
    }
    TestCar* police = Make(VEHICLE_CREATION_MISSION, kPoliceModel);
    EXPECT_TRUE(police->IsLawEnforcementModel());
    TestCar* car = Make();
    EXPECT_FALSE(car->IsLawEnforcementModel());
    EXPECT_FALSE(car->IsPlainCarWithDriverOnly());
    car->SetDriver(Ped());
    EXPECT_TRUE(car->IsPlainCarWithDriverOnly());
    police->SetDriver(Ped());
    EXPECT_FALSE(police->IsPlainCarWithDriverOnly());

    // The law officer count follows the bit's changes only.
    car->SetLawOfficerAboard(true);
    // The repeated call changes nothing, so the count must be 1. Counting calls instead of changes
    // would give 2, and the single false below could not bring it back to 0.
    car->SetLawOfficerAboard(true);
    EXPECT_EQ(CTraffic::lawCount, 1);
    car->SetLawOfficerAboard(false);
    EXPECT_EQ(CTraffic::lawCount, 0);

    const struct
    {
        int32_t lock;
        // State 1 lets both in and state 3 shuts out the player but not other peds; 2, 4 and 5
        // shut out both.
        bool civilian, player;
    } locks[] = {{1, true, true}, {2, false, false}, {3, true, false}, {4, false, false}, {5, false, false}};
    CPed* civilian = Ped();
    for (const auto& l : locks) {
        car->m_nDoorLock = l.lock;
        EXPECT_EQ(car->CanPedEnter(civilian), l.civilian) << l.lock;
        EXPECT_EQ(car->CanPedEnter(mPlayer), l.player) << l.lock;
    }
}

// ---- the driving state ------------------------------------------------------------------------

TEST_F(VehicleTest, TheLanesOfAOneWayRoadStraddleItsMiddleLine)
{
    const struct
    {
        int8_t lanesA, lanesB, lane;
        // Lanes are 5 wide. With lanes both ways, lane n lies at 2.5 + 5n from the middle, so lane
        // 1 is at 7.5. On a one-way road the lanes are centred: three start at -5, two at -2.5,
        // and a single one lies at 0.
        float offset;
    } cases[] = {
        {0, 3, 0, -5.0f}, {0, 3, 1, 0.0f}, {0, 3, 2, 5.0f}, {3, 0, 0, -5.0f},
        {2, 2, 0, 2.5f},  {2, 2, 1, 7.5f}, {1, 0, 0, 0.0f}, {0, 2, 0, -2.5f},
    };
    for (const auto& c : cases) {
        CRoadLink link;
        link.lanesA = c.lanesA;
        link.lanesB = c.lanesB;
        EXPECT_FLOAT_EQ(CAutoDriver::LaneOffset(link, c.lane), c.offset)
            << int(c.lanesA) << "/" << int(c.lanesB) << " lane " << int(c.lane);
    }

    // The lane's point lies to the right of the travel direction, whichever way the car goes.
    CRoadLink link;
    link.x = 10.0f;
    link.y = 20.0f;
    link.directionX = 0.0f;
    link.directionY = 1.0f;
    link.lanesA = 2;
    link.lanesB = 1;
    // Going along +y, right is +x, and lane 1 of a two-way road is 7.5 out: 10 + 7.5 = 17.5.
    const CVector2D along = CAutoDriver::LanePosition(link, 1, 1);
    EXPECT_FLOAT_EQ(along.x, 17.5f);
    EXPECT_FLOAT_EQ(along.y, 20.0f);
    // Going the other way, right is -x, and lane 0 is 2.5 out: 10 - 2.5 = 7.5.
    const CVector2D against = CAutoDriver::LanePosition(link, -1, 0);
    EXPECT_FLOAT_EQ(against.x, 7.5f);
    EXPECT_FLOAT_EQ(against.y, 20.0f);

    EXPECT_EQ(CAutoDriver::LinkDirection(3, 5), -1);
    EXPECT_EQ(CAutoDriver::LinkDirection(5, 3), 1);
    // lanesA counts the lanes for direction 1 and lanesB those for -1.
    EXPECT_EQ(CAutoDriver::LanesInDirection(link, 1), 2);
    EXPECT_EQ(CAutoDriver::LanesInDirection(link, -1), 1);
}

TEST_F(VehicleTest, ADeletedTargetLeavesTheDrivingStateWithoutOne)
{
    TestCar* chaser = Make();
    // Not made through Make, since the test deletes it.
    auto* target = new TestCar(kCarModel, VEHICLE_CREATION_MISSION);
    chaser->m_autoDriver.SetTarget(target);
    EXPECT_EQ(chaser->m_autoDriver.m_pTarget, target);
    delete target;
    EXPECT_EQ(chaser->m_autoDriver.m_pTarget, nullptr);

    // A new target replaces the old one: deleting the old one leaves the new.
    auto* first = new TestCar(kCarModel, VEHICLE_CREATION_MISSION);
    auto* second = new TestCar(kCarModel, VEHICLE_CREATION_MISSION);
    chaser->m_autoDriver.SetTarget(first);
    chaser->m_autoDriver.SetTarget(second);
    // Works only if SetTarget dropped the watch on the old target. Were it still registered, this
    // delete would clear the pointer although it already names the second car.
    delete first;
    EXPECT_EQ(chaser->m_autoDriver.m_pTarget, second);
    delete second;
    EXPECT_EQ(chaser->m_autoDriver.m_pTarget, nullptr);
}

}  // namespace
