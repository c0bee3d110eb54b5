// What AI cars make of the cars, peds and street furniture in the world's sectors around them: the
// speed a careful driver keeps behind a car or a ped ahead, the time to meet a box, two cars stuck
// nose to nose, the peds' reactions to a car coming at them (stepping aside, diving, fleeing the
// player's car, the player watching a near miss), and the heading an aggressive driver takes round
// lamp posts, peds and cars.
#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "core/General.h"
#include "core/Pools.h"
#include "core/Timer.h"
#include "loading/WellKnownModels.h"
#include "vehicles/Boat.h"
#include "vehicles/RoadWorld.h"
#include "vehicles/Train.h"
#include "vehicles/VehicleAI.h"
#include "world/Object.h"

namespace {

// Headings given to MakeCar and Civilian count from north, while SteerAroundObstacles takes and
// returns angles counted from the x axis, so a heading h becomes h + kHalfPi there. North is 0 in
// the one and kHalfPi in the other, and in both a larger value lies further left.
constexpr float kNorth = 0.0f;  // forward (0, 1); its angle is pi/2
constexpr float kSouth = 3.1415927f;
constexpr float kHalfPi = 1.5707963f;
constexpr int32_t kLampModel = 740;  // declared as "lamppost1"
constexpr int32_t kTreeModel = 741;  // "veg_tree1"
constexpr int32_t kCrateModel = 742;  // no street furniture

// Fixture on top of test::RoadWorld that fills the world's sectors for the AI to search. The World
// helpers build an entity, finish its state and hand it to CWorld::AddEntity. Nothing is removed
// between the cases of one test, so a looped case needs its own Patch, or cars and peds of earlier
// cases would stand in its way.
class VehicleAIObstaclesTest : public test::RoadWorld
{
protected:
    void SetUp() override
    {
        RoadWorld::SetUp();
        // A fatal assertion in the base SetUp leaves that function but not this one, so without
        // this check the models would be declared in a world that never came up.
        if (HasFatalFailure())
            return;
        CWellKnownModels::Init();
        // The three models share one box, 0.4 wide and 5.0 high, so a difference in how they are
        // treated can't come from their shape.
        for (int32_t id : {kLampModel, kTreeModel, kCrateModel})
            DeclareBoxModel(id, CVector(-0.2f, -0.2f, 0.0f), CVector(0.2f, 0.2f, 5.0f));
        // The crate's id is deliberately not matched to a name: it is the control that must not
        // count as street furniture. Init has to come first, as the matches are recorded in what
        // it sets up.
        CWellKnownModels::MatchName("lamppost1", kLampModel);
        CWellKnownModels::MatchName("veg_tree1", kTreeModel);
    }
    void TearDown() override
    {
        // Undone in the reverse order of SetUp: the model matches go before the world beneath
        // them.
        CWellKnownModels::Shutdown();
        RoadWorld::TearDown();
    }

    // A car of the mission in the world's sectors, moving forward at `speed` a step.
    CCar* WorldCar(const CVector& at, float heading, float speed = 0.0f, int8_t style = DRIVESTYLE_STOP_FOR_TRAFFIC,
                   uint8_t status = STATUS_PHYSICS)
    {
        CCar* car = MakeCar(at, heading, status);
        // The speed runs along the car's own forward axis, so a positive speed with kSouth moves
        // it towards -y. This needs the matrix that MakeCar has already turned to the heading.
        car->moveSpeed = speed * car->matrix.forward;
        CAutoDriver& driver = car->m_autoDriver;
        driver.m_nMission = MISSION_CRUISE;
        driver.m_nDriveStyle = style;
        // The expected speeds in the tests below are worked out from this 10; changing it changes
        // them all.
        driver.m_nCruiseSpeed = 10;
        CWorld::AddEntity(car);
        return car;
    }
    CPed* WorldPed(const CVector& at, float heading)
    {
        CPed* ped = Civilian(at, heading);
        CWorld::AddEntity(ped);
        return ped;
    }
    CObject* WorldObject(int32_t model, const CVector& at, bool lying = false)
    {
        CObject* object = Keep(Place(new CObject(), model, at));
        // Tips the object a quarter turn about its x axis: the old forward points up and the old
        // up points to -y, while right stays as it was, so the matrix is still a proper rotation.
        // It is done before AddEntity, so the object enters the world already lying.
        if (lying) {
            object->matrix.forward = CVector(0.0f, 0.0f, 1.0f);
            object->matrix.up = CVector(0.0f, -1.0f, 0.0f);
        }
        CWorld::AddEntity(object);
        return object;
    }
    // Every case stands on its own patch of the map, 200 apart.
    static CVector Patch(int i) { return CVector(200.0f * float(i) - 1000.0f, 0.0f, 0.0f); }
};

// GetObstacleSpeed is given a standing car each time, so the closing speed has to come from the
// cruise speed of 10 units a second and not from the car's own movement. The gap between bumpers
// is the distance between middles less 4.0.
TEST_F(VehicleAIObstaclesTest, ACarefulDriverSlowsByTheTimeToMeetTheCarAhead)
{
    // This car faces north at cruise speed 10; its box and the other's reach 2.0 ahead and behind.
    struct Case
    {
        const char* what;
        CVector other;   // from this car
        float otherHeading;
        // Sixty steps make a second in these figures: 0.1 a step is 6 a second, which added to the
        // cruise speed closes 6.0 in 6 / 16 = 0.375 s. At 0.2 a step the other car does 12,
        // outruns the 10, and no meeting comes.
        float otherSpeed;  // forward, a step
        int8_t style;
        float expected;
        bool slowedForCar;
    };
    // The slowed speeds for style 0 fit 10 x (t - 0.2) / 0.8, held at 0 from below: t 0.5 gives
    // 3.75, t 0.65 gives 5.625 and t 0 gives 0. Style 1 takes the mean with the cruise speed,
    // (3.75 + 10) / 2 = 6.875. The car 7.5 ahead would be met in 0.75 s, yet it leaves the speed
    // at 10 because its middle is out of the searched box.
    const Case cases[] = {
        {"a stopped car 5.0 ahead: t 0.5", CVector(0.0f, 9.0f, 0.0f), kNorth, 0.0f, 0, 3.75f, true},
        {"the same, style 1 takes the mean", CVector(0.0f, 9.0f, 0.0f), kNorth, 0.0f, 1, 6.875f, true},
        {"bumpers touching: t 0", CVector(0.0f, 4.0f, 0.0f), kNorth, 0.0f, 0, 0.0f, true},
        {"6.5 ahead: t 0.65", CVector(0.0f, 10.5f, 0.0f), kNorth, 0.0f, 0, 5.625f, true},
        {"coming the other way at 0.1, 6.0 apart: t 0.375", CVector(0.0f, 10.0f, 0.0f), kSouth, 0.1f, 0, 2.1875f, true},
        {"behind", CVector(0.0f, -9.0f, 0.0f), kNorth, 0.0f, 0, 10.0f, false},
        {"driving away faster", CVector(0.0f, 9.0f, 0.0f), kNorth, 0.2f, 0, 10.0f, false},
        {"in the next lane", CVector(2.5f, 9.0f, 0.0f), kNorth, 0.0f, 0, 10.0f, false},
        {"7.5 ahead, its middle beyond the box", CVector(0.0f, 11.5f, 0.0f), kNorth, 0.0f, 0, 10.0f, false},
        {"on a bridge above", CVector(0.0f, 9.0f, 6.0f), kNorth, 0.0f, 0, 10.0f, false},
        {"style 2 does not look", CVector(0.0f, 9.0f, 0.0f), kNorth, 0.0f, 2, 10.0f, false},
    };
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CVector base = Patch(i++) + CVector(0.0f, 0.0f, kRideHeight);
        CCar* car = WorldCar(base, kNorth, 0.0f, c.style);
        WorldCar(base + c.other, c.otherHeading, c.otherSpeed);
        EXPECT_NEAR(CVehicleAI::GetObstacleSpeed(car), c.expected, 1e-4f);
        EXPECT_EQ((car->m_autoDriver.m_nAiFlags & CAutoDriver::kSlowedForCar) != 0, c.slowedForCar);
        // The seen mark follows the style alone: it is set even where nothing ahead slowed the
        // car.
        EXPECT_EQ(car->m_bAvoidanceSeen, c.style <= 1);
    }
}

// TimeToOverlap gets the two cars directly, so they need neither sectors nor patches, and pairs of
// different cases may stand on the same spot.
TEST_F(VehicleAIObstaclesTest, TheTimeToOverlapOfTwoBoxes)
{
    struct Case
    {
        const char* what;
        CVector b;  // from A, both facing north
        CVector2D velocity;  // of A against B, units a second
        float expected;
    };
    // A result of 1.0 stands for no meeting within the second, whatever the cause: 16.0 at a speed
    // of 10 would take 1.6 s and is cut to 1.0. Sideways the cars are 1.0 wide on either side of
    // the middle, so from 4.0 apart a gap of 2.0 at speed 4 closes in 0.5 s.
    const Case cases[] = {
        {"front 5.0 from the back, closing at 10", CVector(0.0f, 9.0f, 0.0f), CVector2D(0.0f, 10.0f), 0.5f},
        {"overlapping, standing", CVector(0.0f, 3.0f, 0.0f), CVector2D(), 0.0f},
        {"apart, standing", CVector(0.0f, 9.0f, 0.0f), CVector2D(), 1.0f},
        {"apart, moving only across", CVector(0.0f, 9.0f, 0.0f), CVector2D(5.0f, 0.0f), 1.0f},
        {"beside, sliding in sideways", CVector(4.0f, 0.0f, 0.0f), CVector2D(4.0f, 0.0f), 0.5f},
        {"too far to meet within a second", CVector(0.0f, 20.0f, 0.0f), CVector2D(0.0f, 10.0f), 1.0f},
        {"moving apart", CVector(0.0f, 9.0f, 0.0f), CVector2D(0.0f, -10.0f), 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CCar* a = MakeCar(CVector(0.0f, 0.0f, kRideHeight), kNorth);
        CCar* b = MakeCar(c.b + CVector(0.0f, 0.0f, kRideHeight), kNorth);
        const CVector2D north(0.0f, 1.0f);
        const float t = CVehicleAI::TimeToOverlap(a, b, c.velocity, north, north);
        // The standing and the purely sideways cases have a zero speed along an axis with a gap,
        // where a plain division would give infinity or NaN.
        EXPECT_TRUE(std::isfinite(t));
        EXPECT_NEAR(t, c.expected, 1e-5f);
    }
}

// Unlike with a car ahead, here the car's real movement counts: a ped 1.5 in front of a standing
// car leaves the cruise speed alone.
TEST_F(VehicleAIObstaclesTest, APedCloseAheadMakesACarefulDriverWaitThreeSeconds)
{
    struct Case
    {
        const char* what;
        float speed;  // a step
        float gap;    // from the front to the ped
        float expected;
        bool waits;
    };
    // Both slowed speeds equal the gap less 1.0: 1.5 gives 0.5 and 5.0 gives 4.0. The nearer one
    // also starts the wait.
    const Case cases[] = {
        {"1.5 ahead at 0.1: waits", 0.1f, 1.5f, 0.5f, true},
        {"5.0 ahead at 0.1: slows", 0.1f, 5.0f, 4.0f, false},
        {"1.5 ahead of a standing car: not seen", 0.0f, 1.5f, 10.0f, false},
        {"beyond four times the car's second", 0.04f, 8.5f, 10.0f, false},
    };
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CVector base = Patch(i++);
        CCar* car = WorldCar(base + CVector(0.0f, 0.0f, kRideHeight), kNorth, c.speed);
        // The front is 2.0 ahead of the car's middle, so the ped's y is the gap plus 2.0.
        WorldPed(base + CVector(0.0f, 2.0f + c.gap, 1.0f), kNorth);
        EXPECT_NEAR(CVehicleAI::GetObstacleSpeed(car), c.expected, 1e-4f);
        const CAutoDriver& driver = car->m_autoDriver;
        // Slowing and waiting are separate results: the ped 5.0 ahead sets the bit but must leave
        // the temporary action at none.
        EXPECT_EQ((driver.m_nAiFlags & CAutoDriver::kSlowedForPed) != 0, c.expected < 10.0f);
        EXPECT_EQ(driver.m_nTempAction, c.waits ? int8_t(TEMPACT_WAIT) : int8_t(TEMPACT_NONE));
        if (c.waits) {
            // The end is an absolute time in milliseconds, not a duration.
            EXPECT_EQ(driver.m_nTempActionEnd, kNow + 3000);
        }
    }
}

// WarnPedsAhead and GetObstacleSpeed work on the same driver flags. Starting once with the bit
// clear and once with it set shows that warning a ped 3.0 ahead neither sets nor clears it.
TEST_F(VehicleAIObstaclesTest, WarningThePedsAheadKeepsTheCarsSlowedForAPedBit)
{
    for (const bool before : {false, true}) {
        SCOPED_TRACE(before);
        const CVector base = Patch(before ? 1 : 0);
        CCar* car = WorldCar(base + CVector(0.0f, 0.0f, kRideHeight), kNorth, 0.1f);
        WorldPed(base + CVector(0.0f, 5.0f, 1.0f), kNorth);
        car->m_autoDriver.m_nAiFlags = before ? CAutoDriver::kSlowedForPed : 0;
        CVehicleAI::WarnPedsAhead(car);
        EXPECT_EQ((car->m_autoDriver.m_nAiFlags & CAutoDriver::kSlowedForPed) != 0, before);
        EXPECT_TRUE(car->m_bAvoidanceSeen);
    }
}

// The reaction depends on the car's speed, how far the ped is from its middle line, and the horn.
// The car is 1.0 wide on either side, so a ped at 1.3 is just outside the body and still steps
// aside, while one at 1.6 is left alone.
TEST_F(VehicleAIObstaclesTest, PedsInTheWayStepAsideOrDiveAndThoseBesideItAreLeftAlone)
{
    // The peds face the car, 3.0 ahead of its front.
    struct Case
    {
        const char* what;
        float speed;  // a step
        float side;   // sideways from the car's middle line
        bool horn;
        int32_t expectedState;  // kUnchanged, kHandsUpOrDive or a state
    };
    constexpr int32_t kUnchanged = -1;
    constexpr int32_t kHandsUpOrDive = -2;
    const Case cases[] = {
        {"beside the path", 0.5f, 1.6f, false, kUnchanged},
        {"ahead of a fast car: hands up or dives", 0.5f, 0.0f, false, kHandsUpOrDive},
        {"ahead of a fast car sounding its horn: dives", 0.5f, 0.0f, true, PED_DIVE},
        {"at the edge of a fast car's path: steps aside", 0.5f, 1.3f, false, PED_EVADE_STEP},
        {"ahead of a slower car: hands up or dives", 0.2f, 0.4f, false, kHandsUpOrDive},
        {"off the middle of a slower car's path: steps aside", 0.2f, 0.8f, false, PED_EVADE_STEP},
        {"ahead of a crawling car", 0.1f, 0.0f, false, kUnchanged},
        {"ahead of a standing car", 0.0f, 0.0f, false, kUnchanged},
    };
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CVector base = Patch(i++);
        CCar* car = WorldCar(base + CVector(0.0f, 0.0f, kRideHeight), kNorth, c.speed, DRIVESTYLE_AVOID_TRAFFIC);
        car->m_nHornFrames = c.horn ? 10 : 0;
        CPed* ped = WorldPed(base + CVector(c.side, 5.0f, 1.0f), kSouth);
        // Taken before the warning, so that an untouched ped is compared with whatever state it
        // was created in.
        const int32_t before = ped->m_nPedState;
        CVehicleAI::WarnPedsAhead(car);
        if (c.expectedState == kHandsUpOrDive) {
            // Hands up shows as PED_EVADE_STEP, the same state as a step aside, so the state can't
            // tell those two apart. Either outcome is accepted here; only the horn case pins the
            // dive.
            EXPECT_TRUE(ped->m_nPedState == PED_EVADE_STEP || ped->m_nPedState == PED_DIVE) << ped->m_nPedState;
        } else {
            EXPECT_EQ(ped->m_nPedState, c.expectedState == kUnchanged ? before : c.expectedState);
        }
    }
}

// The first case is the one that flees. The mission ped and the AI car each change one thing in
// it, which shows that both a random ped and the player's car are needed. Facing the car also
// stops the flight, unless the horn sounds.
TEST_F(VehicleAIObstaclesTest, RandomPedsRunFromThePlayersCarComingFromBehind)
{
    // The player's car comes on at 0.1 a step; the ped is 8.5 ahead of its front, beyond the reach
    // of a step aside.
    struct Case
    {
        const char* what;
        uint8_t status;
        float pedHeading;
        bool horn;
        ePedCreator creator;
        bool flees;
    };
    const Case cases[] = {
        {"walking on ahead of it", STATUS_PLAYER, kNorth, false, PED_CREATOR_RANDOM, true},
        {"facing it", STATUS_PLAYER, kSouth, false, PED_CREATOR_RANDOM, false},
        {"facing it, the horn sounding", STATUS_PLAYER, kSouth, true, PED_CREATOR_RANDOM, true},
        {"a mission ped", STATUS_PLAYER, kNorth, false, PED_CREATOR_MISSION, false},
        {"an AI car", STATUS_PHYSICS, kNorth, false, PED_CREATOR_RANDOM, false},
    };
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CVector base = Patch(i++);
        CCar* car = WorldCar(base + CVector(0.0f, 0.0f, kRideHeight), kNorth, 0.1f, DRIVESTYLE_AVOID_TRAFFIC, c.status);
        car->m_nHornFrames = c.horn ? 10 : 0;
        CPed* ped = WorldPed(base + CVector(0.0f, 10.5f, 1.0f), c.pedHeading);
        // WorldPed has no parameter for the creator, so it is set here, before WarnPedsAhead reads
        // it.
        ped->m_nCreator = c.creator;
        CVehicleAI::WarnPedsAhead(car);
        EXPECT_EQ(ped->m_nPedState == PED_FLEE_ENTITY, c.flees);
        if (c.flees) {
            // Beyond the state, the ped must run from this very car.
            EXPECT_EQ(ped->m_pFleeEntity, car);
            EXPECT_EQ(ped->m_nGait, GAIT_RUN);
        }
    }
}

// The gaps lie on both sides of the limit for this speed, 2.8 inside and 3.5 outside, with the
// player facing the car in both passes.
TEST_F(VehicleAIObstaclesTest, ThePlayerWatchesACarThatPassesClose)
{
    // A car at 0.05 a step: the player 2.8 ahead of its front is seen, 3.5 ahead is not.
    for (const float gap : {2.8f, 3.5f}) {
        SCOPED_TRACE(gap);
        const CVector base = Patch(gap < 3.0f ? 0 : 1);
        CCar* car = WorldCar(base + CVector(0.0f, 0.0f, kRideHeight), kNorth, 0.05f, DRIVESTYLE_AVOID_TRAFFIC);
        CPlayerPed* player = Player(base + CVector(0.0f, 2.0f + gap, 1.0f), kSouth);
        CWorld::AddEntity(player);
        CVehicleAI::WarnPedsAhead(car);
        const bool watches = gap < 3.0f;
        EXPECT_EQ(player->m_pLookEntity == car, watches);
        // The look ends 1500 ms from now. The 0 for the unseen car relies on a new player's timer
        // starting at 0.
        EXPECT_EQ(player->m_nLookTimer, watches ? kNow + 1500 : 0u);
        EXPECT_EQ(player->TestPedFlag(PEDFLAG_I0), watches) << "unarmed, the player gestures";
        // Empties the focus player's slot, so that neither the next pass, which makes a player of
        // its own, nor the teardown finds this one still in it.
        gPlayers[FocusPlayerIndex].ped = nullptr;
    }
}

// Two cars with 0.5 between their bumpers would wait for each other for good. The tie is broken by
// their place in the vehicle pool: the one with the lower index turns into a physics car that
// avoids traffic, the other stays as it is. It takes both facing each other and a standstill of
// more than the 14 s tried here; 16 s is enough.
TEST_F(VehicleAIObstaclesTest, OnlyTheEarlierOfTwoCarsStuckNoseToNoseDrivesRound)
{
    struct Case
    {
        const char* what;
        uint32_t stuckFor;
        float otherHeading;
        bool yields;
        bool facing;
    };
    const Case cases[] = {
        {"16 s facing each other", 16000, kSouth, true, true},
        {"14 s facing each other", 14000, kSouth, false, true},
        {"16 s, one behind the other", 16000, kNorth, false, false},
    };
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CVector base = Patch(i++) + CVector(0.0f, 0.0f, kRideHeight);
        CCar* first = WorldCar(base, kNorth, 0.0f, DRIVESTYLE_STOP_FOR_TRAFFIC, STATUS_SIMPLE);
        CCar* second = WorldCar(base + CVector(0.0f, 4.5f, 0.0f), c.otherHeading, 0.0f, DRIVESTYLE_STOP_FOR_TRAFFIC,
                                STATUS_SIMPLE);
        const auto* pool = CPools::GetVehiclePool();
        // Creation order need not be pool order, so the pair is sorted by index. After a swap,
        // first is the car at the far end, which makes no difference to two cars facing each
        // other.
        if (pool->GetIndex(second) < pool->GetIndex(first))
            std::swap(first, second);
        for (CCar* car : {first, second})
            car->m_autoDriver.m_nLastMovedTime = kNow - c.stuckFor;
        // Both look, the later one first.
        const float laterSpeed = CVehicleAI::GetObstacleSpeed(second);
        const float earlierSpeed = CVehicleAI::GetObstacleSpeed(first);
        EXPECT_EQ(second->status, STATUS_SIMPLE);
        EXPECT_EQ(second->m_autoDriver.m_nDriveStyle, DRIVESTYLE_STOP_FOR_TRAFFIC);
        // With one car behind the other, the swap decides which of them has an obstacle ahead, so
        // their speeds are checked only when they face each other.
        if (c.facing) {
            EXPECT_EQ(laterSpeed, 0.0f);
            EXPECT_NEAR(earlierSpeed, c.yields ? 2.0f : 0.0f, 1e-5f) << "a fifth of the cruise speed to get going";
        }
        EXPECT_EQ(first->status, c.yields ? STATUS_PHYSICS : STATUS_SIMPLE);
        EXPECT_EQ(first->m_autoDriver.m_nDriveStyle, c.yields ? DRIVESTYLE_AVOID_TRAFFIC : DRIVESTYLE_STOP_FOR_TRAFFIC);
        if (c.yields) {
            EXPECT_EQ(first->m_autoDriver.m_nMission, MISSION_CRUISE);
            // The stuck time starts again from now, so the car gets a fresh period to drive round
            // in.
            EXPECT_EQ(first->m_autoDriver.m_nLastMovedTime, kNow);
        }
    }
}

// The heading's distance from an obstacle's direction is at least its angular half width: the car
// does not drive into it.
void ExpectClears(float heading, const CVector& from, const CVector& obstacle, float halfWidth)
{
    // Both points are relative to the car, so callers pass a zero origin and leave out the patch:
    // the direction is the same.
    const float o = std::atan2(obstacle.y - from.y, obstacle.x - from.x);
    // The wrap measures the difference the short way round: 3.1 and -3.1 are 0.083 apart, not 6.2.
    // The slack of 1e-4 lets a heading that just grazes the edge pass.
    EXPECT_GE(std::fabs(WrapAngleRadians(heading - o)), halfWidth - 1e-4f) << "past the obstacle at " << obstacle.x;
}

// The car stands still in all the cases, so steering round street furniture doesn't depend on
// moving, unlike steering round cars further down.
TEST_F(VehicleAIObstaclesTest, AnAggressiveDriverSteersRoundLampPostsAndTrees)
{
    // The car faces north and wants to go north; a post's half width at 10 is (2.4 + 0.3) / 10.
    struct Case
    {
        const char* what;
        std::vector<std::pair<int32_t, CVector>> objects;
        bool lying;
        float expected;  // the heading, when it is known
    };
    // The angle is simply width over distance, 2.7 / 10, with no arctangent; the expected values
    // must use the same form to match.
    const float u = 0.27f;
    // An obstacle straight ahead is passed on the left, kHalfPi + 0.27. The tree at -1.5 lies
    // 0.149 left of north with a half width of 2.7 / 10.11 = 0.267, so the nearer way out is 0.118
    // to the right. With trees on both sides the two spans overlap in the middle, and either outer
    // edge will do, hence NAN for an unknown heading.
    const Case cases[] = {
        {"a lamp post ahead: its point is 0.744 to its right", {{kLampModel, CVector(-0.744f, 10.0f, 0.5f)}}, false,
         kHalfPi + u},
        {"a tree ahead", {{kTreeModel, CVector(0.0f, 10.0f, 0.5f)}}, false, kHalfPi + u},
        {"a crate ahead is not street furniture", {{kCrateModel, CVector(0.0f, 10.0f, 0.5f)}}, false, kHalfPi},
        {"a lamp post lying down", {{kLampModel, CVector(-0.744f, 10.0f, 0.5f)}}, true, kHalfPi},
        {"a lamp post beyond the reach", {{kLampModel, CVector(-0.744f, 30.0f, 0.5f)}}, false, kHalfPi},
        {"a tree on the left", {{kTreeModel, CVector(-1.5f, 10.0f, 0.5f)}}, false,
         std::atan2(10.0f, -1.5f) - 2.7f / std::sqrt(102.25f)},
        {"trees both sides", {{kTreeModel, CVector(-1.5f, 10.0f, 0.5f)}, {kTreeModel, CVector(1.5f, 10.0f, 0.5f)}},
         false, NAN},
    };
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CVector base = Patch(i++);
        CCar* car = WorldCar(base + CVector(0.0f, 0.0f, kRideHeight), kNorth, 0.0f, DRIVESTYLE_AVOID_TRAFFIC);
        for (const auto& [model, at] : c.objects)
            WorldObject(model, base + at, c.lying);
        const float heading = CVehicleAI::SteerAroundObstacles(car, nullptr, kHalfPi, kHalfPi);
        // NAN compares unequal to everything, itself included, so it takes isnan to skip the exact
        // check; the clearance check below still applies.
        if (!std::isnan(c.expected)) {
            EXPECT_NEAR(heading, c.expected, 1e-3f);
        }
        for (const auto& [model, at] : c.objects) {
            // Leaves out what the driver is meant to ignore: the crate, the lying post and the
            // post 30.0 away.
            if (model != kCrateModel && !c.lying && at.y < 20.0f) {
                // A lamp post's collision point is 0.744 to the right of its position, so one
                // placed at -0.744 stands exactly in the middle of the way. A tree's point is its
                // position.
                const CVector point = at + CVector(model == kLampModel ? 0.744f : 0.0f, 0.0f, 0.0f);
                ExpectClears(heading, CVector(), point, 2.7f / std::sqrt(point.x * point.x + point.y * point.y));
            }
        }
    }
}

TEST_F(VehicleAIObstaclesTest, BoxedInOnBothSidesTheCarTakesTheMidHeading)
{
    // Two peds close on either side ahead turn both ways out more than a quarter turn from the
    // heading half-way between the wanted (north) and the current one (0.4 further left).
    const CVector base = Patch(0);
    // The car's heading of 0.4 and the current angle of kHalfPi + 0.4 passed below are the same
    // direction in the two ways of counting.
    CCar* car = WorldCar(base + CVector(0.0f, 0.0f, kRideHeight), 0.4f, 0.0f, DRIVESTYLE_AVOID_TRAFFIC);
    // The peds stand 0.6 from the car's middle, 0.3 radians to the left and right of north.
    for (const float off : {0.3f, -0.3f})
        WorldPed(base + CVector(0.6f * std::cos(kHalfPi + off), 0.6f * std::sin(kHalfPi + off), 1.0f), kSouth);
    // Half-way between kHalfPi and kHalfPi + 0.4 is kHalfPi + 0.2, the heading kept when neither
    // way out is acceptable.
    EXPECT_NEAR(CVehicleAI::SteerAroundObstacles(car, nullptr, kHalfPi, kHalfPi + 0.4f), kHalfPi + 0.2f, 1e-4f);

    // A ped right at the car's position has no direction and no distance: the heading stays a
    // heading.
    const CVector other = Patch(1);
    CCar* onTop = WorldCar(other + CVector(0.0f, 0.0f, kRideHeight), kNorth, 0.0f, DRIVESTYLE_AVOID_TRAFFIC);
    WorldPed(other + CVector(0.0f, 0.0f, 1.0f), kSouth);
    // With no offset between ped and car, a width over distance would divide by zero, and a NaN
    // from it would spread into the returned heading.
    const float heading = CVehicleAI::SteerAroundObstacles(onTop, nullptr, kHalfPi, kHalfPi);
    EXPECT_TRUE(std::isfinite(heading));
    // The result must also be a wrapped angle, within half a turn either way, with a little slack
    // for float rounding.
    EXPECT_LE(std::fabs(heading), 3.1415927f + 1e-5f);
}

// The first case bends. The second takes away the car's speed and the third names the other car as
// the one to ignore; either change alone must bring the heading back to straight north.
TEST_F(VehicleAIObstaclesTest, AnAggressiveDriverSteersRoundOnlyTheCarsItClosesOn)
{
    struct Case
    {
        const char* what;
        float speed;  // of the steering car, north
        bool ignoreIt;
        bool bends;
    };
    const Case cases[] = {
        {"closing on a standing car", 0.3f, false, true},
        {"standing itself", 0.0f, false, false},
        {"the car it drives at", 0.3f, true, false},
    };
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CVector base = Patch(i++) + CVector(0.0f, 0.0f, kRideHeight);
        CCar* car = WorldCar(base, kNorth, c.speed, DRIVESTYLE_AVOID_TRAFFIC);
        CCar* other = WorldCar(base + CVector(0.0f, 10.0f, 0.0f), kNorth);
        const float heading = CVehicleAI::SteerAroundObstacles(car, c.ignoreIt ? other : nullptr, kHalfPi, kHalfPi);
        if (c.bends) {
            // Half of 2.4 x 1.0 plus twice the other's half width, at 10.
            ExpectClears(heading, CVector(), CVector(0.0f, 10.0f, 0.0f), 0.5f * (2.4f + 2.0f) / 10.0f);
        } else {
            EXPECT_NEAR(heading, kHalfPi, 1e-5f);
        }
    }
}

}  // namespace
