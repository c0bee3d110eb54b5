// Two costs of the peds' walk: going round a parked car, and the water step of peds on land.
//
// BM_WalkAroundObstacleFarCars times, in every iteration, 50 walks round a parked car (each with
// its corner choice made afresh, so that the four corner probes run; other cars stand at two of
// its corners) by a ped behind it, once with 500 more cars far away in sectors of their own out of
// the world (the baseline) and once with them in, in turn with the order swapped from one
// iteration to the next; the far cars leave and come back untimed. A probe visits only the
// sectors it touches, so the far cars must cost nothing: `walk_ratio` is with over without (the
// goal is below 1.1), `within_10_percent` says whether it was, `allocations_per_walk` counts the
// heap allocations of the timed walks (the goal is 0) and `mean_corner` is the mean corner chosen
// (0.5: every walk wanting to pass on the blocked side chose corner 1).
//
// BM_ProcessWaterOnLand times the water step of 140 peds standing on land beside a stretch of
// water, the shared splash timers set and passed each frame so that the ripple and foam checks
// run too, and reports `allocations_per_frame` over the timed frames (the goal is 0) and
// `frame_us`, the mean time of one frame's 140 steps. Times are the benchmark thread's processor
// time: the machine is shared.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "CountingAllocator.h"
#include "FixturePeds.h"
#include "OwnCars.h"
#include "PhysicsRun.h"
#include "ProcessTime.h"
#include "core/Timer.h"
#include "loading/ModelInfoStore.h"
#include "peds/Ped.h"
#include "render/ParticleEmitter.h"
#include "render/WaterLevels.h"
#include "support/WaterLevelsWriter.h"
#include "vehicles/Car.h"
#include "vehicles/HandlingTable.h"
#include "vehicles/Traffic.h"
#include "world/ColModel.h"
#include "world/CollisionPrimitives.h"
#include "world/World.h"

namespace {

constexpr int32_t kPedModel = 921;
constexpr int32_t kCarModel = 922;
constexpr int32_t kHandlingIndex = 4;
constexpr int kFarCars = 500;
constexpr int kWalksPerRun = 50;
constexpr int kLandPeds = 140;

CCar* MakeCar(float x, float y)
{
    CCar* car = bench::NewOwnCar(kCarModel, VEHICLE_CREATION_TRAFFIC);
    car->matrix.SetRotateZ(0.0f);
    car->matrix.position = CVector(x, y, 1.0f);
    car->status = STATUS_ABANDONED;
    return car;
}

void BM_WalkAroundObstacleFarCars(benchmark::State& state)
{
    bench::PhysicsRun run(state);
    if (!run.Started())
        return;
    CTraffic::Init();
    CHandlingTable::Init();
    CCar::Init();
    CPed::Initialise();
    bench::DeclareOwnCarModel(kCarModel, kHandlingIndex);
    // The car's body as one collision box, for the corner probes to touch.
    CColModel* body = CModelInfoStore::GetModelInfo(kCarModel)->colModel;
    body->boxes = new CCollisionBox[1];
    body->boxes[0].Set(body->boundingBox.min, body->boundingBox.max, 0, 0);
    body->numBoxes = 1;
    if (!bench::LoadFixturePedModel(kPedModel, "walker")) {
        state.SkipWithError("the ped model did not load");
        return;
    }
    CTimer::timeInMilliseconds = 100000;

    // The parked car at the origin, another beside its rear-right corner and one alongside it;
    // the far cars in a block of sectors 1200 away.
    std::vector<CCar*> near = {MakeCar(0.0f, 0.0f), MakeCar(2.2f, -3.5f), MakeCar(-3.5f, 0.0f)};
    std::vector<CCar*> far;
    for (int i = 0; i < kFarCars; i++)
        far.push_back(MakeCar(1200.0f + 7.0f * float(i % 25), 1200.0f + 7.0f * float(i / 25)));
    for (CCar* car : near)
        CWorld::AddEntity(car);
    for (CCar* car : far)
        CWorld::AddEntity(car);
    CPed* ped = bench::NewFixturePed(kPedModel, 0.0f, -3.85f);
    if (!ped) {
        state.SkipWithError("no ped record");
        return;
    }
    ped->m_nGait = GAIT_WALK;

    double seconds[2] = {};  // [far cars in]
    long walks = 0;
    float corners = 0.0f;
    gAllocations = 0;
    bench::RunWithAndWithoutCars(state, far, [&](bool withFar) {
        gCounting = true;
        const double start = bench::ThreadSeconds();
        for (int i = 0; i < kWalksPerRun; i++) {
            ped->m_nObstacleTime = 0;
            ped->m_fWantedHeading = (i & 1) ? 0.3f : -0.3f;
            ped->WalkAroundObstacle(near[0]);
            corners += float(ped->m_nDetourCorner);
        }
        seconds[withFar] += bench::ThreadSeconds() - start;
        gCounting = false;
        walks += kWalksPerRun;
        return true;
    });
    benchmark::DoNotOptimize(corners);
    const double ratio = bench::ReportWithAndWithout(state, "walk", seconds);
    if (ratio > 0.0) {
        state.counters["within_10_percent"] = ratio < 1.1 ? 1.0 : 0.0;
        state.counters["allocations_per_walk"] = double(gAllocations.load()) / double(walks);
        state.counters["mean_corner"] = corners / float(walks);
    }
    delete ped;
    for (CCar* car : near)
        bench::DeleteOwnCar(car);
    for (CCar* car : far)
        bench::DeleteOwnCar(car);
    CPed::Shutdown();
    CCar::Shutdown();
    CHandlingTable::Init();
    CTraffic::Init();
}
BENCHMARK(BM_WalkAroundObstacleFarCars)->Unit(benchmark::kMicrosecond)->Iterations(1000)->Repetitions(5);

void BM_ProcessWaterOnLand(benchmark::State& state)
{
    bench::PhysicsRun run(state);
    if (!run.Started())
        return;
    CPed::Initialise();
    if (!bench::LoadFixturePedModel(kPedModel, "walker")) {
        state.SkipWithError("the ped model did not load");
        return;
    }
    // Water west of x 0; the peds stand east of it.
    test::WaterLevelsWriter water;
    water.numHeights = 1;
    water.heights[0] = 0.0f;
    water.Fill(-2048.0f, -2048.0f, 0.0f, 2048.0f, 0);
    run.Folder().WriteFile("DATA/waterpro.dat", water.Bytes());
    CWaterLevels::Initialise();
    CParticleEmitter::Init();
    CTimer::timeInMilliseconds = 100000;
    CTimer::timeStep = 1.0f;

    // A ped falling into the water starts the timers once (and leaves the pool to the 140), so
    // that every frame finds them set and passed.
    if (CPed* swimmer = bench::NewFixturePed(kPedModel, -5.0f, 0.0f)) {
        swimmer->matrix.SetTranslate(-5.0f, 0.0f, 0.2f);
        swimmer->moveSpeed = CVector(0.0f, 0.0f, -0.3f);
        swimmer->ProcessWater();
        delete swimmer;
    }
    const bool timersSet = CPed::GetRippleTime() != 0 && CPed::GetFoamTime() != 0;
    std::vector<CPed*> peds;
    for (int i = 0; i < kLandPeds; i++) {
        CPed* ped = bench::NewFixturePed(kPedModel, 5.0f + 2.0f * float(i % 14), -10.0f + 2.0f * float(i / 14));
        if (!ped) {
            state.SkipWithError("the ped pool gave fewer records than asked for");
            break;
        }
        peds.push_back(ped);
    }
    CTimer::timeInMilliseconds += 1000;

    double seconds = 0.0;
    long frames = 0;
    gAllocations = 0;
    for (auto _ : state) {
        if (peds.size() != size_t(kLandPeds))
            break;
        gCounting = true;
        const double start = bench::ThreadSeconds();
        for (CPed* ped : peds)
            ped->ProcessWater();
        seconds += bench::ThreadSeconds() - start;
        gCounting = false;
        frames++;
    }
    if (frames > 0) {
        state.counters["frame_us"] = seconds * 1e6 / double(frames);
        state.counters["allocations_per_frame"] = double(gAllocations.load()) / double(frames);
        state.counters["timers_still_set"] = CPed::GetRippleTime() != 0 && CPed::GetFoamTime() != 0 ? 1.0 : 0.0;
        state.counters["timers_were_set"] = timersSet ? 1.0 : 0.0;
    }
    for (CPed* ped : peds)
        delete ped;
    CParticleEmitter::Shutdown();
    CWaterLevels::Shutdown();
    CPed::Shutdown();
}
BENCHMARK(BM_ProcessWaterOnLand)->Unit(benchmark::kMicrosecond)->Iterations(2000)->Repetitions(5);

}  // namespace
