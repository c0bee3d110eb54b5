// Car road graphs laid out by hand for the driving AI's tests and benchmarks: nodes with their
// flags, roads between two nodes with their lane counts per way of travel, one road piece per node
// so that routes can start from where a car stands.
#pragma once

#include <algorithm>
#include <vector>

#include "core/Timer.h"
#include "core/Vector.h"
#include "core/Vector2D.h"
#include "vehicles/AutoDriver.h"
#include "vehicles/PathGraph.h"
#include "world/Treadable.h"

namespace test {

// A car road graph: nodes with their flags, and roads between two nodes with the lanes each way.
// The record of a road stores its lower-numbered node, and its direction points from the higher
// node to the lower, as the build leaves them.
class RoadGraph
{
public:
    struct Road
    {
        int a, b;
        int8_t lanesAtoB, lanesBtoA;
    };
    std::vector<CVector> nodes;
    std::vector<uint8_t> flags;  // CPathNode flags beyond the built bit
    std::vector<Road> roads;

    int Node(const CVector& at, uint8_t flag = 0)
    {
        nodes.push_back(at);
        flags.push_back(flag);
        return int(nodes.size()) - 1;
    }
    void Two(int a, int b, int8_t lanes) { roads.push_back({a, b, lanes, lanes}); }
    void OneWay(int from, int to, int8_t lanes) { roads.push_back({from, to, lanes, 0}); }
    void Lanes(int a, int b, int8_t lanesAtoB, int8_t lanesBtoA) { roads.push_back({a, b, lanesAtoB, lanesBtoA}); }

    // Into the path graph, which the caller has Init'ed; the road pieces made go to `pieces`.
    void Lay(std::vector<CTreadable*>& pieces) const
    {
        const int count = int(nodes.size());
        CPathGraph::sNumNodes = count;
        CPathGraph::sNumCarNodes = count;
        CPathGraph::sNumPedNodes = 0;
        for (int n = 0; n < count; n++) {
            auto* piece = new CTreadable();
            piece->matrix.position = nodes[size_t(n)];
            piece->carPathNodes[0] = int16_t(n);
            CPathGraph::sNodes[n].objectIndex = int16_t(n);
            CPathGraph::RegisterPathObject(piece);
            pieces.push_back(piece);
        }
        CPathGraph::sNumRoadLinks = int32_t(roads.size());
        for (size_t r = 0; r < roads.size(); r++) {
            const Road& road = roads[r];
            const int low = std::min(road.a, road.b);
            const int high = std::max(road.a, road.b);
            const CVector& pl = nodes[size_t(low)];
            const CVector& ph = nodes[size_t(high)];
            CRoadLink& record = CPathGraph::sRoadLinks[r];
            record = CRoadLink{};
            record.x = (pl.x + ph.x) * 0.5f;
            record.y = (pl.y + ph.y) * 0.5f;
            CVector2D direction(pl.x - ph.x, pl.y - ph.y);
            direction.Normalise();
            record.directionX = direction.x;
            record.directionY = direction.y;
            record.node = int16_t(low);
            // Travel from low to high is against the stored direction: the second count.
            const bool aIsLow = road.a == low;
            record.lanesB = aIsLow ? road.lanesAtoB : road.lanesBtoA;
            record.lanesA = aIsLow ? road.lanesBtoA : road.lanesAtoB;
        }
        CPathGraph::sNumLinks = 0;
        for (int n = 0; n < count; n++) {
            CPathNode& node = CPathGraph::sNodes[n];
            node.position = nodes[size_t(n)];
            node.flags = uint8_t(1 | flags[size_t(n)]);
            node.firstLink = int16_t(CPathGraph::sNumLinks);
            node.linkCount = 0;
            for (size_t r = 0; r < roads.size(); r++) {
                if (roads[r].a != n && roads[r].b != n)
                    continue;
                const int32_t l = CPathGraph::sNumLinks++;
                const int other = roads[r].a == n ? roads[r].b : roads[r].a;
                CPathGraph::sLinkTargets[l] = int16_t(other);
                CPathGraph::sLinkLengths[l] = int16_t((nodes[size_t(other)] - nodes[size_t(n)]).Magnitude());
                CPathGraph::sLinkRoadLinks[l] = int16_t(r);
                node.linkCount++;
            }
        }
        CPathGraph::ComputeFloodFillGroups(GRAPH_CAR);
    }

    // A driving state put on the graph: from node `from` through `at` towards `ahead`, in the
    // lanes, its curve started now.
    void PutOn(CAutoDriver& driver, int from, int at, int ahead, int8_t lane = 0, int8_t aheadLane = 0) const
    {
        driver.m_nFromNode = from;
        driver.m_nAtNode = at;
        driver.m_nAheadNode = ahead;
        driver.m_nOnLink = Record(from, at);
        driver.m_nAheadLink = Record(at, ahead);
        driver.m_nOnLinkDir = CAutoDriver::LinkDirection(from, at);
        driver.m_nAheadLinkDir = CAutoDriver::LinkDirection(at, ahead);
        driver.m_nOnLane = lane;
        driver.m_nAheadLane = aheadLane;
        driver.m_nCurveStartTime = CTimer::timeInMilliseconds;
    }

    // The record of the road between the two nodes, or -1.
    int Record(int a, int b) const
    {
        for (size_t r = 0; r < roads.size(); r++) {
            if ((roads[r].a == a && roads[r].b == b) || (roads[r].a == b && roads[r].b == a))
                return int(r);
        }
        return -1;
    }
};

}  // namespace test
