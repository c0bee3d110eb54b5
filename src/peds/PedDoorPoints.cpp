// Vehicle door points: where a ped stands to get in at a door, from the vehicle model's seat
// positions, the handling's seat offset and the root movement of the door clips, which ends in
// the seat. Lining up with a door and the free spots near vehicles come with getting in and out.
#include "peds/Ped.h"

#include "anim/Clip.h"
#include "anim/ClipIds.h"
#include "anim/ClipInstance.h"
#include "anim/ClipStore.h"
#include "core/Debug.h"
#include "core/Matrix.h"
#include "loading/ModelInfo.h"
#include "loading/VehicleModelInfo.h"
#include "vehicles/HandlingTable.h"
#include "vehicles/Vehicle.h"
#include "vehicles/VehicleKind.h"

CVector CPed::sDoorOffsets[6];

namespace {

// The places of the door offset table and the left-side clips they are read from.
enum : int32_t
{
    kGetIn,
    kLowGetIn,
    kVan,
    kTrain,
    kJacked,
    kQuickJacked,
};
constexpr int32_t kOffsetClips[] = {CLIP_CAR_GETIN_LHS, CLIP_CAR_GETINL_LHS, CLIP_VAN_GETINL,
                                    CLIP_TRAIN_GETOUT,  CLIP_CAR_JACKEDLHS,  CLIP_CAR_QJACKED};

// The vehicle model's stored positions: a boat's front seat, a car's front and back seats.
constexpr int32_t kBoatFrontSeat = 0;
constexpr int32_t kFrontSeat = 2;
constexpr int32_t kBackSeat = 3;

constexpr int16_t kDoorFrontRight = 11;
constexpr int16_t kDoorRearRight = 12;
constexpr int16_t kDoorFrontLeft = 15;
constexpr int16_t kDoorRearLeft = 16;

}  // namespace

CVector CPed::GetSeatPosition(const CVehicle* vehicle, int32_t index)
{
    const CModelInfo* info = vehicle->GetModelInfo();
    if (!info || info->kind != MODEL_KIND_VEHICLE || index < 0 || index >= CVehicleModelInfo::kNumDummyPositions)
        return CVector();
    return static_cast<const CVehicleModelInfo*>(info)->dummyPositions[index];
}

void CPed::InitDoorOffsets()
{
    for (int32_t i = 0; i < 6; i++) {
        sDoorOffsets[i] = CVector();
        const CClipInstance* clipTemplate = CClipStore::GetGroupTemplate(0, kOffsetClips[i]);
        if (!clipTemplate || !clipTemplate->clip)
            continue;
        CClipStore::UseClip(clipTemplate->clip);
        const CClip* clip = clipTemplate->clip;
        if (clip->trackCount < 1 || !clip->tracks)
            continue;
        // The root track's last key, when it carries translations.
        const CBoneTrack& root = clip->tracks[0];
        if (root.HasTranslation() && root.keyCount > 0 && root.keys)
            sDoorOffsets[i] = root.keys[root.keyCount - 1].translation;
    }
}

CVector CPed::GetLocalDoorOffset(const CVehicle* vehicle, int16_t door, float factor)
{
    const bool rearDoor = door == kDoorRearRight || door == kDoorRearLeft;
    CVector offset;
    float step = 0.0f;
    if (vehicle->m_bHandlingFlag20 && rearDoor) {
        offset = sDoorOffsets[kVan];
    } else {
        const CHandlingEntry* handling = vehicle->m_pHandling;
        step = (handling ? handling->m_fSeatOffsetDistance : 0.0f) * factor;
        offset = sDoorOffsets[vehicle->m_bHandlingFlag80 ? kLowGetIn : kGetIn];
    }

    CVector seat;
    switch (door) {
    case kDoorFrontRight:
    case kDoorFrontLeft:
        seat = GetSeatPosition(vehicle, vehicle->m_nVehicleKind == VEHICLE_KIND_BOAT ? kBoatFrontSeat : kFrontSeat);
        break;
    case kDoorRearRight:
    case kDoorRearLeft:
        seat = GetSeatPosition(vehicle, kBackSeat);
        break;
    default:
        seat = GetSeatPosition(vehicle, kFrontSeat);
        offset = CVector();
        break;
    }

    // The offsets come from the left-side clips and are mirrored for the right doors. A code that
    // is no door stands at the front seat itself.
    float x = seat.x;
    if (door == kDoorFrontRight || door == kDoorRearRight) {
        x = seat.x + step;
        offset.x = -offset.x;
    } else if (door == kDoorFrontLeft || door == kDoorRearLeft) {
        x = -(seat.x + step);
    }
    return CVector(x - offset.x, seat.y - offset.y, seat.z - offset.z);
}

CVector CPed::GetDoorPointForProgress(const CVehicle* vehicle, int16_t door, float factor)
{
    return Multiply3x3(vehicle->matrix, GetLocalDoorOffset(vehicle, door, factor)) + vehicle->matrix.GetPosition();
}

CVector CPed::GetDoorPosition(const CVehicle* vehicle, int16_t door)
{
    return GetDoorPointForProgress(vehicle, door, 1.0f);
}

void CPed::SeekNearestFrontDoor(CVehicle* vehicle)
{
    constexpr int16_t kDriverDoor = 15;
    constexpr int16_t kFrontPassengerDoor = 11;
    const CVector& at = matrix.GetPosition();
    const CVector left = GetDoorPosition(vehicle, kDriverDoor);
    const CVector right = GetDoorPosition(vehicle, kFrontPassengerDoor);
    const float toLeft = (CVector2D(left.x, left.y) - CVector2D(at.x, at.y)).MagnitudeSqr();
    const float toRight = (CVector2D(right.x, right.y) - CVector2D(at.x, at.y)).MagnitudeSqr();
    m_nVehicleDoor = toLeft < toRight ? kDriverDoor : kFrontPassengerDoor;
    SetSeekPosition(toLeft < toRight ? left : right, m_fSeekRadius);
    m_nGait = GAIT_RUN;
}

void CPed::SetFollowFormation(int32_t type)
{
    if (type < 0 || type > 7)
        ReportError("Unknown formation type, PedAI");
    m_nFormationType = type;
}

CVector CPed::GetFollowFormationPoint()
{
    // The places' offsets in world axes, not turned with the leader.
    static constexpr float kOffsets[9][2] = {
        {0.0f, 0.0f}, {0.0f, -1.5f}, {-1.5f, -1.5f}, {1.5f, -1.5f}, {-1.5f, 1.5f},
        {1.5f, 1.5f}, {-1.5f, 0.0f}, {1.5f, 0.0f},   {0.0f, 1.5f},
    };
    CEntity* leader = m_pObjectiveEntity;
    if (leader && leader->type == ENTITY_TYPE_PED && static_cast<CPed*>(leader)->m_nPedState == PED_DEAD) {
        CEntity* handedOver = static_cast<CPed*>(leader)->m_pObjectiveEntity;
        Watch(m_pObjectiveEntity, handedOver);
        leader = handedOver;
    }
    if (!leader)
        return matrix.GetPosition();
    CVector point = leader->matrix.GetPosition();
    if (m_nFormationType >= 0 && m_nFormationType <= 8) {
        point.x += kOffsets[m_nFormationType][0];
        point.y += kOffsets[m_nFormationType][1];
    }
    return point;
}

bool CPed::FindDetourNode(CVector&)
{
    return false;
}

bool CPed::SeekCoverBehindCar()
{
    return false;
}

bool CPed::CatchUpWithLeaderUnseen()
{
    return false;
}
