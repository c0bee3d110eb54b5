// The world update with the ped pool full: 140 peds walking on a flat floor, against 10 of them
// alone, in the same run. Every ped wears the ped fixture clump playing its walk clip of a written
// clip file, walks (gait and clip walk, a walking speed along its heading) and turns a little each
// frame, so that it walks round in a circle of its own and stays on the floor. They stand on a grid
// 9 apart (a crowded pavement) or 25 apart (spread over the map), the benchmark's argument.
//
// BM_PedLogicFullPool times, in every iteration, one update with the 10 peds alone in the world
// (the baseline) and one with all 140, in turn with the order swapped from one iteration to the
// next; the other 130 are taken out of the world and put back untimed. It reports each side's
// mean update in microseconds, `per_ped_ratio`, the time per ped with 140 over that with 10 (the
// goal is within 1.2), `within_20_percent` saying whether it was, `frame_share_percent`, the
// update with 140 peds as a share of a 33.3 ms frame, `per_ped_frame_share_percent` the same for
// one ped of them, and `allocations_per_update`, the heap allocations of the timed updates over
// their number (the goal is 0), counted by the counting allocator.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "CountingAllocator.h"
#include "PhysicsRun.h"
#include "anim/ClipIds.h"
#include "anim/ClipStore.h"
#include "anim/ClumpClips.h"
#include "core/Pools.h"
#include "core/Timer.h"
#include "loading/AtomicModelInfo.h"
#include "loading/DataFileLoader.h"
#include "loading/HierarchyModelInfo.h"
#include "loading/ModelInfoStore.h"
#include "peds/Ped.h"
#include "platform/kit/Clump.h"
#include "support/ClipFileWriter.h"
#include "support/KitFixture.h"
#include "support/KitStreamWriter.h"
#include "support/TempFolder.h"
#include "world/Building.h"
#include "world/ColModel.h"
#include "world/CollisionPrimitives.h"
#include "world/CollisionTests.h"
#include "world/World.h"

namespace {

constexpr int32_t kPedModel = 1;  // the clip groups' skeleton
constexpr int32_t kFloorModel = 912;
constexpr int kAllPeds = 140;  // the ped pool
constexpr int kFewPeds = 10;   // the baseline's, every fourteenth of them
constexpr int kColumns = 14;
constexpr float kWalkSpeed = 0.05f;  // units a step
constexpr float kTurnPerStep = 0.02f;
constexpr int kWarmUpdates = 100;
constexpr double kFrameSeconds = 1.0 / 30.0;

bool LoadPedModel()
{
    test::FixtureClump clump = test::MakePedFixtureClump();
    CPedModelInfo* model = CModelInfoStore::AddPedModel(kPedModel);
    model->SetName("walker");
    model->clipGroup = 0;
    const std::vector<uint8_t> bytes = test::WriteClump(clump);
    test::ReadStream stream(bytes);
    if (!CDataFileLoader::LoadStreamedClumpModel(*stream, kPedModel))
        return false;
    model->SetColModel(&CCollisionTests::pedModel, false);
    return true;
}

void DeclareFloor()
{
    constexpr float w = 250.0f;
    auto* floor = new CColModel();
    floor->boundingBox.Set(CVector(-w, -w, -1.0f), CVector(w, w, 0.0f), 0, 0);
    floor->boundingSphere.Set(w * 1.5f, CVector(), 0, 0);
    floor->vertices = new CVector[4]{{-w, -w, 0}, {w, -w, 0}, {w, w, 0}, {-w, w, 0}};
    floor->triangles = new CCollisionTriangle[2];
    floor->triangles[0].Set(floor->vertices, 0, 2, 1, 0, 0);
    floor->triangles[1].Set(floor->vertices, 0, 3, 2, 0, 0);
    floor->numTriangles = 2;
    CModelInfoStore::AddAtomicModel(kFloorModel)->SetColModel(floor, true);
}

// The peds on a grid, each walking with its walk clip; none is in the world yet.
std::vector<CPed*> MakeWalkers(float spacing)
{
    std::vector<CPed*> peds;
    for (int i = 0; i < kAllPeds; i++) {
        CPed* ped = new CPed(PEDTYPE_CIVMALE);
        if (!ped)
            break;
        ped->AssignModel(kPedModel);
        const float x = (float(i % kColumns) - 6.5f) * spacing;
        const float y = (float(i / kColumns) - 4.5f) * spacing;
        ped->matrix.SetTranslate(x, y, 1.0f);
        ped->m_fHeading = ped->m_fWantedHeading = 0.45f * float(i);
        ped->TurnToHeading(ped->m_fHeading);
        ped->m_nGait = ped->m_nAppliedGait = GAIT_WALK;
        if (auto* clump = static_cast<kit::Clump*>(ped->renderObject))
            BlendInClip(clump, ped->m_nClipGroup, CLIP_WALK, 1000.0f);
        peds.push_back(ped);
    }
    return peds;
}

// Each ped turns a little and walks on along its heading; its fall is taken back.
void Walk(const std::vector<CPed*>& peds)
{
    for (CPed* ped : peds) {
        ped->m_fHeading += kTurnPerStep;
        ped->m_fWantedHeading = ped->m_fHeading;
        ped->TurnToHeading(ped->m_fHeading);
        ped->moveSpeed.x = -kWalkSpeed * std::sin(ped->m_fHeading);
        ped->moveSpeed.y = kWalkSpeed * std::cos(ped->m_fHeading);
        if (ped->matrix.position.z < 0.5f)
            ped->matrix.position.z = 1.0f;
    }
}

void BM_PedLogicFullPool(benchmark::State& state)
{
    bench::PhysicsRun run(state);
    if (!run.Started())
        return;
    {
        test::TempFolder& folder = run.Folder();
        folder.MakeFolder("ANIM");
        const std::vector<uint8_t> clips = test::WriteClipPackFile(test::MakePedClipPack());
        folder.WriteFile("ANIM/PED.IFP", std::string(clips.begin(), clips.end()));
        CClipStore::Init();
        if (!LoadPedModel()) {
            state.SkipWithError("the ped model did not load");
            return;
        }
        CClipStore::LoadClipGroups();
        CPed::Initialise();
        DeclareFloor();
        auto* floor = new CBuilding();
        floor->AssignModelOnly(kFloorModel);
        CWorld::AddEntity(floor);

        const std::vector<CPed*> all = MakeWalkers(float(state.range(0)));
        if (int(all.size()) != kAllPeds) {
            state.SkipWithError("the ped pool gave fewer records than it has");
            return;
        }
        std::vector<CPed*> few;
        std::vector<CPed*> rest;
        for (int i = 0; i < kAllPeds; i++)
            (i % (kAllPeds / kFewPeds) == 0 ? few : rest).push_back(all[i]);
        for (CPed* ped : all)
            CWorld::AddEntity(ped);

        uint32_t frame = 1;
        bool restIn = true;
        const auto update = [&](const std::vector<CPed*>& walking) {
            Walk(walking);
            CTimer::frameCounter = frame++;
            CTimer::timeInMilliseconds += 20;
            CWorld::UpdateEntities();
        };
        for (int i = 0; i < kWarmUpdates; i++)
            update(all);

        using Clock = std::chrono::steady_clock;
        double fewSeconds = 0.0;
        double allSeconds = 0.0;
        long updates = 0;
        bool fewFirst = true;
        gAllocations = 0;
        for (auto _ : state) {
            for (int turn = 0; turn < 2; ++turn) {
                const bool doFew = (turn == 0) == fewFirst;
                if (doFew == restIn) {
                    // Untimed: the other 130 leave the world for the baseline and come back.
                    for (CPed* ped : rest) {
                        if (doFew)
                            CWorld::RemoveEntity(ped);
                        else
                            CWorld::AddEntity(ped);
                    }
                    restIn = !doFew;
                }
                gCounting = true;
                const auto start = Clock::now();
                update(doFew ? few : all);
                const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
                gCounting = false;
                (doFew ? fewSeconds : allSeconds) += seconds;
                updates++;
            }
            fewFirst = !fewFirst;
        }
        const double iterations = double(state.iterations());
        if (iterations > 0.0 && fewSeconds > 0.0) {
            const double perPedRatio = (allSeconds / kAllPeds) / (fewSeconds / kFewPeds);
            const double allMean = allSeconds / iterations;
            state.counters["few_us"] = fewSeconds * 1e6 / iterations;
            state.counters["all_us"] = allMean * 1e6;
            state.counters["per_ped_ratio"] = perPedRatio;
            state.counters["within_20_percent"] = perPedRatio <= 1.2 ? 1.0 : 0.0;
            state.counters["frame_share_percent"] = 100.0 * allMean / kFrameSeconds;
            state.counters["per_ped_frame_share_percent"] = 100.0 * allMean / kAllPeds / kFrameSeconds;
            state.counters["allocations_per_update"] = double(gAllocations.load()) / double(updates);
        }
        // The peds go before the clips they play; the world's end takes the floor.
        for (CPed* ped : all) {
            CWorld::RemoveEntity(ped);
            delete ped;
        }
        CPed::Shutdown();
        CClipStore::Shutdown();
    }
}
// The peds 9 apart (a crowded pavement, 12 sectors) and 25 apart (spread over the map).
BENCHMARK(BM_PedLogicFullPool)->Arg(9)->Arg(25)->Unit(benchmark::kMicrosecond)->Iterations(300)->Repetitions(5);

}  // namespace
