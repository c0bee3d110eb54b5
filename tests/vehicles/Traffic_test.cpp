// Random traffic on a ring-shaped road graph around the player: how many cars the counts allow,
// the initial fill, the police and the zone's choice, roads without lanes, the kept vehicles, the
// removal of far, stuck and wrecked vehicles, and the model choices of the classes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "camera/Camera.h"
#include "core/Pools.h"
#include "core/Random.h"
#include "core/Timer.h"
#include "loading/ModelStreamer.h"
#include "peds/Gangs.h"
#include "peds/PolicePed.h"
#include "peds/Population.h"
#include "render/KitHelpers.h"
#include "support/TraceCapture.h"
#include "vehicles/CarGenerator.h"
#include "vehicles/RoadWorld.h"
#include "vehicles/Train.h"
#include "vehicles/VehicleAI.h"
#include "world/ZoneSet.h"

namespace {

// What the test's camera does.
struct TrafficCamera
{
    CVector forward = CVector(0.0f, 1.0f, 0.0f);
    bool lookingAround = false;
    int32_t lookDirection = CTrafficLinks::kLookAhead;
    bool cutscene = false;

    static TrafficCamera& Get()
    {
        static TrafficCamera camera;
        return camera;
    }
};

class TrafficTest : public test::RoadWorld
{
protected:
    static constexpr int32_t kBigFloorModel = 701;
    static constexpr int kSpokes = 16;
    static constexpr float kInner = 20.0f, kMiddle = 80.0f, kOuter = 160.0f;

    void SetUp() override
    {
        RoadWorld::SetUp();
        if (HasFatalFailure())
            return;
        // The traffic's tries roll random numbers: every test starts from the program's first
        // state, not from whatever the tests before it left.
        SeedRandomNumber(kRandomStartSeed);
        CCarGenerator::InitAll();  // the forced countdown a game before may have left running
        CZoneSet::Init();
        SetShares(1000, 1000);  // every choice class 0
        CPopulation::copCount = 0;
        DeclareFloorModel(kBigFloorModel, 200.0f);
        Keep(Add(new CBuilding(), kBigFloorModel, CVector()));
        for (int32_t model : {kCarModel, 116})
            CModelStreamer::records[model].loadState = STREAMSTATE_LOADED;
        for (int32_t c = 0; c < CTraffic::kNumClasses; c++)
            CTraffic::AddModelToClass(kCarModel, c);
        TheCamera.Init();
        mOldFieldOfView = GetFieldOfView();
        SetFieldOfView(70.0f);
        TheCamera.matrix.SetScale(1.0f);  // at the origin, looking along +y
        TheCamera.CalculateViewFrustum();
        TrafficCamera::Get() = TrafficCamera();
        CTrafficLinks links;
        links.getCameraForward = [] { return TrafficCamera::Get().forward; };
        links.isCameraLookingAround = [] { return TrafficCamera::Get().lookingAround; };
        links.getCameraLookDirection = [] { return TrafficCamera::Get().lookDirection; };
        links.isCutsceneRunning = [] { return TrafficCamera::Get().cutscene; };
        links.isSphereVisible = [](const CVector& centre, float radius) {
            return TheCamera.IsSphereVisible(centre, radius);
        };
        CTraffic::SetLinks(links);
        mPlayer = Player(CVector(0.0f, 0.0f, 1.0f));
        CTimer::frameCounter = 0;
    }
    void TearDown() override
    {
        ClearTraffic();
        CTraffic::SetLinks(CTrafficLinks{});
        SetFieldOfView(mOldFieldOfView);
        TheCamera.Init();
        TheCamera.CalculateViewFrustum();
        CModelStreamer::Init();
        CModelStreamer::Shutdown();
        CCarGenerator::ShutdownAll();
        CZoneSet::Shutdown();
        RoadWorld::TearDown();
    }
    // The cars traffic made, and the people it put in them.
    void ClearTraffic()
    {
        if (CPools::CVehiclePool* vehicles = CPools::GetVehiclePool()) {
            for (int32_t i = 0; i < vehicles->GetSize(); i++) {
                CVehicle* vehicle = vehicles->GetSlot(i);
                if (vehicle && !Made(vehicle)) {
                    CWorld::RemoveEntity(vehicle);
                    delete vehicle;
                }
            }
        }
        if (CPools::CPedPool* peds = CPools::GetPedPool()) {
            for (int32_t i = 0; i < peds->GetSize(); i++) {
                CPed* ped = peds->GetSlot(i);
                if (ped && std::find(mMade.begin(), mMade.end(), ped) == mMade.end())
                    CPopulation::RemovePed(ped);
            }
        }
    }
    bool Made(const CVehicle* vehicle) const
    {
        return std::find(mCars.begin(), mCars.end(), vehicle) != mCars.end() ||
               std::find(mMade.begin(), mMade.end(), vehicle) != mMade.end();
    }

    // The default zone's cumulative shares: the car classes below `cars`, the police below
    // `police`, the gangs below 1000 (none when `police` is 1000).
    static void SetShares(uint16_t cars, uint16_t police)
    {
        CZoneDensity& zone = CZoneSet::sDensities[0];
        zone.SetDefaults();
        zone.values[0] = 40;  // cars wanted near the player
        for (int32_t v = 1; v <= 6; v++)
            zone.values[v] = cars;
        zone.values[7] = police;
        for (int32_t v = 8; v <= 16; v++)
            zone.values[v] = 1000;
    }

    // Spokes from an inner ring (20 out) through a middle node (80) to an outer ring (160), every
    // 22.5 degrees, a unit above the floor; the lanes from the middle node out and back in.
    void LayRing(int8_t lanesOut = 1, int8_t lanesIn = 1)
    {
        test::RoadGraph graph;
        int inner[kSpokes], outer[kSpokes];
        for (int s = 0; s < kSpokes; s++) {
            const float a = 6.2831853f * float(s) / float(kSpokes);
            const CVector unit(std::cos(a), std::sin(a), 0.0f);
            inner[s] = graph.Node(unit * kInner + CVector(0.0f, 0.0f, 1.0f));
            const int middle = graph.Node(unit * kMiddle + CVector(0.0f, 0.0f, 1.0f));
            outer[s] = graph.Node(unit * kOuter + CVector(0.0f, 0.0f, 1.0f));
            graph.Two(inner[s], middle, 1);
            graph.Lanes(middle, outer[s], lanesOut, lanesIn);
        }
        for (int s = 0; s < kSpokes; s++) {
            graph.Two(inner[s], inner[(s + 1) % kSpokes], 1);
            graph.Two(outer[s], outer[(s + 1) % kSpokes], 1);
        }
        Lay(graph);
    }

    // Traffic cars in the pool.
    static std::vector<CVehicle*> TrafficCars()
    {
        std::vector<CVehicle*> cars;
        CPools::CVehiclePool* vehicles = CPools::GetVehiclePool();
        for (int32_t i = 0; i < vehicles->GetSize(); i++) {
            CVehicle* vehicle = vehicles->GetSlot(i);
            if (vehicle && vehicle->m_nCreationType == VEHICLE_CREATION_TRAFFIC)
                cars.push_back(vehicle);
        }
        return cars;
    }
    // Frames of one generation try each.
    void TryFrames(int frames)
    {
        for (int i = 0; i < frames; i++) {
            CTraffic::GenerateOneCar();
            CTimer::frameCounter++;
        }
    }
    // A car made by hand for the traffic (or the creation type), in the world, at the point.
    CCar* Parked(const CVector& at, uint8_t creation = VEHICLE_CREATION_TRAFFIC, uint8_t status = STATUS_SIMPLE)
    {
        CCar* car = MakeCar(at, 0.0f, status, kCarModel, creation);
        CWorld::AddEntity(car);
        car->m_autoDriver.m_nLastMovedTime = CTimer::timeInMilliseconds;
        return car;
    }
    static bool InPool(const CVehicle* vehicle)
    {
        CPools::CVehiclePool* vehicles = CPools::GetVehiclePool();
        for (int32_t i = 0; i < vehicles->GetSize(); i++) {
            if (vehicles->GetSlot(i) == vehicle)
                return true;
        }
        return false;
    }
    // Takes a car made by hand that the removal deleted off the fixture's list.
    void Forget(const CVehicle* vehicle) { mCars.erase(std::remove(mCars.begin(), mCars.end(), vehicle), mCars.end()); }

    CPlayerPed* mPlayer = nullptr;
    float mOldFieldOfView = 70.0f;
};

TEST_F(TrafficTest, CarsAreMadeOnlyWhileTheCountsAllowWithLawCarsCountedTwice)
{
    LayRing();
    CTraffic::maximumCars = 12;
    // 6 random cars, 3 of them with a law officer aboard, and 3 mission cars: 6 + 3 + 3 = 12.
    std::vector<CCar*> mission;
    for (int i = 0; i < 6; i++) {
        CCar* car = Parked(CVector(-60.0f + 4.0f * float(i), -150.0f, 0.5f));
        if (i < 3)
            car->SetLawOfficerAboard(true);
    }
    for (int i = 0; i < 3; i++)
        mission.push_back(Parked(CVector(60.0f + 4.0f * float(i), -150.0f, 0.5f), VEHICLE_CREATION_MISSION));
    ASSERT_EQ(CTraffic::CountedVehicles(), 12);
    TryFrames(200);
    EXPECT_EQ(CTraffic::trafficCount, 6);

    // One mission car fewer leaves room for exactly one more.
    CWorld::RemoveEntity(mission[0]);
    Forget(mission[0]);
    delete mission[0];
    TryFrames(200);
    EXPECT_EQ(CTraffic::trafficCount, 7);
    EXPECT_EQ(CTraffic::CountedVehicles(), 12);
}

TEST_F(TrafficTest, AGeneratedCarDrivesItsLaneTowardsThePlayerAsASimpleCarOnTheGround)
{
    LayRing();
    TryFrames(60);
    const std::vector<CVehicle*> cars = TrafficCars();
    ASSERT_FALSE(cars.empty());
    for (CVehicle* car : cars) {
        const CVector& at = car->matrix.position;
        const float d = std::sqrt(at.x * at.x + at.y * at.y);
        SCOPED_TRACE(d);
        EXPECT_EQ(car->status, STATUS_SIMPLE);
        EXPECT_EQ(car->m_autoDriver.m_nMission, MISSION_CRUISE);
        EXPECT_NEAR(at.z, kRideHeight, 1e-3f);  // on the floor, not at the road's height above it
        // Seen at the far edge of the view, or unseen near the player.
        if (car->InView()) {
            EXPECT_TRUE(d >= 110.0f && d <= 130.0f);
        } else {
            EXPECT_LE(d, 50.0f);
        }
        // Coming closer: the move speed points back towards the player.
        EXPECT_LT(car->moveSpeed.x * at.x + car->moveSpeed.y * at.y, 0.0f);
        const int32_t cruise = car->m_autoDriver.m_nCruiseSpeed;
        EXPECT_TRUE(cruise >= 7 && cruise <= 9) << cruise;  // class 0
        EXPECT_TRUE(CTraffic::FitsRoadGraph(car->m_autoDriver));
        EXPECT_NE(car->m_autoDriver.m_nOnLink, car->m_autoDriver.m_nAheadLink);
    }
    // No two cars dropped in within 10.0 of each other.
    for (size_t i = 0; i < cars.size(); i++)
        for (size_t j = i + 1; j < cars.size(); j++)
            EXPECT_GT((cars[i]->matrix.position - cars[j]->matrix.position).Magnitude(), 10.0f);
}

TEST_F(TrafficTest, TheFirstFrameMakesNothingTheSecondFillsTheStreetsThenOneTryAFrame)
{
    LayRing();
    CTraffic::maximumCars = 40;
    CTimer::frameCounter = 1;  // the second spawn frame falls on an even frame: the far band
    CTraffic::SpawnTraffic();
    EXPECT_EQ(CTraffic::trafficCount, 0);
    EXPECT_EQ(CTraffic::initialFillCountdown, 1);
    EXPECT_EQ(CCarGenerator::forcedCountdown, 0);
    CTimer::frameCounter++;
    CTraffic::SpawnTraffic();
    const int32_t filled = CTraffic::trafficCount;
    EXPECT_GT(filled, 1);  // several tries in one frame
    EXPECT_EQ(CTraffic::initialFillCountdown, 0);
    EXPECT_EQ(CCarGenerator::forcedCountdown, 20);
    for (int frame = 0; frame < 20; frame++) {
        const int32_t before = CTraffic::trafficCount;
        CTimer::frameCounter++;
        CTraffic::SpawnTraffic();
        EXPECT_LE(CTraffic::trafficCount, before + 1);
    }
    // A cutscene holds the traffic back.
    const int32_t before = CTraffic::trafficCount;
    TrafficCamera::Get().cutscene = true;
    for (int frame = 0; frame < 20; frame++) {
        CTimer::frameCounter++;
        CTraffic::SpawnTraffic();
    }
    EXPECT_EQ(CTraffic::trafficCount, before);
}

TEST_F(TrafficTest, PoliceComeOnlyFromTheWantedRuleNotFromTheZoneWhileThePlayerIsWanted)
{
    struct Case
    {
        int32_t level;
        uint16_t carShare;  // below it the car classes, the police above
        int minPolice, maxPolice;
        bool otherCars;
        bool chasing;
    } cases[] = {
        {0, 0, 1, 100, false, false},  // the zone's police cruise like traffic
        {1, 0, 0, 0, false, false},    // the zone's police share adds nothing while wanted
        // The wanted rule sends one police car that chases; the next waits 8 s, the zone's traffic
        // comes meanwhile.
        {2, 1000, 1, 1, true, true},
    };
    LayRing();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        SetShares(c.carShare, 1000);
        mPlayer->SetWantedLevel(c.level);
        ASSERT_EQ(mPlayer->m_Wanted.level, c.level);
        CTraffic::lastPoliceCarTime = 0;
        TryFrames(80);
        int police = 0, others = 0;
        for (CVehicle* car : TrafficCars()) {
            if (car->modelIndex == 116) {
                police++;
                EXPECT_TRUE(car->m_bLawOfficerAboard);
                EXPECT_EQ(car->m_autoDriver.m_nMission != MISSION_CRUISE, c.chasing);
                EXPECT_EQ(car->status == STATUS_PHYSICS, c.chasing);
                EXPECT_NE(car->m_pDriver, nullptr);
            } else {
                others++;
                EXPECT_FALSE(car->m_bLawOfficerAboard);
            }
        }
        EXPECT_GE(police, c.minPolice);
        EXPECT_LE(police, c.maxPolice);
        EXPECT_EQ(others > 0, c.otherCars);
        if (police > 0) {
            EXPECT_EQ(CTraffic::lastPoliceCarTime, CTimer::timeInMilliseconds);
        }
        ClearTraffic();
        EXPECT_EQ(CTraffic::trafficCount, 0);
        EXPECT_EQ(CTraffic::lawCount, 0);
    }
}

TEST_F(TrafficTest, NoCarIsMadeOnARoadWithoutLanesTheWayItWouldDrive)
{
    // The outer roads carry traffic only outwards, and a car driving away from the player is
    // never made: nothing comes from the far band; the near band's inner roads still fill.
    LayRing(1, 0);
    TryFrames(120);
    for (CVehicle* car : TrafficCars())
        EXPECT_LT(car->matrix.position.Magnitude(), 60.0f);
}

TEST_F(TrafficTest, KeepingAThirdVehicleReplacesTheOneKeptLongestAgoAndADeletedOneLeavesItsSlot)
{
    CCar* a = Parked(CVector(0.0f, 10.0f, 0.5f));
    CCar* b = Parked(CVector(0.0f, 20.0f, 0.5f));
    CCar* c = Parked(CVector(0.0f, 30.0f, 0.5f));
    CTraffic::KeepVehicle(a);
    CTimer::timeInMilliseconds += 100;
    CTraffic::KeepVehicle(b);
    CTimer::timeInMilliseconds += 100;
    CTraffic::KeepVehicle(a);  // a refresh: a is now the later one
    EXPECT_EQ(CTraffic::keptTimes[0], CTimer::timeInMilliseconds);
    CTimer::timeInMilliseconds += 100;
    CTraffic::KeepVehicle(c);
    EXPECT_TRUE(CTraffic::IsKeptVehicle(a));
    EXPECT_FALSE(CTraffic::IsKeptVehicle(b));
    EXPECT_TRUE(CTraffic::IsKeptVehicle(c));

    // b, no longer kept, does not clear c's slot when it goes; c leaves its own slot, and the
    // next car made in the pool is not taken for it.
    CWorld::RemoveEntity(b);
    Forget(b);
    delete b;
    EXPECT_TRUE(CTraffic::IsKeptVehicle(c));
    CWorld::RemoveEntity(c);
    Forget(c);
    delete c;
    EXPECT_EQ(CTraffic::keptVehicles[1], nullptr);
    CCar* d = Parked(CVector(0.0f, 40.0f, 0.5f));
    EXPECT_FALSE(CTraffic::IsKeptVehicle(d));
    EXPECT_TRUE(CTraffic::IsKeptVehicle(a));
    CTraffic::ForgetKeptVehicle(a);
    EXPECT_FALSE(CTraffic::IsKeptVehicle(a));
}

TEST_F(TrafficTest, FarVehiclesGoByDistanceInAndOutOfViewAndOneStillSeenFadesFirst)
{
    // The player at the origin looks along +y: a car ahead is in view, one behind is not.
    struct Case
    {
        const char* name;
        float y;  // ahead above 0, behind below
        uint8_t creation;
        bool roadBlock;
        bool lookingBehind;
        bool removed;
        bool fading;
    } cases[] = {
        {"unseen within 50", -49.0f, VEHICLE_CREATION_TRAFFIC, false, false, false, false},
        {"unseen beyond 50", -51.0f, VEHICLE_CREATION_TRAFFIC, false, false, true, false},
        {"unseen road block within 75", -74.0f, VEHICLE_CREATION_TRAFFIC, true, false, false, false},
        {"unseen road block beyond 75", -76.0f, VEHICLE_CREATION_TRAFFIC, true, false, true, false},
        {"unseen parked within 130", -129.0f, VEHICLE_CREATION_PARKED, false, false, false, false},
        {"unseen while the camera looks behind", -129.0f, VEHICLE_CREATION_TRAFFIC, false, true, false, false},
        {"seen within 130", 129.0f, VEHICLE_CREATION_TRAFFIC, false, false, false, false},
        {"seen beyond 130 fades", 131.0f, VEHICLE_CREATION_TRAFFIC, false, false, false, true},
        {"mission beyond 50", -60.0f, VEHICLE_CREATION_MISSION, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TrafficCamera::Get().lookDirection = c.lookingBehind ? CTrafficLinks::kLookBehind : CTrafficLinks::kLookAhead;
        CCar* car = Parked(CVector(0.0f, c.y, 0.5f), c.creation);
        car->m_bRoadBlockCar = c.roadBlock;
        CTraffic::RemoveVehicleIfUnneeded(car);
        EXPECT_EQ(!InPool(car), c.removed);
        if (!InPool(car)) {
            Forget(car);
            continue;
        }
        EXPECT_EQ(bool(car->m_bFadingOut), c.fading);
        if (c.fading) {
            // A car without a look of its own has nothing left to fade: it goes at the next call.
            CTraffic::RemoveVehicleIfUnneeded(car);
            EXPECT_FALSE(InPool(car));
            Forget(car);
        }
    }
}

TEST_F(TrafficTest, KeptExemptAndOccupiedByAMissionPedVehiclesStayWhereOthersGo)
{
    CCar* kept = Parked(CVector(0.0f, -80.0f, 0.5f));
    CTraffic::KeepVehicle(kept);
    CCar* exempt = Parked(CVector(10.0f, -80.0f, 0.5f));
    exempt->m_bRemovalExempt = true;
    CCar* plain = Parked(CVector(20.0f, -80.0f, 0.5f));
    CTraffic::RemoveDistantVehicles();
    EXPECT_TRUE(InPool(kept));
    EXPECT_TRUE(InPool(exempt));
    EXPECT_FALSE(InPool(plain));
    Forget(plain);
}

TEST_F(TrafficTest, StuckCarsAndOldWrecksGoOnlyUnseenAndFarEnough)
{
    struct Case
    {
        const char* name;
        float y;
        uint8_t status;
        uint32_t idle;  // ms since it last moved, or since it was wrecked
        bool removed;
    } cases[] = {
        {"stuck 6 s 30 away", -30.0f, STATUS_SIMPLE, 6000, true},
        {"stuck 4 s", -30.0f, STATUS_SIMPLE, 4000, false},
        {"stuck 6 s 20 away", -20.0f, STATUS_SIMPLE, 6000, false},
        {"stuck but seen", 30.0f, STATUS_SIMPLE, 6000, false},
        {"wreck 7.0 away however old", -7.0f, STATUS_WRECKED, 600000, false},
        {"wreck 8.0 away after 61 s", -8.0f, STATUS_WRECKED, 61000, true},
        {"wreck 8.0 away after 59 s", -8.0f, STATUS_WRECKED, 59000, false},
    };
    CTimer::timeInMilliseconds = 1000000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CCar* car = Parked(CVector(0.0f, c.y, 0.5f), VEHICLE_CREATION_TRAFFIC, c.status);
        car->m_autoDriver.m_nLastMovedTime = CTimer::timeInMilliseconds - c.idle;
        if (c.status == STATUS_WRECKED)
            car->m_nTimeOfDeath = CTimer::timeInMilliseconds - c.idle;
        CTraffic::RemoveVehicleIfUnneeded(car);
        EXPECT_EQ(!InPool(car), c.removed);
        if (!InPool(car))
            Forget(car);
    }
}

TEST_F(TrafficTest, ARoadBlockCarGetsItsOfficersOnceThePlayerComesWithin51)
{
    CCar* near = Parked(CVector(0.0f, -50.0f, 0.5f));
    CCar* far = Parked(CVector(0.0f, -60.0f, 0.5f));
    for (CCar* car : {near, far}) {
        car->m_bRoadBlockCar = true;
        car->m_bRoadBlockCopsPending = true;
    }
    CTraffic::RemoveDistantVehicles();
    ASSERT_TRUE(InPool(near) && InPool(far));
    EXPECT_FALSE(near->m_bRoadBlockCopsPending);
    EXPECT_TRUE(far->m_bRoadBlockCopsPending);
}

TEST_F(TrafficTest, TheCountsNeverGoBelowZero)
{
    CCar* car = Parked(CVector(0.0f, 10.0f, 0.5f));
    car->SetLawOfficerAboard(true);
    ASSERT_EQ(CTraffic::trafficCount, 1);
    CTraffic::ReInit();  // a new game forgets the counts while the car still stands
    CWorld::RemoveEntity(car);
    Forget(car);
    delete car;
    EXPECT_EQ(CTraffic::trafficCount, 0);
    EXPECT_EQ(CTraffic::lawCount, 0);
}

// ---- the model choices --------------------------------------------------------------------------

class TrafficModelsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CTraffic::Init();
        mRandomState = GetRandomState();
        SeedRandomNumber(12345);
    }
    void TearDown() override
    {
        SeedRandomNumber(mRandomState);
        CTraffic::Shutdown();
    }
    uint32_t mRandomState = 0;
};

TEST_F(TrafficModelsTest, TheCursorNeverPicksTheSameModelTwiceInARowAndEmptyClassesGiveNone)
{
    struct Case
    {
        int32_t vehicleClass;
        std::vector<int32_t> models;
    } cases[] = {{0, {90}}, {1, {90, 91}}, {2, {90, 91, 92}}, {3, {90, 91, 92, 93, 94}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.models.size());
        for (int32_t model : c.models)
            CTraffic::AddModelToClass(model, c.vehicleClass);
        int32_t last = CTraffic::ChooseCarModel(c.vehicleClass);
        EXPECT_EQ(last, c.models[0]);  // the cursor starts at the front
        std::vector<int> picked(c.models.size());
        for (int i = 0; i < 200; i++) {
            const int32_t model = CTraffic::ChooseCarModel(c.vehicleClass);
            ASSERT_NE(std::find(c.models.begin(), c.models.end(), model), c.models.end());
            if (c.models.size() > 1) {
                EXPECT_NE(model, last);
            }
            picked[size_t(model - 90)]++;
            last = model;
        }
        for (int n : picked)
            EXPECT_GT(n, 0);  // every model of the class comes in turn
    }
    test::TraceCapture traces;
    EXPECT_EQ(CTraffic::ChooseCarModel(5), -1);
    EXPECT_TRUE(traces.HasTrace("ChooseCarModel : No cars of type 5 have been declared"));
    EXPECT_EQ(CTraffic::ChooseCarModel(7), -1);
    EXPECT_EQ(CTraffic::ChooseCarModel(-1), -1);
}

TEST_F(TrafficModelsTest, AFullClassRefusesMoreModels)
{
    test::TraceCapture traces;
    for (int32_t i = 0; i < CTraffic::kClassCapacity + 3; i++)
        CTraffic::AddModelToClass(90, 4);
    EXPECT_EQ(CTraffic::classCounts[4], CTraffic::kClassCapacity);
    EXPECT_FALSE(traces.Traces().empty());
}

}  // namespace
