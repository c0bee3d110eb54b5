// The audio manager's frame on the null sound backend: every active audio entity queues two
// sample requests a frame (of differing loudness, so that the 27 kept change from frame to frame
// and channels start and stop), and the frame sorts them, keeps what plays alive and matches
// the requests to the channels.
//
// BM_AudioFrame times frames with only the seven permanent entities active, with 100 and with 200
// active entities, in turn, the order rotated every iteration so that all see the same machine.
// Part of a frame does not depend on the entities: the upkeep of the 27 channels and the few
// requests that win a place in the sorted queue, which the frame of the permanent entities alone
// measures (`us_a_frame_permanent_only`). What the entities add grows with them:
// `growth_200_over_100` is the time the 200 add to that frame over the time the 100 add (2.0: in
// proportion; `within_1_8_to_2_2` says whether it lies in 1.8..2.2). `frame_200_over_100` is the
// whole frames' ratio, the upkeep on both sides, and the heap allocations of a steady frame are
// counted (none: a counting allocator watches).
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

#include "audio/AudioManager.h"
#include "audio/AudioTypes.h"
#include "audio/SampleManager.h"
#include "camera/Camera.h"
#include "support/AudioFixture.h"
#include "support/EnvironmentScope.h"

#include "CountingAllocator.h"

namespace {

constexpr int kFramesATiming = 200;

// Two sounds of the entity by the processors' standard emission step: the squared distance
// against the audible range, the distance once, the loudness at the listener, then the request
// with the sample's own rate spread a little and its loop block from the bank.
void QueueTwo(CAudioManager& manager, int32_t entity)
{
    constexpr float kMaxDistance = 60.0f;
    const CVector position(float(entity % 20) * 2.0f, float(entity % 30), 1.0f);
    const float squared = manager.GetDistanceSquared(position);
    if (squared >= kMaxDistance * kMaxDistance)
        return;
    bool distanceDone = false;
    for (uint32_t counter = 0; counter < 2; ++counter) {
        const uint8_t emitting = uint8_t(40 + (uint32_t(entity) * 37 + counter * 11) % 88);
        manager.CalculateDistance(distanceDone, squared);
        SampleRequest& request = manager.currentRequest;
        request.volume = manager.ComputeVolume(emitting, kMaxDistance, request.distance);
        if (request.volume == 0)
            continue;
        const uint32_t sample = uint32_t(entity * 2 + int32_t(counter)) % 400;
        const uint32_t rate = gSampleManager.GetSampleRate(sample);
        request.counter = counter;
        request.sampleId = sample;
        request.bank = 0;
        request.is2D = 0;
        request.frequency = rate + uint32_t(manager.RandomSigned(int32_t(rate >> 6)));
        request.priority = 1 + (uint32_t(entity) + counter) % 5;
        request.emittingVolume = emitting;
        request.maxDistance = kMaxDistance;
        request.dopplerFactor = 1.0f;
        request.loopCount = counter == 0 ? 0 : 1;
        request.loopStart = counter == 0 ? gSampleManager.GetLoopStart(sample) : 0;
        request.loopEnd = counter == 0 ? gSampleManager.GetLoopEnd(sample) : -1;
        request.releaseFrames = 3;
        request.retrigger = 0;
        request.makeEchoes = 0;
        request.position = position;
        manager.QueueRequest();
    }
}

// The audio on the null sound backend with 200 entities in use (the seven permanent ones among
// them), every processed one queuing two requests; `SetActive` leaves that many of them active.
class AudioScene
{
public:
    AudioScene() : mSound("KRV3_SOUND_BACKEND", "null")
    {
        TheCamera.Init();
        mAudio = std::make_unique<test::ScopedAudio>();
        if (!gAudioManager.IsInitialised())
            return;
        for (int32_t type = 0; type < kAudioEntityTypeCount; ++type)
            mProcessors[type] = gAudioManager.SetProcessor(type, QueueTwo);
        while (gAudioManager.activeCount < uint32_t(kAudioEntitySlots)) {
            const int32_t entity = gAudioManager.CreateEntity(AudioEntityParticleEmitter, &mOwner);
            gAudioManager.SetEntityActive(entity, true);
        }
        for (int frame = 0; frame < 10; ++frame)
            gAudioManager.RunFrame();
        mReady = true;
    }
    ~AudioScene()
    {
        if (gAudioManager.IsInitialised())
            for (int32_t type = 0; type < kAudioEntityTypeCount; ++type)
                gAudioManager.SetProcessor(type, mProcessors[type]);
        mAudio.reset();
    }

    bool Ready() const { return mReady; }

    // The first `count` entities active, the rest not, then a few frames to settle.
    void SetActive(int count)
    {
        for (int32_t i = 0; i < kAudioEntitySlots; ++i)
            if (gAudioManager.entities[i].type == AudioEntityParticleEmitter)
                gAudioManager.SetEntityActive(i, i < count);
        for (int frame = 0; frame < 10; ++frame)
            gAudioManager.RunFrame();
    }

private:
    test::EnvironmentScope mSound;
    std::unique_ptr<test::ScopedAudio> mAudio;
    AudioEntityProcessor mProcessors[kAudioEntityTypeCount] = {};
    int mOwner = 0;
    bool mReady = false;
};

double TimeFrames(AudioScene& scene, int active)
{
    scene.SetActive(active);
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    for (int frame = 0; frame < kFramesATiming; ++frame)
        gAudioManager.RunFrame();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void BM_AudioFrame(benchmark::State& state)
{
    AudioScene scene;
    if (!scene.Ready()) {
        state.SkipWithError("audio does not start on the null sound backend");
        return;
    }
    scene.SetActive(200);
    gAllocations = 0;
    gCounting = true;
    for (int frame = 0; frame < 50; ++frame)
        gAudioManager.RunFrame();
    gCounting = false;
    const long allocations = gAllocations;
    double seconds200 = 0.0, seconds100 = 0.0, secondsPermanent = 0.0;
    int turn = 0;
    for (auto _ : state) {
        for (int i = 0; i < 3; ++i) {
            switch ((turn + i) % 3) {
            case 0: secondsPermanent += TimeFrames(scene, 0); break;
            case 1: seconds100 += TimeFrames(scene, 100); break;
            default: seconds200 += TimeFrames(scene, 200); break;
            }
        }
        ++turn;
    }
    const double secondsFixed = secondsPermanent / (double(state.iterations()) * kFramesATiming);
    double seconds50 = 0.0;
    for (int i = 0; i < 10; ++i)
        seconds50 += TimeFrames(scene, 50) / kFramesATiming / 10.0;
    const double ratio = seconds200 / seconds100;
    const double growth = (seconds200 - secondsPermanent) / (seconds100 - secondsPermanent);
    state.counters["frame_200_over_100"] = ratio;
    state.counters["growth_200_over_100"] = growth;
    state.counters["within_1_8_to_2_2"] = growth >= 1.8 && growth <= 2.2 ? 1.0 : 0.0;
    state.counters["us_a_frame_200"] = seconds200 * 1e6 / (double(state.iterations()) * kFramesATiming);
    state.counters["us_a_frame_100"] = seconds100 * 1e6 / (double(state.iterations()) * kFramesATiming);
    state.counters["us_a_frame_permanent_only"] = secondsFixed * 1e6;
    state.counters["us_a_frame_50"] = seconds50 * 1e6;
    state.counters["allocations_in_50_frames"] = double(allocations);
}
BENCHMARK(BM_AudioFrame)->Unit(benchmark::kMillisecond)->Iterations(40)->Repetitions(5);

}  // namespace
