// A busy street through the game's frame: the sample city loaded on the null backends, the player
// standing beside the north-south road at x -50 with the camera following it, and the game's
// frames (without drawing) run with the population and the random traffic filling the streets
// around the player (up to 25 peds and 20 random cars) and 15 more cars driven along the road (on
// the road graph, cruising, every other pair with physics; half of the random cars are turned into
// physics cars too), a third of the peds told to get into the nearest car as passengers, the rest
// wandering, against the same frames with the streets empty (no population, no traffic, no peds
// but the player, no cars).
//
// BM_BusyStreetFrame: in each iteration both sides in turn, the order swapped every iteration,
// after two such iterations run apart; each side is set up and run untimed for a while before 50
// timed frames (the busy side's peds and cars come and go as the game makes and removes them).
// Counters: `busy_frame_us` and
// `empty_frame_us` (the thread's processor time of a frame), `updates_share_percent` (what the
// busy street adds to a frame, as a share of the 33.3 ms frame; goal under 6), `peds`, `cars`,
// `random_cars`, `physics_cars` and `seeking_peds` as the busy side's last frame left them, and
// `allocations_per_busy_frame` (heap allocations in the busy side's timed frames, counted by the
// counting allocator; the population's and the traffic's peds and cars come and go in them, so
// this counts what a street whose people come and go costs, not only a frame with nothing new in
// it; goal 0: their render objects and clips come from the kit's and the clips' free lists) and
// `allocations_per_first_busy_frame` (the same over the busy sides of two iterations run before
// the timed ones, where the street reaches its most peds, cars and car parts for the first time
// and those free lists grow).
#include "CountingAllocator.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "ProcessTime.h"
#include "SampleGame.h"
#include "camera/Camera.h"
#include "core/Pools.h"
#include "core/Timer.h"
#include "frontend/FrontendMenu.h"
#include "game/Game.h"
#include "game/GameFrame.h"
#include "peds/Ped.h"
#include "peds/PlayerPed.h"
#include "peds/PlayerState.h"
#include "peds/PolicePed.h"
#include "peds/Population.h"
#include "platform/os/Os.h"
#include "support/GameShutdown.h"
#include "vehicles/Boat.h"
#include "vehicles/Car.h"
#include "vehicles/Traffic.h"
#include "vehicles/Train.h"
#include "world/World.h"

namespace {

constexpr int kSettleFrames = 300;
constexpr int kFramesATiming = 50;
constexpr uint32_t kFrameMs = 33;
constexpr double kFrameBudgetUs = 33333.0;
constexpr int kDrivenCars = 15;
constexpr float kRoadX = -50.0f;
constexpr float kRoadSouth = -236.0f;

void Frame()
{
    os::AdvanceNullTime(kFrameMs);
    RunGameFrame(false);
}

struct StreetCounts
{
    int peds = 0, cars = 0, randomCars = 0, physics = 0, seeking = 0;
};

StreetCounts Count()
{
    StreetCounts counts;
    CPools::CPedPool* peds = CPools::GetPedPool();
    for (int32_t i = 0; i < peds->GetSize(); i++) {
        const CPed* ped = peds->GetSlot(i);
        if (!ped || ped->IsPlayer())
            continue;
        counts.peds++;
        counts.seeking += ped->m_nPedState == PED_SEEK_CAR || ped->m_nPedState == PED_ENTER_VEHICLE;
    }
    CPools::CVehiclePool* vehicles = CPools::GetVehiclePool();
    for (int32_t i = 0; i < vehicles->GetSize(); i++) {
        const CVehicle* vehicle = vehicles->GetSlot(i);
        if (!vehicle)
            continue;
        counts.cars++;
        counts.randomCars += vehicle->m_nCreationType == VEHICLE_CREATION_TRAFFIC;
        counts.physics += vehicle->status == STATUS_PHYSICS;
    }
    return counts;
}

// No population, no traffic, and nobody but the player.
void EmptyStreet()
{
    CPopulation::pedDensityMultiplier = 0.0f;
    CTraffic::densityMultiplier = 0.0f;
    CPools::CVehiclePool* vehicles = CPools::GetVehiclePool();
    for (int32_t i = 0; i < vehicles->GetSize(); i++) {
        if (CVehicle* vehicle = vehicles->GetSlot(i)) {
            CWorld::RemoveEntity(vehicle);
            delete vehicle;
        }
    }
    CPools::CPedPool* peds = CPools::GetPedPool();
    for (int32_t i = 0; i < peds->GetSize(); i++) {
        CPed* ped = peds->GetSlot(i);
        if (ped && !ped->IsPlayer())
            CPopulation::RemovePed(ped);
    }
}

// From an empty street (a busy side that follows a busy side would add its driven cars to those
// left), the population and the traffic fill the streets; then half the cars drive with physics
// and a third of the peds go for the nearest car.
void BusyStreet()
{
    EmptyStreet();
    CPopulation::maximumPeds = 25;
    CPopulation::pedDensityMultiplier = 3.0f;
    CTraffic::maximumCars = 20 + kDrivenCars;  // the driven cars count as mission cars
    CTraffic::densityMultiplier = 3.0f;
    // Driven cars of the city's first traffic model along the road, to make the 20 up with what
    // the traffic makes: on the road graph, cruising, every other one with physics.
    const int32_t model = CTraffic::classCounts[0] > 0 ? CTraffic::classModels[0][0] : -1;
    for (int i = 0; model >= 0 && i < kDrivenCars; i++) {
        CCar* car = new CCar(model, VEHICLE_CREATION_MISSION);
        if (!car)
            break;
        const float x = kRoadX + (i % 2 == 0 ? 2.5f : -2.5f);
        const float y = kRoadSouth + 8.0f * float(i / 2);
        car->matrix.SetRotateZ(i % 2 == 0 ? 0.0f : 3.1415927f);
        car->matrix.GetPosition() = CVector(x, y, CWorld::GroundHeightAt(x, y) + car->GetRideHeight());
        car->status = i % 4 < 2 ? STATUS_SIMPLE : STATUS_PHYSICS;
        car->m_autoDriver.m_nMission = MISSION_CRUISE;
        car->m_autoDriver.m_nCruiseSpeed = 10;
        CTraffic::AttachCarToRoadNodes(car);
        CWorld::AddEntity(car);
        car->SetUpDriver();
    }
    for (int i = 0; i < kSettleFrames; i++)
        Frame();
    std::vector<CVehicle*> cars;
    CPools::CVehiclePool* vehicles = CPools::GetVehiclePool();
    for (int32_t i = 0; i < vehicles->GetSize(); i++) {
        CVehicle* vehicle = vehicles->GetSlot(i);
        if (vehicle && vehicle->m_nCreationType == VEHICLE_CREATION_TRAFFIC) {
            if (cars.size() % 2 == 1)
                vehicle->status = STATUS_PHYSICS;
        }
        if (vehicle)
            cars.push_back(vehicle);
    }
    if (cars.empty())
        return;
    CPools::CPedPool* peds = CPools::GetPedPool();
    int n = 0;
    for (int32_t i = 0; i < peds->GetSize(); i++) {
        CPed* ped = peds->GetSlot(i);
        if (!ped || ped->IsPlayer() || ped->m_bInVehicle || n++ % 3 != 0)
            continue;
        CVehicle* nearest = cars.front();
        for (CVehicle* car : cars) {
            if ((car->matrix.GetPosition() - ped->matrix.GetPosition()).MagnitudeSqr() <
                (nearest->matrix.GetPosition() - ped->matrix.GetPosition()).MagnitudeSqr())
                nearest = car;
        }
        ped->GiveObjectiveOnEntity(OBJ_ENTER_VEHICLE_AS_PASSENGER, nearest);
    }
    for (int i = 0; i < 10; i++)
        Frame();
}

void BM_BusyStreetFrame(benchmark::State& state)
{
    bench::SampleGame game("null", os::BackendKind::Null);
    if (!game.Ready() || !CGame::LoadLevel("DATA\\KRV3.DAT")) {
        state.SkipWithError(game.Ready() ? "the city did not load" : game.Error().c_str());
        test::StopGame();
        return;
    }
    CFrontendMenu::SetVisible(false);
    for (int i = 0; i < 100; ++i)
        Frame();
    CPlayerPed* player = GetPlayerPed();
    if (!player) {
        state.SkipWithError("the sample script made no player");
        test::StopGame();
        return;
    }
    CWorld::RemoveEntity(player);
    player->matrix.SetTranslate(kRoadX + 4.0f, -200.0f, CWorld::GroundHeightAt(kRoadX + 4.0f, -200.0f) + 1.0f);
    CWorld::AddEntity(player);
    // The camera behind the player, as in play (the sample script leaves it fixed elsewhere).
    CCameraView& view = TheCamera.GetActiveView();
    view.Init();
    view.mode = PedFollow;
    view.targetEntity = player;
    TheCamera.targetEntity = player;
    view.source = player->matrix.GetPosition() + CVector(0.0f, -6.0f, 2.0f);
    view.resetThisFrame = true;

    double busySeconds = 0.0, emptySeconds = 0.0;
    long busyAllocations = 0;
    StreetCounts counts;
    // One side: set up untimed, then its timed frames (only the busy side's allocations counted).
    const auto side = [&](bool busy, bool inLoop, double& seconds, long& allocations) {
        if (inLoop)
            state.PauseTiming();
        if (busy) {
            BusyStreet();
        } else {
            EmptyStreet();
            for (int i = 0; i < 20; i++)
                Frame();
        }
        if (inLoop)
            state.ResumeTiming();
        const long allocationsBefore = gAllocations.load();
        gCounting = busy;
        const double start = bench::ThreadSeconds();
        for (int i = 0; i < kFramesATiming; i++)
            Frame();
        seconds += bench::ThreadSeconds() - start;
        gCounting = false;
        if (busy) {
            allocations += gAllocations.load() - allocationsBefore;
            counts = Count();
        }
    };
    // Two iterations' sides run first, apart: there the street reaches its most peds, cars and
    // car parts for the first time, and the kit's and the clips' free lists grow to hold their
    // render objects and clips.
    double warmUpSeconds = 0.0;
    long warmUpAllocations = 0;
    bool busyFirst = true;
    for (int round = 0; round < 2; round++) {
        for (int turn = 0; turn < 2; turn++)
            side((turn == 0) == busyFirst, false, warmUpSeconds, warmUpAllocations);
        busyFirst = !busyFirst;
    }
    for (auto _ : state) {
        for (int turn = 0; turn < 2; turn++) {
            const bool busy = (turn == 0) == busyFirst;
            side(busy, true, busy ? busySeconds : emptySeconds, busyAllocations);
        }
        busyFirst = !busyFirst;
    }
    const double frames = double(state.iterations()) * kFramesATiming;
    const double busyUs = busySeconds * 1e6 / frames;
    const double emptyUs = emptySeconds * 1e6 / frames;
    state.counters["busy_frame_us"] = busyUs;
    state.counters["empty_frame_us"] = emptyUs;
    state.counters["updates_share_percent"] = (busyUs - emptyUs) / kFrameBudgetUs * 100.0;
    state.counters["peds"] = counts.peds;
    state.counters["cars"] = counts.cars;
    state.counters["random_cars"] = counts.randomCars;
    state.counters["physics_cars"] = counts.physics;
    state.counters["seeking_peds"] = counts.seeking;
    state.counters["allocations_per_busy_frame"] = double(busyAllocations) / frames;
    state.counters["allocations_per_first_busy_frame"] = double(warmUpAllocations) / (2.0 * kFramesATiming);
    TheCamera.targetEntity = nullptr;
    view.targetEntity = nullptr;
    EmptyStreet();
    test::StopGame();
}
BENCHMARK(BM_BusyStreetFrame)->Unit(benchmark::kMicrosecond)->Iterations(4)->Repetitions(3);

}  // namespace
