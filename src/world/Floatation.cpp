#include "world/Floatation.h"

#include <algorithm>
#include <cmath>

#include "core/Timer.h"
#include "loading/ModelInfo.h"
#include "loading/ModelInfoStore.h"
#include "render/WaterLevels.h"
#include "vehicles/Vehicle.h"
#include "world/ColModel.h"
#include "world/PhysicalEntity.h"

namespace {

// A boat's columns by x column + 3 x y column, from the box's smallest x and y: full in the
// middle, light at the back corners.
constexpr float kBoatWeights[9] = {0.75f, 0.9f, 0.75f, 0.95f, 1.0f, 0.95f, 0.3f, 0.7f, 0.3f};

constexpr int kColumnsPerAxis = 3;

}  // namespace

float CFloatation::sLastWaterLevel = 0.0f;

bool CFloatation::ComputeLift(CPhysicalEntity* entity, float buoyancy, CVector& impulse, CVector& point,
                              float* submerged)
{
    if (submerged)
        *submerged = 0.0f;
    if (!entity)
        return false;
    CFloatation state;
    const CVector& at = entity->matrix.GetPosition();
    float level = 0.0f;
    if (!CWaterLevels::GetLevelWithWaves(at.x, at.y, at.z, &level, entity->flags.floats))
        return false;
    state.waterLevel = level;
    sLastWaterLevel = level;
    state.matrix.CopyOnlyMatrix(entity->matrix);
    if (!state.SetupFromModelBox(entity, buoyancy))
        return state.isBoat;
    state.SampleVolume();
    if (state.anyWet) {
        point = Multiply3x3(state.matrix, state.centroid);
        impulse = CVector(0.0f, 0.0f, state.volume * state.buoyancy * CTimer::timeStep);
        if (submerged)
            *submerged = state.volume;
        return true;
    }
    return state.isBoat;
}

bool CFloatation::SetupFromModelBox(CPhysicalEntity* entity, float liftPerStep)
{
    isBoat = entity->type == ENTITY_TYPE_VEHICLE &&
             static_cast<const CVehicle*>(entity)->m_nVehicleKind == VEHICLE_KIND_BOAT;
    const CModelInfo* model = CModelInfoStore::GetModelInfo(entity->modelIndex);
    if (!model || !model->colModel)
        return false;
    boxMin = model->colModel->boundingBox.min;
    boxMax = model->colModel->boundingBox.max;
    if (isBoat) {
        if (entity->modelIndex == kLongerBoatModel)
            boxMax.y *= 1.1f;
        else if (entity->modelIndex != kWholeBoatModel)
            boxMax.y *= 0.9f;
        boxMin.y *= 0.9f;
    }
    if (!(boxMax.z - boxMin.z > 0.0f))
        return false;

    step = (boxMax - boxMin) * (1.0f / subdivisions);
    if (step.z > step.x && step.z > step.y) {
        ratio = CVector(step.x / step.z, step.y / step.z, 1.0f);
    } else if (step.y > step.x && step.y > step.z) {
        ratio = CVector(step.x / step.y, 1.0f, step.z / step.y);
    } else {
        // x is the largest spacing, or ties with the largest; a box without width in x ties y with
        // z and is measured by them.
        const float by = step.x > 0.0f ? step.x : std::max(step.y, step.z);
        ratio = CVector(step.x / by, step.y / by, step.z / by);
    }
    anyWet = false;
    sampleCount = 1.0f;
    volume = 0.0f;
    centroid = CVector();
    position = entity->matrix.GetPosition();
    planePoint = CVector(0.0f, 0.0f, position.z);
    buoyancy = liftPerStep;
    return true;
}

void CFloatation::SampleVolume()
{
    // Exactly three columns per axis, each at min + i x step: stepping by repeated additions could
    // lose the last column to rounding, and would never end for a box of no width.
    for (int i = 0; i < kColumnsPerAxis; ++i) {
        const float x = boxMin.x + static_cast<float>(i) * step.x;
        for (int j = 0; j < kColumnsPerAxis; ++j) {
            const float y = boxMin.y + static_cast<float>(j) * step.y;
            const CVector offset = Multiply3x3(matrix, CVector(x, y, 0.0f));
            float level = 0.0f;
            // A column over dry land has no water to stand in.
            if (!CWaterLevels::GetLevelWithWaves(position.x + offset.x, position.y + offset.y, position.z + offset.z,
                                                 &level, true))
                continue;
            float depth = level - (position.z + offset.z);
            if (depth > boxMax.z)
                depth = boxMax.z;  // the column is under water to the top
            else if (depth < boxMin.z)
                continue;  // the column is dry
            weight = isBoat ? kBoatWeights[i + kColumnsPerAxis * j] : 1.0f;
            SampleRow(x, y, depth);
        }
    }
    volume /= (1.0f + subdivisions) * (1.0f + subdivisions) * (boxMax.z - boxMin.z);
}

void CFloatation::SampleRow(float x, float y, float depth)
{
    float amount = std::fabs(depth - boxMin.z) - (1.0f - weight);
    if (amount < 0.0f)
        return;
    if (isBoat) {
        amount *= weight;
        if (amount < 0.5f)
            amount = 2.0f * amount * amount;
        if (amount < 1.0f)
            amount = amount * amount;
        amount = amount * amount;
    }
    volume += amount;
    const CVector lift(x * ratio.x, y * ratio.y, (depth + boxMin.z) * 0.5f * ratio.z);
    const float k = 1.0f / sampleCount;
    centroid = centroid * (1.0f - k) + lift * (k * amount);
    sampleCount += 1.0f;
    anyWet = true;
}
