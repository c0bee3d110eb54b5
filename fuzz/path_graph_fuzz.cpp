// The road and footpath graph built from the files a level load reads for it: an object-type file
// (its models and their "path" sections) and a scene file placing them, in one input split at the
// first line "#scene". The graph is built, searched, wandered, switched and saved and loaded back.
#include <cstring>
#include <string_view>

#include "FuzzFolder.h"
#include "FuzzWorld.h"
#include "vehicles/PathGraph.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    constexpr std::string_view kSplit = "\n#scene\n";
    const size_t split = input.find(kSplit);
    const std::string_view types = input.substr(0, split);
    const std::string_view scene = split == std::string_view::npos ? std::string_view() : input.substr(split + kSplit.size());
    fuzz::GameFolder& folder = fuzz::GameFolder::Get();
    folder.Write("DATA/MAPS/FUZZ.IPL", scene);
    folder.Write("DATA/MAPS/FUZZ.IDE", types);
    fuzz::LoaderWorld world(fuzz::Stores::World);
    CDataFileLoader::LoadObjectTypes("DATA\\MAPS\\FUZZ.IDE");
    CDataFileLoader::LoadSceneFile("DATA\\MAPS\\FUZZ.IPL");
    CPathGraph::PreparePathData();

    for (int32_t type : {GRAPH_CAR, GRAPH_PED}) {
        const int32_t first = type == GRAPH_CAR ? 0 : CPathGraph::sNumCarNodes;
        const int32_t end = type == GRAPH_CAR ? CPathGraph::sNumCarNodes : CPathGraph::sNumNodes;
        if (first >= end)
            continue;
        const CVector& from = CPathGraph::sNodes[first].position;
        const CVector& to = CPathGraph::sNodes[end - 1].position;
        CPathNode* route[32];
        int16_t count = 0;
        float length = 0;
        CPathGraph::FindRoute(type, from.x, from.y, from.z, -1, to.x, to.y, to.z, route, &count, 32, nullptr, &length,
                              1000.0f, -1);
        CPathGraph::FindRoute(type, 0, 0, 0, first, 0, 0, 0, route, &count, 32, nullptr, &length, 0, end - 1);
        CPathNode* current = &CPathGraph::sNodes[first];
        CPathNode* next = nullptr;
        uint8_t heading = 0;
        CPathGraph::FindNextWanderNode(type, from.x, from.y, from.z, &current, &next, 3, &heading);
        CPathGraph::SwitchNodeAndRoad(first, true);
        CPathGraph::SwitchNodesInAngledArea(from.x, from.y, from.z - 1, to.x, to.y, to.z + 1, 10, type == GRAPH_CAR,
                                            false);
    }
    CPathGraph::SumLaneLengthNear(0, 0);
    static uint8_t block[2 * (CPathGraph::kMaxNodes / 8 + 1)];
    uint32_t length = 0;
    if (CPathGraph::Save(block, sizeof(block), length))
        CPathGraph::Load(block, length);
    return 0;
}
