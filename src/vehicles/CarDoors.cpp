// The car's side of peds getting in and out: the door moved by a ped's enter and exit clips, the
// door tests the ped code asks (ready, fully open, closed, missing) and the test of the way out at
// a door. Opening a door turns its swing record and its frame; the door's inside becoming visible,
// the door sounds, broken doors swinging and the automatic doors come with the car's doors
// themselves.
#include "vehicles/Car.h"

#include <cmath>

#include "anim/ClipIds.h"
#include "core/Matrix.h"
#include "loading/VehicleModelInfo.h"
#include "peds/Ped.h"
#include "world/World.h"

namespace {

constexpr float kRadiansToDegrees = 57.2957795f;
// The damage record's door statuses.
constexpr uint8_t kDoorClosed = 0;
constexpr uint8_t kDoorSwinging = 2;
constexpr uint8_t kDoorMissing = 3;

// The door (CarDoor) of a door component; -1 for a component that is no side door.
int32_t DoorOfComponent(int32_t component)
{
    switch (component) {
    case CAR_DOOR_RF:
        return CARDOOR_FRONT_RIGHT;
    case CAR_DOOR_RR:
        return CARDOOR_REAR_RIGHT;
    case CAR_DOOR_LF:
        return CARDOOR_FRONT_LEFT;
    case CAR_DOOR_LR:
        return CARDOOR_REAR_LEFT;
    default:
        return -1;
    }
}

// How a clip moves a door at its time t: each rule gives a ratio, which may apply only when it
// opens the door further (kLarger) or closes it further (kSmaller). The bounds are exclusive.
enum class Apply
{
    kAlways,
    kLarger,
    kSmaller,
};
struct DoorRatio
{
    bool set = false;
    float ratio = 0.0f;
    Apply apply = Apply::kAlways;
};

// Opening (t0, t1) at the slope, fully open past t1.
DoorRatio Opening(float t, float t0, float t1, float slope, Apply within)
{
    if (t > t0 && t < t1)
        return {true, (t - t0) * slope, within};
    if (t > t1)
        return {true, 1.0f, Apply::kAlways};
    return {};
}
// Closing (t0, t1) at the slope, closed past t1.
DoorRatio Closing(float t, float t0, float t1, float slope, Apply within)
{
    if (t > t0 && t < t1)
        return {true, 1.0f - (t - t0) * slope, within};
    if (t > t1)
        return {true, 0.0f, Apply::kAlways};
    return {};
}

DoorRatio RatioForClip(int32_t clip, float t)
{
    switch (clip) {
    case CLIP_CAR_QJACK:
    case CLIP_CAR_OPEN_LHS:
    case CLIP_CAR_OPEN_RHS:
        return Opening(t, 0.66f, 0.8f, 7.142857f, Apply::kLarger);
    case CLIP_CAR_PULLOUT_RHS:
    case CLIP_CAR_PULLOUTL_RHS:
        return {true, 1.0f, Apply::kAlways};
    case CLIP_CAR_CLOSEDOOR_LHS:
    case CLIP_CAR_CLOSEDOORL_LHS:
    case CLIP_CAR_CLOSEDOOR_RHS:
    case CLIP_CAR_CLOSEDOORL_RHS:
        return Closing(t, 0.2f, 0.63f, 2.325581f, Apply::kSmaller);
    case CLIP_CAR_ROLLDOOR:
    case CLIP_CAR_ROLLDOORLO:
        if (t > 0.1f && t < 0.6f)
            return {true, (t - 0.1f) * 3.333333f, Apply::kLarger};
        if (t > 0.6f && t < 0.95f)
            return {true, 1.0f - (t - 0.6f) * 2.857143f, Apply::kSmaller};
        if (t > 0.95f)
            return {true, 0.0f, Apply::kAlways};
        return {};
    case CLIP_CAR_GETOUT_LHS:
    case CLIP_CAR_GETOUTL_LHS:
    case CLIP_CAR_GETOUT_RHS:
    case CLIP_CAR_GETOUTL_RHS:
        return Opening(t, 0.06f, 0.43f, 2.702703f, Apply::kLarger);
    case CLIP_CAR_CLOSE_LHS:
    case CLIP_CAR_CLOSE_RHS:
        return Closing(t, 0.1f, 0.23f, 7.692308f, Apply::kAlways);
    case CLIP_COACH_OPNL:
    case CLIP_COACH_OPNR:
        return Opening(t, 0.66f, 0.8f, 7.142857f, Apply::kAlways);
    case CLIP_COACH_OUTL:
        return Opening(t, 0.0f, 0.3f, 3.333333f, Apply::kAlways);
    case CLIP_VAN_OPENL:
    case CLIP_VAN_OPEN:
        return Opening(t, 0.37f, 0.55f, 5.555555f, Apply::kAlways);
    case CLIP_VAN_CLOSEL:
    case CLIP_VAN_CLOSE:
        return Closing(t, 0.5f, 0.8f, 3.333333f, Apply::kAlways);
    case CLIP_VAN_GETOUTL:
    case CLIP_VAN_GETOUT:
        return Opening(t, 0.5f, 0.6f, 10.0f, Apply::kAlways);
    case CLIP_NONE:
        return {true, t, Apply::kAlways};
    default:
        return {};
    }
}

}  // namespace

void CCar::OpenDoor(int32_t component, int32_t door, float ratio)
{
    if (door < 0 || door >= kDoors)
        return;
    CCarDoor& record = m_aDoors[door];
    const bool wasClosed = record.IsClosed();
    record.Open(ratio);
    if (!wasClosed && ratio == 0.0f && m_damageState.GetDoorStatus(door) == kDoorSwinging)
        m_damageState.SetDoorStatus(door, kDoorClosed);
    // The frame turns to the door's angle about its hinge.
    const float degrees = record.m_fAngle * kRadiansToDegrees;
    switch (record.m_nAxis) {
    case CAR_DOOR_AXIS_X:
        SetComponentRotation(component, degrees, 0.0f, 0.0f);
        break;
    case CAR_DOOR_AXIS_Y:
        SetComponentRotation(component, 0.0f, degrees, 0.0f);
        break;
    default:
        SetComponentRotation(component, 0.0f, 0.0f, degrees);
        break;
    }
}

void CCar::ProcessOpenDoor(int32_t component, int32_t clip, float time)
{
    const int32_t door = DoorOfComponent(component);
    if (door < 0 || IsDoorMissing(door))
        return;
    const DoorRatio rule = RatioForClip(clip, time);
    if (!rule.set)
        return;
    const float now = m_aDoors[door].GetAngleOpenRatio();
    if ((rule.apply == Apply::kLarger && !(rule.ratio > now)) || (rule.apply == Apply::kSmaller && !(rule.ratio < now)))
        return;
    OpenDoor(component, door, rule.ratio);
}

bool CCar::IsDoorReady(int32_t door)
{
    if (door < 0 || door >= kDoors)
        return true;
    if (m_aDoors[door].IsClosed() || IsDoorMissing(door))
        return true;
    // The doors' bits in the doors-in-use mask: door 2 bit 0, 3 bit 2, 4 bit 1, 5 bit 3.
    static constexpr uint8_t kBits[kDoors] = {0, 0, 1, 4, 2, 8};
    if (door < CARDOOR_FRONT_LEFT)
        return true;
    return (m_nDoorsInUseEntering & kBits[door]) == 0;
}

bool CCar::IsDoorFullyOpen(int32_t door)
{
    if (door < 0 || door >= kDoors)
        return false;
    return m_aDoors[door].IsFullyOpen() || IsDoorMissing(door);
}

bool CCar::IsDoorClosed(int32_t door)
{
    return door >= 0 && door < kDoors && m_aDoors[door].IsClosed();
}

bool CCar::IsDoorMissing(int32_t door)
{
    return m_damageState.GetDoorStatus(door) == kDoorMissing;
}

bool CCar::IsDoorExitClear(int32_t component, const CVector* offset)
{
    const bool left = component == CAR_DOOR_LF || component == CAR_DOOR_LR;
    const bool front = component == CAR_DOOR_RF || component == CAR_DOOR_LF;
    const bool rear = component == CAR_DOOR_RR || component == CAR_DOOR_LR;
    if (!front && !rear)
        return false;

    // From the seat behind the door...
    CVector seat = CPed::GetSeatPosition(this, front ? (m_nVehicleKind == VEHICLE_KIND_BOAT ? 0 : 2) : 3);
    if (left)
        seat.x = -seat.x;
    seat = Multiply3x3(matrix, seat) + matrix.GetPosition();
    // ...to where the ped stands beside it.
    CVector exit = CPed::GetDoorPosition(this, static_cast<int16_t>(component));
    if (offset) {
        CVector turned = *offset;
        if (!left)
            turned.x = -turned.x;
        exit += Multiply3x3(matrix, turned);
    }
    if (matrix.GetUp().z < 0.0f) {
        seat.z += 0.5f;
        exit.z += 0.5f;
    }
    CVector lineEnd = exit;
    lineEnd.z += 0.5f;
    CVector along = lineEnd - seat;
    const float length = along.Magnitude();
    if (length > 0.0f)
        lineEnd += along * (0.6f / length);
    if (!CWorld::IsLineClear(seat, lineEnd, true, false, false, true, false, false, false))
        return false;
    if (CWorld::FirstEntityTouchingSphere(exit.x, exit.y, exit.z, 0.6f, nullptr, true, true, true, true, false, false))
        return false;

    // Head room above, and ground below.
    CCollisionPoint hit;
    CEntity* entity = nullptr;
    float ceiling = 0.0f;
    if (CWorld::CastDown(exit, 1000.0f, hit, entity, true, false, false, false, false, false, nullptr)) {
        ceiling = hit.point.z;
        if (ceiling > exit.z && ceiling < exit.z + 0.6f)
            return false;
    }
    if (!CWorld::CastDown(exit, -1000.0f, hit, entity, true, false, false, false, false, false, nullptr))
        return false;
    if (ceiling != 0.0f && ceiling < hit.point.z)
        return false;
    return true;
}

void CCar::ProcessAutoDoors()
{}
