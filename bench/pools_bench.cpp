// The pool operations that every created, deleted or looked-up entity goes through: taking a slot,
// freeing it, and resolving a handle. Each iteration is one operation.
#include <benchmark/benchmark.h>

#include <vector>

#include "core/Pool.h"

namespace {

// A record the size of a vehicle slot, in a pool the size of the vehicle pool.
struct Record
{
    unsigned char bytes[1448];
};
constexpr int32_t kSlots = 110;

// Half the pool in use, so that a search for a free slot has used slots to step over.
void FillEveryOtherSlot(CPool<Record>& pool, std::vector<Record*>& used)
{
    for (int32_t i = 0; i < kSlots; i++)
        used.push_back(pool.New());
    for (int32_t i = 0; i < kSlots; i += 2)
        pool.Delete(used[i]);
}

void BM_PoolNewDelete(benchmark::State& state)
{
    CPool<Record> pool(kSlots);
    std::vector<Record*> used;
    FillEveryOtherSlot(pool, used);
    for (auto _ : state) {
        Record* r = pool.New();
        benchmark::DoNotOptimize(r);
        pool.Delete(r);
    }
    state.SetItemsProcessed(2 * state.iterations());
}
BENCHMARK(BM_PoolNewDelete);

void BM_PoolNewUntilFull(benchmark::State& state)
{
    CPool<Record> pool(kSlots);
    std::vector<Record*> taken(kSlots);
    for (auto _ : state) {
        for (int32_t i = 0; i < kSlots; i++)
            taken[i] = pool.New();
        benchmark::DoNotOptimize(taken.data());
        state.PauseTiming();
        for (Record* r : taken)
            pool.Delete(r);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(kSlots * state.iterations());
}
BENCHMARK(BM_PoolNewUntilFull);

void BM_PoolGetAt(benchmark::State& state)
{
    CPool<Record> pool(kSlots);
    std::vector<Record*> used;
    FillEveryOtherSlot(pool, used);
    std::vector<PoolHandle> handles;
    for (int32_t i = 0; i < kSlots; i++)
        handles.push_back(static_cast<PoolHandle>(i) << 8 | 1u);  // half live, half freed
    size_t next = 0;
    for (auto _ : state) {
        Record* r = pool.GetAt(handles[next]);
        benchmark::DoNotOptimize(r);
        next = next + 1 == handles.size() ? 0 : next + 1;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PoolGetAt);

}  // namespace
