// A ped's head turning to look, drawn by the OpenGL device: a ped of the ped fixture clump whose
// only atomic is a bright "nose" hanging 0.25 ahead of its head faces the camera; looking ahead,
// the nose covers the head's projected point; once the look 90 degrees to its left has settled,
// the nose shows on the ped's left of that point and no longer covers it.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <string>
#include <vector>

#include "anim/ClumpClipData.h"
#include "camera/Camera.h"
#include "core/Pools.h"
#include "core/Timer.h"
#include "loading/DataFileLoader.h"
#include "loading/HierarchyModelInfo.h"
#include "loading/ModelInfoStore.h"
#include "peds/Ped.h"
#include "platform/kit/Camera.h"
#include "platform/kit/Frame.h"
#include "platform/kit/Kit.h"
#include "platform/kit/RenderState.h"
#include "shell/EnginePlugins.h"
#include "support/KitFixture.h"
#include "support/KitOnWindow.h"
#include "support/KitStreamWriter.h"
#include "support/ModelStoresFixture.h"
#include "support/ScreenCamera.h"
#include "support/ShownFrame.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 448;
constexpr int32_t kPedModel = 812;
constexpr kit::Rgba kClear{0, 0, 0, 255};
constexpr std::array<uint8_t, 3> kNoseColour{250, 200, 30};
constexpr float kPi = 3.14159265f;
constexpr float kNoseAhead = 0.25f;

class PedLookBackend : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(test::StartKitOnWindow("gl", os::BackendKind::Sdl, "ped look", kWidth, kHeight, 0x100000, mWindow,
                                           AttachEnginePlugins, &error))
            << error;
        mStarted = true;
        kit::KeepShownFrames(true);
        CPools::Initialise();
        test::StartModelStores();
        mCamera = test::CreateCameraLookingAlongY(kWidth, kHeight, 0.5f, 500.0f);
        ASSERT_NE(mCamera, nullptr);
        test::AimGameCameraAlongY(mCamera, 45.0f);
        LoadPedModel();
        if (HasFatalFailure())
            return;
        mPed = new CPed(PEDTYPE_CIVMALE);
        mPed->AssignModel(kPedModel);
        ASSERT_NE(mPed->renderObject, nullptr);
        ASSERT_NE(mPed->m_apBodyParts[PED_BODY_HEAD], nullptr);
    }

    void TearDown() override
    {
        delete mPed;
        CTimer::Initialise();  // the look's clock back to its start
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

    // The fixture clump's frames with one more, the nose, ahead of the head (+y, the frames' own
    // forward), holding a small box prelit in its colour: the clump's only atomic.
    void LoadPedModel()
    {
        test::FixtureClump ped = test::MakePedFixtureClump();
        ped.atomics.clear();
        ped.geometries.clear();
        test::FixtureFrame nose;
        nose.name = "nose";
        nose.parent = test::kPedFrameHead;
        nose.position[1] = kNoseAhead;
        ped.frames.push_back(nose);
        test::FixtureGeometry geometry;
        geometry.mesh = test::PrelitBoxMesh({-0.05f, -0.05f, -0.05f}, {0.05f, 0.05f, 0.05f}, kNoseColour);
        ped.geometries.push_back(geometry);
        test::FixtureAtomic atomic;
        atomic.frame = static_cast<int>(ped.frames.size()) - 1;
        ped.atomics.push_back(atomic);
        CPedModelInfo* model = CModelInfoStore::AddPedModel(kPedModel);
        model->SetName("looker");
        const std::vector<uint8_t> bytes = test::WriteClump(ped);
        test::ReadStream stream(bytes);
        ASSERT_TRUE(CDataFileLoader::LoadStreamedClumpModel(*stream, kPedModel));
    }

    void Place(const CVector& at, float heading)
    {
        mPed->matrix.SetRotateZ(heading);
        mPed->matrix.GetPosition() = at;
        mPed->m_fHeading = heading;
        mPed->matrix.UpdateRwMatrix();
        mPed->SyncFrame();
    }

    // Where a world point shows on the screen.
    void OnScreen(const kit::V3d& at, int& x, int& y) const
    {
        test::ProjectToFrame(mCamera, CVector(at.x, at.y, at.z), kWidth, kHeight, x, y);
    }
    kit::V3d HeadAt() const { return kit::FrameGetWorldMatrix(mPed->m_apBodyParts[PED_BODY_HEAD]->frame)->pos; }

    void DrawPed()
    {
        ASSERT_TRUE(kit::CameraBeginUpdate(mCamera));
        kit::CameraClear(mCamera, kClear, kit::CAMERA_CLEAR_IMAGE | kit::CAMERA_CLEAR_Z);
        kit::RenderStateSet(kit::RenderState::CullMode, kit::CULL_NONE);
        mPed->Draw();
        ASSERT_TRUE(mShown.Show(mCamera));
        ASSERT_EQ(mShown.Width(), kWidth);
        ASSERT_EQ(mShown.Height(), kHeight);
    }

    bool ShowsNose(int x, int y) const
    {
        const kit::Rgba pixel = mShown.Pixel(x, y);
        return std::abs(pixel.red - kNoseColour[0]) <= 3 && std::abs(pixel.green - kNoseColour[1]) <= 3 &&
               std::abs(pixel.blue - kNoseColour[2]) <= 3;
    }
    bool ShowsClear(int x, int y) const
    {
        const kit::Rgba pixel = mShown.Pixel(x, y);
        return pixel.red + pixel.green + pixel.blue < 10;
    }

    os::Window* mWindow = nullptr;
    kit::Camera* mCamera = nullptr;
    test::ShownFrame mShown;
    bool mStarted = false;
    CPed* mPed = nullptr;
};

TEST_F(PedLookBackend, AHeadLookingNinetyDegreesLeftShowsItsNoseOnThePedsLeftNotAhead)
{
    // Facing the camera (heading pi, towards -y), 6 ahead of it.
    Place(CVector(0.0f, 6.0f, -0.6f), kPi);
    DrawPed();
    int headX = 0, headY = 0;
    OnScreen(HeadAt(), headX, headY);
    ASSERT_GT(headX, 40);
    ASSERT_LT(headX, kWidth - 40);
    EXPECT_TRUE(ShowsNose(headX, headY)) << "looking ahead, the nose covers the head";

    // The look to the ped's left, the torso kept still as from a seat, until the head settles.
    CTimer::timeInMilliseconds = 1000;
    mPed->SetLookAtHeading(kPi + kPi / 2.0f, true);
    mPed->m_aimJoints.jointFlags |= CPedAimJoints::kTorsoReserved;
    for (int frame = 0; frame < 15; frame++)
        mPed->UpdateLook();
    EXPECT_TRUE(mPed->TestPedFlag(PEDFLAG_A4)) << "a held look goes on";
    DrawPed();

    // The ped's left, facing -y, is +x in the world.
    const kit::V3d head = HeadAt();
    int leftX = 0, leftY = 0;
    OnScreen(kit::V3d{head.x + kNoseAhead, head.y, head.z}, leftX, leftY);
    OnScreen(head, headX, headY);
    ASSERT_GT(std::abs(leftX - headX), 10) << "the two points lie apart on the screen";
    EXPECT_TRUE(ShowsNose(leftX, leftY)) << "at the ped's left (" << leftX << ", " << leftY << ")";
    EXPECT_TRUE(ShowsClear(headX, headY)) << "nothing ahead of the head";
    EXPECT_TRUE(ShowsClear(4, 4));
}

}  // namespace
