// The scene the effects' benchmarks run in: the kit on the null device with a 640 x 448 camera at
// the origin looking along +y, its update open and counting its draws only; a game folder of its
// own; the world's stores with the effects' test models (support/EffectsModels.h) and the
// "particle" dictionary; the timer started. Blocks of those models are placed in the world and
// taken away again as a benchmark needs them.
#pragma once

#include <benchmark/benchmark.h>

#include <ctime>
#include <string>
#include <vector>

#include "ProcessTime.h"
#include "core/FileAccess.h"
#include "core/Timer.h"
#include "core/Vector.h"
#include "platform/kit/null/NullDevice.h"
#include "platform/os/Files.h"
#include "platform/os/Os.h"
#include "support/EffectsModels.h"
#include "support/ParticleTextures.h"
#include "support/ScreenCamera.h"
#include "support/TempFolder.h"
#include "support/WorldScope.h"
#include "world/Building.h"
#include "world/World.h"

namespace kit {
struct Camera;
}

namespace bench {

template <class Work> double Seconds(Work&& work)
{
    const double start = ThreadSeconds();
    work();
    return ThreadSeconds() - start;
}

class EffectsScene
{
public:
    static constexpr int kWidth = 640;
    static constexpr int kHeight = 448;

    // True once the benchmark's own scene is set up.
    bool Ready() const { return mReady; }

    // False when any step fails. Blocks near the work are of `nearModel`, stacked at `nearAt`.
    bool Start(const CVector& nearAt, int32_t nearModel)
    {
        mNearAt = nearAt;
        mNearModel = nearModel;
        if (!test::StartNullScreenAlongY(kWidth, kHeight, mWindow, mCamera))
            return false;
        if (!os::SetCurrentFolder(mFolder.Path().c_str()))
            return false;
        CFileAccess::Initialise();
        test::StartWorldStores();
        if (test::MakeParticleDictionary() < 0 || !test::DeclareEffectsModels(mFolder))
            return false;
        CTimer::Initialise();
        kit::SetNullDeviceKeepsRecords(false);
        return true;
    }

    // A block of the model in the world at the point.
    static CBuilding* Place(const CVector& at, int32_t model = test::kEffectsFloorModel)
    {
        CBuilding* building = new CBuilding();
        building->AssignModelOnly(model);
        building->matrix.SetRotateZ(0.0f);
        building->matrix.GetPosition() = at;
        CWorld::AddEntity(building);
        return building;
    }

    // The last `count` of the blocks taken out of the world and deleted.
    static void Remove(std::vector<CBuilding*>& buildings, int count)
    {
        for (int i = 0; i < count && !buildings.empty(); ++i) {
            CBuilding* building = buildings.back();
            buildings.pop_back();
            CWorld::RemoveEntity(building);
            delete building;
        }
    }

    // Floor blocks standing in sectors far from the camera's: `count` more at the next free places.
    void AddElsewhere(int count)
    {
        for (int i = 0; i < count; ++i) {
            const int n = int(mElsewhere.size());
            mElsewhere.push_back(Place(CVector(400.0f + 50.0f * float(n % 30), -800.0f + 50.0f * float(n / 30), 0.0f)));
        }
    }
    void RemoveElsewhere(int count) { Remove(mElsewhere, count); }

    // Blocks near the work, each a little lower than the last: `count` more.
    void AddNear(int count)
    {
        for (int i = 0; i < count; ++i)
            mNear.push_back(Place(mNearAt - CVector(0.0f, 0.0f, 0.2f * float(mNear.size())), mNearModel));
    }
    void RemoveNear(int count) { Remove(mNear, count); }

    // Times `work` every iteration with the blocks elsewhere as they stand and with as many again
    // (added and taken away between the timings), in turn, the order swapped every iteration.
    // Reports the time with twice the blocks over the time without as `elsewhere_<2n>_over_<n>`
    // and `within_10_percent` (1 when they differ by less than 10%); the seconds of the work
    // without the extra blocks, all iterations together.
    template <class Work> double TimeAgainstTwiceElsewhere(benchmark::State& state, Work&& work)
    {
        const int extra = int(mElsewhere.size());
        double sparse = 0.0, crowded = 0.0;
        bool sparseFirst = true;
        for (auto _ : state) {
            if (sparseFirst)
                sparse += Seconds(work);
            AddElsewhere(extra);
            crowded += Seconds(work);
            RemoveElsewhere(extra);
            if (!sparseFirst)
                sparse += Seconds(work);
            sparseFirst = !sparseFirst;
        }
        const double ratio = crowded / sparse;
        state.counters["elsewhere_" + std::to_string(2 * extra) + "_over_" + std::to_string(extra)] = ratio;
        state.counters["within_10_percent"] = ratio <= 1.1 && ratio >= 1.0 / 1.1 ? 1.0 : 0.0;
        return sparse;
    }

protected:
    bool mReady = false;

private:
    os::Window* mWindow = nullptr;
    kit::Camera* mCamera = nullptr;
    test::TempFolder mFolder;
    std::vector<CBuilding*> mElsewhere;
    CVector mNearAt;
    int32_t mNearModel = test::kEffectsFloorModel;
    std::vector<CBuilding*> mNear;
};

}  // namespace bench
