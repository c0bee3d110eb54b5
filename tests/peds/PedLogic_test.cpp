// The ped's logic step: the dead body's blood, dying on too little health, the wait for what the
// ped stands on, the stuck counter, the fall that touches something, what a wall, a car or another
// ped does to the ped, the steps of the states with entries of their own, and the return to a
// stored state. The peds wear the ped fixture clump and play the clips of a written clip file;
// a floor stands under them.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "anim/ClipIds.h"
#include "core/General.h"
#include "core/SystemFacts.h"
#include "gameplay/Fires.h"
#include "peds/PedWorld.h"
#include "peds/PolicePed.h"
#include "render/EffectId.h"
#include "vehicles/PathGraph.h"

namespace {

constexpr int32_t kWallModel = 701;
constexpr int32_t kCarModel = 702;
constexpr int32_t kHeavyCarModel = 124;
constexpr float kPi = 3.14159265f;
constexpr float kDegrees = kPi / 180.0f;

// What the links saw and what the camera they stand for shows.
test::PedLinksSeen& gLinks = test::PedLinksSeen::Get();

class PedLogicTest : public test::PedWorld
{
protected:
    void SetUp() override
    {
        PedWorld::SetUp();
        if (HasFatalFailure())
            return;
        CPathGraph::Init();
        DeclareBoxModel(kWallModel, CVector(-10.0f, -0.5f, 0.0f), CVector(10.0f, 0.5f, 5.0f));
        DeclareBoxModel(kCarModel, CVector(-1.0f, -2.0f, -0.5f), CVector(1.0f, 2.0f, 1.0f));
        DeclareBoxModel(kHeavyCarModel, CVector(-1.0f, -2.0f, -0.5f), CVector(1.0f, 2.0f, 1.0f));
    }
    void TearDown() override
    {
        PedWorld::TearDown();
        CPathGraph::Shutdown();
    }

    CCar* Car(const CVector& at, const CVector& speed, int32_t model = kCarModel)
    {
        return PedWorld::Car(at, speed, model);
    }
    // The ped's last collision as the collision passes record it.
    static void Collided(CPed* ped, CEntity* with, const CVector& normal, float impulse = 1.0f)
    {
        ped->maxImpulse = impulse;
        ped->maxImpulseEntity = with;
        ped->maxImpulseNormal = normal;
    }
    // A ped path node at the point.
    static CPathNode* PedNode(const CVector& at)
    {
        CPathNode& node = CPathGraph::sNodes[CPathGraph::sNumNodes++];
        CPathGraph::sNumPedNodes++;
        node.position = at;
        node.flags = 1;
        return &node;
    }
};

// The number of permanent shadows in use.
int32_t PermanentShadows()
{
    int32_t n = 0;
    for (const CPermanentShadow& shadow : CShadows::permanentShadows)
        n += shadow.type != 0;
    return n;
}

const CStaticShadow* StaticShadowOf(const void* owner)
{
    for (const CStaticShadow& shadow : CShadows::staticShadows) {
        if (shadow.polygons && shadow.id == EffectIdOf(owner))
            return &shadow;
    }
    return nullptr;
}

}  // namespace

// ---- the dead ------------------------------------------------------------------------------------

TEST_F(PedLogicTest, ADeadPedsBloodSpreadsFromTwoSecondsToSevenAndItsPoolIsPlacedOnce)
{
    const bool goreBefore = gGoreEnabled;
    gGoreEnabled = true;
    CPed* dead = Civilian(CVector(0.0f, 0.0f, 1.0f));
    dead->m_nPedState = PED_DEAD;
    dead->m_nBloodyFootprints = kNow;  // the time of death
    CPed* near = Civilian(CVector(0.1f, 0.0f, 1.0f));
    CPlayerPed* player = Player(CVector(0.0f, 0.5f, 1.0f));
    CPed* far = Civilian(CVector(-0.7f, 0.0f, 1.0f));
    CPed* dying = Civilian(CVector(0.05f, 0.0f, 1.0f));
    dying->m_nPedState = PED_DYING;
    // In the world, where the nearby list finds them and keeps them.
    for (CPed* ped : {dead, near, static_cast<CPed*>(player), far, dying})
        CWorld::AddEntity(ped);
    dead->m_apNearbyPeds[0] = dying;
    dead->m_apNearbyPeds[1] = near;
    dead->m_apNearbyPeds[2] = player;
    dead->m_apNearbyPeds[3] = far;
    dead->m_nNearbyPedCount = 4;

    struct Case
    {
        uint32_t sinceDeath;
        int16_t cameraMode;
        bool nearIn, playerIn, farIn, playerLooks;
        float staticSize;  // 0: none stored this frame
        int32_t pools;
    } cases[] = {
        {1999, 4, false, false, false, false, 0.0f, 0},  {2000, 4, false, false, false, false, 0.0f, 0},
        {4500, 4, true, false, false, false, 0.375f, 0}, {7000, 4, true, true, true, true, 0.0f, 1},
        {7001, 16, true, true, true, false, 0.0f, 1},  // from inside a vehicle he does not look
    };
    for (const Case& c : cases) {
        CTimer::timeInMilliseconds = kNow + c.sinceDeath;
        gLinks.cameraMode = c.cameraMode;
        for (CPed* ped : {near, static_cast<CPed*>(player), far, dying}) {
            ped->m_nBloodyFootprints = 0;
            ped->ClearPedFlag(PEDFLAG_E6);
            ped->ClearPedFlag(PEDFLAG_A4);
            ped->m_pLookEntity = nullptr;
            ped->m_nLookTimer = 0;
        }
        dead->StepLogic();
        const auto expectBloody = [&](CPed* ped, bool in, const char* who) {
            EXPECT_EQ(ped->m_nBloodyFootprints, in ? 200u : 0u) << who << " at " << c.sinceDeath;
            EXPECT_EQ(ped->TestPedFlag(PEDFLAG_E6), in) << who << " at " << c.sinceDeath;
        };
        expectBloody(near, c.nearIn, "near");
        expectBloody(player, c.playerIn, "player");
        expectBloody(far, c.farIn, "far");
        expectBloody(dying, false, "dying");
        EXPECT_EQ(player->m_pLookEntity, c.playerLooks ? dead : nullptr) << c.sinceDeath;
        EXPECT_EQ(player->m_nLookTimer, c.playerLooks ? CTimer::timeInMilliseconds + 500 : 0u) << c.sinceDeath;
        const CStaticShadow* pool = StaticShadowOf(dead);
        if (c.staticSize > 0.0f) {
            ASSERT_NE(pool, nullptr) << c.sinceDeath;
            EXPECT_FLOAT_EQ(pool->frontX, c.staticSize);
            EXPECT_EQ(pool->lastRefresh, CTimer::timeInMilliseconds);
        } else {
            EXPECT_TRUE(!pool || pool->lastRefresh != CTimer::timeInMilliseconds) << c.sinceDeath;
        }
        EXPECT_EQ(PermanentShadows(), c.pools) << c.sinceDeath;
        EXPECT_EQ(dead->m_bBloodPoolPlaced, c.pools) << c.sinceDeath;
    }
    // The pool is the full one and lasts 40 s; the body never moved.
    for (const CPermanentShadow& shadow : CShadows::permanentShadows) {
        if (shadow.type == 0)
            continue;
        EXPECT_FLOAT_EQ(shadow.frontX, 0.75f);
        EXPECT_EQ(shadow.lifeTime, 40000u);
        EXPECT_EQ(shadow.texture, CShadows::bloodPoolTexture);
    }
    EXPECT_EQ(dead->moveSpeed, CVector());
    gGoreEnabled = goreBefore;
}

TEST_F(PedLogicTest, APedStartsDyingAtOneHealthInControlOnly)
{
    struct Case
    {
        ePedState state;
        float health;
        ePedFlag flag;  // set unless PEDFLAG_A0
        bool dies;
    } cases[] = {
        {PED_STATE_34, 1.0f, PEDFLAG_A0, true}, {PED_IDLE, 0.5f, PEDFLAG_A0, true},
        {PED_JUMP, 1.0f, PEDFLAG_A0, false},    {PED_STATE_34, 1.01f, PEDFLAG_A0, false},
        {PED_IDLE, 1.0f, PEDFLAG_B3, false},  // falls first
        {PED_IDLE, 1.0f, PEDFLAG_B4, false},
    };
    for (const Case& c : cases) {
        CPed* ped = Civilian();
        ped->m_nPedState = c.state;
        ped->m_fHealth = c.health;
        if (c.flag != PEDFLAG_A0)
            ped->SetPedFlag(c.flag);
        ped->StepLogic();
        EXPECT_EQ(ped->m_nPedState, c.dies ? PED_DYING : c.state) << c.state << " " << c.health;
        EXPECT_EQ(ped->m_fHealth, c.dies ? 0.0f : c.health) << c.state << " " << c.health;
        if (c.dies) {
            const CClipInstance* clip = Clip(ped, CLIP_KO_SHOT_FRONT);
            ASSERT_NE(clip, nullptr);
            EXPECT_EQ(clip->blendDelta, 4.0f);
            EXPECT_EQ(ped->m_nBloodyFootprints, CTimer::timeInMilliseconds);  // the time of death
        }
    }
}

// ---- what the ped stands on ------------------------------------------------------------------------

TEST_F(PedLogicTest, APedOnSomethingThatHasNotMovedYetWaitsForTheSecondPass)
{
    CCar* carrier = Car(CVector(0, 0, -1), CVector());
    struct Case
    {
        bool standing, carrierMoved;
        bool waits;
    } cases[] = {{true, false, true}, {false, false, false}, {true, true, false}};
    for (const Case& c : cases) {
        CPed* ped = Civilian(CVector(0, 0, 1));
        ped->SetPedFlag(PEDFLAG_A0, c.standing);
        ped->m_pStandingOn = carrier;
        ped->m_nAppliedGait = GAIT_WALK;  // counts as stuck when it runs
        carrier->flags.collisionsResolved = !c.carrierMoved;
        ped->StepLogic();
        EXPECT_EQ(ped->flags.needsSecondLogicPass, c.waits);
        EXPECT_EQ(ped->m_pStandingOn, c.waits ? carrier : nullptr);
        EXPECT_EQ(ped->m_nStuckFrames, c.waits ? 0 : 1);
        EXPECT_NEAR(ped->moveSpeed.z, c.waits ? 0.0f : -0.008f, 1e-6f);  // no physics before the second pass
    }

    // In the world the waiting ped runs once in the frame, in the second pass.
    CPed* ped = Civilian(CVector(0, 0, 1));
    ped->SetPedFlag(PEDFLAG_A0);
    ped->m_pStandingOn = carrier;
    carrier->flags.collisionsResolved = true;
    CWorld::AddEntity(ped);
    CWorld::UpdateEntities();
    EXPECT_FALSE(ped->flags.needsSecondLogicPass);
    EXPECT_EQ(ped->m_pStandingOn, nullptr);
}

TEST_F(PedLogicTest, TheStuckCountGoesToFiftyWhileAWalkerHardlyMovesAndThenMakesItTurnBack)
{
    CPed* ped = Civilian();
    ped->m_nGait = ped->m_nAppliedGait = GAIT_RUN;  // running, its clip started
    ped->m_nPedState = PED_SEEK_POS;                // a seek state, stepped only by a ped class's own logic
    ped->SetPedFlag(PEDFLAG_A0);                    // on its feet: it does not fall
    for (int frame = 0; frame < 60; frame++) {
        ped->movedDistance = 0.005f;
        ped->StepLogic();
    }
    EXPECT_EQ(ped->m_nStuckFrames, 50);
    // Stuck against the wall: the turn-back action instead of the reaction to it.
    CBuilding* wall = Keep(Place(new CBuilding(), kWallModel, CVector(0, 2, 0)));
    Collided(ped, wall, CVector(0, -1, 0));
    ped->movedDistance = 0.005f;
    ped->StepLogic();
    EXPECT_EQ(ped->m_nAmbientAction, 12);
    EXPECT_FALSE(ped->TestPedFlag(PEDFLAG_B6));
    // Moving at last, standing still, or busy with an action: the count is 0 again.
    for (int reset = 0; reset < 3; reset++) {
        ped->m_nStuckFrames = 30;
        ped->m_nAmbientAction = reset == 2 ? 4 : 0;
        ped->m_nAppliedGait = reset == 1 ? GAIT_STILL : GAIT_RUN;
        ped->movedDistance = reset == 0 ? 0.02f : 0.0f;
        ped->StepLogic();
        EXPECT_EQ(ped->m_nStuckFrames, 0) << reset;
    }
}

// ---- falling -----------------------------------------------------------------------------------------

TEST_F(PedLogicTest, AFallTouchingSomethingCountsItsFramesAndPushesAlongTheNormalsLevelPart)
{
    CBuilding* slope = Keep(Place(new CBuilding(), kWallModel, CVector(0, 2, 0)));
    struct Case
    {
        CVector normal;
        float pushX;
    } cases[] = {
        {CVector(0.6f, 0.0f, 0.8f), 2.0f / 70.0f},
        {CVector(0.0f, 0.0f, 1.0f), 0.0f},  // straight up: no way to push along
        {CVector(0.9f, 0.0f, 0.3f), 0.0f},  // too steep to slide off
    };
    for (const Case& c : cases) {
        CPed* ped = Civilian(CVector(0, 0, 3));
        ped->SetPedFlag(PEDFLAG_B3);
        ped->m_nStateTimer = 123456;  // a time, not a count: the count starts anew
        Collided(ped, slope, c.normal);
        ped->StepLogic();
        EXPECT_EQ(ped->m_nStateTimer, 1u);
        EXPECT_EQ(ped->m_vecFallStartPoint, CVector(0, 0, 3));
        EXPECT_NEAR(ped->moveSpeed.x, c.pushX, 1e-6f) << c.normal.x << " " << c.normal.z;
        EXPECT_EQ(ped->moveSpeed.y, 0.0f);
        // Without a collision the count runs down while at most 500, in the air.
        ped->maxImpulseEntity = nullptr;
        ped->m_nStateTimer = 400;
        ped->StepLogic();
        EXPECT_EQ(ped->m_nStateTimer, 399u);
        ped->m_nStateTimer = 700;
        ped->StepLogic();
        EXPECT_EQ(ped->m_nStateTimer, 0u);
    }
}

// ---- walls -------------------------------------------------------------------------------------------

TEST_F(PedLogicTest, AWallTurnsThePedByItsStateWhenItWalksIntoItNearlyHeadOn)
{
    // The ped at the origin faces +y; the wall before it turns the normal back by the angle, so
    // that the ped walks into it at that angle. A footpath node lies 4 back from the wall.
    struct Case
    {
        ePedState state;
        float angle;  // degrees
        bool seekBehind;
        // What changes: the wanted heading towards the node, the next node (node, none or kept),
        // the flee, the wander lookup, the timer, and whether the reaction noted the wall.
        bool turnsToNode;
        int nextNode;  // 0 none, 1 the node, 2 kept as it was, 3 the node the ped stands at
        bool flees, looksUpWander;
        uint32_t timer;
        bool noted;
    } cases[] = {
        {PED_WANDER_PATH, 10, false, true, 1, false, false, 0, true},
        {PED_WANDER_PATH, 70, false, false, 2, false, false, 0, true},
        {PED_SEEK_POS, 10, true, true, 0, false, false, 0, true},
        {PED_SEEK_POS, 10, false, false, 2, false, false, 0, false},  // the way off leads away from the goal
        {PED_SEEK_POS, 70, false, false, 0, false, false, 0, true},
        {PED_SEEK_CAR, 10, true, true, 0, false, false, 0, true},
        {PED_SEEK_CAR, 70, true, false, 0, false, false, 0, true},
        {PED_FLEE_POS, 10, false, false, 0, true, false, 500, true},
        {PED_FLEE_POS, 70, false, false, 0, true, false, 500, true},
        {PED_FLEE_ENTITY, 10, false, false, 3, false, true, 0, true},
        {PED_FLEE_ENTITY, 30, false, true, 2, false, false, 500, true},  // turned like any other state
        {PED_FLEE_ENTITY, 70, false, false, 2, false, false, 0, true},
        {PED_IDLE, 10, false, true, 0, false, false, 500, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.state) + " at " + std::to_string(c.angle));
        CPathGraph::Init();
        CBuilding* wall = Keep(Place(new CBuilding(), kWallModel, CVector(0, 2, 0)));
        const float a = c.angle * kDegrees;
        const CVector normal(std::sin(a), -std::cos(a), 0.0f);
        CPathNode* node = PedNode(CVector(4.0f * normal.x, 4.0f * normal.y, 1.0f));
        CPathNode* old = PedNode(CVector(40.0f, 40.0f, 1.0f));
        CPathNode* here = PedNode(CVector(0.5f, 0.0f, 1.0f));
        CPed* ped = Civilian(CVector(0, 0, 1));
        ped->m_nPedState = c.state;
        ped->m_fWantedHeading = 0.3f;
        ped->m_vecSeekPoint = CVector(0.0f, c.seekBehind ? -10.0f : 10.0f, 0.0f);
        ped->m_pNextPathNode = old;
        ped->m_pPreviousPathNode = here;  // the wander lookup starts at it, within reach
        Collided(ped, wall, normal);
        ped->StepLogic();

        const float towardsNode = a - kPi;  // along the normal, within pi of the heading 0
        if (c.turnsToNode) {
            EXPECT_NEAR(ped->m_fWantedHeading, towardsNode, 1e-5f);
        } else if (c.state == PED_WANDER_PATH) {
            // The wander step walks on to the node it kept, at (40, 40).
            EXPECT_NEAR(ped->m_fWantedHeading, -kPi / 4.0f, 1e-5f);
        } else if (c.state != PED_FLEE_POS) {
            EXPECT_EQ(ped->m_fWantedHeading, 0.3f);
        }
        const CPathNode* const wantNext[] = {nullptr, node, old, here};
        EXPECT_EQ(ped->m_pNextPathNode, wantNext[c.nextNode]);
        if (c.flees) {
            EXPECT_EQ(ped->m_vecFleePoint, CVector2D(0.0f, 2.0f));
            EXPECT_EQ(ped->m_nFleeEndTime, kNow + 5000);
        } else {
            EXPECT_EQ(ped->m_nFleeEndTime, 0u);
        }
        EXPECT_EQ(ped->m_pObstacleEntity, c.looksUpWander ? wall : nullptr);
        EXPECT_EQ(ped->m_nObstacleTime, c.looksUpWander ? kNow + 2500 : 0u);
        EXPECT_EQ(ped->m_nStateTimer, c.timer ? kNow + c.timer : 0u);
        EXPECT_EQ(ped->TestPedFlag(PEDFLAG_B6), c.noted);
        if (!c.noted) {
            EXPECT_EQ(ped->m_fHeading, 0.3f);  // it keeps to the heading it wanted
        }
    }
}

TEST_F(PedLogicTest, WithoutANodeNearbyAWalledPedMakesForARandomPointOffTheWall)
{
    CBuilding* wall = Keep(Place(new CBuilding(), kWallModel, CVector(0, 2, 0)));
    for (int trial = 0; trial < 8; trial++) {
        CPed* ped = Civilian(CVector(0, 0, 1));
        Collided(ped, wall, CVector(0, -1, 0));
        ped->StepLogic();
        // 3 back from the wall, moved by up to 1.044 each way: within 0.49 of straight back.
        EXPECT_NEAR(std::fabs(ped->m_fWantedHeading), kPi, 0.491f) << trial;
        EXPECT_EQ(ped->m_nStateTimer, kNow + 500);
        EXPECT_TRUE(ped->TestPedFlag(PEDFLAG_B6));
    }
}

TEST_F(PedLogicTest, RunningIntoAWallHeadOnBumpsAndTheWanderDirectionComesFromTheHeading)
{
    CBuilding* wall = Keep(Place(new CBuilding(), kWallModel, CVector(0, 2, 0)));
    struct Case
    {
        int32_t pedType;
        eGait gait;
        float blend;
        float angle;
        bool bumps;
    } cases[] = {
        {PEDTYPE_CIVMALE, GAIT_RUN, 1.0f, 10, true},   {PEDTYPE_CIVMALE, GAIT_RUN, 0.8f, 10, false},
        {PEDTYPE_CIVMALE, GAIT_WALK, 1.0f, 10, false}, {PEDTYPE_CIVMALE, GAIT_SPRINT, 1.0f, 20, false},
        {PEDTYPE_COP, GAIT_RUN, 1.0f, 10, false},
    };
    for (const Case& c : cases) {
        CPed* ped =
            c.pedType == PEDTYPE_COP ? MakePed<CPed>(new CPolicePed(0), CVector(0, 0, 1)) : Civilian(CVector(0, 0, 1));
        ped->m_nAppliedGait = c.gait;
        Play(ped, CLIP_RUN)->blendAmount = c.blend;
        const float a = c.angle * kDegrees;
        Collided(ped, wall, CVector(std::sin(a), -std::cos(a), 0.0f));
        ped->StepLogic();
        EXPECT_EQ(ped->m_nAmbientAction, c.bumps ? 9 : 0) << c.pedType << " " << c.gait << " " << c.blend;
    }

    // The eight directions by heading; a heading of pi comes round to 0.
    struct Heading
    {
        float heading;
        int8_t direction;
    } headings[] = {{-kPi, 0}, {-kPi + 0.01f, 0}, {-0.01f, 3}, {0.0f, 4}, {kPi / 2, 6}, {kPi - 0.01f, 7}, {kPi, 0}};
    for (const Heading& h : headings)
        EXPECT_EQ(CPed::WanderDirectionForHeading(h.heading), h.direction) << h.heading;
}

// ---- vehicles ------------------------------------------------------------------------------------------

TEST_F(PedLogicTest, ASlowCarIsFledOrWalkedRoundOrLookedAt)
{
    struct Case
    {
        const char* what;
        bool player, mission, ignoresSlowCars, carHasDriver;
        uint32_t fleeCarTime;  // the player state's peds-flee-car time, from now; 0 none
        bool flees;
        bool walksRound;    // the peds-flee-car time becomes the ped's state timer
        uint32_t looksFor;  // ms; 0 does not look
        bool gestures;
    } cases[] = {
        {"others run from it: so does a civilian", false, false, false, false, 1000, true, false, 0, false},
        {"nobody runs: it is walked round", false, false, false, false, 0, false, true, 0, false},
        {"a mission ped walks round", false, true, false, false, 1000, false, true, 0, false},
        {"a ped that ignores slow cars", false, false, true, false, 1000, false, false, 0, false},
        {"the player idle beside a driven car", true, false, false, true, 0, false, false, 1300, true},
        {"the player beside an empty car", true, false, false, false, 0, false, false, 500, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CCar* car = Car(CVector(0, 2.5f, 1), CVector());
        car->status = 0;  // the player's
        if (c.carHasDriver)
            car->SetDriver(Civilian(CVector(0, 2.5f, 1)));
        CPed* ped = c.player ? Player(CVector(0, 0, 1)) : Civilian(CVector(0, 0, 1));
        ped->m_nCreator = c.mission ? PED_CREATOR_MISSION : PED_CREATOR_RANDOM;
        ped->SetPedFlag(PEDFLAG_B7, c.ignoresSlowCars);
        ped->SetPedFlag(PEDFLAG_D5);
        ped->m_nStateTimer = kNow - 50;
        CPlayerState& state = gPlayers[FocusPlayerIndex];
        const uint32_t fleeCarTime = c.fleeCarTime ? kNow + c.fleeCarTime : 0;
        state.pedsFleeCarTime = fleeCarTime;
        Collided(ped, car, CVector(0, -1, 0));
        ped->StepLogic();
        EXPECT_EQ(ped->m_nPedState == PED_FLEE_ENTITY, c.flees);
        if (c.flees) {
            EXPECT_EQ(ped->m_pFleeEntity, car);
            EXPECT_EQ(ped->m_nFleeEndTime, kNow + 4000);
            EXPECT_EQ(ped->m_nGait, GAIT_WALK);
            EXPECT_FALSE(ped->TestPedFlag(PEDFLAG_D5));
        }
        EXPECT_EQ(state.pedsFleeCarTime, c.walksRound ? kNow - 50 : fleeCarTime);
        EXPECT_EQ(ped->m_pLookEntity, c.looksFor ? car : nullptr);
        EXPECT_EQ(ped->m_nLookTimer, c.looksFor ? kNow + c.looksFor : 0u);
        EXPECT_EQ(ped->TestPedFlag(PEDFLAG_I0), c.gestures);
        EXPECT_TRUE(gLinks.events.empty());
        gPlayers[FocusPlayerIndex].ped = nullptr;
    }
}

TEST_F(PedLogicTest, AFastCarHitsAPedAndKnocksThePlayerDownOrMakesHimStepAside)
{
    struct Case
    {
        const char* what;
        bool player;
        CVector carAt;
        float carHeading;
        CVector speed;
        int32_t model;
        bool playerDriver;
        float playerHeading;
        ePedState state;
        int32_t clip;  // the knock-down clip, or -1
        float health;  // the player feels a third of the blow
        uint32_t looksFor;
    } cases[] = {
        {"a civilian is hit", false, CVector(0, -3, 1), 0.0f, CVector(0, 0.5f, 0), kCarModel, false, 0.0f, PED_IDLE, -1,
         100.0f, 0},
        {"the player hit from behind", true, CVector(0, -3, 1), 0.0f, CVector(0, 0.5f, 0), kCarModel, false, 0.0f,
         PED_FALL, CLIP_KO_SKID_BACK, 100.0f - 20.0f * 0.33f, 0},
        {"the player hit from ahead by the heavy car", true, CVector(0, 3, 1), kPi, CVector(0, -0.5f, 0),
         kHeavyCarModel, false, 0.0f, PED_FALL, CLIP_KO_SKID_FRONT, 100.0f - 50.0f * 0.33f, 0},
        {"the player hit from his left by a car the player drives", true, CVector(-3, 0, 1), -kPi / 2,
         CVector(0.5f, 0, 0), kCarModel, true, 0.0f, PED_FALL, CLIP_KO_SPIN_R, 100.0f - 50.0f * 0.33f, 0},
        {"the player facing a car sliding past him steps aside", true, CVector(0, 0, 1), 0.0f, CVector(0, 0.07f, 0),
         kCarModel, false, kPi / 2, PED_EVADE_STEP, -1, 100.0f, 700},
        {"the player with his back to it only looks", true, CVector(0, 0, 1), 0.0f, CVector(0, 0.07f, 0), kCarModel,
         false, -kPi / 2, PED_IDLE, -1, 100.0f, 700},
        {"the player swept sideways is knocked down", true, CVector(0, 0, 1), 0.0f, CVector(0.5f, 0.07f, 0), kCarModel,
         false, kPi / 2, PED_FALL, CLIP_KO_SKID_FRONT, 100.0f - 20.0f * 0.33f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gLinks.events.clear();
        CCar* car = Car(c.carAt, c.speed, c.model);
        car->TurnToHeading(c.carHeading);
        if (c.playerDriver)
            car->SetDriver(MakePed(new CPed(PEDTYPE_PLAYER2), c.carAt));
        // The side cases stand the player at the car's right, a little ahead of its middle.
        const CVector at = c.carAt == CVector(0, 0, 1) ? CVector(1.5f, 0.5f, 1) : CVector(0, 0, 1);
        CPed* ped = c.player ? static_cast<CPed*>(Player(at, c.playerHeading)) : Civilian(at);
        ped->SetPedFlag(PEDFLAG_A0);
        Collided(ped, car, CVector(0, 1, 0), 0.05f);
        ped->StepLogic();
        // The collision's sound first; a knocked-down player cries out after it (comment 98).
        ASSERT_EQ(gLinks.events.size(), c.state == PED_FALL ? 2u : 1u);
        if (c.state == PED_FALL) {
            EXPECT_EQ(gLinks.events[1].event, 98);
        }
        EXPECT_EQ(gLinks.events[0].handle, 77);
        EXPECT_EQ(gLinks.events[0].event, 146);
        EXPECT_EQ(gLinks.events[0].parameter, 0.05f);
        EXPECT_EQ(ped->m_nPedState, c.state);
        EXPECT_FLOAT_EQ(ped->m_fHealth, c.health);
        if (c.clip >= 0) {
            const CClipInstance* clip = Clip(ped, c.clip);
            ASSERT_NE(clip, nullptr);
            EXPECT_EQ(clip->blendDelta, 8.0f);
            EXPECT_FALSE(ped->IsStanding());
        }
        EXPECT_EQ(ped->m_pLookEntity, c.looksFor ? car : nullptr);
        if (c.looksFor) {
            EXPECT_EQ(ped->m_nLookTimer, kNow + c.looksFor);
        }
        gPlayers[FocusPlayerIndex].ped = nullptr;
    }
}

TEST_F(PedLogicTest, APedWalkingIntoTheIdlePlayerMakesHimLookAndGesture)
{
    struct Case
    {
        eGait gait;
        float moveMagnitude;
        bool looks;
    } cases[] = {{GAIT_WALK, 0.5f, true}, {GAIT_STILL, 0.5f, false}, {GAIT_RUN, 1.0f, false}};
    for (const Case& c : cases) {
        CPlayerPed* player = Player(CVector(0, 1, 1));
        player->m_fMoveMagnitude = c.moveMagnitude;
        CPed* walker = Civilian(CVector(0, 0, 1));
        walker->m_nGait = c.gait;
        Collided(walker, player, CVector(0, -1, 0));
        walker->StepLogic();
        EXPECT_EQ(player->m_pLookEntity, c.looks ? walker : nullptr) << c.gait << " " << c.moveMagnitude;
        EXPECT_EQ(player->m_nLookTimer, c.looks ? kNow + 1300 : 0u);
        EXPECT_EQ(player->TestPedFlag(PEDFLAG_I0), c.looks);
        gPlayers[FocusPlayerIndex].ped = nullptr;
    }
}

// ---- the states with entries of their own ---------------------------------------------------------------

TEST_F(PedLogicTest, ThePlayerDrivingSteersWithTheWheelClipsAndLooksBackReversing)
{
    struct Case
    {
        bool lowCar;
        float steer, gas;
        int16_t cameraMode;
        int32_t look;
        float left, right;  // blend amounts of the steering clips; -1 none playing
        bool looksBack;     // "CAR_LB" blending in
    } cases[] = {
        {false, -0.3f, 0.5f, 4, 3, -1.0f, 0.3f * 1.6393442f, false},
        {false, 0.0f, 0.5f, 4, 3, 0.0f, 0.0f, false},
        {false, 0.6f, 0.5f, 4, 3, 0.6f * 1.6393442f, -1.0f, false},
        {false, 0.9f, 0.5f, 4, 3, 1.0f, -1.0f, false},               // at most fully in
        {true, 0.6f, -0.5f, 4, 3, 0.6f * 1.6393442f, -1.0f, false},  // a low car never looks back
        {false, 0.6f, -0.5f, 4, 3, -1.0f, -1.0f, true},
        {false, 0.6f, -0.5f, 16, 1, -1.0f, -1.0f, false},  // the camera already looks back
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.steer) + (c.lowCar ? " low" : "") + " gas " + std::to_string(c.gas));
        gLinks.cameraMode = c.cameraMode;
        gLinks.lookDirection = c.look;
        CCar* car = Car(CVector(0, 0, 1), CVector());
        car->m_bHandlingFlag80 = c.lowCar;
        car->m_fSteerAngle = c.steer;
        car->m_fGasPedal = c.gas;
        CPlayerPed* player = Player(CVector(0, 0, 1));
        player->m_nPedState = PED_DRIVING;
        player->m_pVehicle = car;
        player->m_bInVehicle = 1;
        car->m_pDriver = player;
        Play(player, c.lowCar ? CLIP_CAR_LSIT : CLIP_CAR_SIT);
        const int32_t leftId = c.lowCar ? CLIP_DRIVE_LO_L : CLIP_DRIVE_L;
        const int32_t rightId = c.lowCar ? CLIP_DRIVE_LO_R : CLIP_DRIVE_R;
        if (c.steer == 0.0f) {
            Play(player, leftId);
            Play(player, rightId);
        }
        player->StepLogic();  // starts the clip it steers with
        player->StepLogic();  // and blends it to the wheel
        const CClipInstance* left = Clip(player, leftId);
        const CClipInstance* right = Clip(player, rightId);
        for (const auto& [clip, want] : {std::pair{left, c.left}, std::pair{right, c.right}}) {
            if (want < 0.0f) {
                EXPECT_EQ(clip, nullptr);
            } else {
                ASSERT_NE(clip, nullptr);
                EXPECT_NEAR(clip->blendAmount, want, 1e-5f);
            }
        }
        const CClipInstance* back = Clip(player, CLIP_CAR_LB);
        EXPECT_EQ(back != nullptr, c.looksBack);
        gPlayers[FocusPlayerIndex].ped = nullptr;
    }
    gLinks.cameraMode = 4;
    gLinks.lookDirection = 3;
}

TEST_F(PedLogicTest, APassengerSeatedWithoutItsVehicleGoesAndHandsGoUpOrTheFearfulCower)
{
    CPed* seated = Civilian();
    seated->m_nPedState = PED_DRIVING;
    seated->m_bInVehicle = 1;
    seated->StepLogic();
    EXPECT_EQ(seated->m_bInVehicle, 0);
    EXPECT_TRUE(seated->flags.removeOnUpdate);
    EXPECT_EQ(seated->m_nPedState, PED_NONE);

    struct Case
    {
        uint8_t fear;
        int32_t clip, other;
    } cases[] = {{50, CLIP_HANDSCOWER, CLIP_HANDSUP}, {51, CLIP_HANDSUP, CLIP_HANDSCOWER}};
    for (const Case& c : cases) {
        CPedStats::GetPedStats(3)->fear = c.fear;
        CPed* ped = Civilian();
        ped->m_nPedState = PED_HANDS_UP;
        ped->StepLogic();
        ASSERT_NE(Clip(ped, c.clip), nullptr) << int(c.fear);
        EXPECT_EQ(Clip(ped, c.other), nullptr);
        // Already up: it is not started again.
        const CClipInstance* first = Clip(ped, c.clip);
        ped->StepLogic();
        EXPECT_EQ(Clip(ped, c.clip), first);
    }
}

TEST_F(PedLogicTest, ABurningPedRunsUntilItsTimeAndThenItsFireGoesOut)
{
    for (bool player : {false, true}) {
        CPed* ped = player ? static_cast<CPed*>(Player()) : Civilian();
        ped->m_nPedState = PED_ON_FIRE;
        ped->m_nStoredState = PED_IDLE;
        ped->m_nFleeEndTime = kNow + 1000;
        CFire fire;
        fire.burning = 1;
        fire.entity = ped;
        ped->m_pFire = &fire;
        const int32_t count = CFires::count;
        CFires::count = count + 1;
        ped->StepLogic();
        EXPECT_EQ(fire.burning, 1);
        CTimer::timeInMilliseconds = kNow + 1001;
        ped->StepLogic();
        EXPECT_EQ(fire.burning, player ? 1 : 0) << player;
        EXPECT_EQ(ped->m_pFire, player ? &fire : nullptr);
        EXPECT_EQ(ped->m_nPedState, player ? PED_ON_FIRE : PED_IDLE);  // back to what it did
        if (player)
            fire.Extinguish();
        EXPECT_EQ(CFires::count, count);
        CTimer::timeInMilliseconds = kNow;
        gPlayers[FocusPlayerIndex].ped = nullptr;
    }
}

// ---- stored states -----------------------------------------------------------------------------------------

TEST_F(PedLogicTest, AStoredWanderWalksOnToANearNextNodeAndOtherStoredStatesComeBack)
{
    struct Case
    {
        const char* what;
        ePedState stored;
        bool resumeFlag;
        float nodeDistance;
        ePedState state;
        eGait gait;
    } cases[] = {
        {"the next node 6.9 away", PED_WANDER_PATH, true, 6.9f, PED_WANDER_PATH, GAIT_WALK},
        // A new wander path, which finds no footpath here: the ped idles.
        {"the next node 7.0 away: a new wander path", PED_WANDER_PATH, true, 7.0f, PED_IDLE, GAIT_STILL},
        {"a wander not interrupted", PED_WANDER_PATH, false, 1.0f, PED_IDLE, GAIT_STILL},
        {"a roam comes back with its gait", PED_ROAM, false, 1.0f, PED_ROAM, GAIT_SPRINT},
        {"idle", PED_IDLE, false, 1.0f, PED_IDLE, GAIT_STILL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CPed* ped = Civilian(CVector(0, 0, 1));
        CPathNode* next = PedNode(CVector(c.nodeDistance, 0, 1));
        ped->m_nPedState = PED_CHAT;
        ped->m_nGait = GAIT_RUN;
        ped->m_nStoredState = c.stored;
        ped->m_nStoredGait = GAIT_SPRINT;
        ped->m_pNextPathNode = next;
        ped->SetPedFlag(PEDFLAG_C7, c.resumeFlag);
        ped->SetPedFlag(PEDFLAG_B5);
        ped->ReturnToStoredState();
        EXPECT_EQ(ped->m_nPedState, c.state);
        EXPECT_EQ(ped->m_nGait, c.gait);
        EXPECT_EQ(ped->m_nStoredState, PED_NONE);
        if (c.stored == PED_WANDER_PATH) {
            EXPECT_FALSE(ped->TestPedFlag(PEDFLAG_B5));
        }
    }

    // Seated, the ped goes back to its seat; knocked down, or getting up before its clip, it stays.
    CCar* car = Car(CVector(0, 0, 1), CVector());
    struct Stay
    {
        ePedState state;
        bool seated, gettingUp;
        ePedState want;
    } stays[] = {{PED_CHAT, true, false, PED_DRIVING},
                 {PED_FALL, false, false, PED_FALL},
                 {PED_GET_UP, false, false, PED_GET_UP},
                 {PED_GET_UP, false, true, PED_ROAM},
                 {PED_DYING, false, false, PED_DYING}};
    for (const Stay& s : stays) {
        CPed* ped = Civilian();
        ped->m_nPedState = s.state;
        ped->m_nStoredState = PED_ROAM;
        ped->m_bInVehicle = s.seated;
        ped->m_pVehicle = s.seated ? car : nullptr;
        ped->SetPedFlag(PEDFLAG_E5, s.gettingUp);
        ped->ReturnToStoredState();
        EXPECT_EQ(ped->m_nPedState, s.want) << s.state;
        ped->m_bInVehicle = 0;
    }
}

TEST_F(PedLogicTest, StoringAStateKeepsTheFirstAndAWanderRemembersToResumeAtAWalk)
{
    CPed* wanderer = Civilian();
    wanderer->m_nPedState = PED_WANDER_PATH;
    wanderer->m_nGait = GAIT_STILL;
    wanderer->m_nStoredGait = GAIT_STILL;
    wanderer->StorePreviousState();
    EXPECT_EQ(wanderer->m_nStoredState, PED_WANDER_PATH);
    EXPECT_EQ(wanderer->m_nGait, GAIT_WALK);
    EXPECT_EQ(wanderer->m_nStoredGait, GAIT_WALK);
    EXPECT_TRUE(wanderer->TestPedFlag(PEDFLAG_C7));
    // A second store keeps the first; a running gait never lowers the stored one.
    wanderer->m_nPedState = PED_FLEE_POS;
    wanderer->StorePreviousState();
    EXPECT_EQ(wanderer->m_nStoredState, PED_WANDER_PATH);

    for (ePedState state : {PED_ATTACK, PED_AIM_GUN, PED_JUMP}) {
        CPed* ped = Civilian();
        ped->m_nPedState = state;
        ped->StorePreviousState();
        EXPECT_EQ(ped->m_nStoredState, PED_NONE) << state;
    }
    CPed* runner = Civilian();
    runner->m_nPedState = PED_FLEE_POS;
    runner->m_nGait = GAIT_SPRINT;
    runner->m_nStoredGait = GAIT_RUN;
    runner->StorePreviousState();
    EXPECT_EQ(runner->m_nStoredGait, GAIT_SPRINT);
}
