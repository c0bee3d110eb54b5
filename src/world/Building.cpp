#include "world/Building.h"

#include "core/Pools.h"

CBuilding::CBuilding()
{
    type = ENTITY_TYPE_BUILDING;
    flags.usesCollision = true;
}

void* CBuilding::operator new(std::size_t) noexcept
{
    return CPools::GetBuildingPool()->New();
}

void CBuilding::operator delete(void* building)
{
    CPools::GetBuildingPool()->Delete(static_cast<CBuilding*>(building));
}
