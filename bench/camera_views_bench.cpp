// The camera's first-person, aim, fight, overhead, seat and boat views, the cinematic camera and
// the train ride camera, frame after frame in the sample city.
//
// BM_CameraViewFrames loads the sample city on the null render device and runs one routine (the
// argument, an index into kRoutines) 1000 frames a timing: a view in its mode run by the active
// view as the camera runs it, its target (the player's ped with a head to look from, or a car)
// walking or driving up and down the north-south road at x -50, or the cinematic camera's choice
// with the player at the wheel of that car, or the train ride camera with a train running north
// along the first track's nodes. One untimed timing comes first. Reported: `frames` (in the timed
// timings) and `allocations` in them (a counting allocator watches; none are expected).
#include "CountingAllocator.h"

#include <benchmark/benchmark.h>

#include "SampleGame.h"
#include "anim/ClumpClipData.h"
#include "camera/Camera.h"
#include "core/Timer.h"
#include "game/Game.h"
#include "loading/AtomicModelInfo.h"
#include "loading/ModelInfoStore.h"
#include "platform/kit/Clump.h"
#include "platform/kit/Frame.h"
#include "peds/PlayerPed.h"
#include "peds/PlayerState.h"
#include "support/GameShutdown.h"
#include "support/PedHead.h"
#include "vehicles/Car.h"
#include "vehicles/Train.h"
#include "world/ColModel.h"
#include "world/World.h"

namespace {

constexpr int32_t kBenchCarModel = 5451;  // a box the sample city's saloon's size
constexpr int kFramesATiming = 1000;
constexpr float kRoadX = -50.0f;
constexpr float kSouthEnd = -240.0f;
constexpr float kNorthEnd = -160.0f;
constexpr float kTrackX = -350.0f;  // the first track's line
constexpr float kPi = 3.1415927f;

enum class Target
{
    Ped,
    Car,
    Cinematic,
    Train,
};

struct Routine
{
    const char* name;
    int16_t mode;
    Target target;
};

const Routine kRoutines[] = {
    {"sniper", SniperAim, Target::Ped},
    {"head aim", HeadAim, Target::Ped},
    {"head aim b", HeadAimB, Target::Ped},
    {"first-person weapon", FirstPersonWeapon1, Target::Ped},
    {"ped aim", PedAimView, Target::Ped},
    {"toward point", PedTowardPoint, Target::Ped},
    {"fight", PedFight, Target::Ped},
    {"top-down ped", TopDownPed, Target::Ped},
    {"seat, ped", InVehicle, Target::Ped},
    {"seat, car", InVehicle, Target::Car},
    {"boat follow", BoatFollow, Target::Car},
    {"top-down vehicle", TopDownVehicle, Target::Car},
    {"top-down shaky", TopDownVehicleShaky, Target::Car},
    {"cinematic", CarFollow, Target::Cinematic},
    {"train", FixedPoint, Target::Train},
};

// Up and down the road (or north along the track): `speed` a frame, turning at either end.
class Run
{
public:
    Run(CPhysicalEntity* entity, float x, float south, float north, float speed)
        : mEntity(entity), mX(x), mSouth(south), mNorth(north), mY(south), mSpeed(speed)
    {
        Place();
    }

    void Step()
    {
        mY += mNorthward ? mSpeed : -mSpeed;
        if (mY > mNorth || mY < mSouth) {
            mNorthward = !mNorthward;
            mY = mY > mNorth ? mNorth : mSouth;
        }
        Place();
    }

private:
    void Place()
    {
        const float z = CWorld::GroundHeightAt(mX, mY) + 1.0f;
        mEntity->matrix.SetRotateZ(mNorthward ? 0.0f : kPi);
        mEntity->matrix.GetPosition() = CVector(mX, mY, z);
        mEntity->moveSpeed = CVector(0.0f, mNorthward ? mSpeed : -mSpeed, 0.0f);
        if (mEntity->type == ENTITY_TYPE_PED) {
            CPed* ped = static_cast<CPed*>(mEntity);
            ped->m_fHeading = ped->m_fWantedHeading = mNorthward ? 0.0f : kPi;
        }
    }

    CPhysicalEntity* mEntity;
    float mX, mSouth, mNorth, mY, mSpeed;
    bool mNorthward = true;
};

void BM_CameraViewFrames(benchmark::State& state)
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
        CModelInfoStore::AddAtomicModel(kBenchCarModel)->SetColModel(col, true);

        const Routine& routine = kRoutines[state.range(0)];
        state.SetLabel(routine.name);
        auto* player = new CPlayerPed();
        CClumpBone head;
        test::GiveAHead(*player, head);
        gPlayers[FocusPlayerIndex].ped = player;
        auto* car = new CCar(kBenchCarModel, VEHICLE_CREATION_MISSION);
        kit::Clump* carClump = kit::ClumpCreate();  // the seat view looks from a car that is drawn
        kit::ClumpSetFrame(carClump, kit::FrameCreate());
        car->AttachRenderObject(reinterpret_cast<kit::Object*>(carClump));
        auto* train = new CTrain(kBenchCarModel, VEHICLE_CREATION_MISSION);

        CPhysicalEntity* mover = player;
        if (routine.target == Target::Car || routine.target == Target::Cinematic)
            mover = car;
        else if (routine.target == Target::Train)
            mover = train;
        Run run = routine.target == Target::Train ? Run(train, kTrackX, -340.0f, 340.0f, 0.5f)
                                                  : Run(mover, kRoadX, kSouthEnd, kNorthEnd,
                                                        mover == player ? 0.06f : 0.4f);
        if (routine.target == Target::Cinematic) {
            player->m_nPedState = PED_DRIVING;
            player->m_bInVehicle = 1;
            player->m_pVehicle = car;
        }

        CCameraView& view = TheCamera.GetActiveView();
        view.Init();
        view.mode = routine.mode;
        view.targetEntity = mover;
        TheCamera.targetEntity = mover;
        TheCamera.aimPoint = CVector(kRoadX + 10.0f, -200.0f, 1.0f);
        view.source = mover->matrix.GetPosition() + CVector(0.0f, -6.0f, 2.0f);
        view.resetThisFrame = true;
        const auto frames = [&]() {
            for (int i = 0; i < kFramesATiming; i++) {
                run.Step();
                CTimer::timeInMilliseconds += 20;
                ++CTimer::frameCounter;
                if (routine.target == Target::Cinematic) {
                    TheCamera.ChooseCinematicMode();
                } else if (routine.target == Target::Train) {
                    TheCamera.targetEntity = train;
                    TheCamera.ProcessTrainCamera();
                } else {
                    view.Process();
                    view.UpdateObstacleHeights();
                    TheCamera.gamePosition = view.source;
                }
            }
        };

        frames();  // settled, the node file read, the help text shown
        gAllocations = 0;
        double counted = 0.0;
        for (auto _ : state) {
            gCounting = true;
            frames();
            gCounting = false;
            counted += kFramesATiming;
        }
        state.counters["frames"] = counted;
        state.counters["allocations"] = double(gAllocations.load());

        TheCamera.targetEntity = nullptr;
        view.targetEntity = nullptr;
        player->m_bInVehicle = 0;
        player->m_pVehicle = nullptr;
        gPlayers[FocusPlayerIndex].ped = nullptr;
        delete train;
        delete car;
        delete player;
    }
    test::StopGame();
}
BENCHMARK(BM_CameraViewFrames)->DenseRange(0, 14)->Unit(benchmark::kMicrosecond)->Iterations(3);

}  // namespace
