// The full-screen blur: the raster a power of two above the screen when the device can hold it,
// the first frame's skip, the overlay's colours with and without the raster, and the coloured 3D
// line; on the null device with the largest texture and the video memory set, and on the real
// device, where a still picture stays on its pixels under the trails.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "frontend/FrontendMenu.h"
#include "platform/kit/Camera.h"
#include "platform/kit/Raster.h"
#include "platform/kit/VideoModes.h"
#include "render/MotionBlur.h"
#include "render/ScreenFixture.h"
#include "support/ScreenCamera.h"
#include "support/TraceCapture.h"

namespace {

constexpr uint64_t kMiB = 1024 * 1024;

class MotionBlurTest : public test::ScreenFixture
{
protected:
    void SetUp() override { Start(); }

    void TearDown() override
    {
        MBlurClose();
        if (mBlurCamera)
            kit::CameraDestroy(mBlurCamera);
        kit::OverrideDisplayFacts(nullptr);
        CFrontendMenu::Reset();
        ScreenFixture::TearDown();
    }

    // The display's facts with the largest texture and the total video memory given.
    static void Device(int largestTexture, uint64_t videoMemory)
    {
        kit::DisplayFacts facts = kit::DefaultDisplayFacts();
        facts.textures.maxWidth = largestTexture;
        facts.textures.maxHeight = largestTexture;
        facts.memory.total = videoMemory;
        facts.memory.available = videoMemory;
        kit::OverrideDisplayFacts(&facts);
    }

    kit::Camera* BlurCamera(int width, int height)
    {
        if (mBlurCamera)
            kit::CameraDestroy(mBlurCamera);
        mBlurCamera = test::CreateCameraLookingAlongY(width, height, kNearClip, kFarClip);
        return mBlurCamera;
    }

    static const std::vector<kit::NullDrawRecord>& Draws() { return kit::GetNullDeviceLog().draws; }

    kit::Camera* mBlurCamera = nullptr;
    test::TraceCapture mTraces;
};

TEST_F(MotionBlurTest, TheRasterIsThePowerOfTwoAboveTheScreenWhenTheDeviceCanHoldIt)
{
    // A 640 x 480 screen of 32 bits: three screens and a 1024 x 512 raster with 12 MB to spare
    // need 18,366,464 bytes.
    constexpr uint64_t kEnough = 3 * 640 * 480 * 4 + 4 * 1024 * 512 + 12582912;
    struct Case
    {
        const char* name;
        int width, height, largestTexture;
        uint64_t memory;
        int rasterWidth, rasterHeight;  // 0: no raster, the setting off
    };
    const Case cases[] = {
        {"640 x 480", 640, 480, 4096, 256 * kMiB, 1024, 512},
        {"just enough memory", 640, 480, 4096, kEnough, 1024, 512},
        {"a byte short", 640, 480, 4096, kEnough - 1, 0, 0},
        {"textures of 1024", 640, 480, 1024, 256 * kMiB, 1024, 512},
        {"textures of 1023", 640, 480, 1023, 256 * kMiB, 0, 0},
        {"a power of two doubles", 1024, 512, 4096, 256 * kMiB, 2048, 1024},
        // 8 GB of video memory: the test runs in 64 bits.
        {"a large card", 2048, 1536, 8192, 8192 * kMiB, 4096, 2048},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Device(c.largestTexture, c.memory);
        CFrontendMenu::SetTrails(1);
        mTraces.Clear();
        kit::Camera* camera = BlurCamera(c.width, c.height);
        ASSERT_NE(camera, nullptr);
        EXPECT_TRUE(MBlurOpen(camera));
        const kit::Raster* raster = MBlurGetRaster();
        if (c.rasterWidth == 0) {
            EXPECT_EQ(raster, nullptr);
            EXPECT_EQ(CFrontendMenu::GetTrails(), 0);
        } else {
            ASSERT_NE(raster, nullptr);
            EXPECT_EQ(raster->width, c.rasterWidth);
            EXPECT_EQ(raster->height, c.rasterHeight);
            EXPECT_EQ(raster->type & kit::RASTER_TYPE_MASK, kit::RASTER_CAMERA_TEXTURE);
            EXPECT_EQ(CFrontendMenu::GetTrails(), 1);
        }
        // The free memory traced before and after.
        int traced = 0;
        for (const std::string& trace : mTraces.Traces())
            traced += trace.rfind("Available video memory ", 0) == 0;
        EXPECT_EQ(traced, 2);
        EXPECT_EQ(MBlurClose(), c.rasterWidth != 0);
        EXPECT_FALSE(MBlurClose());
    }
}

TEST_F(MotionBlurTest, ARasterThatCannotBeMadeIsToldAndSwitchesTheBlurOff)
{
    // Wider than any raster can be.
    Device(32768, 1ull << 40);
    CFrontendMenu::SetTrails(1);
    kit::Camera* camera = BlurCamera(8192, 16);
    ASSERT_NE(camera, nullptr);
    EXPECT_TRUE(MBlurOpen(camera));
    EXPECT_EQ(MBlurGetRaster(), nullptr);
    EXPECT_TRUE(mTraces.HasTrace("MBlurOpen can't create raster."));
    EXPECT_EQ(CFrontendMenu::GetTrails(), 0);

    // With the setting off, only the overlay's corners are made: the screen's.
    mTraces.Clear();
    EXPECT_FALSE(MBlurOpen(mCamera));
    EXPECT_EQ(MBlurGetRaster(), nullptr);
    EXPECT_EQ(mTraces.Traces().size(), 1u);
    MBlurRender(mCamera, 10, 20, 30, 40, 2, 0);
    ASSERT_EQ(Draws().size(), 1u);
    std::vector<float> xs, ys;
    for (const kit::Im2DVertex& v : Draws()[0].screenVertices) {
        xs.push_back(v.x);
        ys.push_back(v.y);
    }
    EXPECT_FLOAT_EQ(*std::max_element(xs.begin(), xs.end()), float(kWidth));
    EXPECT_FLOAT_EQ(*std::max_element(ys.begin(), ys.end()), float(kHeight));
    EXPECT_FLOAT_EQ(*std::min_element(xs.begin(), xs.end()), 0.0f);
}

TEST_F(MotionBlurTest, TheFirstFrameAfterTheRasterIsMadeOnlyCopiesTheFrame)
{
    CFrontendMenu::SetTrails(1);
    ASSERT_TRUE(MBlurOpen(mCamera));
    ASSERT_NE(MBlurGetRaster(), nullptr);
    const int copies = kit::GetNullDeviceLog().frameCopies;
    MBlurRender(mCamera, 200, 100, 50, 120, 1, 100);
    EXPECT_TRUE(Draws().empty());
    EXPECT_EQ(kit::GetNullDeviceLog().frameCopies, copies + 1);

    // Then the last frame under the colour, and again in white at half the extra alpha (at
    // least 30).
    struct Case
    {
        int32_t type, extra;
        uint32_t first, second;
    };
    const Case cases[] = {
        {1, 100, kit::PackColour(200, 100, 50, 120), kit::PackColour(255, 255, 255, 50)},
        {1, 20, kit::PackColour(200, 100, 50, 120), kit::PackColour(255, 255, 255, 30)},
        {3, 0, kit::PackColour(0, 255, 0, 128), kit::PackColour(255, 255, 255, 30)},
        {8, 150, kit::PackColour(255, 60, 60, 200), kit::PackColour(255, 255, 255, 75)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        kit::ClearNullDeviceDraws();
        MBlurRender(mCamera, 200, 100, 50, 120, c.type, c.extra);
        ASSERT_EQ(Draws().size(), 2u);
        for (const kit::NullDrawRecord& draw : Draws()) {
            EXPECT_TRUE(draw.textured);
            EXPECT_EQ(draw.states.raster, MBlurGetRaster());
            EXPECT_EQ(draw.states[kit::RenderState::ZTestEnable], 0u);
            EXPECT_EQ(draw.states[kit::RenderState::TextureFilter], kit::FILTER_NEAREST);
        }
        EXPECT_EQ(Draws()[0].colours[0], c.first);
        EXPECT_EQ(Draws()[1].colours[0], c.second);
    }
    // The raster's corners cover it texel for texel: 1024 x 512 from the screen's corner.
    std::vector<float> xs, ys;
    for (const kit::Im2DVertex& v : Draws()[0].screenVertices) {
        xs.push_back(v.x);
        ys.push_back(v.y);
    }
    EXPECT_FLOAT_EQ(*std::min_element(xs.begin(), xs.end()), 0.0f);
    EXPECT_FLOAT_EQ(*std::max_element(xs.begin(), xs.end()), 1024.0f);
    EXPECT_FLOAT_EQ(*std::max_element(ys.begin(), ys.end()), 512.0f);
    EXPECT_EQ(kit::RenderStateGet(kit::RenderState::ZTestEnable), 1u);
    EXPECT_EQ(kit::RenderStateGet(kit::RenderState::VertexAlphaEnable), 0u);
}

TEST_F(MotionBlurTest, WithTheBlurOffTheTintIsDrawnAt60PercentButTypeOneKeepsItsAlpha)
{
    CFrontendMenu::SetTrails(0);
    MBlurOpen(mCamera);
    struct Case
    {
        int32_t type;
        uint32_t colour;
    };
    const Case cases[] = {
        {1, kit::PackColour(120, 60, 30, 200)},
        {2, kit::PackColour(120, 60, 30, 120)},
        {3, kit::PackColour(0, 153, 0, 76)},
        {9, kit::PackColour(153, 108, 108, 76)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        kit::ClearNullDeviceDraws();
        const int copies = kit::GetNullDeviceLog().frameCopies;
        MBlurRender(mCamera, 200, 100, 50, 200, c.type, 255);
        ASSERT_EQ(Draws().size(), 1u);
        EXPECT_FALSE(Draws()[0].textured);
        EXPECT_EQ(Draws()[0].colours[0], c.colour);
        EXPECT_EQ(kit::GetNullDeviceLog().frameCopies, copies);
    }
}

TEST_F(MotionBlurTest, TheGradientLineTakesUpToTenSegmentsBetweenItsEndColours)
{
    struct Case
    {
        float length;
        size_t segments;
    };
    const Case cases[] = {{0.0f, 1}, {1.4f, 1}, {1.5f, 2}, {6.0f, 5}, {30.0f, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        kit::ClearNullDeviceDraws();
        // Opaque red to half-transparent blue, red in the top byte.
        RenderLine3DColourGradient(0, 20, 0, c.length, 20, 0, 0xFF0000FFu, 0x0000FF80u);
        ASSERT_EQ(Draws().size(), c.segments);
        EXPECT_EQ(Draws().front().primitive, kit::PrimitiveType::LineList);
        EXPECT_EQ(Draws().front().colours[0], kit::PackColour(255, 0, 0, 255));
        EXPECT_EQ(Draws().back().colours[1], kit::PackColour(0, 0, 255, 128));
        EXPECT_FLOAT_EQ(Draws().back().positions[1].x, c.length);
    }
    // Half way along two segments: the channels half way, truncated.
    kit::ClearNullDeviceDraws();
    RenderLine3DColourGradient(0, 20, 0, 1.5f, 20, 0, 0xFF0000FFu, 0x0000FF80u);
    EXPECT_EQ(Draws()[0].colours[1], kit::PackColour(127, 0, 127, 191));
}

// ---- the real device ------------------------------------------------------------------------------

class MotionBlurBackend : public MotionBlurTest
{
protected:
    void SetUp() override { Start("gl", os::BackendKind::Sdl); }

    // A still picture: a white square from (200, 100) to (300, 200) on the cleared black screen.
    static void DrawSquare()
    {
        kit::Im2DVertex corners[4];
        const float xs[4] = {200, 200, 300, 300}, ys[4] = {100, 200, 200, 100};
        for (int k = 0; k < 4; k++) {
            corners[k].x = xs[k];
            corners[k].y = ys[k];
            corners[k].z = kit::DeviceNearScreenZ();
            corners[k].colour = 0xFFFFFFFFu;
        }
        const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
        SetDefaultRenderStates();
        kit::RenderStateSetRaster(nullptr);
        kit::RenderStateSet(kit::RenderState::ZTestEnable, 0);
        kit::Im2DRenderIndexedPrimitive(kit::PrimitiveType::TriList, corners, 4, indices, 6);
        kit::RenderStateSet(kit::RenderState::ZTestEnable, 1);
    }
};

TEST_F(MotionBlurBackend, AStillSceneStaysOnItsPixelsUnderThirtyFramesOfTrails)
{
    CFrontendMenu::SetTrails(1);
    ASSERT_TRUE(MBlurOpen(mCamera));
    ASSERT_NE(MBlurGetRaster(), nullptr);
    for (int frame = 0; frame < 30; frame++) {
        DrawSquare();
        MBlurRender(mCamera, 255, 255, 255, 160, 1, 100);
        Capture();
    }
    // The square's edges, inside and out, are where they were drawn: nothing crept across.
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{200, 150}, {299, 150}, {250, 100}, {250, 199}})
        EXPECT_GT(Pixel(x, y).red, 240) << x << ", " << y;
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{199, 150}, {300, 150}, {250, 99}, {250, 200}})
        EXPECT_LT(Pixel(x, y).red, 15) << x << ", " << y;
}

TEST_F(MotionBlurBackend, TypeThreeTintsTheFrameGreen)
{
    CFrontendMenu::SetTrails(1);
    ASSERT_TRUE(MBlurOpen(mCamera));
    for (int frame = 0; frame < 3; frame++) {
        DrawSquare();
        MBlurRender(mCamera, 255, 255, 255, 255, 3, 0);
        Capture();
    }
    const kit::Rgba inside = Pixel(250, 150);
    EXPECT_GT(inside.green, 200);
    EXPECT_LT(inside.red, inside.green - 80);
    EXPECT_LT(inside.blue, inside.green - 80);
}

TEST_F(MotionBlurBackend, TheGradientLineShowsItsEndColours)
{
    // Across the view 20 ahead, red on the left, blue on the right.
    SetDefaultRenderStates();
    RenderLine3DColourGradient(-6, 20, 0, 6, 20, 0, 0xFF0000FFu, 0x0000FFFFu);
    Capture();
    const auto brightest = [this](float x) {
        CVector screen;
        float w = 0.0f, h = 0.0f;
        CBillboards::ProjectToScreen(CVector(x, 20, 0), screen, w, h, false);
        kit::Rgba best{};
        for (int dy = -2; dy <= 2; dy++) {
            const kit::Rgba p = Pixel(int(screen.x), int(screen.y) + dy);
            if (p.red + p.green + p.blue > best.red + best.green + best.blue)
                best = p;
        }
        return best;
    };
    const kit::Rgba left = brightest(-5.5f);
    const kit::Rgba right = brightest(5.5f);
    EXPECT_GT(left.red, 180);
    EXPECT_LT(left.blue, 60);
    EXPECT_GT(right.blue, 180);
    EXPECT_LT(right.red, 60);
}

}  // namespace
