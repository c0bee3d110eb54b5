/*
 * Starts a treadable with no path nodes and keeps its storage in the Treadables pool.
 */
#include "world/Treadable.h"

#include "core/Pools.h"
#include "world/EntityWatchPool.h"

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
    // Must precede Delete, while the slot still belongs to this treadable.
    CEntityWatchPool::ForgetVariablesIn(treadable, CPools::CTreadablePool::kSlotSize);
    CPools::GetTreadablePool()->Delete(static_cast<CTreadable*>(treadable));
}
