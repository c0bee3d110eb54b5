// Shadows on the null render device over buildings of the effects' test models.
//
// BM_FrameShadowProjection projects and draws ten frame shadows over the ten floor blocks in the
// sector under them, with 500 and with 1000 other blocks standing elsewhere, in turn (the other 500
// are added and taken away between the timings, the order swapped every iteration), and reports the
// time with 1000 over the time with 500 as `elsewhere_1000_over_500` (1.0: the projection does not
// grow with what stands elsewhere; `within_10_percent` says whether it changed by less than 10%),
// and the time with twice the blocks under the shadows as `under_20_over_10` (about 2: it grows
// with the blocks it falls on).
//
// BM_StaticShadowRefreshOverProjection stores a static shadow again where it is (a refresh) and
// moved by 0.1 (a new projection) in turn, and reports the refresh's time over the projection's
// as `refresh_over_projection` (`under_a_tenth` says whether it is below 0.1).
//
// BM_ShadowFrame runs a frame of every store, both updates and both drawings, and counts the heap
// allocations of such frames with a counting allocator: `allocations_a_frame` must be 0.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "camera/Camera.h"
#include "core/FileAccess.h"
#include "core/Timer.h"
#include "loading/TexDictionaryStore.h"
#include "platform/kit/Camera.h"
#include "platform/kit/Kit.h"
#include "platform/kit/null/NullDevice.h"
#include "platform/os/Files.h"
#include "platform/os/Os.h"
#include "render/Shadows.h"
#include "render/TimeCycle.h"
#include "support/EffectsModels.h"
#include "support/KitOnWindow.h"
#include "support/ParticleTextures.h"
#include "support/ScreenCamera.h"
#include "support/TempFolder.h"
#include "support/WorldScope.h"
#include "world/Building.h"
#include "world/World.h"

#include "CountingAllocator.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 448;
constexpr int kUnderShadow = 10;
constexpr int kElsewhere = 500;

// The null device with a camera update open (counting its draws only), the world's stores with the
// effects' models and the shadows started.
class Scene
{
public:
    static Scene& Get()
    {
        static Scene scene;
        return scene;
    }

    bool Ready() const { return mReady; }

    // Blocks standing in sectors far from the shadows: `count` more at the next free places.
    void AddElsewhere(int count)
    {
        for (int i = 0; i < count; ++i) {
            const int n = int(mElsewhere.size());
            mElsewhere.push_back(Place(CVector(400.0f + 50.0f * float(n % 30), -800.0f + 50.0f * float(n / 30), 0.0f)));
        }
    }
    void RemoveElsewhere(int count) { Remove(mElsewhere, count); }
    // Blocks under the shadows, each a little lower than the last.
    void AddUnder(int count)
    {
        for (int i = 0; i < count; ++i)
            mUnder.push_back(Place(CVector(0.0f, 20.0f, -3.0f - 0.2f * float(mUnder.size()))));
    }
    void RemoveUnder(int count) { Remove(mUnder, count); }

private:
    Scene()
    {
        // The game camera stands at the origin looking along +y.
        if (!test::StartNullScreenAlongY(kWidth, kHeight, mWindow, mCamera))
            return;
        if (!os::SetCurrentFolder(mFolder.Path().c_str()))
            return;
        CFileAccess::Initialise();
        test::StartWorldStores();
        if (test::MakeParticleDictionary() < 0 || !test::DeclareEffectsModels(mFolder))
            return;
        CTimer::Initialise();
        CShadows::Init();
        CTimeCycle::shadowStrength = 200;
        // The blocks under the shadows, all in sector (50, 50), and those elsewhere.
        AddUnder(kUnderShadow);
        AddElsewhere(kElsewhere);
        kit::SetNullDeviceKeepsRecords(false);
        mReady = true;
    }

    static CBuilding* Place(const CVector& at)
    {
        CBuilding* building = new CBuilding();
        building->AssignModelOnly(test::kEffectsFloorModel);
        building->matrix.SetRotateZ(0.0f);
        building->matrix.GetPosition() = at;
        CWorld::AddEntity(building);
        return building;
    }

    static void Remove(std::vector<CBuilding*>& buildings, int count)
    {
        for (int i = 0; i < count && !buildings.empty(); ++i) {
            CBuilding* building = buildings.back();
            buildings.pop_back();
            CWorld::RemoveEntity(building);
            delete building;
        }
    }

    bool mReady = false;
    os::Window* mWindow = nullptr;
    kit::Camera* mCamera = nullptr;
    test::TempFolder mFolder;
    std::vector<CBuilding*> mUnder;
    std::vector<CBuilding*> mElsewhere;
};

// Ten frame shadows over the floor blocks, projected and drawn.
void FrameShadows()
{
    for (int i = 0; i < 10; ++i)
        CShadows::StoreFrameShadow(SHADOWTYPE_DARK, CShadows::carTexture, CVector(-4.5f + float(i), 20.0f, -1.0f), 0.0f,
                                   2.0f, 1.5f, 0.0f, 150, 0, 0, 0, 5.0f, 0, 1.0f);
    CShadows::RenderFrameShadows();
}

using Clock = std::chrono::steady_clock;

template <class Work> double Seconds(Work&& work)
{
    const auto start = Clock::now();
    work();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void BM_FrameShadowProjection(benchmark::State& state)
{
    Scene& scene = Scene::Get();
    if (!scene.Ready()) {
        state.SkipWithError("no null render device or shadow set-up");
        return;
    }
    const auto frames = [] {
        for (int frame = 0; frame < 20; ++frame)
            FrameShadows();
    };
    double sparse = 0.0, crowded = 0.0;
    bool sparseFirst = true;
    for (auto _ : state) {
        if (sparseFirst) {
            sparse += Seconds(frames);
            scene.AddElsewhere(kElsewhere);
            crowded += Seconds(frames);
            scene.RemoveElsewhere(kElsewhere);
        } else {
            scene.AddElsewhere(kElsewhere);
            crowded += Seconds(frames);
            scene.RemoveElsewhere(kElsewhere);
            sparse += Seconds(frames);
        }
        sparseFirst = !sparseFirst;
    }
    // The same frames with twice the blocks under the shadows, for comparison.
    double doubled = 0.0;
    scene.AddUnder(kUnderShadow);
    for (int i = 0; i < 5; ++i)
        doubled += Seconds(frames);
    scene.RemoveUnder(kUnderShadow);
    const double ratio = crowded / sparse;
    state.counters["elsewhere_1000_over_500"] = ratio;
    state.counters["within_10_percent"] = ratio <= 1.1 && ratio >= 1.0 / 1.1 ? 1.0 : 0.0;
    state.counters["under_20_over_10"] = doubled / 5.0 / (sparse / double(state.iterations()));
}
BENCHMARK(BM_FrameShadowProjection)->Unit(benchmark::kMillisecond)->Iterations(20)->Repetitions(5);

void BM_StaticShadowRefreshOverProjection(benchmark::State& state)
{
    if (!Scene::Get().Ready()) {
        state.SkipWithError("no null render device or shadow set-up");
        return;
    }
    const CVector at(0.0f, 20.0f, -1.0f);
    bool moved = false;
    const auto store = [&](const CVector& position) {
        CShadows::StoreStaticShadow(1, SHADOWTYPE_DARK, CShadows::poleTexture, position, 0.0f, 3.0f, 3.0f, 0.0f, 150, 0,
                                    0, 0, 5.0f, 1.0f, 40.0f, false, 0.0f);
    };
    const auto refreshes = [&] {
        const CVector here = moved ? at + CVector(0.1f, 0.0f, 0.0f) : at;
        for (int i = 0; i < 200; ++i)
            store(here);
    };
    const auto projections = [&] {
        for (int i = 0; i < 200; ++i) {
            moved = !moved;
            store(moved ? at + CVector(0.1f, 0.0f, 0.0f) : at);
        }
    };
    store(at);
    double refreshing = 0.0, projecting = 0.0;
    bool refreshFirst = true;
    for (auto _ : state) {
        if (refreshFirst) {
            refreshing += Seconds(refreshes);
            projecting += Seconds(projections);
        } else {
            projecting += Seconds(projections);
            refreshing += Seconds(refreshes);
        }
        refreshFirst = !refreshFirst;
    }
    CShadows::UpdateStaticShadows();
    CShadows::UpdateStaticShadows();
    const double ratio = refreshing / projecting;
    state.counters["refresh_over_projection"] = ratio;
    state.counters["under_a_tenth"] = ratio < 0.1 ? 1.0 : 0.0;
}
BENCHMARK(BM_StaticShadowRefreshOverProjection)->Unit(benchmark::kMillisecond)->Iterations(50)->Repetitions(5);

// A frame of every store: frame shadows, static shadows refreshed where they are, the permanent
// shadows fed in, both updates and both drawings.
void ShadowFrame()
{
    CTimer::timeInMilliseconds += 20;
    CShadows::UpdateStaticShadows();
    CShadows::UpdatePermanentShadows();
    for (int i = 0; i < 5; ++i)
        CShadows::StoreStaticShadow(EffectId(10 + i), SHADOWTYPE_DARK, CShadows::poleTexture,
                                    CVector(-4.0f + 2.0f * float(i), 25.0f, -1.0f), 0.0f, 1.0f, 1.0f, 0.0f, 150, 0, 0,
                                    0, 5.0f, 1.0f, 40.0f, false, 0.0f);
    CShadows::RenderStaticShadows();
    FrameShadows();
}

void BM_ShadowFrame(benchmark::State& state)
{
    if (!Scene::Get().Ready()) {
        state.SkipWithError("no null render device or shadow set-up");
        return;
    }
    for (int i = 0; i < 5; ++i)
        CShadows::AddPermanentShadow(SHADOWTYPE_DARK, CShadows::bloodPoolTexture,
                                     CVector(float(i) - 2.0f, 15.0f, -1.0f), 0.5f, 0.0f, 0.0f, -0.5f, 200, 120, 0, 0,
                                     4.0f, 100000000);
    for (int warm = 0; warm < 5; ++warm)
        ShadowFrame();
    for (auto _ : state)
        ShadowFrame();
    gAllocations = 0;
    gCounting = true;
    for (int frame = 0; frame < 10; ++frame)
        ShadowFrame();
    gCounting = false;
    state.counters["allocations_a_frame"] = double(gAllocations) / 10.0;
    CShadows::ClearPermanentShadows();
    if (gAllocations != 0)
        state.SkipWithError("a frame allocated");
}
BENCHMARK(BM_ShadowFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
