// Cars stepping along hand-laid car roads: the turns a lane allows at a junction, dead ends,
// switched-off roads and one-way links, lane changes, the chase step that keeps its lane and finds
// its goal, routes planned and run out, the curve's geometry and timing, and putting a car onto
// the graph, also from a driving state that does not fit it.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <utility>

#include "core/Timer.h"
#include "vehicles/RoadWorld.h"
#include "vehicles/Traffic.h"
#include "vehicles/VehicleAI.h"

namespace {

class TrafficRoadsTest : public test::RoadWorld
{
protected:
    // How often a cruising car coming from W2 through W in the lane takes each next node at J.
    std::map<int, int> CruiseChoices(const Cross& k, int8_t lane, int steps)
    {
        std::map<int, int> seen;
        CCar* car = MakeCar(CVector(-20.0f, 0.0f, 0.5f));
        for (int i = 0; i < steps; i++) {
            PutOn(car, k.w2, k.w, k.j, lane, lane);
            car->m_autoDriver.m_nMission = MISSION_CRUISE;
            CTraffic::StepAtRandom(car);
            EXPECT_EQ(car->m_autoDriver.m_nAtNode, k.j);
            EXPECT_EQ(car->m_autoDriver.m_nFromNode, k.w);
            seen[car->m_autoDriver.m_nAheadNode]++;
        }
        return seen;
    }
};

TEST_F(TrafficRoadsTest, TheLaneDecidesTheTurnsAtAJunction)
{
    struct Case
    {
        int8_t lanes, lane;
        bool left, straight, right;
    };
    const Case cases[] = {
        {3, 0, true, false, false},  // the lane nearest the middle turns left only
        {3, 1, false, true, false},  // a middle lane goes straight on
        {3, 2, false, false, true},  // the last lane turns right only
        {2, 0, true, true, false},   // fewer than three lanes: straight on is always allowed
        {2, 1, false, true, true},
        {1, 0, true, true, true},
    };
    // The first pass of random picks takes only an allowed turn; only when fourteen picks in a row
    // miss every one (one step in fifty or so) does the second pass take any way on.
    constexpr int kSteps = 200;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.lanes) << " lanes, lane " << int(c.lane));
        CPathGraph::Shutdown();
        CPathGraph::Init();
        const Cross k = LayCross(c.lanes);
        std::map<int, int> seen = CruiseChoices(k, c.lane, kSteps);
        int allowed = 0;
        for (const auto& [node, turn] : {std::pair{k.n, c.left}, {k.e, c.straight}, {k.s, c.right}}) {
            if (turn) {
                EXPECT_GT(seen[node], 0);
                allowed += seen[node];
            }
        }
        EXPECT_GE(allowed, kSteps * 9 / 10);
        EXPECT_EQ(seen[k.w], 0) << "never back the way it came";
    }
}

TEST_F(TrafficRoadsTest, TurnKindsFollowTheSineOfTheTurn)
{
    test::RoadGraph graph;
    const int a = graph.Node(CVector(0.0f, 0.0f, 0.0f));
    const int b = graph.Node(CVector(10.0f, 0.0f, 0.0f));
    const int left = graph.Node(CVector(10.0f, 10.0f, 0.0f));
    const int right = graph.Node(CVector(10.0f, -10.0f, 0.0f));
    const int ahead = graph.Node(CVector(20.0f, 1.0f, 0.0f));
    const int halfLeft = graph.Node(CVector(20.0f, 10.0f, 0.0f));  // 45 degrees: sine 0.707
    const int same = graph.Node(CVector(10.0f, 0.0f, 0.0f));       // where b stands
    Lay(graph);
    EXPECT_EQ(CTraffic::TurnKind(a, b, left), 4);
    EXPECT_EQ(CTraffic::TurnKind(a, b, right), 2);
    EXPECT_EQ(CTraffic::TurnKind(a, b, ahead), 1);
    EXPECT_EQ(CTraffic::TurnKind(a, b, halfLeft), 1);
    EXPECT_EQ(CTraffic::TurnKind(a, b, same), 0);
    EXPECT_EQ(CTraffic::TurnKind(a, a, left), 0);
}

TEST_F(TrafficRoadsTest, DeadEndsAndSwitchedOffRoadsAreTakenOnlyFromOneOfThem)
{
    test::RoadGraph graph;
    const int from = graph.Node(CVector(-40.0f, 0.0f, 0.0f));
    const int w = graph.Node(CVector(-20.0f, 0.0f, 0.0f));
    const int j = graph.Node(CVector(0.0f, 0.0f, 0.0f));
    const int open = graph.Node(CVector(30.0f, 0.0f, 0.0f));
    const int deadEnd = graph.Node(CVector(0.0f, 30.0f, 0.0f), CPathNode::kDeadEnd);
    const int off = graph.Node(CVector(0.0f, -30.0f, 0.0f), CPathNode::kSwitchedOff);
    for (const int n : {open, deadEnd, off})
        graph.Two(j, n, 1);
    graph.Two(from, w, 1);
    graph.Two(w, j, 1);
    Lay(graph);
    CCar* car = MakeCar(CVector(-20.0f, 0.0f, 0.5f));
    int opens = 0;
    for (int i = 0; i < 60; i++) {
        PutOn(car, from, w, j);
        CTraffic::StepAtRandom(car);
        EXPECT_NE(car->m_autoDriver.m_nAheadNode, off);
        opens += car->m_autoDriver.m_nAheadNode == open;
    }
    // The dead end only when fourteen random picks in a row missed the open road.
    EXPECT_GE(opens, 55);
    // Coming off a switched-off road and out of a dead end, the car may go on into them.
    CPathGraph::sNodes[w].flags |= CPathNode::kSwitchedOff | CPathNode::kDeadEnd;
    std::set<int> seen;
    for (int i = 0; i < 60; i++) {
        PutOn(car, from, w, j);
        CTraffic::StepAtRandom(car);
        seen.insert(car->m_autoDriver.m_nAheadNode);
    }
    EXPECT_EQ(seen, (std::set<int>{open, deadEnd, off}));
    // Nodes the start script closed are kept out of only by cars told to.
    CPathGraph::sNodes[w].flags = 1;
    CPathGraph::sNodes[off].flags = 1 | CPathNode::kStartOff;
    car->m_autoDriver.m_nAiFlags = CAutoDriver::kAvoidClosedNodes;
    for (int i = 0; i < 60; i++) {
        PutOn(car, from, w, j);
        CTraffic::StepAtRandom(car);
        EXPECT_NE(car->m_autoDriver.m_nAheadNode, off);
    }
}

TEST_F(TrafficRoadsTest, ACarTurnsRoundWhereTheOnlyWayOnIsOneWayAgainstIt)
{
    test::RoadGraph graph;
    const int z = graph.Node(CVector(-40.0f, 0.0f, 0.0f));
    const int a = graph.Node(CVector(-20.0f, 0.0f, 0.0f));
    const int b = graph.Node(CVector(0.0f, 0.0f, 0.0f));
    const int c = graph.Node(CVector(20.0f, 0.0f, 0.0f));
    graph.Two(z, a, 1);
    graph.Two(a, b, 1);
    graph.OneWay(c, b, 1);  // no lane from b to c
    Lay(graph);
    CCar* car = MakeCar(CVector(-10.0f, 0.0f, 0.5f));
    PutOn(car, z, a, b);
    car->m_autoDriver.m_nMission = MISSION_CRUISE;
    car->m_autoDriver.m_nTempAction = TEMPACT_WAIT;
    CTimer::timeInMilliseconds = kNow + 500;
    CTraffic::StepAtRandom(car);
    const CAutoDriver& driver = car->m_autoDriver;
    EXPECT_EQ(driver.m_nAtNode, b);
    EXPECT_EQ(driver.m_nAheadNode, a);
    EXPECT_EQ(driver.m_nFromNode, a);
    EXPECT_EQ(driver.m_nAheadLink, mGraph.Record(a, b));
    EXPECT_EQ(driver.m_nAheadLinkDir, CAutoDriver::LinkDirection(b, a));
    EXPECT_EQ(car->status, STATUS_PHYSICS);
    EXPECT_EQ(driver.m_nMission, MISSION_CRUISE);
    EXPECT_EQ(driver.m_nTempAction, TEMPACT_NONE);
    EXPECT_EQ(driver.m_nLastMovedTime, kNow + 500);

    // A node that has lost its links is no divisor: the car turns round there too.
    PutOn(car, z, a, b);
    car->status = STATUS_SIMPLE;
    CPathGraph::sNodes[b].linkCount = 0;
    CTraffic::StepAtRandom(car);
    EXPECT_EQ(driver.m_nAheadNode, a);
    EXPECT_EQ(car->status, STATUS_PHYSICS);
}

TEST_F(TrafficRoadsTest, LaneChangesComeOnlyBetweenNodesFourteenApart)
{
    // Three lanes each way along a straight road: nodes 10 apart, then 20 apart.
    test::RoadGraph graph;
    const int n0 = graph.Node(CVector(-40.0f, 0.0f, 0.0f));
    const int n1 = graph.Node(CVector(-30.0f, 0.0f, 0.0f));
    const int n2 = graph.Node(CVector(-20.0f, 0.0f, 0.0f));
    const int n3 = graph.Node(CVector(-10.0f, 0.0f, 0.0f));
    const int n4 = graph.Node(CVector(10.0f, 0.0f, 0.0f));
    graph.Two(n0, n1, 3);
    graph.Two(n1, n2, 3);
    graph.Two(n2, n3, 3);
    graph.Two(n3, n4, 3);
    Lay(graph);
    CCar* car = MakeCar(CVector(-30.0f, 0.0f, 0.5f));
    struct Case
    {
        int from, at, ahead;  // the step from `at` to `ahead` reaches the next node
        int8_t lane;
        uint8_t aiFlags;
        std::set<int> lanes;
    };
    const Case cases[] = {
        {n0, n1, n2, 1, 0, {1}},           // n2 to n3: 10 apart, no change
        {n1, n2, n3, 1, 0, {0, 1, 2}},     // n3 to n4: 20 apart, one lane either way
        {n1, n2, n3, 0, 0, {0, 1}},        // clamped at lane 0
        {n1, n2, n3, 2, 0, {1, 2}},        // and at the last lane
        {n1, n2, n3, 2, CAutoDriver::kKeepToLaneZero, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.at << " lane " << int(c.lane));
        std::set<int> seen;
        int changes = 0;
        for (int i = 0; i < 200; i++) {
            PutOn(car, c.from, c.at, c.ahead, c.lane, c.lane);
            car->m_autoDriver.m_nAiFlags = c.aiFlags;
            CTraffic::StepAtRandom(car);
            seen.insert(car->m_autoDriver.m_nAheadLane);
            changes += car->m_autoDriver.m_nAheadLane != c.lane;
        }
        EXPECT_EQ(seen, c.lanes);
        if (c.lanes.size() == 3) {
            EXPECT_NEAR(changes, 50, 25) << "one step in four changes lane";
        }
    }
}

TEST_F(TrafficRoadsTest, AChasingCarHeadsForItsGoalAndKeepsItsLane)
{
    const Cross k = LayCross(3);
    // A node apart from the roads, nearest a goal far to the north-east.
    CPathGraph::sNodes[CPathGraph::sNumCarNodes] = CPathNode{};
    CPathGraph::sNodes[CPathGraph::sNumCarNodes].position = CVector(5.0f, 400.0f, 0.0f);
    CPathGraph::sNodes[CPathGraph::sNumCarNodes].flags = 1;
    CPathGraph::sNumNodes = ++CPathGraph::sNumCarNodes;
    CPathGraph::ComputeFloodFillGroups(GRAPH_CAR);

    CCar* car = MakeCar(CVector(-20.0f, 0.0f, 0.5f), -1.5708f);
    CCar* goal = MakeCar(CVector(0.0f, 60.0f, 0.5f));
    struct Case
    {
        CVector point;
        int groundNode;  // the road piece the goal vehicle stands on, -1 none
        int8_t lane, expectedLane;
        int expected;
    };
    const Case cases[] = {
        {CVector(0.0f, 40.0f, 0.0f), -1, 2, 2, k.n},      // along the route to the goal
        {CVector(40.0f, 0.0f, 0.0f), -1, 0, 0, k.e},
        {CVector(0.0f, 40.0f, 0.0f), k.s, 1, 1, k.s},     // the goal's road piece decides
        {CVector(10.0f, 400.0f, 0.0f), -1, 2, 2, k.n},    // no route: the road most towards it
        {CVector(-10.0f, -400.0f, 0.0f), -1, 0, 0, k.s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.point.x << ", " << c.point.y);
        for (int i = 0; i < 20; i++) {
            PutOn(car, k.w2, k.w, k.j, c.lane, c.lane);
            goal->m_pGroundEntity = c.groundNode >= 0 ? mPieces[size_t(c.groundNode)] : nullptr;
            CTraffic::StepTowardsGoal(car, c.point.x, c.point.y, goal);
            ASSERT_EQ(car->m_autoDriver.m_nAheadNode, c.expected);
            EXPECT_EQ(car->m_autoDriver.m_nAheadLane, c.expectedLane);
            EXPECT_EQ(car->m_autoDriver.m_nAheadLinkDir, CAutoDriver::LinkDirection(k.j, c.expected));
        }
    }
    // Onto a road of two lanes the lane is only clamped.
    CPathGraph::sRoadLinks[mGraph.Record(k.j, k.n)].lanesA = 2;
    PutOn(car, k.w2, k.w, k.j, 2, 2);
    goal->m_pGroundEntity = nullptr;
    CTraffic::StepTowardsGoal(car, 0.0f, 40.0f, goal);
    EXPECT_EQ(car->m_autoDriver.m_nAheadLane, 1);
}

TEST_F(TrafficRoadsTest, ARouteIsSetUpRunAndPlannedAgainWhenEmpty)
{
    // W2 - W - J - E - F in a line, and a node H on its own.
    test::RoadGraph graph;
    const int w2 = graph.Node(CVector(-45.0f, 0.0f, 0.0f));
    const int w = graph.Node(CVector(-25.0f, 0.0f, 0.0f));
    const int j = graph.Node(CVector(0.0f, 0.0f, 0.0f));
    const int e = graph.Node(CVector(25.0f, 0.0f, 0.0f));
    const int f = graph.Node(CVector(45.0f, 0.0f, 0.0f));
    const int h = graph.Node(CVector(0.0f, 45.0f, 0.0f));
    graph.Two(w2, w, 1);
    graph.Two(w, j, 1);
    graph.Two(j, e, 1);
    graph.Two(e, f, 1);
    Lay(graph);

    // Standing on W's piece, a car is routed to F over W, J, E: on W towards J, E and F to come.
    CCar* car = MakeCar(CVector(-25.0f, 0.0f, 0.5f), -1.5708f);
    car->lastCarTreadable = mPieces[size_t(w)];
    CAutoDriver& driver = car->m_autoDriver;
    EXPECT_FALSE(CTraffic::SetCarTargetAndRoute(car, 45.0f, 0.0f, 0.0f));
    EXPECT_EQ(driver.m_vecDestination, CVector(45.0f, 0.0f, 0.0f));
    EXPECT_EQ(driver.m_nFromNode, 0);
    EXPECT_EQ(driver.m_nAtNode, w);
    EXPECT_EQ(driver.m_nAheadNode, j);
    EXPECT_EQ(driver.m_nAheadLink, mGraph.Record(w, j));
    EXPECT_EQ(driver.m_nOnLink, mGraph.Record(w2, w));
    EXPECT_EQ(driver.m_nOnLinkDir, CAutoDriver::LinkDirection(w2, w));
    ASSERT_EQ(driver.m_nRouteLength, 2);
    EXPECT_EQ(driver.m_apRoute[0], &CPathGraph::sNodes[e]);
    EXPECT_TRUE(CTraffic::FitsRoadGraph(driver));

    driver.m_nMission = MISSION_GOTO_ROUTE;
    EXPECT_FALSE(CTraffic::PickNextNode(car));
    EXPECT_EQ(driver.m_nAheadNode, e);
    EXPECT_EQ(driver.m_nRouteLength, 1);
    EXPECT_FALSE(CTraffic::PickNextNode(car));
    EXPECT_EQ(driver.m_nAheadNode, f);
    EXPECT_EQ(driver.m_nRouteLength, 0);
    // The route is empty: planned again from the next node; at the end of the road there is none.
    driver.m_vecDestination = CVector(-45.0f, 0.0f, 0.0f);
    EXPECT_FALSE(CTraffic::PickNextNode(car));
    EXPECT_EQ(driver.m_nAtNode, f);
    EXPECT_EQ(driver.m_nAheadNode, e);
    driver.m_nRouteLength = 0;
    driver.m_vecDestination = CVector(0.0f, 45.0f, 0.0f);  // H: no road leads there
    const uint32_t start = driver.m_nCurveStartTime;
    EXPECT_TRUE(CTraffic::PickNextNode(car));
    EXPECT_EQ(driver.m_nAheadNode, e) << "no step when the route is finished";
    EXPECT_EQ(driver.m_nCurveStartTime, start);

    // A route of one node is no route: the car is left off the graph.
    car->lastCarTreadable = mPieces[size_t(j)];
    car->matrix.position = CVector(0.0f, 0.0f, 0.5f);
    EXPECT_TRUE(CTraffic::SetCarTargetAndRoute(car, 0.0f, 0.0f, 0.0f));
    EXPECT_EQ(driver.m_nAtNode, 0);
    EXPECT_EQ(driver.m_nAheadNode, 0);
    EXPECT_EQ(driver.m_nFromNode, 0);
    EXPECT_EQ(driver.m_nRouteLength, 0);
    (void)h;
}

TEST_F(TrafficRoadsTest, TheCurveRunsFromLanePointToLanePointInItsTime)
{
    struct Case
    {
        CVector2D p0, p1, d0, d1;
        float length;
    };
    const Case cases[] = {
        {{0, 0}, {10, 0}, {1, 0}, {1, 0}, 10.0f},   // straight on
        {{0, 0}, {10, 5}, {1, 0}, {1, 0}, 16.180f}, // the sideways shift added
        {{0, 0}, {10, 10}, {1, 0}, {0, 1}, 14.142f * 1.2f},  // a right angle: 20% longer
        {{0, 0}, {-10, 0}, {1, 0}, {-1, 0}, 10.0f * 1.4f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.p1.x << ", " << c.p1.y);
        const float length = CTraffic::CurveLength(c.p0, c.p1, c.d0, c.d1);
        EXPECT_NEAR(length, c.length, 0.01f);
        CVector point, velocity;
        CTraffic::CurvePoint(c.p0, c.p1, c.d0, c.d1, 0.0f, 2000, point, velocity);
        EXPECT_NEAR(point.x, c.p0.x, 1e-4f);
        EXPECT_NEAR(point.y, c.p0.y, 1e-4f);
        EXPECT_NEAR(velocity.x, c.d0.x * length / 2.0f, 1e-3f);
        EXPECT_NEAR(velocity.y, c.d0.y * length / 2.0f, 1e-3f);
        CTraffic::CurvePoint(c.p0, c.p1, c.d0, c.d1, 1.0f, 2000, point, velocity);
        EXPECT_NEAR(point.x, c.p1.x, 1e-3f);
        EXPECT_NEAR(point.y, c.p1.y, 1e-3f);
        EXPECT_NEAR(velocity.x, c.d1.x * length / 2.0f, 1e-2f);
        // Past its end a curve is held at its end, never run backwards.
        CVector beyond;
        CTraffic::CurvePoint(c.p0, c.p1, c.d0, c.d1, 1.7f, 2000, beyond, velocity);
        EXPECT_EQ(beyond, point);
        EXPECT_EQ(point.z, 0.0f);
    }
    // A duration of 0 divides as 1 ms.
    CVector point, velocity;
    CTraffic::CurvePoint({0, 0}, {10, 0}, {1, 0}, {1, 0}, 0.5f, 0, point, velocity);
    EXPECT_NEAR(velocity.x, 10000.0f, 1.0f);
}

TEST_F(TrafficRoadsTest, ACurveLastsItsLengthAtTheRailSpeedAndAtLeastTenMilliseconds)
{
    // Nodes a unit apart: lane points half a unit apart along the road.
    test::RoadGraph graph;
    const int a = graph.Node(CVector(0.0f, 0.0f, 0.0f));
    const int b = graph.Node(CVector(1.0f, 0.0f, 0.0f));
    const int c = graph.Node(CVector(2.0f, 0.0f, 0.0f));
    const int d = graph.Node(CVector(32.0f, 0.0f, 0.0f));
    graph.Lanes(a, b, 1, 0);
    graph.Lanes(b, c, 1, 0);
    graph.Lanes(c, d, 1, 0);
    Lay(graph);
    CCar* car = MakeCar(CVector(0.5f, 0.0f, 0.5f), -1.5708f);
    CAutoDriver& driver = car->m_autoDriver;
    PutOn(car, a, b, c);
    driver.m_fRailSpeed = 100.0f;
    driver.m_nCurveDuration = 1000;
    const uint32_t start = driver.m_nCurveStartTime;
    CTraffic::StepAtRandom(car);
    EXPECT_EQ(driver.m_nAheadNode, d);
    EXPECT_EQ(driver.m_nCurveStartTime, start + 1000) << "the car keeps its progress";
    // From the middle of b-c (1.5) to the middle of c-d (17): 15.5 at 100 a second.
    EXPECT_EQ(driver.m_nCurveDuration, 155);
    // From the middle of a-b to the middle of b-c: 1.0 at 127 a second.
    PutOn(car, a, b, c);
    CTraffic::SetRailSpeed(driver, 127.0f);
    EXPECT_EQ(driver.m_nCurveDuration, 7) << "the rail speed's own timing knows no minimum";
    PutOn(car, a, a, b);
    CTraffic::StepAtRandom(car);
    EXPECT_EQ(driver.m_nAheadNode, c);
    EXPECT_EQ(driver.m_nCurveDuration, 10) << "a node step lasts 10 ms at least";
}

TEST_F(TrafficRoadsTest, TheRailSpeedKeepsTheShareOfTheCurveCovered)
{
    const Cross k = LayCross(1);
    CCar* car = MakeCar(CVector(-10.0f, 0.0f, 0.5f), -1.5708f);
    CAutoDriver& driver = car->m_autoDriver;
    PutOn(car, k.w2, k.w, k.j);
    driver.m_fRailSpeed = 10.0f;
    driver.m_nCurveDuration = 2000;
    driver.m_nCurveStartTime = kNow - 500;  // a quarter of the way
    CTraffic::SetRailSpeed(driver, 5.0f);
    CVector2D p0, p1, d0, d1;
    CTraffic::GetCurve(driver, p0, p1, d0, d1);
    const int32_t expected = int32_t(1000.0f / 5.0f * CTraffic::CurveLength(p0, p1, d0, d1));
    EXPECT_EQ(driver.m_nCurveDuration, expected);
    EXPECT_NEAR(double(CTraffic::CurveTimeSpent(driver)) / double(expected), 0.25, 0.001);
    CTraffic::SetRailSpeed(driver, 0.0f);
    EXPECT_EQ(driver.m_fRailSpeed, 0.01f);
    EXPECT_NEAR(double(CTraffic::CurveTimeSpent(driver)) / double(driver.m_nCurveDuration), 0.25, 0.001);
    // After a curve of no time the new timing starts now.
    driver.m_nCurveDuration = 0;
    CTraffic::SetRailSpeed(driver, 10.0f);
    EXPECT_EQ(driver.m_nCurveStartTime, kNow);
}

TEST_F(TrafficRoadsTest, ACarIsPutOntoTheRoadItFacesAndADrivingStateThatDoesNotFitIsAttachedAnew)
{
    const Cross k = LayCross(2);
    struct Case
    {
        CVector at;
        float heading;
        int expectedAt, expectedAhead;
    };
    // Headings: 0 faces +y, -pi/2 faces +x.
    const Case cases[] = {
        {CVector(-18.0f, 1.0f, 0.5f), -1.5708f, k.w, k.j},  // nearest W, facing J
        {CVector(-18.0f, 1.0f, 0.5f), 1.5708f, k.j, k.w},   // facing away from J: from J to W
        {CVector(1.0f, 39.0f, 0.5f), 3.1416f, k.n, k.j},    // at N, facing south
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.at.x << ", " << c.at.y << " heading " << c.heading);
        CCar* car = MakeCar(c.at, c.heading);
        car->m_autoDriver.m_nRouteLength = 3;
        CTraffic::AttachCarToRoadNodes(car);
        const CAutoDriver& driver = car->m_autoDriver;
        EXPECT_EQ(driver.m_nAtNode, c.expectedAt);
        EXPECT_EQ(driver.m_nAheadNode, c.expectedAhead);
        EXPECT_EQ(driver.m_nFromNode, 0);
        EXPECT_EQ(driver.m_nRouteLength, 0);
        EXPECT_EQ(driver.m_nAheadLink, mGraph.Record(c.expectedAt, c.expectedAhead));
        EXPECT_EQ(driver.m_nAheadLinkDir, CAutoDriver::LinkDirection(c.expectedAt, c.expectedAhead));
        EXPECT_TRUE(CTraffic::FitsRoadGraph(driver));
    }

    // Loaded or scripted states outside the graph, or not joined up, are attached anew.
    CCar* car = MakeCar(CVector(-18.0f, 1.0f, 0.5f), -1.5708f);
    CAutoDriver& driver = car->m_autoDriver;
    struct Bad
    {
        const char* what;
        void (*spoil)(CAutoDriver&);
    };
    const Bad bad[] = {
        {"node", [](CAutoDriver& d) { d.m_nAheadNode = 4000; }},
        {"negative node", [](CAutoDriver& d) { d.m_nFromNode = -3; }},
        {"link", [](CAutoDriver& d) { d.m_nOnLink = 2000; }},
        {"next link not between the nodes", [](CAutoDriver& d) { d.m_nAheadLink = 0; }},
        {"direction", [](CAutoDriver& d) { d.m_nOnLinkDir = 0; }},
        {"route length", [](CAutoDriver& d) { d.m_nRouteLength = 40; }},
        {"route node", [](CAutoDriver& d) {
             d.m_nRouteLength = 1;
             d.m_apRoute[0] = &CPathGraph::sNodes[CPathGraph::kMaxNodes - 1];
         }},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.what);
        PutOn(car, k.w2, k.w, k.j);
        driver.m_nRouteLength = 0;
        b.spoil(driver);
        ASSERT_FALSE(CTraffic::FitsRoadGraph(driver));
        driver.m_nMission = MISSION_CRUISE;
        EXPECT_FALSE(CTraffic::PickNextNode(car));
        EXPECT_TRUE(CTraffic::FitsRoadGraph(driver));
        EXPECT_EQ(driver.m_nAtNode, k.w);
        EXPECT_EQ(driver.m_nAheadNode, k.j);
        EXPECT_EQ(driver.m_nCurveStartTime, kNow);
    }

    // Nodes that no road joins leave the car off the graph; so does a lone node.
    PutOn(car, k.w2, k.w, k.j);
    driver.m_nAheadNode = k.n;
    CTraffic::SetUpLinksAfterJump(car);
    EXPECT_EQ(driver.m_nAtNode, 0);
    EXPECT_EQ(driver.m_nAheadNode, 0);
}

}  // namespace
