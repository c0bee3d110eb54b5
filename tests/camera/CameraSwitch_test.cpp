// Mode switches: their durations and phases, the two-phase blend from the old view to the new one,
// and the headings a switch presets beside a car.
#include <gtest/gtest.h>

#include <cmath>

#include "camera/CameraFixture.h"

namespace {

using test::CameraWorld;
using test::ExpectNear;

constexpr float kPi = 3.1415927f;
constexpr float kDegrees = kPi / 180.0f;

class CameraSwitch : public CameraWorld
{};

TEST_F(CameraSwitch, DurationAndPhasesFollowTheOldAndNewModes)
{
    struct Case
    {
        int16_t from, to;
        uint32_t duration;
        float first, second;
        bool orbit;
    };
    const Case cases[] = {
        {PedTowardPoint, PedAimView, 1800, 0.25f, 0.75f, true}, {PedFight, PedFollow, 750, 0.25f, 0.75f, false},
        {PedFollow, CarFollow, 950, 0.2f, 0.8f, false},  // foot to car
        {FixedPoint, PedFollow, 1350, 0.05f, 0.95f, false},     {FirstPersonWeapon1, BoatFollow, 1, 0.0f, 1.0f, false},
        {FirstPersonWeapon5, CarFollow, 1, 0.0f, 1.0f, false},  {InVehicle, CarFollow, 1350, 0.25f, 0.75f, false},
        {PedFollow, PedTowardPoint, 1350, 0.25f, 0.75f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
        TheCamera.Init();
        TheCamera.SetRenderCamera(kitCamera);
        TheCamera.GetActiveView().mode = c.from;
        CTimer::timeInMilliseconds = 5000;
        TheCamera.StartTransition(c.to);
        EXPECT_EQ(TheCamera.GetActiveView().mode, c.to);
        EXPECT_EQ(TheCamera.switching, 1);
        EXPECT_EQ(TheCamera.switchStartTime, 5000u);
        EXPECT_EQ(TheCamera.switchDuration, c.duration);
        EXPECT_FLOAT_EQ(TheCamera.switchFirstFraction, c.first);
        EXPECT_FLOAT_EQ(TheCamera.switchSecondFraction, c.second);
        EXPECT_EQ(TheCamera.orbitPlayerDuringSwitch, c.orbit ? 1 : 0);
    }
}

TEST_F(CameraSwitch, AScriptHoldingTheCameraSetsItsOwnTiming)
{
    TheCamera.followsPlayer = 0;
    TheCamera.scriptTimingPending = 1;
    TheCamera.scriptFirstFraction = 0.1f;
    TheCamera.scriptSecondFraction = 0.9f;
    TheCamera.scriptSwitchDuration = 400;
    TheCamera.GetActiveView().mode = PedFollow;
    TheCamera.StartTransition(CarFollow);
    EXPECT_EQ(TheCamera.switchDuration, 400u);
    EXPECT_FLOAT_EQ(TheCamera.switchFirstFraction, 0.1f);
    EXPECT_FLOAT_EQ(TheCamera.switchSecondFraction, 0.9f);

    TheCamera.followsPlayer = 1;  // while the camera follows the player the script timing waits
    TheCamera.StartTransition(CarFollow);
    EXPECT_EQ(TheCamera.switchDuration, 1350u);
}

// The default switch: for a quarter of its 1350 ms the old view's motion (one frame's rate at the
// start) slows to its last place; then a cosine blend carries the camera to the new view.
TEST_F(CameraSwitch, TheDefaultSwitchBlendsInTwoPhasesOver1350Milliseconds)
{
    const CVector oldSource(0.0f, -10.0f, 5.0f);
    const CVector newSource(10.0f, -10.0f, 5.0f);
    const CVector lookAt(0.0f, 0.0f, 0.0f);
    CCameraView& view = TheCamera.GetActiveView();
    view.mode = InVehicle;
    PlaceView(oldSource, lookAt);
    view.sourceDelta = CVector(1.0f, 0.0f, 0.0f);
    view.lookAtDelta = CVector();
    view.upDelta = CVector();
    view.fovDelta = 0.0f;
    view.headingDelta = 0.0f;

    CTimer::timeInMilliseconds = 1000;
    TheCamera.StartTransition(CarFollow);
    PlaceView(newSource, lookAt);  // where the new mode's routine puts the view

    struct Step
    {
        uint32_t elapsed;
        float x;  // of the camera position
        float tolerance;
    };
    const Step steps[] = {
        {0, 1.0f, 1e-5f},      // phase 1 starts one frame's rate on from the old view
        {337, 0.0f, 1e-4f},    // phase 1 ends at the old view's last place (337.5 ms)
        {338, 0.0f, 1e-4f},    // phase 2 starts there
        {844, 5.0f, 0.01f},    // half way through phase 2, half way between the views
        {1350, 10.0f, 1e-5f},  // the switch ends at the new view
        {1351, 10.0f, 0.0f},   // and the camera then takes the view as it is
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.elapsed);
        FrameAt(1000 + s.elapsed);
        EXPECT_NEAR(TheCamera.GetPosition().x, s.x, s.tolerance);
        EXPECT_FLOAT_EQ(TheCamera.GetPosition().y, -10.0f);
        EXPECT_FLOAT_EQ(TheCamera.GetPosition().z, 5.0f);
        // The camera looks at the look-at point all the way.
        CVector toLookAt = lookAt - TheCamera.GetPosition();
        toLookAt.Normalise();
        ExpectNear(TheCamera.matrix.GetForward(), toLookAt);
    }
    EXPECT_EQ(TheCamera.switching, 0);
}

TEST_F(CameraSwitch, FootToCarEndsItsFirstPhaseAtTheOldViewAfter190Milliseconds)
{
    const CVector oldSource(0.0f, -4.0f, 2.0f);
    CCameraView& view = TheCamera.GetActiveView();
    view.mode = PedFollow;
    PlaceView(oldSource, CVector(0.0f, 0.0f, 1.0f));
    view.sourceDelta = CVector(0.0f, 0.0f, 0.5f);
    TheCamera.targetEntity = &car;
    CTimer::timeInMilliseconds = 2000;
    TheCamera.StartTransition(CarFollow);
    ASSERT_EQ(TheCamera.switchDuration, 950u);
    PlaceView(CVector(0.0f, -8.0f, 3.0f), CVector(0.0f, 0.0f, 1.0f));

    FrameAt(2000);
    EXPECT_FLOAT_EQ(TheCamera.GetPosition().z, 2.5f);
    FrameAt(2190);
    ExpectNear(TheCamera.GetPosition(), oldSource);
    FrameAt(2950);
    ExpectNear(TheCamera.GetPosition(), CVector(0.0f, -8.0f, 3.0f));
}

TEST_F(CameraSwitch, OnFootSwitchesOrbitThePlayerAtAtLeast1Point6)
{
    PlayerOnFootAt(CVector(5.0f, 5.0f, 0.0f));
    CCameraView& view = TheCamera.GetActiveView();
    view.mode = PedFollow;
    PlaceView(CVector(5.5f, 5.0f, 1.0f), CVector(5.0f, 5.0f, 1.0f));
    view.sourceDelta = CVector();
    view.headingDelta = 0.0f;
    view.viewHeading = 0.0f;
    CTimer::timeInMilliseconds = 0;
    TheCamera.followsPlayer = 0;  // held, so the chooser leaves the switch running as it is
    TheCamera.StartTransition(PedTowardPoint);
    ASSERT_EQ(TheCamera.orbitPlayerDuringSwitch, 1);
    FrameAt(0);
    // The source stands off the player by the orbit's shortest distance, at the old heading.
    ExpectNear(TheCamera.GetPosition(), CVector(6.6f, 5.0f, 1.0f));
}

// Into the car follow view the camera starts beside the car on the side of the door the player
// uses; out of it, beside the car the player left.
TEST_F(CameraSwitch, SwitchesPresetTheHeadingBesideTheCarByTheDoor)
{
    struct Case
    {
        int16_t to;
        int16_t door;
        bool upsideDown;
        float oldFront;  // heading of the old view's front
        float expected;
    };
    const float carHeading = kPi / 2.0f;  // the car faces +y
    const Case cases[] = {
        {CarFollow, 15, false, kPi / 2.0f, carHeading - 57 * kDegrees},
        {CarFollow, 11, false, kPi / 2.0f, carHeading + 57 * kDegrees},
        {CarFollow, 11, true, kPi / 2.0f, carHeading - 57 * kDegrees},
        {CarFollow, 11, false, 3 * kPi / 2.0f, carHeading - 57 * kDegrees + kPi},
        {CarFollow, 15, false, 3 * kPi / 2.0f, carHeading + 57 * kDegrees + kPi},
        {PedFollow, 15, false, kPi / 2.0f, kPi + carHeading - 55 * kDegrees},
        {PedFollow, 11, false, kPi / 2.0f, kPi + carHeading + 95 * kDegrees},
        {PedFollow, 15, true, kPi / 2.0f, kPi + carHeading + 95 * kDegrees},
        {PedFollow, 11, false, 3 * kPi / 2.0f, carHeading - 95 * kDegrees},
        {PedFollow, 15, false, 3 * kPi / 2.0f, carHeading + 55 * kDegrees},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "to " << c.to << " door " << c.door << " upside down " << c.upsideDown
                                        << " front " << c.oldFront);
        TheCamera.Init();
        TheCamera.SetRenderCamera(kitCamera);
        car.matrix.SetIdentity();
        if (c.upsideDown)
            car.matrix.GetUp() = CVector(0.0f, 0.0f, -1.0f);
        PlayerOnFootAt(CVector());
        player.m_nVehicleDoor = c.door;
        player.m_pVehicle = &car;
        TheCamera.targetEntity = &car;
        CCameraView& view = TheCamera.GetActiveView();
        view.mode = c.to == CarFollow ? PedFollow : CarFollow;
        view.front = CVector(std::cos(c.oldFront), std::sin(c.oldFront), 0.0f);
        TheCamera.StartTransition(c.to);
        EXPECT_EQ(TheCamera.headingPreset, 1);
        EXPECT_NEAR(view.resetBeta, c.expected, 1e-5f);
    }
}

TEST_F(CameraSwitch, LeavingAWeaponViewTurnsThePedWhereTheViewLooked)
{
    PlayerOnFootAt(CVector());
    CCameraView& view = TheCamera.GetActiveView();
    view.mode = SniperAim;
    view.targetEntity = &player;
    view.front = CVector(-1.0f, 0.0f, 0.0f);  // heading pi
    TheCamera.StartTransition(PedFollow);
    EXPECT_FLOAT_EQ(player.m_fHeading, kPi / 2.0f);
    EXPECT_FLOAT_EQ(player.m_fWantedHeading, kPi / 2.0f);
}

}  // namespace
