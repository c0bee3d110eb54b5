// The aircraft and trains on long paths: the steps of light aircraft on a loop of 10,000 points
// and of carriages on a track of 10,000 points against the same on loops of 100 points, the same
// size, in the same run. Their segment searches start at the segment each vehicle stored last, so
// a step should cost the same however many points its path has.
//
// BM_AircraftSteps and BM_TrainSteps time, in every iteration, one frame of each side in turn,
// with the order swapped from one iteration to the next (bench::RunSideBySide): the side's path
// is made the current one, the clock moves on by 20 ms, the distances follow it and every vehicle
// of the side takes its step (near the camera, so that none skips it). Besides the frames' times
// (`points_100_us`, `points_10000_us`) they report `ratio` (the long path's time over the short
// one's; the goal is within 1.1) and `allocations_per_frame`, the heap allocations of the timed
// frames over their number (the goal is 0), counted by the counting allocator.
#include <benchmark/benchmark.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "CountingAllocator.h"
#include "PhysicsRun.h"
#include "SideBySide.h"
#include "core/Timer.h"
#include "platform/os/Files.h"
#include "support/PathFileWriter.h"
#include "vehicles/Boat.h"
#include "vehicles/Car.h"
#include "vehicles/Plane.h"
#include "vehicles/Train.h"
#include "world/World.h"

namespace {

constexpr int kShortPoints = 100;
constexpr int kLongPoints = 10000;
constexpr float kLoopRadius = 700.0f;  // 4398 round: room for the second track's four stations

void WriteFile(const std::string& name, const std::string& text)
{
    std::ofstream(name, std::ios::binary) << text;
}

// Each side's vehicles, and how it makes its path the current one.
struct Side
{
    std::vector<CVehicle*> vehicles;
    uint32_t time = 100000;
};

bool Frame(Side& side, void (*makeCurrent)(int), int which, void (*update)())
{
    makeCurrent(which);
    CTimer::previousTimeInMilliseconds = side.time;
    CTimer::timeInMilliseconds = side.time += 20;
    CTimer::frameCounter++;
    gCounting = true;
    update();
    for (CVehicle* vehicle : side.vehicles) {
        // Near the camera: every step is a full one.
        if (vehicle->m_nVehicleKind == VEHICLE_KIND_PLANE)
            static_cast<CPlane*>(vehicle)->m_nFar = 0;
        else
            static_cast<CTrain*>(vehicle)->m_nFar = 0;
        vehicle->StepLogic();
    }
    gCounting = false;
    return true;
}

void Report(benchmark::State& state, const bench::SideTimes& times)
{
    const double iterations = double(state.iterations());
    if (iterations > 0.0 && times.baseline > 0.0)
        state.counters["allocations_per_frame"] = double(gAllocations.load()) / (2.0 * iterations);
}

CPlane::FlightPath gLoops[2];

void MakeLoopCurrent(int which)
{
    CPlane::paths[CPlane::PATH_LOOP] = gLoops[which];
    CPlane::loopDuration = gLoops[which].total * 0.02f;
}

void BM_AircraftSteps(benchmark::State& state)
{
    bench::PhysicsRun run(state);
    if (!run.Started())
        return;
    const int counts[2] = {kShortPoints, kLongPoints};
    Side sides[2];
    for (int which = 0; which < 2; which++) {
        WriteFile("loop.dat", test::WritePathFileText(test::CirclePath(0.0f, 0.0f, 120.0f, kLoopRadius, counts[which])));
        CPlane::FlightPath& loop = gLoops[which];
        loop.points = CPlane::LoadFlightPath("loop.dat", loop.count, loop.total, true);
        if (!loop.points) {
            state.SkipWithError("the loop was not read");
            return;
        }
        for (int16_t slot = 0; slot < CPlane::kPathSlots; slot++) {
            auto* plane = new CPlane(CPlane::kLightAircraftModel, VEHICLE_CREATION_SYSTEM);
            plane->m_nPathSlot = slot;
            CWorld::AddEntity(plane);
            sides[which].vehicles.push_back(plane);
        }
    }
    for (int warm = 0; warm < 50; warm++)
        for (int which = 0; which < 2; which++)
            Frame(sides[which], MakeLoopCurrent, which, CPlane::UpdatePathDistances);
    gAllocations = 0;
    const bench::SideTimes times = bench::RunSideBySide(
        state, "points_100", [&] { return Frame(sides[0], MakeLoopCurrent, 0, CPlane::UpdatePathDistances); },
        "points_10000", [&] { return Frame(sides[1], MakeLoopCurrent, 1, CPlane::UpdatePathDistances); });
    Report(state, times);
    CPlane::paths[CPlane::PATH_LOOP] = CPlane::FlightPath();
    for (Side& side : sides)
        for (CVehicle* vehicle : side.vehicles) {
            CWorld::RemoveEntity(vehicle);
            delete vehicle;
        }
    for (CPlane::FlightPath& loop : gLoops) {
        delete[] loop.points;
        loop = CPlane::FlightPath();
    }
}
BENCHMARK(BM_AircraftSteps)->Unit(benchmark::kMicrosecond)->Iterations(3000)->Repetitions(5);

CTrain::Track gTracks[2];

void MakeTrackCurrent(int which)
{
    CTrain::tracks[1] = gTracks[which];
}

void BM_TrainSteps(benchmark::State& state)
{
    bench::PhysicsRun run(state);
    if (!run.Started())
        return;
    const int counts[2] = {kShortPoints, kLongPoints};
    const float stations[] = {55.0f, 1388.0f, 2337.0f, 3989.0f};
    Side sides[2];
    for (int which = 0; which < 2; which++) {
        WriteFile("track.dat", test::WritePathFileText(test::CirclePath(0.0f, 0.0f, 0.0f, kLoopRadius, counts[which])));
        CTrain::LoadTrack("track.dat", gTracks[which], 4, stations, 0.9f);
        if (!gTracks[which].points) {
            state.SkipWithError("the track was not read");
            return;
        }
        for (int16_t k = 0; k < 8; k++) {
            auto* carriage = new CTrain(CTrain::kTrainModel, VEHICLE_CREATION_SYSTEM);
            carriage->m_nTrackId = 1;
            carriage->m_nCarriageIndex = k;
            carriage->m_nTrainNumber = k / 2;
            carriage->m_fCarriageOffset = (k & 1) ? 20.0f : 0.0f;
            carriage->m_bFrontCarriage = (k & 1) ? 0 : 1;
            CWorld::AddEntity(carriage);
            sides[which].vehicles.push_back(carriage);
        }
    }
    for (int warm = 0; warm < 50; warm++)
        for (int which = 0; which < 2; which++)
            Frame(sides[which], MakeTrackCurrent, which, CTrain::UpdateTrackDistances);
    gAllocations = 0;
    const bench::SideTimes times = bench::RunSideBySide(
        state, "points_100", [&] { return Frame(sides[0], MakeTrackCurrent, 0, CTrain::UpdateTrackDistances); },
        "points_10000", [&] { return Frame(sides[1], MakeTrackCurrent, 1, CTrain::UpdateTrackDistances); });
    Report(state, times);
    CTrain::tracks[1] = CTrain::Track();
    for (Side& side : sides)
        for (CVehicle* vehicle : side.vehicles) {
            CWorld::RemoveEntity(vehicle);
            delete vehicle;
        }
    for (CTrain::Track& track : gTracks) {
        delete[] track.points;
        track = CTrain::Track();
    }
}
BENCHMARK(BM_TrainSteps)->Unit(benchmark::kMicrosecond)->Iterations(3000)->Repetitions(5);

}  // namespace
