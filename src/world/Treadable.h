// CTreadable: a building that carries path nodes (roads, pavements). Records come from the
// Treadables pool.
#pragma once

#include <cstddef>
#include <cstdint>

#include "world/Building.h"

class CTreadable : public CBuilding
{
public:
    static constexpr int kPathNodeCount = 12;

    // The nodes the path graph's build made of the model's car and ped entries, in entry order;
    // -1 = none (a list ends at the first -1).
    int16_t carPathNodes[kPathNodeCount];
    int16_t pedPathNodes[kPathNodeCount];

    CTreadable();

    // A slot of the Treadables pool, or null when the pool is full.
    static void* operator new(std::size_t size) noexcept;
    static void operator delete(void* treadable);

    bool HasPathNodes() const override { return true; }
};
