// The render lists built from the view pyramid over a world of buildings on the null render
// device: 1,000 buildings in view, and 2,000 or 4,000 more in sectors the pyramid does not touch.
// The scan visits only the sectors under the pyramid, so what stands elsewhere must not cost it.
//
// BM_BuildRenderLists times scans with 2,000 buildings outside the view and with 4,000 in turn
// (the second 2,000 added to the world and taken out again between the two), the order swapped
// every iteration so that both see the same machine, and reports the time with 4,000 over the
// time with 2,000 as `doubled_outside_over_outside` (1.0: the buildings outside cost nothing;
// `within_10_percent` says whether the change stayed under 10%). A counting allocator checks
// that a scan in steady state allocates nothing (`allocations_a_scan`).
#include <benchmark/benchmark.h>

#include <vector>

#include "CountingAllocator.h"
#include "ExtraBuildings.h"
#include "camera/Camera.h"
#include "core/Vector.h"
#include "platform/kit/null/NullDevice.h"
#include "render/WorldRenderer.h"
#include "support/RenderWorld.h"
#include "world/Building.h"
#include "world/World.h"

namespace {

constexpr int kInView = 1000;
constexpr int kOutside = 2000;
constexpr int kScansATiming = 20;

// The camera at (20, 25, 2) looking along +y with the far clip at 1,000: the pyramid covers the
// sectors ahead up to 300 units. The buildings in view stand 40 to 240 ahead; those outside
// stand behind the camera, 200 to 1,800 units away.
class Town
{
public:
    Town() : mWorld("null", os::BackendKind::Null)
    {
        if (!mWorld.Started())
            return;
        kit::SetNullDeviceKeepsRecords(false);
        mWorld.LookAlongY(CVector(20.0f, 25.0f, 2.0f), 1000.0f);
        test::AddSquareModel(1, {2000.0f});
        for (int i = 0; i < kInView; i++)
            test::PlaceBuilding(1, CVector(float(i % 40) * 1.5f - 10.0f, 65.0f + float(i / 40) * 8.0f, 2.0f));
        for (int i = 0; i < kOutside; i++)
            test::PlaceBuilding(1, Behind(i));
        for (int i = 0; i < kOutside; i++)
            mExtra.Add(test::PlaceBuilding(1, Behind(kOutside + i)));
        mExtra.SetInWorld(false);
        mReady = true;
    }

    bool Ready() const { return mReady; }
    bench::ExtraBuildings& Extra() { return mExtra; }

private:
    static CVector Behind(int i)
    {
        return CVector(float(i % 80) * 20.0f - 800.0f, -200.0f - float(i / 80) * 40.0f, 2.0f);
    }

    test::RenderWorld mWorld;
    bench::ExtraBuildings mExtra;  // after the world: back in it before it stops
    bool mReady = false;
};

void Scans()
{
    for (int i = 0; i < kScansATiming; i++)
        CWorldRenderer::BuildRenderLists();
}

void BM_BuildRenderLists(benchmark::State& state)
{
    Town town;
    if (!town.Ready()) {
        state.SkipWithError("no null render device");
        return;
    }
    // The first scan builds the render objects; after it a scan allocates nothing.
    CWorldRenderer::BuildRenderLists();
    long allocations = 0;
    gAllocations = 0;
    gCounting = true;
    CWorldRenderer::BuildRenderLists();
    gCounting = false;
    allocations = gAllocations;
    const int listed = CWorldRenderer::visibleCount;

    double plainSeconds = 0.0;
    const double ratio = bench::TimeWithAndWithout(state, town.Extra(), Scans, plainSeconds);
    state.counters["doubled_outside_over_outside"] = ratio;
    state.counters["within_10_percent"] = ratio < 1.1 && ratio > 1.0 / 1.1 ? 1.0 : 0.0;
    state.counters["allocations_a_scan"] = double(allocations);
    state.counters["listed"] = double(listed);
    state.counters["us_a_scan"] = plainSeconds * 1e6 / (double(state.iterations()) * kScansATiming);
}
BENCHMARK(BM_BuildRenderLists)->Unit(benchmark::kMillisecond)->Iterations(50)->Repetitions(5);

}  // namespace
