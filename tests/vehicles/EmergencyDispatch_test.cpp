// The emergency dispatch on a road graph of two roads crossing the circle of 120 round the player
// (north, on its own, and south, joined to a node at y -60): what calls an ambulance or a fire
// engine, the models it waits for, how often and how many, where the vehicle starts (the fifth
// search never used) and how it sets off; the crews of law cars and emergency vehicles and their
// leaving.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "core/Pools.h"
#include "core/Random.h"
#include "core/Timer.h"
#include "gameplay/Fires.h"
#include "loading/ModelStreamer.h"
#include "peds/InjuredPeds.h"
#include "peds/PolicePed.h"
#include "peds/Population.h"
#include "support/TraceCapture.h"
#include "vehicles/Boat.h"
#include "vehicles/PathGraph.h"
#include "vehicles/RoadWorld.h"
#include "vehicles/Train.h"
#include "vehicles/VehicleAI.h"

namespace {

// Sets up a small world in which the dispatch can act at once: a floor, two roads, a player at the
// centre of the circle, loaded models and a fixed clock. The tests then change one condition, call
// the dispatch and look in the vehicle pool for what it made. Those vehicles and crews are not in
// the fixture's own lists, which is how RemoveMade tells them apart and clears them between cases
// and at the end.
class DispatchTest : public test::RoadWorld
{
protected:
    static constexpr int32_t kBigFloorModel = 701;
    static constexpr int32_t kAmbulance = 106;
    static constexpr int32_t kFireEngine = 97;

    void SetUp() override
    {
        RoadWorld::SetUp();
        // A fatal failure in the base set-up returns only from that function, so it has to be
        // asked for here before its world is used.
        if (HasFatalFailure())
            return;
        // The floor has to reach beyond the circle of 120, where the vehicles start, yet end
        // before x 500, which one test uses as a place without ground.
        DeclareFloorModel(kBigFloorModel, 200.0f);
        Keep(Add(new CBuilding(), kBigFloorModel, CVector()));
        for (int32_t id : {kFireEngine, 107, 117, 123})
            DeclareCarModel(id);
        // Models 106, 116 and 122 are not declared here, so they must already exist as vehicle
        // models when this loop writes to them.
        for (int32_t id : {kAmbulance, kFireEngine, 107, 116, 117, 122, 123})
            static_cast<CVehicleModelInfo*>(CModelInfoStore::GetModelInfo(id))->doorCount = 4;
        CModelStreamer::Init();
        CInjuredPeds::Init();
        CFires::Init();
        test::RoadGraph graph;
        const int northIn = graph.Node(CVector(0.0f, 100.0f, 0.0f));
        const int northOut = graph.Node(CVector(0.0f, 140.0f, 0.0f));
        const int southEnd = graph.Node(CVector(0.0f, -60.0f, 0.0f));
        const int southIn = graph.Node(CVector(0.0f, -100.0f, 0.0f));
        const int southOut = graph.Node(CVector(0.0f, -140.0f, 0.0f));
        // This road crosses the circle at (0, 120) and joins no other, so no route leads from it
        // to the southern nodes.
        graph.Two(northIn, northOut, 1);
        graph.Two(southEnd, southIn, 1);
        // This road crosses at (0, -120), and through the node at y -100 it leads on to y -60,
        // inside the circle.
        graph.Two(southIn, southOut, 1);
        Lay(graph);
        mPlayer = Player(CVector(0.0f, 0.0f, 1.0f));
        CWorld::AddEntity(mPlayer);
        LoadModels(true);
        CTimer::timeInMilliseconds = kNow;
    }
    void TearDown() override
    {
        // Comes first, while the pools and the world that the made vehicles and crews belong to
        // are still there.
        RemoveMade();
        CFires::Shutdown();
        CInjuredPeds::Shutdown();
        CModelStreamer::Init();
        CModelStreamer::Shutdown();
        RoadWorld::TearDown();
    }
    // The vehicles the dispatch made, with their crews.
    void RemoveMade()
    {
        CPools::CVehiclePool* vehicles = CPools::GetVehiclePool();
        // The pool is tested in the loop condition, so nothing happens when there is none.
        for (int32_t i = 0; vehicles && i < vehicles->GetSize(); i++) {
            CVehicle* vehicle = vehicles->GetSlot(i);
            // Cars listed in mCars belong to the fixture and are left alone; anything else in the
            // pool is taken as made by the code under test.
            if (vehicle && std::find(mCars.begin(), mCars.end(), vehicle) == mCars.end()) {
                // The vehicle leaves the world before it is deleted, so the world keeps no pointer
                // to it.
                CWorld::RemoveEntity(vehicle);
                delete vehicle;
            }
        }
        CPools::CPedPool* peds = CPools::GetPedPool();
        // The crews are peds of their own in the pool, so they are still found here after their
        // vehicles have gone.
        for (int32_t i = 0; peds && i < peds->GetSize(); i++) {
            CPed* ped = peds->GetSlot(i);
            if (ped && std::find(mMade.begin(), mMade.end(), ped) == mMade.end())
                CPopulation::RemovePed(ped);
        }
    }
    static void LoadModels(bool loaded)
    {
        // The load state is written straight into the records, with no streaming: the two
        // vehicles, and models 5 and 6 for their crews.
        for (int32_t model : {kAmbulance, 5, kFireEngine, 6})
            CModelStreamer::records[model].loadState = loaded ? STREAMSTATE_LOADED : STREAMSTATE_NOT_LOADED;
    }
    // A dead body listed among the injured peds.
    CPed* Injured(const CVector& at)
    {
        CPed* ped = Civilian(at);
        CWorld::AddEntity(ped);
        // The health is taken away before the ped is listed, so it enters the list as a dead body.
        ped->m_fHealth = 0.0f;
        ped->SetPedFlag(PEDFLAG_G1);
        CInjuredPeds::AddPed(ped);
        return ped;
    }
    // Looks through the pool and not the world, so it also finds a vehicle that was constructed
    // but never added to the world.
    static std::vector<CVehicle*> OfModel(int32_t model)
    {
        std::vector<CVehicle*> found;
        CPools::CVehiclePool* vehicles = CPools::GetVehiclePool();
        for (int32_t i = 0; i < vehicles->GetSize(); i++)
            if (CVehicle* vehicle = vehicles->GetSlot(i); vehicle && vehicle->modelIndex == model)
                found.push_back(vehicle);
        return found;
    }

    CPlayerPed* mPlayer = nullptr;
};

TEST_F(DispatchTest, InjuredPedsNearThePlayerCallAnAmbulance)
{
    struct Case
    {
        const char* what;
        int bodies;        // at (5, 0) and then (5, 40), (5, 80)...
        int32_t wanted;
        // The wait has to be longer than 30 s: 30000 is still refused, 40000 is enough.
        uint32_t sinceLast;  // ms since the last ambulance
        int onDutyBefore;
        // This limit is apart from the one on duty: a single ambulance on duty stops the call, but
        // of ambulances merely present it takes two.
        int ambulancesBefore;  // already in the world
        bool sends;
    };
    // Each case after the first differs from it in one value, so a refusal can be traced to that
    // condition alone.
    const Case cases[] = {
        {"two bodies, one near", 2, 0, 40000, 0, 0, true},
        {"one body", 1, 0, 40000, 0, 0, false},
        {"wanted level 4", 2, 4, 40000, 0, 0, false},
        {"wanted level 3", 2, 3, 40000, 0, 0, true},
        {"30 s since the last", 2, 0, 30000, 0, 0, false},
        {"one on duty", 2, 0, 40000, 1, 0, false},
        {"two in the world", 2, 0, 40000, 0, 2, false},
        {"one in the world", 2, 0, 40000, 0, 1, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        RemoveMade();
        // Empties the list, so the bodies of earlier cases no longer count.
        CInjuredPeds::Init();
        CTraffic::ambulancesOnDuty = k.onDutyBefore;
        CTraffic::lastAmbulanceTime = kNow - k.sinceLast;
        mPlayer->m_Wanted.level = k.wanted;
        for (int b = 0; b < k.bodies; b++)
            Injured(CVector(5.0f, float(b) * 40.0f, 0.5f));
        std::vector<CCar*> before;
        // These are constructed but not added to the world, and still count towards the limit of
        // two.
        for (int a = 0; a < k.ambulancesBefore; a++)
            before.push_back(new CCar(kAmbulance, VEHICLE_CREATION_MISSION));
        test::TraceCapture traces;
        CTraffic::DispatchEmergencyServices();
        // Taken while the earlier ambulances still exist, so it lists them too. Once they are
        // deleted below, only its size may be used.
        const std::vector<CVehicle*> made = OfModel(kAmbulance);
        for (CCar* car : before)
            delete car;
        ASSERT_EQ(int(made.size()), k.ambulancesBefore + (k.sends ? 1 : 0));
        EXPECT_EQ(traces.HasTrace("CREATED EMERGENCY VEHICLE\n"), k.sends);
        if (!k.sends) {
            // A refused call must not restart the wait.
            EXPECT_EQ(CTraffic::lastAmbulanceTime, kNow - k.sinceLast);
            continue;
        }
        EXPECT_EQ(CTraffic::lastAmbulanceTime, kNow);
        EXPECT_EQ(CTraffic::ambulancesOnDuty, 1);
        // Searched afresh, as the first entry of the earlier list may be an ambulance deleted
        // since. The size check above makes sure that one is left.
        CVehicle* ambulance = OfModel(kAmbulance)[0];
        EXPECT_TRUE(ambulance->m_bAmbulanceOnDuty);
        EXPECT_EQ(ambulance->m_bSirenOrAlarm, 1);
        EXPECT_EQ(ambulance->status, STATUS_PHYSICS);
        EXPECT_EQ(ambulance->m_nCreationType, VEHICLE_CREATION_TRAFFIC);
        EXPECT_NE(ambulance->m_pDriver, nullptr);
        // The second crew member sits in passenger seat 1 and seat 0 stays empty; in the fire
        // engine it is the other way round.
        EXPECT_NE(ambulance->m_apPassengers[1], nullptr);
        EXPECT_EQ(ambulance->m_apPassengers[0], nullptr);
        EXPECT_EQ(ambulance->m_autoDriver.m_nCruiseSpeed, 25);
        EXPECT_EQ(ambulance->m_autoDriver.m_nDriveStyle, DRIVESTYLE_AVOID_TRAFFIC);
        CTraffic::ambulancesOnDuty = 0;
    }
}

TEST_F(DispatchTest, ThreeFiresNearThePlayerCallAFireEngine)
{
    const struct
    {
        const char* what;
        int fires;
        // From 10 the fires lie at 10, 60 and 110, so one is within 30 of the player. From 31 they
        // lie at 31, 81 and 131, and none is.
        float x;  // of the first fire; the others lie 50 further on
        bool sends;
    } cases[] = {{"three fires, one near", 3, 10.0f, true}, {"two fires", 2, 10.0f, false},
                 {"three fires, none within 30", 3, 31.0f, false}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        RemoveMade();
        CFires::Init();
        // Zero puts the last fire engine long enough ago for the wait not to matter in any case.
        CTraffic::lastFireEngineTime = 0;
        CTraffic::fireEnginesOnDuty = 0;
        for (int f = 0; f < k.fires; f++)
            CFires::StartFire(k.x + float(f) * 50.0f, 0.0f, 0.0f, 1.0f, 0);
        CTraffic::DispatchEmergencyServices();
        const std::vector<CVehicle*> made = OfModel(kFireEngine);
        ASSERT_EQ(made.size(), k.sends ? 1u : 0u);
        if (k.sends) {
            EXPECT_TRUE(made[0]->m_bFireTruckOnDuty);
            EXPECT_EQ(CTraffic::fireEnginesOnDuty, 1);
            EXPECT_NE(made[0]->m_pDriver, nullptr);
            EXPECT_NE(made[0]->m_apPassengers[0], nullptr);
            EXPECT_EQ(made[0]->m_apPassengers[1], nullptr);
            EXPECT_EQ(CTraffic::lastFireEngineTime, kNow);
        }
    }
}

TEST_F(DispatchTest, TheFirstCallOnlyAsksForTheModels)
{
    LoadModels(false);
    // Set by hand, so that the first call can be seen to clear it.
    CModelStreamer::records[5].flags = STREAMFLAGS_GAME_KEEP;
    Injured(CVector(5.0f, 0.0f, 0.5f));
    // One body: the medic's keep goes while the ambulance is not loaded.
    CTraffic::DispatchEmergencyServices();
    EXPECT_EQ(CModelStreamer::records[5].flags & STREAMFLAGS_GAME_KEEP, 0);
    // With the second body the call is due, but with the models absent it ends in requests for the
    // ambulance and the medic, the latter marked to be kept.
    Injured(CVector(5.0f, 40.0f, 0.5f));
    CTraffic::DispatchEmergencyServices();
    EXPECT_TRUE(OfModel(kAmbulance).empty());
    EXPECT_EQ(CModelStreamer::records[kAmbulance].loadState, STREAMSTATE_REQUESTED);
    EXPECT_EQ(CModelStreamer::records[5].loadState, STREAMSTATE_REQUESTED);
    EXPECT_NE(CModelStreamer::records[5].flags & STREAMFLAGS_GAME_KEEP, 0);
    // Asking for models does not count as sending, so the wait has not begun.
    EXPECT_EQ(CTraffic::lastAmbulanceTime, 0u);
    LoadModels(true);
    // About 4 s, far less than the wait of 30 s: had the request been stamped as a sending, the
    // next call would be refused.
    CTimer::timeInMilliseconds += 4096;
    CTraffic::DispatchEmergencyServices();
    EXPECT_EQ(OfModel(kAmbulance).size(), 1u);
}

TEST_F(DispatchTest, TheVehicleStartsOnAFreeRoadOfTheFirstFourSearches)
{
    // A ped on the northern road's crossing of the circle: each search finds the north or the
    // south point at random. The searches' own random numbers tell which seeds give which
    // succession of points.
    CPed* blocker = Civilian(CVector(0.0f, 120.0f, 1.0f));
    CWorld::AddEntity(blocker);
    // Replays the searches from the seed and returns the number, from 0, of the first that gives
    // the free southern point, or 5 if none does. It has to make the same search with the same
    // arguments as the dispatch, or the two would draw different random numbers.
    const auto firstFree = [](uint32_t seed) {
        SeedRandomNumber(seed);
        for (int search = 0; search < 5; search++) {
            CVector point;
            int32_t a = 0, b = 0;
            float f = 0.0f;
            if (CPathGraph::FindRandomCarNodeInBand(0.0f, 0.0f, 0.707f, 0.707f, 120.0f, -1.0f, true, &point, &a, &b,
                                                    &f, false) &&
                point.y < 0.0f)
                return search;
        }
        return 5;
    };
    // 0 and 3 are the first and the last search that count. With 4 only the fifth finds the free
    // point and with 5 none does, so neither makes a vehicle.
    for (const int wanted : {0, 3, 4, 5}) {
        SCOPED_TRACE(wanted);
        uint32_t seed = 1;
        while (seed < 100000 && firstFree(seed) != wanted)
            seed++;
        // Stops the test if no seed was found, as the checks below would then run on a wrong
        // succession.
        ASSERT_LT(seed, 100000u);
        RemoveMade();
        CTraffic::ambulancesOnDuty = 0;
        // Seeded again, because the replay has used up the numbers, and right before the call, so
        // that nothing else draws in between.
        SeedRandomNumber(seed);
        // The target is the node at y -60, so a vehicle starting at y -120 has to face along +y
        // and has a route to follow.
        const bool made = CTraffic::CreateEmergencyVehicle(kAmbulance, 0.0f, -60.0f, 0.0f);
        EXPECT_EQ(made, wanted < 4);
        EXPECT_EQ(OfModel(kAmbulance).size(), made ? 1u : 0u);
        EXPECT_EQ(CTraffic::ambulancesOnDuty, made ? 1 : 0);
        if (made) {
            CVehicle* car = OfModel(kAmbulance)[0];
            EXPECT_NEAR(car->matrix.position.y, -120.0f, 1e-3f);
            // The nodes lie at height 0, so this height comes from the floor and the model's box,
            // not from the road.
            EXPECT_NEAR(car->matrix.position.z, kRideHeight, 1e-3f) << "on the floor by its box";
            EXPECT_NEAR(car->matrix.forward.y, 1.0f, 1e-4f) << "facing the target";
            EXPECT_NEAR(car->matrix.right.x, 1.0f, 1e-4f);
            EXPECT_EQ(car->m_autoDriver.m_nMission, MISSION_GOTO_ROUTE);
        }
    }
}

TEST_F(DispatchTest, AVehicleWithoutARouteDrivesStraightAtItsTarget)
{
    // The southern road leads nowhere near (0, 120); the northern one would.
    CPed* blocker = Civilian(CVector(0.0f, 120.0f, 1.0f));
    CWorld::AddEntity(blocker);
    // A call makes nothing when its four searches all give the blocked northern point, so it is
    // repeated until one vehicle is there, 20 times at most.
    for (int tries = 0; tries < 20 && OfModel(kAmbulance).empty(); tries++)
        CTraffic::CreateEmergencyVehicle(kAmbulance, 0.0f, 100.0f, 0.0f);
    ASSERT_EQ(OfModel(kAmbulance).size(), 1u);
    EXPECT_EQ(OfModel(kAmbulance)[0]->m_autoDriver.m_nMission, MISSION_GOTO_DIRECT);
    EXPECT_NEAR(OfModel(kAmbulance)[0]->matrix.position.y, -120.0f, 1e-3f);
}

TEST_F(DispatchTest, NoGroundOrNoRoomInThePoolSendsNothing)
{
    // Far off the floor: a graph whose roads cross the circle round a player standing beyond it.
    mPlayer->matrix.position = CVector(500.0f, 0.0f, 1.0f);
    test::RoadGraph graph;
    const int a = graph.Node(CVector(500.0f, 100.0f, 0.0f));
    const int b = graph.Node(CVector(500.0f, 140.0f, 0.0f));
    graph.Two(a, b, 1);
    Lay(graph);
    EXPECT_FALSE(CTraffic::CreateEmergencyVehicle(kAmbulance, 500.0f, 0.0f, 0.0f));
    EXPECT_TRUE(OfModel(kAmbulance).empty());
    EXPECT_EQ(CTraffic::ambulancesOnDuty, 0);

    // Back over the floor with a free road, so that now only the full pool can stop the vehicle.
    mPlayer->matrix.position = CVector(0.0f, 0.0f, 1.0f);
    test::RoadGraph near;
    const int c = near.Node(CVector(0.0f, 100.0f, 0.0f));
    const int d = near.Node(CVector(0.0f, 140.0f, 0.0f));
    near.Two(c, d, 1);
    Lay(near);
    std::vector<CCar*> filling;
    // Ends because `new` gives null for a vehicle once the pool is full.
    while (auto* car = new CCar(kCarModel, VEHICLE_CREATION_MISSION))
        filling.push_back(car);
    EXPECT_FALSE(CTraffic::CreateEmergencyVehicle(kAmbulance, 0.0f, 0.0f, 0.0f));
    EXPECT_EQ(CTraffic::ambulancesOnDuty, 0);
    for (CCar* car : filling)
        delete car;
}

TEST_F(DispatchTest, LawCarsGetTheirCrewsOnce)
{
    const struct
    {
        int32_t model;
        int32_t wanted;
        // Passenger seats 0 to 2. Models 116 and 122 get one passenger at level 2 and 116 has none
        // at level 1, while 107 and 117 are filled even at 0 and 1. The plain car gets no driver
        // either.
        bool passengers[3];
    } cases[] = {{116, 1, {false, false, false}}, {116, 2, {true, false, false}}, {122, 2, {true, false, false}},
                 {107, 0, {true, true, true}},    {117, 1, {true, true, true}},   {kCarModel, 5, {false, false, false}}};
    for (const auto& k : cases) {
        // Model and level in one number: 1162 is model 116 at level 2.
        SCOPED_TRACE(k.model * 10 + k.wanted);
        mPlayer->m_Wanted.level = k.wanted;
        CCar* car = MakeCar(CVector(20.0f, 0.0f, 1.0f), 0.0f, STATUS_PHYSICS, k.model, VEHICLE_CREATION_TRAFFIC);
        CVehicleAI::SetUpLawCrew(car);
        EXPECT_EQ(car->m_pDriver != nullptr, k.model != kCarModel);
        for (int seat = 0; seat < 3; seat++)
            EXPECT_EQ(car->m_apPassengers[seat] != nullptr, k.passengers[seat]) << seat;
        CPed* driver = car->m_pDriver;
        // At level 6 a second crewing would show: model 116, crewed at level 1 without a
        // passenger, would now gain one.
        mPlayer->m_Wanted.level = 6;
        CVehicleAI::SetUpLawCrew(car);
        EXPECT_EQ(car->m_pDriver, driver) << "the second call does nothing";
        if (k.model == 116) {
            EXPECT_EQ(car->m_apPassengers[0] != nullptr, k.passengers[0]);
        }
        RemoveMade();
    }
}

TEST_F(DispatchTest, ACrewLeavesItsVehicle)
{
    CCar* ambulance = MakeCar(CVector(20.0f, 0.0f, 1.0f), 0.0f, STATUS_PHYSICS, kAmbulance, VEHICLE_CREATION_TRAFFIC);
    CVehicleAI::SetUpCrewDriverAndSeat1(ambulance);
    // Both have to be there before the loop below reads through their pointers.
    ASSERT_NE(ambulance->m_pDriver, nullptr);
    ASSERT_NE(ambulance->m_apPassengers[1], nullptr);
    CVehicleAI::CrewLeaveVehicle(ambulance);
    // The crew is still reached through the seats after the call: it only gives them the objective
    // to leave and does not take them out at once.
    for (CPed* ped : {ambulance->m_pDriver, ambulance->m_apPassengers[1]}) {
        EXPECT_EQ(ped->m_nObjective, OBJ_LEAVE_VEHICLE);
        EXPECT_EQ(ped->m_pObjectiveVehicle, ambulance);
    }
}

}  // namespace
