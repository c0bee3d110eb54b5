// The collision primitives that collision models are made of, in the model's own space, and the
// contact record the collision tests produce. "surface" is an index into the surface table and
// "piece" a part number (for peds, the body part a sphere stands for).
#pragma once

#include <cstdint>

#include "core/Vector.h"

struct CCollisionSphere
{
    CVector centre;
    float radius = 0.0f;
    uint8_t surface = 0;
    uint8_t piece = 0;

    void Set(float radius_, const CVector& centre_, uint8_t surface_, uint8_t piece_);
};

struct CCollisionBox
{
    CVector min;
    CVector max;
    uint8_t surface = 0;
    uint8_t piece = 0;

    void Set(const CVector& min_, const CVector& max_, uint8_t surface_, uint8_t piece_);
};

struct CCollisionLine
{
    CVector p0;
    CVector p1;

    CCollisionLine() = default;
    CCollisionLine(const CVector& p0_, const CVector& p1_) : p0(p0_), p1(p1_) {}
    void Set(const CVector& p0_, const CVector& p1_);
};

// Three indices into the model's vertex array.
struct CCollisionTriangle
{
    uint16_t a = 0;
    uint16_t b = 0;
    uint16_t c = 0;
    uint8_t surface = 0;

    // The piece is accepted for the callers' convenience and not kept: triangles have no part.
    void Set(const CVector* vertices, int32_t a_, int32_t b_, int32_t c_, uint8_t surface_, uint8_t piece);
};

// The plane of one triangle, computed when the collision tests first need it.
struct CCollisionTrianglePlane
{
    CVector normal;           // unit length
    float distance = 0.0f;    // normal . first vertex
    uint8_t orientation = 0;  // 0/1: x dominates (0 when positive), 2/3: y, 4/5: z

    // normal = normalise((c - a) x (b - a)), distance = normal . a, and the orientation of the
    // normal's largest component (x only when it beats both others, then y when it beats z).
    void Set(const CVector* vertices, const CCollisionTriangle& triangle);
    const CVector& GetNormal() const { return normal; }
};

// One contact found by the collision tests.
struct CCollisionPoint
{
    CVector point;
    CVector normal;  // unit length, from the second model towards the first
    uint8_t surfaceA = 0;
    uint8_t pieceA = 0;
    uint8_t surfaceB = 0;
    uint8_t pieceB = 0;
    float depth = 0.0f;
};

// The ground triangle a downward probe last stood on, in world space, kept so that the next probe
// can test that one triangle first.
struct CStoredGroundTriangle
{
    CVector vertices[3];
    bool valid = false;
};
