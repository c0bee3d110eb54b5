// The policeman: its four kinds, the pursuit list filled up to the level's maximum with nearer
// officers displacing far ones, the weapon drawn and put away by the level, arrests of a player
// getting into a car and their end when the target gets away, the waits at areas the police do not
// enter and the removal out of sight, the road-block post given up for a chase, the safe mode, and
// a deleted officer leaving the list.
#include <gtest/gtest.h>

#include "anim/ClipIds.h"
#include "camera/Camera.h"
#include "core/General.h"
#include "core/Random.h"
#include "gameplay/RoadBlocks.h"
#include "gameplay/WantedLevel.h"
#include "gameplay/WeaponInfo.h"
#include "peds/PedWorld.h"
#include "peds/PolicePed.h"
#include "render/KitHelpers.h"
#include "vehicles/PathGraph.h"
#include "world/CullZoneSet.h"
#include "world/Treadable.h"

namespace {

// The id has no model behind it until SetUp declares a collision box for it, so cars of this model
// can be made only after SetUp.
constexpr int32_t kCarModel = 702;

// Each test places officers by hand and steps them itself. StepCopLogic works from the distance
// already stored in the officer, while StepLogic measures it anew, so tests that need an exact
// distance set the field and call StepCopLogic.
class PolicePedTest : public test::PedWorld
{
protected:
    // The camera is set up before the player is made. The frustum comes last of the camera steps
    // because it is worked out from both the field of view and the matrix.
    void SetUp() override
    {
        PedWorld::SetUp();
        // An ASSERT in the base SetUp returns from that function alone, so without this check the
        // code below would run on a half-built world.
        if (HasFatalFailure())
            return;
        DeclareBoxModel(kCarModel, CVector(-1.0f, -2.0f, -0.5f), CVector(1.0f, 2.0f, 1.0f));
        CPathGraph::Init();
        CRoadBlocks::Init();
        CCullZoneSet::Init();
        TheCamera.Init();
        // The field of view is kept outside the test's own objects and would carry over into later
        // tests, so the old value is remembered for TearDown.
        mOldFieldOfView = GetFieldOfView();
        SetFieldOfView(70.0f);
        TheCamera.matrix.SetScale(1.0f);  // at the origin, looking along +y
        TheCamera.CalculateViewFrustum();
        player = Player(CVector(0.0f, 0.0f, 1.0f));
        CWorld::AddEntity(player);
    }
    // Undoes SetUp in roughly the reverse order. The frustum is worked out again after the field
    // of view is back, and the base class goes last because it holds the world and the objects
    // made for the test.
    void TearDown() override
    {
        SetFieldOfView(mOldFieldOfView);
        TheCamera.Init();
        TheCamera.CalculateViewFrustum();
        CCullZoneSet::Init();
        CRoadBlocks::Shutdown();
        CPathGraph::Shutdown();
        PedWorld::TearDown();
    }

    CWantedLevel& Wanted() { return player->m_Wanted; }
    // An officer of the kind in the world at the point, `distance` from the player as far as the
    // pursuit list is concerned.
    CPolicePed* Cop(const CVector& at, int32_t kind = 0)
    {
        CPolicePed* cop = MakePed(new CPolicePed(kind), at);
        CWorld::AddEntity(cop);
        // The length is taken from the origin, height included, so it stands for the distance to
        // the player only while the player is near there. An officer at (3, 0, 1) gets 3.16
        // although the player at (0, 0, 1) is 3.0 away.
        cop->m_fDistanceToPlayer = at.Magnitude();
        return cop;
    }
    // An officer on the x axis that is already listed. The order of calls decides the slots in the
    // list, which several tests rely on. The check is an EXPECT because an ASSERT cannot be used
    // in a function that returns a value.
    CPolicePed* Pursuer(float distance)
    {
        CPolicePed* cop = Cop(CVector(distance, 0.0f, 0.0f));
        cop->JoinPursuit(true);
        EXPECT_EQ(cop->m_bInPursuit, 1);
        return cop;
    }
    // The player's spot is (or is no longer) in an area the police do not enter, as the cull zones
    // read it every eighth frame.
    static void NoPoliceAreaAtPlayer(bool on)
    {
        // Clearing the zones first makes the call repeatable: switching on twice leaves one zone,
        // and switching off leaves none.
        CCullZoneSet::Init();
        if (on)
            CCullZoneSet::AddCullLine(CVector(), -50, 50, -50, 50, -10, 10,
                                      CCullZoneSet::kNoCullZone | CCullZoneSet::kAttribute10, 0);
        // The counter is moved to a frame on which the zones take their reading, then put back,
        // since officers use the same counter to spread their line tests over frames.
        const uint32_t frame = CTimer::frameCounter;
        CTimer::frameCounter = 6;
        CCullZoneSet::Update();
        CTimer::frameCounter = frame;
    }
    // Counts the filled slots themselves rather than trusting pursuitCount, so a test can tell
    // when the two disagree.
    int ListedCount() const
    {
        int n = 0;
        for (CPolicePed* cop : player->m_Wanted.pursuers)
            n += cop != nullptr;
        return n;
    }

    CPlayerPed* player = nullptr;
    float mOldFieldOfView = 0.0f;
};

// ---- the kinds -----------------------------------------------------------------------------------------

TEST_F(PolicePedTest, EachKindComesWithItsModelWeaponsArmourAndAim)
{
    struct Case
    {
        int32_t kind;
        int32_t model;
        int32_t second;  // the weapon beside the Colt45
        int32_t current;
        float armour;
        uint8_t accuracy;
    };
    // The last two rows lie on either side of the valid range 0 to 3, and both must give the same
    // officer as kind 0.
    const Case cases[] = {
        {0, 1, WEAPONTYPE_UNARMED, WEAPONTYPE_UNARMED, 0.0f, 60},
        {1, 3, WEAPONTYPE_AK47, WEAPONTYPE_AK47, 100.0f, 76},
        {2, 2, WEAPONTYPE_UZI, WEAPONTYPE_UZI, 50.0f, 68},
        {3, 4, WEAPONTYPE_M16, WEAPONTYPE_M16, 100.0f, 84},
        {7, 1, WEAPONTYPE_UNARMED, WEAPONTYPE_UNARMED, 0.0f, 60},  // an unknown kind is kind 0
        {-1, 1, WEAPONTYPE_UNARMED, WEAPONTYPE_UNARMED, 0.0f, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        auto* cop = Keep(new CPolicePed(c.kind));
        EXPECT_EQ(cop->m_nPedType, PEDTYPE_COP);
        EXPECT_EQ(cop->m_nCopKind, c.kind >= 0 && c.kind < 4 ? c.kind : 0);
        EXPECT_EQ(cop->modelIndex, c.model);
        EXPECT_TRUE(cop->HoldsWeapon(WEAPONTYPE_COLT45));
        EXPECT_EQ(cop->m_aWeapons[WEAPONTYPE_COLT45].ammoTotal, 1000);
        // For kind 0 the second entry is the empty hand, which has no ammunition to check.
        if (c.second != WEAPONTYPE_UNARMED) {
            EXPECT_EQ(cop->m_aWeapons[c.second].ammoTotal, 1000);
        }
        EXPECT_EQ(cop->m_aWeapons[cop->m_nCurrentWeaponSlot].type, c.current);
        EXPECT_EQ(cop->m_fArmour, c.armour);
        EXPECT_EQ(cop->m_nWeaponAccuracy, c.accuracy);
        // The four marks are joined with a bitwise or, so the result is 0 only when each of them
        // is 0.
        EXPECT_EQ(cop->m_bInPursuit | cop->m_bAtRoadBlock | cop->m_bRemoveWhenUnseen | cop->m_bStoppedAtNoPoliceZone, 0);
    }
    // Kind 3 carries grenades as a third weapon, for which the table has no column.
    auto* grenadier = Keep(new CPolicePed(3));
    EXPECT_EQ(grenadier->m_aWeapons[WEAPONTYPE_GRENADE].ammoTotal, 10);
}

// ---- the pursuit list ---------------------------------------------------------------------------------

TEST_F(PolicePedTest, ANearOfficerDisplacesAPursuerOnlyWhenThatOneIsBeyondTen)
{
    // The list is full and the newcomer stands at 8.0. A pursuer at 10.5 gives way to it; one at
    // 9.0 stays, although it too is farther off than the newcomer.
    for (const float farthest : {10.5f, 9.0f}) {
        SCOPED_TRACE(farthest);
        Wanted().Reset();
        Wanted().SetWantedLevel(2);
        // The list must be exactly full with three officers, otherwise the fourth would simply
        // take a free slot and nothing would be displaced.
        ASSERT_EQ(Wanted().maxCops, 3);
        CPolicePed* a = Pursuer(4.0f);
        CPolicePed* b = Pursuer(farthest);
        CPolicePed* c = Pursuer(6.0f);
        ASSERT_EQ(Wanted().pursuitCount, 3);
        // Made with Cop and not Pursuer, so that joining is left to its own step.
        CPolicePed* fourth = Cop(CVector(0.0f, 8.0f, 0.0f));
        fourth->StepCopLogic();
        if (farthest > 10.0f) {
            EXPECT_EQ(fourth->m_bInPursuit, 1);
            EXPECT_EQ(b->m_bInPursuit, 0);
            EXPECT_EQ(Wanted().pursuers[1], c) << "the last one listed fills the freed place";
            EXPECT_EQ(Wanted().pursuers[2], fourth);
            EXPECT_EQ(fourth->m_nObjective, OBJ_KILL_PED_ON_FOOT);
            EXPECT_EQ(fourth->m_pObjectiveEntity, player);
        } else {
            EXPECT_EQ(fourth->m_bInPursuit, 0);
            EXPECT_EQ(b->m_bInPursuit, 1);
        }
        // The count is the same in both rounds, because a displacement is one out and one in.
        EXPECT_EQ(Wanted().pursuitCount, 3);
        EXPECT_EQ(ListedCount(), 3);
        // Empties the list for the next round. The fourth is included because it holds a slot
        // after the first round.
        for (CPolicePed* cop : {a, b, c, fourth})
            cop->ClearPursuit();
    }
}

TEST_F(PolicePedTest, TooManyPursuersLoseTheFarthestAndAFastGetawayLosesTheFarOnes)
{
    Wanted().SetWantedLevel(3);
    ASSERT_EQ(Wanted().maxCops, 4);
    // A braced list is evaluated from left to right, so the officers take slots 0 to 3 in the
    // order written.
    CPolicePed* cops[4] = {Pursuer(3.0f), Pursuer(12.0f), Pursuer(5.0f), Pursuer(7.0f)};
    Wanted().SetWantedLevel(2);  // three allowed now
    // The nearest officer is the one stepped: any listed pursuer can shed the farthest one, which
    // need not run its own step.
    cops[0]->StepCopLogic();
    EXPECT_EQ(cops[1]->m_bInPursuit, 0) << "the farthest beyond 10 is dropped";
    EXPECT_EQ(Wanted().pursuitCount, 3);
    EXPECT_EQ(ListedCount(), 3);
    // The officer in the last slot, 3, moved into slot 1, which the dropped one had left.
    EXPECT_EQ(Wanted().pursuers[1], cops[3]) << "the list stays packed";

    // The player drives off: an officer whose distance times the player's speed passes 4.0 leaves.
    CCar* car = Keep(Add(new CCar(kCarModel, VEHICLE_CREATION_TRAFFIC), kCarModel, CVector()));
    car->moveSpeed = CVector(0.7f, 0.0f, 0.0f);
    player->m_pVehicle = car;
    player->m_bInVehicle = 1;
    cops[2]->StepCopLogic();  // 5.0 x 0.7 = 3.5
    EXPECT_EQ(cops[2]->m_bInPursuit, 1);
    cops[3]->StepCopLogic();  // 7.0 x 0.7 = 4.9
    EXPECT_EQ(cops[3]->m_bInPursuit, 0);
    // The player is taken out of the car before teardown, so no link to it is left when the car
    // goes.
    player->m_bInVehicle = 0;
    player->m_pVehicle = nullptr;
}

TEST_F(PolicePedTest, KindZeroDrawsItsPistolAtTwoAndPutsItAwayAtOne)
{
    CPolicePed* cop = Cop(CVector(4.0f, 0.0f, 0.0f));
    Wanted().SetWantedLevel(1);
    cop->StepCopLogic();
    // Level 1 still allows a pursuer, so the empty hand checked next belongs to an officer in
    // pursuit and not to a bystander.
    ASSERT_EQ(cop->m_bInPursuit, 1);
    EXPECT_EQ(cop->m_aWeapons[cop->m_nCurrentWeaponSlot].type, WEAPONTYPE_UNARMED);
    Wanted().SetWantedLevel(2);
    cop->StepCopLogic();
    EXPECT_EQ(cop->m_aWeapons[cop->m_nCurrentWeaponSlot].type, WEAPONTYPE_COLT45);

    // Back at 1 it holsters, unless the player stands on a car.
    Wanted().SetWantedLevel(1);
    // The car is parked 20 units away, so the pointer set below is the one thing that ties the
    // player to it.
    CCar* car = Keep(Add(new CCar(kCarModel, VEHICLE_CREATION_TRAFFIC), kCarModel, CVector(20.0f, 0.0f, 0.0f)));
    player->m_pStandingOn = car;
    cop->StepCopLogic();
    EXPECT_EQ(cop->m_aWeapons[cop->m_nCurrentWeaponSlot].type, WEAPONTYPE_COLT45);
    player->m_pStandingOn = nullptr;
    cop->StepCopLogic();
    EXPECT_EQ(cop->m_aWeapons[cop->m_nCurrentWeaponSlot].type, WEAPONTYPE_UNARMED);
}

TEST_F(PolicePedTest, TheIgnoreFlagsClearEveryPursuerButOneArresting)
{
    Wanted().SetWantedLevel(3);
    CPolicePed* chaser = Pursuer(5.0f);
    CPolicePed* arresting = Pursuer(2.0f);
    // The state is set directly instead of through ArrestPed, so the player is not held and only
    // the officer's exemption is tested.
    arresting->m_nPedState = PED_ARREST_PED;
    Wanted().flags |= CWantedLevel::kPoliceIgnoreSafeMode;
    chaser->StepCopLogic();
    arresting->StepCopLogic();
    EXPECT_EQ(chaser->m_bInPursuit, 0);
    EXPECT_EQ(chaser->m_nObjective, OBJ_NONE);
    EXPECT_EQ(arresting->m_bInPursuit, 1);
    EXPECT_EQ(Wanted().pursuitCount, 1);

    // Level 0 sends an officer in pursuit back; with a police car of no driver near, into it.
    Wanted().flags = 0;
    arresting->m_nPedState = PED_IDLE;
    Wanted().SetWantedLevel(0);
    CCar* car = Keep(Add(new CCar(kCarModel, VEHICLE_CREATION_TRAFFIC), kCarModel, CVector(2.0f, 4.0f, 0.0f)));
    // The car is built on the test's box model and renumbered afterwards, which spares declaring a
    // second model. The number is put back at the end, before the car is torn down.
    car->modelIndex = 116;  // a police car
    arresting->Watch(arresting->m_pVehicle, static_cast<CVehicle*>(car));
    arresting->StepCopLogic();
    EXPECT_EQ(arresting->m_bInPursuit, 0);
    EXPECT_EQ(arresting->m_nObjective, OBJ_ENTER_VEHICLE_AS_DRIVER);
    EXPECT_EQ(arresting->m_pObjectiveVehicle, car);
    car->modelIndex = kCarModel;
}

TEST_F(PolicePedTest, ADeletedOfficerLeavesThePursuitListPackedAndCounted)
{
    Wanted().SetWantedLevel(3);
    CPolicePed* cops[3] = {Pursuer(3.0f), Pursuer(4.0f), Pursuer(5.0f)};
    CWorld::RemoveEntity(cops[0]);
    // The officer is taken off the fixture's own list before it is deleted, so teardown does not
    // meet a dangling pointer.
    std::erase(mMade, cops[0]);
    delete cops[0];
    EXPECT_EQ(Wanted().pursuitCount, 2);
    // The last officer fills slot 0 and the middle one stays in slot 1. The list is kept without
    // gaps, but its order is not kept.
    EXPECT_EQ(Wanted().pursuers[0], cops[2]);
    EXPECT_EQ(Wanted().pursuers[1], cops[1]);
    EXPECT_EQ(Wanted().pursuers[2], nullptr);
}

TEST_F(PolicePedTest, WithoutAPlayerAnOfficerRunsOnlyThePedsOwnStep)
{
    CPolicePed* cop = Cop(CVector(3.0f, 0.0f, 1.0f));
    // A marker value that the officer's position could not give: if the step measured the distance
    // without a player, 77 would be overwritten.
    cop->m_fDistanceToPlayer = 77.0f;
    gPlayers[FocusPlayerIndex].ped = nullptr;
    cop->StepLogic();
    EXPECT_EQ(cop->m_fDistanceToPlayer, 77.0f);
    // A null target is accepted and starts no arrest.
    cop->ArrestPed(nullptr);
    EXPECT_NE(cop->m_nPedState, PED_ARREST_PED);
    // The player is put back both for the second half of the test and for the teardown.
    gPlayers[FocusPlayerIndex].ped = player;
    cop->StepLogic();
    EXPECT_NEAR(cop->m_fDistanceToPlayer, 3.0f, 0.1f);
}

// ---- arrests ---------------------------------------------------------------------------------------------

TEST_F(PolicePedTest, APlayerGettingIntoACarBesideAnIdlePursuerIsArrested)
{
    struct Case
    {
        float distance;
        bool timerRuns;
        bool arrested;
    };
    // One row meets both conditions, and each of the others breaks one: 3.0 is too far, and a
    // timer of 0 has already run out.
    const Case cases[] = {{1.2f, true, true}, {3.0f, true, false}, {1.2f, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        SCOPED_TRACE(c.timerRuns);
        Wanted().Reset();
        Wanted().SetWantedLevel(1);
        player->m_nPedState = PED_ENTER_VEHICLE;
        // An arrest sets this flag and clears m_bCanBeHurt, so both are set afresh or the first
        // round would show through in the later ones.
        player->ClearPedFlag(PEDFLAG_G6);
        player->m_bCanBeHurt = 1;
        CPolicePed* cop = Cop(CVector(c.distance, 0.0f, 1.0f));
        cop->JoinPursuit(true);
        cop->m_nPedState = PED_IDLE;
        cop->m_nStateTimer = c.timerRuns ? kNow + 1000 : 0;
        cop->StepLogic();
        if (c.arrested) {
            EXPECT_EQ(cop->m_nPedState, PED_ARREST_PED);
            EXPECT_EQ(cop->m_pSeekEntity, player);
            // The arrest itself draws the pistol, as at level 1 an officer in pursuit has empty
            // hands.
            EXPECT_EQ(cop->m_aWeapons[cop->m_nCurrentWeaponSlot].type, WEAPONTYPE_COLT45);
            EXPECT_TRUE(player->TestPedFlag(PEDFLAG_G6)) << "it fights back once out";
            EXPECT_EQ(player->m_bCanBeHurt, 0);
            EXPECT_EQ(player->m_pArrestingCop, cop);
        } else {
            EXPECT_NE(cop->m_nPedState, PED_ARREST_PED);
            EXPECT_FALSE(player->TestPedFlag(PEDFLAG_G6));
        }
        // Ends the arrest by hand and frees the slot in the list, so the next officer finds the
        // player unclaimed.
        cop->m_nPedState = PED_IDLE;
        player->m_pArrestingCop = nullptr;
        cop->ClearPursuit();
    }
    player->m_nPedState = PED_IDLE;
}

TEST_F(PolicePedTest, AnArrestHoldsItsTargetAndEndsWhenTheTargetGetsAway)
{
    Wanted().SetWantedLevel(2);
    CPolicePed* cop = Cop(CVector(0.0f, 1.0f, 1.0f));
    cop->JoinPursuit(true);
    cop->m_nPedState = PED_IDLE;
    cop->ArrestPed(player);
    ASSERT_EQ(cop->m_nPedState, PED_ARREST_PED);
    EXPECT_EQ(player->m_nPedState, PED_BEING_ARRESTED);
    EXPECT_EQ(player->m_nStoredState, PED_IDLE);
    // The arrest clip is looked for after this first step of the arrest, not straight after
    // ArrestPed.
    cop->StepArrest();
    EXPECT_EQ(cop->m_nPedState, PED_ARREST_PED);
    ASSERT_NE(Clip(cop, CLIP_ARRESTGUN), nullptr);
    EXPECT_GE(Clip(cop, CLIP_ARRESTGUN)->blendDelta, 0.0f);
    // The officer turns towards the middle of the target's body, not the origin of its matrix, so
    // the expected heading is worked out from that joint. The last two arguments are the officer's
    // own place, (0, 1).
    const CVector p = player->m_aimJoints.GetComponentPosition(PED_BODY_MID);
    EXPECT_NEAR(cop->m_fHeading, AngleBetweenPointsRad(p.x, p.y, 0.0f, 1.0f), 1e-4f) << "facing the target";

    // A target that is not down is held in state 56 again.
    player->m_nPedState = PED_FLEE_POS;
    cop->StepArrest();
    EXPECT_EQ(player->m_nPedState, PED_BEING_ARRESTED);
    EXPECT_EQ(cop->m_nPedState, PED_ARREST_PED);

    // The player breaks free into a state the arrest does not hold: the officer stands again.
    player->m_nPedState = PED_STATE_53;
    cop->StepArrest();
    EXPECT_NE(cop->m_nPedState, PED_ARREST_PED);
    // The clip is still there after the arrest ends; a negative blend delta means it is on its way
    // out.
    EXPECT_LT(Clip(cop, CLIP_ARRESTGUN)->blendDelta, 0.0f) << "the clip fades";
    EXPECT_EQ(cop->m_bInPursuit, 0);
    EXPECT_EQ(player->m_bCanBeHurt, 1);
    EXPECT_EQ(player->m_pArrestingCop, nullptr);

    // A target that is gone ends the arrest too.
    CPed* civilian = Civilian(CVector(0.0f, 3.0f, 1.0f));
    CWorld::AddEntity(civilian);
    // The officer starts the second arrest from idle, as it did the first.
    cop->GoIdle();
    cop->ArrestPed(civilian);
    ASSERT_EQ(cop->m_nPedState, PED_ARREST_PED);
    CWorld::RemoveEntity(civilian);
    // The pointer is cast because mMade holds entities, and the civilian must leave that list
    // before it is deleted.
    std::erase(mMade, static_cast<CEntity*>(civilian));
    delete civilian;
    // The target no longer exists at this step, so the officer must notice that without reading
    // from it.
    cop->StepArrest();
    EXPECT_NE(cop->m_nPedState, PED_ARREST_PED);
    player->m_nPedState = PED_IDLE;
}

// ---- areas without police, and the unseen removal -------------------------------------------------------

TEST_F(PolicePedTest, APursuerBumpingIntoAnObstacleInANoPoliceAreaStopsAndReturnsWhenThePlayerLeaves)
{
    Wanted().SetWantedLevel(2);
    // At 20.0 the officer is past the 15.0 beyond which a stopped one is also marked for removal.
    CPolicePed* cop = Pursuer(20.0f);
    NoPoliceAreaAtPlayer(true);
    // Makes sure the helper's zone was really read; otherwise the next checks would pass without
    // testing the area at all.
    ASSERT_TRUE(CCullZoneSet::PlayerFlag10());
    cop->StepCopLogic();
    EXPECT_EQ(cop->m_bInPursuit, 1) << "only one that ran into something stops";
    cop->SetPedFlag(PEDFLAG_B6);
    cop->StepCopLogic();
    EXPECT_EQ(cop->m_bInPursuit, 0);
    // Waiting at the area's edge borrows the road-block mark, and m_bStoppedAtNoPoliceZone is what
    // tells such an officer from one posted at a real block.
    EXPECT_EQ(cop->m_bAtRoadBlock, 1);
    EXPECT_EQ(cop->m_bStoppedAtNoPoliceZone, 1);
    EXPECT_EQ(cop->m_bRemoveWhenUnseen, 1) << "beyond 15.0";
    EXPECT_TRUE(cop->TestPedFlag(PEDFLAG_E0));
    EXPECT_EQ(cop->m_nPedState, PED_IDLE);
    EXPECT_EQ(cop->m_nObjective, OBJ_NONE);
    EXPECT_EQ(Wanted().pursuitCount, 0);

    // Waiting there it takes no place in the list.
    cop->ClearPedFlag(PEDFLAG_B6);
    // With the bump flag cleared, the waiting marks alone keep the officer out of the list, which
    // has free slots.
    cop->StepCopLogic();
    EXPECT_EQ(cop->m_bInPursuit, 0);

    EXPECT_EQ(cop->m_bAtRoadBlock, 1);
    EXPECT_TRUE(cop->TestPedFlag(PEDFLAG_E0)) << "it stays put";

    // The player leaves the area: back to normal duty, and into the pursuit again.
    NoPoliceAreaAtPlayer(false);
    // One step does both: it clears the waiting marks and then lets the officer join again.
    cop->StepCopLogic();
    EXPECT_EQ(cop->m_bStoppedAtNoPoliceZone, 0);
    EXPECT_EQ(cop->m_bAtRoadBlock, 0);
    EXPECT_EQ(cop->m_bRemoveWhenUnseen, 0);
    EXPECT_FALSE(cop->TestPedFlag(PEDFLAG_E0));
    EXPECT_EQ(cop->m_bInPursuit, 1);
}

TEST_F(PolicePedTest, AnOfficerToBeRemovedUnseenGoesOnceOutOfTheCamerasSight)
{
    Wanted().SetWantedLevel(2);
    CPolicePed* seen = Cop(CVector(0.0f, 20.0f, 1.0f));  // ahead of the test camera, which looks along +y
    CPolicePed* cop = Cop(CVector(0.0f, -20.0f, 1.0f));  // behind it
    // The marks are set as a stop at a no-police area leaves them, and the attack timer lies far
    // ahead so that neither officer shoots during the step.
    for (CPolicePed* officer : {seen, cop}) {
        officer->m_bRemoveWhenUnseen = 1;
        officer->m_bAtRoadBlock = 1;
        officer->m_bStoppedAtNoPoliceZone = 1;
        officer->m_nAttackTimer = kNow + 100000;
    }
    // The player must still be inside such an area, or the step would send both officers back to
    // duty and clear the removal mark.
    NoPoliceAreaAtPlayer(true);
    cop->StepLogic();
    // The officer is only marked here and not deleted, so the pointer can still be read.
    EXPECT_TRUE(cop->flags.removeOnUpdate) << "out of the camera's sight";
    // Chosen so that frame plus seed leaves 18 when divided by 32. With a seed remainder of 5 the
    // frame is 45 % 32 = 13, and 13 + 5 = 18. The added 32 keeps the subtraction from going below
    // zero for remainders above 18.
    CTimer::frameCounter = (18u + 32u - seen->randomSeed % 32u) % 32u;  // not the frame of its line test
    seen->StepLogic();
    EXPECT_FALSE(seen->flags.removeOnUpdate);
    EXPECT_TRUE(seen->TestPedFlag(PEDFLAG_D3));
    EXPECT_TRUE(seen->TestPedFlag(PEDFLAG_A3));
}

// ---- road blocks -----------------------------------------------------------------------------------------

TEST_F(PolicePedTest, APostOfficerGivesChaseToACarDrivingOffBeyondThirtyEvenWithTheListFull)
{
    Wanted().SetWantedLevel(1);
    CPolicePed* chaser = Pursuer(3.0f);
    // Level 1 allows a single pursuer, so the chaser alone fills the list.
    ASSERT_EQ(Wanted().pursuitCount, Wanted().maxCops);
    CCar* car = Keep(Add(new CCar(kCarModel, VEHICLE_CREATION_TRAFFIC), kCarModel, CVector(35.0f, 0.0f, 1.0f)));
    player->m_pVehicle = car;
    player->m_bInVehicle = 1;
    CPolicePed* post = Cop(CVector(0.0f, 0.0f, 1.0f));
    post->m_bAtRoadBlock = 1;
    post->SetPedFlag(PEDFLAG_E0);
    post->m_nAttackTimer = kNow + 100000;  // not shooting this frame
    // Set by hand because Cop stored 1.0, the officer's distance from the origin, while the
    // player's car is 35 away.
    post->m_fDistanceToPlayer = 35.0f;

    // Standing still beyond 30, nothing changes.
    post->StepCopLogic();
    EXPECT_EQ(post->m_bAtRoadBlock, 1);
    // Driving away, the officer gives up its post and hunts the player by any means.
    car->moveSpeed = CVector(0.3f, 0.0f, 0.0f);
    post->StepCopLogic();
    EXPECT_EQ(post->m_bAtRoadBlock, 0);
    EXPECT_FALSE(post->TestPedFlag(PEDFLAG_E0));
    EXPECT_EQ(post->m_bInPursuit, 0) << "the list is full";
    // With no free slot the post is still given up, and the officer hunts on its own outside the
    // list.
    EXPECT_EQ(post->m_nObjective, OBJ_KILL_PED_ANY_MEANS);
    EXPECT_EQ(chaser->m_bInPursuit, 1);
    player->m_bInVehicle = 0;
    player->m_pVehicle = nullptr;
}

TEST_F(PolicePedTest, APostOfficerJoinsThePursuitWhenThePlayerIsOnItsSideOfTheBlock)
{
    // The block's road piece at the origin, facing along +y.
    auto* piece = Keep(new CTreadable());
    piece->matrix.SetTranslate(0.0f, 0.0f, 0.0f);
    // The officer's index picks a spot, the spot holds the number of a path object, and that
    // object's matrix gives the line of the block. Here spot 0 leads to object 0.
    CPathGraph::sPathObjects[0] = piece;
    CPathGraph::sNumPathObjects = 1;
    CRoadBlocks::spots[0] = 0;
    // With one spot, index 0 is the only valid one; 7 and -1 in the table fall outside.
    CRoadBlocks::numSpots = 1;
    Wanted().SetWantedLevel(2);
    // Puts the player at y 15, on the positive side of the block.
    player->matrix.SetTranslate(0.0f, 15.0f, 1.0f);

    struct Case
    {
        const char* what;
        float officerY;
        int16_t index;
        bool joins;
    };
    // Officers at y -5 and 5 lie on opposite sides of the line through the origin. The last two
    // rows repeat -5, so their joining comes from the bad index: with no block to compare against,
    // the officer is not held back.
    const Case cases[] = {
        {"across the block", -5.0f, 0, false},
        {"on the player's side", 5.0f, 0, true},
        {"an index naming no site", -5.0f, 7, true},
        {"a negative index", -5.0f, -1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CPolicePed* post = Cop(CVector(2.0f, c.officerY, 1.0f));
        post->m_bAtRoadBlock = 1;
        post->m_nRoadBlockIndex = c.index;
        post->m_nAttackTimer = kNow + 100000;
        // Gives 20 or 10, which ignores the small offset in x. Both lie between the 5.0 and 30
        // limits, so neither the close player nor the getaway rule decides the case.
        post->m_fDistanceToPlayer = 15.0f - c.officerY;
        post->StepCopLogic();
        EXPECT_EQ(post->m_bAtRoadBlock, c.joins ? 0 : 1);
        EXPECT_EQ(post->m_bInPursuit, c.joins ? 1 : 0);
        if (!c.joins) {
            EXPECT_TRUE(post->TestPedFlag(PEDFLAG_A3)) << "it keeps aiming from its post";
        }
        EXPECT_EQ(post->m_pLookEntity, player);
        EXPECT_EQ(post->m_aWeapons[post->m_nCurrentWeaponSlot].type, WEAPONTYPE_COLT45);
        // Frees the slot so that no case depends on how many officers joined before it.
        post->ClearPursuit();
    }

    // A player standing within 5.0 on foot ends the post without a pursuit.
    CPolicePed* near = Cop(CVector(1.0f, 12.0f, 1.0f));
    near->m_bAtRoadBlock = 1;
    near->m_nAttackTimer = kNow + 100000;
    // The officer at (1, 12) is about 3.2 from the player at (0, 15); the distance stored by Cop
    // would be over 12.
    near->m_fDistanceToPlayer = 3.2f;
    near->StepCopLogic();
    EXPECT_EQ(near->m_bAtRoadBlock, 0);
    EXPECT_EQ(near->m_bInPursuit, 0);
}

// ---- crimes seen ---------------------------------------------------------------------------------------

TEST_F(PolicePedTest, ACarAlarmNearAnOfficerMakesThePlayerWanted)
{
    // One distance on each side of the 20.0 within which an officer notices the alarm.
    for (const float distance : {19.0f, 21.0f}) {
        SCOPED_TRACE(distance);
        Wanted().Reset();
        CCar* car = Keep(Add(new CCar(kCarModel, VEHICLE_CREATION_TRAFFIC), kCarModel, CVector(distance, 0.0f, 1.0f)));
        // A running timer stands for a ringing alarm, unlike the armed value used further down.
        car->m_nAlarmTimer = 5000;
        player->m_pVehicle = car;
        player->m_bInVehicle = 1;
        CPolicePed* cop = Cop(CVector(0.0f, 0.0f, 1.0f));
        cop->NoticeCrimes();
        EXPECT_EQ(Wanted().level, distance < 20.0f ? 1 : 0);
        car->m_nAlarmTimer = CVehicle::kAlarmArmed;
        // The level is cleared before the second look, so a level of 1 could come only from the
        // silent alarm.
        Wanted().Reset();
        cop->NoticeCrimes();
        EXPECT_EQ(Wanted().level, 0) << "an armed, silent alarm";
    }
    player->m_bInVehicle = 0;
    player->m_pVehicle = nullptr;
}

}  // namespace
