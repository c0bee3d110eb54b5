// CCoronas: the coronas: glows around lights, the sun and its reflections on wet roads.
//
// Owners register their coronas every frame they want them shown, keyed by an id of their own;
// a corona no longer registered fades out and its record is freed.
#pragma once

#include <cstdint>

#include "core/Vector.h"

namespace kit {
struct Texture;
}

// Flag bits of a registered corona.
enum : uint8_t
{
    CORONA_LINE_OF_SIGHT = 0x01,  // hidden behind buildings
    CORONA_OFF_SCREEN = 0x02,
    CORONA_CREATED = 0x04,  // created since the last update
    CORONA_TRAIL = 0x08,
    CORONA_TRAIL_VISIBLE = 0x10,
};

struct CRegisteredCorona
{
    uint32_t id = 0;  // owner's id; 0 = record free
    kit::Texture* texture = nullptr;
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    uint8_t targetIntensity = 0;  // what the last registration asked for; 0 fades out
    uint8_t intensity = 0;        // moves toward the target
    CVector position;
    float size = 0.0f;
    float angle = 0.0f;
    uint8_t registered = 0;  // registered since the last update
    float farClip = 0.0f;
    uint8_t flareType = 0;
    uint8_t reflection = 0;
    uint8_t flags = 0;
};

class CCoronas
{
public:
    // 0.6..1.0: dims the scene lights while the sun glares into the camera (1.0: no glare).
    static float sunGlare;
    static constexpr int32_t kMaxCoronas = 56;
    static constexpr int32_t kNumTextures = 9;

    static CRegisteredCorona coronas[kMaxCoronas];
    // "coronastar", "corona", "coronamoon", "coronareflect", "coronaheadlightline", "coronahex",
    // "coronacircle", "coronaringa", "streek"; none until they are read with the particle textures.
    static kit::Texture* textures[kNumTextures];

    // Resets it; level load.
    static void Init();
    // Releases what it holds; game shutdown.
    static void Shutdown();
    // Registers (or registers again) the corona of the id for this frame; nothing beyond its far
    // clip from the camera, or when no record is free.
    static void RegisterWithTexture(uint32_t id, uint8_t red, uint8_t green, uint8_t blue, uint8_t intensity,
                                    const CVector& position, float size, float farClip, kit::Texture* texture,
                                    uint8_t flareType, uint8_t reflection, uint8_t lineOfSight, uint8_t trail,
                                    float angle);
    // Registers the sun's corona; per frame.
    static void RegisterSun();
    // Per-frame update: the coronas fade toward what they were registered with; those no longer
    // registered fade out and go.
    static void Update();
    // Draws the corona reflections on wet roads; scene pass.
    static void RenderReflections();
    // Draws it; effects pass.
    static void Render();
};
