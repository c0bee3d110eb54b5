// The contact sounds' frame on the null sound backend with the list of the frame's ten nearest
// contacts full: 2000 contact reports against 200, from movers spread over the 60 units around
// the listener (so that the nearer ones keep taking the places of the farther), then the audio
// frame that plays their impacts and scrapes.
//
// BM_CollisionReports times the reports of a frame alone (the thread's processor time: the
// machine is shared), 2000 against 200, the two sides in turn (bench::RunSideBySide); `ratio`
// should lie in 9..11 (`within_9_to_11`). The whole frames
// (the reports and the audio frame that serves them) are given beside it
// (`frame_2000_over_200`), and the heap allocations of 50 steady frames of 2000 reports are
// counted (none: a counting allocator watches).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "audio/AudioManager.h"
#include "audio/GameAudio.h"
#include "camera/Camera.h"
#include "core/Pools.h"
#include "support/AudioFixture.h"
#include "support/EnvironmentScope.h"
#include "world/Building.h"
#include "world/Object.h"

#include "CountingAllocator.h"
#include "ProcessTime.h"
#include "SideBySide.h"

namespace {

// The object pool holds fewer than 2000: the 200 movers touch the ground at several points each.
constexpr int kMovers = 200;

class ContactScene
{
public:
    ContactScene() : mSound("KRV3_SOUND_BACKEND", "null")
    {
        CPools::Initialise();
        TheCamera.Init();
        mAudio = std::make_unique<test::ScopedAudio>();
        if (!gAudioManager.IsInitialised())
            return;
        CGameAudio::RunFrame();  // the start's clock restart
        mGround = new CBuilding();
        for (int i = 0; i < kMovers; ++i) {
            // A spiral out to 58 units, every mover somewhere else.
            const float radius = 2.0f + 56.0f * float((i * 71) % kMovers) / float(kMovers);
            const float angle = float(i) * 2.39996f;
            auto* mover = new CObject();
            mover->matrix.SetTranslate(radius * std::cos(angle), radius * std::sin(angle), 0.0f);
            mMovers.push_back(mover);
        }
        // The ten nearest fill the list before each frame's reports.
        std::vector<CObject*> byDistance = mMovers;
        std::sort(byDistance.begin(), byDistance.end(), [](const CObject* a, const CObject* b) {
            return a->matrix.GetPosition().MagnitudeSqr() < b->matrix.GetPosition().MagnitudeSqr();
        });
        mNearest.assign(byDistance.begin(), byDistance.begin() + kCollisionSlots);
        mReady = true;
    }
    ~ContactScene()
    {
        for (CObject* mover : mMovers)
            delete mover;
        delete mGround;
        mAudio.reset();
        TheCamera.Init();
        CPools::Shutdown();
    }

    bool Ready() const { return mReady; }

    // The list filled with the ten nearest contacts.
    void Fill()
    {
        for (CObject* mover : mNearest)
            CGameAudio::ReportCollision(mover, mGround, 1, 0, 35.0f, 0.05f);
    }
    // A frame's reports: `count` movers, starting a little further on each frame, touching the
    // ground with surfaces that both sound and scrape.
    void Report(int count)
    {
        for (int i = 0; i < count; ++i) {
            CObject* mover = mMovers[size_t((mFirst + i) % kMovers)];
            CGameAudio::ReportCollision(mover, mGround, uint8_t(i % 3), 0, 35.0f, 0.05f);
        }
        mFirst = (mFirst + 37) % kMovers;
    }
    void Frame(int count)
    {
        Fill();
        Report(count);
        CGameAudio::RunFrame();
    }

private:
    test::EnvironmentScope mSound;
    std::unique_ptr<test::ScopedAudio> mAudio;
    CBuilding* mGround = nullptr;
    std::vector<CObject*> mMovers;
    std::vector<CObject*> mNearest;
    int mFirst = 0;
    bool mReady = false;
};

// The thread's processor time of one frame's reports, less that of reading the clock (timed
// around no reports just before: the clock is a call into the kernel, about as dear as a
// dozen reports).
double TimeReports(ContactScene& scene, int count)
{
    const double start = bench::ThreadSeconds();
    scene.Report(0);
    const double middle = bench::ThreadSeconds();
    scene.Report(count);
    const double end = bench::ThreadSeconds();
    return (end - middle) - (middle - start);
}

void BM_CollisionReports(benchmark::State& state)
{
    ContactScene scene;
    if (!scene.Ready()) {
        state.SkipWithError("audio does not start on the null sound backend");
        return;
    }
    for (int frame = 0; frame < 20; ++frame)
        scene.Frame(2000);
    gAllocations = 0;
    gCounting = true;
    for (int frame = 0; frame < 50; ++frame)
        scene.Frame(2000);
    gCounting = false;
    const long allocations = gAllocations;

    // The reports alone; the frame serving them runs outside the timing after each side.
    constexpr int kFramesATurn = 20;
    double reportSeconds200 = 0.0, reportSeconds2000 = 0.0;
    const bench::SideTimes reports = bench::RunSideBySide(
        state, "reports_200",
        [&] {
            for (int frame = 0; frame < kFramesATurn; ++frame) {
                scene.Fill();
                reportSeconds200 += TimeReports(scene, 200);
                CGameAudio::RunFrame();
            }
            return true;
        },
        "reports_2000",
        [&] {
            for (int frame = 0; frame < kFramesATurn; ++frame) {
                scene.Fill();
                reportSeconds2000 += TimeReports(scene, 2000);
                CGameAudio::RunFrame();
            }
            return true;
        });
    if (reports.baseline <= 0.0)
        return;
    const double ratio = reportSeconds2000 / reportSeconds200;
    const double frames = double(state.iterations()) * kFramesATurn;
    state.counters["ratio"] = ratio;
    state.counters["within_9_to_11"] = ratio >= 9.0 && ratio <= 11.0 ? 1.0 : 0.0;
    state.counters["reports_200_us"] = reportSeconds200 * 1e6 / frames;
    state.counters["reports_2000_us"] = reportSeconds2000 * 1e6 / frames;
    state.counters["frame_200_us"] = reports.baseline * 1e6 / frames;
    state.counters["frame_2000_us"] = reports.measured * 1e6 / frames;
    state.counters["frame_2000_over_200"] = reports.measured / reports.baseline;
    state.counters["allocations_in_50_frames"] = double(allocations);
}
BENCHMARK(BM_CollisionReports)->Unit(benchmark::kMillisecond)->Iterations(100)->Repetitions(5);

}  // namespace
