#include "loading/TexDictionaryStore.h"

#include <strings.h>

#include <cstring>
#include <new>

#include "core/Pool.h"
#include "platform/kit/Texture.h"

namespace {

CPool<TexDictionarySlot>* gSlots = nullptr;

TexDictionarySlot* UsedSlot(int32_t slot)
{
    return gSlots ? gSlots->GetSlot(slot) : nullptr;
}

}  // namespace

void CTexDictionaryStore::Init()
{
    if (!gSlots)
        gSlots = new CPool<TexDictionarySlot>(kNumSlots);
}

void CTexDictionaryStore::Shutdown()
{
    if (!gSlots)
        return;
    for (int32_t i = 0; i < gSlots->GetSize(); i++) {
        if (TexDictionarySlot* slot = gSlots->GetSlot(i))
            kit::TexDictionaryDestroy(slot->dictionary);
    }
    delete gSlots;
    gSlots = nullptr;
}

int32_t CTexDictionaryStore::AddSlot(const char* name)
{
    if (!gSlots)
        return -1;
    void* storage = gSlots->New();
    if (!storage)
        return -1;
    TexDictionarySlot* slot = new (storage) TexDictionarySlot;
    std::strncpy(slot->name, name, TexDictionarySlot::kNameSize - 1);
    slot->name[TexDictionarySlot::kNameSize - 1] = '\0';
    return gSlots->GetIndex(slot);
}

// Names are compared as far as a slot keeps them, so a long name finds the slot it made.
int32_t CTexDictionaryStore::FindSlot(const char* name)
{
    if (!gSlots)
        return -1;
    for (int32_t i = 0; i < gSlots->GetSize(); i++) {
        const TexDictionarySlot* slot = gSlots->GetSlot(i);
        if (slot && ::strncasecmp(slot->name, name, TexDictionarySlot::kNameSize - 1) == 0)
            return i;
    }
    return -1;
}

const char* CTexDictionaryStore::GetSlotName(int32_t slot)
{
    const TexDictionarySlot* record = UsedSlot(slot);
    return record ? record->name : nullptr;
}

void CTexDictionaryStore::AddRef(int32_t slot)
{
    if (TexDictionarySlot* record = UsedSlot(slot))
        record->refCount++;
}

void CTexDictionaryStore::Release(int32_t slot)
{
    if (TexDictionarySlot* record = UsedSlot(slot))
        record->refCount--;
}

int32_t CTexDictionaryStore::GetRefCount(int32_t slot)
{
    const TexDictionarySlot* record = UsedSlot(slot);
    return record ? record->refCount : 0;
}

void CTexDictionaryStore::CreateEmptyDictionary(int32_t slot)
{
    TexDictionarySlot* record = UsedSlot(slot);
    if (!record)
        return;
    kit::TexDictionaryDestroy(record->dictionary);
    record->dictionary = kit::TexDictionaryCreate();
}

// Dictionaries are not read from files yet.

bool CTexDictionaryStore::LoadFromFile(int32_t, const char*)
{
    return false;
}

void CTexDictionaryStore::DestroyDictionary(int32_t slot)
{
    if (TexDictionarySlot* record = UsedSlot(slot)) {
        kit::TexDictionaryDestroy(record->dictionary);
        record->dictionary = nullptr;
    }
}

void CTexDictionaryStore::RemoveSlot(int32_t slot)
{
    if (TexDictionarySlot* record = UsedSlot(slot)) {
        DestroyDictionary(slot);
        gSlots->Delete(record);
    }
}

void CTexDictionaryStore::RemoveUnreferenced()
{
    if (!gSlots)
        return;
    for (int32_t i = 0; i < gSlots->GetSize(); i++) {
        const TexDictionarySlot* record = gSlots->GetSlot(i);
        if (record && record->refCount == 0)
            RemoveSlot(i);
    }
}

void CTexDictionaryStore::MakeCurrent(int32_t slot)
{
    const TexDictionarySlot* record = UsedSlot(slot);
    kit::TexDictionarySetCurrent(record ? record->dictionary : nullptr);
}

// The current dictionary is not remembered yet.

void CTexDictionaryStore::PushCurrent()
{}

void CTexDictionaryStore::PopCurrent()
{}
