// The ped's collision response: the ground triangle a random ped reuses until it has walked a
// unit (two wandering; the player never), the damage of a landing, a car that carries the ped
// frame after frame, the boat's deck snapped to from up to 3.12 above, a ped that never stands on
// another, and the contacts of a ped that stood, laid flat so that a floor pushes it nowhere.
#include <gtest/gtest.h>

#include <cmath>

#include "anim/ClipIds.h"
#include "peds/PedWorld.h"

namespace {

constexpr int32_t kGroundModel = 710;  // one large triangle
constexpr int32_t kDeckModel = 711;    // a deck 0.5 above the position, on a car or a boat
constexpr int32_t kBlockModel = 712;   // a block 0.6 high under the ped
constexpr int32_t kBesideModel = 713;  // the same block beside the ped
constexpr int32_t kSlopeBesideModel = 714;
constexpr int32_t kSphereModel = 715;  // the top sphere of a standing ped

class PedCollisionTest : public test::PedWorld
{
protected:
    void SetUp() override
    {
        PedWorld::SetUp();
        if (HasFatalFailure())
            return;
        CColModel* ground = DeclareBoxModel(kGroundModel, CVector(-100, -100, -1), CVector(100, 100, 0));
        ground->vertices = new CVector[3]{{-100, -100, 0}, {100, -100, 0}, {0, 100, 0}};
        ground->triangles = new CCollisionTriangle[1];
        ground->triangles[0].Set(ground->vertices, 0, 1, 2, 0, 0);
        ground->numTriangles = 1;

        CColModel* deck = DeclareBoxModel(kDeckModel, CVector(-2, -3, -0.5f), CVector(2, 3, 0.5f));
        deck->vertices = new CVector[4]{{-2, -3, 0.5f}, {2, -3, 0.5f}, {2, 3, 0.5f}, {-2, 3, 0.5f}};
        deck->triangles = new CCollisionTriangle[2];
        deck->triangles[0].Set(deck->vertices, 0, 1, 2, 0, 0);
        deck->triangles[1].Set(deck->vertices, 0, 2, 3, 0, 0);
        deck->numTriangles = 2;

        DeclareBlockModel(kBlockModel, CVector(-1, -1, 0), CVector(1, 1, 0.6f), 0);
        DeclareBlockModel(kBesideModel, CVector(0.2f, -1, 0), CVector(2, 1, 0.6f), 0);
        DeclareBlockModel(kSlopeBesideModel, CVector(0.2f, -1, 0), CVector(2, 1, 0.6f), 26);
        DeclareSphereModel(kSphereModel, 0.35f, CVector(0, 0, 0.55f));
    }

    // A building, object or vehicle model whose collision model is the one box.
    static void DeclareBlockModel(int32_t id, const CVector& min, const CVector& max, uint8_t surface)
    {
        CColModel* col = DeclareBoxModel(id, min, max);
        col->boxes = new CCollisionBox[1];
        col->boxes[0].Set(min, max, surface, 0);
        col->numBoxes = 1;
    }

    // The ped after a frame's physics: its records of the frame cleared and gravity taken, walking
    // at `speed` along x; then its collision step in the world.
    static void Frame(CPed* ped, float speed)
    {
        ped->CPhysicalEntity::StepLogic();
        ped->moveSpeed.x = speed;
        ped->moveSpeed.y = 0.0f;
        ped->StepCollisions();
    }

    CCollisionPoint mPoints[CPhysicalEntity::kCollisionPointCapacity];
};

}  // namespace

TEST_F(PedCollisionTest, ARandomPedKeepsItsGroundTriangleUntilItHasWalkedAUnitTheWandererTwoThePlayerNone)
{
    CWorld::RemoveEntity(mFloor);
    CBuilding* ground = Keep(Add(new CBuilding(), kGroundModel, CVector()));
    struct Case
    {
        const char* what;
        bool player;
        ePedState state;
        float speed;
        std::vector<int> casts;  // the frames (from 1) that cast at the ground
    } cases[] = {
        {"0.9 on it, the next step 1.05", false, PED_IDLE, 0.15f, {1, 8, 15}},
        {"exactly 1.0 casts", false, PED_IDLE, 0.125f, {1, 9, 17}},
        {"wandering, 2.0", false, PED_WANDER_PATH, 0.125f, {1, 17}},
        {"the player, every frame", true, PED_IDLE, 0.125f, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17}},
    };
    for (const Case& c : cases) {
        CPed* ped = c.player ? static_cast<CPed*>(Player(CVector(0, 0, 1.04f))) : Civilian(CVector(0, 0, 1.04f));
        ped->m_nPedState = c.state;
        ped->SetPedFlag(PEDFLAG_A0);
        CWorld::AddEntity(ped);
        std::vector<int> casts;
        for (int frame = 1; frame <= 17; frame++) {
            Frame(ped, c.speed);
            ASSERT_TRUE(ped->IsStanding()) << c.what << " frame " << frame;
            EXPECT_NEAR(ped->matrix.position.z, 1.04f, 1e-5f) << c.what << " frame " << frame;
            // Standing on the stored triangle, or cast afresh with the distance begun again.
            if (!ped->TestPedFlag(PEDFLAG_G0)) {
                EXPECT_EQ(ped->m_fDistanceSinceGroundTest, 0.0f) << c.what << " frame " << frame;
                casts.push_back(frame);
            }
        }
        EXPECT_EQ(casts, c.casts) << c.what;
        EXPECT_EQ(ped->m_pLastGround, ground) << c.what;
        EXPECT_EQ(ped->m_pStandingOn, nullptr) << c.what;  // a building carries nobody
        CWorld::RemoveEntity(ped);
    }
}

TEST_F(PedCollisionTest, ALandingHurtsByTheSpeedOfTheFallAsACollision)
{
    struct Case
    {
        const char* what;
        CVector speed;
        bool stoodBefore, falling;
        float damage;
    } cases[] = {
        {"off a ledge at -0.5", {0, 0, -0.5f}, false, false, 350.0f * 0.0625f},
        {"fast sideways", {0.6f, 0, -0.2f}, false, false, 350.0f * 0.4f * 0.4f},
        {"a gentle drop", {0, 0, -0.25f}, false, false, 0.0f},
        {"falling slowly", {0, 0, -0.1f}, false, true, 15.0f},
        {"barely falling", {0, 0, -0.01f}, false, true, 0.0f},
        {"already on its feet", {0, 0, -0.5f}, true, false, 0.0f},
    };
    for (const Case& c : cases) {
        CPed* ped = Civilian(CVector(0, 0, 1.0f));
        ped->SetPedFlag(PEDFLAG_A0, c.stoodBefore);
        ped->moveSpeed = c.speed;
        if (c.falling)
            Play(ped, CLIP_FALL_FALL);
        ped->CollideWithEntity(mFloor, mPoints);
        EXPECT_FLOAT_EQ(ped->m_fHealth, 100.0f - c.damage) << c.what;
        EXPECT_EQ(ped->m_nLastHitPart, c.damage > 0.0f ? 21 : 255) << c.what;
        EXPECT_TRUE(ped->IsStanding()) << c.what;
        EXPECT_EQ(ped->moveSpeed.z, 0.0f) << c.what;
        EXPECT_NEAR(ped->matrix.position.z, 1.04f, 1e-6f) << c.what;
        EXPECT_EQ(ped->m_pLastGround, mFloor) << c.what;
        EXPECT_TRUE(ped->TouchedEntity(mFloor)) << c.what;
    }
}

TEST_F(PedCollisionTest, APedOnAMovingCarRecordsItEveryFrameAndIsCarriedAlong)
{
    CCar* car = Car(CVector(0, 0, 1.0f), CVector(0.05f, 0, 0), kDeckModel);
    CWorld::AddEntity(car);
    CPed* ped = Civilian(CVector(0, 0, 2.54f));
    ped->SetPedFlag(PEDFLAG_A0);
    CWorld::AddEntity(ped);
    float offset = 0.0f;
    for (int frame = 1; frame <= 30; frame++) {
        car->matrix.position += car->moveSpeed * CTimer::timeStep;
        ped->StepLogic();
        EXPECT_EQ(ped->m_pStandingOn, nullptr);  // the logic step lets go of it ...
        ped->StepCollisions();
        ASSERT_EQ(ped->m_pStandingOn, car) << "frame " << frame;  // ... and the collision finds it again
        EXPECT_EQ(ped->m_pLastGround, car);
        EXPECT_EQ(ped->m_bGroundTriangleValid, 0) << "frame " << frame;  // never reused on what moves
        EXPECT_FALSE(ped->TestPedFlag(PEDFLAG_G4));
        EXPECT_NEAR(ped->matrix.position.z, 2.54f, 1e-5f) << "frame " << frame;
        EXPECT_NEAR(ped->m_vecStandingOnOffset.x, ped->matrix.position.x - car->matrix.position.x, 1e-5f);
        EXPECT_NEAR(ped->m_vecStandingOnOffset.z, 0.5f, 1e-5f);
        if (frame == 20)
            offset = ped->matrix.position.x - car->matrix.position.x;
    }
    // Once it has the car's speed the ped keeps its place on the deck.
    EXPECT_NEAR(ped->moveSpeed.x, 0.05f, 1e-4f);
    EXPECT_NEAR(ped->matrix.position.x - car->matrix.position.x, offset, 1e-3f);
    CWorld::RemoveEntity(ped);
    CWorld::RemoveEntity(car);
}

TEST_F(PedCollisionTest, APedOnABoatIsSnappedDownToTheDeckFromUpTo312Above)
{
    CBoat* boat = Keep(Place(new CBoat(kDeckModel, VEHICLE_CREATION_TRAFFIC), kDeckModel, CVector(0, 0, 0)));
    CCar* car = Car(CVector(0, 0, 0), CVector(), kDeckModel);
    struct Case
    {
        const char* what;
        bool onBoat, stoodBefore;
        float above;  // the ped's feet above the deck (at 0.5)
        bool snapped;
    } cases[] = {
        {"the deck dropped 2.0", true, true, 2.0f, true},
        {"3.04 above", true, true, 2.04f, true},
        {"3.2 above", true, true, 3.2f, false},
        {"a car's deck 2.0 below", false, true, 2.0f, false},
        {"a ped falling onto the boat", true, false, 2.0f, false},
    };
    for (const Case& c : cases) {
        CEntity* carrier = c.onBoat ? static_cast<CEntity*>(boat) : car;
        const float z = 0.5f + 1.04f + c.above;
        CPed* ped = Civilian(CVector(0, 0, z));
        ped->SetPedFlag(PEDFLAG_A0, c.stoodBefore);
        ped->SetPedFlag(PEDFLAG_G4);
        ped->CollideWithEntity(carrier, mPoints);
        EXPECT_NEAR(ped->matrix.position.z, c.snapped ? 1.54f : z, 1e-5f) << c.what;
        EXPECT_EQ(ped->m_pStandingOn, c.snapped ? carrier : nullptr) << c.what;
        EXPECT_EQ(ped->TestPedFlag(PEDFLAG_G4), c.snapped) << c.what;
        EXPECT_EQ(ped->IsStanding(), c.snapped) << c.what;
    }
}

TEST_F(PedCollisionTest, APedNeverStandsOnAnotherPedButOnAnObjectInItsPlace)
{
    CPed* below = Civilian(CVector(0, 0, 1.04f));
    CObject* sphere = Keep(Place(new CObject(), kSphereModel, CVector(0, 0, 1.04f)));
    for (CEntity* under : {static_cast<CEntity*>(below), static_cast<CEntity*>(sphere)}) {
        // The top sphere reaches 1.94; the ped above has its feet at 1.86.
        CPed* above = Civilian(CVector(0, 0, 2.9f));
        above->SetPedFlag(PEDFLAG_G4);
        above->CollideWithEntity(under, mPoints);
        const bool onObject = under == sphere;
        EXPECT_EQ(above->m_pStandingOn, onObject ? under : nullptr);
        EXPECT_EQ(above->IsStanding(), onObject);
        EXPECT_FALSE(above->TestPedFlag(PEDFLAG_G4));
        EXPECT_NEAR(above->matrix.position.z, onObject ? 1.94f + 1.04f : 2.9f, 1e-5f);
    }
}

TEST_F(PedCollisionTest, AFloorUnderAPedThatStoodPushesNothingSideways)
{
    CBuilding* under = Keep(Place(new CBuilding(), kBlockModel, CVector()));
    CBuilding* beside = Keep(Place(new CBuilding(), kBesideModel, CVector()));
    CBuilding* slope = Keep(Place(new CBuilding(), kSlopeBesideModel, CVector()));
    struct Case
    {
        const char* what;
        CBuilding* block;
        bool stoodBefore;
        int32_t points;
        CVector normal;
        bool onSlope;
    } cases[] = {
        {"a floor under a ped that stood", under, true, 0, {}, false},
        {"the same under a ped landing", under, false, 1, {0, 0, 1}, false},
        {"an edge beside, laid flat", beside, true, 1, {-1, 0, 0}, false},
        {"a slope's edge beside", slope, true, 1, {-1, 0, 0}, true},
    };
    for (const Case& c : cases) {
        CPed* ped = Civilian(CVector(0, 0, 1.03f));  // sunk by a step's fall
        ped->SetPedFlag(PEDFLAG_A0, c.stoodBefore);
        ped->moveSpeed = CVector();
        // The floor first, as the scan takes the buildings: the ped stands on it and touches it,
        // so the block below is only collided with.
        ped->CollideWithEntity(mFloor, mPoints);
        ASSERT_NEAR(ped->matrix.position.z, 1.04f, 1e-6f) << c.what;
        ASSERT_EQ(ped->contactCount, 1) << c.what << " " << ped->IsStanding();
        const int32_t n = ped->CollideWithEntity(c.block, mPoints);
        ASSERT_EQ(n, c.points) << c.what;
        if (n > 0) {
            EXPECT_NEAR(mPoints[0].normal.x, c.normal.x, 1e-5f) << c.what;
            EXPECT_NEAR(mPoints[0].normal.y, c.normal.y, 1e-5f) << c.what;
            EXPECT_NEAR(mPoints[0].normal.z, c.normal.z, 1e-5f) << c.what;
        }
        EXPECT_EQ(ped->TestPedFlag(PEDFLAG_H1), c.onSlope) << c.what;
        EXPECT_TRUE(ped->flags.touchingStatic || n == 0) << c.what;
        EXPECT_NEAR(ped->matrix.position.z, 1.04f, 1e-6f) << c.what;  // not lifted onto the block
    }
}
