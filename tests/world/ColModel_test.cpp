/*
 * Checks how a collision model owns, copies and frees its arrays, how a triangle's plane is
 * derived, and what the built-in models contain. Two helpers fill a model with heap arrays whose
 * values encode their index, so a test can tell which element arrived where. The copy tests then
 * assign one model to another and compare counts, contents and pointers: equal values at different
 * addresses mean a deep copy. The current game level is global state shared by the tests, so those
 * that change it set it back to 0 before checking anything.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/GameLevel.h"
#include "world/ColModel.h"
#include "world/CollisionTests.h"

namespace {

// Gives the model owned arrays of `count` boxes, numbered by their min.x.
void GiveBoxes(CColModel& model, int16_t count, float first)
{
    // The pointer is overwritten without a look at its old value, so the model must not hold boxes
    // yet.
    model.boxes = new CCollisionBox[count];
    model.numBoxes = count;
    for (int16_t i = 0; i < count; i++)
        model.boxes[i].Set(CVector(first + i, 0.0f, 0.0f), CVector(first + i + 1.0f, 1.0f, 1.0f), 3, 4);
}

// Owned vertices and triangles: `vertexCount` vertices (vertex i at (i, 2i, 3i)) and triangles
// (0, i, i + 1) for i = 1 .. vertexCount - 2.
void GiveTriangles(CColModel& model, int32_t vertexCount, int32_t usedVertices)
{
    // All vertices lie on one line through the origin, so a triangle of untouched vertices has no
    // area. A test that needs a real plane must move some of them first.
    model.vertices = new CVector[vertexCount];
    for (int32_t i = 0; i < vertexCount; i++)
        model.vertices[i] = CVector(float(i), 2.0f * i, 3.0f * i);
    // A fan over n vertices has n - 2 triangles. With vertexCount 12 and usedVertices 8 that makes
    // 6, the last being (0, 6, 7), and vertices 8 to 11 stay unreferenced.
    const int16_t triangles = static_cast<int16_t>(usedVertices - 2);
    model.triangles = new CCollisionTriangle[triangles];
    model.numTriangles = triangles;
    for (int16_t i = 0; i < triangles; i++)
        model.triangles[i].Set(model.vertices, 0, i + 1, i + 2, 7, 0);
}

TEST(CollisionTrianglePlane, NormalDistanceAndOrientation)
{
    struct Case
    {
        CVector a, b, c;
        CVector normal;
        // The dot product of the normal with a: in the first case (0, 0, -1) and (0, 0, 2) give
        // -2, so turning the triangle over flips this sign too.
        float distance;
        // Twice the index of the normal's dominant axis, plus one when that component is negative:
        // +x is 0, -x is 1, +y is 2, up to -z at 5.
        uint8_t orientation;
    };
    // The normal is (c - a) x (b - a).
    const Case cases[] = {
        {{0, 0, 2}, {1, 0, 2}, {0, 1, 2}, {0, 0, -1}, -2.0f, 5},
        {{0, 0, 2}, {0, 1, 2}, {1, 0, 2}, {0, 0, 1}, 2.0f, 4},
        {{3, 0, 0}, {3, 0, 1}, {3, 1, 0}, {1, 0, 0}, 3.0f, 0},
        {{3, 0, 0}, {3, 1, 0}, {3, 0, 1}, {-1, 0, 0}, -3.0f, 1},
        {{0, 5, 0}, {1, 5, 0}, {0, 5, 1}, {0, 1, 0}, 5.0f, 2},
        {{0, 5, 0}, {0, 5, 1}, {1, 5, 0}, {0, -1, 0}, -5.0f, 3},
    };
    for (const Case& c : cases) {
        const CVector vertices[] = {c.a, c.b, c.c};
        CCollisionTriangle triangle;
        triangle.Set(vertices, 0, 1, 2, 0, 0);
        CCollisionTrianglePlane plane;
        plane.Set(vertices, triangle);
        EXPECT_NEAR(plane.GetNormal().x, c.normal.x, 1e-6f);
        EXPECT_NEAR(plane.GetNormal().y, c.normal.y, 1e-6f);
        EXPECT_NEAR(plane.GetNormal().z, c.normal.z, 1e-6f);
        EXPECT_NEAR(plane.distance, c.distance, 1e-5f);
        EXPECT_EQ(plane.orientation, c.orientation);
    }
}

TEST(CollisionTrianglePlane, TiesGoToTheLaterAxis)
{
    // Triangles with a at the origin, so the normal is c x b: x wins only when it beats both
    // others, y only when it beats z.
    struct Case
    {
        CVector b, c;
        uint8_t orientation;
    };
    const Case cases[] = {
        {{0, 0, 1}, {-1, 1, 0}, 2},   // normal (1, 1, 0) / sqrt 2: x ties y -> y
        {{1, 0, 0}, {0, -1, 1}, 4},   // normal (0, 1, 1) / sqrt 2: y ties z -> z
        {{0, 1, 0}, {1, 0, -1}, 4},   // normal (1, 0, 1) / sqrt 2: x ties z -> z
        {{1, 0, -1}, {1, -1, 0}, 4},  // normal (1, 1, 1) / sqrt 3 -> z
    };
    for (const Case& c : cases) {
        const CVector vertices[] = {{0, 0, 0}, c.b, c.c};
        CCollisionTriangle triangle;
        triangle.Set(vertices, 0, 1, 2, 0, 0);
        CCollisionTrianglePlane plane;
        plane.Set(vertices, triangle);
        // Confirms that the normal is the slanted one intended. Two equal components sum to about
        // 1.41 and three to about 1.73, while a unit normal along an axis gives no more than 1.
        EXPECT_GT(plane.GetNormal().x + plane.GetNormal().y + plane.GetNormal().z, 1.0f);
        EXPECT_EQ(plane.orientation, c.orientation);
    }
}

TEST(ColModel, TakesTheCurrentLevelWhenMade)
{
    CGameLevel::SetCurrentLevel(3);
    CColModel model;
    // Changed before the check, so a 3 in the model can only have been stored at construction.
    CGameLevel::SetCurrentLevel(0);
    EXPECT_EQ(model.level, 3);
    EXPECT_EQ(model.ownsArrays, 1);
    EXPECT_EQ(model.numSpheres + model.numLines + model.numBoxes + model.numTriangles, 0);
}

TEST(ColModel, FreeVolumesKeepsBoundsAndPlanes)
{
    CColModel model;
    model.boundingSphere.Set(4.0f, CVector(1, 2, 3), 0, 0);
    GiveBoxes(model, 2, 0.0f);
    GiveTriangles(model, 4, 4);
    model.BuildTrianglePlanes();
    int nodeStandIn = 0;
    // Only the address matters here: it is stored and compared as a marker, and the test never
    // reads a node through it.
    auto* node = reinterpret_cast<CColModelCacheNode*>(&nodeStandIn);
    model.SetCacheNode(node);

    model.FreeVolumes();
    EXPECT_EQ(model.numBoxes, 0);
    EXPECT_EQ(model.boxes, nullptr);
    EXPECT_EQ(model.numTriangles, 0);
    EXPECT_EQ(model.vertices, nullptr);
    EXPECT_EQ(model.boundingSphere.radius, 4.0f);
    ASSERT_NE(model.trianglePlanes, nullptr);
    EXPECT_EQ(model.GetCacheNode(), node);
    // Planes and cache node go together, and this call drops both. It also clears the marker
    // address before the local it points to goes out of scope, which happens before the model is
    // destroyed.
    model.FreeTrianglePlanes();
    EXPECT_EQ(model.GetCacheNode(), nullptr);
}

TEST(ColModel, PlanesFollowTheTriangles)
{
    CColModel model;
    GiveTriangles(model, 5, 5);  // triangles (0,1,2), (0,2,3), (0,3,4)
    // Moves two vertices off the common line, giving triangle 0 a proper normal. It is the only
    // triangle whose plane is inspected; for the others the count is enough.
    model.vertices[1] = CVector(1, 0, 0);
    model.vertices[2] = CVector(0, 1, 0);
    model.BuildTrianglePlanes();
    ASSERT_NE(model.trianglePlanes, nullptr);
    EXPECT_EQ(model.numTrianglePlanes, 3);
    EXPECT_EQ(model.GetCacheNode(), nullptr);
    EXPECT_EQ(model.trianglePlanes[0].orientation, 5);  // (0,1,0) x (1,0,0) = -z
}

TEST(ColModel, CopyGivesEqualVolumesOfItsOwn)
{
    CColModel source;
    source.boundingBox.Set(CVector(-1, -1, -1), CVector(1, 1, 1), 0, 0);
    GiveBoxes(source, 4, 10.0f);

    CColModel copy;
    // Assignment must leave the target's level alone, so the 2 set here has to survive it.
    copy.level = 2;
    copy = source;
    ASSERT_EQ(copy.numBoxes, 4);
    EXPECT_NE(copy.boxes, source.boxes);
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(copy.boxes[i].min, source.boxes[i].min);
        EXPECT_EQ(copy.boxes[i].max, source.boxes[i].max);
        EXPECT_EQ(copy.boxes[i].surface, 3);
    }
    EXPECT_EQ(copy.numLines, 0);
    // A count of zero goes with a null pointer, not with an empty allocation.
    EXPECT_EQ(copy.lines, nullptr);
    EXPECT_EQ(copy.boundingBox.max, CVector(1, 1, 1));
    EXPECT_EQ(copy.level, 2);
}

TEST(ColModel, CopyTakesOnlyTheVerticesTheTrianglesUse)
{
    CColModel source;
    GiveTriangles(source, 12, 8);  // indices up to 7 over 12 vertices
    CColModel copy;
    copy = source;
    ASSERT_EQ(copy.numTriangles, 6);
    // The count follows from the highest index in use, 7, plus one; the 12 allocated vertices play
    // no part.
    EXPECT_EQ(copy.GetVertexCount(), 8);
    for (int i = 0; i < 8; i++)
        EXPECT_EQ(copy.GetVertex(i), source.GetVertex(i));
    EXPECT_EQ(copy.triangles[5].c, 7);
    // This 7 is the surface that GiveTriangles gives each triangle, unrelated to the vertex index
    // 7 above.
    EXPECT_EQ(copy.triangles[5].surface, 7);
}

TEST(ColModel, CopyingAnEmptyModelEmptiesTheTarget)
{
    CColModel target;
    GiveBoxes(target, 3, 0.0f);
    GiveTriangles(target, 4, 4);
    // The spheres' contents are never set, since only the count and the pointer are checked
    // afterwards.
    target.spheres = new CCollisionSphere[2];
    target.numSpheres = 2;
    const CColModel empty;
    target = empty;
    EXPECT_EQ(target.numSpheres, 0);
    EXPECT_EQ(target.spheres, nullptr);
    EXPECT_EQ(target.numBoxes, 0);
    EXPECT_EQ(target.boxes, nullptr);
    EXPECT_EQ(target.numTriangles, 0);
    EXPECT_EQ(target.vertices, nullptr);
    EXPECT_EQ(target.triangles, nullptr);
}

TEST(ColModel, CopyIntoDifferentCountsReallocates)
{
    CColModel source;
    GiveBoxes(source, 5, 1.0f);
    CColModel target;
    GiveBoxes(target, 2, 100.0f);
    target = source;
    ASSERT_EQ(target.numBoxes, 5);
    // Element 4 lies beyond the target's former two boxes, and its value is 1 + 4 from the source,
    // where the old boxes started at 100.
    EXPECT_EQ(target.boxes[4].min.x, 5.0f);
}

TEST(BuiltInCollisionModels, ShareStaticSpheresAtLevelZero)
{
    // Building under level 2 shows that the level 0 expected below does not come from the current
    // level.
    CGameLevel::SetCurrentLevel(2);
    CCollisionTests::BuildBuiltInModels();
    CGameLevel::SetCurrentLevel(0);

    struct Case
    {
        const CColModel* model;
        int16_t spheres;
        float radius;  // of the bounding sphere
    };
    const Case cases[] = {
        {&CCollisionTests::hierarchyBoundsModel, 0, 2.0f},
        {&CCollisionTests::cutsceneModels[4], 0, 2.0f},
        {&CCollisionTests::pedModel, 3, 1.25f},
        {&CCollisionTests::lyingModel, 3, 2.0f},
        {&CCollisionTests::fallenPedModel, 4, 2.0f},
        {CCollisionTests::GetGenericModel(190), 3, 1.5f},
        {CCollisionTests::GetGenericModel(191), 4, 2.2f},
        {CCollisionTests::GetGenericModel(195), 2, 1.4f},
        {CCollisionTests::GetGenericModel(197), 2, 0.5f},
    };
    for (const Case& c : cases) {
        ASSERT_NE(c.model, nullptr);
        EXPECT_EQ(c.model->level, 0);
        // Zero marks the spheres as borrowed from static storage, in contrast to the 1 a new model
        // starts with.
        EXPECT_EQ(c.model->ownsArrays, 0);
        EXPECT_EQ(c.model->numSpheres, c.spheres);
        EXPECT_EQ(c.model->boundingSphere.radius, c.radius);
        EXPECT_EQ(c.model->numLines + c.model->numBoxes + c.model->numTriangles, 0);
    }
    // The ids just outside the tested range, 190 to 197, give null.
    EXPECT_EQ(CCollisionTests::GetGenericModel(189), nullptr);
    EXPECT_EQ(CCollisionTests::GetGenericModel(198), nullptr);

    // The fallen ped's spheres name the body parts from the feet to the head.
    const CColModel& fallen = CCollisionTests::fallenPedModel;
    const uint8_t pieces[] = {4, 1, 0, 6};
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(fallen.spheres[i].piece, pieces[i]);
        EXPECT_EQ(fallen.spheres[i].surface, 17);
    }
    EXPECT_EQ(CCollisionTests::pedModel.boundingBox.min, CVector(-0.35f, -0.35f, -1.0f));
}

TEST(BuiltInCollisionModels, ACopyOfABuiltInModelOwnsItsSpheres)
{
    CCollisionTests::BuildBuiltInModels();
    CColModel copy;
    copy = CCollisionTests::pedModel;
    ASSERT_EQ(copy.numSpheres, 3);
    EXPECT_NE(copy.spheres, CCollisionTests::pedModel.spheres);
    EXPECT_EQ(copy.spheres[2].centre, CVector(0.0f, 0.0f, 0.55f));
    // The ownership flag is not taken from the source, which has 0: the copy allocated its own
    // spheres and has to answer for them.
    EXPECT_EQ(copy.ownsArrays, 1);
}

}  // namespace
