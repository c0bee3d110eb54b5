// CPool: a fixed table of records of one class family, created once per level, that hands out
// slots without touching the general heap. Each slot has a flag byte: bit 7 set means free, bits
// 0..6 count how often the slot was taken (its generation). A record's handle packs the slot index
// and that flag byte, so a handle kept after its record was deleted (or the slot reused) no longer
// resolves.
//
// A pool of a class family is named by its base class and the larger classes that share its slots
// (CPool<CPed, CPlayerPed>); naming it needs no complete class, so a header can point to a pool
// with forward declarations only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>

// Slot index << 8 | the slot's flag byte when it was taken (bit 7 clear, generation in bits 0..6).
using PoolHandle = uint32_t;

// The slot index of a handle: an arithmetic shift, so a handle with its top bit set gives a
// negative slot.
inline int32_t PoolHandleSlot(PoolHandle handle)
{
    return static_cast<int32_t>(handle) >> 8;
}

template <typename T, typename... Derived> class CPool
{
public:
    static constexpr std::size_t kAlign = alignof(std::max_align_t);
    // The largest class kept in the pool.
    static constexpr std::size_t kRecordBytes = [] {
        std::size_t bytes = sizeof(T);
        ((bytes = sizeof(Derived) > bytes ? sizeof(Derived) : bytes), ...);
        return bytes;
    }();
    // Bytes per slot: the largest record, rounded up so that every slot is aligned.
    static constexpr std::size_t kSlotSize = (kRecordBytes + kAlign - 1) / kAlign * kAlign;
    static constexpr uint8_t kFree = 0x80;
    static constexpr uint8_t kGenerationMask = 0x7F;
    static_assert(alignof(T) <= kAlign && ((alignof(Derived) <= kAlign) && ...));
    static_assert((std::is_base_of_v<T, Derived> && ...), "a pool keeps one class family");

    // Every slot starts free with generation 0; the search index starts at slot 0, so the first
    // New hands out slot 1.
    explicit CPool(int32_t capacity) : size(capacity > 0 ? capacity : 0)
    {
        if (size == 0)
            return;
        records = static_cast<uint8_t*>(::operator new(kSlotSize* size, std::align_val_t(kAlign)));
        flags = new uint8_t[size];
        for (int32_t i = 0; i < size; i++)
            flags[i] = kFree;
    }
    // Frees the storage. Records still in use are not destroyed: the pools go away after every
    // system that used them has shut down.
    ~CPool()
    {
        if (size > 0) {
            ::operator delete(records, std::align_val_t(kAlign));
            delete[] flags;
        }
        records = nullptr;
        flags = nullptr;
        size = 0;
        lastIndex = 0;
    }
    CPool(const CPool&) = delete;
    CPool& operator=(const CPool&) = delete;

    // ---- taking and freeing slots ---------------------------------------------------------------
    // Storage for a record in the next free slot after the last one taken (wrapping once), or null
    // when every slot is used. The record is not constructed.
    T* New()
    {
        bool wrapped = false;
        do {
            if (++lastIndex >= size) {
                if (wrapped) {
                    // Keep the search index inside the table so that a further New on the
                    // still-full pool searches the slots again instead of reading past them.
                    lastIndex = size - 1;
                    return nullptr;
                }
                wrapped = true;
                lastIndex = 0;
            }
        } while ((flags[lastIndex] & kFree) == 0);
        flags[lastIndex] = static_cast<uint8_t>((flags[lastIndex] + 1) & kGenerationMask);
        return Slot(lastIndex);
    }
    // Storage in the slot of `handle`, marked used with the handle's generation; used when a saved
    // game recreates records where they were. The search index moves to the lowest free slot (the
    // last slot when none is free). Null, with nothing changed, when the slot lies outside the pool.
    T* NewAt(PoolHandle handle)
    {
        int32_t slot = PoolHandleSlot(handle);
        if (slot < 0 || slot >= size)
            return nullptr;
        flags[slot] = static_cast<uint8_t>(handle & kGenerationMask);
        lastIndex = size - 1;
        for (int32_t i = 0; i < size; i++) {
            if (flags[i] & kFree) {
                lastIndex = i;
                break;
            }
        }
        return Slot(slot);
    }
    // Frees the record's slot (its generation is kept) and lowers the search index to it, so the
    // next New searches from the slot after it.
    void Delete(T* record)
    {
        CPool* pool = OwnerOf(record);
        int32_t slot = pool->GetIndex(record);
        pool->flags[slot] |= kFree;
        if (slot < pool->lastIndex)
            pool->lastIndex = slot;
    }

    // ---- records and handles ------------------------------------------------------------------
    // True when the record's address is one of the pool's slots (a record made elsewhere is not).
    bool Holds(const T* record) const
    {
        const auto at = reinterpret_cast<std::uintptr_t>(record);
        const auto first = reinterpret_cast<std::uintptr_t>(records);
        return records && at >= first && at < first + static_cast<std::uintptr_t>(size) * kSlotSize &&
               (at - first) % kSlotSize == 0;
    }
    // The slot and the handle of a record of the pool; a record set aside with the storage the
    // pool traded (SwapStorage) keeps the slot and handle it had.
    int32_t GetIndex(const T* record) const
    {
        const CPool* pool = OwnerOf(record);
        return static_cast<int32_t>((reinterpret_cast<const uint8_t*>(record) - pool->records) / kSlotSize);
    }
    PoolHandle GetHandle(const T* record) const
    {
        const CPool* pool = OwnerOf(record);
        int32_t slot = pool->GetIndex(record);
        return static_cast<PoolHandle>(slot) << 8 | pool->flags[slot];
    }
    // The record of `handle` while its slot is used and still holds the handle's generation;
    // otherwise (freed, reused, outside the pool, bit 7 of the handle set) null.
    T* GetAt(PoolHandle handle) const
    {
        int32_t slot = PoolHandleSlot(handle);
        if (slot < 0 || slot >= size)
            return nullptr;
        uint8_t flag = flags[slot];
        if ((flag & kFree) != 0 || flag != (handle & 0xFF))
            return nullptr;
        return Slot(slot);
    }
    // The record in slot `index`, or null when the slot is free or outside the pool; for walks over
    // the pool.
    T* GetSlot(int32_t index) const
    {
        if (index < 0 || index >= size || (flags[index] & kFree) != 0)
            return nullptr;
        return Slot(index);
    }
    bool IsFreeSlot(int32_t index) const { return (flags[index] & kFree) != 0; }
    // The first used slot from `index` on, or GetSize() when there is none; for walks over the
    // used records that cost little more where the pool is emptier. Eight free slots in a row are
    // passed with one test.
    int32_t NextUsedSlot(int32_t index) const
    {
        constexpr uint64_t kAllFree = 0x8080808080808080ull;
        if (index < 0)
            index = 0;
        while (index < size) {
            if (size - index >= 8) {
                uint64_t eight;
                std::memcpy(&eight, flags + index, sizeof(eight));
                if ((eight & kAllFree) == kAllFree) {
                    index += 8;
                    continue;
                }
            }
            if ((flags[index] & kFree) == 0)
                return index;
            index++;
        }
        return size;
    }

    // ---- setting records aside ------------------------------------------------------------------
    // Trades storage, flag bytes and search index with a pool of the same size (nothing when the
    // sizes differ): the records stay at their addresses and now belong to `other`. The replay
    // sets the live records aside this way while a playback fills the pool, and trades back after
    // it. Until then the pool still answers the slot and handle of a record set aside (the
    // player's, say, which the game keeps asking about), and deleting one frees its slot in
    // `other`; `other` must outlive the trade.
    void SwapStorage(CPool& other)
    {
        if (other.size != size)
            return;
        setAside = setAside == &other ? nullptr : &other;
        uint8_t* otherRecords = other.records;
        uint8_t* otherFlags = other.flags;
        const int32_t otherLast = other.lastIndex;
        other.records = records;
        other.flags = flags;
        other.lastIndex = lastIndex;
        records = otherRecords;
        flags = otherFlags;
        lastIndex = otherLast;
    }

    // ---- counts -------------------------------------------------------------------------------
    int32_t GetSize() const { return size; }
    int32_t GetLastIndex() const { return lastIndex; }
    uint8_t GetFlag(int32_t index) const { return flags[index]; }
    int32_t GetNoOfUsedSpaces() const
    {
        int32_t used = 0;
        for (int32_t i = 0; i < size; i++) {
            if ((flags[i] & kFree) == 0)
                used++;
        }
        return used;
    }

private:
    // The pool whose storage holds the record: this one, or the one holding the storage it traded.
    const CPool* OwnerOf(const T* record) const { return setAside && !Holds(record) && setAside->Holds(record) ? setAside : this; }
    CPool* OwnerOf(const T* record) { return const_cast<CPool*>(static_cast<const CPool*>(this)->OwnerOf(record)); }
    T* Slot(int32_t index) const { return reinterpret_cast<T*>(records + static_cast<std::size_t>(index) * kSlotSize); }

    uint8_t* records = nullptr;  // storage for size records, one allocation
    uint8_t* flags = nullptr;    // one flag byte per slot
    int32_t size = 0;            // capacity
    int32_t lastIndex = 0;       // slot of the last allocation
    CPool* setAside = nullptr;   // holds the storage this pool traded, until it is traded back
};
