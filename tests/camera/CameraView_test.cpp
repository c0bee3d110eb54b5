// The camera view record: the shared smoothing, the per-frame work every mode shares (check frames,
// the target vehicle's speed ratio, the frame deltas), the look overrides and the near-clip pull-in.
#include <gtest/gtest.h>

#include <cmath>

#include "camera/CameraFixture.h"
#include "frontend/FrontendMenu.h"

namespace {

using test::CameraWorld;
using test::ExpectNear;

constexpr float kPi = 3.1415927f;

TEST(SmoothApproach, TheRateAcceleratesTowardTheWantedRateAndNeverPassesIt)
{
    struct Case
    {
        float timeStep;
        float target, value, rate;
        bool isAngle;
        float value2, rate2;  // after one call with gain 0.1, acceleration 0.25
    };
    const Case cases[] = {
        {1.0f, 10.0f, 0.0f, 0.0f, false, 0.25f, 0.25f},
        {12.0f, 10.0f, 0.0f, 0.0f, false, 10.0f, 1.0f},  // the rate stops at 1; ten steps of it
        {1.0f, 0.0f, 10.0f, 0.0f, false, 9.75f, -0.25f},
        {1.0f, 10.0f, 0.0f, 2.0f, false, 1.0f, 1.0f},      // a rate above the wanted one drops to it
        {1.0f, 10.0f, 0.0f, 0.9f, false, 0.925f, 0.925f},  // 0.9 + 0.25 x 0.1
        {1.0f, -3.0f, 3.0f, 0.0f, true, 3.0f + 0.25f * 0.1f * (2 * kPi - 6.0f), 0.25f * 0.1f * (2 * kPi - 6.0f)},
    };
    const float oldStep = CTimer::timeStep;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "step " << c.timeStep << " from " << c.value << " to " << c.target);
        CTimer::timeStep = c.timeStep;
        float value = c.value;
        float rate = c.rate;
        SmoothApproach(c.target, value, rate, 0.1f, 0.25f, c.isAngle);
        EXPECT_NEAR(value, c.value2, 1e-5f);
        EXPECT_NEAR(rate, c.rate2, 1e-5f);
    }
    CTimer::timeStep = oldStep;
}

TEST(WrapAnglePi, BringsAnglesIntoMinusPiIncludedToPiExcluded)
{
    const float cases[][2] = {{0.0f, 0.0f},
                              {kPi, -kPi},
                              {-kPi, -kPi},
                              {9.5f, 9.5f - 4 * kPi},
                              {7.0f, 7.0f - 2 * kPi},
                              {-7.0f, -7.0f + 2 * kPi},
                              {20.0f, 20.0f - 6 * kPi}};
    for (const auto& c : cases) {
        float angle = c[0];
        WrapAnglePi(angle);
        EXPECT_NEAR(angle, c[1], 1e-5f) << c[0];
    }
    float infinite = INFINITY;
    WrapAnglePi(infinite);  // no number of turns helps: it is left as it is
    EXPECT_EQ(infinite, INFINITY);
}

class CameraViewRecord : public CameraWorld
{};

TEST_F(CameraViewRecord, EveryNinthFrameIsACheckFrame)
{
    CCameraView& view = TheCamera.GetActiveView();
    for (int frame = 1; frame <= 20; ++frame) {
        view.Process();
        EXPECT_EQ(view.isCheckFrame, frame == 1 || frame == 10 || frame == 19) << frame;
    }
}

// The speed ratio takes the forward and move speed products apart: a car going at an angle to the
// axes counts less than its forward speed; reversing counts at most -0.5.
TEST_F(CameraViewRecord, TheTargetVehiclesSpeedRatio)
{
    struct Case
    {
        CVector forward, speed;
        float ratio;
    };
    const float h = std::sqrt(0.5f);
    const Case cases[] = {
        {{0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, 0.0f},
        {{0.0f, 1.0f, 0.0f}, {0.0f, 0.45f, 0.0f}, 0.5f},
        {{0.0f, 1.0f, 0.0f}, {0.0f, 2.0f, 0.0f}, 1.0f},
        {{0.0f, 1.0f, 0.0f}, {0.0f, -0.45f, 0.0f}, -0.25f},
        {{0.0f, 1.0f, 0.0f}, {0.0f, -3.0f, 0.0f}, -0.5f},
        {{h, h, 0.0f}, {0.45f, 0.45f, 0.0f}, std::sqrt(2.0f) * 0.45f * h * 1.1111112f},
    };
    CCameraView& view = TheCamera.GetActiveView();
    view.mode = CarFollow;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.speed.x << ", " << c.speed.y);
        car.matrix.GetForward() = c.forward;
        car.moveSpeed = c.speed;
        view.targetEntity = &car;
        view.smoothedSpeedRatio = 0.0f;
        view.Process();
        EXPECT_NEAR(view.smoothedSpeedRatio, 0.105f * c.ratio, 1e-6f);
    }
    view.targetEntity = &player;  // anything but a vehicle has none
    view.Process();
    EXPECT_EQ(view.smoothedSpeedRatio, 0.0f);
}

TEST_F(CameraViewRecord, ChangingTheLookButtonIsAJumpCutAndHoldingItIsNot)
{
    PlayerDriving();
    car.matrix.SetIdentity();
    CCameraView& view = TheCamera.GetActiveView();
    view.mode = CarFollow;
    view.maxDistance = 8.0f;
    PlaceView(CVector(0.0f, -8.0f, 2.0f), CVector());
    CPadState& pad = CPad::pads[0].NewState;
    struct Step
    {
        bool left, right;
        int32_t direction;
        bool jumpCut;
    };
    const Step steps[] = {
        {true, false, LOOK_LEFT, true},    {false, true, LOOK_RIGHT, true},  {false, true, LOOK_RIGHT, false},
        {true, true, LOOK_BEHIND, true},   {true, true, LOOK_BEHIND, false}, {false, false, LOOK_AHEAD, true},
        {false, false, LOOK_AHEAD, false},
    };
    int frame = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(frame);
        pad.LeftShoulder2 = s.left ? 255 : 0;
        pad.RightShoulder2 = s.right ? 255 : 0;
        FrameAt(frame++ * 33);
        EXPECT_EQ(view.lookDirection, s.direction);
        EXPECT_EQ(TheCamera.jumpCut, s.jumpCut ? 1 : 0);
    }
}

// Looking aside in a follow view puts the camera beside the car at the view's longest distance; the
// frame then hands the view back its own place and turns the camera heading round.
TEST_F(CameraViewRecord, LookingAsideFromTheCarFollowView)
{
    PlayerDriving();
    car.matrix.SetIdentity();
    car.matrix.GetPosition() = CVector(10.0f, 10.0f, 0.0f);
    CCameraView& view = TheCamera.GetActiveView();
    view.mode = CarFollow;
    view.maxDistance = 6.0f;
    view.beta = kPi / 2.0f;  // seen from the car's heading: the camera is not in front of it
    PlaceView(CVector(10.0f, 4.0f, 2.0f), CVector(10.0f, 10.0f, 0.0f));
    CPad::pads[0].NewState.RightShoulder2 = 255;  // look right
    FrameAt(0);
    EXPECT_TRUE(view.lookingRight);
    ExpectNear(TheCamera.GetPosition(), CVector(4.0f, 10.0f, 2.0f));  // h = pi/2 + pi/2: the -x side
    ExpectNear(view.source, CVector(10.0f, 4.0f, 2.0f));              // handed back
    EXPECT_NEAR(TheCamera.matrix.GetForward().z, -0.9f / std::sqrt(36.0f + 0.81f), 1e-5f);  // raised by 1.1

    CPad::pads[0].NewState.RightShoulder2 = 0;
    CPad::pads[0].NewState.LeftShoulder2 = 255;
    CPad::pads[0].NewState.RightShoulder2 = 255;  // both: look behind, from behind the car
    FrameAt(33);
    EXPECT_FALSE(view.lookBehindFromFront);
    ExpectNear(TheCamera.GetPosition(), CVector(10.0f, 16.0f, 2.0f));
}

TEST_F(CameraViewRecord, LookingBehindOnFootStandsOffThePedBy4Point5)
{
    PlayerOnFootAt(CVector(0.0f, 0.0f, 1.0f));
    CCameraView& view = TheCamera.GetActiveView();
    view.mode = PedFollow;
    PlaceView(CVector(0.0f, -3.0f, 2.0f), CVector(0.0f, 0.0f, 1.0f));
    CPad::pads[0].NewState.RightStickPress = 255;
    FrameAt(0);
    EXPECT_EQ(view.lookDirection, LOOK_BEHIND);
    ExpectNear(TheCamera.GetPosition(), CVector(0.0f, 4.5f, 2.15f));
    EXPECT_EQ(TheCamera.jumpCut, 1);
}

TEST_F(CameraViewRecord, LookingBehindInTheCarTurnsTheFrontRound)
{
    PlayerDriving();
    car.matrix.SetIdentity();
    CCameraView& view = TheCamera.GetActiveView();
    view.mode = InVehicle;
    TheCamera.carZoomLevel = 0.0f;  // the zoom level of the in-vehicle view, which the chooser keeps
    PlaceView(CVector(0.0f, 0.5f, 1.0f), CVector(0.0f, 10.0f, 1.0f));
    CPad::pads[0].NewState.LeftShoulder2 = 255;
    CPad::pads[0].NewState.RightShoulder2 = 255;
    FrameAt(0);
    ExpectNear(TheCamera.matrix.GetForward(), CVector(0.0f, -1.0f, 0.0f));
    ExpectNear(TheCamera.GetPosition(), CVector(0.0f, 0.75f, 1.0f));  // a quarter unit on
    ExpectNear(view.source, CVector(0.0f, 0.5f, 1.0f));               // the unturned source is put back
    EXPECT_FLOAT_EQ(frustumNearClip, 0.25f);
}

TEST_F(CameraViewRecord, AStraightDownFrontKeepsADefinedUp)
{
    CCameraView view;
    view.front = CVector(0.0f, 0.0f, -3.0f);
    view.ResetUpVector();
    EXPECT_FLOAT_EQ(view.front.x, 0.0001f);
    EXPECT_FLOAT_EQ(view.front.y, 0.0001f);
    EXPECT_GT(view.up.Magnitude(), 0.99f);
    EXPECT_NEAR(DotProduct(view.up, view.front), 0.0f, 1e-4f);

    view.front = CVector(3.0f, 0.0f, 4.0f);
    view.ResetUpVector();
    ExpectNear(view.front, CVector(0.6f, 0.0f, 0.8f));
    ExpectNear(view.up, CVector(-0.8f, 0.0f, 0.6f));
}

TEST_F(CameraViewRecord, AJumpCutRestartsTheFrameDeltasButNotTheAngles)
{
    CCameraView& view = TheCamera.GetActiveView();
    view.StoreFrameDeltas(CVector(0, 0, 0), CVector(0, 1, 0), CVector(0, 0, 1), 0.1f, 0.2f, 70.0f);
    view.StoreFrameDeltas(CVector(1, 0, 0), CVector(0, 2, 0), CVector(0, 0, 1), 0.2f, 0.2f - 6.0f, 60.0f);
    ExpectNear(view.sourceDelta, CVector(1, 0, 0));
    ExpectNear(view.lookAtDelta, CVector(0, 1, 0));
    EXPECT_FLOAT_EQ(view.fovDelta, -10.0f);
    EXPECT_NEAR(view.headingDelta, 2 * kPi - 6.0f, 1e-5f);  // brought into -pi..pi
    EXPECT_NEAR(view.elevationDelta, 0.1f, 1e-6f);

    TheCamera.jumpCut = 1;
    view.StoreFrameDeltas(CVector(5, 0, 0), CVector(0, 9, 0), CVector(0, 0, 1), 0.5f, 0.2f - 6.0f, 60.0f);
    ExpectNear(view.sourceDelta, CVector());
    ExpectNear(view.lookAtDelta, CVector());
    EXPECT_NEAR(view.elevationDelta, 0.3f, 1e-6f);
}

TEST_F(CameraViewRecord, ANearPedInFrontPullsTheNearClipIn)
{
    PlayerOnFootAt(CVector());
    CPlayerPed other;
    player.m_apNearbyPeds[0] = nullptr;
    player.m_apNearbyPeds[1] = &other;
    TheCamera.gamePosition = CVector();
    TheCamera.matrix.SetIdentity();  // looking along +y
    struct Case
    {
        CVector at;
        ePedState state;
        float nearClip;
    };
    const Case cases[] = {
        {{0.0f, 1.0f, 0.0f}, PED_IDLE, 0.65f}, {{0.0f, 0.2f, 0.0f}, PED_IDLE, 0.05f},
        {{0.0f, 1.3f, 0.0f}, PED_IDLE, 0.9f},   // too far away
        {{0.0f, -1.0f, 0.0f}, PED_IDLE, 0.9f},  // behind the camera
        {{0.0f, 1.0f, 0.0f}, PED_DEAD, 0.9f},   // the dead are skipped
    };
    CCameraView& view = TheCamera.GetActiveView();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.at.y << " state " << c.state);
        other.matrix.GetPosition() = c.at;
        other.m_nPedState = c.state;
        TheCamera.SetKitNearClip(0.9f);
        view.AdjustNearClipForNearPed();
        EXPECT_NEAR(kit::CameraGetNearClipPlane(kitCamera), c.nearClip, 1e-5f);
    }
}

TEST_F(CameraViewRecord, TargetQueries)
{
    PlayerOnFootAt(CVector());
    CCameraView& view = TheCamera.GetActiveView();
    view.targetEntity = &player;
    EXPECT_EQ(view.GetTargetPedWeaponType(), 0);
    player.m_nCurrentWeaponSlot = 4;
    player.m_aWeapons[4].type = 4;
    EXPECT_EQ(view.GetTargetPedWeaponType(), 4);
    view.targetEntity = &car;
    EXPECT_EQ(view.GetTargetPedWeaponType(), 0);

    // In water: a ped only while it does not stand on ground.
    EXPECT_FALSE(view.IsTargetInWater());
    car.physicalFlags.isInWater = true;
    EXPECT_TRUE(view.IsTargetInWater());
    view.targetEntity = &player;
    player.physicalFlags.isInWater = true;
    EXPECT_TRUE(view.IsTargetInWater());
    player.m_aPedFlags[0] |= 1;
    EXPECT_FALSE(view.IsTargetInWater());
    view.targetEntity = nullptr;
    EXPECT_FALSE(view.IsTargetInWater());

    // Locked on the target: the on-foot view with mouse look, or the garage view on the player ped.
    view.mode = PedFollow;
    EXPECT_FALSE(view.IsTargetLocked());
    CFrontendMenu::SetMouseLook(true);
    EXPECT_TRUE(view.IsTargetLocked());
    view.mode = FixedPoint;
    view.targetEntity = &player;
    EXPECT_FALSE(view.IsTargetLocked());
    TheCamera.garageViewOn = 1;
    EXPECT_TRUE(view.IsTargetLocked());
    player.m_nPedState = PED_DRIVING;
    EXPECT_FALSE(view.IsTargetLocked());
    CFrontendMenu::SetMouseLook(false);
}

}  // namespace
