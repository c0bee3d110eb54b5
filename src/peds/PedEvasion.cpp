// Evasion, chatting, pay phones and watching. Getting out of the way of what comes fast (the hands
// up, the dive, the player's warning) is whole; a ped told to step aside so far only looks at what
// comes and takes the state, its clips and heading come with the step aside itself.
#include "peds/Ped.h"

#include <cmath>

#include "anim/ClipIds.h"
#include "anim/ClipInstance.h"
#include "anim/ClumpClips.h"
#include "core/General.h"
#include "core/Random.h"
#include "core/Timer.h"
#include "gameplay/PayPhones.h"
#include "gameplay/WantedLevel.h"
#include "peds/PedStats.h"
#include "peds/PlayerPed.h"
#include "peds/PlayerState.h"
#include "vehicles/Vehicle.h"
#include "vehicles/VehicleKind.h"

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

void CPed::SetChat(CPed* partner, uint32_t ms)
{
    if (m_nPedState != PED_CHAT)
        StorePreviousState();
    m_nPedState = PED_CHAT;
    SetGait(GAIT_STILL);
    SetLookAtEntity(partner, true);
    m_nChatTime = CTimer::timeInMilliseconds + ms;
    m_nLookTimer = CTimer::timeInMilliseconds + 3000;
}

void CPed::StepChat()
{}

void CPed::SetChat(CEntity* partner, uint32_t ms)
{
    if (m_nPedState != PED_CHAT)
        StorePreviousState();
    m_nPedState = PED_CHAT;
    SetGait(GAIT_STILL);
    SetLookAtEntity(partner, true);
    m_nChatTime = CTimer::timeInMilliseconds + ms;
    m_nLookTimer = CTimer::timeInMilliseconds + 3000;
}

void CPed::LookAtNearbyFemale()
{}

void CPed::LookAtValuableVehicle()
{}

bool CPed::LookForAttractions()
{
    return false;
}

void CPed::EndLookState()
{
    ReturnToStoredState();
    ClearLookAt();
}

namespace {

constexpr float kPi = 3.14159265f;
constexpr int16_t kEvadeComment = 125;
constexpr int32_t kCrimeCopDodged = 8;  // a policeman had to get out of the player's way
constexpr int32_t kCrimeCopNearlyRunDown = 9;

}  // namespace

void CPed::EvadeEntity(CEntity* entity, int32_t mode)
{
    if (!IsInControl() || !TestPedFlag(PEDFLAG_C1))
        return;
    const CVehicle* vehicle =
        entity && entity->type == ENTITY_TYPE_VEHICLE ? static_cast<const CVehicle*>(entity) : nullptr;
    // A car sounding its horn is a warning to any ped but the player.
    if (vehicle && vehicle->m_nVehicleKind == VEHICLE_KIND_CAR && vehicle->m_nHornFrames != 0 && !IsPlayer())
        mode = 1;

    float heading = m_fHeading;
    bool handsUp = false;
    if (mode == 0) {
        if (IsPlayer()) {
            // The player's own control chooses between the jump and the dive.
            if (vehicle) {
                auto* player = static_cast<CPlayerPed*>(this);
                player->m_nDiveWindow = 5;
                player->Watch(player->m_pDiveVehicle, const_cast<CVehicle*>(vehicle));
            }
            return;
        }
        if (!entity)
            return;
        const CVector& at = entity->matrix.GetPosition();
        const float towards = AngleBetweenPointsRad(at.x, at.y, matrix.position.x, matrix.position.y);
        const float difference = std::fabs(WrapAngleRadians(towards - WrapAngleRadians(m_fHeading)));
        if (difference <= kPi / 2.0f) {
            handsUp = (GetRandomNumber() & 1) != 0;
        } else if ((GetRandomNumber() & 7) != 0) {
            return;  // behind the ped: seen only now and then
        }
        SpeakComment(kEvadeComment);
        heading = towards;
    } else if (entity) {
        // Across the entity's path, to one side or the other.
        const CPhysicalEntity* mover = static_cast<const CPhysicalEntity*>(entity);
        const float along = std::atan2(-mover->moveSpeed.x, mover->moveSpeed.y);
        heading = along + ((GetRandomNumber() & 1) ? kPi : 0.0f) - kPi / 2.0f;
    }
    if (!IsPlayer() && m_pStats && (m_pStats->behaviourBits & CPedStats::kEvades))
        handsUp = true;

    m_fHeading = WrapAngleRadians(heading);
    ClearLookAt();
    ClearAim();
    kit::Clump* clump = GetClump();
    if (handsUp) {
        SetLookAtEntity(entity, true);
        if (!clump || FindClipAssociation(clump, CLIP_HANDSUP))
            return;
        if (CClipInstance* clip = BlendInClip(clump, 0, CLIP_HANDSUP, 8.0f)) {
            clip->flags &= ~CClipInstance::kDeleteWhenBlendedOut;
            SetClipEndHandler(clip, EvadeClipCB, this);
        }
        StorePreviousState();
        m_nPedState = PED_EVADE_STEP;
    } else {
        StorePreviousState();
        m_nPedState = PED_DIVE;
        if (clump) {
            if (CClipInstance* dive = BlendInClip(clump, 0, CLIP_EV_DIVE, 8.0f))
                SetClipEndHandler(dive, EvadeClipCB, this);
        }
    }

    // A policeman jumping out of the way of the player's car.
    if (vehicle && vehicle->m_pDriver && vehicle->m_pDriver->IsPlayer() && m_nPedType == PEDTYPE_COP) {
        if (CPlayerPed* player = GetPlayerPed()) {
            const uint32_t key = CWantedLevel::CrimeEntityOf(this);
            player->m_Wanted.QueueCrimeAndReport(kCrimeCopDodged, matrix.position, key, false);
            player->m_Wanted.QueueCrimeAndReport(kCrimeCopNearlyRunDown, matrix.position, key, false);
        }
    }
}

void CPed::EvadeClipCB(CClipInstance* clip, void* data)
{
    CPed* ped = static_cast<CPed*>(data);
    if (!ped)
        return;
    if (clip && clip->animId == CLIP_EV_DIVE) {
        // Down on the ground: up again a quarter turn on, at the next fall step.
        ped->SetPedFlag(PEDFLAG_C4);
        ped->ClearLookAt();
        if (ped->m_nPedState == PED_DIVE) {
            ped->m_nGetUpTime = CTimer::timeInMilliseconds + 1;
            ped->m_nPedState = PED_FALL;
        }
        clip->flags &= ~CClipInstance::kBlendOutWhenFinished;
        clip->flags |= CClipInstance::kDeleteWhenBlendedOut;
        return;
    }
    if (clip && !(clip->flags & CClipInstance::kBlendOutWhenFinished)) {
        if (ped->m_nPedState == PED_BEING_ARRESTED)
            return;
        clip->flags |= CClipInstance::kDeleteWhenBlendedOut;
        if (clip->blendDelta >= 0.0f)
            clip->blendDelta = -4.0f;
    }
    ped->ClearLookAt();
    if (ped->m_nPedState == PED_DIVE || ped->m_nPedState == PED_EVADE_STEP)
        ped->ReturnToStoredState();
}

// ---- pay phones ---------------------------------------------------------------------------------

bool CPed::StepFacePhone()
{
    m_vecMoveOffset = CVector2D(0.0f, 0.0f);
    if (m_nAttractorIndex < 0 || m_nAttractorIndex >= CPayPhones::numPhones)
        return false;
    const CVector& phone = CPayPhones::phones[m_nAttractorIndex].position;
    const float target = AngleBetweenPointsRad(phone.x, phone.y, matrix.position.x, matrix.position.y);
    SetLookAtHeading(target, false);
    constexpr float kDegrees = 180.0f / 3.14159265f;
    const float h = m_fHeading * kDegrees;
    float t = target * kDegrees;
    while (t > h + 180.0f)
        t -= 360.0f;
    while (t < h - 180.0f)
        t += 360.0f;
    if (std::fabs(h - t) < 0.75f) {
        GoIdle();
        ClearLookAt();
        m_nAttractorTime = CTimer::timeInMilliseconds + 10000;
        return true;
    }
    // The ped wants the heading it turned to, so that its own turn does not take it back.
    m_fHeading = (h - 0.2f * (h - t)) / kDegrees;
    m_fWantedHeading = m_fHeading;
    return false;
}

bool CPed::StepUsePhone()
{
    if (m_nAttractorTime >= CTimer::timeInMilliseconds)
        return false;
    GoIdle();
    if (m_nAttractorIndex >= 0 && m_nAttractorIndex < CPayPhones::numPhones)
        CPayPhones::phones[m_nAttractorIndex].state = PHONE_FREE;
    m_nAttractorIndex = -1;
    return true;
}
