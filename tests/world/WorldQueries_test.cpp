// The world's queries: the sectors a segment crosses, line casts and clear lines with their
// filters (kinds, see-through, camera obstacles, the ignored entity, dead peds), downward casts
// and the height probes, the gathers and the sphere probe. The fixture city: a floor of two
// triangles around the origin, a bridge deck above it, box buildings, peds and props.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "core/Matrix.h"
#include "loading/AtomicModelInfo.h"
#include "loading/DataFileLoader.h"
#include "loading/HierarchyModelInfo.h"
#include "loading/ModelInfoStore.h"
#include "loading/WellKnownModels.h"
#include "peds/Ped.h"
#include "support/ColFileWriter.h"
#include "support/ColModelFixture.h"
#include "support/StillEntity.h"
#include "support/TraceCapture.h"
#include "support/WorldScope.h"
#include "vehicles/Car.h"
#include "world/Building.h"
#include "world/ColModel.h"
#include "world/CollisionTests.h"
#include "world/Dummy.h"
#include "world/Object.h"
#include "world/World.h"

namespace {

using test::ColFileWriter;

constexpr float kTolerance = 1e-3f;
constexpr int32_t kFloorModel = 600;     // two triangles over (-100, -100)..(100, 100) at z = 0
constexpr int32_t kDeckModel = 601;      // a box 20 x 20, z 10..11
constexpr int32_t kBoxModel = 602;       // a box 4 x 4 x 4 standing on its base
constexpr int32_t kLongModel = 603;      // a box 100 long in x
constexpr int32_t kPropModel = 604;      // a box 1 x 1 x 1
constexpr int32_t kPedModel = 605;       // a ped model: the standing ped model, no clump
constexpr int32_t kCarModel = 606;       // bounds only: a box (-1, -2, 0)..(1, 2, 1.5)
constexpr int32_t kDoorModel = 607;      // a garage door, a prop's box
constexpr int32_t kGlassModel = 608;     // a box of see-through surface
constexpr int32_t kOtherCarModel = 126;  // bounds only, like the car

const float kNaN = std::numeric_limits<float>::quiet_NaN();

ColFileWriter::Model BoxModel(const char* name, const CVector& min, const CVector& max, uint8_t surface = 4)
{
    ColFileWriter::Model model = test::BoundsOnly(name, min, max);
    model.boxes = {{min, max, surface, 0}};
    return model;
}

ColFileWriter::Model FloorModel()
{
    ColFileWriter::Model floor = test::BoundsOnly("floor", {-100, -100, -1}, {100, 100, 1});
    floor.vertices = {{-100, -100, 0}, {100, -100, 0}, {100, 100, 0}, {-100, 100, 0}};
    floor.faces = {{0, 3, 1, 1, 0}, {1, 3, 2, 1, 0}};
    return floor;
}

void DeclareAtomic(int32_t id, const ColFileWriter::Model& collision)
{
    CAtomicModelInfo* model = CModelInfoStore::AddAtomicModel(id);
    model->SetName(collision.name.c_str());
    CColModel* read = test::ReadFixtureColModel(collision);
    ASSERT_NE(read, nullptr) << collision.name;
    model->SetColModel(read, true);
}

// Records the sectors a segment crosses.
bool Note(int32_t x, int32_t y, void* context)
{
    static_cast<std::vector<std::pair<int32_t, int32_t>>*>(context)->push_back({x, y});
    return false;
}

std::vector<std::pair<int32_t, int32_t>> SectorsAlong(const CVector& start, const CVector& end)
{
    std::vector<std::pair<int32_t, int32_t>> sectors;
    CWorld::ForEachSectorAlongSegment(start, end, &Note, &sectors);
    return sectors;
}

class WorldQueriesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mWorld.Started());
        DeclareAtomic(kFloorModel, FloorModel());
        DeclareAtomic(kDeckModel, BoxModel("deck", {-10, -10, 10}, {10, 10, 11}));
        DeclareAtomic(kBoxModel, BoxModel("box", {-2, -2, 0}, {2, 2, 4}));
        DeclareAtomic(kLongModel, BoxModel("long", {-50, -2, 0}, {50, 2, 4}));
        DeclareAtomic(kPropModel, BoxModel("prop", {-0.5f, -0.5f, 0}, {0.5f, 0.5f, 1}));
        DeclareAtomic(kCarModel, test::BoundsOnly("car", {-1, -2, 0}, {1, 2, 1.5f}));
        DeclareAtomic(kOtherCarModel, test::BoundsOnly("othercar", {-1, -2, 0}, {1, 2, 1.5f}));
        DeclareAtomic(kDoorModel, BoxModel("door", {-0.5f, -0.5f, 0}, {0.5f, 0.5f, 1}));
        DeclareAtomic(kGlassModel, BoxModel("glass", {-2, -2, 0}, {2, 2, 4}, CCollisionTests::kSeeThroughSurface1));
        CPedModelInfo* ped = CModelInfoStore::AddPedModel(kPedModel);
        ped->SetName("walker");
        ped->SetColModel(&CCollisionTests::pedModel, false);
    }

    void TearDown() override { CWellKnownModels::Shutdown(); }

    // An entity of the model at the point, standing still, in the world.
    template <class T> T* Place(T* entity, int32_t model, const CVector& at)
    {
        entity->modelIndex = static_cast<int16_t>(model);
        entity->matrix.SetTranslate(at.x, at.y, at.z);
        entity->flags.isStatic = true;
        CWorld::AddEntity(entity);
        return entity;
    }

    CBuilding* Building(int32_t model, const CVector& at) { return Place(new CBuilding(), model, at); }

    CPed* Ped(const CVector& at)
    {
        CPed* ped = Place(new CPed(4), kPedModel, at);
        return ped;
    }

    test::WorldScope mWorld;
};

// ---- the sectors along a segment -------------------------------------------------------------------

TEST_F(WorldQueriesTest, ASegmentVisitsTheSectorsItCrossesInOrder)
{
    using Sectors = std::vector<std::pair<int32_t, int32_t>>;
    struct Case
    {
        const char* name;
        CVector start, end;
        Sectors sectors;
    };
    const Case cases[] = {
        {"across the border of columns 49 and 50", {-1, 0, 5}, {1, 0, 5}, {{49, 50}, {50, 50}}},
        {"within one sector", {1, 1, 0}, {30, 30, 0}, {{50, 50}}},
        {"down one column", {10, 90, 0}, {10, -50, 0}, {{50, 52}, {50, 51}, {50, 50}, {50, 49}, {50, 48}}},
        {"right and up", {10, 10, 0}, {50, 90, 0}, {{50, 50}, {50, 51}, {51, 51}, {51, 52}}},
        {"left and up", {50, 10, 0}, {10, 90, 0}, {{51, 50}, {50, 50}, {50, 51}, {50, 52}}},
        {"right and down", {10, 90, 0}, {90, 10, 0}, {{50, 52}, {50, 51}, {51, 51}, {51, 50}, {52, 50}}},
        {"left and down", {-10, -10, 0}, {-90, -50, 0}, {{49, 49}, {48, 49}, {48, 48}, {47, 48}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SectorsAlong(c.start, c.end), c.sectors) << c.name;

    // Beyond the grid: the edge sectors along the way, nothing outside the grid.
    const Sectors out = SectorsAlong({0, 0, 5}, {5000, 0, 5});
    ASSERT_EQ(out.size(), 50u);
    EXPECT_EQ(out.front(), (std::pair<int32_t, int32_t>{50, 50}));
    EXPECT_EQ(out.back(), (std::pair<int32_t, int32_t>{99, 50}));
    for (const auto& [x, y] : SectorsAlong({-5000, -3000, 0}, {4000, 6000, 0})) {
        EXPECT_GE(x, 0);
        EXPECT_LE(x, 99);
        EXPECT_GE(y, 0);
        EXPECT_LE(y, 99);
    }
}

// ---- line casts --------------------------------------------------------------------------------------

TEST_F(WorldQueriesTest, ALineCastFindsTheNearestHitOfTheKindsAskedFor)
{
    // The long box reaches from x = 10 to x = 110 and is listed first in sector 51; the small box
    // at x = 30 lies behind its near face.
    CBuilding* longBox = Building(kLongModel, {60, 20, 0});
    Building(kBoxModel, {32, 20, 0});
    CCollisionPoint point;
    CEntity* entity = nullptr;
    ASSERT_TRUE(
        CWorld::CastLine({0, 20, 1}, {200, 20, 1}, point, entity, true, false, false, false, false, false, false));
    EXPECT_EQ(entity, longBox);
    EXPECT_NEAR(point.point.x, 10.0f, kTolerance);
    EXPECT_NEAR(point.normal.x, -1.0f, kTolerance);

    // No kinds: nothing is hit and the entity is none.
    entity = longBox;
    EXPECT_FALSE(
        CWorld::CastLine({0, 20, 1}, {200, 20, 1}, point, entity, false, false, false, false, false, false, false));
    EXPECT_EQ(entity, nullptr);
    // Buildings not asked for: nothing.
    EXPECT_FALSE(
        CWorld::CastLine({0, 20, 1}, {200, 20, 1}, point, entity, false, true, true, true, true, false, false));

    // A line leaving the grid still tests the edge sectors it passes.
    CBuilding* edge = Building(kBoxModel, {1990, 0, 0});
    ASSERT_TRUE(
        CWorld::CastLine({1500, 0, 1}, {5000, 0, 1}, point, entity, true, false, false, false, false, false, false));
    EXPECT_EQ(entity, edge);

    // A coordinate that is no number hits nothing.
    EXPECT_FALSE(
        CWorld::CastLine({kNaN, 20, 1}, {200, 20, 1}, point, entity, true, true, true, true, true, false, false));
    EXPECT_TRUE(CWorld::IsLineClear({0, 20, 1}, {200, kNaN, 1}, true, true, true, true, true, false, false));
}

TEST_F(WorldQueriesTest, SeeThroughSurfacesCameraObstaclesAndTheIgnoredEntity)
{
    CBuilding* glass = Building(kGlassModel, {20, 20, 0});
    const CVector start(0, 20, 1);
    const CVector end(100, 20, 1);
    CCollisionPoint point;
    CEntity* entity = nullptr;
    EXPECT_TRUE(CWorld::CastLine(start, end, point, entity, true, false, false, false, false, false, false));
    EXPECT_FALSE(CWorld::CastLine(start, end, point, entity, true, false, false, false, false, true, false));
    EXPECT_FALSE(CWorld::IsLineClear(start, end, true, false, false, false, false, false, false));
    EXPECT_TRUE(CWorld::IsLineClear(start, end, true, false, false, false, false, true, false));

    // The ignored entity never blocks; the others still do.
    CBuilding* wall = Building(kBoxModel, {60, 20, 0});
    CWorld::sIgnoredEntity = glass;
    EXPECT_FALSE(CWorld::IsLineClear(start, end, true, false, false, false, false, false, false));
    ASSERT_TRUE(CWorld::CastLine(start, end, point, entity, true, false, false, false, false, false, false));
    EXPECT_EQ(entity, wall);
    CWorld::sIgnoredEntity = wall;
    EXPECT_TRUE(CWorld::IsLineClear(start, end, true, false, false, false, false, true, false));
    CWorld::sIgnoredEntity = nullptr;

    // For the camera only obstacles count: an object marked so, a garage door; not a bin.
    CWellKnownModels::MatchName("oddjgaragdoor", kDoorModel);
    struct Case
    {
        const char* name;
        int32_t model;
        uint8_t queryFlag;
        bool obstacle;
    };
    const Case cases[] = {
        {"an ordinary prop", kPropModel, 0, false},
        {"a prop marked an obstacle", kPropModel, 1, true},
        {"a garage door", kDoorModel, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* object = Place(new CObject(), c.model, {20, 60, 0});
        object->queryFlag = c.queryFlag;
        EXPECT_EQ(CWorld::IsOrdinaryEntity(object), !c.obstacle);
        const CVector from(0, 60, 0.5f);
        const CVector to(100, 60, 0.5f);
        EXPECT_FALSE(CWorld::IsLineClear(from, to, false, false, false, true, false, false, false));
        EXPECT_EQ(CWorld::IsLineClear(from, to, false, false, false, true, false, false, true), !c.obstacle);
        EXPECT_EQ(CWorld::CastLine(from, to, point, entity, false, false, false, true, false, false, true), c.obstacle);
        CWorld::RemoveEntity(object);
        delete object;
    }
}

TEST_F(WorldQueriesTest, DeadPedsAreHitLyingDownOnlyWhileTheSwitchIsOn)
{
    CPed* dead = Ped({20, 20, 1});
    dead->m_nPedState = PED_DEAD;
    dead->flags.usesCollision = false;
    // Along the body on the ground: the fallen-ped spheres lie 0.9 below its position.
    const CVector start(20, 0, 0.1f);
    const CVector end(20, 40, 0.1f);
    CCollisionPoint point;
    CEntity* entity = nullptr;
    EXPECT_FALSE(CWorld::CastLine(start, end, point, entity, false, false, true, false, false, false, false));
    CWorld::sIncludeDeadPeds = true;
    ASSERT_TRUE(CWorld::CastLine(start, end, point, entity, false, false, true, false, false, false, false));
    EXPECT_EQ(entity, dead);
    EXPECT_EQ(point.pieceB, 4);  // the first fallen-ped sphere
    EXPECT_TRUE(CWorld::IsLineClear(start, end, false, false, true, false, false, false, false));
    EXPECT_TRUE(CWorld::sIncludeDeadPeds);  // put back as the caller left it
    // A ped that stands, without collision, is not hit even then.
    dead->m_nPedState = PED_IDLE;
    EXPECT_FALSE(CWorld::CastLine(start, end, point, entity, false, false, true, false, false, false, false));
}

TEST_F(WorldQueriesTest, AScanMarkAtItsLastValueStartsAgainFromMarksThatWereReset)
{
    CBuilding* box = Building(kBoxModel, {20, 20, 0});
    box->visitMark = 1;  // a mark left from long ago
    CWorld::sScanMark = 0xFFFF;
    CCollisionPoint point;
    CEntity* entity = nullptr;
    EXPECT_TRUE(
        CWorld::CastLine({0, 20, 1}, {40, 20, 1}, point, entity, true, false, false, false, false, false, false));
    EXPECT_EQ(entity, box);
    EXPECT_EQ(CWorld::sScanMark, 1);
}

// ---- downward casts and the height probes ----------------------------------------------------------

TEST_F(WorldQueriesTest, HeightProbesFindTheGroundTheDeckAboveAndNothingOverTheSea)
{
    Building(kFloorModel, {0, 0, 0});
    Building(kDeckModel, {60, 0, 0});
    test::TraceCapture traces;
    struct Case
    {
        const char* name;
        CVector point;
        float groundAt, below, above;
        bool foundBelow, foundAbove;
    };
    const Case cases[] = {
        {"on the floor", {20, 20, 5}, 0.0f, 0.0f, 20.0f, true, false},
        {"under the deck", {60, 0, 5}, 11.0f, 0.0f, 10.0f, true, true},
        {"on the deck", {60, 0, 12}, 11.0f, 11.0f, 20.0f, true, false},
        {"over the sea", {1500, 1500, 5}, 20.0f, 0.0f, 20.0f, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(CWorld::GroundHeightAt(c.point.x, c.point.y), c.groundAt, kTolerance);
        bool found = !c.foundBelow;
        EXPECT_NEAR(CWorld::GroundHeightBelow(c.point.x, c.point.y, c.point.z, &found), c.below, kTolerance);
        EXPECT_EQ(found, c.foundBelow);
        found = !c.foundAbove;
        EXPECT_NEAR(FindGroundZFor3DCoord(c.point.x, c.point.y, c.point.z, &found), c.above, kTolerance);
        EXPECT_EQ(found, c.foundAbove);
    }
    // Without a found flag, looking up into nothing is told.
    EXPECT_EQ(FindGroundZFor3DCoord(1500, 1500, 5, nullptr), 20.0f);
    EXPECT_TRUE(traces.HasTrace(
        "THERE IS NO MAP BELOW THE FOLLOWING COORS:1500.000000 1500.000000 5.000000. (FindGroundZFor3DCoord)\n"));
}

TEST_F(WorldQueriesTest, ADownwardCastKeepsTheGroundTriangleItMet)
{
    CBuilding* floor = Building(kFloorModel, {0, 0, 0});
    CCollisionPoint point;
    CEntity* entity = nullptr;
    CStoredGroundTriangle triangle;
    ASSERT_TRUE(CWorld::CastDown({20, 30, 2}, -2, point, entity, true, false, false, false, false, false, &triangle));
    EXPECT_EQ(entity, floor);
    EXPECT_NEAR(point.point.z, 0.0f, kTolerance);
    ASSERT_TRUE(triangle.valid);
    CVector hit;
    EXPECT_TRUE(CCollisionTests::TestStoredGroundTriangle({25, 35, 2}, -2, hit, triangle));
    EXPECT_FALSE(CWorld::CastDown({20, 30, kNaN}, -2, point, entity, true, false, false, false, false, false, nullptr));
}

// ---- gathers -----------------------------------------------------------------------------------------

TEST_F(WorldQueriesTest, GatheringNearAPointStopsAtTheMaximumInVisitingOrder)
{
    // In the order of the scan: row 50 (columns 50, 51), then row 51.
    CPed* first = Ped({20, 20, 0});
    CPed* second = Ped({60, 20, 0});
    Ped({20, 60, 0});
    Ped({60, 60, 0});
    Ped({70, 70, 0});
    CEntity* found[5] = {};
    int16_t count = 0;
    CWorld::GatherNear({40, 40, 0}, 60, false, count, 2, found, false, false, true, false, false);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(found[0], first);
    EXPECT_EQ(found[1], second);
    EXPECT_EQ(found[2], nullptr);
    CWorld::GatherNear({40, 40, 0}, 60, false, count, 10, nullptr, false, false, true, false, false);
    EXPECT_EQ(count, 5);
    CWorld::GatherNear({40, 40, 0}, 60, false, count, 10, nullptr, true, true, false, true, true);
    EXPECT_EQ(count, 0);

    // Height counts unless only the ground plane is asked.
    CPed* high = Ped({40, 40, 100});
    CWorld::GatherNear({40, 40, 0}, 10, false, count, 10, found, false, false, true, false, false);
    EXPECT_EQ(count, 0);
    CWorld::GatherNear({40, 40, 0}, 10, true, count, 10, found, false, false, true, false, false);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(found[0], high);
    CWorld::GatherNear({kNaN, 40, 0}, 10, true, count, 10, found, false, false, true, false, false);
    EXPECT_EQ(count, 0);
}

TEST_F(WorldQueriesTest, EachGatherTestsItsOwnShape)
{
    CPed* ped = Ped({20, 20, 0});  // bounding radius 1.25
    CBuilding* box = Building(kBoxModel, {30, 20, 0});
    auto* mission = Place(new CObject(), kPropModel, {22, 22, 0});
    mission->creationKind = OBJECT_KIND_MISSION;
    auto* mapProp = Place(new CObject(), kPropModel, {23, 22, 0});
    mapProp->creationKind = OBJECT_KIND_MAP;
    CCar* car = Place(new CCar(kCarModel, VEHICLE_CREATION_MISSION), kCarModel, {24, 18, 0});

    CEntity* found[8] = {};
    int16_t count = 0;
    // The model's own.
    CWorld::GatherModelNear(kPropModel, {20, 20, 0}, 10, false, count, 8, found, true, true, true, true, true);
    EXPECT_EQ(count, 2);
    // Touching: the ped's sphere reaches 1.25 beyond its position.
    CWorld::GatherTouchingSphere({22, 20, 0}, 1.0f, false, count, 8, found, false, false, true, false, false);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(found[0], ped);
    CWorld::GatherNear({22, 20, 0}, 1.0f, false, count, 8, found, false, false, true, false, false);
    EXPECT_EQ(count, 0);
    // Boxes: the building's sphere (radius 3.46) at its position reaches down to x = 26.54.
    CWorld::GatherTouchingBox({26, 15, -1}, {27, 25, 1}, count, 8, found, true, false, false, false, false);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(found[0], box);
    CWorld::GatherTouchingBox({25, 15, -1}, {26.5f, 25, 1}, count, 8, found, true, false, false, false, false);
    EXPECT_EQ(count, 0);
    // A box turned a quarter about its origin: locally 0..20 by -1..1, so it runs along y for 20
    // from the origin. From (20, 10) it holds the ped at (20, 20); from (20, 30) the ped lies 10
    // behind it.
    CCollisionBox local;
    local.Set({0, -1, -1}, {20, 1, 1}, 0, 0);
    CMatrix turn;
    turn.SetRotateZ(1.5707963f);
    CWorld::GatherTouchingOrientedBox(local, turn, {20, 10, 0}, 49, 49, 51, 51, count, 8, found, false, false, true,
                                      false, false);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(found[0], ped);
    CWorld::GatherTouchingOrientedBox(local, turn, {20, 30, 0}, 49, 49, 51, 51, count, 8, found, false, false, true,
                                      false, false);
    EXPECT_EQ(count, 0);
    // Only what a script made: the mission prop and the mission car, not the map prop or the ped.
    CWorld::GatherScriptEntitiesInBox({15, 15, -5}, {30, 25, 5}, count, 8, found, true, true, true);
    ASSERT_EQ(count, 2);
    EXPECT_TRUE((found[0] == mission && found[1] == car) || (found[0] == car && found[1] == mission));
}

// ---- the sphere probe ------------------------------------------------------------------------------

TEST_F(WorldQueriesTest, TheFirstEntityTouchingASphereByItsCollisionModel)
{
    CBuilding* box = Building(kBoxModel, {20, 20, 0});
    EXPECT_EQ(CWorld::FirstEntityTouchingSphere(22.5f, 20, 2, 1, nullptr, true, false, false, false, false, false),
              box);
    EXPECT_EQ(CWorld::FirstEntityTouchingSphere(22.5f, 20, 2, 1, box, true, false, false, false, false, false),
              nullptr);
    EXPECT_EQ(CWorld::FirstEntityTouchingSphere(23.5f, 20, 2, 1, nullptr, true, false, false, false, false, false),
              nullptr);
    EXPECT_EQ(CWorld::FirstEntityTouchingSphere(22.5f, 20, 2, 1, nullptr, false, true, true, true, true, false),
              nullptr);

    // A car of a model whose collision has no volumes is found by the width of its box; the
    // model 126 only by its contacts.
    CCar* car = Place(new CCar(kCarModel, VEHICLE_CREATION_TRAFFIC), kCarModel, {60, 60, 0});
    EXPECT_EQ(CWorld::FirstEntityTouchingSphere(61.5f, 60, 0.5f, 1, nullptr, false, true, false, false, false, false),
              car);
    EXPECT_EQ(CWorld::FirstEntityTouchingSphere(62.5f, 60, 0.5f, 1, nullptr, false, true, false, false, false, false),
              nullptr);
    car->modelIndex = kOtherCarModel;
    EXPECT_EQ(CWorld::FirstEntityTouchingSphere(61.5f, 60, 0.5f, 1, nullptr, false, true, false, false, false, false),
              nullptr);
    EXPECT_EQ(CWorld::FirstEntityTouchingSphere(kNaN, 60, 0.5f, 1, nullptr, true, true, true, true, true, false),
              nullptr);
}

}  // namespace
