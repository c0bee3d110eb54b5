// A ped drawn by the OpenGL device: a ped of one flat colour (support/FlatPedClump.h) covers the
// pixel its torso projects to; seated at the wheel it is drawn only within 25 times the camera's
// draw-distance factor, so at 30 the pixel keeps the clear colour and at 20 it shows the ped.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <string>
#include <vector>

#include "camera/Camera.h"
#include "core/Pools.h"
#include "core/Timer.h"
#include "loading/DataFileLoader.h"
#include "loading/HierarchyModelInfo.h"
#include "loading/ModelInfoStore.h"
#include "peds/Ped.h"
#include "platform/kit/Atomic.h"
#include "platform/kit/Camera.h"
#include "platform/kit/Clump.h"
#include "platform/kit/Frame.h"
#include "platform/kit/Kit.h"
#include "platform/kit/RenderState.h"
#include "shell/EnginePlugins.h"
#include "support/FlatPedClump.h"
#include "support/KitFixture.h"
#include "support/KitOnWindow.h"
#include "support/KitStreamWriter.h"
#include "support/ModelStoresFixture.h"
#include "support/ScreenCamera.h"
#include "support/ShownFrame.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 448;
constexpr int32_t kPedModel = 813;
constexpr kit::Rgba kClear{0, 0, 0, 255};
constexpr std::array<uint8_t, 3> kPedColour{40, 200, 120};

class PedDrawBackend : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(test::StartKitOnWindow("gl", os::BackendKind::Sdl, "ped draw", kWidth, kHeight, 0x100000, mWindow,
                                           AttachEnginePlugins, &error))
            << error;
        mStarted = true;
        kit::KeepShownFrames(true);
        CPools::Initialise();
        test::StartModelStores();
        mCamera = test::CreateCameraLookingAlongY(kWidth, kHeight, 0.5f, 500.0f);
        ASSERT_NE(mCamera, nullptr);
        test::AimGameCameraAlongY(mCamera, 45.0f);
        // The peds see the camera at the origin with a draw-distance factor of 1.0.
        CPedLinks links;
        links.getCameraPosition = [] { return CVector(); };
        links.getCameraDrawDistanceFactor = [] { return 1.0f; };
        CPed::SetLinks(links);

        CPedModelInfo* model = CModelInfoStore::AddPedModel(kPedModel);
        model->SetName("flatped");
        const std::vector<uint8_t> bytes = test::WriteClump(test::MakeFlatPedClump(kPedColour));
        test::ReadStream stream(bytes);
        ASSERT_TRUE(CDataFileLoader::LoadStreamedClumpModel(*stream, kPedModel));
        mPed = new CPed(PEDTYPE_CIVMALE);
        mPed->AssignModel(kPedModel);
        ASSERT_NE(mPed->renderObject, nullptr);
    }

    void TearDown() override
    {
        if (mPed)
            mPed->m_bInVehicle = 0;
        delete mPed;
        CPed::SetLinks(CPedLinks{});
        if (mStarted) {
            if (mCamera) {
                TheCamera.SetRenderCamera(nullptr);
                TheCamera.Init();
                kit::CameraDestroy(mCamera);
            }
            test::StopModelStores();
            CPools::Shutdown();
            kit::KeepShownFrames(false);
        }
        test::StopKitOnWindow(mWindow);
    }

    // The ped `distance` ahead of the camera, facing it, its torso level with the camera.
    void Place(float distance)
    {
        mPed->matrix.SetRotateZ(3.14159265f);
        mPed->matrix.GetPosition() = CVector(0.0f, distance, 0.0f);
        mPed->matrix.UpdateRwMatrix();
        mPed->SyncFrame();
        const kit::V3d torso = TorsoAt();
        mPed->matrix.GetPosition().z -= torso.z;
        mPed->matrix.UpdateRwMatrix();
        mPed->SyncFrame();
    }
    kit::V3d TorsoAt() const
    {
        // The box hangs on the torso frame, the frame of the clump's only atomic.
        const auto* clump = static_cast<const kit::Clump*>(mPed->renderObject);
        return kit::FrameGetWorldMatrix(kit::AtomicGetFrame(clump->atomics.front()))->pos;
    }

    // The frame with the ped drawn through its own Draw, and the pixel its torso projects to.
    kit::Rgba DrawnAtTorso()
    {
        EXPECT_TRUE(kit::CameraBeginUpdate(mCamera));
        kit::CameraClear(mCamera, kClear, kit::CAMERA_CLEAR_IMAGE | kit::CAMERA_CLEAR_Z);
        kit::RenderStateSet(kit::RenderState::CullMode, kit::CULL_NONE);
        mPed->Draw();
        EXPECT_TRUE(mShown.Show(mCamera));
        const kit::V3d torso = TorsoAt();
        int x = 0, y = 0;
        test::ProjectToFrame(mCamera, CVector(torso.x, torso.y, torso.z), kWidth, kHeight, x, y);
        EXPECT_GT(x, 10);
        EXPECT_LT(x, kWidth - 10);
        EXPECT_GT(y, 10);
        EXPECT_LT(y, kHeight - 10);
        return mShown.Pixel(x, y);
    }
    static bool IsPed(const kit::Rgba& pixel)
    {
        return std::abs(pixel.red - kPedColour[0]) <= 3 && std::abs(pixel.green - kPedColour[1]) <= 3 &&
               std::abs(pixel.blue - kPedColour[2]) <= 3;
    }
    static bool IsClear(const kit::Rgba& pixel) { return pixel.red + pixel.green + pixel.blue < 10; }

    os::Window* mWindow = nullptr;
    kit::Camera* mCamera = nullptr;
    test::ShownFrame mShown;
    bool mStarted = false;
    CPed* mPed = nullptr;
};

TEST_F(PedDrawBackend, APedCoversItsCentreAndASeatedDriverIsDrawnAtTwentyButNotAtThirty)
{
    // On foot, 30 ahead: drawn.
    Place(30.0f);
    EXPECT_TRUE(IsPed(DrawnAtTorso())) << "a ped on foot at 30";
    EXPECT_TRUE(IsClear(mShown.Pixel(4, 4)));

    // At the wheel (flag C2 as every new ped has it), 30 ahead: beyond 25, not drawn.
    mPed->m_bInVehicle = 1;
    mPed->m_nPedState = PED_DRIVING;
    ASSERT_TRUE(mPed->TestPedFlag(PEDFLAG_C2));
    EXPECT_TRUE(IsClear(DrawnAtTorso())) << "a seated driver at 30";

    // 20 ahead: drawn.
    Place(20.0f);
    EXPECT_TRUE(IsPed(DrawnAtTorso())) << "a seated driver at 20";
}

}  // namespace
