// A frame of full effect tables on the null render device's scene: 16 bullet traces, 4 streaks,
// 32 registered lights, 32 registered quads and 32 world markers (drawing clones of marker clumps
// read from the scene's folder), updated and drawn. BM_EffectsFrame times such frames and counts
// their heap allocations with a counting allocator: `allocations_a_frame` must be 0.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "core/Timer.h"
#include "render/SpecialEffects.h"
#include "render/WorldMarkers.h"
#include "support/KitStreamWriter.h"

#include "CountingAllocator.h"
#include "EffectsScene.h"

namespace {

// A marker clump: one frame holding a square upright in the x-z plane.
bool WriteMarkerClump(const char* path)
{
    test::FixtureClump clump;
    clump.frames.push_back(test::FixtureFrame());
    test::FixtureGeometry square;
    square.mesh.positions = {{-1.0f, 0.0f, -1.0f}, {1.0f, 0.0f, -1.0f}, {1.0f, 0.0f, 1.0f}, {-1.0f, 0.0f, 1.0f}};
    square.mesh.triangles = {{0, 1, 2, 0}, {0, 2, 3, 0}};
    square.mesh.materials.push_back({});
    clump.geometries.push_back(square);
    clump.atomics.push_back(test::FixtureAtomic{});
    const std::vector<uint8_t> bytes = test::WriteClump(clump);
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // A failed open leaves the stream in a failed state in which the write does nothing, so this
    // one test covers both failures.
    return bool(file);
}

class Scene : public bench::EffectsScene
{
public:
    static Scene& Get()
    {
        static Scene scene;
        return scene;
    }

private:
    // Each failed step returns before mReady is set, and the benchmark then skips instead of
    // drawing an incomplete scene.
    Scene()
    {
        if (!Start(CVector(0.0f, 20.0f, -3.0f), test::kEffectsFloorModel))
            return;
        // With the error code passed in, a failure is reported here instead of thrown, and folders
        // that already exist count as success.
        std::error_code error;
        std::filesystem::create_directories("models/generic", error);
        if (error || !WriteMarkerClump("models/generic/arrow.dff") || !WriteMarkerClump("models/generic/zonecylb.dff"))
            return;
        // The two clump files must be on disk by now, since the markers' clumps are read from
        // them.
        CSpecialEffects::Init();
        // Both clumps are needed because EffectsFrame alternates between the two marker kinds.
        mReady = CWorldMarkers::clumps[CWorldMarkers::kArrow] && CWorldMarkers::clumps[CWorldMarkers::kCylinder];
    }
};

// Every table full, then the update and the drawing.
void EffectsFrame()
{
    CTimer::timeInMilliseconds += 20;
    for (int i = 0; i < CSpecialEffects::kMaxBulletTraces; ++i)
        CSpecialEffects::AddBulletTrace(CVector(-3.0f, 15.0f + float(i), 0.0f), CVector(3.0f, 15.0f + float(i), 1.0f));
    // The ids run from 1 and are the same in every frame, so each streak is registered again under
    // its own id.
    for (int i = 0; i < CSpecialEffects::kMaxStreaks; ++i)
        CSpecialEffects::AddStreak(uintptr_t(i + 1), 100, 100, 100, CVector(float(i), 10.0f, 0.0f),
                                   CVector(float(i), 10.0f, 1.0f));
    const CVector x(1, 0, 0), y(0, 1, 0), z(0, 0, 1);
    // The type cycles through 1 to 12: light 11 gets 12 and light 12 gets 1 again.
    for (int i = 0; i < CSpecialEffects::kMaxLights; ++i)
        CSpecialEffects::RegisterLight(CVector(float(i % 8) - 4.0f, 20.0f + float(i), 0.0f), x, y, z,
                                       uint8_t(1 + i % 12), 200, 100, 50);
    // Paired by index with the corners below, which go row by row and not round the edge: corner 1
    // is (1, 0), corner 2 is (0, 1).
    const float u[4] = {0, 1, 0, 1}, v[4] = {0, 0, 1, 1};
    for (int i = 0; i < CSpecialEffects::kMaxQuads; ++i) {
        const float d = 10.0f + float(i);
        const CVector corners[4] = {CVector(0, d, 0), CVector(1, d, 0), CVector(0, d, 1), CVector(1, d, 1)};
        CSpecialEffects::RegisterQuad(corners, u, v, uint8_t(1 + i % 2), 200, 200, 200, 80.0f);
    }
    for (int i = 0; i < CWorldMarkers::kNumMarkers; ++i) {
        // Rows of eight, 3 apart: marker 9 stands at x = 1 * 3 - 12 = -9 and y = 30 + 1 * 3 = 33.
        CVector at(float(i % 8) * 3.0f - 12.0f, 30.0f + float(i / 8) * 3.0f, 0.0f);
        CWorldMarkers::PlaceMarker(EffectId(100 + i), i % 2 ? CWorldMarkers::kArrow : CWorldMarkers::kCylinder, at, 1.5f,
                                   255, 200, 0, 255, 1024, 0.25f, 3);
    }
    CSpecialEffects::Update();
    CSpecialEffects::Render();
}

void BM_EffectsFrame(benchmark::State& state)
{
    if (!Scene::Get().Ready()) {
        state.SkipWithError("no null render device or marker clumps");
        return;
    }
    // Warm-up frames keep first-use work out of both the timing and the allocation count.
    for (int warm = 0; warm < 5; ++warm)
        EffectsFrame();
    for (auto _ : state)
        EffectsFrame();
    // Counted apart from the timed loop, over a fixed ten frames, so the result does not depend on
    // how many iterations the library chose.
    gAllocations = 0;
    gCounting = true;
    for (int frame = 0; frame < 10; ++frame)
        EffectsFrame();
    gCounting = false;
    state.counters["allocations_a_frame"] = double(gAllocations) / 10.0;
    state.counters["markers_drawn"] = double(CWorldMarkers::numDrawn);
    // Tests the total and not the average, so a single allocation in the ten frames (0.1 a frame)
    // already marks the run as failed.
    if (gAllocations != 0)
        state.SkipWithError("a frame allocated");
}
BENCHMARK(BM_EffectsFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
