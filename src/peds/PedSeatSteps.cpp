// The steps that put a ped into its seat and take it out again, and that put it back on its feet.
// So far the seat step (the ped at the wheel or in the seat behind its door, the seated clip, the
// player's car kept by the traffic), the pulled-out step, the leave-vehicle step, the get-up step
// and the end of a landing. Still to come with the seat and leave steps themselves: the service of
// a ped of type 20, the silent alarm, a parked car turned into traffic with its driver setting off,
// the passengers told to leave, the taking-a-vehicle event; after leaving, the flee, wander and
// fight-back reactions, the free spot beside a car whose exit is blocked and the fall.
#include "peds/Ped.h"

#include "anim/ClipIds.h"
#include "anim/ClipInstance.h"
#include "anim/ClumpClips.h"
#include "core/Timer.h"
#include "peds/PlayerPed.h"
#include "vehicles/Traffic.h"
#include "vehicles/Vehicle.h"
#include "vehicles/VehicleKind.h"

namespace {

constexpr int32_t kEngineStartEvent = 16;  // the engine starts as a driver takes the wheel

}  // namespace

void CPed::LeaveVehicleCB(CClipInstance* clip, void* data)
{
    CPed* ped = static_cast<CPed*>(data);
    if (!ped)
        return;
    CVehicle* vehicle = ped->m_pVehicle;
    ped->flags.usesCollision = true;
    ped->m_vecDetourPoint = CVector2D();
    ped->ClearPedFlag(PEDFLAG_I2);
    if (vehicle && vehicle->m_nVehicleKind == VEHICLE_KIND_BOAT)
        ped->matrix.position += ped->moveSpeed * CTimer::timeStep;
    if (ped->m_nObjective == OBJ_LEAVE_VEHICLE)
        ped->RestorePreviousObjective();
    ped->m_bInVehicle = 0;
    if (ped->m_nPedState == PED_EXIT_VEHICLE) {
        if (ped->m_nPedType == PEDTYPE_COP)
            ped->GoIdle();
        else
            ped->ReturnToStoredState();
    }
    if (clip)
        clip->blendDelta = -1000.0f;
    ped->m_pActionClip = nullptr;
    ped->moveSpeed = CVector();
    ped->turnSpeed = CVector();
    if (vehicle) {
        vehicle->m_nDoorsInUseExiting &= static_cast<uint8_t>(~DoorBit(ped->m_nVehicleDoor));
        if (vehicle->m_pDriver == ped) {
            vehicle->RemoveDriver();
            if (vehicle->m_nDoorLock == 5)
                vehicle->m_nDoorLock = CARLOCK_UNLOCKED;
        } else
            vehicle->RemovePassenger(ped);
    }
    ped->ClearPedFlag(PEDFLAG_G4);
    ped->m_nAppliedGait = GAIT_NONE;
}

void CPed::GetUpCB(CClipInstance* clip, void* data)
{
    CPed* ped = static_cast<CPed*>(data);
    if (!ped)
        return;
    kit::Clump* clump = ped->GetClump();
    if (ped->m_nPedState == PED_GET_UP && clump)
        SetClipsBlendDelta(clump, CClipInstance::kPartial, -1000.0f);
    ped->ClearPedFlag(PEDFLAG_I4);
    if (clip)
        clip->blendDelta = -1000.0f;
    if (ped->m_nPedState == PED_GET_UP)
        ped->ReturnToStoredState();
    const bool fleeing = ped->m_nPedState == PED_FLEE_POS || ped->m_nPedState == PED_FLEE_ENTITY;
    ped->m_nGait = fleeing ? GAIT_RUN : GAIT_STILL;
    ped->SetMoveAnim();
    ped->ClearPedFlag(PEDFLAG_E5);
}

void CPed::JumpLandedCB(CClipInstance* clip, void* data)
{
    CPed* ped = static_cast<CPed*>(data);
    if (!ped)
        return;
    if (clip)
        clip->blendDelta = -1000.0f;
    ped->ClearPedFlag(PEDFLAG_B4);
    if (ped->m_nPedState == PED_JUMP)
        ped->ReturnToStoredState();
}

void CPed::SeatInVehicleCB(CClipInstance* clip, void* data)
{
    CPed* ped = static_cast<CPed*>(data);
    if (!ped)
        return;
    CVehicle* vehicle = ped->m_pVehicle;
    // 1.
    if (!vehicle || vehicle->status == STATUS_WRECKED || ped->m_nPedState == PED_DYING || ped->m_nPedState == PED_DEAD)
        return;
    // 2.
    ped->m_bInVehicle = 1;
    // 4.
    if (ped->m_nObjective == OBJ_ENTER_VEHICLE_AS_DRIVER)
        ped->ReleaseDriverDoor(vehicle);
    if (vehicle->m_nPedsGettingIn > 0)
        vehicle->m_nPedsGettingIn--;
    if (ped->IsPlayer())
        static_cast<CPlayerPed*>(ped)->CancelTimeScaleEffect();
    // 5. A boat's wheel.
    if (vehicle->m_nVehicleKind == VEHICLE_KIND_BOAT) {
        if (ped->IsPlayer()) {
            if (vehicle->status == STATUS_SIMPLE) {
                vehicle->moveSpeed = CVector(0.0f, 0.0f, -0.00001f);
                vehicle->turnSpeed = CVector();
            }
            vehicle->status = STATUS_PLAYER;
            GetLinks().NotePlayerEnteredVehicle();
        }
        vehicle->SetDriver(ped);
        vehicle->m_bEngineOn = true;
        vehicle->m_nDoorsInUseEntering &= static_cast<uint8_t>(~DoorBit(ped->m_nVehicleDoor));
        ped->m_nPedState = PED_DRIVING;
        ped->PauseAnims();
        ped->SetPedFlag(PEDFLAG_C3);
        return;
    }
    // 6.
    if (ped->m_pActionClip)
        ped->m_pActionClip->blendDelta = -1000.0f;
    if (clip)
        clip->blendDelta = -1000.0f;
    ped->ClearPedFlag(PEDFLAG_E6);

    const bool asDriver = ped->m_nObjective == OBJ_ENTER_VEHICLE_AS_DRIVER || ped->m_nPedState == PED_JACK_VEHICLE;
    // 7.
    if (ped->m_nObjective == OBJ_ENTER_VEHICLE_AS_DRIVER) {
        if (vehicle->status == STATUS_SIMPLE) {
            vehicle->moveSpeed = CVector();
            vehicle->turnSpeed = CVector();
        }
        vehicle->status = ped->IsPlayer() ? STATUS_PLAYER : STATUS_PHYSICS;
        if (ped->IsPlayer())
            GetLinks().NotePlayerEnteredVehicle();
    }
    // 9. At the wheel.
    if (asDriver) {
        vehicle->SetDriver(ped);
        if (!vehicle->m_bEngineOn) {
            vehicle->m_bEngineOn = true;
            GetLinks().QueueAudioEvent(vehicle->audioEntity, kEngineStartEvent, 0.0f);
        }
    } else if (ped->m_nObjective == OBJ_ENTER_VEHICLE_AS_PASSENGER) {
        // 10. The seat behind the door, or any free one.
        bool seated = false;
        if (!vehicle->m_bPassengersAnySeat) {
            const int32_t seat = ped->m_nVehicleDoor == 11 ? 0 : ped->m_nVehicleDoor == 12 ? 2
                               : ped->m_nVehicleDoor == 16 ? 1 : -1;
            seated = seat >= 0 && vehicle->AddPassengerAtSeat(ped, seat);
        }
        if (!seated)
            vehicle->AddPassenger(ped);
    }
    ped->m_nPedState = PED_DRIVING;
    // 11.
    if (ped->m_nObjective == OBJ_ENTER_VEHICLE_AS_DRIVER || ped->m_nObjective == OBJ_ENTER_VEHICLE_AS_PASSENGER)
        ped->RestorePreviousObjective();
    // 12.
    vehicle->m_nDoorsInUseEntering &= static_cast<uint8_t>(~DoorBit(ped->m_nVehicleDoor));
    // 14. The seated clip.
    if (kit::Clump* clump = ped->GetClump()) {
        const int32_t id = vehicle->m_pDriver == ped ? (vehicle->m_bHandlingFlag80 ? CLIP_CAR_LSIT : CLIP_CAR_SIT)
                                                     : (vehicle->m_bHandlingFlag80 ? CLIP_CAR_SITPLO : CLIP_CAR_SITP);
        ped->m_pActionClip = BlendInClip(clump, 0, id, 100.0f);
        ped->PauseAnims();
    }
    if (vehicle->m_bPassengersAnySeat)
        ped->ClearPedFlag(PEDFLAG_C2);
    // 15. The player's car is kept by the traffic.
    if (ped->IsPlayer() && vehicle->m_nCreationType != VEHICLE_CREATION_MISSION && !CTraffic::IsKeptVehicle(vehicle))
        CTraffic::KeepVehicle(vehicle);
    // 16.
    ped->SetPedFlag(PEDFLAG_C3);
}

void CPed::PulledOutCB(CClipInstance* clip, void* data)
{
    CPed* ped = static_cast<CPed*>(data);
    if (!ped)
        return;
    // 1.
    if (ped->m_nPedState != PED_BEING_ARRESTED) {
        ped->m_nStoredState = PED_NONE;
        if (clip)
            clip->blendDelta = -1000.0f;
    }
    ped->ResumeAnims();
    ped->m_pActionClip = nullptr;
    ped->m_pSeekEntity = nullptr;
    // 2. Out of the seat.
    if (CVehicle* vehicle = ped->m_pVehicle) {
        vehicle->m_nDoorsInUseExiting &= static_cast<uint8_t>(~DoorBit(ped->m_nVehicleDoor));
        if (vehicle->m_pDriver == ped) {
            vehicle->RemoveDriver();
            if (vehicle->m_nDoorLock == 5)
                vehicle->m_nDoorLock = CARLOCK_UNLOCKED;
        } else {
            vehicle->RemovePassenger(ped);
        }
    }
    ped->m_bInVehicle = 0;
    // 3. Up from the ground, or beside the car after a quick jack.
    kit::Clump* clump = ped->GetClump();
    if (clump && !FindClipAssociation(clump, CLIP_CAR_QJACKED)) {
        if (ped->IsNotDeadOrEntering()) {
            if (CClipInstance* up = BlendInClip(clump, 0, CLIP_GETUP, 1000.0f))
                SetClipDeleteHandler(up, JackedCB, ped);
        }
    } else if (CClipInstance* jacked = clump ? FindClipAssociation(clump, CLIP_CAR_QJACKED) : nullptr) {
        jacked->flags |= CClipInstance::kDeleteWhenBlendedOut;
        SetClipDeleteHandler(jacked, QuickJackedCB, ped);
    }
    // 4.
    ped->GiveBackWeaponAfterEntry();
    ped->m_nAppliedGait = GAIT_NONE;
    ped->ClearPedFlag(PEDFLAG_I2);
}

void CPed::RemoveDrivingAnims()
{
    kit::Clump* clump = GetClump();
    if (!clump)
        return;
    for (int32_t id : {CLIP_CAR_SIT, CLIP_CAR_LSIT, CLIP_CAR_SITP, CLIP_CAR_SITPLO, CLIP_DRIVE_L, CLIP_DRIVE_R,
                       CLIP_DRIVE_LO_L, CLIP_DRIVE_LO_R, CLIP_DRIVEBY_L, CLIP_DRIVEBY_R, CLIP_CAR_LB, CLIP_DRIVE_BOAT}) {
        if (CClipInstance* clip = FindClipAssociation(clump, id))
            clip->blendDelta = -1000.0f;
    }
}
