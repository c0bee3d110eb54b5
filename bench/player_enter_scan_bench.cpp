// The enter button's scan for a vehicle to get into (CPlayerState::ScanForVehicleToEnter): it scores
// the vehicles of the world sectors that the 10.0 around the player reaches, so its cost follows
// the vehicles near the player, not the vehicles in the world.
//
// The player stands in the middle of a sector (so that the 10.0 reaches that sector alone) with 10
// vehicles within 10.0 around it. The baseline scans among those 10; the measured side scans among
// the same 10 with 100 more vehicles outside the 10.0, added to the world before its timing and
// taken out after it (the order of the sides swapped every iteration). Both benchmarks report
// `ratio` (measured over baseline) and `under_1_10`:
//
// BM_EnterScanWithVehiclesElsewhere: the 100 stand in the sectors around, beyond the scan's reach.
// BM_EnterScanWithVehiclesInItsSector: the 100 stand in the player's own sector, 12 to 19 away,
//   so the scan meets each of them and turns it away; this one shows what a vehicle the scan
//   passes over costs.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "ProcessTime.h"
#include "core/Pools.h"
#include "loading/AtomicModelInfo.h"
#include "loading/ModelInfoStore.h"
#include "peds/PlayerPed.h"
#include "peds/PlayerState.h"
#include "support/WorldScope.h"
#include "vehicles/Car.h"
#include "world/ColModel.h"
#include "world/World.h"

namespace {

constexpr int32_t kCarModel = 900;
constexpr int kNear = 10;
constexpr int kOutside = 100;
constexpr int kScansATiming = 2000;
const CVector kPlayerAt(20.0f, 20.0f, 1.0f);  // the middle of sector (50, 50), which spans 0..40

void DeclareCarModel()
{
    auto* box = new CColModel();
    box->boundingBox.Set(CVector(-1.0f, -2.0f, -0.5f), CVector(1.0f, 2.0f, 1.0f), 0, 0);
    box->boundingSphere.Set(2.4f, CVector(0.0f, 0.0f, 0.25f), 0, 0);
    CModelInfoStore::AddAtomicModel(kCarModel)->SetColModel(box, true);
}

CCar* MakeCar(const CVector& at)
{
    auto* car = new CCar(kCarModel, VEHICLE_CREATION_MISSION);
    if (!car)
        return nullptr;
    car->AssignModelOnly(kCarModel);
    car->matrix.SetTranslate(at.x, at.y, at.z);
    return car;
}

// A point on the circle of the radius about the player, the n-th of `count`.
CVector Around(float radius, int n, int count)
{
    const float angle = 6.2831853f * float(n) / float(count);
    return CVector(kPlayerAt.x + radius * std::cos(angle), kPlayerAt.y + radius * std::sin(angle), kPlayerAt.z);
}

class ScanScene
{
public:
    // With `inSector`, the 100 outside the reach stand in the player's own sector; else around it.
    explicit ScanScene(bool inSector)
    {
        DeclareCarModel();
        mPlayer = new CPlayerPed();
        mPlayer->matrix.SetTranslate(kPlayerAt.x, kPlayerAt.y, kPlayerAt.z);
        gPlayers[FocusPlayerIndex].ped = mPlayer;
        for (int n = 0; n < kNear; n++) {
            if (CCar* car = MakeCar(Around(3.0f + 0.5f * float(n), n, kNear))) {
                CWorld::AddEntity(car);
                mCars.push_back(car);
            }
        }
        for (int n = 0; n < kOutside; n++) {
            // In the sector: 12 to 19 from the player, within 0..40 each way. Around it: 60 to 100
            // away, in the sectors about it.
            const float radius = inSector ? 12.0f + 7.0f * float(n % 8) / 7.0f : 60.0f + 40.0f * float(n % 5) / 4.0f;
            if (CCar* car = MakeCar(Around(radius, n, kOutside)))
                mOutside.push_back(car);
        }
    }
    ~ScanScene()
    {
        SetOutside(false);
        for (CCar* car : mOutside)
            delete car;
        for (CCar* car : mCars) {
            CWorld::RemoveEntity(car);
            delete car;
        }
        gPlayers[FocusPlayerIndex].ped = nullptr;
        delete mPlayer;
    }
    ScanScene(const ScanScene&) = delete;
    ScanScene& operator=(const ScanScene&) = delete;

    bool Complete() const { return int(mCars.size()) == kNear && int(mOutside.size()) == kOutside; }

    void SetOutside(bool inWorld)
    {
        if (inWorld == mOutsideInWorld)
            return;
        for (CCar* car : mOutside) {
            if (inWorld)
                CWorld::AddEntity(car);
            else
                CWorld::RemoveEntity(car);
        }
        mOutsideInWorld = inWorld;
    }

    // The scans of one timing; false when a scan did not find a near vehicle.
    bool Scan() const
    {
        CVehicle* found = nullptr;
        for (int i = 0; i < kScansATiming; i++) {
            found = CPlayerState::ScanForVehicleToEnter(mPlayer, nullptr);
            benchmark::DoNotOptimize(found);
        }
        return found != nullptr;
    }

private:
    CPlayerPed* mPlayer = nullptr;
    std::vector<CCar*> mCars;
    std::vector<CCar*> mOutside;
    bool mOutsideInWorld = false;
};

void RunScan(benchmark::State& state, bool inSector)
{
    test::WorldScope world;
    if (!world.Started()) {
        state.SkipWithError("the kit did not start");
        return;
    }
    ScanScene scene(inSector);
    if (!scene.Complete()) {
        state.SkipWithError("the vehicle pool did not hold the scene");
        return;
    }
    // The outside vehicles go into the world and out of it between the timings, untimed. Times
    // are the thread's processor time: the machine is shared.
    double nearOnly = 0.0;
    double withOutside = 0.0;
    bool nearFirst = true;
    const auto timed = [&](bool outside, double& seconds) {
        scene.SetOutside(outside);
        const double start = bench::ThreadSeconds();
        const bool found = scene.Scan();
        seconds += bench::ThreadSeconds() - start;
        return found;
    };
    for (auto _ : state) {
        const bool found = nearFirst ? timed(false, nearOnly) && timed(true, withOutside)
                                     : timed(true, withOutside) && timed(false, nearOnly);
        if (!found) {
            state.SkipWithError("the scan found no vehicle near the player");
            return;
        }
        nearFirst = !nearFirst;
    }
    scene.SetOutside(false);
    const double scans = double(state.iterations()) * kScansATiming;
    if (nearOnly <= 0.0 || scans == 0.0)
        return;
    state.counters["near_only_ns_a_scan"] = nearOnly * 1e9 / scans;
    state.counters["with_100_outside_ns_a_scan"] = withOutside * 1e9 / scans;
    state.counters["ratio"] = withOutside / nearOnly;
    state.counters["under_1_10"] = withOutside / nearOnly < 1.10 ? 1.0 : 0.0;
}

void BM_EnterScanWithVehiclesElsewhere(benchmark::State& state)
{
    RunScan(state, false);
}
BENCHMARK(BM_EnterScanWithVehiclesElsewhere)->Unit(benchmark::kMillisecond)->Iterations(60)->Repetitions(5);

void BM_EnterScanWithVehiclesInItsSector(benchmark::State& state)
{
    RunScan(state, true);
}
BENCHMARK(BM_EnterScanWithVehiclesInItsSector)->Unit(benchmark::kMillisecond)->Iterations(60)->Repetitions(5);

}  // namespace
