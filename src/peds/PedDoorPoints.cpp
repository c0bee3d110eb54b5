// Door points, the line-up and placement near vehicles: where a ped stands to get in at a door
// (from the vehicle model's seat positions, the handling's seat offset and the root movement of
// the door clips, which ends in the seat), how it is carried between that point and the seat while
// the door clips play, which door it takes, a clear spot beside a vehicle, a formation place, a
// detour over the footpath nodes, a parked car to take cover behind, and a follower catching up
// where the camera cannot see it.
#include "peds/Ped.h"

#include "anim/Clip.h"
#include "anim/ClipIds.h"
#include "anim/ClipInstance.h"
#include "anim/ClipStore.h"
#include "anim/ClumpClips.h"
#include "core/Debug.h"
#include "core/General.h"
#include "core/Matrix.h"
#include "core/Random.h"
#include "core/Timer.h"
#include "loading/ModelInfo.h"
#include "loading/VehicleModelInfo.h"
#include "peds/PedRoutes.h"
#include "vehicles/PathGraph.h"
#include "vehicles/HandlingTable.h"
#include "vehicles/Vehicle.h"
#include "vehicles/VehicleKind.h"
#include "world/ColModel.h"
#include "world/World.h"

// One offset per clip of kOffsetClips, filled by InitDoorOffsets: the root's translation at the
// clip's last key, which is the way from the door into the seat. An entry left at zero puts the
// door point at the seat, moved only by the handling's seat offset.
CVector CPed::sDoorOffsets[6];

namespace {

// The places of the door offset table and the left-side clips they are read from.
constexpr int32_t kGetIn = CPed::kDoorOffsetGetIn;
constexpr int32_t kLowGetIn = CPed::kDoorOffsetLowGetIn;
constexpr int32_t kVan = CPed::kDoorOffsetVan;
constexpr int32_t kJacked = CPed::kDoorOffsetJacked;
constexpr int32_t kQuickJacked = CPed::kDoorOffsetQuickJacked;
// The order has to match the kDoorOffset places, because InitDoorOffsets stores what it reads from
// clip i at place i.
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

constexpr float kPi = 3.14159265f;
constexpr uint8_t kCoverPlaces = 3;  // peds a vehicle shelters at most

}  // namespace

// The result is in the vehicle's own space, so callers turn it by the vehicle's matrix and add its
// position. With no model info, another kind of model or an index out of range it is the zero
// vector, the vehicle's origin, which callers can't tell from a stored zero.
CVector CPed::GetSeatPosition(const CVehicle* vehicle, int32_t index)
{
    const CModelInfo* info = vehicle->GetModelInfo();
    if (!info || info->kind != MODEL_KIND_VEHICLE || index < 0 || index >= CVehicleModelInfo::kNumDummyPositions)
        return CVector();
    return static_cast<const CVehicleModelInfo*>(info)->dummyPositions[index];
}

// Reads the templates of clip group 0, so that group has to be in the clip store first, and door
// points asked for before this has run use zero offsets.
void CPed::InitDoorOffsets()
{
    for (int32_t i = 0; i < 6; i++) {
        sDoorOffsets[i] = CVector();
        const CClipInstance* clipTemplate = CClipStore::GetGroupTemplate(0, kOffsetClips[i]);
        if (!clipTemplate || !clipTemplate->clip) {
            TraceMessage("Door clip %d missing: its door offset stays zero\n", kOffsetClips[i]);
            continue;
        }
        CClipStore::UseClip(clipTemplate->clip);
        const CClip* clip = clipTemplate->clip;
        // A clip without tracks is passed over silently, unlike a missing clip or a root without
        // movement, which leave a trace.
        if (clip->trackCount < 1 || !clip->tracks)
            continue;
        // The root track's last key, when it carries translations.
        const CBoneTrack& root = clip->tracks[0];
        if (root.HasTranslation() && root.keyCount > 0 && root.keys)
            sDoorOffsets[i] = root.keys[root.keyCount - 1].translation;
        else
            TraceMessage("Door clip %d has no root movement: its door offset stays zero\n", kOffsetClips[i]);
    }
}

// Works in the vehicle's space: the seat, moved outwards by the handling's seat offset times
// `factor`, less the clip's whole offset. The clip offset is taken off because the root movement
// of the playing clip brings the body that far back towards the seat. So factor 0 still isn't the
// seat's own position, but the place from which the clip ends in it.
CVector CPed::GetLocalDoorOffset(const CVehicle* vehicle, int16_t door, float factor)
{
    const bool rearDoor = door == kDoorRearRight || door == kDoorRearLeft;
    CVector offset;
    float step = 0.0f;
    // The step stays zero here, so at these doors `factor` has no effect and the point is the same
    // for the whole clip.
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
    // The stored seat x counts for the right side and is negated for the left. With seat.x 0.5, a
    // step of 0.3 and a clip offset x of 0.4, a right door gives 0.8 + 0.4 = 1.2 and a left door
    // -0.8 - 0.4 = -1.2.
    if (door == kDoorFrontRight || door == kDoorRearRight) {
        x = seat.x + step;
        offset.x = -offset.x;
    } else if (door == kDoorFrontLeft || door == kDoorRearLeft) {
        x = -(seat.x + step);
    }
    return CVector(x - offset.x, seat.y - offset.y, seat.z - offset.z);
}

// Factor 1 is the place outside the door and 0 the place for sitting. The point is in world space
// and goes stale once the vehicle moves, so it has to be worked out anew while lining up.
CVector CPed::GetDoorPointForProgress(const CVehicle* vehicle, int16_t door, float factor)
{
    return Multiply3x3(vehicle->matrix, GetLocalDoorOffset(vehicle, door, factor)) + vehicle->matrix.GetPosition();
}

CVector CPed::GetDoorPosition(const CVehicle* vehicle, int16_t door)
{
    return GetDoorPointForProgress(vehicle, door, 1.0f);
}

// ---- lining up with a door -------------------------------------------------------------------

namespace {

// How far outside its seat a clip carries the ped: its share of the clip's time, the rest of it,
// none or all.
enum class Progress
{
    kAlong,
    kRemaining,
    kInSeat,
    kAtDoor,
    kOther,
};

// Tells GetLineUpProgress how to read a clip's time. Clips that carry the ped outwards count up
// from 0, those that carry it inwards count down from 1. The van's getting-in clips count up as
// well; at its rear doors the share doesn't move the point, but it still decides in step 9 of
// LineUpWithVehicle whether the ped rides with the vehicle.
Progress ProgressOfClip(int32_t id)
{
    switch (id) {
    case CLIP_CAR_JACKEDRHS:
    case CLIP_CAR_LJACKEDRHS:
    case CLIP_CAR_JACKEDLHS:
    case CLIP_CAR_LJACKEDLHS:
    case CLIP_CAR_QJACKED:
    case CLIP_CAR_GETOUT_LHS:
    case CLIP_CAR_GETOUTL_LHS:
    case CLIP_CAR_GETOUT_RHS:
    case CLIP_CAR_GETOUTL_RHS:
    case CLIP_CAR_CRAWLOUTRHS:
    case CLIP_VAN_GETINL:
    case CLIP_VAN_GETOUTL:
    case CLIP_VAN_GETIN:
    case CLIP_VAN_GETOUT:
        return Progress::kAlong;
    case CLIP_CAR_QJACK:
    case CLIP_CAR_GETIN_LHS:
    case CLIP_CAR_GETINL_LHS:
    case CLIP_CAR_GETIN_RHS:
    case CLIP_CAR_GETINL_RHS:
    case CLIP_DRIVE_BOAT:
        return Progress::kRemaining;
    case CLIP_CAR_CLOSEDOOR_LHS:
    case CLIP_CAR_CLOSEDOORL_LHS:
    case CLIP_CAR_CLOSEDOOR_RHS:
    case CLIP_CAR_CLOSEDOORL_RHS:
    case CLIP_CAR_SHUFFLE_RHS:
    case CLIP_CAR_LSHUFFLE_RHS:
        return Progress::kInSeat;
    case CLIP_CAR_CLOSE_LHS:
    case CLIP_CAR_CLOSE_RHS:
    case CLIP_COACH_OPNL:
    case CLIP_COACH_OPNR:
    case CLIP_COACH_INL:
    case CLIP_COACH_INR:
    case CLIP_COACH_OUTL:
        return Progress::kAtDoor;
    default:
        return Progress::kOther;
    }
}

// The getting-in clips whose height follows the ped down into the seat.
bool IsClimbingInClip(int32_t id)
{
    return id == CLIP_CAR_GETIN_RHS || id == CLIP_CAR_GETINL_RHS || id == CLIP_CAR_GETIN_LHS ||
           id == CLIP_CAR_GETINL_LHS || id == CLIP_CAR_QJACK || id == CLIP_VAN_GETINL || id == CLIP_VAN_GETIN;
}

// Finding one of these on the clump is what step 1 of LineUpWithVehicle takes as the sign that the
// ped already sits.
constexpr int32_t kSeatedClips[] = {CLIP_CAR_SIT, CLIP_CAR_LSIT, CLIP_CAR_SITP, CLIP_CAR_SITPLO};
// Has to cover the whole time by which m_nStateTimer is set ahead: with a longer one the share in
// step 8 would pass 1 and put the ped farther out than where it began.
constexpr uint32_t kSlideMs = 600;

}  // namespace

// Gives 1 for standing outside the door and 0 for being in the seat. A quarter of the way through,
// a getting-out clip gives 0.25 and a getting-in clip 0.75. A clip without a length counts as
// played to its end, and with no clip, or one not sorted above, the ped's in-vehicle flag decides.
float CPed::GetLineUpProgress() const
{
    const CClipInstance* clip = m_pActionClip;
    const float length = clip && clip->clip && clip->clip->length > 0.0f ? clip->clip->length : 0.0f;
    switch (clip ? ProgressOfClip(clip->animId) : Progress::kOther) {
    case Progress::kAlong:
        return length > 0.0f ? clip->currentTime / length : 1.0f;
    case Progress::kRemaining:
        return length > 0.0f ? 1.0f - clip->currentTime / length : 0.0f;
    case Progress::kInSeat:
        return 0.0f;
    case Progress::kAtDoor:
        return 1.0f;
    default:
        return m_bInVehicle ? 0.0f : 1.0f;
    }
}

// Places the ped afresh on each call from the current time of its action clip. Heading, target
// point and height are worked out apart and written to the matrix only in step 9. kLineUpEnter
// clears the speed and never falls; kLineUpOwnPosition keeps the ped's own place as the target and
// skips the seated test. Without a vehicle, or while a replay plays, nothing is changed.
void CPed::LineUpWithVehicle(int32_t mode)
{
    CVehicle* vehicle = m_pVehicle;
    if (!vehicle)
        return;
    const CWorldLinks& world = CWorld::GetLinks();
    if (world.isReplayPlaying && world.isReplayPlaying())
        return;

    // 1. Seated already: the seat holds the ped.
    if (!TestPedFlag(PEDFLAG_C3) && mode != kLineUpOwnPosition) {
        if (kit::Clump* clump = GetClump()) {
            for (int32_t id : kSeatedClips) {
                if (FindClipAssociation(clump, id)) {
                    PlaceInVehicleSeat();
                    return;
                }
            }
        }
        // Reached when no seated clip was found. Until the flag is cleared elsewhere, later calls
        // skip the search and can't be sent to the seat by step 1.
        SetPedFlag(PEDFLAG_C3);
    }
    // 2.
    if (mode == kLineUpEnter)
        moveSpeed = CVector();

    // 3. The heading to take: the vehicle's, turned at the right doors of one on its roof and
    // sideways at a coach's doors.
    const CVector& forward = vehicle->matrix.GetForward();
    // Heading 0 looks along +y and grows anticlockwise: a forward vector of (-1, 0) gives atan2(1,
    // 0), a quarter turn.
    float wanted = std::atan2(-forward.x, forward.y);
    // Up to about 37 degrees from fully upside down counts as on the roof.
    const bool onRoof = vehicle->matrix.GetUp().z <= -0.8f;
    const bool rightDoor = m_nVehicleDoor == kDoorFrontRight || m_nVehicleDoor == kDoorRearRight;
    const bool coach = vehicle->m_bPassengersAnySeat;
    // The roof is asked first, so a coach lying on its roof gets the half turn at its right doors
    // and not the sideways turn.
    if (onRoof) {
        if (rightDoor)
            wanted -= kPi;
    } else if (coach) {
        wanted += (m_nVehicleDoor == kDoorFrontLeft || m_nVehicleDoor == kDoorRearLeft) ? -kPi / 2.0f : kPi / 2.0f;
    }

    // 4., 5. Where the clip has carried the ped, and the ground under it.
    const float progress = GetLineUpProgress();
    CVector target = mode == kLineUpOwnPosition ? matrix.GetPosition()
                                                : GetDoorPointForProgress(vehicle, m_nVehicleDoor, progress);
    CVector ground = target;
    // An upturned boat gets a ground 1.0 above the target, which makes the ground win over the
    // door's height for most clips in step 7. A vehicle in water gets no ground search: its ground
    // stays at the target's height and doesn't draw the ped down to the bed.
    const bool boat = vehicle->m_nVehicleKind == VEHICLE_KIND_BOAT;
    if (boat && onRoof)
        ground.z = target.z + 1.0f;
    else if (!vehicle->physicalFlags.isInWater)
        PutPointOnGroundForPed(ground);

    // 6. Getting out, the ped falls to the ground.
    float height = target.z;
    const float z = matrix.GetPosition().z;
    // At an upright coach the ped doesn't fall but keeps the height of the door point.
    if (mode != kLineUpEnter && !(coach && !onRoof)) {
        // From rest, with a time step of 2, the speed becomes -0.016. If the ped's height less
        // 0.016 would be under the ground, it lands there and its speed is cleared.
        const float fall = moveSpeed.z - 0.008f * CTimer::timeStep;
        if (z + fall < ground.z) {
            height = ground.z;
            moveSpeed = CVector();
        } else {
            // The speed the fall has reached is kept, so that the ped lands.
            moveSpeed.z = fall;
            // The target was copied before this move, so only the height of the advance is carried
            // on; x and y still come from the target in step 9.
            AdvancePosition();
            height = matrix.GetPosition().z;
        }
    }

    // 7. The height eased towards the door's point over the frames the clip has left.
    const CClipInstance* clip = m_pActionClip;
    float framesLeft = 1.0f;
    if (clip && clip->clip) {
        // The floor of 0.1 keeps a halted or slow clip from stretching the easing without end:
        // with 0.6 of the clip left and a time step of 0.03 it counts 6 frames, not 20.
        const float rate = std::max(clip->timeStep, 0.1f);
        // A clip at its end leaves one frame to go, never a division by nothing.
        framesLeft = std::max((clip->clip->length - clip->currentTime) / rate, 1.0f);
    }
    if (ground.z <= height) {
        if (mode == kLineUpEnter && z < height) {
            // With the ped at 10.0, the door's height at 10.6 and 6 frames left, this call rises
            // to 10.1; with one frame left it reaches the full height. Other clips hold the ped at
            // its own height, or at the ground if that is higher, while it enters or jacks.
            if (clip && IsClimbingInClip(clip->animId))
                height = z + (height - z) / framesLeft;
            else if (m_nPedState == PED_ENTER_VEHICLE || m_nPedState == PED_JACK_VEHICLE)
                height = std::max(z, ground.z);
        }
    } else {
        const int32_t id = clip ? clip->animId : CLIP_NONE;
        const bool vanClip = id == CLIP_VAN_GETINL || id == CLIP_VAN_CLOSEL || id == CLIP_VAN_CLOSE || id == CLIP_VAN_GETIN;
        // The van's clips ignore ground that is higher than the door's height. Getting in, the ped
        // sinks by an even share per frame; the closing clips take the height at once, and so does
        // having no clip, since framesLeft is then 1. With another clip the ped is lifted to the
        // ground and loses its speed.
        if (!clip || vanClip) {
            if (height < z && id != CLIP_VAN_CLOSEL && id != CLIP_VAN_CLOSE)
                height = z - (z - height) / framesLeft;
        } else {
            height = ground.z;
            moveSpeed = CVector();
        }
    }

    // 8. From where the entry began to the door within 600 ms, turning to the vehicle.
    const uint32_t now = CTimer::timeInMilliseconds;
    // With 300 ms left the share is 0.5, so the ped stands half of m_vecDoorOffset short of the
    // target. At a boat this happens only with m_bSlideIntoBoat set; otherwise the ped is put at
    // the target at once.
    if (now < m_nStateTimer && (!boat || m_bSlideIntoBoat)) {
        const float share = static_cast<float>(m_nStateTimer - now) / static_cast<float>(kSlideMs);
        // The slide is level: the height found in steps 6 and 7 mustn't be shifted by it.
        m_vecDoorOffset.z = 0.0f;
        if (share <= 0.0f) {
            m_vecDoorOffset.x = 0.0f;
            m_vecDoorOffset.y = 0.0f;
        }
        target -= m_vecDoorOffset * share;
        // Brings the wanted heading within half a turn of the present one, so the ped turns the
        // short way. From 3.0 to -3.0 it becomes about 3.28, a turn of 0.28 and not of 6.0.
        wanted = m_fHeading + WrapAngleRadians(wanted - m_fHeading);
        // Each call closes part of what is left of the turn, and that part grows to the whole as
        // the share runs out, so the heading arrives together with the ped.
        m_fHeading -= (1.0f - share) * (m_fHeading - wanted);
    } else {
        m_fHeading = wanted;
    }
    m_fHeading = WrapAngleRadians(m_fHeading);

    // 9. Nearly in the seat the ped rides with the vehicle; otherwise it stands upright.
    if (progress <= 0.2f && !onRoof) {
        // Taking the vehicle's whole rotation lets the ped lean with it on a slope. The target and
        // height found above are dropped here, and factor 0 puts the ped exactly at the place for
        // sitting even if the clip isn't quite through.
        matrix.CopyOnlyMatrix(vehicle->matrix);
        matrix.GetPosition() = vehicle->matrix.GetPosition() +
                               Multiply3x3(vehicle->matrix, GetLocalDoorOffset(vehicle, m_nVehicleDoor, 0.0f));
    } else {
        matrix.SetRotateZ(m_fHeading);
        matrix.GetPosition() = CVector(target.x, target.y, height);
    }
}

// ---- choosing a door -------------------------------------------------------------------------

namespace {

// Squares are enough for comparing and save the root. Height is left out, so a door or node above
// or below the ped counts as near as a level one.
float HorizontalSquared(const CVector& a, const CVector& b)
{
    return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y);
}

}  // namespace

// Null means either an empty seat or a code that is no door; the caller can't tell which.
CPed* CPed::GetOccupantBehindDoor(const CVehicle* vehicle, int16_t door)
{
    switch (door) {
    case kDoorFrontLeft:
        return vehicle->m_pDriver;
    case kDoorFrontRight:
        return vehicle->m_apPassengers[0];
    case kDoorRearLeft:
        return vehicle->m_apPassengers[1];
    case kDoorRearRight:
        return vehicle->m_apPassengers[2];
    default:
        return nullptr;
    }
}

// Takes the nearer front door whose exit is clear, or the other one if that is blocked; at equal
// distances the right one comes first. On success it sets both m_nVehicleDoor and `point`; on
// failure both are left as they were.
bool CPed::GetNearestFrontDoor(CVehicle* vehicle, CVector& point)
{
    const CVector* exitOffset = GetOccupantBehindDoor(vehicle, m_nVehicleDoor) ? &sDoorOffsets[kQuickJacked] : nullptr;
    const CVector left = GetDoorPosition(vehicle, kDoorFrontLeft);
    const CVector right = GetDoorPosition(vehicle, kDoorFrontRight);
    const CVector& at = matrix.GetPosition();
    int16_t chosen = 0;
    if (HorizontalSquared(left, at) < HorizontalSquared(right, at)) {
        if (vehicle->IsDoorExitClear(kDoorFrontLeft, exitOffset))
            chosen = kDoorFrontLeft;
        else if (vehicle->IsDoorExitClear(kDoorFrontRight, exitOffset))
            chosen = kDoorFrontRight;
    } else if (vehicle->IsDoorExitClear(kDoorFrontRight, exitOffset)) {
        chosen = kDoorFrontRight;
        const CPed* passenger = vehicle->m_apPassengers[0];
        const bool inUse = (vehicle->m_nDoorsInUseEntering | vehicle->m_nDoorsInUseExiting) & DoorBit(kDoorFrontRight);
        // None of these rules the right door out. It is already chosen, and only a left door with
        // a clear exit takes its place.
        const bool passengerInTheWay =
            passenger && (passenger->m_pLeader == this || passenger->m_nPedState == PED_EXIT_VEHICLE ||
                          (vehicle->m_nCreationType == VEHICLE_CREATION_MISSION &&
                           m_nObjective == OBJ_ENTER_VEHICLE_AS_DRIVER));
        if ((inUse || passengerInTheWay) && vehicle->IsDoorExitClear(kDoorFrontLeft, exitOffset))
            chosen = kDoorFrontLeft;
    } else if (vehicle->IsDoorExitClear(kDoorFrontLeft, exitOffset)) {
        chosen = kDoorFrontLeft;
    }
    if (chosen == 0)
        return false;
    m_nVehicleDoor = chosen;
    point = chosen == kDoorFrontLeft ? left : right;
    return true;
}

// When no front door can be used, the old seek point and gait stay in force and the caller isn't
// told.
void CPed::SeekNearestFrontDoor(CVehicle* vehicle)
{
    CVector point;
    if (!vehicle || !GetNearestFrontDoor(vehicle, point))
        return;
    SetSeekPosition(point, m_fSeekRadius);
    m_nGait = GAIT_RUN;
}

// Chooses among the three doors that aren't the driver's. As with the front doors, m_nVehicleDoor
// and `point` change only when the result is true.
bool CPed::GetNearestPassengerDoor(CVehicle* vehicle, CVector& point)
{
    constexpr int32_t kModelAlwaysFrontRight = 121;
    // This model skips the tests for an occupant, a busy door and a blocked exit, so true doesn't
    // mean here that the seat is free.
    if (vehicle->modelIndex == kModelAlwaysFrontRight) {
        m_nVehicleDoor = kDoorFrontRight;
        point = GetDoorPosition(vehicle, kDoorFrontRight);
        return true;
    }
    const CModelInfo* info = vehicle->GetModelInfo();
    const bool fourDoors = info && info->kind == MODEL_KIND_VEHICLE &&
                           static_cast<const CVehicleModelInfo*>(info)->doorCount >= 4;
    // A door counts as busy whichever way someone is going through it, hence both masks together.
    const uint8_t busy = vehicle->m_nDoorsInUseEntering | vehicle->m_nDoorsInUseExiting;
    auto usable = [&](int16_t door) {
        return !GetOccupantBehindDoor(vehicle, door) && !(busy & DoorBit(door)) && vehicle->IsDoorExitClear(door, nullptr);
    };
    const int16_t candidates[] = {kDoorFrontRight, kDoorRearLeft, kDoorRearRight};
    int16_t best = 0;
    float bestDistance = 0.0f;
    CVector bestPoint;
    for (int16_t door : candidates) {
        if ((door != kDoorFrontRight && !fourDoors) || !usable(door))
            continue;
        const CVector at = GetDoorPosition(vehicle, door);
        const float distance = HorizontalSquared(at, matrix.GetPosition());
        // The first usable door is taken whatever its distance, as bestDistance starts at 0 and
        // would beat it otherwise. At equal distances the earlier candidate stays.
        if (best == 0 || distance < bestDistance) {
            best = door;
            bestDistance = distance;
            bestPoint = at;
        }
    }
    if (best == 0) {
        // Even if this frees a seat, the result is still false: the door has to be asked for again
        // in a later call.
        if (fourDoors)
            vehicle->MovePassengerToFreeSeat();
        return false;
    }
    m_nVehicleDoor = best;
    point = bestPoint;
    return true;
}

// Asks about the driver's door only, with the movement of the clip that pulls the driver out: the
// full jacking clip for low cars and for cops, the quick one for the rest. The clip's height is
// dropped so that the offset is level.
bool CPed::HasRoomToPullDriverOut() const
{
    if (!m_pVehicle)
        return false;
    const bool jacked = m_pVehicle->m_bHandlingFlag80 || m_nPedType == PEDTYPE_COP;
    CVector offset = sDoorOffsets[jacked ? kJacked : kQuickJacked];
    offset.z = 0.0f;
    return m_pVehicle->IsDoorExitClear(kDoorFrontLeft, &offset);
}

// Stores the passenger slot, 2 to 4, in m_nVehicleDoor in place of a door code;
// GetTrainDoorPosition reads it back that way.
CVector CPed::FindNearestTrainDoor(CVehicle* train)
{
    // Passenger slots 2, 3 and 4, each at the model's stored position of its number moved 1.5
    // back along the train's x axis; a taken one counts 999.0 away.
    float distances[3];
    CVector points[3];
    for (int32_t i = 0; i < 3; i++) {
        const int32_t slot = 2 + i;
        CVector local = GetSeatPosition(train, slot);
        local.x -= 1.5f;
        points[i] = Multiply3x3(train->matrix, local) + train->matrix.GetPosition();
        distances[i] = train->m_apPassengers[slot] ? 999.0f : (points[i] - matrix.GetPosition()).Magnitude();
    }
    // Slot 4 is the answer unless another is strictly nearer, so it is also what comes out when
    // all three are taken and stand at 999.0. A result is therefore no proof of a free slot.
    int32_t chosen = 2;
    if (distances[0] < distances[1] && distances[0] < distances[2])
        chosen = 0;
    else if (distances[1] < distances[2])
        chosen = 1;
    m_nVehicleDoor = static_cast<int16_t>(2 + chosen);
    return points[chosen];
}

// Works the point out again from the slot FindNearestTrainDoor stored, as the train may have moved
// since. A value that is no slot, such as the door code 15, falls back on slot 2.
CVector CPed::GetTrainDoorPosition(CVehicle* train) const
{
    const int32_t slot = m_nVehicleDoor >= 2 && m_nVehicleDoor <= 4 ? m_nVehicleDoor : 2;
    CVector local = GetSeatPosition(train, slot);
    local.x -= 1.5f;
    return Multiply3x3(train->matrix, local) + train->matrix.GetPosition();
}

// ---- placement near vehicles and obstacles --------------------------------------------------

bool CPed::MoveToFreeSpotNearVehicle()
{
    CVehicle* vehicle = m_pVehicle;
    if (!vehicle)
        return false;
    const CVector& at = matrix.GetPosition();
    const CVector centre = vehicle->matrix.GetPosition();
    CVector best, bestOnVehicle;
    int32_t bestDistance = -1, bestOnVehicleDistance = -1;
    CVehicle* under = nullptr;
    // A grid of 15 by 15 points, 0.5 apart, from -3.5 to +3.5 around the ped; its own place is the
    // middle one, i = j = 7.
    for (int32_t i = 0; i < 15; i++) {
        for (int32_t j = 0; j < 15; j++) {
            CVector point(at.x - 3.5f + 0.5f * static_cast<float>(i), at.y - 3.5f + 0.5f * static_cast<float>(j), at.z);
            PutPointOnGroundForPed(point);
            // The line from the vehicle's centre runs 0.6 past the point, as far as the radius of
            // the spheres tested below, so that an obstacle just behind the point rules it out
            // too. A point right at the centre has no direction and is used as it is, which avoids
            // dividing by zero.
            CVector beyond = point - centre;
            const float length = beyond.Magnitude();
            beyond = length > 0.0f ? point + beyond * (0.6f / length) : point;
            if (!CWorld::IsLineClear(centre, beyond, true, false, false, true, false, false, false))
                continue;
            if (CWorld::FirstEntityTouchingSphere(point.x, point.y, point.z, 0.6f, this, true, false, false, true,
                                                  false, false))
                continue;
            const CVector away = point - at;
            // Whole numbers make near points tie, and the first one in the grid wins. On level
            // ground the ped's own place gives 0 and a neighbour 0.5 away gives 0.25, rounded to
            // 0, so the neighbour visited earlier is kept.
            const auto distance = static_cast<int32_t>(std::lround(away.MagnitudeSqr()));
            // A hit here doesn't drop the point as the test before did; it only puts it among the
            // second choices, on top of a vehicle.
            CEntity* car = CWorld::FirstEntityTouchingSphere(point.x, point.y, point.z, 0.6f, this, false, true,
                                                             false, false, false, false);
            if (!car) {
                if (bestDistance < 0 || distance < bestDistance) {
                    bestDistance = distance;
                    best = point;
                }
            } else if (bestOnVehicleDistance < 0 || distance < bestOnVehicleDistance) {
                bestOnVehicleDistance = distance;
                bestOnVehicle = point;
                under = static_cast<CVehicle*>(car);
            }
        }
    }
    if (bestDistance < 0 && bestOnVehicleDistance < 0)
        return false;
    // A point clear of vehicles wins over one on a vehicle even when it is farther off. Within
    // this branch `under` is set, since it is stored together with bestOnVehicleDistance.
    if (bestDistance < 0) {
        // Only on top of a vehicle: on its roof.
        const CColModel* model = under->GetModelInfo() ? under->GetModelInfo()->colModel : nullptr;
        best = bestOnVehicle;
        best.z = CWorld::GroundHeightBelow(best.x, best.y, best.z, nullptr) + (model ? model->boundingBox.max.z : 0.0f);
    }
    MoveTo(best.x, best.y, best.z);
    return true;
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
    // The dead leader's own objective is written into m_pObjectiveEntity, so the change lasts
    // beyond this call. Only one dead leader is passed over per call: if the next is dead as well,
    // the following call moves on from it.
    if (leader && leader->type == ENTITY_TYPE_PED && static_cast<CPed*>(leader)->m_nPedState == PED_DEAD) {
        CEntity* handedOver = static_cast<CPed*>(leader)->m_pObjectiveEntity;
        Watch(m_pObjectiveEntity, handedOver);
        leader = handedOver;
    }
    // With nobody to follow, the ped's own position is the goal, so it has nowhere to go.
    if (!leader)
        return matrix.GetPosition();
    CVector point = leader->matrix.GetPosition();
    // Place 0 and numbers outside the table both give the leader's own position.
    if (m_nFormationType >= 0 && m_nFormationType <= 8) {
        point.x += kOffsets[m_nFormationType][0];
        point.y += kOffsets[m_nFormationType][1];
    }
    return point;
}

// Finds a footpath node that leads round what blocks the straight way to the seek point. It does
// nothing while m_pNextPathNode is set, so that has to be cleared before another detour can be
// found. On true both m_pNextPathNode and `point` are set.
bool CPed::FindDetourNode(CVector& point)
{
    if (m_pNextPathNode || !TestPedFlag(PEDFLAG_D5))
        return false;
    const CVector& at = matrix.GetPosition();
    const int32_t start = CPathGraph::FindNearestNode(at.x, at.y, at.z, GRAPH_PED, 999999.9f, false, false);
    if (start < 0)
        return false;  // no footpath nodes
    // The far end is lifted by 1.0 so that rising ground or a kerb at the seek point is less
    // likely to count as a block.
    const CVector raised(m_vecSeekPoint.x, m_vecSeekPoint.y, m_vecSeekPoint.z + 1.0f);
    if (CWorld::IsLineClear(at, raised, true, false, false, false, false, false, false))
        return false;
    m_pNextPathNode = nullptr;

    // The nodes within three links of the nearest one: the nearer to the seek point of each node
    // that improves on the best and the node it was reached from.
    auto toSeek = [&](int32_t node) { return HorizontalSquared(CPathGraph::sNodes[node].position, m_vecSeekPoint); };
    int32_t best = start;
    float bestDistance = toSeek(start);
    struct Visit
    {
        int32_t node, from, depth;
    };
    Visit stack[64];  // depth first: at most 3 x 12 waiting
    int32_t top = 0;
    stack[top++] = {start, -1, 0};
    while (top > 0) {
        const Visit visit = stack[--top];
        const CPathNode& node = CPathGraph::sNodes[visit.node];
        const float distance = toSeek(visit.node);
        if (distance < bestDistance) {
            const bool fromNearer = visit.from >= 0 && toSeek(visit.from) < distance;
            best = fromNearer ? visit.from : visit.node;
            bestDistance = fromNearer ? toSeek(visit.from) : distance;
        }
        if (visit.depth == 3)
            continue;
        for (int32_t l = 0; l < node.linkCount && l < 12; l++) {
            const int32_t next = CPathGraph::sLinkTargets[node.firstLink + l];
            // Only the node just come from is left out, so a ring of links can lead to the same
            // node twice; the depth limit of 3 is what ends the walk.
            if (next == visit.from || next < 0 || top >= static_cast<int32_t>(std::size(stack)))
                continue;
            stack[top++] = {next, visit.node, visit.depth + 1};
        }
    }
    // A node has to be nearer to the seek point than the ped already is; otherwise the detour
    // would lead it away.
    if (bestDistance < HorizontalSquared(at, m_vecSeekPoint)) {
        m_pNextPathNode = &CPathGraph::sNodes[best];
        point = CPathGraph::sNodes[best].position;
        return true;
    }
    m_pNextPathNode = nullptr;
    return false;
}

// Meant to be called again and again: m_bGoingToCover and m_bAtCover hold the stage between calls.
// The result is true only while the ped is still on its way. m_nCoverTime bars new attempts, while
// m_nCoverSearchTime first spaces the searches and then marks the end of the stay at cover.
bool CPed::SeekCoverBehindCar()
{
    CEntity* target = m_pObjectiveEntity;
    const uint32_t now = CTimer::timeInMilliseconds;
    if (!target || now < m_nCoverTime)
        return false;

    // 1. Looking for a parked car to take cover behind.
    if (!m_bAtCover && !m_bGoingToCover) {
        ClearPedFlag(PEDFLAG_E3);
        ClearPedFlag(PEDFLAG_E4);
        if (now <= m_nCoverSearchTime)
            return false;
        CEntity* near[6];
        int16_t count = 0;
        CWorld::GatherNear(matrix.GetPosition(), 15.0f, false, count, 6, near, false, true, false, false, false);
        CVehicle* best = nullptr;
        // 15 squared, the radius of the search above, as the distances are compared as squares.
        float bestDistance = 225.0f;
        for (int16_t i = 0; i < count; i++) {
            auto* vehicle = static_cast<CVehicle*>(near[i]);
            const float distance = (vehicle->matrix.GetPosition() - matrix.GetPosition()).MagnitudeSqr();
            if (vehicle->moveSpeed.Magnitude() > 0.02f || vehicle->m_bPassengersAnySeat ||
                vehicle->m_bHandlingFlag20 || vehicle->m_bHandlingFlag4000 || vehicle->m_nCoverCount >= kCoverPlaces ||
                distance >= bestDistance)
                continue;
            best = vehicle;
            bestDistance = distance;
        }
        if (!best) {
            m_bGoingToCover = 0;
            return false;
        }
        // Spreads the peds along the vehicle's length: with nobody there yet the place is at the
        // middle, with one 0.5 ahead of it, with two 0.5 behind it.
        const float along = best->m_nCoverCount == 1 ? 0.5f : best->m_nCoverCount == 2 ? -0.5f : 0.0f;
        const CVector centre = best->matrix.GetPosition();
        const CVector right = centre + Multiply3x3(best->matrix, CVector(1.5f, along, 0.0f));
        const CVector left = centre + Multiply3x3(best->matrix, CVector(-1.5f, along, 0.0f));
        const CVector& from = target->matrix.GetPosition();
        // The side farther from the target has the vehicle between the two.
        const CVector point = (right - from).MagnitudeSqr() > (left - from).MagnitudeSqr() ? right : left;
        const bool sheltered =
            CWorld::FirstEntityTouchingSphere(point.x, point.y, point.z, 0.5f, nullptr, true, true, true, false, false,
                                              false) != nullptr;
        // Something has to touch the place within 0.5, and no entity is left out of that test, so
        // the chosen vehicle itself can meet it. If the place fails, or the way to it is blocked,
        // no new attempt is made for 10 to 15 seconds.
        if (!sheltered || !CWorld::IsLineClear(matrix.GetPosition(), point, true, false, false, true, false, false, false)) {
            m_nCoverTime = now + 10000 + static_cast<uint32_t>(GetRandomNumber() % 5001);
            m_bGoingToCover = 0;
            return false;
        }
        SetSeekPosition(point, 1.0f);
        m_fSeekRadius = 1.0f;
        m_fTurnRate = 15.0f;
        m_nGait = GAIT_RUN;
        m_bGoingToCover = 1;
        // Matters if the approach is given up early: the next search then waits until these 500 ms
        // are over.
        m_nCoverSearchTime = now + 500;
        if (best->m_bLawOfficerAboard)
            Watch(m_pObjectiveVehicle, best);
        Watch(m_pSeekEntity, static_cast<CEntity*>(best));
        Watch(m_pCoverVehicle, best);
        ClearAimWeapon();
    }

    // 2. On the way.
    if (m_bGoingToCover) {
        if (!Seek())
            return true;
        m_bAtCover = 1;
        m_bGoingToCover = 0;
        m_vecSeekPoint = CVector();
        // The place is counted on arrival and not when the vehicle was chosen, so other peds may
        // have filled it in the meantime.
        if (m_pCoverVehicle && m_pCoverVehicle->m_nCoverCount < kCoverPlaces)
            m_pCoverVehicle->m_nCoverCount++;
        else
            m_pCoverVehicle = nullptr;  // no place to take: none to give back either
        GoIdle();
        m_nGait = GAIT_STILL;
        SetMoveAnim();
        SetLookAtEntity(target, false);
        // The stay at cover lasts 3 to 6 seconds.
        m_nCoverSearchTime = now + 3000 + static_cast<uint32_t>(GetRandomNumber() % 3001);
        return false;
    }

    // 3. At cover, for a while.
    if (now <= m_nCoverSearchTime) {
        SetLookAtEntity(target, false);
        if (!m_bNoAim)
            SetAimWeapon(target);
        return false;
    }
    LeaveCover();
    m_fTurnRate = 10.0f;
    // After leaving, the ped looks for no cover for 20 to 30 seconds.
    m_nCoverTime = now + 20000 + static_cast<uint32_t>(GetRandomNumber() % 10001);
    return false;
}

// Ends either stage, on the way or at cover. Letting go of the vehicle at the end keeps a second
// call from lowering its count again.
void CPed::LeaveCover()
{
    m_bAtCover = 0;
    m_bGoingToCover = 0;
    ClearPedFlag(PEDFLAG_E3);
    ClearPedFlag(PEDFLAG_E4);
    if (m_pCoverVehicle && m_pCoverVehicle->m_nCoverCount > 0)
        m_pCoverVehicle->m_nCoverCount--;
    m_pCoverVehicle = nullptr;
}

// A ped without a leader needs no test here, as the method called turns a null entity down.
bool CPed::CatchUpWithLeaderUnseen()
{
    return CatchUpWithEntityUnseen(m_pLeader);
}

// Jumps the ped along the straight line to the entity while the camera sees neither the ped nor
// the spot it lands on. The loop goes on after a success, so the ped ends at the farthest step
// that passes every test. Once the line has been tried, the next try waits 3 seconds whether it
// moved or not; being in view sets no such wait.
bool CPed::CatchUpWithEntityUnseen(CEntity* entity)
{
    const uint32_t now = CTimer::timeInMilliseconds;
    CVector centre;
    GetSphereCentre(centre);
    if (!entity || now < m_nCatchUpTime || GetLinks().IsSphereVisibleToCamera(centre, GetSphereRadius()))
        return false;
    // A copy, not a reference: MoveTo changes the matrix inside the loop, and the steps have to be
    // measured from where the ped began.
    const CVector start = matrix.GetPosition();
    const CVector& goal = entity->matrix.GetPosition();
    const CVector way = goal - start;
    const float half = way.Magnitude() * 0.5f;
    // Under 2.0 away there is no step to take; a step never passes the target.
    const int32_t steps = half < 1.0f ? 0 : std::min(static_cast<int32_t>(std::lround(half)), 10);
    bool moved = false;
    for (int32_t i = 1; i <= steps; i++) {
        // Each step covers 2.0. At a distance of 7.0, half is 3.5 and the steps are 4, with shares
        // of 0.29, 0.57, 0.86 and 1.14, the last cut to 1. With 10 steps at most, one call gains
        // no more than 20.0 along the line.
        const float share = std::min(static_cast<float>(i) / half, 1.0f);
        const CVector onLine = start + way * share;
        CVector point = onLine;
        PutPointOnGroundForPed(point);
        // Ground 3.0 or more away from both the target's height and the line's is on another
        // level, such as the road under a bridge, and is passed over.
        if (!(std::fabs(point.z - goal.z) < 3.0f || std::fabs(point.z - onLine.z) < 3.0f))
            continue;
        if (GetLinks().IsSphereVisibleToCamera(point, 0.6f))
            continue;
        // The spot also needs a clear line to the entity, so the ped isn't left behind a wall.
        if (!CWorld::IsLineClear(point, goal, true, true, false, true, false, false, false))
            continue;
        if (CWorld::FirstEntityTouchingSphere(point.x, point.y, point.z, 0.6f, this, true, true, false, true, false,
                                              false))
            continue;
        MoveTo(point.x, point.y, point.z);
        moved = true;
    }
    m_nCatchUpTime = now + 3000;
    return moved;
}
