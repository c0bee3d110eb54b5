/*
 * Keeps script-placed sounds in pool slots and carries them through a saved game. The class's own
 * new and delete go to the pool, and handles name a slot in place of a pointer. A one-shot is
 * created, filled in and passed to the game audio in one call. Loading first checks the header,
 * then all the slots, and only then changes anything, so a refused block leaves the pool as it
 * was. Throughout, an audio entity of -5 means that there is none.
 */
#include "audio/AudioScriptObject.h"

#include <cstring>

#include "core/BoundedBytes.h"
#include "core/Debug.h"

#include "audio/GameAudio.h"
#include "core/Pools.h"

// Run by both the constructor and the destructor, so a record also returns to these defaults when
// it is destroyed.
void CAudioScriptObject::Reset()
{
    sound = 125;
    position = CVector();
    audioEntity = -5;
}

// Null, like a full pool, while the pools are not made.
void* CAudioScriptObject::operator new(std::size_t) noexcept
{
    auto* pool = CPools::GetAudioScriptObjectPool();
    return pool ? pool->New() : nullptr;
}

void* CAudioScriptObject::operator new(std::size_t, PoolHandle handle) noexcept
{
    return CPools::GetAudioScriptObjectPool()->NewAt(handle);
}

void CAudioScriptObject::operator delete(void* object)
{
    CPools::GetAudioScriptObjectPool()->Delete(static_cast<CAudioScriptObject*>(object));
}

int32_t CAudioScriptObject::GetHandle(const CAudioScriptObject* object)
{
    return static_cast<int32_t>(CPools::GetAudioScriptObjectPool()->GetHandle(object));
}

CAudioScriptObject* CAudioScriptObject::AtHandle(int32_t handle)
{
    auto* pool = CPools::GetAudioScriptObjectPool();
    return pool ? pool->GetAt(static_cast<PoolHandle>(handle)) : nullptr;
}

void PlayScriptSoundAt(int32_t sound, const CVector& position)
{
    // The class's operator new is noexcept, so when it returns null the constructor is skipped and
    // the result is null. Without that, the check below would come too late.
    CAudioScriptObject* object = new CAudioScriptObject;
    if (!object)
        return;
    object->position = position;
    // Only the low byte is kept, so an id of 300 would be stored as 44.
    object->sound = static_cast<int16_t>(sound & 0xFF);
    object->audioEntity = -5;
    CGameAudio::PlayScriptSoundOnce(object);
}

// ---- the "AUD" save block ----------------------------------------------------------------------

namespace {

constexpr char kSaveTag[4] = {'A', 'U', 'D', '\0'};

}  // namespace

bool CAudioScriptObject::SaveAll(uint8_t* buffer, uint32_t capacity, uint32_t& length)
{
    // Set before anything can fail, so a caller that gets false also sees a length of 0.
    length = 0;
    auto* pool = CPools::GetAudioScriptObjectPool();
    const int32_t size = pool ? pool->GetSize() : 0;
    const uint32_t count = pool ? uint32_t(pool->GetNoOfUsedSpaces()) : 0;
    // Three records need 12 + 3 * 24 = 84 bytes. The size written into the block is 76, because it
    // leaves out the tag and the size field itself.
    const uint32_t bytes = kSaveHeaderBytes + count * kSaveRecordBytes;
    if (!buffer || capacity < bytes)
        return false;
    CBoundedWriter out(buffer, bytes);
    out.Bytes(kSaveTag, sizeof kSaveTag);
    out.U32(count * kSaveRecordBytes + 4);
    out.U32(count);
    // Used slots may be scattered, so the whole pool is walked and the empty ones are skipped.
    for (int32_t slot = 0; slot < size; ++slot) {
        const CAudioScriptObject* object = pool->GetSlot(slot);
        if (!object)
            continue;
        out.I32(GetHandle(object));
        out.I16(object->sound);
        // Pads the 16-bit sound to four bytes; LoadAll skips the same two.
        out.I16(0);
        out.F32(object->position.x);
        out.F32(object->position.y);
        out.F32(object->position.z);
        out.I32(object->audioEntity);
    }
    if (out.Failed())
        return false;
    length = bytes;
    return true;
}

bool CAudioScriptObject::LoadAll(const uint8_t* buffer, uint32_t length)
{
    if (!buffer || length < kSaveHeaderBytes) {
        TraceMessage("The script sound objects' block of %u bytes is short of its header\n", length);
        return false;
    }
    CBoundedReader in(buffer, length);
    char tag[4];
    in.Bytes(tag, sizeof tag);
    const uint32_t size = in.U32();
    const int32_t count = in.I32();
    auto* pool = CPools::GetAudioScriptObjectPool();
    const int32_t slots = pool ? pool->GetSize() : 0;
    // The order matters. The count is bounded by the pool before it is multiplied, so the product
    // stays small, and `length - 8` cannot wrap because at least 12 bytes were required above.
    if (std::memcmp(tag, kSaveTag, sizeof tag) != 0 || count < 0 || count > slots ||
        size != uint32_t(count) * kSaveRecordBytes + 4 || size > length - 8) {
        TraceMessage("The script sound objects' block (%u bytes, size %u, count %d) is not an \"AUD\" block of "
                     "its count; nothing is loaded\n",
                     length, size, count);
        return false;
    }
    // Every slot once, and within the pool.
    bool named[CPools::kAudioScriptObjects] = {};
    for (int32_t i = 0; i < count; ++i) {
        CBoundedReader record(buffer + kSaveHeaderBytes + uint32_t(i) * kSaveRecordBytes, kSaveRecordBytes);
        const int32_t slot = PoolHandleSlot(record.U32());
        // The bounds are tested first, so `named` is read only with a valid slot.
        if (slot < 0 || slot >= slots || named[slot]) {
            TraceMessage("The script sound objects' block names slot %d %s; nothing is loaded\n", slot,
                         slot >= 0 && slot < slots ? "twice" : "outside the pool");
            return false;
        }
        named[slot] = true;
    }
    // Every handle has passed the checks by now, so this second pass can change the pool. Slots
    // the block does not name are left alone.
    for (int32_t i = 0; i < count; ++i) {
        CBoundedReader record(buffer + kSaveHeaderBytes + uint32_t(i) * kSaveRecordBytes, kSaveRecordBytes);
        const PoolHandle handle = record.U32();
        const int16_t sound = record.I16();
        record.Skip(2);
        CVector position;
        position.x = record.F32();
        position.y = record.F32();
        position.z = record.F32();
        // A looping object kept in the slot would go on sounding through its entity with the
        // loaded record.
        if (const CAudioScriptObject* old = pool->GetSlot(PoolHandleSlot(handle)))
            CGameAudio::DetachScriptSound(old->audioEntity);
        CAudioScriptObject* object = new (handle) CAudioScriptObject;
        object->sound = sound;
        object->position = position;
        object->audioEntity = CGameAudio::AttachScriptSound(object);
    }
    return true;
}
