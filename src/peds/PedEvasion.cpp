// Evasion, chatting, pay phones and watching. So far a ped told to step aside only looks at what
// comes and takes the state; its clips and heading come with the evasion itself.
#include "peds/Ped.h"

#include <cmath>

#include "anim/ClipIds.h"
#include "anim/ClipInstance.h"
#include "anim/ClumpClips.h"
#include "core/Random.h"
#include "core/Timer.h"
#include "peds/PlayerPed.h"
#include "vehicles/Vehicle.h"

void CPed::SetEvasiveStep(CEntity* entity, int32_t mode)
{
    if (m_nPedState == PED_EVADE_STEP || !IsInControl())
        return;
    if (mode == 0 && (IsPlayer() || !TestPedFlag(PEDFLAG_C1)))
        return;
    SetLookAtEntity(entity, true);
    ClearAim();
    StorePreviousState();
    m_nPedState = PED_EVADE_STEP;
}

void CPed::StepLook()
{}

void CPed::StepChat()
{}

void CPed::LookAtNearbyFemale()
{}

void CPed::LookAtValuableVehicle()
{}

void CPed::EvadeEntity(CEntity* entity, int32_t mode)
{
    // The other peds' evasion (the hands up, the step aside, the dive from a shot or a car) comes
    // with their reactions; so far only the player is warned and dives.
    if (!IsPlayer() || !IsInControl() || !TestPedFlag(PEDFLAG_C1))
        return;
    if (mode == 0) {
        if (IsPlayer() && entity && entity->type == ENTITY_TYPE_VEHICLE) {
            auto* player = static_cast<CPlayerPed*>(this);
            player->m_nDiveWindow = 5;
            player->Watch(player->m_pDiveVehicle, static_cast<CVehicle*>(entity));
        }
        return;
    }
    float heading = m_fHeading;
    if (entity) {
        const CPhysicalEntity* mover = static_cast<const CPhysicalEntity*>(entity);
        const float along = std::atan2(-mover->moveSpeed.x, mover->moveSpeed.y);
        heading = along + ((GetRandomNumber() & 1) ? 3.14159265f : 0.0f) - 1.57079633f;
    }
    m_fHeading = heading;
    ClearLookAt();
    ClearAim();
    StorePreviousState();
    m_nPedState = PED_DIVE;
    if (kit::Clump* clump = GetClump()) {
        if (CClipInstance* dive = BlendInClip(clump, 0, CLIP_EV_DIVE, 8.0f)) {
            SetClipEndHandler(dive, EvadeClipCB, this);
            return;
        }
    }
    EvadeClipCB(nullptr, this);  // no clip to dive with: down at once
}

void CPed::EvadeClipCB(CClipInstance* clip, void* data)
{
    CPed* ped = static_cast<CPed*>(data);
    if (!ped)
        return;
    ped->ClearLookAt();
    if (ped->m_nPedState == PED_DIVE) {
        ped->SetPedFlag(PEDFLAG_C4);
        ped->m_nGetUpTime = CTimer::timeInMilliseconds + 1;
        ped->m_nPedState = PED_FALL;
        if (clip) {
            clip->flags &= ~CClipInstance::kBlendOutWhenFinished;
            clip->flags |= CClipInstance::kDeleteWhenBlendedOut;
        }
    }
}
