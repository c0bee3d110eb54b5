// The shotgun's five pellets (peds of the shooter's own type hit too, the knock-down held back
// for 3000 ms after the last, no explosive prop set off), the gun fired from a point with no
// shooter, the drive-by's and the vehicle guns' auto-aims and a ped's line of fire blocked low.
#include <gtest/gtest.h>

#include <cmath>

#include "core/Timer.h"
#include "gameplay/CombatWorld.h"
#include "gameplay/WeaponHitWorld.h"
#include "render/WaterLevels.h"
#include "vehicles/Car.h"
#include "world/ColModel.h"
#include "world/Object.h"

namespace {

using test::EventsOf;
using test::gSeen;
using test::kBarrelModel;
using test::kCarModel;
using test::kWallModel;

class WeaponGunsTest : public test::WeaponHitWorld
{
protected:
    void SetUp() override
    {
        WeaponHitWorld::SetUp();
        if (HasFatalFailure())
            return;
        MakeSolid({kWallModel, kCarModel, kBarrelModel});
    }

    CCar* CarAt(const CVector& at, int32_t audioEntity = 50)
    {
        CCar* car = Keep(Add(new CCar(kCarModel, VEHICLE_CREATION_MISSION), kCarModel, at));
        car->audioEntity = audioEntity;
        return car;
    }
    static bool Heard(int32_t handle, int32_t event)
    {
        for (const test::Recorded::Sound& sound : gSeen.events)
            if (sound.handle == handle && sound.event == event)
                return true;
        return false;
    }
};

// ---- the shotgun --------------------------------------------------------------------------------

TEST_F(WeaponGunsTest, FivePelletsHitTwoPedsOfTheShootersOwnTypeWithTheFullDamageEach)
{
    // The shooter at the origin faces +y; the pellets fan from -15 to +15 degrees about it.
    CPed* shooter = Walker(CVector(), PEDTYPE_GANG1);
    CPed* ahead = Walker(CVector(0, 4, 0), PEDTYPE_GANG1);
    // The first pellet (-15 degrees, turned towards +x) passes 4 x tan 15 = 1.07 to the side.
    CPed* aside = Walker(CVector(1.07f, 4, 0), PEDTYPE_GANG1);
    CWeapon shotgun = Holding(WEAPONTYPE_SHOTGUN);
    EXPECT_TRUE(shotgun.FireShotgun(shooter, CVector(0, 0.5f, 0.6f)));
    for (const CPed* victim : {ahead, aside}) {
        EXPECT_LT(victim->m_fHealth, 100.0f);
        EXPECT_EQ(std::fmod(100.0f - victim->m_fHealth, 50.0f), 0.0f) << "whole pellets of 50";
    }
    EXPECT_EQ(EventsOf(EVENT_GUNSHOT).size(), 1u);
    EXPECT_FALSE(EventsOf(EVENT_SHOOT_PED).empty());
}

TEST_F(WeaponGunsTest, APelletKnocksDownOnlyAPedWhoseLastKnockDownIs3000MsPast)
{
    struct Case
    {
        uint32_t sinceKnockDown;
        bool falls;
    };
    const Case cases[] = {{2999, false}, {3000, true}};
    float x = 0.0f;
    for (const Case& c : cases) {
        CPed* shooter = Walker(CVector(x, 0, 0), PEDTYPE_GANG1);
        CPed* victim = Walker(CVector(x, 3, 0));
        victim->m_nKnockDownTime = CTimer::timeInMilliseconds - c.sinceKnockDown;
        CWeapon shotgun = Holding(WEAPONTYPE_SHOTGUN);
        victim->m_fHealth = 1000.0f;  // every pellet that strikes it leaves it standing
        shotgun.FireShotgun(shooter, CVector(x, 0.5f, 0.6f));
        EXPECT_EQ(victim->m_nPedState == PED_FALL, c.falls) << c.sinceKnockDown;
        EXPECT_EQ(victim->m_nKnockDownTime == CTimer::timeInMilliseconds, c.falls) << c.sinceKnockDown;
        x += 20.0f;
    }
}

TEST_F(WeaponGunsTest, PelletsNeverSetOffABarrel)
{
    CWellKnownModels::MatchName("barrel4", kBarrelModel);
    CPed* shooter = Walker(CVector(), PEDTYPE_GANG1);
    CObject* barrel = Keep(Add(new CObject(), kBarrelModel, CVector(0, 3, 0)));
    CWeapon shotgun = Holding(WEAPONTYPE_SHOTGUN);
    shotgun.FireShotgun(shooter, CVector(0, 0.5f, 0.6f));
    ASSERT_FALSE(gSeen.scriptSounds.empty()) << "the pellets struck it";
    EXPECT_EQ(gSeen.scriptSounds[0].first, 107);
    EXPECT_EQ(barrel->objectFlags & CObject::kBlownUp, 0u);
}

// ---- a gun with no shooter ------------------------------------------------------------------------

TEST_F(WeaponGunsTest, AGunFromAPointHurtsAPedAndAVehicleWithNoShooterBehindIt)
{
    CPed* ped = Walker(CVector(0, 10, 0));
    CWeapon::FireGunFromPoint(CVector(0, 0, 0.6f), CVector(0, 20, 0.6f), 15);
    EXPECT_EQ(ped->m_fHealth, 85.0f);

    CarAt(CVector(10, 10, 0), 61);
    CWeapon::FireGunFromPoint(CVector(10, 0, 0.6f), CVector(10, 20, 0.6f), 15);
    EXPECT_TRUE(Heard(61, 56));

    // Into nothing: a splash heard at the water's surface where the line ends over water (as the
    // water levels tell 10 above the end), silence where it does not.
    gSeen = test::Recorded();
    const CVector end(40, 20, 30);
    float level = 0.0f;
    const bool water = CWaterLevels::GetLevelWithWaves(end.x, end.y, end.z + 10.0f, &level, false);
    CWeapon::FireGunFromPoint(CVector(40, 0, 30), end, 15);
    EXPECT_TRUE(gSeen.events.empty());
    ASSERT_EQ(gSeen.scriptSounds.size(), water ? 1u : 0u);
    if (water) {
        EXPECT_EQ(gSeen.scriptSounds[0].first, 109);
        EXPECT_EQ(gSeen.scriptSounds[0].second, CVector(end.x, end.y, level));
    }
}

// ---- the auto-aims ------------------------------------------------------------------------------

TEST_F(WeaponGunsTest, TheDriveByTurnsOntoThePedNearestItsLineAheadKeepingItsLength)
{
    CPed* shooter = Walker(CVector(), PEDTYPE_GANG1);
    CPed* near = Walker(CVector(0.5f, 10, 0));  // 0.5 off the line: 0.5 + 0.15 x 10.01 = 2.0
    Walker(CVector(0.5f, -6, 0));             // behind the start
    Walker(CVector(2.4f, 12, 0));             // scores 4.2
    const CVector start(0, 0, 0);
    CVector end(0, 20, 0);
    CWeapon::AutoAimDriveBy(shooter, start, end);
    const CVector expected = near->matrix.GetPosition() * (20.0f / near->matrix.GetPosition().Magnitude());
    EXPECT_NEAR(end.x, expected.x, 1e-4f);
    EXPECT_NEAR(end.y, expected.y, 1e-4f);
    EXPECT_NEAR(end.Magnitude(), 20.0f, 1e-4f);

    // A ducking shooter aims at nothing.
    shooter->SetPedFlag(PEDFLAG_E3);
    CVector straight(0, 20, 0);
    CWeapon::AutoAimDriveBy(shooter, start, straight);
    EXPECT_EQ(straight, CVector(0, 20, 0));
}

TEST_F(WeaponGunsTest, TheVehicleGunsAimAtTheVehicleAheadButNotTheIgnoredOrTheMarked)
{
    CCar* own = CarAt(CVector(0, 0, 2.0f), 70);
    CCar* ahead = CarAt(CVector(0, 30, 0), 71);
    const CVector start(0, 2.5f, 3.0f);
    CVector end(0, 62.5f, 3.0f);
    CWeapon::AutoAimVerticalExcluding(own, nullptr, start, end);
    // Through 0.3 above the car at its distance, extended to the end's.
    const float expected = 3.0f + (0.3f - 3.0f) * 60.0f / 27.5f;
    EXPECT_NEAR(end.z, expected, 1e-4f);

    for (const bool marked : {false, true}) {
        CVector unchanged(0, 62.5f, 3.0f);
        ahead->m_bNoAutoAim = marked;
        CWeapon::AutoAimVerticalExcluding(own, marked ? nullptr : ahead, start, unchanged);
        EXPECT_EQ(unchanged.z, 3.0f) << marked;
    }
}

// ---- the line of fire ---------------------------------------------------------------------------

TEST_F(WeaponGunsTest, ALineOfFireIsBlockedLowByAWallUpToThreeBelowTheFirePoint)
{
    CPed* ped = Walker(CVector(), PEDTYPE_GANG1);
    CPed* target = Walker(CVector(0, 20, 0));
    ped->m_pSeekEntity = target;
    EXPECT_FALSE(CWeapon::IsLineToTargetBlockedLow(ped, nullptr, nullptr)) << "nothing between";
    Keep(Add(new CBuilding(), kWallModel, CVector(0, 10, 0)));  // 4 high
    struct Case
    {
        float fireZ;
        bool blocked;
    };
    // The line towards the target 0.6 up meets the wall's face a little below the fire point; from
    // 9 up it meets the wall more than 3 below.
    const Case cases[] = {{2.0f, true}, {4.5f, true}, {9.0f, false}};
    for (const Case& c : cases) {
        const CVector from(0, 0, c.fireZ);
        EXPECT_EQ(CWeapon::IsLineToTargetBlockedLow(ped, &from, nullptr), c.blocked) << c.fireZ;
    }
    ped->m_pSeekEntity = nullptr;
    EXPECT_FALSE(CWeapon::IsLineToTargetBlockedLow(ped, nullptr, nullptr)) << "no target";
}

}  // namespace
