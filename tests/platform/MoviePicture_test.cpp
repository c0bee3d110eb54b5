// Movie pictures in the window: through the kit's null device (what is drawn) and its OpenGL
// device (what the window then shows, from a decoded movie).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "platform/kit/DeviceTexture.h"
#include "platform/kit/Kit.h"
#include "platform/kit/MoviePicture.h"
#include "platform/kit/RenderState.h"
#include "platform/kit/null/NullDevice.h"
#include "platform/os/MpegMovie.h"
#include "platform/os/Os.h"
#include "support/KitOnWindow.h"
#include "support/MpegFixture.h"
#include "support/ShownFrame.h"
#include "support/TempFolder.h"

namespace {

// The kit started on the given device, on a window of 64 x 48.
class KitOnWindow
{
public:
    // A constructor cannot use ASSERT, so a failed start is only recorded as a failure and the
    // test body still runs.
    KitOnWindow(const char* device, os::BackendKind backend)
    {
        std::string error;
        EXPECT_TRUE(test::StartKitOnWindow(device, backend, "movie", 64, 48, 0x100000, mWindow, nullptr, &error))
            << error;
        // Turned on before the first picture is shown and off again in the destructor, so the
        // setting does not carry over into the next test.
        kit::KeepShownFrames(true);
    }
    // The picture's texture goes first, while the device is still running, and the window goes
    // last.
    ~KitOnWindow()
    {
        kit::ReleaseMoviePicture();
        kit::KeepShownFrames(false);
        test::StopKitOnWindow(mWindow);
    }

private:
    // Filled in by StartKitOnWindow and needed again by StopKitOnWindow; it stays null until then.
    os::Window* mWindow = nullptr;
};

// A flat, opaque picture stored row after row without padding, four bytes to a pixel: 32 x 24
// takes 3072 bytes.
std::vector<uint8_t> Picture(int width, int height, uint8_t red, uint8_t green, uint8_t blue)
{
    std::vector<uint8_t> rgba;
    for (int i = 0; i < width * height; ++i)
        rgba.insert(rgba.end(), {red, green, blue, 255});
    return rgba;
}

}  // namespace

TEST(KitMoviePicture, DrawsOneTexturedQuadOverTheClientAreaAndShowsIt)
{
    KitOnWindow kit("null", os::BackendKind::Null);
    // The depth test is on here and must be off in the recorded draw, so the checks at the end can
    // tell a restored state from a forgotten one.
    kit::RenderStateSet(kit::RenderState::ZTestEnable, 1);
    kit::RenderStateSet(kit::RenderState::TextureFilter, kit::FILTER_NEAREST);
    // Presents are compared with this starting count, while the draw list is emptied, so draws[0]
    // can only come from the picture.
    const int presents = kit::GetNullDeviceLog().presents;
    kit::ClearNullDeviceDraws();

    // Red, green and blue differ, so a swapped channel would show in the texel checks.
    const std::vector<uint8_t> picture = Picture(32, 24, 10, 20, 30);
    ASSERT_TRUE(kit::ShowMoviePicture(picture.data(), 32, 24, 640, 448));
    const kit::NullDeviceLog& log = kit::GetNullDeviceLog();
    EXPECT_EQ(log.presents, presents + 1);
    ASSERT_EQ(log.draws.size(), 1u);
    const kit::NullDrawRecord& draw = log.draws[0];
    EXPECT_TRUE(draw.screenSpace);
    EXPECT_TRUE(draw.textured);
    EXPECT_EQ(draw.states[kit::RenderState::ZTestEnable], 0u);
    ASSERT_EQ(draw.positions.size(), 4u);
    // The bounding box starts inside out, so the first corner replaces all four limits and the
    // order of the corners does not matter.
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
    for (const kit::V3d& p : draw.positions) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    EXPECT_EQ(minX, 0.0f);
    EXPECT_EQ(maxX, 640.0f);
    EXPECT_EQ(minY, 0.0f);
    EXPECT_EQ(maxY, 448.0f);
    ASSERT_NE(draw.states.texture, nullptr);
    EXPECT_EQ(draw.states.texture->width, 32);
    EXPECT_EQ(draw.states.texture->height, 24);
    // The picture's R, G, B, A bytes as the texture's B, G, R, A bytes.
    const std::vector<uint8_t>& texels = draw.states.texture->levels[0];
    EXPECT_EQ(texels[0], 30);
    EXPECT_EQ(texels[1], 20);
    EXPECT_EQ(texels[2], 10);
    EXPECT_EQ(texels[3], 255);

    // The states are as the game left them.
    EXPECT_EQ(kit::RenderStateGet(kit::RenderState::ZTestEnable), 1u);
    EXPECT_EQ(kit::RenderStateGet(kit::RenderState::TextureFilter), kit::FILTER_NEAREST);
    // The test never set a texture, so null here means the picture's own texture was unbound after
    // the draw.
    EXPECT_EQ(kit::RenderStateGetTexture(), nullptr);

    // One texture is kept across pictures of one size, and freed at the end.
    const int live = kit::DeviceTextureLiveCount();
    ASSERT_TRUE(kit::ShowMoviePicture(picture.data(), 32, 24, 640, 448));
    EXPECT_EQ(kit::DeviceTextureLiveCount(), live);
    // The destructor of KitOnWindow releases once more, so a release with nothing held has to be
    // harmless.
    kit::ReleaseMoviePicture();
    EXPECT_EQ(kit::DeviceTextureLiveCount(), live - 1);
}

// Each refused call breaks one condition and keeps the rest valid. The last call repeats the plain
// arguments and succeeds, so no refusal leaves a lasting effect.
TEST(KitMoviePicture, RefusesWhatItCannotShow)
{
    const std::vector<uint8_t> picture = Picture(8, 8, 1, 2, 3);
    EXPECT_FALSE(kit::ShowMoviePicture(picture.data(), 8, 8, 64, 48));  // no engine
    KitOnWindow kit("null", os::BackendKind::Null);
    EXPECT_FALSE(kit::ShowMoviePicture(nullptr, 8, 8, 64, 48));
    EXPECT_FALSE(kit::ShowMoviePicture(picture.data(), 0, 8, 64, 48));
    // One past the limit, with a buffer of only 8 x 8 pixels: the refusal has to come before the
    // pixels are read.
    EXPECT_FALSE(kit::ShowMoviePicture(picture.data(), 8, kit::kMaxTextureSize + 1, 64, 48));
    EXPECT_FALSE(kit::ShowMoviePicture(picture.data(), 8, 8, 0, 48));
    kit::SetNullDeviceLost(true);
    EXPECT_FALSE(kit::ShowMoviePicture(picture.data(), 8, 8, 64, 48));
    kit::SetNullDeviceLost(false);
    EXPECT_TRUE(kit::ShowMoviePicture(picture.data(), 8, 8, 64, 48));
}

namespace {

// Shows each picture in the window, as the game does.
class WindowSink final : public os::MovieFrameSink
{
public:
    void ShowFrame(const os::MovieFrame& frame) override
    {
        // The target is the whole 64 x 48 window, so a picture of another size is scaled to it.
        // Only pictures the kit accepted are counted.
        shown += kit::ShowMoviePicture(frame.rgba, frame.width, frame.height, 64, 48) ? 1 : 0;
    }
    int shown = 0;
};

// Rounds to the nearest level and clamps, since the YUV conversion can give results outside 0 to
// 255.
int Channel(double value)
{
    return std::clamp(int(std::lround(value)), 0, 255);
}

}  // namespace

TEST(MovieWindowBackend, ADecodedPictureFillsTheWindow)
{
    test::TempFolder folder;
    test::MpegFixtureShape shape;
    shape.width = 96;
    shape.height = 64;
    shape.frames = 3;
    shape.oneColour = true;
    // Both chroma values lie away from the neutral 128, which gives three clearly different RGB
    // channels.
    shape.colour = test::YuvColour{110, 100, 170};
    std::string error;
    ASSERT_TRUE(test::WriteMpegMovie(folder.Path("colour.mpg"), shape, &error)) << error;

    KitOnWindow kit("gl", os::BackendKind::Sdl);
    WindowSink sink;
    // The clock stays at 0, so only picture 0 is due and the single Service shows exactly one.
    uint32_t now = 0;
    os::MpegMovieSetup setup;
    setup.clock = [&now] { return now; };
    setup.frames = &sink;
    // Declared after the sink and the clock value, so the movie is destroyed before the things its
    // setup points to.
    std::unique_ptr<os::MpegMovie> movie = os::MpegMovie::Open(folder.Path("colour.mpg").c_str(), std::move(setup));
    ASSERT_NE(movie, nullptr);
    movie->Run();
    movie->Service();
    ASSERT_EQ(sink.shown, 1);

    test::ShownFrame frame;
    ASSERT_TRUE(frame.Read());
    ASSERT_EQ(frame.Width(), 64);
    ASSERT_EQ(frame.Height(), 48);
    // The studio-range colour the pictures were painted in, turned to RGB.
    const double y = 1.164 * (110 - 16), u = 100 - 128, v = 170 - 128;
    // Here y is about 109.4, u is -28 and v is 42, which gives red 176, green 86 and blue 53.
    const int red = Channel(y + 1.596 * v), green = Channel(y - 0.813 * v - 0.391 * u), blue = Channel(y + 2.018 * u);
    // The four corners and the centre: a picture drawn too small or off its place would miss at
    // least one corner. The margin of 6 leaves room for lossy coding and rounding.
    for (const auto& [x, row] :
         {std::pair{0, 0}, std::pair{63, 0}, std::pair{32, 24}, std::pair{0, 47}, std::pair{63, 47}}) {
        const kit::Rgba pixel = frame.Pixel(x, row);
        EXPECT_NEAR(pixel.red, red, 6) << x << "," << row;
        EXPECT_NEAR(pixel.green, green, 6) << x << "," << row;
        EXPECT_NEAR(pixel.blue, blue, 6) << x << "," << row;
    }
}
