// The world's sector grid: which lists an entity is linked into, sector columns and rows, big
// buildings, the moving list, the scan mark, the node pools running dry, and the restart reset,
// the map reload and the shutdown giving every node back.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "core/Pools.h"
#include "game/Game.h"
#include "loading/AtomicModelInfo.h"
#include "loading/ModelInfoStore.h"
#include "peds/PlayerPed.h"
#include "peds/PolicePed.h"
#include "script/CutsceneDirector.h"
#include "support/SectorListings.h"
#include "support/TraceCapture.h"
#include "support/WorldScope.h"
#include "vehicles/Boat.h"
#include "vehicles/Car.h"
#include "vehicles/Train.h"
#include "world/Building.h"
#include "world/ColModel.h"
#include "world/DormantObject.h"
#include "world/Dummy.h"
#include "world/Object.h"
#include "world/World.h"

namespace {

// Sectors are 40 units wide, as the sector cases below show, so the 80 unit length of this box
// spans several columns wherever it stands inside the grid. The small box fits in one sector
// unless it lies across a border.
constexpr int32_t kWideModel = 700;  // box (-40, -10, 0)-(40, 10, 5)
constexpr int32_t kSmallModel = 701;  // box (-1, -1, 0)-(1, 1, 2)

using Listing = test::SectorListing;
using test::ListingsOf;

// The pool serves the sector lists, the big building lists and the moving list alike, so a count
// of 0 proves that none of them kept a node.
int32_t UsedPtrNodes()
{
    return CPools::GetPtrNodePool()->GetNoOfUsedSpaces();
}

int32_t UsedEntryInfoNodes()
{
    return CPools::GetEntryInfoNodePool()->GetNoOfUsedSpaces();
}

class WorldTest : public ::testing::Test
{
protected:
    // The assertion leaves SetUp at once when the world did not start, and gtest then skips the
    // test body, so no test runs without its two models.
    void SetUp() override
    {
        ASSERT_TRUE(world.Started());
        CGame::ConnectLinks();  // the world reaches the cutscene and the audio through them
        Declare(kWideModel, CVector(-40, -10, 0), CVector(40, 10, 5));
        Declare(kSmallModel, CVector(-1, -1, 0), CVector(1, 1, 2));
    }

    void TearDown() override { CGame::DisconnectLinks(); }

    // Gives a model a collision box and the sphere around it. For the wide model the diagonal of
    // (80, 20, 5) is about 82.6, so the radius is about 41.3 and the centre (0, 0, 2.5). The test
    // hands the collision model over and does not delete it.
    static void Declare(int32_t id, const CVector& min, const CVector& max)
    {
        CAtomicModelInfo* model = CModelInfoStore::AddAtomicModel(id);
        auto* col = new CColModel();
        col->boundingBox.Set(min, max, 0, 0);
        col->boundingSphere.Set((max - min).Magnitude() * 0.5f, (min + max) * 0.5f, 0, 0);
        model->SetColModel(col, true);
    }

    // Sets the model and the position but links nothing: the caller still has to call AddEntity.
    // The matrix must be set before that call, because the position decides the sectors. It
    // returns the pointer it was given, so that a new entity can be made and placed in one
    // expression.
    template <class T> static T* Place(T* entity, int32_t model, float x, float y)
    {
        entity->AssignModelOnly(model);
        entity->matrix.SetTranslate(x, y, 0);
        return entity;
    }

    // As a member it is built before SetUp and destroyed after TearDown, so the links are
    // connected and disconnected while the world scope still exists.
    test::WorldScope world;
};

TEST_F(WorldTest, ABuildingIsInTheOwnListOfItsCentreAndTheOverlapListsOfEveryOtherSectorItCovers)
{
    // x from -30 to 50 covers columns 49..51, y from -10 to 10 rows 49..50; the centre (10, 0)
    // lies in column 50, row 50.
    CBuilding* building = Place(new CBuilding(), kWideModel, 10, 0);
    CWorld::AddEntity(building);
    // The vectors are compared in order, so the entries follow the order in which ListingsOf
    // reports them: row by row, with the columns rising inside each row.
    const std::vector<Listing> expected = {
        {49, 49, SECTOR_LIST_BUILDINGS_OVERLAP}, {50, 49, SECTOR_LIST_BUILDINGS_OVERLAP},
        {51, 49, SECTOR_LIST_BUILDINGS_OVERLAP}, {49, 50, SECTOR_LIST_BUILDINGS_OVERLAP},
        {50, 50, SECTOR_LIST_BUILDINGS},         {51, 50, SECTOR_LIST_BUILDINGS_OVERLAP},
    };
    EXPECT_EQ(ListingsOf(building), expected);
    EXPECT_EQ(UsedPtrNodes(), 6);
    EXPECT_EQ(CWorld::sMovingList.first, nullptr);

    // Removal only unlinks. The building is still a live object afterwards, which is why it can be
    // looked up once more and must be deleted by the test.
    CWorld::RemoveEntity(building);
    EXPECT_TRUE(ListingsOf(building).empty());
    EXPECT_EQ(UsedPtrNodes(), 0);
    delete building;
}

// Runs one entity of each kind through the same add and remove, so the kinds differ only in the
// list they expect.
TEST_F(WorldTest, EachKindGoesToItsOwnPairOfLists)
{
    struct Case
    {
        const char* name;
        CEntity* entity;
        int32_t ownList;
    };
    CObject* object = new CObject();
    // An object at rest takes no node on the moving list, so only its sector lists matter here.
    object->flags.isStatic = true;
    const Case cases[] = {
        {"building", new CBuilding(), SECTOR_LIST_BUILDINGS},
        {"object", object, SECTOR_LIST_OBJECTS},
        {"vehicle", new CCar(kSmallModel, VEHICLE_CREATION_MISSION), SECTOR_LIST_VEHICLES},
        {"ped", new CPlayerPed(), SECTOR_LIST_PEDS},
        {"dummy", new CDummy(), SECTOR_LIST_DUMMIES},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Place(c.entity, kSmallModel, 40, 20);  // x from 39 to 41: columns 50 and 51, centre in 51
        CWorld::AddEntity(c.entity);
        // Each overlap list directly follows its own list in the numbering, hence ownList + 1. The
        // left edge, 39 / 40 + 50 = 50.975, falls in column 50; the centre, 40 / 40 + 50 = 51, in
        // column 51.
        const std::vector<Listing> expected = {{50, 50, c.ownList + 1}, {51, 50, c.ownList}};
        EXPECT_EQ(ListingsOf(c.entity), expected);
        CWorld::RemoveEntity(c.entity);
        EXPECT_TRUE(ListingsOf(c.entity).empty());
        delete c.entity;
    }
    EXPECT_EQ(UsedPtrNodes(), 0);
    EXPECT_EQ(UsedEntryInfoNodes(), 0);
}

TEST_F(WorldTest, SectorColumnsAndRowsTruncateTowardZeroAndStayInsideTheGrid)
{
    struct Case
    {
        float coordinate;
        int32_t sector;
    };
    // The sector is coordinate / 40 + 50, cut toward zero and held to 0..99. So -40 gives 49
    // exactly, while -40.01 gives 48.99975 and drops to 48. At 2000 the result of 100 is held to
    // 99, and -2020 gives -0.5, which ends at 0. A value that is not a number must also yield a
    // valid index, here 0.
    const Case cases[] = {
        {0.0f, 50},     {40.0f, 51},    {-0.5f, 49},   {39.99f, 50},  {-40.0f, 49},  {-40.01f, 48},
        {1999.9f, 99},  {2000.0f, 99},  {5000.0f, 99}, {-1999.9f, 0}, {-2020.0f, 0}, {-9000.0f, 0},
        {std::numeric_limits<float>::quiet_NaN(), 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CWorld::GetSectorX(c.coordinate), c.sector) << c.coordinate;
        EXPECT_EQ(CWorld::GetSectorY(c.coordinate), c.sector) << c.coordinate;
    }
}

TEST_F(WorldTest, AFootprintBeyondTheGridGoesToTheEdgeSectors)
{
    CBuilding* building = Place(new CBuilding(), kWideModel, 2100, -2100);
    CWorld::AddEntity(building);
    // Both edges of the box clamp to the same sector in each direction, and so does the centre.
    // The building is therefore in the own list of the corner sector and needs no overlap entry.
    const std::vector<Listing> expected = {{99, 0, SECTOR_LIST_BUILDINGS}};
    EXPECT_EQ(ListingsOf(building), expected);
    CBuilding* across = Place(new CBuilding(), kWideModel, -1990, 0);  // x from -2030 to -1950
    CWorld::AddEntity(across);
    // The left edge at -2030 clamps to column 0, the right edge gives -1950 / 40 + 50 = 1.25, so
    // column 1, and the centre at -1990 gives 0.25, so column 0.
    const std::vector<Listing> edge = {{0, 49, SECTOR_LIST_BUILDINGS_OVERLAP}, {1, 49, SECTOR_LIST_BUILDINGS_OVERLAP},
                                       {0, 50, SECTOR_LIST_BUILDINGS}, {1, 50, SECTOR_LIST_BUILDINGS_OVERLAP}};
    EXPECT_EQ(ListingsOf(across), edge);
    CWorld::RemoveEntity(building);
    CWorld::RemoveEntity(across);
    EXPECT_EQ(UsedPtrNodes(), 0);
    delete building;
    delete across;
}

// After the turn and the move the box covers x 290 to 310 and y 260 to 340, which is column 57 and
// rows 56 to 58. None of these is a sector it was linked into, so a removal that worked from the
// present matrix alone would leave all six nodes behind.
TEST_F(WorldTest, ABuildingUnlinksFromWhereItWasLinkedEvenAfterItTurned)
{
    CBuilding* banner = Place(new CBuilding(), kWideModel, 10, 0);
    CWorld::AddEntity(banner);
    banner->matrix.SetRotateZ(1.5707964f);  // its footprint now covers other sectors
    banner->matrix.position = CVector(300, 300, 0);
    CWorld::RemoveEntity(banner);
    EXPECT_TRUE(ListingsOf(banner).empty());
    EXPECT_EQ(UsedPtrNodes(), 0);
    delete banner;
}

TEST_F(WorldTest, ADummyMovedAfterLinkingStillUnlinksCompletely)
{
    CDummy* dummy = Place(new CDummy(), kWideModel, 10, 0);
    CWorld::AddEntity(dummy);
    EXPECT_EQ(ListingsOf(dummy).size(), 6u);
    // A dummy holds one entry-info node for each sector list it is in, six here, beside the six
    // pointer nodes.
    EXPECT_EQ(UsedEntryInfoNodes(), 6);
    dummy->matrix.position = CVector(-700, 900, 0);
    CWorld::RemoveEntity(dummy);
    EXPECT_TRUE(ListingsOf(dummy).empty());
    EXPECT_EQ(dummy->entryInfoList.first, nullptr);
    EXPECT_EQ(UsedPtrNodes(), 0);
    EXPECT_EQ(UsedEntryInfoNodes(), 0);

    // Linked again where it stands now, and deleted straight from the lists.
    CWorld::AddEntity(dummy);
    // At (-700, 900) the box spans x -740 to -660, columns 31 to 33, and y 890 to 910, which stays
    // inside row 72. The centre gives -700 / 40 + 50 = 32.5, so column 32 has the own list.
    const std::vector<Listing> expected = {{31, 72, SECTOR_LIST_DUMMIES_OVERLAP}, {32, 72, SECTOR_LIST_DUMMIES},
                                           {33, 72, SECTOR_LIST_DUMMIES_OVERLAP}};
    EXPECT_EQ(ListingsOf(dummy), expected);
    CWorld::RemoveEntity(dummy);
    delete dummy;
    EXPECT_EQ(UsedEntryInfoNodes(), 0);
}

// Puts an ordinary building and a big one at the same place, so that any mix-up between the
// sectors and the level lists shows.
TEST_F(WorldTest, BigBuildingsLiveInTheListOfTheirLevelAndInNoSector)
{
    CBuilding* town = Place(new CBuilding(), kWideModel, 10, 0);
    CWorld::AddEntity(town);
    CBuilding* lod = Place(new CBuilding(), kWideModel, 10, 0);
    lod->flags.isBigBuilding = true;
    lod->level = 2;
    CWorld::AddEntity(lod);
    for (int32_t level = 0; level < CWorld::kNumLevels; level++) {
        CPtrNode* first = CWorld::sBigBuildingLists[level].first;
        EXPECT_EQ(first != nullptr, level == 2) << level;
    }
    EXPECT_EQ(CWorld::sBigBuildingLists[2].first->entity, lod);
    EXPECT_TRUE(ListingsOf(lod).empty());

    CWorld::RemoveEntity(lod);
    EXPECT_EQ(CWorld::sBigBuildingLists[2].first, nullptr);
    EXPECT_EQ(ListingsOf(town).size(), 6u);  // the sectors were not touched

    // A level without a list keeps it out of every list.
    test::TraceCapture capture;
    // The level may only change while the building is out of the world, since it names the list it
    // is linked into. With level 9 the add must leave one trace and take no node: the 6 still in
    // use are those of the ordinary building.
    lod->level = 9;
    CWorld::AddEntity(lod);
    EXPECT_EQ(UsedPtrNodes(), 6);
    EXPECT_EQ(capture.Traces().size(), 1u);
    CWorld::RemoveEntity(lod);
    delete lod;
}

TEST_F(WorldTest, PhysicalEntitiesThatAreNotAtRestAreOnTheMovingList)
{
    CObject* moving = Place(new CObject(), kSmallModel, 0, 0);
    moving->flags.isStatic = false;
    CObject* resting = Place(new CObject(), kSmallModel, 0, 0);
    resting->flags.isStatic = true;
    CWorld::AddEntity(moving);
    CWorld::AddEntity(resting);
    ASSERT_NE(CWorld::sMovingList.first, nullptr);
    EXPECT_EQ(CWorld::sMovingList.first->entity, moving);
    EXPECT_EQ(CWorld::sMovingList.first->next, nullptr);
    // The entity keeps a pointer to its own node on the moving list. It must be null whenever the
    // entity is not on that list, both for one at rest and after removal.
    EXPECT_EQ(moving->movingNode, CWorld::sMovingList.first);
    EXPECT_EQ(resting->movingNode, nullptr);
    CWorld::RemoveEntity(moving);
    CWorld::RemoveEntity(resting);
    EXPECT_EQ(CWorld::sMovingList.first, nullptr);
    EXPECT_EQ(moving->movingNode, nullptr);
    EXPECT_EQ(UsedPtrNodes(), 0);
    delete moving;
    delete resting;
}

// Marks left by old scans would match again once the counter came round, so the wrap has to clear
// them. Starting at 1 keeps the first new scan from matching the entities that were just set to 0.
TEST_F(WorldTest, AScanMarkAtItsEndResetsEveryVisitMarkAndStartsAgainAtOne)
{
    CBuilding* building = Place(new CBuilding(), kWideModel, 10, 0);
    CDummy* dummy = Place(new CDummy(), kSmallModel, 500, 500);
    CBuilding* lod = Place(new CBuilding(), kWideModel, 0, 0);
    lod->flags.isBigBuilding = true;
    for (CEntity* entity : {static_cast<CEntity*>(building), static_cast<CEntity*>(dummy), static_cast<CEntity*>(lod)})
        CWorld::AddEntity(entity);

    CWorld::sScanMark = 0xFFFD;
    EXPECT_EQ(CWorld::AdvanceScanMark(), 0xFFFE);
    // This mark equals the current scan, as if the building had just been visited. It has to
    // survive the step to 0xFFFF, the last usable mark, and be cleared only by the step after it.
    building->visitMark = 0xFFFE;
    dummy->visitMark = 0x1234;
    lod->visitMark = 0x4321;
    EXPECT_EQ(CWorld::AdvanceScanMark(), 0xFFFF);
    EXPECT_EQ(building->visitMark, 0xFFFE);
    EXPECT_EQ(CWorld::AdvanceScanMark(), 1);
    EXPECT_EQ(CWorld::sScanMark, 1);
    EXPECT_EQ(building->visitMark, 0);
    EXPECT_EQ(dummy->visitMark, 0);
    EXPECT_EQ(lod->visitMark, 0x4321);  // big buildings are never visited by the scans
    EXPECT_EQ(CWorld::AdvanceScanMark(), 2);
}

TEST_F(WorldTest, ARunDryNodePoolLeavesOutTheSectorsItCannotServe)
{
    CPools::CPtrNodePool* pointers = CPools::GetPtrNodePool();
    std::vector<CPtrNode*> taken;
    // Takes nodes until exactly two are free. They belong to no list, so the test has to delete
    // them itself at the end.
    for (int32_t i = pointers->GetNoOfUsedSpaces(); i < CPools::kPtrNodes - 2; i++)
        taken.push_back(new CPtrNode());

    test::TraceCapture capture;
    CBuilding* building = Place(new CBuilding(), kWideModel, 10, 0);
    CWorld::AddEntity(building);
    // The walk goes row by row, so the two nodes serve 49,49 and 50,49, and 51,49 is the first to
    // be refused. The centre sector 50,50 is among the four left out, so this building is in no
    // own list at all. Removal must cope with such a partly linked entity.
    EXPECT_EQ(ListingsOf(building).size(), 2u);
    EXPECT_EQ(capture.Traces().size(), 4u);
    EXPECT_EQ(capture.Traces()[0], "No PtrNode left: model 700 is not linked into sector 51,49\n");
    CWorld::RemoveEntity(building);
    EXPECT_EQ(pointers->GetNoOfUsedSpaces(), CPools::kPtrNodes - 2);

    // A dummy takes its pointer node and its entry-info node together or not at all.
    std::vector<CEntryInfoNode*> entries;
    // Now one entry-info node is free against two pointer nodes, so the entry-info pool is the one
    // that runs out first.
    for (int32_t i = UsedEntryInfoNodes(); i < CPools::kEntryInfoNodes - 1; i++)
        entries.push_back(new CEntryInfoNode());
    capture.Clear();
    CDummy* dummy = Place(new CDummy(), kWideModel, 10, 0);
    CWorld::AddEntity(dummy);
    EXPECT_EQ(ListingsOf(dummy).size(), 1u);
    EXPECT_EQ(UsedEntryInfoNodes(), CPools::kEntryInfoNodes);
    // Only the one linked sector may cost a pointer node. If a refused sector kept the pointer
    // node it could not pair, this count would reach the whole pool.
    EXPECT_EQ(pointers->GetNoOfUsedSpaces(), CPools::kPtrNodes - 1);
    EXPECT_EQ(capture.Traces().size(), 5u);
    CWorld::RemoveEntity(dummy);
    EXPECT_EQ(UsedEntryInfoNodes(), CPools::kEntryInfoNodes - 1);
    EXPECT_EQ(pointers->GetNoOfUsedSpaces(), CPools::kPtrNodes - 2);

    for (CPtrNode* node : taken)
        delete node;
    for (CEntryInfoNode* entry : entries)
        delete entry;
    delete building;
    delete dummy;
}

// A small world of every kind of entity.
struct SmallWorld
{
    CBuilding* building;
    CBuilding* lod;
    CDummy* dummy;
    CObject* mapObject;
    CObject* scriptObject;
    CObject* temporary;
    CPlayerPed* ped;
    CCar* car;
    // A CCar marked as a plane and as a big building, so it goes into a level list instead of the
    // sectors.
    CCar* plane;
};

// Adds a filled world to the fixture, for the tests that clear it in different ways and then count
// what is left in the pools.
class WorldResetTest : public WorldTest
{
protected:
    SmallWorld Fill()
    {
        SmallWorld w{};
        w.building = Place(new CBuilding(), kWideModel, 10, 0);
        w.lod = Place(new CBuilding(), kWideModel, 10, 0);
        w.lod->flags.isBigBuilding = true;
        w.dummy = Place(new CDummy(), kWideModel, 100, 100);
        w.mapObject = Place(new CObject(kSmallModel, false), kSmallModel, 20, 20);
        w.scriptObject = Place(new CObject(kSmallModel, false), kSmallModel, 25, 20);
        w.scriptObject->creationKind = OBJECT_KIND_MISSION;
        w.temporary = Place(new CObject(kSmallModel, false), kSmallModel, 30, 20);
        w.temporary->creationKind = OBJECT_KIND_TEMPORARY;
        // Puts the temporary object on the moving list, so the resets must also take a moving
        // object off that list before it goes.
        w.temporary->flags.isStatic = false;
        w.ped = Place(new CPlayerPed(), kSmallModel, -50, 50);
        w.car = Place(new CCar(kSmallModel, VEHICLE_CREATION_TRAFFIC), kSmallModel, 60, 60);
        w.plane = Place(new CCar(kSmallModel, VEHICLE_CREATION_SYSTEM), kSmallModel, 0, 900);
        w.plane->m_nVehicleKind = VEHICLE_KIND_PLANE;
        w.plane->flags.isBigBuilding = true;
        // The element type is spelled out because a braced list of different pointer types gives
        // the loop no common type to deduce.
        for (CEntity* e : std::initializer_list<CEntity*>{w.building, w.lod, w.dummy, w.mapObject, w.scriptObject,
                                                          w.temporary, w.ped, w.car, w.plane})
            CWorld::AddEntity(e);
        return w;
    }
};

TEST_F(WorldResetTest, TheRestartResetKeepsTheMapAndTakesPedsVehiclesAndLooseObjects)
{
    const SmallWorld w = Fill();
    // Stands for a cutscene that is loaded when the restart comes; the reset has to clear it along
    // with the world.
    CCutsceneDirector::loaded = 1;
    test::TraceCapture capture;
    CWorld::ResetForRestart();
    EXPECT_EQ(CCutsceneDirector::loaded, 0);
    EXPECT_EQ(CPools::GetPedPool()->GetNoOfUsedSpaces(), 0);
    EXPECT_EQ(CPools::GetVehiclePool()->GetNoOfUsedSpaces(), 0);
    EXPECT_EQ(CPools::GetObjectPool()->GetNoOfUsedSpaces(), 0);  // the map object went back to a dummy
    // One is the dummy placed by Fill, the other the one that the map object turned back into. The
    // script's object and the temporary one leave no dummy.
    EXPECT_EQ(CPools::GetDummyPool()->GetNoOfUsedSpaces(), 2);
    EXPECT_EQ(CWorld::sMovingList.first, nullptr);
    EXPECT_EQ(ListingsOf(w.building).size(), 6u);
    ASSERT_NE(CWorld::sBigBuildingLists[0].first, nullptr);
    EXPECT_EQ(CWorld::sBigBuildingLists[0].first->entity, w.lod);
    // The plane shared this list with the big building. With the vehicles gone, the building must
    // be the only entry.
    EXPECT_EQ(CWorld::sBigBuildingLists[0].first->next, nullptr);
    const std::vector<std::string> expected = {"pools have beem cleared \n"};
    EXPECT_EQ(capture.Traces(), expected);

    // The capture is still running and the expected traces are unchanged, so any list reported as
    // not empty during the shutdown would fail the comparison.
    CWorld::Shutdown();
    EXPECT_EQ(capture.Traces(), expected);  // nothing was left behind to report
    EXPECT_EQ(UsedPtrNodes(), 0);
    EXPECT_EQ(UsedEntryInfoNodes(), 0);
    EXPECT_EQ(CPools::GetBuildingPool()->GetNoOfUsedSpaces(), 0);
    EXPECT_EQ(CPools::GetDummyPool()->GetNoOfUsedSpaces(), 0);
}

TEST_F(WorldResetTest, TheMapReloadTakesBuildingsObjectsAndDummiesOnly)
{
    const SmallWorld w = Fill();
    // From here on the pointers in w to the ordinary building, the dummy and the three objects are
    // dead. Only the big building, the ped and the two vehicles may still be used.
    CWorld::ClearAllSectorLists();
    EXPECT_EQ(CPools::GetBuildingPool()->GetNoOfUsedSpaces(), 1);  // the big building stays
    EXPECT_EQ(CPools::GetObjectPool()->GetNoOfUsedSpaces(), 0);
    EXPECT_EQ(CPools::GetDummyPool()->GetNoOfUsedSpaces(), 0);
    EXPECT_EQ(ListingsOf(w.ped).size(), 1u);
    EXPECT_EQ(ListingsOf(w.car).size(), 1u);
    EXPECT_EQ(UsedPtrNodes(), 7);  // ped, car, big building and plane, and the moving ped, car and plane
    CWorld::Shutdown();
    EXPECT_EQ(UsedPtrNodes(), 0);
    EXPECT_EQ(CPools::GetPedPool()->GetNoOfUsedSpaces(), 0);
    EXPECT_EQ(CPools::GetVehiclePool()->GetNoOfUsedSpaces(), 0);
}

TEST_F(WorldResetTest, ShutdownDeletesEverythingAndReportsListsThatStillHoldNodes)
{
    Fill();
    CDummy* stray = Place(new CDummy(), kSmallModel, 0, 0);  // listed by hand, in no own list
    // Adding straight to the list bypasses AddEntity: the dummy gets no entry-info node and is in
    // no own list through which the shutdown could find and delete it.
    CWorld::GetSector(3, 7)->lists[SECTOR_LIST_PEDS_OVERLAP].AddItem(stray);
    CWorld::GetSector(3, 7)->lists[SECTOR_LIST_BUILDINGS_OVERLAP].AddItem(stray);
    CWorld::GetSector(98, 2)->lists[SECTOR_LIST_OBJECTS_OVERLAP].AddItem(stray);
    test::TraceCapture capture;
    CWorld::Shutdown();
    // Sector by sector (column 98, row 2 comes first); the building overlap list was flushed on the way.
    const std::vector<std::string> expected = {"Object overlap list 98,2 not empty\n", "Ped overlap list 3,7 not empty\n"};
    EXPECT_EQ(capture.Traces(), expected);
    // The lists that were reported are emptied as well, so their nodes are back in the pool.
    EXPECT_EQ(UsedPtrNodes(), 0);
    EXPECT_EQ(UsedEntryInfoNodes(), 0);
    for (int32_t level = 0; level < CWorld::kNumLevels; level++)
        EXPECT_EQ(CWorld::sBigBuildingLists[level].first, nullptr);
    // The stray dummy is the one left. It is deleted only after the shutdown, since until then
    // list nodes still point at it.
    EXPECT_EQ(CPools::GetDummyPool()->GetNoOfUsedSpaces(), 1);
    delete stray;
}

}  // namespace
