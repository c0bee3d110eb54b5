// The peds' collision step on the ground: 100 random peds walking over a gently rolling ground of
// 500 triangles (25 x 10 squares of 8 units), standing on it through their collision response,
// which reuses a ped's ground triangle until it has walked a unit or walks off it. The peds walk
// north along lanes of their own (the argument 0) or round in circles of 2.5 (1), which takes
// them off their triangles far more often. The baseline is the same peds on the same ground with
// the same code, each made to cast at the ground's model every frame (its distance since the last
// test set to the reuse distance before the step, so the stored triangle is never tried).
//
// BM_PedCollisionStep times, in every iteration, one frame of the 100 peds' collision steps on
// each side, in turn with the order swapped from one iteration to the next; the frame's physics
// before it (the records of the frame cleared, gravity, the walking speed) is untimed, and so is
// putting back the peds' own distance after a baseline frame, so that their own side casts as
// often as it would frame after frame. It reports each side's mean frame in microseconds, `ratio`
// (the peds' own step over casting every frame; the goal is at most 0.5), `at_most_half` saying
// whether it was, and the ground casts a frame of each side (in circles a few peds meet, and one
// that another touched earlier in the frame skips its ground part, so the baseline casts a little
// under 100).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <vector>

#include "PhysicsRun.h"
#include "core/Timer.h"
#include "loading/AtomicModelInfo.h"
#include "loading/DataFileLoader.h"
#include "loading/HierarchyModelInfo.h"
#include "loading/ModelInfoStore.h"
#include "peds/Ped.h"
#include "support/KitFixture.h"
#include "support/KitStreamWriter.h"
#include "world/Building.h"
#include "world/ColModel.h"
#include "world/CollisionPrimitives.h"
#include "world/CollisionTests.h"
#include "world/World.h"

namespace {

constexpr int32_t kPedModel = 1;
constexpr int32_t kGroundModel = 913;
constexpr int kPeds = 100;
constexpr int kColumns = 10;
constexpr float kSpacing = 7.0f;
constexpr float kLaneSpacing = 20.0f;
constexpr float kLaneEnd = 35.0f;  // the lanes run from y -35 to 35
// The ground: 25 x 10 squares of 8 units, two triangles each.
constexpr int kCellsX = 25;
constexpr int kCellsY = 10;
constexpr float kCell = 8.0f;
constexpr float kWalkSpeed = 0.05f;  // units a step
constexpr float kTurnPerStep = 0.02f;
constexpr float kReuseDistance = 1.0f;
constexpr int kWarmFrames = 50;

bool LoadPedModel()
{
    CPedModelInfo* model = CModelInfoStore::AddPedModel(kPedModel);
    model->SetName("walker");
    const std::vector<uint8_t> bytes = test::WriteClump(test::MakePedFixtureClump());
    test::ReadStream stream(bytes);
    if (!CDataFileLoader::LoadStreamedClumpModel(*stream, kPedModel))
        return false;
    model->SetColModel(&CCollisionTests::pedModel, false);
    return true;
}

// The rolling ground, at most 0.3 above or below z 0.
void DeclareGround()
{
    const int columns = kCellsX + 1;
    const int rows = kCellsY + 1;
    const float halfX = kCellsX * kCell * 0.5f;
    const float halfY = kCellsY * kCell * 0.5f;
    auto* ground = new CColModel();
    ground->boundingBox.Set(CVector(-halfX, -halfY, -1.0f), CVector(halfX, halfY, 0.3f), 0, 0);
    ground->boundingSphere.Set(std::sqrt(halfX * halfX + halfY * halfY) + 1.0f, CVector(), 0, 0);
    ground->vertices = new CVector[columns * rows];
    for (int j = 0; j < rows; j++) {
        for (int i = 0; i < columns; i++) {
            const float x = -halfX + float(i) * kCell;
            const float y = -halfY + float(j) * kCell;
            ground->vertices[j * columns + i] = CVector(x, y, 0.3f * std::sin(x * 0.1f) * std::cos(y * 0.1f));
        }
    }
    ground->triangles = new CCollisionTriangle[kCellsX * kCellsY * 2];
    int n = 0;
    for (int j = 0; j < kCellsY; j++) {
        for (int i = 0; i < kCellsX; i++) {
            const int a = j * columns + i;
            ground->triangles[n++].Set(ground->vertices, a, a + columns + 1, a + 1, 0, 0);
            ground->triangles[n++].Set(ground->vertices, a, a + columns, a + columns + 1, 0, 0);
        }
    }
    ground->numTriangles = static_cast<int16_t>(n);
    CModelInfoStore::AddAtomicModel(kGroundModel)->SetColModel(ground, true);
}

// The frame's physics before the collision step: each ped walks on along its heading, turning a
// little each step when it walks in circles, or north along its lane, coming back in at the
// south edge when it walks off the north one; it has its records of the frame cleared and gravity
// taken.
void Walk(const std::vector<CPed*>& peds, bool circles)
{
    for (CPed* ped : peds) {
        if (circles) {
            ped->m_fHeading += kTurnPerStep;
        } else if (ped->matrix.position.y > kLaneEnd) {
            ped->matrix.position.y -= 2.0f * kLaneEnd;
            ped->RelinkToSectors();
        }
        ped->m_fWantedHeading = ped->m_fHeading;
        ped->TurnToHeading(ped->m_fHeading);
        ped->CPhysicalEntity::StepLogic();
        ped->moveSpeed.x = -kWalkSpeed * std::sin(ped->m_fHeading);
        ped->moveSpeed.y = kWalkSpeed * std::cos(ped->m_fHeading);
    }
}

// The collision steps of the frame.
void CollisionSteps(const std::vector<CPed*>& peds)
{
    for (CPed* ped : peds)
        ped->StepCollisions();
}

// The peds that cast at the ground this frame: their distance since the last test begins again.
int Casts(const std::vector<CPed*>& peds)
{
    int casts = 0;
    for (const CPed* ped : peds)
        casts += ped->m_fDistanceSinceGroundTest == 0.0f;
    return casts;
}

void BM_PedCollisionStep(benchmark::State& state)
{
    bench::PhysicsRun run(state);
    if (!run.Started())
        return;
    if (!LoadPedModel()) {
        state.SkipWithError("the ped model did not load");
        return;
    }
    CPed::Initialise();
    DeclareGround();
    auto* ground = new CBuilding();
    ground->AssignModelOnly(kGroundModel);
    CWorld::AddEntity(ground);

    const bool circles = state.range(0) != 0;
    std::vector<CPed*> peds;
    for (int i = 0; i < kPeds; i++) {
        CPed* ped = new CPed(PEDTYPE_CIVMALE);
        if (!ped)
            break;
        ped->AssignModel(kPedModel);
        // In circles the peds stand on a grid 7 apart; walking straight, 10 to a lane 7 apart,
        // the lanes 20 apart, so that no ped meets another.
        const float column = float(i % kColumns) - 4.5f;
        const float x = column * (circles ? kSpacing : kLaneSpacing);
        const float y = (float(i / kColumns) - 4.5f) * kSpacing;
        ped->matrix.SetTranslate(x, y, 1.5f);
        ped->m_fHeading = ped->m_fWantedHeading = circles ? 0.45f * float(i) : 0.0f;
        ped->m_nCreator = PED_CREATOR_RANDOM;
        CWorld::AddEntity(ped);
        peds.push_back(ped);
    }
    if (int(peds.size()) != kPeds) {
        state.SkipWithError("the ped pool gave fewer records than asked");
        return;
    }

    uint32_t frame = 1;
    const auto nextFrame = [&]() {
        CTimer::frameCounter = frame++;
        CTimer::timeInMilliseconds += 20;
        Walk(peds, circles);
    };
    for (int i = 0; i < kWarmFrames; i++) {
        nextFrame();
        CollisionSteps(peds);
    }

    using Clock = std::chrono::steady_clock;
    double castSeconds = 0.0;
    double ownSeconds = 0.0;
    long castCasts = 0;
    long ownCasts = 0;
    bool castFirst = true;
    std::vector<float> walked(kPeds);
    for (auto _ : state) {
        for (int turn = 0; turn < 2; ++turn) {
            const bool castEveryFrame = (turn == 0) == castFirst;
            nextFrame();
            if (castEveryFrame) {
                for (int i = 0; i < kPeds; i++) {
                    walked[i] = peds[i]->m_fDistanceSinceGroundTest;
                    peds[i]->m_fDistanceSinceGroundTest = kReuseDistance;
                }
            }
            const auto start = Clock::now();
            CollisionSteps(peds);
            const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
            const int casts = Casts(peds);
            if (castEveryFrame) {
                // The peds' own reckoning goes on as if the frame had been theirs: the distance
                // walked since their last test grows by this frame's walk (the triangle the cast
                // stored is the one they stand on).
                for (int i = 0; i < kPeds; i++)
                    peds[i]->m_fDistanceSinceGroundTest = walked[i] + kWalkSpeed * CTimer::timeStep;
            }
            (castEveryFrame ? castSeconds : ownSeconds) += seconds;
            (castEveryFrame ? castCasts : ownCasts) += casts;
        }
        castFirst = !castFirst;
    }
    // No ped fell through the ground (it lies within 0.3 of z 0; a ped bumped by another may be
    // off its feet for a frame).
    for (const CPed* ped : peds) {
        if (!(ped->matrix.position.z > 0.5f)) {
            state.SkipWithError("a ped fell through the ground");
            break;
        }
    }
    const double iterations = double(state.iterations());
    if (iterations > 0.0 && castSeconds > 0.0) {
        const double ratio = ownSeconds / castSeconds;
        state.counters["cast_every_frame_us"] = castSeconds * 1e6 / iterations;
        state.counters["own_step_us"] = ownSeconds * 1e6 / iterations;
        state.counters["ratio"] = ratio;
        state.counters["at_most_half"] = ratio <= 0.5 ? 1.0 : 0.0;
        state.counters["casts_a_frame_cast_every_frame"] = double(castCasts) / iterations;
        state.counters["casts_a_frame_own"] = double(ownCasts) / iterations;
    }
    for (CPed* ped : peds) {
        CWorld::RemoveEntity(ped);
        delete ped;
    }
    CPed::Shutdown();
}
// The peds walking straight along their lanes (0), or round in circles of 2.5 (1), which takes
// them off their triangles far more often (and lets a few meet).
BENCHMARK(BM_PedCollisionStep)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->Iterations(500)->Repetitions(5);

}  // namespace
