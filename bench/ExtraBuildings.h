// Buildings that a benchmark adds to the world and takes out again, and the timing of a piece of
// work with them out of the world and in, in turn: the order is swapped every iteration so that
// both see the same machine, and only the work itself is timed, each time after one untimed run.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "world/Building.h"
#include "world/World.h"

namespace bench {

class ExtraBuildings
{
public:
    ExtraBuildings() = default;
    ExtraBuildings(const ExtraBuildings&) = delete;
    ExtraBuildings& operator=(const ExtraBuildings&) = delete;
    // The world's shutdown deletes what its lists hold: the buildings go back in for it.
    ~ExtraBuildings() { SetInWorld(true); }

    // A building placed in the world; it is taken out with the others.
    void Add(CBuilding* building)
    {
        if (building)
            mBuildings.push_back(building);
    }

    void SetInWorld(bool in)
    {
        if (in == mIn)
            return;
        for (CBuilding* building : mBuildings) {
            if (in)
                CWorld::AddEntity(building);
            else
                CWorld::RemoveEntity(building);
        }
        mIn = in;
    }

private:
    std::vector<CBuilding*> mBuildings;
    bool mIn = true;
};

// Runs the benchmark's iterations, each timing work() once with the extra buildings out of the
// world and once with them in, and returns the time with them over the time without; `seconds`
// gets the time without them. The time is the wall clock's, or that of the clock given (seconds).
template <class Work>
double TimeWithAndWithout(benchmark::State& state, ExtraBuildings& extra, Work&& work, double& seconds,
                          double (*clock)() = nullptr)
{
    const auto now = [clock] {
        return clock ? clock()
                     : std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    };
    const auto time = [&](bool in) {
        extra.SetInWorld(in);
        work();  // untimed: what the change of the lists left out of the caches comes back first
        const double start = now();
        work();
        const double taken = now() - start;
        extra.SetInWorld(false);
        return taken;
    };
    double without = 0.0, with = 0.0;
    bool withoutFirst = true;
    for (auto _ : state) {
        if (withoutFirst) {
            without += time(false);
            with += time(true);
        } else {
            with += time(true);
            without += time(false);
        }
        withoutFirst = !withoutFirst;
    }
    seconds = without;
    return without > 0.0 ? with / without : 0.0;
}

}  // namespace bench
