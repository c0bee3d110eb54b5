// CShadows: the textured decals on the ground: the dark blobs under cars, peds and helicopters,
// the shadows of lamp posts, the light pools of headlights and explosions, blood pools and stains.
// A shadow is a rectangle (a centre, a front and a side half-axis in the ground plane) projected
// straight down onto the collision triangles of the buildings below it, clipped to each triangle
// and drawn with its texture stretched over the rectangle. Three stores feed the drawing:
//   frame shadows      queued anew every frame (48) and projected while they are drawn;
//   static shadows     64 records by owner id, projected once into stored polygons (a pool of 300)
//                      and redrawn while the owner refreshes them, projected again when they move;
//   permanent shadows  48 timed decals that fade over the last quarter of their life, fed into the
//                      static shadows every frame.
// Everything is drawn through the one shared immediate 3D buffer, grouped by type and texture.
#pragma once

#include <cstdint>

#include "core/Vector.h"
#include "render/EffectId.h"

class CEntity;
class CPed;
class CVehicle;
namespace kit {
struct Texture;
}

// How a shadow blends.
enum eShadowType : uint8_t
{
    SHADOWTYPE_NONE = 0,
    SHADOWTYPE_DARK = 1,      // source alpha, inverse source alpha: darkens
    SHADOWTYPE_ADDITIVE = 2,  // one, one: lightens
    SHADOWTYPE_INVCOLOR = 3,  // zero, inverse source colour: multiplies the ground darker
};

// One shadow queued for this frame.
struct CFrameShadow
{
    CVector position;  // centre; its z is the height from which it falls
    float frontX = 0.0f;
    float frontY = 0.0f;
    float sideX = 0.0f;
    float sideY = 0.0f;
    float zDistance = 0.0f;  // how far below position.z it reaches
    float scale = 1.0f;      // u and v run 0..scale across the rectangle
    int16_t intensity = 0;   // the vertices' alpha
    uint8_t type = 0;        // eShadowType
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    uint8_t flags = 0;  // bit 0 as the caller passed it; bit 1 drawn this frame
    kit::Texture* texture = nullptr;
};

// One polygon of a static shadow's projection: 3..7 points with their texture coordinates, each
// kept as trunc(200 * coordinate).
struct CShadowPolygon
{
    static constexpr int kMaxPoints = 7;

    int16_t numPoints = 0;
    CVector points[kMaxPoints];
    uint8_t u[kMaxPoints] = {};
    uint8_t v[kMaxPoints] = {};
    CShadowPolygon* next = nullptr;
};

struct CStaticShadow
{
    EffectId id = 0;
    CShadowPolygon* polygons = nullptr;  // null: the record is free
    uint32_t lastRefresh = 0;            // game time of the last store for it
    CVector position;
    float frontX = 0.0f;
    float frontY = 0.0f;
    float sideX = 0.0f;
    float sideY = 0.0f;
    float zDistance = 0.0f;
    float scale = 1.0f;
    uint8_t type = 0;
    int16_t intensity = 0;
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    uint8_t refreshed = 0;    // stored this frame; cleared by the update
    uint8_t drawn = 0;        // render bookkeeping
    uint8_t keepBriefly = 0;  // 1: lives up to 5000 ms without a refresh
    kit::Texture* texture = nullptr;
};

// A timed decal (a blood stain, a scripted shadow).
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
    static constexpr int kMaxFrameShadows = 48;
    static constexpr int kMaxStaticShadows = 64;
    static constexpr int kNumPolygons = 300;
    static constexpr int kNumPermanentShadows = 48;
    static constexpr int kNumFanIndices = 24;

    // ---- textures, from the "particle" dictionary -------------------------------------------------
    static kit::Texture* carTexture;          // "shad_car"
    static kit::Texture* pedTexture;          // "shad_ped"
    static kit::Texture* heliTexture;         // "shad_heli"
    static kit::Texture* explosionTexture;    // "shad_exp"
    static kit::Texture* headlightTexture;    // "headlight"
    static kit::Texture* outline1Texture;     // "outline_64"
    static kit::Texture* outline2Texture;     // "outline2_64"
    static kit::Texture* outline3Texture;     // "outline3_64"
    static kit::Texture* bloodPoolTexture;    // "bloodpool_64"
    static kit::Texture* reflectionTexture;   // "reflection01"
    static kit::Texture* goalTexture;         // "goal"
    static kit::Texture* walkDontTexture;     // "walk_dont"
    static kit::Texture* windowCrackTexture;  // "wincrack_32"
    static kit::Texture* poleTexture;         // "lamp_shad_64"

    // ---- the stores -------------------------------------------------------------------------------
    static CFrameShadow frameShadows[kMaxFrameShadows];
    static uint16_t frameShadowCount;
    static CStaticShadow staticShadows[kMaxStaticShadows];
    static CShadowPolygon polygonPool[kNumPolygons];
    static CShadowPolygon* freePolygons;
    static CPermanentShadow permanentShadows[kNumPermanentShadows];
    // The triangles (0, k + 1, k) of a polygon: 0, 2, 1, 0, 3, 2, ... 0, 9, 8.
    static uint16_t fanIndices[kNumFanIndices];

    // ---- lifetime ---------------------------------------------------------------------------------
    // Reads the textures, builds the fan table and empties every store; level load.
    static void Init();
    // Destroys the textures and empties the stores; game shutdown.
    static void Shutdown();

    // ---- storing ----------------------------------------------------------------------------------
    // Queues a shadow for this frame; ignored when 48 are queued.
    static void StoreFrameShadow(uint8_t type, kit::Texture* texture, const CVector& position, float frontX,
                                 float frontY, float sideX, float sideY, int16_t intensity, uint8_t red, uint8_t green,
                                 uint8_t blue, float zDistance, uint8_t flag, float scale);
    // A frame shadow of one of the scripts' kinds: 1 car, 2 ped, 3 explosion, 4 helicopter,
    // 5 headlight, 6 blood; zDistance 15 and scale 1. Other kinds store nothing.
    static void StoreShadowToBeRendered(uint8_t kind, const CVector& position, float frontX, float frontY, float sideX,
                                        float sideY, int16_t intensity, uint8_t red, uint8_t green, uint8_t blue);
    // Stores or refreshes the static shadow of the id; projected again only when it moved by
    // `tolerance` (or by 0.05 horizontally, 2.0 vertically or any change of its axes). Nothing
    // beyond the draw distance (also for a draw distance of 0 or less) or with all 64 in use.
    static void StoreStaticShadow(EffectId id, uint8_t type, kit::Texture* texture, const CVector& position,
                                  float frontX, float frontY, float sideX, float sideY, int16_t intensity, uint8_t red,
                                  uint8_t green, uint8_t blue, float zDistance, float scale, float drawDistance,
                                  bool keepBriefly, float tolerance);
    // Takes the first free permanent shadow (none free: nothing), created now.
    static void AddPermanentShadow(uint8_t type, kit::Texture* texture, const CVector& position, float frontX,
                                   float frontY, float sideX, float sideY, int16_t intensity, uint8_t red,
                                   uint8_t green, uint8_t blue, float zDistance, uint32_t lifeTime);
    // The blob under a car, within 18 units of the camera.
    static void StoreCarShadow(CVehicle* vehicle);
    // A headlight pool: always in the highest zoom views and in cutscenes, else within 27 units
    // and not more than behindLimit behind the camera.
    static void StoreCarLightShadow(CVehicle* vehicle, int32_t light, kit::Texture* texture, const CVector& position,
                                    float frontX, float frontY, float sideX, float sideY, uint8_t red, uint8_t green,
                                    uint8_t blue, float behindLimit);
    // StorePedShadow for a visible ped on foot (or getting into or out of a vehicle, states 51
    // and 54) while the shadow strength is not 0.
    static void StorePedShadowIfVisible(CPed* ped, float offsetX, float offsetY, float frontX, float frontY,
                                        float sideX, float sideY);
    // The blob under a ped, within 13 units of the camera, when it is the player or in view.
    static void StorePedShadow(CEntity* entity, float offsetX, float offsetY, float frontX, float frontY, float sideX,
                               float sideY);
    // The shadow a pole (a lamp post) throws away from the sun, while it stands.
    static void StoreShadowForPole(CEntity* entity, float offsetX, float offsetY, float offsetZ, float length,
                                   float width, int32_t slot);
    // Trees throw no shadow.
    static void StoreShadowForTree(CEntity* entity);
    // The axes a shadow is cast along for a light from direction (x, y, z) with L = |(x, y)|:
    // front -(x, y) (1 + L) / L / 2, side (-y / L, x / L) / 2, offset -(x, y) / 2. Straight
    // overhead (L = 0) it gives the shape the axes tend to: front (0, -0.5), side (-0.5, 0),
    // offset 0.
    static void CalcShadowAxes(float x, float y, float z, float& frontX, float& frontY, float& sideX, float& sideY,
                               float& offsetX, float& offsetY);
    // The player's (or the player's vehicle's) shadows away from this frame's point lights that
    // cast them; the pre-draw pass.
    static void CastPlayerShadowsFromPointLights();

    // ---- the frame --------------------------------------------------------------------------------
    // Frees the static shadows not refreshed since the last update (keepBriefly: after 5000 ms).
    static void UpdateStaticShadows();
    // Ages the permanent shadows into the static ones; frees those whose life is over.
    static void UpdatePermanentShadows();
    // Frees every permanent shadow.
    static void ClearPermanentShadows();
    // Draws the static shadows from their polygons; effects pass.
    static void RenderStaticShadows();
    // Projects and draws the frame's shadows, then empties the queue; effects pass.
    static void RenderFrameShadows();

    // The number of polygons of a static shadow record.
    static int CountPolygons(const CStaticShadow& shadow);

private:
    static void FreePolygons(CStaticShadow& shadow);
};
