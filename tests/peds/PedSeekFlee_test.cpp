// The seek step and the flee step on a floor: arriving beside a parked car, the gait and the turn
// on the spot, the arrival of the go-to-point objectives, the end of a flee and its extension, the
// turn away from a drop and the turn along an obstacle.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/Random.h"
#include "peds/PedWorld.h"
#include "vehicles/PathGraph.h"

namespace {

constexpr float kPi = 3.14159265f;
constexpr int32_t kCarModel = 702;  // a box 2 wide and 4 long

float HeadingError(float heading, float wanted)
{
    return std::fabs(std::remainder(heading - wanted, 2.0f * kPi));
}

class PedSeekFleeTest : public test::PedWorld
{
protected:
    void SetUp() override
    {
        PedWorld::SetUp();
        if (HasFatalFailure())
            return;
        CPathGraph::Init();  // no footpaths: a flee runs straight away
        DeclareBoxModel(kCarModel, CVector(-1.0f, -2.0f, -0.5f), CVector(1.0f, 2.0f, 1.0f));
        CTimer::frameCounter = 1;
    }
    void TearDown() override
    {
        PedWorld::TearDown();
        CPathGraph::Shutdown();
    }

    // A ped at the point facing +y, its per-ped random number 0.
    CPed* Walker(const CVector& at)
    {
        CPed* ped = Civilian(at);
        ped->randomSeed = 0;
        return ped;
    }
    // The flee step as the state switch runs it.
    static void FleeFrom(CPed* ped, float x, float y)
    {
        gFleeTarget = CVector2D(x, y);
        ped->Flee();
    }
};

// ---- seeking ------------------------------------------------------------------------------------------

TEST_F(PedSeekFleeTest, OneFrameInEightAParkedCarOnTheSeekPointIsReachedFromBesideIt)
{
    // The point lies beside the car's flank; the ped stands 2.0 from it. On the frames where
    // (0 + frame + 17) & 7 is 0 the arrival radius is 0.55 x 4.0 = 2.2 instead of 1.0.
    CCar* car = Car(CVector(0, 0, 0.5f), CVector(), kCarModel);
    CWorld::AddEntity(car);
    struct Case
    {
        const char* what;
        uint32_t frame;
        float distance;
        int32_t objective;
        bool arrives;
    } cases[] = {
        {"on the cycle's frame", 7, 2.0f, OBJ_NONE, true},
        {"on the cycle's next frame", 15, 2.0f, OBJ_NONE, true},
        {"off the cycle", 8, 2.0f, OBJ_NONE, false},
        {"beyond the car's reach", 7, 2.3f, OBJ_NONE, false},
        {"getting into a vehicle", 7, 2.0f, OBJ_ENTER_VEHICLE_AS_DRIVER, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CTimer::frameCounter = c.frame;
        CPed* ped = Walker(CVector(1.3f + c.distance, 0, 1.04f));
        ped->m_nPedState = PED_SEEK_POS;
        ped->m_nObjective = c.objective;
        ped->m_vecSeekPoint = CVector(1.3f, 0, 0.5f);
        ped->m_fSeekRadius = 1.0f;
        EXPECT_EQ(ped->Seek(), c.arrives);
    }
    CWorld::RemoveEntity(car);
}

TEST_F(PedSeekFleeTest, TheSeekGaitFollowsTheObjectiveAndATurnBehindIsMadeStanding)
{
    // The ped at the origin faces +y.
    struct Case
    {
        const char* what;
        float x, y;
        int32_t objective;
        bool hurry;
        ePedState state;
        eGait before, after;
    } cases[] = {
        {"ahead", 0, 10, OBJ_NONE, false, PED_SEEK_POS, GAIT_STILL, GAIT_WALK},
        {"ahead, running to the point", 0, 10, OBJ_RUN_TO_POINT, false, PED_SEEK_POS, GAIT_STILL, GAIT_RUN},
        {"ahead, hurrying", 0, 10, OBJ_NONE, true, PED_SEEK_POS, GAIT_STILL, GAIT_RUN},
        {"ahead and near, running to the point", 0, 1.8f, OBJ_RUN_TO_POINT, false, PED_SEEK_POS, GAIT_STILL, GAIT_WALK},
        {"straight behind", 0, -10, OBJ_NONE, false, PED_SEEK_POS, GAIT_WALK, GAIT_STILL},
        {"behind, nearly about", 1, -4, OBJ_RUN_TO_POINT, false, PED_SEEK_POS, GAIT_RUN, GAIT_STILL},
        {"behind to the side, far", 4, -2, OBJ_RUN_TO_POINT, false, PED_SEEK_POS, GAIT_STILL, GAIT_RUN},
        {"behind to the side, near", 0.8f, -0.5f, OBJ_NONE, false, PED_SEEK_POS, GAIT_WALK, GAIT_STILL},
        {"near while fleeing: no slower", 0, 1.5f, OBJ_NONE, false, PED_FLEE_POS, GAIT_RUN, GAIT_RUN},
        {"far while fleeing walking: faster", 0, 10, OBJ_RUN_TO_POINT, false, PED_FLEE_POS, GAIT_WALK, GAIT_RUN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CPed* ped = Walker(CVector(0, 0, 1.04f));
        ped->m_nPedState = c.state;
        ped->m_nObjective = c.objective;
        ped->SetPedFlag(PEDFLAG_B5, c.hurry);
        ped->m_nGait = c.before;
        ped->m_vecSeekPoint = CVector(c.x, c.y, 1.04f);
        ped->m_fSeekRadius = 0.5f;
        EXPECT_FALSE(ped->Seek());
        EXPECT_EQ(ped->m_nGait, c.after);
        EXPECT_LT(HeadingError(ped->m_fWantedHeading, std::atan2(-c.x, c.y)), 1e-5f);
    }
}

TEST_F(PedSeekFleeTest, ArrivingEndsTheDetourAndMarksTheGoToPointObjectives)
{
    struct Case
    {
        const char* what;
        int32_t objective;
        bool onTheWay;  // a footpath node on the way to the point
        bool reached, nextCleared;
    } cases[] = {
        {"at the point", OBJ_GO_TO_POINT_ON_FOOT, false, true, false},
        {"at a node on the way", OBJ_GO_TO_POINT_ANY_MEANS, true, false, true},
        {"without such an objective", OBJ_NONE, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CPathNode node;
        CPed* ped = Walker(CVector(0, 0, 1.04f));
        ped->m_nPedState = PED_SEEK_POS;
        ped->m_nGait = GAIT_WALK;
        ped->m_nObjective = c.objective;
        ped->m_pNextPathNode = c.onTheWay ? &node : nullptr;
        ped->m_vecSeekPoint = CVector(0, 0.3f, 1.04f);
        ped->m_nStateTimer = kNow + 900;
        ped->m_vecDetourPoint = CVector2D(2, 2);
        EXPECT_TRUE(ped->Seek());
        EXPECT_EQ(ped->m_nStateTimer, 0u);
        EXPECT_EQ(ped->m_vecDetourPoint, CVector2D());
        EXPECT_EQ(ped->TestPedFlag(PEDFLAG_D7), c.reached);
        EXPECT_EQ(ped->TestPedFlag(PEDFLAG_D5), c.objective != OBJ_NONE);
        EXPECT_EQ(ped->m_pNextPathNode, c.nextCleared || !c.onTheWay ? nullptr : &node);
    }

    // An entity sought that is gone: the ped stops and idles, drawn to no place.
    CPed* ped = Walker(CVector(0, 0, 1.04f));
    ped->m_nPedState = PED_SEEK_ENTITY;
    ped->m_nAttractorKind = 1;
    ped->m_vecSeekPoint = CVector(0, 10, 1.04f);
    EXPECT_FALSE(ped->Seek());
    EXPECT_EQ(ped->m_nPedState, PED_IDLE);
    EXPECT_EQ(ped->m_nGait, GAIT_STILL);
    EXPECT_EQ(ped->m_nAttractorKind, 0);
}

// ---- the end of a flee ----------------------------------------------------------------------------------

TEST_F(PedSeekFleeTest, AFleeFromANearEntityGoesOnFor5000MsAndOneWithoutTimeNeverEnds)
{
    struct Case
    {
        const char* what;
        bool fromEntity;
        float distance;
        uint32_t ms;
        bool goesOn;
        uint32_t newEnd;  // after the time has run out at kNow + 6001
    } cases[] = {
        {"an entity within 30.0", true, 29.0f, 6000, true, kNow + 6001 + 5000},
        {"an entity 31.0 away", true, 31.0f, 6000, false, 0},
        {"a point within 30.0", false, 20.0f, 6000, false, 0},
        {"an entity, no time limit", true, 100.0f, 0, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CTimer::timeInMilliseconds = kNow;
        CPed* danger = Walker(CVector(0, -c.distance, 1.04f));
        CPed* ped = Walker(CVector(0, 0, 1.04f));
        ped->m_nPedState = PED_IDLE;
        if (c.fromEntity)
            ped->SetFleeFromEntity(danger, c.ms);
        else
            ped->SetFleeFromPosition(CVector2D(0, -c.distance), c.ms);
        ASSERT_EQ(ped->m_nPedState, c.fromEntity ? PED_FLEE_ENTITY : PED_FLEE_POS);
        CTimer::timeInMilliseconds = kNow + 6001;
        FleeFrom(ped, 0, -c.distance);
        if (c.goesOn) {
            EXPECT_EQ(ped->m_nPedState, PED_FLEE_ENTITY);
            EXPECT_EQ(ped->m_nFleeEndTime, c.newEnd);
        } else {
            EXPECT_EQ(ped->m_nPedState, PED_IDLE);
            EXPECT_EQ(ped->m_nFleeEndTime, 0u);
            EXPECT_FALSE(ped->TestPedFlag(PEDFLAG_D5));
        }
    }
    // Without a limit, still fleeing long after.
    CPed* danger = Walker(CVector(0, -5, 1.04f));
    CPed* ped = Walker(CVector(0, 0, 1.04f));
    CTimer::timeInMilliseconds = kNow;
    ped->SetFleeFromEntity(danger, 0);
    CTimer::timeInMilliseconds = kNow + 3600000;
    FleeFrom(ped, 0, -5);
    EXPECT_EQ(ped->m_nPedState, PED_FLEE_ENTITY);
    EXPECT_EQ(ped->m_nFleeEndTime, 0u);
}

TEST_F(PedSeekFleeTest, AtTheEndOfAFleeARunnerCatchesItsBreathAndAWalkerLooksRoundHalfTheTime)
{
    for (eGait gait : {GAIT_RUN, GAIT_WALK}) {
        int none = 0, breath = 0, look = 0;
        for (uint32_t seed = 1; seed <= 24; seed++) {
            CTimer::timeInMilliseconds = kNow;
            CPed* ped = Walker(CVector(0, 0, 1.04f));
            ped->m_nPedState = PED_IDLE;
            ped->SetFleeFromPosition(CVector2D(0, -50), 1000);
            ped->m_nGait = gait;
            CTimer::timeInMilliseconds = kNow + 1001;
            SeedRandomNumber(seed);
            FleeFrom(ped, 0, -50);
            ASSERT_EQ(ped->m_nPedState, PED_IDLE);
            none += ped->m_nAmbientAction == 0;
            breath += ped->m_nAmbientAction == 20;
            look += ped->m_nAmbientAction == 3;
        }
        SCOPED_TRACE(gait);
        EXPECT_GT(none, 0);
        EXPECT_GT(gait == GAIT_RUN ? breath : look, 0);
        EXPECT_EQ(gait == GAIT_RUN ? look : breath, 0);
        EXPECT_EQ(none + breath + look, 24);
    }
}

// ---- turning while fleeing --------------------------------------------------------------------------------

TEST_F(PedSeekFleeTest, AFleeingPedTurnsFromADropAheadAndHoldsThatHeadingForTwoSeconds)
{
    // The floor ends at y = 50. Game times kNow and kNow + 32 .. 63 (mod 64) have bit 5 set and
    // clear; the ground test runs only on the first.
    struct Case
    {
        const char* what;
        float y;
        bool turns;
    } cases[] = {{"4.0 short of the edge", 47.0f, true}, {"on the open floor", 0.0f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CTimer::timeInMilliseconds = kNow;
        CPed* danger = Walker(CVector(0, c.y - 17.0f, 1.04f));
        CPed* ped = Walker(CVector(0, c.y, 1.04f));
        ped->m_nPedState = PED_IDLE;
        ped->SetFleeFromEntity(danger, 0);
        FleeFrom(ped, 0, c.y - 17.0f);
        if (!c.turns) {
            EXPECT_LT(HeadingError(ped->m_fWantedHeading, 0.0f), 1e-5f);
            EXPECT_EQ(ped->m_nStateTimer, 0u);
            continue;
        }
        EXPECT_LT(HeadingError(ped->m_fWantedHeading, 1.963495f), 1e-5f);
        EXPECT_EQ(ped->m_nStateTimer, kNow + 2000);
        CTimer::timeInMilliseconds = kNow + 1000;
        FleeFrom(ped, 0, c.y - 17.0f);
        EXPECT_LT(HeadingError(ped->m_fWantedHeading, 1.963495f), 1e-5f);
        CTimer::timeInMilliseconds = kNow + 2100;
        FleeFrom(ped, 0, c.y - 17.0f);
        EXPECT_LT(HeadingError(ped->m_fWantedHeading, 0.0f), 1e-5f);
    }
}

TEST_F(PedSeekFleeTest, AnObstacleRunIntoTurnsTheFleeAlongItsNormalAsTheTimeRunsOut)
{
    // The ped at (0, 5) runs away from the obstacle at the origin (heading 0); the contact's normal
    // points along +x (heading -pi/2); the heading wanted before is 0.4.
    struct Case
    {
        uint32_t left;  // ms of the obstacle time left: f = left x 0.0008
        float wanted;
    } cases[] = {
        {625, 0.5f * (-kPi / 4.0f) + 0.5f * 0.4f},  // f 0.5: halfway to between the two
        {1500, 0.4f * (-kPi / 2.0f)},              // f 1.2: 0.4 of the way from away to the normal
        {2000, -kPi / 2.0f},                       // f 1.6: the normal
    };
    CCar* obstacle = Car(CVector(0, 0, 0.5f), CVector(), kCarModel);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.left);
        const uint32_t now = kNow + 40;  // bit 5 clear: no ground test
        CTimer::timeInMilliseconds = now;
        CPed* ped = Walker(CVector(0, 5, 1.04f));
        ped->m_nPedState = PED_IDLE;
        ped->SetFleeFromPosition(CVector2D(0, -50), 10000);
        ped->m_fWantedHeading = 0.4f;
        ped->Watch(ped->m_pObstacleEntity, static_cast<CEntity*>(obstacle));
        ped->m_nObstacleTime = now + c.left;
        ped->maxImpulseNormal = CVector(1, 0, 0);
        FleeFrom(ped, 0, -50);
        EXPECT_NEAR(ped->m_fWantedHeading, c.wanted, 1e-3f);
    }
}

}  // namespace
