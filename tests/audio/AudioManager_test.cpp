/*
 * Exercises the global audio manager over the null sound backend: its volume, pan, pitch and
 * distance formulas, the event and request queues, the life of a channel over frames, and the
 * clocks and providers. Frame tests put requests in gPlanned, and the processor installed for
 * every entity type queues those that name its entity whenever RunFrame calls it. The results are
 * then read from the manager's queues and channel records, or from the calls the backend recorded.
 * Formula and queue tests skip the frame and call the manager directly. The manager, the camera,
 * the timer and the plan are globals shared by the tests, so the fixture sets them up in a fixed
 * order and puts them back afterwards.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "audio/AudioManager.h"
#include "audio/AudioScriptObject.h"
#include "audio/GameAudio.h"
#include "audio/MusicManager.h"
#include "audio/SampleManager.h"
#include "camera/Camera.h"
#include "core/Pools.h"
#include "core/Timer.h"
#include "platform/sound/NullSound.h"
#include "platform/sound/Sound.h"
#include "support/AudioFixture.h"

namespace {

using snd::null::Call;

constexpr uint32_t kLongSample = 5;   // one second at 22050 Hz
constexpr uint32_t kShortSample = 6;  // 16 frames
constexpr uint32_t kRate = 22050;

// The requests the test processor queues, every frame, for the entity they name.
std::vector<SampleRequest> gPlanned;
std::vector<int32_t> gProcessed;  // the entities a test processor was called for, with
std::vector<uint8_t> gReverbSeen;  // the current request's reverb flag at that moment

// Logs the call before looking at the plan, so an entity with nothing planned still shows up in
// gProcessed. The plan is not used up: a request is asked for again in every frame that processes
// its entity, until the test changes or clears gPlanned.
void QueuePlanned(CAudioManager& manager, int32_t entity)
{
    gProcessed.push_back(entity);
    // Has to be read before the loop, since the assignment there overwrites the whole current
    // request, its reverb flag included.
    gReverbSeen.push_back(manager.currentRequest.reverb);
    for (const SampleRequest& request : gPlanned) {
        if (request.entity != entity)
            continue;
        // QueueRequest takes no argument and works on currentRequest, so the planned request is
        // copied there first.
        manager.currentRequest = request;
        manager.QueueRequest();
    }
}

// Gives the long sample 22050 frames of the constant value 100, so at kRate it lasts a full
// second, far longer than the few frames a typical test runs. The other samples keep the short
// filler length.
test::AudioFolderShape Shape()
{
    test::AudioFolderShape shape;
    shape.bank = test::SfxBankWriter::Filled(16, 8, {{int(kLongSample), std::vector<int16_t>(22050, 100)}});
    return shape;
}

// The audio started over the null sound backend with a camera at the origin looking along +y,
// and a particle-emitter entity whose processor queues the planned requests.
class AudioManagerTest : public ::testing::Test
{
protected:
    // The camera is placed before the audio starts because positions and distances are measured
    // from it. With the listener at the origin, a request at (0, 10, 0) is straight ahead and 10
    // away, which agrees with what Request() fills in.
    void SetUp() override
    {
        TheCamera.Init();
        TheCamera.matrix.SetTranslate(0.0f, 0.0f, 0.0f);
        gPlanned.clear();
        gProcessed.clear();
        gReverbSeen.clear();
        mAudio = std::make_unique<test::ScopedAudio>(Shape());
        ASSERT_TRUE(gAudioManager.IsInitialised());
        // The test processor stands in for every entity type before the first frame: the game's
        // own processors would queue the sounds of whatever fires or events an earlier test left
        // in the world into the queue this test's first request goes to.
        for (int32_t type = 0; type < kAudioEntityTypeCount; ++type)
            mProcessors[type] = gAudioManager.SetProcessor(type, QueuePlanned);
        gAudioManager.RunFrame();  // the clock restart of Initialise
        // These come after the first frame because a clock restart leaves the effects fade at 0.
        // At 127 each, both volumes are full, and the volumes the tests expect of the backend
        // count on that.
        CGameAudio::SetEffectsFadeVolume(127);
        CGameAudio::SetEffectsMasterVolume(127);
        // Created after the first frame and then made active, since an entity that is not active
        // gets no processor call. The value of mEntity is what ties the planned requests to this
        // entity.
        mEntity = gAudioManager.CreateEntity(AudioEntityParticleEmitter, &mOwner);
        gAudioManager.SetEntityActive(mEntity, true);
        // The frame above already called the processor for the permanent entities, so the logs are
        // emptied again to hold only what the test itself causes.
        gProcessed.clear();
        gReverbSeen.clear();
    }
    void TearDown() override
    {
        // The saved processors go back while the audio still runs, before mAudio is reset. A pause
        // that a test left on is ended as well, so it does not reach the next test.
        for (int32_t type = 0; type < kAudioEntityTypeCount; ++type)
            gAudioManager.SetProcessor(type, mProcessors[type]);
        CTimer::EndUserPause();
        mAudio.reset();
        TheCamera.Init();
        gPlanned.clear();
    }

    // A one-shot at full loudness: 10 away is within a fifth of the maximum of 100, so the volume
    // of 100 is not lowered. The counter tells the entity's sounds apart, and the same counter in
    // a later frame means the same sound. Its sort key is priority * (127 - volume) = 3 * 27 = 81.
    SampleRequest Request(uint32_t counter, uint32_t sample = kShortSample) const
    {
        SampleRequest request;
        request.entity = mEntity;
        request.counter = counter;
        request.sampleId = sample;
        request.bank = 0;
        request.priority = 3;
        request.frequency = kRate;
        request.volume = 100;
        request.emittingVolume = 100;
        request.distance = 10.0f;
        request.maxDistance = 100.0f;
        request.position = CVector(0.0f, 10.0f, 0.0f);
        request.loopCount = 1;
        return request;
    }

    // The long sample for ever.
    SampleRequest Looping(uint32_t counter) const
    {
        SampleRequest request = Request(counter, kLongSample);
        request.loopCount = 0;
        return request;
    }

    // Plans the request alone and runs a frame: the channel it got, or -1.
    int32_t PlayOne(const SampleRequest& request) const
    {
        // Replaces the whole plan, so sounds planned earlier are no longer asked for. The request
        // stays planned after the return, which is why tests of a sound asked for once clear
        // gPlanned themselves.
        gPlanned = {request};
        gAudioManager.RunFrame();
        return ChannelOf(request.counter);
    }

    // The channel whose record holds the entity's sound with that counter, or -1.
    int32_t ChannelOf(uint32_t counter) const
    {
        // Both fields must match, because another entity may use the same counter. Only the first
        // channelCount records are searched, those that serve queued requests.
        for (int32_t c = 0; c < gAudioManager.channelCount; ++c)
            if (gAudioManager.channelRecords[c].entity == mEntity && gAudioManager.channelRecords[c].counter == counter)
                return c;
        return -1;
    }
    // This and the two helpers below index by channel without a check, so a -1 from PlayOne or
    // ChannelOf has to be caught before they are called.
    static snd::Sample* Sample(int32_t channel) { return gSampleManager.channels[channel]; }
    // The null backend's own number for the sample, which its call records carry in their object
    // field. Calls are matched to a channel through it.
    static int32_t Id(int32_t channel) { return snd::null::SampleId(Sample(channel)); }
    static const snd::SampleState& State(int32_t channel) { return *snd::GetSampleState(Sample(channel)); }

    // A pointer rather than a plain member so that a test can stop the audio and start it again
    // halfway through.
    std::unique_ptr<test::ScopedAudio> mAudio;
    // What SetProcessor returned for each type in SetUp, that is, the processors the test one
    // replaced.
    AudioEntityProcessor mProcessors[kAudioEntityTypeCount] = {};
    // Only its address matters: it serves as the owner that CreateEntity is given.
    int mOwner = 0;
    int32_t mEntity = -1;
};

// ---- the model's formulas ---------------------------------------------------------------------

TEST_F(AudioManagerTest, VolumeFallsWithTheSquareTowardsTheMaximumAndTheEdgeFadesToNothing)
{
    struct Case
    {
        uint8_t volume;
        float maximum, distance;
        uint8_t heard, edge;
    };
    // The expected bytes fit volume * t * t with t = (maximum - distance) / (0.8 * maximum), held
    // at 1. At 80 away t is 20 / 80 = 0.25, and 100 * 0.0625 = 6.25 is cut to 6. The edge volume
    // stays whole up to three quarters of the range and then falls in a straight line: at 90 away
    // it is 100 * 10 / 25 = 40.
    const Case cases[] = {
        {100, 100.0f, 10.0f, 100, 100},   // near: full
        {100, 100.0f, 20.0f, 100, 100},   // t = 1 at a fifth of the way
        {100, 100.0f, 60.0f, 25, 100},    // t = 0.5
        {100, 100.0f, 80.0f, 6, 80},      // the edge fade starts at three quarters
        {100, 100.0f, 90.0f, 1, 40},
        {100, 100.0f, 100.0f, 0, 0},
        {100, 100.0f, 150.0f, 0, 0},      // past the maximum: nothing (its byte no longer wraps)
        {100, 0.0f, 0.0f, 0, 100},       // no range: silent, and nothing for the edge to fade
    };
    for (const Case& c : cases) {
        EXPECT_EQ(gAudioManager.ComputeVolume(c.volume, c.maximum, c.distance), c.heard) << c.distance;
        EXPECT_EQ(gAudioManager.ComputeEdgeVolume(c.volume, c.maximum, c.distance), c.edge) << c.distance;
    }
}

TEST_F(AudioManagerTest, PanLeansByTheTableAndIsCentredAtTheListener)
{
    struct Case
    {
        float distance, x;
        uint8_t pan;
    };
    // A negative x raises the pan above the centre of 63 and a positive one lowers it by as much:
    // at 64 away, x = -1 gives 66 and x = 1 gives 60. The limits of 20 and 107 keep a sound that
    // is wholly to one side from reaching the ends of the 0 to 127 range.
    const Case cases[] = {
        {0.0f, 5.0f, 63},     // at the listener: no division by the distance
        {10.0f, 0.0f, 63},
        {64.0f, -1.0f, 63 + 3},
        {64.0f, 1.0f, 63 - 3},
        {64.0f, -10.0f, 63 + 30},
        {10.0f, -10.0f, 107},  // all to one side: at most 107
        {10.0f, 10.0f, 20},    // and at least 20
    };
    for (const Case& c : cases)
        EXPECT_EQ(gAudioManager.ComputePan(c.distance, CVector(c.x, 5.0f, 0.0f)), c.pan) << c.distance << " " << c.x;
}

TEST_F(AudioManagerTest, DopplerLowersRecedingSoundsUnlessTheCameraJumped)
{
    struct Case
    {
        float oldDistance, newDistance, factor;
        uint32_t frequency;
    };
    // A change of 50 in distance counts as a speed of 1.0 against a speed of sound of 6.86, so 10
    // to 60 gives 22050 * 6.86 / 7.86, cut to 19244. The step of 400 is a speed of 8 and returns
    // the frequency unchanged. That check has to come before the clamp to 1.5, or 8 would be
    // clamped and lower the pitch as the step of 200 does.
    const Case cases[] = {
        {10.0f, 10.0f, 1.0f, 22050},                                              // no change
        {10.0f, 20.0f, 0.0f, 22050},                                              // no factor
        {10.0f, 60.0f, 1.0f, uint32_t(22050.0f * 6.86f / (6.86f + 1.0f))},       // receding
        {60.0f, 10.0f, 1.0f, uint32_t(22050.0f * 6.86f / (6.86f - 1.0f))},       // coming nearer
        {0.0f, 200.0f, 1.0f, uint32_t(22050.0f * 6.86f / (6.86f + 1.5f))},       // clamped to 1.5
        {0.0f, 400.0f, 1.0f, 22050},                                              // as fast as sound
    };
    for (const Case& c : cases)
        EXPECT_EQ(gAudioManager.ComputeDoppler(22050, c.oldDistance, c.newDistance, c.factor), c.frequency)
            << c.oldDistance << " " << c.newDistance;
    // A cut moves the listener in one step, so the change in distance says nothing about the speed
    // of the sound, and the same move from 10 to 60 now leaves the pitch alone.
    TheCamera.jumpCut = 1;
    EXPECT_EQ(gAudioManager.ComputeDoppler(22050, 10.0f, 60.0f, 1.0f), 22050u);
    TheCamera.jumpCut = 0;
}

TEST_F(AudioManagerTest, ListenerSpaceFollowsTheCameraAndHeightCountsAFifth)
{
    // The camera is turned to look along -x with +y on its right. The point lies (-3, 4, 10) from
    // it in the world, so along right it is 4, along forward 3 and along up 10. The offset keeps
    // its full height; only the squared distance takes a fifth of it: 9 + 16 + 2 * 2 = 29.
    TheCamera.matrix.SetTranslate(10.0f, 20.0f, 5.0f);
    TheCamera.matrix.right = CVector(0.0f, 1.0f, 0.0f);
    TheCamera.matrix.forward = CVector(-1.0f, 0.0f, 0.0f);
    TheCamera.matrix.up = CVector(0.0f, 0.0f, 1.0f);
    const CVector offset = gAudioManager.ToListenerSpace(CVector(7.0f, 24.0f, 15.0f));
    EXPECT_FLOAT_EQ(offset.x, 4.0f);
    EXPECT_FLOAT_EQ(offset.y, 3.0f);
    EXPECT_FLOAT_EQ(offset.z, 10.0f);
    EXPECT_FLOAT_EQ(gAudioManager.GetDistanceSquared(CVector(7.0f, 24.0f, 15.0f)), 9.0f + 16.0f + 4.0f);

    // The first call takes the root of 25 and sets the flag, so the second leaves the distance at
    // 5 instead of making it 10. A caller working out a new sound needs a fresh flag, or it keeps
    // the distance of the one before.
    bool done = false;
    gAudioManager.CalculateDistance(done, 25.0f);
    gAudioManager.CalculateDistance(done, 100.0f);  // only the first call of a run counts
    EXPECT_FLOAT_EQ(gAudioManager.currentRequest.distance, 5.0f);
}

TEST_F(AudioManagerTest, RandomSignedStaysInsideItsRangeAndItsTableWhateverTheSum)
{
    EXPECT_EQ(gAudioManager.RandomSigned(0), 0);
    const uint32_t table[5] = {7, 12, 30001, 4, 19};
    // Each draw depends on the sum and the sign left by the draw before it. With the table and
    // both of those fixed, the three results can be worked out by hand.
    std::copy(std::begin(table), std::end(table), gAudioManager.randomTable);
    gAudioManager.randomSum = 0;
    gAudioManager.randomNegative = 0;
    // (10 + 0) mod 5 = 0: 7 mod 10 = 7, odd, so negative; sum 7. (10 + 7) mod 5 = 2: 30001 mod 10 = 1,
    // odd: positive again; sum 8. (10 + 8) mod 5 = 3: 4 mod 10 = 4, even: positive.
    EXPECT_EQ(gAudioManager.RandomSigned(10), -7);
    EXPECT_EQ(gAudioManager.RandomSigned(10), 1);
    EXPECT_EQ(gAudioManager.RandomSigned(10), 4);
    // Puts the running sum just below its 32-bit limit: adding the range of 1000 wraps it to 996
    // in the first draw. The table index is a remainder by 5, so it stays within 0 to 4 across the
    // wrap, and the value is a remainder by the range, so its size stays below 1000.
    gAudioManager.randomSum = std::numeric_limits<uint32_t>::max() - 3;
    for (int i = 0; i < 100; ++i) {
        const int32_t value = gAudioManager.RandomSigned(1000);
        EXPECT_LT(std::abs(value), 1000);
    }
}

// ---- events and requests ----------------------------------------------------------------------

TEST_F(AudioManagerTest, EventsQueueByPriorityAndAFifthPushesOutOnlyWhenMoreUrgent)
{
    int owner = 0;
    const int32_t ped = gAudioManager.CreateEntity(AudioEntityPhysical, &owner);
    const AudioEntity& entity = gAudioManager.entities[ped];
    // The numbers on the right are the events' priorities, and smaller is more urgent. Each event
    // is inserted at its place in that order: the shot goes ahead of the footstep, the hurt cry to
    // the end, and the door, queued last, into second place. The parameters move along with their
    // events, so place 1 holds the door's 4.0.
    gAudioManager.QueueEvent(ped, EvFootstep1, 1.0f);    // 4
    gAudioManager.QueueEvent(ped, EvWeaponShot, 2.0f);   // 1
    gAudioManager.QueueEvent(ped, EvSayHurt, 3.0f);      // 7
    gAudioManager.QueueEvent(ped, EvDoorClose0, 4.0f);   // 3
    ASSERT_EQ(entity.eventCount, 4);
    EXPECT_EQ(entity.events[0], EvWeaponShot);
    EXPECT_EQ(entity.events[1], EvDoorClose0);
    EXPECT_EQ(entity.events[2], EvFootstep1);
    EXPECT_EQ(entity.events[3], EvSayHurt);
    EXPECT_FLOAT_EQ(entity.eventParameters[1], 4.0f);

    gAudioManager.QueueEvent(ped, EvSayBulletHit, 5.0f);  // 9: less urgent than all, dropped
    gAudioManager.QueueEvent(ped, EvSayHurt, 6.0f);       // 7: equal to the last, dropped
    EXPECT_EQ(entity.events[3], EvSayHurt);
    EXPECT_FLOAT_EQ(entity.eventParameters[3], 3.0f);
    // Priorities 1, 3, 4, 7 become 0, 1, 3, 4: the others shift down one place, and the 7 has no
    // room left among the four.
    gAudioManager.QueueEvent(ped, EvFrontEnd53, 7.0f);    // 0: first, the last falls off
    EXPECT_EQ(entity.eventCount, 4);
    EXPECT_EQ(entity.events[0], EvFrontEnd53);
    EXPECT_EQ(entity.events[3], EvFootstep1);
    gAudioManager.QueueEvent(ped, EvDoorOpen1, 8.0f);     // 3: after the other 3, before the 4
    EXPECT_EQ(entity.events[3], EvDoorOpen1);
}

TEST_F(AudioManagerTest, TheLeastImportantRequestGivesWayOnlyToAStrictlySmallerKey)
{
    // No frame runs in this test, so the requests go one after another into the queue now being
    // filled and stay there to be looked at.
    const int32_t q = gAudioManager.queueIndex;
    const uint8_t n = gAudioManager.channelCount;
    ASSERT_EQ(n, 27);
    for (uint32_t i = 0; i < n; ++i) {
        SampleRequest request = Request(i);
        // With priority 3 the keys run from 3 * (127 - 100) = 81 to 3 * (127 - 74) = 159, in steps
        // of 3. The 27 requests just fill the queue.
        request.volume = uint8_t(100 - i);  // keys 81, 84, ...: the last queued is the least important
        gAudioManager.currentRequest = request;
        gAudioManager.QueueRequest();
    }
    ASSERT_EQ(gAudioManager.queueCounts[q], n);
    for (int i = 1; i < n; ++i)
        EXPECT_LE(gAudioManager.requestQueues[q][gAudioManager.queueOrder[q][i - 1]].sortKey,
                  gAudioManager.requestQueues[q][gAudioManager.queueOrder[q][i]].sortKey);
    // queueOrder holds slot numbers sorted by key, while the requests stay in the slots they were
    // written to. The last entry is therefore the slot that the next more urgent request takes
    // over.
    const uint8_t last = gAudioManager.queueOrder[q][n - 1];
    const uint32_t largest = gAudioManager.requestQueues[q][last].sortKey;

    SampleRequest equal = Request(100);
    // The largest key is 159, so the volume is 127 - 53 = 74 and the key comes out as 159 again.
    equal.volume = uint8_t(127 - largest / 3);  // the same key: the older one stays
    gAudioManager.currentRequest = equal;
    gAudioManager.QueueRequest();
    EXPECT_EQ(gAudioManager.requestQueues[q][last].counter, 26u);

    // Takes over the slot of the request it pushes out. Only the order changes around it: that
    // slot number moves from the last place to the first.
    SampleRequest urgent = Request(101);
    urgent.priority = 0;  // key 0: first in the order, never displaced
    gAudioManager.currentRequest = urgent;
    gAudioManager.QueueRequest();
    EXPECT_EQ(gAudioManager.requestQueues[q][last].counter, 101u);
    EXPECT_EQ(gAudioManager.queueOrder[q][0], last);
    // The first 26 of these push out the remaining requests with keys above 0. From then on every
    // key in the queue is 0, so the other 14 are not strictly smaller than any and are dropped.
    for (uint32_t i = 0; i < 40; ++i) {
        SampleRequest loud = Request(200 + i);
        loud.volume = 127;
        loud.priority = 1;  // key 0 too: equal, so it never pushes the urgent one out
        gAudioManager.currentRequest = loud;
        gAudioManager.QueueRequest();
    }
    bool urgentKept = false;
    for (int i = 0; i < n; ++i)
        urgentKept = urgentKept || gAudioManager.requestQueues[q][i].counter == 101;
    EXPECT_TRUE(urgentKept);

    SampleRequest none = Request(300, kSfxSampleCount);  // past the bank: ignored
    none.priority = 0;
    gAudioManager.currentRequest = none;
    gAudioManager.QueueRequest();
    for (int i = 0; i < n; ++i)
        EXPECT_NE(gAudioManager.requestQueues[q][i].counter, 300u);
}

TEST_F(AudioManagerTest, EchoesComeFromTheNearProbesWithTheirDelaysAndCounters)
{
    // 3: a delay of 1, skipped; 44: as good as silent at the maximum of 45, under the threshold;
    // 50: no hit.
    const float distances[5] = {3.0f, 20.0f, 30.0f, 44.0f, 50.0f};
    // The delay is the distance times 0.4859086, cut to a whole number: 3 gives 1, 20 gives 9 and
    // 30 gives 14.
    std::copy(std::begin(distances), std::end(distances), gAudioManager.probeDistances);
    for (int k = 0; k < 5; ++k)
        gAudioManager.probeEnds[k] = CVector(float(k), 0.0f, 0.0f);
    // A table of zeros makes each RandomSigned draw 0, so no random part gets into the expected
    // values.
    const uint32_t table[5] = {0, 0, 0, 0, 0};
    std::copy(std::begin(table), std::end(table), gAudioManager.randomTable);
    SampleRequest request = Request(7);
    request.makeEchoes = 1;
    request.maxDistance = 45.0f;
    gAudioManager.currentRequest = request;
    gAudioManager.QueueRequest();

    const int32_t q = gAudioManager.queueIndex;
    // The sound itself and the echoes of two of the five directions.
    ASSERT_EQ(gAudioManager.queueCounts[q], 3);
    const SampleRequest* queue = gAudioManager.requestQueues[q];
    EXPECT_EQ(queue[0].counter, 7u);
    EXPECT_EQ(queue[0].makeEchoes, 0);
    // An eighth and a half of the emitting volume, each rounded down: 12 + 50 = 62. At 20 away
    // with a maximum of 45, t is 25 / 36, so about 29 of the 62 is heard.
    const uint8_t echoVolume = (100 >> 3) + (100 >> 1);
    // Direction 1 (20 away) and 2 (30 away): counters + 256 (k + 1), priorities + 20 each time.
    EXPECT_EQ(queue[1].counter, 7u + 2 * 256);
    EXPECT_EQ(queue[1].echoDelay, uint8_t(20.0f * 0.4859086f));
    EXPECT_EQ(queue[1].emittingVolume, echoVolume);
    EXPECT_EQ(queue[1].volume, gAudioManager.ComputeVolume(echoVolume, 45.0f, 20.0f));
    EXPECT_EQ(queue[1].priority, 23u);
    EXPECT_EQ(queue[1].position, CVector(1.0f, 0.0f, 0.0f));
    EXPECT_EQ(queue[2].counter, 7u + 3 * 256);
    EXPECT_EQ(queue[2].priority, 43u);
    EXPECT_FLOAT_EQ(queue[2].distance, 30.0f);
    EXPECT_EQ(queue[2].echoDelay, uint8_t(30.0f * 0.4859086f));

    // No echoes for a looping sound, a 2D sound, or with the reverb off.
    for (int variant = 0; variant < 3; ++variant) {
        // Setting the count to 0 empties the queue for the next variant. The probe distances from
        // above still stand, so a plain request would bring echoes with it, and a count of 1 means
        // that only the sound itself was queued.
        gAudioManager.queueCounts[q] = 0;
        SampleRequest quiet = Request(8);
        quiet.makeEchoes = 1;
        if (variant == 0)
            quiet.loopCount = 0;
        if (variant == 1)
            quiet.is2D = 1;
        gAudioManager.SetReverbEnabled(variant != 2);
        gAudioManager.currentRequest = quiet;
        gAudioManager.QueueRequest();
        EXPECT_EQ(gAudioManager.queueCounts[q], 1) << variant;
    }
    gAudioManager.SetReverbEnabled(true);
}

TEST_F(AudioManagerTest, TheReverbSettingIsOnAgainAfterTheManagerStops)
{
    // The menu turns the setting off while audio runs; a later start must not inherit that.
    gAudioManager.SetReverbEnabled(false);
    // The old audio has to be gone before the new one is built. Assigning straight away would
    // construct the second ScopedAudio first and destroy the running one only afterwards.
    mAudio.reset();
    mAudio = std::make_unique<test::ScopedAudio>(Shape());
    ASSERT_TRUE(gAudioManager.IsInitialised());
    SampleRequest echoing = Request(9);
    echoing.makeEchoes = 1;
    echoing.maxDistance = 45.0f;
    // Only direction 0 is nearer than 50, the distance that stands for no hit, so one echo at most
    // can come of this request.
    const float distances[5] = {20.0f, 50.0f, 50.0f, 50.0f, 50.0f};
    std::copy(std::begin(distances), std::end(distances), gAudioManager.probeDistances);
    gAudioManager.currentRequest = echoing;
    gAudioManager.QueueRequest();
    EXPECT_EQ(gAudioManager.queueCounts[gAudioManager.queueIndex], 2);  // the sound and one echo
}

// ---- channels over frames ---------------------------------------------------------------------

TEST_F(AudioManagerTest, SoundAskedForAgainKeepsItsChannelWhilePitchAndVolumeFollowInSteps)
{
    SampleRequest loop = Looping(1);
    loop.releaseFrames = 3;
    const int32_t channel = PlayOne(loop);
    ASSERT_GE(channel, 0);
    EXPECT_EQ(snd::GetSampleStatus(Sample(channel)), snd::SampleStatus::Playing);
    EXPECT_EQ(State(channel).loopCount, 0);
    EXPECT_EQ(State(channel).playbackRate, int(kRate));

    // The plan is changed in place and keeps its counter, so the manager sees the same sound with
    // new values and moves its channel towards them.
    gPlanned[0].frequency = kRate + 20000;
    gPlanned[0].emittingVolume = 60;
    snd::null::ClearCalls();
    // One frame more than the steps need. The recorded calls must still be exactly four of each
    // kind, which shows that a channel that has reached its target gets no further rate or volume
    // calls.
    for (int frame = 0; frame < 5; ++frame)
        gAudioManager.RunFrame();
    EXPECT_EQ(ChannelOf(1), channel);
    EXPECT_EQ(snd::null::CountCalls(Call::StartSample, Id(channel)), 0u);
    // 6000 Hz and 10 volume steps a frame: 4 frames for the pitch, 4 for the volume.
    std::vector<int32_t> rates, volumes;
    for (size_t i = 0; i < snd::null::KeptCallCount(); ++i) {
        const snd::null::CallRecord& call = snd::null::CallAt(i);
        if (call.object == Id(channel) && call.call == Call::SetSampleRate)
            rates.push_back(call.a);
        if (call.object == Id(channel) && call.call == Call::SetSampleVolume)
            volumes.push_back(call.a);
    }
    EXPECT_EQ(rates, (std::vector<int32_t>{28050, 34050, 40050, 42050}));
    // The volume the backend is given: the two factors of 127 match the fade and master volumes
    // set in SetUp. For 90 it is 127 * 90 * 127 / 16384, cut to 88.
    const auto heard = [](int v) { return (127 * v * 127) >> 14; };
    EXPECT_EQ(volumes, (std::vector<int32_t>{heard(90), heard(80), heard(70), heard(60)}));
    EXPECT_FLOAT_EQ(State(channel).position[1], 10.0f);
    EXPECT_FLOAT_EQ(State(channel).maxDistance, 100.0f);
    // A quarter of the maximum distance.
    EXPECT_FLOAT_EQ(State(channel).minDistance, 25.0f);
}

TEST_F(AudioManagerTest, RetriggerRestartsTheSoundThatStillPlays)
{
    const int32_t first = PlayOne(Request(1, kLongSample));
    ASSERT_GE(first, 0);
    // The plan still holds the request with the same counter. Without this flag the playing
    // channel would simply be kept and nothing would start.
    gPlanned[0].retrigger = 1;
    snd::null::ClearCalls();
    gAudioManager.RunFrame();
    EXPECT_EQ(snd::null::CountCalls(Call::StopSample, Id(first)), 1u);
    // Looked up again, because the restarted sound need not come back on the channel it had.
    const int32_t again = ChannelOf(1);
    ASSERT_GE(again, 0);
    EXPECT_EQ(snd::null::CountCalls(Call::StartSample, Id(again)), 1u);
}

TEST_F(AudioManagerTest, OneShotKeepsItsChannelForItsLengthAndEndsOnItsParityFrame)
{
    const int32_t channel = PlayOne(Request(1, kLongSample));
    gPlanned.clear();  // asked for once
    ASSERT_GE(channel, 0);
    // 22050 samples at 22050 Hz: 50 frames of sound, and one more.
    EXPECT_EQ(gAudioManager.channelRecords[channel].releaseFrames, 51u);
    for (int frame = 0; frame < 10; ++frame) {
        gAudioManager.RunFrame();
        EXPECT_EQ(ChannelOf(1), channel) << frame;
    }
    EXPECT_EQ(snd::null::CountCalls(Call::StartSample, Id(channel)), 1u);

    // Tells the null backend that the sample has finished.
    snd::null::EndSample(Sample(channel));
    // The end is seen on the first frame whose parity is the channel's.
    gAudioManager.RunFrame();
    // A channel is checked for its end in every second frame: even channels when the frame counter
    // is even, odd ones when it is odd. Two frames in a row cover both cases, so after the second
    // the channel is free whichever it was.
    const bool sameParity = (gAudioManager.frameCounter & 1) == (uint32_t(channel) & 1);
    EXPECT_EQ(ChannelOf(1) < 0, sameParity);
    gAudioManager.RunFrame();
    EXPECT_LT(ChannelOf(1), 0);
    snd::null::ClearCalls();
    gAudioManager.RunFrame();
    EXPECT_EQ(snd::null::CountCalls(Call::StartSample), 0u);  // not started again
}

TEST_F(AudioManagerTest, OneShotNeverSeenEndingStopsWhenItsReleaseFramesRunOut)
{
    const int32_t channel = PlayOne(Request(1, kLongSample));
    gPlanned.clear();
    int frames = 0;
    // The limit of 100 only ends the loop should the channel not be freed. Nothing tells the
    // backend that the sample has ended here, so the count of 51 is all that can free it.
    while (ChannelOf(1) >= 0 && frames < 100) {
        gAudioManager.RunFrame();
        ++frames;
    }
    EXPECT_EQ(frames, 52);  // 51 frames carried over, then dropped
    EXPECT_EQ(snd::null::CountCalls(Call::StopSample, Id(channel)), 1u);
}

TEST_F(AudioManagerTest, LoopingSoundNoLongerAskedForFadesOverItsReleaseFrames)
{
    SampleRequest loop = Looping(1);
    loop.releaseFrames = 4;
    loop.emittingVolume = 100;
    const int32_t channel = PlayOne(loop);
    ASSERT_GE(channel, 0);
    gPlanned.clear();
    std::vector<int> carried;
    for (int frame = 0; frame < 6 && ChannelOf(1) >= 0; ++frame) {
        gAudioManager.RunFrame();
        // After a frame, queueIndex names the queue that frame filled. With nothing planned,
        // whatever is in it was carried over from the frame before, and here that can only be the
        // fading loop.
        const int32_t q = gAudioManager.queueIndex;
        if (gAudioManager.queueCounts[q] > 0)
            carried.push_back(gAudioManager.requestQueues[q][gAudioManager.queueOrder[q][0]].emittingVolume);
    }
    // A step of 100 / 4 = 25 a frame; at 25 it is dropped and its channel stopped.
    EXPECT_EQ(carried, (std::vector<int>{75, 50, 25}));
    EXPECT_LT(ChannelOf(1), 0);
    EXPECT_EQ(snd::null::CountCalls(Call::StopSample, Id(channel)), 1u);
}

TEST_F(AudioManagerTest, TwoDRequestsArePlacedByTheirPanAcrossListenerSpace)
{
    SampleRequest left = Request(1, kLongSample);
    left.is2D = 1;
    left.pan = 0;
    SampleRequest right = Request(2, kLongSample);
    right.is2D = 1;
    right.pan = 127;
    SampleRequest centre = Request(3, kLongSample);
    centre.is2D = 1;
    centre.pan = 63;
    gPlanned = {left, right, centre};
    gAudioManager.RunFrame();
    // The sound system is given listener space with x mirrored.
    struct Case
    {
        uint32_t counter;
        float x;
    };
    // The pan becomes a place on the x axis, (pan - 63) * 15.873015: 0 lands at -1000, 127 at
    // about 1015.9 and 63 at 0, each then mirrored. The maximum distance is set to 100000 so that
    // being 1000 to the side hardly counts as being far away.
    for (const Case c : {Case{1, 1000.0f}, Case{2, -64.0f * 15.873015f}, Case{3, 0.0f}}) {
        const int32_t channel = ChannelOf(c.counter);
        ASSERT_GE(channel, 0);
        EXPECT_NEAR(State(channel).position[0], c.x, 0.01) << c.counter;
        EXPECT_FLOAT_EQ(State(channel).position[1], 0.0f);
        EXPECT_FLOAT_EQ(State(channel).maxDistance, 100000.0f);
        EXPECT_FLOAT_EQ(gAudioManager.channelRecords[channel].maxDistance, 100000.0f);
    }
}

TEST_F(AudioManagerTest, AJumpCutHoldsThePitchForThatFrame)
{
    SampleRequest moving = Looping(1);
    moving.dopplerFactor = 1.0f;
    const int32_t channel = PlayOne(moving);
    ASSERT_GE(channel, 0);
    gPlanned[0].distance = 60.0f;  // it went 50 further away
    TheCamera.jumpCut = 1;
    gAudioManager.RunFrame();
    EXPECT_EQ(State(channel).playbackRate, int(kRate));
    TheCamera.jumpCut = 0;
    // Another 50 away, so the speed is 1.0. This also shows that the distance of the held frame
    // was remembered: measured from the first 10, the step would be 100 and the speed clamped to
    // 1.5. The rate drops by about 2800, under the 6000 a frame may change it, so it gets there at
    // once.
    gPlanned[0].distance = 110.0f;
    gAudioManager.RunFrame();
    EXPECT_EQ(State(channel).playbackRate, int(float(kRate) * 6.86f / (6.86f + 1.0f)));
}

TEST_F(AudioManagerTest, PauseStopsEveryChannelAndOnlyTheFrontEndSoundsOn)
{
    const int32_t channel = PlayOne(Request(1, kLongSample));
    ASSERT_GE(channel, 0);
    // Started by hand rather than through a request, to check that a pause also stops a channel
    // outside the queue.
    ASSERT_TRUE(gSampleManager.BindChannel(kChannel2D, 3, 0));
    gSampleManager.StartChannel(kChannel2D);
    gProcessed.clear();
    gReverbSeen.clear();

    CTimer::userPause = 1;
    gAudioManager.RunFrame();
    EXPECT_FALSE(gSampleManager.IsChannelPlaying(channel));
    EXPECT_FALSE(gSampleManager.IsChannelPlaying(kChannel2D));
    EXPECT_EQ(CMusicManager::mode, 0);  // the front end's music
    EXPECT_EQ(gSampleManager.effectsFadeVolume, 127);
    // While paused, the front end's entity is the only one processed, and with its reverb flag at
    // 0.
    EXPECT_EQ(gProcessed, (std::vector<int32_t>{gAudioManager.frontEndEntity}));
    EXPECT_EQ(gReverbSeen, (std::vector<uint8_t>{0}));
    gAudioManager.RunFrame();
    EXPECT_LT(ChannelOf(1), 0);

    // The request stayed in the plan throughout, but its entity was not processed during the
    // pause. The first frame after it asks again and the sound starts anew.
    CTimer::userPause = 0;
    gProcessed.clear();
    gAudioManager.RunFrame();
    EXPECT_EQ(CMusicManager::mode, 1);
    EXPECT_GE(ChannelOf(1), 0);  // asked for again: it plays again
    EXPECT_EQ(gProcessed.size(), 6u);  // every active entity but the two that are never processed
}

TEST_F(AudioManagerTest, EntitiesAreProcessedByTheirTypesRules)
{
    // The test entity (particle emitter) and the permanent ones; garages keep the request's flag.
    int owners[2] = {};
    const int32_t garages = gAudioManager.CreateEntity(AudioEntityGarages, &owners[0]);
    gAudioManager.SetEntityActive(garages, true);
    const int32_t inactive = gAudioManager.CreateEntity(AudioEntityWeather, &owners[1]);
    // Neither 0 nor 1, so a flag that the frame sets for an entity can be told from one it leaves
    // as it was.
    gAudioManager.currentRequest.reverb = 7;
    gAudioManager.RunFrame();
    std::vector<int32_t> expected;
    std::vector<uint8_t> reverb;
    // Walks the manager's own active list, so the comparison checks the order of the calls as well
    // as which entities get one.
    for (uint32_t i = 0; i < gAudioManager.activeCount; ++i) {
        const int32_t index = gAudioManager.activeList[i];
        const int32_t type = gAudioManager.entities[index].type;
        if (index == inactive || type == AudioEntityCollisions || type == AudioEntityPoliceRadio)
            continue;
        expected.push_back(index);
    }
    EXPECT_EQ(gProcessed, expected);
    for (size_t i = 0; i < gProcessed.size(); ++i) {
        const int32_t type = gAudioManager.entities[gProcessed[i]].type;
        if (type == AudioEntityFrontEnd) {
            EXPECT_EQ(gReverbSeen[i], 0);
        } else if (type != AudioEntityGarages) {
            EXPECT_EQ(gReverbSeen[i], 1);
        }
    }
    // The test processor does not look at events, so it is the frame itself that clears them.
    gAudioManager.QueueEvent(mEntity, EvThunder, 1.0f);
    gAudioManager.RunFrame();
    EXPECT_EQ(gAudioManager.entities[mEntity].eventCount, 0);  // events last one frame
}

TEST_F(AudioManagerTest, OneShotScriptSoundsAreFreedAfterTheirFrame)
{
    // The pools must exist before the object is made and outlive the frame that frees it. The test
    // does not delete the object: once handed to PlayScriptSoundOnce, it is released by the frame
    // along with its entity, as the empty pool shows.
    CPools::Initialise();
    CAudioScriptObject* object = new CAudioScriptObject();
    object->sound = 112;
    CGameAudio::PlayScriptSoundOnce(object);
    ASSERT_EQ(gAudioManager.oneShotCount, 1);
    // Read before the frame, which empties the list the handle comes from.
    const int32_t handle = gAudioManager.oneShots[0];
    gAudioManager.RunFrame();
    EXPECT_EQ(gAudioManager.oneShotCount, 0);
    EXPECT_FALSE(gAudioManager.entities[handle].inUse);
    EXPECT_EQ(CPools::GetAudioScriptObjectPool()->GetNoOfUsedSpaces(), 0);
    CPools::Shutdown();
}

// ---- the surroundings, the clocks and the providers -------------------------------------------

TEST_F(AudioManagerTest, OneDirectionIsProbedEachFrameAndAnOpenWorldGivesFifty)
{
    TheCamera.matrix.SetTranslate(100.0f, 200.0f, 10.0f);
    struct Case
    {
        uint32_t frame;
        int k;
        CVector end;
    };
    // The low three bits of the frame counter choose the direction: 0 probes along +y, 7 along -y,
    // 6 along -x, 5 along +x and 4 upwards. Frame 15, for example, has 7 in those bits. Each end
    // lies 50 from the camera.
    const Case cases[] = {
        {8, 0, {100.0f, 250.0f, 10.0f}}, {15, 1, {100.0f, 150.0f, 10.0f}}, {14, 2, {50.0f, 200.0f, 10.0f}},
        {13, 3, {150.0f, 200.0f, 10.0f}}, {12, 4, {100.0f, 200.0f, 60.0f}},
    };
    for (const Case& c : cases) {
        gAudioManager.frameCounter = c.frame;
        // A stale value, so that the 50 found afterwards must have been written by this probe.
        gAudioManager.probeDistances[c.k] = 1.0f;
        gAudioManager.ProbeSurroundings();
        EXPECT_EQ(gAudioManager.probeEnds[c.k], c.end) << c.frame;
        EXPECT_FLOAT_EQ(gAudioManager.probeDistances[c.k], 50.0f) << c.frame;
    }
    // Low bits of 1, 2 and 3 probe nothing, so a full round of five directions takes eight frames.
    for (uint32_t frame : {9u, 10u, 11u}) {
        const CVector before = gAudioManager.probeEnds[0];
        gAudioManager.frameCounter = frame;
        gAudioManager.ProbeSurroundings();
        EXPECT_EQ(gAudioManager.probeEnds[0], before);
    }
}

TEST_F(AudioManagerTest, RestartingTheClocksEmptiesTheQueuesAndRestartsInTheNextFrame)
{
    ASSERT_GE(PlayOne(Request(1, kLongSample)), 0);
    gPlanned.clear();
    // The restart happens in two parts. The channels, both queues and the fade volumes are dealt
    // with at once, while the processor clocks get the given time only when the next frame sees
    // the pending flag.
    gAudioManager.RestartClocksAt(123456);
    EXPECT_EQ(gAudioManager.clockRestartPending, 1);
    EXPECT_EQ(gAudioManager.clockRestartTime, 123456u);
    EXPECT_LT(ChannelOf(1), 0);
    EXPECT_EQ(gAudioManager.queueCounts[0] + gAudioManager.queueCounts[1], 0);
    EXPECT_EQ(gSampleManager.effectsFadeVolume, 0);
    EXPECT_EQ(gSampleManager.musicFadeVolume, 0);
    gAudioManager.RunFrame();
    EXPECT_EQ(gAudioManager.clockRestartPending, 0);
    for (uint32_t clock : gAudioManager.processorClocks)
        EXPECT_EQ(clock, 123456u);
    EXPECT_EQ(gAudioManager.missionAudioTrack, 3033);
}

TEST_F(AudioManagerTest, SwitchingProviderStopsEverythingAndRereadsTheChannelCount)
{
    ASSERT_GE(PlayOne(Request(1, kLongSample)), 0);
    // The plan is kept, so the sound that the switch stopped is asked for again by the frame
    // below.
    EXPECT_EQ(gAudioManager.SelectProvider(1), 1);
    EXPECT_LT(ChannelOf(1), 0);
    EXPECT_EQ(gAudioManager.channelCount, 27);
    gAudioManager.RunFrame();
    EXPECT_GE(ChannelOf(1), 0);  // on the new provider's channel
}

TEST(AudioManagerStartup, FewerThanTwoChannelsLeaveTheSoundOff)
{
    struct Case
    {
        int channels;
        bool on;
        uint8_t requestChannels;
    };
    for (const Case c : {Case{1, false, 0}, Case{2, true, 1}, Case{28, true, 27}}) {
        // The limit has to be in place before the audio starts, so this test does without the
        // fixture and starts its own. The manager gets one channel fewer than the provider offers:
        // 2 leave 1 and 28 leave 27.
        snd::null::SetProviderSampleLimit(c.channels);
        {
            test::ScopedAudio audio;
            EXPECT_EQ(gAudioManager.IsInitialised(), c.on) << c.channels;
            EXPECT_EQ(gSampleManager.IsInitialised(), c.on) << c.channels;
            if (c.on) {
                EXPECT_EQ(gAudioManager.channelCount, c.requestChannels);
            }
        }
        // The limit belongs to the backend and outlives the audio, so it is put back for the tests
        // that follow. The inner block has already shut the audio down by then.
        snd::null::SetProviderSampleLimit(snd::kMaxProviderSamples);
    }
}

}  // namespace
