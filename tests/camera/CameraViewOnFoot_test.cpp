// The aim, fight and overhead views on foot: beside the ped looking past it at the aim point (11),
// to one side of the line to the aim point (28), side-on to an attacking ped next to a wall (36),
// and from high above it, by its speed, under a roof and beside a wall (37).
#include <gtest/gtest.h>

#include <cmath>

#include "camera/Camera.h"
#include "camera/ViewWorld.h"
#include "core/Pad.h"
#include "core/Timer.h"
#include "world/World.h"

namespace {

using test::ExpectNear;
using test::Wrapped;

constexpr float kPi = 3.1415927f;
constexpr float kSide = 0.31415927f;          // mode 11: 18 degrees
constexpr int32_t kWestWallModel = 731;       // along y at x -2.5..-2, tall
constexpr int32_t kNorthWallModel = 732;      // across x at y 3..3.5, tall
constexpr int32_t kHighRoofModel = 733;       // a slab 8 above the ped's feet
constexpr int32_t kSouthWallModel = 734;      // across x at y -1..-0.5, low, beside the ped
constexpr int32_t kNearWestWallModel = 735;   // along y at x -1.5..-1, tall

class OnFootViews : public test::ViewWorld
{
protected:
    void SetUp() override
    {
        ViewWorld::SetUp();
        if (HasFatalFailure())
            return;
        DeclareWalls(kWestWallModel, {{CVector(-2.5f, -20.0f, 0.0f), CVector(-2.0f, 20.0f, 10.0f)}});
        DeclareWalls(kNorthWallModel, {{CVector(-20.0f, 3.0f, 0.0f), CVector(20.0f, 3.5f, 10.0f)}});
        DeclareWalls(kHighRoofModel, {{CVector(-30.0f, -30.0f, 9.0f), CVector(30.0f, 30.0f, 9.5f)}});
        DeclareWalls(kSouthWallModel, {{CVector(-20.0f, -1.0f, 0.0f), CVector(20.0f, -0.5f, 6.0f)}});
        DeclareWalls(kNearWestWallModel, {{CVector(-1.5f, -20.0f, 0.0f), CVector(-1.0f, 20.0f, 10.0f)}});
    }
};

// ---- mode 11 ------------------------------------------------------------------------------------------

TEST_F(OnFootViews, TheAimViewStandsBesideThePedOnTheSideOfTheAimLineNearerTheCamera)
{
    struct Case
    {
        const char* what;
        CVector aim;
        CVector start;  // the camera before the reset frame
        float beta;     // where it stands round the ped
    };
    // The line from the aim point through the ped, 18 degrees to one side; an aim point on the ped
    // is the angle of a zero vector, 0, plus pi.
    const Case cases[] = {
        {"aim on the ped, camera east", CVector(0.0f, 0.0f, 1.0f), CVector(2.0f, 0.3f, 1.0f), kPi - kSide},
        {"aim north, camera east", CVector(0.0f, 10.0f, 1.0f), CVector(2.0f, 0.0f, 1.0f), 1.5f * kPi + kSide},
        {"aim north, camera west", CVector(0.0f, 10.0f, 1.0f), CVector(-2.0f, 0.0f, 1.0f), 1.5f * kPi - kSide},
        {"aim east, camera on the ped", CVector(10.0f, 0.0f, 1.0f), CVector(0.0f, 0.0f, 1.0f), kPi - kSide},
    };
    const CVector ped = player.matrix.GetPosition();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FreshCamera();
        TheCamera.aimPoint = c.aim;
        CCameraView& view = StartView(PedAimView, &player, c.start);
        Step(view);
        EXPECT_NEAR(Wrapped(view.beta - c.beta), 0.0f, 1e-4f);
        EXPECT_NEAR(view.source.x, ped.x + 1.7f * std::cos(c.beta), 1e-3f);
        EXPECT_NEAR(view.source.y, ped.y + 1.7f * std::sin(c.beta), 1e-3f);
        ExpectNear(view.lookAt, ped + CVector(0.0f, 0.0f, view.targetHeightOffset));
        // It keeps its side on the following frames.
        Step(view, 10);
        EXPECT_NEAR(Wrapped(view.beta - c.beta), 0.0f, 1e-4f);
    }
}

TEST_F(OnFootViews, TheAimViewStopsAtAWallAndBringsTheNearClipIn)
{
    Build(kNearWestWallModel);
    TheCamera.aimPoint = CVector(10.0f, 0.0f, 1.0f);
    CCameraView& view = StartView(PedAimView, &player, CVector(-0.5f, 1.0f, 1.0f));
    Step(view);
    // 18 degrees off due west, 1.7 out, would be past the wall at x -1: the camera stands at it.
    EXPECT_TRUE(CCameraView::aimState.aimLineBlocked);
    EXPECT_NEAR(view.source.x, -1.0f, 1e-3f);
    EXPECT_LT(view.lastDistance, 1.1f);
    EXPECT_NEAR(NearClip(), std::fmax(0.05f, view.lastDistance - 0.35f), 1e-5f);
}

TEST_F(OnFootViews, TheAimViewDoesNothingUnlessTheActiveViewIsInItsMode)
{
    CCameraView& other = TheCamera.views[TheCamera.activeView == 0 ? 1 : 0];
    other.Init();
    other.mode = PedAimView;
    other.targetEntity = &player;
    other.source = CVector(3.0f, 3.0f, 3.0f);
    TheCamera.GetActiveView().mode = PedFollow;
    other.Process();
    ExpectNear(other.source, CVector(3.0f, 3.0f, 3.0f), 0.0f);
}

// ---- mode 28 ------------------------------------------------------------------------------------------

TEST_F(OnFootViews, TheTowardPointViewStandsTwentyDegreesOffTheAimLineOrAtAWall)
{
    struct Case
    {
        const char* what;
        CVector aim;
        float beta;
    };
    // The pull-back distance 1.5: 4.75 out and 2.1 up. An aim point east (angle 0) keeps the side
    // offset's sign; any other flips it on the reset frame.
    const Case cases[] = {
        {"aim east", CVector(10.0f, 0.0f, 1.0f), 0.349066f},
        {"aim north", CVector(0.0f, 10.0f, 1.0f), kPi / 2.0f - 0.349066f},
        {"aim south-east", CVector(3.0f, -10.0f, 1.0f), std::atan2(-10.0f, 3.0f) + 2.0f * kPi - 0.349066f},
    };
    const CVector ped = player.matrix.GetPosition();
    TheCamera.pedZoomValue = 1.5f;
    TheCamera.aimModeRequest = PedAimView;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TheCamera.aimPoint = c.aim;
        CCameraView& view = StartView(PedTowardPoint, &player, CVector(-3.0f, 0.0f, 1.0f));
        view.sideAngleOffset = 0.349066f;
        Step(view);
        EXPECT_NEAR(Wrapped(view.beta - c.beta), 0.0f, 1e-4f);
        EXPECT_NEAR(HorizontalDistance(view.source, ped), 4.75f, 1e-3f);
        EXPECT_NEAR(view.source.z, ped.z + 2.1f, 1e-4f);
        ExpectNear(view.lookAt, ped + CVector(0.0f, 0.0f, view.targetHeightOffset));
    }

    // A wall 3 north of the ped: the camera due north stops at it.
    Build(kNorthWallModel);
    TheCamera.aimPoint = CVector(-1.0f, -10.0f, 1.0f);
    CCameraView& view = StartView(PedTowardPoint, &player, CVector(0.0f, 3.0f, 1.0f));
    view.sideAngleOffset = 0.349066f;
    TheCamera.aimModeRequest = 0;  // no aim request: the angle stays where it was
    view.beta = kPi / 2.0f;
    Step(view);
    EXPECT_NEAR(view.beta, kPi / 2.0f, 1e-4f);
    EXPECT_NEAR(HorizontalDistance(view.source, ped), 3.0f, 1e-3f);
}

// ---- mode 36 ------------------------------------------------------------------------------------------

TEST_F(OnFootViews, TheFightViewStandsSideOnAndSwingsQuicklyOffAWallTestingEveryFrameAfter)
{
    // The ped faces +y: its sides are east (0) and west (pi); the camera starts west of it.
    const CVector ped = player.matrix.GetPosition();
    CCameraView& view = StartView(PedFight, &player, CVector(-3.0f, 0.0f, 1.0f));
    view.checkPeriod = 9;
    Step(view, 40);
    EXPECT_NEAR(Wrapped(view.beta - kPi), 0.0f, 1e-4f);
    EXPECT_NEAR(HorizontalDistance(view.source, ped), 4.0f, 1e-4f);
    EXPECT_FALSE(CCameraView::aimState.fightObstructed);

    // A wall 2 west: the reset frame's test finds it and turns at gain 0.1 and acceleration 0.025.
    Build(kWestWallModel);
    view.resetThisFrame = true;
    Step(view);
    EXPECT_TRUE(CCameraView::aimState.fightObstructed);
    const float r = view.desiredBeta - kPi;
    EXPECT_NE(r, 0.0f);
    EXPECT_NEAR(view.beta - kPi, 0.025f * 0.1f * r, 1e-5f);

    // From then on every frame tests, and the camera ends where it sees the ped past the wall.
    Step(view, 300);
    EXPECT_TRUE(CWorld::IsLineClear(ped, view.source, true, false, false, true, false, true, true));
    EXPECT_GT(view.source.x, -2.0f);
    EXPECT_NEAR(HorizontalDistance(view.source, ped), 4.0f, 1e-3f);
}

TEST_F(OnFootViews, FiringChoosesTheSideNearerTheCameraAfresh)
{
    CCameraView& view = StartView(PedFight, &player, CVector(-3.0f, 0.5f, 1.0f));
    Step(view);
    EXPECT_NEAR(view.desiredBeta, kPi, 1e-5f);
    // The ped turns to face -x: its sides are now north and south; the camera, west, is as near
    // to both, and a shot picks the nearer: north, just.
    player.matrix.SetRotateZOnly(kPi / 2.0f);
    CPad::ForIndex(0)->OldState.FaceButton4 = 0;
    CPad::ForIndex(0)->NewState.FaceButton4 = 255;
    Step(view);
    EXPECT_NEAR(Wrapped(view.desiredBeta - kPi / 2.0f), 0.0f, 1e-4f);
}

// ---- mode 37 ------------------------------------------------------------------------------------------

TEST_F(OnFootViews, TheOverheadViewRisesWithTheSpeedAndKeepsAboveARoof)
{
    struct Case
    {
        const char* what;
        float speed;  // of the ped, per time step
        bool roof;
        float height;  // above the ped, settled
    };
    const Case cases[] = {
        {"standing", 0.0f, false, 9.0f},
        {"walking", 0.03f, false, 11.5f},
        {"running", 0.1f, false, 13.5f},
        {"sprinting", 0.2f, false, 16.0f},
        // The slab's underside 8 above the ped's position: the camera stays 3 above it.
        {"under a roof", 0.0f, true, 11.0f},
    };
    const CVector ped = player.matrix.GetPosition();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CBuilding* roof = c.roof ? Build(kHighRoofModel) : nullptr;
        kit::CameraSetFarClipPlane(kitCamera, 2000.0f);
        player.moveSpeed = CVector(0.0f, c.speed, 0.0f);
        CCameraView& view = StartView(TopDownPed, &player);
        Step(view, 300);
        ExpectNear(view.source, CVector(ped.x, ped.y - 1.0f, ped.z + c.height), 1e-3f);
        ExpectNear(view.lookAt, ped + CVector(0.0f, 0.0f, 0.0f), 1e-3f);
        EXPECT_FLOAT_EQ(view.front.x, 0.0f);
        EXPECT_NEAR(view.up.y, 1.0f, 0.12f);
        EXPECT_FLOAT_EQ(NearClip(), 1.5f);
        EXPECT_FLOAT_EQ(FarClip(), 200.0f);
        if (roof)
            TakeDown(roof);
    }
    player.moveSpeed = CVector();
}

TEST_F(OnFootViews, AWallBesideThePedPushesTheOverheadViewAway)
{
    // 0.5 south of the ped: the pull-back toward 2.5 at 0.13 + 0.3 x 0.5.
    Build(kSouthWallModel);
    const CVector ped = player.matrix.GetPosition();
    CCameraView& view = StartView(TopDownPed, &player);
    Step(view);
    const float first = CCameraView::aimState.wallOffset[0];
    EXPECT_NEAR(first, 2.5f * 0.28f * (0.015f + 0.03f * 0.5f), 1e-5f);
    EXPECT_EQ(CCameraView::aimState.wallOffset[1], 0.0f);
    Step(view, 300);
    EXPECT_NEAR(view.source.y, ped.y - 1.0f + 2.5f, 1e-3f);
    EXPECT_NEAR(view.lookAt.y, view.source.y + 1.0f + 2.5f, 1e-3f);
}

}  // namespace
