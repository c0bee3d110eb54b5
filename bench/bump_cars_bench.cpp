// The bump of cars rolling over bodies (CCar::BumpCarsOverPed), on the null render device's scene.
//
// BM_BumpCarsFarCars runs BumpCarsOverPed for 100 bodies lying among 20 moving cars whose wheels
// touch the ground (each body within 10 of the cars, none under a wheel, so that every call does
// the same work), with and without 500 more moving cars standing in sectors 2.0 around no body
// reaches, in turn (the 500 are added to the world and taken out between the timings, the order
// swapped every iteration). It reports the time with the 500 over the time without as
// `far_520_over_20` (1.0: the scan does not grow with cars elsewhere; `within_10_percent` says
// whether it changed by less than 10%) and the allocations of a frame of the 100 calls while the
// 500 stand (`allocations_per_frame`, counted by the counting allocator). The vehicle pool holds
// 110 vehicles, so the far cars are built in storage of the benchmark's own. Times are the
// thread's processor time.
#include <benchmark/benchmark.h>

#include <memory>
#include <new>
#include <vector>

#include "CountingAllocator.h"
#include "EffectsScene.h"
#include "loading/ModelInfoStore.h"
#include "loading/VehicleModelInfo.h"
#include "peds/Ped.h"
#include "vehicles/Car.h"
#include "vehicles/HandlingTable.h"
#include "world/ColModel.h"
#include "world/World.h"

namespace {

constexpr int32_t kCarModel = 700;
constexpr int kNearCars = 20;
constexpr int kFarCars = 500;
constexpr int kBodies = 100;

using bench::Seconds;

class Scene : public bench::EffectsScene
{
public:
    static Scene& Get()
    {
        static Scene scene;
        return scene;
    }

    void AddFar()
    {
        for (CCar* car : mFar)
            CWorld::AddEntity(car);
    }
    void RemoveFar()
    {
        for (CCar* car : mFar)
            CWorld::RemoveEntity(car);
    }

    void Frame()
    {
        for (CPed* body : mBodies)
            CCar::BumpCarsOverPed(body);
    }

private:
    Scene()
    {
        if (!Start(CVector(0.0f, 20.0f, 0.0f), test::kEffectsFloorModel))
            return;
        CHandlingTable::Init();
        CVehicleModelInfo* model = CModelInfoStore::AddVehicleModel(kCarModel);
        if (!model)
            return;
        auto* col = new CColModel();
        col->boundingBox.Set(CVector(-1.0f, -2.0f, -0.5f), CVector(1.0f, 2.0f, 1.0f), 0, 0);
        col->boundingSphere.Set(2.5f, CVector(), 0, 0);
        model->SetColModel(col, true);

        // The near cars in a row 6 apart along x, the bodies between and beside them, 3 off
        // every wheel corner.
        for (int i = 0; i < kNearCars; ++i) {
            CCar* car = new CCar(kCarModel, VEHICLE_CREATION_MISSION);
            if (!car)
                return;
            Place(car, CVector(float(i) * 6.0f, 0.0f, 1.0f));
            CWorld::AddEntity(car);
            mNear.push_back(car);
        }
        for (int i = 0; i < kBodies; ++i) {
            CPed* body = new CPed(PEDTYPE_CIVMALE);
            if (!body)
                return;
            body->matrix.SetTranslate(3.0f + float(i % kNearCars) * 6.0f, float(i / kNearCars) - 2.0f, 1.0f);
            mBodies.push_back(body);
        }
        // The far cars, beyond the pool, in a block of sectors far from the bodies.
        mFarStorage = std::make_unique<Storage[]>(kFarCars);
        for (int i = 0; i < kFarCars; ++i) {
            CCar* car = new (&mFarStorage[i]) CCar(kCarModel, VEHICLE_CREATION_MISSION);
            Place(car, CVector(800.0f + 12.0f * float(i % 25), 800.0f + 12.0f * float(i / 25), 1.0f));
            mFar.push_back(car);
        }
        mReady = true;
    }

    // A car at the point, moving, its four wheels on the ground.
    static void Place(CCar* car, const CVector& at)
    {
        car->status = STATUS_PHYSICS;
        car->matrix.SetTranslate(at.x, at.y, at.z);
        car->moveSpeed = CVector(0.3f, 0.0f, 0.0f);
        for (float& ratio : car->m_afSuspensionRatio)
            ratio = 0.5f;
    }

    struct alignas(CCar) Storage
    {
        unsigned char bytes[sizeof(CCar)];
    };
    std::vector<CCar*> mNear;
    std::vector<CCar*> mFar;
    std::vector<CPed*> mBodies;
    std::unique_ptr<Storage[]> mFarStorage;
};

void BM_BumpCarsFarCars(benchmark::State& state)
{
    Scene& scene = Scene::Get();
    if (!scene.Ready()) {
        state.SkipWithError("no null render device or car set-up");
        return;
    }
    auto frames = [&] {
        for (int frame = 0; frame < 50; ++frame)
            scene.Frame();
    };
    double plain = 0.0, more = 0.0;
    bool plainFirst = true;
    for (auto _ : state) {
        if (plainFirst)
            plain += Seconds(frames);
        scene.AddFar();
        more += Seconds(frames);
        scene.RemoveFar();
        if (!plainFirst)
            plain += Seconds(frames);
        plainFirst = !plainFirst;
    }
    const double ratio = more / plain;
    state.counters["far_520_over_20"] = ratio;
    state.counters["within_10_percent"] = ratio <= 1.1 && ratio >= 1.0 / 1.1 ? 1.0 : 0.0;

    scene.AddFar();
    gAllocations = 0;
    gCounting = true;
    scene.Frame();
    gCounting = false;
    scene.RemoveFar();
    state.counters["allocations_per_frame"] = double(gAllocations.load());
}
BENCHMARK(BM_BumpCarsFarCars)->Unit(benchmark::kMillisecond)->Iterations(20)->Repetitions(5);

}  // namespace
