// CCoronas: the glows drawn as camera-facing sprites at world points: street lamps, neon signs,
// vehicle lights, blinking warning lights, pickups, the sun. 56 of them, each registered by its
// owner's id every frame it is to be seen: a registered corona fades in toward its intensity and,
// once its owner stops registering it, fades out and frees its record. The drawing dims them with
// distance and fog, hides them behind buildings when asked, adds lens-flare chains and screen
// trails, and on wet roads a stretched reflection below. The sun's two coronas are registered
// here too (ids 1 and 2).
#pragma once

#include <cstdint>

#include "core/Vector.h"
#include "render/EffectId.h"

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
    static constexpr int kTrailLength = 6;

    EffectId id = 0;                  // owner's id; 0 = record free
    uint32_t lastTrailTest = 0;       // game time of the last look for the trail's source; 0 when made
    kit::Texture* texture = nullptr;  // none draws no glow (flares still draw)
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    uint8_t targetIntensity = 0;  // what the last registration asked for; 0 fades out
    uint8_t intensity = 0;        // moves toward the target
    CVector position;
    float size = 0.0f;
    float angle = 0.0f;       // radians; read only with the "streek" texture
    uint8_t registered = 0;   // registered since the last update
    float farClip = 0.0f;     // beyond this distance across the ground it is neither kept nor drawn
    uint8_t flareType = 0;    // 0 none, 1 or 2 a lens-flare table
    uint8_t reflection = 0;   // non-zero: a reflection on wet roads
    uint8_t flags = 0;        // CORONA_...
    uint8_t groundKnown = 0;  // heightAboveGround has been measured
    float heightAboveGround = 0.0f;
    float trailX[kTrailLength] = {};  // screen positions of the last frames, newest first
    float trailY[kTrailLength] = {};
    uint8_t trailRed[kTrailLength] = {};
    uint8_t trailGreen[kTrailLength] = {};
    uint8_t trailBlue[kTrailLength] = {};
    uint8_t trailValid[kTrailLength] = {};

    // The fading of one frame: toward the target, out when unregistered, hidden or off screen.
    void Update();
};

// One element of a lens-flare chain, along the line from the screen centre through the corona.
struct CFlareElement
{
    float position;  // along the line: 0 the centre, 1 the corona
    float size;
    uint8_t red, green, blue;
    uint8_t intensity;
    uint8_t texture;  // 1 "coronahex", 2 "coronacircle", 3 "coronaringa"; 0 ends the chain
};

class CCoronas
{
public:
    static constexpr int32_t kMaxCoronas = 56;
    static constexpr int32_t kNumTextures = 9;
    static constexpr EffectId kSunCoreId = 1;
    static constexpr EffectId kSunGlowId = 2;
    static constexpr float kOffScreen = 1000000.0f;

    static CRegisteredCorona coronas[kMaxCoronas];
    // "coronastar", "corona", "coronamoon", "coronareflect", "coronaheadlightline", "coronahex",
    // "coronacircle", "coronaringa", "streek", from the "particle" dictionary.
    static kit::Texture* textures[kNumTextures];
    static const CFlareElement flareTypes[2][10];  // the chains of flare types 1 and 2
    static float sunScreenX;                       // the sun's screen position this frame; kOffScreen off the screen
    static float sunScreenY;
    // 0.6..1.0: dims the scene lights while the sun glares into the camera (1.0: no glare).
    static float sunGlare;
    static int32_t jumpFrames;       // 0..3; while not 0 coronas reach their target at once
    static int32_t lastCameraState;  // the camera-state code of the last update

    // ---- lifetime ---------------------------------------------------------------------------------
    // Takes the textures not yet held from "particle" and frees every record; level load.
    static void Init();
    // Destroys the textures; game shutdown.
    static void Shutdown();

    // ---- registering ------------------------------------------------------------------------------
    // RegisterWithTexture with texture number 0..8 (any other number: no texture).
    static void Register(EffectId id, uint8_t red, uint8_t green, uint8_t blue, uint8_t intensity,
                         const CVector& position, float size, float farClip, int32_t texture, uint8_t flareType,
                         uint8_t reflection, uint8_t lineOfSight, uint8_t trail, float angle);
    // Registers (or registers again) the corona of the id for this frame; nothing beyond its far
    // clip from the camera, or for a new id with intensity 0 or when no record is free. A known id
    // that has faded to 0 and is registered with 0 is freed at once.
    static void RegisterWithTexture(EffectId id, uint8_t red, uint8_t green, uint8_t blue, uint8_t intensity,
                                    const CVector& position, float size, float farClip, kit::Texture* texture,
                                    uint8_t flareType, uint8_t reflection, uint8_t lineOfSight, uint8_t trail,
                                    float angle);
    // Moves a corona registered earlier (vehicles move their lights after drawing); one that has
    // faded to 0 is freed instead.
    static void UpdatePosition(EffectId id, const CVector& position, float farClip, float angle);
    // The sun's core and glow for this frame, and its screen position.
    static void RegisterSun();

    // ---- the frame --------------------------------------------------------------------------------
    // The fading of every corona, after the sun's registration.
    static void Update();
    // Glows, flares and trails; effects pass.
    static void Render();
    // The reflections on wet roads; scene pass, after the roads.
    static void RenderReflections();
};
