// CPathGraph: the graph of car and ped path nodes and its route search, and the per-model path
// entries it is built from.
#pragma once

#include <cstdint>

#include "core/Vector.h"

class CTreadable;

// eGraphType: which nodes of the graph a query looks at.
enum : int32_t
{
    GRAPH_CAR = 0,
    GRAPH_PED = 1,
};

// One node of the path graph.
struct CPathNode
{
    static constexpr uint8_t kKindMask = 0x03;      // 1 for every built node
    static constexpr uint8_t kDeadEnd = 0x04;       // car nodes
    static constexpr uint8_t kSwitchedOff = 0x08;
    static constexpr uint8_t kStartOff = 0x10;      // switched off for the start of a game

    CVector position;
    CPathNode* bucketPrevious = nullptr;  // the route search's bucket lists
    CPathNode* bucketNext = nullptr;
    int16_t routeDistance = 32766;  // 32766: not reached by the route search
    int16_t objectIndex = 0;        // the path object that produced the node
    int16_t firstLink = 0;
    int8_t linkCount = 0;
    uint8_t flags = 0;
    uint8_t group = 0;  // flood-fill group, 0 none
};

// One road-link record of the car graph: a segment end pair that two links (one a direction) share.
struct CRoadLink
{
    static constexpr uint8_t kRoadSwitchedOff = 0x01;  // bit 0 of switchFlags (the lifting bridge)

    float x = 0.0f, y = 0.0f;                    // the joined connection point
    float directionX = 0.0f, directionY = 0.0f;  // unit vector in the ground plane
    int16_t node = 0;                            // the node the lane counts refer to
    int8_t lanesA = 0;
    int8_t lanesB = 0;
    uint8_t trafficLight = 0;
    uint8_t switchFlags = 0;
};

// One path entry of a model, in the model's own frame.
struct CPathEntry
{
    int16_t x = 0, y = 0, z = 0;  // sixteenths of a unit
    uint8_t type = 0;             // 0 none, 1 external, 2 internal
    int8_t next = 0;              // linked entry 0..11 of the same model, -1 none
    int8_t lanesA = 0;            // car entries: the two lane counts; ped entries: 0
    int8_t lanesB = 0;
    uint8_t flags = 0;  // ped entries: bit 0 crossing
};

class CPathGraph
{
public:
    static constexpr int32_t kEntriesPerModel = 12;
    static constexpr int32_t kMaxPathObjects = 1250;
    static constexpr int32_t kMaxNodes = 4930;
    static constexpr int32_t kMaxRoadLinks = 2076;

    static CTreadable* sPathObjects[kMaxPathObjects];  // placed objects with path entries, in order
    static int32_t sNumPathObjects;
    static CPathNode sNodes[kMaxNodes];  // car nodes first, then ped nodes
    static int32_t sNumNodes;
    static int32_t sNumCarNodes;  // nodes 0 .. sNumCarNodes - 1
    static int32_t sNumPedNodes;  // the rest
    static CRoadLink sRoadLinks[kMaxRoadLinks];
    static int32_t sNumRoadLinks;  // used road-link records

    // Clears the graph and its path objects; level load and map reload.
    static void Init();
    // No path objects, nodes, road links or model path tables, as the program starts.
    static void Shutdown();
    // Appends a placed road piece whose model carries path entries to the path objects; a full
    // table is traced and refuses it.
    static void RegisterPathObject(CTreadable* object);
    // Frees the entry tables and makes both anew, all zero, for the model ids below `modelCount`.
    static void AllocateModelPathTables(int32_t modelCount);
    // Write one entry; a model without tables or an entry outside 0..11 is refused.
    static void StoreCarPathEntry(int16_t model, int16_t entry, uint8_t type, int8_t next, int16_t x, int16_t y,
                                  int16_t z, int8_t lanesA, int8_t lanesB);
    static void StorePedPathEntry(int16_t model, int16_t entry, uint8_t type, int8_t next, int16_t x, int16_t y,
                                  int16_t z, bool crossing);
    // The node of the graph type (GRAPH_CAR or GRAPH_PED) nearest to the point, by |dx| + |dy| +
    // 3 |dz|, nodes switched off (or off for the start of a game) passed over when asked; -1 when
    // none scores below the limit (and below 10000).
    static int32_t FindNearestNode(float x, float y, float z, int32_t graphType, float limit, bool skipSwitchedOff,
                                   bool skipStartOff);
    // The node a ped at the point wandering from `*current` (may be null) walks to next in the
    // direction 0..7, and the direction it then walks in. The graph keeps no links between its
    // nodes yet, so no link is ever chosen: the answer is the node it stands at (the current one
    // when it lies within reach, else none) and direction 0.
    static void FindNextWanderNode(int32_t graphType, float x, float y, float z, CPathNode** current, CPathNode** next,
                                   uint8_t direction, uint8_t* newDirection);
    // The lanes of the car roads near (x, y), each lane weighed by its length and the sum scaled
    // by 0.0004 (the traffic's road density). The graph keeps no links between its nodes yet, so
    // there is no road to count: 0.
    static float SumLaneLengthNear(float x, float y);

    // Sets (off true) or clears the switched-off bit of every road-link record strictly inside
    // x1 < x < x2, y1 < y < y2.
    static void ToggleRoadNodesInBox(float x1, float x2, float y1, float y2, bool off);

    // Entry `entry` of a model's car or ped group; null outside the tables.
    static const CPathEntry* GetCarPathEntry(int32_t model, int32_t entry);
    static const CPathEntry* GetPedPathEntry(int32_t model, int32_t entry);
};

// Builds the graph from the path entries of the placed map objects; level load and map reload.
void PreparePathData();
