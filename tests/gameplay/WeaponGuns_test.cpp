// The shotgun's five pellets (peds of the shooter's own type hit too, the knock-down held back
// for 3000 ms after the last, no explosive prop set off), the player's drive-by out of either side
// of a car, the gun fired from a point with no shooter, the armed boat's bursts, the drive-by's and
// the vehicle guns' auto-aims and a ped's line of fire blocked low.
#include <gtest/gtest.h>

#include <cmath>

#include "core/Pad.h"
#include "core/Timer.h"
#include "gameplay/CombatWorld.h"
#include "gameplay/WeaponHitWorld.h"
#include "loading/VehicleModelInfo.h"
#include "render/WaterLevels.h"
#include "vehicles/Boat.h"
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
    // A car of a vehicle model (the car's box, solid, its front seat at (0.4, 0.3, 0.2)) at the
    // origin facing +y, the player at the wheel.
    static constexpr int32_t kDriveByCarModel = 707;
    CCar* PlayersCar()
    {
        CVehicleModelInfo* model = CModelInfoStore::AddVehicleModel(kDriveByCarModel);
        auto* col = new CColModel();
        col->boundingBox.Set(CVector(-1, -2, 0), CVector(1, 2, 1.5f), 0, 0);
        col->boundingSphere.Set(2.7f, CVector(0, 0, 0.75f), 0, 0);
        col->boxes = new CCollisionBox[1];
        col->boxes[0].Set(col->boundingBox.min, col->boundingBox.max, 0, 0);
        col->numBoxes = 1;
        model->SetColModel(col, true);
        model->dummyPositions[2] = CVector(0.4f, 0.3f, 0.2f);
        // Made first, so that the fixture deletes it after its car.
        CPlayerPed* player = ThePlayer(CVector());
        player->flags.usesCollision = false;  // seated
        CCar* car = Keep(Add(new CCar(kDriveByCarModel, VEHICLE_CREATION_MISSION), kDriveByCarModel, CVector()));
        car->audioEntity = 80;
        car->m_pDriver = player;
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

// ---- the drive-by ---------------------------------------------------------------------------------

// Out of the left side the line turns onto the ped beside the car and hits it with three times the
// Uzi's 20 as a drive-by (kind 19), blamed on the car, with the gunshot about the player and about
// the car and the shot event about the ped; out of the right side, with the in-car view looking
// aside, the camera shakes a little and a car there is damaged as by a drive-by.
TEST_F(WeaponGunsTest, TheDriveByHitsAPedWithThreeTimesTheDamageAndACarAsADriveBy)
{
    CCar* car = PlayersCar();
    ASSERT_FALSE(HasFatalFailure());
    CPed* beside = Walker(CVector(-8, 0.3f, 0));
    CWeapon uzi = Holding(WEAPONTYPE_UZI);
    EXPECT_TRUE(uzi.FireFromCar(car, true));
    EXPECT_EQ(beside->m_fHealth, 40.0f);
    EXPECT_EQ(beside->m_nLastHitPart, 19);
    const auto gunshots = EventsOf(EVENT_GUNSHOT);
    ASSERT_EQ(gunshots.size(), 2u);
    const auto shots = EventsOf(EVENT_SHOOT_PED);
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(car->m_fHealth, CVehicle::kNewHealth) << "its own box stays out of the line";

    static std::vector<float> shakes;
    shakes.clear();
    CWeaponLinks links = test::RecordingWeaponLinks();
    links.isInCarViewLookingAside = [] { return true; };
    links.startCameraShake = [](float strength) { shakes.push_back(strength); };
    CWeapon::SetLinks(links);
    CCar* other = CarAt(CVector(8, 0.3f, 0), 81);
    EXPECT_TRUE(uzi.FireFromCar(car, false));
    EXPECT_LT(other->m_fHealth, CVehicle::kNewHealth);
    EXPECT_EQ(other->m_nLastDamageKind, 19);
    EXPECT_EQ(shakes, std::vector<float>{0.01f});
    EXPECT_EQ(beside->m_fHealth, 40.0f);
}

// ---- the armed boat's guns --------------------------------------------------------------------------

// With fire held for 3 s the boat fires twenty volleys of both guns more than 150 ms apart (151 on
// a clock of 1 ms frames), each heard on the boat, then rests: the 21st volley comes 1401 ms after
// the 20th. Let go for more than 1400 ms after a volley the burst fills again; the gun flag holds it.
TEST_F(WeaponGunsTest, TheArmedBoatFiresTwentyVolleysThenRests)
{
    CBoat* boat = Keep(Add(new CBoat(kCarModel, VEHICLE_CREATION_MISSION), kCarModel, CVector()));
    boat->audioEntity = 90;
    // Walls 17.5 ahead of both guns (at x -2 and 2, 1.0 up) take every shot.
    Keep(Add(new CBuilding(), kWallModel, CVector(-2, 20, -2)));
    Keep(Add(new CBuilding(), kWallModel, CVector(2, 20, -2)));
    CPad* pad = CPad::ForIndex(0);
    pad->NewState.FaceButton4 = 255;

    std::vector<uint32_t> volleys;
    const auto run = [&](uint32_t from, uint32_t to) {
        for (uint32_t now = from; now < to; now++) {
            CTimer::timeInMilliseconds = now;
            const size_t heard = gSeen.events.size();
            CWeapon::FireBoatGuns(boat);
            if (gSeen.events.size() > heard && Heard(90, 47))
                volleys.push_back(now);
        }
    };
    gSeen = test::Recorded();
    run(10000, 13000);
    ASSERT_EQ(volleys.size(), 20u);
    for (size_t i = 1; i < volleys.size(); i++)
        EXPECT_EQ(volleys[i] - volleys[i - 1], 151u) << i;
    EXPECT_EQ(gSeen.scriptSounds.size(), 40u) << "both guns' bullets into the walls";
    for (const auto& [sound, at] : gSeen.scriptSounds)
        EXPECT_EQ(sound, 106);
    run(13000, 14300);
    ASSERT_EQ(volleys.size(), 21u);
    EXPECT_EQ(volleys[20] - volleys[19], 1401u);
    EXPECT_EQ(boat->m_nGunRoundsLeft, 19);

    // Let go, then five volleys, then let go again: 1400 ms after the last the burst is still
    // short, past them it is full again.
    pad->NewState.FaceButton4 = 0;
    CTimer::timeInMilliseconds = 16000;
    CWeapon::FireBoatGuns(boat);
    EXPECT_EQ(boat->m_nGunRoundsLeft, 20);
    pad->NewState.FaceButton4 = 255;
    volleys.clear();
    run(20000, 20700);
    ASSERT_EQ(volleys.size(), 5u);
    EXPECT_EQ(boat->m_nGunRoundsLeft, 15);
    pad->NewState.FaceButton4 = 0;
    CTimer::timeInMilliseconds = volleys.back() + 1400;
    CWeapon::FireBoatGuns(boat);
    EXPECT_EQ(boat->m_nGunRoundsLeft, 15);
    CTimer::timeInMilliseconds = volleys.back() + 1401;
    CWeapon::FireBoatGuns(boat);
    EXPECT_EQ(boat->m_nGunRoundsLeft, 20);

    // The gun flag keeps the guns silent with fire held.
    pad->NewState.FaceButton4 = 255;
    boat->m_bGunFlag = true;
    volleys.clear();
    run(30000, 31000);
    EXPECT_TRUE(volleys.empty());
    pad->NewState.FaceButton4 = 0;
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
