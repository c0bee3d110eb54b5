// CPathGraph: the graph of car and ped path nodes and its route search, and the per-model path
// entries it is built from.
#pragma once

#include <cstdint>

class CTreadable;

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

    static CTreadable* sPathObjects[kMaxPathObjects];  // placed objects with path entries, in order
    static int32_t sNumPathObjects;

    // Clears the graph and its path objects; level load and map reload.
    static void Init();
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
    // Entry `entry` of a model's car or ped group; null outside the tables.
    static const CPathEntry* GetCarPathEntry(int32_t model, int32_t entry);
    static const CPathEntry* GetPedPathEntry(int32_t model, int32_t entry);
};

// Builds the graph from the path entries of the placed map objects; level load and map reload.
void PreparePathData();
