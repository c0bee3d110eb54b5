// What the driving AI's steering and obstacle scans read of a vehicle's shape and facing.
#pragma once

#include "core/General.h"
#include "core/Vector2D.h"
#include "loading/ModelInfo.h"
#include "world/ColModel.h"
#include "world/Entity.h"

namespace vehicleai {

// The footprint of the model's collision box: half width its largest x, front its largest y, back
// its smallest y. All 0 for a model without a collision model.
struct BoxExtent
{
    float halfWidth = 0.0f;
    float front = 0.0f;
    float back = 0.0f;
};

inline BoxExtent GetBoxExtent(const CEntity* entity)
{
    BoxExtent extent;
    const CModelInfo* info = entity->GetModelInfo();
    if (const CColModel* col = info ? info->colModel : nullptr) {
        extent.halfWidth = col->boundingBox.max.x;
        extent.front = col->boundingBox.max.y;
        extent.back = col->boundingBox.min.y;
    }
    return extent;
}

// The entity's forward x and y, unit length; (1, 0) when both are 0.
inline CVector2D FlatForward(const CEntity* entity)
{
    CVector2D f(entity->matrix.forward.x, entity->matrix.forward.y);
    if (f.x == 0.0f && f.y == 0.0f)
        return CVector2D(1.0f, 0.0f);
    f.Normalise();
    return f;
}

// The angle of the entity's forward x and y; a forward with no x and y counts as (1, 0).
inline float Heading(const CEntity* entity)
{
    const CVector& f = entity->matrix.forward;
    if (f.x == 0.0f && f.y == 0.0f)
        return ArcTangentXY(1.0f, 0.0f);
    return ArcTangentXY(f.x, f.y);
}

}  // namespace vehicleai
