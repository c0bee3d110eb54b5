// The scene drawing of the sample city as its buildings multiply: the city loaded from the game's
// own sample folder on the null render device, its camera where the mission script fixes it,
// and copies of buildings stacked where each stands, taken out of the world and put back in turn:
// of every building of the city (`/0`), or of the buildings the first frame listed as visible
// alone (`/1`, enough to fill the visible list of 2,000 many times over and to stack many floors
// under each lamp post's shadow), 99 copies of each: 100 times the city. The game's building pool
// (5,500) holds 6 copies of the sample city's 821 buildings at most, so the benchmark's level is
// loaded with larger building and pointer-node pools (CPools::SetBenchmarkCapacities); nothing
// else of the game changes.
//
// BM_CitySceneWithCopies times game frames with drawing (the render lists, the preparation of the
// listed entities, the scene's passes and the effects, among them the static shadows of the lamp
// posts) without the copies and with them, the order swapped every iteration; the counters give
// the copies' factor (`buildings_factor`), the visible entities of each side (`visible_1x`,
// `visible_nx`, at most the visible list's 2,000), the frame's time on each side (`frame_1x_us`,
// `frame_nx_us`, the thread's processor time: the machine is shared) and `per_visible_ratio`: the
// time per visible entity with the copies over the time per visible entity without them (goal:
// 1.5 at most).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "ExtraBuildings.h"
#include "SampleGame.h"
#include "core/Pools.h"
#include "frontend/FrontendMenu.h"
#include "frontend/TextTable.h"
#include "game/Game.h"
#include "game/GameFrame.h"
#include "platform/kit/null/NullDevice.h"
#include "platform/os/Files.h"
#include "render/WorldRenderer.h"
#include "sampledata/SampleData.h"
#include "shell/AppGlobals.h"
#include "shell/EnginePlugins.h"
#include "support/GameShutdown.h"
#include "support/KitOnWindow.h"
#include "support/TempFolder.h"
#include "world/Building.h"

namespace {

constexpr int kMaxCopies = 99;
constexpr int kFramesATiming = 5;
constexpr int32_t kBenchmarkBuildings = 90000;  // room for 99 copies of the sample city's buildings
constexpr int32_t kBenchmarkPtrNodes = 400000;

// The larger pools for the level this benchmark loads, the game's own sizes again after it.
struct LargerPools
{
    LargerPools() { CPools::SetBenchmarkCapacities(kBenchmarkBuildings, kBenchmarkPtrNodes); }
    ~LargerPools() { CPools::SetBenchmarkCapacities(0, 0); }
    LargerPools(const LargerPools&) = delete;
    LargerPools& operator=(const LargerPools&) = delete;
};

void Frames()
{
    for (int i = 0; i < kFramesATiming; ++i)
        RunGameFrame(true);
}

void BM_CitySceneWithCopies(benchmark::State& state)
{
    const LargerPools pools;
    bench::SampleGame game("null", os::BackendKind::Null);
    if (!game.Ready() || !CGame::LoadLevel("DATA\\KRV3.DAT")) {
        state.SkipWithError(game.Ready() ? "the city did not load" : game.Error().c_str());
        test::StopGame();
        return;
    }
    CFrontendMenu::SetVisible(false);
    for (int i = 0; i < 100; ++i)
        RunGameFrame(true);

    {
        // Every building of the city, copied where it stands, as often as the pool allows.
        auto* pool = CPools::GetBuildingPool();
        std::vector<CBuilding*> originals;
        const bool visibleOnly = state.range(0) != 0;
        const CEntity* const* listed = CWorldRenderer::visibleEntities;
        const CEntity* const* listedEnd = listed + CWorldRenderer::visibleCount;
        int32_t used = 0;
        for (int32_t i = 0; i < pool->GetSize(); ++i) {
            if (pool->IsFreeSlot(i))
                continue;
            ++used;
            CBuilding* building = pool->GetSlot(i);
            if (!visibleOnly || std::find(listed, listedEnd, building) != listedEnd)
                originals.push_back(building);
        }
        const int room = pool->GetSize() - used - 16;
        const int copies = std::clamp(room / std::max<int>(1, int(originals.size())), 0, kMaxCopies);
        bench::ExtraBuildings extra;
        for (int c = 0; c < copies; ++c) {
            for (CBuilding* original : originals) {
                CBuilding* copy = new CBuilding();
                if (!copy)
                    break;
                copy->matrix = original->matrix;
                copy->AssignModelOnly(original->modelIndex);
                copy->flags = original->flags;
                copy->SyncFrame();
                CWorld::AddEntity(copy);
                extra.Add(copy);
            }
        }
        int visible[2] = {};
        const auto sample = [&visible](bool in) {
            Frames();
            visible[in ? 1 : 0] = CWorldRenderer::visibleCount;
        };
        extra.SetInWorld(true);
        sample(true);
        extra.SetInWorld(false);
        sample(false);
        double withoutSeconds = 0.0;
        const double ratio = bench::TimeWithAndWithout(state, extra, Frames, withoutSeconds, bench::ThreadSeconds);
        const double frames = double(state.iterations()) * kFramesATiming;
        state.counters["buildings"] = double(originals.size());
        state.counters["buildings_factor"] = double(copies + 1);
        state.counters["visible_1x"] = visible[0];
        state.counters["visible_nx"] = visible[1];
        state.counters["frame_1x_us"] = withoutSeconds * 1e6 / frames;
        state.counters["frame_nx_us"] = withoutSeconds * ratio * 1e6 / frames;
        if (visible[0] > 0 && visible[1] > 0)
            state.counters["per_visible_ratio"] = ratio / (double(visible[1]) / double(visible[0]));
        // Leaving, the copies go back into the world, whose shutdown deletes them with the city.
    }
    test::StopGame();
}
BENCHMARK(BM_CitySceneWithCopies)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10)->Repetitions(3);

}  // namespace
