// The screen sprite: its texture taken from the current dictionary and given back, the corners,
// colours and texture coordinates of the immediate draws, the render states around the untextured
// ones, the radar's polygon vertices and the glyph batches over the shared buffer, as the null
// device receives them.
#include <gtest/gtest.h>

#include "platform/kit/Raster.h"
#include "platform/kit/RenderState.h"
#include "platform/kit/Texture.h"
#include "render/ScreenFixture.h"
#include "support/TraceCapture.h"

namespace {

using kit::RenderState;

// The offset the rectangle draws add to both ends of their default texture coordinates, so these
// run from kShift to 1 + kShift. DrawQuad and draws with given coordinates go without it.
constexpr float kShift = 1.0f / 1024.0f;

// Packs in the same form as the recorded vertices, so colours can be compared as single integers.
uint32_t Packed(const CRGBA& c)
{
    return kit::PackColour(c.r, c.g, c.b, c.a);
}

// Adds a current texture dictionary holding "dot" and "ring" to the screen fixture. The
// dictionary's own reference is the count of 1 that the tests start from and expect to return to.
class ScreenSpriteTest : public test::ScreenFixture
{
protected:
    void SetUp() override
    {
        Start();
        mDictionary = kit::TexDictionaryCreate();
        for (const char* name : {"dot", "ring"}) {
            kit::Texture* texture =
                kit::TextureCreate(kit::RasterCreate(2, 2, 32, kit::RASTER_TEXTURE | kit::RASTER_FORMAT_8888));
            kit::TextureSetName(texture, name);
            kit::TexDictionaryAddTexture(mDictionary, texture);
        }
        // SetTexture looks names up in the current dictionary, so this must be done before a
        // sprite asks for one.
        kit::TexDictionarySetCurrent(mDictionary);
    }

    // The dictionary stops being current before it is destroyed, so the kit is not left pointing
    // at freed memory. The kit itself is stopped last, since both calls still need it.
    void TearDown() override
    {
        kit::TexDictionarySetCurrent(nullptr);
        kit::TexDictionaryDestroy(mDictionary);
        ScreenFixture::TearDown();
    }

    kit::Texture* Find(const char* name) const { return kit::TexDictionaryFindTexture(mDictionary, name); }

    // For use after exactly one draw since the log was last cleared. The reference points into the
    // log and must not be used after the next clear.
    static const kit::NullDrawRecord& OnlyDraw()
    {
        EXPECT_EQ(Draws().size(), 1u);
        return Draws().back();
    }

    kit::TexDictionary* mDictionary = nullptr;
};

// ---- the texture ----------------------------------------------------------------------------------

TEST_F(ScreenSpriteTest, TexturesComeFromTheCurrentDictionaryAndGoBackWhenReleasedOrReplaced)
{
    kit::Texture* dot = Find("dot");
    kit::Texture* ring = Find("ring");
    {
        // Lives in its own block so that its destructor has run by the time the counts are checked
        // after the closing brace.
        CScreenSprite sprite;
        sprite.SetTexture("DOT");
        EXPECT_EQ(sprite.texture, dot) << "names compare without regard to case";
        // One reference is the dictionary's and one the sprite's.
        EXPECT_EQ(dot->refCount, 2);

        sprite.SetTexture("ring");
        EXPECT_EQ(sprite.texture, ring);
        EXPECT_EQ(dot->refCount, 1) << "the old texture is released first";

        sprite.SetTexture(nullptr);
        EXPECT_EQ(sprite.texture, nullptr);
        EXPECT_EQ(ring->refCount, 1);

        // A name the dictionary does not hold leaves the sprite without a texture, and that is not
        // an error.
        sprite.SetTexture("missing");
        EXPECT_EQ(sprite.texture, nullptr);

        // A masked texture on a sprite that still holds one gives the held one back first.
        sprite.SetTexture("dot");
        // Both counts show the exchange: dot falls back to the dictionary's single reference and
        // ring gains the sprite's.
        sprite.SetTextureWithMask("ring", "ring_mask");
        EXPECT_EQ(sprite.texture, ring);
        EXPECT_EQ(dot->refCount, 1);
        EXPECT_EQ(ring->refCount, 2);
        // The held texture is given up even though the new one is refused, so the sprite ends up
        // empty and does not keep ring.
        sprite.SetTextureWithMask("dot", nullptr);
        EXPECT_EQ(sprite.texture, nullptr) << "both names are needed";
        EXPECT_EQ(ring->refCount, 1);

        sprite.SetTexture("dot");
        // Sets the same mode for both axes and returns the texture it changed; a sprite without
        // one returns null, as checked further down.
        EXPECT_EQ(sprite.SetAddressing(kit::ADDRESS_BORDER), dot);
        EXPECT_EQ(dot->addressU, kit::ADDRESS_BORDER);
        EXPECT_EQ(dot->addressV, kit::ADDRESS_BORDER);
        sprite.SetRenderState();
        EXPECT_EQ(kit::RenderStateGetRaster(), dot->raster);
    }
    EXPECT_EQ(dot->refCount, 1) << "the sprite's destructor releases its texture";
    CScreenSprite none;
    EXPECT_EQ(none.SetAddressing(kit::ADDRESS_CLAMP), nullptr);
    // dot's raster is still bound from the block above, so a null raster here shows that an empty
    // sprite actively unbinds it.
    none.SetRenderState();
    EXPECT_EQ(kit::RenderStateGetRaster(), nullptr);
}

// ---- immediate draws ------------------------------------------------------------------------------

TEST_F(ScreenSpriteTest, ImmediateRectanglesAreFansFromTopLeftClockwiseWithTheirCornerValues)
{
    // The arguments are left, top, right and bottom, with y growing downwards: top-left is (10,
    // 20) and bottom-right (110, 70).
    const CRect rect(10.0f, 20.0f, 110.0f, 70.0f);
    // All sixteen components differ, so a swapped corner or channel cannot pass unnoticed.
    const CRGBA bl(1, 2, 3, 4), br(5, 6, 7, 8), tl(9, 10, 11, 12), tr(13, 14, 15, 16);
    CScreenSprite sprite;
    sprite.SetTexture("dot");

    struct Expected
    {
        float x, y, u, v;
        CRGBA colour;
    };
    // Compares the one recorded draw with four corners in fan order, top-left, top-right,
    // bottom-right, bottom-left, and then empties the log for the next draw.
    const auto check = [](const char* what, const Expected(&expected)[4]) {
        ASSERT_EQ(Draws().size(), 1u) << what;
        const kit::NullDrawRecord& draw = Draws().back();
        EXPECT_EQ(draw.primitive, kit::PrimitiveType::TriFan) << what;
        ASSERT_EQ(draw.screenVertices.size(), 4u) << what;
        for (int i = 0; i < 4; ++i) {
            const kit::Im2DVertex& v = draw.screenVertices[i];
            EXPECT_FLOAT_EQ(v.x, expected[i].x) << what << " " << i;
            EXPECT_FLOAT_EQ(v.y, expected[i].y) << what << " " << i;
            EXPECT_FLOAT_EQ(v.u, expected[i].u) << what << " " << i;
            EXPECT_FLOAT_EQ(v.v, expected[i].v) << what << " " << i;
            EXPECT_EQ(v.colour, Packed(expected[i].colour)) << what << " " << i;
            // The sprites lie on the near plane: the nearest screen depth together with the
            // reciprocal of the near clip distance.
            EXPECT_FLOAT_EQ(v.z, kit::DeviceNearScreenZ()) << what << " " << i;
            EXPECT_FLOAT_EQ(v.rhw, CScreenSprite::recipNearClip) << what << " " << i;
        }
        kit::ClearNullDeviceDraws();
    };

    // The colours go in as bottom-left, bottom-right, top-left, top-right, but come out in fan
    // order, so tl is expected first and bl last.
    sprite.DrawRectFourColours(rect, bl, br, tl, tr);
    check("four colours", {{10, 20, kShift, kShift, tl},
                           {110, 20, 1 + kShift, kShift, tr},
                           {110, 70, 1 + kShift, 1 + kShift, br},
                           {10, 70, kShift, 1 + kShift, bl}});
    EXPECT_EQ(Draws().size(), 0u);

    // Width and height become the far edges: 10 + 100 = 110 and 20 + 50 = 70, the same rectangle
    // as above.
    sprite.DrawRectXYWH(10.0f, 20.0f, 100.0f, 50.0f, tl);
    check("x, y, width, height", {{10, 20, kShift, kShift, tl},
                                  {110, 20, 1 + kShift, kShift, tl},
                                  {110, 70, 1 + kShift, 1 + kShift, tl},
                                  {10, 70, kShift, 1 + kShift, tl}});

    // Coordinates given for top-left, top-right, bottom-left, bottom-right.
    sprite.DrawRectWithUVs(rect, br, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f);
    check("with coordinates",
          {{10, 20, 0.1f, 0.2f, br}, {110, 20, 0.3f, 0.4f, br}, {110, 70, 0.7f, 0.8f, br}, {10, 70, 0.5f, 0.6f, br}});

    // P0 bottom-left, P1 bottom-right, P2 top-left, P3 top-right; no shift.
    sprite.DrawQuad(0, 100, 50, 90, 5, 0, 60, 10, bl);
    check("quad", {{5, 0, 0, 0, bl}, {60, 10, 1, 0, bl}, {50, 90, 1, 1, bl}, {0, 100, 0, 1, bl}});
}

TEST_F(ScreenSpriteTest, TheImmediateDrawsSampleTheHeldTextureOrNone)
{
    CScreenSprite sprite;
    sprite.SetTexture("dot");
    sprite.DrawRect(CRect(0, 0, 10, 10), CRGBA(255, 255, 255, 255));
    EXPECT_EQ(OnlyDraw().states.raster, Find("dot")->raster);
    // Needed so that OnlyDraw finds a single record again after the second draw.
    kit::ClearNullDeviceDraws();
    sprite.ReleaseTexture();
    sprite.DrawRect(CRect(0, 0, 10, 10), CRGBA(255, 255, 255, 255));
    EXPECT_EQ(OnlyDraw().states.raster, nullptr);
    EXPECT_FALSE(OnlyDraw().textured && OnlyDraw().states.texture);
}

// ---- untextured draws -----------------------------------------------------------------------------

TEST_F(ScreenSpriteTest, UntexturedDrawsSetTheirStatesBeforeAndRestorePartAfter)
{
    using States = std::vector<std::pair<RenderState, uint32_t>>;
    // Copies the state changes in the order they were made, repeats included, so comparing the
    // lists checks the order as well as the values.
    const auto sets = []() {
        States out;
        for (const kit::NullRenderStateSet& set : kit::GetNullDeviceLog().renderStateSets)
            out.emplace_back(set.state, set.value);
        return out;
    };
    // The flat rectangle's states, with vertex alpha on exactly for a colour that is not opaque.
    const auto untextured = [](uint32_t vertexAlpha) {
        // Depth test and write appear twice, off before the draw and on after it, and shading goes
        // back to Gouraud. Vertex alpha appears once because it is not put back.
        return States{{RenderState::ShadeMode, kit::SHADE_FLAT},
                      {RenderState::ZTestEnable, 0},
                      {RenderState::ZWriteEnable, 0},
                      {RenderState::VertexAlphaEnable, vertexAlpha},
                      {RenderState::ZTestEnable, 1},
                      {RenderState::ZWriteEnable, 1},
                      {RenderState::ShadeMode, kit::SHADE_GOURAUD}};
    };
    // The lambdas capture nothing, so they convert to plain function pointers. The first two cases
    // sit on either side of the opaque limit: alpha 255 leaves vertex alpha off and 254 turns it
    // on.
    struct
    {
        const char* what;
        void (*draw)();
        States expected;
        uint32_t vertexAlphaWhileDrawn;
    } const cases[] = {
        {"untextured opaque", [] { CScreenSprite::DrawUntexturedRect(CRect(0, 0, 10, 10), CRGBA(1, 2, 3, 255)); },
         untextured(0), 0},
        {"untextured see-through", [] { CScreenSprite::DrawUntexturedRect(CRect(0, 0, 10, 10), CRGBA(1, 2, 3, 254)); },
         untextured(1), 1},
        {"opaque gradient",
         [] {
             // The colour's alpha is 40, yet vertex alpha must be off: here the method decides and
             // not the colour.
             const CRGBA c(1, 2, 3, 40);
             CScreenSprite::DrawOpaqueGradientRect(CRect(0, 0, 10, 10), c, c, c, c);
         },
         {{RenderState::ZTestEnable, 0},
          {RenderState::ZWriteEnable, 0},
          {RenderState::VertexAlphaEnable, 0},
          {RenderState::ZTestEnable, 1},
          {RenderState::ZWriteEnable, 1}},
         0},
        {"blended gradient",
         [] {
             // The same colour as in the opaque case, now with vertex alpha on and the blend pair
             // set. The blend pair is not put back afterwards either.
             const CRGBA c(1, 2, 3, 40);
             CScreenSprite::DrawBlendedGradientRect(CRect(0, 0, 10, 10), c, c, c, c);
         },
         {{RenderState::ZTestEnable, 0},
          {RenderState::ZWriteEnable, 0},
          {RenderState::VertexAlphaEnable, 1},
          {RenderState::SrcBlend, kit::BLEND_SRC_ALPHA},
          {RenderState::DestBlend, kit::BLEND_INV_SRC_ALPHA},
          {RenderState::ZTestEnable, 1},
          {RenderState::ZWriteEnable, 1}},
         1},
    };
    // Binds a texture ahead of each case, so the null raster in the recorded draw shows that the
    // method unbinds it by itself.
    CScreenSprite holder;
    holder.SetTexture("dot");
    for (const auto& c : cases) {
        holder.SetRenderState();  // a texture was set before
        // Comes after the bind so that the log holds the state changes of c.draw() and nothing
        // else.
        kit::ClearNullDeviceDraws();
        c.draw();
        EXPECT_EQ(sets(), c.expected) << c.what;
        ASSERT_EQ(Draws().size(), 1u) << c.what;
        EXPECT_EQ(Draws()[0].states.raster, nullptr) << c.what;
        // The draw record keeps the states in force at the draw. This shows that the draw falls
        // between the two depth settings, which the list of changes alone does not tell.
        EXPECT_EQ(Draws()[0].states[RenderState::ZTestEnable], 0u) << c.what;
        EXPECT_EQ(Draws()[0].states[RenderState::VertexAlphaEnable], c.vertexAlphaWhileDrawn) << c.what;
        EXPECT_EQ(kit::RenderStateGet(RenderState::VertexAlphaEnable), c.vertexAlphaWhileDrawn)
            << c.what << ": vertex alpha is left as set";
    }
}

// ---- polygons -------------------------------------------------------------------------------------

TEST_F(ScreenSpriteTest, PolygonSettersFillAtMostEightVertices)
{
    // The array is static and may hold vertices from earlier tests; zeroing it keeps old values
    // from satisfying the checks.
    for (kit::Im2DVertex& v : CScreenSprite::fanVertices)
        v = kit::Im2DVertex{};
    // Twelve points as x, y pairs, four more than the array takes, with coordinates laid out the
    // same way.
    float points[24], coordinates[24];
    for (int i = 0; i < 24; ++i) {
        points[i] = float(i);
        coordinates[i] = float(i) / 100.0f;
    }
    // Asks for 12 and gets the first 8; the rest must be dropped without writing past the array.
    // Vertex 7, for example, takes points[14] and points[15].
    CScreenSprite::SetPolygonVertices(12, points, coordinates, CRGBA(10, 20, 30, 40));
    for (int i = 0; i < CScreenSprite::kMaxPolygonVertices; ++i) {
        const kit::Im2DVertex& v = CScreenSprite::fanVertices[i];
        EXPECT_FLOAT_EQ(v.x, float(2 * i)) << i;
        EXPECT_FLOAT_EQ(v.y, float(2 * i + 1)) << i;
        EXPECT_FLOAT_EQ(v.u, float(2 * i) / 100.0f) << i;
        EXPECT_FLOAT_EQ(v.v, float(2 * i + 1) / 100.0f) << i;
        // Ordinary polygon vertices are set off from the near screen depth by 0.0001, whereas the
        // mask vertices below lie exactly on it.
        EXPECT_FLOAT_EQ(v.z, kit::DeviceNearScreenZ() + 0.0001f) << i;
        EXPECT_FLOAT_EQ(v.rhw, CScreenSprite::recipNearClip) << i;
        EXPECT_EQ(v.colour, Packed(CRGBA(10, 20, 30, 40))) << i;
    }

    // Three points, so vertex 2 becomes (104, 105) and vertex 3 keeps the 6 it got from the first
    // call.
    const float mask[6] = {100, 101, 102, 103, 104, 105};
    CScreenSprite::SetMaskPolygonVertices(3, mask);
    EXPECT_FLOAT_EQ(CScreenSprite::fanVertices[2].x, 104.0f);
    EXPECT_FLOAT_EQ(CScreenSprite::fanVertices[2].z, kit::DeviceNearScreenZ());
    // The mask setter writes zero for the whole colour, alpha included, over the one set before.
    EXPECT_EQ(CScreenSprite::fanVertices[2].colour, 0u);
    EXPECT_FLOAT_EQ(CScreenSprite::fanVertices[2].u, 4.0f / 100.0f) << "the coordinates are left";
    EXPECT_FLOAT_EQ(CScreenSprite::fanVertices[3].x, 6.0f) << "only the count given";

    CScreenSprite::SetMaskPolygonVertices(0, mask);
    CScreenSprite::SetMaskPolygonVertices(-3, mask);
    EXPECT_FLOAT_EQ(CScreenSprite::fanVertices[0].x, 100.0f);
    EXPECT_TRUE(Draws().empty()) << "the caller draws them";
}

// ---- batches --------------------------------------------------------------------------------------

TEST_F(ScreenSpriteTest, FullBatchesFlushAloneAndStartAgainAtTheirOwnFirstQuad)
{
    kit::Texture* dot = Find("dot");
    // Batches take consecutive ranges of one buffer, so each starts where the last one ends: 0, 30
    // and 45. Entry 3 of batchStart is the first free quad, 60.
    ASSERT_EQ(CScreenSprite::AddBatch(30, dot), 0);
    ASSERT_EQ(CScreenSprite::AddBatch(15, nullptr), 1);
    ASSERT_EQ(CScreenSprite::AddBatch(15, dot), 2);
    EXPECT_EQ(CScreenSprite::batchStart[1], 30);
    EXPECT_EQ(CScreenSprite::batchStart[2], 45);
    EXPECT_EQ(CScreenSprite::batchStart[3], 60);

    // Adds a quad 8 wide and 16 high at x, so a vertex's x tells which quad it came from. The
    // coordinates go in as top-left, top-right, bottom-left, bottom-right.
    const auto add = [](int batch, float x) {
        CScreenSprite::AddToBatch(batch, CRect(x, 10.0f, x + 8.0f, 26.0f), CRGBA(1, 2, 3, 4), 0.1f, 0.2f, 0.3f, 0.4f,
                                  0.5f, 0.6f, 0.7f, 0.8f);
    };
    // Placed in the neighbouring range before batch 0 fills up, to show later that batch 0's flush
    // and restart leave it alone.
    add(1, 500.0f);
    for (int i = 0; i < 29; ++i)
        add(0, float(i));
    EXPECT_TRUE(Draws().empty());
    add(0, 29.0f);  // the 30th
    ASSERT_EQ(Draws().size(), 1u);
    const kit::NullDrawRecord& draw = Draws()[0];
    EXPECT_EQ(draw.primitive, kit::PrimitiveType::TriList);
    // 30 quads of two separate triangles, 6 vertices each: the list uses no shared corners.
    EXPECT_EQ(draw.vertexCount, 180);
    EXPECT_EQ(draw.states.raster, dot->raster);
    EXPECT_EQ(draw.states[RenderState::VertexAlphaEnable], 1u);
    EXPECT_EQ(draw.states[RenderState::TextureFilter], kit::FILTER_LINEAR);
    // Vertex alpha is on for the draw recorded above and off again once the flush returns.
    EXPECT_EQ(kit::RenderStateGet(RenderState::VertexAlphaEnable), 0u);
    // Quad 0: (top-left, bottom-left, bottom-right), (top-left, bottom-right, top-right).
    const float expected[6][4] = {{0, 10, 0.1f, 0.2f}, {0, 26, 0.5f, 0.6f}, {8, 26, 0.7f, 0.8f},
                                  {0, 10, 0.1f, 0.2f}, {8, 26, 0.7f, 0.8f}, {8, 10, 0.3f, 0.4f}};
    for (int i = 0; i < 6; ++i) {
        const kit::Im2DVertex& v = draw.screenVertices[i];
        EXPECT_FLOAT_EQ(v.x, expected[i][0]) << i;
        EXPECT_FLOAT_EQ(v.y, expected[i][1]) << i;
        EXPECT_FLOAT_EQ(v.u, expected[i][2]) << i;
        EXPECT_FLOAT_EQ(v.v, expected[i][3]) << i;
        EXPECT_EQ(v.colour, Packed(CRGBA(1, 2, 3, 4))) << i;
    }
    // Vertex 179 is the last of quad 29, its top-right corner, at x = 29 + 8 = 37.
    EXPECT_FLOAT_EQ(draw.screenVertices[179].x, 29.0f + 8.0f);
    EXPECT_EQ(CScreenSprite::batchQuads[0], 0);
    EXPECT_EQ(CScreenSprite::batchQuads[1], 1) << "the other batches keep their quads";

    add(0, 300.0f);
    EXPECT_FLOAT_EQ(CScreenSprite::quadBuffer[0].x, 300.0f) << "the batch starts again at its first quad";
    // Quad numbers turn into vertex positions by a factor of 6, so batch 1, which starts at quad
    // 30, begins at vertex 180.
    EXPECT_FLOAT_EQ(CScreenSprite::quadBuffer[30 * 6].x, 500.0f) << "batch 1's quad is untouched";

    kit::ClearNullDeviceDraws();
    // A batch that is not full can be flushed by hand and draws just the quads it holds: one quad,
    // 6 vertices.
    CScreenSprite::FlushBatch(1);
    ASSERT_EQ(Draws().size(), 1u);
    EXPECT_EQ(Draws()[0].vertexCount, 6);
    EXPECT_EQ(Draws()[0].states.raster, nullptr) << "a batch without a texture draws untextured";
    EXPECT_FLOAT_EQ(Draws()[0].screenVertices[0].x, 500.0f);
}

TEST_F(ScreenSpriteTest, FlushingAnEmptyOrUnreservedBatchTouchesNothing)
{
    // Reserved but left empty, so index 0 is valid with nothing to draw, index 1 is inside the
    // table but unreserved, and -1 and 10 lie outside it.
    ASSERT_EQ(CScreenSprite::AddBatch(5, Find("dot")), 0);
    CScreenSprite::FlushBatch(0);
    CScreenSprite::FlushBatch(-1);
    CScreenSprite::FlushBatch(1);
    CScreenSprite::AddToBatch(-1, CRect(0, 0, 1, 1), CRGBA(), 0, 0, 0, 0, 0, 0, 0, 0);
    CScreenSprite::AddToBatch(1, CRect(0, 0, 1, 1), CRGBA(), 0, 0, 0, 0, 0, 0, 0, 0);
    CScreenSprite::AddToBatch(10, CRect(0, 0, 1, 1), CRGBA(), 0, 0, 0, 0, 0, 0, 0, 0);
    EXPECT_TRUE(Draws().empty());
    // A flush with nothing to draw returns before it sets any state, so the texture of batch 0 is
    // not bound either.
    EXPECT_TRUE(kit::GetNullDeviceLog().renderStateSets.empty());
    EXPECT_EQ(kit::RenderStateGetRaster(), nullptr);
    EXPECT_EQ(CScreenSprite::batchQuads[0], 0);
    EXPECT_EQ(CScreenSprite::batchQuads[1], 0);
}

TEST_F(ScreenSpriteTest, ReservationsBeyondTenBatchesOrTheSharedBufferAreRefusedWithATrace)
{
    // Must exist before the first refusal, or that refusal's trace would be missed.
    test::TraceCapture traces;
    // A quad takes 6 vertices: 83 need 498 of the 500, while 84 would need 504.
    EXPECT_EQ(CScreenSprite::AddBatch(84, nullptr), -1) << "83 quads fill the 500 vertices";
    EXPECT_EQ(CScreenSprite::AddBatch(0, nullptr), -1);
    EXPECT_EQ(CScreenSprite::AddBatch(-4, nullptr), -1);
    // One trace for each of the three refusals. They use up no batch number either, as the next
    // reservation still gets 0.
    EXPECT_EQ(traces.Traces().size(), 3u);
    ASSERT_EQ(CScreenSprite::AddBatch(80, nullptr), 0);
    // 80 + 4 = 84 quads is one too many, although 4 would fit on their own: the limit applies to
    // the sum over all batches.
    EXPECT_EQ(CScreenSprite::AddBatch(4, nullptr), -1);
    // Batches 1 to 3 take one quad each and bring the total to exactly 83. From 4 on a size of
    // zero is asked for, which is refused.
    for (int i = 1; i < CScreenSprite::kMaxBatches; ++i)
        EXPECT_EQ(CScreenSprite::AddBatch(i < 4 ? 1 : 0, nullptr), i < 4 ? i : -1) << i;
    CScreenSprite::ResetBatches();
    // Ten batches of 8 quads use 480 vertices and leave room for more, so the refusal that follows
    // comes from the number of batches and not from the buffer.
    for (int i = 0; i < CScreenSprite::kMaxBatches; ++i)
        ASSERT_EQ(CScreenSprite::AddBatch(8, nullptr), i);
    // Drops the traces of the refusals above so that the count below covers the eleventh batch
    // alone.
    traces.Clear();
    EXPECT_EQ(CScreenSprite::AddBatch(1, nullptr), -1) << "an eleventh batch";
    EXPECT_EQ(traces.Traces().size(), 1u);
    // The refused batch is not counted.
    EXPECT_EQ(CScreenSprite::batchCount, 10);

    CScreenSprite::ResetBatches();
    EXPECT_EQ(CScreenSprite::batchCount, 0);
    EXPECT_EQ(CScreenSprite::AddBatch(83, nullptr), 0) << "a reset frees the whole buffer";
}

}  // namespace
