// The camera, fade and screen commands: each case runs a few commands in one pass and reads what
// the camera was asked for.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "camera/Camera.h"
#include "core/Pools.h"
#include "peds/PlayerPed.h"
#include "peds/PlayerState.h"
#include "support/ScriptFixture.h"
#include "support/WorldScope.h"
#include "vehicles/Boat.h"
#include "vehicles/Car.h"
#include "vehicles/Train.h"
#include "world/World.h"

namespace {

class ScriptCamera : public test::ScriptFixture
{
protected:
    void SetUp() override
    {
        test::ScriptFixture::SetUp();
        ASSERT_TRUE(mWorld.Started());
        // A position away from the origin, where the first shake test expects the view's source to
        // be.
        player.matrix.SetTranslate(1.0f, 2.0f, 3.0f);
        gPlayers[0].ped = &player;
    }

    // Runs the commands in one pass of the scripts.
    void Run(const std::string& code)
    {
        // The four globals are declared for each script, so a test can read any of them back by
        // name whichever commands it passes in.
        Start("GLOBAL x y z flag\n" + code + "\nWAIT 100000\n");
        Frames(1);
    }

    // Declared before the player, so it is built first and destroyed last: the player's
    // constructor and destructor both run while the world scope exists.
    test::WorldScope mWorld;
    CPlayerPed player;
};

TEST_F(ScriptCamera, EachCommandAsksTheCameraForItsEffect)
{
    struct Case
    {
        const char* code;
        // A std::function and not a plain function pointer, because the row for the player
        // captures the fixture to compare addresses.
        std::function<void()> check;
    };
    // The scripts give whole thousandths where the camera keeps fractions: a shake of 500 becomes
    // 0.5 and a fade of 1500 lasts 1.5. A look-at height of -100 stands for the ground at that
    // point. The second transition fraction is what the first leaves of one, 1 - 0.25 = 0.75.
    const Case cases[] = {
        {"SHAKE_CAMERA 500", [] { EXPECT_FLOAT_EQ(TheCamera.shakeStrength, 0.5f); }},
        {"SHAKE_CAMERA_WITH_POINT 800 0.0 0.0 0.0",
         [] {
             // The view's source is at the origin, so nothing is lost over the distance.
             EXPECT_FLOAT_EQ(TheCamera.shakeStrength, 0.8f);
         }},
        {"RESTORE_CAMERA",
         [] {
             EXPECT_EQ(TheCamera.followsPlayer, 1);
             EXPECT_EQ(TheCamera.modeChangeRequested, 1);
             EXPECT_EQ(TheCamera.switchStyle, 1);
         }},
        {"RESTORE_CAMERA_WITH_CUT", [] { EXPECT_EQ(TheCamera.restoreWithCut, 1); }},
        {"SET_FIXED_CAMERA_POSITION 10.0 20.0 30.0 0.5 0.25 1.0",
         [] {
             EXPECT_FLOAT_EQ(TheCamera.fixedSource.y, 20.0f);
             EXPECT_FLOAT_EQ(TheCamera.fixedSource.z, 30.0f);
             EXPECT_FLOAT_EQ(TheCamera.fixedLookAt.x, 0.5f);
             EXPECT_FLOAT_EQ(TheCamera.fixedLookAt.z, 1.0f);
         }},
        {"POINT_CAMERA_AT_POINT 4.0 5.0 6.0 2",
         [] {
             EXPECT_EQ(TheCamera.requestedMode, FixedPoint);
             EXPECT_EQ(TheCamera.switchStyle, 2);
             EXPECT_EQ(TheCamera.followsPlayer, 0);
             EXPECT_EQ(TheCamera.scriptTargetHeld, 1);
             EXPECT_EQ(TheCamera.controllerKind, 1);
             EXPECT_FLOAT_EQ(TheCamera.lookAtPoint.z, 6.0f);
         }},
        {"POINT_CAMERA_AT_POINT 4.0 5.0 -100.0 1",
         [] { EXPECT_FLOAT_EQ(TheCamera.lookAtPoint.z, CWorld::GroundHeightAt(4.0f, 5.0f)); }},
        {"POINT_CAMERA_AT_PLAYER 0 15 2",
         [this] {
             // The player is on foot here, so the target is the ped himself; the test after this
             // one covers the same command while he sits in a car.
             EXPECT_EQ(TheCamera.targetEntity, &player);
             EXPECT_EQ(TheCamera.requestedMode, FixedPoint);
             EXPECT_EQ(TheCamera.followsPlayer, 0);
         }},
        {"SET_FADING_COLOUR 255 128 0",
         [] {
             EXPECT_EQ(fadeRed, 255);
             EXPECT_EQ(fadeGreen, 128);
             EXPECT_EQ(fadeBlue, 0);
         }},
        {"DO_FADE 1500 1",
         [] {
             EXPECT_EQ(TheCamera.screenFadeRunning, 1);
             EXPECT_FLOAT_EQ(TheCamera.screenFadeDuration, 1.5f);
             EXPECT_EQ(TheCamera.screenFadeDirection, 1);
         }},
        {"SWITCH_LETTERBOX 1", [] { EXPECT_EQ(TheCamera.letterboxOn, 1); }},
        {"SWITCH_LETTERBOX 1\nSWITCH_LETTERBOX 0", [] { EXPECT_EQ(TheCamera.letterboxOffRequested, 1); }},
        {"SET_CAMERA_BEHIND_PLAYER", [] { EXPECT_EQ(TheCamera.placeBehindPlayer, 1); }},
        {"SET_CAMERA_IN_FRONT_OF_PLAYER", [] { EXPECT_EQ(TheCamera.resetHeadingBehindPlayer, 1); }},
        {"SET_MOTION_BLUR 3", [] { EXPECT_EQ(TheCamera.blurType, 3); }},
        {"SET_NEAR_CLIP 0.25",
         [] {
             EXPECT_EQ(TheCamera.nearClipOverride, 1);
             EXPECT_FLOAT_EQ(TheCamera.nearClip, 0.25f);
         }},
        {"SET_CAMERA_TRANSITION_TIMING 0.25 2000",
         [] {
             EXPECT_FLOAT_EQ(TheCamera.scriptFirstFraction, 0.25f);
             EXPECT_FLOAT_EQ(TheCamera.scriptSecondFraction, 0.75f);
             EXPECT_EQ(TheCamera.scriptSwitchDuration, 2000u);
             EXPECT_EQ(TheCamera.scriptTimingPending, 1);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // TheCamera is global, so without this a flag set by an earlier row could satisfy a later
        // row's check.
        TheCamera.Init();
        Run(c.code);
        c.check();
        CTheScripts::Shutdown();
    }
}

TEST_F(ScriptCamera, TheCameraIsPointedAtThePlayersVehicleWhileHeDrivesAndAtCarsAndPedsByHandle)
{
    CPed* ped = new CPed(4);
    CCar* car = new CCar(0, 2);
    ASSERT_NE(ped, nullptr);
    ASSERT_NE(car, nullptr);
    // The handles are turned to text while both objects live, because the ped's handle is used
    // once more after the ped is deleted.
    const std::string pedHandle = std::to_string(CPools::GetPedHandle(ped));
    const std::string carHandle = std::to_string(CPools::GetVehiclePool()->GetHandle(car));

    // The command looks at the player's own seat state, so setting these two fields is enough to
    // move the target from the ped to the car.
    player.m_bInVehicle = 1;
    player.m_pVehicle = car;
    Run("POINT_CAMERA_AT_PLAYER 0 0 1");
    EXPECT_EQ(TheCamera.targetEntity, car);
    EXPECT_EQ(TheCamera.switchStyle, 1);
    CTheScripts::Shutdown();

    Run("POINT_CAMERA_AT_CHAR " + pedHandle + " 4 2");
    EXPECT_EQ(TheCamera.targetEntity, ped);
    EXPECT_EQ(TheCamera.requestedMode, PedFollow);
    CTheScripts::Shutdown();

    TheCamera.Init();
    Run("POINT_CAMERA_AT_CAR " + carHandle + " 18 1");
    EXPECT_EQ(TheCamera.targetEntity, car);
    EXPECT_EQ(TheCamera.requestedMode, CarFollow);
    CTheScripts::Shutdown();

    // A handle whose record is gone leaves the camera with the player.
    delete ped;
    // Init leaves the camera following the player with no mode change asked for. Finding both
    // values unchanged shows that the command gave up before touching the camera.
    TheCamera.Init();
    Run("POINT_CAMERA_AT_CHAR " + pedHandle + " 4 2");
    EXPECT_EQ(TheCamera.followsPlayer, 1);
    EXPECT_EQ(TheCamera.modeChangeRequested, 0);
    CTheScripts::Shutdown();

    // The player is a fixture member and outlives this body, so he lets go of the car before it is
    // deleted; otherwise his pointer would dangle.
    player.m_bInVehicle = 0;
    player.m_pVehicle = nullptr;
    TheCamera.Init();
    delete car;
}

// SET_MOTION_BLUR gives the camera the kind alone: whatever colour and alpha it held are gone.
TEST_F(ScriptCamera, TheMotionBlurTakesTheKindWithNoColourOrAlpha)
{
    for (const int kind : {0, 2, 3, 7}) {
        SCOPED_TRACE(kind);
        TheCamera.Init();
        // Colour and alpha start out non-zero, so the zeros read below must come from the command
        // and not from Init.
        TheCamera.SetMotionBlur(180, 255, 180, 120, 1);
        Run("SET_MOTION_BLUR " + std::to_string(kind));
        EXPECT_EQ(TheCamera.blurType, kind);
        EXPECT_EQ(TheCamera.blurRed, 0);
        EXPECT_EQ(TheCamera.blurGreen, 0);
        EXPECT_EQ(TheCamera.blurBlue, 0);
        EXPECT_EQ(TheCamera.blurAlpha, 0);
        CTheScripts::Shutdown();
    }
    TheCamera.Init();
}

// SET_CAMERA_ZOOM goes to the on-foot or the car zoom by the active view's mode.
TEST_F(ScriptCamera, TheZoomGoesToTheActiveViewsKindOfZoom)
{
    struct Case
    {
        int16_t mode;
        bool ped;
        bool car;
    };
    for (const Case c : {Case{PedFollow, true, false}, Case{CarFollow, false, true}, Case{FixedPoint, false, false}}) {
        SCOPED_TRACE(c.mode);
        TheCamera.Init();
        // Set by hand after Init, since the command picks the zoom by the active view's mode at
        // the moment it runs. With FixedPoint neither zoom may be touched.
        TheCamera.GetActiveView().mode = c.mode;
        Run("SET_CAMERA_ZOOM 2");
        EXPECT_EQ(TheCamera.scriptPedZoomSet, c.ped ? 1 : 0);
        EXPECT_EQ(TheCamera.scriptCarZoomSet, c.car ? 1 : 0);
        // Zoom 2 means 2.9 on foot and 3.9 in a car; the kind not chosen keeps the 0 that Init
        // left.
        EXPECT_FLOAT_EQ(TheCamera.scriptPedZoom, c.ped ? 2.9f : 0.0f);
        EXPECT_FLOAT_EQ(TheCamera.scriptCarZoom, c.car ? 3.9f : 0.0f);
        CTheScripts::Shutdown();
    }
}

// GET_FADING_STATUS is true while a fade runs and false once it has ended, the screen faded out.
TEST_F(ScriptCamera, TheFadingStatusHoldsOnlyWhileAFadeRuns)
{
    // The flag is cleared first and set only if the jump is not taken. The closing label has no
    // command of its own and falls on the WAIT that Run appends.
    const char* check = R"(
        SET_VAR_INT $flag 0
        GET_FADING_STATUS
        GOTO_IF_FALSE done
        SET_VAR_INT $flag 1
    done:
    )";
    Run(std::string(check));
    EXPECT_EQ(Global("flag"), 0);
    CTheScripts::Shutdown();

    // The fade is started and tested in the same pass, before its 100 ms can go by, so it must be
    // reported as running.
    Run(std::string("DO_FADE 100 0\n") + check);
    EXPECT_EQ(Global("flag"), 1);
    CTheScripts::Shutdown();

    // 500 ms is past the fade's 100, so a single step completes it. The alpha has to stop at 255
    // and not run on in proportion to the extra time.
    CTimer::timeInMilliseconds += 500;
    TheCamera.ProcessScreenFade();
    EXPECT_FLOAT_EQ(TheCamera.fadeAlpha, 255.0f);
    Run(std::string(check));
    EXPECT_EQ(Global("flag"), 0);
    EXPECT_EQ(TheCamera.GetScreenFadeState(), FADE_OPAQUE);
}

TEST_F(ScriptCamera, TheDebugViewIsReadBack)
{
    CCameraView& debug = TheCamera.views[CCameraState::kDebugView];
    debug.source = CVector(10.0f, 20.0f, 30.0f);
    // A unit vector, as 0.36 + 0.64 = 1. The point looked at is the source plus this vector, so y
    // is 20 + 0.6 = 20.6 and z is 30 + 0.8 = 30.8.
    debug.front = CVector(0.0f, 0.6f, 0.8f);
    struct Case
    {
        const char* command;
        CVector expected;
    };
    for (const Case& c : {Case{"GET_DEBUG_CAMERA_COORDINATES", {10.0f, 20.0f, 30.0f}},
                          Case{"GET_DEBUG_CAMERA_FRONT_VECTOR", {0.0f, 0.6f, 0.8f}},
                          Case{"GET_DEBUG_CAMERA_POINT_AT", {10.0f, 20.6f, 30.8f}}}) {
        SCOPED_TRACE(c.command);
        Run(std::string(c.command) + " $x $y $z");
        EXPECT_FLOAT_EQ(GlobalFloat("x"), c.expected.x);
        EXPECT_FLOAT_EQ(GlobalFloat("y"), c.expected.y);
        EXPECT_FLOAT_EQ(GlobalFloat("z"), c.expected.z);
        CTheScripts::Shutdown();
    }
}

}  // namespace
