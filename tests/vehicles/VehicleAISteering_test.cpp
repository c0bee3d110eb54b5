// The steering of physics cars on hand-laid roads: the temporary actions at the edges of their end
// times, following the road (when the car steps on, how far it steers at speed, lights and closed
// roads by drive style, a cruise speed of 0), a route that runs out, the intercept turning to a
// stop beside the player and back, the sideswipe's point, driving at a point, and the boat's
// go-to controller.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "core/General.h"
#include "core/Timer.h"
#include "vehicles/Boat.h"
#include "vehicles/RoadWorld.h"
#include "vehicles/TrafficLights.h"
#include "vehicles/VehicleAI.h"

namespace {

constexpr float kEast = -1.5707963f;  // the heading that faces +x
// Headings are measured from +y and grow counter-clockwise: 0 faces +y, +0.785 faces north-west
// and -1.5708 faces +x. Steering follows the same sign, so a positive steer turns left and a
// negative one turns right.
constexpr float kNorth = 0.0f;
// The steering limit depends on the model. This one is expected to reach -0.7 in the road test,
// where kCarModel stops at -0.5.
constexpr int32_t kWideLockModel = 117;
constexpr int32_t kBoatModel = 732;

// Lays the junction anew for each test and keeps its node indices, so that a test can name a link
// by its two ends. The tests enter the AI in two ways. Road calls FollowRoad alone and returns
// what it worked out, while ControlPhysicsCar also handles temporary actions and mission changes
// and leaves its result on the car, where Written picks it up.
class VehicleAISteeringTest : public test::RoadWorld
{
protected:
    void SetUp() override
    {
        RoadWorld::SetUp();
        // A fatal assertion in the base's SetUp returns from that function alone, so the failure
        // has to be asked for here. Going on would lay roads in a world that was not set up.
        if (HasFatalFailure())
            return;
        // These are the two ids used here besides kCarModel. The boat's id goes through the same
        // helper as the car's, and both are declared before a test constructs a vehicle with them.
        for (int32_t id : {kWideLockModel, kBoatModel})
            DeclareCarModel(id);
        const Cross k = LayCross(2);
        w2 = k.w2;
        w = k.w;
        j = k.j;
        e = k.e;
        h = k.h;
    }
    void TearDown() override
    {
        // The boat test creates its boats with new and this fixture owns them. They are deleted
        // before the base takes down the world they were built in.
        for (CBoat* boat : mBoats)
            delete boat;
        RoadWorld::TearDown();
    }

    // A physics car on the curve from W2-W to W-J (eastwards, lane 0 at y = -2.5) on the mission.
    CCar* RoadCar(const CVector& at, float heading, int8_t mission = MISSION_CRUISE, int8_t style = DRIVESTYLE_PLOUGH_THROUGH,
                  int8_t cruise = 10, int32_t model = kCarModel)
    {
        CCar* car = MakeCar(at, heading, STATUS_PHYSICS, model);
        // The three nodes are the one behind, the one being driven to and the one after it. A car
        // placed here therefore has m_nFromNode w2 and m_nAtNode w, and stepping on turns them
        // into w and j.
        PutOn(car, w2, w, j);
        CAutoDriver& driver = car->m_autoDriver;
        driver.m_nMission = mission;
        // The default style, DRIVESTYLE_PLOUGH_THROUGH, drives through red lights, so tests that
        // are not about careful driving need not set up the traffic around the car.
        driver.m_nDriveStyle = style;
        driver.m_nCruiseSpeed = cruise;
        return car;
    }
    struct Inputs
    {
        // The case tables fill these by position, as steer, gas, brake, handbrake. That is also
        // the order of the controllers' output arguments, so a new field belongs at the end.
        float steer = 0.0f, gas = 0.0f, brake = 0.0f;
        bool handbrake = false;
    };
    static Inputs Road(CCar* car)
    {
        // The inputs start at zero and are filled by the call. Nothing is read back from the car's
        // own pedal fields, so this shows the road controller's answer by itself.
        Inputs in;
        CVehicleAI::FollowRoad(car, in.steer, in.gas, in.brake, in.handbrake);
        return in;
    }
    static Inputs Written(const CCar* car)
    {
        // Reads the pedals that ControlPhysicsCar stored on the car. It is meaningful only after
        // that call, since before it the fields hold whatever the test or the constructor put
        // there.
        return {car->m_fSteerAngle, car->m_fGasPedal, car->m_fBrakePedal, car->m_bHandbrake};
    }

    std::vector<CBoat*> mBoats;
    int w2 = 0, w = 0, j = 0, e = 0, h = 0;
};

// Each row runs one frame of a temporary action on a car whose mission would steer differently.
// The end time is compared strictly: an end equal to the present time keeps the action, and one a
// millisecond earlier ends it. The frame that ends an action still drives by it, which is why the
// ended rows expect the action's pedals rather than the mission's.
TEST_F(VehicleAISteeringTest, TemporaryActionsSteerUntilTheirEndTimeIsPast)
{
    struct Case
    {
        const char* what;
        int8_t action;
        int32_t endIn;  // ms from now
        float forwardSpeed;
        Inputs expected;
        bool ended;
    };
    // The mission behind them drives at a point far to the left (it would steer +0.5).
    const Case cases[] = {
        {"wait", TEMPACT_WAIT, 0, 0.0f, {0.0f, 0.0f, 0.2f, false}, false},
        {"wait, its end just past", TEMPACT_WAIT, -1, 0.0f, {0.0f, 0.0f, 0.2f, false}, true},
        {"reverse while rolling forward: brakes", TEMPACT_REVERSE, 500, 0.05f, {-0.5f, 0.0f, 0.5f, false}, false},
        {"reverse at 0.04: backs up", TEMPACT_REVERSE, 500, 0.04f, {-0.5f, -0.5f, 0.0f, false}, false},
        {"reverse rolling back", TEMPACT_REVERSE, 500, -0.2f, {-0.5f, -0.5f, 0.0f, false}, false},
        {"handbrake turn right", TEMPACT_HANDBRAKE_TURN_NEG, 100, 0.0f, {-1.0f, 0.0f, 0.0f, true}, false},
        {"handbrake turn left", TEMPACT_HANDBRAKE_TURN_POS, 100, 0.0f, {1.0f, 0.0f, 0.0f, true}, false},
        {"handbrake straight", TEMPACT_HANDBRAKE_STRAIGHT, 100, 0.0f, {0.0f, 0.0f, 0.0f, true}, false},
        {"turn left", TEMPACT_TURN_POS, 100, 0.0f, {1.0f, 1.0f, 0.0f, false}, false},
        {"turn right", TEMPACT_TURN_NEG, -5, 0.0f, {-1.0f, 1.0f, 0.0f, false}, true},
        {"forward", TEMPACT_GO_FORWARD, 100, 0.0f, {0.0f, 0.5f, 0.0f, false}, false},
        {"swerve right, a second left", TEMPACT_SWERVE_NEG, 1000, 0.0f, {-0.15f, 0.0f, 0.001f, false}, false},
        {"swerve right, in its last second", TEMPACT_SWERVE_NEG, 999, 0.0f, {0.15f, 0.0f, 0.001f, false}, false},
        {"swerve left, a second left", TEMPACT_SWERVE_POS, 1000, 0.0f, {0.15f, 0.0f, 0.001f, false}, false},
        {"swerve left, in its last second", TEMPACT_SWERVE_POS, 1, 0.0f, {-0.15f, 0.0f, 0.001f, false}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new car for each row keeps an action that was cleared, or a blocked time that was
        // reset, from reaching the next row.
        CCar* car = MakeCar(CVector(0.0f, 0.0f, kRideHeight), kNorth, STATUS_PHYSICS);
        CAutoDriver& driver = car->m_autoDriver;
        driver.m_nMission = MISSION_GOTO_DIRECT;
        driver.m_nDriveStyle = DRIVESTYLE_PLOUGH_THROUGH;
        // Seen from the origin this point lies at atan2(1, -100) = 3.132, which is 1.561 to the
        // left of north and so beyond the 0.5 limit. No row expects +0.5, so a car that followed
        // its mission instead of the action would fail.
        driver.m_vecDestination = CVector(-100.0f, 1.0f, 0.0f);
        driver.m_nTempAction = c.action;
        // The sum is made in signed 64 bits so that endIn can be negative: -1 gives kNow - 1, an
        // end that has just passed.
        driver.m_nTempActionEnd = uint32_t(int64_t(kNow) + c.endIn);
        // Both times lie 5 seconds back, so a reset to kNow is plain to see in the last check.
        driver.m_nBlockedSince = driver.m_nLastMovedTime = kNow - 5000;
        // The speed runs along the car's own forward axis, so a negative value means rolling
        // backwards. The rows at 0.05 and 0.04 lie on either side of the speed below which the
        // reverse action stops braking and begins to back up.
        car->moveSpeed = c.forwardSpeed * car->matrix.forward;
        CVehicleAI::ControlPhysicsCar(car);
        const Inputs in = Written(car);
        EXPECT_FLOAT_EQ(in.steer, c.expected.steer);
        EXPECT_FLOAT_EQ(in.gas, c.expected.gas);
        EXPECT_FLOAT_EQ(in.brake, c.expected.brake);
        EXPECT_EQ(in.handbrake, c.expected.handbrake);
        // The cast gives both arms of the conditional the type int8_t, as the enumerator and the
        // stored action differ in type.
        EXPECT_EQ(driver.m_nTempAction, c.ended ? int8_t(TEMPACT_NONE) : c.action);
        // The row "turn right" ends in this frame too, but must leave the blocked time at kNow -
        // 5000. A car that was told to wait was not blocked, whereas one that was turning may
        // still be stuck.
        const bool waitEnded = c.ended && c.action == TEMPACT_WAIT;
        EXPECT_EQ(driver.m_nBlockedSince, waitEnded ? kNow : kNow - 5000) << "only a wait's end counts as moving";
    }
}

// Two tests decide the step: how near the car is to the point, and whether it already lies along
// the way to the next one. For the car at (-17.5, 7.5) the offset from P0 is (15, 10), whose
// cosine with east is 15 / 18.03 = 0.83, and it steps on. At (-25, 10) the offset (7.5, 12.5)
// gives 7.5 / 14.58 = 0.51, and it does not. The angle's limit lies between those two.
TEST_F(VehicleAISteeringTest, TheRoadControllerStepsOnOnceTheLinksPointIsReached)
{
    // The current link's point P0 is (-32.5, -2.5); the next one's lies 22.5 east of it.
    struct Case
    {
        // The cars differ only in their place. All of them face east, so the outcome follows from
        // the position and not from the heading.
        CVector at;
        bool steps;
    };
    const Case cases[] = {
        {CVector(-28.0f, -2.5f, kRideHeight), true},    // within 5.0
        {CVector(-25.0f, -2.5f, kRideHeight), true},    // within 8.0, past the point
        {CVector(-40.0f, -2.5f, kRideHeight), false},   // within 8.0, before it
        {CVector(-12.5f, -2.5f, kRideHeight), true},    // far, but along the way on
        {CVector(-17.5f, 7.5f, kRideHeight), true},     // cosine 0.83 with the way on
        {CVector(-25.0f, 10.0f, kRideHeight), false},   // cosine 0.51
        {CVector(-32.5f, 17.5f, kRideHeight), false},   // beside the point
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.at.x << ", " << c.at.y);
        CCar* car = RoadCar(c.at, kEast);
        Road(car);
        // A step moves the whole window on by one node: the node driven to becomes the one behind,
        // and the node after it becomes the goal. Both fields are checked because moving one alone
        // would describe a link that does not exist.
        EXPECT_EQ(car->m_autoDriver.m_nAtNode, c.steps ? j : w);
        EXPECT_EQ(car->m_autoDriver.m_nFromNode, c.steps ? w : w2);
    }
}

TEST_F(VehicleAISteeringTest, AFastCarSteersAtMostPointTwoOnTheRoad)
{
    // The road runs east and the car faces north-west, more than 0.7 off its aim.
    struct Case
    {
        float speed;
        int32_t model;
        float steer;
    };
    const Case cases[] = {
        {0.5f, kCarModel, -0.2f},
        {0.46f, kWideLockModel, -0.2f},
        {0.45f, kCarModel, -0.5f},
        {0.0f, kCarModel, -0.5f},
        {0.0f, kWideLockModel, -0.7f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.speed << " model " << c.model);
        // From (-45, -12.5) the lane at y = -2.5 runs off to the north-east and east. A car facing
        // north-west has to turn right by more than either model's limit, so the expected values
        // are the negative limits themselves.
        CCar* car = RoadCar(CVector(-45.0f, -12.5f, kRideHeight), kNorth + 0.7853982f, MISSION_CRUISE,
                            DRIVESTYLE_PLOUGH_THROUGH, 10, c.model);
        // The velocity points north rather than along the car's heading. The speeds in the table
        // are the length of this vector.
        car->moveSpeed = CVector(0.0f, c.speed, 0.0f);
        EXPECT_FLOAT_EQ(Road(car).steer, c.steer);
    }
    // Near straight ahead the steer is the angle itself.
    CCar* straight = RoadCar(CVector(-40.0f, -2.0f, kRideHeight), kEast);
    // At 0.5 the 0.2 limit applies, so a result above -0.2 proves that the small angle came
    // through without being cut off. The car is half a unit left of its lane, which makes the sign
    // negative.
    straight->moveSpeed = CVector(0.5f, 0.0f, 0.0f);
    const Inputs in = Road(straight);
    EXPECT_LT(in.steer, 0.0f) << "the lane lies to its right";
    EXPECT_GT(in.steer, -0.2f);
}

// Speeds are in units a step and cruise speeds in units a second, with 60 steps to the second. At
// 0.2 a step the car does 12 a second, which leaves e = 20 - 12 = 8. The gas is e times 0.25 when
// standing or 0.125 when rolling, held to 1, and a negative e becomes brake at 0.05 a unit.
TEST_F(VehicleAISteeringTest, TheRoadControllersPedalsFollowTheCruiseSpeed)
{
    struct Case
    {
        const char* what;
        float speed;  // forward, a step
        int8_t cruise;
        // The steer in these rows is a placeholder that is not compared. The car sits on its lane
        // and faces along it, so the pedals are what the rows are about.
        Inputs expected;
    };
    const Case cases[] = {
        {"standing, speeding up gently", 0.0f, 4, {0.0f, 1.0f, 0.0f, false}},      // e 4 x 0.25
        {"standing, a low cruise", 0.0f, 2, {0.0f, 0.5f, 0.0f, false}},           // e 2 x 0.25
        {"rolling, half the cruise speed", 0.2f, 20, {0.0f, 1.0f, 0.0f, false}},  // e 8 x 0.125
        {"rolling, nearly there", 0.3f, 20, {0.0f, 0.25f, 0.0f, false}},          // e 2 x 0.125
        {"too fast", 0.5f, 20, {0.0f, 0.0f, 0.5f, false}},                        // e -10 x 0.05
        {"a little too fast", 0.35f, 20, {0.0f, 0.0f, 0.05f, false}},             // e -1 x 0.05
        {"told to stand", 0.0f, 0, {0.0f, 0.0f, 1.0f, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CCar* car = RoadCar(CVector(-45.0f, -2.5f, kRideHeight), kEast, MISSION_CRUISE, DRIVESTYLE_PLOUGH_THROUGH, c.cruise);
        // The car rolls east, the way it faces, so its forward speed equals the table's value.
        car->moveSpeed = CVector(c.speed, 0.0f, 0.0f);
        const Inputs in = Road(car);
        // Products such as 0.35 x 60 are not exact in float, so the pedals are compared with a
        // small tolerance. The last row is a case of its own: e is 0 there, which by the usual
        // rule would give no pedal at all, yet a cruise speed of 0 has to hold the brake fully.
        EXPECT_NEAR(in.gas, c.expected.gas, 1e-5f);
        EXPECT_NEAR(in.brake, c.expected.brake, 1e-5f);
        EXPECT_FALSE(in.handbrake);
    }
}

// Dividing by a cruise speed of 0 would give NaN or infinity, which would then spread through the
// pedals into the physics. The two styles tested are the ones that also stop at the red light in
// the next test.
TEST_F(VehicleAISteeringTest, ACarefulDriverToldToStandStandsWithFinitePedals)
{
    // A cruise speed of 0 (scripts and crews set it) leaves the obstacle speed nothing to share.
    for (const int8_t style : {DRIVESTYLE_STOP_FOR_TRAFFIC, DRIVESTYLE_SLOW_FOR_TRAFFIC}) {
        SCOPED_TRACE(int(style));
        CCar* car = RoadCar(CVector(-45.0f, -2.5f, kRideHeight), kEast, MISSION_CRUISE, style, 0);
        const Inputs in = Road(car);
        // The steer has no expected value here, so this is its one check. The pedals are included
        // so that a NaN is reported as such before the comparisons below fail on it.
        EXPECT_TRUE(std::isfinite(in.steer) && std::isfinite(in.gas) && std::isfinite(in.brake));
        EXPECT_EQ(in.gas, 0.0f);
        EXPECT_EQ(in.brake, 1.0f);
    }
}

// Each style is tried at a red light and the bolder two also before a switched-off road. Styles 2
// and 3 ignore the light but not the closed link, so the two reasons for stopping must be decided
// separately. Wherever the car stops by rule, its blocked time is moved to the present, because
// otherwise a long red light would look like being stuck.
TEST_F(VehicleAISteeringTest, RedLightsStopCarefulDriversAndClosedRoadsStopEveryone)
{
    // The car waits 6 before the point of W-J, whose light (kind 1) marks J's end; it is red.
    CRoadLink& lit = CPathGraph::sRoadLinks[mGraph.Record(w, j)];
    lit.trafficLight = CRoadLink::kLightNotJunctionEnd | 1;
    // Clearing the low 14 bits goes back to the start of a 16384 ms cycle, and 7000 is a fixed
    // place within it. The phase therefore does not depend on the value of kNow, and the assertion
    // below makes sure that it is the red one.
    CTimer::timeInMilliseconds = kNow - (kNow & 0x3fff) + 7000;
    ASSERT_EQ(CTrafficLights::GetCarPhase1(), CTrafficLights::kRed);
    // The clock has been moved, so times in this test are measured from here and not from kNow.
    const uint32_t now = CTimer::timeInMilliseconds;
    struct Case
    {
        const char* what;
        int8_t style;
        bool closedAhead;
        bool stops;
    };
    const Case cases[] = {
        {"style 0 at the red light", DRIVESTYLE_STOP_FOR_TRAFFIC, false, true},
        {"style 1 at the red light", DRIVESTYLE_SLOW_FOR_TRAFFIC, false, true},
        {"style 2 drives through", DRIVESTYLE_AVOID_TRAFFIC, false, false},
        {"style 3 drives through", DRIVESTYLE_PLOUGH_THROUGH, false, false},
        {"style 3 before a closed road", DRIVESTYLE_PLOUGH_THROUGH, true, true},
        {"style 2 before a closed road", DRIVESTYLE_AVOID_TRAFFIC, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The flag sits on J-E, the link after the one the car is on. It is written in both
        // directions for each row, so a road closed by one row is open again for the next.
        CPathGraph::sRoadLinks[mGraph.Record(j, e)].switchFlags = c.closedAhead ? CRoadLink::kRoadSwitchedOff : 0;
        CCar* car = MakeCar(CVector(-16.0f, -2.5f, kRideHeight), kEast, STATUS_PHYSICS);
        // The car is one link further on than RoadCar would place it: it drives on W-J with E to
        // follow, which puts both the light and the closed road in front of it.
        PutOn(car, w, j, e);
        CAutoDriver& driver = car->m_autoDriver;
        driver.m_nMission = MISSION_CRUISE;
        driver.m_nDriveStyle = c.style;
        // Standing with a cruise speed of 10 gives 10 x 0.25, held to 1, so a car that is not
        // stopped shows full gas and no brake.
        driver.m_nCruiseSpeed = 10;
        // A second back, so that the reset made by a stopped car can be told from a car that left
        // the field as it was.
        driver.m_nBlockedSince = now - 1000;
        const Inputs in = Road(car);
        EXPECT_EQ(in.brake, c.stops ? 1.0f : 0.0f);
        EXPECT_EQ(in.gas, c.stops ? 0.0f : 1.0f);
        // Cars that drive through keep the old time. Only the rule-bound stop may renew it, or a
        // car that was really blocked would never be noticed.
        EXPECT_EQ(driver.m_nBlockedSince, c.stops ? now : now - 1000) << "waiting is not being blocked";
    }
}

// Both route missions have a direct counterpart and must fall back to their own, since the precise
// one ends at a tighter distance. The change takes up the whole frame: the controller gives zero
// inputs, and the direct mission begins to drive in the next one.
TEST_F(VehicleAISteeringTest, ARouteThatRunsOutGoesDirectWithNoInputsForTheFrame)
{
    struct Case
    {
        int8_t mission;
        int8_t expected;
    };
    for (const Case& c : {Case{MISSION_GOTO_ROUTE, MISSION_GOTO_DIRECT}, Case{MISSION_GOTO_PRECISE_ROUTE, MISSION_GOTO_PRECISE_DIRECT}}) {
        SCOPED_TRACE(int(c.mission));
        // At the link's point, with no route left and none to be had to the far node H.
        CCar* car = RoadCar(CVector(-31.0f, -2.5f, kRideHeight), kEast, c.mission, DRIVESTYLE_AVOID_TRAFFIC);
        // H has no road that leads to it, so the attempt to plan further fails and the car cannot
        // stay on a route.
        car->m_autoDriver.m_vecDestination = mGraph.nodes[size_t(h)];
        // Stale pedals are planted first. Zeros after the call then prove that the frame wrote
        // them and did not just leave the car alone.
        car->m_fGasPedal = car->m_fBrakePedal = car->m_fSteerAngle = 0.7f;
        car->m_bHandbrake = true;
        CVehicleAI::ControlPhysicsCar(car);
        EXPECT_EQ(car->m_autoDriver.m_nMission, c.expected);
        const Inputs in = Written(car);
        EXPECT_EQ(in.steer, 0.0f);
        EXPECT_EQ(in.gas, 0.0f);
        EXPECT_EQ(in.brake, 0.0f);
        EXPECT_FALSE(in.handbrake);
    }
    // A cruising car there steps on and drives.
    CCar* cruising = RoadCar(CVector(-31.0f, -2.5f, kRideHeight), kEast);
    // The same place with a mission that needs no route shows that standing at the link's point is
    // not what stops the others.
    CVehicleAI::ControlPhysicsCar(cruising);
    EXPECT_EQ(cruising->m_autoDriver.m_nMission, MISSION_CRUISE);
    EXPECT_GT(cruising->m_fGasPedal, 0.0f);
}

// The change to the stop comes within 5.0 of the aimed point and the change back beyond 10.0. The
// gap between them keeps a car that drifts a little from switching to and fro: at 9.9 it still
// stands, and at 10.1 it takes up the chase again. A change of mission takes effect on the pedals
// in the following frame.
TEST_F(VehicleAISteeringTest, AnInterceptTurnsToAStopBesideThePlayerAndBackToTheChase)
{
    struct Case
    {
        const char* what;
        CVector car;
        // The third row depends on this speed. Held to 0.13 it puts the point 0.13 x 60 = 7.8
        // ahead, so the car at 11.8 is 4.0 away and stops. Without the limit the point would be at
        // 30, which is 18.2 away, and the chase would go on.
        CVector playerSpeed;  // of the player's car; none when 0
        int8_t mission;
        int8_t expected;
    };
    const Case cases[] = {
        {"mission 5 at 4.9", CVector(4.9f, 0.0f, kRideHeight), CVector(), MISSION_PLAYER_INTERCEPT_DIRECT,
         MISSION_PLAYER_INTERCEPT_STOP},
        {"mission 5 at 5.1", CVector(5.1f, 0.0f, kRideHeight), CVector(), MISSION_PLAYER_INTERCEPT_DIRECT,
         MISSION_PLAYER_INTERCEPT_DIRECT},
        // The player's speed counts at most 0.13 a step: the point is 7.8 ahead, not 30.
        {"mission 5, 4.0 from the point ahead of a fast player", CVector(11.8f, 0.0f, kRideHeight),
         CVector(0.5f, 0.0f, 0.0f), MISSION_PLAYER_INTERCEPT_DIRECT, MISSION_PLAYER_INTERCEPT_STOP},
        {"mission 6 at 9.9", CVector(9.9f, 0.0f, kRideHeight), CVector(), MISSION_PLAYER_INTERCEPT_STOP,
         MISSION_PLAYER_INTERCEPT_STOP},
        {"mission 6 drifted to 10.1", CVector(0.0f, 10.1f, kRideHeight), CVector(), MISSION_PLAYER_INTERCEPT_STOP,
         MISSION_PLAYER_INTERCEPT_DIRECT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CPlayerPed* player = Player(CVector(0.0f, 0.0f, 1.0f));
        // A speed of zero stands for a player on foot, so no car is made in those rows.
        if (c.playerSpeed.Magnitude() > 0.0f) {
            CCar* own = MakeCar(player->matrix.position, kEast, STATUS_PLAYER);
            own->moveSpeed = c.playerSpeed;
            player->Watch(player->m_pVehicle, static_cast<CVehicle*>(own));
            // Being in a vehicle is described by two fields, the pointer and this flag, and they
            // are set together to give a consistent player.
            player->m_bInVehicle = 1;
        }
        CCar* car = MakeCar(c.car, kNorth, STATUS_PHYSICS);
        car->m_autoDriver.m_nMission = c.mission;
        car->m_autoDriver.m_nCruiseSpeed = 20;
        CVehicleAI::ControlPhysicsCar(car);
        EXPECT_EQ(car->m_autoDriver.m_nMission, c.expected);
        // The direct intercept sets this style whether or not it turns into a stop, so the row at
        // 5.1 is checked as well.
        if (c.mission == MISSION_PLAYER_INTERCEPT_DIRECT) {
            EXPECT_EQ(car->m_autoDriver.m_nDriveStyle, DRIVESTYLE_AVOID_TRAFFIC);
        }
        // The next frame of a car beside the player: the hard stop.
        if (c.expected == MISSION_PLAYER_INTERCEPT_STOP) {
            // The first call may have done no more than change the mission, so the stop's own
            // pedals are looked at after a second one.
            CVehicleAI::ControlPhysicsCar(car);
            const Inputs in = Written(car);
            EXPECT_EQ(in.brake, 1.0f);
            EXPECT_EQ(in.gas, 0.0f);
            EXPECT_EQ(in.steer, 0.0f);
            EXPECT_TRUE(in.handbrake);
        }
        // Each row makes a player of its own, so the slot is emptied before the next row and
        // before the teardown.
        gPlayers[FocusPlayerIndex].ped = nullptr;
    }
}

// The crew leaves when three things hold: the car is a law car, it is beside its goal, and the
// goal stands still. One condition is broken at a time. For the target missions the goal's speed
// counts, and 0.021 is already too fast.
TEST_F(VehicleAISteeringTest, ALawCrewGetsOutBesideAGoalThatStands)
{
    struct Case
    {
        const char* what;
        int8_t mission;
        bool law;
        float goalSpeed;
        bool crewOut;
    };
    const Case cases[] = {
        {"beside the player on foot", MISSION_PLAYER_INTERCEPT_STOP, true, 0.0f, true},
        {"not a law car", MISSION_PLAYER_INTERCEPT_STOP, false, 0.0f, false},
        {"beside a standing target", MISSION_TARGET_INTERCEPT_STOP, true, 0.0f, true},
        {"beside a target still moving", MISSION_TARGET_INTERCEPT_STOP, true, 0.021f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Player(CVector(0.0f, 0.0f, 1.0f));
        // The target stands where the player does, so one layout serves both kinds of mission and
        // the goal is 4.0 from the car either way.
        CCar* target = MakeCar(CVector(0.0f, 0.0f, kRideHeight), kNorth, STATUS_PHYSICS);
        target->moveSpeed = CVector(c.goalSpeed, 0.0f, 0.0f);
        // At 4.0 the car is well inside the distance where a stop is kept, so the mission does not
        // turn back into a chase before the crew is considered.
        CCar* car = MakeCar(CVector(4.0f, 0.0f, kRideHeight), kNorth, STATUS_PHYSICS);
        CPed* driver = Civilian(car->matrix.position);
        // The seating is recorded on both sides, in the car and in the ped. The order to get out
        // is given to the car's driver and is read from the ped afterwards.
        car->SetDriver(driver);
        driver->Watch(driver->m_pVehicle, static_cast<CVehicle*>(car));
        driver->m_bInVehicle = 1;
        // The target is set in the player rows too, where the mission goes by the player instead.
        car->m_autoDriver.SetTarget(target);
        car->m_autoDriver.m_nMission = c.mission;
        car->m_autoDriver.m_nCruiseSpeed = 20;
        if (c.law)
            car->SetLawOfficerAboard(true);
        CVehicleAI::ControlPhysicsCar(car);
        EXPECT_EQ(driver->m_nObjective == OBJ_LEAVE_VEHICLE, c.crewOut);
        // Once the crew is told to leave, the car drops its mission and its cruise speed together,
        // so that it does not drive off while they get out.
        EXPECT_EQ(car->m_autoDriver.m_nMission, c.crewOut ? int8_t(MISSION_NONE) : c.mission);
        EXPECT_EQ(car->m_autoDriver.m_nCruiseSpeed, c.crewOut ? 0 : 20);
        // Taken back through the same setter that put it on, so that no law crew is left over for
        // the next row.
        if (c.law)
            car->SetLawOfficerAboard(false);
        gPlayers[FocusPlayerIndex].ped = nullptr;
    }
}

// The car's seed picks the point to aim at, so a given car keeps its way of attacking. With bit 0
// clear it aims at a fixed offset and does not swerve. With bit 0 set it aims 1.8 to one side,
// chosen by bit 1, and when close it turns in towards the player's car: to the right from the left
// side, to the left from the right side.
TEST_F(VehicleAISteeringTest, TheSideswipeAimsBesideThePlayersCarAndSwervesIntoItWhenClose)
{
    struct Case
    {
        const char* what;
        uint16_t seed;
        float carX;  // the chaser drives north beside the player's car, which faces north at the origin
        // In the first row 0.00625 x 64 = 0.4, a point slightly right of the player's middle.
        float aimX;  // where the chaser heads (the player's right is +x)
        int8_t action;
    };
    const Case cases[] = {
        {"bit 0 clear: a fixed offset", 0x00c0, -6.0f, 0.00625f * 64.0f, TEMPACT_NONE},
        {"bit 0 set, bit 1 clear: the left side, far", 0x0001, -30.0f, -1.8f, TEMPACT_NONE},
        {"bit 0 set, bit 1 clear: the left side, close", 0x0001, -3.0f, -1.8f, TEMPACT_TURN_NEG},
        {"bit 0 and bit 1 set: the right side, close", 0x0003, 3.0f, 1.8f, TEMPACT_TURN_POS},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CPlayerPed* player = Player(CVector(0.0f, 0.0f, 1.0f));
        CCar* own = MakeCar(CVector(0.0f, 0.0f, kRideHeight), kNorth, STATUS_PLAYER);
        player->Watch(player->m_pVehicle, static_cast<CVehicle*>(own));
        player->m_bInVehicle = 1;
        CCar* car = MakeCar(CVector(c.carX, -20.0f, kRideHeight), kNorth, STATUS_PHYSICS);
        car->randomSeed = c.seed;
        car->m_autoDriver.m_nMission = MISSION_PLAYER_SIDESWIPE_DIRECT;
        car->m_autoDriver.m_nDriveStyle = DRIVESTYLE_PLOUGH_THROUGH;
        car->m_autoDriver.m_nCruiseSpeed = 20;
        car->moveSpeed = CVector(0.0f, 0.5f, 0.0f);  // 12 x 0.5 + 2 = 8.0: swerves within 8
        // Cars at x -6, -3 and 3 are moved level with the player, which puts them within the 8.0
        // reach. The one at -30 stays 20 behind. The car at -6 is therefore close enough to
        // swerve, and its seed alone accounts for the missing action.
        if (std::fabs(c.carX) < 10.0f)
            car->matrix.position.y = 0.0f;
        Inputs in;
        // SteerByMission is called directly, so the pedals are those of the aim even when the same
        // call starts a swerve. The new action would drive the car from the next frame on.
        CVehicleAI::SteerByMission(car, in.steer, in.gas, in.brake, in.handbrake);
        const float aimAngle = std::atan2(0.0f - car->matrix.position.y, c.aimX - car->matrix.position.x);
        // Subtracting π/2 turns an angle measured from +x into one measured from the car's
        // heading, north. For the car at -3 aiming at -1.8 the angle is atan2(0, 1.2) = 0, which
        // becomes -1.571 and is held to -0.5, a full right.
        const float wanted = std::clamp(WrapAngleRadians(aimAngle - 1.5707963f), -0.5f, 0.5f);
        EXPECT_NEAR(in.steer, wanted, 1e-4f);
        EXPECT_EQ(car->m_autoDriver.m_nTempAction, c.action);
        gPlayers[FocusPlayerIndex].ped = nullptr;
    }
}

// The pedals are worked out from the speed missing to the cruise speed, as on the road, but with a
// different scale: 0.3 a step is 18 a second, and the missing 2 give a gas of 0.2. A sharp turn
// overrules this and brakes at 0.5 even when the car is slower than its cruise speed. The
// handbrake is added when it is also fast.
TEST_F(VehicleAISteeringTest, DrivingAtAPointPullsTheHandbrakeOnlyForASharpTurnAtSpeed)
{
    struct Case
    {
        const char* what;
        // The point (-5, -50) tests the wrapping of the angle. atan2 gives -1.670, less π/2 that
        // is -3.241, and wrapped it becomes +3.042: a left turn. Unwrapped it would send the car
        // round to the right.
        CVector point;
        float speed;
        Inputs expected;
    };
    // The car faces north at the origin and cruises at 20.
    const Case cases[] = {
        {"ahead, standing", CVector(0.0f, 50.0f, 0.0f), 0.0f, {0.0f, 1.0f, 0.0f, false}},
        {"ahead, nearly at speed", CVector(0.0f, 50.0f, 0.0f), 0.3f, {0.0f, 0.2f, 0.0f, false}},
        {"ahead, too fast", CVector(0.0f, 50.0f, 0.0f), 0.5f, {0.0f, 0.0f, 0.5f, false}},
        {"behind on the left, fast: handbrake", CVector(-5.0f, -50.0f, 0.0f), 0.31f, {0.5f, 0.0f, 0.5f, true}},
        {"to the right, slow", CVector(50.0f, 0.0f, 0.0f), 0.3f, {-0.5f, 0.0f, 0.5f, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CCar* car = MakeCar(CVector(0.0f, 0.0f, kRideHeight), kNorth, STATUS_PHYSICS);
        car->m_autoDriver.m_nCruiseSpeed = 20;
        car->moveSpeed = CVector(0.0f, c.speed, 0.0f);
        Inputs in;
        CVehicleAI::SteerToPoint(car, nullptr, c.point.x, c.point.y, in.steer, in.gas, in.brake, in.handbrake);
        EXPECT_NEAR(std::fabs(in.steer), std::fabs(c.expected.steer), 1e-5f);
        // Size and side are checked apart. Where the expected steer is 0 there is no side to
        // check, and rounding may leave a tiny value of either sign.
        if (c.expected.steer != 0.0f) {
            EXPECT_EQ(in.steer > 0.0f, c.expected.steer > 0.0f);
        }
        EXPECT_NEAR(in.gas, c.expected.gas, 1e-5f);
        EXPECT_NEAR(in.brake, c.expected.brake, 1e-4f);
        EXPECT_EQ(in.handbrake, c.expected.handbrake);
    }
}

// The first two missions leave the car rolling without inputs, while the later three hold it with
// brake and handbrake. The boat's mission is included because a car that is given it must not be
// driven as a boat.
TEST_F(VehicleAISteeringTest, MissionsWithoutACarControllerGiveNoInputs)
{
    for (const int8_t mission : {MISSION_UNUSED_7, MISSION_BOAT_GOTO}) {
        SCOPED_TRACE(int(mission));
        CCar* car = MakeCar(CVector(0.0f, 0.0f, kRideHeight), kNorth, STATUS_PHYSICS);
        car->m_autoDriver.m_nMission = mission;
        car->m_autoDriver.m_vecDestination = CVector(50.0f, 0.0f, 0.0f);
        // The fields start out with values that no row expects, so the zeros must come from this
        // frame.
        car->m_fGasPedal = car->m_fBrakePedal = car->m_fSteerAngle = 0.7f;
        car->m_bHandbrake = true;
        CVehicleAI::ControlPhysicsCar(car);
        const Inputs in = Written(car);
        EXPECT_EQ(in.steer, 0.0f);
        EXPECT_EQ(in.gas, 0.0f);
        EXPECT_EQ(in.brake, 0.0f);
        EXPECT_FALSE(in.handbrake);
    }
    // Missions 0, 10 and 11 stand braked.
    for (const int8_t mission : {MISSION_NONE, MISSION_EMERGENCY_ARRIVING, MISSION_EMERGENCY_ON_SCENE}) {
        CCar* car = MakeCar(CVector(0.0f, 0.0f, kRideHeight), kNorth, STATUS_PHYSICS);
        car->m_autoDriver.m_nMission = mission;
        CVehicleAI::ControlPhysicsCar(car);
        // Brake and handbrake are both wanted. The value 0.5 sets this standing apart from the
        // hard stop of the intercept, which brakes at 1.0.
        EXPECT_EQ(car->m_fBrakePedal, 0.5f) << int(mission);
        EXPECT_TRUE(car->m_bHandbrake) << int(mission);
    }
}

// The gas is four times the missing share of the cruise speed, held to 1. At 0.3 a step the boat
// does 18 of 20, a tenth is missing, and the gas is 0.4. Above the cruise speed the throttle goes
// slightly into reverse instead of braking: -0.1 at 24 and -0.2 at 30. A cruise speed of 0 must
// not be divided by and gives -0.1.
TEST_F(VehicleAISteeringTest, TheBoatSteersAtItsDestinationAndHoldsItsCruiseSpeed)
{
    struct Case
    {
        const char* what;
        int8_t mission;
        int8_t cruise;
        float speed;  // north, a step
        CVector destination;
        // For the point (10, 100) the angle is -atan(0.1) = -0.0996687, below the 0.5 limit and so
        // passed on unchanged.
        float steer, gas;
    };
    const Case cases[] = {
        {"standing, full ahead", MISSION_BOAT_GOTO, 20, 0.0f, CVector(0.0f, 100.0f, 0.0f), 0.0f, 1.0f},
        {"a quarter below the cruise", MISSION_BOAT_GOTO, 20, 0.25f, CVector(0.0f, 100.0f, 0.0f), 0.0f, 1.0f},
        {"a tenth below the cruise", MISSION_BOAT_GOTO, 20, 0.3f, CVector(0.0f, 100.0f, 0.0f), 0.0f, 0.4f},
        {"a little too fast", MISSION_BOAT_GOTO, 20, 0.4f, CVector(0.0f, 100.0f, 0.0f), 0.0f, -0.1f},
        {"much too fast", MISSION_BOAT_GOTO, 20, 0.5f, CVector(0.0f, 100.0f, 0.0f), 0.0f, -0.2f},
        {"cruise 0", MISSION_BOAT_GOTO, 0, 0.0f, CVector(0.0f, 100.0f, 0.0f), 0.0f, -0.1f},
        {"destination to the left", MISSION_BOAT_GOTO, 20, 0.0f, CVector(-100.0f, 0.0f, 0.0f), 0.5f, 1.0f},
        {"destination a little right", MISSION_BOAT_GOTO, 20, 0.0f, CVector(10.0f, 100.0f, 0.0f), -0.0996687f, 1.0f},
        {"no mission", MISSION_NONE, 20, 0.0f, CVector(-100.0f, 0.0f, 0.0f), 0.0f, 0.0f},
        {"another mission keeps its values", MISSION_CRUISE, 20, 0.0f, CVector(-100.0f, 0.0f, 0.0f), 0.3f, 0.6f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* boat = new CBoat(kBoatModel, VEHICLE_CREATION_MISSION);
        // Stored at once, so that TearDown deletes the boat however the checks turn out.
        mBoats.push_back(boat);
        boat->status = STATUS_PHYSICS;
        boat->moveSpeed = CVector(0.0f, c.speed, 0.0f);
        // No position or heading is set. The expected steers need a new boat to be at the origin
        // and to face +y.
        boat->m_autoDriver.m_nMission = c.mission;
        boat->m_autoDriver.m_nCruiseSpeed = c.cruise;
        boat->m_autoDriver.m_vecDestination = c.destination;
        // The boat's own controls get three different values. In the row with another mission they
        // reappear in the steering and pedal fields, which shows that ControlBoat hands them over.
        // In the other rows they must be replaced.
        boat->m_fBoatSteer = 0.3f;
        boat->m_fBoatGas = 0.6f;
        boat->m_fBoatBrake = 0.2f;
        boat->m_bHandbrake = true;
        CVehicleAI::ControlBoat(boat);
        EXPECT_NEAR(boat->m_fSteerAngle, c.steer, 1e-5f);
        EXPECT_NEAR(boat->m_fGasPedal, c.gas, 1e-5f);
        // Under the go-to mission and without a mission the brake is cleared. The old 0.2 survives
        // only where the mission is not the boat controller's concern.
        EXPECT_EQ(boat->m_fBrakePedal, c.mission == MISSION_CRUISE ? 0.2f : 0.0f);
        EXPECT_FALSE(boat->m_bHandbrake);
    }
}

// The whole chain runs here: the controller sets the pedals, the physics turns them into forces,
// and the new position feeds the next frame's steering. The bounds are loose on purpose, since the
// test asks whether the car settles into its lane and speed and not for an exact path.
TEST_F(VehicleAISteeringTest, APhysicsCarDrivesAlongItsLaneThroughTheWorldsUpdate)
{
    // A handling that drives: four gears, all wheels, grip, brakes and springs.
    CHandlingEntry* handling = CHandlingTable::GetEntry(kHandlingIndex);
    handling->m_fSuspensionUpperLimit = 0.3f;
    handling->m_fSuspensionLowerLimit = -0.2f;
    handling->m_fSuspensionForceLevel = 1.0f;
    handling->m_fSuspensionDamping = 0.1f;
    handling->m_fSuspensionBias = 0.5f;
    handling->m_vecDimensions = CVector(2.0f, 4.5f, 1.5f);
    handling->m_fTractionMultiplier = 2.0f;
    handling->m_fTractionLoss = 0.8f;
    handling->m_fTractionBias = 0.5f;
    handling->m_fColumn18 = 0.5f;
    handling->m_fBrakeDeceleration = 0.004f;
    handling->m_fSteeringLock = 30.0f;
    CTransmission& gearbox = handling->m_transmission;
    // The drive type is the character '4' and not the number 4.
    gearbox.m_nDriveType = '4';
    gearbox.m_nNumberOfGears = 4;
    gearbox.m_fMaxVelocity = 1.0f;
    gearbox.m_fMaxReverseVelocity = -0.2f;
    gearbox.m_fEngineAcceleration = 0.01f;
    // Called after the number of gears and the velocity limits are in place, because the ratios
    // are laid out from them.
    gearbox.SetupGearRatios();
    LoadAdhesion(1.0f);

    // From W2 eastwards in lane 0 (y = -2.5), cruising at 10 a second, for 3 seconds.
    CCar* car = RoadCar(CVector(-44.0f, -2.5f, 1.0f), kEast);
    // Its suspension lines at the wheels' corners (1.0 across, 1.5 along), from 0.3 above them to
    // 0.6 below.
    CColModel* col = car->GetModelInfo()->colModel;
    for (int32_t wheel = 0; wheel < CCar::kWheels; wheel++) {
        // In the model's own axes left is -x and forward is +y, whatever way the car faces in the
        // world. The line's index is the wheel's index, so the order must match the CARWHEEL
        // values.
        const float x = wheel == CARWHEEL_FRONT_LEFT || wheel == CARWHEEL_REAR_LEFT ? -1.0f : 1.0f;
        const float y = wheel == CARWHEEL_FRONT_LEFT || wheel == CARWHEEL_FRONT_RIGHT ? 1.5f : -1.5f;
        col->lines[wheel].Set(CVector(x, y, 0.3f), CVector(x, y, -0.6f));
    }
    // UpdateEntities reaches the car through the world, so without this it would stand still for
    // the whole run.
    CWorld::AddEntity(car);
    for (int frame = 0; frame < 150; frame++) {
        // The old time is saved before the clock moves, so each frame sees a difference of 20 ms.
        // Over 150 frames that makes the 3 seconds.
        CTimer::previousTimeInMilliseconds = CTimer::timeInMilliseconds;
        CTimer::timeInMilliseconds += 20;
        // The frame counter has to advance as well, because parts of the AI do their work on
        // certain frames only.
        CTimer::frameCounter++;
        CWorld::UpdateEntities();
    }
    const CVector& at = car->matrix.position;
    EXPECT_GT(at.x, -30.0f) << "it drove east";
    // At 10 a second from the first moment the car would get from -44 to -14 in 3 seconds. The
    // upper bound of -15 leaves room for speeding up, and the lower one of -30 still calls for
    // about half the way.
    EXPECT_LT(at.x, -15.0f) << "at about its cruise speed";
    EXPECT_NEAR(at.y, -2.5f, 0.5f) << "in its lane";
    // A z of 0.99 allows the car to lean by about 8 degrees, so one that tips over or bounces on
    // its springs fails.
    EXPECT_GT(car->matrix.up.z, 0.99f);
    EXPECT_NEAR(car->moveSpeed.Magnitude() * 60.0f, 10.0f, 1.0f) << "at its cruise speed";
}

}  // namespace
