// The collision tests of one primitive against another, in the space of the model being tested.
#include <cmath>

#include "world/CollisionTests.h"

namespace {

float Component(const CVector& v, int axis)
{
    return axis == 0 ? v.x : (axis == 1 ? v.y : v.z);
}

bool IsPoint(const CCollisionLine& line)
{
    return line.p0 == line.p1;
}

// Sides of a contact: the moving sphere or line first, the primitive it met second.
void SetSides(CCollisionPoint& point, uint8_t surfaceA, uint8_t pieceA, uint8_t surfaceB, uint8_t pieceB)
{
    point.surfaceA = surfaceA;
    point.pieceA = pieceA;
    point.surfaceB = surfaceB;
    point.pieceB = pieceB;
}

CVector Normalised(CVector v)
{
    v.Normalise();  // a zero vector becomes (1, 0, 0)
    return v;
}

struct Point2D
{
    float x, y;
};

float Cross2D(Point2D origin, Point2D a, Point2D b)
{
    return (a.x - origin.x) * (b.y - origin.y) - (a.y - origin.y) * (b.x - origin.x);
}

Point2D Project(const CVector& v, uint8_t orientation)
{
    if (orientation < 2)
        return {v.y, v.z};
    if (orientation < 4)
        return {v.z, v.x};
    return {v.x, v.y};
}

// The projected inside test: the point and the triangle seen along the plane's largest normal
// component. The winding that makes the plane's normal ((c - a) x (b - a)) leaves the triangle
// turned one way in that view for a positive component and the other way for a negative one,
// so the second and third vertices trade places for the positive ones; the three edge tests then
// hold for every point inside or on an edge. A triangle that is a line or a point in that view
// has no area, and nothing lies inside it.
bool InsideTriangle(const CVector& point, const CVector* vertices, const CCollisionTriangle& triangle,
                    uint8_t orientation)
{
    const Point2D p = Project(point, orientation);
    const Point2D a = Project(vertices[triangle.a], orientation);
    Point2D b = Project(vertices[triangle.b], orientation);
    Point2D c = Project(vertices[triangle.c], orientation);
    if (orientation % 2 == 0) {
        const Point2D swap = b;
        b = c;
        c = swap;
    }
    if (Cross2D(a, b, c) == 0.0f)
        return false;
    return Cross2D(a, b, p) >= 0.0f && Cross2D(a, c, p) <= 0.0f && Cross2D(b, c, p) >= 0.0f;
}

// The point of the triangle nearest the sphere's centre, with its distance; false for a triangle
// without area. `s` is the centre's distance from the plane. Worked in the triangle's own 2D
// frame: V0 at the origin, V1 on the first axis (u) and V2 on the positive side of the second
// (w = u x n, the side the plane's winding puts it on).
bool ClosestPointOfTriangle(const CVector& centre, float s, const CVector* vertices, const CCollisionTriangle& triangle,
                            const CCollisionTrianglePlane& plane, CVector& closest, float& distance)
{
    const CVector& v0 = vertices[triangle.a];
    const CVector& v1 = vertices[triangle.b];
    const CVector& v2 = vertices[triangle.c];
    const CVector edge = v1 - v0;
    const float length = edge.Magnitude();
    if (length == 0.0f)
        return false;
    const CVector u = edge * (1.0f / length);
    const CVector w = CrossProduct(u, plane.normal);
    const float a = DotProduct(v2 - v0, u);
    const float b = DotProduct(v2 - v0, w);
    if (b == 0.0f)
        return false;
    const CVector relative = centre - v0;
    const float x = DotProduct(relative, u);
    const float y = DotProduct(relative, w);

    const float e1 = length * y;                           // edge V0 V1
    const float e2 = b * x - a * y;                        // edge V0 V2
    const float e3 = y * (a - length) - b * (x - length);  // edge V1 V2
    const int passed = (e1 >= 0.0f) + (e2 >= 0.0f) + (e3 >= 0.0f);

    // The point of the edge from p to q nearest the centre, the ends taken beyond them.
    const auto nearestOnEdge = [&](const CVector& p, const CVector& q) {
        const CVector along = q - p;
        const float f = DotProduct(centre - p, along) / along.MagnitudeSqr();
        if (f <= 0.0f)
            return p;
        if (f >= 1.0f)
            return q;
        return p + along * f;
    };

    if (passed == 3) {
        closest = centre - plane.normal * s;
        distance = std::fabs(s);
        return true;
    }
    if (passed == 1)
        closest = e1 >= 0.0f ? v2 : (e2 >= 0.0f ? v1 : v0);
    else if (passed == 2 && e1 >= 0.0f && e2 >= 0.0f)
        closest = nearestOnEdge(v1, v2);
    else if (passed == 2 && e1 >= 0.0f)
        closest = nearestOnEdge(v0, v2);
    else if (passed == 2)
        closest = nearestOnEdge(v0, v1);
    else
        closest = v0;
    distance = (centre - closest).Magnitude();
    return true;
}

// Where the line crosses the triangle's plane: false when both ends lie strictly on one side or
// the line lies in the plane. `t` is the fraction along the line.
bool CrossesPlane(const CCollisionLine& line, const CCollisionTrianglePlane& plane, float& t, CVector& crossing)
{
    const float d0 = DotProduct(plane.normal, line.p0) - plane.distance;
    const float d1 = DotProduct(plane.normal, line.p1) - plane.distance;
    if ((d0 > 0.0f && d1 > 0.0f) || (d0 < 0.0f && d1 < 0.0f))
        return false;
    const CVector direction = line.p1 - line.p0;
    const float along = DotProduct(plane.normal, direction);
    if (along == 0.0f)
        return false;
    t = (plane.distance - DotProduct(plane.normal, line.p0)) / along;
    crossing = line.p0 + direction * t;
    return true;
}

// The fraction of the line's first crossing into the sphere; false when it does not reach it or
// starts inside.
bool FirstSphereCrossing(const CCollisionLine& line, const CCollisionSphere& sphere, float& t)
{
    const CVector d = line.p1 - line.p0;
    const float a = DotProduct(d, d);
    if (a == 0.0f)
        return false;
    const CVector toCentre = sphere.centre - line.p0;
    const float b = DotProduct(d, toCentre);
    const float disc = b * b - a * (toCentre.MagnitudeSqr() - sphere.radius * sphere.radius);
    if (disc < 0.0f)
        return false;
    t = (b - std::sqrt(disc)) / a;
    return t >= 0.0f && t <= 1.0f;
}

// The six faces in their order: x = min, x = max, y = min, y = max, z = min, z = max.
struct BoxFace
{
    int axis;
    bool atMax;
};
constexpr BoxFace kBoxFaces[] = {{0, false}, {0, true}, {1, false}, {1, true}, {2, false}, {2, true}};

// Where the line crosses the face's plane strictly inside the face; false when its ends are not
// strictly on opposite sides of the plane.
bool CrossesFace(const CCollisionLine& line, const CCollisionBox& box, const BoxFace& face, float& t, CVector& crossing)
{
    const float plane = Component(face.atMax ? box.max : box.min, face.axis);
    const float s0 = Component(line.p0, face.axis) - plane;
    const float s1 = Component(line.p1, face.axis) - plane;
    if (!((s0 < 0.0f && s1 > 0.0f) || (s0 > 0.0f && s1 < 0.0f)))
        return false;
    t = s0 / (s0 - s1);
    crossing = line.p0 + (line.p1 - line.p0) * t;
    for (int axis = 0; axis < 3; axis++) {
        if (axis == face.axis)
            continue;
        const float c = Component(crossing, axis);
        if (!(c > Component(box.min, axis) && c < Component(box.max, axis)))
            return false;
    }
    return true;
}

bool StrictlyInside(const CVector& p, const CCollisionBox& box)
{
    return p.x > box.min.x && p.x < box.max.x && p.y > box.min.y && p.y < box.max.y && p.z > box.min.z &&
           p.z < box.max.z;
}

}  // namespace

// ---- spheres -------------------------------------------------------------------------------------

bool CCollisionTests::SphereOverlapsBox(const CCollisionSphere& sphere, const CCollisionBox& box)
{
    for (int axis = 0; axis < 3; axis++) {
        const float c = Component(sphere.centre, axis);
        if (c + sphere.radius < Component(box.min, axis) || c - sphere.radius > Component(box.max, axis))
            return false;
    }
    return true;
}

bool CCollisionTests::SphereHitsSphere(const CCollisionSphere& a, const CCollisionSphere& b, CCollisionPoint& point,
                                       float& best)
{
    const CVector between = a.centre - b.centre;
    const float separation = between.Magnitude();
    float d = separation - b.radius;
    if (d < 0.0f)
        d = 0.0f;
    if (!(d * d < best) || !(a.radius > d))
        return false;
    const CVector normal = Normalised(between);
    point.point = a.centre - normal * d;
    point.normal = normal;
    SetSides(point, a.surface, a.piece, b.surface, b.piece);
    point.depth = a.radius - (separation - b.radius);
    best = d * d;
    return true;
}

bool CCollisionTests::SphereHitsBox(const CCollisionSphere& sphere, const CCollisionBox& box, CCollisionPoint& point,
                                    float& best)
{
    if (!SphereOverlapsBox(sphere, box))
        return false;
    const CVector& c = sphere.centre;
    const CVector closest(std::fmin(std::fmax(c.x, box.min.x), box.max.x),
                          std::fmin(std::fmax(c.y, box.min.y), box.max.y),
                          std::fmin(std::fmax(c.z, box.min.z), box.max.z));
    const bool inside = closest == c;
    if (inside) {
        const CVector v = c - (box.min + box.max) * 0.5f;
        if (!(v.MagnitudeSqr() < best))
            return false;
        const CVector normal = Normalised(v);
        point.point = c - normal;
        point.normal = normal;
        SetSides(point, sphere.surface, sphere.piece, box.surface, box.piece);
        float depth = 0.0f;
        for (int axis = 0; axis < 3; axis++) {
            const float toFace = Component(v, axis) > 0.0f ? Component(box.max, axis) - Component(c, axis)
                                                           : Component(c, axis) - Component(box.min, axis);
            depth = std::fmax(depth, toFace);
        }
        point.depth = depth;
        return true;
    }
    const CVector v = c - closest;
    const float distanceSqr = v.MagnitudeSqr();
    if (!(distanceSqr < best))
        return false;
    const float distance = std::sqrt(distanceSqr);
    point.point = closest;
    point.normal = v * (1.0f / distance);
    SetSides(point, sphere.surface, sphere.piece, box.surface, box.piece);
    point.depth = sphere.radius - distance;
    best = distanceSqr;
    return true;
}

bool CCollisionTests::SphereTouchesTriangle(const CCollisionSphere& sphere, const CVector* vertices,
                                            const CCollisionTriangle& triangle, const CCollisionTrianglePlane& plane)
{
    const float s = DotProduct(plane.normal, sphere.centre) - plane.distance;
    if (std::fabs(s) > sphere.radius)
        return false;
    CVector closest;
    float distance = 0.0f;
    return ClosestPointOfTriangle(sphere.centre, s, vertices, triangle, plane, closest, distance) &&
           distance < sphere.radius;
}

bool CCollisionTests::SphereHitsTriangle(const CCollisionSphere& sphere, const CVector* vertices,
                                         const CCollisionTriangle& triangle, const CCollisionTrianglePlane& plane,
                                         CCollisionPoint& point, float& best)
{
    const float s = DotProduct(plane.normal, sphere.centre) - plane.distance;
    if (std::fabs(s) > sphere.radius || s * s > best)
        return false;
    CVector closest;
    float distance = 0.0f;
    if (!ClosestPointOfTriangle(sphere.centre, s, vertices, triangle, plane, closest, distance))
        return false;
    if (!(distance < sphere.radius) || !(distance * distance < best))
        return false;
    point.point = closest;
    point.normal = Normalised(sphere.centre - closest);
    SetSides(point, sphere.surface, sphere.piece, triangle.surface, 0);
    point.depth = sphere.radius - distance;
    best = distance * distance;
    return true;
}

// ---- lines -----------------------------------------------------------------------------------------

bool CCollisionTests::LineTouchesSphere(const CCollisionLine& line, const CCollisionSphere& sphere)
{
    float t = 0.0f;
    return FirstSphereCrossing(line, sphere, t);
}

bool CCollisionTests::LineHitsSphere(const CCollisionLine& line, const CCollisionSphere& sphere, CCollisionPoint& point,
                                     float& best)
{
    float t = 0.0f;
    if (!FirstSphereCrossing(line, sphere, t) || !(t < best))
        return false;
    point.point = line.p0 + (line.p1 - line.p0) * t;
    point.normal = Normalised(point.point - sphere.centre);
    SetSides(point, 0, 0, sphere.surface, sphere.piece);
    best = t;
    return true;
}

bool CCollisionTests::LineTouchesBox(const CCollisionLine& line, const CCollisionBox& box)
{
    if (IsPoint(line))
        return false;
    if (StrictlyInside(line.p0, box) || StrictlyInside(line.p1, box))
        return true;
    for (const BoxFace& face : kBoxFaces) {
        float t = 0.0f;
        CVector crossing;
        if (CrossesFace(line, box, face, t, crossing))
            return true;
    }
    return false;
}

bool CCollisionTests::VerticalLineTouchesBox(const CCollisionLine& line, const CCollisionBox& box)
{
    if (IsPoint(line))
        return false;
    const float x = line.p0.x;
    const float y = line.p0.y;
    const float low = std::fmin(line.p0.z, line.p1.z);
    const float high = std::fmax(line.p0.z, line.p1.z);
    return x > box.min.x && x < box.max.x && y > box.min.y && y < box.max.y && !(low > box.max.z) &&
           !(high < box.min.z);
}

bool CCollisionTests::LineHitsBox(const CCollisionLine& line, const CCollisionBox& box, CCollisionPoint& point,
                                  float& best)
{
    float nearest = 1.0f;
    bool found = false;
    CVector hit;
    CVector normal;
    for (const BoxFace& face : kBoxFaces) {
        float t = 0.0f;
        CVector crossing;
        if (!CrossesFace(line, box, face, t, crossing) || !(t < nearest))
            continue;
        nearest = t;
        found = true;
        hit = crossing;
        const float sign = face.atMax ? 1.0f : -1.0f;
        normal = CVector(face.axis == 0 ? sign : 0.0f, face.axis == 1 ? sign : 0.0f, face.axis == 2 ? sign : 0.0f);
    }
    if (!found || !(nearest < best))
        return false;
    point.point = hit;
    point.normal = normal;
    SetSides(point, 0, 0, box.surface, box.piece);
    best = nearest;
    return true;
}

bool CCollisionTests::LineTouchesTriangle(const CCollisionLine& line, const CVector* vertices,
                                          const CCollisionTriangle& triangle, const CCollisionTrianglePlane& plane)
{
    float t = 0.0f;
    CVector crossing;
    return !IsPoint(line) && CrossesPlane(line, plane, t, crossing) &&
           InsideTriangle(crossing, vertices, triangle, plane.orientation);
}

bool CCollisionTests::LineHitsTriangle(const CCollisionLine& line, const CVector* vertices,
                                       const CCollisionTriangle& triangle, const CCollisionTrianglePlane& plane,
                                       CCollisionPoint& point, float& best)
{
    float t = 0.0f;
    CVector crossing;
    if (IsPoint(line) || !CrossesPlane(line, plane, t, crossing) || !(t < best) ||
        !InsideTriangle(crossing, vertices, triangle, plane.orientation))
        return false;
    point.point = crossing;
    point.normal = plane.normal;
    SetSides(point, 0, 0, triangle.surface, 0);
    best = t;
    return true;
}

bool CCollisionTests::VerticalLineHitsTriangle(const CCollisionLine& line, const CVector* vertices,
                                               const CCollisionTriangle& triangle, const CCollisionTrianglePlane& plane,
                                               CCollisionPoint& point, float& best, CStoredGroundTriangle* stored)
{
    const CVector& a = vertices[triangle.a];
    const CVector& b = vertices[triangle.b];
    const CVector& c = vertices[triangle.c];
    const float x = line.p0.x;
    const float y = line.p0.y;
    if ((x < a.x && x < b.x && x < c.x) || (x > a.x && x > b.x && x > c.x))
        return false;
    if ((y < a.y && y < b.y && y < c.y) || (y > a.y && y > b.y && y > c.y))
        return false;
    if (!LineHitsTriangle(line, vertices, triangle, plane, point, best))
        return false;
    if (stored) {
        stored->vertices[0] = a;
        stored->vertices[1] = b;
        stored->vertices[2] = c;
        stored->valid = true;
    }
    return true;
}

float CCollisionTests::PointSegmentDistance(const CVector& a, const CVector& b, const CVector& p)
{
    const CVector ab = b - a;
    const CVector ap = p - a;
    const float along = DotProduct(ap, ab);
    if (along <= 0.0f)
        return ap.Magnitude();
    const float lengthSqr = ab.MagnitudeSqr();
    if (along >= lengthSqr)
        return (p - b).Magnitude();
    const float q = ap.MagnitudeSqr() - along * along / lengthSqr;
    return q > 0.0f ? std::sqrt(q) : 0.0f;
}

// ---- the stored ground triangle --------------------------------------------------------------------

bool CCollisionTests::TestStoredGroundTriangle(const CVector& point, float lowZ, CVector& hitOut,
                                               CStoredGroundTriangle& stored)
{
    if (!stored.valid)
        return false;
    CCollisionTriangle triangle;
    triangle.Set(stored.vertices, 0, 1, 2, 0, 0);
    CCollisionTrianglePlane plane;
    plane.Set(stored.vertices, triangle);
    const CCollisionLine line(point, CVector(point.x, point.y, lowZ));
    float t = 0.0f;
    CVector crossing;
    if (IsPoint(line) || !CrossesPlane(line, plane, t, crossing) ||
        !InsideTriangle(crossing, stored.vertices, triangle, plane.orientation)) {
        stored.valid = false;
        return false;
    }
    hitOut = crossing;
    return true;
}
