#include "world/PhysicalEntity.h"

CPhysicalEntity::CPhysicalEntity()
{
    flags.usesCollision = true;
}
