// CShadows: the shadows drawn on the ground under peds, vehicles and objects.
#pragma once

#include <cstdint>

#include "core/Vector.h"

namespace kit {
struct Texture;
}

// A timed decal (a blood stain, a scripted shadow) that fades over the last quarter of its life.
struct CPermanentShadow
{
    CVector position;
    float frontX = 0.0f;
    float frontY = 0.0f;
    float sideX = 0.0f;
    float sideY = 0.0f;
    float zDistance = 0.0f;
    int16_t intensity = 0;
    uint8_t type = 0;  // 0 = free
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    uint32_t createdTime = 0;  // game time, ms
    uint32_t lifeTime = 0;     // ms
    kit::Texture* texture = nullptr;
};

class CShadows
{
public:
    static constexpr int kNumPermanentShadows = 48;

    static kit::Texture* bloodPoolTexture;  // "bloodpool_64"
    static CPermanentShadow permanentShadows[kNumPermanentShadows];

    // Resets it; level load.
    static void Init();
    // Releases what it holds; game shutdown.
    static void Shutdown();
    // Takes the first free permanent shadow (none free: nothing), created now.
    static void AddPermanentShadow(uint8_t type, kit::Texture* texture, const CVector& position, float frontX,
                                   float frontY, float sideX, float sideY, int16_t intensity, uint8_t red,
                                   uint8_t green, uint8_t blue, float zDistance, uint32_t lifeTime);
    // Per-frame ageing of the static shadows.
    static void UpdateStaticShadows();
    // Per-frame ageing of the permanent shadows.
    static void UpdatePermanentShadows();
    // Frees every permanent shadow.
    static void ClearPermanentShadows();
    // Draws the static shadows; effects pass.
    static void RenderStaticShadows();
    // Draws the frame's shadows; effects pass.
    static void RenderFrameShadows();
    // The axes a shadow is cast along for a light from direction (x, y, z) with L = |(x, y)|:
    // front -(x, y) (1 + L) / L / 2, side (-y / L, x / L) / 2, offset -(x, y) / 2.
    static void CalcShadowAxes(float x, float y, float z, float& frontX, float& frontY, float& sideX, float& sideY,
                               float& offsetX, float& offsetY);
};
