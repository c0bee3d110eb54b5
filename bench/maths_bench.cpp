// Point transforms and matrix products, the two operations every placed, moved or drawn thing
// uses, through CMatrix's functions against the same arithmetic written out in the loop, over the
// same arrays, 1,024 at a time on both sides. `ratio` is the CMatrix time over the written-out
// time (goal: at most 1.2).
#include <benchmark/benchmark.h>

#include <new>
#include <vector>

#include "SideBySide.h"
#include "core/Matrix.h"

namespace {

constexpr int kCount = 1024;

struct CMatrixStorage
{
    alignas(CMatrix) unsigned char bytes[sizeof(CMatrix)];
};

CMatrix Placement(int i)
{
    CMatrix m;
    m.SetRotate(0.3f + 0.001f * float(i), -0.2f, 1.1f - 0.002f * float(i));
    m.position = CVector(10.0f + float(i), 20.0f, 30.0f - float(i));
    return m;
}

// The rotation of `m` applied to `v`, written out.
#define ROTATE_X(m, v) ((m).right.x * (v).x + (m).forward.x * (v).y + (m).up.x * (v).z)
#define ROTATE_Y(m, v) ((m).right.y * (v).x + (m).forward.y * (v).y + (m).up.y * (v).z)
#define ROTATE_Z(m, v) ((m).right.z * (v).x + (m).forward.z * (v).y + (m).up.z * (v).z)

void BM_TransformPoints(benchmark::State& state)
{
    const CMatrix m = Placement(0);
    std::vector<CVector> points(kCount), world(kCount), plainWorld(kCount);
    for (int i = 0; i < kCount; ++i)
        points[size_t(i)] = CVector(float(i) * 0.5f, 2.0f - float(i), 3.0f + float(i) * 0.25f);
    bench::RunSideBySide(
        state, "plain",
        [&] {
            for (int i = 0; i < kCount; ++i) {
                const CVector& v = points[size_t(i)];
                CVector& out = plainWorld[size_t(i)];
                out.x = ROTATE_X(m, v) + m.position.x;
                out.y = ROTATE_Y(m, v) + m.position.y;
                out.z = ROTATE_Z(m, v) + m.position.z;
            }
            benchmark::DoNotOptimize(plainWorld.data());
            benchmark::ClobberMemory();
            return true;
        },
        "cmatrix",
        [&] {
            for (int i = 0; i < kCount; ++i)
                world[size_t(i)] = MultiplyMatrixVector(m, points[size_t(i)]);
            benchmark::DoNotOptimize(world.data());
            benchmark::ClobberMemory();
            return true;
        });
    if (world != plainWorld)
        state.SkipWithError("the two sides disagree");
}
BENCHMARK(BM_TransformPoints)->Unit(benchmark::kMicrosecond)->Repetitions(5);

// Products as the game makes them: a new unattached matrix for each pair, built where it is kept.
// The written-out side fills matrices of its own with the same record: the twelve values, the
// spare words and no attachment.
void BM_MultiplyMatrices(benchmark::State& state)
{
    const CMatrix a = Placement(0);
    std::vector<CMatrix> b(kCount), plainProducts(kCount);
    for (int i = 0; i < kCount; ++i)
        b[size_t(i)] = Placement(i + 1);
    // Unattached matrices own nothing, so the products are made in place and never destroyed.
    std::vector<CMatrixStorage> storage(kCount);
    const auto product = [&storage](int i) { return std::launder(reinterpret_cast<CMatrix*>(&storage[size_t(i)])); };
    bench::RunSideBySide(
        state, "plain",
        [&] {
            for (int i = 0; i < kCount; ++i) {
                const CMatrix& m = b[size_t(i)];
                CMatrix& out = plainProducts[size_t(i)];
                out.right = CVector(ROTATE_X(a, m.right), ROTATE_Y(a, m.right), ROTATE_Z(a, m.right));
                out.forward = CVector(ROTATE_X(a, m.forward), ROTATE_Y(a, m.forward), ROTATE_Z(a, m.forward));
                out.up = CVector(ROTATE_X(a, m.up), ROTATE_Y(a, m.up), ROTATE_Z(a, m.up));
                out.position = CVector(ROTATE_X(a, m.position) + a.position.x, ROTATE_Y(a, m.position) + a.position.y,
                                       ROTATE_Z(a, m.position) + a.position.z);
                out.rightSpare = out.forwardSpare = out.upSpare = out.positionSpare = 0;
                out.attached = nullptr;
                out.ownsAttached = false;
            }
            benchmark::DoNotOptimize(plainProducts.data());
            benchmark::ClobberMemory();
            return true;
        },
        "cmatrix",
        [&] {
            for (int i = 0; i < kCount; ++i)
                new (&storage[size_t(i)]) CMatrix(MultiplyMatrices(a, b[size_t(i)]));
            benchmark::DoNotOptimize(storage.data());
            benchmark::ClobberMemory();
            return true;
        });
    for (int i = 0; i < kCount; ++i)
        if (product(i)->position != plainProducts[size_t(i)].position || product(i)->up != plainProducts[size_t(i)].up) {
            state.SkipWithError("the two sides disagree");
            break;
        }
}
BENCHMARK(BM_MultiplyMatrices)->Unit(benchmark::kMicrosecond)->Repetitions(5);

}  // namespace
