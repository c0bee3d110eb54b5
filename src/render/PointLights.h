// CPointLights: the dynamic lights of one frame (fires, muzzle flashes, explosions, headlights,
// street lamps, the light effects of entities, pickups, scripts), at most 32 and only within 22
// units of the camera. Peds, vehicles and cutscene actors are lit by them (extra directional lights
// and a light level that darkness lights lower), the player throws shadows away from them, and the
// lights with fog draw glowing haze on the ground. The list is emptied at the start of every
// game frame.
#pragma once

#include <cstdint>

#include "core/Vector.h"

// What a light does.
enum ePointLightType : uint8_t
{
    POINTLIGHT_POINT = 0,
    POINTLIGHT_BEAM = 1,      // a beam (headlights) along its direction
    POINTLIGHT_DARKNESS = 2,  // lowers the light level
    POINTLIGHT_EFFECT = 3,    // lights no entity (the light effects of entities)
    POINTLIGHT_EFFECT_B = 4,
};

// When a light draws haze.
enum ePointLightFog : uint8_t
{
    POINTLIGHT_FOG_NONE = 0,
    POINTLIGHT_FOG_IN_FOG = 1,  // in the foggy weather, by its share
    POINTLIGHT_FOG_ALWAYS = 2,
};

struct CPointLight
{
    CVector position;
    CVector direction;  // the beam's; (0, 0, 0) for the others
    float radius = 0.0f;
    float red = 0.0f;  // 0..1, already faded by the distance from the camera
    float green = 0.0f;
    float blue = 0.0f;
    uint8_t type = POINTLIGHT_POINT;        // ePointLightType
    uint8_t fogType = POINTLIGHT_FOG_NONE;  // ePointLightFog
    uint8_t castsShadows = 0;               // the player's shadow is thrown away from it
};

class CPointLights
{
public:
    static constexpr int kMaxLights = 32;
    static constexpr float kMaxDistance = 22.0f;  // from the camera

    static CPointLight lights[kMaxLights];
    static int16_t numLights;  // lights registered this frame; the game frame empties the list

    // Forgets this frame's lights: every frame starts so, and the program.
    static void ClearLights() { numLights = 0; }

    // Registers a light for this frame: nothing 22 units or more from the camera or with 32
    // stored; from 16.5 units on its colour fades to nothing at 22.
    static void Add(uint8_t type, float x, float y, float z, float directionX, float directionY, float directionZ,
                    float radius, float red, float green, float blue, uint8_t fogType, uint8_t castsShadows);
    // The light level at the point (1.0 unchanged; darkness lights lower it) after switching on an
    // extra directional light of the scene for each light that reaches it.
    static float GetLightLevel(const CVector& point);
    // Switches those extra lights off again.
    static void RemoveExtraLights();
    // The haze of the lights with fog on the ground below them; effects pass.
    static void Render();
};
