// The garages' door motion and what each kind does to the player's car.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "gameplay/GarageWorld.h"
#include "world/World.h"

namespace test {
namespace {

// Builds one garage at a time from a fixed box, a door on its south side and a car with or without
// the player, then steps frames and follows the garage's door state. The state is the thread
// through the tests: a condition on the car or the player starts the door moving, the end of its
// travel triggers the garage's work, and the state after that shows whether the garage opens again
// or waits for the player to leave. Money, messages, sounds, statistics and the hold on the player
// are checked along the way. Garages, free-service switches and model data are shared statics, so
// tests that loop over cases reset them between runs.
const CVector kLow(10.0f, 10.0f, 0.0f);
const CVector kHigh(16.0f, 20.0f, 4.0f);
const CVector kSouthDoor(13.0f, 9.9f, 0.0f);
const CVector kInside(13.0f, 15.0f, 0.0f);
const CVector kOutside(13.0f, 5.0f, 1.0f);  // 5 south of the box, 4.9 from the south door

// Compares the characters, not the pointers, so any copy of the key will match.
bool MessageIs(const char* key)
{
    return std::strcmp(CGarages::messageKey, key) == 0;
}

class GarageKinds : public GarageWorld
{
protected:
    // The door is put into the world before the garage is made, and kept in mDoor so that a test
    // can read its height. The returned garage is a slot of CGarages::garages, which the next Init
    // uses afresh.
    CGarage& WithDoor(GarageKind kind, int32_t targetModel = 0)
    {
        mDoor = Door(kSouthDoor);
        return Garage(kLow, kHigh, kind, targetModel);
    }
    // A car of the model parked inside with the player at its wheel.
    CCar* DriveIn(int32_t model = kCarModel)
    {
        CCar* car = Car(kInside, model);
        Seat(car);
        return car;
    }
    // Tests that build a garage with a door in a loop remove and delete this door after each case,
    // because WithDoor overwrites the pointer.
    CEntity* mDoor = nullptr;
};

// ---- door motion ------------------------------------------------------------------------------------------

TEST_F(GarageKinds, DoorsSlideAndTiltAtTheirSpeedsWithOneSoundAtTheEnd)
{
    struct Case
    {
        const char* name;
        GarageKind kind;
        bool rotating;
        bool opening;
        // Counts whole frames, including the last one that covers only the remainder.
        int frames;  // to the end at a step of 1
    };
    const Case cases[] = {
        {"sliding open", GarageKind::ScriptOpens, false, true, 83},       // 2.9 / 0.035
        {"sliding shut", GarageKind::ScriptOpensAndCloses, false, false, 73},  // 2.9 / 0.04
        {"tilting open", GarageKind::ScriptOpens, true, true, 194},       // 2.9 / 0.015
        {"tilting shut", GarageKind::ScriptOpensAndCloses, true, false, 146},  // 2.9 / 0.02, and a little left
    };
    for (const Case& c : cases) {
        CGarages::Init();
        gGarageCalls.doorSounds.clear();
        CGarage& garage = WithDoor(c.kind);
        garage.rotatingDoor = c.rotating ? 1 : 0;
        garage.doorPosition = c.opening ? 0.0f : kDoorTravel;
        // The state is written directly, so the motion is tested without the conditions that would
        // normally start it.
        garage.doorState = c.opening ? GarageDoorState::Opening : GarageDoorState::Closing;
        Frames(c.frames - 1);
        EXPECT_NE(garage.doorState, c.opening ? GarageDoorState::Open : GarageDoorState::Closed) << c.name;
        EXPECT_TRUE(gGarageCalls.doorSounds.empty()) << c.name;
        Frames(1);
        EXPECT_EQ(garage.doorState, c.opening ? GarageDoorState::Open : GarageDoorState::Closed) << c.name;
        // The position is held at the end of the travel: 83 steps of 0.035 would make 2.905, yet
        // exactly the full travel is expected.
        EXPECT_EQ(garage.doorPosition, c.opening ? kDoorTravel : 0.0f) << c.name;
        ASSERT_EQ(gGarageCalls.doorSounds.size(), 1u) << c.name;
        EXPECT_EQ(gGarageCalls.doorSounds[0], c.opening ? 69 : 68) << c.name;
        // Only a sliding door's height equals the door position, so the tilting cases leave it
        // unchecked.
        if (!c.rotating) {
            EXPECT_FLOAT_EQ(mDoor->matrix.position.z, c.opening ? kDoorTravel : 0.0f) << c.name;
        }
        // Once the end is reached the state no longer moves, so further frames must not repeat the
        // sound.
        Frames(5);
        EXPECT_EQ(gGarageCalls.doorSounds.size(), 1u) << c.name;
        CWorld::RemoveEntity(mDoor);
        delete mDoor;
    }
}

TEST_F(GarageKinds, ScriptOnlyKindsFinishWhatTheScriptStarts)
{
    CGarage& opens = Garage(kLow, kHigh, GarageKind::ScriptOpens);
    CGarage& idle = Garage(kLow, kHigh, GarageKind::Idle12);
    opens.doorState = GarageDoorState::Closing;
    opens.doorPosition = 2.0f;
    idle.doorState = GarageDoorState::Opening;
    // 200 frames are more than the slowest full travel of 194, so a door that moved at all would
    // have shown it.
    Frames(200);
    EXPECT_EQ(opens.doorState, GarageDoorState::Closing);  // kind 15 only opens
    EXPECT_EQ(opens.doorPosition, 2.0f);
    EXPECT_EQ(idle.doorState, GarageDoorState::Opening);
    EXPECT_EQ(idle.doorPosition, 0.0f);
}

// ---- kinds 1, 14, 21, 20 ----------------------------------------------------------------------------------

TEST_F(GarageKinds, DeliveredCarGoesWithItsOccupantsOnceThePlayerWalkedOut)
{
    CGarage& garage = WithDoor(GarageKind::DeliverTargetCar);
    CCar* car = Car(CVector(13.0f, 1.5f, 0.0f));  // 8.5 from the box
    CPed* passenger = Ped(car->matrix.position);
    // A seated passenger needs all three links: its own flag, its pointer to the car and the car's
    // seat pointing back.
    passenger->m_bInVehicle = 1;
    passenger->Watch(passenger->m_pVehicle, static_cast<CVehicle*>(car));
    car->m_apPassengers[0] = passenger;
    garage.SetTargetCar(car);
    Seat(car);
    Frames(1);
    EXPECT_EQ(garage.doorState, GarageDoorState::Closed);
    // At 8.5 from the box the door stayed shut, at 7.5 it opens, so the limit lies in between. The
    // player's position is copied because the test moves the car directly, without any driving to
    // carry the player along.
    car->matrix.position.y = 2.5f;  // 7.5
    mPlayer->matrix.position = car->matrix.position;
    Frames(1);
    ASSERT_EQ(garage.doorState, GarageDoorState::Opening);
    ASSERT_TRUE(RunUntil(garage, GarageDoorState::Open));

    car->matrix.position = kInside;
    Unseat(CVector(13.0f, 11.0f, 1.0f));  // inside: not 2.0 out
    Frames(3);
    EXPECT_EQ(garage.doorState, GarageDoorState::Open);
    Walk(CVector(13.0f, 7.5f, 1.0f));  // 2.5 out, its spheres clear of the 2.0 margin
    Frames(1);
    EXPECT_EQ(garage.doorState, GarageDoorState::Closing);
    EXPECT_TRUE(Frozen());
    ASSERT_TRUE(RunUntil(garage, GarageDoorState::ClosedOnCar));
    // The car is deleted at the moment the door is fully shut, and the player is let go in the
    // same step. The passenger is only flagged for removal, so it can still be read here.
    EXPECT_FALSE(IsInPool(car));
    // Its passenger goes with it: out of the seat and gone at the world's next update.
    EXPECT_TRUE(passenger->flags.removeOnUpdate);
    EXPECT_EQ(passenger->m_pVehicle, nullptr);
    EXPECT_EQ(garage.targetCar, nullptr);
    EXPECT_FALSE(Frozen());
}

// Unlike the plain delivery, this kind closes with the player still at the wheel, keeps the car
// and lets the door up again by itself.
TEST_F(GarageKinds, DeliverAndReopenKeepsTheCarAndOpensAfterTwoSeconds)
{
    CGarage& garage = WithDoor(GarageKind::DeliverAndReopen);
    CCar* car = Car(CVector(13.0f, -6.0f, 0.0f));  // 16 from the box: within 17
    garage.SetTargetCar(car);
    Seat(car);
    Frames(1);
    ASSERT_TRUE(RunUntil(garage, GarageDoorState::Open));
    car->matrix.position = kInside;
    mPlayer->matrix.position = kInside;
    Frames(1);
    EXPECT_EQ(garage.doorState, GarageDoorState::Closing);
    EXPECT_TRUE(Frozen());
    ASSERT_TRUE(RunUntil(garage, GarageDoorState::ClosedOnCar));
    EXPECT_TRUE(IsInPool(car));
    // The garage forgets its target although the car lives on, so the same car does not start
    // another delivery.
    EXPECT_EQ(garage.targetCar, nullptr);
    EXPECT_FALSE(Frozen());
    const uint32_t shut = CTimer::timeInMilliseconds;
    ASSERT_TRUE(RunUntil(garage, GarageDoorState::Opening));
    // Frames are 20 ms long, so the two seconds may be met one frame to either side, between 1980
    // and 2020.
    EXPECT_GT(CTimer::timeInMilliseconds, shut + 1980);
    EXPECT_LE(CTimer::timeInMilliseconds, shut + 2020);
}

TEST_F(GarageKinds, DeliveryDoorClosesBehindAPlayerWhoWentAway)
{
    CGarage& garage = WithDoor(GarageKind::DeliverTargetCar);
    // The door is put fully open by hand, with no target car set, so that only the player's
    // distance can close it.
    garage.doorState = GarageDoorState::Open;
    garage.doorPosition = kDoorTravel;
    Walk(CVector(13.0f, 15.0f + 31.0f, 1.0f));
    // The third argument of Frames makes the frame counter run. Starting at 30, the first frame is
    // 31 and passes without the check, and the second is 32 and makes it.
    CTimer::frameCounter = 30;
    Frames(1, 20, true);  // 31
    EXPECT_EQ(garage.doorState, GarageDoorState::Open);
    Frames(1, 20, true);  // 32: every 32nd frame
    EXPECT_EQ(garage.doorState, GarageDoorState::Closing);
    EXPECT_EQ(garage.closingBecausePlayerLeft, 1);
    EXPECT_FALSE(Frozen());
    // Closing because the player left ends in Closed, not in the state for a delivered car, and
    // never takes hold of the player.
    ASSERT_TRUE(RunUntil(garage, GarageDoorState::Closed));
}

// ---- kinds 2, 3, 4: the bomb shops -----------------------------------------------------------------------

TEST_F(GarageKinds, BombShopChargesWhenItsTimeIsUpAndFitsOnlyACarThePlayerSitsIn)
{
    struct Case
    {
        const char* name;
        GarageKind kind;
        bool leaves;       // the player gets out while the door is shut
        bool free;
        // The pad mode changes only which help text is shown for the timed bomb.
        uint16_t padMode;
        int32_t money;     // after
        uint8_t bomb;
        int32_t sound;
        const char* help;
    };
    const Case cases[] = {
        {"timed", GarageKind::BombTimed, false, false, 0, 4000, 1, 61, "GA_6"},
        {"timed, pad mode 3", GarageKind::BombTimed, false, false, 3, 4000, 1, 61, "GA_6B"},
        {"ignition, player left", GarageKind::BombIgnition, true, false, 0, 4000, 0, 62, "GA_7"},
        {"remote, free bombs", GarageKind::BombRemote, false, true, 0, 5000, 3, 63, "GA_8"},
    };
    for (const Case& c : cases) {
        gGarageCalls = GarageCalls();
        CGarages::Init();
        gPlayers[0].money = 5000;
        CStats::explosivesUsed = 0;
        CPad::ForIndex(0)->Mode = c.padMode;
        CGarage& garage = WithDoor(c.kind);
        // Set after Init, which runs first in each case; the switch is put back to false at the
        // end because it outlives this test.
        CGarages::freeBombs = c.free;
        ASSERT_EQ(garage.doorState, GarageDoorState::Open) << c.name;
        CCar* car = DriveIn();
        Frames(1);
        EXPECT_EQ(garage.doorState, GarageDoorState::Closing) << c.name;
        EXPECT_TRUE(Frozen()) << c.name;
        ASSERT_TRUE(RunUntil(garage, GarageDoorState::Closed)) << c.name;
        if (c.leaves)
            Unseat(CVector(13.0f, 12.0f, 1.0f));
        // 99 frames of 20 ms are 1980 ms: the door is still shut and nothing has been paid. Two
        // more make 2020, past the two seconds.
        Frames(99);  // 1980 ms
        EXPECT_EQ(garage.doorState, GarageDoorState::Closed) << c.name;
        EXPECT_EQ(gPlayers[0].money, 5000) << c.name;
        Frames(2);
        EXPECT_EQ(garage.doorState, GarageDoorState::Opening) << c.name;
        EXPECT_EQ(gPlayers[0].money, c.money) << c.name;
        EXPECT_EQ(car->m_nBombType, c.bomb) << c.name;
        EXPECT_EQ(car->m_pBombOwner, c.bomb ? mPlayer : nullptr) << c.name;
        EXPECT_EQ(CStats::explosivesUsed, c.bomb ? 10 : 0) << c.name;
        EXPECT_EQ(gGarageCalls.frontEndSounds, std::vector<int32_t>{c.sound}) << c.name;
        EXPECT_EQ(gGarageCalls.help, std::vector<std::string>{c.help}) << c.name;
        // Only a remote bomb that was really fitted brings a detonator, with a single use and
        // ready at once.
        const bool detonator = c.kind == GarageKind::BombRemote && c.bomb;
        EXPECT_EQ(mPlayer->HoldsWeapon(WEAPONTYPE_DETONATOR), detonator) << c.name;
        if (detonator) {
            EXPECT_EQ(mPlayer->m_aWeapons[WEAPONTYPE_DETONATOR].ammoTotal, 1) << c.name;
            EXPECT_EQ(mPlayer->m_aWeapons[WEAPONTYPE_DETONATOR].state, WEAPONSTATE_READY) << c.name;
        }
        EXPECT_FALSE(Frozen()) << c.name;
        ASSERT_TRUE(RunUntil(garage, GarageDoorState::OpenWaitingForPlayer)) << c.name;
        // The shop does not go back to Open while the player is still inside, because Open would
        // take the same car in again. It does so one frame after the player stands outside.
        Frames(3);
        EXPECT_EQ(garage.doorState, GarageDoorState::OpenWaitingForPlayer) << c.name;
        Unseat(kOutside);
        Frames(1);
        EXPECT_EQ(garage.doorState, GarageDoorState::Open) << c.name;
        CWorld::RemoveEntity(mDoor);
        delete mDoor;
        gPlayers[0].CancelVehicleEntry(nullptr);
        CWorld::RemoveEntity(car);
        delete car;
    }
    CGarages::freeBombs = false;
}

// A refusal with a message puts the shop into the waiting state, so the message and sound come
// once instead of in each frame. Another car in the way is no refusal: the shop stays open and
// keeps silent.
TEST_F(GarageKinds, BombShopRefusals)
{
    struct Case
    {
        const char* name;
        int32_t money;
        uint8_t bomb;
        bool otherCar;
        const char* message;  // null: nothing happens
        int32_t sound;
    };
    const Case cases[] = {
        {"money 500", 500, 0, false, "GA_4", 57},
        {"money 999", 999, 0, false, "GA_4", 57},
        {"a bomb already", 5000, 2, false, "GA_5", 60},
        {"another car touching", 5000, 0, true, nullptr, 0},
    };
    for (const Case& c : cases) {
        gGarageCalls = GarageCalls();
        CGarages::Init();
        gPlayers[0].money = c.money;
        CGarage& garage = Garage(kLow, kHigh, GarageKind::BombTimed);
        CCar* car = DriveIn();
        car->m_nBombType = c.bomb;
        // Its centre is 1 beyond the north side of the box at y = 20, so only its front or rear
        // reaches in.
        CCar* other = c.otherCar ? Car(CVector(13.0f, 21.0f, 0.0f)) : nullptr;
        Frames(1);
        EXPECT_FALSE(Frozen()) << c.name;
        if (c.message) {
            EXPECT_EQ(garage.doorState, GarageDoorState::OpenWaitingForPlayer) << c.name;
            EXPECT_TRUE(MessageIs(c.message)) << c.name;
            EXPECT_EQ(gGarageCalls.frontEndSounds, std::vector<int32_t>{c.sound}) << c.name;
        } else {
            EXPECT_EQ(garage.doorState, GarageDoorState::Open) << c.name;
        }
        EXPECT_EQ(gPlayers[0].money, c.money) << c.name;
        Unseat(kOutside);
        for (CCar* v : {car, other}) {
            if (v) {
                CWorld::RemoveEntity(v);
                delete v;
            }
        }
    }
}

// ---- kind 5: the respray ------------------------------------------------------------------------------------

TEST_F(GarageKinds, ResprayRepairsRecoloursAndCharges)
{
    struct Case
    {
        const char* name;
        float health;
        bool fixedColours;
        int32_t pairs;         // colour pairs the model offers
        bool freeResprays;
        int32_t money;         // after, from 5000
        bool message;          // GA_2 when damaged, GA_15 / GA_16 when only recoloured
        bool recoloured;
    };
    const Case cases[] = {
        {"damaged", 500.0f, false, 2, false, 4000, true, true},
        {"damaged, 969", 969.0f, false, 2, false, 4000, true, true},
        {"damaged, free", 500.0f, false, 2, true, 5000, true, true},
        {"whole, 970, recoloured", 970.0f, false, 2, false, 5000, true, true},
        {"whole, fixed colours", 1000.0f, true, 2, false, 5000, false, false},
        {"whole, one pair the same", 1000.0f, false, 1, false, 5000, false, false},
    };
    for (const Case& c : cases) {
        gGarageCalls = GarageCalls();
        CGarages::Init();
        gPlayers[0].money = 5000;
        CGarages::freeResprays = c.freeResprays;
        auto* model = static_cast<CVehicleModelInfo*>(CModelInfoStore::GetModelInfo(kCarModel));
        // The model's data is shared by all cars of that model, so the number of pairs is saved
        // here and put back at the end of the case.
        const uint8_t pairs = model->numColourPairs;
        model->numColourPairs = static_cast<uint8_t>(c.pairs);
        CGarage& garage = WithDoor(GarageKind::Respray);
        CCar* car = DriveIn();
        car->m_fHealth = c.health;
        car->m_bGarageFlag5 = c.fixedColours;
        car->m_nPrimaryColour = 1;
        car->m_nSecondaryColour = 2;
        car->m_fBurnTimer = 500.0f;
        // Up and right are both reversed, which is a half roll about the car's length and still a
        // proper rotation. The garage has to set the car upright again.
        car->matrix.GetUp() = CVector(0.0f, 0.0f, -1.0f);  // on its roof
        car->matrix.GetRight() = CVector(-1.0f, 0.0f, 0.0f);
        mPlayer->m_Wanted.SetWantedLevel(2);
        CStats::pendingKills = 3;
        Frames(1);
        EXPECT_EQ(garage.doorState, GarageDoorState::Closing) << c.name;
        Frames(1);
        // The fire is put out while the door is still closing, one frame after it started, long
        // before the repair itself. Otherwise the car could burn out behind the shut door.
        EXPECT_EQ(car->m_fBurnTimer, 0.0f) << c.name;
        ASSERT_TRUE(RunUntil(garage, GarageDoorState::Closed)) << c.name;
        // The pending kills are gone as soon as the door is shut; money, health and wanted level
        // are checked only when it opens again.
        EXPECT_EQ(CStats::pendingKills, 0) << c.name;
        ASSERT_TRUE(RunUntil(garage, GarageDoorState::Opening)) << c.name;
        EXPECT_EQ(gPlayers[0].money, c.money) << c.name;
        EXPECT_EQ(car->m_fHealth, 1000.0f) << c.name;
        EXPECT_EQ(mPlayer->m_Wanted.level, 0) << c.name;
        // Set even when the colours did not change, so it says that the service was done, not that
        // the car looks different.
        EXPECT_EQ(garage.repainted, 1) << c.name;
        EXPECT_FALSE(Frozen()) << c.name;
        EXPECT_EQ(car->matrix.GetUp().z, 1.0f) << c.name;
        EXPECT_EQ(car->matrix.GetRight().x, 1.0f) << c.name;
        EXPECT_EQ(car->m_nPrimaryColour != 1 || car->m_nSecondaryColour != 2, c.recoloured) << c.name;
        EXPECT_EQ(gGarageCalls.frontEndSounds, std::vector<int32_t>{59}) << c.name;
        if (!c.message)
            EXPECT_TRUE(MessageIs("")) << c.name;
        else if (c.health < 970.0f)
            EXPECT_TRUE(MessageIs("GA_2")) << c.name;
        else
            EXPECT_TRUE(MessageIs("GA_15") || MessageIs("GA_16")) << c.name;
        model->numColourPairs = pairs;
        CGarages::freeResprays = false;
        Unseat(kOutside);
        CWorld::RemoveEntity(mDoor);
        delete mDoor;
        CWorld::RemoveEntity(car);
        delete car;
    }
}

// The two refusals end in the waiting state with a message. The third case has the same 500 but
// free resprays, and shows that the money is not asked for then.
TEST_F(GarageKinds, ResprayRefusals)
{
    struct Case
    {
        const char* name;
        int32_t model;
        int32_t money;
        bool free;
        const char* message;
        int32_t sound;
    };
    const Case cases[] = {
        {"a model it does not take", 116, 5000, false, "GA_1", 58},
        {"money 500", kCarModel, 500, false, "GA_3", 57},
        {"money 500, free", kCarModel, 500, true, nullptr, 0},
    };
    for (const Case& c : cases) {
        gGarageCalls = GarageCalls();
        CGarages::Init();
        gPlayers[0].money = c.money;
        CGarages::freeResprays = c.free;
        CGarage& garage = Garage(kLow, kHigh, GarageKind::Respray);
        CCar* car = DriveIn(c.model);
        Frames(1);
        if (c.message) {
            EXPECT_EQ(garage.doorState, GarageDoorState::OpenWaitingForPlayer) << c.name;
            EXPECT_TRUE(MessageIs(c.message)) << c.name;
            EXPECT_EQ(gGarageCalls.frontEndSounds, std::vector<int32_t>{c.sound}) << c.name;
        } else {
            EXPECT_EQ(garage.doorState, GarageDoorState::Closing) << c.name;
        }
        CGarages::freeResprays = false;
        Unseat(kOutside);
        // The accepted case stops while the door is still closing, so the player is released here
        // before the next case begins.
        CGarages::ReleasePlayer();
        CWorld::RemoveEntity(car);
        delete car;
    }
}

// Each call moves the car at most 0.75 towards the centre of the box at (13, 15). From x = 11 the
// way is 2, so it reaches 11.75. From (12.7, 15.4) the way is 0.5, so it lands on the centre in
// one call.
TEST_F(GarageKinds, RespraysCarIsCentredUnlessSomethingElseTouches)
{
    CGarage& garage = Garage(kLow, kHigh, GarageKind::Respray);
    CCar* car = Car(CVector(11.0f, 15.0f, 0.0f));
    garage.CentreCarInRespray(car);
    EXPECT_FLOAT_EQ(car->matrix.position.x, 11.75f);
    car->matrix.position = CVector(12.7f, 15.4f, 0.0f);
    garage.CentreCarInRespray(car);
    EXPECT_EQ(car->matrix.position.x, 13.0f);
    EXPECT_EQ(car->matrix.position.y, 15.0f);
    car->matrix.position.x = 11.0f;
    // The ped stands in a corner of the box and away from the car, yet that is enough to stop the
    // centring.
    Ped(CVector(15.0f, 11.0f, 1.0f));
    garage.CentreCarInRespray(car);
    EXPECT_EQ(car->matrix.position.x, 11.0f);
}

// ---- kinds 7 and 8-10 --------------------------------------------------------------------------------------

TEST_F(GarageKinds, ExportDoorClosesAndForgetsTheCarWhenThePlayerIsFartherThan40)
{
    struct Case
    {
        float dx, dy;
        bool closes;
    };
    const Case cases[] = {{39.9f, 0.0f, false}, {40.1f, 0.0f, true}, {0.0f, -39.9f, false}, {0.0f, -40.1f, true}};
    for (const Case& c : cases) {
        CGarages::Init();
        CGarage& garage = WithDoor(GarageKind::ExportList1);
        CCar* car = Car(CVector(13.0f, 5.0f, 0.0f), 118);  // first on the first list
        Seat(car);
        Frames(1);
        ASSERT_EQ(garage.doorState, GarageDoorState::Opening);
        ASSERT_TRUE(RunUntil(garage, GarageDoorState::Open));
        EXPECT_EQ(garage.targetCar, car);
        Unseat(CVector(13.0f + c.dx, 15.0f + c.dy, 1.0f));
        Frames(1);
        EXPECT_EQ(garage.doorState, c.closes ? GarageDoorState::Closing : GarageDoorState::Open) << c.dx << c.dy;
        // The target is forgotten as the door starts to close, not when it is shut, so a car left
        // outside is no longer tied to the garage.
        EXPECT_EQ(garage.targetCar, c.closes ? nullptr : car) << c.dx << c.dy;
        // Closing for distance does not take hold of the player, unlike closing on a delivered
        // car.
        EXPECT_FALSE(Frozen());
        CWorld::RemoveEntity(mDoor);
        delete mDoor;
        CWorld::RemoveEntity(car);
        delete car;
    }
}

// Follows the order of the checks: a mission car is refused even though its model is wanted, then
// a normal car of that model is taken, and after that the same model is turned away.
TEST_F(GarageKinds, ExportTakesAWantedCarOnceAndTurnsAwayOthers)
{
    CGarage& garage = WithDoor(GarageKind::ExportList1);
    CCar* mission = Car(CVector(13.0f, 5.0f, 0.0f), 118, VEHICLE_CREATION_MISSION);
    Seat(mission);
    Frames(1);
    EXPECT_EQ(garage.doorState, GarageDoorState::Closed);
    EXPECT_TRUE(MessageIs("GA_1A"));
    Unseat(CVector(0.0f, -30.0f, 1.0f));
    CWorld::RemoveEntity(mission);
    delete mission;

    CCar* car = Car(CVector(13.0f, 5.0f, 0.0f), 118);
    Seat(car);
    ASSERT_TRUE(RunUntil(garage, GarageDoorState::Open));
    car->matrix.position = kInside;
    // The burn timer is the only thing holding the door open here: the car is inside and the
    // player is out. Once it is back to 0 a single frame is enough to start closing.
    car->m_fBurnTimer = 10.0f;  // a burning car is not taken
    Unseat(CVector(13.0f, 7.0f, 1.0f));
    Frames(2);
    EXPECT_EQ(garage.doorState, GarageDoorState::Open);
    car->m_fBurnTimer = 0.0f;
    Frames(1);
    EXPECT_EQ(garage.doorState, GarageDoorState::Closing);
    EXPECT_TRUE(Frozen());
    EXPECT_EQ(gGarageCalls.cameraSwings, 1);
    ASSERT_TRUE(RunUntil(garage, GarageDoorState::Closed));
    EXPECT_FALSE(IsInPool(car));
    EXPECT_FALSE(Frozen());
    // The player started with 5000, so the car brought 1000. It is paid when the door has shut and
    // the car is deleted.
    EXPECT_EQ(gPlayers[0].money, 6000);
    EXPECT_TRUE(CGarages::IsModelDelivered(GarageKind::ExportList1, 118));

    // Delivered already: "GA_20"; not on the list, slow: "GA_19".
    CCar* again = Car(CVector(13.0f, 5.0f, 0.0f), 118);
    Seat(again);
    Frames(1);
    EXPECT_EQ(garage.doorState, GarageDoorState::Closed);
    EXPECT_TRUE(MessageIs("GA_20"));
    Unseat(CVector(0.0f, -30.0f, 1.0f));
    CCar* other = Car(CVector(13.0f, 5.0f, 0.0f), kCarModel);
    Seat(other);
    Frames(1);
    EXPECT_TRUE(MessageIs("GA_19"));
    EXPECT_EQ(garage.doorState, GarageDoorState::Closed);
}

TEST_F(GarageKinds, CollectionOpensForTheTargetModelAndPays)
{
    // The target model is part of the garage, and a car of any other model is not tried here.
    CGarage& garage = WithDoor(GarageKind::CollectModelsForCash, 116);
    CCar* car = Car(CVector(13.0f, 5.0f, 0.0f), 116);
    Seat(car);
    Frames(1);
    ASSERT_EQ(garage.doorState, GarageDoorState::Opening);
    ASSERT_TRUE(RunUntil(garage, GarageDoorState::Open));
    EXPECT_EQ(garage.targetCar, car);
    car->matrix.position = kInside;
    Unseat(CVector(13.0f, 7.0f, 1.0f));
    Frames(1);
    EXPECT_EQ(garage.doorState, GarageDoorState::Closing);
    ASSERT_TRUE(RunUntil(garage, GarageDoorState::Closed));
    EXPECT_FALSE(IsInPool(car));
    // Only that something was paid is checked, not how much; the delivery is also counted for this
    // model.
    EXPECT_GT(gPlayers[0].money, 5000);
    EXPECT_EQ(CGarages::deliveries116, 1);
    EXPECT_FALSE(Frozen());
}

// ---- kind 11 ------------------------------------------------------------------------------------------------

TEST_F(GarageKinds, OpenUntilEmptyClosesOnceNothingIsInsideAndReopensForACar)
{
    CGarage& garage = WithDoor(GarageKind::OpenUntilEmpty);
    Frames(5);
    EXPECT_EQ(garage.doorState, GarageDoorState::Closed);
    // Garages are activated by their index in the table, so it is worked out from the address.
    const int16_t index = static_cast<int16_t>(&garage - CGarages::garages);
    CGarages::ActivateGarage(index);
    EXPECT_EQ(garage.doorState, GarageDoorState::Opening);
    // The car is placed while the door is still rising; with an empty box the door would close
    // again after opening.
    CCar* car = Car(kInside);
    ASSERT_TRUE(RunUntil(garage, GarageDoorState::Open));
    Frames(5);
    EXPECT_EQ(garage.doorState, GarageDoorState::Open);
    car->matrix.position.y = 40.0f;
    Frames(1);
    EXPECT_EQ(garage.doorState, GarageDoorState::Closing);
    Frames(10);
    // The car returns while the door is still on its way down, and the closing turns round at once
    // instead of finishing first.
    car->matrix.position.y = 15.0f;
    Frames(1);
    EXPECT_EQ(garage.doorState, GarageDoorState::Opening);
}

// ---- kind 13: the crusher -----------------------------------------------------------------------------------

class GarageCrusher : public GarageKinds
{
protected:
    // The arm and the top must stand in the world before Init runs, because the built-in crusher
    // looks for its parts there. The base class is set up first since it provides the world they
    // are put into.
    void SetUp() override
    {
        GarageKinds::SetUp();
        mArm = Door(CVector(1142.5f, 60.0f, 2.0f), kCrusherArmModel);
        mTop = Door(CVector(1142.5f, 60.0f, 3.0f), kCrusherTopModel);
        CGarages::Init();  // the built-in crusher finds its parts
    }
    // The crusher is the first garage after Init, so it is always at index 0 in these tests.
    CGarage& Crusher() { return CGarages::garages[0]; }
    CEntity* mArm = nullptr;
    CEntity* mTop = nullptr;
};

const CVector kInCrusher(1142.5f, 60.3f, 0.0f);

TEST_F(GarageCrusher, CrushesAnAbandonedCarAndPays)
{
    CGarage& crusher = Crusher();
    ASSERT_EQ(crusher.door1, mArm);
    ASSERT_EQ(crusher.door2, mTop);
    CCar* car = Car(kInCrusher);
    // The reward depends on the car's health as well as its value, and the 1000 in the sum is the
    // health of an undamaged car.
    CHandlingTable::GetEntryForModel(kCarModel)->m_nMonetaryValue = 30000;  // 30000 x 1000 x 0.000002 + 25 = 85
    Frames(8);
    ASSERT_EQ(crusher.doorState, GarageDoorState::Closing);
    EXPECT_EQ(crusher.targetCar, car);
    // The arm needs more frames than an ordinary door, hence the higher limit of 400. The car is
    // deleted and paid for at the bottom, before the shaking starts.
    ASSERT_TRUE(RunUntil(crusher, GarageDoorState::CrusherShaking, 400));
    EXPECT_FALSE(IsInPool(car));
    EXPECT_EQ(crusher.targetCar, nullptr);
    EXPECT_EQ(gPlayers[0].money, 5085);
    EXPECT_EQ(CStats::carsCrushed, 1);
    EXPECT_NE(CGarages::lastCrushedCar, -1);
    EXPECT_EQ(gGarageCalls.doorSounds, std::vector<int32_t>{68});
    const uint32_t crushed = CTimer::timeInMilliseconds;
    ASSERT_TRUE(RunUntil(crusher, GarageDoorState::Opening));
    // The shaking lasts about three seconds, and the check allows for one frame of 20 ms.
    EXPECT_GT(CTimer::timeInMilliseconds, crushed + 2980);
    EXPECT_FLOAT_EQ(mArm->matrix.position.x, 1142.5f);  // the shake is undone
    ASSERT_TRUE(RunUntil(crusher, GarageDoorState::Open, 400));
    EXPECT_FLOAT_EQ(crusher.doorPosition, CGarage::kCrusherArmUp);
    EXPECT_EQ(gGarageCalls.doorSounds, (std::vector<int32_t>{68, 69}));
}

TEST_F(GarageCrusher, RewardIsHeldAt125)
{
    CGarage& crusher = Crusher();
    Car(kInCrusher);
    // By the same sum this would be 100000 x 1000 x 0.000002 + 25 = 225, so the upper limit
    // applies.
    CHandlingTable::GetEntryForModel(kCarModel)->m_nMonetaryValue = 100000;
    ASSERT_TRUE(RunUntil(crusher, GarageDoorState::CrusherShaking, 400));
    EXPECT_EQ(gPlayers[0].money, 5125);
}

TEST_F(GarageCrusher, TargetDeletedElsewhereSendsTheArmBackUp)
{
    CGarage& crusher = Crusher();
    CCar* car = Car(kInCrusher);
    Frames(8);
    ASSERT_EQ(crusher.doorState, GarageDoorState::Closing);
    Frames(50);
    const float arm = crusher.doorPosition;
    EXPECT_LT(arm, CGarage::kCrusherArmUp);
    CWorld::RemoveEntity(car);
    delete car;
    // The pointer is cleared by the deletion itself, before the garage runs again. The next frame
    // then finds no target and sends the arm up without pay or count.
    EXPECT_EQ(crusher.targetCar, nullptr);
    Frames(1);
    EXPECT_EQ(crusher.doorState, GarageDoorState::Opening);
    ASSERT_TRUE(RunUntil(crusher, GarageDoorState::Open));
    EXPECT_EQ(CStats::carsCrushed, 0);
    EXPECT_EQ(gPlayers[0].money, 5000);
}

// The crusher gives up a car at any point of its descent once the player has it, and has to give
// back what it took from the car: its collision and its gravity.
TEST_F(GarageCrusher, NeverTakesThePlayersCarAndLetsGoOfOneThePlayerEnters)
{
    CGarage& crusher = Crusher();
    CCar* car = Car(kInCrusher);
    Seat(car);
    Frames(16);
    EXPECT_EQ(crusher.doorState, GarageDoorState::Open);
    Unseat(CVector(1142.5f, 50.0f, 1.0f));
    Frames(8);
    ASSERT_EQ(crusher.doorState, GarageDoorState::Closing);
    // Below 0.4 pi the car is held fast.
    while (crusher.doorPosition >= 1.2566371f)
        Frames(1);
    // The loop ends as soon as the arm is below the mark, so one more frame is run for the hold to
    // take effect.
    Frames(1);
    EXPECT_FALSE(car->flags.usesCollision);
    EXPECT_FALSE(car->physicalFlags.affectedByGravity);
    Seat(car);
    Frames(1);
    EXPECT_TRUE(car->flags.usesCollision);
    EXPECT_TRUE(car->physicalFlags.affectedByGravity);
    EXPECT_EQ(crusher.targetCar, nullptr);
    EXPECT_EQ(crusher.doorState, GarageDoorState::Opening);
    ASSERT_TRUE(RunUntil(crusher, GarageDoorState::Open, 400));
    EXPECT_TRUE(IsInPool(car));
    EXPECT_EQ(GetPlayerVehicle(), car);
    // Nor one the player is only getting into.
    Unseat(CVector(1142.5f, 50.0f, 1.0f));
    ASSERT_TRUE(RunUntil(crusher, GarageDoorState::Closing, 16));
    // Getting in is shown by the ped's state and its vehicle pointer together, while the flag for
    // being seated stays unset.
    mPlayer->Watch(mPlayer->m_pVehicle, static_cast<CVehicle*>(car));
    mPlayer->m_nPedState = PED_ENTER_VEHICLE;
    Frames(1);
    EXPECT_EQ(crusher.doorState, GarageDoorState::Opening);
    EXPECT_TRUE(car->flags.usesCollision);
    EXPECT_TRUE(IsInPool(car));
    mPlayer->m_pVehicle = nullptr;
    mPlayer->m_nPedState = PED_IDLE;
}

TEST_F(GarageCrusher, ThePlayerOnFootInsideIsCrushedEvery32ndFrame)
{
    Walk(CVector(1142.5f, 60.3f, 1.0f));
    mPlayer->m_fHealth = 1000.0f;
    // Each crush takes 300, of which the player feels a third.
    const float once = 1000.0f - 300.0f * 0.33f;
    const float twice = once - 300.0f * 0.33f;
    CTimer::frameCounter = 0;
    Frames(22, 20, true);
    EXPECT_EQ(mPlayer->m_fHealth, 1000.0f);
    Frames(1, 20, true);  // 23
    EXPECT_EQ(mPlayer->m_fHealth, once);
    // The crush falls on frame 23 and then 32 frames later: 31 more frames end at 54 and change
    // nothing, and frame 55 brings the next.
    Frames(31, 20, true);
    EXPECT_EQ(mPlayer->m_fHealth, once);
    Frames(1, 20, true);  // 55
    EXPECT_EQ(mPlayer->m_fHealth, twice);
    Walk(CVector(1142.5f, 50.0f, 1.0f));
    // These 32 frames reach 87, the next frame on which a crush would be due, so the unchanged
    // health shows that it depends on standing inside.
    Frames(32, 20, true);
    EXPECT_EQ(mPlayer->m_fHealth, twice);
}

}  // namespace
}  // namespace test
