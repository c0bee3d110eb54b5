#include "vehicles/PathGraph.h"

// No paths are read yet, so the graph stays empty.
void CPathGraph::Init()
{}

void CPathGraph::AllocateModelPathTables(int32_t)
{}

void PreparePathData()
{}
