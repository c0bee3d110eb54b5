// The fixed, orbit, scripted and debug views: the timed orbit's period, the pad orbit's distance,
// the fixed view's tilt and the ped it turns, the stored point's tilted front, the body-mounted
// roll, the heading view, the death view's rise and the debug views' flight. The views that need a
// world around them are in CameraViewWalls_test.cpp.
#include <gtest/gtest.h>

#include <cmath>

#include "camera/CameraFixture.h"

namespace {

using test::CameraWorld;
using test::ExpectNear;

constexpr float kPi = 3.1415927f;

class CameraFixedViews : public CameraWorld
{
protected:
    // The active view in the mode, held by a script so that the chooser keeps it there.
    CCameraView& HeldView(int16_t mode)
    {
        TheCamera.followsPlayer = 0;
        CCameraView& view = TheCamera.GetActiveView();
        view.mode = mode;
        return view;
    }
};

TEST_F(CameraFixedViews, TheTimedOrbitReturnsToTheSamePictureEvery4096Ms)
{
    PlayerOnFootAt(CVector(10.0f, 20.0f, 3.0f));
    CCameraView& view = HeldView(TimedOrbit);
    struct Case
    {
        uint32_t ms;
        CVector front;  // cos 0.7 times the turn's sine and cosine, then -sin 0.7
    };
    const float c = std::cos(0.7f);
    const float s = std::sin(0.7f);
    const Case cases[] = {
        {0, {0.0f, c, -s}},      {1024, {c, 0.0f, -s}},    {2048, {0.0f, -c, -s}},
        {4096, {0.0f, c, -s}},   {5120, {c, 0.0f, -s}},    {4096 * 100 + 2048, {0.0f, -c, -s}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.ms);
        FrameAt(k.ms);
        ExpectNear(view.front, k.front);
        ExpectNear(view.source, CVector(10.0f, 20.0f, 3.0f) - 4.0f * k.front + CVector(0.0f, 0.0f, 1.0f));
        EXPECT_FLOAT_EQ(view.fov, 70.0f);
    }
}

TEST_F(CameraFixedViews, ThePadOrbitGrowsFasterFarOutAndNeverComesCloserThan1Point5)
{
    PlayerOnFootAt(CVector());
    CCameraView& view = HeldView(PadOrbit);
    EXPECT_FLOAT_EQ(view.orbitDistance, 30.0f);  // after Init
    struct Case
    {
        float start;
        int16_t stickY;
        float expected;
    };
    const Case cases[] = {
        {30.0f, 127, 30.254f},    // 0.001 x 127 x (1 + 0.05 x 20)
        {10.0f, 127, 10.127f},    // at 10 the growth starts to speed up, from nothing
        {5.0f, 127, 5.127f},      // closer in, a plain 0.001 a step
        {5.0f, -128, 4.872f},
        {1.6f, -128, 1.5f},       // stops at 1.5
        {1.5f, -128, 1.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        view.orbitDistance = c.start;
        CPad::pads[0].NewState.LeftStickY = c.stickY;
        FrameAt(0);
        EXPECT_NEAR(view.orbitDistance, c.expected, 1e-4f);
        EXPECT_NEAR((view.source - CVector()).Magnitude(), c.expected, 1e-3f);
        EXPECT_NEAR(view.front.z, -std::sin(0.3f), 1e-5f);
    }

    // The stick's x turns it: 128 / 1280 of a radian a frame.
    view.front = CVector(0.0f, 1.0f, 0.0f);
    CPad::pads[0].NewState.LeftStickY = 0;
    CPad::pads[0].NewState.LeftStickX = 128;
    FrameAt(0);
    EXPECT_NEAR(std::atan2(view.front.x, view.front.y), 0.1f, 1e-5f);
}

TEST_F(CameraFixedViews, TheFixedViewLooksAtItsTargetAndItsUpOffsetTiltsTheHorizon)
{
    PlayerOnFootAt(CVector(0.0f, 10.0f, 0.0f));
    CCameraView& view = HeldView(FixedPoint);
    view.fixedSource = CVector(0.0f, 0.0f, 0.0f);

    FrameAt(0);
    ExpectNear(view.source, CVector());
    ExpectNear(view.front, CVector(0.0f, 1.0f, 0.0f));
    ExpectNear(view.up, CVector(0.0f, 0.0f, 1.0f));
    ExpectNear(view.lookAt, CVector(0.0f, 10.0f, 0.0f));
    EXPECT_FLOAT_EQ(view.fov, 70.0f);

    view.upOffset = CVector(0.3f, 0.0f, 0.0f);
    FrameAt(20);
    ExpectNear(view.front, CVector(0.0f, 1.0f, 0.0f));  // the front stays on the target
    const CVector tilted = CVector(0.3f, 0.0f, 1.0f) * (1.0f / std::sqrt(1.09f));
    ExpectNear(view.up, tilted);
    EXPECT_NEAR(DotProduct(view.up, view.front), 0.0f, 1e-5f);
    // The kit camera's right leans with it: the horizon is no longer level.
    EXPECT_GT(std::fabs(TheCamera.matrix.GetRight().z), 0.2f);

    // A fixed view the cinematic camera marks as its own takes its field of view.
    TheCamera.fixedViewActive = 1;
    TheCamera.fixedViewFov = 40.0f;
    view.Process();
    EXPECT_FLOAT_EQ(view.fov, 40.0f);
}

TEST_F(CameraFixedViews, TheFixedViewTurnsALockedPlayerTheWayItLooksUnderTheStandardControls)
{
    PlayerOnFootAt(CVector(10.0f, 0.0f, 0.0f));
    CFrontendMenu::SetMouseLook(true);
    CFrontendMenu::SetControlMethod(0);
    TheCamera.garageViewOn = 1;  // the fixed view locks its target while the garage view is on
    TheCamera.targetEntity = &player;
    CCameraView& view = TheCamera.GetActiveView();
    view.mode = FixedPoint;
    view.targetEntity = &player;
    view.fixedSource = CVector();

    struct Case
    {
        ePedState state;
        bool turned;
    };
    for (const Case c : {Case{PED_IDLE, true}, Case{PED_DRIVING, false}}) {
        SCOPED_TRACE(c.state);
        player.m_nPedState = c.state;
        player.m_fHeading = 1.0f;
        view.Process();
        // Looking along +x: atan2(-1, 0) = -pi/2.
        EXPECT_NEAR(player.m_fHeading, c.turned ? -kPi / 2.0f : 1.0f, 1e-5f);
        if (c.turned) {
            EXPECT_NEAR(player.matrix.GetForward().x, 1.0f, 1e-5f);
        }
    }
    CFrontendMenu::SetMouseLook(false);
}

TEST_F(CameraFixedViews, TheStoredPointTiltTurnsTheFrontNotTheUp)
{
    PlayerOnFootAt(CVector(0.0f, 10.0f, 0.0f));
    CCameraView& view = HeldView(FromStoredPoint);
    view.fixedSource = CVector(0.0f, 0.0f, 0.5f);
    view.targetHeightOffset = 0.5f;
    FrameAt(0);
    ExpectNear(view.lookAt, CVector(0.0f, 10.0f, 0.5f));
    ExpectNear(view.front, CVector(0.0f, 1.0f, 0.0f));

    view.upOffset = CVector(0.0f, -0.5f, 0.0f);
    FrameAt(20);
    const float n = std::sqrt(1.25f);
    ExpectNear(view.up, CVector(0.0f, -0.5f / n, 1.0f / n));
    ExpectNear(view.front, CVector(0.0f, 1.0f / n, 0.5f / n));  // the tilt lifts the front
    EXPECT_NEAR(DotProduct(view.up, view.front), 0.0f, 1e-5f);
}

TEST_F(CameraFixedViews, TheBodyMountedViewRidesTheTargetAndRollsSlowly)
{
    car.matrix.SetIdentity();
    car.matrix.GetPosition() = CVector(100.0f, 0.0f, 0.0f);
    PlayerDriving();
    TheCamera.targetEntity = &car;
    CCameraView& view = HeldView(BodyMounted);
    view.targetEntity = &car;

    struct Case
    {
        uint32_t ms;
        float roll;
    };
    for (const Case c : {Case{0, 0.4f}, Case{32768, 0.0f}, Case{65536, -0.4f}, Case{131072, 0.4f}}) {
        SCOPED_TRACE(c.ms);
        FrameAt(c.ms);
        ExpectNear(view.source, CVector(98.6f, -2.3f, 0.3f));
        ExpectNear(view.front, CVector(0.0f, 1.0f, 0.0f));
        // right = front x z = +x; up = cos r z + sin r x
        ExpectNear(view.up, CVector(std::sin(c.roll), 0.0f, std::cos(c.roll)), 2e-4f);
    }
}

TEST_F(CameraFixedViews, TheHeadingViewStandsBehindTheTargetAtItsStoredHeight)
{
    PlayerOnFootAt(CVector(5.0f, 5.0f, 0.0f));
    // Facing +y: heading pi/2 from +x.
    CCameraView& view = HeldView(HeadingFollow);
    view.storedHeight = 1.0f;
    FrameAt(0);
    ExpectNear(view.source, CVector(5.0f, 0.5f, 5.0f));
    ExpectNear(view.lookAt, CVector(5.0f, 5.0f, 0.0f));
    CVector expected = CVector(0.0f, 4.5f, -5.0f);
    expected.Normalise();
    ExpectNear(view.front, expected);
}

TEST_F(CameraFixedViews, TheDeathViewRisesAndRecedesAndCirclesAnOpenBody)
{
    PlayerOnFootAt(CVector());
    CCameraView& view = HeldView(DeadPed);
    view.source = CVector(4.0f, 0.0f, 1.0f);
    view.alpha = 0.2617994f;
    view.resetThisFrame = true;
    float lastAlpha = view.alpha;
    float lastDistance = 0.0f;
    for (int frame = 0; frame < 200; frame++) {
        FrameAt(frame * 20);
        const float d = view.source.Magnitude();
        EXPECT_GE(view.alpha, lastAlpha - 1e-6f);
        EXPECT_GE(d, lastDistance - 1e-4f);
        lastAlpha = view.alpha;
        lastDistance = d;
    }
    EXPECT_FALSE(view.resetThisFrame);
    EXPECT_GT(lastAlpha, 0.5f);
    EXPECT_GT(lastDistance, 5.0f);
    // Nothing around the body: the camera has swung round it.
    EXPECT_GT(std::fabs(view.beta), 0.1f);
    ExpectNear(view.lookAt, CVector());
}

TEST_F(CameraFixedViews, TheDebugViewsFlyOnPadOne)
{
    PlayerOnFootAt(CVector());
    CCameraView& view = HeldView(DebugFreeB);
    view.resetThisFrame = true;
    view.alpha = 0.0f;
    view.beta = 0.0f;
    FrameAt(0);
    ExpectNear(view.source, CVector(796.0f, -937.0f, 40.0f));

    // Mode 43 looks at its target when it has one: it got the camera's again.
    view.targetEntity = nullptr;
    TheCamera.targetEntity = nullptr;
    gPlayers[0].ped = nullptr;
    CPad::pads[1].NewState.FaceButton1 = 255;
    for (int frame = 1; frame <= 3; frame++)
        FrameAt(frame * 20);
    // 0.1, 0.2 and 0.3 along +y.
    ExpectNear(view.front, CVector(0.0f, 1.0f, 0.0f));
    ExpectNear(view.source, CVector(796.0f, -936.4f, 40.0f), 1e-3f);

    // Held within the map's band and above -450.
    view.source = CVector(5000.0f, -5000.0f, -1000.0f);
    CPad::pads[1].NewState.FaceButton1 = 0;
    FrameAt(100);
    ExpectNear(view.source, CVector(1800.0f, -1800.0f, -450.0f));

    // Mode 6 steers by the stick.
    view.mode = DebugFree;
    CPad::pads[1].NewState.LeftStickX = 19;
    FrameAt(120);
    EXPECT_NEAR(view.beta, 0.0261799f, 1e-6f);
    EXPECT_FLOAT_EQ(view.fov, 70.0f);
}

}  // namespace
