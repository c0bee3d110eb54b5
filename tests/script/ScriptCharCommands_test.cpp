// The character commands: mission peds made (the emergency kinds, the refusals, a full pool),
// deleted and their handles reused, seated as drivers and passengers, handed out of the random
// population by the filter's rules and given back; the area objectives, the direction and comment
// choices, and handles that name nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Pools.h"
#include "core/Random.h"
#include "gameplay/Fires.h"
#include "loading/HierarchyModelInfo.h"
#include "loading/ModelInfoStore.h"
#include "loading/VehicleModelInfo.h"
#include "peds/CivilPed.h"
#include "peds/PedRoutes.h"
#include "peds/PlayerPed.h"
#include "peds/PlayerState.h"
#include "peds/PolicePed.h"
#include "peds/Population.h"
#include "peds/RescuePed.h"
#include "script/MissionCleanup.h"
#include "script/ScriptEntities.h"
#include "support/ScriptCommandTable.h"
#include "support/ScriptFixture.h"
#include "support/TraceCapture.h"
#include "support/WorldScope.h"
#include "vehicles/Car.h"
#include "world/World.h"
#include "world/ZoneSet.h"

namespace {

// Ped model records of the tests: the emergency models 1..6, the fallback 7, two civilians and the
// two models the random-ped walk passes over; a vehicle record for the wrong kind.
struct PedModelRow
{
    int32_t id;
    int32_t pedType;
};
constexpr PedModelRow kPedModels[] = {{1, PEDTYPE_COP},      {2, PEDTYPE_COP},       {3, PEDTYPE_COP},
                                      {4, PEDTYPE_COP},      {5, PEDTYPE_EMERGENCY}, {6, PEDTYPE_FIREMAN},
                                      {7, PEDTYPE_CIVMALE},  {20, PEDTYPE_CIVMALE},  {21, PEDTYPE_CIVFEMALE},
                                      {22, PEDTYPE_GANG1},   {55, PEDTYPE_CIVMALE}};
constexpr int32_t kVehicleModel = 90;

class ScriptChar : public test::ScriptFixture
{
protected:
    void SetUp() override
    {
        test::ScriptFixture::SetUp();
        ASSERT_TRUE(mWorld.Started());
        for (const PedModelRow& row : kPedModels) {
            CPedModelInfo* info = CModelInfoStore::AddPedModel(row.id);
            ASSERT_NE(info, nullptr);
            info->pedType = row.pedType;
        }
        ASSERT_NE(CModelInfoStore::AddVehicleModel(kVehicleModel), nullptr);
        CFires::Init();
        CPedRoutes::Initialise();
        player = new CPlayerPed();
        ASSERT_NE(player, nullptr);
        gPlayers[0].ped = player;
        player->matrix.SetTranslate(0.0f, 0.0f, 5.0f);
        car = new CCar(0, VEHICLE_CREATION_MISSION);
        car->matrix.SetTranslate(-10.0f, -20.0f, 1.0f);
        car->m_nMaxPassengers = 2;
    }

    void TearDown() override
    {
        // The peds a test made go before the car and the player they may sit in or follow.
        for (CPed* ped : Peds()) {
            if (ped != player) {
                script::RemovePedFromVehicle(ped);
                CWorld::RemoveEntity(ped);
                delete ped;
            }
        }
        delete car;
        for (CPlayerState& record : gPlayers)
            record.Clear();
        delete player;
        CPopulation::Shutdown();
        CPedRoutes::Shutdown();
        CFires::Shutdown();
        test::ScriptFixture::TearDown();
    }

    static std::vector<CPed*> Peds()
    {
        std::vector<CPed*> peds;
        CPools::CPedPool* pool = CPools::GetPedPool();
        for (int32_t slot = 0; slot < pool->GetSize(); slot++) {
            if (CPed* ped = pool->GetSlot(slot))
                peds.push_back(ped);
        }
        return peds;
    }

    // A random civilian standing at the point, in the world.
    static CPed* RandomPed(float x, float y, float z, int32_t model = 20, int32_t type = PEDTYPE_CIVMALE)
    {
        CPed* ped = new CCivilPed(type, model);
        ped->matrix.SetTranslate(x, y, z);
        CWorld::AddEntity(ped);
        return ped;
    }
    static std::string H(const CPed* ped) { return std::to_string(CPools::GetPedHandle(ped)); }
    static std::string H(const CVehicle* vehicle) { return std::to_string(CPools::GetVehicleHandle(vehicle)); }
    CPed* PedOf(std::string_view global) const { return CPools::GetPed(static_cast<PoolHandle>(Global(global))); }
    static bool Listed(int32_t handle, uint8_t kind)
    {
        for (const CMissionCleanupEntry& entry : CMissionCleanupList::entries) {
            if (entry.kind == kind && entry.handle == handle)
                return true;
        }
        return false;
    }

    test::WorldScope mWorld;
    CPlayerPed* player = nullptr;
    CCar* car = nullptr;
};

// Models 1..6 with the emergency types make their kinds; any other type a civilian of the model.
// A mission ped stands 1.0 above the point, counts as a mission ped and is listed for cleanup by a
// mission thread only.
TEST_F(ScriptChar, CreatingAPedMakesTheKindTheTypeAndModelStandFor)
{
    struct Case
    {
        int32_t type, model;
        int32_t copKind;   // -1: no policeman
        bool rescue;
    };
    const Case cases[] = {{6, 1, 0, false}, {6, 2, 2, false}, {6, 3, 1, false}, {6, 4, 3, false},
                          {16, 5, -1, true}, {17, 6, -1, true}, {4, 20, -1, false}, {5, 21, -1, false}};
    for (const Case& c : cases) {
        for (bool mission : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.type << "/" << c.model << (mission ? " mission" : ""));
            const int32_t before = CPopulation::missionPedCount;
            Run("    CREATE_CHAR " + std::to_string(c.type) + " " + std::to_string(c.model) + " 3.0 4.0 5.0 $n", mission);
            CPed* ped = PedOf("n");
            ASSERT_NE(ped, nullptr);
            EXPECT_EQ(ped->m_nPedType, c.type);
            EXPECT_EQ(ped->m_nCreator, PED_CREATOR_MISSION);
            EXPECT_FLOAT_EQ(ped->matrix.position.z, 6.0f);
            EXPECT_EQ(CPopulation::missionPedCount, before + 1);
            EXPECT_EQ(Listed(Global("n"), CLEANUP_PED), mission);
            if (c.copKind >= 0) {
                ASSERT_EQ(ped->m_nPedType, PEDTYPE_COP);
                EXPECT_EQ(static_cast<CPolicePed*>(ped)->m_nCopKind, c.copKind);
                EXPECT_EQ(ped->modelIndex, CPolicePed::ModelOfKind(c.copKind));
            } else {
                EXPECT_EQ(ped->modelIndex, c.model);
            }
            CTheScripts::Shutdown();
        }
    }
}

// What cannot be made is refused with a trace and stores -1, in every creating form.
TEST_F(ScriptChar, CreationRefusalsStoreMinusOne)
{
    CPed* seated = RandomPed(0.0f, 0.0f, 0.0f);
    car->m_apPassengers[1] = seated;
    car->m_nPassengerCount = 1;
    seated->m_bInVehicle = 1;
    seated->m_pVehicle = car;
    const std::string c = H(car);
    const char* cases[] = {
        "CREATE_CHAR 4 5500 0.0 0.0 0.0 $n",           // outside the models
        "CREATE_CHAR 4 30 0.0 0.0 0.0 $n",             // no record
        "CREATE_CHAR 4 90 0.0 0.0 0.0 $n",             // a vehicle's record
        "CREATE_CHAR 4 -3 0.0 0.0 0.0 $n",             // a used object the script does not name
        "CREATE_CHAR 23 20 0.0 0.0 0.0 $n",            // outside the ped types
        "CREATE_CHAR -1 20 0.0 0.0 0.0 $n",
    };
    for (const char* command : cases) {
        SCOPED_TRACE(command);
        test::TraceCapture traces;
        Run("    SET_VAR_INT $n 99\n    " + std::string(command));
        EXPECT_EQ(Global("n"), -1);
        EXPECT_FALSE(traces.Traces().empty());
        CTheScripts::Shutdown();
    }
    const std::string passengerCases[] = {"CREATE_CHAR_AS_PASSENGER " + c + " 4 20 1 $n",   // taken
                                          "CREATE_CHAR_AS_PASSENGER " + c + " 4 20 2 $n",   // beyond the seats
                                          "CREATE_CHAR_AS_PASSENGER " + c + " 4 20 8 $n",
                                          "CREATE_CHAR_INSIDE_CAR 12345 4 20 $n"};          // no car
    for (const std::string& command : passengerCases) {
        SCOPED_TRACE(command);
        const size_t peds = Peds().size();
        Run("    SET_VAR_INT $n 99\n    " + command);
        EXPECT_EQ(Global("n"), -1);
        EXPECT_EQ(Peds().size(), peds);
        CTheScripts::Shutdown();
    }
    EXPECT_EQ(CPopulation::missionPedCount, 0);

    // A full ped pool.
    std::vector<CPed*> filler;
    while (CPed* ped = new CPed(PEDTYPE_CIVMALE))
        filler.push_back(ped);
    Run("    SET_VAR_INT $n 99\n    CREATE_CHAR 4 20 0.0 0.0 0.0 $n");
    EXPECT_EQ(Global("n"), -1);
    CTheScripts::Shutdown();
    for (CPed* ped : filler)
        delete ped;
}

// Without a ped group that gives a loaded civilian, the random character is of model 7 and its own
// type, a mission ped standing 1.0 above the point.
TEST_F(ScriptChar, ARandomCharacterFallsBackOnModelSeven)
{
    Run("    CREATE_RANDOM_CHAR 2.0 3.0 4.0 $n");
    CPed* ped = PedOf("n");
    ASSERT_NE(ped, nullptr);
    EXPECT_EQ(ped->modelIndex, 7);
    EXPECT_EQ(ped->m_nPedType, PEDTYPE_CIVMALE);
    EXPECT_EQ(ped->m_nCreator, PED_CREATOR_MISSION);
    EXPECT_FLOAT_EQ(ped->matrix.position.z, 5.0f);
    EXPECT_EQ(CPopulation::missionPedCount, 1);
}

// A deleted ped's handle names nothing, also once another ped has its slot: IS_CHAR_DEAD is true
// and IS_CHAR_STILL_ALIVE false for it, while the new ped's own handle is alive.
TEST_F(ScriptChar, ADeletedPedIsDeadAndItsReusedSlotIsAnotherPed)
{
    Run("    CREATE_CHAR 4 20 1.0 1.0 1.0 $n\n    DELETE_CHAR $n", true);
    const int32_t old = Global("n");
    EXPECT_EQ(CPools::GetPed(static_cast<PoolHandle>(old)), nullptr);
    EXPECT_FALSE(Listed(old, CLEANUP_PED));
    EXPECT_EQ(CPopulation::missionPedCount, 0);
    CTheScripts::Shutdown();
    EXPECT_TRUE(Condition("IS_CHAR_DEAD " + std::to_string(old)));
    EXPECT_FALSE(Condition("IS_CHAR_STILL_ALIVE " + std::to_string(old)));

    // Peds are made until one takes the deleted ped's slot.
    int32_t reused = -1;
    for (int32_t i = 0; i < CPools::kPeds && reused == -1; i++) {
        CPed* ped = RandomPed(1.0f, 1.0f, 1.0f);
        ASSERT_NE(ped, nullptr);
        if (PoolHandleSlot(CPools::GetPedHandle(ped)) == PoolHandleSlot(static_cast<PoolHandle>(old)))
            reused = static_cast<int32_t>(CPools::GetPedHandle(ped));
    }
    ASSERT_NE(reused, -1);
    ASSERT_NE(reused, old);
    EXPECT_TRUE(Condition("IS_CHAR_DEAD " + std::to_string(old)));
    EXPECT_FALSE(Condition("IS_CHAR_DEAD " + std::to_string(reused)));
    EXPECT_TRUE(Condition("IS_CHAR_STILL_ALIVE " + std::to_string(reused)));
    // The old handle changes nothing of the new ped.
    Run("    SET_CHAR_HEALTH " + std::to_string(old) + " 5\n    GET_CHAR_HEALTH " + std::to_string(old) + " $m");
    EXPECT_EQ(Global("m"), -1);
    EXPECT_EQ(CPools::GetPed(static_cast<PoolHandle>(reused))->m_fHealth, 100.0f);
    CTheScripts::Shutdown();

    // Dying and dead peds are dead.
    CPed* ped = CPools::GetPed(static_cast<PoolHandle>(reused));
    ped->m_nPedState = PED_DEAD;
    EXPECT_TRUE(Condition("IS_CHAR_DEAD " + std::to_string(reused)));
    EXPECT_FALSE(Condition("IS_CHAR_STILL_ALIVE " + std::to_string(reused)));

    // The player's ped is not deleted.
    test::TraceCapture traces;
    Run("    DELETE_CHAR " + H(player));
    EXPECT_EQ(gPlayers[0].ped, player);
    EXPECT_EQ(CPools::GetPed(CPools::GetPedHandle(player)), player);
}

// A driver is watched by its car and drives it; a passenger takes its seat, or the first free one
// for seat -1; deleting them empties the seats.
TEST_F(ScriptChar, PedsMadeInsideACarSitInItsSeats)
{
    const std::string c = H(car);
    Run("    CREATE_CHAR_INSIDE_CAR " + c + " 4 20 $n\n    CREATE_CHAR_AS_PASSENGER " + c + " 5 21 1 $m\n"
        "    CREATE_CHAR_AS_PASSENGER " + c + " 5 21 -1 $x");
    CPed* driver = PedOf("n");
    CPed* second = PedOf("m");
    CPed* first = PedOf("x");
    ASSERT_NE(driver, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(car->m_pDriver, driver);
    EXPECT_EQ(driver->m_pVehicle, car);
    EXPECT_EQ(driver->m_nPedState, PED_DRIVING);
    EXPECT_FALSE(driver->flags.usesCollision);
    EXPECT_EQ(car->status, STATUS_PHYSICS);
    EXPECT_EQ(car->m_autoDriver.m_nMission, MISSION_CRUISE);
    EXPECT_TRUE(car->m_bEngineOn);
    EXPECT_EQ(car->m_apPassengers[1], second);
    EXPECT_EQ(car->m_apPassengers[0], first);
    EXPECT_EQ(car->m_nPassengerCount, 2);
    EXPECT_EQ(CPopulation::missionPedCount, 3);
    CTheScripts::Shutdown();

    // The car is full now: seat -1 finds none.
    Run("    CREATE_CHAR_AS_PASSENGER " + c + " 5 21 -1 $x");
    EXPECT_EQ(Global("x"), -1);
    CTheScripts::Shutdown();

    car->m_nDoorLock = CARLOCK_NO_ENTRY;
    Run("    DELETE_CHAR " + H(driver) + "\n    DELETE_CHAR " + H(second));
    EXPECT_EQ(car->m_pDriver, nullptr);
    EXPECT_EQ(car->status, STATUS_ABANDONED);
    EXPECT_EQ(car->m_nDoorLock, CARLOCK_UNLOCKED);
    EXPECT_EQ(car->m_apPassengers[1], nullptr);
    EXPECT_EQ(car->m_nPassengerCount, 1);
    EXPECT_EQ(CPopulation::missionPedCount, 1);
}

// Each rule of the random-ped walk fails once on a ped that passes all the others.
TEST_F(ScriptChar, TheRandomPedWalkTakesOnlyPedsThatPassEveryRule)
{
    struct Case
    {
        const char* rule;
        void (*spoil)(CPed*);
        bool cops;  // asked with the cop form
    };
    const Case cases[] = {
        {"none: it is taken", [](CPed*) {}, false},
        {"a mission ped", [](CPed* p) { p->m_nCreator = PED_CREATOR_MISSION; }, false},
        {"not in control", [](CPed* p) { p->m_fHealth = 0.0f; }, false},
        {"about to be removed", [](CPed* p) { p->flags.removeOnUpdate = true; }, false},
        {"culled", [](CPed* p) { p->SetPedFlag(PEDFLAG_G7); }, false},
        {"flag F1", [](CPed* p) { p->SetPedFlag(PEDFLAG_F1); }, false},
        {"model 55", [](CPed* p) { p->modelIndex = 55; }, false},
        {"a cop for the civilian form", [](CPed* p) { p->m_nPedType = PEDTYPE_COP; }, false},
        {"a civilian for the cop form", [](CPed*) {}, true},
        {"a follower", [](CPed* p) { p->m_pLeader = p; }, false},
        {"outside the area", [](CPed* p) { p->matrix.position.x = 30.0f; }, false},
        {"above the player", [](CPed* p) { p->matrix.position.z = 10.5f; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        CPed* ped = RandomPed(5.0f, 5.0f, 1.0f);
        c.spoil(ped);
        const bool taken = std::string(c.rule).starts_with("none");
        Run(std::string("    ") + (c.cops ? "GET_RANDOM_COP_IN_AREA" : "GET_RANDOM_CHAR_IN_AREA") +
            " 10.0 10.0 0.0 0.0 $n");
        EXPECT_EQ(Global("n"), taken ? static_cast<int32_t>(CPools::GetPedHandle(ped)) : -1);
        EXPECT_EQ(ped->m_nCreator == PED_CREATOR_MISSION && !std::string(c.rule).starts_with("a mission"), taken);
        CTheScripts::Shutdown();
        ped->m_pLeader = nullptr;
        CWorld::RemoveEntity(ped);
        delete ped;
    }

    // A cop for the cop form, and the zone form.
    CPed* cop = RandomPed(5.0f, 5.0f, 1.0f, 1, PEDTYPE_COP);
    const int32_t before = CPopulation::missionPedCount;
    CZoneSet::CreateZone("DOCKS", 0, 0.0f, 0.0f, -50.0f, 10.0f, 10.0f, 50.0f, 0);
    Run("    GET_RANDOM_COP_IN_ZONE \"NOZONE\" $m\n    GET_RANDOM_COP_IN_ZONE \"DOCKS\" $n");
    EXPECT_EQ(Global("m"), -1);
    EXPECT_EQ(Global("n"), static_cast<int32_t>(CPools::GetPedHandle(cop)));
    EXPECT_EQ(CPopulation::missionPedCount, before + 1);
}

// The ped handed out last is not handed out again at once, even once it is random again; with
// nobody else in the area the answer is -1.
TEST_F(ScriptChar, NoPedIsHandedOutTwiceInARow)
{
    CPed* a = RandomPed(2.0f, 2.0f, 1.0f);
    Run("    GET_RANDOM_CHAR_IN_AREA 0.0 0.0 10.0 10.0 $n\n    RELEASE_OR_DELETE_CHAR $n\n"
        "    GET_RANDOM_CHAR_IN_AREA 0.0 0.0 10.0 10.0 $m");
    EXPECT_EQ(Global("n"), static_cast<int32_t>(CPools::GetPedHandle(a)));
    EXPECT_EQ(Global("m"), -1);
    EXPECT_EQ(a->m_nCreator, PED_CREATOR_RANDOM);
    EXPECT_TRUE(a->TestPedFlag(PEDFLAG_G7));  // released peds are culled; clear it for the walk below
    a->ClearPedFlag(PEDFLAG_G7);
    CTheScripts::Shutdown();

    CPed* b = RandomPed(3.0f, 3.0f, 1.0f);
    Run("    GET_RANDOM_CHAR_IN_AREA 0.0 0.0 10.0 10.0 $n\n    RELEASE_OR_DELETE_CHAR $n\n"
        "    GET_RANDOM_CHAR_IN_AREA 0.0 0.0 10.0 10.0 $m");
    // The highest slot first: b; then not b again but a.
    EXPECT_EQ(Global("n"), static_cast<int32_t>(CPools::GetPedHandle(b)));
    EXPECT_EQ(Global("m"), static_cast<int32_t>(CPools::GetPedHandle(a)));
    EXPECT_EQ(CPopulation::missionPedCount, 1);
}

// At a mission's end the cleanup list gives its peds back; RELEASE_OR_DELETE_CHAR gives a ped on
// foot back at once and deletes one in a vehicle, and leaves a ped that is not a mission's alone.
TEST_F(ScriptChar, MissionPedsGoBackToThePopulationPerKind)
{
    const std::string c = H(car);
    Run("    CREATE_CHAR 4 20 1.0 1.0 1.0 $n\n    CREATE_CHAR_INSIDE_CAR " + c + " 4 20 $m", true);
    CPed* walker = PedOf("n");
    CPed* driver = PedOf("m");
    ASSERT_TRUE(Listed(Global("n"), CLEANUP_PED));
    ASSERT_TRUE(Listed(Global("m"), CLEANUP_PED));
    CMissionCleanupList::Process();
    EXPECT_EQ(walker->m_nCreator, PED_CREATOR_RANDOM);
    EXPECT_EQ(driver->m_nCreator, PED_CREATOR_RANDOM);
    EXPECT_FALSE(Listed(Global("n"), CLEANUP_PED));
    CTheScripts::Shutdown();

    CPed* stranger = RandomPed(0.0f, 0.0f, 1.0f);
    Run("    CREATE_CHAR 4 20 1.0 1.0 1.0 $n\n    CREATE_CHAR_AS_PASSENGER " + c + " 4 20 0 $m\n"
        "    RELEASE_OR_DELETE_CHAR $n\n    RELEASE_OR_DELETE_CHAR $m\n    RELEASE_OR_DELETE_CHAR " + H(stranger), true);
    CPed* released = PedOf("n");
    ASSERT_NE(released, nullptr);
    EXPECT_EQ(released->m_nCreator, PED_CREATOR_RANDOM);
    EXPECT_TRUE(released->TestPedFlag(PEDFLAG_C1));
    EXPECT_FALSE(Listed(Global("n"), CLEANUP_PED));
    EXPECT_EQ(PedOf("m"), nullptr);
    EXPECT_EQ(car->m_apPassengers[0], nullptr);
    EXPECT_EQ(stranger->m_nCreator, PED_CREATOR_RANDOM);
    EXPECT_FALSE(stranger->TestPedFlag(PEDFLAG_G7));
}

// The area objectives order the corners and aim at the centre with the half-extents' radius, the
// objective-passed bit cleared first.
TEST_F(ScriptChar, AreaObjectivesOrderTheirCorners)
{
    const char* forms[] = {"SET_CHAR_OBJ_GUARD_AREA", "SET_CHAR_OBJ_GOTO_AREA_ON_FOOT", "SET_CHAR_OBJ_RUN_TO_AREA",
                           "SET_CHAR_OBJ_GOTO_AREA_ANY_MEANS"};
    const int32_t objectives[] = {OBJ_GUARD_SPOT, OBJ_GO_TO_POINT_ON_FOOT, OBJ_RUN_TO_POINT, OBJ_GO_TO_POINT_ANY_MEANS};
    for (int i = 0; i < 4; i++) {
        SCOPED_TRACE(forms[i]);
        CPed* ped = RandomPed(0.0f, 0.0f, 1.0f);
        ped->SetPedFlag(PEDFLAG_D7);
        Run(std::string("    ") + forms[i] + " " + H(ped) + " 10.0 8.0 4.0 0.0");
        EXPECT_EQ(ped->m_nObjective, objectives[i]);
        EXPECT_FALSE(ped->TestPedFlag(PEDFLAG_D7));
        const bool guard = objectives[i] == OBJ_GUARD_SPOT;
        const CVector& point = guard ? ped->m_vecObjectiveTarget.point : ped->m_vecObjectivePoint;
        EXPECT_FLOAT_EQ(point.x, 7.0f);
        EXPECT_FLOAT_EQ(point.y, 4.0f);
        EXPECT_FLOAT_EQ(guard ? ped->m_vecObjectiveTarget.radius : ped->m_fSeekRadius, 5.0f);  // half-extents 3, 4
        CTheScripts::Shutdown();
    }
}

TEST_F(ScriptChar, TheWanderDirectionAndTheCommentsChosen)
{
    for (int32_t direction = 0; direction <= 7; direction++)
        EXPECT_EQ(script::WanderDirection(direction), direction);
    bool sawSix = false;
    for (int32_t seed = 1; seed <= 200; seed++) {
        SeedRandomNumber(static_cast<uint32_t>(seed));
        for (int32_t operand : {9, 8, -1, -100}) {
            const int32_t direction = script::WanderDirection(operand);
            EXPECT_GE(direction, 0);
            EXPECT_LE(direction, 6);
            sawSix = sawSix || direction == 6;
        }
    }
    EXPECT_TRUE(sawSix);

    const std::pair<int32_t, int16_t> comments[] = {{95, 126}, {96, 126}, {101, 120}, {103, 161}, {104, 162},
                                                    {105, 163}, {94, 167}, {97, 167}, {102, 167}, {106, 167}, {0, 167}};
    for (const auto& [operand, comment] : comments)
        EXPECT_EQ(script::SayComment(operand), comment) << operand;
}

// A handle that names no ped: the conditions false (IS_CHAR_DEAD true), the results -1, the
// weapon damage test traced.
TEST_F(ScriptChar, AHandleThatNamesNoPedChangesNothing)
{
    test::TraceCapture traces;
    Run("    GET_CHAR_COORDINATES 4660 $x $y $z\n    GET_CHAR_HEALTH 4660 $n\n    STORE_CAR_CHAR_IS_IN_NO_SAVE 4660 $m");
    EXPECT_FLOAT_EQ(GlobalFloat("x"), -1.0f);
    EXPECT_FLOAT_EQ(GlobalFloat("z"), -1.0f);
    EXPECT_EQ(Global("n"), -1);
    EXPECT_EQ(Global("m"), -1);
    CTheScripts::Shutdown();
    EXPECT_FALSE(Condition("HAS_CHAR_BEEN_DAMAGED_BY_WEAPON 4660 1"));
    EXPECT_TRUE(traces.HasTrace("HAS_CHAR_BEEN_DAMAGED_BY_WEAPON - Character doesn't exist\n"));
    EXPECT_FALSE(Condition("IS_CHAR_IN_ANY_CAR 4660"));
    EXPECT_TRUE(Condition("NOT IS_CHAR_IN_ANY_CAR 4660"));
    EXPECT_TRUE(Condition("IS_CHAR_DEAD 4660"));
    EXPECT_FALSE(Condition("IS_CHAR_IN_ZONE " + H(player) + " \"NOZONE\""));
}

// Every command of the family reads exactly the operands the script compiler gives it: behind
// each one, with its operands filled in, the next command runs; the ped operand names a ped of
// its own, on foot.
TEST_F(ScriptChar, EveryCommandOfTheFamilyReadsItsOperands)
{
    const int32_t numbers[] = {
        154, 155, 156, 158, 159, 160, 161, 162, 219, 221, 223, 276, 280, 282, 284, 291, 294, 297, 340, 370, 371,
        377, 379, 388, 402, 403, 404, 405, 406, 434, 441, 446, 456, 457, 458, 459, 460, 461, 462, 463, 464, 465,
        466, 467, 468, 469, 473, 474, 478, 479, 480, 481, 482, 493, 526, 527, 529, 547, 550, 556, 557, 559, 568,
        569, 571, 575, 579, 581, 657, 669, 672, 681, 683, 715, 728, 732, 733, 736, 738, 754, 779, 793, 797, 799,
        800, 801, 806, 814, 818, 823, 847, 848, 850, 851, 863, 866, 868, 869, 874, 882, 886, 887, 915, 926, 931,
        940, 952, 960, 1001, 1017, 1020, 1041, 1050, 1052, 1065, 1075, 1080, 1094, 1096, 1097, 1099, 1127, 1129,
        1130, 1131, 1133, 1136, 1146, 1151, 1152};
    for (int32_t number : numbers) {
        const test::ScriptCommandForm* form = test::FindScriptCommand(number);
        ASSERT_NE(form, nullptr) << number;
        SCOPED_TRACE(form->name);
        CPed* ped = RandomPed(1.0f, 1.0f, 1.0f);
        const std::string command = test::WithOperandsFilled(*form, H(ped));
        test::TraceCapture traces;
        Run("    " + command);
        for (const std::string& trace : traces.Traces())
            EXPECT_EQ(trace.find(" ended at "), std::string::npos) << trace;
        CTheScripts::Shutdown();
        for (CPed* made : Peds()) {
            if (made != player) {
                script::RemovePedFromVehicle(made);
                CWorld::RemoveEntity(made);
                delete made;
            }
        }
        player->m_fHealth = 100.0f;
        player->m_nPedState = PED_IDLE;
    }
}

}  // namespace
