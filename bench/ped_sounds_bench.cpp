// The ped processor on the null sound backend: every ped within 15 units of the listener takes a
// step and says something each frame (a footstep and a comment event queued on its audio entity),
// peds of several model rows, so that each frame fills the request queue and the comment queue
// and picks lines from many selectors.
//
// BM_PedSounds runs the processor over 100 peds against 50, the two sides in turn
// (bench::RunSideBySide), and times the processor's work alone (the thread's processor time: the
// machine is shared); the audio frame that serves the comments and assigns the channels follows
// each side's frames outside that timing. `ratio` (100 over 50) should lie in 1.8..2.2
// (`within_1_8_to_2_2`); the whole frames are given beside it (`frame_100_over_50`). The heap
// allocations of 50 steady frames of 100 peds are counted (none: a counting allocator watches).
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "audio/AudioManager.h"
#include "audio/GameAudio.h"
#include "camera/Camera.h"
#include "core/Timer.h"
#include "peds/Ped.h"
#include "support/AudioFixture.h"
#include "support/EnvironmentScope.h"
#include "support/WorldScope.h"

#include "CountingAllocator.h"
#include "ProcessTime.h"
#include "SideBySide.h"

namespace {

constexpr int kMostPeds = 100;
constexpr int16_t kModels[] = {7, 9, 30, 34, 45, 55, 62, 74};
constexpr int32_t kComments[] = {113, 125, 127, 133};

class SpeakingPeds
{
public:
    SpeakingPeds() : mSound("KRV3_SOUND_BACKEND", "null")
    {
        if (!mWorld.Started())
            return;
        CTimer::Initialise();
        TheCamera.Init();
        mAudio = std::make_unique<test::ScopedAudio>();
        if (!gAudioManager.IsInitialised())
            return;
        CGameAudio::SetMusicMode(1);
        CGameAudio::RunFrame();  // the start's clock restart
        for (int i = 0; i < kMostPeds; ++i) {
            auto* ped = new CPed(PEDTYPE_CIVMALE);
            ped->modelIndex = kModels[i % std::size(kModels)];
            const float radius = 3.0f + 12.0f * float((i * 37) % kMostPeds) / float(kMostPeds);
            const float angle = float(i) * 2.39996f;
            ped->matrix.SetTranslate(radius * std::cos(angle), radius * std::sin(angle), 0.0f);
            ped->m_nGait = GAIT_WALK;
            ped->audioEntity = gAudioManager.CreateEntity(AudioEntityPhysical, ped);
            gAudioManager.SetEntityActive(ped->audioEntity, ped->audioEntity >= 0);
            mPeds.push_back(ped);
        }
        mReady = true;
    }
    ~SpeakingPeds()
    {
        mAudio.reset();
        for (CPed* ped : mPeds)
            delete ped;
        CTimer::Initialise();
    }

    bool Ready() const { return mReady; }

    // The processor's work of a frame for the first `count` peds, in the thread's seconds, less
    // that of reading the clock (timed around nothing just before: the clock is a call into the
    // kernel, about as dear as a few peds).
    double Process(int count)
    {
        ++mFrame;
        const double before = bench::ThreadSeconds();
        const double start = bench::ThreadSeconds();
        for (int i = 0; i < count; ++i) {
            CPed* ped = mPeds[size_t(i)];
            CGameAudio::QueueEvent(ped->audioEntity, (mFrame + i) % 2 ? EvFootstep1 : EvFootstep2, 1.0f);
            CGameAudio::QueueEvent(ped->audioEntity, kComments[(mFrame + i) % std::size(kComments)], 1.0f);
            gAudioManager.ProcessEntity(ped->audioEntity);
            gAudioManager.entities[ped->audioEntity].eventCount = 0;
        }
        return (bench::ThreadSeconds() - start) - (start - before);
    }
    // A whole frame: the processor's work, then the audio frame serving it.
    double Frame(int count)
    {
        const double seconds = Process(count);
        CGameAudio::RunFrame();
        return seconds;
    }

private:
    test::EnvironmentScope mSound;
    test::WorldScope mWorld;
    std::unique_ptr<test::ScopedAudio> mAudio;
    std::vector<CPed*> mPeds;
    int mFrame = 0;
    bool mReady = false;
};

void BM_PedSounds(benchmark::State& state)
{
    SpeakingPeds scene;
    if (!scene.Ready()) {
        state.SkipWithError("audio does not start on the null sound backend");
        return;
    }
    for (int frame = 0; frame < 20; ++frame)
        scene.Frame(kMostPeds);
    gAllocations = 0;
    gCounting = true;
    for (int frame = 0; frame < 50; ++frame)
        scene.Frame(kMostPeds);
    gCounting = false;
    const long allocations = gAllocations;

    constexpr int kFramesATurn = 20;
    double processSeconds50 = 0.0, processSeconds100 = 0.0;
    const bench::SideTimes frames = bench::RunSideBySide(
        state, "frames_50",
        [&] {
            for (int frame = 0; frame < kFramesATurn; ++frame)
                processSeconds50 += scene.Frame(kMostPeds / 2);
            return true;
        },
        "frames_100",
        [&] {
            for (int frame = 0; frame < kFramesATurn; ++frame)
                processSeconds100 += scene.Frame(kMostPeds);
            return true;
        });
    if (frames.baseline <= 0.0 || processSeconds50 <= 0.0)
        return;
    const double ratio = processSeconds100 / processSeconds50;
    const double count = double(state.iterations()) * kFramesATurn;
    state.counters["ratio"] = ratio;
    state.counters["within_1_8_to_2_2"] = ratio >= 1.8 && ratio <= 2.2 ? 1.0 : 0.0;
    state.counters["process_50_us"] = processSeconds50 * 1e6 / count;
    state.counters["process_100_us"] = processSeconds100 * 1e6 / count;
    state.counters["frame_100_over_50"] = frames.measured / frames.baseline;
    state.counters["allocations_in_50_frames"] = double(allocations);
}
BENCHMARK(BM_PedSounds)->Unit(benchmark::kMillisecond)->Iterations(50)->Repetitions(5);

}  // namespace
