#include "world/Dummy.h"

#include "core/Pools.h"
#include "world/DormantObject.h"

CDummy::CDummy()
{
    type = ENTITY_TYPE_DUMMY;
}

CDummy::~CDummy()
{
    entryInfoList.Flush();
}

void* CDummy::operator new(std::size_t) noexcept
{
    return CPools::GetDummyPool()->New();
}

void CDummy::operator delete(void* dummy)
{
    CPools::GetDummyPool()->Delete(static_cast<CDummy*>(dummy));
}
