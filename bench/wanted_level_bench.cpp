// The event list and the wanted record in a crowd of police.
//
// BM_EventsAndWantedFrame runs frames of CEventList::Update and the player's CWantedLevel::Update
// with the ped and vehicle pools full of police (the player at level 1 among them, so that the
// wanted record counts the police near every frame), all 64 events in use (a quarter of them
// registered again each frame), 16 crimes queued and 10 cops in pursuit. It reports the time a
// frame and `allocations_in_200_frames` (a frame in steady state allocates nothing).
//
// BM_CountPoliceNear times CWantedLevel::CountPoliceNear with the pools full and with them half
// full, in turn (the second half of the police, in the pools' later slots, added and taken away
// between the timings, the order swapped every iteration), and reports `full_over_half` (about
// 2: the count grows with the pools' used slots; `within_1_8_to_2_2` says whether it does). Times
// are the thread's processor time.
#include "CountingAllocator.h"

#include <benchmark/benchmark.h>

#include <vector>

#include "EffectsScene.h"
#include "core/Pools.h"
#include "core/Timer.h"
#include "gameplay/EventList.h"
#include "gameplay/KillFrenzy.h"
#include "gameplay/WantedLevel.h"
#include "peds/PlayerPed.h"
#include "peds/PlayerState.h"
#include "peds/PolicePed.h"
#include "vehicles/Boat.h"
#include "vehicles/Car.h"
#include "vehicles/Train.h"
#include "world/CullZoneSet.h"
#include "world/EntityWatchPool.h"

namespace {

using bench::Seconds;

constexpr int kCounts = 2000;  // CountPoliceNear calls in one timing
constexpr int kFrames = 200;

// The player at the origin on foot with police peds and cars laid out on a grid around it, the
// nearest within 18.
class PoliceCrowd
{
public:
    PoliceCrowd()
    {
        CPools::Initialise();
        CEntityWatchPool::Init();
        CCullZoneSet::Init();
        CKillFrenzy::Init();
        CEventList::Initialise();
        CTimer::timeInMilliseconds = 100000;
        mPlayer = new CPlayerPed();
        gPlayers[FocusPlayerIndex].ped = mPlayer;
    }
    ~PoliceCrowd()
    {
        gPlayers[FocusPlayerIndex].ped = nullptr;
        RemovePeds(0);
        RemoveVehicles(0);
        delete mPlayer;
        CEventList::Shutdown();
        CKillFrenzy::Shutdown();
        CCullZoneSet::Init();
        CEntityWatchPool::Init();
        CPools::Shutdown();
    }
    PoliceCrowd(const PoliceCrowd&) = delete;
    PoliceCrowd& operator=(const PoliceCrowd&) = delete;

    // Police peds up to `count` (the player's ped aside) and police cars up to `count`.
    void AddPeds(int count)
    {
        while (int(mCops.size()) < count) {
            auto* cop = new CPolicePed(0);
            if (!cop)
                return;
            cop->modelIndex = 1;
            cop->matrix.position = GridPoint(int(mCops.size()));
            mCops.push_back(cop);
        }
    }
    void AddVehicles(int count)
    {
        while (int(mCars.size()) < count) {
            auto* car = new CCar(116, VEHICLE_CREATION_TRAFFIC);
            if (!car)
                return;
            car->status = 2;
            car->matrix.position = GridPoint(int(mCars.size()) + 7);
            mCars.push_back(car);
        }
    }
    void RemovePeds(int keep)
    {
        while (int(mCops.size()) > keep) {
            delete mCops.back();
            mCops.pop_back();
        }
    }
    void RemoveVehicles(int keep)
    {
        while (int(mCars.size()) > keep) {
            delete mCars.back();
            mCars.pop_back();
        }
    }

    CPlayerPed* Player() const { return mPlayer; }
    const std::vector<CPolicePed*>& Cops() const { return mCops; }

private:
    // Rows of 12, 6 apart, from (-33, -33).
    static CVector GridPoint(int i) { return CVector(-33.0f + 6.0f * float(i % 12), -33.0f + 6.0f * float(i / 12), 0.0f); }

    CPlayerPed* mPlayer = nullptr;
    std::vector<CPolicePed*> mCops;
    std::vector<CCar*> mCars;
};

constexpr int kFullPeds = CPools::kPeds - 1;  // the player's ped takes a slot
constexpr int kFullVehicles = CPools::kVehicles;

int CountsNear()
{
    int found = 0;
    for (int i = 0; i < kCounts; ++i)
        found += CWantedLevel::CountPoliceNear(0.0f, 0.0f, 0.0f, 30.0f);
    benchmark::DoNotOptimize(found);
    return found;
}

void BM_CountPoliceNear(benchmark::State& state)
{
    PoliceCrowd crowd;
    const int halfPeds = CPools::kPeds / 2 - 1;
    const int halfVehicles = CPools::kVehicles / 2;
    crowd.AddPeds(kFullPeds);
    crowd.AddVehicles(kFullVehicles);
    if (CPools::GetPedPool()->GetNoOfUsedSpaces() != CPools::kPeds ||
        CPools::GetVehiclePool()->GetNoOfUsedSpaces() != CPools::kVehicles) {
        state.SkipWithError("the pools did not fill");
        return;
    }
    double full = 0.0, half = 0.0;
    bool fullFirst = true;
    for (auto _ : state) {
        if (fullFirst)
            full += Seconds(CountsNear);
        crowd.RemovePeds(halfPeds);
        crowd.RemoveVehicles(halfVehicles);
        half += Seconds(CountsNear);
        crowd.AddPeds(kFullPeds);
        crowd.AddVehicles(kFullVehicles);
        if (!fullFirst)
            full += Seconds(CountsNear);
        fullFirst = !fullFirst;
    }
    const double ratio = full / half;
    const double calls = double(state.iterations()) * kCounts;
    state.counters["full_over_half"] = ratio;
    state.counters["within_1_8_to_2_2"] = ratio >= 1.8 && ratio <= 2.2 ? 1.0 : 0.0;
    state.counters["us_a_count_full"] = full * 1e6 / calls;
    state.counters["us_a_count_half"] = half * 1e6 / calls;
}
BENCHMARK(BM_CountPoliceNear)->Unit(benchmark::kMillisecond)->Iterations(50)->Repetitions(5);

void BM_EventsAndWantedFrame(benchmark::State& state)
{
    PoliceCrowd crowd;
    crowd.AddPeds(kFullPeds);
    crowd.AddVehicles(kFullVehicles);
    CPlayerPed* player = crowd.Player();
    CWantedLevel& wanted = player->m_Wanted;
    wanted.SetWantedLevel(1);
    for (int i = 0; i < CWantedLevel::kPursuers; ++i)
        wanted.SetPursuer(i, crowd.Cops()[i]);
    wanted.pursuitCount = CWantedLevel::kPursuers;
    constexpr uint32_t kForever = 1000000000;
    const std::vector<CPolicePed*>& cops = crowd.Cops();

    // A frame: a quarter of the events registered again, both updates, the clock on by 33 ms.
    // The crimes (gunshots, which keep the level at 1) are queued afresh whenever the queue has
    // emptied.
    int frame = 0;
    auto runFrames = [&](int frames) {
        for (int f = 0; f < frames; ++f, ++frame) {
            if (wanted.crimeQueue[0].type == CRIME_NONE) {
                for (int i = 0; i < CWantedLevel::kCrimeQueueSize; ++i)
                    wanted.QueueCrime(CRIME_FIRE_WEAPON, cops[i]->matrix.position, CWantedLevel::CrimeEntityOf(cops[i]), false);
            }
            for (int i = 0; i < CEventList::kNumEvents; ++i) {
                if ((i + frame) % 4 != 0)
                    continue;
                if (i % 2 == 0)
                    CEventList::RegisterEvent(EVENT_HIT_COP, EVENT_ENTITY_PED, cops[i], cops[i + 1], kForever);
                else
                    CEventList::RegisterEventAtPoint(EVENT_FIRE, float(i), 0.0f, 0.0f, kForever);
            }
            CEventList::Update();
            wanted.Update();
            CTimer::timeInMilliseconds += 33;
        }
    };
    runFrames(8);  // every event registered once
    int used = 0;
    for (const CEvent& event : CEventList::events)
        used += event.type != EVENT_NULL;
    if (used != CEventList::kNumEvents || wanted.pursuitCount != CWantedLevel::kPursuers) {
        state.SkipWithError("the tables did not fill");
        return;
    }

    gAllocations = 0;
    gCounting = true;
    runFrames(kFrames);
    gCounting = false;
    const long allocations = gAllocations;

    double seconds = 0.0;
    for (auto _ : state)
        seconds += Seconds([&] { runFrames(kFrames); });
    state.counters["us_a_frame"] = seconds * 1e6 / (double(state.iterations()) * kFrames);
    state.counters["allocations_in_200_frames"] = double(allocations);
    state.counters["level"] = wanted.level;
}
BENCHMARK(BM_EventsAndWantedFrame)->Unit(benchmark::kMillisecond)->Iterations(20)->Repetitions(5);

}  // namespace
