// CBuilding: a static piece of the map. Records come from the Buildings pool.
#pragma once

#include <cstddef>
#include <cstdint>

#include "world/Entity.h"

class CBuilding : public CEntity
{
public:
    // Type building, collision on.
    CBuilding();

    // A slot of the Buildings pool, or null when the pool is full (the caller then has no building).
    static void* operator new(std::size_t size) noexcept;
    static void operator delete(void* building);

    // Slot 17: true for classes whose instances carry path nodes.
    virtual bool HasPathNodes() const { return false; }

    // Gives the building another model (scripts): the render object is destroyed, the old model
    // unloaded when nothing uses it any more, and a big building of the shared or the current
    // level asks for the new model at once; whoever draws the building next builds it again. A
    // model id without a record is refused, leaving the building as it was.
    void SwapModel(int32_t model);
};
