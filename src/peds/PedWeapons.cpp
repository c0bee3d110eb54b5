// The ped's weapon slots, one for each weapon type, and the weapon model in its right hand.
//
// A weapon type outside the slots (scripts, saves and cheats pass them on) is refused by every
// slot operation, which then changes nothing; the weapon table knows the helicopter's cannon
// (type 13), which no ped carries.
#include "peds/Ped.h"

#include <cstdint>

#include "anim/ClipIds.h"
#include "anim/ClipInstance.h"
#include "anim/ClumpClipData.h"
#include "core/Debug.h"
#include "gameplay/WeaponInfo.h"
#include "loading/ModelInfo.h"
#include "loading/ModelInfoStore.h"
#include "platform/kit/Atomic.h"
#include "platform/kit/Clump.h"
#include "platform/kit/Frame.h"
#include "render/RenderPlugins.h"

namespace {

// Ammunition added to a total, at least 0 and never past the largest int.
int32_t AddRounds(int32_t total, int32_t ammo)
{
    const int64_t sum = static_cast<int64_t>(total) + (ammo > 0 ? ammo : 0);
    return sum > INT32_MAX ? INT32_MAX : static_cast<int32_t>(sum);
}

}  // namespace

bool CPed::IsWeaponSlot(int32_t type)
{
    if (type >= 0 && type < kWeaponSlots)
        return true;
    TraceMessage("Weapon type %d has no ped weapon slot; refused\n", type);
    return false;
}

bool CPed::HoldsWeapon(int32_t type) const
{
    return type >= 0 && type < kWeaponSlots && m_aWeapons[type].type == type;
}

int32_t CPed::GiveWeapon(int32_t type, int32_t ammo)
{
    if (!IsWeaponSlot(type))
        return -1;
    CWeapon& weapon = m_aWeapons[type];
    if (HoldsWeapon(type)) {
        const int32_t total = AddRounds(weapon.ammoTotal, ammo);
        weapon.ammoTotal = total > CWeapon::kMaxAmmo ? CWeapon::kMaxAmmo : total;
        weapon.Reload();
    } else {
        weapon.Initialise(type, ammo);
        m_nWeaponCount++;
    }
    if (weapon.state == WEAPONSTATE_OUT_OF_AMMO)
        weapon.state = WEAPONSTATE_READY;
    return type;
}

void CPed::AddAmmo(int32_t type, int32_t ammo)
{
    if (!IsWeaponSlot(type))
        return;
    CWeapon& weapon = m_aWeapons[type];
    if (HoldsWeapon(type)) {
        weapon.ammoTotal = AddRounds(weapon.ammoTotal, ammo);
    } else {
        weapon.Initialise(type, ammo);
        m_nWeaponCount++;
    }
}

void CPed::SetAmmo(int32_t type, int32_t ammo)
{
    if (!IsWeaponSlot(type))
        return;
    CWeapon& weapon = m_aWeapons[type];
    if (HoldsWeapon(type)) {
        weapon.ammoTotal = ammo > 0 ? ammo : 0;
    } else {
        weapon.Initialise(type, ammo);
        m_nWeaponCount++;
    }
}

int32_t CPed::GetWeaponSlot(int32_t type) const
{
    return HoldsWeapon(type) ? type : -1;
}

void CPed::SetCurrentWeapon(int32_t type)
{
    if (!IsWeaponSlot(type) || !HoldsWeapon(type))
        return;
    RemoveWeaponModel(CWeaponInfo::GetWeaponInfo(m_aWeapons[m_nCurrentWeaponSlot].type)->modelId);
    m_nCurrentWeaponSlot = static_cast<int8_t>(type);
    AddWeaponModel(CWeaponInfo::GetWeaponInfo(type)->modelId);
}

void CPed::ClearWeapons()
{
    RemoveWeaponModel(CWeaponInfo::GetWeaponInfo(m_aWeapons[m_nCurrentWeaponSlot].type)->modelId);
    m_nWeaponCount = 1;
    m_nCurrentWeaponSlot = 0;
    AddWeaponModel(CWeaponInfo::GetWeaponInfo(WEAPONTYPE_UNARMED)->modelId);
    for (CWeapon& weapon : m_aWeapons) {
        weapon.type = WEAPONTYPE_UNARMED;
        weapon.state = WEAPONSTATE_READY;
        weapon.ammoInClip = 0;
        weapon.ammoTotal = 0;
        weapon.timer = 0;
    }
}

void CPed::AddWeaponModel(int32_t model)
{
    if (model == -1)
        return;
    CClumpBone* hand = m_apBodyParts[PED_BODY_RIGHT_HAND];
    CModelInfo* info = CModelInfoStore::GetModelInfo(model);
    if (!hand || !hand->frame || !info || !renderObject || renderObject->type != kit::ObjectType::Clump)
        return;
    kit::Object* instance = info->CreateInstance();
    if (!instance)
        return;  // the model is not loaded
    if (instance->type != kit::ObjectType::Atomic) {
        // A weapon is one atomic; anything else is not hung on a hand.
        if (instance->type == kit::ObjectType::Clump)
            kit::ClumpDestroy(static_cast<kit::Clump*>(instance));
        return;
    }
    auto* atomic = static_cast<kit::Atomic*>(instance);
    kit::Frame* own = kit::AtomicGetFrame(atomic);
    kit::AtomicSetFrame(atomic, hand->frame);
    if (own)
        kit::FrameDestroy(own);
    kit::ClumpAddAtomic(static_cast<kit::Clump*>(renderObject), atomic);
    m_nWeaponModelId = model;
}

void CPed::RemoveWeaponModel(int32_t)
{
    CClumpBone* hand = m_apBodyParts[PED_BODY_RIGHT_HAND];
    if (hand && hand->frame && renderObject && renderObject->type == kit::ObjectType::Clump) {
        // Taken out first: the frame's object list may not change while it is walked.
        kit::Atomic* found[16];
        int32_t count = 0;
        for (kit::FrameObject* object : hand->frame->objects) {
            if (object->type != kit::ObjectType::Atomic || count == 16)
                continue;
            auto* atomic = static_cast<kit::Atomic*>(object);
            if (CRenderPlugins::GetAtomicModelInfo(atomic) != 0)
                found[count++] = atomic;
        }
        for (int32_t i = 0; i < count; i++) {
            kit::ClumpRemoveAtomic(static_cast<kit::Clump*>(renderObject), found[i]);
            kit::AtomicSetFrame(found[i], nullptr);
            kit::AtomicDestroy(found[i]);
        }
    }
    m_nWeaponModelId = -1;
}

void CPed::OnWeaponClipEvent(CClipInstance* clip, void* data)
{
    CPed* ped = static_cast<CPed*>(data);
    if (!ped || !clip || clip->animId != CLIP_FUCKU)
        return;
    if (ped->m_aWeapons[ped->m_nCurrentWeaponSlot].type == WEAPONTYPE_UNARMED)
        ped->RemoveWeaponModel(CWeaponInfo::GetWeaponInfo(WEAPONTYPE_UNARMED)->modelId);
}

bool CPed::SelectWeaponWithAmmo()
{
    // Every slot in order: a weapon given after others may sit in a slot above the count.
    for (int32_t slot = 0; slot < kWeaponSlots; slot++) {
        const CWeapon& weapon = m_aWeapons[slot];
        if (!HoldsWeapon(slot) || weapon.ammoTotal <= 0)
            continue;
        switch (weapon.type) {
        case WEAPONTYPE_COLT45:
        case WEAPONTYPE_UZI:
        case WEAPONTYPE_SHOTGUN:
        case WEAPONTYPE_AK47:
        case WEAPONTYPE_SNIPERRIFLE:
        case WEAPONTYPE_ROCKETLAUNCHER:
        case WEAPONTYPE_FLAMETHROWER:
            SetCurrentWeapon(weapon.type);
            return true;
        default:
            break;
        }
    }
    SetCurrentWeapon(WEAPONTYPE_UNARMED);
    return false;
}
