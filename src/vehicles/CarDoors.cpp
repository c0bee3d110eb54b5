// The car's doors: a door opened to a ratio (its swing record, its frame turned about the hinge,
// the inside shown while it stands open, the opening and closing sounds), the door moved by a
// ped's enter and exit clips, the door tests the ped code asks (ready, fully open, closed,
// missing), the test of the way out at a door, the broken doors swinging with the car's motion
// and the automatic front doors of the any-seat models that close by themselves.
#include "vehicles/Car.h"

#include <algorithm>
#include <cmath>

#include "anim/ClipIds.h"
#include "core/Matrix.h"
#include "core/Timer.h"
#include "loading/VehicleModelInfo.h"
#include "peds/Ped.h"
#include "platform/kit/Atomic.h"
#include "platform/kit/Frame.h"
#include "render/RenderPlugins.h"
#include "world/World.h"

namespace {

constexpr float kRadiansToDegrees = 57.2957795f;
// The damage record's door statuses.
constexpr uint8_t kDoorClosed = 0;
constexpr uint8_t kDoorSwinging = 2;
constexpr uint8_t kDoorMissing = 3;

// The door sounds: closing is the door's own number (0..5), opening six further on.
constexpr int32_t kAudioDoorClosed = 0;
constexpr int32_t kAudioDoorOpened = 6;

// An open door shows its inside: its atomics are never left out for facing away.
constexpr uint32_t kDoorInsideShown = VEHICLE_ATOMIC_NEVER_CULL;

// The automatic doors swing shut over the last 500 ms before their close time.
constexpr uint32_t kAutoDoorsClosing = 500;
constexpr uint32_t kAutoDoorsShortest = 1000;

// The doors' bits in the doors-in-use masks: door 2 bit 0, 3 bit 2, 4 bit 1, 5 bit 3.
constexpr uint8_t kDoorInUseBits[CDamageState::kNumDoors] = {0, 0, 1, 4, 2, 8};

// The atomic flag bits for FrameForAllObjects: set (or clear) them on each atomic of the frame.
struct AtomicBits
{
    uint32_t bits;
    bool set;
};
bool ChangeAtomicBits(kit::FrameObject* object, void* data)
{
    if (object->type == kit::ObjectType::Atomic) {
        const auto& change = *static_cast<const AtomicBits*>(data);
        auto* atomic = static_cast<kit::Atomic*>(object);
        if (change.set)
            CRenderPlugins::SetAtomicFlags(atomic, change.bits);
        else
            CRenderPlugins::ClearAtomicFlags(atomic, change.bits);
    }
    return true;
}
void ChangeFrameAtomics(kit::Frame* frame, uint32_t bits, bool set)
{
    if (!frame)
        return;
    AtomicBits change{bits, set};
    kit::FrameForAllObjects(frame, ChangeAtomicBits, &change);
}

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

void CCar::TurnDoorFrame(int32_t component, const CCarDoor& swing)
{
    // The frame keeps its position and turns to the door's angle about the hinge's axis.
    const float degrees = swing.m_fAngle * kRadiansToDegrees;
    switch (swing.m_nAxis) {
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

void CCar::OpenDoor(int32_t component, int32_t door, float ratio)
{
    if (door < 0 || door >= kDoors)
        return;
    CCarDoor& swing = m_aDoors[door];
    kit::Frame* frame = GetComponentFrame(component);
    const bool wasClosed = swing.IsClosed();
    if (wasClosed)
        ChangeFrameAtomics(frame, kDoorInsideShown, false);
    swing.Open(ratio);
    if (wasClosed && swing.m_fAngle != swing.GetClosedAngle()) {
        ChangeFrameAtomics(frame, kDoorInsideShown, true);
        GetLinks().QueueAudioEvent(audioEntity, kAudioDoorOpened + door, 0.0f);
    }
    if (!wasClosed && ratio == 0.0f) {
        if (m_damageState.GetDoorStatus(door) == kDoorSwinging)
            m_damageState.SetDoorStatus(door, kDoorClosed);
        GetLinks().QueueAudioEvent(audioEntity, kAudioDoorClosed + door, 0.0f);
    }
    TurnDoorFrame(component, swing);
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
    if (IsDoorClosed(door) || IsDoorMissing(door))
        return true;
    return (m_nDoorsInUseEntering & kDoorInUseBits[door]) == 0;
}

bool CCar::IsDoorFullyOpen(int32_t door)
{
    if (door < 0 || door >= kDoors)
        return false;
    return m_aDoors[door].IsFullyOpen() || IsDoorMissing(door);
}

bool CCar::IsDoorClosed(int32_t door)
{
    return door < 0 || door >= kDoors || m_aDoors[door].IsClosed();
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

    // 1. From the seat behind the door...
    const CModelInfo* info = GetModelInfo();
    const bool boatModel = info && info->kind == MODEL_KIND_VEHICLE &&
                           static_cast<const CVehicleModelInfo*>(info)->vehicleKind == VEHICLE_KIND_BOAT;
    CVector seat = CPed::GetSeatPosition(this, front ? (boatModel ? 0 : 2) : 3);
    if (left)
        seat.x = -seat.x;
    seat = Multiply3x3(matrix, seat) + matrix.GetPosition();
    // 2. ...to where the ped stands beside it, moved by the offset (given for the left doors).
    CVector exit = CPed::GetDoorPosition(this, static_cast<int16_t>(component));
    if (offset) {
        CVector turned = *offset;
        if (!left)
            turned.x = -turned.x;
        exit += Multiply3x3(matrix, turned);
    }
    // 3. A car on its roof: both a little higher, the line's end higher still.
    CVector towards = exit;
    if (matrix.GetUp().z < 0.0f) {
        seat.z += 0.5f;
        exit.z += 0.5f;
        towards.z = exit.z + 0.5f;
    }
    // 4. The way out, to 0.6 beyond the point.
    const CVector along = towards - seat;
    const float length = along.Magnitude();
    const CVector lineEnd = length > 0.0f ? seat + along * ((length + 0.6f) / length) : towards;
    if (!CWorld::IsLineClear(seat, lineEnd, true, false, false, true, false, false, false))
        return false;
    // 5. Room to stand there: a building, another vehicle or an object. Peds do not count: the ped
    // that asks stands at the door itself as it comes to get in (or to pull the driver out), and
    // counted, it would find its own door blocked and walk round to the other one for ever.
    if (CWorld::FirstEntityTouchingSphere(exit.x, exit.y, exit.z, 0.6f, this, true, true, false, true, false, false))
        return false;

    // 6. Head room above...
    CCollisionPoint above;
    CEntity* entity = nullptr;
    const bool roof = CWorld::CastDown(exit, 1000.0f, above, entity, true, false, false, true, false, false, nullptr);
    const float ceiling = roof ? above.point.z : 0.0f;
    if (roof && ceiling > exit.z && ceiling < exit.z + 0.6f)
        return false;
    // 7. ...and ground below, under any roof found.
    CCollisionPoint below;
    if (!CWorld::CastDown(exit, -1000.0f, below, entity, true, false, false, true, false, false, nullptr))
        return false;
    if (ceiling != 0.0f && ceiling < below.point.z)
        return false;
    return true;
}

void CCar::ProcessSwingingDoor(int32_t component, int32_t door)
{
    if (door < 0 || door >= kDoors || m_damageState.GetDoorStatus(door) != kDoorSwinging)
        return;
    m_aDoors[door].Process(*this);
    TurnDoorFrame(component, m_aDoors[door]);
}

// ---- the automatic front doors -------------------------------------------------------------------

void CCar::OpenAutoDoors(uint32_t duration, bool early)
{
    const uint32_t now = CTimer::timeInMilliseconds;
    // Early: as if opened half a second ago. (The times are compared as differences, so this
    // holds in the game's first half second as well.)
    m_nAutoDoorsOpenTime = early ? now - kAutoDoorsClosing : now;
    m_nAutoDoorsCloseTime = m_nAutoDoorsOpenTime + std::max(duration, kAutoDoorsShortest);
}

void CCar::ProcessAutoDoors()
{
    static constexpr struct
    {
        int32_t door, component;
    } kFrontDoors[] = {{CARDOOR_FRONT_LEFT, CAR_DOOR_LF}, {CARDOOR_FRONT_RIGHT, CAR_DOOR_RF}};
    auto free = [this](int32_t door) {
        return !IsDoorMissing(door) && (m_nDoorsInUseEntering & kDoorInUseBits[door]) == 0;
    };
    const uint32_t now = CTimer::timeInMilliseconds;
    if (now < m_nAutoDoorsCloseTime) {
        // Shutting over the last 500 ms; a door found closed ends the wait at once.
        if (now + kAutoDoorsClosing <= m_nAutoDoorsCloseTime)
            return;
        for (const auto& front : kFrontDoors) {
            if (!free(front.door))
                continue;
            float ratio = 0.0f;
            if (IsDoorClosed(front.door))
                m_nAutoDoorsCloseTime = now;
            else
                ratio = 1.0f - static_cast<float>(now - (m_nAutoDoorsCloseTime - kAutoDoorsClosing)) * 0.002f;
            OpenDoor(front.component, front.door, ratio);
        }
        return;
    }
    if (m_nAutoDoorsOpenTime == 0)
        return;
    for (const auto& front : kFrontDoors) {
        if (free(front.door))
            OpenDoor(front.component, front.door, 0.0f);
    }
    m_nAutoDoorsOpenTime = 0;
    m_nAutoDoorsCloseTime = 0;
}
