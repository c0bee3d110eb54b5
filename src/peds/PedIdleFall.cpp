// Idling, waiting, falling, getting up, dying and jumping, and taking a ped out of play. Built so
// far: going idle, being knocked down and lying until something gets the ped up, becoming dead,
// and taking it out of play; a ped dying with a clip so far becomes dead as soon as its body
// rests, as one dying without a clip does. The idle, wait and get-up steps, the free fall and the
// jump come with the rest of them.
#include "peds/Ped.h"

#include "anim/Clip.h"
#include "anim/ClipIds.h"
#include "anim/ClumpClips.h"
#include "core/Random.h"
#include "core/Timer.h"
#include "platform/kit/Clump.h"
#include "vehicles/Vehicle.h"

void CPed::GoIdle()
{
    if (m_nPedState != PED_IDLE && m_nPedState != PED_STATE_21 && m_nPedState != PED_FLEE_ENTITY) {
        m_nPedState = PED_IDLE;
        m_nGait = GAIT_STILL;
    }
    if (m_nAmbientAction == 0)
        m_nAmbientActionTime =
            CTimer::timeInMilliseconds + 2000 + static_cast<uint32_t>(GetRandomNumber()) * 2000 / 32768;
}

void CPed::StepIdle()
{}

void CPed::StepWait()
{}

void CPed::StartFall(uint32_t time, int32_t clipId, bool force)
{
    const bool canFall = IsInControl() || (force && m_nPedState != PED_DYING && m_nPedState != PED_DEAD);
    if (!canFall)
        return;
    ClearLookAt();
    ClearAim();
    StorePreviousState();
    m_nPedState = PED_FALL;

    CClipInstance* clip = nullptr;
    if (kit::Clump* clump = GetClump()) {
        clip = FindClipAssociation(clump, clipId);
        if (clip) {
            SetClipTime(clip, 0.0f);
            clip->SetBlendLevels(0.0f, 8.0f);
            clip->flags |= CClipInstance::kPlaying;
        } else {
            clip = BlendInClip(clump, 0, clipId, 8.0f);
        }
    }

    if (time == kNoGetUpTime) {
        m_nGetUpTime = kNoGetUpTime;  // down until something gets the ped up
    } else {
        const uint32_t spread = (randomSeed + CTimer::frameCounter) % 1000;
        const uint32_t clipMs = clip && clip->clip ? static_cast<uint32_t>(1000.0f * clip->clip->length) : 0;
        if (IsPlayer())
            m_nGetUpTime = CTimer::timeInMilliseconds + clipMs + 500;
        else
            m_nGetUpTime = CTimer::timeInMilliseconds + spread + (clip ? clipMs : 1000) + time;
    }
    SetPedFlag(PEDFLAG_I4);
}

void CPed::StepFall()
{
    if (m_nGetUpTime != kNoGetUpTime && m_nGetUpTime < CTimer::timeInMilliseconds)
        SetGetUp();
}

void CPed::SetGetUp()
{}

bool CPed::HasNothingBelow()
{
    return false;
}

void CPed::StartFalling()
{}

void CPed::UpdateFalling()
{}

void CPed::Land()
{}

void CPed::SetDying(int32_t clipId, float blendDelta, float speed)
{
    m_pThreatEntity = nullptr;
    if (m_nPedState == PED_DYING || m_nPedState == PED_DEAD)
        return;
    StorePreviousState();
    ClearAll();
    m_fHealth = 0.0f;
    m_nPedState = PED_DYING;
    if (clipId != CLIP_NONE) {
        if (kit::Clump* clump = GetClump()) {
            if (CClipInstance* clip = BlendInClip(clump, 0, clipId, blendDelta)) {
                if (speed > 0.0f)
                    clip->speed = speed;
                clip->flags &= ~CClipInstance::kBlendOutWhenFinished;
            }
        }
    }
    m_nBloodyFootprints = CTimer::timeInMilliseconds;  // the time of death
}

void CPed::BecomeDead()
{
    flags.usesCollision = false;
    m_fHealth = 0.0f;
    if (m_nPedState == PED_DRIVING)
        flags.isVisible = false;  // a body in a vehicle is not drawn
    m_nPedState = PED_DEAD;
    m_pActionClip = nullptr;
    m_pCollapseEntity = nullptr;
    RemoveWeaponModel(m_nWeaponModelId);
    m_nCurrentWeaponSlot = 0;
    m_nBloodyFootprints = CTimer::timeInMilliseconds;  // the time of death
    m_bBloodPoolPlaced = 0;
    ClearPedFlag(PEDFLAG_E6);
    ClearPedFlag(PEDFLAG_I2);
}

void CPed::MarkForDeletion()
{
    flags.removeOnUpdate = true;
    if (m_bInVehicle && m_pVehicle) {
        CVehicle* vehicle = m_pVehicle;
        if (vehicle->m_pDriver == this) {
            vehicle->m_pDriver = nullptr;
            if (IsPlayer() && vehicle->status != 5)
                vehicle->status = 4;  // abandoned, unless wrecked
        } else {
            // The first seat that holds the ped; a train's seats go past the model's.
            const int32_t seats =
                vehicle->m_nVehicleKind == VEHICLE_KIND_TRAIN ? CVehicle::kPassengerSeats : vehicle->m_nMaxPassengers;
            for (int32_t i = 0; i < seats && i < CVehicle::kPassengerSeats; i++) {
                if (vehicle->m_apPassengers[i] != this)
                    continue;
                vehicle->m_apPassengers[i] = nullptr;
                if (vehicle->m_nPassengerCount > 0)
                    vehicle->m_nPassengerCount--;
                break;
            }
        }
    }
    m_bInVehicle = 0;
    m_pVehicle = nullptr;
    m_nPedState = m_nCreator == PED_CREATOR_MISSION ? PED_DEAD : PED_NONE;
    m_pActionClip = nullptr;
}

void CPed::SetJump()
{}
