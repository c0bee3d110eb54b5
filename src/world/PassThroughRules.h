// The tests that the collision and separation scans share when they decide whether two entities
// may pass through each other: knocked-over street furniture, loose objects under a vehicle.
#pragma once

#include "loading/WellKnownModels.h"

class CEntity;
class CObject;

// The entity's model is the well-known model (never when that model is not declared).
bool IsWellKnownModel(const CEntity* entity, eWellKnownModel model);
// A traffic light or one of the four lamp models whose up axis has fallen below z 0.66.
bool IsKnockedOverStreetFurniture(const CEntity* entity);
bool IsVehicleOrPed(const CEntity* entity);
// A temporary object, one knocked loose, or one not at rest.
bool IsLooseObject(const CObject* object);
// The corner max - min of the object's collision box, placed by the object's matrix, lies below
// the vehicle's position or below the vehicle's own ground plane. False without a collision model.
bool ObjectBoxBelowVehicle(const CObject* object, const CEntity* vehicle);
