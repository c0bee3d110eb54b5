// The search for marked places of the scenery (CPed::LookForAttractions) by 60 peds standing
// among 40 buildings with two marked places each, with and without 500 more such buildings in
// sectors far away, in the same run: the far ones must cost the near peds' searches nothing, since
// a search only visits the sectors within 15.0 of its ped.
//
// BM_AttractionsFarBuildings times, in every iteration, the search of all 60 peds (each on a frame
// that is its frame of the eight) once with the far buildings out of the world (the baseline) and
// once with them in, the order swapped from one iteration to the next, each timing after one
// untimed run. The marked places stand 20.0 above the ground, out of every ped's reach, so that
// every search goes through all its sectors and none starts a reaction. It reports the mean time
// of the 60 searches without the far buildings in microseconds, `with_over_without` (the goal is
// below 1.1), `within_10_percent`, and `allocations`, the heap allocations of all the timed
// searches (the goal is 0), counted by the counting allocator.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "CountingAllocator.h"
#include "ExtraBuildings.h"
#include "FixturePeds.h"
#include "PhysicsRun.h"
#include "ProcessTime.h"
#include "core/Timer.h"
#include "loading/2dEffect.h"
#include "loading/AtomicModelInfo.h"
#include "loading/ModelInfoStore.h"
#include "peds/Ped.h"
#include "world/Building.h"
#include "world/ColModel.h"
#include "world/World.h"

namespace {

constexpr int32_t kPedModel = 914;
constexpr int32_t kKioskModel = 915;
constexpr int kPeds = 60;
constexpr int kNearBuildings = 40;
constexpr int kFarBuildings = 500;

// A kiosk of 2 x 2 x 3 with two marked places high above it.
bool DeclareKiosk()
{
    auto* col = new CColModel();
    col->boundingBox.Set(CVector(-1.0f, -1.0f, 0.0f), CVector(1.0f, 1.0f, 3.0f), 0, 0);
    col->boundingSphere.Set(2.0f, CVector(0.0f, 0.0f, 1.5f), 0, 0);
    CAtomicModelInfo* model = CModelInfoStore::AddAtomicModel(kKioskModel);
    if (!model)
        return false;
    model->SetColModel(col, true);
    for (uint8_t type : {uint8_t(0), uint8_t(1)}) {
        C2dEffect* effect = CModelInfoStore::Get2dEffectStore().Take();
        if (!effect)
            return false;
        effect->type = EFFECT_ATTRACTOR;
        effect->position = CVector(type == 0 ? -1.0f : 1.0f, 0.0f, 20.0f);
        effect->attractor.direction = CVector(0.0f, 1.0f, 0.0f);
        effect->attractor.attractorType = type;
        effect->attractor.probability = 255;
        model->Add2dEffect(effect);
    }
    return true;
}

CBuilding* NewKiosk(float x, float y)
{
    CBuilding* building = new CBuilding();
    if (!building)
        return nullptr;
    building->AssignModelOnly(kKioskModel);
    building->matrix.SetTranslate(x, y, 0.0f);
    return building;
}

void BM_AttractionsFarBuildings(benchmark::State& state)
{
    bench::PhysicsRun run(state);
    if (!run.Started())
        return;
    if (!bench::LoadFixturePedModel(kPedModel, "watcher") || !DeclareKiosk()) {
        state.SkipWithError("the models did not load");
        return;
    }
    CPed::Initialise();
    CTimer::timeInMilliseconds = 100000;
    std::vector<CPed*> peds;
    // The peds and the near kiosks on spirals about the origin, 40 units across.
    for (int i = 0; i < kPeds; i++) {
        const float r = 20.0f * std::sqrt((float(i) + 0.5f) / float(kPeds));
        const float a = 2.39996f * float(i);
        peds.push_back(bench::NewFixturePed(kPedModel, r * std::cos(a), r * std::sin(a)));
    }
    std::vector<CBuilding*> near;
    for (int i = 0; i < kNearBuildings; i++) {
        const float r = 20.0f * std::sqrt((float(i) + 0.5f) / float(kNearBuildings));
        const float a = 2.39996f * float(i) + 1.0f;
        near.push_back(NewKiosk(r * std::cos(a), r * std::sin(a)));
    }
    bench::ExtraBuildings far;
    bool made = true;
    for (int i = 0; i < kFarBuildings && made; i++) {
        CBuilding* building = NewKiosk(1000.0f + 8.0f * float(i % 25), 1000.0f + 8.0f * float(i / 25));
        made = building != nullptr;
        if (building) {
            CWorld::AddEntity(building);
            far.Add(building);
        }
    }
    for (CPed* ped : peds)
        made = made && ped;
    for (CBuilding* building : near)
        made = made && building;
    if (!made) {
        state.SkipWithError("a pool gave fewer records than asked for");
        return;
    }
    for (CBuilding* building : near)
        CWorld::AddEntity(building);
    far.SetInWorld(false);

    long found = 0;
    const auto searches = [&] {
        gCounting = true;
        for (CPed* ped : peds) {
            CTimer::frameCounter = 8u - (ped->randomSeed & 7u);
            ped->m_nChatTime = 0;
            found += ped->LookForAttractions() ? 1 : 0;
        }
        gCounting = false;
    };
    gAllocations = 0;
    double withoutSeconds = 0.0;
    const double ratio = bench::TimeWithAndWithout(state, far, searches, withoutSeconds, bench::ThreadSeconds);
    if (state.iterations() > 0) {
        state.counters["searches_us"] = withoutSeconds * 1e6 / double(state.iterations());
        state.counters["with_over_without"] = ratio;
        state.counters["within_10_percent"] = ratio < 1.1 ? 1.0 : 0.0;
        state.counters["allocations"] = double(gAllocations.load());
        state.counters["reactions_started"] = double(found);
    }
    for (CPed* ped : peds)
        delete ped;
    // Leaving, the far kiosks go back into the world, whose shutdown deletes them with the near
    // ones.
}
BENCHMARK(BM_AttractionsFarBuildings)->Unit(benchmark::kMicrosecond)->Iterations(2000)->Repetitions(5);

}  // namespace
