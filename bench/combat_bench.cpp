// The fires, the explosions and the instant hit on the null render device, over a floor block in
// front of the camera (support/EffectsModels.h).
//
// BM_FiresAndExplosionsFrame runs frames of CFires::Update and CExplosion::Update with all 40
// fires burning and all 48 explosions live (of every kind; a record freed by its counter's wrap
// is started again in the same frame, so the table stays full), the frame's point lights and the
// particles' update with it, and counts the heap allocations of those frames with the counting
// allocator: `allocations_a_frame` must be 0.
//
// BM_InstantHitAgainstCastLine times one CWeapon::FireInstantHit of a ped's pistol (its line
// along the heading into the floor block's wall 10 ahead: the vertical auto-aim, the line, the
// event, the muzzle effects and the impact) against one CWorld::CastLine of the same segment,
// in turn, the order swapped every iteration, and reports `ratio` (the shot's time over the
// line's) and `within_2x` (1 when the shot costs at most twice the line). The argument is the
// number of blocks standing below the line in its sectors, as a street's buildings do: 0 leaves
// the one block the line ends at, where a line costs least and the shot's particles weigh most.
// The particle types are the sample city's, and the particle pool is emptied (untimed) before
// every turn of either side, 40 shots a turn, so that every shot makes all of its particles
// (`particles_a_shot`; `pool_ran_dry` 1 would say some were refused).
//
// BM_WeaponTablesFrame runs frames of CWeapon::UpdateWeapons with the three flying tables full:
// 100 bullets, 100 flame puffs and 32 projectiles (rockets, Molotovs and grenades in turn, high
// above the floor), every record that ends refilled in the same frame, and counts the heap
// allocations of those frames: `allocations_a_frame` must be 0 (the projectiles' objects come
// from the object pool, their world nodes from the node pools).
//
// BM_BulletsFollowTheLiveOnes times the bullet table's update through the life of 10 live bullets
// against that of 100, in turn, the order swapped every iteration: `ratio` is the time of 10 over
// that of 100, and `under_15pct` is 1 when it stays below 0.15 (the table's cost follows its live
// bullets, not its size).
#include "CountingAllocator.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "EffectsScene.h"
#include "SideBySide.h"
#include "core/Random.h"
#include "core/Timer.h"
#include "gameplay/EventList.h"
#include "gameplay/Explosion.h"
#include "gameplay/Fires.h"
#include "gameplay/BulletInfo.h"
#include "gameplay/ProjectileInfo.h"
#include "gameplay/ShotInfo.h"
#include "gameplay/Weapon.h"
#include "gameplay/WeaponInfo.h"
#include "loading/HierarchyModelInfo.h"
#include "loading/ModelInfoStore.h"
#include "peds/Ped.h"
#include "render/Coronas.h"
#include "render/Particle.h"
#include "render/PointLights.h"
#include "render/Shadows.h"
#include "sampledata/SampleData.h"
#include "support/TempFolder.h"
#include "support/WeaponDataWriter.h"
#include "world/CollisionPrimitives.h"
#include "world/CollisionTests.h"

namespace {

constexpr int kFrames = 300;
constexpr int32_t kPedModel = 805;
constexpr int32_t kKinds = 10;

bool WriteFile(const char* path, const std::string& text)
{
    std::FILE* file = std::fopen(path, "wb");
    if (!file)
        return false;
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    return std::fclose(file) == 0 && written;
}

// "DATA/PARTICLE.CFG" of the sample city, written by its builder into a folder of its own; empty
// when it could not be made.
std::string SampleParticleTypes()
{
    test::TempFolder folder;
    if (!sample::BuildSampleFolder(folder.Path("city")))
        return {};
    std::ifstream file(folder.Path("city/DATA/PARTICLE.CFG"), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The effects' scene with the particles, coronas, shadows, events, fires, explosions and weapons
// started, the floor block at the origin, and a ped model; one for the whole run, as the kit
// starts once in a process.
class CombatScene : public bench::EffectsScene
{
public:
    static CombatScene& Get()
    {
        static CombatScene scene;
        return scene;
    }

    // The fires and explosions emptied and the clock and random numbers where each benchmark
    // starts from.
    static void Restart()
    {
        CFires::Shutdown();
        CFires::Init();
        CExplosion::Shutdown();
        CExplosion::Initialise();
        CProjectileInfo::RemoveAllProjectiles();
        CWeapon::ShutdownWeapons();
        CWeapon::InitialiseWeapons();
        CEventList::Initialise();
        CTimer::timeInMilliseconds = 100000;
        CTimer::timeStep = 1.0f;
        SeedRandomNumber(1);
    }

    CBuilding* mFloor = nullptr;

private:
    CombatScene()
    {
        if (!Start(CVector(-15.0f, 0.0f, -4.0f), test::kEffectsFloorModel))
            return;
        // The sample city's particle types: the shot's particles do the work they do in the game
        // (jitter, colour variation, the shell's ground level).
        const std::string types = SampleParticleTypes();
        if (types.empty())
            return;
        test::WeaponDataColumns pistol;
        test::WeaponDataColumns flames;
        flames.name = "FlameThrower";
        flames.fireType = "AREA_EFFECT";
        flames.speed = 0.5f;
        flames.radius = 1.0f;
        flames.lifeSpan = 500.0f;
        test::WeaponDataWriter weapons;
        weapons.Weapon(pistol);
        weapons.Weapon(flames);
        weapons.End();
        std::error_code error;
        std::filesystem::create_directories("DATA", error);
        if (!WriteFile("DATA/PARTICLE.CFG", types) || !WriteFile("DATA/WEAPON.DAT", weapons.Text()))
            return;
        CParticle::Initialise();
        CCoronas::Init();
        CShadows::Init();
        CEventList::Initialise();
        CFires::Init();
        CWeapon::InitialiseWeapons();
        CPedModelInfo* model = CModelInfoStore::AddPedModel(kPedModel);
        model->SetName("walker");
        model->SetColModel(&CCollisionTests::pedModel, false);
        mFloor = Place(CVector(0.0f, 0.0f, 0.0f));
        Restart();
        mReady = true;
    }
};

// kFrames frames to warm up, then kFrames frames an iteration timed with the heap allocations
// counted: the counters `allocations_a_frame` and `frame_us`.
template <class Frame> void TimeCountedFrames(benchmark::State& state, Frame&& frame)
{
    for (int i = 0; i < kFrames; i++)
        frame();
    long allocations = 0;
    double seconds = 0.0;
    for (auto _ : state) {
        gAllocations = 0;
        gCounting = true;
        seconds += bench::Seconds([&] {
            for (int i = 0; i < kFrames; i++)
                frame();
        });
        gCounting = false;
        allocations += gAllocations.load();
    }
    const double frames = double(state.iterations()) * kFrames;
    state.counters["allocations_a_frame"] = double(allocations) / frames;
    state.counters["frame_us"] = seconds * 1e6 / frames;
}

// Every free explosion record starts again, the kinds in turn, spread over the floor ahead.
void FillExplosions()
{
    for (int32_t i = 0; i < CExplosion::kNumExplosions; i++) {
        if (CExplosion::GetExplosion(i)->counter != 0)
            continue;
        const CVector at(float(i % 8) * 2.0f - 7.0f, 3.0f + float(i / 8) * 2.0f, 0.5f);
        CExplosion::AddExplosion(nullptr, nullptr, i % kKinds, at, 0);
    }
}

void BM_FiresAndExplosionsFrame(benchmark::State& state)
{
    CombatScene& scene = CombatScene::Get();
    if (!scene.Ready()) {
        state.SkipWithError("the scene could not be set up");
        return;
    }
    CombatScene::Restart();
    for (int i = 0; i < CFires::kNumFires; i++)
        CFires::StartFire(float(i % 8) * 2.0f - 7.0f, 2.0f + float(i / 8) * 2.0f, 0.0f, 1.0f, 1);
    FillExplosions();
    const auto frame = [] {
        CTimer::frameCounter++;
        CPointLights::ClearLights();
        CFires::Update();
        CExplosion::Update();
        FillExplosions();
        CParticle::Update();
        CCoronas::Update();
    };
    TimeCountedFrames(state, frame);  // the particle pool and the corona records fill up first
    int32_t burning = 0;
    for (const CFire& fire : CFires::fires)
        burning += fire.burning;
    int32_t live = 0;
    for (int32_t i = 0; i < CExplosion::kNumExplosions; i++)
        live += CExplosion::GetExplosion(i)->counter != 0;
    state.counters["fires"] = burning;
    state.counters["explosions"] = live;
}
BENCHMARK(BM_FiresAndExplosionsFrame)->Unit(benchmark::kMillisecond)->Repetitions(5);

int32_t LiveParticles()
{
    int32_t live = 0;
    for (ParticleType type = 0; type < CParticle::kTypeCount; type++)
        for (const CParticle* particle = CParticle::FirstOfType(type); particle; particle = particle->next)
            live++;
    return live;
}

void BM_InstantHitAgainstCastLine(benchmark::State& state)
{
    CombatScene& scene = CombatScene::Get();
    if (!scene.Ready()) {
        state.SkipWithError("the scene could not be set up");
        return;
    }
    CombatScene::Restart();
    // The blocks the line passes over, below it (their bounds under the line).
    const int blocks = int(state.range(0));
    scene.AddNear(blocks);
    // A ped at the floor's middle facing -x, towards the wall at x = -10 (2.5 high where the
    // line meets it).
    CPed* shooter = new CPed(PEDTYPE_GANG1);
    shooter->modelIndex = kPedModel;
    shooter->flags.usesCollision = true;
    shooter->m_fHeading = 1.5707964f;
    shooter->matrix.SetRotateZ(1.5707964f);
    shooter->matrix.GetPosition() = CVector(0.0f, 0.0f, 1.0f);
    CWorld::AddEntity(shooter);
    CWeapon pistol;
    pistol.Initialise(WEAPONTYPE_COLT45, 100);
    const CVector muzzle(-0.5f, 0.0f, 1.5f);
    const CVector end = muzzle + CVector(-CWeaponInfo::GetWeaponInfo(WEAPONTYPE_COLT45)->range, 0.0f, 0.0f);

    bool hitWall = false;
    {
        CCollisionPoint point;
        CEntity* entity = nullptr;
        hitWall = CWorld::CastLine(muzzle, end, point, entity, true, true, true, true, true, true, false) &&
                  entity == scene.mFloor;
    }
    // Every turn starts with the particle pool empty, and a turn's shots fit in it: every particle
    // of every shot is made, as in a street where the particles of earlier shots have died.
    constexpr int kShots = 40;
    const auto emptyParticlePool = [] {
        for (ParticleType type = 0; type < CParticle::kTypeCount; type++)
            CParticle::RemoveAllOfType(type);
    };
    int32_t particlesOfATurn = 0;
    bench::RunSideBySidePrepared(
        state, emptyParticlePool, "castline",
        [&] {
            bool hit = true;
            for (int i = 0; i < kShots; i++) {
                CCollisionPoint point;
                CEntity* entity = nullptr;
                hit &= CWorld::CastLine(muzzle, end, point, entity, true, true, true, true, true, true, false);
                benchmark::DoNotOptimize(entity);
            }
            return hit;
        },
        "instanthit",
        [&] {
            bool fired = true;
            for (int i = 0; i < kShots; i++) {
                CPointLights::ClearLights();
                fired &= pistol.FireInstantHit(shooter, muzzle);
            }
            CEventList::Update();
            particlesOfATurn = LiveParticles();
            return fired;
        });
    // Had the pool run dry, the shots would have made fewer particles than they do in the game.
    state.counters["particles_a_shot"] = double(particlesOfATurn) / kShots;
    state.counters["pool_ran_dry"] = CParticle::freeList ? 0.0 : 1.0;
    const double ratio = state.counters.count("ratio") ? double(state.counters["ratio"]) : 0.0;
    state.counters["within_2x"] = ratio > 0.0 && ratio <= 2.0 ? 1.0 : 0.0;
    state.counters["line_hits_the_wall"] = hitWall ? 1.0 : 0.0;
    state.counters["blocks_under_the_line"] = blocks;
    CWorld::RemoveEntity(shooter);
    delete shooter;
    scene.RemoveNear(blocks);
}
BENCHMARK(BM_InstantHitAgainstCastLine)->Arg(0)->Arg(40)->Unit(benchmark::kMillisecond)->Repetitions(5);

// ---- the flying tables ---------------------------------------------------------------------------

// Every free record of the three tables takes a new bullet, puff or projectile, high above the
// floor where nothing is in their way.
void FillWeaponTables(CEntity* shooter)
{
    for (int32_t i = 0; i < CBulletInfo::kNumBullets; i++)
        if (!CBulletInfo::GetBulletInfo(i)->inUse)
            CBulletInfo::AddBullet(shooter, WEAPONTYPE_SNIPERRIFLE, CVector(float(i % 10) - 5.0f, float(i / 10), 40.0f),
                                   CVector(0.0f, 0.0f, 1.0f));
    for (int32_t i = 0; i < CShotInfo::kNumShots; i++)
        if (!CShotInfo::GetShotInfo(i)->inUse)
            CShotInfo::AddShot(shooter, WEAPONTYPE_FLAMETHROWER, CVector(float(i % 10) - 5.0f, float(i / 10), 30.0f),
                               CVector(float(i % 10) - 5.0f, float(i / 10) + 1.0f, 30.0f));
    static constexpr int32_t kTypes[] = {WEAPONTYPE_ROCKETLAUNCHER, WEAPONTYPE_MOLOTOV, WEAPONTYPE_GRENADE};
    for (int32_t i = 0; i < CProjectileInfo::kNumProjectiles; i++)
        if (!CProjectileInfo::GetProjectileInfo(i)->inUse)
            CProjectileInfo::AddProjectile(nullptr, kTypes[i % 3], CVector(float(i % 8) * 2.0f - 7.0f, float(i / 8), 50.0f),
                                           0.5f);
}

void BM_WeaponTablesFrame(benchmark::State& state)
{
    CombatScene& scene = CombatScene::Get();
    if (!scene.Ready()) {
        state.SkipWithError("the scene could not be set up");
        return;
    }
    CombatScene::Restart();
    CPed* shooter = new CPed(PEDTYPE_GANG1);
    shooter->modelIndex = kPedModel;
    shooter->matrix.SetTranslate(0.0f, -5.0f, 1.0f);
    CWorld::AddEntity(shooter);
    FillWeaponTables(shooter);
    const auto frame = [shooter] {
        CTimer::timeInMilliseconds += 20;
        CTimer::frameCounter++;
        CPointLights::ClearLights();
        CWeapon::UpdateWeapons();
        FillWeaponTables(shooter);
        CParticle::Update();
    };
    TimeCountedFrames(state, frame);  // the particle pool fills up first
    int32_t bullets = 0, shots = 0, projectiles = 0;
    for (int32_t i = 0; i < CBulletInfo::kNumBullets; i++)
        bullets += CBulletInfo::GetBulletInfo(i)->inUse;
    for (int32_t i = 0; i < CShotInfo::kNumShots; i++)
        shots += CShotInfo::GetShotInfo(i)->inUse;
    for (int32_t i = 0; i < CProjectileInfo::kNumProjectiles; i++)
        projectiles += CProjectileInfo::GetProjectileInfo(i)->inUse;
    state.counters["bullets"] = bullets;
    state.counters["shots"] = shots;
    state.counters["projectiles"] = projectiles;
    CProjectileInfo::RemoveAllProjectiles();
    CombatScene::Restart();
    CWorld::RemoveEntity(shooter);
    delete shooter;
}
BENCHMARK(BM_WeaponTablesFrame)->Unit(benchmark::kMillisecond)->Repetitions(5);

// `count` bullets fired at once and updated through their second of flight, `frames` frames at
// a time that stands still, then one frame past their end, which frees them all.
bool FlyBullets(CEntity* shooter, int32_t count, int frames)
{
    for (int32_t i = 0; i < count; i++)
        if (!CBulletInfo::AddBullet(shooter, WEAPONTYPE_SNIPERRIFLE, CVector(float(i % 10) - 5.0f, float(i / 10), 40.0f),
                                    CVector(0.0f, 0.0f, 0.1f)))
            return false;
    for (int f = 0; f < frames; f++)
        CBulletInfo::Update();
    CTimer::timeInMilliseconds += CBulletInfo::kLifeTime + 1;
    CBulletInfo::Update();
    for (int32_t i = 0; i < CBulletInfo::kNumBullets; i++)
        if (CBulletInfo::GetBulletInfo(i)->inUse)
            return false;
    return true;
}

void BM_BulletsFollowTheLiveOnes(benchmark::State& state)
{
    CombatScene& scene = CombatScene::Get();
    if (!scene.Ready()) {
        state.SkipWithError("the scene could not be set up");
        return;
    }
    CombatScene::Restart();
    constexpr int kFlightFrames = 50;
    bench::RunSideBySide(
        state, "live100", [] { return FlyBullets(nullptr, 100, kFlightFrames); }, "live10",
        [] { return FlyBullets(nullptr, 10, kFlightFrames); }, "a bullet was refused or outlived its second");
    const double ratio = state.counters.count("ratio") ? double(state.counters["ratio"]) : 0.0;
    state.counters["under_15pct"] = ratio > 0.0 && ratio < 0.15 ? 1.0 : 0.0;
    CombatScene::Restart();
}
BENCHMARK(BM_BulletsFollowTheLiveOnes)->Unit(benchmark::kMillisecond)->Repetitions(5);

}  // namespace
