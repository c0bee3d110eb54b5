#include "world/PtrNode.h"

#include "core/Pools.h"

void* CPtrNode::operator new(std::size_t) noexcept
{
    return CPools::GetPtrNodePool()->New();
}

void CPtrNode::operator delete(void* node)
{
    CPools::GetPtrNodePool()->Delete(static_cast<CPtrNode*>(node));
}
