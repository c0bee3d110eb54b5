// The script sound objects over the null sound backend: the one-shot table (with the particles'
// landing by the ground under the player), the looping table with its near and far pairs, the
// loops with extras and the timed one-shots with their next times, 41 one-shots in one frame, and
// the "AUD" save block (a round trip keeping the handles, and bad blocks refused whole).
#include <gtest/gtest.h>

#include <vector>

#include "audio/AudioManager.h"
#include "audio/AudioScriptObject.h"
#include "audio/GameAudio.h"
#include "audio/ProcessorFrame.h"
#include "audio/SampleManager.h"
#include "camera/Camera.h"
#include "core/Pools.h"
#include "core/Timer.h"
#include "peds/PlayerPed.h"
#include "peds/PlayerState.h"
#include "support/ScriptSoundBlockWriter.h"
#include "support/TraceCapture.h"

namespace {

// Marks the table rows that must play nothing, so a single table can hold both the sounding and
// the silent ids.
constexpr uint32_t kNone = kNoRequestSample;

CPools::CAudioScriptObjectPool* ObjectPool()
{
    return CPools::GetAudioScriptObjectPool();
}

// Fixture for the script sounds. OneShot plays a sound on a fresh frame and returns what its
// entity requested. Loop makes a looping object that LoopFrame then runs frame by frame. Player
// puts a ped with a chosen ground under the focus player. The random value handed to the helpers
// is what the formulas in the tests call R, so expected rates, volumes and times can be worked out
// by hand.
class ScriptSoundsTest : public test::AudioProcessorTest
{
protected:
    // The player slot is cleared before the ped is deleted, so gPlayers does not keep a pointer to
    // a freed ped. Deleting a null mPlayer does nothing, which covers the tests that never call
    // Player. Destroying the non-permanent entities then frees the looping objects that tests
    // leave behind, before the base class takes the audio down.
    void TearDown() override
    {
        gPlayers[FocusPlayerIndex].Clear();
        delete mPlayer;
        mPlayer = nullptr;
        CGameAudio::DestroyNonPermanentEntities();
        AudioProcessorTest::TearDown();
    }

    // The one-shot of the sound at the point on a fresh frame; the object is freed with the next
    // frame, which does not play it again.
    static std::vector<SampleRequest> OneShot(int32_t sound, uint32_t random = 0,
                                              const CVector& at = CVector(5.0f, 0.0f, 0.0f))
    {
        FreshFrame(random);
        PlayScriptSoundAt(sound, at);
        // Nothing was queued, so there is no newest entry to read; going on would index the table
        // at -1.
        if (gAudioManager.oneShotCount == 0)
            return {};
        // The one-shot just queued is the last entry of the table, and its entity is the one to
        // run.
        const int32_t entity = gAudioManager.oneShots[gAudioManager.oneShotCount - 1];
        std::vector<SampleRequest> heard = Process(entity);
        gAudioManager.SetEntityActive(entity, false);
        return heard;
    }
    // A looping object of the sound at the point, attached; its entity is switched on only while
    // Process runs it, so that the frames between do not take its timed sounds.
    static CAudioScriptObject* Loop(int16_t sound, const CVector& at)
    {
        // The caller gets a raw pointer. A test either detaches the sound and deletes the object
        // itself, or leaves both to TearDown.
        CAudioScriptObject* object = new CAudioScriptObject;
        object->sound = sound;
        object->position = at;
        object->audioEntity = CGameAudio::AttachScriptSound(object);
        gAudioManager.SetEntityActive(object->audioEntity, false);
        return object;
    }
    // Runs one frame of the loop. The fresh frame passes with the entity switched off, then
    // Process runs it directly, so a timed sound that is due turns up in the returned list.
    static std::vector<SampleRequest> LoopFrame(const CAudioScriptObject* object, uint32_t random = 0)
    {
        FreshFrame(random);
        return Process(object->audioEntity);
    }
    CPlayerPed* Player(uint8_t surface)
    {
        // The ped is made on the first call and kept for later ones, so a test can change the
        // ground between sounds without building a new player.
        if (!mPlayer) {
            mPlayer = new CPlayerPed();
            gPlayers[FocusPlayerIndex].ped = mPlayer;
        }
        mPlayer->lastContactSurface = surface;
        return mPlayer;
    }

    CPlayerPed* mPlayer = nullptr;
};

// ---- one-shots -----------------------------------------------------------------------------------

TEST_F(ScriptSoundsTest, OneShotsPlayTheirTableRows)
{
    struct Case
    {
        int32_t sound;
        // Feeds the variation in sample, rate and volume. For sound 117, going from 0 to 6 moves
        // the sample from 152 to 154, the rate from 19000 to 19006 and the volume from 25 to 31.
        uint32_t random;
        uint32_t sample;
        uint32_t frequency;
        uint8_t volume;  // emitting
        uint32_t priority;
        float maxDistance;
        // Zero for most rows; 110, 111 and 112 are the ones that set a factor of 2.
        float doppler = 0.0f;
    };
    const Case cases[] = {
        {92, 0, 147, 10600, 50, 1, 40.0f},
        {93, 4, 147, 9000, 54, 1, 40.0f},
        {106, 0, 176, RateOf(176), 90, 9, 50.0f},
        {108, 4, 177, RateOf(177) + 4, 94, 9, 50.0f},
        {110, 0, 389, RateOf(389), 127, 0, 80.0f, 2.0f},
        {111, 0, 389, RateOf(389), 127, 0, 80.0f, 2.0f},
        {112, 0, 283, RateOf(283), 80, 1, 80.0f, 2.0f},
        {114, 0, 151, RateOf(151), 70, 3, 60.0f},
        {115, 0, 151, RateOf(151), 60, 3, 60.0f},
        {116, 0, 150, RateOf(150), 70, 3, 60.0f},
        {117, 0, 152, 19000, 25, 9, 55.0f},
        {117, 6, 154, 19006, 31, 9, 55.0f},
        {118, 0, 327, 18600, 80, 3, 60.0f},
        {119, 4, 328, 18604, 84, 3, 60.0f},
        {120, 0, 140, RateOf(140), 70, 3, 60.0f},
        {120, 4, 144, RateOf(144) + 4, 74, 3, 60.0f},
        {121, 0, 29, RateOf(29), 60, 3, 60.0f},
        {122, 0, 167, 18000, 30, 15, 20.0f},  // no player ped
        {123, 4, 168, 11004, 34, 18, 20.0f},
        // sounds that have no one-shot
        {82, 0, kNone, 0, 0, 0, 0.0f},
        {91, 0, kNone, 0, 0, 0, 0.0f},
        {100, 0, kNone, 0, 0, 0, 0.0f},
        {109, 0, kNone, 0, 0, 0, 0.0f},
        {113, 0, kNone, 0, 0, 0, 0.0f},
        {4, 0, kNone, 0, 0, 0, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.sound << " with " << c.random);
        // Read before the sound plays, because playing it advances the counter; the request must
        // carry the value from before.
        const uint8_t counter = gAudioManager.scriptOneShotCounter;
        const std::vector<SampleRequest> heard = OneShot(c.sound, c.random);
        if (c.sample == kNone) {
            EXPECT_TRUE(heard.empty());
            continue;
        }
        // An assertion that ends the test, since heard[0] below would not exist in an empty list.
        ASSERT_EQ(heard.size(), 1u);
        const SampleRequest& sound = heard[0];
        EXPECT_EQ(sound.sampleId, c.sample);
        EXPECT_EQ(sound.frequency, c.frequency);
        EXPECT_EQ(sound.emittingVolume, c.volume);
        EXPECT_EQ(sound.priority, c.priority);
        EXPECT_EQ(sound.maxDistance, c.maxDistance);
        EXPECT_EQ(sound.dopplerFactor, c.doppler);
        EXPECT_EQ(sound.loopCount, 1u);
        EXPECT_EQ(sound.retrigger, 1);
        EXPECT_EQ(sound.counter, counter);
        // The cast makes the expected value wrap as the 8-bit counter does: after 255 comes 0.
        EXPECT_EQ(gAudioManager.scriptOneShotCounter, uint8_t(counter + 1));
    }
    // Out of its range a one-shot is not heard.
    EXPECT_TRUE(OneShot(112, 0, CVector(81.0f, 0.0f, 0.0f)).empty());
}

TEST_F(ScriptSoundsTest, ParticlesLandingSoundByTheGroundUnderThePlayer)
{
    struct Case
    {
        uint8_t surface;
        uint32_t sample;
    };
    // Three outcomes for the same sound 122: surface 19 is silent, one group of surfaces gives 168
    // and the other gives 167. Without a player ped the one-shot table above expects 167 as well.
    const Case cases[] = {{19, kNone}, {2, 168}, {3, 168}, {4, 168}, {8, 168},  {17, 168}, {18, 168},
                          {23, 168},   {25, 168}, {0, 167}, {1, 167}, {5, 167}, {20, 167}, {24, 167}};
    for (const Case& c : cases) {
        // The surface has to be in place before OneShot, because the sample is chosen while the
        // sound is being played.
        Player(c.surface);
        EXPECT_EQ(Samples(OneShot(122)), c.sample == kNone ? std::vector<uint32_t>{} : std::vector<uint32_t>{c.sample})
            << int(c.surface);
    }
}

TEST_F(ScriptSoundsTest, ScriptedLinesGoToTheCommentQueue)
{
    // These four sounds make no sample request of their own. They are spoken through the comment
    // queue, so the test looks there for the result.
    const PedCommentQueue& queue = gAudioManager.comments;
    for (const int32_t sound : {78, 79, 80, 81}) {
        EXPECT_TRUE(OneShot(sound).empty()) << sound;
        const int32_t count = queue.counts[queue.activeBuffer];
        // Guards the next line, which would read record -1 if the queue were empty.
        ASSERT_GE(count, 1) << sound;
        const int32_t sample = queue.records[queue.activeBuffer][count - 1].sampleId;
        // 78 and 79 draw from the 15 samples 2857 to 2871, while 80 and 81 draw from the 11
        // samples 2290 to 2300.
        if (sound < 80)
            EXPECT_TRUE(sample >= 2857 && sample < 2872) << sample;
        else
            EXPECT_TRUE(sample >= 2290 && sample < 2301) << sample;
    }
}

TEST_F(ScriptSoundsTest, FortyOneOneShotsInAFrameLeaveThePoolAndTheEntitiesAsTheyWere)
{
    // The fixture may already have entities of its own, so the counts below are compared with this
    // baseline and not with zero.
    const uint32_t entities = gAudioManager.activeCount;
    FreshFrame();
    for (int i = 0; i < 41; ++i)
        PlayScriptSoundAt(109, CVector(1.0f, 0.0f, 0.0f));
    EXPECT_EQ(gAudioManager.oneShotCount, kMaxOneShots);  // 109 is silent but takes a place
    // The 41st sound finds the table full and is counted as late. It still holds a pool object and
    // an entity, which is why both counts below rise by 41 and not by 40.
    EXPECT_EQ(gAudioManager.lateOneShotCount, 1);
    EXPECT_EQ(ObjectPool()->GetNoOfUsedSpaces(), 41);
    EXPECT_EQ(gAudioManager.activeCount, entities + 41);
    // One frame must give back the late one-shot along with those in the table, objects and
    // entities alike.
    CGameAudio::RunFrame();
    EXPECT_EQ(gAudioManager.oneShotCount, 0);
    EXPECT_EQ(gAudioManager.lateOneShotCount, 0);
    EXPECT_EQ(ObjectPool()->GetNoOfUsedSpaces(), 0);
    EXPECT_EQ(gAudioManager.activeCount, entities);

    // A burst of one-shots every frame cannot use up the entity slots.
    for (int frame = 0; frame < 6; ++frame) {
        // Six frames of 60 make 360 sounds, more than the 256 objects the pool holds. If frames
        // did not free their sounds, the pool would be full during the fifth frame, after 240 from
        // the first four.
        for (int i = 0; i < 60; ++i)
            PlayScriptSoundAt(114, CVector(1.0f, 0.0f, 0.0f));
        CGameAudio::RunFrame();
    }
    EXPECT_EQ(ObjectPool()->GetNoOfUsedSpaces(), 0);
    EXPECT_EQ(gAudioManager.activeCount, entities);
}

// ---- loops ---------------------------------------------------------------------------------------

TEST_F(ScriptSoundsTest, LoopsPlayTheirTableRowsNearForEvenIdsAndFarForOdd)
{
    struct Case
    {
        int16_t sound;
        uint32_t sample;
        uint8_t volume;
        uint32_t priority;
        float maxDistance;
        // Three frames unless a row says otherwise; 102 is the row that does, with 10.
        uint32_t release = 3;
    };
    // In the paired rows the sample, volume and priority depend on the pair, and the id's parity
    // picks a range of 30 or 80. Sounds 34 and 35 are an exception, with 20 for both, and 102 has
    // a range of 50.
    const Case cases[] = {
        {4, 390, 127, 3, 30.0f},  {5, 390, 127, 3, 80.0f},   {32, 404, 127, 3, 30.0f}, {33, 404, 127, 3, 80.0f},
        {38, 409, 110, 6, 30.0f}, {39, 409, 110, 6, 80.0f},  {42, 412, 110, 3, 30.0f}, {49, 415, 110, 3, 80.0f},
        {60, 406, 127, 3, 30.0f}, {61, 406, 127, 3, 80.0f},  {68, 442, 90, 2, 30.0f},  {71, 441, 127, 2, 80.0f},
        {72, 443, 127, 3, 30.0f}, {84, 444, 127, 3, 30.0f},  {87, 444, 127, 3, 80.0f}, {89, 445, 127, 3, 80.0f},
        {102, 157, 80, 8, 50.0f, 10}, {34, 405, 30, 5, 20.0f}, {35, 405, 30, 5, 20.0f},
        // silent
        {0, kNone, 0, 0, 0.0f},   {3, kNone, 0, 0, 0.0f},    {74, kNone, 0, 0, 0.0f},  {75, kNone, 0, 0, 0.0f},
        {78, kNone, 0, 0, 0.0f},  {83, kNone, 0, 0, 0.0f},   {92, kNone, 0, 0, 0.0f},  {101, kNone, 0, 0, 0.0f},
        {103, kNone, 0, 0, 0.0f}, {112, kNone, 0, 0, 0.0f},  {125, kNone, 0, 0, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sound);
        const CAudioScriptObject* object = Loop(c.sound, CVector(2.0f, 0.0f, 0.0f));
        // The entity number is used as an index from here on, so a negative one must stop the
        // test.
        ASSERT_GE(object->audioEntity, 0);
        const std::vector<SampleRequest> heard = LoopFrame(object);
        if (c.sample == kNone) {
            EXPECT_TRUE(heard.empty());
        } else {
            ASSERT_EQ(heard.size(), 1u);
            EXPECT_EQ(heard[0].sampleId, c.sample);
            EXPECT_EQ(heard[0].frequency, RateOf(c.sample));
            EXPECT_EQ(heard[0].emittingVolume, c.volume);
            EXPECT_EQ(heard[0].priority, c.priority);
            EXPECT_EQ(heard[0].maxDistance, c.maxDistance);
            EXPECT_EQ(heard[0].releaseFrames, c.release);
            // Where a one-shot carries a running counter, a loop count of 1 and a retrigger, a
            // loop carries zero for all three.
            EXPECT_EQ(heard[0].counter, 0u);
            EXPECT_EQ(heard[0].loopCount, 0u);
            EXPECT_EQ(heard[0].retrigger, 0);
            EXPECT_EQ(heard[0].dopplerFactor, 2.0f);
        }
        // Detached before the delete, because the entity keeps a pointer to its owner and would
        // otherwise be left pointing at a freed object.
        CGameAudio::DetachScriptSound(object->audioEntity);
        delete object;
    }

    // Sounds 4 and 5 differ only in their range.
    const CAudioScriptObject* near = Loop(4, CVector(40.0f, 0.0f, 0.0f));
    const CAudioScriptObject* far = Loop(5, CVector(40.0f, 0.0f, 0.0f));
    // At 40 units the sound is beyond the range of 30 for sound 4 but inside the 80 of sound 5.
    EXPECT_TRUE(LoopFrame(near).empty());
    EXPECT_EQ(Samples(LoopFrame(far)), (std::vector<uint32_t>{390}));
}

TEST_F(ScriptSoundsTest, LoopsWithExtrasSoundTheirExtrasAtTheirOwnTimes)
{
    const uint32_t start = CTimer::timeInMilliseconds;
    const CAudioScriptObject* object = Loop(36, CVector(2.0f, 0.0f, 0.0f));
    // The first extra comes at once, the next 2000 + R[3] mod 4000 later.
    std::vector<SampleRequest> heard = LoopFrame(object, 1000);
    ASSERT_EQ(Samples(heard), (std::vector<uint32_t>{407, 408}));
    // The extra has counter 1 and the loop counter 0, which tells apart two sounds coming from the
    // same entity.
    EXPECT_EQ(heard[1].counter, 1u);
    EXPECT_EQ(heard[1].loopCount, 1u);
    EXPECT_EQ(heard[1].emittingVolume, 70);
    EXPECT_EQ(heard[1].priority, 3u);
    EXPECT_EQ(heard[1].maxDistance, 30.0f);
    EXPECT_EQ(Samples(LoopFrame(object, 1000)), (std::vector<uint32_t>{407}));
    // The random value 1000 puts the next extra at 2000 + 1000 mod 4000 = 3000 after the start.
    // One millisecond earlier the loop must still be alone, and at exactly 3000 the extra is due.
    CTimer::timeInMilliseconds = start + 2999;
    EXPECT_EQ(Samples(LoopFrame(object, 1000)), (std::vector<uint32_t>{407}));
    CTimer::timeInMilliseconds = start + 3000;
    EXPECT_EQ(Samples(LoopFrame(object, 1000)), (std::vector<uint32_t>{407, 408}));

    // Two loops of their own.
    const CAudioScriptObject* two = Loop(41, CVector(2.0f, 0.0f, 0.0f));
    heard = LoopFrame(two);
    ASSERT_EQ(Samples(heard), (std::vector<uint32_t>{410, 411}));
    EXPECT_EQ(heard[0].counter, 0u);
    EXPECT_EQ(heard[1].counter, 1u);
    EXPECT_EQ(heard[0].emittingVolume, 45);
    EXPECT_EQ(heard[1].emittingVolume, 110);

    // The bells: the extra's sample and counter by R[1] & 1, its pitch spread, no Doppler; 90
    // and 91 only the extra.
    struct Bell
    {
        int16_t sound;
        uint32_t loop;  // kNone: none
        uint32_t extra;
        float maxDistance;
    };
    // Run with random 1, so R[1] & 1 is 1: each row expects the second choice of extra, which
    // carries counter 2. For sound 62 that is sample 434 over the loop 432.
    for (const Bell& b : {Bell{62, 432, 434, 20.0f}, Bell{65, 435, 437, 80.0f}, Bell{66, 438, 440, 20.0f},
                          Bell{91, kNone, 434, 80.0f}}) {
        SCOPED_TRACE(b.sound);
        const CAudioScriptObject* bell = Loop(b.sound, CVector(2.0f, 0.0f, 0.0f));
        heard = LoopFrame(bell, 1);
        ASSERT_EQ(heard.size(), b.loop == kNone ? 1u : 2u);
        // The extra follows the loop in the list, and for 91 it is the sole entry, so the last
        // element is right in both cases.
        const SampleRequest& extra = heard.back();
        EXPECT_EQ(extra.sampleId, b.extra);
        EXPECT_EQ(extra.counter, 2u);
        EXPECT_EQ(extra.emittingVolume, 90);
        EXPECT_EQ(extra.priority, 6u);
        EXPECT_EQ(extra.dopplerFactor, 0.0f);
        EXPECT_EQ(extra.maxDistance, b.maxDistance);
        if (b.loop != kNone) {
            EXPECT_EQ(heard[0].sampleId, b.loop);
            EXPECT_EQ(heard[0].maxDistance, b.maxDistance);
        }
    }
}

TEST_F(ScriptSoundsTest, AnExtraOutOfRangeWaitsUntilItIsHeard)
{
    const uint32_t start = CTimer::timeInMilliseconds;
    // Not const, unlike the loops in the other tests, because the object is moved into range
    // below.
    CAudioScriptObject* object = Loop(52, CVector(200.0f, 0.0f, 0.0f));
    EXPECT_TRUE(LoopFrame(object).empty());
    // Just 100 ms on. Had the unheard frame scheduled the next extra, that would lie at least 3000
    // ms ahead and the extra could not sound now.
    CTimer::timeInMilliseconds = start + 100;
    // Moving the object is enough: its entity is not attached again, and the next frame hears it
    // at the new place.
    object->position = CVector(3.0f, 0.0f, 0.0f);
    std::vector<SampleRequest> heard = LoopFrame(object, 1);  // R[1] & 1: 422 with counter 2
    ASSERT_EQ(Samples(heard), (std::vector<uint32_t>{420, 422}));
    EXPECT_EQ(heard[1].counter, 2u);
    // next = now + 3000 + R[3] mod 7000
    EXPECT_EQ(gAudioManager.scriptNextTimes[1], start + 100 + 3001);
}

TEST_F(ScriptSoundsTest, TimedOneShotsComeOnlyAtTheirTimesWithTheirOwnCounters)
{
    const uint32_t start = CTimer::timeInMilliseconds;
    const CAudioScriptObject* object = Loop(55, CVector(2.0f, 0.0f, 0.0f));
    std::vector<uint32_t> samples;
    std::vector<uint32_t> counters;
    for (int i = 0; i < 4; ++i) {
        // The clock stands exactly at the next time in each round, so one shot is due; the second
        // LoopFrame below runs at the same time and must find none.
        const std::vector<SampleRequest> heard = LoopFrame(object);
        ASSERT_EQ(heard.size(), 1u) << i;
        samples.push_back(heard[0].sampleId);
        counters.push_back(heard[0].counter);
        EXPECT_EQ(heard[0].maxDistance, 80.0f);
        EXPECT_EQ(heard[0].loopCount, 1u);
        EXPECT_TRUE(LoopFrame(object).empty());  // nothing between them
        CTimer::timeInMilliseconds += 1000;      // next = now + 1000 + R[3] mod 4000 (R 0)
    }
    // The sample follows from the counter the shot carries, and the first counter is not fixed, so
    // the expected list is built from what was heard. Counters 4, 5, 6, 7 would give 424, 425,
    // 423, 424.
    EXPECT_EQ(samples, (std::vector<uint32_t>{423 + counters[0] % 3, 423 + counters[1] % 3, 423 + counters[2] % 3,
                                              423 + counters[3] % 3}));
    EXPECT_EQ(counters[1], counters[0] + 1);
    EXPECT_EQ(counters[3], counters[0] + 3);

    // 50: 416 + R[1] & 3, next 10000 + R[3] mod 20000.
    CTimer::timeInMilliseconds = start;
    // The clock is back at the start while sound 55 is next due at start + 4000. That 50 sounds at
    // once shows it does not wait on the time kept for 55.
    const CAudioScriptObject* fifty = Loop(50, CVector(2.0f, 0.0f, 0.0f));
    EXPECT_EQ(Samples(LoopFrame(fifty, 2)), (std::vector<uint32_t>{418}));
    // With R at 2 the sample is 416 + 2 = 418 and the wait is 10000 + 2 = 10002, so 10001 is the
    // last silent millisecond.
    CTimer::timeInMilliseconds = start + 10001;
    EXPECT_TRUE(LoopFrame(fifty, 2).empty());
    CTimer::timeInMilliseconds = start + 10002;
    EXPECT_EQ(Samples(LoopFrame(fifty, 2)), (std::vector<uint32_t>{418}));
}

TEST_F(ScriptSoundsTest, ShotsOfSound76AlternateByFrameAndEachIsFollowedByALine)
{
    const CAudioScriptObject* object = Loop(76, CVector(2.0f, 0.0f, 0.0f));
    for (int i = 0; i < 2; ++i) {
        const PedCommentQueue& queue = gAudioManager.comments;
        const std::vector<SampleRequest> heard = LoopFrame(object, 1);
        // Copied straight after the frame, before anything else can change the queue or switch its
        // active buffer.
        const uint8_t comments = queue.counts[queue.activeBuffer];
        ASSERT_EQ(heard.size(), 1u);
        // Read after LoopFrame, so this is the parity of the frame that was just heard. With R at
        // 1 an even frame gives 179 + 1 = 180 and an odd one 181 + 1 = 182.
        const bool even = (gAudioManager.frameCounter & 1) == 0;
        EXPECT_EQ(heard[0].sampleId, even ? 180u : 182u);  // 179 + R[3] & 1, 181 + R[1] & 3
        EXPECT_EQ(heard[0].dopplerFactor, 0.0f);
        EXPECT_GE(comments, 1);  // the spoken line after it
        // The wait is 500 + 1 mod 1500 = 501, which makes the next shot due exactly in the next
        // round.
        CTimer::timeInMilliseconds += 501;  // next = now + 500 + R[3] mod 1500
    }
    // A clock restart brings a next time left far ahead back to the new time.
    gAudioManager.scriptNextTimes[10] = CTimer::timeInMilliseconds + 100000;
    // Without the restart sound 76 would stay silent for another 100 seconds. The frame run after
    // it does not use up the shot, because Loop left the entity switched off.
    CGameAudio::RestartClocksAt(CTimer::timeInMilliseconds);
    CGameAudio::RunFrame();
    EXPECT_EQ(Samples(LoopFrame(object, 1)).size(), 1u);
}

// ---- the "AUD" save block -------------------------------------------------------------------------

TEST_F(ScriptSoundsTest, AnEmptySaveIsTwelveBytes)
{
    uint8_t buffer[64] = {};
    // Starts at a wrong value so that the check shows SaveAll writes it.
    uint32_t length = 99;
    ASSERT_TRUE(CAudioScriptObject::SaveAll(buffer, sizeof buffer, length));
    // Four bytes each for the tag, the size and the count, with no records after them.
    EXPECT_EQ(length, 12u);
    EXPECT_EQ(std::vector<uint8_t>(buffer, buffer + 12), test::WriteScriptSoundBlock({}));
    EXPECT_TRUE(CAudioScriptObject::LoadAll(buffer, length));
}

TEST_F(ScriptSoundsTest, ASaveRoundTripKeepsEveryHandleSoundAndPosition)
{
    // Handles with counters other than 1: every slot taken and given back first.
    std::vector<CAudioScriptObject*> taken;
    // The loop ends when the pool is full and new gives null, so the count checked below is the
    // pool's whole capacity.
    while (CAudioScriptObject* object = new CAudioScriptObject)
        taken.push_back(object);
    ASSERT_EQ(taken.size(), 256u);
    // Giving every slot back means that the objects made next reuse slots, and their handles carry
    // a later counter.
    for (CAudioScriptObject* object : taken)
        delete object;
    std::vector<CAudioScriptObject*> objects = {Loop(5, CVector(1.0f, 2.0f, 3.0f)),
                                                Loop(61, CVector(-4.0f, 5.5f, 6.0f)),
                                                Loop(102, CVector(7.0f, -8.0f, 9.25f))};
    std::vector<int32_t> handles;
    for (const CAudioScriptObject* object : objects)
        handles.push_back(CAudioScriptObject::GetHandle(object));
    // The low bits of a handle hold the slot's counter and the bits from 8 up hold the slot
    // number. A counter of 1 here would not show whether loading restores it.
    EXPECT_NE(handles[0] & 0x7F, 1);

    uint8_t buffer[256] = {};
    uint32_t length = 0;
    // Three records need 12 + 3 * 24 = 84 bytes, and 60 has room for two. The save must fail as a
    // whole and report a length of 0.
    EXPECT_FALSE(CAudioScriptObject::SaveAll(buffer, 12 + 2 * 24, length));  // too small
    EXPECT_EQ(length, 0u);
    ASSERT_TRUE(CAudioScriptObject::SaveAll(buffer, sizeof buffer, length));
    ASSERT_EQ(length, 12u + 3 * 24);
    test::ScriptSoundBlockFields expected;
    // The expected block is built from the live objects by the test's own writer, so the bytes are
    // checked independently of the code that saves them.
    for (const CAudioScriptObject* object : objects)
        expected.records.push_back({uint32_t(CAudioScriptObject::GetHandle(object)), object->sound,
                                    object->position.x, object->position.y, object->position.z, object->audioEntity});
    EXPECT_EQ(std::vector<uint8_t>(buffer, buffer + length), test::WriteScriptSoundBlock(expected));

    // A new game: every script sound gone, then the block loaded.
    CGameAudio::DestroyNonPermanentEntities();
    // The pointers in objects are dangling from here on; what follows uses the handles and the
    // expected records instead.
    ASSERT_EQ(ObjectPool()->GetNoOfUsedSpaces(), 0);
    const uint32_t entities = gAudioManager.activeCount;
    ASSERT_TRUE(CAudioScriptObject::LoadAll(buffer, length));
    EXPECT_EQ(ObjectPool()->GetNoOfUsedSpaces(), 3);
    EXPECT_EQ(gAudioManager.activeCount, entities + 3);
    for (size_t i = 0; i < handles.size(); ++i) {
        SCOPED_TRACE(i);
        // The old handle must find the loaded object, which requires both the same slot and the
        // same counter, so handles kept from before the save stay valid.
        const CAudioScriptObject* loaded = CAudioScriptObject::AtHandle(handles[i]);
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(loaded->sound, expected.records[i].sound);
        EXPECT_EQ(loaded->position.x, expected.records[i].x);
        EXPECT_EQ(loaded->position.y, expected.records[i].y);
        EXPECT_EQ(loaded->position.z, expected.records[i].z);
        ASSERT_GE(loaded->audioEntity, 0);
        // The saved entity number is not compared. What matters is that the loaded object has an
        // entity pointing back to it, and that this entity is switched on.
        EXPECT_EQ(gAudioManager.entities[loaded->audioEntity].owner, loaded);
        EXPECT_EQ(gAudioManager.entities[loaded->audioEntity].active, 1);
    }
    // It sounds again.
    EXPECT_EQ(Samples(LoopFrame(CAudioScriptObject::AtHandle(handles[1]))), (std::vector<uint32_t>{406}));
    // The next new record takes the lowest free slot after the loaded ones' search start.
    CAudioScriptObject* next = new CAudioScriptObject;
    ASSERT_NE(next, nullptr);
    // Shifting by 8 compares slot numbers without counters: a new object must not land in a slot
    // that a loaded one holds.
    for (int32_t handle : handles)
        EXPECT_NE(CAudioScriptObject::GetHandle(next) >> 8, handle >> 8);
    delete next;
}

TEST_F(ScriptSoundsTest, BadBlocksAreRefusedWholeWithNothingLoaded)
{
    // Builds an otherwise ordinary record, so that a case fails for the flaw it is named after.
    // Slot 1 with counter 1 gives the handle 0x101.
    const auto record = [](uint32_t slot, uint32_t counter = 1) {
        test::ScriptSoundRecordFields fields;
        fields.handle = slot << 8 | counter;
        fields.sound = 5;
        return fields;
    };
    struct Case
    {
        const char* what;
        std::vector<uint8_t> block;
    };
    // The length 4 is given because the literal holds a zero byte, at which a plain string
    // constructor would stop.
    test::ScriptSoundBlockFields tag{std::string("AUX\0", 4), {}, {}, {record(1)}};
    test::ScriptSoundBlockFields size{};
    size.records = {record(1)};
    // The size field covers the 4-byte count and the records, so one record needs 28; 32 disagrees
    // with the count.
    size.size = 24 + 8;
    test::ScriptSoundBlockFields count{};
    count.records = {record(1)};
    // More records than the pool's 256 slots. The size is set to match the count, so comparing
    // those two fields does not reveal the fault.
    count.count = 300;
    count.size = 300 * 24 + 4;
    test::ScriptSoundBlockFields negative{};
    negative.count = -1;
    // Again consistent with its count: 4 + (-1) * 24 = -20.
    negative.size = 4 - 24;
    test::ScriptSoundBlockFields slot{};
    // A good record comes first, so a loader that created objects as it read would leave one
    // behind when it reached slot 300.
    slot.records = {record(1), record(300)};
    test::ScriptSoundBlockFields below{};
    // As a signed number this handle is -255, which shifted down by 8 gives slot -1.
    below.records = {record(1), {0xFFFFFF01u, 5, 0, 0, 0, -5}};
    test::ScriptSoundBlockFields twice{};
    // The first and last handles differ, 0x101 and 0x103, but both name slot 1, so comparing whole
    // handles would miss the clash.
    twice.records = {record(1), record(7), record(1, 3)};
    std::vector<uint8_t> cut = test::WriteScriptSoundBlock(slot);
    cut.resize(cut.size() - 1);
    const Case cases[] = {
        {"tag", test::WriteScriptSoundBlock(tag)},
        {"size", test::WriteScriptSoundBlock(size)},
        {"count 300", test::WriteScriptSoundBlock(count)},
        {"negative count", test::WriteScriptSoundBlock(negative)},
        {"slot 300", test::WriteScriptSoundBlock(slot)},
        {"a negative handle", test::WriteScriptSoundBlock(below)},
        {"a slot twice", test::WriteScriptSoundBlock(twice)},
        {"cut short", cut},
        {"no header", std::vector<uint8_t>(8, 0)},
    };
    const uint32_t entities = gAudioManager.activeCount;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Made anew for each case, so every refusal has to write a trace of its own.
        test::TraceCapture traces;
        EXPECT_FALSE(CAudioScriptObject::LoadAll(c.block.data(), uint32_t(c.block.size())));
        EXPECT_FALSE(traces.Traces().empty());
        // Checked after each block, so objects left by one refusal cannot go unnoticed or spill
        // into the next case.
        EXPECT_EQ(ObjectPool()->GetNoOfUsedSpaces(), 0);
        EXPECT_EQ(gAudioManager.activeCount, entities);
    }
}

}  // namespace
