/*
 * Draws list nodes from the PtrNodes pool and returns them there, with linking left to the shared
 * helpers.
 */
#include "world/PtrNode.h"

#include "core/Pools.h"
#include "world/LinkedNodes.h"

void* CPtrNode::operator new(std::size_t) noexcept
{
    return CPools::GetPtrNodePool()->New();
}

void CPtrNode::operator delete(void* node)
{
    CPools::GetPtrNodePool()->Delete(static_cast<CPtrNode*>(node));
}

CPtrNode* CPtrNodeList::AddItem(CEntity* entity)
{
    // Since operator new is noexcept, a null from a full pool skips the constructor and reaches
    // the test below.
    CPtrNode* node = new CPtrNode();
    if (!node)
        return nullptr;
    node->entity = entity;
    LinkNodeAtHead(first, node);
    return node;
}

void CPtrNodeList::DeleteNode(CPtrNode* node)
{
    UnlinkNode(first, node);
    delete node;
}

void CPtrNodeList::LinkAtHead(CPtrNode* node)
{
    LinkNodeAtHead(first, node);
}

void CPtrNodeList::Unlink(CPtrNode* node)
{
    UnlinkNode(first, node);
}

void CPtrNodeList::RemoveItem(const CEntity* entity)
{
    for (CPtrNode* node = first; node;) {
        // Read first, because DeleteNode gives the node's slot back to the pool.
        CPtrNode* next = node->next;
        if (node->entity == entity)
            DeleteNode(node);
        node = next;
    }
}

void CPtrNodeList::Flush()
{
    while (first)
        DeleteNode(first);
}
