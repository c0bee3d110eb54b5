// The road blocks' and the cranes' frames.
//
// BM_RoadBlocksFrame times frames of CRoadBlocks::Update over 600 spots and over 300 (the
// baseline), in turn (the order swapped every iteration). The spots are road pieces on a grid, the
// player drives round a circle through them so that spots come into range and leave it every
// frame, with the wanted record's road-block chance 0 so that no block is built (every spot does
// the same range work each visit). BM_CranesFrame times frames of CCranes::Update with 8 top
// cranes and with 1, each active and looking over an empty zone every frame (the sector scan of
// the zone, the hook's swing, the building's and hook's matrices). Reported: the time a spot or a
// crane takes in each table, the ratio of the large table's over the small's, and `allocations` in
// the timed frames (a counting allocator watches; none are expected). Times are the thread's
// processor time.
#include "CountingAllocator.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "PhysicsRun.h"
#include "ProcessTime.h"
#include "core/Timer.h"
#include "gameplay/Cranes.h"
#include "gameplay/RoadBlocks.h"
#include "loading/AtomicModelInfo.h"
#include "loading/ModelInfoStore.h"
#include "loading/WellKnownModels.h"
#include "peds/PlayerPed.h"
#include "peds/PlayerState.h"
#include "vehicles/PathGraph.h"
#include "world/Building.h"
#include "world/ColModel.h"
#include "world/CollisionTests.h"
#include "world/Object.h"
#include "world/Treadable.h"
#include "world/World.h"

namespace {

constexpr int kTimedFrames = 1600;
constexpr int32_t kRoadModel = 940;
constexpr int32_t kCraneModel = 931;
constexpr int32_t kMagnetModel = 932;

void DeclareBox(int32_t id, float half)
{
    CAtomicModelInfo* info = CModelInfoStore::AddAtomicModel(id);
    auto* col = new CColModel();
    col->boundingBox.Set(CVector(-half, -half, -1.0f), CVector(half, half, 0.0f), 0, 0);
    col->boundingSphere.Set(half * 1.5f, CVector(), 0, 0);
    info->SetColModel(col, true);
}

class SideSystemsField
{
public:
    explicit SideSystemsField(benchmark::State& state) : mRun(state)
    {
        if (!mRun.Started())
            return;
        CCollisionTests::Init();
        CWellKnownModels::Init();
        DeclareBox(kRoadModel, 5.0f);
        DeclareBox(kCraneModel, 2.0f);
        DeclareBox(kMagnetModel, 0.5f);
        CModelInfoStore::GetModelInfo(kCraneModel)->SetName("cranetopa");
        CWellKnownModels::MatchName("cranetopa", kCraneModel);
        CModelInfoStore::GetModelInfo(kMagnetModel)->SetName("magnet");
        CWellKnownModels::MatchName("magnet", kMagnetModel);
        CTimer::timeInMilliseconds = 100000;
        CTimer::timeStep = 1.0f;
        mPlayer = new CPlayerPed();
        mPlayer->matrix.SetTranslate(0.0f, 0.0f, 1.0f);
        CWorld::AddEntity(mPlayer);
        gPlayers[FocusPlayerIndex].ped = mPlayer;
        mStarted = true;
    }
    ~SideSystemsField()
    {
        CRoadBlocks::Shutdown();
        CCranes::ShutdownCranes();
        CPathGraph::Shutdown();
        gPlayers[FocusPlayerIndex].ped = nullptr;
        if (mPlayer) {
            CWorld::RemoveEntity(mPlayer);
            delete mPlayer;
        }
        ClearEntities();
        if (mRun.Started()) {
            CWellKnownModels::Shutdown();
            CCollisionTests::Shutdown();
        }
    }
    SideSystemsField(const SideSystemsField&) = delete;
    SideSystemsField& operator=(const SideSystemsField&) = delete;

    bool Started() const { return mStarted; }

    // `count` road-block spots on a 25 x 24 grid 20 apart about the origin.
    bool BuildSpots(int count)
    {
        CRoadBlocks::Shutdown();
        CPathGraph::Shutdown();
        ClearEntities();
        for (int i = 0; i < count; i++) {
            auto* road = new CTreadable();
            if (!road)
                return false;
            road->AssignModelOnly(kRoadModel);
            road->matrix.SetTranslate(-240.0f + 20.0f * float(i % 25), -240.0f + 20.0f * float(i / 25), 0.0f);
            CWorld::AddEntity(road);
            mEntities.push_back(road);
            CPathGraph::sRoadBlockFlags[CPathGraph::sNumPathObjects] = CPathGraph::kRoadBlockSite;
            CPathGraph::RegisterPathObject(road);
        }
        CRoadBlocks::Init();
        return CRoadBlocks::numSpots == count;
    }
    // `count` top cranes 40 apart within 150 of the game camera (at the origin without its link), each
    // active over an empty zone beside it.
    bool BuildCranes(int count)
    {
        CCranes::ShutdownCranes();
        ClearEntities();
        for (int i = 0; i < count; i++) {
            auto* crane = new CBuilding();
            if (!crane)
                return false;
            crane->AssignModelOnly(kCraneModel);
            crane->matrix.SetTranslate(-140.0f + 40.0f * float(i), 40.0f, 0.0f);
            CWorld::AddEntity(crane);
            mEntities.push_back(crane);
        }
        CCranes::InitCranes();
        for (int i = 0; i < count; i++) {
            const float x = -140.0f + 40.0f * float(i);
            CCranes::ActivateCrane(x - 5.0f, x + 5.0f, 15.0f, 25.0f, x + 20.0f, 40.0f, 2.0f, 0.0f, false, false, x,
                                   40.0f);
        }
        return CCranes::numCranes == count;
    }

    // The thread's seconds for the timed frames, counting what they allocate.
    template <class Step> double TimedFrames(Step step)
    {
        gCounting = true;
        const double start = bench::ThreadSeconds();
        for (int i = 0; i < kTimedFrames; i++) {
            CTimer::previousTimeInMilliseconds = CTimer::timeInMilliseconds;
            CTimer::timeInMilliseconds += 20;
            CTimer::frameCounter++;
            step(i);
        }
        const double seconds = bench::ThreadSeconds() - start;
        gCounting = false;
        return seconds;
    }

    CPlayerPed* Player() const { return mPlayer; }

private:
    void ClearEntities()
    {
        for (CBuilding* entity : mEntities) {
            CWorld::RemoveEntity(entity);
            delete entity;
        }
        mEntities.clear();
    }

    bench::PhysicsRun mRun;
    bool mStarted = false;
    CPlayerPed* mPlayer = nullptr;
    std::vector<CBuilding*> mEntities;
};

void BM_RoadBlocksFrame(benchmark::State& state)
{
    SideSystemsField field(state);
    if (!field.Started())
        return;
    CPlayerPed* player = field.Player();
    // Round a circle of 150 through the grid, once every 400 frames.
    const auto drive = [player](int frame) {
        const float angle = float(frame) * 6.2831853f / 400.0f;
        player->matrix.GetPosition() = CVector(150.0f * std::cos(angle), 150.0f * std::sin(angle), 1.0f);
        CRoadBlocks::Update();
    };
    double small = 0.0, large = 0.0;
    bool smallFirst = true;
    constexpr int kSmall = 300;
    constexpr int kLarge = CRoadBlocks::kMaxSpots;
    gAllocations = 0;
    for (auto _ : state) {
        for (int side = 0; side < 2; side++) {
            const bool timeSmall = (side == 0) == smallFirst;
            if (!field.BuildSpots(timeSmall ? kSmall : kLarge)) {
                state.SkipWithError("the spots were not all made");
                return;
            }
            (timeSmall ? small : large) += field.TimedFrames(drive);
        }
        smallFirst = !smallFirst;
    }
    const double frames = double(state.iterations()) * kTimedFrames;
    const double perSmall = small * 1e9 / frames / kSmall;
    const double perLarge = large * 1e9 / frames / kLarge;
    state.counters["ns_a_spot_300"] = perSmall;
    state.counters["ns_a_spot_600"] = perLarge;
    state.counters["per_spot_600_over_300"] = perLarge / perSmall;
    state.counters["allocations"] = double(gAllocations.load());
}

void BM_CranesFrame(benchmark::State& state)
{
    SideSystemsField field(state);
    if (!field.Started())
        return;
    const auto step = [](int) { CCranes::Update(); };
    double one = 0.0, eight = 0.0;
    bool oneFirst = true;
    gAllocations = 0;
    for (auto _ : state) {
        for (int side = 0; side < 2; side++) {
            const bool timeOne = (side == 0) == oneFirst;
            if (!field.BuildCranes(timeOne ? 1 : CCranes::kMaxCranes)) {
                state.SkipWithError("the cranes were not all made");
                return;
            }
            (timeOne ? one : eight) += field.TimedFrames(step);
        }
        oneFirst = !oneFirst;
    }
    const double frames = double(state.iterations()) * kTimedFrames;
    const double perOne = one * 1e9 / frames;
    const double perEight = eight * 1e9 / frames / CCranes::kMaxCranes;
    state.counters["ns_a_crane_1"] = perOne;
    state.counters["ns_a_crane_8"] = perEight;
    state.counters["per_crane_8_over_1"] = perEight / perOne;
    state.counters["allocations"] = double(gAllocations.load());
}

}  // namespace

BENCHMARK(BM_RoadBlocksFrame)->Iterations(4)->Repetitions(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CranesFrame)->Iterations(4)->Repetitions(3)->Unit(benchmark::kMillisecond);
