// The views that test lines through the world: the arrest views look for a clear place on either
// side and the chooser keeps its mode when neither is clear; the death view does not circle a body
// whose surroundings are blocked. A floor and box walls stand in the world.
#include <gtest/gtest.h>

#include <cmath>

#include "camera/Camera.h"
#include "camera/CameraFixture.h"
#include "peds/PolicePed.h"
#include "platform/kit/Camera.h"
#include "platform/kit/Frame.h"
#include "support/PadFixture.h"
#include "world/PhysicsFixture.h"

namespace {

using test::ExpectNear;

constexpr int32_t kFloorModel = 700;
constexpr int32_t kWallAModel = 701;  // across the line along +x from the arrested ped
constexpr int32_t kWallBModel = 702;  // across the second side, 115 degrees round
constexpr int32_t kWallCModel = 703;  // across the first side of the arrest view from a vehicle
constexpr float kDegrees = 3.1415927f / 180.0f;

class CameraWalls : public test::PhysicsWorld
{
protected:
    void SetUp() override
    {
        test::PhysicsWorld::SetUp();
        test::ResetPadsAndWhatTheyRead();
        mKitCamera = kit::CameraCreate();
        mKitFrame = kit::FrameCreate();
        kit::CameraSetFrame(mKitCamera, mKitFrame);
        TheCamera.SetRenderCamera(mKitCamera);
        DeclareFloorModel(kFloorModel, 50.0f);
        DeclareWall(kWallAModel, CVector(4.0f, -3.0f, 0.0f), CVector(5.0f, 3.0f, 10.0f));
        DeclareWall(kWallBModel, CVector(-6.0f, 3.5f, 0.0f), CVector(0.0f, 4.5f, 10.0f));
        DeclareWall(kWallCModel, CVector(-8.0f, -3.0f, 0.0f), CVector(-7.0f, 5.0f, 10.0f));
        Add(new CBuilding(), kFloorModel, CVector());

        player.matrix.SetTranslate(0.0f, 0.0f, 1.0f);  // standing on the floor
        player.m_nPedState = PED_IDLE;
        gPlayers[0].ped = &player;
        cop.matrix.SetTranslate(-2.0f, 0.0f, 1.0f);
        player.m_pArrestingCop = &cop;
        TheCamera.targetEntity = &player;
    }

    void TearDown() override
    {
        test::ResetPadsAndWhatTheyRead();
        TheCamera.SetRenderCamera(nullptr);  // unbinding closes what the camera opened with it
        kit::CameraDestroy(mKitCamera);
        kit::FrameDestroy(mKitFrame);
        test::PhysicsWorld::TearDown();
    }

    static void DeclareWall(int32_t id, const CVector& min, const CVector& max)
    {
        CColModel* col = DeclareBoxModel(id, min, max);
        col->boxes = new CCollisionBox[1];
        col->boxes[0].Set(min, max, 0, 0);
        col->numBoxes = 1;
    }

    static void TakeDown(CBuilding* wall)
    {
        if (wall)
            CWorld::RemoveAndDelete(wall);
    }

    static void Frame(uint32_t ms)
    {
        CTimer::timeInMilliseconds = ms;
        TheCamera.Process();
        ++CTimer::frameCounter;
    }

    kit::Camera* mKitCamera = nullptr;
    kit::Frame* mKitFrame = nullptr;
    CPlayerPed player;
    CPolicePed cop{0};
};

TEST_F(CameraWalls, TheArrestViewTakesTheFirstClearSideAndFailsWhenBothAreWalled)
{
    struct Case
    {
        const char* name;
        bool wallA;
        bool wallB;
        bool placed;
        float angle;  // of the source round the arrested ped, from +x
        float lookUp;
    };
    const Case cases[] = {
        {"open", false, false, true, 0.0f, 1.35f},
        {"walled on the first side", true, false, true, 115.0f * kDegrees, 1.7f},
        {"walled on the second side only", false, true, true, 0.0f, 1.35f},
        {"walled on both sides", true, true, false, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CBuilding* a = c.wallA ? Add(new CBuilding(), kWallAModel, CVector()) : nullptr;
        CBuilding* b = c.wallB ? Add(new CBuilding(), kWallBModel, CVector()) : nullptr;
        CCameraView view;
        view.resetThisFrame = true;
        EXPECT_EQ(view.RunArrestView(), c.placed);
        if (c.placed) {
            ExpectNear(view.source, CVector(9.5f * std::cos(c.angle), 9.5f * std::sin(c.angle), 0.25f), 1e-3f);
            ExpectNear(view.lookAt, CVector(-2.0f, 0.0f, c.lookUp), 1e-4f);
            EXPECT_FLOAT_EQ(view.fov, 45.0f);
            EXPECT_FALSE(view.resetThisFrame);
            // Held there: the next frames change nothing.
            view.source = CVector(1.0f, 1.0f, 1.0f);
            EXPECT_TRUE(view.RunArrestView());
            ExpectNear(view.source, CVector(1.0f, 1.0f, 1.0f));
        }
        TakeDown(a);
        TakeDown(b);
    }
}

// A player being arrested on foot gets the arrest view by a cut; with walls on both sides the
// chooser keeps the view it had.
TEST_F(CameraWalls, TheChooserFallsBackWhenTheArrestViewFindsNoPlace)
{
    for (const bool walledIn : {false, true}) {
        SCOPED_TRACE(walledIn);
        test::ResetPadsAndWhatTheyRead();
        gPlayers[0].ped = &player;
        TheCamera.targetEntity = &player;
        TheCamera.SetRenderCamera(mKitCamera);
        CBuilding* a = Add(new CBuilding(), kWallAModel, CVector());
        CBuilding* b = walledIn ? Add(new CBuilding(), kWallBModel, CVector()) : nullptr;
        player.m_nPedState = PED_IDLE;
        Frame(0);
        ASSERT_EQ(TheCamera.GetActiveView().mode, PedFollow);
        player.m_nPedState = PED_BEING_ARRESTED;
        Frame(20);
        EXPECT_EQ(TheCamera.GetActiveView().mode, walledIn ? PedFollow : ArrestPed);
        EXPECT_EQ(TheCamera.switching, 0);
        TakeDown(a);
        TakeDown(b);
    }
}

TEST_F(CameraWalls, TheArrestVehicleViewStandsOffToTheFirstClearSide)
{
    // The other view looks from -y: the sides are 80 degrees either way of +y.
    TheCamera.views[1].source = CVector(0.0f, -10.0f, 1.0f);
    for (const bool walled : {false, true}) {
        SCOPED_TRACE(walled);
        CBuilding* wall = walled ? Add(new CBuilding(), kWallCModel, CVector()) : nullptr;
        CCameraView& view = TheCamera.GetActiveView();
        view.resetThisFrame = true;
        ASSERT_TRUE(view.RunArrestVehicleView());
        const float a = (walled ? 10.0f : 170.0f) * kDegrees;
        ExpectNear(view.source, CVector(11.5f * std::cos(a), 11.5f * std::sin(a), 6.5f), 1e-3f);
        ExpectNear(view.lookAt, CVector(-0.4f * std::cos(a), -0.4f * std::sin(a), 3.2f), 1e-3f);
        EXPECT_FLOAT_EQ(view.fov, 60.0f);
        TakeDown(wall);
    }
}

TEST_F(CameraWalls, TheDeathViewDoesNotCircleABodyInAnAlley)
{
    for (const bool alley : {false, true}) {
        SCOPED_TRACE(alley);
        // The second test line (120 degrees round from +x) runs into the wall at y 2..3.
        CBuilding* wall = alley ? Add(new CBuilding(), kWallBModel, CVector(0.0f, -1.5f, 0.0f)) : nullptr;
        CCameraView view;
        view.targetEntity = &player;
        view.mode = DeadPed;
        view.source = CVector(4.0f, 0.0f, 2.0f);
        view.alpha = 0.2617994f;
        view.resetThisFrame = true;
        for (int frame = 0; frame < 100; frame++)
            view.RunDeadPedView();
        const float angle = std::atan2(view.source.y, view.source.x);
        if (alley)
            EXPECT_NEAR(angle, 0.0f, 1e-3f);
        else
            EXPECT_GT(std::fabs(angle), 0.05f);
        EXPECT_GT(view.alpha, 0.5f);  // it rises either way
        TakeDown(wall);
    }
}

// The second shoulder button of pad 1 puts the player where the free debug view flies.
TEST_F(CameraWalls, TheDebugViewPutsThePlayerWhereItIs)
{
    TheCamera.followsPlayer = 0;
    CCameraView& view = TheCamera.GetActiveView();
    view.mode = DebugFree;
    view.source = CVector(10.0f, 20.0f, 3.0f);
    CPad::pads[1].NewState.RightShoulder2 = 255;
    Frame(0);
    ExpectNear(player.matrix.GetPosition(), CVector(10.0f, 20.0f, 3.0f));
    CWorld::RemoveEntity(&player);
}

}  // namespace
