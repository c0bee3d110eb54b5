// The physical entity's own frame: pushes and their queue, integration of position and turn,
// gravity and air resistance, the rest test of the logic step, sector links by the bounding
// sphere with node reuse, and the moving list.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "core/Pools.h"
#include "core/Rect.h"
#include "support/SectorListings.h"
#include "support/TraceCapture.h"
#include "world/PhysicalEntity.h"
#include "world/PtrNode.h"
#include "world/PhysicsFixture.h"

namespace {

using Listing = test::SectorListing;
using test::ListingsOf;

constexpr int32_t kBall = 800;  // sphere of radius 5 about the origin
constexpr int32_t kPebble = 801;  // sphere of radius 1

// The fixture adds two spheres and a view of the two node pools. Tests compare free counts before
// and after a step to see whether nodes were taken or returned, and compare node pointers to see
// whether the same ones were reused.
class PhysicalEntityTest : public test::PhysicsWorld
{
protected:
    void SetUp() override
    {
        PhysicsWorld::SetUp();
        DeclareSphereModel(kBall, 5.0f);
        DeclareSphereModel(kPebble, 1.0f);
    }

    // The pool reports used spaces, so the free ones are its fixed capacity less those.
    static int32_t FreePtrNodes() { return CPools::kPtrNodes - CPools::GetPtrNodePool()->GetNoOfUsedSpaces(); }
    static int32_t FreeEntryInfoNodes()
    {
        return CPools::kEntryInfoNodes - CPools::GetEntryInfoNodePool()->GetNoOfUsedSpaces();
    }

    // The sector-list nodes the entity's entries name, in list order.
    static std::vector<CPtrNode*> NodesOf(const CPhysicalEntity* entity)
    {
        // Order matters to callers: two results are equal only if the same nodes hang on the
        // entries in the same sequence.
        std::vector<CPtrNode*> nodes;
        for (const CEntryInfoNode* entry = entity->entryInfo.first; entry; entry = entry->next)
            nodes.push_back(entry->node);
        return nodes;
    }
    static int32_t EntryCount(const CPhysicalEntity* entity) { return static_cast<int32_t>(NodesOf(entity).size()); }
};

// ---- pushes ----------------------------------------------------------------------------------------

TEST_F(PhysicalEntityTest, APushOfMassTimesASpeedChangeChangesTheSpeedByExactlyThat)
{
    // An object on the stack that is not added to the world has no sector links and no moving
    // node, so the pushes can be tested by themselves.
    CObject object;
    object.mass = 8.0f;
    object.turnMass = 4.0f;
    object.moveSpeed = CVector(1, 0, 0);
    // The push is divided by the mass: (2, -4, 0) / 8 adds (0.25, -0.5, 0) to the speed of (1, 0,
    // 0).
    object.PushLinear(CVector(8.0f * 0.25f, -8.0f * 0.5f, 0));
    EXPECT_EQ(object.moveSpeed, CVector(1.25f, -0.5f, 0));

    // Turned a quarter turn about z, a centre of mass at local (1, 0, 0) lies at world (0, 1, 0):
    // a force through it turns nothing, the same force at the position turns about +z.
    object.matrix.SetRotateZ(1.5707964f);
    // The centre is kept in the object's own frame, so PushAngular has to turn it by the matrix
    // before it measures the arm. Used unturned, it would give the first push below an arm of (-1,
    // 1, 0) and a turn.
    object.centreOfMass = CVector(1, 0, 0);
    object.PushAngular(CVector(4, 0, 0), CVector(0, 1, 0));
    EXPECT_NEAR(object.turnSpeed.MagnitudeSqr(), 0.0f, 1e-12f);
    object.PushAngular(CVector(4, 0, 0), CVector(0, 0, 0));
    EXPECT_NEAR(object.turnSpeed.x, 0.0f, 1e-6f);
    EXPECT_NEAR(object.turnSpeed.y, 0.0f, 1e-6f);
    EXPECT_NEAR(object.turnSpeed.z, 1.0f, 1e-6f);  // ((0,0,0) - (0,1,0)) x (4,0,0) / 4
}

TEST_F(PhysicalEntityTest, QueuedPushesWaitForTheCommitThatAddsAndClearsThem)
{
    CObject object;
    object.mass = 2.0f;
    object.turnMass = 2.0f;
    object.QueueLinearPush(CVector(0, 0, 2));
    object.QueueAngularPush(CVector(2, 0, 0), CVector(0, 1, 0));
    EXPECT_EQ(object.moveSpeed, CVector());
    // The mass is applied when the push is queued, not at the commit: 2 / 2 = 1. The queue
    // therefore holds speed changes, and the commit is a plain addition.
    EXPECT_EQ(object.queuedMove, CVector(0, 0, 1));
    // The arm (0, 1, 0) crossed with the force (2, 0, 0) is (0, 0, -2), and the turn mass of 2
    // halves it.
    EXPECT_EQ(object.queuedTurn, CVector(0, 0, -1));
    object.CommitQueuedPushes();
    EXPECT_EQ(object.moveSpeed, CVector(0, 0, 1));
    EXPECT_EQ(object.turnSpeed, CVector(0, 0, -1));
    // The commit must empty the queue, or the next one would add the same push again.
    EXPECT_EQ(object.queuedMove, CVector());
    EXPECT_EQ(object.queuedTurn, CVector());
}

TEST_F(PhysicalEntityTest, AZeroOrNonFiniteMassMakesEveryPushChangeNothing)
{
    // Dividing by these would give an infinity for either zero and NaN for NaN. One such value in
    // a speed would spread to the position, so the push is dropped whole. Negative zero is listed
    // because it equals zero but has another bit pattern.
    const float masses[] = {0.0f, -0.0f, std::numeric_limits<float>::infinity(),
                            std::numeric_limits<float>::quiet_NaN()};
    for (float m : masses) {
        SCOPED_TRACE(m);
        CObject object;
        object.mass = m;
        object.turnMass = m;
        object.PushLinear(CVector(1, 2, 3));
        object.PushAngular(CVector(1, 2, 3), CVector(0, 1, 0));
        object.QueueLinearPush(CVector(1, 2, 3));
        object.QueueAngularPush(CVector(1, 2, 3), CVector(0, 1, 0));
        // Equality with zero also catches NaN, which compares unequal to any number.
        EXPECT_EQ(object.moveSpeed, CVector());
        EXPECT_EQ(object.turnSpeed, CVector());
        EXPECT_EQ(object.queuedMove, CVector());
        EXPECT_EQ(object.queuedTurn, CVector());
    }
}

// ---- movement --------------------------------------------------------------------------------------

TEST_F(PhysicalEntityTest, TheSpeedsAdvanceThePositionAndTheAxesByTheTimeStep)
{
    CObject object;
    CTimer::timeStep = 2.0f;
    object.moveSpeed = CVector(1, 0, -0.5f);
    object.turnSpeed = CVector(0, 0, 0.01f);
    // The position moves by speed times step: (1, 0, -0.5) x 2 = (2, 0, -1).
    object.AdvancePosition();
    object.AdvanceRotation();
    EXPECT_EQ(object.matrix.position, CVector(2, 0, -1));
    // Each row grows by (turn x step) x row, without being made unit again.
    EXPECT_EQ(object.matrix.right, CVector(1, 0.02f, 0));
    // The turn over the step is (0, 0, 0.02), and crossed with (0, 1, 0) it gives (-0.02, 0, 0).
    // The row ends slightly longer than 1, so repeated turns stretch the axes unless something
    // else makes them unit again.
    EXPECT_EQ(object.matrix.forward, CVector(-0.02f, 1, 0));
    EXPECT_EQ(object.matrix.up, CVector(0, 0, 1));
}

TEST_F(PhysicalEntityTest, AZeroTurnLeavesTheMatrixBitForBit)
{
    CObject object;
    object.matrix.SetRotate(0.3f, -1.1f, 2.5f);
    // Negative zero is the telling value: adding a positive zero to it gives positive zero and
    // flips the sign bit. A zero turn must therefore skip the sums, as adding zeros would not
    // leave the bits alone.
    object.matrix.right.z = -0.0f;
    object.matrix.position = CVector(-0.0f, 7.25f, -3.0f);
    const CMatrix before(object.matrix);
    object.AdvanceRotation();
    // The bytes are compared because == takes -0 and 0 as equal. The length spans four rows from
    // right onwards, each a CVector and the four bytes after it, and so relies on the rows lying
    // one after another.
    EXPECT_EQ(std::memcmp(&object.matrix.right, &before.right, 4 * (sizeof(CVector) + 4)), 0);
}

TEST_F(PhysicalEntityTest, GravityPullsOnlyWhatItActsOn)
{
    CObject object;
    CTimer::timeStep = 1.5f;
    object.AddGravity();
    // Gravity is 0.008 for one unit of time step, so 1.5 steps give -0.012.
    EXPECT_FLOAT_EQ(object.moveSpeed.z, -0.012f);
    object.physicalFlags.affectedByGravity = false;
    object.AddGravity();
    EXPECT_FLOAT_EQ(object.moveSpeed.z, -0.012f);
}

TEST_F(PhysicalEntityTest, AirResistanceAbovePointOneDampsBothSpeedsByItsPowerAndBelowItByTheSpeed)
{
    struct Case
    {
        float resistance;
        float step;
    };
    // Two resistances on either side of the limit, each at a tiny, a whole and a long step. 0.1
    // itself belongs to the lower branch, because the comparison is strict.
    const Case cases[] = {{0.1f, 0.01f}, {0.1f, 1.0f}, {0.1f, 3.0f},
                          {0.1000001f, 0.01f}, {0.1000001f, 1.0f}, {0.1000001f, 3.0f}};
    const CVector move(3, 4, 0);  // |move|^2 = 25
    const CVector turn(0, 0, 0.5f);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.resistance << " at step " << c.step);
        CObject object;
        object.airResistance = c.resistance;
        object.moveSpeed = move;
        object.turnSpeed = turn;
        CTimer::timeStep = c.step;
        object.DampSpeeds();
        if (c.resistance > 0.1f) {
            // Above the limit the resistance is itself the share kept per unit of step: about 0.1
            // of the speed is left after one step and 0.001 after three. The same factor goes to
            // the turn.
            const float f = static_cast<float>(std::pow(double(c.resistance), double(c.step)));
            EXPECT_FLOAT_EQ(object.moveSpeed.x, 3.0f * f);
            EXPECT_FLOAT_EQ(object.turnSpeed.z, 0.5f * f);
        } else {
            // 1 + 0.5 x 0.1 x 25 = 2.25, whatever the step the turn keeps 0.99 of itself.
            const float f = static_cast<float>(std::pow(1.0 / 2.25, double(c.step)));
            // At step 1 the speed (3, 4, 0) is divided by 2.25, giving about (1.333, 1.778, 0).
            // The damping grows with the square of the speed, and both components keep their
            // ratio.
            EXPECT_NEAR(object.moveSpeed.x, 3.0f * f, 1e-5f);
            EXPECT_NEAR(object.moveSpeed.y, 4.0f * f, 1e-5f);
            EXPECT_FLOAT_EQ(object.turnSpeed.z, 0.5f * 0.99f);
        }
    }
}

TEST_F(PhysicalEntityTest, PlaceAheadPutsTheOtherJustAheadWithThisEntitysTurnAndSpeed)
{
    CCar* car = Add(new CCar(kBall, VEHICLE_CREATION_MISSION), kBall, CVector(100, 20, 0));
    car->matrix.SetRotateZ(1.5707964f);  // facing -x
    // Written again after the rotation, so that the case does not hang on what SetRotateZ leaves
    // in the position.
    car->matrix.position = CVector(100, 20, 0);
    car->moveSpeed = CVector(-1, 0, 0);
    // The box starts far off, so the sector found at the end can only come from a relink inside
    // PlaceAhead.
    CObject* box = Add(new CObject(), kPebble, CVector(-500, -500, 0));
    CTimer::timeStep = 2.0f;
    car->PlaceAhead(box, CVector(0, 10, 0));
    // (0, 10, 0) in the car's frame is 10 along -x; 0.9 x 2 steps of its speed on top.
    EXPECT_NEAR(box->matrix.position.x, 100.0f - 10.0f - 1.8f, 1e-4f);
    EXPECT_NEAR(box->matrix.position.y, 20.0f, 1e-4f);
    EXPECT_EQ(box->matrix.forward, car->matrix.forward);
    EXPECT_EQ(box->moveSpeed, car->moveSpeed);
    // The box ends at x = 88.2, y = 20. With sectors 40 wide and column 50 starting at 0, that is
    // column 52 (80 to 120) and row 50. A radius of 1 reaches no neighbour.
    const std::vector<Listing> expected = {{52, 50, SECTOR_LIST_OBJECTS}};
    EXPECT_EQ(ListingsOf(box), expected);
    EXPECT_NE(box->movingNode, nullptr);
}

// ---- the logic step --------------------------------------------------------------------------------

TEST_F(PhysicalEntityTest, TheLogicStepAddsGravityThenTheQueueThenDampsAndClearsTheFramesRecords)
{
    CObject object;
    object.mass = 1.0f;
    object.airResistance = 0.5f;
    object.moveSpeed = CVector(0.5f, 0, 0);
    // Chosen so that the order shows. Damping before the queue is added would give -0.004 + 0.108
    // = 0.104 instead of 0.05.
    object.queuedMove = CVector(0, 0, 0.108f);
    // These values and the flags below describe one frame's contacts. The step clears them so that
    // the collisions that follow start from nothing.
    object.contactCount = 3;
    object.maxImpulse = 40.0f;
    object.maxImpulsePiece = 7;
    object.physicalFlags.isInWater = true;
    object.flags.hadCollision = true;
    object.flags.touchingStatic = true;
    object.flags.collisionsResolved = true;
    object.flags.frictionApplied = true;
    object.flags.needsSecondLogicPass = true;
    object.StepLogic();
    // z: -0.008 + 0.108 = 0.1, then both x 0.5^1.
    EXPECT_FLOAT_EQ(object.moveSpeed.x, 0.25f);
    EXPECT_FLOAT_EQ(object.moveSpeed.z, 0.05f);
    EXPECT_EQ(object.queuedMove, CVector());
    EXPECT_EQ(object.contactCount, 0);
    EXPECT_EQ(object.maxImpulse, 0.0f);
    EXPECT_EQ(object.maxImpulsePiece, 0);
    EXPECT_FALSE(object.physicalFlags.isInWater);
    EXPECT_FALSE(object.flags.hadCollision || object.flags.touchingStatic || object.flags.collisionsResolved ||
                 object.flags.frictionApplied || object.flags.needsSecondLogicPass);

    // A ped stays in the water; status 2 keeps its frame's records and its speed.
    CPed ped(4);
    ped.physicalFlags.isInWater = true;
    // With this status the step leaves early enough that not even gravity reaches the speed, whose
    // z stays 0.
    ped.status = 2;
    ped.contactCount = 2;
    ped.flags.hadCollision = true;
    ped.moveSpeed = CVector(1, 0, 0);
    ped.CPhysicalEntity::StepLogic();  // the physical step alone, under the ped's own
    EXPECT_TRUE(ped.physicalFlags.isInWater);
    EXPECT_EQ(ped.contactCount, 2);
    EXPECT_TRUE(ped.flags.hadCollision);
    EXPECT_EQ(ped.moveSpeed, CVector(1, 0, 0));
}

TEST_F(PhysicalEntityTest, AnObjectJustUnderTheRestSpeedRestsOnTheEleventhFrame)
{
    CObject object;
    // The linear speed therefore stays at 0.0029 by itself, as the divisor of the damping is 1
    // when the resistance is 0.
    object.physicalFlags.affectedByGravity = false;  // with no air resistance nothing damps it
    object.moveSpeed = CVector(0.0029f, 0, 0);
    object.turnSpeed = CVector(0, 0.0029f, 0);
    for (int frame = 1; frame <= 10; frame++) {
        object.StepLogic();
        ASSERT_FALSE(object.flags.isStatic) << "frame " << frame;
        ASSERT_EQ(object.restCounter, frame);
        // The turn still loses a hundredth in a step without air resistance, so it is put back to
        // stay just under the limit on all the counted frames.
        object.turnSpeed = CVector(0, 0.0029f, 0);
    }
    // A waiting push far above the rest speed does not keep the object awake. Coming to rest
    // clears the queue together with both speeds, so the push cannot surface later.
    object.queuedMove = CVector(1, 0, 0);
    object.StepLogic();
    EXPECT_TRUE(object.flags.isStatic);
    // The counter stays at 10 on the frame that rests: ten quiet frames are counted, and the next
    // one finds the count full.
    EXPECT_EQ(object.restCounter, 10);
    EXPECT_EQ(object.moveSpeed, CVector());
    EXPECT_EQ(object.turnSpeed, CVector());
    EXPECT_EQ(object.queuedMove, CVector());
}

TEST_F(PhysicalEntityTest, AFrameAboveTheRestSpeedStartsTheCountAgainAndAStuckFrameDoesNotCount)
{
    CObject object;
    object.physicalFlags.affectedByGravity = false;
    for (int frame = 0; frame < 5; frame++)
        object.StepLogic();
    EXPECT_EQ(object.restCounter, 5);

    // A stuck frame is left out of the measurement altogether: despite a speed of 1 the count
    // stays at 5 and the average at zero.
    object.flags.wasStuck = true;
    object.moveSpeed = CVector(1, 0, 0);
    object.StepLogic();
    EXPECT_EQ(object.restCounter, 5);
    EXPECT_EQ(object.averageMove, CVector());

    object.flags.wasStuck = false;
    // The same speed now enters the average, which rises above the limit and sends the count back
    // to 0.
    object.StepLogic();
    EXPECT_EQ(object.restCounter, 0);
}

TEST_F(PhysicalEntityTest, PedsAndVehiclesNeverRestThroughTheLogicStep)
{
    CPed ped(4);  // a ped body
    CCar car(kPebble, VEHICLE_CREATION_TRAFFIC);
    for (CPhysicalEntity* entity : {static_cast<CPhysicalEntity*>(&ped), static_cast<CPhysicalEntity*>(&car)}) {
        entity->physicalFlags.affectedByGravity = false;
        // Twenty frames at zero speed are well past the eleven that bring an object to rest. The
        // counter staying at 0 shows that the count is not even begun.
        for (int frame = 0; frame < 20; frame++)
            entity->StepLogic();
        EXPECT_FALSE(entity->flags.isStatic);
        EXPECT_EQ(entity->restCounter, 0);
    }
    // A ped without the body flag rests like an object.
    ped.flags.isPedBody = false;
    for (int frame = 0; frame < 11; frame++)
        ped.StepLogic();
    EXPECT_TRUE(ped.flags.isStatic);
}

// ---- sector links ----------------------------------------------------------------------------------

TEST_F(PhysicalEntityTest, TheFootprintIsTheSquareAroundTheBoundingSphere)
{
    CObject* ball = Place(new CObject(), kBall, CVector(10, -20, 3));
    CRect rect;
    // Height plays no part: the rectangle is the centre plus and minus the radius in x and y, 10 ±
    // 5 and -20 ± 5.
    ball->GetFootprint(rect);
    EXPECT_EQ(rect, CRect(5, -25, 15, -15));  // left, top, right, bottom
    delete ball;
}

TEST_F(PhysicalEntityTest, ABallOnASectorCornerIsInOneOwnListAndThreeOverlapLists)
{
    // The sector holding the centre lists the entity in the list of its kind. The other sectors
    // touched by the footprint use the overlap list, which lets a reader of the own lists meet the
    // entity once.
    CCar* car = Add(new CCar(kBall, VEHICLE_CREATION_MISSION), kBall, CVector(1, 1, 0));
    // x and y from -4 to 6: columns and rows 49 and 50; the centre (1, 1) is in 50, 50.
    const std::vector<Listing> expected = {
        {49, 49, SECTOR_LIST_VEHICLES_OVERLAP},
        {50, 49, SECTOR_LIST_VEHICLES_OVERLAP},
        {49, 50, SECTOR_LIST_VEHICLES_OVERLAP},
        {50, 50, SECTOR_LIST_VEHICLES},
    };
    EXPECT_EQ(ListingsOf(car), expected);
    EXPECT_EQ(EntryCount(car), 4);
    for (const CEntryInfoNode* entry = car->entryInfo.first; entry; entry = entry->next) {
        // An entry ties three things together: the node, the list it hangs in and the sector that
        // owns the list. Unlinking relies on them agreeing, since a node taken out of the wrong
        // list would damage that list's head.
        EXPECT_EQ(entry->node->entity, car);
        EXPECT_TRUE(entry->list >= entry->sector->lists && entry->list < entry->sector->lists + SECTOR_LIST_COUNT);
    }
}

TEST_F(PhysicalEntityTest, RelinkingKeepsItsNodesAndGivesBackThoseItNoLongerNeeds)
{
    CObject* ball = Add(new CObject(), kBall, CVector(1, 1, 0));
    // Taken after Add, so the node of the moving list is already paid for and the differences
    // below come from sector links alone.
    const int32_t freePointers = FreePtrNodes();
    const int32_t freeEntries = FreeEntryInfoNodes();
    const std::vector<CPtrNode*> nodes = NodesOf(ball);

    // Over another sector corner: four lists again, the same four nodes, no pool traffic.
    ball->matrix.position = CVector(41, -39, 0);
    // Writing the position does not touch the links, so a relink has to follow. Here x runs from
    // 36 to 46 across the border at 40, and y from -44 to -34 across the one at -40.
    ball->RelinkToSectors();
    const std::vector<Listing> moved = {
        {50, 48, SECTOR_LIST_OBJECTS_OVERLAP},
        {51, 48, SECTOR_LIST_OBJECTS_OVERLAP},
        {50, 49, SECTOR_LIST_OBJECTS_OVERLAP},
        {51, 49, SECTOR_LIST_OBJECTS},
    };
    EXPECT_EQ(ListingsOf(ball), moved);
    EXPECT_EQ(FreePtrNodes(), freePointers);
    EXPECT_EQ(FreeEntryInfoNodes(), freeEntries);
    // The order of the entries is kept too, as the old nodes are handed to the new sectors in
    // turn.
    EXPECT_EQ(NodesOf(ball), nodes);

    // Inside one sector: three pairs of nodes go back.
    ball->matrix.position = CVector(60, -20, 0);
    // The footprint, 55 to 65 by -25 to -15, lies wholly in column 51 and row 49, so one node and
    // one entry are enough.
    ball->RelinkToSectors();
    const std::vector<Listing> inside = {{51, 49, SECTOR_LIST_OBJECTS}};
    EXPECT_EQ(ListingsOf(ball), inside);
    EXPECT_EQ(EntryCount(ball), 1);
    // Both pools gain the same number, because a sector link costs one node and one entry. A
    // difference between them would mean a leak.
    EXPECT_EQ(FreePtrNodes(), freePointers + 3);
    EXPECT_EQ(FreeEntryInfoNodes(), freeEntries + 3);

    // And back over a corner: three pairs are taken again.
    ball->matrix.position = CVector(1, 1, 0);
    ball->RelinkToSectors();
    EXPECT_EQ(ListingsOf(ball).size(), 4u);
    EXPECT_EQ(FreePtrNodes(), freePointers);
    EXPECT_EQ(FreeEntryInfoNodes(), freeEntries);
}

TEST_F(PhysicalEntityTest, PositionsBeyondTheGridOrNotFiniteLinkIntoTheEdgeSectors)
{
    struct Case
    {
        float x, y;
        int32_t column, row;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // The grid has 100 columns and rows, from -2000 to 2000. Beyond it the index is held at 0 or
    // 99, and NaN goes to 0. The clamp matters because converting NaN or an infinity to an integer
    // is undefined in C++.
    const Case cases[] = {
        {2100, 20, 99, 50}, {-2100, 20, 0, 50}, {10, 3000, 50, 99}, {nan, 20, 0, 50}, {inf, -inf, 99, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        CObject* pebble = Add(new CObject(), kPebble, CVector(c.x, c.y, 0));
        const std::vector<Listing> expected = {{c.column, c.row, SECTOR_LIST_OBJECTS}};
        EXPECT_EQ(ListingsOf(pebble), expected);
        CWorld::RemoveEntity(pebble);
        // Removal has to find the links from the entity's entries, whatever the position is, or
        // the deleted pebble would stay listed in an edge sector.
        EXPECT_TRUE(ListingsOf(pebble).empty());
        delete pebble;
    }
}

TEST_F(PhysicalEntityTest, EmptyNodePoolsLeaveSectorsOutAndTheMovingListAloneWithATrace)
{
    std::vector<CPtrNode*> taken;
    // The taken nodes hang in no list; they just drain the pool until two are left for the five
    // that the ball needs.
    while (FreePtrNodes() > 2)
        taken.push_back(new CPtrNode());

    test::TraceCapture capture;
    CObject* ball = Add(new CObject(), kBall, CVector(1, 1, 0));  // four lists and the moving list
    // The sectors are linked first and use up both nodes, which leaves nothing for the moving
    // list.
    EXPECT_EQ(ListingsOf(ball).size(), 2u);
    // A sector without a node gets no entry either, so the two counts stay equal and a later
    // removal finds no half-made link.
    EXPECT_EQ(EntryCount(ball), 2);
    EXPECT_EQ(ball->movingNode, nullptr);
    EXPECT_EQ(CWorld::sMovingList.first, nullptr);
    // Two for the sectors left out and one for the moving list.
    EXPECT_EQ(capture.Traces().size(), 3u);
    EXPECT_TRUE(capture.HasTrace("No PtrNode left: model 800 does not join the moving list\n"));

    // Once nodes are free again a relink takes the sectors it lacked.
    for (CPtrNode* node : taken)
        delete node;
    // The two links already made are kept and the two missing ones added. Joining the moving list
    // is a separate call.
    ball->RelinkToSectors();
    EXPECT_EQ(ListingsOf(ball).size(), 4u);
    ball->JoinMovingList();
    EXPECT_NE(ball->movingNode, nullptr);
}

// ---- the moving list -------------------------------------------------------------------------------

TEST_F(PhysicalEntityTest, JoiningTwiceTakesOneNodeAndDeletionLeavesEveryList)
{
    CObject* box = Add(new CObject(), kBall, CVector(1, 1, 0));
    CPtrNode* node = box->movingNode;
    ASSERT_NE(node, nullptr);
    const int32_t freePointers = FreePtrNodes();
    // A second join must change nothing: another node would list the entity twice, and movingNode
    // could remember just one of them.
    box->JoinMovingList();
    EXPECT_EQ(box->movingNode, node);
    EXPECT_EQ(FreePtrNodes(), freePointers);
    EXPECT_EQ(CWorld::sMovingList.first, node);
    EXPECT_EQ(node->next, nullptr);

    // Deleted while still in the world, it takes its nodes out of every list.
    delete box;
    EXPECT_EQ(CWorld::sMovingList.first, nullptr);
    // Comparing with the full capacity, not with an earlier count, shows that nothing else in this
    // world holds a node.
    EXPECT_EQ(FreePtrNodes(), CPools::kPtrNodes);
    EXPECT_EQ(FreeEntryInfoNodes(), CPools::kEntryInfoNodes);

    CObject* other = Add(new CObject(), kPebble, CVector(1, 1, 0));
    other->LeaveMovingList();
    // The second call finds no node and does nothing, so a caller need not check first.
    other->LeaveMovingList();
    EXPECT_EQ(other->movingNode, nullptr);
    EXPECT_EQ(CWorld::sMovingList.first, nullptr);
}

}  // namespace
