// Looking and aiming: the look target and its timer, the aim target, and the per-frame steps that
// turn the head (with the rude gesture that may follow a look) and the torso and arms through the
// ped's aim joints.
#include "peds/Ped.h"

#include "anim/ClipIds.h"
#include "anim/ClipInstance.h"
#include "anim/ClumpClipData.h"
#include "anim/ClumpClips.h"
#include "core/Random.h"
#include "core/Timer.h"
#include "gameplay/WeaponInfo.h"
#include "peds/PedStats.h"
#include "peds/PlayerPed.h"

namespace {

constexpr uint32_t kPlayerLookPause = 2000;  // no new look target after one ends
constexpr uint32_t kLookPause = 4000;
constexpr uint32_t kGestureWindow = 999;    // a look ending within this may end in a gesture
constexpr float kHandShownAt = 0.13333f;    // seconds into the gesture clip: the hand model shows
constexpr int32_t kHandModel = 183;
constexpr int32_t kGestureTarget = 116;     // a model the player always gestures at
constexpr int16_t kAimComment = 116;
constexpr float kGestureBlend = 4.0f;

bool HasPassed(uint32_t time)
{
    return CTimer::timeInMilliseconds > time;
}

bool IsPolicePed(const CEntity* entity)
{
    return entity && entity->type == ENTITY_TYPE_PED && static_cast<const CPed*>(entity)->m_nPedType == PEDTYPE_COP;
}

// Where a look or an aim at the entity points: a ped's mid body, anything else's position.
CVector TargetPoint(CEntity* entity)
{
    if (entity->type == ENTITY_TYPE_PED)
        return static_cast<CPed*>(entity)->m_aimJoints.GetComponentPosition(PED_BODY_MID);
    return entity->matrix.GetPosition();
}

// The player's own record, when the ped is one (a ped of a player type made as a plain ped has
// none).
CPlayerPed* PlayerRecordOf(CPed* ped)
{
    return ped->IsPlayer() ? dynamic_cast<CPlayerPed*>(ped) : nullptr;
}

int32_t TemperOf(const CPed& ped)
{
    return ped.m_pStats ? ped.m_pStats->temper : 0;
}

// The arms take part in the aim with a weapon whose record says so.
void SetAimArmsFromWeapon(CPed& ped)
{
    const CWeaponInfo* info = CWeaponInfo::GetWeaponInfo(ped.m_aWeapons[ped.m_nCurrentWeaponSlot].type);
    if (info->flags & CWeaponInfo::kFlagLoopSetsPedFlag)
        ped.m_aimJoints.jointFlags |= CPedAimJoints::kArmsAim;
    else
        ped.m_aimJoints.jointFlags &= ~CPedAimJoints::kArmsAim;
}

// The hand model shows as the gesture clip passes its moment, when the ped means it.
void ShowGestureHand(CPed& ped)
{
    if (ped.m_aWeapons[ped.m_nCurrentWeaponSlot].type != WEAPONTYPE_UNARMED || ped.TestPedFlag(PEDFLAG_I0))
        return;
    kit::Clump* clump = ped.GetClump();
    const CClipInstance* gesture = clump ? FindClipAssociation(clump, CLIP_FUCKU) : nullptr;
    if (!gesture || gesture->currentTime < kHandShownAt || gesture->currentTime - gesture->timeStep >= kHandShownAt)
        return;
    bool show = false;
    if (ped.IsPlayer() && (IsPolicePed(ped.m_pLookEntity) || ped.m_pLookEntity->modelIndex == kGestureTarget)) {
        show = true;
    } else if (ped.IsPlayer() && TemperOf(ped) >= 52) {
        show = true;
        if (CPlayerPed* player = PlayerRecordOf(&ped))
            player->StepPersonalityByte(false);
    } else {
        show = (GetRandomNumber() & 3) == 0;
    }
    if (show)
        ped.AddWeaponModel(kHandModel);
}

// A look about to end may end in the gesture.
void MaybeGestureAtLookTarget(CPed& ped)
{
    const uint32_t now = CTimer::timeInMilliseconds;
    if (!ped.TestPedFlag(PEDFLAG_I0) || ped.TestPedFlag(PEDFLAG_A7) || ped.TestPedFlag(PEDFLAG_B0) || ped.m_nLookTimer <= now ||
        ped.m_nLookTimer - now >= kGestureWindow)
        return;
    const CWeapon& weapon = ped.m_aWeapons[ped.m_nCurrentWeaponSlot];
    if (!weapon.IsTwoHanded() && weapon.type != WEAPONTYPE_ROCKETLAUNCHER) {
        bool gesture;
        if (!ped.IsPlayer())
            gesture = (GetRandomNumber() & 1) != 0;
        else if (ped.m_pLookEntity->type == ENTITY_TYPE_PED)
            gesture = TemperOf(ped) < 49 || IsPolicePed(ped.m_pLookEntity);
        else
            gesture = TemperOf(ped) > 49 || ped.m_pLookEntity->modelIndex == kGestureTarget;
        kit::Clump* clump = ped.GetClump();
        if (gesture && clump) {
            if (CClipInstance* clip = BlendInClip(clump, 0, CLIP_FUCKU, kGestureBlend)) {
                clip->flags |= CClipInstance::kBlendOutWhenFinished | CClipInstance::kDeleteWhenBlendedOut;
                SetClipEndHandler(clip, CPed::OnWeaponClipEvent, &ped);
            }
        }
    }
    ped.ClearPedFlag(PEDFLAG_I0);
}

}  // namespace

// ---- targets -------------------------------------------------------------------------------------

void CPed::SetLookAtEntity(CEntity* entity, bool hold)
{
    if (!HasPassed(m_nLookTimer))
        return;
    SetPedFlag(PEDFLAG_A4);
    ClearPedFlag(PEDFLAG_A6);
    Watch(m_pLookEntity, entity);
    m_fLookHeading = kLookingAtEntity;
    m_nLookTimer = 0;
    SetPedFlag(PEDFLAG_A5, hold);
    if (m_nPedState != PED_DRIVING)
        m_aimJoints.jointFlags &= ~CPedAimJoints::kTorsoReserved;
}

void CPed::SetLookAtHeading(float heading, bool hold)
{
    if (!HasPassed(m_nLookTimer))
        return;
    SetPedFlag(PEDFLAG_A4);
    ClearPedFlag(PEDFLAG_A6);
    m_pLookEntity = nullptr;
    m_fLookHeading = heading;
    m_nLookTimer = 0;
    SetPedFlag(PEDFLAG_A5, hold);
    if (m_nPedState != PED_DRIVING)
        m_aimJoints.jointFlags &= ~CPedAimJoints::kTorsoReserved;
}

void CPed::HoldGazeFor(uint32_t ms)
{
    if (HasPassed(m_nLookTimer))
        m_nLookTimer = CTimer::timeInMilliseconds + ms;
}

void CPed::ClearLookAt()
{
    if (!TestPedFlag(PEDFLAG_A4))
        return;
    ClearPedFlag(PEDFLAG_A4);
    SetPedFlag(PEDFLAG_A6);
    ClearPedFlag(PEDFLAG_I0);
    m_aimJoints.jointFlags &= ~CPedAimJoints::kTorsoReserved;
    m_nLookTimer = CTimer::timeInMilliseconds + (IsPlayer() ? kPlayerLookPause : kLookPause);
    if (m_nPedState == PED_LOOK_ENTITY || m_nPedState == PED_LOOK_HEADING)
        EndLookState();
}

void CPed::SetAimHeading(float heading)
{
    SetPedFlag(PEDFLAG_A7);
    ClearPedFlag(PEDFLAG_B0);
    m_fLookHeading = heading;
    m_nLookTimer = 0;
    m_pLookEntity = nullptr;
    m_pSeekEntity = nullptr;
    SetAimArmsFromWeapon(*this);
}

void CPed::SetAimEntity(CEntity* entity)
{
    SetPedFlag(PEDFLAG_A7);
    ClearPedFlag(PEDFLAG_B0);
    Watch(m_pLookEntity, entity);
    Watch(m_pSeekEntity, entity);
    m_nLookTimer = 0;
    SetAimArmsFromWeapon(*this);
}

void CPed::ClearAim()
{
    if (!TestPedFlag(PEDFLAG_A7))
        return;
    ClearPedFlag(PEDFLAG_A7);
    SetPedFlag(PEDFLAG_B0);
    m_aimJoints.jointFlags &= ~CPedAimJoints::kArmsAim;
    if (CPlayerPed* player = PlayerRecordOf(this))
        player->m_fAimPitch = 0.0f;
}

// ---- the per-frame steps -------------------------------------------------------------------------

void CPed::UpdateLook()
{
    if (m_nLookTimer != 0 && HasPassed(m_nLookTimer)) {
        ClearLookAt();
        if (m_nPedState == PED_DRIVING)
            m_aimJoints.jointFlags |= CPedAimJoints::kTorsoReserved;
        return;
    }
    if (!m_pLookEntity) {
        // An entity looked at that is gone leaves no heading to turn to.
        if (m_fLookHeading == kLookingAtEntity) {
            ClearLookAt();
            return;
        }
        if (!m_aimJoints.TurnHead(m_fLookHeading, 0.0f) && !TestPedFlag(PEDFLAG_A5))
            ClearLookAt();
        return;
    }
    const CVector target = TargetPoint(m_pLookEntity);
    ShowGestureHand(*this);
    if (m_aimJoints.LookAtPoint(target))
        MaybeGestureAtLookTarget(*this);
    else if (!TestPedFlag(PEDFLAG_A5))
        ClearLookAt();
}

void CPed::UpdateLookReturn()
{
    if (m_aimJoints.ReturnHead())
        ClearPedFlag(PEDFLAG_A6);
}

void CPed::UpdateAim()
{
    bool reached;
    if (!m_pSeekEntity) {
        // An aim entity deleted while aimed at leaves the look's mark, not a heading: the aim ends.
        if (m_fLookHeading == kLookingAtEntity) {
            ClearAim();
            return;
        }
        const CPlayerPed* player = PlayerRecordOf(this);
        const float elevation = player ? player->m_fAimPitch : 0.0f;
        reached = m_aimJoints.TurnTorso(m_fLookHeading, elevation);
    } else {
        CEntity* target = m_pSeekEntity;
        const CVector point = TargetPoint(target);
        SpeakComment(kAimComment);
        if (m_pLookEntity != target)
            SetLookAtEntity(target, true);
        reached = m_aimJoints.AimAtPoint(point);
    }
    SetPedFlag(PEDFLAG_B1, reached);
}

void CPed::UpdateAimReturn()
{
    if (TestPedFlag(PEDFLAG_A4)) {
        // The head's look takes the torso back.
        m_aimJoints.jointFlags &= ~CPedAimJoints::kTorsoReserved;
        ClearPedFlag(PEDFLAG_B0);
    } else if (m_aimJoints.ReturnTorso()) {
        ClearPedFlag(PEDFLAG_B0);
    }
    if (CPlayerPed* player = PlayerRecordOf(this))
        player->m_fAimPitch = 0.0f;
}
