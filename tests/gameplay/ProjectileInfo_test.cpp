// The projectiles in flight: a grenade's fuse, the Molotov that breaks only clear of its thrower,
// the rocket's smoke, contacts and fuse, the object left out of its own tests, objects and
// creators deleted elsewhere, the box test with and without removal, a full object pool, an
// unknown type. In the small world of CombatWorld on the null device (the floor block with its
// wall at x = -10); the tests play the physics step themselves, moving the objects and setting
// their collision flag.
#include <gtest/gtest.h>

#include <vector>

#include "core/Pools.h"
#include "gameplay/CombatWorld.h"
#include "gameplay/ProjectileInfo.h"
#include "gameplay/Weapon.h"
#include "gameplay/WeaponInfo.h"
#include "loading/AtomicModelInfo.h"
#include "support/ColModelFixture.h"
#include "support/TraceCapture.h"
#include "world/Object.h"

namespace {

using test::OnlyExplosion;

class ProjectileTest : public test::CombatWorld
{
protected:
    void SetUp() override
    {
        CombatWorld::SetUp();
        if (HasFatalFailure())
            return;
        CProjectileInfo::Initialise();
    }
    void TearDown() override
    {
        if (mWorldStarted)
            CProjectileInfo::Shutdown();
        CombatWorld::TearDown();
    }

    // The rocket's model as a solid box 0.4 across round its origin, so that its own object lies
    // on every stretch it flies.
    static void SolidRocketModel()
    {
        test::ColFileWriter::Model box;
        box.name = "rocket";
        box.boxMin = CVector(-0.2f, -0.2f, -0.2f);
        box.boxMax = CVector(0.2f, 0.2f, 0.2f);
        box.radius = 0.35f;
        box.boxes = {{box.boxMin, box.boxMax, 4, 0}};
        CAtomicModelInfo* model = CModelInfoStore::AddAtomicModel(CProjectile::kRocketModel);
        model->SetName("rocket");
        CColModel* read = test::ReadFixtureColModel(box);
        ASSERT_NE(read, nullptr);
        model->SetColModel(read, true);
    }

    static CProjectileInfo& Record(int32_t i) { return *CProjectileInfo::GetProjectileInfo(i); }
    static CProjectile* Object(int32_t i) { return CProjectileInfo::GetProjectileObject(i); }
    static int32_t LiveRecords()
    {
        int32_t live = 0;
        for (int32_t i = 0; i < CProjectileInfo::kNumProjectiles; i++)
            live += Record(i).inUse;
        return live;
    }
    // The physics step as the test plays it: the object moved to the point, its collision flag as
    // given.
    static void Step(CProjectile* object, const CVector& to, bool collided = false)
    {
        object->matrix.GetPosition() = to;
        object->flags.hadCollision = collided;
    }
    // A frame of the table `ms` later.
    static void Frame(uint32_t ms = 50)
    {
        NextFrame(ms);
        CProjectileInfo::Update();
    }
    static void ExpectAt(const CVector& a, const CVector& b)
    {
        EXPECT_NEAR(a.x, b.x, 1e-4f);
        EXPECT_NEAR(a.y, b.y, 1e-4f);
        EXPECT_NEAR(a.z, b.z, 1e-4f);
    }
};

// A grenade dropped with power 0 lies still, and neither a contact nor a blocked stretch sets it
// off: it goes off when its 2000 ms have passed, where it lies, blamed on its thrower.
TEST_F(ProjectileTest, AGrenadeOfPowerZeroLiesStillAndGoesOffAfterTwoSeconds)
{
    CPed* thrower = Ped({0, 0, 0});
    const CVector at(-9.5f, 0.0f, 1.0f);
    ASSERT_TRUE(CProjectileInfo::AddProjectile(thrower, WEAPONTYPE_GRENADE, at, 0.0f));
    CProjectile* grenade = Object(0);
    ASSERT_NE(grenade, nullptr);
    ExpectAt(grenade->moveSpeed, {});
    EXPECT_EQ(Record(0).endTime, 12000u);
    EXPECT_EQ(grenade->elasticity, 0.5f);
    EXPECT_EQ(grenade->collisionKind, 5);
    EXPECT_TRUE(grenade->physicalFlags.affectedByGravity);

    // Bounced off the wall and through it: still waiting.
    Step(grenade, {-10.5f, 0.0f, 1.0f}, true);
    for (uint32_t now = 10050; now <= 12000; now += 50) {
        Frame();
        ASSERT_EQ(LiveRecords(), 1) << now;
    }
    Frame(1);
    EXPECT_EQ(LiveRecords(), 0);
    EXPECT_EQ(Object(0), nullptr);
    const CExplosion* explosion = OnlyExplosion();
    ASSERT_NE(explosion, nullptr);
    EXPECT_EQ(explosion->type, EXPLOSION_GRENADE);
    EXPECT_EQ(explosion->creator, thrower);
    ExpectAt(explosion->position, {-10.5f, 0.0f, 1.0f});
}

// A Molotov breaks on a contact only once the place it was at the last update lies 2.0 squared
// or more from its thrower; one without a thrower breaks on its first contact; a blocked stretch
// counts as a contact; one that never gets clear breaks when its 2000 ms run out.
TEST_F(ProjectileTest, AMolotovBreaksOnContactOnlyClearOfItsThrower)
{
    CPed* thrower = Ped({0, 0, 0});
    struct Move
    {
        CVector to;
        bool collided;
        bool breaks;
    };
    const struct
    {
        const char* what;
        bool thrown;  // by the ped, else by nobody
        CVector from;
        std::vector<Move> moves;
    } cases[] = {
        {"a wall hit near the thrower, then beyond",
         true,
         {0.0f, 0.5f, 1.0f},                 // 1.25 squared from the thrower
         {{{0.0f, 0.5f, 1.0f}, true, false},  // hits at once: too near
          {{0.0f, 0.9f, 1.0f}, true, false},  // from 1.25 again
          {{0.0f, 1.3f, 1.0f}, false, false}, // from 1.81: no contact
          {{0.0f, 1.6f, 1.0f}, true, true}}}, // from 2.69: breaks
        {"exactly 2.0 squared away counts as clear", true, {1.0f, 0.0f, 1.0f}, {{{1.0f, 0.1f, 1.0f}, true, true}}},
        {"no thrower: the first contact", false, {0.0f, 0.5f, 1.0f}, {{{0.0f, 0.6f, 1.0f}, true, true}}},
        {"its stretch through the wall", true, {-11.0f, 0.0f, 1.0f}, {{{-9.0f, 0.0f, 1.0f}, false, true}}},
        {"a clear stretch", true, {-5.0f, 0.0f, 1.0f}, {{{-8.0f, 0.0f, 1.0f}, false, false}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CExplosion::Initialise();
        CPed* by = c.thrown ? thrower : nullptr;
        ASSERT_TRUE(CProjectileInfo::AddProjectile(by, WEAPONTYPE_MOLOTOV, c.from, 0.5f));
        CProjectile* molotov = Object(0);
        ASSERT_NE(molotov, nullptr);
        for (size_t m = 0; m < c.moves.size(); m++) {
            const Move& move = c.moves[m];
            Step(molotov, move.to, move.collided);
            Frame();
            ASSERT_EQ(LiveRecords(), move.breaks ? 0 : 1) << "move " << m;
            if (move.breaks) {
                const CExplosion* explosion = OnlyExplosion();
                ASSERT_NE(explosion, nullptr);
                EXPECT_EQ(explosion->type, EXPLOSION_MOLOTOV);
                EXPECT_EQ(explosion->creator, by);
                ExpectAt(explosion->position, move.to);
            } else {
                EXPECT_EQ(OnlyExplosion(), nullptr);
                ExpectAt(Record(0).lastPosition, move.to);
            }
        }
        CProjectileInfo::RemoveAllProjectiles();
    }

    // Kept near the thrower and bumping, it breaks when its time runs out.
    CExplosion::Initialise();
    CTimer::timeInMilliseconds = 20000;
    ASSERT_TRUE(CProjectileInfo::AddProjectile(thrower, WEAPONTYPE_MOLOTOV, {0.0f, 0.5f, 1.0f}, 0.5f));
    for (uint32_t now = 20050; now <= 22000; now += 50) {
        Step(Object(0), {0.0f, 0.5f, 1.0f}, true);
        Frame();
        ASSERT_EQ(LiveRecords(), 1) << now;
    }
    Frame(1);
    EXPECT_EQ(LiveRecords(), 0);
    ASSERT_NE(OnlyExplosion(), nullptr);
}

// A rocket in the open trails one smoke particle a frame and goes off after 1400 ms; one whose
// object collided, or whose stretch crosses the wall, goes off there. Its own solid object on
// every stretch does not stop it, and the world's ignored entity is none again afterwards.
TEST_F(ProjectileTest, ARocketTrailsSmokeAndGoesOffOnContactOrAfterItsTime)
{
    SolidRocketModel();
    // The player's rocket flies from the fire point along the view (the links' view: along +y).
    CPlayerPed* shooter = Player({0, -50, 0});
    ASSERT_TRUE(CProjectileInfo::AddProjectile(shooter, WEAPONTYPE_ROCKETLAUNCHER, {0.0f, 0.0f, 1.0f}, 0.0f));
    CProjectile* rocket = Object(0);
    ASSERT_NE(rocket, nullptr);
    rocket->flags.usesCollision = true;
    EXPECT_FALSE(rocket->physicalFlags.affectedByGravity);
    EXPECT_EQ(Record(0).endTime, 11400u);
    ExpectAt(rocket->moveSpeed, {0.0f, 1.25f, 0.0f});

    CVector at = rocket->matrix.GetPosition();
    for (int frame = 1; frame <= 28; frame++) {  // 10050 .. 11400
        at += rocket->moveSpeed * 2.5f;           // 50 ms
        Step(rocket, at);
        CParticle::RemoveAllOfType(16);
        Frame();
        ASSERT_EQ(LiveRecords(), 1) << frame;
        const std::vector<CParticle*> smoke = Live(16);
        ASSERT_EQ(smoke.size(), 1u) << frame;
        ExpectAt(smoke[0]->position, at);
        EXPECT_EQ(CWorld::sIgnoredEntity, nullptr);
    }
    Frame(1);
    EXPECT_EQ(LiveRecords(), 0);
    const CExplosion* explosion = OnlyExplosion();
    ASSERT_NE(explosion, nullptr);
    EXPECT_EQ(explosion->type, EXPLOSION_ROCKET);
    EXPECT_EQ(explosion->creator, shooter);

    const struct
    {
        const char* what;
        CVector from, to;
        bool collided;
        bool goesOff;
    } contacts[] = {
        {"collided", {0, 0, 1}, {0, 1, 1}, true, true},
        {"through the wall", {-9, 0, 1}, {-11, 0, 1}, false, true},
        {"into the floor", {0, 0, 1}, {0, 0, -1}, false, true},
        {"in the open", {0, 0, 1}, {0, 3, 1}, false, false},
    };
    for (const auto& c : contacts) {
        SCOPED_TRACE(c.what);
        CExplosion::Initialise();
        ASSERT_TRUE(CProjectileInfo::AddProjectile(shooter, WEAPONTYPE_ROCKETLAUNCHER, c.from, 0.0f));
        CProjectile* fired = Object(0);
        fired->flags.usesCollision = true;
        Step(fired, c.to, c.collided);
        Frame();
        EXPECT_EQ(LiveRecords(), c.goesOff ? 0 : 1);
        EXPECT_EQ(CWorld::sIgnoredEntity, nullptr);
        const CExplosion* blast = OnlyExplosion();
        ASSERT_EQ(blast != nullptr, c.goesOff);
        if (blast)
            ExpectAt(blast->position, c.to);
        CProjectileInfo::RemoveAllProjectiles();
    }
}

// An object deleted by someone else frees its record at the next update, without an explosion;
// a thrower deleted meanwhile is forgotten, and the blast it would have caused is blamed on no one.
TEST_F(ProjectileTest, ObjectsAndCreatorsDeletedElsewhereAreForgotten)
{
    CPed* thrower = Ped({0, 0, 0});
    ASSERT_TRUE(CProjectileInfo::AddProjectile(thrower, WEAPONTYPE_GRENADE, {5.0f, 0.0f, 1.0f}, 0.0f));
    ASSERT_TRUE(CProjectileInfo::AddProjectile(thrower, WEAPONTYPE_GRENADE, {6.0f, 0.0f, 1.0f}, 0.0f));
    Remove(Object(0));  // an area clear, say
    EXPECT_EQ(Object(0), nullptr);
    EXPECT_EQ(Record(0).inUse, 1);
    Frame();
    EXPECT_EQ(Record(0).inUse, 0);
    EXPECT_EQ(Record(0).creator, nullptr);
    EXPECT_EQ(Record(1).inUse, 1);
    EXPECT_EQ(OnlyExplosion(), nullptr);

    Remove(thrower);
    EXPECT_EQ(Record(1).creator, nullptr);
    Frame(2000);
    EXPECT_EQ(LiveRecords(), 0);
    const CExplosion* explosion = OnlyExplosion();
    ASSERT_NE(explosion, nullptr);
    EXPECT_EQ(explosion->creator, nullptr);

    // The pool's clean-up of an object slot that holds a projectile frees its record.
    ASSERT_TRUE(CProjectileInfo::AddProjectile(nullptr, WEAPONTYPE_MOLOTOV, {5.0f, 0.0f, 1.0f}, 0.5f));
    CObject* other = new CObject();
    EXPECT_FALSE(CProjectileInfo::RemoveIfThisIsAProjectile(other));
    EXPECT_FALSE(CProjectileInfo::RemoveIfThisIsAProjectile(nullptr));
    delete other;
    EXPECT_TRUE(CProjectileInfo::RemoveIfThisIsAProjectile(Object(0)));
    EXPECT_EQ(LiveRecords(), 0);
    EXPECT_EQ(Object(0), nullptr);
}

// The box test finds the live projectiles in it whichever way round its corners come, the bounds
// included; with removal it deletes them without an explosion and leaves the others.
TEST_F(ProjectileTest, TheBoxTestFindsAndRemovesWithoutExplosions)
{
    ASSERT_TRUE(CProjectileInfo::AddProjectile(nullptr, WEAPONTYPE_ROCKETLAUNCHER, {1.0f, 1.0f, 1.0f}, 0.0f));
    ASSERT_TRUE(CProjectileInfo::AddProjectile(nullptr, WEAPONTYPE_MOLOTOV, {3.0f, 1.0f, 1.0f}, 0.5f));
    ASSERT_TRUE(CProjectileInfo::AddProjectile(nullptr, WEAPONTYPE_GRENADE, {8.0f, 8.0f, 1.0f}, 0.0f));
    const struct
    {
        float x1, x2, y1, y2, z1, z2;
        bool found;
    } boxes[] = {
        {0, 2, 0, 2, 0, 2, true},    {2, 0, 2, 0, 2, 0, true},  // either order
        {1, 3, 1, 1, 1, 1, true},    {1.01f, 2.99f, 0, 2, 0, 2, false},
        {7, 9, 9, 7, 0.5f, 1, true}, {-5, -1, -5, -1, -5, -1, false},
    };
    for (const auto& box : boxes)
        EXPECT_EQ(CProjectileInfo::IsProjectileInRange(box.x1, box.x2, box.y1, box.y2, box.z1, box.z2, false),
                  box.found)
            << box.x1 << " " << box.x2 << " " << box.y1 << " " << box.y2;
    EXPECT_EQ(LiveRecords(), 3);

    const int32_t objects = CPools::GetObjectPool()->GetNoOfUsedSpaces();
    EXPECT_TRUE(CProjectileInfo::IsProjectileInRange(4, 0, 0, 2, 0, 2, true));
    EXPECT_EQ(LiveRecords(), 1);
    EXPECT_EQ(Record(2).inUse, 1);
    EXPECT_EQ(CPools::GetObjectPool()->GetNoOfUsedSpaces(), objects - 2);
    EXPECT_FALSE(CProjectileInfo::IsProjectileInRange(4, 0, 0, 2, 0, 2, true));
    Frame();
    EXPECT_EQ(OnlyExplosion(), nullptr);
}

// With room for two objects in the pool, the third projectile is refused and takes no record;
// an unknown type is reported and makes nothing; the table's start and end are traced.
TEST_F(ProjectileTest, AFullObjectPoolAndAnUnknownTypeMakeNothing)
{
    test::TraceCapture traces;
    auto* pool = CPools::GetObjectPool();
    std::vector<CObject*> filling;
    while (pool->GetSize() - pool->GetNoOfUsedSpaces() > 2)
        filling.push_back(new CObject());
    EXPECT_TRUE(CProjectileInfo::AddProjectile(nullptr, WEAPONTYPE_GRENADE, {1, 0, 1}, 0.0f));
    EXPECT_TRUE(CProjectileInfo::AddProjectile(nullptr, WEAPONTYPE_GRENADE, {2, 0, 1}, 0.0f));
    EXPECT_FALSE(CProjectileInfo::AddProjectile(nullptr, WEAPONTYPE_GRENADE, {3, 0, 1}, 0.0f));
    EXPECT_EQ(LiveRecords(), 2);
    EXPECT_EQ(Record(2).inUse, 0);
    for (CObject* object : filling)
        delete object;

    EXPECT_FALSE(CProjectileInfo::AddProjectile(nullptr, WEAPONTYPE_UZI, {4, 0, 1}, 0.0f));
    ASSERT_EQ(traces.Errors().size(), 1u);
    EXPECT_EQ(traces.Errors()[0], "Undefined projectile type, AddProjectile, ProjectileInfo");
    EXPECT_EQ(LiveRecords(), 2);

    CProjectileInfo::RemoveAllProjectiles();
    traces.Clear();
    CProjectileInfo::Shutdown();
    CProjectileInfo::Initialise();
    EXPECT_EQ(traces.Traces(), (std::vector<std::string>{"Shutting down CProjectileInfo...\n",
                                                         "CProjectileInfo shut down\n",
                                                         "Initialising CProjectileInfo...\n",
                                                         "CProjectileInfo ready\n"}));
}

}  // namespace
