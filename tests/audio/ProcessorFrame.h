// What the tests of the audio processors share: the audio started on the null sound backend over
// a started world with the camera at the origin and the game time at 10 s, fresh audio frames
// with a known random table, and one run of an entity's processor with the requests it queued.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "audio/AudioManager.h"
#include "audio/GameAudio.h"
#include "camera/Camera.h"
#include "core/Timer.h"
#include "support/AudioFixture.h"
#include "support/WorldScope.h"

namespace test {

class AudioProcessorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mWorld.Started());
        CTimer::Initialise();
        CTimer::timeInMilliseconds = 10000;
        TheCamera.Init();
        TheCamera.matrix.SetTranslate(0.0f, 0.0f, 0.0f);
        TheCamera.clearanceAbove = 100.0f;
        mAudio = std::make_unique<ScopedAudio>();
        ASSERT_TRUE(gAudioManager.IsInitialised());
        CGameAudio::SetMusicMode(1);
        CGameAudio::RunFrame();  // the start's clock restart: every processor time is now
    }
    void TearDown() override
    {
        CTimer::userPause = 0;
        mAudio.reset();
        CTimer::Initialise();
        TheCamera.Init();
    }

    // The rate the fixture's bank gives every sample.
    static uint32_t RateOf(uint32_t sample) { return 22050 + sample; }

    // A new audio frame with every value of the random table at `random` (RandomSigned from its
    // start) and no echoing walls, unless `wall`: one 20 ahead.
    static void FreshFrame(uint32_t random = 0, bool wall = false)
    {
        CGameAudio::RunFrame();
        for (uint32_t& entry : gAudioManager.randomTable)
            entry = random;
        gAudioManager.randomSum = 0;
        gAudioManager.randomNegative = 0;
        for (float& distance : gAudioManager.probeDistances)
            distance = 50.0f;
        if (wall)
            gAudioManager.probeDistances[0] = 20.0f;
    }
    // The requests the entity's processor queues now, switched on for it (entities the tests make
    // stay off between, so that the frames do not use up their records' sounds); its events are
    // emptied after it, as the frame does. Echoes only when `withEchoes`.
    static std::vector<SampleRequest> Process(int32_t entity, bool withEchoes = false)
    {
        const int32_t q = gAudioManager.queueIndex;
        const int32_t before = gAudioManager.queueCounts[q];
        AudioEntity& record = gAudioManager.entities[entity];
        const uint8_t active = record.active;
        record.active = 1;
        gAudioManager.ProcessEntity(entity);
        record.active = active;
        record.eventCount = 0;
        std::vector<SampleRequest> made;
        for (int32_t slot = before; slot < gAudioManager.queueCounts[q]; ++slot) {
            const SampleRequest& request = gAudioManager.requestQueues[q][slot];
            if (withEchoes || request.counter < kEchoCounterStep)
                made.push_back(request);
        }
        return made;
    }
    static std::vector<uint32_t> Samples(const std::vector<SampleRequest>& requests)
    {
        std::vector<uint32_t> samples;
        for (const SampleRequest& request : requests)
            samples.push_back(request.sampleId);
        return samples;
    }

    WorldScope mWorld;
    std::unique_ptr<ScopedAudio> mAudio;
};

}  // namespace test
