// CPointLights: the dynamic lights of one frame (at most 32, only within 22 units of the camera):
// fires, flashes, lamps and other light effects register themselves every frame. Peds, vehicles
// and cutscene actors are lit by those that reach them, and the list is emptied when the next
// game frame starts.
#pragma once

#include <cstdint>

#include "core/Vector.h"

// Light types.
enum : uint8_t
{
    POINTLIGHT_POINT = 0,
    POINTLIGHT_BEAM = 1,      // headlights: lights along its direction
    POINTLIGHT_DARKNESS = 2,  // lowers the light level
    POINTLIGHT_EFFECT = 3,    // 3 and 4 light no entity
    POINTLIGHT_EFFECT_B = 4,
};

struct CPointLight
{
    CVector position;
    CVector direction;  // the beam's direction; (0, 0, 0) for the others
    float radius = 0.0f;
    float red = 0.0f;  // 0..1, already faded by the distance from the camera
    float green = 0.0f;
    float blue = 0.0f;
    uint8_t type = POINTLIGHT_POINT;
    uint8_t fogType = 0;       // 0 no haze, 1 haze in fog, 2 haze always
    uint8_t castsShadows = 0;  // the player's shadow falls away from it
};

class CPointLights
{
public:
    static constexpr int32_t kMaxLights = 32;

    static int32_t numLights;  // lights registered this frame
    static CPointLight lights[kMaxLights];

    // Registers a light for this frame; a 33rd, or one 22 units or more from the camera, is
    // dropped. Its colour fades out from 16.5 units to 22.
    static void Add(uint8_t type, float x, float y, float z, float dirX, float dirY, float dirZ, float radius,
                    float red, float green, float blue, uint8_t fogType, uint8_t castsShadows);
    // The light level at the point (1.0 unchanged; darkness lights lower it), switching on an
    // extra directional light of the scene for each light that reaches the point.
    static float GetLightLevel(const CVector& point);
    // Switches the extra lights off again.
    static void RemoveExtraLights();
    // Draws it; effects pass.
    static void Render();
};
