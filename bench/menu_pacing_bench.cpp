// The main menu as a player reading it sees it: the program started as its WinMain starts it on
// the kit's OpenGL device (Mesa's software rasterizer on a machine without a GPU), no key pressed,
// the message loop's passes run for a while with the frame limiter on (the menu's frames paced at
// the limiter's rate, the processor given back between them) and with it off (a frame at every
// pass), in turn, the order swapped every iteration.
//
// Counters, for each side: the processor cores the whole process kept busy (`paced_cores`,
// `unpaced_cores`: processor time over wall time; goal: under one core paced), the menu frames a
// second (`paced_fps`, `unpaced_fps`) and the processor time a menu frame (`paced_cpu_us`,
// `unpaced_cpu_us`); `ratio` is the paced side's cores over the unpaced side's.
#include <benchmark/benchmark.h>

#include "CityRun.h"
#include "core/Timer.h"
#include "frontend/FrontendMenu.h"

namespace {

constexpr double kSideSeconds = 1.0;

void BM_MenuPacedAgainstUnpaced(benchmark::State& state)
{
    bench::CityRun run("");
    if (!run.Ready()) {
        state.SkipWithError(run.Error().c_str());
        return;
    }
    if (!run.RunUntil([] { return CFrontendMenu::IsVisible() && gShell.startupState == 7; }, 60.0)) {
        state.SkipWithError("the main menu did not come up");
        return;
    }
    double wall[2] = {}, cpu[2] = {}, frames[2] = {};
    bool pacedFirst = true;
    for (auto _ : state) {
        for (int turn = 0; turn < 2; ++turn) {
            const int side = (turn == 0) == pacedFirst ? 0 : 1;  // 0: paced
            CFrontendMenu::SetFrameLimiter(side == 0 ? 1 : 0);
            const uint32_t firstFrame = CTimer::frameCounter;
            const double wallStart = bench::WallSeconds();
            const double cpuStart = bench::ProcessSeconds();
            run.RunUntil([&] { return bench::WallSeconds() - wallStart > kSideSeconds; }, 2 * kSideSeconds);
            wall[side] += bench::WallSeconds() - wallStart;
            cpu[side] += bench::ProcessSeconds() - cpuStart;
            frames[side] += double(CTimer::frameCounter - firstFrame);
        }
        pacedFirst = !pacedFirst;
    }
    CFrontendMenu::SetFrameLimiter(1);
    const char* names[2] = {"paced", "unpaced"};
    for (int side = 0; side < 2; ++side) {
        const std::string name = names[side];
        state.counters[name + "_cores"] = wall[side] > 0 ? cpu[side] / wall[side] : 0.0;
        state.counters[name + "_fps"] = wall[side] > 0 ? frames[side] / wall[side] : 0.0;
        state.counters[name + "_cpu_us"] = frames[side] > 0 ? cpu[side] * 1e6 / frames[side] : 0.0;
    }
    if (wall[0] > 0 && wall[1] > 0 && cpu[1] > 0)
        state.counters["ratio"] = (cpu[0] / wall[0]) / (cpu[1] / wall[1]);
}
BENCHMARK(BM_MenuPacedAgainstUnpaced)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3)->Repetitions(3);

}  // namespace
