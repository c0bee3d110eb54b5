// The path graph's store and its build from the path entries of the placed road pieces.
#include "vehicles/PathGraph.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "core/Debug.h"
#include "core/FileAccess.h"
#include "core/Matrix.h"
#include "world/Treadable.h"

// Car nodes fill the front of this array and footpath nodes follow them, since the car graph is
// built first. A node's number is its index here, and links, object slots and road-link records
// all refer to nodes by that number.
CPathNode CPathGraph::sNodes[kMaxNodes];
int32_t CPathGraph::sNumNodes = 0;
int32_t CPathGraph::sNumCarNodes = 0;
int32_t CPathGraph::sNumPedNodes = 0;
// In the car graph the links running both ways between two nodes share one record. A lane count of
// -1 marks a midpoint record whose lanes are not settled yet; FixUpLanes replaces it before the
// build ends.
CRoadLink CPathGraph::sRoadLinks[kMaxRoadLinks];
int32_t CPathGraph::sNumRoadLinks = 0;
// An object's index here is its order of registration, and a node stores it as objectIndex. The
// pointers are borrowed: Shutdown nulls them and deletes nothing.
CTreadable* CPathGraph::sPathObjects[kMaxPathObjects] = {};
uint8_t CPathGraph::sRoadBlockFlags[kMaxPathObjects] = {};
int32_t CPathGraph::sNumPathObjects = 0;
// The four link arrays run in parallel, so index l describes one directed link in all of them. A
// node owns the run from firstLink to firstLink + linkCount - 1.
int16_t CPathGraph::sLinkTargets[kMaxLinks] = {};
int16_t CPathGraph::sLinkLengths[kMaxLinks] = {};
uint8_t CPathGraph::sLinkFlags[kMaxLinks] = {};
int16_t CPathGraph::sLinkRoadLinks[kMaxLinks] = {};
int32_t CPathGraph::sNumLinks = 0;
uint16_t CPathGraph::sNumGroups[2] = {};
CPathNode CPathGraph::sBucketHeads[kNumBuckets];
CPathNode* CPathGraph::sTouched[kMaxNodes] = {};
int32_t CPathGraph::sNumTouched = 0;
CPathGraphLinks CPathGraph::sLinks;
uint64_t CPathGraph::sFilledBuckets[kNumBuckets / 64] = {};

// The entries of one graph type for every model id below the table's size. Few models carry
// paths, so a model's group of 12 is made when an entry of it is stored; the models without one
// read as a group of empty entries.
using CPathGroup = std::array<CPathEntry, CPathGraph::kEntriesPerModel>;

struct CPathEntryTable
{
    // Indexed by model id; a null pointer means that no entry of that model was stored. The car
    // and footpath tables are resized to the same gModelCount.
    std::vector<std::unique_ptr<CPathGroup>> groups;

    const CPathGroup& Of(int32_t model) const;
};

namespace {

CPathEntryTable gCarEntries;
CPathEntryTable gPedEntries;
int32_t gModelCount = 0;
// Kept apart from gModelCount because tables of zero models also count as allocated, and
// PreparePathData tests this flag alone before it builds.
bool gTablesAllocated = false;
const CPathGroup kNoEntries{};

const char* const kSizeMessage = "Size of this thing:%d needs increasing";

bool InTable(int32_t model, int32_t entry)
{
    // The flag and the model range are tested together, so once the tables are freed every lookup
    // is refused until they are allocated again.
    return gTablesAllocated && model >= 0 && model < gModelCount && entry >= 0 &&
           entry < CPathGraph::kEntriesPerModel;
}

void FreeTables()
{
    gCarEntries.groups.clear();
    gCarEntries.groups.shrink_to_fit();
    gPedEntries.groups.clear();
    gPedEntries.groups.shrink_to_fit();
    gModelCount = 0;
    gTablesAllocated = false;
}

// The entry a `next` field names: 0..11, else none (-1), whatever the file said.
int32_t NextOf(const CPathEntry& entry)
{
    return entry.next >= 0 && entry.next < CPathGraph::kEntriesPerModel ? entry.next : -1;
}

int16_t* SlotsOf(CTreadable* object, int32_t graphType)
{
    // Any type other than GRAPH_CAR selects the footpath slots. The result points at
    // kEntriesPerModel node numbers inside the object itself, so writes through it change the
    // object.
    return graphType == GRAPH_CAR ? object->carPathNodes : object->pedPathNodes;
}

// A length in whole units as a link keeps it: truncated toward zero, and held at 32767 where a
// distance (or a position that is not a number) would not fit.
int16_t LinkLength(const CVector& a, const CVector& b)
{
    const float d = (a - b).Magnitude();
    // Written as a negated less-than so that a NaN takes this branch too: a test of d >= 32767
    // would be false for NaN and let it reach the cast. A distance of 12.9 is kept as 12.
    if (!(d < 32767.0f))
        return INT16_MAX;
    return static_cast<int16_t>(d);
}

// The unit vector of (x, y) in the ground plane; no length gives (1, 0).
void GroundDirection(float x, float y, float& outX, float& outY)
{
    CVector v(x, y, 0.0f);
    v.Normalise();
    outX = v.x;
    outY = v.y;
}

// One trace per table and build when the data do not fit, so that a flood of refusals is read once.
struct CFullTables
{
    // Each CGraphBuild holds its own set of these flags, so a table that overflows in both the car
    // and the footpath build is reported once for each.
    bool nodes = false, links = false, roadLinks = false, connections = false;

    static void Report(bool& reported, int32_t capacity)
    {
        if (!reported)
            TraceMessage(kSizeMessage, capacity);
        reported = true;
    }
};

}  // namespace

const CPathGroup& CPathEntryTable::Of(int32_t model) const
{
    // An id out of range and a model without a group both give the shared empty group, so callers
    // can loop over the 12 entries without a test of their own.
    if (model < 0 || static_cast<size_t>(model) >= groups.size() || !groups[static_cast<size_t>(model)])
        return kNoEntries;
    return *groups[static_cast<size_t>(model)];
}

// ---- lifecycle --------------------------------------------------------------------------------------

void CPathGraph::Init()
{
    sNumNodes = 0;
    sNumCarNodes = 0;
    sNumPedNodes = 0;
    sNumPathObjects = 0;
    sNumLinks = 0;
    sNumRoadLinks = 0;
    // Only the counts and the route distances are reset here; the other node fields, the link
    // arrays and the object pointers keep what they held until something overwrites them. Shutdown
    // is the call that clears them.
    for (CPathNode& node : sNodes)
        node.routeDistance = kUnreached;
}

void CPathGraph::Shutdown()
{
    FreeTables();
    for (CPathNode& node : sNodes)
        node = CPathNode{};
    for (CPathNode& head : sBucketHeads)
        head = CPathNode{};
    std::fill(std::begin(sFilledBuckets), std::end(sFilledBuckets), uint64_t{0});
    for (CRoadLink& link : sRoadLinks)
        link = CRoadLink{};
    std::fill(std::begin(sPathObjects), std::end(sPathObjects), nullptr);
    std::fill(std::begin(sRoadBlockFlags), std::end(sRoadBlockFlags), uint8_t{0});
    std::fill(std::begin(sLinkTargets), std::end(sLinkTargets), int16_t{0});
    std::fill(std::begin(sLinkLengths), std::end(sLinkLengths), int16_t{0});
    std::fill(std::begin(sLinkFlags), std::end(sLinkFlags), uint8_t{0});
    std::fill(std::begin(sLinkRoadLinks), std::end(sLinkRoadLinks), int16_t{0});
    std::fill(std::begin(sTouched), std::end(sTouched), nullptr);
    sNumTouched = 0;
    sNumGroups[GRAPH_CAR] = sNumGroups[GRAPH_PED] = 0;
    sNumNodes = sNumCarNodes = sNumPedNodes = 0;
    sNumPathObjects = sNumLinks = sNumRoadLinks = 0;
}

void CPathGraph::SetLinks(const CPathGraphLinks& links)
{
    sLinks = links;
}

// ---- the entry tables -------------------------------------------------------------------------------

void CPathGraph::AllocateModelPathTables(int32_t modelCount)
{
    // Entries stored earlier are lost, so this call has to come before the first entry is stored.
    // A zero or negative count leaves empty tables that refuse every entry but still let
    // PreparePathData run.
    FreeTables();
    gModelCount = modelCount > 0 ? modelCount : 0;
    gCarEntries.groups.resize(static_cast<size_t>(gModelCount));
    gPedEntries.groups.resize(static_cast<size_t>(gModelCount));
    gTablesAllocated = true;
}

namespace {

void StoreEntry(CPathEntryTable& table, const char* kind, int16_t model, int16_t entry, const CPathEntry& value)
{
    // The range test must come before the indexing below, which has no check of its own. A refused
    // entry leaves the tables untouched.
    if (!InTable(model, entry)) {
        TraceMessage("%s path entry %d of model %d lies outside the path tables; refused", kind, entry, model);
        return;
    }
    std::unique_ptr<CPathGroup>& group = table.groups[static_cast<size_t>(model)];
    if (!group)
        group = std::make_unique<CPathGroup>();
    if (value.type != PATH_ENTRY_NONE) {
        // Only entries with a lower index are compared, by x and y and not by z, so one point
        // above another is reported as well. The message is a warning: the value is stored all the
        // same.
        for (int32_t i = 0; i < entry; i++) {
            const CPathEntry& old = (*group)[static_cast<size_t>(i)];
            if (old.x == value.x && old.y == value.y) {
                TraceMessage("Several %s nodes on one road segment have identical coordinates (%d==%d && %d==%d)\n",
                             kind, value.x, old.x, value.y, old.y);
                TraceMessage("Modelindex of cullprit: %d\n\n", model);
            }
        }
    }
    (*group)[static_cast<size_t>(entry)] = value;
}

}  // namespace

void CPathGraph::StoreCarPathEntry(int16_t model, int16_t entry, uint8_t type, int8_t next, int16_t x, int16_t y,
                                   int16_t z, int8_t lanesA, int8_t lanesB)
{
    StoreEntry(gCarEntries, "car", model, entry, CPathEntry{x, y, z, type, next, lanesA, lanesB, 0});
}

void CPathGraph::StorePedPathEntry(int16_t model, int16_t entry, uint8_t type, int8_t next, int16_t x, int16_t y,
                                   int16_t z, bool crossing)
{
    StoreEntry(gPedEntries, "ped", model, entry, CPathEntry{x, y, z, type, next, 0, 0, uint8_t(crossing ? 1 : 0)});
}

const CPathEntry* CPathGraph::GetCarPathEntry(int32_t model, int32_t entry)
{
    // For a model without a group the pointer leads to the shared empty group, so it will not show
    // an entry stored for that model later. Pointers into a real group last until the tables are
    // freed, which PreparePathData does once it has built the graph.
    return InTable(model, entry) ? &gCarEntries.Of(model)[static_cast<size_t>(entry)] : nullptr;
}

const CPathEntry* CPathGraph::GetPedPathEntry(int32_t model, int32_t entry)
{
    return InTable(model, entry) ? &gPedEntries.Of(model)[static_cast<size_t>(entry)] : nullptr;
}

void CPathGraph::RegisterPathObject(CTreadable* object)
{
    // When the array is full the object is dropped after a trace; it gets no index and so takes no
    // part in the build. The build reads the model index of each registered object without a null
    // test, so the pointer must be valid and stay so.
    if (sNumPathObjects >= kMaxPathObjects) {
        TraceMessage(kSizeMessage, kMaxPathObjects);
        return;
    }
    sPathObjects[sNumPathObjects++] = object;
}

bool CPathGraph::LoadPreparedPathData()
{
    CFileAccess::SetDir("");
    // The result is false on every call, so PreparePathData goes on to build the graph from the
    // entries whenever the tables are allocated.
    return false;
}

CVector CPathGraph::GetEntryWorldPosition(int16_t x, int16_t y, int16_t z, int32_t objectIndex)
{
    // Entry coordinates are in sixteenths of a unit: a stored 40 becomes 2.5. With an index that
    // names no object the scaled point is returned in the model's own space, without the matrix.
    const CVector local(x * 0.0625f, y * 0.0625f, z * 0.0625f);
    if (objectIndex < 0 || objectIndex >= sNumPathObjects || !sPathObjects[objectIndex])
        return local;
    return MultiplyMatrixVector(sPathObjects[objectIndex]->matrix, local);
}

// ---- the build --------------------------------------------------------------------------------------

namespace {

// Data problems of the car entries, reported and built anyway.
void ReportIllegalBlocks()
{
    for (int32_t model = 0; model < gModelCount; model++) {
        if (!gCarEntries.groups[static_cast<size_t>(model)])
            continue;
        const CPathGroup& group = gCarEntries.Of(model);
        int32_t internal = 0, external = 0;
        for (const CPathEntry& entry : group) {
            internal += entry.type == PATH_ENTRY_INTERNAL;
            external += entry.type == PATH_ENTRY_EXTERNAL;
        }
        // Two internals with three externals are reported, while one internal with four externals
        // is not, so a simple junction passes.
        if (internal > 1 && external != 2)
            TraceMessage("ILLEGAL BLOCK. MORE THAN 1 INTERNALS AND NOT 2 EXTERNALS (Modelindex:%d)\n", model);
    }
    for (int32_t model = 0; model < gModelCount; model++) {
        if (!gCarEntries.groups[static_cast<size_t>(model)])
            continue;
        const CPathGroup& group = gCarEntries.Of(model);
        for (int32_t k = 0; k < CPathGraph::kEntriesPerModel; k++) {
            const CPathEntry& entry = group[static_cast<size_t>(k)];
            if (entry.type != PATH_ENTRY_EXTERNAL)
                continue;
            // The entry's index and the model fill the two numbers.
            if (entry.lanesA < 0)
                TraceMessage("ILLEGAL BLOCK. NEGATIVE NUMBER OF LANES (Obj:%d MI:%d)\n", k, model);
            if (entry.lanesB < 0)
                TraceMessage("ILLEGAL BLOCK. NEGATIVE NUMBER OF LANES (Obj:%d MI:%d)\n", k, model);
            // This test is separate from the two above, so one entry can cause several messages:
            // counts of -1 and 1 give a negative-lanes message and, as their sum is 0, this one
            // too.
            if (entry.lanesA + entry.lanesB <= 0)
                TraceMessage("ILLEGAL BLOCK. NO LANES IN NODE (Obj:%d MI:%d)\n", k, model);
        }
    }
}

// Road-block sites: road pieces of one node between two connection points that carry four lanes
// or more, and every eighth of the others.
void MarkRoadBlockSites()
{
    for (int32_t o = 0; o < CPathGraph::sNumPathObjects; o++) {
        const CPathGroup& group = gCarEntries.Of(CPathGraph::sPathObjects[o]->modelIndex);
        int32_t internal = 0, external = 0, lanes = INT_MIN, largestX = 0, largestY = 0;
        for (const CPathEntry& entry : group) {
            if (entry.type == PATH_ENTRY_INTERNAL)
                internal++;
            if (entry.type != PATH_ENTRY_EXTERNAL)
                continue;
            external++;
            // The wider of the external entries decides. Starting from INT_MIN does no harm when
            // there are none, because the test for exactly two externals fails before the lane
            // count is looked at.
            lanes = std::max(lanes, entry.lanesA + entry.lanesB);
            largestX = std::max(largestX, std::abs(int32_t(entry.x)));
            largestY = std::max(largestY, std::abs(int32_t(entry.y)));
        }
        // The lane count is the sum of both directions, so 2 + 2 qualifies. Narrower pieces
        // qualify by their registration index, at 4, 12, 20 and so on, which makes the choice
        // depend on the order in which objects were registered.
        if (internal != 1 || external != 2 || (lanes < 4 && o % 8 != 4))
            continue;
        uint8_t& flags = CPathGraph::sRoadBlockFlags[o];
        flags |= CPathGraph::kRoadBlockSite;
        // The offsets are in the model's own space, before the object's matrix is applied. A tie
        // counts as not along x.
        if (largestX > largestY)
            flags |= CPathGraph::kRoadBlockAlongX;
        else
            flags &= static_cast<uint8_t>(~CPathGraph::kRoadBlockAlongX);
    }
}

// The build of one graph type: what it appends, and the traces of what did not fit.
class CGraphBuild
{
public:
    // The present node and link counts are remembered as the start of this graph. Everything below
    // them belongs to an earlier build, and the footpath build must neither count nor renumber it.
    CGraphBuild(int32_t graphType, CPathConnection* connections, const CPathEntryTable& entries, float mergeDistance)
        : mType(graphType), mCars(graphType == GRAPH_CAR), mConnections(connections), mEntries(entries),
          mMerge(mergeDistance), mFirstNode(CPathGraph::sNumNodes), mFirstLink(CPathGraph::sNumLinks)
    {}

    void Run()
    {
        // The order matters. Connections need the slots that node creation fills, and links need
        // the complete node numbering and all joined connections. The last steps read finished
        // links; removing nodes any earlier would break both the numbers held in the connections
        // and the counting in MakeLinks.
        ClearSlots();
        MakeInternalNodes();
        MakeConnections();
        for (int32_t n = mFirstNode; n < CPathGraph::sNumNodes; n++)
            MakeLinks(n);
        if (mCars) {
            FixUpLanes();
            MarkDeadEnds();
        } else {
            RemoveIsolatedNodes();
        }
    }

private:
    const CPathGroup& GroupOf(int32_t object) const
    {
        return mEntries.Of(CPathGraph::sPathObjects[object]->modelIndex);
    }

    void ClearSlots()
    {
        // -1 means no node. JoinedNode returns the slot as it stands, so slots left over from an
        // earlier build would attach connections to the wrong nodes.
        for (int32_t o = 0; o < CPathGraph::sNumPathObjects; o++)
            std::fill_n(SlotsOf(CPathGraph::sPathObjects[o], mType), CPathGraph::kEntriesPerModel, int16_t{-1});
    }

    void MakeInternalNodes()
    {
        for (int32_t o = 0; o < CPathGraph::sNumPathObjects; o++) {
            const CPathGroup& group = GroupOf(o);
            int16_t* slots = SlotsOf(CPathGraph::sPathObjects[o], mType);
            for (int32_t k = 0; k < CPathGraph::kEntriesPerModel; k++) {
                const CPathEntry& entry = group[static_cast<size_t>(k)];
                if (entry.type != PATH_ENTRY_INTERNAL)
                    continue;
                // A refused entry keeps its slot at -1, so external entries that would join it are
                // skipped and no link is made to it.
                if (CPathGraph::sNumNodes >= CPathGraph::kMaxNodes) {
                    CFullTables::Report(mFull.nodes, CPathGraph::kMaxNodes);
                    continue;
                }
                CPathNode& node = CPathGraph::sNodes[CPathGraph::sNumNodes];
                node.position = CPathGraph::GetEntryWorldPosition(entry.x, entry.y, entry.z, o);
                node.objectIndex = static_cast<int16_t>(o);
                node.flags = static_cast<uint8_t>((node.flags & ~CPathNode::kKindMask) | 1);
                node.bucketPrevious = node.bucketNext = nullptr;
                node.firstLink = static_cast<int16_t>(CPathGraph::sNumLinks);
                node.linkCount = 0;
                // Nodes are numbered object by object and, within an object, by rising entry
                // index. MakeLinks relies on this when it looks for an object's nodes near one
                // another.
                slots[k] = static_cast<int16_t>(CPathGraph::sNumNodes++);
            }
        }
    }

    // The node an external entry joins: its own next, else the first entry that names it; -1
    // when that entry made no node (an external entry that no internal entry names joins nothing).
    static int32_t JoinedNode(const CPathGroup& group, const int16_t* slots, int32_t k)
    {
        // The entry's own next wins, and the search runs only when it names nothing. If external
        // entry 3 has next -1 and entry 1 has next 3, the loop stops at 1 and the result is
        // slots[1]. Slots of external entries stay at -1, so a chain that leads to another
        // external joins nothing.
        int32_t i = NextOf(group[static_cast<size_t>(k)]);
        for (int32_t j = 0; i < 0 && j < CPathGraph::kEntriesPerModel; j++) {
            if (NextOf(group[static_cast<size_t>(j)]) == k)
                i = j;
        }
        return i < 0 ? -1 : slots[i];
    }

    void MakeConnections()
    {
        // The array is shared by both builds, so the count is what discards the car connections
        // before the footpath ones are made.
        mNumConnections = 0;
        for (int32_t o = 0; o < CPathGraph::sNumPathObjects; o++) {
            const CPathGroup& group = GroupOf(o);
            const int16_t* slots = SlotsOf(CPathGraph::sPathObjects[o], mType);
            for (int32_t k = 0; k < CPathGraph::kEntriesPerModel; k++) {
                const CPathEntry& entry = group[static_cast<size_t>(k)];
                if (entry.type != PATH_ENTRY_EXTERNAL)
                    continue;
                const int32_t node = JoinedNode(group, slots, k);
                if (node < 0)
                    continue;
                Connect(CPathGraph::GetEntryWorldPosition(entry.x, entry.y, entry.z, o), node, entry);
            }
        }
    }

    void Connect(const CVector& p, int32_t node, const CPathEntry& entry)
    {
        // The nearest open point within the merge distance, by the larger of |dx| and |dy|.
        float best = mMerge;
        CPathConnection* found = nullptr;
        for (int32_t c = 0; c < mNumConnections; c++) {
            CPathConnection& connection = mConnections[c];
            // A joined point takes no further ends, so a third end at the same place opens a new
            // point. Points still open after the last object give no links.
            if (connection.state != CPathConnection::kOpen)
                continue;
            const float dx = std::fabs(connection.position.x - p.x);
            const float dy = std::fabs(connection.position.y - p.y);
            if (dx < best && dy < best) {
                best = std::max(dx, dy);
                found = &connection;
            }
        }
        if (!found) {
            if (mNumConnections >= CPathGraph::kMaxConnections) {
                CFullTables::Report(mFull.connections, CPathGraph::kMaxConnections);
                return;
            }
            CPathConnection& open = mConnections[mNumConnections++];
            open = CPathConnection{};
            open.position = p;
            open.nodeA = static_cast<int16_t>(node);
            if (mCars) {
                open.lanesA = entry.lanesA;
                open.lanesB = entry.lanesB;
            }
            // The opening end supplies nodeA, the position and, for cars, the lane counts.
            // Direction and nodeB wait for the second end.
            open.state = CPathConnection::kOpen;
            return;
        }
        found->nodeB = static_cast<int16_t>(node);
        found->state = CPathConnection::kJoined;
        // The joint sits halfway between the two ends: x values of 10.0 and 10.4 give 10.2. Both
        // nodes later look up their road link with this one stored position, so they find the same
        // record.
        found->position = (found->position + p) * 0.5f;
        const CVector& a = CPathGraph::sNodes[found->nodeA].position;
        const CVector& b = CPathGraph::sNodes[found->nodeB].position;
        // The direction points from nodeB towards nodeA and is taken between the nodes, not
        // between the two connection ends, which may nearly coincide.
        GroundDirection(a.x - b.x, a.y - b.y, found->directionX, found->directionY);
        // A one-way end meeting a two-way one gives the joint its one-way counts, crossed over.
        if (mCars && found->lanesA != 0 && found->lanesB != 0 && (entry.lanesA == 0 || entry.lanesB == 0)) {
            // An opening end with 2 and 2 lanes meeting an entry with 0 and 3 becomes 3 and 0. In
            // the other cases the counts of the opening end stand.
            found->lanesA = entry.lanesB;
            found->lanesB = entry.lanesA;
        }
    }

    // The road-link record at the point with the direction, made when there is none; -1 when the
    // table is full.
    int32_t RoadLinkAt(float x, float y, float directionX, float directionY, int32_t node, int8_t lanesA,
                       int8_t lanesB)
    {
        for (int32_t r = 0; r < CPathGraph::sNumRoadLinks; r++) {
            const CRoadLink& link = CPathGraph::sRoadLinks[r];
            // Exact comparison of floats works because both ends of a link use the same stored
            // joint or compute the same midpoint and direction. A change to that arithmetic at one
            // end only would make two records for one road.
            if (link.directionX == directionX && link.directionY == directionY && link.x == x && link.y == y)
                return r;
        }
        if (CPathGraph::sNumRoadLinks >= CPathGraph::kMaxRoadLinks) {
            CFullTables::Report(mFull.roadLinks, CPathGraph::kMaxRoadLinks);
            return -1;
        }
        CRoadLink& link = CPathGraph::sRoadLinks[CPathGraph::sNumRoadLinks];
        link = CRoadLink{};
        link.x = x;
        link.y = y;
        link.directionX = directionX;
        link.directionY = directionY;
        // The node and the lane counts come from the caller that makes the record; a later caller
        // that finds it changes nothing. As links are made in rising node order, the
        // lower-numbered end is normally the one kept, and TakeLanes uses it to tell which way the
        // counts run.
        link.node = static_cast<int16_t>(node);
        link.lanesA = lanesA;
        link.lanesB = lanesB;
        return CPathGraph::sNumRoadLinks++;
    }

    void AppendLink(int32_t n, int32_t target, uint8_t flags, int32_t roadLink)
    {
        CPathNode& node = CPathGraph::sNodes[n];
        // The second limit keeps the node's link count from passing 127. Either limit refuses the
        // link under the same trace, and the count is left unchanged so that the node's run holds
        // only stored links.
        if (CPathGraph::sNumLinks >= CPathGraph::kMaxLinks || node.linkCount == INT8_MAX) {
            CFullTables::Report(mFull.links, CPathGraph::kMaxLinks);
            return;
        }
        // Links go to the common end of the arrays, so all links of one node must be appended
        // before those of the next; otherwise its run would not be contiguous.
        const int32_t l = CPathGraph::sNumLinks++;
        CPathGraph::sLinkTargets[l] = static_cast<int16_t>(target);
        CPathGraph::sLinkLengths[l] = LinkLength(node.position, CPathGraph::sNodes[target].position);
        CPathGraph::sLinkFlags[l] = flags;
        CPathGraph::sLinkRoadLinks[l] = static_cast<int16_t>(roadLink);
        node.linkCount++;
    }

    void MakeLinks(int32_t n)
    {
        CPathNode& node = CPathGraph::sNodes[n];
        node.linkCount = 0;
        node.firstLink = static_cast<int16_t>(CPathGraph::sNumLinks);

        // Across the joined connection points.
        for (int32_t c = 0; c < mNumConnections; c++) {
            const CPathConnection& connection = mConnections[c];
            if (connection.state != CPathConnection::kJoined || (connection.nodeA != n && connection.nodeB != n))
                continue;
            // Each joined connection is met once from either node, which gives two directed links.
            // For cars both carry the same road-link record.
            const int32_t other = connection.nodeA == n ? connection.nodeB : connection.nodeA;
            int32_t roadLink = -1;
            if (mCars) {
                roadLink = RoadLinkAt(connection.position.x, connection.position.y, connection.directionX,
                                      connection.directionY, n, connection.lanesA, connection.lanesB);
                // A car link must have a record, because FixUpLanes indexes the road links without
                // a test. When that table is full the link is left out as well.
                if (roadLink < 0)
                    continue;
            }
            AppendLink(n, other, 0, roadLink);
        }

        // Within the object: its nodes are consecutive, and the k-th of them is entry k.
        const int32_t object = node.objectIndex;
        const CPathGroup& group = GroupOf(object);
        // An object has at most 12 nodes, so this window on either side covers them all. The lower
        // bound at mFirstNode keeps out car nodes of the same object, which would otherwise be
        // counted in the footpath build.
        const int32_t low = std::max(mFirstNode, n - CPathGraph::kEntriesPerModel);
        const int32_t high = std::min(CPathGraph::sNumNodes, n + CPathGraph::kEntriesPerModel);
        // If nodes 38 to 41 belong to the object and n is 40, two come before it, so idx is 2 and
        // node 41 is taken as entry 3. This matches the entries only while a model's internal
        // entries fill the lowest indexes without a gap.
        int32_t idx = 0;
        for (int32_t q = low; q < n; q++)
            idx += CPathGraph::sNodes[q].objectIndex == object;
        const CPathEntry& own = group[static_cast<size_t>(idx)];
        for (int32_t q = low; q < high; q++) {
            if (q == n || CPathGraph::sNodes[q].objectIndex != object)
                continue;
            const int32_t j = idx + (q - n);
            if (j < 0 || j >= CPathGraph::kEntriesPerModel)
                continue;
            const CPathEntry& other = group[static_cast<size_t>(j)];
            // A next in either entry is enough to link the pair. Each node looks at both
            // directions, so both ends reach the same answer and the link exists each way.
            const bool ownNamesOther = NextOf(own) == j;
            const bool otherNamesOwn = NextOf(other) == idx;
            if (!ownNamesOther && !otherNamesOwn)
                continue;
            const CVector& a = node.position;
            const CVector& b = CPathGraph::sNodes[q].position;
            if (mCars) {
                // The midpoint, and the direction from the higher-numbered node to the lower.
                float dx = 0.0f, dy = 0.0f;
                GroundDirection(b.x - a.x, b.y - a.y, dx, dy);
                // Both ends must ask for the same direction. With nodes 5 and 8, node 5 computes
                // the direction 5 to 8 and turns it round, while node 8 computes 8 to 5 and keeps
                // it.
                if (n < q) {
                    dx = -dx;
                    dy = -dy;
                }
                // The entries of a piece give no lane counts for its inner stretches, so both
                // start as -1 and wait for FixUpLanes.
                const int32_t roadLink = RoadLinkAt((a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, dx, dy, n, -1, -1);
                if (roadLink >= 0)
                    AppendLink(n, q, 0, roadLink);
            } else {
                // The crossing mark counts only on the entry whose next makes the link; a mark on
                // the entry that is merely named has no effect here.
                const bool crossing = (ownNamesOther && (own.flags & 1)) || (otherNamesOwn && (other.flags & 1));
                AppendLink(n, q, crossing ? CPathGraph::kLinkCrossing : 0, -1);
            }
        }
    }

    // Midpoint records take their lane counts from a neighbouring record through the nodes of two
    // links, in at most 10 passes; what stays undetermined becomes one lane each way.
    void FixUpLanes()
    {
        bool clean = false;
        for (int32_t pass = 0; pass < 10 && !clean; pass++) {
            clean = true;
            // Only nodes with exactly two links pass counts on, as a junction does not tell which
            // road to follow. Changes take effect at once, so a chain numbered in the direction of
            // travel can settle in one pass, while against the numbering one record is settled per
            // pass.
            for (int32_t n = 0; n < CPathGraph::sNumNodes; n++) {
                const CPathNode& node = CPathGraph::sNodes[n];
                if (node.linkCount != 2)
                    continue;
                CRoadLink& r1 = CPathGraph::sRoadLinks[CPathGraph::sLinkRoadLinks[node.firstLink]];
                CRoadLink& r2 = CPathGraph::sRoadLinks[CPathGraph::sLinkRoadLinks[node.firstLink + 1]];
                if (r1.lanesA == -1 && r2.lanesA != -1)
                    TakeLanes(r1, r2, n);
                else if (r2.lanesA == -1 && r1.lanesA != -1)
                    TakeLanes(r2, r1, n);
                else if (r1.lanesA != -1)
                    continue;  // both known
                clean = false;  // taken, or both still undetermined
            }
        }
        for (int32_t n = 0; n < CPathGraph::sNumNodes; n++) {
            const CPathNode& node = CPathGraph::sNodes[n];
            for (int32_t l = node.firstLink; l < node.firstLink + node.linkCount; l++) {
                CRoadLink& record = CPathGraph::sRoadLinks[CPathGraph::sLinkRoadLinks[l]];
                if (record.lanesA < 0)
                    record.lanesA = 1;
                if (record.lanesB < 0)
                    record.lanesB = 1;
            }
        }
    }

    static void TakeLanes(CRoadLink& to, const CRoadLink& from, int32_t n)
    {
        // The counts of a record are relative to its node. If from belongs to n and has 2 and 1,
        // to becomes 1 and 2; if it belongs to the far end they are copied as they are. Setting
        // to.node to n fixes the side from which the new counts are read when they are passed on.
        const bool crossed = from.node == n;
        to.lanesA = crossed ? from.lanesB : from.lanesA;
        to.lanesB = crossed ? from.lanesA : from.lanesB;
        to.node = static_cast<int16_t>(n);
    }

    // A node with fewer than two neighbours that lead on is a dead end, and so, pass by pass, is
    // every node of its road back to the first junction. The marks of an earlier build go first.
    static void MarkDeadEnds()
    {
        for (int32_t n = 0; n < CPathGraph::sNumNodes; n++)
            CPathGraph::sNodes[n].flags &= static_cast<uint8_t>(~CPathNode::kDeadEnd);
        // Marks are only added, so the loop must end. On a spur a-b-c that leaves a junction, a
        // has one neighbour and is marked, then b has only c left, then c only the junction. A
        // closed ring stays unmarked, since every node keeps two neighbours that lead on.
        bool changed = true;
        while (changed) {
            changed = false;
            for (int32_t n = 0; n < CPathGraph::sNumNodes; n++) {
                CPathNode& node = CPathGraph::sNodes[n];
                node.flags &= static_cast<uint8_t>(~(CPathNode::kSwitchedOff | CPathNode::kStartOff));
                if (node.flags & CPathNode::kDeadEnd)
                    continue;
                int32_t leadOn = 0;
                for (int32_t l = node.firstLink; l < node.firstLink + node.linkCount; l++)
                    leadOn += !(CPathGraph::sNodes[CPathGraph::sLinkTargets[l]].flags & CPathNode::kDeadEnd);
                if (leadOn < 2) {
                    node.flags |= CPathNode::kDeadEnd;
                    changed = true;
                }
            }
        }
    }

    // A footpath node without links goes; every later node, link target and object slot moves
    // down by one.
    void RemoveIsolatedNodes()
    {
        // The index does not advance after a removal, because the next node has just moved into
        // this place. Links are not moved, so firstLink of the remaining nodes stays valid.
        for (int32_t n = mFirstNode; n < CPathGraph::sNumNodes;) {
            if (CPathGraph::sNodes[n].linkCount != 0) {
                n++;
                continue;
            }
            std::copy(CPathGraph::sNodes + n + 1, CPathGraph::sNodes + CPathGraph::sNumNodes, CPathGraph::sNodes + n);
            // Car links come before mFirstLink and point only at car nodes, whose numbers do not
            // change.
            for (int32_t l = mFirstLink; l < CPathGraph::sNumLinks; l++) {
                if (CPathGraph::sLinkTargets[l] > n)
                    CPathGraph::sLinkTargets[l]--;
            }
            for (int32_t o = 0; o < CPathGraph::sNumPathObjects; o++) {
                int16_t* slots = SlotsOf(CPathGraph::sPathObjects[o], mType);
                // The object's later slots close up as well. Slots 5, 6, 7 with node 6 removed
                // become 5, 7, then 5, 6 with -1 behind, so afterwards a slot's position need not
                // be the entry's index.
                int16_t* end = std::remove(slots, slots + CPathGraph::kEntriesPerModel, int16_t(n));
                std::fill(end, slots + CPathGraph::kEntriesPerModel, int16_t{-1});
                for (int16_t* slot = slots; slot != end; slot++) {
                    if (*slot > n)
                        (*slot)--;
                }
            }
            CPathGraph::sNumNodes--;
        }
    }

    int32_t mType;
    bool mCars;
    CPathConnection* mConnections;
    const CPathEntryTable& mEntries;
    float mMerge;
    int32_t mFirstNode;
    int32_t mFirstLink;
    int32_t mNumConnections = 0;
    CFullTables mFull;
};

}  // namespace

void CPathGraph::BuildNodesAndLinks(int32_t graphType, CPathConnection* connections, const CPathEntryTable& entries,
                                    float mergeDistance)
{
    // What the call makes is appended behind the present nodes and links. Calling for cars first
    // is what puts their nodes in front.
    CGraphBuild(graphType, connections, entries, mergeDistance).Run();
}

void CPathGraph::PreparePathData()
{
    TraceMessage("PreparePathData\n");
    if (!LoadPreparedPathData() && gTablesAllocated) {
        std::vector<CPathConnection> connections(kMaxConnections);
        sNumLinks = 0;
        for (CPathNode& node : sNodes)
            node.flags &= static_cast<uint8_t>(~CPathNode::kKindMask);
        ReportIllegalBlocks();
        sNumNodes = 0;
        // sNumCarNodes has to be set between the two builds: it is the border between the graphs,
        // and the group fill uses it as the end of one range and the start of the other.
        BuildNodesAndLinks(GRAPH_CAR, connections.data(), gCarEntries, 1.0f);
        sNumCarNodes = sNumNodes;
        BuildNodesAndLinks(GRAPH_PED, connections.data(), gPedEntries, 1.0f);
        sNumPedNodes = sNumNodes - sNumCarNodes;
        // This reads the car entries, so it has to come before the tables are freed.
        MarkRoadBlockSites();
        connections = {};
        ComputeFloodFillGroups(GRAPH_CAR);
        ComputeFloodFillGroups(GRAPH_PED);
        // With the tables gone, a second call builds nothing until they are allocated again, and
        // the stored entries can no longer be read.
        FreeTables();
    }
    TraceMessage("Done with PreparePathData\n");
}

void CPathGraph::ComputeFloodFillGroups(int32_t graphType)
{
    const int32_t first = graphType == GRAPH_CAR ? 0 : sNumCarNodes;
    const int32_t end = graphType == GRAPH_CAR ? sNumCarNodes : sNumNodes;
    // Zero stands for a node not reached yet, so groups are numbered from 1.
    for (int32_t n = first; n < end; n++)
        sNodes[n].group = 0;
    int32_t group = 1;
    int32_t unfilled = first;  // every node before it has its group
    for (;; group++) {
        // This index never goes back, so finding all the seeds costs one walk over the range
        // however many groups there are.
        while (unfilled < end && sNodes[unfilled].group != 0)
            unfilled++;
        if (group > 1500)
            TraceMessage("NumNodes:%d Accounted for:%d\n", end - first, unfilled - first);
        if (unfilled >= end)
            break;
        CPathNode& seed = sNodes[unfilled];
        seed.group = static_cast<uint16_t>(group);
        if (seed.linkCount == 0) {
            if (graphType == GRAPH_CAR)
                TraceMessage("Single car node: %f %f %f (%d)\n", seed.position.x, seed.position.y, seed.position.z,
                             sPathObjects[seed.objectIndex]->modelIndex);
            else
                TraceMessage("Single ped node: %f %f %f\n", seed.position.x, seed.position.y, seed.position.z);
        }
        // Depth first, the stack linked through bucketNext.
        CPathNode* stack = &seed;
        seed.bucketNext = nullptr;
        while (stack) {
            CPathNode* node = stack;
            stack = node->bucketNext;
            // Each node's pointer is cleared as it leaves the stack, so no chain is left in the
            // nodes when the fill ends.
            node->bucketNext = nullptr;
            for (int32_t l = node->firstLink; l < node->firstLink + node->linkCount; l++) {
                const int32_t target = sLinkTargets[l];
                if (target < first || target >= end || sNodes[target].group != 0)
                    continue;
                // The group is set when the node is pushed, not when it is popped. A node can
                // therefore be on the stack only once, which matters because it has a single
                // bucketNext to hold its place.
                sNodes[target].group = static_cast<uint16_t>(group);
                sNodes[target].bucketNext = stack;
                stack = &sNodes[target];
            }
        }
    }
    // The loop ends with the number of a group that found no seed, so the count is one less; an
    // empty range gives 0.
    sNumGroups[graphType == GRAPH_CAR ? GRAPH_CAR : GRAPH_PED] = static_cast<uint16_t>(group - 1);
    TraceMessage("GraphType:%d. FloodFill groups:%d\n", graphType, group - 1);
}
