// The kit's OpenGL device, headless: small frames drawn through the kit and read back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "platform/kit/Camera.h"
#include "platform/kit/DeviceTexture.h"
#include "platform/kit/Immediate.h"
#include "platform/kit/Kit.h"
#include "platform/kit/RenderState.h"
#include "platform/os/Os.h"
#include "support/KitOnWindow.h"
#include "support/ShownFrame.h"

namespace {

constexpr int kWidth = 64;
constexpr int kHeight = 48;

// The kit started on the OpenGL device with a 64 x 48 camera, keeping shown frames.
class KitGlDrawBackend : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(test::StartKitOnWindow("gl", os::BackendKind::Sdl, "kit", kWidth, kHeight, 0x100000, mWindow,
                                           nullptr, &error))
            << error;
        kit::KeepShownFrames(true);
        mCamera = kit::CameraCreate(kWidth, kHeight, true);
        ASSERT_TRUE(kit::CameraSetFarClipPlane(mCamera, 100.0f));
        ASSERT_TRUE(kit::CameraSetNearClipPlane(mCamera, 1.0f));
    }

    void TearDown() override
    {
        kit::CameraDestroy(mCamera);
        kit::KeepShownFrames(false);
        test::StopKitOnWindow(mWindow);
    }

    // Opens the update and clears to `background`.
    void BeginFrame(const kit::Rgba& background)
    {
        ASSERT_TRUE(kit::CameraBeginUpdate(mCamera));
        kit::CameraClear(mCamera, background, kit::CAMERA_CLEAR_IMAGE | kit::CAMERA_CLEAR_Z);
    }

    // Shows the frame and reads it back.
    void EndFrame()
    {
        kit::CameraEndUpdate(mCamera);
        kit::CameraShowRaster(mCamera, false);
        ASSERT_TRUE(mFrame.Read());
        ASSERT_EQ(mFrame.Width(), kWidth);
        ASSERT_EQ(mFrame.Height(), kHeight);
    }

    kit::Rgba Pixel(int x, int y) const { return mFrame.Pixel(x, y); }

    os::Window* mWindow = nullptr;
    kit::Camera* mCamera = nullptr;
    test::ShownFrame mFrame;
};

void ExpectColour(const kit::Rgba& got, int red, int green, int blue, int tolerance, const char* where)
{
    EXPECT_NEAR(got.red, red, tolerance) << where;
    EXPECT_NEAR(got.green, green, tolerance) << where;
    EXPECT_NEAR(got.blue, blue, tolerance) << where;
}

kit::Im2DVertex Corner(float x, float y, float u, float v, uint32_t colour = 0xFFFFFFFFu)
{
    kit::Im2DVertex vertex;
    vertex.x = x;
    vertex.y = y;
    vertex.z = kit::DeviceNearScreenZ();
    vertex.rhw = 1.0f;
    vertex.colour = colour;
    vertex.u = u;
    vertex.v = v;
    return vertex;
}

}  // namespace

TEST_F(KitGlDrawBackend, TexturedQuadShowsEachTexelInItsQuarter)
{
    // A 2 x 2 texture: red, green on the top row; blue, white below (32-bit words 0xAARRGGBB).
    kit::DeviceTexture* texture = kit::DeviceTextureCreate(2, 2, 1, kit::TextureFormat::B8G8R8A8);
    ASSERT_NE(texture, nullptr);
    uint8_t* pixels = kit::DeviceTextureLock(texture, 0);
    ASSERT_NE(pixels, nullptr);
    const uint32_t texels[4] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu};
    for (int i = 0; i < 4; ++i) {
        for (int b = 0; b < 4; ++b)
            pixels[i * 4 + b] = uint8_t(texels[i] >> (8 * b));
    }
    kit::DeviceTextureUnlock(texture);

    BeginFrame({0, 0, 0, 255});
    kit::RenderStateSetTexture(texture);
    ASSERT_TRUE(kit::RenderStateSet(kit::RenderState::TextureFilter, kit::FILTER_NEAREST));
    ASSERT_TRUE(kit::RenderStateSet(kit::RenderState::TextureAddress, kit::TEXTURE_ADDRESS_CLAMP));
    ASSERT_TRUE(kit::RenderStateSet(kit::RenderState::ZTestEnable, 0));
    ASSERT_TRUE(kit::RenderStateSet(kit::RenderState::CullMode, kit::CULL_NONE));
    // A fan over the left three quarters of the screen, in screen order top-left, top-right,
    // bottom-right, bottom-left.
    const float right = kWidth * 0.75f;
    const kit::Im2DVertex fan[4] = {Corner(0, 0, 0, 0), Corner(right, 0, 1, 0), Corner(right, kHeight, 1, 1),
                                    Corner(0, kHeight, 0, 1)};
    ASSERT_TRUE(kit::Im2DRenderPrimitive(kit::PrimitiveType::TriFan, fan, 4));
    EndFrame();

    ExpectColour(Pixel(8, 8), 255, 0, 0, 0, "top left");
    ExpectColour(Pixel(40, 8), 0, 255, 0, 0, "top right");
    ExpectColour(Pixel(8, 40), 0, 0, 255, 0, "bottom left");
    ExpectColour(Pixel(40, 40), 255, 255, 255, 0, "bottom right");
    ExpectColour(Pixel(60, 24), 0, 0, 0, 0, "outside the quad");
    kit::DeviceTextureRelease(texture);
}

TEST_F(KitGlDrawBackend, FogMixesTowardsTheFogColourWithDepth)
{
    // Two white bands filling the left and right halves: the left at the fog distance (no fog),
    // the right halfway from there to the far plane (half fog).
    kit::CameraSetFogDistance(mCamera, 20.0f);
    auto band = [](float x0, float x1, float depth) {
        // x / z running x0..x1 at depth `depth` (the view window is 1: x / z -1..1 is the view;
        // the camera's right, world x, points to the screen's left).
        std::vector<kit::Im3DVertex> vertices(4);
        const float corners[4][2] = {{x0, -2}, {x1, -2}, {x1, 2}, {x0, 2}};
        for (int i = 0; i < 4; ++i) {
            vertices[i].position = {corners[i][0] * depth, corners[i][1] * depth, depth};
            vertices[i].colour = 0xFFFFFFFFu;
        }
        return vertices;
    };
    BeginFrame({0, 0, 0, 255});
    ASSERT_TRUE(kit::RenderStateSet(kit::RenderState::FogEnable, 1));
    ASSERT_TRUE(kit::RenderStateSet(kit::RenderState::FogColour, 0xFF0000FFu));  // blue
    ASSERT_TRUE(kit::RenderStateSet(kit::RenderState::CullMode, kit::CULL_NONE));
    const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    const auto nearHalf = band(0.0f, 2.0f, 20.0f);
    ASSERT_TRUE(kit::Im3DTransform(nearHalf.data(), 4, nullptr, 0));
    ASSERT_TRUE(kit::Im3DRenderIndexedPrimitive(kit::PrimitiveType::TriList, indices, 6));
    const auto farHalf = band(-2.0f, 0.0f, 60.0f);
    ASSERT_TRUE(kit::Im3DTransform(farHalf.data(), 4, nullptr, 0));
    ASSERT_TRUE(kit::Im3DRenderIndexedPrimitive(kit::PrimitiveType::TriList, indices, 6));
    EndFrame();

    ExpectColour(Pixel(16, 30), 255, 255, 255, 2, "at the fog distance");
    ExpectColour(Pixel(56, 30), 128, 128, 255, 3, "halfway to the far plane");
}

TEST_F(KitGlDrawBackend, DepthTestAndAdditiveBlending)
{
    BeginFrame({0, 0, 0, 255});
    ASSERT_TRUE(kit::RenderStateSet(kit::RenderState::CullMode, kit::CULL_NONE));
    // A green quad near the camera, then a red one behind it over the whole screen.
    auto square = [](float depth, uint32_t colour) {
        std::vector<kit::Im3DVertex> vertices(4);
        const float corners[4][2] = {{-2, -2}, {2, -2}, {2, 2}, {-2, 2}};
        for (int i = 0; i < 4; ++i) {
            vertices[i].position = {corners[i][0] * depth, corners[i][1] * depth, depth};
            vertices[i].colour = colour;
        }
        return vertices;
    };
    const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    const auto green = square(10.0f, 0xFF00FF00u);
    ASSERT_TRUE(kit::Im3DTransform(green.data(), 4, nullptr, 0));
    ASSERT_TRUE(kit::Im3DRenderIndexedPrimitive(kit::PrimitiveType::TriList, indices, 6));
    const auto red = square(50.0f, 0xFFFF0000u);
    ASSERT_TRUE(kit::Im3DTransform(red.data(), 4, nullptr, 0));
    ASSERT_TRUE(kit::Im3DRenderIndexedPrimitive(kit::PrimitiveType::TriList, indices, 6));

    // A half-transparent blue sprite over the right half, added on top with the depth test off.
    ASSERT_TRUE(kit::RenderStateSet(kit::RenderState::ZTestEnable, 0));
    ASSERT_TRUE(kit::RenderStateSet(kit::RenderState::VertexAlphaEnable, 1));
    ASSERT_TRUE(kit::RenderStateSet(kit::RenderState::SrcBlend, kit::BLEND_SRC_ALPHA));
    ASSERT_TRUE(kit::RenderStateSet(kit::RenderState::DestBlend, kit::BLEND_ONE));
    const uint32_t blue = kit::PackColour(0, 0, 255, 128);
    const kit::Im2DVertex fan[4] = {Corner(32, 0, 0, 0, blue), Corner(64, 0, 0, 0, blue), Corner(64, 48, 0, 0, blue),
                                    Corner(32, 48, 0, 0, blue)};
    ASSERT_TRUE(kit::Im2DRenderPrimitive(kit::PrimitiveType::TriFan, fan, 4));
    EndFrame();

    ExpectColour(Pixel(10, 24), 0, 255, 0, 0, "the nearer quad hides the farther");
    ExpectColour(Pixel(50, 24), 0, 255, 128, 2, "the sprite adds half its blue");
}

TEST_F(KitGlDrawBackend, BackFacesAreThoseClockwiseOnTheScreen)
{
    // Two triangles: the left one counter-clockwise on the screen, the right one clockwise.
    const kit::Im2DVertex triangles[6] = {Corner(2, 2, 0, 0),  Corner(2, 40, 0, 0),  Corner(28, 40, 0, 0),
                                          Corner(34, 2, 0, 0), Corner(60, 40, 0, 0), Corner(34, 40, 0, 0)};
    struct Case
    {
        uint32_t cull;
        bool leftShown, rightShown;
    };
    const Case cases[] = {{kit::CULL_BACK, true, false}, {kit::CULL_FRONT, false, true}, {kit::CULL_NONE, true, true}};
    for (const Case& c : cases) {
        BeginFrame({0, 0, 0, 255});
        ASSERT_TRUE(kit::RenderStateSet(kit::RenderState::CullMode, c.cull));
        ASSERT_TRUE(kit::Im2DRenderPrimitive(kit::PrimitiveType::TriList, triangles, 6));
        EndFrame();
        EXPECT_EQ(Pixel(8, 34).red, c.leftShown ? 255 : 0) << "cull " << c.cull;
        EXPECT_EQ(Pixel(40, 34).red, c.rightShown ? 255 : 0) << "cull " << c.cull;
    }
}
