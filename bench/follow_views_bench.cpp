// The follow views' frames in a block of the sample city.
//
// BM_FollowViewFrames loads the sample city on the null render device and runs the active view
// of the camera in one follow view (the argument: 0 mode 4 behind the ped, 1 mode 4 with mouse
// look, 2 mode 18 behind a car, 3 mode 3 behind a car) frame after frame, the ped walking and the
// car driving up and down the north-south road at x -50 between the block columns, turning at
// each end, the camera running its obstacle heights after every frame as the game does. A timing
// is 400 such frames; the iterations time them with copies of every building standing more than
// 100 from the block (doubling the buildings out there) out of the world and in, in turn (the
// order swapped every iteration, one untimed run before each). Reported: `frame_us` (a frame's
// time without the copies), `copies` (the buildings copied), `with_over_without` and
// `within_10_percent` (the time with the copies over the time without), and `allocations` in the
// timed frames (a counting allocator watches; none are expected). Times are the thread's
// processor time.
#include "CountingAllocator.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "ExtraBuildings.h"
#include "ProcessTime.h"
#include "SampleGame.h"
#include "camera/Camera.h"
#include "core/Pools.h"
#include "core/Timer.h"
#include "frontend/FrontendMenu.h"
#include "game/Game.h"
#include "loading/AtomicModelInfo.h"
#include "loading/ModelInfoStore.h"
#include "peds/PlayerPed.h"
#include "peds/PlayerState.h"
#include "support/GameShutdown.h"
#include "vehicles/Car.h"
#include "world/Building.h"
#include "world/ColModel.h"
#include "world/World.h"

namespace {

constexpr int32_t kBenchCarModel = 5450;  // a box the sample city's saloon's size
constexpr int kFramesATiming = 400;
constexpr float kRoadX = -50.0f;
constexpr float kSouthEnd = -240.0f;  // the run along the road, between two junctions' middles
constexpr float kNorthEnd = -160.0f;
constexpr float kFar = 100.0f;  // the buildings copied stand further than this from the block

const CVector kBlockCentre(kRoadX, 0.5f * (kSouthEnd + kNorthEnd), 0.0f);

// Walks or drives the entity up and down the road: `speed` a frame, turning at either end.
class RoadRun
{
public:
    RoadRun(CPhysicalEntity* entity, float speed, float lift, float side)
        : mEntity(entity), mSpeed(speed), mLift(lift), mX(kRoadX + side)
    {
        Place();
    }

    void Step()
    {
        mY += mNorthward ? mSpeed : -mSpeed;
        if (mY > kNorthEnd || mY < kSouthEnd) {
            mNorthward = !mNorthward;
            mY = mY > kNorthEnd ? kNorthEnd : kSouthEnd;
        }
        Place();
    }

private:
    void Place()
    {
        const float z = CWorld::GroundHeightAt(mX, mY) + mLift;
        mEntity->matrix.SetRotateZ(mNorthward ? 0.0f : 3.1415927f);
        mEntity->matrix.GetPosition() = CVector(mX, mY, z);
        mEntity->moveSpeed = CVector(0.0f, mNorthward ? mSpeed : -mSpeed, 0.0f);
        if (mEntity->type == ENTITY_TYPE_PED) {
            CPed* ped = static_cast<CPed*>(mEntity);
            ped->m_fHeading = ped->m_fWantedHeading = mNorthward ? 0.0f : 3.1415927f;
            ped->m_nGait = GAIT_WALK;
        }
    }

    CPhysicalEntity* mEntity;
    float mSpeed;
    float mLift;
    float mX;
    float mY = kSouthEnd;
    bool mNorthward = true;
};

void BM_FollowViewFrames(benchmark::State& state)
{
    bench::SampleGame game("null", os::BackendKind::Null);
    if (!game.Ready() || !CGame::LoadLevel("DATA\\KRV3.DAT") || !TheCamera.renderCamera) {
        state.SkipWithError(game.Ready() ? "the city did not load" : game.Error().c_str());
        test::StopGame();
        return;
    }
    {
        auto* col = new CColModel();
        col->boundingBox.Set(CVector(-0.9f, -2.25f, -0.3f), CVector(0.9f, 2.25f, 0.95f), 0, 0);
        col->boundingSphere.Set(2.5f, CVector(0.0f, 0.0f, 0.3f), 0, 0);
        col->boxes = new CCollisionBox[1];
        col->boxes[0].Set(col->boundingBox.min, col->boundingBox.max, 0, 0);
        col->numBoxes = 1;
        CModelInfoStore::AddAtomicModel(kBenchCarModel)->SetColModel(col, true);

        const int kind = static_cast<int>(state.range(0));
        CFrontendMenu::SetMouseLook(kind == 1);
        auto* player = new CPlayerPed();
        gPlayers[FocusPlayerIndex].ped = player;
        auto* car = new CCar(kBenchCarModel, VEHICLE_CREATION_MISSION);
        const bool byCar = kind >= 2;
        RoadRun run(byCar ? static_cast<CPhysicalEntity*>(car) : player, byCar ? 0.4f : 0.06f, 1.0f,
                    byCar ? 2.5f : 4.0f);

        CCameraView& view = TheCamera.GetActiveView();
        view.Init();
        view.mode = kind == 2 ? CarFollow : kind == 3 ? CarFollowOnString : PedFollow;
        view.targetEntity = byCar ? static_cast<CEntity*>(car) : player;
        TheCamera.targetEntity = view.targetEntity;
        view.source = view.targetEntity->matrix.GetPosition() + CVector(0.0f, -6.0f, 2.0f);
        view.resetThisFrame = true;
        const auto frames = [&]() {
            for (int i = 0; i < kFramesATiming; i++) {
                run.Step();
                CTimer::timeInMilliseconds += 20;
                ++CTimer::frameCounter;
                view.Process();
                view.UpdateObstacleHeights();
                TheCamera.gamePosition = view.source;
            }
        };

        // Every building further than kFar from the block, copied where it stands.
        auto* pool = CPools::GetBuildingPool();
        std::vector<CBuilding*> originals;
        for (int32_t i = 0; i < pool->GetSize(); ++i) {
            if (pool->IsFreeSlot(i))
                continue;
            CBuilding* building = pool->GetSlot(i);
            const CVector d = building->matrix.GetPosition() - kBlockCentre;
            if (d.x * d.x + d.y * d.y > kFar * kFar)
                originals.push_back(building);
        }
        bench::ExtraBuildings extra;
        for (CBuilding* original : originals) {
            CBuilding* copy = new CBuilding();
            if (!copy)
                break;
            copy->matrix = original->matrix;
            copy->AssignModelOnly(original->modelIndex);
            copy->flags = original->flags;
            CWorld::AddEntity(copy);
            extra.Add(copy);
        }
        extra.SetInWorld(false);
        frames();  // the view settles behind its target

        const auto counted = [&]() {
            gCounting = true;
            frames();
            gCounting = false;
        };
        gAllocations = 0;
        double withoutSeconds = 0.0;
        const double ratio = bench::TimeWithAndWithout(state, extra, counted, withoutSeconds, bench::ThreadSeconds);
        const double timed = double(state.iterations()) * kFramesATiming;
        state.counters["frame_us"] = withoutSeconds * 1e6 / timed;
        state.counters["copies"] = double(originals.size());
        state.counters["with_over_without"] = ratio;
        state.counters["within_10_percent"] = ratio < 1.1 && ratio > 0.9 ? 1 : 0;
        state.counters["allocations"] = double(gAllocations.load());

        CFrontendMenu::SetMouseLook(false);
        TheCamera.targetEntity = nullptr;
        view.targetEntity = nullptr;
        gPlayers[FocusPlayerIndex].ped = nullptr;
        delete car;
        delete player;
        // Leaving, the copies go back into the world, whose shutdown deletes them with the city.
    }
    test::StopGame();
}
BENCHMARK(BM_FollowViewFrames)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Arg(3)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime()
    ->Iterations(20)
    ->Repetitions(3);

}  // namespace
