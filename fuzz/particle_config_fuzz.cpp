// The particle type file "DATA\PARTICLE.CFG", read into the type table as each level start reads
// it, then two particles of every type emitted in front of the camera and a few frames of their
// lives run (colour fades, jitters, spins, swirls, frames and falls all read the table).
#include "FuzzFolder.h"
#include "FuzzWorld.h"
#include "core/Random.h"
#include "core/Timer.h"
#include "render/Particle.h"
#include "render/ParticleMgr.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::GameFolder::Get().Write("DATA/PARTICLE.CFG", data, size);
    fuzz::LoaderWorld world(fuzz::Stores::World);
    CTimer::Initialise();
    SeedRandomNumber(1);
    CParticle::ResetPool();
    for (int type = 0; type < CParticleMgr::kNumTypes; ++type) {
        const auto particle = static_cast<ParticleType>(type);
        CParticle::EmitWithDefaultColour(particle, CVector(0.0f, 10.0f, 5.0f), CVector(0.1f, 0.0f, 0.2f));
        CParticle::Emit(particle, CVector(1.0f, 8.0f, 3.0f), CVector(), nullptr, 0.0f, CRGBA(10, 20, 30, 255));
    }
    for (int frame = 0; frame < 4; ++frame) {
        CTimer::timeStep = 1.0f;
        CTimer::timeInMilliseconds += 200;
        ++CTimer::frameCounter;
        CParticle::Update();
    }
    // The table read afresh on an empty pool, as the next level start reads it.
    CParticle::ResetPool();
    CTimer::Initialise();
    return 0;
}
