// Weapon attacks, aiming and ducking. So far the end of an attack and of aiming; the attack, the
// aim and ducking themselves are not built yet, so their steps do nothing and an attack that ends
// goes back to aiming only once aiming is built.
#include "peds/Ped.h"

#include "anim/ClumpClips.h"
#include "gameplay/WeaponInfo.h"

void CPed::StepAttack()
{}

void CPed::HoldAimFrame()
{}

void CPed::UpdateDucking()
{}

void CPed::EndAttack()
{
    constexpr int32_t kAmbientDuckDown = 14;
    if (m_nPedState != PED_ATTACK || TestPedFlag(PEDFLAG_E4) || m_nAmbientAction == kAmbientDuckDown)
        return;
    if (TestPedFlag(PEDFLAG_A3))
        ClearAimWeapon();
    else if (m_nObjective != OBJ_NONE)
        GoIdle();
    else
        ReturnToStoredState();
}

void CPed::ClearAimWeapon()
{
    ClearLookAt();
    ClearAim();
    ClearPedFlag(PEDFLAG_A3);
    if (m_nPedState != PED_AIM_GUN)
        return;
    ReturnToStoredState();
    kit::Clump* clump = GetClump();
    if (!clump)
        return;
    // The aim clip: the weapon's main clip, or its second when shooting from cover.
    const CWeaponInfo* info = CWeaponInfo::GetWeaponInfo(m_aWeapons[m_nCurrentWeaponSlot].type);
    const int32_t id =
        TestPedFlag(PEDFLAG_E3) && info->secondClipId != CWeaponInfo::kNoSecondClip ? info->secondClipId : info->clipId;
    if (CClipInstance* aim = FindClipAssociation(clump, id)) {
        aim->blendDelta = -4.0f;
        aim->flags |= CClipInstance::kDeleteWhenBlendedOut;
    }
}

void CPed::FinishAttackAnim()
{}

void CPed::StartAttack(CEntity* target)
{
    if (target)
        Watch(m_pAimTarget, target);
}

void CPed::SetAimWeapon(CEntity* target)
{
    if (target)
        Watch(m_pAimTarget, target);
}
