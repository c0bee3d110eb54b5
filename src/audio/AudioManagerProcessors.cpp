// The audio manager's processors of the sounds of the world: the vehicles' engines, the
// explosions, fires, weather, cranes, script sounds, the bridge, the front end, projectiles,
// garages, particles and water cannons (the peds' sounds and speech, the police radio, the
// mission audio and the collision sounds have files of their own). So far none of these makes a
// sound: they queue nothing.
#include "audio/AudioManager.h"
#include "world/Entity.h"

// A ped or a vehicle: by its kind.
void CAudioManager::ProcessPhysical(int32_t entity)
{
    const CEntity* owner = static_cast<const CEntity*>(entities[entity].owner);
    if (!owner)
        return;
    if (owner->type == ENTITY_TYPE_VEHICLE)
        ProcessVehicle(entity);
    else if (owner->type == ENTITY_TYPE_PED)
        ProcessPed(entity);
}

void CAudioManager::ProcessVehicle(int32_t)
{}

void CAudioManager::ProcessExplosions(int32_t)
{}

void CAudioManager::ProcessFires(int32_t)
{}

void CAudioManager::ProcessWeather(int32_t)
{}

void CAudioManager::ProcessCrane(int32_t)
{}

void CAudioManager::ProcessScriptObject(int32_t)
{}

void CAudioManager::ProcessLiftBridge(int32_t)
{}

void CAudioManager::ProcessFrontEnd(int32_t)
{}

void CAudioManager::ProcessProjectiles(int32_t)
{}

void CAudioManager::ProcessGarages(int32_t)
{}

void CAudioManager::ProcessParticleEmitter(int32_t)
{}

void CAudioManager::ProcessWaterCannons(int32_t)
{}

