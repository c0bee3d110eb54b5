// The grid path search of a ped (CPedPath::FindPath): over an open grid and around three parked
// cars, with and without 500 more cars far away in sectors of their own, in the same run. The
// search visits only the sectors under its grid, so the far cars must cost it nothing.
//
// BM_PedPathFarTraffic times, in every iteration, the open search ((-6, 0) to (6, 4) with nothing
// near) and the search around the three cars ((-6, 0) to (6, 0)) once with the far cars out of
// the world (the baseline) and once with them in, in turn with the order swapped from one
// iteration to the next; the far cars leave and come back untimed. It reports each side's mean in
// microseconds, `open_ratio` and `cars_ratio` (with over without the far cars; the goal is below
// 1.1), `within_10_percent` saying whether both were, `allocations_per_search`, the heap
// allocations of the timed searches over their number (the goal is 0), counted by the counting
// allocator, and `open_points` and `cars_points`, the length of each path (the way round the cars
// is the longer). The vehicle pool holds 110 vehicles, so the cars are built in storage of the
// benchmark's own.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "CountingAllocator.h"
#include "OwnCars.h"
#include "PhysicsRun.h"
#include "core/Timer.h"
#include "peds/PedPath.h"
#include "vehicles/Car.h"
#include "vehicles/HandlingTable.h"
#include "vehicles/Traffic.h"
#include "world/World.h"

namespace {

constexpr int32_t kCarModel = 917;
constexpr int32_t kHandlingIndex = 3;
constexpr int kFarCars = 500;
constexpr int16_t kMaximum = 40;

CCar* MakeCar(float x, float y)
{
    CCar* car = bench::NewOwnCar(kCarModel, VEHICLE_CREATION_MISSION);
    car->matrix.SetTranslate(x, y, 0.5f);
    car->status = STATUS_ABANDONED;
    return car;
}

// One search, timed into `seconds`; its number of points, or -1 when it found no path.
int Search(const CVector& from, const CVector& to, double& seconds)
{
    using Clock = std::chrono::steady_clock;
    CVector points[kMaximum];
    int16_t count = 0;
    const auto start = Clock::now();
    const bool found = CPedPath::FindPath(false, from, to, points, &count, kMaximum);
    seconds += std::chrono::duration<double>(Clock::now() - start).count();
    benchmark::DoNotOptimize(points);
    return found ? count : -1;
}

void BM_PedPathFarTraffic(benchmark::State& state)
{
    bench::PhysicsRun run(state);
    if (!run.Started())
        return;
    CTraffic::Init();
    CHandlingTable::Init();
    CCar::Init();
    bench::DeclareOwnCarModel(kCarModel, kHandlingIndex);
    CTimer::timeInMilliseconds = 100000;

    // The three cars stand across the way at y 0, the open search runs 200 away from them; the
    // far cars fill a block of sectors 1200 away.
    const CVector openFrom(-206.0f, 0.0f, 0.0f), openTo(-194.0f, 4.0f, 0.0f);
    const CVector carsFrom(-6.0f, 0.0f, 0.0f), carsTo(6.0f, 0.0f, 0.0f);
    std::vector<CCar*> near = {MakeCar(-2.0f, 0.0f), MakeCar(1.0f, 1.0f), MakeCar(4.0f, -1.0f)};
    for (CCar* car : near)
        CWorld::AddEntity(car);
    std::vector<CCar*> far;
    for (int i = 0; i < kFarCars; i++) {
        far.push_back(MakeCar(1200.0f + 7.0f * float(i % 25), 1200.0f + 7.0f * float(i / 25)));
        CWorld::AddEntity(far.back());
    }

    double openSeconds[2] = {};  // [far cars in]
    double carsSeconds[2] = {};
    long searches = 0;
    int openPoints = 0, carsPoints = 0;
    gAllocations = 0;
    bench::RunWithAndWithoutCars(state, far, [&](bool withFar) {
        gCounting = true;
        openPoints = Search(openFrom, openTo, openSeconds[withFar]);
        carsPoints = Search(carsFrom, carsTo, carsSeconds[withFar]);
        gCounting = false;
        searches += 2;
        return openPoints >= 0 && carsPoints >= 0;  // both find their path
    });
    const double openRatio = bench::ReportWithAndWithout(state, "open", openSeconds);
    const double carsRatio = bench::ReportWithAndWithout(state, "cars", carsSeconds);
    if (openRatio > 0.0 && carsRatio > 0.0) {
        state.counters["within_10_percent"] = openRatio < 1.1 && carsRatio < 1.1 ? 1.0 : 0.0;
        state.counters["allocations_per_search"] = double(gAllocations.load()) / double(searches);
        state.counters["open_points"] = openPoints;
        state.counters["cars_points"] = carsPoints;
    }
    for (CCar* car : near)
        bench::DeleteOwnCar(car);
    for (CCar* car : far)
        bench::DeleteOwnCar(car);
    CCar::Shutdown();
    CHandlingTable::Init();
    CTraffic::Init();
}
BENCHMARK(BM_PedPathFarTraffic)->Unit(benchmark::kMicrosecond)->Iterations(2000)->Repetitions(5);

}  // namespace
