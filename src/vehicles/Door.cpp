#include "vehicles/Door.h"

#include <algorithm>
#include <cmath>

#include "core/Matrix.h"
#include "vehicles/Vehicle.h"

namespace {

constexpr float kMaxSwingForce = 0.2f;
constexpr float kMinSwingForce = 0.002f;  // a smaller force does not move the part
constexpr float kSwingDamping = 0.945f;
constexpr float kMaxAngularSpeed = 0.3f;
constexpr float kBounce = -0.8f;         // of the speed at a limit
constexpr float kFullyOpenSlack = 0.5f;  // radians (or units) short of the open limit

// The limit of the larger magnitude is the open one.
float OpenLimit(float max, float min)
{
    return std::fabs(min) > std::fabs(max) ? min : max;
}
float ClosedLimit(float max, float min)
{
    return std::fabs(min) > std::fabs(max) ? max : min;
}

}  // namespace

// ---- the car door ----------------------------------------------------------------------------------

void CCarDoor::Process(const CVehicle& car)
{
    // 1.-2. The change of the car's speed one unit along x from its centre, in the car's frame.
    const CVector speed =
        CrossProduct(car.turnSpeed + car.queuedTurn, CVector(1.0f, 0.0f, 0.0f)) + car.moveSpeed + car.queuedMove;
    const CVector change = Multiply3x3Transposed(speed - m_vecPrevSpeed, car.matrix);

    // 3.-4. The swing force about the hinge.
    float force = 0.0f;
    if (m_nAxis == CAR_DOOR_AXIS_X)
        force = m_nDirection == 1 ? change.z + change.y : -change.z - change.y;
    else if (m_nAxis == CAR_DOOR_AXIS_Z)
        force = m_nDirection == 1 ? -(change.y + change.x) : change.y - change.x;
    force = std::clamp(force, -kMaxSwingForce, kMaxSwingForce);
    if (std::fabs(force) > kMinSwingForce)
        m_fAngVel += force;

    // 5.-7. Damped, limited, and bounced back from the stops.
    m_fAngVel = std::clamp(m_fAngVel * kSwingDamping, -kMaxAngularSpeed, kMaxAngularSpeed);
    m_fAngle += m_fAngVel;
    m_nDoorState = CAR_DOOR_FREE;
    if (m_fAngle > m_fMaxAngle) {
        m_fAngle = m_fMaxAngle;
        m_fAngVel *= kBounce;
        m_nDoorState = CAR_DOOR_AT_MAX;
    }
    if (m_fAngle < m_fMinAngle) {
        m_fAngle = m_fMinAngle;
        m_fAngVel *= kBounce;
        m_nDoorState = CAR_DOOR_AT_MIN;
    }
    m_vecPrevSpeed = speed;
}

void CCarDoor::Open(float ratio)
{
    m_fPrevAngle = m_fAngle;
    if (ratio < 1.0f) {
        m_fAngle = GetOpenAngle() * ratio;
        if (m_fAngle == 0.0f)
            m_fAngVel = 0.0f;
    } else {
        m_fAngle = GetOpenAngle();
        m_nDoorState = CAR_DOOR_AT_MAX;
    }
}

float CCarDoor::GetAngleOpenRatio() const
{
    const float open = GetOpenAngle();
    return open != 0.0f ? m_fAngle / open : 0.0f;
}

float CCarDoor::GetClosedAngle() const
{
    return ClosedLimit(m_fMaxAngle, m_fMinAngle);
}

float CCarDoor::GetOpenAngle() const
{
    return OpenLimit(m_fMaxAngle, m_fMinAngle);
}

bool CCarDoor::IsFullyOpen() const
{
    return std::fabs(m_fAngle) >= std::fabs(GetOpenAngle()) - kFullyOpenSlack;
}

bool CCarDoor::IsBeyondSwingLimit() const
{
    return std::fabs(m_fAngle) > kTearOffShare * std::fabs(GetOpenAngle());
}

// ---- the train door --------------------------------------------------------------------------------

void CTrainDoor::Open(float ratio)
{
    m_fPrevPosition = m_fPosition;
    if (ratio < 1.0f) {
        m_fPosition = GetOpenPosition() * ratio;
    } else {
        m_fPosition = GetOpenPosition();
        m_bFullyOpen = 1;
    }
}

float CTrainDoor::GetClosedPosition() const
{
    return ClosedLimit(m_fMaxPosition, m_fMinPosition);
}

float CTrainDoor::GetOpenPosition() const
{
    return OpenLimit(m_fMaxPosition, m_fMinPosition);
}

bool CTrainDoor::IsFullyOpen() const
{
    return std::fabs(m_fPosition) >= std::fabs(GetOpenPosition()) - kFullyOpenSlack;
}
