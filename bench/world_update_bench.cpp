// One world update with 50 moving entities in a walled square: 25 ped-sized (the built-in ped
// model), 20 car-sized (a car model of four spheres in its box) and 5 box objects (a box and the sphere in it), on a floor of
// two triangles inside four walls. They run into the walls and each other; whatever slows down is
// sent off again before the next update, so every update has all 50 moving.
//
// BM_WorldUpdateFiftyMoving reports `frame_share_percent`, the update's mean time as a share of a
// 33.3 ms frame (the goal is under 6), `under_6_percent` saying whether it was, and
// `allocations_per_update`, the heap allocations of the timed updates over their number (the goal
// is 0: warmed up, an update allocates nothing), counted by the counting allocator.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <vector>

#include "CountingAllocator.h"
#include "PhysicsRun.h"
#include "core/Timer.h"
#include "loading/AtomicModelInfo.h"
#include "loading/HierarchyModelInfo.h"
#include "loading/ModelInfoStore.h"
#include "peds/Ped.h"
#include "vehicles/Car.h"
#include "world/Building.h"
#include "world/ColModel.h"
#include "world/CollisionPrimitives.h"
#include "world/CollisionTests.h"
#include "world/Object.h"
#include "world/World.h"

namespace {

constexpr int32_t kPedModel = 7;
constexpr int32_t kCarModel = 910;
constexpr int32_t kBoxModel = 911;
constexpr int32_t kCityModel = 912;
constexpr float kHalf = 40.0f;  // the square's half width, inside its walls
constexpr int kPeds = 25;
constexpr int kCars = 20;
constexpr int kBoxes = 5;
constexpr int kWarmUpdates = 100;
constexpr double kFrameSeconds = 1.0 / 30.0;

CColModel* BoxModel(const CVector& min, const CVector& max)
{
    auto* col = new CColModel();
    col->boundingBox.Set(min, max, 0, 0);
    col->boundingSphere.Set((max - min).Magnitude() * 0.5f, (min + max) * 0.5f, 0, 0);
    return col;
}

void DeclareModels()
{
    CModelInfoStore::AddPedModel(kPedModel)->SetColModel(&CCollisionTests::pedModel, false);

    CColModel* car = BoxModel(CVector(-1.0f, -2.2f, -0.6f), CVector(1.0f, 2.2f, 0.8f));
    car->spheres = new CCollisionSphere[4];
    for (int i = 0; i < 4; i++)
        car->spheres[i].Set(0.8f, CVector(0.0f, -1.4f + 0.9333f * float(i), 0.0f), 0, 0);
    car->numSpheres = 4;
    CModelInfoStore::AddAtomicModel(kCarModel)->SetColModel(car, true);

    CColModel* box = BoxModel(CVector(-0.5f, -0.5f, -0.5f), CVector(0.5f, 0.5f, 0.5f));
    box->boxes = new CCollisionBox[1];
    box->boxes[0].Set(CVector(-0.5f, -0.5f, -0.5f), CVector(0.5f, 0.5f, 0.5f), 0, 0);
    box->numBoxes = 1;
    box->spheres = new CCollisionSphere[1];  // what the box meets others with, as a mover
    box->spheres[0].Set(0.5f, CVector(), 0, 0);
    box->numSpheres = 1;
    CModelInfoStore::AddAtomicModel(kBoxModel)->SetColModel(box, true);

    // The floor and four walls, 5 high, around the square.
    const float w = kHalf + 1.0f;
    CColModel* city = BoxModel(CVector(-w, -w, -1.0f), CVector(w, w, 5.0f));
    city->vertices = new CVector[4]{{-w, -w, 0}, {w, -w, 0}, {w, w, 0}, {-w, w, 0}};
    city->triangles = new CCollisionTriangle[2];
    city->triangles[0].Set(city->vertices, 0, 2, 1, 0, 0);
    city->triangles[1].Set(city->vertices, 0, 3, 2, 0, 0);
    city->numTriangles = 2;
    city->boxes = new CCollisionBox[4];
    city->boxes[0].Set(CVector(-w, -w, 0), CVector(w, -kHalf, 5), 0, 0);
    city->boxes[1].Set(CVector(-w, kHalf, 0), CVector(w, w, 5), 0, 0);
    city->boxes[2].Set(CVector(-w, -w, 0), CVector(-kHalf, w, 5), 0, 0);
    city->boxes[3].Set(CVector(kHalf, -w, 0), CVector(w, w, 5), 0, 0);
    city->numBoxes = 4;
    CModelInfoStore::AddAtomicModel(kCityModel)->SetColModel(city, true);
}

template <class T> T* Add(T* entity, int32_t model, float mass, float turnMass, const CVector& at)
{
    entity->AssignModelOnly(model);
    entity->mass = mass;
    entity->turnMass = turnMass;
    entity->elasticity = 0.1f;
    entity->airResistance = 0.99f;
    entity->matrix.SetTranslate(at.x, at.y, at.z);
    CWorld::AddEntity(entity);
    return entity;
}

// The 50 entities on a grid of 8 x 7 places, 9 apart: every second one a ped, one in five of the
// others a box, the rest cars.
std::vector<CPhysicalEntity*> Populate()
{
    std::vector<CPhysicalEntity*> all;
    for (int i = 0; i < kPeds + kCars + kBoxes; i++) {
        const CVector at(-31.5f + 9.0f * float(i % 8), -27.0f + 9.0f * float(i / 8), 1.0f);
        if (i % 2 == 0) {
            all.push_back(Add(new CPed(PEDTYPE_COP), kPedModel, 70.0f, 100.0f, at));
        } else if (i % 10 == 1) {
            all.push_back(Add(new CObject(), kBoxModel, 50.0f, 20.0f, at));
        } else {
            CCar* car = Add(new CCar(kCarModel, VEHICLE_CREATION_MISSION), kCarModel, 1500.0f, 4000.0f, at);
            car->status = 1;
            all.push_back(car);
        }
    }
    return all;
}

// Whatever slowed down below 0.05 a step goes off again, each in a direction of its own that
// turns from one time to the next; anything that came to rest moves again.
void KeepMoving(const std::vector<CPhysicalEntity*>& all, uint32_t frame)
{
    for (size_t i = 0; i < all.size(); i++) {
        CPhysicalEntity* entity = all[i];
        const float speed = std::hypot(entity->moveSpeed.x, entity->moveSpeed.y);
        if (speed >= 0.05f && !entity->flags.isStatic)
            continue;
        const float angle = 2.3999632f * float(i) + 0.7f * float(frame);
        entity->moveSpeed.x = 0.25f * std::cos(angle);
        entity->moveSpeed.y = 0.25f * std::sin(angle);
        if (entity->flags.isStatic) {
            entity->flags.isStatic = false;
            entity->restCounter = 0;
            entity->JoinMovingList();
        }
    }
}

int32_t MovingListLength()
{
    int32_t n = 0;
    for (const CPtrNode* node = CWorld::sMovingList.first; node; node = node->next)
        n++;
    return n;
}

void BM_WorldUpdateFiftyMoving(benchmark::State& state)
{
    bench::PhysicsRun run(state);
    if (!run.Started())
        return;
    {
        DeclareModels();
        auto* city = new CBuilding();
        city->AssignModelOnly(kCityModel);
        CWorld::AddEntity(city);
        const std::vector<CPhysicalEntity*> all = Populate();

        uint32_t frame = 1;
        const auto update = [&] {
            KeepMoving(all, frame);
            CTimer::frameCounter = frame++;
            CWorld::UpdateEntities();
        };
        for (int i = 0; i < kWarmUpdates; i++)
            update();

        using Clock = std::chrono::steady_clock;
        double seconds = 0.0;
        long updates = 0;
        gAllocations = 0;
        for (auto _ : state) {
            gCounting = true;
            const auto start = Clock::now();
            update();
            seconds += std::chrono::duration<double>(Clock::now() - start).count();
            gCounting = false;
            updates++;
        }
        const double share = updates ? 100.0 * seconds / double(updates) / kFrameSeconds : 0.0;
        state.counters["frame_share_percent"] = share;
        state.counters["under_6_percent"] = share < 6.0 ? 1.0 : 0.0;
        state.counters["allocations_per_update"] = updates ? double(gAllocations.load()) / double(updates) : 0.0;
        state.counters["moving"] = double(MovingListLength());
        double inside = 0.0;
        for (CPhysicalEntity* entity : all)
            if (std::fabs(entity->matrix.position.x) < kHalf + 2.0f && std::fabs(entity->matrix.position.y) < kHalf + 2.0f &&
                entity->matrix.position.z > -2.0f)
                inside += 1.0;
        state.counters["inside_the_walls"] = inside;
        double touching = 0.0;
        for (CPhysicalEntity* entity : all)
            if (entity->flags.hadCollision)
                touching += 1.0;
        state.counters["touching_in_the_last_update"] = touching;
    }
}
BENCHMARK(BM_WorldUpdateFiftyMoving)->Unit(benchmark::kMicrosecond)->Iterations(500)->Repetitions(5);

}  // namespace
