// CRopes: short flexible lines of 6 points hanging from (or standing on) a moving owner. The owner
// registers its line every frame with an anchor, a rest direction and a length; the line follows
// the anchor with a simple damped step and is drawn as 5 thin grey segments. A line its owner
// stops registering is gone at the next update.
#pragma once

#include <cstdint>

#include "core/Vector.h"

struct CRope
{
    static constexpr int32_t kNumPoints = 6;

    uint8_t used = 0;
    uint8_t refreshed = 0;  // registered since the last update
    uintptr_t id = 0;       // the owner's id (made from its address)
    float segmentLength = 0.0f;
    CVector points[kNumPoints];  // point 0 is the anchor
    CVector velocities[kNumPoints];
};

class CRopes
{
public:
    static constexpr int32_t kNumRopes = 8;

    static CRope ropes[kNumRopes];

    // Frees every rope; level load and re-initialise.
    static void Init();
    // Every rope record as the program starts.
    static void Shutdown();
    // Steps the owner's rope toward the anchor and direction, or lays out a new straight one of
    // the length along the direction (a ninth rope is not made).
    static void RegisterRope(uintptr_t id, float directionX, float directionY, float directionZ, float anchorX,
                             float anchorY, float anchorZ, float length);
    // Frees the ropes not registered since the last update; per frame.
    static void Update();
    // Draws every rope as 5 grey lines; effects pass.
    static void Render();
};
