// CPathGraph: the graph of car and ped path nodes and its route search.
#pragma once

#include <cstdint>

class CPathGraph
{
public:
    // Clears the graph; level load and map reload.
    static void Init();
    // Makes the per-model path entry tables for the model ids below the count; level load.
    static void AllocateModelPathTables(int32_t count);
};

// Builds the graph from the path entries of the placed map objects; level load and map reload.
void PreparePathData();
