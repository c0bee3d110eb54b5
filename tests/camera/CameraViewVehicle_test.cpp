// The vehicle views beside the follow views: from the driver's seat (rolling with the car, lifted
// while it lies on its roof, higher in a boat, from a ped's head by the look-around stick), behind
// a boat beside a quay and at a long zoom, and from high above a still, a fast and a roofed car.
#include <gtest/gtest.h>

#include <cmath>

#include "camera/Camera.h"
#include "camera/ViewWorld.h"
#include "core/Pad.h"
#include "core/Timer.h"

namespace {

using test::ExpectNear;

constexpr float kPi = 3.1415927f;
constexpr int32_t kCarModel = 741;
constexpr int32_t kBoatModel = 742;
constexpr int32_t kQuayModel = 743;  // along y at x -4..-3 south of the boat, tall
constexpr int32_t kSlabModel = 744;  // a slab from z 30 to 30.5 over everything near

class VehicleViews : public test::ViewWorld
{
protected:
    void SetUp() override
    {
        ViewWorld::SetUp();
        if (HasFatalFailure())
            return;
        DeclareWalls(kQuayModel, {{CVector(-4.0f, -30.0f, -5.0f), CVector(-3.0f, -0.5f, 10.0f)}});
        DeclareWalls(kSlabModel, {{CVector(-60.0f, -60.0f, 30.0f), CVector(60.0f, 60.0f, 30.5f)}});
    }

    static constexpr float kSeatY = 0.3f;
    static constexpr float kSeatZ = 0.2f;

    CVehicle* Car(const CVector& at = CVector(0.0f, 0.0f, 1.0f))
    {
        return MakeVehicle(kCarModel, VEHICLE_KIND_CAR, CVector(-0.4f, kSeatY, kSeatZ), at);
    }
};

// ---- mode 16 ------------------------------------------------------------------------------------------

TEST_F(VehicleViews, TheSeatViewRisesOffTheRoofOfAnOverturnedCarAndSinksBackOnceItIsRighted)
{
    CVehicle* car = Car();
    CCameraView& view = StartView(InVehicle, car);
    Step(view);
    // Upright: the seat's height and length, 0.62 and 0.08 up and along, looking along the car.
    ExpectNear(view.source, CVector(0.0f, kSeatY + 0.08f, 1.0f + kSeatZ + 0.62f), 1e-5f);
    ExpectNear(view.front, CVector(0.0f, 1.0f, 0.0f), 1e-5f);
    ExpectNear(view.up, CVector(0.0f, 0.0f, 1.0f), 1e-5f);
    EXPECT_FLOAT_EQ(view.fov, 60.0f);

    // On its roof (turned half round its forward axis): the seat lies below the car's middle.
    car->matrix.GetRight() = CVector(-1.0f, 0.0f, 0.0f);
    car->matrix.GetUp() = CVector(0.0f, 0.0f, -1.0f);
    const float seatZ = 1.0f - kSeatZ - 0.62f;
    struct Frame
    {
        int frames;  // more frames of the view
        bool upsideDown;
        float lift;
    };
    const Frame frames[] = {
        {1, true, 0.03f}, {4, true, 0.15f}, {30, true, 0.5f}, {1, false, 0.47f}, {30, false, 0.0f},
    };
    for (const Frame& f : frames) {
        SCOPED_TRACE(testing::Message() << f.frames << (f.upsideDown ? " on its roof" : " righted") << " " << f.lift);
        if (!f.upsideDown) {
            car->matrix.GetRight() = CVector(1.0f, 0.0f, 0.0f);
            car->matrix.GetUp() = CVector(0.0f, 0.0f, 1.0f);
        }
        Step(view, f.frames);
        const float seat = f.upsideDown ? seatZ : 1.0f + kSeatZ + 0.62f;
        EXPECT_NEAR(view.source.z, seat + f.lift, 1e-4f);
        // The view rolls with the car.
        ExpectNear(view.up, f.upsideDown ? CVector(0.0f, 0.0f, -1.0f) : CVector(0.0f, 0.0f, 1.0f), 1e-5f);
    }
}

TEST_F(VehicleViews, TheSeatViewTakesTheBoatsFrontSeatHalfAUnitHigher)
{
    CVehicle* boat = MakeVehicle(kBoatModel, VEHICLE_KIND_BOAT, CVector(0.0f, -1.0f, 0.5f), CVector(3.0f, 0.0f, 0.0f));
    CCameraView& view = StartView(InVehicle, boat);
    Step(view);
    ExpectNear(view.source, CVector(3.0f, -1.0f + 0.08f, 0.5f + 0.62f + 0.5f), 1e-5f);
}

TEST_F(VehicleViews, APedInTheSeatViewLooksFromItsHeadByTheLookAroundStickAlone)
{
    GivePlayerAHead();
    struct Case
    {
        float timeStep;
        bool mouse;  // the mouse moved as well
    };
    // The right stick held right: 0.0571429 x 0.875 x (0.01 x its look-around value)^2 to the right
    // each frame, whatever the time step, and the mouse does not turn this view.
    CPad::ForIndex(0)->NewState.RightStickX = 128;
    const float x = 0.01f * static_cast<float>(CPad::ForIndex(0)->LookAroundLeftRight());
    CPad::ForIndex(0)->NewState.RightStickX = 0;
    ASSERT_GT(x, 0.0f);
    const float turn = 0.0571429f * 0.875f * x * x;
    const Case cases[] = {{1.0f, false}, {3.0f, false}, {1.0f, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.timeStep << (c.mouse ? " with the mouse" : ""));
        player.m_fHeading = 0.0f;
        CCameraView& view = StartView(InVehicle, &player);
        Step(view);
        EXPECT_FLOAT_EQ(view.fov, 70.0f);
        EXPECT_NEAR(view.beta, kPi / 2.0f, 1e-5f);
        CTimer::timeStep = c.timeStep;
        CPad::ForIndex(0)->NewState.RightStickX = 128;
        CPad::mouseNew.X = c.mouse ? 40.0f : 0.0f;
        Step(view);
        CPad::ForIndex(0)->NewState.RightStickX = 0;
        CPad::mouseNew.X = 0.0f;
        CTimer::timeStep = 1.0f;
        EXPECT_NEAR(view.beta, kPi / 2.0f - turn, 1e-4f);
        EXPECT_NEAR(player.m_fHeading, -turn, 1e-4f);
    }
}

// ---- mode 22 ------------------------------------------------------------------------------------------

TEST_F(VehicleViews, TheBoatViewStandsBehindTheBoatOrFortyDegreesAwayFromAQuay)
{
    struct Case
    {
        const char* what;
        float zoom;
        bool quay;
        float angle;  // of the camera round the boat, from straight behind, to the boat's right
    };
    // No water under the boat here: the water height is 2.75 above level 0.
    const Case cases[] = {
        {"open water", 0.0f, false, 0.0f},
        {"open water, zoomed out", 3.9f, false, 0.0f},
        {"a quay on the left", 0.0f, true, 40.0f},
        {"a quay on the left, zoomed out", 1.0f, true, 40.0f},
    };
    CVehicle* boat = MakeVehicle(kBoatModel, VEHICLE_KIND_BOAT, CVector(), CVector(0.0f, 0.0f, 0.5f));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CBuilding* quay = c.quay ? Build(kQuayModel) : nullptr;
        TheCamera.carZoomValue = c.zoom;
        CCameraView& view = StartView(BoatFollow, boat, CVector(0.0f, -5.0f, 3.0f));
        Step(view, 100);
        // The boat heads +y (pi/2); the camera at pi/2 + angle, 7 + 2 x zoom behind.
        const float a = kPi / 2.0f + c.angle * kPi / 180.0f;
        const float reach = 7.0f + 2.0f * c.zoom;
        ExpectNear(view.source, CVector(-reach * std::cos(a), -reach * std::sin(a), 2.75f + c.zoom), 1e-3f);
        const float lift = c.zoom < 0.05f ? (0.05f - c.zoom) * 2.2f : 0.0f;
        ExpectNear(view.lookAt, CVector(0.0f, 0.0f, 0.5f + lift + 0.5f + c.zoom), 1e-5f);
        EXPECT_FALSE(CCameraView::vehicleState.boatBlocked);
        if (quay)
            TakeDown(quay);
    }
}

TEST_F(VehicleViews, TheBoatViewSwingsSmoothlyAwayFromAQuayThatComesIntoView)
{
    CVehicle* boat = MakeVehicle(kBoatModel, VEHICLE_KIND_BOAT, CVector(), CVector(0.0f, 0.0f, 0.5f));
    TheCamera.carZoomValue = 0.0f;
    CCameraView& view = StartView(BoatFollow, boat, CVector(0.0f, -5.0f, 3.0f));
    Step(view, 20);
    EXPECT_NEAR(view.beta, kPi / 2.0f, 1e-4f);
    Build(kQuayModel);
    float previous = view.beta;
    for (int i = 0; i < 20; i++) {
        Step(view);
        EXPECT_GE(view.beta, previous - 1e-6f);
        EXPECT_LT(view.beta - previous, 0.2f);  // turning, not cutting
        previous = view.beta;
    }
    Step(view, 400);
    EXPECT_NEAR(view.beta, kPi / 2.0f + 0.6981317f, 1e-3f);
}

TEST_F(VehicleViews, TheBoatViewLeavesAnythingButAVehicleAlone)
{
    CCameraView& view = StartView(BoatFollow, &player, CVector(1.0f, 2.0f, 3.0f));
    Step(view);
    ExpectNear(view.source, CVector(1.0f, 2.0f, 3.0f), 0.0f);
    EXPECT_FALSE(view.resetThisFrame);
}

// ---- modes 1 and 2 ------------------------------------------------------------------------------------

TEST_F(VehicleViews, TheOverheadViewStandsHigherAndFurtherAheadTheFasterTheCarGoes)
{
    struct Case
    {
        const char* what;
        int16_t mode;
        CVector at;
        float speed;  // forward, per time step
        bool roof;
        int frames;
        CVector offset;  // of the source from the car
    };
    // Still: 24 above and straight over (mode 2 shifted by the low 8 bits of 100 x the car's x
    // times 0.002: 123 x 0.002 at x 1.234). At full speed one frame in: mode 1 by its smoothed
    // ratio (0.105), 18 x 0.105 ahead weighted by 1 - 0.4096; mode 2 by the ratio itself, 56 up.
    // Under a slab at 30 the camera keeps 3 above it.
    const float smoothed = 0.105f;
    const float lead = 18.0f * smoothed * (1.0f - 0.4096f);
    const Case cases[] = {
        {"mode 1, still", TopDownVehicle, CVector(0.0f, 0.0f, 1.0f), 0.0f, false, 1, CVector(0.0f, 0.0f, 24.0f)},
        {"mode 2, still", TopDownVehicleShaky, CVector(1.234f, 0.0f, 1.0f), 0.0f, false, 1,
         CVector(0.246f, 0.0f, 24.0f)},
        {"mode 1, fast", TopDownVehicle, CVector(0.0f, 0.0f, 1.0f), 0.9f, false, 1,
         CVector(0.0f, lead, 0.8f * (40.0f * smoothed + 30.0f))},
        {"mode 2, fast", TopDownVehicleShaky, CVector(0.0f, 0.0f, 1.0f), 0.9f, false, 1,
         CVector(0.0f, lead, 0.8f * 70.0f)},
        {"mode 1, under a roof", TopDownVehicle, CVector(0.0f, 0.0f, 1.0f), 0.0f, true, 300,
         CVector(0.0f, 0.0f, 30.5f + 3.0f - 1.0f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CBuilding* roof = c.roof ? Build(kSlabModel) : nullptr;
        kit::CameraSetFarClipPlane(kitCamera, 2000.0f);
        CVehicle* car = Car(c.at);
        car->moveSpeed = CVector(0.0f, c.speed, 0.0f);
        CCameraView& view = StartView(c.mode, car);
        view.smoothedSpeedRatio = 0.0f;
        Step(view, c.frames);
        ExpectNear(view.source, c.at + c.offset, 2e-3f);
        ExpectNear(view.front, Unit(CVector(-0.01f, -0.01f, -1.0f)), 1e-6f);
        ExpectNear(view.up, CVector(0.0f, 1.0f, 0.0f), 0.0f);
        EXPECT_NEAR((view.lookAt - view.source).Magnitude(), (view.source - c.at).Magnitude(), 1e-3f);
        EXPECT_FLOAT_EQ(NearClip(), 1.5f);
        EXPECT_FLOAT_EQ(FarClip(), 200.0f);
        if (roof)
            TakeDown(roof);
    }
}

}  // namespace
