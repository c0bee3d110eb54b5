#include "world/Treadable.h"

#include "core/Pools.h"

CTreadable::CTreadable()
{
    for (int i = 0; i < kPathNodeCount; i++) {
        carPathNodes[i] = -1;
        pedPathNodes[i] = -1;
    }
}

void* CTreadable::operator new(std::size_t) noexcept
{
    return CPools::GetTreadablePool()->New();
}

void CTreadable::operator delete(void* treadable)
{
    CPools::GetTreadablePool()->Delete(static_cast<CTreadable*>(treadable));
}
