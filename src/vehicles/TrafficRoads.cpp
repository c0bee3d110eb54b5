// CTraffic's stepping along the car roads: the choice of the next node when a car has finished its
// curve (at random, towards a goal, along a route), the lane it takes, the timing of the curve for
// cars moved without physics, the curve itself, and putting a car onto the graph.
#include <algorithm>
#include <cmath>

#include "core/General.h"
#include "core/Random.h"
#include "core/Timer.h"
#include "peds/PlayerState.h"
#include "vehicles/PathGraph.h"
#include "vehicles/Traffic.h"
#include "vehicles/Vehicle.h"
#include "vehicles/VehicleAI.h"
#include "world/Building.h"
#include "world/Treadable.h"

namespace {

constexpr int32_t kRandomPicks = 14;             // of the cruise step's first pass
constexpr float kCruiseLaneChangeSqr = 196.0f;   // 14 units between the nodes
constexpr float kRouteLaneChangeSqr = 49.0f;     // 7 units between the links' middles
constexpr float kSharpTurn = 0.77f;              // the sine that makes a turn left or right
constexpr int32_t kMinCurveDuration = 10;        // ms
constexpr float kMinRailSpeed = 0.01f;
constexpr float kAnyDistance = 999999.0f;
constexpr int32_t kJumpPicks = 16;               // random picks of SetUpLinksAfterJump's current link

// Turn-mask bits (as TurnKind answers).
constexpr uint8_t kTurnStraight = 1;
constexpr uint8_t kTurnRight = 2;
constexpr uint8_t kTurnLeft = 4;

const CRoadLink kNoRoadLink{};

bool IsCarNode(int32_t node)
{
    return node >= 0 && node < CPathGraph::sNumCarNodes;
}

// The record of the road link; an index outside the graph's records reads as an empty record.
const CRoadLink& RoadLink(int32_t index)
{
    return index >= 0 && index < CPathGraph::sNumRoadLinks ? CPathGraph::sRoadLinks[index] : kNoRoadLink;
}

const CPathNode& Node(int32_t node)
{
    return CPathGraph::sNodes[node];
}

int32_t NodeIndex(const CPathNode* node)
{
    return int32_t(node - CPathGraph::sNodes);
}

// The link entries of a car node, kept inside the link arrays.
int32_t FirstEntry(int32_t node)
{
    return std::clamp<int32_t>(Node(node).firstLink, 0, CPathGraph::kMaxLinks);
}
int32_t EntryCount(int32_t node)
{
    return std::clamp<int32_t>(Node(node).linkCount, 0, CPathGraph::kMaxLinks - FirstEntry(node));
}

// The road link of the entry of `from` that leads to `to`, or -1.
int32_t RoadLinkBetween(int32_t from, int32_t to)
{
    const int32_t first = FirstEntry(from);
    const int32_t count = EntryCount(from);
    for (int32_t e = first; e < first + count; e++) {
        if (CPathGraph::sLinkTargets[e] == to)
            return CPathGraph::sLinkRoadLinks[e];
    }
    return -1;
}

// Lanes for the step from A to B over the link. Rule S: the first count when the link's stored
// node is B, else the second.
int8_t LanesByStoredNode(const CRoadLink& link, int32_t nodeB)
{
    return link.node == nodeB ? link.lanesA : link.lanesB;
}
// Rule I: from the lower-numbered node the second count for the cruise step and the first for the
// goal and route steps; from the higher-numbered node the other one.
int8_t LanesByIndexOrder(const CRoadLink& link, int32_t nodeA, int32_t nodeB, bool cruise)
{
    const bool second = (nodeA < nodeB) == cruise;
    return second ? link.lanesB : link.lanesA;
}

CVector2D TravelDirection(const CRoadLink& link, int8_t direction)
{
    return CVector2D(link.directionX * float(direction), link.directionY * float(direction));
}

// The curve's duration at the rail speed, without the minimum.
int32_t RawCurveDuration(const CAutoDriver& driver)
{
    CVector2D p0, p1, d0, d1;
    CTraffic::GetCurve(driver, p0, p1, d0, d1);
    const float rail = std::max(driver.m_fRailSpeed, kMinRailSpeed);
    return static_cast<int32_t>(1000.0f / rail * CTraffic::CurveLength(p0, p1, d0, d1));
}

// What every step does first: the old next node C becomes the current node, and everything moves
// up by one; the car keeps its progress in time.
void Shift(CAutoDriver& driver)
{
    driver.m_nFromNode = driver.m_nAtNode;
    driver.m_nAtNode = driver.m_nAheadNode;
    driver.m_nCurveStartTime += static_cast<uint32_t>(driver.m_nCurveDuration);
    driver.m_nFromLink = driver.m_nOnLink;
    driver.m_nOnLink = driver.m_nAheadLink;
    driver.m_nFromLinkDir = driver.m_nOnLinkDir;
    driver.m_nOnLinkDir = driver.m_nAheadLinkDir;
    driver.m_nOnLane = driver.m_nAheadLane;
}

// What every step does last, with the next node N chosen: the next link, direction and lane (the
// lane count by rule I; a lane change only when the step allows one), and the curve's duration.
void SetAhead(CAutoDriver& driver, int32_t next, bool cruise, bool mayChangeLane)
{
    const int32_t current = driver.m_nAtNode;
    driver.m_nAheadNode = next;
    const int32_t link = RoadLinkBetween(current, next);
    // A node without a link to N (turning round at a node without links) keeps the link it came by.
    driver.m_nAheadLink = link >= 0 ? link : driver.m_nOnLink;
    driver.m_nAheadLinkDir = CAutoDriver::LinkDirection(current, next);

    const int8_t lanes = LanesByIndexOrder(RoadLink(driver.m_nAheadLink), current, next, cruise);
    int32_t lane = driver.m_nOnLane;
    if (lanes >= 0) {
        if (mayChangeLane && (GetRandomNumber() & 0x600) == 0)
            lane += GetRandomNumber() < 0x3fff ? 1 : -1;
        lane = std::max(std::min(lane, lanes - 1), 0);
    }
    if (driver.m_nAiFlags & CAutoDriver::kKeepToLaneZero)
        lane = 0;
    driver.m_nAheadLane = static_cast<int8_t>(lane);

    driver.m_nCurveDuration = std::max(RawCurveDuration(driver), kMinCurveDuration);
}

// The switched-off tests of a candidate N for a car coming from P.
bool PassesSwitchedOff(const CAutoDriver& driver, int32_t from, int32_t candidate)
{
    const uint8_t p = Node(from).flags;
    const uint8_t n = Node(candidate).flags;
    if ((n & CPathNode::kSwitchedOff) && !(p & CPathNode::kSwitchedOff))
        return false;
    if ((driver.m_nAiFlags & CAutoDriver::kAvoidClosedNodes) && (n & CPathNode::kStartOff) &&
        !(p & CPathNode::kStartOff))
        return false;
    return true;
}

// The travel from C to N by the entry carries traffic (rule S).
bool HasLanes(int32_t entry, int32_t candidate)
{
    return LanesByStoredNode(RoadLink(CPathGraph::sLinkRoadLinks[entry]), candidate) != 0;
}

}  // namespace

// ---- the curves -----------------------------------------------------------------------------------

float CTraffic::CurveLength(const CVector2D& p0, const CVector2D& p1, const CVector2D& d0, const CVector2D& d1)
{
    const float c = DotProduct2D(d0, d1);
    const float s = (p1 - p0).Magnitude();
    if (c > 0.9f)
        return s + std::fabs((d0.y * p0.x - d0.x * p0.y) - (d0.y * p1.x - d0.x * p1.y));
    return s * (1.0f + (1.0f - c) * 0.2f);
}

void CTraffic::CurvePoint(const CVector2D& p0, const CVector2D& p1, const CVector2D& d0, const CVector2D& d1, float t,
                          int32_t duration, CVector& point, CVector& velocity)
{
    t = std::clamp(t, 0.0f, 1.0f);
    const float length = CurveLength(p0, p1, d0, d1);
    const CVector2D a = length * d0;
    const CVector2D b = length * d1;
    const float w = 0.5f - 0.5f * std::cos(3.1415f * t);
    const CVector2D start = p0 + t * a;
    const CVector2D end = p1 - (1.0f - t) * b;
    const CVector2D at = (1.0f - w) * start + w * end;
    point = CVector(at.x, at.y, 0.0f);
    // A duration below 1 ms divides as 1 ms.
    const float seconds = float(std::max(duration, 1)) * 0.001f;
    const CVector2D v = (1.0f - w) * a + w * b;
    velocity = CVector(v.x / seconds, v.y / seconds, 0.0f);
}

void CTraffic::GetCurve(const CAutoDriver& driver, CVector2D& p0, CVector2D& p1, CVector2D& d0, CVector2D& d1)
{
    const CRoadLink& on = RoadLink(driver.m_nOnLink);
    const CRoadLink& ahead = RoadLink(driver.m_nAheadLink);
    p0 = CAutoDriver::LanePosition(on, driver.m_nOnLinkDir, driver.m_nOnLane);
    p1 = CAutoDriver::LanePosition(ahead, driver.m_nAheadLinkDir, driver.m_nAheadLane);
    d0 = TravelDirection(on, driver.m_nOnLinkDir);
    d1 = TravelDirection(ahead, driver.m_nAheadLinkDir);
}

void CTraffic::SetRailSpeed(CAutoDriver& driver, float speed)
{
    driver.m_fRailSpeed = std::max(speed, kMinRailSpeed);
    const int32_t oldDuration = driver.m_nCurveDuration;
    const uint32_t now = CTimer::timeInMilliseconds;
    const int32_t duration = RawCurveDuration(driver);
    driver.m_nCurveDuration = duration;
    // After a curve of no duration the new one starts now.
    if (oldDuration <= 0) {
        driver.m_nCurveStartTime = now;
        return;
    }
    // Curve times count round the clock: a slow curve may have started before the game did.
    const double spent = double(CTraffic::CurveTimeSpent(driver));
    const auto back = static_cast<int64_t>(double(duration) * spent / double(oldDuration));
    driver.m_nCurveStartTime = now - static_cast<uint32_t>(back);
}

int32_t CTraffic::CurveDuration(const CAutoDriver& driver)
{
    return std::max(RawCurveDuration(driver), kMinCurveDuration);
}

int32_t CTraffic::FindRoadLink(int32_t fromNode, int32_t toNode)
{
    return IsCarNode(fromNode) ? RoadLinkBetween(fromNode, toNode) : -1;
}

int8_t CTraffic::LanesFromTo(int32_t roadLink, int32_t nodeB)
{
    return LanesByStoredNode(RoadLink(roadLink), nodeB);
}

int32_t CTraffic::CurveTimeSpent(const CAutoDriver& driver)
{
    return static_cast<int32_t>(CTimer::timeInMilliseconds - driver.m_nCurveStartTime);
}

// ---- the steps ------------------------------------------------------------------------------------

uint8_t CTraffic::TurnKind(int32_t nodeA, int32_t nodeB, int32_t nodeC)
{
    if (!IsCarNode(nodeA) || !IsCarNode(nodeB) || !IsCarNode(nodeC))
        return 0;
    const CVector& a = Node(nodeA).position;
    const CVector& b = Node(nodeB).position;
    const CVector& c = Node(nodeC).position;
    CVector2D in(b.x - a.x, b.y - a.y);
    CVector2D out(c.x - b.x, c.y - b.y);
    if (in.MagnitudeSqr() == 0.0f || out.MagnitudeSqr() == 0.0f)
        return 0;
    in.Normalise();
    out.Normalise();
    const float sine = in.x * out.y - in.y * out.x;
    if (sine >= kSharpTurn)
        return kTurnLeft;
    if (sine < -kSharpTurn)
        return kTurnRight;
    return kTurnStraight;
}

bool CTraffic::PickNextNode(CVehicle* vehicle)
{
    CAutoDriver& driver = vehicle->m_autoDriver;
    if (!FitsRoadGraph(driver)) {
        // Attached anew, the car starts its first curve now.
        AttachCarToRoadNodes(vehicle);
        driver.m_nCurveStartTime = CTimer::timeInMilliseconds;
        driver.m_nCurveDuration = std::max(RawCurveDuration(driver), kMinCurveDuration);
        return false;
    }
    switch (driver.m_nMission) {
    case MISSION_PLAYER_SIDESWIPE_ROUTE:
    case MISSION_PLAYER_INTERCEPT_ROUTE: {
        CVector at;
        GetPlayerCoords(at);
        StepTowardsGoal(vehicle, at.x, at.y, GetPlayerVehicle());
        return false;
    }
    case MISSION_TARGET_RAM_ROUTE:
    case MISSION_TARGET_INTERCEPT_ROUTE:
        if (CVehicle* target = driver.m_pTarget) {
            StepTowardsGoal(vehicle, target->matrix.position.x, target->matrix.position.y, target);
            return false;
        }
        StepAtRandom(vehicle);
        return false;
    case MISSION_GOTO_ROUTE:
    case MISSION_GOTO_PRECISE_ROUTE:
        return StepAlongRoute(vehicle);
    default:
        StepAtRandom(vehicle);
        return false;
    }
}

void CTraffic::StepAtRandom(CVehicle* vehicle)
{
    CAutoDriver& driver = vehicle->m_autoDriver;
    const int32_t from = driver.m_nAtNode;     // P
    const int32_t current = driver.m_nAheadNode;  // C

    // 1. The turns the lane allows: lane 0 turns left, the last lane right, the middle lanes and
    // roads of fewer than three lanes go straight on.
    const CRoadLink& coming = RoadLink(driver.m_nAheadLink);
    const int8_t comingLanes = coming.node == current ? coming.lanesB : coming.lanesA;
    const int8_t lane = driver.m_nAheadLane;
    uint8_t mask = 0;
    if (lane == 0)
        mask |= kTurnLeft;
    if (lane == comingLanes - 1)
        mask |= kTurnRight;
    if (comingLanes < 3 || mask == 0)
        mask |= kTurnStraight;

    const int32_t first = FirstEntry(current);
    const int32_t count = EntryCount(current);
    const uint8_t fromFlags = Node(from).flags;
    int32_t next = -1;
    if (count > 0) {
        // 2, 3. First pass: random picks that pass every test.
        for (int32_t pick = 0; pick < kRandomPicks && next < 0; pick++) {
            const int32_t entry = first + GetRandomNumber() % count;
            const int32_t candidate = CPathGraph::sLinkTargets[entry];
            if (candidate == from || !IsCarNode(candidate))
                continue;
            if ((TurnKind(from, current, candidate) & mask) == 0)
                continue;
            if ((Node(candidate).flags & CPathNode::kDeadEnd) && !(fromFlags & CPathNode::kDeadEnd))
                continue;
            if (!PassesSwitchedOff(driver, from, candidate) || !HasLanes(entry, candidate))
                continue;
            next = candidate;
        }
        // Second pass: random picks with only the way back, the switches and the lanes tested.
        for (int32_t pick = 0; pick < kRandomPicks && next < 0; pick++) {
            const int32_t entry = first + GetRandomNumber() % count;
            const int32_t candidate = CPathGraph::sLinkTargets[entry];
            if (candidate == from || !IsCarNode(candidate))
                continue;
            if (!PassesSwitchedOff(driver, from, candidate) || !HasLanes(entry, candidate))
                continue;
            next = candidate;
        }
        // Third pass: the entries in order, the way back allowed.
        for (int32_t entry = first; entry < first + count && next < 0; entry++) {
            const int32_t candidate = CPathGraph::sLinkTargets[entry];
            if (IsCarNode(candidate) && HasLanes(entry, candidate) && PassesSwitchedOff(driver, from, candidate))
                next = candidate;
        }
    }
    // 4. No way on: the car turns round as a physics car on a fresh cruise.
    if (next < 0)
        next = from;
    if (next == from) {
        vehicle->status = STATUS_PHYSICS;
        CVehicleAI::SetCruiseMission(vehicle);
    }

    // 5.
    Shift(driver);
    const CVector& c = Node(current).position;
    const CVector& n = Node(next).position;
    const float dx = n.x - c.x;
    const float dy = n.y - c.y;
    const float dz = n.z - c.z;
    SetAhead(driver, next, true, dx * dx + dy * dy + dz * dz >= kCruiseLaneChangeSqr);
}

void CTraffic::StepTowardsGoal(CVehicle* vehicle, float x, float y, CVehicle* goal)
{
    CAutoDriver& driver = vehicle->m_autoDriver;
    const int32_t from = driver.m_nAtNode;
    const int32_t current = driver.m_nAheadNode;
    const CVector& c = Node(current).position;

    // 1. The destination node: the car node of the goal's road piece nearest the goal.
    int32_t destination = -1;
    if (goal) {
        const CEntity* ground = goal->m_pGroundEntity;
        if (ground && ground->type == ENTITY_TYPE_BUILDING && static_cast<const CBuilding*>(ground)->HasPathNodes()) {
            const auto* piece = static_cast<const CTreadable*>(ground);
            float best = kAnyDistance;
            for (int32_t k = 0; k < CTreadable::kPathNodeCount; k++) {
                const int32_t node = piece->carPathNodes[k];
                if (node < 0)
                    break;
                if (!IsCarNode(node))
                    continue;
                const float d = (Node(node).position - goal->matrix.position).Magnitude();
                if (d < best) {
                    best = d;
                    destination = node;
                }
            }
        }
    }

    // 2. One node of the route there.
    int32_t next = -1;
    CPathNode* route[1] = {};
    int16_t found = 0;
    CPathGraph::FindRoute(GRAPH_CAR, c.x, c.y, c.z, current, x, y, c.z, route, &found, 1, nullptr, nullptr,
                          kAnyDistance, destination);
    if (found == 1 && route[0] && NodeIndex(route[0]) != current && IsCarNode(NodeIndex(route[0])))
        next = NodeIndex(route[0]);

    // 3. Else the neighbour most in the direction from the car to the goal.
    if (next < 0) {
        const CVector& at = vehicle->matrix.position;
        const float goalHeading = std::atan2(y - at.y, x - at.x);
        const int32_t first = FirstEntry(current);
        const int32_t count = EntryCount(current);
        float best = kAnyDistance;
        for (int32_t entry = first; entry < first + count; entry++) {
            const int32_t candidate = CPathGraph::sLinkTargets[entry];
            if (!IsCarNode(candidate) || (candidate == from && count >= 2))
                continue;
            const CVector& n = Node(candidate).position;
            const float angle = std::fabs(WrapAngleRadians(std::atan2(n.y - c.y, n.x - c.x) - goalHeading));
            if (angle <= best) {
                best = angle;
                next = candidate;
            }
        }
        if (next < 0)
            next = from;
    }

    // 4. The goal step keeps the lane.
    Shift(driver);
    SetAhead(driver, next, false, false);
}

bool CTraffic::StepAlongRoute(CVehicle* vehicle)
{
    CAutoDriver& driver = vehicle->m_autoDriver;
    if (driver.m_nRouteLength <= 0) {
        const CVector& at = vehicle->matrix.position;
        const CVector& to = driver.m_vecDestination;
        driver.m_nRouteLength = 0;
        CPathGraph::FindRoute(GRAPH_CAR, at.x, at.y, at.z, driver.m_nAheadNode, to.x, to.y, to.z, driver.m_apRoute,
                              &driver.m_nRouteLength, CAutoDriver::kRouteNodes, nullptr, nullptr, kAnyDistance, -1);
        if (driver.m_nRouteLength <= 0)
            return true;
    }
    const int32_t next = NodeIndex(driver.m_apRoute[0]);
    DropFirstRouteNode(vehicle);
    Shift(driver);
    // A lane change only where the middles of the current and the next link lie apart.
    const CRoadLink& on = RoadLink(driver.m_nOnLink);
    const CRoadLink& ahead = RoadLink(RoadLinkBetween(driver.m_nAtNode, next));
    const float dx = ahead.x - on.x;
    const float dy = ahead.y - on.y;
    SetAhead(driver, next, false, dx * dx + dy * dy > kRouteLaneChangeSqr);
    return false;
}

void CTraffic::DropFirstRouteNode(CVehicle* vehicle)
{
    CAutoDriver& driver = vehicle->m_autoDriver;
    if (driver.m_nRouteLength <= 0)
        return;
    driver.m_nRouteLength--;
    for (int32_t i = 0; i < driver.m_nRouteLength; i++)
        driver.m_apRoute[i] = driver.m_apRoute[i + 1];
    driver.m_apRoute[driver.m_nRouteLength] = nullptr;
}

// ---- onto the graph -------------------------------------------------------------------------------

void CTraffic::SetUpLinksAfterJump(CVehicle* vehicle)
{
    SetUpLinksAfterJump(vehicle->m_autoDriver);
}

void CTraffic::SetUpLinksAfterJump(CAutoDriver& driver)
{
    const int32_t current = driver.m_nAtNode;
    const int32_t next = driver.m_nAheadNode;
    const int32_t aheadLink = IsCarNode(current) && IsCarNode(next) ? RoadLinkBetween(current, next) : -1;
    if (aheadLink < 0) {
        // No road from the current node to the next: off the graph rather than on a stale link.
        driver.m_nAtNode = driver.m_nAheadNode = driver.m_nFromNode = 0;
        return;
    }
    driver.m_nAheadLink = aheadLink;
    driver.m_nAheadLinkDir = CAutoDriver::LinkDirection(current, next);

    // As if the car had come along another road of the current node.
    const int32_t first = FirstEntry(current);
    const int32_t count = EntryCount(current);
    int32_t entry = first;
    if (count > 1) {
        entry = -1;
        for (int32_t pick = 0; pick < kJumpPicks && entry < 0; pick++) {
            const int32_t e = first + GetRandomNumber() % count;
            if (CPathGraph::sLinkRoadLinks[e] != aheadLink)
                entry = e;
        }
        for (int32_t e = first; e < first + count && entry < 0; e++) {
            if (CPathGraph::sLinkRoadLinks[e] != aheadLink)
                entry = e;
        }
        if (entry < 0)
            entry = first;
    }
    driver.m_nOnLink = CPathGraph::sLinkRoadLinks[entry];
    driver.m_nOnLinkDir = CPathGraph::sLinkTargets[entry] < current ? int8_t(-1) : int8_t(1);
}

void CTraffic::AttachCarToRoadNodes(CVehicle* vehicle)
{
    CAutoDriver& driver = vehicle->m_autoDriver;
    driver.m_nAtNode = driver.m_nAheadNode = driver.m_nFromNode = 0;
    driver.m_nOnLink = driver.m_nAheadLink = driver.m_nFromLink = 0;

    const CVector& at = vehicle->matrix.position;
    CVector2D forward(vehicle->matrix.forward.x, vehicle->matrix.forward.y);
    const int32_t a = CPathGraph::FindNearestNodeFacing(at.x, at.y, at.z, GRAPH_CAR, forward.x, forward.y);
    if (!IsCarNode(a))
        return;
    const CVector& pa = Node(a).position;
    int32_t b = -1;
    float best = 999999.875f;
    const int32_t first = FirstEntry(a);
    for (int32_t e = first; e < first + EntryCount(a); e++) {
        const int32_t n = CPathGraph::sLinkTargets[e];
        if (!IsCarNode(n))
            continue;
        const CVector& pn = Node(n).position;
        const float d = CVector2D(pn.x - pa.x, pn.y - pa.y).Magnitude();
        if (d < best) {
            best = d;
            b = n;
        }
    }
    if (b < 0)
        return;
    if (forward.x == 0.0f && forward.y == 0.0f)
        forward = CVector2D(1.0f, 0.0f);
    const CVector& pb = Node(b).position;
    if ((pa.x - pb.x) * forward.x + (pa.y - pb.y) * forward.y < 0.0f) {
        driver.m_nAtNode = a;
        driver.m_nAheadNode = b;
    } else {
        driver.m_nAtNode = b;
        driver.m_nAheadNode = a;
    }
    driver.m_nFromNode = 0;
    driver.m_nRouteLength = 0;
    SetUpLinksAfterJump(vehicle);
    driver.m_nOnLane = driver.m_nAheadLane = 0;
}

bool CTraffic::SetCarTargetAndRoute(CVehicle* vehicle, float x, float y, float z)
{
    CAutoDriver& driver = vehicle->m_autoDriver;
    driver.m_vecDestination = CVector(x, y, z);
    const CVector& at = vehicle->matrix.position;
    driver.m_nRouteLength = 0;
    CPathGraph::FindRoute(GRAPH_CAR, at.x, at.y, at.z, -1, x, y, z, driver.m_apRoute, &driver.m_nRouteLength,
                          CAutoDriver::kRouteNodes, vehicle, nullptr, kAnyDistance, -1);
    CPathGraph::DropPassedRouteNode(at.x, at.y, at.z, driver.m_apRoute, &driver.m_nRouteLength);
    if (driver.m_nRouteLength >= 2) {
        driver.m_nFromNode = 0;
        driver.m_nAtNode = NodeIndex(driver.m_apRoute[0]);
        DropFirstRouteNode(vehicle);
        driver.m_nAheadNode = NodeIndex(driver.m_apRoute[0]);
        DropFirstRouteNode(vehicle);
        SetUpLinksAfterJump(vehicle);
        driver.m_nOnLane = driver.m_nAheadLane = 0;
        return driver.m_nAtNode == 0 && driver.m_nAheadNode == 0;
    }
    // Off the graph, with no route left.
    driver.m_nAtNode = driver.m_nAheadNode = driver.m_nFromNode = 0;
    driver.m_nRouteLength = 0;
    return true;
}

bool CTraffic::FitsRoadGraph(const CAutoDriver& driver)
{
    const int32_t current = driver.m_nAtNode;
    const int32_t next = driver.m_nAheadNode;
    if (!IsCarNode(current) || !IsCarNode(next) || !IsCarNode(driver.m_nFromNode))
        return false;
    if (driver.m_nOnLink < 0 || driver.m_nOnLink >= CPathGraph::sNumRoadLinks || driver.m_nFromLink < 0 ||
        driver.m_nFromLink >= CPathGraph::sNumRoadLinks)
        return false;
    if (driver.m_nAheadLink != RoadLinkBetween(current, next))
        return false;
    if (std::abs(driver.m_nOnLinkDir) != 1 || std::abs(driver.m_nAheadLinkDir) != 1)
        return false;
    bool onLinkOfCurrent = false;
    const int32_t first = FirstEntry(current);
    for (int32_t e = first; e < first + EntryCount(current); e++)
        onLinkOfCurrent = onLinkOfCurrent || CPathGraph::sLinkRoadLinks[e] == driver.m_nOnLink;
    if (!onLinkOfCurrent)
        return false;
    if (driver.m_nRouteLength < 0 || driver.m_nRouteLength > CAutoDriver::kRouteNodes)
        return false;
    for (int32_t i = 0; i < driver.m_nRouteLength; i++) {
        const CPathNode* node = driver.m_apRoute[i];
        if (!node || node < CPathGraph::sNodes || node >= CPathGraph::sNodes + CPathGraph::sNumCarNodes)
            return false;
    }
    return true;
}
