// The special car models' scans and the hydraulics' frame, on the null render device's scene.
//
// BM_SpecialCarsFarCars runs a frame of TankCrushCars for 20 tanks, each touching six wrecks
// among 20 cars (wrecks are never crushed again, so every frame does the same work), and of
// RcCarTouchesWheel for 100 toy cars standing among the same 20 cars (within 10 of them, clear of
// every wheel, so that every call scans all it reaches and answers false), with and without 500
// more cars standing in sectors no toy car reaches, in turn (the 500 are added to the world and
// taken out between the timings, the order swapped every iteration). It reports, for each of the
// two, the time with the 500 over the time without (`tank_far_over_near`, `toy_far_over_near`:
// 1.0 when the work does not grow with cars elsewhere; `within_10_percent` says whether both
// changed by less than 10%).
//
// BM_HydraulicsFrame moves the right stick round a circle under a hydraulic car for 100 frames
// after its first one and counts the allocations of those frames (`allocations_per_frame`, by the
// counting allocator); the time is that of one frame.
//
// The vehicle pool holds 110 vehicles, so all but the 20 near cars are built in storage of the
// benchmark's own.
// Times are the thread's processor time.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <new>
#include <vector>

#include "CountingAllocator.h"
#include "EffectsScene.h"
#include "core/Pad.h"
#include "loading/ModelInfoStore.h"
#include "loading/VehicleModelInfo.h"
#include "peds/PlayerState.h"
#include "vehicles/Car.h"
#include "vehicles/HandlingTable.h"
#include "world/ColModel.h"
#include "world/World.h"

namespace {

constexpr int32_t kCarModel = 700;
constexpr int32_t kTankModel = 122;
constexpr int32_t kToyCarModel = 131;
constexpr int32_t kHydraulicModel = 135;
constexpr int32_t kHandlingIndex = 7;
constexpr int kNearCars = 20;
constexpr int kFarCars = 500;
constexpr int kTanks = 20;
constexpr int kToyCars = 100;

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

    void TankFrame()
    {
        for (CCar* tank : mTanks)
            tank->TankCrushCars();
    }
    bool ToyFrame()
    {
        bool touched = false;
        for (CCar* toy : mToys)
            touched = toy->RcCarTouchesWheel() || touched;
        return touched;
    }
    CCar* Hydraulic() { return mHydraulic; }

private:
    Scene()
    {
        if (!Start(CVector(0.0f, 20.0f, 0.0f), test::kEffectsFloorModel))
            return;
        mStorage = std::make_unique<Storage[]>(kStored);
        CHandlingTable::Init();
        CHandlingEntry* handling = CHandlingTable::GetEntry(kHandlingIndex);
        handling->m_fSuspensionUpperLimit = 0.3f;
        handling->m_fSuspensionLowerLimit = -0.2f;
        handling->m_fSuspensionForceLevel = 1.0f;
        handling->m_fMass = 1500.0f;
        handling->m_fTurnMass = 4000.0f;
        for (int32_t id : {kCarModel, kTankModel, kToyCarModel, kHydraulicModel}) {
            CVehicleModelInfo* model = CModelInfoStore::AddVehicleModel(id);
            if (!model)
                return;
            model->handlingId = kHandlingIndex;
            model->wheelScale = 0.8f;
            const float half = id == kToyCarModel ? 0.3f : 1.0f;
            auto* col = new CColModel();
            col->boundingBox.Set(CVector(-half, -2.0f * half, -0.5f), CVector(half, 2.0f * half, 1.0f), 0, 0);
            col->boundingSphere.Set(2.5f * half, CVector(), 0, 0);
            model->SetColModel(col, true);
        }

        // The near cars in a row 6 apart along x, their wheels on the ground; the toy cars between
        // them, clear of every wheel.
        for (int i = 0; i < kNearCars; ++i) {
            CCar* car = new CCar(kCarModel, VEHICLE_CREATION_MISSION);
            Place(car, CVector(float(i) * 6.0f, 0.0f, 1.0f), STATUS_PHYSICS);
            CWorld::AddEntity(car);
            mNear.push_back(car);
        }
        for (int i = 0; i < kToyCars; ++i) {
            CCar* toy = Make(kToyCarModel);
            Place(toy, CVector(3.0f + float(i % kNearCars) * 6.0f, float(i / kNearCars) - 2.0f, 1.0f),
                  STATUS_PLAYER_REMOTE);
            mToys.push_back(toy);
        }
        // The tanks, moving, each touching six of the near cars, all of them wrecks.
        for (CCar* car : mNear)
            car->flags.isBurnt = true;
        for (int i = 0; i < kTanks; ++i) {
            CCar* tank = Make(kTankModel);
            Place(tank, CVector(float(i) * 6.0f, 20.0f, 1.0f), STATUS_PHYSICS);
            for (int c = 0; c < CPhysicalEntity::kMaxContacts; ++c)
                tank->contacts[c] = mNear[(i + c) % kNearCars];
            tank->contactCount = CPhysicalEntity::kMaxContacts;
            mTanks.push_back(tank);
        }
        // The far cars, beyond the pool, in a block of sectors far from the toy cars.
        for (int i = 0; i < kFarCars; ++i) {
            CCar* car = Make(kCarModel);
            Place(car, CVector(800.0f + 12.0f * float(i % 25), 800.0f + 12.0f * float(i / 25), 1.0f), STATUS_PHYSICS);
            mFar.push_back(car);
        }
        mHydraulic = Make(kHydraulicModel);
        Place(mHydraulic, CVector(-40.0f, 0.0f, 1.0f), STATUS_PLAYER);
        mReady = true;
    }

    // A car at the point in the status, moving, its four wheels on the ground.
    static void Place(CCar* car, const CVector& at, uint8_t status)
    {
        car->status = status;
        car->matrix.SetTranslate(at.x, at.y, at.z);
        car->moveSpeed = CVector(0.3f, 0.0f, 0.0f);
        for (float& ratio : car->m_afSuspensionRatio)
            ratio = 0.5f;
    }

    struct alignas(CCar) Storage
    {
        unsigned char bytes[sizeof(CCar)];
    };
    // A car of the model in the benchmark's own storage.
    CCar* Make(int32_t model) { return new (&mStorage[mStored++]) CCar(model, VEHICLE_CREATION_MISSION); }
    static constexpr int kStored = kFarCars + kToyCars + kTanks + 1;
    std::vector<CCar*> mNear;
    std::vector<CCar*> mFar;
    std::vector<CCar*> mToys;
    std::vector<CCar*> mTanks;
    CCar* mHydraulic = nullptr;
    std::unique_ptr<Storage[]> mStorage;
    int mStored = 0;
};

void BM_SpecialCarsFarCars(benchmark::State& state)
{
    Scene& scene = Scene::Get();
    if (!scene.Ready()) {
        state.SkipWithError("no null render device or car set-up");
        return;
    }
    bool touched = false;
    auto tankFrames = [&] {
        for (int frame = 0; frame < 200; ++frame)
            scene.TankFrame();
    };
    auto toyFrames = [&] {
        for (int frame = 0; frame < 20; ++frame)
            touched = scene.ToyFrame() || touched;
    };
    double tankNear = 0.0, tankFar = 0.0, toyNear = 0.0, toyFar = 0.0;
    bool nearFirst = true;
    for (auto _ : state) {
        if (nearFirst) {
            tankNear += Seconds(tankFrames);
            toyNear += Seconds(toyFrames);
        }
        scene.AddFar();
        tankFar += Seconds(tankFrames);
        toyFar += Seconds(toyFrames);
        scene.RemoveFar();
        if (!nearFirst) {
            tankNear += Seconds(tankFrames);
            toyNear += Seconds(toyFrames);
        }
        nearFirst = !nearFirst;
    }
    if (touched) {
        state.SkipWithError("a toy car touched a wheel: the calls did not all do the same work");
        return;
    }
    const double tank = tankFar / tankNear;
    const double toy = toyFar / toyNear;
    auto within = [](double ratio) { return ratio <= 1.1 && ratio >= 1.0 / 1.1; };
    state.counters["tank_far_over_near"] = tank;
    state.counters["toy_far_over_near"] = toy;
    state.counters["within_10_percent"] = within(tank) && within(toy) ? 1.0 : 0.0;
}
BENCHMARK(BM_SpecialCarsFarCars)->Unit(benchmark::kMillisecond)->Iterations(20)->Repetitions(5);

void BM_HydraulicsFrame(benchmark::State& state)
{
    Scene& scene = Scene::Get();
    if (!scene.Ready()) {
        state.SkipWithError("no null render device or car set-up");
        return;
    }
    CCar* car = scene.Hydraulic();
    CPad& pad = CPad::pads[0];
    int frame = 0;
    auto step = [&] {
        const float angle = 0.1f * float(frame++);
        pad.NewState.RightStickX = int16_t(127.0f * std::cos(angle));
        pad.NewState.RightStickY = int16_t(127.0f * std::sin(angle));
        car->ProcessHydraulics();
    };
    step();  // the first frame takes the player's copy of the collision model
    if (!car->m_bUsePlayerColModel) {
        state.SkipWithError("the hydraulic car took no collision model");
        return;
    }
    for (auto _ : state)
        step();
    gAllocations = 0;
    gCounting = true;
    for (int i = 0; i < 100; ++i)
        step();
    gCounting = false;
    state.counters["allocations_per_frame"] = double(gAllocations.load()) / 100.0;
    gPlayers[FocusPlayerIndex].Clear();
}
BENCHMARK(BM_HydraulicsFrame)->Repetitions(5);

}  // namespace
