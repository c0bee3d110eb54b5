// CParticleEmitter: the particle emitter objects: points in the world that emit particles on their
// own every few frames (the smoke, steam, fire and water effects of models, a burst fire hydrant,
// splash rings, muzzle flashes, script effects). 100 objects in a static pool on three lists:
// free, active and far. An object's kind (0..19) fixes its particle type and emission pattern;
// objects more than 100 units from the camera rest on the far list and are looked at once every
// 32 frames; objects with an end time go when it passes. The objects are kept in saved games.
#pragma once

#include <cstdint>

#include "core/RGBA.h"
#include "core/Vector.h"
#include "world/Positioned.h"

class CEntity;
class CParticle;

// The list an object is in (state).
enum : int16_t
{
    EMITTER_ACTIVE = 1,
    EMITTER_FAR = 2,
    EMITTER_FREE = 3,
};

class CParticleEmitter : public CPositioned
{
public:
    static constexpr int kPoolSize = 100;
    static constexpr int32_t kNumKinds = 20;
    static constexpr int kSoundSlots = 8;
    static constexpr int kSaveRecordSize = 136;
    // The longest save block: the count, every object and the unread record after them.
    static constexpr uint32_t kMaxSaveBlockSize = 4 + kSaveRecordSize * (kPoolSize + 1);

    // The matrix's position is the emission point; its orientation is not used.
    CParticleEmitter* next = nullptr;  // in its list
    CParticleEmitter* prev = nullptr;
    CParticle* particle = nullptr;  // kinds 15 and 16: the first particle they emitted
    uint32_t endTime = 0;           // game time in ms at which it goes; 0 = never
    int32_t kind = 0;               // 0..19
    int32_t particleType = 0;       // the type of the generic pattern
    uint8_t count = 0;              // particles per emission
    uint8_t interval = 0;           // an emission is due every interval frames
    uint16_t intervalCounter = 0;   // frames since the last due emission
    int16_t state = EMITTER_FREE;
    CVector direction;          // the particles' velocity
    float spread = 0.0f;        // +- random added to each non-zero direction component
    float scale = 0.0f;         // the particles' size, or the pattern's scale
    CRGBA colour;               // alpha 0: the type's colour
    uint8_t removeWhenFar = 0;  // 1: freed instead of resting when far from the camera
    int8_t skip = 0;            // n > 0: each due emission dropped with chance 1/n; n < 0: one in |n| emitted

    // ---- the pool ---------------------------------------------------------------------------------
    static CParticleEmitter pool[kPoolSize];
    static CParticleEmitter* freeList;
    static CParticleEmitter* activeList;
    static CParticleEmitter* farList;

    // One sound slot: an audio entity (-5 = none) and the object it belongs to.
    struct SoundSlot
    {
        int32_t audioEntity = -5;
        CParticleEmitter* owner = nullptr;
    };
    static SoundSlot soundSlots[kSoundSlots];

    // ---- lifetime -------------------------------------------------------------------------------
    // All 100 objects on the free list in array order; the active and far lists empty.
    static void Init();
    // The same, used when a game is shut down for a restart and before a load; the sounds of the
    // objects that had them are destroyed.
    static void ResetAll();
    // Level end: the sounds of the objects that had them are destroyed and every slot forgets its
    // handle, which the audio hands out again; no object is left on any list, as before Init.
    static void Shutdown();

    // ---- adding -----------------------------------------------------------------------------------
    // A new object of the kind (only the low 16 bits count) at the position, or null (traced
    // "Error: No particle objects available!") when the pool is empty or the kind is outside
    // 0..19. Life 0 is endless; a colour of alpha 0 emits in the type's colour.
    static CParticleEmitter* Add(int32_t kind, const CVector& position, const CVector& direction, float scale,
                                 int32_t life, const CRGBA& colour, uint8_t removeWhenFar);
    static CParticleEmitter* AddSimple(int32_t kind, const CVector& position, uint8_t removeWhenFar);
    static CParticleEmitter* AddWithScale(int32_t kind, const CVector& position, float scale, uint8_t removeWhenFar);
    static CParticleEmitter* AddWithDirection(int32_t kind, const CVector& position, const CVector& direction,
                                              float scale, uint8_t removeWhenFar);
    // One endless object for each particle 2D effect of the entity's model.
    static void AddForModelEffects(CEntity* entity);
    // Frees every active and resting object whose point lies in the box (bounds included).
    static void RemoveInBox(const CVector& min, const CVector& max);

    // ---- the frame --------------------------------------------------------------------------------
    // Every active object, then a 32nd of the far list; called by CParticle::Update.
    static void UpdateAll();
    // One active object: leaving for distance, the due emission, the end time.
    void Update();
    // The kind's pattern, once.
    void Emit();

    // ---- sounds -----------------------------------------------------------------------------------
    // A free slot with an active audio entity of type 11 for the object; false when no slot is
    // free or the entity cannot be made.
    static bool AddSound(CParticleEmitter* object);
    // Destroys the audio entity of every slot of the object and frees the slot.
    static void RemoveSound(CParticleEmitter* object);

    // ---- lists ------------------------------------------------------------------------------------
    // Takes the object out of one list and pushes it at the front of the other.
    static void MoveToList(CParticleEmitter*& from, CParticleEmitter*& to, CParticleEmitter* object);

    // ---- the save block ---------------------------------------------------------------------------
    // The count, then a 136-byte record per active and far object (active list first) and one
    // record more, of zeros. False, writing nothing, when the block does not fit the capacity.
    static bool SaveAll(uint8_t* buffer, uint32_t capacity, uint32_t& length);
    // Resets the pool, then reads the block back into active objects. False when the length does
    // not match the count (the pool stays empty) or the pool runs out; a record of a kind outside
    // 0..19 or a particle type outside 0..67 is traced and left out.
    static bool LoadAll(const uint8_t* buffer, uint32_t length);

private:
    // The direction with +- spread added to each of its non-zero components.
    CVector SpreadDirection() const;
    // To the free list; a hydrant's sound goes with it.
    void Free(CParticleEmitter*& fromList);
    // Destroys the audio entity of every slot in use and frees the slot.
    static void DestroySounds();
};
