// The particle system's frame on the null render device: the update and the drawing of live
// particles of a dozen types (animated, spinning, swirling, stretched, in the three blendings)
// spread in front of the camera.
//
// BM_ParticleFrame runs frames of 1000 particles with 100 active emitter objects (the pool is
// full, so what they emit is refused and the frame stays the same) and counts the heap
// allocations of a frame with a counting allocator: `allocations_a_frame` must be 0.
//
// BM_ParticlesPerParticle times frames of 1000 particles against two frames of 500 in turn, the
// order swapped every iteration so that both see the same machine, and reports the time per
// particle at 1000 over that at 500 as `per_particle_1000_over_500` (1.0: the cost of a particle
// does not grow with the number alive; `within_10_percent` says whether it stayed within 10%).
#include <benchmark/benchmark.h>

#include <chrono>

#include "camera/Camera.h"
#include "core/FileAccess.h"
#include "core/Random.h"
#include "core/Timer.h"
#include "loading/TexDictionaryStore.h"
#include "platform/kit/Camera.h"
#include "platform/kit/Kit.h"
#include "platform/kit/null/NullDevice.h"
#include "platform/os/Files.h"
#include "platform/os/Os.h"
#include "render/Billboards.h"
#include "render/Particle.h"
#include "render/ParticleEmitter.h"
#include "support/KitOnWindow.h"
#include "support/ParticleConfigWriter.h"
#include "support/ParticleTextures.h"
#include "support/ScreenCamera.h"
#include "support/TempFolder.h"

#include "CountingAllocator.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 448;
constexpr int kKinds = 12;
constexpr ParticleType kTypes[kKinds] = {2, 3, 4, 5, 9, 12, 15, 23, 29, 33, 47, 66};

// Types that live for good and keep their place: every one of the frame's work but dying.
test::ParticleConfigWriter LastingTypes()
{
    test::ParticleConfigWriter file;
    for (int type = 0; type < CParticleMgr::kNumTypes; ++type) {
        test::ParticleTypeColumns t;
        t.name = "lasting" + std::to_string(type);
        t.lifeSpan = 1000000000;
        t.defaultSize = 0.3f;
        switch (type % 4) {
        case 0:
            t.flags = 0x4;
            t.lastFrame = 3;
            t.frameDelay = 2;
            t.flags |= 0x40;
            break;
        case 1:
            t.flags = 0x80;
            t.spinSpeed = 5;
            break;
        case 2:
            t.swirlRadiusStart = 0.2f;
            t.swirlAngleStep = 8;
            t.frictionCode = 96;
            break;
        default:
            t.flags = 0x8;
            t.stretch = 1.0f;
            t.colourFadeTime = 500;
            t.endRed = 10;
            break;
        }
        file.Type(t);
    }
    file.End();
    return file;
}

// The null device on a window with a camera update open (counting its draws only), a game folder
// with the type file and the "particle" dictionary.
class Scene
{
public:
    static Scene& Get()
    {
        static Scene scene;
        return scene;
    }

    bool Ready() const { return mReady; }

    // A fresh pool with `count` particles of the types in turn, in front of the camera, and
    // `emitters` emitter objects beside them.
    void Fill(int count, int emitters)
    {
        CParticle::ResetPool();
        CParticleEmitter::Init();
        SeedRandomNumber(7);
        for (int i = 0; i < count; ++i) {
            const CVector point(float(i % 40) - 20.0f, 20.0f + float(i % 37), float(i % 11) - 5.0f);
            CParticle::EmitWithDefaultColour(kTypes[i % kKinds], point, CVector(0.01f, 0.0f, 0.0f));
        }
        for (int i = 0; i < emitters; ++i)
            CParticleEmitter::AddSimple(1, CVector(float(i % 10), 30.0f, 0.0f), 0);
    }

private:
    Scene()
    {
        // The game camera stands at the origin looking along +y.
        if (!test::StartNullScreenAlongY(kWidth, kHeight, mWindow, mCamera))
            return;
        mFolder.MakeFolder("DATA");
        mFolder.WriteFile("DATA/PARTICLE.CFG", LastingTypes().Text());
        if (!os::SetCurrentFolder(mFolder.Path().c_str()))
            return;
        CFileAccess::Initialise();
        CTexDictionaryStore::Init();
        if (test::MakeParticleDictionary() < 0)
            return;
        CTimer::Initialise();
        CParticle::Initialise();
        kit::SetNullDeviceKeepsRecords(false);
        mReady = true;
    }

    bool mReady = false;
    os::Window* mWindow = nullptr;
    kit::Camera* mCamera = nullptr;
    test::TempFolder mFolder;
};

// One game frame of the particle system.
void Frame()
{
    CTimer::timeStep = 1.0f;
    CTimer::timeInMilliseconds += 20;
    ++CTimer::frameCounter;
    CParticle::Update();
    CParticle::Render();
}

int LiveParticles()
{
    int free = 0;
    for (CParticle* p = CParticle::freeList; p; p = p->next)
        ++free;
    return CParticle::kPoolSize - free;
}

void BM_ParticleFrame(benchmark::State& state)
{
    Scene& scene = Scene::Get();
    if (!scene.Ready()) {
        state.SkipWithError("no null render device or particle set-up");
        return;
    }
    scene.Fill(1000, 100);
    // Long enough for every animation frame to have been drawn once: the device takes each
    // raster's texture on when it is first drawn.
    for (int warm = 0; warm < 50; ++warm)
        Frame();
    const int drawsBefore = kit::GetNullDeviceLog().drawCalls;
    for (auto _ : state)
        Frame();
    const int draws = kit::GetNullDeviceLog().drawCalls - drawsBefore;
    gAllocations = 0;
    gCounting = true;
    for (int frame = 0; frame < 10; ++frame)
        Frame();
    gCounting = false;
    state.counters["allocations_a_frame"] = double(gAllocations) / 10.0;
    state.counters["draws_a_frame"] = double(draws) / double(state.iterations());
    state.counters["live_particles"] = double(LiveParticles());
    if (gAllocations != 0)
        state.SkipWithError("a frame allocated");
}
BENCHMARK(BM_ParticleFrame)->Unit(benchmark::kMicrosecond);

void BM_ParticlesPerParticle(benchmark::State& state)
{
    Scene& scene = Scene::Get();
    if (!scene.Ready()) {
        state.SkipWithError("no null render device or particle set-up");
        return;
    }
    using Clock = std::chrono::steady_clock;
    const auto time = [](int count, int frames) {
        Scene::Get().Fill(count, 0);
        for (int warm = 0; warm < 3; ++warm)
            Frame();
        const auto start = Clock::now();
        for (int frame = 0; frame < frames; ++frame)
            Frame();
        return std::chrono::duration<double>(Clock::now() - start).count();
    };
    double fullSeconds = 0.0, halfSeconds = 0.0;
    bool fullFirst = true;
    for (auto _ : state) {
        // As many particle updates on both sides: 1000 once, 500 twice.
        if (fullFirst) {
            fullSeconds += time(1000, 10);
            halfSeconds += time(500, 20);
        } else {
            halfSeconds += time(500, 20);
            fullSeconds += time(1000, 10);
        }
        fullFirst = !fullFirst;
    }
    const double ratio = fullSeconds / halfSeconds;
    state.counters["per_particle_1000_over_500"] = ratio;
    state.counters["within_10_percent"] = ratio <= 1.1 && ratio >= 1.0 / 1.1 ? 1.0 : 0.0;
}
BENCHMARK(BM_ParticlesPerParticle)->Unit(benchmark::kMillisecond)->Iterations(40)->Repetitions(5);

}  // namespace
