// The weapon slots: giving a weapon, the state machine over the timer, the rounds and the
// unlimited totals, fast reloads, the detonator, the sounds of firing and reloading, and the fire
// routines that launch objects (projectiles, the flame's puffs, sniper bullets) or fire through
// the first-person view. The fixture world: the pools and the world with a box building and peds
// of the standing ped model, a weapon table written for the tests, and the camera and the audio
// faked through the weapons' links.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "anim/ClumpClips.h"
#include "core/FileAccess.h"
#include "core/Pad.h"
#include "core/Pools.h"
#include "core/Timer.h"
#include "gameplay/BulletInfo.h"
#include "gameplay/CombatWorld.h"
#include "gameplay/PedClipTest.h"
#include "gameplay/Explosion.h"
#include "gameplay/Fires.h"
#include "gameplay/ProjectileInfo.h"
#include "gameplay/ShotInfo.h"
#include "gameplay/Stats.h"
#include "gameplay/Weapon.h"
#include "gameplay/WeaponInfo.h"
#include "loading/AtomicModelInfo.h"
#include "loading/DataFileLoader.h"
#include "loading/HierarchyModelInfo.h"
#include "loading/ModelInfoStore.h"
#include "peds/Ped.h"
#include "peds/PlayerPed.h"
#include "peds/PlayerState.h"
#include "platform/os/Files.h"
#include "support/ColFileWriter.h"
#include "support/ColModelFixture.h"
#include "support/PadFixture.h"
#include "support/TempFolder.h"
#include "support/TraceCapture.h"
#include "support/WeaponDataWriter.h"
#include "support/WorldScope.h"
#include "vehicles/Car.h"
#include "world/Building.h"
#include "world/ColModel.h"
#include "world/CollisionTests.h"
#include "world/World.h"

namespace {

using test::OnlyExplosion;
using test::WeaponDataColumns;

constexpr int32_t kBoxModel = 602;  // a box 4 x 4 x 4 standing on its base
constexpr int32_t kPedModel = 605;  // the standing ped model, no clump
constexpr int32_t kCarModel = 606;  // bounds only
constexpr int32_t kCivilian = 4;    // a ped type that is no player's

// ---- the camera and the audio as the weapons see them ----------------------------------------------

struct Sound
{
    int32_t handle;
    int32_t event;
    bool operator==(const Sound&) const = default;
};

struct FakeCamera
{
    int16_t mode = 4;
    bool left = false;
    bool right = false;
    bool locked = false;
    CVector source{0.0f, -2.0f, 1.5f};
    CVector front{0.0f, 1.0f, 0.0f};
    CVector up{0.0f, 0.0f, 1.0f};
    std::vector<float> shakes;
    std::vector<std::pair<float, float>> kicks;
    std::vector<Sound> sounds;
};
FakeCamera gCamera;

CWeaponLinks FakeLinks()
{
    CWeaponLinks links;
    links.getCameraMode = [] { return gCamera.mode; };
    links.isCameraLookingLeft = [] { return gCamera.left; };
    links.isCameraLookingRight = [] { return gCamera.right; };
    links.getCameraAxes = [](CVector& source, CVector& front, CVector& up) {
        source = gCamera.source;
        front = gCamera.front;
        up = gCamera.up;
    };
    links.isCameraTargetLocked = [] { return gCamera.locked; };
    links.kickCameraAim = [](float alpha, float beta) { gCamera.kicks.push_back({alpha, beta}); };
    links.startCameraShake = [](float strength) { gCamera.shakes.push_back(strength); };
    links.queueAudioEvent = [](int32_t handle, int32_t event, float) { gCamera.sounds.push_back({handle, event}); };
    return links;
}

// ---- the world --------------------------------------------------------------------------------------

void DeclareBox(int32_t id, const char* name, const CVector& min, const CVector& max, bool solid)
{
    test::ColFileWriter::Model box;
    box.name = name;
    box.boxMin = min;
    box.boxMax = max;
    box.centre = (min + max) * 0.5f;
    box.radius = (max - min).Magnitude() * 0.5f;
    if (solid)
        box.boxes = {{min, max, 4, 0}};
    CAtomicModelInfo* model = CModelInfoStore::AddAtomicModel(id);
    model->SetName(name);
    CColModel* read = test::ReadFixtureColModel(box);
    ASSERT_NE(read, nullptr) << name;
    model->SetColModel(read, true);
}

// The table the tests fire with: clips, reloads and fire types chosen for the cases below.
std::string TestWeaponTable()
{
    const auto weapon = [](const char* name, const char* fireType, int clip, int reload, float range = 30.0f) {
        WeaponDataColumns columns;
        columns.name = name;
        columns.fireType = fireType;
        columns.clipSize = clip;
        columns.reloadTime = reload;
        columns.range = range;
        return columns;
    };
    test::WeaponDataWriter file;
    file.Weapon(weapon("Unarmed", "MELEE", 1000, 300));
    file.Weapon(weapon("BaseballBat", "MELEE", 1000, 400));
    file.Weapon(weapon("Colt45", "INSTANT_HIT", 3, 500));
    file.Weapon(weapon("Uzi", "INSTANT_HIT", 30, 1000));
    file.Weapon(weapon("Shotgun", "INSTANT_HIT", 1, 1200));
    file.Weapon(weapon("AK47", "INSTANT_HIT", 1, 1000));
    file.Weapon(weapon("M16", "INSTANT_HIT", 1, 1001, 60.0f));
    file.Weapon(weapon("SniperRifle", "INSTANT_HIT", 1, 1500, 100.0f));
    file.Weapon(weapon("RocketLauncher", "PROJECTILE", 1, 1000));
    WeaponDataColumns flames = weapon("FlameThrower", "AREA_EFFECT", 100, 500, 6.0f);
    flames.speed = 0.5f;
    flames.radius = 1.0f;
    flames.lifeSpan = 500.0f;
    file.Weapon(flames);
    file.Weapon(weapon("Molotov", "PROJECTILE", 1, 1000));
    file.Weapon(weapon("Grenade", "PROJECTILE", 1, 1000));
    file.Weapon(weapon("Detonator", "INSTANT_HIT", 1, 200));
    file.Weapon(weapon("HeliCannon", "INSTANT_HIT", 100, 1000, 80.0f));
    file.End();
    return file.Text();
}

class WeaponTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mWorld.Started());
        test::ResetPadsAndWhatTheyRead();
        DeclareBox(kBoxModel, "box", {-2, -2, 0}, {2, 2, 4}, true);
        DeclareBox(kCarModel, "car", {-1, -2, 0}, {1, 2, 1.5f}, false);
        CPedModelInfo* ped = CModelInfoStore::AddPedModel(kPedModel);
        ped->SetName("walker");
        ped->SetColModel(&CCollisionTests::pedModel, false);

        mFolder.MakeFolder("DATA");
        mFolder.WriteFile("DATA/WEAPON.DAT", TestWeaponTable());
        ASSERT_TRUE(os::SetCurrentFolder(mFolder.Path().c_str()));
        CFileAccess::Initialise();
        CTimer::Initialise();
        CStats::Init();
        gCamera = FakeCamera();
        CWeapon::SetLinks(FakeLinks());
        CWeapon::InitialiseWeapons();
        // Rockets and grenades go off: their blasts start fires, which end with the test.
        CFires::Init();
        CExplosion::Initialise();
        SetTime(10000);
    }
    void TearDown() override
    {
        CWeapon::ShutdownWeapons();
        CWeapon::SetLinks(CWeaponLinks{});
        CProjectileInfo::RemoveAllProjectiles();
        CExplosion::Shutdown();
        CFires::Shutdown();
        for (CEntity* entity : mLoose)
            delete entity;
        gPlayers[FocusPlayerIndex].Clear();
        CStats::Shutdown();
        CTimer::Initialise();
        test::ResetPadsAndWhatTheyRead();
    }

    static void SetTime(uint32_t now)
    {
        CTimer::previousTimeInMilliseconds = CTimer::timeInMilliseconds;
        CTimer::timeInMilliseconds = now;
    }

    // A ped of the type standing at the point, facing +y, in the world.
    CPed* Ped(const CVector& at, int32_t pedType = kCivilian)
    {
        CPed* ped = new CPed(pedType);
        ped->modelIndex = kPedModel;
        ped->matrix.SetTranslate(at.x, at.y, at.z);
        CWorld::AddEntity(ped);
        return ped;
    }
    // The player's ped, the focus player's, at the origin.
    CPlayerPed* Player()
    {
        auto* player = new CPlayerPed();
        player->modelIndex = kPedModel;
        CWorld::AddEntity(player);
        gPlayers[FocusPlayerIndex].ped = player;
        return player;
    }
    CBuilding* Wall(const CVector& at)
    {
        auto* wall = new CBuilding();
        wall->modelIndex = kBoxModel;
        wall->matrix.SetTranslate(at.x, at.y, at.z);
        wall->flags.isStatic = true;
        CWorld::AddEntity(wall);
        return wall;
    }
    CCar* Car(const CVector& at)
    {
        auto* car = new CCar(kCarModel, VEHICLE_CREATION_MISSION);
        car->matrix.SetTranslate(at.x, at.y, at.z);
        CWorld::AddEntity(car);
        return car;
    }

    static int32_t LiveProjectiles()
    {
        int32_t live = 0;
        for (int32_t i = 0; i < CProjectileInfo::kNumProjectiles; i++)
            live += CProjectileInfo::GetProjectileInfo(i)->inUse;
        return live;
    }
    test::WorldScope mWorld;
    test::TempFolder mFolder;
    std::vector<CEntity*> mLoose;  // entities outside the world, deleted by the test
};

void ExpectNear(const CVector& a, const CVector& b)
{
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

// ---- the slot -----------------------------------------------------------------------------------------

TEST_F(WeaponTest, AWeaponIsGivenWithItsRoundsCappedAndAFullClip)
{
    const struct
    {
        int32_t type;
        int32_t ammo;
        int32_t total, clip;
    } cases[] = {
        {WEAPONTYPE_COLT45, 150000, 99999, 3}, {WEAPONTYPE_COLT45, 2, 2, 2},   {WEAPONTYPE_COLT45, -20, 0, 0},
        {WEAPONTYPE_UZI, 99999, 99999, 30},    {WEAPONTYPE_UNARMED, 0, 0, 0}, {WEAPONTYPE_HELICANNON, 5, 5, 5},
    };
    for (const auto& c : cases) {
        CWeapon weapon;
        weapon.state = WEAPONSTATE_OUT_OF_AMMO;
        weapon.timer = 1234;
        weapon.Initialise(c.type, c.ammo);
        EXPECT_EQ(weapon.type, c.type);
        EXPECT_EQ(weapon.state, WEAPONSTATE_READY);
        EXPECT_EQ(weapon.ammoTotal, c.total) << c.ammo;
        EXPECT_EQ(weapon.ammoInClip, c.clip) << c.ammo;
        EXPECT_EQ(weapon.timer, 0u);
    }

    // A type outside the table is refused and the slot stays as it was.
    test::TraceCapture capture;
    for (int32_t type : {-1, 14, 200}) {
        CWeapon weapon;
        weapon.Initialise(WEAPONTYPE_UZI, 40);
        weapon.Initialise(type, 10);
        EXPECT_EQ(weapon.type, WEAPONTYPE_UZI) << type;
        EXPECT_EQ(weapon.ammoTotal, 40) << type;
        EXPECT_EQ(weapon.ammoInClip, 30) << type;
    }
    EXPECT_EQ(capture.Traces().size(), 3u);
}

// A pistol of three rounds a clip and a 500 ms reload, five rounds in all, fired by a ped that is
// no player's; each row is one step at a game time.
TEST_F(WeaponTest, ASlotFiresReloadsAndRunsOutOverTheTimer)
{
    CPed* ped = Ped({0, 0, 1});
    CWeapon& weapon = ped->m_aWeapons[2];
    weapon.Initialise(WEAPONTYPE_COLT45, 5);
    enum Action { FIRE, UPDATE };
    const struct
    {
        uint32_t now;
        Action action;
        bool fired;  // for FIRE
        int32_t state, clip, total;
        uint32_t timer;
    } steps[] = {
        {11000, FIRE, true, WEAPONSTATE_FIRING, 2, 4, 12000},
        {11001, UPDATE, false, WEAPONSTATE_FIRING, 2, 4, 12000},
        {11002, FIRE, true, WEAPONSTATE_FIRING, 1, 3, 12002},  // a firing slot fires again at once
        {11003, FIRE, true, WEAPONSTATE_RELOADING, 0, 2, 11503},
        {11200, FIRE, false, WEAPONSTATE_RELOADING, 0, 2, 11503},
        {11503, UPDATE, false, WEAPONSTATE_RELOADING, 0, 2, 11503},
        {11504, UPDATE, false, WEAPONSTATE_READY, 2, 2, 11503},
        {11600, FIRE, true, WEAPONSTATE_FIRING, 1, 1, 12600},
        {11601, FIRE, true, WEAPONSTATE_FIRING, 0, 0, 12600},  // the last round: no reload
        {11700, FIRE, false, WEAPONSTATE_FIRING, 0, 0, 12600},
        {12600, UPDATE, false, WEAPONSTATE_FIRING, 0, 0, 12600},
        {12601, UPDATE, false, WEAPONSTATE_OUT_OF_AMMO, 0, 0, 12600},
        {13000, FIRE, false, WEAPONSTATE_OUT_OF_AMMO, 0, 0, 12600},
        {13001, UPDATE, false, WEAPONSTATE_OUT_OF_AMMO, 0, 0, 12600},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.now);
        SetTime(step.now);
        if (step.action == FIRE)
            EXPECT_EQ(weapon.Fire(ped, nullptr), step.fired);
        else
            weapon.Update(-1);
        EXPECT_EQ(weapon.state, step.state);
        EXPECT_EQ(weapon.ammoInClip, step.clip);
        EXPECT_EQ(weapon.ammoTotal, step.total);
        EXPECT_EQ(weapon.timer, step.timer);
    }
    // Rounds given again end the out-of-rounds state.
    weapon.Initialise(WEAPONTYPE_COLT45, 10);
    EXPECT_EQ(weapon.state, WEAPONSTATE_READY);
    EXPECT_EQ(weapon.ammoInClip, 3);
    // No shot of a ped that is no player's is counted.
    EXPECT_EQ(CStats::weaponShots, 0);
}

TEST_F(WeaponTest, AMeleeSwingHoldsTheSlotForItsReloadTimeAndUsesNoRounds)
{
    CPed* ped = Ped({0, 0, 1});
    for (int32_t type : {WEAPONTYPE_UNARMED, WEAPONTYPE_BASEBALLBAT}) {
        SCOPED_TRACE(type);
        CWeapon weapon;
        weapon.Initialise(type, 0);
        SetTime(20000);
        EXPECT_TRUE(weapon.Fire(ped, nullptr));
        EXPECT_EQ(weapon.state, WEAPONSTATE_FIRING);
        const uint32_t held = type == WEAPONTYPE_BASEBALLBAT ? 400u : 300u;
        EXPECT_EQ(weapon.timer, 20000u + held);
        SetTime(20100);
        EXPECT_TRUE(weapon.Fire(ped, nullptr));  // still firing: the swing's end stays
        EXPECT_EQ(weapon.timer, 20000u + held);
        EXPECT_EQ(weapon.ammoTotal, 0);
        EXPECT_TRUE(weapon.HasAmmo());
        SetTime(20000 + held + 1);
        weapon.Update(-1);
        EXPECT_EQ(weapon.state, WEAPONSTATE_READY) << "melee weapons never run out";
        // A swing that landed is ready again at the next step.
        weapon.state = WEAPONSTATE_MELEE_MADECONTACT;
        weapon.Update(-1);
        EXPECT_EQ(weapon.state, WEAPONSTATE_READY);
    }
    EXPECT_TRUE(gCamera.sounds.empty());
}

// A total of 25000 or more is unlimited for a ped that is no player's: the clip empties and
// reloads and the total stays. The player's shots always count.
TEST_F(WeaponTest, LargeTotalsAreUnlimitedForPedsButNotForThePlayer)
{
    CPed* ped = Ped({5, 0, 1});
    CPlayerPed* player = Player();
    const struct
    {
        CPed* shooter;
        int32_t ammo;
        int32_t total;  // after 61 shots
    } cases[] = {{ped, 30000, 30000}, {ped, 25000, 25000}, {ped, 24999, 24938}, {player, 30000, 29939}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ammo);
        CWeapon weapon;
        weapon.Initialise(WEAPONTYPE_UZI, c.ammo);
        uint32_t now = 30000;
        for (int shot = 0; shot < 61; shot++) {
            if (weapon.state == WEAPONSTATE_RELOADING) {
                now = weapon.timer + 1;
                SetTime(now);
                weapon.Update(-1);
            }
            SetTime(++now);
            ASSERT_TRUE(weapon.Fire(c.shooter, nullptr)) << shot;
        }
        EXPECT_EQ(weapon.ammoTotal, c.total);
        EXPECT_EQ(weapon.ammoInClip, 29);
    }
    // The player's 61 shots: those that left a round in the clip count as weapon shots (the two
    // that emptied it, 30th and 60th, go to reloading instead).
    EXPECT_EQ(CStats::weaponShots, 59);
}

// With the fast-reload flag the player's reload takes a quarter of the weapon's reload time,
// rounded down; another ped's does not.
TEST_F(WeaponTest, ThePlayersFastReloadTakesAQuarterOfTheTime)
{
    CPed* ped = Ped({5, 0, 1});
    CPlayerPed* player = Player();
    const struct
    {
        CPed* shooter;
        bool fast;
        int32_t type;  // AK47 reloads in 1000 ms, M16 in 1001
        uint32_t wait;
    } cases[] = {
        {player, true, WEAPONTYPE_AK47, 250},   {player, true, WEAPONTYPE_M16, 250},
        {player, false, WEAPONTYPE_AK47, 1000}, {player, false, WEAPONTYPE_M16, 1001},
        {ped, true, WEAPONTYPE_AK47, 1000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + (c.fast ? " fast" : ""));
        gPlayers[FocusPlayerIndex].fastReload = c.fast ? 1 : 0;
        CWeapon weapon;
        weapon.Initialise(c.type, 10);
        SetTime(40000);
        ASSERT_TRUE(weapon.Fire(c.shooter, nullptr));
        EXPECT_EQ(weapon.state, WEAPONSTATE_RELOADING);
        EXPECT_EQ(weapon.timer, 40000 + c.wait);
    }
}

TEST_F(WeaponTest, TheDetonatorFiresOnceAndSetsOffTheOwnersArmedCars)
{
    CPed* ped = Ped({0, 0, 1});
    CPed* other = Ped({5, 0, 1});
    CCar* armed = Car({20, 0, 0});
    armed->m_nBombType = 3;
    armed->m_pBombOwner = ped;
    CCar* someoneElses = Car({-20, 0, 0});
    someoneElses->m_nBombType = 3;
    someoneElses->m_pBombOwner = other;

    CWeapon weapon;
    weapon.Initialise(WEAPONTYPE_DETONATOR, 5);
    SetTime(50000);
    EXPECT_TRUE(weapon.Fire(ped, nullptr));
    EXPECT_EQ(weapon.ammoTotal, 0);
    EXPECT_EQ(weapon.ammoInClip, 0);
    EXPECT_EQ(weapon.state, WEAPONSTATE_FIRING);
    EXPECT_EQ(armed->m_nBlowUpTimer, 500);
    EXPECT_EQ(armed->m_pBlowUpCulprit, ped);
    EXPECT_EQ(someoneElses->m_nBlowUpTimer, 0);
    SetTime(51001);
    weapon.Update(-1);
    EXPECT_EQ(weapon.state, WEAPONSTATE_OUT_OF_AMMO);
    EXPECT_FALSE(weapon.HasAmmo());
}

// A weapon that the data give a fire type other than MELEE although it is Unarmed or the bat is
// traced as unknown, and its shot still counts.
TEST_F(WeaponTest, AFistWithAGunsFireTypeIsTracedAsAnUnknownWeapon)
{
    test::WeaponDataWriter file;
    WeaponDataColumns fists;
    fists.name = "Unarmed";
    fists.clipSize = 4;
    file.Weapon(fists);
    mFolder.WriteFile("DATA/WEAPON.DAT", file.Text());
    CWeaponInfo::Initialise();

    CPed* ped = Ped({0, 0, 1});
    CWeapon weapon;
    weapon.Initialise(WEAPONTYPE_UNARMED, 10);
    test::TraceCapture capture;
    EXPECT_TRUE(weapon.Fire(ped, nullptr));
    EXPECT_TRUE(capture.HasTrace("Unknown weapon type, Weapon"));
    EXPECT_EQ(weapon.ammoInClip, 3);
}

// ---- sounds --------------------------------------------------------------------------------------------

TEST_F(WeaponTest, AShotIsHeardOnTheShootersAudioEntityAndTheFlameStartsOnce)
{
    CPed* ped = Ped({0, 0, 1});
    ped->audioEntity = 7;
    CWeapon colt;
    colt.Initialise(WEAPONTYPE_COLT45, 10);
    ASSERT_TRUE(colt.Fire(ped, nullptr));
    EXPECT_EQ(gCamera.sounds, (std::vector<Sound>{{7, 47}}));

    gCamera.sounds.clear();
    CWeapon flames;
    flames.Initialise(WEAPONTYPE_FLAMETHROWER, 50);
    ASSERT_TRUE(flames.Fire(ped, nullptr));
    ASSERT_TRUE(flames.Fire(ped, nullptr));  // firing already: no second start
    EXPECT_EQ(gCamera.sounds, (std::vector<Sound>{{7, 47}, {7, 52}, {7, 47}}));

    // A failed shot makes no sound.
    gCamera.sounds.clear();
    CWeapon empty;
    empty.Initialise(WEAPONTYPE_COLT45, 0);
    EXPECT_FALSE(empty.Fire(ped, nullptr));
    EXPECT_TRUE(gCamera.sounds.empty());
}

// The reload sound comes the weapon's lead time before the reload ends, in the one frame that
// passes that moment; the shotgun pumps 650 ms before its firing time ends. Without an audio
// entity nothing is heard.
TEST_F(WeaponTest, TheReloadAndPumpSoundsComeInTheFrameThatPassesTheirMoment)
{
    const struct
    {
        int32_t type;
        int32_t state;
        uint32_t previous, now;
        int32_t handle;
        bool heard;
    } cases[] = {
        {WEAPONTYPE_UZI, WEAPONSTATE_RELOADING, 1590, 1600, 3, true},  // 2000 - 400
        {WEAPONTYPE_UZI, WEAPONSTATE_RELOADING, 1600, 1610, 3, false},
        {WEAPONTYPE_UZI, WEAPONSTATE_RELOADING, 1580, 1599, 3, false},
        {WEAPONTYPE_UZI, WEAPONSTATE_RELOADING, 1590, 1600, -5, false},
        {WEAPONTYPE_SNIPERRIFLE, WEAPONSTATE_RELOADING, 1500, 1577, 3, true},  // 2000 - 423
        {WEAPONTYPE_COLT45, WEAPONSTATE_RELOADING, 1740, 1760, 3, true},       // 2000 - 250
        {WEAPONTYPE_SHOTGUN, WEAPONSTATE_FIRING, 1340, 1350, 3, true},         // 2000 - 650
        {WEAPONTYPE_SHOTGUN, WEAPONSTATE_FIRING, 1350, 1400, 3, false},
        {WEAPONTYPE_AK47, WEAPONSTATE_FIRING, 1340, 1350, 3, false},  // only the shotgun pumps
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " at " + std::to_string(c.now));
        gCamera.sounds.clear();
        CWeapon weapon;
        weapon.Initialise(c.type, 10);
        weapon.state = c.state;
        weapon.timer = 2000;
        CTimer::previousTimeInMilliseconds = c.previous;
        CTimer::timeInMilliseconds = c.now;
        weapon.Update(c.handle);
        EXPECT_EQ(gCamera.sounds.size(), c.heard ? 1u : 0u);
        if (c.heard) {
            EXPECT_EQ(gCamera.sounds[0], (Sound{c.handle, 48}));
        }
        EXPECT_EQ(weapon.state, c.state) << "the timer has not passed";
    }
}

// ---- questions -----------------------------------------------------------------------------------------

TEST_F(WeaponTest, MeleeTwoHandedAndRoundsAreToldByTheWeapon)
{
    const struct
    {
        int32_t type;
        bool melee, twoHanded;
    } cases[] = {
        {WEAPONTYPE_UNARMED, true, false},        {WEAPONTYPE_BASEBALLBAT, true, false},
        {WEAPONTYPE_COLT45, false, false},        {WEAPONTYPE_UZI, false, false},
        {WEAPONTYPE_SHOTGUN, false, true},        {WEAPONTYPE_AK47, false, true},
        {WEAPONTYPE_M16, false, true},            {WEAPONTYPE_SNIPERRIFLE, false, true},
        {WEAPONTYPE_ROCKETLAUNCHER, false, false}, {WEAPONTYPE_FLAMETHROWER, false, true},
        {WEAPONTYPE_MOLOTOV, false, false},       {WEAPONTYPE_GRENADE, false, false},
        {WEAPONTYPE_DETONATOR, false, false},     {WEAPONTYPE_HELICANNON, false, false},
    };
    for (const auto& c : cases) {
        CWeapon weapon;
        weapon.Initialise(c.type, 0);
        EXPECT_EQ(weapon.IsTypeMelee(), c.melee) << c.type;
        EXPECT_EQ(weapon.IsTwoHanded(), c.twoHanded) << c.type;
        EXPECT_EQ(weapon.HasAmmo(), c.melee) << c.type;
        weapon.Initialise(c.type, 1);
        EXPECT_TRUE(weapon.HasAmmo()) << c.type;
    }
}

TEST_F(WeaponTest, ThePlayerDoesADriveByWithTheUziWhileTheCameraLooksAside)
{
    CPlayerPed* player = Player();
    CPed* ped = Ped({5, 0, 1});
    for (CPed* who : {static_cast<CPed*>(player), ped}) {
        who->m_aWeapons[WEAPONTYPE_UZI].Initialise(WEAPONTYPE_UZI, 50);
        who->m_aWeapons[WEAPONTYPE_COLT45].Initialise(WEAPONTYPE_COLT45, 50);
    }
    const struct
    {
        CPed* ped;
        int8_t slot;
        bool left, right;
        bool expected;
    } cases[] = {
        {player, WEAPONTYPE_UZI, true, false, true},   {player, WEAPONTYPE_UZI, false, true, true},
        {player, WEAPONTYPE_UZI, false, false, false}, {player, WEAPONTYPE_COLT45, true, false, false},
        {ped, WEAPONTYPE_UZI, true, false, false},
    };
    for (const auto& c : cases) {
        c.ped->m_nCurrentWeaponSlot = c.slot;
        gCamera.left = c.left;
        gCamera.right = c.right;
        EXPECT_EQ(CWeapon::IsPlayerDoingDriveBy(c.ped), c.expected)
            << (c.ped == player) << " " << int(c.slot) << c.left << c.right;
    }
    EXPECT_FALSE(CWeapon::IsPlayerDoingDriveBy(nullptr));
}

// ---- projectiles ------------------------------------------------------------------------------------

// A grenade thrown into a wall: dropped behind the thrower, or set off at once when a ped stands
// there. Something that is not a ped throws nothing and keeps its round; a thrower in the open
// throws it from in front of itself.
TEST_F(WeaponTest, AGrenadeThrownIntoAWallDropsBehindTheThrowerOrGoesOffAtOnce)
{
    CPed* thrower = Ped({0, 0, 0});
    CBuilding* wall = Wall({0, 2.5f, 0});  // its near face 0.5 ahead of the thrower
    CWeapon grenades;
    grenades.Initialise(WEAPONTYPE_GRENADE, 5);
    SetTime(60000);
    // The fire point at the thrower's (0, 0, 0.6) is moved 0.3 ahead; the line from level with the
    // thrower to 0.6 beyond it meets the wall.
    ASSERT_TRUE(grenades.Fire(thrower, nullptr));
    EXPECT_EQ(grenades.ammoTotal, 4);
    ASSERT_EQ(LiveProjectiles(), 1);
    const CProjectileInfo* dropped = CProjectileInfo::GetProjectileInfo(0);
    EXPECT_EQ(dropped->weaponType, WEAPONTYPE_GRENADE);
    EXPECT_EQ(dropped->creator, thrower);
    EXPECT_EQ(dropped->endTime, 62000u);
    const CProjectile* object = CProjectileInfo::GetProjectileObject(0);
    ASSERT_NE(object, nullptr);
    ExpectNear(object->matrix.GetPosition(), {0.0f, -1.0f, -0.4f});
    ExpectNear(object->moveSpeed, {});  // dropped with power 0
    EXPECT_EQ(object->modelIndex, CProjectile::kGrenadeModel);
    EXPECT_TRUE(object->flags.fireProof);
    EXPECT_EQ(OnlyExplosion(), nullptr);
    CProjectileInfo::RemoveAllProjectiles();

    // A ped standing where it would drop: it goes off at once at the fire point.
    Ped({0.2f, -1.0f, 0.0f});
    grenades.Initialise(WEAPONTYPE_GRENADE, 5);
    ASSERT_TRUE(grenades.Fire(thrower, nullptr));
    EXPECT_EQ(grenades.ammoTotal, 4);
    EXPECT_EQ(LiveProjectiles(), 0);
    const CExplosion* explosion = OnlyExplosion();
    ASSERT_NE(explosion, nullptr);
    EXPECT_EQ(explosion->type, EXPLOSION_GRENADE);
    EXPECT_EQ(explosion->creator, thrower);
    ExpectNear(explosion->position, {0.0f, 0.3f, 0.6f});

    // A car holding a grenade against the wall throws nothing: no round is spent.
    CCar* car = Car({0, 0, 0});
    CWeapon carried;
    carried.Initialise(WEAPONTYPE_GRENADE, 5);
    const CVector point(0.0f, 0.3f, 0.6f);
    EXPECT_FALSE(carried.Fire(car, &point));
    EXPECT_EQ(carried.ammoTotal, 5);
    EXPECT_EQ(carried.state, WEAPONSTATE_READY);
    EXPECT_EQ(LiveProjectiles(), 0);

    // In the open the grenade flies from the fire point at the power of a ped without a target.
    CWorld::RemoveEntity(wall);
    delete wall;
    grenades.Initialise(WEAPONTYPE_GRENADE, 5);
    ASSERT_TRUE(grenades.Fire(thrower, nullptr));
    ASSERT_EQ(LiveProjectiles(), 1);
    const CProjectile* thrown = CProjectileInfo::GetProjectileObject(0);
    ExpectNear(thrown->matrix.GetPosition(), {0.0f, 0.3f, 0.6f});
    const float speed = 0.22f * 0.3f + 0.15f;
    ExpectNear(thrown->moveSpeed, {0.0f, speed, (0.4f * 0.3f + 0.4f) * speed});
}

// A projectile the full table refuses fires nothing: no round is spent and the slot stays ready.
TEST_F(WeaponTest, AProjectileTheFullTableRefusesSpendsNoRound)
{
    CPed* thrower = Ped({0, 0, 0});
    for (int32_t i = 0; i < CProjectileInfo::kNumProjectiles; i++)
        ASSERT_TRUE(CProjectileInfo::AddProjectile(thrower, WEAPONTYPE_MOLOTOV, {50.0f, float(i), 5.0f}, 0.5f));
    EXPECT_FALSE(CProjectileInfo::AddProjectile(thrower, WEAPONTYPE_MOLOTOV, {50.0f, 40.0f, 5.0f}, 0.5f));
    CWeapon molotovs;
    molotovs.Initialise(WEAPONTYPE_MOLOTOV, 3);
    EXPECT_FALSE(molotovs.Fire(thrower, nullptr));
    EXPECT_EQ(molotovs.ammoTotal, 3);
    EXPECT_EQ(molotovs.ammoInClip, 1);
    EXPECT_EQ(molotovs.state, WEAPONSTATE_READY);
}

// The player's rocket needs a weapon view and flies one unit ahead along the view; a Molotov
// into a wall breaks at once; a projectile goes off when its time runs out.
TEST_F(WeaponTest, RocketsFollowTheViewAndProjectilesGoOffWhenTheirTimeRunsOut)
{
    CPlayerPed* player = Player();
    CWeapon rockets;
    rockets.Initialise(WEAPONTYPE_ROCKETLAUNCHER, 4);
    gCamera.mode = 4;
    SetTime(70000);
    EXPECT_FALSE(rockets.Fire(player, nullptr));
    EXPECT_EQ(rockets.ammoTotal, 4);

    gCamera.mode = 7;
    gCamera.front = CVector(0.6f, 0.8f, 0.0f);
    ASSERT_TRUE(rockets.Fire(player, nullptr));
    EXPECT_EQ(rockets.ammoTotal, 3);
    ASSERT_EQ(LiveProjectiles(), 1);
    const CProjectile* rocket = CProjectileInfo::GetProjectileObject(0);
    ExpectNear(rocket->matrix.GetPosition(), {0.6f, 0.8f, 0.6f});
    ExpectNear(rocket->matrix.GetForward(), gCamera.front);
    ExpectNear(rocket->moveSpeed, gCamera.front * 1.25f);
    EXPECT_FALSE(rocket->physicalFlags.affectedByGravity);
    EXPECT_EQ(CProjectileInfo::GetProjectileInfo(0)->endTime, 71400u);

    SetTime(71400);
    CWeapon::UpdateWeapons();
    EXPECT_EQ(LiveProjectiles(), 1);
    SetTime(71401);
    CWeapon::UpdateWeapons();
    EXPECT_EQ(LiveProjectiles(), 0);
    const CExplosion* explosion = OnlyExplosion();
    ASSERT_NE(explosion, nullptr);
    EXPECT_EQ(explosion->type, EXPLOSION_ROCKET);
    EXPECT_EQ(explosion->creator, player);
    CExplosion::RemoveAllInArea(explosion->position, 1.0f);

    CPed* thrower = Ped({10, 0, 0});
    Wall({10, 2.5f, 0});
    Wall({10, 0.3f, -4});  // the ground the Molotov's fire burns on
    CWeapon molotovs;
    molotovs.Initialise(WEAPONTYPE_MOLOTOV, 2);
    ASSERT_TRUE(molotovs.Fire(thrower, nullptr));
    EXPECT_EQ(LiveProjectiles(), 0);
    explosion = OnlyExplosion();
    ASSERT_NE(explosion, nullptr);
    EXPECT_EQ(explosion->type, EXPLOSION_MOLOTOV);
    ExpectNear(explosion->position, {10.0f, 0.3f, 0.6f});
}

// A ped does not fire a rocket at a target 8.0 units away or closer; the player does.
TEST_F(WeaponTest, APedHoldsItsRocketWhileItsTargetIsEightUnitsAwayOrCloser)
{
    CPed* shooter = Ped({0, 0, 0});
    CPed* target = Ped({0, 7.9f, 0});
    shooter->m_pSeekEntity = target;
    CWeapon rockets;
    rockets.Initialise(WEAPONTYPE_ROCKETLAUNCHER, 3);
    SetTime(75000);
    EXPECT_FALSE(rockets.Fire(shooter, nullptr));
    EXPECT_EQ(rockets.ammoTotal, 3);
    EXPECT_EQ(rockets.state, WEAPONSTATE_READY);
    EXPECT_EQ(LiveProjectiles(), 0);
    EXPECT_FALSE(shooter->m_bRecentlyFired);

    target->matrix.GetPosition().y = 8.0f;
    EXPECT_FALSE(rockets.Fire(shooter, nullptr));
    target->matrix.GetPosition().y = 8.1f;
    ASSERT_TRUE(rockets.Fire(shooter, nullptr));
    EXPECT_EQ(rockets.ammoTotal, 2);
    EXPECT_TRUE(shooter->m_bRecentlyFired);
    ASSERT_EQ(LiveProjectiles(), 1);
    // Aimed at its target, a ped's rocket flies at 0.15 from one unit ahead of the fire point
    // (itself one ahead of the ped) and one up, also when the target stands lower than the muzzle.
    const CProjectile* rocket = CProjectileInfo::GetProjectileObject(0);
    ExpectNear(rocket->moveSpeed, {0.0f, 0.15f, 0.0f});
    ExpectNear(rocket->matrix.GetPosition(), {0.0f, 2.0f, 1.6f});
    CProjectileInfo::RemoveAllProjectiles();

    CPlayerPed* player = Player();
    player->m_pSeekEntity = target;
    target->matrix.GetPosition() = CVector(0.0f, 7.9f, 0.0f);
    gCamera.mode = 7;
    CWeapon playersRockets;
    playersRockets.Initialise(WEAPONTYPE_ROCKETLAUNCHER, 3);
    EXPECT_TRUE(playersRockets.Fire(player, nullptr));
    EXPECT_EQ(playersRockets.ammoTotal, 2);
}

// The throw's power: the player's throw charge, a ped's distance to its target, or 0.3.
TEST_F(WeaponTest, AThrowsPowerComesFromTheChargeOrTheTargetsDistance)
{
    CPed* thrower = Ped({0, 0, 0});
    CPlayerPed* player = Player();
    player->matrix.SetTranslate(0.0f, -50.0f, 0.0f);
    CPed* target = Ped({0, 30, 0});
    const struct
    {
        CPed* shooter;
        bool withTarget;
        float targetY;
        float fireHeld;
        float power;
    } cases[] = {
        {thrower, true, 30.0f, 0.0f, 0.4f},  {thrower, true, 5.0f, 0.0f, 0.2f},  {thrower, true, 100.0f, 0.0f, 1.0f},
        {thrower, false, 0.0f, 0.0f, 0.3f}, {player, true, 30.0f, 16.0f, 0.6f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.power);
        target->matrix.GetPosition().y = c.targetY;
        c.shooter->m_pSeekEntity = c.withTarget ? target : nullptr;
        player->m_fFireHeldTime = c.fireHeld;
        CWeapon grenades;
        grenades.Initialise(WEAPONTYPE_GRENADE, 2);
        ASSERT_TRUE(grenades.Fire(c.shooter, nullptr));
        ASSERT_EQ(LiveProjectiles(), 1);
        const float speed = 0.22f * c.power + 0.15f;
        EXPECT_NEAR(CProjectileInfo::GetProjectileObject(0)->moveSpeed.y, speed, 1e-5f);
        EXPECT_NEAR(CProjectileInfo::GetProjectileObject(0)->moveSpeed.z, (0.4f * c.power + 0.4f) * speed, 1e-5f);
        CProjectileInfo::RemoveAllProjectiles();
    }
    // The player's grenades count as explosives used.
    EXPECT_EQ(CStats::explosivesUsed, 1);
}

// ---- the flame, the sniper rifle and the first-person guns ----------------------------------------------

TEST_F(WeaponTest, TheFlameThrowerSendsAPuffAlongTheHeading)
{
    CPed* ped = Ped({0, 0, 0});
    ped->matrix.SetRotateZ(3.14159265f / 2.0f);  // facing -x
    CWeapon flames;
    flames.Initialise(WEAPONTYPE_FLAMETHROWER, 10);
    SetTime(80000);
    ASSERT_TRUE(flames.Fire(ped, nullptr));
    const CShotInfo* puff = CShotInfo::GetShotInfo(0);
    ASSERT_TRUE(puff->inUse);
    EXPECT_EQ(puff->creator, ped);
    ExpectNear(puff->position, {0.0f, 0.0f, 0.6f});
    ExpectNear(puff->velocity, {-0.5f, 0.0f, 0.0f});  // the weapon's speed along the heading
    EXPECT_EQ(puff->endTime, 80500.0f);
    EXPECT_FALSE(CShotInfo::GetShotInfo(1)->inUse);

    // The puff flies its steps and ends after its life span.
    CTimer::timeStep = 2.0f;
    SetTime(80400);
    CWeapon::UpdateWeapons();
    ExpectNear(puff->position, {-1.0f, 0.0f, 0.6f});
    SetTime(80501);
    CWeapon::UpdateWeapons();
    EXPECT_FALSE(puff->inUse);
}

TEST_F(WeaponTest, TheSniperRifleFiresABulletAlongTheWeaponView)
{
    CPlayerPed* player = Player();
    CWeapon rifle;
    rifle.Initialise(WEAPONTYPE_SNIPERRIFLE, 5);
    SetTime(90000);
    gCamera.mode = 4;
    EXPECT_FALSE(rifle.Fire(player, nullptr));
    EXPECT_EQ(rifle.ammoTotal, 5);
    EXPECT_FALSE(CBulletInfo::GetBulletInfo(0)->inUse);

    gCamera.mode = 34;
    gCamera.front = CVector(0.0f, 2.0f, 0.0f);  // made unit length before the bullet flies
    ASSERT_TRUE(rifle.Fire(player, nullptr));
    const CBulletInfo* bullet = CBulletInfo::GetBulletInfo(0);
    ASSERT_TRUE(bullet->inUse);
    EXPECT_EQ(bullet->creator, player);
    ExpectNear(bullet->position, gCamera.source);
    ExpectNear(bullet->velocity, {0.0f, 16.0f, 0.0f});
    EXPECT_EQ(bullet->endTime, 91000.0f);
    EXPECT_EQ(CStats::bulletsFired, 1);
    EXPECT_EQ(gCamera.shakes, std::vector<float>{0.2f});
    EXPECT_EQ(CWeapon::moonSizeFlag, 0);

    // A shot along the sky's fixed direction toggles the moon's size.
    rifle.Initialise(WEAPONTYPE_SNIPERRIFLE, 5);
    gCamera.front = CVector(0.0f, -0.9894f, 0.145f);
    ASSERT_TRUE(rifle.Fire(player, nullptr));
    EXPECT_EQ(CWeapon::moonSizeFlag, 1);

    // The bullet flies half its velocity a step, and ends a second after it was fired.
    CTimer::timeStep = 1.0f;
    SetTime(90500);
    CWeapon::UpdateWeapons();
    ExpectNear(bullet->position, gCamera.source + CVector(0.0f, 8.0f, 0.0f));
    SetTime(91001);
    CWeapon::UpdateWeapons();
    EXPECT_FALSE(bullet->inUse);
}

// The M16 and the cannon fire through the first-person view for the player and kick its aim;
// any other shooter, or another view, fires the instant hit.
TEST_F(WeaponTest, FirstPersonGunsKickThePlayersAim)
{
    CPlayerPed* player = Player();
    CPed* ped = Ped({5, 0, 0});
    const struct
    {
        int32_t type;
        int16_t mode;
        CPed* shooter;
        float kick;  // 0: no kick
    } cases[] = {
        {WEAPONTYPE_M16, 34, player, 0.0003f},       {WEAPONTYPE_M16, 44, player, 0.0f},
        {WEAPONTYPE_M16, 34, ped, 0.0f},             {WEAPONTYPE_HELICANNON, 44, player, 0.0001f},
        {WEAPONTYPE_HELICANNON, 34, player, 0.0001f}, {WEAPONTYPE_HELICANNON, 4, player, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " in mode " + std::to_string(c.mode));
        gCamera.kicks.clear();
        gCamera.mode = c.mode;
        CWeapon weapon;
        weapon.Initialise(c.type, 5);
        EXPECT_TRUE(weapon.Fire(c.shooter, nullptr));
        EXPECT_EQ(weapon.ammoTotal, 4);
        if (c.kick == 0.0f) {
            EXPECT_TRUE(gCamera.kicks.empty());
            continue;
        }
        ASSERT_EQ(gCamera.kicks.size(), 1u);
        for (float angle : {gCamera.kicks[0].first, gCamera.kicks[0].second}) {
            EXPECT_LE(std::fabs(angle), 64.0f * c.kick + 1e-7f);
            EXPECT_NEAR(std::fmod(std::fabs(angle) / c.kick + 0.5f, 1.0f), 0.5f, 0.01f) << "a whole step of the kick";
        }
    }
}

// A drive-by shot keeps the slot's rules: the clip, the total below 25000, reloading without the
// fast reload, and the player's vehicle's shots counted.
TEST_F(WeaponTest, ADriveByShotCountsItsRoundsLikeAnyShot)
{
    CPlayerPed* player = Player();
    CCar* car = Car({0, 0, 0});
    car->audioEntity = 9;
    player->m_pVehicle = car;
    player->m_bInVehicle = 1;
    gPlayers[FocusPlayerIndex].fastReload = 1;

    test::WeaponDataWriter file;
    WeaponDataColumns uzi;
    uzi.name = "Uzi";
    uzi.clipSize = 2;
    uzi.reloadTime = 800;
    file.Weapon(uzi);
    mFolder.WriteFile("DATA/WEAPON.DAT", file.Text());
    CWeaponInfo::Initialise();

    const struct
    {
        int32_t ammo;
        int32_t clip, total, state;
        uint32_t timer;
    } cases[] = {
        {30000, 1, 30000, WEAPONSTATE_FIRING, 101000},  // the vehicle's shots keep a large total
        {10, 1, 9, WEAPONSTATE_FIRING, 101000},
        {1, 0, 0, WEAPONSTATE_FIRING, 0},  // the last round: no reload, no timer
    };
    SetTime(100000);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ammo);
        gCamera.sounds.clear();
        CWeapon weapon;
        weapon.Initialise(WEAPONTYPE_UZI, c.ammo);
        EXPECT_TRUE(weapon.FireDriveBy(car, true));
        EXPECT_EQ(weapon.ammoInClip, c.clip);
        EXPECT_EQ(weapon.ammoTotal, c.total);
        EXPECT_EQ(weapon.state, c.state);
        EXPECT_EQ(weapon.timer, c.timer);
        EXPECT_EQ(gCamera.sounds, (std::vector<Sound>{{9, 47}}));
    }
    EXPECT_EQ(CStats::weaponShots, 2);

    // The clip emptied with rounds left: the full reload time, the fast reload not applying.
    CWeapon weapon;
    weapon.Initialise(WEAPONTYPE_UZI, 10);
    ASSERT_TRUE(weapon.FireDriveBy(car, false));
    ASSERT_TRUE(weapon.FireDriveBy(car, false));
    EXPECT_EQ(weapon.state, WEAPONSTATE_RELOADING);
    EXPECT_EQ(weapon.timer, 100800u);
    EXPECT_FALSE(weapon.FireDriveBy(car, false));
    EXPECT_EQ(weapon.ammoTotal, 8);
    // Out again before the world takes the two down.
    player->m_pVehicle = nullptr;
    player->m_bInVehicle = 0;
}

}  // namespace

// ---- the player's drive-by -------------------------------------------------------------------------------

namespace {

// The kit with the model stores, the pools, the clip groups built from a clip file holding the
// two drive-by clips on model 1's skeleton, and the player driving a car with the Uzi in hand.
class DriveByTest : public test::PedClipTest
{
protected:
    static constexpr int32_t kLeftClip = 119;
    static constexpr int32_t kRightClip = 120;

    void SetUp() override
    {
        PedClipTest::SetUp();
        if (HasFatalFailure())
            return;
        test::ResetPadsAndWhatTheyRead();
        CPools::Initialise();
        CTimer::Initialise();
        CStats::Init();
        LoadPedClips({"Driveby_L", "Driveby_R", "CAR_sit"});

        mTemp.MakeFolder("game/data");
        test::WeaponDataWriter file;
        WeaponDataColumns uzi;
        uzi.name = "Uzi";
        uzi.clipSize = 30;
        uzi.reloadTime = 1000;
        file.Weapon(uzi);
        mTemp.WriteFile("game/data/weapon.dat", file.Text());
        gCamera = FakeCamera();
        CWeapon::SetLinks(FakeLinks());
        CWeapon::InitialiseWeapons();

        mDriver = new CPlayerPed();
        mDriver->AssignModel(1);
        ASSERT_NE(mDriver->renderObject, nullptr);
        mDriver->audioEntity = 4;
        mDriver->m_aWeapons[WEAPONTYPE_UZI].Initialise(WEAPONTYPE_UZI, 100);
        mDriver->m_nCurrentWeaponSlot = WEAPONTYPE_UZI;
        gPlayers[FocusPlayerIndex].ped = mDriver;
        mCar = new CCar(90, VEHICLE_CREATION_MISSION);
        mCar->m_pDriver = mDriver;
        mCar->audioEntity = 6;
        mDriver->m_pVehicle = mCar;
        mDriver->m_bInVehicle = 1;
        CTimer::timeInMilliseconds = 5000;
    }
    void TearDown() override
    {
        // The peds first: each leaves the seat it holds in the car.
        delete mPassenger;
        delete mDriver;
        delete mCar;
        gPlayers[FocusPlayerIndex].Clear();
        CWeapon::ShutdownWeapons();
        CWeapon::SetLinks(CWeaponLinks{});
        CStats::Shutdown();
        CTimer::Initialise();
        CPools::Shutdown();
        test::ResetPadsAndWhatTheyRead();
        PedClipTest::TearDown();
    }

    CClipInstance* Clip(int32_t id) const
    {
        return FindClipAssociation(static_cast<kit::Clump*>(mDriver->renderObject), id);
    }
    void HoldFire(bool held) { CPad::ForIndex(0)->NewState.FaceButton4 = held ? 255 : 0; }
    CWeapon& Uzi() { return mDriver->m_aWeapons[WEAPONTYPE_UZI]; }

    CPlayerPed* mDriver = nullptr;
    CCar* mCar = nullptr;
    CPed* mPassenger = nullptr;
};

TEST_F(DriveByTest, TheSideLookedToPlaysItsClipAndTheFireInputShootsEvery70Ms)
{
    gCamera.left = true;
    HoldFire(true);
    CWeapon::UpdatePlayerDriveBy(mCar);
    ASSERT_NE(Clip(kLeftClip), nullptr);
    EXPECT_EQ(Clip(kRightClip), nullptr);
    EXPECT_EQ(Uzi().ammoInClip, 29);
    EXPECT_EQ(Uzi().ammoTotal, 99);
    EXPECT_EQ(Uzi().timer, 5070u);
    EXPECT_EQ(gCamera.sounds, (std::vector<Sound>{{6, 47}}));  // heard on the car

    // The timer has not passed: no shot; the clip that plays stays the one instance.
    CTimer::timeInMilliseconds = 5070;
    CClipInstance* left = Clip(kLeftClip);
    CWeapon::UpdatePlayerDriveBy(mCar);
    EXPECT_EQ(Uzi().ammoInClip, 29);
    EXPECT_EQ(Clip(kLeftClip), left);
    CTimer::timeInMilliseconds = 5071;
    CWeapon::UpdatePlayerDriveBy(mCar);
    EXPECT_EQ(Uzi().ammoInClip, 28);
    EXPECT_EQ(Uzi().timer, 5141u);

    // Looking right: the right clip starts and the left one blends out at once.
    gCamera.left = false;
    gCamera.right = true;
    HoldFire(false);
    CWeapon::UpdatePlayerDriveBy(mCar);
    ASSERT_NE(Clip(kRightClip), nullptr);
    ASSERT_NE(Clip(kLeftClip), nullptr);
    EXPECT_EQ(Clip(kLeftClip)->blendDelta, -1000.0f);
    EXPECT_GE(Clip(kRightClip)->blendDelta, 0.0f);
    EXPECT_EQ(Uzi().ammoInClip, 28) << "the fire input is released";

    // Looking ahead again: the clip is filled and both clips blend out.
    gCamera.right = false;
    CWeapon::UpdatePlayerDriveBy(mCar);
    EXPECT_EQ(Uzi().ammoInClip, 30);
    EXPECT_LT(Clip(kRightClip)->blendDelta, 0.0f);
    EXPECT_EQ(CStats::weaponShots, 2);
}

TEST_F(DriveByTest, AFrontPassengerInTheInCarViewKeepsThePlayerFromShootingRight)
{
    mPassenger = new CPed(4);
    mCar->m_apPassengers[0] = mPassenger;
    mPassenger->m_pVehicle = mCar;  // seated, so that it leaves the seat when it goes
    mPassenger->m_bInVehicle = 1;
    gCamera.right = true;
    HoldFire(true);
    const struct
    {
        int16_t mode;
        bool shoots;
    } cases[] = {{16, false}, {4, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        gCamera.mode = c.mode;
        const int32_t before = Uzi().ammoInClip;
        CTimer::timeInMilliseconds += 100;
        CWeapon::UpdatePlayerDriveBy(mCar);
        EXPECT_EQ(Uzi().ammoInClip, c.shoots ? before - 1 : before);
        EXPECT_EQ(Clip(kRightClip) != nullptr, c.shoots);
    }
}

// In the top-down view the pad's look buttons choose the side; elsewhere the view's look flags.
TEST_F(DriveByTest, TheTopDownViewTakesTheSideFromThePad)
{
    gCamera.mode = 1;
    gCamera.left = true;  // not read in this view
    CPad::ForIndex(0)->NewState.RightShoulder2 = 255;
    CWeapon::UpdatePlayerDriveBy(mCar);
    EXPECT_NE(Clip(kRightClip), nullptr);
    EXPECT_EQ(Clip(kLeftClip), nullptr);
}

TEST_F(DriveByTest, TheWindowOfASideNotLookedToCloses)
{
    mCar->m_fWindowOpenLeft = 0.5f;
    mCar->m_fWindowOpenRight = 0.05f;
    CTimer::timeStep = 2.0f;
    gCamera.left = true;
    CWeapon::UpdatePlayerDriveBy(mCar);
    EXPECT_FLOAT_EQ(mCar->m_fWindowOpenLeft, 0.5f);
    EXPECT_FLOAT_EQ(mCar->m_fWindowOpenRight, 0.0f);  // 0.2 a step, not below closed
    gCamera.left = false;
    CWeapon::UpdatePlayerDriveBy(mCar);
    EXPECT_FLOAT_EQ(mCar->m_fWindowOpenLeft, 0.3f);

    // Without the Uzi in hand nothing of it runs.
    mDriver->m_nCurrentWeaponSlot = WEAPONTYPE_UNARMED;
    CWeapon::UpdatePlayerDriveBy(mCar);
    EXPECT_FLOAT_EQ(mCar->m_fWindowOpenLeft, 0.3f);
}

}  // namespace
