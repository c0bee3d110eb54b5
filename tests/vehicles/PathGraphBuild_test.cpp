// The path graph's build: placed road pieces whose models carry path entries become car and ped
// nodes, joined where their connection points meet, with road-link records, lane counts, dead
// ends, road-block sites and flood-fill groups; isolated footpath nodes go; bad entries and full
// tables are refused with a trace and the build keeps what fits.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "support/TraceCapture.h"
#include "support/WorldScope.h"
#include "vehicles/PathGraph.h"
#include "vehicles/PathGraphLinkTest.h"
#include "world/Treadable.h"

namespace {

using test::LinkBetween;

constexpr float kQuarterTurn = 1.5707963f;

// A path entry as a test writes it: the position in units.
struct Entry
{
    uint8_t type = 0;
    int8_t next = -1;
    CVector position;
    int8_t lanesA = 0;
    int8_t lanesB = 0;
    bool crossing = false;
};

constexpr uint8_t kNone = PATH_ENTRY_NONE;
constexpr uint8_t kExternal = PATH_ENTRY_EXTERNAL;
constexpr uint8_t kInternal = PATH_ENTRY_INTERNAL;

int16_t Sixteenths(float units)
{
    return static_cast<int16_t>(units * 16.0f);
}

void CarModel(int16_t model, const std::vector<Entry>& entries)
{
    for (size_t k = 0; k < entries.size(); k++) {
        const Entry& e = entries[k];
        CPathGraph::StoreCarPathEntry(model, int16_t(k), e.type, e.next, Sixteenths(e.position.x),
                                      Sixteenths(e.position.y), Sixteenths(e.position.z), e.lanesA, e.lanesB);
    }
}

void PedModel(int16_t model, const std::vector<Entry>& entries)
{
    for (size_t k = 0; k < entries.size(); k++) {
        const Entry& e = entries[k];
        CPathGraph::StorePedPathEntry(model, int16_t(k), e.type, e.next, Sixteenths(e.position.x),
                                      Sixteenths(e.position.y), Sixteenths(e.position.z), e.crossing);
    }
}

// Models of the fixture city (ids below 4500).
constexpr int16_t kStraight = 1200;      // one node between two ends 10 away along y, a lane each way
constexpr int16_t kStraightX = 1201;     // the same along x
constexpr int16_t kWide = 1202;          // the straight with two lanes each way
constexpr int16_t kOneWay = 1203;        // the straight with no lane one way and two the other
constexpr int16_t kCross = 1204;         // a junction: one node, four ends 5 away
constexpr int16_t kChain = 1205;         // four nodes in a row along y, ends at +-20 (two lanes north)
constexpr int16_t kLoop = 1206;          // three nodes in a closed loop, no ends
constexpr int16_t kNorthward = 1207;     // the straight with two lanes north, one south
constexpr int16_t kPedPair = 1210;       // two footpath nodes 4 apart, their link a crossing
constexpr int16_t kPedSingle = 1211;     // one footpath node and nothing else

void DeclareModels()
{
    const auto straight = [](int16_t model, CVector end, int8_t a, int8_t b) {
        CarModel(model, {{kInternal, -1, {0, 0, 0}}, {kExternal, 0, -1.0f * end, a, b}, {kExternal, 0, end, a, b}});
    };
    straight(kStraight, {0, 10, 0}, 1, 1);
    straight(kStraightX, {10, 0, 0}, 1, 1);
    straight(kWide, {0, 10, 0}, 2, 2);
    straight(kOneWay, {0, 10, 0}, 0, 2);
    // Two lanes toward +y: the first count goes along the direction from the far end.
    CarModel(kNorthward, {{kInternal, -1, {0, 0, 0}}, {kExternal, 0, {0, -10, 0}, 2, 1}, {kExternal, 0, {0, 10, 0}, 1, 2}});
    CarModel(kCross, {{kInternal, -1, {0, 0, 0}},
                      {kExternal, 0, {-5, 0, 0}, 1, 1},
                      {kExternal, 0, {5, 0, 0}, 1, 1},
                      {kExternal, 0, {0, -5, 0}, 1, 1},
                      {kExternal, 0, {0, 5, 0}, 1, 1}});
    CarModel(kChain, {{kInternal, 1, {0, -15, 0}},
                      {kInternal, 2, {0, -5, 0}},
                      {kInternal, 3, {0, 5, 0}},
                      {kInternal, -1, {0, 15, 0}},
                      {kExternal, 0, {0, -20, 0}, 2, 1},
                      {kExternal, 3, {0, 20, 0}, 1, 2}});
    CarModel(kLoop, {{kInternal, 1, {0, 0, 0}}, {kInternal, 2, {4, 0, 0}}, {kInternal, 0, {2, 3, 0}}});
    PedModel(kPedPair, {{kInternal, 1, {-2, 0, 0}, 0, 0, true}, {kInternal, -1, {2, 0, 0}}});
    PedModel(kPedSingle, {{kInternal, -1, {0, 0, 0}}});
}

class PathGraphBuildTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mWorld.Started());
        CPathGraph::Init();
        CPathGraph::AllocateModelPathTables(4500);
        DeclareModels();
    }

    void TearDown() override
    {
        for (CTreadable* object : mObjects)
            delete object;
        CPathGraph::Shutdown();
    }

    // A road piece of the model at the point, turned about z, in the path objects.
    CTreadable* Place(int16_t model, float x, float y, float turn = 0.0f)
    {
        auto* object = new CTreadable();
        EXPECT_NE(object, nullptr);
        if (!object)
            return nullptr;
        object->modelIndex = model;
        object->matrix.SetRotateZ(turn);
        object->matrix.position = CVector(x, y, 0.0f);
        CPathGraph::RegisterPathObject(object);
        mObjects.push_back(object);
        return object;
    }

    static void Build() { CPathGraph::PreparePathData(); }

    static const CRoadLink& RecordOf(int32_t link) { return CPathGraph::sRoadLinks[CPathGraph::sLinkRoadLinks[link]]; }

    // Every link has its way back, with its road-link record where cars drive.
    static void ExpectLinksBothWays(int32_t first, int32_t end, bool cars)
    {
        for (int32_t n = first; n < end; n++) {
            const CPathNode& node = CPathGraph::sNodes[n];
            for (int32_t l = node.firstLink; l < node.firstLink + node.linkCount; l++) {
                const int32_t back = LinkBetween(CPathGraph::sLinkTargets[l], n);
                ASSERT_GE(back, 0) << n << " to " << CPathGraph::sLinkTargets[l];
                if (cars) {
                    ASSERT_GE(CPathGraph::sLinkRoadLinks[l], 0);
                    ASSERT_LT(CPathGraph::sLinkRoadLinks[l], CPathGraph::sNumRoadLinks);
                    EXPECT_EQ(CPathGraph::sLinkRoadLinks[l], CPathGraph::sLinkRoadLinks[back]);
                }
            }
        }
    }

    test::WorldScope mWorld;
    std::vector<CTreadable*> mObjects;
};

TEST_F(PathGraphBuildTest, ConnectionPointsJoinCloserThanOneUnitInBothAxes)
{
    struct Case
    {
        float dx, dy;
        bool joined;
    };
    const Case cases[] = {{0, 0, true}, {0.9f, 0.9f, true}, {-0.99f, 0.5f, true},
                          {1.0f, 0, false}, {0, 1.0f, false}, {-1.0f, -0.2f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.dx) + ", " + std::to_string(c.dy));
        Place(kStraight, 0, 0);
        Place(kStraight, c.dx, 20 + c.dy);
        Build();
        ASSERT_EQ(CPathGraph::sNumCarNodes, 2);
        const int32_t link = LinkBetween(0, 1);
        EXPECT_EQ(link >= 0, c.joined);
        // An end without a partner stays an open connection point, which adds nothing.
        EXPECT_EQ(CPathGraph::sNodes[0].linkCount, c.joined ? 1 : 0);
        EXPECT_EQ(CPathGraph::sNumRoadLinks, c.joined ? 1 : 0);
        EXPECT_EQ(CPathGraph::sNumGroups[GRAPH_CAR], c.joined ? 1 : 2);
        if (c.joined) {
            const float length = std::sqrt(c.dx * c.dx + (20 + c.dy) * (20 + c.dy));
            EXPECT_EQ(CPathGraph::sLinkLengths[link], int16_t(length));
            // The record lies between the two ends and points from the first node to the second.
            const CRoadLink& record = RecordOf(link);
            EXPECT_NEAR(record.x, c.dx * 0.5f, 1e-5f);
            EXPECT_NEAR(record.y, 10 + c.dy * 0.5f, 1e-5f);
            EXPECT_NEAR(record.directionX, -c.dx / length, 1e-5f);
            EXPECT_NEAR(record.directionY, -(20 + c.dy) / length, 1e-5f);
            EXPECT_EQ(record.node, 0);
            EXPECT_EQ(record.lanesA, 1);
            EXPECT_EQ(record.lanesB, 1);
        }
        TearDown();
        mObjects.clear();
        SetUp();
    }

    // Turned pieces carry their ends round with them: two straights turned to run along x.
    Place(kStraight, 0, 0, kQuarterTurn);
    Place(kStraight, 20, 0, kQuarterTurn);
    Build();
    EXPECT_GE(LinkBetween(0, 1), 0);
    EXPECT_NEAR(RecordOf(LinkBetween(0, 1)).x, 10.0f, 1e-4f);
}

TEST_F(PathGraphBuildTest, RoadBlockSitesAreSinglePiecesOfFourLanesOrEveryEighthPiece)
{
    for (int i = 0; i < 13; i++) {
        const int16_t model = i == 6 ? kWide : i == 7 ? kCross : i == 12 ? kStraightX : kStraight;
        Place(model, 100.0f * i, 0);
    }
    CPathGraph::sRoadBlockFlags[7] = CPathGraph::kRoadBlockAlongX;  // not a site: left as it is
    CPathGraph::sRoadBlockFlags[4] = CPathGraph::kRoadBlockAlongX;  // a site along y: cleared
    Build();
    for (int i = 0; i < 13; i++) {
        const uint8_t expected = i == 4 || i == 6 ? CPathGraph::kRoadBlockSite
                                 : i == 12        ? CPathGraph::kRoadBlockSite | CPathGraph::kRoadBlockAlongX
                                 : i == 7         ? CPathGraph::kRoadBlockAlongX
                                                  : 0;
        EXPECT_EQ(CPathGraph::sRoadBlockFlags[i], expected) << i;
    }
}

TEST_F(PathGraphBuildTest, AOneWayEndMeetingATwoWayEndGivesTheJointItsCountsCrossed)
{
    struct Case
    {
        int16_t first, second;
        int8_t lanesA, lanesB;
    };
    const Case cases[] = {
        {kStraight, kOneWay, 2, 0},  // the one-way counts, crossed over
        {kOneWay, kStraight, 0, 2},  // the first end's counts stay
        {kStraight, kWide, 1, 1},    // two-way meeting two-way: the first end's
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.first) + " then " + std::to_string(c.second));
        Place(c.first, 0, 0);
        Place(c.second, 0, 20);
        Build();
        const int32_t link = LinkBetween(0, 1);
        ASSERT_GE(link, 0);
        EXPECT_EQ(RecordOf(link).lanesA, c.lanesA);
        EXPECT_EQ(RecordOf(link).lanesB, c.lanesB);
        TearDown();
        mObjects.clear();
        SetUp();
    }
}

TEST_F(PathGraphBuildTest, MidpointRecordsTakeTheirLanesFromTheRecordsBesideThem)
{
    Place(kChain, 0, 0);         // nodes 0..3 from south to north
    Place(kNorthward, 0, -30);  // node 4
    Place(kNorthward, 0, 30);   // node 5
    Place(kLoop, 200, 0);       // nodes 6..8, nothing to take from
    Build();
    ASSERT_EQ(CPathGraph::sNumCarNodes, 9);
    // The three records inside the chain and its two joints: two lanes north, one south.
    for (const auto& [a, b] : {std::pair{0, 4}, {0, 1}, {1, 2}, {2, 3}, {3, 5}}) {
        const int32_t link = LinkBetween(a, b);
        ASSERT_GE(link, 0) << a << "-" << b;
        const CRoadLink& record = RecordOf(link);
        ASSERT_NE(record.directionY, 0.0f);
        EXPECT_EQ(record.directionY > 0 ? record.lanesA : record.lanesB, 2) << a << "-" << b;
        EXPECT_EQ(record.directionY > 0 ? record.lanesB : record.lanesA, 1) << a << "-" << b;
    }
    // The loop's records stay undetermined through the passes and end with a lane each way.
    for (const auto& [a, b] : {std::pair{6, 7}, {7, 8}, {8, 6}}) {
        const int32_t link = LinkBetween(a, b);
        ASSERT_GE(link, 0) << a << "-" << b;
        EXPECT_EQ(RecordOf(link).lanesA, 1);
        EXPECT_EQ(RecordOf(link).lanesB, 1);
    }
    EXPECT_EQ(CPathGraph::sNumRoadLinks, 8);
    ExpectLinksBothWays(0, CPathGraph::sNumCarNodes, true);
}

TEST_F(PathGraphBuildTest, ACulDeSacIsADeadEndBackToItsJunction)
{
    // A square of four junctions and four straights, and two straights off its south-west
    // junction that end in nothing.
    Place(kCross, 0, 0);     // 0
    Place(kCross, 30, 0);    // 1
    Place(kCross, 30, 30);   // 2
    Place(kCross, 0, 30);    // 3
    Place(kStraightX, 15, 0);   // 4
    Place(kStraightX, 15, 30);  // 5
    Place(kStraight, 0, 15);    // 6
    Place(kStraight, 30, 15);   // 7
    Place(kStraight, 0, -15);   // 8
    Place(kStraight, 0, -35);   // 9
    Build();
    ASSERT_EQ(CPathGraph::sNumCarNodes, 10);
    EXPECT_EQ(CPathGraph::sNodes[0].linkCount, 3);
    for (int32_t n = 0; n < 10; n++)
        EXPECT_EQ(bool(CPathGraph::sNodes[n].flags & CPathNode::kDeadEnd), n >= 8) << n;
    EXPECT_EQ(CPathGraph::sNumGroups[GRAPH_CAR], 1);
}

TEST_F(PathGraphBuildTest, AFootpathNodeWithoutLinksGoesAndTheLaterNodesMoveDown)
{
    Place(kStraight, 0, 200);               // car node 0
    CTreadable* first = Place(kPedPair, 0, 0);     // ped nodes 1, 2
    CTreadable* lone = Place(kPedSingle, 50, 0);   // 3, removed
    CTreadable* last = Place(kPedPair, 100, 0);    // 4, 5, then 3, 4
    test::TraceCapture traces;
    Build();
    ASSERT_EQ(CPathGraph::sNumCarNodes, 1);
    ASSERT_EQ(CPathGraph::sNumPedNodes, 4);
    EXPECT_EQ(first->pedPathNodes[0], 1);
    EXPECT_EQ(first->pedPathNodes[1], 2);
    EXPECT_TRUE(std::all_of(lone->pedPathNodes, lone->pedPathNodes + 12, [](int16_t s) { return s == -1; }));
    EXPECT_EQ(last->pedPathNodes[0], 3);
    EXPECT_EQ(last->pedPathNodes[1], 4);
    EXPECT_EQ(last->pedPathNodes[2], -1);
    EXPECT_EQ(CPathGraph::sNodes[3].position, CVector(98, 0, 0));
    EXPECT_EQ(CPathGraph::sNodes[4].position, CVector(102, 0, 0));
    EXPECT_EQ(CPathGraph::sNodes[3].objectIndex, 3);
    ExpectLinksBothWays(1, 5, false);
    EXPECT_GE(LinkBetween(3, 4), 0);
    // The first entry is a crossing and names the second: the link is one both ways.
    EXPECT_EQ(CPathGraph::sLinkFlags[LinkBetween(1, 2)], CPathGraph::kLinkCrossing);
    EXPECT_EQ(CPathGraph::sLinkFlags[LinkBetween(2, 1)], CPathGraph::kLinkCrossing);
    EXPECT_EQ(CPathGraph::sNumGroups[GRAPH_PED], 2);
    for (const std::string& trace : traces.Traces())
        EXPECT_EQ(trace.find("Single ped node"), std::string::npos) << trace;
}

TEST_F(PathGraphBuildTest, EntriesAtTheSameXAndYAreReportedAndBothBecomeNodes)
{
    test::TraceCapture traces;
    CarModel(1220, {{kInternal, -1, {1, 2, 0}}, {kInternal, -1, {1, 2, 5}}});
    EXPECT_EQ(traces.Traces(),
              (std::vector<std::string>{
                  "Several car nodes on one road segment have identical coordinates (16==16 && 32==32)\n",
                  "Modelindex of cullprit: 1220\n\n"}));
    Place(1220, 0, 0);
    Build();
    ASSERT_EQ(CPathGraph::sNumCarNodes, 2);
    EXPECT_EQ(CPathGraph::sNodes[0].position, CVector(1, 2, 0));
    EXPECT_EQ(CPathGraph::sNodes[1].position, CVector(1, 2, 5));
}

TEST_F(PathGraphBuildTest, BadNextValuesJoinNothingTheyCannotName)
{
    struct Case
    {
        const char* what;
        std::vector<Entry> entries;  // of the piece whose end at (0, 10) meets the straight's
        bool joined;
    };
    const Case cases[] = {
        {"an end's next past 11, named by the node", {{kInternal, 1, {0, 0, 0}}, {kExternal, 100, {0, 10, 0}, 1, 1}}, true},
        {"an end's next below -1, named by the node", {{kInternal, 1, {0, 0, 0}}, {kExternal, -7, {0, 10, 0}, 1, 1}}, true},
        {"an end that nothing names", {{kInternal, -1, {0, 0, 0}}, {kExternal, -1, {0, 10, 0}, 1, 1}}, false},
        {"an end that names an empty entry", {{kInternal, -1, {0, 0, 0}}, {kExternal, 5, {0, 10, 0}, 1, 1}}, false},
        {"an end that names another end", {{kInternal, -1, {0, 0, 0}}, {kExternal, 2, {0, 10, 0}, 1, 1},
                                           {kExternal, 0, {0, -10, 0}, 1, 1}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CarModel(1221, c.entries);
        Place(1221, 0, 0);
        Place(kStraight, 0, 20);
        Build();
        ASSERT_EQ(CPathGraph::sNumCarNodes, 2);
        EXPECT_EQ(CPathGraph::sNodes[1].linkCount, c.joined ? 1 : 0);
        TearDown();
        mObjects.clear();
        SetUp();
    }
    // Two nodes whose nexts lie outside 0..11 are not linked.
    CarModel(1222, {{kInternal, 20, {0, 0, 0}}, {kInternal, -128, {0, 5, 0}}});
    Place(1222, 0, 0);
    Build();
    ASSERT_EQ(CPathGraph::sNumCarNodes, 2);
    EXPECT_EQ(CPathGraph::sNumLinks, 0);
}

TEST_F(PathGraphBuildTest, EntriesOutsideTheTablesAreRefused)
{
    test::TraceCapture traces;
    CPathGraph::StoreCarPathEntry(4500, 0, kInternal, -1, 0, 0, 0, 1, 1);
    CPathGraph::StorePedPathEntry(-1, 0, kInternal, -1, 0, 0, 0, false);
    CPathGraph::StoreCarPathEntry(1230, 12, kInternal, -1, 0, 0, 0, 1, 1);
    CPathGraph::StorePedPathEntry(1230, -1, kInternal, -1, 0, 0, 0, false);
    EXPECT_EQ(traces.Traces(),
              (std::vector<std::string>{"car path entry 0 of model 4500 lies outside the path tables; refused",
                                        "ped path entry 0 of model -1 lies outside the path tables; refused",
                                        "car path entry 12 of model 1230 lies outside the path tables; refused",
                                        "ped path entry -1 of model 1230 lies outside the path tables; refused"}));
    EXPECT_EQ(CPathGraph::GetCarPathEntry(4500, 0), nullptr);
    EXPECT_EQ(CPathGraph::GetCarPathEntry(1230, 12), nullptr);
    EXPECT_EQ(CPathGraph::GetCarPathEntry(1230, 11)->type, kNone);
    // Without tables nothing is stored.
    CPathGraph::Shutdown();
    traces.Clear();
    CPathGraph::StoreCarPathEntry(1230, 0, kInternal, -1, 0, 0, 0, 1, 1);
    EXPECT_EQ(traces.Traces().size(), 1u);
    EXPECT_EQ(CPathGraph::GetCarPathEntry(1230, 0), nullptr);
}

TEST_F(PathGraphBuildTest, ThePreparationReportsIllegalBlocksThenFreesTheTables)
{
    CarModel(1231, {{kInternal, 1, {0, 0, 0}},
                    {kInternal, -1, {0, 5, 0}},
                    {kExternal, 0, {0, -10, 0}, 1, 1},
                    {kExternal, 1, {0, 10, 0}, 1, 1},
                    {kExternal, 1, {10, 10, 0}, 1, 1}});
    CarModel(1232, {{kInternal, -1, {0, 0, 0}}, {kExternal, 0, {0, 10, 0}, -1, 0}, {kExternal, 0, {0, -10, 0}, 0, 0}});
    Place(1231, 0, 0);
    test::TraceCapture traces;
    Build();
    EXPECT_EQ(traces.Traces(),
              (std::vector<std::string>{"PreparePathData\n",
                                        // the fixture's closed loop of three nodes
                                        "ILLEGAL BLOCK. MORE THAN 1 INTERNALS AND NOT 2 EXTERNALS (Modelindex:1206)\n",
                                        "ILLEGAL BLOCK. MORE THAN 1 INTERNALS AND NOT 2 EXTERNALS (Modelindex:1231)\n",
                                        "ILLEGAL BLOCK. NEGATIVE NUMBER OF LANES (Obj:1 MI:1232)\n",
                                        "ILLEGAL BLOCK. NO LANES IN NODE (Obj:1 MI:1232)\n",
                                        "ILLEGAL BLOCK. NO LANES IN NODE (Obj:2 MI:1232)\n",
                                        "GraphType:0. FloodFill groups:1\n", "GraphType:1. FloodFill groups:0\n",
                                        "Done with PreparePathData\n"}));
    EXPECT_EQ(CPathGraph::sNumCarNodes, 2);
    EXPECT_EQ(CPathGraph::GetCarPathEntry(1231, 0), nullptr);

    // Without tables a second preparation builds nothing and keeps the graph.
    traces.Clear();
    Build();
    EXPECT_EQ(traces.Traces(), (std::vector<std::string>{"PreparePathData\n", "Done with PreparePathData\n"}));
    EXPECT_EQ(CPathGraph::sNumCarNodes, 2);
}

TEST_F(PathGraphBuildTest, ARebuildClearsTheRoadsSwitchesAndKeepsTheFootpaths)
{
    const auto build = [this]() {
        Place(kStraight, 0, 0);
        Place(kStraight, 0, 40);  // no partner: not a road-block site either
        Place(kPedPair, 0, 100);
        Build();
    };
    build();
    ASSERT_EQ(CPathGraph::sNumNodes, 4);
    CPathGraph::sNodes[0].flags |= CPathNode::kSwitchedOff | CPathNode::kStartOff;
    CPathGraph::sNodes[2].flags |= CPathNode::kSwitchedOff | CPathNode::kStartOff;
    CPathGraph::sRoadBlockFlags[1] = CPathGraph::kRoadBlockAlongX;

    // A map reload: the graph's Init keeps the flags, and the map is read again.
    for (CTreadable* object : mObjects)
        delete object;
    mObjects.clear();
    CPathGraph::Init();
    EXPECT_TRUE(CPathGraph::sNodes[0].flags & CPathNode::kSwitchedOff);
    CPathGraph::AllocateModelPathTables(4500);
    DeclareModels();
    build();
    ASSERT_EQ(CPathGraph::sNumNodes, 4);
    EXPECT_FALSE(CPathGraph::sNodes[0].flags & (CPathNode::kSwitchedOff | CPathNode::kStartOff));
    EXPECT_TRUE(CPathGraph::sNodes[2].flags & CPathNode::kSwitchedOff);
    EXPECT_TRUE(CPathGraph::sNodes[2].flags & CPathNode::kStartOff);
    EXPECT_EQ(CPathGraph::sRoadBlockFlags[1], CPathGraph::kRoadBlockAlongX);
}

TEST_F(PathGraphBuildTest, ADeadEndOfAnEarlierBuildIsNoneOnceItsRoadLeadsOn)
{
    Place(kStraight, 0, 0);
    Build();
    ASSERT_TRUE(CPathGraph::sNodes[0].flags & CPathNode::kDeadEnd);
    for (CTreadable* object : mObjects)
        delete object;
    mObjects.clear();
    CPathGraph::Init();
    CPathGraph::AllocateModelPathTables(4500);
    DeclareModels();
    Place(kLoop, 0, 0);
    Build();
    ASSERT_EQ(CPathGraph::sNumCarNodes, 3);
    for (int32_t n = 0; n < 3; n++)
        EXPECT_FALSE(CPathGraph::sNodes[n].flags & CPathNode::kDeadEnd) << n;
}

TEST_F(PathGraphBuildTest, GroupsNumberTheConnectedPartsOneByOne)
{
    Place(kStraight, 0, 0);
    Place(kStraight, 0, 20);
    Place(kStraight, 100, 0);
    Place(kStraight, 100, 20);
    Place(kStraight, 300, 0);  // alone
    test::TraceCapture traces;
    Build();
    EXPECT_EQ(CPathGraph::sNumGroups[GRAPH_CAR], 3);
    EXPECT_EQ(CPathGraph::sNodes[0].group, CPathGraph::sNodes[1].group);
    EXPECT_EQ(CPathGraph::sNodes[2].group, CPathGraph::sNodes[3].group);
    EXPECT_NE(CPathGraph::sNodes[0].group, CPathGraph::sNodes[2].group);
    EXPECT_EQ(CPathGraph::sNodes[4].group, 3);
    EXPECT_TRUE(traces.HasTrace("Single car node: 300.000000 0.000000 0.000000 (1200)\n"));
    EXPECT_TRUE(traces.HasTrace("GraphType:0. FloodFill groups:3\n"));
}

// Data past a capacity: the build traces the table, refuses the rest and keeps what fits.
TEST_F(PathGraphBuildTest, FullTablesRefuseTheRestAndTheBuildKeepsWhatFits)
{
    test::TraceCapture traces;
    const auto expectFull = [&](int capacity) {
        EXPECT_TRUE(traces.HasTrace("Size of this thing:" + std::to_string(capacity) + " needs increasing"));
    };
    const auto again = [&]() {
        TearDown();
        mObjects.clear();
        SetUp();
        traces.Clear();
    };

    // Nodes: 412 pieces of twelve unlinked nodes. Each node is a group of its own, numbered to
    // 4930 with no two alike.
    std::vector<Entry> twelve;
    for (int k = 0; k < 12; k++)
        twelve.push_back({kInternal, -1, {float(k), 0, 0}});
    CarModel(1240, twelve);
    for (int i = 0; i < 412; i++)
        Place(1240, 0, 10.0f * i);
    Build();
    EXPECT_EQ(CPathGraph::sNumNodes, CPathGraph::kMaxNodes);
    EXPECT_EQ(CPathGraph::sNumCarNodes, CPathGraph::kMaxNodes);
    expectFull(CPathGraph::kMaxNodes);
    EXPECT_EQ(CPathGraph::sNumGroups[GRAPH_CAR], CPathGraph::kMaxNodes);
    EXPECT_EQ(CPathGraph::sNodes[CPathGraph::kMaxNodes - 1].group, CPathGraph::kMaxNodes);
    EXPECT_TRUE(traces.HasTrace("NumNodes:4930 Accounted for:1500\n"));
    EXPECT_EQ(mObjects.back()->carPathNodes[0], -1);
    again();

    // Road-link records: a road of 1100 pieces of two nodes each, a record inside each and one at
    // each joint. Links without a record are refused on both sides.
    CarModel(1241, {{kInternal, 1, {0, -2, 0}},
                    {kInternal, -1, {0, 2, 0}},
                    {kExternal, 0, {0, -5, 0}, 1, 1},
                    {kExternal, 1, {0, 5, 0}, 1, 1}});
    for (int i = 0; i < 1100; i++)
        Place(1241, 0, 10.0f * i);
    Build();
    EXPECT_EQ(CPathGraph::sNumCarNodes, 2200);
    EXPECT_EQ(CPathGraph::sNumRoadLinks, CPathGraph::kMaxRoadLinks);
    expectFull(CPathGraph::kMaxRoadLinks);
    ExpectLinksBothWays(0, CPathGraph::sNumCarNodes, true);
    again();

    // Links: rings of ten footpath nodes joined end to end.
    std::vector<Entry> ring;
    for (int k = 0; k < 10; k++)
        ring.push_back({kInternal, int8_t((k + 1) % 10), {std::cos(k * 0.6283f), std::sin(k * 0.6283f) - 2.0f, 0}});
    ring.push_back({kExternal, 0, {0, -5, 0}});
    ring.push_back({kExternal, 5, {0, 5, 0}});
    PedModel(1242, ring);
    for (int i = 0; i < 493; i++)
        Place(1242, 0, 10.0f * i);
    Build();
    EXPECT_EQ(CPathGraph::sNumLinks, CPathGraph::kMaxLinks);
    expectFull(CPathGraph::kMaxLinks);
    // The nodes left without links by the full table are gone like any isolated node.
    EXPECT_GT(CPathGraph::sNumPedNodes, 4500);
    EXPECT_LT(CPathGraph::sNumPedNodes, 4930);
    for (int32_t n = 0; n < CPathGraph::sNumNodes; n++)
        ASSERT_GT(CPathGraph::sNodes[n].linkCount, 0) << n;
    again();

    // Connection points: pieces of one footpath node with eleven ends that meet nothing.
    std::vector<Entry> fan{{kInternal, -1, {0, 0, 0}}};
    for (int k = 1; k < 12; k++)
        fan.push_back({kExternal, 0, {float(k) * 2.0f, 5, 0}});
    PedModel(1243, fan);
    for (int i = 0; i < 370; i++)
        Place(1243, 0, 10.0f * i);
    Build();
    expectFull(CPathGraph::kMaxConnections);
    again();

    // Path objects.
    CTreadable* object = Place(kStraight, 0, 0);
    for (int i = 1; i < CPathGraph::kMaxPathObjects + 1; i++)
        CPathGraph::RegisterPathObject(object);
    EXPECT_EQ(CPathGraph::sNumPathObjects, CPathGraph::kMaxPathObjects);
    expectFull(CPathGraph::kMaxPathObjects);
}

}  // namespace
