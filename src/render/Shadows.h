// CShadows: the shadows drawn on the ground under peds, vehicles and objects.
//
// Frame shadows are queued anew every frame (at most 48) and emptied by the effects pass. Static
// shadows (64, keyed by their owner's id) live while their owner stores them every frame; the
// pole shadows of lamp posts are such. What falls on the ground and is drawn comes with the
// shadows' drawing: until then the stores only keep what they are given.
#pragma once

#include <cstdint>

#include "core/Vector.h"

class CEntity;

namespace kit {
struct Texture;
}

// Shadow types: how a shadow blends with the ground.
enum : uint8_t
{
    SHADOWTYPE_DARK = 1,      // darkens
    SHADOWTYPE_ADDITIVE = 2,  // lightens (lamp light, explosions)
    SHADOWTYPE_INVCOLOR = 3,  // multiplies the ground by the texture colour
};

struct CShadowGeometry
{
    CVector position;  // centre; its z is the height the shadow falls from
    float frontX = 0.0f;
    float frontY = 0.0f;
    float sideX = 0.0f;
    float sideY = 0.0f;
    float zDistance = 0.0f;  // how far below position.z the shadow reaches
    float scale = 1.0f;      // texture repeats across the rectangle
    int16_t intensity = 0;
    uint8_t type = 0;
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    kit::Texture* texture = nullptr;
};

struct CFrameShadow : CShadowGeometry
{
    uint8_t flags = 0;  // bit 0 as passed, bit 1 drawn this frame
};

struct CStaticShadow : CShadowGeometry
{
    uint32_t id = 0;  // owner's id; 0 = record free
    uint32_t lastRefresh = 0;
    uint8_t refreshed = 0;    // stored this frame
    uint8_t keepBriefly = 0;  // survives up to 5000 ms without being stored
};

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
    static constexpr int32_t kMaxFrameShadows = 48;
    static constexpr int32_t kMaxStaticShadows = 64;
    static constexpr int kNumPermanentShadows = 48;

    static CFrameShadow frameShadows[kMaxFrameShadows];
    static uint16_t frameShadowCount;
    static CStaticShadow staticShadows[kMaxStaticShadows];
    // The textures of the shadows ("shad_ped", "shad_car", "shad_exp", "lamp_shad_64"); none
    // until they are read with the particle textures.
    static kit::Texture* pedTexture;
    static kit::Texture* carTexture;
    static kit::Texture* explosionTexture;
    static kit::Texture* poleTexture;
    static kit::Texture* bloodPoolTexture;  // "bloodpool_64"
    static CPermanentShadow permanentShadows[kNumPermanentShadows];

    // Resets it; level load.
    static void Init();
    // Releases what it holds; game shutdown.
    static void Shutdown();
    // Queues a shadow for this frame; a 49th is dropped.
    static void StoreFrameShadow(uint8_t type, kit::Texture* texture, const CVector& position, float frontX,
                                 float frontY, float sideX, float sideY, int16_t intensity, uint8_t red, uint8_t green,
                                 uint8_t blue, float zDistance, uint8_t flag, float scale);
    // Takes the first free permanent shadow (none free: nothing), created now.
    static void AddPermanentShadow(uint8_t type, kit::Texture* texture, const CVector& position, float frontX,
                                   float frontY, float sideX, float sideY, int16_t intensity, uint8_t red,
                                   uint8_t green, uint8_t blue, float zDistance, uint32_t lifeTime);
    // Stores or refreshes the static shadow of the id, faded out over the last quarter of its
    // draw distance from the camera; nothing beyond it, or when all 64 are taken.
    static void StoreStaticShadow(uint32_t id, uint8_t type, kit::Texture* texture, const CVector& position,
                                  float frontX, float frontY, float sideX, float sideY, int16_t intensity, uint8_t red,
                                  uint8_t green, uint8_t blue, float zDistance, float scale, float drawDistance,
                                  bool keepBriefly, float tolerance);
    // The shadow of a pole (a lamp post, a traffic light) away from the sun, from the point of the
    // entity at the offset (along its right and forward axes, and up); nothing while shadows have
    // no strength or the pole leans too far.
    static void StoreShadowForPole(CEntity* entity, float offsetX, float offsetY, float offsetZ, float length,
                                   float width, int32_t slot);
    // Trees cast no shadow of their own.
    static void StoreShadowForTree(CEntity* entity);
    // The axes a shadow is cast along for a light from direction (x, y, z) with L = |(x, y)|:
    // front -(x, y) (1 + L) / L / 2, side (-y / L, x / L) / 2, offset -(x, y) / 2. A light
    // straight above (L = 0) gives no axes at all.
    static void CalcShadowAxes(float x, float y, float z, float& frontX, float& frontY, float& sideX, float& sideY,
                               float& offsetX, float& offsetY);
    // The shadows of the player, or of the player's vehicle, away from this frame's point lights.
    static void CastPlayerShadowsFromPointLights();
    // Per-frame ageing of the static shadows: those not stored since the last update go.
    static void UpdateStaticShadows();
    // Per-frame ageing of the permanent shadows.
    static void UpdatePermanentShadows();
    // Frees every permanent shadow.
    static void ClearPermanentShadows();
    // Draws the static shadows; effects pass.
    static void RenderStaticShadows();
    // Draws the frame's shadows and empties the queue; effects pass.
    static void RenderFrameShadows();
};
