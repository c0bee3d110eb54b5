// The collision step of a car among 20 neighbours whose bounding spheres touch its own while their
// collision models miss it. Standing on a sector corner, the car and every neighbour are listed in
// four sectors; inside one sector, in one. The visit mark lets the step test each neighbour once
// however many of the car's sectors list it, so the four sectors must cost little more than one.
//
// BM_CollisionStepAmongNeighbours times steps of the car on the corner and inside a sector in turn
// (the order swapped every iteration), and reports the corner's time over the sector's as
// `corner_over_one_sector`, with `under_1_25` saying whether it stayed under 1.25.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <vector>

#include "loading/AtomicModelInfo.h"
#include "loading/ModelInfoStore.h"
#include "support/WorldScope.h"
#include "vehicles/Car.h"
#include "world/ColModel.h"
#include "world/CollisionTests.h"
#include "world/Object.h"
#include "world/World.h"

namespace {

constexpr int32_t kCarModel = 900;        // a sphere of radius 1
constexpr int32_t kNeighbourModel = 901;  // a small box inside a bounding sphere of radius 3
constexpr int kNeighbours = 20;
constexpr float kRing = 2.5f;  // the neighbours' distance from the car
constexpr int kStepsATiming = 200;

void DeclareModels()
{
    auto* car = new CColModel();
    car->boundingBox.Set(CVector(-1, -1, -1), CVector(1, 1, 1), 0, 0);
    car->boundingSphere.Set(1.0f, CVector(), 0, 0);
    car->spheres = new CCollisionSphere[1];
    car->spheres[0].Set(1.0f, CVector(), 0, 0);
    car->numSpheres = 1;
    CModelInfoStore::AddAtomicModel(kCarModel)->SetColModel(car, true);

    auto* neighbour = new CColModel();
    neighbour->boundingBox.Set(CVector(-0.2f, -0.2f, -0.2f), CVector(0.2f, 0.2f, 0.2f), 0, 0);
    neighbour->boundingSphere.Set(3.0f, CVector(), 0, 0);
    neighbour->boxes = new CCollisionBox[1];
    neighbour->boxes[0].Set(CVector(-0.2f, -0.2f, -0.2f), CVector(0.2f, 0.2f, 0.2f), 0, 0);
    neighbour->numBoxes = 1;
    CModelInfoStore::AddAtomicModel(kNeighbourModel)->SetColModel(neighbour, true);
}

// A car driven by the player (so that every step ends with the full test) in a ring of resting
// boxes around `centre`.
struct Crowd
{
    CCar* car = nullptr;

    explicit Crowd(const CVector& centre)
    {
        car = new CCar(kCarModel, VEHICLE_CREATION_MISSION);
        car->status = 0;
        car->mass = car->turnMass = 1000.0f;
        car->matrix.SetTranslate(centre.x, centre.y, centre.z);
        CWorld::AddEntity(car);
        for (int i = 0; i < kNeighbours; i++) {
            const float angle = 6.2831853f * float(i) / float(kNeighbours);
            auto* box = new CObject();
            box->AssignModelOnly(kNeighbourModel);
            box->flags.isStatic = true;
            box->mass = box->turnMass = 10.0f;
            box->matrix.SetTranslate(centre.x + kRing * std::cos(angle), centre.y + kRing * std::sin(angle), centre.z);
            CWorld::AddEntity(box);
        }
    }
};

double TimeSteps(CCar* car)
{
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    for (int i = 0; i < kStepsATiming; i++)
        car->StepCollisions();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void BM_CollisionStepAmongNeighbours(benchmark::State& state)
{
    test::WorldScope world;
    if (!world.Started()) {
        state.SkipWithError("the kit did not start");
        return;
    }
    CCollisionTests::Init();
    DeclareModels();
    const Crowd corner(CVector(0, 0, 0));       // on the corner of four sectors
    const Crowd inside(CVector(220, 220, 0));  // in the middle of one
    int32_t cornerSectors = 0;
    for (const CEntryInfoNode* entry = corner.car->entryInfo.first; entry; entry = entry->next)
        cornerSectors++;

    double cornerSeconds = 0.0;
    double insideSeconds = 0.0;
    bool cornerFirst = true;
    for (auto _ : state) {
        if (cornerFirst) {
            cornerSeconds += TimeSteps(corner.car);
            insideSeconds += TimeSteps(inside.car);
        } else {
            insideSeconds += TimeSteps(inside.car);
            cornerSeconds += TimeSteps(corner.car);
        }
        cornerFirst = !cornerFirst;
    }
    const double ratio = cornerSeconds / insideSeconds;
    state.counters["corner_over_one_sector"] = ratio;
    state.counters["under_1_25"] = ratio < 1.25 ? 1.0 : 0.0;
    state.counters["corner_sectors"] = double(cornerSectors);
    state.counters["resolved"] = corner.car->flags.collisionsResolved && inside.car->flags.collisionsResolved ? 1 : 0;
    state.counters["us_a_step"] = insideSeconds * 1e6 / (double(state.iterations()) * kStepsATiming);
    CCollisionTests::Shutdown();
}
BENCHMARK(BM_CollisionStepAmongNeighbours)->Unit(benchmark::kMillisecond)->Iterations(100)->Repetitions(5);

}  // namespace
