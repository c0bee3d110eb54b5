// The separation step: the shift out of the overlaps of one entity with each kind of other, the
// factors of the two separation passes, the entities that pass through each other, and what the
// step leaves behind.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "world/PhysicalEntity.h"
#include "world/PhysicsFixture.h"

namespace {

using test::Contact;
using test::ScriptedBoat;
using test::ScriptedCar;
using test::ScriptedObject;
using test::ScriptedPed;

constexpr int32_t kBall = 810;      // sphere of radius 2
constexpr int32_t kLamp = 811;      // a lamp post: box (-0.5, -0.5, 0)-(0.5, 0.5, 6)
constexpr int32_t kCrate = 812;     // box (-1, -1, -1)-(1, 1, 1)
constexpr int32_t kFloorModel = 813;  // box (-20, -20, -1)-(20, 20, 0)

// A car built on a model without a collision model, so that building it leaves the ball's shape
// as it is (a car grows its model's bounds to hold its suspension lines), driven with full
// physics; the tests then give it the ball.
constexpr int32_t kNoCollisionModel = 899;
template <class T> T* BareCar(uint8_t creationType)
{
    T* car = new T(kNoCollisionModel, creationType);
    car->status = STATUS_PHYSICS;
    return car;
}

class SeparationTest : public test::PhysicsWorld
{
protected:
    void SetUp() override
    {
        PhysicsWorld::SetUp();
        DeclareSphereModel(kBall, 2.0f);
        DeclareBoxModel(kLamp, CVector(-0.5f, -0.5f, 0), CVector(0.5f, 0.5f, 6));
        DeclareBoxModel(kCrate, CVector(-1, -1, -1), CVector(1, 1, 1));
        DeclareBoxModel(kFloorModel, CVector(-20, -20, -1), CVector(20, 20, 0));
        CWorld::sSeparationPhase = false;
    }

    void TearDown() override
    {
        CWorld::Init();
        PhysicsWorld::TearDown();
    }

    static void ExpectNear(const CVector& got, const CVector& want)
    {
        EXPECT_NEAR(got.x, want.x, 1e-5f);
        EXPECT_NEAR(got.y, want.y, 1e-5f);
        EXPECT_NEAR(got.z, want.z, 1e-5f);
    }
};

TEST_F(SeparationTest, TheShiftSharesEveryPointsDepthAndAddsTheDeepestByKindAndPass)
{
    const CVector n(1, 0, 0);
    const CVector up(0, 0, 1);
    const CVector between = CVector(2, 1, 0) * (1.0f / std::sqrt(5.0f));  // from B's centre to A's
    struct Case
    {
        const char* name;
        bool cars;
        bool finalPass;
        std::vector<CCollisionPoint> points;
        CVector shift;
    };
    const Case cases[] = {
        // Two vehicles 0.1 deep along a level normal: the point's share and half the depth along
        // the line between their centres.
        {"vehicles, first pass", true, false, {Contact(n, 0.1f)}, n * 0.12f + between * 0.05f},
        {"vehicles, final pass", true, true, {Contact(n, 0.1f)}, n * 0.15f + between * 0.05f},
        {"objects, first pass", false, false, {Contact(n, 0.1f)}, n * (0.12f + 0.02f)},
        {"objects, final pass", false, true, {Contact(n, 0.1f)}, n * (0.15f + 0.04f)},
        // Each point's share is divided by their number; the deepest is taken once more.
        {"objects, two points", false, false, {Contact(n, 0.1f), Contact(up, 0.3f)},
         (n * 0.1f + up * 0.3f) * 0.6f + up * 0.06f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPhysicalEntity* a;
        CPhysicalEntity* b;
        if (c.cars) {
            a = Add(BareCar<ScriptedCar>(VEHICLE_CREATION_MISSION), kBall, CVector(0, 0, 0));
            b = Add(BareCar<ScriptedCar>(VEHICLE_CREATION_MISSION), kBall, CVector(-2, -1, 0));
        } else {
            a = Add(new ScriptedObject(), kBall, CVector(0, 0, 0));
            b = Add(new ScriptedObject(), kBall, CVector(-2, -1, 0));
        }
        Script(a, b, c.points);
        CWorld::sSeparationPhase = c.finalPass;
        a->flags.wasStuck = true;
        a->StepSeparation();
        ExpectNear(a->matrix.position, c.shift);
        EXPECT_EQ(b->matrix.position, CVector(-2, -1, 0));
        // Listed in four sectors, handled once by the separation and once by the test of the new place.
        EXPECT_EQ(CallsOf(a, b), 2);
        EXPECT_TRUE(a->flags.collisionsResolved);
        EXPECT_FALSE(a->flags.wasStuck);
        EXPECT_NEAR(a->movedDistance, c.shift.Magnitude(), 1e-5f);
        EXPECT_EQ(a->separating, 0);
        for (CPhysicalEntity* e : {a, b}) {
            CWorld::RemoveEntity(e);
            delete e;
        }
    }
}

TEST_F(SeparationTest, AVehiclePushedFromAboveIsKeptFromBeingDrivenIntoTheGround)
{
    // B lies above A: the line between them points down, and is raised to the lower of A's right
    // and forward z (A tilted, its right axis dipping to z -0.2), but never above 0.
    ScriptedCar* a = Add(BareCar<ScriptedCar>(VEHICLE_CREATION_MISSION), kBall, CVector(0, 0, 0));
    a->matrix.right = CVector(0.9797959f, 0, -0.2f);
    a->matrix.up = CVector(0.2f, 0, 0.9797959f);
    ScriptedCar* b = Add(BareCar<ScriptedCar>(VEHICLE_CREATION_MISSION), kBall, CVector(0, -1, 1));
    Script(a, b, {Contact(CVector(0, 0, -1), 0.2f)});
    a->StepSeparation();
    // (0, 1, -1) / sqrt 2 with its z raised to -0.2, times half the depth.
    const CVector expected = CVector(0, 0, -1) * (0.2f * 1.2f) + CVector(0, 0.70710677f, -0.2f) * 0.1f;
    ExpectNear(a->matrix.position, expected);
}

TEST_F(SeparationTest, APedIsPushedOffABoatSidewaysAndABoatMovesThePedInstead)
{
    struct Case
    {
        const char* name;
        CVector normal;
        CVector pedShift;
    };
    const float depth = 0.1f;
    const Case cases[] = {
        // c = 0.8: the level part of the normal, steepened by 1 / (1 - c).
        {"sloped normal", CVector(0.6f, 0, 0.8f), CVector(0.6f, 0, 0.8f) * (depth * 1.2f) + CVector(1, 0, 0) * (depth / 0.2f)},
        // No level part: no push along any made-up direction, only the points' share.
        {"upright normal", CVector(0, 0, 1), CVector(0, 0, 1) * (depth * 1.2f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedPed* ped = Add(new ScriptedPed(4), kBall, CVector(0, 0, 0));
        ScriptedBoat* boat = Add(new ScriptedBoat(kBall, VEHICLE_CREATION_MISSION), kBall, CVector(-1, 0, 0));
        Script(ped, boat, {Contact(c.normal, depth)});
        ped->StepSeparation();
        ExpectNear(ped->matrix.position, c.pedShift);
        EXPECT_EQ(boat->matrix.position, CVector(-1, 0, 0));
        // Once more after the shift, for the ped's contacts, and by the test of the new place.
        EXPECT_EQ(CallsOf(ped, boat), 3);
        for (CPhysicalEntity* e : std::initializer_list<CPhysicalEntity*>{ped, boat}) {
            CWorld::RemoveEntity(e);
            delete e;
        }
    }

    // The boat's own step moves the ped away from it, level, and keeps its own share.
    ScriptedBoat* boat = Add(new ScriptedBoat(kBall, VEHICLE_CREATION_MISSION), kBall, CVector(-1, 0, 0));
    ScriptedPed* ped = Add(new ScriptedPed(4), kBall, CVector(0, 0, 0));
    Script(boat, ped, {Contact(CVector(-0.6f, 0, 0.8f), depth)});
    boat->StepSeparation();
    ExpectNear(ped->matrix.position, CVector(1, 0, 0) * (depth / 0.2f));
    ExpectNear(boat->matrix.position, CVector(-1, 0, 0) + CVector(-0.6f, 0, 0.8f) * (depth * 1.2f));
}

TEST_F(SeparationTest, PairsThatPassThroughEachOtherAreNeitherTestedNorPushed)
{
    CWellKnownModels::MatchName("lamppost1", kLamp);
    ScriptedCar* car = Add(BareCar<ScriptedCar>(VEHICLE_CREATION_MISSION), kBall, CVector(0, 0, 0));
    ScriptedObject* lamp = Add(new ScriptedObject(), kLamp, CVector(1, 0, 0));
    Script(car, lamp, {Contact(CVector(-1, 0, 0), 0.1f)});

    // Knocked over (up z 0.5) a lamp post lets the car through; standing (up z 0.9) it does not.
    lamp->matrix.up = CVector(0.8660254f, 0, 0.5f);
    car->StepSeparation();
    EXPECT_EQ(car->matrix.position, CVector(0, 0, 0));
    EXPECT_EQ(CallsOf(car, lamp), 0);
    lamp->matrix.up = CVector(0.43588989f, 0, 0.9f);
    car->StepSeparation();
    EXPECT_EQ(CallsOf(car, lamp), 2);  // the separation, then the test of the new place
    EXPECT_LT(car->matrix.position.x, 0.0f);

    // A ped and the entity that knocked it down pass through each other, either way round.
    ScriptedPed* ped = Add(new ScriptedPed(4), kBall, CVector(20, 20, 0));
    ScriptedCar* other = Add(BareCar<ScriptedCar>(VEHICLE_CREATION_MISSION), kBall, CVector(21, 20, 0));
    Script(ped, other, {Contact(CVector(-1, 0, 0), 0.1f)});
    Script(other, ped, {Contact(CVector(1, 0, 0), 0.1f)});
    ped->m_pCollapseEntity = other;
    ped->StepSeparation();
    other->StepSeparation();
    EXPECT_EQ(ped->matrix.position, CVector(20, 20, 0));
    EXPECT_EQ(other->matrix.position, CVector(21, 20, 0));
    EXPECT_EQ(CallsOf(ped, other) + CallsOf(other, ped), 0);
}

TEST_F(SeparationTest, ALooseObjectUnderAVehicleIgnoresItAndARestingOneForgetsIt)
{
    ScriptedCar* car = Add(BareCar<ScriptedCar>(VEHICLE_CREATION_MISSION), kBall, CVector(0, 0, 3));
    // The crate's corner (2, 2, 2) from its own position lies at z 2.5, below the car at z 3.
    ScriptedObject* crate = Add(new ScriptedObject(), kCrate, CVector(0, 0, 0.5f));
    crate->creationKind = OBJECT_KIND_TEMPORARY;
    Script(crate, car, {Contact(CVector(0, 0, -1), 0.1f)});
    crate->StepSeparation();
    EXPECT_EQ(CallsOf(crate, car), 0);
    EXPECT_EQ(crate->ignoredEntity, car);
    EXPECT_EQ(crate->matrix.position, CVector(0, 0, 0.5f));

    // The same crate at rest: it forgets the car and is pushed out of it.
    crate->creationKind = OBJECT_KIND_MAP;
    crate->flags.isStatic = true;
    crate->StepSeparation();
    EXPECT_EQ(crate->ignoredEntity, nullptr);
    EXPECT_EQ(CallsOf(crate, car), 2);
    EXPECT_LT(crate->matrix.position.z, 0.5f);
}

TEST_F(SeparationTest, AnEntityTouchingSomethingStaticIsPushedOnlyByStaticThings)
{
    ScriptedObject* box = Add(new ScriptedObject(), kBall, CVector(0, 0, 0));
    ScriptedObject* moving = Add(new ScriptedObject(), kBall, CVector(1, 0, 0));
    CBuilding* floor = Add(new CBuilding(), kFloorModel, CVector(0, 0, -1));
    Script(box, moving, {Contact(CVector(-1, 0, 0), 0.1f)});
    Script(box, floor, {Contact(CVector(0, 0, 1), 0.1f)});
    box->flags.touchingStatic = true;
    box->StepSeparation();
    // The separation passes the moving object by; the test of the new place asks both.
    EXPECT_EQ(CallsOf(box, moving), 1);
    EXPECT_EQ(CallsOf(box, floor), 2);
    ExpectNear(box->matrix.position, CVector(0, 0, 0.1f * (1.2f + 0.2f)));
}

TEST_F(SeparationTest, ASimpleStatusEntityIsOnlyRelinkedAndCountsAsResolved)
{
    ScriptedCar* car = Add(BareCar<ScriptedCar>(VEHICLE_CREATION_TRAFFIC), kBall, CVector(0, 0, 0));
    ScriptedCar* other = Add(BareCar<ScriptedCar>(VEHICLE_CREATION_TRAFFIC), kBall, CVector(1, 0, 0));
    Script(car, other, {Contact(CVector(-1, 0, 0), 0.5f)});
    car->status = 2;
    car->flags.wasStuck = true;
    car->moveSpeed = CVector(100, 0, 0);
    car->matrix.position = CVector(60, 20, 0);  // moved by its own logic; the links follow
    car->StepSeparation();
    EXPECT_EQ(car->matrix.position, CVector(60, 20, 0));
    EXPECT_TRUE(car->flags.collisionsResolved);
    EXPECT_FALSE(car->flags.wasStuck);
    EXPECT_EQ(CallsOf(car, other), 0);
    EXPECT_EQ(car->entryInfo.first->sector, CWorld::GetSector(51, 50));
}

TEST_F(SeparationTest, ASeparationThatPushesIntoSomethingElseIsUndone)
{
    ScriptedObject* a = Add(new ScriptedObject(), kBall, CVector(0, 0, 0));
    ScriptedObject* b = Add(new ScriptedObject(), kBall, CVector(-1, 0, 0));
    CBuilding* wall = Add(new CBuilding(), kFloorModel, CVector(0, 0, -1));
    a->mass = 1.0f;
    a->turnMass = 1.0f;
    a->matrix.SetRotate(0.2f, 0.1f, -0.4f);
    Script(a, b, {Contact(CVector(1, 0, 0), 0.1f)});
    // Out of B the shift takes A to (0.14, 0, 0), where it meets the wall.
    const CMatrix start(a->matrix);
    a->matrix.position = CVector(0.14f, 0, 0);
    Script(a, wall, {Contact(CVector(-1, 0, 0), 0.05f, CVector(0.5f, 0, 0))});
    a->matrix.position = start.position;
    a->flags.wasStuck = true;
    a->StepSeparation();
    EXPECT_EQ(std::memcmp(&a->matrix.right, &start.right, 4 * (sizeof(CVector) + 4)), 0);
    EXPECT_TRUE(a->flags.wasStuck);
    EXPECT_FALSE(a->flags.collisionsResolved);
    EXPECT_EQ(CallsOf(a, wall), 2);  // no contact for the separation, one at the new place
    EXPECT_EQ(a->movedDistance, 0.0f);
}

}  // namespace
