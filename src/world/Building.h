// CBuilding: a static piece of the map. Records come from the Buildings pool.
#pragma once

#include <cstddef>

#include "world/Entity.h"

class CBuilding : public CEntity
{
public:
    // Type building, collision on.
    CBuilding();

    // A slot of the Buildings pool, or null when the pool is full (the caller then has no building).
    static void* operator new(std::size_t size) noexcept;
    static void operator delete(void* building);

    // True for classes whose instances carry path nodes.
    virtual bool HasPathNodes() const { return false; }
};
