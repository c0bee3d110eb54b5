// The path graph's queries: nearest nodes and objects, the route search, wandering, spawn points,
// headings and link tests, the switching of roads and footpaths, and the save block.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>

#include "core/BoundedBytes.h"
#include "core/Debug.h"
#include "core/General.h"
#include "core/Matrix.h"
#include "core/Random.h"
#include "vehicles/PathGraph.h"
#include "vehicles/Vehicle.h"
#include "world/CollisionTests.h"
#include "world/PhysicalEntity.h"
#include "world/Treadable.h"
#include "world/World.h"

namespace {

// Kept to nine digits, more than a float can hold. The degrees factor below, the wander directions
// and the angled switching area build on it.
constexpr float kPi = 3.14159265f;
constexpr float kRadiansToDegrees = 180.0f / kPi;

// The nodes of a graph type: the car nodes, or the ped nodes after them.
struct CNodeRange
{
    // Half-open range: `first` belongs to it, `end` does not. The defaults give an empty range
    // that holds no node.
    int32_t first = 0;
    int32_t end = 0;

    bool Holds(int32_t node) const { return node >= first && node < end; }
};

// Car nodes fill the front of sNodes and ped nodes the rest. With 1000 car nodes among 2500, cars
// get 0 to 999 and peds 1000 to 2499. A type other than GRAPH_CAR is taken as ped, and both ends
// are capped at the table size, so loops over the range stay inside sNodes.
CNodeRange RangeOf(int32_t graphType)
{
    if (graphType == GRAPH_CAR)
        return {0, std::min(CPathGraph::sNumCarNodes, CPathGraph::kMaxNodes)};
    return {std::max(CPathGraph::sNumCarNodes, 0), std::min(CPathGraph::sNumNodes, CPathGraph::kMaxNodes)};
}

// The two lowest flag bits hold the kind. Kinds 0 and 3 are refused, which keeps an unbuilt entry
// out of the nearest-node searches.
bool IsBuiltNode(const CPathNode& node)
{
    const uint8_t kind = node.flags & CPathNode::kKindMask;
    return kind == 1 || kind == 2;
}

// A pointer that lies outside the nodes in use gives -1, which FindLink in turn answers with -1,
// so the link tests come out false.
int32_t IndexOf(const CPathNode* node)
{
    if (node < CPathGraph::sNodes || node >= CPathGraph::sNodes + CPathGraph::sNumNodes)
        return -1;
    return static_cast<int32_t>(node - CPathGraph::sNodes);
}

// No range check here: the link must come from the span firstLink to firstLink + linkCount - 1 of
// a built node.
CPathNode& LinkTarget(int32_t link)
{
    return CPathGraph::sNodes[CPathGraph::sLinkTargets[link]];
}

// The array has kEntriesPerModel slots of node indices, filled from the front. Slot 0 therefore
// tells whether the object has a node of the type at all.
const int16_t* SlotsOf(const CTreadable* object, int32_t graphType)
{
    return graphType == GRAPH_CAR ? object->carPathNodes : object->pedPathNodes;
}

// The object's nodes of the type, in slot order up to the first empty slot.
template <class Visit> void ForEachObjectNode(const CTreadable* object, int32_t graphType, Visit visit)
{
    // A slot counts as empty when its index is outside the range of the graph type. The walk ends
    // at the first such slot, so a valid index behind a gap would not be visited.
    const CNodeRange range = RangeOf(graphType);
    const int16_t* slots = SlotsOf(object, graphType);
    for (int32_t k = 0; k < CPathGraph::kEntriesPerModel && range.Holds(slots[k]); k++)
        visit(CPathGraph::sNodes[slots[k]]);
}

// An object index outside the registered objects gives null, so callers have to expect a node
// without an object.
CTreadable* ObjectOf(const CPathNode& node)
{
    if (node.objectIndex < 0 || node.objectIndex >= CPathGraph::sNumPathObjects)
        return nullptr;
    return CPathGraph::sPathObjects[node.objectIndex];
}

// The unit vector from a to b in the ground plane; (1, 0) when b lies straight above or below a.
CVector GroundUnit(const CVector& a, const CVector& b)
{
    // The height difference is left out before normalising, so a steep link gives the same
    // direction as a flat one with the same ground course.
    CVector v(b.x - a.x, b.y - a.y, 0.0f);
    v.Normalise();
    return v;
}

float GroundDistance(const CVector& a, float x, float y)
{
    return std::sqrt((a.x - x) * (a.x - x) + (a.y - y) * (a.y - y));
}

// Height counts three times, which favours nodes on the point's own level. A node 10 units away on
// the level scores 10, while one only 4 units overhead scores 12 and loses.
float NearScore(const CVector& a, float x, float y, float z)
{
    return std::fabs(a.x - x) + std::fabs(a.y - y) + 3.0f * std::fabs(a.z - z);
}

// Zero degrees points along +y and the angle grows counterclockwise: -x gives 90 and +x gives -90.
// The minus sign on x is what turns atan2 to this convention.
float HeadingDegrees(const CVector& v)
{
    return std::atan2(-v.x, v.y) * kRadiansToDegrees;
}

// The link from a to b, or -1.
int32_t FindLink(int32_t a, int32_t b)
{
    // `a` is used as an index and needs the full range check. `b` is merely compared with the
    // stored targets, so refusing negative values is enough.
    if (a < 0 || a >= CPathGraph::sNumNodes || b < 0)
        return -1;
    const CPathNode& node = CPathGraph::sNodes[a];
    for (int32_t l = node.firstLink; l < node.firstLink + node.linkCount; l++) {
        if (CPathGraph::sLinkTargets[l] == b)
            return l;
    }
    return -1;
}

}  // namespace

// ---- nearest nodes and objects ----------------------------------------------------------------------

int32_t CPathGraph::FindNearestNode(float x, float y, float z, int32_t graphType, float limit, bool skipSwitchedOff,
                                    bool skipStartOff)
{
    // A plain scan over the whole range. The comparison below is strict, so of two nodes with the
    // same score the one with the lower index wins.
    const CNodeRange range = RangeOf(graphType);
    float bestScore = 10000.0f;
    int32_t best = -1;
    for (int32_t n = range.first; n < range.end; n++) {
        const CPathNode& node = sNodes[n];
        if (skipSwitchedOff && (node.flags & CPathNode::kSwitchedOff))
            continue;
        if (skipStartOff && (node.flags & CPathNode::kStartOff))
            continue;
        if (!IsBuiltNode(node))
            continue;
        const float score = NearScore(node.position, x, y, z);
        if (score < bestScore) {
            bestScore = score;
            best = n;
        }
    }
    // The limit is tested once, against the winner. When no node scored below 10000, `best` is
    // still -1, so even a larger limit such as 1000000 returns -1.
    return bestScore < limit ? best : -1;
}

// Scores like FindNearestNode, then adds a cost for direction. There is no limit argument and
// switched-off nodes take part too.
int32_t CPathGraph::FindNearestNodeFacing(float x, float y, float z, int32_t graphType, float headingX,
                                          float headingY)
{
    CVector heading(headingX, headingY, 0.0f);
    heading.Normalise();
    const CVector point(x, y, z);
    const CNodeRange range = RangeOf(graphType);
    float best = 10000.0f;
    int32_t result = 0;  // none, as the driving state reads node 0
    for (int32_t n = range.first; n < range.end; n++) {
        const CPathNode& node = sNodes[n];
        if (!IsBuiltNode(node))
            continue;
        float score = NearScore(node.position, x, y, z);
        // The penalty added below does not lower a score, so a node that is already no better than
        // the best can be dropped before the costlier normalising.
        if (score >= best)
            continue;
        // One minus the cosine runs from 0 straight ahead over 1 at the side to 2 behind, so the
        // penalty is 0, 20 or 40. A node 10 units behind then costs 50 and loses to one 45 units
        // ahead.
        score += 20.0f * (1.0f - DotProduct(GroundUnit(point, node.position), heading));
        if (score < best) {
            best = score;
            result = n;
        }
    }
    return result;
}

// Measures the distance to the links, not to the nodes. A point halfway along a long road thus
// finds that road, even if a node of some other road is closer.
CTreadable* CPathGraph::FindNearestPathObject(float x, float y, float z, int32_t graphType)
{
    const CNodeRange range = RangeOf(graphType);
    const CVector point(x, y, z);
    float best = 10000.0f;
    CTreadable* result = nullptr;
    for (int32_t o = 0; o < sNumPathObjects; o++) {
        const CTreadable* object = sPathObjects[o];
        // An empty first slot means that the object has no node of this type, so there are no
        // links to measure.
        if (!range.Holds(SlotsOf(object, graphType)[0]))
            continue;
        const CVector& at = object->matrix.position;
        const float near = std::fabs(at.x - x) + std::fabs(at.y - y) + std::fabs(at.z - z);
        // An object's links can pass much closer than its origin, so objects within 200 are
        // examined whatever the best distance is. Farther ones are examined if their origin is
        // nearer than the best link so far. With a best of 30, an origin at 150 is still looked at
        // and one at 250 is not.
        if (!(near < 200.0f || near < best))
            continue;
        ForEachObjectNode(object, graphType, [&](const CPathNode& node) {
            for (int32_t l = node.firstLink; l < node.firstLink + node.linkCount; l++) {
                const CPathNode& other = LinkTarget(l);
                const float d = CCollisionTests::PointSegmentDistance(node.position, other.position, point);
                if (!(d < best))
                    continue;
                best = d;
                const bool ownNearer = (node.position - point).MagnitudeSqr() < (other.position - point).MagnitudeSqr();
                // The result is the object that owns the nearer end of the link. This may be the
                // neighbour's object instead of the one whose nodes are being visited.
                result = ObjectOf(ownNearer ? node : other);
            }
        });
    }
    return result;
}

// ---- the route search -------------------------------------------------------------------------------

void CPathGraph::AddToBucket(CPathNode* node, int32_t distance)
{
    // 512 is a power of two, so the mask is the remainder: distance 700 goes to bucket 188. Link
    // lengths stay below 512, so the distances waiting at one time do not run a full round ahead
    // of the bucket being emptied.
    const int32_t bucket = distance & (kNumBuckets - 1);
    CPathNode& head = sBucketHeads[bucket];
    // The bucket head acts as a fixed first element. A node in a bucket therefore has a
    // predecessor, and a null bucketPrevious marks a node that is in none.
    node->bucketNext = head.bucketNext;
    node->bucketPrevious = &head;
    if (head.bucketNext)
        head.bucketNext->bucketPrevious = node;
    head.bucketNext = node;
    // RemoveFromBucket works out the bucket from this value, so it must not change while the node
    // is in a list.
    node->routeDistance = static_cast<int16_t>(distance);
    // One bit for each bucket, 64 to a word. Bucket 188 is bit 60 of word 2.
    sFilledBuckets[bucket / 64] |= uint64_t{1} << (bucket % 64);
}

void CPathGraph::RemoveFromBucket(CPathNode* node)
{
    // A node the search has been through is in no bucket any more.
    if (!node->bucketPrevious)
        return;
    // The predecessor may be the bucket head, so the first node of a list needs no case of its
    // own.
    node->bucketPrevious->bucketNext = node->bucketNext;
    if (node->bucketNext)
        node->bucketNext->bucketPrevious = node->bucketPrevious;
    // Clearing both pointers marks the node as being in no bucket, which makes a second removal
    // harmless.
    node->bucketPrevious = node->bucketNext = nullptr;
    // The distance must still be the one the node was filed under. Callers therefore remove a node
    // first and give it a new distance afterwards.
    const int32_t bucket = node->routeDistance & (kNumBuckets - 1);
    // The bit goes when the last node leaves. A bit left behind would make NextFilledBucket return
    // an empty bucket again and again.
    if (!sBucketHeads[bucket].bucketNext)
        sFilledBuckets[bucket / 64] &= ~(uint64_t{1} << (bucket % 64));
}

int32_t CPathGraph::NextFilledBucket(int32_t from)
{
    constexpr int32_t kWords = kNumBuckets / 64;
    // Nine steps for eight words: the first word is visited a second time, now unmasked, to catch
    // buckets below `from`. With from = 70 and only bucket 65 filled, step 0 masks it away in word
    // 1 and step 8 finds it there.
    for (int32_t step = 0; step <= kWords; step++) {
        const int32_t word = (from / 64 + step) % kWords;
        uint64_t bits = sFilledBuckets[word];
        if (step == 0)
            bits &= ~uint64_t{0} << (from % 64);  // the buckets from `from` on
        // The lowest set bit is the nearest bucket in this word, because the words are walked in
        // rising order.
        if (bits)
            return word * 64 + std::countr_zero(bits);
    }
    return -1;
}

// A shortest-path search with distance buckets, in four steps: pick the target and start nodes,
// spread distances from the target, follow the falling distances from the start, then reset what
// was reached. `route` must have room for `maximum` entries and may be null when that is 0.
// Switched-off bits play no part in the search.
void CPathGraph::FindRoute(int32_t graphType, float startX, float startY, float startZ, int32_t startNode,
                           float targetX, float targetY, float targetZ, CPathNode** route, int16_t* count,
                           int16_t maximum, CPhysicalEntity* mover, float* length, float limit, int32_t targetNode)
{
    const CNodeRange range = RangeOf(graphType);
    const auto noRoute = [&]() {
        *count = 0;
        if (length)
            *length = kNoRouteLength;
    };

    // The search runs from the target back toward the mover.
    if (targetNode >= 0 && !range.Holds(targetNode))
        return noRoute();
    // An explicit target node takes precedence over the target point, and the limit applies just
    // to the point. Switched-off nodes are accepted as targets.
    const int32_t seedIndex = targetNode >= 0 ? targetNode
                                              : FindNearestNode(targetX, targetY, targetZ, graphType, limit, false, false);
    if (seedIndex < 0)
        return noRoute();
    CPathNode& seed = sNodes[seedIndex];

    int32_t startObject = -1;
    int32_t startCount = 0;  // the start nodes the search must reach
    const CTreadable* object = nullptr;
    if (startNode >= 0) {
        // Nodes of different groups are not connected. Refusing here saves a search that would run
        // through the target's whole part of the graph without meeting the start.
        if (!range.Holds(startNode) || sNodes[startNode].group != seed.group)
            return noRoute();
        startObject = sNodes[startNode].objectIndex;
        startCount = 1;
    } else {
        // The object the mover last touched spares the scan over all path objects. The scan is the
        // fallback for a null mover or one that has no such object yet.
        if (mover)
            object = graphType == GRAPH_CAR ? mover->lastCarTreadable : mover->lastPedTreadable;
        if (!object)
            object = FindNearestPathObject(startX, startY, startZ, graphType);
        if (!object)
            return noRoute();
        bool first = true;
        bool firstInGroup = false;
        ForEachObjectNode(object, graphType, [&](const CPathNode& node) {
            // The node in the first slot decides whether there is a route at all: it must share
            // the target's group. Beyond that, startCount takes in every node of the object in
            // that group, so that the search goes on to compare several of them as entry points.
            if (first)
                firstInGroup = node.group == seed.group;
            first = false;
            startObject = node.objectIndex;
            startCount += node.group == seed.group;
        });
        if (startCount == 0 || !firstInGroup)
            return noRoute();
    }

    // Every search leaves the bucket heads empty (below), so that it costs only what it reaches.
    sNumTouched = 0;
    // Distance 0 makes the target the lowest node of the search. It goes on the touched list by
    // hand, since the loop lists just the neighbours it reaches.
    AddToBucket(&seed, 0);
    sTouched[sNumTouched++] = &seed;

    const CPathNode* start = startNode >= 0 ? &sNodes[startNode] : nullptr;
    // Without a start node, a target on the start object counts as found at once. If that object
    // has a single start node, the loop does not run and the route is the target alone. With a
    // start node the count starts at 0 and rises when that node leaves its bucket.
    int32_t found = !start && seed.objectIndex == startObject ? 1 : 0;
    // The buckets in turn, the empty ones passed over at once; the search also ends when none
    // holds a node any more (a start that cannot be reached, or distances past 32765).
    for (int32_t b = 0; found < startCount && (b = NextFilledBucket(b)) >= 0; b = (b + 1) & (kNumBuckets - 1)) {
        CPathNode* p = sBucketHeads[b].bucketNext;
        while (p) {
            // Counted when the node is taken from its bucket, not when it is first reached,
            // because a shorter way could still lower its distance until then.
            if (p->objectIndex == startObject && (!start || p == start))
                found++;
            for (int32_t l = p->firstLink; l < p->firstLink + p->linkCount; l++) {
                CPathNode& neighbour = LinkTarget(l);
                // Added in 32 bits, as the sum can exceed 16. An unreached node holds 32766, so a
                // sum of 32766 or more is turned away below and what AddToBucket stores fits its
                // 16-bit field.
                const int32_t d = int32_t(p->routeDistance) + sLinkLengths[l];
                if (d >= neighbour.routeDistance)
                    continue;
                // A node reached before sits in the bucket of its old, longer distance and has to
                // leave that first. A neighbour at 90 that is now reached over 50 + 30 moves from
                // bucket 90 to bucket 80. A node still unreached joins the touched list instead,
                // so it is listed once.
                if (neighbour.routeDistance != kUnreached)
                    RemoveFromBucket(&neighbour);
                else
                    sTouched[sNumTouched++] = &neighbour;
                AddToBucket(&neighbour, d);
            }
            // Read before the removal, which clears the node's pointers.
            CPathNode* next = p->bucketNext;
            RemoveFromBucket(p);
            p = next;
        }
    }

    // The route's first node, at the mover's end.
    CPathNode* current = nullptr;
    int16_t n = 0;
    // Starting at the unreached value means that a start node the search did not get to cannot win
    // the comparison below.
    int32_t routeLength = kUnreached;
    if (start) {
        // Still unreached means that the search ran out of nodes first. `current` then stays null
        // and ends in no route.
        if (start->routeDistance != kUnreached) {
            current = &sNodes[startNode];
            routeLength = current->routeDistance;
        }
    } else {
        const CVector from(startX, startY, startZ);
        ForEachObjectNode(object, graphType, [&](CPathNode& node) {
            const float away = (node.position - from).Magnitude();
            // Keeps the conversion to a whole number below within range. Such a distance could not
            // win in any case.
            if (!(away < float(kUnreached)))
                return;
            // The way to the node counts as well as the way from it. A node 12 units off with 300
            // to go totals 312 and beats one 5 units off with 320 to go.
            const int32_t total = static_cast<int32_t>(away) + node.routeDistance;
            if (total < routeLength) {
                routeLength = total;
                current = &node;
            }
        });
        // With `maximum` 0 nothing is written, but the length is still worked out. IsRouteShort
        // relies on this when it passes a null route.
        if (current && maximum > 0)
            route[n++] = current;
    }

    // Back along the links whose lengths account for the distances, toward the target.
    while (current && n < maximum && current != &seed) {
        CPathNode* back = nullptr;
        for (int32_t l = current->firstLink; l < current->firstLink + current->linkCount && !back; l++) {
            CPathNode& neighbour = LinkTarget(l);
            // A neighbour is on a shortest way when its distance is smaller by exactly the link's
            // length: from 80 over a link of 30 it must hold 50. If several fit, the first link
            // wins.
            if (neighbour.routeDistance == current->routeDistance - sLinkLengths[l])
                back = &neighbour;
        }
        if (!back)
            break;
        current = back;
        route[n++] = current;
    }

    // What the search reached goes back out of the buckets, unreached again.
    for (int32_t t = 0; t < sNumTouched; t++) {
        // Removal comes before the reset because it needs the old distance to find the bucket.
        // Both must wait until the route has been read, since the walk above compares these
        // distances. Leaving a node out would spoil the next search, which takes 32766 to mean
        // unreached.
        RemoveFromBucket(sTouched[t]);
        sTouched[t]->routeDistance = kUnreached;
    }
    // Tested after the clean-up, so a failed search also leaves the buckets empty.
    if (!current)
        return noRoute();
    *count = n;
    // The length covers the whole way to the target, even if `maximum` cut the node list short.
    // Without a start node it includes the straight distance from the start point to the first
    // node.
    if (length)
        *length = static_cast<float>(routeLength);
}

void CPathGraph::DropPassedRouteNode(float x, float y, float, CPathNode** route, int16_t* count)
{
    if (*count < 2)
        return;
    const CVector& a = route[0]->position;
    const CVector& b = route[1]->position;
    // The product turns negative when the two nodes lie in opposite directions from the point.
    // With nodes at (0, 0) and (10, 0), the point (3, 1) gives -20 and the first node goes, while
    // (-2, 0) gives 24 and it stays.
    if ((a.x - x) * (b.x - x) + (a.y - y) * (b.y - y) >= 0.0f)
        return;
    // Moves the rest one place forward in the caller's array. One node goes in a call at most, and
    // the last remaining node is not dropped.
    std::copy(route + 1, route + *count, route);
    (*count)--;
}

// When there is no route the length is 100000, so the answer is false. The nodes themselves are of
// no interest here.
bool CPathGraph::IsRouteShort(float targetX, float targetY, float targetZ, int32_t graphType, float startX,
                              float startY, float startZ)
{
    int16_t count = 0;
    float length = kNoRouteLength;
    if (graphType == GRAPH_CAR) {
        // A route longer than 32 nodes is cut in this array, but its length is still complete, so
        // the comparison holds.
        CPathNode* scratch[32];
        FindRoute(GRAPH_CAR, startX, startY, startZ, -1, targetX, targetY, targetZ, scratch, &count, 32, nullptr,
                  &length, 1000000.0f, -1);
        return length < 160.0f;
    }
    // A target with no footpath node scoring below 50 has no route and so is not short. For cars
    // the limit is so high that it does not restrict the target.
    FindRoute(GRAPH_PED, startX, startY, startZ, -1, targetX, targetY, targetZ, nullptr, &count, 0, nullptr, &length,
              50.0f, -1);
    return length < 100.0f;
}

// ---- wandering ----------------------------------------------------------------------------------------

namespace {

// The direction 0..7 (0 +y, 2 +x, 4 -y, 6 -x) of a ground-plane unit vector.
uint8_t DirectionOf(const CVector& u)
{
    // An axis direction needs one component to be more than twice the other; otherwise it is a
    // diagonal. (0.3, 0.95) gives 0 because 0.95 is above 0.6, while (0.6, 0.8) gives 1. Axis
    // directions thus cover about 53 degrees each and diagonals about 37.
    if (u.x >= 0.0f) {
        if (u.x > 2.0f * std::fabs(u.y))
            return 2;
        if (u.y > 2.0f * u.x)
            return 0;
        if (u.y < -2.0f * u.x)
            return 4;
        return u.y > 0.0f ? 1 : 3;
    }
    if (-u.x > 2.0f * std::fabs(u.y))
        return 6;
    // The x component is negative in this half, so -2 * x is the positive bound and 2 * x the
    // negative one.
    if (u.y > -2.0f * u.x)
        return 0;
    if (u.y < 2.0f * u.x)
        return 4;
    return u.y > 0.0f ? 7 : 5;
}

}  // namespace

// Picks the link whose direction fits the wanted one best among those open and in clear sight.
// `*current` is read but not changed, so moving on to `*next` is left to the caller.
void CPathGraph::FindNextWanderNode(int32_t graphType, float x, float y, float z, CPathNode** current,
                                    CPathNode** next, uint8_t direction, uint8_t* newDirection)
{
    const CVector at(x, y, z);
    CPathNode* start = current ? *current : nullptr;
    // A squared distance, so the ped must be within about 2.65 units of its current node. Farther
    // off, the node is looked up anew from the nearest path object.
    if (start && (start->position - at).MagnitudeSqr() > 7.0f)
        start = nullptr;
    if (!start) {
        if (const CTreadable* object = FindNearestPathObject(x, y, z, graphType)) {
            float best = 1000000000.0f;
            ForEachObjectNode(object, graphType, [&](CPathNode& node) {
                const float d = (node.position - at).MagnitudeSqr();
                if (d < best) {
                    best = d;
                    start = &node;
                }
            });
        }
    }
    *next = nullptr;
    *newDirection = 0;
    // Without any node near, `*next` stays null, so callers must check it.
    if (!start)
        return;

    // Eighths of a turn from +y toward +x: direction 2 gives 90 degrees and the vector (1, 0),
    // matching what DirectionOf returns for it.
    const float angle = direction * kPi * 0.25f;
    const CVector wanted(std::sin(angle), std::cos(angle), 0.0f);
    const CVector raise(0.0f, 0.0f, 1.0f);
    const bool startOff = start->flags & CPathNode::kSwitchedOff;
    float best = -999999.0f;
    for (int32_t l = start->firstLink; l < start->firstLink + start->linkCount; l++) {
        CPathNode& neighbour = LinkTarget(l);
        // Switched-off neighbours are closed to a ped on an open node. From a switched-off node
        // they are allowed, as otherwise a ped inside a closed area might have nowhere to go.
        if (!startOff && (neighbour.flags & CPathNode::kSwitchedOff))
            continue;
        // The line starts at the ped's own position, not at its node, and both ends are raised by
        // one unit.
        if (!CWorld::IsLineClear(at + raise, neighbour.position + raise, true, false, false, false, false, false,
                                 false))
            continue;
        const CVector u = GroundUnit(start->position, neighbour.position);
        const float score = DotProduct(u, wanted);
        // The score is a cosine, and even -1 beats the starting value, so at a dead end the ped
        // turns back. On equal scores the later link wins.
        if (score >= best) {
            *next = &neighbour;
            best = score;
            *newDirection = DirectionOf(u);
        }
    }
    if (!*next)
        *next = start;
}

// ---- spawn points -------------------------------------------------------------------------------------

bool CPathGraph::FindRandomCarNodeInBand(float centreX, float centreY, float headingX, float headingY, float radius,
                                         float cosineLimit, bool ahead, CVector* point, int32_t* nodeA,
                                         int32_t* nodeB, float* fraction, bool allowSwitchedOff)
{
    const int32_t carNodes = std::min(sNumCarNodes, kMaxNodes);
    // Also keeps the remainder in the draw below from dividing by zero.
    if (carNodes <= 0)
        return false;
    const CVector centre(centreX, centreY, 0.0f);
    const CVector heading(headingX, headingY, 0.0f);
    for (int32_t attempt = 0; attempt < 500; attempt++) {
        // Above 4096 nodes the value itself, so that every node can be drawn.
        const int32_t r = GetRandomNumber();
        const int32_t n = (carNodes > 4096 ? r : r >> 3) % carNodes;
        const CPathNode& node = sNodes[n];
        if (!allowSwitchedOff && (node.flags & CPathNode::kSwitchedOff))
            continue;
        // Signed distance from the circle: negative inside, positive outside. Nodes 60 or more
        // beyond it are given up before their links are looked at.
        const float a = GroundDistance(node.position, centreX, centreY) - radius;
        if (!(a < 60.0f))
            continue;
        for (int32_t l = node.firstLink; l < node.firstLink + node.linkCount; l++) {
            const int32_t m = sLinkTargets[l];
            const CPathNode& other = sNodes[m];
            if (!allowSwitchedOff && (other.flags & CPathNode::kSwitchedOff))
                continue;
            const float c = GroundDistance(other.position, centreX, centreY) - radius;
            // Opposite signs mean that one end is inside and the other outside. A link with both
            // ends outside is passed over even if it cuts through the circle.
            if (!(a * c < 0.0f))
                continue;
            // Splits the link in proportion to the two distances: 10 inside and 30 outside gives
            // 0.25, a quarter of the way to the other node. The point is near the circle, not
            // exactly on it, unless the link runs straight out from the centre.
            const float f = std::fabs(a) / (std::fabs(a) + std::fabs(c));
            const CVector on = f * other.position + (1.0f - f) * node.position;
            const float cosine = DotProduct(heading, GroundUnit(centre, on));
            *fraction = f;
            // `heading` is not normalised here, so it must come in as a unit vector for the limit
            // to act as a cosine. `*fraction` is already written for rejected links, while the
            // point and the nodes are set on success alone.
            if (ahead ? cosine > cosineLimit : cosine <= cosineLimit) {
                *point = on;
                *nodeA = n;
                *nodeB = m;
                return true;
            }
        }
    }
    return false;
}

bool CPathGraph::FindPedSpawnPoint(float centreX, float centreY, float visibleMin, float visibleMax, float hiddenMin,
                                   float hiddenMax, CVector* point, int32_t* nodeA, int32_t* nodeB, float* fraction,
                                   const CMatrix* view)
{
    const CNodeRange range = RangeOf(GRAPH_PED);
    const int32_t pedNodes = range.end - range.first;
    if (pedNodes <= 0)
        return false;
    // A cheap first test that rules out far nodes before a link is drawn. The 30 units of slack
    // leave room for links that lead back toward the centre.
    const float reach = visibleMax + 30.0f;
    for (int32_t attempt = 0; attempt < 400; attempt++) {
        const int32_t n = range.first + GetRandomNumber() % pedNodes;
        const CPathNode& node = sNodes[n];
        const float dx = node.position.x - centreX, dy = node.position.y - centreY;
        // The link count must be tested here, since the next draw takes a remainder by it.
        if (!(dx * dx + dy * dy < reach * reach) || node.linkCount <= 0)
            continue;
        const int32_t l = node.firstLink + GetRandomNumber() % node.linkCount;
        const int32_t m = sLinkTargets[l];
        const CPathNode& other = sNodes[m];
        if ((sLinkFlags[l] & kLinkCrossing) || ((node.flags | other.flags) & CPathNode::kSwitchedOff))
            continue;
        // Runs from 0 to 255/256, so the point can fall on the first node but not quite on the
        // second.
        const float f = static_cast<float>(GetRandomNumber() & 255) / 256.0f;
        *fraction = f;
        CVector on = f * other.position + (1.0f - f) * node.position;
        if (!(GroundDistance(on, centreX, centreY) < visibleMax + 20.0f))
            continue;
        // Shifts the point by -1.27 to 1.28 units on each axis, so that peds do not all appear on
        // the exact line between nodes. The distance is measured again afterwards because of this.
        on.x += static_cast<float>((GetRandomNumber() & 255) - 127) * 0.01f;
        on.y += static_cast<float>((GetRandomNumber() & 255) - 127) * 0.01f;
        const float d = GroundDistance(on, centreX, centreY);
        const bool visible = sLinks.IsSphereVisible(on, 2.0f, view);
        // Which band applies depends on what the camera sees. With a visible band of 40 to 50 and
        // a hidden one of 10 to 30, a point at 20 passes only while out of view.
        if (visible ? !(d > visibleMin && d < visibleMax) : !(d > hiddenMin && d < hiddenMax))
            continue;
        *nodeA = n;
        *nodeB = m;
        *point = on;
        bool found = false;
        const float ground = CWorld::GroundHeightBelow(on.x, on.y, on.z + 2.0f, &found);
        // Missing ground, or ground more than 3 units from the path's height, ends the whole
        // search instead of starting another try. The outputs are already written by then, so only
        // the return value tells whether they count.
        if (!found || std::fabs(ground - on.z) > 3.0f)
            return false;
        point->z = ground;
        return true;
    }
    return false;
}

// ---- measures, headings and link tests ------------------------------------------------------------------

float CPathGraph::SumLaneLengthNear(float x, float y)
{
    float sum = 0.0f;
    const CNodeRange range = RangeOf(GRAPH_CAR);
    for (int32_t n = range.first; n < range.end; n++) {
        const CPathNode& node = sNodes[n];
        // A square of 80 to each side, tested for the link's first node alone. A link may lead out
        // of it and still count in full length.
        if (!(std::fabs(node.position.x - x) < 80.0f && std::fabs(node.position.y - y) < 80.0f))
            continue;
        for (int32_t l = node.firstLink; l < node.firstLink + node.linkCount; l++) {
            const int32_t record = sLinkRoadLinks[l];
            if (record < 0 || record >= sNumRoadLinks)
                continue;
            const CRoadLink& link = sRoadLinks[record];
            const CPathNode& other = LinkTarget(l);
            for (int8_t lanes : {link.lanesA, link.lanesB}) {
                // Negative means that the build did not determine the count. The trace names the
                // models at both ends, with -1 for a node that has no object.
                if (lanes >= 0)
                    continue;
                const CTreadable* from = ObjectOf(node);
                const CTreadable* to = ObjectOf(other);
                TraceMessage("Link from object %d to %d (MIs)\n", from ? from->modelIndex : -1,
                             to ? to->modelIndex : -1);
            }
            // Each pair of nodes is linked once a direction, so a road with both ends in the
            // square is added twice. With one lane each way and 50 units of length it adds 100 two
            // times, which makes 0.08 after the final factor.
            sum += (link.lanesA + link.lanesB) * GroundDistance(other.position, node.position.x, node.position.y);
        }
    }
    return sum * 0.0004f;
}

float CPathGraph::GetNodeHeading(int32_t node)
{
    if (node < 0 || node >= sNumNodes || sNodes[node].linkCount <= 0)
        return 0.0f;
    const CPathNode& from = sNodes[node];
    return HeadingDegrees(GroundUnit(from.position, LinkTarget(from.firstLink).position));
}

float CPathGraph::HeadingFromNodeToward(int32_t node, float x, float y, bool mostToward)
{
    if (node < 0 || node >= sNumNodes || sNodes[node].linkCount <= 0)
        return 0.0f;
    const CPathNode& from = sNodes[node];
    const CVector toward = GroundUnit(from.position, CVector(x, y, from.position.z));
    // Starting from the first link ensures an answer, and on equal cosines the earlier link is
    // kept.
    CVector best = GroundUnit(from.position, LinkTarget(from.firstLink).position);
    float bestDot = DotProduct(best, toward);
    for (int32_t l = from.firstLink + 1; l < from.firstLink + from.linkCount; l++) {
        const CVector direction = GroundUnit(from.position, LinkTarget(l).position);
        const float dot = DotProduct(direction, toward);
        // The largest cosine is the link leading most toward the point, the smallest the one
        // leading most away from it.
        if (mostToward ? dot > bestDot : dot < bestDot) {
            best = direction;
            bestDot = dot;
        }
    }
    return HeadingDegrees(best);
}

// Reads the entry stored for the direction a to b. The link from b to a has flags of its own.
bool CPathGraph::TestLinkBit0(const CPathNode* a, const CPathNode* b)
{
    const int32_t link = FindLink(IndexOf(a), IndexOf(b));
    return link >= 0 && (sLinkFlags[link] & kLinkCrossing);
}

bool CPathGraph::TestLinkBit1(const CPathNode* a, const CPathNode* b)
{
    const int32_t link = FindLink(IndexOf(a), IndexOf(b));
    return link >= 0 && (sLinkFlags[link] & kLinkCrossingLights);
}

bool CPathGraph::CarLinkHasTrafficLight(const CVehicle* vehicle)
{
    // Status 2 (simple) and 3 (physics): the driving AI steers.
    if (!vehicle || (vehicle->status != 2 && vehicle->status != 3))
        return false;
    const CNodeRange cars = RangeOf(GRAPH_CAR);
    // Checks both nodes, the link and its record before reading the light, so stale or unset node
    // numbers come out as no light.
    const auto lit = [&](int32_t from, int32_t to) {
        if (!cars.Holds(from) || !cars.Holds(to))
            return false;
        const int32_t link = FindLink(from, to);
        if (link < 0 || sLinkRoadLinks[link] < 0 || sLinkRoadLinks[link] >= sNumRoadLinks)
            return false;
        // Looks at the kind bits alone. A record that carries just kLightNotJunctionEnd has no
        // light and gives false.
        return (sRoadLinks[sLinkRoadLinks[link]].trafficLight & 0x03) != 0;
    };
    // Node 0 stands for none here: the driving state starts its nodes at 0.
    const CAutoDriver& driver = vehicle->m_autoDriver;
    if (driver.m_nAtNode != 0 && driver.m_nAheadNode != 0 && lit(driver.m_nAtNode, driver.m_nAheadNode))
        return true;
    return driver.m_nAtNode != 0 && driver.m_nFromNode != 0 && lit(driver.m_nAtNode, driver.m_nFromNode);
}

// ---- switching ------------------------------------------------------------------------------------------

// The bit goes to `set` on the node and spreads along its road: through nodes of fewer than three
// links, to neighbours of fewer than three links whose bit differs, up to the junctions.
void CPathGraph::SwitchRoad(int32_t node, uint8_t bit, bool set)
{
    if (node < 0 || node >= sNumNodes)
        return;
    const auto apply = [&](CPathNode& n) {
        n.flags = static_cast<uint8_t>(set ? n.flags | bit : n.flags & ~bit);
    };
    // Every node is pushed once, when its bit is changed.
    static int16_t stack[kMaxNodes];
    int32_t depth = 0;
    // The given node changes even if it is a junction, but a junction does not pass the change on.
    // On a road J-a-b-c-K between junctions J and K, switching b changes a, b and c and leaves J
    // and K alone.
    apply(sNodes[node]);
    stack[depth++] = static_cast<int16_t>(node);
    while (depth > 0) {
        const CPathNode& n = sNodes[stack[--depth]];
        if (n.linkCount >= 3)
            continue;
        for (int32_t l = n.firstLink; l < n.firstLink + n.linkCount; l++) {
            CPathNode& neighbour = LinkTarget(l);
            // The test for a differing bit is what ends the spread on a loop road, because nodes
            // already changed are not entered again. It also stops at a stretch that was in the
            // wanted state before.
            if (bool(neighbour.flags & bit) == set || neighbour.linkCount >= 3 || depth >= kMaxNodes)
                continue;
            apply(neighbour);
            stack[depth++] = sLinkTargets[l];
        }
    }
}

void CPathGraph::SwitchNodeAndRoad(int32_t node, bool off)
{
    SwitchRoad(node, CPathNode::kSwitchedOff, off);
}

namespace {

bool InBox(const CVector& p, float x1, float x2, float y1, float y2, float z1, float z2)
{
    // The lower bound of each axis must come first: a box with swapped bounds matches nothing.
    return p.x >= x1 && p.x <= x2 && p.y >= y1 && p.y <= y2 && p.z >= z1 && p.z <= z2;
}

void SwitchNodesInBox(int32_t graphType, float x1, float x2, float y1, float y2, float z1, float z2, bool off)
{
    const CNodeRange range = RangeOf(graphType);
    for (int32_t n = range.first; n < range.end; n++) {
        const CPathNode& node = CPathGraph::sNodes[n];
        // Nodes already in the wanted state are passed over, including those an earlier node's
        // road has just changed. The spread can reach nodes outside the box.
        if (InBox(node.position, x1, x2, y1, y2, z1, z2) && bool(node.flags & CPathNode::kSwitchedOff) != off)
            CPathGraph::SwitchNodeAndRoad(n, off);
    }
}

void MarkNodesInBox(int32_t graphType, float x1, float x2, float y1, float y2, float z1, float z2)
{
    const CNodeRange range = RangeOf(graphType);
    for (int32_t n = range.first; n < range.end; n++) {
        const CPathNode& node = CPathGraph::sNodes[n];
        if (InBox(node.position, x1, x2, y1, y2, z1, z2) && !(node.flags & CPathNode::kStartOff))
            CPathGraph::MarkNodeAndRoadOffAtStart(n);
    }
}

}  // namespace

void CPathGraph::SwitchCarNodesInBox(float x1, float x2, float y1, float y2, float z1, float z2, bool off)
{
    SwitchNodesInBox(GRAPH_CAR, x1, x2, y1, y2, z1, z2, off);
}

void CPathGraph::SwitchPedNodesInBox(float x1, float x2, float y1, float y2, float z1, float z2, bool off)
{
    SwitchNodesInBox(GRAPH_PED, x1, x2, y1, y2, z1, z2, off);
}

void CPathGraph::SwitchNodesInAngledArea(float x1, float y1, float z1, float x2, float y2, float z2, float width,
                                         bool carNodes, bool switchedOn)
{
    // Just the heights need sorting. In the ground plane the order of the two points matters, as
    // it sets the direction of the side.
    if (z2 < z1)
        std::swap(z1, z2);
    // One side runs from the first point to the second, the other across it by the width.
    float across = AngleBetweenPointsRad(x1, y1, x2, y2) + kPi * 0.5f;
    // Brings the angle back into the range from 0 to a full turn after the quarter turn was added.
    if (across < 0.0f)
        across += 2.0f * kPi;
    if (across >= 2.0f * kPi)
        across -= 2.0f * kPi;
    const CVector acrossUnit(std::sin(across), -std::cos(across), 0.0f);
    CVector side(x2 - x1, y2 - y1, 0.0f);
    const float sideLength = side.Magnitude();
    // Skipped when the two points coincide on the ground, which would divide by zero.
    if (sideLength > 0.0f)
        side *= 1.0f / sideLength;
    // This call takes the wanted state as on, the opposite sense of the box calls.
    const bool off = !switchedOn;
    const CNodeRange range = RangeOf(carNodes ? GRAPH_CAR : GRAPH_PED);
    for (int32_t n = range.first; n < range.end; n++) {
        const CPathNode& node = sNodes[n];
        const CVector p(node.position.x - x1, node.position.y - y1, 0.0f);
        const float along = DotProduct(p, side);
        const float out = DotProduct(p, acrossUnit);
        // `along` and `out` are the node's coordinates from the first point, so the test is a
        // plain box test in the rectangle's own axes. `out` must not be negative: the area lies on
        // one side of the line, not on both.
        if (node.position.z >= z1 && node.position.z <= z2 && along >= 0.0f && along <= sideLength && out >= 0.0f &&
            out <= width && bool(node.flags & CPathNode::kSwitchedOff) != off)
            SwitchNodeAndRoad(n, off);
    }
}

void CPathGraph::MarkNodeAndRoadOffAtStart(int32_t node)
{
    // Uses the same spread as the switched-off bit but tracks its own bit, so the two states do
    // not influence each other.
    SwitchRoad(node, CPathNode::kStartOff, true);
}

void CPathGraph::MarkCarNodesOffAtStartInBox(float x1, float x2, float y1, float y2, float z1, float z2)
{
    MarkNodesInBox(GRAPH_CAR, x1, x2, y1, y2, z1, z2);
}

void CPathGraph::MarkPedNodesOffAtStartInBox(float x1, float x2, float y1, float y2, float z1, float z2)
{
    MarkNodesInBox(GRAPH_PED, x1, x2, y1, y2, z1, z2);
}

void CPathGraph::ToggleRoadNodesInBox(float x1, float x2, float y1, float y2, bool off)
{
    for (int32_t i = 0; i < sNumRoadLinks && i < kMaxRoadLinks; i++) {
        CRoadLink& link = sRoadLinks[i];
        // Tests the record's own position and does not spread along the road. The nodes' switch
        // bits stay as they are.
        if (link.x > x1 && link.x < x2 && link.y > y1 && link.y < y2) {
            if (off)
                link.switchFlags |= CRoadLink::kRoadSwitchedOff;
            else
                link.switchFlags &= static_cast<uint8_t>(~CRoadLink::kRoadSwitchedOff);
        }
    }
}

// ---- the save block -------------------------------------------------------------------------------------

uint32_t CPathGraph::SaveBlockSize()
{
    // The extra byte is there even when the count divides by 8: 96 and 100 nodes both give 13
    // bytes a set and 26 in all.
    return 2u * static_cast<uint32_t>(std::clamp(sNumNodes, 0, kMaxNodes) / 8 + 1);
}

bool CPathGraph::Save(uint8_t* buffer, uint32_t capacity, uint32_t& length)
{
    const uint32_t size = SaveBlockSize();
    // Set before the checks, so a failed save reports a length of 0.
    length = 0;
    if (!buffer || capacity < size)
        return false;
    // The bits past the last node stay 0.
    const uint32_t set = size / 2;
    const uint32_t nodes = static_cast<uint32_t>(std::clamp(sNumNodes, 0, kMaxNodes));
    CBoundedWriter out(buffer, size);
    // Load reads the two sets in this same order, so the two lists must stay alike.
    for (uint8_t bit : {CPathNode::kSwitchedOff, CPathNode::kStartOff}) {
        for (uint32_t byte = 0; byte < set; byte++) {
            uint8_t value = 0;
            for (uint32_t i = byte * 8; i < byte * 8 + 8 && i < nodes; i++) {
                // Node 19 is bit 3 of byte 2 in its set.
                if (sNodes[i].flags & bit)
                    value |= static_cast<uint8_t>(1u << (i % 8));
            }
            out.U8(value);
        }
    }
    if (out.Failed())
        return false;
    length = size;
    return true;
}

bool CPathGraph::Load(const uint8_t* buffer, uint32_t length)
{
    // The expected size follows from the current node count, so the graph must be built before its
    // switch state is loaded.
    const uint32_t size = SaveBlockSize();
    if (!buffer || length != size) {
        TraceMessage("Path graph block of %u bytes does not fit %d nodes (%u bytes); not loaded", length, sNumNodes,
                     size);
        return false;
    }
    const uint32_t set = size / 2;
    const uint32_t nodes = static_cast<uint32_t>(std::clamp(sNumNodes, 0, kMaxNodes));
    CBoundedReader in(buffer, length);
    for (uint8_t bit : {CPathNode::kSwitchedOff, CPathNode::kStartOff}) {
        for (uint32_t byte = 0; byte < set; byte++) {
            const uint8_t value = in.U8();
            for (uint32_t i = byte * 8; i < byte * 8 + 8 && i < nodes; i++) {
                uint8_t& flags = sNodes[i].flags;
                // Sets or clears the bit according to the block, so the state before the load does
                // not matter. The kind and dead-end bits keep their values.
                flags = static_cast<uint8_t>((value & (1u << (i % 8))) ? flags | bit : flags & ~bit);
            }
        }
    }
    return !in.Failed();
}
