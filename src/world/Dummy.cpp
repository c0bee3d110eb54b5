/*
 * Pooled dummies record their sector nodes in entryInfoList, so unlinking follows those records
 * and not the matrix or linkedSectors, which stays empty here.
 */
#include "world/Dummy.h"

#include "core/Debug.h"
#include "core/Pools.h"
#include "world/DormantObject.h"
#include "world/EntityWatchPool.h"
#include "world/PtrNode.h"
#include "world/World.h"

CDummy::CDummy()
{
    type = ENTITY_TYPE_DUMMY;
}

CDummy::~CDummy()
{
    entryInfoList.Flush();
}

void CDummy::LinkToSectors()
{
    FootprintSectors().ForEachSector([&](int32_t x, int32_t y, bool own) {
        CWorldSector* sector = CWorld::GetSector(x, y);
        if (!entryInfoList.LinkInto(sector->lists[own ? SECTOR_LIST_DUMMIES : SECTOR_LIST_DUMMIES_OVERLAP], sector,
                                    this))
            TraceMessage("No world list node left: dummy of model %d is not linked into sector %d,%d\n", modelIndex,
                         x, y);
    });
}

void CDummy::UnlinkFromSectors()
{
    entryInfoList.UnlinkAll();
}

void* CDummy::operator new(std::size_t) noexcept
{
    // Being noexcept, a null from here makes the whole new expression null without running the
    // constructor, so callers must test it.
    return CPools::GetDummyPool()->New();
}

void CDummy::operator delete(void* dummy)
{
    // Done before the slot is freed, so that no watch node still writes into it once another dummy
    // lives there.
    CEntityWatchPool::ForgetVariablesIn(dummy, CPools::CDummyPool::kSlotSize);
    CPools::GetDummyPool()->Delete(static_cast<CDummy*>(dummy));
}
