// The tyre model: one wheel's friction step turned into pushes on the vehicle, with the wheel
// states it reports, and the wheel's drawn rotation per state.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "core/Random.h"
#include "core/Timer.h"
#include "support/DataFolderFixture.h"
#include "vehicles/HandlingTable.h"
#include "vehicles/Vehicle.h"

namespace {

const CVector kForward(0.0f, 1.0f, 0.0f);
const CVector kRight(1.0f, 0.0f, 0.0f);

// A vehicle of mass 1000 and turn mass 2000 whose handling record has the mass 1000 and a
// traction loss of 0.8; the handling table read no file, so the adhesion base is 0.9. A step of 1.
class VehicleWheelTest : public test::DataFolderTest
{
protected:
    void SetUp() override
    {
        DataFolderTest::SetUp();
        CTimer::Initialise();
        CHandlingTable::Init();
        mHandling.m_fMass = 1000.0f;
        mHandling.m_fTractionLoss = 0.8f;
        mVehicle.m_pHandling = &mHandling;
        mVehicle.mass = 1000.0f;
        mVehicle.turnMass = 2000.0f;
        mVehicle.modelIndex = 90;
    }
    void TearDown() override
    {
        CHandlingTable::Shutdown();
        CTimer::Initialise();
        DataFolderTest::TearDown();
    }

    // The wheel's step from a vehicle at rest, with the contact point at the centre.
    void Wheel(float forwardSpeed, float sideSpeed, int32_t onGround, float drive, float brake, float adhesion,
               eWheelState& state, bool burst = false, const CVector& point = CVector())
    {
        mVehicle.moveSpeed = CVector();
        mVehicle.turnSpeed = CVector();
        mVehicle.ProcessWheel(kForward, kRight, forwardSpeed * kForward + sideSpeed * kRight, point, onGround, drive,
                              brake, adhesion, state, burst);
    }

    CHandlingEntry mHandling;
    CVehicle mVehicle{VEHICLE_CREATION_MISSION};
};

TEST_F(VehicleWheelTest, TheWheelRollsBrakesLocksSpinsAndSkidsByItsForces)
{
    // Sideways -12 / 2 held to the grip of 5; the drive of 0.01 then takes it past the grip.
    const float held = 5.0f / std::sqrt(0.01f * 0.01f + 25.0f) * 0.8f;
    const struct
    {
        const char* what;
        int16_t model;
        float gas, forward, side;
        int32_t onGround;
        float drive, brake, adhesion;
        eWheelState before, after;
        float along, sideways;  // the speed change along the wheel and sideways
    } cases[] = {
        {"rolls against the resistance at gas 0", 90, 0.0f, 0.5f, 0.0f, 4, 0, 0, 1, WHEEL_STATE_NORMAL,
         WHEEL_STATE_NORMAL, -0.9f / 1000.0f, 0},
        {"rolls freely at gas 0.01", 90, 0.01f, 0.5f, 0.0f, 4, 0, 0, 1, WHEEL_STATE_NORMAL, WHEEL_STATE_NORMAL, 0, 0},
        {"the bandit rolls against a fifth of it", 131, 0.0f, 0.5f, 0.0f, 4, 0, 0, 1, WHEEL_STATE_NORMAL,
         WHEEL_STATE_NORMAL, -0.2f * 0.9f / 1000.0f, 0},
        {"a brake within the grip holds the wheel back", 90, 0.0f, 0.5f, 0.0f, 4, 0, 0.01f, 1, WHEEL_STATE_NORMAL,
         WHEEL_STATE_NORMAL, -0.01f, 0},
        {"a brake beyond the grip locks at 0.006", 90, 0.0f, 0.006f, 0.0f, 4, 0, 2, 1, WHEEL_STATE_NORMAL,
         WHEEL_STATE_FIXED, -0.006f / 4, 0},
        {"but not at 0.005", 90, 0.0f, 0.005f, 0.0f, 4, 0, 2, 1, WHEEL_STATE_NORMAL, WHEEL_STATE_NORMAL, -0.005f / 4,
         0},
        {"a locked wheel past the grip stays locked", 90, 0.0f, 1.0f, 0.0f, 4, 0, 2, 0.1f, WHEEL_STATE_NORMAL,
         WHEEL_STATE_FIXED, -0.25f * (0.1f / 0.25f) * 0.8f, 0},
        {"the brake takes the drive away", 90, 1.0f, 0.1f, 0.0f, 4, 1, 0.5f, 1, WHEEL_STATE_NORMAL, WHEEL_STATE_NORMAL,
         -0.1f / 4, 0},
        {"the drive within the grip", 90, 1.0f, 0.1f, 0.0f, 4, 0.9f, 0, 1, WHEEL_STATE_NORMAL, WHEEL_STATE_NORMAL, 0.9f,
         0},
        {"the drive past the grip spins below 0.2", 90, 1.0f, 0.1f, 0.0f, 4, 2, 0, 1, WHEEL_STATE_NORMAL,
         WHEEL_STATE_SPINNING, 2 * (1 / 2.0f) * 0.8f, 0},
        {"and skids above it", 90, 1.0f, 0.3f, 0.0f, 4, 2, 0, 1, WHEEL_STATE_NORMAL, WHEEL_STATE_SKIDDING,
         2 * (1 / 2.0f) * 0.8f, 0},
        {"a wheel that skidded loses the traction once", 90, 1.0f, 0.3f, 0.0f, 4, 2, 0, 1, WHEEL_STATE_SKIDDING,
         WHEEL_STATE_SKIDDING, 2 * (0.8f / 2.0f), 0},
        {"and even within the grip it had", 90, 1.0f, 0.3f, 0.0f, 4, 0.9f, 0, 1, WHEEL_STATE_SPINNING,
         WHEEL_STATE_SKIDDING, 0.8f, 0},
        {"sliding sideways is shared among the wheels", 90, 0.01f, 0.0f, 0.4f, 4, 0, 0, 1, WHEEL_STATE_NORMAL,
         WHEEL_STATE_NORMAL, 0, -0.1f},
        {"a driven wheel's sideways correction is held to the grip", 90, 1.0f, 0.0f, 12.0f, 2, 0.01f, 0, 5,
         WHEEL_STATE_NORMAL, WHEEL_STATE_SPINNING, 0.01f * held, -5.0f * held},
    };
    for (const auto& c : cases) {
        mVehicle.modelIndex = c.model;
        mVehicle.m_fGasPedal = c.gas;
        eWheelState state = c.before;
        Wheel(c.forward, c.side, c.onGround, c.drive, c.brake, c.adhesion, state);
        EXPECT_EQ(state, c.after) << c.what;
        EXPECT_NEAR(mVehicle.moveSpeed.y, c.along, 1e-6f) << c.what;
        EXPECT_NEAR(mVehicle.moveSpeed.x, c.sideways, 1e-6f) << c.what;
        EXPECT_EQ(mVehicle.moveSpeed.z, 0.0f) << c.what;
    }
}

TEST_F(VehicleWheelTest, ThePushTurnsTheVehicleAboutItsCentreOfMass)
{
    mVehicle.m_fGasPedal = 1.0f;
    eWheelState state = WHEEL_STATE_NORMAL;
    Wheel(0.1f, 0.0f, 4, 2.0f, 0.0f, 1.0f, state, false, CVector(1.0f, 0.0f, 0.0f));
    EXPECT_FLOAT_EQ(mVehicle.moveSpeed.y, 0.8f);
    // 0.8 / (1 / mass + |point x direction|^2 / turn mass), at the point 1 to the right.
    const float push = 0.8f / (1.0f / 1000.0f + 1.0f / 2000.0f);
    EXPECT_NEAR(mVehicle.turnSpeed.z, push / 2000.0f, 1e-5f);
    EXPECT_EQ(mVehicle.turnSpeed.x, 0.0f);
    EXPECT_EQ(mVehicle.turnSpeed.y, 0.0f);
}

TEST_F(VehicleWheelTest, NoWheelOnTheGroundOrAnImpulseOfNoLengthPushesNothing)
{
    mVehicle.m_fGasPedal = 1.0f;
    eWheelState state = WHEEL_STATE_NORMAL;
    Wheel(0.5f, 0.3f, 0, 2.0f, 0.0f, 1.0f, state);
    EXPECT_EQ(mVehicle.moveSpeed, CVector());
    EXPECT_EQ(mVehicle.turnSpeed, CVector());

    // A driven wheel without directions: a force, but an impulse of length 0.
    mVehicle.moveSpeed = CVector();
    mVehicle.ProcessWheel(CVector(), CVector(), CVector(0.0f, 0.5f, 0.0f), CVector(1.0f, 0.0f, 0.0f), 4, 0.5f, 0.0f,
                          1.0f, state, false);
    EXPECT_EQ(mVehicle.moveSpeed, CVector());
    EXPECT_EQ(mVehicle.turnSpeed, CVector());
}

TEST_F(VehicleWheelTest, ABurstTyreWobblesWithinATenthOfItsSpeed)
{
    mVehicle.m_fGasPedal = 0.01f;  // rolls freely: only the sideways push is left
    const struct
    {
        float forward;
        float reach;  // the wobble's share: the forward speed, at most 0.3
    } cases[] = {{0.2f, 0.2f}, {1.0f, 0.3f}};
    for (const auto& c : cases) {
        const float centre = -0.1f / 4.0f;
        float lowest = 1.0f, highest = -1.0f;
        SeedRandomNumber(1);
        for (int draw = 0; draw < 4000; draw++) {
            eWheelState state = WHEEL_STATE_NORMAL;
            Wheel(c.forward, 0.1f, 4, 0.0f, 0.0f, 10.0f, state, true);
            lowest = std::min(lowest, mVehicle.moveSpeed.x);
            highest = std::max(highest, mVehicle.moveSpeed.x);
            EXPECT_EQ(state, WHEEL_STATE_NORMAL);
        }
        const float reach = 0.1f * c.reach;
        EXPECT_GE(lowest, centre - reach - 1e-6f) << c.forward;
        EXPECT_LT(highest, centre + reach) << c.forward;
        EXPECT_LT(lowest, centre - 0.95f * reach) << c.forward << ": the wobble reaches its ends";
        EXPECT_GT(highest, centre + 0.95f * reach) << c.forward;
    }
    // A sound tyre does not wobble.
    eWheelState state = WHEEL_STATE_NORMAL;
    Wheel(1.0f, 0.1f, 4, 0.0f, 0.0f, 10.0f, state, false);
    EXPECT_FLOAT_EQ(mVehicle.moveSpeed.x, -0.1f / 4.0f);
}

TEST_F(VehicleWheelTest, TheDrawnWheelTurnsByItsStateAndItsRollingSpeed)
{
    const CVector rolling(0.3f, 2.0f, 0.0f);  // 2 along the wheel
    for (float step : {1.0f, 0.5f}) {
        CTimer::timeStep = step;
        const struct
        {
            eWheelState state;
            float turn;
        } cases[] = {
            {WHEEL_STATE_NORMAL, -2.0f / 0.5f * step},
            {WHEEL_STATE_SPINNING, -1.1f * step},
            {WHEEL_STATE_SKIDDING, -2.0f / 0.5f * step},
            {WHEEL_STATE_FIXED, 0.0f},
        };
        for (const auto& c : cases)
            EXPECT_FLOAT_EQ(mVehicle.GetWheelRotationStep(c.state, kForward, rolling, 0.5f), c.turn)
                << int(c.state) << " at a step of " << step;
        // Spinning and locked wheels turn the same whatever the speed.
        EXPECT_FLOAT_EQ(mVehicle.GetWheelRotationStep(WHEEL_STATE_SPINNING, kForward, CVector(), 0.5f), -1.1f * step);
        EXPECT_EQ(mVehicle.GetWheelRotationStep(WHEEL_STATE_FIXED, kForward, 10.0f * rolling, 0.5f), 0.0f);
    }
}

}  // namespace
