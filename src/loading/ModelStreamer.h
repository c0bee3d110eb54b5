// CModelStreamer: loads models and texture dictionaries out of the image archives on request.
#pragma once

#include <cstdint>

class CVector;

class CModelStreamer
{
public:
    static uint32_t memoryInUse;          // bytes of the loaded entries
    static uint8_t missionModelsPending;  // a mission's models are still being requested

    // ---- lifetime ------------------------------------------------------------------------------
    // Reads the archive directories and sets up the records; level load.
    static void Init();
    // Frees every loaded entry and the records; game shutdown.
    static void Shutdown();
    // Writes the texture archive converted for this video card; true on success.
    static bool RebuildTextureArchive();

    // Per-frame streaming: the reads that finished, the requests of the area around the camera.
    static void Update();

    // ---- level requests ----------------------------------------------------------------------------
    static void RequestStartupVehicleModels();
    static void RequestStartupPedModels();
    // Requests the big buildings of the level (0 shared, 1 to 3).
    static void RequestLevelBigBuildings(int32_t level);
    // Loads at once the models around the point; loading a saved game.
    static void PreloadAroundPoint(const CVector& point);

    // ---- restart -----------------------------------------------------------------------------------
    static void CancelAllRequests();
    static void DeleteAllSectorRenderObjects();
    static void RemoveGameKeptModels();

    // Requests a model or dictionary id with the request flags (0x01 game, 0x02 mission,
    // 0x04 kept until served, 0x08 priority, 0x10 no fade-in).
    static void QueueModelLoad(int32_t id, int32_t flags);
    // Loads every requested id at once.
    static void FlushModelRequests();
    // Takes a model or dictionary id out of memory, or cancels its request.
    static void UnloadModel(int32_t id);
    // Gives model `id` the 24-byte name `name` and requests it.
    static void ReplaceModelByName(int32_t id, const char* name, int32_t flags);
};
