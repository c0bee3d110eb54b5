// Small helpers the camera's files share: angles and the kinds of entity a view follows.
#pragma once

#include "core/General.h"
#include "core/Vector.h"
#include "world/Entity.h"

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
