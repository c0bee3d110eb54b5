// CPedPath: a short walking path for a ped between two nearby points, around parked vehicles and
// movable objects, without the footpath graph: a grid of cells over the square between the two
// points and a shortest-path search over the cells no vehicle or object covers.
#pragma once

#include <cstdint>

#include "core/Vector.h"

class CPedPath
{
public:
    // The path from `from` to `to`: at most `maximum` points into `points` (the start left out,
    // the last point the end's cell), their number in `count` (0 first); with `ignoreObstacles`
    // no cell is blocked. True when a path was found.
    //
    // The grid search itself is not built yet: it finds no path (count 0, false).
    static bool FindPath(bool ignoreObstacles, const CVector& from, const CVector& to, CVector* points, int16_t* count,
                         int16_t maximum);
};
