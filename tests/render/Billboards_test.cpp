// Billboards: world points projected to the screen, the sprite writers' corners, clipping, colours
// and depths, the 64-quad buffer and its flush, as the null device receives them; on the OpenGL
// device, a sprite drawn at a projected point lights those pixels and no others.
#include <gtest/gtest.h>

#include <cmath>

#include "core/RGBA.h"
#include "core/Vector.h"
#include "platform/kit/Raster.h"
#include "platform/kit/RenderState.h"
#include "platform/kit/Texture.h"
#include "render/KitHelpers.h"
#include "render/ScreenFixture.h"

namespace {

// Tests on the null device, which records the draws it receives. Draws() hands them out, so
// vertices, states and colours can be compared without any pixels.
class BillboardsTest : public test::ScreenFixture
{
protected:
    void SetUp() override { Start(); }

    // The quads waiting in the buffer, drawn and read back as the device received them.
    static std::vector<kit::Im2DVertex> Flushed()
    {
        // Earlier draws are dropped first, so back() is the one made by this flush, and an empty
        // buffer gives an empty vector. The test of rotated sprites relies on that to see that a
        // sprite was dropped. The vertices are returned by value and stay valid when the next call
        // clears the draws.
        kit::ClearNullDeviceDraws();
        CBillboards::FlushBuffer();
        if (Draws().empty())
            return {};
        return Draws().back().screenVertices;
    }

    static uint32_t Colour(int r, int g, int b, int a)
    {
        return kit::PackColour(uint8_t(r), uint8_t(g), uint8_t(b), uint8_t(a));
    }
};

// ---- projection -----------------------------------------------------------------------------------

TEST_F(BillboardsTest, ProjectionRefusesPointsUpToNearPlusOneAndBeyondFarOnlyWhenAsked)
{
    // Both limits are strict. A point at exactly near + 1.0 is refused and one at near + 1.01
    // passes; a point at exactly the far clip is refused when the far test is asked for. Without
    // that test even far + 500 is drawable, while the near limit holds either way.
    struct
    {
        float depth;
        bool farTest;
        bool drawable;
    } const cases[] = {
        {kNearClip + 1.0f, false, false},                                                  // exactly near + 1.0
        {kNearClip + 1.01f, false, true}, {0.5f, false, false},    {-10.0f, true, false},  // behind the camera
        {kFarClip - 1.0f, true, true},    {kFarClip, true, false}, {kFarClip + 500.0f, true, false},
        {kFarClip + 500.0f, false, true},
    };
    for (const auto& c : cases) {
        CVector screen;
        float sizeX = 0.0f, sizeY = 0.0f;
        EXPECT_EQ(CBillboards::ProjectToScreen(CVector(0.0f, c.depth, 0.0f), screen, sizeX, sizeY, c.farTest),
                  c.drawable)
            << "depth " << c.depth << " far test " << c.farTest;
    }
}

TEST_F(BillboardsTest, APointOnTheViewAxisLandsInTheScreenCentreWithSizesFromTheFieldOfView)
{
    CVector screen;
    float sizeX = 0.0f, sizeY = 0.0f;
    ASSERT_TRUE(CBillboards::ProjectToScreen(CVector(0.0f, 10.0f, 0.0f), screen, sizeX, sizeY, true));
    EXPECT_NEAR(screen.x, 320.0f, 1e-3f);
    EXPECT_NEAR(screen.y, 224.0f, 1e-3f);
    EXPECT_FLOAT_EQ(screen.z, 10.0f);
    EXPECT_NEAR(sizeX, 640.0f / 10.0f * 70.0f / kFieldOfView, 1e-3f);
    EXPECT_NEAR(sizeY, 448.0f / 10.0f * 70.0f / kFieldOfView, 1e-3f);

    // One unit right of and above the axis, with a view window of 0.7 x 0.525.
    ASSERT_TRUE(CBillboards::ProjectToScreen(CVector(1.0f, 10.0f, 1.0f), screen, sizeX, sizeY, true));
    // At depth 10 the view is 2 * 0.7 * 10 = 14 units wide, so one unit is 640 / 14 = 45.7 pixels
    // and x becomes 365.7. It is 10.5 units high, which makes one unit 42.7 pixels. That is
    // subtracted, because screen y grows downwards while world z grows upwards: 224 - 42.7 =
    // 181.3.
    EXPECT_NEAR(screen.x, 320.0f + 640.0f / (2.0f * 0.7f * 10.0f), 1e-2f);
    EXPECT_NEAR(screen.y, 224.0f - 448.0f / (2.0f * 0.525f * 10.0f), 1e-2f);

    SetFieldOfView(70.0f);
    EXPECT_TRUE(CBillboards::ProjectToScreen(CVector(0.0f, 10.0f, 0.0f), screen, sizeX, sizeY, true));
    // sizeX was written by the call above, so resetting the angle here does not change it: 640 /
    // 10 * 70 / 70 = 64.
    SetFieldOfView(kFieldOfView);
    EXPECT_NEAR(sizeX, 64.0f, 1e-3f);
}

TEST_F(BillboardsTest, TheHorizonLiesAheadOnTheGroundAndBelowTheScreenWhenBehind)
{
    // TheCamera is a global, so the direction set here is reset at the end of the test. Just this
    // ground direction changes between the checks; the view itself keeps looking along +y.
    TheCamera.forward2D = CVector2D(0.0f, 1.0f);
    EXPECT_NEAR(CBillboards::GetHorizonScreenY(), 224.0f, 1e-3f);
    // The camera looks along +y; a ground direction the other way puts the horizon behind it.
    TheCamera.forward2D = CVector2D(0.0f, -1.0f);
    EXPECT_GT(CBillboards::GetHorizonScreenY(), float(kHeight));
    TheCamera.forward2D = CVector2D(0.0f, 0.0f);  // the point under the camera itself
    EXPECT_GT(CBillboards::GetHorizonScreenY(), float(kHeight));
    TheCamera.forward2D = CVector2D();
}

// ---- axis-aligned sprites -------------------------------------------------------------------------

TEST_F(BillboardsTest, ASpriteIsTwoTrianglesOfItsCornersWithTheIntensityAppliedAndTheMappedDepth)
{
    // The sizes are half extents: x 100 with width 10 spans 90 to 110, and y 200 with height 5
    // spans 195 to 205. The intensity of 128 halves the colours, 200 * 128 >> 8 = 100, and 0.02 is
    // the reciprocal of the depth 50.
    CBillboards::AddSprite(100.0f, 200.0f, 50.0f, 10.0f, 5.0f, 200, 100, 50, 128, 0.02f, 77);
    ASSERT_EQ(CBillboards::count, 1);
    const std::vector<kit::Im2DVertex> v = Flushed();
    ASSERT_EQ(v.size(), 6u);
    EXPECT_EQ(Draws().back().primitive, kit::PrimitiveType::TriList);
    // Corners 0..3 and then 0 and 2 again.
    const float expected[6][4] = {{90, 195, 0, 0},  {90, 205, 0, 1}, {110, 205, 1, 1},
                                  {110, 195, 1, 0}, {90, 195, 0, 0}, {110, 205, 1, 1}};
    // A perspective mapping. The fraction is 0 at the near clip, and at the far clip its factors
    // cancel to 1, so the result runs from nearScreenDepth to farScreenDepth. The depth in the
    // divisor makes it change fast close to the camera and slowly far away.
    const float depth = CBillboards::nearScreenDepth + (CBillboards::farScreenDepth - CBillboards::nearScreenDepth) *
                                                           kFarClip * (50.0f - kNearClip) /
                                                           ((kFarClip - kNearClip) * 50.0f);
    for (int i = 0; i < 6; ++i) {
        EXPECT_FLOAT_EQ(v[i].x, expected[i][0]) << i;
        EXPECT_FLOAT_EQ(v[i].y, expected[i][1]) << i;
        EXPECT_FLOAT_EQ(v[i].u, expected[i][2]) << i;
        EXPECT_FLOAT_EQ(v[i].v, expected[i][3]) << i;
        EXPECT_NEAR(v[i].z, depth, 1e-6f) << i;
        EXPECT_FLOAT_EQ(v[i].rhw, 0.02f) << i;
        EXPECT_EQ(v[i].colour, Colour(100, 50, 25, 77)) << i;  // alpha is not scaled
    }
    EXPECT_EQ(CBillboards::count, 0);
}

TEST_F(BillboardsTest, TheNearAndFarClipDepthsMapToTheDeviceRange)
{
    // One sprite at either end of the range. A quad takes six vertices, so v[6] begins the second
    // one. Intensity 256 is the neutral value of a multiply followed by a shift of 8; 255 would
    // turn white into 254.
    CBillboards::AddSprite(100.0f, 100.0f, kNearClip, 4.0f, 4.0f, 255, 255, 255, 256, 1.0f, 255);
    CBillboards::AddSprite(100.0f, 100.0f, kFarClip, 4.0f, 4.0f, 255, 255, 255, 256, 1.0f, 255);
    const std::vector<kit::Im2DVertex> v = Flushed();
    ASSERT_EQ(v.size(), 12u);
    EXPECT_NEAR(v[0].z, kit::DeviceNearScreenZ(), 1e-6f);
    EXPECT_NEAR(v[6].z, kit::DeviceFarScreenZ(), 1e-5f);
    EXPECT_EQ(v[0].colour, Colour(255, 255, 255, 255)) << "an intensity of 256 leaves the colour";
}

TEST_F(BillboardsTest, CornersOffTheScreenAreClippedToItsEdgesWithTheVisibleFractionOfTheTexture)
{
    // The texture fraction is the part of the full extent that is cut off. In the top case y 2 and
    // half height 8 span -6 to 10, so 6 of 16 pixels are lost and v0 is 0.375. In the bottom case
    // 442 to 450 loses 2 of 8, which leaves v1 at 0.75. A sprite without width has no extent to
    // divide by, and its u has to stay at 0 and 1.
    struct
    {
        float x, y, w, h;
        float left, right, top, bottom;  // the clipped corners
        float u0, u1, v0, v1;            // texture coordinates at left/right, top/bottom
    } const cases[] = {
        {0.0f, 100.0f, 10.0f, 10.0f, 0.0f, 10.0f, 90.0f, 110.0f, 0.5f, 1.0f, 0.0f, 1.0f},       // left half off
        {640.0f, 100.0f, 10.0f, 10.0f, 630.0f, 640.0f, 90.0f, 110.0f, 0.0f, 0.5f, 0.0f, 1.0f},  // right half off
        {100.0f, 2.0f, 10.0f, 8.0f, 90.0f, 110.0f, 0.0f, 10.0f, 0.0f, 1.0f, 0.375f, 1.0f},      // top cut
        {100.0f, 446.0f, 10.0f, 4.0f, 90.0f, 110.0f, 442.0f, 448.0f, 0.0f, 1.0f, 0.0f, 0.75f},  // bottom cut
        {-5.0f, 100.0f, 0.0f, 10.0f, 0.0f, 0.0f, 90.0f, 110.0f, 0.0f, 1.0f, 0.0f, 1.0f},        // no width
    };
    for (const auto& c : cases) {
        CBillboards::AddSprite(c.x, c.y, 10.0f, c.w, c.h, 255, 255, 255, 255, 0.1f, 255);
        const std::vector<kit::Im2DVertex> v = Flushed();
        ASSERT_EQ(v.size(), 6u);
        // Corner 0 is top-left, corner 2 bottom-right.
        EXPECT_FLOAT_EQ(v[0].x, c.left) << c.x << "," << c.y;
        EXPECT_FLOAT_EQ(v[2].x, c.right) << c.x << "," << c.y;
        EXPECT_FLOAT_EQ(v[0].y, c.top) << c.x << "," << c.y;
        EXPECT_FLOAT_EQ(v[2].y, c.bottom) << c.x << "," << c.y;
        EXPECT_FLOAT_EQ(v[0].u, c.u0) << c.x << "," << c.y;
        EXPECT_FLOAT_EQ(v[2].u, c.u1) << c.x << "," << c.y;
        EXPECT_FLOAT_EQ(v[0].v, c.v0) << c.x << "," << c.y;
        EXPECT_FLOAT_EQ(v[2].v, c.v1) << c.x << "," << c.y;
    }
}

TEST_F(BillboardsTest, ASpriteDrawnNowIsOneFanOfItsFourCorners)
{
    // Drawn without a flush, so Draws() is read directly. A fan needs no repeated corners: four
    // vertices are enough where the buffer writes six. Clipping applies here too, which gives x 0
    // and u 0.5 for a sprite centred on the left edge.
    CBillboards::DrawSpriteNow(0.0f, 100.0f, 10.0f, 10.0f, 10.0f, 10, 20, 30, 256, 0.1f, 40);
    ASSERT_EQ(Draws().size(), 1u);
    EXPECT_EQ(Draws()[0].primitive, kit::PrimitiveType::TriFan);
    const std::vector<kit::Im2DVertex>& v = Draws()[0].screenVertices;
    ASSERT_EQ(v.size(), 4u);
    EXPECT_FLOAT_EQ(v[0].x, 0.0f);
    EXPECT_FLOAT_EQ(v[0].u, 0.5f);
    EXPECT_FLOAT_EQ(v[1].y, 110.0f);
    EXPECT_FLOAT_EQ(v[3].x, 10.0f);
    EXPECT_EQ(v[0].colour, Colour(10, 20, 30, 40));
    EXPECT_EQ(CBillboards::count, 0) << "the buffer is not used";
}

// ---- the buffer -----------------------------------------------------------------------------------

TEST_F(BillboardsTest, TheSixtyFourthQuadFlushesAtOnceAndTheNextStartsAgainAtTheFirstSlot)
{
    for (int i = 0; i < 63; ++i)
        CBillboards::AddSprite(100.0f + i, 100.0f, 10.0f, 2.0f, 2.0f, 255, 255, 255, 255, 0.1f, 255);
    EXPECT_TRUE(Draws().empty());
    EXPECT_EQ(CBillboards::count, 63);
    // This one fills the buffer, and the draw happens inside the call, with no FlushBuffer from
    // the test: 64 quads of 6 vertices are 384 vertices, or 128 triangles.
    CBillboards::AddSprite(300.0f, 100.0f, 10.0f, 2.0f, 2.0f, 255, 255, 255, 255, 0.1f, 255);
    ASSERT_EQ(Draws().size(), 1u);
    EXPECT_EQ(Draws()[0].vertexCount, 64 * 6);
    EXPECT_EQ(Draws()[0].primitiveCount, 128);
    EXPECT_EQ(CBillboards::count, 0);

    CBillboards::AddSprite(500.0f, 100.0f, 10.0f, 2.0f, 2.0f, 255, 255, 255, 255, 0.1f, 255);
    EXPECT_EQ(CBillboards::count, 1);
    // 500 - 2 = 498 stands in slot 0, where the very first sprite had written 98, so the new quad
    // went over the old ones.
    EXPECT_FLOAT_EQ(CBillboards::buffer[0].x, 498.0f);
}

TEST_F(BillboardsTest, AnEmptyFlushDrawsNothingAndLeavesTheStates)
{
    // With the flag set, a flush that has quads switches the depth test off and on; with nothing
    // buffered neither a draw nor a state change may reach the device. The flag is static, so it
    // is put back for later tests.
    CBillboards::noDepthTest = 1;
    CBillboards::FlushBuffer();
    EXPECT_TRUE(Draws().empty());
    EXPECT_TRUE(kit::GetNullDeviceLog().renderStateSets.empty());
    CBillboards::noDepthTest = 0;
}

TEST_F(BillboardsTest, FlatSpritesAreDrawnAtTheNearPlaneWithTheDepthTestOffForTheFlushOnly)
{
    // The 3 in the CRGBA plays no part: the alpha of the vertices is the last argument, 99.
    CBillboards::AddFlatSprite(100.0f, 50.0f, 20.0f, 10.0f, CRGBA(200, 100, 50, 3), 128, 99);
    EXPECT_EQ(CBillboards::noDepthTest, 1);
    const std::vector<kit::Im2DVertex> v = Flushed();
    ASSERT_EQ(v.size(), 6u);
    // The states stored with the draw show that the depth test was off at that moment. The two
    // recorded changes below show it going off before the draw and on again after it.
    EXPECT_EQ(Draws().back().states[kit::RenderState::ZTestEnable], 0u);
    const std::vector<kit::NullRenderStateSet>& sets = kit::GetNullDeviceLog().renderStateSets;
    ASSERT_EQ(sets.size(), 2u);
    EXPECT_EQ(sets[0].state, kit::RenderState::ZTestEnable);
    EXPECT_EQ(sets[0].value, 0u);
    EXPECT_EQ(sets[1].state, kit::RenderState::ZTestEnable);
    EXPECT_EQ(sets[1].value, 1u);
    EXPECT_EQ(CBillboards::noDepthTest, 1) << "the flush leaves the flag";

    // Top-left, top-right, bottom-right, bottom-left, then top-left and bottom-right again.
    const float expected[6][4] = {{80, 40, 0, 0}, {120, 40, 1, 0}, {120, 60, 1, 1},
                                  {80, 60, 0, 1}, {80, 40, 0, 0},  {120, 60, 1, 1}};
    for (int i = 0; i < 6; ++i) {
        EXPECT_FLOAT_EQ(v[i].x, expected[i][0]) << i;
        EXPECT_FLOAT_EQ(v[i].y, expected[i][1]) << i;
        EXPECT_FLOAT_EQ(v[i].u, expected[i][2]) << i;
        EXPECT_FLOAT_EQ(v[i].v, expected[i][3]) << i;
        EXPECT_FLOAT_EQ(v[i].z, CBillboards::nearScreenDepth) << i;
        EXPECT_FLOAT_EQ(v[i].rhw, 1.0f / kNearClip) << i;
        EXPECT_EQ(v[i].colour, Colour(100, 50, 25, 99)) << i;
    }

    // Any other buffered writer clears the flag again.
    CBillboards::AddSprite(100.0f, 100.0f, 10.0f, 2.0f, 2.0f, 255, 255, 255, 255, 0.1f, 255);
    EXPECT_EQ(CBillboards::noDepthTest, 0);
}

// ---- rotated sprites ------------------------------------------------------------------------------

TEST_F(BillboardsTest, RotatedSpritesWhollyOffOneSideAreDroppedAndStraddlingOnesKeptWhole)
{
    // At angle 0.3 the corners reach up to 10 * (cos 0.3 + sin 0.3) = 12.5 pixels from the centre.
    // At x -30 the rightmost corner is thus at -17.5, off the screen, while at y 446 the sprite
    // still covers the last lines.
    struct
    {
        float x, y;
        bool kept;
    } const cases[] = {
        {2.0f, 100.0f, true},     // straddles the left edge
        {320.0f, 446.0f, true},   // straddles the bottom edge
        {-30.0f, 100.0f, false},  // left of the screen
        {670.0f, 100.0f, false},  // right of it
        {320.0f, -30.0f, false},  // above it
        {320.0f, 480.0f, false},  // below it
    };
    for (const auto& c : cases) {
        CBillboards::AddRotatedSprite(c.x, c.y, 10.0f, 10.0f, 10.0f, 255, 255, 255, 255, 0.1f, 0.3f, 255);
        const std::vector<kit::Im2DVertex> v = Flushed();
        EXPECT_EQ(!v.empty(), c.kept) << c.x << "," << c.y;
        // Selects the left-edge case alone, hence the fixed 2.0f in the expected x, which comes to
        // 2 - 12.5 = -10.5.
        if (c.kept && c.x < 10.0f) {
            // Corner 0 of angle 0.3 lies at x + w (-cos - sin): not clipped to 0.
            EXPECT_NEAR(v[0].x, 2.0f + 10.0f * (-std::cos(0.3f) - std::sin(0.3f)), 1e-4f);
            EXPECT_LT(v[0].x, 0.0f);
        }
    }
}

TEST_F(BillboardsTest, TheNearFadeDropsCloseSpritesAndDimsThemWithTheSquareOfTheFade)
{
    // 254 means no fading: white at intensity 255 gives 255 * 255 >> 8. At depth 2 the fade of 85
    // is applied to colour and intensity alike, 255 * 85 >> 8 = 84 for both, so their product
    // falls with its square. Alpha keeps the 200 passed in.
    struct
    {
        float depth;
        bool drawn;
        int red;  // of white at full intensity
    } const cases[] = {
        {1.4f, false, 0},
        {2.0f, true, 27},  // fade 85: 255 -> 84 for colour and intensity, 84 * 84 >> 8
        {3.0f, true, 254},
        {10.0f, true, 254},
    };
    for (const auto& c : cases) {
        kit::ClearNullDeviceDraws();
        CBillboards::DrawRotatedSpriteNow(320.0f, 224.0f, c.depth, 10.0f, 10.0f, 255, 255, 255, 255, 1.0f / c.depth,
                                          0.0f, 200);
        ASSERT_EQ(Draws().size(), c.drawn ? 1u : 0u) << c.depth;
        if (c.drawn) {
            EXPECT_EQ(Draws()[0].primitive, kit::PrimitiveType::TriFan);
            EXPECT_EQ(Draws()[0].colours[0], Colour(c.red, c.red, c.red, 200)) << c.depth;
        }
    }
}

TEST_F(BillboardsTest, TwoColourCornersBlendAlongTheScreenDirection)
{
    // Angle 0: the corner factors are -1, -1, 1, 1, so along +x corners 0 and 1 take colour B and
    // corners 2 and 3 colour A; along +y corners 0 and 3 take B.
    struct
    {
        float dirX, dirY;
        bool cornerIsA[4];
    } const cases[] = {
        {1.0f, 0.0f, {false, false, true, true}},
        {0.0f, 1.0f, {false, true, true, false}},
    };
    for (const auto& c : cases) {
        CBillboards::AddRotatedSpriteTwoColours(320.0f, 224.0f, 10.0f, 10.0f, 10.0f, 255, 0, 0, 0, 0, 255, c.dirX,
                                                c.dirY, 0.1f, 0.0f, 128);
        const std::vector<kit::Im2DVertex> v = Flushed();
        ASSERT_EQ(v.size(), 6u);
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(v[k].colour, c.cornerIsA[k] ? Colour(255, 0, 0, 128) : Colour(0, 0, 255, 128)) << k;
    }
    // Halfway between: dir (0.5, 0) gives t = 0.25 at corners 0 and 1.
    CBillboards::AddRotatedSpriteTwoColours(320.0f, 224.0f, 10.0f, 10.0f, 10.0f, 200, 0, 0, 0, 0, 200, 0.5f, 0.0f, 0.1f,
                                            0.0f, 128);
    // t is (0.5 * -1 + 1) / 2 = 0.25 and is the share of colour A: red is 200 * 0.25 = 50, and
    // blue, from B, is 200 * 0.75 = 150.
    const std::vector<kit::Im2DVertex> v = Flushed();
    ASSERT_EQ(v.size(), 6u);
    EXPECT_EQ(v[0].colour, Colour(50, 0, 150, 128));
}

TEST_F(BillboardsTest, TableAnglesOutsideOneTurnAreWrappedBeforeTheTablesAreRead)
{
    // Width 20 and height 10 differ, so exchanging the two would move the corners and show in the
    // checks below.
    const auto corners = [](float angle) {
        CBillboards::AddRotatedSpriteByTable(320.0f, 224.0f, 10.0f, 20.0f, 10.0f, 255, 255, 255, 255, 0.1f, angle, 255);
        return Flushed();
    };
    const std::vector<kit::Im2DVertex> at270 = corners(270.0f);
    ASSERT_EQ(at270.size(), 6u);
    // At 270 degrees (s = -1, c = 0) corner 0 lies at (x + h, y - w).
    EXPECT_NEAR(at270[0].x, 330.0f, 1e-3f);
    EXPECT_NEAR(at270[0].y, 204.0f, 1e-3f);
    // The same direction as 270: -90 + 360, 630 - 360 and -450 + 720. The last needs two turns
    // added, so a single correction of 360 would not be enough.
    for (float same : {-90.0f, 630.0f, -450.0f}) {
        const std::vector<kit::Im2DVertex> wrapped = corners(same);
        ASSERT_EQ(wrapped.size(), 6u) << same;
        for (int i = 0; i < 6; ++i) {
            EXPECT_NEAR(wrapped[i].x, at270[i].x, 1e-3f) << same;
            EXPECT_NEAR(wrapped[i].y, at270[i].y, 1e-3f) << same;
        }
    }
    EXPECT_EQ(corners(std::nanf("")).size(), 6u) << "an angle that is not a number reads entry 0";
}

TEST_F(BillboardsTest, TheRotatedFlatSpriteWritesItsTurnedCornersInItsOwnOrder)
{
    // The turn puts the texture's top-left at the bottom-left of the screen rectangle: x is 100 -
    // 10 = 90 and y is 100 + 20 = 120. The sizes have changed places, so the sprite is now 20 wide
    // and 40 high.
    CBillboards::AddRotatedFlatSprite(100.0f, 100.0f, 20.0f, 10.0f, CRGBA(255, 255, 255, 0), 256, 90.0f, 255);
    const std::vector<kit::Im2DVertex> v = Flushed();
    ASSERT_EQ(v.size(), 6u);
    // At 90 degrees (s = 1, c = 0): P3 = (x - h, y + w), P4 = (x + h, y + w), P2 = (x + h, y - w),
    // P1 = (x - h, y - w); then P3 and P2 again.
    const float expected[6][4] = {{90, 120, 0, 0}, {110, 120, 1, 0}, {110, 80, 1, 1},
                                  {90, 80, 0, 1},  {90, 120, 0, 0},  {110, 80, 1, 1}};
    for (int i = 0; i < 6; ++i) {
        EXPECT_NEAR(v[i].x, expected[i][0], 1e-3f) << i;
        EXPECT_NEAR(v[i].y, expected[i][1], 1e-3f) << i;
        EXPECT_FLOAT_EQ(v[i].u, expected[i][2]) << i;
        EXPECT_FLOAT_EQ(v[i].v, expected[i][3]) << i;
    }
    EXPECT_EQ(CBillboards::noDepthTest, 1);
}

TEST(ParticleTables, SinesCosinesAndSpreadFactorsOfTheSharedTables)
{
    // The tables are filled without a window or an engine, so this test needs no fixture. Entry
    // 256 is a quarter turn, which makes 1024 entries a full one: 512 is half and 128 an eighth.
    // The spread entries rise from -1 in steps of 0.1, so entry 19 is 0.9.
    CParticle::Initialise();
    EXPECT_FLOAT_EQ(CParticle::SinTable[0], 0.0f);
    EXPECT_FLOAT_EQ(CParticle::CosTable[0], 1.0f);
    EXPECT_NEAR(CParticle::SinTable[256], 1.0f, 1e-6f);
    EXPECT_NEAR(CParticle::CosTable[512], -1.0f, 1e-6f);
    EXPECT_NEAR(CParticle::SinTable[128], std::sqrt(0.5f), 1e-6f);
    EXPECT_FLOAT_EQ(CParticle::SpreadTable[0], -1.0f);
    EXPECT_NEAR(CParticle::SpreadTable[19], 0.9f, 1e-5f);
    // The sum of ten steps of 0.1 in single precision is not exactly 1.
    EXPECT_NE(CParticle::SpreadTable[10], 0.0f);
    EXPECT_GT(CParticle::SpreadTable[10], 0.0f);
    EXPECT_LT(CParticle::SpreadTable[10], 1e-6f);
}

// ---- on the OpenGL device -------------------------------------------------------------------------

class BillboardsBackend : public test::ScreenFixture
{
protected:
    void SetUp() override { Start("gl", os::BackendKind::Sdl); }
};

TEST_F(BillboardsBackend, ASpriteNowAtAProjectedPointBrightensThosePixelsAndNoOthers)
{
    kit::Raster* raster = kit::RasterCreate(4, 4, 32, kit::RASTER_TEXTURE | kit::RASTER_FORMAT_8888);
    ASSERT_NE(raster, nullptr);
    uint8_t* pixels = kit::RasterLock(raster, 0, kit::RASTER_LOCK_WRITE);
    ASSERT_NE(pixels, nullptr);
    // 4 x 4 pixels of 4 bytes are 64 bytes. With 255 in all of them the texture is opaque white in
    // whatever channel order, so the sprite shows its vertex colour.
    for (int i = 0; i < 4 * 4 * 4; ++i)
        pixels[i] = 255;
    kit::RasterUnlock(raster);
    kit::Texture* white = kit::TextureCreate(raster);

    CVector screen;
    float sizeX = 0.0f, sizeY = 0.0f;
    // The point lies right of and below the view axis, at about 365.7, 245.3 on the screen, so a
    // sprite wrongly drawn at the centre would be noticed.
    ASSERT_TRUE(CBillboards::ProjectToScreen(CVector(2.0f, 20.0f, -1.0f), screen, sizeX, sizeY, true));
    kit::RenderStateSetRaster(white->raster);
    CBillboards::DrawSpriteNow(screen.x, screen.y, screen.z, 6.0f, 6.0f, 255, 255, 255, 255, 1.0f / screen.z, 255);
    Capture();
    kit::TextureDestroy(white);

    const int x = int(screen.x), y = int(screen.y);
    EXPECT_NE(x, kWidth / 2);
    // With half sizes of 6, offsets of 4 lie inside the sprite and the offsets of 9 below lie
    // outside it. The bound is 240 because intensity 255 already takes white down to 254.
    for (const auto& [px, py] : {std::pair{x, y}, {x - 4, y - 4}, {x + 4, y + 4}}) {
        const kit::Rgba p = Pixel(px, py);
        EXPECT_GT(p.red, 240) << px << "," << py;
        EXPECT_GT(p.green, 240) << px << "," << py;
        EXPECT_GT(p.blue, 240) << px << "," << py;
    }
    for (const auto& [px, py] :
         {std::pair{x - 9, y}, {x + 9, y}, {x, y - 9}, {x, y + 9}, {kWidth / 2, kHeight / 2}, {10, 10}, {630, 440}}) {
        const kit::Rgba p = Pixel(px, py);
        EXPECT_LT(p.red + p.green + p.blue, 10) << px << "," << py;
    }
}

TEST_F(BillboardsBackend, AFourColourRectangleShowsItsCornerColours)
{
    CScreenSprite untextured;
    SetDefaultRenderStates();  // as every 2D pass has them: no culling
    // The colours go in as bottom-left, bottom-right, top-left, top-right, which the table below
    // checks. Its points lie 2 pixels in from the corners, where the blend has moved a channel by
    // about 1 of 255 along either axis; the tolerance of 8 covers that.
    untextured.DrawRectFourColours(CRect(0.0f, 0.0f, float(kWidth), float(kHeight)), CRGBA(255, 0, 0, 255),
                                   CRGBA(0, 255, 0, 255), CRGBA(0, 0, 255, 255), CRGBA(255, 255, 255, 255));
    Capture();
    struct
    {
        int x, y, r, g, b;
    } const corners[] = {
        {2, kHeight - 3, 255, 0, 0},           // bottom-left
        {kWidth - 3, kHeight - 3, 0, 255, 0},  // bottom-right
        {2, 2, 0, 0, 255},                     // top-left
        {kWidth - 3, 2, 255, 255, 255},        // top-right
    };
    for (const auto& c : corners) {
        const kit::Rgba p = Pixel(c.x, c.y);
        EXPECT_NEAR(p.red, c.r, 8) << c.x << "," << c.y;
        EXPECT_NEAR(p.green, c.g, 8) << c.x << "," << c.y;
        EXPECT_NEAR(p.blue, c.b, 8) << c.x << "," << c.y;
    }
}

}  // namespace
