// CPhysicalEntity: an entity that moves and collides (objects, vehicles, peds).
#pragma once

#include <cstdint>

#include "core/Vector.h"
#include "world/Entity.h"

struct CCollisionPoint;

// The physical flags of an entity that moves and collides.
struct CPhysicalFlags
{
    bool heavyInImpacts : 1 = false;  // twice the mass in entity-to-entity impacts
    bool affectedByGravity : 1 = false;
    bool isFixed : 1 = false;    // infinite mass
    bool isInWater : 1 = false;  // set by the floating code
    bool spare4 : 1 = false;
    bool spare5 : 1 = false;
    bool forceFinalCollisionTest : 1 = false;
    bool passedThroughThisStep : 1 = false;
};

class CPhysicalEntity : public CEntity
{
public:
    CVector moveSpeed;  // units per fiftieth of a second
    CPhysicalFlags physicalFlags;

    // Takes part in collision from the start.
    CPhysicalEntity();

    // Slot 17: the contacts between this entity's collision model and the other's, written to
    // `points`; their number.
    virtual int32_t CollideWithEntity(CEntity* other, CCollisionPoint* points);
};
