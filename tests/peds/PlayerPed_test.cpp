// The player's ped: its creation, the walk stick's move magnitude, stamina and sprint training,
// lock-on targeting, the weapon switch, the jump or the dive, the aim sway, the clip groups, the
// movement clips from idle to sprint and the stop, and slowed time. The player wears the ped
// fixture clump and plays the written clip file of every group; pad 0 is set by the tests.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "anim/ClipIds.h"
#include "anim/ClumpClips.h"
#include "core/Pad.h"
#include "core/Timer.h"
#include "gameplay/WeaponEffects.h"
#include "gameplay/WeaponInfo.h"
#include "peds/PedWorld.h"
#include "peds/PlayerPed.h"
#include "peds/PlayerState.h"
#include "vehicles/Car.h"

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kDegrees = kPi / 180.0f;
constexpr float kStanding = 1.04f;
constexpr int32_t kCarModel = 702;

// This is a reference to one shared object, not a copy, so a value that a test writes through it
// outlives the test. The clip group test therefore sets targetLocked back to false at its end.
test::PedLinksSeen& gLinks = test::PedLinksSeen::Get();

// Each test builds its peds through Standing and Walker, writes the state of pad 0 by hand and
// then calls one step of the player directly. Nothing here runs a whole game frame, so a test sees
// the effect of the calls it makes and must itself advance the clips, the clock and the pad.
class PlayerPedTest : public test::PedWorld
{
protected:
    // The pads, the weapon table and the time scale are static state shared by all the tests, so
    // they are set up here and put back in TearDown.
    void SetUp() override
    {
        PedWorld::SetUp();
        // A fatal assertion inside the base SetUp returns from that function alone. Without this
        // check the lines below would go on with a half-built world.
        if (HasFatalFailure())
            return;
        CPad::ResetAll();
        CWeaponInfo::Initialise();
        // Both guns get the same range and the lock-on flag here, so the lock-on tests can rely on
        // 30 units: targets 10 to 12 away are in reach, one at 40 is not.
        for (int32_t type : {WEAPONTYPE_COLT45, WEAPONTYPE_SHOTGUN}) {
            CWeaponInfo* info = CWeaponInfo::GetWeaponInfo(type);
            info->range = 30.0f;
            info->flags |= 0x40;  // locks on
        }
        // The box is 2 wide, 4 long and 1.5 high. The dive and the driver door tests make their
        // cars from it.
        DeclareBoxModel(kCarModel, CVector(-1.0f, -2.0f, -0.5f), CVector(1.0f, 2.0f, 1.0f));
    }
    void TearDown() override
    {
        CPad::ResetAll();
        PedWorld::TearDown();
        CWeaponInfo::Shutdown();
        // The slowed time test lowers the scale to a third, and a failed assertion could leave it
        // there for the tests that follow.
        CTimer::timeScale = 1.0f;
    }

    // The player standing on the floor, reset as a new player is (the "player" clips).
    CPlayerPed* Standing(const CVector& at = CVector(0.0f, 0.0f, kStanding), float heading = 0.0f)
    {
        // Each call sets up a separate player, so a test may hold several at once, as the weapon
        // switch and the dive tests do. The player is not put into the world here; a test that
        // needs that adds it itself.
        CPlayerPed* player = Player(at, heading);
        player->Reset();
        player->SetPedFlag(PEDFLAG_A0);
        return player;
    }
    CPed* Walker(const CVector& at)
    {
        CPed* ped = Civilian(at);
        // The ped has to be in the world for a target search to find it. Each test that calls this
        // takes the ped out again with RemoveEntity before it ends.
        CWorld::AddEntity(ped);
        return ped;
    }
    static CPad* Pad() { return CPad::ForIndex(0); }
    // A button of pad 0 goes down this frame.
    static void Press(int16_t CPadState::*button)
    {
        // Old 0 and new 255 together make a fresh press. Nothing in these tests moves the new
        // state into the old one, so every later control call sees the same press again until the
        // test clears the button.
        Pad()->OldState.*button = 0;
        Pad()->NewState.*button = 255;
    }
    // The clips play on for the seconds, in frames of a thirtieth.
    static void PlayClips(CPed* ped, float seconds)
    {
        // One second is about 30 steps. Only the clips advance: the game clock stands still and no
        // movement update runs, so a change that the player makes when a clip has ended needs an
        // UpdateMoveClips afterwards.
        for (float t = 0.0f; t < seconds; t += 1.0f / 30.0f)
            InterpolateClumpBones(ClumpOf(ped), 1.0f / 30.0f);
    }
};

// ---- creation and the record ---------------------------------------------------------------------

TEST_F(PlayerPedTest, APlayerPedIsMadeOnlyForARecordOfThePlayerArray)
{
    // The two indices lie just outside the array, one before its first record and one past its
    // last.
    for (int32_t index : {-1, CPlayerState::kPlayerCount})
        EXPECT_EQ(CPlayerPed::CreatePlayerPed(index), nullptr) << index;

    CPlayerPed* made = CPlayerPed::CreatePlayerPed(0);
    ASSERT_NE(made, nullptr);
    Keep(made);
    EXPECT_EQ(gPlayers[0].ped, made);
    EXPECT_EQ(made->GetPlayerInfo(), &gPlayers[0]);
    EXPECT_EQ(made->m_nWeaponAccuracy, 100);
    EXPECT_EQ(made->m_nPedState, PED_IDLE);
    EXPECT_EQ(made->m_nClipGroup, PLAYER_CLIPS);
    EXPECT_EQ(made->m_fCurrentStamina, 150.0f);
    EXPECT_NE(made->entryInfo.first, nullptr) << "in the world";
    // An empty entryInfo list means that the ped is linked into no part of the world. Taking it
    // out and adding it again must work on the same ped, which stays alive throughout.
    CPlayerPed::RemovePlayerPedFromWorld(0);
    EXPECT_EQ(made->entryInfo.first, nullptr);
    CPlayerPed::AddPlayerPedToWorld(0);
    EXPECT_NE(made->entryInfo.first, nullptr);
    // The ped was added a second time above, so it has to leave the world before the fixture is
    // taken down.
    CWorld::RemoveEntity(made);
}

TEST_F(PlayerPedTest, TheTemperRisesToItsCeilingAndFallsBackFromTheHighOne)
{
    CPlayerPed* player = Standing();
    ASSERT_NE(player->m_pStats, nullptr);
    EXPECT_EQ(player->m_pStats->temper, 50) << "reset";
    // Without the high ceiling the temper climbs by one and stops at 52, and a value already above
    // that, such as 55, is left alone. With it the climb goes on to 55, and the next step from
    // there drops 9, to 46.
    struct Case
    {
        uint8_t from;
        bool high;
        uint8_t to;
    } cases[] = {{50, false, 51}, {52, false, 52}, {52, true, 53}, {54, true, 55}, {55, true, 46}, {55, false, 55}};
    for (const Case& c : cases) {
        player->m_pStats->temper = c.from;
        player->StepPersonalityByte(c.high);
        EXPECT_EQ(player->m_pStats->temper, c.to) << int(c.from) << " " << c.high;
    }
    // The last case leaves 55 in the record that m_pStats points to; this puts back the 50 checked
    // at the start.
    player->Reset();
}

TEST_F(PlayerPedTest, ATargetObjectTakesTheFirstSlotThatNamesNoLiveObject)
{
    CPlayerPed* player = Standing();
    player->AddTargetableObject(0x1234);
    EXPECT_EQ(player->m_aTargetObjects[0], 0x1234) << "no object has that handle: a later one may take it";
    player->AddTargetableObject(0x2345);
    EXPECT_EQ(player->m_aTargetObjects[0], 0x2345);
    // The value -1 marks an unused slot. The second handle replaced the stale one in slot 0, so
    // slot 1 was not needed.
    EXPECT_EQ(player->m_aTargetObjects[1], -1);
}

// ---- the stick and stamina -----------------------------------------------------------------------

TEST_F(PlayerPedTest, AFullPushOfTheWalkStickReachesTheFullRunIn29Steps)
{
    // Reaching 2.0 on the 29th step and not the 28th means that equal steps add between 2/29 and
    // 2/28, about 0.07 each. The exact 2.0 at the end shows that the last step is cut off at the
    // limit.
    CPlayerPed* player = Standing();
    Pad()->NewState.LeftStickY = -128;
    int steps = 0;
    // The bound of 100 ends the loop if the magnitude never gets to 2, so a failure shows as a
    // wrong count and not as a hang.
    while (player->m_fMoveMagnitude < 2.0f && steps < 100) {
        player->ControlOnFoot();
        steps++;
    }
    EXPECT_EQ(steps, 29);
    EXPECT_FLOAT_EQ(player->m_fMoveMagnitude, 2.0f);
    EXPECT_NEAR(player->m_fWantedHeading, 0.0f, 1e-5f) << "forward, as the camera looks";
    // The stick to the right turns the ped to the right; let go, it stops at once.
    Pad()->NewState.LeftStickY = 0;
    Pad()->NewState.LeftStickX = 127;
    player->ControlOnFoot();
    // Headings grow to the left: 0 faces +y and -pi/2 faces +x, which is the player's right.
    EXPECT_NEAR(player->m_fWantedHeading, -kPi / 2.0f, 1e-5f);
    Pad()->NewState.LeftStickX = 0;
    player->ControlOnFoot();
    EXPECT_EQ(player->m_fMoveMagnitude, 0.0f);
}

TEST_F(PlayerPedTest, SprintingEmptiesTheStaminaTo150BelowAndTrainsTheMaximum)
{
    // Each call takes one unit, so 150 calls bring 150 down to 0. Of the next 200 only 150 find
    // anything to take before the floor at -150, and the sprint time counts just those: 150 + 150
    // = 300, not 350.
    CPlayerPed* player = Standing();
    for (int i = 0; i < 150; i++)
        player->UseSprintStamina();
    EXPECT_FLOAT_EQ(player->m_fCurrentStamina, 0.0f);
    for (int i = 0; i < 200; i++)
        player->UseSprintStamina();
    EXPECT_FLOAT_EQ(player->m_fCurrentStamina, -150.0f);
    EXPECT_FLOAT_EQ(player->m_fSprintTime, 300.0f);

    // 500 units of sprint time are 10 more of the maximum.
    player->m_fCurrentStamina = 1000.0f;
    player->m_fSprintTime = 0.0f;
    // Starting from 1000 keeps the stamina far above the floor, so all 500 calls count. The 500th
    // raises the maximum from 150 to 160 and starts the sprint time again from 0.
    for (int i = 0; i < 500; i++)
        player->UseSprintStamina();
    EXPECT_FLOAT_EQ(player->m_fMaxStamina, 160.0f);
    EXPECT_FLOAT_EQ(player->m_fSprintTime, 0.0f);
    // Unlimited sprint uses nothing.
    gPlayers[FocusPlayerIndex].unlimitedSprint = 1;
    // The 500 expected below is what the loop above left of the 1000; this call must not change
    // it.
    player->UseSprintStamina();
    EXPECT_FLOAT_EQ(player->m_fCurrentStamina, 500.0f);
}

TEST_F(PlayerPedTest, RestRestoresHalfAUnitOfStaminaAStepAndRunningLessUpToTheMaximum)
{
    CPlayerPed* player = Standing();
    player->m_fCurrentStamina = 0.0f;
    // The argument scales the half unit: 1.0 adds 0.5, and 0.3 adds 0.15, which makes 0.65.
    player->RecoverStamina(1.0f);
    EXPECT_FLOAT_EQ(player->m_fCurrentStamina, 0.5f);
    player->RecoverStamina(0.3f);
    EXPECT_FLOAT_EQ(player->m_fCurrentStamina, 0.65f);
    // A full half unit would give 150.3, so this shows the cut at the maximum of 150.
    player->m_fCurrentStamina = 149.8f;
    player->RecoverStamina(1.0f);
    EXPECT_FLOAT_EQ(player->m_fCurrentStamina, 150.0f);
    player->m_fCurrentStamina = 200.0f;  // above the maximum: left
    player->RecoverStamina(1.0f);
    EXPECT_FLOAT_EQ(player->m_fCurrentStamina, 200.0f);
}

TEST_F(PlayerPedTest, TheAimSwayFollowsTheStaminaWithinItsRange)
{
    CPlayerPed* player = Standing();
    // The sway runs in a straight line from 1.0 at -150 to 0.1 at 150, which puts 0 halfway, at
    // (1.0 + 0.1) / 2 = 0.55. Stamina above 150 gives no less than 0.1.
    for (const auto& [stamina, sway] : {std::pair{150.0f, 0.1f}, std::pair{-150.0f, 1.0f}, std::pair{0.0f, 0.55f},
                                        std::pair{1000.0f, 0.1f}}) {
        player->m_fCurrentStamina = stamina;
        EXPECT_NEAR(player->GetAimSway(), sway, 1e-5f) << stamina;
    }
}

// ---- the movement clips --------------------------------------------------------------------------

TEST_F(PlayerPedTest, TheMovementClipsGoFromIdleThroughTheStartToWalkRunSprintAndTheStop)
{
    CPlayerPed* player = Standing();
    ASSERT_NE(Clip(player, CLIP_IDLE_STANCE), nullptr) << "idle after the reset";
    EXPECT_EQ(player->m_nGait, GAIT_STILL);

    // Off from the idle: the start clip, the idle gone.
    player->m_fMoveMagnitude = 1.0f;
    // One update adds the start, the walk and the run together, so the two movement clips are
    // already there when the start has played out.
    player->UpdateMoveClips();
    EXPECT_NE(Clip(player, CLIP_WALK_START), nullptr);
    EXPECT_EQ(Clip(player, CLIP_IDLE_STANCE), nullptr);
    EXPECT_EQ(player->m_nGait, GAIT_WALK);
    ASSERT_NE(Clip(player, CLIP_WALK), nullptr);
    ASSERT_NE(Clip(player, CLIP_RUN), nullptr);

    // Once the start has played, walk and run by the magnitude.
    PlayClips(player, 2.0f);
    // Up to magnitude 1 the walk has the whole weight. From 1 to 2 the weight passes to the run,
    // which gets the magnitude less 1, so 1.5 gives 0.5 to each. The two weights add up to 1 in
    // every row.
    struct Case
    {
        float magnitude, walk, run;
        eGait gait;
    } cases[] = {{0.5f, 1.0f, 0.0f, GAIT_WALK}, {1.5f, 0.5f, 0.5f, GAIT_RUN}, {2.0f, 0.0f, 1.0f, GAIT_RUN}};
    for (const Case& c : cases) {
        player->m_fMoveMagnitude = c.magnitude;
        player->UpdateMoveClips();
        EXPECT_EQ(Clip(player, CLIP_WALK_START), nullptr) << c.magnitude;
        EXPECT_NEAR(Clip(player, CLIP_WALK)->blendAmount, c.walk, 1e-5f) << c.magnitude;
        EXPECT_NEAR(Clip(player, CLIP_RUN)->blendAmount, c.run, 1e-5f) << c.magnitude;
        EXPECT_EQ(player->m_nGait, c.gait) << c.magnitude;
    }

    // The sprint blends in and uses stamina.
    player->m_nGait = GAIT_SPRINT;
    player->UpdateMoveClips();
    CClipInstance* sprint = Clip(player, CLIP_SPRINT);
    ASSERT_NE(sprint, nullptr);
    // A blend rate of 2 a second brings the sprint to full weight in half a second, well within
    // the second played below.
    EXPECT_FLOAT_EQ(sprint->blendDelta, 2.0f);
    // One update in the sprint gait costs one unit of stamina, from 150 to 149.
    EXPECT_FLOAT_EQ(player->m_fCurrentStamina, 149.0f);
    PlayClips(player, 1.0f);

    // Out of breath below -150 the sprint gives up.
    player->m_fCurrentStamina = -150.0f;
    player->m_nGait = GAIT_SPRINT;
    // The gait was set to sprint by hand just before, so the update itself must have taken it
    // away.
    player->UpdateMoveClips();
    EXPECT_NE(player->m_nGait, GAIT_SPRINT);

    // Let go from the sprint: a stop clip, no turning until it ends.
    player->m_fCurrentStamina = 100.0f;
    player->m_fMoveMagnitude = 0.0f;
    ASSERT_NE(Clip(player, CLIP_SPRINT), nullptr);
    // Any fade-out begun when the sprint gave up is halted here, so that the stick is let go while
    // the sprint clip is still in force.
    Clip(player, CLIP_SPRINT)->blendDelta = 0.0f;
    player->UpdateMoveClips();
    // Either of the two stop clips is accepted; the test does not depend on which one is chosen.
    EXPECT_TRUE(Clip(player, CLIP_RUN_STOP) || Clip(player, CLIP_RUN_STOPR));
    EXPECT_EQ(Clip(player, CLIP_SPRINT), nullptr);
    EXPECT_EQ(player->m_fTurnRate, 0.0f);

    // The stop plays out and the idle comes back, the turn rate with it.
    PlayClips(player, 2.0f);
    // Updates and playing alternate here so that the end of the stop, the blend back to the idle
    // and the return of the turn rate can each fall in an update of its own.
    player->UpdateMoveClips();
    player->UpdateMoveClips();
    PlayClips(player, 1.0f);
    player->UpdateMoveClips();
    EXPECT_NE(Clip(player, CLIP_IDLE_STANCE), nullptr);
    EXPECT_GT(player->m_fTurnRate, 0.0f);
    EXPECT_EQ(player->m_nGait, GAIT_STILL);
}

TEST_F(PlayerPedTest, TiredThePlayerStandsWithTheTiredIdleUntilItsBreathIsBack)
{
    CPlayerPed* player = Standing();
    // The limit between the two idles lies somewhere from -10 to 5. The clips are played for a
    // second after each change so that the blend is over before the next one.
    player->m_fCurrentStamina = -10.0f;
    player->UpdateMoveClips();
    EXPECT_NE(Clip(player, CLIP_IDLE_TIRED), nullptr);
    PlayClips(player, 1.0f);
    player->m_fCurrentStamina = 5.0f;
    player->UpdateMoveClips();
    PlayClips(player, 1.0f);
    EXPECT_NE(Clip(player, CLIP_IDLE_STANCE), nullptr);
}

TEST_F(PlayerPedTest, SlowedTimeRunsTheGameAtAThirdAndTheWalkAtTwiceItsSpeedUntilItsEnd)
{
    CPlayerPed* player = Standing();
    player->m_fMoveMagnitude = 1.0f;
    // This first update creates the walk and its start at normal speed, so that there are clips
    // whose speed the slowed time can change.
    player->UpdateMoveClips();
    player->m_bTimeScaleActive = 1;
    player->m_nTimeScaleEndTime = kNow + 1000;
    player->UpdateMoveClips();
    EXPECT_FLOAT_EQ(CTimer::timeScale, 1.0f / 3.0f);
    // Where clips advance by game time, twice the speed at a third of the scale comes to two
    // thirds of the normal pace, while everything else runs at one third.
    EXPECT_FLOAT_EQ(Clip(player, CLIP_WALK)->speed, 2.0f);
    EXPECT_FLOAT_EQ(Clip(player, CLIP_WALK_START)->speed, 2.0f);
    // No stamina is used meanwhile.
    player->UseSprintStamina();
    EXPECT_FLOAT_EQ(player->m_fCurrentStamina, 150.0f);

    // This is one millisecond past the end time. The same update that notices it restores the
    // scale and the clip speed and clears the flag.
    CTimer::timeInMilliseconds = kNow + 1001;
    player->UpdateMoveClips();
    EXPECT_FLOAT_EQ(CTimer::timeScale, 1.0f);
    EXPECT_FLOAT_EQ(Clip(player, CLIP_WALK)->speed, 1.0f);
    EXPECT_EQ(player->m_bTimeScaleActive, 0);
}

TEST_F(PlayerPedTest, TheClipGroupFollowsTheWeaponAndTheStrafeUnderALockedCamera)
{
    // The first six rows pick the group by the weapon alone. The strafe angle matters only under a
    // locked camera: 49 degrees still counts as forward, 51 as left, -51 as right, and 131 to
    // either side as backwards. The same 131 without the lock changes nothing.
    struct Case
    {
        int32_t weapon;
        float strafe;  // degrees
        bool locked;
        int32_t group;
    } cases[] = {
        {WEAPONTYPE_UNARMED, 0.0f, false, PLAYER_CLIPS},
        {WEAPONTYPE_COLT45, 0.0f, false, PLAYER_CLIPS_ARMED1},
        {WEAPONTYPE_UZI, 0.0f, false, PLAYER_CLIPS_ARMED1},
        {WEAPONTYPE_AK47, 0.0f, false, PLAYER_CLIPS_ARMED2},
        {WEAPONTYPE_BASEBALLBAT, 0.0f, false, PLAYER_CLIPS_BAT},
        {WEAPONTYPE_ROCKETLAUNCHER, 0.0f, false, PLAYER_CLIPS_ROCKET},
        {WEAPONTYPE_UNARMED, 49.0f, true, PLAYER_CLIPS},
        {WEAPONTYPE_UNARMED, 51.0f, true, PLAYER_CLIPS_LEFT},
        {WEAPONTYPE_UNARMED, -51.0f, true, PLAYER_CLIPS_RIGHT},
        {WEAPONTYPE_UNARMED, 131.0f, true, PLAYER_CLIPS_BACK},
        {WEAPONTYPE_UNARMED, 131.0f, false, PLAYER_CLIPS},
        {WEAPONTYPE_ROCKETLAUNCHER, 51.0f, true, PLAYER_CLIPS_ROCKET_LEFT},
        {WEAPONTYPE_ROCKETLAUNCHER, -131.0f, true, PLAYER_CLIPS_ROCKET_BACK},
    };
    for (const Case& c : cases) {
        // Each case gets a newly reset player, so the group left by the row before cannot decide
        // the result.
        CPlayerPed* player = Standing();
        // The slot index equals the weapon type, and the slot is written directly, without
        // ammunition, because the choice of group does not need any.
        player->m_aWeapons[c.weapon].type = c.weapon;
        player->m_nCurrentWeaponSlot = static_cast<int8_t>(c.weapon);
        player->m_fStrafeAngle = c.strafe * kDegrees;
        gLinks.targetLocked = c.locked;
        player->UpdateClipGroup();
        EXPECT_EQ(player->m_nClipGroup, c.group) << c.weapon << " at " << c.strafe;
    }
    gLinks.targetLocked = false;
}

TEST_F(PlayerPedTest, AnotherClipGroupTakesOverTheMovementClipsPlaying)
{
    CPlayerPed* player = Standing();
    player->m_fMoveMagnitude = 1.0f;
    player->UpdateMoveClips();
    // The start has to play out and the update after it has to give the walk its full weight. That
    // weight of 1 is what the new group's walk is expected to take over.
    PlayClips(player, 2.0f);
    player->UpdateMoveClips();
    CClipInstance* walk = Clip(player, CLIP_WALK);
    ASSERT_NE(walk, nullptr);
    const std::string before = walk->clip->name;
    player->GiveWeapon(WEAPONTYPE_ROCKETLAUNCHER, 10);
    player->m_nCurrentWeaponSlot = WEAPONTYPE_ROCKETLAUNCHER;
    player->UpdateClipGroup();
    EXPECT_EQ(player->m_nClipGroup, PLAYER_CLIPS_ROCKET);
    CClipInstance* armed = Clip(player, CLIP_WALK);
    ASSERT_NE(armed, nullptr);
    EXPECT_NE(std::string(armed->clip->name), before);
    EXPECT_FLOAT_EQ(armed->blendAmount, 1.0f);
    // The new walk starts at the old one's weight, and a rate of -1000 a second finishes the old
    // one within a single frame. The old pointer can still be read because no clips have advanced
    // since the change.
    EXPECT_FLOAT_EQ(walk->blendDelta, -1000.0f);
}

// ---- lock-on ---------------------------------------------------------------------------------------

TEST_F(PlayerPedTest, LockOnTakesTheNearerPedAheadUnlessTheFartherOneAimsAtThePlayer)
{
    CPlayerPed* player = Standing();
    CWorld::AddEntity(player);
    player->GiveWeapon(WEAPONTYPE_COLT45, 50);
    player->m_nCurrentWeaponSlot = WEAPONTYPE_COLT45;
    CPed* near = Walker(CVector(0.0f, 10.0f, kStanding));
    CPed* far = Walker(CVector(0.0f, 12.0f, kStanding));
    player->FindLockOnTarget();
    EXPECT_EQ(player->m_pAimTarget, near);

    // The search begins without a current target again, so the second result does not depend on
    // the first.
    player->m_pAimTarget = nullptr;
    // The second ped is only 2 units farther off, so a bonus of 5 is enough to put it in front.
    far->m_pAimTarget = player;
    player->FindLockOnTarget();
    EXPECT_EQ(player->m_pAimTarget, far) << "5 for aiming at the player";

    // Out of range, it is dropped.
    player->m_pAimTarget = nullptr;
    far->m_pAimTarget = nullptr;
    CPed* distant = Walker(CVector(0.0f, 40.0f, kStanding));
    player->Watch(player->m_pAimTarget, static_cast<CEntity*>(distant));
    // With a target already held, the search drops it for being 40 away with a range of 30 and
    // leaves the player without one. It does not move on to the ped 10 ahead in the same call.
    player->FindLockOnTarget();
    EXPECT_EQ(player->m_pAimTarget, nullptr);
    for (CPed* ped : {near, far, distant})
        CWorld::RemoveEntity(ped);
    CWorld::RemoveEntity(player);
}

TEST_F(PlayerPedTest, DroppingTheLockTakesTheTargetMarkerAway)
{
    CPlayerPed* player = Standing();
    CPed* target = Walker(CVector(0.0f, 10.0f, kStanding));
    player->Watch(player->m_pAimTarget, static_cast<CEntity*>(target));
    CWeaponEffects::MarkTarget(target->matrix.GetPosition(), 64, 0, 0, 255, 0.8f);
    // Unless the marker is up at this point, finding it gone below would prove nothing.
    ASSERT_TRUE(CWeaponEffects::marker.shown);
    player->ClearAimTarget();
    EXPECT_EQ(player->m_pAimTarget, nullptr);
    EXPECT_FALSE(CWeaponEffects::marker.shown);
    CWorld::RemoveEntity(target);
}

TEST_F(PlayerPedTest, AShotgunNeverLocksOnBehind)
{
    CPlayerPed* player = Standing();
    player->GiveWeapon(WEAPONTYPE_SHOTGUN, 50);
    player->m_nCurrentWeaponSlot = WEAPONTYPE_SHOTGUN;
    CPed* behind = Walker(CVector(0.0f, -10.0f, kStanding));
    behind->m_fHeading = kPi;
    behind->TurnToHeading(kPi);  // facing the player: it can see it, the player cannot shoot it
    player->FindLockOnTarget();
    EXPECT_EQ(player->m_pAimTarget, nullptr);
    // The player faces +y, so this point is straight behind. The same point is open to the Colt45,
    // which shows that the limit belongs to the weapon.
    EXPECT_TRUE(player->IsTargetBlocked(CVector(0.0f, -10.0f, kStanding), WEAPONTYPE_SHOTGUN));
    EXPECT_FALSE(player->IsTargetBlocked(CVector(0.0f, -10.0f, kStanding), WEAPONTYPE_COLT45));
    EXPECT_FALSE(player->IsTargetBlocked(CVector(5.0f, 5.0f, kStanding), WEAPONTYPE_SHOTGUN)) << "45 degrees off";
    CWorld::RemoveEntity(behind);
}

TEST_F(PlayerPedTest, CyclingTheTargetTurnsToTheNearestOnThatSide)
{
    // Seen from the player the peds stand at 0 degrees, about 27 and 63 to the left and 31 to the
    // right, all within range. A turn to the left must stop at the 27 and not go on to the 63.
    CPlayerPed* player = Standing();
    player->GiveWeapon(WEAPONTYPE_COLT45, 50);
    player->m_nCurrentWeaponSlot = WEAPONTYPE_COLT45;
    CPed* ahead = Walker(CVector(0.0f, 10.0f, kStanding));
    CPed* left = Walker(CVector(-5.0f, 10.0f, kStanding));
    CPed* farLeft = Walker(CVector(-10.0f, 5.0f, kStanding));
    CPed* right = Walker(CVector(6.0f, 10.0f, kStanding));
    // The turn starts from the ped passed in and not from the target held; the flag is true for
    // left and false for right.
    player->CycleLockOnTarget(ahead, true);
    EXPECT_EQ(player->m_pAimTarget, left);
    player->CycleLockOnTarget(ahead, false);
    EXPECT_EQ(player->m_pAimTarget, right);
    player->CycleLockOnTarget(right, false);
    EXPECT_EQ(player->m_pAimTarget, right) << "none further right";
    for (CPed* ped : {ahead, left, farLeft, right})
        CWorld::RemoveEntity(ped);
}

// ---- the weapon switch and the jump ------------------------------------------------------------------

TEST_F(PlayerPedTest, TheWeaponButtonsWalkTheLoadedSlotsRoundToUnarmed)
{
    CPlayerPed* player = Standing();
    player->GiveWeapon(WEAPONTYPE_COLT45, 20);
    player->GiveWeapon(WEAPONTYPE_SHOTGUN, 8);
    player->GiveWeapon(WEAPONTYPE_UZI, 0);  // held, empty: passed over

    // Next from the last loaded slot: Unarmed.
    player->SelectWeapon(WEAPONTYPE_SHOTGUN);
    player->m_nWantedWeaponSlot = WEAPONTYPE_SHOTGUN;
    Press(&CPadState::RightShoulder2);
    // The shotgun is the last slot with ammunition, so the next one wraps round to 0.
    player->ProcessWeaponSwitch();
    EXPECT_EQ(player->m_nCurrentWeaponSlot, 0);
    // Next from Unarmed, then previous from the Colt45 round to the shotgun.
    player->ProcessWeaponSwitch();
    EXPECT_EQ(player->m_nCurrentWeaponSlot, WEAPONTYPE_COLT45);
    // The next button has to be let go before the previous one is pressed, or both would count as
    // pressed in the same call.
    Pad()->NewState.RightShoulder2 = 0;
    Press(&CPadState::LeftShoulder2);
    player->ProcessWeaponSwitch();
    EXPECT_EQ(player->m_nCurrentWeaponSlot, 0);
    player->ProcessWeaponSwitch();
    EXPECT_EQ(player->m_nCurrentWeaponSlot, WEAPONTYPE_SHOTGUN);

    // With only Unarmed the previous weapon is Unarmed.
    CPlayerPed* bare = Standing(CVector(5.0f, 0.0f, kStanding));
    // The previous button is still down from above, so this player really does ask for another
    // weapon and comes back to slot 0.
    bare->ProcessWeaponSwitch();
    EXPECT_EQ(bare->m_nCurrentWeaponSlot, 0);
    EXPECT_EQ(bare->m_nWantedWeaponSlot, 0);

    // A gun that ran dry gives way to the loaded one below it; not while aiming.
    Pad()->NewState.LeftShoulder2 = 0;
    player->m_aWeapons[WEAPONTYPE_SHOTGUN].ammoTotal = 0;
    // With no button down, the change can only come from the empty magazine and reserve check of
    // the current gun. The empty Uzi is no candidate either.
    player->ProcessWeaponSwitch();
    EXPECT_EQ(player->m_nCurrentWeaponSlot, WEAPONTYPE_COLT45);
}

TEST_F(PlayerPedTest, JumpingWithinFiveFramesOfACarsWarningDivesAwayInstead)
{
    CCar* car = Car(CVector(10.0f, 0.0f, 1.0f), CVector(-0.5f, 0.0f, 0.0f), kCarModel);
    CPlayerPed* player = Standing();
    player->EvadeEntity(car, 0);
    EXPECT_EQ(player->m_nDiveWindow, 5);
    EXPECT_EQ(player->m_pDiveVehicle, car);
    EXPECT_EQ(player->m_nPedState, PED_IDLE) << "the warning alone does not move the player";
    Press(&CPadState::FaceButton1);
    // The open window and the button press meet in this call. The dive uses the window up, so the
    // same warning cannot start a second one.
    player->ControlOnFoot();
    EXPECT_EQ(player->m_nPedState, PED_DIVE);
    EXPECT_EQ(player->m_nDiveWindow, 0);
    EXPECT_NE(Clip(player, CLIP_EV_DIVE), nullptr);

    // Without a warning the button jumps.
    CPlayerPed* jumper = Standing(CVector(5.0f, 5.0f, kStanding));
    // The button is still pressed from above. This player was given no warning, so the same press
    // makes it jump.
    jumper->ControlOnFoot();
    EXPECT_EQ(jumper->m_nPedState, PED_JUMP);

    // Five frames after the warning it has passed.
    Pad()->NewState.FaceButton1 = 0;
    CPlayerPed* late = Standing(CVector(-5.0f, 5.0f, kStanding));
    late->EvadeEntity(car, 0);
    for (int i = 0; i < 5; i++)
        late->StepLogic();
    EXPECT_EQ(late->m_nDiveWindow, 0);
    EXPECT_EQ(late->m_pDiveVehicle, nullptr);
}

TEST_F(PlayerPedTest, LettingGoOfFireHandsTheTorsoBackToTheHeadsLook)
{
    CPlayerPed* player = Standing();
    const uint32_t reserved = CPedAimJoints::kTorsoReserved;
    // Fire held: the torso stays the aim's.
    player->m_aimJoints.jointFlags |= reserved;
    Press(&CPadState::FaceButton4);
    player->ControlWeapon();
    EXPECT_NE(player->m_aimJoints.jointFlags & reserved, 0u);
    // Sprinting, or fire let go: it is handed back.
    player->m_nGait = GAIT_SPRINT;
    // Fire is still held here, so the sprint alone is what hands the torso back.
    player->ControlWeapon();
    EXPECT_EQ(player->m_aimJoints.jointFlags & reserved, 0u);
    player->m_nGait = GAIT_STILL;
    // The call before has cleared the bit, so it is set again to let the released button be tested
    // by itself.
    player->m_aimJoints.jointFlags |= reserved;
    Pad()->NewState.FaceButton4 = 0;
    player->ControlWeapon();
    EXPECT_EQ(player->m_aimJoints.jointFlags & reserved, 0u);
}

TEST_F(PlayerPedTest, ASeatedDriverPullsASwingingDriverDoorShutOnceWhileTheCarStands)
{
    CCar* car = Car(CVector(0.0f, 0.0f, 1.0f), CVector(), kCarModel);
    CPlayerPed* player = Standing();
    // The seat is linked from both sides: the car names its driver, and the player names its
    // vehicle and is in the driving state.
    car->SetDriver(player);
    player->Watch(player->m_pVehicle, static_cast<CVehicle*>(car));
    player->m_bInVehicle = 1;
    player->m_nPedState = PED_DRIVING;

    // The door shut: nothing to roll.
    player->RollDriverDoorShut();
    EXPECT_EQ(Clip(player, CLIP_CAR_ROLLDOOR), nullptr);
    // Swinging, but the pad steers: not yet.
    car->m_damageState.SetDoorStatus(CARDOOR_FRONT_LEFT, 2);
    Pad()->NewState.LeftStickX = 100;
    player->RollDriverDoorShut();
    EXPECT_EQ(Clip(player, CLIP_CAR_ROLLDOOR), nullptr);
    Pad()->NewState.LeftStickX = 0;
    player->RollDriverDoorShut();
    CClipInstance* roll = Clip(player, CLIP_CAR_ROLLDOOR);
    ASSERT_NE(roll, nullptr);
    // The roll raises this flag on the car. It is still up at the end of the test, where the same
    // car gets no second roll.
    EXPECT_TRUE(car->m_bGarageFlag);

    // Its end shuts the door; the driver door is no longer being left.
    car->m_nDoorsInUseExiting = 1 | 4;
    // The callback is called by hand instead of playing the clip to its end. It clears bit 1, the
    // driver door's, and must leave bit 4 of another door as it was.
    CPed::RollDoorCB(roll, player);
    EXPECT_EQ(car->m_damageState.GetDoorStatus(CARDOOR_FRONT_LEFT), 0);
    EXPECT_EQ(car->m_nDoorsInUseExiting, 4);
    // Once a car: swinging again, no second roll.
    car->m_damageState.SetDoorStatus(CARDOOR_FRONT_LEFT, 2);
    // With every clip deleted, a roll clip found below could only be a new one. The pointer to the
    // earlier clip must not be used after this.
    DeleteAllClips(ClumpOf(player));
    player->RollDriverDoorShut();
    EXPECT_EQ(Clip(player, CLIP_CAR_ROLLDOOR), nullptr);
    // The link to the player is taken out of the car by hand before the fixture takes both of them
    // down.
    car->m_pDriver = nullptr;
}

}  // namespace
