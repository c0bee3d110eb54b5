// CPathGraph: the city's two navigation graphs, the car roads and the footpaths, rebuilt at every
// level load from the per-model path entries of the object-type files and the placed road pieces
// (PathGraph.cpp), and the queries, the route search, the switching of roads and footpaths and
// the save block of the switch state (PathGraphQueries.cpp).
#pragma once

#include <cstdint>

#include "core/Vector.h"

class CMatrix;
class CPhysicalEntity;
class CTreadable;
class CVehicle;

// eGraphType: which nodes of the graph a query looks at. Car nodes always come first.
enum eGraphType : int32_t
{
    GRAPH_CAR = 0,
    GRAPH_PED = 1,
};

// ePathEntryType: what a path entry of a model is.
enum ePathEntryType : uint8_t
{
    PATH_ENTRY_NONE = 0,
    PATH_ENTRY_EXTERNAL = 1,  // a connection point at the model's edge: joins a neighbour's
    PATH_ENTRY_INTERNAL = 2,  // becomes a node
};

// One node of the path graph.
struct CPathNode
{
    static constexpr uint8_t kKindMask = 0x03;  // 1 for every built node
    static constexpr uint8_t kDeadEnd = 0x04;   // car nodes: a road that leads nowhere, back to its junction
    static constexpr uint8_t kSwitchedOff = 0x08;
    static constexpr uint8_t kStartOff = 0x10;  // switched off for the start of a game (scripts)

    CVector position;
    CPathNode* bucketPrevious = nullptr;  // the route search's bucket lists
    CPathNode* bucketNext = nullptr;      // also the flood fill's stack
    int16_t routeDistance = 32766;        // 32766: not reached (kept so between route searches)
    int16_t objectIndex = 0;              // the path object that produced the node
    int16_t firstLink = 0;
    int8_t linkCount = 0;
    uint8_t flags = 0;
    // Flood-fill group, 0 none. Sixteen bits, so that no two parts of a graph ever share a number
    // (a search between parts that shared one would never reach its start).
    uint16_t group = 0;
};

// One road-link record of the car graph: the segment that the two links of a pair of car nodes
// (one a direction) share.
struct CRoadLink
{
    static constexpr uint8_t kRoadSwitchedOff = 0x01;  // bit 0 of switchFlags (the lifting bridge)
    static constexpr uint8_t kLightKindMask = 0x7F;    // of trafficLight: 0 none, 1, 2
    static constexpr uint8_t kLightNotJunctionEnd = 0x80;

    float x = 0.0f, y = 0.0f;                    // the joined connection point, or two nodes' midpoint
    float directionX = 0.0f, directionY = 0.0f;  // unit vector in the ground plane
    int16_t node = 0;                            // the node the lane counts refer to
    int8_t lanesA = 0;                           // -1 while the build has not determined them
    int8_t lanesB = 0;
    uint8_t trafficLight = 0;
    uint8_t switchFlags = 0;
};

// One path entry of a model, in the model's own frame.
struct CPathEntry
{
    int16_t x = 0, y = 0, z = 0;  // sixteenths of a unit
    uint8_t type = 0;             // ePathEntryType
    int8_t next = 0;              // linked entry 0..11 of the same model, -1 none (any other value: none)
    int8_t lanesA = 0;            // car entries: the two lane counts; ped entries: 0
    int8_t lanesB = 0;
    uint8_t flags = 0;  // ped entries: bit 0 crossing
};

// The build's record of a connection point, open until a second one joins it.
struct CPathConnection
{
    static constexpr uint8_t kOpen = 1;
    static constexpr uint8_t kJoined = 2;

    CVector position;
    float directionX = 0.0f, directionY = 0.0f;
    int16_t nodeA = -1, nodeB = -1;
    int8_t lanesA = 0, lanesB = 0;
    uint8_t state = 0;
};

// What the graph asks of the camera, which stands above it. The game sets it at start-up; an
// unset link answers that no sphere is in view.
struct CPathGraphLinks
{
    // The sphere lies in the camera's view frustum, tested in the view space of `view` when it is
    // given, else of the camera's own inverse matrix.
    bool (*isSphereVisible)(const CVector& centre, float radius, const CMatrix* view) = nullptr;

    bool IsSphereVisible(const CVector& centre, float radius, const CMatrix* view) const
    {
        return isSphereVisible ? isSphereVisible(centre, radius, view) : false;
    }
};

struct CPathEntryTable;

class CPathGraph
{
public:
    static constexpr int32_t kEntriesPerModel = 12;
    static constexpr int32_t kMaxPathObjects = 1250;
    static constexpr int32_t kMaxNodes = 4930;
    static constexpr int32_t kMaxRoadLinks = 2076;
    static constexpr int32_t kMaxLinks = 10260;
    static constexpr int32_t kMaxConnections = 4000;  // the build's connection records
    static constexpr int32_t kNumBuckets = 512;       // of the route search: link lengths stay below it
    static constexpr int16_t kUnreached = 32766;      // a node's route distance outside a search
    static constexpr float kNoRouteLength = 100000.0f;

    // Road-block flags of a path object.
    static constexpr uint8_t kRoadBlockSite = 0x01;
    static constexpr uint8_t kRoadBlockAlongX = 0x02;  // its road runs along the model's x axis
    // Link flags of a ped link.
    static constexpr uint8_t kLinkCrossing = 0x01;        // the footpath crosses a road
    static constexpr uint8_t kLinkCrossingLights = 0x02;  // ... where the traffic lights stop the cars

    static CPathNode sNodes[kMaxNodes];  // car nodes first, then ped nodes
    static int32_t sNumNodes;
    static int32_t sNumCarNodes;  // nodes 0 .. sNumCarNodes - 1
    static int32_t sNumPedNodes;  // the rest
    static CRoadLink sRoadLinks[kMaxRoadLinks];
    static int32_t sNumRoadLinks;
    static CTreadable* sPathObjects[kMaxPathObjects];  // placed objects with path entries, in order
    static uint8_t sRoadBlockFlags[kMaxPathObjects];
    static int32_t sNumPathObjects;
    // The links: a node's are the entries firstLink .. firstLink + linkCount - 1, each pair of
    // neighbours linked once a direction.
    static int16_t sLinkTargets[kMaxLinks];    // the neighbour's node index
    static int16_t sLinkLengths[kMaxLinks];    // whole units, the 3D distance truncated
    static uint8_t sLinkFlags[kMaxLinks];      // ped links: kLinkCrossing, kLinkCrossingLights
    static int16_t sLinkRoadLinks[kMaxLinks];  // car links: the link's road-link record
    static int32_t sNumLinks;
    static uint16_t sNumGroups[2];  // flood-fill groups of each graph type
    // The route search's bucket heads (only their bucketNext is used) and the nodes it reached.
    static CPathNode sBucketHeads[kNumBuckets];
    static CPathNode* sTouched[kMaxNodes];
    static int32_t sNumTouched;

    // ---- lifecycle ---------------------------------------------------------------------------------
    // Node, object, link and road-link counts 0, every route distance 32766; node flags, groups
    // and road-block flags stay (a rebuild keeps the footpaths' switch bits). Level load and map
    // reload.
    static void Init();
    // Back to the program's start: the whole store zero and the entry tables freed.
    static void Shutdown();
    static void SetLinks(const CPathGraphLinks& links);

    // ---- the build ---------------------------------------------------------------------------------
    // Frees the entry tables and makes both anew, all zero, for the model ids below `modelCount`.
    static void AllocateModelPathTables(int32_t modelCount);
    // Writes one entry (ped: lane counts 0, flags bit 0 the crossing), reporting every earlier
    // entry of the model at the same x and y. A model outside the tables or an entry outside
    // 0..11 is traced and refused.
    static void StoreCarPathEntry(int16_t model, int16_t entry, uint8_t type, int8_t next, int16_t x, int16_t y,
                                  int16_t z, int8_t lanesA, int8_t lanesB);
    static void StorePedPathEntry(int16_t model, int16_t entry, uint8_t type, int8_t next, int16_t x, int16_t y,
                                  int16_t z, bool crossing);
    // Appends a placed road piece whose model carries path entries to the path objects; a full
    // table is traced and refuses it.
    static void RegisterPathObject(CTreadable* object);
    // Builds both graphs from the entry tables and the path objects, then frees the tables; once
    // a level load, after every object-type and scene file. Without tables it does nothing.
    static void PreparePathData();
    // Sets the file folder to the game's root; there is never a prepared graph: false.
    static bool LoadPreparedPathData();
    // The entry's point (sixteenths of a unit) in the world, through the path object's matrix.
    static CVector GetEntryWorldPosition(int16_t x, int16_t y, int16_t z, int32_t objectIndex);
    // Numbers the connected parts of the graph type's nodes 1, 2, ...
    static void ComputeFloodFillGroups(int32_t graphType);

    // Entry `entry` of a model's car or ped entries; null outside the tables.
    static const CPathEntry* GetCarPathEntry(int32_t model, int32_t entry);
    static const CPathEntry* GetPedPathEntry(int32_t model, int32_t entry);

    // ---- nearest nodes and objects -----------------------------------------------------------------
    // The node of the graph type nearest to the point by |dx| + |dy| + 3 |dz|, switched-off (or
    // start-off) nodes passed over when asked; -1 when none scores below the limit (and 10000).
    static int32_t FindNearestNode(float x, float y, float z, int32_t graphType, float limit, bool skipSwitchedOff,
                                   bool skipStartOff);
    // As FindNearestNode with a penalty of up to 40 for a node that lies against the heading
    // (x, y). Node 0 stands for none, as the driving state takes it.
    static int32_t FindNearestNodeFacing(float x, float y, float z, int32_t graphType, float headingX,
                                         float headingY);
    // The path object with a node of the type whose links pass nearest to the point; null when
    // none has a node of the type.
    static CTreadable* FindNearestPathObject(float x, float y, float z, int32_t graphType);

    // ---- routes ------------------------------------------------------------------------------------
    // The shortest route over the graph type to the target (node `targetNode`, or the node
    // nearest the target point within `limit`) from the start node, or without one from the
    // mover's last touched path object (or the path object nearest the start point). The route
    // begins at the mover's end: without a start node entry 0 is the start object's best node,
    // with one the start node itself is left out. At most `maximum` nodes; `length` (when given)
    // takes the route's length in whole units. No route: count 0 and length 100000.
    static void FindRoute(int32_t graphType, float startX, float startY, float startZ, int32_t startNode, float targetX,
                          float targetY, float targetZ, CPathNode** route, int16_t* count, int16_t maximum,
                          CPhysicalEntity* mover, float* length, float limit, int32_t targetNode);
    // Drops the first route node once the point (in the ground plane) lies between it and the second.
    static void DropPassedRouteNode(float x, float y, float z, CPathNode** route, int16_t* count);
    // The route from the start point to the target is short: below 160 for cars, 100 for peds.
    static bool IsRouteShort(float targetX, float targetY, float targetZ, int32_t graphType, float startX, float startY,
                             float startZ);
    // The node a ped at the point wandering from `*current` (may be null) in the direction 0..7
    // walks to next, and the direction it then walks in; boxed in, its own node and 0.
    static void FindNextWanderNode(int32_t graphType, float x, float y, float z, CPathNode** current, CPathNode** next,
                                   uint8_t direction, uint8_t* newDirection);

    // ---- spawn points ------------------------------------------------------------------------------
    // A point where a car link crosses the circle of `radius` round the centre, ahead of the
    // heading (cosine above the limit) or behind it (at most the limit), with the link's nodes
    // and the fraction along it; 500 tries.
    static bool FindRandomCarNodeInBand(float centreX, float centreY, float headingX, float headingY, float radius,
                                        float cosineLimit, bool ahead, CVector* point, int32_t* nodeA, int32_t* nodeB,
                                        float* fraction, bool allowSwitchedOff);
    // A point on a footpath at a distance from the centre within the visible or the hidden band
    // (as the camera sees the point, through `view` when given), on the ground; 400 tries.
    static bool FindPedSpawnPoint(float centreX, float centreY, float visibleMin, float visibleMax, float hiddenMin,
                                  float hiddenMax, CVector* point, int32_t* nodeA, int32_t* nodeB, float* fraction,
                                  const CMatrix* view);

    // ---- measures, headings and link tests ---------------------------------------------------------
    // The lanes times the ground length of every car link within 80 of the point, times 0.0004.
    static float SumLaneLengthNear(float x, float y);
    // Degrees from the node to its first neighbour; 0 without links.
    static float GetNodeHeading(int32_t node);
    // Degrees from the node to the neighbour lying most toward (or least toward) the point.
    static float HeadingFromNodeToward(int32_t node, float x, float y, bool mostToward);
    // Flags bit 0 (crossing) or 1 (lights at the crossing) of the link from A to B; false without one.
    static bool TestLinkBit0(const CPathNode* a, const CPathNode* b);
    static bool TestLinkBit1(const CPathNode* a, const CPathNode* b);
    // An AI-driven vehicle's link ahead (else behind) has traffic lights. Node 0 stands for none,
    // as the driving state takes it.
    static bool CarLinkHasTrafficLight(const CVehicle* vehicle);

    // ---- switching ---------------------------------------------------------------------------------
    // Sets the switched-off bit of the node, and of the road it lies on up to its junctions.
    static void SwitchNodeAndRoad(int32_t node, bool off);
    // Every node of the type in the inclusive box, with its road.
    static void SwitchCarNodesInBox(float x1, float x2, float y1, float y2, float z1, float z2, bool off);
    static void SwitchPedNodesInBox(float x1, float x2, float y1, float y2, float z1, float z2, bool off);
    // Every node of the type in the rectangle with the side (x1, y1)-(x2, y2) and the width
    // across it, between the two heights, with its road.
    static void SwitchNodesInAngledArea(float x1, float y1, float z1, float x2, float y2, float z2, float width,
                                        bool carNodes, bool switchedOn);
    // The same for the start-off bit, which nothing clears but a load.
    static void MarkNodeAndRoadOffAtStart(int32_t node);
    static void MarkCarNodesOffAtStartInBox(float x1, float x2, float y1, float y2, float z1, float z2);
    static void MarkPedNodesOffAtStartInBox(float x1, float x2, float y1, float y2, float z1, float z2);
    // Sets (off true) or clears the switched-off bit of every road-link record strictly inside
    // x1 < x < x2, y1 < y < y2.
    static void ToggleRoadNodesInBox(float x1, float x2, float y1, float y2, bool off);

    // ---- the save block ----------------------------------------------------------------------------
    // The switched-off bits of the nodes, then their start-off bits, 8 nodes a byte (lowest bit
    // first), in two sets of N / 8 + 1 bytes. False, writing nothing, when it does not fit.
    static uint32_t SaveBlockSize();
    static bool Save(uint8_t* buffer, uint32_t capacity, uint32_t& length);
    // The two bits of every node back from such a block. A block of another size (made from
    // other map data) is traced and refused, the bits left as they are.
    static bool Load(const uint8_t* buffer, uint32_t length);

    // ---- route-search buckets ----------------------------------------------------------------------
    // Puts the node at the head of the bucket of the distance (modulo 512) with that distance.
    static void AddToBucket(CPathNode* node, int32_t distance);
    // Takes the node out of its bucket; a node in none stays as it is.
    static void RemoveFromBucket(CPathNode* node);

private:
    static void BuildNodesAndLinks(int32_t graphType, CPathConnection* connections, const CPathEntryTable& entries,
                                   float mergeDistance);
    static void SwitchRoad(int32_t node, uint8_t bit, bool set);
    // The first bucket from `from` on (round the end to the start) that holds a node; -1 for none.
    static int32_t NextFilledBucket(int32_t from);

    static CPathGraphLinks sLinks;
    static uint64_t sFilledBuckets[kNumBuckets / 64];  // a bit for every bucket that holds a node
};
