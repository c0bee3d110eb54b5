// CWaterLevels: where water lies and how high it stands, from "DATA\waterpro.dat" (48 heights
// and two byte maps over the 4096 x 4096 world square, 64-unit and 32-unit cells, each byte naming
// its cell's height or none), and the water surface drawn around the camera: wave patches close
// by (brightened where a boat's wake crosses them), flat textured quads of growing size farther
// out and the open sea beyond the square; on calm sunny days a still camera sometimes sees
// something move over the water.
#pragma once

#include <cstdint>

#include "core/Vector.h"

namespace kit {
struct Atomic;
struct Geometry;
struct Raster;
struct Texture;
}  // namespace kit

class CWaterLevels
{
public:
    static constexpr int32_t kMaxHeights = 48;
    static constexpr int32_t kCoarseSide = 64;  // coarse map cells of 64 units
    static constexpr int32_t kFineSide = 128;   // fine map cells of 32 units
    static constexpr int32_t kFileSize = 21444;
    static constexpr int32_t kWakePatches = 8;
    static constexpr uint32_t kWakePatchBytes = 28700;  // the streaming memory the wake patches take
    static constexpr uint8_t kNoWater = 0x80;           // map bytes from here on hold no water

    // ---- the table (as read) ------------------------------------------------------------------
    static int32_t numHeights;  // heights in use, as the file says
    static float heights[kMaxHeights];
    static float rectangles[kMaxHeights][4];              // kept as read; nothing asks for them
    static uint8_t coarseMap[kCoarseSide * kCoarseSide];  // [ix * 64 + iy]
    static uint8_t fineMap[kFineSide * kFineSide];        // [ix * 128 + iy]

    // ---- lifetime -----------------------------------------------------------------------------
    // Reads the file (a missing one, or one shorter than 21444 bytes, gives no water anywhere and
    // is traced), takes the texture "water_old" of the dictionary "particle", builds the wave patch
    // and drops any wake patches. Level load.
    static void Initialise();
    // Destroys the wake patches, the wave patch and the texture and forgets the table. Game
    // shutdown.
    static void Shutdown();

    // ---- queries ------------------------------------------------------------------------------
    // The water level at (x, y) with the waves into `level`; false where there is no water, and,
    // unless `ignoreHeight`, where the point at height z lies more than 3.0 below the surface
    // (`level` is then 0).
    static bool GetLevelWithWaves(float x, float y, float z, float* level, bool ignoreHeight);
    // The still water's level of the fine cell of (x, y) into `level`; false where there is none
    // (z is not used).
    static bool GetLevelNoWaves(float x, float y, float z, float* level);
    // Roughly how far (x, y) lies from the nearest water, 0..75.
    static float DistanceToWater(float x, float y);

    // ---- drawing ------------------------------------------------------------------------------
    // Draws the water around the camera; scene pass, after the boats.
    static void RenderWater();
    // Makes the eight wake patches (copies of the wave patch), first making room for them in the
    // streaming memory; when a ped gets into a boat.
    static void CreateWakePatches();
    static void DestroyWakePatches();

    // ---- what the drawing keeps ---------------------------------------------------------------
    static kit::Texture* GetWaterTexture() { return sTexture; }
    static kit::Atomic* GetWavePatch() { return sPatch; }
    static bool HasWakePatches() { return sWakes[0] != nullptr; }
    // Wake patch 0..7, or null.
    static kit::Geometry* GetWakePatch(int32_t index)
    {
        return index >= 0 && index < kWakePatches ? sWakes[index] : nullptr;
    }
    static int32_t GetWakePatchesUsed() { return sWakesUsed; }
    static float scrollU;  // the texture's drift, each 0..1
    static float scrollV;
    // The still camera's watch: where it stood still since when, and the last particle it saw.
    static CVector stillPoint;
    static uint32_t stillSince;
    static uint32_t lastStillParticle;

private:
    // The water colour of this frame, packed.
    static uint32_t WaterColour();
    static void DrawFlatQuad(float x, float y, float height, float size, uint32_t colour);
    static void DrawWavePatch(float x, float y, float height, uint32_t colour);
    static void PrepareWavePatch(uint32_t colour);
    static void DrawCoarseBlock(int32_t blockX, int32_t blockY, const CVector& camera, float farRadius,
                                float nearRadius, uint32_t colour);
    static void WatchTheStillCamera();

    static bool sLoaded;
    static kit::Texture* sTexture;
    static kit::Raster* sRaster;
    static kit::Atomic* sPatch;
    static kit::Geometry* sWakes[kWakePatches];
    static int32_t sWakesUsed;   // wake patches drawn this frame
    static bool sPatchPrepared;  // the wave patch's vertices are this frame's
};
