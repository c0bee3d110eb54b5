// The vehicle processor on the null sound backend over a mixed street within 40 units of the
// listener: cars of several models in every state the engine reads (gears, throttle, a spinning
// or skidding wheel, a horn blast, a siren, a loose door, a damaged engine), with a boat, a train,
// a helicopter and the two aircraft among them, in the rain, with a door or a jolt queued now
// and then, so that each vehicle plays most of its sounds every frame.
//
// BM_VehicleSounds runs the processor over 60 vehicles against 30, the two sides in turn
// (bench::RunSideBySide), and times the processor's work alone (the thread's processor time: the
// machine is shared); the audio frame that assigns the channels follows each side's frames
// outside that timing. `ratio` (60 over 30) should lie in 1.8..2.2 (`within_1_8_to_2_2`); the
// whole frames are given beside it (`frame_60_over_30`). The heap allocations of 50 steady frames
// of 60 vehicles are counted (none: a counting allocator watches).
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "audio/AudioManager.h"
#include "audio/GameAudio.h"
#include "camera/Camera.h"
#include "core/Timer.h"
#include "render/Weather.h"
#include "support/AudioFixture.h"
#include "support/EnvironmentScope.h"
#include "support/WorldScope.h"
#include "vehicles/Boat.h"
#include "vehicles/Car.h"
#include "vehicles/HandlingTable.h"
#include "vehicles/Helicopter.h"
#include "vehicles/Plane.h"
#include "vehicles/Train.h"

#include "CountingAllocator.h"
#include "ProcessTime.h"
#include "SideBySide.h"

namespace {

constexpr int kMostVehicles = 60;
constexpr int16_t kCarModels[] = {90, 93, 97, 101, 107, 116, 121, 131, 135, 145};

class Street
{
public:
    Street() : mSound("KRV3_SOUND_BACKEND", "null")
    {
        if (!mWorld.Started())
            return;
        CTimer::Initialise();
        TheCamera.Init();
        mAudio = std::make_unique<test::ScopedAudio>();
        if (!gAudioManager.IsInitialised())
            return;
        CGameAudio::SetMusicMode(1);
        CGameAudio::RunFrame();  // the start's clock restart
        CTransmission& box = mHandling.m_transmission;
        box.m_nDriveType = 'R';
        box.m_nNumberOfGears = 5;
        box.m_fMaxVelocity = 1.0f;
        box.m_fMaxReverseVelocity = -0.2f;
        box.SetupGearRatios();
        CWeather::rain = 0.5f;
        for (int i = 0; i < kMostVehicles; ++i) {
            CVehicle* vehicle = Make(i);
            const float radius = 3.0f + 15.0f * float((i * 37) % kMostVehicles) / float(kMostVehicles);
            const float angle = float(i) * 2.39996f;
            vehicle->matrix.SetTranslate(radius * std::cos(angle), radius * std::sin(angle), 0.0f);
            vehicle->audioEntity = gAudioManager.CreateEntity(AudioEntityPhysical, vehicle);
            gAudioManager.SetEntityActive(vehicle->audioEntity, false);
            mVehicles.push_back(vehicle);
        }
        mReady = true;
    }
    ~Street()
    {
        CWeather::rain = 0.0f;
        mAudio.reset();
        for (CVehicle* vehicle : mVehicles)
            delete vehicle;
        CTimer::Initialise();
    }

    bool Ready() const { return mReady; }

    // The processor's work of a frame for the first `count` vehicles, in the thread's seconds,
    // less that of reading the clock (timed around nothing just before).
    double Process(int count)
    {
        ++mFrame;
        const double before = bench::ThreadSeconds();
        const double start = bench::ThreadSeconds();
        for (int i = 0; i < count; ++i) {
            CVehicle* vehicle = mVehicles[size_t(i)];
            if ((mFrame + i) % 8 == 0)
                CGameAudio::QueueEvent(vehicle->audioEntity, (mFrame + i) % 16 ? EvDoorOpen2 : EvVehicleJolt, 0.5f);
            if (vehicle->m_nVehicleKind == VEHICLE_KIND_CAR && vehicle->m_nHornFrames == 0 && i % 5 == 1)
                vehicle->m_nHornFrames = 44;
            gAudioManager.entities[vehicle->audioEntity].active = 1;
            gAudioManager.ProcessEntity(vehicle->audioEntity);
            gAudioManager.entities[vehicle->audioEntity].active = 0;
            gAudioManager.entities[vehicle->audioEntity].eventCount = 0;
            if (vehicle->m_nHornFrames != 0)
                --vehicle->m_nHornFrames;
        }
        return (bench::ThreadSeconds() - start) - (start - before);
    }
    // A whole frame: the processor's work, then the audio frame serving it.
    double Frame(int count)
    {
        const double seconds = Process(count);
        CGameAudio::RunFrame();
        return seconds;
    }

private:
    // Vehicle i of the street: mostly cars in turn of the models and states, a boat, a train, a
    // helicopter and the two aircraft among them.
    CVehicle* Make(int i)
    {
        switch (i % 15) {
        case 4:
            return Owned(new CBoat(143, VEHICLE_CREATION_MISSION), 143);
        case 8:
            return Owned(new CHelicopter(CHelicopter::kPoliceModel, VEHICLE_CREATION_SYSTEM),
                         CHelicopter::kPoliceModel);
        case 11: {
            auto* train = static_cast<CTrain*>(Owned(new CTrain(CTrain::kTrainModel, VEHICLE_CREATION_SYSTEM),
                                                     CTrain::kTrainModel));
            train->m_fStepSpeed = 0.15f;
            return train;
        }
        case 13:
            return Owned(new CPlane(i % 2 ? CPlane::kLightAircraftModel : CPlane::kAirlinerModel,
                                    VEHICLE_CREATION_SYSTEM),
                         i % 2 ? CPlane::kLightAircraftModel : CPlane::kAirlinerModel);
        default:
            break;
        }
        const int16_t model = kCarModels[i % std::size(kCarModels)];
        auto* car = static_cast<CCar*>(Owned(new CCar(model, VEHICLE_CREATION_MISSION), model));
        car->m_pHandling = &mHandling;
        car->status = i % 3 == 0 ? STATUS_SIMPLE : STATUS_PHYSICS;
        car->m_nCurrentGear = uint8_t(1 + i % 5);
        car->moveSpeed = CVector(0.0f, 0.05f + 0.01f * float(i % 30), 0.0f);
        car->m_autoDriver.m_fRailSpeed = car->moveSpeed.y * 50.0f;
        car->m_fGasPedal = i % 4 == 0 ? 0.0f : 0.8f;
        car->m_nWheelsOnGround = 4;
        car->m_nDrivenWheelsOnGround = 2;
        car->m_nPrevDrivenWheelsOnGround = 2;
        car->m_aWheelState[1] = i % 6 == 0 ? WHEEL_STATE_SPINNING : (i % 6 == 2 ? WHEEL_STATE_SKIDDING : 0);
        car->m_bSirenOrAlarm = i % 7 == 0 ? 1 : 0;
        if (i % 9 == 0) {
            car->m_damageState.m_aDoorStatus[CARDOOR_FRONT_LEFT] = 2;
            car->m_aDoors[CARDOOR_FRONT_LEFT].m_nDoorState = CAR_DOOR_AT_MAX;
            car->m_aDoors[CARDOOR_FRONT_LEFT].m_fAngVel = 0.1f;
        }
        if (i % 10 == 3)
            car->m_damageState.m_nEngineStatus = 150;
        return car;
    }
    CVehicle* Owned(CVehicle* vehicle, int16_t model)
    {
        vehicle->modelIndex = model;
        return vehicle;
    }

    test::EnvironmentScope mSound;
    test::WorldScope mWorld;
    std::unique_ptr<test::ScopedAudio> mAudio;
    CHandlingEntry mHandling;
    std::vector<CVehicle*> mVehicles;
    int mFrame = 0;
    bool mReady = false;
};

void BM_VehicleSounds(benchmark::State& state)
{
    Street scene;
    if (!scene.Ready()) {
        state.SkipWithError("audio does not start on the null sound backend");
        return;
    }
    for (int frame = 0; frame < 20; ++frame)
        scene.Frame(kMostVehicles);
    gAllocations = 0;
    gCounting = true;
    for (int frame = 0; frame < 50; ++frame)
        scene.Frame(kMostVehicles);
    gCounting = false;
    const long allocations = gAllocations;

    constexpr int kFramesATurn = 20;
    double processSeconds30 = 0.0, processSeconds60 = 0.0;
    const bench::SideTimes frames = bench::RunSideBySide(
        state, "frames_30",
        [&] {
            for (int frame = 0; frame < kFramesATurn; ++frame)
                processSeconds30 += scene.Frame(kMostVehicles / 2);
            return true;
        },
        "frames_60",
        [&] {
            for (int frame = 0; frame < kFramesATurn; ++frame)
                processSeconds60 += scene.Frame(kMostVehicles);
            return true;
        });
    if (frames.baseline <= 0.0 || processSeconds30 <= 0.0)
        return;
    const double ratio = processSeconds60 / processSeconds30;
    const double count = double(state.iterations()) * kFramesATurn;
    state.counters["ratio"] = ratio;
    state.counters["within_1_8_to_2_2"] = ratio >= 1.8 && ratio <= 2.2 ? 1.0 : 0.0;
    state.counters["process_30_us"] = processSeconds30 * 1e6 / count;
    state.counters["process_60_us"] = processSeconds60 * 1e6 / count;
    state.counters["frame_60_over_30"] = frames.measured / frames.baseline;
    state.counters["allocations_in_50_frames"] = double(allocations);
}
BENCHMARK(BM_VehicleSounds)->Unit(benchmark::kMillisecond)->Iterations(50)->Repetitions(5);

}  // namespace
