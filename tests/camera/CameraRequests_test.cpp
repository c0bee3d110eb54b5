// The camera's requests, setters and queries: who may take the camera, what the restore requests
// choose by the ped's state, the script zooms, the look direction and the crosshair line.
#include <gtest/gtest.h>

#include <cmath>

#include "camera/CameraFixture.h"
#include "frontend/FrontendMenu.h"

namespace {

using test::CameraWorld;
using test::ExpectNear;

// Puts requests and settings to the global TheCamera and reads the outcome from its public fields,
// mostly without running a frame. The first tests cover what a request records: the wanted mode,
// the target, the switch style, the holder and the change flag. The later ones set up the active
// view by hand and check the answers computed from it. Cases in one loop share TheCamera, so some
// loops begin each case with Init, while others let a case see what the one before it left.
constexpr float kPi = 3.1415927f;
constexpr float kDegrees = kPi / 180.0f;

class CameraRequests : public CameraWorld
{};

// The train camera and scripts ask with kind 1, the cinematic camera with kind 2: a kind-2 request
// while a kind-1 holder has the camera changes nothing.
TEST_F(CameraRequests, WhoMayTakeTheCamera)
{
    struct Case
    {
        int32_t holder;
        int32_t kind;
        bool taken;
    };
    const Case cases[] = {{0, 1, true}, {0, 2, true}, {1, 1, true}, {1, 2, false}, {2, 1, true}, {2, 2, true}};
    for (const Case& c : cases) {
        for (bool atPoint : {false, true}) {
            SCOPED_TRACE(testing::Message()
                         << "held by " << c.holder << ", kind " << c.kind << (atPoint ? " at a point" : ""));
            // Init puts the camera back to following the player (followsPlayer 1, PedFollow,
            // switch style 1, no change requested), so a refused request shows as those values
            // still standing. The holder is written in afterwards so that it is the one the
            // request meets.
            TheCamera.Init();
            TheCamera.controllerKind = c.holder;
            if (atPoint)
                TheCamera.TakeControlAtPoint(CVector(1.0f, 2.0f, 3.0f), 2, c.kind);
            else
                TheCamera.TakeControl(&car, CarFollow, 2, c.kind);
            // A granted request leaves its own kind as the holder, even when that is the lower
            // one: kind 1 asked while kind 2 holds leaves 1.
            EXPECT_EQ(TheCamera.controllerKind, c.taken ? c.kind : c.holder);
            EXPECT_EQ(TheCamera.modeChangeRequested, c.taken ? 1 : 0);
            EXPECT_EQ(TheCamera.followsPlayer, c.taken ? 0 : 1);
            EXPECT_EQ(TheCamera.requestedMode, c.taken ? (atPoint ? FixedPoint : CarFollow) : PedFollow);
            EXPECT_EQ(TheCamera.switchStyle, c.taken ? 2 : 1);
            if (c.taken && atPoint) {
                // This flag tells the two forms apart: taking the camera at a point sets it, while
                // taking it with an entity leaves it at 0 and uses targetEntity.
                EXPECT_EQ(TheCamera.scriptTargetHeld, 1);
                ExpectNear(TheCamera.lookAtPoint, CVector(1.0f, 2.0f, 3.0f));
            }
            if (c.taken && !atPoint) {
                EXPECT_EQ(TheCamera.scriptTargetHeld, 0);
                EXPECT_EQ(TheCamera.targetEntity, &car);
            }
        }
    }
}

TEST_F(CameraRequests, ModeZeroFollowsOnFootOrByCarAsTheCameraDidAndANullEntityMeansThePlayer)
{
    PlayerOnFootAt(CVector());
    CPlayerPed other;
    struct Case
    {
        CEntity* followed;  // the camera's target before the request
        CEntity* entity;    // the request's
        int16_t mode;
        CEntity* target;
    };
    // The requested mode is stored as given, 0 included, whatever the camera followed before. Only
    // the entity is replaced, and only when it is null.
    const Case cases[] = {
        {&player, &car, PedFollow, &car},
        {&car, &other, CarFollow, &other},
        {nullptr, &car, 0, &car},
        {&car, nullptr, 0, &player},  // no entity: the player, and mode 0 stays
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode);
        TheCamera.targetEntity = c.followed;
        // Asking with kind 1 is granted whoever holds the camera, so the cases need no Init
        // between them although each leaves the camera held.
        TheCamera.TakeControl(c.entity, 0, 1, 1);
        EXPECT_EQ(TheCamera.requestedMode, c.mode);
        EXPECT_EQ(TheCamera.targetEntity, c.target);
    }
    // For a player who is driving, a null entity resolves to the car and not to the ped, so the
    // same call gives another target than in the last case above.
    PlayerDriving();
    TheCamera.TakeControl(nullptr, 0, 1, 1);
    EXPECT_EQ(TheCamera.targetEntity, &car);
}

TEST_F(CameraRequests, AnEntityTakenIsWatchedSoItsDeletionLeavesNone)
{
    {
        CVehicle shortLived{VEHICLE_CREATION_TRAFFIC};
        TheCamera.TakeControl(&shortLived, CarFollow, 1, 1);
        ASSERT_EQ(TheCamera.targetEntity, &shortLived);
        TheCamera.TakeControl(&shortLived, CarFollow, 1, 1);  // watched once
    }
    // The vehicle's life ended with the inner block, so its destruction must have cleared the
    // camera's pointer; no camera call was made in between. Without that the camera would go on
    // following freed memory.
    EXPECT_EQ(TheCamera.targetEntity, nullptr);

    // A target the camera has moved on from is left alone when it goes.
    {
        CVehicle first{VEHICLE_CREATION_TRAFFIC};
        TheCamera.TakeControl(&first, CarFollow, 1, 1);
        // The camera now follows the car, so when the first vehicle dies at the end of the block
        // its cleanup must not clear a pointer that holds something else.
        TheCamera.TakeControl(&car, CarFollow, 1, 1);
    }
    EXPECT_EQ(TheCamera.targetEntity, &car);
}

// Every way the camera or one of its views comes to follow the player watches the pointer: a
// player deleted while followed (a new game, a script's restart) leaves nothing behind to follow.
TEST_F(CameraRequests, APlayerFollowedByTheCameraOrItsViewsLeavesNoneWhenDeleted)
{
    // The ways build on each other: 0 is Init alone, 1 adds UpdateTargetEntity, and 2 also lets
    // the active view take the target for itself.
    for (int way = 0; way < 3; way++) {
        SCOPED_TRACE(testing::Message() << "way " << way);
        {
            CPlayerPed shortLived;
            shortLived.m_nPedState = PED_IDLE;
            gPlayers[0].ped = &shortLived;
            TheCamera.Init();  // the camera starts on the player
            if (way >= 1)
                TheCamera.UpdateTargetEntity();
            if (way == 2) {
                TheCamera.GetActiveView().targetEntity = nullptr;
                TheCamera.GetActiveView().Process();  // the view takes the camera's target
            }
            ASSERT_EQ(TheCamera.targetEntity, &shortLived);
            // The player slot is emptied before the ped goes out of scope, so nothing reached
            // through gPlayers can lead to the dead ped. The camera's own pointers are left for
            // the ped's destruction to clear.
            gPlayers[0].ped = nullptr;
        }
        EXPECT_EQ(TheCamera.targetEntity, nullptr);
        for (const CCameraView& view : TheCamera.views)
            EXPECT_EQ(view.targetEntity, nullptr);
    }
}

TEST_F(CameraRequests, RestoringFollowsThePlayerByThePedsState)
{
    // A vehicle other than the fixture's car, so that a target taken from the ped's m_pVehicle
    // can't be mistaken for the car the script's request had named.
    CVehicle entering{VEHICLE_CREATION_TRAFFIC};
    struct Case
    {
        const char* name;
        ePedState state;
        bool driving;
        bool headingForCar;
        int16_t mode;
        const CEntity* target;
    };
    // The state alone does not decide. PED_ENTER_VEHICLE gives the car view when the ped has a
    // vehicle to head for, and falls back to the ped when it has none. PED_EXIT_VEHICLE gives the
    // ped view even though the player was set up as driving.
    const Case cases[] = {
        {"on foot", PED_IDLE, false, false, PedFollow, &player},
        {"driving", PED_DRIVING, true, false, CarFollow, &car},
        {"getting in", PED_ENTER_VEHICLE, false, true, CarFollow, &entering},
        {"pulling a driver out", PED_JACK_VEHICLE, false, true, CarFollow, &entering},
        {"state 47", PED_STATE_47, false, true, CarFollow, &entering},
        {"getting in a car that is gone", PED_ENTER_VEHICLE, false, false, PedFollow, &player},
        {"getting out", PED_EXIT_VEHICLE, true, false, PedFollow, &player},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TheCamera.Init();
        TheCamera.SetRenderCamera(kitCamera);
        PlayerOnFootAt(CVector());
        if (c.driving)
            PlayerDriving();
        if (c.headingForCar)
            player.m_pVehicle = &entering;
        // Set after the helpers above, so that the case's state is the one the restore sees.
        player.m_nPedState = c.state;
        // The request and the lines after it move the fields away from their restored values.
        // Without them a restore that did nothing could still pass some of the checks.
        TheCamera.TakeControl(&car, FixedPoint, 2, 1);
        TheCamera.scriptPedZoomSet = 1;
        TheCamera.nearClipOverride = 1;
        TheCamera.cutsceneCamState = 1.0f;
        // The request just made raised this flag itself. It is cleared so that the 1 expected
        // below can only come from RestoreToPlayer.
        TheCamera.modeChangeRequested = 0;
        TheCamera.RestoreToPlayer();
        EXPECT_EQ(TheCamera.requestedMode, c.mode);
        EXPECT_EQ(TheCamera.targetEntity, c.target);
        EXPECT_EQ(TheCamera.followsPlayer, 1);
        EXPECT_EQ(TheCamera.controllerKind, 0);
        EXPECT_EQ(TheCamera.switchStyle, 1);
        EXPECT_EQ(TheCamera.modeChangeRequested, 1);
        EXPECT_EQ(TheCamera.justRestored, 1);
        EXPECT_EQ(TheCamera.scriptPedZoomSet, 0);
        EXPECT_EQ(TheCamera.nearClipOverride, 0);
        EXPECT_EQ(TheCamera.controllerMode, 14);
        EXPECT_EQ(TheCamera.cutsceneCamState, 0.0f);
    }
    // The cut form tells the chooser through its own flag, not the request flag.
    TheCamera.modeChangeRequested = 0;
    TheCamera.RestoreToPlayerWithCut();
    EXPECT_EQ(TheCamera.switchStyle, 2);
    EXPECT_EQ(TheCamera.restoreWithCut, 1);
    EXPECT_EQ(TheCamera.modeChangeRequested, 0);
    EXPECT_EQ(TheCamera.justRestored, 1);
    FrameAt(0);
    EXPECT_EQ(TheCamera.justRestored, 0);  // for one frame
}

TEST_F(CameraRequests, ScriptZoomsKeepTheDistanceForSettingsTheyDoNotKnow)
{
    struct Case
    {
        int16_t setting;
        float ped, car;
    };
    // The order of the rows matters. Settings 0, 1 and 2 each choose a distance, while 7 and -1
    // leave the one already there, which is the 2.9 and 3.9 of setting 2.
    const Case cases[] = {{0, 0.25f, 0.05f}, {1, 1.5f, 1.9f}, {2, 2.9f, 3.9f}, {7, 2.9f, 3.9f}, {-1, 2.9f, 3.9f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        // Cleared for each case because an unknown setting must still raise both flags, even
        // though it leaves the distances alone.
        TheCamera.scriptPedZoomSet = 0;
        TheCamera.scriptCarZoomSet = 0;
        TheCamera.SetScriptPedZoom(c.setting);
        TheCamera.SetScriptCarZoom(c.setting);
        EXPECT_FLOAT_EQ(TheCamera.scriptPedZoom, c.ped);
        EXPECT_FLOAT_EQ(TheCamera.scriptCarZoom, c.car);
        EXPECT_EQ(TheCamera.scriptPedZoomSet, 1);
        EXPECT_EQ(TheCamera.scriptCarZoomSet, 1);
    }
}

TEST_F(CameraRequests, SettersStoreWhatTheChooserAndTheViewsRead)
{
    // The fractions are given in percent and stored as parts of 1, so 10 becomes 0.1 and 90
    // becomes 0.9. The duration stays in milliseconds.
    TheCamera.SetTransitionTiming(10.0f, 90.0f, 300);
    EXPECT_FLOAT_EQ(TheCamera.scriptFirstFraction, 0.1f);
    EXPECT_FLOAT_EQ(TheCamera.scriptSecondFraction, 0.9f);
    EXPECT_EQ(TheCamera.scriptSwitchDuration, 300u);
    EXPECT_EQ(TheCamera.scriptTimingPending, 1);

    TheCamera.SetNearClipOverride(0.3f);
    EXPECT_FLOAT_EQ(TheCamera.nearClip, 0.3f);
    EXPECT_EQ(TheCamera.nearClipOverride, 1);

    TheCamera.SetAimModeRequest(SniperAim, -2, 3);
    EXPECT_EQ(TheCamera.aimModeRequest, SniperAim);
    EXPECT_EQ(TheCamera.aimZoomMin, -2);
    EXPECT_EQ(TheCamera.aimZoomMax, 3);
    // Clearing does not zero the zoom limits: they go back to the range -1 to 1.
    TheCamera.ClearAimModeRequest();
    EXPECT_EQ(TheCamera.aimModeRequest, 0);
    EXPECT_EQ(TheCamera.aimZoomMin, -1);
    EXPECT_EQ(TheCamera.aimZoomMax, 1);
    TheCamera.StoreAimPoint(CVector(4.0f, 5.0f, 6.0f));
    ExpectNear(TheCamera.aimPoint, CVector(4.0f, 5.0f, 6.0f));

    TheCamera.SetFixedView(CVector(1, 2, 3), CVector(4, 5, 6));
    ExpectNear(TheCamera.fixedSource, CVector(1, 2, 3));
    ExpectNear(TheCamera.fixedLookAt, CVector(4, 5, 6));
    TheCamera.SetCutsceneOrigin(CVector(7, 8, 9));
    ExpectNear(TheCamera.cutsceneOrigin, CVector(7, 8, 9));

    // Behind the player: the request and the player's heading.
    TheCamera.PlaceBehindPlayer();
    EXPECT_EQ(TheCamera.placeBehindPlayer, 1);
    PlayerOnFootAt(CVector());
    // The heading is measured from +x, so a ped facing -x gives pi.
    player.matrix.GetForward() = CVector(-1.0f, 0.0f, 0.0f);
    TheCamera.ResetHeadingBehindPlayer();
    EXPECT_EQ(TheCamera.resetHeadingBehindPlayer, 1);
    EXPECT_FLOAT_EQ(TheCamera.playerHeadingForReset, kPi);

    CCamera::cinematicStarted = true;
    TheCamera.ClearCinematicStarted();
    EXPECT_FALSE(CCamera::cinematicStarted);

    {
        CVehicle shot{VEHICLE_CREATION_TRAFFIC};
        TheCamera.RequestPickupShot(&shot, CVector(1, 1, 1), 4000);
        EXPECT_EQ(TheCamera.pickupShotVehicle, &shot);
        ExpectNear(TheCamera.pickupShotPosition, CVector(1, 1, 1));
        EXPECT_EQ(TheCamera.pickupShotTime, 4000u);
    }
    // The shot's vehicle is watched like a followed target: its destruction at the end of the
    // block clears the pointer.
    EXPECT_EQ(TheCamera.pickupShotVehicle, nullptr);
}

TEST_F(CameraRequests, TheCutsceneCameraGoesToTheEndOfThePathInEitherViewOfThePair)
{
    TheCamera.TakeControlForCutscene(2);
    EXPECT_EQ(TheCamera.requestedMode, CutscenePath);
    EXPECT_EQ(TheCamera.followsPlayer, 0);
    EXPECT_EQ(TheCamera.cutsceneCamStarted, 0);
    EXPECT_EQ(TheCamera.modeChangeRequested, 1);

    EXPECT_EQ(TheCamera.GetCutsceneCamDuration(), 0);
    // This is the view of the pair that is not active. With the active view in another mode, the
    // duration and the time scale must both find this one by its mode.
    CCameraView& other = TheCamera.views[1];
    other.mode = CutscenePath;
    other.duration = 8000;
    EXPECT_EQ(TheCamera.GetCutsceneCamDuration(), 8000);
    // The scale is a percentage of the duration: 25 percent of 8000 ms is 2000.
    TheCamera.SetCutsceneTimeScale(25.0f);
    EXPECT_FLOAT_EQ(other.pathTime, 2000.0f);

    CCameraView& active = TheCamera.GetActiveView();
    active.mode = CutscenePath;
    active.duration = 6000;
    EXPECT_EQ(TheCamera.GetCutsceneCamDuration(), 6000);  // the active view first
    // Starting puts the active view's path time at its full duration and the state at 1. The other
    // view keeps the 2000 it was given above.
    TheCamera.StartCutsceneCam();
    EXPECT_FLOAT_EQ(active.pathTime, 6000.0f);
    EXPECT_FLOAT_EQ(other.pathTime, 2000.0f);
    EXPECT_FLOAT_EQ(TheCamera.GetCutsceneCamState(), 1.0f);
    EXPECT_EQ(TheCamera.cutsceneCamStarted, 1);
}

TEST_F(CameraRequests, TheLookDirectionIsOnlyThatOfTheViewsWithLookButtons)
{
    struct Case
    {
        int16_t mode;
        int32_t answer;
    };
    // The view looks left in every case, so an answer of LOOK_AHEAD can only come from the mode.
    const Case cases[] = {{PedFollow, LOOK_LEFT},  {InVehicle, LOOK_LEFT},   {CarFollow, LOOK_LEFT},
                          {BoatFollow, LOOK_LEFT}, {FixedPoint, LOOK_AHEAD}, {SniperAim, LOOK_AHEAD}};
    CCameraView& view = TheCamera.GetActiveView();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        view.mode = c.mode;
        view.lookDirection = LOOK_LEFT;
        EXPECT_EQ(TheCamera.GetLookDirection(), c.answer);
        EXPECT_EQ(TheCamera.IsInCarViewLookingAside(), c.mode == InVehicle);
        EXPECT_FALSE(TheCamera.IsInCarViewLookingAhead());
    }
    view.mode = InVehicle;
    view.lookDirection = LOOK_AHEAD;
    EXPECT_TRUE(TheCamera.IsInCarViewLookingAhead());
    EXPECT_FALSE(TheCamera.IsInCarViewLookingAside());

    EXPECT_EQ(TheCamera.GetGameCamPosition(), &TheCamera.gamePosition);
    TheCamera.jumpCut = 1;
    EXPECT_TRUE(TheCamera.HasJumpCut());
}

// The crosshair at (0.53, 0.4) of the screen aims a little right of and above the view's front,
// by 1.8 times those fractions of the field of view, the horizontal one widened by the screen's
// shape.
TEST_F(CameraRequests, TheCrosshairLineLeavesTheFrontByTheCrosshairsPlace)
{
    CCameraView& view = TheCamera.GetActiveView();
    PlaceView(CVector(10.0f, 0.0f, 2.0f), CVector(10.0f, 10.0f, 2.0f), 70.0f);
    struct Case
    {
        bool wideScreen;
        float right;  // degrees to the right of the front
    };
    // The crosshair is 0.03 of the screen right of the middle (0.53 - 0.5). With half of 70
    // degrees that makes 35 * 1.8 * 4/3 * 0.03 = 2.52 degrees, and 3.36 on a wide screen.
    const Case cases[] = {{false, 70.0f * 0.5f * 1.8f * (4.0f / 3.0f) * 0.03f},
                          {true, 70.0f * 0.5f * 1.8f * (16.0f / 9.0f) * 0.03f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wideScreen);
        CFrontendMenu::SetWideScreen(c.wideScreen);
        CVector start, end;
        ASSERT_TRUE(TheCamera.FindCrosshairAimLine(100.0f, 10.0f, 5.0f, 2.0f, start, end));
        const CVector dir = end - start;
        EXPECT_NEAR(dir.Magnitude(), 100.0f, 1e-3f);
        EXPECT_NEAR(std::atan2(dir.x, dir.y), c.right * kDegrees, 1e-5f);  // right: +x seen along +y
        // The crosshair is 0.1 of the screen above the middle, which makes 35 * 1.8 * 0.1 = 6.3
        // degrees. That rise belongs to a plane at distance 1 in front, and the sideways offset
        // lengthens the level distance to the same point, so the line climbs slightly less than
        // 6.3 degrees.
        EXPECT_NEAR(std::atan2(dir.z, std::hypot(dir.x, dir.y)),
                    std::atan(std::tan(6.3f * kDegrees) / std::hypot(1.0f, std::tan(c.right * kDegrees))), 1e-5f);
        // The line starts at the point of it nearest to the given point.
        EXPECT_NEAR(DotProduct(CVector(10.0f, 5.0f, 2.0f) - start, dir), 0.0f, 1e-3f);
    }
    // The wide-screen setting outlives the loop, so it is put back here.
    CFrontendMenu::SetWideScreen(0);
    EXPECT_NEAR(TheCamera.GetCrosshairPitch(), -6.3f * kDegrees, 1e-6f);
    // Pitch counts downward as positive: a front tipped 0.2 radians down gives 0.2 less the
    // crosshair's 6.3 degrees, about 0.09.
    view.front = CVector(0.0f, std::cos(0.2f), -std::sin(0.2f));
    EXPECT_NEAR(TheCamera.GetCrosshairPitch(), 0.2f - 6.3f * kDegrees, 1e-5f);
}

TEST_F(CameraRequests, LookingBehindTheCrosshairLineRunsAlongTheTargetOrElseTheView)
{
    CCameraView& view = TheCamera.GetActiveView();
    PlaceView(CVector(), CVector(0.0f, 10.0f, 0.0f));
    CPad::ForIndex(0)->NewState.RightStickPress = 255;
    car.matrix.SetIdentity();
    // The target faces +x while the view looks along +y, so the end point shows which of the two
    // gave the direction.
    car.matrix.GetForward() = CVector(1.0f, 0.0f, 0.0f);
    view.targetEntity = &car;
    CVector start, end;
    TheCamera.FindCrosshairAimLine(50.0f, 1.0f, 2.0f, 3.0f, start, end);
    // Looking behind, the line starts at the given point itself and is not moved along to a
    // nearest point.
    ExpectNear(start, CVector(1.0f, 2.0f, 3.0f));
    ExpectNear(end, CVector(51.0f, 2.0f, 3.0f));
    view.targetEntity = nullptr;
    TheCamera.FindCrosshairAimLine(50.0f, 1.0f, 2.0f, 3.0f, start, end);
    ExpectNear(end, CVector(1.0f, 52.0f, 3.0f));
}

}  // namespace
