// The objectives about vehicles as the objective step and the walk to a door carry them out: a
// full bus, a driver of the ped's own kind, a busy door waited for, a car without a usable door,
// talking into a car that drives off, a policeman in a rolling car, the corners walked round to a
// door, going anywhere by car and taking any vehicle.
#include <gtest/gtest.h>

#include <cmath>

#include "anim/ClipIds.h"
#include "core/Timer.h"
#include "peds/PedCarWorld.h"
#include "peds/PolicePed.h"
#include "vehicles/Car.h"
#include "vehicles/Traffic.h"
#include "vehicles/VehicleKind.h"
#include "world/ColModel.h"

namespace {

using namespace test::carworld;

// Each test places cars and peds, gives a ped an objective and runs its logic by hand for one or a
// few frames, then reads back objective, ped state, timers and the car's entry fields. Frame joins
// the objective step to the walk to the door, while tests of a single decision call
// PursueObjective, StepSolicit or AdjustSeekPointAroundVehicle directly. The objective has to be
// given before the frame that acts on it. Cars are shared state: a test that fills seats, counts,
// speeds or creation types by hand mostly puts them back before it ends, through Release where
// peds sit inside.
class PedSeekCarTest : public test::PedCarWorld
{
protected:
    // One frame of what the ped's logic step runs for these: the objective, then the walk.
    static void Frame(CPed* ped)
    {
        // The state is read only after this call, because the objective may start or end the walk;
        // a ped that has just begun seeking takes its first walking step in the same frame.
        ped->PursueObjective();
        if (ped->m_nPedState == PED_SEEK_CAR)
            ped->StepSeekCar();
    }
    // Tall walls along both sides of a car at the origin, in the way of its doors.
    void WallIn()
    {
        // The model's origin is the middle of the wall's foot, so a wall placed at y 0 covers y
        // -10 to 10 and z 0 to 20.
        DeclareBoxModel(kWallModel, CVector(-0.2f, -10.0f, 0.0f), CVector(0.2f, 10.0f, 20.0f));
        CColModel* col = CModelInfoStore::GetModelInfo(kWallModel)->colModel;
        // One collision box fills the whole bounding box; numBoxes has to agree with the length of
        // this array.
        col->boxes = new CCollisionBox[1];
        col->boxes[0].Set(col->boundingBox.min, col->boundingBox.max, 0, 0);
        col->numBoxes = 1;
        // The inner faces lie at 1.3 to either side (1.5 less half the thickness, 0.2). The car's
        // box reaches 1.0, which leaves a gap of only 0.3 beside each door.
        for (float x : {-1.5f, 1.5f})
            Keep(Add(new CBuilding(), kWallModel, CVector(x, 0.0f, 0.0f)));
    }
    // Clears the car's side only: the peds keep their own state and vehicle pointer. The seats are
    // walked by reference so that the array itself is emptied, and the count is reset with them so
    // the two agree.
    static void Release(CCar* car)
    {
        car->m_pDriver = nullptr;
        for (CPed*& seat : car->m_apPassengers)
            seat = nullptr;
        car->m_nPassengerCount = 0;
    }
};

TEST_F(PedSeekCarTest, APassengerGivesUpAFullBusAtOnceAndWalksToOneWithASeat)
{
    for (const bool full : {true, false}) {
        SCOPED_TRACE(full);
        CCar* bus = MakeCar(CVector(full ? 0.0f : 20.0f, 0.0f, 1.0f));
        bus->m_bPassengersAnySeat = true;
        // Only the count is written and no seat gets a ped, so the two buses differ in nothing but
        // this number and their place.
        bus->m_nPassengerCount = full ? bus->m_nMaxPassengers : 1;
        CPed* ped = Civilian(bus->matrix.GetPosition() + CVector(6.0f, 0.0f, 0.0f));
        ped->GiveObjectiveOnEntity(OBJ_ENTER_VEHICLE_AS_PASSENGER, bus);
        Frame(ped);
        if (full) {
            EXPECT_EQ(ped->m_nObjective, OBJ_NONE);
            EXPECT_NE(ped->m_nPedState, PED_SEEK_CAR);
            EXPECT_EQ(ped->m_pVehicle, nullptr);
        } else {
            EXPECT_EQ(ped->m_nObjective, OBJ_ENTER_VEHICLE_AS_PASSENGER);
            EXPECT_EQ(ped->m_nPedState, PED_SEEK_CAR);
            EXPECT_EQ(ped->m_pVehicle, bus);
        }
        // Nobody really sits in the bus, so the made-up count is taken back before the test ends.
        bus->m_nPassengerCount = 0;
    }
}

TEST_F(PedSeekCarTest, APedNeverPullsOutADriverOfItsOwnKindAndRidesAlongInstead)
{
    struct Case
    {
        ePedType driverType;
        // The objective expected after one frame: switched to passenger beside a male driver,
        // unchanged beside a female one.
        int32_t objective;
    } cases[] = {{PEDTYPE_CIVMALE, OBJ_ENTER_VEHICLE_AS_PASSENGER}, {PEDTYPE_CIVFEMALE, OBJ_ENTER_VEHICLE_AS_DRIVER}};
    float x = 0.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.driverType);
        CCar* car = MakeCar(CVector(x, 0.0f, 1.0f));
        x += 20.0f;
        car->status = STATUS_SIMPLE;
        SeatAtWheel(MakePed(new CPed(c.driverType), car->matrix.GetPosition()), car);
        // Set beforehand so that the switch to riding along can be seen to clear it; the ped that
        // still wants the wheel must leave it set.
        car->m_bBeingEntered = true;
        CPed* ped = Civilian(car->matrix.GetPosition() + CVector(-6.0f, 0.0f, 0.0f));
        ped->GiveObjectiveOnEntity(OBJ_ENTER_VEHICLE_AS_DRIVER, car);
        Frame(ped);
        EXPECT_EQ(ped->m_nObjective, c.objective);
        EXPECT_EQ(bool(car->m_bBeingEntered), c.objective == OBJ_ENTER_VEHICLE_AS_DRIVER);
        EXPECT_EQ(ped->m_nPedState, PED_SEEK_CAR);
        Release(car);
    }
}

TEST_F(PedSeekCarTest, APedAtABusyDoorStandsStillUntilTheDoorIsFreeThenGetsIn)
{
    CCar* car = MakeCar();
    // The ped starts exactly at the door, so no walking is left and the door in use is the one
    // thing holding it up.
    CPed* ped = Civilian(CPed::GetDoorPosition(car, 15));
    ped->GiveObjectiveOnEntity(OBJ_ENTER_VEHICLE_AS_DRIVER, car);
    car->m_nDoorsInUseEntering = CPed::DoorBit(15);  // someone else uses the driver's door
    // Several frames, to show that the wait lasts and the ped neither gives up nor picks another
    // door.
    for (int frame = 0; frame < 3; frame++)
        Frame(ped);
    EXPECT_EQ(ped->m_nPedState, PED_SEEK_CAR);
    EXPECT_EQ(ped->m_nVehicleDoor, 15);
    EXPECT_TRUE(ped->TestPedFlag(PEDFLAG_B7));
    EXPECT_EQ(ped->m_nGait, GAIT_STILL);
    car->m_nDoorsInUseEntering = 0;
    Frame(ped);
    EXPECT_FALSE(ped->TestPedFlag(PEDFLAG_B7));
    EXPECT_EQ(ped->m_nPedState, PED_ENTER_VEHICLE);
    // The ped is still in the middle of getting in, so the entry is broken off before the test
    // ends.
    ped->AbortVehicleEntry();
}

TEST_F(PedSeekCarTest, ARandomPedFindingNoUsableDoorWaits30sAndAMissionPedIsPutIntoItsOwnCar)
{
    WallIn();
    CCar* car = MakeCar();
    // Marked as kept first, so that the check below proves that giving up the car also ends its
    // keeping.
    CTraffic::KeepVehicle(car);
    CPed* random = Civilian(CVector(0.0f, 6.0f, 1.0f));
    random->m_nPedState = PED_IDLE;
    random->GiveObjectiveOnEntity(OBJ_ENTER_VEHICLE_AS_DRIVER, car);
    Frame(random);
    EXPECT_NE(random->m_nPedState, PED_SEEK_CAR);
    EXPECT_EQ(random->m_nDecisionTime, kNow + 30000);
    EXPECT_EQ(random->m_nGait, GAIT_STILL);
    EXPECT_FALSE(CTraffic::IsKeptVehicle(car));

    // The mission's own driverless car: the ped walks to the car itself and, once it touches it,
    // is put into it.
    car->m_nCreationType = VEHICLE_CREATION_MISSION;
    CPed* mission = Civilian(CVector(0.0f, -6.0f, 1.0f));
    mission->m_nCreator = PED_CREATOR_MISSION;
    mission->GiveObjectiveOnEntity(OBJ_ENTER_VEHICLE_AS_DRIVER, car);
    Frame(mission);
    EXPECT_EQ(mission->m_nPedState, PED_SEEK_CAR);
    // With the car at the origin, x 0 is the car's own middle line; a door would lie off to one
    // side.
    EXPECT_NEAR(mission->m_vecSeekPoint.x, 0.0f, 1e-4f);
    EXPECT_EQ(mission->m_nDecisionTime, 0u);
    // Frame runs no physics, so the flag that reports the contact is set by hand.
    mission->SetPedFlag(PEDFLAG_H5);
    Frame(mission);
    EXPECT_EQ(mission->m_nPedState, PED_DRIVING);
    EXPECT_EQ(car->m_pDriver, mission);
    Release(car);
    car->m_nCreationType = VEHICLE_CREATION_TRAFFIC;
}

TEST_F(PedSeekCarTest, TalkingIntoACarStartsOnlyFacingItAndEndsWhenTheCarDrivesOff)
{
    CCar* car = MakeCar();
    car->status = STATUS_SIMPLE;
    SeatAtWheel(Civilian(car->matrix.GetPosition()), car);
    const CVector door = CPed::GetDoorPointForProgress(car, 15, 0.0f);
    // The door is on the car's -x side. At -pi/2 the ped looks along +x, straight at the car; at 0
    // it is a quarter turn off and still talks; at pi/2 it has its back to the car and the talk is
    // refused.
    struct Case
    {
        float heading;  // of the ped; the car faces +y, so the driver's door side faces -pi/2
        bool talks;
    } cases[] = {{-kPi / 2.0f, true}, {0.0f, true}, {kPi / 2.0f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.heading);
        CPed* ped = MakePed(new CPed(PEDTYPE_PROSTITUTE), door, c.heading);
        ped->m_nPedState = PED_WANDER_PATH;
        ped->GiveObjectiveOnEntity(OBJ_SOLICIT, car);
        // No Frame runs in this test, so the door is written directly before the talk is started.
        ped->m_nVehicleDoor = 15;
        ped->Watch(ped->m_pObjectiveVehicle, static_cast<CVehicle*>(car));
        ped->SetSolicit(60000);
        ASSERT_EQ(ped->m_nPedState == PED_SOLICIT, c.talks);
        if (!c.talks)
            continue;
        EXPECT_EQ(ped->m_nChatTime, kNow + 60000);
        EXPECT_NE(Clip(ped, CLIP_CAR_HOOKERTALK), nullptr);
        // A step with the car in place must leave the talk running, so the break after the next
        // one can only come from the car's move.
        ped->StepSolicit();
        EXPECT_EQ(ped->m_nPedState, PED_SOLICIT);
        // The car rolls on 2.0: the talk is broken off.
        car->matrix.GetPosition().y += 2.0f;
        ped->StepSolicit();
        EXPECT_NE(ped->m_nPedState, PED_SOLICIT);
        EXPECT_EQ(ped->m_nObjectiveTimer, kNow + 10000);
        CClipInstance* talk = Clip(ped, CLIP_CAR_HOOKERTALK);
        // The clip may be gone already or still fading out, which a negative blendDelta shows.
        EXPECT_TRUE(!talk || talk->blendDelta < 0.0f);
        // The door point was worked out once before the loop, so the car has to return for the
        // next ped to stand at its door.
        car->matrix.GetPosition().y -= 2.0f;
    }
    Release(car);
}

TEST_F(PedSeekCarTest, APolicemanStaysInARollingCarWhileOthersGetOut)
{
    // The two policemen bracket the speed limit, which lies between 0.004 and 0.006 a step; the
    // civilian at 0.006 shows that the limit does not hold for him.
    struct Case
    {
        bool cop;
        float speed;  // along x, a step
        bool getsOut;
    } cases[] = {{true, 0.006f, false}, {true, 0.004f, true}, {false, 0.006f, true}};
    float x = 0.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cop);
        CCar* car = MakeCar(CVector(x, 0.0f, 1.0f));
        x += 20.0f;
        car->status = STATUS_SIMPLE;
        CPed* ped = c.cop ? static_cast<CPed*>(MakePed(new CPolicePed(0), car->matrix.GetPosition()))
                          : Civilian(car->matrix.GetPosition());
        SeatAtWheel(ped, car);
        car->moveSpeed = CVector(c.speed, 0.0f, 0.0f);
        ped->GiveObjectiveOnEntity(OBJ_LEAVE_VEHICLE, car);
        Frame(ped);
        EXPECT_EQ(ped->m_nPedState != PED_DRIVING, c.getsOut) << ped->m_nPedState;
        car->moveSpeed = CVector();
        // Only a ped still at the wheel is taken off by hand; one that is getting out is left to
        // its own exit.
        if (ped->m_nPedState == PED_DRIVING)
            Release(car);
    }
}

TEST_F(PedSeekCarTest, ThePedWalksRoundTheCarToTheCornerBeforeItsDoorWhicheverWayTheCarFaces)
{
    // The corners half a unit out from the car's box (-1..1 across, -2..2 along).
    const CVector kA(-1.5f, -2.5f, 0.0f), kB(1.5f, -2.5f, 0.0f), kC(-1.5f, 2.5f, 0.0f), kD(1.5f, 2.5f, 0.0f);
    // Doors 15 and 16 are front and rear on the -x side, 11 and 12 front and rear on the +x side.
    // A ped on the far side is sent to the corner at its door's end of the car, on the door's
    // side: from (3, 0) to door 15 that is kC, past the front.
    struct Case
    {
        int16_t door;
        CVector from;  // where the ped stands, in the car's axes
        const CVector* corner;
    } cases[] = {
        {15, CVector(3.0f, 0.0f, 0.0f), &kC},  {16, CVector(3.0f, 0.0f, 0.0f), &kA},
        {11, CVector(-3.0f, 0.0f, 0.0f), &kD}, {12, CVector(-3.0f, 0.0f, 0.0f), &kB},
        {15, CVector(3.0f, 3.5f, 0.0f), &kC},  {11, CVector(-3.0f, -3.5f, 0.0f), &kD},
        {15, CVector(-3.0f, 0.0f, 0.0f), nullptr},  // on the door's own side: straight there
    };
    // The second heading shows that corners follow the car's axes. At pi/2 the car stands at (30,
    // 0) and its front points to -x, so kC (-1.5, 2.5) becomes (27.5, -1.5) in the world.
    for (const float heading : {0.0f, kPi / 2.0f}) {
        CCar* car = MakeCar(CVector(heading == 0.0f ? 0.0f : 30.0f, 0.0f, 1.0f), heading);
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "heading " << heading << " door " << c.door);
            const CVector at = Multiply3x3(car->matrix, c.from) + car->matrix.GetPosition();
            CPed* ped = Civilian(at);
            ped->m_nVehicleDoor = c.door;
            // The point goes in as the door's position and comes back as the corner when the call
            // returns true; otherwise it stays as it was.
            CVector point = CPed::GetDoorPosition(car, c.door);
            const CVector door = point;
            const bool moved = ped->AdjustSeekPointAroundVehicle(point, car);
            ASSERT_EQ(moved, c.corner != nullptr);
            if (c.corner) {
                const CVector expected = Multiply3x3(car->matrix, *c.corner) + car->matrix.GetPosition();
                EXPECT_NEAR(point.x, expected.x, 1e-3f);
                EXPECT_NEAR(point.y, expected.y, 1e-3f);
                EXPECT_EQ(point.z, door.z);
                // At the corner already: it goes on to the door.
                ped->matrix.GetPosition() = CVector(expected.x, expected.y, at.z);
                CVector again = door;
                EXPECT_FALSE(ped->AdjustSeekPointAroundVehicle(again, car));
            } else {
                EXPECT_EQ(point.x, door.x);
                EXPECT_EQ(point.y, door.y);
            }
            CWorld::RemoveEntity(ped);
        }
    }
}

TEST_F(PedSeekCarTest, GoingAnywhereTakesANearCarDrivesItAndGetsOutNearThePoint)
{
    CCar* near = MakeCar(CVector(10.0f, 0.0f, 1.0f));
    MakeCar(CVector(-40.0f, 0.0f, 1.0f));
    CPed* ped = Civilian(CVector());
    ped->GiveObjectiveToPoint(OBJ_GO_TO_POINT_ANY_MEANS, 200.0f, 0.0f, 1.0f);
    // Without the walk step, only the choice of car is tested: the one 10 away wins over the one
    // 40 away, and it is told to stand still.
    ped->PursueObjective();
    EXPECT_EQ(ped->m_pVehicle, near);
    EXPECT_EQ(ped->m_nObjective, OBJ_ENTER_VEHICLE_AS_DRIVER);
    EXPECT_EQ(near->m_autoDriver.m_nCruiseSpeed, 0);

    // At the wheel: sent to the point and kept; within 20.0 of it the ped gets out.
    CPed* driver = SeatAtWheel(Civilian(CVector(60.0f, 0.0f, 1.0f)), MakeCar(CVector(60.0f, 0.0f, 1.0f)));
    CVehicle* car = driver->m_pVehicle;
    car->status = STATUS_PHYSICS;
    driver->GiveObjectiveToPoint(OBJ_GO_TO_POINT_ANY_MEANS, 200.0f, 0.0f, 1.0f);
    driver->PursueObjective();
    EXPECT_TRUE(CTraffic::IsKeptVehicle(car));
    EXPECT_EQ(driver->m_nObjective, OBJ_GO_TO_POINT_ANY_MEANS);
    // Either mission will do, by route or straight to the point.
    EXPECT_TRUE(car->m_autoDriver.m_nMission == MISSION_GOTO_ROUTE || car->m_autoDriver.m_nMission == MISSION_GOTO_DIRECT);
    // At x 185 the car is 15 from the point, inside the limit; at x 60 it was 140 away and had to
    // drive on.
    car->matrix.GetPosition() = CVector(185.0f, 0.0f, 1.0f);
    driver->PursueObjective();
    EXPECT_EQ(driver->m_nObjective, OBJ_LEAVE_VEHICLE);
    // The journey is not dropped: it is held as the pending objective while the ped gets out.
    EXPECT_EQ(driver->m_nPendingObjective, OBJ_GO_TO_POINT_ANY_MEANS);
    EXPECT_EQ(car->m_autoDriver.m_nCruiseSpeed, 0);
    Release(static_cast<CCar*>(car));
}

TEST_F(PedSeekCarTest, TakingAnyVehicleLeavesMissionAndMovingCarsAndTriesAgainAfter5s)
{
    CCar* mission = MakeCar(CVector(3.0f, 0.0f, 1.0f));
    mission->m_nCreationType = VEHICLE_CREATION_MISSION;
    CCar* moving = MakeCar(CVector(-3.0f, 0.0f, 1.0f));
    moving->moveSpeed = CVector(0.2f, 0.0f, 0.0f);
    // The parked car is the farthest of the three, 9 away against 3, so it can only be chosen if
    // the other two are ruled out.
    CCar* parked = MakeCar(CVector(0.0f, 9.0f, 1.0f));
    CPed* ped = Civilian(CVector());
    ped->GiveObjective(OBJ_TAKE_ANY_VEHICLE);
    ped->PursueObjective();
    EXPECT_EQ(ped->m_nObjective, OBJ_ENTER_VEHICLE_AS_DRIVER);
    EXPECT_EQ(ped->m_pObjectiveVehicle, parked);
    EXPECT_EQ(ped->m_nDecisionTime, kNow + 5000);
    mission->m_nCreationType = VEHICLE_CREATION_TRAFFIC;
    moving->moveSpeed = CVector();
}

TEST_F(PedSeekCarTest, WaitingInAVehicleKeepsThePedSeated)
{
    for (const int32_t objective : {OBJ_WAIT_IN_VEHICLE, OBJ_WAIT_IN_VEHICLE_THEN_LEAVE}) {
        CCar* car = MakeCar(CVector(objective == OBJ_WAIT_IN_VEHICLE ? 0.0f : 20.0f, 0.0f, 1.0f));
        CPed* ped = SeatAtWheel(Civilian(car->matrix.GetPosition()), car);
        ped->m_nObjective = objective;
        // Set to idle although the ped sits at the wheel, so PED_DRIVING afterwards must come from
        // the objective step.
        ped->m_nPedState = PED_IDLE;
        ped->PursueObjective();
        EXPECT_EQ(ped->m_nPedState, PED_DRIVING);
        Release(car);
    }
}

}  // namespace
