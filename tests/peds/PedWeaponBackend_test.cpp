// The weapon in a ped's right hand, drawn by the OpenGL device: a ped of the ped fixture clump
// (its body without atomics of its own, so that only what hangs on it shows) holds a pistol whose
// model is a small box of one bright colour; the captured frame shows that colour where the right
// hand's frame projects, wherever the ped stands and faces, and nothing there once the weapon
// model is taken off the hand.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "anim/ClumpClipData.h"
#include "camera/Camera.h"
#include "core/Pools.h"
#include "gameplay/Weapon.h"
#include "gameplay/WeaponInfo.h"
#include "loading/AtomicModelInfo.h"
#include "loading/DataFileLoader.h"
#include "loading/ModelInfoStore.h"
#include "loading/HierarchyModelInfo.h"
#include "peds/Ped.h"
#include "platform/kit/Camera.h"
#include "platform/kit/Clump.h"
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
constexpr int32_t kPedModel = 810;
constexpr int32_t kPistolModel = 811;
constexpr kit::Rgba kClear{0, 0, 0, 255};
constexpr std::array<uint8_t, 3> kPistolColour{40, 250, 60};

class PedWeaponBackend : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(test::StartKitOnWindow("gl", os::BackendKind::Sdl, "ped weapon", kWidth, kHeight, 0x100000,
                                           mWindow, AttachEnginePlugins, &error))
            << error;
        mStarted = true;
        kit::KeepShownFrames(true);
        CPools::Initialise();
        test::StartModelStores();
        CWeaponInfo::Initialise();
        mCamera = test::CreateCameraLookingAlongY(kWidth, kHeight, 0.5f, 500.0f);
        ASSERT_NE(mCamera, nullptr);
        test::AimGameCameraAlongY(mCamera, 45.0f);
        LoadModels();
        if (HasFatalFailure())
            return;
        mPed = new CPed(PEDTYPE_CIVMALE);
        mPed->AssignModel(kPedModel);
        ASSERT_NE(mPed->renderObject, nullptr);
        ASSERT_NE(mPed->m_apBodyParts[PED_BODY_RIGHT_HAND], nullptr);
    }

    void TearDown() override
    {
        delete mPed;
        if (mStarted) {
            if (mCamera) {
                TheCamera.SetRenderCamera(nullptr);
                TheCamera.Init();
                kit::CameraDestroy(mCamera);
            }
            CWeaponInfo::Shutdown();
            test::StopModelStores();
            CPools::Shutdown();
            kit::KeepShownFrames(false);
        }
        test::StopKitOnWindow(mWindow);
    }

    // The ped: the fixture clump's frames, hands included, and no atomics. The pistol: one frame
    // holding a box 0.24 on a side about the frame's origin, prelit in its colour.
    void LoadModels()
    {
        test::FixtureClump ped = test::MakePedFixtureClump();
        ped.atomics.clear();
        ped.geometries.clear();
        CPedModelInfo* pedModel = CModelInfoStore::AddPedModel(kPedModel);
        pedModel->SetName("holder");
        {
            const std::vector<uint8_t> bytes = test::WriteClump(ped);
            test::ReadStream stream(bytes);
            ASSERT_TRUE(CDataFileLoader::LoadStreamedClumpModel(*stream, kPedModel));
        }

        test::FixtureClump pistol;
        pistol.frameNameChunkId = test::kFrameNameChunkId;
        test::FixtureFrame frame;
        frame.name = "colt45";
        pistol.frames.push_back(frame);
        test::FixtureGeometry geometry;
        geometry.mesh = test::PrelitBoxMesh({-0.12f, -0.12f, -0.12f}, {0.12f, 0.12f, 0.12f}, kPistolColour);
        pistol.geometries.push_back(geometry);
        pistol.atomics.push_back(test::FixtureAtomic{});
        CAtomicModelInfo* pistolModel = CModelInfoStore::AddAtomicModel(kPistolModel);
        pistolModel->SetName("colt45");
        pistolModel->numAtomics = 1;
        {
            const std::vector<uint8_t> bytes = test::WriteClump(pistol);
            test::ReadStream stream(bytes);
            ASSERT_TRUE(CDataFileLoader::LoadStreamedAtomicModel(*stream, kPistolModel));
        }
        CWeaponInfo::GetWeaponInfo(WEAPONTYPE_COLT45)->modelId = kPistolModel;
    }

    void Place(const CVector& at, float heading)
    {
        mPed->matrix.SetRotateZ(heading);
        mPed->matrix.GetPosition() = at;
        mPed->m_fHeading = heading;
        mPed->matrix.UpdateRwMatrix();
        mPed->SyncFrame();
    }

    // Where the right hand's frame shows on the screen.
    void HandOnScreen(int& x, int& y)
    {
        kit::Frame* hand = mPed->m_apBodyParts[PED_BODY_RIGHT_HAND]->frame;
        const kit::V3d& at = kit::FrameGetWorldMatrix(hand)->pos;
        test::ProjectToFrame(mCamera, CVector(at.x, at.y, at.z), kWidth, kHeight, x, y);
    }

    // The ped drawn on a cleared frame, which is shown and read back; where its right hand shows
    // on that frame.
    void DrawPed(int& handX, int& handY)
    {
        ASSERT_TRUE(kit::CameraBeginUpdate(mCamera));
        HandOnScreen(handX, handY);
        kit::CameraClear(mCamera, kClear, kit::CAMERA_CLEAR_IMAGE | kit::CAMERA_CLEAR_Z);
        kit::RenderStateSet(kit::RenderState::CullMode, kit::CULL_NONE);
        mPed->Draw();
        ASSERT_TRUE(mShown.Show(mCamera));
        ASSERT_EQ(mShown.Width(), kWidth);
        ASSERT_EQ(mShown.Height(), kHeight);
    }

    bool ShowsPistol(int x, int y) const
    {
        const kit::Rgba pixel = mShown.Pixel(x, y);
        return std::abs(pixel.red - kPistolColour[0]) <= 3 && std::abs(pixel.green - kPistolColour[1]) <= 3 &&
               std::abs(pixel.blue - kPistolColour[2]) <= 3;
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

TEST_F(PedWeaponBackend, ThePistolShowsAtTheRightHandAndNotOnceItsModelIsTakenOff)
{
    mPed->GiveWeapon(WEAPONTYPE_COLT45, 30);
    mPed->SetCurrentWeapon(WEAPONTYPE_COLT45);
    ASSERT_EQ(mPed->m_nWeaponModelId, kPistolModel);

    // Facing the camera a little to the left, then turned to face along +x farther right: the
    // hand moves across the screen and the pistol with it.
    struct Placement
    {
        CVector at;
        float heading;
    } const placements[] = {{CVector(-0.6f, 6.0f, -0.8f), 3.14159265f}, {CVector(1.2f, 5.0f, -0.5f), -1.5707963f}};
    int handX[2], handY[2];
    for (int i = 0; i < 2; i++) {
        SCOPED_TRACE(i);
        Place(placements[i].at, placements[i].heading);
        DrawPed(handX[i], handY[i]);
        ASSERT_GT(handX[i], 20);
        ASSERT_LT(handX[i], kWidth - 20);
        ASSERT_GT(handY[i], 20);
        ASSERT_LT(handY[i], kHeight - 20);
        EXPECT_TRUE(ShowsPistol(handX[i], handY[i]))
            << "at the hand (" << handX[i] << ", " << handY[i] << "): " << int(mShown.Pixel(handX[i], handY[i]).red)
            << " " << int(mShown.Pixel(handX[i], handY[i]).green) << " "
            << int(mShown.Pixel(handX[i], handY[i]).blue);
        EXPECT_TRUE(ShowsClear(4, 4));
        EXPECT_TRUE(ShowsClear(kWidth - 5, kHeight - 5));
    }
    ASSERT_GT(std::abs(handX[0] - handX[1]) + std::abs(handY[0] - handY[1]), 60) << "the hand moved";
    // The second placement's picture has nothing where the hand was first.
    EXPECT_TRUE(ShowsClear(handX[0], handY[0]));

    mPed->RemoveWeaponModel(kPistolModel);
    EXPECT_EQ(mPed->m_nWeaponModelId, -1);
    int x = 0, y = 0;
    DrawPed(x, y);
    EXPECT_EQ(x, handX[1]);
    EXPECT_EQ(y, handY[1]);
    EXPECT_TRUE(ShowsClear(handX[1], handY[1]));
    EXPECT_EQ(mPed->m_nCurrentWeaponSlot, WEAPONTYPE_COLT45) << "the weapon stays current, only its model is gone";
}

}  // namespace
