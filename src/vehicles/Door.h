// The hinged and sliding parts of vehicles. CCarDoor is the swing of one hinged part of a car (a
// door, the bonnet, the boot): its angle limits, its angle and angular speed, and the small
// physics that lets a damaged part swing with the car's motion. CTrainDoor is the sliding door of
// a train carriage, with the same open and closed tests on its position.
//
// A part's open angle (position) is whichever limit has the larger magnitude, its closed one the
// other, so a part may open toward negative angles.
#pragma once

#include <cstdint>

#include "core/Vector.h"

class CVehicle;

// CCarDoor's hinge axes in the car's frame.
enum : uint8_t
{
    CAR_DOOR_AXIS_X = 0,  // bonnet, boot
    CAR_DOOR_AXIS_Y = 1,  // no part uses it: it gives no swing
    CAR_DOOR_AXIS_Z = 2,  // side doors
};

// CCarDoor's state after its last swing step.
enum : uint8_t
{
    CAR_DOOR_FREE = 0,
    CAR_DOOR_AT_MAX = 1,  // stopped at the upper limit (also: opened fully)
    CAR_DOOR_AT_MIN = 2,  // stopped at the lower limit
};

class CCarDoor
{
public:
    float m_fMaxAngle = 0.0f;  // radians
    float m_fMinAngle = 0.0f;
    uint8_t m_nDirection = 0;  // 0 or 1: which way the hinge turns the swing force
    uint8_t m_nAxis = CAR_DOOR_AXIS_X;
    uint8_t m_nDoorState = CAR_DOOR_FREE;
    float m_fAngle = 0.0f;
    float m_fPrevAngle = 0.0f;  // before the last change
    float m_fAngVel = 0.0f;     // radians a step
    CVector m_vecPrevSpeed;     // the car's speed sample of the last swing step (world frame)

    // One swing step from the change of the car's speed (at a point one unit along the world x
    // axis from its centre) since the last step, turned into the car's frame.
    void Process(const CVehicle& car);
    // To the share 0..1 of the open angle; 1 or more opens fully.
    void Open(float ratio);
    // Angle / open angle; 0 when the open angle is 0.
    float GetAngleOpenRatio() const;
    float GetClosedAngle() const;
    float GetOpenAngle() const;
    // At the closed angle exactly.
    bool IsClosed() const { return m_fAngle == GetClosedAngle(); }
    // Within 0.5 radians of the open angle.
    bool IsFullyOpen() const;
    // A swinging part flung past this share of its open angle is torn from its hinge.
    static constexpr float kTearOffShare = 0.9f;
    bool IsBeyondSwingLimit() const;
};

class CTrainDoor
{
public:
    float m_fMaxPosition = 0.0f;  // the two position limits
    float m_fMinPosition = 0.0f;
    uint8_t m_nFlags = 0;
    uint8_t m_bFullyOpen = 0;  // set once the door is opened fully
    float m_fPosition = 0.0f;
    float m_fPrevPosition = 0.0f;

    // To the share 0..1 of the open position; 1 or more opens fully.
    void Open(float ratio);
    float GetClosedPosition() const;
    float GetOpenPosition() const;
    bool IsClosed() const { return m_fPosition == GetClosedPosition(); }
    bool IsFullyOpen() const;
};
