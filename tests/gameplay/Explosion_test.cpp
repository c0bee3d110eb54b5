// The explosions: each kind's radius, force, duration, event and first effects; the delayed blast;
// the Molotov's ground and water; the car kinds' fire and smoke; the coronas and lights of a
// blast; the byte counter's wrap; the full table, the unknown kind, the area test and clear; the
// audio's entity and getters. In the small world of CombatWorld on the null device.
#include <gtest/gtest.h>

#include <cmath>

#include "gameplay/CombatWorld.h"
#include "render/WaterLevels.h"
#include "support/TraceCapture.h"
#include "support/WaterLevelsWriter.h"

namespace {

using test::EventsOf;

using test::gCombat;

// The clock stands at 10000 ms when a test begins, and the expected times below build on that.
class ExplosionTest : public test::CombatWorld
{
protected:
    void TearDown() override
    {
        // Skipped where the set-up did not get as far as starting the world. The water goes before
        // the base class takes the world down.
        if (mWorldStarted)
            CWaterLevels::Shutdown();
        CombatWorld::TearDown();
    }

    // The record can still be read after its explosion has ended, when counter 0 marks it as free.
    // The index must lie within the table, since the pointer is dereferenced at once.
    static CExplosion& Record(int32_t index) { return *CExplosion::GetExplosion(index); }
    static void Update(int frames, uint32_t ms = 50)
    {
        for (int i = 0; i < frames; i++) {
            NextFrame(ms);
            CExplosion::Update();
        }
    }
    static size_t LiveParticles(ParticleType type) { return Live(type).size(); }
};

TEST_F(ExplosionTest, EachKindStartsWithItsRadiusForceDurationEventAndBlast)
{
    struct
    {
        int32_t type;
        float radius;
        float force;
        uint32_t duration;
        int32_t eventLifetime;  // of the explosion event; 0 none
    } const kinds[] = {
        {EXPLOSION_GRENADE, 9.0f, 300.0f, 750, 250},  {EXPLOSION_MOLOTOV, 6.0f, 0.0f, 3000, 0},
        {EXPLOSION_ROCKET, 10.0f, 300.0f, 750, 250},  {EXPLOSION_CAR, 9.0f, 300.0f, 4250, 1000},
        {EXPLOSION_CAR_QUICK, 9.0f, 300.0f, 4250, 1000}, {EXPLOSION_HELI, 6.0f, 300.0f, 750, 1000},
        {EXPLOSION_MINE, 10.0f, 150.0f, 750, 250},    {EXPLOSION_BARREL, 7.0f, 150.0f, 750, 250},
        {EXPLOSION_TANK_GRENADE, 10.0f, 150.0f, 750, 250}, {EXPLOSION_HELI_BOMB, 8.0f, 50.0f, 750, 250},
    };
    // 1.0 above the ground, so that an event at the centre can be told from one put on the floor,
    // as the grenade's is.
    const CVector centre(0.0f, 5.0f, 1.0f);
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.type);
        CEventList::Initialise();
        // 2 away is well within the smallest radius, 6, so the force alone decides whether the ped
        // is hurt.
        CPed* bystander = Ped(centre + CVector(2.0f, 0.0f, 0.0f));
        const int32_t shadows = PermanentShadows();
        gCombat.shakes.clear();

        ASSERT_TRUE(CExplosion::AddExplosion(nullptr, nullptr, kind.type, centre, 0));
        const CExplosion& explosion = Record(0);
        EXPECT_EQ(explosion.type, kind.type);
        EXPECT_EQ(explosion.radius, kind.radius);
        EXPECT_EQ(explosion.force, kind.force);
        EXPECT_EQ(explosion.expansionRate, 0.5f);
        EXPECT_EQ(explosion.endTime, 10000 + kind.duration);
        EXPECT_EQ(explosion.counter, 1);
        EXPECT_EQ(explosion.soundPending, 1);
        EXPECT_EQ(explosion.activateTime, 0u);
        // This is a range over the constants, so it depends on their order. The kinds in it start
        // with a burst time of now, the others with 0.
        const bool bursts = kind.type >= EXPLOSION_CAR && kind.type <= EXPLOSION_HELI;
        EXPECT_EQ(explosion.nextBurstTime, bursts ? 10000u : 0u);
        EXPECT_EQ(PermanentShadows(), shadows + 1) << "the scorch mark";

        const auto events = EventsOf(EVENT_EXPLOSION);
        if (kind.eventLifetime != 0) {
            ASSERT_EQ(events.size(), 1u);
            EXPECT_EQ(events[0].expiryTime, 10000 + kind.eventLifetime);
            // A grenade's is on the ground below it.
            EXPECT_EQ(events[0].position.z, kind.type == EXPLOSION_GRENADE ? kFloorZ : centre.z);
        } else {
            EXPECT_TRUE(events.empty());
        }
        // Only a kind with force blasts: the ped 2 away is thrown and hurt.
        EXPECT_EQ(bystander->m_fHealth < 100.0f, kind.force != 0.0f);
        ASSERT_EQ(gCombat.shakes.size(), 1u);
        EXPECT_EQ(gCombat.shakes[0].first, 0.6f);

        // The next kind must find record 0 free, no fire left by the Molotov and no bystander but
        // its own.
        CExplosion::RemoveAllInArea(centre, 1.0f);
        CFires::Init();
        Remove(bystander);
    }
}

TEST_F(ExplosionTest, AnExplosionDelayed500MsBlastsThenAndEnds500MsLater)
{
    const CVector centre(0.0f, 5.0f, 1.0f);
    CPed* bystander = Ped(centre + CVector(2.0f, 0.0f, 0.0f));
    ASSERT_TRUE(CExplosion::AddExplosion(nullptr, nullptr, EXPLOSION_ROCKET, centre, 500));
    // Takes record 1 and has no delay. It is 50 away, so its radius of 10 does not reach the ped,
    // and any harm to him comes from the delayed one.
    ASSERT_TRUE(CExplosion::AddExplosion(nullptr, nullptr, EXPLOSION_ROCKET, centre + CVector(0, 50, 0), 0));
    EXPECT_EQ(Record(0).activateTime, 10500u);
    EXPECT_EQ(Record(0).endTime, 11250u);
    EXPECT_EQ(bystander->m_fHealth, 100.0f);

    // Pending: no growth, no age, no light, until the time has passed.
    SetTime(10500);
    // At 10500 the blast is still pending, for the time must be past activateTime. 1 ms later it
    // goes off, and activateTime becomes 0.
    CExplosion::Update();
    EXPECT_EQ(Record(0).radius, 10.0f);
    EXPECT_EQ(Record(0).counter, 1);
    EXPECT_EQ(bystander->m_fHealth, 100.0f);
    SetTime(10501);
    CExplosion::Update();
    EXPECT_EQ(Record(0).activateTime, 0u);
    EXPECT_EQ(Record(0).counter, 1) << "the blast is all it does in that frame";
    EXPECT_LT(bystander->m_fHealth, 100.0f);
    // With a time step of 1 the radius grows by its rate of 0.5 in one update, from 10 to 10.5.
    CTimer::timeStep = 1.0f;
    SetTime(10600);
    CExplosion::Update();
    EXPECT_EQ(Record(0).radius, 10.5f);
    EXPECT_EQ(Record(0).counter, 2);

    // The one without delay ends at 10750, the delayed one at 11250.
    SetTime(10749);
    CExplosion::Update();
    EXPECT_NE(Record(1).counter, 0);
    SetTime(10750);
    // Unlike the activation, the end needs no extra millisecond: an explosion goes when the time
    // equals endTime.
    CExplosion::Update();
    EXPECT_EQ(Record(1).counter, 0);
    SetTime(11249);
    CExplosion::Update();
    EXPECT_NE(Record(0).counter, 0);
    SetTime(11250);
    CExplosion::Update();
    EXPECT_EQ(Record(0).counter, 0);
}

TEST_F(ExplosionTest, AMolotovNeedsGroundNotUnderShallowWaterToBurnOn)
{
    // Water over the square -100..100; the floor at 0 lies under it around the origin.
    struct
    {
        // Levels 4.0 and 5.99 stop the fire. At 6.0 and 8.0 the water no longer counts and the
        // Molotov burns on the floor, as it does at -1, where the water lies below it.
        float water;  // level; below the floor for none over it
        bool burns;
    } const cases[] = {{-1.0f, true}, {4.0f, false}, {5.99f, false}, {6.0f, true}, {8.0f, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.water);
        test::WaterLevelsWriter water;
        water.numHeights = 1;
        water.heights[0] = c.water;
        water.Fill(-100.0f, -100.0f, 100.0f, 100.0f, 0);
        mFolder.WriteFile("DATA/waterpro.dat", water.Bytes());
        CWaterLevels::Initialise();
        const int32_t shadows = PermanentShadows();

        // The return value tells whether the explosion was kept. The scorch mark is made before
        // the ground and water are judged, so a refusal leaves it behind.
        EXPECT_EQ(CExplosion::AddExplosion(nullptr, nullptr, EXPLOSION_MOLOTOV, CVector(5, 5, 1.5f), 0), c.burns);
        EXPECT_EQ(LiveExplosions(), c.burns ? 1 : 0);
        EXPECT_EQ(PermanentShadows(), shadows + 1) << "the scorch mark stays";
        EXPECT_EQ(Burning(), c.burns ? 1 : 0);
        if (c.burns) {
            const CFire& fire = CFires::fires[0];
            EXPECT_EQ(fire.position.z, kFloorZ);
            EXPECT_EQ(fire.strength, 1.8f);
            EXPECT_EQ(fire.starterFlag, 0);
        }
        EXPECT_EQ(Record(0).creator, nullptr);
        CExplosion::RemoveAllInArea(CVector(5, 5, 1.5f), 1.0f);
        CFires::Init();
        CWaterLevels::Shutdown();
    }
    // Off the floor there is no ground below.
    EXPECT_FALSE(CExplosion::AddExplosion(nullptr, nullptr, EXPLOSION_MOLOTOV, CVector(50, 50, 1.5f), 0));
    EXPECT_EQ(LiveExplosions(), 0);
}

TEST_F(ExplosionTest, AMolotovSetsPedsNearItAlightAndSpreadsARingOfFire)
{
    // About 3 and 7 from the centre, on either side of the Molotov's starting radius of 6. The
    // thrower is about 11 away, out of reach of his own fire.
    CPed* near = Ped(CVector(3.0f, 5.0f, 0.0f));
    CPed* far = Ped(CVector(7.0f, 5.0f, 0.0f));
    CPed* thrower = Ped(CVector(-5.0f, -5.0f, 0.0f));
    ASSERT_TRUE(CExplosion::AddExplosion(nullptr, thrower, EXPLOSION_MOLOTOV, CVector(0.0f, 5.0f, 0.5f), 0));
    CFires::Init();  // the ground's fire left out
    // The ring grows by 0.55 a frame, five flames for each whole unit of its radius (rounded).
    const size_t flames[] = {5, 5, 10, 10, 15, 15, 20, 20, 25, 0, 0};
    // The ring's radius runs 0.55, 1.1, 1.65, 2.2 and on to 4.95 in the ninth frame, rounded to 1,
    // 1, 2, 2 and on to 5. Five times that gives the 5, 5, 10, 10 and on to 25 above. The tenth
    // frame would reach 5.5 and adds none.
    size_t total = 0;
    for (size_t frame = 0; frame < std::size(flames); frame++) {
        // Steps of 1 ms keep the flames made so far alive, so the live count equals the running
        // sum.
        Update(1, 1);
        total += flames[frame];
        EXPECT_EQ(LiveParticles(33), total) << frame;
    }
    EXPECT_NEAR(Record(0).groundZ, kFloorZ, 1e-5f);
    EXPECT_NE(near->m_pFire, nullptr);
    EXPECT_EQ(near->m_nPedState, PED_ON_FIRE);
    ASSERT_NE(near->m_pFire, nullptr);
    EXPECT_EQ(near->m_pFire->creator, thrower);
    EXPECT_EQ(far->m_pFire, nullptr);
}

TEST_F(ExplosionTest, ACarBurnsForItsFirst750MsAndSmokesForTheLast3500)
{
    CTimer::timeStep = 1.0f;
    CTimer::frameCounter = 1;  // the smoke's odd counters fall on the even frames smoke is made in
    CCar* car = Car(CVector(0.0f, 10.0f, 0.0f));
    ASSERT_TRUE(CExplosion::AddExplosion(car, nullptr, EXPLOSION_CAR, CVector(0.0f, 10.0f, 0.5f), 0));
    const auto events = EventsOf(EVENT_EXPLOSION);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].entityKind, EVENT_ENTITY_VEHICLE);
    EXPECT_EQ(events[0].expiryTime, 11000);

    int litFrames = 0;
    size_t smoke = 0;
    for (uint32_t now = 10050; now <= 14200; now += 50) {
        NextFrame(50);
        CExplosion::Update();
        const bool burning = now <= 10750;
        // Lights are there on odd frames only. The burning time has 15 updates, 10050 to 10750,
        // with frame counters 2 to 16, and the odd ones among them are the 7 counted below.
        if (CPointLights::numLights != 0) {
            EXPECT_TRUE(burning) << now;
            EXPECT_EQ(CPointLights::lights[0].radius, 15.0f);
            EXPECT_EQ(CPointLights::lights[0].green, 0.0f);
            litFrames++;
        }
        if (burning) {
            EXPECT_EQ(LiveParticles(49), 0u) << now;
            EXPECT_NE(Corona(CExplosion::CoronaId(0, 1)), nullptr);
        } else {
            EXPECT_GE(LiveParticles(49), smoke) << now;
            smoke = LiveParticles(49);
        }
    }
    EXPECT_EQ(litFrames, 7) << "every second frame of the first 750 ms";
    EXPECT_GT(smoke, 60u);
    // Its burst times move on by 125..252 ms.
    EXPECT_GT(Record(0).nextBurstTime, 10750u);
    EXPECT_LE(Record(0).nextBurstTime, 10750u + 252u);
    // The loop stopped at 14200; this step reaches the end time, 10000 + 4250 = 14250.
    NextFrame(50);
    CExplosion::Update();
    EXPECT_EQ(LiveExplosions(), 0) << "gone at 4250 ms";
}

TEST_F(ExplosionTest, ACarsEffectsGoToTheCentreWhenItHasNoVictimOrLostIt)
{
    const CVector centre(0.0f, 10.0f, 0.5f);
    CCar* car = Car(CVector(4.0f, 10.0f, 0.0f));
    ASSERT_TRUE(CExplosion::AddExplosion(car, nullptr, EXPLOSION_CAR, centre, 0));
    ASSERT_TRUE(CExplosion::AddExplosion(nullptr, nullptr, EXPLOSION_CAR_QUICK, centre + CVector(0, 20, 0), 0));
    // Deleting the car must set the victim to null, or the effects would follow a pointer to freed
    // memory. From then on they use the centre.
    Remove(car);
    EXPECT_EQ(Record(0).victim, nullptr);
    EXPECT_EQ(EventsOf(EVENT_EXPLOSION).size(), 2u) << "one about the car, one at the other's centre";
    // Into the smoke: each smoke puff of the first stands at its centre or 1.0 above it.
    CTimer::timeStep = 1.0f;
    CTimer::frameCounter = 1;
    for (int i = 0; i < 20; i++)
        Update(1, 50);
    ASSERT_FALSE(Live(49).empty());
    for (const CParticle* puff : Live(49)) {
        // The two centres are 20 apart in y, so a puff within 1.0 of one belongs to that
        // explosion, and none may stand elsewhere, such as at the lost car's old height.
        const bool first = std::fabs(puff->position.y - centre.y) < 1.0f;
        const bool second = std::fabs(puff->position.y - centre.y - 20.0f) < 1.0f;
        EXPECT_TRUE(first || second) << puff->position.y;
    }
}

TEST_F(ExplosionTest, ABlastShowsItsLightOnOddFramesAndTwoCoronasThatKeepTheirIds)
{
    ASSERT_TRUE(CExplosion::AddExplosion(nullptr, nullptr, EXPLOSION_ROCKET, CVector(0, 15, 0), 0));
    ASSERT_TRUE(CExplosion::AddExplosion(nullptr, nullptr, EXPLOSION_ROCKET, CVector(0, 10, 1), 0));
    // The ids are those of record 1, to show that they differ by record as well as by corona. They
    // must stay the same from frame to frame, because the coronas are looked up by them after each
    // update.
    const uintptr_t bright = CExplosion::CoronaId(1, 0);
    const uintptr_t wide = CExplosion::CoronaId(1, 1);
    EXPECT_NE(bright, wide);
    EXPECT_NE(bright, CExplosion::CoronaId(0, 0));
    EXPECT_NE(bright, CExplosion::CoronaId(0, 1));
    CTimer::timeStep = 1.0f;
    CTimer::frameCounter = 0;
    for (int frame = 1; frame <= 4; frame++) {
        SCOPED_TRACE(frame);
        Update(1, 20);
        const bool odd = (CTimer::frameCounter & 1) != 0;
        // Each explosion gives one light on odd frames and none on even ones, when the bright
        // corona is also at about half strength: 128 and 100 for 255 and 200.
        EXPECT_EQ(CPointLights::numLights, odd ? 2 : 0);
        const CRegisteredCorona* first = Corona(bright);
        const CRegisteredCorona* second = Corona(wide);
        ASSERT_NE(first, nullptr);
        ASSERT_NE(second, nullptr);
        EXPECT_EQ(first->red, odd ? 255 : 128);
        EXPECT_EQ(first->blue, odd ? 200 : 100);
        EXPECT_EQ(first->size, 8.0f);
        EXPECT_EQ(first->farClip, 120.0f);
        EXPECT_EQ(first->flareType, 1);
        EXPECT_EQ(first->texture, CCoronas::textures[0]);
        EXPECT_EQ(second->red, 30);
        EXPECT_EQ(second->flareType, 0);
        EXPECT_EQ(second->texture, CCoronas::textures[1]);
        EXPECT_EQ(second->size, 10.0f + 0.5f * static_cast<float>(frame)) << "as wide as the radius";
    }
    // An even last frame leaves the list empty, so one more update brings an odd one with lights
    // to read.
    if (CPointLights::numLights == 0)
        Update(1, 20);
    EXPECT_EQ(CPointLights::lights[0].radius, 20.0f);
    EXPECT_EQ(CPointLights::lights[0].blue, 0.5f);
}

TEST_F(ExplosionTest, TheShellAndTheCrashThrowFireballsForFourFrames)
{
    for (int32_t type : {EXPLOSION_TANK_GRENADE, EXPLOSION_HELI_BOMB}) {
        SCOPED_TRACE(type);
        ASSERT_TRUE(CExplosion::AddExplosion(nullptr, nullptr, type, CVector(0, 10, 1), 0));
        const size_t balls[] = {10, 10, 20, 30, 0, 0};
        // Starts from whatever AddExplosion itself has made, so that the sums cover the updates
        // alone: 10 + 10 + 20 + 30 = 70 balls in four frames, then none.
        size_t total = LiveParticles(34);
        for (size_t frame = 0; frame < std::size(balls); frame++) {
            Update(1, 1);
            total += balls[frame];
            EXPECT_EQ(LiveParticles(34), total) << frame;
        }
        CExplosion::RemoveAllInArea(CVector(0, 10, 1), 1.0f);
        CParticle::RemoveAllOfType(34);
    }
}

TEST_F(ExplosionTest, TheByteCounterWrapsAfter255UpdatesAndFreesTheRecord)
{
    CPed* creator = Ped(CVector(5.0f, 5.0f, 0.0f));
    CCar* car = Car(CVector(0.0f, 10.0f, 0.0f));
    ASSERT_TRUE(CExplosion::AddExplosion(car, creator, EXPLOSION_CAR, CVector(0, 10, 0.5f), 0));
    // The counter starts at 1, so 254 updates bring it to 255, the most a byte holds. The next
    // wraps it to 0, the mark of a free record, so the explosion ends though its time has not
    // come.
    for (int i = 0; i < 254; i++)
        CExplosion::Update();  // the clock stands still: the end time is never reached
    EXPECT_EQ(Record(0).counter, 255);
    CExplosion::Update();
    EXPECT_EQ(Record(0).counter, 0);
    EXPECT_EQ(Record(0).creator, nullptr);
    EXPECT_EQ(Record(0).victim, nullptr);
}

TEST_F(ExplosionTest, AFullTableRefusesButLeavesTheScorchMark)
{
    for (int i = 0; i < CExplosion::kNumExplosions; i++)
        ASSERT_TRUE(CExplosion::AddExplosion(nullptr, nullptr, EXPLOSION_MINE, CVector(0, 100, 0), 0)) << i;
    // Clears the marks of the mines above. The single mark counted at the end is then that of the
    // refused explosion, made before a free record is looked for.
    CShadows::Shutdown();
    CShadows::Init();
    EXPECT_FALSE(CExplosion::AddExplosion(nullptr, nullptr, EXPLOSION_MINE, CVector(0, 100, 0), 0));
    EXPECT_EQ(PermanentShadows(), 1);
}

TEST_F(ExplosionTest, AnUnknownKindIsReportedAndBlastsNothing)
{
    test::TraceCapture traces;
    const CVector centre(0.0f, 5.0f, 1.0f);
    CPed* bystander = Ped(centre + CVector(1.0f, 0.0f, 0.0f));
    // An unknown kind gets radius 1, no force and no duration, so it ends at 10000 + 100, the
    // delay alone.
    ASSERT_TRUE(CExplosion::AddExplosion(nullptr, nullptr, 12, centre, 100));
    ASSERT_EQ(traces.Errors().size(), 1u);
    EXPECT_EQ(traces.Errors()[0], "Undefined explosion type, AddExplosion, Explosion");
    EXPECT_EQ(Record(0).radius, 1.0f);
    EXPECT_EQ(Record(0).force, 0.0f);
    EXPECT_EQ(Record(0).endTime, 10100u);
    // The updates at 10040 and 10080 find it pending. At 10120 it goes off, which is all that
    // update does, so it is still live though past its end at 10100. The fourth, at 10160, frees
    // it.
    Update(3, 40);
    EXPECT_EQ(LiveExplosions(), 1);
    Update(1, 40);
    EXPECT_EQ(LiveExplosions(), 0);
    EXPECT_EQ(bystander->m_fHealth, 100.0f);
}

TEST_F(ExplosionTest, TheAreaTestTakesTheBoundsAndTheAreaClearTheRadius)
{
    ASSERT_TRUE(CExplosion::AddExplosion(nullptr, nullptr, EXPLOSION_GRENADE, CVector(10, 20, 3), 0));
    struct
    {
        // The bounds come in pairs for x, y and z, in either order, and a point on a bound is
        // inside. The point tested is the explosion's own centre, z = 3, not the ground below it
        // where a grenade's event goes.
        int32_t type;
        float x1, x2, y1, y2, z1, z2;
        bool found;
    } const boxes[] = {
        {EXPLOSION_GRENADE, 0, 10, 0, 20, 0, 3, true},      // on the far corner
        {EXPLOSION_GRENADE, 10, 0, 20, 0, 3, 0, true},      // the same corners the other way round
        {EXPLOSION_GRENADE, 10, 11, 20, 21, 3, 4, true},    // on the near corner
        {EXPLOSION_GRENADE, 0, 9.99f, 0, 20, 0, 3, false},  // just short of it
        {EXPLOSION_ROCKET, 0, 20, 0, 40, 0, 6, false},      // another kind
    };
    for (const auto& b : boxes)
        EXPECT_EQ(CExplosion::TestForExplosionInArea(b.type, b.x1, b.x2, b.y1, b.y2, b.z1, b.z2), b.found)
            << b.x1 << " " << b.x2 << " type " << b.type;

    // The distance must be below the radius, so 0 fails even at the centre itself. The next two
    // calls measure from z = 5 down to z = 3, which is 2.0.
    CExplosion::RemoveAllInArea(CVector(10, 20, 3), 0.0f);
    EXPECT_EQ(LiveExplosions(), 1) << "radius 0 removes nothing";
    CExplosion::RemoveAllInArea(CVector(10, 20, 5), 2.0f);
    EXPECT_EQ(LiveExplosions(), 1) << "2.0 away is not closer than 2.0";
    CExplosion::RemoveAllInArea(CVector(10, 20, 5), 2.01f);
    EXPECT_EQ(LiveExplosions(), 0);
    EXPECT_FALSE(CExplosion::TestForExplosionInArea(EXPLOSION_GRENADE, 0, 20, 0, 40, 0, 6));
}

TEST_F(ExplosionTest, TheAudioHasItsEntityAndReadsTheRecordsByIndex)
{
    ASSERT_EQ(gCombat.audioEntities.size(), 1u);
    EXPECT_EQ(gCombat.audioEntities[0].type, CExplosion::kAudioEntityType);
    EXPECT_TRUE(gCombat.audioEntities[0].active);
    EXPECT_EQ(CExplosion::GetAudioEntity(), 0);

    ASSERT_TRUE(CExplosion::AddExplosion(nullptr, nullptr, EXPLOSION_HELI, CVector(1, 2, 3), 0));
    EXPECT_EQ(CExplosion::GetExplosionSoundPending(0), 1);
    EXPECT_EQ(CExplosion::GetExplosionType(0), EXPLOSION_HELI);
    EXPECT_EQ(CExplosion::GetExplosionPosition(0).y, 2.0f);
    CExplosion::ClearExplosionSoundPending(0);
    EXPECT_EQ(CExplosion::GetExplosionSoundPending(0), 0);
    // One below and one above the valid indexes: the getters answer 0 instead of reading outside
    // the table.
    for (int32_t index : {-1, CExplosion::kNumExplosions}) {
        EXPECT_EQ(CExplosion::GetExplosionSoundPending(index), 0);
        EXPECT_EQ(CExplosion::GetExplosionType(index), 0);
        CExplosion::ClearExplosionSoundPending(index);
    }

    // The helicopter's explosion is still live here, so this shows that Shutdown empties the table
    // as well as giving up the audio entity.
    CExplosion::Shutdown();
    EXPECT_TRUE(gCombat.audioEntities[0].destroyed);
    EXPECT_EQ(CExplosion::GetAudioEntity(), CExplosion::kNoAudioEntity);
    EXPECT_EQ(LiveExplosions(), 0);
}

}  // namespace
