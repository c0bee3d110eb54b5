#include "vehicles/PathGraph.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <memory>
#include <vector>

#include "core/Debug.h"

CTreadable* CPathGraph::sPathObjects[kMaxPathObjects] = {};
int32_t CPathGraph::sNumPathObjects = 0;
CPathNode CPathGraph::sNodes[kMaxNodes];
int32_t CPathGraph::sNumNodes = 0;
int32_t CPathGraph::sNumCarNodes = 0;
int32_t CPathGraph::sNumPedNodes = 0;
CRoadLink CPathGraph::sRoadLinks[kMaxRoadLinks];
int32_t CPathGraph::sNumRoadLinks = 0;

namespace {

// The entries of a model's group. Few models carry paths, so a model's group is made when an
// entry of it is stored; the models without one read as a group of empty entries.
using CPathGroup = std::array<CPathEntry, CPathGraph::kEntriesPerModel>;
using CPathTable = std::vector<std::unique_ptr<CPathGroup>>;

CPathTable gCarEntries;
CPathTable gPedEntries;
int32_t gModelCount = 0;
const CPathGroup kNoEntries{};

bool InTable(int32_t model, int32_t entry)
{
    return model >= 0 && model < gModelCount && entry >= 0 && entry < CPathGraph::kEntriesPerModel;
}

const CPathEntry* FindEntry(const CPathTable& table, int32_t model, int32_t entry)
{
    if (!InTable(model, entry))
        return nullptr;
    const CPathGroup* group = table[static_cast<size_t>(model)].get();
    return &(group ? *group : kNoEntries)[static_cast<size_t>(entry)];
}

CPathEntry* EntryToStore(CPathTable& table, int32_t model, int32_t entry)
{
    if (!InTable(model, entry))
        return nullptr;
    std::unique_ptr<CPathGroup>& group = table[static_cast<size_t>(model)];
    if (!group)
        group = std::make_unique<CPathGroup>();
    return &(*group)[static_cast<size_t>(entry)];
}

void ResetTable(CPathTable& table)
{
    table.clear();
    table.resize(static_cast<size_t>(gModelCount));
}

}  // namespace

// No graph is built yet: the entries and the path objects are kept, and no nodes are made of them.
void CPathGraph::Init()
{
    sNumPathObjects = 0;
    sNumNodes = 0;
    sNumCarNodes = 0;
    sNumPedNodes = 0;
    sNumRoadLinks = 0;
    for (CPathNode& node : sNodes)
        node.routeDistance = 32766;
}

void CPathGraph::Shutdown()
{
    for (CTreadable*& object : sPathObjects)
        object = nullptr;
    sNumPathObjects = 0;
    for (CPathNode& node : sNodes)
        node = CPathNode();
    sNumNodes = 0;
    sNumCarNodes = 0;
    sNumPedNodes = 0;
    for (CRoadLink& link : sRoadLinks)
        link = CRoadLink();
    sNumRoadLinks = 0;
    gModelCount = 0;
    CPathTable().swap(gCarEntries);
    CPathTable().swap(gPedEntries);
}

int32_t CPathGraph::FindNearestNode(float x, float y, float z, int32_t graphType, float limit, bool skipSwitchedOff,
                                    bool skipStartOff)
{
    const int32_t first = graphType == GRAPH_CAR ? 0 : sNumCarNodes;
    const int32_t end = graphType == GRAPH_CAR ? sNumCarNodes : sNumNodes;
    float bestScore = 10000.0f;
    int32_t best = -1;
    for (int32_t i = first; i < end && i < kMaxNodes; i++) {
        const CPathNode& node = sNodes[i];
        if (skipSwitchedOff && (node.flags & CPathNode::kSwitchedOff))
            continue;
        if (skipStartOff && (node.flags & CPathNode::kStartOff))
            continue;
        const uint8_t kind = node.flags & CPathNode::kKindMask;
        if (kind != 1 && kind != 2)
            continue;
        const float score = std::fabs(node.position.x - x) + std::fabs(node.position.y - y) +
                            3.0f * std::fabs(node.position.z - z);
        if (score < bestScore) {
            bestScore = score;
            best = i;
        }
    }
    return bestScore < limit ? best : -1;
}

void CPathGraph::RegisterPathObject(CTreadable* object)
{
    if (sNumPathObjects >= kMaxPathObjects) {
        TraceMessage("Size of this thing:%d needs increasing", kMaxPathObjects);
        return;
    }
    sPathObjects[sNumPathObjects++] = object;
}

void PreparePathData()
{}

void CPathGraph::AllocateModelPathTables(int32_t modelCount)
{
    gModelCount = modelCount > 0 ? modelCount : 0;
    ResetTable(gCarEntries);
    ResetTable(gPedEntries);
}

void CPathGraph::StoreCarPathEntry(int16_t model, int16_t entry, uint8_t type, int8_t next, int16_t x, int16_t y,
                                   int16_t z, int8_t lanesA, int8_t lanesB)
{
    if (CPathEntry* e = EntryToStore(gCarEntries, model, entry))
        *e = CPathEntry{x, y, z, type, next, lanesA, lanesB, 0};
}

void CPathGraph::StorePedPathEntry(int16_t model, int16_t entry, uint8_t type, int8_t next, int16_t x, int16_t y,
                                   int16_t z, bool crossing)
{
    if (CPathEntry* e = EntryToStore(gPedEntries, model, entry))
        *e = CPathEntry{x, y, z, type, next, 0, 0, static_cast<uint8_t>(crossing ? 1 : 0)};
}

const CPathEntry* CPathGraph::GetCarPathEntry(int32_t model, int32_t entry)
{
    return FindEntry(gCarEntries, model, entry);
}

const CPathEntry* CPathGraph::GetPedPathEntry(int32_t model, int32_t entry)
{
    return FindEntry(gPedEntries, model, entry);
}

void CPathGraph::ToggleRoadNodesInBox(float x1, float x2, float y1, float y2, bool off)
{
    for (int32_t i = 0; i < sNumRoadLinks && i < kMaxRoadLinks; i++) {
        CRoadLink& link = sRoadLinks[i];
        if (link.x > x1 && link.x < x2 && link.y > y1 && link.y < y2) {
            if (off)
                link.switchFlags |= CRoadLink::kRoadSwitchedOff;
            else
                link.switchFlags &= static_cast<uint8_t>(~CRoadLink::kRoadSwitchedOff);
        }
    }
}

void CPathGraph::FindNextWanderNode(int32_t, float x, float y, float z, CPathNode** current, CPathNode** next, uint8_t,
                                    uint8_t* newDirection)
{
    constexpr float kReachSqr = 7.0f;
    CPathNode* start = current ? *current : nullptr;
    if (start && (start->position - CVector(x, y, z)).MagnitudeSqr() > kReachSqr)
        start = nullptr;
    if (next)
        *next = start;
    if (newDirection)
        *newDirection = 0;
}

float CPathGraph::SumLaneLengthNear(float, float)
{
    return 0.0f;
}
