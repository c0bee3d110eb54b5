// The first-person views from the ped's head: the quadratic stick response slowed by the zoom, the
// pitch limits, the ped turned with the view, the sniper's held and wheel zoom with its tint, the
// near clip in front of a wall, the weapon views' eye, and targets the head views cannot look from.
#include <gtest/gtest.h>

#include <cmath>

#include "camera/Camera.h"
#include "camera/ViewWorld.h"
#include "core/InputBindings.h"
#include "core/Pad.h"
#include "core/Timer.h"

namespace {


constexpr float kPi = 3.1415927f;
constexpr int32_t kWallModel = 721;  // across +y at y 2..2.5 from the player, tall and wide
constexpr int32_t kCarModel = 722;

class FirstPersonViews : public test::ViewWorld
{
protected:
    void SetUp() override
    {
        ViewWorld::SetUp();
        if (HasFatalFailure())
            return;
        DeclareWalls(kWallModel, {{CVector(-10.0f, 2.0f, 0.0f), CVector(10.0f, 2.5f, 10.0f)}});
        GivePlayerAHead();
    }

    static CPadState& Pad0() { return CPad::ForIndex(0)->NewState; }

    // The eye the head views start from on their reset frame: 0.1 above the head, 0.19 behind it.
    CVector Eye() const
    {
        const float back = kPi / 2.0f + player.m_fHeading;
        return player.matrix.GetPosition() + CVector(0.0f, 0.0f, kHeadHeight + 0.1f) -
               0.19f * CVector(std::cos(back), std::sin(back), 0.0f);
    }
};

// ---- the turn input -----------------------------------------------------------------------------------

TEST_F(FirstPersonViews, TheStickTurnsTheHeadViewByTheSquareOfItsDeflectionSlowerWhenZoomedIn)
{
    struct Case
    {
        int16_t mode;
        float fov;
        int16_t stick;
        float timeStep;
        float turn;  // of beta in one frame
    };
    // Full deflection (128) at fov 70: 0.0571429 x 0.875 x 1.28^2 per time step; left is positive.
    const float full = 0.0571429f * 0.875f * 1.28f * 1.28f;
    const Case cases[] = {
        {HeadAim, 70.0f, -128, 1.0f, full},
        {HeadAim, 70.0f, -64, 1.0f, full / 4.0f},
        {HeadAim, 70.0f, 64, 1.0f, -full / 4.0f},
        {SniperAim, 35.0f, -64, 1.0f, full / 8.0f},
        {HeadAimB, 70.0f, -128, 2.0f, 2.0f * full},
        {HeadAimC, 70.0f, -128, 1.0f, full},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " stick " << c.stick << " fov " << c.fov);
        CCameraView& view = StartView(c.mode, &player);
        view.fov = c.fov;
        Step(view);
        const float before = view.beta;
        Pad0().LeftStickX = c.stick;
        CTimer::timeStep = c.timeStep;
        Step(view);
        EXPECT_NEAR(view.beta - before, c.turn, 1e-4f);
        Pad0().LeftStickX = 0;
        CTimer::timeStep = 1.0f;
    }
}

TEST_F(FirstPersonViews, TheHeadViewPitchStopsAt60DegreesUpAnd89Point5Down)
{
    struct Case
    {
        int16_t stick;  // held up (negative) or down for many frames
        float pitch;
    };
    const Case cases[] = {{128, 1.0471976f}, {-128, -1.5620697f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stick);
        CCameraView& view = StartView(HeadAim, &player);
        Pad0().LeftStickY = c.stick;
        Step(view, 60);
        EXPECT_FLOAT_EQ(view.alpha, c.pitch);
        EXPECT_NEAR(std::asin(view.front.z), c.pitch, 1e-3f);
        Pad0().LeftStickY = 0;
    }
}

TEST_F(FirstPersonViews, TheMouseTurnsTheViewAndThePedTurnsWithIt)
{
    CCameraView& view = StartView(HeadAim, &player);
    Step(view);
    // At rest the view looks where the ped faces (+y) from just behind its head.
    test::ExpectNear(view.source, Eye(), 1e-4f);
    test::ExpectNear(view.front, CVector(0.0f, 1.0f, 0.0f), 1e-4f);

    // 20 units right at the default scale: -3 x 20 x 0.0025 x 0.875 = -0.13125.
    CPad::mouseNew.X = 20.0f;
    Step(view);
    CPad::mouseNew.X = 0.0f;
    EXPECT_NEAR(view.beta, kPi / 2.0f - 0.13125f, 1e-4f);
    EXPECT_NEAR(player.m_fHeading, -0.13125f, 1e-4f);
    EXPECT_FLOAT_EQ(player.m_fWantedHeading, player.m_fHeading);
    EXPECT_NEAR(view.front.x, std::sin(0.13125f), 1e-4f);
    // The eye stays where the reset put it, behind the head along the heading of that frame.
    test::ExpectNear(view.source, player.matrix.GetPosition() + CVector(0.0f, -0.19f, kHeadHeight + 0.1f), 1e-4f);
}

// ---- the sniper's zoom --------------------------------------------------------------------------------

TEST_F(FirstPersonViews, HoldingAZoomButtonScalesTheFovEachTimeStepWithin15And70)
{
    struct Case
    {
        float startFov;
        bool zoomIn;  // else zoom out
        int frames;
        float fov;
    };
    const Case cases[] = {
        {70.0f, true, 50, 70.0f / std::pow(1.0255f, 50.0f)},  // one second: about 3.5 times narrower
        {70.0f, true, 100, 15.0f},                            // the floor
        {20.0f, false, 10, 20.0f * std::pow(1.0255f, 10.0f)},
        {60.0f, false, 50, 70.0f},  // the ceiling
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.startFov << (c.zoomIn ? " in " : " out ") << c.frames);
        CCameraView& view = StartView(SniperAim, &player);
        view.fov = c.startFov;
        (c.zoomIn ? Pad0().FaceButton1 : Pad0().FaceButton3) = 255;
        Step(view, c.frames);
        EXPECT_NEAR(view.fov, c.fov, 1e-3f);
        EXPECT_EQ(view.fovRate, 0.0f);
        Pad0().FaceButton1 = Pad0().FaceButton3 = 0;
    }
    // The zoomed view is tinted green.
    EXPECT_EQ(TheCamera.blurRed, 180);
    EXPECT_EQ(TheCamera.blurGreen, 255);
    EXPECT_EQ(TheCamera.blurBlue, 180);
    EXPECT_EQ(TheCamera.blurAlpha, 120);
    EXPECT_EQ(TheCamera.blurType, 1);
}

TEST_F(FirstPersonViews, OneWheelClickSetsAGoalTenDegreesAwayThatTheFovReachesSmoothly)
{
    // The wheel bound to zoom in: a turn of it presses the zoom-in button for that frame.
    CInputBindings::SetMouseBinding(PED_SNIPER_ZOOM_IN, 4);
    CCameraView& view = StartView(SniperAim, &player);
    view.fov = 50.0f;
    Step(view);
    CPad::mouseNew.WheelUp = 1;
    Pad0().FaceButton1 = 255;
    Step(view);
    CPad::mouseNew.WheelUp = 0;
    Pad0().FaceButton1 = 0;
    EXPECT_FLOAT_EQ(CCameraView::aimState.zoomGoal, 40.0f);
    EXPECT_FLOAT_EQ(view.fov, 50.0f);  // the click itself does not move the fov

    float previous = view.fov;
    bool everFaster = false;
    for (int i = 0; i < 100 && view.fov > 40.5f; i++) {
        Step(view);
        EXPECT_LE(view.fov, previous);
        everFaster = everFaster || previous - view.fov > 0.5f;
        previous = view.fov;
    }
    EXPECT_TRUE(everFaster);
    EXPECT_LE(view.fov, 40.5f);
    EXPECT_GT(view.fov, 39.5f);
    // Within 0.5 of the goal the movement stops.
    Step(view);
    const float settled = view.fov;
    EXPECT_EQ(view.fovRate, 0.0f);
    Step(view, 5);
    EXPECT_FLOAT_EQ(view.fov, settled);
}

TEST_F(FirstPersonViews, WithoutTheWheelBoundAZoomButtonHeldDuringATurnOfItZoomsAsHeld)
{
    CCameraView& view = StartView(SniperAim, &player);
    view.fov = 50.0f;
    Step(view);
    CPad::mouseNew.WheelUp = 1;
    Pad0().FaceButton1 = 255;
    Step(view);
    EXPECT_NEAR(view.fov, 50.0f / 1.0255f, 1e-4f);
    EXPECT_FLOAT_EQ(CCameraView::aimState.zoomGoal, view.fov);
}

// ---- walls --------------------------------------------------------------------------------------------

TEST_F(FirstPersonViews, AWallWithinThreeUnitsBringsTheNearClipInOnCheckFramesUntilTheLinesAreClear)
{
    for (const int16_t mode : {HeadAim, HeadAimB, SniperAim}) {
        SCOPED_TRACE(mode);
        kit::CameraSetNearClipPlane(kitCamera, 0.9f);
        CBuilding* wall = Build(kWallModel);
        CCameraView& view = StartView(mode, &player);
        view.checkPeriod = 3;
        Step(view);  // the reset frame is a check frame
        EXPECT_FLOAT_EQ(NearClip(), 0.4f);
        // Kept on the frames between checks, also with the wall gone.
        TakeDown(wall);
        kit::CameraSetNearClipPlane(kitCamera, 0.9f);
        Step(view);
        EXPECT_FLOAT_EQ(NearClip(), 0.4f);
        // Turned away until a check finds the three lines clear.
        kit::CameraSetNearClipPlane(kitCamera, 0.9f);
        Step(view, 3);
        kit::CameraSetNearClipPlane(kitCamera, 0.9f);
        Step(view);
        EXPECT_FLOAT_EQ(NearClip(), 0.9f);
    }
}

// ---- the weapon views ---------------------------------------------------------------------------------

TEST_F(FirstPersonViews, TheWeaponViewsLookFromAboveThePedAndTurnItsMatrix)
{
    struct Case
    {
        int16_t mode;
        bool cameraOption;
        CVector source;  // after the reset frame, the ped at (0, 0, 1) facing +y
    };
    // Without the option the eye stands 0.59 above the ped while the head has not moved; with it,
    // the ped's matrix carries the head point; both 0.4 along the view.
    const Case cases[] = {
        {FirstPersonWeapon1, false, CVector(0.0f, 0.4f, 1.59f)},
        {FirstPersonWeapon3, false, CVector(0.0f, 0.4f, 1.59f)},
        {FirstPersonWeapon5, true, CVector(0.0f, 0.4f, 1.0f + kHeadHeight)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        player.matrix.SetTranslate(0.0f, 0.0f, 1.0f);
        player.m_fHeading = 0.0f;
        TheCamera.cameraOption = c.cameraOption ? 1 : 0;
        TheCamera.weaponViewFraction = 0.85f;
        kit::CameraSetNearClipPlane(kitCamera, 0.9f);
        CCameraView& view = StartView(c.mode, &player);
        view.fov = 40.0f;
        Step(view);
        test::ExpectNear(view.source, c.source, 1e-4f);
        EXPECT_FLOAT_EQ(NearClip(), 0.05f);
        EXPECT_FLOAT_EQ(view.fov, c.mode == FirstPersonWeapon1 ? 40.0f : 70.0f);

        // The look-around stick turns the view and the ped's matrix with it.
        CPad::ForIndex(0)->NewState.RightStickX = 128;
        Step(view);
        CPad::ForIndex(0)->NewState.RightStickX = 0;
        EXPECT_GT(view.front.x, 0.0f);
        EXPECT_NEAR(player.m_fHeading, std::atan2(-view.front.x, view.front.y), 1e-5f);
        test::ExpectNear(player.matrix.GetForward(), Unit(CVector(view.front.x, view.front.y, 0.0f)), 1e-4f);
    }
    TheCamera.cameraOption = 0;
}

// ---- what the head views cannot look from -------------------------------------------------------------

TEST_F(FirstPersonViews, AVehicleOrAPedWithoutAHeadLeavesTheHeadViewsWhereTheyAre)
{
    CVehicle car{VEHICLE_CREATION_MISSION};
    kit::Clump* clump = kit::ClumpCreate();
    kit::ClumpSetFrame(clump, kit::FrameCreate());
    car.AttachRenderObject(reinterpret_cast<kit::Object*>(clump));
    car.matrix.SetTranslate(5.0f, 5.0f, 1.0f);
    // A ped with a clump but no head bone.
    CPlayerPed headless;
    kit::Clump* bare = kit::ClumpCreate();
    kit::ClumpSetFrame(bare, kit::FrameCreate());
    headless.AttachRenderObject(reinterpret_cast<kit::Object*>(bare));
    headless.matrix.SetTranslate(-5.0f, 0.0f, 1.0f);

    struct Case
    {
        int16_t mode;
        CEntity* target;
    };
    const Case cases[] = {
        {HeadAim, &car},     {HeadAimB, &car},      {HeadAimC, &car},           {SniperAim, &car},
        {HeadAim, &headless}, {SniperAim, &headless}, {FirstPersonWeapon2, &car}, {InVehicle, &headless},
    };
    const CVector start(1.0f, 2.0f, 3.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        CCameraView& view = StartView(c.mode, c.target, start);
        view.front = CVector(1.0f, 0.0f, 0.0f);
        Step(view);
        test::ExpectNear(view.source, start, 0.0f);
        test::ExpectNear(view.front, CVector(1.0f, 0.0f, 0.0f), 0.0f);
        EXPECT_FALSE(view.resetThisFrame);
        EXPECT_FLOAT_EQ(car.matrix.GetPosition().x, 5.0f);
        test::ExpectNear(car.matrix.GetForward(), CVector(0.0f, 1.0f, 0.0f), 0.0f);
    }
}

}  // namespace
