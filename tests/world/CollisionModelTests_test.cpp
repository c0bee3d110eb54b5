// The collision tests of whole models at an entity's matrix: lines against a model, downward
// probes with their stored triangle, one model against another within the work areas' limits,
// and the cache that keeps the triangle planes of the most recently used models.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/Matrix.h"
#include "loading/DataFileLoader.h"
#include "support/ColFileWriter.h"
#include "support/TraceCapture.h"
#include "world/ColModel.h"
#include "world/CollisionTests.h"

namespace {

using test::ColFileWriter;

constexpr float kTolerance = 1e-4f;
constexpr float kQuarterTurn = 1.5707963f;
constexpr uint8_t kSeeThrough = 7;

void ExpectNear(const CVector& actual, const CVector& expected)
{
    EXPECT_NEAR(actual.x, expected.x, kTolerance);
    EXPECT_NEAR(actual.y, expected.y, kTolerance);
    EXPECT_NEAR(actual.z, expected.z, kTolerance);
}

// A collision model read from a record the collision file writer wrote.
std::unique_ptr<CColModel> Read(const ColFileWriter::Model& source)
{
    const std::string body = ColFileWriter::Body(source);
    auto model = std::make_unique<CColModel>();
    const auto* bytes = reinterpret_cast<const uint8_t*>(body.data());
    EXPECT_TRUE(CDataFileLoader::ReadCollisionModel(bytes + CDataFileLoader::kCollisionNameSize,
                                                    uint32_t(body.size() - CDataFileLoader::kCollisionNameSize), *model,
                                                    source.name.c_str()));
    return model;
}

// A floor of two triangles over (0, 0)..(4, 2) at z = 0, facing up.
ColFileWriter::Model FloorSource()
{
    ColFileWriter::Model floor;
    floor.name = "floor";
    floor.radius = 3.0f;
    floor.centre = CVector(2, 1, 0);
    floor.boxMin = CVector(0, 0, -1);
    floor.boxMax = CVector(4, 2, 1);
    floor.vertices = {{0, 0, 0}, {4, 0, 0}, {4, 2, 0}, {0, 2, 0}};
    floor.faces = {{0, 3, 1, 11, 0}, {1, 3, 2, 12, 0}};
    return floor;
}

// A quarter turn about z, then a move to (10, 20, 0): local (x, y) lies at (10 - y, 20 + x).
CMatrix Turned()
{
    CMatrix matrix;
    matrix.SetRotateZ(kQuarterTurn);
    matrix.position = CVector(10, 20, 0);
    return matrix;
}

class CollisionModelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CCollisionTests::Init();
        CCollisionTests::BuildBuiltInModels();
    }
    void TearDown() override { CCollisionTests::Shutdown(); }
};

// ---- lines against models --------------------------------------------------------------------------

TEST_F(CollisionModelTest, ALineMeetsAModelAtATurnedMatrixInWorldSpace)
{
    ColFileWriter::Model source;
    source.name = "crate";
    source.radius = 2.0f;
    source.centre = CVector(1, 0.5f, 0.5f);
    source.boxMin = CVector(-1, -1, -1);
    source.boxMax = CVector(4, 2, 2);
    source.boxes = {{{0, 0, 0}, {2, 1, 1}, 4, 2}, {{2.5f, 0, 0}, {3, 1, 1}, kSeeThrough, 0}};
    const auto model = Read(source);
    const CMatrix matrix = Turned();

    // Along local y through x = 1: world from (13, 21) to (7, 21), meeting the face y = 0.
    const CCollisionLine line(CVector(13, 21, 0.5f), CVector(7, 21, 0.5f));
    EXPECT_TRUE(CCollisionTests::TestLineAgainstModel(line, matrix, *model, false));
    CCollisionPoint point;
    float best = 1.0f;
    ASSERT_TRUE(CCollisionTests::CastLineAtModel(line, matrix, *model, point, best, false));
    EXPECT_NEAR(best, 0.5f, kTolerance);
    ExpectNear(point.point, {10, 21, 0.5f});
    ExpectNear(point.normal, {1, 0, 0});
    EXPECT_EQ(point.surfaceB, 4);
    EXPECT_EQ(point.pieceB, 2);

    // A nearer hit known already is kept.
    best = 0.2f;
    EXPECT_FALSE(CCollisionTests::CastLineAtModel(line, matrix, *model, point, best, false));
    EXPECT_EQ(best, 0.2f);

    // Through the see-through box only (local x = 2.75): it counts unless see-through is ignored.
    const CCollisionLine glass(CVector(13, 22.75f, 0.5f), CVector(7, 22.75f, 0.5f));
    EXPECT_TRUE(CCollisionTests::TestLineAgainstModel(glass, matrix, *model, false));
    EXPECT_FALSE(CCollisionTests::TestLineAgainstModel(glass, matrix, *model, true));
    best = 1.0f;
    EXPECT_FALSE(CCollisionTests::CastLineAtModel(glass, matrix, *model, point, best, true));

    // Outside the bounding box: nothing, whatever lies beyond.
    EXPECT_FALSE(CCollisionTests::TestLineAgainstModel({{0, 0, 0.5f}, {0, 50, 0.5f}}, matrix, *model, false));
    // A line without length hits nothing, inside the box or not.
    EXPECT_FALSE(CCollisionTests::TestLineAgainstModel({{9.5f, 21, 0.5f}, {9.5f, 21, 0.5f}}, matrix, *model, false));
}

TEST_F(CollisionModelTest, TheNearestOfASpheresBoxesAndTrianglesIsTaken)
{
    ColFileWriter::Model source = FloorSource();
    source.boxMax = CVector(4, 2, 5);
    source.spheres = {{0.5f, {1, 1, 3}, 2, 0}};
    source.boxes = {{{2.5f, 0.5f, 0}, {3.5f, 1.5f, 1}, 3, 0}};
    const auto model = Read(source);
    const CMatrix matrix = Turned();
    struct Case
    {
        const char* name;
        CVector local;  // where the downward line from z = 4 to z = -4 falls, in model space
        float z;        // the height it first meets
        uint8_t surface;
    };
    const Case cases[] = {
        {"the sphere above the floor", {1, 1, 0}, 3.5f, 2},
        {"the box on the floor", {3, 1, 0}, 1.0f, 3},
        {"the floor", {1, 0.2f, 0}, 0.0f, 11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CVector world = matrix * c.local;
        const CCollisionLine line(CVector(world.x, world.y, 4), CVector(world.x, world.y, -4));
        CCollisionPoint point;
        float best = 1.0f;
        ASSERT_TRUE(CCollisionTests::CastLineAtModel(line, matrix, *model, point, best, false));
        EXPECT_NEAR(point.point.z, c.z, kTolerance);
        EXPECT_EQ(point.surfaceB, c.surface);
        CCollisionPoint down;
        float bestDown = 1.0f;
        ASSERT_TRUE(CCollisionTests::CastDownAtModel(line, matrix, *model, down, bestDown, false, nullptr));
        EXPECT_NEAR(bestDown, best, kTolerance);
        EXPECT_EQ(down.surfaceB, c.surface);
    }
}

TEST_F(CollisionModelTest, ADownwardProbeStoresItsTriangleForTheNextOne)
{
    const auto floor = Read(FloorSource());
    const CMatrix matrix = Turned();
    // Local (3, 1.5) lies in the second triangle; in the world it is (8.5, 23).
    const CCollisionLine line(CVector(8.5f, 23, 5), CVector(8.5f, 23, -5));
    CCollisionPoint point;
    float best = 1.0f;
    CStoredGroundTriangle stored;
    ASSERT_TRUE(CCollisionTests::CastDownAtModel(line, matrix, *floor, point, best, false, &stored));
    EXPECT_NEAR(best, 0.5f, kTolerance);
    ExpectNear(point.point, {8.5f, 23, 0});
    ExpectNear(point.normal, {0, 0, 1});
    ASSERT_TRUE(stored.valid);
    ExpectNear(stored.vertices[0], matrix * CVector(4, 0, 0));
    ExpectNear(stored.vertices[1], matrix * CVector(0, 2, 0));
    ExpectNear(stored.vertices[2], matrix * CVector(4, 2, 0));

    // The next probe a little further on uses the stored triangle.
    CVector hit;
    ASSERT_TRUE(CCollisionTests::TestStoredGroundTriangle(CVector(8.2f, 23.5f, 1), -1.0f, hit, stored));
    ExpectNear(hit, {8.2f, 23.5f, 0});
    // Crossing into the first triangle: the stored one no longer covers the point and is dropped.
    EXPECT_FALSE(CCollisionTests::TestStoredGroundTriangle(CVector(9.5f, 20.5f, 1), -1.0f, hit, stored));
    EXPECT_FALSE(stored.valid);

    // Beside the floor the probe meets nothing and leaves the record alone.
    best = 1.0f;
    EXPECT_FALSE(
        CCollisionTests::CastDownAtModel({{0, 0, 5}, {0, 0, -5}}, matrix, *floor, point, best, false, &stored));
    EXPECT_FALSE(stored.valid);
}

// ---- one model against another -------------------------------------------------------------------

TEST_F(CollisionModelTest, APedStandingOnATwoTriangleFloorTouchesItWithItsLowestSphere)
{
    const auto floor = Read(FloorSource());
    const CMatrix floorMatrix = Turned();
    CMatrix pedMatrix;
    pedMatrix.SetRotateZ(0.3f);
    pedMatrix.position = floorMatrix * CVector(1, 1, 0) + CVector(0, 0, 0.5f);

    CCollisionPoint points[32];
    const int32_t count = CCollisionTests::CollideTwoModels(pedMatrix, CCollisionTests::pedModel, floorMatrix, *floor,
                                                            points, 32, nullptr, nullptr);
    ASSERT_EQ(count, 1);
    // The lowest sphere (radius 0.35) sits 0.25 above the floor.
    ExpectNear(points[0].point, floorMatrix * CVector(1, 1, 0));
    ExpectNear(points[0].normal, {0, 0, 1});
    EXPECT_NEAR(points[0].depth, 0.1f, kTolerance);
    EXPECT_EQ(points[0].surfaceA, 17);
    EXPECT_EQ(points[0].surfaceB, 11);

    // Lifted clear of it: nothing.
    pedMatrix.position.z += 1.0f;
    EXPECT_EQ(CCollisionTests::CollideTwoModels(pedMatrix, CCollisionTests::pedModel, floorMatrix, *floor, points, 32,
                                                nullptr, nullptr),
              0);
}

TEST_F(CollisionModelTest, AModelBeyondTheWorkAreasIsCutToThemAndToTheCallersArrays)
{
    // The first model: 130 spheres and 20 lines, every one of them meeting the second.
    ColFileWriter::Model many;
    many.name = "many";
    many.radius = 3.0f;
    many.boxMin = CVector(-2, -2, -2);
    many.boxMax = CVector(2, 2, 2);
    for (int i = 0; i < 130; i++)
        many.spheres.push_back({0.3f, {0.01f * float(i), 0, 0.2f}, 1, 0});
    for (int i = 0; i < 20; i++)
        many.lines.push_back({{0.05f * float(i), 0, 1.5f}, {0.05f * float(i), 0, -1.5f}});
    // The second: 700 triangles and 40 boxes, all of them near the first.
    ColFileWriter::Model crowd;
    crowd.name = "crowd";
    crowd.radius = 10.0f;
    crowd.boxMin = CVector(-5, -5, -1);
    crowd.boxMax = CVector(13, 13, 1);
    crowd.vertices = {{-4, -4, 0}, {-4, 12, 0}, {12, -4, 0}};
    for (int i = 0; i < 700; i++)
        crowd.faces.push_back({0, 1, 2, 6, 0});
    for (int i = 0; i < 40; i++)
        crowd.boxes.push_back({{-1, -1, -0.5f}, {1, 1, -0.4f}, 8, 0});
    const auto first = Read(many);
    const auto second = Read(crowd);
    CMatrix identity;
    identity.SetIdentity();

    test::TraceCapture traces;
    CCollisionPoint points[40];
    for (CCollisionPoint& point : points)
        point.depth = -7.0f;  // marks what is never written
    CCollisionPoint linePoints[20];
    float fractions[20];
    for (int pass = 0; pass < 2; pass++) {
        for (float& fraction : fractions)
            fraction = 1.0f;
        const int32_t count =
            CCollisionTests::CollideTwoModels(identity, *first, identity, *second, points, 32, linePoints, fractions);
        EXPECT_EQ(count, 32);
    }
    for (int i = 0; i < 32; i++)
        EXPECT_NEAR(points[i].depth, 0.1f, kTolerance) << i;
    for (int i = 32; i < 40; i++)
        EXPECT_EQ(points[i].depth, -7.0f) << i;
    for (int i = 0; i < 16; i++)
        EXPECT_NEAR(fractions[i], 0.5f, kTolerance) << i;  // each met the floor halfway
    for (int i = 16; i < 20; i++)
        EXPECT_EQ(fractions[i], 1.0f) << i;
    // Each model was told of once, however often it was tested.
    EXPECT_EQ(traces.Traces().size(), 2u);

    // Room for fewer points than spheres that meet it: no more are written.
    for (CCollisionPoint& point : points)
        point.depth = -7.0f;
    EXPECT_EQ(CCollisionTests::CollideTwoModels(identity, *first, identity, *second, points, 3, nullptr, nullptr), 3);
    EXPECT_EQ(points[3].depth, -7.0f);
}

TEST_F(CollisionModelTest, ModelsApartGiveNoPoints)
{
    const auto floor = Read(FloorSource());
    CMatrix identity;
    identity.SetIdentity();
    CMatrix far;
    far.SetTranslate(100, 0, 0);
    CCollisionPoint points[4];
    EXPECT_EQ(CCollisionTests::CollideTwoModels(far, CCollisionTests::pedModel, identity, *floor, points, 4, nullptr,
                                                nullptr),
              0);
}

// ---- the triangle-plane cache -----------------------------------------------------------------------

std::vector<std::unique_ptr<CColModel>> Floors(int count)
{
    std::vector<std::unique_ptr<CColModel>> floors;
    for (int i = 0; i < count; i++)
        floors.push_back(Read(FloorSource()));
    return floors;
}

TEST_F(CollisionModelTest, TheLeastRecentlyUsedModelGivesUpItsPlanesToTheTwoHundredAndFirst)
{
    auto floors = Floors(CCollisionTests::kCacheNodes + 2);
    for (int i = 0; i < CCollisionTests::kCacheNodes; i++)
        ASSERT_TRUE(CCollisionTests::GetTrianglePlanes(*floors[size_t(i)]));
    for (int i = 0; i < CCollisionTests::kCacheNodes; i++)
        ASSERT_NE(floors[size_t(i)]->trianglePlanes, nullptr) << i;
    ASSERT_TRUE(CCollisionTests::GetTrianglePlanes(*floors[1]));  // used again: the newest

    ASSERT_TRUE(CCollisionTests::GetTrianglePlanes(*floors[200]));
    EXPECT_EQ(floors[0]->trianglePlanes, nullptr);
    EXPECT_NE(floors[1]->trianglePlanes, nullptr);
    ASSERT_TRUE(CCollisionTests::GetTrianglePlanes(*floors[201]));
    EXPECT_NE(floors[1]->trianglePlanes, nullptr);
    EXPECT_EQ(floors[2]->trianglePlanes, nullptr);
    EXPECT_NE(floors[3]->trianglePlanes, nullptr);

    // The evicted model builds its planes again when it is tested next.
    CCollisionPoint point;
    float best = 1.0f;
    CMatrix identity;
    identity.SetIdentity();
    EXPECT_TRUE(
        CCollisionTests::CastLineAtModel({{1, 1, 0.5f}, {1, 1, -0.5f}}, identity, *floors[0], point, best, false));
    EXPECT_NE(floors[0]->trianglePlanes, nullptr);
    EXPECT_EQ(floors[3]->trianglePlanes, nullptr);  // the oldest then
}

TEST_F(CollisionModelTest, ADestroyedModelLeavesTheCache)
{
    auto floors = Floors(CCollisionTests::kCacheNodes + 1);
    for (int i = 0; i < CCollisionTests::kCacheNodes; i++)
        ASSERT_TRUE(CCollisionTests::GetTrianglePlanes(*floors[size_t(i)]));
    floors[50].reset();
    // Its node is free again: the next model takes it and nothing is evicted.
    ASSERT_TRUE(CCollisionTests::GetTrianglePlanes(*floors[200]));
    for (size_t i = 0; i < floors.size(); i++) {
        if (floors[i]) {
            EXPECT_NE(floors[i]->trianglePlanes, nullptr) << i;
        }
    }
}

TEST_F(CollisionModelTest, PlanesOfTrianglesReadAgainInADifferentNumberAreRebuilt)
{
    auto model = Read(FloorSource());
    ASSERT_TRUE(CCollisionTests::GetTrianglePlanes(*model));
    EXPECT_EQ(model->numTrianglePlanes, 2);

    // The level switch frees the volumes and the collision file fills them again; here with a
    // third triangle standing up at x = 4.
    ColFileWriter::Model wider = FloorSource();
    wider.vertices.push_back({4, 0, 2});
    wider.faces.push_back({1, 4, 2, 13, 0});
    model->FreeVolumes();
    const std::string body = ColFileWriter::Body(wider);
    ASSERT_TRUE(CDataFileLoader::ReadCollisionModel(
        reinterpret_cast<const uint8_t*>(body.data()) + CDataFileLoader::kCollisionNameSize,
        uint32_t(body.size() - CDataFileLoader::kCollisionNameSize), *model, "floor"));
    EXPECT_EQ(model->numTrianglePlanes, 2);  // stale until the next test

    CMatrix identity;
    identity.SetIdentity();
    CCollisionPoint point;
    float best = 1.0f;
    ASSERT_TRUE(
        CCollisionTests::CastLineAtModel({{5, 0.5f, 0.5f}, {3, 0.5f, 0.5f}}, identity, *model, point, best, false));
    EXPECT_EQ(model->numTrianglePlanes, 3);
    EXPECT_EQ(point.surfaceB, 13);
}

}  // namespace
