// The peds' sounds and speech over the null sound backend: footsteps by ground and gait, the
// other sounds of the ped's events, weapon fire and reloading by weapon, the stereo pair of a
// close shot without reverb, the loop of model 33, the phrase selectors (model rows, the player,
// the generic voices, the special characters by name, the second voice), the speech without a
// ped, and the comment queue with its service (loudest first, ties by arrival, ten frames of
// waiting, the load in the same frame, a refused load, a speaker behind a wall).
//
// Most cases run the ped processor directly with the frame's random table set to a known value,
// so that the random parts of a sound are known; they read the requests it queued.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <type_traits>
#include <vector>

#include "audio/AudioManager.h"
#include "audio/GameAudio.h"
#include "audio/SampleManager.h"
#include "camera/Camera.h"
#include "core/Timer.h"
#include "gameplay/WeaponInfo.h"
#include "loading/AtomicModelInfo.h"
#include "loading/HierarchyModelInfo.h"
#include "loading/ModelInfoStore.h"
#include "peds/Ped.h"
#include "peds/PlayerPed.h"
#include "peds/PlayerState.h"
#include "support/AudioFixture.h"
#include "support/TraceCapture.h"
#include "support/WorldScope.h"
#include "vehicles/Car.h"
#include "world/Building.h"
#include "world/ColModel.h"
#include "world/World.h"

namespace {

// Chosen as a value that no queued sample has, so it can stand for silence in the tables and as
// the result of Spoken.
constexpr uint32_t kNone = kNoRequestSample;
constexpr int32_t kWallModel = 700;

// The rate the fixture's bank gives every sample.
uint32_t RateOf(uint32_t sample)
{
    // Each sample gets a rate of its own, so an expected frequency also tells which sample it was
    // derived from. Sample 32 has 22082, and walking brings it down to 22082 * 9 / 10 = 19873 in
    // whole numbers.
    return 22050 + sample;
}

// Sets up a world and a started audio manager with the camera at the origin, so that a ped's x is
// its distance. Sounds and Process read the effects a ped queues, Comment and Spoken read the
// lines it puts into the comment queue, and PlayedComment reads what the service of that queue
// then makes of them.
class PedSoundsTest : public ::testing::Test
{
protected:
    // The clock and the camera are put into a known state before the audio starts. The game clock
    // begins at 10000 and not at 0, which leaves room for tests that compare it with earlier
    // times.
    void SetUp() override
    {
        ASSERT_TRUE(mWorld.Started());
        CTimer::Initialise();
        CTimer::timeInMilliseconds = 10000;
        TheCamera.Init();
        TheCamera.matrix.SetTranslate(0.0f, 0.0f, 0.0f);
        mAudio = std::make_unique<test::ScopedAudio>();
        ASSERT_TRUE(gAudioManager.IsInitialised());
        CGameAudio::SetMusicMode(1);
        CGameAudio::SetEffectsFadeVolume(127);
        CGameAudio::SetMusicFadeVolume(127);
        CGameAudio::RunFrame();  // the start's clock restart
    }
    // The player slot is cleared before the peds are deleted, so it never points to a deleted one.
    // The peds and cars go before the audio manager, because their audio entities live in it.
    void TearDown() override
    {
        CTimer::timeScale = 1.0f;
        CTimer::userPause = 0;
        gPlayers[FocusPlayerIndex].Clear();
        for (CEntity* entity : mMade)
            delete entity;
        mMade.clear();
        mAudio.reset();
        CTimer::Initialise();
        TheCamera.Init();
    }

    // A ped of the model at the point with an active audio entity of its own.
    template <class T = CPed> T* Ped(int16_t model, const CVector& at, int32_t type = PEDTYPE_CIVMALE)
    {
        // The player's class has a constructor without a type, so the branch is chosen at compile
        // time and the type argument is ignored for a player.
        T* ped;
        if constexpr (std::is_same_v<T, CPlayerPed>)
            ped = new CPlayerPed();
        else
            ped = new T(type);
        // The fixture owns the ped from here on and deletes it in TearDown, so tests must not
        // delete it themselves.
        mMade.push_back(ped);
        ped->modelIndex = model;
        ped->matrix.SetTranslate(at.x, at.y, at.z);
        ped->audioEntity = gAudioManager.CreateEntity(AudioEntityPhysical, ped);
        // ProcessEntity is called on this entity directly, and RunFrame goes over the entities as
        // well, so the ped has to be marked active first.
        gAudioManager.SetEntityActive(ped->audioEntity, true);
        return ped;
    }
    CPlayerPed* Player(const CVector& at = CVector(1.0f, 0.0f, 0.0f))
    {
        CPlayerPed* player = Ped<CPlayerPed>(0, at);
        // Registered as the focus player, which is how the audio code tells this ped and its state
        // from the others.
        gPlayers[FocusPlayerIndex].ped = player;
        return player;
    }
    // A ped whose audio entity's index is odd (or even).
    CPed* PedOfParity(int16_t model, const CVector& at, bool odd)
    {
        CPed* ped = Ped(model, at);
        // Entity indices are handed out one after another, so if the first ped has the wrong
        // parity a second one has the right one. The first ped stays in mMade and is deleted with
        // the rest.
        if ((ped->audioEntity & 1) != (odd ? 1 : 0)) {
            ped = Ped(model, at);
        }
        return ped;
    }

    // Every value of the frame's random table, and RandomSigned from its start.
    static void SetRandom(uint32_t value)
    {
        // With the same value in every entry it does not matter which entry a sound reads, so the
        // tests do not depend on the order of the reads.
        for (uint32_t& entry : gAudioManager.randomTable)
            entry = value;
        // RandomSigned keeps a state between calls. Starting it afresh makes its results the same
        // for each call of a test.
        gAudioManager.randomSum = 0;
        gAudioManager.randomNegative = 0;
    }

    // The ped processor's requests for the events, on a fresh frame with the random table at
    // `random` and (unless told otherwise) a wall 20 away ahead for the echoes.
    std::vector<SampleRequest> Sounds(CPed* ped, std::initializer_list<int32_t> events, uint32_t random = 0,
                                      bool echoSurface = true)
    {
        FreshFrame(random, echoSurface);
        return Process(ped, events);
    }
    // RunFrame has to come first: it starts a new request queue and draws a new random table,
    // which would overwrite the values set here.
    static void FreshFrame(uint32_t random, bool echoSurface = true)
    {
        CGameAudio::RunFrame();
        SetRandom(random);
        for (float& distance : gAudioManager.probeDistances)
            distance = 50.0f;
        // One near surface is enough for echoes. The other directions stay at 50, so the echoes
        // come from a single known wall.
        if (echoSurface)
            gAudioManager.probeDistances[0] = 20.0f;
    }
    // The processor's requests for the events in this frame.
    static std::vector<SampleRequest> Process(CPed* ped, std::initializer_list<int32_t> events)
    {
        for (int32_t event : events)
            CGameAudio::QueueEvent(ped->audioEntity, event, 1.0f);
        const int32_t q = gAudioManager.queueIndex;
        // The frame may already have requests of its own in the queue, so the count is taken
        // before the ped is processed and only the slots after it are copied.
        const int32_t before = gAudioManager.queueCounts[q];
        gAudioManager.ProcessEntity(ped->audioEntity);
        // The events are cleared by hand because the processor was called outside a frame. Left in
        // place, they would sound again in the next RunFrame.
        gAudioManager.entities[ped->audioEntity].eventCount = 0;
        std::vector<SampleRequest> made;
        for (int32_t slot = before; slot < gAudioManager.queueCounts[q]; ++slot)
            made.push_back(gAudioManager.requestQueues[q][slot]);
        return made;
    }
    // The requests that are not echoes.
    static std::vector<SampleRequest> Direct(const std::vector<SampleRequest>& requests)
    {
        // An echo is a copy of its request with the counter raised by at least kEchoCounterStep,
        // so the counter alone separates the two.
        std::vector<SampleRequest> direct;
        for (const SampleRequest& request : requests)
            if (request.counter < kEchoCounterStep)
                direct.push_back(request);
        return direct;
    }
    // True when filtering out the echoes made the list shorter.
    static bool HasEcho(const std::vector<SampleRequest>& requests)
    {
        return Direct(requests).size() != requests.size();
    }

    // The comment the event of the ped puts into the queue: its sample, kNone when none.
    uint32_t Spoken(CPed* ped, int32_t event, uint32_t random = 0)
    {
        // A null record turns into kNone, so the tables can list silent lines beside spoken ones.
        const PedCommentRecord* record = Comment(ped, event, random);
        return record ? uint32_t(record->sampleId) : kNone;
    }
    // Returns a pointer into the queue itself. A later frame can reuse the slot, so a test that
    // needs the record for longer has to copy it.
    const PedCommentRecord* Comment(CPed* ped, int32_t event, uint32_t random = 0)
    {
        FreshFrame(random);
        const PedCommentQueue& queue = gAudioManager.comments;
        const uint8_t before = queue.counts[queue.activeBuffer];
        Process(ped, {event});
        const int32_t b = queue.activeBuffer;
        // An unchanged count means that the event added no comment. This holds as long as the
        // queue is not full, since a replacement in a full queue does not raise the count either.
        if (queue.counts[b] == before)
            return nullptr;
        // A new record goes into the slot numbered by the old count. The sorted order is kept in a
        // separate list, so this is the newest record whatever its volume.
        return &queue.records[b][before];
    }

    // The comment played by the last frame (its request is the one that starts afresh; its echoes
    // are not it).
    static const SampleRequest* PlayedComment()
    {
        // The requests of the frame that has just run. The pointer refers to that queue, so it
        // should be read before another frame.
        const int32_t q = gAudioManager.queueIndex;
        for (int32_t i = 0; i < gAudioManager.queueCounts[q]; ++i) {
            const SampleRequest& request = gAudioManager.requestQueues[q][i];
            // Bank 1 holds the comments. A request for one that is merely going on does not have
            // retrigger set, and an echo has a raised counter.
            if (request.bank == 1 && request.retrigger && request.counter < kEchoCounterStep)
                return &request;
        }
        return nullptr;
    }

    // Fills in a comment by hand, so the queue and its service can be tested without the choice of
    // a line. The volume is given directly and is not worked out from the distance of 1.
    static PedCommentRecord Record(int32_t entity, int32_t sample, uint8_t volume)
    {
        PedCommentRecord record;
        record.entity = entity;
        record.sampleId = sample;
        record.volume = volume;
        record.distance = 1.0f;
        record.position = CVector(1.0f, 0.0f, 0.0f);
        record.framesLeft = kCommentFrames;
        return record;
    }

    // A building whose collision box spans the x of -10..10 at y 9..11 from the ground to 5 up.
    void BuildWall()
    {
        // Model, box and sphere are made by hand, because a line of sight is blocked only by
        // something that has collision data.
        CAtomicModelInfo* model = CModelInfoStore::AddAtomicModel(kWallModel);
        auto* col = new CColModel();
        const CVector min(-10.0f, 9.0f, -2.0f), max(10.0f, 11.0f, 5.0f);
        col->boundingBox.Set(min, max, 0, 0);
        // The sphere encloses the box: its radius is half the diagonal. For sides of 20, 2 and 7
        // that is half the root of 453, about 10.6, around the centre (0, 10, 1.5).
        col->boundingSphere.Set((max - min).Magnitude() * 0.5f, (min + max) * 0.5f, 0, 0);
        col->boxes = new CCollisionBox[1];
        col->boxes[0].Set(min, max, 0, 0);
        col->numBoxes = 1;
        model->SetColModel(col, true);
        // The wall is not put into mMade. The world deletes it at the end, and a second delete in
        // TearDown would free it twice.
        auto* wall = new CBuilding();
        wall->AssignModelOnly(kWallModel);
        CWorld::AddEntity(wall);  // the world deletes it at the end
    }

    // Declared first, so it is built before the audio and destroyed after everything else in the
    // fixture.
    test::WorldScope mWorld;
    std::unique_ptr<test::ScopedAudio> mAudio;
    std::vector<CEntity*> mMade;
};

// ---- footsteps and the other sounds of the ped's events ---------------------------------------

TEST_F(PedSoundsTest, FootstepsTakeTheirSampleFromTheGroundAndTheirVolumeAndPitchFromTheGait)
{
    CPed* ped = Ped(20, CVector(1.0f, 0.0f, 0.0f));
    CPlayerPed* player = Player();
    // Volumes start at 45 plus the random value, and a ped that is not the player gets half. With
    // the random value 7 such a ped gives (45 + 7) / 2 = 26 standing, and 52 / 4 / 2 = 6 walking
    // on ground 25.
    struct Case
    {
        uint8_t surface;
        eGait gait;
        bool isPlayer;
        uint32_t random;
        uint32_t sample;
        uint8_t volume;
        // The rows with the random value 7 leave this at 0, because a random value other than 0
        // also spreads the pitch.
        uint32_t frequency;  // 0: not checked
    };
    const Case cases[] = {
        // the ground, with the random value 0 (first sample, no pitch spread)
        {2, GAIT_STILL, true, 0, 37, 45, RateOf(37)},
        {3, GAIT_STILL, true, 0, 42, 45, RateOf(42)},
        {4, GAIT_STILL, false, 0, 42, 22, RateOf(42)},
        {6, GAIT_STILL, true, 0, 52, 45, RateOf(52)},
        {9, GAIT_STILL, true, 0, 52, 45, RateOf(52)},
        {16, GAIT_STILL, true, 0, 52, 45, RateOf(52)},
        {27, GAIT_STILL, true, 0, 52, 45, RateOf(52)},
        {18, GAIT_STILL, true, 0, 61, 45, RateOf(61)},
        {19, GAIT_STILL, true, 0, 57, 45, RateOf(57)},
        {20, GAIT_STILL, true, 0, 47, 45, RateOf(47)},
        {22, GAIT_STILL, true, 0, 47, 45, RateOf(47)},
        {25, GAIT_STILL, true, 0, 131, 45, RateOf(131)},
        {0, GAIT_STILL, true, 0, 32, 45, RateOf(32)},
        {17, GAIT_STILL, true, 0, 32, 45, RateOf(32)},
        {32, GAIT_STILL, true, 0, 32, 45, RateOf(32)},
        // the gait: walking a quarter as loud and lower, running half as loud and higher
        {0, GAIT_WALK, true, 0, 32, 11, RateOf(32) * 9 / 10},
        {0, GAIT_WALK, false, 0, 32, 5, RateOf(32) * 9 / 10},
        {0, GAIT_RUN, true, 0, 32, 22, RateOf(32) * 11 / 10},
        {0, GAIT_RUN, false, 0, 32, 11, RateOf(32) * 11 / 10},
        {0, GAIT_SPRINT, true, 0, 32, 45, RateOf(32) * 12 / 10},
        {0, GAIT_SPRINT, false, 0, 32, 22, RateOf(32) * 12 / 10},
        // a random value of 7: the fifth sample after the first mod 5, the fourth with the 18 and
        // 19 grounds (r & 3), 7 more of volume
        {2, GAIT_STILL, true, 7, 39, 52, 0},
        {18, GAIT_STILL, true, 7, 64, 52, 0},
        {19, GAIT_STILL, false, 7, 60, 26, 0},
        {25, GAIT_WALK, false, 7, 133, 6, 0},
    };
    for (const Case& c : cases) {
        CPed* who = c.isPlayer ? static_cast<CPed*>(player) : ped;
        who->lastContactSurface = c.surface;
        who->m_nGait = c.gait;
        // Both steps sound alike and differ in their counter, so each row is checked for the two
        // of them.
        for (int32_t event : {EvFootstep1, EvFootstep2}) {
            const std::vector<SampleRequest> made = Direct(Sounds(who, {event}, c.random));
            ASSERT_EQ(made.size(), 1u) << int(c.surface) << " " << c.gait;
            const SampleRequest& step = made[0];
            EXPECT_EQ(step.sampleId, c.sample) << int(c.surface) << " " << c.gait << " " << c.random;
            EXPECT_EQ(step.emittingVolume, c.volume) << int(c.surface) << " " << c.gait << " " << c.isPlayer;
            EXPECT_EQ(step.volume, c.volume) << "within a fifth of the 20 units it is heard in";
            if (c.frequency) {
                EXPECT_EQ(step.frequency, c.frequency) << int(c.surface) << " " << c.gait;
            }
            // The counter follows from the event's number, so the two feet have different counters
            // and one step does not take the other's place.
            EXPECT_EQ(step.counter, uint32_t(event - 28));
            EXPECT_EQ(step.priority, 5u);
            EXPECT_FLOAT_EQ(step.maxDistance, 20.0f);
            EXPECT_EQ(step.bank, 0);
            EXPECT_EQ(step.loopCount, 1u);
            EXPECT_EQ(step.retrigger, 1);
        }
    }

    // Not in water, and not beyond 20 units.
    ped->m_nGait = GAIT_STILL;
    // Being in the water silences the landing as well as the step.
    ped->physicalFlags.isInWater = true;
    EXPECT_TRUE(Sounds(ped, {EvFootstep1, EvLand1}).empty());
    ped->physicalFlags.isInWater = false;
    // The range excludes its end: a ped at exactly 20 is already silent.
    ped->matrix.SetTranslate(20.0f, 0.0f, 0.0f);
    EXPECT_TRUE(Sounds(ped, {EvFootstep1}).empty());
    // Halfway out the step is still heard, but its volume has begun to fall below the emitted one.
    // At distance 1, above, the two were equal.
    ped->matrix.SetTranslate(10.0f, 0.0f, 0.0f);
    const std::vector<SampleRequest> far = Direct(Sounds(ped, {EvFootstep1}));
    ASSERT_EQ(far.size(), 1u);
    EXPECT_LT(far[0].volume, far[0].emittingVolume) << "fainter towards the edge";
}

TEST_F(PedSoundsTest, LandingsBlowsHitsAndSplashesHaveTheirOwnSamplesRangesAndEchoes)
{
    CPed* ped = Ped(20, CVector(1.0f, 0.0f, 0.0f));
    struct Case
    {
        int32_t event;
        uint8_t surface;
        uint32_t sample;
        uint32_t frequency;
        uint8_t volume;
        uint32_t priority;
        float range;
        bool echoes;
        float doppler;
    };
    // EvLand2 has two rows because the ground matters: on ground 19 it takes sample 57, the first
    // of the footstep samples used there, instead of 333. The random value is 0 throughout, so
    // pitches and volumes have no spread.
    const Case cases[] = {
        {EvLand1, 0, 334, RateOf(334), 80, 2, 30.0f, true, 0.0f},
        {EvLand2, 0, 333, RateOf(333), 80, 2, 30.0f, true, 0.0f},
        {EvLand2, 19, 57, RateOf(57), 80, 2, 30.0f, true, 0.0f},
        {EvBlow0, 0, 181, 18000, 100, 3, 30.0f, true, 0.0f},
        {EvBlow1, 0, 181, 16500, 100, 3, 30.0f, true, 0.0f},
        {EvBlow2, 0, 181, 20000, 100, 3, 30.0f, true, 0.0f},
        {EvBlow3, 0, 182, 18000, 100, 3, 30.0f, true, 0.0f},
        {EvBlow7, 0, 183, 16500, 100, 3, 30.0f, true, 0.0f},
        {EvBlow11, 0, 184, 20000, 100, 3, 30.0f, true, 0.0f},
        {EvMeleeSwing, 0, 179, 22000, 100, 3, 30.0f, true, 0.0f},
        {EvSwing49, 0, 75, RateOf(75), 40, 3, 80.0f, true, 0.0f},
        {EvSwing51, 0, 75, RateOf(75), 40, 3, 80.0f, true, 0.0f},
        {EvFlameThrowerStart, 0, 84, RateOf(84), 70, 3, 60.0f, false, 4.0f},
        {EvBulletHitPed, 0, 169, RateOf(169), 90, 7, 30.0f, false, 0.0f},
        {EvPedSplash, 0, 323, 20000, 70, 1, 40.0f, true, 0.0f},
    };
    for (const Case& c : cases) {
        ped->lastContactSurface = c.surface;
        const std::vector<SampleRequest> made = Sounds(ped, {c.event});
        const std::vector<SampleRequest> direct = Direct(made);
        ASSERT_EQ(direct.size(), 1u) << c.event;
        const SampleRequest& sound = direct[0];
        EXPECT_EQ(sound.sampleId, c.sample) << c.event;
        EXPECT_EQ(sound.frequency, c.frequency) << c.event;
        EXPECT_EQ(sound.emittingVolume, c.volume) << c.event;
        EXPECT_EQ(sound.priority, c.priority) << c.event;
        EXPECT_FLOAT_EQ(sound.maxDistance, c.range) << c.event;
        EXPECT_FLOAT_EQ(sound.dopplerFactor, c.doppler) << c.event;
        EXPECT_EQ(HasEcho(made), c.echoes) << c.event;
        EXPECT_EQ(sound.retrigger, 1) << c.event;
        EXPECT_EQ(sound.reverb, 1) << c.event;
        // Landings have a fixed counter. The other sounds take the next value of a running
        // counter, so its exact value depends on what sounded before and only its range can be
        // checked.
        if (c.event == EvLand1 || c.event == EvLand2) {
            EXPECT_EQ(sound.counter, 1u);
        } else {
            EXPECT_TRUE(sound.counter >= 21 && sound.counter <= 60) << c.event << " " << sound.counter;
        }
        // Heard only within its range.
        ped->matrix.SetTranslate(c.range, 0.0f, 0.0f);
        // The ped stands at exactly the range, which no longer counts as within it. It is put back
        // to 1 afterwards for the next case.
        EXPECT_TRUE(Sounds(ped, {c.event}).empty()) << c.event;
        ped->matrix.SetTranslate(1.0f, 0.0f, 0.0f);
    }
}

TEST_F(PedSoundsTest, TheRunningCounterGoesFrom21To60AndBack)
{
    CPed* ped = Ped(20, CVector(1.0f, 0.0f, 0.0f));
    std::vector<uint32_t> counters;
    // The counter has 40 values, so 42 sounds pass its end at least once wherever it stands at the
    // start.
    for (int i = 0; i < 42; ++i)
        for (const SampleRequest& request : Direct(Sounds(ped, {EvBulletHitPed})))
            counters.push_back(request.counter);
    ASSERT_EQ(counters.size(), 42u);
    // The start is not known, as the counter runs on from earlier sounds, so the sequence is
    // checked relative to it. If it begins at 59, the values are 59, 60, 21, 22 and so on.
    const uint32_t first = counters[0];
    for (size_t i = 0; i < counters.size(); ++i)
        EXPECT_EQ(counters[i], 21 + (first - 21 + i) % 40) << i;
}

TEST_F(PedSoundsTest, WeaponFireAndReloadingSoundByTheWeaponInUse)
{
    CPed* ped = Ped(20, CVector(1.0f, 0.0f, 0.0f));
    // The reload samples are shared: the Uzi and the M16 use 90 and the shotgun and the AK47 use
    // 89. The frequency tells the weapons apart, 39243 for the Uzi against the plain 22140 for the
    // M16.
    struct Case
    {
        eWeaponType weapon;
        uint32_t shot;  // kNone: silent
        float range;
        uint8_t volume;
        uint32_t priority;
        uint32_t reload;  // kNone: silent
        uint32_t reloadFrequency;
    };
    const Case cases[] = {
        {WEAPONTYPE_COLT45, 67, 50.0f, 90, 3, 88, RateOf(88)},
        {WEAPONTYPE_UZI, 73, 80.0f, 70, 3, 90, 39243},
        {WEAPONTYPE_SHOTGUN, 86, 60.0f, 100, 3, 89, 30290},
        {WEAPONTYPE_AK47, 71, 80.0f, 70, 3, 89, RateOf(89)},
        {WEAPONTYPE_M16, 69, 80.0f, 70, 3, 90, RateOf(90)},
        {WEAPONTYPE_SNIPERRIFLE, 77, 60.0f, 110, 3, 92, RateOf(92)},
        {WEAPONTYPE_ROCKETLAUNCHER, 79, 90.0f, 80, 1, 91, RateOf(91)},
        {WEAPONTYPE_UNARMED, kNone, 0.0f, 0, 0, kNone, 0},
        {WEAPONTYPE_BASEBALLBAT, kNone, 0.0f, 0, 0, kNone, 0},
        {WEAPONTYPE_GRENADE, kNone, 0.0f, 0, 0, kNone, 0},
        {WEAPONTYPE_DETONATOR, kNone, 0.0f, 0, 0, kNone, 0},
        {WEAPONTYPE_FLAMETHROWER, 82, 60.0f, 90, 3, kNone, 0},
    };
    ped->m_nCurrentWeaponSlot = 0;
    for (const Case& c : cases) {
        ped->m_aWeapons[0].type = c.weapon;
        // The shot and the reload are asked for in separate frames, so the requests of one cannot
        // be mistaken for those of the other.
        const std::vector<SampleRequest> shots = Sounds(ped, {EvWeaponShot});
        const std::vector<SampleRequest> reloads = Sounds(ped, {EvWeaponReload});
        if (c.shot == kNone) {
            EXPECT_TRUE(shots.empty()) << c.weapon;
        } else {
            const std::vector<SampleRequest> direct = Direct(shots);
            ASSERT_EQ(direct.size(), 1u) << c.weapon;
            const SampleRequest& shot = direct[0];
            EXPECT_EQ(shot.sampleId, c.shot) << c.weapon;
            EXPECT_FLOAT_EQ(shot.maxDistance, c.range) << c.weapon;
            EXPECT_EQ(shot.emittingVolume, c.volume) << c.weapon;
            EXPECT_EQ(shot.priority, c.priority) << c.weapon;
            EXPECT_EQ(shot.is2D, 0);
            // The flamethrower is a loop with a counter of its own, 9, which stays the same from
            // frame to frame. The shots below play once and leave an echo.
            if (c.weapon == WEAPONTYPE_FLAMETHROWER) {
                EXPECT_EQ(shot.counter, 9u);
                // The index of the ped's audio entity shifts the pitch, so several flames do not
                // sound identical. An entity with index 3 is 30 above the sample's rate, and the
                // mask keeps the shift below 2048.
                EXPECT_EQ(shot.frequency, RateOf(82) + ((uint32_t(ped->audioEntity) * 10) & 2047));
                EXPECT_EQ(shot.loopCount, 0u) << "the flame goes on";
                EXPECT_EQ(shot.retrigger, 0) << "and is not started afresh each frame";
                EXPECT_FLOAT_EQ(shot.dopplerFactor, 4.0f);
                EXPECT_FALSE(HasEcho(shots)) << "a loop makes no echoes";
            } else {
                EXPECT_EQ(shot.frequency, RateOf(c.shot)) << "the random value 0: no spread";
                EXPECT_EQ(shot.loopCount, 1u);
                EXPECT_TRUE(HasEcho(shots)) << c.weapon;
            }
        }
        if (c.reload == kNone) {
            EXPECT_TRUE(reloads.empty()) << c.weapon;
        } else {
            const std::vector<SampleRequest> direct = Direct(reloads);
            ASSERT_EQ(direct.size(), 1u) << c.weapon;
            EXPECT_EQ(direct[0].sampleId, c.reload) << c.weapon;
            EXPECT_EQ(direct[0].frequency, c.reloadFrequency) << c.weapon;
            EXPECT_EQ(direct[0].emittingVolume, 75);
            EXPECT_EQ(direct[0].priority, 5u);
            EXPECT_FLOAT_EQ(direct[0].maxDistance, 30.0f);
            EXPECT_TRUE(HasEcho(reloads)) << c.weapon;
        }
    }

    // The volume's random part, and a slot outside the 13 reads as unarmed.
    ped->m_aWeapons[0].type = WEAPONTYPE_ROCKETLAUNCHER;
    // The random value 17 is added in full to the launcher's base of 80.
    const std::vector<SampleRequest> loud = Direct(Sounds(ped, {EvWeaponShot}, 17));
    ASSERT_EQ(loud.size(), 1u);
    EXPECT_EQ(loud[0].emittingVolume, 80 + 17);
    // The slots run from 0 to 12. 13 is one past the last, so no weapon may be read there,
    // although slot 0 still holds the rocket launcher.
    ped->m_nCurrentWeaponSlot = 13;
    EXPECT_TRUE(Sounds(ped, {EvWeaponShot, EvWeaponReload}).empty());
}

TEST_F(PedSoundsTest, WithReverbOffACloseShotIsAStereoPairAndAFarOneASingleSound)
{
    CPed* ped = Ped(20, CVector(5.0f, 0.0f, 0.0f));
    ped->m_nCurrentWeaponSlot = 0;
    // The switch decides how a close shot is built. With reverb on, the same shots are single
    // sounds with echoes, as in the test before.
    gAudioManager.SetReverbEnabled(false);
    struct Case
    {
        eWeaponType weapon;
        int32_t event;
        float x;  // the ped's distance
        bool pair;
        uint32_t sample;
    };
    // The limit is a fifth of the sound's own range, so it differs by weapon: 10 for the Colt, 16
    // for the Uzi and 6 for the melee swing. At the limit itself the sound is single.
    const Case cases[] = {
        {WEAPONTYPE_COLT45, EvWeaponShot, 5.0f, true, 67},    // within 0.2 of its 50
        {WEAPONTYPE_COLT45, EvWeaponShot, 10.0f, false, 67},  // at 0.2 of it
        {WEAPONTYPE_UZI, EvWeaponShot, 15.0f, true, 73},      // within 0.2 of its 80
        {WEAPONTYPE_FLAMETHROWER, EvWeaponShot, 5.0f, true, 82},
        {WEAPONTYPE_UNARMED, EvMeleeSwing, 5.0f, true, 179},  // within 0.2 of its 30
        {WEAPONTYPE_UNARMED, EvMeleeSwing, 7.0f, false, 179},
        {WEAPONTYPE_UNARMED, EvSwing50, 10.0f, true, 75},
        {WEAPONTYPE_UNARMED, EvBlow0, 1.0f, false, 181},  // a blow is no shot
    };
    for (const Case& c : cases) {
        ped->m_aWeapons[0].type = c.weapon;
        ped->matrix.SetTranslate(c.x, 0.0f, 0.0f);
        // Sounds still sets a surface at 20, so the absence of echoes below comes from the reverb
        // switch and not from open space.
        const std::vector<SampleRequest> made = Sounds(ped, {c.event});
        EXPECT_FALSE(HasEcho(made)) << "no echoes without reverb";
        if (!c.pair) {
            ASSERT_EQ(made.size(), 1u) << c.weapon << " " << c.x;
            EXPECT_EQ(made[0].is2D, 0);
            EXPECT_EQ(made[0].sampleId, c.sample);
            continue;
        }
        ASSERT_EQ(made.size(), 2u) << c.weapon << " " << c.x;
        // The two halves are flat sounds at opposite ends of the pan, and the second uses the
        // sample that follows the first.
        EXPECT_EQ(made[0].is2D, 1);
        EXPECT_EQ(made[0].pan, 0);
        EXPECT_EQ(made[0].sampleId, c.sample);
        EXPECT_EQ(made[1].is2D, 1);
        EXPECT_EQ(made[1].pan, 127);
        EXPECT_EQ(made[1].sampleId, c.sample + 1);
        // The loop keeps two fixed counters, so both halves go on from frame to frame. A single
        // shot takes two values in turn from the running counter, which goes from 60 back to 21.
        if (c.weapon == WEAPONTYPE_FLAMETHROWER) {
            EXPECT_EQ(made[0].counter, 9u);
            EXPECT_EQ(made[1].counter, 10u);
        } else {
            EXPECT_EQ(made[1].counter, made[0].counter == 60 ? 21u : made[0].counter + 1);
        }
    }
}

TEST_F(PedSoundsTest, Model33LoopsCloseByQuieterBehindClosedCarDoorsAndNotWhileDrowning)
{
    CPed* ped = Ped(33, CVector(3.0f, 0.0f, 0.0f));
    // No event is queued: the loop comes from the model itself and is requested again in each
    // frame the ped is processed.
    std::vector<SampleRequest> made = Sounds(ped, {});
    ASSERT_EQ(made.size(), 1u);
    // Refers into made, which is assigned anew further down, so it must not be used past the
    // checks that follow here.
    const SampleRequest& loop = made[0];
    EXPECT_EQ(loop.sampleId, 326u);
    EXPECT_EQ(loop.counter, 64u);
    EXPECT_EQ(loop.frequency, RateOf(326));
    EXPECT_EQ(loop.emittingVolume, 42);
    // The ped stands 3 away within a range of 7, so the volume is what is left of 42 at that
    // distance.
    EXPECT_EQ(loop.volume, gAudioManager.ComputeVolume(42, 7.0f, 3.0f));
    EXPECT_EQ(loop.loopCount, 0u);
    EXPECT_EQ(loop.priority, 5u);
    EXPECT_EQ(loop.releaseFrames, 5u);
    EXPECT_FLOAT_EQ(loop.maxDistance, 7.0f);
    EXPECT_FLOAT_EQ(loop.dopplerFactor, 4.0f);
    EXPECT_EQ(loop.reverb, 1);

    // With its events after it.
    made = Sounds(ped, {EvBulletHitPed});
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(made[0].sampleId, 326u);
    EXPECT_EQ(made[1].sampleId, 169u);

    // In a car with its four doors closed; in a vehicle whose doors are not closed.
    CCar* car = new CCar(90, VEHICLE_CREATION_MISSION);
    mMade.push_back(car);
    // The quieter volume needs all three of these: a vehicle, the flag for being in it, and the
    // driving state. The state is taken away again further down to show that it counts.
    ped->m_pVehicle = car;
    ped->m_bInVehicle = 1;
    ped->m_nPedState = PED_DRIVING;
    made = Sounds(ped, {});
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0].emittingVolume, 10);
    // A plain vehicle does not report its doors as closed, so the ped is heard at the full 42 even
    // though it is still inside and driving.
    CVehicle* open = new CVehicle(VEHICLE_CREATION_MISSION);
    mMade.push_back(open);
    ped->m_pVehicle = open;
    made = Sounds(ped, {});
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0].emittingVolume, 42);
    ped->m_pVehicle = car;
    ped->m_nPedState = PED_IDLE;  // getting out: the doors no longer matter
    made = Sounds(ped, {});
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0].emittingVolume, 42);
    ped->m_pVehicle = nullptr;
    ped->m_bInVehicle = 0;

    // Drowning: floating and in the water; in the water alone it still loops.
    ped->physicalFlags.isInWater = true;
    // Both flags are needed for silence. The floating flag is then dropped to show that the water
    // alone does not stop the loop.
    ped->flags.floats = true;
    EXPECT_TRUE(Sounds(ped, {}).empty());
    ped->flags.floats = false;
    EXPECT_EQ(Sounds(ped, {}).size(), 1u);
    ped->physicalFlags.isInWater = false;

    // Only within 7 (the squared distance below 49); other models have no loop.
    ped->matrix.SetTranslate(7.0f, 0.0f, 0.0f);
    EXPECT_TRUE(Sounds(ped, {}).empty());
    CPed* other = Ped(34, CVector(1.0f, 0.0f, 0.0f));
    EXPECT_TRUE(Sounds(other, {}).empty());
}

// ---- speech -------------------------------------------------------------------------------------

TEST_F(PedSoundsTest, EachModelSpeaksItsOwnLinesAndFallsBackToItsGenericVoice)
{
    // The random value picks a line by its remainder within the run. The male voice's run for
    // event 110 begins at 2872, so model 83 with the value 5 gets 2877.
    struct Case
    {
        int16_t model;
        int32_t event;
        uint32_t random;
        uint32_t sample;  // kNone: silent
    };
    // Each case speaks with a selector of its own or with a line the one before did not give,
    // so that no line is refused for being the last one given.
    const Case cases[] = {
        {1, 106, 0, 459},
        {1, 121, 3, 468},
        {2, 105, 0, 524},
        {2, 120, 1, 525},
        {3, 119, 5, 553},
        {5, 122, 11, 956},
        {7, 133, 24, 814},
        {9, 108, 0, 765},
        {10, 111, 1, 2505},
        {11, 131, 0, 2494},
        {14, 109, 0, 2980},
        {15, 111, 0, 2981},
        {24, 112, 0, 2330},
        {30, 114, 2, 1560},
        {31, 133, 0, 2001},
        {42, 108, 2, 2023},
        {43, 125, 9, 706},
        {55, 116, 9, 1227},
        {66, 132, 4, 1132},
        {80, 128, 0, kNone},
        {82, 133, 3, 2948},
        {76, 127, 6, 2089},
        {78, 127, 0, 2083},
        // the generic voices: male for M rows, female for F rows, model 0 and 83 upward male
        {7, 97, 0, 2841},
        {34, 97, 0, 2271},
        {6, 101, 0, 2857},
        {81, 117, 14, 2871},
        {35, 103, 0, 2281},
        {0, 110, 0, 2872},
        {83, 110, 5, 2877},
        {120, 103, 0, 2849},
        {36, 110, 7, 2308},
        // no line for the event anywhere
        {9, 102, 0, kNone},
        {34, 130, 0, kNone},
        {7, 53, 0, kNone},
    };
    for (const Case& c : cases) {
        // An even entity index avoids the second voice, which would shift the sample number for
        // models that have one.
        CPed* ped = PedOfParity(c.model, CVector(1.0f, 0.0f, 0.0f), false);
        EXPECT_EQ(Spoken(ped, c.event, c.random), c.sample) << c.model << " " << c.event;
    }
}

TEST_F(PedSoundsTest, ThePlayerHasItsOwnThreeRunsAndTheLinesOfTwoPolicemenWaitWhileThePlayerIsDown)
{
    CPlayerPed* player = Player();
    // The player speaks for these three events, each with lines of its own. The events in the loop
    // below give a line with other models but nothing here, so the player does not fall back to a
    // generic voice.
    EXPECT_EQ(Spoken(player, 98), 663u);
    EXPECT_EQ(Spoken(player, 99, 9), 662u);
    EXPECT_EQ(Spoken(player, 100, 5), 679u);
    for (int32_t event : {97, 101, 113, 117, 133})
        EXPECT_EQ(Spoken(player, event), kNone) << event;

    // Models 1 and 4 each have one event that depends on the player's state, 121 and 118. The peds
    // stand beside the player at a distance of 2, well within hearing.
    CPed* cop1 = PedOfParity(1, CVector(2.0f, 0.0f, 0.0f), false);
    CPed* cop4 = PedOfParity(4, CVector(2.0f, 0.0f, 0.0f), false);
    const struct
    {
        ePedState state;
        bool silent;
    } states[] = {
        {PED_IDLE, false}, {PED_DYING, true}, {PED_DEAD, true}, {PED_BEING_ARRESTED, true}, {PED_DRIVING, false}};
    uint32_t random = 0;
    for (const auto& s : states) {
        player->m_nPedState = s.state;
        // A new random value each time, so that no line is the one given last.
        random += 1;
        // The comparison works both ways: the line has to be missing in the silent states and
        // present in the others. Driving comes last, to show that the lines return.
        EXPECT_EQ(Spoken(cop1, 121, random) == kNone, s.silent) << s.state;
        EXPECT_EQ(Spoken(cop4, 118, random) == kNone, s.silent) << s.state;
        EXPECT_NE(Spoken(cop1, 106, random), kNone) << "the other line is spoken: " << s.state;
    }
}

TEST_F(PedSoundsTest, NoLineTwiceInARowExceptARunOfOneAndTheSecondVoiceAddsToTheStoredLine)
{
    // The parity of the audio entity's index decides between the two voices, so one ped of each
    // parity is made with the same model.
    CPed* even = PedOfParity(8, CVector(1.0f, 0.0f, 0.0f), false);
    CPed* odd = PedOfParity(8, CVector(1.0f, 0.0f, 0.0f), true);
    ASSERT_EQ(even->audioEntity & 1, 0);
    ASSERT_EQ(odd->audioEntity & 1, 1);
    // 113 of model 8: 2648 + 7, a second voice 13 on.
    EXPECT_EQ(Spoken(even, 113, 0), 2648u);
    // Pick 0 would be 2648 again, the line given last, so the next one is taken. Then 2649 is the
    // last line, and in the call below pick 0 gives 2648 once more.
    EXPECT_EQ(Spoken(even, 113, 0), 2649u) << "the same pick moves on to the next line";
    EXPECT_EQ(Spoken(even, 113, 0), 2648u);
    EXPECT_EQ(Spoken(even, 113, 6), 2654u);
    // Pick 6 is 2654, which was just given. The next place would lie outside the run of seven,
    // 2648 to 2654, so the first line is taken.
    EXPECT_EQ(Spoken(even, 113, 6), 2648u) << "past the run's end it wraps to its first line";
    // The odd ped shares the model's last line (2648), then speaks 13 further on.
    EXPECT_EQ(Spoken(odd, 113, 0), 2649u + 13);
    // The stored line is kept without the 13. Pick 1 is 2649, the same as the stored one, so it
    // moves on to 2650. Had 2662 been stored, 2649 would have been spoken here.
    EXPECT_EQ(Spoken(even, 113, 1), 2650u) << "the stored line was 2649, not 2662";
    // The second voice only for the model's own lines, not the generic ones.
    EXPECT_EQ(Spoken(odd, 97, 0), 2841u);
    // A line of other models is another selector's.
    CPed* other = PedOfParity(9, CVector(1.0f, 0.0f, 0.0f), false);
    // Last lines are remembered by selector, so what model 8 said has no effect on model 9.
    EXPECT_EQ(Spoken(other, 113, 0), 772u);

    // A run of one sample gives it each time.
    CModelInfoStore::AddPedModel(26)->SetName("brogan");
    CPed* single = PedOfParity(26, CVector(1.0f, 0.0f, 0.0f), false);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Spoken(single, 97, uint32_t(i)), 595u) << i;
}

TEST_F(PedSoundsTest, SpecialCharactersSpeakByTheirModelsName)
{
    // A special name is matched as a whole and without regard to case: DALIA2 is found, dali and
    // dalia3 are not. A character without a line for the event falls back to a generic voice, so
    // halvard with event 97 gives 2841.
    struct Case
    {
        const char* name;  // null: no model record in the slot
        int32_t event;
        uint32_t random;
        uint32_t sample;
    };
    // The random values keep the generic voices from being asked for the line they gave last.
    const Case cases[] = {
        {"dalia", 108, 0, 881},
        {"DALIA2", 125, 0, 868},
        {"Halvard", 108, 0, 894},
        {"halvard", 97, 0, 2841},
        {"tamsy", 135, 0, 914},
        {"tamsy", 97, 0, 2271},
        {"rok", 97, 1, 2842},
        {"rok_P", 103, 0, 2849},
        {"ida", 97, 2, 2273},
        {"bomber", 102, 0, 861},
        {"BOMBER", 97, 3, 2844},
        {"s_guard", 126, 0, 2668},
        {"s_guard", 109, 0, kNone},
        {"brogan", 126, 0, 723},
        {"nadia", 110, 0, 2301},
        {"wanda", 97, 4, 2275},
        // a name of no special character, and an empty slot: the male generic voice
        {"dali", 97, 5, 2846},
        {"dalia3", 108, 0, kNone},
        {"stranger", 101, 0, 2857},
        {nullptr, 110, 0, 2872},
    };
    // The list has more names than slots, so slots 26 to 28 are used over and over under new
    // names. The same name therefore turns up in different slots, which shows that the name
    // decides and not the slot.
    int16_t slot = 26;
    for (const Case& c : cases) {
        // The four slots in turn, each with a model of its own.
        if (c.name)
            CModelInfoStore::AddPedModel(slot)->SetName(c.name);
        // Slot 29 is never given a model, so it serves the case without a record.
        const int16_t model = c.name ? slot : 29;
        CPed* ped = PedOfParity(model, CVector(1.0f, 0.0f, 0.0f), false);
        EXPECT_EQ(Spoken(ped, c.event, c.random), c.sample) << (c.name ? c.name : "(none)") << " " << c.event;
        slot = int16_t(slot == 28 ? 26 : slot + 1);
    }
}

TEST_F(PedSoundsTest, LinesSpokenWithoutAPed)
{
    const CVector at(30.0f, 0.0f, 0.0f);
    PedSoundParams params;
    // The ped is here only to provide a valid audio entity. No ped is set in the parameters, which
    // is the condition under test.
    params.entity = Ped(20, at)->audioEntity;
    params.position = at;
    params.squaredDistance = gAudioManager.GetDistanceSquared(at);
    // Calls the speech code directly, past the ped processor, and reads the new record in the same
    // way as Comment does.
    auto speak = [&](int32_t event, uint32_t random) -> uint32_t {
        CGameAudio::RunFrame();
        SetRandom(random);
        const PedCommentQueue& queue = gAudioManager.comments;
        const uint8_t before = queue.counts[queue.activeBuffer];
        // Works on a copy, because processing writes the worked-out distance into the parameters,
        // and a later call at another position would reuse it.
        PedSoundParams run = params;
        gAudioManager.ProcessPedSpeech(run, event);
        if (queue.counts[queue.activeBuffer] == before)
            return kNone;
        return uint32_t(queue.records[queue.activeBuffer][before].sampleId);
    };
    EXPECT_EQ(speak(136, 3), 2860u);
    // The run begins at 2857 and has 15 lines, so the random value 16 gives the second one. In the
    // same way 107 has 29 lines from 566 on, and the value 30 gives 567.
    EXPECT_EQ(speak(138, 16), 2858u);
    EXPECT_EQ(speak(137, 12), 2291u);
    EXPECT_EQ(speak(107, 30), 567u);
    // The same event gives a line when a ped is processed, so the silence comes from the missing
    // ped and not from a missing line.
    EXPECT_EQ(speak(101, 0), kNone) << "a ped's comment needs a ped";
    EXPECT_EQ(speak(96, 0), kNone);

    // 134 at most once in 500 ms of game time.
    EXPECT_EQ(speak(134, 6), 996u);
    // At 499 ms the line is still held back, and one more makes 500, which is enough. The value 5
    // below gives a line other than the 996 spoken before, so repetition plays no part.
    CTimer::timeInMilliseconds += 499;
    EXPECT_EQ(speak(134, 6), kNone);
    CTimer::timeInMilliseconds += 1;
    EXPECT_EQ(speak(134, 5), 995u);

    // 136..138 within 50, 107 within 400.
    params.position = CVector(50.0f, 0.0f, 0.0f);
    // The squared distance is passed in along with the position, so the two have to be changed
    // together.
    params.squaredDistance = 2500.0f;
    EXPECT_EQ(speak(136, 0), kNone);
    // Far outside the 50 of the other lines but within the 400 of 107. The last check stands at
    // exactly 400, which is already too far.
    params.position = CVector(300.0f, 0.0f, 0.0f);
    params.squaredDistance = 300.0f * 300.0f;
    EXPECT_NE(speak(107, 0), kNone);
    params.position = CVector(400.0f, 0.0f, 0.0f);
    params.squaredDistance = 400.0f * 400.0f;
    EXPECT_EQ(speak(107, 0), kNone);
}

TEST_F(PedSoundsTest, AVehiclesLineHeardAt200IsPlayedWithTheRangeItWasHeardIn)
{
    const CVector at(200.0f, 0.0f, 0.0f);
    CPed* speaker = Ped(20, CVector(1.0f, 0.0f, 0.0f));  // only for its audio entity
    PedSoundParams params;
    params.entity = speaker->audioEntity;
    params.position = at;
    params.squaredDistance = gAudioManager.GetDistanceSquared(at);
    // Both ends of the run are tried, because the range of 400 has to hold for all of this event's
    // lines and the played request is made later from the sample number alone.
    for (uint32_t random : {0u, 25u}) {  // the first line, and one past 568
        CGameAudio::RunFrame();
        SetRandom(random);
        gAudioManager.ProcessPedSpeech(params, 107);
        const PedCommentQueue& queue = gAudioManager.comments;
        ASSERT_EQ(queue.counts[queue.activeBuffer], 1) << random;
        const PedCommentRecord& record = queue.records[queue.activeBuffer][queue.order[queue.activeBuffer][0]];
        EXPECT_EQ(record.sampleId, int32_t(566 + random));
        // The record already holds the volume at 200 within a range of 400. The service has to
        // pass on that same range, or a line heard here would count as out of range when it is
        // played.
        EXPECT_EQ(record.volume, gAudioManager.ComputeVolume(127, 400.0f, 200.0f));
        EXPECT_FLOAT_EQ(record.distance, 200.0f);
        // The parameters are reused without a copy here, so the mark that the distance is known is
        // cleared for the next round.
        params.distanceDone = false;
        // The comment was added after the frame had run, so it takes another frame for the service
        // to play it.
        CGameAudio::RunFrame();
        const SampleRequest* played = PlayedComment();
        ASSERT_NE(played, nullptr) << random;
        EXPECT_EQ(played->sampleId, 566 + random);
        EXPECT_FLOAT_EQ(played->maxDistance, 400.0f);
        EXPECT_EQ(played->emittingVolume, 127) << "well inside its range: no fade at the edge";
    }
}

TEST_F(PedSoundsTest, ASpeakerBehindABuildingIsHeardAt31InsteadOf127BeforeTheDistance)
{
    // The ped stands at y 20 and the camera at the origin, so the wall built later at y 9 to 11
    // lies across the line between them.
    CPed* ped = PedOfParity(7, CVector(0.0f, 20.0f, 1.0f), false);
    const PedCommentRecord* heard = Comment(ped, 113);
    ASSERT_NE(heard, nullptr);
    // Copied, because the next comment may be written into the same slot, and the two volumes are
    // compared further down.
    const PedCommentRecord clear = *heard;
    EXPECT_EQ(clear.volume, gAudioManager.ComputeVolume(127, 50.0f, clear.distance));
    // A difference in height counts for a fifth: 1 unit up becomes 0.2, whose square is 0.04,
    // added to the 400 from 20 units along y.
    EXPECT_FLOAT_EQ(clear.distance, std::sqrt(400.0f + 0.04f));
    EXPECT_EQ(clear.framesLeft, kCommentFrames);
    EXPECT_EQ(clear.entity, ped->audioEntity);

    BuildWall();
    // The random value 3 picks another line, so the result does not depend on the rule about
    // repeated lines.
    const PedCommentRecord* behind = Comment(ped, 113, 3);
    ASSERT_NE(behind, nullptr);
    // The building lowers the volume to 31 before the distance is applied, so both effects add up.
    EXPECT_EQ(behind->volume, gAudioManager.ComputeVolume(31, 50.0f, behind->distance));
    EXPECT_LT(behind->volume, clear.volume);
    // The special lines are never muffled.
    const PedCommentRecord* special = Comment(ped, 162);
    ASSERT_NE(special, nullptr);
    EXPECT_EQ(special->sampleId, 3030);
    EXPECT_EQ(special->volume, gAudioManager.ComputeVolume(127, 50.0f, special->distance));
    // Past 50 nothing is said.
    ped->matrix.SetTranslate(0.0f, 50.0f, 1.0f);
    EXPECT_EQ(Comment(ped, 113), nullptr);
}

// ---- the comment queue --------------------------------------------------------------------------

TEST_F(PedSoundsTest, ATwentyFirstCommentTakesTheQuietestPlaceOnlyWhenAtLeastAsLoud)
{
    const PedCommentQueue& queue = gAudioManager.comments;
    const int32_t b = queue.activeBuffer;
    // 7 and 20 have no common factor, so the twenty comments get twenty different volumes from 100
    // to 119 in a mixed order. Entity 0 gets 100, the quietest, and entity 10 gets 110.
    for (int32_t i = 0; i < kCommentQueueSlots; ++i)
        gAudioManager.AddComment(Record(i, 1000 + i, uint8_t(100 + (i * 7) % 20)));
    ASSERT_EQ(queue.counts[b], kCommentQueueSlots);
    // Goes through the order list, since the records stay where they were written and only the
    // list is sorted.
    auto volumeAt = [&](int32_t place) { return queue.records[b][queue.order[b][place]].volume; };
    for (int32_t place = 0; place < kCommentQueueSlots; ++place)
        EXPECT_EQ(volumeAt(place), 119 - place) << "loudest first";

    // With 99 it is below the quietest of the full queue, so entity 0 keeps the last place.
    gAudioManager.AddComment(Record(50, 2000, 99));
    EXPECT_EQ(queue.records[b][queue.order[b][19]].entity, 0) << "a quieter one is refused";
    gAudioManager.AddComment(Record(51, 2001, 100));
    EXPECT_EQ(queue.records[b][queue.order[b][19]].entity, 51) << "an equally loud one takes the place";
    // It pushes out entity 51, now the quietest, and is sorted in behind the other 110 at place 9.
    // The places after it move down by one, so 101 is now the last.
    gAudioManager.AddComment(Record(52, 2002, 110));
    EXPECT_EQ(queue.records[b][queue.order[b][10]].entity, 52) << "after the 110 that came first";
    EXPECT_EQ(volumeAt(9), 110);
    EXPECT_EQ(volumeAt(19), 101);
    EXPECT_EQ(queue.counts[b], kCommentQueueSlots);

    // A sample outside the speech samples is refused, with a trace.
    test::TraceCapture traces;
    // 458 and 3032 lie just outside the two ends of the speech samples, as 459 and 3031 are both
    // spoken in other tests. At 127 either one would have taken the first place, so the 119 still
    // there shows that they were refused.
    gAudioManager.AddComment(Record(53, 458, 127));
    gAudioManager.AddComment(Record(53, 3032, 127));
    EXPECT_EQ(volumeAt(0), 119);
    EXPECT_TRUE(traces.HasTrace("comment sample 458 is no speech sample\n"));
}

TEST_F(PedSoundsTest, EquallyLoudCommentsPlayInTheOrderTheyCame)
{
    CPed* a = Ped(20, CVector(1.0f, 0.0f, 0.0f));
    CPed* b = Ped(20, CVector(1.0f, 0.0f, 0.0f));
    CPed* c = Ped(20, CVector(1.0f, 0.0f, 0.0f));
    // The first three have the same volume, so only their arrival can order them. The fourth is
    // quieter by one and has to come last.
    gAudioManager.AddComment(Record(a->audioEntity, 1000, 80));
    gAudioManager.AddComment(Record(b->audioEntity, 1001, 80));
    gAudioManager.AddComment(Record(c->audioEntity, 1002, 80));
    gAudioManager.AddComment(Record(c->audioEntity, 1003, 79));
    std::vector<int32_t> played;
    // One comment is played per frame. The fifth frame finds the queue empty and adds nothing to
    // the list.
    for (int i = 0; i < 5; ++i) {
        CGameAudio::RunFrame();
        if (const SampleRequest* request = PlayedComment())
            played.push_back(int32_t(request->sampleId));
    }
    EXPECT_EQ(played, (std::vector<int32_t>{1000, 1001, 1002, 1003}));
}

TEST_F(PedSoundsTest, ACommentWaitsTenFramesBehindLouderOnesAndIsThenDropped)
{
    CPed* quiet = Ped(20, CVector(1.0f, 0.0f, 0.0f));
    CPed* loud = Ped(20, CVector(1.0f, 0.0f, 0.0f));
    // Looks for the quiet ped's entity among the comments still waiting in the active buffer,
    // which is read anew at each call because it changes with the frames.
    auto waiting = [&]() {
        const PedCommentQueue& queue = gAudioManager.comments;
        const int32_t b = queue.activeBuffer;
        for (int32_t i = 0; i < queue.counts[b]; ++i)
            if (queue.records[b][queue.order[b][i]].entity == quiet->audioEntity)
                return true;
        return false;
    };
    // Louder ones each frame for 11 frames: the quiet one waits for 10, never plays.
    gAudioManager.AddComment(Record(quiet->audioEntity, 1500, 10));
    // A new louder comment is added before each frame, so the quiet one is passed over each time.
    // It is still there after the frames 0 to 9 and gone after frame 10.
    for (int frame = 0; frame <= 10; ++frame) {
        gAudioManager.AddComment(Record(loud->audioEntity, 1600 + frame, 100));
        CGameAudio::RunFrame();
        ASSERT_NE(PlayedComment(), nullptr);
        EXPECT_EQ(PlayedComment()->entity, loud->audioEntity) << frame;
        EXPECT_EQ(waiting(), frame < 10) << frame;
    }
    CGameAudio::RunFrame();
    EXPECT_EQ(PlayedComment(), nullptr) << "dropped";

    // With louder ones for 10 frames it still plays in the eleventh.
    gAudioManager.AddComment(Record(quiet->audioEntity, 1500, 10));
    // One louder comment fewer than before: after ten frames of waiting the quiet one has not been
    // dropped yet, and the next frame has nothing louder to play.
    for (int frame = 0; frame < 10; ++frame) {
        gAudioManager.AddComment(Record(loud->audioEntity, 1700 + frame, 100));
        CGameAudio::RunFrame();
    }
    CGameAudio::RunFrame();
    ASSERT_NE(PlayedComment(), nullptr);
    EXPECT_EQ(PlayedComment()->sampleId, 1500u);
}

TEST_F(PedSoundsTest, ACommentIsLoadedAndPlayedInOneFrameAndLostWhenTheLoadIsRefused)
{
    CPed* ped = Ped(20, CVector(3.0f, 0.0f, 0.0f));
    // The sample must not be loaded yet, or the test would not show that the load happens in the
    // frame that plays it.
    ASSERT_FALSE(gSampleManager.IsRecentComment(1234));
    PedCommentRecord record = Record(ped->audioEntity, 1234, 90);
    record.position = CVector(3.0f, 0.0f, 0.0f);
    record.distance = 3.0f;
    gAudioManager.AddComment(record);
    CGameAudio::RunFrame();
    EXPECT_TRUE(gSampleManager.IsRecentComment(1234));
    const SampleRequest* played = PlayedComment();
    ASSERT_NE(played, nullptr);
    EXPECT_EQ(played->entity, ped->audioEntity);
    EXPECT_EQ(played->counter, 0u);
    EXPECT_EQ(played->priority, 3u);
    // The volume comes straight from the record, while the emitted volume is the fixed 127 of
    // speech and does not follow the 90.
    EXPECT_EQ(played->volume, 90);
    EXPECT_EQ(played->emittingVolume, 127);
    EXPECT_FLOAT_EQ(played->maxDistance, 50.0f);
    EXPECT_FLOAT_EQ(played->dopplerFactor, 3.0f);
    EXPECT_EQ(played->loopCount, 1u);
    // The pitch varies at random by up to 749 in either direction, so only the limits can be
    // checked.
    EXPECT_GE(played->frequency, RateOf(1234) - 749);
    EXPECT_LE(played->frequency, RateOf(1234) + 749);
    // The request may be given any of the channels, so the one that carries the sample is looked
    // for.
    int32_t channel = -1;
    for (int32_t c = 0; c < gAudioManager.channelCount; ++c)
        if (gAudioManager.channelRecords[c].sampleId == 1234)
            channel = c;
    ASSERT_GE(channel, 0);
    EXPECT_TRUE(gSampleManager.IsChannelPlaying(channel)) << "bound to the sample loaded in the same frame";
    EXPECT_EQ(gAudioManager.comments.counts[gAudioManager.comments.activeBuffer], 0) << "played, not kept";

    // In a cutscene nothing is loaded: the request cannot bind and the comment is gone.
    CGameAudio::SetMusicMode(2);
    gAudioManager.AddComment(Record(ped->audioEntity, 1300, 90));
    CGameAudio::RunFrame();
    EXPECT_FALSE(gSampleManager.IsRecentComment(1300));
    ASSERT_NE(PlayedComment(), nullptr);
    for (int32_t c = 0; c < gAudioManager.channelCount; ++c)
        if (gAudioManager.channelRecords[c].sampleId == 1300) {
            EXPECT_FALSE(gSampleManager.IsChannelPlaying(c));
        }
    EXPECT_EQ(gAudioManager.comments.counts[gAudioManager.comments.activeBuffer], 0);
    CGameAudio::SetMusicMode(1);
    // Back in the game mode, where loading works again, the lost comment must not come back.
    CGameAudio::RunFrame();
    EXPECT_EQ(PlayedComment(), nullptr) << "not tried again";
}

TEST_F(PedSoundsTest, TheServiceHalvesThePitchInSlowMotionKeepsTheSpecialLinesDryAndRestsWhilePaused)
{
    CPed* ped = Ped(20, CVector(1.0f, 0.0f, 0.0f));
    CTimer::timeScale = 0.5f;
    gAudioManager.AddComment(Record(ped->audioEntity, 2000, 90));
    CGameAudio::RunFrame();
    const SampleRequest* slow = PlayedComment();
    ASSERT_NE(slow, nullptr);
    // Half speed halves the pitch after the random part has been added, so the limits are halved
    // too. For sample 2000, with its rate of 24050, that is 11650 to 12399.
    EXPECT_GE(slow->frequency, (RateOf(2000) - 749) / 2);
    EXPECT_LE(slow->frequency, (RateOf(2000) + 749) / 2);
    EXPECT_EQ(slow->reverb, 1);
    CTimer::timeScale = 1.0f;

    // 3029..3031 without reverb or echoes; other lines with echoes off the walls near by.
    for (int32_t sample : {3031, 2500}) {
        gAudioManager.AddComment(Record(ped->audioEntity, sample, 90));
        for (float& distance : gAudioManager.probeDistances)
            distance = 20.0f;  // the frame probes again in one direction at most
        CGameAudio::RunFrame();
        const SampleRequest* played = PlayedComment();
        ASSERT_NE(played, nullptr);
        EXPECT_EQ(played->reverb, sample == 3031 ? 0 : 1);
        bool echo = false;
        const int32_t q = gAudioManager.queueIndex;
        for (int32_t i = 0; i < gAudioManager.queueCounts[q]; ++i) {
            const SampleRequest& request = gAudioManager.requestQueues[q][i];
            // An echo of the comment has the same sample in bank 1 with a raised counter. The
            // sample is compared so that leftovers of another line do not count.
            echo = echo ||
                   (request.bank == 1 && request.counter >= kEchoCounterStep && request.sampleId == uint32_t(sample));
        }
        EXPECT_EQ(echo, sample != 3031) << sample;
    }

    // Paused, the queue waits.
    gAudioManager.AddComment(Record(ped->audioEntity, 2100, 90));
    CTimer::userPause = true;
    // Two frames pass during the pause. A service that kept running would have played the comment
    // in the first of them.
    CGameAudio::RunFrame();
    CGameAudio::RunFrame();
    EXPECT_EQ(gAudioManager.comments.counts[gAudioManager.comments.activeBuffer], 1);
    CTimer::userPause = false;
    CGameAudio::RunFrame();
    ASSERT_NE(PlayedComment(), nullptr);
    EXPECT_EQ(PlayedComment()->sampleId, 2100u);
}

TEST_F(PedSoundsTest, AClockRestartSetsThePedsCommentClocks)
{
    CPed* ped = Ped(20, CVector(1.0f, 0.0f, 0.0f));
    CPed* quiet = Ped(20, CVector(1.0f, 0.0f, 0.0f));
    gAudioManager.SetEntityActive(quiet->audioEntity, false);
    // An arbitrary value that the restart would overwrite, so finding it unchanged shows that the
    // inactive ped was left out.
    quiet->m_nCommentTime = 7;
    // The restart is only asked for here and reaches the peds in the next frame.
    CGameAudio::RestartClocksAt(5000);
    CGameAudio::RunFrame();
    EXPECT_EQ(ped->m_nCommentTime, 5000u);
    // The end lies up to 2999 ms after the start, so here between 5000 and 7999. The table is read
    // after the frame, while it still holds the values that frame used.
    EXPECT_EQ(ped->m_nCommentEndTime, 5000u + gAudioManager.randomTable[0] % 3000);
    EXPECT_EQ(quiet->m_nCommentTime, 7u) << "only active entities";
}

}  // namespace
