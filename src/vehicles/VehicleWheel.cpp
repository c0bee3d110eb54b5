// The tyre model of the wheeled vehicles: CVehicle's wheel friction and wheel rotation.
#include <algorithm>
#include <cmath>

#include "core/Random.h"
#include "core/Timer.h"
#include "vehicles/HandlingTable.h"
#include "vehicles/Vehicle.h"

namespace {

constexpr int32_t kModelRcBandit = 131;     // rolls against a fifth of the usual resistance
constexpr float kSpinSpeed = 0.2f;          // a driven wheel losing grip below this spins
constexpr float kLockSpeed = 0.005f;        // a braked wheel slower than this never locks
constexpr float kGasReleased = 0.01f;       // below this gas an unbraked wheel rolls against resistance
constexpr float kBurstWobble = 0.1f;        // a burst tyre pulls sideways by up to this share
constexpr float kBurstWobbleSpeed = 0.3f;   // of at most this speed
constexpr float kSpinningRotation = -1.1f;  // a spinning wheel turns by this per step, whatever the speed

}  // namespace

void CVehicle::ProcessWheel(const CVector& wheelForward, const CVector& wheelRight, const CVector& contactSpeed,
                            const CVector& contactPoint, int32_t wheelsOnGround, float driveForce, float brakeForce,
                            float adhesion, eWheelState& wheelState, bool burst)
{
    // The caller asks only for wheels that touch the ground; without one there is nothing to
    // share the correction among.
    if (wheelsOnGround <= 0)
        return;
    const float onGround = static_cast<float>(wheelsOnGround);

    // 1.-3.
    const float forwardSpeed = DotProduct(contactSpeed, wheelForward);
    const float sideSpeed = DotProduct(contactSpeed, wheelRight);
    const bool braking = brakeForce != 0.0f;
    if (braking)
        driveForce = 0.0f;
    const bool driving = driveForce != 0.0f;
    const bool skiddingBefore = wheelState != WHEEL_STATE_NORMAL;
    wheelState = WHEEL_STATE_NORMAL;
    adhesion *= CTimer::timeStep;
    if (skiddingBefore)
        adhesion *= m_pHandling->m_fTractionLoss;

    // 4. Sideways sliding is damped, shared among the wheels on the ground; a burst tyre wobbles.
    float side = 0.0f;
    if (sideSpeed != 0.0f) {
        side = -sideSpeed / onGround;
        if (burst) {
            const float wobble =
                -kBurstWobble + 2.0f * kBurstWobble * static_cast<float>(GetRandomNumber() & 0xFFFF) / 32768.0f;
            side += (forwardSpeed < kBurstWobbleSpeed ? forwardSpeed : kBurstWobbleSpeed) * wobble;
        }
    }

    // 5.-6. Along the wheel: the drive, or the brake and the rolling resistance.
    float along = 0.0f;
    if (driving) {
        along = driveForce;
        side = std::clamp(side, -adhesion, adhesion);
    } else if (forwardSpeed != 0.0f) {
        along = -forwardSpeed / onGround;
        if (!braking && m_fGasPedal < kGasReleased) {
            const float handlingMass = m_pHandling->m_fMass;
            const float resistance = modelIndex == kModelRcBandit ? 0.2f * CHandlingTable::m_fWheelAdhesionBase
                                                                  : CHandlingTable::m_fWheelAdhesionBase;
            brakeForce = handlingMass > 0.0f ? resistance / handlingMass : 0.0f;
        }
        if (brakeForce <= adhesion)
            along = std::clamp(along, -brakeForce, brakeForce);
        else if (std::fabs(forwardSpeed) > kLockSpeed)
            wheelState = WHEEL_STATE_FIXED;
    }

    // 7. Beyond the grip the wheel spins, skids or stays locked, and the force is cut to the grip.
    const float squared = along * along + side * side;
    if (squared > adhesion * adhesion) {
        if (wheelState != WHEEL_STATE_FIXED)
            wheelState = driving && forwardSpeed < kSpinSpeed ? WHEEL_STATE_SPINNING : WHEEL_STATE_SKIDDING;
        // A wheel that skidded last frame had its grip cut by the traction loss already.
        const float loss = skiddingBefore ? 1.0f : m_pHandling->m_fTractionLoss;
        const float scale = adhesion / std::sqrt(squared) * loss;
        along *= scale;
        side *= scale;
    }

    // 8. The impulse, at once on the move and turn speeds.
    if (along == 0.0f && side == 0.0f)
        return;
    const CVector impulse = along * wheelForward + side * wheelRight;
    const float size = impulse.Magnitude();
    if (!(size > 0.0f))
        return;
    const CVector direction = (1.0f / size) * impulse;
    PushLinear(size * mass * direction);
    const float lever = CrossProduct(contactPoint, direction).MagnitudeSqr();
    PushAngular((size / (1.0f / mass + lever / turnMass)) * direction, contactPoint);
}

float CVehicle::GetWheelRotationStep(eWheelState wheelState, const CVector& wheelForward, const CVector& contactSpeed,
                                     float wheelRadius) const
{
    switch (wheelState) {
    case WHEEL_STATE_SPINNING:
        return kSpinningRotation * CTimer::timeStep;
    case WHEEL_STATE_FIXED:
        return 0.0f;
    default:
        return -DotProduct(contactSpeed, wheelForward) / wheelRadius * CTimer::timeStep;
    }
}
