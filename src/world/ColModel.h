// CColModel: the collision shape of a model: a bounding sphere and box and plain arrays of
// spheres, lines, boxes and triangles (over a vertex array) in the model's own space.
#pragma once

#include <cstdint>

#include "core/Vector.h"
#include "world/CollisionPrimitives.h"

// A node of the collision tests' triangle-plane cache; kept behind a model's planes.
struct CColModelCacheNode;

class CColModel
{
public:
    CCollisionSphere boundingSphere;  // surface and piece unused
    CCollisionBox boundingBox;        // surface and piece unused
    int16_t numSpheres = 0;
    int16_t numLines = 0;
    int16_t numBoxes = 0;
    int16_t numTriangles = 0;
    int32_t level = 0;       // 0 shared by all levels, 1..3 one city level
    uint8_t ownsArrays = 1;  // 0 for the built-in models, whose arrays are static
    CCollisionSphere* spheres = nullptr;
    CCollisionLine* lines = nullptr;
    CCollisionBox* boxes = nullptr;
    CVector* vertices = nullptr;  // as many as one more than the largest index a triangle uses
    CCollisionTriangle* triangles = nullptr;
    // numTriangles + 1 records while the model is in the plane cache: the extra record holds the
    // cache node.
    CCollisionTrianglePlane* trianglePlanes = nullptr;
    int16_t numTrianglePlanes = 0;      // planes built (the spare record follows them)
    mutable bool limitsTraced = false;  // the collision tests told once that the model is beyond their limits

    // ---- life ----------------------------------------------------------------------------------
    // Empty, owning its (future) arrays, at the current level (CGameLevel).
    CColModel();
    // Frees the volumes and the triangle planes (giving their cache node back).
    ~CColModel();
    CColModel(const CColModel&) = delete;
    // Deep copy of the bounds and every volume; the level, the owns flag and the planes stay.
    // An array that cannot be allocated is left empty.
    CColModel& operator=(const CColModel& source);

    // ---- volumes -------------------------------------------------------------------------------
    // Frees the arrays when they are owned; in any case every count becomes 0 and every array
    // pointer null. The bounds and the triangle planes stay.
    void FreeVolumes();
    CVector GetVertex(int32_t index) const { return vertices[index]; }
    // One more than the largest vertex index the triangles use; 0 without triangles.
    int32_t GetVertexCount() const;

    // ---- triangle planes -----------------------------------------------------------------------
    // Replaces any planes with one plane per triangle. Leaves none when they cannot be allocated.
    void BuildTrianglePlanes();
    // Frees the planes; the cache node kept behind them goes back to the collision tests' cache.
    void FreeTrianglePlanes();
    // The cache node kept behind the planes; null, and ignored on Set, while there are no planes.
    void SetCacheNode(CColModelCacheNode* node);
    CColModelCacheNode* GetCacheNode() const;
};
