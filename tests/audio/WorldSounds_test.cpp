// The sounds of the world's systems over the null sound backend: explosions (heard once), fires
// (a pitch per record), thunder and rain, a crane at work, a cycle of the lift bridge, the front
// end's table with its limits (also while paused), projectiles, garage doors and the crusher, a
// particle emitter and the water cannons.
//
// Each case fills the owner's records, then runs the processor of its entity directly on a fresh
// frame whose random table is set to a known value, and reads the requests it queued.
#include <gtest/gtest.h>

#include <vector>

#include "audio/AudioManager.h"
#include "audio/GameAudio.h"
#include "audio/ProcessorFrame.h"
#include "audio/SampleManager.h"
#include "camera/Camera.h"
#include "core/Timer.h"
#include "gameplay/Cranes.h"
#include "gameplay/Explosion.h"
#include "gameplay/Fires.h"
#include "gameplay/Garage.h"
#include "gameplay/Garages.h"
#include "gameplay/ProjectileInfo.h"
#include "gameplay/WaterCannons.h"
#include "gameplay/WeaponInfo.h"
#include "loading/AtomicModelInfo.h"
#include "loading/ModelInfoStore.h"
#include "peds/PlayerPed.h"
#include "peds/PlayerState.h"
#include "render/ParticleEmitter.h"
#include "render/Weather.h"
#include "world/Building.h"
#include "world/CullZoneSet.h"
#include "world/LiftBridge.h"

namespace {

// Marks the table rows whose event or type must queue nothing. Each loop tests for it first,
// because the other columns of such a row hold no expected values.
constexpr uint32_t kNone = kNoRequestSample;

// Brings up the pools and static tables that the processors read, and takes them down again after
// each case. That state is global, so whatever a case changes beyond it must be put back in
// TearDown or in the case itself. The fixture owns the buildings it hands out, and the records
// only borrow them.
class WorldSoundsTest : public test::AudioProcessorTest
{
protected:
    void SetUp() override
    {
        AudioProcessorTest::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so without this
        // check the systems would be initialised on top of a half-built audio manager.
        if (HasFatalFailure())
            return;
        CExplosion::Initialise();
        CFires::Init();
        CGarages::Init();
        CWaterCannons::Init();
        CProjectileInfo::Initialise();
        CParticleEmitter::Init();
    }
    void TearDown() override
    {
        CParticleEmitter::Shutdown();
        // The fire records are static and outlive the case, so their pointers are dropped before
        // the buildings they may refer to are deleted below. A case that stops early at an ASSERT
        // relies on this, since it never reaches its own clean-up.
        for (CFire& fire : CFires::fires)
            fire.entity = nullptr;
        CProjectileInfo::Shutdown();
        CWaterCannons::Shutdown();
        CGarages::Shutdown();
        CFires::Shutdown();
        CExplosion::Shutdown();
        CLiftBridge::Shutdown();
        // The rain amount is global. Left at 0.5 it would add a rain loop to later weather cases,
        // such as the thunder one, which expects exactly one request.
        CWeather::rain = 0.0f;
        // Deleted only after the garages, the fires and the bridge are shut down, since those hold
        // raw pointers to these buildings.
        for (CBuilding* building : mBuildings)
            delete building;
        AudioProcessorTest::TearDown();
    }

    // An entity of the type for the owner, switched on only while Process runs it.
    static int32_t Entity(int32_t type, void* owner) { return gAudioManager.CreateEntity(type, owner); }
    // A building at the point (its type set to stand for another kind of entity where asked).
    CBuilding* Building(const CVector& at, int32_t type = ENTITY_TYPE_BUILDING)
    {
        // Recorded in mBuildings at once, so the building is freed even when an assertion ends the
        // case early. Callers must not delete it.
        auto* building = new CBuilding();
        mBuildings.push_back(building);
        building->matrix.SetTranslate(at.x, at.y, at.z);
        // Only the type field changes and the object stays a CBuilding. That is enough for code
        // that looks at the type alone, but it must not be cast to the class that the type names.
        building->type = uint8_t(type);
        return building;
    }

    // Starts a frame and processes the entity with nothing in between. A case that queues an event
    // therefore can't use it: it calls FreshFrame, then QueueEvent, then Process.
    static std::vector<SampleRequest> Frame(int32_t entity, uint32_t random = 0)
    {
        FreshFrame(random);
        return Process(entity);
    }
    // Owned here and freed in TearDown. Records and entities keep plain pointers to these.
    std::vector<CBuilding*> mBuildings;
};

// ---- explosions ------------------------------------------------------------------------------------

TEST_F(WorldSoundsTest, ExplosionsSoundByTheirTypeOnceEachWhetherHeardOrNot)
{
    // The address of an int is enough as an owner here, since the explosions are read from their
    // own pool through GetExplosion and not from the owner.
    int owner = 0;
    const int32_t entity = Entity(AudioEntityExplosions, &owner);
    struct Case
    {
        int32_t type;
        uint32_t sample;
        uint32_t frequency;  // with a random value of 0
        float distance;
    };
    const Case cases[] = {
        {EXPLOSION_GRENADE, 65, 38000, 400.0f},   {EXPLOSION_MOLOTOV, 66, 19000, 200.0f},
        {EXPLOSION_ROCKET, 65, 38000, 400.0f},    {EXPLOSION_CAR, 456, 38000, 400.0f},
        {EXPLOSION_CAR_QUICK, 456, 38000, 400.0f}, {EXPLOSION_HELI, 456, 30400, 400.0f},
        {EXPLOSION_MINE, 79, 12347, 300.0f},      {EXPLOSION_BARREL, 65, 38000, 400.0f},
        {EXPLOSION_TANK_GRENADE, 65, 38000, 400.0f}, {EXPLOSION_HELI_BOMB, 79, 12347, 300.0f},
        {10, kNone, 0, 0.0f},  // no sound for a type the table lacks
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        FreshFrame(0, true);
        // Slot 7 is used rather than 0 so that the counter check below proves the request carries
        // the index of its record.
        CExplosion* record = CExplosion::GetExplosion(7);
        record->type = c.type;
        record->position = CVector(10.0f, 0.0f, 0.0f);
        record->soundPending = 1;
        const std::vector<SampleRequest> heard = Process(entity, true);
        // Checked ahead of the branch for unknown types, so it covers them too: type 10 makes no
        // sound, yet its pending flag must still be cleared or it would be tried again each frame.
        EXPECT_EQ(record->soundPending, 0);
        if (c.sample == kNone) {
            EXPECT_TRUE(heard.empty());
            continue;
        }
        ASSERT_FALSE(heard.empty());
        // The direct sound is queued ahead of its echoes, so the table's values are compared with
        // the first request only.
        const SampleRequest& sound = heard[0];
        EXPECT_EQ(sound.sampleId, c.sample);
        EXPECT_EQ(sound.frequency, c.frequency);
        EXPECT_EQ(sound.maxDistance, c.distance);
        EXPECT_EQ(sound.emittingVolume, 127);
        EXPECT_EQ(sound.priority, 0u);
        EXPECT_EQ(sound.counter, 7u);
        EXPECT_EQ(sound.loopCount, 1u);
        EXPECT_EQ(sound.retrigger, 1);
        EXPECT_EQ(sound.dopplerFactor, 2.0f);
        EXPECT_GT(heard.size(), 1u);  // its echoes off the wall
        // Heard once: the next frame has nothing of it.
        EXPECT_TRUE(Frame(entity).empty());
    }

    // Beyond its distance the explosion is not heard, and not heard later either.
    FreshFrame();
    // A molotov carries 200 units, so at 250 it is out of range. The flag is cleared all the same,
    // which is why moving the record to 5 units afterwards brings nothing back.
    CExplosion* far = CExplosion::GetExplosion(3);
    far->type = EXPLOSION_MOLOTOV;
    far->position = CVector(250.0f, 0.0f, 0.0f);
    far->soundPending = 1;
    EXPECT_TRUE(Process(entity).empty());
    EXPECT_EQ(far->soundPending, 0);
    far->position = CVector(5.0f, 0.0f, 0.0f);
    EXPECT_TRUE(Frame(entity).empty());
}

// ---- fires -----------------------------------------------------------------------------------------

TEST_F(WorldSoundsTest, FiresSoundByWhatBurnsAndDifferInPitchByTheirRecord)
{
    const int32_t entity = gAudioManager.fireManagerEntity;
    struct Case
    {
        int32_t burning;  // -1: a point fire
        uint32_t sample;
        uint32_t frequency;  // of record 0
        uint8_t emitting;
        float distance;
        uint32_t priority;
    };
    // A burning building plays the same sample at four fifths of its rate. The multiplication
    // comes first, because 8 / 10 in integers would be 0.
    const uint32_t building = RateOf(157) * 8 / 10;
    const Case cases[] = {
        {-1, 157, RateOf(157), 80, 50.0f, 8},
        {ENTITY_TYPE_VEHICLE, 157, RateOf(157), 80, 50.0f, 8},
        {ENTITY_TYPE_OBJECT, 157, RateOf(157), 80, 50.0f, 8},
        {ENTITY_TYPE_BUILDING, 157, building, 100, 50.0f, 6},
        {ENTITY_TYPE_PED, 156, RateOf(156), 60, 25.0f, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.burning);
        CFires::Init();
        // A point fire has no entity, so -1 leaves the pointer null. The other rows use a building
        // whose type field is set to the kind under test.
        CEntity* on = c.burning < 0 ? nullptr : Building(CVector(), c.burning);
        // Two records burn in the same frame: record 0 gives the base pitch and record 5 shows the
        // offset. Neither sets the audible field, so Init must leave it on.
        for (int32_t i : {0, 5}) {
            CFire& fire = CFires::fires[i];
            fire.burning = 1;
            fire.position = CVector(3.0f, 0.0f, 0.0f);
            fire.entity = on;
        }
        const std::vector<SampleRequest> heard = Frame(entity);
        ASSERT_EQ(heard.size(), 2u);
        for (const SampleRequest& sound : heard) {
            // The counter is the index of the fire record, which tells the two requests apart
            // without relying on their order.
            const uint32_t i = sound.counter;
            ASSERT_TRUE(i == 0 || i == 5) << i;
            EXPECT_EQ(sound.sampleId, c.sample);
            // Each record index adds a 64th of the base rate, so that several fires don't play in
            // unison. With a base of 16000 the step is 250, and record 5 plays at 17250.
            EXPECT_EQ(sound.frequency, c.frequency + (c.frequency >> 6) * i);
            EXPECT_EQ(sound.emittingVolume, c.emitting);
            EXPECT_EQ(sound.maxDistance, c.distance);
            EXPECT_EQ(sound.priority, c.priority);
            EXPECT_EQ(sound.loopCount, 0u);
            EXPECT_EQ(sound.releaseFrames, 10u);
        }
        // The same records are used again by the next row, so their pointers are cleared before
        // Init runs again.
        for (CFire& fire : CFires::fires)
            fire.entity = nullptr;
    }

    // Silent fires: not burning, or not audible, or beyond its distance.
    CFires::Init();
    // One condition fails per record: 1 is near but not burning, 2 burns but is not audible, and 3
    // burns one unit beyond the 50 that such a fire carries.
    CFires::fires[1].position = CVector(3.0f, 0.0f, 0.0f);
    CFires::fires[2].burning = 1;
    CFires::fires[2].audible = 0;
    CFires::fires[3].burning = 1;
    CFires::fires[3].position = CVector(51.0f, 0.0f, 0.0f);
    EXPECT_TRUE(Frame(entity).empty());
}

// ---- weather -------------------------------------------------------------------------------------

TEST_F(WorldSoundsTest, ThunderTakesItsSampleAndVolumeFromTheStrikeAndIsHalvedUnderARoof)
{
    int owner = 0;
    const int32_t entity = Entity(AudioEntityWeather, &owner);
    struct Case
    {
        float strength;
        float clearance;
        uint32_t sample;
        uint8_t volume;
    };
    // The volumes fit 35 plus the strength for sample 65 and 30 plus the strength for sample 456,
    // rounded to the nearest: 9.4 gives 44, 9.5 gives 45, and 12.6 gives 43. The sample changes
    // somewhere above 9.5 and no later than 10. With a clearance of 19.9 or less the rounded
    // volume is halved downwards, so 43 becomes 21.
    const Case cases[] = {
        {9.4f, 100.0f, 65, 44}, {12.6f, 100.0f, 456, 43}, {0.0f, 100.0f, 65, 35}, {10.0f, 100.0f, 456, 40},
        {9.4f, 19.9f, 65, 22},  {12.6f, 10.0f, 456, 21},  {9.5f, 100.0f, 65, 45},
    };
    // Read from the manager instead of assumed to be 0, then advanced in step with it. Seven
    // strikes take the counter past 3 and back to 0 at least once.
    uint32_t counter = gAudioManager.thunderCounter;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.strength);
        TheCamera.clearanceAbove = c.clearance;
        // The random value of 8 shows up twice below: in the pan, 55 + 8 = 63, and in the
        // frequency of 4008.
        FreshFrame(8);
        CGameAudio::QueueEvent(entity, EvThunder, c.strength);
        const std::vector<SampleRequest> heard = Process(entity);
        ASSERT_EQ(heard.size(), 1u);
        const SampleRequest& thunder = heard[0];
        EXPECT_EQ(thunder.sampleId, c.sample);
        EXPECT_EQ(thunder.volume, c.volume);
        EXPECT_EQ(thunder.emittingVolume, c.volume);
        EXPECT_EQ(thunder.is2D, 1);
        EXPECT_EQ(thunder.pan, 55 + 8);
        EXPECT_EQ(thunder.frequency, 4008u);
        EXPECT_EQ(thunder.reverb, 0);
        EXPECT_EQ(thunder.counter, counter);  // 0, 1, 2, 3 and round again
        counter = (counter + 1) & 3;
    }
}

TEST_F(WorldSoundsTest, RainLoopsIn2DWithItsAmount)
{
    int owner = 0;
    const int32_t entity = Entity(AudioEntityWeather, &owner);
    EXPECT_TRUE(Frame(entity).empty());  // no rain
    CWeather::rain = 0.5f;
    const std::vector<SampleRequest> heard = Frame(entity);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].sampleId, 158u);
    EXPECT_EQ(heard[0].volume, 13);  // 12.5 to the nearest
    // Thunder on this same entity uses counters 0 to 3, so 4 keeps the rain loop apart from every
    // strike.
    EXPECT_EQ(heard[0].counter, 4u);
    EXPECT_EQ(heard[0].pan, 63);
    EXPECT_EQ(heard[0].is2D, 1);
    EXPECT_EQ(heard[0].loopCount, 0u);
    EXPECT_EQ(heard[0].releaseFrames, 30u);

    // Under cover at the camera alone it rains on; under cover at both the rain goes quiet.
    CCullZoneSet::AddCullLine(CVector(), -50.0f, 50.0f, -50.0f, 50.0f, -50.0f, 50.0f, CCullZoneSet::kRainBlocked, 0);
    auto* player = new CPlayerPed();
    gPlayers[FocusPlayerIndex].ped = player;
    player->matrix.SetTranslate(200.0f, 0.0f, 0.0f);
    // Each update refreshes the flags of one of the two, chosen by the frame counter, so both
    // frames are needed before the flags can be relied on. The assertions below confirm this
    // before any sound is judged.
    for (const uint32_t frame : {2u, 6u}) {  // the camera's flags, then the player's
        CTimer::frameCounter = frame;
        CCullZoneSet::Update();
    }
    ASSERT_TRUE(CCullZoneSet::RainBlockedAtCamera());
    ASSERT_FALSE(CCullZoneSet::RainBlockedAtPlayer());
    EXPECT_EQ(Samples(Frame(entity)), (std::vector<uint32_t>{158}));
    player->matrix.SetTranslate(1.0f, 0.0f, 0.0f);
    // Set to 6 again because only the player has moved. The camera's flag stays as the earlier
    // update left it.
    CTimer::frameCounter = 6;
    CCullZoneSet::Update();
    ASSERT_TRUE(CCullZoneSet::RainBlockedAtPlayer());
    EXPECT_TRUE(Frame(entity).empty());
    // The global player slot is emptied before the ped is deleted, so that nothing is left
    // pointing at freed memory.
    gPlayers[FocusPlayerIndex].Clear();
    delete player;
}

// ---- a crane ---------------------------------------------------------------------------------------

TEST_F(WorldSoundsTest, ACraneHumsWhileBusyAndClanksWhenItsHookTakesACar)
{
    CCrane crane;
    crane.building = Building(CVector(20.0f, 0.0f, 0.0f));
    const int32_t entity = Entity(AudioEntityCrane, &crane);
    EXPECT_TRUE(Frame(entity).empty());  // idle
    // Activity alone is not enough. The crane hums only when its status also says it is at work,
    // which the next step sets.
    crane.activity = CRANE_ACTIVE;
    EXPECT_TRUE(Frame(entity).empty());  // looking for a car
    crane.status = CRANE_GOING_TO_CAR;
    std::vector<SampleRequest> heard = Frame(entity);
    ASSERT_EQ(Samples(heard), (std::vector<uint32_t>{332}));
    EXPECT_EQ(heard[0].frequency, 6000u);
    EXPECT_EQ(heard[0].loopCount, 0u);
    EXPECT_EQ(heard[0].dopplerFactor, 4.0f);
    EXPECT_EQ(heard[0].releaseFrames, 3u);

    FreshFrame();
    // Queued after FreshFrame and before Process, so the event belongs to the frame being
    // processed.
    CGameAudio::QueueEvent(entity, CCranes::kSoundHookCar, 1.0f);
    heard = Process(entity);
    // The clank comes in addition to the hum and after it. It plays once under its own counter, so
    // it does not replace the loop, and it has the hum's volume because both are worked out for
    // the same distance.
    ASSERT_EQ(Samples(heard), (std::vector<uint32_t>{332, 141}));
    EXPECT_EQ(heard[1].counter, 1u);
    EXPECT_EQ(heard[1].loopCount, 1u);
    EXPECT_EQ(heard[1].volume, heard[0].volume);

    // Only the building is moved, which shows that the crane is heard from where its building
    // stands. At 20 units it sounds and at 81 it does not.
    crane.building->matrix.SetTranslate(81.0f, 0.0f, 0.0f);
    EXPECT_TRUE(Frame(entity).empty());
}

// ---- the lift bridge ---------------------------------------------------------------------------

TEST_F(WorldSoundsTest, TheBridgeWarnsWhileItCyclesRunsItsMotorWhileItMovesAndClunksAtEachChange)
{
    const int32_t entity = gAudioManager.liftBridgeEntity;
    EXPECT_TRUE(Frame(entity).empty());  // no bridge
    CLiftBridge::liftSection = Building(CVector(100.0f, 0.0f, 0.0f));
    constexpr uint32_t kWarning = 457, kMotor = 316, kClunk = 136;
    struct Case
    {
        int32_t state;
        int32_t previous;
        std::vector<uint32_t> samples;
    };
    // A whole cycle: up, lowering, down and open, closing, rising and up again.
    const Case cases[] = {
        {0, 0, {}},
        {1, 0, {kWarning}},
        {1, 1, {kWarning}},
        {2, 1, {kWarning, kMotor, kClunk}},
        {2, 2, {kWarning, kMotor}},
        {3, 2, {kClunk}},
        {3, 3, {}},
        {4, 3, {kWarning}},
        {4, 4, {kWarning}},
        {5, 4, {kWarning, kMotor, kClunk}},
        {5, 5, {kWarning, kMotor}},
        {1, 5, {kWarning, kClunk}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.state << " after " << c.previous);
        // Both states are written by hand, as the bridge itself is not run here. A row with equal
        // values stands for a frame in which nothing changed.
        CLiftBridge::state = c.state;
        CLiftBridge::previousState = c.previous;
        const std::vector<SampleRequest> heard = Frame(entity);
        EXPECT_EQ(Samples(heard), c.samples);
        for (const SampleRequest& sound : heard) {
            EXPECT_EQ(sound.reverb, 0);
            EXPECT_EQ(sound.priority, 1u);
            if (sound.sampleId == kMotor) {
                EXPECT_EQ(sound.frequency, 5500u);
            }
            // The clunk plays once, while the warning and the motor are loops, which carry a count
            // of 0.
            EXPECT_EQ(sound.loopCount, sound.sampleId == kClunk ? 1u : 0u);
        }
    }
    // Between 400 and 450 only the warning carries.
    CLiftBridge::liftSection->matrix.SetTranslate(401.0f, 0.0f, 0.0f);
    // Near the bridge this pair of states queues all three sounds, so the two that are missing
    // here can only have been dropped for distance.
    CLiftBridge::state = 2;
    CLiftBridge::previousState = 1;
    EXPECT_EQ(Samples(Frame(entity)), (std::vector<uint32_t>{kWarning}));
    CLiftBridge::liftSection->matrix.SetTranslate(451.0f, 0.0f, 0.0f);
    EXPECT_TRUE(Frame(entity).empty());
}

// ---- the front end ---------------------------------------------------------------------------------

TEST_F(WorldSoundsTest, FrontEndEventsPlayTheirSamplesIn2DMonoOrAsStereoPairs)
{
    const int32_t entity = gAudioManager.frontEndEntity;
    struct Case
    {
        int32_t event;
        uint32_t sample;
        bool stereo;
        float parameter = 0.0f;
        uint32_t frequency = 0;  // 0: the sample's own rate
    };
    // A stereo row names its first sample, and the second channel uses the next number. Event 159
    // is listed twice because its parameter picks the rate: 48000 for 1 and 32000 for 0.
    const Case cases[] = {
        {53, 330, false},  {54, 329, false},  {57, 165, true},   {58, 165, true},   {60, 165, true},
        {59, 161, true},   {61, 161, true},   {63, 161, true},   {65, 161, true},   {67, 161, true},
        {73, 161, true},   {75, 161, true},   {77, 161, true},   {94, 161, true},   {95, 161, true},
        {71, 159, true},   {72, 159, true},   {74, 165, true},   {78, 163, true},   {83, 163, true},
        {96, 458, false},  {139, 336, false}, {141, 336, false}, {147, 336, false}, {142, 337, false},
        {148, 337, false}, {149, 338, true},  {150, 372, true},  {151, 374, true},  {152, 376, true},
        {153, 378, true},  {154, 380, true},  {155, 382, false}, {156, 384, false}, {157, 386, true},
        {158, 343, false, 0.0f, 28509},       {159, 343, false, 1.0f, 48000},       {159, 343, false, 0.0f, 32000},
        {160, 344, false},
        // not in the table
        {55, kNone, false}, {64, kNone, false}, {84, kNone, false}, {143, kNone, false},
    };
    // The value is 37 in decimal, and 37 mod 3 is 1, so event 156 is expected to play 383 + 1 =
    // 384.
    constexpr uint32_t kRandom = 0x25;  // pan 5; 156 takes 383 + 37 mod 3
    for (const Case& c : cases) {
        SCOPED_TRACE(c.event);
        // Far enough apart that no limit holds a sound back.
        for (int frame = 0; frame < 6; ++frame)
            FreshFrame(kRandom);
        // Taken before Process, which moves the counter on for every request it queues. The
        // comparison below casts to uint8_t so that it still holds when the counter wraps from 255
        // to 0.
        const uint8_t counter = gAudioManager.frontEndCounter;
        CGameAudio::QueueFrontEndEvent(c.event, uint32_t(c.parameter));
        const std::vector<SampleRequest> heard = Process(entity);
        if (c.sample == kNone) {
            EXPECT_TRUE(heard.empty());
            continue;
        }
        // Must be fatal: the loop below works out the expected sample, counter and pan from the
        // position in the list, which means nothing if the number of requests is wrong.
        ASSERT_EQ(heard.size(), c.stereo ? 2u : 1u);
        for (size_t i = 0; i < heard.size(); ++i) {
            const SampleRequest& sound = heard[i];
            EXPECT_EQ(sound.sampleId, c.sample + i);
            // With no fixed frequency in the row, each half of a pair is held to the rate of its
            // own sample, so the two need not be equal.
            EXPECT_EQ(sound.frequency, c.frequency ? c.frequency : RateOf(c.sample + uint32_t(i)));
            EXPECT_EQ(sound.volume, 110);
            EXPECT_EQ(sound.emittingVolume, 110);
            EXPECT_EQ(sound.is2D, 1);
            EXPECT_EQ(sound.priority, 0u);
            EXPECT_EQ(sound.reverb, 0);
            EXPECT_EQ(sound.retrigger, 1);
            EXPECT_EQ(sound.counter, uint8_t(counter + i));
            // Mono sounds sit in the middle at 63. A pair is spread evenly from the two ends: 5
            // for the first channel and 127 - 5 = 122 for the second.
            EXPECT_EQ(sound.pan, !c.stereo ? 63 : i == 0 ? 5 : 122);
        }
    }
}

TEST_F(WorldSoundsTest, LimitedFrontEndSoundsPlayOnceInSixFramesAndTheRestAreLost)
{
    const int32_t entity = gAudioManager.frontEndEntity;
    for (int frame = 0; frame < 6; ++frame)
        FreshFrame();
    // 59 and 71 share one limit, 148 has its own, 53 has none.
    std::vector<int> heard59, heard71, heard148, heard53;
    for (int frame = 0; frame < 14; ++frame) {
        FreshFrame();
        // Event 59 is asked for in frames 0 to 6 and plays at 0 and 6. Event 71 takes over at 7,
        // but the limit they share was last used at 6, so it is first heard at 12. If requests
        // held back were kept instead of lost, 59 would also turn up after frame 6.
        CGameAudio::QueueFrontEndEvent(frame < 7 ? 59 : 71, 0);
        CGameAudio::QueueFrontEndEvent(148, 0);
        CGameAudio::QueueFrontEndEvent(53, 0);
        for (const SampleRequest& sound : Process(entity)) {
            if (sound.sampleId == 161)
                heard59.push_back(frame);
            else if (sound.sampleId == 159)
                heard71.push_back(frame);
            else if (sound.sampleId == 337)
                heard148.push_back(frame);
            else if (sound.sampleId == 330)
                heard53.push_back(frame);
        }
    }
    EXPECT_EQ(heard59, (std::vector<int>{0, 6}));
    EXPECT_EQ(heard71, (std::vector<int>{12}));  // the shared limit held 7..11 back
    EXPECT_EQ(heard148, (std::vector<int>{0, 6, 12}));
    EXPECT_EQ(heard53.size(), 14u);
}

TEST_F(WorldSoundsTest, WhilePausedOnlyTheFrontEndIsHeard)
{
    CFires::fires[0].burning = 1;
    CFires::fires[0].position = CVector(2.0f, 0.0f, 0.0f);
    // The pause is switched before the frame starts, both here and when it is lifted, so each
    // frame is wholly paused or wholly running.
    CTimer::userPause = 1;
    FreshFrame();
    CGameAudio::QueueFrontEndEvent(EvMenuSelect, 0);
    EXPECT_TRUE(Process(gAudioManager.fireManagerEntity).empty());
    EXPECT_EQ(Samples(Process(gAudioManager.frontEndEntity)), (std::vector<uint32_t>{376, 377}));
    CTimer::userPause = 0;
    FreshFrame();
    // The same fire, untouched, is heard once the pause ends. This shows that the silence above
    // came from the pause and not from a badly set up record.
    EXPECT_EQ(Samples(Process(gAudioManager.fireManagerEntity)), (std::vector<uint32_t>{157}));
}

// ---- projectiles, the particle emitter and the water cannons ------------------------------------

TEST_F(WorldSoundsTest, RocketsAndMolotovsSoundInFlightAndGrenadesDoNot)
{
    // The three models are registered before any projectile of their kind is added.
    for (int32_t model : {CProjectile::kRocketModel, CProjectile::kMolotovModel, CProjectile::kGrenadeModel})
        CModelInfoStore::AddAtomicModel(model);
    ASSERT_TRUE(CProjectileInfo::AddProjectile(nullptr, WEAPONTYPE_ROCKETLAUNCHER, CVector(5.0f, 0.0f, 0.0f), 0.0f));
    ASSERT_TRUE(CProjectileInfo::AddProjectile(nullptr, WEAPONTYPE_MOLOTOV, CVector(0.0f, 5.0f, 0.0f), 0.0f));
    ASSERT_TRUE(CProjectileInfo::AddProjectile(nullptr, WEAPONTYPE_GRENADE, CVector(0.0f, -5.0f, 0.0f), 0.0f));
    const std::vector<SampleRequest> heard = Frame(gAudioManager.projectileEntity);
    // The requests follow the projectiles' slots, and the counters 0 and 1 checked below are those
    // slots. The grenade in the third is just as near but adds nothing.
    ASSERT_EQ(Samples(heard), (std::vector<uint32_t>{81, 156}));
    EXPECT_EQ(heard[0].frequency, RateOf(81));
    EXPECT_EQ(heard[0].emittingVolume, 127);
    EXPECT_EQ(heard[0].maxDistance, 90.0f);
    EXPECT_EQ(heard[0].priority, 3u);
    EXPECT_EQ(heard[0].counter, 0u);
    // The molotov uses the same sample as a burning ped, raised to 1.28 times its rate. As with
    // the fires, multiplying before dividing keeps the integer result from losing the fraction.
    EXPECT_EQ(heard[1].frequency, RateOf(156) * 32 / 25);
    EXPECT_EQ(heard[1].emittingVolume, 50);
    EXPECT_EQ(heard[1].maxDistance, 30.0f);
    EXPECT_EQ(heard[1].priority, 7u);
    EXPECT_EQ(heard[1].counter, 1u);
    for (const SampleRequest& sound : heard) {
        EXPECT_EQ(sound.loopCount, 0u);
        EXPECT_EQ(sound.dopplerFactor, 4.0f);
    }
    CProjectileInfo::RemoveAllProjectiles();
    EXPECT_TRUE(Frame(gAudioManager.projectileEntity).empty());
}

TEST_F(WorldSoundsTest, AnEmitterAndTheWaterCannonsHissWithinTheirRange)
{
    CParticleEmitter* emitter = CParticleEmitter::AddSimple(3, CVector(10.0f, 0.0f, 0.0f), 0);
    ASSERT_NE(emitter, nullptr);
    const int32_t entity = Entity(AudioEntityParticleEmitter, emitter);
    std::vector<SampleRequest> heard = Frame(entity);
    ASSERT_EQ(Samples(heard), (std::vector<uint32_t>{305}));
    EXPECT_EQ(heard[0].frequency, 15591u);
    EXPECT_EQ(heard[0].emittingVolume, 40);
    EXPECT_EQ(heard[0].maxDistance, 35.0f);
    // One unit past the 35 at which the hiss stops. The emitter is the entity's owner, so moving
    // it is enough.
    emitter->matrix.SetTranslate(36.0f, 0.0f, 0.0f);
    EXPECT_TRUE(Frame(entity).empty());
    // Removed while its emitter still exists, since the entity refers to it and the emitters are
    // shut down in TearDown.
    gAudioManager.DestroyEntity(entity);

    CWaterCannon& jet = CWaterCannons::jets[2];
    jet.ownerId = 5;
    // The hiss comes from the point that head selects, so the position is written to points[3].
    // Moving that one point to 31 units later silences the whole jet.
    jet.head = 3;
    jet.points[3] = CVector(0.0f, 10.0f, 0.0f);
    CWaterCannons::jets[1].points[0] = CVector(0.0f, 1.0f, 0.0f);  // free: silent
    heard = Frame(gAudioManager.waterCannonEntity);
    ASSERT_EQ(Samples(heard), (std::vector<uint32_t>{305}));
    // The counter is the index of the jet, here 2.
    EXPECT_EQ(heard[0].counter, 2u);
    EXPECT_EQ(heard[0].emittingVolume, 50);
    EXPECT_EQ(heard[0].maxDistance, 30.0f);
    EXPECT_EQ(heard[0].releaseFrames, 8u);
    jet.points[3] = CVector(0.0f, 31.0f, 0.0f);
    EXPECT_TRUE(Frame(gAudioManager.waterCannonEntity).empty());
}

// ---- garages -----------------------------------------------------------------------------------------

TEST_F(WorldSoundsTest, GarageDoorsRunWhileTheyMoveAndSoundTheirEnds)
{
    int owner = 0;
    const int32_t entity = Entity(AudioEntityGarages, &owner);
    CGarages::numGarages = 2;
    CGarage& door = CGarages::garages[0];
    door.kind = GarageKind::Respray;
    door.door1 = Building(CVector(10.0f, 0.0f, 0.0f));
    CGarage& crusher = CGarages::garages[1];
    crusher.kind = GarageKind::Crusher;
    // Kept far away so that the first checks hear only the door. The events for the doors' ends go
    // to every garage in hearing, and a near crusher would answer them as well.
    crusher.door1 = Building(CVector(500.0f, 0.0f, 0.0f));  // out of hearing
    struct Case
    {
        GarageDoorState state;
        std::vector<uint32_t> samples;
    };
    const Case cases[] = {
        {GarageDoorState::Closed, {}},
        {GarageDoorState::Opening, {185}},
        {GarageDoorState::Closing, {185}},
        {GarageDoorState::Open, {}},
        {GarageDoorState::OpenWaitingForPlayer, {}},
    };
    for (const Case& c : cases) {
        door.doorState = c.state;
        const std::vector<SampleRequest> heard = Frame(entity);
        EXPECT_EQ(Samples(heard), c.samples) << int(c.state);
        for (const SampleRequest& sound : heard) {
            EXPECT_EQ(sound.frequency, 13961u);
            EXPECT_EQ(sound.counter, 0u);
            EXPECT_EQ(sound.loopCount, 0u);
            EXPECT_EQ(sound.emittingVolume, 90);
        }
    }
    // The doors' ends at every garage in hearing.
    door.doorState = GarageDoorState::Closed;
    FreshFrame();
    CGameAudio::QueueEvent(entity, CGarages::kSoundDoorClosed, 1.0f);
    CGameAudio::QueueEvent(entity, CGarages::kSoundDoorOpened, 1.0f);
    CGameAudio::QueueEvent(entity, EvGarage57, 1.0f);  // not a door's
    const std::vector<SampleRequest> ends = Process(entity);
    ASSERT_EQ(ends.size(), 2u);
    for (const SampleRequest& sound : ends) {
        // closed: 101 at 18000 Hz, opened: 103 at 22000 Hz
        EXPECT_EQ(sound.frequency, sound.sampleId == 101 ? 18000u : 22000u) << sound.sampleId;
        EXPECT_TRUE(sound.sampleId == 101 || sound.sampleId == 103) << sound.sampleId;
        EXPECT_EQ(sound.emittingVolume, 60);
        EXPECT_EQ(sound.priority, 4u);
        EXPECT_EQ(sound.loopCount, 1u);
        // The running motors use the garage's index as their counter, so the single sounds start
        // at 32 to stay clear of them.
        EXPECT_GE(sound.counter, 32u);
    }
    // Together with the check on the two allowed samples, this proves there is one of each without
    // fixing their order.
    EXPECT_NE(ends[0].sampleId, ends[1].sampleId);
    EXPECT_NE(ends[0].counter, ends[1].counter);

    // The crusher in hearing: its motor, and its end at 6735 Hz.
    crusher.door1->matrix.SetTranslate(0.0f, 10.0f, 0.0f);
    crusher.doorState = GarageDoorState::Opening;
    FreshFrame();
    CGameAudio::QueueEvent(entity, CGarages::kSoundDoorOpened, 1.0f);
    const std::vector<SampleRequest> crushing = Process(entity);
    // Garage by garage: the closed door answers the event with 103, then the crusher queues its
    // motor, 316, and its own 103. The two with the same sample differ in pitch, and the crusher's
    // is the last.
    ASSERT_EQ(Samples(crushing), (std::vector<uint32_t>{103, 316, 103}));
    EXPECT_EQ(crushing[1].frequency, 6543u);
    EXPECT_EQ(crushing[1].counter, 1u);
    EXPECT_EQ(crushing[2].frequency, 6735u);
}

TEST_F(WorldSoundsTest, AShakingCrusherRattlesOnEveryOtherFrameWithTheGaragesCounter)
{
    int owner = 0;
    const int32_t entity = Entity(AudioEntityGarages, &owner);
    CGarages::numGarages = 1;
    CGarage& crusher = CGarages::garages[0];
    crusher.kind = GarageKind::Crusher;
    crusher.doorState = GarageDoorState::CrusherShaking;
    crusher.door1 = Building(CVector(10.0f, 0.0f, 0.0f));
    // Starts two short of the end of its range to show the wrap: after 255 the counter goes back
    // to 32 and not to 0, keeping clear of the low counters used by the motors.
    gAudioManager.garageCounter = 254;
    std::vector<uint32_t> counters;
    for (int frame = 0; frame < 8; ++frame) {
        // R[1] odd: 140 + R[2] mod 5; R[1] even: 102 + R[2] mod 6 (both R 7 here and 8 there).
        const uint32_t random = frame < 4 ? 7 : 8;
        const std::vector<SampleRequest> heard = Frame(entity, random);
        // Read after Frame, so it is the number of the frame just processed. Whichever parity the
        // run starts on, four frames in a row hold two odd ones, so each random value is heard
        // twice.
        if ((gAudioManager.frameCounter & 1) == 0) {
            EXPECT_TRUE(heard.empty());
            continue;
        }
        ASSERT_EQ(heard.size(), 1u);
        EXPECT_EQ(heard[0].sampleId, random == 7 ? 142u : 104u);
        // The rattle plays at half the sample's rate, give or take a 16th of that half. For a rate
        // of 32000 this allows 15000 to 17000.
        const uint32_t half = RateOf(heard[0].sampleId) / 2;
        EXPECT_LE(heard[0].frequency, half + (half >> 4));
        EXPECT_GE(heard[0].frequency, half - (half >> 4));
        EXPECT_EQ(heard[0].loopCount, 1u);
        counters.push_back(heard[0].counter);
    }
    EXPECT_EQ(counters, (std::vector<uint32_t>{254, 255, 32, 33}));
}

}  // namespace
