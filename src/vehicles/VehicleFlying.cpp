// The flight models: how a vehicle that flies turns the pad and its own motion into pushes.
#include <cmath>

#include "core/Pad.h"
#include "core/Timer.h"
#include "vehicles/Vehicle.h"

namespace {

constexpr float kTail = -4.0f;            // the rudder and elevator push four units behind
constexpr float kSideForceHeight = 2.0f;  // the side force turns the car about a point two up
constexpr float kLiftCeiling = 100.0f;    // above this a car gains no more than 0.9 of its weight
constexpr float kMaxSpeedSqr = 2.25f;
constexpr float kMaxSpeed = 1.5f;
constexpr float kMaxTurnSqr = 0.04f;
constexpr float kMaxTurn = 0.2f;

}  // namespace

void CVehicle::ProcessFlyingControl(int32_t kind)
{
    if (kind != 0)
        return;
    const float speed = moveSpeed.Magnitude();
    const float t = CTimer::timeStep;
    if (!(speed > 0.0f) || !(t > 0.0f))
        return;
    const CVector right = matrix.GetRight();
    const CVector forward = matrix.GetForward();
    const CVector up = matrix.GetUp();
    const CPad* pad = CPad::ForIndex(0);

    // 1. How much the car slips sideways, how fast it goes forward, and the weight of both.
    const float side = -DotProduct(moveSpeed, right) / speed;
    const float fwd = DotProduct(moveSpeed, forward);
    const float k = speed * speed * fwd * fwd;

    // 2. The rudder: the steering and the slip turn the nose.
    const float yaw = (m_fSteerAngle * 0.001f + side * 0.003f) * k * turnMass * t;
    PushAngular(right * yaw, forward * kTail);

    // 3. The side force pushes the car along its slip and banks it.
    const float sideForce = 0.2f * side * k * mass * t;
    PushLinear(right * sideForce);
    PushAngular(right * sideForce, up * kSideForceHeight);

    // 4. The elevator: the climb and the stick pitch the nose.
    const float climb = -DotProduct(moveSpeed, up) / speed;
    const float stick = pad ? -static_cast<float>(pad->GetSteeringUpDown()) / 128.0f : 0.0f;
    const float pitch = (0.002f * climb + 0.001f * stick) * k * turnMass * t;
    PushAngular(up * pitch, forward * kTail);

    // 5. The lift; high up it is held below the car's weight, so the car sinks back.
    auto lift = static_cast<float>((3.5 * climb + 0.5) * 0.05 * k * mass * t);
    if (lift > 0.008f * t * mass && matrix.position.z > kLiftCeiling)
        lift = 0.0072f * t * mass;
    PushLinear(up * lift);

    // 6, 7. The turn about the world's y axis dies away; speed and turn are capped.
    turnSpeed.y *= std::pow(0.9f, t);
    if (moveSpeed.MagnitudeSqr() > kMaxSpeedSqr)
        moveSpeed = moveSpeed * (kMaxSpeed / moveSpeed.Magnitude());
    if (turnSpeed.MagnitudeSqr() > kMaxTurnSqr)
        turnSpeed = turnSpeed * (kMaxTurn / turnSpeed.Magnitude());
}
