/*
 * Walks every node of every list in every sector without stopping at a match. An entity linked
 * into several sectors therefore gives several records, and one linked nowhere gives an empty
 * vector.
 */
#include "support/SectorListings.h"

#include "world/World.h"

namespace test {

std::vector<SectorListing> ListingsOf(const CEntity* entity)
{
    std::vector<SectorListing> found;
    for (int32_t y = 0; y < CWorld::kSectorRows; y++) {
        for (int32_t x = 0; x < CWorld::kSectorColumns; x++) {
            for (int32_t list = 0; list < SECTOR_LIST_COUNT; list++) {
                for (CPtrNode* node = CWorld::GetSector(x, y)->lists[list].first; node; node = node->next) {
                    if (node->entity == entity)
                        found.push_back({x, y, list});
                }
            }
        }
    }
    return found;
}

}  // namespace test
