// CParticle: the particle system (1000 particles of the types of "PARTICLE.CFG"), and the tables
// of sines, cosines and spread factors that the other effects share.
#pragma once

class CParticle
{
public:
    static constexpr int kTableSize = 1024;      // steps of a full turn in SinTable and CosTable
    static constexpr int kSpreadTableSize = 20;  // entries of SpreadTable

    // Sine and cosine of i * 360 / 1024 degrees, i = 0..1023; built by Initialise.
    static float SinTable[kTableSize];
    static float CosTable[kTableSize];
    // -1.0, -0.9, ..., 0.9 by repeated single-precision additions of 0.1 (so the eleventh entry is
    // a tiny positive number, not 0); built by Initialise.
    static float SpreadTable[kSpreadTableSize];

    // Sets up the particle pool, the emitter objects, the shared tables and the particle textures;
    // level load.
    static void Initialise();
    // Puts every particle back on the free list; re-initialise and saved-game load.
    static void ResetPool();
    // Releases the particle textures; game shutdown.
    static void Shutdown();
    // Per-frame update; the emitter objects, then every live particle.
    static void Update();
    // Draws it; every live particle; effects pass.
    static void Render();
};
