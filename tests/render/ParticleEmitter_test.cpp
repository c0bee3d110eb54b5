// The particle emitter objects: the settings of each kind, the refusals, the hydrant's sound, the
// moves between the active, far and free lists (the far list looked at a 32nd at a time, the
// scene flag), the kinds that live one game moment, the emission patterns, the objects of a
// model's 2D effects, and the save block written and read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

#include "audio/AudioManager.h"
#include "audio/GameAudio.h"
#include "camera/Camera.h"
#include "core/BoundedBytes.h"
#include "loading/2dEffect.h"
#include "loading/AtomicModelInfo.h"
#include "loading/ModelInfoStore.h"
#include "render/ParticleFixture.h"
#include "script/TheScripts.h"
#include "support/AudioFixture.h"
#include "support/TraceCapture.h"
#include "support/WorldScope.h"
#include "world/Building.h"

namespace {

using test::ParticleConfigWriter;

// Makes a config through the fixture writer: plain entries for as many types as
// CParticleMgr::kNumTypes, then End to close the file. SetUp hands the result to StartParticles,
// so it has to be complete when it is returned.
ParticleConfigWriter PlainTypes()
{
    ParticleConfigWriter file;
    file.PlainTypes(CParticleMgr::kNumTypes);
    file.End();
    return file;
}

// Follows next until null, so an empty list gives 0. The tests add up the lengths of the active,
// far and free lists to prove that no object of the pool was lost on a move.
int ListLength(const CParticleEmitter* list)
{
    int length = 0;
    for (; list; list = list->next)
        ++length;
    return length;
}

// Compares addresses, not contents. An object's state field and the list it is linked in are
// separate data, so the tests check both after a move.
bool InList(const CParticleEmitter* list, const CParticleEmitter* object)
{
    for (; list; list = list->next)
        if (list == object)
            return true;
    return false;
}

// The emitter lists, the clock, the camera and the scene flag are all static, so each test works
// on shared state that SetUp and TearDown start and end. Tests set the clock and the frame counter
// directly instead of waiting.
class ParticleEmitterTest : public test::ParticleFixture
{
protected:
    void SetUp() override
    {
        StartParticles(PlainTypes());
        CTimer::frameCounter = 0;  // even frames: the heavy smoke types are emitted
    }

    void TearDown() override
    {
        CTheScripts::Shutdown();
        ParticleFixture::TearDown();
    }

    // Only the position in the camera's matrix is written. The height stays 0, which does not
    // matter to the emitters since they measure distance in x and y alone.
    static void PlaceCamera(float x, float y) { TheCamera.matrix.GetPosition() = CVector(x, y, 0.0f); }

    // Live particles of every type, by type.
    static std::map<int, int> Emitted()
    {
        // Types without a live particle get no entry. Comparing the whole map with an expected one
        // therefore also proves that no other type was emitted.
        std::map<int, int> counts;
        for (int type = 0; type < CParticleMgr::kNumTypes; ++type)
            if (const int n = int(Live(type).size()))
                counts[type] = n;
        return counts;
    }

    // Removes the particles but leaves the emitter objects in their lists, so a loop can count
    // from zero for its next case.
    static void ClearParticles()
    {
        for (int type = 0; type < CParticleMgr::kNumTypes; ++type)
            CParticle::RemoveAllOfType(type);
    }
};

// ---- adding ----------------------------------------------------------------------------------------

TEST_F(ParticleEmitterTest, EachKindTakesItsTypeCountIntervalSkipAndSettings)
{
    // A clock that is not zero separates "no end time" (0) from an end at the moment of making
    // (500). Kind 5 lives 5000 ms, so its row says 5500.
    CTimer::timeInMilliseconds = 500;
    // The length is 5, which makes a normalised direction easy to tell from a kept one: kinds 18
    // and 19 hold (0, 0.6, 0.8), while others keep (0, 3, 4), replace it or drop it.
    const CVector direction(0.0f, 3.0f, 4.0f);
    // The row's place in the table is the kind, so the rows must stay in the order of the kinds.
    // The last column is the end time for a life of 0.
    const struct
    {
        int32_t type;
        uint8_t count, interval;
        int8_t skip;
        CVector direction;
        float spread;
        CRGBA colour;
        uint32_t endTime;
    } rows[CParticleEmitter::kNumKinds] = {
        {24, 1, 3, 8, direction, 0.0f, {}, 0},
        {25, 1, 1, 8, direction, 0.0f, {}, 0},
        {24, 1, 3, 8, direction, 0.0f, {}, 0},
        {25, 1, 1, 8, direction, 0.0f, {}, 0},
        {24, 1, 3, 8, direction, 0.0f, {16, 16, 16, 255}, 0},
        {41, 4, 1, 0, {0, 0, 0.3f}, 0.0f, {}, 5500},
        {37, 0, 1, 0, direction, 0.0f, {}, 0},
        {37, 0, 1, 0, direction, 0.0f, {}, 0},
        {20, 15, 2, 0, direction, 0.0f, {}, 0},
        {10, 1, 2, 2, {}, 0.0f, {}, 0},
        {10, 1, 2, 4, {}, 0.0f, {}, 0},
        {16, 1, 1, 0, {}, 0.0f, {}, 0},
        {17, 1, 1, 0, {}, 0.0f, {}, 0},
        {33, 1, 3, 2, direction, 0.01f, {}, 0},
        {51, 1, 1, 2, direction, 0.02f, {}, 0},
        {10, 1, 1, 2, direction, 0.1f, {}, 0},
        {10, 1, 2, 8, direction, 0.1f, {}, 0},
        {34, 1, 1, 0, direction, 0.0f, {}, 500},
        {13, 1, 1, 0, {0, 0.6f, 0.8f}, 0.0f, {}, 500},
        {13, 1, 1, 0, {0, 0.6f, 0.8f}, 0.0f, {}, 500},
    };
    for (int32_t kind = 0; kind < CParticleEmitter::kNumKinds; ++kind) {
        SCOPED_TRACE(kind);
        // The life passed is 0, so an end time other than 0 comes from the kind itself. The
        // default colour likewise lets kind 4 show its own dark grey.
        CParticleEmitter* object = CParticleEmitter::Add(kind, CVector(1, 2, 3), direction, 0.5f, 0, CRGBA(), 1);
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->state, EMITTER_ACTIVE);
        EXPECT_EQ(object->kind, kind);
        EXPECT_EQ(object->particleType, rows[kind].type);
        EXPECT_EQ(object->count, rows[kind].count);
        EXPECT_EQ(object->interval, rows[kind].interval);
        EXPECT_EQ(object->skip, rows[kind].skip);
        EXPECT_NEAR((object->direction - rows[kind].direction).Magnitude(), 0.0f, 1e-6f);
        EXPECT_FLOAT_EQ(object->spread, rows[kind].spread);
        EXPECT_EQ(object->colour, rows[kind].colour);
        EXPECT_EQ(object->endTime, rows[kind].endTime);
        EXPECT_EQ(object->matrix.GetPosition(), CVector(1, 2, 3));
        EXPECT_FLOAT_EQ(object->scale, 0.5f);
        EXPECT_EQ(object->removeWhenFar, 1);
        EXPECT_EQ(object->particle, nullptr);
    }
    // Nothing was updated in between, so the objects of every kind, even those with an end time of
    // 500, are still active.
    EXPECT_EQ(ListLength(CParticleEmitter::activeList), CParticleEmitter::kNumKinds);

    // A life gives an end time; a passed colour is kept.
    CParticleEmitter* timed = CParticleEmitter::Add(1, CVector(), CVector(), 0.0f, 250, CRGBA(1, 2, 3, 4), 0);
    // 500 on the clock plus a life of 250.
    EXPECT_EQ(timed->endTime, 750u);
    EXPECT_EQ(timed->colour, CRGBA(1, 2, 3, 4));
}

TEST_F(ParticleEmitterTest, OnlyTheLowSixteenBitsOfAKindCountAndAnEmptyPoolRefuses)
{
    // 0x10007 cut to sixteen bits is 7. Below, 20 is the first number past the last kind, and -1
    // becomes 65535, so both are refused.
    CParticleEmitter* high = CParticleEmitter::AddSimple(0x10007, CVector(), 0);
    ASSERT_NE(high, nullptr);
    EXPECT_EQ(high->kind, 7);
    EXPECT_EQ(CParticleEmitter::AddSimple(20, CVector(), 0), nullptr);
    EXPECT_EQ(CParticleEmitter::AddSimple(-1, CVector(), 0), nullptr);
    // The two refusals took nothing out of the free list: only the kind 7 object is active.
    EXPECT_EQ(ListLength(CParticleEmitter::activeList), 1);

    // Starts at 1 because the kind 7 object already holds one place, so kPoolSize - 1 more empty
    // the free list exactly.
    for (int i = 1; i < CParticleEmitter::kPoolSize; ++i)
        ASSERT_NE(CParticleEmitter::AddWithScale(1, CVector(), 1.0f, 0), nullptr);
    EXPECT_EQ(CParticleEmitter::freeList, nullptr);
    testing::internal::CaptureStdout();
    EXPECT_EQ(CParticleEmitter::AddSimple(1, CVector(), 0), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error: No particle objects available!\n");
}

TEST_F(ParticleEmitterTest, ABurstHydrantSpraysWithItsSoundForFiveSeconds)
{
    // The audio must run before the hydrant is added, since the sound entity is made during the
    // add. Without it the slot stays unowned, as a later test shows.
    test::ScopedAudio audio;
    CParticleEmitter* hydrant = CParticleEmitter::AddSimple(5, CVector(0, 10, 0), 0);
    ASSERT_NE(hydrant, nullptr);
    const CParticleEmitter::SoundSlot& slot = CParticleEmitter::soundSlots[0];
    EXPECT_EQ(slot.owner, hydrant);
    ASSERT_GE(slot.audioEntity, 0);
    // Copied now because the slot's own handle is wiped when the hydrant goes, and the entity
    // itself still has to be checked after that.
    const int32_t entity = slot.audioEntity;
    EXPECT_TRUE(gAudioManager.entities[entity].inUse);
    EXPECT_EQ(gAudioManager.entities[entity].owner, hydrant);

    Step();
    EXPECT_EQ(Live(41).size(), 4u);
    // One millisecond more than the hydrant's life of 5000. The object, its sound slot and its
    // audio entity must all be released in the same step.
    CTimer::timeInMilliseconds = 5001;
    Step();
    EXPECT_EQ(hydrant->state, EMITTER_FREE);
    EXPECT_EQ(slot.owner, nullptr);
    // -5 marks a slot without a sound. Real handles are 0 or more, so the two cannot be confused.
    EXPECT_EQ(slot.audioEntity, -5);
    EXPECT_FALSE(gAudioManager.entities[entity].inUse);
}

// The objects and their sounds are the level's. The audio hands a freed handle to the next entity
// it makes, so once the level has ended no slot may keep one: a hydrant of the next level going
// would take that entity along.
TEST_F(ParticleEmitterTest, AtTheLevelsEndTheObjectsAndTheHandlesOfTheirSoundsAreForgotten)
{
    test::ScopedAudio audio;
    // One object with a sound and one without, so the shutdown has to clear the lists as well as
    // the slot.
    ASSERT_NE(CParticleEmitter::AddSimple(5, CVector(0, 10, 0), 0), nullptr);
    ASSERT_NE(CParticleEmitter::AddSimple(0, CVector(0, 20, 0), 0), nullptr);
    const int32_t handle = CParticleEmitter::soundSlots[0].audioEntity;
    ASSERT_GE(handle, 0);

    // As the game's shutdown goes: the audio drops the level's entities, then the particles go.
    CGameAudio::DestroyNonPermanentEntities();
    CParticle::Shutdown();
    for (const CParticleEmitter::SoundSlot& slot : CParticleEmitter::soundSlots) {
        EXPECT_EQ(slot.owner, nullptr);
        EXPECT_EQ(slot.audioEntity, -5);
    }
    EXPECT_EQ(CParticleEmitter::activeList, nullptr);
    EXPECT_EQ(CParticleEmitter::farList, nullptr);
    EXPECT_EQ(CParticleEmitter::freeList, nullptr);
    Step();  // a frame after the end runs no object

    // The next level.
    ASSERT_GE(test::MakeParticleDictionary(), 0);
    // Initialise needs the particle dictionary, which is made again just before it. After this the
    // free list is filled anew and objects can be added.
    CParticle::Initialise();
    int rainOwner = 0;
    const int32_t rain = CGameAudio::CreateEntity(AudioEntityWeather, &rainOwner);
    // The rain must get the very handle the old hydrant had. If it got another, the check at the
    // end that the rain still plays would prove nothing about stale handles.
    ASSERT_EQ(rain, handle);
    CParticleEmitter* hydrant = CParticleEmitter::AddSimple(5, CVector(0, 10, 0), 0);
    ASSERT_NE(hydrant, nullptr);
    EXPECT_EQ(CParticleEmitter::soundSlots[0].owner, hydrant);
    EXPECT_NE(CParticleEmitter::soundSlots[0].audioEntity, rain);
    // Ends the new hydrant, which destroys the entity in its slot. That must be its own, and the
    // rain's must stay in use.
    CTimer::timeInMilliseconds = 5001;
    Step();
    EXPECT_EQ(hydrant->state, EMITTER_FREE);
    EXPECT_TRUE(gAudioManager.entities[rain].inUse);
    CGameAudio::DestroyEntity(rain);
}

TEST_F(ParticleEmitterTest, WithoutASoundTheHydrantStillSprays)
{
    // No audio runs: the entity cannot be made.
    CParticleEmitter* hydrant = CParticleEmitter::AddSimple(5, CVector(0, 10, 0), 0);
    ASSERT_NE(hydrant, nullptr);
    for (const CParticleEmitter::SoundSlot& slot : CParticleEmitter::soundSlots)
        EXPECT_EQ(slot.owner, nullptr);
    Step();
    EXPECT_EQ(Live(41).size(), 4u);
}

// ---- the lists -------------------------------------------------------------------------------------

TEST_F(ParticleEmitterTest, FarObjectsRestOrGoAndComeBackWhenTheCameraComesNear)
{
    // Three objects around a limit that lies between 99 and 150 units. The last argument is the
    // flag for removal when far: with 0 the object waits in the far list, with 1 it goes back to
    // the free list.
    CParticleEmitter* resting = CParticleEmitter::AddSimple(1, CVector(150, 0, 0), 0);
    CParticleEmitter* leaving = CParticleEmitter::AddSimple(1, CVector(150, 0, 0), 1);
    CParticleEmitter* near = CParticleEmitter::AddSimple(1, CVector(99, 0, 500), 1);  // only x and y count
    CParticle::Update();
    EXPECT_EQ(resting->state, EMITTER_FAR);
    EXPECT_TRUE(InList(CParticleEmitter::farList, resting));
    EXPECT_EQ(leaving->state, EMITTER_FREE);
    EXPECT_TRUE(InList(CParticleEmitter::freeList, leaving));
    EXPECT_EQ(near->state, EMITTER_ACTIVE);
    // Every pool object is in exactly one of the three lists, so the lengths always add up to the
    // pool's size. A move that unlinked without linking again would show here.
    EXPECT_EQ(ListLength(CParticleEmitter::activeList) + ListLength(CParticleEmitter::farList) +
                  ListLength(CParticleEmitter::freeList),
              CParticleEmitter::kPoolSize);

    // The camera comes near: the far object is looked at only on a frame of its turn (it is first
    // in the far list, so every 32nd frame from frame 0).
    PlaceCamera(140, 0);
    // The frame number's remainder by 32 picks the turn. Frames 1, 2 and 31 leave 1, 2 and 31, so
    // the first object is passed over although the camera is only 10 away. Frame 32 leaves 0 and
    // reaches it.
    for (uint32_t frame : {1u, 2u, 31u}) {
        CTimer::frameCounter = frame;
        CParticle::Update();
        EXPECT_EQ(resting->state, EMITTER_FAR) << frame;
    }
    CTimer::frameCounter = 32;
    CParticle::Update();
    EXPECT_EQ(resting->state, EMITTER_ACTIVE);
    EXPECT_TRUE(InList(CParticleEmitter::activeList, resting));

    // An endless object goes back and forth as the camera moves, never freed.
    PlaceCamera(0, 0);
    CParticle::Update();
    EXPECT_EQ(resting->state, EMITTER_FAR);
}

TEST_F(ParticleEmitterTest, WhileTheSceneFlagIsSetObjectsStayActiveAtAnyDistance)
{
    CTheScripts::sceneFlag = 1;
    // Far off and flagged for removal, this object would be freed at its first update. Once the
    // flag is cleared below, a single step does just that.
    CParticleEmitter* object = CParticleEmitter::AddSimple(1, CVector(1000, 1000, 0), 1);
    // Kind 1 drops about one emission in eight, so a single step might show no particle. Five
    // steps in a row all dropped is about 1 in 32,768.
    for (int i = 0; i < 5; ++i)
        Step();
    EXPECT_EQ(object->state, EMITTER_ACTIVE);
    EXPECT_FALSE(Live(25).empty());
    CTheScripts::sceneFlag = 0;
    Step();
    EXPECT_EQ(object->state, EMITTER_FREE);
}

TEST_F(ParticleEmitterTest, AFarObjectPastItsEndTimeIsFreedOnItsLook)
{
    CTimer::timeInMilliseconds = 1000;
    // Its end time is 1000 + 100 = 1100. The first update runs at 1000, so there only the distance
    // moves it, and it reaches the far list alive.
    CParticleEmitter* object = CParticleEmitter::Add(1, CVector(500, 0, 0), CVector(), 0.0f, 100, CRGBA(), 0);
    CParticle::Update();
    ASSERT_EQ(object->state, EMITTER_FAR);
    CTimer::timeInMilliseconds = 1200;
    PlaceCamera(450, 0);  // near again, but its time is up
    // A frame of the first far object's turn. On that look the end time outweighs the nearness:
    // the camera is 50 away, yet the object is freed and not made active.
    CTimer::frameCounter = 32;
    CParticle::Update();
    EXPECT_EQ(object->state, EMITTER_FREE);
    EXPECT_TRUE(InList(CParticleEmitter::freeList, object));
}

// Kinds 17, 18 and 19 end at the moment they were made: they emit at every update until one runs
// at a later game time, which frees them after its emission.
TEST_F(ParticleEmitterTest, OneMomentKindsEmitUntilTheClockMovesOn)
{
    CTimer::timeInMilliseconds = 300;
    for (int32_t kind : {17, 18, 19}) {
        SCOPED_TRACE(kind);
        ClearParticles();
        CParticleEmitter* object =
            CParticleEmitter::AddWithDirection(kind, CVector(0, 10, 0), CVector(0, 0, 2), 1.0f, 0);
        ASSERT_NE(object, nullptr);
        // The direction passed has length 2. Kind 17 keeps it, while kinds 18 and 19 scale it to
        // length 1.
        EXPECT_NEAR(object->direction.Magnitude(), kind == 17 ? 2.0f : 1.0f, 1e-6f);
        CParticleEmitter::UpdateAll();
        // Still at 300, the end time itself. An object ends only when the clock is past its end
        // time, so the second update emits as well.
        CParticleEmitter::UpdateAll();
        EXPECT_EQ(object->state, EMITTER_ACTIVE);
        // Kinds 18 and 19 carry type 13 in their settings, but their pattern emits types 12 and
        // 15, so the live particles are counted by type 12.
        const int type = kind == 17 ? 34 : 12;
        const size_t perEmission = kind == 17 ? 1 : (kind == 18 ? 3 : 4);
        EXPECT_EQ(Live(type).size(), 2 * perEmission);
        CTimer::timeInMilliseconds += 1;
        CParticleEmitter::UpdateAll();
        // The update that frees the object emits first. For kind 18 the totals run 6 after two
        // updates and 9 after the third.
        EXPECT_EQ(Live(type).size(), 3 * perEmission);
        EXPECT_EQ(object->state, EMITTER_FREE);
        // Puts the clock back to 300 so that the next kind starts from the same moment.
        CTimer::timeInMilliseconds -= 1;
    }
}

TEST_F(ParticleEmitterTest, DueEmissionsFollowTheIntervalAndTheSkip)
{
    CParticleEmitter* everyThird = CParticleEmitter::AddSimple(12, CVector(0, 10, 0), 0);  // type 17, no skip
    // Every third update emits: 30 updates give 10 particles.
    everyThird->interval = 3;
    for (int i = 0; i < 30; ++i)
        CParticleEmitter::UpdateAll();
    EXPECT_EQ(Live(17).size(), 10u);

    // Skip 8 drops about one in eight; skip -4 keeps about one in four.
    everyThird->interval = 1;
    // The ranges are wide because the skip is random. Over 400 updates, skip 8 keeps about 350 (7
    // of 8) and skip -4 about 100 (1 of 4).
    for (const auto& [skip, lowest, highest] : {std::tuple{int8_t(8), 300u, 380u}, {int8_t(-4), 60u, 140u}}) {
        ClearParticles();
        everyThird->skip = skip;
        for (int i = 0; i < 400; ++i) {
            CParticleEmitter::UpdateAll();
            // One particle an update makes 400 at most, so passing 900 means the emission has run
            // wild and the loop stops at once.
            if (Live(17).size() > 900)
                FAIL();
        }
        EXPECT_GE(Live(17).size(), lowest) << int(skip);
        EXPECT_LE(Live(17).size(), highest) << int(skip);
    }
}

// ---- patterns --------------------------------------------------------------------------------------

TEST_F(ParticleEmitterTest, EachPatternEmitsItsParticles)
{
    const struct
    {
        int32_t kind;
        std::map<int, int> first, second;  // after the first emission, and after one more
    } cases[] = {
        {6, {{58, 12}, {37, 16}}, {{58, 24}, {37, 32}}},
        {7, {{58, 12}, {37, 16}}, {{58, 24}, {37, 32}}},
        {8, {}, {}},  // filled below: 15 of types 29 and 31 together
        {9, {{10, 1}, {50, 1}}, {{10, 2}, {50, 2}}},
        {10, {{10, 1}, {50, 4}}, {{10, 2}, {50, 8}}},
        {13, {{33, 1}}, {{33, 2}}},
        {15, {{33, 1}}, {{33, 1}, {51, 1}}},
        {16, {{33, 1}}, {{33, 1}, {51, 1}}},
        {18, {{12, 3}, {15, 1}}, {{12, 6}, {15, 2}}},
        {19, {{12, 4}, {15, 1}}, {{12, 8}, {15, 2}}},
        {0, {{24, 1}}, {{24, 2}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        ClearParticles();
        CParticleEmitter* object =
            CParticleEmitter::AddWithDirection(c.kind, CVector(0, 10, 0), CVector(0, 0, 0.1f), 0.5f, 0);
        ASSERT_NE(object, nullptr);
        // Calls the pattern directly, past the interval and the skip. Kind 0 has interval 3 and
        // skip 8, yet each call gives its one particle, so the counts are exact.
        object->Emit();
        if (c.kind == 8) {
            const std::map<int, int> e = Emitted();
            // How the 15 divide between the two types is left open. A type that got none is
            // missing from the map, where at would throw, hence the count first.
            EXPECT_EQ((e.count(29) ? e.at(29) : 0) + (e.count(31) ? e.at(31) : 0), 15);
            // The map's size equals the number of these two types present, so no third type was
            // emitted.
            EXPECT_EQ(e.size(), e.count(29) + e.count(31));
            continue;
        }
        EXPECT_EQ(Emitted(), c.first);
        object->Emit();
        EXPECT_EQ(Emitted(), c.second);
        object->endTime = 1;  // gone at the next update
    }
}

TEST_F(ParticleEmitterTest, AFireballKeepsItsFirstParticleAndTrailsSmokeFromIt)
{
    CParticleEmitter* fireball =
        CParticleEmitter::AddWithDirection(16, CVector(0, 10, 0), CVector(0, 0, 0.2f), 2.0f, 0);
    fireball->Emit();
    ASSERT_NE(fireball->particle, nullptr);
    CParticle* first = fireball->particle;
    EXPECT_EQ(Live(33).front(), first);
    EXPECT_FLOAT_EQ(first->size, 2.0f);
    // Moves the kept particle away from the emitter at (0, 10, 0), so that smoke starting at (5,
    // 6, 7) can only have taken its place from the particle.
    first->position = CVector(5, 6, 7);
    fireball->Emit();
    ASSERT_EQ(Live(51).size(), 1u);
    const CParticle* smoke = Live(51).front();
    EXPECT_EQ(smoke->position, CVector(5, 6, 7));
    // -0.8 times the fireball's direction of 0.2: the smoke drifts back against the flight. Its
    // size is 1.5 times the scale of 2.
    EXPECT_NEAR(smoke->velocity.z, -0.16f, 1e-6f);
    EXPECT_FLOAT_EQ(smoke->size, 3.0f);

    CParticleEmitter* flash = CParticleEmitter::AddWithDirection(18, CVector(0, 10, 0), CVector(1, 0, 0), 0.0f, 0);
    flash->Emit();
    std::vector<float> sizes;
    for (CParticle* p : Live(12))
        sizes.push_back(p->size);
    EXPECT_EQ(sizes, (std::vector<float>{0.04f, 0.08f, 0.12f}));  // newest first; scale 0 counts as 1
    EXPECT_FLOAT_EQ(Live(12).front()->position.x, 0.1f);
    EXPECT_EQ(Live(12).front()->colour, CRGBA(120, 120, 120, 255));
}

// ---- model effects ---------------------------------------------------------------------------------

TEST_F(ParticleEmitterTest, AModelsParticleEffectsBecomeEndlessObjects)
{
    test::StartWorldStores();
    constexpr int32_t kModel = 700;
    CAtomicModelInfo* model = CModelInfoStore::AddAtomicModel(kModel);
    ASSERT_NE(model, nullptr);
    // The kinds that give no object stand at the end. The first five effects then match the five
    // objects index for index, which the checks below rely on.
    const struct
    {
        int32_t effectKind;
        int32_t objectKind;  // -1: none
    } effects[] = {{0, 0}, {1, 2}, {2, 11}, {3, 9}, {4, 4}, {5, -1}, {-1, -1}};
    for (size_t i = 0; i < std::size(effects); ++i) {
        C2dEffect* effect = CModelInfoStore::Get2dEffectStore().Take();
        effect->type = EFFECT_PARTICLE;
        effect->position = CVector(1.0f, float(i), 0.5f);
        effect->particle.particleType = effects[i].effectKind;
        effect->particle.direction = CVector(0, 0, 0.25f);
        effect->particle.scale = 0.75f;
        model->Add2dEffect(effect);
    }
    // An effect of another type on the same model must be passed over without making an object.
    C2dEffect* light = CModelInfoStore::Get2dEffectStore().Take();
    light->type = EFFECT_LIGHT;
    model->Add2dEffect(light);

    CBuilding* building = new CBuilding();
    building->AssignModelOnly(kModel);
    // Local (1, i, 0.5) turns into (-i, 1, 0.5), and the building's position is added: effect 3
    // ends up at (97, 201, 10.5).
    building->matrix.SetRotateZ(1.5707964f);  // turned a quarter: local x runs along world y
    building->matrix.GetPosition() = CVector(100, 200, 10);
    CParticleEmitter::AddForModelEffects(building);

    std::vector<CParticleEmitter*> objects;
    // New objects go to the front of the active list, so inserting each at the beginning turns the
    // order round again.
    for (CParticleEmitter* o = CParticleEmitter::activeList; o; o = o->next)
        objects.insert(objects.begin(), o);  // in the order they were added
    ASSERT_EQ(objects.size(), 5u);
    for (size_t i = 0; i < objects.size(); ++i) {
        SCOPED_TRACE(i);
        const CParticleEmitter* o = objects[i];
        EXPECT_EQ(o->kind, effects[i].objectKind);
        EXPECT_NEAR(o->matrix.GetPosition().x, 100.0f - float(i), 1e-4f);
        EXPECT_NEAR(o->matrix.GetPosition().y, 201.0f, 1e-4f);
        EXPECT_NEAR(o->matrix.GetPosition().z, 10.5f, 1e-4f);
        EXPECT_EQ(o->endTime, 0u);
        EXPECT_EQ(o->removeWhenFar, 0);
        EXPECT_FLOAT_EQ(o->scale, 0.75f);
    }
    EXPECT_EQ(objects[0]->direction, CVector(0, 0, 0.25f));
    EXPECT_EQ(objects[2]->direction, CVector());  // kind 11 takes no direction
    delete building;
    test::StopWorldStores();
}

// ---- the save block --------------------------------------------------------------------------------

class ParticleEmitterSaveTest : public ParticleEmitterTest
{
protected:
    static std::vector<uint8_t> Saved()
    {
        // The buffer is larger than the largest block and filled with 0xEE, so a byte that SaveAll
        // counts but does not write would not pass as zero. It is then cut to the length reported.
        std::vector<uint8_t> block(CParticleEmitter::kMaxSaveBlockSize + 64, 0xEE);
        uint32_t length = 0;
        EXPECT_TRUE(CParticleEmitter::SaveAll(block.data(), uint32_t(block.size()), length));
        block.resize(length);
        return block;
    }
};

TEST_F(ParticleEmitterSaveTest, AGameWithoutObjectsSavesACountAndOneUnreadRecord)
{
    const std::vector<uint8_t> block = Saved();
    // 4 bytes of count and one record of 136. With n objects the block is 4 + 136 * (n + 1) bytes,
    // the last record being the unread one.
    ASSERT_EQ(block.size(), 140u);
    EXPECT_TRUE(std::all_of(block.begin(), block.end(), [](uint8_t b) { return b == 0; }));
    // Gives LoadAll something to clear: loading a block with count 0 must still empty the lists.
    CParticleEmitter::AddSimple(1, CVector(), 0);
    EXPECT_TRUE(CParticleEmitter::LoadAll(block.data(), uint32_t(block.size())));
    EXPECT_EQ(CParticleEmitter::activeList, nullptr);
    EXPECT_EQ(ListLength(CParticleEmitter::freeList), CParticleEmitter::kPoolSize);
}

TEST_F(ParticleEmitterSaveTest, ObjectsComeBackActiveWithTheFieldsTheBlockKeeps)
{
    CTimer::timeInMilliseconds = 1000;
    CParticleEmitter* a =
        CParticleEmitter::Add(13, CVector(1, 2, 3), CVector(4, 5, 6), 0.25f, 500, CRGBA(9, 8, 7, 6), 1);
    a->intervalCounter = 2;
    // A live pointer that must not outlast the save. It is null after the load.
    a->particle = CParticle::EmitWithDefaultColour(0, CVector(), CVector());
    CParticleEmitter* b = CParticleEmitter::AddSimple(5, CVector(-7, 0, 1), 0);
    CParticleEmitter* far = CParticleEmitter::AddWithScale(8, CVector(300, 0, 0), 1.5f, 0);
    CParticleEmitter::MoveToList(CParticleEmitter::activeList, CParticleEmitter::farList, far);
    // The state is set along with the move, so that the object looks as it would after an update
    // that found it far.
    far->state = EMITTER_FAR;
    far->skip = -3;

    const std::vector<uint8_t> block = Saved();
    ASSERT_EQ(block.size(), 4u + 136u * 4u);
    CBoundedReader reader(block.data(), block.size());
    EXPECT_EQ(reader.U32(), 3u);
    // Active list first (newest first), then the far list; what is not read back is zeros.
    const std::vector<const CParticleEmitter*> order = {b, a, far};
    for (size_t i = 0; i < order.size(); ++i) {
        const uint8_t* record = block.data() + 4 + 136 * i;
        EXPECT_TRUE(std::all_of(record, record + 52, [](uint8_t v) { return v == 0; })) << i;
        EXPECT_TRUE(std::all_of(record + 64, record + 88, [](uint8_t v) { return v == 0; })) << i;
        EXPECT_TRUE(std::all_of(record + 104, record + 108, [](uint8_t v) { return v == 0; })) << i;
        EXPECT_TRUE(std::all_of(record + 134, record + 136, [](uint8_t v) { return v == 0; })) << i;
        // Seek counts from the block's start: 4 for the count, 136 for each record before this
        // one, and 92 to the kind within the record.
        reader.Seek(4 + 136 * i + 92);
        EXPECT_EQ(reader.I32(), order[i]->kind) << i;
    }
    EXPECT_TRUE(std::all_of(block.end() - 136, block.end(), [](uint8_t v) { return v == 0; }));

    ASSERT_TRUE(CParticleEmitter::LoadAll(block.data(), uint32_t(block.size())));
    std::vector<CParticleEmitter*> loaded;
    // LoadAll puts each object at the front, so reversing the list gives the records' order b, a,
    // far. That makes loaded[1] the kind 13 object.
    for (CParticleEmitter* o = CParticleEmitter::activeList; o; o = o->next)
        loaded.insert(loaded.begin(), o);  // in the order of the records
    ASSERT_EQ(loaded.size(), 3u);
    // The far object comes back active as well. Which list an object was in is not restored.
    EXPECT_EQ(CParticleEmitter::farList, nullptr);
    for (const CParticleEmitter* object : loaded) {
        EXPECT_EQ(object->state, EMITTER_ACTIVE);
        EXPECT_EQ(object->particle, nullptr);
    }
    const CParticleEmitter& la = *loaded[1];
    EXPECT_EQ(la.kind, 13);
    EXPECT_EQ(la.particleType, 33);
    EXPECT_EQ(la.matrix.GetPosition(), CVector(1, 2, 3));
    EXPECT_EQ(la.direction, CVector(4, 5, 6));
    EXPECT_EQ(la.endTime, 1500u);
    EXPECT_EQ(la.count, 1);
    EXPECT_EQ(la.interval, 3);
    EXPECT_EQ(la.intervalCounter, 2);
    EXPECT_FLOAT_EQ(la.spread, 0.01f);
    EXPECT_FLOAT_EQ(la.scale, 0.25f);
    EXPECT_EQ(la.colour, CRGBA(9, 8, 7, 6));
    EXPECT_EQ(la.removeWhenFar, 1);
    EXPECT_EQ(la.skip, 2);
    EXPECT_EQ(loaded[0]->kind, 5);
    EXPECT_EQ(loaded[0]->count, 4);
    EXPECT_EQ(loaded[2]->skip, -3);
    EXPECT_FLOAT_EQ(loaded[2]->scale, 1.5f);
    // A hydrant gets no sound back.
    for (const CParticleEmitter::SoundSlot& slot : CParticleEmitter::soundSlots)
        EXPECT_EQ(slot.owner, nullptr);
}

TEST_F(ParticleEmitterSaveTest, ABlockOfTheWrongLengthOrCountLeavesThePoolEmpty)
{
    CParticleEmitter::AddSimple(1, CVector(), 0);
    CParticleEmitter::AddSimple(2, CVector(), 0);
    // Two objects make 4 + 136 * 3 = 412 bytes, the only length that fits a count of 2. The cases
    // below give 411, 276 and 548 bytes.
    std::vector<uint8_t> block = Saved();
    const struct
    {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"one byte short", std::vector<uint8_t>(block.begin(), block.end() - 1)},
        {"the unread record missing", std::vector<uint8_t>(block.begin(), block.end() - 136)},
        {"a record too many",
         [&] {
             std::vector<uint8_t> longer = block;
             longer.resize(longer.size() + 136);
             return longer;
         }()},
        {"no count", {}},
        {"a negative count",
         [] {
             // 140 bytes is the right length for no objects, so the negative count alone must
             // cause the refusal.
             std::vector<uint8_t> negative(4 + 136 * 0 + 136, 0);
             CBoundedWriter(negative.data(), negative.size()).I32(-1);
             return negative;
         }()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts with an object in the pool, to show that a refused block empties it too
        // and does not leave the old objects running.
        CParticleEmitter::AddSimple(3, CVector(), 0);
        EXPECT_FALSE(CParticleEmitter::LoadAll(c.bytes.data(), uint32_t(c.bytes.size())));
        EXPECT_EQ(CParticleEmitter::activeList, nullptr);
        EXPECT_EQ(ListLength(CParticleEmitter::freeList), CParticleEmitter::kPoolSize);
    }
}

TEST_F(ParticleEmitterSaveTest, RecordsOfUnknownKindsOrTypesAreTracedAndLeftOut)
{
    for (int i = 0; i < 4; ++i)
        CParticleEmitter::AddSimple(1, CVector(float(i), 0, 0), 0);
    std::vector<uint8_t> block = Saved();
    CBoundedWriter writer(block.data(), block.size());
    // Newest first: the records hold x = 3, 2, 1, 0.
    writer.Seek(4 + 136 * 0 + 92);
    writer.I32(20);  // kind
    writer.Seek(4 + 136 * 1 + 96);
    writer.I32(68);  // particle type
    writer.Seek(4 + 136 * 2 + 96);
    writer.I32(-1);
    test::TraceCapture capture;
    ASSERT_TRUE(CParticleEmitter::LoadAll(block.data(), uint32_t(block.size())));
    // Only the fourth record, x = 0, was left intact. A bad record costs just its own object and
    // one trace, and the load still succeeds.
    ASSERT_EQ(ListLength(CParticleEmitter::activeList), 1);
    EXPECT_EQ(CParticleEmitter::activeList->matrix.GetPosition().x, 0.0f);
    EXPECT_EQ(capture.Traces().size(), 3u);

    // More records than objects: the pool runs out.
    std::vector<uint8_t> crowded(4 + 136 * (CParticleEmitter::kPoolSize + 2), 0);
    CBoundedWriter(crowded.data(), crowded.size()).U32(CParticleEmitter::kPoolSize + 1);
    EXPECT_FALSE(CParticleEmitter::LoadAll(crowded.data(), uint32_t(crowded.size())));
}

TEST_F(ParticleEmitterSaveTest, ABlockThatDoesNotFitItsBufferIsNotWritten)
{
    CParticleEmitter::AddSimple(1, CVector(), 0);
    // One object needs 4 + 136 * 2 = 276 bytes, and this buffer lacks the room for the unread
    // record. The fill of 0xAB shows that not even the part that fits is written.
    std::vector<uint8_t> small(4 + 136, 0xAB);
    // Starts at a value other than 0 to prove that a failed save resets the length.
    uint32_t length = 99;
    EXPECT_FALSE(CParticleEmitter::SaveAll(small.data(), uint32_t(small.size()), length));
    EXPECT_EQ(length, 0u);
    EXPECT_TRUE(std::all_of(small.begin(), small.end(), [](uint8_t b) { return b == 0xAB; }));
}

}  // namespace
