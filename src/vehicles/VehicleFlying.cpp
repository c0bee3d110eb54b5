// The flight models: how a vehicle that flies turns the pad and its own motion into pushes.
// 0: a car flying like a light aircraft; 1: a small aircraft; 2: a small helicopter.
#include <algorithm>
#include <cmath>

#include "core/Pad.h"
#include "core/Timer.h"
#include "loading/ModelInfo.h"
#include "vehicles/Vehicle.h"
#include "world/ColModel.h"

// Damping of the turn and move speeds, each component raised to the power of the time step.
const CVector kFlyingTurnResModel1(0.998f, 0.998f, 0.9f);
const CVector kHeliMoveResModel159(0.995f, 0.995f, 0.99f);
const CVector kHeliMoveRes(0.99f, 0.99f, 0.99f);
const CVector kHeliTurnResModel159(0.81f, 0.85f, 0.99f);
const CVector kHeliTurnRes(0.92f, 0.92f, 0.998f);

namespace {

constexpr float kTail = -4.0f;            // the car's rudder and elevator push four units behind
constexpr float kSideForceHeight = 2.0f;  // the side force turns the car about a point two up
constexpr float kCarLiftCeiling = 100.0f;  // above these a flyer gains no more than 0.9 of its weight
constexpr float kAircraftLiftCeiling = 50.0f;
constexpr float kGravity = 0.008f;
constexpr float kHeldLift = 0.0072f;
constexpr float kMaxSpeedSqr = 2.25f;
constexpr float kMaxSpeed = 1.5f;
constexpr float kMaxTurnSqr = 0.04f;
constexpr float kMaxTurn = 0.2f;
constexpr int32_t kHeliModel159 = 159;
// While the horn is held the helicopter levels itself against its own speed, within these.
constexpr float kLevellingLow = -200.0f;
constexpr float kLevellingHigh = 1.3f;

struct Controls
{
    float steer = 0.0f;   // left/right stick / 128
    float upDown = 0.0f;  // up/down stick / 128
    float accelerate = 0.0f;
    float brake = 0.0f;
    bool lookLeft = false;
    bool lookRight = false;
    bool horn = false;
};

Controls ReadPad()
{
    Controls c;
    const CPad* pad = CPad::ForIndex(0);
    if (!pad)
        return c;
    c.steer = static_cast<float>(pad->GetSteeringLeftRight()) / 128.0f;
    c.upDown = static_cast<float>(pad->GetSteeringUpDown()) / 128.0f;
    c.accelerate = static_cast<float>(pad->GetAccelerate());
    c.brake = static_cast<float>(pad->GetBrake());
    c.lookLeft = pad->GetLookLeft();
    c.lookRight = pad->GetLookRight();
    c.horn = pad->GetHorn();
    return c;
}

CVector Power(const CVector& v, float t)
{
    return CVector(std::pow(v.x, t), std::pow(v.y, t), std::pow(v.z, t));
}

}  // namespace

void CVehicle::ProcessFlyingControl(int32_t kind)
{
    const float t = CTimer::timeStep;
    const CVector right = matrix.GetRight();
    const CVector forward = matrix.GetForward();
    const CVector up = matrix.GetUp();
    const CVector centreWorld = Multiply3x3(matrix, centreOfMass);
    const Controls pad = ReadPad();

    switch (kind) {
    case 0: {
        const float speed = moveSpeed.Magnitude();
        if (!(speed > 0.0f) || !(t > 0.0f))
            return;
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
        const float pitch = (0.002f * climb + 0.001f * -pad.upDown) * k * turnMass * t;
        PushAngular(up * pitch, forward * kTail);

        // 5. The lift; high up it is held below the car's weight, so the car sinks back.
        auto lift = static_cast<float>((3.5 * climb + 0.5) * 0.05 * k * mass * t);
        if (lift > kGravity * t * mass && matrix.position.z > kCarLiftCeiling)
            lift = kHeldLift * t * mass;
        PushLinear(up * lift);

        // 6, 7. The turn about the world's y axis dies away; speed and turn are capped.
        turnSpeed.y *= std::pow(0.9f, t);
        if (moveSpeed.MagnitudeSqr() > kMaxSpeedSqr)
            moveSpeed = moveSpeed * (kMaxSpeed / moveSpeed.Magnitude());
        if (turnSpeed.MagnitudeSqr() > kMaxTurnSqr)
            turnSpeed = turnSpeed * (kMaxTurn / turnSpeed.Magnitude());
        return;
    }

    case 1: {
        // 1. The tail is the rear end of the model's box.
        const CModelInfo* info = GetModelInfo();
        const float rear = info && info->colModel ? info->colModel->boundingBox.min.y : 0.0f;
        const CVector tail = forward * rear;
        const float fwd = DotProduct(moveSpeed, forward);

        // 2, 3. Thrust: a flying aircraft has a unit of it on top of the pedals; no reverse thrust
        // while it rolls forward.
        float thrust = (pad.accelerate - pad.brake) / 255.0f;
        if (fwd > 0.02f)
            thrust += 1.0f;
        else if (fwd > 0.0f && thrust < 0.0f)
            thrust = 0.0f;
        PushLinear(forward * ((thrust - 3.0f * fwd) * 0.003f * mass * t));

        // 4. Side drag.
        const float slip = -DotProduct(moveSpeed, right);
        PushLinear(right * (0.1f * slip * std::fabs(slip) * mass * t));

        // 5. The rudder, from how the tail moves (with this frame's queued pushes).
        const CVector tailSpeed = CrossProduct(turnSpeed + queuedTurn, tail) + moveSpeed + queuedMove;
        const float tailSlip = -DotProduct(tailSpeed, right);
        const float yaw = (0.2f * tailSlip * std::fabs(tailSlip) - 0.01f * pad.steer * fwd) * turnMass * t;
        PushAngular(right * yaw, tail);

        // 6. The ailerons, by the stick and the look buttons.
        const float bank = pad.lookLeft ? -1.0f : (pad.lookRight ? 1.0f : 0.0f);
        const float roll = (pad.steer + 0.5f * bank) * 0.02f * fwd * turnMass * t;
        PushAngular(right * roll, up);

        // 7. The wings level themselves.
        CVector level = CrossProduct(forward, CVector(0.0f, 0.0f, 1.0f));
        if (up.z <= 0.0f)
            level = -level;
        const float side = right.z > 0.0f ? -1.0f : 1.0f;
        const float levelling =
            -0.08f * side * (1.0f - DotProduct(right, level)) * (1.0f - std::fabs(forward.z)) * turnMass;
        PushAngular(right * levelling, up);

        // 8. The elevator.
        const float tailClimb = -DotProduct(tailSpeed, up);
        const float pitch =
            (0.3f * tailClimb * std::fabs(tailClimb) + 0.005f * -pad.upDown * fwd) * turnMass * t;
        PushAngular(up * pitch, tail);

        // 9. The lift, held below the weight high up.
        const float climb = -DotProduct(moveSpeed, up) / std::max(moveSpeed.Magnitude(), 0.01f);
        float lift = (0.25f * climb + 0.02f) * fwd * fwd * mass * t;
        if (lift > kGravity * t * mass && matrix.position.z > kAircraftLiftCeiling)
            lift = kHeldLift * t * mass;
        PushLinear(up * lift);

        // 10. The turn damped in the aircraft's frame; the roll through a push.
        const CVector damping = Power(kFlyingTurnResModel1, t);
        const CVector local(DotProduct(turnSpeed, right), DotProduct(turnSpeed, forward), DotProduct(turnSpeed, up));
        turnSpeed = right * (local.x * damping.x) + forward * local.y + up * (local.z * damping.z);
        const float d = local.y * damping.y / (500.0f * local.y * local.y + 1.0f) - local.y;
        PushAngular(-up * (d * turnMass), right + centreWorld);
        return;
    }

    case 2: {
        // 1. The move speed damped; only a driven helicopter does more.
        const CVector moveDamping = Power(modelIndex == kHeliModel159 ? kHeliMoveResModel159 : kHeliMoveRes, t);
        moveSpeed = CVector(moveSpeed.x * moveDamping.x, moveSpeed.y * moveDamping.y, moveSpeed.z * moveDamping.z);
        if (status != STATUS_PLAYER && status != STATUS_PLAYER_REMOTE)
            return;

        // 2. The rotor's lift: a released pad hovers a little below the weight.
        const float thrust = 0.3f * (pad.accelerate - 2.0f * pad.brake) / 255.0f + 0.95f;
        const float lift = thrust - 0.75f * DotProduct(moveSpeed, up);
        PushLinear(up * (kGravity * lift * mass * t));

        // 3. Self-righting, while it is not upside down.
        if (up.z > 0.0f)
            PushAngular(CVector(-up.x, -up.y, 0.0f) * (0.015f * turnMass * t), up);

        // 4, 5. Pitch, roll and yaw; the horn levels it against its own speed instead.
        float pitch = pad.upDown;
        float roll = pad.lookLeft ? 1.0f : (pad.lookRight ? -1.0f : 0.0f);
        float yaw = pad.steer;
        if (pad.horn) {
            yaw = 0.0f;
            pitch = std::clamp(10.0f * DotProduct(moveSpeed, forward), kLevellingLow, kLevellingHigh);
            roll = std::clamp(10.0f * DotProduct(moveSpeed, right), kLevellingLow, kLevellingHigh);
        }
        PushAngular(up * (pitch * 0.006f * turnMass * t), forward);
        PushAngular(up * (roll * 0.006f * turnMass * t), right);
        PushAngular(forward * (yaw * -0.001f * turnMass * t), right);

        // 6. The turn damped in the helicopter's frame; the yaw through a push.
        const CVector damping = Power(modelIndex == kHeliModel159 ? kHeliTurnResModel159 : kHeliTurnRes, t);
        const CVector local(DotProduct(turnSpeed, right), DotProduct(turnSpeed, forward), DotProduct(turnSpeed, up));
        turnSpeed = right * (local.x * damping.x) + forward * (local.y * damping.y) + up * local.z;
        const float d = local.z * damping.z / (20.0f * local.z * local.z + 1.0f) - local.z;
        PushAngular(-right * (d * turnMass), forward + centreWorld);
        return;
    }

    default:
        // No other flight model is flown.
        return;
    }
}
