// The path graph's queries on graphs laid out by hand: nearest nodes and objects, the route search
// and its ends, passed route nodes, wandering, spawn points, headings, link tests, switching and
// the save block.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "core/Matrix.h"
#include "core/Random.h"
#include "loading/AtomicModelInfo.h"
#include "loading/ModelInfoStore.h"
#include "support/ColFileWriter.h"
#include "support/ColModelFixture.h"
#include "support/TraceCapture.h"
#include "support/WorldScope.h"
#include "vehicles/PathGraph.h"
#include "vehicles/PathGraphLinkTest.h"
#include "vehicles/Vehicle.h"
#include "world/Building.h"
#include "world/ColModel.h"
#include "world/Object.h"
#include "world/Treadable.h"
#include "world/World.h"

namespace {

using test::ColFileWriter;

// A graph laid out by hand: nodes (car nodes first), the objects that hold them, and links with
// their lengths, stored once a direction in the order given (a node's links in the order of the
// list). Every car link gets a road-link record of a lane each way at its midpoint.
struct HandLink
{
    int a, b;
    int16_t length;
    uint8_t flags = 0;
};

class HandGraph
{
public:
    std::vector<CVector> nodes;
    int carNodes = 0;
    std::vector<std::vector<int>> objects;  // the nodes of each object, in slot order
    std::vector<HandLink> links;

    void Lay()
    {
        CPathGraph::sNumNodes = int32_t(nodes.size());
        CPathGraph::sNumCarNodes = carNodes;
        CPathGraph::sNumPedNodes = int32_t(nodes.size()) - carNodes;
        for (size_t o = 0; o < objects.size(); o++) {
            auto* object = new CTreadable();
            object->modelIndex = int16_t(1300 + o);
            CVector middle;
            for (size_t k = 0; k < objects[o].size(); k++) {
                const int n = objects[o][k];
                (n < carNodes ? object->carPathNodes : object->pedPathNodes)[k] = int16_t(n);
                CPathGraph::sNodes[n].objectIndex = int16_t(o);
                middle += nodes[size_t(n)] * (1.0f / float(objects[o].size()));
            }
            object->matrix.position = middle;
            CPathGraph::RegisterPathObject(object);
            made.push_back(object);
        }
        std::vector<int32_t> records(links.size(), -1);
        for (size_t i = 0; i < links.size(); i++) {
            if (links[i].a >= carNodes || CPathGraph::sNumRoadLinks >= CPathGraph::kMaxRoadLinks)
                continue;
            CRoadLink& record = CPathGraph::sRoadLinks[CPathGraph::sNumRoadLinks];
            const CVector& a = nodes[size_t(links[i].a)];
            const CVector& b = nodes[size_t(links[i].b)];
            record = CRoadLink{};
            record.x = (a.x + b.x) * 0.5f;
            record.y = (a.y + b.y) * 0.5f;
            record.lanesA = record.lanesB = 1;
            records[i] = CPathGraph::sNumRoadLinks++;
        }
        CPathGraph::sNumLinks = 0;
        for (size_t n = 0; n < nodes.size(); n++) {
            CPathNode& node = CPathGraph::sNodes[n];
            node.position = nodes[n];
            node.flags = 1;
            node.firstLink = int16_t(CPathGraph::sNumLinks);
            node.linkCount = 0;
            for (size_t i = 0; i < links.size(); i++) {
                const HandLink& link = links[i];
                if (link.a != int(n) && link.b != int(n))
                    continue;
                const int32_t l = CPathGraph::sNumLinks++;
                CPathGraph::sLinkTargets[l] = int16_t(link.a == int(n) ? link.b : link.a);
                CPathGraph::sLinkLengths[l] = link.length;
                CPathGraph::sLinkFlags[l] = link.flags;
                CPathGraph::sLinkRoadLinks[l] = int16_t(records[i]);
                node.linkCount++;
            }
        }
        CPathGraph::ComputeFloodFillGroups(GRAPH_CAR);
        CPathGraph::ComputeFloodFillGroups(GRAPH_PED);
    }

    // Every link between the two nodes, both ways, gets the length.
    static void SetLength(int a, int b, int16_t length)
    {
        for (const auto& [from, to] : {std::pair{a, b}, {b, a}})
            CPathGraph::sLinkLengths[test::LinkBetween(from, to)] = length;
    }

    std::vector<CTreadable*> made;
};

// The fixture's city. Cars: a loop n0-n1-n2-n3-n5-n4-n0 (links of 10 but 4-5 of 30) and a road
// n6-n7-n8 apart from it, and a lone node n9. Objects: {0, 1}, {2, 3}, {4, 5}, {6, 7, 8}, {9}.
// Footpaths: a ring p10..p15 below the loop, links of 10, p11-p12 a crossing; objects {10, 11, 12},
// {13, 14, 15}.
HandGraph FixtureCity()
{
    HandGraph graph;
    graph.nodes = {{0, 0, 0},   {10, 0, 0},  {20, 0, 0},   {30, 0, 0},    {0, 10, 0},
                   {30, 10, 0}, {100, 0, 0}, {110, 0, 0},  {120, 0, 0},   {200, 200, 0},
                   {0, -5, 0},  {10, -5, 0}, {20, -5, 0},  {20, -15, 0},  {10, -15, 0}, {0, -15, 0}};
    graph.carNodes = 10;
    graph.objects = {{0, 1}, {2, 3}, {4, 5}, {6, 7, 8}, {9}, {10, 11, 12}, {13, 14, 15}};
    graph.links = {{0, 1, 10}, {1, 2, 10}, {2, 3, 10}, {0, 4, 10}, {4, 5, 30}, {5, 3, 10}, {6, 7, 10}, {7, 8, 10},
                   {10, 11, 10}, {11, 12, 10, CPathGraph::kLinkCrossing}, {12, 13, 10}, {13, 14, 10}, {14, 15, 10},
                   {15, 10, 10}};
    return graph;
}

CPathNode* Node(int n)
{
    return &CPathGraph::sNodes[n];
}

struct Route
{
    CPathNode* nodes[16] = {};
    int16_t count = -1;
    float length = -1.0f;

    std::vector<int> Indices() const
    {
        std::vector<int> out;
        for (int i = 0; i < count; i++)
            out.push_back(int(nodes[i] - CPathGraph::sNodes));
        return out;
    }
};

Route FindRoute(int32_t type, const CVector& start, int32_t startNode, const CVector& target, int32_t targetNode,
                int16_t maximum = 16, CPhysicalEntity* mover = nullptr)
{
    Route route;
    CPathGraph::FindRoute(type, start.x, start.y, start.z, startNode, target.x, target.y, target.z, route.nodes,
                          &route.count, maximum, mover, &route.length, 1000.0f, targetNode);
    return route;
}

// Collision models for the walls and the ground of the wandering and spawning tests.
constexpr int32_t kWallModel = 1500;   // a box 2 x 2 x 4 standing on its base
constexpr int32_t kGroundModel = 1501;  // a floor of two triangles over (-100, -100)..(100, 100) at z 0

void DeclareCollisionModels()
{
    ColFileWriter::Model wall;
    wall.name = "wall";
    wall.boxMin = CVector(-1, -1, 0);
    wall.boxMax = CVector(1, 1, 4);
    wall.centre = CVector(0, 0, 2);
    wall.radius = 2.5f;
    wall.boxes = {{wall.boxMin, wall.boxMax, 4, 0}};
    ColFileWriter::Model ground;
    ground.name = "ground";
    ground.boxMin = CVector(-100, -100, -1);
    ground.boxMax = CVector(100, 100, 1);
    ground.radius = 150.0f;
    ground.vertices = {{-100, -100, 0}, {100, -100, 0}, {100, 100, 0}, {-100, 100, 0}};
    ground.faces = {{0, 3, 1, 1, 0}, {1, 3, 2, 1, 0}};
    for (const auto& [id, model] : {std::pair{kWallModel, &wall}, {kGroundModel, &ground}}) {
        CAtomicModelInfo* info = CModelInfoStore::AddAtomicModel(id);
        info->SetName(model->name.c_str());
        CColModel* read = test::ReadFixtureColModel(*model);
        ASSERT_NE(read, nullptr) << model->name;
        info->SetColModel(read, true);
    }
}

class PathGraphQueriesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mWorld.Started());
        CPathGraph::Init();
        DeclareCollisionModels();
    }

    void TearDown() override
    {
        for (CTreadable* object : mGraph.made)
            delete object;
        CPathGraph::SetLinks(CPathGraphLinks{});
        CPathGraph::Shutdown();
    }

    void Lay(HandGraph graph)
    {
        mGraph = std::move(graph);
        mGraph.Lay();
    }

    // Another graph in place of the one laid.
    void Relay(HandGraph graph)
    {
        for (CTreadable* object : mGraph.made)
            delete object;
        CPathGraph::Shutdown();
        CPathGraph::Init();
        Lay(std::move(graph));
    }

    static CBuilding* Place(int32_t model, const CVector& at)
    {
        auto* building = new CBuilding();
        building->AssignModelOnly(model);
        building->matrix.SetTranslate(at.x, at.y, at.z);
        CWorld::AddEntity(building);
        return building;
    }

    // What a search leaves: every node unreached and out of the buckets, every bucket empty.
    static bool AllUnreached()
    {
        for (int32_t n = 0; n < CPathGraph::sNumNodes; n++) {
            const CPathNode& node = CPathGraph::sNodes[n];
            if (node.routeDistance != CPathGraph::kUnreached || node.bucketNext || node.bucketPrevious)
                return false;
        }
        for (const CPathNode& head : CPathGraph::sBucketHeads) {
            if (head.bucketNext)
                return false;
        }
        return true;
    }

    test::WorldScope mWorld;
    HandGraph mGraph;
};

TEST_F(PathGraphQueriesTest, TheNearestNodeScoresHeightThreeTimesAndSkipsWhatItIsAskedTo)
{
    Lay(FixtureCity());
    struct Case
    {
        const char* what;
        CVector point;
        int32_t type;
        float limit;
        uint8_t flagsOf1;
        bool skipOff, skipStartOff;
        int32_t expected;
    };
    const Case cases[] = {
        {"the nearest", {9, 1, 0}, GRAPH_CAR, 1000, 1, false, false, 1},
        {"scored 2, not below the limit of 2", {9, 1, 0}, GRAPH_CAR, 2.0f, 1, false, false, -1},
        {"scored 2, below 2.01", {9, 1, 0}, GRAPH_CAR, 2.01f, 1, false, false, 1},
        {"the first of equals", {5, 0, 0}, GRAPH_CAR, 1000, 1, false, false, 0},
        {"switched off, skipped", {9, 1, 0}, GRAPH_CAR, 1000, 1 | CPathNode::kSwitchedOff, true, false, 0},
        {"switched off, not skipped", {9, 1, 0}, GRAPH_CAR, 1000, 1 | CPathNode::kSwitchedOff, false, true, 1},
        {"off at the start, skipped", {9, 1, 0}, GRAPH_CAR, 1000, 1 | CPathNode::kStartOff, false, true, 0},
        {"a node that was never built", {9, 1, 0}, GRAPH_CAR, 1000, 0, false, false, 0},
        {"footpaths only", {9, 1, 0}, GRAPH_PED, 1000, 1, false, false, 11},
        {"nothing within 10000", {9000, 9000, 0}, GRAPH_CAR, 1e9f, 1, false, false, -1},
    };
    for (const Case& c : cases) {
        CPathGraph::sNodes[1].flags = c.flagsOf1;
        EXPECT_EQ(CPathGraph::FindNearestNode(c.point.x, c.point.y, c.point.z, c.type, c.limit, c.skipOff,
                                              c.skipStartOff),
                  c.expected)
            << c.what;
    }
    // Height counts three times: n4 raised by 2 scores 3 + 6 from (0, 7, 0), n0 scores 7.
    CPathGraph::sNodes[4].position.z = 2;
    EXPECT_EQ(CPathGraph::FindNearestNode(0, 7, 0, GRAPH_CAR, 1000, false, false), 0);
    EXPECT_EQ(CPathGraph::FindNearestNode(0, 7, 1, GRAPH_CAR, 1000, false, false), 4);
}

TEST_F(PathGraphQueriesTest, TheNearestNodeFacingAHeadingPrefersNodesAhead)
{
    Lay(FixtureCity());
    EXPECT_EQ(CPathGraph::FindNearestNodeFacing(12, 0, 0, GRAPH_CAR, -1, 0), 1);
    EXPECT_EQ(CPathGraph::FindNearestNodeFacing(12, 0, 0, GRAPH_CAR, 1, 0), 2);
    EXPECT_EQ(CPathGraph::FindNearestNodeFacing(12, 0, 0, GRAPH_CAR, 0, 0), 2) << "no heading: along x";
    EXPECT_EQ(CPathGraph::FindNearestNodeFacing(12, 0, 0, GRAPH_CAR, -30, 0), 1) << "the heading's length counts not";
    // Node 0 for none, as the driving state reads it.
    for (int32_t n = 0; n < 10; n++)
        CPathGraph::sNodes[n].flags = 0;
    EXPECT_EQ(CPathGraph::FindNearestNodeFacing(12, 0, 0, GRAPH_CAR, 1, 0), 0);
}

TEST_F(PathGraphQueriesTest, TheNearestPathObjectHoldsTheNearerEndOfTheNearestLink)
{
    HandGraph graph = FixtureCity();
    Lay(graph);
    const auto object = [&](int o) { return mGraph.made[size_t(o)]; };
    EXPECT_EQ(CPathGraph::FindNearestPathObject(14, 1, 0, GRAPH_CAR), object(0));
    EXPECT_EQ(CPathGraph::FindNearestPathObject(16, 1, 0, GRAPH_CAR), object(1));
    EXPECT_EQ(CPathGraph::FindNearestPathObject(15, 1, 0, GRAPH_CAR), object(1)) << "a tie: the neighbour's";
    EXPECT_EQ(CPathGraph::FindNearestPathObject(111, 3, 0, GRAPH_CAR), object(3));
    EXPECT_EQ(CPathGraph::FindNearestPathObject(10, -6, 0, GRAPH_PED), object(5));
    EXPECT_EQ(CPathGraph::FindNearestPathObject(21, -14, 0, GRAPH_PED), object(6));
}

TEST_F(PathGraphQueriesTest, ARouteLeadsFromTheMoversEndToTheTargetAlongTheShortestLinks)
{
    Lay(FixtureCity());
    struct Case
    {
        const char* what;
        CVector start;
        int32_t startNode;
        CVector target;
        int32_t targetNode;
        int16_t maximum;
        std::vector<int> route;
        float length;
        int32_t type = GRAPH_CAR;
    };
    const Case cases[] = {
        {"from the start point's object", {0, 0, 0}, -1, {}, 5, 16, {0, 1, 2, 3, 5}, 40},
        {"cut at the maximum, the mover's end first", {0, 0, 0}, -1, {}, 5, 3, {0, 1, 2}, 40},
        {"from the object's better node", {10, 0, 0}, -1, {}, 5, 16, {1, 2, 3, 5}, 30},
        {"to the node nearest the target point", {0, 0, 0}, -1, {29, 11, 0}, -1, 16, {0, 1, 2, 3, 5}, 40},
        {"from a start node, which is left out", {}, 4, {}, 5, 16, {5}, 30},
        {"the seed in the start object", {10, 0, 0}, -1, {}, 1, 16, {1}, 0},
        {"a target in another group", {0, 0, 0}, -1, {}, 7, 16, {}, 100000},
        {"a start node in another group", {}, 0, {}, 9, 16, {}, 100000},
        {"a start node outside the car nodes", {}, 12, {}, 5, 16, {}, 100000},
        {"a target node outside the car nodes", {}, 0, {}, 10, 16, {}, 100000},
        {"no node near the target", {0, 0, 0}, -1, {5000, 5000, 0}, -1, 16, {}, 100000},
        {"over the footpaths", {0, -5, 0}, -1, {}, 13, 16, {10, 11, 12, 13}, 30, GRAPH_PED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Route route = FindRoute(c.type, c.start, c.startNode, c.target, c.targetNode, c.maximum);
        EXPECT_EQ(route.Indices(), c.route);
        EXPECT_EQ(route.length, c.length);
        EXPECT_TRUE(AllUnreached()) << "every distance the search touched is reset";
    }
}

TEST_F(PathGraphQueriesTest, TheMoversLastTouchedObjectIsItsStart)
{
    Lay(FixtureCity());
    auto* mover = new CObject();
    ASSERT_NE(mover, nullptr);
    // Standing by the far road, whose object lies in another group...
    Route route = FindRoute(GRAPH_CAR, {110, 0, 0}, -1, {10, 0, 0}, -1, 16, mover);
    EXPECT_EQ(route.count, 0);
    // ...but last on the loop's first object, which holds the seed: the route is the seed alone,
    // its length counted from where the mover is.
    mover->lastCarTreadable = mGraph.made[0];
    route = FindRoute(GRAPH_CAR, {110, 0, 0}, -1, {10, 0, 0}, -1, 16, mover);
    EXPECT_EQ(route.Indices(), std::vector<int>{1});
    EXPECT_EQ(route.length, 100.0f);
    // Its footpath object is its own.
    route = FindRoute(GRAPH_PED, {0, 0, 0}, -1, {}, 10, 16, mover);
    EXPECT_EQ(route.Indices(), std::vector<int>{10});
    mover->lastPedTreadable = mGraph.made[6];
    route = FindRoute(GRAPH_PED, {0, -15, 0}, -1, {}, 10, 16, mover);
    EXPECT_EQ(route.Indices(), (std::vector<int>{15, 10}));
    delete mover;
}

TEST_F(PathGraphQueriesTest, TheSearchEndsWhereTheGraphCannotBeSearched)
{
    // A start that shares the target's group number but no link: the buckets run dry.
    Lay(FixtureCity());
    CPathGraph::sNodes[9].group = CPathGraph::sNodes[0].group;
    Route route = FindRoute(GRAPH_CAR, {}, 9, {}, 0);
    EXPECT_EQ(route.count, 0);
    EXPECT_EQ(route.length, 100000.0f);
    EXPECT_TRUE(AllUnreached());

    // Distances past 32765 are not reached.
    HandGraph::SetLength(6, 7, 20000);
    HandGraph::SetLength(7, 8, 20000);
    EXPECT_EQ(FindRoute(GRAPH_CAR, {}, 8, {}, 6).length, 100000.0f);
    EXPECT_EQ(FindRoute(GRAPH_CAR, {}, 7, {}, 6).length, 20000.0f);
    EXPECT_TRUE(AllUnreached());

    // A link of 512 or more takes its node round the buckets out of order: here the start is
    // reached through it before the shorter way lowers the node it came from, and the walk back
    // finds no neighbour whose distance accounts for the start's. It ends there.
    HandGraph graph;
    graph.nodes = {{0, 0, 0}, {600, 0, 0}, {45, 40, 0}, {610, 0, 0}};  // S, P, Q, X
    graph.carNodes = 4;
    graph.objects = {{0}, {1}, {2}, {3}};
    graph.links = {{0, 1, 600}, {0, 2, 90}, {2, 1, 50}, {1, 3, 10}};
    Relay(graph);
    route = FindRoute(GRAPH_CAR, {}, 3, {}, 0);
    EXPECT_EQ(route.count, 0);
    EXPECT_EQ(route.length, 610.0f);
    EXPECT_TRUE(AllUnreached());
    // From Q, reached in order, the route is whole.
    route = FindRoute(GRAPH_CAR, {}, 2, {}, 0);
    EXPECT_EQ(route.Indices(), std::vector<int>{0});
    EXPECT_EQ(route.length, 90.0f);
}

TEST_F(PathGraphQueriesTest, ShortRoutesAndPassedRouteNodes)
{
    Lay(FixtureCity());
    EXPECT_TRUE(CPathGraph::IsRouteShort(30, 0, 0, GRAPH_CAR, 0, 0, 0));
    EXPECT_FALSE(CPathGraph::IsRouteShort(110, 0, 0, GRAPH_CAR, 0, 0, 0)) << "another group";
    HandGraph::SetLength(4, 5, 200);
    HandGraph::SetLength(2, 3, 200);
    EXPECT_FALSE(CPathGraph::IsRouteShort(30, 10, 0, GRAPH_CAR, 0, 0, 0)) << "a route of 210";
    EXPECT_TRUE(CPathGraph::IsRouteShort(20, -15, 0, GRAPH_PED, 0, -5, 0));
    EXPECT_FALSE(CPathGraph::IsRouteShort(80, -15, 0, GRAPH_PED, 0, -5, 0)) << "no footpath within 50";

    struct Case
    {
        float x;
        int16_t count;
        int16_t left;
    };
    // A route n1 (10, 0), n2 (20, 0): the point between them has passed n1.
    for (const Case& c : {Case{13, 2, 1}, Case{7, 2, 2}, Case{10, 2, 2}, Case{13, 1, 1}}) {
        CPathNode* route[2] = {Node(1), Node(2)};
        int16_t count = c.count;
        CPathGraph::DropPassedRouteNode(c.x, 0, 99, route, &count);
        EXPECT_EQ(count, c.left) << c.x;
        EXPECT_EQ(route[0], c.left < c.count ? Node(2) : Node(1)) << c.x;
    }
}

TEST_F(PathGraphQueriesTest, AWandererTakesTheClearLinkMostAlongItsDirection)
{
    // A footpath star: the middle m and four points 10 away, north, east, south and west.
    HandGraph graph;
    graph.nodes = {{0, 0, 0}, {0, 10, 0}, {10, 0, 0}, {0, -10, 0}, {-10, 0, 0}};
    graph.carNodes = 0;
    graph.objects = {{0}, {1, 2, 3, 4}};
    graph.links = {{0, 1, 10}, {0, 2, 10}, {0, 3, 10}, {0, 4, 10}};
    Lay(graph);
    CPathNode* at = Node(0);
    struct Case
    {
        uint8_t direction;
        int next;
        uint8_t heading;
    };
    for (const Case& c : {Case{0, 1, 0}, Case{2, 2, 2}, Case{4, 3, 4}, Case{6, 4, 6}}) {
        CPathNode* next = nullptr;
        uint8_t heading = 99;
        CPathGraph::FindNextWanderNode(GRAPH_PED, 0.5f, 0.5f, 0, &at, &next, c.direction, &heading);
        EXPECT_EQ(next, Node(c.next)) << int(c.direction);
        EXPECT_EQ(heading, c.heading) << int(c.direction);
    }
    // Switched-off points are left out while the ped's own node is on; a tie goes to the later link.
    Node(1)->flags |= CPathNode::kSwitchedOff;
    Node(3)->flags |= CPathNode::kSwitchedOff;
    CPathNode* next = nullptr;
    uint8_t heading = 99;
    CPathGraph::FindNextWanderNode(GRAPH_PED, 0, 0, 0, &at, &next, 0, &heading);
    EXPECT_EQ(next, Node(4));
    EXPECT_EQ(heading, 6);
    // From a switched-off node, any.
    Node(0)->flags |= CPathNode::kSwitchedOff;
    CPathGraph::FindNextWanderNode(GRAPH_PED, 0, 0, 0, &at, &next, 0, &heading);
    EXPECT_EQ(next, Node(1));
    Node(0)->flags = Node(1)->flags = Node(3)->flags = 1;

    // A current node farther than the root of 7 away: the nearest object's nearest node instead.
    CPathNode* far = Node(1);
    CPathGraph::FindNextWanderNode(GRAPH_PED, 9, 1, 0, &far, &next, 0, &heading);
    EXPECT_EQ(next, Node(0)) << "from the east point, the middle lies west";
    EXPECT_EQ(heading, 6);

    // Walls between the middle and every point: the ped stays on its node, heading 0.
    for (const CVector& wall : {CVector(0, 5, 0), CVector(5, 0, 0), CVector(0, -5, 0), CVector(-5, 0, 0)})
        Place(kWallModel, wall);
    CPathGraph::FindNextWanderNode(GRAPH_PED, 0, 0, 0, &at, &next, 2, &heading);
    EXPECT_EQ(next, Node(0));
    EXPECT_EQ(heading, 0);
}

TEST_F(PathGraphQueriesTest, RandomCarNodesLieWhereALinkCrossesTheBand)
{
    Lay(FixtureCity());
    SeedRandomNumber(1234);
    CVector point;
    int32_t a = -1, b = -1;
    float fraction = -1;
    // Ahead along +x only the link n1-n2 crosses the circle of 15.
    ASSERT_TRUE(CPathGraph::FindRandomCarNodeInBand(0, 0, 1, 0, 15, 0.9f, true, &point, &a, &b, &fraction, false));
    EXPECT_EQ(std::minmax(a, b), std::minmax(1, 2));
    EXPECT_FLOAT_EQ(fraction, 0.5f);
    EXPECT_NEAR(point.x, 15.0f, 1e-4f);
    // Not ahead: the link n4-n5, at 15 from the middle.
    ASSERT_TRUE(CPathGraph::FindRandomCarNodeInBand(0, 0, 1, 0, 15, 0.9f, false, &point, &a, &b, &fraction, false));
    EXPECT_EQ(std::minmax(a, b), std::minmax(4, 5));
    EXPECT_NEAR(point.y, 10.0f, 1e-5f);
    EXPECT_NEAR(point.x, fraction * 30.0f, 1e-4f) << "along the link from n4";
    // Switched-off nodes only when allowed.
    Node(1)->flags |= CPathNode::kSwitchedOff;
    EXPECT_FALSE(CPathGraph::FindRandomCarNodeInBand(0, 0, 1, 0, 15, 0.9f, true, &point, &a, &b, &fraction, false));
    EXPECT_TRUE(CPathGraph::FindRandomCarNodeInBand(0, 0, 1, 0, 15, 0.9f, true, &point, &a, &b, &fraction, true));

    // Above 4096 car nodes every node can be drawn: here only the pairs from 4100 on cross the
    // circle.
    HandGraph many;
    for (int n = 0; n < CPathGraph::kMaxNodes; n++) {
        const bool near = n >= 4100;
        many.nodes.push_back(near ? CVector(n % 2 ? 20.0f : 5.0f, float(n - 4100) * 0.01f, 0)
                                  : CVector(5000.0f + float(n), 0, 0));
        if (n % 2)
            many.links.push_back({n - 1, n, 15});
    }
    many.carNodes = CPathGraph::kMaxNodes;
    Relay(many);
    ASSERT_TRUE(CPathGraph::FindRandomCarNodeInBand(0, 0, 1, 0, 10, 0.5f, true, &point, &a, &b, &fraction, false));
    EXPECT_GE(std::min(a, b), 4100);

    // No car nodes: nothing.
    CPathGraph::Init();
    EXPECT_FALSE(CPathGraph::FindRandomCarNodeInBand(0, 0, 1, 0, 10, 0.5f, true, &point, &a, &b, &fraction, false));
}

// What the spawn search asks the camera: everything is in view, or nothing.
bool gEverythingVisible = false;
const CMatrix* gAskedView = nullptr;
bool SeenByTest(const CVector&, float radius, const CMatrix* view)
{
    EXPECT_EQ(radius, 2.0f);
    gAskedView = view;
    return gEverythingVisible;
}

TEST_F(PathGraphQueriesTest, PedSpawnPointsLieOnTheGroundOfFootpathsInTheBandTheCameraAllows)
{
    HandGraph graph = FixtureCity();
    for (int n = 10; n < 16; n++)
        graph.nodes[size_t(n)].z = 1.0f;
    Lay(graph);
    CPathGraphLinks links;
    links.isSphereVisible = SeenByTest;
    CPathGraph::SetLinks(links);
    SeedRandomNumber(99);
    CVector point;
    int32_t a = -1, b = -1;
    float fraction = -1;
    // No ground under the footpaths yet: the point found is written, but refused.
    gEverythingVisible = true;
    EXPECT_FALSE(CPathGraph::FindPedSpawnPoint(10, -10, 0, 100, 0, 100, &point, &a, &b, &fraction, nullptr));
    EXPECT_GE(a, 10);

    Place(kGroundModel, CVector(0, 0, 0));
    const CMatrix view;
    for (int i = 0; i < 50; i++) {
        ASSERT_TRUE(CPathGraph::FindPedSpawnPoint(10, -10, 0, 100, 0, 100, &point, &a, &b, &fraction, &view));
        EXPECT_EQ(gAskedView, &view);
        EXPECT_EQ(point.z, 0.0f) << "on the ground";
        EXPECT_NE(std::minmax(a, b), std::minmax(11, 12)) << "never on a crossing";
        EXPECT_GE(fraction, 0.0f);
        EXPECT_LT(fraction, 1.0f);
    }
    // Seen, the point must lie in the visible band; hidden, in the hidden one.
    EXPECT_FALSE(CPathGraph::FindPedSpawnPoint(10, -10, 50, 60, 0, 100, &point, &a, &b, &fraction, nullptr));
    gEverythingVisible = false;
    EXPECT_TRUE(CPathGraph::FindPedSpawnPoint(10, -10, 50, 60, 0, 100, &point, &a, &b, &fraction, nullptr));
    EXPECT_EQ(gAskedView, nullptr);
    EXPECT_FALSE(CPathGraph::FindPedSpawnPoint(10, -10, 0, 100, 50, 60, &point, &a, &b, &fraction, nullptr));
    // Too far for the footpaths: nothing within the visible distance and 30.
    EXPECT_FALSE(CPathGraph::FindPedSpawnPoint(500, 500, 0, 100, 0, 1000, &point, &a, &b, &fraction, nullptr));
    // Every footpath switched off: nothing.
    for (int n = 10; n < 16; n++)
        Node(n)->flags |= CPathNode::kSwitchedOff;
    EXPECT_FALSE(CPathGraph::FindPedSpawnPoint(10, -10, 0, 100, 0, 100, &point, &a, &b, &fraction, nullptr));
}

TEST_F(PathGraphQueriesTest, HeadingsLaneSumsAndLinkTests)
{
    Lay(FixtureCity());
    EXPECT_FLOAT_EQ(CPathGraph::GetNodeHeading(0), -90.0f) << "toward n1, along +x";
    EXPECT_FLOAT_EQ(std::fabs(CPathGraph::GetNodeHeading(4)), 180.0f) << "toward n0, along -y";
    EXPECT_EQ(CPathGraph::GetNodeHeading(9), 0.0f) << "no links";
    EXPECT_EQ(CPathGraph::GetNodeHeading(-1), 0.0f);
    EXPECT_FLOAT_EQ(CPathGraph::HeadingFromNodeToward(0, 0, 100, true), 0.0f) << "n4, to the north";
    EXPECT_FLOAT_EQ(CPathGraph::HeadingFromNodeToward(0, 0, 100, false), -90.0f) << "n1, least toward it";
    EXPECT_EQ(CPathGraph::HeadingFromNodeToward(9, 0, 100, true), 0.0f);

    // A lane each way on every link of the loop, counted from both ends: 2 x 2 x 80 x 0.0004.
    EXPECT_NEAR(CPathGraph::SumLaneLengthNear(0, 0), 0.128f, 1e-5f);
    test::TraceCapture traces;
    CPathGraph::sRoadLinks[CPathGraph::sLinkRoadLinks[Node(0)->firstLink]].lanesA = -1;
    EXPECT_NEAR(CPathGraph::SumLaneLengthNear(0, 0), 0.128f - 2 * 2 * 10 * 0.0004f, 1e-5f);
    EXPECT_EQ(traces.Traces(), (std::vector<std::string>(2, "Link from object 1300 to 1300 (MIs)\n")));

    EXPECT_TRUE(CPathGraph::TestLinkBit0(Node(11), Node(12)));
    EXPECT_TRUE(CPathGraph::TestLinkBit0(Node(12), Node(11)));
    EXPECT_FALSE(CPathGraph::TestLinkBit0(Node(10), Node(11)));
    EXPECT_FALSE(CPathGraph::TestLinkBit0(Node(10), Node(12))) << "no link";
    EXPECT_FALSE(CPathGraph::TestLinkBit1(Node(11), Node(12)));
    CPathGraph::sLinkFlags[Node(11)->firstLink + 1] |= CPathGraph::kLinkCrossingLights;
    EXPECT_TRUE(CPathGraph::TestLinkBit1(Node(11), Node(12)));
}

TEST_F(PathGraphQueriesTest, ACarsLinkAheadOrBehindHasTrafficLights)
{
    Lay(FixtureCity());
    // The light stands on the link n1-n2.
    CPathGraph::sRoadLinks[CPathGraph::sLinkRoadLinks[Node(1)->firstLink + 1]].trafficLight = 1;
    auto* car = new CVehicle(VEHICLE_CREATION_TRAFFIC);
    ASSERT_NE(car, nullptr);
    struct Case
    {
        uint8_t status;
        int32_t at, ahead, from;
        bool lit;
    };
    const Case cases[] = {
        {2, 1, 2, 0, true},   // ahead
        {3, 2, 3, 1, true},   // behind
        {3, 2, 3, 0, false},  // none behind
        {2, 3, 5, 2, false},
        {0, 1, 2, 0, false},  // the player drives
        {4, 1, 2, 0, false},  // no driver
        {2, 0, 1, 0, false},  // node 0 stands for none
        {2, 1, 7, 2, true},   // no link to 7: behind
    };
    for (const Case& c : cases) {
        car->status = c.status;
        car->m_autoDriver.m_nAtNode = c.at;
        car->m_autoDriver.m_nAheadNode = c.ahead;
        car->m_autoDriver.m_nFromNode = c.from;
        EXPECT_EQ(CPathGraph::CarLinkHasTrafficLight(car), c.lit)
            << int(c.status) << ": " << c.from << " " << c.at << " " << c.ahead;
    }
    delete car;
}

TEST_F(PathGraphQueriesTest, SwitchingARoadReachesItsJunctionsAndNoFurther)
{
    // A T of roads: r0-r1-r2-J along x, J-r3-r4 on to the east, J-r5 to the north.
    HandGraph graph;
    graph.nodes = {{0, 0, 0}, {10, 0, 0}, {20, 0, 0}, {30, 0, 0}, {40, 0, 0}, {50, 0, 0}, {30, 10, 0}};
    graph.carNodes = 7;
    graph.objects = {{0, 1, 2}, {3}, {4, 5}, {6}};
    graph.links = {{0, 1, 10}, {1, 2, 10}, {2, 3, 10}, {3, 4, 10}, {4, 5, 10}, {3, 6, 10}};
    Lay(graph);
    const auto offNodes = [](uint8_t bit) {
        std::vector<int> off;
        for (int n = 0; n < CPathGraph::sNumNodes; n++) {
            if (CPathGraph::sNodes[n].flags & bit)
                off.push_back(n);
        }
        return off;
    };
    const uint8_t kOff = CPathNode::kSwitchedOff;

    CPathGraph::SwitchNodeAndRoad(1, true);
    EXPECT_EQ(offNodes(kOff), (std::vector<int>{0, 1, 2}));
    CPathGraph::SwitchNodeAndRoad(3, true);
    EXPECT_EQ(offNodes(kOff), (std::vector<int>{0, 1, 2, 3})) << "the junction alone";
    CPathGraph::SwitchNodeAndRoad(0, false);
    EXPECT_EQ(offNodes(kOff), std::vector<int>{3});
    CPathGraph::SwitchCarNodesInBox(39, 41, -1, 1, -1, 1, true);
    EXPECT_EQ(offNodes(kOff), (std::vector<int>{3, 4, 5}));
    CPathGraph::SwitchCarNodesInBox(-100, 100, -100, 100, -1, 1, false);
    EXPECT_TRUE(offNodes(kOff).empty());

    // The angled area from (-1, -1) to (11, -1), 2 across it to the left: r0 and r1, and so r2.
    CPathGraph::SwitchNodesInAngledArea(-1, -1, 1, 11, -1, -1, 2, true, false);
    EXPECT_EQ(offNodes(kOff), (std::vector<int>{0, 1, 2}));
    CPathGraph::SwitchNodesInAngledArea(-1, -1, -1, 11, -1, 1, 2, true, true);
    EXPECT_TRUE(offNodes(kOff).empty()) << "on again";
    // Round the junction only: the junction alone.
    CPathGraph::SwitchNodesInAngledArea(29, 1, -1, 29, -1, 1, 2, true, false);
    EXPECT_EQ(offNodes(kOff), std::vector<int>{3});
    CPathGraph::SwitchNodesInAngledArea(29, 1, -1, 29, -1, 1, 2, false, true);
    EXPECT_EQ(offNodes(kOff), std::vector<int>{3}) << "footpaths only";

    // Off at the start of a game, the same way.
    CPathGraph::MarkCarNodesOffAtStartInBox(49, 51, -1, 1, -1, 1);
    EXPECT_EQ(offNodes(CPathNode::kStartOff), (std::vector<int>{4, 5}));
    CPathGraph::MarkNodeAndRoadOffAtStart(6);
    EXPECT_EQ(offNodes(CPathNode::kStartOff), (std::vector<int>{4, 5, 6}));
    CPathGraph::MarkPedNodesOffAtStartInBox(-100, 100, -100, 100, -1, 1);
    EXPECT_EQ(offNodes(CPathNode::kStartOff), (std::vector<int>{4, 5, 6}));
    CPathGraph::SwitchNodeAndRoad(-1, true);
    CPathGraph::SwitchNodeAndRoad(7, true);
}

TEST_F(PathGraphQueriesTest, TheSaveBlockKeepsBothSwitchBitsOfEveryNode)
{
    CPathGraph::sNumNodes = CPathGraph::kMaxNodes;
    CPathGraph::sNumCarNodes = CPathGraph::kMaxNodes;
    for (int n = 0; n < CPathGraph::kMaxNodes; n++)
        CPathGraph::sNodes[n].flags = 1;
    Node(0)->flags |= CPathNode::kSwitchedOff;
    Node(9)->flags |= CPathNode::kStartOff;
    Node(4929)->flags |= CPathNode::kSwitchedOff | CPathNode::kStartOff;
    ASSERT_EQ(CPathGraph::SaveBlockSize(), 2u * 617u);
    std::vector<uint8_t> block(1300, 0xEE);
    uint32_t length = 0;
    EXPECT_FALSE(CPathGraph::Save(block.data(), 1233, length));
    EXPECT_EQ(length, 0u);
    EXPECT_EQ(block[0], 0xEE);
    ASSERT_TRUE(CPathGraph::Save(block.data(), uint32_t(block.size()), length));
    ASSERT_EQ(length, 1234u);
    EXPECT_EQ(block[0], 0x01);
    EXPECT_EQ(block[616], 0x02);  // node 4929: byte 616, bit 1; the bits past it 0
    EXPECT_EQ(block[617], 0x00);
    EXPECT_EQ(block[617 + 1], 0x02);
    EXPECT_EQ(block[617 + 616], 0x02);
    EXPECT_EQ(std::count(block.begin(), block.begin() + 1234, 0), 1234 - 4);
    EXPECT_EQ(block[1234], 0xEE);

    for (int n = 0; n < CPathGraph::kMaxNodes; n++)
        CPathGraph::sNodes[n].flags = 1 | CPathNode::kDeadEnd;
    ASSERT_TRUE(CPathGraph::Load(block.data(), length));
    EXPECT_EQ(Node(0)->flags, 1 | CPathNode::kDeadEnd | CPathNode::kSwitchedOff);
    EXPECT_EQ(Node(9)->flags, 1 | CPathNode::kDeadEnd | CPathNode::kStartOff);
    EXPECT_EQ(Node(4929)->flags, 1 | CPathNode::kDeadEnd | CPathNode::kSwitchedOff | CPathNode::kStartOff);
    EXPECT_EQ(Node(1)->flags, 1 | CPathNode::kDeadEnd);

    // A block of another size, as a save of other map data would hold, is refused.
    test::TraceCapture traces;
    Node(0)->flags = 1;
    EXPECT_FALSE(CPathGraph::Load(block.data(), 1233));
    EXPECT_FALSE(CPathGraph::Load(block.data(), 1235));
    EXPECT_FALSE(CPathGraph::Load(nullptr, 1234));
    EXPECT_EQ(Node(0)->flags, 1);
    EXPECT_TRUE(traces.HasTrace("Path graph block of 1233 bytes does not fit 4930 nodes (1234 bytes); not loaded"));

    // Three nodes from bytes written by hand: node 1 switched off, nodes 0 and 2 off at the start.
    CPathGraph::sNumNodes = CPathGraph::sNumCarNodes = 3;
    const uint8_t bytes[] = {0x02, 0x05};
    ASSERT_TRUE(CPathGraph::Load(bytes, sizeof(bytes)));
    EXPECT_EQ(Node(0)->flags, 1 | CPathNode::kStartOff);
    EXPECT_EQ(Node(1)->flags, 1 | CPathNode::kDeadEnd | CPathNode::kSwitchedOff);
    EXPECT_EQ(Node(2)->flags, 1 | CPathNode::kDeadEnd | CPathNode::kStartOff);
}

}  // namespace
