// The breakable glass, the sign boards and the litter on the null render device among blocks of
// the effects' test models.
//
// BM_StreetEffectsFrame runs game frames of the three (updates, then drawing) with 45 falling
// shards of two broken windows, a cracked window, the 11 boards and the clocks in view and all 64
// sheets of litter lying or flying around the camera, and counts the heap allocations of ten
// frames with a counting allocator: `allocations_a_frame` must be 0.
//
// BM_LitterUpdate runs 200 litter updates (scattering, flights, a strong wind picking a sheet every
// frame, recycling) timed by the thread's processor time with 500 and with 1000 blocks standing
// in sectors away from the camera's, in turn (the order swapped every iteration). It reports the
// time with 1000 over the time with 500 as `elsewhere_1000_over_500`, with `within_10_percent`
// 1 when they differ by less than 10%: the update looks only at the ground around the camera.
#include <benchmark/benchmark.h>

#include <vector>

#include "camera/Camera.h"
#include "core/Timer.h"
#include "loading/WellKnownModels.h"
#include "render/BreakableGlass.h"
#include "render/Litter.h"
#include "render/SignBoards.h"
#include "render/Weather.h"
#include "world/Object.h"

#include "CountingAllocator.h"
#include "EffectsScene.h"

namespace {

constexpr int kElsewhere = 500;

class Scene : public bench::EffectsScene
{
public:
    static Scene& Get()
    {
        static Scene scene;
        return scene;
    }

    // Two windows broken anew into 45 shards (all the panes there are), one cracked window listed.
    void BreakWindows()
    {
        CBreakableGlass::Init();
        for (CObject* window : mBroken) {
            window->objectFlags = 0;
            window->matrix.GetPosition().z = 2.0f;
            CBreakableGlass::BreakWindow(window, 1000.0f, CVector(0.0f, 0.05f, 0.0f), CVector(0.0f, 12.0f, 2.0f),
                                         false);
        }
    }

    CObject* cracked = nullptr;

private:
    Scene()
    {
        if (!Start(CVector(0.0f, 0.0f, 0.0f), test::kEffectsGridModel))
            return;
        // Ground around the camera for the litter's ring.
        for (int row = -1; row <= 1; ++row)
            for (int column = -1; column <= 1; ++column)
                Place(CVector(40.0f * float(column), 40.0f * float(row), 0.0f), test::kEffectsGridModel);
        TheCamera.matrix.GetPosition() = CVector(0.0f, 0.0f, 3.0f);
        CWellKnownModels::Init();
        CWellKnownModels::MatchName("glassfx1", test::kEffectsWindowModel);
        CTimer::timeInMilliseconds = 100000;
        for (int i = 0; i < 3; ++i) {
            CObject* window = new CObject();
            window->AssignModelOnly(test::kEffectsWindowModel);
            window->matrix.SetTranslate(-4.0f + 4.0f * float(i), 12.0f, 2.0f);
            (i < 2 ? mBroken.push_back(window) : void(cracked = window));
        }
        cracked->objectFlags |= CObject::kGlassCracked;
        CSignBoards::Init();
        for (int i = 0; i < CSignBoards::kNumBoards; ++i)
            CSignBoards::boards[i].position = CVector(-15.0f + 3.0f * float(i), 40.0f, float(i % 3));
        for (CTowerClock& clock : CSignBoards::towerClocks)
            clock.position = CVector(-5.0f, 30.0f, 5.0f);
        for (CDigitalClock& clock : CSignBoards::digitalClocks)
            clock.position = CVector(5.0f, 30.0f, 2.0f);
        CLitter::Init();
        CWeather::wind = 0.8f;
        AddElsewhere(kElsewhere);
        mReady = true;
    }

    std::vector<CObject*> mBroken;
};

// One game frame of the three: the updates of game processing, then the effects pass's drawing.
void StreetFrame(Scene& scene)
{
    CTimer::timeInMilliseconds += 20;
    ++CTimer::frameCounter;
    CBreakableGlass::Update();
    CSignBoards::Update();
    CLitter::Update();
    CBreakableGlass::AddWindowToDraw(scene.cracked);
    CBreakableGlass::Render();
    CLitter::Render();
    CSignBoards::Render();
}

void BM_StreetEffectsFrame(benchmark::State& state)
{
    Scene& scene = Scene::Get();
    if (!scene.Ready()) {
        state.SkipWithError("no null render device or street effects set-up");
        return;
    }
    for (int warm = 0; warm < 100; ++warm)  // every sheet scattered, every board lit
        StreetFrame(scene);
    int frames = 0;
    for (auto _ : state) {
        if (frames++ % 20 == 0) {
            state.PauseTiming();
            scene.BreakWindows();
            state.ResumeTiming();
        }
        StreetFrame(scene);
    }
    scene.BreakWindows();
    int panes = 0;
    for (const CFallingGlassPane& pane : CBreakableGlass::panes)
        panes += pane.inUse;
    state.counters["panes"] = panes;
    gAllocations = 0;
    gCounting = true;
    for (int i = 0; i < 10; ++i)
        StreetFrame(scene);
    gCounting = false;
    state.counters["allocations_a_frame"] = double(gAllocations) / 10.0;
    if (gAllocations != 0)
        state.SkipWithError("a frame allocated");
}
BENCHMARK(BM_StreetEffectsFrame)->Unit(benchmark::kMicrosecond);

void BM_LitterUpdate(benchmark::State& state)
{
    Scene& scene = Scene::Get();
    if (!scene.Ready()) {
        state.SkipWithError("no null render device or street effects set-up");
        return;
    }
    const auto updates = [] {
        for (int frame = 0; frame < 200; ++frame) {
            CTimer::timeInMilliseconds += 20;
            ++CTimer::frameCounter;
            CLitter::Update();
        }
    };
    updates();
    scene.TimeAgainstTwiceElsewhere(state, updates);
}
BENCHMARK(BM_LitterUpdate)->Unit(benchmark::kMillisecond)->Iterations(20)->Repetitions(5);

}  // namespace
