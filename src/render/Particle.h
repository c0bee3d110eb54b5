// CParticle: the particle system (1000 particles of the types of "PARTICLE.CFG"), and the tables
// of sines, cosines and spread factors that the other effects share.
//
// So far the particles are kept but not moved, aged or drawn, and no type file is read: an
// emitted particle takes what the caller passes and the rest as an unread (zero) type gives it,
// and it stays in its type's list until the type's particles are removed or the pool is reset.
#pragma once

#include <cstdint>

#include "core/RGBA.h"
#include "core/Vector.h"

class CEntity;
namespace kit {
struct Raster;
}

class CParticle
{
public:
    static constexpr int kTableSize = 1024;      // steps of a full turn in SinTable and CosTable
    static constexpr int kSpreadTableSize = 20;  // entries of SpreadTable
    static constexpr int kPoolSize = 1000;
    static constexpr int kTypeCount = 68;  // particle types 0..67, the lines of "PARTICLE.CFG"

    // ---- one particle -----------------------------------------------------------------------
    CVector position;        // world position; pixels for the types drawn on the screen
    CVector velocity;        // units per time step
    uint32_t deathTime = 0;  // game time (ms) after which it dies
    float size = 0.2f;
    int16_t frame = 0;
    int16_t spinSpeed = 0;  // degrees a frame
    int16_t rotation = 0;   // degrees, 0..359
    CRGBA colour;
    CParticle* next = nullptr;  // next in the free list or in its type's list

    // Sine and cosine of i * 360 / 1024 degrees, i = 0..1023; built by Initialise.
    static float SinTable[kTableSize];
    static float CosTable[kTableSize];
    // -1.0, -0.9, ..., 0.9 by repeated single-precision additions of 0.1 (so the eleventh entry is
    // a tiny positive number, not 0); built by Initialise.
    static float SpreadTable[kSpreadTableSize];
    // The texture the rain streaks are drawn with; null while the particle textures are not read.
    static kit::Raster* rainStreakRaster;

    // Sets up the particle pool, the emitter objects, the shared tables and the particle textures;
    // level load.
    static void Initialise();
    // Puts every particle back on the free list; re-initialise and saved-game load.
    static void ResetPool();
    // Releases the particle textures and empties the pool; game shutdown.
    static void Shutdown();
    // Per-frame update; the emitter objects, then every live particle.
    static void Update();
    // Draws it; every live particle; effects pass.
    static void Render();

    // ---- emission ---------------------------------------------------------------------------
    // A new particle of the type (0..67) at the position with the velocity; a size, colour (alpha
    // 0: the type's own), spin, start frame and life (ms) of 0 are the type's own. Null, and
    // nothing made, while the game is paused, for the thinned types on odd frames, for a type
    // outside 0..67 or when the pool is used up.
    static CParticle* Emit(int32_t type, const CVector& position, const CVector& velocity, CEntity* entity = nullptr,
                           float size = 0.0f, const CRGBA& colour = CRGBA(), int32_t spin = 0, int32_t rotation = 0,
                           int32_t startFrame = 0, int32_t life = 0);
    // Emit in the type's own colour.
    static CParticle* EmitWithDefaultColour(int32_t type, const CVector& position, const CVector& velocity,
                                            CEntity* entity = nullptr, float size = 0.0f, int32_t spin = 0,
                                            int32_t rotation = 0, int32_t startFrame = 0, int32_t life = 0);
    // Every live particle of the type goes back to the free list.
    static void RemoveAllOfType(int32_t type);
    // The newest live particle of the type (the others follow through `next`), or null.
    static CParticle* FirstOfType(int32_t type);

private:
    static CParticle sPool[kPoolSize];
    static CParticle* sFree;
    static CParticle* sActive[kTypeCount];
};
