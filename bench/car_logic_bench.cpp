// The car's step of the frame for 20 cars on a flat road: driven by their AI with full physics
// (status 3) against the same cars as simple traffic (status 2), in the same run. Each car has a
// box model with four wheel spheres that touch the road, the suspension lines of its handling
// record, and drives round a circle of its own at 0.2 a step along its heading, so that it stays
// on the road.
//
// BM_CarLogic times, in every iteration, one frame of the 20 cars' StepLogic as simple cars (the
// baseline) and one as physics cars, in turn with the order swapped from one iteration to the
// next; the status is switched untimed between them. It reports each side's mean frame in
// microseconds, `ratio` (the simple cars' frame over the physics cars'; the goal is at most 0.25),
// `physics_frame_share_percent`, the physics cars' frame as a share of a 33.3 ms frame (the goal
// is under 3), and `allocations_per_frame`, the heap allocations of the timed frames over their
// number (the goal is 0), counted by the counting allocator.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <vector>

#include "CountingAllocator.h"
#include "FlatRoad.h"
#include "PhysicsRun.h"
#include "core/Timer.h"
#include "loading/AtomicModelInfo.h"
#include "loading/ModelInfoStore.h"
#include "loading/VehicleModelInfo.h"
#include "vehicles/Car.h"
#include "vehicles/HandlingTable.h"
#include "vehicles/Traffic.h"
#include "world/Building.h"
#include "world/ColModel.h"
#include "world/CollisionPrimitives.h"
#include "world/World.h"

namespace {

constexpr int32_t kCarModel = 913;
constexpr int32_t kRoadModel = 914;
constexpr int32_t kHandlingIndex = 3;
constexpr int kCars = 20;
constexpr int kColumns = 5;
constexpr float kSpacing = 30.0f;
constexpr float kDriveSpeed = 0.2f;  // units a step
constexpr float kTurnPerStep = 0.01f;
constexpr int kWarmFrames = 100;
constexpr double kFrameSeconds = 1.0 / 30.0;

// A 2 x 4 box resting on four spheres of 0.4 at its corners.
void DeclareCar()
{
    CHandlingEntry* handling = CHandlingTable::GetEntry(kHandlingIndex);
    handling->m_fSuspensionUpperLimit = 0.3f;
    handling->m_fSuspensionLowerLimit = -0.2f;
    handling->m_fSuspensionForceLevel = 1.0f;
    handling->m_fMass = 1500.0f;
    handling->m_fTurnMass = 4000.0f;
    handling->m_vecDimensions = CVector(2.0f, 4.5f, 1.5f);
    handling->m_vecCentreOfMass = CVector(0.0f, 0.0f, -0.2f);
    handling->m_fBrakeDeceleration = 0.5f;
    handling->m_fBuoyancyConstant = 15.0f;
    CVehicleModelInfo* model = CModelInfoStore::AddVehicleModel(kCarModel);
    model->handlingId = kHandlingIndex;
    model->wheelScale = 0.8f;
    auto* col = new CColModel();
    col->boundingBox.Set(CVector(-1.0f, -2.0f, -0.4f), CVector(1.0f, 2.0f, 1.0f), 0, 0);
    col->boundingSphere.Set(2.5f, CVector(), 0, 0);
    col->spheres = new CCollisionSphere[4];
    const float corners[4][2] = {{-0.8f, 1.5f}, {-0.8f, -1.5f}, {0.8f, 1.5f}, {0.8f, -1.5f}};
    for (int i = 0; i < 4; i++)
        col->spheres[i].Set(0.4f, CVector(corners[i][0], corners[i][1], 0.0f), 0, 0);
    col->numSpheres = 4;
    model->SetColModel(col, true);
}

// Each car turns a little and drives on along its heading; a fall through the road is taken back.
void Drive(const std::vector<CCar*>& cars, float& heading)
{
    heading += kTurnPerStep;
    for (CCar* car : cars) {
        const CVector at = car->matrix.position;
        car->TurnToHeading(heading);
        car->moveSpeed.x = -kDriveSpeed * std::sin(heading);
        car->moveSpeed.y = kDriveSpeed * std::cos(heading);
        if (at.z < 0.0f || at.z > 3.0f)
            car->matrix.position.z = 0.45f;
        car->m_fGasPedal = 0.5f;
    }
}

void BM_CarLogic(benchmark::State& state)
{
    bench::PhysicsRun run(state);
    if (!run.Started())
        return;
    CTraffic::Init();
    CHandlingTable::Init();
    CCar::Init();
    bench::DeclareFlatRoad(kRoadModel, 250.0f);
    DeclareCar();
    auto* road = new CBuilding();
    road->AssignModelOnly(kRoadModel);
    CWorld::AddEntity(road);

    std::vector<CCar*> cars;
    for (int i = 0; i < kCars; i++) {
        auto* car = new CCar(kCarModel, VEHICLE_CREATION_TRAFFIC);
        if (!car)
            break;
        const float x = (float(i % kColumns) - 2.0f) * kSpacing;
        const float y = (float(i / kColumns) - 1.5f) * kSpacing;
        car->matrix.SetTranslate(x, y, 0.45f);
        CWorld::AddEntity(car);
        cars.push_back(car);
    }
    if (int(cars.size()) != kCars) {
        state.SkipWithError("the vehicle pool gave fewer records than asked");
    } else {
        float heading = 0.0f;
        uint32_t frame = 1;
        const auto step = [&](uint8_t status) {
            for (CCar* car : cars)
                car->status = status;
            Drive(cars, heading);
            CTimer::frameCounter = frame++;
            CTimer::timeInMilliseconds += 20;
        };
        const auto logic = [&]() {
            for (CCar* car : cars)
                car->StepLogic();
        };
        for (int i = 0; i < kWarmFrames; i++) {
            step(i % 2 ? STATUS_SIMPLE : STATUS_PHYSICS);
            logic();
        }

        using Clock = std::chrono::steady_clock;
        double simpleSeconds = 0.0;
        double physicsSeconds = 0.0;
        long frames = 0;
        bool simpleFirst = true;
        gAllocations = 0;
        for (auto _ : state) {
            for (int turn = 0; turn < 2; ++turn) {
                const bool simple = (turn == 0) == simpleFirst;
                step(simple ? STATUS_SIMPLE : STATUS_PHYSICS);
                gCounting = true;
                const auto start = Clock::now();
                logic();
                const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
                gCounting = false;
                (simple ? simpleSeconds : physicsSeconds) += seconds;
                frames++;
            }
            simpleFirst = !simpleFirst;
        }
        const double iterations = double(state.iterations());
        if (iterations > 0.0 && physicsSeconds > 0.0) {
            state.counters["simple_us"] = simpleSeconds * 1e6 / iterations;
            state.counters["physics_us"] = physicsSeconds * 1e6 / iterations;
            state.counters["ratio"] = simpleSeconds / physicsSeconds;
            state.counters["physics_frame_share_percent"] = 100.0 * physicsSeconds / iterations / kFrameSeconds;
            state.counters["allocations_per_frame"] = double(gAllocations.load()) / double(frames);
        }
    }
    for (CCar* car : cars) {
        CWorld::RemoveEntity(car);
        delete car;
    }
    CCar::Shutdown();
    CHandlingTable::Init();
    CTraffic::Init();
}
BENCHMARK(BM_CarLogic)->Unit(benchmark::kMicrosecond)->Iterations(500)->Repetitions(5);

}  // namespace
