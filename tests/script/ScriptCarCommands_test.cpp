// The vehicle commands: mission vehicles made and refused, the dead and drowned tests, the cruise
// speed's cap, the car the player is in kept and given back, random cars taken, the car park's
// models, the go-to missions, the seats, and handles that name nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Pools.h"
#include "core/Random.h"
#include "gameplay/Fires.h"
#include "loading/HierarchyModelInfo.h"
#include "loading/ModelInfoStore.h"
#include "loading/ModelStreamer.h"
#include "loading/VehicleModelInfo.h"
#include "peds/CivilPed.h"
#include "peds/PlayerPed.h"
#include "peds/PlayerState.h"
#include "peds/Population.h"
#include "script/MissionCleanup.h"
#include "script/ScriptEntities.h"
#include "support/ScriptCommandTable.h"
#include "support/ScriptFixture.h"
#include "support/TraceCapture.h"
#include "support/WorldScope.h"
#include "vehicles/Boat.h"
#include "vehicles/Car.h"
#include "vehicles/HandlingTable.h"
#include "vehicles/Helicopter.h"
#include "vehicles/Traffic.h"
#include "vehicles/Train.h"
#include "world/World.h"
#include "world/ZoneSet.h"

namespace {

// Vehicle model records: cars of the car park's ranges, a boat and a bike; a ped record.
constexpr int32_t kCarModels[] = {91, 93, 100, 160, 50};
constexpr int32_t kBoatModel = 120;
constexpr int32_t kBikeModel = 140;
constexpr int32_t kPedModel = 20;

class ScriptCar : public test::ScriptFixture
{
protected:
    void SetUp() override
    {
        test::ScriptFixture::SetUp();
        ASSERT_TRUE(mWorld.Started());
        for (int32_t id : kCarModels)
            AddVehicleModel(id, VEHICLE_KIND_CAR);
        AddVehicleModel(kBoatModel, VEHICLE_KIND_BOAT);
        AddVehicleModel(kBikeModel, VEHICLE_KIND_BIKE);
        CPedModelInfo* ped = CModelInfoStore::AddPedModel(kPedModel);
        ASSERT_NE(ped, nullptr);
        ped->pedType = PEDTYPE_CIVMALE;
        CFires::Init();
        player = new CPlayerPed();
        ASSERT_NE(player, nullptr);
        gPlayers[0].ped = player;
        player->matrix.SetTranslate(0.0f, 0.0f, 1.0f);
    }

    void TearDown() override
    {
        LeaveCar();
        for (CVehicle* vehicle : Vehicles()) {
            CWorld::RemoveEntity(vehicle);
            delete vehicle;
        }
        for (CPlayerState& record : gPlayers)
            record.Clear();
        delete player;
        for (int32_t id : mRingModels)
            CModelStreamer::RemoveFromCarModelRing(id);
        CFires::Shutdown();
        CPopulation::Shutdown();
        test::ScriptFixture::TearDown();
    }

    static void AddVehicleModel(int32_t id, int32_t kind)
    {
        CVehicleModelInfo* info = CModelInfoStore::AddVehicleModel(id);
        ASSERT_NE(info, nullptr);
        info->vehicleKind = kind;
    }
    static std::vector<CVehicle*> Vehicles()
    {
        std::vector<CVehicle*> vehicles;
        CPools::CVehiclePool* pool = CPools::GetVehiclePool();
        for (int32_t slot = 0; slot < pool->GetSize(); slot++) {
            if (CVehicle* vehicle = pool->GetSlot(slot))
                vehicles.push_back(vehicle);
        }
        return vehicles;
    }
    // A car of the creation type standing at the point, in the world.
    static CCar* Car(uint8_t type, float x = 0.0f, float y = 0.0f, int32_t model = 91)
    {
        CCar* car = new CCar(model, type);
        car->matrix.SetTranslate(x, y, 1.0f);
        CWorld::AddEntity(car);
        return car;
    }
    void SitIn(CVehicle* vehicle)
    {
        LeaveCar();
        player->m_bInVehicle = 1;
        player->m_pVehicle = vehicle;
        player->m_nPedState = PED_DRIVING;
        vehicle->m_pDriver = player;
    }
    void LeaveCar()
    {
        if (player != nullptr && player->m_bInVehicle && player->m_pVehicle)
            player->m_pVehicle->m_pDriver = nullptr;
        if (player != nullptr) {
            player->m_bInVehicle = 0;
            player->m_pVehicle = nullptr;
            player->m_nPedState = PED_IDLE;
        }
    }
    static std::string H(const CVehicle* vehicle) { return std::to_string(CPools::GetVehicleHandle(vehicle)); }
    CVehicle* CarOf(std::string_view global) const
    {
        return CPools::GetVehicle(static_cast<PoolHandle>(Global(global)));
    }
    static bool Listed(int32_t handle)
    {
        for (const CMissionCleanupEntry& entry : CMissionCleanupList::entries) {
            if (entry.kind == CLEANUP_VEHICLE && entry.handle == handle)
                return true;
        }
        return false;
    }

    test::WorldScope mWorld;
    CPlayerPed* player = nullptr;
    std::vector<int32_t> mRingModels;
};

// A car model makes a car and a boat model a boat, each a mission vehicle without a driver that
// no clean-up removes, on a mission thread's cleanup list; the counts follow.
TEST_F(ScriptCar, CreatingACarOrABoat)
{
    for (bool mission : {false, true}) {
        SCOPED_TRACE(mission);
        const int32_t missionCars = CTraffic::missionCount;
        Run("    CREATE_CAR 91 3.0 4.0 5.0 $n\n    CREATE_CAR 120 6.0 7.0 0.0 $m", mission);
        CVehicle* car = CarOf("n");
        CVehicle* boat = CarOf("m");
        ASSERT_NE(car, nullptr);
        ASSERT_NE(boat, nullptr);
        EXPECT_EQ(car->m_nVehicleKind, VEHICLE_KIND_CAR);
        EXPECT_EQ(boat->m_nVehicleKind, VEHICLE_KIND_BOAT);
        for (CVehicle* vehicle : {car, boat}) {
            EXPECT_EQ(vehicle->m_nCreationType, VEHICLE_CREATION_MISSION);
            EXPECT_EQ(vehicle->status, STATUS_ABANDONED);
            EXPECT_TRUE(vehicle->m_bRemovalExempt);
            EXPECT_EQ(vehicle->m_autoDriver.m_nMission, MISSION_NONE);
            EXPECT_EQ(Listed(static_cast<int32_t>(CPools::GetVehicleHandle(vehicle))), mission);
        }
        EXPECT_EQ(car->m_autoDriver.m_nCruiseSpeed, 9);
        EXPECT_FALSE(car->m_bEngineOn);
        EXPECT_EQ(boat->m_autoDriver.m_nCruiseSpeed, 20);
        EXPECT_FLOAT_EQ(car->matrix.position.x, 3.0f);
        EXPECT_FLOAT_EQ(car->matrix.position.z, 5.0f + car->GetCentreHeight());
        EXPECT_EQ(CTraffic::missionCount, missionCars + 2);
        CTheScripts::Shutdown();
    }
}

// What cannot be made is refused with a trace and stores -1.
TEST_F(ScriptCar, CreationRefusalsStoreMinusOne)
{
    const char* cases[] = {"CREATE_CAR 140 0.0 0.0 0.0 $n",   // a bike
                           "CREATE_CAR 20 0.0 0.0 0.0 $n",    // a ped's record
                           "CREATE_CAR 92 0.0 0.0 0.0 $n",    // no record
                           "CREATE_CAR 5500 0.0 0.0 0.0 $n",  // outside the models
                           "CREATE_CAR -4 0.0 0.0 0.0 $n"};   // a used object the script does not name
    for (const char* command : cases) {
        SCOPED_TRACE(command);
        test::TraceCapture traces;
        Run("    SET_VAR_INT $n 99\n    " + std::string(command));
        EXPECT_EQ(Global("n"), -1);
        EXPECT_FALSE(traces.Traces().empty());
        EXPECT_TRUE(Vehicles().empty());
        CTheScripts::Shutdown();
    }
    std::vector<CVehicle*> filler;
    while (CVehicle* vehicle = new CCar(91, VEHICLE_CREATION_TRAFFIC))
        filler.push_back(vehicle);
    Run("    SET_VAR_INT $n 99\n    CREATE_CAR 91 0.0 0.0 0.0 $n");
    EXPECT_EQ(Global("n"), -1);
    CTheScripts::Shutdown();
    for (CVehicle* vehicle : filler)
        delete vehicle;
}

// Dead: no vehicle for the handle, a wreck, a car gone under water; a boat in the water lives.
TEST_F(ScriptCar, DeadWreckedAndDrownedVehicles)
{
    CCar* car = Car(VEHICLE_CREATION_MISSION);
    const std::string h = H(car);
    EXPECT_FALSE(Condition("IS_CAR_DEAD " + h));
    EXPECT_TRUE(Condition("IS_CAR_STILL_ALIVE " + h));
    car->physicalFlags.isInWater = true;
    EXPECT_TRUE(Condition("IS_CAR_DEAD " + h));
    EXPECT_FALSE(Condition("IS_CAR_STILL_ALIVE " + h));
    car->physicalFlags.isInWater = false;
    car->status = STATUS_WRECKED;
    EXPECT_TRUE(Condition("IS_CAR_DEAD " + h));
    EXPECT_FALSE(Condition("IS_CAR_STILL_ALIVE " + h));

    auto* boat = new CBoat(kBoatModel, VEHICLE_CREATION_MISSION);
    CWorld::AddEntity(boat);
    boat->physicalFlags.isInWater = true;
    EXPECT_FALSE(Condition("IS_CAR_DEAD " + H(boat)));
    EXPECT_TRUE(Condition("IS_CAR_STILL_ALIVE " + H(boat)));

    Run("    DELETE_CAR " + h);
    CTheScripts::Shutdown();
    EXPECT_TRUE(Condition("IS_CAR_DEAD " + h));
    EXPECT_FALSE(Condition("IS_CAR_STILL_ALIVE " + h));
    test::TraceCapture traces;
    EXPECT_FALSE(Condition("HAS_CAR_BEEN_DAMAGED_BY_WEAPON " + h + " 2"));
    EXPECT_TRUE(traces.HasTrace("HAS_CAR_BEEN_DAMAGED_BY_WEAPON - Vehicle doesn't exist\n"));
}

// The cruise speed is truncated and held to the handling's top speed x 60.
TEST_F(ScriptCar, TheCruiseSpeedStopsAtTheTopSpeed)
{
    CCar* car = Car(VEHICLE_CREATION_MISSION);
    CHandlingEntry handling;
    handling.m_transmission.m_fMaxVelocity = 40.0f / 60.0f;
    car->m_pHandling = &handling;
    const std::pair<const char*, int32_t> cases[] = {{"100.0", 40}, {"39.9375", 39}, {"12.5", 12}, {"0.0", 0}};
    for (const auto& [speed, expected] : cases) {
        SCOPED_TRACE(speed);
        Run("    SET_CAR_CRUISE_SPEED " + H(car) + " " + speed);
        EXPECT_EQ(car->m_autoDriver.m_nCruiseSpeed, expected);
        CTheScripts::Shutdown();
    }
    handling.m_transmission.m_fMaxVelocity = 10.0f;  // 600: the byte's largest speed stands
    Run("    SET_CAR_CRUISE_SPEED " + H(car) + " 500.0");
    EXPECT_EQ(car->m_autoDriver.m_nCruiseSpeed, 127);
    CTheScripts::Shutdown();
    car->m_pHandling = CHandlingTable::GetEntryForModel(car->modelIndex);
}

// The go-to missions: without a route on the roads the straight forms, a physics car with the
// engine on, slowed to 6, timed from now; the accurate form its own pair.
TEST_F(ScriptCar, GoToCoordinatesTakesTheStraightMissionWithoutARoute)
{
    CCar* car = Car(VEHICLE_CREATION_MISSION);
    car->m_autoDriver.m_nCruiseSpeed = 30;
    Run("    CAR_GOTO_COORDINATES " + H(car) + " 50.0 60.0 2.0");
    EXPECT_EQ(car->m_autoDriver.m_nMission, MISSION_GOTO_DIRECT);
    EXPECT_EQ(car->status, STATUS_PHYSICS);
    EXPECT_TRUE(car->m_bEngineOn);
    EXPECT_EQ(car->m_autoDriver.m_nCruiseSpeed, 6);
    EXPECT_EQ(car->m_autoDriver.m_nBlockedSince, 1000u);
    EXPECT_FLOAT_EQ(car->m_autoDriver.m_vecDestination.x, 50.0f);
    CTheScripts::Shutdown();
    car->m_autoDriver.m_nCruiseSpeed = 4;
    Run("    CAR_GOTO_COORDINATES_ACCURATE " + H(car) + " 50.0 60.0 2.0");
    EXPECT_EQ(car->m_autoDriver.m_nMission, MISSION_GOTO_PRECISE_DIRECT);
    EXPECT_EQ(car->m_autoDriver.m_nCruiseSpeed, 4);
}

// The car the player is in: a mission thread takes a random or parked car for the mission and
// gives it back when the player changes cars; the same car twice changes nothing; a mission's own
// car is not given back; another thread only reads the stored car.
TEST_F(ScriptCar, TheCarThePlayerIsInIsKeptAndGivenBack)
{
    CCar* first = Car(VEHICLE_CREATION_TRAFFIC, 5.0f);
    CCar* parked = Car(VEHICLE_CREATION_PARKED, 10.0f);
    CCar* own = Car(VEHICLE_CREATION_MISSION, 15.0f);
    const int32_t traffic = CTraffic::trafficCount;
    const int32_t parkedCars = CTraffic::parkedCount;
    const int32_t missionCars = CTraffic::missionCount;
    SitIn(first);
    Load("GLOBAL flag after n m x y z\n    LAUNCH_MISSION job\n    WAIT 100000\n"
         "job:\n    STORE_CAR_PLAYER_IS_IN 0 $n\n    WAIT 0\n    STORE_CAR_PLAYER_IS_IN 0 $m\n    WAIT 0\n"
         "    STORE_CAR_PLAYER_IS_IN 0 $x\n    WAIT 0\n    STORE_CAR_PLAYER_IS_IN 0 $y\n    WAIT 0\n"
         "    STORE_CAR_PLAYER_IS_IN 0 $z\n    WAIT 100000\n");
    CTheScripts::StartMainScript();
    Frames(2);
    EXPECT_EQ(Global("n"), std::stoi(H(first)));
    EXPECT_EQ(first->m_nCreationType, VEHICLE_CREATION_MISSION);
    EXPECT_EQ(CTraffic::trafficCount, traffic - 1);
    EXPECT_EQ(CTraffic::missionCount, missionCars + 1);
    EXPECT_TRUE(Listed(Global("n")));
    EXPECT_EQ(CTheScripts::releaseReplacedMissionCar, 1);

    Frames(1);  // the same car again
    EXPECT_EQ(Global("m"), Global("n"));
    EXPECT_EQ(CTraffic::missionCount, missionCars + 1);
    EXPECT_EQ(first->m_nCreationType, VEHICLE_CREATION_MISSION);

    SitIn(parked);
    Frames(1);
    EXPECT_EQ(Global("x"), std::stoi(H(parked)));
    EXPECT_EQ(first->m_nCreationType, VEHICLE_CREATION_TRAFFIC);  // given back
    EXPECT_FALSE(first->m_bRemovalExempt);
    EXPECT_FALSE(Listed(Global("n")));
    EXPECT_EQ(parked->m_nCreationType, VEHICLE_CREATION_MISSION);
    EXPECT_EQ(CTraffic::parkedCount, parkedCars - 1);
    EXPECT_EQ(CTraffic::trafficCount, traffic);

    SitIn(own);
    Frames(1);
    EXPECT_EQ(parked->m_nCreationType, VEHICLE_CREATION_TRAFFIC);
    EXPECT_EQ(CTheScripts::releaseReplacedMissionCar, 0);
    SitIn(first);
    Frames(1);
    EXPECT_EQ(own->m_nCreationType, VEHICLE_CREATION_MISSION);  // the mission's own car stays its
    EXPECT_EQ(Global("z"), std::stoi(H(first)));
    CTheScripts::Shutdown();

    // Another thread reads the stored car (-1 after the runtime's start) and changes nothing.
    SitIn(parked);
    Run("    STORE_CAR_PLAYER_IS_IN 0 $n");
    EXPECT_EQ(Global("n"), -1);
    EXPECT_EQ(parked->m_nCreationType, VEHICLE_CREATION_TRAFFIC);
}

// A random car of the model (or any model) in the area becomes a mission car, the highest slot
// first; a parked car or one outside is not taken, nor any of an unknown zone.
TEST_F(ScriptCar, RandomCarsOfAModelInAnArea)
{
    CCar* low = Car(VEHICLE_CREATION_TRAFFIC, 2.0f, 2.0f, 91);
    CCar* other = Car(VEHICLE_CREATION_TRAFFIC, 3.0f, 3.0f, 93);
    Car(VEHICLE_CREATION_PARKED, 4.0f, 4.0f, 91);
    Car(VEHICLE_CREATION_TRAFFIC, 40.0f, 4.0f, 91);
    Run("    GET_RANDOM_CAR_OF_TYPE_IN_AREA 10.0 10.0 0.0 0.0 91 $n\n"
        "    GET_RANDOM_CAR_OF_TYPE_IN_AREA 10.0 10.0 0.0 0.0 91 $m\n"
        "    GET_RANDOM_CAR_OF_TYPE_IN_ZONE \"NOZONE\" -1 $x",
        true);
    EXPECT_EQ(Global("n"), std::stoi(H(low)));
    EXPECT_EQ(Global("m"), -1);
    EXPECT_EQ(Global("x"), -1);
    EXPECT_EQ(low->m_nCreationType, VEHICLE_CREATION_MISSION);
    EXPECT_TRUE(Listed(Global("n")));
    CTheScripts::Shutdown();
    CZoneSet::CreateZone("DOCKS", 0, 0.0f, 0.0f, -50.0f, 10.0f, 10.0f, 50.0f, 0);
    Run("    GET_RANDOM_CAR_OF_TYPE_IN_ZONE \"DOCKS\" -1 $n");
    EXPECT_EQ(Global("n"), std::stoi(H(other)));
}

// The car park takes a model of its set from the loaded models; 90..155 outside the set are
// passed over, other ids traced; with 30 random vehicles out, none is made.
TEST_F(ScriptCar, TheCarParkTakesOnlyItsModels)
{
    const auto ring = [this](std::vector<int32_t> ids) {
        for (int32_t place = 0; place < CModelStreamer::kCarModelRingPlaces; place++) {
            CModelStreamer::carModelRing[place] = ids[static_cast<size_t>(place) % ids.size()];
            mRingModels.push_back(CModelStreamer::carModelRing[place]);
        }
    };
    ring({93, 91});
    Run("    CREATE_RANDOM_CAR_FOR_CAR_PARK 5.0 6.0 1.0 90.0");
    std::vector<CVehicle*> made = Vehicles();
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0]->modelIndex, 91);
    EXPECT_EQ(made[0]->m_nCreationType, VEHICLE_CREATION_TRAFFIC);
    EXPECT_EQ(made[0]->status, STATUS_ABANDONED);
    EXPECT_FALSE(made[0]->m_bEngineOn);
    EXPECT_TRUE(made[0]->m_bLongRemovalRange);
    EXPECT_NEAR(made[0]->matrix.forward.x, -1.0f, 1e-5f);  // turned to 90 degrees
    EXPECT_FLOAT_EQ(made[0]->matrix.position.z, 1.0f + made[0]->GetRideHeight());
    CTheScripts::Shutdown();
    CWorld::RemoveEntity(made[0]);
    delete made[0];

    // Only models the set has not: none is made; a model outside 90..155 is traced.
    ring({93, 160});
    test::TraceCapture traces;
    Run("    CREATE_RANDOM_CAR_FOR_CAR_PARK 5.0 6.0 1.0 0.0");
    EXPECT_TRUE(Vehicles().empty());
    EXPECT_TRUE(traces.HasTrace("CREATE_RANDOM_CAR_FOR_CAR_PARK - Unknown car model 160\n"));
    EXPECT_FALSE(traces.HasTrace("CREATE_RANDOM_CAR_FOR_CAR_PARK - Unknown car model 93\n"));
    CTheScripts::Shutdown();

    ring({100});
    std::vector<CCar*> traffic;
    while (CTraffic::trafficCount < 30)
        traffic.push_back(Car(VEHICLE_CREATION_TRAFFIC, 100.0f));
    Run("    CREATE_RANDOM_CAR_FOR_CAR_PARK 5.0 6.0 1.0 0.0");
    EXPECT_EQ(Vehicles().size(), traffic.size());
    CTheScripts::Shutdown();
    CWorld::RemoveEntity(traffic.back());
    delete traffic.back();
    traffic.pop_back();
    Run("    CREATE_RANDOM_CAR_FOR_CAR_PARK 5.0 6.0 1.0 0.0");
    EXPECT_EQ(Vehicles().size(), traffic.size() + 1);
}

// Passenger seats are only 0 .. seats - 1.
TEST_F(ScriptCar, PassengerSeatsOutsideTheVehiclesAreNeitherFreeNorTaken)
{
    CCar* car = Car(VEHICLE_CREATION_MISSION);
    car->m_nMaxPassengers = 2;
    CPed* passenger = new CCivilPed(PEDTYPE_CIVMALE, kPedModel);
    car->m_apPassengers[1] = passenger;
    const std::string h = H(car);
    struct Case
    {
        int32_t seat;
        bool free;
        bool taken;
    };
    const Case cases[] = {{-1, false, false}, {0, true, false}, {1, false, true}, {2, false, false}, {8, false, false},
                          {100000, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seat);
        EXPECT_EQ(Condition("IS_CAR_PASSENGER_SEAT_FREE " + h + " " + std::to_string(c.seat)), c.free);
        Run("    GET_CHAR_IN_CAR_PASSENGER_SEAT " + h + " " + std::to_string(c.seat) + " $n");
        EXPECT_EQ(Global("n"), c.taken ? static_cast<int32_t>(CPools::GetPedHandle(passenger)) : -1);
        CTheScripts::Shutdown();
    }
    car->m_apPassengers[1] = nullptr;
    delete passenger;
}

// The colours are set whatever the values, a value of 256 or more traced; handles naming no
// vehicle give -1.
TEST_F(ScriptCar, ColoursAndHandlesThatNameNothing)
{
    CCar* car = Car(VEHICLE_CREATION_MISSION);
    test::TraceCapture traces;
    Run("    CHANGE_CAR_COLOUR " + H(car) + " 300 7\n    GET_CAR_COLOURS " + H(car) + " $n $m");
    EXPECT_TRUE(traces.HasTrace("CHANGE_CAR_COLOUR - Colours must be less than 256"));
    EXPECT_EQ(Global("n"), 300 & 0xFF);
    EXPECT_EQ(Global("m"), 7);
    CTheScripts::Shutdown();
    Run("    GET_CAR_COORDINATES 4660 $x $y $z\n    GET_CAR_HEALTH 4660 $n\n    GET_DRIVER_OF_CAR 4660 $m");
    EXPECT_FLOAT_EQ(GlobalFloat("x"), -1.0f);
    EXPECT_EQ(Global("n"), -1);
    EXPECT_EQ(Global("m"), -1);
    CTheScripts::Shutdown();
    EXPECT_FALSE(Condition("IS_CAR_UPRIGHT 4660"));
    EXPECT_TRUE(Condition("IS_CAR_DEAD 4660"));
}

// Every command of the family reads exactly the operands the script compiler gives it: behind
// each one, with its operands filled in, the next command runs; the car operand names a car of
// its own.
TEST_F(ScriptCar, EveryCommandOfTheFamilyReadsItsOperands)
{
    const int32_t numbers[] = {
        165, 166, 167, 168, 169, 170, 171, 172, 173, 174, 175, 217, 218, 281, 309, 311, 350, 372, 373, 389, 399,
        400, 401, 449, 489, 490, 492, 499, 500, 522, 523, 525, 534, 544, 548, 551, 552, 553, 561, 574, 578, 660,
        661, 668, 682, 684, 703, 706, 714, 722, 723, 724, 731, 739, 760, 761, 795, 796, 798, 803, 805, 807, 808,
        812, 813, 819, 820, 824, 899, 919, 924, 927, 930, 939, 965, 969, 972, 973, 974, 1005, 1011, 1013, 1019,
        1042, 1045, 1059, 1064, 1073, 1074, 1089, 1102, 1103, 1104, 1119, 1126, 1128, 1132, 1143, 1144, 1145,
        1149};
    for (int32_t number : numbers) {
        const test::ScriptCommandForm* form = test::FindScriptCommand(number);
        ASSERT_NE(form, nullptr) << number;
        SCOPED_TRACE(form->name);
        CCar* car = Car(VEHICLE_CREATION_MISSION);
        test::TraceCapture traces;
        Run("    " + test::WithOperandsFilled(*form, H(car)));
        for (const std::string& trace : traces.Traces())
            EXPECT_EQ(trace.find(" ended at "), std::string::npos) << trace;
        CTheScripts::Shutdown();
        for (CVehicle* vehicle : Vehicles()) {
            CWorld::RemoveEntity(vehicle);
            delete vehicle;
        }
        CHelicopter::ShutdownHelis();
    }
}

}  // namespace
