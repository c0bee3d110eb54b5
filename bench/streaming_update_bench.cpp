// The streamer's per-frame update with the camera standing still over a world of buildings on the
// null render device: 1,000 buildings within four sectors of the camera, whose models the area
// requests ask for every frame, and 2,000 or 4,000 more in sectors farther away. The update looks
// only at the sectors round the camera, so what stands farther away must not cost it.
//
// BM_StreamingUpdate times frames with 2,000 buildings far away and with 4,000 in turn (the second
// 2,000 added to the world and taken out again between the two), the order swapped every
// iteration so that both see the same machine, and reports the time with 4,000 over the time
// with 2,000 as `doubled_far_over_far` (1.0: the far buildings cost nothing; `within_10_percent`
// says whether the change stayed under 10%). A counting allocator checks that a frame in steady
// state allocates nothing (`allocations_a_frame`).
#include <benchmark/benchmark.h>


#include "CountingAllocator.h"
#include "ExtraBuildings.h"
#include "camera/Camera.h"
#include "core/Vector.h"
#include "loading/ModelInfoStore.h"
#include "loading/ModelStreamer.h"
#include "loading/VehicleModelInfo.h"
#include "platform/kit/null/NullDevice.h"
#include "support/RenderWorld.h"
#include "vehicles/Traffic.h"
#include "world/Building.h"
#include "world/World.h"

namespace {

constexpr int kNear = 1000;
constexpr int kFar = 2000;
constexpr int kFramesATiming = 200;
constexpr int32_t kBuildingModel = 1;
constexpr int32_t kCarModel = 90;

// The camera in the middle of sector (50, 50). The near buildings stand on a grid 120 units each
// way round it (the sectors up to three away); the far ones in the sectors from 56 on.
class Town
{
public:
    Town() : mWorld("null", os::BackendKind::Null)
    {
        if (!mWorld.Started())
            return;
        kit::SetNullDeviceKeepsRecords(false);
        mWorld.LookAlongY(CVector(20.0f, 20.0f, 2.0f), 1000.0f);
        test::AddSquareModel(kBuildingModel, {200.0f});
        CModelStreamer::QueueModelLoad(kBuildingModel, STREAMFLAGS_GAME_KEEP);
        // A traffic car model in every class, in memory, so the traffic picks find nothing to ask
        // for and stay quiet.
        CModelInfoStore::AddVehicleModel(kCarModel);
        for (int32_t vehicleClass = 0; vehicleClass < CTraffic::kNumClasses; vehicleClass++)
            CTraffic::AddModelToClass(kCarModel, vehicleClass);
        CModelStreamer::QueueModelLoad(kCarModel, STREAMFLAGS_GAME_KEEP);
        CModelStreamer::FlushModelRequests();
        for (int i = 0; i < kNear; i++)
            test::PlaceBuilding(kBuildingModel, CVector(float(i % 32) * 7.5f - 100.0f, float(i / 32) * 7.5f - 100.0f, 2.0f));
        for (int i = 0; i < kFar; i++)
            test::PlaceBuilding(kBuildingModel, Far(i));
        for (int i = 0; i < kFar; i++)
            mExtra.Add(test::PlaceBuilding(kBuildingModel, Far(kFar + i)));
        mExtra.SetInWorld(false);
        mReady = true;
    }

    ~Town() { CTraffic::Init(); }

    bool Ready() const { return mReady; }
    bench::ExtraBuildings& Extra() { return mExtra; }

private:
    static CVector Far(int i)
    {
        return CVector(float(i % 80) * 15.0f + 250.0f, float(i / 80) * 20.0f - 800.0f, 2.0f);
    }

    test::RenderWorld mWorld;
    bench::ExtraBuildings mExtra;  // after the world: back in it before it stops
    bool mReady = false;
};

void Frames()
{
    for (int i = 0; i < kFramesATiming; i++)
        CModelStreamer::Update();
}

void BM_StreamingUpdate(benchmark::State& state)
{
    Town town;
    if (!town.Ready()) {
        state.SkipWithError("no null render device");
        return;
    }
    // The first frames settle what the zone asks for; a frame after them allocates nothing.
    Frames();
    gAllocations = 0;
    gCounting = true;
    Frames();
    gCounting = false;
    const long allocations = gAllocations;

    double plainSeconds = 0.0;
    const double ratio = bench::TimeWithAndWithout(state, town.Extra(), Frames, plainSeconds);
    state.counters["doubled_far_over_far"] = ratio;
    state.counters["within_10_percent"] = ratio < 1.1 && ratio > 1.0 / 1.1 ? 1.0 : 0.0;
    state.counters["allocations_a_frame"] = double(allocations) / kFramesATiming;
    state.counters["us_a_frame"] = plainSeconds * 1e6 / (double(state.iterations()) * kFramesATiming);
}
BENCHMARK(BM_StreamingUpdate)->Unit(benchmark::kMillisecond)->Iterations(50)->Repetitions(5);

}  // namespace
