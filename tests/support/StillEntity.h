// Small helpers for tests that stand entities of their own models in the world: the collision
// description of a model's bounds, and an entity of a model placed at a point, at rest, in the
// world.
#pragma once

#include <cstdint>

#include "core/Vector.h"
#include "support/ColFileWriter.h"
#include "world/World.h"

namespace test {

// A collision description with only its bounds: the box, and the sphere around it.
inline ColFileWriter::Model BoundsOnly(const char* name, const CVector& min, const CVector& max)
{
    ColFileWriter::Model model;
    model.name = name;
    model.boxMin = min;
    model.boxMax = max;
    model.centre = (min + max) * 0.5f;
    model.radius = (max - min).Magnitude() * 0.5f;
    return model;
}

// The entity, of the model, at the point, static and in the world.
template <class T> T* PlaceStill(T* entity, int32_t model, const CVector& at)
{
    entity->modelIndex = static_cast<int16_t>(model);
    entity->matrix.SetTranslate(at.x, at.y, at.z);
    entity->flags.isStatic = true;
    CWorld::AddEntity(entity);
    return entity;
}

}  // namespace test
