// The cars of the tests whose cars blow up, burn or fire: the damage test cars with the
// statistics, the kill frenzy, the fires, the explosions and the particles started, and stopped
// again after the test.
#pragma once

#include "gameplay/Explosion.h"
#include "gameplay/Fires.h"
#include "gameplay/KillFrenzy.h"
#include "gameplay/Stats.h"
#include "render/Particle.h"
#include "vehicles/DamageCar.h"

namespace test {

class ExplodingCar : public DamageCar
{
protected:
    void SetUp() override
    {
        DamageCar::SetUp();
        if (HasFatalFailure())
            return;
        CStats::Init();
        CKillFrenzy::Init();
        CFires::Init();
        CExplosion::Initialise();
        CParticle::Initialise();
    }
    void TearDown() override
    {
        CParticle::Shutdown();
        CExplosion::Shutdown();
        CFires::Shutdown();
        CKillFrenzy::Shutdown();
        CStats::Shutdown();
        DamageCar::TearDown();
    }

    // The live particles of the type.
    static int Particles(int32_t type)
    {
        int n = 0;
        for (CParticle* p = CParticle::FirstOfType(type); p; p = p->next)
            n++;
        return n;
    }
};

}  // namespace test
