// Door points, the line-up and getting into vehicles. The door clips of the ped clip bank carry
// root movements of their own, so that the door offsets are known: a car of a vehicle model with
// front and back seats and a seat offset of 0.3 stands 1.0 above the floor; its get-in point lies
// outside its box. The chains are driven by ending their clips as the clip system would.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "anim/ClipIds.h"
#include "anim/ClumpClips.h"
#include "core/General.h"
#include "core/Pad.h"
#include "gameplay/WantedLevel.h"
#include "gameplay/WeaponInfo.h"
#include "loading/ModelInfoStore.h"
#include "loading/VehicleModelInfo.h"
#include "peds/PedStats.h"
#include "peds/PedCarWorld.h"
#include "peds/PedWorld.h"
#include "peds/PolicePed.h"
#include "support/TraceCapture.h"
#include "vehicles/Car.h"
#include "vehicles/HandlingTable.h"
#include "vehicles/Traffic.h"
#include "vehicles/VehicleKind.h"
#include "world/ColModel.h"

namespace {

using namespace test::carworld;

// Fixture for the door and entry tests; the car world, the ped factories and the clip helpers come
// from PedCarWorld. A typical test makes a car, puts a ped at a door point, starts an entry and
// calls EndCurrent once per clip, checking after each call which clip follows. An entry keeps
// shared state on the car: a mask of doors in use, a count of peds getting in, the driver door
// reservation and the cruise speed. The tests therefore check both the ped and what is left on the
// car when an entry finishes, fails or is given up.
class PedEnterVehicleTest : public test::PedCarWorld
{};

// ---- door points and the line-up ---------------------------------------------------------------

TEST_F(PedEnterVehicleTest, TheDoorOffsetsComeFromTheDoorClipsLastRootKeys)
{
    // The expected x values 0.9, 0.7, 1.2 and 1.0 all differ, so an offset read from the wrong one
    // of these clips shows up. The van's offset is checked in y, the axis along which its rear
    // doors are reached.
    const CVector& getIn = CPed::GetDoorOffset(CPed::kDoorOffsetGetIn);
    EXPECT_NEAR(getIn.x, 0.9f, 1e-5f);
    EXPECT_NEAR(getIn.z, 0.3f, 1e-5f);
    EXPECT_NEAR(CPed::GetDoorOffset(CPed::kDoorOffsetLowGetIn).x, 0.7f, 1e-5f);
    EXPECT_NEAR(CPed::GetDoorOffset(CPed::kDoorOffsetVan).y, 0.9f, 1e-5f);
    EXPECT_NEAR(CPed::GetDoorOffset(CPed::kDoorOffsetJacked).x, 1.2f, 1e-5f);
    EXPECT_NEAR(CPed::GetDoorOffset(CPed::kDoorOffsetQuickJacked).x, 1.0f, 1e-5f);
}

// The quick-jacked clip's root track without translations: its offset stays zero.
class PedDoorOffsetsWithoutMovementTest : public PedEnterVehicleTest
{
protected:
    // The capture must exist before the base SetUp runs, because the message about the missing
    // root movement is written during that set-up; created afterwards, it would miss the line the
    // test looks for.
    void SetUp() override
    {
        mCapture = std::make_unique<test::TraceCapture>();
        PedEnterVehicleTest::SetUp();
    }
    // Takes the ordinary clip pack and changes only the root track of the quick-jacked clip, so
    // the other door offsets keep their known values and can serve as a control.
    test::ClipPackFixture Clips() const override
    {
        test::ClipPackFixture pack = PedEnterVehicleTest::Clips();
        for (test::ClipFixture& clip : pack.clips)
            if (clip.name == "CAR_Qjacked")
                clip.tracks[0].keyTag = "KR00";
        return pack;
    }
    // Held by the fixture object, so it goes on capturing through TearDown and ends when the test
    // object is destroyed.
    std::unique_ptr<test::TraceCapture> mCapture;
};

// Shows that a clip without root movement is reported and tolerated: its offset stays exactly
// zero, and the get-in offset is still read as 0.9.
TEST_F(PedDoorOffsetsWithoutMovementTest, ARootTrackWithoutTranslationsLeavesItsOffsetAtZero)
{
    EXPECT_EQ(CPed::GetDoorOffset(CPed::kDoorOffsetQuickJacked), CVector());
    EXPECT_NEAR(CPed::GetDoorOffset(CPed::kDoorOffsetGetIn).x, 0.9f, 1e-5f);
    const std::vector<std::string> traces = mCapture->Traces();
    // The trace names the clip by number, so this text depends on the clip's id being 83 as well
    // as on the wording.
    EXPECT_NE(std::find(traces.begin(), traces.end(), "Door clip 83 has no root movement: its door offset stays zero\n"),
              traces.end());
}

TEST_F(PedEnterVehicleTest, DoorPointsOfACarALowCarAVansRearDoorsAndABoat)
{
    CCar* car = MakeCar();
    struct Case
    {
        const char* what;
        bool low, van;
        uint8_t kind;
        int16_t door;
        // Scales the seat offset of 0.3 that pushes the point outwards: at 1.0 the driver's door
        // lies at x -1.7, at 0.0 at -1.4.
        float factor;
        // For a code that is no door the expected value is the bare front seat position, neither
        // mirrored to the left nor moved by a clip offset.
        CVector local;
    } const cases[] = {
        {"driver's door", false, false, VEHICLE_KIND_CAR, 15, 1.0f, CVector(-1.7f, 0.3f, -0.1f)},
        {"front passenger's", false, false, VEHICLE_KIND_CAR, 11, 1.0f, CVector(1.7f, 0.3f, -0.1f)},
        {"rear left", false, false, VEHICLE_KIND_CAR, 16, 1.0f, CVector(-1.7f, -0.9f, -0.1f)},
        {"no seat offset", false, false, VEHICLE_KIND_CAR, 15, 0.0f, CVector(-1.4f, 0.3f, -0.1f)},
        {"a low car", true, false, VEHICLE_KIND_CAR, 15, 1.0f, CVector(-1.5f, 0.3f, 0.0f)},
        {"a van's rear left", false, true, VEHICLE_KIND_CAR, 16, 1.0f, CVector(-0.7f, -1.7f, 0.2f)},
        {"a van's rear right", false, true, VEHICLE_KIND_CAR, 12, 1.0f, CVector(0.7f, -1.7f, 0.2f)},
        {"a van's front door", false, true, VEHICLE_KIND_CAR, 15, 1.0f, CVector(-1.7f, 0.3f, -0.1f)},
        {"a boat", false, false, VEHICLE_KIND_BOAT, 15, 1.0f, CVector(-1.5f, 0.9f, 0.2f)},
        {"no door", false, false, VEHICLE_KIND_CAR, 0, 1.0f, CVector(0.5f, 0.4f, 0.2f)},
        {"a code that is no door", false, false, VEHICLE_KIND_CAR, 13, 1.0f, CVector(0.5f, 0.4f, 0.2f)},
    };
    // One car serves all rows, so each round sets both flags and the kind; a value left from the
    // row before would select the wrong offset.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        car->m_bHandlingFlag80 = c.low;
        car->m_bHandlingFlag20 = c.van;
        car->m_nVehicleKind = c.kind;
        const CVector local = CPed::GetLocalDoorOffset(car, c.door, c.factor);
        EXPECT_NEAR(local.x, c.local.x, 1e-4f);
        EXPECT_NEAR(local.y, c.local.y, 1e-4f);
        EXPECT_NEAR(local.z, c.local.z, 1e-4f);
    }
    car->m_bHandlingFlag80 = car->m_bHandlingFlag20 = false;
    car->m_nVehicleKind = VEHICLE_KIND_CAR;
    // A code that is no door has no bit, so it can neither mark nor release a door in the car's
    // masks.
    EXPECT_EQ(CPed::DoorBit(13), 0);

    // In the world: turned with the car and moved to it.
    CCar* turned = MakeCar(CVector(10.0f, 20.0f, 1.0f), kPi / 2.0f);
    // A quarter turn takes local (x, y) to (-y, x), so (-1.7, 0.3) becomes (-0.3, -1.7). Added to
    // the car's position this gives (9.7, 18.3), and the height is 1.0 - 0.1 = 0.9.
    const CVector door = CPed::GetDoorPosition(turned, 15);
    EXPECT_NEAR(door.x, 10.0f - 0.3f, 1e-4f);
    EXPECT_NEAR(door.y, 20.0f - 1.7f, 1e-4f);
    EXPECT_NEAR(door.z, 0.9f, 1e-4f);
}

// Progress is 1 at the door and 0 in the seat. Clips that lead out count up with their time and
// the get-in clip counts down: 0.125 gives 0.25 for getting out but 0.75 for getting in, which
// fits clips 0.5 long.
TEST_F(PedEnterVehicleTest, TheLineUpProgressFollowsTheClipsRows)
{
    CPed* ped = Civilian();
    struct Case
    {
        int32_t clip;
        float time;
        // Matters only for some clips: the align clip gives 1 on foot and 0 when already inside,
        // at the same clip time.
        bool inVehicle;
        float progress;
    } const cases[] = {
        {CLIP_CAR_GETOUT_LHS, 0.125f, false, 0.25f},  {CLIP_CAR_QJACKED, 0.25f, false, 0.5f},
        {CLIP_CAR_GETIN_LHS, 0.125f, false, 0.75f},   {CLIP_DRIVE_BOAT, 0.5f, false, 0.0f},
        {CLIP_CAR_CLOSEDOOR_RHS, 0.1f, false, 0.0f},  {CLIP_CAR_SHUFFLE_RHS, 0.3f, false, 0.0f},
        {CLIP_COACH_INL, 0.1f, true, 1.0f},           {CLIP_CAR_ALIGN_LHS, 0.1f, false, 1.0f},
        {CLIP_CAR_ALIGN_LHS, 0.1f, true, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clip);
        CClipInstance* clip = Play(ped, c.clip);
        ASSERT_NE(clip, nullptr);
        SetClipTime(clip, c.time);
        ped->m_pActionClip = clip;
        ped->m_bInVehicle = c.inVehicle;
        EXPECT_NEAR(ped->GetLineUpProgress(), c.progress, 1e-4f);
    }
    ped->m_pActionClip = nullptr;
    ped->m_bInVehicle = 0;
    // With no action clip and the ped on foot the progress is a full 1, so the line-up keeps to
    // the door point.
    EXPECT_EQ(ped->GetLineUpProgress(), 1.0f);
}

// The ped starts 2.0 to the left of the door and a quarter turn away from the car's heading, so
// both the slide and the turn can be measured. The progress comes from the clock, not from the
// clip.
TEST_F(PedEnterVehicleTest, AnEntrySlidesToTheDoorAndTurnsToTheCarWithin600Ms)
{
    CCar* car = MakeCar();
    const CVector door = CPed::GetDoorPosition(car, 15);
    CPed* ped = Civilian(CVector(door.x - 2.0f, door.y, 1.04f), kPi / 2.0f);
    ped->m_nObjective = OBJ_ENTER_VEHICLE_AS_PASSENGER;
    ped->SetEnterVehicle(car, 15);
    ASSERT_EQ(CurrentId(ped), CLIP_CAR_ALIGN_LHS);
    // Halfway through the slide: halfway there, halfway turned.
    CTimer::timeInMilliseconds = kNow + 300;
    // 300 of 600 ms have passed: 1.0 of the 2.0 is left to go, and the heading has dropped from
    // pi/2 to pi/4.
    ped->LineUpWithVehicle(CPed::kLineUpEnter);
    EXPECT_NEAR(ped->matrix.GetPosition().x, door.x - 1.0f, 1e-3f);
    EXPECT_NEAR(ped->matrix.GetPosition().y, door.y, 1e-3f);
    EXPECT_NEAR(ped->m_fHeading, kPi / 4.0f, 1e-3f);
    // The line-up writes the position itself, so the speed has to be zero or the ped would also be
    // carried along by its own movement.
    EXPECT_EQ(ped->moveSpeed, CVector());
    // Past it: at the door, facing as the car.
    CTimer::timeInMilliseconds = kNow + 700;
    // At 700 ms the fraction would be above 1; the exact door position shows that it is held at 1
    // and the ped does not overshoot.
    ped->LineUpWithVehicle(CPed::kLineUpEnter);
    EXPECT_NEAR(ped->matrix.GetPosition().x, door.x, 1e-3f);
    EXPECT_NEAR(ped->m_fHeading, 0.0f, 1e-4f);
    EXPECT_NEAR(ped->matrix.GetUp().z, 1.0f, 1e-4f);
}

// Guards the case where copying the car's matrix would turn the ped upside down. Only a heading is
// taken from the car, and at the right door that heading is turned by half a circle.
TEST_F(PedEnterVehicleTest, OnACarOnItsRoofThePedStaysUprightTurnedRoundAtTheRightDoors)
{
    CCar* car = MakeCar(CVector(0.0f, 0.0f, 1.0f), 0.0f);
    // A half turn about the y axis flips up and right but leaves forward as it was. SetRotateY is
    // followed by setting the position again, so the car is back at height 1.0.
    car->matrix.SetRotateY(kPi);  // on its roof, facing as before
    car->matrix.GetPosition() = CVector(0.0f, 0.0f, 1.0f);
    for (int16_t door : {int16_t(15), int16_t(11)}) {
        SCOPED_TRACE(door);
        CPed* ped = Civilian(CPed::GetDoorPosition(car, door));
        ped->Watch(ped->m_pVehicle, static_cast<CVehicle*>(car));
        ped->m_nVehicleDoor = door;
        ped->m_nStateTimer = 0;
        ped->m_pActionClip = Play(ped, CLIP_CAR_GETIN_LHS);
        // Close to the end of the get-in clip the line-up has almost reached the seat, where
        // taking over the car's full orientation would be most tempting and most visible.
        SetClipTime(ped->m_pActionClip, 0.49f);  // nearly in the seat
        ped->LineUpWithVehicle(CPed::kLineUpEnter);
        EXPECT_NEAR(ped->matrix.GetUp().z, 1.0f, 1e-4f) << "never riding with the car's orientation";
        const float expected = door == 11 ? -kPi : 0.0f;
        // The difference is wrapped before comparing, because pi and -pi are the same heading;
        // unwrapped they would differ by 2 pi.
        EXPECT_NEAR(std::fabs(WrapAngleRadians(ped->m_fHeading - expected)), 0.0f, 1e-4f);
    }
}

// ---- the chains ----------------------------------------------------------------------------------

TEST_F(PedEnterVehicleTest, ThePlayerGetsIntoAnEmptyCarAtTheDriversDoorAndSitsAtTheWheel)
{
    CCar* car = MakeCar();
    CPlayerPed* player = Player(CPed::GetDoorPosition(car, 15));
    player->m_nObjective = OBJ_ENTER_VEHICLE_AS_DRIVER;
    player->m_nVehicleDoor = 15;
    player->EnterVehicleAtDoor(car);
    EXPECT_EQ(player->m_nPedState, PED_ENTER_VEHICLE);
    EXPECT_EQ(CurrentId(player), CLIP_CAR_ALIGN_LHS);
    // The value is a mask, not a count: door 15 has bit 1. The number of peds is kept separately
    // in m_nPedsGettingIn.
    EXPECT_EQ(car->m_nDoorsInUseEntering, 1);
    EXPECT_EQ(car->m_nPedsGettingIn, 1);
    // Collision is off for the length of the entry, since the ped is moved into the car's body.
    // Every way out of an entry on foot has to switch it on again.
    EXPECT_FALSE(player->flags.usesCollision);
    EXPECT_EQ(car->m_autoDriver.m_nCruiseSpeed, 0);

    EXPECT_EQ(CurrentId(player), CLIP_CAR_ALIGN_LHS);
    EndCurrent(player);
    EXPECT_EQ(CurrentId(player), CLIP_CAR_OPEN_LHS);
    EndCurrent(player);
    // The damage status and the door's angle are separate state and change together: status 2 with
    // the door fully open here, status 0 with it closed at the end.
    EXPECT_EQ(car->m_damageState.GetDoorStatus(CARDOOR_FRONT_LEFT), 2);
    EXPECT_TRUE(car->IsDoorFullyOpen(CARDOOR_FRONT_LEFT));
    EXPECT_EQ(CurrentId(player), CLIP_CAR_GETIN_LHS);
    EndCurrent(player);
    EXPECT_EQ(CurrentId(player), CLIP_CAR_CLOSEDOOR_LHS);
    EndCurrent(player);

    EXPECT_EQ(player->m_nPedState, PED_DRIVING);
    EXPECT_EQ(car->m_pDriver, player);
    EXPECT_TRUE(player->m_bInVehicle);
    EXPECT_EQ(CurrentId(player), CLIP_CAR_SIT);
    // Sitting down releases the door bit and the count; if either stayed set, the car would look
    // as if someone were still getting in.
    EXPECT_EQ(car->m_nDoorsInUseEntering, 0);
    EXPECT_EQ(car->m_nPedsGettingIn, 0);
    EXPECT_EQ(car->status, STATUS_PLAYER);
    EXPECT_TRUE(gPlayerEntered);
    EXPECT_EQ(car->m_damageState.GetDoorStatus(CARDOOR_FRONT_LEFT), 0) << "closed behind the player";
    EXPECT_TRUE(car->IsDoorClosed(CARDOOR_FRONT_LEFT));
    EXPECT_TRUE(player->TestPedFlag(PEDFLAG_C3));
    EXPECT_TRUE(CTraffic::IsKeptVehicle(car));
    car->m_pDriver = nullptr;
}

// The lock is noticed only when the align clip ends: the locked-door clip then plays instead of
// the opening one. The end of that clip raises the wanted level and undoes the entry, with the
// policeman still at the wheel.
TEST_F(PedEnterVehicleTest, ALockedPoliceCarMakesThePlayerWantedAndTheEntryEnds)
{
    CCar* car = MakeCar();
    CPolicePed* cop = SeatAtWheel(MakePed(new CPolicePed(0), CVector(0.0f, 0.0f, 1.0f)), car);
    car->m_nDoorLock = CARLOCK_LOCKED;
    CPlayerPed* player = Player(CPed::GetDoorPosition(car, 11));
    player->m_nObjective = OBJ_ENTER_VEHICLE_AS_DRIVER;
    player->m_nVehicleDoor = 11;
    player->EnterVehicleAtDoor(car);
    // Whoever means to drive reserves the driver door even when entering from the other side, so a
    // failed entry has to clear this flag besides its own door bit.
    EXPECT_TRUE(car->m_bBeingEntered) << "the driver door is kept for the entry through door 11";
    EndCurrent(player);
    EXPECT_EQ(CurrentId(player), CLIP_CAR_DOORLOCKED_RHS);
    EXPECT_TRUE(player->TestPedFlag(PEDFLAG_F5));
    EndCurrent(player);
    EXPECT_EQ(player->m_Wanted.level, 1);
    EXPECT_EQ(player->m_nPedState, PED_IDLE);
    EXPECT_FALSE(player->TestPedFlag(PEDFLAG_F5));
    EXPECT_EQ(car->m_nDoorsInUseEntering, 0);
    EXPECT_EQ(car->m_nPedsGettingIn, 0);
    EXPECT_FALSE(car->m_bBeingEntered);
    // The door was never opened, so its status must still be 0.
    EXPECT_EQ(car->m_damageState.GetDoorStatus(CARDOOR_FRONT_RIGHT), 0);
    EXPECT_EQ(cop->m_nPedState, PED_DRIVING);
    car->m_pDriver = nullptr;
}

TEST_F(PedEnterVehicleTest, ACarFasterThan02ThrowsThePedDownAtTheDoor)
{
    CCar* car = MakeCar();
    CPed* ped = Civilian(CPed::GetDoorPosition(car, 15));
    ped->m_nObjective = OBJ_ENTER_VEHICLE_AS_PASSENGER;
    ped->m_nVehicleDoor = 15;
    ped->EnterVehicleAtDoor(car);
    EndCurrent(ped);
    // The speed is raised only after the align clip has ended, so it is the check at the end of
    // the next clip that throws the ped down. 0.21 lies just over the limit of 0.2.
    car->moveSpeed = CVector(0.21f, 0.0f, 0.0f);
    EndCurrent(ped);
    EXPECT_EQ(ped->m_nPedState, PED_FALL);
    EXPECT_NE(Clip(ped, CLIP_KO_SPIN_L), nullptr);
    EXPECT_EQ(car->m_nDoorsInUseEntering, 0);
    // Falling also ends the entry, so collision is back on and the door bit is gone, as after an
    // entry given up by choice.
    EXPECT_TRUE(ped->flags.usesCollision);
}

// Runs the same jack on an ordinary and a low car. Only the ordinary one goes from the align clip
// straight to the quick jack; at the low car the door is opened first and the driver stays seated
// for now.
TEST_F(PedEnterVehicleTest, ASittingDriverOfAnOrdinaryCarIsQuickJackedAtTheLeftDoor)
{
    for (bool low : {false, true}) {
        SCOPED_TRACE(low ? "a low car" : "an ordinary car");
        CCar* car = MakeCar(CVector(low ? 20.0f : 0.0f, 0.0f, 1.0f));
        car->m_bHandlingFlag80 = low;
        CPed* driver = SeatAtWheel(Civilian(car->matrix.GetPosition()), car);
        CPlayerPed* player = Player(CPed::GetDoorPosition(car, 15));
        player->m_nObjective = OBJ_ENTER_VEHICLE_AS_DRIVER;
        player->m_nVehicleDoor = 15;
        ASSERT_TRUE(player->TryJackVehicle(car));
        EXPECT_EQ(player->m_nPedState, PED_JACK_VEHICLE);
        EndCurrent(player);  // aligned
        if (low) {
            EXPECT_EQ(CurrentId(player), CLIP_CAR_OPEN_LHS) << "no quick jack out of a low car";
            EXPECT_EQ(driver->m_nPedState, PED_DRIVING);
        } else {
            EXPECT_EQ(CurrentId(player), CLIP_CAR_QJACK);
            EXPECT_EQ(driver->m_nPedState, PED_PULLED_OUT);
            // The driver is marked as being pulled out as soon as the jacker's clip starts, before
            // his own clip plays. The car is abandoned at that moment, although he leaves the seat
            // only when his clip ends.
            EXPECT_TRUE(driver->TestPedFlag(PEDFLAG_F4));
            EXPECT_EQ(car->status, STATUS_ABANDONED);
            // The driver going out uses the same left front door, bit 1, but in the mask for
            // exits, which is kept apart from the one for entries.
            EXPECT_NE(car->m_nDoorsInUseExiting & 1, 0);
            // The driver's step starts the quick-jacked clip; its end takes him out of the seat.
            driver->StartBeingJacked();
            EXPECT_EQ(CurrentId(driver), CLIP_CAR_QJACKED);
            EndCurrent(driver);
            EXPECT_EQ(car->m_pDriver, nullptr);
            EXPECT_FALSE(driver->m_bInVehicle);
        }
        car->m_pDriver = nullptr;
        // The player slot is emptied so that the next round can set up a new player in it.
        gPlayers[FocusPlayerIndex].ped = nullptr;
    }
}

// Entering from the passenger side does not pull the driver out at the start; he is thrown out
// when the get-in clip ends. The rows settle the tie as well: with fear and temper both at 50 he
// flees.
TEST_F(PedEnterVehicleTest, ADriverThrownOutFromThePassengerSideFleesOrFightsByFearAndTemper)
{
    struct Case
    {
        uint8_t fear, temper;
        bool flees;
    } const cases[] = {{60, 40, true}, {50, 50, true}, {30, 70, false}};
    float x = 0.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.fear));
        // The stats row is changed in place and keeps its values into the next round, so fear and
        // temper are both set each time, before the driver is made.
        CPedStats::GetPedStats(3)->fear = c.fear;
        CPedStats::GetPedStats(3)->temper = c.temper;
        CCar* car = MakeCar(CVector(x, 30.0f, 1.0f));
        x += 10.0f;
        CPed* driver = SeatAtWheel(Civilian(car->matrix.GetPosition()), car);
        CPed* ped = Civilian(CPed::GetDoorPosition(car, 11));
        ped->m_nObjective = OBJ_ENTER_VEHICLE_AS_DRIVER;
        ped->m_nVehicleDoor = 11;
        ped->EnterVehicleAtDoor(car);
        EndCurrent(ped);  // aligned: the door opens
        EndCurrent(ped);  // opened: in
        ASSERT_EQ(CurrentId(ped), CLIP_CAR_GETIN_RHS);
        EndCurrent(ped);  // in: the driver is thrown out
        // The two flags exclude each other: E7 is set for the one who flees and G6 for the one who
        // fights, so both are checked in every row.
        EXPECT_EQ(driver->TestPedFlag(PEDFLAG_E7), c.flees);
        EXPECT_EQ(driver->TestPedFlag(PEDFLAG_G6), !c.flees);
        // Told to get out; the fighter's kill order waits behind it.
        EXPECT_EQ(driver->m_nObjective, OBJ_LEAVE_VEHICLE);
        if (c.flees)
            EXPECT_TRUE(driver->TestPedFlag(PEDFLAG_D5)) << "off by the footpaths";
        else
            EXPECT_EQ(driver->m_nPendingObjective, OBJ_KILL_PED_ON_FOOT);
        EXPECT_EQ(CurrentId(ped), CLIP_CAR_CLOSEDOOR_RHS);
        car->m_pDriver = nullptr;
    }
}

// A coach has its own open and get-in clips and no closing step, so the ped is seated as soon as
// the get-in clip ends. The driver is not thrown out but given the order to leave.
TEST_F(PedEnterVehicleTest, ACoachIsEnteredWithoutClosingTheDoorAndItsDriverIsToldToLeave)
{
    CCar* car = MakeCar();
    car->m_bPassengersAnySeat = true;
    CPed* driver = SeatAtWheel(Civilian(car->matrix.GetPosition()), car);
    CPed* ped = Civilian(CPed::GetDoorPosition(car, 11));
    ped->m_nObjective = OBJ_ENTER_VEHICLE_AS_DRIVER;
    ped->m_nVehicleDoor = 11;
    ped->EnterVehicleAtDoor(car);
    EndCurrent(ped);
    EXPECT_EQ(CurrentId(ped), CLIP_COACH_OPNR);
    EndCurrent(ped);
    EXPECT_EQ(CurrentId(ped), CLIP_COACH_INR);
    EndCurrent(ped);
    EXPECT_EQ(Clip(ped, CLIP_CAR_CLOSEDOOR_RHS), nullptr);
    EXPECT_EQ(driver->m_nObjective, OBJ_LEAVE_VEHICLE);
    EXPECT_TRUE(driver->m_bNotToBeDisturbed);
    EXPECT_EQ(ped->m_nPedState, PED_DRIVING);
    EXPECT_EQ(ped->m_nLeaveVehicleTime, kNow + 400);
    car->m_pDriver = nullptr;
    // The test does not check which seat the ped took, so the driver's seat and all passenger
    // seats are emptied.
    for (CPed*& seat : car->m_apPassengers)
        seat = nullptr;
}

// The door is fully open before the entry starts, so the end of the align clip skips the opening
// clip. The low flag is set to show that this path still takes the ordinary get-in clip.
TEST_F(PedEnterVehicleTest, AnOpenDoorLeadsStraightToTheGetInClipWithoutTheLowVariant)
{
    CCar* car = MakeCar();
    car->m_bHandlingFlag80 = true;
    car->m_aDoors[CARDOOR_FRONT_LEFT].Open(1.0f);
    CPed* ped = Civilian(CPed::GetDoorPosition(car, 15));
    ped->m_nObjective = OBJ_ENTER_VEHICLE_AS_PASSENGER;
    ped->m_nVehicleDoor = 15;
    ped->EnterVehicleAtDoor(car);
    EndCurrent(ped);
    EXPECT_EQ(CurrentId(ped), CLIP_CAR_GETIN_LHS);
}

// The disabled controls are noticed only when the door has been opened, so the jacker gets as far
// as the open clip and is then sent back to idle, while the player keeps his seat and state.
TEST_F(PedEnterVehicleTest, APlayerWithDisabledControlsIsNeverPulledOutOfHisSeat)
{
    CCar* car = MakeCar();
    CPlayerPed* player = SeatAtWheel(Player(car->matrix.GetPosition()), car);
    CPad::ForIndex(0)->DisabledFlags = 1;
    CPed* jacker = Civilian(CPed::GetDoorPosition(car, 15));
    jacker->m_nObjective = OBJ_KILL_PED_ON_FOOT;
    jacker->m_nVehicleDoor = 15;
    ASSERT_TRUE(jacker->TryJackVehicle(car));
    EndCurrent(jacker);  // aligned: the door opens
    // Unlike the jack of a civilian driver at this same door, this one goes through the opening
    // clip instead of the quick jack.
    ASSERT_EQ(CurrentId(jacker), CLIP_CAR_OPEN_LHS);
    EndCurrent(jacker);
    EXPECT_EQ(jacker->m_nPedState, PED_IDLE);
    EXPECT_EQ(player->m_nPedState, PED_DRIVING);
    EXPECT_EQ(car->m_pDriver, player);
    EXPECT_FALSE(car->m_bBeingEntered);
    car->m_pDriver = nullptr;
}

// Two entries into one car show that giving up releases only what the ped itself holds. The driver
// door reservation belongs to the first ped, so it outlives the second ped's abort and ends with
// the first one's.
TEST_F(PedEnterVehicleTest, AnEntryGivenUpMidwayGivesBackTheDoorTheCountTheCollisionAndTheCruise)
{
    CCar* car = MakeCar();
    car->m_autoDriver.m_nCruiseSpeed = 25;
    CPed* first = Civilian(CPed::GetDoorPosition(car, 11));
    first->m_nObjective = OBJ_ENTER_VEHICLE_AS_DRIVER;
    first->m_nVehicleDoor = 11;
    first->EnterVehicleAtDoor(car);
    ASSERT_TRUE(car->m_bBeingEntered);
    // Another ped giving up its own entry leaves the first one's reservation alone.
    CPed* second = Civilian(CPed::GetDoorPosition(car, 16));
    second->m_nObjective = OBJ_ENTER_VEHICLE_AS_DRIVER;
    second->m_nVehicleDoor = 16;
    second->SetEnterVehicle(car, 16);
    EXPECT_EQ(car->m_nPedsGettingIn, 2);
    second->AbortVehicleEntry();
    EXPECT_TRUE(car->m_bBeingEntered);
    // What remains is the bit of door 11, which is 4; the bit of the second ped's door 16 has been
    // taken out of the mask.
    EXPECT_EQ(car->m_nDoorsInUseEntering, 4);

    EndCurrent(first);  // the door opens
    first->AbortVehicleEntry();
    EXPECT_FALSE(car->m_bBeingEntered);
    EXPECT_EQ(car->m_nDoorsInUseEntering, 0);
    EXPECT_EQ(car->m_nPedsGettingIn, 0);
    EXPECT_TRUE(first->flags.usesCollision);
    EXPECT_EQ(first->m_nPedState, PED_IDLE);
    // The action clip must be forgotten too, or a later line-up would read its progress from a
    // clip of the entry that was given up.
    EXPECT_EQ(first->m_pActionClip, nullptr);
    // The abort sets the car moving again at 17; the 25 from before the entry is not restored.
    EXPECT_EQ(car->m_autoDriver.m_nCruiseSpeed, 17);
    EXPECT_NE(Clip(first, CLIP_IDLE_STANCE), nullptr);
}

// ---- placement -------------------------------------------------------------------------------

TEST_F(PedEnterVehicleTest, AFreeSpotBesideAWallIsTheNearestClearPointOnTheCarsSide)
{
    CCar* car = MakeCar();
    // A tall wall 1.0 from the car's left side; the ped got out into the car's side.
    DeclareBoxModel(kWallModel, CVector(-0.5f, -10.0f, 0.0f), CVector(0.5f, 10.0f, 20.0f));
    // Placed at x -2.5 and 1.0 thick, the wall spans -3.0 to -2.0, so any x above -2.0 is on the
    // car's side of it. It is 20 high, so a ped put on top would fail the height check below.
    Keep(Add(new CBuilding(), kWallModel, CVector(-2.5f, 0.0f, 0.0f)));
    CPed* ped = Civilian(CVector(-1.3f, 0.0f, 1.04f));
    ped->Watch(ped->m_pVehicle, static_cast<CVehicle*>(car));
    ASSERT_TRUE(ped->MoveToFreeSpotNearVehicle());
    const CVector& at = ped->matrix.GetPosition();
    EXPECT_GT(at.x, -2.0f) << "not on top of the wall or behind it";
    EXPECT_NEAR(at.z, 1.04f, 1e-3f);
    EXPECT_EQ(CWorld::FirstEntityTouchingSphere(at.x, at.y, at.z, 0.6f, ped, true, true, false, true, false, false),
              nullptr)
        << "nothing touches the spot";
    EXPECT_GT((at - CVector(-1.3f, 0.0f, 1.04f)).Magnitude(), 0.4f) << "out of the car's side";
    // Without a vehicle there is nothing to step away from.
    CPed* alone = Civilian(CVector(5.0f, 5.0f, 1.04f));
    // This ped never had m_pVehicle set, so the call reports failure instead of searching around
    // nothing.
    EXPECT_FALSE(alone->MoveToFreeSpotNearVehicle());
}

// The car lies between the peds at y -6 and the target at y 14. Its cover count goes up when a ped
// arrives, not when it sets out, and stops at three.
TEST_F(PedEnterVehicleTest, ThreePedsTakeCoverAtOneCarAndTheFourthFindsNoPlace)
{
    CCar* car = MakeCar();
    CPed* target = Civilian(CVector(0.0f, 14.0f, 1.04f));
    CPed* peds[4];
    for (int i = 0; i < 4; i++) {
        SCOPED_TRACE(i);
        // Each ped stands at the place it will take, so that it arrives at once.
        peds[i] = Civilian(CVector(-1.5f, -6.0f, 1.04f));
        peds[i]->Watch(peds[i]->m_pObjectiveEntity, static_cast<CEntity*>(target));
        // True means the ped still has to walk. For the first three the test then moves it to its
        // seek point and calls again, which turns going to cover into being at cover.
        const bool going = peds[i]->SeekCoverBehindCar();
        if (i < 3) {
            EXPECT_TRUE(peds[i]->m_bGoingToCover || peds[i]->m_bAtCover);
            // On the way, then there.
            peds[i]->matrix.GetPosition() = peds[i]->m_vecSeekPoint;
            if (going)
                peds[i]->SeekCoverBehindCar();
            EXPECT_TRUE(peds[i]->m_bAtCover);
            EXPECT_EQ(car->m_nCoverCount, i + 1);
        } else {
            EXPECT_FALSE(going);
            EXPECT_FALSE(peds[i]->m_bAtCover);
            EXPECT_EQ(car->m_nCoverCount, 3);
        }
    }
    // A ped removed at cover gives its place back; leaving cover gives another back.
    CWorld::RemoveEntity(peds[0]);
    // The ped is deleted here by hand, so it must first leave the fixture's list, which would
    // otherwise keep a pointer to a deleted ped.
    mMade.erase(std::find(mMade.begin(), mMade.end(), static_cast<CEntity*>(peds[0])));
    delete peds[0];
    EXPECT_EQ(car->m_nCoverCount, 2);
    CTimer::timeInMilliseconds = kNow + 10000;
    // Ten seconds later the same call that took the place ends the stay, and the count drops from
    // 2 to 1.
    peds[1]->SeekCoverBehindCar();
    EXPECT_FALSE(peds[1]->m_bAtCover);
    EXPECT_EQ(car->m_nCoverCount, 1);
}

// The follower is moved along the line to its leader as far as it stays out of sight, then has to
// wait 3000 ms before it may be moved again.
TEST_F(PedEnterVehicleTest, ACatchUpStepsTowardsTheLeaderOnlyWhereTheCameraCannotSee)
{
    CPedLinks links = RecordingLinks();
    // The camera sees everything from y = 6 on.
    links.isSphereVisibleToCamera = [](const CVector& centre, float) { return centre.y >= 6.0f; };
    CPed::SetLinks(links);
    CPed* leader = Civilian(CVector(0.0f, 20.0f, 1.04f));
    CPed* follower = Civilian(CVector(0.0f, 0.0f, 1.04f));
    follower->SetLeader(leader);
    EXPECT_TRUE(follower->CatchUpWithLeaderUnseen());
    EXPECT_NEAR(follower->matrix.GetPosition().y, 4.0f, 1e-3f) << "the last step the camera cannot see";
    EXPECT_EQ(follower->m_nCatchUpTime, kNow + 3000);
    // Not again before the time has passed; and never under 2.0 away.
    EXPECT_FALSE(follower->CatchUpWithLeaderUnseen());
    // With the wait over and both peds below y 6, out of the camera's sight, the refusal that
    // follows is down to the distance of 1.9, just under the limit of 2.0.
    CTimer::timeInMilliseconds = kNow + 3000;
    CPed* near = Civilian(CVector(30.0f, 0.0f, 1.04f));
    CPed* close = Civilian(CVector(30.0f, 1.9f, 1.04f));
    close->SetLeader(near);
    EXPECT_FALSE(close->CatchUpWithLeaderUnseen());
    EXPECT_EQ(close->matrix.GetPosition().y, 1.9f);
}

}  // namespace
