// CEntity: anything placed in the world (buildings, treadables, dummies, objects, vehicles, peds).
// Never created alone; each pooled subclass takes its storage from its own pool.
#pragma once

#include <cstdint>

#include "world/EntityFlags.h"
#include "world/Positioned.h"

struct CEntityWatchNode;

enum EntityType : uint8_t
{
    ENTITY_TYPE_NONE = 0,
    ENTITY_TYPE_BUILDING = 1,  // buildings and treadables
    ENTITY_TYPE_VEHICLE = 2,
    ENTITY_TYPE_PED = 3,
    ENTITY_TYPE_OBJECT = 4,
    ENTITY_TYPE_DUMMY = 5,
};

class CEntity : public CPositioned
{
public:
    void* renderObject = nullptr;  // the entity's kit atomic or clump, or none
    uint8_t type : 3;              // EntityType
    uint8_t status : 5;            // set by the subclasses; 0 = controlled by the player
    EntityFlags flags;
    uint16_t visitMark = 0;                // scan code of the last world scan that handled the entity
    uint16_t randomSeed = 0;               // 0..32767, drawn at construction
    int16_t modelIndex = -1;               // model id, -1 before a model is assigned
    uint16_t level = 0;                    // map area the entity belongs to; 0 = all levels
    CEntityWatchNode* watchers = nullptr;  // head of the watched pointers to this entity

    // Type none, status 4, every flag clear but isVisible, a fresh random seed.
    CEntity();

    // The type in the low 3 bits and the status in the high 5 bits of one byte, as saves keep it.
    uint8_t GetTypeAndStatus() const { return static_cast<uint8_t>(type | status << 3); }
    void SetTypeAndStatus(uint8_t value)
    {
        type = value & 7;
        status = value >> 3;
    }
};
