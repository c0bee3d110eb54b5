// Forced removal of streamed models around the camera when its target is met in the very first
// sector it looks at (the farthest row behind the camera, at one side of the band).
//
// BM_ForceRoomMetInFirstSector times ForceRoom with the other sectors of the band holding 1,000
// buildings and then 2,000, in turn, the order swapped every iteration so that both see the same
// machine. Before each timed call the one building of the first sector gets its model back
// (read from the archive) and its render object; only the ForceRoom call is timed. It reports the
// time with 2,000 over the time with 1,000 as `crowded_over_sparse` (1.0: the removal does not
// look past the sector that met its target; `within_10_percent` says whether it grew under 10%).
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "camera/Camera.h"
#include "core/FileAccess.h"
#include "loading/AtomicModelInfo.h"
#include "loading/CdStream.h"
#include "loading/ModelInfoStore.h"
#include "loading/ModelStreamer.h"
#include "platform/os/Files.h"
#include "support/ArchiveWriter.h"
#include "support/KitStreamWriter.h"
#include "support/ModelStoresFixture.h"
#include "support/TempFolder.h"
#include "support/WorldScope.h"
#include "world/Building.h"
#include "world/World.h"

namespace {

constexpr int32_t kFirstModel = 300;  // the model of the first sector's building
constexpr int32_t kCrowdModel = 301;  // the model of every other building
constexpr int kBuildingsEach = 1000;  // buildings added for each step of crowding
constexpr int kCallsATiming = 200;

std::string ClumpBytes()
{
    const std::vector<uint8_t> bytes = test::WriteClump(test::MakeFixtureClump(1, 1));
    return std::string(bytes.begin(), bytes.end());
}

void DeclareModel(int32_t id, const char* name)
{
    CAtomicModelInfo* model = CModelInfoStore::AddAtomicModel(id);
    model->SetName(name);
    model->SetTexDictionary("city");
    model->numAtomics = 1;
}

// Buildings of the crowd model spread over the band's sectors other than the first, in the world
// or out of it as the benchmark asks.
class Crowd
{
public:
    Crowd()
    {
        for (int i = 0; i < 2 * kBuildingsEach; i++) {
            auto* building = new CBuilding();
            // Rows 40..59 behind and ahead of the camera, columns 41..59: never column 40, row 40.
            const float x = -360.0f + 40.0f * float(i % 19) + 20.0f;
            const float y = -400.0f + 40.0f * float(i / 19 % 20) + 20.0f;
            building->matrix.SetTranslate(x, y, 0.0f);
            building->AssignModel(kCrowdModel);
            mBuildings.push_back(building);
        }
    }
    ~Crowd()
    {
        Show(0);
        for (CBuilding* building : mBuildings)
            delete building;
    }

    // The first `count` buildings stand in the world, the others not.
    void Show(int count)
    {
        for (int i = 0; i < int(mBuildings.size()); i++) {
            const bool in = i < count;
            if (in != mIn[size_t(i)])
                in ? CWorld::AddEntity(mBuildings[size_t(i)]) : CWorld::RemoveEntity(mBuildings[size_t(i)]);
            mIn[size_t(i)] = in;
        }
    }

private:
    std::vector<CBuilding*> mBuildings;
    std::vector<bool> mIn = std::vector<bool>(2 * kBuildingsEach, false);
};

void BM_ForceRoomMetInFirstSector(benchmark::State& state)
{
    test::TempFolder temp;
    test::WorldScope world;
    temp.MakeFolder("models");
    os::SetCurrentFolder(temp.Path().c_str());
    CFileAccess::Initialise();
    test::ArchiveWriter archive;
    const std::vector<uint8_t> dictionary = test::WriteTexDictionary({{"tex", "", 0x0500, 4, 4, 32, 1, 0}});
    archive.Add("city.txd", std::string(dictionary.begin(), dictionary.end()));
    archive.Add("first.dff", ClumpBytes());
    archive.Add("crowd.dff", ClumpBytes());
    archive.Write(temp.Path("models/krv3.img"), temp.Path("models/krv3.dir"));
    DeclareModel(kFirstModel, "first");
    DeclareModel(kCrowdModel, "crowd");
    CdStream::StartReader(2);
    CdStream::OpenImage("MODELS\\KRV3.IMG");
    CModelStreamer::Init();
    CModelStreamer::QueueModelLoad(kCrowdModel, STREAMFLAGS_GAME_KEEP);  // the crowd's model stays
    CModelStreamer::FlushModelRequests();

    TheCamera.matrix.SetIdentity();  // at the origin in sector (50, 50), looking along +y
    TheCamera.CalculateViewFrustum();
    {
        Crowd crowd;
        // The first sector ForceRoom looks at: column 40, row 40.
        auto* first = new CBuilding();
        first->matrix.SetTranslate(-380.0f, -380.0f, 0.0f);
        CWorld::AddEntity(first);

        using Clock = std::chrono::steady_clock;
        const auto time = [&](int crowded) {
            crowd.Show(crowded);
            double seconds = 0.0;
            for (int call = 0; call < kCallsATiming; call++) {
                CModelStreamer::QueueModelLoad(kFirstModel, 0);
                CModelStreamer::FlushModelRequests();
                first->AssignModel(kFirstModel);
                const auto start = Clock::now();
                CModelStreamer::ForceRoom(CModelStreamer::memoryInUse);
                seconds += std::chrono::duration<double>(Clock::now() - start).count();
                if (CModelStreamer::IsLoaded(kFirstModel))
                    state.SkipWithError("the first sector did not meet the target");
            }
            return seconds;
        };
        double sparseSeconds = 0.0, crowdedSeconds = 0.0;
        bool sparseFirst = true;
        for (auto _ : state) {
            if (sparseFirst) {
                sparseSeconds += time(kBuildingsEach);
                crowdedSeconds += time(2 * kBuildingsEach);
            } else {
                crowdedSeconds += time(2 * kBuildingsEach);
                sparseSeconds += time(kBuildingsEach);
            }
            sparseFirst = !sparseFirst;
        }
        const double ratio = crowdedSeconds / sparseSeconds;
        state.counters["crowded_over_sparse"] = ratio;
        state.counters["within_10_percent"] = ratio < 1.1 && ratio > 1.0 / 1.1 ? 1.0 : 0.0;
        const double calls = double(state.iterations()) * kCallsATiming;
        state.counters["ns_a_call_1000"] = sparseSeconds * 1e9 / calls;
        state.counters["ns_a_call_2000"] = crowdedSeconds * 1e9 / calls;

        CWorld::RemoveEntity(first);
        delete first;
    }
    test::StopModelStreaming();
}
BENCHMARK(BM_ForceRoomMetInFirstSector)->Unit(benchmark::kMicrosecond)->Iterations(50)->Repetitions(5);

}  // namespace
