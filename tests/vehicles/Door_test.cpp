// The swing of a car's hinged parts and the train's sliding doors: open and closed limits by
// magnitude, opening to a share, the fully-open slack, the swing a change of the car's speed gives
// in the car's own frame, and the bounce at a limit.
#include <gtest/gtest.h>

#include <cmath>

#include "vehicles/Door.h"
#include "vehicles/Vehicle.h"

namespace {

CCarDoor DoorOf(float max, float min, uint8_t axis = CAR_DOOR_AXIS_Z, uint8_t direction = 0)
{
    CCarDoor door;
    door.m_fMaxAngle = max;
    door.m_fMinAngle = min;
    door.m_nAxis = axis;
    door.m_nDirection = direction;
    return door;
}

TEST(CarDoor, ADoorOpeningTowardNegativeAnglesOpensToItsLargerLimit)
{
    CCarDoor door = DoorOf(0.0f, -1.2f);
    EXPECT_FLOAT_EQ(door.GetOpenAngle(), -1.2f);
    EXPECT_FLOAT_EQ(door.GetClosedAngle(), 0.0f);
    EXPECT_TRUE(door.IsClosed());

    door.Open(0.5f);
    EXPECT_FLOAT_EQ(door.m_fAngle, -0.6f);
    EXPECT_FLOAT_EQ(door.m_fPrevAngle, 0.0f);
    EXPECT_FLOAT_EQ(door.GetAngleOpenRatio(), 0.5f);
    EXPECT_FALSE(door.IsClosed());
    EXPECT_FALSE(door.IsFullyOpen());
    EXPECT_EQ(door.m_nDoorState, CAR_DOOR_FREE);

    // Fully open from 0.5 short of the open angle.
    door.m_fAngle = -1.2f + 0.5f;
    EXPECT_TRUE(door.IsFullyOpen());
    door.m_fAngle = std::nextafter(-1.2f + 0.5f, 0.0f);
    EXPECT_FALSE(door.IsFullyOpen());

    door.Open(1.0f);
    EXPECT_FLOAT_EQ(door.m_fAngle, -1.2f);
    EXPECT_EQ(door.m_nDoorState, CAR_DOOR_AT_MAX);
    EXPECT_FLOAT_EQ(door.m_fPrevAngle, std::nextafter(-1.2f + 0.5f, 0.0f));
    EXPECT_TRUE(door.IsFullyOpen());
    EXPECT_FLOAT_EQ(door.GetAngleOpenRatio(), 1.0f);

    // Closing to 0 stops the swing as well.
    door.m_fAngVel = 0.1f;
    door.Open(0.0f);
    EXPECT_TRUE(door.IsClosed());
    EXPECT_EQ(door.m_fAngVel, 0.0f);
    door.m_fAngVel = 0.1f;
    door.Open(0.25f);
    EXPECT_EQ(door.m_fAngVel, 0.1f) << "a door left ajar keeps its swing";

    EXPECT_EQ(DoorOf(0.0f, 0.0f).GetAngleOpenRatio(), 0.0f) << "no open angle";
    EXPECT_FLOAT_EQ(DoorOf(1.3f, -0.2f).GetOpenAngle(), 1.3f);
    EXPECT_FLOAT_EQ(DoorOf(1.3f, -0.2f).GetClosedAngle(), -0.2f);
}

// One swing step of a door whose car was at rest, after the car's speed changed by `move` (world
// frame) and its turn speed became `turn`, with the car turned by `heading` about z.
float SwingAfter(uint8_t axis, uint8_t direction, const CVector& move, const CVector& turn, float heading)
{
    CVehicle car(VEHICLE_CREATION_MISSION);
    car.matrix.SetRotateZ(heading);
    car.moveSpeed = move;
    car.turnSpeed = turn;
    CCarDoor door = DoorOf(1.2f, -1.2f, axis, direction);
    door.Process(car);
    EXPECT_EQ(door.m_vecPrevSpeed, CrossProduct(turn, CVector(1.0f, 0.0f, 0.0f)) + move);
    EXPECT_FLOAT_EQ(door.m_fAngle, door.m_fAngVel);
    return door.m_fAngVel;
}

TEST(CarDoor, AChangeOfTheCarsSpeedInItsOwnFrameSwingsTheDoor)
{
    const float pi = 3.14159265f;
    const struct
    {
        const char* what;
        uint8_t axis, direction;
        CVector move, turn;
        float heading;
        float force;  // before the damping of 0.945
    } cases[] = {
        {"side door, direction 0: y - x", CAR_DOOR_AXIS_Z, 0, {0.0f, 0.1f, 0.0f}, {}, 0.0f, 0.1f},
        {"side door, direction 1: -(y + x)", CAR_DOOR_AXIS_Z, 1, {0.03f, 0.1f, 0.0f}, {}, 0.0f, -0.13f},
        {"bonnet, direction 1: z + y", CAR_DOOR_AXIS_X, 1, {0.0f, 0.05f, 0.02f}, {}, 0.0f, 0.07f},
        {"boot, direction 0: -z - y", CAR_DOOR_AXIS_X, 0, {0.0f, 0.05f, 0.02f}, {}, 0.0f, -0.07f},
        {"axis 1 gives no swing", CAR_DOOR_AXIS_Y, 0, {0.1f, 0.1f, 0.1f}, {}, 0.0f, 0.0f},
        {"a force of 0.002 or less does nothing", CAR_DOOR_AXIS_Z, 0, {0.0f, 0.002f, 0.0f}, {}, 0.0f, 0.0f},
        {"a force is held at 0.2", CAR_DOOR_AXIS_Z, 0, {0.0f, 3.0f, 0.0f}, {}, 0.0f, 0.2f},
        // Turned a quarter left, the car's forward axis is the world's -x.
        {"the change is turned into the car's frame", CAR_DOOR_AXIS_Z, 0, {-0.1f, 0.0f, 0.0f}, {}, pi / 2, 0.1f},
        // A turn about z moves the point one unit along x sideways: (0, 0, 0.05) x (1, 0, 0).
        {"the turn speed counts at one unit along x", CAR_DOOR_AXIS_Z, 0, {}, {0.0f, 0.0f, 0.05f}, 0.0f, 0.05f},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(SwingAfter(c.axis, c.direction, c.move, c.turn, c.heading), c.force * 0.945f, 1e-6f) << c.what;
}

TEST(CarDoor, ADoorPushedAgainstItsLimitBouncesBackWithEightyPercentOfItsSpeed)
{
    CVehicle car(VEHICLE_CREATION_MISSION);
    // Closed at its upper limit 0, opening toward -1.2.
    CCarDoor door = DoorOf(0.0f, -1.2f);
    // The car gains 0.5 forward each step: a force held at 0.2 toward the upper limit.
    float speed = door.m_fAngVel;
    for (int step = 1; step <= 4; step++) {
        car.moveSpeed.y += 0.5f;
        door.Process(car);
        speed = -0.8f * ((speed + 0.2f) * 0.945f);
        EXPECT_FLOAT_EQ(door.m_fAngVel, speed) << step;
        EXPECT_EQ(door.m_fAngle, 0.0f) << step;
        EXPECT_EQ(door.m_nDoorState, CAR_DOOR_AT_MAX) << step;
    }
    // Left alone, swinging open fast, it stops at the lower limit and bounces off it.
    car.moveSpeed = door.m_vecPrevSpeed;
    door.m_fAngVel = -0.3f;
    door.m_fAngle = -1.1f;
    door.Process(car);
    EXPECT_EQ(door.m_fAngle, -1.2f);
    EXPECT_EQ(door.m_nDoorState, CAR_DOOR_AT_MIN);
    EXPECT_FLOAT_EQ(door.m_fAngVel, -0.3f * 0.945f * -0.8f);
    door.Process(car);
    EXPECT_EQ(door.m_nDoorState, CAR_DOOR_FREE);
}

TEST(TrainDoor, ASlidingDoorOpensToItsLargerLimitAndMarksAFullOpening)
{
    CTrainDoor door;
    door.m_fMaxPosition = 0.0f;
    door.m_fMinPosition = -1.5f;
    EXPECT_FLOAT_EQ(door.GetOpenPosition(), -1.5f);
    EXPECT_FLOAT_EQ(door.GetClosedPosition(), 0.0f);
    EXPECT_TRUE(door.IsClosed());
    door.Open(0.5f);
    EXPECT_FLOAT_EQ(door.m_fPosition, -0.75f);
    EXPECT_EQ(door.m_bFullyOpen, 0);
    EXPECT_FALSE(door.IsFullyOpen());
    door.Open(0.7f);
    EXPECT_FLOAT_EQ(door.m_fPrevPosition, -0.75f);
    EXPECT_TRUE(door.IsFullyOpen()) << "1.05 of 1.5 is within 0.5 of it";
    EXPECT_EQ(door.m_bFullyOpen, 0);
    door.Open(1.0f);
    EXPECT_FLOAT_EQ(door.m_fPosition, -1.5f);
    EXPECT_EQ(door.m_bFullyOpen, 1);
    door.Open(0.0f);
    EXPECT_TRUE(door.IsClosed());
}

}  // namespace
