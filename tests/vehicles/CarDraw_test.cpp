// The car's drawing on the null kit: the wheel frames turned, steered, wobbling when burst and at
// the suspension's heights, for an ordinary car, the three-wheeler (126) and the tank (122); the
// wheels turned by the road; broken doors swinging; and what the wheels throw up.
#include <gtest/gtest.h>

#include <cmath>

#include "core/Matrix.h"
#include "render/Particle.h"
#include "render/Weather.h"
#include "vehicles/DrivingCar.h"
#include "vehicles/FrameTurned.h"

namespace {

constexpr float kPi = 3.1415927f;

class CarDrawTest : public test::DrivingCar
{
protected:
    // The frames of the wheels (the middle ones with `middle`) at the corners, the doors, bonnet,
    // boot and windscreen.
    void Frames(CCar* car, bool middle = false)
    {
        Frame(car, CAR_WHEEL_LF, CVector(-1.0f, 1.5f, -0.2f));
        Frame(car, CAR_WHEEL_LB, CVector(-1.0f, -1.5f, -0.2f));
        Frame(car, CAR_WHEEL_RF, CVector(1.0f, 1.5f, -0.2f));
        Frame(car, CAR_WHEEL_RB, CVector(1.0f, -1.5f, -0.2f));
        if (middle) {
            Frame(car, CAR_WHEEL_LM, CVector(-1.0f, 0.0f, -0.2f));
            Frame(car, CAR_WHEEL_RM, CVector(1.0f, 0.0f, -0.2f));
        }
        for (int32_t component : {CAR_DOOR_LF, CAR_DOOR_RF, CAR_DOOR_LR, CAR_DOOR_RR})
            Frame(car, component, CVector(0.9f, 0.2f, 0.3f));
        Frame(car, CAR_BONNET, CVector(0.0f, 1.8f, 0.5f));
        Frame(car, CAR_BOOT, CVector(0.0f, -1.9f, 0.5f));
        Frame(car, CAR_WINDSCREEN, CVector(0.0f, 0.5f, 0.9f));
    }

    // The component's frame holds the rotation (about x by ax, then z by az) scaled by the wheel
    // scale, at (x, y) and the height.
    static void ExpectWheel(CCar* car, int32_t component, float ax, float az, float x, float y, float z)
    {
        SCOPED_TRACE(testing::Message() << "component " << component);
        CMatrix expected;
        expected.SetRotate(ax, 0.0f, az);
        const kit::Matrix& m = *kit::FrameGetMatrix(car->m_apComponentFrames[component]);
        const float s = kWheelScale;
        EXPECT_NEAR(m.right.x, s * expected.right.x, 1e-5f);
        EXPECT_NEAR(m.right.y, s * expected.right.y, 1e-5f);
        EXPECT_NEAR(m.right.z, s * expected.right.z, 1e-5f);
        EXPECT_NEAR(m.up.x, s * expected.forward.x, 1e-5f);
        EXPECT_NEAR(m.up.y, s * expected.forward.y, 1e-5f);
        EXPECT_NEAR(m.up.z, s * expected.forward.z, 1e-5f);
        EXPECT_NEAR(m.at.x, s * expected.up.x, 1e-5f);
        EXPECT_NEAR(m.at.y, s * expected.up.y, 1e-5f);
        EXPECT_NEAR(m.at.z, s * expected.up.z, 1e-5f);
        EXPECT_EQ(m.pos.x, x);
        EXPECT_EQ(m.pos.y, y);
        EXPECT_EQ(m.pos.z, z);
    }
    // The frame is turned about the axis by the angle, where it was.
    static void ExpectTurned(CCar* car, int32_t component, const CVector& axis, float angle, const CVector& at)
    {
        SCOPED_TRACE(testing::Message() << "component " << component);
        test::ExpectFrameTurned(car->m_apComponentFrames[component], axis, angle, at);
    }
    static void Pose(CCar* car)
    {
        const float rotations[] = {0.1f, 0.2f, 0.3f, 0.4f};
        const float heights[] = {-0.1f, -0.2f, -0.3f, -0.4f};
        for (int wheel = 0; wheel < CCar::kWheels; wheel++) {
            car->m_afWheelRotation[wheel] = rotations[wheel];
            car->m_afWheelPosZ[wheel] = heights[wheel];
        }
        car->m_fSteerAngle = 0.25f;
    }
};

TEST_F(CarDrawTest, TheWheelFramesTurnSteerWobbleWhenBurstAndStandAtTheirHeights)
{
    CCar* car = Make();
    Frames(car, true);
    Pose(car);
    car->m_damageState.SetWheelStatus(CARWHEEL_REAR_RIGHT, 1);
    car->m_damageState.SetWheelStatus(CARWHEEL_FRONT_LEFT, 1);
    car->Draw();
    const float steer = 0.25f;
    // Rear right (wheel 3) and the right middle, burst: the z angle wobbles by 0.3 x sin.
    ExpectWheel(car, CAR_WHEEL_RB, 0.4f, 0.3f * std::sin(0.4f), 1.0f, -1.5f, -0.4f);
    ExpectWheel(car, CAR_WHEEL_RM, 0.4f, 0.3f * std::sin(0.4f), 1.0f, 0.0f, -0.4f);
    // Rear left (wheel 1) and the left middle: mirrored.
    ExpectWheel(car, CAR_WHEEL_LB, -0.2f, kPi, -1.0f, -1.5f, -0.2f);
    ExpectWheel(car, CAR_WHEEL_LM, -0.2f, kPi, -1.0f, 0.0f, -0.2f);
    // The front ones steer; the left one is burst.
    ExpectWheel(car, CAR_WHEEL_RF, 0.3f, steer, 1.0f, 1.5f, -0.3f);
    ExpectWheel(car, CAR_WHEEL_LF, -0.1f, kPi + steer + 0.3f * std::sin(-0.1f), -1.0f, 1.5f, -0.1f);
    // Nothing on the ground: the rotations are as they were.
    EXPECT_EQ(car->m_afWheelRotation[0], 0.1f);
}

TEST_F(CarDrawTest, TheThreeWheelerSteersOneWheelAndTurnsItsPropellerAndRudder)
{
    CCar* car = Make(126);
    Frames(car);
    Pose(car);
    const kit::Matrix leftBefore = *kit::FrameGetMatrix(car->m_apComponentFrames[CAR_WHEEL_LF]);
    car->Draw();
    ExpectWheel(car, CAR_WHEEL_RF, 0.3f, 0.25f, 1.0f, 1.5f, -0.3f);
    ExpectWheel(car, CAR_WHEEL_RB, 0.4f, 0.0f, 1.0f, -1.5f, -0.4f);
    // The left front frame (its wheel hidden) is left alone.
    const kit::Matrix& left = *kit::FrameGetMatrix(car->m_apComponentFrames[CAR_WHEEL_LF]);
    EXPECT_EQ(left.right.x, leftBefore.right.x);
    EXPECT_EQ(left.pos.z, leftBefore.pos.z);
    // The propeller: 0.2326 a frame idling, 0.4831 with the throttle, back by 6.28 past it.
    EXPECT_NEAR(car->m_fPropellerAngle, 0.2326f, 1e-6f);
    ExpectTurned(car, CAR_WINDSCREEN, CVector(0, 1, 0), 0.2326f, CVector(0.0f, 0.5f, 0.9f));
    car->m_fGasPedal = 0.5f;
    car->Draw();
    EXPECT_NEAR(car->m_fPropellerAngle, 0.2326f + 0.4831f, 1e-6f);
    car->m_fPropellerAngle = 6.0f;
    car->Draw();
    EXPECT_NEAR(car->m_fPropellerAngle, 6.0f + 0.4831f - 6.28f, 1e-5f);
    // The rudder turns against the steering.
    ExpectTurned(car, CAR_BOOT, CVector(0, 0, 1), -0.25f, CVector(0.0f, -1.9f, 0.5f));
}

TEST_F(CarDrawTest, TheTanksWheelsNeverSteerAndItsTurretFollowsTheCannon)
{
    CCar* car = Make(122);
    Frames(car);
    Pose(car);
    car->m_fCannonHeading = 1.2f;
    car->Draw();
    ExpectWheel(car, CAR_WHEEL_RF, 0.3f, 0.0f, 1.0f, 1.5f, -0.3f);
    ExpectWheel(car, CAR_WHEEL_LF, -0.1f, kPi, -1.0f, 1.5f, -0.1f);
    ExpectWheel(car, CAR_WHEEL_RB, 0.4f, 0.0f, 1.0f, -1.5f, -0.4f);
    ExpectTurned(car, CAR_BONNET, CVector(0, 0, 1), 1.2f, CVector(0.0f, 1.8f, 0.5f));
}

TEST_F(CarDrawTest, WheelsOnTheGroundTurnWithTheRoadTheFrontOnesAlongTheirSteering)
{
    CCar* car = Make();
    Frames(car);
    car->moveSpeed = CVector(0.0f, 0.5f, 0.0f);
    car->m_fSteerAngle = 0.5f;
    for (int wheel = 0; wheel < CCar::kWheels; wheel++)
        Touch(car, wheel, 0.5f);
    car->m_afWheelContactTimer[CARWHEEL_FRONT_LEFT] = 4.0f;
    car->m_afWheelContactTimer[CARWHEEL_REAR_LEFT] = 2.0f;
    car->m_aWheelState[CARWHEEL_REAR_RIGHT] = WHEEL_STATE_FIXED;
    car->m_afWheelContactTimer[CARWHEEL_REAR_RIGHT] = 4.0f;
    car->m_afWheelSpeed[CARWHEEL_FRONT_RIGHT] = 0.3f;
    car->Draw();
    // -(speed . forward) / (half the wheel scale) a step.
    EXPECT_NEAR(car->m_afWheelSpeed[CARWHEEL_FRONT_LEFT], -0.5f * std::cos(0.5f) / 0.4f, 1e-5f);
    EXPECT_NEAR(car->m_afWheelRotation[CARWHEEL_FRONT_LEFT], -0.5f * std::cos(0.5f) / 0.4f, 1e-5f);
    EXPECT_NEAR(car->m_afWheelSpeed[CARWHEEL_REAR_LEFT], -0.5f / 0.4f, 1e-5f);
    EXPECT_EQ(car->m_afWheelSpeed[CARWHEEL_REAR_RIGHT], 0.0f);  // locked
    // In the air: as it was.
    EXPECT_EQ(car->m_afWheelSpeed[CARWHEEL_FRONT_RIGHT], 0.3f);
    EXPECT_EQ(car->m_afWheelRotation[CARWHEEL_FRONT_RIGHT], 0.0f);
}

TEST_F(CarDrawTest, OnlyABrokenDoorSwingsAndItsFrameFollowsItsAngle)
{
    CCar* car = Make();
    Frames(car);
    const kit::Matrix closed = *kit::FrameGetMatrix(car->m_apComponentFrames[CAR_DOOR_RF]);
    car->m_damageState.SetDoorStatus(CARDOOR_FRONT_LEFT, 2);
    car->m_aDoors[CARDOOR_FRONT_LEFT].m_fAngle = -0.6f;
    car->Draw();
    ExpectTurned(car, CAR_DOOR_LF, CVector(0, 0, 1), car->m_aDoors[CARDOOR_FRONT_LEFT].m_fAngle,
                 CVector(0.9f, 0.2f, 0.3f));
    EXPECT_NE(car->m_aDoors[CARDOOR_FRONT_LEFT].m_fAngle, 0.0f);
    // A closed door is not touched, whatever its record says.
    car->m_aDoors[CARDOOR_FRONT_RIGHT].m_fAngle = 0.8f;
    car->Draw();
    const kit::Matrix& right = *kit::FrameGetMatrix(car->m_apComponentFrames[CAR_DOOR_RF]);
    EXPECT_EQ(right.right.x, closed.right.x);
    EXPECT_EQ(right.right.y, closed.right.y);
}

TEST_F(CarDrawTest, TheWheelsThrowUpWhatTheyRollOn)
{
    CParticle::Initialise();
    CCar* car = Make();
    car->moveSpeed = CVector(0.2f, 0.4f, 0.0f);
    CCollisionPoint contact;
    contact.point = CVector(3.0f, 4.0f, 0.0f);
    const struct
    {
        uint8_t surface;
        bool result;
        int dust;  // particles of kind 2
        CRGBA colour;
        float largest;
    } cases[] = {
        {2, false, 4, CRGBA(8, 24, 8, 255), 0.10f},
        {3, true, 4, CRGBA(64, 64, 64, 255), 0.06f},
        {4, false, 4, CRGBA(64, 32, 16, 255), 0.06f},
        {0, true, 0, CRGBA(), 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.surface));
        CParticle::RemoveAllOfType(2);
        contact.surfaceB = c.surface;
        EXPECT_FALSE(car->AddWheelSurfaceEffects(contact, false));
        EXPECT_EQ(CParticle::FirstOfType(2), nullptr);
        EXPECT_EQ(car->AddWheelSurfaceEffects(contact, true), c.result);
        int dust = 0;
        for (CParticle* p = CParticle::FirstOfType(2); p; p = p->next, dust++) {
            EXPECT_EQ(p->colour.r, c.colour.r);
            EXPECT_EQ(p->colour.g, c.colour.g);
            EXPECT_EQ(p->colour.b, c.colour.b);
            EXPECT_GE(p->size, 0.02f);
            EXPECT_LE(p->size, c.largest);
            EXPECT_NEAR(p->position.x, 3.0f, 0.2f);
            EXPECT_NEAR(p->velocity.x, -0.01f, 1e-6f);
            EXPECT_NEAR(p->velocity.y, -0.02f, 1e-6f);
            EXPECT_GE(p->velocity.z, 0.03f);
            EXPECT_LE(p->velocity.z, 0.06f);
        }
        EXPECT_EQ(dust, c.dust);
    }
    // Rain on other surfaces: false, so no skid effects.
    CWeather::rain = 0.5f;
    contact.surfaceB = 0;
    CParticle::RemoveAllOfType(32);
    int sprays = 0;
    for (int frame = 0; frame < 4; frame++) {
        CTimer::frameCounter = frame;
        EXPECT_FALSE(car->AddWheelSurfaceEffects(contact, true));
    }
    for (CParticle* p = CParticle::FirstOfType(32); p; p = p->next, sprays++)
        EXPECT_GE(p->size, 0.1f);
    EXPECT_EQ(sprays, 2);  // on the odd frames
    CWeather::Shutdown();
    CParticle::Shutdown();
}

}  // namespace
