// The first start of the sample city against a later one: the level load of the game's own sample
// folder (CGame::LoadLevel, as a new game starts it) on the kit's OpenGL device (Mesa's software
// rasterizer on a machine without a GPU), once on the folder as it ships, without the texture
// archive converted for the video card ("models\txd.img", its directory and "DATA\CAPS.DAT"),
// which the load then rebuilds with its progress screen, and once with the archive a load made
// before. The two are timed in turn, the order swapped every iteration; the rebuilt files are
// removed again before each first start. Counters: both loads' times (`first_ms`, `later_ms`),
// `ratio` (first over later; goal 1.5 at most) and the same by the processor time of the whole
// process (`cpu_ratio`).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "SampleGame.h"
#include "game/Game.h"
#include "loading/ModelStreamer.h"
#include "platform/os/Files.h"

namespace {

using bench::ProcessSeconds;

bool ArchiveConverted()
{
    os::File* file = os::OpenFile(CModelStreamer::kRebuiltArchive, "rb");
    if (file)
        os::CloseFile(file);
    return file != nullptr;
}

void RemoveConvertedArchive()
{
    os::RemoveFile(CModelStreamer::kRebuiltArchive);
    os::RemoveFile(CModelStreamer::kRebuiltDirectory);
    os::RemoveFile("DATA\\CAPS.DAT");
}

void BM_FirstStartAgainstLater(benchmark::State& state)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("KRV3_SOUND_BACKEND", "null", 1);
    setenv("ALSOFT_DRIVERS", "null", 1);
    bench::SampleGame game("gl", os::BackendKind::Sdl);
    if (!game.Ready()) {
        state.SkipWithError(game.Error().c_str());
        return;
    }
    // A first load before the timed ones: what it reads is in the system's cache for both sides.
    CGame::LoadLevel("DATA\\KRV3.DAT");
    CGame::Shutdown();
    double seconds[2] = {}, cpu[2] = {};  // 0: the first start, 1: a later one
    bool firstFirst = true;
    for (auto _ : state) {
        for (int turn = 0; turn < 2; ++turn) {
            const int side = (turn == 0) == firstFirst ? 0 : 1;
            if (side == 0) {
                state.PauseTiming();
                RemoveConvertedArchive();
                state.ResumeTiming();
            }
            const auto start = std::chrono::steady_clock::now();
            const double cpuStart = ProcessSeconds();
            const bool loaded = CGame::LoadLevel("DATA\\KRV3.DAT");
            seconds[side] += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            cpu[side] += ProcessSeconds() - cpuStart;
            state.PauseTiming();
            CGame::Shutdown();
            state.ResumeTiming();
            if (!loaded || (side == 0 && !ArchiveConverted())) {
                state.SkipWithError("a load failed, or the first start rebuilt no archive");
                break;
            }
        }
        firstFirst = !firstFirst;
    }
    const double n = double(state.iterations());
    if (seconds[1] > 0 && cpu[1] > 0) {
        state.counters["first_ms"] = seconds[0] * 1e3 / n;
        state.counters["later_ms"] = seconds[1] * 1e3 / n;
        state.counters["ratio"] = seconds[0] / seconds[1];
        state.counters["cpu_ratio"] = cpu[0] / cpu[1];
    }
}
BENCHMARK(BM_FirstStartAgainstLater)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5)->Repetitions(5);

}  // namespace
