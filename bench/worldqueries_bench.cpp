// The world's line and ground queries over a city of box buildings, four to a sector, that fills
// 20 x 20 sectors (the small city) and then all 100 x 100 (the big one); the lines and points
// asked about lie in the small city's sectors, so both cities give them the same buildings to test.
//
// BM_LineQueriesAcrossCities: IsLineClear and CastLine along a line crossing 20 sectors, in each
//   city in turn (the order swapped every iteration); `big_over_small_clear` and
//   `big_over_small_cast` should stay within 10% of 1. In the small city the same line against
//   one crossing 10 sectors: `twenty_over_ten_clear` and `twenty_over_ten_cast` should lie
//   between 1.6 and 2.5.
// BM_GroundHeightAcrossCities: GroundHeightAt at points between the buildings, in each city in
//   turn; `big_over_small` should stay within 10% of 1.
// Both count the heap allocations made while the queries run (`allocations`, which should be 0)
// with the program's own operator new below.
//
// The pools hold 5,500 buildings and 30,000 list nodes: the big city's other 38,400 buildings and
// their nodes are made outside them here and linked into their sectors' lists by hand.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <new>
#include <vector>

#include "loading/AtomicModelInfo.h"
#include "loading/ModelInfoStore.h"
#include "support/WorldScope.h"
#include "world/Building.h"
#include "world/ColModel.h"
#include "world/CollisionPrimitives.h"
#include "world/PtrNode.h"
#include "world/World.h"

namespace {

std::atomic<long> gAllocations{0};

}  // namespace

// The counting allocator hands out malloc's blocks and takes them back with free; the compiler
// cannot see that the two belong together.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size)
{
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

void operator delete(void* p) noexcept
{
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}

#pragma GCC diagnostic pop

namespace {

using Clock = std::chrono::steady_clock;

constexpr int32_t kBoxModel = 300;
constexpr int32_t kSmallFirst = 40;  // the small city's sectors: columns and rows 40..59
constexpr int32_t kSmallLast = 59;
constexpr float kSector = 40.0f;
constexpr int kQueries = 2000;

// A building of the big city outside the pools.
class HeapBuilding : public CBuilding
{
public:
    static void* operator new(std::size_t size) { return ::operator new(size); }
    static void operator delete(void* building) { ::operator delete(building); }
};

bool InSmallCity(int32_t x, int32_t y)
{
    return x >= kSmallFirst && x <= kSmallLast && y >= kSmallFirst && y <= kSmallLast;
}

// The corner of sector (x, y) with the lowest x and y, in the world.
CVector SectorCorner(int32_t x, int32_t y)
{
    return CVector((float(x) - 50.0f) * kSector, (float(y) - 50.0f) * kSector, 0.0f);
}

// Four 4 x 4 x 4 boxes per sector, at (10, 10), (30, 10), (10, 30) and (30, 30) from its corner;
// the lines and points asked about run at 20 from the corner, between them.
class City
{
public:
    City()
    {
        CAtomicModelInfo* model = CModelInfoStore::AddAtomicModel(kBoxModel);
        model->SetName("box");
        auto* col = new CColModel();
        col->boundingBox.Set(CVector(-2, -2, 0), CVector(2, 2, 4), 0, 0);
        col->boundingSphere.Set(3.5f, CVector(0, 0, 2), 0, 0);
        col->boxes = new CCollisionBox[1];
        col->boxes[0].Set(CVector(-2, -2, 0), CVector(2, 2, 4), 1, 0);
        col->numBoxes = 1;
        model->SetColModel(col, true);

        for (int32_t y = 0; y < CWorld::kSectorRows; y++) {
            for (int32_t x = 0; x < CWorld::kSectorColumns; x++) {
                for (const CVector offset :
                     {CVector(10, 10, 0), CVector(30, 10, 0), CVector(10, 30, 0), CVector(30, 30, 0)}) {
                    const CVector at = SectorCorner(x, y) + offset;
                    if (InSmallCity(x, y)) {
                        auto* building = new CBuilding();
                        Place(*building, at);
                        CWorld::AddEntity(building);
                        mSmall.push_back(building);
                    } else {
                        auto* building = new HeapBuilding();
                        Place(*building, at);
                        mBig.push_back(building);
                    }
                }
            }
        }
        mNodes.resize(mBig.size());
    }

    ~City()
    {
        ShowBigCity(false);
        for (CBuilding* building : mSmall) {
            CWorld::RemoveEntity(building);
            delete building;
        }
        for (HeapBuilding* building : mBig)
            delete building;
    }

    // Links the big city's other buildings into (or takes them out of) their sectors' own lists.
    void ShowBigCity(bool show)
    {
        if (show == mBigShown)
            return;
        mBigShown = show;
        for (size_t i = 0; i < mBig.size(); i++) {
            const CVector& p = mBig[i]->matrix.GetPosition();
            CPtrNodeList& list =
                CWorld::GetSector(CWorld::GetSectorX(p.x), CWorld::GetSectorY(p.y))->lists[SECTOR_LIST_BUILDINGS];
            if (!show) {
                list.first = nullptr;
                continue;
            }
            CPtrNode& node = mNodes[i];
            node.entity = mBig[i];
            node.previous = nullptr;
            node.next = list.first;
            if (list.first)
                list.first->previous = &node;
            list.first = &node;
        }
    }

private:
    static void Place(CBuilding& building, const CVector& at)
    {
        building.modelIndex = kBoxModel;
        building.matrix.SetTranslate(at.x, at.y, at.z);
    }

    std::vector<CBuilding*> mSmall;
    std::vector<HeapBuilding*> mBig;
    std::vector<CPtrNode> mNodes;
    bool mBigShown = false;
};

// Times `query` kQueries times in the city, big or not, adding the allocations it made.
template <class Query> double TimeIn(City& city, bool big, long& allocations, Query&& query)
{
    city.ShowBigCity(big);
    const long before = gAllocations.load();
    const auto start = Clock::now();
    for (int i = 0; i < kQueries; i++)
        query(i);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    allocations += gAllocations.load() - before;
    return seconds;
}

// Along row 50 from column 40, at 20 from the row's edge: `sectors` long.
CVector LineStart()
{
    return SectorCorner(kSmallFirst, 50) + CVector(1, 20, 2);
}

CVector LineEnd(int32_t sectors)
{
    return SectorCorner(kSmallFirst + sectors - 1, 50) + CVector(39, 20, 2);
}

bool ClearLine(const CVector& end)
{
    return CWorld::IsLineClear(LineStart(), end, true, true, true, true, true, false, false);
}

bool CastLine(const CVector& end)
{
    CCollisionPoint point;
    CEntity* entity = nullptr;
    return CWorld::CastLine(LineStart(), end, point, entity, true, true, true, true, true, false, false);
}

void BM_LineQueriesAcrossCities(benchmark::State& state)
{
    test::WorldScope world;
    {
        City city;
        const CVector ten = LineEnd(10);
        const CVector twenty = LineEnd(20);
        double small[2] = {}, big[2] = {}, tenSectors[2] = {};
        long allocations = 0;
        bool smallFirst = true;
        for (auto _ : state) {
            for (int pass = 0; pass < 2; pass++) {
                const bool inBig = (pass == 0) != smallFirst;
                double* into = inBig ? big : small;
                into[0] += TimeIn(city, inBig, allocations, [&](int) { benchmark::DoNotOptimize(ClearLine(twenty)); });
                into[1] += TimeIn(city, inBig, allocations, [&](int) { benchmark::DoNotOptimize(CastLine(twenty)); });
                if (!inBig) {
                    tenSectors[0] +=
                        TimeIn(city, false, allocations, [&](int) { benchmark::DoNotOptimize(ClearLine(ten)); });
                    tenSectors[1] +=
                        TimeIn(city, false, allocations, [&](int) { benchmark::DoNotOptimize(CastLine(ten)); });
                }
            }
            smallFirst = !smallFirst;
        }
        if (!ClearLine(twenty) || CastLine(twenty))
            state.SkipWithError("the line meets a building");
        const auto within10 = [](double ratio) { return ratio < 1.1 && ratio > 1.0 / 1.1 ? 1.0 : 0.0; };
        const auto between = [](double ratio) { return ratio >= 1.6 && ratio <= 2.5 ? 1.0 : 0.0; };
        state.counters["big_over_small_clear"] = big[0] / small[0];
        state.counters["big_over_small_cast"] = big[1] / small[1];
        state.counters["twenty_over_ten_clear"] = small[0] / tenSectors[0];
        state.counters["twenty_over_ten_cast"] = small[1] / tenSectors[1];
        state.counters["within_10_percent"] = within10(big[0] / small[0]) * within10(big[1] / small[1]);
        state.counters["between_1_6_and_2_5"] = between(small[0] / tenSectors[0]) * between(small[1] / tenSectors[1]);
        state.counters["ns_a_line_20"] = small[1] * 1e9 / (double(state.iterations()) * kQueries);
        state.counters["allocations"] = double(allocations);
    }
}
BENCHMARK(BM_LineQueriesAcrossCities)->Unit(benchmark::kMillisecond)->Iterations(20)->Repetitions(5);

void BM_GroundHeightAcrossCities(benchmark::State& state)
{
    test::WorldScope world;
    {
        City city;
        // Between the buildings of the small city's sectors, one after the other.
        const auto ground = [](int i) {
            const int32_t x = kSmallFirst + i % 20;
            const int32_t y = kSmallFirst + (i / 20) % 20;
            const CVector at = SectorCorner(x, y) + CVector(20, 20, 0);
            benchmark::DoNotOptimize(CWorld::GroundHeightAt(at.x, at.y));
        };
        double small = 0.0, big = 0.0;
        long allocations = 0;
        bool smallFirst = true;
        for (auto _ : state) {
            if (smallFirst) {
                small += TimeIn(city, false, allocations, ground);
                big += TimeIn(city, true, allocations, ground);
            } else {
                big += TimeIn(city, true, allocations, ground);
                small += TimeIn(city, false, allocations, ground);
            }
            smallFirst = !smallFirst;
        }
        const double ratio = big / small;
        state.counters["big_over_small"] = ratio;
        state.counters["within_10_percent"] = ratio < 1.1 && ratio > 1.0 / 1.1 ? 1.0 : 0.0;
        state.counters["ns_a_probe"] = small * 1e9 / (double(state.iterations()) * kQueries);
        state.counters["allocations"] = double(allocations);
    }
}
BENCHMARK(BM_GroundHeightAcrossCities)->Unit(benchmark::kMillisecond)->Iterations(20)->Repetitions(5);

}  // namespace
