// The cars' driving step: the suspension, wheels and driving forces (CCar::ProcessSuspension)
// and the springs' thumps (CCar::ProcessSuspensionSounds) of 20 cars against 40, in the same run.
// Each car drives its own circle on a level ground at z 0 in status 3, throttle open and steering
// held; a stand-in of the collision pass puts each wheel's contact where its suspension line
// crosses the ground, and gravity and the car's own move through the world go on as between two
// steps of the car (untimed work that both sides do alike).
//
// BM_CarDrivingStep times, in every iteration, eight steps of the 20 cars (the baseline) and eight
// of the 40, in turn with the order swapped from one iteration to the next. It reports each side's
// mean step in microseconds, `per_car_ratio`, the time per car with 40 over that with 20 (the
// goal is within 1.1), `within_10_percent` saying whether it was, `allocations_per_step`, the
// heap allocations of the timed steps over their number (the goal is 0), counted by the counting
// allocator, and at the end the cars' mean `wheels_on_ground` and `mean_speed`, to show that they
// drive.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "CountingAllocator.h"
#include "PhysicsRun.h"
#include "core/Timer.h"
#include "loading/ModelInfoStore.h"
#include "loading/VehicleModelInfo.h"
#include "vehicles/Car.h"
#include "vehicles/HandlingTable.h"
#include "vehicles/Traffic.h"
#include "world/ColModel.h"

namespace {

constexpr int32_t kCarModel = 90;
constexpr int32_t kHandlingIndex = 0;
constexpr int kFewCars = 20;
constexpr int kAllCars = 40;
constexpr int kWarmSteps = 200;
constexpr int kFramesPerTurn = 8;  // timed steps of a side in a row

void DeclareCar()
{
    CHandlingEntry& handling = *CHandlingTable::GetEntry(kHandlingIndex);
    handling.m_fMass = 1400.0f;
    handling.m_fTurnMass = 3500.0f;
    handling.m_vecDimensions = CVector(2.0f, 4.6f, 1.4f);
    handling.m_vecCentreOfMass = CVector(0.0f, 0.0f, -0.15f);
    handling.m_fTractionMultiplier = 0.75f;
    handling.m_fTractionLoss = 0.82f;
    handling.m_fTractionBias = 0.5f;
    handling.m_fColumn18 = 0.55f;
    handling.m_fBrakeDeceleration = 6.5f * 0.0004f;
    handling.m_fSteeringLock = 32.0f;
    handling.m_fSuspensionForceLevel = 1.3f;
    handling.m_fSuspensionDamping = 0.1f;
    handling.m_fSuspensionUpperLimit = 0.26f;
    handling.m_fSuspensionLowerLimit = -0.16f;
    handling.m_fSuspensionBias = 0.5f;
    CTransmission& gearbox = handling.m_transmission;
    gearbox.m_nDriveType = 'R';
    gearbox.m_nNumberOfGears = 4;
    gearbox.m_fMaxVelocity = 0.8f;
    gearbox.m_fMaxReverseVelocity = -0.15f;
    gearbox.m_fEngineAcceleration = 0.005f;
    gearbox.SetupGearRatios();

    CVehicleModelInfo* model = CModelInfoStore::AddVehicleModel(kCarModel);
    model->SetName("saloon");
    model->handlingId = kHandlingIndex;
    model->wheelScale = 0.7f;
    auto* col = new CColModel();
    col->boundingBox.Set(CVector(-1.0f, -2.3f, -0.3f), CVector(1.0f, 2.3f, 1.1f), 0, 0);
    col->boundingSphere.Set(2.6f, CVector(), 0, 0);
    model->SetColModel(col, true);
}

// The collision pass's part for the car's wheels: each suspension line that reaches down through
// the level ground touches it where it crosses, on asphalt.
void TouchGround(CCar& car)
{
    const CColModel* col = car.GetModelInfo()->colModel;
    for (int32_t wheel = 0; wheel < CCar::kWheels; wheel++) {
        const CCollisionLine& line = col->lines[wheel];
        const CVector top = car.matrix.position + Multiply3x3(car.matrix, line.p0);
        const CVector bottom = car.matrix.position + Multiply3x3(car.matrix, line.p1);
        if (top.z > 0.0f && bottom.z < 0.0f) {
            const float ratio = top.z / (top.z - bottom.z);
            car.m_afSuspensionRatio[wheel] = ratio;
            CCollisionPoint& contact = car.m_aWheelContacts[wheel];
            contact.point = top + ratio * (bottom - top);
            contact.normal = CVector(0.0f, 0.0f, 1.0f);
            contact.surfaceB = 1;
        }
    }
}

// The rest of a car's frame around the timed step: its gravity, the queued pushes and its move.
void Move(const std::vector<CCar*>& cars)
{
    for (CCar* car : cars) {
        car->AddGravity();
        car->CommitQueuedPushes();
        car->AdvancePosition();
        car->AdvanceRotation();
        car->matrix.Reorthogonalise();
        // A car that left the ground in a spin is set back on its wheels where it is.
        if (car->matrix.up.z < 0.5f || car->matrix.position.z > 3.0f || car->matrix.position.z < 0.0f) {
            const CVector at = car->matrix.position;
            car->matrix.SetRotateZOnly(0.0f);
            car->matrix.position = CVector(at.x, at.y, 0.6f);
            car->moveSpeed = car->turnSpeed = CVector();
        }
        TouchGround(*car);
    }
}

void Step(const std::vector<CCar*>& cars)
{
    for (CCar* car : cars) {
        car->ProcessSuspension(false, false);
        car->ProcessSuspensionSounds();
    }
}

void BM_CarDrivingStep(benchmark::State& state)
{
    bench::PhysicsRun run(state);
    if (!run.Started())
        return;
    CTraffic::Init();
    CHandlingTable::Init();
    CCar::Init();
    DeclareCar();
    {
        std::vector<CCar*> all;
        for (int i = 0; i < kAllCars; i++) {
            auto* car = new CCar(kCarModel, VEHICLE_CREATION_MISSION);
            if (!car)
                break;
            car->status = STATUS_PHYSICS;
            car->matrix.SetRotateZOnly(0.3f * float(i));
            car->matrix.position = CVector(30.0f * float(i % 8), 30.0f * float(i / 8), 0.6f);
            car->m_fGasPedal = 0.6f;
            car->m_fSteerAngle = 0.15f;
            all.push_back(car);
        }
        if (int(all.size()) == kAllCars) {
            std::vector<CCar*> few;
            for (int i = 0; i < kAllCars; i += kAllCars / kFewCars)
                few.push_back(all[i]);
            for (int i = 0; i < kWarmSteps; i++) {
                Move(all);
                Step(all);
            }

            using Clock = std::chrono::steady_clock;
            double fewSeconds = 0.0;
            double allSeconds = 0.0;
            long steps = 0;
            bool fewFirst = true;
            gAllocations = 0;
            for (auto _ : state) {
                for (int turn = 0; turn < 2; ++turn) {
                    const bool doFew = (turn == 0) == fewFirst;
                    const std::vector<CCar*>& cars = doFew ? few : all;
                    for (int frame = 0; frame < kFramesPerTurn; frame++) {
                        Move(cars);
                        gCounting = true;
                        const auto start = Clock::now();
                        Step(cars);
                        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
                        gCounting = false;
                        (doFew ? fewSeconds : allSeconds) += seconds;
                        steps++;
                    }
                }
                fewFirst = !fewFirst;
            }
            const double iterations = double(state.iterations());
            if (iterations > 0.0 && fewSeconds > 0.0) {
                const double perCarRatio = (allSeconds / kAllCars) / (fewSeconds / kFewCars);
                state.counters["few_us"] = fewSeconds * 1e6 / iterations / kFramesPerTurn;
                state.counters["all_us"] = allSeconds * 1e6 / iterations / kFramesPerTurn;
                state.counters["per_car_ratio"] = perCarRatio;
                state.counters["within_10_percent"] = perCarRatio <= 1.1 && perCarRatio >= 1.0 / 1.1 ? 1.0 : 0.0;
                state.counters["allocations_per_step"] = double(gAllocations.load()) / double(steps);
                // That the cars drive on their wheels: the mean wheels on the ground and speed.
                double wheels = 0.0, speed = 0.0;
                for (const CCar* car : all) {
                    wheels += car->m_nWheelsOnGround;
                    speed += car->moveSpeed.Magnitude();
                }
                state.counters["wheels_on_ground"] = wheels / kAllCars;
                state.counters["mean_speed"] = speed / kAllCars;
            }
        } else {
            state.SkipWithError("the vehicle pool gave fewer records than asked");
        }
        for (CCar* car : all)
            delete car;
    }
    CHandlingTable::Shutdown();
    CCar::Shutdown();
    CTraffic::Init();
}
BENCHMARK(BM_CarDrivingStep)->Unit(benchmark::kMicrosecond)->Iterations(1000)->Repetitions(5);

}  // namespace
