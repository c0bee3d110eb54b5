// The particle system started on the 640 x 448 screen of ScreenFixture: a game folder of its own
// whose "DATA\PARTICLE.CFG" each test writes, a "particle" dictionary holding a small texture of
// every name the particles read, the timer at 0 and the permanent shadows empty. Everything is
// shut down again after the test.
#pragma once

#include <string>
#include <vector>

#include "core/FileAccess.h"
#include "core/Random.h"
#include "core/Timer.h"
#include "loading/TexDictionaryStore.h"
#include "platform/kit/Texture.h"
#include "platform/os/Files.h"
#include "render/Particle.h"
#include "render/ParticleEmitter.h"
#include "render/ParticleMgr.h"
#include "render/ScreenFixture.h"
#include "render/Shadows.h"
#include "support/ParticleConfigWriter.h"
#include "support/ParticleTextures.h"
#include "support/TempFolder.h"

namespace test {

class ParticleFixture : public ScreenFixture
{
protected:
    // Starts the screen on the device, then the particles with `config` as the type file.
    void StartParticles(const ParticleConfigWriter& config, const char* device = "null",
                        os::BackendKind backend = os::BackendKind::Null)
    {
        Start(device, backend);
        if (HasFatalFailure())
            return;
        mFolder.MakeFolder("DATA");
        ASSERT_TRUE(os::SetCurrentFolder(mFolder.Path().c_str()));
        CFileAccess::Initialise();
        WriteConfig(config);
        CTexDictionaryStore::Init();
        ASSERT_GE(MakeParticleDictionary(), 0);
        CTimer::Initialise();
        CShadows::Init();
        SeedRandomNumber(1);
        CParticle::Initialise();
        mParticlesStarted = true;
        kit::ClearNullDeviceDraws();
    }

    void TearDown() override
    {
        if (mParticlesStarted) {
            CParticle::Shutdown();
            CShadows::Shutdown();
            CTexDictionaryStore::Shutdown();
            CTimer::Initialise();
        }
        ScreenFixture::TearDown();
    }

    void WriteConfig(const ParticleConfigWriter& config, bool crlf = false)
    {
        mFolder.WriteFile("DATA/PARTICLE.CFG", config.Text(crlf));
    }

    // The types' file read again and every particle freed.
    static void Reload() { CParticle::ResetPool(); }

    static CParticleTypeInfo& Info(ParticleType type) { return gParticleMgr.types[type]; }

    // The live particles of a type, front first.
    static std::vector<CParticle*> Live(ParticleType type)
    {
        std::vector<CParticle*> live;
        for (CParticle* p = Info(type).activeList; p; p = p->next)
            live.push_back(p);
        return live;
    }

    static int FreeCount()
    {
        int count = 0;
        for (CParticle* p = CParticle::freeList; p; p = p->next)
            ++count;
        return count;
    }

    // One game frame's worth of time: the time step, the clock and the frame counter.
    static void Step(float timeStep = 1.0f, uint32_t milliseconds = 20)
    {
        CTimer::timeStep = timeStep;
        CTimer::timeInMilliseconds += milliseconds;
        ++CTimer::frameCounter;
        CParticle::Update();
    }

    // The raster of one of the "particle" textures.
    static kit::Raster* RasterOf(const char* name)
    {
        kit::TexDictionary* dictionary = CTexDictionaryStore::GetDictionary(CTexDictionaryStore::FindSlot("particle"));
        kit::Texture* texture = dictionary ? kit::TexDictionaryFindTexture(dictionary, name) : nullptr;
        return texture ? texture->raster : nullptr;
    }

    TempFolder mFolder;
    bool mParticlesStarted = false;
};

}  // namespace test
