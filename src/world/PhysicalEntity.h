// CPhysicalEntity: an entity that moves and collides (objects, vehicles, peds).
#pragma once

#include <cstdint>

#include "world/Entity.h"

struct CCollisionPoint;

class CPhysicalEntity : public CEntity
{
public:
    // Takes part in collision from the start.
    CPhysicalEntity();

    // Slot 17: the contacts between this entity's collision model and the other's, written to
    // `points`; their number.
    virtual int32_t CollideWithEntity(CEntity* other, CCollisionPoint* points);
};
