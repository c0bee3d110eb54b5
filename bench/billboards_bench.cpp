// Buffered billboard sprites on the null render device: the cost of CBillboards::AddSprite per
// sprite for 640 and for 6,400 sprites a frame, the draws they make (one per 64 sprites: exactly
// 100 for 6,400) and the heap allocations on the way (none: a counting allocator watches).
//
// BM_SpriteBatches times frames of 6,400 sprites against ten frames of 640 in turn, the order
// swapped every iteration so that both see the same machine, and reports the time per sprite of
// the big frames over that of the small ones as `per_sprite_6400_over_640` (1.0: the cost per
// sprite does not grow with the number of sprites).
#include <benchmark/benchmark.h>

#include <chrono>

#include "camera/Camera.h"
#include "platform/kit/Camera.h"
#include "platform/kit/Kit.h"
#include "platform/kit/null/NullDevice.h"
#include "platform/os/Os.h"
#include "render/Billboards.h"
#include "support/KitOnWindow.h"

#include "CountingAllocator.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 448;

// The null device on a window of its own with a camera update open, counting its draws only.
class Screen
{
public:
    static Screen& Get()
    {
        static Screen screen;
        return screen;
    }

    bool Ready() const { return mReady; }

private:
    Screen()
    {
        if (!test::StartKitOnWindow("null", os::BackendKind::Null, "bench", kWidth, kHeight, 0x100000, mWindow))
            return;
        mCamera = kit::CameraCreate(kWidth, kHeight, true);
        if (!mCamera || !kit::CameraBeginUpdate(mCamera))
            return;
        TheCamera.SetRenderCamera(mCamera);
        TheCamera.Process();
        CBillboards::PrepareBuffer();
        kit::SetNullDeviceKeepsRecords(false);
        mReady = true;
    }

    bool mReady = false;
    os::Window* mWindow = nullptr;
    kit::Camera* mCamera = nullptr;
};

// One frame's sprites spread over the screen, then the closing flush.
void AddSprites(int count)
{
    for (int i = 0; i < count; ++i) {
        const float x = float((i * 37) % kWidth);
        const float y = float((i * 53) % kHeight);
        CBillboards::AddSprite(x, y, 20.0f + float(i % 100), 6.0f, 6.0f, 255, 200, 100, 200, 0.05f, 255);
    }
    CBillboards::FlushBuffer();
}

// Draws and allocations of one frame of `count` sprites.
void Measure(int count, long& draws, long& allocations)
{
    const int before = kit::GetNullDeviceLog().drawCalls;
    gAllocations = 0;
    gCounting = true;
    AddSprites(count);
    gCounting = false;
    allocations = gAllocations;
    draws = kit::GetNullDeviceLog().drawCalls - before;
}

void BM_AddSprite(benchmark::State& state)
{
    if (!Screen::Get().Ready()) {
        state.SkipWithError("no null render device");
        return;
    }
    const int count = int(state.range(0));
    for (auto _ : state)
        AddSprites(count);
    long draws = 0, allocations = 0;
    Measure(count, draws, allocations);
    state.SetItemsProcessed(state.iterations() * count);
    state.counters["draws_a_frame"] = double(draws);
    state.counters["allocations_a_frame"] = double(allocations);
    state.counters["time_per_sprite"] = benchmark::Counter(double(state.iterations()) * count,
                                                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_AddSprite)->Arg(640)->Arg(6400);

void BM_SpriteBatches(benchmark::State& state)
{
    if (!Screen::Get().Ready()) {
        state.SkipWithError("no null render device");
        return;
    }
    long draws = 0, allocations = 0;
    Measure(6400, draws, allocations);
    if (draws != 100 || allocations != 0) {
        state.SkipWithError("6,400 sprites must make exactly 100 draws and allocate nothing");
        return;
    }
    using Clock = std::chrono::steady_clock;
    const auto time = [](auto&& work) {
        const auto start = Clock::now();
        work();
        return std::chrono::duration<double>(Clock::now() - start).count();
    };
    const auto big = [] { AddSprites(6400); };
    const auto small = [] {
        for (int frame = 0; frame < 10; ++frame)
            AddSprites(640);
    };
    double bigSeconds = 0.0, smallSeconds = 0.0;
    bool bigFirst = true;
    for (auto _ : state) {
        if (bigFirst) {
            bigSeconds += time(big);
            smallSeconds += time(small);
        } else {
            smallSeconds += time(small);
            bigSeconds += time(big);
        }
        bigFirst = !bigFirst;
    }
    const double ratio = bigSeconds / smallSeconds;  // the same number of sprites on both sides
    state.counters["per_sprite_6400_over_640"] = ratio;
    state.counters["within_10_percent"] = ratio <= 1.1 && ratio >= 1.0 / 1.1 ? 1.0 : 0.0;
    state.counters["draws_for_6400"] = double(draws);
    state.counters["allocations_for_6400"] = double(allocations);
}
BENCHMARK(BM_SpriteBatches)->Unit(benchmark::kMicrosecond)->Iterations(400)->Repetitions(5);

}  // namespace
