// What the path graph tests ask of the links the build laid out.
#pragma once

#include <cstdint>

#include "vehicles/PathGraph.h"

namespace test {

// The link from node a to node b, or -1.
inline int32_t LinkBetween(int32_t a, int32_t b)
{
    const CPathNode& node = CPathGraph::sNodes[a];
    for (int32_t l = node.firstLink; l < node.firstLink + node.linkCount; l++) {
        if (CPathGraph::sLinkTargets[l] == b)
            return l;
    }
    return -1;
}

}  // namespace test
