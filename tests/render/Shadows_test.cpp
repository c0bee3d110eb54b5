// Shadows: the projection onto the buildings' collision triangles (flat floors, slopes, edges,
// walls, heights, the grid's edge), the stores (frame shadows, static shadows kept until they
// move, permanent shadows fading over the last quarter of their life), the shadows of cars, their
// lights, peds, poles and of the player away from point lights, the axes, and the drawing grouped
// by type and texture through the shared buffer as the null device receives it; on the OpenGL
// device a dark shadow darkens a lit floor inside its rectangle only and a headlight brightens it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "camera/Camera.h"
#include "core/Timer.h"
#include "peds/PlayerPed.h"
#include "peds/PlayerState.h"
#include "platform/kit/Immediate.h"
#include "platform/kit/Raster.h"
#include "platform/kit/RenderState.h"
#include "render/EffectsWorldFixture.h"
#include "render/PointLights.h"
#include "render/Shadows.h"
#include "script/CutsceneDirector.h"
#include "vehicles/Car.h"

namespace {

// The floor block stands at (0, 20, -3): its floor at z = -3 from x -10 to 10 and y 10 to 30.
const CVector kFloorAt(0.0f, 20.0f, -3.0f);

// Collects the extent of drawn vertices on each axis. It starts turned inside out, so the first
// Add sets both ends. With no vertices the limits stay at 1e9 and -1e9, which makes the nearness
// checks of the tests fail instead of passing on nothing.
struct Bounds
{
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f, minZ = 1e9f, maxZ = -1e9f;

    void Add(const kit::V3d& p)
    {
        minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
        minZ = std::min(minZ, p.z), maxZ = std::max(maxZ, p.z);
    }
};

class ShadowTest : public test::EffectsWorldFixture
{
protected:
    void SetUp() override
    {
        StartWorld();
        // A fatal assertion inside StartWorld returns only from that function, so it has to be
        // asked for here before a building is placed in a world that did not start.
        if (HasFatalFailure())
            return;
        mFloor = PlaceBuilding(kFloorModel, kFloorAt);
        CPointLights::numLights = 0;  // as every game frame starts
        // Round strengths keep the expected numbers below easy to trace: 200 is the full strength
        // for cars, peds and poles, 100 the one for the player's shadows from point lights.
        CTimeCycle::shadowStrength = 200;
        CTimeCycle::entityShadowStrength = 100;
    }

    // A dark frame shadow over the floor block.
    static void Frame(const CVector& centre, float frontY, float sideX, float zDistance = 5.0f, float scale = 1.0f)
    {
        // The front axis runs along y and the side axis along x, both as half sizes, so the
        // rectangle covers centre.x ± sideX and centre.y ± frontY. Strength 200 and colour 10, 20,
        // 30 are what the vertices are later checked against.
        CShadows::StoreFrameShadow(SHADOWTYPE_DARK, CShadows::carTexture, centre, 0.0f, frontY, sideX, 0.0f, 200, 10,
                                   20, 30, zDistance, 0, scale);
    }

    // The frame shadows drawn, every vertex of every drawing.
    static Bounds RenderedFrame(int* vertices = nullptr)
    {
        // Earlier records are dropped first, so Draws() then holds only what this rendering sent.
        // RenderFrameShadows also empties the store, so a test may store and render again without
        // resetting the count.
        kit::ClearNullDeviceDraws();
        CShadows::RenderFrameShadows();
        Bounds bounds;
        int count = 0;
        for (const kit::NullDrawRecord& draw : Draws()) {
            count += draw.vertexCount;
            for (const kit::V3d& p : draw.positions)
                bounds.Add(p);
        }
        if (vertices)
            *vertices = count;
        return bounds;
    }

    // A slot counts as in use only while it holds polygons. A null result therefore means that the
    // shadow has gone, was refused, or met no triangle, which is why the tests store their static
    // shadows over the floor block.
    static CStaticShadow* StaticOf(EffectId id)
    {
        for (CStaticShadow& shadow : CShadows::staticShadows)
            if (shadow.polygons && shadow.id == id)
                return &shadow;
        return nullptr;
    }

    // The smallest x of a static shadow's polygons.
    static float LowestX(const CStaticShadow& shadow)
    {
        // Walks the shadow's linked polygons. The lowest corner moves with the rectangle and with
        // its side axis, so one number shows whether the shadow was projected again.
        float lowest = 1e9f;
        for (const CShadowPolygon* p = shadow.polygons; p; p = p->next)
            for (int k = 0; k < p->numPoints; ++k)
                lowest = std::min(lowest, p->points[k].x);
        return lowest;
    }

    // Polygons come from a fixed pool. Free ones plus those held by shadows must add up to
    // kNumPolygons, so this count shows both leaks and needless new projections.
    static int FreePolygonCount()
    {
        int count = 0;
        for (const CShadowPolygon* p = CShadows::freePolygons; p; p = p->next)
            ++count;
        return count;
    }

    CBuilding* mFloor = nullptr;
};

// ---- projection -----------------------------------------------------------------------------------

TEST_F(ShadowTest, AShadowOverTheFloorLiesOnItAndTheWallTakesNone)
{
    // From x -3 to 3 and y 18 to 22, across the floor's diagonal and up to its wall at x -10.
    Frame(CVector(0, 20, -1), 2.0f, 3.0f);
    int vertices = 0;
    const Bounds drawn = RenderedFrame(&vertices);
    // Both polygons of the shadow share type and texture, so they leave in one drawing.
    ASSERT_EQ(Draws().size(), 1u);
    EXPECT_NEAR(drawn.minX, -3.0f, 1e-4f);
    EXPECT_NEAR(drawn.maxX, 3.0f, 1e-4f);
    EXPECT_NEAR(drawn.minY, 18.0f, 1e-4f);
    EXPECT_NEAR(drawn.maxY, 22.0f, 1e-4f);
    // The polygons are lifted 0.03 off the surface. Checking both the lowest and the highest z
    // also proves that no part climbs the wall.
    EXPECT_NEAR(drawn.minZ, -3.0f + 0.03f, 1e-5f);
    EXPECT_NEAR(drawn.maxZ, -3.0f + 0.03f, 1e-5f);
    EXPECT_GE(vertices, 6);  // the diagonal splits it into two polygons
    // Each vertex carries the shadow's colour with its strength as alpha, here 200.
    for (uint32_t colour : Draws()[0].colours)
        EXPECT_EQ(colour, kit::PackColour(10, 20, 30, 200));
    // Rendering uses the frame shadows up; anything that wants one in the next frame has to store
    // it again.
    EXPECT_EQ(CShadows::frameShadowCount, 0);
}

TEST_F(ShadowTest, AShadowIsClippedAtTheFloorsEdgeAndFollowsASlope)
{
    Frame(CVector(9, 20, -1), 1.0f, 3.0f);  // x 6 to 12, the floor ends at 10
    Bounds drawn = RenderedFrame();
    EXPECT_NEAR(drawn.minX, 6.0f, 1e-4f);
    EXPECT_NEAR(drawn.maxX, 10.0f, 1e-4f);

    // Over the slope (local x 23.5 to 24.5): z = (x - 20) / 2 above the block.
    Frame(CVector(24, 20, 2), 0.5f, 0.5f);
    kit::ClearNullDeviceDraws();
    CShadows::RenderFrameShadows();
    ASSERT_EQ(Draws().size(), 1u);
    // The height is checked vertex by vertex against the slope's own equation. At x = 24 that is
    // -3 + 4 x 0.5 + 0.03 = -0.97, so a flat polygon would fail at the rectangle's ends even if
    // its middle fitted.
    for (const kit::V3d& p : Draws()[0].positions)
        EXPECT_NEAR(p.z, -3.0f + (p.x - 20.0f) * 0.5f + 0.03f, 1e-4f) << p.x;
}

TEST_F(ShadowTest, OnlyTrianglesWithinTheShadowsHeightsTakeIt)
{
    // The floor at z = -3 takes the shadow when it lies between centreZ - zDistance and centreZ.
    // The first case spans -6 to -1 and the last only -3.1 to -2.9; both hold -3. The second ends
    // at -2 and the third begins below the floor.
    const struct
    {
        float centreZ, zDistance;
        bool drawn;
    } cases[] = {
        {-1.0f, 5.0f, true},   // 2 above the floor, reaching 5 down
        {3.0f, 5.0f, false},   // the floor lies 6 below
        {-3.5f, 5.0f, false},  // below the floor
        {-2.9f, 0.2f, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.centreZ);
        Frame(CVector(0, 20, c.centreZ), 1.0f, 1.0f, c.zDistance);
        // The bounds are not needed here. The call fills Draws() and empties the store, so each
        // case starts with no shadow left from the one before.
        RenderedFrame();
        EXPECT_EQ(!Draws().empty(), c.drawn);
    }
}

TEST_F(ShadowTest, ATurnedBuildingTakesTheShadowInItsOwnFrame)
{
    // The grid block turned a quarter: its floor still covers x and y within 20 of its origin.
    PlaceBuilding(kGridModel, CVector(100, 0, 0), 1.5707964f);
    // The rectangle is 4 wide in x, 2 deep in y and away from the block's origin. A result left in
    // the building's own axes, or turned back the wrong way, would show as swapped or shifted
    // limits.
    Frame(CVector(110, 5, 1), 1.0f, 2.0f, 3.0f);
    const Bounds drawn = RenderedFrame();
    EXPECT_NEAR(drawn.minX, 108.0f, 1e-3f);
    EXPECT_NEAR(drawn.maxX, 112.0f, 1e-3f);
    EXPECT_NEAR(drawn.minY, 4.0f, 1e-3f);
    EXPECT_NEAR(drawn.maxY, 6.0f, 1e-3f);
    EXPECT_NEAR(drawn.maxZ, 0.03f, 1e-5f);
}

// The sector range of a rectangle that reaches past the grid's edge is clamped to the grid.
TEST_F(ShadowTest, ARectanglePartlyOffTheSectorsIsProjectedOnTheSectorsInside)
{
    // The floor reaches 10 to each side, so it covers x 1985 to 2005 and the rectangle overlaps it
    // from 1999 on.
    PlaceBuilding(kFloorModel, CVector(1995, 0, 0));
    Frame(CVector(2003, 0, 1), 2.0f, 4.0f);  // x 1999 to 2007; the floor ends at 2005
    const Bounds drawn = RenderedFrame();
    ASSERT_FALSE(Draws().empty());
    // Floats near 2000 are about 0.00012 apart, so the 1e-4 used near the origin would be too
    // tight here.
    EXPECT_NEAR(drawn.minX, 1999.0f, 1e-2f);
    EXPECT_NEAR(drawn.maxX, 2005.0f, 1e-2f);
}

TEST_F(ShadowTest, TheFortyNinthFrameShadowIsDropped)
{
    for (int i = 0; i < 49; ++i)
        Frame(CVector(float(i % 7) - 3.0f, 20, -1), 0.2f, 0.2f);
    // The store stays at its limit and the extra shadow is ignored: nothing is written past the
    // end of the array.
    EXPECT_EQ(CShadows::frameShadowCount, CShadows::kMaxFrameShadows);
    int vertices = 0;
    RenderedFrame(&vertices);
    EXPECT_EQ(CShadows::frameShadowCount, 0);
}

// ---- drawing --------------------------------------------------------------------------------------

TEST_F(ShadowTest, ShadowsAreDrawnGroupedByTypeAndTextureInTheirBlending)
{
    // Four shadows at one place. The third shares type and texture with the first although another
    // was stored between them, and the fourth shares the texture but not the type, so three
    // drawings are expected.
    const CVector at(0, 20, -1);
    CShadows::StoreFrameShadow(SHADOWTYPE_DARK, CShadows::carTexture, at, 0, 1, 1, 0, 100, 0, 0, 0, 5, 0, 1);
    CShadows::StoreFrameShadow(SHADOWTYPE_ADDITIVE, CShadows::headlightTexture, at, 0, 1, 1, 0, 100, 0, 0, 0, 5, 0, 1);
    CShadows::StoreFrameShadow(SHADOWTYPE_DARK, CShadows::carTexture, at, 0, 2, 2, 0, 100, 0, 0, 0, 5, 0, 1);
    CShadows::StoreFrameShadow(SHADOWTYPE_INVCOLOR, CShadows::carTexture, at, 0, 1, 1, 0, 100, 0, 0, 0, 5, 0, 1);
    kit::ClearNullDeviceDraws();
    CShadows::RenderFrameShadows();
    ASSERT_EQ(Draws().size(), 3u);
    // Source and destination factors for each type. Dark mixes the shadow's colour over the floor
    // by alpha, additive adds the colour and ignores alpha, and the inverse colour type multiplies
    // the floor by one minus the colour.
    const struct
    {
        uint32_t source, destination;
        kit::Raster* raster;
    } expected[] = {
        {kit::BLEND_SRC_ALPHA, kit::BLEND_INV_SRC_ALPHA, CShadows::carTexture->raster},
        {kit::BLEND_ONE, kit::BLEND_ONE, CShadows::headlightTexture->raster},
        {kit::BLEND_ZERO, kit::BLEND_INV_SRC_COLOUR, CShadows::carTexture->raster},
    };
    for (size_t i = 0; i < 3; ++i) {
        const kit::NullDrawRecord& draw = Draws()[i];
        EXPECT_EQ(draw.states[kit::RenderState::SrcBlend], expected[i].source) << i;
        EXPECT_EQ(draw.states[kit::RenderState::DestBlend], expected[i].destination) << i;
        EXPECT_EQ(draw.states.raster, expected[i].raster) << i;
        // Shadows lie on the same surface and may overlap. As they write no depth, one cannot hide
        // the next.
        EXPECT_EQ(draw.states[kit::RenderState::ZWriteEnable], 0u);
        EXPECT_EQ(draw.states[kit::RenderState::VertexAlphaEnable], 1u);
        EXPECT_TRUE(draw.textured);
    }
    // The two dark car shadows went together into the first drawing.
    EXPECT_GT(Draws()[0].vertexCount, Draws()[1].vertexCount);
    // Depth writing is switched on again afterwards, since render states persist and whatever is
    // drawn next would inherit the change.
    EXPECT_EQ(kit::RenderStateGet(kit::RenderState::ZWriteEnable), 1u);
}

// The buffer is drawn before a polygon would take it past 255 vertices or 1023 indices.
TEST_F(ShadowTest, ABigShadowOverManyTrianglesIsDrawnInBatchesThatFitTheBuffer)
{
    PlaceBuilding(kGridModel, CVector(0, 200, 0));
    Frame(CVector(0, 200, 1), 19.5f, 19.5f, 3.0f);  // nearly the whole grid: 200 triangles
    int vertices = 0;
    RenderedFrame(&vertices);
    // 200 triangles give at least 200 polygons of three or more vertices, so at least 600 in all.
    // At no more than 255 a drawing, 600 cannot fit into two.
    ASSERT_GE(Draws().size(), 3u);
    for (const kit::NullDrawRecord& draw : Draws()) {
        EXPECT_LE(draw.vertexCount, 255);
        EXPECT_LE(draw.indexCount, 1023);
        // Each batch holds whole triangles: none is split between two drawings.
        EXPECT_EQ(draw.indexCount % 3, 0);
    }
    // No polygon is lost when the buffer is flushed in the middle of a shadow.
    EXPECT_GE(vertices, 200 * 3);
}

// ---- static shadows -------------------------------------------------------------------------------

TEST_F(ShadowTest, AStaticShadowKeepsItsPolygonsUntilItMoves)
{
    const EffectId id = 77;
    // Stores the same shadow each time apart from its place, tolerance and side axis, so whatever
    // changes between two calls can come only from those three.
    const auto store = [&](const CVector& at, float tolerance, float sideX = 2.0f) {
        CShadows::StoreStaticShadow(id, SHADOWTYPE_DARK, CShadows::poleTexture, at, 0.0f, 2.0f, sideX, 0.0f, 150, 0, 0,
                                    0, 5.0f, 1.0f, 40.0f, false, tolerance);
    };
    const CVector start(0, 20, -1);
    store(start, 0.0f);
    CStaticShadow* shadow = StaticOf(id);
    ASSERT_NE(shadow, nullptr);
    // Kept for comparison: the same list head, lowest corner and free count later mean that the
    // projection was reused and not merely repeated with the same result.
    const CShadowPolygon* polygons = shadow->polygons;
    const float firstX = LowestX(*shadow);
    const int freeAfterFirst = FreePolygonCount();

    for (int frame = 0; frame < 5; ++frame) {
        // One turn of the loop is one game frame. The update clears the mark left by the last
        // store, and the store that follows sets it again, so the shadow survives the next update.
        CShadows::UpdateStaticShadows();
        // The offset is taken from the start each time and does not add up over the five frames.
        store(start + CVector(0.04f, 0.0f, 1.0f), 0.0f);  // under 0.05 across, under 2.0 up
        ASSERT_EQ(StaticOf(id), shadow);
        EXPECT_EQ(shadow->polygons, polygons);
        EXPECT_EQ(LowestX(*shadow), firstX);
    }
    EXPECT_EQ(FreePolygonCount(), freeAfterFirst);

    store(start + CVector(0.06f, 0.0f, 0.0f), 0.0f);  // moved: projected again
    EXPECT_NEAR(LowestX(*shadow) - firstX, 0.06f, 1e-4f);
    // The old polygons went back to the pool before or while the new ones were taken, and the
    // shifted rectangle needs just as many.
    EXPECT_EQ(FreePolygonCount(), freeAfterFirst);
    const float movedX = LowestX(*shadow);
    // The shadow was last projected 0.06 from the start, so this is a move of 0.44: far over the
    // default 0.05 but under the tolerance of 1.
    store(start + CVector(0.5f, 0.0f, 0.0f), 1.0f);  // within its tolerance: kept
    EXPECT_EQ(LowestX(*shadow), movedX);
    // The place is the one it was last projected at, so only the wider side can force a new
    // projection. The side grows from 2 to 2.5 and the lowest corner moves 0.5 further out.
    store(start + CVector(0.06f, 0.0f, 0.0f), 0.0f, 2.5f);  // other axes: projected again
    EXPECT_NEAR(LowestX(*shadow), movedX - 0.5f, 1e-4f);
}

TEST_F(ShadowTest, StaticShadowsGoWhenNotRefreshedUnlessKeptBriefly)
{
    CTimer::timeInMilliseconds = 1000;
    const CVector at(0, 20, -1);
    // The two shadows differ only in id and in the flag before the tolerance: false goes at the
    // first update without a new store, true is kept for a while longer.
    CShadows::StoreStaticShadow(1, SHADOWTYPE_DARK, nullptr, at, 0, 1, 1, 0, 100, 0, 0, 0, 5, 1, 40, false, 0);
    CShadows::StoreStaticShadow(2, SHADOWTYPE_DARK, nullptr, at, 0, 1, 1, 0, 100, 0, 0, 0, 5, 1, 40, true, 0);
    CShadows::UpdateStaticShadows();  // both were stored since the last update
    ASSERT_NE(StaticOf(1), nullptr);
    // Nothing was stored since the update before, so the shadow without the flag is released now.
    CShadows::UpdateStaticShadows();
    EXPECT_EQ(StaticOf(1), nullptr);
    // The free polygons and those still held by shadow 2 make up the whole pool, so shadow 1 gave
    // all of its polygons back.
    EXPECT_EQ(FreePolygonCount() + CShadows::CountPolygons(*StaticOf(2)), CShadows::kNumPolygons);
    CTimer::timeInMilliseconds = 6000;  // lastRefresh + 5000 is not yet below now
    CShadows::UpdateStaticShadows();
    EXPECT_NE(StaticOf(2), nullptr);
    // The last store was at 1000, and 1000 + 5000 = 6000 is now below the clock for the first
    // time.
    CTimer::timeInMilliseconds = 6001;
    CShadows::UpdateStaticShadows();
    EXPECT_EQ(StaticOf(2), nullptr);
    EXPECT_EQ(FreePolygonCount(), CShadows::kNumPolygons);
}

TEST_F(ShadowTest, AStaticShadowFadesTowardItsDrawDistanceAndNoneIsStoredBeyondIt)
{
    const CVector at(0, 20, -1);
    // The last quarter of the draw distance is the fade. A shadow exactly at its draw distance is
    // refused, and a zero or negative draw distance refuses it too.
    const struct
    {
        float drawDistance;
        bool stored;
        int16_t intensity;
    } cases[] = {
        {40.0f, true, 200},  // 20 away: inside three quarters
        {25.0f, true, 160},  // 20 of 25: 1 - (20 - 18.75) * 4 / 25 = 0.8
        {20.0f, false, 0},  {0.0f, false, 0}, {-30.0f, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.drawDistance);
        CShadows::StoreStaticShadow(5, SHADOWTYPE_DARK, nullptr, at, 0, 1, 1, 0, 200, 200, 100, 0, 5, 1, c.drawDistance,
                                    false, 0);
        const CStaticShadow* shadow = StaticOf(5);
        ASSERT_EQ(shadow != nullptr, c.stored);
        if (shadow) {
            EXPECT_EQ(shadow->intensity, c.intensity);
            // Red was stored as 200, the same as the strength, so one expected number shows that
            // the fade scales the colour along with the strength.
            EXPECT_EQ(shadow->red, c.intensity);
        }
        // The first update clears the mark of the store above and the second releases the shadow,
        // so the next case is projected afresh under the same id.
        CShadows::UpdateStaticShadows();
        CShadows::UpdateStaticShadows();
    }
}

TEST_F(ShadowTest, StaticShadowsAreDrawnFromTheirPolygonsThinnedByFog)
{
    CShadows::StoreStaticShadow(9, SHADOWTYPE_ADDITIVE, CShadows::headlightTexture, CVector(0, 20, -1), 0, 1, 1, 0, 200,
                                50, 60, 70, 5, 3.0f, 40, false, 0);
    CWeather::fogAmount = 0.5f;
    kit::ClearNullDeviceDraws();
    CShadows::RenderStaticShadows();
    ASSERT_EQ(Draws().size(), 1u);
    // Fog thins only the alpha; the colour stays as stored.
    for (uint32_t colour : Draws()[0].colours)
        EXPECT_EQ(colour, kit::PackColour(50, 60, 70, 150));  // (1 - 0.5 x 0.5) x 200
    // Device fog is off while the shadows are drawn, as the fog has already been taken out of the
    // alpha.
    EXPECT_EQ(Draws()[0].states[kit::RenderState::FogEnable], 0u);
    EXPECT_EQ(Draws()[0].states.raster, CShadows::headlightTexture->raster);
}

// ---- permanent shadows ----------------------------------------------------------------------------

TEST_F(ShadowTest, APermanentShadowIsFullForThreeQuartersOfItsLifeThenFadesAndGoes)
{
    CTimer::timeInMilliseconds = 1000;
    CShadows::AddPermanentShadow(SHADOWTYPE_DARK, CShadows::bloodPoolTexture, CVector(0, 20, -1), 1, 0, 0, -1, 200, 120,
                                 0, 0, 4.0f, 8000);
    // A permanent shadow is shown through a static shadow whose id is made from its own slot, so
    // that id is the way to find it.
    const EffectId id = EffectIdOf(&CShadows::permanentShadows[0]);
    // A quarter of 8000 is 2000, so the fade runs from age 6000 to 8000. At 7000 half is left, 200
    // x 1000 / 2000 = 100. At 7999 the strength is cut down to 0 but the shadow still exists; it
    // ends at 8000 exactly.
    const struct
    {
        uint32_t age;
        int16_t intensity;  // -1: gone
    } steps[] = {{0, 200}, {3000, 200}, {5999, 200}, {6000, 200}, {7000, 100}, {7500, 50}, {7999, 0}, {8000, -1}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.age);
        CTimer::timeInMilliseconds = 1000 + step.age;
        // The order matters: the static update clears the old mark, then the permanent update
        // stores the shadow again under the same id. A shadow whose life has ended is not stored
        // again and falls at the next static update.
        CShadows::UpdateStaticShadows();
        CShadows::UpdatePermanentShadows();
        const CStaticShadow* shadow = StaticOf(id);
        if (step.intensity < 0) {
            // Type 0 marks a free slot. The static shadow outlives its permanent one by an update,
            // because it was stored in the previous step and the update above only cleared its
            // mark.
            EXPECT_EQ(CShadows::permanentShadows[0].type, 0);
            CShadows::UpdateStaticShadows();
            EXPECT_EQ(StaticOf(id), nullptr);
        } else {
            ASSERT_NE(shadow, nullptr);
            EXPECT_EQ(shadow->intensity, step.intensity);
            // The colour fades in step with the strength: at 100 of 200 the red of 120 becomes 60.
            EXPECT_EQ(shadow->red, uint8_t(step.intensity * 120 / 200));
        }
    }
}

// A life too short to have a quarter (lifeTime >> 2 is 0) keeps its strength to its end.
TEST_F(ShadowTest, APermanentShadowShorterThanFourMillisecondsIsNeverFaded)
{
    CTimer::timeInMilliseconds = 500;
    CShadows::AddPermanentShadow(SHADOWTYPE_DARK, nullptr, CVector(0, 20, -1), 1, 0, 0, -1, 200, 1, 2, 3, 4.0f, 3);
    // At age 2 of 3 a fade measured over the last quarter would already divide by that zero
    // quarter, so the full 200 shows that the fade was left out.
    CTimer::timeInMilliseconds = 502;
    CShadows::UpdatePermanentShadows();
    const CStaticShadow* shadow = StaticOf(EffectIdOf(&CShadows::permanentShadows[0]));
    ASSERT_NE(shadow, nullptr);
    EXPECT_EQ(shadow->intensity, 200);
    CTimer::timeInMilliseconds = 503;
    CShadows::UpdatePermanentShadows();
    EXPECT_EQ(CShadows::permanentShadows[0].type, 0);
    CShadows::ClearPermanentShadows();
}

TEST_F(ShadowTest, PermanentShadowsAreRefusedWhenAllAreTakenAndClearedAtOnce)
{
    // One more than there are slots; x numbers the shadows so the last slot can show whose shadow
    // it holds.
    for (int i = 0; i < CShadows::kNumPermanentShadows + 1; ++i)
        CShadows::AddPermanentShadow(SHADOWTYPE_DARK, nullptr, CVector(float(i), 0, 0), 1, 0, 0, -1, 100, 0, 0, 0, 4,
                                     1000);
    for (const CPermanentShadow& shadow : CShadows::permanentShadows)
        EXPECT_NE(shadow.type, 0);
    // The extra shadow, with x = 48, was refused and did not replace the one in the last slot.
    EXPECT_EQ(CShadows::permanentShadows[CShadows::kNumPermanentShadows - 1].position.x, 47.0f);
    CShadows::ClearPermanentShadows();
    for (const CPermanentShadow& shadow : CShadows::permanentShadows)
        EXPECT_EQ(shadow.type, 0);
}

// ---- the shadows of things ------------------------------------------------------------------------

TEST_F(ShadowTest, TheScriptsKindsOfShadow)
{
    const struct
    {
        uint8_t kind, type;
        kit::Texture* texture;
    } kinds[] = {
        {1, SHADOWTYPE_DARK, CShadows::carTexture},           {2, SHADOWTYPE_DARK, CShadows::pedTexture},
        {3, SHADOWTYPE_ADDITIVE, CShadows::explosionTexture}, {4, SHADOWTYPE_DARK, CShadows::heliTexture},
        {5, SHADOWTYPE_ADDITIVE, CShadows::headlightTexture}, {6, SHADOWTYPE_DARK, CShadows::bloodPoolTexture},
    };
    for (const auto& k : kinds) {
        // Nothing is rendered between the calls, so each shadow lands in the next slot and the
        // newest is at the count minus one.
        CShadows::StoreShadowToBeRendered(k.kind, CVector(1, 2, 3), 1, 0, 0, 1, 90, 1, 2, 3);
        const CFrameShadow& shadow = CShadows::frameShadows[CShadows::frameShadowCount - 1];
        EXPECT_EQ(shadow.type, k.type) << int(k.kind);
        EXPECT_EQ(shadow.texture, k.texture) << int(k.kind);
        // Reach and scale are not among the arguments; each kind gets the same fixed ones.
        EXPECT_FLOAT_EQ(shadow.zDistance, 15.0f);
        EXPECT_FLOAT_EQ(shadow.scale, 1.0f);
    }
    // Kinds outside 1 to 6 store nothing, which leaves the count at six.
    CShadows::StoreShadowToBeRendered(7, CVector(), 1, 0, 0, 1, 90, 1, 2, 3);
    CShadows::StoreShadowToBeRendered(0, CVector(), 1, 0, 0, 1, 90, 1, 2, 3);
    EXPECT_EQ(CShadows::frameShadowCount, 6);
}

TEST_F(ShadowTest, ACarsShadowWeakensFromThirteenAndAHalfUnitsAndEndsAtEighteen)
{
    CCar* car = Keep(new CCar(kCarModel, 1));
    ASSERT_NE(car, nullptr);
    car->matrix.SetRotateZ(0.0f);
    // The fade covers the last quarter of 18, from 13.5, and 0.2222 is about 1 / 4.5. At 16 that
    // leaves 1 - 2.5 x 0.2222 = 0.4445, and 0.4445 x 200 = 88.9 is cut to 88. The limit itself
    // already stores none.
    const struct
    {
        float distance;
        int stored;
        int16_t intensity;
    } cases[] = {{10.0f, 1, 200}, {16.0f, 1, int16_t((1.0f - 2.5f * 0.2222f) * 200.0f)}, {18.0f, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.distance);
        car->matrix.GetPosition() = CVector(c.distance, 0, 0);
        CShadows::StoreCarShadow(car);
        ASSERT_EQ(CShadows::frameShadowCount, c.stored);
        if (!c.stored)
            continue;
        const CFrameShadow& shadow = CShadows::frameShadows[0];
        EXPECT_EQ(shadow.intensity, c.intensity);
        EXPECT_EQ(shadow.red, c.intensity);
        EXPECT_EQ(shadow.texture, CShadows::carTexture);
        // The box is 4.5 long (y -2 to 2.5) and 2 wide: its middle 0.25 ahead of the car.
        EXPECT_FLOAT_EQ(shadow.position.y, 0.25f);
        // The axes are half sizes: 4.5 / 2 along the car and 2 / 2 across it.
        EXPECT_FLOAT_EQ(shadow.frontY, 2.25f);
        EXPECT_FLOAT_EQ(shadow.sideX, 1.0f);
        EXPECT_FLOAT_EQ(shadow.zDistance, 4.5f);
        // These shadows are only inspected, never rendered, so the store has to be emptied by hand
        // before the next case.
        CShadows::frameShadowCount = 0;
    }
    // Upside down its side is turned over; in a cutscene the distance shrinks by the draw distance.
    car->matrix.SetRotateY(3.1415927f);
    // 30 is well past the limit of 18, so the shadow can be stored only because the cutscene
    // shrinks the distance.
    car->matrix.GetPosition() = CVector(30, 0, 0);
    CCutsceneDirector::running = 1;
    CShadows::StoreCarShadow(car);
    // The flag is static and would otherwise carry on into whatever runs next.
    CCutsceneDirector::running = 0;
    ASSERT_EQ(CShadows::frameShadowCount, 1);
    EXPECT_GT(CShadows::frameShadows[0].sideX, 0.9f);  // right is -x upside down: the side is turned back
    CShadows::frameShadowCount = 0;
    CTimeCycle::shadowStrength = 0;
    CShadows::StoreCarShadow(car);
    EXPECT_EQ(CShadows::frameShadowCount, 0);
}

TEST_F(ShadowTest, ACarsLightShadowFadesFromEighteenUnitsAndNotBehindTheCamera)
{
    CCar* car = Keep(new CCar(kCarModel, 1));
    // The light weakens from 18 to 27 units, so 22.5 is halfway and halves the red. Behind the
    // camera it is kept up to behindLimit: 4 behind passes a limit of 5 and 6 does not. The two
    // top-down modes skip both tests, so even 40 units away in either direction keeps full red.
    const struct
    {
        CVector at;
        float behindLimit;
        int16_t mode;
        int red;  // -1: none
    } cases[] = {
        {{0, 10, 0}, 5.0f, PedFollow, 200},   {{0, 22.5f, 0}, 5.0f, PedFollow, 100},
        {{0, 27.5f, 0}, 5.0f, PedFollow, -1}, {{0, -4, 0}, 5.0f, PedFollow, 200},
        {{0, -6, 0}, 5.0f, PedFollow, -1},    {{0, 40, 0}, 5.0f, TopDownVehicle, 200},
        {{0, -40, 0}, 1.0f, TopDownPed, 200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.at.y);
        TheCamera.GetActiveView().mode = c.mode;
        CShadows::StoreCarLightShadow(car, 0, CShadows::headlightTexture, c.at, 0, 2, 1, 0, 200, 180, 160,
                                      c.behindLimit);
        ASSERT_EQ(CShadows::frameShadowCount, c.red < 0 ? 0 : 1);
        if (c.red >= 0) {
            const CFrameShadow& shadow = CShadows::frameShadows[0];
            EXPECT_EQ(shadow.red, c.red);
            EXPECT_EQ(shadow.type, SHADOWTYPE_ADDITIVE);
            // The strength stays at 128 whatever the distance. Additive blending takes no account
            // of alpha, so the fade has to be in the colours.
            EXPECT_EQ(shadow.intensity, 128);
            EXPECT_FLOAT_EQ(shadow.zDistance, 6.0f);
        }
        CShadows::frameShadowCount = 0;
    }
}

TEST_F(ShadowTest, APedsShadowNeedsItToBeNearAndInViewOrThePlayer)
{
    CPed* ped = Keep(new CPed(4));
    ASSERT_NE(ped, nullptr);
    // The fade begins at 6.5 and ends at 13. At 8 units 1 - 1.5 / 6.5 = 0.769 is left, and 153.8
    // is cut to 153. A ped in a vehicle throws none while driving, but one getting out does,
    // although it still counts as inside.
    const struct
    {
        CVector at;
        bool visible, inVehicle;
        ePedState state;
        int16_t intensity;  // -1 none
    } cases[] = {
        {{0, 5, 0}, true, false, PED_IDLE, 200},
        {{0, 8, 0}, true, false, PED_IDLE, int16_t((1.0f - 1.5f / 6.5f) * 200.0f)},
        {{0, 13.5f, 0}, true, false, PED_IDLE, -1},
        {{0, -5, 0}, true, false, PED_IDLE, -1},  // behind the camera
        {{0, 5, 0}, false, false, PED_IDLE, -1},
        {{0, 5, 0}, true, true, PED_DRIVING, -1},
        {{0, 5, 0}, true, true, PED_EXIT_VEHICLE, 200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.at.y);
        ped->matrix.GetPosition() = c.at;
        ped->flags.isVisible = c.visible;
        ped->m_bInVehicle = c.inVehicle;
        ped->m_nPedState = c.state;
        CShadows::StorePedShadowIfVisible(ped, 0.1f, 0.2f, 0, 0.4f, 0.4f, 0);
        ASSERT_EQ(CShadows::frameShadowCount, c.intensity < 0 ? 0 : 1);
        if (c.intensity >= 0) {
            const CFrameShadow& shadow = CShadows::frameShadows[0];
            EXPECT_EQ(shadow.intensity, c.intensity);
            EXPECT_EQ(shadow.texture, CShadows::pedTexture);
            EXPECT_FLOAT_EQ(shadow.position.x, c.at.x + 0.1f);
            EXPECT_FLOAT_EQ(shadow.zDistance, 4.0f);
        }
        CShadows::frameShadowCount = 0;
    }
    // The player's shadow is stored even behind the camera.
    CPlayerPed* player = Keep(new CPlayerPed());
    // Being the ped of a player slot is what makes this one the player. It stands 5 behind the
    // camera, where the ordinary ped above got no shadow.
    gPlayers[0].ped = player;
    player->matrix.GetPosition() = CVector(0, -5, 0);
    CShadows::StorePedShadow(player, 0, 0, 0, 0.4f, 0.4f, 0);
    EXPECT_EQ(CShadows::frameShadowCount, 1);
    // The player table outlives the test, so it must not keep pointing at this test's ped.
    gPlayers[0].ped = nullptr;
}

TEST_F(ShadowTest, APoleThrowsItsShadowAwayFromTheSunWhileItStands)
{
    // The sun's tables are read at sunIndex, so the direction and the side axes must be filled in
    // at that same entry.
    CTimeCycle::sunIndex = 3;
    CTimeCycle::sunDirections[3] = CVector(0.6f, 0.0f, 0.8f);
    float fx, fy, ox, oy;
    // Only the side axes are wanted here, and they go straight into the table; for this sun they
    // are (0, 0.5). The front axes and offsets are thrown away.
    CShadows::CalcShadowAxes(0.6f, 0.0f, 0.8f, fx, fy, CTimeCycle::sunShadowSideX[3], CTimeCycle::sunShadowSideY[3], ox,
                             oy);
    CBuilding* pole = PlaceBuilding(kFloorModel, CVector(2, 20, -1));
    CShadows::StoreShadowForPole(pole, 0.5f, 0.0f, 0.2f, 4.0f, 0.3f, 2);
    const CStaticShadow* shadow = StaticOf(EffectIdOf(pole, 53));
    ASSERT_NE(shadow, nullptr);
    // The shadow's middle lies half its length from the pole, away from the sun: 4 x 0.6 / 2 =
    // 1.2, so 2.5 - 1.2 = 1.3. With a front axis of -1.2 it reaches from the pole's foot at 2.5 to
    // 0.1.
    EXPECT_NEAR(shadow->position.x, 2.0f + 0.5f - 0.5f * 4.0f * 0.6f, 1e-5f);
    EXPECT_NEAR(shadow->position.z, -0.8f, 1e-5f);
    EXPECT_FLOAT_EQ(shadow->frontX, -0.5f * 4.0f * 0.6f);
    EXPECT_FLOAT_EQ(shadow->sideY, 0.3f * CTimeCycle::sunShadowSideY[3]);
    EXPECT_EQ(shadow->intensity, 133);  // 2 x trunc((1 - 0.5) x 200 x 2) / 3
    EXPECT_EQ(shadow->texture, CShadows::poleTexture);

    // Two updates without a store remove the first shadow, so finding none below proves that the
    // tilted pole stored none.
    CShadows::UpdateStaticShadows();
    CShadows::UpdateStaticShadows();
    // The cosine of 1.2 is about 0.36.
    pole->matrix.SetRotateX(1.2f);  // tilted over: up z below 0.5
    pole->matrix.GetPosition() = CVector(2, 20, -1);
    CShadows::StoreShadowForPole(pole, 0.5f, 0.0f, 0.2f, 4.0f, 0.3f, 2);
    EXPECT_EQ(StaticOf(EffectIdOf(pole, 53)), nullptr);
}

TEST_F(ShadowTest, TheShadowAxesOfASunDirectionAndOfOneStraightOverhead)
{
    float fx, fy, sx, sy, ox, oy;
    CShadows::CalcShadowAxes(0.6f, 0.0f, 0.8f, fx, fy, sx, sy, ox, oy);
    // This comes to -0.8, so away from the sun the shadow is longer than the 0.5 it has to the
    // side.
    EXPECT_FLOAT_EQ(fx, -0.6f * 1.6f / 0.6f * 0.5f);
    EXPECT_FLOAT_EQ(fy, 0.0f);
    EXPECT_FLOAT_EQ(sx, 0.0f);
    EXPECT_FLOAT_EQ(sy, 0.5f);
    EXPECT_FLOAT_EQ(ox, -0.3f);
    // Straight overhead the sun has no direction across the ground, and dividing by that zero
    // length would give no usable axes. Fixed axes of half length and no offset are used instead.
    CShadows::CalcShadowAxes(0.0f, 0.0f, 1.0f, fx, fy, sx, sy, ox, oy);
    EXPECT_EQ(fx, 0.0f);
    EXPECT_EQ(fy, -0.5f);
    EXPECT_EQ(sx, -0.5f);
    EXPECT_EQ(sy, 0.0f);
    EXPECT_EQ(ox, 0.0f);
    EXPECT_EQ(oy, 0.0f);
}

TEST_F(ShadowTest, ThePlayerThrowsShadowsAwayFromNearbyPointLights)
{
    CPlayerPed* player = Keep(new CPlayerPed());
    gPlayers[0].ped = player;
    player->matrix.GetPosition() = CVector(0, 10, 0);
    // Only the place, the reach and whether the light casts shadows differ between the lights; fog
    // is none unless given.
    const auto add = [](const CVector& at, float radius, bool shadows, uint8_t fog = 0) {
        CPointLights::Add(POINTLIGHT_POINT, at.x, at.y, at.z, 0, 0, 0, radius, 1, 1, 1, fog, shadows);
    };
    add(CVector(2, 10, 0), 10.0f, true);      // within half its reach: full strength
    add(CVector(0, 10, 3), 10.0f, true);      // straight above: the limit shape
    add(CVector(0, 10, 0), 10.0f, true);      // at the player: no direction, no shadow
    // The strength falls over the outer half of the reach: 1 - (7.5 - 5) / 5 = 0.5, which gives 50
    // of 100.
    add(CVector(-7.5f, 10, 0), 10.0f, true);  // 3/4 of its reach: half strength
    add(CVector(4, 10, 0), 10.0f, false);     // casts none
    add(CVector(0, 21, 0), 10.0f, true);      // out of reach
    CShadows::CastPlayerShadowsFromPointLights();
    // Of the six lights the first, second and fourth throw a shadow, and they are stored in the
    // order in which the lights were added.
    ASSERT_EQ(CShadows::frameShadowCount, 3);
    const CFrameShadow& beside = CShadows::frameShadows[0];
    EXPECT_EQ(beside.intensity, 100);
    EXPECT_FLOAT_EQ(beside.position.x, -0.5f);  // offset -(x, y) / 2 of the unit direction
    EXPECT_EQ(beside.texture, CShadows::pedTexture);
    const CFrameShadow& above = CShadows::frameShadows[1];
    // A light straight above has no direction across the ground, so unguarded axes would be
    // infinite or not a number. The values below are the same fixed ones as for an overhead sun.
    EXPECT_TRUE(std::isfinite(above.frontX) && std::isfinite(above.frontY));
    EXPECT_EQ(above.frontY, -0.5f);
    EXPECT_EQ(above.sideX, -0.5f);
    EXPECT_EQ(above.position, CVector(0, 10, 0));
    EXPECT_EQ(CShadows::frameShadows[2].intensity, 50);

    CShadows::frameShadowCount = 0;
    // The lights are still there, so the empty store comes from the strength alone.
    CTimeCycle::entityShadowStrength = 0;
    CShadows::CastPlayerShadowsFromPointLights();
    EXPECT_EQ(CShadows::frameShadowCount, 0);
    gPlayers[0].ped = nullptr;
}

TEST_F(ShadowTest, InACarThePlayerThrowsTheCarsShadowFromLightsWithoutFog)
{
    CPlayerPed* player = Keep(new CPlayerPed());
    CCar* car = Keep(new CCar(kCarModel, 1));
    gPlayers[0].ped = player;
    player->m_bInVehicle = 1;
    player->m_pVehicle = car;
    car->matrix.SetRotateZ(0.0f);
    car->matrix.GetPosition() = CVector(0, 10, 0);
    player->matrix.GetPosition() = CVector(0, 10, 0);
    // Two lights mirrored about the car and alike but for their fog. Only the one without fog may
    // throw the car's shadow.
    CPointLights::Add(POINTLIGHT_POINT, 2, 10, 0, 0, 0, 0, 10, 1, 1, 1, POINTLIGHT_FOG_NONE, true);
    CPointLights::Add(POINTLIGHT_POINT, -2, 10, 0, 0, 0, 0, 10, 1, 1, 1, POINTLIGHT_FOG_ALWAYS, true);
    CShadows::CastPlayerShadowsFromPointLights();
    ASSERT_EQ(CShadows::frameShadowCount, 1);
    const CFrameShadow& shadow = CShadows::frameShadows[0];
    // The light is within half its reach and so at full strength, but a car's shadow takes five
    // eighths of it: 500 / 8 is cut to 62.
    EXPECT_EQ(shadow.intensity, 5 * 100 / 8);
    EXPECT_EQ(shadow.texture, CShadows::carTexture);
    EXPECT_FLOAT_EQ(shadow.position.x, -1.2f);  // away from the light
    // The car stands at y = 10 and the middle of its box is 0.25 ahead of it.
    EXPECT_FLOAT_EQ(shadow.position.y, 10.25f);
    EXPECT_FLOAT_EQ(shadow.zDistance, 4.5f);
    gPlayers[0].ped = nullptr;
}

// ---- the real device ------------------------------------------------------------------------------

class ShadowBackend : public ShadowTest
{
protected:
    // Starts the world itself, because the SetUp of ShadowTest would start it without the OpenGL
    // device. The time cycle strengths are therefore not set here, and the test passes its own
    // strengths to the store.
    void SetUp() override
    {
        StartWorld("gl", os::BackendKind::Sdl);
        if (HasFatalFailure())
            return;
        PlaceBuilding(kFloorModel, kFloorAt);
        for (kit::Texture* texture : {CShadows::carTexture, CShadows::headlightTexture}) {
            uint8_t* pixels = kit::RasterLock(texture->raster, 0, kit::RASTER_LOCK_WRITE);
            ASSERT_NE(pixels, nullptr);
            // Opaque white in all 2 x 2 texels of four bytes. The drawn colour and alpha then come
            // from the vertices alone and are even right up to the rectangle's edges.
            std::fill(pixels, pixels + 2 * 2 * 4, uint8_t(255));
            kit::RasterUnlock(texture->raster);
        }
    }
};

TEST_F(ShadowBackend, ADarkShadowDarkensTheFloorInsideItsRectangleAndAHeadlightBrightensIt)
{
    // The floor must be in the picture first, since both shadows only blend with what is already
    // there, and the capture comes after them.
    DrawFloor();
    // Dark from x -5 to -1 and y 15 to 21; the headlight from x 1 to 5.
    CShadows::StoreFrameShadow(SHADOWTYPE_DARK, CShadows::carTexture, CVector(-3, 18, -1), 0, 3, 2, 0, 200, 0, 0, 0,
                               4.0f, 0, 1.0f);
    CShadows::StoreFrameShadow(SHADOWTYPE_ADDITIVE, CShadows::headlightTexture, CVector(3, 18, -1), 0, 3, 2, 0, 255,
                               100, 100, 100, 4.0f, 0, 1.0f);
    CShadows::RenderFrameShadows();
    Capture();

    const auto grey = [](const kit::Rgba& p) { return (int(p.red) + p.green + p.blue) / 3; };
    const auto [darkX, darkY] = FloorPixelOf(-3, 18);
    const auto [lightX, lightY] = FloorPixelOf(3, 18);
    // A floor point far from both rectangles gives the unshadowed level the others are compared
    // with.
    const auto [floorX, floorY] = FloorPixelOf(-8, 28);
    const int floorLevel = grey(Pixel(floorX, floorY));
    EXPECT_NEAR(floorLevel, 128, 6);
    // From about 128 the dark shadow leaves 128 x 55 / 255, roughly 28, which is some 100 lower.
    // The margin of 60 leaves room for differences in lighting and rounding.
    EXPECT_LT(grey(Pixel(darkX, darkY)), floorLevel - 60);  // 200 / 255 of the way to black
    // Additive blending puts 100 on each channel, so about 228 is expected.
    EXPECT_GT(grey(Pixel(lightX, lightY)), floorLevel + 60);
    // Just outside the dark rectangle the floor is untouched.
    const auto [outsideX, outsideY] = FloorPixelOf(-5.6f, 18);
    // This point is 0.6 outside the edge at x = -5, and the next one is 1 beyond the edge at y =
    // 21, so both directions of the rectangle are tested.
    EXPECT_NEAR(grey(Pixel(outsideX, outsideY)), floorLevel, 6);
    const auto [beyondX, beyondY] = FloorPixelOf(-3, 22);
    EXPECT_NEAR(grey(Pixel(beyondX, beyondY)), floorLevel, 6);
}

}  // namespace
