// A dummy moving across a sector border: taken out of the world (unlinked through its entry-info
// nodes) and put back in the next sector (linked at the heads of its lists), the work every
// placed object does as it is turned between its live and dormant forms.
//
// BM_DummyCrossesSectorBorder times the move with 10 and with 1,000 other dummies in the two
// sectors, in turn, the order swapped every iteration so that both see the same machine, and
// reports the time with 1,000 over the time with 10 as `crowded_over_sparse` (1.0: the move does
// not grow with what else stands there; `within_10_percent` says whether it grew under 10%).
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "core/Pools.h"
#include "world/Dummy.h"
#include "world/World.h"

namespace {

// Column 50 covers x from 0 to 40 and column 51 from 40 to 80, both in row 50.
constexpr float kSectorA = 20.0f;
constexpr float kSectorB = 60.0f;
constexpr int kMovesATiming = 1000;

// The pools and the world with `others` dummies in each of the two sectors and one that moves.
class Street
{
public:
    explicit Street(int others)
    {
        for (int i = 0; i < others; i++) {
            for (float x : {kSectorA, kSectorB}) {
                CDummy* dummy = new CDummy();
                dummy->matrix.SetTranslate(x + float(i % 10), 5.0f, 0.0f);
                CWorld::AddEntity(dummy);
                mOthers.push_back(dummy);
            }
        }
        mMover = new CDummy();
        mMover->matrix.SetTranslate(kSectorA, 10.0f, 0.0f);
        CWorld::AddEntity(mMover);
    }
    ~Street()
    {
        CWorld::RemoveEntity(mMover);
        delete mMover;
        for (CDummy* dummy : mOthers) {
            CWorld::RemoveEntity(dummy);
            delete dummy;
        }
    }

    // Out of the world, over the border, into the world again.
    void Move()
    {
        CWorld::RemoveEntity(mMover);
        mAtA = !mAtA;
        mMover->matrix.position.x = mAtA ? kSectorA : kSectorB;
        CWorld::AddEntity(mMover);
    }

private:
    std::vector<CDummy*> mOthers;
    CDummy* mMover = nullptr;
    bool mAtA = true;
};

void BM_DummyCrossesSectorBorder(benchmark::State& state)
{
    CPools::Initialise();
    CWorld::Init();
    {
        Street sparse(10);
        Street crowded(1000);
        using Clock = std::chrono::steady_clock;
        const auto time = [](Street& street) {
            const auto start = Clock::now();
            for (int i = 0; i < kMovesATiming; i++)
                street.Move();
            return std::chrono::duration<double>(Clock::now() - start).count();
        };
        double sparseSeconds = 0.0, crowdedSeconds = 0.0;
        bool sparseFirst = true;
        for (auto _ : state) {
            if (sparseFirst) {
                sparseSeconds += time(sparse);
                crowdedSeconds += time(crowded);
            } else {
                crowdedSeconds += time(crowded);
                sparseSeconds += time(sparse);
            }
            sparseFirst = !sparseFirst;
        }
        const double ratio = crowdedSeconds / sparseSeconds;
        state.counters["crowded_over_sparse"] = ratio;
        state.counters["within_10_percent"] = ratio < 1.1 ? 1.0 : 0.0;
        state.counters["ns_a_move_sparse"] = sparseSeconds * 1e9 / (double(state.iterations()) * kMovesATiming);
        state.counters["ns_a_move_crowded"] = crowdedSeconds * 1e9 / (double(state.iterations()) * kMovesATiming);
    }
    CWorld::Shutdown();
    CPools::Shutdown();
}
BENCHMARK(BM_DummyCrossesSectorBorder)->Unit(benchmark::kMicrosecond)->Iterations(200)->Repetitions(5);

}  // namespace
