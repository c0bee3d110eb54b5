// The particle system: what emission refuses and what it gives a new particle, the frame's update
// (life, alpha, size, colour fade, friction, gravity, animation, spin, swirl, the screen edge),
// the patterns, and the drawing as the null device receives it (blending and rasters changed only
// when a type or a frame needs it, sprites at the projected points, stretched ones); on the
// OpenGL device an additive white particle lights the pixels at its projected point.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "audio/AudioManager.h"
#include "audio/AudioScriptObject.h"
#include "audio/AudioTypes.h"
#include "camera/Camera.h"
#include "core/Matrix.h"
#include "core/Pools.h"
#include "core/Timer.h"
#include "platform/kit/Raster.h"
#include "platform/kit/RenderState.h"
#include "render/KitHelpers.h"
#include "render/ParticleFixture.h"
#include "support/AudioFixture.h"

namespace {

using test::ParticleConfigWriter;
using test::ParticleTypeColumns;

// All 68 types, plain unless given here.
ParticleConfigWriter TypeFile(const std::map<int, ParticleTypeColumns>& types = {})
{
    ParticleConfigWriter file;
    file.Comment(" types for the test");
    for (int type = 0; type < CParticleMgr::kNumTypes; ++type) {
        auto found = types.find(type);
        ParticleTypeColumns columns = found != types.end() ? found->second : ParticleTypeColumns();
        columns.name = "type" + std::to_string(type);
        file.Type(columns);
    }
    file.End();
    return file;
}

ParticleTypeColumns Columns(uint32_t flags = 0)
{
    ParticleTypeColumns columns;
    columns.flags = flags;
    return columns;
}

class ParticleTest : public test::ParticleFixture
{
protected:
    void SetUp() override { StartParticles(TypeFile()); }

    // Replaces the type file and reads it again.
    void Types(const std::map<int, ParticleTypeColumns>& types)
    {
        WriteConfig(TypeFile(types));
        Reload();
    }

    static CParticle* EmitAhead(ParticleType type, float depth = 10.0f)
    {
        return CParticle::EmitWithDefaultColour(type, CVector(0.0f, depth, 0.0f), CVector());
    }
};

// ---- emission -------------------------------------------------------------------------------------

TEST_F(ParticleTest, EmissionIsRefusedWhilePausedOnOddFramesOfHeavySmokeOutOfRangeAndWithoutGround)
{
    ParticleTypeColumns ranged = Columns();
    ranged.createRange = 10.0f;
    Types({{1, ranged},
           {2, Columns(PARTICLE_FLAG_GROUND_AT_EMISSION)},
           {3, Columns(PARTICLE_FLAG_STORED_LEVEL | PARTICLE_FLAG_STORES_LEVEL)}});
    struct
    {
        const char* what;
        ParticleType type;
        CVector point;
        uint8_t userPause, discPause;
        uint32_t frame;
        bool emitted;
    } const cases[] = {
        {"plain", 0, {0, 10, 0}, 0, 0, 0, true},
        {"user pause", 0, {0, 10, 0}, 1, 0, 0, false},
        {"disc error pause", 0, {0, 10, 0}, 0, 1, 0, false},
        {"heavy smoke, odd frame", 26, {0, 10, 0}, 0, 0, 1, false},
        {"heavy smoke, even frame", 26, {0, 10, 0}, 0, 0, 2, true},
        {"cloud smoke, odd frame", 48, {0, 10, 0}, 0, 0, 3, false},
        {"plain, odd frame", 25, {0, 10, 0}, 0, 0, 3, true},
        {"inside the create range", 1, {0, 9.9f, 0}, 0, 0, 0, true},
        {"outside the create range", 1, {0, 10.1f, 0}, 0, 0, 0, false},
        {"no ground below", 2, {0, 10, 5}, 0, 0, 0, false},
        {"no level below", 3, {0, 10, 5}, 0, 0, 0, false},
        {"type -1", -1, {0, 10, 0}, 0, 0, 0, false},
        {"type 68", 68, {0, 10, 0}, 0, 0, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CTimer::userPause = c.userPause;
        CTimer::discErrorPause = c.discPause;
        CTimer::frameCounter = c.frame;
        const int freeBefore = FreeCount();
        CParticle* particle = CParticle::EmitWithDefaultColour(c.type, c.point, CVector());
        EXPECT_EQ(particle != nullptr, c.emitted);
        EXPECT_EQ(FreeCount(), freeBefore - (c.emitted ? 1 : 0));
        if (particle) {
            EXPECT_EQ(Live(c.type).front(), particle);
        }
    }
    CTimer::userPause = 0;
    CTimer::discErrorPause = 0;
}

TEST_F(ParticleTest, WithAllThousandLiveTheNextEmissionIsRefusedAndNothingChanges)
{
    for (int i = 0; i < CParticle::kPoolSize; ++i)
        ASSERT_NE(EmitAhead(i % 20), nullptr) << i;
    EXPECT_EQ(CParticle::freeList, nullptr);
    std::vector<std::vector<CParticle*>> before;
    for (int type = 0; type < CParticleMgr::kNumTypes; ++type)
        before.push_back(Live(type));
    EXPECT_EQ(EmitAhead(3), nullptr);
    for (int type = 0; type < CParticleMgr::kNumTypes; ++type)
        EXPECT_EQ(Live(type), before[size_t(type)]) << type;

    CParticle::RemoveAllOfType(3);
    EXPECT_TRUE(Live(3).empty());
    EXPECT_EQ(FreeCount(), 50);
    CParticle::RemoveAllOfType(-1);  // no such type: nothing
    CParticle::RemoveAllOfType(68);
    EXPECT_EQ(FreeCount(), 50);
}

TEST_F(ParticleTest, ANewParticleTakesWhatTheEmitterPassesAndTheTypeTheRest)
{
    ParticleTypeColumns type = Columns();
    type.defaultSize = 0.75f;
    type.sizeChange = 0.01f;
    type.lifeSpan = 2000;
    type.intensityStart = 200;
    type.alphaStart = 180;
    type.startRed = 10, type.startGreen = 20, type.startBlue = 30;
    type.firstFrame = 2;
    type.spinSpeed = 7;
    type.colourFadeTime = 500;
    Types({{5, type}});
    CTimer::timeInMilliseconds = 1000;

    CParticle* own = CParticle::EmitWithDefaultColour(5, CVector(1, 2, 3), CVector(0.1f, 0, 0));
    ASSERT_NE(own, nullptr);
    EXPECT_FLOAT_EQ(own->size, 0.75f);
    EXPECT_FLOAT_EQ(own->sizeChange, 0.01f);
    EXPECT_EQ(own->deathTime, 3000u);
    EXPECT_EQ(own->intensity, 200);
    EXPECT_EQ(own->alpha, 180);
    EXPECT_EQ(own->colour, CRGBA(10, 20, 30, 0));
    EXPECT_EQ(own->colourFadeEnd, 1500u);
    EXPECT_EQ(own->frame, 2);
    EXPECT_EQ(std::abs(own->spinSpeed), 7);
    EXPECT_EQ(own->position, CVector(1, 2, 3));
    EXPECT_EQ(own->lastScreenPos.x, 0.0f);

    CParticle* passed = CParticle::Emit(5, CVector(), CVector(), nullptr, 1.5f, CRGBA(1, 2, 3, 4), 40, 30, 1, 100);
    ASSERT_NE(passed, nullptr);
    EXPECT_FLOAT_EQ(passed->size, 1.5f);
    EXPECT_EQ(passed->colour, CRGBA(1, 2, 3, 4));
    EXPECT_EQ(passed->colourFadeEnd, 0u);  // a passed colour does not fade
    EXPECT_EQ(passed->deathTime, 1100u);
    EXPECT_EQ(passed->frame, 1);
    EXPECT_EQ(passed->rotation, 30);
    EXPECT_EQ(std::abs(passed->spinSpeed), 40);
}

TEST_F(ParticleTest, RotationIsWrappedIntoOneTurn)
{
    const struct
    {
        int passed, stored;
    } cases[] = {{0, 0}, {359, 359}, {360, 0}, {370, 10}, {-10, 350}, {725, 5}, {-1000, 80}};
    for (const auto& c : cases) {
        CParticle* particle = CParticle::Emit(0, CVector(), CVector(), nullptr, 0.0f, CRGBA(), 0, c.passed);
        ASSERT_NE(particle, nullptr);
        EXPECT_EQ(particle->rotation, c.stored) << c.passed;
    }
}

// k runs from -v to v - 1, so a variation of 100 takes a red of 200 anywhere from 0 to 398,
// clamped to 255.
TEST_F(ParticleTest, AColourVariationOfAHundredSpansTheWholeRangeAfterClamping)
{
    ParticleTypeColumns varied = Columns();
    varied.startRed = 200, varied.startGreen = 0, varied.startBlue = 100;
    varied.colourVariation = 100;
    Types({{6, varied}});
    int lowest = 255, highest = 0;
    for (int i = 0; i < 4000; ++i) {
        CParticle* particle = EmitAhead(6);
        ASSERT_NE(particle, nullptr);
        lowest = std::min<int>(lowest, particle->colour.r);
        highest = std::max<int>(highest, particle->colour.r);
        EXPECT_EQ(particle->colour.g, 0);
        EXPECT_EQ(int(particle->colour.r) == 255, particle->colour.b >= 127) << int(particle->colour.b);
        CParticle::RemoveAllOfType(6);
    }
    EXPECT_EQ(lowest, 0);
    EXPECT_EQ(highest, 255);
}

// A spread below 0 shortens the life by up to the whole type's span: cut below the start of time
// it ends there instead of wrapping to the far end of the clock.
TEST_F(ParticleTest, TheLifeJitterNeverWrapsTheDeathTimeBelowZero)
{
    ParticleTypeColumns jittered = Columns();
    jittered.lifeSpan = 100000;
    jittered.lifeJitter = 1;
    Types({{7, jittered}});
    CTimer::timeInMilliseconds = 100;
    int cutShort = 0;
    size_t outliving = 0;
    for (int i = 0; i < 200; ++i) {
        CParticle* particle = CParticle::EmitWithDefaultColour(7, CVector(), CVector(), nullptr, 0.0f, 0, 0, 0, 10);
        ASSERT_NE(particle, nullptr);
        EXPECT_LE(particle->deathTime, 100u + 10u + 100000u);
        cutShort += particle->deathTime == 0;
        outliving += particle->deathTime >= 120;
    }
    EXPECT_GT(cutShort, 50);
    Step();  // to 120 ms
    EXPECT_EQ(Live(7).size(), outliving);
}

// ---- the update -----------------------------------------------------------------------------------

TEST_F(ParticleTest, AParticleDiesInTheFrameItsAlphaSizeOrLifeRunsOut)
{
    ParticleTypeColumns fading = Columns();
    fading.alphaStart = 20, fading.alphaStep = 10;  // 10 after the first update, 0 after the second
    ParticleTypeColumns invisible = Columns();
    invisible.alphaStart = 0;
    ParticleTypeColumns shrinking = Columns();
    shrinking.defaultSize = 0.5f, shrinking.sizeChange = -0.2f;  // 0.3, 0.1, then below 0
    ParticleTypeColumns brief = Columns();
    brief.lifeSpan = 50;  // dies once the clock is past 50 ms
    Types({{1, fading}, {2, invisible}, {3, shrinking}, {4, brief}});
    for (ParticleType type : {1, 2, 3, 4})
        ASSERT_NE(EmitAhead(type), nullptr);

    const struct
    {
        ParticleType type;
        int lastFrameAlive;
    } cases[] = {{1, 1}, {2, 0}, {3, 2}, {4, 2}};
    for (int frame = 1; frame <= 4; ++frame) {
        Step();  // 20 ms a frame
        for (const auto& c : cases)
            EXPECT_EQ(Live(c.type).size(), frame <= c.lastFrameAlive ? 1u : 0u)
                << "type " << c.type << " frame " << frame;
    }
    EXPECT_EQ(FreeCount(), CParticle::kPoolSize);
}

TEST_F(ParticleTest, SpinAnimationAndTheCountersStepAsTheirDelaysSay)
{
    ParticleTypeColumns animated = Columns();
    animated.lastFrame = 3, animated.frameDelay = 1;  // a frame lasts 3 updates
    ParticleTypeColumns looping = animated;
    looping.firstFrame = 1;
    looping.flags = PARTICLE_FLAG_LOOP_ANIMATION;
    ParticleTypeColumns dimming = Columns();
    dimming.intensityStart = 100, dimming.intensityDelay = 2, dimming.intensityStep = 30;  // every 3rd update
    Types({{1, animated}, {2, looping}, {3, dimming}});
    CParticle* spinning = EmitAhead(0);
    CParticle* stopping = EmitAhead(1);
    CParticle* loop = EmitAhead(2);
    CParticle* dim = EmitAhead(3);
    spinning->rotation = 20;
    spinning->spinSpeed = 350;

    Step();
    EXPECT_EQ(spinning->rotation, 10);  // 370 - 360
    const int expectedFrames[] = {0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 3, 3};
    const int expectedLoop[] = {1, 1, 2, 2, 2, 3, 3, 3, 1, 1, 1, 2, 2};
    const int expectedIntensity[] = {100, 100, 70, 70, 70, 40, 40, 40, 10, 10, 10, 0, 0};
    for (size_t update = 0; update < std::size(expectedFrames); ++update) {
        if (update > 0)
            Step();
        EXPECT_EQ(stopping->frame, expectedFrames[update]) << update;
        EXPECT_EQ(loop->frame, expectedLoop[update]) << update;
        EXPECT_EQ(dim->intensity, expectedIntensity[update]) << update;
    }
}

TEST_F(ParticleTest, VelocityFrictionGravityAndColourFadeFollowTheTimeStep)
{
    ParticleTypeColumns damped = Columns();
    damped.frictionCode = 50;
    ParticleTypeColumns falling = Columns();
    falling.gravity = 0.01f;
    ParticleTypeColumns rising = Columns();
    rising.gravity = -0.01f;
    ParticleTypeColumns fading = Columns();
    fading.startRed = 0, fading.endRed = 200, fading.colourFadeTime = 100;
    Types({{1, damped}, {2, falling}, {3, rising}, {4, fading}});
    CParticle* d = CParticle::EmitWithDefaultColour(1, CVector(), CVector(1, 0, 0));
    CParticle* f = CParticle::EmitWithDefaultColour(2, CVector(), CVector(0, 0, -0.49f));
    CParticle* r = CParticle::EmitWithDefaultColour(3, CVector(), CVector());
    CParticle* c = CParticle::EmitWithDefaultColour(4, CVector(), CVector());

    Step(2.0f, 50);
    EXPECT_FLOAT_EQ(d->position.x, 2.0f);      // moved by the velocity before the damping
    EXPECT_NEAR(d->velocity.x, 0.25f, 1e-5f);  // 0.5 ^ 2
    EXPECT_NEAR(f->velocity.z, -0.51f, 1e-6f);
    EXPECT_NEAR(r->velocity.z, 0.02f, 1e-6f);
    EXPECT_EQ(c->colour.r, 100);  // half-way through the fade

    Step(2.0f, 50);
    EXPECT_NEAR(f->velocity.z, -0.51f, 1e-6f);  // no faster than 50 times its gravity
    EXPECT_NEAR(r->velocity.z, 0.04f, 1e-6f);
    EXPECT_EQ(c->colour.r, 200);
    // Rising goes on while the speed is at most 5 times the gravity, then stops.
    for (int i = 0; i < 10; ++i)
        Step(1.0f, 0);
    const float top = r->velocity.z;
    EXPECT_GT(top, 0.05f);
    EXPECT_LE(top, 0.06f + 1e-6f);
    Step(1.0f, 0);
    EXPECT_EQ(r->velocity.z, top);
}

// The swirl takes its table entry from the angle modulo 1023; a negative angle is kept inside the
// tables too.
TEST_F(ParticleTest, TheSwirlMovesAroundItsAngleAlsoWhenTheAngleIsNegative)
{
    ParticleTypeColumns swirling = Columns();
    swirling.swirlRadiusStart = 2.0f;
    swirling.swirlAngleStart = 10;
    swirling.swirlAngleStep = -300;
    Types({{9, swirling}});
    CParticle* particle = EmitAhead(9);
    ASSERT_NE(particle, nullptr);
    int16_t angle = 10;
    for (int update = 0; update < 8; ++update) {
        Step();
        angle = int16_t(angle - 300);
        int index = angle % 1023;
        if (index < 0)
            index += 1023;
        const float s = CParticle::SinTable[index], c = CParticle::CosTable[index];
        EXPECT_EQ(particle->swirlAngle, angle);
        EXPECT_NEAR(particle->swirlOffset.x, (c - s) * 2.0f, 1e-5f) << update;
        EXPECT_NEAR(particle->swirlOffset.y, (s + c) * 2.0f, 1e-5f) << update;
        EXPECT_NEAR(particle->position.x, particle->swirlOffset.x, 1e-4f);
        EXPECT_NEAR(particle->position.y, 10.0f + particle->swirlOffset.y, 1e-4f);
    }
}

TEST_F(ParticleTest, AScreenSpaceParticleDiesTenPixelsOffTheScreen)
{
    Types({{67, Columns(PARTICLE_FLAG_SCREEN_SPACE | PARTICLE_FLAG_DIES_OFF_SCREEN)}});
    const struct
    {
        CVector pixel;
        bool survives;
    } cases[] = {
        {{-10.0f, 100.0f, 0}, true},  {{-10.5f, 100.0f, 0}, false}, {{649.9f, 100.0f, 0}, true},
        {{650.0f, 100.0f, 0}, false}, {{100.0f, 457.9f, 0}, true},  {{100.0f, 458.0f, 0}, false},
    };
    for (const auto& c : cases) {
        ASSERT_NE(CParticle::EmitWithDefaultColour(67, c.pixel, CVector()), nullptr);
        Step();
        EXPECT_EQ(Live(67).size(), c.survives ? 1u : 0u) << c.pixel.x << "," << c.pixel.y;
        CParticle::RemoveAllOfType(67);
    }
}

// ---- reactions on the ground ------------------------------------------------------------------

// The ground level of a type with PARTICLE_FLAG_GROUND_AT_EMISSION comes from the world below its
// emission point: here the type takes the flag after its particles are emitted and each is given
// a ground level of its own.
class ParticleGroundTest : public ParticleTest
{
protected:
    static CParticle* Falling(ParticleType type, float groundLevel)
    {
        CParticle* particle = CParticle::EmitWithDefaultColour(type, CVector(1, 10, 2), CVector(0, 0, -0.5f));
        if (particle)
            particle->groundLevel = groundLevel;
        return particle;
    }

    static void TakeGroundFlag(ParticleType type) { Info(type).flags |= PARTICLE_FLAG_GROUND_AT_EMISSION; }
};

TEST_F(ParticleGroundTest, DustAndRainLeaveSplashesWhereTheyLand)
{
    ParticleTypeColumns falling = Columns();
    falling.gravity = 0.01f;
    falling.defaultSize = 0.3f;
    Types({{3, falling}, {27, falling}, {28, falling}});
    for (ParticleType type : {3, 27, 28}) {
        SCOPED_TRACE(type);
        for (int i = 0; i < 40; ++i)
            ASSERT_NE(Falling(type, 1.0f), nullptr);
        TakeGroundFlag(type);
        Step();  // at z 2.0: above the ground
        EXPECT_EQ(Live(type).size(), 40u);
        EXPECT_TRUE(Live(29).empty() && Live(31).empty());
        Step();  // at z 1.5 ...
        Step();  // ... and below 1.0 after this update's move
        EXPECT_EQ(Live(type).size(), 40u);
        Step();  // the update that finds it below the ground
        EXPECT_TRUE(Live(type).empty());
        const size_t left = Live(29).size() + Live(31).size();
        // Rain always leaves a splash; settling dust only on an odd random number.
        if (type == 3) {
            EXPECT_GT(left, 5u);
            EXPECT_LT(left, 35u);
            EXPECT_LT(Live(29).size(), Live(31).size());
        } else {
            EXPECT_EQ(left, 40u);
            EXPECT_FALSE(Live(29).empty());
            EXPECT_FALSE(Live(31).empty());
        }
        for (ParticleType splash : {29, 31}) {
            for (const CParticle* p : Live(splash)) {
                EXPECT_FLOAT_EQ(p->position.z, 1.05f);
                EXPECT_FLOAT_EQ(p->position.x, 1.0f);
                EXPECT_EQ(p->velocity, CVector());
                EXPECT_FLOAT_EQ(p->size, 0.3f);
            }
            CParticle::RemoveAllOfType(splash);
        }
    }
}

TEST_F(ParticleGroundTest, TwoOfEveryEightBloodDropsLeaveAStain)
{
    ParticleTypeColumns blood = Columns();
    blood.gravity = 0.01f;
    Types({{4, blood}, {5, blood}});
    CTimer::timeInMilliseconds = 1000;
    for (int i = 0; i < 8; ++i)
        ASSERT_NE(Falling(i % 2 ? 5 : 4, 1.9f), nullptr);
    TakeGroundFlag(4);
    TakeGroundFlag(5);
    Step();
    Step();  // every drop below its ground: eight deaths, two stains
    EXPECT_TRUE(Live(4).empty() && Live(5).empty());
    std::vector<const CPermanentShadow*> stains;
    for (const CPermanentShadow& shadow : CShadows::permanentShadows)
        if (shadow.type != 0)
            stains.push_back(&shadow);
    ASSERT_EQ(stains.size(), 2u);
    // The second drop leaves the large stain, the fifth the small one.
    const CPermanentShadow& large = *stains[0];
    const CPermanentShadow& small = *stains[1];
    EXPECT_FLOAT_EQ(large.frontX, 0.2f);
    EXPECT_FLOAT_EQ(large.sideY, -0.2f);
    EXPECT_GE(large.lifeTime, 8000u);
    EXPECT_LT(large.lifeTime, 8000u + 4096u);
    EXPECT_FLOAT_EQ(small.frontX, 0.1f);
    EXPECT_FLOAT_EQ(small.sideY, -0.1f);
    EXPECT_GE(small.lifeTime, 2000u);
    EXPECT_LT(small.lifeTime, 2000u + 4096u);
    for (const CPermanentShadow* stain : stains) {
        EXPECT_EQ(stain->type, 1);
        EXPECT_EQ(stain->intensity, 255);
        EXPECT_EQ(stain->red, 255);
        EXPECT_EQ(stain->green, 0);
        EXPECT_EQ(stain->blue, 0);
        EXPECT_FLOAT_EQ(stain->zDistance, 4.0f);
        EXPECT_FLOAT_EQ(stain->frontY, 0.0f);
        EXPECT_FLOAT_EQ(stain->sideX, 0.0f);
        EXPECT_NEAR(stain->position.z, 1.5f + 1.0f, 1e-5f);  // one above where the drop died
        EXPECT_EQ(stain->createdTime, 1040u);
        EXPECT_EQ(stain->texture, CShadows::bloodPoolTexture);
    }
}

// Shell casings react to the stored level (0 before any level was looked up): they bounce twice,
// each bounce with its sound, and lie still after the third landing.
TEST_F(ParticleGroundTest, ShellCasingsBounceTwiceWithTheirSoundsAndThenLie)
{
    CPools::Initialise();
    test::ScopedAudio audio;
    ParticleTypeColumns shell = Columns(PARTICLE_FLAG_STORED_LEVEL);
    shell.gravity = 0.01f;
    shell.defaultSize = 0.05f;
    shell.startRed = 200;
    Types({{61, shell}, {63, shell}, {64, shell}});
    CParticle* casing = CParticle::Emit(61, CVector(3, 4, 0.05f), CVector(0, 0, -0.1f), nullptr, 0.0f, CRGBA(), 30);
    ASSERT_NE(casing, nullptr);
    EXPECT_EQ(casing->groundLevel, 0.0f);

    const auto soundsQueued = [](int16_t sound) {
        int count = 0;
        for (const AudioEntity& entity : gAudioManager.entities) {
            if (!entity.inUse || entity.type != AudioEntityScriptObject)
                continue;
            const auto* object = static_cast<const CAudioScriptObject*>(entity.owner);
            count += object->sound == sound && entity.events[0] == sound;
        }
        return count;
    };
    Step();  // to z -0.05, still over the level where this update began
    EXPECT_EQ(Live(61).size(), 1u);
    Step();  // below the level: the first bounce
    EXPECT_TRUE(Live(61).empty());
    ASSERT_EQ(Live(63).size(), 1u);
    // Left at the level + 0.05 and, being of a later type, moved in the same update already.
    const CParticle* bounce = Live(63).front();
    EXPECT_NEAR(bounce->position.z, 0.05f + bounce->velocity.z + 0.01f, 1e-5f);
    EXPECT_GE(bounce->velocity.z, 0.04f);
    EXPECT_FLOAT_EQ(bounce->size, 0.05f);
    EXPECT_EQ(bounce->colour.r, 200);
    EXPECT_EQ(soundsQueued(122), 1);

    for (int i = 0; i < 60 && !Live(63).empty(); ++i)
        Step();
    EXPECT_TRUE(Live(63).empty());
    ASSERT_EQ(Live(64).size(), 1u);
    EXPECT_EQ(Live(64).front()->velocity.x, 0.0f);
    EXPECT_EQ(soundsQueued(123), 1);
    for (int i = 0; i < 60 && !Live(64).empty(); ++i)
        Step();
    EXPECT_TRUE(Live(64).empty());
    EXPECT_EQ(FreeCount(), CParticle::kPoolSize);
    CPools::Shutdown();
}

// ---- patterns -------------------------------------------------------------------------------------

TEST_F(ParticleTest, PuffLinesAndPuffsBehindAPoint)
{
    CParticle::AddExplosionPuffLine(CVector(0, 20, 0), 0.5f, 0.8f);  // counts as strength 1: 4 steps
    const std::vector<CParticle*> puffs = Live(35);
    ASSERT_EQ(puffs.size(), 12u);
    for (CParticle* puff : puffs) {
        EXPECT_FLOAT_EQ(puff->size, 0.8f);
        EXPECT_EQ(puff->colour, CRGBA(240, 240, 240, 255));
    }
    // Three puffs a step, at the start and then one step further each time.
    EXPECT_EQ(puffs.back()->position, CVector(0, 20, 0));
    const CVector step = puffs[8]->position - puffs[11]->position;
    EXPECT_NEAR((puffs[0]->position - puffs[11]->position).x, 3.0f * step.x, 1e-4f);

    CMatrix matrix;
    matrix.SetTranslate(10.0f, 20.0f, 0.0f);
    CTimer::frameCounter = 2;  // the puffs are of a heavy smoke type, emitted on even frames
    CParticle::AddPuffsBehindPoint(CVector(10.0f, 25.0f, 1.0f), matrix);
    const std::vector<CParticle*> behind = Live(54);
    ASSERT_EQ(behind.size(), 5u);
    for (CParticle* puff : behind) {
        EXPECT_NEAR(puff->position.x, 10.0f, 0.5f);
        EXPECT_NEAR(puff->position.y, 24.0f, 0.5f);
        EXPECT_FLOAT_EQ(puff->position.z, 1.5f);
        EXPECT_FLOAT_EQ(puff->size, 0.3f);
    }
}

// ---- drawing --------------------------------------------------------------------------------------

class ParticleRenderTest : public ParticleTest
{
protected:
    // The blending of each drawing, as (source, destination) pairs.
    static std::vector<std::pair<uint32_t, uint32_t>> DrawnBlends()
    {
        std::vector<std::pair<uint32_t, uint32_t>> blends;
        for (const kit::NullDrawRecord& draw : Draws())
            blends.push_back({draw.states[kit::RenderState::SrcBlend], draw.states[kit::RenderState::DestBlend]});
        return blends;
    }

    static int StateSets(kit::RenderState state)
    {
        int count = 0;
        for (const kit::NullRenderStateSet& set : kit::GetNullDeviceLog().renderStateSets)
            count += set.state == state;
        return count;
    }
};

TEST_F(ParticleRenderTest, BlendingAndRastersChangeOnlyWhenATypeOrAFrameNeedsIt)
{
    ParticleTypeColumns animated = Columns();
    animated.lastFrame = 4;
    Types({{3, Columns()},  // smoke, additive
           {4, Columns(PARTICLE_FLAG_ALPHA_BLEND)},
           {5, Columns(PARTICLE_FLAG_ADDITIVE_ALPHA)},
           {9, Columns()},    // smoke, additive again
           {23, animated}});  // smokeII frames, additive: no change from 9
    for (int i = 0; i < 3; ++i)
        EmitAhead(3);
    EmitAhead(9);
    EmitAhead(4);
    EmitAhead(5);
    // Newest first in the list: frames 2, 2, 0, 1 are drawn in that order.
    for (int frame : {1, 0, 2, 2})
        EmitAhead(23)->frame = int16_t(frame);
    kit::ClearNullDeviceDraws();
    CParticle::Render();

    const std::vector<kit::Raster*> rasters = [] {
        std::vector<kit::Raster*> all;
        for (const kit::NullDrawRecord& draw : Draws())
            all.push_back(draw.states.raster);
        return all;
    }();
    const std::vector<kit::Raster*> expected = {RasterOf("smoke1"),   RasterOf("blood"),     RasterOf("bloodsplat2"),
                                                RasterOf("smoke1"),   RasterOf("smokeII_3"), RasterOf("smokeII_1"),
                                                RasterOf("smokeII_2")};
    EXPECT_EQ(rasters, expected);
    ASSERT_EQ(Draws().size(), 7u);
    EXPECT_EQ(Draws()[0].vertexCount, 18);  // the three particles of type 3 in one drawing
    EXPECT_EQ(Draws()[4].vertexCount, 12);  // two frames 2 together
    using B = std::pair<uint32_t, uint32_t>;
    const B add{kit::BLEND_ONE, kit::BLEND_ONE};
    const B alpha{kit::BLEND_SRC_ALPHA, kit::BLEND_INV_SRC_ALPHA};
    const B addAlpha{kit::BLEND_SRC_ALPHA, kit::BLEND_ONE};
    EXPECT_EQ(DrawnBlends(), (std::vector<B>{add, alpha, addAlpha, add, add, add, add}));
    // The pass's own two settings (start and end) and the four changes between types.
    EXPECT_EQ(StateSets(kit::RenderState::SrcBlend), 6);
    for (const kit::NullDrawRecord& draw : Draws()) {
        EXPECT_EQ(draw.states[kit::RenderState::ZWriteEnable], 0u);
        EXPECT_EQ(draw.states[kit::RenderState::VertexAlphaEnable], 1u);
        EXPECT_EQ(draw.states[kit::RenderState::FogEnable], 0u);
    }
    EXPECT_EQ(kit::RenderStateGet(kit::RenderState::ZWriteEnable), 1u);
    EXPECT_EQ(kit::RenderStateGet(kit::RenderState::VertexAlphaEnable), 0u);
}

TEST_F(ParticleRenderTest, SpritesStandAtTheirProjectedPointsInTheirColourAndScreenParticlesLieFlat)
{
    ParticleTypeColumns white = Columns();
    white.defaultSize = 0.5f;
    white.intensityStart = 128;
    ParticleTypeColumns screen = Columns(PARTICLE_FLAG_SCREEN_SPACE);
    screen.defaultSize = 0.1f;
    Types({{0, white}, {67, screen}});
    CParticle::Emit(0, CVector(0, 10, 0), CVector(), nullptr, 0.0f, CRGBA(200, 100, 50, 255));
    CParticle::EmitWithDefaultColour(67, CVector(100, 50, 0), CVector());
    kit::ClearNullDeviceDraws();
    CParticle::Render();
    ASSERT_EQ(Draws().size(), 2u);

    CVector centre;
    float wf = 0.0f, hf = 0.0f;
    ASSERT_TRUE(CBillboards::ProjectToScreen(CVector(0, 10, 0), centre, wf, hf, true));
    const std::vector<kit::Im2DVertex>& sprite = Draws()[0].screenVertices;
    ASSERT_EQ(sprite.size(), 6u);
    float left = 1e9f, right = -1e9f, top = 1e9f, bottom = -1e9f;
    for (const kit::Im2DVertex& v : sprite) {
        left = std::min(left, v.x), right = std::max(right, v.x);
        top = std::min(top, v.y), bottom = std::max(bottom, v.y);
        EXPECT_EQ(v.colour, kit::PackColour(100, 50, 25, 255));  // the colour at intensity 128
        EXPECT_FLOAT_EQ(v.rhw, 0.1f);
    }
    EXPECT_NEAR(left, centre.x - 0.5f * wf, 1e-3f);
    EXPECT_NEAR(right, centre.x + 0.5f * wf, 1e-3f);
    EXPECT_NEAR(top, centre.y - 0.5f * hf, 1e-3f);
    EXPECT_NEAR(bottom, centre.y + 0.5f * hf, 1e-3f);

    const std::vector<kit::Im2DVertex>& flat = Draws()[1].screenVertices;
    ASSERT_EQ(flat.size(), 6u);
    EXPECT_FLOAT_EQ(flat[0].x, 100.0f - 6.3f);
    EXPECT_FLOAT_EQ(flat[0].y, 50.0f - 6.3f);
    EXPECT_EQ(Draws()[1].states[kit::RenderState::ZTestEnable], 0u);
}

// A particle nearer than the depth at which it would be taller than half the screen is not drawn:
// at 640 x 448 and 45 degrees that is a depth of 448 / 2 * 70 / 45 / 224 = 3.11 for a size of 0.5.
TEST_F(ParticleRenderTest, AParticleTallerThanHalfTheScreenIsNotDrawn)
{
    CTimer::frameCounter = 2;
    for (ParticleType type : {25, 26}) {
        SCOPED_TRACE(type);
        EmitAhead(type, 3.2f);
        kit::ClearNullDeviceDraws();
        CParticle::Render();
        EXPECT_EQ(Draws().size(), 1u);
        CParticle::RemoveAllOfType(type);
        EmitAhead(type, 3.0f);
        kit::ClearNullDeviceDraws();
        CParticle::Render();
        EXPECT_TRUE(Draws().empty());
        CParticle::RemoveAllOfType(type);
    }
}

// A particle stretched along its screen movement turns to the direction it moved, even when its
// velocity caps the stretch at nothing.
TEST_F(ParticleRenderTest, AStretchedParticleTurnsAlongItsScreenMove)
{
    Types({{47, Columns(PARTICLE_FLAG_STRETCH_BY_MOVE)}});
    CParticle* particle = EmitAhead(47);
    const auto width = [] {
        float left = 1e9f, right = -1e9f;
        for (const kit::Im2DVertex& v : Draws().back().screenVertices)
            left = std::min(left, v.x), right = std::max(right, v.x);
        return right - left;
    };
    CVector centre;
    float wf = 0.0f, hf = 0.0f;
    ASSERT_TRUE(CBillboards::ProjectToScreen(particle->position, centre, wf, hf, true));
    kit::ClearNullDeviceDraws();
    CParticle::Render();  // no last screen position yet: no stretch, no turn
    EXPECT_NEAR(width(), 2.0f * particle->size * wf, 1e-2f);
    EXPECT_NEAR(particle->lastScreenPos.x, centre.x, 1e-3f);

    particle->position.x += 1.0f;  // to the right on the screen, at no speed
    kit::ClearNullDeviceDraws();
    CParticle::Render();
    EXPECT_NEAR(width(), 2.0f * particle->size * hf, 1e-2f);  // turned by 90 degrees
}

// ---- the real device ------------------------------------------------------------------------------

class ParticleBackend : public test::ParticleFixture
{
protected:
    void SetUp() override
    {
        ParticleTypeColumns white = Columns();  // additive
        white.defaultSize = 0.4f;
        StartParticles(TypeFile({{3, white}}), "gl", os::BackendKind::Sdl);
    }
};

TEST_F(ParticleBackend, AnAdditiveWhiteParticleBrightensThePixelsAtItsProjectedPoint)
{
    kit::Raster* smoke = RasterOf("smoke1");
    ASSERT_NE(smoke, nullptr);
    uint8_t* pixels = kit::RasterLock(smoke, 0, kit::RASTER_LOCK_WRITE);
    ASSERT_NE(pixels, nullptr);
    std::fill(pixels, pixels + 2 * 2 * 4, uint8_t(255));
    kit::RasterUnlock(smoke);

    const CVector point(-2.0f, 20.0f, 1.0f);
    ASSERT_NE(CParticle::Emit(3, point, CVector(), nullptr, 0.0f, CRGBA(255, 255, 255, 255)), nullptr);
    CParticle::Render();
    Capture();

    CVector screen;
    float wf = 0.0f, hf = 0.0f;
    ASSERT_TRUE(CBillboards::ProjectToScreen(point, screen, wf, hf, true));
    const int x = int(screen.x), y = int(screen.y);
    const int half = int(0.4f * hf);
    ASSERT_GT(half, 4);
    for (const auto& [px, py] : {std::pair{x, y}, {x - half / 2, y}, {x, y + half / 2}}) {
        const kit::Rgba p = Pixel(px, py);
        EXPECT_GT(p.red, 230) << px << "," << py;
        EXPECT_GT(p.green, 230) << px << "," << py;
        EXPECT_GT(p.blue, 230) << px << "," << py;
    }
    for (const auto& [px, py] : {std::pair{x - 2 * half, y}, {x + 2 * half, y}, {x, y - 2 * half}, {320, 224}}) {
        const kit::Rgba p = Pixel(px, py);
        EXPECT_LT(p.red + p.green + p.blue, 10) << px << "," << py;
    }
}

}  // namespace
