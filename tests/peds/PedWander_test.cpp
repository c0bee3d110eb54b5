// Wandering along a small footpath graph built as a level load builds it: a junction with a dead
// end to the north, a marked crossing to the east, a crossing under traffic lights to the west and
// a path on to the south; walls that stand in the way of its links. Also the start of a walk, the
// player's grid path, roaming, the nudge away from vehicles and the sidestep for a ped ahead.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/Random.h"
#include "core/Rect.h"
#include "peds/PedWorld.h"
#include "support/TraceCapture.h"
#include "vehicles/PathGraph.h"
#include "vehicles/PathGraphLinkTest.h"
#include "world/Treadable.h"

namespace {

constexpr float kPi = 3.14159265f;
constexpr int16_t kFootpathModel = 1250;
constexpr int32_t kWallAcrossY = 701;  // a wall that stands across a path running along y
constexpr int32_t kWallAcrossX = 702;  // ... along x
constexpr int32_t kCarModel = 703;

// Ambient actions and directions the walk uses.
constexpr int32_t kWaitForLights = 1;
constexpr int32_t kStopAndLook = 2;
constexpr int32_t kTurnBack = 8;

int16_t Sixteenths(float units)
{
    return static_cast<int16_t>(units * 16.0f);
}

float HeadingError(float heading, float wanted)
{
    return std::fabs(std::remainder(heading - wanted, 2.0f * kPi));
}

class PedWanderTest : public test::PedWorld
{
protected:
    void SetUp() override
    {
        PedWorld::SetUp();
        if (HasFatalFailure())
            return;
        DeclareWall(kWallAcrossY, CVector(-1.0f, -0.25f, 0.0f), CVector(1.0f, 0.25f, 4.0f));
        DeclareWall(kWallAcrossX, CVector(-0.25f, -1.0f, 0.0f), CVector(0.25f, 1.0f, 4.0f));
        DeclareBoxModel(kCarModel, CVector(-1.0f, -2.0f, -0.5f), CVector(1.0f, 2.0f, 1.0f));
        CTimer::frameCounter = 0;
        BuildFootpaths();
    }
    void TearDown() override
    {
        PedWorld::TearDown();
        CPathGraph::Shutdown();
        delete mPathObject;
    }

    static void DeclareWall(int32_t id, const CVector& min, const CVector& max)
    {
        CColModel* col = DeclareBoxModel(id, min, max);
        col->boxes = new CCollisionBox[1];
        col->boxes[0].Set(min, max, 0, 0);
        col->numBoxes = 1;
    }

    // The footpaths of one placed piece: C (0, 0) joined to N (0, 10), a dead end; to E (10, 0)
    // over a marked crossing; to W (-10, 0) over a crossing with lights; to S (0, -10), which goes
    // on to S2 (0, -20).
    void BuildFootpaths()
    {
        CPathGraph::Init();
        CPathGraph::AllocateModelPathTables(kFootpathModel + 1);
        struct Entry
        {
            float x, y;
            int8_t next;
            bool crossing;
        };
        const Entry entries[] = {{0, 0, -1, false},  {0, 10, 0, false}, {10, 0, 0, true},
                                 {0, -10, 0, false}, {-10, 0, 0, true}, {0, -20, 3, false}};
        for (int16_t k = 0; k < 6; k++) {
            const Entry& e = entries[k];
            CPathGraph::StorePedPathEntry(kFootpathModel, k, PATH_ENTRY_INTERNAL, e.next, Sixteenths(e.x),
                                          Sixteenths(e.y), 0, e.crossing);
        }
        mPathObject = new CTreadable();
        mPathObject->modelIndex = kFootpathModel;
        CPathGraph::RegisterPathObject(mPathObject);
        CPathGraph::PreparePathData();
        ASSERT_EQ(CPathGraph::sNumPedNodes, 6);
        C = Node(0, 0), N = Node(0, 10), E = Node(10, 0), S = Node(0, -10), W = Node(-10, 0);
        ASSERT_TRUE(C && N && E && S && W);
        // The lights at the west crossing come with the traffic lights.
        for (const auto& [a, b] : {std::pair{C, W}, std::pair{W, C}})
            CPathGraph::sLinkFlags[test::LinkBetween(Index(a), Index(b))] |= CPathGraph::kLinkCrossingLights;
    }
    static CPathNode* Node(float x, float y)
    {
        for (int32_t n = 0; n < CPathGraph::sNumNodes; n++) {
            if (CPathGraph::sNodes[n].position.x == x && CPathGraph::sNodes[n].position.y == y)
                return &CPathGraph::sNodes[n];
        }
        return nullptr;
    }
    static int32_t Index(const CPathNode* node) { return int32_t(node - CPathGraph::sNodes); }

    // A wanderer standing on the node it was walking to, from the node before, in the direction.
    CPed* ArrivedWanderer(CPathNode* at, CPathNode* from, int8_t direction)
    {
        CPed* ped = Civilian(at->position + CVector(0, 0, 1.04f));
        PutOnNode(ped, at, from, direction);
        return ped;
    }
    static void PutOnNode(CPed* ped, CPathNode* at, CPathNode* from, int8_t direction)
    {
        ped->matrix.SetTranslate(at->position.x, at->position.y, at->position.z + 1.04f);
        ped->randomSeed = 0;
        ped->m_nPedState = PED_WANDER_PATH;
        ped->m_nGait = GAIT_WALK;
        ped->m_nAmbientAction = 0;
        ped->m_pNextPathNode = at;
        ped->m_pPreviousPathNode = from;
        ped->m_nWanderDirection = direction;
    }
    CBuilding* Wall(const CVector& at, bool acrossY)
    {
        return Keep(Add(new CBuilding(), acrossY ? kWallAcrossY : kWallAcrossX, at));
    }

    CTreadable* mPathObject = nullptr;
    CPathNode *C = nullptr, *N = nullptr, *E = nullptr, *S = nullptr, *W = nullptr;
};

// ---- the next node ------------------------------------------------------------------------------------

TEST_F(PedWanderTest, AtADeadEndTheWandererScratchesItsHeadAndWalksBack)
{
    CPed* ped = ArrivedWanderer(N, C, 0);
    ped->SetWanderPath();
    EXPECT_EQ(ped->m_nPedState, PED_WANDER_PATH);
    EXPECT_EQ(ped->m_pPreviousPathNode, N);
    EXPECT_EQ(ped->m_pNextPathNode, C);
    EXPECT_EQ(ped->m_nWanderDirection, 4);
    EXPECT_EQ(ped->m_nAmbientAction, kTurnBack);
    EXPECT_EQ(ped->m_nAmbientActionTime, kNow + 3500);

    // The next step heads back south to the junction.
    ped->SetWanderPath();
    EXPECT_EQ(ped->m_vecSeekPoint, C->position + CVector(0, 0, 1.0f));
    EXPECT_LT(HeadingError(ped->m_fWantedHeading, kPi), 1e-4f);
    EXPECT_EQ(ped->m_pNextPathNode, C);
}

TEST_F(PedWanderTest, WallsOnEveryLinkStopTheWandererWithAReportAndTheWayBackIsTakenLast)
{
    struct Case
    {
        const char* what;
        bool wallSouth;
        bool stops;
    } cases[] = {
        {"walls on all four links", true, true},
        {"the way back open", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<CBuilding*> walls = {Wall(CVector(0, 5, 0), true), Wall(CVector(5, 0, 0), false),
                                         Wall(CVector(-5, 0, 0), false)};
        if (c.wallSouth)
            walls.push_back(Wall(CVector(0, -5, 0), true));
        CPed* ped = ArrivedWanderer(C, S, 0);
        test::TraceCapture traces;
        ped->SetWanderPath();
        if (c.stops) {
            EXPECT_EQ(ped->m_nPedState, PED_IDLE);
            EXPECT_EQ(ped->m_nGait, GAIT_STILL);
            EXPECT_EQ(traces.Errors(), std::vector<std::string>{"Can't find valid path node, SetWanderPath, Ped"});
        } else {
            EXPECT_EQ(ped->m_nPedState, PED_WANDER_PATH);
            EXPECT_EQ(ped->m_pNextPathNode, S);
            EXPECT_EQ(ped->m_nWanderDirection, 4);
            EXPECT_EQ(ped->m_nAmbientAction, kTurnBack);
            EXPECT_TRUE(traces.Errors().empty());
        }
        for (CBuilding* wall : walls)
            CWorld::RemoveEntity(wall);
    }
}

TEST_F(PedWanderTest, OneArrivalInTenTurnsLeftAndOneInTenRightAndCrossingsStopTheWalker)
{
    // r100 = (frame x 3 + 0) mod 100 takes each value ten times over 1000 frames: 91..99 turn
    // left, 81..90 right.
    CPed* ped = ArrivedWanderer(C, S, 0);
    int left = 0, right = 0, straight = 0;
    for (uint32_t frame = 0; frame < 1000; frame++) {
        CTimer::frameCounter = frame;
        PutOnNode(ped, C, S, 0);
        ped->SetWanderPath();
        const int32_t r = int32_t(frame * 3 % 100);
        if (ped->m_pNextPathNode == W) {
            left++;
            EXPECT_GT(r, 90) << frame;
            EXPECT_EQ(ped->m_nWanderDirection, 6);
            EXPECT_EQ(ped->m_nAmbientAction, kWaitForLights) << frame;
        } else if (ped->m_pNextPathNode == E) {
            right++;
            EXPECT_GT(r, 80) << frame;
            EXPECT_EQ(ped->m_nWanderDirection, 2);
            EXPECT_EQ(ped->m_nAmbientAction, kStopAndLook) << frame;
        } else {
            straight++;
            EXPECT_EQ(ped->m_pNextPathNode, N) << frame;
            EXPECT_EQ(ped->m_nAmbientAction, 0) << frame;
        }
    }
    EXPECT_EQ(left, 90);
    EXPECT_EQ(right, 100);
    EXPECT_EQ(straight, 810);
}

TEST_F(PedWanderTest, WithoutANextNodeOrAnyFootpathTheWandererIdles)
{
    CPed* lost = ArrivedWanderer(C, S, 0);
    lost->m_pNextPathNode = nullptr;
    test::TraceCapture traces;
    lost->SetWanderPath();
    EXPECT_EQ(lost->m_nPedState, PED_IDLE);
    EXPECT_TRUE(traces.HasTrace("THIS SHOULDN@T HAPPEN TOO OFTEN\n"));

    // No footpaths at all: the node reached (from afar, with a wide radius) leads nowhere.
    CPathGraph::Init();
    CPathNode lone;
    lone.position = CVector(3, 0, 0);
    CPed* ped = Civilian(CVector(0, 0, 1.04f));
    PutOnNode(ped, &lone, nullptr, 0);
    ped->matrix.SetTranslate(0, 0, 1.04f);
    ped->m_fSeekRadius = 5.0f;
    traces.Clear();
    ped->SetWanderPath();
    EXPECT_EQ(ped->m_nPedState, PED_IDLE);
    EXPECT_EQ(traces.Errors(), std::vector<std::string>{"Can't find valid path node, SetWanderPath, Ped"});
}

// ---- the start --------------------------------------------------------------------------------------------

TEST_F(PedWanderTest, AWanderStartsOnTheFirstNodeInTheDirectionTakenModuloEight)
{
    struct Case
    {
        int32_t direction;
        const CPathNode* const* node;
        int8_t found;
    } cases[] = {{2, &E, 2}, {10, &E, 2}, {-4, &S, 4}, {6, &W, 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.direction);
        CPed* ped = Civilian(CVector(0.5f, 0.5f, 1.04f));
        ped->SetPedFlag(PEDFLAG_B5);
        EXPECT_TRUE(ped->StartWanderPath(c.direction));
        EXPECT_EQ(ped->m_nPedState, PED_WANDER_PATH);
        EXPECT_EQ(ped->m_nGait, GAIT_WALK);
        EXPECT_EQ(ped->m_pNextPathNode, *c.node);
        EXPECT_EQ(ped->m_nWanderDirection, c.found);
        EXPECT_FALSE(ped->TestPedFlag(PEDFLAG_B5));
    }

    // Not in control, it keeps the direction for later; told to stay put, it idles.
    CPed* falling = Civilian(CVector(0.5f, 0.5f, 1.04f));
    falling->m_nPedState = PED_FALL;
    EXPECT_FALSE(falling->StartWanderPath(13));
    EXPECT_EQ(falling->m_nWanderDirection, 5);
    EXPECT_TRUE(falling->TestPedFlag(PEDFLAG_G3));
    EXPECT_EQ(falling->m_nPedState, PED_FALL);
    CPed* guard = Civilian(CVector(0.5f, 0.5f, 1.04f));
    guard->m_nPedState = PED_SEEK_POS;
    guard->SetPedFlag(PEDFLAG_E0);
    EXPECT_FALSE(guard->StartWanderPath(2));
    EXPECT_EQ(guard->m_nPedState, PED_IDLE);
    EXPECT_EQ(guard->m_pNextPathNode, nullptr);
}

TEST_F(PedWanderTest, FromDirectionZeroTheSearchGivesUpAtARandomStopAndFromOthersAfterAllEight)
{
    CPathGraph::Init();  // no footpaths: every direction finds nothing
    for (uint32_t seed : {1u, 7u, 12345u, 99u, 4242u}) {
        SCOPED_TRACE(seed);
        CPed* ped = Civilian(CVector(0, 0, 1.04f));
        SeedRandomNumber(seed);
        const int32_t stop = 1 + GetRandomNumber() * 6 / 32768;
        SeedRandomNumber(seed);
        EXPECT_FALSE(ped->StartWanderPath(0));
        EXPECT_EQ(ped->m_nWanderDirection, stop);
        EXPECT_GE(stop, 1);
        EXPECT_LE(stop, 6);
        EXPECT_EQ(ped->m_nPedState, PED_IDLE);
    }
    // Any other direction, also one given outside 0..7, comes round to itself and stops there.
    for (int32_t direction : {3, 11, -5}) {
        CPed* ped = Civilian(CVector(0, 0, 1.04f));
        EXPECT_FALSE(ped->StartWanderPath(direction));
        EXPECT_EQ(ped->m_nWanderDirection, 3) << direction;
        EXPECT_EQ(ped->m_nPedState, PED_IDLE) << direction;
    }
}

// ---- fleeing along the footpaths ------------------------------------------------------------------

TEST_F(PedWanderTest, AFleeAlongTheFootpathsDropsANodeThatLeadsBackTowardsTheDanger)
{
    // The danger lies 20 south of the junction: away from it is direction 0, north.
    struct Case
    {
        const char* what;
        CPathNode* at;
        CPathNode* next;
        int8_t direction;
        bool chatting;  // m_nChatTime still running: the node is not weighed
        CPathNode* wantNext;
        bool footpaths;  // still fleeing along the footpaths afterwards
    } cases[] = {
        {"a node towards the danger", C, S, 4, false, N, true},
        {"the same node while the last choice holds", C, S, 4, true, S, true},
        {"a node to the side", C, E, 2, false, E, true},
        {"a node across the danger's line", C, W, 6, false, W, true},
        {"at the dead end, only the way back", N, nullptr, 0, false, nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CPed* ped = Civilian(c.at->position + CVector(0, 0, 1.04f));
        ped->m_nPedState = PED_IDLE;
        ped->SetFleeFromPosition(CVector2D(0, -20), 10000);
        ASSERT_TRUE(ped->TestPedFlag(PEDFLAG_D5));
        ped->m_pNextPathNode = c.next;
        ped->m_pPreviousPathNode = c.at;
        ped->m_nWanderDirection = c.direction;
        ped->m_nChatTime = c.chatting ? kNow + 1000 : 0;
        gFleeTarget = CVector2D(0, -20);
        ped->Flee();
        EXPECT_EQ(ped->m_pNextPathNode, c.wantNext);
        EXPECT_EQ(ped->TestPedFlag(PEDFLAG_D5), c.footpaths);
        EXPECT_FALSE(ped->TestPedFlag(PEDFLAG_B5));
        EXPECT_EQ(ped->m_nGait, GAIT_RUN);
        if (c.wantNext == N && c.next == S) {
            EXPECT_EQ(ped->m_pPreviousPathNode, S);
            EXPECT_EQ(ped->m_nWanderDirection, 0);
            EXPECT_EQ(ped->m_nChatTime, kNow + 2000);
        } else if (c.wantNext) {
            EXPECT_EQ(ped->m_vecSeekPoint, c.wantNext->position);
        }
    }
}

// ---- the grid path, roaming and the nudge ------------------------------------------------------------------

TEST_F(PedWanderTest, AGridWalkEndsOnceItsIndexReachesTheCountAndNeverReadsPastIt)
{
    // Both the seek step and the walk move the index on at each point reached.
    CPed* ped = Civilian(CVector(0, 0, 1.04f));
    ped->m_nPedState = PED_IDLE;
    ped->StorePreviousState();
    ped->m_nPedState = PED_FOLLOW_GRID_PATH;
    ped->m_aPathPoints[0] = CVector2D(0, 3);
    ped->m_aPathPoints[1] = CVector2D(0, 6);
    ped->m_aPathPoints[2] = CVector2D(0, 9);
    ped->m_aPathPoints[3] = CVector2D(50, 50);  // not filled: never sought
    ped->m_nPathPointCount = 3;
    ped->m_nPathPointIndex = 0;
    EXPECT_TRUE(ped->HasGridPathPoints());
    ped->StepPathWalk();
    EXPECT_EQ(ped->m_vecSeekPoint, CVector(0, 3, 1.04f));
    EXPECT_EQ(ped->m_nPathPointIndex, 0);

    ped->matrix.SetTranslate(0, 3, 1.04f);
    ped->StepPathWalk();
    EXPECT_EQ(ped->m_nPathPointIndex, 2);
    EXPECT_EQ(ped->m_nPedState, PED_FOLLOW_GRID_PATH);
    ped->StepPathWalk();  // the last point next, not the one between
    EXPECT_EQ(ped->m_vecSeekPoint, CVector(0, 9, 1.04f));

    ped->matrix.SetTranslate(0, 9, 1.04f);
    ped->StepPathWalk();
    EXPECT_EQ(ped->m_nPathPointIndex, 4);
    EXPECT_FALSE(ped->HasGridPathPoints());
    EXPECT_EQ(ped->m_nPedState, PED_IDLE);

    // An index or a count from a save beyond the points: the walk ends without seeking.
    for (const auto& [index, count] : {std::pair<int16_t, int16_t>{9, 3}, {-2, 3}, {12, 40}}) {
        ped->m_nPedState = PED_IDLE;
        ped->StorePreviousState();
        ped->m_nPedState = PED_FOLLOW_GRID_PATH;
        ped->m_vecSeekPoint = CVector(1, 1, 1);
        ped->m_nPathPointIndex = index;
        ped->m_nPathPointCount = count;
        ped->StepPathWalk();
        EXPECT_EQ(ped->m_nPedState, PED_IDLE) << index;
        EXPECT_EQ(ped->m_vecSeekPoint, CVector(1, 1, 1)) << index;
    }
}

TEST_F(PedWanderTest, ARoamerPicksANewPointInItsRectangleAndOneWithoutARectangleKeepsItsPoint)
{
    // r1000 = frame x 3 mod 1000 above 997 on frame 666 (998).
    CRect area(10.0f, 30.0f, 20.0f, 20.0f);
    for (CRect* rect : {&area, static_cast<CRect*>(nullptr)}) {
        for (uint32_t frame : {665u, 666u}) {
            SCOPED_TRACE(std::to_string(frame) + (rect ? " with a rectangle" : " without one"));
            CTimer::frameCounter = frame;
            CPed* ped = Civilian(CVector(2, 2, 1.04f));
            ped->randomSeed = 0;
            ped->m_nPedState = PED_ROAM;
            ped->m_pRoamArea = rect;
            ped->m_vecSeekPoint = CVector(2, 2, 1.04f);
            ped->StepRoam();
            if (rect && frame == 666) {
                EXPECT_EQ(ped->m_nPedState, PED_SEEK_POS);
                EXPECT_EQ(ped->m_nStoredState, PED_ROAM);
                EXPECT_EQ(ped->m_fSeekRadius, 2.5f);
                EXPECT_GE(ped->m_vecSeekPoint.x, 10.0f);
                EXPECT_LT(ped->m_vecSeekPoint.x, 20.0f);
                EXPECT_GE(ped->m_vecSeekPoint.y, 20.0f);
                EXPECT_LT(ped->m_vecSeekPoint.y, 30.0f);
                EXPECT_EQ(ped->m_vecSeekPoint.z, 1.04f);
            } else {
                EXPECT_EQ(ped->m_nPedState, PED_ROAM);
                EXPECT_EQ(ped->m_vecSeekPoint, CVector(2, 2, 1.04f));
            }
        }
    }
}

TEST_F(PedWanderTest, ARoamerTurnsAnEighthOfAHalfTurnForEachVehicleItTouches)
{
    // The car's sphere has radius 2.36 (its box from (-1, -2, -0.5) to (1, 2, 1)): the ped turns
    // when its centre lies within 3.36 of the car's, across the ground.
    struct Case
    {
        float carX;
        uint32_t timer;
        float turn;
    } cases[] = {{3.0f, 0, 0.392699f}, {3.5f, 0, 0.0f}, {3.0f, kNow + 100, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.carX);
        CCar* car = Car(CVector(c.carX, 0, 0.5f), CVector(), kCarModel);
        CWorld::AddEntity(car);
        CPed* ped = Civilian(CVector(0, 0, 1.04f));
        ped->m_nPedState = PED_ROAM;
        ped->m_nStateTimer = c.timer;
        ped->m_fWantedHeading = 0.1f;
        ped->NudgeAwayFromObstacles();
        EXPECT_NEAR(ped->m_fWantedHeading, 0.1f + c.turn, 1e-5f);
        CWorld::RemoveEntity(car);
    }
}

// ---- the sidestep ---------------------------------------------------------------------------------------------

TEST_F(PedWanderTest, AWalkerStepsAsideForAnAvoidedPedAheadUnlessItsTemperWins)
{
    struct Case
    {
        const char* what;
        uint8_t temper, fear;
        bool avoided, seeksIt;
        bool steps;
    } cases[] = {
        {"temper 60, fear 40", 60, 40, true, false, false},
        {"temper 40, fear 60", 40, 60, true, false, true},
        {"temper 50, fear 40: not above 50", 50, 40, true, false, true},
        {"a type it does not avoid", 40, 60, false, false, false},
        {"the ped it walks to", 40, 60, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CPedType::GetPedTypeToChange(PEDTYPE_CIVMALE)->avoidMask =
            c.avoided ? CPedType::GetPedType(PEDTYPE_CIVFEMALE).flag : 0;
        CPed* walker = Civilian(CVector(0, 0, 1.04f));
        CPed* other = MakePed(new CPed(PEDTYPE_CIVFEMALE), CVector(0.3f, 1.5f, 1.04f), kPi);
        walker->m_pStats->temper = c.temper;
        walker->m_pStats->fear = c.fear;
        walker->m_nGait = GAIT_WALK;
        walker->randomSeed = 0;
        walker->m_apNearbyPeds[0] = other;
        if (c.seeksIt)
            walker->Watch(walker->m_pSeekEntity, static_cast<CEntity*>(other));
        walker->m_fWantedHeading = 0.0f;
        CTimer::frameCounter = 100;  // r1000 300: 560 ms
        walker->SidestepPedAhead();
        if (c.steps) {
            EXPECT_NEAR(walker->m_fWantedHeading, 0.785398f, 1e-5f);
            EXPECT_EQ(walker->m_nStateTimer, kNow + 560);
            EXPECT_EQ(walker->m_pLookEntity, other);
            EXPECT_GE(walker->m_nLookTimer, kNow + 500);
            EXPECT_LT(walker->m_nLookTimer, kNow + 800);
            // It steps once, then walks on until its timer has passed.
            walker->SidestepPedAhead();
            EXPECT_NEAR(walker->m_fWantedHeading, 0.785398f, 1e-5f);
        } else {
            EXPECT_EQ(walker->m_fWantedHeading, 0.0f);
            EXPECT_EQ(walker->m_nStateTimer, 0u);
        }
    }
}

}  // namespace
