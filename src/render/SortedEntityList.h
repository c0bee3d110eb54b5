// CSortedEntityList: a list of entities (or atomics) kept in ascending order of a float key, with
// room for a fixed number of entries. The renderer keeps its boats and its see-through entities
// and parts in such lists, keyed by their distance to the camera, and draws them from the far end.
//
// All the nodes are made once by Init; Insert and Clear only move them between the used chain and
// the free chain, so a list in use allocates nothing.
#pragma once

#include <cstdint>

class CSortedEntityList
{
public:
    struct Node
    {
        void* item = nullptr;  // the entity or atomic
        float key = 0.0f;
        Node* previous = nullptr;
        Node* next = nullptr;
    };

    CSortedEntityList();
    ~CSortedEntityList();
    CSortedEntityList(const CSortedEntityList&) = delete;
    CSortedEntityList& operator=(const CSortedEntityList&) = delete;

    // Makes `capacity` free nodes (none for 0 or less); a list made before is freed first.
    void Init(int32_t capacity);
    // Frees the nodes: the list is empty and refuses every entry until the next Init.
    void Shutdown();
    // Every entry goes back to the free chain.
    void Clear();
    // Puts the item before the first entry whose key is at least `key`, so an entry goes before
    // older entries of the same key. False (nothing inserted) when no node is free.
    bool Insert(void* item, float key);

    // ---- walking ---------------------------------------------------------------------------------
    // The entry of the lowest key (the nearest) and of the highest (the farthest); null when empty.
    const Node* First() const { return Used(mHead.next); }
    const Node* Last() const { return Used(mTail.previous); }
    // The entry after (farther than) and before (nearer than) `node`; null at the ends.
    const Node* After(const Node* node) const { return Used(node->next); }
    const Node* Before(const Node* node) const { return Used(node->previous); }

private:
    // Null for the sentinels.
    const Node* Used(const Node* node) const { return node == &mHead || node == &mTail ? nullptr : node; }
    static void Unlink(Node* node);
    static void LinkBefore(Node* node, Node* before);

    Node mHead;  // used chain: mHead, the entries by ascending key, mTail
    Node mTail;
    Node mFreeHead;  // free chain: mFreeHead, the free nodes, mFreeTail
    Node mFreeTail;
    Node* mNodes = nullptr;
    int32_t mCapacity = 0;
};
