// The boat's hull mask on the OpenGL device: an open hull whose floor lies below the water, drawn
// before the water. The camera looks down on the deck; inside the mask's corners the floor's
// colour stays, outside them the water covers the floor.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/Pools.h"
#include "platform/kit/Camera.h"
#include "platform/kit/Immediate.h"
#include "platform/kit/Kit.h"
#include "platform/kit/RenderState.h"
#include "platform/os/Os.h"
#include "support/KitOnWindow.h"
#include "support/ShownFrame.h"
#include "vehicles/Boat.h"

namespace {

constexpr int kWidth = 64;
constexpr int kHeight = 48;

class BoatHullMaskBackend : public ::testing::Test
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
        CPools::Initialise();
    }
    void TearDown() override
    {
        CPools::Shutdown();
        kit::CameraDestroy(mCamera);
        kit::KeepShownFrames(false);
        test::StopKitOnWindow(mWindow);
    }

    // A flat square of the colour across the whole view at the depth (the camera looks along z).
    static void Sheet(float depth, uint32_t colour)
    {
        kit::Im3DVertex vertices[4];
        const float corners[4][2] = {{-2, -2}, {2, -2}, {2, 2}, {-2, 2}};
        for (int i = 0; i < 4; ++i) {
            vertices[i].position = {corners[i][0] * depth, corners[i][1] * depth, depth};
            vertices[i].colour = colour;
        }
        const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
        kit::RenderStateSet(kit::RenderState::CullMode, kit::CULL_NONE);
        ASSERT_TRUE(kit::Im3DTransform(vertices, 4, nullptr, 0));
        ASSERT_TRUE(kit::Im3DRenderIndexedPrimitive(kit::PrimitiveType::TriList, indices, 6));
        kit::Im3DEnd();
        kit::RenderStateSet(kit::RenderState::CullMode, kit::CULL_BACK);
    }

    // Where the point shows on the frame, through the camera's view.
    bool Project(const CVector& point, int& x, int& y) const
    {
        const kit::Matrix* view = kit::CameraGetViewMatrix(mCamera);
        const kit::V3d p = kit::TransformPoint(*view, {point.x, point.y, point.z});
        if (p.z <= 0.0f)
            return false;
        x = static_cast<int>(p.x / p.z * kWidth);
        y = static_cast<int>(p.y / p.z * kHeight);
        return x > 0 && x < kWidth && y > 0 && y < kHeight;
    }

    os::Window* mWindow = nullptr;
    kit::Camera* mCamera = nullptr;
    test::ShownFrame mFrame;
};

TEST_F(BoatHullMaskBackend, TheWaterDrawnAfterTheMaskStaysOutOfTheHull)
{
    // The boat 8 below the camera, its deck toward it: up along -z, forward along -y.
    auto* boat = new CBoat(120, 2);
    boat->matrix.right = CVector(1.0f, 0.0f, 0.0f);
    boat->matrix.forward = CVector(0.0f, -1.0f, 0.0f);
    boat->matrix.up = CVector(0.0f, 0.0f, -1.0f);
    boat->matrix.position = CVector(0.0f, 0.0f, 8.0f);

    ASSERT_TRUE(kit::CameraBeginUpdate(mCamera));
    kit::CameraClear(mCamera, {0, 0, 0, 255}, kit::CAMERA_CLEAR_IMAGE | kit::CAMERA_CLEAR_Z);
    Sheet(10.0f, 0xFFFF0000u);  // the hull's floor, 2 below the boat's centre: red
    boat->DrawHullMask();       // the deck, 0.96 above the centre
    Sheet(7.5f, 0xFF0000FFu);   // the water, 0.5 above the centre: blue
    kit::CameraEndUpdate(mCamera);
    kit::CameraShowRaster(mCamera, false);
    ASSERT_TRUE(mFrame.Read());

    struct Probe
    {
        const char* what;
        CVector local;  // on the deck's plane, in the boat's frame
        bool floor;
    };
    const Probe probes[] = {
        {"the middle of the hull", CVector(0.0f, -0.9f, 0.96f), true},
        {"near its front corner", CVector(1.2f, 1.6f, 0.96f), true},
        {"near its back corner", CVector(-1.2f, -3.4f, 0.96f), true},
        {"beside it", CVector(2.5f, -0.9f, 0.96f), false},
        {"ahead of it", CVector(0.0f, 3.0f, 0.96f), false},
        {"behind it", CVector(0.0f, -5.0f, 0.96f), false},
    };
    for (const Probe& p : probes) {
        SCOPED_TRACE(p.what);
        int x = 0;
        int y = 0;
        ASSERT_TRUE(Project(boat->matrix * p.local, x, y));
        const kit::Rgba pixel = mFrame.Pixel(x, y);
        if (p.floor) {
            EXPECT_GT(pixel.red, 200);
            EXPECT_LT(pixel.blue, 50);
        } else {
            EXPECT_LT(pixel.red, 50);
            EXPECT_GT(pixel.blue, 200);
        }
    }
    delete boat;
}

}  // namespace
