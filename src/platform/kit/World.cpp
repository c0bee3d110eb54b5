/*
 * Makes and destroys lights and worlds and keeps track of which lights, cameras and clumps a world
 * holds. For lights and cameras the membership is stored twice, in the world's list and in the
 * object's own world pointer, so adding, removing and destroying have to change both sides
 * together; for a clump only the list is kept here. The lists do not own what they point to, and
 * deleting a world leaves its members alive. Extension data is created once the object exists and
 * is destroyed before the object is deleted.
 */
#include "platform/kit/World.h"

#include "platform/kit/Camera.h"

#include <algorithm>

#include "platform/kit/Kit.h"
#include "platform/kit/PluginRegistry.h"

namespace kit {

namespace {

template <class T> bool Contains(const std::vector<T*>& list, const T* item)
{
    return std::find(list.begin(), list.end(), item) != list.end();
}

// Removes every occurrence and keeps the order of the rest; an item that is not in the list
// changes nothing.
template <class T> void Erase(std::vector<T*>& list, const T* item)
{
    list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

}  // namespace

bool AttachWorldPlugin()
{
    return !EngineStarted();
}

Light* LightCreate(uint8_t kind)
{
    if (kind != LIGHT_DIRECTIONAL && kind != LIGHT_AMBIENT && kind != LIGHT_POINT && kind != LIGHT_SPOT)
        return nullptr;
    auto* light = new Light();
    light->kind = kind;
    CreateExtension(ObjectType::Light, light);
    return light;
}

void LightDestroy(Light* light)
{
    if (!light)
        return;
    // The world and the frame hold pointers to the light, so both let go before its memory is
    // freed.
    if (light->world)
        WorldRemoveLight(light->world, light);
    FrameDetachObject(light);
    DestroyExtension(ObjectType::Light, light, nullptr);
    delete light;
}

void LightSetColour(Light* light, const ColourF& colour)
{
    if (light)
        light->colour = colour;
}

void LightSetRadius(Light* light, float radius)
{
    if (light)
        light->radius = radius;
}

void LightSetConeAngle(Light* light, float radians)
{
    if (light)
        light->coneAngle = radians;
}

void LightSetFlags(Light* light, uint32_t flags)
{
    if (light)
        light->flags = flags;
}

void LightSetFrame(Light* light, Frame* frame)
{
    if (light)
        FrameAttachObject(frame, light);
}

World* WorldCreate(const V3d& low, const V3d& high)
{
    auto* world = new World();
    world->boxMin = low;
    world->boxMax = high;
    CreateExtension(ObjectType::World, world);
    return world;
}

void WorldDestroy(World* world)
{
    if (!world)
        return;
    // Members outlive the world, so their back pointers are cleared here; a light left pointing at
    // it would be refused by WorldAddLight later.
    for (Light* light : world->lights)
        light->world = nullptr;
    for (Camera* camera : world->cameras)
        camera->world = nullptr;
    DestroyExtension(ObjectType::World, world, nullptr);
    delete world;
}

bool WorldAddCamera(World* world, Camera* camera)
{
    if (!world || !camera || Contains(world->cameras, camera))
        return false;
    world->cameras.push_back(camera);
    camera->world = world;
    return true;
}

void WorldRemoveCamera(World* world, Camera* camera)
{
    if (!world || !camera)
        return;
    Erase(world->cameras, camera);
    if (camera->world == world)
        camera->world = nullptr;
}

bool WorldAddLight(World* world, Light* light)
{
    if (!world || !light || light->world)
        return false;
    world->lights.push_back(light);
    light->world = world;
    return true;
}

void WorldRemoveLight(World* world, Light* light)
{
    if (!world || !light || light->world != world)
        return;
    Erase(world->lights, light);
    light->world = nullptr;
}

bool WorldAddClump(World* world, Clump* clump)
{
    if (!world || !clump || Contains(world->clumps, clump))
        return false;
    world->clumps.push_back(clump);
    return true;
}

void WorldRemoveClump(World* world, Clump* clump)
{
    if (world)
        Erase(world->clumps, clump);
}

}  // namespace kit
