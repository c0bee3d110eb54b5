// CObject: a dynamic prop of the world (street furniture, boxes, windows, fallen vehicle parts,
// dropped items, script props). Records come from the Objects pool.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/Matrix.h"
#include "core/Pool.h"
#include "world/PhysicalEntity.h"

// CObject creation kinds.
enum eObjectCreationKind : uint8_t
{
    OBJECT_KIND_NONE = 0,
    OBJECT_KIND_MAP = 1,
    OBJECT_KIND_MISSION = 2,  // made by a script
    OBJECT_KIND_TEMPORARY = 3,
    OBJECT_KIND_CUTSCENE = 4,
};

class CObject : public CPhysicalEntity
{
public:
    // Bits of objectFlags; bits 0, 1 and 2 belong to the script commands and the save block.
    // Bit 0 marks a pickup's object: the pickups set it on the objects they make, and the
    // object's drawing preparation spins and lights it as a pickup.
    static constexpr uint8_t kPickupObject = 0x01;
    static constexpr uint8_t kGlassCracked = 0x08;
    static constexpr uint8_t kGlassBroken = 0x10;
    static constexpr uint8_t kKnockedLoose = 0x20;
    static constexpr uint8_t kUseSourceColours = 0x40;

    CMatrix placementMatrix;                  // the placement the object was created from (no kit matrix)
    float uprootLimit = 0.0f;                 // impulse a resting object stands before it is knocked loose
    uint8_t creationKind = OBJECT_KIND_NONE;  // eObjectCreationKind
    uint8_t objectFlags = 0;
    uint8_t scriptByte = 0;  // kept by the script commands
    float damageMultiplier = 0.0f;
    uint8_t damageEffect = 0;
    uint8_t collisionKind = 0;
    uint8_t queryFlag = 0;
    uint32_t spareWord = 0;
    uint32_t removalTime = 0;  // game ms after which a temporary object may be removed
    int16_t sourceModel = -1;  // model whose reference the object holds, -1 none
    CEntity* entityBelow = nullptr;
    CEntity* ignoredEntity = nullptr;
    uint8_t colour1 = 0;
    uint8_t colour2 = 0;

    // Type object, everything else as the fields above.
    CObject();
    // For a model: the model is assigned without building a render object (building one needs the
    // render kit's model instances), then the shared set-up of a map object.
    CObject(int32_t modelIndex, bool buildRenderObject);

    // A slot of the Objects pool, or null when the pool is full.
    static void* operator new(std::size_t size) noexcept;
    // The slot of a saved handle (null when the slot lies outside the pool).
    static void* operator new(std::size_t size, PoolHandle handle) noexcept;
    static void operator delete(void* object);

    // The strength left to every "bodycast" object; each takes its share of the hits.
    static int16_t bodyCastStrength;

    // The damage of a collision impulse, by the damage effect: marked damaged, smashed (hidden,
    // without collision, at rest) or nothing; only above 150 after the damage multiplier, and for
    // a body cast when its shared strength has run down below 200. Debris and sounds are not
    // made yet.
    void TakeCollisionDamage(float impulse);

    // Map object set-up: creation kind 1, at rest, no object flags, no source model.
    void InitFromData();
    // Directional light off and the scene ambient, or a flat grey while burnt (then true).
    bool ApplyDrawLighting() override;
    void ClearDrawLighting(bool lit) override;
    // True for the kinds that the game may remove by itself: none, map and temporary.
    bool IsDeletable() const;

    // Removes every temporary object from the world and deletes it.
    static void PurgeTemporaries();
    // The same for the script objects; restart.
    static void PurgeScriptObjects();
};
