// The obstacle scans of AI cars: 30 cars in a crowd about the origin with a few lamp posts among
// them, with and without 500 more cars far away in sectors of their own, in the same run. A scan
// visits only the sectors under its box, so the far cars must cost the near ones nothing.
//
// BM_CarObstaclesFarTraffic times, in every iteration, the speed scan (CVehicleAI::GetObstacleSpeed,
// careful drivers) and the steering scan (CVehicleAI::SteerAroundObstacles, at the speed of 0.3 a
// step that gives it its 24-unit reach) of all 30 cars once with the far cars out of the world
// (the baseline) and once with them in, in turn with the order swapped from one iteration to the
// next; the far cars leave and come back untimed. It reports each side's mean in microseconds,
// `speed_ratio` and `steer_ratio` (with over without the far cars; the goal is below 1.1),
// `within_10_percent` saying whether both were, `allocations_per_scan`, the heap allocations of
// the timed scans over their number (the goal is 0), counted by the counting allocator, and
// `limited_share`, the share of the cars whose speed scan found a car ahead to slow for (a third
// of them here). The vehicle pool holds 110 vehicles, so the cars are built in storage of the
// benchmark's own.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <vector>

#include "CountingAllocator.h"
#include "OwnCars.h"
#include "PhysicsRun.h"
#include "core/Timer.h"
#include "loading/AtomicModelInfo.h"
#include "loading/ModelInfoStore.h"
#include "loading/VehicleModelInfo.h"
#include "loading/WellKnownModels.h"
#include "vehicles/Car.h"
#include "vehicles/HandlingTable.h"
#include "vehicles/Traffic.h"
#include "vehicles/VehicleAI.h"
#include "world/ColModel.h"
#include "world/Object.h"
#include "world/World.h"

namespace {

constexpr int32_t kCarModel = 917;
constexpr int32_t kLampModel = 918;
constexpr int32_t kHandlingIndex = 3;
constexpr int kNearCars = 30;
constexpr int kFarCars = 500;
constexpr int kLamps = 8;

void DeclareModels()
{
    bench::DeclareOwnCarModel(kCarModel, kHandlingIndex);
    CAtomicModelInfo* lamp = CModelInfoStore::AddAtomicModel(kLampModel);
    auto* post = new CColModel();
    post->boundingBox.Set(CVector(-0.2f, -0.2f, 0.0f), CVector(0.2f, 0.2f, 5.0f), 0, 0);
    post->boundingSphere.Set(2.6f, CVector(0.0f, 0.0f, 2.5f), 0, 0);
    lamp->SetColModel(post, true);
    CWellKnownModels::Init();
    CWellKnownModels::MatchName("lamppost1", kLampModel);
}

CCar* MakeCar(float x, float y, float heading, float speed)
{
    CCar* car = bench::NewOwnCar(kCarModel, VEHICLE_CREATION_MISSION);
    car->matrix.SetRotateZ(heading);
    car->matrix.position = CVector(x, y, 0.5f);
    car->moveSpeed = speed * car->matrix.forward;
    car->status = STATUS_PHYSICS;
    CAutoDriver& driver = car->m_autoDriver;
    driver.m_nMission = MISSION_CRUISE;
    driver.m_nDriveStyle = DRIVESTYLE_STOP_FOR_TRAFFIC;
    driver.m_nCruiseSpeed = 15;
    return car;
}

// Both scans of every near car; the number of cars whose speed scan found something ahead.
int ScanAll(const std::vector<CCar*>& cars, double& speedSeconds, double& steerSeconds)
{
    using Clock = std::chrono::steady_clock;
    int limited = 0;
    auto start = Clock::now();
    for (CCar* car : cars) {
        car->m_autoDriver.m_nAiFlags = 0;
        const float speed = CVehicleAI::GetObstacleSpeed(car);
        limited += speed < float(car->m_autoDriver.m_nCruiseSpeed);
    }
    auto end = Clock::now();
    speedSeconds += std::chrono::duration<double>(end - start).count();
    float headings = 0.0f;
    start = Clock::now();
    for (CCar* car : cars) {
        const CVector& f = car->matrix.forward;
        const float heading = std::atan2(f.y, f.x);
        headings += CVehicleAI::SteerAroundObstacles(car, nullptr, heading, heading);
    }
    end = Clock::now();
    steerSeconds += std::chrono::duration<double>(end - start).count();
    benchmark::DoNotOptimize(headings);
    return limited;
}

void BM_CarObstaclesFarTraffic(benchmark::State& state)
{
    bench::PhysicsRun run(state);
    if (!run.Started())
        return;
    CTraffic::Init();
    CHandlingTable::Init();
    CCar::Init();
    DeclareModels();
    CTimer::timeInMilliseconds = 100000;

    // The near cars in two-lane rows both ways along x and y within 40 of the origin, 9 apart
    // along a row; the far cars in a block of sectors 1200 away.
    std::vector<CCar*> near;
    for (int i = 0; i < kNearCars; i++) {
        const int row = i % 6;
        const float along = -36.0f + 9.0f * float(i / 6) + 2.0f * float(row);
        const float across = -15.0f + 6.0f * float(row);
        const bool northward = row % 2 == 0;
        near.push_back(row < 3 ? MakeCar(across, along, northward ? 0.0f : 3.1415927f, 0.3f)
                               : MakeCar(along, across, northward ? -1.5707963f : 1.5707963f, 0.3f));
    }
    std::vector<CCar*> far;
    for (int i = 0; i < kFarCars; i++)
        far.push_back(MakeCar(1200.0f + 7.0f * float(i % 25), 1200.0f + 7.0f * float(i / 25), 0.0f, 0.0f));
    std::vector<CObject*> lamps;
    for (int i = 0; i < kLamps; i++) {
        auto* lamp = new CObject();
        lamp->AssignModelOnly(kLampModel);
        lamp->matrix.SetTranslate(-20.0f + 5.0f * float(i), i % 2 ? 6.0f : -6.0f, 0.0f);
        CWorld::AddEntity(lamp);
        lamps.push_back(lamp);
    }
    for (CCar* car : near)
        CWorld::AddEntity(car);
    for (CCar* car : far)
        CWorld::AddEntity(car);

    double speedSeconds[2] = {};  // [far cars in]
    double steerSeconds[2] = {};
    long scans = 0;
    long limited = 0;
    gAllocations = 0;
    bench::RunWithAndWithoutCars(state, far, [&](bool withFar) {
        gCounting = true;
        limited += ScanAll(near, speedSeconds[withFar], steerSeconds[withFar]);
        gCounting = false;
        scans += 2 * kNearCars;
        return true;
    });
    const double speedRatio = bench::ReportWithAndWithout(state, "speed", speedSeconds);
    const double steerRatio = bench::ReportWithAndWithout(state, "steer", steerSeconds);
    if (speedRatio > 0.0 && steerRatio > 0.0) {
        state.counters["within_10_percent"] = speedRatio < 1.1 && steerRatio < 1.1 ? 1.0 : 0.0;
        state.counters["allocations_per_scan"] = double(gAllocations.load()) / double(scans);
        state.counters["limited_share"] = double(limited) / (2.0 * double(state.iterations()) * kNearCars);
    }
    for (CCar* car : near)
        bench::DeleteOwnCar(car);
    for (CCar* car : far)
        bench::DeleteOwnCar(car);
    for (CObject* lamp : lamps) {
        CWorld::RemoveEntity(lamp);
        delete lamp;
    }
    CWellKnownModels::Shutdown();
    CCar::Shutdown();
    CHandlingTable::Init();
    CTraffic::Init();
}
BENCHMARK(BM_CarObstaclesFarTraffic)->Unit(benchmark::kMicrosecond)->Iterations(1000)->Repetitions(5);

}  // namespace
