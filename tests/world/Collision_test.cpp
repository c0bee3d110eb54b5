// The collision step: how many probes each kind takes along a step, what a hit leaves behind, the
// scan's pass-through rules and responses against a floor, resting objects, street furniture and
// simple traffic, the impulses between entities case by case, friction, contact records, and what
// the step hands to peds, objects and the glass.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "peds/PlayerPed.h"
#include "render/ParticleEmitter.h"
#include "vehicles/VehicleAI.h"
#include "world/PhysicalEntity.h"
#include "world/PhysicsFixture.h"
#include "world/Treadable.h"

namespace {

using test::Contact;
using test::ScriptedBoat;
using test::ScriptedCar;
using test::ScriptedObject;
using test::ScriptedPed;

constexpr int32_t kBall = 820;       // sphere of radius 1 (one sphere in its collision model)
constexpr int32_t kFloor = 821;      // a level floor of two triangles, 20 from the origin each way
constexpr int32_t kBigBall = 822;    // sphere of radius 4
constexpr int32_t kLamp = 823;       // box (-0.5, -0.5, 0)-(0.5, 0.5, 6)
constexpr int32_t kManyBalls = 824;  // forty small spheres side by side
constexpr int32_t kKnocker = 124;    // the vehicle that knocks down the peds it touches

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

// A ped whose first collision test lifts it 1 higher onto the ground it found, as the ped's own
// test stands a ped on a step; it keeps no data, to fit the ped pool's slots.
int gSteppingPedTests = 0;
class SteppingPed : public CPed
{
public:
    using CPed::CPed;
    int32_t CollideWithEntity(CEntity*, CCollisionPoint*) override
    {
        if (gSteppingPedTests++ == 0) {
            matrix.position.z += 1.0f;
            m_aPedFlags[0] |= 0x01;  // standing
        }
        return 0;
    }
};
static_assert(sizeof(SteppingPed) == sizeof(CPed));

class CollisionTest : public test::PhysicsWorld
{
protected:
    void SetUp() override
    {
        PhysicsWorld::SetUp();
        DeclareSphereModel(kBall, 1.0f);
        DeclareFloorModel(kFloor, 20.0f);
        DeclareSphereModel(kBigBall, 4.0f);
        DeclareSphereModel(kKnocker, 1.0f);
        DeclareBoxModel(kLamp, CVector(-0.5f, -0.5f, 0), CVector(0.5f, 0.5f, 6));
        CColModel* many = DeclareBoxModel(kManyBalls, CVector(-20, -1, -1), CVector(20, 1, 1));
        many->spheres = new CCollisionSphere[40];
        for (int i = 0; i < 40; i++)
            many->spheres[i].Set(0.5f, CVector(-19.5f + i, 0, 0), 0, static_cast<uint8_t>(i));
        many->numSpheres = 40;
        CWorld::sCollisionPhase = false;
    }

    // Mass, turn mass and elasticity of a plain test body.
    template <class T> static T* Body(T* entity, float mass, float elasticity = 0.0f)
    {
        entity->mass = mass;
        entity->turnMass = mass;
        entity->elasticity = elasticity;
        return entity;
    }

    static void ExpectNear(const CVector& got, const CVector& want, float tolerance = 1e-5f)
    {
        EXPECT_NEAR(got.x, want.x, tolerance);
        EXPECT_NEAR(got.y, want.y, tolerance);
        EXPECT_NEAR(got.z, want.z, tolerance);
    }

    static bool SameMatrix(const CMatrix& a, const CMatrix& b)
    {
        return std::memcmp(&a.right, &b.right, sizeof(CVector)) == 0 &&
               std::memcmp(&a.forward, &b.forward, sizeof(CVector)) == 0 &&
               std::memcmp(&a.up, &b.up, sizeof(CVector)) == 0 &&
               std::memcmp(&a.position, &b.position, sizeof(CVector)) == 0;
    }
};

// ---- probes along a step ---------------------------------------------------------------------------

TEST_F(CollisionTest, EachKindTakesItsNumberOfProbesAlongAStep)
{
    struct Case
    {
        const char* name;
        CPhysicalEntity* entity;
        float speed;  // along x, per step
        uint8_t probes;
    };
    std::vector<CPhysicalEntity*> owned;
    const auto keep = [&](CPhysicalEntity* entity) {
        entity->AssignModelOnly(kBall);
        owned.push_back(entity);
        return entity;
    };
    CPhysicalEntity* ped = keep(new CPed(4));
    CPhysicalEntity* player = keep(new CPlayerPed());
    CPhysicalEntity* playerCar = keep(BareCar<CCar>(VEHICLE_CREATION_MISSION));
    playerCar->status = 0;
    CPhysicalEntity* car = keep(BareCar<CCar>(VEHICLE_CREATION_MISSION));
    car->status = 3;
    const auto objectOfKind = [&](uint8_t kind) {
        CObject* object = new CObject();
        object->collisionKind = kind;
        return keep(object);
    };
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {"ped at 0.19", ped, 0.19f, 1},
        {"ped at 0.2", ped, 0.2f, 1},   // ceil(0.667)
        {"ped at 0.31", ped, 0.31f, 2},  // ceil(1.033)
        {"player standing", player, 0.0f, 2},
        {"player at 0.5", player, 0.5f, 3},
        {"player, speed not finite", player, nan, 2},
        {"vehicle at 0.35", car, 0.35f, 1},
        {"vehicle at 0.5 in status 3", car, 0.5f, 2},  // ceil(1.25)
        {"vehicle at 0.5 in status 0", playerCar, 0.5f, 3},  // ceil(2.5)
        {"vehicle at 0.7 in status 3", car, 0.7f, 3},        // ceil(2.33)
        {"vehicle at 1000", car, 1000.0f, 255},
        {"vehicle, speed infinite", car, inf, 1},
        {"object of kind 0 at 0.29", objectOfKind(0), 0.29f, 1},
        {"object of kind 0 at 0.35", objectOfKind(0), 0.35f, 2},
        {"object of kind 5 at 0.09", objectOfKind(5), 0.09f, 1},
        {"object of kind 5 at 0.1", objectOfKind(5), 0.1f, 2},  // ceil(1.11)
        {"object of kind 2 at 0.2", objectOfKind(2), 0.2f, 2},  // ceil(1.33)
        {"object of kind 4 at 0.14", objectOfKind(4), 0.14f, 1},
        {"object of kind 4 at 0.2", objectOfKind(4), 0.2f, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.entity->moveSpeed = CVector(c.speed, 0, 0);
        EXPECT_EQ(c.entity->CountCollisionSubSteps(), c.probes);
    }

    // A spinning object of kind 1 is counted by the speed of its bounding sphere's poles: a turn of
    // 0.1 at radius 1 moves them 0.1 a step (too little), 0.5 moves them 0.5: ceil(1.67).
    CPhysicalEntity* wheel = objectOfKind(1);
    wheel->turnSpeed = CVector(0.1f, 0, 0);
    EXPECT_EQ(wheel->CountCollisionSubSteps(), 1);
    wheel->queuedTurn = CVector(0.4f, 0, 0);
    EXPECT_EQ(wheel->CountCollisionSubSteps(), 2);
    CPhysicalEntity* plain = objectOfKind(0);
    plain->turnSpeed = CVector(0.5f, 0, 0);
    EXPECT_EQ(plain->CountCollisionSubSteps(), 1);

    // The time step counts: at step 2 a ped at 0.1 a step goes 0.2.
    CTimer::timeStep = 2.0f;
    ped->moveSpeed = CVector(0.155f, 0, 0);
    EXPECT_EQ(ped->CountCollisionSubSteps(), 2);
    for (CPhysicalEntity* entity : owned)
        delete entity;
}

TEST_F(CollisionTest, EveryProbeAndTheFinalTestAskTheNeighbours)
{
    ScriptedCar* car = Add(BareCar<ScriptedCar>(VEHICLE_CREATION_MISSION), kBall, CVector(0, 0, 0));
    CObject* big = Add(new CObject(), kBigBall, CVector(0, 1, 0));
    car->status = 3;
    car->moveSpeed = CVector(0.7f, 0, 0);  // three probes: at 1/3, 2/3 and the whole step
    car->StepCollisions();
    EXPECT_EQ(CallsOf(car, big), 3);
    EXPECT_TRUE(car->flags.collisionsResolved);
    ExpectNear(car->matrix.position, CVector(0.7f, 0, 0));
    EXPECT_NEAR(car->movedDistance, 0.7f, 1e-6f);

    // At rest, nothing is asked at all, but the step counts as done.
    car->moveSpeed = CVector();
    car->StepCollisions();
    EXPECT_EQ(CallsOf(car, big), 3);
    EXPECT_TRUE(car->flags.collisionsResolved);
    // The player's vehicle is always tested, and told so.
    car->status = 0;
    car->m_bCollisionProcessed = false;
    car->StepCollisions();
    EXPECT_EQ(CallsOf(car, big), 4);
    EXPECT_TRUE(car->m_bCollisionProcessed);
}

TEST_F(CollisionTest, AHitInAProbeLeavesTheStartMatrixExactlyWithTheNewSpeeds)
{
    CBuilding* wall = Add(new CBuilding(), kFloor, CVector(0, 0, 0));
    ScriptedCar* car = Add(Body(BareCar<ScriptedCar>(VEHICLE_CREATION_MISSION), 10.0f), kBall, CVector(0, 0, 1));
    car->status = 3;
    car->matrix.SetRotate(0.1f, 0.2f, 0.3f);
    car->matrix.position = CVector(0.25f, -0.5f, 1.0f);
    car->moveSpeed = CVector(0, 0, -0.5f);  // two probes
    car->turnSpeed = CVector(0.01f, 0, 0.02f);
    const CMatrix start(car->matrix);
    // The first probe, half a step on, meets the floor.
    car->matrix.position += car->moveSpeed * 0.5f;
    Script(car, wall, {Contact(CVector(0, 0, 1), 0.05f, car->matrix.position - CVector(0, 0, 1))});
    car->matrix = start;
    car->flags.collisionsResolved = false;

    car->StepCollisions();
    EXPECT_TRUE(SameMatrix(car->matrix, start));
    EXPECT_FALSE(car->flags.collisionsResolved);
    EXPECT_GT(car->moveSpeed.z, -0.5f);  // the impact took speed out of the fall
    EXPECT_EQ(CallsOf(car, wall), 1);
    EXPECT_EQ(CTimer::timeStep, 1.0f);
    EXPECT_GT(car->maxImpulse, 0.0f);
}

TEST_F(CollisionTest, ABallDroppedOnTheFloorBouncesAndStaysWhereItWas)
{
    CBuilding* floor = Add(new CBuilding(), kFloor, CVector(0, 0, 0));
    CObject* ball = Add(Body(new CObject(), 2.0f, 0.5f), kBall, CVector(3, 4, 1.05f));
    ball->moveSpeed = CVector(0, 0, -0.2f);  // one probe; at its end the ball is 0.15 in the floor
    ball->StepCollisions();
    EXPECT_EQ(ball->matrix.position, CVector(3, 4, 1.05f));
    EXPECT_FALSE(ball->flags.collisionsResolved);
    // 1.5 x the speed into the floor comes back: 0.1 upwards.
    EXPECT_NEAR(ball->moveSpeed.z, 0.1f, 1e-5f);
    EXPECT_NEAR(ball->maxImpulse, 0.6f, 1e-5f);
    EXPECT_EQ(ball->maxImpulseEntity, floor);
    EXPECT_TRUE(ball->flags.hadCollision);
    EXPECT_TRUE(ball->flags.touchingStatic);
    ExpectNear(ball->maxImpulseNormal, CVector(0, 0, 1));

    // Going up, the ball leaves the floor in one step.
    ball->StepCollisions();
    EXPECT_TRUE(ball->flags.collisionsResolved);
    EXPECT_NEAR(ball->matrix.position.z, 1.15f, 1e-5f);
}

TEST_F(CollisionTest, TheStaticCaseAveragesThePushesOfItsPoints)
{
    CBuilding* floor = Add(new CBuilding(), kFloor, CVector(0, 0, 0));
    ScriptedObject* box = Add(Body(new ScriptedObject(), 1.0f, 0.0f), kBall, CVector(0, 0, 1));
    box->moveSpeed = CVector(0, 0, -1.0f);
    const CVector below = box->matrix.position - CVector(0, 0, 1);
    // Two points with the speed into the floor; each alone would stop the fall.
    Script(box, floor, {Contact(CVector(0, 0, 1), 0.1f, below), Contact(CVector(0, 0, 1), 0.1f, below)}, true);
    box->StepCollisions();
    EXPECT_NEAR(box->moveSpeed.z, 0.0f, 1e-6f);  // the mean of the two, not their sum
    EXPECT_NEAR(box->maxImpulse, 1.0f, 1e-6f);
}

TEST_F(CollisionTest, TheModelTestHandsOverNoMorePointsThanTheArrayHolds)
{
    CBuilding* floor = Add(new CBuilding(), kFloor, CVector(0, 0, 0));
    CObject* row = Add(new CObject(), kManyBalls, CVector(0, 0, 0.25f));  // forty spheres in the floor
    CCollisionPoint points[CPhysicalEntity::kCollisionPointCapacity + 1];
    points[CPhysicalEntity::kCollisionPointCapacity].depth = -7.0f;
    EXPECT_EQ(row->CollideWithEntity(floor, points), CPhysicalEntity::kCollisionPointCapacity);
    EXPECT_EQ(points[CPhysicalEntity::kCollisionPointCapacity].depth, -7.0f);
    EXPECT_TRUE(row->flags.touchingStatic);
}

TEST_F(CollisionTest, APedThatStepsUpDuringAProbeKeepsItsNewHeight)
{
    for (bool wasStanding : {false, true}) {
        SCOPED_TRACE(wasStanding);
        gSteppingPedTests = 0;
        SteppingPed* ped = Add(new SteppingPed(4), kBall, CVector(0, 0, 1));
        CObject* kerb = Add(new CObject(), kBigBall, CVector(1, 0, 0));
        if (wasStanding)
            ped->m_aPedFlags[0] |= 0x02;
        ped->moveSpeed = CVector(0.31f, 0, 0);  // two probes
        ped->StepCollisions();
        EXPECT_TRUE(ped->flags.collisionsResolved);
        EXPECT_NEAR(ped->matrix.position.x, 0.31f, 1e-6f);
        // Lifted at the first probe: kept, unless it stood on ground the frame before.
        EXPECT_EQ(ped->matrix.position.z, wasStanding ? 1.0f : 2.0f);
        for (CPhysicalEntity* e : std::initializer_list<CPhysicalEntity*>{ped, kerb}) {
            CWorld::RemoveEntity(e);
            delete e;
        }
    }
}

// ---- the scan's rules ------------------------------------------------------------------------------

TEST_F(CollisionTest, AFallenLampPostLetsCarsThroughAndAStandingOneStopsThem)
{
    CWellKnownModels::MatchName("lamppost1", kLamp);
    struct Case
    {
        float upZ;
        bool passes;
    };
    for (const Case c : {Case{0.5f, true}, Case{0.9f, false}}) {
        SCOPED_TRACE(c.upZ);
        ScriptedCar* car = Add(Body(BareCar<ScriptedCar>(VEHICLE_CREATION_MISSION), 10.0f), kBall, CVector(0, 0, 1));
        car->status = 3;
        ScriptedObject* lamp = Add(Body(new ScriptedObject(), 50.0f), kLamp, CVector(1.2f, 0, 0));
        lamp->flags.isStatic = true;
        lamp->uprootLimit = 1000.0f;
        lamp->matrix.up = CVector(std::sqrt(1.0f - c.upZ * c.upZ), 0, c.upZ);
        car->moveSpeed = CVector(0.1f, 0, 0);
        Script(car, lamp, {Contact(CVector(-1, 0, 0), 0.05f, CVector(1, 0, 1))}, true);
        car->StepCollisions();
        EXPECT_EQ(car->flags.collisionsResolved, c.passes);
        EXPECT_EQ(car->physicalFlags.passedThroughThisStep, false);  // cleared once the step is done
        EXPECT_EQ(lamp->ignoredEntity == car, c.passes);
        EXPECT_EQ(CallsOf(car, lamp), 1);  // asked either way, for the contact records
        EXPECT_EQ(car->moveSpeed.x < 0.1f, !c.passes);
        EXPECT_TRUE(lamp->flags.isStatic);
        for (CPhysicalEntity* e : std::initializer_list<CPhysicalEntity*>{car, lamp}) {
            CWorld::RemoveEntity(e);
            delete e;
        }
    }
}

TEST_F(CollisionTest, APassThroughEndsOnceTheSpheresPart)
{
    ScriptedCar* car = Add(BareCar<ScriptedCar>(VEHICLE_CREATION_MISSION), kBall, CVector(0, 0, 0));
    ScriptedPed* ped = Add(new ScriptedPed(4), kBall, CVector(1.5f, 0, 0));
    CObject* crate = Add(new CObject(), kBall, CVector(-1.5f, 0, 0));
    ped->m_pCollapseEntity = car;
    crate->ignoredEntity = car;
    car->status = 3;
    car->moveSpeed = CVector(0.001f, 0, 0);
    car->StepCollisions();
    EXPECT_EQ(ped->m_pCollapseEntity, car);
    EXPECT_EQ(crate->ignoredEntity, car);
    ped->matrix.position = CVector(10, 0, 0);
    crate->matrix.position = CVector(-10, 0, 0);
    car->StepCollisions();
    EXPECT_EQ(ped->m_pCollapseEntity, nullptr);
    EXPECT_EQ(crate->ignoredEntity, nullptr);
}

TEST_F(CollisionTest, ASimpleVehicleThatTouchesAnotherTakesFullPhysicsAndGoesBackToTraffic)
{
    CTimer::timeInMilliseconds = 4321;
    ScriptedCar* car = Add(Body(BareCar<ScriptedCar>(VEHICLE_CREATION_TRAFFIC), 10.0f), kBall, CVector(0, 0, 0));
    ScriptedCar* other = Add(Body(BareCar<ScriptedCar>(VEHICLE_CREATION_TRAFFIC), 10.0f), kBall, CVector(1.5f, 0, 0));
    CPed* ped = Add(new CPed(4), kBall, CVector(-1.5f, 0, 0));
    car->status = 2;
    other->status = 2;
    car->moveSpeed = CVector(0.5f, 0, 0);
    Script(car, other, {Contact(CVector(-1, 0, 0), 0.1f, CVector(0.75f, 0, 0))}, true);
    Script(car, ped, {Contact(CVector(1, 0, 0), 0.1f, CVector(-0.75f, 0, 0))}, true);
    car->StepCollisions();
    // Not moved by this step; both woken; the ped is not part of the simple scan.
    EXPECT_EQ(car->matrix.position, CVector(0, 0, 0));
    EXPECT_TRUE(car->flags.collisionsResolved);
    EXPECT_EQ(car->status, 3);
    EXPECT_EQ(other->status, 3);
    for (CVehicle* vehicle : {static_cast<CVehicle*>(car), static_cast<CVehicle*>(other)}) {
        EXPECT_EQ(vehicle->m_autoDriver.m_nMission, MISSION_CRUISE);
        EXPECT_EQ(vehicle->m_autoDriver.m_nLastMovedTime, 4321u);
    }
    EXPECT_EQ(CallsOf(car, ped), 0);
    EXPECT_LT(car->moveSpeed.x, 0.5f);
    EXPECT_GT(other->moveSpeed.x, 0.0f);
    CTimer::timeInMilliseconds = 0;
}

TEST_F(CollisionTest, AVehicleKnocksDownAPedUnlessItIsThePlayerWithRoomToGiveWay)
{
    struct Case
    {
        const char* name;
        bool player;
        bool touchingStatic;
        float carSpeed;
        bool hit;
    };
    const Case cases[] = {
        {"a ped", false, false, 0.01f, true},
        {"the player, free", true, false, 0.5f, false},
        {"the player against a wall, slow car", true, true, 0.05f, false},
        {"the player against a wall, fast car", true, true, 0.1f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedCar* car = Add(Body(BareCar<ScriptedCar>(VEHICLE_CREATION_MISSION), 100.0f), kBall, CVector(0, 0, 0));
        car->status = 3;
        CPed* ped = c.player ? static_cast<CPed*>(new CPlayerPed()) : new CPed(4);
        Add(Body(ped, 70.0f), kBall, CVector(1.5f, 0, 0));
        ped->m_nPedState = PED_FALL;  // a falling ped remembers what knocked it down
        ped->flags.touchingStatic = c.touchingStatic;
        car->moveSpeed = CVector(c.carSpeed, 0, 0);
        Script(car, ped, {Contact(CVector(-1, 0, 0), 0.1f, CVector(0.75f, 0, 0))}, true);
        car->StepCollisions();
        EXPECT_EQ(ped->m_pCollapseEntity == car, c.hit);
        for (CPhysicalEntity* e : std::initializer_list<CPhysicalEntity*>{car, ped}) {
            CWorld::RemoveEntity(e);
            delete e;
        }
    }

    // The knocking vehicle model hits a ped that walks into it.
    ScriptedPed* walker = Add(Body(new ScriptedPed(4), 70.0f), kBall, CVector(0, 0, 0));
    CCar* knocker = Add(Body(new CCar(kKnocker, VEHICLE_CREATION_MISSION), 1000.0f), kKnocker, CVector(1.5f, 0, 0));
    walker->m_nPedState = PED_DYING;
    walker->moveSpeed = CVector(0.1f, 0, 0);
    Script(walker, knocker, {Contact(CVector(-1, 0, 0), 0.1f, CVector(0.75f, 0, 0))}, true);
    walker->StepCollisions();
    EXPECT_EQ(walker->m_pCollapseEntity, knocker);
}

TEST_F(CollisionTest, AVehicleDamagesAnObjectOnlyAboveAnImpulseOf20)
{
    for (float impulse : {20.0f, 20.01f}) {
        SCOPED_TRACE(impulse);
        // A vehicle touching something static meets a resting object without a bounce: the
        // impulse is its mass times its speed into the object.
        CCar* car = Add(Body(BareCar<CCar>(VEHICLE_CREATION_MISSION), 20.0f), kBall, CVector(0, 0, 0));
        car->flags.touchingStatic = true;
        CObject* box = Add(Body(new CObject(), 5.0f), kBall, CVector(1.5f, 0, 0));
        box->flags.isStatic = true;
        box->uprootLimit = 1000.0f;
        box->damageEffect = 1;
        box->damageMultiplier = 10.0f;
        car->moveSpeed = CVector(impulse / 20.0f, 0, 0);
        float onCar = 0.0f;
        float onBox = 0.0f;
        ASSERT_TRUE(car->ResolveImpactWithEntity(box, Contact(CVector(-1, 0, 0), 0.1f, CVector(0.75f, 0, 0)), onCar,
                                                 onBox));
        EXPECT_NEAR(onBox, impulse, 1e-4f);
        EXPECT_EQ(box->flags.isDamaged, impulse > 20.0f);
        EXPECT_TRUE(box->flags.isStatic);
        EXPECT_NEAR(car->moveSpeed.x, 0.0f, 1e-5f);
        for (CPhysicalEntity* e : std::initializer_list<CPhysicalEntity*>{car, box}) {
            CWorld::RemoveEntity(e);
            delete e;
        }
    }

    // One that smashes is gone from under the hitter, which keeps most of its speed.
    CCar* car = Add(Body(BareCar<CCar>(VEHICLE_CREATION_MISSION), 20.0f), kBall, CVector(0, 0, 0));
    car->flags.touchingStatic = true;
    CObject* bin = Add(Body(new CObject(), 5.0f), kBall, CVector(1.5f, 0, 0));
    bin->flags.isStatic = true;
    bin->uprootLimit = 1000.0f;
    bin->damageEffect = 3;
    bin->damageMultiplier = 10.0f;
    car->moveSpeed = CVector(2.0f, 0, 0);
    float onCar = 0.0f;
    float onBin = 0.0f;
    EXPECT_FALSE(car->ResolveImpactWithEntity(bin, Contact(CVector(-1, 0, 0), 0.1f, CVector(0.75f, 0, 0)), onCar, onBin));
    EXPECT_FALSE(bin->flags.usesCollision);
    EXPECT_FALSE(bin->flags.isVisible);
    EXPECT_NEAR(car->moveSpeed.x, 2.0f - 0.2f * 40.0f / 20.0f, 1e-5f);
}

TEST_F(CollisionTest, ARestingObjectWithstandsItsUprootLimitAndIsWokenAboveIt)
{
    CWellKnownModels::MatchName("fire_hydrant", kBigBall);
    CParticleEmitter::Init();
    struct Case
    {
        float uprootLimit;
        bool woken;
    };
    for (const Case c : {Case{10.0f, false}, Case{9.99f, true}}) {
        SCOPED_TRACE(c.uprootLimit);
        // The push along the line of centres: the impulse is mass times speed, 10.
        CObject* box = Add(Body(new CObject(), 10.0f), kBall, CVector(0, 0, 0));
        CObject* hydrant = Place(Body(new CObject(), 10.0f), kBigBall, CVector(5, 0, 0));
        hydrant->flags.isStatic = true;
        CWorld::AddEntity(hydrant);  // at rest: off the moving list
        ASSERT_EQ(hydrant->movingNode, nullptr);
        hydrant->uprootLimit = c.uprootLimit;
        box->moveSpeed = CVector(1, 0, 0);
        float onBox = 0.0f;
        float onHydrant = 0.0f;
        EXPECT_TRUE(box->ResolveImpactWithEntity(hydrant, Contact(CVector(-1, 0, 0), 0.1f, CVector(1, 0, 0)), onBox,
                                                 onHydrant));
        // Woken, the impact goes on between the two as moving bodies, whose impulse counts.
        EXPECT_NEAR(onHydrant, c.woken ? 5.0f : 10.0f, 1e-5f);
        EXPECT_EQ(!hydrant->flags.isStatic, c.woken);
        EXPECT_EQ(hydrant->movingNode != nullptr, c.woken);
        EXPECT_EQ((hydrant->objectFlags & CObject::kKnockedLoose) != 0, c.woken);
        if (c.woken) {
            // They part at their common speed.
            EXPECT_NEAR(box->moveSpeed.x, 0.5f, 1e-5f);
            EXPECT_NEAR(hydrant->moveSpeed.x, 0.5f, 1e-5f);
            ASSERT_NE(CParticleEmitter::activeList, nullptr);
            EXPECT_EQ(CParticleEmitter::activeList->kind, 5);
        } else {
            EXPECT_NEAR(box->moveSpeed.x, 0.0f, 1e-5f);
            EXPECT_EQ(hydrant->moveSpeed, CVector());
        }
        for (CPhysicalEntity* e : std::initializer_list<CPhysicalEntity*>{box, hydrant}) {
            CWorld::RemoveEntity(e);
            delete e;
        }
    }
    CParticleEmitter::Init();
}

TEST_F(CollisionTest, AWindowCracksAboveAnImpulseOf50AndShattersPastItsUprootLimit)
{
    CWellKnownModels::MatchName("glassfx1", kBigBall);
    struct Case
    {
        float speed;  // of the box of mass 10, so the impulse is ten times it
        bool cracked;
        bool broken;
    };
    for (const Case c : {Case{5.0f, false, false}, Case{5.1f, true, false}, Case{10.1f, true, true}}) {
        SCOPED_TRACE(c.speed);
        CObject* box = Add(Body(new CObject(), 10.0f), kBall, CVector(0, 0, 0));
        CObject* window = Place(Body(new CObject(), 10.0f), kBigBall, CVector(5, 0, 0));
        window->flags.isStatic = true;
        window->uprootLimit = 100.0f;
        CWorld::AddEntity(window);
        box->moveSpeed = CVector(c.speed, 0, 0);
        float onBox = 0.0f;
        float onWindow = 0.0f;
        box->ResolveImpactWithEntity(window, Contact(CVector(-1, 0, 0), 0.1f, CVector(1, 0, 0)), onBox, onWindow);
        EXPECT_EQ((window->objectFlags & CObject::kGlassCracked) != 0, c.cracked);
        EXPECT_EQ((window->objectFlags & CObject::kGlassBroken) != 0, c.broken);
        EXPECT_EQ(window->matrix.position.z == -100.0f, c.broken);  // a broken pane goes out of sight
        for (CPhysicalEntity* e : std::initializer_list<CPhysicalEntity*>{box, window}) {
            CWorld::RemoveEntity(e);
            delete e;
        }
    }
}

// ---- impulses between two entities -----------------------------------------------------------------

TEST_F(CollisionTest, ImpactsBetweenEntitiesTakeEachPairsRule)
{
    // A comes from +x along -x at 1 into B; the normal points from B to A.
    const CCollisionPoint point = Contact(CVector(1, 0, 0), 0.1f, CVector(0.5f, 0, 0));
    struct Case
    {
        const char* name;
        bool aPed, bPed;
        bool bFixedAtRest;
        bool aStandsOnB;
        float impulseOnA, impulseOnB;
        CVector speedA, speedB;
    };
    const Case cases[] = {
        // Two ped bodies: A comes at 1, B goes away at 0.25: A takes the difference, B nothing.
        {"ped into ped", true, true, false, false, 0.75f * 10.0f * 10.0f, 0.0f, CVector(-0.25f, 0, 0),
         CVector(-0.25f, 0, 0)},
        // Both rigid, equal masses, no bounce: they move on together at half the speed.
        {"box into box", false, false, false, false, 5.0f, 5.0f, CVector(-0.5f, 0, 0), CVector(-0.5f, 0, 0)},
        // A fixed body at rest is met as something immovable: all of the speed goes.
        {"box into a fixed box", false, false, true, false, 10.0f, 10.0f, CVector(0, 0, 0), CVector(0, 0, 0)},
        // A ped body makes the rigid body ten times heavier: they part at 1/11 of the ped's speed.
        {"ped into box", true, false, false, false, 100.0f / 11.0f, 100.0f / 11.0f, CVector(-1.0f / 11.0f, 0, 0),
         CVector(-1.0f / 11.0f, 0, 0)},
        // Riding the box, the ped's own push is doubled and the box is not pushed.
        {"ped riding a box", true, false, false, true, 100.0f / 11.0f, 100.0f / 11.0f, CVector(9.0f / 11.0f, 0, 0),
         CVector(0, 0, 0)},
        {"box into ped", false, true, false, false, 100.0f / 11.0f, 100.0f / 11.0f, CVector(-10.0f / 11.0f, 0, 0),
         CVector(-10.0f / 11.0f, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPhysicalEntity* a = c.aPed ? static_cast<CPhysicalEntity*>(new CPed(4)) : new CObject();
        CPhysicalEntity* b = c.bPed ? static_cast<CPhysicalEntity*>(new CPed(4)) : new CObject();
        Add(Body(a, 10.0f), kBall, CVector(1, 0, 0));
        Add(Body(b, 10.0f), kBall, CVector(0, 0, 0));
        b->physicalFlags.isFixed = c.bFixedAtRest;
        b->flags.isStatic = c.bFixedAtRest;
        if (c.aStandsOnB)
            static_cast<CPed*>(a)->m_pStandingOn = b;
        a->moveSpeed = CVector(-1, 0, 0);
        if (c.aPed && c.bPed)
            b->moveSpeed = CVector(-0.25f, 0, 0);
        float onA = -1.0f;
        float onB = -1.0f;
        ASSERT_TRUE(a->ResolveImpactWithEntity(b, point, onA, onB));
        EXPECT_NEAR(onA, c.impulseOnA, 1e-4f);
        EXPECT_NEAR(onB, c.impulseOnB, 1e-4f);
        ExpectNear(a->moveSpeed, c.speedA);
        ExpectNear(b->moveSpeed, c.speedB);
        for (CPhysicalEntity* e : {a, b}) {
            CWorld::RemoveEntity(e);
            delete e;
        }
    }
}

TEST_F(CollisionTest, AnEntityAlreadyMovedThisFrameIsSteppedBackBeforeItIsPushed)
{
    CObject* a = Add(Body(new CObject(), 10.0f), kBall, CVector(1, 0, 0));
    CObject* b = Add(Body(new CObject(), 10.0f), kBall, CVector(0.5f, 0, 0));
    a->moveSpeed = CVector(-1, 0, 0);
    b->moveSpeed = CVector(0.5f, 0, 0);
    b->flags.collisionsResolved = true;
    CTimer::timeStep = 1.0f;
    float onA = 0.0f;
    float onB = 0.0f;
    ASSERT_TRUE(a->ResolveImpactWithEntity(b, Contact(CVector(1, 0, 0), 0.1f, CVector(0.5f, 0, 0)), onA, onB));
    EXPECT_NEAR(b->matrix.position.x, 0.0f, 1e-6f);
    EXPECT_FALSE(b->flags.collisionsResolved);
    ExpectNear(b->moveSpeed, CVector(-0.25f, 0, 0));
}

TEST_F(CollisionTest, ZeroOrNonFiniteMassesGiveNoImpulseAndNoPush)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (float badMass : {0.0f, nan, std::numeric_limits<float>::infinity()}) {
        SCOPED_TRACE(badMass);
        CObject* a = Add(Body(new CObject(), 10.0f), kBall, CVector(1, 0, 0));
        CObject* b = Add(Body(new CObject(), badMass), kBall, CVector(0, 0, 0));
        a->moveSpeed = CVector(-1, 0, 0);
        float onA = 0.0f;
        float onB = 0.0f;
        const CCollisionPoint point = Contact(CVector(1, 0, 0), 0.1f, CVector(0.5f, 0, 0));
        EXPECT_FALSE(a->ResolveImpactWithEntity(b, point, onA, onB));
        EXPECT_FALSE(b->ResolveImpactWithEntity(a, point, onA, onB));
        CVector move, turn;
        float impulse = 0.0f;
        EXPECT_FALSE(b->ResolveImpactWithStatic(a, point, impulse, move, turn));
        EXPECT_FALSE(a->ApplyMutualFriction(b, 1.0f, Contact(CVector(0, 0, 1), 0.1f, CVector(0.5f, 0, 0))));
        b->moveSpeed = CVector(1, 0, 0);
        b->ApplyFrictionAtPointMoving(1.0f, CVector(1, 0, 0), CVector(0, 1, 0), CVector());
        b->ApplyFrictionAtPoint(1.0f, CVector(1, 0, 0), CVector(0, 1, 0), 0.5f, 1.0f);
        EXPECT_EQ(a->moveSpeed, CVector(-1, 0, 0));
        EXPECT_EQ(b->moveSpeed, CVector(1, 0, 0));
        EXPECT_EQ(b->turnSpeed, CVector());
        EXPECT_EQ(a->queuedMove, CVector());
        for (CPhysicalEntity* e : std::initializer_list<CPhysicalEntity*>{a, b}) {
            CWorld::RemoveEntity(e);
            delete e;
        }
    }
    // Nothing moving along the wheel's direction: no friction, and no division by it.
    CCar* car = Add(Body(BareCar<CCar>(VEHICLE_CREATION_MISSION), 10.0f), kBall, CVector(0, 0, 0));
    EXPECT_TRUE(car->ApplyFrictionAtPointMoving(1.0f, CVector(1, 0, 0), CVector(0, 1, 0), CVector(2, 0, 0)));
    EXPECT_EQ(car->moveSpeed, CVector());
    EXPECT_EQ(car->turnSpeed, CVector());
}

// ---- friction --------------------------------------------------------------------------------------

TEST_F(CollisionTest, FrictionAgainstTheGroundSlowsTheSlideUpToTheAdhesion)
{
    const CCollisionPoint ground = Contact(CVector(0, 0, 1), 0.0f, CVector(0, 0, -1));
    // A ped body loses up to adhesion x step / mass of its level slide, in its queue.
    CPed* ped = Add(Body(new CPed(4), 10.0f), kBall, CVector(0, 0, 0));
    ped->moveSpeed = CVector(0.3f, 0.4f, -0.1f);
    EXPECT_TRUE(ped->ApplyStaticFriction(2.0f, ground));
    ExpectNear(ped->queuedMove, CVector(-0.2f * 0.6f, -0.2f * 0.8f, 0));
    // A slow slide stops at once.
    ped->queuedMove = CVector();
    ped->moveSpeed = CVector(0.1f, 0, 0);
    EXPECT_TRUE(ped->ApplyStaticFriction(2.0f, ground));
    ExpectNear(ped->queuedMove, CVector(-0.1f, 0, 0));

    // A rigid body: at most 1.5 x adhesion x step of momentum a step.
    CObject* box = Add(Body(new CObject(), 10.0f), kBall, CVector(5, 0, 0));
    box->moveSpeed = CVector(1, 0, 0);
    EXPECT_TRUE(box->ApplyStaticFriction(2.0f, Contact(CVector(0, 0, 1), 0.0f, CVector(5, 0, -1))));
    ExpectNear(box->queuedMove, CVector(-0.3f, 0, 0));
    EXPECT_GT(box->queuedTurn.MagnitudeSqr(), 0.0f);  // and it tips over its front edge
    // Not sliding: nothing.
    CObject* still = Add(Body(new CObject(), 10.0f), kBall, CVector(-5, 0, 0));
    EXPECT_FALSE(still->ApplyStaticFriction(2.0f, Contact(CVector(0, 0, 1), 0.0f, CVector(-5, 0, -1))));
}

TEST_F(CollisionTest, MutualFrictionBringsTwoBodiesToTheirCommonSlidingSpeed)
{
    struct Case
    {
        const char* name;
        float speedB;
        float adhesion;
        float pushA, pushB;  // queued speed changes along x
    };
    const Case cases[] = {
        {"onto a still one", 0.0f, 100.0f, -0.5f, 0.5f},
        {"limited by the adhesion", 0.0f, 2.0f, -0.2f, 0.2f},
        // Sliding past each other the other way, they rub too.
        {"sliding the other way", -1.0f, 100.0f, -1.0f, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPed* a = Add(Body(new CPed(4), 10.0f), kBall, CVector(0, 0, 1));
        CPed* b = Add(Body(new CPed(4), 10.0f), kBall, CVector(0, 0, -1));
        a->moveSpeed = CVector(1, 0, 0);
        b->moveSpeed = CVector(c.speedB, 0, 0);
        EXPECT_TRUE(a->ApplyMutualFriction(b, c.adhesion, Contact(CVector(0, 0, 1), 0.0f, CVector(0, 0, 0))));
        ExpectNear(a->queuedMove, CVector(c.pushA, 0, 0));
        ExpectNear(b->queuedMove, CVector(c.pushB, 0, 0));
        for (CPhysicalEntity* e : std::initializer_list<CPhysicalEntity*>{a, b}) {
            CWorld::RemoveEntity(e);
            delete e;
        }
    }
    // A ped body and a vehicle never rub.
    CPed* ped = Add(Body(new CPed(4), 10.0f), kBall, CVector(0, 0, 1));
    CCar* car = Add(Body(BareCar<CCar>(VEHICLE_CREATION_MISSION), 10.0f), kBall, CVector(0, 0, -1));
    ped->moveSpeed = CVector(1, 0, 0);
    EXPECT_FALSE(ped->ApplyMutualFriction(car, 1.0f, Contact(CVector(0, 0, 1), 0.0f, CVector(0, 0, 0))));
    EXPECT_FALSE(car->ApplyMutualFriction(ped, 1.0f, Contact(CVector(0, 0, -1), 0.0f, CVector(0, 0, 0))));
}

TEST_F(CollisionTest, WheelFrictionPushesByTheRatioAndIsLimitedAgainstAMovingSurface)
{
    CCar* car = Add(Body(BareCar<CCar>(VEHICLE_CREATION_MISSION), 100.0f), kBall, CVector(0, 0, 0));
    car->turnMass = 1000.0f;
    CTimer::timeStep = 4.0f;  // counts as 3
    // -(0.008 x 100 x 2 x 0.5 x (1 - 0.75)) x 3 x 2 along the direction, through the centre.
    EXPECT_TRUE(car->ApplyFrictionAtPoint(0.5f, CVector(0, 0, 1), CVector(), 0.75f, 2.0f));
    ExpectNear(car->moveSpeed, CVector(0, 0, -0.012f));
    EXPECT_TRUE(car->ApplyFrictionAtPoint(0.5f, CVector(0, 0, 1), CVector(), 1.0f, 2.0f));
    ExpectNear(car->moveSpeed, CVector(0, 0, -0.012f));

    // Damping along z at the centre: f = -a (0 + vd) 0.5 m 3 0.53, at most the limit's share of
    // the momentum along it: min(1, 1000 / (1 x 2 x 100)) = 1.
    car->moveSpeed = CVector(0, 0, -0.1f);
    EXPECT_TRUE(car->ApplyFrictionAtPointMoving(0.1f, CVector(0, 0, 1), CVector(), CVector()));
    ExpectNear(car->moveSpeed, CVector(0, 0, -0.1f + 0.1f * 0.1f * 0.5f * 3.0f * 0.53f));
    car->moveSpeed = CVector(0, 0, -0.1f);
    EXPECT_TRUE(car->ApplyFrictionAtPointMoving(10.0f, CVector(0, 0, 1), CVector(), CVector()));
    ExpectNear(car->moveSpeed, CVector(0, 0, 0));  // the whole momentum along z, no more
}

// ---- contacts --------------------------------------------------------------------------------------

TEST_F(CollisionTest, SixContactsAreKeptEachOnceAndTheTimeOfTheLastIsNoted)
{
    CPed* ped = Add(new CPed(4), kBall, CVector(0, 0, 0));
    std::vector<CObject*> boxes;
    for (int i = 0; i < 7; i++)
        boxes.push_back(Add(new CObject(), kBall, CVector(10.0f + i, 0, 0)));
    for (int i = 0; i < 6; i++) {
        CTimer::timeInMilliseconds = 100 + i;
        ped->RememberContact(boxes[i]);
    }
    EXPECT_EQ(ped->contactCount, 6);
    EXPECT_EQ(ped->lastContactTime, 105u);
    CTimer::timeInMilliseconds = 200;
    ped->RememberContact(boxes[6]);
    EXPECT_EQ(ped->contactCount, 6);
    EXPECT_FALSE(ped->TouchedEntity(boxes[6]));
    EXPECT_EQ(ped->lastContactTime, 200u);  // noted even when full
    CTimer::timeInMilliseconds = 300;
    ped->RememberContact(boxes[2]);
    EXPECT_EQ(ped->contactCount, 6);
    EXPECT_EQ(ped->lastContactTime, 200u);  // already listed: nothing
    EXPECT_TRUE(ped->TouchedEntity(boxes[2]));
    EXPECT_TRUE(boxes[6]->flags.hadCollision);

    ped->ForgetContact(boxes[2]);
    EXPECT_EQ(ped->contactCount, 5);
    EXPECT_FALSE(ped->TouchedEntity(boxes[2]));
    EXPECT_TRUE(ped->TouchedEntity(boxes[3]));
    EXPECT_EQ(ped->contacts[2], boxes[3]);

    // An entity that keeps no contacts answers that it touched nothing.
    boxes[0]->RememberContact(ped);
    EXPECT_EQ(boxes[0]->contactCount, 0);
    EXPECT_FALSE(boxes[0]->TouchedEntity(ped));
    CTimer::timeInMilliseconds = 0;
}

TEST_F(CollisionTest, TwoVehiclesThatTouchStartTheirCollisionTimers)
{
    CCar* a = Add(BareCar<CCar>(VEHICLE_CREATION_MISSION), kBall, CVector(0, 0, 0));
    CCar* b = Add(BareCar<CCar>(VEHICLE_CREATION_MISSION), kBall, CVector(1.5f, 0, 0));
    b->m_nCollisionTimer = 300;
    a->RememberContact(b);
    EXPECT_EQ(a->m_nCollisionTimer, 15000);
    EXPECT_EQ(b->m_nCollisionTimer, 300);
    EXPECT_TRUE(a->TouchedEntity(b));
}

TEST_F(CollisionTest, TouchingARoadOrPavementRemembersItForItsKindOfNodes)
{
    CTreadable* road = new CTreadable();
    CTreadable* pavement = new CTreadable();
    road->carPathNodes[3] = 12;
    road->pedPathNodes[4] = 7;  // past the first four: not counted
    pavement->pedPathNodes[0] = 3;
    CPed* ped = Add(new CPed(4), kBall, CVector(0, 0, 0));
    ped->RememberContact(road);
    EXPECT_EQ(ped->lastCarTreadable, road);
    EXPECT_EQ(ped->lastPedTreadable, nullptr);
    ped->RememberContact(pavement);
    EXPECT_EQ(ped->lastPedTreadable, pavement);
    EXPECT_EQ(ped->lastCarTreadable, road);
    delete road;
    delete pavement;
}

}  // namespace
