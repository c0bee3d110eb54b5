// A frame of skid marks and ropes on the null render device: 32 marks of 16 points whose wheels
// keep registering (each adding a point at most every 100 ms and, once full, ending and starting
// again), and 8 ropes swinging under anchors that move, updated and drawn.
//
// BM_SkidmarksAndRopesFrame times such frames and counts their heap allocations with a counting
// allocator: `allocations_a_frame` must be 0. Each iteration is 100 frames.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>

#include "CountingAllocator.h"
#include "core/Timer.h"
#include "loading/TexDictionaryStore.h"
#include "platform/kit/null/NullDevice.h"
#include "platform/os/Os.h"
#include "render/Ropes.h"
#include "render/Skidmarks.h"
#include "support/ParticleTextures.h"
#include "support/ScreenCamera.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 448;
constexpr int kFramesATiming = 100;

class Scene
{
public:
    Scene()
    {
        if (!test::StartNullScreenAlongY(kWidth, kHeight, mWindow, mCamera))
            return;
        CTexDictionaryStore::Init();
        if (test::MakeParticleDictionary() < 0)
            return;
        CTimer::Initialise();
        CSkidmarks::Init();
        CRopes::Init();
        kit::SetNullDeviceKeepsRecords(false);
        // Every mark grown to its 16 points.
        for (int i = 0; i < 16; i++)
            Frame();
        mReady = true;
    }

    bool Ready() const { return mReady; }

    // One game frame: 101 ms on, every wheel and rope owner registers, the updates, the drawings.
    void Frame()
    {
        CTimer::timeInMilliseconds += 101;
        mFrame++;
        for (int32_t mark = 0; mark < CSkidmarks::kNumMarks; mark++) {
            bool muddy = mark % 3 == 0;
            bool bloody = mark % 5 == 0;
            const float x = float(mark % 8) * 2.0f - 8.0f;
            CSkidmarks::RegisterOne(uintptr_t(mark + 1), x, 10.0f + float(mFrame % 16), -3.0f, 0.3f, 1.0f, &muddy,
                                    &bloody);
        }
        for (int32_t rope = 0; rope < CRopes::kNumRopes; rope++) {
            const float sway = std::sin(float(mFrame) * 0.1f + float(rope));
            CRopes::RegisterRope(uintptr_t(1000 + rope), 0.0f, 0.0f, -1.0f, float(rope) + sway, 20.0f, 5.0f, 1.0f);
        }
        CSkidmarks::Update();
        CRopes::Update();
        CSkidmarks::Render();
        CRopes::Render();
    }

private:
    os::Window* mWindow = nullptr;
    kit::Camera* mCamera = nullptr;
    int mFrame = 0;
    bool mReady = false;
};

void BM_SkidmarksAndRopesFrame(benchmark::State& state)
{
    static Scene scene;
    if (!scene.Ready()) {
        state.SkipWithError("no null render device");
        return;
    }
    long allocations = 0;
    long frames = 0;
    for (auto _ : state) {
        gAllocations = 0;
        gCounting = true;
        for (int i = 0; i < kFramesATiming; i++)
            scene.Frame();
        gCounting = false;
        allocations += gAllocations;
        frames += kFramesATiming;
    }
    state.counters["allocations_a_frame"] = frames > 0 ? double(allocations) / double(frames) : 0.0;
}
BENCHMARK(BM_SkidmarksAndRopesFrame)->Unit(benchmark::kMicrosecond)->Repetitions(3);

}  // namespace
