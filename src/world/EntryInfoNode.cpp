#include "world/EntryInfoNode.h"

#include "core/Pools.h"
#include "world/LinkedNodes.h"

void* CEntryInfoNode::operator new(std::size_t) noexcept
{
    return CPools::GetEntryInfoNodePool()->New();
}

void CEntryInfoNode::operator delete(void* node)
{
    CPools::GetEntryInfoNodePool()->Delete(static_cast<CEntryInfoNode*>(node));
}

CEntryInfoNode* CEntryInfoNodeList::AddEntry(CPtrNodeList* list, CPtrNode* node, CWorldSector* sector)
{
    CEntryInfoNode* entry = new CEntryInfoNode();
    if (!entry)
        return nullptr;
    entry->list = list;
    entry->node = node;
    entry->sector = sector;
    LinkNodeAtHead(first, entry);
    return entry;
}

void CEntryInfoNodeList::DeleteEntry(CEntryInfoNode* entry)
{
    UnlinkNode(first, entry);
    delete entry;
}

void CEntryInfoNodeList::Flush()
{
    while (first)
        DeleteEntry(first);
}
