/*
 * Drives the static CGameAudio calls and checks what they leave in the global gAudioManager and
 * gSampleManager, first with audio not initialised, then under a test::ScopedAudio that lives for
 * one test. Handles are indexes into gAudioManager.entities, and a queued event is added to the
 * list of the entity its handle names. Script sounds also tie an entity to a CAudioScriptObject
 * taken from a pool, so those tests watch who gives the record back. No test here asks for an
 * audio frame, so event lists and the one-shot list are read just as the calls left them.
 */
#include <gtest/gtest.h>

#include "audio/AudioManager.h"
#include "audio/AudioScriptObject.h"
#include "audio/GameAudio.h"
#include "audio/SampleManager.h"
#include "core/Pools.h"
#include "support/AudioFixture.h"

namespace {

TEST(GameAudio, BeforeInitialiseEveryCallGivesTheNotInitialisedValue)
{
    ASSERT_FALSE(gAudioManager.IsInitialised());
    int owner = 0;
    EXPECT_EQ(CGameAudio::CreateEntity(AudioEntityPhysical, &owner), -4);
    EXPECT_EQ(CGameAudio::GetProviderCount(), 0);
    EXPECT_EQ(CGameAudio::GetCurrentProvider(), -1);
    EXPECT_EQ(CGameAudio::GetProviderName(0), nullptr);
    EXPECT_EQ(CGameAudio::SelectProvider(0), -1);
    EXPECT_FALSE(CGameAudio::HasUserMP3s());
    // 1 is also the state of a recording that is ready, so a script polling for the load is not
    // held up when there is no sound.
    EXPECT_EQ(CGameAudio::GetMissionAudioState(), 1);
    EXPECT_EQ(CGameAudio::GetVehicleRadioStation(), 0);
    CGameAudio::QueueEvent(0, EvPagerBeep, 1.0f);  // ignored, no crash
    const uint8_t volume = gSampleManager.effectsMasterVolume;
    // The value is chosen to differ from the current one; setting the same volume would pass even
    // if the call had taken effect.
    CGameAudio::SetEffectsMasterVolume(volume == 10 ? 11 : 10);
    EXPECT_EQ(gSampleManager.effectsMasterVolume, volume);

    // Scripts waiting for mission audio go on: every 64th call says it is done.
    int done = 0, firstDone = -1;
    // Any 128 calls in a row hold exactly two multiples of 64, wherever the call counter stands at
    // the start. That is why the count of 2 is exact while the first hit is only required to
    // exist: earlier calls in the same process may have moved the counter.
    for (int call = 0; call < 128; ++call) {
        if (CGameAudio::IsMissionAudioDone()) {
            if (firstDone < 0)
                firstDone = call;
            ++done;
        }
    }
    EXPECT_EQ(done, 2);
    EXPECT_GE(firstDone, 0);
}

TEST(GameAudio, VolumesWithBitSevenSetBecomeTheLoudest)
{
    test::ScopedAudio audio;
    ASSERT_TRUE(gAudioManager.IsInitialised());
    struct Case
    {
        uint8_t given;
        uint8_t kept;
    };
    // 128 is the lowest value with bit seven set and 127 the highest without it. 200 shows that
    // the value is capped, not masked: dropping the bit would give 72.
    for (const Case c : {Case{200, 127}, Case{127, 127}, Case{128, 127}, Case{0, 0}, Case{64, 64}}) {
        CGameAudio::SetEffectsMasterVolume(c.given);
        CGameAudio::SetMusicMasterVolume(c.given);
        CGameAudio::SetEffectsFadeVolume(c.given);
        CGameAudio::SetMusicFadeVolume(c.given);
        EXPECT_EQ(gSampleManager.effectsMasterVolume, c.kept) << int(c.given);
        EXPECT_EQ(gSampleManager.musicMasterVolume, c.kept) << int(c.given);
        EXPECT_EQ(gSampleManager.effectsFadeVolume, c.kept) << int(c.given);
        EXPECT_EQ(gSampleManager.musicFadeVolume, c.kept) << int(c.given);
    }
}

TEST(GameAudio, FrontEndEventCarriesItsParameterAsAFloat)
{
    test::ScopedAudio audio;
    const int32_t frontEnd = gAudioManager.frontEndEntity;
    ASSERT_GE(frontEnd, 0);
    EXPECT_EQ(gAudioManager.entities[frontEnd].type, AudioEntityFrontEnd);
    CGameAudio::QueueFrontEndEvent(EvCountdownBeep, 5);
    const AudioEntity& entity = gAudioManager.entities[frontEnd];
    ASSERT_EQ(entity.eventCount, 1);
    EXPECT_EQ(entity.events[0], EvCountdownBeep);
    EXPECT_FLOAT_EQ(entity.eventParameters[0], 5.0f);
}

TEST(GameAudio, EventsOutOfRangeAndHandlesNotInUseAreIgnored)
{
    test::ScopedAudio audio;
    int owner = 0;
    const int32_t handle = CGameAudio::CreateEntity(AudioEntityPhysical, &owner);
    ASSERT_GE(handle, 0);
    // 166 is the first event number refused, and EvSpare165 below is still accepted, so the two
    // pin the upper limit. -1 covers the lower end.
    CGameAudio::QueueEvent(handle, 166, 1.0f);
    CGameAudio::QueueEvent(handle, 200, 1.0f);
    CGameAudio::QueueEvent(handle, -1, 1.0f);
    EXPECT_EQ(gAudioManager.entities[handle].eventCount, 0);
    CGameAudio::QueueEvent(handle, EvSpare165, 1.0f);
    EXPECT_EQ(gAudioManager.entities[handle].eventCount, 1);

    CGameAudio::DestroyEntity(handle);
    CGameAudio::QueueEvent(handle, EvEngineStart, 1.0f);
    // Destroying the entity leaves its old count of 1 in the slot, so an event queued through the
    // stale handle would show as 2.
    EXPECT_EQ(gAudioManager.entities[handle].eventCount, 1);  // the slot is free: nothing queued
    CGameAudio::QueueEvent(kNoAudioEntity, EvEngineStart, 1.0f);
    // kAudioEntitySlots is one past the last valid index. This call and the one before have no
    // slot to check; they pass by returning without harm.
    CGameAudio::QueueEvent(kAudioEntitySlots, EvEngineStart, 1.0f);
}

TEST(GameAudio, PermanentEntitiesAreMadeAtInitialiseInTheirOrder)
{
    test::ScopedAudio audio;
    const struct
    {
        int32_t handle;
        int32_t type;
    } expected[] = {
        {gAudioManager.fireManagerEntity, AudioEntityFireManager},
        {gAudioManager.collisionEntity, AudioEntityCollisions},
        {gAudioManager.frontEndEntity, AudioEntityFrontEnd},
        {gAudioManager.projectileEntity, AudioEntityProjectiles},
        {gAudioManager.waterCannonEntity, AudioEntityWaterCannons},
        {gAudioManager.policeRadioEntity, AudioEntityPoliceRadio},
        {gAudioManager.liftBridgeEntity, AudioEntityLiftBridge},
    };
    // Asserted before the loop, because activeList is then read up to index 6.
    ASSERT_EQ(gAudioManager.activeCount, 7u);
    for (int i = 0; i < 7; ++i) {
        // On a fresh start the permanent entities take slots 0 to 6 in the order of the table, and
        // the active list names them in that same order.
        EXPECT_EQ(expected[i].handle, i);
        EXPECT_EQ(gAudioManager.activeList[i], i);
        EXPECT_EQ(gAudioManager.entities[i].type, expected[i].type);
        EXPECT_EQ(gAudioManager.entities[i].active, 1);
    }
    EXPECT_EQ(gAudioManager.channelCount, gSampleManager.GetChannelCount() - 1);

    int owner = 0;
    // The seven permanent entities hold the first slots, so this one lands outside them and is the
    // only one the next call may free.
    const int32_t ped = CGameAudio::CreateEntity(AudioEntityPhysical, &owner);
    CGameAudio::DestroyNonPermanentEntities();
    EXPECT_FALSE(gAudioManager.entities[ped].inUse);
    EXPECT_EQ(gAudioManager.activeCount, 7u);
}

// The pools have to outlive the audio: each test's ScopedAudio is a local of the test body, so it
// is created after SetUp and destroyed before TearDown. CAudioScriptObject records come from one
// of these pools, which lets the tests count them.
class GameAudioScriptSounds : public ::testing::Test
{
protected:
    void SetUp() override { CPools::Initialise(); }
    void TearDown() override { CPools::Shutdown(); }
};

TEST_F(GameAudioScriptSounds, OneShotGoesToTheOneShotListOfItsFrame)
{
    test::ScopedAudio audio;
    CAudioScriptObject* object = new CAudioScriptObject();
    ASSERT_NE(object, nullptr);
    object->sound = 112;
    // The call takes over the record: the test never deletes it, and the pool is empty again once
    // the entity is destroyed. The object's sound number, 112, becomes the single event queued on
    // the new entity.
    CGameAudio::PlayScriptSoundOnce(object);
    ASSERT_EQ(gAudioManager.oneShotCount, 1);
    const int32_t handle = gAudioManager.oneShots[0];
    const AudioEntity& entity = gAudioManager.entities[handle];
    EXPECT_EQ(entity.type, AudioEntityScriptObject);
    EXPECT_EQ(entity.owner, object);
    EXPECT_EQ(entity.active, 1);
    EXPECT_EQ(entity.eventCount, 1);
    EXPECT_EQ(entity.events[0], 112);
    CGameAudio::DestroyNonPermanentEntities();  // gives the record back
    EXPECT_EQ(CPools::GetAudioScriptObjectPool()->GetNoOfUsedSpaces(), 0);
}

TEST_F(GameAudioScriptSounds, OneShotWithNoFreeEntitySlotQueuesNothingAndFreesItsRecord)
{
    test::ScopedAudio audio;
    int owner = 0;
    // Creating entities until a negative handle comes back fills every slot. One owner serves them
    // all, since the same owner may have many entities.
    while (CGameAudio::CreateEntity(AudioEntityPhysical, &owner) >= 0) {
    }
    ASSERT_EQ(gAudioManager.activeCount, uint32_t(kAudioEntitySlots));
    CAudioScriptObject* object = new CAudioScriptObject();
    ASSERT_NE(object, nullptr);
    ASSERT_EQ(CPools::GetAudioScriptObjectPool()->GetNoOfUsedSpaces(), 1);
    // With no entity to hold it, the record is freed inside this call, so the pointer must not be
    // used afterwards.
    CGameAudio::PlayScriptSoundOnce(object);
    EXPECT_EQ(gAudioManager.oneShotCount, 0);
    EXPECT_EQ(CPools::GetAudioScriptObjectPool()->GetNoOfUsedSpaces(), 0);
}

TEST_F(GameAudioScriptSounds, AttachedSoundIsAnActiveEntityOfItsObject)
{
    test::ScopedAudio audio;
    CAudioScriptObject* object = new CAudioScriptObject();
    const int32_t handle = CGameAudio::AttachScriptSound(object);
    ASSERT_GE(handle, 0);
    EXPECT_EQ(gAudioManager.entities[handle].owner, object);
    EXPECT_EQ(gAudioManager.entities[handle].active, 1);
    // Detaching frees the entity but not the record, unlike a one-shot, whose record goes with its
    // entity. The caller still owns the object and deletes it, after the detach so that no entity
    // in use points at it.
    CGameAudio::DetachScriptSound(handle);
    EXPECT_FALSE(gAudioManager.entities[handle].inUse);
    delete object;
}

}  // namespace
