// CParticle: the particle system: a pool of 1000 particles, one list of live particles per type of
// "PARTICLE.CFG" (CParticleMgr), the emission every subsystem calls, the per-frame update that
// moves, fades, animates and retires them (some react to the ground), and their drawing as
// camera-facing sprites through CBillboards. It also builds the tables of sines, cosines and
// spread factors that the other effects share.
//
// Random numbers come from the game's generator; "r" below is one of them divided by 32768.
#pragma once

#include <cstdint>

#include "core/RGBA.h"
#include "core/Vector.h"
#include "render/ParticleMgr.h"

class CEntity;
class CMatrix;
struct CParticleTypeInfo;
namespace kit {
struct Raster;
struct Texture;
}  // namespace kit

class CParticle
{
public:
    static constexpr int kTableSize = 1024;      // steps of a full turn in SinTable and CosTable
    static constexpr int kSpreadTableSize = 20;  // entries of SpreadTable
    static constexpr int kPoolSize = 1000;
    static constexpr int kTypeCount = CParticleMgr::kNumTypes;  // types 0..67, the lines of "PARTICLE.CFG"

    // ---- one particle ---------------------------------------------------------------------------
    CVector position;        // world position; pixels in x and y for a screen-space type
    CVector velocity;        // units per time step (1/50 s)
    CVector lastScreenPos;   // screen position of the last draw (or of position - velocity); x = 0: none
    uint32_t deathTime;      // game time in ms after which it dies
    uint32_t colourFadeEnd;  // game time in ms at which the colour fade ends; 0 = no fade
    float groundLevel;       // height of the ground reactions
    CVector swirlOffset;     // the swirl offset added last frame (z always 0)
    int16_t swirlAngle;      // 1024ths of a circle
    uint16_t swirlAngleCounter;
    float swirlRadius;
    uint16_t swirlRadiusCounter;
    float size;  // half the sprite's side in world units
    float sizeChange;
    uint16_t intensityCounter;
    uint16_t alphaCounter;
    uint8_t intensity;  // what the colour is multiplied by when drawn
    uint8_t alpha;      // it dies at 0
    int16_t frame;      // current animation frame
    uint16_t frameCounter;
    int16_t spinSpeed;  // degrees a frame
    int16_t rotation;   // degrees, 0..359
    CRGBA colour;       // red, green, blue drawn; the alpha byte is not drawn
    CParticle* next;    // in the free list or in its type's list

    // ---- shared tables (built by Initialise) ---------------------------------------------------
    // Sine and cosine of i * 360 / 1024 degrees, i = 0..1023.
    static float SinTable[kTableSize];
    static float CosTable[kTableSize];
    // -1.0, -0.9, ..., 0.9 by repeated single-precision additions of 0.1 (so the eleventh entry is
    // a tiny positive number, not 0).
    static float SpreadTable[kSpreadTableSize];
    // The raster of the "pointlight" texture, for the point lights' haze; null without it.
    static kit::Raster* pointLightRaster;
    // The raster the rain streaks are drawn with ("rainsmall"); null without it.
    static kit::Raster* rainStreakRaster;

    // ---- the pool -------------------------------------------------------------------------------
    static CParticle pool[kPoolSize];
    static CParticle* freeList;  // a stack

    // ---- lifetime -------------------------------------------------------------------------------
    // Level load: the pool, the emitter objects, the tables, the textures and each type's frames;
    // traces "CParticle ready".
    static void Initialise();
    // Reads the type file again and puts all 1000 particles on the free list in array order;
    // also after a load and when a saved game is read.
    static void ResetPool();
    // Destroys the textures Initialise read, removes the "particle" dictionary and shuts the
    // emitter objects down; game shutdown.
    static void Shutdown();

    // ---- emission -------------------------------------------------------------------------------
    // A new particle of the type, or null when refused (paused, the odd frames of the heavy smoke
    // types, no free particle, out of the type's create range, no ground where the type needs
    // it, or a type outside 0..67). Zero size, spin, start frame or life take the type's; a
    // colour of alpha 0 takes the type's colour. The entity is not used.
    static CParticle* Emit(ParticleType type, const CVector& position, const CVector& velocity,
                           CEntity* entity = nullptr, float size = 0.0f, const CRGBA& colour = CRGBA(),
                           int32_t spinSpeed = 0, int32_t rotation = 0, int32_t startFrame = 0, int32_t lifeSpan = 0);
    // Emit with the colour (0, 0, 0, 0): the type's colour.
    static CParticle* EmitWithDefaultColour(ParticleType type, const CVector& position, const CVector& velocity,
                                            CEntity* entity = nullptr, float size = 0.0f, int32_t spinSpeed = 0,
                                            int32_t rotation = 0, int32_t startFrame = 0, int32_t lifeSpan = 0);

    // ---- the frame ------------------------------------------------------------------------------
    // The emitter objects, then every live particle, type by type; nothing while paused.
    static void Update();
    // Draws every live particle; effects pass.
    static void Render();

    // ---- lists ----------------------------------------------------------------------------------
    // Every live particle of the type back to the free list (nothing for a type outside 0..67).
    static void RemoveAllOfType(ParticleType type);
    // The newest live particle of the type (the others follow through `next`); null when it has
    // none or for a type outside 0..67.
    static CParticle* FirstOfType(ParticleType type);
    // Takes the particle out of its type's list (`previous` its predecessor, null when first) and
    // pushes it on the free list.
    static void Unlink(CParticle* particle, CParticle* previous, CParticleTypeInfo* info);

    // ---- patterns -------------------------------------------------------------------------------
    // A line of explosion puffs (type 35): 4 steps per unit of strength (at least 1), three puffs
    // a step, along one random direction.
    static void AddExplosionPuffLine(const CVector& start, float strength, float size);
    // Five small puffs (type 54) 1 unit behind and 0.5 above the point in the matrix's frame.
    static void AddPuffsBehindPoint(const CVector& point, const CMatrix& matrix);
    // Three explosion puffs (type 35) at the point with random velocities scaled by the speed.
    static void AddExplosionBurst(const CVector& position, float speed, float size);
};
