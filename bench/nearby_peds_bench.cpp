// The nearby-ped lists of 40 peds standing about the player, with and without 100 more peds far
// away in sectors of their own, in the same run: the far ones must cost the near ones' scans
// nothing, since a scan only visits the sectors around its ped.
//
// BM_NearbyPedsFarCrowd times, in every iteration, each of the two list updates of all 40 peds
// (the full scan of the sectors, as every 16th frame, and the removals between scans) once with
// the far crowd out of the world (the baseline) and once with it in, in turn with the order
// swapped from one iteration to the next; the far crowd leaves and comes back untimed. It reports
// each side's mean in microseconds, `full_ratio` and `prune_ratio` (with over without the far
// crowd; the goal is below 1.1), `within_10_percent` saying whether both were, and
// `allocations_per_update`, the heap allocations of the timed updates over their number (the goal
// is 0), counted by the counting allocator.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <vector>

#include "CountingAllocator.h"
#include "FixturePeds.h"
#include "PhysicsRun.h"
#include "core/Pools.h"
#include "core/Timer.h"
#include "loading/ModelInfoStore.h"
#include "peds/Ped.h"
#include "world/World.h"

namespace {

constexpr int32_t kPedModel = 913;
constexpr int kNearPeds = 40;
constexpr int kFarPeds = 100;
constexpr float kNearRadius = 25.0f;  // the near peds stand within this of the origin

// Every near ped's list update on a frame that is (or is not) its full scan.
void UpdateLists(const std::vector<CPed*>& peds, bool full)
{
    for (CPed* ped : peds) {
        CTimer::frameCounter = (16u - (ped->randomSeed & 15u)) + (full ? 0u : 1u);
        ped->UpdateNearbyPeds();
    }
}

void BM_NearbyPedsFarCrowd(benchmark::State& state)
{
    bench::PhysicsRun run(state);
    if (!run.Started())
        return;
    if (!bench::LoadFixturePedModel(kPedModel, "crowd")) {
        state.SkipWithError("the ped model did not load");
        return;
    }
    CPed::Initialise();
    std::vector<CPed*> near;
    std::vector<CPed*> far;
    // The near peds on a spiral about the origin, the far ones in a block of sectors 1000 away.
    for (int i = 0; i < kNearPeds; i++) {
        const float r = kNearRadius * std::sqrt((float(i) + 0.5f) / float(kNearPeds));
        const float a = 2.39996f * float(i);
        near.push_back(bench::NewFixturePed(kPedModel, r * std::cos(a), r * std::sin(a)));
    }
    for (int i = 0; i < kFarPeds; i++)
        far.push_back(bench::NewFixturePed(kPedModel, 1000.0f + 9.0f * float(i % 10), 1000.0f + 9.0f * float(i / 10)));
    bool made = true;
    for (CPed* ped : near)
        made = made && ped;
    for (CPed* ped : far)
        made = made && ped;
    if (!made) {
        state.SkipWithError("the ped pool gave fewer records than asked for");
        return;
    }
    for (CPed* ped : near)
        CWorld::AddEntity(ped);
    for (CPed* ped : far)
        CWorld::AddEntity(ped);

    using Clock = std::chrono::steady_clock;
    double seconds[2][2] = {};  // [far crowd in][full scan]
    long updates = 0;
    bool crowdIn = true;
    bool withoutFirst = true;
    gAllocations = 0;
    for (auto _ : state) {
        for (int turn = 0; turn < 2; ++turn) {
            const bool withCrowd = (turn == 0) != withoutFirst;
            if (withCrowd != crowdIn) {
                // Untimed: the far crowd leaves the world for the baseline and comes back.
                for (CPed* ped : far) {
                    if (withCrowd)
                        CWorld::AddEntity(ped);
                    else
                        CWorld::RemoveEntity(ped);
                }
                crowdIn = withCrowd;
            }
            for (const bool full : {true, false}) {
                gCounting = true;
                const auto start = Clock::now();
                UpdateLists(near, full);
                seconds[withCrowd][full] += std::chrono::duration<double>(Clock::now() - start).count();
                gCounting = false;
                updates++;
            }
        }
        withoutFirst = !withoutFirst;
    }
    const double iterations = double(state.iterations());
    if (iterations > 0.0 && seconds[0][1] > 0.0 && seconds[0][0] > 0.0) {
        const double fullRatio = seconds[1][1] / seconds[0][1];
        const double pruneRatio = seconds[1][0] / seconds[0][0];
        state.counters["full_without_us"] = seconds[0][1] * 1e6 / iterations;
        state.counters["full_with_us"] = seconds[1][1] * 1e6 / iterations;
        state.counters["prune_without_us"] = seconds[0][0] * 1e6 / iterations;
        state.counters["prune_with_us"] = seconds[1][0] * 1e6 / iterations;
        state.counters["full_ratio"] = fullRatio;
        state.counters["prune_ratio"] = pruneRatio;
        state.counters["within_10_percent"] = fullRatio < 1.1 && pruneRatio < 1.1 ? 1.0 : 0.0;
        state.counters["allocations_per_update"] = double(gAllocations.load()) / double(updates);
        state.counters["listed_by_first"] = near[0]->m_nNearbyPedCount;
    }
    for (CPed* ped : near) {
        CWorld::RemoveEntity(ped);
        delete ped;
    }
    for (CPed* ped : far) {
        CWorld::RemoveEntity(ped);
        delete ped;
    }
    CPed::Shutdown();
}
BENCHMARK(BM_NearbyPedsFarCrowd)->Unit(benchmark::kMicrosecond)->Iterations(2000)->Repetitions(5);

}  // namespace
