/*
 * Implements what model records of every kind share: the name, the collision model, the 2D effects
 * and the user count, which moves in step with the texture dictionary's references.
 */
#include "loading/ModelInfo.h"

#include <cstring>

#include "loading/2dEffect.h"
#include "loading/ModelInfoStore.h"
#include "loading/TexDictionaryStore.h"
#include "world/ColModel.h"

CModelInfo::~CModelInfo() = default;

void CModelInfo::Shutdown()
{
    DeleteCollisionModel();
    DeleteRenderObject();
    first2dEffect = nullptr;
    num2dEffects = 0;
    texDictionary = -1;
}

void CModelInfo::SetName(const char* text)
{
    std::strncpy(name, text, kNameSize - 1);
    name[kNameSize - 1] = '\0';
    // Makes the store rebuild its name index at the next lookup; without it, FindByName could miss
    // the new name.
    CModelInfoStore::NoteNameChanged();
}

void CModelInfo::SetColModel(CColModel* model, bool owned)
{
    colModel = model;
    ownsColModel = owned ? 1 : 0;
}

void CModelInfo::DeleteCollisionModel()
{
    if (!ownsColModel || !colModel)
        return;
    delete colModel;
    colModel = nullptr;
    ownsColModel = 0;
}

void CModelInfo::Clear2dEffects()
{
    first2dEffect = nullptr;
    num2dEffects = 0;
}

C2dEffect* CModelInfo::Get2dEffect(int32_t i) const
{
    if (!first2dEffect || i < 0 || i >= num2dEffects)
        return nullptr;
    return first2dEffect + i;
}

void CModelInfo::Add2dEffect(C2dEffect* effect)
{
    if (!first2dEffect) {
        first2dEffect = effect;
        num2dEffects = 1;
    } else {
        // The pointer passed is not kept. Get2dEffect finds record i as first2dEffect + i, so a
        // model's effects must lie next to each other.
        num2dEffects++;
    }
}

void CModelInfo::SetTexDictionary(const char* dictionaryName)
{
    int32_t slot = CTexDictionaryStore::FindSlot(dictionaryName);
    if (slot < 0)
        slot = CTexDictionaryStore::AddSlot(dictionaryName);
    texDictionary = static_cast<int16_t>(slot);
}

void CModelInfo::AddTexDictionaryRef()
{
    CTexDictionaryStore::AddRef(texDictionary);
}

void CModelInfo::ReleaseTexDictionaryRef()
{
    CTexDictionaryStore::Release(texDictionary);
}

void CModelInfo::AddRef()
{
    refCount++;
    AddTexDictionaryRef();
}

void CModelInfo::Release()
{
    refCount--;
    // This releases the slot set now, so the dictionary must be the same one AddRef counted.
    ReleaseTexDictionaryRef();
}
