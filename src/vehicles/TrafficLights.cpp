/*
 * Ties traffic lights to the road graph and draws them. Marking must run once the graph is built:
 * it writes each light's kind and a junction-end bit into nearby road-link records and sets a flag
 * on nearby crossings. The stop test for a car later reads only those records, never the light
 * entities, and compares the kind with the current phase. Phases are computed from game time on
 * demand, so drawing, cars and the walk signal agree without shared state.
 */
#include "vehicles/TrafficLights.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/Clock.h"
#include "core/Debug.h"
#include "core/General.h"
#include "core/Matrix.h"
#include "core/Timer.h"
#include "loading/2dEffect.h"
#include "loading/ModelInfo.h"
#include "loading/WellKnownModels.h"
#include "render/Coronas.h"
#include "render/EffectId.h"
#include "render/PointLights.h"
#include "render/Shadows.h"
#include "render/SpecialEffects.h"
#include "render/TimeCycle.h"
#include "render/Weather.h"
#include "vehicles/PathGraph.h"
#include "vehicles/Traffic.h"
#include "vehicles/Vehicle.h"
#include "world/Entity.h"
#include "world/PtrNode.h"
#include "world/World.h"

namespace {

constexpr float kRadiansToDegrees = 180.0f / 3.14159265f;
// The reach of a light over the road: beside it to its left, up to 15 units, and 3 along it.
constexpr float kRoadReachSide = 15.0f;
constexpr float kRoadReachAlong = 3.0f;
constexpr float kRoadReachHeight = 15.0f;
// The crossings near a light: ped nodes within 50 (|dx| + |dy|) are looked at, crossings with an
// end within 15 are marked.
constexpr float kCrossingSearch = 50.0f;
constexpr float kCrossingReach = 15.0f;
// A cosine: the up axis may lean about 16 degrees from vertical before the light goes dark.
constexpr float kUprightZ = 0.96f;
constexpr float kFogShare = 0.05f;

// The light models' lamps draw nothing once a model short of lamps was told of, until the next
// marking (the level load).
bool gToldOfShortModel = false;

struct LightColour
{
    uint8_t red, green, blue;
};
// Indexed by phase, so the order must stay kGreen 0, kAmber 1, kRed 2.
constexpr LightColour kPhaseColours[3] = {{0, 255, 0}, {255, 128, 0}, {255, 0, 0}};

bool IsTrafficLight(const CEntity* entity)
{
    const int32_t model = CWellKnownModels::Get(WKM_TRAFFICLIGHT1);
    return model >= 0 && entity->modelIndex == model;
}

// The car node at the junction end of road-link record k: of the first and the last car node
// with a link over it, the last unless the first has more links. -1 when no link uses it.
int32_t JunctionEnd(int32_t record)
{
    // Scans all car nodes, and the break counts a node once even if several of its links use the
    // record.
    int32_t first = -1, last = -1;
    for (int32_t n = 0; n < CPathGraph::sNumCarNodes; n++) {
        const CPathNode& node = CPathGraph::sNodes[n];
        for (int32_t l = node.firstLink; l < node.firstLink + node.linkCount; l++) {
            if (l >= 0 && l < CPathGraph::kMaxLinks && CPathGraph::sLinkRoadLinks[l] == record) {
                if (first < 0)
                    first = n;
                last = n;
                break;
            }
        }
    }
    if (first < 0)
        return -1;
    // With ends 12 (four links) and 30 (two links) the answer is 12; with equal counts it is 30,
    // the later one.
    return CPathGraph::sNodes[first].linkCount > CPathGraph::sNodes[last].linkCount ? first : last;
}

void MarkRoads(const CEntity* light)
{
    const CVector& p = light->matrix.position;
    const CVector& f = light->matrix.forward;
    const CVector& r = light->matrix.right;
    const int32_t kind = CTrafficLights::GetLightKind(light);
    for (int32_t k = 0; k < CPathGraph::sNumRoadLinks; k++) {
        CRoadLink& record = CPathGraph::sRoadLinks[k];
        const float dx = record.x - p.x;
        const float dy = record.y - p.y;
        // The offset is split along the light's own axes: a along forward, b along right, so a
        // negative b lies to its left. For a light facing +y with right +x, a record at (-10, 2)
        // from it gives a = 2 and b = -10 and is taken; one at (10, 2) gives b = 10 and is
        // skipped.
        const float a = dx * f.x + dy * f.y;
        const float b = dx * r.x + dy * r.y;
        if (!(b < 0.0f && b > -kRoadReachSide && std::fabs(a) < kRoadReachAlong))
            continue;
        // The index is checked before the node is read. Its height then keeps a light from
        // claiming a road far above or below it.
        if (record.node < 0 || record.node >= CPathGraph::sNumNodes ||
            !(std::fabs(CPathGraph::sNodes[record.node].position.z - p.z) < kRoadReachHeight))
            continue;
        const int32_t end = JunctionEnd(k);
        if (end < 0)
            continue;  // a record that no road uses has no end to stop at
        // A plain assignment, so where two lights reach one record the later one wins and any bit
        // left by the earlier is cleared before the junction-end test sets it again.
        record.trafficLight = static_cast<uint8_t>(kind);
        if (record.node != end)
            record.trafficLight |= CRoadLink::kLightNotJunctionEnd;
    }
}

// Height is ignored, and diagonals count for more than their straight length: an offset of (9, 9)
// gives 18, outside a reach of 15, though the straight distance is about 12.7.
float GroundDistance(const CVector& a, const CVector& b)
{
    return std::fabs(a.x - b.x) + std::fabs(a.y - b.y);
}

void MarkCrossings(const CEntity* light)
{
    const CVector& p = light->matrix.position;
    // Pedestrian nodes follow the car nodes in the same array, so the scan starts where those end.
    for (int32_t n = CPathGraph::sNumCarNodes; n < CPathGraph::sNumNodes; n++) {
        const CPathNode& node = CPathGraph::sNodes[n];
        // Wider than the marking reach so that the far end of a crossing is visited too: with one
        // end within 15, a crossing up to 35 long has its other end within 50, and the entries of
        // both ends get marked.
        if (!(GroundDistance(node.position, p) < kCrossingSearch))
            continue;
        for (int32_t l = node.firstLink; l < node.firstLink + node.linkCount; l++) {
            if (l < 0 || l >= CPathGraph::kMaxLinks || !(CPathGraph::sLinkFlags[l] & CPathGraph::kLinkCrossing))
                continue;
            const int32_t other = CPathGraph::sLinkTargets[l];
            const bool near = GroundDistance(node.position, p) < kCrossingReach ||
                              (other >= 0 && other < CPathGraph::sNumNodes &&
                               GroundDistance(CPathGraph::sNodes[other].position, p) < kCrossingReach);
            if (near)
                CPathGraph::sLinkFlags[l] |= CPathGraph::kLinkCrossingLights;
        }
    }
}

uint8_t Scaled(uint8_t value, float factor)
{
    // Clamped before the cast, because converting a float outside the byte's range is undefined.
    // 255 * 1.5 gives 255, 128 * 1.5 gives 192.
    return static_cast<uint8_t>(std::clamp(value * factor, 0.0f, 255.0f));
}

// The pedestrians' signal: the red hand above, the white walker below it.
void RegisterWalkSignal(const CMatrix& m)
{
    constexpr float kX = 2.7f, kY0 = 0.706f, kY1 = 1.256f;
    // Corners run along the z1 edge first, then the z0 edge. The uv array holds one u, v pair per
    // corner in that same order, so the two must be changed together.
    const auto quad = [&](float z0, float z1, const float (&uv)[8], uint8_t red, uint8_t green, uint8_t blue) {
        const CVector corners[4] = {m * CVector(kX, kY0, z1), m * CVector(kX, kY1, z1), m * CVector(kX, kY0, z0),
                                    m * CVector(kX, kY1, z0)};
        const float u[4] = {uv[0], uv[2], uv[4], uv[6]};
        const float v[4] = {uv[1], uv[3], uv[5], uv[7]};
        CSpecialEffects::RegisterQuad(corners, u, v, 1, red, green, blue, 60.0f);
    };
    // Amber shows the walker only while bit 0x100 of the time is set, 256 ms off and 256 ms on.
    // Over its last 1000 ms of the cycle that makes two flashes.
    const int32_t phase = CTrafficLights::GetPedestrianPhase();
    if (phase == CTrafficLights::kRed) {
        constexpr float kUv[8] = {1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, 1.0f};
        quad(-0.4017f, -0.127f, kUv, 255, 0, 0);
    } else if (phase == CTrafficLights::kGreen || (CTimer::timeInMilliseconds & 0x100) != 0) {
        // This quad is 0.1373 high, half of the hand's 0.2747, and takes half the v range, which
        // keeps the texture at the same scale.
        constexpr float kUv[8] = {1.0f, 0.5f, 0.0f, 0.5f, 1.0f, 1.0f, 0.0f, 1.0f};
        quad(-0.539f, -0.4017f, kUv, 255, 255, 255);
    }
}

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
    // Only the junction end counts. With the bit clear the record's stored node is that end, so
    // the car's node must equal it; with the bit set the stored node is the other end, so the
    // car's node must differ.
    if (notJunctionEnd == (link->node == node))
        return false;
    const int32_t kind = light & CRoadLink::kLightKindMask;
    const bool stops = anyPhase || (kind == 1 && CTrafficLights::GetCarPhase1() != CTrafficLights::kGreen) ||
                       (kind == 2 && CTrafficLights::GetCarPhase2() != CTrafficLights::kGreen);
    if (!stops)
        return false;
    const CVector& at = vehicle->matrix.position;
    // Signed distance past the link's point along its stored direction. A car going that way
    // approaches from negative values, one with direction -1 from positive ones. With a window of
    // 8, direction 1 and f = -5 stops; f = 2 is already past and drives on.
    const float f = (at.x - link->x) * link->directionX + (at.y - link->y) * link->directionY;
    if (direction == -1)
        return previous ? (f >= 0.0f && f < window) : (f > 0.0f && f < window);
    return f > -window && f < 0.0f;
}

}  // namespace

void CTrafficLights::MarkLightNodes()
{
    gToldOfShortModel = false;
    if (CWellKnownModels::Get(WKM_TRAFFICLIGHT1) < 0)
        return;
    // Marking a light again yields the same values, so a light listed in more than one sector does
    // no harm.
    for (const CWorldSector& sector : CWorld::sSectors) {
        for (const CPtrNode* node = sector.lists[SECTOR_LIST_DUMMIES].first; node; node = node->next) {
            const CEntity* light = node->entity;
            if (!light || !IsTrafficLight(light))
                continue;
            MarkRoads(light);
            MarkCrossings(light);
        }
    }
}

int32_t CTrafficLights::GetLightKind(const CEntity* light)
{
    const float h = ArcTangentXY(light->matrix.forward.x, light->matrix.forward.y) * kRadiansToDegrees;
    // The two bands lie 180 degrees apart, so lights facing opposite ways share a kind: 90 and 270
    // give 1, 180 and 360 give 2. The bounds are exclusive, so exactly 60 gives 2.
    return (h > 60.0f && h < 150.0f) || (h > 240.0f && h < 330.0f) ? 1 : 2;
}

void CTrafficLights::DisplayLight(CEntity* light)
{
    const CMatrix& m = light->matrix;
    if (m.up.z < kUprightZ || light->flags.isDamaged)
        return;
    const CModelInfo* info = light->GetModelInfo();
    // Effects 0 to 5 are read below, so a shorter model must leave here. The walk signal is
    // skipped with the lamps.
    if (!info || info->num2dEffects < kLampEffects) {
        if (!gToldOfShortModel)
            TraceMessage("DisplayLight: traffic-light model %d has %d lamps of %d, none drawn\n", light->modelIndex,
                         info ? int32_t(info->num2dEffects) : 0, kLampEffects);
        gToldOfShortModel = true;
        return;
    }
    const int32_t phase = GetLightKind(light) == 1 ? GetCarPhase1() : GetCarPhase2();
    const LightColour colour = kPhaseColours[phase];

    // The lit lamp: green lowest, red highest, on the lamps' front and back faces.
    const float x0 = info->Get2dEffect(0)->position.x;
    // The extremes over all six lamps give the two faces (y) and the lowest and highest lamp (z),
    // whatever order the model lists them in.
    float yMin = info->Get2dEffect(0)->position.y, yMax = yMin;
    float zMin = info->Get2dEffect(0)->position.z, zMax = zMin;
    for (int32_t i = 1; i < kLampEffects; i++) {
        const CVector& at = info->Get2dEffect(i)->position;
        yMin = std::min(yMin, at.y);
        yMax = std::max(yMax, at.y);
        zMin = std::min(zMin, at.z);
        zMax = std::max(zMax, at.z);
    }
    // Amber has no lamp looked up: it sits midway, so extremes of 3 and 4 put it at 3.5.
    const float height = phase == kGreen ? zMin : phase == kAmber ? (zMin + zMax) * 0.5f : zMax;
    const CVector front = m * CVector(x0, yMax, height);
    const CVector back = m * CVector(x0, yMin, height);

    if (CClock::gameHours > 19 || CClock::gameHours < 6 || CWeather::fogAmount > kFogShare)
        CPointLights::Add(POINTLIGHT_POINT, front.x, front.y, front.z, 0.0f, 0.0f, 0.0f, 8.0f, colour.red / 256.0f,
                          colour.green / 256.0f, colour.blue / 256.0f, POINTLIGHT_FOG_IN_FOG, 1);

    // The light pool takes the round "headlight" texture of the particle dictionary.
    const float glow = CTimeCycle::trafficLightGlow * 0.125f;
    CShadows::StoreStaticShadow(EffectIdOf(light), SHADOWTYPE_ADDITIVE, CShadows::headlightTexture, front, 8.0f, 0.0f,
                                0.0f, -8.0f, 128, Scaled(colour.red, glow), Scaled(colour.green, glow),
                                Scaled(colour.blue, glow), 12.0f, 1.0f, 40.0f, false, 0.0f);

    const CVector camera = CTraffic::GetLinks().CameraForward();
    // A negative product means the camera looks against the light's forward axis and so sees its
    // front; the corona goes on the face seen.
    const bool facing = camera.x * m.forward.x + camera.y * m.forward.y + camera.z * m.forward.z < 0.0f;
    const float brightness = 0.7f * CTimeCycle::lightBrightness;
    // Phase plus 0 or 3 gives six distinct ids for a light: red from the front is 2, red from
    // behind is 5.
    CCoronas::Register(EffectIdOf(light, uintptr_t(phase) + (facing ? 0 : 3)), Scaled(colour.red, brightness),
                       Scaled(colour.green, brightness), Scaled(colour.blue, brightness), 255, facing ? front : back,
                       1.75f * CTimeCycle::lightCoronaSize, 50.0f, 0, 0, 1, 0, 0, 0.0f);

    const CVector none;
    CSpecialEffects::RegisterLight(front, m.up, m.right, none, phase + 1, colour.red, colour.green, colour.blue);
    CSpecialEffects::RegisterLight(front, m.up, -m.right, none, phase + 1, colour.red, colour.green, colour.blue);

    RegisterWalkSignal(m);
}

int32_t CTrafficLights::GetPedestrianPhase()
{
    // The mask keeps 0 to 16383. As 16384 divides 2^32, the cycle runs on without a jump when the
    // millisecond counter wraps.
    const uint32_t t = CTimer::timeInMilliseconds & 0x3fff;
    // Walkers wait until 12000, when kind 2 turns red; kind 1 has been red since 6000. Both stay
    // red until the cycle restarts, so changing one phase function means checking the other two.
    if (t < 12000)
        return kRed;
    return t < 15384 ? kGreen : kAmber;
}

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
    // Red until 6000, the moment kind 1 leaves amber, so the two directions are never both open.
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
    // The previous link matters because a physics car can still be short of its point after the
    // step to the next links.
    return vehicle->status == STATUS_PHYSICS &&
           StopsAt(vehicle, driver.m_nFromLink, driver.m_nFromNode, driver.m_nFromLinkDir, anyPhase, 6.0f, true);
}

bool CTrafficLights::ShouldCarStopForBridge(const CVehicle* vehicle)
{
    const CAutoDriver& driver = vehicle->m_autoDriver;
    const CRoadLink* ahead = RoadLink(driver.m_nAheadLink);
    const CRoadLink* on = RoadLink(driver.m_nOnLink);
    // Both links must exist, and a car already on a switched-off link is not held, so it can drive
    // off it.
    return ahead && on && (ahead->switchFlags & CRoadLink::kRoadSwitchedOff) &&
           !(on->switchFlags & CRoadLink::kRoadSwitchedOff);
}
