// The processors of the world's systems and of the script sounds on the null sound backend, every
// one with its records within hearing of the listener: 48 explosions going off every frame, 40
// fires, 32 rockets and Molotovs in flight, 150 looping script sounds (plain loops, loops with
// extras and timed one-shots), three water cannons, eight particle emitters, a crane at work, the
// cycling bridge, 32 garages with moving doors, thunder and rain and the front end's sounds.
//
// BM_WorldSounds times whole audio frames with all those records against frames with half of
// each table (the explosions, fires, projectiles and script sounds), the two sides in turn
// (bench::RunSideBySide), in the thread's processor time (the machine is shared): `cpu_ratio` is
// the full side's time over the half side's (`ratio` the same in wall time). Part of a frame does
// not grow with the tables (the upkeep of the channels, the permanent entities), so the ratio lies
// below 2. The heap allocations of 50 steady full frames are counted (none: a counting allocator
// watches).
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "audio/AudioManager.h"
#include "audio/AudioScriptObject.h"
#include "audio/GameAudio.h"
#include "camera/Camera.h"
#include "core/Timer.h"
#include "gameplay/Cranes.h"
#include "gameplay/Explosion.h"
#include "gameplay/Fires.h"
#include "gameplay/Garage.h"
#include "gameplay/Garages.h"
#include "gameplay/ProjectileInfo.h"
#include "gameplay/WaterCannons.h"
#include "gameplay/WeaponInfo.h"
#include "loading/AtomicModelInfo.h"
#include "loading/ModelInfoStore.h"
#include "render/ParticleEmitter.h"
#include "render/Weather.h"
#include "support/AudioFixture.h"
#include "support/EnvironmentScope.h"
#include "support/WorldScope.h"
#include "world/Building.h"
#include "world/LiftBridge.h"

#include "CountingAllocator.h"
#include "ProcessTime.h"
#include "SideBySide.h"

namespace {

constexpr int kScriptSounds = 150;
constexpr int16_t kLoopSounds[] = {4, 5, 36, 37, 40, 52, 55, 57, 59, 62, 65, 76, 77, 90, 102};

class SoundingWorld
{
public:
    SoundingWorld() : mSound("KRV3_SOUND_BACKEND", "null")
    {
        if (!mWorld.Started())
            return;
        CTimer::Initialise();
        TheCamera.Init();
        mAudio = std::make_unique<test::ScopedAudio>();
        if (!gAudioManager.IsInitialised())
            return;
        CGameAudio::SetMusicMode(1);
        CGameAudio::RunFrame();
        CExplosion::Initialise();
        CFires::Init();
        CGarages::Init();
        CWaterCannons::Init();
        CProjectileInfo::Initialise();
        CParticleEmitter::Init();
        mExplosions = Active(AudioEntityExplosions, &mExplosions);
        mWeather = Active(AudioEntityWeather, &mWeather);
        mGarages = Active(AudioEntityGarages, &mGarages);

        for (int i = 0; i < CExplosion::kNumExplosions; ++i) {
            CExplosion* explosion = CExplosion::GetExplosion(i);
            explosion->type = i % 10;
            explosion->position = Around(i, 40.0f);
        }
        for (int i = 0; i < CFires::kNumFires; ++i)
            CFires::fires[i].position = Around(i, 20.0f);
        for (int32_t model : {CProjectile::kRocketModel, CProjectile::kMolotovModel})
            CModelInfoStore::AddAtomicModel(model);
        for (int i = 0; i < CProjectileInfo::kNumProjectiles; ++i)
            CProjectileInfo::AddProjectile(nullptr, i % 2 ? WEAPONTYPE_MOLOTOV : WEAPONTYPE_ROCKETLAUNCHER,
                                           Around(i, 10.0f), 0.0f);
        for (int i = 0; i < kScriptSounds; ++i) {
            CAudioScriptObject* object = new CAudioScriptObject;
            object->sound = kLoopSounds[i % std::size(kLoopSounds)];
            object->position = Around(i, 15.0f);
            object->audioEntity = CGameAudio::AttachScriptSound(object);
            mObjects.push_back(object);
        }
        for (int c = 0; c < CWaterCannons::kNumJets; ++c) {
            CWaterCannons::jets[c].ownerId = c + 1;
            CWaterCannons::jets[c].points[0] = Around(c, 10.0f);
        }
        for (int e = 0; e < CParticleEmitter::kSoundSlots; ++e)
            CParticleEmitter::AddSound(CParticleEmitter::AddSimple(3, Around(e, 20.0f), 0));
        mCrane.building = Building(Around(1, 30.0f));
        mCrane.activity = CRANE_ACTIVE;
        mCrane.status = CRANE_CARRYING;
        mCraneEntity = Active(AudioEntityCrane, &mCrane);
        CLiftBridge::liftSection = Building(Around(2, 100.0f));
        CLiftBridge::state = 2;
        for (int g = 0; g < CGarages::kMaxGarages; ++g) {
            CGarage& garage = CGarages::garages[g];
            garage.kind = g % 4 ? GarageKind::Respray : GarageKind::Crusher;
            garage.doorState = g % 3 ? GarageDoorState::Opening : GarageDoorState::CrusherShaking;
            garage.door1 = Building(Around(g, 40.0f));
        }
        CGarages::numGarages = CGarages::kMaxGarages;
        CWeather::rain = 0.7f;
        mReady = true;
    }
    ~SoundingWorld()
    {
        if (mReady) {
            CGameAudio::DestroyNonPermanentEntities();
            CParticleEmitter::Shutdown();
            CProjectileInfo::Shutdown();
            CWaterCannons::Shutdown();
            CGarages::Shutdown();
            CFires::Shutdown();
            CExplosion::Shutdown();
            CLiftBridge::Shutdown();
            CWeather::rain = 0.0f;
        }
        for (CBuilding* building : mBuildings)
            delete building;
        mAudio.reset();
        CTimer::Initialise();
    }

    bool Ready() const { return mReady; }

    // One audio frame with the whole tables, or with half of each: the thread's seconds it took.
    double Frame(bool full)
    {
        const int explosions = full ? CExplosion::kNumExplosions : CExplosion::kNumExplosions / 2;
        for (int i = 0; i < CExplosion::kNumExplosions; ++i)
            CExplosion::GetExplosion(i)->soundPending = i < explosions ? 1 : 0;
        for (int i = 0; i < CFires::kNumFires; ++i)
            CFires::fires[i].burning = full || i < CFires::kNumFires / 2 ? 1 : 0;
        for (int i = 0; i < CProjectileInfo::kNumProjectiles; ++i)
            CProjectileInfo::GetProjectileInfo(i)->inUse = full || i < CProjectileInfo::kNumProjectiles / 2 ? 1 : 0;
        for (int i = 0; i < kScriptSounds; ++i)
            gAudioManager.SetEntityActive(mObjects[size_t(i)]->audioEntity, full || i < kScriptSounds / 2);
        CGameAudio::QueueEvent(mWeather, EvThunder, 9.0f);
        CGameAudio::QueueEvent(mCraneEntity, CCranes::kSoundHookCar, 1.0f);
        CGameAudio::QueueEvent(mGarages, CGarages::kSoundDoorOpened, 1.0f);
        CGameAudio::QueueFrontEndEvent(EvMenuMove, 0);
        CGameAudio::QueueFrontEndEvent(EvPickupMoney, 0);
        PlayScriptSoundAt(114, CVector(2.0f, 0.0f, 0.0f));
        CTimer::timeInMilliseconds += 20;
        const double start = bench::ThreadSeconds();
        CGameAudio::RunFrame();
        return bench::ThreadSeconds() - start;
    }

private:
    static CVector Around(int i, float radius)
    {
        const float angle = float(i) * 2.39996f;
        const float r = radius * float(1 + i % 7) / 7.0f;
        return CVector(r * std::cos(angle), r * std::sin(angle), 0.0f);
    }
    static int32_t Active(int32_t type, void* owner)
    {
        const int32_t entity = gAudioManager.CreateEntity(type, owner);
        gAudioManager.SetEntityActive(entity, true);
        return entity;
    }
    CBuilding* Building(const CVector& at)
    {
        auto* building = new CBuilding();
        building->matrix.SetTranslate(at.x, at.y, at.z);
        mBuildings.push_back(building);
        return building;
    }

    test::EnvironmentScope mSound;
    test::WorldScope mWorld;
    std::unique_ptr<test::ScopedAudio> mAudio;
    std::vector<CAudioScriptObject*> mObjects;
    std::vector<CBuilding*> mBuildings;
    CCrane mCrane;
    int32_t mExplosions = kNoAudioEntity;
    int32_t mWeather = kNoAudioEntity;
    int32_t mGarages = kNoAudioEntity;
    int32_t mCraneEntity = kNoAudioEntity;
    bool mReady = false;
};

void BM_WorldSounds(benchmark::State& state)
{
    SoundingWorld scene;
    if (!scene.Ready()) {
        state.SkipWithError("audio does not start on the null sound backend");
        return;
    }
    for (int frame = 0; frame < 20; ++frame)
        scene.Frame(true);
    gAllocations = 0;
    gCounting = true;
    for (int frame = 0; frame < 50; ++frame)
        scene.Frame(true);
    gCounting = false;
    const long allocations = gAllocations;

    constexpr int kFramesATurn = 20;
    double half = 0.0, full = 0.0;
    bench::RunSideBySide(
        state, "half_tables",
        [&] {
            for (int frame = 0; frame < kFramesATurn; ++frame)
                half += scene.Frame(false);
            return true;
        },
        "full_tables",
        [&] {
            for (int frame = 0; frame < kFramesATurn; ++frame)
                full += scene.Frame(true);
            return true;
        });
    const double frames = double(state.iterations()) * kFramesATurn;
    if (half > 0.0) {
        state.counters["cpu_half_us_a_frame"] = half * 1e6 / frames;
        state.counters["cpu_full_us_a_frame"] = full * 1e6 / frames;
        state.counters["cpu_ratio"] = full / half;
    }
    state.counters["allocations_in_50_frames"] = double(allocations);
}
BENCHMARK(BM_WorldSounds)->Unit(benchmark::kMillisecond)->Iterations(50)->Repetitions(3);

}  // namespace
