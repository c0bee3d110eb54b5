// Small helpers the camera's files share: angles, distances, the kinds of entity a view follows
// and the views' line tests.
#pragma once

#include <cmath>

#include "core/General.h"
#include "core/Vector.h"
#include "world/CollisionPrimitives.h"
#include "world/Entity.h"
#include "world/World.h"

constexpr float kCameraPi = 3.1415927f;

inline bool IsVehicleEntity(const CEntity* entity)
{
    return entity != nullptr && entity->type == ENTITY_TYPE_VEHICLE;
}

inline bool IsPedEntity(const CEntity* entity)
{
    return entity != nullptr && entity->type == ENTITY_TYPE_PED;
}

// The heading of the vector's (x, y), 0 when both are 0.
inline float HeadingOf(const CVector& v)
{
    return ArcTangentXY(v.x, v.y);
}

inline CVector Unit(CVector v)
{
    v.Normalise();
    return v;
}

// The distance between the points across the ground (x and y only).
inline float HorizontalDistance(const CVector& a, const CVector& b)
{
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    return std::sqrt(dx * dx + dy * dy);
}

// The views' line of sight: buildings and the objects that stand in the camera's way (with
// vehicles where asked), see-through surfaces skipped.
inline bool IsCameraLineClear(const CVector& from, const CVector& to, bool vehicles)
{
    return CWorld::IsLineClear(from, to, true, vehicles, false, true, false, true, true);
}

// The same line cast: the first building or camera obstacle between the points.
inline bool CameraLineHit(const CVector& from, const CVector& to, CCollisionPoint& hit)
{
    CEntity* entity = nullptr;
    return CWorld::CastLine(from, to, hit, entity, true, false, false, true, false, true, true);
}

// The first building between the points, of any surface.
inline bool BuildingLineHit(const CVector& from, const CVector& to, CCollisionPoint& hit)
{
    CEntity* entity = nullptr;
    return CWorld::CastLine(from, to, hit, entity, true, false, false, false, false, false, false);
}
