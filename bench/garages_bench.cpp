// The garages' frame with the vehicle and ped pools full.
//
// BM_GaragesUpdate times frames of CGarages::Update with one garage and with the whole table of
// 32, in turn (the order swapped every iteration, each table built and brought to its steady state
// untimed before its frames). Every garage is of kind 11 standing open with a car inside, so that
// each asks the world every frame whether its box is empty and keeps its door open; the player
// stands on foot outside them all, so that every garage does the same work. The rest of the vehicle pool
// and the whole ped pool stand in the world away from the boxes, and every 16th frame's clean-up
// walks the vehicle pool for one garage in turn: a timing runs 512 frames, the clean-up cursor's
// whole round. Reported: `us_a_garage_1` and `us_a_garage_32` (a frame's time over the garages in
// the table), `per_garage_32_over_1` and `within_10_percent`, and `allocations` in the timed
// frames (a counting allocator watches; none are expected). Times are the thread's processor time.
#include "CountingAllocator.h"

#include <benchmark/benchmark.h>

#include <vector>

#include "PhysicsRun.h"
#include "ProcessTime.h"
#include "core/Pools.h"
#include "core/Timer.h"
#include "gameplay/Garages.h"
#include "loading/HierarchyModelInfo.h"
#include "loading/ModelInfoStore.h"
#include "loading/VehicleModelInfo.h"
#include "peds/PlayerPed.h"
#include "peds/PlayerState.h"
#include "peds/PolicePed.h"
#include "vehicles/Boat.h"
#include "vehicles/Car.h"
#include "vehicles/Train.h"
#include "world/ColModel.h"
#include "world/CollisionTests.h"
#include "world/World.h"

namespace {

constexpr int32_t kCarModel = 120;
constexpr int32_t kPedModel = 906;
constexpr int kTimedFrames = 2048;  // four rounds of the clean-up cursor
constexpr int kSettleFrames = 200;  // a closed door opened: 4.0 at 0.035 a frame takes 115

// A garage's box on a grid of 8 by 4, 40 apart, away from the built-in crusher.
CVector GarageLow(int i)
{
    return CVector(-600.0f + 40.0f * float(i % 8), -600.0f + 40.0f * float(i / 8), 0.0f);
}

class GarageCity
{
public:
    explicit GarageCity(benchmark::State& state) : mRun(state)
    {
        if (!mRun.Started())
            return;
        CCollisionTests::Init();
        auto* col = new CColModel();
        col->boundingBox.Set(CVector(-1.0f, -2.2f, 0.0f), CVector(1.0f, 2.2f, 1.4f), 0, 0);
        col->boundingSphere.Set(2.5f, CVector(0.0f, 0.0f, 0.7f), 0, 0);
        col->spheres = new CCollisionSphere[2];
        col->spheres[0].Set(1.0f, CVector(0.0f, -1.2f, 0.7f), 0, 0);
        col->spheres[1].Set(1.0f, CVector(0.0f, 1.2f, 0.7f), 0, 0);
        col->numSpheres = 2;
        CVehicleModelInfo* car = CModelInfoStore::AddVehicleModel(kCarModel);
        car->SetName("car120");
        car->SetColModel(col, true);
        car->vehicleKind = VEHICLE_KIND_CAR;
        CPedModelInfo* ped = CModelInfoStore::AddPedModel(kPedModel);
        ped->SetName("player");
        ped->SetColModel(&CCollisionTests::pedModel, false);

        CTimer::timeInMilliseconds = 100000;
        mPlayer = new CPlayerPed();
        mPlayer->modelIndex = kPedModel;
        CWorld::AddEntity(mPlayer);
        gPlayers[FocusPlayerIndex].ped = mPlayer;
        // The peds and the cars not in a garage stand in rows far from every box.
        for (int i = 0; CPools::GetPedPool()->GetNoOfUsedSpaces() < CPools::kPeds; i++) {
            auto* other = new CPed(PEDTYPE_CIVMALE);
            other->modelIndex = kPedModel;
            other->matrix.SetTranslate(400.0f + 3.0f * float(i % 20), 400.0f + 3.0f * float(i / 20), 1.0f);
            CWorld::AddEntity(other);
            mPeds.push_back(other);
        }
        for (int i = 0; CPools::GetVehiclePool()->GetNoOfUsedSpaces() < CPools::kVehicles; i++) {
            auto* other = new CCar(kCarModel, VEHICLE_CREATION_TRAFFIC);
            other->status = STATUS_ABANDONED;
            if (i < CGarages::kMaxGarages) {
                const CVector low = GarageLow(i);
                other->matrix.SetTranslate(low.x + 5.0f, low.y + 5.0f, 1.0f);
            } else {
                other->matrix.SetTranslate(200.0f + 4.0f * float(i % 20), 200.0f + 6.0f * float(i / 20), 1.0f);
            }
            CWorld::AddEntity(other);
            mCars.push_back(other);
        }
        mStarted = true;
    }
    ~GarageCity()
    {
        CGarages::Shutdown();
        gPlayers[FocusPlayerIndex].ped = nullptr;
        for (CEntity* entity : mCars) {
            CWorld::RemoveEntity(entity);
            delete entity;
        }
        for (CEntity* entity : mPeds) {
            CWorld::RemoveEntity(entity);
            delete entity;
        }
        if (mPlayer) {
            CWorld::RemoveEntity(mPlayer);
            delete mPlayer;
        }
        if (mRun.Started())
            CCollisionTests::Shutdown();
    }
    GarageCity(const GarageCity&) = delete;
    GarageCity& operator=(const GarageCity&) = delete;

    bool Started() const { return mStarted; }

    // A table of `count` kind-11 garages, each opened over its car, and brought to rest.
    void BuildTable(int count)
    {
        CGarages::Init();
        // The built-in crusher is taken out: every garage timed is of one kind.
        CGarage& first = CGarages::garages[0];
        first = CGarage();
        CGarages::numGarages = 0;
        for (int i = 0; i < count; i++) {
            const CVector low = GarageLow(i);
            CGarages::AddGarage(low.x, low.y, 0.0f, low.x + 10.0f, low.y + 10.0f, 4.0f, GarageKind::OpenUntilEmpty, 0);
            CGarages::ActivateGarage(static_cast<int16_t>(i));
        }
        mPlayer->matrix.SetTranslate(-620.0f, -620.0f, 1.0f);
        Frames(kSettleFrames);
    }

    static void Frames(int count)
    {
        for (int i = 0; i < count; i++) {
            CTimer::previousTimeInMilliseconds = CTimer::timeInMilliseconds;
            CTimer::timeInMilliseconds += 20;
            CTimer::frameCounter++;
            CGarages::Update();
        }
    }

    // The thread's seconds for the timed frames, counting what they allocate.
    double TimedFrames()
    {
        gCounting = true;
        const double start = bench::ThreadSeconds();
        Frames(kTimedFrames);
        const double seconds = bench::ThreadSeconds() - start;
        gCounting = false;
        return seconds;
    }

private:
    bench::PhysicsRun mRun;
    bool mStarted = false;
    CPlayerPed* mPlayer = nullptr;
    std::vector<CEntity*> mPeds;
    std::vector<CEntity*> mCars;
};

void BM_GaragesUpdate(benchmark::State& state)
{
    GarageCity city(state);
    if (!city.Started())
        return;
    double one = 0.0, full = 0.0;
    bool oneFirst = true;
    gAllocations = 0;
    for (auto _ : state) {
        for (int side = 0; side < 2; side++) {
            const bool timeOne = (side == 0) == oneFirst;
            city.BuildTable(timeOne ? 1 : CGarages::kMaxGarages);
            if (CGarages::numGarages != (timeOne ? 1 : CGarages::kMaxGarages) ||
                CGarages::garages[CGarages::numGarages - 1].doorState != GarageDoorState::Open) {
                state.SkipWithError("the garages did not open");
                return;
            }
            (timeOne ? one : full) += city.TimedFrames();
        }
        oneFirst = !oneFirst;
    }
    const double frames = double(state.iterations()) * kTimedFrames;
    const double perGarageOne = one * 1e6 / frames;
    const double perGarageFull = full * 1e6 / frames / CGarages::kMaxGarages;
    const double ratio = perGarageFull / perGarageOne;
    state.counters["us_a_garage_1"] = perGarageOne;
    state.counters["us_a_garage_32"] = perGarageFull;
    state.counters["per_garage_32_over_1"] = ratio;
    state.counters["within_10_percent"] = ratio >= 0.9 && ratio <= 1.1 ? 1.0 : 0.0;
    state.counters["allocations"] = double(gAllocations.load());
}
BENCHMARK(BM_GaragesUpdate)->Unit(benchmark::kMillisecond)->Iterations(20)->Repetitions(5);

}  // namespace
