// An explosion's pass over the world (CWorld::BlastEntities) on the null render device's scene.
//
// BM_BlastElsewhere blasts a radius of 30 around the origin, holding 100 resting objects, with 150
// and with 300 objects standing in sectors the radius does not reach, in turn (the other 150 are
// added and taken away between the timings, the order swapped every iteration), and reports the
// time with 300 over the time with 150 as `elsewhere_300_over_150` (1.0: the blast does not grow
// with what stands elsewhere; `within_10_percent` says whether it changed by less than 10%).
// BM_BlastWithin does the same with 100 and 200 objects within the radius and reports
// `within_200_over_100` (about 2: the blast grows with what it reaches). Times are the thread's
// processor time.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "EffectsScene.h"
#include "world/Object.h"
#include "world/World.h"

namespace {

constexpr int kWithin = 100;
constexpr int kElsewhere = 150;
constexpr float kRadius = 30.0f;

using bench::Seconds;

// The scene with resting objects that no blast of the benchmark uproots or damages, so that every
// blast does the same work.
class Scene : public bench::EffectsScene
{
public:
    static Scene& Get()
    {
        static Scene scene;
        return scene;
    }

    void AddWithin(int count)
    {
        for (int i = 0; i < count; ++i) {
            const int n = int(mWithin.size());
            mWithin.push_back(Object(CVector(-25.0f + 0.5f * float(n % 100), -20.0f + 0.4f * float(n / 100), 0.0f)));
        }
    }
    void RemoveWithin(int count) { Remove(mWithin, count); }
    void AddElsewhere(int count)
    {
        for (int i = 0; i < count; ++i) {
            const int n = int(mElsewhere.size());
            mElsewhere.push_back(Object(CVector(400.0f + 50.0f * float(n % 30), -800.0f + 50.0f * float(n / 30), 0.0f)));
        }
    }
    void RemoveElsewhere(int count) { Remove(mElsewhere, count); }

private:
    Scene()
    {
        if (!Start(CVector(0.0f, 20.0f, 0.0f), test::kEffectsFloorModel))
            return;
        AddWithin(kWithin);
        AddElsewhere(kElsewhere);
        mReady = int(mWithin.size() + mElsewhere.size()) == kWithin + kElsewhere && mWithin.back() && mElsewhere.back();
    }

    static CObject* Object(const CVector& at)
    {
        CObject* object = new CObject();
        if (!object)
            return nullptr;
        object->AssignModelOnly(test::kEffectsFloorModel);
        object->matrix.SetTranslate(at.x, at.y, at.z);
        object->mass = object->turnMass = 10.0f;
        object->uprootLimit = 1e9f;
        object->flags.isStatic = true;
        CWorld::AddEntity(object);
        return object;
    }

    static void Remove(std::vector<CObject*>& objects, int count)
    {
        for (int i = 0; i < count && !objects.empty(); ++i) {
            CObject* object = objects.back();
            objects.pop_back();
            CWorld::RemoveEntity(object);
            delete object;
        }
    }

    std::vector<CObject*> mWithin;
    std::vector<CObject*> mElsewhere;
};

void Blasts()
{
    for (int i = 0; i < 200; ++i)
        CWorld::BlastEntities(CVector(0.0f, 0.0f, 1.0f), kRadius, 100.0f, nullptr, false);
}

// Times the blasts as the scene stands and with `add` run before (and `remove` after) the other
// timing, in turn; the ratio of the second over the first.
template <class Add, class Remove> double TimeAgainst(benchmark::State& state, Add&& add, Remove&& remove)
{
    double plain = 0.0, more = 0.0;
    bool plainFirst = true;
    for (auto _ : state) {
        if (plainFirst)
            plain += Seconds(Blasts);
        add();
        more += Seconds(Blasts);
        remove();
        if (!plainFirst)
            plain += Seconds(Blasts);
        plainFirst = !plainFirst;
    }
    return more / plain;
}

void BM_BlastElsewhere(benchmark::State& state)
{
    Scene& scene = Scene::Get();
    if (!scene.Ready()) {
        state.SkipWithError("no null render device or object set-up");
        return;
    }
    const double ratio = TimeAgainst(state, [&] { scene.AddElsewhere(kElsewhere); }, [&] { scene.RemoveElsewhere(kElsewhere); });
    state.counters["elsewhere_300_over_150"] = ratio;
    state.counters["within_10_percent"] = ratio <= 1.1 && ratio >= 1.0 / 1.1 ? 1.0 : 0.0;
}
BENCHMARK(BM_BlastElsewhere)->Unit(benchmark::kMillisecond)->Iterations(20)->Repetitions(5);

void BM_BlastWithin(benchmark::State& state)
{
    Scene& scene = Scene::Get();
    if (!scene.Ready()) {
        state.SkipWithError("no null render device or object set-up");
        return;
    }
    state.counters["within_200_over_100"] =
        TimeAgainst(state, [&] { scene.AddWithin(kWithin); }, [&] { scene.RemoveWithin(kWithin); });
}
BENCHMARK(BM_BlastWithin)->Unit(benchmark::kMillisecond)->Iterations(20)->Repetitions(5);

}  // namespace
