/*
 * Keeps the followed vehicle's pointer watched, and turns a link, a direction and a lane into a
 * road point: LanePosition orients the link, then steps LaneOffset to its right.
 */
#include "vehicles/AutoDriver.h"

#include "vehicles/PathGraph.h"
#include "vehicles/Vehicle.h"

void CAutoDriver::SetTarget(CVehicle* target)
{
    m_pTarget = target;
    if (target)
        target->WatchPointer(reinterpret_cast<CEntity**>(&m_pTarget));
}

int8_t CAutoDriver::LanesInDirection(const CRoadLink& link, int8_t direction)
{
    return direction > 0 ? link.lanesA : link.lanesB;
}

float CAutoDriver::LaneOffset(const CRoadLink& link, int8_t lane)
{
    float base = 0.5f;
    if (link.lanesA == 0)
        base = 0.5f - 0.5f * float(link.lanesB);
    else if (link.lanesB == 0)
        base = 0.5f - 0.5f * float(link.lanesA);
    // A one-way link of two lanes has base -0.5, so lanes 0 and 1 lie at -2.5 and 2.5.
    return (float(lane) + base) * kLaneWidth;
}

CVector2D CAutoDriver::LanePosition(const CRoadLink& link, int8_t direction, int8_t lane)
{
    const float dx = link.directionX * float(direction);
    const float dy = link.directionY * float(direction);
    const float offset = LaneOffset(link, lane);
    return CVector2D(link.x + dy * offset, link.y - dx * offset);
}
