/*
 * Keeps entries paired with the pointer nodes they name: LinkInto creates both, UnlinkAll removes
 * both, and Flush drops the entries alone.
 */
#include "world/EntryInfoNode.h"

#include "core/Pools.h"
#include "world/LinkedNodes.h"
#include "world/PtrNode.h"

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
    // Since operator new is noexcept, a null from it skips the constructor and arrives here as
    // null.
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

bool CEntryInfoNodeList::LinkInto(CPtrNodeList& list, CWorldSector* sector, CEntity* entity)
{
    CPtrNode* node = list.AddItem(entity);
    if (!node)
        return false;
    if (!AddEntry(&list, node, sector)) {
        // Without this the pointer node would stay in the sector list with no entry through which
        // UnlinkAll could find it.
        list.DeleteNode(node);
        return false;
    }
    return true;
}

void CEntryInfoNodeList::UnlinkAll()
{
    while (CEntryInfoNode* entry = first) {
        // Must come before DeleteEntry, which frees the entry holding both pointers.
        entry->list->DeleteNode(entry->node);
        DeleteEntry(entry);
    }
}

void CEntryInfoNodeList::Flush()
{
    while (first)
        DeleteEntry(first);
}
