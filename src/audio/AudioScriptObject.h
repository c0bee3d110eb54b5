// CAudioScriptObject: a sound placed by a mission script at a point. Records come from the
// AudioScriptObjects pool.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/Pool.h"
#include "core/Vector.h"

class CAudioScriptObject
{
public:
    int16_t sound = 125;  // script sound id
    CVector position;
    int32_t audioEntity = -5;  // handle of its audio entity; -5 = none

    CAudioScriptObject() { Reset(); }
    ~CAudioScriptObject() { Reset(); }

    // Sound 125, position 0, no audio entity.
    void Reset();

    // A slot of the AudioScriptObjects pool, or null when the pool is full.
    static void* operator new(std::size_t size) noexcept;
    // The slot of a saved handle (null when the slot lies outside the pool).
    static void* operator new(std::size_t size, PoolHandle handle) noexcept;
    static void operator delete(void* object);

    // ---- handles ------------------------------------------------------------------------------
    // A record's handle in the AudioScriptObjects pool: its slot << 8 | the slot's reuse counter.
    static int32_t GetHandle(const CAudioScriptObject* object);
    // The record of a handle while its slot is used with the handle's counter; null for a freed or
    // reused slot, a slot outside the pool, and while the pools are not made.
    static CAudioScriptObject* AtHandle(int32_t handle);
    // ---- the "AUD" save block --------------------------------------------------------------------
    // "AUD" and a zero byte, the size of what follows (24 x count + 4), the count of records in
    // use, then for each in slot order its handle, sound, a zero int16, position and audio entity
    // (little-endian). `length` becomes 24 x count + 12; false, writing nothing, when that does
    // not fit the capacity.
    static bool SaveAll(uint8_t* buffer, uint32_t capacity, uint32_t& length);
    // The block is checked whole first: it is refused (traced), with nothing loaded, unless its
    // tag is "AUD\0", its size is 24 x count + 4 and lies within the length, its count is 0..256
    // and every record's slot is one of the pool's, each named once. Then each record takes the
    // slot of its handle (a looping object there before loses its entity and its place), its
    // sound and position, and a new looping entity (the saved entity handle is not used).
    static bool LoadAll(const uint8_t* buffer, uint32_t length);
    static constexpr uint32_t kSaveRecordBytes = 24;
    static constexpr uint32_t kSaveHeaderBytes = 12;
};

// A one-shot sound at a point: a new record with the sound (the low byte of the id) and the
// position, handed to CGameAudio::PlayScriptSoundOnce, which frees it after this frame. Nothing
// when the pool is full.
void PlayScriptSoundAt(int32_t sound, const CVector& position);
