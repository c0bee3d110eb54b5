// A severed limb drawn by the OpenGL device: a ped of the ped fixture clump whose only atomic is a
// box of one bright colour on its left upper arm stands 40 ahead of the camera. Once the arm is
// severed the point where the arm's frame projects shows the cleared background, and after a
// second of the world's physics the loose copy, fallen and thrown back, shows the arm's colour
// where it then is, away from where the arm was.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <string>
#include <vector>

#include "anim/ClumpClipData.h"
#include "camera/Camera.h"
#include "core/Pools.h"
#include "core/Random.h"
#include "core/SystemFacts.h"
#include "core/Timer.h"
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
#include "support/ScreenCamera.h"
#include "support/ShownFrame.h"
#include "support/WorldScope.h"
#include "render/WaterLevels.h"
#include "world/ColModel.h"
#include "world/Object.h"
#include "world/World.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 448;
constexpr int32_t kPedModel = 812;
constexpr int32_t kArmModel = 197;
constexpr float kPedY = 40.0f;  // far enough that the copy stays in view as it falls
constexpr kit::Rgba kClear{0, 0, 0, 255};
constexpr std::array<uint8_t, 3> kArmColour{240, 40, 200};
uint32_t gSeed = 1;

class PedLimbBackend : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(test::StartKitOnWindow("gl", os::BackendKind::Sdl, "ped limb", kWidth, kHeight, 0x100000,
                                           mWindow, AttachEnginePlugins, &error))
            << error;
        mStarted = true;
        kit::KeepShownFrames(true);
        test::StartWorldStores();
        CWaterLevels::Initialise();  // no water table: no water anywhere
        mGoreBefore = gGoreEnabled;
        gGoreEnabled = true;
        mCamera = test::CreateCameraLookingAlongY(kWidth, kHeight, 0.5f, 500.0f);
        ASSERT_NE(mCamera, nullptr);
        test::AimGameCameraAlongY(mCamera, 45.0f);
        ASSERT_NO_FATAL_FAILURE(LoadModels());
        mPed = new CPed(PEDTYPE_CIVMALE);
        mPed->AssignModel(kPedModel);
        ASSERT_NE(mPed->renderObject, nullptr);
        ASSERT_NE(mPed->m_apBodyParts[PED_BODY_UPPER_ARM_L], nullptr);
        mPed->matrix.SetRotateZ(0.0f);
        mPed->matrix.GetPosition() = CVector(0.0f, kPedY, 1.0f);
        mPed->matrix.UpdateRwMatrix();
        mPed->SyncFrame();
    }

    void TearDown() override
    {
        delete mPed;
        if (mStarted) {
            CObject::PurgeTemporaries();
            if (mCamera) {
                TheCamera.SetRenderCamera(nullptr);
                TheCamera.Init();
                kit::CameraDestroy(mCamera);
            }
            gGoreEnabled = mGoreBefore;
            CWaterLevels::Shutdown();
            test::StopWorldStores();
            kit::KeepShownFrames(false);
        }
        test::StopKitOnWindow(mWindow);
    }

    // The ped: the fixture clump's frames with one box 0.3 on a side about the left upper arm's
    // origin, prelit in the arm's colour. The arm's limb model collides as a box of that size.
    void LoadModels()
    {
        test::FixtureClump ped = test::MakePedFixtureClump();
        ped.atomics.clear();
        ped.geometries.clear();
        test::FixtureGeometry arm;
        arm.mesh = test::PrelitBoxMesh({-0.15f, -0.15f, -0.15f}, {0.15f, 0.15f, 0.15f}, kArmColour);
        ped.geometries.push_back(arm);
        ped.atomics.push_back(test::FixtureAtomic{test::kPedFrameUpperArmL, 0, 0x05, false});
        CPedModelInfo* pedModel = CModelInfoStore::AddPedModel(kPedModel);
        pedModel->SetName("onearm");
        {
            const std::vector<uint8_t> bytes = test::WriteClump(ped);
            test::ReadStream stream(bytes);
            ASSERT_TRUE(CDataFileLoader::LoadStreamedClumpModel(*stream, kPedModel));
        }

        CModelInfo* limb = CModelInfoStore::GetModelInfo(kArmModel);
        if (!limb)
            limb = CModelInfoStore::AddAtomicModel(kArmModel);
        auto* limbCol = new CColModel();
        limbCol->boundingBox.Set(CVector(-0.15f, -0.15f, -0.15f), CVector(0.15f, 0.15f, 0.15f), 0, 0);
        limbCol->boundingSphere.Set(0.26f, CVector(), 0, 0);
        limbCol->boxes = new CCollisionBox[1];
        limbCol->boxes[0].Set(limbCol->boundingBox.min, limbCol->boundingBox.max, 0, 0);
        limbCol->numBoxes = 1;
        limb->SetColModel(limbCol, true);

    }

    // The entity drawn on a cleared frame, which is shown and read back.
    void Draw(CEntity* entity)
    {
        ASSERT_TRUE(kit::CameraBeginUpdate(mCamera));
        kit::CameraClear(mCamera, kClear, kit::CAMERA_CLEAR_IMAGE | kit::CAMERA_CLEAR_Z);
        kit::RenderStateSet(kit::RenderState::CullMode, kit::CULL_NONE);
        entity->Draw();
        ASSERT_TRUE(mShown.Show(mCamera));
        ASSERT_EQ(mShown.Width(), kWidth);
    }

    void OnScreen(const CVector& at, int& x, int& y) const
    {
        test::ProjectToFrame(mCamera, at, kWidth, kHeight, x, y);
        ASSERT_GT(x, 10);
        ASSERT_LT(x, kWidth - 10);
        ASSERT_GT(y, 10);
        ASSERT_LT(y, kHeight - 10);
    }

    bool ShowsArm(int x, int y) const
    {
        const kit::Rgba pixel = mShown.Pixel(x, y);
        return std::abs(pixel.red - kArmColour[0]) <= 3 && std::abs(pixel.green - kArmColour[1]) <= 3 &&
               std::abs(pixel.blue - kArmColour[2]) <= 3;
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
    bool mGoreBefore = true;
    CPed* mPed = nullptr;
};

TEST_F(PedLimbBackend, ASeveredArmLeavesTheBackgroundAndItsCopyShowsWhereItLiesASecondLater)
{
    kit::Frame* arm = mPed->m_apBodyParts[PED_BODY_UPPER_ARM_L]->frame;
    const kit::V3d& armWorld = kit::FrameGetWorldMatrix(arm)->pos;
    const CVector armAt(armWorld.x, armWorld.y, armWorld.z);
    int armX = 0, armY = 0;
    ASSERT_NO_FATAL_FAILURE(Draw(mPed));
    ASSERT_NO_FATAL_FAILURE(OnScreen(armAt, armX, armY));  // by the view the drawing set
    ASSERT_TRUE(ShowsArm(armX, armY)) << "the arm before";

    SeedRandomNumber(gSeed);  // the copy's upward speed and spin the same in every run
    mPed->SeverBodyPart(PED_BODY_UPPER_ARM_L, 0);
    ASSERT_NO_FATAL_FAILURE(Draw(mPed));
    EXPECT_TRUE(ShowsClear(armX, armY)) << "no arm on the ped";

    CObject* limb = nullptr;
    CPools::CObjectPool* pool = CPools::GetObjectPool();
    for (int32_t i = 0; i < pool->GetSize(); i++) {
        CObject* object = pool->GetSlot(i);
        if (object && object->creationKind == OBJECT_KIND_TEMPORARY)
            limb = object;
    }
    ASSERT_NE(limb, nullptr);
    // A second of the world's physics: fifty steps.
    CTimer::timeStep = 1.0f;
    for (int step = 0; step < 50; step++)
        CWorld::UpdateEntities();
    const CVector lies = limb->matrix.GetPosition();
    EXPECT_GT((lies - armAt).Magnitude(), 0.5f) << "it flew off";
    EXPECT_LT(lies.z, armAt.z) << "fallen";
    limb->matrix.UpdateRwMatrix();
    limb->SyncFrame();
    int limbX = 0, limbY = 0;
    SCOPED_TRACE(testing::Message() << "lies at " << lies.x << " " << lies.y << " " << lies.z);
    ASSERT_NO_FATAL_FAILURE(OnScreen(lies, limbX, limbY));
    ASSERT_NO_FATAL_FAILURE(Draw(limb));
    EXPECT_TRUE(ShowsArm(limbX, limbY)) << "the copy where it lies (" << limbX << ", " << limbY << ")";
    EXPECT_TRUE(ShowsClear(armX, armY)) << "and not where the arm was";
}

}  // namespace
