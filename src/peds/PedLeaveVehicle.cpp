// Leaving vehicles, and boarding and leaving trains. A ped gets out by a door chosen by its seat
// (the other side's when that one is blocked), playing the get-out clip while the door swings open
// with it; when the clip ends it closes the door behind it or leaves it open, and the leave-vehicle
// step puts it on the ground. Where no door can be used the player and mission peds jump out, and
// a car on its roof is crawled out of. Trains are boarded and left at their open doors with clips
// of their own, the ped carried between the door and its seat.
#include "peds/Ped.h"

#include <algorithm>
#include <cmath>

#include "anim/Clip.h"
#include "anim/ClipIds.h"
#include "anim/ClipInstance.h"
#include "anim/ClumpClips.h"
#include "core/General.h"
#include "core/Matrix.h"
#include "core/Pad.h"
#include "peds/PedDoorCodes.h"
#include "peds/PedRoutes.h"
#include "peds/PlayerPed.h"
#include "render/Particle.h"
#include "vehicles/Car.h"
#include "vehicles/DamageState.h"
#include "vehicles/Train.h"
#include "vehicles/Vehicle.h"
#include "vehicles/VehicleKind.h"

namespace {

using namespace peddoors;

constexpr float kPi = 3.14159265f;
constexpr float kOnRoof = -0.8f;      // the up axis's z of a vehicle lying on its roof, at most
constexpr int32_t kSmokingModel = 135;  // its front doors puff smoke as a ped gets out
constexpr int32_t kLeaveAsPassengerModel = 126;  // its occupants line up as if leaving from the start
constexpr uint8_t kLockKeepsPlayerInput = 6;  // a door lock under which the pad does not keep the door open
constexpr uint8_t kEngineBurning = 225;       // an engine status from which the door is left open
constexpr float kStandingHeight = 1.04f;

// The heading of an entity's forward axis.
float HeadingOf(const CEntity* entity)
{
    const CVector& forward = entity->matrix.GetForward();
    return std::atan2(-forward.x, forward.y);
}

// The door on the other side of the same row.
int16_t OtherSideDoor(int16_t door)
{
    switch (door) {
    case kDoorFrontRight:
        return kDoorFrontLeft;
    case kDoorFrontLeft:
        return kDoorFrontRight;
    case kDoorRearRight:
        return kDoorRearLeft;
    case kDoorRearLeft:
        return kDoorRearRight;
    default:
        return door;
    }
}

int32_t GetOutClip(const CVehicle* vehicle, int16_t door)
{
    const bool left = LeftDoor(door);
    if (IsCoach(vehicle) && !RearDoor(door))
        return CLIP_COACH_OUTL;
    if (UsesVanClips(vehicle, door))
        return left ? CLIP_VAN_GETOUTL : CLIP_VAN_GETOUT;
    if (IsLow(vehicle))
        return left ? CLIP_CAR_GETOUTL_LHS : CLIP_CAR_GETOUTL_RHS;
    return left ? CLIP_CAR_GETOUT_LHS : CLIP_CAR_GETOUT_RHS;
}

// The train's seat the ped sits in (2, 3 or 4), or -1.
int32_t TrainSeatOf(const CVehicle* train, const CPed* ped)
{
    for (int32_t seat = 2; seat <= 4; seat++) {
        if (train->m_apPassengers[seat] == ped)
            return seat;
    }
    return -1;
}

bool AreTrainDoorsOpen(const CVehicle* train)
{
    return train->m_nVehicleKind == VEHICLE_KIND_TRAIN && static_cast<const CTrain*>(train)->AreDoorsFullyOpen();
}

}  // namespace

// ---- getting out -----------------------------------------------------------------------------

void CPed::SetExitVehicle(CVehicle* vehicle, int16_t door)
{
    if (!vehicle)
        return;
    // 1. A moving vehicle keeps its occupants in; its driver is told to stop.
    if (!vehicle->IsAtRest()) {
        if (vehicle->m_pDriver && !vehicle->m_pDriver->IsPlayer()) {
            vehicle->m_autoDriver.m_nCruiseSpeed = 0;
            vehicle->m_autoDriver.m_nMission = MISSION_NONE;
        }
        return;
    }
    // 2.
    if (m_nPedState == PED_EXIT_VEHICLE || m_nPedState == PED_PULLED_OUT)
        return;
    moveSpeed = CVector();
    turnSpeed = CVector();

    // 3. The door of the ped's seat.
    if (door == 0) {
        door = kDoorFrontLeft;
        if (!IsCoach(vehicle) && vehicle->m_pDriver != this) {
            for (int32_t seat = 0; seat < CVehicle::kPassengerSeats; seat++) {
                if (vehicle->m_apPassengers[seat] != this)
                    continue;
                static constexpr int16_t kSeatDoors[] = {kDoorFrontRight, kDoorRearLeft, kDoorRearRight};
                door = seat < 3 ? kSeatDoors[seat] : (seat & 1) ? kDoorRearRight : kDoorRearLeft;
                break;
            }
        }
    }

    // 4. A door someone gets in at, or gets out of already.
    const bool player = IsPlayer();
    const bool mayForceWayOut = player || m_nCreator == PED_CREATOR_MISSION;
    if (vehicle->m_nDoorsInUseEntering & DoorBit(door)) {
        if (m_nObjective == OBJ_LEAVE_VEHICLE)
            RestorePreviousObjective();
        return;
    }
    if ((vehicle->m_nDoorsInUseExiting & DoorBit(door)) && !(m_nPedType == PEDTYPE_COP && IsCoach(vehicle)))
        return;

    // 5. The way out: this door, the other side's, or jumping out.
    bool jumpOut = vehicle->IsOnItsSide();
    if (!jumpOut && !vehicle->IsDoorExitClear(door, nullptr)) {
        const int16_t other = OtherSideDoor(door);
        const bool otherSeatFree = GetOccupantBehindDoor(vehicle, other) == nullptr;
        const bool otherInUse = (vehicle->m_nDoorsInUseEntering & DoorBit(other)) != 0;
        if (otherSeatFree && otherInUse && (!mayForceWayOut || player))
            return;
        if (!otherSeatFree && !mayForceWayOut)
            return;
        door = other;
        if (!vehicle->IsDoorExitClear(door, nullptr)) {
            if (!mayForceWayOut)
                return;
            jumpOut = true;
        }
    }

    // 6. What the ped does once out.
    if (m_nPedState == PED_FLEE_POS) {
        m_nStoredState = PED_FLEE_POS;
        m_nStoredGait = GAIT_RUN;
        m_nGait = GAIT_SPRINT;
    } else {
        m_nStoredState = PED_IDLE;
        m_nStoredGait = GAIT_STILL;
        m_nGait = GAIT_STILL;
    }

    // 7.
    GiveBackWeaponAfterEntry();
    flags.usesCollision = false;
    Watch(m_pSeekEntity, static_cast<CEntity*>(vehicle));
    m_nVehicleDoor = door;
    m_nPedState = PED_EXIT_VEHICLE;
    kit::Clump* clump = GetClump();
    if (CClipInstance* partial = clump ? GetMainPartialClip(clump) : nullptr)
        partial->blendDelta = -1000.0f;
    m_nAppliedGait = GAIT_NONE;
    if (clump)
        BlendInClip(clump, m_nClipGroup, CLIP_IDLE_STANCE, 100.0f);
    RemoveDrivingAnims();
    vehicle->m_autoDriver.m_nCruiseSpeed = 0;

    const bool onRoof = vehicle->matrix.GetUp().z <= kOnRoof;
    if (jumpOut) {
        // 8. Out at once, onto the ground under the ped.
        LeaveVehicleCB(nullptr, this);
        const float ground = GroundHeightBelowForPed(matrix.GetPosition() + CVector(0.0f, 0.0f, 1.5f), 100.0f);
        if (ground > -99.0f) {
            const CVector& at = matrix.GetPosition();
            matrix.GetPosition() = CVector(at.x, at.y, ground + kStandingHeight);
        }
    } else if (onRoof) {
        // 9. Crawling out, by either side's id of the crawl clip.
        const int32_t id = LeftDoor(door) ? CLIP_CAR_CRAWLOUTRHS : CLIP_CAR_CRAWLOUTRHS_2;
        CClipInstance* clip = clump ? StartClip(clump, 0, id) : nullptr;
        m_pActionClip = clip;
        if (clip)
            SetClipEndHandler(clip, LeaveVehicleCB, this);
        else
            LeaveVehicleCB(nullptr, this);  // no clip to play: out at once
    } else {
        // 10. The get-out clip; the door is taken unless a displaced coach driver leaves.
        if (vehicle->modelIndex == kSmokingModel && (door == kDoorFrontRight || door == kDoorFrontLeft))
            EmitExitDoorParticles(vehicle, door);
        if (!m_bNotToBeDisturbed)
            vehicle->m_nDoorsInUseExiting |= DoorBit(door);
        CClipInstance* clip = clump ? StartClip(clump, 0, GetOutClip(vehicle, door)) : nullptr;
        m_pActionClip = clip;
        if (clip)
            SetClipEndHandler(clip, GotOutCB, this);
        else
            GotOutCB(nullptr, this);
    }

    // 11.
    ClearPedFlag(PEDFLAG_C3);
    if (IsCoach(vehicle))
        m_bLeavingCoach = 1;
    ChooseRadioStation();
    if (vehicle->m_pDriver == this)
        vehicle->status = player ? STATUS_PLAYER_DISABLED : STATUS_ABANDONED;
}

void CPed::EmitExitDoorParticles(CVehicle* vehicle, int16_t door)
{
    if (!vehicle || (door != kDoorFrontRight && door != kDoorFrontLeft))
        return;
    if (IsDoorMissing(vehicle, door) || !vehicle->HasPart(door))
        return;
    // The smoke comes from the left front door's place, for either door.
    CVector position = vehicle->matrix.GetPosition();
    vehicle->GetComponentWorldPosition(kDoorFrontLeft, position);
    CParticle::AddPuffsBehindPoint(position, vehicle->matrix);
}

void CPed::UpdateVehicleDoorFromAnim()
{
    CClipInstance* clip = m_pActionClip;
    CVehicle* vehicle = m_pVehicle;
    if (!clip || !vehicle)
        return;
    // 1.
    vehicle->ProcessOpenDoor(m_nVehicleDoor, clip->animId, clip->currentTime);
    // 2.
    if (m_pSeekEntity) {
        const bool leaving = vehicle->matrix.GetUp().z <= kOnRoof || clip->animId == CLIP_CAR_CLOSE_RHS ||
                             clip->animId == CLIP_CAR_CLOSE_LHS || clip->currentTime > 0.3f ||
                             vehicle->modelIndex == kLeaveAsPassengerModel;
        LineUpWithVehicle(leaving ? kLineUpLeave : kLineUpEnter);
    }
    // 3. The door swings into a ped standing right beside the leaving one.
    const CVector& at = matrix.GetPosition();
    for (CPed* near : m_apNearbyPeds) {
        if (!near)
            continue;
        const CVector& there = near->matrix.GetPosition();
        const float dx = there.x - at.x, dy = there.y - at.y;
        if (dx * dx + dy * dy >= 0.2f * 0.2f)
            continue;
        if (clip->currentTime > 0.4f && near->IsInControl())
            near->StartFall(1000, CLIP_KO_SKID_FRONT, false);
        break;
    }
}

void CPed::GotOutCB(CClipInstance* clip, void* data)
{
    CPed* ped = static_cast<CPed*>(data);
    if (!ped)
        return;
    // 1.
    if (clip)
        clip->blendDelta = -1000.0f;
    CVehicle* vehicle = ped->m_pVehicle;
    if (!vehicle) {
        LeaveVehicleCB(clip, ped);
        return;
    }
    // 2. The vehicle is woken.
    vehicle->restCounter = 0;
    vehicle->moveSpeed += CVector(0.001f, 0.001f, 0.001f);
    vehicle->turnSpeed += CVector(0.001f, 0.001f, 0.001f);
    const int16_t door = ped->m_nVehicleDoor;
    const bool coach = IsCoach(vehicle);
    // 3.
    if (!coach)
        vehicle->ProcessOpenDoor(door, CLIP_CAR_GETOUT_LHS, 1.0f);

    // 4. The door is closed behind the ped unless it is gone; the player leaves it open when he
    // moves on at once (pad 0 is the player's), and a coach's, a burning car's and one whose
    // engine burns stay open. A coach's door has no clip to close it by.
    bool leaveOpen = coach || IsDoorMissing(vehicle, door);
    if (ped->IsPlayer() && !leaveOpen) {
        const CCar* car = AsCar(vehicle);
        leaveOpen = (CPad::ForIndex(0)->DisabledFlags == 0 && vehicle->m_nDoorLock != kLockKeepsPlayerInput &&
                     PlayerPadMovesOn()) ||
                    vehicle->m_pFire != nullptr ||
                    (car && car->m_damageState.GetEngineStatus() >= kEngineBurning);
    }
    if (leaveOpen) {
        // 6.
        if (!coach)
            MarkDoorSwinging(vehicle, door);
        LeaveVehicleCB(clip, ped);
        return;
    }
    // 5. A ped that flees or fights back leaves the door swinging and goes at once.
    if (ped->TestPedFlag(PEDFLAG_E7) || ped->TestPedFlag(PEDFLAG_G6)) {
        MarkDoorSwinging(vehicle, door);
        LeaveVehicleCB(clip, ped);
        return;
    }
    kit::Clump* clump = ped->GetClump();
    CClipInstance* close =
        clump ? StartClip(clump, 0, LeftDoor(door) ? CLIP_CAR_CLOSE_LHS : CLIP_CAR_CLOSE_RHS) : nullptr;
    ped->m_pActionClip = close;
    if (close)
        SetClipEndHandler(close, LeaveVehicleCB, ped);
    else
        LeaveVehicleCB(clip, ped);
}

// ---- trains ----------------------------------------------------------------------------------

void CPed::SetEnterTrain(CVehicle* train)
{
    if (!train || m_nPedState == PED_ENTER_TRAIN || !AreTrainDoorsOpen(train))
        return;
    // The door choice falls back on seat 4 when every seat is taken: a full train is refused.
    if (train->m_apPassengers[2] && train->m_apPassengers[3] && train->m_apPassengers[4])
        return;
    FindNearestTrainDoor(train);
    m_fHeading = m_fWantedHeading = WrapAngleRadians(HeadingOf(train) - kPi / 2.0f);
    Watch(m_pVehicle, train);
    m_nPedState = PED_ENTER_TRAIN;
    if (IsPlayer())
        static_cast<CPlayerPed*>(this)->CancelTimeScaleEffect();
    StartTrainClip(CLIP_TRAIN_GETIN, BoardedTrainCB);
}

void CPed::StartTrainClip(int32_t id, void (*onEnd)(CClipInstance*, void*))
{
    flags.usesCollision = false;
    kit::Clump* clump = GetClump();
    CClipInstance* clip = clump ? BlendInClip(clump, 0, id, 4.0f) : nullptr;
    m_pActionClip = clip;
    LineUpWithTrainDoor();
    if (clip)
        SetClipEndHandler(clip, onEnd, this);
    else
        onEnd(nullptr, this);  // no clip to play: the step it ends comes at once
}

void CPed::BoardedTrainCB(CClipInstance* clip, void* data)
{
    CPed* ped = static_cast<CPed*>(data);
    CVehicle* train = ped ? ped->m_pVehicle : nullptr;
    if (!train)
        return;
    const bool seated = train->m_nVehicleKind == VEHICLE_KIND_TRAIN && static_cast<CTrain*>(train)->AddPassenger(ped);
    if (!seated) {
        // Every seat was taken while the ped got in: it stays on the platform.
        if (clip)
            clip->blendDelta = -1000.0f;
        ped->m_pActionClip = nullptr;
        ped->flags.usesCollision = true;
        ped->m_pVehicle = nullptr;
        ped->GoIdle();
        return;
    }
    ped->m_bInVehicle = 1;
    ped->m_nPedState = PED_DRIVING;
    ped->RestorePreviousObjective();
    ped->m_nGait = GAIT_STILL;
}

void CPed::SetExitTrain(CVehicle* train)
{
    if (!train || m_nPedState == PED_EXIT_TRAIN || train->status != STATUS_TRAIN_NOT_MOVING ||
        !AreTrainDoorsOpen(train))
        return;
    FindNearestTrainDoor(train);
    m_nPedState = PED_EXIT_TRAIN;
    StartTrainClip(CLIP_TRAIN_GETOUT, LeftTrainCB);
}

void CPed::LeftTrainCB(CClipInstance* clip, void* data)
{
    CPed* ped = static_cast<CPed*>(data);
    CVehicle* train = ped ? ped->m_pVehicle : nullptr;
    if (!train)
        return;
    if (clip)
        clip->blendDelta = -1000.0f;
    ped->flags.usesCollision = true;
    ped->m_pActionClip = nullptr;
    ped->m_bInVehicle = 0;
    ped->m_nPedState = PED_IDLE;
    ped->RestorePreviousObjective();
    ped->m_nGait = GAIT_STILL;
    ped->m_fHeading = ped->m_fWantedHeading = WrapAngleRadians(HeadingOf(train) + kPi / 2.0f);
    CVector at = ped->matrix.GetPosition() + Multiply3x3(ped->matrix, GetDoorOffset(kDoorOffsetTrain));
    PutPointOnGroundForPed(at);
    ped->moveSpeed = CVector();
    ped->matrix.SetRotateZ(ped->m_fHeading);
    ped->matrix.GetPosition() = at;
    train->RemovePassenger(ped);
}

void CPed::LineUpWithTrainDoor()
{
    CVehicle* train = m_pVehicle;
    if (!train)
        return;
    moveSpeed = CVector();
    m_fHeading = m_fWantedHeading = WrapAngleRadians(HeadingOf(train) - kPi / 2.0f);
    CVector target = matrix.GetPosition();
    if (!m_bInVehicle) {
        target = GetTrainDoorPosition(train);
        target.z += 0.2f;
    } else if (const int32_t seat = TrainSeatOf(train, this); seat >= 0) {
        CVector local = GetSeatPosition(train, seat);
        local.x -= 1.5f;
        local.z += 0.2f;
        target = Multiply3x3(train->matrix, local) + train->matrix.GetPosition();
    }
    CVector at = matrix.GetPosition();
    if (const CClipInstance* clip = m_pActionClip) {
        const float length = clip->clip ? clip->clip->length : 0.0f;
        // A clip of no length is over: the ped stands at its target.
        at = length > 0.0f ? target + (at - target) * ((length - clip->currentTime) / length) : target;
    }
    matrix.SetRotateZ(m_fHeading);
    matrix.GetPosition() = at;
}

void CPed::State38CB(CClipInstance*, void*)
{}
