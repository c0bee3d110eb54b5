// Matrix product and point transform, the two operations every placed, moved or drawn thing uses.
#include <benchmark/benchmark.h>

#include "core/Matrix.h"

namespace {

void BM_MultiplyMatrices(benchmark::State& state)
{
    CMatrix a;
    a.SetRotate(0.3f, -0.2f, 1.1f);
    a.position = CVector(10, 20, 30);
    CMatrix b;
    b.SetRotate(-0.7f, 0.4f, 0.9f);
    b.position = CVector(-3, 4, 5);
    for (auto _ : state) {
        benchmark::DoNotOptimize(a);
        CMatrix product = MultiplyMatrices(a, b);
        benchmark::DoNotOptimize(product);
    }
}
BENCHMARK(BM_MultiplyMatrices);

void BM_TransformPoint(benchmark::State& state)
{
    CMatrix m;
    m.SetRotate(0.3f, -0.2f, 1.1f);
    m.position = CVector(10, 20, 30);
    CVector point(1.0f, 2.0f, 3.0f);
    for (auto _ : state) {
        benchmark::DoNotOptimize(point);
        CVector world = MultiplyMatrixVector(m, point);
        benchmark::DoNotOptimize(world);
    }
}
BENCHMARK(BM_TransformPoint);

}  // namespace
