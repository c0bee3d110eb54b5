// CParticleEmitter: the particle emitter objects placed by the map, the scripts and the game.
#pragma once

class CParticleEmitter
{
public:
    // Removes every emitter object; restart shutdown.
    static void ResetAll();
};
