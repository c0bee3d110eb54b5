// Ambient actions: every kind's clip, turn rate and time, and what its step does before and after
// the time; the chains of kinds 2 and 20 into kind 3, the scratch of kind 8, the wait for the walk
// signal, the fidgets of kind 12, the hands up before a gunman who aims and then lowers his gun,
// the end through a clip removed by something else, and the bad kinds and durations.
#include <gtest/gtest.h>

#include <cmath>

#include "anim/ClipIds.h"
#include "core/General.h"
#include "core/Random.h"
#include "gameplay/WeaponInfo.h"
#include "peds/PedStats.h"
#include "peds/PedWorld.h"
#include "vehicles/TrafficLights.h"

namespace {

// The tests drive a ped's ambient action by hand: SetAmbientAction starts a kind with its clip,
// turn rate and end time, and StepAmbientAction continues, chains or ends it according to the game
// clock and the ped's surroundings. No frame loop runs, so nothing moves on until a test sets the
// clock and steps, or plays the clips with InterpolateClumpBones. Playing clips matters because a
// clip's end or removal can end the action through AmbientActionEndCB. Results are read from the
// ped's kind, time, turn rate, gait and objective and from the clips on its clump. The clock, the
// random generator and the ped stats are shared, so tests set the ones they depend on.
constexpr float kPi = 3.14159265f;
// Marks a kind in the table that is not checked for a clip.
constexpr int32_t kNoClip = -1;
constexpr float kOwnRate = -1.0f;  // the personality's turn rate is kept
constexpr uint32_t kGreenWalkTime = 98304 + 12000;  // the walk signal's green starts here

class PedAmbientTest : public test::PedWorld
{
protected:
    // Each call makes a new civilian at the origin, with the heading in radians, so one case's
    // action does not carry over to the next ped.
    CPed* Standing(float heading = 0.0f) { return Civilian(CVector(), heading); }
    // Only moves the shared clock and steps nothing. It may also go backwards, which is how loops
    // return to kNow for a new case.
    static void At(uint32_t time) { CTimer::timeInMilliseconds = time; }
};

// Each kind is checked at three moments: when set, exactly at its end time, where it must still
// run, and one millisecond later. Kinds 1 and 2 have tests of their own below.
TEST_F(PedAmbientTest, EachKindSetsUpItsClipTurnRateAndTimeAndItsStepEndsItAfterTheTime)
{
    struct Case
    {
        int32_t kind;
        int32_t clip;
        float turnRate;
        // 1234 where the kind uses the given duration, another figure where it keeps its own time,
        // and 0 where it sets no time.
        uint32_t ms;
        int32_t kindAfter;  // the kind once the time has passed
    } const cases[] = {
        {3, CLIP_ROADCROSS, kOwnRate, 1234, 0},     // with the given duration
        {4, kNoClip, kOwnRate, 0, 4},              // 4 to 7 are only stored
        {7, kNoClip, kOwnRate, 0, 7},
        {8, CLIP_IDLE_HBHB, 0.0f, 3500, 0},
        {9, CLIP_HIT_WALL, 2.0f, 5000, 0},
        {10, CLIP_TURN_180, 0.0f, 5000, 0},
        {11, CLIP_HIT_WALL, 0.0f, 2000, 11},        // still hitting the wall: a scratch, 5 s more
        {12, CLIP_IDLE_TIRED, 0.0f, 5000, 12},      // fidgets on
        {13, CLIP_IDLE_HBHB, 0.0f, 5000, 0},
        {14, CLIP_DUCK_DOWN, kOwnRate, 1234, 0},
        {15, CLIP_HANDSCOWER, 0.0f, 1234, 0},
        {16, CLIP_IDLE_TAXI, kOwnRate, 1234, 0},
        {17, CLIP_HANDSUP, 0.0f, 1234, 0},
        {18, CLIP_HANDSCOWER, 0.0f, 1234, 0},
        {19, CLIP_IDLE_CHAT, kOwnRate, 1234, 0},
        {20, CLIP_IDLE_TIRED, 0.0f, 2500, 3},       // catches its breath, then looks about
    };
    // Differs from every fixed time in the table, so a kind that ignores the given duration shows
    // up. It is passed by address; leaving the argument out selects the kind's default time.
    const int32_t given = 1234;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        At(kNow);
        CPed* ped = Standing();
        // Has to be read before the action starts, since many kinds overwrite the turn rate and
        // the end must bring this value back.
        const float ownRate = ped->m_fTurnRate;
        ped->SetAmbientAction(c.kind, &given);
        EXPECT_EQ(ped->m_nAmbientAction, c.kind);
        if (c.clip != kNoClip) {
            EXPECT_NE(Clip(ped, c.clip), nullptr);
        }
        EXPECT_EQ(ped->m_fTurnRate, c.turnRate == kOwnRate ? ownRate : c.turnRate);
        // Kinds that are only stored have no end time, so even a step a minute later leaves them
        // running; the timed checks below do not apply to them.
        if (c.ms == 0) {
            EXPECT_EQ(ped->m_nAmbientActionTime, 0u);
            At(kNow + 60000);
            ped->StepAmbientAction();
            EXPECT_EQ(ped->m_nAmbientAction, c.kind);
            continue;
        }
        EXPECT_EQ(ped->m_nAmbientActionTime, kNow + c.ms);

        At(kNow + c.ms);  // not yet after the time
        ped->StepAmbientAction();
        EXPECT_EQ(ped->m_nAmbientAction, c.kind);

        At(kNow + c.ms + 1);
        // Kind 10 adds half a turn when it ends, so the heading is taken just before the ending
        // step. It starts at 0 here, so the result is plain pi and needs no wrapping.
        const float heading = ped->m_fHeading;
        ped->StepAmbientAction();
        EXPECT_EQ(ped->m_nAmbientAction, c.kindAfter);
        if (c.kindAfter == 0) {
            EXPECT_EQ(ped->m_fTurnRate, ownRate) << "the turn rate comes back";
            // For the kinds checked here the clip must still be on the ped after the end: it is
            // not cut off but blends out, and the flag has it deleted once it is gone.
            if (c.clip != kNoClip && c.kind != 9 && c.kind != 8 && c.kind != 10) {
                CClipInstance* clip = Clip(ped, c.clip);
                ASSERT_NE(clip, nullptr);
                EXPECT_LT(clip->blendDelta, 0.0f) << "its clip fades out";
                EXPECT_NE(clip->flags & CClipInstance::kDeleteWhenBlendedOut, 0u);
            }
        }
        if (c.kind == 8 || c.kind == 10) {
            EXPECT_EQ(ped->m_nGait, GAIT_WALK);
        }
        if (c.kind == 10) {
            EXPECT_NEAR(ped->m_fHeading, heading + kPi, 1e-5f);
        }
        // The kind stays 11 and gets a new time counted from the step itself: kNow + 2001 + 5000.
        if (c.kind == 11) {
            EXPECT_NE(Clip(ped, CLIP_XPRESSSCRATCH), nullptr);
            EXPECT_EQ(ped->m_nAmbientActionTime, kNow + c.ms + 1 + 5000);
        }
        // The chained kind 3 gets a fixed 2000 ms, not its random default, so the new end is kNow
        // + 2501 + 2000 = kNow + 4501.
        if (c.kind == 20) {
            EXPECT_EQ(ped->m_nAmbientActionTime, kNow + c.ms + 1 + 2000);
        }
    }
}

TEST_F(PedAmbientTest, DefaultTimesAndTheBadKindsAndDurations)
{
    CPed* ped = Standing();
    const float ownRate = ped->m_fTurnRate;
    // Kind 3's default time is random, from 2000 up to but not including 5000 ms, so several seeds
    // are tried against both bounds.
    for (uint32_t seed = 1; seed <= 20; seed++) {
        SeedRandomNumber(seed);
        ped->SetAmbientAction(3);
        EXPECT_GE(ped->m_nAmbientActionTime, kNow + 2000);
        EXPECT_LT(ped->m_nAmbientActionTime, kNow + 5000);
    }
    for (int32_t kind : {14, 15, 16, 17, 18, 19}) {
        ped->SetAmbientAction(kind);
        EXPECT_EQ(ped->m_nAmbientActionTime, kNow + 3000) << kind;
    }

    // Added as it stands, -500 would put the end before kNow. Counted as zero, it puts the end at
    // kNow, so the first step after that ends the action.
    const int32_t negative = -500;
    ped->SetAmbientAction(14, &negative);
    EXPECT_EQ(ped->m_nAmbientActionTime, kNow) << "a negative duration counts as none";

    // 0 and 21 lie just outside the valid kinds 1 to 20. A bad kind is not simply ignored: it
    // still ends the running action, which the restored turn rate shows because kind 17 had set it
    // to 0.
    for (int32_t bad : {0, 21, -1, 1000}) {
        SCOPED_TRACE(bad);
        ped->SetAmbientAction(17);
        ASSERT_EQ(ped->m_fTurnRate, 0.0f);
        ped->SetAmbientAction(bad);
        EXPECT_EQ(ped->m_nAmbientAction, 0);
        EXPECT_EQ(ped->m_fTurnRate, ownRate);
    }

    // Not in control: nothing at all.
    for (const ePedState state : {PED_FALL, PED_DRIVING, PED_DEAD}) {
        // The refusal has to come before any set-up, so neither the kind nor the cower clip may
        // appear on the ped.
        CPed* other = Standing();
        other->m_nPedState = state;
        other->SetAmbientAction(15);
        EXPECT_EQ(other->m_nAmbientAction, 0) << state;
        EXPECT_EQ(Clip(other, CLIP_HANDSCOWER), nullptr);
    }
}

TEST_F(PedAmbientTest, AnotherKindEndsTheRunningOneThroughItsOwnBranchWithoutItsChain)
{
    // Kind 2 given another kind ends without chaining into kind 3, whatever the random number.
    for (uint32_t seed = 1; seed <= 8; seed++) {
        CPed* ped = Standing();
        ped->SetAmbientAction(2);
        // Seeded right before the switch, so any random choice made while kind 2 ends would draw
        // from a known seed.
        SeedRandomNumber(seed);
        ped->SetAmbientAction(14);
        EXPECT_EQ(ped->m_nAmbientAction, 14);
        EXPECT_LT(Clip(ped, CLIP_IDLE_HBHB)->blendDelta, 0.0f) << "kind 2's clip faded";
    }
    // After its time, kind 2 goes on to kind 3 or ends, by the random number.
    int chained = 0, ended = 0;
    // Running out of time takes a different path from being replaced: only here may kind 2 draw a
    // random number and chain. The clock goes back to kNow on each pass because the previous one
    // left it at kNow + 1001.
    for (uint32_t seed = 1; seed <= 20; seed++) {
        At(kNow);
        CPed* ped = Standing();
        ped->SetAmbientAction(2);
        At(kNow + 1001);
        SeedRandomNumber(seed);
        ped->StepAmbientAction();
        ASSERT_TRUE(ped->m_nAmbientAction == 0 || ped->m_nAmbientAction == 3);
        (ped->m_nAmbientAction == 3 ? chained : ended)++;
        if (ped->m_nAmbientAction == 3) {
            EXPECT_NE(Clip(ped, CLIP_ROADCROSS), nullptr);
        }
    }
    // Both outcomes must turn up within the 20 seeds; a choice that always went one way would
    // leave one count at 0.
    EXPECT_GT(chained, 0);
    EXPECT_GT(ended, 0);
}

TEST_F(PedAmbientTest, KindTwentyChainsIntoKindThreeOnceAndEndsWhenItsClipGoes)
{
    CPed* ped = Standing();
    const float ownRate = ped->m_fTurnRate;
    ped->SetAmbientAction(20);
    // Kind 20 lasts 2500 ms, so this is the first moment it can end. The chained kind 3 then runs
    // to kNow + 4501 inclusive and ends at kNow + 4502.
    At(kNow + 2501);
    ped->StepAmbientAction();  // would recurse without end if ending 20 ran its branch again
    ASSERT_EQ(ped->m_nAmbientAction, 3);
    EXPECT_EQ(ped->m_nAmbientActionTime, kNow + 2501 + 2000);
    EXPECT_NE(Clip(ped, CLIP_IDLE_TIRED)->flags & CClipInstance::kDeleteWhenBlendedOut, 0u);
    EXPECT_EQ(ped->m_fTurnRate, ownRate);
    At(kNow + 4501);
    ped->StepAmbientAction();
    EXPECT_EQ(ped->m_nAmbientAction, 3);
    At(kNow + 4502);
    ped->StepAmbientAction();
    EXPECT_EQ(ped->m_nAmbientAction, 0);

    // Without its clip, before its time, kind 20 ends at once.
    At(kNow);
    CPed* other = Standing();
    other->SetAmbientAction(20);
    // The clock is back at kNow, well before the 2500 ms are up, so only the missing clip can end
    // the action in the next step.
    DeleteAllClips(ClumpOf(other));
    other->StepAmbientAction();
    EXPECT_EQ(other->m_nAmbientAction, 0);
    // The rate was read from the first ped, so this relies on both civilians starting with the
    // same turn rate.
    EXPECT_EQ(other->m_fTurnRate, ownRate);
}

TEST_F(PedAmbientTest, KindEightScratchesItsHeadExactlyOnce)
{
    CPed* ped = Standing();
    ped->SetAmbientAction(8);
    int scratches = 0;
    for (uint32_t t = kNow; t <= kNow + 3000; t += 50) {
        At(t);
        // Looking before and after the step counts the moment the scratch clip appears, not every
        // step during which it is present.
        const bool before = Clip(ped, CLIP_XPRESSSCRATCH) != nullptr;
        ped->StepAmbientAction();
        if (!before && Clip(ped, CLIP_XPRESSSCRATCH))
            scratches++;
        ASSERT_EQ(ped->m_nAmbientAction, 8) << t;
    }
    EXPECT_EQ(scratches, 1);
    // Kind 8 starts with 3500 ms and the scratch takes off 500. Another scratch at the same cost
    // would leave kNow + 2500.
    EXPECT_EQ(ped->m_nAmbientActionTime, kNow + 3000) << "500 ms taken off";
    At(kNow + 3001);
    ped->StepAmbientAction();
    EXPECT_EQ(ped->m_nAmbientAction, 0);
}

TEST_F(PedAmbientTest, KindOneWaitsForTheWalkSignal)
{
    At(kNow);  // the walk signal is red
    // Phase 0 is the walk signal. If it were already showing, the first step would end the action
    // and the wait would not be tested.
    ASSERT_NE(CTrafficLights::GetPedestrianPhase(), 0);
    CPed* ped = Standing();
    ped->SetAmbientAction(1);
    EXPECT_EQ(ped->m_nGait, GAIT_STILL);
    // Time passing does not end kind 1; every step before the signal changes must leave the ped
    // waiting.
    for (uint32_t t = kNow + 501; t < kGreenWalkTime; t += 1000) {
        At(t);
        ped->StepAmbientAction();
        ASSERT_EQ(ped->m_nAmbientAction, 1) << t;
    }
    // This is the first millisecond of green, and a single step at that moment is enough to send
    // the ped walking.
    At(kGreenWalkTime);
    ASSERT_EQ(CTrafficLights::GetPedestrianPhase(), 0);
    ped->StepAmbientAction();
    EXPECT_EQ(ped->m_nAmbientAction, 0);
    EXPECT_EQ(ped->m_nGait, GAIT_WALK);
}

TEST_F(PedAmbientTest, KindTwelveFidgetsUntilATurnAboutHasPlayedThroughAndThenWalksOn)
{
    CPed* ped = Standing(0.5f);
    ped->SetAmbientAction(12);
    EXPECT_EQ(ped->m_nGait, GAIT_STILL);
    // Fidget until the random pick is the turn about.
    uint32_t t = kNow + 5001;
    bool turning = false;
    // The pick is random, so the loop is bounded, and the assertion after it fails if no turn
    // about came up in 40 fidgets.
    for (int i = 0; i < 40 && !turning; i++) {
        At(t);
        ped->StepAmbientAction();
        ASSERT_EQ(ped->m_nAmbientAction, 12);
        // Each fidget sets a new time, from 1500 up to but not including 5000 ms after the step
        // that chose it.
        ASSERT_GE(ped->m_nAmbientActionTime, t + 1500);
        ASSERT_LT(ped->m_nAmbientActionTime, t + 5000);
        CClipInstance* turn = Clip(ped, CLIP_TURN_180);
        // The clip being present is not enough: its end must be wired to the action's end handler,
        // because that is what finishes kind 12.
        turning = turn && turn->callback == &CPed::AmbientActionEndCB;
        // Jumps to the first millisecond after the current fidget, so each pass of the loop makes
        // exactly one new pick.
        t = ped->m_nAmbientActionTime + 1;
    }
    ASSERT_TRUE(turning);
    // The other fidgets have gone; the turn about ends: the ped faces the other way and walks.
    kit::Clump* clump = ClumpOf(ped);
    for (int32_t id : {CLIP_IDLE_TIRED, CLIP_XPRESSSCRATCH, CLIP_ROADCROSS}) {
        // Deleting a clip takes it off the clump, so the repeated search finds any further clip
        // with the same id and stops at null.
        while (CClipInstance* other = FindClipAssociation(clump, id))
            delete other;
    }
    // A nonzero count makes the reset visible when the turn about ends.
    ped->m_nStuckFrames = 9;
    CClipInstance* turn = Clip(ped, CLIP_TURN_180);
    turn->flags |= CClipInstance::kPlaying;
    // Plays at most 40 frames, about 1.3 seconds, in which the turn about must reach its end. The
    // clock stands still meanwhile, so it is the clip's end and not the time that finishes the
    // action.
    for (int i = 0; i < 40 && ped->m_nAmbientAction == 12; i++)
        InterpolateClumpBones(clump, 1.0f / 30.0f);
    EXPECT_EQ(ped->m_nAmbientAction, 0);
    // 0.5 plus pi is about 3.64, past pi, so the expected heading wraps to about -2.64.
    EXPECT_NEAR(ped->m_fHeading, WrapAngleRadians(0.5f + kPi), 1e-5f);
    EXPECT_EQ(ped->m_nGait, GAIT_WALK);
    EXPECT_EQ(ped->m_nAppliedGait, GAIT_NONE);
    EXPECT_EQ(ped->m_nStuckFrames, 0);
}

// An action's clip can be taken away by other animation code. Its deletion must then end the
// action and restore the turn rate, once only, and must not reach an action started later.
TEST_F(PedAmbientTest, AClipRemovedElsewhereEndsItsActionOnceWithoutTouchingTheClip)
{
    for (int32_t kind : {9, 14, 15, 16, 17, 18, 19}) {
        SCOPED_TRACE(kind);
        CPed* ped = Standing();
        const float ownRate = ped->m_fTurnRate;
        ped->SetAmbientAction(kind);
        // Something else fades every clip out.
        SetClipsBlendDelta(ClumpOf(ped), 0, -50.0f);
        // With the flag set, the next update deletes each clip: -50 a second over 0.1 s is a drop
        // of 5, far more than a full blend of 1.
        for (CClipInstance* clip = GetFirstClipInstance(ClumpOf(ped)); clip; clip = GetNextClipInstance(clip))
            clip->flags |= CClipInstance::kDeleteWhenBlendedOut;
        // A kind started meanwhile would be ended by a second call; count the ends through it.
        InterpolateClumpBones(ClumpOf(ped), 0.1f);
        EXPECT_EQ(ped->m_nAmbientAction, 0);
        EXPECT_EQ(ped->m_fTurnRate, ownRate);
        // Kind 4 is only stored, with neither clip nor time, so a late second call of the end
        // handler is the one thing here that could clear it.
        ped->SetAmbientAction(4);
        InterpolateClumpBones(ClumpOf(ped), 0.1f);
        EXPECT_EQ(ped->m_nAmbientAction, 4) << "the clip's end is over once it went";
    }
    // A clip the action faded itself no longer ends the next action.
    CPed* ped = Standing();
    ped->SetAmbientAction(14);
    At(kNow + 3001);
    // Ending by time fades the duck clip but leaves it on the ped for a while. The action has to
    // let go of its clip at this point, or the later deletion of the duck would end kind 16 as
    // well.
    ped->StepAmbientAction();
    ASSERT_EQ(ped->m_nAmbientAction, 0);
    const int32_t ms = 10000;
    ped->SetAmbientAction(16, &ms);
    // One second of animation, enough for the duck to blend out, while the game clock stays put
    // and kind 16's 10 seconds do not run down.
    for (int i = 0; i < 30; i++)
        InterpolateClumpBones(ClumpOf(ped), 1.0f / 30.0f);
    EXPECT_EQ(Clip(ped, CLIP_DUCK_DOWN), nullptr) << "the duck blended out and went";
    EXPECT_EQ(ped->m_nAmbientAction, 16);
}

TEST_F(PedAmbientTest, HandsUpLastWhileTheGunmanAimsThenFleeOrAttackByFearAndTemper)
{
    struct Case
    {
        const char* what;
        // The ped's fear is weighed against the gunman's temper: 60 against 50 makes it run, 40
        // against 50 makes it bold, and then its weapon decides between attacking and walking off.
        uint8_t fear, gunmanTemper;
        int32_t weapon;
        int32_t objective;
        eGait gait;
    } const cases[] = {
        {"fearful: flees at a run", 60, 50, WEAPONTYPE_UNARMED, OBJ_FLEE_PED, GAIT_RUN},
        {"bold with a gun: attacks", 40, 50, WEAPONTYPE_COLT45, OBJ_KILL_PED_ON_FOOT, GAIT_STILL},
        {"bold with fists: walks off", 40, 50, WEAPONTYPE_UNARMED, OBJ_FLEE_PED, GAIT_WALK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        At(kNow);
        CPed* gunman = Civilian(CVector(0.0f, 5.0f, 0.0f));
        // Stats are records that peds point to, so the two peds are given different ones; with a
        // shared record, writing the fear and the temper would alter both peds.
        gunman->m_pStats = CPedStats::GetPedStats(2);
        gunman->m_pStats->temper = c.gunmanTemper;
        CPed* ped = Standing(1.0f);
        ped->m_pStats = CPedStats::GetPedStats(4);
        ped->m_pStats->fear = c.fear;
        if (c.weapon != WEAPONTYPE_UNARMED) {
            ped->GiveWeapon(c.weapon, 30);
            ped->SetCurrentWeapon(c.weapon);
        }
        gunman->m_pAimTarget = ped;
        const int32_t ms = 3000;
        ped->SetAmbientAction(17, &ms);
        // The gunman is the entity the ped looks at. Without one, as in the last part of this
        // test, it neither turns nor picks an objective.
        ped->SetLookAtEntity(gunman, true);
        ped->m_nGait = GAIT_STILL;
        // The last step falls at kNow + 1900, inside the 3000 ms given, so the end that follows
        // comes from the lowered gun and not from the time.
        for (uint32_t t = kNow; t < kNow + 2000; t += 100) {
            At(t);
            ped->StepAmbientAction();
            ASSERT_EQ(ped->m_nAmbientAction, 17) << "hands up while he aims";
        }
        // The ped stands at the origin and the gunman at y = 5, so facing him is heading 0; it
        // began at 1.0 and turned during the steps.
        EXPECT_LT(std::fabs(WrapAngleRadians(ped->m_fHeading)), 0.2f) << "it turned to face him";
        gunman->m_pAimTarget = nullptr;  // the gun is lowered
        ped->StepAmbientAction();
        EXPECT_EQ(ped->m_nAmbientAction, 0);
        EXPECT_EQ(ped->m_nObjective, c.objective);
        EXPECT_EQ(ped->m_pObjectiveEntity, gunman);
        // An attack gets a 20 second objective timer, while the flights are told apart by gait, so
        // the gait column is not compared for the attack.
        if (c.objective == OBJ_KILL_PED_ON_FOOT) {
            EXPECT_EQ(ped->m_nObjectiveTimer, CTimer::timeInMilliseconds + 20000);
        } else {
            EXPECT_EQ(ped->m_nGait, c.gait);
        }
        CClipInstance* clip = Clip(ped, CLIP_HANDSUP);
        ASSERT_NE(clip, nullptr);
        // At -4 a second, hands fully up blend out in a quarter of a second.
        EXPECT_EQ(clip->blendDelta, -4.0f);
    }
    // Without a gunman to look at the ped keeps its heading and lowers its hands at the time.
    At(kNow);
    CPed* alone = Standing(1.0f);
    alone->SetAmbientAction(18);
    At(kNow + 1000);
    alone->StepAmbientAction();
    EXPECT_EQ(alone->m_fHeading, 1.0f);
    At(kNow + 3001);
    alone->StepAmbientAction();
    EXPECT_EQ(alone->m_nAmbientAction, 0);
    EXPECT_EQ(alone->m_nObjective, OBJ_NONE);
}

TEST_F(PedAmbientTest, ADyingPedsActionStopsAndTheEndHandlerRunsTheBranchAtOnce)
{
    CPed* ped = Standing();
    const float ownRate = ped->m_fTurnRate;
    ped->SetAmbientAction(13);
    // The clock has not moved and kind 13 has 5000 ms left, so only the dying state can end it.
    ped->m_nPedState = PED_DYING;
    ped->StepAmbientAction();
    EXPECT_EQ(ped->m_nAmbientAction, 0);
    EXPECT_EQ(ped->m_fTurnRate, ownRate);

    CPed* other = Standing();
    other->SetAmbientAction(10);
    // Called by hand before kind 10's 5000 ms are up and with no clip, so the handler has to work
    // from the ped alone. The walking gait shows that kind 10's own ending ran, not merely that
    // the kind was cleared.
    CPed::AmbientActionEndCB(nullptr, other);
    EXPECT_EQ(other->m_nAmbientAction, 0) << "its time counts as up";
    EXPECT_EQ(other->m_nGait, GAIT_WALK);
    EXPECT_EQ(other->m_fTurnRate, ownRate);
}

}  // namespace
