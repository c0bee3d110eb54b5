// CParticle: the particle system (1000 particles of the types of "PARTICLE.CFG").
#pragma once

class CParticle
{
public:
    // Sets up the particle pool, the emitter objects and the particle textures; level load.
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
