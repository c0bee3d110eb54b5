// CRadar: the radar, its blips and its map tiles.
#pragma once

#include <cstdint>

class CVector;

class CRadar
{
public:
    // Clears the blips; level load and re-initialise.
    static void Initialise();
    // Loads the blip sprites; level load.
    static void LoadTextures();
    // Releases the blip sprites and the map tiles; game shutdown.
    static void Shutdown();
    // Removes every map tile; restart shutdown.
    static void RemoveAllMapTiles();
    // Removes every blip of the kind attached to the entity handle (kind 3: an object's).
    static void RemoveEntityBlips(int32_t kind, int32_t handle);
    // Asks for the map tiles around the world position and lets the others go; scene loading.
    static void RequestMapTiles(const CVector& position);
};
