// The objectives about a vehicle (get out, get in as passenger or driver): what they remember of
// the objective they interrupt, what they refuse, and how an objective is cleared from a seated or
// a busy ped.
#include <gtest/gtest.h>

#include <vector>

#include "core/Pools.h"
#include "core/Timer.h"
#include "peds/Ped.h"
#include "peds/PlayerPed.h"
#include "vehicles/Boat.h"
#include "vehicles/Car.h"
#include "world/EntityWatchPool.h"

namespace {

// The tests drive peds by hand: they write a ped's state, give or clear an objective and read the
// fields back, with no world update between. Each test gets its own car and boat and a fixed
// clock. Peds made through Make belong to the fixture, which deletes them before the vehicles they
// may still point to, and shuts the pools down last.
class PedVehicleObjectivesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CPools::Initialise();
        CEntityWatchPool::Init();
        CTimer::timeInMilliseconds = 50000;
        mCar = new CCar(0, VEHICLE_CREATION_MISSION);
        mBoat = new CBoat(0, VEHICLE_CREATION_MISSION);
    }
    void TearDown() override
    {
        for (CPed* ped : mPeds)
            delete ped;
        delete mBoat;
        delete mCar;
        CEntityWatchPool::Init();
        CPools::Shutdown();
    }
    // Hands the pointer back in its own type, so a CPlayerPed stays one for the caller. A ped made
    // without Make would not be deleted in TearDown.
    template <class T = CPed> T* Make(T* ped)
    {
        mPeds.push_back(ped);
        return ped;
    }
    CPed* Civilian() { return Make(new CPed(PEDTYPE_CIVMALE)); }

    CCar* mCar = nullptr;
    CBoat* mBoat = nullptr;
    std::vector<CPed*> mPeds;
};

TEST_F(PedVehicleObjectivesTest, GettingInRemembersOnlyAnObjectiveWorthGoingBackToAndGettingOutAny)
{
    struct Case
    {
        int32_t had;
        int32_t given;
        // What m_nPendingObjective should hold afterwards; OBJ_NONE means the interrupted
        // objective is dropped.
        int32_t remembered;
    } cases[] = {
        {OBJ_GUARD_SPOT, OBJ_ENTER_VEHICLE_AS_PASSENGER, OBJ_GUARD_SPOT},
        {OBJ_KILL_PED_ANY_MEANS, OBJ_ENTER_VEHICLE_AS_DRIVER, OBJ_KILL_PED_ANY_MEANS},
        {OBJ_KILL_PED_ON_FOOT, OBJ_ENTER_VEHICLE_AS_PASSENGER, OBJ_NONE},
        {OBJ_GO_TO_PED, OBJ_ENTER_VEHICLE_AS_DRIVER, OBJ_NONE},
        {OBJ_KILL_PED_ON_FOOT, OBJ_LEAVE_VEHICLE, OBJ_KILL_PED_ON_FOOT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.had * 100 + c.given);
        CPed* ped = Civilian();
        // Getting out is refused to a ped that is not seated, so the last case needs this flag;
        // the cases that get in are accepted with it set as well.
        ped->m_bInVehicle = 1;
        ped->m_nObjective = c.had;
        ped->GiveObjectiveOnEntity(c.given, mCar);
        EXPECT_EQ(ped->m_nObjective, c.given);
        EXPECT_EQ(ped->m_nPendingObjective, c.remembered);
        EXPECT_EQ(ped->m_pObjectiveVehicle, mCar);
        // Restoring makes the remembered objective current and empties the slot. Guarding a spot
        // comes back after getting in, while killing on foot, interrupted the same way, leaves
        // OBJ_NONE.
        ped->RestorePreviousObjective();
        EXPECT_EQ(ped->m_nObjective, c.remembered);
        EXPECT_EQ(ped->m_nPendingObjective, OBJ_NONE);
    }
}

TEST_F(PedVehicleObjectivesTest, VehicleObjectivesAreRefusedWhereTheyMakeNoSense)
{
    CPed* onFoot = Civilian();
    onFoot->GiveObjectiveOnEntity(OBJ_LEAVE_VEHICLE, mCar);  // not seated
    EXPECT_EQ(onFoot->m_nObjective, OBJ_NONE);
    onFoot->GiveObjectiveOnEntity(OBJ_ENTER_VEHICLE_AS_DRIVER, onFoot);  // itself
    onFoot->GiveObjectiveOnEntity(OBJ_ENTER_VEHICLE_AS_DRIVER, nullptr);
    EXPECT_EQ(onFoot->m_nObjective, OBJ_NONE);

    // Only the player boards a boat by an objective; another ped gives up at once.
    CPed* civilian = Civilian();
    // An objective already held shows that the refusal neither replaces nor clears it.
    civilian->m_nObjective = OBJ_GUARD_SPOT;
    civilian->GiveObjectiveOnEntity(OBJ_ENTER_VEHICLE_AS_DRIVER, mBoat);
    EXPECT_EQ(civilian->m_nObjective, OBJ_GUARD_SPOT);
    EXPECT_EQ(civilian->m_pObjectiveVehicle, nullptr);
    CPlayerPed* player = Make(new CPlayerPed());
    player->GiveObjectiveOnEntity(OBJ_ENTER_VEHICLE_AS_DRIVER, mBoat);
    EXPECT_EQ(player->m_nObjective, OBJ_ENTER_VEHICLE_AS_DRIVER);
    EXPECT_EQ(player->m_pSeekEntity, mBoat);
    EXPECT_EQ(player->m_nGait, GAIT_RUN);

    // The same objective on the same vehicle again stores nothing anew; the dead take none.
    player->m_nGait = GAIT_STILL;
    // The gait serves as a marker: accepting the objective sets GAIT_RUN, so GAIT_STILL surviving
    // the call proves that nothing was stored again.
    player->GiveObjectiveOnEntity(OBJ_ENTER_VEHICLE_AS_DRIVER, mBoat);
    EXPECT_EQ(player->m_nGait, GAIT_STILL);
    player->GiveObjectiveOnEntity(OBJ_ENTER_VEHICLE_AS_DRIVER, mCar);  // another vehicle is taken
    EXPECT_EQ(player->m_pObjectiveVehicle, mCar);
    EXPECT_EQ(player->m_nGait, GAIT_RUN);
    CPed* dead = Civilian();
    dead->m_nPedState = PED_DEAD;
    dead->GiveObjectiveOnEntity(OBJ_ENTER_VEHICLE_AS_PASSENGER, mCar);
    EXPECT_EQ(dead->m_nObjective, OBJ_NONE);
}

TEST_F(PedVehicleObjectivesTest, ClearingSendsASeatedPassengerOutLeavesTheDriverAndWaitsForABusyPed)
{
    CPed* passenger = Civilian();
    passenger->m_bInVehicle = 1;
    passenger->Watch(passenger->m_pVehicle, static_cast<CVehicle*>(mCar));
    passenger->m_nPedState = PED_DRIVING;
    passenger->m_nObjective = OBJ_GUARD_SPOT;
    // The car's m_pDriver is still null here, so this ped counts as a passenger. Its old objective
    // gives way to leaving the vehicle, not to OBJ_NONE.
    passenger->ClearObjective();
    EXPECT_EQ(passenger->m_nObjective, OBJ_LEAVE_VEHICLE);
    EXPECT_TRUE(passenger->TestPedFlag(PEDFLAG_F0));

    CPed* driver = Civilian();
    driver->m_bInVehicle = 1;
    driver->Watch(driver->m_pVehicle, static_cast<CVehicle*>(mCar));
    driver->m_nPedState = PED_DRIVING;
    // This pointer is the one difference from the passenger above, and it makes clearing leave the
    // ped seated with no objective.
    mCar->m_pDriver = driver;
    driver->m_nObjective = OBJ_GUARD_SPOT;
    driver->ClearObjective();
    EXPECT_EQ(driver->m_nObjective, OBJ_NONE);
    EXPECT_EQ(driver->m_nPedState, PED_DRIVING);
    // The peds are deleted before the car, so the car must not keep a pointer to its driver.
    mCar->m_pDriver = nullptr;

    CPed* falling = Civilian();
    falling->m_nPedState = PED_FALL;
    falling->m_nObjective = OBJ_ENTER_VEHICLE_AS_DRIVER;
    // A falling ped keeps its objective for now; PEDFLAG_H3 records that the clearing is still
    // due.
    falling->ClearObjective();
    EXPECT_EQ(falling->m_nObjective, OBJ_ENTER_VEHICLE_AS_DRIVER);
    EXPECT_TRUE(falling->TestPedFlag(PEDFLAG_H3));

    CPed* standing = Civilian();
    standing->m_nPedState = PED_WANDER_PATH;
    standing->m_nObjective = OBJ_GUARD_SPOT;
    // Nothing holds this ped up, so the objective goes at once and the walk ends in PED_IDLE.
    standing->ClearObjective();
    EXPECT_EQ(standing->m_nObjective, OBJ_NONE);
    EXPECT_EQ(standing->m_nPedState, PED_IDLE);
}

}  // namespace
