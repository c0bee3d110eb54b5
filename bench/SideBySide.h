// Two ways of doing the same work, timed in turn in every iteration with the order swapped from
// one iteration to the next, so that both sides see the same machine. The counters give each
// side's mean time in microseconds (`<name>_us`) and `ratio`, the measured side's time over the
// baseline's. Run with --benchmark_repetitions (the benchmarks ask for five) to see the spread.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

namespace bench {

// Seconds spent on each side over all the iterations.
struct SideTimes
{
    double baseline = 0.0;
    double measured = 0.0;
};

// Each side is a callable returning false when its work failed; the run then stops with `what`.
// `prepare` runs untimed before every turn of either side (to give both the same starting state).
template <class Prepare, class Baseline, class Measured>
SideTimes RunSideBySidePrepared(benchmark::State& state, Prepare&& prepare, const char* baselineName,
                                Baseline&& baseline, const char* measuredName, Measured&& measured,
                                const char* what = "a side of the benchmark failed")
{
    using Clock = std::chrono::steady_clock;
    double baselineSeconds = 0.0;
    double measuredSeconds = 0.0;
    bool baselineFirst = true;
    for (auto _ : state) {
        for (int turn = 0; turn < 2; ++turn) {
            const bool doBaseline = (turn == 0) == baselineFirst;
            prepare();
            const auto start = Clock::now();
            const bool done = doBaseline ? baseline() : measured();
            const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
            if (!done) {
                state.SkipWithError(what);
                return {};
            }
            (doBaseline ? baselineSeconds : measuredSeconds) += seconds;
        }
        baselineFirst = !baselineFirst;
    }
    const double iterations = double(state.iterations());
    if (iterations == 0.0 || baselineSeconds <= 0.0)
        return {};
    state.counters[std::string(baselineName) + "_us"] = baselineSeconds * 1e6 / iterations;
    state.counters[std::string(measuredName) + "_us"] = measuredSeconds * 1e6 / iterations;
    state.counters["ratio"] = measuredSeconds / baselineSeconds;
    return {baselineSeconds, measuredSeconds};
}

template <class Baseline, class Measured>
SideTimes RunSideBySide(benchmark::State& state, const char* baselineName, Baseline&& baseline,
                        const char* measuredName, Measured&& measured, const char* what = "a side of the benchmark failed")
{
    return RunSideBySidePrepared(
        state, [] {}, baselineName, baseline, measuredName, measured, what);
}

}  // namespace bench
