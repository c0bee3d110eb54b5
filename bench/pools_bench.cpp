// The pool operations that every created, deleted or looked-up entity goes through, against the
// general heap doing the same work in the same run: taking storage for a record and giving it
// back, filling a whole pool and emptying it again, and resolving a handle (against looking a
// pointer up in a table). Every timed turn does kBatch operations; nothing is paused inside a
// turn. `ratio` is the pool's time over the baseline's.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "SideBySide.h"
#include "core/Pool.h"

namespace {

// A record the size of a vehicle slot, in a pool the size of the vehicle pool.
struct Record
{
    unsigned char bytes[1448];
};
constexpr int32_t kSlots = 110;
constexpr int kBatch = 1000;

// Half the pool in use, so that a search for a free slot has used slots to step over; the heap
// side holds as many records of its own.
void FillEveryOtherSlot(CPool<Record>& pool, std::vector<Record*>& used)
{
    for (int32_t i = 0; i < kSlots; i++)
        used.push_back(pool.New());
    for (int32_t i = 0; i < kSlots; i += 2)
        pool.Delete(used[size_t(i)]);
}

void BM_PoolNewDelete(benchmark::State& state)
{
    CPool<Record> pool(kSlots);
    std::vector<Record*> used;
    FillEveryOtherSlot(pool, used);
    std::vector<Record*> heapHeld;
    for (int32_t i = 0; i < kSlots / 2; i++)
        heapHeld.push_back(new Record);
    bench::RunSideBySide(
        state, "heap",
        [] {
            for (int i = 0; i < kBatch; ++i) {
                Record* r = new Record;
                benchmark::DoNotOptimize(r);
                delete r;
            }
            return true;
        },
        "pool",
        [&pool] {
            for (int i = 0; i < kBatch; ++i) {
                Record* r = pool.New();
                benchmark::DoNotOptimize(r);
                pool.Delete(r);
            }
            return true;
        });
    for (Record* r : heapHeld)
        delete r;
}
BENCHMARK(BM_PoolNewDelete)->Unit(benchmark::kMicrosecond)->Repetitions(5);

// Every slot taken, then every slot given back; both halves are timed.
void BM_PoolFillAndEmpty(benchmark::State& state)
{
    CPool<Record> pool(kSlots);
    std::vector<Record*> taken(kSlots);
    constexpr int kRounds = kBatch / kSlots;
    bench::RunSideBySide(
        state, "heap",
        [&taken] {
            for (int round = 0; round < kRounds; ++round) {
                for (int32_t i = 0; i < kSlots; i++)
                    taken[size_t(i)] = new Record;
                benchmark::DoNotOptimize(taken.data());
                for (Record* r : taken)
                    delete r;
            }
            return true;
        },
        "pool",
        [&pool, &taken] {
            for (int round = 0; round < kRounds; ++round) {
                for (int32_t i = 0; i < kSlots; i++)
                    taken[size_t(i)] = pool.New();
                benchmark::DoNotOptimize(taken.data());
                for (Record* r : taken)
                    pool.Delete(r);
            }
            return taken[0] != nullptr;
        });
}
BENCHMARK(BM_PoolFillAndEmpty)->Unit(benchmark::kMicrosecond)->Repetitions(5);

// Handles of live and freed records resolved, against the same records found in a table of
// pointers by slot (null for the freed ones).
void BM_PoolGetAt(benchmark::State& state)
{
    CPool<Record> pool(kSlots);
    std::vector<Record*> used;
    FillEveryOtherSlot(pool, used);
    std::vector<PoolHandle> handles;
    std::vector<Record*> table(kSlots);
    for (int32_t i = 0; i < kSlots; i++) {
        handles.push_back(static_cast<PoolHandle>(i) << 8 | 1u);  // half live, half freed
        table[size_t(i)] = pool.GetAt(handles.back());
    }
    bench::RunSideBySide(
        state, "table",
        [&table] {
            size_t next = 0;
            for (int i = 0; i < kBatch; ++i) {
                Record* r = table[next];
                benchmark::DoNotOptimize(r);
                next = next + 1 == table.size() ? 0 : next + 1;
            }
            return true;
        },
        "pool",
        [&pool, &handles] {
            size_t next = 0;
            for (int i = 0; i < kBatch; ++i) {
                Record* r = pool.GetAt(handles[next]);
                benchmark::DoNotOptimize(r);
                next = next + 1 == handles.size() ? 0 : next + 1;
            }
            return true;
        });
}
BENCHMARK(BM_PoolGetAt)->Unit(benchmark::kMicrosecond)->Repetitions(5);

}  // namespace
