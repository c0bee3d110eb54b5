// The breakable glass: the hit rules (bullets, collisions, explosions), a window broken into cells
// of five shards all at once or outward from the hit, the shards falling and bursting into glass
// particles, their fading in and the crack overlays' fading out with distance, the three ranges of
// the shared buffer drawn with their own textures, and a window without a pane; on the null
// device.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "camera/Camera.h"
#include "core/Random.h"
#include "core/Timer.h"
#include "loading/WellKnownModels.h"
#include "platform/kit/Raster.h"
#include "platform/kit/Texture.h"
#include "render/BreakableGlass.h"
#include "render/EffectsWorldFixture.h"
#include "world/Object.h"

namespace {

// Drives the glass system through its static calls and checks the state it exposes: flags on the
// window object, the pool of falling panes, the list of windows to draw and the draws recorded by
// the null device. Hits set the cracked flag or go on to break the window, and breaking takes
// panes from the pool. Update then moves those panes, while Render draws them together with the
// listed windows. Clock, random seed and camera are global state, so each test sets the ones it
// depends on before the call under test.
constexpr int32_t kWindowModel = test::kEffectsWindowModel;
constexpr int32_t kBareModel = test::kEffectsBareWindowModel;

// Starts each test with a floor at height 0, the clock at 10000 ms and a time step of 1. The start
// times, ground heights and speeds expected below are worked out from these values.
class BreakableGlassTest : public test::EffectsWorldFixture
{
protected:
    void SetUp() override
    {
        StartWorld();
        // A fatal failure inside StartWorld only leaves that function, so it has to be asked for
        // here. Returning early keeps mStarted false, and TearDown then skips shutting down what
        // was never started.
        if (HasFatalFailure())
            return;
        CWellKnownModels::Init();
        CWellKnownModels::MatchName("glassfx1", kWindowModel);
        CWellKnownModels::MatchName("glassfx2", kBareModel);
        PlaceBuilding(kFloorModel, CVector(0, 10, 0));
        CTimer::timeInMilliseconds = 10000;
        CTimer::timeStep = 1.0f;
        CBreakableGlass::Init();
        mStarted = true;
        // Drops whatever setting up the world has drawn, so a test that expects no draws sees only
        // its own.
        kit::ClearNullDeviceDraws();
    }

    void TearDown() override
    {
        if (mStarted) {
            CBreakableGlass::Shutdown();
            CWellKnownModels::Shutdown();
        }
        EffectsWorldFixture::TearDown();
    }

    // A window of the model standing at the point, its pane facing the camera along y.
    CObject* Window(const CVector& at, int32_t model = kWindowModel)
    {
        CObject* window = Keep(new CObject());
        window->AssignModelOnly(model);
        window->matrix.SetTranslate(at.x, at.y, at.z);
        return window;
    }

    static int PanesInUse()
    {
        int used = 0;
        // inUse counts as 0 or 1, so the sum is the number of occupied slots wherever they lie in
        // the pool.
        for (const CFallingGlassPane& pane : CBreakableGlass::panes)
            used += pane.inUse;
        return used;
    }

    static bool Cracked(const CObject* window) { return window->objectFlags & CObject::kGlassCracked; }
    static bool Broken(const CObject* window) { return window->objectFlags & CObject::kGlassBroken; }

    // The draws of this frame with the raster of the texture.
    static std::vector<kit::NullDrawRecord> DrawsWith(const kit::Texture* texture)
    {
        // Holds copies of the records, so a result stays usable after the device's list is cleared
        // for the next frame. A null texture matches nothing, which would otherwise pass for draws
        // made without a raster.
        std::vector<kit::NullDrawRecord> found;
        for (const kit::NullDrawRecord& draw : Draws())
            if (!draw.screenSpace && texture && draw.states.raster == texture->raster)
                found.push_back(draw);
        return found;
    }

    // Set only once SetUp has run to its end.
    bool mStarted = false;
};

// ---- hits -------------------------------------------------------------------------------------------

TEST_F(BreakableGlassTest, ABulletCracksAWindowAndThenBreaksItOnOneHitInFour)
{
    int broken = 0;
    for (uint32_t seed = 1; seed <= 40; seed++) {
        // Empties the pool for each seed; otherwise panes left by an earlier window would spoil
        // the count of 30.
        CBreakableGlass::Init();
        CObject* window = Window(CVector(0, 10, 1));
        CBreakableGlass::OnBulletHit(window, CVector(0, 10, 2));
        ASSERT_TRUE(Cracked(window));
        EXPECT_FALSE(Broken(window));
        // The next hit breaks it exactly when the next random number's low two bits are 2.
        SeedRandomNumber(seed);
        const bool breaks = (GetRandomNumber() & 3) == 2;
        // Predicting the outcome used up one number, so the seed is set again to make the hit draw
        // that same number. A number ending in binary 10, such as 6, breaks the window, while 7
        // leaves it only cracked.
        SeedRandomNumber(seed);
        CBreakableGlass::OnBulletHit(window, CVector(0, 10, 2));
        EXPECT_EQ(Broken(window), breaks) << seed;
        if (breaks) {
            broken++;
            EXPECT_EQ(window->matrix.GetPosition().z, -100.0f);
            EXPECT_EQ(PanesInUse(), 30);  // not small
        }
    }
    // One in four of 40 seeds is about 10. The bounds are loose, since the exact rule is already
    // checked seed by seed above.
    EXPECT_GT(broken, 3);
    EXPECT_LT(broken, 20);

    CObject* other = Window(CVector(0, 10, 1));
    // Changed after the window is made, so that the model index alone differs from a window that
    // would crack.
    other->modelIndex = kFloorModel;  // not a window model
    CBreakableGlass::OnBulletHit(other, CVector(0, 10, 2));
    EXPECT_FALSE(Cracked(other));
}

TEST_F(BreakableGlassTest, ACollisionCracksAWindowOnlyAboveAnImpulseOfFifty)
{
    CObject* window = Window(CVector(0, 10, 1));
    // The limit itself does not count: exactly 50 leaves the window whole, and the same window
    // then cracks at 50.5.
    CBreakableGlass::WindowHitByCollision(window, 50.0f);
    EXPECT_FALSE(Cracked(window));
    CBreakableGlass::WindowHitByCollision(window, 50.5f);
    EXPECT_TRUE(Cracked(window));
    EXPECT_FALSE(Broken(window));
}

TEST_F(BreakableGlassTest, ABlastShattersWithinTenCracksWithinThirtyAndAtItsCentrePushesNowhere)
{
    struct Case
    {
        float distance;
        bool cracked;
        bool broken;
        int panes;
    };
    // Both limits are exclusive: 9.9 shatters but 10.0 only cracks, and 29.9 cracks but 30.0 does
    // nothing. Five panes show that a blast breaks the window as a small one, not into 30.
    const Case cases[] = {{0.0f, true, true, 5}, {9.9f, true, true, 5}, {10.0f, true, false, 0},
                          {29.9f, true, false, 0}, {30.0f, false, false, 0}};
    for (const Case& c : cases) {
        CBreakableGlass::Init();
        CObject* window = Window(CVector(0, 10, 1));
        // The blast differs from the window's position only in x, so c.distance is the exact
        // distance between them. At 0 there is no direction to push along, and normalising that
        // zero vector could put NaN into the velocities checked below.
        CBreakableGlass::WindowHitByExplosion(window, CVector(c.distance, 10, 1));
        EXPECT_EQ(Cracked(window), c.cracked) << c.distance;
        EXPECT_EQ(Broken(window), c.broken) << c.distance;
        EXPECT_EQ(PanesInUse(), c.panes) << c.distance;
        for (const CFallingGlassPane& pane : CBreakableGlass::panes) {
            if (!pane.inUse)
                continue;
            EXPECT_TRUE(std::isfinite(pane.velocity.x) && std::isfinite(pane.velocity.y) &&
                        std::isfinite(pane.velocity.z))
                << c.distance;
            EXPECT_EQ(pane.startTime, 10000) << c.distance;  // a force of 10000: all at once
        }
    }
}

// ---- breaking -----------------------------------------------------------------------------------------

TEST_F(BreakableGlassTest, AWindowThreeByTwoBreaksIntoSixCellsOfFiveShardsOrFiveWhenSmall)
{
    CObject* window = Window(CVector(0, 10, 1));
    CBreakableGlass::BreakWindow(window, 1000.0f, CVector(0, 0.1f, 0), CVector(0, 10, 2), false);
    EXPECT_EQ(PanesInUse(), 30);
    EXPECT_TRUE(Cracked(window));
    EXPECT_TRUE(Broken(window));
    EXPECT_EQ(window->matrix.GetPosition().z, -100.0f);
    std::set<std::pair<int, int>> cells;
    for (const CFallingGlassPane& pane : CBreakableGlass::panes) {
        if (!pane.inUse)
            continue;
        EXPECT_FLOAT_EQ(pane.size, 1.0f);
        EXPECT_NEAR(pane.matrix.right.Magnitude(), 1.0f, 1e-5f);
        EXPECT_NEAR(pane.matrix.up.z, 1.0f, 1e-5f);
        // The sign is left open: a shard's plane must lie across y, but it may face either way.
        EXPECT_NEAR(std::fabs(pane.matrix.forward.y), 1.0f, 1e-5f);
        EXPECT_EQ(pane.groundZ, 0.0f);  // the floor below
        EXPECT_TRUE(pane.cracked);
        EXPECT_EQ(pane.startTime, 10000);
        const CVector& p = pane.matrix.GetPosition();
        EXPECT_GE(p.x, -1.5f);
        EXPECT_LE(p.x, 1.5f);
        EXPECT_GE(p.z, 1.0f);
        EXPECT_LE(p.z, 3.0f);
        // Turns a shard's position into a column 0 to 2 and a row 0 or 1. For example x = -0.8 and
        // z = 2.4 give floor(0.7) = 0 and floor(1.4) = 1. Six different pairs prove that every
        // cell got shards, which the count of 30 alone would not.
        cells.insert({int(std::floor(p.x + 1.5f)), int(std::floor(p.z - 1.0f))});
    }
    EXPECT_EQ(cells.size(), 6u);

    // Again: a broken window breaks no more.
    CBreakableGlass::BreakWindow(window, 1000.0f, CVector(), CVector(), false);
    // A second break would have taken the 15 panes still free and raised the count to 45.
    EXPECT_EQ(PanesInUse(), 30);

    CBreakableGlass::Init();
    CObject* small = Window(CVector(0, 10, 1));
    CBreakableGlass::BreakWindow(small, 1000.0f, CVector(), CVector(0, 10, 2), true);
    EXPECT_EQ(PanesInUse(), 5);
    for (const CFallingGlassPane& pane : CBreakableGlass::panes) {
        if (pane.inUse) {
            // A small window is one cell of size 2 rather than six of size 1.
            EXPECT_FLOAT_EQ(pane.size, 2.0f);
        }
    }
}

TEST_F(BreakableGlassTest, AForceOfThreeHundredBreaksOutwardFromTheHitAndAboveItAllAtOnce)
{
    CObject* window = Window(CVector(0, 10, 1));
    const CVector hit(-1.5f, 10, 1);  // a corner
    CBreakableGlass::BreakWindow(window, 300.0f, CVector(), hit, false);
    ASSERT_EQ(PanesInUse(), 30);
    for (const CFallingGlassPane& pane : CBreakableGlass::panes) {
        if (!pane.inUse)
            continue;
        const float away = (pane.matrix.GetPosition() - hit).Magnitude();
        // Each metre from the hit delays a shard by 100 ms, cut to whole milliseconds: one 2.5
        // away starts at 10250.
        EXPECT_EQ(pane.startTime, 10000 + int32_t(100.0f * away));
        EXPECT_GT(pane.startTime, 10000);
    }
    CBreakableGlass::Init();
    // Just over the limit the distance no longer matters, though the hit is the same corner.
    CBreakableGlass::BreakWindow(Window(CVector(0, 10, 1)), 300.5f, CVector(), hit, false);
    for (const CFallingGlassPane& pane : CBreakableGlass::panes) {
        if (pane.inUse) {
            EXPECT_EQ(pane.startTime, 10000);
        }
    }
}

TEST_F(BreakableGlassTest, AllFortyFivePanesInUseSkipTheRestAndAWindowWithoutAPaneIsOnlyHidden)
{
    CBreakableGlass::BreakWindow(Window(CVector(0, 10, 1)), 1000.0f, CVector(), CVector(), false);
    CBreakableGlass::BreakWindow(Window(CVector(5, 10, 1)), 1000.0f, CVector(), CVector(), false);
    // The first window takes 30 panes and the second finds only 15 of the 30 it wants. Running out
    // drops shards without overwriting those already falling.
    EXPECT_EQ(PanesInUse(), 45);

    CBreakableGlass::Init();
    CObject* bare = Window(CVector(0, 10, 1), kBareModel);
    EXPECT_FALSE(CBreakableGlass::HasPane(*bare));
    CBreakableGlass::AddWindowToDraw(bare);
    CBreakableGlass::Render();
    EXPECT_TRUE(Draws().empty());
    CBreakableGlass::BreakWindow(bare, 1000.0f, CVector(), CVector(), false);
    EXPECT_EQ(PanesInUse(), 0);
    EXPECT_TRUE(Broken(bare));
    EXPECT_EQ(bare->matrix.GetPosition().z, -100.0f);
}

TEST_F(BreakableGlassTest, ShardsWaitForTheirStartFallAndBurstIntoGlassParticlesOnTheGround)
{
    CBreakableGlass::BreakWindow(Window(CVector(0, 10, 1)), 300.0f, CVector(), CVector(-1.5f, 10, 1), true);
    ASSERT_EQ(PanesInUse(), 5);
    // A copy, because Update changes the pane in place; the reference taken further down follows
    // the live one.
    const CFallingGlassPane before = CBreakableGlass::panes[0];
    CBreakableGlass::Update();
    // The clock still reads 10000 and this shard starts later, so Update must leave it where it
    // is.
    EXPECT_EQ(CBreakableGlass::panes[0].matrix.GetPosition(), before.matrix.GetPosition());
    // Well past the last start: the window's far corner is about 3.6 from the hit, a delay of some
    // 360 ms.
    CTimer::timeInMilliseconds = 20000;
    CBreakableGlass::Update();
    const CFallingGlassPane& moved = CBreakableGlass::panes[0];
    EXPECT_FLOAT_EQ(moved.velocity.z, before.velocity.z - 0.02f);
    EXPECT_NE(moved.matrix.right, before.matrix.right);  // it turns
    // The cap of 200 frames makes a shard that never lands fail the check below instead of hanging
    // the test.
    for (int frame = 0; frame < 200 && PanesInUse() > 0; frame++) {
        CTimer::timeInMilliseconds += 20;
        CBreakableGlass::Update();
    }
    EXPECT_EQ(PanesInUse(), 0);
    EXPECT_EQ(Live(55).size(), 20u);  // 4 each
    for (const CParticle* particle : Live(55))
        EXPECT_LE(particle->deathTime, CTimer::timeInMilliseconds + 500u);
}

// ---- drawing ---------------------------------------------------------------------------------------------

TEST_F(BreakableGlassTest, ShardsFadeInOverTheirFirstHalfSecondAndCracksFadeOutFromThirtyToForty)
{
    CBreakableGlass::BreakWindow(Window(CVector(0, 20, 1)), 1000.0f, CVector(), CVector(), true);
    ASSERT_EQ(PanesInUse(), 5);
    // Gives all shards the same shade, so one expected value serves for the whole draw. Update is
    // not called afterwards, as it would turn them again.
    for (CFallingGlassPane& pane : CBreakableGlass::panes)  // facing the camera's reflection squarely
        pane.matrix.forward = CVector(0, -1, 0);
    const int32_t shade = CBreakableGlass::GlassShade(CVector(0, -1, 0));
    struct Case
    {
        uint32_t elapsed;
        int32_t grey;
    };
    // The shade grows by 0.002 of its full value per millisecond: half at 250, full at 500, and no
    // further at 900.
    for (const Case c : {Case{0, 0}, Case{250, int32_t(250 * 0.002f * shade)}, Case{500, shade}, Case{900, shade}}) {
        CTimer::timeInMilliseconds = 10000 + c.elapsed;
        kit::ClearNullDeviceDraws();
        CBreakableGlass::Render();
        const std::vector<kit::NullDrawRecord> shards = DrawsWith(CShadows::explosionTexture);
        ASSERT_EQ(shards.size(), 1u) << c.elapsed;
        EXPECT_EQ(shards[0].indexCount, 5 * 6);
        EXPECT_EQ(shards[0].colours[0] >> 24, uint32_t(c.grey)) << c.elapsed;
        EXPECT_EQ(shards[0].states[kit::RenderState::SrcBlend], kit::BLEND_ONE);
    }

    // Clears the shards of the first half, which would otherwise be drawn among the windows below.
    CBreakableGlass::Init();
    struct Fade
    {
        float distance;
        uint32_t crack;
        uint32_t glint;
    };
    // Up to 30 both overlays are at full strength; beyond that they scale by (40 - distance) / 10.
    // At 35 the factor is 0.5, giving 127 and 50; at 38 it is 0.2, giving 51 and 20.
    const Fade fades[] = {{20.0f, 255, 100}, {30.0f, 255, 100}, {35.0f, 127, 50}, {38.0f, 51, 20}};
    for (const Fade& f : fades) {
        CObject* window = Window(CVector(0, f.distance, 0));
        window->objectFlags |= CObject::kGlassCracked;
        // With the camera at the origin, the window's y is its distance.
        TheCamera.matrix.GetPosition() = CVector(0, 0, 0);
        CBreakableGlass::AddWindowToDraw(window);
        kit::ClearNullDeviceDraws();
        CBreakableGlass::Render();
        const std::vector<kit::NullDrawRecord> cracks = DrawsWith(CShadows::windowCrackTexture);
        const std::vector<kit::NullDrawRecord> glints = DrawsWith(CShadows::headlightTexture);
        ASSERT_EQ(cracks.size(), 1u) << f.distance;
        ASSERT_EQ(glints.size(), 1u) << f.distance;
        EXPECT_EQ(cracks[0].indexCount, 12);
        EXPECT_NEAR(double(cracks[0].colours[0] >> 24), f.crack, 1.0) << f.distance;
        EXPECT_NEAR(double(glints[0].colours[0] >> 24), f.glint, 1.0) << f.distance;
        EXPECT_EQ(cracks[0].states[kit::RenderState::SrcBlend], kit::BLEND_SRC_ALPHA);
        // Drawing empties the list, so each round draws only its own window and a window must be
        // added again every frame.
        EXPECT_EQ(CBreakableGlass::windowsToDrawCount, 0);
    }
    // Beyond 40, or broken: nothing.
    CObject* far = Window(CVector(0, 40.5f, 0));
    // Placed well within range, so that only the broken flag can keep it from being drawn.
    CObject* broken = Window(CVector(0, 10, 0));
    broken->objectFlags |= CObject::kGlassBroken;
    CBreakableGlass::AddWindowToDraw(far);
    CBreakableGlass::AddWindowToDraw(broken);
    kit::ClearNullDeviceDraws();
    CBreakableGlass::Render();
    EXPECT_TRUE(Draws().empty());
}

TEST_F(BreakableGlassTest, AnIntactWindowHasOnlyItsGlintAndTheListTakesThirtyOne)
{
    for (int i = 0; i < 40; i++)
        CBreakableGlass::AddWindowToDraw(Window(CVector(float(i % 8) * 3.0f - 12.0f, 10, 0)));
    EXPECT_EQ(CBreakableGlass::windowsToDrawCount, 31);
    kit::ClearNullDeviceDraws();
    CBreakableGlass::Render();
    EXPECT_TRUE(DrawsWith(CShadows::windowCrackTexture).empty());
    // 31 windows of 4 vertices and 12 indices: the glint range (64 vertices) is drawn early twice.
    const std::vector<kit::NullDrawRecord> glints = DrawsWith(CShadows::headlightTexture);
    // Sixteen windows would fill 64 vertices exactly and 31 would then need two draws. Three draws
    // fit a range emptied before it is quite full: 15, 15 and 1 windows.
    ASSERT_EQ(glints.size(), 3u);
    int indices = 0;
    for (const kit::NullDrawRecord& draw : glints) {
        EXPECT_LE(draw.vertexCount, 64);
        indices += draw.indexCount;
    }
    // The total shows that no window is lost or drawn twice when the range is emptied midway.
    EXPECT_EQ(indices, 31 * 12);
}

// A frame whose drawing never came (the camera could not begin its update) leaves its windows
// listed. They are the level's objects, so the level's end forgets them, and the shards still
// falling: a frame after the end draws neither.
TEST_F(BreakableGlassTest, AtTheLevelsEndTheListedWindowsAndTheFallingShardsAreForgotten)
{
    CBreakableGlass::BreakWindow(Window(CVector(0, 20, 1)), 1000.0f, CVector(), CVector(), true);
    ASSERT_EQ(PanesInUse(), 5);
    CObject* window = Window(CVector(0, 20, 0));
    window->objectFlags |= CObject::kGlassCracked;
    CBreakableGlass::AddWindowToDraw(window);

    // TearDown calls Shutdown again after this test, so it has to bear being called twice in a
    // row.
    CBreakableGlass::Shutdown();
    EXPECT_EQ(CBreakableGlass::windowsToDrawCount, 0);
    // The entries themselves must be cleared, not just the count, or they would keep pointing at
    // objects the level has deleted.
    for (const CObject* listed : CBreakableGlass::windowsToDraw)
        EXPECT_EQ(listed, nullptr);
    EXPECT_EQ(PanesInUse(), 0);
    kit::ClearNullDeviceDraws();
    // A shard that survived would be at its full shade by now, so it could not go unnoticed.
    CTimer::timeInMilliseconds += 500;
    CBreakableGlass::Update();
    CBreakableGlass::Render();
    EXPECT_TRUE(Draws().empty());
}

TEST_F(BreakableGlassTest, TheShadeOfAPaneWhoseAxesGrewStaysWithinAByte)
{
    // With no direction at all the shade comes to 28: 0.57 to the sixth power is about 0.034,
    // times 235 is about 8, plus 20.
    EXPECT_EQ(CBreakableGlass::GlassShade(CVector(0, 0, 0)), int32_t(235.0f * std::pow(0.57f, 6.0f) + 20.0f));
    // An axis longer than 1 pushes the formula past 255, so the result has to be capped. Render
    // puts the shade into the top eight bits of a colour, where a larger value would not fit.
    EXPECT_EQ(CBreakableGlass::GlassShade(CVector(0, -3.0f, 0)), 255);
    const int32_t shade = CBreakableGlass::GlassShade(CVector(0.3f, -40.0f, 2.0f));
    EXPECT_GE(shade, 0);
    EXPECT_LE(shade, 255);
}

}  // namespace
