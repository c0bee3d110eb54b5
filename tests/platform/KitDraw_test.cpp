// The kit's drawing side on the null device: render states, immediate mode, device textures,
// camera views and the frustum test.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "platform/kit/Camera.h"
#include "platform/kit/DeviceTexture.h"
#include "platform/kit/Immediate.h"
#include "platform/kit/Kit.h"
#include "platform/kit/RenderState.h"
#include "platform/kit/VideoModes.h"
#include "platform/kit/null/NullDevice.h"
#include "platform/os/Os.h"
#include "support/KitOnWindow.h"

namespace {

// The kit started on the null device with a 64 x 48 camera whose update is open.
class NullKit : public ::testing::Test
{
protected:
    // The body of a test runs only if this passes: a fatal failure in SetUp makes gtest skip it.
    // The update opened on the last line stays open into the test, because the kit refuses to draw
    // outside one.
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(
            test::StartKitOnWindow("null", os::BackendKind::Null, "kit", 64, 48, 0x100000, mWindow, nullptr, &error))
            << error;
        mCamera = kit::CameraCreate(64, 48, true);
        ASSERT_TRUE(kit::CameraBeginUpdate(mCamera));
    }

    // Undoes SetUp in reverse order. It ends an update first, so a test that closes the update or
    // restarts the engine opens it again before it returns.
    void TearDown() override
    {
        kit::CameraEndUpdate(mCamera);
        kit::CameraDestroy(mCamera);
        test::StopKitOnWindow(mWindow);
    }

    // Refers to the device's log itself, so each call sees the draws made up to then. A reference
    // to one record should not be kept across another draw, as the vector may move its elements
    // when it grows.
    static const std::vector<kit::NullDrawRecord>& Draws() { return kit::GetNullDeviceLog().draws; }

    os::Window* mWindow = nullptr;
    kit::Camera* mCamera = nullptr;
};

// The colour doubles as a tag: the indexed tests give each vertex its own number and read back
// from the log which vertices were used, and in what order.
kit::Im2DVertex ScreenVertex(float x, float y, uint32_t colour = 0xFFFFFFFFu)
{
    kit::Im2DVertex v;
    v.x = x;
    v.y = y;
    v.colour = colour;
    return v;
}

kit::Im3DVertex WorldVertex(float x, float y, float z)
{
    kit::Im3DVertex v;
    v.position = {x, y, z};
    return v;
}

}  // namespace

// ---- render states ----------------------------------------------------------------------------

TEST_F(NullKit, RenderStatesStartFromTheDefaultsAtEveryEngineStart)
{
    // Both states are moved off their defaults first. Otherwise the checks after the restart would
    // pass even if the engine kept its old states.
    EXPECT_TRUE(kit::RenderStateSet(kit::RenderState::ZWriteEnable, 0));
    EXPECT_TRUE(kit::RenderStateSet(kit::RenderState::CullMode, kit::CULL_NONE));
    kit::CameraEndUpdate(mCamera);
    kit::EngineStop();
    ASSERT_TRUE(kit::EngineStart());
    // These two were changed above, so they prove the reset. The states below were left alone and
    // pin down the other starting values.
    EXPECT_EQ(kit::RenderStateGet(kit::RenderState::ZWriteEnable), 1u);
    EXPECT_EQ(kit::RenderStateGet(kit::RenderState::CullMode), kit::CULL_BACK);
    EXPECT_EQ(kit::RenderStateGet(kit::RenderState::SrcBlend), kit::BLEND_SRC_ALPHA);
    EXPECT_EQ(kit::RenderStateGet(kit::RenderState::DestBlend), kit::BLEND_INV_SRC_ALPHA);
    EXPECT_EQ(kit::RenderStateGet(kit::RenderState::VertexAlphaEnable), 0u);
    EXPECT_EQ(kit::RenderStateGet(kit::RenderState::AlphaTestFunction), kit::COMPARE_ALWAYS);
    EXPECT_EQ(kit::RenderStateGetTexture(), nullptr);
    // The restart left no update open, and TearDown expects one to end.
    ASSERT_TRUE(kit::CameraBeginUpdate(mCamera));
}

TEST_F(NullKit, RenderStatesTakeOnlyTheValuesTheyKnow)
{
    struct Case
    {
        kit::RenderState state;
        uint32_t value;
        bool taken;
    };
    // The refused values probe the edges of what each state takes: 0 and 5 for the address mode, 2
    // for an on/off switch, 256 for a reference that has to fit in one byte. CullMode refuses 0,
    // so CULL_NONE is not zero. Count is the number of states and not a state, so setting it fails
    // too.
    const Case cases[] = {
        {kit::RenderState::TextureAddress, kit::TEXTURE_ADDRESS_CLAMP, true},
        {kit::RenderState::TextureAddress, 0, false},
        {kit::RenderState::TextureAddress, 5, false},
        {kit::RenderState::SrcBlend, kit::BLEND_ONE, true},
        {kit::RenderState::DestBlend, kit::BLEND_SRC_ALPHA_SAT, true},
        {kit::RenderState::DestBlend, 12, false},
        {kit::RenderState::ZTestEnable, 2, false},
        {kit::RenderState::ShadeMode, kit::SHADE_FLAT, true},
        {kit::RenderState::ShadeMode, 3, false},
        {kit::RenderState::FogType, kit::FOG_LINEAR, true},
        {kit::RenderState::FogType, 2, false},
        {kit::RenderState::FogColour, 0xFF102030u, true},
        {kit::RenderState::CullMode, 0, false},
        {kit::RenderState::AlphaTestFunction, kit::COMPARE_GREATER, true},
        {kit::RenderState::AlphaTestFunction, 9, false},
        {kit::RenderState::AlphaTestReference, 2, true},
        {kit::RenderState::AlphaTestReference, 256, false},
        {kit::RenderState::Count, 1, false},
    };
    for (const Case& c : cases) {
        // Read afresh for each case, since earlier cases leave their values behind. DestBlend, for
        // example, holds BLEND_SRC_ALPHA_SAT by the time 12 is tried, and has to hold it still
        // afterwards.
        const uint32_t before = kit::RenderStateGet(c.state);
        EXPECT_EQ(kit::RenderStateSet(c.state, c.value), c.taken) << int(c.state) << " = " << c.value;
        EXPECT_EQ(kit::RenderStateGet(c.state), c.taken ? c.value : before) << int(c.state);
    }
}

TEST_F(NullKit, TextureAddressSetsBothDirections)
{
    // Setting U alone leaves V at its starting value, wrap. The combined state then overwrites
    // both, including the mirror just put in U.
    ASSERT_TRUE(kit::RenderStateSet(kit::RenderState::TextureAddressU, kit::TEXTURE_ADDRESS_MIRROR));
    EXPECT_EQ(kit::RenderStateGet(kit::RenderState::TextureAddressV), kit::TEXTURE_ADDRESS_WRAP);
    ASSERT_TRUE(kit::RenderStateSet(kit::RenderState::TextureAddress, kit::TEXTURE_ADDRESS_CLAMP));
    EXPECT_EQ(kit::RenderStateGet(kit::RenderState::TextureAddressU), kit::TEXTURE_ADDRESS_CLAMP);
    EXPECT_EQ(kit::RenderStateGet(kit::RenderState::TextureAddressV), kit::TEXTURE_ADDRESS_CLAMP);
}

// The log keeps a copy of the states with each draw, so a later change must not show up in an
// earlier record.
TEST_F(NullKit, EachDrawingCarriesTheStatesSetBeforeIt)
{
    const kit::Im2DVertex triangle[3] = {ScreenVertex(0, 0), ScreenVertex(10, 0), ScreenVertex(0, 10)};
    ASSERT_TRUE(kit::RenderStateSet(kit::RenderState::VertexAlphaEnable, 1));
    ASSERT_TRUE(kit::RenderStateSet(kit::RenderState::SrcBlend, kit::BLEND_ONE));
    ASSERT_TRUE(kit::RenderStateSet(kit::RenderState::DestBlend, kit::BLEND_ONE));
    ASSERT_TRUE(kit::Im2DRenderPrimitive(kit::PrimitiveType::TriList, triangle, 3));
    // Two states change between the draws. SrcBlend is not set again, so the second record shows
    // that states last from one draw to the next.
    ASSERT_TRUE(kit::RenderStateSet(kit::RenderState::ZTestEnable, 0));
    ASSERT_TRUE(kit::RenderStateSet(kit::RenderState::DestBlend, kit::BLEND_ZERO));
    ASSERT_TRUE(kit::Im2DRenderPrimitive(kit::PrimitiveType::TriList, triangle, 3));

    ASSERT_EQ(Draws().size(), 2u);
    const kit::RenderStates& first = Draws()[0].states;
    const kit::RenderStates& second = Draws()[1].states;
    EXPECT_EQ(first[kit::RenderState::VertexAlphaEnable], 1u);
    EXPECT_EQ(first[kit::RenderState::DestBlend], kit::BLEND_ONE);
    // Still the default 1, because the switch to 0 came after this draw.
    EXPECT_EQ(first[kit::RenderState::ZTestEnable], 1u);
    EXPECT_EQ(second[kit::RenderState::SrcBlend], kit::BLEND_ONE);
    EXPECT_EQ(second[kit::RenderState::DestBlend], kit::BLEND_ZERO);
    EXPECT_EQ(second[kit::RenderState::ZTestEnable], 0u);
}

// ---- immediate mode ---------------------------------------------------------------------------

TEST_F(NullKit, Im2DPrimitivesCountAsTheirKindMakesThem)
{
    // Seven vertices are enough for the largest case in the table. The cases draw from the front
    // of this one array.
    std::vector<kit::Im2DVertex> vertices;
    for (int i = 0; i < 7; ++i)
        vertices.push_back(ScreenVertex(float(i), float(i * 2)));
    struct Case
    {
        kit::PrimitiveType type;
        int vertexCount;
        int primitives;
    };
    // A triangle list makes n / 3 primitives and drops the rest, so 7 vertices still give 2. Fans
    // and strips make n - 2, a line list n / 2, and a polyline n - 1, so 4 points give 3 lines.
    const Case cases[] = {
        {kit::PrimitiveType::TriList, 6, 2},  {kit::PrimitiveType::TriList, 7, 2},
        {kit::PrimitiveType::TriFan, 4, 2},   {kit::PrimitiveType::TriStrip, 5, 3},
        {kit::PrimitiveType::LineList, 4, 2}, {kit::PrimitiveType::PolyLine, 4, 3},
    };
    for (const Case& c : cases) {
        // Emptying the log makes record 0 belong to this case.
        kit::ClearNullDeviceDraws();
        ASSERT_TRUE(kit::Im2DRenderPrimitive(c.type, vertices.data(), c.vertexCount)) << int(c.type);
        ASSERT_EQ(Draws().size(), 1u);
        EXPECT_TRUE(Draws()[0].screenSpace);
        EXPECT_EQ(Draws()[0].primitiveCount, c.primitives) << int(c.type) << " of " << c.vertexCount;
    }
    // Too few vertices for one primitive draws nothing.
    kit::ClearNullDeviceDraws();
    // A fan needs three vertices for its first triangle. An empty array and a null one are refused
    // in the same way, with false and no record in the log.
    EXPECT_FALSE(kit::Im2DRenderPrimitive(kit::PrimitiveType::TriFan, vertices.data(), 2));
    EXPECT_FALSE(kit::Im2DRenderPrimitive(kit::PrimitiveType::TriList, vertices.data(), 0));
    EXPECT_FALSE(kit::Im2DRenderPrimitive(kit::PrimitiveType::TriList, nullptr, 3));
    EXPECT_TRUE(Draws().empty());
}

TEST_F(NullKit, Im2DIndexedDrawsFollowTheIndicesAndRefuseOnesPastTheVertices)
{
    // Colours 1 to 4 name the corners, so index i shows up in the log as colour i + 1.
    const kit::Im2DVertex quad[4] = {ScreenVertex(0, 0, 1), ScreenVertex(10, 0, 2), ScreenVertex(10, 10, 3),
                                     ScreenVertex(0, 10, 4)};
    const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    ASSERT_TRUE(kit::Im2DRenderIndexedPrimitive(kit::PrimitiveType::TriList, quad, 4, indices, 6));
    ASSERT_EQ(Draws().size(), 1u);
    EXPECT_EQ(Draws()[0].primitiveCount, 2);
    // The log holds one colour per index and not per vertex: indices 0 1 2 0 2 3 read back as 1 2
    // 3 1 3 4.
    EXPECT_EQ(Draws()[0].colours, (std::vector<uint32_t>{1, 2, 3, 1, 3, 4}));

    // With four vertices the last valid index is 3, so 4 is the first one past the end. A single
    // bad index refuses the whole draw.
    const uint16_t pastTheEnd[3] = {0, 1, 4};
    EXPECT_FALSE(kit::Im2DRenderIndexedPrimitive(kit::PrimitiveType::TriList, quad, 4, pastTheEnd, 3));
    // The last two arguments are the line's end points, as indices into the quad. Both ends are
    // checked, against the vertex count and against negative values.
    EXPECT_FALSE(kit::Im2DRenderLine(quad, 4, 1, 4));
    EXPECT_FALSE(kit::Im2DRenderLine(quad, 4, -1, 2));
    EXPECT_TRUE(kit::Im2DRenderLine(quad, 4, 3, 1));
    // One quad and one line: the three refused calls between them left no record.
    ASSERT_EQ(Draws().size(), 2u);
    EXPECT_EQ(Draws()[1].primitive, kit::PrimitiveType::LineList);
    // The ends keep the order given, 3 then 1, hence colours 4 and 2.
    EXPECT_EQ(Draws()[1].colours, (std::vector<uint32_t>{4, 2}));
}

TEST_F(NullKit, NothingIsDrawnOutsideACameraUpdate)
{
    // Closes the update that SetUp opened, so the calls below fail for that reason and not because
    // of their vertices, which are valid.
    kit::CameraEndUpdate(mCamera);
    const kit::Im2DVertex triangle[3] = {ScreenVertex(0, 0), ScreenVertex(10, 0), ScreenVertex(0, 10)};
    const kit::Im3DVertex world[3] = {WorldVertex(0, 0, 5), WorldVertex(1, 0, 5), WorldVertex(0, 1, 5)};
    EXPECT_FALSE(kit::Im2DRenderPrimitive(kit::PrimitiveType::TriList, triangle, 3));
    EXPECT_FALSE(kit::Im3DTransform(world, 3, nullptr, 0));
    EXPECT_FALSE(kit::Im3DRenderPrimitive(kit::PrimitiveType::TriList));
    EXPECT_TRUE(Draws().empty());
    // Opened again for TearDown to end.
    ASSERT_TRUE(kit::CameraBeginUpdate(mCamera));
}

// Im3DTransform places the vertices once, and the draws after it refer to them by index until
// Im3DEnd drops them.
TEST_F(NullKit, Im3DDrawsTheTransformedVerticesUntilItsEnd)
{
    kit::Im3DVertex world[4] = {WorldVertex(0, 0, 0), WorldVertex(1, 0, 0), WorldVertex(0, 1, 0), WorldVertex(1, 1, 0)};
    kit::Matrix placement;
    placement.right = {0, 1, 0};  // a quarter turn about z, then moved
    placement.up = {-1, 0, 0};
    placement.at = {0, 0, 1};
    placement.pos = {10, 20, 30};
    ASSERT_TRUE(kit::Im3DTransform(world, 4, &placement, kit::IM3D_VERTEX_UV));
    world[1].position = {99, 99, 99};  // the kit took its own copy
    // Two triangles that share the edge between vertices 1 and 2, together covering the unit
    // square.
    const uint16_t indices[6] = {0, 1, 2, 2, 1, 3};
    ASSERT_TRUE(kit::Im3DRenderIndexedPrimitive(kit::PrimitiveType::TriList, indices, 6));
    ASSERT_TRUE(kit::Im3DRenderLine(0, 3));
    // Four vertices were transformed, so index 4 is out of range.
    EXPECT_FALSE(kit::Im3DRenderLine(0, 4));
    kit::Im3DEnd();
    // After the end there are no transformed vertices left to draw, though the camera's update is
    // still open.
    EXPECT_FALSE(kit::Im3DRenderPrimitive(kit::PrimitiveType::TriList));

    ASSERT_EQ(Draws().size(), 2u);
    const kit::NullDrawRecord& triangles = Draws()[0];
    EXPECT_FALSE(triangles.screenSpace);
    EXPECT_EQ(triangles.primitiveCount, 2);
    // Positions are logged per index, six for two triangles. The first three indices are 0, 1, 2,
    // so positions 1 and 2 are those of vertices 1 and 2.
    ASSERT_EQ(triangles.positions.size(), 6u);
    // Vertex 1 (1, 0, 0) lies at pos + right; vertex 2 (0, 1, 0) at pos + up.
    EXPECT_FLOAT_EQ(triangles.positions[1].x, 10);
    // 20 + 1 = 21. Had the kit read the caller's array at draw time, it would have found (99, 99,
    // 99) there and logged y = 20 + 99 = 119.
    EXPECT_FLOAT_EQ(triangles.positions[1].y, 21);
    EXPECT_FLOAT_EQ(triangles.positions[2].x, 9);
    EXPECT_FLOAT_EQ(triangles.positions[2].y, 20);
    EXPECT_FLOAT_EQ(triangles.positions[2].z, 30);
    EXPECT_EQ(Draws()[1].primitiveCount, 1);
}

TEST_F(NullKit, Im3DSamplesTheTextureOnlyWithTextureCoordinates)
{
    kit::DeviceTexture* texture = kit::DeviceTextureCreate(4, 4, 1, kit::TextureFormat::B8G8R8A8);
    ASSERT_NE(texture, nullptr);
    // The texture stays set for both draws, so the flag passed to Im3DTransform is the one thing
    // that differs between them.
    kit::RenderStateSetTexture(texture);
    const kit::Im3DVertex world[3] = {WorldVertex(0, 0, 5), WorldVertex(1, 0, 5), WorldVertex(0, 1, 5)};
    ASSERT_TRUE(kit::Im3DTransform(world, 3, nullptr, 0));
    ASSERT_TRUE(kit::Im3DRenderPrimitive(kit::PrimitiveType::TriList));
    ASSERT_TRUE(kit::Im3DTransform(world, 3, nullptr, kit::IM3D_VERTEX_UV));
    ASSERT_TRUE(kit::Im3DRenderPrimitive(kit::PrimitiveType::TriList));
    ASSERT_EQ(Draws().size(), 2u);
    EXPECT_FALSE(Draws()[0].textured);
    EXPECT_TRUE(Draws()[1].textured);
    // The texture is still set here. Releasing it also unsets it, as a later test checks.
    kit::DeviceTextureRelease(texture);
}

// ---- device textures --------------------------------------------------------------------------

TEST_F(NullKit, DeviceTexturesHaveTheLevelsAndSizesAskedFor)
{
    struct Case
    {
        int width, height, levels;
        kit::TextureFormat format;
        int expectLevels;  // 0: refused
    };
    // Asking for 0 levels gives the full chain down to 1 x 1: 128 x 32 halves through 64, 32, 16,
    // 8, 4, 2 and 1, which makes 8 levels. A 64 x 64 texture has 7 at most, so 8 is refused. So
    // are a zero side, a width of 8192 and a negative level count.
    const Case cases[] = {
        {64, 64, 1, kit::TextureFormat::B8G8R8A8, 1},  {128, 32, 0, kit::TextureFormat::B5G6R5, 8},
        {256, 256, 3, kit::TextureFormat::L8, 3},      {1, 1, 0, kit::TextureFormat::B4G4R4A4, 1},
        {64, 64, 8, kit::TextureFormat::B8G8R8A8, 0},  {0, 64, 1, kit::TextureFormat::B8G8R8A8, 0},
        {8192, 8, 1, kit::TextureFormat::B8G8R8A8, 0}, {64, 64, -1, kit::TextureFormat::B8G8R8A8, 0},
    };
    for (const Case& c : cases) {
        kit::DeviceTexture* texture = kit::DeviceTextureCreate(c.width, c.height, c.levels, c.format);
        if (c.expectLevels == 0) {
            EXPECT_EQ(texture, nullptr) << c.width << "x" << c.height << " levels " << c.levels;
            continue;
        }
        ASSERT_NE(texture, nullptr) << c.width << "x" << c.height;
        EXPECT_EQ(kit::DeviceTextureLevelCount(texture), c.expectLevels);
        kit::TextureLevelDesc desc;
        // The smallest level shows whether sizes stop at 1. For 128 x 32 it is level 7, where 128
        // >> 7 is 1 but 32 >> 7 is 0, which has to become 1.
        ASSERT_TRUE(kit::DeviceTextureLevelDesc(texture, c.expectLevels - 1, desc));
        EXPECT_EQ(desc.width, std::max(1, c.width >> (c.expectLevels - 1)));
        EXPECT_EQ(desc.height, std::max(1, c.height >> (c.expectLevels - 1)));
        EXPECT_EQ(desc.format, c.format);
        EXPECT_EQ(desc.size, desc.width * desc.height * kit::TextureFormatBytesPerPixel(c.format));
        // Levels are numbered from 0, so the level count itself is the first number refused.
        EXPECT_FALSE(kit::DeviceTextureLevelDesc(texture, c.expectLevels, desc));
        kit::DeviceTextureRelease(texture);
    }
    // Holds only if the refused cases left no texture behind and each created one was released.
    EXPECT_EQ(kit::DeviceTextureLiveCount(), 0);
}

TEST_F(NullKit, ATextureIsUploadedWhenDrawnAfterItChanged)
{
    // Zero levels gives the full chain of four: 8, 4, 2 and 1 pixels square.
    kit::DeviceTexture* texture = kit::DeviceTextureCreate(8, 8, 0, kit::TextureFormat::B8G8R8A8);
    ASSERT_NE(texture, nullptr);
    uint8_t* pixels = kit::DeviceTextureLock(texture, 0);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(kit::DeviceTextureLock(texture, 1), nullptr);  // one level at a time
    pixels[0] = 0xFF;
    kit::DeviceTextureUnlock(texture);

    const kit::Im2DVertex triangle[3] = {ScreenVertex(0, 0), ScreenVertex(10, 0), ScreenVertex(0, 10)};
    kit::RenderStateSetTexture(texture);
    ASSERT_TRUE(kit::Im2DRenderPrimitive(kit::PrimitiveType::TriList, triangle, 3));
    // Nothing changed since the first draw, so this one must not upload again.
    ASSERT_TRUE(kit::Im2DRenderPrimitive(kit::PrimitiveType::TriList, triangle, 3));
    EXPECT_EQ(kit::GetNullDeviceLog().textureUploads, 1);
    // An upload sends the whole chain, not just the level that was locked: 64 + 16 + 4 + 1 = 85
    // pixels of 4 bytes, 340 bytes.
    EXPECT_EQ(kit::GetNullDeviceLog().textureUploadBytes, uint64_t(8 * 8 + 4 * 4 + 2 * 2 + 1) * 4);

    // No pixel is written this time. The lock and unlock alone mark the texture as changed, so the
    // next draw uploads it again.
    ASSERT_NE(kit::DeviceTextureLock(texture, 2), nullptr);
    kit::DeviceTextureUnlock(texture);
    ASSERT_TRUE(kit::Im2DRenderPrimitive(kit::PrimitiveType::TriList, triangle, 3));
    EXPECT_EQ(kit::GetNullDeviceLog().textureUploads, 2);

    // Releasing the texture that is set unsets it, so no drawing reaches freed pixels.
    kit::DeviceTextureRelease(texture);
    EXPECT_EQ(kit::RenderStateGetTexture(), nullptr);
    EXPECT_EQ(kit::GetNullDeviceLog().textureReleases, 1);
    // Drawing goes on without a texture instead of failing.
    ASSERT_TRUE(kit::Im2DRenderPrimitive(kit::PrimitiveType::TriList, triangle, 3));
    EXPECT_FALSE(Draws().back().textured);
}

TEST_F(NullKit, TexturesTakeVideoMemoryUntilItIsUsedUp)
{
    const uint64_t total = kit::GetVideoMemory().total;
    const uint64_t available = kit::GetVideoMemory().available;
    EXPECT_GE(available, uint64_t(0xC00000));
    EXPECT_LE(available, total);

    std::vector<kit::DeviceTexture*> textures;
    // Bytes in one texture of the largest size, at 4 bytes a pixel. The first factor is widened so
    // that the product is worked out in 64 bits.
    const uint64_t each = uint64_t(kit::kMaxTextureSize) * kit::kMaxTextureSize * 4;
    while (kit::GetVideoMemory().available >= each) {
        kit::DeviceTexture* texture =
            kit::DeviceTextureCreate(kit::kMaxTextureSize, kit::kMaxTextureSize, 1, kit::TextureFormat::B8G8R8A8);
        ASSERT_NE(texture, nullptr);
        textures.push_back(texture);
        // Keeps the loop finite: if creating a texture did not lower the available memory, this
        // would stop the test after the number that ought to fit.
        ASSERT_LE(textures.size(), size_t(available / each));
    }
    // The account is exact: a texture takes the bytes of its pixels and nothing more.
    EXPECT_EQ(kit::GetVideoMemory().available, available - each * textures.size());
    EXPECT_EQ(kit::GetVideoMemory().total, total);
    // The loop ended with less than one such texture's worth of memory left, so another is refused
    // with null.
    EXPECT_EQ(kit::DeviceTextureCreate(kit::kMaxTextureSize, kit::kMaxTextureSize, 1, kit::TextureFormat::B8G8R8A8),
              nullptr);
    for (kit::DeviceTexture* texture : textures)
        kit::DeviceTextureRelease(texture);
    EXPECT_EQ(kit::GetVideoMemory().available, available);
}

// ---- cameras ----------------------------------------------------------------------------------

TEST_F(NullKit, AnUpdateLeftOpenEndsWithTheEngine)
{
    // Stopped on purpose with SetUp's update still open. The camera itself outlives the restart.
    kit::EngineStop();
    ASSERT_TRUE(kit::EngineStart());
    // Succeeds only if the stop closed the old update. It also leaves one open for TearDown.
    EXPECT_TRUE(kit::CameraBeginUpdate(mCamera));
}

TEST_F(NullKit, ALostDeviceRefusesCameraUpdatesUntilFound)
{
    kit::CameraEndUpdate(mCamera);
    kit::SetNullDeviceLost(true);
    // A refused begin opens nothing, so there is no update to end before the next try.
    EXPECT_FALSE(kit::CameraBeginUpdate(mCamera));
    kit::SetNullDeviceLost(false);
    EXPECT_TRUE(kit::CameraBeginUpdate(mCamera));
}

// A plain TEST without the fixture: no engine is started, as setting up a camera and its planes
// needs none.
TEST(KitCamera, ClipPlanesStayInOrder)
{
    kit::Camera* camera = kit::CameraCreate(64, 48, true);
    ASSERT_TRUE(kit::CameraSetFarClipPlane(camera, 2000.0f));
    ASSERT_TRUE(kit::CameraSetNearClipPlane(camera, 0.9f));
    // Near has to lie strictly below far, so a value equal to far is refused. It must also be
    // above zero.
    EXPECT_FALSE(kit::CameraSetNearClipPlane(camera, 2000.0f));
    EXPECT_FALSE(kit::CameraSetNearClipPlane(camera, 0.0f));
    EXPECT_FALSE(kit::CameraSetFarClipPlane(camera, 0.5f));
    // NaN compares false with everything, so a check that merely asks whether far is at or below
    // near would let it through.
    EXPECT_FALSE(kit::CameraSetFarClipPlane(camera, NAN));
    // The refused calls left both planes as they were.
    EXPECT_FLOAT_EQ(kit::CameraGetNearClipPlane(camera), 0.9f);
    EXPECT_FLOAT_EQ(kit::CameraGetFarClipPlane(camera), 2000.0f);
    kit::CameraDestroy(camera);
}

namespace {

// Where the view matrix takes a world point: (x / z, y / z) for perspective, (x, y) for parallel.
kit::V2d ViewPoint(kit::Camera* camera, const kit::V3d& p)
{
    // Rebuilds the matrix first, so that any placement, window, offset or projection set since the
    // last call counts.
    kit::CameraUpdateViewMatrix(camera);
    const kit::Matrix& m = *kit::CameraGetViewMatrix(camera);
    const float x = p.x * m.right.x + p.y * m.up.x + p.z * m.at.x + m.pos.x;
    const float y = p.x * m.right.y + p.y * m.up.y + p.z * m.at.y + m.pos.y;
    const float z = p.x * m.right.z + p.y * m.up.z + p.z * m.at.z + m.pos.z;
    if (kit::CameraGetProjection(camera) == kit::Projection::Parallel)
        return {x, y};
    return {x / z, y / z};
}

}  // namespace

TEST(KitCamera, ViewMatrixMapsTheViewWindowOntoZeroToOne)
{
    kit::Camera* camera = kit::CameraCreate(64, 48, true);
    kit::Matrix placement;
    placement.right = {-1, 0, 0};  // looking along world y, z up: right = up x at
    placement.up = {0, 0, 1};
    placement.at = {0, 1, 0};
    placement.pos = {100, 0, 10};
    kit::CameraSetMatrix(camera, placement);
    // Half sizes at one unit of depth, 0.5 across and 0.25 up, so the full window is 1 by 0.5.
    kit::CameraSetViewWindow(camera, {0.5f, 0.25f});

    // At 10 units ahead the window is 5 by 2.5 units either side of the centre.
    kit::V2d p = ViewPoint(camera, {100, 10, 10});
    EXPECT_NEAR(p.x, 0.5f, 1e-5f);
    EXPECT_NEAR(p.y, 0.5f, 1e-5f);
    // From the camera this point is 5 along right, 2.5 along up and 10 ahead. Over depth that is
    // 0.5 and 0.25, the whole half window, and it lands on 0, 0. The camera's right axis therefore
    // points to the left of the picture, and y runs downwards.
    p = ViewPoint(camera, {95, 10, 12.5f});  // left edge, top edge
    EXPECT_NEAR(p.x, 0.0f, 1e-5f);
    EXPECT_NEAR(p.y, 0.0f, 1e-5f);
    p = ViewPoint(camera, {105, 10, 7.5f});
    EXPECT_NEAR(p.x, 1.0f, 1e-5f);
    EXPECT_NEAR(p.y, 1.0f, 1e-5f);

    // The offset moves the window: its centre is now 0.25 units right per unit ahead.
    kit::CameraSetViewOffset(camera, {0.25f, 0.0f});
    // Without the offset this point would land at x = 0.75: 2.5 units over 10 of depth is a
    // quarter of the window's width from the centre.
    p = ViewPoint(camera, {102.5f, 10, 10});
    EXPECT_NEAR(p.x, 0.5f, 1e-5f);

    // The offset is cleared so that the parallel check depends on the window alone.
    kit::CameraSetViewOffset(camera, {0.0f, 0.0f});
    kit::CameraSetProjection(camera, kit::Projection::Parallel);
    // The point is 0.5 along right and 0.25 along up, exactly the half window. Divided by its
    // depth of 50 it would land almost in the centre.
    p = ViewPoint(camera, {99.5f, 50, 10.25f});  // parallel: the window is the same at every depth
    EXPECT_NEAR(p.x, 0.0f, 1e-5f);
    EXPECT_NEAR(p.y, 0.0f, 1e-5f);
    kit::CameraDestroy(camera);
}

// No placement is set at first, so the cases are given in the camera's starting position, at the
// origin looking along z.
TEST(KitCamera, FrustumTestOfASphere)
{
    kit::Camera* camera = kit::CameraCreate(64, 48, true);
    ASSERT_TRUE(kit::CameraSetFarClipPlane(camera, 100.0f));
    ASSERT_TRUE(kit::CameraSetNearClipPlane(camera, 1.0f));
    kit::CameraSetViewWindow(camera, {1.0f, 0.75f});  // 45 degrees either side horizontally
    struct Case
    {
        kit::V3d centre;
        float radius;
        kit::FrustumTest expected;
    };
    // A sphere is outside once it lies wholly beyond one plane, and on the boundary if it crosses
    // one. The top plane is y = 0.75 z, so at depth 10 it passes through 7.5. A centre at height 9
    // is (9 - 7.5) / 1.25 = 1.2 from it, more than the radius of 1; at height 7 the distance is
    // 0.4, so the sphere crosses.
    const Case perspective[] = {
        {{0, 0, 50}, 1, kit::FrustumTest::Inside},
        {{0, 0, 0.5f}, 0.2f, kit::FrustumTest::Outside},  // before the near plane
        {{0, 0, 1.2f}, 0.5f, kit::FrustumTest::Boundary},
        {{0, 0, 101}, 0.5f, kit::FrustumTest::Outside},  // beyond the far plane
        {{0, 0, 99.8f}, 0.5f, kit::FrustumTest::Boundary},
        {{20, 0, 10}, 1, kit::FrustumTest::Outside},  // right of the view
        {{-20, 0, 10}, 1, kit::FrustumTest::Outside},
        {{10, 0, 10}, 1, kit::FrustumTest::Boundary},  // on the right plane
        {{0, 9, 10}, 1, kit::FrustumTest::Outside},    // above: the window is 0.75 high
        {{0, 7, 10}, 1, kit::FrustumTest::Boundary},
        {{0, -5, 10}, 1, kit::FrustumTest::Inside},
    };
    for (const Case& c : perspective) {
        EXPECT_EQ(kit::CameraFrustumTestSphere(camera, c.centre, c.radius), c.expected)
            << c.centre.x << "," << c.centre.y << "," << c.centre.z;
    }

    // A parallel view is a box the size of the window.
    kit::CameraSetProjection(camera, kit::Projection::Parallel);
    EXPECT_EQ(kit::CameraFrustumTestSphere(camera, {0, 0, 50}, 0.5f), kit::FrustumTest::Inside);
    // In the perspective view x = 10 at depth 50 would be well inside, as the half width there is
    // 50. The parallel box reaches only to 1 at any depth.
    EXPECT_EQ(kit::CameraFrustumTestSphere(camera, {10, 0, 50}, 0.5f), kit::FrustumTest::Outside);
    EXPECT_EQ(kit::CameraFrustumTestSphere(camera, {1, 0, 50}, 0.5f), kit::FrustumTest::Boundary);

    // The test follows the camera's place.
    kit::CameraSetProjection(camera, kit::Projection::Perspective);
    kit::Matrix placement;
    placement.right = {1, 0, 0};
    placement.up = {0, 1, 0};
    placement.at = {0, 0, 1};
    // The axes stay the same and just the position moves, 200 units along z.
    placement.pos = {0, 0, 200};
    kit::CameraSetMatrix(camera, placement);
    // This sphere was inside before the move and now lies 150 units behind the camera. The next
    // one is 50 units ahead of it, between the planes at 1 and 100.
    EXPECT_EQ(kit::CameraFrustumTestSphere(camera, {0, 0, 50}, 1), kit::FrustumTest::Outside);
    EXPECT_EQ(kit::CameraFrustumTestSphere(camera, {0, 0, 250}, 1), kit::FrustumTest::Inside);
    kit::CameraDestroy(camera);
}
