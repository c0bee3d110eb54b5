// Where the world's sector lists hold an entity: one record per node that points at it.
#pragma once

#include <cstdint>
#include <vector>

class CEntity;

namespace test {

struct SectorListing
{
    int32_t x, y, list;  // sector column and row, list number
    bool operator==(const SectorListing&) const = default;
};

// Every sector list node that points at the entity, row by row, then column, then list.
std::vector<SectorListing> ListingsOf(const CEntity* entity);

}  // namespace test
