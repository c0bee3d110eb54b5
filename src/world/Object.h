// CObject: a dynamic prop of the world (street furniture, boxes, windows, fallen vehicle parts,
// dropped items, script props). Records come from the Objects pool.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/Matrix.h"
#include "core/Pool.h"
#include "world/PhysicalEntity.h"

class CDummy;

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
    // A pickup's object that is for sale or out of stock carries its price or "STOCK" label.
    static constexpr uint8_t kPickupForSale = 0x02;
    static constexpr uint8_t kPickupOutOfStock = 0x04;
    static constexpr uint8_t kGlassCracked = 0x08;
    static constexpr uint8_t kGlassBroken = 0x10;
    static constexpr uint8_t kKnockedLoose = 0x20;
    static constexpr uint8_t kUseSourceColours = 0x40;
    static constexpr uint8_t kBlownUp = 0x80;  // an explosive prop that has gone off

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
    uint8_t bonusNumber = 0;  // of a "bonus" pickup's object: the vehicle its label names, 0 none

    // The number of temporary objects alive; their creators make none while it is 30 or more.
    static constexpr int16_t kMaxTemporaries = 30;
    static int16_t numTemporaries;
    // The strength left to every "bodycast" object; each takes its share of the hits.
    static int16_t bodyCastStrength;

    // Type object, everything else as the fields above; for objects whose creator sets the model
    // and the physical values itself.
    CObject();
    // For a model: with `buildRenderObject` the model is assigned with a render object, else
    // without one; then the shared set-up of a map object.
    CObject(int32_t modelIndex, bool buildRenderObject);
    // From a placed dummy (or dormant object): its model, its render object (taken over) or else
    // its matrix, its matrix as the placement, its level; then the set-up of a map object.
    explicit CObject(CDummy& dummy);
    // The blips of the object's handle go, the source model loses its user and a temporary
    // object leaves the count.
    ~CObject() override;

    // A slot of the Objects pool, or null when the pool is full.
    static void* operator new(std::size_t size) noexcept;
    // The slot of a saved handle (null when the slot lies outside the pool).
    static void* operator new(std::size_t size, PoolHandle handle) noexcept;
    static void operator delete(void* object);

    // ---- virtual operations ----------------------------------------------------------------------
    // Last frame's collision damage, the physics step, floating in water, and a knocked-loose
    // barrel or petrol pump vanishing now and then.
    void StepLogic() override;
    // Out of the world, to the point (written through to the render object) and back in.
    void MoveTo(float x, float y, float z) override;
    // Nothing with skipDraw; a temporary object with a source model that wears its colours puts
    // them into the source model's materials first.
    void Draw() override;
    // Directional light off and the scene ambient, or a flat grey while burnt (then true).
    bool ApplyDrawLighting() override;
    void ClearDrawLighting(bool lit) override;

    // The shared set-up of a map object: its object data, creation kind 1, at rest, no object
    // flags, no source model, and the building straight below it (within 10.0) as entityBelow.
    // A "bodycast" restores the body casts' strength; a "bouy" floats.
    void InitFromData();
    // The damage of a collision impulse, by the damage effect: marked damaged, smashed (hidden,
    // without collision, at rest) with its debris and sound, or nothing; only above 150 after
    // the damage multiplier, and for a body cast when its shared strength has run down below 200.
    void TakeCollisionDamage(float impulse);
    // True for the kinds that the game may remove by itself: none, map and temporary.
    bool IsDeletable() const;
    // The object holds a user of the model (the vehicle a part fell off).
    void SetSourceModel(int32_t model);

    // Removes every temporary object from the world and deletes it.
    static void PurgeTemporaries();
    // The same for the script objects; restart.
    static void PurgeScriptObjects();
    // The same for the temporary objects nearer to the point than the radius.
    static void PurgeTemporariesNear(const CVector& point, float radius);
};

// The room a slot of the Objects pool keeps: an object and one pointer more, what the largest
// class kept in the pool adds to it (the cutscene's head actor, which checks that it fits). Never
// made.
class CObjectPoolRoom : public CObject
{
    [[maybe_unused]] void* mRoom = nullptr;
};
