// CPtrNode: one node of a world list of entity pointers (the sector lists, the big-building lists,
// the moving list). Nodes come from the PtrNodes pool.
#pragma once

#include <cstddef>

class CEntity;

class CPtrNode
{
public:
    CEntity* entity = nullptr;
    CPtrNode* previous = nullptr;
    CPtrNode* next = nullptr;

    // A slot of the PtrNodes pool, or null when the pool is full.
    static void* operator new(std::size_t size) noexcept;
    static void operator delete(void* node);
};

// The head of a doubly linked list of CPtrNodes; new nodes go to the head.
class CPtrNodeList
{
public:
    CPtrNode* first = nullptr;

    // A new node for the entity at the head of the list; null, with the list unchanged, when the
    // PtrNodes pool is full.
    CPtrNode* AddItem(CEntity* entity);
    // Takes the node out of the list (moving the head on when it was first) and frees it.
    void DeleteNode(CPtrNode* node);
    // Puts a node that is in no list at the head, and takes a node out of the list without
    // freeing it: a node moves between lists with these.
    void LinkAtHead(CPtrNode* node);
    void Unlink(CPtrNode* node);
    // Takes every node of the entity out of the list and frees it.
    void RemoveItem(const CEntity* entity);
    // Takes every node out of the list and frees it; the entities are not touched.
    void Flush();
    bool IsEmpty() const { return first == nullptr; }
};
