// Scene files and map-zone files: which class each placed instance becomes and how it is set up,
// where it stands and how it is turned, the zone, cull, pick and path sections, bad lines that
// leave the good ones alone, a full pool, and both files named by a level list.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/FileAccess.h"
#include "core/Pools.h"
#include "loading/AtomicModelInfo.h"
#include "loading/DataFileLoader.h"
#include "loading/HierarchyModelInfo.h"
#include "loading/ModelInfoStore.h"
#include "loading/WellKnownModels.h"
#include "platform/kit/Kit.h"
#include "platform/kit/Texture.h"
#include "platform/os/Files.h"
#include "support/SceneFileWriter.h"
#include "support/TempFolder.h"
#include "support/TextFile.h"
#include "support/TraceCapture.h"
#include "support/WorldScope.h"
#include "vehicles/PathGraph.h"
#include "world/Building.h"
#include "world/CullZoneSet.h"
#include "world/DormantObject.h"
#include "world/Treadable.h"
#include "world/World.h"
#include "world/ZoneSet.h"

namespace {

using test::SceneFileWriter;

constexpr int32_t kHouse = 1000;     // a building
constexpr int32_t kRoad = 1001;      // its first car path entry is a node: a road piece
constexpr int32_t kPavement = 1009;  // its first ped path entry is a node: a road piece
constexpr int32_t kFarRoad = 4500;   // path entries, but at 4500 a building all the same
constexpr int32_t kCrate = 1002;     // object data: a dynamic object
constexpr int32_t kGlass = 1003;     // "glassfx1", a dynamic object never shown
constexpr int32_t kLod = 1004;       // a big-building model
constexpr int32_t kShutter = 1005;   // hideable
constexpr int32_t kPebble = 1006;    // drawn no farther than 1.9
constexpr int32_t kStatue = 1007;    // a clump model: no draw distance

// Gives each test a started world, a temporary folder as the current one, and one registered model
// for each way an instance can be set up. The tests write their scene files into that folder, load
// them and then look for the results in the pools, sectors and zone tables.
class SceneFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(world.Started());
        temp.MakeFolder("DATA/MAPS");
        // The current folder is changed before file access is initialised, so that the relative
        // DATA\\MAPS paths of the tests are found in the temporary folder.
        ASSERT_TRUE(os::SetCurrentFolder(temp.Path().c_str()));
        CFileAccess::Initialise();
        CWellKnownModels::Init();
        // Tables for every model id, so that model 4500 can have entries too.
        CPathGraph::AllocateModelPathTables(CModelInfoStore::kNumModels);
        CPathGraph::Init();

        Atomic(kHouse, "house", 100.0f);
        Atomic(kRoad, "road", 100.0f);
        CPathGraph::StoreCarPathEntry(kRoad, 0, 1, -1, 0, 0, 0, 1, 1);
        Atomic(kPavement, "pavement", 100.0f);
        CPathGraph::StoreCarPathEntry(kPavement, 3, 1, -1, 0, 0, 0, 1, 1);  // not the first entry
        // With its car entry at index 3, the pavement can become a road piece only through this
        // ped entry at index 0.
        CPathGraph::StorePedPathEntry(kPavement, 0, 2, -1, 0, 0, 0, false);
        Atomic(kFarRoad, "farroad", 100.0f);
        // The same entry as the road's, so the model id is what makes the difference between the
        // two.
        CPathGraph::StoreCarPathEntry(kFarRoad, 0, 1, -1, 0, 0, 0, 1, 1);
        // Index 0 already counts as object data: a test for a non-zero index would wrongly make
        // the crate a building.
        Atomic(kCrate, "crate", 50.0f)->objectDataIndex = 0;
        Atomic(kGlass, "glassfx1", 50.0f)->objectDataIndex = 1;
        CWellKnownModels::MatchName("glassfx1", kGlass);
        Atomic(kLod, "citylod", 500.0f)->flags = CAtomicModelInfo::kBigBuilding;
        Atomic(kShutter, "shutter", 100.0f)->flags = CAtomicModelInfo::kHideable;
        Atomic(kPebble, "pebble", 1.9f);
        CModelInfoStore::AddHierarchyModel(kStatue)->SetName("statue");
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse order while the world member still exists, since members are
        // destroyed after TearDown.
        CWellKnownModels::Shutdown();
        CPathGraph::Shutdown();
    }

    // Registers a model with a single atomic and a single draw distance, and returns it so that
    // the caller can set a flag or the object data index in the same statement.
    static CAtomicModelInfo* Atomic(int32_t id, const char* name, float distance)
    {
        CAtomicModelInfo* model = CModelInfoStore::AddAtomicModel(id);
        model->SetName(name);
        model->numAtomics = 1;
        model->drawDistances[0] = distance;
        return model;
    }

    void Write(const std::string& path, const std::string& text) const { temp.WriteFile(path, text); }

    // Every placed entity of a model: buildings, road pieces and dummies.
    static std::vector<CEntity*> Placed(int32_t model)
    {
        // Entities come back in slot order, buildings first, then road pieces, then dummies.
        // BadLinesPlaceNothingAndLeaveTheLinesAfterThemAlone relies on this when it compares
        // positions by index.
        std::vector<CEntity*> found;
        // The lambda is generic because the three pools hold different types; a free slot gives
        // null and is passed over.
        const auto collect = [&](auto* pool) {
            for (int32_t i = 0; i < pool->GetSize(); i++) {
                CEntity* entity = pool->GetSlot(i);
                if (entity && entity->modelIndex == model)
                    found.push_back(entity);
            }
        };
        collect(CPools::GetBuildingPool());
        collect(CPools::GetTreadablePool());
        collect(CPools::GetDummyPool());
        return found;
    }

    // Counts over the three pools together, so an instance placed twice, or in two pools, fails
    // here. The check does not end the test: with several found the first is returned, with none
    // null.
    static CEntity* One(int32_t model)
    {
        const std::vector<CEntity*> found = Placed(model);
        EXPECT_EQ(found.size(), 1u) << "model " << model;
        return found.empty() ? nullptr : found[0];
    }

    // Whether any sector list holds the entity.
    static bool InASector(const CEntity* entity)
    {
        // Searches the whole map rather than the sector under the entity, so that a false answer
        // means it is linked nowhere. The check on big buildings needs that.
        for (const CWorldSector& sector : CWorld::sSectors) {
            for (const CPtrNodeList& list : sector.lists) {
                for (const CPtrNode* node = list.first; node; node = node->next) {
                    if (node->entity == entity)
                        return true;
                }
            }
        }
        return false;
    }

    // The fatal check on null leaves only this helper, not the calling test. An up axis with z at
    // 1 shows that the turn was about the vertical alone.
    static void ExpectAxes(const CEntity* entity, const CVector& right, const CVector& forward)
    {
        ASSERT_NE(entity, nullptr);
        const CMatrix& m = entity->matrix;
        EXPECT_NEAR(m.right.x, right.x, 1e-5f);
        EXPECT_NEAR(m.right.y, right.y, 1e-5f);
        EXPECT_NEAR(m.right.z, right.z, 1e-5f);
        EXPECT_NEAR(m.forward.x, forward.x, 1e-5f);
        EXPECT_NEAR(m.forward.y, forward.y, 1e-5f);
        EXPECT_NEAR(m.forward.z, forward.z, 1e-5f);
        EXPECT_NEAR(m.up.z, 1.0f, 1e-5f);
    }

    test::WorldScope world;
    test::TempFolder temp;
};

TEST_F(SceneFileTest, EveryInstanceBecomesTheEntityItsModelAsksForAndEverySectionIsRead)
{
    SceneFileWriter mapZones;
    // Covers x and y from -100 to 400, so the instances below stand inside it and take level 1,
    // except the statue at 3000.
    mapZones.Zone("industrial", 0, CVector(-100, -100, -100), CVector(400, 400, 100), 1);
    mapZones.Line("zone", "broken, 0, 0, 0, 0, 10, 10, 10");  // eight fields: no zone
    mapZones.Instance(kHouse, "house", CVector(1, 1, 1));  // a map-zone file places nothing
    Write("DATA/MAPS/CITY.ZON", mapZones.Text());

    SceneFileWriter scene;
    scene.Instance(kHouse, "house", CVector(10, 20, 0), CVector(0, 0, 1), 1.0f);
    scene.Instance(kRoad, "road", CVector(30, 20, 0), CVector(0, 0, 1), 0.0f);
    // w is the cosine of half the angle: acos of this value is 45 degrees, doubled 90.
    scene.Instance(kPavement, "pavement", CVector(40, 20, 0), CVector(0, 0, 1), std::cos(3.14159265f / 4));
    scene.Instance(kFarRoad, "farroad", CVector(50, 20, 0));
    scene.Instance(kCrate, "crate", CVector(60, 20, 0));
    scene.Instance(kGlass, "glassfx1", CVector(70, 20, 0));
    scene.Instance(kLod, "citylod", CVector(200, 200, 0));
    scene.Instance(kShutter, "shutter", CVector(80, 20, 0));
    scene.Instance(kPebble, "pebble", CVector(90, 20, 0));
    scene.Instance(kStatue, "statue", CVector(3000, 3000, 0));
    scene.Zone("downtown", 0, CVector(0, 0, -50), CVector(300, 300, 50), 1);
    scene.Line("zone", "short, 0, 1, 2, 3, 4, 5, 6");
    // A reference point, two opposite corners, then flags 8 and value 3. The line ends up in both
    // the cull list and the attribute list, while the next one, with flags and value 0, adds to
    // the cull list alone.
    scene.Line("cull", "10 10 0  1 2 -5  21 22 5  8 3");
    scene.Line("cull", "1 1 1  0 0 0  2 2 2  0");  // no value: it stays 0
    scene.Line("cull", "1 1 1  0 0 0  2 2 2");     // too short
    scene.Pickup(3, CVector(5, 5, 5));
    scene.PathGroup("ped", kHouse, "house");
    // Carriage returns at the line ends must not spoil the last field of a line or the match of a
    // section's end.
    Write("DATA/MAPS/CITY.IPL", scene.Text(test::LineEnd::CrLf));

    test::TraceCapture capture;
    // Map zones come first because an instance gets its level from them while it is being placed.
    CDataFileLoader::LoadMapZones("DATA\\MAPS\\CITY.ZON");
    CDataFileLoader::LoadSceneFile("DATA\\MAPS\\CITY.IPL");
    std::vector<std::string> fileTraces;  // the models have no collision models, which is traced too
    for (const std::string& trace : capture.Traces()) {
        if (trace.starts_with("Creating") || trace.starts_with("Finished"))
            fileTraces.push_back(trace);
    }
    const std::vector<std::string> expected = {"Creating zones from DATA\\MAPS\\CITY.ZON...", "Finished loading IPL",
                                               "Creating objects from DATA\\MAPS\\CITY.IPL...",
                                               "Finished loading IPL"};
    EXPECT_EQ(fileTraces, expected);
    // The whole map's zone and "industrial"; the line with eight fields added none.
    EXPECT_EQ(CZoneSet::sMapZoneCount, 2);

    // One also shows that the house line in the map-zone file was ignored, as placing it would
    // make two houses.
    CEntity* house = One(kHouse);
    ASSERT_NE(house, nullptr);
    EXPECT_EQ(CPools::GetBuildingPool()->GetIndex(static_cast<CBuilding*>(house)), 1);
    EXPECT_FALSE(static_cast<CBuilding*>(house)->HasPathNodes());
    ExpectAxes(house, CVector(1, 0, 0), CVector(0, 1, 0));  // w = 1: no rotation
    EXPECT_EQ(house->matrix.position, CVector(10, 20, 0));
    EXPECT_EQ(house->level, 1);
    EXPECT_TRUE(house->flags.isVisible);
    EXPECT_TRUE(InASector(house));

    // w = 0 turns by -180 degrees, cos 45 degrees by -90.
    CEntity* road = One(kRoad);
    ExpectAxes(road, CVector(-1, 0, 0), CVector(0, -1, 0));
    CEntity* pavement = One(kPavement);
    ExpectAxes(pavement, CVector(0, -1, 0), CVector(1, 0, 0));
    EXPECT_EQ(pavement->matrix.position, CVector(40, 20, 0));
    // Path objects are listed in file order. The far road is missing although it has the same path
    // entry as the road.
    ASSERT_EQ(CPathGraph::sNumPathObjects, 2);
    EXPECT_EQ(static_cast<CEntity*>(CPathGraph::sPathObjects[0]), road);
    EXPECT_EQ(static_cast<CEntity*>(CPathGraph::sPathObjects[1]), pavement);
    EXPECT_TRUE(static_cast<CBuilding*>(road)->HasPathNodes());
    EXPECT_EQ(CPools::GetTreadablePool()->GetNoOfUsedSpaces(), 2);
    EXPECT_FALSE(static_cast<CBuilding*>(One(kFarRoad))->HasPathNodes());

    CEntity* crate = One(kCrate);
    EXPECT_EQ(crate->type, ENTITY_TYPE_DUMMY);
    EXPECT_TRUE(crate->flags.isVisible);
    EXPECT_EQ(crate->level, 1);
    EXPECT_TRUE(InASector(crate));
    CEntity* glass = One(kGlass);
    EXPECT_EQ(glass->type, ENTITY_TYPE_DUMMY);
    EXPECT_FALSE(glass->flags.isVisible);
    EXPECT_EQ(CPools::GetDummyPool()->GetNoOfUsedSpaces(), 2);

    CEntity* lod = One(kLod);
    EXPECT_TRUE(lod->flags.isBigBuilding);
    EXPECT_EQ(lod->level, 1);
    // Big buildings are kept in lists indexed by level and stay out of the sectors, so the level
    // must be right for the entity to be found at all.
    ASSERT_NE(CWorld::sBigBuildingLists[1].first, nullptr);
    EXPECT_EQ(CWorld::sBigBuildingLists[1].first->entity, lod);
    EXPECT_FALSE(InASector(lod));
    EXPECT_TRUE(One(kShutter)->flags.isHideableBuilding);
    EXPECT_TRUE(One(kShutter)->flags.isVisible);
    CEntity* pebble = One(kPebble);
    // Too short a draw distance hides the entity but does not keep it out of the world: it is
    // still linked into a sector.
    EXPECT_FALSE(pebble->flags.isVisible);
    EXPECT_TRUE(InASector(pebble));
    CEntity* statue = One(kStatue);
    EXPECT_TRUE(statue->flags.isVisible);
    EXPECT_EQ(statue->level, 0);  // outside every map zone but the whole map's

    // Slot 0 is taken before the file adds anything, so "downtown" lands in slot 1 and the short
    // line in none.
    ASSERT_EQ(CZoneSet::sZoneCount, 2);
    // Names are put in capitals and cut to seven characters: "downtown" loses its last letter.
    EXPECT_STREQ(CZoneSet::sZones[1].name, "DOWNTOW");
    EXPECT_EQ(CZoneSet::sZones[1].level, 1);
    ASSERT_EQ(CCullZoneSet::sNumCullZones, 2);
    const CCullZone& cull = CCullZoneSet::sCullZones[0];
    EXPECT_EQ(cull.minX, 1.0f);
    EXPECT_EQ(cull.maxX, 21.0f);
    EXPECT_EQ(cull.minY, 2.0f);
    EXPECT_EQ(cull.maxY, 22.0f);
    EXPECT_EQ(cull.minZ, -5.0f);
    EXPECT_EQ(cull.maxZ, 5.0f);
    EXPECT_EQ(cull.referenceX, 10.0f);
    ASSERT_EQ(CCullZoneSet::sNumAttributeZones, 1);
    EXPECT_EQ(CCullZoneSet::sAttributeZones[0].flags, 8);
    EXPECT_EQ(CCullZoneSet::sAttributeZones[0].value, 3);
    // The path group is read past: no entry of the house was stored.
    EXPECT_EQ(CPathGraph::GetPedPathEntry(kHouse, 0)->type, 0);
}

TEST_F(SceneFileTest, BadLinesPlaceNothingAndLeaveTheLinesAfterThemAlone)
{
    SceneFileWriter scene;
    // Neither the start of the overlong line nor its remainder may place anything, so position (1,
    // 2, 3) must not turn up below.
    scene.Line("inst", "1000 " + std::string(300, 'n') + " 1 2 3 1 1 1 0 0 1 1");  // runs past the line buffer
    // The house is placed although the name in the line is not its own: the id picks the model.
    scene.Line("inst", "1000 " + std::string(200, 'n') + " 2 2 0 1 1 1 0 0 1 1");  // a long name fits
    // An arc cosine is not defined for 1.5; the instance is expected unturned instead of with a
    // matrix full of NaN.
    scene.Instance(kHouse, "house", CVector(3, 3, 0), CVector(0, 0, 1), 1.5f);     // w past 1
    // A zero axis has no direction to turn about, so even w = 0, otherwise a half turn, must leave
    // the axes as they are.
    scene.Instance(kHouse, "house", CVector(4, 4, 0), CVector(0, 0, 0), 0.0f);     // no axis
    // SetUp registers no model under 6000, -1 or 1234, so none of the next three lines has
    // anything to place.
    scene.Instance(6000, "house", CVector(5, 5, 0));
    scene.Instance(-1, "house", CVector(5, 5, 0));
    scene.Instance(1234, "nomodel", CVector(5, 5, 0));
    scene.Line("inst", "1000 house 5 5 0 1 1 1 0 0 1");  // eleven fields
    scene.Instance(kHouse, "house", CVector(6, 6, 0));
    Write("DATA/MAPS/BAD.IPL", scene.Text());

    // Taken just before the load, so that matrices alive for other reasons do not count. Four
    // buildings remain afterwards, yet the number must be the same, so they hold none of these
    // matrices.
    const int matrices = kit::MatrixLiveCount();
    CDataFileLoader::LoadSceneFile("DATA\\MAPS\\BAD.IPL");
    EXPECT_EQ(kit::MatrixLiveCount(), matrices);  // each line's placement matrix is gone again
    const std::vector<CEntity*> houses = Placed(kHouse);
    // Nine lines, four houses: the long name, the two bad rotations and the good last line.
    ASSERT_EQ(houses.size(), 4u);
    const CVector positions[] = {{2, 2, 0}, {3, 3, 0}, {4, 4, 0}, {6, 6, 0}};
    for (size_t i = 0; i < houses.size(); i++) {
        EXPECT_EQ(houses[i]->matrix.position, positions[i]);
        ExpectAxes(houses[i], CVector(1, 0, 0), CVector(0, 1, 0));
    }
    EXPECT_EQ(CPools::GetBuildingPool()->GetNoOfUsedSpaces(), 4);
}

// A number that is not finite is refused (traced) and its field keeps its default: the instance
// is placed with the rest of its line.
TEST_F(SceneFileTest, ACoordinateThatIsNotFiniteIsRefusedAndTraced)
{
    SceneFileWriter scene;
    // 1e39 is beyond the largest float, about 3.4e38. The line still has its full twelve fields,
    // unlike the eleven-field line of the test before, which places nothing.
    scene.Line("inst", "1000 house 1e39 7 0 1 1 1 0 0 0 1");
    Write("DATA/MAPS/FAR.IPL", scene.Text());
    test::TraceCapture traces;
    CDataFileLoader::LoadSceneFile("DATA\\MAPS\\FAR.IPL");
    const std::vector<CEntity*> houses = Placed(kHouse);
    ASSERT_EQ(houses.size(), 1u);
    EXPECT_EQ(houses[0]->matrix.position, CVector(0, 7, 0));
    EXPECT_TRUE(traces.HasTrace("a scene file: x 1e39 is not a finite number; refused"));
}

TEST_F(SceneFileTest, AFullPoolIsTracedAndItsInstanceSkipped)
{
    // Takes up the whole building pool, so that the house finds no free slot. The fillers carry no
    // house model, and Placed(kHouse) therefore stays empty.
    std::vector<CBuilding*> filler;
    for (int32_t i = 0; i < CPools::kBuildings; i++)
        filler.push_back(new CBuilding());
    SceneFileWriter scene;
    scene.Instance(kHouse, "house", CVector(1, 1, 0));
    // Road pieces and dummies have pools of their own, so these two must still be placed after the
    // house has failed.
    scene.Instance(kRoad, "road", CVector(2, 2, 0));
    scene.Instance(kCrate, "crate", CVector(3, 3, 0));
    Write("DATA/MAPS/FULL.IPL", scene.Text());

    test::TraceCapture capture;
    CDataFileLoader::LoadSceneFile("DATA\\MAPS\\FULL.IPL");
    EXPECT_TRUE(capture.HasTrace("Buildings pool is full: model 1000 not placed\n"));
    EXPECT_TRUE(Placed(kHouse).empty());
    EXPECT_EQ(Placed(kRoad).size(), 1u);
    EXPECT_EQ(Placed(kCrate).size(), 1u);
    // The fillers go back to their pool while it still exists, before the fixture is taken down.
    for (CBuilding* building : filler)
        delete building;
}

TEST_F(SceneFileTest, ALevelListReadsItsMapZoneAndSceneFiles)
{
    // SetUp does not know model 1100, so the town hall can be placed only if this definition was
    // read through the level list.
    Write("DATA/MAPS/TOWN.IDE", test::TextLines({"objs", "1100, townhall, generic, 1, 120, 0", "end"}));
    SceneFileWriter zones;
    zones.Zone("east", 0, CVector(0, 0, -50), CVector(100, 100, 50), 2);
    Write("DATA/MAPS/TOWN.ZON", zones.Text());
    SceneFileWriter scene;
    scene.Instance(1100, "townhall", CVector(50, 50, 0));
    Write("DATA/MAPS/TOWN.IPL", scene.Text());
    // The order matters: the model must be defined before the scene file names its id, and the map
    // zone must be there before the instance takes its level 2 from it.
    Write("DATA/TOWN.DAT",
          test::TextLines({"IDE DATA\\MAPS\\TOWN.IDE", "MAPZONE DATA\\MAPS\\TOWN.ZON", "IPL DATA\\MAPS\\TOWN.IPL"}));

    CDataFileLoader::LoadLevelFile("DATA\\TOWN.DAT");
    CEntity* townhall = One(1100);
    ASSERT_NE(townhall, nullptr);
    EXPECT_EQ(townhall->level, 2);
    EXPECT_TRUE(InASector(townhall));
    // Loading a level leaves a texture dictionary current. It is destroyed here and the current
    // pointer cleared, so that nothing afterwards uses the destroyed one.
    kit::TexDictionaryDestroy(kit::TexDictionaryGetCurrent());
    kit::TexDictionarySetCurrent(nullptr);
}

}  // namespace
