// The steps that put a ped into its seat and take it out again, and that put it back on its feet.
// So far the leave-vehicle step, the get-up step and the end of a landing: the flee, wander and
// fight-back reactions after leaving, the free spot beside a car whose exit is blocked and the fall
// come with the steps that set their flags.
#include "peds/Ped.h"

#include "anim/ClipInstance.h"
#include "anim/ClumpClips.h"
#include "core/Timer.h"
#include "vehicles/Vehicle.h"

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
