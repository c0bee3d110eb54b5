// The pickups' frame with the ordinary table full.
//
// BM_PickupsFrame times frames of CPickups::Update followed by the effects every pickup object
// runs as it prepares to draw (DoPickUpEffects, DoMoneyEffects, DoMinesEffects by the model), with
// 20 pickups and with all 320 ordinary slots used, in turn (the order swapped every iteration,
// each table built untimed before its frames). The pickups are weapons, money and mines around the
// camera, within reach of their glows and labels, and the player stands away from all of them, so
// that each does the same work every frame it is visited. Reported: `us_a_pickup_20` and
// `us_a_pickup_320` (a frame's time over the pickups in the table), `per_pickup_320_over_20`, and
// `allocations` in the timed frames (a counting allocator watches; none are expected). Times are
// the thread's processor time.
#include "CountingAllocator.h"

#include <benchmark/benchmark.h>

#include "PhysicsRun.h"
#include "ProcessTime.h"
#include "core/Pools.h"
#include "core/Timer.h"
#include "gameplay/Pickups.h"
#include "loading/AtomicModelInfo.h"
#include "loading/ModelInfoStore.h"
#include "loading/WellKnownModels.h"
#include "peds/PlayerPed.h"
#include "peds/PlayerState.h"
#include "world/ColModel.h"
#include "world/CollisionTests.h"
#include "world/Object.h"
#include "world/World.h"

namespace {

constexpr int kTimedFrames = 600;
constexpr int32_t kMoneyModel = 915;
constexpr int32_t kMineModel = 917;
constexpr int32_t kModels[] = {173, 178, 180, kMoneyModel, kMineModel};

CVector CameraAt()
{
    return CVector(0.0f, 0.0f, 3.0f);
}

class PickupField
{
public:
    explicit PickupField(benchmark::State& state) : mRun(state)
    {
        if (!mRun.Started())
            return;
        CCollisionTests::Init();
        CWellKnownModels::Init();
        for (int32_t model : kModels) {
            CAtomicModelInfo* info = CModelInfoStore::AddAtomicModel(model);
            auto* col = new CColModel();
            col->boundingBox.Set(CVector(-0.3f, -0.3f, -0.3f), CVector(0.3f, 0.3f, 0.3f), 0, 0);
            col->boundingSphere.Set(0.5f, CVector(), 0, 0);
            info->SetColModel(col, true);
        }
        CModelInfoStore::GetModelInfo(kMoneyModel)->SetName("Money");
        CWellKnownModels::MatchName("Money", kMoneyModel);
        CModelInfoStore::GetModelInfo(kMineModel)->SetName("barrel1");
        CWellKnownModels::MatchName("barrel1", kMineModel);
        CPickupsLinks links;
        links.getCameraPosition = CameraAt;
        CPickups::SetLinks(links);
        CTimer::timeInMilliseconds = 100000;
        mPlayer = new CPlayerPed();
        mPlayer->matrix.SetTranslate(500.0f, 500.0f, 1.0f);
        CWorld::AddEntity(mPlayer);
        gPlayers[FocusPlayerIndex].ped = mPlayer;
        mStarted = true;
    }
    ~PickupField()
    {
        CPickups::Shutdown();
        CPickups::SetLinks(CPickupsLinks{});
        gPlayers[FocusPlayerIndex].ped = nullptr;
        if (mPlayer) {
            CWorld::RemoveEntity(mPlayer);
            delete mPlayer;
        }
        if (mRun.Started()) {
            CWellKnownModels::Shutdown();
            CCollisionTests::Shutdown();
        }
    }
    PickupField(const PickupField&) = delete;
    PickupField& operator=(const PickupField&) = delete;

    bool Started() const { return mStarted; }

    // `count` pickups on a grid round the camera, within 10 of it: regenerating weapons (a shop's
    // every fourth), money that stays while the frames run, and unarmed mines.
    void BuildTable(int count)
    {
        for (CPickup& pickup : CPickups::pickups)
            pickup.Free();
        CPickups::Init();
        for (int i = 0; i < count; i++) {
            const int32_t model = kModels[i % 5];
            const uint8_t kind = model == kMoneyModel ? PICKUP_MONEY
                                 : model == kMineModel ? PICKUP_MINE_INACTIVE
                                 : i % 4 == 0          ? PICKUP_FOR_SALE
                                                       : PICKUP_REGENERATING;
            const CVector at(-9.0f + 1.0f * float(i % 19), -9.0f + 1.0f * float(i / 19 % 19), 1.0f);
            CPickups::GeneratePickup(at, model, kind, 10);
        }
    }

    static void Frames(int count)
    {
        for (int i = 0; i < count; i++) {
            CTimer::previousTimeInMilliseconds = CTimer::timeInMilliseconds;
            CTimer::timeInMilliseconds += 20;
            CTimer::frameCounter++;
            CPickups::Update();
            for (CPickup& pickup : CPickups::pickups) {
                if (!pickup.object)
                    continue;
                if (pickup.modelIndex == kMoneyModel)
                    CPickups::DoMoneyEffects(pickup.object);
                else if (pickup.modelIndex == kMineModel)
                    CPickups::DoMinesEffects(pickup.object);
                else
                    CPickups::DoPickUpEffects(pickup.object);
            }
            CPickups::numTexts = 0;  // the labels' 2D pass
        }
    }

    // The thread's seconds for the timed frames (12 s of game time: the money stays), counting
    // what they allocate.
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
};

void BM_PickupsFrame(benchmark::State& state)
{
    PickupField field(state);
    if (!field.Started())
        return;
    double few = 0.0, full = 0.0;
    bool fewFirst = true;
    constexpr int kFew = 20;
    gAllocations = 0;
    for (auto _ : state) {
        for (int side = 0; side < 2; side++) {
            const bool timeFew = (side == 0) == fewFirst;
            const int count = timeFew ? kFew : CPickups::kNumOrdinary;
            field.BuildTable(count);
            int made = 0;
            for (const CPickup& pickup : CPickups::pickups)
                made += pickup.object != nullptr;
            if (made != count) {
                state.SkipWithError("the pickups were not all made");
                return;
            }
            (timeFew ? few : full) += field.TimedFrames();
        }
        fewFirst = !fewFirst;
    }
    const double frames = double(state.iterations()) * kTimedFrames;
    const double perFew = few * 1e6 / frames / kFew;
    const double perFull = full * 1e6 / frames / CPickups::kNumOrdinary;
    state.counters["us_a_pickup_20"] = perFew;
    state.counters["us_a_pickup_320"] = perFull;
    state.counters["per_pickup_320_over_20"] = perFull / perFew;
    state.counters["allocations"] = double(gAllocations.load());
}

}  // namespace

BENCHMARK(BM_PickupsFrame)->Iterations(4)->Repetitions(3)->Unit(benchmark::kMillisecond);
