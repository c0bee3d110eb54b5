// A flat road for the car benchmarks: an atomic model whose collision model is a square of two
// ground triangles at height 0 (surface 0) over a box 1.0 deep, `half` either way of its centre.
#pragma once

#include <cstdint>

#include "loading/AtomicModelInfo.h"
#include "loading/ModelInfoStore.h"
#include "world/ColModel.h"
#include "world/CollisionPrimitives.h"

namespace bench {

inline void DeclareFlatRoad(int32_t model, float half)
{
    const float w = half;
    auto* road = new CColModel();
    road->boundingBox.Set(CVector(-w, -w, -1.0f), CVector(w, w, 0.0f), 0, 0);
    road->boundingSphere.Set(w * 1.5f, CVector(), 0, 0);
    road->vertices = new CVector[4]{{-w, -w, 0}, {w, -w, 0}, {w, w, 0}, {-w, w, 0}};
    road->triangles = new CCollisionTriangle[2];
    road->triangles[0].Set(road->vertices, 0, 2, 1, 0, 0);
    road->triangles[1].Set(road->vertices, 0, 3, 2, 0, 0);
    road->numTriangles = 2;
    CModelInfoStore::AddAtomicModel(model)->SetColModel(road, true);
}

}  // namespace bench
