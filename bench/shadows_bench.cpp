// Shadows on the null render device over buildings of the effects' test models.
//
// BM_FrameShadowProjection projects and draws ten frame shadows over the ten floor blocks in the
// sector under them, with 500 and with 1000 other blocks standing elsewhere, in turn (the other 500
// are added and taken away between the timings, the order swapped every iteration), and reports the
// time with 1000 over the time with 500 as `elsewhere_1000_over_500` (1.0: the projection does not
// grow with what stands elsewhere; `within_10_percent` says whether it changed by less than 10%),
// and the time with twice the blocks under the shadows as `under_20_over_10` (about 2: it grows
// with the blocks it falls on). Times are the thread's processor time.
//
// BM_StaticShadowRefreshOverProjection stores a static shadow again where it is (a refresh) and
// moved by 0.1 (a new projection) in turn, and reports the refresh's time over the projection's
// as `refresh_over_projection` (`under_a_tenth` says whether it is below 0.1).
//
// BM_StaticShadowOnADryPool projects a static shadow (moved every time, so projected anew) once
// the polygon pool has run dry, with 40 and with 400 floor blocks stacked under it, in turn, and
// reports the time with 400 over the time with 40 as `under_400_over_40` (about 1: a projection
// that has no room for polygons stops rather than clipping every block beneath).
//
// BM_ShadowFrame runs a frame of every store, both updates and both drawings, and counts the heap
// allocations of such frames with a counting allocator: `allocations_a_frame` must be 0.
#include <benchmark/benchmark.h>

#include <vector>

#include "core/Timer.h"
#include "render/Shadows.h"
#include "render/TimeCycle.h"

#include "CountingAllocator.h"
#include "EffectsScene.h"

namespace {

constexpr int kUnderShadow = 10;
constexpr int kElsewhere = 500;

// The effects' scene with the shadows started; the blocks near them are the floor blocks under
// the shadows, all in sector (50, 50).
class Scene : public bench::EffectsScene
{
public:
    static Scene& Get()
    {
        static Scene scene;
        return scene;
    }

private:
    Scene()
    {
        if (!Start(CVector(0.0f, 20.0f, -3.0f), test::kEffectsFloorModel))
            return;
        CShadows::Init();
        CTimeCycle::shadowStrength = 200;
        AddNear(kUnderShadow);
        AddElsewhere(kElsewhere);
        mReady = true;
    }
};

// Ten frame shadows over the floor blocks, projected and drawn.
void FrameShadows()
{
    for (int i = 0; i < 10; ++i)
        CShadows::StoreFrameShadow(SHADOWTYPE_DARK, CShadows::carTexture, CVector(-4.5f + float(i), 20.0f, -1.0f), 0.0f,
                                   2.0f, 1.5f, 0.0f, 150, 0, 0, 0, 5.0f, 0, 1.0f);
    CShadows::RenderFrameShadows();
}

using bench::Seconds;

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
    const double sparse = scene.TimeAgainstTwiceElsewhere(state, frames);
    // The same frames with twice the blocks under the shadows, for comparison.
    double doubled = 0.0;
    scene.AddNear(kUnderShadow);
    for (int i = 0; i < 5; ++i)
        doubled += Seconds(frames);
    scene.RemoveNear(kUnderShadow);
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

void BM_StaticShadowOnADryPool(benchmark::State& state)
{
    Scene& scene = Scene::Get();
    if (!scene.Ready()) {
        state.SkipWithError("no null render device or shadow set-up");
        return;
    }
    // Shadows of their own over the floor blocks until the pool has no polygon left.
    for (EffectId id = 100; id < 164 && CShadows::freePolygons; ++id)
        CShadows::StoreStaticShadow(id, SHADOWTYPE_DARK, CShadows::poleTexture,
                                    CVector(-4.0f + 0.1f * float(id - 100), 20.0f, -1.0f), 0.0f, 3.0f, 3.0f, 0.0f, 150,
                                    0, 0, 0, 5.0f, 1.0f, 40.0f, false, 0.0f);
    if (CShadows::freePolygons) {
        state.SkipWithError("the polygon pool did not run dry");
        return;
    }
    bool moved = false;
    const auto projections = [&moved] {
        for (int i = 0; i < 50; ++i) {
            moved = !moved;
            CShadows::StoreStaticShadow(1, SHADOWTYPE_DARK, CShadows::poleTexture,
                                        CVector(moved ? 0.1f : 0.0f, 20.0f, -1.0f), 0.0f, 3.0f, 3.0f, 0.0f, 150, 0, 0, 0,
                                        250.0f, 1.0f, 40.0f, false, 0.0f);
        }
    };
    scene.AddNear(30);  // 40 under the shadow
    double few = 0.0, many = 0.0;
    bool fewFirst = true;
    for (auto _ : state) {
        for (int turn = 0; turn < 2; ++turn) {
            const bool doFew = (turn == 0) == fewFirst;
            if (!doFew)
                scene.AddNear(360);
            (doFew ? few : many) += Seconds(projections);
            if (!doFew)
                scene.RemoveNear(360);
        }
        fewFirst = !fewFirst;
    }
    scene.RemoveNear(30);
    for (int i = 0; i < 3; ++i)
        CShadows::UpdateStaticShadows();
    state.counters["under_400_over_40"] = few > 0.0 ? many / few : 0.0;
}
BENCHMARK(BM_StaticShadowOnADryPool)->Unit(benchmark::kMillisecond)->Iterations(20)->Repetitions(5);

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
