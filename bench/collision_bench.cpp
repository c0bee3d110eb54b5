// The collision tests against a ground model of 600 triangles, each figure measured against its
// baseline in the same run, the two taken in turn with their order swapped every iteration:
//
// BM_LineMissingTheBoundingBox: a line that misses the model's bounding box against one that
//   crosses the model from above; `miss_over_cross` should stay under 0.05.
// BM_TrianglePlaneCache: a line-of-sight test across each of 150 copies of the model in turn
//   (their triangle planes stay in the cache of 200) against the same on 250 copies (every test
//   builds its planes again); `uncached_over_cached` should be at least 3. The same ratio for a
//   line cast down onto the ground is reported beside it as `down_uncached_over_cached`.
// BM_PedAgainstGround: the standing ped model collided with a ground of 1,200 triangles against
//   one of 600; `double_over_single` should be at most 2.3.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/Matrix.h"
#include "loading/DataFileLoader.h"
#include "support/ColFileWriter.h"
#include "world/ColModel.h"
#include "world/CollisionTests.h"

namespace {

using Clock = std::chrono::steady_clock;

// A gently rolling ground of columns x rows cells of one unit, two triangles each, facing up, as
// the streets and squares of the city are.
test::ColFileWriter::Model Ground(int columns, int rows)
{
    test::ColFileWriter::Model ground;
    ground.name = "ground";
    ground.boxMin = CVector(0, 0, -1);
    ground.boxMax = CVector(float(columns), float(rows), 2);
    ground.centre = (ground.boxMin + ground.boxMax) * 0.5f;
    ground.radius = (ground.boxMax - ground.boxMin).Magnitude() * 0.5f;
    for (int y = 0; y <= rows; y++) {
        for (int x = 0; x <= columns; x++)
            ground.vertices.push_back(
                {float(x), float(y), 0.05f * std::sin(float(x) * 0.7f) * std::cos(float(y) * 0.5f)});
    }
    const auto vertex = [&](int x, int y) { return y * (columns + 1) + x; };
    for (int y = 0; y < rows; y++) {
        for (int x = 0; x < columns; x++) {
            ground.faces.push_back({vertex(x, y), vertex(x, y + 1), vertex(x + 1, y), 1, 0});
            ground.faces.push_back({vertex(x + 1, y), vertex(x, y + 1), vertex(x + 1, y + 1), 1, 0});
        }
    }
    return ground;
}

std::unique_ptr<CColModel> Read(const test::ColFileWriter::Model& source)
{
    const std::string body = test::ColFileWriter::Body(source);
    auto model = std::make_unique<CColModel>();
    CDataFileLoader::ReadCollisionModel(
        reinterpret_cast<const uint8_t*>(body.data()) + CDataFileLoader::kCollisionNameSize,
        uint32_t(body.size() - CDataFileLoader::kCollisionNameSize), *model, source.name.c_str());
    return model;
}

// Times `work` `count` times, in seconds.
template <class Work> double Time(int count, Work&& work)
{
    const auto start = Clock::now();
    for (int i = 0; i < count; i++)
        work(i);
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Runs the two timings in turn, the order swapped every iteration, and returns their sums.
template <class A, class B> std::pair<double, double> InTurn(benchmark::State& state, A&& a, B&& b)
{
    double first = 0.0, second = 0.0;
    bool firstFirst = true;
    for (auto _ : state) {
        if (firstFirst) {
            first += a();
            second += b();
        } else {
            second += b();
            first += a();
        }
        firstFirst = !firstFirst;
    }
    return {first, second};
}

void BM_LineMissingTheBoundingBox(benchmark::State& state)
{
    CCollisionTests::Init();
    {
        const auto ground = Read(Ground(15, 20));
        CMatrix matrix;
        matrix.SetRotateZ(0.4f);
        matrix.position = CVector(100, 50, 3);
        const CCollisionLine cross(matrix * CVector(7.3f, 9.6f, 5), matrix * CVector(7.3f, 9.6f, -5));
        const CCollisionLine miss(matrix * CVector(-20, 9.6f, 5), matrix * CVector(-20, 9.6f, -5));
        constexpr int kTests = 2000;
        int hits = 0;
        const auto test = [&](const CCollisionLine& line) {
            return Time(kTests, [&](int) {
                CCollisionPoint point;
                float best = 1.0f;
                hits += CCollisionTests::CastLineAtModel(line, matrix, *ground, point, best, false);
                benchmark::DoNotOptimize(point);
            });
        };
        const auto [missSeconds, crossSeconds] = InTurn(
            state, [&] { return test(miss); }, [&] { return test(cross); });
        if (hits != int(state.iterations()) * kTests)
            state.SkipWithError("the crossing line missed the ground");
        const double ratio = missSeconds / crossSeconds;
        state.counters["miss_over_cross"] = ratio;
        state.counters["under_5_percent"] = ratio < 0.05 ? 1.0 : 0.0;
        state.counters["ns_a_miss"] = missSeconds * 1e9 / (double(state.iterations()) * kTests);
        state.counters["ns_a_cross"] = crossSeconds * 1e9 / (double(state.iterations()) * kTests);
    }
    CCollisionTests::Shutdown();
}
BENCHMARK(BM_LineMissingTheBoundingBox)->Unit(benchmark::kMillisecond)->Iterations(20)->Repetitions(5);

void BM_TrianglePlaneCache(benchmark::State& state)
{
    CCollisionTests::Init();
    {
        const test::ColFileWriter::Model source = Ground(15, 20);
        std::vector<std::unique_ptr<CColModel>> copies;
        for (int i = 0; i < 250; i++)
            copies.push_back(Read(source));
        CMatrix matrix;
        matrix.SetIdentity();
        // A line of sight across the ground's box and above the ground, as the world's line
        // queries mostly are: every triangle is looked at and none is met.
        const CCollisionLine sight(CVector(-3, 4.5f, 1.5f), CVector(18, 14.5f, 1.5f));
        // A line down onto the ground, which crosses the plane of every triangle.
        const CCollisionLine down(CVector(7.3f, 9.6f, 5), CVector(7.3f, 9.6f, -5));
        constexpr int kTests = 1000;
        const auto lookAcross = [&](int models) {
            return Time(kTests, [&](int i) {
                benchmark::DoNotOptimize(
                    CCollisionTests::TestLineAgainstModel(sight, matrix, *copies[size_t(i % models)], false));
            });
        };
        const auto castDown = [&](int models) {
            return Time(kTests, [&](int i) {
                CCollisionPoint point;
                float best = 1.0f;
                benchmark::DoNotOptimize(
                    CCollisionTests::CastLineAtModel(down, matrix, *copies[size_t(i % models)], point, best, false));
            });
        };
        lookAcross(150);  // the first pass builds the planes of the cached ones
        const auto [cachedSeconds, uncachedSeconds] = InTurn(
            state, [&] { return lookAcross(150); }, [&] { return lookAcross(250); });
        const double ratio = uncachedSeconds / cachedSeconds;
        state.counters["uncached_over_cached"] = ratio;
        state.counters["at_least_3"] = ratio >= 3.0 ? 1.0 : 0.0;
        state.counters["ns_a_test_cached"] = cachedSeconds * 1e9 / (double(state.iterations()) * kTests);
        state.counters["ns_a_test_uncached"] = uncachedSeconds * 1e9 / (double(state.iterations()) * kTests);
        // The same for the line down (not under the target: the inside test of every crossed
        // triangle costs about as much as building its plane).
        double downCached = 0.0, downUncached = 0.0;
        for (int pass = 0; pass < 5; pass++) {
            downCached += castDown(150);
            downUncached += castDown(250);
        }
        state.counters["down_uncached_over_cached"] = downUncached / downCached;
    }
    CCollisionTests::Shutdown();
}
BENCHMARK(BM_TrianglePlaneCache)->Unit(benchmark::kMillisecond)->Iterations(20)->Repetitions(5);

void BM_PedAgainstGround(benchmark::State& state)
{
    CCollisionTests::Init();
    CCollisionTests::BuildBuiltInModels();
    {
        const auto single = Read(Ground(15, 20));
        const auto twice = Read(Ground(30, 20));
        CMatrix ground;
        ground.SetIdentity();
        CMatrix ped;
        ped.SetTranslate(7.3f, 9.6f, 0.5f);
        constexpr int kTests = 2000;
        int points = 0;
        const auto collide = [&](CColModel& model) {
            return Time(kTests, [&](int) {
                CCollisionPoint contacts[32];
                points += CCollisionTests::CollideTwoModels(ped, CCollisionTests::pedModel, ground, model, contacts, 32,
                                                            nullptr, nullptr);
            });
        };
        const auto [singleSeconds, doubleSeconds] = InTurn(
            state, [&] { return collide(*single); }, [&] { return collide(*twice); });
        if (points == 0)
            state.SkipWithError("the ped does not touch the ground");
        const double ratio = doubleSeconds / singleSeconds;
        state.counters["double_over_single"] = ratio;
        state.counters["at_most_2_3"] = ratio <= 2.3 ? 1.0 : 0.0;
        state.counters["ns_a_test_600"] = singleSeconds * 1e9 / (double(state.iterations()) * kTests);
        state.counters["ns_a_test_1200"] = doubleSeconds * 1e9 / (double(state.iterations()) * kTests);
    }
    CCollisionTests::Shutdown();
}
BENCHMARK(BM_PedAgainstGround)->Unit(benchmark::kMillisecond)->Iterations(20)->Repetitions(5);

}  // namespace
