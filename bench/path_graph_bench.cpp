// The road graph's route search on graphs built the way a level load builds them: road pieces
// placed as treadables, their path entries stored per model, then CPathGraph::PreparePathData.
// A city-size graph holds a grid of 10 x 10 junctions 110 apart joined by road pieces of ten car
// nodes each (1,900 car nodes, 1,980 road links) and a footpath grid of 13 x 13 junctions joined
// by pieces of nine nodes (2,977 ped nodes); a small one the same with 5 x 5 and 3 x 3 junctions
// (425 car and 117 ped nodes, 542 in all). Every search goes from a given start node to the
// corner junction's node, the route kept to the 8 nodes of a car's driving state.
//
// BM_PathGraphBuild times PreparePathData of the city-size graph (the entries stored and the
// pieces registered again untimed before each).
//
// BM_RouteSearchPerNodeReached times three searches on the city-size graph whose starts are
// chosen so that the search reaches about 50, 400 and 1,600 nodes, each repeated, in turn with the
// order rotated from one iteration to the next. It reports the nodes each reached
// (`reached_50` ...), the time per node reached of each in nanoseconds (`ns_per_node_50` ...), the
// ratios of the 400 and 1,600 searches' per-node times over the 50 search's (`ratio_400`,
// `ratio_1600`; the goal is within 0.8..1.2, `within_20_percent`), and `allocations_per_search`
// (the goal is 0).
//
// BM_RouteSearchSmallAgainstCity times the 50-node search in the small graph (the baseline) and
// in the city-size one, in turn with the order swapped every iteration, each graph built afresh
// (untimed) before its side. It reports both sides' time per search in microseconds, the nodes
// each reached, `ratio` (city over small; the goal is within 0.9..1.1) and `within_10_percent`.
//
// Times are the thread's processor time (bench::ThreadSeconds).
#include "CountingAllocator.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "ProcessTime.h"
#include "core/Pools.h"
#include "vehicles/PathGraph.h"
#include "world/EntityWatchPool.h"
#include "world/Treadable.h"

namespace {

constexpr int16_t kCarJunction = 1400;
constexpr int16_t kCarPiece = 1401;
constexpr int16_t kPedJunction = 1402;
constexpr int16_t kPedPiece = 1403;
constexpr float kPitch = 110.0f;
constexpr float kQuarterTurn = 1.5707963f;
constexpr int16_t kRouteNodes = 8;
constexpr int kSearches = 2000;  // in one timing of the 50-node search; fewer for larger ones

template <class Work> double Seconds(Work&& work)
{
    const double start = bench::ThreadSeconds();
    work();
    return bench::ThreadSeconds() - start;
}

int16_t Sixteenths(float units)
{
    return static_cast<int16_t>(units * 16.0f);
}

// A junction: one node and four ends 5 away. A piece: `nodes` nodes 10 apart in a row along y,
// each linked to the next, between two ends 5 beyond the first and the last.
void StoreModels()
{
    CPathGraph::AllocateModelPathTables(4500);
    for (const auto& [model, car] : {std::pair{kCarJunction, true}, {kPedJunction, false}}) {
        const float ends[4][2] = {{-5, 0}, {5, 0}, {0, -5}, {0, 5}};
        if (car)
            CPathGraph::StoreCarPathEntry(model, 0, PATH_ENTRY_INTERNAL, -1, 0, 0, 0, 0, 0);
        else
            CPathGraph::StorePedPathEntry(model, 0, PATH_ENTRY_INTERNAL, -1, 0, 0, 0, false);
        for (int e = 0; e < 4; e++) {
            if (car)
                CPathGraph::StoreCarPathEntry(model, int16_t(1 + e), PATH_ENTRY_EXTERNAL, 0, Sixteenths(ends[e][0]),
                                              Sixteenths(ends[e][1]), 0, 1, 1);
            else
                CPathGraph::StorePedPathEntry(model, int16_t(1 + e), PATH_ENTRY_EXTERNAL, 0, Sixteenths(ends[e][0]),
                                              Sixteenths(ends[e][1]), 0, false);
        }
    }
    for (const auto& [model, nodes] : {std::pair{kCarPiece, 10}, {kPedPiece, 9}}) {
        const bool car = model == kCarPiece;
        const float first = -5.0f * float(nodes - 1), half = 50.0f;
        for (int k = 0; k < nodes; k++) {
            const int8_t next = k + 1 < nodes ? int8_t(k + 1) : int8_t(-1);
            if (car)
                CPathGraph::StoreCarPathEntry(model, int16_t(k), PATH_ENTRY_INTERNAL, next, 0,
                                              Sixteenths(first + 10.0f * float(k)), 0, 0, 0);
            else
                CPathGraph::StorePedPathEntry(model, int16_t(k), PATH_ENTRY_INTERNAL, next, 0,
                                              Sixteenths(first + 10.0f * float(k)), 0, false);
        }
        const int8_t last = int8_t(nodes - 1);
        if (car) {
            CPathGraph::StoreCarPathEntry(model, int16_t(nodes), PATH_ENTRY_EXTERNAL, 0, 0, Sixteenths(-half), 0, 1, 1);
            CPathGraph::StoreCarPathEntry(model, int16_t(nodes + 1), PATH_ENTRY_EXTERNAL, last, 0, Sixteenths(half), 0,
                                          1, 1);
        } else {
            CPathGraph::StorePedPathEntry(model, int16_t(nodes), PATH_ENTRY_EXTERNAL, 0, 0, Sixteenths(-half), 0, false);
            CPathGraph::StorePedPathEntry(model, int16_t(nodes + 1), PATH_ENTRY_EXTERNAL, last, 0, Sixteenths(half), 0,
                                          false);
        }
    }
}

// The placed pieces of one graph: the car grid first, then the footpath grid beside it.
class Town
{
public:
    Town(int carJunctions, int pedJunctions)
    {
        Grid(kCarJunction, kCarPiece, carJunctions, 0.0f);
        Grid(kPedJunction, kPedPiece, pedJunctions, 5000.0f);
    }
    ~Town()
    {
        for (CTreadable* piece : mPieces)
            delete piece;
    }
    Town(const Town&) = delete;
    Town& operator=(const Town&) = delete;

    bool Placed() const { return mPlaced; }

    // The level load's part: the entries stored, the pieces registered, the graph built.
    void Register() const
    {
        CPathGraph::Init();
        StoreModels();
        for (CTreadable* piece : mPieces)
            CPathGraph::RegisterPathObject(piece);
    }
    void Build() const
    {
        Register();
        CPathGraph::PreparePathData();
    }

private:
    void Grid(int16_t junction, int16_t piece, int junctions, float originX)
    {
        for (int i = 0; i < junctions; i++) {
            for (int j = 0; j < junctions; j++) {
                Place(junction, originX + kPitch * float(i), kPitch * float(j), 0.0f);
                if (j + 1 < junctions)
                    Place(piece, originX + kPitch * float(i), kPitch * (float(j) + 0.5f), 0.0f);
                if (i + 1 < junctions)
                    Place(piece, originX + kPitch * (float(i) + 0.5f), kPitch * float(j), -kQuarterTurn);
            }
        }
    }
    void Place(int16_t model, float x, float y, float turn)
    {
        auto* piece = new CTreadable();
        if (!piece) {
            mPlaced = false;
            return;
        }
        piece->modelIndex = model;
        piece->matrix.SetRotateZ(turn);
        piece->matrix.position = CVector(x, y, 0.0f);
        mPieces.push_back(piece);
    }

    std::vector<CTreadable*> mPieces;
    bool mPlaced = true;
};

// The pools the pieces come from, around a benchmark.
struct Pools
{
    Pools()
    {
        CPools::Initialise();
        CEntityWatchPool::Init();
    }
    ~Pools()
    {
        CPathGraph::Shutdown();
        CEntityWatchPool::Init();
        CPools::Shutdown();
    }
};

struct Search
{
    int32_t start = -1;
    int32_t reached = 0;
};

// The corner junction's node: the first car node.
constexpr int32_t kTarget = 0;

int32_t RunSearch(int32_t start)
{
    CPathNode* route[kRouteNodes];
    int16_t count = 0;
    float length = 0.0f;
    CPathGraph::FindRoute(GRAPH_CAR, 0, 0, 0, start, 0, 0, 0, route, &count, kRouteNodes, nullptr, &length, 0.0f,
                          kTarget);
    benchmark::DoNotOptimize(route);
    return count;
}

// The start whose search reaches the number of nodes nearest the goal.
Search SearchReaching(int32_t goal)
{
    Search best;
    for (int32_t start = 1; start < CPathGraph::sNumCarNodes; start++) {
        if (RunSearch(start) <= 0)
            continue;
        const int32_t reached = CPathGraph::sNumTouched;
        if (best.start < 0 || std::abs(reached - goal) < std::abs(best.reached - goal))
            best = {start, reached};
    }
    return best;
}

double TimeSearches(int32_t start, int repeats)
{
    return Seconds([&]() {
        for (int i = 0; i < repeats; i++)
            RunSearch(start);
    });
}

void BM_PathGraphBuild(benchmark::State& state)
{
    Pools pools;
    Town city(10, 13);
    if (!city.Placed()) {
        state.SkipWithError("the treadables pool is too small");
        return;
    }
    double seconds = 0.0;
    for (auto _ : state) {
        city.Register();
        seconds += Seconds([]() { CPathGraph::PreparePathData(); });
    }
    state.counters["car_nodes"] = CPathGraph::sNumCarNodes;
    state.counters["ped_nodes"] = CPathGraph::sNumPedNodes;
    state.counters["road_links"] = CPathGraph::sNumRoadLinks;
    state.counters["links"] = CPathGraph::sNumLinks;
    state.counters["build_ms"] = seconds * 1e3 / double(state.iterations());
}
BENCHMARK(BM_PathGraphBuild)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(3);

void BM_RouteSearchPerNodeReached(benchmark::State& state)
{
    Pools pools;
    Town city(10, 13);
    city.Build();
    const int32_t goals[3] = {50, 400, 1600};
    Search searches[3];
    for (int s = 0; s < 3; s++)
        searches[s] = SearchReaching(goals[s]);
    if (CPathGraph::sNumCarNodes != 1900 || searches[2].reached < 1200) {
        state.SkipWithError("the city graph is not as laid out");
        return;
    }
    double seconds[3] = {};
    int repeats[3];
    for (int s = 0; s < 3; s++)
        repeats[s] = std::max(1, kSearches * 50 / searches[s].reached);
    long allocations = 0;
    int rotation = 0;
    for (auto _ : state) {
        for (int turn = 0; turn < 3; turn++) {
            const int s = (rotation + turn) % 3;
            gAllocations = 0;
            gCounting = true;
            seconds[s] += TimeSearches(searches[s].start, repeats[s]);
            gCounting = false;
            allocations += gAllocations;
        }
        rotation = (rotation + 1) % 3;
    }
    double perNode[3];
    for (int s = 0; s < 3; s++) {
        perNode[s] = seconds[s] / (double(state.iterations()) * repeats[s] * searches[s].reached);
        const std::string goal = std::to_string(goals[s]);
        state.counters["reached_" + goal] = searches[s].reached;
        state.counters["ns_per_node_" + goal] = perNode[s] * 1e9;
    }
    const double ratio400 = perNode[1] / perNode[0], ratio1600 = perNode[2] / perNode[0];
    state.counters["ratio_400"] = ratio400;
    state.counters["ratio_1600"] = ratio1600;
    state.counters["within_20_percent"] =
        ratio400 >= 0.8 && ratio400 <= 1.2 && ratio1600 >= 0.8 && ratio1600 <= 1.2 ? 1.0 : 0.0;
    state.counters["allocations_per_search"] =
        double(allocations) / (double(state.iterations()) * (repeats[0] + repeats[1] + repeats[2]));
}
BENCHMARK(BM_RouteSearchPerNodeReached)->Unit(benchmark::kMillisecond)->Iterations(20)->Repetitions(5);

void BM_RouteSearchSmallAgainstCity(benchmark::State& state)
{
    Pools pools;
    Town small(5, 3);
    Town city(10, 13);
    small.Build();
    const Search inSmall = SearchReaching(50);
    const int32_t smallNodes = CPathGraph::sNumNodes;
    city.Build();
    const Search inCity = SearchReaching(50);
    if (smallNodes != 542 || CPathGraph::sNumNodes != 4877 || inSmall.reached != inCity.reached) {
        state.SkipWithError("the two graphs are not as laid out");
        return;
    }
    double smallSeconds = 0.0, citySeconds = 0.0;
    bool smallFirst = true;
    for (auto _ : state) {
        for (int turn = 0; turn < 2; turn++) {
            const bool doSmall = (turn == 0) == smallFirst;
            (doSmall ? small : city).Build();
            (doSmall ? smallSeconds : citySeconds) += TimeSearches((doSmall ? inSmall : inCity).start, kSearches);
        }
        smallFirst = !smallFirst;
    }
    const double searches = double(state.iterations()) * kSearches;
    const double ratio = citySeconds / smallSeconds;
    state.counters["small_us"] = smallSeconds * 1e6 / searches;
    state.counters["city_us"] = citySeconds * 1e6 / searches;
    state.counters["small_nodes"] = smallNodes;
    state.counters["reached"] = inCity.reached;
    state.counters["ratio"] = ratio;
    state.counters["within_10_percent"] = ratio >= 0.9 && ratio <= 1.1 ? 1.0 : 0.0;
}
BENCHMARK(BM_RouteSearchSmallAgainstCity)->Unit(benchmark::kMillisecond)->Iterations(20)->Repetitions(5);

}  // namespace
