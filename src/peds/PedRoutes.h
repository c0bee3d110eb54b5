// CPedRoutes: the routes that scripts give peds to walk; and the placement checks of code that
// puts a ped somewhere.
#pragma once

#include <cstdint>

#include "core/Vector.h"

class CEntity;
class CVehicle;

class CPedRoutes
{
public:
    static constexpr int16_t kMaxPoints = 200;
    static constexpr int16_t kFreeRecord = -1;  // the route id of a free record

    // Marks every record free; level load. Shutdown does the same.
    static void Initialise();
    static void Shutdown();
    // The point goes into the first free record under the route id; a full table refuses
    // (traced).
    static void AddRoutePoint(int16_t routeId, float x, float y, float z);
    // The route's points leave the table: the records behind them move down in order and the
    // table's last records come free. A route added in two runs (another route's points between
    // them) leaves whole. A route without points changes nothing.
    static void RemoveRoute(int16_t routeId);
    // The index of the route's first record, or -1 when the route has no point (as for id -1,
    // the free records').
    static int16_t FindRouteStart(int16_t routeId);
    // The record's point and route id; an index outside 0..199 reads as a free record at the
    // origin.
    static CVector GetRoutePoint(int16_t index);
    static int16_t GetRouteId(int16_t index);

private:
    struct Point
    {
        int16_t routeId = kFreeRecord;
        float x = 0.0f, y = 0.0f, z = 0.0f;
    };
    static Point sPoints[kMaxPoints];
};

// No vehicle and no ped touches the circle of 0.75 about the point in x and y; the `ignored`
// entities (a group placed around its leader) do not count.
bool IsPointFreeForPed(const CVector& point, CEntity* const* ignored = nullptr, int32_t ignoredCount = 0);
// The first vehicle whose collision model touches a sphere of 0.25 about the point, or null.
CVehicle* FindVehicleAtPoint(const CVector& point);
// The height of the higher of the buildings (and dummies) found below `from` at (x, y) and at
// (x + 0.1, y + 0.1), at most `depth` down; -100.0 over nothing.
float GroundHeightBelowForPed(const CVector& from, float depth);
// The point at standing height (1.04) on the highest of the buildings found below it at (x, y)
// and at (x + 0.1, y + 0.1), from 1.0 above it to 100.0 below; unchanged over nothing.
void PutPointOnGroundForPed(CVector& point);
