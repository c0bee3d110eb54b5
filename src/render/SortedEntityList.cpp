/*
 * Keeps items sorted by a float key in two doubly linked chains over one node array, one of used
 * nodes and one of free ones. Each chain runs between two sentinels, so linking and unlinking need
 * no null checks at the ends. Init fills the free chain, Insert moves a node from it into the
 * sorted chain, and Clear moves nodes back.
 */
#include "render/SortedEntityList.h"

#include <cstddef>

CSortedEntityList::CSortedEntityList()
{
    mHead.next = &mTail;
    mTail.previous = &mHead;
    mFreeHead.next = &mFreeTail;
    mFreeTail.previous = &mFreeHead;
}

CSortedEntityList::~CSortedEntityList()
{
    Shutdown();
}

void CSortedEntityList::Unlink(Node* node)
{
    node->previous->next = node->next;
    node->next->previous = node->previous;
}

void CSortedEntityList::LinkBefore(Node* node, Node* before)
{
    node->previous = before->previous;
    node->next = before;
    before->previous->next = node;
    before->previous = node;
}

void CSortedEntityList::Init(int32_t capacity)
{
    Shutdown();
    if (capacity <= 0)
        return;
    mNodes = new Node[size_t(capacity)];
    mCapacity = capacity;
    for (int32_t i = 0; i < capacity; i++)
        LinkBefore(&mNodes[i], &mFreeTail);
}

void CSortedEntityList::Shutdown()
{
    delete[] mNodes;
    mNodes = nullptr;
    mCapacity = 0;
    // The sentinels are joined again because the nodes they pointed to are gone.
    mHead.next = &mTail;
    mTail.previous = &mHead;
    mFreeHead.next = &mFreeTail;
    mFreeTail.previous = &mFreeHead;
}

void CSortedEntityList::Clear()
{
    while (mHead.next != &mTail) {
        Node* node = mHead.next;
        Unlink(node);
        node->item = nullptr;
        LinkBefore(node, &mFreeTail);
    }
}

bool CSortedEntityList::Insert(void* item, float key)
{
    Node* node = mFreeHead.next;
    if (node == &mFreeTail)
        return false;
    // With keys 1, 3 and 5, a new 3 stops at the old 3 and is linked in front of it.
    Node* before = mHead.next;
    while (before != &mTail && before->key < key)
        before = before->next;
    Unlink(node);
    node->item = item;
    node->key = key;
    LinkBefore(node, before);
    return true;
}
