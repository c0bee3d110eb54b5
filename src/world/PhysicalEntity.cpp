#include "world/PhysicalEntity.h"

CPhysicalEntity::CPhysicalEntity()
{
    flags.usesCollision = true;
}

// Collision processing between entities is not built yet: no two entities touch.
int32_t CPhysicalEntity::CollideWithEntity(CEntity*, CCollisionPoint*)
{
    return 0;
}
