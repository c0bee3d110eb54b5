// Kit worlds (the space cameras and lights are added to) and lights.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/kit/Frame.h"

namespace kit {

struct Camera;
struct Clump;

enum : uint8_t
{
    LIGHT_DIRECTIONAL = 1,
    LIGHT_AMBIENT = 2,
    LIGHT_POINT = 0x80,
    LIGHT_SPOT = 0x81,
};

enum : uint32_t
{
    LIGHT_LIGHTS_ATOMICS = 0x1,
    LIGHT_LIGHTS_WORLD = 0x2,
};

struct ColourF
{
    float red = 1.0f;
    float green = 1.0f;
    float blue = 1.0f;
    float alpha = 1.0f;
};

struct World;

struct Light : FrameObject
{
    Light() : FrameObject(ObjectType::Light) {}
    uint8_t kind = LIGHT_AMBIENT;
    ColourF colour;
    float radius = 0.0f;
    float coneAngle = 0.0f;
    uint32_t flags = LIGHT_LIGHTS_ATOMICS | LIGHT_LIGHTS_WORLD;
    World* world = nullptr;
};

struct World
{
    V3d boxMin;
    V3d boxMax;
    std::vector<Camera*> cameras;
    std::vector<Light*> lights;
    std::vector<Clump*> clumps;
};

// Worlds, cameras in worlds and lights are part of the kit; attaching their plug-in only checks
// that it may still be attached. False after the engine started.
bool AttachWorldPlugin();

// Null for an unknown kind.
Light* LightCreate(uint8_t kind);
// Leaves its world and frame first.
void LightDestroy(Light* light);
void LightSetColour(Light* light, const ColourF& colour);
void LightSetRadius(Light* light, float radius);
void LightSetConeAngle(Light* light, float radians);
void LightSetFlags(Light* light, uint32_t flags);
void LightSetFrame(Light* light, Frame* frame);

// A world over the box from `low` to `high`.
World* WorldCreate(const V3d& low, const V3d& high);
// Lets go of its cameras, lights and clumps (they are not destroyed).
void WorldDestroy(World* world);
// Each add refuses (false) an object already in a world; each remove ignores one not in it.
bool WorldAddCamera(World* world, Camera* camera);
void WorldRemoveCamera(World* world, Camera* camera);
bool WorldAddLight(World* world, Light* light);
void WorldRemoveLight(World* world, Light* light);
bool WorldAddClump(World* world, Clump* clump);
void WorldRemoveClump(World* world, Clump* clump);

}  // namespace kit
