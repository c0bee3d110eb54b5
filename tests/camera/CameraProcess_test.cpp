// The camera's frame: what the kit camera is handed, jump cuts, shake, the clearance probes, the
// level-of-detail scale, the average speed, the debug view, the followed entity and Init.
#include <gtest/gtest.h>

#include <cmath>

#include "camera/CameraFixture.h"
#include "frontend/FrontendMenu.h"
#include "script/CutsceneDirector.h"

namespace {

using test::CameraWorld;
using test::ExpectNear;

constexpr float kPi = 3.1415927f;

class CameraFrame : public CameraWorld
{};

TEST_F(CameraFrame, TheKitCameraGetsTheMatrixAndTheNearClip)
{
    PlaceView(CVector(1.0f, 2.0f, 3.0f), CVector(1.0f, 12.0f, 3.0f));
    kit::CameraSetNearClipPlane(kitCamera, 0.3f);
    FrameAt(100);

    const kit::Matrix& m = KitMatrix();
    EXPECT_FLOAT_EQ(m.pos.x, 1.0f);
    EXPECT_FLOAT_EQ(m.pos.y, 2.0f);
    EXPECT_FLOAT_EQ(m.pos.z, 3.0f);
    EXPECT_FLOAT_EQ(m.at.y, 1.0f);
    EXPECT_FLOAT_EQ(m.up.z, 1.0f);
    EXPECT_FLOAT_EQ(m.right.x, -1.0f);  // up x forward: towards the screen's left, as the kit has it
    ExpectNear(TheCamera.gamePosition, CVector(1.0f, 2.0f, 3.0f));
    EXPECT_FLOAT_EQ(kit::CameraGetNearClipPlane(kitCamera), 0.9f);
    EXPECT_FLOAT_EQ(frustumNearClip, 0.9f);
    EXPECT_FLOAT_EQ(frustumFarClip, 2000.0f);
    EXPECT_FLOAT_EQ(GetFieldOfView(), 70.0f);

    TheCamera.SetKitNearClip(0.5f);
    TheCamera.nearClipOverride = 1;
    TheCamera.nearClip = 0.25f;
    FrameAt(133);
    EXPECT_FLOAT_EQ(kit::CameraGetNearClipPlane(kitCamera), 0.25f);
    EXPECT_FLOAT_EQ(frustumNearClip, 0.25f);
}

TEST_F(CameraFrame, AModeWithoutARoutineLooksAlongYFromTheOrigin)
{
    PlaceView(CVector(5.0f, 5.0f, 5.0f), CVector(0.0f, 0.0f, 0.0f));
    for (int16_t mode : {5, 24, 0, 45}) {
        SCOPED_TRACE(mode);
        TheCamera.GetActiveView().mode = mode;
        FrameAt(0);
        ExpectNear(TheCamera.GetPosition(), CVector());
        ExpectNear(TheCamera.matrix.GetForward(), CVector(0.0f, 1.0f, 0.0f));
    }
}

TEST_F(CameraFrame, NothingRunsBeforeAKitCameraIsBound)
{
    TheCamera.SetRenderCamera(nullptr);
    PlaceView(CVector(1.0f, 2.0f, 3.0f), CVector(1.0f, 12.0f, 3.0f));
    FrameAt(0);
    ExpectNear(TheCamera.GetPosition(), CVector());
}

// The heading change of the view during the frame is a jump cut above 0.3 radians, measured the
// short way round.
TEST_F(CameraFrame, AJumpCutIsAHeadingChangeOfMoreThanPoint3TheShortWayRound)
{
    PlayerOnFootAt(CVector());
    CCameraView& view = TheCamera.GetActiveView();
    view.mode = PedFollow;
    CPad::pads[0].NewState.RightStickPress = 255;  // looking behind
    view.lookDirection = LOOK_BEHIND;              // already, so the look itself is no cut

    struct Case
    {
        float frontBefore;  // heading of the view's front as the frame starts
        float sourceSide;   // heading of the source seen from the ped; looking behind turns the front to it
        bool jumpCut;
    };
    const Case cases[] = {
        {3.1f, 2 * kPi - 3.1f, false},  // 3.1 to -3.1: a turn of 0.083
        {3.1f, 3.1f - 0.29f, false},
        {3.1f, 3.1f - 0.31f, true},
        {0.1f, 2 * kPi - 0.3f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frontBefore << " -> " << c.sourceSide);
        view.front = CVector(std::cos(c.frontBefore), std::sin(c.frontBefore), 0.0f);
        view.source = CVector(4.5f * std::cos(c.sourceSide), 4.5f * std::sin(c.sourceSide), 1.15f);
        FrameAt(0);
        EXPECT_EQ(TheCamera.jumpCut, c.jumpCut ? 1 : 0);
    }
}

TEST_F(CameraFrame, AFreshShakeMovesTheCameraAndRaisesTheBlur)
{
    PlaceView(CVector(10.0f, 20.0f, 30.0f), CVector(10.0f, 30.0f, 30.0f));
    for (uint32_t seed : {1u, 7u, 12345u}) {
        SCOPED_TRACE(seed);
        SeedRandomNumber(seed);
        const int r = GetRandomNumber();
        SeedRandomNumber(seed);
        TheCamera.shakeStrength = 2.0f;
        TheCamera.shakeStartTime = 1000;
        TheCamera.blurExtraAlpha = 0;
        FrameAt(1000);
        const CVector offset = TheCamera.GetPosition() - CVector(10.0f, 20.0f, 30.0f);
        EXPECT_NEAR(offset.x, ((r & 15) - 7) * 0.2f, 1e-4f);
        EXPECT_NEAR(offset.y, (((r >> 4) & 15) - 7) * 0.2f, 1e-4f);
        EXPECT_NEAR(offset.z, (((r >> 8) & 15) - 7) * 0.2f, 1e-4f);
        for (float axis : {offset.x, offset.y, offset.z}) {
            EXPECT_GE(axis, -1.4f - 1e-4f);
            EXPECT_LE(axis, 1.6f + 1e-4f);
        }
        EXPECT_EQ(TheCamera.blurExtraAlpha, 150);  // trunc(510) + 25, capped
    }
}

TEST_F(CameraFrame, AShakeDecaysAndLeavesAPlainBlurAlone)
{
    PlaceView(CVector(10.0f, 20.0f, 30.0f), CVector(10.0f, 30.0f, 30.0f));
    TheCamera.shakeStrength = 1.0f;
    TheCamera.shakeStartTime = 0;
    TheCamera.blurExtraAlpha = 7;
    FrameAt(2500);                             // 1.0 - 2500 x 0.00028 = 0.3 left
    EXPECT_EQ(TheCamera.blurExtraAlpha, 101);  // trunc(76.5) + 25
    TheCamera.blurExtraAlpha = 7;
    FrameAt(3572);  // decayed to nothing
    ExpectNear(TheCamera.GetPosition(), CVector(10.0f, 20.0f, 30.0f));
    EXPECT_EQ(TheCamera.blurExtraAlpha, 7);

    TheCamera.shakeStartTime = 4000;
    TheCamera.blurType = 1;
    FrameAt(4000);
    EXPECT_EQ(TheCamera.blurExtraAlpha, 7);
}

// The probes fire once per 12 frames; in between the smoothed value runs from the probe before to
// the latest with weight (n + 1) / 6, past the latest probe in the second half of the cycle.
TEST_F(CameraFrame, ClearancesBlendOverTheirTwelveFrameCycle)
{
    PlaceView(CVector(0.0f, 0.0f, 10.0f), CVector(0.0f, 10.0f, 10.0f));
    TheCamera.probeAbove = 5.0f;  // the probe before this cycle found a roof 5 units up
    TheCamera.probeRight = 8.0f;
    TheCamera.probeLeft = 14.0f;
    CTimer::frameCounter = 0;
    for (int n = 0; n < 12; ++n) {
        SCOPED_TRACE(n);
        FrameAt(n * 33);
        const float w = (n + 1) / 6.0f;
        EXPECT_NEAR(TheCamera.clearanceAbove, (1 - w) * 5.0f + w * 20.0f, 1e-4f);
    }
    EXPECT_NEAR(TheCamera.clearanceAbove, 35.0f, 1e-4f);  // weight 2 at the end of the cycle
    // The right side is probed on frame 10, the left on frame 8; nothing is hit in an empty world.
    EXPECT_FLOAT_EQ(TheCamera.prevProbeRight, 8.0f);
    EXPECT_FLOAT_EQ(TheCamera.probeRight, 20.0f);
    EXPECT_NEAR(TheCamera.clearanceRight, (1 - 2 / 6.0f) * 8.0f + (2 / 6.0f) * 20.0f, 1e-4f);
    EXPECT_FLOAT_EQ(TheCamera.prevProbeLeft, 14.0f);
    EXPECT_NEAR(TheCamera.clearanceLeft, (1 - 4 / 6.0f) * 14.0f + (4 / 6.0f) * 20.0f, 1e-4f);
}

TEST_F(CameraFrame, TheDetailScaleFollowsTheFieldOfViewTheScreenShapeAndTheDrawDistance)
{
    struct Case
    {
        float fov;
        bool wideScreen;
        bool cutsceneRunning, cutsceneLoaded;
        float raw;
    };
    const Case cases[] = {
        {70.0f, false, false, false, 1.0f},
        {35.0f, false, false, false, 2.0f},
        {70.0f, true, false, false, 4.0f / 3.0f},
        {35.0f, false, true, false, 1.0f},  // a cutscene that plays without being loaded
        {35.0f, false, true, true, 2.0f},
        {0.0f, false, false, false, 1.0f},  // a view that has not set its field of view yet
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fov << " wide " << c.wideScreen << " cutscene " << c.cutsceneRunning);
        CFrontendMenu::SetWideScreen(c.wideScreen);
        CCutsceneDirector::running = c.cutsceneRunning;
        CCutsceneDirector::loaded = c.cutsceneLoaded;
        PlaceView(CVector(), CVector(0.0f, 1.0f, 0.0f), c.fov);
        FrameAt(0);
        EXPECT_FLOAT_EQ(TheCamera.lodDistanceScaleRaw, c.raw);
        EXPECT_FLOAT_EQ(TheCamera.lodDistanceScale, c.raw * 1.2f);
    }
    // The menu's draw distance, 1.2 unless the player chose another, scales the model distances.
    PlaceView(CVector(), CVector(0.0f, 1.0f, 0.0f), 35.0f);
    TheCamera.drawDistanceMultiplier = 1.8f;
    FrameAt(0);
    EXPECT_FLOAT_EQ(TheCamera.lodDistanceScaleRaw, 2.0f);
    EXPECT_FLOAT_EQ(TheCamera.lodDistanceScale, 2.0f * 1.8f);
    CFrontendMenu::SetWideScreen(0);
    CCutsceneDirector::running = 0;
    CCutsceneDirector::loaded = 0;
}

TEST_F(CameraFrame, AverageSpeedIsTheDistancePerFrameOverFourFrames)
{
    for (int frame = 0; frame < 5; ++frame) {
        PlaceView(CVector(0.0f, 2.0f * frame, 0.0f), CVector(0.0f, 2.0f * frame + 10.0f, 0.0f));
        FrameAt(frame * 33);
    }
    // The first frame restarts the average from where the camera is; four moves of 2 follow.
    EXPECT_FLOAT_EQ(TheCamera.averageSpeed, 1.5f);  // 0 + 2 + 2 + 2 over the first sample
    FrameAt(200);
    FrameAt(233);
    FrameAt(266);
    EXPECT_FLOAT_EQ(TheCamera.averageSpeed, 0.5f);  // one move of 2 in the second sample
}

TEST_F(CameraFrame, TheDebugViewDrawsTheWorldWhileTheGamePositionStaysOnTheGameView)
{
    PlayerOnFootAt(CVector(50.0f, 60.0f, 0.0f));
    PlaceView(CVector(1.0f, 2.0f, 3.0f), CVector(1.0f, 12.0f, 3.0f));
    CPad::pads[1].NewState.FaceButton4 = 255;
    FrameAt(0);
    ASSERT_EQ(TheCamera.debugViewOn, 1);
    CCameraView& debug = TheCamera.views[CCameraState::kDebugView];
    EXPECT_EQ(debug.mode, DebugFree);
    ExpectNear(debug.source, CVector(50.0f, 60.0f, 0.0f));

    // The free view looks along its angles: beta a quarter turn from +y is +x.
    debug.alpha = 0.0f;
    debug.beta = kPi / 2.0f;
    CPad::pads[1].OldState.FaceButton4 = 255;  // held: no second toggle
    FrameAt(33);
    EXPECT_EQ(TheCamera.debugViewOn, 1);
    ExpectNear(TheCamera.GetPosition(), CVector(50.0f, 60.0f, 0.0f));
    EXPECT_FLOAT_EQ(KitMatrix().pos.x, 50.0f);
    EXPECT_FLOAT_EQ(KitMatrix().at.x, 1.0f);
    EXPECT_FLOAT_EQ(GetFieldOfView(), 70.0f);
    // The game view follows the ped on foot meanwhile: the game position is its source.
    const CVector& game = TheCamera.GetActiveView().source;
    ExpectNear(TheCamera.gamePosition, game);
    EXPECT_GT((game - CVector(50.0f, 60.0f, 0.0f)).Magnitude(), 1.0f);

    CPad::pads[1].OldState.FaceButton4 = 0;
    FrameAt(66);
    EXPECT_EQ(TheCamera.debugViewOn, 0);
    ExpectNear(TheCamera.GetPosition(), TheCamera.GetActiveView().source);
}

TEST_F(CameraFrame, TheCameraFollowsThePlayersPedOrVehicleByThePedsState)
{
    CVehicle other{VEHICLE_CREATION_TRAFFIC};
    struct Case
    {
        ePedState state;
        bool driving;
        CVehicle* entering;
        int32_t doorLock;
        float carZoom;
        const char* expected;  // "ped", "car" or "other"
    };
    const Case cases[] = {
        {PED_IDLE, false, nullptr, CARLOCK_UNLOCKED, 2.0f, "ped"},
        {PED_DRIVING, true, nullptr, CARLOCK_UNLOCKED, 2.0f, "car"},
        {PED_JACK_VEHICLE, false, &other, CARLOCK_UNLOCKED, 2.0f, "ped"},  // busy on foot
        {PED_EXIT_VEHICLE, true, nullptr, CARLOCK_UNLOCKED, 2.0f, "ped"},
        {PED_PULLED_OUT, true, nullptr, CARLOCK_UNLOCKED, 2.0f, "ped"},
        {PED_BEING_ARRESTED, true, nullptr, CARLOCK_UNLOCKED, 0.0f, "ped"},
        {PED_BEING_ARRESTED, true, nullptr, CARLOCK_UNLOCKED, 2.0f, "car"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "state " << c.state);
        PlayerOnFootAt(CVector());
        if (c.driving)
            PlayerDriving();
        if (c.entering)
            player.m_pVehicle = c.entering;
        other.m_nDoorLock = c.doorLock;
        player.m_nPedState = c.state;
        TheCamera.carZoomLevel = c.carZoom;
        TheCamera.targetEntity = nullptr;
        TheCamera.UpdateTargetEntity();
        const CEntity* expected = c.expected[0] == 'p' ? static_cast<CEntity*>(&player) : &car;
        EXPECT_EQ(TheCamera.targetEntity, expected);
    }
}

// What the camera follows is the level's: once the level has ended the camera keeps none of it, and
// a frame after the end finds none, while the kit camera stays bound.
TEST_F(CameraFrame, AtTheLevelsEndTheCameraForgetsTheEntitiesItFollows)
{
    PlayerOnFootAt(CVector(0.0f, 10.0f, 0.0f));
    FrameAt(0);
    ASSERT_EQ(TheCamera.targetEntity, &player);
    ASSERT_EQ(TheCamera.views[0].targetEntity, &player);
    ASSERT_EQ(TheCamera.views[1].targetEntity, &player);
    TheCamera.views[CCamera::kDebugView].targetEntity = &car;
    TheCamera.pickupShotVehicle = &car;

    TheCamera.Shutdown();
    gPlayers[0].ped = nullptr;  // the game's shutdown deletes the player's ped next
    const auto expectNone = [] {
        EXPECT_EQ(TheCamera.targetEntity, nullptr);
        for (const CCameraView& view : TheCamera.views)
            EXPECT_EQ(view.targetEntity, nullptr);
        EXPECT_EQ(TheCamera.pickupShotVehicle, nullptr);
    };
    expectNone();
    EXPECT_EQ(TheCamera.renderCamera, kitCamera);
    FrameAt(33);
    expectNone();
}

TEST_F(CameraFrame, InitStartsEverythingAfreshButAFadeSurvivesASavedGameLoad)
{
    TheCamera.fadeAlpha = 255.0f;
    TheCamera.screenFadeRunning = 1;
    TheCamera.carZoomLevel = 5.0f;
    TheCamera.GetActiveView().mode = CarFollow;
    CFrontendMenu::SetLoadRequested(true);
    TheCamera.Init();
    CFrontendMenu::SetLoadRequested(false);
    EXPECT_FLOAT_EQ(TheCamera.fadeAlpha, 255.0f);
    EXPECT_EQ(TheCamera.screenFadeRunning, 1);
    EXPECT_EQ(TheCamera.musicFadeOutAtOnce, 1);
    EXPECT_FLOAT_EQ(TheCamera.carZoomLevel, 2.0f);
    EXPECT_EQ(TheCamera.GetActiveView().mode, PedFollow);
    EXPECT_EQ(TheCamera.renderCamera, nullptr);

    TheCamera.Init();
    EXPECT_FLOAT_EQ(TheCamera.fadeAlpha, 0.0f);
    EXPECT_EQ(TheCamera.screenFadeRunning, 0);
    EXPECT_EQ(TheCamera.musicFadeOutAtOnce, 0);
    EXPECT_EQ(TheCamera.aimZoomMin, -1);
    EXPECT_EQ(TheCamera.controllerMode, 14);
    EXPECT_FLOAT_EQ(TheCamera.crosshairX, 0.53f);
    EXPECT_EQ(TheCamera.blurRed, 255);
}

// The replay keeps a copy of the camera's state around a playback: putting it back leaves the
// camera's links to the kit as they are.
TEST_F(CameraFrame, ACopiedStateCarriesNoKitLinks)
{
    PlaceView(CVector(1.0f, 2.0f, 3.0f), CVector(1.0f, 12.0f, 3.0f));
    FrameAt(0);
    CCameraState* saved = new CCameraState(TheCamera);
    const CMatrix savedMatrix(TheCamera.matrix);

    PlaceView(CVector(9.0f, 9.0f, 9.0f), CVector(9.0f, 19.0f, 9.0f));
    TheCamera.carZoomLevel = 4.0f;
    FrameAt(33);

    static_cast<CCameraState&>(TheCamera) = *saved;
    TheCamera.matrix = savedMatrix;
    delete saved;
    EXPECT_FLOAT_EQ(TheCamera.carZoomLevel, 2.0f);
    ExpectNear(TheCamera.GetActiveView().source, CVector(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(TheCamera.renderCamera, kitCamera);
    EXPECT_EQ(TheCamera.viewMatrix.attached, kit::CameraGetViewMatrix(kitCamera));
    FrameAt(66);
    EXPECT_FLOAT_EQ(KitMatrix().pos.x, 1.0f);
}

}  // namespace
