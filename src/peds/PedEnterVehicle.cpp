// Entering vehicles and jacking. Getting in plays clips on doors and seats that the vehicles do not
// have yet; until they do, an entry takes the door and waits there, and the other steps have
// nothing to move.
#include "peds/Ped.h"

#include "anim/ClipIds.h"
#include "anim/ClipInstance.h"
#include "anim/ClumpClips.h"
#include "gameplay/Cranes.h"
#include "vehicles/Car.h"
#include "vehicles/Vehicle.h"
#include "vehicles/VehicleKind.h"

void CPed::AbortVehicleEntry()
{
    kit::Clump* clump = GetClump();
    if (m_pActionClip)
        m_pActionClip->blendDelta = -1000.0f;
    if (clump && !FindClipAssociation(clump, CLIP_IDLE_STANCE))
        BlendInClip(clump, m_nClipGroup, CLIP_IDLE_STANCE, 100.0f);
    if (m_pVehicle) {
        if (m_pVehicle->m_nPedsGettingIn != 0)
            m_pVehicle->m_nPedsGettingIn--;
        m_pVehicle->m_nDoorsInUseEntering &= static_cast<uint8_t>(~DoorBit(m_nVehicleDoor));
    }
    flags.usesCollision = true;
    if (m_nPedState == PED_DYING || m_nPedState == PED_DEAD) {
        if (m_pActionClip) {
            m_pActionClip->blendDelta = -4.0f;
            m_pActionClip->flags |= CClipInstance::kDeleteWhenBlendedOut;
        }
    } else {
        GoIdle();
    }
    m_pActionClip = nullptr;
}

void CPed::EnterVehicleAtDoor(CVehicle* vehicle)
{
    if (!vehicle)
        return;
    if (CCranes::IsCarBeingLifted(vehicle)) {
        ReturnToStoredState();
        RestorePreviousObjective();
        return;
    }
    const uint8_t bit = DoorBit(m_nVehicleDoor);
    const bool doorTaken = (vehicle->m_nDoorsInUseEntering | vehicle->m_nDoorsInUseExiting) & bit;
    if (!IsInControl() || m_fHealth <= 0.0f || doorTaken || m_pActionClip) {
        m_nGait = GAIT_STILL;
        return;
    }
    SetEnterVehicle(vehicle, m_nVehicleDoor);
}

void CPed::SetEnterVehicle(CVehicle* vehicle, int16_t door)
{
    vehicle->m_nDoorsInUseEntering |= DoorBit(door);
    if (m_nPedState != PED_SEEK_CAR && m_nPedState != PED_SEEK_BOAT)
        StorePreviousState();
    Watch(m_pSeekEntity, static_cast<CEntity*>(vehicle));
    m_nVehicleDoor = door;
    m_nPedState = PED_ENTER_VEHICLE;
    Watch(m_pVehicle, vehicle);
    vehicle->m_nPedsGettingIn++;
    flags.usesCollision = false;
}

void CPed::SetSeekBoat(CVehicle* boat)
{
    if (!boat || m_nPedState == PED_SEEK_BOAT || boat->m_pDriver)
        return;
    StorePreviousState();
    Watch(m_pObjectiveVehicle, boat);
    Watch(m_pVehicle, boat);
    m_fSeekRadius = 0.5f;
    m_nPedState = PED_SEEK_BOAT;
}

void CPed::OpenVehicleDoorStep()
{}

void CPed::StartBeingJacked()
{}

void CPed::SeekBoat()
{}

void CPed::RollDoorCB(CClipInstance*, void* data)
{
    CPed* ped = static_cast<CPed*>(data);
    CVehicle* vehicle = ped ? ped->m_pVehicle : nullptr;
    if (!vehicle)
        return;
    constexpr int16_t kDriverDoor = 15;
    vehicle->ProcessOpenDoor(kDriverDoor, vehicle->m_bHandlingFlag80 ? CLIP_CAR_ROLLDOORLO : CLIP_CAR_ROLLDOOR, 1.0f);
    vehicle->m_nDoorsInUseExiting &= static_cast<uint8_t>(~DoorBit(kDriverDoor));
    if (vehicle->m_nVehicleKind == VEHICLE_KIND_CAR) {
        CDamageState& damage = static_cast<CCar*>(vehicle)->m_damageState;
        if (damage.GetDoorStatus(CARDOOR_FRONT_LEFT) == 2)
            damage.SetDoorStatus(CARDOOR_FRONT_LEFT, 0);
    }
}
