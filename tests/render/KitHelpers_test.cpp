// The kit helpers: the default render states in their order, the first-object finders, aligned
// blocks, and the render camera created, resized (with its fall-back) and destroyed.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "camera/Camera.h"
#include "core/Rect.h"
#include "platform/kit/Camera.h"
#include "platform/kit/Clump.h"
#include "platform/kit/Frame.h"
#include "platform/kit/Raster.h"
#include "platform/kit/RenderState.h"
#include "platform/kit/VideoModes.h"
#include "platform/kit/null/NullDevice.h"
#include "platform/os/Os.h"
#include "render/KitHelpers.h"
#include "render/TimeCycle.h"
#include "shell/AppGlobals.h"
#include "support/KitFixture.h"
#include "support/KitOnWindow.h"

namespace {

using kit::RenderState;

// ---- render states ------------------------------------------------------------------------------

class DefaultRenderStatesTest : public ::testing::Test
{
protected:
    // ASSERT_TRUE returns from SetUp on failure, and gtest then skips the test body but still runs
    // TearDown, so the stop call there can follow a start that did not finish.
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(test::StartKitOnWindow("null", os::BackendKind::Null, "kit", 64, 48, 0x100000, mWindow, nullptr,
                                           &error))
            << error;
    }
    // The fog bytes the test writes are static members of CTimeCycle and would outlive the
    // fixture, so the time cycle is initialised again before the kit stops.
    void TearDown() override
    {
        CTimeCycle::Initialise();
        test::StopKitOnWindow(mWindow);
    }

    os::Window* mWindow = nullptr;
};

// The states are first set away from their defaults, then the device log is emptied, so the log
// afterwards holds just the sets made by the call under test. It is compared entry by entry, which
// makes the order and the absence of extra or repeated sets part of the check.
TEST_F(DefaultRenderStatesTest, SetsEveryStateInItsOrderWithTheTimeCycleFogColour)
{
    // A pass left its own states behind.
    kit::RenderStateSet(RenderState::CullMode, kit::CULL_BACK);
    // These values, like the cull mode above, differ from the defaults expected below, so a
    // default that was left out would show when the state is read back.
    kit::RenderStateSet(RenderState::FogEnable, 1);
    kit::RenderStateSet(RenderState::ZWriteEnable, 0);
    kit::RenderStateSet(RenderState::TextureAddress, kit::TEXTURE_ADDRESS_CLAMP);
    // Three different bytes, so swapped channels would show: 0x12, 0x34 and 0x56 under a full
    // alpha make the expected 0xFF123456.
    CTimeCycle::fogRed = 0x12;
    CTimeCycle::fogGreen = 0x34;
    CTimeCycle::fogBlue = 0x56;
    // This must come after the sets above and before the call; otherwise those sets would be in
    // the log too and the size would not match the 17 expected.
    kit::ClearNullDeviceDraws();

    SetDefaultRenderStates();

    const std::vector<std::pair<RenderState, uint32_t>> expected = {
        {RenderState::TextureAddress, kit::TEXTURE_ADDRESS_WRAP},
        {RenderState::TexturePerspective, 1},
        {RenderState::ZTestEnable, 1},
        {RenderState::ZWriteEnable, 1},
        {RenderState::ShadeMode, kit::SHADE_GOURAUD},
        {RenderState::TextureFilter, kit::FILTER_LINEAR},
        {RenderState::VertexAlphaEnable, 0},
        {RenderState::SrcBlend, kit::BLEND_SRC_ALPHA},
        {RenderState::DestBlend, kit::BLEND_INV_SRC_ALPHA},
        {RenderState::AlphaPrimitiveBuffer, 0},
        {RenderState::BorderColour, 0xFF000000u},
        {RenderState::FogEnable, 0},
        {RenderState::FogColour, 0xFF123456u},
        {RenderState::FogType, kit::FOG_LINEAR},
        {RenderState::CullMode, kit::CULL_NONE},
        {RenderState::AlphaTestFunction, kit::COMPARE_GREATER},
        {RenderState::AlphaTestReference, 2},
    };
    const std::vector<kit::NullRenderStateSet>& sets = kit::GetNullDeviceLog().renderStateSets;
    // A fatal check, because the loop below indexes the log by the length of the expected list.
    ASSERT_EQ(sets.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(sets[i].state, expected[i].first) << i;
        EXPECT_EQ(sets[i].value, expected[i].second) << i;
        // The log shows what reached the device; this shows that the kit's own record of the state
        // agrees with it.
        EXPECT_EQ(kit::RenderStateGet(expected[i].first), expected[i].second) << i;
    }
    // The log has no entry of its own for U or V, so the single TextureAddress set has to change
    // both from the clamp set earlier.
    EXPECT_EQ(kit::RenderStateGet(RenderState::TextureAddressU), kit::TEXTURE_ADDRESS_WRAP);
    EXPECT_EQ(kit::RenderStateGet(RenderState::TextureAddressV), kit::TEXTURE_ADDRESS_WRAP);
}

// ---- finders ------------------------------------------------------------------------------------

using KitFindersTest = test::KitTest;

// Each container is asked while empty and then with more than one object, so returning the last
// instead of the first would fail.
TEST_F(KitFindersTest, FindTheFirstObjectOfEachContainer)
{
    kit::Clump* clump = kit::ClumpCreate();
    EXPECT_EQ(GetFirstAtomic(clump), nullptr);
    kit::Atomic* first = kit::AtomicCreate();
    kit::Atomic* second = kit::AtomicCreate();
    kit::ClumpAddAtomic(clump, first);
    kit::ClumpAddAtomic(clump, second);
    EXPECT_EQ(GetFirstAtomic(clump), first);
    // The two atomics go with their clump, so they are not destroyed separately.
    kit::ClumpDestroy(clump);

    kit::Frame* root = kit::FrameCreate();
    kit::Frame* child = kit::FrameCreate();
    kit::Frame* sibling = kit::FrameCreate();
    EXPECT_EQ(GetFirstChildFrame(root), nullptr);
    EXPECT_EQ(GetFirstFrameObject(root), nullptr);
    kit::FrameAddChild(root, child);
    kit::FrameAddChild(root, sibling);
    // A grandchild, to tell a direct child of the root from a frame deeper down. No pointer to it
    // is kept; the hierarchy's destruction frees it.
    kit::FrameAddChild(child, kit::FrameCreate());
    EXPECT_EQ(GetFirstChildFrame(root), child);
    kit::Camera* camera = kit::CameraCreate();
    kit::Atomic* atomic = kit::AtomicCreate();
    kit::CameraSetFrame(camera, root);
    kit::AtomicSetFrame(atomic, root);
    // Both objects sit on the root, and the one attached first is returned, whatever its type.
    EXPECT_EQ(GetFirstFrameObject(root), camera);
    // The attached objects go before the frames they refer to.
    kit::CameraDestroy(camera);
    kit::AtomicDestroy(atomic);
    kit::FrameDestroyHierarchy(root);

    EXPECT_EQ(GetFirstAtomic(nullptr), nullptr);
    EXPECT_EQ(GetFirstChildFrame(nullptr), nullptr);
    EXPECT_EQ(GetFirstFrameObject(nullptr), nullptr);
    EXPECT_EQ(GetFirstTexture(nullptr), nullptr);
}

// ---- aligned memory -----------------------------------------------------------------------------

TEST(AlignedAlloc, GivesBlocksAtMultiplesOfTheAlignment)
{
    // 1 and 3 are in the list on purpose: the alignment need not be a power of two, so the address
    // is checked by remainder and not by a bit mask.
    for (size_t alignment :
         {size_t(1), size_t(2), size_t(3), size_t(4), size_t(8), size_t(16), size_t(64), size_t(2048), size_t(4096)}) {
        // Size 0 must also give a block that is not null and can be freed.
        for (size_t size : {size_t(0), size_t(1), size_t(2048), size_t(5000)}) {
            void* block = AlignedAlloc(size, alignment);
            ASSERT_NE(block, nullptr) << alignment << " " << size;
            EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % alignment, 0u) << alignment << " " << size;
            // Every byte of the block may be written (the sanitizers watch the edges).
            std::memset(block, 0xA5, size);
            AlignedFree(block);
        }
    }
    EXPECT_EQ(AlignedAlloc(16, 0), nullptr);
    // Size plus alignment wraps here: SIZE_MAX - 8 + 2048 comes to 2039, so an unchecked sum would
    // ask for a tiny block. The next line wraps the same way, 16 + SIZE_MAX giving 15.
    EXPECT_EQ(AlignedAlloc(SIZE_MAX - 8, 2048), nullptr);
    EXPECT_EQ(AlignedAlloc(16, SIZE_MAX), nullptr);
    AlignedFree(nullptr);
}

// ---- the render camera --------------------------------------------------------------------------

class RenderCameraTest : public test::KitTest
{
protected:
    void TearDown() override
    {
        kit::OverrideDisplayFacts(nullptr);
        ResetShell();
        test::KitTest::TearDown();
    }

    // A failed ASSERT leaves this helper only, not the test that called it; it is there to keep
    // the null rasters from being read below.
    static void ExpectRasters(const kit::Camera* camera, int width, int height)
    {
        const kit::Raster* frameBuffer = kit::CameraGetRaster(camera);
        const kit::Raster* zBuffer = kit::CameraGetZRaster(camera);
        ASSERT_NE(frameBuffer, nullptr);
        ASSERT_NE(zBuffer, nullptr);
        EXPECT_EQ(frameBuffer->type, kit::RASTER_CAMERA);
        EXPECT_EQ(zBuffer->type, kit::RASTER_ZBUFFER);
        EXPECT_EQ(frameBuffer->width, width);
        EXPECT_EQ(frameBuffer->height, height);
        EXPECT_EQ(zBuffer->width, width);
        EXPECT_EQ(zBuffer->height, height);
    }

    static void ExpectViewWindow(const kit::Camera* camera, float x, float y)
    {
        const kit::V2d window = kit::CameraGetViewWindow(camera);
        EXPECT_FLOAT_EQ(window.x, x);
        EXPECT_FLOAT_EQ(window.y, y);
    }
};

TEST_F(RenderCameraTest, CreatesACameraOnAFrameWithItsRasters)
{
    kit::Camera* camera = CreateCameraWithRasters(640, 448, true);
    ASSERT_NE(camera, nullptr);
    EXPECT_NE(kit::CameraGetFrame(camera), nullptr);
    ExpectRasters(camera, 640, 448);
    DestroyCamera(camera);

    kit::Camera* flat = CreateCameraWithRasters(32, 16, false);
    ASSERT_NE(flat, nullptr);
    EXPECT_NE(kit::CameraGetRaster(flat), nullptr);
    EXPECT_EQ(kit::CameraGetZRaster(flat), nullptr);
    DestroyCamera(flat);
    DestroyCamera(nullptr);
    // The fixture finds no frame, raster or camera left.
}

TEST_F(RenderCameraTest, RefusesASizeTheRastersCannotHave)
{
    EXPECT_EQ(CreateCameraWithRasters(kit::kMaxRasterSize + 1, 448, true), nullptr);
    EXPECT_EQ(CreateCameraWithRasters(0, 0, false), nullptr);
}

// The longer side of the rectangle gets the given view window value and the shorter side is scaled
// down by the ratio: 800 x 600 at 0.7 gives 0.7 by 0.525, and 300 x 400 at 0.5 gives 0.375 by 0.5.
TEST_F(RenderCameraTest, ResizesToTheRectangleAndFitsTheViewWindow)
{
    kit::Camera* camera = CreateCameraWithRasters(640, 448, true);
    ASSERT_NE(camera, nullptr);

    const CRect wide(0.0f, 0.0f, 800.0f, 600.0f);
    ResizeCameraRasters(camera, &wide, 0.7f, 4.0f / 3.0f);
    ExpectRasters(camera, 800, 600);
    ExpectViewWindow(camera, 0.7f, 0.7f * 600.0f / 800.0f);

    // The corner is off the origin, so the size has to come from differences: 310 - 10 = 300 and
    // 420 - 20 = 400.
    const CRect tall(10.0f, 20.0f, 310.0f, 420.0f);
    ResizeCameraRasters(camera, &tall, 0.5f, 4.0f / 3.0f);
    ExpectRasters(camera, 300, 400);
    ExpectViewWindow(camera, 0.5f * 300.0f / 400.0f, 0.5f);

    // Without a rectangle in a window the rasters stay as they are.
    const kit::Raster* before = kit::CameraGetRaster(camera);
    ResizeCameraRasters(camera, nullptr, 0.7f, 4.0f / 3.0f);
    EXPECT_EQ(kit::CameraGetRaster(camera), before);
    // The view window still follows the new value over the kept 300 x 400 rasters: 0.525 by 0.7.
    ExpectViewWindow(camera, 0.7f * 300.0f / 400.0f, 0.7f);

    ResizeCameraRasters(nullptr, &wide, 0.7f, 4.0f / 3.0f);
    DestroyCamera(camera);
}

TEST_F(RenderCameraTest, FallsBackToThePreviousSizeWhenTheNewOneIsRefused)
{
    kit::Camera* camera = CreateCameraWithRasters(640, 448, true);
    ASSERT_NE(camera, nullptr);
    for (const CRect& refused :
         {CRect(0.0f, 0.0f, float(kit::kMaxRasterSize + 1), 100.0f),
          CRect(0.0f, 0.0f, 100.0f, float(kit::kMaxRasterSize + 1)), CRect(0.0f, 0.0f, 0.0f, 0.0f)}) {
        // The same camera goes through all three refusals, too wide, too high and empty, so each
        // must leave it whole for the next.
        ResizeCameraRasters(camera, &refused, 0.7f, 4.0f / 3.0f);
        ExpectRasters(camera, 640, 448);
        // The window is fitted to the size fallen back to, not to the refused one: 0.7 by 0.49.
        ExpectViewWindow(camera, 0.7f, 0.7f * 448.0f / 640.0f);
    }
    DestroyCamera(camera);
}

TEST_F(RenderCameraTest, FullScreenModeGivesTheModeSizeAndTheAspectRatio)
{
    int fullScreen = -1;
    kit::VideoMode mode;
    // The search stops at the first exclusive mode, which leaves that mode's facts in the variable
    // for the size check below.
    for (int i = 0; i < kit::GetNumVideoModes() && fullScreen < 0; ++i)
        if (kit::GetVideoModeInfo(i, mode) && (mode.flags & kit::VIDEO_MODE_EXCLUSIVE))
            fullScreen = i;
    ASSERT_GE(fullScreen, 0);
    ASSERT_TRUE(kit::SetVideoMode(fullScreen));

    kit::Camera* camera = CreateCameraWithRasters(640, 448, true);
    ASSERT_NE(camera, nullptr);
    ResizeCameraRasters(camera, nullptr, 0.7f, 16.0f / 9.0f);
    ExpectRasters(camera, mode.width, mode.height);
    // With no rectangle in full screen, the height of the window comes from the aspect ratio
    // passed in, not from the mode's sides: 0.7 / (16 / 9) = 0.39375.
    ExpectViewWindow(camera, 0.7f, 0.7f / (16.0f / 9.0f));
    DestroyCamera(camera);
}

TEST_F(RenderCameraTest, TheScreenSizeIsTheGameCamerasRasterSize)
{
    EXPECT_EQ(GetScreenWidth(), 640) << "no render camera yet";
    EXPECT_EQ(GetScreenHeight(), 448);

    kit::Camera* camera = CreateCameraWithRasters(640, 448, true);
    ASSERT_NE(camera, nullptr);
    TheCamera.SetRenderCamera(camera);
    // The camera's first size equals the size reported without a camera, so only a resize can show
    // that the raster is really read.
    const CRect wide(0.0f, 0.0f, 800.0f, 600.0f);
    ResizeCameraRasters(camera, &wide, 0.7f, 4.0f / 3.0f);
    EXPECT_EQ(GetScreenWidth(), 800);
    EXPECT_EQ(GetScreenHeight(), 600);
    // A refused size falls back to the rasters the camera had, and so does the screen size.
    const CRect refused(0.0f, 0.0f, float(kit::kMaxRasterSize + 1), 100.0f);
    ResizeCameraRasters(camera, &refused, 0.7f, 4.0f / 3.0f);
    EXPECT_EQ(GetScreenWidth(), 800);
    EXPECT_EQ(GetScreenHeight(), 600);

    // Detached before it is destroyed, so the game camera is not left pointing at a dead one; the
    // reported size returns to 640 x 448.
    TheCamera.SetRenderCamera(nullptr);
    EXPECT_EQ(GetScreenWidth(), 640);
    EXPECT_EQ(GetScreenHeight(), 448);
    DestroyCamera(camera);
}

}  // namespace
