#include "loading/TexDictionaryStore.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "core/Pool.h"
#include "loading/ModelStreamer.h"
#include "platform/kit/Stream.h"
#include "platform/kit/Texture.h"

namespace {

CPool<TexDictionarySlot>* gSlots = nullptr;
kit::TexDictionary* gSavedCurrent = nullptr;  // PushCurrent's one remembered dictionary

// Where the first step of a two-step read stopped: the slot, the textures still to read, the
// stream position of the next one and the end of the dictionary chunk.
struct PendingRead
{
    int32_t slot = -1;
    uint32_t remaining = 0;
    size_t position = 0;
    size_t end = 0;
};
PendingRead gPending;

// The used slots by name as FindSlot compares names: as far as a slot keeps them, without regard
// to case. In order of name, then slot, so that a name's first entry is its lowest slot.
struct SlotName
{
    std::string key;
    int32_t slot;
    bool operator<(const SlotName& other) const
    {
        return key != other.key ? key < other.key : slot < other.slot;
    }
};
std::vector<SlotName> gSlotsByName;

std::string SlotKey(const char* name)
{
    std::string key;
    for (const char* c = name; *c && key.size() < size_t(TexDictionarySlot::kNameSize - 1); ++c)
        key += static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
    return key;
}

TexDictionarySlot* UsedSlot(int32_t slot)
{
    return gSlots ? gSlots->GetSlot(slot) : nullptr;
}

// Destroys the slot's dictionary. A dictionary that PushCurrent remembered is forgotten with it,
// so that PopCurrent never makes a destroyed dictionary current.
void DestroySlotDictionary(int32_t slot, TexDictionarySlot& record)
{
    if (record.dictionary && record.dictionary == gSavedCurrent)
        gSavedCurrent = nullptr;
    kit::TexDictionaryDestroy(record.dictionary);
    record.dictionary = nullptr;
    if (gPending.slot == slot)
        gPending = PendingRead{};
}

// Stores a dictionary just read in the slot, in place of any it held.
void StoreDictionary(int32_t slot, TexDictionarySlot& record, kit::TexDictionary* dictionary)
{
    if (record.dictionary != dictionary)
        DestroySlotDictionary(slot, record);
    record.dictionary = dictionary;
}

// Finds the dictionary chunk and limits reading to it; false (after printing the message) when
// the stream holds none. The caller pops the limit.
bool EnterDictionaryChunk(kit::Stream& stream, size_t& end)
{
    kit::ChunkHeader header;
    if (!stream.FindChunk(kit::CHUNK_TEX_DICTIONARY, &header)) {
        std::fputs("Failed to load TXD\n", stdout);
        return false;
    }
    end = stream.Position() + header.size;
    return stream.PushLimit(header.size);
}

// The texture count from the dictionary's struct chunk, the stream left after that chunk.
bool ReadTextureCount(kit::Stream& stream, uint32_t& count)
{
    kit::ChunkHeader header;
    if (!stream.FindChunk(kit::CHUNK_STRUCT, &header) || header.size < 4)
        return false;
    const size_t end = stream.Position() + header.size;
    return stream.ReadU32(count) && stream.Skip(end - stream.Position());
}

// Reads `count` native textures into the dictionary; false at the first that cannot be read.
bool ReadTextures(kit::Stream& stream, kit::TexDictionary* dictionary, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i) {
        kit::Texture* texture = CTexDictionaryStore::ReadNativeTexture(stream);
        if (!texture)
            return false;
        kit::TexDictionaryAddTexture(dictionary, texture);
    }
    return true;
}

// Reads the dictionary chunk's count and its textures into a new dictionary, all of them or, with
// `holdBackHalf`, the first n - n/2 of n, keeping the number left for later in `left`; null when
// anything cannot be read. Reading is limited to the dictionary chunk meanwhile.
kit::TexDictionary* ReadFirstTextures(kit::Stream& stream, bool holdBackHalf, uint32_t& left)
{
    uint32_t count = 0;
    if (!ReadTextureCount(stream, count))
        return nullptr;
    left = holdBackHalf ? count / 2 : 0;
    kit::TexDictionary* dictionary = kit::TexDictionaryCreate();
    if (!ReadTextures(stream, dictionary, count - left)) {
        kit::TexDictionaryDestroy(dictionary);
        return nullptr;
    }
    return dictionary;
}

}  // namespace

// ---- lifecycle ----------------------------------------------------------------------------------

void CTexDictionaryStore::Init()
{
    if (!gSlots)
        gSlots = new CPool<TexDictionarySlot>(kNumSlots);
}

void CTexDictionaryStore::Shutdown()
{
    if (!gSlots)
        return;
    for (int32_t i = 0; i < gSlots->GetSize(); i++)
        if (TexDictionarySlot* record = gSlots->GetSlot(i))
            DestroySlotDictionary(i, *record);
    delete gSlots;
    gSlots = nullptr;
    gSlotsByName.clear();
    gSavedCurrent = nullptr;
    gPending = PendingRead{};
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

// ---- slots --------------------------------------------------------------------------------------

int32_t CTexDictionaryStore::AddSlot(const char* name)
{
    if (!gSlots)
        return -1;
    void* storage = gSlots->New();
    if (!storage)
        return -1;
    TexDictionarySlot* slot = new (storage) TexDictionarySlot;
    std::strncpy(slot->name, name ? name : "", TexDictionarySlot::kNameSize - 1);
    slot->name[TexDictionarySlot::kNameSize - 1] = '\0';
    const int32_t index = gSlots->GetIndex(slot);
    const SlotName entry{SlotKey(slot->name), index};
    gSlotsByName.insert(std::lower_bound(gSlotsByName.begin(), gSlotsByName.end(), entry), entry);
    return index;
}

void CTexDictionaryStore::RemoveSlot(int32_t slot)
{
    TexDictionarySlot* record = UsedSlot(slot);
    if (!record)
        return;
    DestroySlotDictionary(slot, *record);
    const SlotName entry{SlotKey(record->name), slot};
    const auto at = std::lower_bound(gSlotsByName.begin(), gSlotsByName.end(), entry);
    if (at != gSlotsByName.end() && at->slot == slot && at->key == entry.key)
        gSlotsByName.erase(at);
    record->~TexDictionarySlot();
    gSlots->Delete(record);
}

// Names are compared as far as a slot keeps them, so a long name finds the slot it made.
int32_t CTexDictionaryStore::FindSlot(const char* name)
{
    if (!gSlots || !name)
        return -1;
    const SlotName wanted{SlotKey(name), -1};
    const auto at = std::lower_bound(gSlotsByName.begin(), gSlotsByName.end(), wanted);
    return at != gSlotsByName.end() && at->key == wanted.key ? at->slot : -1;
}

const char* CTexDictionaryStore::GetSlotName(int32_t slot)
{
    const TexDictionarySlot* record = UsedSlot(slot);
    return record ? record->name : nullptr;
}

kit::TexDictionary* CTexDictionaryStore::GetDictionary(int32_t slot)
{
    const TexDictionarySlot* record = UsedSlot(slot);
    return record ? record->dictionary : nullptr;
}

// ---- reading dictionaries -----------------------------------------------------------------------

// Our kit's native textures keep the pixel format they were stored in (the device takes every
// format), so there is no conversion on reading to switch on before the file is read.
bool CTexDictionaryStore::LoadFromFile(int32_t slot, const char* path)
{
    if (!path)
        return false;
    kit::Stream* stream = kit::Stream::OpenFile(path, kit::StreamAccess::Read);
    if (!stream)
        return false;
    const bool read = ReadDictionary(slot, *stream);
    kit::Stream::Close(stream);
    return read;
}

bool CTexDictionaryStore::ReadDictionary(int32_t slot, kit::Stream& stream)
{
    TexDictionarySlot* record = UsedSlot(slot);
    if (!record)
        return false;
    size_t end = 0;
    if (!EnterDictionaryChunk(stream, end))
        return false;
    uint32_t left = 0;
    kit::TexDictionary* dictionary = ReadFirstTextures(stream, false, left);
    stream.PopLimit(true);
    if (!dictionary)
        return false;
    StoreDictionary(slot, *record, dictionary);
    return true;
}

bool CTexDictionaryStore::StartReadDictionary(int32_t slot, kit::Stream& stream)
{
    TexDictionarySlot* record = UsedSlot(slot);
    if (!record)
        return false;
    size_t end = 0;
    if (!EnterDictionaryChunk(stream, end))
        return false;
    uint32_t left = 0;
    kit::TexDictionary* dictionary = ReadFirstTextures(stream, true, left);
    const size_t position = stream.Position();
    stream.PopLimit(false);
    if (!dictionary)
        return false;
    StoreDictionary(slot, *record, dictionary);
    gPending = PendingRead{slot, left, position, end};
    return true;
}

// The second step reads only for the slot whose first step succeeded last, and only while that
// slot still holds the partial dictionary.
bool CTexDictionaryStore::FinishReadDictionary(int32_t slot, kit::Stream& stream)
{
    TexDictionarySlot* record = UsedSlot(slot);
    if (!record || gPending.slot != slot || !record->dictionary)
        return false;
    const PendingRead pending = gPending;
    gPending = PendingRead{};
    bool read = pending.position >= stream.Position() && stream.Skip(pending.position - stream.Position()) &&
                stream.PushLimit(pending.end - pending.position);
    if (read) {
        read = ReadTextures(stream, record->dictionary, pending.remaining);
        stream.PopLimit(true);
    }
    if (!read)
        DestroySlotDictionary(slot, *record);
    return read;
}

kit::Texture* CTexDictionaryStore::ReadNativeTexture(kit::Stream& stream)
{
    kit::ChunkHeader header;
    if (!stream.FindChunk(kit::CHUNK_NATIVE_TEXTURE, &header))
        return nullptr;
    return kit::NativeTextureStreamRead(stream, header);
}

// ---- dictionaries of the slots ------------------------------------------------------------------

void CTexDictionaryStore::CreateEmptyDictionary(int32_t slot)
{
    if (TexDictionarySlot* record = UsedSlot(slot))
        StoreDictionary(slot, *record, kit::TexDictionaryCreate());
}

void CTexDictionaryStore::DestroyDictionary(int32_t slot)
{
    if (TexDictionarySlot* record = UsedSlot(slot))
        DestroySlotDictionary(slot, *record);
}

// ---- the current dictionary ---------------------------------------------------------------------

void CTexDictionaryStore::MakeCurrent(int32_t slot)
{
    kit::TexDictionarySetCurrent(GetDictionary(slot));
}

void CTexDictionaryStore::PushCurrent()
{
    gSavedCurrent = kit::TexDictionaryGetCurrent();
}

void CTexDictionaryStore::PopCurrent()
{
    kit::TexDictionarySetCurrent(gSavedCurrent);
    gSavedCurrent = nullptr;
}

// ---- references ---------------------------------------------------------------------------------

void CTexDictionaryStore::AddRef(int32_t slot)
{
    if (TexDictionarySlot* record = UsedSlot(slot))
        record->refCount++;
}

void CTexDictionaryStore::Release(int32_t slot)
{
    TexDictionarySlot* record = UsedSlot(slot);
    if (!record)
        return;
    if (--record->refCount <= 0)
        CModelStreamer::UnloadModel(kFirstStreamingId + slot);
}

void CTexDictionaryStore::ReleaseNoUnload(int32_t slot)
{
    if (TexDictionarySlot* record = UsedSlot(slot))
        record->refCount--;
}

int32_t CTexDictionaryStore::GetRefCount(int32_t slot)
{
    const TexDictionarySlot* record = UsedSlot(slot);
    return record ? record->refCount : 0;
}
