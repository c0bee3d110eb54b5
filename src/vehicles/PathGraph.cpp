#include "vehicles/PathGraph.h"

#include <cstddef>
#include <vector>

#include "core/Debug.h"

CTreadable* CPathGraph::sPathObjects[kMaxPathObjects] = {};
int32_t CPathGraph::sNumPathObjects = 0;

namespace {

std::vector<CPathEntry> gCarEntries;
std::vector<CPathEntry> gPedEntries;
int32_t gModelCount = 0;

CPathEntry* FindEntry(std::vector<CPathEntry>& table, int32_t model, int32_t entry)
{
    if (model < 0 || model >= gModelCount || entry < 0 || entry >= CPathGraph::kEntriesPerModel)
        return nullptr;
    return &table[static_cast<size_t>(model) * CPathGraph::kEntriesPerModel + entry];
}

}  // namespace

// No graph is built yet: the entries and the path objects are kept, and no nodes are made of them.
void CPathGraph::Init()
{
    sNumPathObjects = 0;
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
    const size_t size = static_cast<size_t>(gModelCount) * kEntriesPerModel;
    gCarEntries.assign(size, CPathEntry{});
    gPedEntries.assign(size, CPathEntry{});
}

void CPathGraph::StoreCarPathEntry(int16_t model, int16_t entry, uint8_t type, int8_t next, int16_t x, int16_t y,
                                   int16_t z, int8_t lanesA, int8_t lanesB)
{
    if (CPathEntry* e = FindEntry(gCarEntries, model, entry))
        *e = CPathEntry{x, y, z, type, next, lanesA, lanesB, 0};
}

void CPathGraph::StorePedPathEntry(int16_t model, int16_t entry, uint8_t type, int8_t next, int16_t x, int16_t y,
                                   int16_t z, bool crossing)
{
    if (CPathEntry* e = FindEntry(gPedEntries, model, entry))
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
