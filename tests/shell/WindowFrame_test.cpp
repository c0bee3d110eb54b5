// The game window's frames on the real backends, headless (SDL's offscreen driver, OpenGL on
// Mesa): what is drawn and what a capture keeps cover the window's whole client area after the
// window is made and its first video mode chosen, after a video-mode change and while a start-up
// movie plays.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "game/Game.h"
#include "platform/kit/Camera.h"
#include "platform/kit/Immediate.h"
#include "platform/kit/Kit.h"
#include "platform/kit/Raster.h"
#include "platform/kit/RenderState.h"
#include "platform/kit/VideoModes.h"
#include "platform/os/Os.h"
#include "shell/AppEvents.h"
#include "shell/AppGlobals.h"
#include "shell/ShellPlatform.h"
#include "support/EnvironmentScope.h"
#include "support/MpegFixture.h"
#include "support/ShellFixture.h"
#include "support/ShownFrame.h"
#include "support/TempFolder.h"

namespace {

struct Rgb
{
    int r = 0;
    int g = 0;
    int b = 0;
};

Rgb PixelAt(const test::ShownFrame& frame, int x, int y)
{
    const kit::Rgba pixel = frame.Pixel(x, y);
    return {pixel.red, pixel.green, pixel.blue};
}

// The ramp's first and last rows; every row between lies on the straight line between them.
constexpr Rgb kRampTop{250, 20, 40};
constexpr Rgb kRampBottom{10, 230, 200};

Rgb RampRow(int y, int height)
{
    const double t = (y + 0.5) / height;
    const auto mix = [t](int top, int bottom) { return int(std::lround(top + (bottom - top) * t)); };
    return {mix(kRampTop.r, kRampBottom.r), mix(kRampTop.g, kRampBottom.g), mix(kRampTop.b, kRampBottom.b)};
}

// The studio-range colour of a movie picture turned to RGB, as the movie player turns it.
Rgb ToRgb(const test::YuvColour& colour)
{
    const double y = 1.164 * (colour.y - 16), u = colour.u - 128.0, v = colour.v - 128.0;
    const auto channel = [](double value) { return std::clamp(int(std::lround(value)), 0, 255); };
    return {channel(y + 1.596 * v), channel(y - 0.813 * v - 0.391 * u), channel(y + 2.018 * u)};
}

class WindowFrameBackend : public ::testing::Test
{
protected:
    // The shell's own start: the window made at its default size, the kit started on it with the
    // first video mode, and the size messages that brings handled.
    void SetUp() override
    {
        device.Set("KRV3_KIT_DEVICE", "gl");
        ASSERT_TRUE(os::StartupWith(os::BackendKind::Sdl));
        CGame::ConnectLinks();
        ASSERT_NE(RegisterWindowClass(nullptr), 0);
        gPlatform.window = CreateGameWindow(nullptr);
        ASSERT_NE(gPlatform.window, nullptr);
        ASSERT_EQ(DispatchAppEvent(AppEventStartEngine, gPlatform.window), AppEventHandled);
        gShell.engineReady = 1;
        kit::KeepShownFrames(true);
        DispatchWaiting();
    }

    void TearDown() override
    {
        kit::KeepShownFrames(false);
        DispatchAppEvent(AppEventStopEngine, nullptr);
    }

    static void DispatchWaiting()
    {
        os::Message message;
        while (os::PeekMessage(message, true))
            os::DispatchMessage(message);
    }

    // Draws the vertical ramp over the whole client area with the render camera and shows it.
    static void DrawRamp(int width, int height)
    {
        kit::Camera* camera = CGame::renderCamera;
        ASSERT_NE(camera, nullptr);
        ASSERT_TRUE(BeginCameraUpdate(camera));
        kit::CameraClear(camera, kit::Rgba{0, 0, 0, 255}, kit::CAMERA_CLEAR_IMAGE | kit::CAMERA_CLEAR_Z);
        kit::RenderStateSet(kit::RenderState::ZTestEnable, 0);
        kit::RenderStateSet(kit::RenderState::CullMode, kit::CULL_NONE);
        kit::RenderStateSet(kit::RenderState::ShadeMode, kit::SHADE_GOURAUD);
        kit::RenderStateSetRaster(nullptr);
        const auto corner = [](float x, float y, const Rgb& colour) {
            kit::Im2DVertex vertex;
            vertex.x = x;
            vertex.y = y;
            vertex.z = kit::DeviceNearScreenZ();
            vertex.colour = kit::PackColour(uint8_t(colour.r), uint8_t(colour.g), uint8_t(colour.b), 255);
            return vertex;
        };
        const float w = float(width), h = float(height);
        const kit::Im2DVertex quad[4] = {corner(0, 0, kRampTop), corner(w, 0, kRampTop), corner(0, h, kRampBottom),
                                         corner(w, h, kRampBottom)};
        EXPECT_TRUE(kit::Im2DRenderPrimitive(kit::PrimitiveType::TriStrip, quad, 4));
        kit::CameraEndUpdate(camera);
        ShowCameraRaster(camera);
    }

    // The window's client area is width x height, and so are the render camera's rasters, the
    // 2D layout and the captured ramp, whose first, middle and last rows are where they belong.
    static void ExpectRampOverTheWindow(int width, int height)
    {
        int clientWidth = 0, clientHeight = 0;
        os::GetClientSize(gPlatform.window, clientWidth, clientHeight);
        ASSERT_EQ(clientWidth, width);
        ASSERT_EQ(clientHeight, height);
        const kit::Raster* raster = kit::CameraGetRaster(CGame::renderCamera);
        ASSERT_NE(raster, nullptr);
        EXPECT_EQ(raster->width, width);
        EXPECT_EQ(raster->height, height);
        EXPECT_EQ(gAppGlobals.screenWidth, width);
        EXPECT_EQ(gAppGlobals.screenHeight, height);

        DrawRamp(clientWidth, clientHeight);
        test::ShownFrame frame;
        ASSERT_TRUE(frame.Read());
        ASSERT_EQ(frame.Width(), width);
        ASSERT_EQ(frame.Height(), height);
        for (int y : {0, height / 2, height - 1}) {
            const Rgb expected = RampRow(y, height);
            for (int x : {0, width / 2, width - 1}) {
                const Rgb pixel = PixelAt(frame, x, y);
                EXPECT_NEAR(pixel.r, expected.r, 2) << x << ", " << y;
                EXPECT_NEAR(pixel.g, expected.g, 2) << x << ", " << y;
                EXPECT_NEAR(pixel.b, expected.b, 2) << x << ", " << y;
            }
        }
    }

    static int32_t ModeIndex(int width, int height)
    {
        for (int index = 0; index < kit::GetNumVideoModes(); ++index) {
            kit::VideoMode mode;
            if (kit::GetVideoModeInfo(index, mode) && mode.width == width && mode.height == height &&
                (mode.flags & kit::VIDEO_MODE_EXCLUSIVE))
                return index;
        }
        return -1;
    }

    test::TempFolder mFolder;  // made first, so that it outlives the shell's fixture
    test::ShellFixture shell;
    test::EnvironmentScope device;  // the kit's device while the test runs
};

}  // namespace

TEST_F(WindowFrameBackend, TheFirstVideoModeIsDrawnAndCapturedOverTheWholeWindow)
{
    // The window was made 640 x 448; the first start's mode makes it 640 x 480.
    ExpectRampOverTheWindow(640, 480);
}

TEST_F(WindowFrameBackend, AChangeTo800By600IsDrawnAndCapturedOverTheWholeWindow)
{
    const int32_t mode = ModeIndex(800, 600);
    ASSERT_GE(mode, 0);
    ChangeVideoMode(mode);
    ASSERT_EQ(gAppGlobals.quit, 0);
    DispatchWaiting();
    ExpectRampOverTheWindow(800, 600);
}

TEST_F(WindowFrameBackend, AMoviePictureFillsTheWindowUnshiftedUncroppedAndUnstretched)
{
    // A 320 x 240 still of the pattern, shown in the 640 x 480 window of the first video mode.
    constexpr int kMovieWidth = 320;
    constexpr int kMovieHeight = 240;
    mFolder.MakeFolder("movies");
    test::MpegFixtureShape shape;
    shape.width = kMovieWidth;
    shape.height = kMovieHeight;
    shape.frames = 3;
    shape.pattern = true;
    std::string error;
    ASSERT_TRUE(test::WriteMpegMovie(mFolder.Path("movies/Logo.mpg"), shape, &error)) << error;
    std::filesystem::current_path(mFolder.Path());

    PlayMovie(0, "movies\\Logo.mpg");
    ASSERT_TRUE(IsMoviePlaying());
    test::ShownFrame frame;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!frame.Read() && std::chrono::steady_clock::now() < deadline)
        DispatchWaiting();
    ReleaseMovie();
    const int width = frame.Width(), height = frame.Height();
    ASSERT_EQ(width, 640);
    ASSERT_EQ(height, 480);

    // Each window pixel shows the pattern where its centre falls on the picture (the picture's
    // own pixels at their centres, the edges held); a few levels go to the encoder and filtering.
    constexpr int kTolerance = 12;
    int wrong = 0;
    int worst = 0;
    int worstX = 0, worstY = 0;
    for (int y = 0; y < height; ++y) {
        const double pictureY = std::clamp((y + 0.5) * kMovieHeight / height - 0.5, 0.0, kMovieHeight - 1.0);
        for (int x = 0; x < width; ++x) {
            const double pictureX = std::clamp((x + 0.5) * kMovieWidth / width - 0.5, 0.0, kMovieWidth - 1.0);
            const Rgb expected = ToRgb(test::PatternColour(pictureX, pictureY, kMovieWidth, kMovieHeight));
            const Rgb pixel = PixelAt(frame, x, y);
            const int off = std::max({std::abs(pixel.r - expected.r), std::abs(pixel.g - expected.g),
                                      std::abs(pixel.b - expected.b)});
            wrong += off > kTolerance;
            if (off > worst) {
                worst = off;
                worstX = x;
                worstY = y;
            }
        }
    }
    EXPECT_EQ(wrong, 0) << "the worst pixel, " << worstX << ", " << worstY << ", is off by " << worst;
}
