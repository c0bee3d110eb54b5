// The collision tests of one primitive against another: spheres against spheres, boxes and
// triangles; lines against spheres, boxes and triangles; the distance of a point from a segment;
// and the stored ground triangle. Degenerate input (lines without length, triangles without area,
// centres that coincide) gives no hit and no undefined number.
#include <gtest/gtest.h>

#include <cmath>

#include "world/CollisionTests.h"

namespace {

// Absolute allowance per value. Coordinates here are at most single digits, where neighbouring
// floats lie less than 1e-6 apart, so it absorbs rounding and still catches a wrong formula.
constexpr float kTolerance = 1e-5f;

// The default surface 3 differs from the box's 5 and the triangle's 9, so a contact that mixes up
// its two sides shows in the surface checks.
CCollisionSphere Sphere(const CVector& centre, float radius, uint8_t surface = 3, uint8_t piece = 4)
{
    CCollisionSphere sphere;
    // Set takes the radius first, while this helper takes the centre first.
    sphere.Set(radius, centre, surface, piece);
    return sphere;
}

CCollisionBox Box(const CVector& min, const CVector& max, uint8_t surface = 5, uint8_t piece = 6)
{
    CCollisionBox box;
    box.Set(min, max, surface, piece);
    return box;
}

// Compares axis by axis, so a failure names the component that is off. A component that is not a
// number fails too, since no comparison with it holds.
void ExpectNear(const CVector& actual, const CVector& expected)
{
    EXPECT_NEAR(actual.x, expected.x, kTolerance);
    EXPECT_NEAR(actual.y, expected.y, kTolerance);
    EXPECT_NEAR(actual.z, expected.z, kTolerance);
}

bool IsFinite(const CVector& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// One triangle over its own three vertices, with its plane.
struct Triangle
{
    // The triangle is set by indices into this array, so the collision tests need the vertices
    // handed over next to the triangle and its plane.
    CVector vertices[3];
    CCollisionTriangle triangle;
    CCollisionTrianglePlane plane;

    Triangle(const CVector& a, const CVector& b, const CVector& c, uint8_t surface = 9) : vertices{a, b, c}
    {
        triangle.Set(vertices, 0, 1, 2, surface, 0);
        // Has to follow triangle.Set, because the plane is worked out from the triangle just
        // filled in.
        plane.Set(vertices, triangle);
    }
};

// A floor triangle at z = 0 whose plane faces up: (0, 0), (0, 4), (4, 0).
Triangle Floor()
{
    // The order of the corners decides the facing: (c - a) x (b - a) = (4, 0, 0) x (0, 4, 0) = (0,
    // 0, 16), which points up. Swapping the last two would turn the floor over. The long edge is x
    // + y = 4.
    return Triangle(CVector(0, 0, 0), CVector(0, 4, 0), CVector(4, 0, 0));
}

// ---- spheres ---------------------------------------------------------------------------------------

TEST(CollisionSphereTests, SphereAgainstSphere)
{
    // bestBefore goes in as the squared distance to beat and bestAfter is what the call leaves
    // there. For cases without a hit the fields from point onwards are not read.
    struct Case
    {
        const char* name;
        CCollisionSphere a, b;
        float bestBefore;
        bool hit;
        CVector point;
        CVector normal;
        float depth;
        float bestAfter;
    };
    // The distance runs from a's centre to b's surface. For "overlapping" it is 1.5 - 1 = 0.5, so
    // the depth is 1 - 0.5 = 0.5 and best becomes 0.5 squared, 0.25. With the centre inside, the
    // depth is both radii less the gap between centres: 1 + 1 - 0.5 = 1.5. "not better" is the
    // first pair again, refused because 0.25 is not below 0.2.
    const Case cases[] = {
        // 1.5 apart: the point lies on b's surface towards a.
        {"overlapping",
         Sphere({1.5f, 0, 0}, 1),
         Sphere({0, 0, 0}, 1),
         CCollisionTests::kFarAway,
         true,
         {1, 0, 0},
         {1, 0, 0},
         0.5f,
         0.25f},
        // a's centre inside b: the distance is taken as 0, the depth is the whole overlap.
        {"centre inside",
         Sphere({0, 0.5f, 0}, 1),
         Sphere({0, 0, 0}, 1),
         CCollisionTests::kFarAway,
         true,
         {0, 0.5f, 0},
         {0, 1, 0},
         1.5f,
         0.0f},
        // The same centre: the normal falls back to x rather than to nothing.
        {"same centre",
         Sphere({2, 2, 2}, 1),
         Sphere({2, 2, 2}, 0.5f),
         CCollisionTests::kFarAway,
         true,
         {2, 2, 2},
         {1, 0, 0},
         1.5f,
         0.0f},
        {"apart", Sphere({3, 0, 0}, 1), Sphere({0, 0, 0}, 1), CCollisionTests::kFarAway, false, {}, {}, 0, 0},
        {"not better", Sphere({1.5f, 0, 0}, 1), Sphere({0, 0, 0}, 1), 0.2f, false, {}, {}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CCollisionPoint point;
        float best = c.bestBefore;
        EXPECT_EQ(CCollisionTests::SphereHitsSphere(c.a, c.b, point, best), c.hit);
        if (!c.hit) {
            // A miss must leave best exactly as it was, since the caller carries it on to the next
            // primitive; hence the comparison without tolerance.
            EXPECT_EQ(best, c.bestBefore);
            continue;
        }
        ExpectNear(point.point, c.point);
        ExpectNear(point.normal, c.normal);
        EXPECT_NEAR(point.depth, c.depth, kTolerance);
        EXPECT_NEAR(best, c.bestAfter, kTolerance);
        EXPECT_EQ(point.surfaceA, 3);
        EXPECT_EQ(point.pieceB, 4);
    }
}

TEST(CollisionSphereTests, SphereAgainstBox)
{
    // Its middle is (2, 1, 1); the cases with the sphere's centre inside measure their direction
    // from there.
    const CCollisionBox box = Box({0, 0, 0}, {4, 2, 2});
    struct OverlapCase
    {
        CCollisionSphere sphere;
        bool overlaps;
    };
    // The sphere at (5, 3, 3) is about 1.73 from the corner (4, 2, 2), more than its radius of 1,
    // yet it counts, because on each axis its extent starts at or below the box's end. This quick
    // test therefore says yes to some spheres that do not reach the box.
    const OverlapCase overlaps[] = {
        {Sphere({1, 1, 1}, 0.1f), true},   {Sphere({-1, 1, 1}, 1), true},  // touching the face x = 0
        {Sphere({-1.1f, 1, 1}, 1), false}, {Sphere({1, 1, 3.5f}, 1), false},
        {Sphere({5, 3, 3}, 1), true},  // overlapping the box around it on every axis, as the test is meant
    };
    for (const OverlapCase& c : overlaps)
        EXPECT_EQ(CCollisionTests::SphereOverlapsBox(c.sphere, box), c.overlaps) << c.sphere.centre.x;

    // Outside: the nearest point of the box.
    CCollisionPoint point;
    float best = CCollisionTests::kFarAway;
    // The centre is 1 from the face x = 4, so the depth is 1.5 - 1 = 0.5 and best is 1 squared.
    // ASSERT stops the test here on a miss, as the checks below read the filled contact.
    ASSERT_TRUE(CCollisionTests::SphereHitsBox(Sphere({5, 1, 1}, 1.5f), box, point, best));
    ExpectNear(point.point, {4, 1, 1});
    ExpectNear(point.normal, {1, 0, 0});
    EXPECT_NEAR(point.depth, 0.5f, kTolerance);
    EXPECT_NEAR(best, 1.0f, kTolerance);
    EXPECT_EQ(point.surfaceB, 5);
    EXPECT_EQ(point.pieceB, 6);

    // Inside: one unit from the centre against the direction from the box's middle, best kept.
    best = 10.0f;
    // From the middle (2, 1, 1) to the centre (3, 1, 1) the direction is +x, and one unit back
    // along it gives (2, 1, 1). The depth is 1 although the radius is 0.5: in this case it does
    // not depend on the radius.
    ASSERT_TRUE(CCollisionTests::SphereHitsBox(Sphere({3, 1, 1}, 0.5f), box, point, best));
    ExpectNear(point.point, {2, 1, 1});
    ExpectNear(point.normal, {1, 0, 0});
    EXPECT_NEAR(point.depth, 1.0f, kTolerance);
    // The 10 set beforehand has to survive, so a contact from inside a box does not shut out the
    // primitives tested after it.
    EXPECT_EQ(best, 10.0f);

    // At the very middle: the fallback normal, never a division by nothing.
    ASSERT_TRUE(CCollisionTests::SphereHitsBox(Sphere({2, 1, 1}, 0.5f), box, point, best));
    // The direction from the middle has no length here, so +x stands in for it, as it does for two
    // spheres with the same centre.
    ExpectNear(point.normal, {1, 0, 0});
    EXPECT_TRUE(IsFinite(point.point));
    // The assignment yields best itself, so the call gets the variable already holding 0.5. The
    // same sphere hit above with a squared distance of 1, which is now too far.
    EXPECT_FALSE(CCollisionTests::SphereHitsBox(Sphere({5, 1, 1}, 1.5f), box, point, best = 0.5f));
}

TEST(CollisionSphereTests, SphereAgainstTriangle)
{
    const Triangle floor = Floor();
    struct Case
    {
        const char* name;
        CCollisionSphere sphere;
        bool touches;
        CVector closest;
    };
    // The nearest point may be on the face, an edge or a corner, and each kind has a case. Beside
    // the long edge the centre (3, 3, 0) is about 1.41 from (2, 2, 0): radius 1.5 reaches it,
    // radius 1 does not. The corner at (4, 0) is about 1.43 away, again within 1.5.
    const Case cases[] = {
        {"resting on the middle", Sphere({1, 1, 0.5f}, 1), true, {1, 1, 0}},
        {"below the middle", Sphere({1, 1, -0.5f}, 1), true, {1, 1, 0}},
        {"above", Sphere({1, 1, 2}, 1), false, {}},
        {"beyond the corner at (4, 0)", Sphere({5, -1, 0.2f}, 1.5f), true, {4, 0, 0}},
        {"beyond the corner at (0, 0)", Sphere({-1, -1, 0}, 1.5f), true, {0, 0, 0}},
        {"beside the long edge", Sphere({3, 3, 0}, 1.5f), true, {2, 2, 0}},
        {"too far beside the long edge", Sphere({3, 3, 0}, 1), false, {}},
        {"beside the edge on x = 0", Sphere({-0.5f, 2, 0}, 1), true, {0, 2, 0}},
        {"beside the edge on y = 0", Sphere({2, -0.5f, 0}, 1), true, {2, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The yes-or-no test and the one that fills a contact must agree on every case, so both
        // are held to the same flag.
        EXPECT_EQ(CCollisionTests::SphereTouchesTriangle(c.sphere, floor.vertices, floor.triangle, floor.plane),
                  c.touches);
        CCollisionPoint point;
        float best = CCollisionTests::kFarAway;
        ASSERT_EQ(
            CCollisionTests::SphereHitsTriangle(c.sphere, floor.vertices, floor.triangle, floor.plane, point, best),
            c.touches);
        if (!c.touches)
            continue;
        ExpectNear(point.point, c.closest);
        const float distance = (c.sphere.centre - c.closest).Magnitude();
        EXPECT_NEAR(point.depth, c.sphere.radius - distance, kTolerance);
        // Squaring enlarges the rounding error of the distance, hence the wider allowance. For
        // "resting on the middle" the distance is 0.5, giving a depth of 0.5 and a best of 0.25.
        EXPECT_NEAR(best, distance * distance, 1e-4f);
        EXPECT_EQ(point.surfaceB, 9);
    }

    // A nearer earlier contact wins; a triangle without area is never touched.
    CCollisionPoint point;
    // The sphere below is 0.5 from the floor, a squared distance of 0.25, which does not beat 0.1.
    float best = 0.1f;
    EXPECT_FALSE(CCollisionTests::SphereHitsTriangle(Sphere({1, 1, 0.5f}, 1), floor.vertices, floor.triangle,
                                                     floor.plane, point, best));
    // The sphere's centre sits exactly on the middle vertex, so distance alone would call this a
    // touch; the missing area has to refuse it.
    const Triangle line(CVector(0, 0, 0), CVector(1, 1, 0), CVector(2, 2, 0));
    EXPECT_FALSE(
        CCollisionTests::SphereTouchesTriangle(Sphere({1, 1, 0}, 1), line.vertices, line.triangle, line.plane));
    const Triangle point3(CVector(1, 1, 0), CVector(1, 1, 0), CVector(1, 1, 0));
    // Set back to far away, so that the refusal comes from the triangle and not from the 0.1 left
    // above.
    best = CCollisionTests::kFarAway;
    EXPECT_FALSE(CCollisionTests::SphereHitsTriangle(Sphere({1, 1, 0}, 1), point3.vertices, point3.triangle,
                                                     point3.plane, point, best));
}

// ---- lines -------------------------------------------------------------------------------------------

TEST(CollisionLineTests, LineAgainstSphere)
{
    // Along the x axis its surface is crossed at x = 4 and x = 6. Each hit in the table enters at
    // x = 4, which is why one point and one normal serve them all.
    const CCollisionSphere sphere = Sphere({5, 0, 0}, 1);
    struct Case
    {
        const char* name;
        CCollisionLine line;
        bool hit;
        float fraction;
    };
    // The fraction is the share of the line covered at the crossing: 4 of 10 gives 0.4, 4 of 5
    // gives 0.8. For "starting inside" the entry at x = 4 would be at (4 - 5) / 5 = -0.2, before
    // the line begins. The line without length lies within the sphere and still gives no hit.
    const Case cases[] = {
        {"through the centre", {{0, 0, 0}, {10, 0, 0}}, true, 0.4f},
        {"ending inside", {{0, 0, 0}, {5, 0, 0}}, true, 0.8f},
        {"passing by", {{0, 2, 0}, {10, 2, 0}}, false, 0},
        {"short of it", {{0, 0, 0}, {3, 0, 0}}, false, 0},
        // The first crossing lies behind the start, even though the line leaves the sphere.
        {"starting inside", {{5, 0, 0}, {10, 0, 0}}, false, 0},
        {"without length", {{4.5f, 0, 0}, {4.5f, 0, 0}}, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CCollisionTests::LineTouchesSphere(c.line, sphere), c.hit);
        CCollisionPoint point;
        // For lines best is a fraction, not a squared distance, so 1 stands for the line's end and
        // admits a crossing anywhere along it.
        float best = 1.0f;
        ASSERT_EQ(CCollisionTests::LineHitsSphere(c.line, sphere, point, best), c.hit);
        if (!c.hit)
            continue;
        EXPECT_NEAR(best, c.fraction, kTolerance);
        ExpectNear(point.point, {4, 0, 0});
        ExpectNear(point.normal, {-1, 0, 0});
        // The line is side A of the contact and has no surface of its own, so 0 is expected there;
        // the sphere's surface goes to side B.
        EXPECT_EQ(point.surfaceA, 0);
        EXPECT_EQ(point.surfaceB, 3);
    }
    CCollisionPoint point;
    float best = 0.3f;  // a nearer hit is known
    // The crossing at 0.4 lies beyond the known 0.3, so it is refused.
    EXPECT_FALSE(CCollisionTests::LineHitsSphere({{0, 0, 0}, {10, 0, 0}}, sphere, point, best));
}

TEST(CollisionLineTests, LineAgainstBox)
{
    const CCollisionBox box = Box({0, 0, 0}, {2, 2, 2});
    // touches and hits are kept apart because a line wholly inside the box touches it but crosses
    // no face, which leaves no point or normal to report.
    struct Case
    {
        const char* name;
        CCollisionLine line;
        bool touches;
        bool hits;
        float fraction;
        CVector normal;
    };
    // From x = -2 to 4 the line is 6 long and meets x = 0 after 2, hence 2/6. From z = 6 down to
    // -2 it is 8 long and meets the top after 4, hence 0.5. A line that runs within the face x = 0
    // counts as outside.
    const Case cases[] = {
        {"through the face x = 0", {{-2, 1, 1}, {4, 1, 1}}, true, true, 2.0f / 6.0f, {-1, 0, 0}},
        {"down through the top", {{1, 1, 6}, {1, 1, -2}}, true, true, 0.5f, {0, 0, 1}},
        // Starting inside: taken where it leaves.
        {"leaving through y = 2", {{1, 1, 1}, {1, 5, 1}}, true, true, 0.25f, {0, 1, 0}},
        {"both ends inside", {{0.5f, 0.5f, 0.5f}, {1.5f, 1.5f, 1.5f}}, true, false, 0, {}},
        {"in the plane of x = 0", {{0, -1, 1}, {0, 3, 1}}, false, false, 0, {}},
        {"passing by", {{-2, 3, 1}, {4, 3, 1}}, false, false, 0, {}},
        {"without length", {{1, 1, 1}, {1, 1, 1}}, false, false, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CCollisionTests::LineTouchesBox(c.line, box), c.touches);
        CCollisionPoint point;
        float best = 1.0f;
        ASSERT_EQ(CCollisionTests::LineHitsBox(c.line, box, point, best), c.hits);
        if (!c.hits)
            continue;
        EXPECT_NEAR(best, c.fraction, kTolerance);
        ExpectNear(point.normal, c.normal);
        // The expected point follows from the line and the fraction, so the contact's point and
        // best are checked against each other.
        ExpectNear(point.point, c.line.p0 + (c.line.p1 - c.line.p0) * c.fraction);
        EXPECT_EQ(point.surfaceB, 5);
    }

    struct VerticalCase
    {
        CCollisionLine line;
        bool touches;
    };
    // The borders differ: a line ending exactly at the top z = 2 touches, while one running down
    // the side x = 0 does not.
    const VerticalCase vertical[] = {
        {{{1, 1, 5}, {1, 1, -5}}, true},    {{{1, 1, 5}, {1, 1, 2}}, true},  // reaching the top
        {{{1, 1, 5}, {1, 1, 2.1f}}, false}, {{{1, 1, -1}, {1, 1, -0.5f}}, false},
        {{{0, 1, 5}, {0, 1, -5}}, false},  // on the side x = 0
        {{{1, 1, 1}, {1, 1, 1}}, false},
    };
    for (const VerticalCase& c : vertical)
        EXPECT_EQ(CCollisionTests::VerticalLineTouchesBox(c.line, box), c.touches) << c.line.p1.z;
}

TEST(CollisionLineTests, LineAgainstTriangleOfEveryOrientation)
{
    // The six triangles of the six orientations (the normal is (c - a) x (b - a)), each crossed
    // through a point inside, on an edge and outside.
    struct Case
    {
        uint8_t orientation;
        Triangle triangle;
        CVector inside, onEdge, outside, away;  // away: the line runs from inside + away to inside - away
    };
    // Each pair of rows is one triangle in both windings: 0, 2 and 4 face along +x, +y and +z,
    // while 1, 3 and 5 face the other way. The legs are 2 long, so in the triangle's plane the
    // slanted edge is where the two coordinates add up to 2: inside gives 1, onEdge 2 and outside
    // 3.
    const Case cases[] = {
        {0, Triangle({3, 0, 0}, {3, 0, 2}, {3, 2, 0}), {3, 0.5f, 0.5f}, {3, 1, 1}, {3, 1.5f, 1.5f}, {1, 0, 0}},
        {1, Triangle({3, 0, 0}, {3, 2, 0}, {3, 0, 2}), {3, 0.5f, 0.5f}, {3, 1, 1}, {3, 1.5f, 1.5f}, {1, 0, 0}},
        {2, Triangle({0, 5, 0}, {2, 5, 0}, {0, 5, 2}), {0.5f, 5, 0.5f}, {1, 5, 1}, {1.5f, 5, 1.5f}, {0, 1, 0}},
        {3, Triangle({0, 5, 0}, {0, 5, 2}, {2, 5, 0}), {0.5f, 5, 0.5f}, {1, 5, 1}, {1.5f, 5, 1.5f}, {0, 1, 0}},
        {4, Triangle({0, 0, 2}, {0, 2, 2}, {2, 0, 2}), {0.5f, 0.5f, 2}, {1, 1, 2}, {1.5f, 1.5f, 2}, {0, 0, 1}},
        {5, Triangle({0, 0, 2}, {2, 0, 2}, {0, 2, 2}), {0.5f, 0.5f, 2}, {1, 1, 2}, {1.5f, 1.5f, 2}, {0, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.orientation));
        const Triangle& t = c.triangle;
        // Checked first, since with another orientation the row would exercise a different case
        // from the one it names.
        ASSERT_EQ(t.plane.orientation, c.orientation);
        for (const CVector& at : {c.inside, c.onEdge}) {
            // The line runs one unit to each side of the plane, so the crossing is at half its
            // length. A point on the edge counts as a hit.
            const CCollisionLine line(at + c.away, at - c.away);
            EXPECT_TRUE(CCollisionTests::LineTouchesTriangle(line, t.vertices, t.triangle, t.plane));
            CCollisionPoint point;
            float best = 1.0f;
            ASSERT_TRUE(CCollisionTests::LineHitsTriangle(line, t.vertices, t.triangle, t.plane, point, best));
            EXPECT_NEAR(best, 0.5f, kTolerance);
            ExpectNear(point.point, at);
            // The lines run towards the negative axis, so orientations 1, 3 and 5 are hit from
            // behind. The normal still is the plane's own and is not turned towards the line's
            // start.
            ExpectNear(point.normal, t.plane.normal);
            EXPECT_EQ(point.surfaceB, 9);
        }
        const CCollisionLine outside(c.outside + c.away, c.outside - c.away);
        EXPECT_FALSE(CCollisionTests::LineTouchesTriangle(outside, t.vertices, t.triangle, t.plane));
        // It covers from 1 to 0.5 above the plane, over a point inside the triangle, so only its
        // length keeps it from hitting.
        const CCollisionLine short_(c.inside + c.away, c.inside + c.away * 0.5f);  // stops before the plane
        EXPECT_FALSE(CCollisionTests::LineTouchesTriangle(short_, t.vertices, t.triangle, t.plane));
    }
}

TEST(CollisionLineTests, DegenerateLinesAndTrianglesAreNeverHit)
{
    const Triangle floor = Floor();
    const Triangle flat(CVector(0, 0, 0), CVector(1, 1, 0), CVector(2, 2, 0));  // no area
    struct Case
    {
        const char* name;
        // Points at the two triangles above, which have to outlive the table.
        const Triangle* triangle;
        CCollisionLine line;
    };
    const Case cases[] = {
        {"a line without length on the floor", &floor, {{1, 1, 0}, {1, 1, 0}}},
        {"a line lying in the floor's plane", &floor, {{-1, 1, 0}, {5, 1, 0}}},
        // Its plane falls back to x = 0, where the line crosses it at (0, 1, 0): seen along x, that
        // point lies on the triangle, which there is only a line.
        {"a triangle without area", &flat, {{-1, 1, 0}, {1, 1, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Triangle& t = *c.triangle;
        EXPECT_FALSE(CCollisionTests::LineTouchesTriangle(c.line, t.vertices, t.triangle, t.plane));
        CCollisionPoint point;
        float best = 1.0f;
        EXPECT_FALSE(CCollisionTests::LineHitsTriangle(c.line, t.vertices, t.triangle, t.plane, point, best));
        // The null pointer is for callers that do not want the triangle stored.
        EXPECT_FALSE(
            CCollisionTests::VerticalLineHitsTriangle(c.line, t.vertices, t.triangle, t.plane, point, best, nullptr));
        EXPECT_EQ(best, 1.0f);
    }
    // A wall has no vertical crossing.
    const Triangle wall(CVector(3, 0, 0), CVector(3, 0, 2), CVector(3, 2, 0));
    CCollisionPoint point;
    float best = 1.0f;
    // The line lies within the wall's plane x = 3 and passes over the triangle, but there is no
    // single height at which it would cross.
    EXPECT_FALSE(CCollisionTests::VerticalLineHitsTriangle({{3, 0.5f, 5}, {3, 0.5f, -5}}, wall.vertices, wall.triangle,
                                                           wall.plane, point, best, nullptr));
}

TEST(CollisionLineTests, AVerticalLineStoresTheTriangleItHits)
{
    const Triangle floor = Floor();
    CStoredGroundTriangle stored;
    CCollisionPoint point;
    float best = 1.0f;
    ASSERT_TRUE(CCollisionTests::VerticalLineHitsTriangle({{1, 1, 4}, {1, 1, -4}}, floor.vertices, floor.triangle,
                                                          floor.plane, point, best, &stored));
    // From z = 4 down to -4 the floor at z = 0 is reached halfway.
    EXPECT_NEAR(best, 0.5f, kTolerance);
    EXPECT_TRUE(stored.valid);
    for (int v = 0; v < 3; v++)
        EXPECT_EQ(stored.vertices[v], floor.vertices[v]);

    // Beyond the triangle's extent in x or y: rejected before anything else.
    CStoredGroundTriangle untouched;
    // The hit above left 0.5, the very fraction at which these lines cross the floor's plane, so
    // without the reset best alone could refuse them.
    best = 1.0f;
    EXPECT_FALSE(CCollisionTests::VerticalLineHitsTriangle({{5, 1, 4}, {5, 1, -4}}, floor.vertices, floor.triangle,
                                                           floor.plane, point, best, &untouched));
    // (3, 3) is within the extent of 0 to 4 on both axes but beyond the long edge, as 3 + 3 is
    // more than 4. It gets past the check on the extent and has to be refused by the edge.
    EXPECT_FALSE(CCollisionTests::VerticalLineHitsTriangle({{3, 3, 4}, {3, 3, -4}}, floor.vertices, floor.triangle,
                                                           floor.plane, point, best, &untouched));
    EXPECT_FALSE(untouched.valid);
}

TEST(CollisionLineTests, TheStoredGroundTriangleIsReusedUntilThePointLeavesIt)
{
    const Triangle floor = Floor();
    CStoredGroundTriangle stored;
    // Raised by 1 above the floor, so a hit at z = 1 shows that the answer comes from the stored
    // vertices.
    for (int v = 0; v < 3; v++)
        stored.vertices[v] = floor.vertices[v] + CVector(0, 0, 1);
    stored.valid = true;

    CVector hit;
    // The second argument is the height the search goes down to: from z = 3 to -5 it passes the
    // stored triangle at z = 1.
    ASSERT_TRUE(CCollisionTests::TestStoredGroundTriangle({1, 1, 3}, -5.0f, hit, stored));
    ExpectNear(hit, {1, 1, 1});
    // Another point over the same triangle, 2 + 1.5 being less than 4, is answered without storing
    // it anew.
    ASSERT_TRUE(CCollisionTests::TestStoredGroundTriangle({2, 1.5f, 1.5f}, 0.0f, hit, stored));
    ExpectNear(hit, {2, 1.5f, 1});
    EXPECT_TRUE(stored.valid);

    // Not reaching down to it: dropped.
    EXPECT_FALSE(CCollisionTests::TestStoredGroundTriangle({1, 1, 3}, 2.0f, hit, stored));
    EXPECT_FALSE(stored.valid);
    // The same question was answered with a hit at the start; now it fails because the triangle
    // was dropped, until someone marks it valid again.
    EXPECT_FALSE(CCollisionTests::TestStoredGroundTriangle({1, 1, 3}, -5.0f, hit, stored));

    // Walked off the triangle: dropped.
    stored.valid = true;
    EXPECT_FALSE(CCollisionTests::TestStoredGroundTriangle({3, 3, 3}, -5.0f, hit, stored));
    EXPECT_FALSE(stored.valid);
}

TEST(CollisionLineTests, DistanceOfAPointFromASegment)
{
    struct Case
    {
        CVector a, b, p;
        float distance;
    };
    // The offsets form 3-4-5 triangles, so the distances are whole numbers: from (7, 4, 0) to the
    // end (4, 0, 0) it is 3 across and 4 up, which gives 5.
    const Case cases[] = {
        {{0, 0, 0}, {4, 0, 0}, {2, 3, 0}, 3.0f},   // beside the middle
        {{0, 0, 0}, {4, 0, 0}, {7, 4, 0}, 5.0f},   // beyond b
        {{0, 0, 0}, {4, 0, 0}, {-3, 0, 4}, 5.0f},  // before a
        {{0, 0, 0}, {4, 0, 0}, {2, 0, 0}, 0.0f},   // on it
        {{1, 1, 1}, {1, 1, 1}, {1, 4, 5}, 5.0f},   // a segment without length
    };
    for (const Case& c : cases)
        EXPECT_NEAR(CCollisionTests::PointSegmentDistance(c.a, c.b, c.p), c.distance, kTolerance) << c.p.x;
}

}  // namespace
