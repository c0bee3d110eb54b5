// The kit's OpenGL device, headless: small frames drawn through the kit and read back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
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

// The device sets only what changed since its last drawing: states turned on and off again
// between draws, a texture's sampling changed and changed back, and a released texture whose
// name the next one takes, each show in the frame as they would drawn alone.
TEST_F(KitGlDrawBackend, StatesChangedBetweenDrawsTakeEffectEachTime)
{
    // 2 x 1 texels, black then white: nearest sampling gives two halves, linear a ramp.
    auto makeTexture = [](uint32_t left, uint32_t right) {
        kit::DeviceTexture* texture = kit::DeviceTextureCreate(2, 1, 1, kit::TextureFormat::B8G8R8A8);
        uint8_t* pixels = texture ? kit::DeviceTextureLock(texture, 0) : nullptr;
        if (!pixels)
            return texture;
        for (int b = 0; b < 4; ++b) {
            pixels[b] = uint8_t(left >> (8 * b));
            pixels[4 + b] = uint8_t(right >> (8 * b));
        }
        kit::DeviceTextureUnlock(texture);
        return texture;
    };
    kit::DeviceTexture* ramp = makeTexture(0xFF000000u, 0xFFFFFFFFu);
    ASSERT_NE(ramp, nullptr);
    auto quad = [](float x0, float y0, float x1, float y1, uint32_t colour, float z = 0.0f) {
        std::vector<kit::Im2DVertex> fan = {Corner(x0, y0, 0, 0, colour), Corner(x1, y0, 1, 0, colour),
                                            Corner(x1, y1, 1, 1, colour), Corner(x0, y1, 0, 1, colour)};
        for (kit::Im2DVertex& v : fan)
            v.z = z;
        return fan;
    };
    auto draw = [](const std::vector<kit::Im2DVertex>& fan) {
        return kit::Im2DRenderPrimitive(kit::PrimitiveType::TriFan, fan.data(), int(fan.size()));
    };
    const uint32_t halfGreen = kit::PackColour(0, 255, 0, 128);

    for (int frame = 0; frame < 2; ++frame) {
        BeginFrame({0, 0, 255, 255});
        ASSERT_TRUE(kit::RenderStateSet(kit::RenderState::CullMode, kit::CULL_NONE));
        ASSERT_TRUE(kit::RenderStateSet(kit::RenderState::ZTestEnable, 1));
        ASSERT_TRUE(kit::RenderStateSet(kit::RenderState::SrcBlend, kit::BLEND_SRC_ALPHA));
        ASSERT_TRUE(kit::RenderStateSet(kit::RenderState::DestBlend, kit::BLEND_INV_SRC_ALPHA));
        // Columns 0-15: half-transparent green blended over the blue, then the same unblended.
        ASSERT_TRUE(kit::RenderStateSet(kit::RenderState::VertexAlphaEnable, 1));
        ASSERT_TRUE(draw(quad(0, 0, 16, 24, halfGreen)));
        ASSERT_TRUE(kit::RenderStateSet(kit::RenderState::VertexAlphaEnable, 0));
        ASSERT_TRUE(draw(quad(0, 24, 16, 48, halfGreen)));
        // Columns 16-31: a near red quad that writes no depth does not hide a farther white one;
        // with depth writes back on, a near red quad does.
        ASSERT_TRUE(kit::RenderStateSet(kit::RenderState::ZWriteEnable, 0));
        ASSERT_TRUE(draw(quad(16, 0, 32, 24, 0xFFFF0000u, 0.1f)));
        ASSERT_TRUE(kit::RenderStateSet(kit::RenderState::ZWriteEnable, 1));
        ASSERT_TRUE(draw(quad(16, 0, 32, 24, 0xFFFFFFFFu, 0.5f)));
        ASSERT_TRUE(draw(quad(16, 24, 32, 48, 0xFFFF0000u, 0.1f)));
        ASSERT_TRUE(draw(quad(16, 24, 32, 48, 0xFFFFFFFFu, 0.5f)));
        // Columns 32-47: the ramp sampled nearest above, linearly below, nearest again on top of
        // the upper half's right part (from the second frame on the texture holds linear).
        kit::RenderStateSetTexture(ramp);
        ASSERT_TRUE(kit::RenderStateSet(kit::RenderState::TextureAddress, kit::TEXTURE_ADDRESS_CLAMP));
        ASSERT_TRUE(kit::RenderStateSet(kit::RenderState::TextureFilter, kit::FILTER_NEAREST));
        ASSERT_TRUE(draw(quad(32, 0, 48, 24, 0xFFFFFFFFu)));
        ASSERT_TRUE(kit::RenderStateSet(kit::RenderState::TextureFilter, kit::FILTER_LINEAR));
        ASSERT_TRUE(draw(quad(32, 24, 48, 48, 0xFFFFFFFFu)));
        kit::RenderStateSetTexture(nullptr);
        EndFrame();

        const std::string where = "frame " + std::to_string(frame);
        ExpectColour(Pixel(8, 12), 0, 128, 127, 2, (where + ": blended").c_str());
        ExpectColour(Pixel(8, 36), 0, 255, 0, 0, (where + ": blending off again").c_str());
        ExpectColour(Pixel(24, 12), 255, 255, 255, 0, (where + ": no depth written").c_str());
        ExpectColour(Pixel(24, 36), 255, 0, 0, 0, (where + ": depth written again").c_str());
        ExpectColour(Pixel(34, 12), 0, 0, 0, 0, (where + ": nearest, left").c_str());
        ExpectColour(Pixel(39, 12), 0, 0, 0, 0, (where + ": nearest, left of the middle").c_str());
        ExpectColour(Pixel(40, 12), 255, 255, 255, 0, (where + ": nearest, right of the middle").c_str());
        EXPECT_GT(Pixel(39, 36).red, 60) << where << ": linear, left of the middle";
        EXPECT_LT(Pixel(39, 36).red, 190) << where << ": linear, left of the middle";
    }

    // A released texture's name goes to the next texture the device is given.
    kit::DeviceTextureRelease(ramp);
    kit::DeviceTexture* red = makeTexture(0xFFFF0000u, 0xFFFF0000u);
    ASSERT_NE(red, nullptr);
    BeginFrame({0, 0, 0, 255});
    kit::RenderStateSetTexture(red);
    ASSERT_TRUE(draw(quad(0, 0, 64, 48, 0xFFFFFFFFu)));
    kit::RenderStateSetTexture(nullptr);
    EndFrame();
    ExpectColour(Pixel(32, 24), 255, 0, 0, 0, "the next texture");
    kit::DeviceTextureRelease(red);
}
