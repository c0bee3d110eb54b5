/*
 * Fills the collision primitives: most setters copy their arguments, while a triangle's plane is
 * derived from the three vertices its indices pick out.
 */
#include "world/CollisionPrimitives.h"

#include <cmath>

void CCollisionSphere::Set(float radius_, const CVector& centre_, uint8_t surface_, uint8_t piece_)
{
    radius = radius_;
    centre = centre_;
    surface = surface_;
    piece = piece_;
}

void CCollisionBox::Set(const CVector& min_, const CVector& max_, uint8_t surface_, uint8_t piece_)
{
    min = min_;
    max = max_;
    surface = surface_;
    piece = piece_;
}

void CCollisionLine::Set(const CVector& p0_, const CVector& p1_)
{
    p0 = p0_;
    p1 = p1_;
}

void CCollisionTriangle::Set(const CVector*, int32_t a_, int32_t b_, int32_t c_, uint8_t surface_, uint8_t)
{
    // Indices must lie in 0..65535, since the cast wraps anything else.
    a = static_cast<uint16_t>(a_);
    b = static_cast<uint16_t>(b_);
    c = static_cast<uint16_t>(c_);
    surface = surface_;
}

void CCollisionTrianglePlane::Set(const CVector* vertices, const CCollisionTriangle& triangle)
{
    const CVector& va = vertices[triangle.a];
    const CVector& vb = vertices[triangle.b];
    const CVector& vc = vertices[triangle.c];
    // The order of the factors fixes the side the normal points to: a (0,0,0), b (1,0,0), c
    // (0,1,0) give normal (0,0,-1), distance 0 and orientation 5.
    normal = CrossProduct(vc - va, vb - va);
    normal.Normalise();
    distance = DotProduct(normal, va);

    const float ax = std::fabs(normal.x);
    const float ay = std::fabs(normal.y);
    const float az = std::fabs(normal.z);
    // Ties fall through to the later axis: equal x and y choose y when it beats z, otherwise z.
    if (ax > ay && ax > az)
        orientation = normal.x > 0.0f ? 0 : 1;
    else if (ay > az)
        orientation = normal.y > 0.0f ? 2 : 3;
    else
        orientation = normal.z > 0.0f ? 4 : 5;
}
