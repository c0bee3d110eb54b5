// CPhysicalEntity: an entity that moves and collides (objects, vehicles, peds).
#pragma once

#include "world/Entity.h"

class CPhysicalEntity : public CEntity
{
public:
    // Takes part in collision from the start.
    CPhysicalEntity();
};
