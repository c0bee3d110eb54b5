// What a ped is told to do: the objectives without a target, going idle, and a policeman leaving
// the pursuit list; and what hangs on its right hand: the weapon model, and the streak a swung bat
// leaves.
#include <gtest/gtest.h>

#include <vector>

#include "anim/ClumpClipData.h"
#include "core/Pools.h"
#include "core/Timer.h"
#include "gameplay/WantedLevel.h"
#include "loading/AtomicModelInfo.h"
#include "loading/DataFileLoader.h"
#include "loading/HierarchyModelInfo.h"
#include "loading/ModelFileTest.h"
#include "loading/ModelInfoStore.h"
#include "peds/Ped.h"
#include "peds/PlayerPed.h"
#include "peds/PlayerState.h"
#include "peds/PolicePed.h"
#include "platform/kit/Atomic.h"
#include "platform/kit/Clump.h"
#include "platform/kit/Frame.h"
#include "render/RenderPlugins.h"
#include "render/SpecialEffects.h"
#include "support/KitFixture.h"
#include "support/KitStreamWriter.h"
#include "world/EntityWatchPool.h"

namespace {

// Peds made here are never given a model, so these tests work on the peds' plain fields alone.
// Every ped goes through Make, and TearDown frees it.
class PedTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CPools::Initialise();
        CEntityWatchPool::Init();
        // A fixed clock gives the time checks exact bounds: two to four seconds ahead means 52000
        // up to, but not including, 54000.
        CTimer::timeInMilliseconds = 50000;
    }
    void TearDown() override
    {
        // The pursuit test leaves its player in this slot, so the slot is cleared while that ped
        // still exists. Peds are then deleted before the pools are shut down.
        gPlayers[FocusPlayerIndex].Clear();
        for (CPed* ped : mPeds)
            delete ped;
        CEntityWatchPool::Init();
        CPools::Shutdown();
    }
    // Hands the ped over to the fixture and returns it with its own type, so a CPolicePed or
    // CPlayerPed can be used without a cast. The caller must not delete it.
    template <class T> T* Make(T* ped)
    {
        mPeds.push_back(ped);
        return ped;
    }
    std::vector<CPed*> mPeds;
};

// The kit with the game's plug-ins and the model stores, the pools, and the effects' records.
class PedHandTest : public test::ModelFileTest
{
protected:
    void SetUp() override
    {
        ModelFileTest::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so it has to be
        // asked for here before anything is built on a half-started fixture.
        if (HasFatalFailure())
            return;
        CPools::Initialise();
        CSpecialEffects::Init();
    }
    void TearDown() override
    {
        // Undone in the reverse order of SetUp, with the kit and model stores of the base going
        // last.
        CSpecialEffects::Shutdown();
        CPools::Shutdown();
        ModelFileTest::TearDown();
    }
};

}  // namespace

// ---- objectives --------------------------------------------------------------------------------------

TEST_F(PedTest, ObjectivesWithoutATargetAreRememberedQueuedOrRefusedByTheirRules)
{
    // The ped's state, objective and pending objective before the call, the objective given, and
    // then the two objectives and the wander flag expected after it. The bare 2 is an ordinary
    // objective; 0 stands for none. In the first row, giving 2 to a ped guarding a spot makes 2
    // current and moves OBJ_GUARD_SPOT to pending.
    struct Case
    {
        const char* what;
        ePedState state;
        int32_t objective, pending, given;
        int32_t wantObjective, wantPending;
        bool wanderFlag;
    } cases[] = {
        {"a new objective remembers one worth going back to", PED_IDLE, OBJ_GUARD_SPOT, 0, 2, 2, OBJ_GUARD_SPOT, false},
        {"a target-bound objective is not gone back to", PED_IDLE, OBJ_KILL_PED_ON_FOOT, 0, 2, 2, 0, false},
        {"behind a temporary objective the new one waits", PED_IDLE, OBJ_ENTER_VEHICLE_AS_DRIVER, 0, 2,
         OBJ_ENTER_VEHICLE_AS_DRIVER, 2, false},
        {"what is already queued is not given again", PED_IDLE, OBJ_ENTER_VEHICLE_AS_DRIVER, 2, 2,
         OBJ_ENTER_VEHICLE_AS_DRIVER, 2, false},
        {"the same objective again changes nothing", PED_IDLE, 2, OBJ_GUARD_SPOT, 2, 2, OBJ_GUARD_SPOT, false},
        {"the dead take no orders", PED_DEAD, OBJ_GUARD_SPOT, 0, 2, OBJ_GUARD_SPOT, 0, false},
        {"0 clears both", PED_IDLE, OBJ_KILL_PED_ON_FOOT, OBJ_GUARD_SPOT, 0, 0, 0, false},
        {"0 clears an entry in control", PED_IDLE, OBJ_ENTER_VEHICLE_AS_DRIVER, OBJ_GUARD_SPOT, 0, 0, 0, false},
        {"0 leaves an entry under way and wanders after it", PED_ENTER_VEHICLE, OBJ_ENTER_VEHICLE_AS_DRIVER,
         OBJ_GUARD_SPOT, 0, OBJ_ENTER_VEHICLE_AS_DRIVER, OBJ_GUARD_SPOT, true},
        {"0 clears a hunt of a ped knocked down", PED_FALL, OBJ_KILL_PED_ON_FOOT, 0, 0, 0, 0, false},
    };
    for (const Case& c : cases) {
        // A new ped for each row, so no flag or objective carries over from the row before.
        CPed* ped = Make(new CPed(4));
        ped->m_nPedState = c.state;
        ped->m_nObjective = c.objective;
        ped->m_nPendingObjective = c.pending;
        ped->m_nObjectiveTimer = 1234;
        ped->GiveObjective(c.given);
        EXPECT_EQ(ped->m_nObjective, c.wantObjective) << c.what;
        EXPECT_EQ(ped->m_nPendingObjective, c.wantPending) << c.what;
        // The flag is checked in every row, not just where it is wanted: only giving 0 during
        // PED_ENTER_VEHICLE may set it, where the objectives have to stay as they are.
        EXPECT_EQ((ped->m_aPedFlags[6] & 0x08) != 0, c.wanderFlag) << c.what;
    }
}

TEST_F(PedTest, GoingIdleStandsStillAndArmsTheFirstIdleClipTwoToFourSecondsAhead)
{
    // The time is armed in the rows whose ambient action is 0. The states also differ: an
    // attacking ped drops to idle and stands, while the other two keep both their state and the
    // running gait.
    struct Case
    {
        ePedState state;
        int32_t ambientAction;
        ePedState wantState;
        int32_t wantGait;
        bool armed;
    } cases[] = {
        {PED_ATTACK, 0, PED_IDLE, GAIT_STILL, true},
        {PED_FLEE_ENTITY, 0, PED_FLEE_ENTITY, GAIT_RUN, true},  // a fleeing ped keeps running
        {PED_STATE_21, 0, PED_STATE_21, GAIT_RUN, true},
        {PED_ATTACK, 3, PED_IDLE, GAIT_STILL, false},  // an ambient action keeps its time
    };
    for (const Case& c : cases) {
        CPed* ped = Make(new CPed(4));
        ped->m_nPedState = c.state;
        ped->m_nGait = GAIT_RUN;
        ped->m_nAmbientAction = c.ambientAction;
        // A marker far below the clock: finding 7 afterwards proves the time was left alone, since
        // an armed one would be at least 52000.
        ped->m_nAmbientActionTime = 7;
        ped->GoIdle();
        EXPECT_EQ(ped->m_nPedState, c.wantState) << int(c.state);
        EXPECT_EQ(ped->m_nGait, c.wantGait) << int(c.state);
        if (c.armed) {
            // The wait may vary within the range, so only its bounds are checked, with the upper
            // one excluded.
            EXPECT_GE(ped->m_nAmbientActionTime, CTimer::timeInMilliseconds + 2000) << int(c.state);
            EXPECT_LT(ped->m_nAmbientActionTime, CTimer::timeInMilliseconds + 4000) << int(c.state);
        } else {
            EXPECT_EQ(ped->m_nAmbientActionTime, 7u);
        }
    }
    // Hailing a taxi stands the ped still too.
    CPed* hailer = Make(new CPed(4));
    // Starting from an attack shows that GiveObjective itself brings about the idle state.
    hailer->m_nPedState = PED_ATTACK;
    hailer->GiveObjective(OBJ_HAIL_TAXI);
    EXPECT_EQ(hailer->m_nObjective, OBJ_HAIL_TAXI);
    EXPECT_EQ(hailer->m_nPedState, PED_IDLE);
}

// ---- the pursuit list ----------------------------------------------------------------------------------

TEST_F(PedTest, AnOfficerLeavingThePursuitKeepsTheListPacked)
{
    CPlayerPed* player = Make(new CPlayerPed());
    CPolicePed* cops[4];
    // Each officer starts with every field that leaving resets set to something else. The flag
    // bytes are all ones, so a bit cleared by mistake shows as clearly as one left set.
    for (CPolicePed*& cop : cops) {
        cop = Make(new CPolicePed(0));
        cop->m_bInPursuit = 1;
        cop->m_nObjective = OBJ_KILL_PED_ON_FOOT;
        cop->m_nPendingObjective = OBJ_GUARD_SPOT;
        cop->m_nStoredState = PED_ATTACK;
        cop->m_aPedFlags[1] = 0xFF;
        cop->m_aPedFlags[4] = 0xFF;
    }
    CWantedLevel& wanted = player->m_Wanted;
    wanted.maxCops = 3;
    wanted.pursuitCount = 4;  // one more than the level allows: the list is walked to the larger
    for (int i = 0; i < 4; i++)
        ASSERT_TRUE(wanted.SetPursuer(i, cops[i]));

    // Without a player nobody leaves.
    cops[1]->ClearPursuit();
    // The player and the list already exist, but the focus slot does not point to that player yet,
    // so the call finds no pursuit to leave.
    EXPECT_EQ(cops[1]->m_bInPursuit, 1);
    EXPECT_EQ(cops[1]->m_nObjective, OBJ_KILL_PED_ON_FOOT);

    // From here the same call takes effect, because the list it works on is reached through the
    // focus player.
    gPlayers[FocusPlayerIndex].ped = player;
    cops[1]->ClearPursuit();
    EXPECT_EQ(cops[1]->m_bInPursuit, 0);
    // Removal swaps in the last officer rather than shifting the rest: officers 0, 1, 2, 3 become
    // 0, 3, 2 and an empty place, and the count drops from 4 to 3. The order of the list is
    // therefore not kept, but it has no gaps below the count.
    EXPECT_EQ(wanted.pursuitCount, 3);
    EXPECT_EQ(wanted.pursuers[0], cops[0]);
    EXPECT_EQ(wanted.pursuers[1], cops[3]);  // the last one listed fills the place
    EXPECT_EQ(wanted.pursuers[2], cops[2]);
    EXPECT_EQ(wanted.pursuers[3], nullptr);
    EXPECT_EQ(cops[1]->m_nObjective, OBJ_NONE);
    EXPECT_EQ(cops[1]->m_nPendingObjective, OBJ_NONE);
    EXPECT_EQ(cops[1]->m_nStoredState, PED_NONE);
    // Only the named bits may change: the first byte goes from 0xFF to 0xDF, and the one below
    // from 0xFF to 0xFA.
    EXPECT_EQ(cops[1]->m_aPedFlags[1], 0xFF & ~0x20);        // no hurry
    EXPECT_EQ(cops[1]->m_aPedFlags[4], 0xFF & ~(0x01 | 0x04));  // free to move, no cover sought

    // Leaving again, or leaving when never in pursuit, changes nothing.
    cops[1]->m_nObjective = OBJ_GUARD_SPOT;
    // The objective set just before acts as a marker: a real departure would reset it to OBJ_NONE
    // and lower the count again.
    cops[1]->ClearPursuit();
    EXPECT_EQ(cops[1]->m_nObjective, OBJ_GUARD_SPOT);
    EXPECT_EQ(wanted.pursuitCount, 3);

    // The last one in the list leaves without moving anyone.
    cops[2]->ClearPursuit();
    // Officer 2 now holds the last used place, so the list 0, 3, 2 simply becomes 0, 3.
    EXPECT_EQ(wanted.pursuers[1], cops[3]);
    EXPECT_EQ(wanted.pursuers[2], nullptr);
    EXPECT_EQ(wanted.pursuitCount, 2);
}

// ---- the right hand ------------------------------------------------------------------------------------

// The player swings a bat: the bat hangs on the right hand of the player's clump, and while the
// current weapon is the bat in its firing state each update adds a streak segment between two
// points of the bat, owned by the bat's atomic.
TEST_F(PedHandTest, ASwungBatOnThePlayersRightHandLeavesAStreak)
{
    constexpr int32_t kPedModel = 805;
    const test::FixtureClump pedClump = test::MakePedFixtureClump();
    CPedModelInfo* pedModel = CModelInfoStore::AddPedModel(kPedModel);
    pedModel->SetName("batter");
    {
        // The bytes are declared before the stream that reads them, so they outlive it within this
        // block.
        const std::vector<uint8_t> bytes = test::WriteClump(pedClump);
        test::ReadStream stream(bytes);
        ASSERT_TRUE(CDataFileLoader::LoadStreamedClumpModel(*stream, kPedModel));
    }
    CAtomicModelInfo* bat = CModelInfoStore::AddAtomicModel(CSpecialEffects::kBatModel);
    bat->SetName("bat");
    bat->numAtomics = 1;
    {
        test::FixtureClump batClump = test::MakeFixtureClump(2, 1);
        batClump.frameNameChunkId = test::kFrameNameChunkId;
        batClump.frames[1].name = "bat";
        // The atomic hangs on the second frame, the one named after the model, and not on the
        // root.
        batClump.atomics[0].frame = 1;
        const std::vector<uint8_t> bytes = test::WriteClump(batClump);
        test::ReadStream stream(bytes);
        ASSERT_TRUE(CDataFileLoader::LoadStreamedAtomicModel(*stream, CSpecialEffects::kBatModel));
    }

    // This fixture keeps no list of peds, so the test owns the player and deletes it at its end,
    // before TearDown shuts the pools down.
    CPlayerPed* player = new CPlayerPed();
    player->AssignModel(kPedModel);
    // The position is set first and then passed on to the clump's frames. The streak points
    // checked below are in world space and depend on it.
    player->matrix.position = CVector(5, 6, 7);
    player->matrix.UpdateRwMatrix();
    player->SyncFrame();
    ASSERT_NE(player->m_apBodyParts[PED_BODY_RIGHT_HAND], nullptr);
    kit::Frame* handFrame = player->m_apBodyParts[PED_BODY_RIGHT_HAND]->frame;
    ASSERT_NE(handFrame, nullptr);
    ASSERT_NE(player->m_apBodyParts[PED_BODY_MID], nullptr);
    // The hand must have a frame of its own, or a bat found there would not show that it hangs on
    // the hand.
    EXPECT_NE(player->m_apBodyParts[PED_BODY_MID]->frame, handFrame);
    auto* clump = static_cast<kit::Clump*>(player->renderObject);
    const int atomicsBefore = kit::ClumpCountAtomics(clump);

    player->AddWeaponModel(CSpecialEffects::kBatModel);
    EXPECT_EQ(player->m_nWeaponModelId, CSpecialEffects::kBatModel);
    // The hand's frame carries nothing but the bat, so its first object can be taken as the bat's
    // atomic.
    ASSERT_EQ(handFrame->objects.size(), 1u);
    auto* batAtomic = static_cast<kit::Atomic*>(handFrame->objects[0]);
    EXPECT_EQ(CRenderPlugins::GetAtomicModelInfo(batAtomic), reinterpret_cast<CRenderPlugins::Word>(bat));
    // The bat joins the clump as well as the frame, so both are checked here and again after its
    // removal.
    EXPECT_EQ(kit::ClumpCountAtomics(clump), atomicsBefore + 1);

    gPlayers[FocusPlayerIndex].ped = player;
    // The effects look at the focus player's current weapon, so the slot number and the weapon in
    // that slot must agree.
    player->m_nCurrentWeaponSlot = 1;
    player->m_aWeapons[1].type = CSpecialEffects::kWeaponBat;
    struct Case
    {
        int32_t type, state;
        bool streaks;
    } cases[] = {
        {CSpecialEffects::kWeaponBat, 0, false},  // held, not swung
        {CSpecialEffects::kWeaponBat, CSpecialEffects::kWeaponFiring, true},
        {2, CSpecialEffects::kWeaponFiring, false},  // another weapon firing
    };
    for (const Case& c : cases) {
        // The records are reset for each row, so the first streak can only come from the single
        // Update below. Otherwise the last row could find the streak left by the swing before it.
        CSpecialEffects::Init();
        player->m_aWeapons[1].type = c.type;
        player->m_aWeapons[1].state = c.state;
        CSpecialEffects::Update();
        const CStreak& streak = CSpecialEffects::streaks[0];
        EXPECT_EQ(streak.owner != 0, c.streaks) << c.type << " " << c.state;
        if (!c.streaks)
            continue;
        // The owner is the atomic's address, which ties the streak to this very bat.
        EXPECT_EQ(streak.owner, reinterpret_cast<uintptr_t>(batAtomic));
        EXPECT_EQ(streak.valid[0], 1);
        EXPECT_EQ(streak.red, 100);
        // The hand stands at (-0.2, 0.1, 0.7) from the ped's root, the ped at (5, 6, 7).
        EXPECT_NEAR(streak.pointA[0].x, 4.82f, 1e-4f);
        EXPECT_NEAR(streak.pointA[0].y, 6.15f, 1e-4f);
        EXPECT_NEAR(streak.pointA[0].z, 7.77f, 1e-4f);
        // The hand is at (4.8, 6.1, 7.7) in the world. Point A lies (0.02, 0.05, 0.07) from it,
        // close to the grip, and point B (0.246, 0.0325, 0.796), so the segment runs mostly
        // upwards.
        EXPECT_NEAR(streak.pointB[0].x, 5.046f, 1e-4f);
        EXPECT_NEAR(streak.pointB[0].y, 6.1325f, 1e-4f);
        EXPECT_NEAR(streak.pointB[0].z, 8.496f, 1e-4f);
    }

    // Without the bat on the hand nothing streaks, whatever the weapon does.
    player->RemoveWeaponModel(CSpecialEffects::kBatModel);
    EXPECT_EQ(player->m_nWeaponModelId, -1);
    // Removal must undo both links, leaving the frame empty and the clump with its earlier count.
    EXPECT_TRUE(handFrame->objects.empty());
    EXPECT_EQ(kit::ClumpCountAtomics(clump), atomicsBefore);
    CSpecialEffects::Init();
    CSpecialEffects::Update();
    EXPECT_EQ(CSpecialEffects::streaks[0].owner, 0u);
    // PedHandTest::TearDown does not clear this slot, so it is emptied here before the ped it
    // points to is deleted.
    gPlayers[FocusPlayerIndex].ped = nullptr;
    delete player;
}

