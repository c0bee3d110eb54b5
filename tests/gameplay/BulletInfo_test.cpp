// The flying bullets and the flame thrower's puffs: a bullet's stretches against peds (over the
// head, struck, dying with the blood on and off), a row of cars, the map's edge, the sniper's
// trace and its box test, a lost creator and a full table; a puff's scatter, its reach over the
// peds near its owner and its one-frame-in-four test of the vehicles.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "core/Random.h"
#include "core/SystemFacts.h"
#include "core/Timer.h"
#include "gameplay/BulletInfo.h"
#include "gameplay/CombatWorld.h"
#include "gameplay/EventList.h"
#include "gameplay/Fires.h"
#include "gameplay/ShotInfo.h"
#include "gameplay/WeaponHitWorld.h"
#include "vehicles/Car.h"
#include "world/ColModel.h"

namespace {

using test::EventsOf;
using test::gSeen;
using test::kCarModel;
using test::kWallModel;

class FlyingBulletTest : public test::WeaponHitWorld
{
protected:
    void SetUp() override
    {
        WeaponHitWorld::SetUp();
        if (HasFatalFailure())
            return;
        CFires::Init();
        MakeSolid({kWallModel, kCarModel});
        CTimer::timeInMilliseconds = 10000;
        CTimer::timeStep = 1.0f;
    }
    void TearDown() override
    {
        CFires::Shutdown();
        WeaponHitWorld::TearDown();
    }

    // A car of the box model in the world, heard on the audio entity of the handle.
    CCar* CarAt(const CVector& at, int32_t audioEntity = 50)
    {
        CCar* car = Keep(Add(new CCar(kCarModel, VEHICLE_CREATION_MISSION), kCarModel, at));
        car->audioEntity = audioEntity;
        return car;
    }
    // Whether a bullet's hit sound (event 56) was heard on the car.
    static bool Struck(const CCar* car)
    {
        for (const test::Recorded::Sound& sound : gSeen.events)
            if (sound.handle == car->audioEntity && sound.event == 56)
                return true;
        return false;
    }
    // Out of the world and deleted before the test ends.
    void Destroy(CEntity* entity)
    {
        mMade.erase(std::find(mMade.begin(), mMade.end(), entity));
        CWorld::RemoveEntity(entity);
        delete entity;
    }
    // One frame of the bullets (or the puffs), 20 ms later.
    static void Frame()
    {
        CTimer::timeInMilliseconds += 20;
        CTimer::frameCounter++;
        CBulletInfo::Update();
    }
    // A sniper bullet from the point along +y at 16 a frame's half step: 8 a frame.
    static void FireAlongY(CEntity* creator, const CVector& from)
    {
        ASSERT_TRUE(CBulletInfo::AddBullet(creator, WEAPONTYPE_SNIPERRIFLE, from, CVector(0.0f, 16.0f, 0.0f)));
    }
};

TEST_F(FlyingBulletTest, ABulletOverAHeadFliesOnAndStrikesTheCarBehind)
{
    CPed* shooter = Walker(CVector(0, -1, 0), PEDTYPE_GANG1);
    CPed* ped = Walker(CVector(0, 5, 0));
    CCar* car = CarAt(CVector(0, 12, 0));
    // The head stands 1.2 above the position: at 1.41 the line passes over it, low enough for
    // the car's box (1.5 high).
    FireAlongY(shooter, CVector(0, 0, 1.41f));
    Frame();
    EXPECT_EQ(ped->m_fHealth, 100.0f);
    EXPECT_TRUE(CBulletInfo::GetBulletInfo(0)->inUse);
    EXPECT_FALSE(Struck(car));
    Frame();
    EXPECT_TRUE(Struck(car));
    EXPECT_TRUE(CBulletInfo::GetBulletInfo(0)->inUse) << "a vehicle does not stop it";
}

TEST_F(FlyingBulletTest, APedStruckIsHurtAndStopsTheBulletAndACopGivesItsOwnEvent)
{
    CPed* shooter = Walker(CVector(0, 0, 0), PEDTYPE_GANG1);
    CPed* civilian = Walker(CVector(0, 5, 0));
    CPed* cop = Walker(CVector(3, 5, 0), PEDTYPE_COP);
    // Fired from inside its shooter: the line leaves it out.
    FireAlongY(shooter, CVector(0, 0, 0.6f));
    FireAlongY(shooter, CVector(3, 0, 0.6f));
    Frame();
    for (const CPed* victim : {civilian, cop})
        EXPECT_EQ(victim->m_fHealth, 40.0f) << victim->m_nPedType;
    for (int i = 0; i < 2; i++) {
        const CBulletInfo* bullet = CBulletInfo::GetBulletInfo(i);
        EXPECT_FALSE(bullet->inUse) << i;
        EXPECT_LT(bullet->position.y, 5.0f) << "it ends at the hit point";
    }
    for (const int32_t event : {int32_t(EVENT_SHOOT_PED), int32_t(EVENT_SHOOT_COP)}) {
        ASSERT_EQ(EventsOf(event).size(), 1u) << event;
        EXPECT_EQ(EventsOf(event)[0].criminal, shooter);
    }
}

TEST_F(FlyingBulletTest, WithTheBloodOffABulletFliesOnThroughADyingPedAndWithItOnStops)
{
    for (const bool blood : {false, true}) {
        CBulletInfo::Initialise();
        gGoreEnabled = blood;
        const float x = blood ? 3.0f : 0.0f;
        // Its lying shape lies 0.5 to 1.25 below its position.
        CPed* dying = Walker(CVector(x, 5, 1.0f));
        dying->m_nPedState = PED_DYING;
        FireAlongY(nullptr, CVector(x, 0, 0.2f));  // through its lying shape
        Frame();
        EXPECT_EQ(dying->m_fHealth, 100.0f) << blood;
        EXPECT_EQ(CBulletInfo::GetBulletInfo(0)->inUse, blood ? 0 : 1) << blood;
    }
}

TEST_F(FlyingBulletTest, EveryCarOfARowIsDamagedByOneBullet)
{
    CCar* cars[3] = {CarAt(CVector(0, 4, 0), 50), CarAt(CVector(0, 12, 0), 51), CarAt(CVector(0, 20, 0), 52)};
    FireAlongY(nullptr, CVector(0, 0, 0.6f));
    for (int i = 0; i < 3; i++)
        Frame();
    for (int i = 0; i < 3; i++)
        EXPECT_TRUE(Struck(cars[i])) << i;
}

TEST_F(FlyingBulletTest, ABulletEndsAtTheMapsEdgeAndAfterItsSecond)
{
    struct Case
    {
        CVector from;
        CVector velocity;
        int frames;
        bool flying;
    };
    const Case cases[] = {
        {CVector(1950, 0, 50), CVector(16, 0, 0), 1, true},     // at 1958
        {CVector(1952, 0, 50), CVector(16, 0, 0), 1, false},    // at 1960
        {CVector(0, -1950, 50), CVector(0, -16, 0), 2, false},  // at -1966
        {CVector(0, 0, 50), CVector(0, 0, 0.1f), 50, true},     // 1000 ms
        {CVector(0, 0, 50), CVector(0, 0, 0.1f), 51, false},    // past its end, its last step made
    };
    for (const Case& c : cases) {
        CBulletInfo::Initialise();
        CTimer::timeInMilliseconds = 10000;
        ASSERT_TRUE(CBulletInfo::AddBullet(nullptr, WEAPONTYPE_SNIPERRIFLE, c.from, c.velocity));
        for (int i = 0; i < c.frames; i++)
            Frame();
        EXPECT_EQ(CBulletInfo::GetBulletInfo(0)->inUse != 0, c.flying) << c.from.x << " " << c.frames;
    }
}

TEST_F(FlyingBulletTest, TheSniperTraceIsTheLastStretchOfTheFrameAndItsBoxTest)
{
    FireAlongY(nullptr, CVector(0, 0, 50));
    EXPECT_FALSE(CBulletInfo::TestForSniperBullet(-1, 1, -1, 10, 49, 51)) << "nothing flew yet";
    Frame();
    CVector start, end;
    ASSERT_TRUE(CBulletInfo::GetSniperTrace(start, end));
    EXPECT_EQ(start, CVector(0, 0, 50));
    EXPECT_EQ(end, CVector(0, 8, 50));
    struct Box
    {
        float x1, x2, y1, y2, z1, z2;
        bool crossed;
    };
    const Box boxes[] = {
        {-1, 1, 3, 4, 49, 51, true},      // across the stretch
        {1, -1, 4, 3, 51, 49, true},      // the corners given the other way round
        {0, 2, 8, 9, 50, 52, true},       // touched at the end point, on three faces
        {-1, 1, 8.01f, 9, 49, 51, false},  // beyond the end
        {0.01f, 1, 0, 8, 49, 51, false},  // beside it
        {-1, 1, 3, 4, 50.5f, 51, false},  // above it
    };
    for (const Box& b : boxes)
        EXPECT_EQ(CBulletInfo::TestForSniperBullet(b.x1, b.x2, b.y1, b.y2, b.z1, b.z2), b.crossed)
            << b.x1 << " " << b.y1 << " " << b.z1;

    // A frame in which no sniper bullet flies clears it.
    CBulletInfo::Initialise();
    Frame();
    EXPECT_FALSE(CBulletInfo::TestForSniperBullet(-1, 1, 3, 4, 49, 51));
}

TEST_F(FlyingBulletTest, ASniperBulletIsHeardWhereItStrikesAWallAndOverAHeadNot)
{
    CBuilding* wall = Keep(Add(new CBuilding(), kWallModel, CVector(0, 6, 0)));
    FireAlongY(nullptr, CVector(0, 0, 1.0f));
    Frame();
    ASSERT_EQ(gSeen.scriptSounds.size(), 1u);
    EXPECT_EQ(gSeen.scriptSounds[0].first, 106);
    EXPECT_EQ(gSeen.scriptSounds[0].second, wall->matrix.GetPosition());
    Destroy(wall);

    gSeen.scriptSounds.clear();
    CBulletInfo::Initialise();  // the bullet flew on past the wall
    CPed* ped = Walker(CVector(0, 13, 0));
    FireAlongY(nullptr, CVector(0, 9, 1.41f));
    Frame();
    EXPECT_TRUE(gSeen.events.empty());
    EXPECT_EQ(ped->m_fHealth, 100.0f);
}

TEST_F(FlyingBulletTest, ACreatorDeletedWhileItsBulletFliesIsForgottenAndAFullTableRefuses)
{
    CPed* shooter = Walker(CVector(0, -1, 0), PEDTYPE_GANG1);
    FireAlongY(shooter, CVector(0, 0, 50));
    Destroy(shooter);
    Frame();
    EXPECT_EQ(CBulletInfo::GetBulletInfo(0)->creator, nullptr);
    EXPECT_TRUE(CBulletInfo::GetBulletInfo(0)->inUse);

    for (int i = 1; i < CBulletInfo::kNumBullets; i++)
        ASSERT_TRUE(CBulletInfo::AddBullet(nullptr, WEAPONTYPE_SNIPERRIFLE, CVector(0, 0, 50), CVector(0, 1, 0)));
    EXPECT_FALSE(CBulletInfo::AddBullet(nullptr, WEAPONTYPE_SNIPERRIFLE, CVector(0, 0, 50), CVector(0, 1, 0)));
}

// ---- the flame thrower's puffs ------------------------------------------------------------------

class FlamePuffTest : public FlyingBulletTest
{
protected:
    static void PuffFrame()
    {
        CTimer::timeInMilliseconds += 20;
        CTimer::frameCounter++;
        CShotInfo::Update();
    }
};

TEST_F(FlamePuffTest, WithoutSpreadAPuffFliesAlongTheAimAtTheWeaponsSpeed)
{
    ASSERT_TRUE(CShotInfo::AddShot(nullptr, WEAPONTYPE_FLAMETHROWER, CVector(0, 0, 1), CVector(3, 4, 1)));
    const CShotInfo* puff = CShotInfo::GetShotInfo(0);
    EXPECT_NEAR(puff->velocity.x, 0.3f, 1e-6f);
    EXPECT_NEAR(puff->velocity.y, 0.4f, 1e-6f);
    EXPECT_EQ(puff->velocity.z, 0.0f);
    EXPECT_EQ(puff->radius, 3.0f);
    PuffFrame();
    EXPECT_NEAR(puff->position.x, 0.3f, 1e-6f);
}

// With spread 2.0 a puff aimed along a line 1 long is scattered across by up to 2 x 0.05 of it
// before it is made the weapon's speed, and up and down by the plain table value (up to 0.05),
// not by the spread: over a full table the widest puffs come near those bounds and none passes them.
TEST_F(FlamePuffTest, WithSpreadTwoAPuffScattersUpToATenthOfTheAimAcross)
{
    CWeaponInfo::GetWeaponInfo(WEAPONTYPE_FLAMETHROWER)->spread = 2.0f;
    float widest = 0.0f, highest = 0.0f;
    for (int32_t i = 0; i < CShotInfo::kNumShots; i++) {
        ASSERT_TRUE(CShotInfo::AddShot(nullptr, WEAPONTYPE_FLAMETHROWER, CVector(0, 0, 1), CVector(0, 1, 1)));
        const CVector& v = CShotInfo::GetShotInfo(i)->velocity;
        EXPECT_NEAR(v.Magnitude(), 0.5f, 1e-5f);
        // Before normalising the puff was (2 sx, 1 + 2 sy, sz), each s one of -0.05 .. 0.045.
        ASSERT_GT(v.y, 0.0f);
        const float across = std::fabs(v.x / v.y);
        const float up = std::fabs(v.z / v.y);
        EXPECT_LE(across, 0.1f / 0.9f + 1e-5f) << i;
        EXPECT_LE(up, 0.05f / 0.9f + 1e-5f) << i;
        widest = std::max(widest, across);
        highest = std::max(highest, up);
    }
    EXPECT_GT(widest, 0.06f);
    EXPECT_GT(highest, 0.03f);
}

TEST_F(FlamePuffTest, APuffOfReach3SetsAlightThePedsNearItsOwnerWithinTheRootOf3)
{
    CPed* owner = Walker(CVector(0, -3, 0), PEDTYPE_GANG1);
    CPed* inside = Walker(CVector(1.7f, 0, 1));
    CPed* outside = Walker(CVector(-1.75f, 0, 1));
    CPed* far = Walker(CVector(0, 1.0f, 1));  // in reach but not among the owner's nearby peds
    Near(owner, {nullptr, inside, outside});
    ASSERT_TRUE(CShotInfo::AddShot(owner, WEAPONTYPE_FLAMETHROWER, CVector(0, 0, 1), CVector(0, 1, 1)));
    CShotInfo::GetShotInfo(0)->velocity = CVector();
    PuffFrame();
    EXPECT_NE(inside->m_pFire, nullptr);
    EXPECT_EQ(inside->m_nGait, GAIT_SPRINT);
    EXPECT_EQ(outside->m_pFire, nullptr);
    EXPECT_EQ(far->m_pFire, nullptr);
}

TEST_F(FlamePuffTest, APuffTestsTheVehiclesOneFrameInFourByItsIndex)
{
    CCar* car = CarAt(CVector(0, 0, 0));
    // Two puffs on the car: record 0 and record 1 test on different frames.
    for (int i = 0; i < 2; i++) {
        ASSERT_TRUE(CShotInfo::AddShot(nullptr, WEAPONTYPE_FLAMETHROWER, CVector(0, 0, 1), CVector(0, 1, 1)));
        CShotInfo::GetShotInfo(i)->velocity = CVector();
        CShotInfo::GetShotInfo(i)->position = CVector(0, 0, 1);
    }
    CTimer::frameCounter = 0;  // the next frame is 1: (1 + 1) & 3 and (0 + 1) & 3 are not 0
    CTimer::timeInMilliseconds += 20;
    CTimer::frameCounter++;
    CShotInfo::GetShotInfo(0)->inUse = 0;  // only record 1 flies
    CShotInfo::Update();
    EXPECT_EQ(car->m_pFire, nullptr);
    PuffFrame();  // frame 2: (1 + 2) & 3
    EXPECT_EQ(car->m_pFire, nullptr);
    PuffFrame();  // frame 3: (1 + 3) & 3 is 0
    EXPECT_NE(car->m_pFire, nullptr);
}

TEST_F(FlamePuffTest, AFullTableDropsTheNewPuff)
{
    for (int i = 0; i < CShotInfo::kNumShots; i++)
        ASSERT_TRUE(CShotInfo::AddShot(nullptr, WEAPONTYPE_FLAMETHROWER, CVector(0, 0, 1), CVector(0, 1, 1)));
    EXPECT_FALSE(CShotInfo::AddShot(nullptr, WEAPONTYPE_FLAMETHROWER, CVector(0, 0, 1), CVector(0, 1, 1)));
}

}  // namespace
