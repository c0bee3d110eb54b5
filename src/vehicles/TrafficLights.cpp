#include "vehicles/TrafficLights.h"

#include "core/Timer.h"
#include "vehicles/PathGraph.h"
#include "vehicles/Vehicle.h"

namespace {

// The road-link record, or null for an index outside the graph's records.
const CRoadLink* RoadLink(int32_t index)
{
    return index >= 0 && index < CPathGraph::sNumRoadLinks ? &CPathGraph::sRoadLinks[index] : nullptr;
}

// One (link, node, direction) triple of the car's driving state says stop.
bool StopsAt(const CVehicle* vehicle, int32_t linkIndex, int32_t node, int8_t direction, bool anyPhase, float window,
             bool previous)
{
    const CRoadLink* link = RoadLink(linkIndex);
    if (!link || link->trafficLight == 0)
        return false;
    const uint8_t light = link->trafficLight;
    const bool notJunctionEnd = (light & CRoadLink::kLightNotJunctionEnd) != 0;
    if (notJunctionEnd == (link->node == node))
        return false;
    const int32_t kind = light & CRoadLink::kLightKindMask;
    const bool stops = anyPhase || (kind == 1 && CTrafficLights::GetCarPhase1() != CTrafficLights::kGreen) ||
                       (kind == 2 && CTrafficLights::GetCarPhase2() != CTrafficLights::kGreen);
    if (!stops)
        return false;
    const CVector& at = vehicle->matrix.position;
    const float f = (at.x - link->x) * link->directionX + (at.y - link->y) * link->directionY;
    if (direction == -1)
        return previous ? (f >= 0.0f && f < window) : (f > 0.0f && f < window);
    return f > -window && f < 0.0f;
}

}  // namespace

// Nothing is marked yet: no road link has a light.
void CTrafficLights::MarkLightNodes()
{}

void CTrafficLights::DisplayLight(CEntity*)
{}

int32_t CTrafficLights::GetCarPhase1()
{
    const uint32_t t = CTimer::timeInMilliseconds & 0x3fff;
    if (t < 5000)
        return kGreen;
    return t < 6000 ? kAmber : kRed;
}

int32_t CTrafficLights::GetCarPhase2()
{
    const uint32_t t = CTimer::timeInMilliseconds & 0x3fff;
    if (t < 6000)
        return kRed;
    if (t < 11000)
        return kGreen;
    return t < 12000 ? kAmber : kRed;
}

bool CTrafficLights::ShouldCarStopForLight(const CVehicle* vehicle, bool anyPhase)
{
    const CAutoDriver& driver = vehicle->m_autoDriver;
    if (StopsAt(vehicle, driver.m_nAheadLink, driver.m_nAheadNode, driver.m_nAheadLinkDir, anyPhase, 8.0f, false))
        return true;
    if (StopsAt(vehicle, driver.m_nOnLink, driver.m_nAtNode, driver.m_nOnLinkDir, anyPhase, 8.0f, false))
        return true;
    return vehicle->status == STATUS_PHYSICS &&
           StopsAt(vehicle, driver.m_nFromLink, driver.m_nFromNode, driver.m_nFromLinkDir, anyPhase, 6.0f, true);
}

bool CTrafficLights::ShouldCarStopForBridge(const CVehicle* vehicle)
{
    const CAutoDriver& driver = vehicle->m_autoDriver;
    const CRoadLink* ahead = RoadLink(driver.m_nAheadLink);
    const CRoadLink* on = RoadLink(driver.m_nOnLink);
    return ahead && on && (ahead->switchFlags & CRoadLink::kRoadSwitchedOff) &&
           !(on->switchFlags & CRoadLink::kRoadSwitchedOff);
}
