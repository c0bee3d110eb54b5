// The replay's recorder against the game frame it records: the sample city loaded on the null
// backends, the population and the traffic off, the city's own parked cars removed, and 50 parked
// cars, 100 standing peds (mission peds, so the street leaves them) and 16 live bullet traces
// placed round the player, every one with its render object and every one stepped by the world in
// each game frame (the counters show it).
//
// BM_RecordAgainstGameFrame: in each iteration, in turn with the order swapped every iteration,
// 50 game frames without drawing (the game's processing, its own recording included) and 50
// calls of CReplay::RecordThisFrame alone, each block of 50 timed by the thread's processor time.
// Counters: `frame_us` and `record_us` (per frame), `ratio` (record over frame; goal under 0.02),
// `bytes_per_frame` (what a frame adds to its buffer), `buffer_changes` (over the recorder's timed
// calls), `allocations_per_record` (heap allocations in the recorder's timed calls, counted by
// the counting allocator, buffer changes included), and the vehicles and peds in the pools, those
// recorded and those on the world's moving list at the start and the end of the timings.
#include "CountingAllocator.h"

#include <benchmark/benchmark.h>

#include <string>

#include "ProcessTime.h"
#include "SampleGame.h"
#include "core/Pools.h"
#include "frontend/FrontendMenu.h"
#include "game/Game.h"
#include "game/GameFrame.h"
#include "loading/ModelStreamer.h"
#include "peds/CivilPed.h"
#include "peds/PedType.h"
#include "peds/PlayerPed.h"
#include "peds/PlayerState.h"
#include "peds/Population.h"
#include "platform/os/Os.h"
#include "render/SpecialEffects.h"
#include "sampledata/CityPlan.h"
#include "save/Replay.h"
#include "support/GameShutdown.h"
#include "peds/PolicePed.h"
#include "vehicles/Boat.h"
#include "vehicles/Car.h"
#include "vehicles/Train.h"
#include "vehicles/Traffic.h"
#include "world/World.h"

namespace {

constexpr int kCars = 50;
constexpr int kPeds = 100;
constexpr int kFramesATiming = 50;
constexpr uint32_t kFrameMs = 33;

void Frame()
{
    os::AdvanceNullTime(kFrameMs);
    RunGameFrame(false);
}

// Every trace in use, as a frame of a gunfight leaves them.
void LightAllTraces()
{
    for (CBulletTrace& trace : CSpecialEffects::bulletTraces) {
        trace.inUse = 1;
        trace.lifetime = 20;
        trace.end = trace.start + CVector(10.0f, 0.0f, 0.0f);
    }
}

// The cars and peds in a grid round the point, each with the render object of its model.
bool PlaceCrowd(const CVector& around)
{
    CModelStreamer::QueueModelLoad(sample::kSaloonId, 0x01);
    CModelStreamer::QueueModelLoad(sample::kWheelId, 0x01);
    CModelStreamer::QueueModelLoad(sample::kCivilianMaleId, 0x01);
    CModelStreamer::FlushModelRequests(false);
    for (int i = 0; i < kCars; i++) {
        auto* car = new CCar(sample::kSaloonId, VEHICLE_CREATION_MISSION);
        if (!car || !car->renderObject)
            return false;
        const float x = around.x + 6.0f * static_cast<float>(i % 10) - 30.0f;
        const float y = around.y + 8.0f * static_cast<float>(i / 10) + 10.0f;
        car->matrix.SetTranslate(x, y, CWorld::GroundHeightAt(x, y) + car->GetRideHeight());
        car->status = STATUS_ABANDONED;
        CWorld::AddEntity(car);
    }
    for (int i = 0; i < kPeds; i++) {
        auto* ped = new CCivilPed(PEDTYPE_CIVMALE, sample::kCivilianMaleId);
        if (!ped || !ped->renderObject)
            return false;
        const float x = around.x + 3.0f * static_cast<float>(i % 20) - 30.0f;
        const float y = around.y - 3.0f * static_cast<float>(i / 20) - 10.0f;
        ped->matrix.SetTranslate(x, y, CWorld::GroundHeightAt(x, y) + 1.0f);
        // A mission's ped: the street's population leaves it where it stands.
        ped->m_nCreator = PED_CREATOR_MISSION;
        CWorld::AddEntity(ped);
    }
    return true;
}

// The vehicles and peds in the pools, those with a render object (which the recorder writes) and
// those on the world's moving list (which the game frame steps; a car at rest leaves it).
void CountCrowd(benchmark::State& state, const std::string& when)
{
    int cars = 0, peds = 0, drawnCars = 0, drawnPeds = 0, movingCars = 0, movingPeds = 0;
    CPools::CVehiclePool* vehicles = CPools::GetVehiclePool();
    for (int i = vehicles->NextUsedSlot(0); i < vehicles->GetSize(); i = vehicles->NextUsedSlot(i + 1)) {
        const CVehicle* vehicle = vehicles->GetSlot(i);
        cars++;
        drawnCars += vehicle->renderObject != nullptr;
        movingCars += vehicle->movingNode != nullptr;
    }
    CPools::CPedPool* pool = CPools::GetPedPool();
    for (int i = pool->NextUsedSlot(0); i < pool->GetSize(); i = pool->NextUsedSlot(i + 1)) {
        const CPed* ped = pool->GetSlot(i);
        peds++;
        drawnPeds += ped->renderObject != nullptr;
        movingPeds += ped->movingNode != nullptr;
    }
    state.counters["vehicles"] = cars;
    state.counters["peds"] = peds;
    state.counters["recorded_vehicles"] = drawnCars;
    state.counters["recorded_peds"] = drawnPeds;
    state.counters["stepped_vehicles_" + when] = movingCars;
    state.counters["stepped_peds_" + when] = movingPeds;
}

void BM_RecordAgainstGameFrame(benchmark::State& state)
{
    bench::SampleGame game("null", os::BackendKind::Null);
    if (!game.Ready() || !CGame::LoadLevel("DATA\\KRV3.DAT")) {
        state.SkipWithError(game.Ready() ? "the city did not load" : game.Error().c_str());
        test::StopGame();
        return;
    }
    CFrontendMenu::SetVisible(false);
    CPopulation::pedDensityMultiplier = 0.0f;
    CTraffic::densityMultiplier = 0.0f;
    for (int i = 0; i < 100; ++i)
        Frame();
    // The city's own parked cars go, so that the frame steps the crowd's 50 and no more.
    CPools::CVehiclePool* vehicles = CPools::GetVehiclePool();
    for (int i = vehicles->NextUsedSlot(0); i < vehicles->GetSize(); i = vehicles->NextUsedSlot(i + 1))
        CWorld::RemoveAndDelete(vehicles->GetSlot(i));
    CPlayerPed* player = GetPlayerPed();
    if (!player || !PlaceCrowd(player->matrix.GetPosition())) {
        state.SkipWithError("no player, or a car or ped without its render object");
        test::StopGame();
        return;
    }
    for (int i = 0; i < 20; ++i)
        Frame();
    CountCrowd(state, "start");

    double frameSeconds = 0.0, recordSeconds = 0.0;
    long allocations = 0;
    int bufferChanges = 0;
    bool frameFirst = true;
    for (auto _ : state) {
        for (int turn = 0; turn < 2; turn++) {
            const bool frame = (turn == 0) == frameFirst;
            const long before = gAllocations.load();
            int changes = 0;
            gCounting = !frame;
            const double start = bench::ThreadSeconds();
            for (int i = 0; i < kFramesATiming; i++) {
                LightAllTraces();
                if (frame) {
                    Frame();
                } else {
                    const uint8_t buffer = CReplay::RecordBuffer;
                    CReplay::RecordThisFrame();
                    changes += CReplay::RecordBuffer != buffer;
                }
            }
            const double spent = bench::ThreadSeconds() - start;
            gCounting = false;
            if (frame) {
                frameSeconds += spent;
            } else {
                recordSeconds += spent;
                allocations += gAllocations.load() - before;
                bufferChanges += changes;
            }
        }
        frameFirst = !frameFirst;
    }
    // What one frame adds to its buffer, and what the frames processed at the end.
    if (CReplay::RecordOffset + CReplay::kMaxFrameSize > CReplay::kBufferSize)
        CReplay::EmptyReplayBuffer();
    const uint32_t offset = CReplay::RecordOffset;
    LightAllTraces();
    CReplay::RecordThisFrame();
    const double bytes = CReplay::RecordOffset - offset;
    CountCrowd(state, "end");
    const double frames = double(state.iterations()) * kFramesATiming;
    state.counters["frame_us"] = frameSeconds * 1e6 / frames;
    state.counters["record_us"] = recordSeconds * 1e6 / frames;
    state.counters["ratio"] = frameSeconds > 0.0 ? recordSeconds / frameSeconds : 0.0;
    state.counters["bytes_per_frame"] = bytes;
    state.counters["buffer_changes"] = bufferChanges;
    state.counters["allocations_per_record"] = double(allocations) / frames;
    test::StopGame();
}
BENCHMARK(BM_RecordAgainstGameFrame)->Unit(benchmark::kMicrosecond)->Iterations(4)->Repetitions(3);

}  // namespace
