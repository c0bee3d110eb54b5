// The ped's weapon slots and the weapon model in its right hand. The slots are not filled yet:
// every slot keeps the unarmed weapon it is made with.
#include "peds/Ped.h"

#include "anim/ClumpClipData.h"
#include "loading/ModelInfo.h"
#include "loading/ModelInfoStore.h"
#include "platform/kit/Atomic.h"
#include "platform/kit/Clump.h"
#include "platform/kit/Frame.h"
#include "render/RenderPlugins.h"

void CPed::GiveWeapon(int32_t, int32_t)
{}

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
        return;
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
