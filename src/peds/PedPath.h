// CPedPath: a short walking path for a ped between two nearby points, around parked vehicles and
// movable objects, without the footpath graph. A grid of 40 x 40 cells of 0.7 is laid over the
// square of 28.0 centred on the midpoint of the two points, every cell a vehicle's or object's
// collision box covers is blocked, and a shortest-path search with the integer step costs 5 (side)
// and 7 (diagonal) runs over the free cells from the end towards the start, its open cells kept
// in one bucket per distance. Everything of a search lives on its stack; nothing is kept between
// searches and nothing is allocated.
#pragma once

#include <cstdint>

#include "core/Vector.h"
#include "core/Vector2D.h"

class CEntity;
class CPtrNodeList;

// One cell of a search's grid.
struct CPedPathNode
{
    uint8_t blocked = 0;
    int8_t i = 0;  // the x index, 0..39
    int8_t j = 0;  // the y index, 0..39
    int16_t distance = 0;
    // The links of the bucket list the cell is in (the cells of one distance).
    CPedPathNode* previous = nullptr;
    CPedPathNode* next = nullptr;
};

class CPedPath
{
public:
    static constexpr int32_t kGridCells = 40;                       // along each side
    static constexpr int32_t kCellCount = kGridCells * kGridCells;  // cell (i, j) at i * 40 + j
    static constexpr float kCellSize = 0.7f;
    static constexpr float kHalfSpan = 14.0f;       // the grid's origin from the midpoint
    static constexpr float kSpan = 28.0f;           // the side the grid covers
    static constexpr float kMaxSeparation = 23.8f;  // in x, y or z between the two points
    static constexpr int32_t kBucketCount = 416;    // distances 0..415
    static constexpr int32_t kLastBucket = 414;     // the last bucket searched
    static constexpr int16_t kNoDistance = 32767;
    static constexpr int32_t kSideCost = 5;
    static constexpr int32_t kDiagonalCost = 7;
    static constexpr float kBoxMargin = 0.3f;  // around a blocking entity's box

    // The path from `from` to `to`: at most `maximum` points into `points`, from the start's
    // side (the start's own cell left out, the last point of a whole path the end's cell), their
    // number in `count` (0 first). With `ignoreObstacles` no cell is blocked. True when a path was
    // found. No path for points more than 23.8 apart in x, y or z, in one cell, or not finite
    // numbers, nor when the path would cost more than 414.
    static bool FindPath(bool ignoreObstacles, const CVector& from, const CVector& to, CVector* points, int16_t* count,
                         int16_t maximum);

    // Moves a free cell to the lower distance: out of its bucket (when it has a distance) and
    // into the head of the distance's. Nothing for a blocked cell, a distance not below the
    // cell's, or one beyond the last bucket (415).
    static void Relax(CPedPathNode* cell, int32_t distance, CPedPathNode** buckets);
    // Blocks the cells of every entity of the list that the world's current scan mark has not
    // met yet and that collides; each gets the mark, so an entity listed in several sectors
    // counts once.
    static void MarkBlockedCells(const CPtrNodeList& list, CPedPathNode* cells, const CVector2D& origin);
    // Blocks every cell whose point lies inside the entity's collision box, widened by 0.3 at
    // each side and taken as symmetric in x, under the entity's matrix. Nothing when the entity's
    // bounding sphere misses the grid or its model has no collision model.
    static void MarkEntityCells(const CEntity* entity, CPedPathNode* cells, const CVector2D& origin);
};
