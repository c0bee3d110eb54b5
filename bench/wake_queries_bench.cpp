// The water surface's wake test over a patch: IsVertexAffectedByWake at every vertex of a 64 x 64
// patch (4,096 vertices), with IsWakePoint for the vertices it finds, against the wake list of 2
// boats and of 4, each boat with its 32 wake points. The patch lies mostly off the trails, so the
// test walks every point of every listed boat for most vertices: the cost should grow with the
// boats listed, about twice for twice the boats.
//
// BM_WakeQueries times, in every iteration, one patch of each side in turn with the order swapped
// from one iteration to the next (bench::RunSideBySide). Besides the patches' times
// (`boats_2_us`, `boats_4_us`) it reports `ratio` (4 boats over 2; the goal is 1.8 to 2.2) and
// `allocations_per_frame`, the heap allocations of the timed patches over their number (the goal
// is 0), counted by the counting allocator.
#include <benchmark/benchmark.h>

#include "CountingAllocator.h"
#include "SideBySide.h"
#include "core/Pools.h"
#include "vehicles/Boat.h"
#include "vehicles/Car.h"
#include "vehicles/Train.h"

namespace {

constexpr int kSide = 64;  // vertices along each side of the patch
constexpr float kSpacing = 2.0f;

float gSink = 0.0f;  // keeps the answers from being optimised away

// Every vertex of the patch at (x0, y0) tested against the list as it stands.
bool Patch(float x0, float y0)
{
    gCounting = true;
    float total = 0.0f;
    for (int j = 0; j < kSide; j++) {
        for (int i = 0; i < kSide; i++) {
            const float x = x0 + kSpacing * static_cast<float>(i);
            const float y = y0 + kSpacing * static_cast<float>(j);
            CBoat* found[2] = {};
            if (CBoat::IsVertexAffectedByWake(x, y, 1.0f, found))
                total += CBoat::IsWakePoint(found[0], x, y) + CBoat::IsWakePoint(found[1], x, y);
        }
    }
    gCounting = false;
    gSink += total;
    return true;
}

void BM_WakeQueries(benchmark::State& state)
{
    CPools::Initialise();
    CBoat* boats[4] = {};
    for (int b = 0; b < 4; b++) {
        boats[b] = new CBoat(142, 2);
        CBoat* boat = boats[b];
        boat->m_nNumWakePoints = CBoat::kMaxWakePoints;
        // A trail heading north from the patch's corner, a boat 30 apart from the next.
        for (int i = 0; i < CBoat::kMaxWakePoints; i++) {
            boat->m_avecWakePoints[i] = CVector2D(-40.0f - 30.0f * static_cast<float>(b), 3.0f * static_cast<float>(i));
            boat->m_afWakePointLife[i] = 400.0f - 8.0f * static_cast<float>(i);
        }
    }
    auto list = [&](int count) {
        for (int b = 0; b < CBoat::kWakeBoats; b++)
            CBoat::apFrameWakeGeneratingBoats[b] = b < count ? boats[b] : nullptr;
    };
    gAllocations = 0;
    const bench::SideTimes times = bench::RunSideBySide(
        state, "boats_2", [&] { return list(2), Patch(0.0f, 0.0f); }, "boats_4",
        [&] { return list(4), Patch(0.0f, 0.0f); });
    const double iterations = double(state.iterations());
    if (iterations > 0.0 && times.baseline > 0.0)
        state.counters["allocations_per_frame"] = double(gAllocations.load()) / (2.0 * iterations);
    for (CBoat* boat : boats)
        delete boat;
    CBoat::FillBoatList();
    CPools::Shutdown();
    benchmark::DoNotOptimize(gSink);
}

}  // namespace

BENCHMARK(BM_WakeQueries)->Unit(benchmark::kMicrosecond)->Repetitions(5);
