// The path graph built from files as a level load reads them: the "path" section of an object-type
// file and the placements of a scene file, through the game's own readers.
#include <gtest/gtest.h>

#include <string>

#include "core/FileAccess.h"
#include "loading/DataFileLoader.h"
#include "loading/WellKnownModels.h"
#include "platform/os/Files.h"
#include "support/PathDataWriter.h"
#include "support/SceneFileWriter.h"
#include "support/TempFolder.h"
#include "support/TraceCapture.h"
#include "support/WorldScope.h"
#include "vehicles/PathGraph.h"
#include "vehicles/PathGraphLinkTest.h"
#include "world/Treadable.h"

namespace {

using test::LinkBetween;

using test::PathDataWriter;

constexpr float kHalfRoot2 = 0.70710678f;

class PathGraphFilesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mWorld.Started());
        mTemp.MakeFolder("DATA/MAPS");
        ASSERT_TRUE(os::SetCurrentFolder(mTemp.Path().c_str()));
        CFileAccess::Initialise();
        CWellKnownModels::Init();
        CPathGraph::Init();
        CPathGraph::AllocateModelPathTables(CDataFileLoader::kNumPathModels);
    }

    void TearDown() override
    {
        CWellKnownModels::Init();
        CPathGraph::Shutdown();
    }

    test::WorldScope mWorld;
    test::TempFolder mTemp;
};

TEST_F(PathGraphFilesTest, TheGraphIsBuiltFromThePathSectionsAndThePlacements)
{
    using Car = PathDataWriter::CarEntry;
    using Ped = PathDataWriter::PedEntry;
    PathDataWriter paths;
    paths.CarGroup(1300, "road", {Car{2, -1, {0, 0, 0}}, Car{1, 0, {0, -10, 0}, 1, 1}, Car{1, 0, {0, 10, 0}, 1, 1}});
    paths.CarGroup(1301, "junction", {Car{2, -1, {0, 0, 0}}, Car{1, 0, {0, 5, 0}, 2, 1}, Car{1, 0, {5, 0, 0}, 1, 1}});
    // The slab's second node names a past-the-table next: it links only through the first's.
    paths.PedGroup(1302, "slab", {Ped{2, 1, {-3, 0, 0.5f}, true}, Ped{2, 99, {3, 0, 0.5f}}});
    paths.Line("ped 4600 faraway");  // no path tables for this id: its twelve lines are skipped
    for (int k = 0; k < 12; k++)
        paths.Line("2 -1 0 0 0 0 0");
    const std::string objects = "objs\n1300 road roads 1 100 0\n1301 junction roads 1 100 0\n"
                                "1302 slab roads 1 100 0\nend\n";
    mTemp.WriteFile("DATA/MAPS/TOWN.IDE", objects + paths.Text());

    test::SceneFileWriter scene;
    scene.Instance(1301, "junction", CVector(0, 0, 0));
    scene.Instance(1300, "road", CVector(0, 15, 0));
    // A quarter turn counter-clockwise: the road runs along x.
    scene.Instance(1300, "road", CVector(15, 0, 0), CVector(0, 0, -kHalfRoot2), kHalfRoot2);
    scene.Instance(1302, "slab", CVector(100, 100, 0));
    mTemp.WriteFile("DATA/MAPS/TOWN.IPL", scene.Text());

    test::TraceCapture traces;
    CDataFileLoader::LoadObjectTypes("DATA\\MAPS\\TOWN.IDE");
    CDataFileLoader::LoadSceneFile("DATA\\MAPS\\TOWN.IPL");
    CPathGraph::PreparePathData();
    EXPECT_TRUE(traces.HasTrace("Path group of model 4600 outside the path tables; its nodes are skipped"));

    ASSERT_EQ(CPathGraph::sNumPathObjects, 4);
    ASSERT_EQ(CPathGraph::sNumCarNodes, 3);
    ASSERT_EQ(CPathGraph::sNumPedNodes, 2);
    EXPECT_EQ(CPathGraph::sNodes[2].position.x, 15.0f);
    EXPECT_NEAR(CPathGraph::sNodes[2].position.y, 0.0f, 1e-5f);
    for (int32_t road : {1, 2}) {
        const int32_t link = LinkBetween(0, road);
        ASSERT_GE(link, 0) << road;
        EXPECT_EQ(CPathGraph::sLinkLengths[link], 15);
        EXPECT_GE(LinkBetween(road, 0), 0);
    }
    // The junction's north end reaches the road first: its counts go to the joint.
    const CRoadLink& north = CPathGraph::sRoadLinks[CPathGraph::sLinkRoadLinks[LinkBetween(0, 1)]];
    EXPECT_EQ(north.lanesA, 2);
    EXPECT_EQ(north.lanesB, 1);
    EXPECT_EQ(CPathGraph::sNumGroups[GRAPH_CAR], 1);

    EXPECT_EQ(CPathGraph::sNodes[3].position, CVector(97, 100, 0.5f));
    EXPECT_EQ(CPathGraph::sPathObjects[3]->pedPathNodes[0], 3);
    EXPECT_EQ(CPathGraph::sPathObjects[3]->pedPathNodes[1], 4);
    ASSERT_GE(LinkBetween(3, 4), 0);
    EXPECT_TRUE(CPathGraph::TestLinkBit0(&CPathGraph::sNodes[3], &CPathGraph::sNodes[4]));
    EXPECT_TRUE(CPathGraph::TestLinkBit0(&CPathGraph::sNodes[4], &CPathGraph::sNodes[3]));
    EXPECT_EQ(CPathGraph::sNumGroups[GRAPH_PED], 1);
}

}  // namespace
