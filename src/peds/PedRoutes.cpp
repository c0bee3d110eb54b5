/*
 * Keeps the points of all ped routes in one fixed table, where a point's place in its route is
 * simply its order in the table. New points take the first free record and removal closes the gap,
 * so used records stay packed at the front, and an index from FindRouteStart holds only until the
 * next removal. A route can be walked by reading on from that index while GetRouteId still gives
 * its id. The free functions at the end do not touch the table; they ask the world about clear
 * spots and ground height.
 */
#include "peds/PedRoutes.h"

#include <algorithm>

#include "core/Debug.h"
#include "core/Vector.h"
#include "vehicles/Vehicle.h"
#include "world/CollisionPrimitives.h"
#include "world/World.h"

CPedRoutes::Point CPedRoutes::sPoints[kMaxPoints];

void CPedRoutes::Initialise()
{
    for (Point& point : sPoints)
        point = Point();
}

void CPedRoutes::Shutdown()
{
    Initialise();
}

void CPedRoutes::AddRoutePoint(int16_t routeId, float x, float y, float z)
{
    for (Point& point : sPoints) {
        if (point.routeId == kFreeRecord) {
            point = Point{routeId, x, y, z};
            return;
        }
    }
    ReportError("Route table full, AddRoutePoint, PedRoutes");
}

void CPedRoutes::RemoveRoute(int16_t routeId)
{
    // A route's points lie in one run unless points of another route were added between its own;
    // each run is taken out in turn until none is left.
    for (int16_t first = FindRouteStart(routeId); first >= 0; first = FindRouteStart(routeId)) {
        int16_t after = first;
        while (after < kMaxPoints && sPoints[after].routeId == routeId)
            after++;
        // For a run in records 5 to 7, first is 5, after is 8 and removed is 3: record 8 moves to
        // 5, 199 moves to 196, and 197 to 199 come free. Copying upwards reads each record before
        // it is overwritten.
        const int16_t removed = static_cast<int16_t>(after - first);
        for (int16_t i = after; i < kMaxPoints; i++)
            sPoints[i - removed] = sPoints[i];
        for (int16_t i = static_cast<int16_t>(kMaxPoints - removed); i < kMaxPoints; i++)
            sPoints[i] = Point();
    }
}

int16_t CPedRoutes::FindRouteStart(int16_t routeId)
{
    if (routeId == kFreeRecord)
        return -1;  // the free records are no route
    for (int16_t i = 0; i < kMaxPoints; i++) {
        if (sPoints[i].routeId == routeId)
            return i;
    }
    return -1;
}

CVector CPedRoutes::GetRoutePoint(int16_t index)
{
    if (index < 0 || index >= kMaxPoints)
        return CVector();
    return CVector(sPoints[index].x, sPoints[index].y, sPoints[index].z);
}

int16_t CPedRoutes::GetRouteId(int16_t index)
{
    return index >= 0 && index < kMaxPoints ? sPoints[index].routeId : kFreeRecord;
}

bool IsPointFreeForPed(const CVector& point, CEntity* const* ignored, int32_t ignoredCount)
{
    constexpr float kRadius = 0.75f;
    constexpr int16_t kMaxGathered = 16;
    CEntity* touching[kMaxGathered];
    int16_t count = 0;
    CWorld::GatherTouchingSphere(point, kRadius, true, count, kMaxGathered, touching, false, true, true, false, false);
    for (int16_t i = 0; i < count; i++) {
        bool mine = false;
        for (int32_t k = 0; k < ignoredCount && !mine; k++)
            mine = ignored[k] == touching[i];
        if (!mine)
            return false;
    }
    return true;
}

CVehicle* FindVehicleAtPoint(const CVector& point)
{
    constexpr float kRadius = 0.25f;
    CEntity* found = CWorld::FirstEntityTouchingSphere(point.x, point.y, point.z, kRadius, nullptr, false, true, false,
                                                       false, false, false);
    return static_cast<CVehicle*>(found);
}

float GroundHeightBelowForPed(const CVector& from, float depth)
{
    float height = -100.0f;
    // The second cast, slightly aside, can still find ground where the first slips through a gap.
    for (const float step : {0.0f, 0.1f}) {
        const CVector start(from.x + step, from.y + step, from.z);
        CCollisionPoint hit;
        CEntity* entity = nullptr;
        if (CWorld::CastDown(start, from.z - depth, hit, entity, true, false, false, false, true, false, nullptr))
            height = std::max(height, hit.point.z);
    }
    return height;
}

void PutPointOnGroundForPed(CVector& point)
{
    // Starting 1.0 higher finds ground that the point has sunk into: at 10.0 with ground at 10.5
    // it is lifted to 11.54. The test against -99.0 tells the -100.0 for nothing found from a real
    // height.
    const float height = GroundHeightBelowForPed(CVector(point.x, point.y, point.z + 1.0f), 101.0f);
    if (height > -99.0f)
        point.z = height + 1.04f;
}
