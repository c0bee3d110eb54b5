/*
 * Answers yes-or-no questions about entities from their model index, state flags and matrix,
 * without changing them. Model questions go to the well-known models or the breakable glass at
 * each call, so no id is kept here. The vehicle test instead compares a corner taken from an
 * object's collision box with the vehicle's position and tilt.
 */
#include "world/CollisionRules.h"

#include <iterator>

#include "loading/ModelInfo.h"
#include "render/BreakableGlass.h"
#include "world/ColModel.h"
#include "world/Object.h"
#include "world/World.h"

const int32_t kScannedSectorLists[8] = {SECTOR_LIST_BUILDINGS, SECTOR_LIST_BUILDINGS_OVERLAP, SECTOR_LIST_OBJECTS,
                                       SECTOR_LIST_OBJECTS_OVERLAP,   SECTOR_LIST_VEHICLES,  SECTOR_LIST_VEHICLES_OVERLAP,
                                       SECTOR_LIST_PEDS,              SECTOR_LIST_PEDS_OVERLAP};

namespace {

// Knocked over: the up axis has tipped this far.
constexpr float kKnockedOverUpZ = 0.66f;

constexpr eWellKnownModel kStreetFurniture[] = {WKM_TRAFFICLIGHT1, WKM_LAMPPOST1, WKM_LAMPPOST2, WKM_LAMPPOST3,
                                                WKM_DOUBLESTREETLGHT1};

bool IsAnyOf(const CEntity* entity, const eWellKnownModel* models, size_t count)
{
    for (size_t i = 0; i < count; i++) {
        if (IsWellKnownModel(entity, models[i]))
            return true;
    }
    return false;
}

}  // namespace

bool IsWellKnownModel(const CEntity* entity, eWellKnownModel model)
{
    const int32_t id = CWellKnownModels::Get(model);
    // Without the check for a negative id, an undeclared model could match an entity whose
    // modelIndex is negative too.
    return id >= 0 && entity->modelIndex == id;
}

bool IsKnockedOverStreetFurniture(const CEntity* entity)
{
    // For a unit up axis, z below 0.66 is a lean of more than about 49 degrees; models are
    // compared only after that.
    return entity->matrix.up.z < kKnockedOverUpZ && IsAnyOf(entity, kStreetFurniture, std::size(kStreetFurniture));
}

bool IsWindowModel(const CEntity* entity)
{
    return CBreakableGlass::IsWindowModel(entity->modelIndex);
}

bool IsLooseObject(const CObject* object)
{
    return object->creationKind == OBJECT_KIND_TEMPORARY || (object->objectFlags & CObject::kKnockedLoose) != 0 ||
           !object->flags.isStatic;
}

bool ObjectBoxBelowVehicle(const CObject* object, const CEntity* vehicle)
{
    const CModelInfo* model = object->GetModelInfo();
    if (!model || !model->colModel)
        return false;
    const CCollisionBox& box = model->colModel->boundingBox;
    const CVector corner = MultiplyMatrixVector(object->matrix, box.max - box.min);
    if (corner.z < vehicle->matrix.position.z)
        return true;
    // In the vehicle's own axes a corner above its position in the world can still lie under it
    // when the vehicle is tilted.
    return Multiply3x3Transposed(corner - vehicle->matrix.position, vehicle->matrix).z < 0.0f;
}
