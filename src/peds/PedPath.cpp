/*
 * Finds a short walking route over a local grid and hands it back as points. FindPath turns down
 * unusable pairs of points, resets its cells, has MarkBlockedCells and MarkEntityCells block those
 * under vehicles and objects, then walks the distance buckets that Relax fills. The helpers share
 * one cell array, where the distance tells both whether a cell was reached and which bucket list
 * holds it. Blocking must be complete before the search starts, because Relax tests a cell only at
 * the moment it is offered a distance.
 */
#include "peds/PedPath.h"

#include <cmath>

#include "core/Matrix.h"
#include "loading/ModelInfo.h"
#include "world/ColModel.h"
#include "world/Entity.h"
#include "world/PtrNode.h"
#include "world/World.h"

namespace {

constexpr float kCellsPerUnit = 1.4285714f;  // 1 / 0.7

struct Step
{
    int8_t di, dj;
    int8_t cost;
};

// The order in which a cell's neighbours are relaxed by the search.
constexpr Step kRelaxSteps[] = {
    {-1, 0, CPedPath::kSideCost}, {-1, -1, CPedPath::kDiagonalCost}, {-1, 1, CPedPath::kDiagonalCost},
    {1, 0, CPedPath::kSideCost},  {1, -1, CPedPath::kDiagonalCost},  {1, 1, CPedPath::kDiagonalCost},
    {0, -1, CPedPath::kSideCost}, {0, 1, CPedPath::kSideCost},
};

// The order in which the read-back looks for the next cell: the sides first, then the diagonals.
constexpr Step kReadBackSteps[] = {
    {-1, 0, CPedPath::kSideCost},     {1, 0, CPedPath::kSideCost},       {0, -1, CPedPath::kSideCost},
    {0, 1, CPedPath::kSideCost},      {-1, -1, CPedPath::kDiagonalCost}, {-1, 1, CPedPath::kDiagonalCost},
    {1, -1, CPedPath::kDiagonalCost}, {1, 1, CPedPath::kDiagonalCost},
};

bool IsFinitePoint(const CVector& point)
{
    return std::isfinite(point.x) && std::isfinite(point.y) && std::isfinite(point.z);
}

bool InsideGrid(int32_t i, int32_t j)
{
    // Each axis is tested by itself because a bad j would still give a valid index: (3, 40)
    // becomes 160, which is cell (4, 0) on the opposite edge.
    return i >= 0 && i < CPedPath::kGridCells && j >= 0 && j < CPedPath::kGridCells;
}

int32_t CellIndex(int32_t i, int32_t j)
{
    return i * CPedPath::kGridCells + j;
}

// The cell index of a coordinate, truncated; -1 for one the grid does not hold (only far out of
// the map can rounding take a point there).
int32_t CellOf(float coordinate, float origin)
{
    const float at = (coordinate - origin) * kCellsPerUnit;
    // Tested as a float before the cast, since truncation would turn -0.3 into cell 0. The negated
    // form also catches NaN.
    if (!(at >= 0.0f) || at >= float(CPedPath::kGridCells))
        return -1;
    return static_cast<int32_t>(at);
}

// The neighbour of `cell` one step on, or null outside the grid.
CPedPathNode* Neighbour(CPedPathNode* cells, const CPedPathNode* cell, const Step& step)
{
    const int32_t i = cell->i + step.di;
    const int32_t j = cell->j + step.dj;
    return InsideGrid(i, j) ? &cells[CellIndex(i, j)] : nullptr;
}

}  // namespace

bool CPedPath::FindPath(bool ignoreObstacles, const CVector& from, const CVector& to, CVector* points, int16_t* count,
                        int16_t maximum)
{
    if (count)
        *count = 0;
    // Without a buffer the search still runs and its result still tells whether a path exists,
    // with a count of 0.
    if (!points)
        maximum = 0;
    // This has to come before the separation test, where a comparison with NaN is false and would
    // let the point through.
    if (!IsFinitePoint(from) || !IsFinitePoint(to))
        return false;
    if (std::fabs(to.x - from.x) > kMaxSeparation || std::fabs(to.y - from.y) > kMaxSeparation ||
        std::fabs(to.z - from.z) > kMaxSeparation)
        return false;

    // With x from 10 to 20 the midpoint is 15 and the origin 1, so the start falls in cell 12 (9 /
    // 0.7 = 12.86).
    const CVector2D origin((from.x + to.x) * 0.5f - kHalfSpan, (from.y + to.y) * 0.5f - kHalfSpan);
    const float height = (from.z + to.z) * 0.5f;
    const int32_t startI = CellOf(from.x, origin.x);
    const int32_t startJ = CellOf(from.y, origin.y);
    const int32_t endI = CellOf(to.x, origin.x);
    const int32_t endJ = CellOf(to.y, origin.y);
    if (startI < 0 || startJ < 0 || endI < 0 || endJ < 0)
        return false;
    if (startI == endI && startJ == endJ)
        return false;

    CPedPathNode cells[kCellCount];
    for (int32_t i = 0; i < kGridCells; i++) {
        for (int32_t j = 0; j < kGridCells; j++) {
            CPedPathNode& cell = cells[CellIndex(i, j)];
            cell.blocked = 0;
            cell.i = static_cast<int8_t>(i);
            cell.j = static_cast<int8_t>(j);
            // The member default of 0 would make Relax refuse every cell, as no offer is below it.
            cell.distance = kNoDistance;
            cell.previous = cell.next = nullptr;
        }
    }

    if (!ignoreObstacles) {
        // A fresh mark is needed for each search, or entities marked by the last scan would be
        // skipped and block nothing.
        CWorld::AdvanceScanMark();
        const int32_t x0 = CWorld::ClampSectorIndex(CWorld::GetSectorIndexUnclamped(origin.x));
        const int32_t x1 = CWorld::ClampSectorIndex(CWorld::GetSectorIndexUnclamped(origin.x + kSpan));
        const int32_t y0 = CWorld::ClampSectorIndex(CWorld::GetSectorIndexUnclamped(origin.y));
        const int32_t y1 = CWorld::ClampSectorIndex(CWorld::GetSectorIndexUnclamped(origin.y + kSpan));
        for (int32_t y = y0; y <= y1; y++) {
            for (int32_t x = x0; x <= x1; x++) {
                const CWorldSector* sector = CWorld::GetSector(x, y);
                MarkBlockedCells(sector->lists[SECTOR_LIST_VEHICLES], cells, origin);
                MarkBlockedCells(sector->lists[SECTOR_LIST_VEHICLES_OVERLAP], cells, origin);
                MarkBlockedCells(sector->lists[SECTOR_LIST_OBJECTS], cells, origin);
                MarkBlockedCells(sector->lists[SECTOR_LIST_OBJECTS_OVERLAP], cells, origin);
            }
        }
    }

    // The search runs from the end towards the start.
    CPedPathNode* buckets[kBucketCount] = {};
    CPedPathNode* const start = &cells[CellIndex(startI, startJ)];
    CPedPathNode* const end = &cells[CellIndex(endI, endJ)];
    // The end gets its distance directly, not through Relax, so a path can lead to a blocked end
    // cell. A blocked start is never entered in a bucket, and the search then fails.
    end->distance = 0;
    buckets[0] = end;

    for (int32_t bucket = 0; bucket <= kLastBucket; bucket++) {
        // A cell relaxed from this bucket goes to a later one, so the list stays as it is.
        for (CPedPathNode* cell = buckets[bucket]; cell; cell = cell->next) {
            // When the start's turn comes its distance is final, since every step costs at least 5
            // and later buckets cannot improve it.
            if (cell != start) {
                for (const Step& step : kRelaxSteps) {
                    if (CPedPathNode* next = Neighbour(cells, cell, step))
                        Relax(next, bucket + step.cost, buckets);
                }
                continue;
            }
            // Read back from the start along falling distances.
            int16_t written = 0;
            const CPedPathNode* current = start;
            while (current != end && written < maximum) {
                const CPedPathNode* next = nullptr;
                for (const Step& step : kReadBackSteps) {
                    const CPedPathNode* candidate = Neighbour(cells, current, step);
                    // Unreached cells hold 32767 and so never match. Each match lowers the
                    // distance by 5 or more, so the walk ends after at most 82 points (414 / 5).
                    if (candidate && candidate->distance + step.cost == current->distance) {
                        next = candidate;
                        break;
                    }
                }
                if (!next)
                    break;  // not met on a path the search found; what was written stays
                // A point is the low corner of its cell, not the middle: origin 1 and index 13
                // give 10.1. All points share the mean height of the two ends.
                points[written++] =
                    CVector(origin.x + kCellSize * float(next->i), origin.y + kCellSize * float(next->j), height);
                current = next;
            }
            if (count)
                *count = written;
            return true;
        }
    }
    return false;
}

void CPedPath::Relax(CPedPathNode* cell, int32_t distance, CPedPathNode** buckets)
{
    // The upper bound protects the bucket array: a diagonal step from bucket 414 offers 421, past
    // the last index of 415.
    if (cell->blocked || distance >= cell->distance || distance < 0 || distance >= kBucketCount)
        return;
    // A cell without a distance is in no list and has nothing to unlink. A cell given 21 by a
    // diagonal step from bucket 14 moves to 20 when a side step from bucket 15 reaches it.
    if (cell->distance != kNoDistance) {
        if (cell->previous)
            cell->previous->next = cell->next;
        else
            buckets[cell->distance] = cell->next;
        if (cell->next)
            cell->next->previous = cell->previous;
    }
    cell->previous = nullptr;
    cell->next = buckets[distance];
    if (cell->next)
        cell->next->previous = cell;
    buckets[distance] = cell;
    // Stored last, because the unlinking above needs the old distance to find the bucket whose
    // head may change.
    cell->distance = static_cast<int16_t>(distance);
}

void CPedPath::MarkBlockedCells(const CPtrNodeList& list, CPedPathNode* cells, const CVector2D& origin)
{
    for (const CPtrNode* node = list.first; node; node = node->next) {
        CEntity* entity = node->entity;
        if (entity->visitMark == CWorld::sScanMark || !entity->flags.usesCollision)
            continue;
        entity->visitMark = CWorld::sScanMark;
        MarkEntityCells(entity, cells, origin);
    }
}

void CPedPath::MarkEntityCells(const CEntity* entity, CPedPathNode* cells, const CVector2D& origin)
{
    const CModelInfo* info = entity->GetModelInfo();
    const CColModel* col = info ? info->colModel : nullptr;
    if (!col)
        return;
    CVector centre;
    entity->GetSphereCentre(centre);
    const float radius = entity->GetSphereRadius();
    // A cheap rejection before the 1600 cells are tested: with the origin at 1, a centre at x -2
    // and radius 2.5 reaches only 0.5 and misses.
    if (centre.x + radius < origin.x || centre.y + radius < origin.y || origin.x + kSpan < centre.x - radius ||
        origin.y + kSpan < centre.y - radius)
        return;

    const float halfWidth = col->boundingBox.max.x + kBoxMargin;
    const float frontLimit = col->boundingBox.max.y + kBoxMargin;
    const float backLimit = col->boundingBox.min.y - kBoxMargin;
    const CMatrix& matrix = entity->matrix;
    const CVector& position = matrix.GetPosition();
    const CVector& right = matrix.GetRight();
    const CVector& forward = matrix.GetForward();
    for (CPedPathNode* cell = cells; cell != cells + kCellCount; cell++) {
        if (cell->blocked)
            continue;
        const float px = origin.x + kCellSize * float(cell->i) - position.x;
        const float py = origin.y + kCellSize * float(cell->j) - position.y;
        // The dot products turn the world offset into the entity's own axes, so a turned vehicle
        // is tested against its turned box. Heights take no part.
        const float lx = px * right.x + py * right.y;
        const float ly = px * forward.x + py * forward.y;
        // With box limits of 1.0 in x and -2.4 to 2.5 in y, a cell at (-1.2, 2.0) is blocked,
        // while one at exactly 1.3 in x stays free.
        if (std::fabs(lx) < halfWidth && backLimit < ly && ly < frontLimit)
            cell->blocked = 1;
    }
}
