// CPhysicalEntity's collision processing.
#include "world/PhysicalEntity.h"

// The model-against-model test is not built yet: no two entities touch.
int32_t CPhysicalEntity::CollideWithEntity(CEntity*, CCollisionPoint*)
{
    return 0;
}

// Nothing is collided with yet.
bool CPhysicalEntity::CollideWithSector(CWorldSector*)
{
    return false;
}
