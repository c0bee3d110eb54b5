// A 640 x 448 screen to draw 2D sprites, billboards and text on: the kit started on a window of its
// own (the null device, or the OpenGL one for the Backend suites), a render camera at the origin
// looking along +y with +x to the screen's right and +z up, bound to the game camera, its update
// open, a field of view of 45 degrees and the shared particle tables built.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "camera/Camera.h"
#include "platform/kit/Camera.h"
#include "platform/kit/Immediate.h"
#include "platform/kit/Kit.h"
#include "platform/kit/Raster.h"
#include "platform/kit/null/NullDevice.h"
#include "platform/os/Os.h"
#include "render/Billboards.h"
#include "render/KitHelpers.h"
#include "render/Particle.h"
#include "render/ScreenSprite.h"
#include "support/KitOnWindow.h"
#include "support/ScreenCamera.h"
#include "support/ShownFrame.h"

namespace test {

class ScreenFixture : public ::testing::Test
{
protected:
    static constexpr int kWidth = 640;
    static constexpr int kHeight = 448;
    static constexpr float kNearClip = 0.9f;
    static constexpr float kFarClip = 2000.0f;
    static constexpr float kFieldOfView = 45.0f;

    // The null device (the default) or "gl" on the SDL backend.
    void Start(const char* device = "null", os::BackendKind backend = os::BackendKind::Null)
    {
        std::string error;
        ASSERT_TRUE(StartKitOnWindow(device, backend, "screen", kWidth, kHeight, 0x100000, mWindow, nullptr, &error))
            << error;
        mStarted = true;
        kit::KeepShownFrames(true);
        mCamera = CreateCameraLookingAlongY(kWidth, kHeight, kNearClip, kFarClip);
        ASSERT_NE(mCamera, nullptr);
        BeginUpdate();
        AimGameCameraAlongY(mCamera, kFieldOfView);
        CParticle::Initialise();
        CScreenSprite::ResetBatches();
        CBillboards::PrepareBuffer();
        kit::ClearNullDeviceDraws();
    }

    void TearDown() override
    {
        if (mStarted) {
            CBillboards::FlushBuffer();
            CScreenSprite::ResetBatches();
            if (mUpdating)
                kit::CameraEndUpdate(mCamera);
            TheCamera.SetRenderCamera(nullptr);
            TheCamera.Init();
            kit::CameraDestroy(mCamera);
            kit::KeepShownFrames(false);
        }
        StopKitOnWindow(mWindow);
    }

    void BeginUpdate()
    {
        ASSERT_TRUE(kit::CameraBeginUpdate(mCamera));
        mUpdating = true;
        kit::CameraClear(mCamera, kit::Rgba{0, 0, 0, 255}, kit::CAMERA_CLEAR_IMAGE | kit::CAMERA_CLEAR_Z);
    }

    // Ends the update, shows the frame and reads it back into mFrame; a new update is open after.
    void Capture()
    {
        mUpdating = false;
        ASSERT_TRUE(mShown.Show(mCamera));
        ASSERT_EQ(mShown.Width(), kWidth);
        ASSERT_EQ(mShown.Height(), kHeight);
        BeginUpdate();
    }

    kit::Rgba Pixel(int x, int y) const { return mShown.Pixel(x, y); }
    // The pixel of the last captured frame where the world point projects.
    kit::Rgba PixelAt(const CVector& point)
    {
        CVector screen;
        float w = 0.0f, h = 0.0f;
        EXPECT_TRUE(CBillboards::ProjectToScreen(point, screen, w, h, true));
        return Pixel(int(screen.x), int(screen.y));
    }
    static int PixelSum(const kit::Rgba& pixel) { return pixel.red + pixel.green + pixel.blue; }
    // Every texel of the raster white and opaque.
    static void Whiten(kit::Raster* raster)
    {
        ASSERT_NE(raster, nullptr);
        uint8_t* texels = kit::RasterLock(raster, 0, kit::RASTER_LOCK_WRITE);
        ASSERT_NE(texels, nullptr);
        std::fill(texels, texels + raster->width * raster->height * 4, uint8_t(255));
        kit::RasterUnlock(raster);
    }

    static const std::vector<kit::NullDrawRecord>& Draws() { return kit::GetNullDeviceLog().draws; }

    os::Window* mWindow = nullptr;
    kit::Camera* mCamera = nullptr;
    ShownFrame mShown;
    bool mStarted = false;
    bool mUpdating = false;
};

}  // namespace test
