// The tests that the collision and separation steps share: the kinds of entity, masses that can
// be divided by, and the models and states that decide whether two entities pass through each
// other (knocked-over street furniture, loose objects under a vehicle) and how they respond
// (windows).
#pragma once

#include <cmath>

#include "loading/WellKnownModels.h"
#include "world/Entity.h"

class CObject;

// The sector lists the collision and separation scans walk, in order: buildings, objects,
// vehicles, peds, each own then overlap.
extern const int32_t kScannedSectorLists[8];

// The built-in generic models that peds walk through, and the vehicle model that passes through
// peds and vehicles.
constexpr int16_t kPedPassModelA = 196;
constexpr int16_t kPedPassModelB = 197;
constexpr int16_t kPassingVehicleModel = 131;

inline bool IsPed(const CEntity* entity)
{
    return entity->type == ENTITY_TYPE_PED;
}
inline bool IsVehicle(const CEntity* entity)
{
    return entity->type == ENTITY_TYPE_VEHICLE;
}
inline bool IsObject(const CEntity* entity)
{
    return entity->type == ENTITY_TYPE_OBJECT;
}
// A mass, turn mass or factor that the physics may divide by: not zero, and finite.
inline bool IsUsableMass(float value)
{
    return value != 0.0f && std::isfinite(value);
}

// The entity's model is the well-known model (never when that model is not declared).
bool IsWellKnownModel(const CEntity* entity, eWellKnownModel model);
// A traffic light or one of the four lamp models whose up axis has fallen below z 0.66.
bool IsKnockedOverStreetFurniture(const CEntity* entity);
inline bool IsVehicleOrPed(const CEntity* entity)
{
    return IsVehicle(entity) || IsPed(entity);
}
inline bool IsPedPassModel(const CEntity* entity)
{
    return entity->modelIndex == kPedPassModelA || entity->modelIndex == kPedPassModelB;
}
// One of the eight window models of the breakable glass.
bool IsWindowModel(const CEntity* entity);
// A temporary object, one knocked loose, or one not at rest.
bool IsLooseObject(const CObject* object);
// The corner max - min of the object's collision box, placed by the object's matrix, lies below
// the vehicle's position or below the vehicle's own ground plane. False without a collision model.
bool ObjectBoxBelowVehicle(const CObject* object, const CEntity* vehicle);
