// The restart points: registering them, choosing the nearest by map level, the override, the
// footpath node and the player's own place when there is no point, and the "RST" block.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "gameplay/Restart.h"
#include "support/RestartBlockWriter.h"
#include "support/TraceCapture.h"
#include "vehicles/PathGraph.h"
#include "world/ZoneSet.h"

namespace {

// Two map levels: the industrial one (1) west of x = 0 and the commercial one (2) east of it, up
// to 2000 either way; beyond them no level (0).
class RestartTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The restart points, zones and path nodes are static state shared by the whole process,
        // so each test has to start from a fresh set. The zone store is reset before the two zones
        // go in. The graph starts without nodes, which the test with neither point nor node relies
        // on.
        CZoneSet::Init();
        CZoneSet::CreateZone("IND_ZON", 0, -2000.0f, -2000.0f, -100.0f, 0.0f, 2000.0f, 100.0f, 1);
        CZoneSet::CreateZone("COM_ZON", 0, 0.0f, -2000.0f, -100.0f, 2000.0f, 2000.0f, 100.0f, 2);
        CPathGraph::Init();
        CRestart::Initialise();
    }

    void TearDown() override
    {
        CRestart::Shutdown();
        CPathGraph::Shutdown();
        CZoneSet::Shutdown();
    }

    // Hospitals at (-100, 0, 0) heading 90 in level 1 and (50, 0, 0) heading 180 in level 2; a
    // police station at (-300, 0, 0) heading 45 in level 1.
    static void RegisterTwoLevels()
    {
        // The order matters: the level 1 hospital takes slot 0 and the level 2 one slot 1, and the
        // block test expects them at those indexes.
        CRestart::AddHospitalRestartPoint(CVector(-100.0f, 0.0f, 0.0f), 90.0f);
        CRestart::AddHospitalRestartPoint(CVector(50.0f, 0.0f, 0.0f), 180.0f);
        CRestart::AddPoliceRestartPoint(CVector(-300.0f, 0.0f, 0.0f), 45.0f);
    }

    // Footpath nodes only, at the points.
    static void LayFootpathNodes(const std::vector<CVector>& points)
    {
        // With no car nodes, the footpath nodes start at index 0 and their count equals the total.
        // The arrays are filled directly, without building a graph from map data, so the points
        // must fit in sNodes.
        CPathGraph::sNumCarNodes = 0;
        CPathGraph::sNumPedNodes = static_cast<int32_t>(points.size());
        CPathGraph::sNumNodes = static_cast<int32_t>(points.size());
        for (size_t i = 0; i < points.size(); i++) {
            CPathGraph::sNodes[i].position = points[i];
            CPathGraph::sNodes[i].flags = 1;
        }
    }
};

TEST_F(RestartTest, ANinthPointOfEitherKindIsRefusedAndTheEightAreKept)
{
    test::TraceCapture traces;
    // The last pass, i = 8, offers the ninth point of each kind. Slot 7 must still hold the value
    // 7 from the pass before. An 8 there would mean that the refused point had overwritten the
    // last slot. Each refusal leaves one trace, hence two.
    for (int i = 0; i < 9; i++) {
        CRestart::AddHospitalRestartPoint(CVector(float(i), 0.0f, 0.0f), float(i));
        CRestart::AddPoliceRestartPoint(CVector(0.0f, float(i), 0.0f), float(i));
    }
    EXPECT_EQ(CRestart::numHospitalPoints, 8);
    EXPECT_EQ(CRestart::numPolicePoints, 8);
    EXPECT_FLOAT_EQ(CRestart::hospitalPoints[7].x, 7.0f);
    EXPECT_FLOAT_EQ(CRestart::policeHeadings[7], 7.0f);
    EXPECT_EQ(traces.Traces().size(), 2u);
}

TEST_F(RestartTest, TheNearestPointOfThePlayersLevelIsPreferredThenTheNearestOfAll)
{
    RegisterTwoLevels();
    struct Case
    {
        // Distances decide the cases. From x = -10 the level 1 hospital is 90 away and the level 2
        // one 60, so plain nearness would pick the wrong one. From x = 2500, outside both zones,
        // they are 2600 and 2450 away and the nearer is taken.
        const char* what;
        CVector position;
        uint8_t levelOverride;
        float x, heading;
    } cases[] = {
        {"level 2, the nearest there", CVector(10.0f, 0.0f, 0.0f), 0, 50.0f, 180.0f},
        {"level 1: its own hospital, though level 2's is nearer", CVector(-10.0f, 0.0f, 0.0f), 0, -100.0f, 90.0f},
        {"level 1 with level 2 preferred", CVector(-10.0f, 0.0f, 0.0f), 2, 50.0f, 180.0f},
        {"level 3 preferred, none there: the nearest of all", CVector(-90.0f, 0.0f, 0.0f), 3, -100.0f, 90.0f},
        {"in no level, none there: the nearest of all", CVector(2500.0f, 0.0f, 0.0f), 0, 50.0f, 180.0f},
    };
    for (const Case& c : cases) {
        // Zero leaves the choice to the level of the player's position. The field keeps its value
        // between calls, so it is set again for each case.
        CRestart::overrideHospitalLevel = c.levelOverride;
        CVector point;
        // No case expects a heading of -1, so a call that leaves the heading unwritten fails the
        // check.
        float heading = -1.0f;
        CRestart::NearestHospitalRestart(c.position, point, heading);
        EXPECT_FLOAT_EQ(point.x, c.x) << c.what;
        EXPECT_FLOAT_EQ(heading, c.heading) << c.what;
    }
    CVector point;
    float heading = 0.0f;
    // The player is in level 2 and the one police station is in level 1, 340 away. The search
    // falls back to the nearest of all, as it does for hospitals.
    CRestart::NearestPoliceRestart(CVector(40.0f, 0.0f, 0.0f), point, heading);
    EXPECT_FLOAT_EQ(point.x, -300.0f);
    EXPECT_FLOAT_EQ(heading, 45.0f);
}

TEST_F(RestartTest, TheOverrideIsTakenOnceByEitherKind)
{
    RegisterTwoLevels();
    CRestart::OverrideNextRestart(CVector(7.0f, 8.0f, 9.0f), 270.0f);
    CVector point;
    float heading = 0.0f;
    // The player stands exactly on the police station, so the override has to win over a point at
    // distance 0.
    CRestart::NearestPoliceRestart(CVector(-300.0f, 0.0f, 0.0f), point, heading);
    EXPECT_FLOAT_EQ(point.y, 8.0f);
    EXPECT_FLOAT_EQ(heading, 270.0f);
    // The query itself clears the flag. The same query again therefore gives the station at x =
    // -300.
    EXPECT_FALSE(CRestart::overrideNextRestart);
    CRestart::NearestPoliceRestart(CVector(-300.0f, 0.0f, 0.0f), point, heading);
    EXPECT_FLOAT_EQ(point.x, -300.0f);
}

TEST_F(RestartTest, WithoutAPointThePlayerComesBackAtTheNearestFootpathNodeFacingNorth)
{
    // From (10, 10, 0) the second node is about 22 away and the first about 490, so the choice
    // does not simply follow the order of the nodes.
    LayFootpathNodes({CVector(500.0f, 0.0f, 0.0f), CVector(20.0f, 30.0f, 1.0f)});
    test::TraceCapture traces;
    CVector point;
    float heading = 99.0f;
    CRestart::NearestHospitalRestart(CVector(10.0f, 10.0f, 0.0f), point, heading);
    EXPECT_FLOAT_EQ(point.x, 20.0f);
    EXPECT_FLOAT_EQ(point.y, 30.0f);
    EXPECT_FLOAT_EQ(heading, 0.0f);
    // The hospital trace gives the player's position and then the place chosen. The police trace
    // further down carries no coordinates.
    EXPECT_TRUE(traces.HasTrace("Couldn't find a hospital restart zone near the player 10.000000 10.000000 "
                                "0.000000->20.000000 30.000000 1.000000\n"));
    // Set back to 99, or the 0 left by the hospital query would satisfy the police check.
    heading = 99.0f;
    CRestart::NearestPoliceRestart(CVector(10.0f, 10.0f, 0.0f), point, heading);
    EXPECT_FLOAT_EQ(point.y, 30.0f);
    EXPECT_FLOAT_EQ(heading, 0.0f);
    EXPECT_TRUE(traces.HasTrace("Couldn't find a police restart zone near the player\n"));
}

TEST_F(RestartTest, PointsAllTooFarCountAsNone)
{
    // The point and the player are 3800 apart on both axes, about 5374 in a straight line, and
    // that is past the search's reach. A hospital 2450 away is still accepted in the test of the
    // nearest points. The node, about 141 away, is used instead.
    CRestart::AddHospitalRestartPoint(CVector(-1900.0f, 1900.0f, 0.0f), 90.0f);
    LayFootpathNodes({CVector(1800.0f, -1800.0f, 0.0f)});
    CVector point;
    float heading = 99.0f;
    CRestart::NearestHospitalRestart(CVector(1900.0f, -1900.0f, 0.0f), point, heading);
    EXPECT_FLOAT_EQ(point.x, 1800.0f);
    EXPECT_FLOAT_EQ(heading, 0.0f);
}

TEST_F(RestartTest, WithNeitherPointNorNodeThePlayerStaysWhereHeIs)
{
    // The last fallback copies the player's position to the output on all three axes and sets the
    // heading to 0.
    CVector point;
    float heading = 99.0f;
    CRestart::NearestHospitalRestart(CVector(12.0f, -34.0f, 5.0f), point, heading);
    EXPECT_FLOAT_EQ(point.x, 12.0f);
    EXPECT_FLOAT_EQ(point.y, -34.0f);
    EXPECT_FLOAT_EQ(point.z, 5.0f);
    EXPECT_FLOAT_EQ(heading, 0.0f);
    CRestart::NearestPoliceRestart(CVector(1.0f, 2.0f, 3.0f), point, heading);
    EXPECT_FLOAT_EQ(point.y, 2.0f);
}

// ---- the block ------------------------------------------------------------------------------------

std::vector<uint8_t> SavedBlock()
{
    // The buffer is 16 bytes longer than the block, so Save must report the block's own length and
    // not the buffer's. The 0xEE filling would show up in the comparisons if Save left a byte of
    // the block unwritten.
    std::vector<uint8_t> block(CRestart::kSaveBlockBytes + 16, 0xEE);
    uint32_t length = 0;
    // EXPECT and not ASSERT: a fatal assertion returns without a value, which does not compile in
    // a function that returns a vector.
    EXPECT_TRUE(CRestart::Save(block.data(), uint32_t(block.size()), length));
    EXPECT_EQ(length, CRestart::kSaveBlockBytes);
    block.resize(length);
    return block;
}

TEST_F(RestartTest, TheBlockIsWrittenAtItsOffsetsAndReadBack)
{
    RegisterTwoLevels();
    CRestart::OverrideNextRestart(CVector(1.0f, 2.0f, 3.0f), 4.0f);
    // The fade after a death keeps its initial true, so the two flags differ and swapping them
    // would be noticed.
    CRestart::fadeInAfterNextArrest = false;
    CRestart::overrideHospitalLevel = 3;
    CRestart::overridePoliceLevel = 1;
    const std::vector<uint8_t> block = SavedBlock();

    // The expected bytes come from the test's own writer and not from Save. A layout mistake made
    // alike in Save and Load would pass a plain round trip but fails here.
    test::RestartBlockFields fields;
    fields.hospitals[0] = {-100.0f, 0.0f, 0.0f, 90.0f};
    fields.hospitals[1] = {50.0f, 0.0f, 0.0f, 180.0f};
    fields.police[0] = {-300.0f, 0.0f, 0.0f, 45.0f};
    fields.hospitalCount = 2;
    fields.policeCount = 1;
    fields.overrideOn = 1;
    fields.overridePoint = {1.0f, 2.0f, 3.0f, 4.0f};
    fields.fadeInAfterArrest = 0;
    fields.hospitalLevel = 3;
    fields.policeLevel = 1;
    EXPECT_EQ(block, test::WriteRestartBlock(fields));

    // Clears the lists and the override first, so what is checked below can come only from the
    // block.
    CRestart::Initialise();
    ASSERT_TRUE(CRestart::Load(block.data(), uint32_t(block.size())));
    EXPECT_EQ(CRestart::numHospitalPoints, 2);
    EXPECT_EQ(CRestart::numPolicePoints, 1);
    EXPECT_FLOAT_EQ(CRestart::hospitalHeadings[1], 180.0f);
    EXPECT_TRUE(CRestart::overrideNextRestart);
    EXPECT_FLOAT_EQ(CRestart::overridePosition.z, 3.0f);
    EXPECT_TRUE(CRestart::fadeInAfterNextDeath);
    EXPECT_FALSE(CRestart::fadeInAfterNextArrest);
    EXPECT_EQ(CRestart::overrideHospitalLevel, 3);
    EXPECT_EQ(CRestart::overridePoliceLevel, 1);
    // Saving again also covers the values not checked one by one, such as the coordinates of the
    // points.
    EXPECT_EQ(SavedBlock(), block);
}

TEST_F(RestartTest, BadBlocksAreRefusedOrCut)
{
    test::RestartBlockFields fields;
    for (int i = 0; i < 8; i++) {
        fields.hospitals[size_t(i)] = {float(i) * 10.0f, 0.0f, 0.0f, 0.0f};
        fields.police[size_t(i)] = {0.0f, float(i) * 10.0f, 0.0f, 0.0f};
    }
    // Both counts are cut to 8, and the levels 4 and 255 become 0, which means no preference.
    // Level 3 was kept in the test before. The load still succeeds, with one trace for each of the
    // four corrected values.
    fields.hospitalCount = 9;
    fields.policeCount = 65535;
    fields.hospitalLevel = 4;
    fields.policeLevel = 255;
    fields.tag = {'X', 'Y', 'Z', 'W'};  // neither the tag nor the length is compared
    fields.length = 7;
    test::TraceCapture traces;
    ASSERT_TRUE(CRestart::Load(test::WriteRestartBlock(fields).data(), CRestart::kSaveBlockBytes));
    EXPECT_EQ(CRestart::numHospitalPoints, 8);
    EXPECT_EQ(CRestart::numPolicePoints, 8);
    EXPECT_EQ(CRestart::overrideHospitalLevel, 0);
    EXPECT_EQ(CRestart::overridePoliceLevel, 0);
    EXPECT_EQ(traces.Traces().size(), 4u);
    CVector point;
    float heading = 0.0f;
    CRestart::NearestHospitalRestart(CVector(1000.0f, 0.0f, 0.0f), point, heading);
    EXPECT_FLOAT_EQ(point.x, 70.0f);  // the eighth, the last one read

    // A block one byte short changes nothing (a good one of no points would empty the lists).
    const std::vector<uint8_t> good = test::WriteRestartBlock(test::RestartBlockFields());
    // Starts the count afresh, so the two traces expected below belong to the two refused loads.
    traces.Clear();
    // The vector holds a whole block; just the length passed is one short. The refusal has to come
    // before the lists are touched.
    EXPECT_FALSE(CRestart::Load(good.data(), CRestart::kSaveBlockBytes - 1));
    EXPECT_FALSE(CRestart::Load(nullptr, CRestart::kSaveBlockBytes));
    EXPECT_EQ(traces.Traces().size(), 2u);
    EXPECT_EQ(CRestart::numHospitalPoints, 8);
    EXPECT_EQ(CRestart::numPolicePoints, 8);

    // Starts at 1 to show that a refused save sets the length to 0.
    uint32_t length = 1;
    std::vector<uint8_t> small(CRestart::kSaveBlockBytes - 1);
    EXPECT_FALSE(CRestart::Save(small.data(), uint32_t(small.size()), length));
    EXPECT_EQ(length, 0u);
}

}  // namespace
