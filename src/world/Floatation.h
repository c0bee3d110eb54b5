// CFloatation: how much of an entity lies below the water and the push that lifts it. The
// entity's collision box is sampled on a 3 x 3 grid of upright columns against the water level
// with the waves; boats weigh the columns so that their hull sits as a hull does. The caller
// applies the result (PushLinear and PushAngular) and damps its own speeds.
//
// Each call keeps its working values in a record of its own.
#pragma once

#include <cstdint>

#include "core/Matrix.h"
#include "core/Vector.h"

class CPhysicalEntity;

class CFloatation
{
public:
    static constexpr int32_t kLongerBoatModel = 142;  // a boat sampled 10 % beyond its box's front
    static constexpr int32_t kWholeBoatModel = 143;   // a boat sampled to its box's front

    // True when the entity floats this frame: the lift (0, 0, submerged share x buoyancy x time
    // step) goes to `impulse` and the point it acts at, from the entity's position in world axes,
    // to `point`. A boat answers true wherever there is water, whether anything of it lies under
    // the surface or not (and then writes neither). Without `floats` water more than 3.0 above the
    // entity's position counts as none. An entity without a collision model, or whose box has no
    // height, gets no lift. The submerged amount of the test (the share of the box under water
    // that the lift is made of) goes to `submerged` when one is given, 0 when nothing is under.
    static bool ComputeLift(CPhysicalEntity* entity, float buoyancy, CVector& impulse, CVector& point,
                            float* submerged = nullptr);
    // The water level with the waves that the last call found at its entity; valid after a call
    // that found water (a ped's water step reads it).
    static float GetLastWaterLevel() { return sLastWaterLevel; }

    // ---- the steps of one call --------------------------------------------------------------------
    // The box (a boat's trimmed front to back), the grid spacing and its ratios, and the sums
    // cleared; false without a collision model or for a box of no height.
    bool SetupFromModelBox(CPhysicalEntity* entity, float buoyancy);
    // Each of the nine columns against the water; then the submerged share of the box.
    void SampleVolume();
    // One column of the box at (x, y) wet up to `depth` (box space), with the column's weight.
    void SampleRow(float x, float y, float depth);

    CVector position;    // the entity's position
    CMatrix matrix;      // a copy of its orientation
    CVector planePoint;  // (0, 0, position z)
    float waterLevel = 0.0f;
    float buoyancy = 0.0f;
    CVector boxMin;
    CVector boxMax;
    float sampleCount = 1.0f;
    bool anyWet = false;
    CVector step;   // grid spacing per axis
    CVector ratio;  // each spacing over the largest
    float subdivisions = 2.0f;
    bool isBoat = false;
    float weight = 1.0f;  // of the column being sampled
    float volume = 0.0f;
    CVector centroid;  // where the lift acts, box space

private:
    static float sLastWaterLevel;
};
