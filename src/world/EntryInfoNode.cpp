#include "world/EntryInfoNode.h"

#include "core/Pools.h"

void* CEntryInfoNode::operator new(std::size_t) noexcept
{
    return CPools::GetEntryInfoNodePool()->New();
}

void CEntryInfoNode::operator delete(void* node)
{
    CPools::GetEntryInfoNodePool()->Delete(static_cast<CEntryInfoNode*>(node));
}

// No entry-info node is taken yet: dummies are not linked into sectors.
void CEntryInfoNodeList::Flush()
{}
