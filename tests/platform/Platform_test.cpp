/*
 * Exercises the os, kit and snd layers, first on their null backends and then on SDL, OpenGL and
 * OpenAL. ClearOneFrame is the shared path: it opens a window on whichever os backend is running,
 * takes the kit up and down again around one cleared frame, and returns the pixels. A test
 * therefore starts its os backend, and sets KRV3_KIT_DEVICE, before calling it. The null tests
 * then look at the device log, the OpenGL ones at pixels. Backends are process-wide, so a test
 * that starts one also shuts it down.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

#include "platform/kit/Kit.h"
#include "platform/kit/null/NullDevice.h"
#include "platform/os/Os.h"
#include "platform/sound/Sound.h"
#include "support/EnvironmentScope.h"
#include "support/KitOnWindow.h"
#include "support/ShownFrame.h"
#include "support/TempFolder.h"

namespace {

// Runs the kit through its whole lifecycle on a window of the current os backend, clearing one
// frame to `colour`. Returns the frame read back (empty when the device keeps none).
test::ShownFrame ClearOneFrame(const kit::Rgba& colour)
{
    test::ShownFrame frame;
    os::Window* window = os::CreateWindow("test", 64, 48);
    // EXPECT_ is used throughout this helper because gtest's ASSERT_ macros leave with a plain
    // return, which does not compile in a function that returns a value. A failed step is reported
    // and the run carries on to the teardown.
    EXPECT_NE(window, nullptr);
    EXPECT_TRUE(kit::EngineInit(0));
    EXPECT_TRUE(kit::EngineOpen(window));
    EXPECT_TRUE(kit::EngineStart());
    // Has to be on before CameraShowRaster, because frame.Read() further down takes the frame that
    // was shown.
    kit::KeepShownFrames(true);
    kit::Camera* camera = kit::CameraCreate(64, 48, true);
    EXPECT_TRUE(kit::CameraBeginUpdate(camera));
    kit::CameraClear(camera, colour, kit::CAMERA_CLEAR_IMAGE | kit::CAMERA_CLEAR_Z);
    kit::CameraEndUpdate(camera);
    kit::CameraShowRaster(camera, false);
    // Read while the engine is still open. The teardown then undoes the setup in reverse, with the
    // window last because the engine was opened on it.
    frame.Read();
    kit::CameraDestroy(camera);
    kit::KeepShownFrames(false);
    kit::EngineStop();
    kit::EngineClose();
    kit::EngineTerm();
    os::DestroyWindow(window);
    return frame;
}

}  // namespace

TEST(OsNull, QueueCarriesPostedMessagesInOrder)
{
    ASSERT_TRUE(os::StartupWith(os::BackendKind::Null));
    os::Window* window = os::CreateWindow("null", 640, 448);
    os::PostMessage(window, os::WM_KEYDOWN, 0x41, 1);
    os::PostQuitMessage(3);

    os::Message message;
    // With false the message stays in the queue, so the next call, with true, meets the same
    // WM_KEYDOWN again and takes it out. The third call then reaches the quit message, whose
    // wParam is the 3 posted above.
    ASSERT_TRUE(os::PeekMessage(message, false));
    EXPECT_EQ(message.message, os::WM_KEYDOWN);
    ASSERT_TRUE(os::PeekMessage(message, true));
    EXPECT_EQ(message.wParam, 0x41u);
    ASSERT_TRUE(os::PeekMessage(message, true));
    EXPECT_EQ(message.message, os::WM_QUIT);
    EXPECT_EQ(message.wParam, 3u);
    EXPECT_FALSE(os::PeekMessage(message, true));

    int w = 0, h = 0;
    os::GetClientSize(window, w, h);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 448);
    os::DestroyWindow(window);
    os::Shutdown();
}

TEST(OsNull, TimeMovesOnlyWhenAdvanced)
{
    ASSERT_TRUE(os::StartupWith(os::BackendKind::Null));
    const uint32_t start = os::GetMillisecondTime();
    EXPECT_EQ(os::GetMillisecondTime(), start);
    os::AdvanceNullTime(40);
    EXPECT_EQ(os::GetMillisecondTime(), start + 40);
    EXPECT_EQ(os::GetPerformanceFrequency(), 1000000u);
    os::Shutdown();
}

TEST(KitNull, LifecycleOrderAndRecordedClear)
{
    test::EnvironmentScope device("KRV3_KIT_DEVICE", "null");
    ASSERT_TRUE(os::StartupWith(os::BackendKind::Null));

    // Steps out of order are refused.
    EXPECT_FALSE(kit::EngineOpen(nullptr));
    EXPECT_FALSE(kit::EngineStart());

    EXPECT_EQ(ClearOneFrame(kit::Rgba{1, 2, 3, 255}).Width(), 0) << "the null device keeps no pixels";
    EXPECT_EQ(kit::CurrentDevice(), kit::DeviceKind::Null);
    // Read after ClearOneFrame has already terminated the engine, so the log has to outlive the
    // device. The exact counts of 1 also need a log without entries from earlier runs.
    const kit::NullDeviceLog& log = kit::GetNullDeviceLog();
    EXPECT_EQ(log.starts, 1);
    EXPECT_EQ(log.clears, 1);
    EXPECT_EQ(log.presents, 1);
    EXPECT_EQ(log.lastClearColour.blue, 3);
    EXPECT_EQ(log.lastClearFlags, kit::CAMERA_CLEAR_IMAGE | kit::CAMERA_CLEAR_Z);
    EXPECT_EQ(log.width, 64);
    EXPECT_FALSE(kit::EngineStarted());
    os::Shutdown();
}

TEST(KitNull, CameraWithoutEngineDoesNotUpdate)
{
    kit::Camera* camera = kit::CameraCreate(8, 8, false);
    ASSERT_NE(camera, nullptr);
    EXPECT_FALSE(kit::CameraBeginUpdate(camera));
    kit::CameraDestroy(camera);
    EXPECT_EQ(kit::CameraCreate(0, 8, false), nullptr);
}

TEST(SoundNull, DriverOpensAndChecksItsFormat)
{
    ASSERT_TRUE(snd::StartupWith(snd::BackendKind::Null));
    snd::Driver* driver = snd::OpenDigitalDriver(22050, 16, 2);
    ASSERT_NE(driver, nullptr);
    EXPECT_STREQ(snd::DriverDeviceName(driver), "null");
    snd::CloseDigitalDriver(driver);
    EXPECT_EQ(snd::OpenDigitalDriver(22050, 12, 2), nullptr);
    EXPECT_EQ(snd::OpenDigitalDriver(0, 16, 2), nullptr);
    snd::Shutdown();
}

// ---- the real backends, headless --------------------------------------------------------------

TEST(KitOpenGlBackend, ClearedColourIsReadBackFromTheFrameBuffer)
{
    test::EnvironmentScope device("KRV3_KIT_DEVICE", "gl");
    ASSERT_TRUE(os::StartupWith(os::BackendKind::Sdl));
    const test::ShownFrame frame = ClearOneFrame(kit::Rgba{255, 128, 0, 255});
    ASSERT_EQ(frame.Width(), 64);
    ASSERT_EQ(frame.Height(), 48);
    // Two opposite corners and the centre: 63,47 is the last pixel of 64 x 48. The channels have
    // to match exactly, the 128 included, with no allowance for rounding.
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{32, 24}, std::pair{63, 47}}) {
        const kit::Rgba pixel = frame.Pixel(x, y);
        EXPECT_EQ(pixel.red, 255) << x << "," << y;
        EXPECT_EQ(pixel.green, 128) << x << "," << y;
        EXPECT_EQ(pixel.blue, 0) << x << "," << y;
    }
    os::Shutdown();
}

TEST(KitOpenGlBackend, CaptureWritesPngOfLastFrame)
{
    test::TempFolder folder;
    {
        // This block ends after os::Shutdown, so both variables hold for the whole run. The file
        // is looked at afterwards, when the engine and the backend are down and the writing has to
        // be finished.
        test::EnvironmentScope settings;
        settings.Set("KRV3_KIT_DEVICE", "gl");
        settings.Set("KRV3_CAPTURE", folder.Path("capture.png").c_str());
        ASSERT_TRUE(os::StartupWith(os::BackendKind::Sdl));
        ClearOneFrame(kit::Rgba{0, 0, 255, 255});
        os::Shutdown();
    }
    // A PNG file starts with an eight-byte signature whose first byte is 0x89; bytes 1 to 3 are
    // the letters checked here.
    const std::string signature = folder.ReadFile("capture.png").substr(0, 8);
    EXPECT_EQ(signature.substr(1, 3), "PNG");
}

TEST(OsSdlBackend, WindowHasItsClientSize)
{
    ASSERT_TRUE(os::StartupWith(os::BackendKind::Sdl));
    os::Window* window = os::CreateWindow("sdl", 320, 240);
    ASSERT_NE(window, nullptr);
    EXPECT_NE(os::NativeWindowHandle(window), nullptr);
    int w = 0, h = 0;
    os::GetClientSize(window, w, h);
    EXPECT_EQ(w, 320);
    EXPECT_EQ(h, 240);
    os::DestroyWindow(window);
    os::Shutdown();
}

TEST(OsSdlBackend, AResizedWindowIsDrawnAndReadBackWhole)
{
    os::Window* window = nullptr;
    std::string error;
    ASSERT_TRUE(test::StartKitOnWindow("gl", os::BackendKind::Sdl, "resized", 64, 48, 0, window, nullptr, &error))
        << error;
    kit::KeepShownFrames(true);

    // Grown and shrunk with the kit open on the window: each time the whole new client area is
    // cleared and read back, and the window's size message tells the new size.
    for (const auto& [width, height] : {std::pair{96, 80}, std::pair{40, 30}}) {
        ASSERT_TRUE(os::SetWindowPos(window, 0, 0, width, height, os::SWP_NOMOVE | os::SWP_NOZORDER));
        int64_t sizeMessage = -1;
        os::Message message;
        // Draining the queue keeps the last size message, and -1 remains if none came. The height
        // sits in the upper 16 bits: 96 x 80 gives (80 << 16) | 96 = 5242976.
        while (os::PeekMessage(message, true)) {
            if (message.message == os::WM_SIZE)
                sizeMessage = message.lParam;
        }
        EXPECT_EQ(sizeMessage, (int64_t(height) << 16) | width);

        kit::Camera* camera = kit::CameraCreate(width, height, true);
        ASSERT_TRUE(kit::CameraBeginUpdate(camera));
        kit::CameraClear(camera, kit::Rgba{40, 200, 90, 255}, kit::CAMERA_CLEAR_IMAGE | kit::CAMERA_CLEAR_Z);
        kit::CameraEndUpdate(camera);
        kit::CameraShowRaster(camera, false);
        kit::CameraDestroy(camera);
        test::ShownFrame frame;
        ASSERT_TRUE(frame.Read());
        ASSERT_EQ(frame.Width(), width);
        ASSERT_EQ(frame.Height(), height);
        // Mismatches are counted instead of reported one by one: the 96 x 80 pass compares 7680
        // pixels, and a wrong clear would otherwise print thousands of failures.
        int wrong = 0;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const kit::Rgba pixel = frame.Pixel(x, y);
                wrong += pixel.red != 40 || pixel.green != 200 || pixel.blue != 90;
            }
        }
        EXPECT_EQ(wrong, 0) << width << " x " << height;
    }

    kit::KeepShownFrames(false);
    test::StopKitOnWindow(window);
}

TEST(SoundOpenAlBackend, DriverOpensOnTheNullOutput)
{
    // CTest runs this with ALSOFT_DRIVERS=null, which opens without a sound card.
    ASSERT_TRUE(snd::StartupWith(snd::BackendKind::OpenAl));
    snd::Driver* driver = snd::OpenDigitalDriver(22050, 16, 2);
    ASSERT_NE(driver, nullptr);
    // The name depends on the OpenAL library, so the test asks merely for one that is not empty.
    EXPECT_STRNE(snd::DriverDeviceName(driver), "");
    snd::CloseDigitalDriver(driver);
    snd::Shutdown();
}
