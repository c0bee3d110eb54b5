// The follow views in a world of boxes: behind the ped on foot (the pivot, the turn behind it at
// the centre button or a gun fired, walls in the way, the lift over a van, the mouse-look
// distances) and behind a car (the string's length, a camera straight above, the snap back behind
// after looking aside, the swing after a turn, the pull-in in front of walls, a low roof), and with
// the chooser: the zoom in a close zone and the switches into and out of a car through them.
#include <gtest/gtest.h>

#include <cmath>

#include "camera/Camera.h"
#include "camera/CameraFixture.h"
#include "camera/CameraMaths.h"
#include "camera/ViewWorld.h"
#include "frontend/FrontendMenu.h"
#include "gameplay/WeaponInfo.h"
#include "loading/HierarchyModelInfo.h"
#include "platform/kit/Camera.h"
#include "platform/kit/Frame.h"
#include "support/PadFixture.h"
#include "vehicles/Car.h"
#include "world/CullZoneSet.h"
#include "world/PhysicsFixture.h"

namespace {

using test::ExpectNear;

constexpr float kPi = 3.1415927f;
constexpr float kDegree = kPi / 180.0f;
constexpr int32_t kBehindWallModel = 701;  // across -y, 1.0 behind the ped, 4 wide
constexpr int32_t kBoxModel = 702;         // four walls round the ped, 1.0 from it
constexpr int32_t kCarModel = 703;         // 2 x 4 x 1.5: a box length of 4.47
constexpr int32_t kVanModel = 704;         // 2 x 5, 2.5 high
constexpr int32_t kCarWallModel = 705;     // across -y at y -4, wide and tall
constexpr int32_t kPostModel = 706;        // a post 1 wide at y -2.5..-3
constexpr int32_t kRoofModel = 707;        // a slab from z 4.5 to 5.5 over everything near
constexpr int32_t kNoColModel = 708;       // a model with no collision model
constexpr int32_t kBystanderModel = 709;   // a ped's ball of radius 0.4
constexpr int32_t kBackWallModel = 710;    // across -y at y -3.5

float Wrapped(float angle)
{
    WrapAnglePi(angle);
    return angle;
}

float Horizontal(const CVector& a, const CVector& b)
{
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y));
}

class FollowViews : public test::ViewWorld
{
protected:
    void SetUp() override
    {
        test::ViewWorld::SetUp();
        if (HasFatalFailure())
            return;
        DeclareWalls(kBehindWallModel, {{CVector(-2.0f, -1.5f, 0.0f), CVector(2.0f, -1.0f, 10.0f)}});
        DeclareWalls(kBoxModel, {{CVector(-1.5f, -1.5f, 0.0f), CVector(1.5f, -1.0f, 10.0f)},
                                {CVector(-1.5f, 1.0f, 0.0f), CVector(1.5f, 1.5f, 10.0f)},
                                {CVector(-1.5f, -1.5f, 0.0f), CVector(-1.0f, 1.5f, 10.0f)},
                                {CVector(1.0f, -1.5f, 0.0f), CVector(1.5f, 1.5f, 10.0f)}});
        DeclareWalls(kCarModel, {{CVector(-1.0f, -2.0f, -0.5f), CVector(1.0f, 2.0f, 1.0f)}});
        DeclareWalls(kVanModel, {{CVector(-1.0f, -2.5f, -1.0f), CVector(1.0f, 2.5f, 1.5f)}});
        DeclareWalls(kCarWallModel, {{CVector(-20.0f, -4.5f, 0.0f), CVector(20.0f, -4.0f, 20.0f)}});
        DeclareWalls(kPostModel, {{CVector(-0.5f, -3.0f, 0.0f), CVector(0.5f, -2.5f, 20.0f)}});
        DeclareWalls(kRoofModel, {{CVector(-30.0f, -30.0f, 4.5f), CVector(30.0f, 30.0f, 5.5f)}});
        CModelInfoStore::AddAtomicModel(kNoColModel);
        CPedModelInfo* bystander = CModelInfoStore::AddPedModel(kBystanderModel);
        bystander->SetColModel(&CCollisionTests::pedModel, false);
        bystander->hitColModel = new CColModel();
        bystander->hitColModel->boundingBox.Set(CVector(-0.4f, -0.4f, -0.4f), CVector(0.4f, 0.4f, 0.4f), 0, 0);
        bystander->hitColModel->boundingSphere.Set(0.4f, CVector(), 0, 0);
        bystander->hitColModel->spheres = new CCollisionSphere[1];
        bystander->hitColModel->spheres[0].Set(0.4f, CVector(), 0, 0);
        bystander->hitColModel->numSpheres = 1;
        DeclareWalls(kBackWallModel, {{CVector(-10.0f, -4.0f, 0.0f), CVector(10.0f, -3.5f, 10.0f)}});
        TheCamera.pedZoomLevel = 2.0f;
        TheCamera.pedZoomValue = 1.5f;
        TheCamera.carZoomLevel = 2.0f;
        TheCamera.carZoomValue = 1.9f;
    }

    // A car of the model at the point facing +y, in the world or not.
    CCar* MakeCar(int32_t model, const CVector& at, bool inWorld)
    {
        CCar* car = Place(new CCar(model, VEHICLE_CREATION_MISSION), model, at);
        if (inWorld)
            CWorld::AddEntity(car);
        made.push_back(car);
        return car;
    }

    static void Steps(CCameraView& view, int count) { Step(view, count); }

    // A whole camera frame with the chooser, 20 ms on.
    static void Frame()
    {
        CTimer::timeInMilliseconds += 20;
        TheCamera.Process();
        ++CTimer::frameCounter;
    }

    void Drive(CCar* car)
    {
        player.m_nPedState = PED_DRIVING;
        player.m_bInVehicle = 1;
        player.m_pVehicle = car;
        TheCamera.targetEntity = car;
    }
};

// ---- on foot ----------------------------------------------------------------------------------------

TEST_F(FollowViews, ThePivotFallsBackBesideAPedSeenFromStraightAboveAndTheTargetIsAveraged)
{
    CCameraView& view = StartView(PedFollow, &player, CVector(0.0f, 0.0f, 10.0f));
    Step(view);
    EXPECT_NEAR(view.distance, std::sqrt(2.0f), 1e-5f);
    EXPECT_NEAR(view.beta, kPi / 4.0f, 1e-5f);
    // The camera stands out along (1, 1), backed away from it by the zoom distance, and looks at the
    // ped 0.5 above its position.
    EXPECT_NEAR(view.source.x, view.source.y, 1e-4f);
    EXPECT_GT(view.source.x, 1.0f + 1.5f * 0.7f);
    ExpectNear(view.lookAt, CVector(0.0f, 0.0f, 1.5f));
    EXPECT_FLOAT_EQ(view.fov, 70.0f);
    EXPECT_FALSE(view.resetThisFrame);

    // Then the mean of this frame's and the last frame's positions.
    player.matrix.SetTranslate(0.0f, 2.0f, 1.0f);
    Step(view);
    ExpectNear(view.lookAt, CVector(0.0f, 1.0f, 1.5f));
    player.matrix.SetTranslate(0.0f, 4.0f, 1.0f);
    Step(view);
    ExpectNear(view.lookAt, CVector(0.0f, 3.0f, 1.5f));
}

TEST_F(FollowViews, TheCentreButtonTurnsBehindThePedOrPastAWallBehindIt)
{
    // The ped faces +y: straight behind it is -y (270 degrees). The first free line 4.5 long past
    // the wall 1.0 behind and 2.0 to each side is 65 degrees round; the turn goes 24.8 degrees
    // further. Walled in all round, the turn stays on the goal itself.
    struct Case
    {
        const char* name;
        int32_t wall;
        float desired;  // degrees
    };
    const Case cases[] = {
        {"open", -1, 270.0f},
        {"a wall behind", kBehindWallModel, 270.0f + 65.0f + 24.8f},
        {"walled in", kBoxModel, 270.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CBuilding* wall = c.wall >= 0 ? Build(c.wall) : nullptr;
        CCameraView& view = StartView(PedFollow, &player, CVector(0.0f, 0.8f, 2.0f));  // in front of the ped
        Step(view);
        CPad::pads[0].NewState.LeftShoulder1 = 255;
        Step(view);
        EXPECT_NEAR(Wrapped(CCameraView::followState.desiredBeta - c.desired * kDegree), 0.0f, 1e-3f);
        EXPECT_TRUE(view.autoTurnActive);
        for (int i = 0; i < 200 && view.autoTurnActive; i++)
            Step(view);
        EXPECT_FALSE(view.autoTurnActive);  // ended within a degree
        EXPECT_LT(std::fabs(Wrapped(view.beta - c.desired * kDegree)), kDegree);
        // Never inside the walls.
        if (c.wall == kBoxModel) {
            EXPECT_LE(std::fabs(view.source.x), 1.0f + 1e-4f);
            EXPECT_LE(std::fabs(view.source.y), 1.0f + 1e-4f);
        }
        CPad::pads[0].NewState.LeftShoulder1 = 0;
        if (wall)
            TakeDown(wall);
    }
}

TEST_F(FollowViews, AGunFiredTurnsTheCameraBehindThePedAMeleeWeaponDoesNot)
{
    struct Case
    {
        eWeaponType weapon;
        bool turns;
    };
    for (const Case& c : {Case{WEAPONTYPE_UZI, true}, Case{WEAPONTYPE_COLT45, true}, Case{WEAPONTYPE_BASEBALLBAT, false},
                          Case{WEAPONTYPE_UNARMED, false}, Case{WEAPONTYPE_DETONATOR, false}}) {
        SCOPED_TRACE(c.weapon);
        player.m_nCurrentWeaponSlot = static_cast<int8_t>(c.weapon);
        player.m_aWeapons[c.weapon].type = c.weapon;
        CCameraView& view = StartView(PedFollow, &player, CVector(0.0f, 3.0f, 2.0f));  // in front
        Step(view);
        CPad::pads[0].NewState.FaceButton4 = 255;  // fire
        Steps(view, 150);
        if (c.turns)
            EXPECT_NEAR(Wrapped(view.beta + kPi / 2.0f), 0.0f, kDegree);  // behind: -y
        else
            EXPECT_NEAR(view.beta, kPi / 2.0f, 1e-4f);
        CPad::pads[0].NewState.FaceButton4 = 0;
    }
}

TEST_F(FollowViews, AVanBesideThePedLiftsTheCameraOverItAndItSinksAFrameAfterTheVanGoes)
{
    CCar* van = MakeCar(kVanModel, CVector(0.0f, -3.0f, 1.0f), true);  // between the ped and the camera
    CCameraView& view = StartView(PedFollow, &player, CVector(0.0f, -4.0f, 2.0f));
    Step(view);  // a check frame
    EXPECT_FLOAT_EQ(view.vehicleHeightAdjust, 2.5f + 0.1f);
    EXPECT_FALSE(view.nearTrainSide);
    // It rises at gain 0.2 and acceleration 0.025 toward the ped's height plus the lift.
    const float before = view.heightSmoothed;
    Step(view);
    EXPECT_GT(view.heightSmoothed, before);
    Steps(view, 400);
    EXPECT_NEAR(view.source.z, 1.0f + 2.6f, 0.02f);

    TakeDown(van);
    int frames = 0;
    while (view.vehicleHeightAdjust != 0.0f && frames++ < 20)
        Step(view);
    ASSERT_EQ(view.vehicleHeightAdjust, 0.0f);  // seen gone on the next check frame
    const float lifted = view.heightSmoothed;
    Step(view);  // the first frame without the van only starts the delay
    EXPECT_EQ(view.heightSmoothed, lifted);
    Step(view);
    EXPECT_LT(view.heightSmoothed, lifted);
    Steps(view, 400);
    EXPECT_NEAR(view.heightSmoothed, 0.0f, 0.02f);
}

TEST_F(FollowViews, WithMouseLookTheCameraKeepsItsDistanceByThePitch)
{
    CFrontendMenu::SetMouseLook(true);
    // 1.7 + 2 cos a: level 3.7; looking down fully (-89.5 degrees) about 1.717; looking up 30
    // degrees (3 alpha capped at 90) the shortest, 1.7.
    struct Case
    {
        float alpha;
        float distance;
    };
    for (const Case& c : {Case{0.0f, 3.7f}, Case{-1.5620697f, 1.7174533f}, Case{0.5235988f, 1.7f},
                          Case{0.2f, 1.7f + 2.0f * std::cos(0.6f)}}) {
        SCOPED_TRACE(c.alpha);
        CCameraView& view = StartView(PedFollow, &player, CVector(0.0f, -4.0f, 2.0f));
        view.alpha = c.alpha;
        view.beta = kPi / 2.0f;
        Step(view);
        const CVector head(0.0f, 0.0f, 1.8f);  // the ped's position + 0.8
        ExpectNear(view.lookAt, head);
        EXPECT_NEAR((view.source - head).Magnitude(), c.distance, 1e-4f);
        EXPECT_NEAR(view.source.y, -c.distance * std::cos(c.alpha), 1e-4f);
    }
    CFrontendMenu::SetMouseLook(false);
}

// A ped on the mouse view's line of sight pulls the camera in only when 1.0 or less of the line lies
// behind it, or the rest of the line is blocked too; otherwise the near clip comes in over it.
TEST_F(FollowViews, APedInTheMouseViewsLineOfSightPullsTheCameraInOnlyNearTheEndOrBeforeAWall)
{
    CFrontendMenu::SetMouseLook(true);
    struct Case
    {
        const char* name;
        float pedY;  // the bystander's ball at (0, pedY, 1.8)
        bool wall;
        float sourceY;
        float nearClip;
    };
    const Case cases[] = {
        {"1.15 of the line behind a ped", -2.95f, false, -3.7f, 3.7f - 2.55f - 0.35f},
        {"the same before a wall", -2.95f, true, -3.5f, 0.9f},
        {"0.9 of the line behind a ped", -3.2f, false, -2.8f, 0.9f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPed* bystander = Add(new CPed(4), kBystanderModel, CVector(0.0f, c.pedY, 1.8f));
        made.push_back(bystander);
        CBuilding* wall = c.wall ? Build(kBackWallModel) : nullptr;
        kit::CameraSetNearClipPlane(kitCamera, 0.9f);
        CCameraView& view = StartView(PedFollow, &player, CVector(0.0f, -4.0f, 2.0f));
        view.alpha = 0.0f;
        view.beta = kPi / 2.0f;
        Step(view);
        EXPECT_NEAR(view.source.y, c.sourceY, 1e-3f);
        EXPECT_NEAR(view.source.x, 0.0f, 1e-4f);
        EXPECT_NEAR(NearClip(), c.nearClip, 1e-3f);
        if (wall)
            TakeDown(wall);
        TakeDown(bystander);
    }
    CFrontendMenu::SetMouseLook(false);
}

// ---- by car ----------------------------------------------------------------------------------------------

TEST_F(FollowViews, TheStringRunsFromTheShortestToTheLongestDistanceByTheCarsLength)
{
    CCar* car = MakeCar(kCarModel, CVector(), false);
    struct Case
    {
        float length;
        float from;  // the camera's distance before
        float minDistance, maxDistance, after;
    };
    const Case cases[] = {
        {10.0f, 7.0f, 6.0f, 12.0f, 7.0f},  // within the string
        {10.0f, 2.0f, 6.0f, 12.0f, 6.0f},
        {10.0f, 30.0f, 6.0f, 12.0f, 12.0f},
        {4.0f, 2.0f, 3.5f, 6.0f, 3.5f},
        {4.0f, 5.0f, 3.5f, 6.0f, 5.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.length << " from " << c.from);
        CCameraView& view = StartView(CarFollow, car, CVector(0.0f, -c.from, 3.0f));
        view.resetThisFrame = false;
        view.SetStringLength(CVector(), c.length);
        EXPECT_FLOAT_EQ(view.minDistance, c.minDistance);
        EXPECT_FLOAT_EQ(view.maxDistance, c.maxDistance);
        ExpectNear(view.source, CVector(0.0f, -c.after, 3.0f));
    }
}

TEST_F(FollowViews, ACameraStraightAboveTheCarIsPlacedTheLongestDistanceBehindIt)
{
    CCar* car = MakeCar(kCarModel, CVector(5.0f, 5.0f, 1.0f), false);
    car->matrix.SetRotateZ(-kPi / 2.0f);  // facing +x
    car->matrix.GetPosition() = CVector(5.0f, 5.0f, 1.0f);
    CCameraView& view = StartView(CarFollow, car, CVector(5.0f, 5.0f, 12.0f));
    Step(view);
    const float longest = 0.1f + std::sqrt(20.0f) + 1.9f;
    EXPECT_FLOAT_EQ(view.maxDistance, longest);
    EXPECT_NEAR(view.source.x, 5.0f - longest, 1e-3f);
    EXPECT_NEAR(view.source.y, 5.0f, 1e-3f);
    ExpectNear(view.lookAt, CVector(5.0f, 5.0f, 1.0f + 1.5f - 0.1f));
    EXPECT_FLOAT_EQ(view.fov, 70.0f);
}

TEST_F(FollowViews, ACarModelWithoutACollisionModelKeepsTheViewStill)
{
    CCar* car = MakeCar(kNoColModel, CVector(), false);
    CCameraView& view = StartView(CarFollow, car, CVector(3.0f, -4.0f, 2.0f));
    view.front = CVector(0.0f, 1.0f, 0.0f);
    Step(view);
    ExpectNear(view.source, CVector(3.0f, -4.0f, 2.0f));
    ExpectNear(view.front, CVector(0.0f, 1.0f, 0.0f));
    EXPECT_TRUE(view.resetThisFrame);
}

TEST_F(FollowViews, LettingGoOfLookLeftSnapsTheCameraBehindTheCar)
{
    CCar* car = MakeCar(kCarModel, CVector(0.0f, 0.0f, 1.0f), false);
    Drive(car);
    CCameraView& view = StartView(CarFollow, car, CVector(-4.0f, -4.0f, 3.0f));  // behind and to the left
    Frame();
    const float offBehind = Wrapped(HeadingOf(view.lookAt - view.source) - kPi / 2.0f);
    EXPECT_GT(std::fabs(offBehind), 10.0f * kDegree);

    CPad::pads[0].NewState.LeftShoulder2 = 255;
    Frame();
    EXPECT_EQ(view.lookDirection, LOOK_LEFT);
    EXPECT_TRUE(view.lookingLeft);
    CPad::pads[0].NewState.LeftShoulder2 = 0;
    Frame();
    EXPECT_EQ(view.lookDirection, LOOK_AHEAD);
    EXPECT_NEAR(Wrapped(view.beta - kPi / 2.0f), 0.0f, 1e-4f);
    EXPECT_NEAR(view.source.x, 0.0f, 1e-3f);
    EXPECT_LT(view.source.y, -view.minDistance + 1e-3f);
    EXPECT_EQ(TheCamera.placeBehindPlayer, 0);
}

TEST_F(FollowViews, ACarTurningByMoreThan20DegreesWhileDrivingOnSwingsTheCameraBehindIt)
{
    struct Case
    {
        float turn;  // degrees
        bool swings;
    };
    for (const Case& c : {Case{15.0f, false}, Case{30.0f, true}, Case{-60.0f, true}}) {
        SCOPED_TRACE(c.turn);
        CCar* car = MakeCar(kCarModel, CVector(0.0f, 0.0f, 1.0f), false);
        CCameraView& view = StartView(CarFollow, car, CVector(0.0f, -6.0f, 3.0f));
        Steps(view, 3);
        const float heading = kPi / 2.0f + c.turn * kDegree;
        car->matrix.SetRotateZ(c.turn * kDegree);
        car->matrix.GetPosition() = CVector(0.0f, 0.0f, 1.0f);
        car->moveSpeed = 0.5f * car->matrix.GetForward();
        Step(view);
        EXPECT_EQ(view.testIdealPosition, c.swings);
        if (!c.swings) {
            Steps(view, 50);
            EXPECT_NEAR(view.beta, kPi / 2.0f, 1e-3f);
        } else {
            int frames = 1;
            for (; frames < 1000 && view.testIdealPosition; frames++)
                Step(view);
            EXPECT_GT(frames, 10);  // a swing, not a jump
            EXPECT_LT(std::fabs(Wrapped(view.beta - heading)), 2.0f * kDegree);
            EXPECT_LT(std::fabs(Wrapped(HeadingOf(view.lookAt - view.source) - heading)), 2.0f * kDegree);
        }
        TakeDown(car);
    }
}

TEST_F(FollowViews, AWallInFrontOfTheCameraPullsItInAtOnceAndOneBehindTheIdealPointSmoothly)
{
    CCar* car = MakeCar(kCarModel, CVector(0.0f, 0.0f, 1.0f), false);
    CCameraView& view = StartView(CarFollow, car, CVector(0.0f, -6.0f, 3.0f));
    Steps(view, 3);
    ASSERT_NEAR(view.source.y, -view.maxDistance, 1e-3f);

    // The wall at y -4 between them: not seen off a check frame, the camera pulled to it on one.
    CBuilding* wall = Build(kCarWallModel);
    view.frameCounter = 1;
    Step(view);
    EXPECT_NEAR(view.source.y, -view.maxDistance, 1e-3f);
    view.frameCounter = 0;
    Step(view);
    EXPECT_NEAR(view.source.y, -4.0f, 1e-3f);
    EXPECT_TRUE(CCameraView::followState.pullInBlocked);
    // Then tested every frame while it stays blocked, until it is clear.
    Steps(view, 3);
    EXPECT_NEAR(view.source.y, -4.0f, 1e-3f);
    TakeDown(wall);
    Step(view);
    EXPECT_FALSE(CCameraView::followState.pullInBlocked);

    // A post on the line behind the car, the camera off to its side while it swings behind: the
    // camera comes in toward the post's 2.5 smoothly.
    StartView(CarFollow, car, CVector(-4.0f, -4.0f, 3.0f));
    Step(view);
    CBuilding* post = Build(kPostModel);
    car->moveSpeed = CVector(0.0f, 0.5f, 0.0f);
    const float start = Horizontal(view.source, car->matrix.GetPosition());
    view.frameCounter = 0;
    Step(view);
    ASSERT_TRUE(view.testIdealPosition);
    EXPECT_TRUE(CCameraView::followState.pullInBlocked);
    const float first = Horizontal(view.source, car->matrix.GetPosition());
    EXPECT_LT(first, start - 0.001f);
    EXPECT_GT(first, start - 0.1f * (start - 2.5f));
    Steps(view, 100);
    EXPECT_LT(Horizontal(view.source, car->matrix.GetPosition()), 2.5f + 0.1f);
    TakeDown(post);
}

TEST_F(FollowViews, ALowRoofLowersThePitchFasterAndPullsTheNearClipIn)
{
    CCar* car = MakeCar(kCarModel, CVector(0.0f, 0.0f, 1.0f), false);
    for (const bool roofed : {false, true}) {
        SCOPED_TRACE(roofed);
        CBuilding* roof = roofed ? Build(kRoofModel) : nullptr;
        CCameraView& view = StartView(CarFollow, car, CVector(0.0f, -6.0f, 2.5f));
        kit::CameraSetNearClipPlane(kitCamera, 0.3f);
        Step(view);  // a check frame
        EXPECT_EQ(CCameraView::followState.lowCeiling, roofed);
        EXPECT_FLOAT_EQ(CCameraView::followState.pitchGain, roofed ? 0.3f : 0.15f);
        EXPECT_FLOAT_EQ(CCameraView::followState.pitchAcceleration, roofed ? 0.03f : 0.015f);
        EXPECT_FLOAT_EQ(NearClip(), roofed ? 0.9f : 0.3f);
        // The pitch goes down under the roof; the near clip stays in on the frames between checks.
        Steps(view, 5);
        if (roofed)
            EXPECT_LT(view.alpha, -0.01f);
        else
            EXPECT_NEAR(view.alpha, 0.0f, 1e-6f);
        kit::CameraSetNearClipPlane(kitCamera, 0.3f);
        Step(view);
        EXPECT_FLOAT_EQ(NearClip(), roofed ? 0.9f : 0.3f);
        EXPECT_LT(view.source.z, 4.5f);
        if (roof)
            TakeDown(roof);
    }
}

// ---- with the chooser ---------------------------------------------------------------------------------------

TEST_F(FollowViews, AZoomStepInACloseZoneKeepsTheCarLevelWithinItsSixSteps)
{
    CCar* car = MakeCar(kCarModel, CVector(0.0f, 0.0f, 1.0f), false);
    Drive(car);
    CCullZoneSet::AddCullLine(CVector(), -50.0f, 50.0f, -50.0f, 50.0f, -50.0f, 50.0f,
                              CCullZoneSet::kNoCullZone | CCullZoneSet::kAttribute01, 0);
    CTimer::frameCounter = 6;  // the player's flags
    CCullZoneSet::Update();
    ASSERT_TRUE(CCullZoneSet::PlayerFlag01());
    CPad::pads[0].Mode = 1;
    struct Case
    {
        float level;
        bool lower;
        float expected;
        int16_t mode;
    };
    // Level 5 is the cinematic camera's: its first shot rides on the car.
    for (const Case& c : {Case{0.0f, true, 5.0f, BodyMounted}, Case{5.0f, false, 0.0f, InVehicle},
                          Case{3.0f, false, 4.0f, TopDownVehicle}, Case{2.0f, true, 1.0f, CarFollow}}) {
        SCOPED_TRACE(c.level);
        StartView(CarFollow, car, CVector(0.0f, -6.0f, 3.0f));
        TheCamera.carZoomLevel = c.level;
        TheCamera.chooserCounter = TheCamera.chooserPeriod - 1;  // a check frame: in the close zone
        CPad& pad = CPad::pads[0];
        pad.OldState = CPadState();
        pad.NewState.DPadUp = c.lower ? 255 : 0;
        pad.NewState.DPadDown = c.lower ? 0 : 255;
        Frame();
        pad.NewState = CPadState();
        pad.OldState = CPadState();
        EXPECT_EQ(TheCamera.inCloseZone, 1);
        EXPECT_FLOAT_EQ(TheCamera.carZoomLevel, c.expected);
        EXPECT_EQ(TheCamera.GetActiveView().mode, c.mode);
    }
}

TEST_F(FollowViews, GettingIntoAndOutOfACarSwitchesBetweenTheRealFollowViews)
{
    CCar* car = MakeCar(kCarModel, CVector(3.0f, 0.0f, 1.0f), false);
    CCameraView& foot = StartView(PedFollow, &player, CVector(0.0f, -4.0f, 2.0f));
    for (int i = 0; i < 20; i++)
        Frame();
    EXPECT_EQ(foot.mode, PedFollow);
    EXPECT_NEAR(TheCamera.GetPosition().x, 0.0f, 1e-3f);
    EXPECT_LT(TheCamera.GetPosition().y, -1.85f);

    // In: a switch of 950 ms to the car follow view, which then stands on its string behind the car.
    player.matrix.SetTranslate(3.0f, 0.0f, 1.0f);
    Drive(car);
    Frame();
    const uint32_t started = CTimer::timeInMilliseconds;
    CCameraView& inCar = TheCamera.GetActiveView();
    EXPECT_EQ(inCar.mode, CarFollow);
    EXPECT_EQ(TheCamera.switching, 1);
    EXPECT_EQ(TheCamera.switchDuration, 950u);
    while (TheCamera.switching && CTimer::timeInMilliseconds < started + 2000)
        Frame();
    EXPECT_GE(CTimer::timeInMilliseconds, started + 950);
    const float onString = Horizontal(TheCamera.GetPosition(), car->matrix.GetPosition());
    EXPECT_GE(onString, inCar.minDistance - 1e-3f);
    EXPECT_LE(onString, inCar.maxDistance + 1e-3f);
    ExpectNear(TheCamera.GetPosition(), inCar.source, 1e-3f);
    EXPECT_GT(DotProduct(TheCamera.matrix.GetForward(), Unit(inCar.lookAt - inCar.source)), 0.999f);

    // Out: 1350 ms back to the on-foot view, 1.85 and the zoom distance from the ped.
    player.m_nPedState = PED_IDLE;
    player.m_bInVehicle = 0;
    player.m_pVehicle = nullptr;
    TheCamera.targetEntity = &player;
    Frame();
    const uint32_t left = CTimer::timeInMilliseconds;
    EXPECT_EQ(TheCamera.GetActiveView().mode, PedFollow);
    EXPECT_EQ(TheCamera.switchDuration, 1350u);
    while (TheCamera.switching && CTimer::timeInMilliseconds < left + 3000)
        Frame();
    EXPECT_GE(CTimer::timeInMilliseconds, left + 1350);
    const float onFoot = Horizontal(TheCamera.GetPosition(), player.matrix.GetPosition());
    EXPECT_GT(onFoot, 1.85f);
    EXPECT_LT(onFoot, 1.85f + 1.5f);
}

}  // namespace
