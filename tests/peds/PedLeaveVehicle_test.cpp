// Getting out of vehicles, boarding and leaving trains, and the seat, leave-vehicle and pulled-out
// steps, on the car world of the entering tests: a car of a four-door model standing 1.0 above the
// floor, whose door points lie 1.7 out to either side.
#include <gtest/gtest.h>

#include <vector>

#include <cmath>

#include "anim/Clip.h"
#include "anim/ClipIds.h"
#include "anim/ClumpClips.h"
#include "core/General.h"
#include "core/Pad.h"
#include "gameplay/Fires.h"
#include "peds/ClipCallbackTable.h"
#include "peds/PedCarWorld.h"
#include "peds/PedStats.h"
#include "peds/PlayerState.h"
#include "peds/PolicePed.h"
#include "vehicles/Car.h"
#include "support/RoadGraph.h"
#include "vehicles/PathGraph.h"
#include "vehicles/Traffic.h"
#include "vehicles/Train.h"

namespace {

using namespace test::carworld;

// Puts peds into cars and trains by hand or through the entering steps, calls the exit, seat,
// leave and pulled-out steps of CPed, and checks the ped, the vehicle and the global player state
// afterwards. A usual round runs SetExitVehicle or SetEnterTrain, which picks a door and starts a
// clip, and then EndCurrent or FinishCurrent, which lets the clip's end handler do the real change
// of seat. Some tests skip the clip and call the handler directly with a null clip, setting up
// beforehand the state it expects. The seat helpers write the vehicle's seat slots themselves, so
// a test finishes with Empty when occupants may still be in them. Players, pad, fires and the path
// graph are global, and the tests that touch them put them back.
class PedLeaveVehicleTest : public test::PedCarWorld
{
protected:
    // The base builds the world first. A fatal assertion inside it only returns from the base's
    // own function, so the check that follows is what stops this set-up from going on in a
    // half-built world.
    void SetUp() override
    {
        PedCarWorld::SetUp();
        if (HasFatalFailure())
            return;
        // The counter is static and outlives the fixture object, so it has to start from zero for
        // each test.
        mLeft = 0;
        // The links are read, changed in one place and written back, which keeps the other hooks
        // that are already installed.
        CPedLinks links = CPed::GetLinks();
        links.notePlayerLeftVehicle = [] { mLeft++; };
        CPed::SetLinks(links);
    }

    // A ped seated in passenger seat `seat` of the car (state 44 with the seated clip).
    template <class T> T* SeatAsPassenger(T* ped, CCar* car, int32_t seat)
    {
        // Slot and count are written together by hand, without AddPassenger, and must stay in
        // step. The caller picks a free seat, as an occupant already in the slot would simply be
        // overwritten while the count still rose.
        car->m_apPassengers[seat] = ped;
        car->m_nPassengerCount++;
        ped->Watch(ped->m_pVehicle, static_cast<CVehicle*>(car));
        ped->m_bInVehicle = 1;
        ped->m_nPedState = PED_DRIVING;
        Play(ped, CLIP_CAR_SITP);
        return ped;
    }
    // A ped walking up to the car to get in at the door with the objective, its getting-in clips
    // over: the state the seat step finds it in.
    CPed* ArrivingAt(CCar* car, int16_t door, int32_t objective, CPed* ped = nullptr)
    {
        // A ped made here stands at the door point. One passed in by the caller stays where it is,
        // which does for the seat step, as that is called directly.
        if (!ped)
            ped = Civilian(CPed::GetDoorPosition(car, door));
        ped->m_nObjective = objective;
        ped->Watch(ped->m_pVehicle, static_cast<CVehicle*>(car));
        ped->m_nVehicleDoor = door;
        ped->m_nPedState = PED_ENTER_VEHICLE;
        ped->flags.usesCollision = false;
        // The door bit and the getting-in count are what a boarding ped holds on the car. They are
        // raised here because the entering steps are skipped, and the seat step is expected to
        // give both back, whether or not the ped finds a seat.
        car->m_nDoorsInUseEntering |= CPed::DoorBit(door);
        car->m_nPedsGettingIn++;
        return ped;
    }
    // Walls either side of the car, 1.0 from its sides: neither front door can be used.
    void WallInBothSides()
    {
        DeclareWall();
        // The wall is 1.0 thick and centred at 2.5, so its near face lies at 2.0. The door points
        // at 1.7 are then just 0.3 from it, too little room for a ped to stand.
        Keep(Add(new CBuilding(), kWallModel, CVector(-2.5f, 0.0f, 0.0f)));
        Keep(Add(new CBuilding(), kWallModel, CVector(2.5f, 0.0f, 0.0f)));
    }
    // A tall wall 1.0 thick along y, a box lines and spheres meet.
    static void DeclareWall()
    {
        // The box is centred on the entity in x and y but starts at its foot in z, so a wall
        // placed at height 0 reaches from the floor up to 20. The one collision box takes the
        // bounds of the whole model.
        CColModel* col = DeclareBoxModel(kWallModel, CVector(-0.5f, -10.0f, 0.0f), CVector(0.5f, 10.0f, 20.0f));
        col->boxes = new CCollisionBox[1];
        col->boxes[0].Set(col->boundingBox.min, col->boundingBox.max, 0, 0);
        col->numBoxes = 1;
    }
    // The ped's current clip plays to its end and its end handler runs.
    static void FinishCurrent(CPed* ped)
    {
        // The time is moved to the end before the handler runs, for steps whose result depends on
        // how far the clip has played, such as the train line-up. With no current clip this part
        // is skipped.
        if (CClipInstance* clip = ped->m_pActionClip; clip && clip->clip)
            clip->currentTime = clip->clip->length;
        EndCurrent(ped);
    }
    // Lets the car's occupants go before the car does.
    static void Empty(CVehicle* vehicle)
    {
        // This clears the vehicle's side only: the peds keep their own vehicle pointer and state.
        // The count goes to zero along with the slots so that the two still agree.
        vehicle->m_pDriver = nullptr;
        for (CPed*& seat : vehicle->m_apPassengers)
            seat = nullptr;
        vehicle->m_nPassengerCount = 0;
    }

    // Static because the hook set in SetUp is a lambda without a capture, which can't reach a
    // member of the fixture object.
    static inline int mLeft = 0;
};

// ---- the door of the seat, and the ways out ----------------------------------------------------

TEST_F(PedLeaveVehicleTest, EachSeatGetsOutAtItsOwnDoor)
{
    // Seats 0, 1 and 2 have doors 11, 16 and 12. Beyond them the seat number's parity decides: 3
    // is odd and shares door 12, 4 is even and shares door 16. A coach sends its passenger to door
    // 15 whatever the seat, and so does a ped found in no seat.
    struct Case
    {
        const char* what;
        int32_t seat;  // -1 the driver, -2 in no seat
        bool coach;
        int16_t door;
    } const cases[] = {
        {"the driver", -1, false, 15},  {"seat 0", 0, false, 11},        {"seat 1", 1, false, 16},
        {"seat 2", 2, false, 12},       {"seat 3, odd", 3, false, 12},   {"seat 4, even", 4, false, 16},
        {"a coach's seat 2", 2, true, 15}, {"in no seat", -2, false, 15},
    };
    // At 12.0 apart the eight cars stand from -40 to 44, far enough from one another that no
    // neighbour blocks a door.
    float x = -40.0f;  // the cars side by side on the floor
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CCar* car = MakeCar(CVector(x, 0.0f, 1.0f));
        x += 12.0f;
        car->m_bPassengersAnySeat = c.coach;
        CPed* ped = Civilian(car->matrix.GetPosition());
        if (c.seat == -1) {
            SeatAtWheel(ped, car);
        } else if (c.seat >= 0) {
            SeatAsPassenger(ped, car, c.seat);
        } else {
            // This ped believes it is in the car, but no slot of the car names it, so the search
            // for its seat finds nothing and the driver's door is the fallback.
            ped->Watch(ped->m_pVehicle, static_cast<CVehicle*>(car));
            ped->m_bInVehicle = 1;
            ped->m_nPedState = PED_DRIVING;
        }
        // With 0 as the second argument the door follows from the seat the ped is found in.
        ped->SetExitVehicle(car, 0);
        EXPECT_EQ(ped->m_nVehicleDoor, c.door);
        EXPECT_EQ(ped->m_nPedState, PED_EXIT_VEHICLE);
        EXPECT_FALSE(ped->flags.usesCollision);
        // The exact door mask is compared for cars only; the coach case settles for the door, the
        // state and the collision flag.
        if (!c.coach) {
            EXPECT_EQ(car->m_nDoorsInUseExiting, CPed::DoorBit(c.door));
        }
        Empty(car);
    }
}

TEST_F(PedLeaveVehicleTest, AMovingCarKeepsItsOccupantsInAndItsDriverIsToldToStop)
{
    CCar* car = MakeCar();
    CPed* driver = SeatAtWheel(Civilian(car->matrix.GetPosition()), car);
    CPed* passenger = SeatAsPassenger(Civilian(car->matrix.GetPosition()), car, 0);
    // Speed and mission start out non-zero so that the zero speed and empty mission below can only
    // come from the passenger's request. The refusal leaves both peds seated, and the driver
    // brings the car to a halt for a later try.
    car->m_autoDriver.m_nCruiseSpeed = 20;
    car->m_autoDriver.m_nMission = MISSION_CRUISE;
    car->moveSpeed = CVector(0.1f, 0.0f, 0.0f);
    passenger->SetExitVehicle(car, 0);
    EXPECT_EQ(passenger->m_nPedState, PED_DRIVING);
    EXPECT_EQ(car->m_autoDriver.m_nCruiseSpeed, 0);
    EXPECT_EQ(car->m_autoDriver.m_nMission, MISSION_NONE);
    EXPECT_EQ(driver->m_nPedState, PED_DRIVING);
    Empty(car);
}

TEST_F(PedLeaveVehicleTest, ADoorSomeoneGetsInAtOrGetsOutOfIsNotUsed)
{
    CCar* car = MakeCar();
    CPed* driver = SeatAtWheel(Civilian(car->matrix.GetPosition()), car);
    // A refused exit drops the leave objective and takes up the pending one, so the two must
    // differ for the check to show anything.
    driver->m_nObjective = OBJ_LEAVE_VEHICLE;
    driver->m_nPendingObjective = OBJ_GO_IDLE;
    car->m_nDoorsInUseEntering = CPed::DoorBit(15);
    driver->SetExitVehicle(car, 0);
    EXPECT_EQ(driver->m_nPedState, PED_DRIVING);
    EXPECT_EQ(driver->m_nObjective, OBJ_GO_IDLE) << "it goes back to what it did";
    // The entering mask is cleared first, so the second refusal can come from the exiting mask
    // alone.
    car->m_nDoorsInUseEntering = 0;
    car->m_nDoorsInUseExiting = CPed::DoorBit(15);
    driver->SetExitVehicle(car, 0);
    EXPECT_EQ(driver->m_nPedState, PED_DRIVING);
    Empty(car);
}

TEST_F(PedLeaveVehicleTest, BlockedFrontExitsKeepAPassengerInAndThePlayerJumpsOutOntoTheGround)
{
    WallInBothSides();
    CCar* car = MakeCar();
    CPlayerPed* player = SeatAtWheel(Player(car->matrix.GetPosition()), car);
    CPed* passenger = SeatAsPassenger(Civilian(car->matrix.GetPosition()), car, 0);
    // Both front doors must really be blocked. Were one of them clear, the peds could leave in the
    // ordinary way and the checks below would be about something else.
    ASSERT_FALSE(car->IsDoorExitClear(15, nullptr));
    ASSERT_FALSE(car->IsDoorExitClear(11, nullptr));

    // The passenger tries first, while the player is still at the wheel, and must keep its slot.
    // The same blocked doors then give a different result for the player.
    passenger->SetExitVehicle(car, 0);
    EXPECT_EQ(passenger->m_nPedState, PED_DRIVING) << "an ordinary passenger stays in";
    EXPECT_EQ(car->m_apPassengers[0], passenger);

    player->SetExitVehicle(car, 0);
    EXPECT_EQ(player->m_nPedState, PED_IDLE) << "out at once, with no clip";
    EXPECT_FALSE(player->m_bInVehicle);
    EXPECT_EQ(car->m_pDriver, nullptr);
    // A ped stands with its centre 1.04 above the floor, which is at height 0 here. He began at
    // the car's height of 1.0, so this shows that he was set down on the ground and not left where
    // he sat.
    EXPECT_NEAR(player->matrix.GetPosition().z, 1.04f, 1e-3f) << "standing on the floor under him";
    EXPECT_TRUE(player->flags.usesCollision);
    // No door was used on this way out, so no door bit may stay behind, yet the hook for the
    // player leaving is still called once.
    EXPECT_EQ(car->m_nDoorsInUseExiting, 0);
    EXPECT_EQ(mLeft, 1);
    Empty(car);
}

TEST_F(PedLeaveVehicleTest, ABlockedDoorSendsThePedOutAtTheOtherSideWhenThatSeatIsFree)
{
    // A wall on the left only: the driver leaves by the passenger's door.
    DeclareWall();
    // With its near face at -2.0 the wall blocks door 15 on the left. Door 11 on the right stays
    // clear and seat 0 is empty, so the driver can cross over and leaves with the right-hand clip.
    Keep(Add(new CBuilding(), kWallModel, CVector(-2.5f, 0.0f, 0.0f)));
    CCar* car = MakeCar();
    CPed* driver = SeatAtWheel(Civilian(car->matrix.GetPosition()), car);
    driver->SetExitVehicle(car, 0);
    EXPECT_EQ(driver->m_nPedState, PED_EXIT_VEHICLE);
    EXPECT_EQ(driver->m_nVehicleDoor, 11);
    EXPECT_EQ(CurrentId(driver), CLIP_CAR_GETOUT_RHS);
    Empty(car);

    // With the passenger's seat taken an ordinary driver stays; a mission driver climbs across.
    CCar* second = MakeCar(CVector(40.0f, 0.0f, 1.0f));
    // The same layout around a car at 40.0: the wall stands 2.5 to its left, at 37.5.
    Keep(Add(new CBuilding(), kWallModel, CVector(37.5f, 0.0f, 0.0f)));
    CPed* sitting = SeatAtWheel(Civilian(second->matrix.GetPosition()), second);
    SeatAsPassenger(Civilian(second->matrix.GetPosition()), second, 0);
    sitting->SetExitVehicle(second, 0);
    EXPECT_EQ(sitting->m_nPedState, PED_DRIVING);
    // Nothing but the creator changes between the two calls. The taken seat 0 that held the
    // ordinary driver back no longer counts, and the exit goes through door 11.
    sitting->m_nCreator = PED_CREATOR_MISSION;
    sitting->SetExitVehicle(second, 0);
    EXPECT_EQ(sitting->m_nPedState, PED_EXIT_VEHICLE);
    EXPECT_EQ(sitting->m_nVehicleDoor, 11);
    Empty(second);
}

TEST_F(PedLeaveVehicleTest, OnItsSideAPedJumpsOutAndOnItsRoofItCrawlsOut)
{
    // On its side: out at once, even an ordinary passenger.
    CCar* side = MakeCar();
    // The position is written again after the rotation, so the car's place doesn't depend on what
    // setting a rotation does to the rest of the matrix.
    side->matrix.SetRotateY(kPi / 2.0f);
    side->matrix.GetPosition() = CVector(0.0f, 0.0f, 1.0f);
    ASSERT_TRUE(side->IsOnItsSide());
    CPed* passenger = SeatAsPassenger(Civilian(side->matrix.GetPosition()), side, 0);
    passenger->SetExitVehicle(side, 0);
    EXPECT_FALSE(passenger->m_bInVehicle);
    EXPECT_EQ(side->m_apPassengers[0], nullptr);
    EXPECT_NEAR(passenger->matrix.GetPosition().z, 1.04f, 1e-3f);
    Empty(side);

    // On its roof: the crawl clip by either side's id, whose end is the leave-vehicle step.
    for (const int32_t seat : {-1, 0}) {
        SCOPED_TRACE(seat < 0 ? "the driver" : "the front passenger");
        // These cars stand at 20 and 40, clear of the one lying on its side at 0.
        CCar* roof = MakeCar(CVector(seat < 0 ? 20.0f : 40.0f, 0.0f, 1.0f));
        roof->matrix.SetRotateY(kPi);
        roof->matrix.GetPosition() = CVector(seat < 0 ? 20.0f : 40.0f, 0.0f, 1.0f);
        CPlayerPed* player = Player(roof->matrix.GetPosition());
        if (seat < 0)
            SeatAtWheel(player, roof);
        else
            SeatAsPassenger(player, roof, 0);
        player->SetExitVehicle(roof, 0);
        ASSERT_EQ(player->m_nPedState, PED_EXIT_VEHICLE);
        // The clip id depends on the seat: the driver gets the first crawl clip, the front
        // passenger the second.
        EXPECT_EQ(CurrentId(player), seat < 0 ? CLIP_CAR_CRAWLOUTRHS : CLIP_CAR_CRAWLOUTRHS_2);
        EXPECT_EQ(player->m_pActionClip->clip, Clip(player, CurrentId(player))->clip);
        // One clip end is enough here. There is no door to shut after crawling out, so the ped
        // goes straight from the crawl to standing idle outside.
        EndCurrent(player);
        EXPECT_EQ(player->m_nPedState, PED_IDLE);
        EXPECT_FALSE(player->m_bInVehicle);
        EXPECT_EQ(roof->m_pDriver, nullptr);
        EXPECT_EQ(roof->m_apPassengers[0], nullptr);
        Empty(roof);
        // The global player slot must not go on naming this round's ped when the next round makes
        // its own.
        gPlayers[FocusPlayerIndex].ped = nullptr;
    }
}

TEST_F(PedLeaveVehicleTest, AFleeingPedKeepsFleeingAtASprintAndOthersStandStill)
{
    CCar* car = MakeCar();
    CPed* fleeing = SeatAtWheel(Civilian(car->matrix.GetPosition()), car);
    // The state is set after seating, because seating leaves the ped in the driving state.
    // SetExitVehicle reads it before changing to the exit state, and keeps it as the stored state
    // for when the ped is out.
    fleeing->m_nPedState = PED_FLEE_POS;
    fleeing->SetExitVehicle(car, 0);
    EXPECT_EQ(fleeing->m_nStoredState, PED_FLEE_POS);
    EXPECT_EQ(fleeing->m_nStoredGait, GAIT_RUN);
    EXPECT_EQ(fleeing->m_nGait, GAIT_SPRINT);
    // The passenger leaves by door 11, so the driver still busy at door 15 doesn't hold it up.
    CPed* calm = SeatAsPassenger(Civilian(car->matrix.GetPosition()), car, 0);
    calm->SetExitVehicle(car, 0);
    EXPECT_EQ(calm->m_nStoredState, PED_IDLE);
    EXPECT_EQ(calm->m_nStoredGait, GAIT_STILL);
    EXPECT_EQ(calm->m_nGait, GAIT_STILL);
    Empty(car);
}

TEST_F(PedLeaveVehicleTest, TheDoorKnocksOverAPedBesideTheLeavingOneOnlyPast04Seconds)
{
    CCar* car = MakeCar();
    CPed* driver = SeatAtWheel(Civilian(car->matrix.GetPosition()), car);
    driver->SetExitVehicle(car, 0);
    ASSERT_NE(driver->m_pActionClip, nullptr);
    // With no entity to seek the door update leaves the ped's position alone, and the distances
    // chosen below stay exact.
    driver->m_pSeekEntity = nullptr;  // held where it is: no line-up
    CPed* beside = Civilian(driver->matrix.GetPosition() + CVector(0.15f, 0.0f, 0.0f));
    // The door update looks for peds to hit in this list, so the neighbour is put there by hand.
    // At 0.15 away it is within reach, and the clip times 0.35 and 0.45 fall on either side of the
    // 0.4 second limit.
    driver->m_apNearbyPeds[0] = beside;
    driver->m_pActionClip->currentTime = 0.35f;
    driver->UpdateVehicleDoorFromAnim();
    EXPECT_EQ(beside->m_nPedState, PED_IDLE);
    driver->m_pActionClip->currentTime = 0.45f;
    driver->UpdateVehicleDoorFromAnim();
    EXPECT_EQ(beside->m_nPedState, PED_FALL);
    EXPECT_NE(Clip(beside, CLIP_KO_SKID_FRONT), nullptr);
    // One standing 0.25 away is left alone.
    CPed* apart = Civilian(driver->matrix.GetPosition() + CVector(0.0f, 0.25f, 0.0f));
    // The clip still stands at 0.45, past the limit, so it is the place of this ped that spares it
    // and not the time.
    driver->m_apNearbyPeds[0] = apart;
    driver->UpdateVehicleDoorFromAnim();
    EXPECT_EQ(apart->m_nPedState, PED_IDLE);
    driver->m_apNearbyPeds[0] = nullptr;
    Empty(car);
}

// ---- the door behind the ped ---------------------------------------------------------------------

TEST_F(PedLeaveVehicleTest, ThePlayerLeavesTheDoorOpenOfABurningCarACoachAndABurningEngine)
{
    CFires::Init();
    // For the player four things leave the door open: a held stick, a fire on the car, a coach,
    // and an engine status of 225 or more, with 224 as the last value that still closes it. The
    // civilian shows that a burning car alone doesn't stop others from closing it.
    struct Case
    {
        const char* what;
        bool player, coach, burning, stickHeld;
        uint32_t engine;
        bool closes;
    } const cases[] = {
        {"the player, nothing held", true, false, false, false, 0, true},
        {"the player moving on", true, false, false, true, 0, false},
        {"the player, a burning car", true, false, true, false, 0, false},
        {"the player, a coach", true, true, false, false, 0, false},
        {"the player, engine 225", true, false, false, false, 225, false},
        {"the player, engine 224", true, false, false, false, 224, true},
        {"a civilian, a burning car", false, false, true, false, 0, true},
    };
    float x = -40.0f;  // the cars side by side on the floor
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CCar* car = MakeCar(CVector(x, 0.0f, 1.0f));
        x += 12.0f;
        car->m_bPassengersAnySeat = c.coach;
        car->m_damageState.SetEngineStatus(c.engine);
        if (c.burning) {
            // A fire that failed to start would turn this into the ordinary case, so the test
            // stops there.
            ASSERT_NE(CFires::StartFireOnEntity(car, nullptr, 0.8f, 1), nullptr);
        }
        // Written in each round, zero included, so that a stick held in one case isn't still held
        // in the next.
        CPad::ForIndex(0)->NewState.LeftStickX = c.stickHeld ? 100 : 0;
        CPed* ped = c.player ? static_cast<CPed*>(Player(car->matrix.GetPosition())) : Civilian(car->matrix.GetPosition());
        SeatAtWheel(ped, car);
        ped->SetExitVehicle(car, 0);
        ASSERT_EQ(ped->m_nPedState, PED_EXIT_VEHICLE) << CurrentId(ped) << " " << int(ped->m_nVehicleDoor);
        // Ending the get-out clip is where the choice falls: either the closing clip starts and
        // the ped stays in the exit state, or the exit is finished at once.
        EndCurrent(ped);  // got out
        if (c.closes) {
            EXPECT_EQ(CurrentId(ped), CLIP_CAR_CLOSE_LHS);
            EXPECT_EQ(ped->m_nPedState, PED_EXIT_VEHICLE);
            EndCurrent(ped);
        } else if (!c.coach) {
            // The door status is left at 2 when nobody shuts the door. A coach isn't asked for it.
            EXPECT_EQ(car->m_damageState.GetDoorStatus(CARDOOR_FRONT_LEFT), 2) << "left swinging";
        }
        EXPECT_EQ(ped->m_nPedState, PED_IDLE);
        EXPECT_EQ(car->m_pDriver, nullptr);
        EXPECT_EQ(car->m_nDoorsInUseExiting, 0);
        // The fire burns on the car, so it is put out before the test is done with that car and
        // the fires are shut down.
        if (car->m_pFire)
            car->m_pFire->Extinguish();
        Empty(car);
        gPlayers[FocusPlayerIndex].ped = nullptr;
    }
    // The pad is global and outlives the test, so it goes back to a neutral state.
    CPad::ForIndex(0)->NewState = CPadState();
    CFires::Shutdown();
}

TEST_F(PedLeaveVehicleTest, APedThatFleesLeavesTheDoorSwingingAndRunsFromTheCar)
{
    CCar* car = MakeCar();
    CPed* ped = SeatAtWheel(Civilian(car->matrix.GetPosition()), car);
    ped->SetPedFlag(PEDFLAG_E7);
    ped->SetExitVehicle(car, 0);
    // A single clip end completes this exit: no closing clip follows, the door stays at status 2
    // and the ped is already fleeing.
    EndCurrent(ped);
    EXPECT_EQ(car->m_damageState.GetDoorStatus(CARDOOR_FRONT_LEFT), 2);
    EXPECT_EQ(ped->m_nPedState, PED_FLEE_POS);
    EXPECT_FALSE(ped->TestPedFlag(PEDFLAG_E7));
    // The clock stands still at kNow, so the time of 12000 can be compared exactly. Either of the
    // two fast gaits will do.
    EXPECT_EQ(ped->m_nFleeEndTime, kNow + 12000);
    EXPECT_TRUE(ped->m_nGait == GAIT_RUN || ped->m_nGait == GAIT_SPRINT);
    EXPECT_EQ(ped->m_nStoredState, PED_WANDER_PATH);
    Empty(car);
}

TEST_F(PedLeaveVehicleTest, OutOfTheCarAPedFightsBackWandersOffOrFallsByItsFlags)
{
    struct Case
    {
        const char* what;
        ePedFlag flag;
        int32_t pedType;
    } const cases[] = {
        {"fight back (G6)", PEDFLAG_G6, PEDTYPE_CIVMALE},
        {"wander off (F0), type 20", PEDFLAG_F0, PEDTYPE_PROSTITUTE},
        {"fall (G5)", PEDFLAG_G5, PEDTYPE_CIVMALE},
    };
    float x = -40.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CCar* car = MakeCar(CVector(x, 0.0f, 1.0f));
        x += 12.0f;
        CPed* ped = SeatAtWheel(MakePed(new CPed(c.pedType), car->matrix.GetPosition()), car);
        // By now x has moved on to the next car's place. For the car at -40 the target stands at x
        // -28 and y 10, off to one side and ahead, well clear of the ped getting out.
        CPed* target = Civilian(CVector(x, 10.0f, 1.04f));
        ped->Watch(ped->m_pObjectiveEntity, static_cast<CEntity*>(target));
        // The handler is called without SetExitVehicle before it, so the exit state and the stored
        // state that it would have left are written here.
        ped->m_nPedState = PED_EXIT_VEHICLE;
        ped->m_nStoredState = PED_IDLE;
        ped->SetPedFlag(c.flag);
        // The null clip stands for a call that doesn't come from a clip's end. The handler takes
        // the ped out of the car, clears the flag and then goes the way that flag asks for.
        CPed::LeaveVehicleCB(nullptr, ped);
        EXPECT_FALSE(ped->TestPedFlag(c.flag));
        EXPECT_EQ(car->m_pDriver, nullptr);
        EXPECT_TRUE(ped->flags.usesCollision);
        if (c.flag == PEDFLAG_G6) {
            EXPECT_EQ(ped->m_nWaitTime, kNow + 1500);
            EXPECT_EQ(ped->m_nAmbientAction, 15);
            EXPECT_EQ(ped->m_nAmbientActionTime, kNow + 1500);
            EXPECT_EQ(ped->m_nGait, GAIT_RUN);
        } else if (c.flag == PEDFLAG_F0) {
            EXPECT_EQ(ped->m_nObjectiveTimer, kNow + 30000);
            EXPECT_EQ(ped->m_nStoredState, PED_NONE);
        } else {
            EXPECT_EQ(ped->m_nPedState, PED_FALL);
            EXPECT_NE(Clip(ped, CLIP_KO_SKID_BACK), nullptr);
        }
        Empty(car);
    }
}

// ---- trains --------------------------------------------------------------------------------------

TEST_F(PedLeaveVehicleTest, APedBoardsATrainStandingAtAStationAndLeavesItAgain)
{
    CVehicleModelInfo* model = static_cast<CVehicleModelInfo*>(CModelInfoStore::GetModelInfo(kVehicleModel));
    // The train borrows the car's model id, so this changes the shared model's data. Its height of
    // 0.2 comes back in the seat height checked further down.
    model->dummyPositions[4] = CVector(2.5f, -4.0f, 0.2f);
    CTrain* train = Keep(new CTrain(kVehicleModel, VEHICLE_CREATION_SYSTEM));
    train->matrix.GetPosition() = CVector(0.0f, 0.0f, 1.0f);
    train->status = STATUS_TRAIN_NOT_MOVING;
    CPed* ped = Civilian(CVector(1.5f, 0.4f, 1.04f));

    // Closed doors refuse both ways.
    ped->SetEnterTrain(train);
    EXPECT_EQ(ped->m_nPedState, PED_IDLE);
    // Boarding needs the doors fully open, which is why the first try just above left the ped
    // idle.
    for (CTrainDoor& door : train->m_aDoors)
        door.Open(1.0f);
    ASSERT_TRUE(train->AreDoorsFullyOpen());

    ped->m_nObjective = OBJ_ENTER_VEHICLE_AS_PASSENGER;
    ped->m_nPendingObjective = OBJ_NONE;
    ped->SetEnterTrain(train);
    ASSERT_EQ(ped->m_nPedState, PED_ENTER_TRAIN);
    EXPECT_EQ(ped->m_nVehicleDoor, 2) << "the seat whose door is nearest";
    EXPECT_EQ(CurrentId(ped), CLIP_TRAIN_GETIN);
    EXPECT_FALSE(ped->flags.usesCollision);
    // The expected heading is minus a quarter turn. The sum is wrapped before the comparison so
    // that the same direction given a full turn away passes too.
    EXPECT_NEAR(WrapAngleRadians(ped->m_fHeading + kPi / 2.0f), 0.0f, 1e-5f) << "across the train";
    FinishCurrent(ped);
    EXPECT_EQ(ped->m_nPedState, PED_DRIVING);
    EXPECT_TRUE(ped->m_bInVehicle);
    EXPECT_EQ(train->m_apPassengers[2], ped);
    EXPECT_EQ(train->m_nPassengerCount, 1);
    // Once seated, the same line-up call puts the ped in its seat and no longer at the door. The
    // height is 1.0 for the train, 0.2 from the model's point and 0.2 added by the line-up, 1.4
    // together.
    ped->LineUpWithTrainDoor();
    EXPECT_NEAR(ped->matrix.GetPosition().x, 0.5f - 1.5f, 1e-4f) << "in its seat";
    EXPECT_NEAR(ped->matrix.GetPosition().z, 1.0f + 0.2f + 0.2f, 1e-4f);

    // Leaving: only at a station.
    train->status = STATUS_TRAIN_MOVING;
    ped->SetExitTrain(train);
    EXPECT_EQ(ped->m_nPedState, PED_DRIVING);
    train->status = STATUS_TRAIN_NOT_MOVING;
    ped->SetExitTrain(train);
    ASSERT_EQ(ped->m_nPedState, PED_EXIT_TRAIN);
    EXPECT_EQ(CurrentId(ped), CLIP_TRAIN_GETOUT);
    FinishCurrent(ped);
    EXPECT_EQ(ped->m_nPedState, PED_IDLE);
    EXPECT_FALSE(ped->m_bInVehicle);
    EXPECT_TRUE(ped->flags.usesCollision);
    EXPECT_EQ(train->m_apPassengers[2], nullptr);
    EXPECT_EQ(train->m_nPassengerCount, 0);
    // Getting out turns the ped the opposite way from getting in: plus a quarter turn now, minus a
    // quarter turn then.
    EXPECT_NEAR(WrapAngleRadians(ped->m_fHeading - kPi / 2.0f), 0.0f, 1e-5f);
    EXPECT_NEAR(ped->matrix.GetPosition().z, 1.04f, 1e-3f) << "on the platform";
    Empty(train);
}

TEST_F(PedLeaveVehicleTest, AFullTrainIsNotBoardedAndOneFilledMeanwhileSendsThePedBack)
{
    CVehicleModelInfo* model = static_cast<CVehicleModelInfo*>(CModelInfoStore::GetModelInfo(kVehicleModel));
    model->dummyPositions[4] = CVector(2.5f, -4.0f, 0.2f);
    CTrain* train = Keep(new CTrain(kVehicleModel, VEHICLE_CREATION_SYSTEM));
    train->status = STATUS_TRAIN_NOT_MOVING;
    for (CTrainDoor& door : train->m_aDoors)
        door.Open(1.0f);
    CPed* sitters[5];
    // The slots are filled without raising the passenger count, so the refusal below comes from
    // looking at seats 2 to 4 themselves. Seats 0 and 1 are still empty and don't help.
    for (int32_t seat = 2; seat <= 4; seat++)
        train->m_apPassengers[seat] = sitters[seat] = Civilian(CVector(10.0f * seat, 30.0f, 1.04f));
    CPed* ped = Civilian(CVector(1.5f, 0.4f, 1.04f));
    ped->SetEnterTrain(train);
    EXPECT_EQ(ped->m_nPedState, PED_IDLE) << "seats 2 to 4 are taken";

    // Boarding while the last free seats fill up.
    train->m_apPassengers[4] = nullptr;
    ped->SetEnterTrain(train);
    ASSERT_EQ(ped->m_nPedState, PED_ENTER_TRAIN);
    EXPECT_EQ(ped->m_nVehicleDoor, 4);
    // Seat 4 is taken again after the ped has begun to board for it, and 0 and 1 are filled as
    // well. With five slots occupied the boarding handler can place the ped nowhere, and must put
    // it back outside without pushing anyone out.
    train->m_apPassengers[4] = sitters[4];
    train->m_apPassengers[0] = sitters[0] = Civilian(CVector(0.0f, 40.0f, 1.04f));
    train->m_apPassengers[1] = sitters[1] = Civilian(CVector(10.0f, 40.0f, 1.04f));
    EndCurrent(ped);
    EXPECT_EQ(ped->m_nPedState, PED_IDLE);
    EXPECT_FALSE(ped->m_bInVehicle);
    EXPECT_TRUE(ped->flags.usesCollision);
    EXPECT_EQ(ped->m_pVehicle, nullptr);
    for (int32_t seat = 0; seat <= 4; seat++)
        EXPECT_EQ(train->m_apPassengers[seat], sitters[seat]) << "seat " << seat << " kept";
    Empty(train);
}

TEST_F(PedLeaveVehicleTest, ATrainSeatsByTheDoorCodeOnlyFor2To4)
{
    CTrain* train = Keep(new CTrain(kVehicleModel, VEHICLE_CREATION_SYSTEM));
    // The order of the cases matters. Codes 3, 4 and 2 take the seats of their own number; codes 1
    // and 7 name no seat and get the first free one, first 0 and then 1. The last finds the train
    // full, which the table writes as seat 5.
    struct Case
    {
        int16_t door;
        int32_t seat;
    } const cases[] = {{3, 3}, {4, 4}, {2, 2}, {1, 0}, {7, 1}, {-1, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.door);
        CPed* ped = Civilian(CVector(0.0f, 30.0f + c.door, 1.04f));
        ped->m_nVehicleDoor = c.door;
        const bool seated = train->AddPassenger(ped);
        EXPECT_EQ(seated, c.seat < 5);
        if (c.seat < 5) {
            EXPECT_EQ(train->m_apPassengers[c.seat], ped);
        }
    }
    // Five were seated and the sixth refused, so a refusal must not raise the count.
    EXPECT_EQ(train->m_nPassengerCount, 5);
    Empty(train);
}

TEST_F(PedLeaveVehicleTest, TheTrainLineUpCarriesThePedByTheClipAndAClipOfNoLengthEndsAtTheTarget)
{
    CTrain* train = Keep(new CTrain(kVehicleModel, VEHICLE_CREATION_SYSTEM));
    for (CTrainDoor& door : train->m_aDoors)
        door.Open(1.0f);
    CPed* ped = Civilian(CVector(3.0f, 0.4f, 1.04f));
    ped->SetEnterTrain(train);
    ASSERT_NE(ped->m_pActionClip, nullptr);
    // Taken after SetEnterTrain, when the ped has its door. The line-up aims 0.2 above the door
    // point.
    const CVector target = ped->GetTrainDoorPosition(train) + CVector(0.0f, 0.0f, 0.2f);
    CClip* clip = ped->m_pActionClip->clip;
    const float length = clip->length;
    ASSERT_GT(length, 0.0f);
    const CVector from(3.0f, 0.4f, 1.04f);
    ped->matrix.GetPosition() = from;
    ped->m_pActionClip->currentTime = length * 0.25f;
    ped->LineUpWithTrainDoor();
    // The line-up shrinks the starting offset as the clip plays. After a quarter of the length
    // three quarters of the offset remain, so a ped that began 2.0 away would still be 1.5 from
    // the target.
    const CVector quarter = target + (from - target) * 0.75f;
    EXPECT_NEAR((ped->matrix.GetPosition() - quarter).Magnitude(), 0.0f, 1e-4f);
    // A length of zero leaves no fraction of the clip to work out, and dividing by it would give a
    // position that is no number. The length belongs to the clip data and not to this instance, so
    // it is put back straight after the call.
    clip->length = 0.0f;
    ped->LineUpWithTrainDoor();
    clip->length = length;
    EXPECT_NEAR((ped->matrix.GetPosition() - target).Magnitude(), 0.0f, 1e-4f);
    EXPECT_FALSE(std::isnan(ped->matrix.GetPosition().x));
    Empty(train);
}

// ---- the seat step -------------------------------------------------------------------------------

TEST_F(PedLeaveVehicleTest, ARandomDriverTakingAParkedCarTurnsItIntoCruisingTraffic)
{
    CCar* car = Keep(new CCar(kVehicleModel, VEHICLE_CREATION_PARKED));
    car->matrix.GetPosition() = CVector(0.0f, 0.0f, 1.0f);
    car->m_bEngineOn = false;
    CWorld::AddEntity(car);
    // A road along the car's way (node 0 stands apart: a car off the graph names it).
    CPathGraph::Init();
    test::RoadGraph graph;
    graph.Node(CVector(500.0f, 500.0f, 0.0f));
    // The car stands midway between these two nodes, at y 0, and faces north. The node behind it
    // at -15 therefore has to become the one it is at, and the one at 15 the one it heads for.
    const int back = graph.Node(CVector(0.0f, -15.0f, 0.0f));
    const int ahead = graph.Node(CVector(0.0f, 15.0f, 0.0f));
    graph.Two(back, ahead, 1);
    std::vector<CTreadable*> pieces;
    graph.Lay(pieces);
    // Counted once the car exists, so the checks below measure just what the seat step moves from
    // the parked cars to the traffic.
    const int32_t parked = CTraffic::parkedCount, traffic = CTraffic::trafficCount;
    CPed* ped = ArrivingAt(car, 15, OBJ_ENTER_VEHICLE_AS_DRIVER);
    CPed::SeatInVehicleCB(nullptr, ped);
    // Put on the road where it stands, heading the way it faces (north).
    EXPECT_EQ(car->m_autoDriver.m_nAtNode, back);
    EXPECT_EQ(car->m_autoDriver.m_nAheadNode, ahead);
    EXPECT_EQ(car->m_pDriver, ped);
    EXPECT_EQ(ped->m_nPedState, PED_DRIVING);
    EXPECT_EQ(car->m_nCreationType, VEHICLE_CREATION_TRAFFIC);
    EXPECT_EQ(CTraffic::parkedCount, parked - 1);
    EXPECT_EQ(CTraffic::trafficCount, traffic + 1);
    EXPECT_EQ(car->m_autoDriver.m_nMission, MISSION_CRUISE);
    EXPECT_EQ(car->m_autoDriver.m_nCruiseSpeed, 25);
    EXPECT_EQ(car->m_autoDriver.m_nDriveStyle, DRIVESTYLE_AVOID_TRAFFIC);
    EXPECT_EQ(car->status, STATUS_PHYSICS);
    EXPECT_TRUE(car->m_bEngineOn);
    EXPECT_EQ(gLinks.Count(16), 1) << "the engine starts";
    EXPECT_EQ(car->m_nDoorsInUseEntering, 0);
    EXPECT_EQ(car->m_nPedsGettingIn, 0);
    EXPECT_EQ(CurrentId(ped), CLIP_CAR_SIT);
    EXPECT_EQ(ped->m_nObjective, OBJ_NONE);
    Empty(car);
    CPathGraph::Shutdown();
    // The pieces handed back by Lay belong to the test, which deletes them after the graph is shut
    // down.
    for (CTreadable* piece : pieces)
        delete piece;
}

TEST_F(PedLeaveVehicleTest, APassengerSitsBehindItsDoorOrInTheFirstFreeSeatAndAFullCarSendsItBack)
{
    // Door 12 leads to seat 2. If that is taken, or the car lets passengers sit anywhere, the
    // search starts at the front and gives seat 0. The value 99 fills all three seats, and then
    // the ped is sent back.
    struct Case
    {
        const char* what;
        bool anySeat;
        int32_t taken;  // a seat already taken, -1 none
        int32_t seat;   // where the ped sits; -1 nowhere
    } const cases[] = {
        {"door 12", false, -1, 2},
        {"door 12 with the any-seat bit", true, -1, 0},
        {"door 12, seat 2 taken", false, 2, 0},
        {"a full car", false, 99, -1},
    };
    float x = -40.0f;  // the cars side by side on the floor
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CCar* car = MakeCar(CVector(x, 0.0f, 1.0f));
        x += 12.0f;
        car->m_bPassengersAnySeat = c.anySeat;
        car->m_nMaxPassengers = 3;
        for (int32_t seat = 0; seat < 3; seat++) {
            if (c.taken == seat || c.taken == 99)
                SeatAsPassenger(Civilian(car->matrix.GetPosition()), car, seat);
        }
        // Taken before the seat step, since the count starts at 0, 1 or 3 depending on the case.
        const uint8_t count = car->m_nPassengerCount;
        CPed* ped = ArrivingAt(car, 12, OBJ_ENTER_VEHICLE_AS_PASSENGER);
        CPed::SeatInVehicleCB(nullptr, ped);
        EXPECT_EQ(car->m_nDoorsInUseEntering, 0);
        EXPECT_EQ(car->m_nPedsGettingIn, 0);
        if (c.seat >= 0) {
            EXPECT_EQ(car->m_apPassengers[c.seat], ped);
            EXPECT_EQ(car->m_nPassengerCount, count + 1);
            EXPECT_EQ(ped->m_nPedState, PED_DRIVING);
            EXPECT_TRUE(ped->m_bInVehicle);
            EXPECT_EQ(CurrentId(ped), CLIP_CAR_SITP);
            // The last one in at a coach's doors lets them close.
            EXPECT_EQ(car->m_nAutoDoorsCloseTime, c.anySeat ? kNow + 1000 : 0u);
        } else {
            EXPECT_EQ(car->m_nPassengerCount, count) << "nobody's seat is taken over";
            for (CPed* seated : car->m_apPassengers)
                EXPECT_NE(seated, ped);
            EXPECT_EQ(ped->m_nPedState, PED_IDLE);
            EXPECT_FALSE(ped->m_bInVehicle);
            EXPECT_TRUE(ped->flags.usesCollision);
            EXPECT_EQ(ped->m_pVehicle, nullptr);
        }
        Empty(car);
    }
}

TEST_F(PedLeaveVehicleTest, ARideWithThePlayerStartsTheServiceAndLeavingTakes100Money)
{
    // Leaving takes 100 but doesn't go below zero: 250 becomes 150, while 60 becomes 0.
    for (const int32_t money : {250, 60}) {
        SCOPED_TRACE(money);
        CCar* car = MakeCar(CVector(money == 250 ? 0.0f : 20.0f, 0.0f, 1.0f));
        CPlayerPed* player = SeatAtWheel(Player(car->matrix.GetPosition()), car);
        CPlayerState& state = gPlayers[FocusPlayerIndex];
        state.money = money;
        // ArrivingAt would make a civilian, so a ped of the needed type is made here and passed
        // in.
        CPed* ped = ArrivingAt(car, 11, OBJ_ENTER_VEHICLE_AS_PASSENGER, MakePed(new CPed(PEDTYPE_PROSTITUTE), CVector()));
        CPed::SeatInVehicleCB(nullptr, ped);
        EXPECT_EQ(state.servicePed, ped);
        // The first charge falls due one interval of 1000 after sitting down, the first service
        // step after 3000. Leaving sets both times back to zero and forgets the ped.
        EXPECT_EQ(state.serviceInterval, 1000u);
        EXPECT_EQ(state.nextChargeTime, kNow + 1000);
        EXPECT_EQ(state.nextServiceTime, kNow + 3000);
        EXPECT_EQ(car->m_apPassengers[0], ped);

        CPed::LeaveVehicleCB(nullptr, ped);
        EXPECT_EQ(state.servicePed, nullptr);
        EXPECT_EQ(state.nextServiceTime, 0u);
        EXPECT_EQ(state.nextChargeTime, 0u);
        EXPECT_EQ(state.money, money == 250 ? 150 : 0);
        EXPECT_EQ(car->m_apPassengers[0], nullptr);
        EXPECT_EQ(car->m_pDriver, player);
        Empty(car);
        gPlayers[FocusPlayerIndex].ped = nullptr;
    }
}

TEST_F(PedLeaveVehicleTest, APedPulledOutWhileBeingArrestedKeepsItsStoredState)
{
    CCar* car = MakeCar();
    CPed* ped = SeatAtWheel(Civilian(car->matrix.GetPosition()), car);
    ped->m_nPedState = PED_BEING_ARRESTED;
    ped->m_nStoredState = PED_PULLED_OUT;
    // No exit step ran before the handler, so the door bit it is expected to clear is set by hand.
    car->m_nDoorsInUseExiting = CPed::DoorBit(15);
    CClipInstance* clip = Play(ped, CLIP_CAR_JACKEDLHS);
    // Set to zero so that a fade started by the handler would show as a change.
    clip->blendDelta = 0.0f;
    CPed::PulledOutCB(clip, ped);
    EXPECT_EQ(ped->m_nStoredState, PED_PULLED_OUT);
    EXPECT_EQ(clip->blendDelta, 0.0f) << "its clip plays on";
    EXPECT_EQ(car->m_pDriver, nullptr);
    EXPECT_FALSE(ped->m_bInVehicle);
    EXPECT_EQ(car->m_nDoorsInUseExiting, 0);

    // Not under arrest the stored state goes.
    CPed* other = SeatAtWheel(Civilian(car->matrix.GetPosition()), car);
    // The same car serves again because the first ped has already been taken from the wheel.
    other->m_nPedState = PED_PULLED_OUT;
    other->m_nStoredState = PED_WANDER_PATH;
    CClipInstance* jacked = Play(other, CLIP_CAR_JACKEDLHS);
    CPed::PulledOutCB(jacked, other);
    EXPECT_EQ(other->m_nStoredState, PED_NONE);
    // The strong negative blend ends the clip practically at once, where the arrested ped's clip
    // was left running.
    EXPECT_EQ(jacked->blendDelta, -1000.0f);
    Empty(car);
}

// ---- the handler numbers -------------------------------------------------------------------------

TEST_F(PedLeaveVehicleTest, AClipHandlerGoesToItsNumberAndBackAndABadNumberGivesNone)
{
    // The way back gives 0 for a null handler, so a number without a handler is expected to come
    // back as 0. This also means that no two numbers may share a handler, or one of them would
    // come back as the other.
    for (int32_t number = 0; number < kClipCallbackCount; number++) {
        const ClipCallback handler = GetClipCallback(number);
        EXPECT_EQ(GetClipCallbackNumber(handler), handler ? number : 0) << number;
    }
    EXPECT_EQ(GetClipCallback(2), &CPed::State38CB);
    EXPECT_EQ(GetClipCallback(16), &CPed::GotOutCB);
    EXPECT_EQ(GetClipCallback(17), &CPed::BoardedTrainCB);
    EXPECT_EQ(GetClipCallback(18), &CPed::LeftTrainCB);
    for (const int32_t bad : {-1, 30, 255, 1 << 30})
        EXPECT_EQ(GetClipCallback(bad), nullptr) << bad;
    // A real function that isn't in the table is treated like a null one and gives 0.
    const ClipCallback stranger = [](CClipInstance*, void*) {};
    EXPECT_EQ(GetClipCallbackNumber(stranger), 0);
    EXPECT_EQ(GetClipCallbackNumber(nullptr), 0);
}

// ---- a whole chain ---------------------------------------------------------------------------------

TEST_F(PedLeaveVehicleTest, ThePlayerGetsInSitsAndGetsOutLeavingTheCarAsItWas)
{
    CCar* car = MakeCar();
    // Remembered before boarding, because the car must have the same collision flag at the end of
    // the chain.
    const bool collides = car->flags.usesCollision;
    CPlayerPed* player = Player(CPed::GetDoorPosition(car, 15));
    player->m_nObjective = OBJ_ENTER_VEHICLE_AS_DRIVER;
    player->m_nVehicleDoor = 15;
    player->EnterVehicleAtDoor(car);
    // Getting in takes several clips, one after another. The limit of eight turns a chain that
    // gets stuck into a failed assertion instead of an endless loop.
    for (int step = 0; step < 8 && player->m_nPedState != PED_DRIVING; step++)
        EndCurrent(player);
    ASSERT_EQ(player->m_nPedState, PED_DRIVING);
    EXPECT_EQ(car->m_pDriver, player);
    EXPECT_TRUE(car->m_bGarageFlag) << "the taking is seen once";
    int32_t event = -1;
    EXPECT_TRUE(CEventList::FindEventOfType(EVENT_TAKE_VEHICLE, event));

    player->m_nObjective = OBJ_LEAVE_VEHICLE;
    player->SetExitVehicle(car, 0);
    ASSERT_EQ(player->m_nPedState, PED_EXIT_VEHICLE);
    // The car passes through this status while the player climbs out, and becomes abandoned once
    // he is gone.
    EXPECT_EQ(car->status, STATUS_PLAYER_DISABLED);
    EXPECT_EQ(CurrentId(player), CLIP_CAR_GETOUT_LHS);
    // Door 15 owns the lowest bit of the mask, so the value is 1 while he is getting out.
    EXPECT_EQ(car->m_nDoorsInUseExiting, 1);
    player->UpdateVehicleDoorFromAnim();
    // Two clip ends finish the exit. The first takes him from getting out to closing the door, the
    // second shuts it and leaves him standing idle with no action clip and no objective.
    EndCurrent(player);
    EXPECT_EQ(CurrentId(player), CLIP_CAR_CLOSE_LHS);
    EndCurrent(player);

    EXPECT_EQ(player->m_nPedState, PED_IDLE);
    EXPECT_FALSE(player->m_bInVehicle);
    EXPECT_TRUE(player->flags.usesCollision);
    EXPECT_EQ(player->m_pActionClip, nullptr);
    EXPECT_EQ(player->m_nObjective, OBJ_NONE);
    EXPECT_EQ(car->m_pDriver, nullptr);
    EXPECT_EQ(car->status, STATUS_ABANDONED);
    EXPECT_EQ(car->m_nDoorsInUseEntering, 0);
    EXPECT_EQ(car->m_nDoorsInUseExiting, 0);
    EXPECT_EQ(car->m_nPedsGettingIn, 0);
    EXPECT_EQ(car->m_nPassengerCount, 0);
    EXPECT_EQ(car->flags.usesCollision, collides);
    EXPECT_EQ(mLeft, 1);
    EXPECT_NEAR(player->matrix.GetPosition().z, 1.04f, 1e-3f);
}

}  // namespace
