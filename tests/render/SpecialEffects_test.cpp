// The special effects and the world markers: bullet traces that shrink and fade, streaks that age,
// the registered lights' shapes and fading, the quads' fade, and the markers placed each frame by
// their owners (their records, the distance rule, the pulse, the clumps they draw); on the null
// device, and three pictures on the OpenGL one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "camera/Camera.h"
#include "core/Matrix.h"
#include "core/Random.h"
#include "core/Timer.h"
#include "platform/kit/Atomic.h"
#include "platform/kit/Immediate.h"
#include "platform/kit/Material.h"
#include "platform/kit/Raster.h"
#include "platform/kit/Texture.h"
#include "render/Shadows.h"
#include "render/Billboards.h"
#include "render/Particle.h"
#include "render/EffectsWorldFixture.h"
#include "render/SpecialEffects.h"
#include "render/WorldMarkers.h"
#include "support/KitStreamWriter.h"
#include "support/TraceCapture.h"

namespace {

// A square of side 2 upright in the x-z plane about the origin, white.
test::FixtureGeometry Square()
{
    test::FixtureGeometry geometry;
    geometry.mesh.positions = {{-1.0f, 0.0f, -1.0f}, {1.0f, 0.0f, -1.0f}, {1.0f, 0.0f, 1.0f}, {-1.0f, 0.0f, 1.0f}};
    geometry.mesh.triangles = {{0, 1, 2, 0}, {0, 2, 3, 0}};
    geometry.mesh.materials.push_back({});
    return geometry;
}

// Writes a clump of one frame and one atomic that shows the square. The string is built from the
// byte range, so zero bytes inside the clump do not cut it short.
std::string MarkerClumpBytes()
{
    test::FixtureClump clump;
    clump.frames.push_back(test::FixtureFrame());
    clump.geometries.push_back(Square());
    clump.atomics.push_back(test::FixtureAtomic{});
    const std::vector<uint8_t> bytes = test::WriteClump(clump);
    return std::string(bytes.begin(), bytes.end());
}

class SpecialEffectsTest : public test::EffectsWorldFixture
{
protected:
    void SetUp() override { Start("null", os::BackendKind::Null); }

    // Starts the world first and the effects on top of it. The marker clumps must be in the folder
    // before CSpecialEffects::Init, and the clock is set beforehand so that times in the tests
    // count from 10000. The recorded draws are cleared last, so a test sees its own alone.
    void Start(const char* device, os::BackendKind backend, bool withClumps = true)
    {
        StartWorld(device, backend);
        if (HasFatalFailure())
            return;
        mFolder.MakeFolder("models/generic");
        if (withClumps) {
            mFolder.WriteFile("models/generic/arrow.dff", MarkerClumpBytes());
            mFolder.WriteFile("models/generic/zonecylb.dff", MarkerClumpBytes());
        }
        CTimer::timeInMilliseconds = 10000;
        CTimer::timeStep = 1.0f;
        CSpecialEffects::Init();
        mStarted = true;
        kit::ClearNullDeviceDraws();
    }

    // Undoes the start in reverse order: the effects go while the world and its device still
    // stand.
    void TearDown() override
    {
        if (mStarted)
            CSpecialEffects::Shutdown();
        EffectsWorldFixture::TearDown();
    }

    // Adds up the inUse flags, which works as a count because a used trace holds 1 and a free one
    // 0.
    static int UsedTraces()
    {
        int used = 0;
        for (const CBulletTrace& trace : CSpecialEffects::bulletTraces)
            used += trace.inUse;
        return used;
    }

    // The recorded colours are packed with alpha in the top byte and red in the next one.
    static uint8_t AlphaOf(uint32_t colour) { return static_cast<uint8_t>(colour >> 24); }
    static uint8_t RedOf(uint32_t colour) { return static_cast<uint8_t>(colour >> 16); }

    // Set only once Init has run, so a start that failed early does not shut down effects that
    // were not started.
    bool mStarted = false;
};

// ---- bullet traces -----------------------------------------------------------------------------------

TEST_F(SpecialEffectsTest, ATraceShrinksByEightTenthsAnUpdateAndGoesWhenShorter)
{
    // The traces are 2, 3, 4 and so on up to 18 long, one more than there are slots, so each
    // length tells which call filled a slot.
    for (int i = 0; i < CSpecialEffects::kMaxBulletTraces + 1; i++)
        CSpecialEffects::AddBulletTrace(CVector(0, 10, 0), CVector(float(i) + 2.0f, 10, 0));
    EXPECT_EQ(UsedTraces(), 16);  // the 17th is dropped
    // The lifetime differs from trace to trace, so only its range is checked. The pointer
    // difference gives the slot number: slot 0 must still end at x = 2, which shows that the 17th
    // trace did not overwrite an older one.
    for (const CBulletTrace& trace : CSpecialEffects::bulletTraces) {
        EXPECT_GE(trace.lifetime, 25);
        EXPECT_LE(trace.lifetime, 56);
        EXPECT_EQ(trace.end.x - 2.0f, float(&trace - CSpecialEffects::bulletTraces));
    }
    const CBulletTrace& first = CSpecialEffects::bulletTraces[0];  // 2.0 long
    const uint8_t life = first.lifetime;
    CSpecialEffects::Update();  // the first update only counts
    EXPECT_EQ(first.start, CVector(0, 10, 0));
    EXPECT_EQ(first.framesAlive, 1);
    // From the second update on the start moves 0.8 towards the end, which stays put: 2.0 long
    // becomes 1.2, then 0.4. The lifetime drops by one as well.
    CSpecialEffects::Update();
    EXPECT_NEAR((first.start - first.end).Magnitude(), 1.2f, 1e-5f);
    EXPECT_NEAR(first.start.x, 0.8f, 1e-5f);
    EXPECT_EQ(first.lifetime, life - 1);
    CSpecialEffects::Update();
    EXPECT_NEAR((first.start - first.end).Magnitude(), 0.4f, 1e-5f);
    EXPECT_TRUE(first.inUse);
    CSpecialEffects::Update();  // shorter than 0.8 now: gone
    EXPECT_FALSE(first.inUse);
    // The trace in slot 15 began 17 long, so three steps of 0.8 leave it far from its end.
    EXPECT_TRUE(CSpecialEffects::bulletTraces[15].inUse);
    CSpecialEffects::ClearBulletTraces();
    EXPECT_EQ(UsedTraces(), 0);
}

TEST_F(SpecialEffectsTest, ATraceDrawsSixVerticesBrightestInTheMiddle)
{
    // The line runs straight across the view, so its width shows up in z alone.
    CSpecialEffects::AddBulletTrace(CVector(-3, 15, 0), CVector(3, 15, 0));
    const uint8_t life = CSpecialEffects::bulletTraces[0].lifetime;
    kit::ClearNullDeviceDraws();
    CSpecialEffects::Render();
    ASSERT_EQ(Draws().size(), 1u);
    const kit::NullDrawRecord& draw = Draws()[0];
    EXPECT_EQ(draw.vertexCount, 6);
    EXPECT_EQ(draw.indexCount, 12);
    ASSERT_EQ(draw.colours.size(), 12u);  // in index order: 0, 2, 1, 1, 2, 3, ...
    // The vertices come in pairs along the line: 0 and 1 at one end, 2 and 3 in the middle. The
    // lifetime serves as the brightness, whole in the middle and halved at the ends in integers,
    // so a life of 25 gives 12.
    EXPECT_EQ(RedOf(draw.colours[0]), life / 2);
    EXPECT_EQ(RedOf(draw.colours[1]), life);
    EXPECT_EQ(AlphaOf(draw.colours[1]), 255);
    // The trace is 0.1 across, at right angles to both the line and the camera's view.
    EXPECT_NEAR(std::fabs(draw.positions[0].z - draw.positions[2].z), 0.1f, 1e-5f);
}

// ---- streaks ----------------------------------------------------------------------------------------------

TEST_F(SpecialEffectsTest, AStreakAgesItsSegmentsAndGoesTwoUpdatesAfterItsLast)
{
    // The owner needs more than 32 bits, so a key cut to 32 bits would fail the comparison below.
    const uintptr_t owner = 0x1234567890ull;
    CSpecialEffects::AddStreak(owner, 10, 20, 30, CVector(0, 10, 0), CVector(0, 10, 1));
    CSpecialEffects::Update();
    CSpecialEffects::AddStreak(owner, 10, 20, 30, CVector(1, 10, 0), CVector(1, 10, 1));
    const CStreak& streak = CSpecialEffects::streaks[0];
    EXPECT_EQ(streak.owner, owner);  // the whole address
    // The newest segment sits at index 0; the update between the two calls moved the first one to
    // index 1.
    EXPECT_EQ(streak.pointA[0], CVector(1, 10, 0));
    EXPECT_EQ(streak.pointA[1], CVector(0, 10, 0));

    kit::ClearNullDeviceDraws();
    CSpecialEffects::Render();  // one quad of the two newest segments, fading from 85 to 56
    ASSERT_EQ(Draws().size(), 1u);
    EXPECT_EQ(Draws()[0].vertexCount, 4);
    // Twelve indices on four vertices make four triangles, twice the two that would cover the quad
    // once.
    EXPECT_EQ(Draws()[0].indexCount, 12);
    EXPECT_EQ(AlphaOf(Draws()[0].colours[0]), 85);
    EXPECT_EQ(AlphaOf(Draws()[0].colours[2]), 56);

    // No segment is added from here on. The streak outlasts two updates, and the third frees its
    // slot, which shows as owner 0.
    CSpecialEffects::Update();
    EXPECT_EQ(streak.owner, owner);
    CSpecialEffects::Update();
    EXPECT_EQ(streak.owner, owner);
    CSpecialEffects::Update();
    EXPECT_EQ(streak.owner, 0u);
}

// ---- registered lights and quads --------------------------------------------------------------------------

TEST_F(SpecialEffectsTest, LightsWithin60AreKeptAndDrawnInTheirShapesAndFades)
{
    PlaceCamera(CVector());
    const CVector x(1, 0, 0), y(0, 1, 0), z(0, 0, 1);
    // With the camera at the origin, y is the distance. Exactly 60 is still kept and 60.01 is not;
    // the types 13 and 0 are refused although they are near enough.
    CSpecialEffects::RegisterLight(CVector(0, 60, 0), x, y, z, 1, 0, 0, 0);
    CSpecialEffects::RegisterLight(CVector(0, 60.01f, 0), x, y, z, 1, 0, 0, 0);
    CSpecialEffects::RegisterLight(CVector(0, 10, 0), x, y, z, 13, 0, 0, 0);  // no such light
    CSpecialEffects::RegisterLight(CVector(0, 10, 0), x, y, z, 0, 0, 0, 0);
    EXPECT_EQ(CSpecialEffects::numLights, 1);
    EXPECT_FLOAT_EQ(CSpecialEffects::lights[0].distance, 60.0f);

    // Types 1, 2 and 12 draw 6 vertices, the others here a box of 8. At 50 the alpha is 255 * (60
    // - 50) / 15 = 170. Types 4 and 5 are also faint when near: at 20 the value is 31 + 224 * 5 /
    // 15, cut to 105.
    struct
    {
        float distance;
        uint8_t type;
        int vertices, indices;
        uint8_t alpha;
    } const cases[] = {
        {10.0f, 1, 6, 12, 255}, {50.0f, 2, 6, 12, 170}, {10.0f, 4, 8, 36, 31},   {20.0f, 5, 8, 36, 105},
        {30.0f, 6, 8, 36, 255}, {44.0f, 11, 8, 36, 255}, {10.0f, 12, 6, 12, 255},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.type));
        kit::ClearNullDeviceDraws();
        CSpecialEffects::Render();  // what waits from before goes
        CSpecialEffects::RegisterLight(CVector(0, c.distance, 0), x, y, z, c.type, 1, 2, 3);
        ASSERT_EQ(CSpecialEffects::numLights, 1);
        kit::ClearNullDeviceDraws();
        CSpecialEffects::Render();
        // Lights last for one drawing: Render empties the list, so an owner has to register its
        // light again each frame.
        EXPECT_EQ(CSpecialEffects::numLights, 0);
        ASSERT_EQ(Draws().size(), 1u);
        EXPECT_EQ(Draws()[0].vertexCount, c.vertices);
        EXPECT_EQ(Draws()[0].indexCount, c.indices);
        EXPECT_NEAR(AlphaOf(Draws()[0].colours[0]), c.alpha, 1);
        // Type 12 must show the colour it was registered with, here a red of 1.
        if (c.type == 12) {
            EXPECT_EQ(RedOf(Draws()[0].colours[0]), 1);
        }
    }
}

TEST_F(SpecialEffectsTest, EveryLightFadesBeyond45AndLampsAreFaintWithin30)
{
    PlaceCamera(CVector());
    const CVector x(1, 0, 0), y(0, 1, 0), z(0, 0, 1);
    // Types 4, 8 and 11 stand for the lamps with the near fade; 1 and 12 lack it and stay at 255
    // up to 45.
    const uint8_t types[] = {1, 4, 8, 11, 12};
    // Each row's alphas are in the order of `types`; -1 where the light is not kept.
    struct
    {
        float distance;
        int alpha[5];
    } const rows[] = {
        {14.0f, {255, 31, 31, 31, 255}},    {15.0f, {255, 31, 31, 31, 255}},    {29.0f, {255, 240, 240, 240, 255}},
        {30.0f, {255, 255, 255, 255, 255}}, {45.0f, {255, 255, 255, 255, 255}}, {52.5f, {127, 127, 127, 127, 127}},
        {59.0f, {17, 17, 17, 17, 17}},      {61.0f, {-1, -1, -1, -1, -1}},
    };
    for (const auto& row : rows) {
        for (size_t t = 0; t < std::size(types); t++) {
            SCOPED_TRACE(testing::Message() << "type " << int(types[t]) << " at " << row.distance);
            CSpecialEffects::RegisterLight(CVector(0, row.distance, 0), x, y, z, types[t], 200, 200, 200);
            kit::ClearNullDeviceDraws();
            CSpecialEffects::Render();
            // A light at 61 was refused when it was registered, so Render has nothing to draw and
            // nothing is left over for the next type.
            if (row.alpha[t] < 0) {
                EXPECT_TRUE(Draws().empty());
                continue;
            }
            ASSERT_EQ(Draws().size(), 1u);
            const std::vector<uint32_t>& colours = Draws()[0].colours;
            ASSERT_FALSE(colours.empty());
            const uint8_t alpha = AlphaOf(colours[0]);
            EXPECT_NEAR(alpha, row.alpha[t], 1);  // truncated in floats, 59 gives 16 rather than 17
            // The fade belongs to the whole shape: each vertex must carry the same alpha as the
            // first.
            EXPECT_TRUE(std::all_of(colours.begin(), colours.end(),
                                    [alpha](uint32_t colour) { return AlphaOf(colour) == alpha; }));
        }
    }
}

TEST_F(SpecialEffectsTest, ManyLampsDrawWhatWaitsBeforeTheBufferWouldOverflow)
{
    PlaceCamera(CVector());
    const CVector x(1, 0, 0), y(0, 1, 0), z(0, 0, 1);
    // One light more than the list holds; the 33rd is dropped without disturbing the 32 before it.
    for (int i = 0; i < CSpecialEffects::kMaxLights + 1; i++)
        CSpecialEffects::RegisterLight(CVector(0, 10, 0), x, y, z, 4, 0, 0, 0);
    EXPECT_EQ(CSpecialEffects::numLights, 32);
    kit::ClearNullDeviceDraws();
    CSpecialEffects::Render();
    // A box is 8 vertices and 36 indices: after 28 boxes 1008 indices wait, more than 984, so the
    // 29th starts a second drawing.
    ASSERT_EQ(Draws().size(), 2u);
    // The 28th box still joins the first drawing because only 27 * 36 = 972 indices wait when it
    // comes, not more than 984. The other 32 - 28 = 4 boxes make up the second.
    EXPECT_EQ(Draws()[0].vertexCount, 28 * 8);
    EXPECT_EQ(Draws()[0].indexCount, 28 * 36);
    EXPECT_EQ(Draws()[1].vertexCount, 4 * 8);
}

TEST_F(SpecialEffectsTest, AScriptObjectSmokesOnTheCamerasSideAndBurstsEvery1024Ms)
{
    // The camera looks along +y: the puffs lie on its side (-y), in the shell around the box of
    // half-sizes 24.1 across, 107 along and 30.5 up.
    PlaceCamera(CVector(0, -200, 2));
    // The object has no rotation, so its box lies along the world's axes and the puffs can be
    // checked in world coordinates.
    CMatrix object;
    object.SetTranslate(0.0f, 0.0f, 2.0f);
    // The puffs are placed at random; a fixed seed makes each run see the same ones.
    SeedRandomNumber(5);
    CTimer::previousTimeInMilliseconds = 1000;
    CTimer::timeInMilliseconds = 1010;
    CSpecialEffects::EmitScriptObjectSmoke(object);
    const std::vector<CParticle*> puffs = Live(23);
    ASSERT_EQ(puffs.size(), 2u);
    for (const CParticle* puff : puffs) {
        const CVector& p = puff->position;
        EXPECT_LT(p.y, 0.0f);
        EXPECT_FLOAT_EQ(p.z, 2.0f);
        const float across = std::fabs(p.x), along = std::fabs(p.y);
        // The outer bounds are the half-sizes plus 5 (24.1 + 5 and 107 + 5). A puff must lie
        // inside them and, on at least one axis, outside the box itself.
        EXPECT_TRUE(across < 29.1f && along < 112.0f);
        EXPECT_TRUE(across > 24.1f || along > 107.0f);
        EXPECT_FLOAT_EQ(puff->size, 4.0f);
    }
    EXPECT_EQ(CSpecialEffects::burstStep, 0);  // 1010 crossed no multiple of 1024

    // The game time passes 1024: a burst of 15 growing particles, one a frame, then idle.
    CTimer::previousTimeInMilliseconds = 1010;
    // 1010 / 1024 is 0 and 1030 / 1024 is 1 in integers, so the quotient changes between the two
    // times and the burst starts.
    CTimer::timeInMilliseconds = 1030;
    CSpecialEffects::EmitScriptObjectSmoke(object);
    // This call only sets the burst going: the step becomes 1 and the point is fixed 8 above the
    // object's height of 2. The particles come with the calls that follow.
    EXPECT_EQ(CSpecialEffects::burstStep, 1);
    EXPECT_FLOAT_EQ(CSpecialEffects::burstPoint.z, 10.0f);
    // Fifteen frames of 20 ms lead from 1030 to 1330, short of 2048, so no second burst mixes in.
    // Live gives the newest particle first, and its size grows from 2.5 to 9.5.
    for (int frame = 1; frame <= 15; frame++) {
        CTimer::previousTimeInMilliseconds = CTimer::timeInMilliseconds;
        CTimer::timeInMilliseconds += 20;
        CSpecialEffects::EmitScriptObjectSmoke(object);
        ASSERT_EQ(Live(24).size(), size_t(frame));
        EXPECT_FLOAT_EQ(Live(24).front()->size, 2.0f + 0.5f * float(frame));
    }
    EXPECT_EQ(CSpecialEffects::burstStep, 0);
}

TEST_F(SpecialEffectsTest, QuadsFadeBeyondHalfTheirDistanceAndGoBeyondIt)
{
    PlaceCamera(CVector());
    const float u[4] = {0, 1, 0, 1}, v[4] = {0, 0, 1, 1};
    // A unit square upright across the view at distance d. The returned vector lives until the
    // call that uses its data has ended.
    const auto at = [](float d) {
        return std::vector<CVector>{CVector(0, d, 0), CVector(1, d, 0), CVector(0, d, 1), CVector(1, d, 1)};
    };
    CSpecialEffects::RegisterQuad(at(10).data(), u, v, 2, 200, 100, 50, 40.0f);   // within half: as given
    CSpecialEffects::RegisterQuad(at(30).data(), u, v, 2, 200, 100, 50, 40.0f);   // halfway to the end: half
    CSpecialEffects::RegisterQuad(at(40.5f).data(), u, v, 2, 200, 100, 50, 40.0f);  // beyond: not kept
    // The fade scales the colour itself: at 30 of 40 the factor is (40 - 30) / 20 = 0.5, so 200,
    // 100, 50 is stored as 100, 50, 25.
    ASSERT_EQ(CSpecialEffects::numQuads, 2);
    EXPECT_EQ(CSpecialEffects::quads[0].red, 200);
    EXPECT_EQ(CSpecialEffects::quads[1].red, 100);
    EXPECT_EQ(CSpecialEffects::quads[1].green, 50);
    EXPECT_EQ(CSpecialEffects::quads[1].blue, 25);
    kit::ClearNullDeviceDraws();
    CSpecialEffects::Render();  // both untextured quads in one drawing
    ASSERT_EQ(Draws().size(), 1u);
    EXPECT_EQ(Draws()[0].vertexCount, 8);
    EXPECT_EQ(Draws()[0].indexCount, 12);
    EXPECT_EQ(CSpecialEffects::numQuads, 0);
}

// ---- world markers --------------------------------------------------------------------------------------

TEST_F(SpecialEffectsTest, MarkersKeepTheirOwnersRecordAndTakeTheirSizeAndAlphaByDistance)
{
    // Type 1 changes its size: 0.7 of it up to 5, all of it from 25, and 0.85 at 15, so 2.0 gives
    // 1.7. Type 4 keeps its size and changes its alpha: 0.3 of 200 up to 3, all of it from 14, and
    // 130 halfway at 8.5.
    struct
    {
        uint16_t type;
        float distance;
        float size;   // after the distance rule
        uint8_t alpha;
    } const cases[] = {
        {1, 3.0f, 1.4f, 200},   {1, 5.0f, 1.4f, 200},  {1, 15.0f, 1.7f, 200}, {1, 25.0f, 2.0f, 200},
        {4, 2.5f, 2.0f, 60},    {4, 3.0f, 2.0f, 60},   {4, 8.5f, 2.0f, 130},  {4, 14.0f, 2.0f, 200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " at " + std::to_string(c.distance));
        // A named variable rather than a temporary, because PlaceMarker may write a new height
        // back into the position.
        CVector at(c.distance, 0.0f, 0.0f);
        CWorldMarker* marker = CWorldMarkers::PlaceMarker(EffectIdOf(this, 1), c.type, at, 2.0f, 10, 20, 30, 200,
                                                          1024, 0.25f, 0);
        ASSERT_NE(marker, nullptr);
        EXPECT_NE(marker->atomic, nullptr);
        EXPECT_NEAR(marker->size, c.size, 1e-5f);
        EXPECT_NEAR(marker->alpha, c.alpha, 1);
        // The same owner gets slot 0 back in each case, also where the type changes from 1 to 4.
        EXPECT_EQ(marker, &CWorldMarkers::markers[0]);
        // Render ends the marker's frame, so the next placing counts as a new one.
        CWorldMarkers::Render();
    }
    CVector at(0, 0, 0);
    // No marker exists for type 2: the caller gets null and must be ready for it.
    EXPECT_EQ(CWorldMarkers::PlaceMarker(1, 2, at, 1.0f, 0, 0, 0, 255, 1024, 0.25f, 0), nullptr);
}

TEST_F(SpecialEffectsTest, AMarkerPulsesAndAnUnplacedOneIsReleasedAtTheDrawing)
{
    const EffectId owner = EffectIdOf(this, 7);
    CVector at(0, 30, 0);
    CWorldMarker* marker = CWorldMarkers::PlaceMarker(owner, 1, at, 2.0f, 255, 0, 0, 255, 1024, 0.25f, 0);
    ASSERT_NE(marker, nullptr);
    // The first placing starts the pulse, so the sine is 0 and the marker has its full size.
    EXPECT_EQ(marker->startTime, 10000u);
    EXPECT_FLOAT_EQ(marker->currentSize, 2.0f);
    CWorldMarkers::Render();
    EXPECT_EQ(CWorldMarkers::numDrawn, 1);

    // A quarter period on: the sine is 1, the size down by the fraction and the arrow raised.
    CTimer::timeInMilliseconds = 10000 + 256;
    CVector again(0, 30, 0);
    EXPECT_EQ(CWorldMarkers::PlaceMarker(owner, 1, again, 2.0f, 255, 0, 0, 255, 1024, 0.25f, 0), marker);
    // The size drops by 2.0 * 0.25 = 0.5. The arrow rises by the same 0.5, both in the caller's
    // position and in the marker's matrix.
    EXPECT_NEAR(marker->currentSize, 1.5f, 1e-5f);
    EXPECT_NEAR(again.z, 0.5f, 1e-5f);
    EXPECT_NEAR(marker->matrix.position.z, 0.5f, 1e-5f);
    // Another owner takes the next free record; a period of 0 does not pulse, nor divide by 0.
    CVector other(5, 30, 0);
    CWorldMarker* second = CWorldMarkers::PlaceMarker(owner + 1, 4, other, 3.0f, 0, 255, 0, 255, 0, 0.5f, 0);
    ASSERT_EQ(second, &CWorldMarkers::markers[1]);
    CTimer::timeInMilliseconds += 100;
    CWorldMarkers::Render();
    EXPECT_EQ(CWorldMarkers::numDrawn, 2);
    CWorldMarkers::PlaceMarker(owner + 1, 4, other, 3.0f, 0, 255, 0, 255, 0, 0.5f, 0);
    EXPECT_FLOAT_EQ(second->currentSize, 3.0f);
    // A period of 1000 takes the remainder: 350 ms after the start lies past a third of it.
    CTimer::timeInMilliseconds = second->startTime + 350;
    second->pulsePeriod = 1000;
    second->placedThisFrame = 0;
    CWorldMarkers::PlaceMarker(owner + 1, 4, other, 3.0f, 0, 255, 0, 255, 1000, 0.5f, 0);
    EXPECT_NEAR(second->currentSize, 3.0f - 1.5f * std::sin(2.0f * 3.14159265f * 0.35f), 1e-4f);

    // Only the second is placed this frame: the first is released.
    CWorldMarkers::Render();
    EXPECT_EQ(marker->atomic, nullptr);
    EXPECT_EQ(marker->type, CWorldMarkers::kFree);
    EXPECT_EQ(marker->id, 0u);
    EXPECT_NE(second->atomic, nullptr);
}

TEST_F(SpecialEffectsTest, ASetPlacesThreeMarkersOfOneOwner)
{
    CWorldMarkers::PlaceMarkerSet(EffectIdOf(this), 4, CVector(0, 40, 0), 2.0f, 0, 0, 255, 255, 1024, 0.2f);
    int placed = 0;
    for (const CWorldMarker& marker : CWorldMarkers::markers)
        placed += marker.placedThisFrame;
    EXPECT_EQ(placed, 3);
    // The second marker of the set is 0.93 of the size asked for, and the third turns the other
    // way, at -1.
    EXPECT_FLOAT_EQ(CWorldMarkers::markers[1].size, 1.86f);
    EXPECT_EQ(CWorldMarkers::markers[2].rotateRate, -1);
}

class SpecialEffectsWithoutClumps : public SpecialEffectsTest
{
protected:
    // The folder is made but the two clump files are left out.
    void SetUp() override { Start("null", os::BackendKind::Null, false); }
};

TEST_F(SpecialEffectsWithoutClumps, AMarkerOfAMissingClumpIsPlacedButNeverDrawn)
{
    CVector at(0, 10, 0);
    CWorldMarker* marker = CWorldMarkers::PlaceMarker(1, 4, at, 2.0f, 255, 255, 255, 255, 1024, 0.25f, 0);
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(marker->atomic, nullptr);
    kit::ClearNullDeviceDraws();
    CWorldMarkers::Render();
    EXPECT_TRUE(kit::GetNullDeviceLog().meshes.empty());
    // numDrawn counts the placed markers, not the meshes: it is 1 although the device received
    // none.
    EXPECT_EQ(CWorldMarkers::numDrawn, 1);
}

// ---- OpenGL -----------------------------------------------------------------------------------------------

class SpecialEffectsBackend : public SpecialEffectsTest
{
protected:
    void SetUp() override { Start("gl", os::BackendKind::Sdl); }

};

TEST_F(SpecialEffectsBackend, ABulletTraceBrightensThePixelsAlongItsLine)
{
    // The trace's texture, white.
    Whiten(CShadows::explosionTexture ? CShadows::explosionTexture->raster : nullptr);
    if (HasFatalFailure())
        return;
    CSpecialEffects::AddBulletTrace(CVector(-3, 15, 0), CVector(3, 15, 0));
    CSpecialEffects::Render();
    Capture();
    for (const float x : {-2.0f, 0.0f, 2.0f}) {
        const kit::Rgba on = PixelAt(CVector(x, 15, 0));
        // The bound is low because a trace is dim: a life of 25 gives about 12 at the ends and 16
        // at x = 2. Equal red and green show that it is grey.
        EXPECT_GT(on.red, 8) << x;
        EXPECT_EQ(on.red, on.green) << x;
    }
    const kit::Rgba off = PixelAt(CVector(0, 15, 1.0f));
    EXPECT_LT(off.red + off.green + off.blue, 3);
}

TEST_F(SpecialEffectsBackend, AVehicleLampFadesBeyond45)
{
    // A white lamp box facing the camera, its axes long enough for the box to cover many pixels
    // even at 52.5.
    PlaceCamera(CVector());
    const CVector across(0, 8, 0), side(8, 0, 0), up(0, 0, 8);
    uint8_t centres[2] = {};
    const float distances[2] = {40.0f, 52.5f};
    for (int i = 0; i < 2; i++) {
        const CVector at(0, distances[i], 0);
        // The colour passed is black, yet a bright pixel is expected: type 4 does not take its
        // colour from these arguments.
        CSpecialEffects::RegisterLight(at, across, side, up, 4, 0, 0, 0);
        CSpecialEffects::Render();
        Capture();
        const kit::Rgba centre = PixelAt(at);
        EXPECT_EQ(centre.red, centre.blue) << distances[i];
        centres[i] = centre.red;
    }
    EXPECT_GT(centres[0], 245);              // full at 40
    // 52.5 is halfway from 45 to 60, so half of 255 is left.
    EXPECT_NEAR(centres[1], 127, 8);         // half faded at 52.5, over black
    EXPECT_LT(centres[1] + 60, centres[0]);  // and plainly fainter
}

TEST_F(SpecialEffectsBackend, APlacedCylinderMarkerColoursThePixelsItCovers)
{
    // At 20 the marker is past the 14 from which type 4 has its full alpha, so the near fade does
    // not weaken its red.
    CVector at(0, 20, 0);
    ASSERT_NE(CWorldMarkers::PlaceMarker(1, 4, at, 2.0f, 230, 20, 20, 255, 1024, 0.25f, 0), nullptr);
    CWorldMarkers::Render();
    Capture();
    const kit::Rgba centre = PixelAt(CVector(0, 20, 0));
    EXPECT_GT(centre.red, 150);
    EXPECT_LT(centre.green, 60);
    const kit::Rgba beside = PixelAt(CVector(4, 20, 0));  // the square reaches 2 to each side
    EXPECT_LT(beside.red + beside.green + beside.blue, 10);
}

}  // namespace
