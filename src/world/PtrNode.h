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

// The head of a list of CPtrNodes; new nodes go to the head.
class CPtrNodeList
{
public:
    CPtrNode* first = nullptr;
};
