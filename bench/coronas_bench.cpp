// Coronas on the null render device among buildings of the effects' test models.
//
// BM_LineOfSightCoronas registers 56 coronas that test their line to the camera, 80 ahead of it,
// then runs the coronas' update and drawing, 50 frames at a time timed by the thread's processor
// time, with 500 and with 1000 other blocks standing elsewhere, in turn (the other 500 are added
// and taken away between the timings, the order swapped every iteration). It reports the time
// with 1000 over the time with 500 as `elsewhere_1000_over_500` (1.0: the frames do not grow with
// what stands elsewhere; `within_10_percent` says whether it changed by less than 10%), and the
// time with twice the blocks under the sight lines as `along_20_over_10` (above 1: the tests grow
// with the buildings the lines pass over).
//
// BM_CoronaFrame runs such frames with the sun's coronas, trails and wet-road reflections as well
// and counts the heap allocations of ten of them with a counting allocator: `allocations_a_frame`
// must be 0.
#include <benchmark/benchmark.h>

#include <vector>

#include "core/Timer.h"
#include "render/Coronas.h"
#include "render/TimeCycle.h"
#include "render/Weather.h"

#include "CountingAllocator.h"
#include "EffectsScene.h"

namespace {

constexpr int kAlong = 10;
constexpr int kElsewhere = 500;

// The effects' scene with the coronas started; the blocks near them are grid blocks below the
// sight lines (their floors under the lines, which pass clear).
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
        if (!Start(CVector(0.0f, 40.0f, -5.0f), test::kEffectsGridModel))
            return;
        CTimer::timeInMilliseconds = 100000;
        CCoronas::Init();
        AddNear(kAlong);
        AddElsewhere(kElsewhere);
        mReady = true;
    }
};

// The 56 coronas registered, updated and drawn: one game frame of them.
void CoronaFrame(bool trails = false)
{
    for (int i = 0; i < CCoronas::kMaxCoronas; ++i)
        CCoronas::Register(EffectId(100 + i), 255, 220, 180, 255, CVector(-27.5f + float(i), 80.0f, 0.0f), 1.0f, 500.0f,
                           1, 0, 1, 1, trails ? 1 : 0, 0.0f);
    CTimer::timeInMilliseconds += 20;
    ++CTimer::frameCounter;
    CCoronas::Update();
    CCoronas::RenderReflections();
    CCoronas::Render();
}

void BM_LineOfSightCoronas(benchmark::State& state)
{
    Scene& scene = Scene::Get();
    if (!scene.Ready()) {
        state.SkipWithError("no null render device or corona set-up");
        return;
    }
    const auto frames = [] {
        for (int frame = 0; frame < 50; ++frame)
            CoronaFrame();
    };
    frames();  // every corona registered and lit
    const double sparse = scene.TimeAgainstTwiceElsewhere(state, frames);
    // The same frames with twice the blocks under the sight lines, for comparison.
    double doubled = 0.0;
    scene.AddNear(kAlong);
    for (int i = 0; i < 5; ++i)
        doubled += bench::Seconds(frames);
    scene.RemoveNear(kAlong);
    state.counters["along_20_over_10"] = doubled / 5.0 / (sparse / double(state.iterations()));
}
BENCHMARK(BM_LineOfSightCoronas)->Unit(benchmark::kMillisecond)->Iterations(20)->Repetitions(5);

void BM_CoronaFrame(benchmark::State& state)
{
    if (!Scene::Get().Ready()) {
        state.SkipWithError("no null render device or corona set-up");
        return;
    }
    CWeather::wetRoads = 1.0f;
    CTimeCycle::sunDirections[CTimeCycle::sunIndex] = CVector(0.0f, 0.95f, 0.3f);
    const auto frame = [] {
        CCoronas::RegisterSun();
        CoronaFrame(true);
    };
    for (int warm = 0; warm < 5; ++warm)
        frame();
    for (auto _ : state)
        frame();
    gAllocations = 0;
    gCounting = true;
    for (int i = 0; i < 10; ++i)
        frame();
    gCounting = false;
    state.counters["allocations_a_frame"] = double(gAllocations) / 10.0;
    CWeather::wetRoads = 0.0f;
    if (gAllocations != 0)
        state.SkipWithError("a frame allocated");
}
BENCHMARK(BM_CoronaFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
