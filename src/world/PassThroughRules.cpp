/*
 * Answers questions about one entity, or about an object and a vehicle, from the model index,
 * type, flags and matrix, and changes neither.
 */
#include "world/PassThroughRules.h"

#include "loading/ModelInfo.h"
#include "world/ColModel.h"
#include "world/Entity.h"
#include "world/Object.h"

namespace {

// Knocked over: the up axis has tipped this far.
constexpr float kKnockedOverUpZ = 0.66f;

constexpr eWellKnownModel kStreetFurniture[] = {WKM_TRAFFICLIGHT1, WKM_LAMPPOST1, WKM_LAMPPOST2, WKM_LAMPPOST3,
                                                WKM_DOUBLESTREETLGHT1};

}  // namespace

bool IsWellKnownModel(const CEntity* entity, eWellKnownModel model)
{
    // The test for a negative id comes first, so an entity whose own modelIndex is negative cannot
    // match an undeclared model.
    const int32_t id = CWellKnownModels::Get(model);
    return id >= 0 && entity->modelIndex == id;
}

bool IsKnockedOverStreetFurniture(const CEntity* entity)
{
    // For a unit up axis 0.66 is a tilt of about 49 degrees from upright.
    if (!(entity->matrix.up.z < kKnockedOverUpZ))
        return false;
    for (eWellKnownModel model : kStreetFurniture) {
        if (IsWellKnownModel(entity, model))
            return true;
    }
    return false;
}

bool IsVehicleOrPed(const CEntity* entity)
{
    return entity->type == ENTITY_TYPE_VEHICLE || entity->type == ENTITY_TYPE_PED;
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
    // The offset is turned into the vehicle's own axes, so a vehicle on a slope still finds an
    // object under its tilted floor when the plain height test fails.
    return Multiply3x3Transposed(corner - vehicle->matrix.position, vehicle->matrix).z < 0.0f;
}
