// Simple cars cruising a ring road: the driving AI's frame of each car (its mission update and its
// move along its road curve, set on the road by its probes) for a ring of 100 cars against one of
// 200 cars, both on the same road over one flat floor, in the same run. The vehicle pool holds 110
// vehicles, so the cars of both rings are built in storage of the benchmark's own.
//
// BM_SimpleCars times, in every iteration, one frame of the 100 cars (the baseline) and one of the
// 200 cars, in turn with the order swapped from one iteration to the next (bench::RunSideBySide);
// each ring's game time moves on by 20 ms at each of its frames. Besides the frames' times it
// reports each side's mean time per car in microseconds (`per_car_100_us`, `per_car_200_us`),
// `per_car_ratio` (the 200 cars' time per car over the 100 cars'; the goal is within 1.1: a car
// costs the same however many drive), `allocations_per_frame`, the heap allocations of the timed
// frames over their number (the goal is 0), counted by the counting allocator, and `moved_share`,
// the share of the cars that have left the node they started at (1: every car drove).
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "CountingAllocator.h"
#include "FlatRoad.h"
#include "OwnCars.h"
#include "PhysicsRun.h"
#include "SideBySide.h"
#include "core/Timer.h"
#include "loading/AtomicModelInfo.h"
#include "loading/ModelInfoStore.h"
#include "loading/VehicleModelInfo.h"
#include "support/RoadGraph.h"
#include "vehicles/Car.h"
#include "vehicles/HandlingTable.h"
#include "vehicles/PathGraph.h"
#include "vehicles/Traffic.h"
#include "vehicles/VehicleAI.h"
#include "world/Building.h"
#include "world/ColModel.h"
#include "world/CollisionPrimitives.h"
#include "world/World.h"

namespace {

constexpr int32_t kCarModel = 915;
constexpr int32_t kRoadModel = 916;
constexpr int32_t kHandlingIndex = 3;
constexpr int kRingNodes = 64;
constexpr float kRingRadius = 200.0f;
constexpr int kFewCars = 100;
constexpr int kManyCars = 200;
constexpr int kWarmFrames = 100;

void DeclareCar()
{
    bench::DeclareOwnCarModel(kCarModel, kHandlingIndex);
}

// A ring of nodes, two lanes each way between neighbours.
test::RoadGraph Ring()
{
    test::RoadGraph graph;
    for (int i = 0; i < kRingNodes; i++) {
        const float a = 6.2831853f * float(i) / float(kRingNodes);
        graph.Node(CVector(kRingRadius * std::cos(a), kRingRadius * std::sin(a), 0.0f));
    }
    for (int i = 0; i < kRingNodes; i++)
        graph.Two(i, (i + 1) % kRingNodes, 2);
    return graph;
}

// `count` cruising simple cars spread round the ring, every other one the other way round.
void MakeCars(const test::RoadGraph& graph, int count, std::vector<CCar*>& cars)
{
    for (int i = 0; i < count; i++) {
        CCar* car = bench::NewOwnCar(kCarModel, VEHICLE_CREATION_MISSION);
        const int at = (i * 7) % kRingNodes;
        const int step = i % 2 ? 1 : kRingNodes - 1;
        const int from = (at + kRingNodes - step) % kRingNodes;
        const int ahead = (at + step) % kRingNodes;
        car->matrix.position = graph.nodes[size_t(from)] + CVector(0.0f, 0.0f, 0.5f);
        car->status = STATUS_SIMPLE;
        CAutoDriver& driver = car->m_autoDriver;
        graph.PutOn(driver, from, at, ahead, int8_t(i % 2), int8_t(i % 2));
        driver.m_nMission = MISSION_CRUISE;
        driver.m_nDriveStyle = DRIVESTYLE_AVOID_TRAFFIC;
        driver.m_nCruiseSpeed = int8_t(10 + i % 8);
        driver.m_nCurveStartTime -= uint32_t(i * 37 % 900);
        CWorld::AddEntity(car);
        cars.push_back(car);
    }
}

void DriveFrame(const std::vector<CCar*>& cars)
{
    for (CCar* car : cars) {
        CVehicleAI::UpdateMission(car);
        CVehicleAI::DriveSimpleCar(car);
    }
}

void BM_SimpleCars(benchmark::State& state)
{
    bench::PhysicsRun run(state);
    if (!run.Started())
        return;
    CTraffic::Init();
    CHandlingTable::Init();
    CCar::Init();
    CPathGraph::Init();
    bench::DeclareFlatRoad(kRoadModel, 250.0f);
    DeclareCar();
    auto* road = new CBuilding();
    road->AssignModelOnly(kRoadModel);
    CWorld::AddEntity(road);
    std::vector<CTreadable*> pieces;
    const test::RoadGraph graph = Ring();
    graph.Lay(pieces);
    CTimer::timeInMilliseconds = 100000;
    CTimer::timeStep = 1.0f;

    std::vector<CCar*> few;
    std::vector<CCar*> many;
    MakeCars(graph, kFewCars, few);
    MakeCars(graph, kManyCars, many);
    {
        const auto advance = []() {
            CTimer::previousTimeInMilliseconds = CTimer::timeInMilliseconds;
            CTimer::timeInMilliseconds += 20;
            CTimer::frameCounter++;
        };
        std::vector<int32_t> startNodes;
        for (const std::vector<CCar*>* cars : {&few, &many}) {
            for (const CCar* car : *cars)
                startNodes.push_back(car->m_autoDriver.m_nAtNode);
        }
        for (int i = 0; i < kWarmFrames; i++) {
            advance();
            DriveFrame(few);
            DriveFrame(many);
        }

        // Each ring keeps its own clock, 20 ms on at each of its frames.
        const uint32_t startTime = CTimer::timeInMilliseconds;
        uint32_t fewTime = startTime;
        uint32_t manyTime = startTime;
        const auto frame = [&](std::vector<CCar*>& cars, uint32_t& time) {
            CTimer::previousTimeInMilliseconds = time;
            CTimer::timeInMilliseconds = time += 20;
            CTimer::frameCounter++;
            gCounting = true;
            DriveFrame(cars);
            gCounting = false;
            return true;
        };
        gAllocations = 0;
        const bench::SideTimes times = bench::RunSideBySide(
            state, "frame_100", [&] { return frame(few, fewTime); }, "frame_200",
            [&] { return frame(many, manyTime); });
        const double iterations = double(state.iterations());
        if (iterations > 0.0 && times.baseline > 0.0) {
            const double fewPerCar = times.baseline / iterations / kFewCars;
            const double manyPerCar = times.measured / iterations / kManyCars;
            state.counters["per_car_100_us"] = fewPerCar * 1e6;
            state.counters["per_car_200_us"] = manyPerCar * 1e6;
            state.counters["per_car_ratio"] = manyPerCar / fewPerCar;
            state.counters["allocations_per_frame"] = double(gAllocations.load()) / (2.0 * iterations);
            size_t moved = 0;
            size_t k = 0;
            for (const std::vector<CCar*>* cars : {&few, &many}) {
                for (const CCar* car : *cars)
                    moved += car->m_autoDriver.m_nAtNode != startNodes[k++];
            }
            state.counters["moved_share"] = double(moved) / double(startNodes.size());
        }
    }
    for (std::vector<CCar*>* cars : {&few, &many}) {
        for (CCar* car : *cars)
            bench::DeleteOwnCar(car);
    }
    CWorld::RemoveEntity(road);
    delete road;
    for (CTreadable* piece : pieces)
        delete piece;
    CPathGraph::Shutdown();
    CCar::Shutdown();
    CHandlingTable::Init();
    CTraffic::Init();
}
BENCHMARK(BM_SimpleCars)->Unit(benchmark::kMicrosecond)->Iterations(3000)->Repetitions(5);

}  // namespace
