// The view chooser: the zoom buttons' levels and the modes they give, the cut-or-switch rules, the
// script's hold on the camera, looking around on foot with the player's ped hidden, and the death
// view. The arrest fallback is in CameraViewWalls_test.cpp.
#include <gtest/gtest.h>

#include "camera/CameraFixture.h"
#include "frontend/FrontendMenu.h"
#include "gameplay/Garages.h"

namespace {

using test::CameraWorld;
using test::ExpectNear;

class CameraChooser : public CameraWorld
{
protected:
    void SetUp() override
    {
        CameraWorld::SetUp();
        Restart();
    }

    // The pads, the menu, the camera and the player as at the start of a case.
    void Restart()
    {
        test::ResetPadsAndWhatTheyRead();
        TheCamera.SetRenderCamera(kitCamera);
        CPad::pads[0].Mode = 1;  // the change-view buttons are the pad's up and down
        car.matrix.SetIdentity();
    }

    // One frame with the first (lowering) or second (raising) change-view button going down.
    static void PressAndFrame(bool first, bool second, uint32_t ms)
    {
        CPad& pad = CPad::pads[0];
        pad.OldState = CPadState();
        pad.NewState.DPadUp = first ? 255 : 0;
        pad.NewState.DPadDown = second ? 255 : 0;
        FrameAt(ms);
        pad.OldState = pad.NewState;
    }

    void InCar()
    {
        PlayerOnFootAt(CVector());
        PlayerDriving();
        TheCamera.targetEntity = &car;
        TheCamera.GetActiveView().targetEntity = &car;
    }
};

TEST_F(CameraChooser, TheChangeViewButtonsStepTheCarZoomAndWrap)
{
    struct Case
    {
        float level;
        bool first, second;
        float expectedLevel;
        int16_t expectedMode;
    };
    const Case cases[] = {
        {0.0f, true, false, 5.0f, BodyMounted},     // from the in-car view to the cinematic shots (the
                                                    // first rides on the car)
        {5.0f, false, true, 0.0f, InVehicle},       // and back
        {2.0f, true, false, 1.0f, CarFollow},
        {1.0f, true, false, 0.0f, InVehicle},
        {3.0f, false, true, 4.0f, TopDownVehicle},
        {4.0f, false, true, 5.0f, BodyMounted},
        {2.0f, false, false, 2.0f, CarFollow},
    };
    const float targets[] = {0.0f, 0.05f, 1.9f, 3.9f, 1.0f};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.level << (c.first ? " first" : "") << (c.second ? " second" : ""));
        Restart();
        InCar();
        TheCamera.GetActiveView().mode = CarFollow;
        TheCamera.carZoomLevel = c.level;
        PressAndFrame(c.first, c.second, 100);
        EXPECT_FLOAT_EQ(TheCamera.carZoomLevel, c.expectedLevel);
        EXPECT_EQ(TheCamera.GetActiveView().mode, c.expectedMode);
        if (c.expectedLevel < 5.0f) {
            EXPECT_FLOAT_EQ(TheCamera.carZoomTarget, targets[static_cast<int>(c.expectedLevel)]);
        }
        EXPECT_EQ(TheCamera.cinematicVehicleWanted, c.expectedLevel == 5.0f ? 1 : 0);
        // The in-car view and the view from above are cut to.
        EXPECT_EQ(TheCamera.switching, 0);
    }
}

TEST_F(CameraChooser, TheOnFootZoomTogglesUnderTheStandardControlsAndStepsOtherwise)
{
    struct Case
    {
        int32_t controlMethod;
        float level;
        bool first, second;
        float expectedLevel;
        int16_t expectedMode;
    };
    const Case cases[] = {
        {0, 1.0f, true, false, 4.0f, TopDownPed},  // the closest and the view from above
        {0, 4.0f, true, false, 1.0f, PedFollow},
        {0, 4.0f, false, true, 1.0f, PedFollow},
        {1, 1.0f, true, false, 4.0f, TopDownPed},  // wrapping below 1
        {1, 4.0f, false, true, 1.0f, PedFollow},   // and above 4
        {1, 2.0f, false, true, 3.0f, PedFollow},
        {1, 3.0f, true, false, 2.0f, PedFollow},
    };
    const float targets[] = {0.0f, 0.25f, 1.5f, 2.9f};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.controlMethod << " " << c.level);
        Restart();
        CFrontendMenu::SetControlMethod(c.controlMethod);
        PlayerOnFootAt(CVector());
        TheCamera.pedZoomLevel = c.level;
        TheCamera.GetActiveView().mode = c.level == 4.0f ? TopDownPed : PedFollow;
        PressAndFrame(c.first, c.second, 100);
        EXPECT_FLOAT_EQ(TheCamera.pedZoomLevel, c.expectedLevel);
        EXPECT_EQ(TheCamera.GetActiveView().mode, c.expectedMode);
        if (c.expectedLevel < 4.0f) {
            EXPECT_FLOAT_EQ(TheCamera.pedZoomTarget, targets[static_cast<int>(c.expectedLevel)]);
        }
    }
}

TEST_F(CameraChooser, IntoAndOutOfTheViewsFromTheEyesAndFromAboveCutsAndTheRestSwitch)
{
    struct Case
    {
        const char* name;
        bool driving;
        float carZoom;
        float pedZoom;
        int16_t active;
        int16_t expected;
        bool cut;
        uint32_t duration;  // of the switch
    };
    const Case cases[] = {
        {"into a car in the in-car view", true, 0.0f, 2.0f, PedFollow, InVehicle, true, 0},
        {"into a car with the follow view", true, 2.0f, 2.0f, PedFollow, CarFollow, false, 950},
        {"out of the in-car view", false, 0.0f, 2.0f, InVehicle, PedFollow, true, 0},
        {"out of the car follow view", false, 2.0f, 2.0f, CarFollow, PedFollow, false, 1350},
        {"up to the view from above on foot", false, 2.0f, 4.0f, PedFollow, TopDownPed, true, 0},
        {"from above on foot to above the car", true, 4.0f, 4.0f, TopDownPed, TopDownVehicle, false, 1350},
        {"from above the car to following it", true, 2.0f, 2.0f, TopDownVehicle, CarFollow, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        PlayerOnFootAt(CVector());
        if (c.driving) {
            InCar();
        }
        TheCamera.carZoomLevel = c.carZoom;
        TheCamera.pedZoomLevel = c.pedZoom;
        CCameraView& view = TheCamera.GetActiveView();
        view.mode = c.active;
        PlaceView(CVector(0.0f, -5.0f, 2.0f), CVector());
        FrameAt(1000);
        EXPECT_EQ(view.mode, c.expected);
        EXPECT_EQ(TheCamera.switching, c.cut ? 0 : 1);
        if (c.cut) {
            EXPECT_EQ(TheCamera.jumpCut, 1);
        } else {
            EXPECT_EQ(TheCamera.switchDuration, c.duration);
        }
    }
}

// A switch that runs is only interrupted by another switch from where the blend stands, unless a
// cut rule applies.
TEST_F(CameraChooser, ARunningSwitchIsTakenOverByAnotherSwitchNotACut)
{
    InCar();
    TheCamera.GetActiveView().mode = PedFollow;
    PlaceView(CVector(0.0f, -5.0f, 2.0f), CVector());
    FrameAt(1000);
    ASSERT_EQ(TheCamera.switching, 1);
    ASSERT_EQ(TheCamera.GetActiveView().mode, CarFollow);
    FrameAt(1020);
    EXPECT_EQ(TheCamera.switchStartTime, 1000u);  // the same switch goes on

    car.m_nVehicleKind = VEHICLE_KIND_BOAT;  // the boat's own follow view is wanted before it ended
    FrameAt(1040);
    EXPECT_EQ(TheCamera.GetActiveView().mode, BoatFollow);
    EXPECT_EQ(TheCamera.switching, 1);
    EXPECT_EQ(TheCamera.switchStartTime, 1040u);
    EXPECT_EQ(TheCamera.jumpCut, 0);
}

TEST_F(CameraChooser, AScriptsHoldCutsOrSwitchesToItsPointAndARestoreWithACutComesBack)
{
    PlayerOnFootAt(CVector());
    FrameAt(0);
    TheCamera.SetFixedView(CVector(0.0f, -20.0f, 10.0f), CVector());
    TheCamera.TakeControlAtPoint(CVector(0.0f, 0.0f, 2.0f), 2, 1);
    FrameAt(20);
    CCameraView& view = TheCamera.GetActiveView();
    EXPECT_EQ(view.mode, FixedPoint);
    EXPECT_EQ(TheCamera.switching, 0);
    EXPECT_TRUE(view.useStoredTarget);
    ExpectNear(TheCamera.GetPosition(), CVector(0.0f, -20.0f, 10.0f));
    CVector look(0.0f, 20.0f, -8.0f);
    look.Normalise();
    ExpectNear(TheCamera.matrix.GetForward(), look);
    EXPECT_EQ(TheCamera.modeChangeRequested, 0);

    // It stays there while the script holds it.
    FrameAt(40);
    EXPECT_EQ(view.mode, FixedPoint);

    TheCamera.RestoreToPlayerWithCut();
    FrameAt(60);
    EXPECT_EQ(view.mode, PedFollow);
    EXPECT_EQ(TheCamera.switching, 0);
    EXPECT_FALSE(view.useStoredTarget);
    // The on-foot view took the request to stand behind the ped (which faces +y) on that frame.
    EXPECT_EQ(TheCamera.placeBehindPlayer, 0);
    EXPECT_NEAR(view.source.x, 0.0f, 1e-3f);
    EXPECT_LT(view.source.y, -1.85f);
    EXPECT_EQ(TheCamera.restoreWithCut, 0);

    // The smooth style switches.
    TheCamera.TakeControlAtPoint(CVector(0.0f, 0.0f, 2.0f), 1, 1);
    FrameAt(80);
    EXPECT_EQ(view.mode, FixedPoint);
    EXPECT_EQ(TheCamera.switching, 1);
}

TEST_F(CameraChooser, LookingAroundOnFootSeesThroughThePedsEyesAndHidesIt)
{
    PlayerOnFootAt(CVector());
    FrameAt(0);
    CPad::pads[0].Mode = 0;
    CPad::pads[0].NewState.RightStickX = 100;
    FrameAt(20);
    EXPECT_EQ(TheCamera.lookAroundOn, 1);
    EXPECT_EQ(TheCamera.GetActiveView().mode, InVehicle);
    EXPECT_FALSE(player.flags.isVisible);

    // Let go: the view stays for 2850 ms.
    CPad::pads[0].NewState.RightStickX = 0;
    FrameAt(2870);
    EXPECT_EQ(TheCamera.GetActiveView().mode, InVehicle);
    FrameAt(2890);
    EXPECT_EQ(TheCamera.lookAroundOn, 0);
    EXPECT_EQ(TheCamera.GetActiveView().mode, PedFollow);
    EXPECT_TRUE(player.flags.isVisible);

    // A ped that is not in control does not look around.
    player.m_nPedState = PED_FALL;
    CPad::pads[0].NewState.RightStickX = 100;
    FrameAt(3000);
    EXPECT_EQ(TheCamera.lookAroundOn, 0);
}

// On foot the ped's state, the water and the aim requests choose their views.
TEST_F(CameraChooser, ThePedsFightsWaterAndAimingChooseTheirViews)
{
    struct Case
    {
        const char* name;
        ePedState state;
        bool inWater;
        int16_t aimRequest;
        bool targetHeld;
        int16_t expected;
        bool cut;
    };
    const Case cases[] = {
        {"standing", PED_IDLE, false, 0, false, PedFollow, false},
        {"fist fight", PED_FIST_FIGHT, false, 0, false, PedFight, false},
        {"swimming", PED_IDLE, true, 0, false, HeadingFollow, false},
        {"aiming a sniper's sight", PED_IDLE, false, SniperAim, true, SniperAim, true},
        {"a sight asked for with the button let go", PED_IDLE, false, SniperAim, false, PedFollow, false},
        {"walking to a car unarmed", PED_SEEK_CAR, false, SniperAim, true, PedFollow, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        PlayerOnFootAt(CVector());
        player.m_nPedState = c.state;
        player.physicalFlags.isInWater = c.inWater;
        TheCamera.SetAimModeRequest(c.aimRequest, -1, 1);
        CPad::pads[0].NewState.RightShoulder1 = c.targetHeld ? 255 : 0;
        FrameAt(1000);
        EXPECT_EQ(TheCamera.GetActiveView().mode, c.expected);
        EXPECT_EQ(TheCamera.switching, c.expected != PedFollow && !c.cut ? 1 : 0);
        if (!c.targetHeld) {
            EXPECT_EQ(TheCamera.aimModeRequest, 0);
        }
    }
    player.physicalFlags.isInWater = false;
}

TEST_F(CameraChooser, ADeadPlayerWithNothingBelowGetsTheDeathViewAndKeepsIt)
{
    PlayerOnFootAt(CVector());
    FrameAt(0);
    player.m_nPedState = PED_DEAD;
    FrameAt(20);
    EXPECT_EQ(TheCamera.GetActiveView().mode, DeadPed);
    FrameAt(40);
    FrameAt(60);
    EXPECT_EQ(TheCamera.GetActiveView().mode, DeadPed);
}

}  // namespace

// In a garage the fixed view stands 13 out from the box's middle towards its door (towards the
// player without one), looking in, and the chooser reads the garage from the garages' frame.
TEST_F(CameraChooser, InAGarageTheFixedViewStandsOutsideItsDoorLookingIn)
{
    CGarages::Init();
    const int16_t index = CGarages::AddGarage(10.0f, 10.0f, 0.0f, 16.0f, 20.0f, 4.0f, GarageKind::Idle6, 0);
    ASSERT_GE(index, 0);
    PlayerOnFootAt(CVector(13.0f, 12.0f, 1.0f));
    TheCamera.Init();
    TheCamera.SetRenderCamera(kitCamera);
    TheCamera.targetEntity = &player;
    TheCamera.GetActiveView().targetEntity = &player;
    CGarages::Update();
    FrameAt(1000);
    EXPECT_EQ(TheCamera.currentGarage, &CGarages::garages[index]);
    EXPECT_EQ(TheCamera.garageDoorClosed, 1);
    EXPECT_EQ(TheCamera.garageViewOn, 1);
    // No ground below: the player's height less 0.2.
    ExpectNear(TheCamera.fixedSource, CVector(13.0f, 15.0f - 13.0f, 0.8f));

    // Out of the garage the chooser lets the view go.
    PlayerOnFootAt(CVector(13.0f, 40.0f, 1.0f));
    CGarages::Update();
    FrameAt(1100);
    EXPECT_EQ(TheCamera.currentGarage, nullptr);
    EXPECT_EQ(TheCamera.garageViewOn, 0);
    CGarages::Shutdown();
}
