// The drawing of the listed entities on the null render device: every listed entity's preparation
// (trees swaying, banners flapping, lamp posts handing over their pole shadows) and the scene's
// passes over them (roads, the other visible entities, the vehicles through the see-through list
// with their drivers, the special entity), for 1,000 and for 2,000 listed entities of the same mix.
//
// BM_ScenePasses times frames of 2,000 against frames of 1,000 in turn, the order swapped every
// iteration so that both see the same machine, and reports the time with 2,000 over the time with
// 1,000 as `2000_over_1000` (2.0: the cost grows with the entities and with nothing else;
// `within_1_8_and_2_2` says whether it stayed there). A counting allocator checks that a frame
// in steady state allocates nothing (`allocations_a_frame`).
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "CountingAllocator.h"
#include "camera/Camera.h"
#include "core/Timer.h"
#include "loading/AtomicModelInfo.h"
#include "loading/WellKnownModels.h"
#include "peds/Ped.h"
#include "platform/kit/Camera.h"
#include "platform/kit/Clump.h"
#include "platform/kit/Frame.h"
#include "platform/kit/null/NullDevice.h"
#include "render/PointLights.h"
#include "render/RenderPlugins.h"
#include "render/Shadows.h"
#include "render/WorldRenderer.h"
#include "support/RenderWorld.h"
#include "vehicles/Car.h"
#include "world/Building.h"
#include "world/Object.h"
#include "world/Treadable.h"
#include "world/World.h"

namespace {

constexpr int kMost = 2000;
constexpr int kFramesATiming = 10;

enum Model
{
    MODEL_HOUSE = 1,
    MODEL_TREE = 2,
    MODEL_BANNER = 3,
    MODEL_ROAD = 4,
    MODEL_LAMP = 5,
};

// An entity of a clump of one square standing at the position.
template <class Entity> Entity* WithClump(Entity* entity, const CVector& position)
{
    entity->AttachRenderObject(test::MakeSquareClump({200, 100, 50, 255}));
    entity->matrix.SetTranslate(position.x, position.y, position.z);
    entity->matrix.UpdateRwMatrix();
    entity->SyncFrame();
    return entity;
}

// 2,000 entities in front of the camera, every twenty of them thirteen houses, two trees, a
// banner, two road pieces and two lamp posts, and every fifty a car in place of one of them with
// its driver (who sits in it, and in the list too): 40 cars in all, about what the vehicle pool
// of 110 puts in view at most.
class Street
{
public:
    Street() : mWorld("null", os::BackendKind::Null)
    {
        if (!mWorld.Started())
            return;
        kit::SetNullDeviceKeepsRecords(false);
        mWorld.LookAlongY(CVector(0.0f, 0.0f, 2.0f), 1000.0f);
        test::AddSquareModel(MODEL_HOUSE, {500.0f});
        test::AddSquareModel(MODEL_TREE, {500.0f})->SetName("veg_tree1");
        test::AddSquareModel(MODEL_BANNER, {500.0f})->SetName("chinabanner1");
        test::AddSquareModel(MODEL_ROAD, {500.0f});
        test::AddSquareModel(MODEL_LAMP, {500.0f})->SetName("lamppost1");
        CWellKnownModels::MatchName("veg_tree1", MODEL_TREE);
        CWellKnownModels::MatchName("chinabanner1", MODEL_BANNER);
        CWellKnownModels::MatchName("lamppost1", MODEL_LAMP);
        constexpr Model kMix[20] = {MODEL_HOUSE, MODEL_TREE,  MODEL_HOUSE, MODEL_ROAD,   MODEL_HOUSE,
                                    MODEL_LAMP,  MODEL_HOUSE, MODEL_HOUSE, MODEL_BANNER, MODEL_HOUSE,
                                    MODEL_TREE,  MODEL_HOUSE, MODEL_ROAD,  MODEL_HOUSE,  MODEL_LAMP,
                                    MODEL_HOUSE, MODEL_HOUSE, MODEL_HOUSE, MODEL_HOUSE,  MODEL_HOUSE};
        for (int i = 0; i < kMost; i++) {
            const CVector at(float(i % 50) * 4.0f - 100.0f, 20.0f + float(i / 50) * 5.0f, 0.0f);
            if (i % 50 == 48) {
                auto* car = WithClump(new CCar(120, VEHICLE_CREATION_MISSION), at);
                auto* driver = WithClump(new CPed(4), at);
                driver->m_nPedState = PED_DRIVING;
                car->m_pDriver = driver;
                mEntities.push_back(car);
                mEntities.push_back(driver);
                i++;
                continue;
            }
            const Model model = kMix[i % 20];
            if (model == MODEL_LAMP) {
                CObject* lamp = test::PlaceObject(model, at);
                lamp->BuildRenderObject();
                mEntities.push_back(lamp);
                continue;
            }
            CBuilding* building = model == MODEL_ROAD ? new CTreadable() : new CBuilding();
            building->matrix.SetTranslate(at.x, at.y, at.z);
            building->AssignModel(model);
            CWorld::AddEntity(building);
            mEntities.push_back(building);
        }
        mReady = kit::CameraBeginUpdate(mWorld.Camera());
    }

    ~Street()
    {
        if (mReady)
            kit::CameraEndUpdate(mWorld.Camera());
        // The cars and peds are not in the world; the world's shutdown deletes the rest.
        for (CEntity* entity : mEntities) {
            if (entity->type == ENTITY_TYPE_VEHICLE || entity->type == ENTITY_TYPE_PED)
                delete entity;
        }
    }

    bool Ready() const { return mReady; }

    // One frame's drawing of the first `count` entities, as the game frame runs it.
    void Frame(int count)
    {
        CPointLights::numLights = 0;
        CTimer::timeInMilliseconds += 33;
        CWorldRenderer::visibleCount = count;
        for (int i = 0; i < count; i++)
            CWorldRenderer::visibleEntities[i] = mEntities[size_t(i)];
        CWorldRenderer::specialEntity = mEntities[48];
        CRenderPlugins::ClearAlphaEntityList();
        CWorldRenderer::PrepareListed();
        CWorldRenderer::DrawRoads();
        CWorldRenderer::DrawVisibleEntities();
        CWorldRenderer::DrawSortedBoats();
        CWorldRenderer::DrawPluginAlphaList();
        CWorldRenderer::DrawSpecialEntity();
        CShadows::RenderFrameShadows();
    }

private:
    test::RenderWorld mWorld;
    std::vector<CEntity*> mEntities;
    bool mReady = false;
};

void BM_ScenePasses(benchmark::State& state)
{
    Street street;
    if (!street.Ready()) {
        state.SkipWithError("no null render device");
        return;
    }
    // The first frame builds what the drawing keeps (the meshes of the geometries); after it a
    // frame allocates nothing.
    street.Frame(kMost);
    gAllocations = 0;
    gCounting = true;
    street.Frame(kMost);
    gCounting = false;
    const long allocations = gAllocations;

    using Clock = std::chrono::steady_clock;
    const auto time = [&street](int count) {
        const auto start = Clock::now();
        for (int frame = 0; frame < kFramesATiming; frame++)
            street.Frame(count);
        return std::chrono::duration<double>(Clock::now() - start).count();
    };
    double mostSeconds = 0.0, halfSeconds = 0.0;
    bool mostFirst = true;
    for (auto _ : state) {
        if (mostFirst) {
            mostSeconds += time(kMost);
            halfSeconds += time(kMost / 2);
        } else {
            halfSeconds += time(kMost / 2);
            mostSeconds += time(kMost);
        }
        mostFirst = !mostFirst;
    }
    const double ratio = mostSeconds / halfSeconds;
    state.counters["2000_over_1000"] = ratio;
    state.counters["within_1_8_and_2_2"] = ratio >= 1.8 && ratio <= 2.2 ? 1.0 : 0.0;
    state.counters["allocations_a_frame"] = double(allocations);
    state.counters["us_a_frame_2000"] = mostSeconds * 1e6 / (double(state.iterations()) * kFramesATiming);
}
BENCHMARK(BM_ScenePasses)->Unit(benchmark::kMillisecond)->Iterations(30)->Repetitions(5);

}  // namespace
