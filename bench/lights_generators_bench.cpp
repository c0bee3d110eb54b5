// The per-frame work of the car generators and the traffic lights, on the null os layer: 160 car
// generators switched on without end (a quarter visited a frame, all far beyond the player's
// range), 100 traffic lights drawn (their lamps, coronas, light pool, lamp effects and the
// pedestrians' signal registered, by night, so the point lights are asked for too) and 50 AI cars
// on a road whose records carry lights, each asking both stop tests. BM_LightsGeneratorsFrame
// reports `allocations_a_frame`, the heap allocations of a frame's work (the goal is 0), counted
// by the counting allocator; the frame's per-frame lists are emptied outside the count. Beside it
// `signals_a_frame` (pedestrian signals registered) and `stops_a_frame` (stop answers that said
// stop) show that the work was done.
#include <benchmark/benchmark.h>

#include <vector>

#include "CountingAllocator.h"
#include "OwnCars.h"
#include "PhysicsRun.h"
#include "core/Clock.h"
#include "core/Timer.h"
#include "loading/2dEffect.h"
#include "loading/AtomicModelInfo.h"
#include "loading/ModelInfoStore.h"
#include "loading/VehicleModelInfo.h"
#include "loading/WellKnownModels.h"
#include "render/Coronas.h"
#include "render/PointLights.h"
#include "render/SpecialEffects.h"
#include "support/RoadGraph.h"
#include "vehicles/Car.h"
#include "vehicles/CarGenerator.h"
#include "vehicles/HandlingTable.h"
#include "vehicles/PathGraph.h"
#include "vehicles/Traffic.h"
#include "vehicles/TrafficLights.h"
#include "world/ColModel.h"
#include "world/Dummy.h"
#include "world/World.h"

namespace {

constexpr int32_t kCarModel = 917;
constexpr int32_t kLightModel = 919;
constexpr int32_t kHandlingIndex = 3;
constexpr int kGenerators = 160;
constexpr int kLights = 100;
constexpr int kCars = 50;
constexpr int kFrames = 100;

void BM_LightsGeneratorsFrame(benchmark::State& state)
{
    bench::PhysicsRun run(state);
    if (!run.Started())
        return;
    CTraffic::Init();
    CHandlingTable::Init();
    CCar::Init();
    CPathGraph::Init();
    CCarGenerator::InitAll();
    CCoronas::Init();
    CSpecialEffects::Init();
    bench::DeclareOwnCarModel(kCarModel, kHandlingIndex);
    static_cast<CVehicleModelInfo*>(CModelInfoStore::GetModelInfo(kCarModel))->vehicleKind = VEHICLE_KIND_CAR;
    CAtomicModelInfo* lightModel = CModelInfoStore::AddAtomicModel(kLightModel);
    static C2dEffect lamps[6];
    for (int i = 0; i < 6; i++) {
        lamps[i].type = EFFECT_LIGHT;
        lamps[i].position = CVector(0.0f, i < 3 ? 0.2f : -0.2f, 3.0f + 0.5f * float(i % 3));
        lightModel->Add2dEffect(&lamps[i]);
    }
    CWellKnownModels::Init();
    CWellKnownModels::MatchName("trafficlight1", kLightModel);
    CTimer::timeInMilliseconds = 100000;
    CClock::gameHours = 22;

    // A road of 51 nodes along x, every record lit (kind 1, junction end at its node's far end).
    test::RoadGraph graph;
    for (int n = 0; n <= kCars; n++)
        graph.Node(CVector(-250.0f + 10.0f * float(n), 0.0f, 0.0f));
    for (int n = 0; n < kCars; n++)
        graph.Two(n, n + 1, 1);
    std::vector<CTreadable*> pieces;
    graph.Lay(pieces);
    for (int32_t k = 0; k < CPathGraph::sNumRoadLinks; k++)
        CPathGraph::sRoadLinks[k].trafficLight = CRoadLink::kLightNotJunctionEnd | 1;
    std::vector<CCar*> cars;
    for (int i = 0; i < kCars; i++) {
        CCar* car = bench::NewOwnCar(kCarModel, VEHICLE_CREATION_MISSION);
        car->matrix.position = CVector(-247.0f + 10.0f * float(i), 0.0f, 0.5f);
        car->status = i % 2 ? STATUS_PHYSICS : STATUS_SIMPLE;
        graph.PutOn(car->m_autoDriver, i > 0 ? i - 1 : i + 1, i, i + 1);
        cars.push_back(car);
    }

    for (int i = 0; i < kGenerators; i++) {
        const int32_t index = CCarGenerator::CreateCarGenerator(2000.0f + 10.0f * float(i), 2000.0f, 0.0f, 0.0f,
                                                                kCarModel, -1, -1, 0, 0, 0, 0, 0);
        CCarGenerator::SwitchCarGenerator(index, 101);
    }
    std::vector<CDummy*> lights;
    for (int i = 0; i < kLights; i++) {
        auto* light = new CDummy();
        light->AssignModelOnly(kLightModel);
        light->matrix.SetRotateZ(0.5f * float(i));
        light->matrix.position = CVector(-15.0f + 3.0f * float(i % 10), -15.0f + 3.0f * float(i / 10), 0.0f);
        CWorld::AddEntity(light);
        lights.push_back(light);
    }

    long frames = 0;
    long stops = 0;
    long quads = 0;
    gAllocations = 0;
    for (auto _ : state) {
        for (int frame = 0; frame < kFrames; frame++) {
            CTimer::timeInMilliseconds += 33;
            gCounting = true;
            CCarGenerator::ProcessAll();
            for (CDummy* light : lights)
                CTrafficLights::DisplayLight(light);
            for (CCar* car : cars)
                stops += CTrafficLights::ShouldCarStopForLight(car, false) + CTrafficLights::ShouldCarStopForBridge(car);
            gCounting = false;
            quads += CSpecialEffects::numQuads;
            CPointLights::ClearLights();
            CSpecialEffects::numLights = 0;
            CSpecialEffects::numQuads = 0;
            frames++;
        }
    }
    benchmark::DoNotOptimize(stops);
    const double perFrame = 1.0 / double(frames ? frames : 1);
    state.counters["allocations_a_frame"] = double(gAllocations) * perFrame;
    state.counters["signals_a_frame"] = double(quads) * perFrame;  // the effects keep at most 32
    state.counters["stops_a_frame"] = double(stops) * perFrame;

    for (CDummy* light : lights) {
        CWorld::RemoveEntity(light);
        delete light;
    }
    for (CCar* car : cars)
        bench::DeleteOwnCar(car);
    for (CTreadable* piece : pieces)
        delete piece;
    CSpecialEffects::Init();
    CSpecialEffects::Shutdown();
    CCoronas::Shutdown();
    CWellKnownModels::Shutdown();
    CCarGenerator::ShutdownAll();
    CPathGraph::Shutdown();
    CCar::Shutdown();
    CTraffic::Init();
    CClock::Shutdown();
}

}  // namespace

BENCHMARK(BM_LightsGeneratorsFrame)->Unit(benchmark::kMillisecond)->Iterations(3);

