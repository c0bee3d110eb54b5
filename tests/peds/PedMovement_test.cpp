// How a ped moves: the clip of its gait and its pace, the fighting stance and the tired idle that
// give way first, pausing the clips, the turn by the turn rate, the clips' root movement as the
// ped's own speed, the player's strafing, the matrix that faces the heading, the walk on the
// ground, on a slope it cannot climb and on a car or a boat that carries it, the walk cycle's
// footsteps, bloody footprints, dust, splashes and spray, and the side a vector points to.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "anim/Clip.h"
#include "anim/ClipIds.h"
#include "core/Pad.h"
#include "peds/PedWorld.h"
#include "platform/kit/Frame.h"
#include "render/Particle.h"
#include "render/ParticleMgr.h"
#include "render/Weather.h"
#include "save/Replay.h"
#include "support/ParticleConfigWriter.h"

namespace {

// Checks a ped's movement step by step, calling one stage at a time on a ped built for the row and
// reading the fields the next stage would use. The stages pass values on: the gait picks a clip,
// the clip's root movement becomes the move offset turned to the heading, and on the ground that
// offset becomes the move speed. The walk cycle then reads the walk clip's time to place steps,
// prints and particles. Pads, weather, replay mode, clock, shadows, particles and the recorded
// link calls are shared state, so rows set what they depend on before the call.
constexpr float kPi = 3.14159265f;
constexpr float kDegrees = kPi / 180.0f;
constexpr int32_t kCarModel = 702;
constexpr int32_t kBoatModel = 703;

test::PedLinksSeen& gSeen = test::PedLinksSeen::Get();

class PedMovementTest : public test::PedWorld
{
protected:
    void SetUp() override
    {
        PedWorld::SetUp();
        // An ASSERT that fails in the base SetUp only leaves that function, so the failure has to
        // be asked for here before going on with a half-built world.
        if (HasFatalFailure())
            return;
        // The pads are static; a stick left pushed by an earlier test would steer the player here.
        CPad::ResetAll();
        DeclareBoxModel(kCarModel, CVector(-1.0f, -2.0f, -0.5f), CVector(1.0f, 2.0f, 1.0f));
        DeclareBoxModel(kBoatModel, CVector(-1.5f, -4.0f, -0.5f), CVector(1.5f, 4.0f, 1.0f));
    }
    void TearDown() override
    {
        // Undoes what the tests set in static state, the replay mode, the sticks and the rain,
        // while the world still stands; the base class takes that down last.
        CReplay::Init();
        CPad::ResetAll();
        CWeather::Init();
        PedWorld::TearDown();
    }

    // The number of the clump's instances of the clip.
    static int Instances(CPed* ped, int32_t id)
    {
        int n = 0;
        // Walks the clump's whole list, since Clip hands back a single instance and could not show
        // that a clip had been started twice.
        for (CClipInstance* clip = GetFirstClipInstance(ClumpOf(ped)); clip; clip = GetNextClipInstance(clip))
            n += clip->animId == id;
        return n;
    }
    // The walk stick of pad 0.
    static void Stick(int16_t leftRight, int16_t upDown)
    {
        // Writes the pad's state directly, and it stays until the next call. Up is negative: (0,
        // -128) is straight ahead, (127, 0) to the right.
        CPad* pad = CPad::ForIndex(0);
        pad->Mode = 1;
        pad->NewState.LeftStickX = leftRight;
        pad->NewState.LeftStickY = upDown;
    }
};

// A ped walking, on its feet, its walk clip alone and fully blended in.
class PedWalkCycleTest : public PedMovementTest
{
protected:
    void SetUp() override
    {
        PedMovementTest::SetUp();
        if (HasFatalFailure())
            return;
        // The particle types are written into the test's data folder before CParticle starts up,
        // so that it finds them there.
        test::ParticleConfigWriter types;
        types.PlainTypes(CParticleMgr::kNumTypes);
        types.End();
        mFolder.WriteFile("DATA/PARTICLE.CFG", types.Text());
        CParticle::Initialise();
    }
    void TearDown() override
    {
        // The reverse of the setup: the particles go before the world and its folder do.
        CParticle::Shutdown();
        PedMovementTest::TearDown();
    }

    // The ped at (10, 20, 1.04), facing north, its clump where it stands.
    template <class T = CPed> T* Walker(T* ped)
    {
        MakePed(ped, CVector(10.0f, 20.0f, 1.04f));
        // The walk cycle lets a foot land only with this flag set; the airborne ped of a later
        // test clears it to show that.
        ped->SetPedFlag(PEDFLAG_A0);
        // Footprints and particles are placed from the foot frames, so the clump has to be moved
        // to where the ped stands before a step is taken.
        ped->matrix.UpdateRwMatrix();
        ped->SyncFrame();
        ped->SetGait(GAIT_WALK);
        ped->CPed::SetMoveAnim();  // the walk clip of every ped (the player picks its own otherwise)
        // Skips the blend: a walk clip only half blended in gives no steps, so the weights are set
        // to their final values by hand.
        Clip(ped, CLIP_IDLE_STANCE)->blendAmount = 0.0f;
        Clip(ped, CLIP_WALK)->blendAmount = 1.0f;
        return ped;
    }
    // The walk clip's time reaches `now` in a step of `step`.
    static void WalkClipAt(CPed* ped, float now, float step)
    {
        CClipInstance* walk = Clip(ped, CLIP_WALK);
        // A foot lands when its time lies between the clip's previous time and the present one,
        // and the previous one is the time less the step. At 0.07 with a step of 0.01 the clip
        // came from 0.06, and the left foot lands.
        walk->currentTime = now;
        walk->timeStep = step;
    }
    // Frames of the walk cycle in which a left foot lands every `every` frames.
    static void WalkFrames(CPed* ped, int frames, int every)
    {
        for (int f = 0; f < frames; f++) {
            // 0.2 lies between the two feet's landing times, so these frames only let time pass.
            // With a landing every 10 frames, 100 frames hold 10 landings, at frames 0, 10 and so
            // on up to 90.
            WalkClipAt(ped, f % every == 0 ? 0.07f : 0.2f, 0.01f);
            ped->UpdateWalkCycle();
        }
    }
    static std::vector<const CPermanentShadow*> Footprints()
    {
        std::vector<const CPermanentShadow*> prints;
        // A type of 0 marks a free slot. The pointers lead into the static array, so they are good
        // only until the shadows are cleared or reused.
        for (const CPermanentShadow& shadow : CShadows::permanentShadows) {
            if (shadow.type != 0)
                prints.push_back(&shadow);
        }
        return prints;
    }
    static std::vector<CParticle*> Live(int32_t type)
    {
        std::vector<CParticle*> live;
        // Follows the type's list of particles in use; the pointers must not be kept past the next
        // ResetPool.
        for (CParticle* p = gParticleMgr.types[type].activeList; p; p = p->next)
            live.push_back(p);
        return live;
    }
};

}  // namespace

// ---- the gait's clip -------------------------------------------------------------------------------

TEST_F(PedMovementTest, AGaitStartsItsClipOnceWithItsBlendRate)
{
    // The blend rate depends on the gait and on the ped's state: a run starts at 1 when idle but
    // at 3 when fleeing, while a sprint in flight stays at 1, and standing still comes in at 4.
    struct Case
    {
        eGait gait;
        ePedState state;
        int32_t clip;
        float delta;
    } cases[] = {
        {GAIT_WALK, PED_IDLE, CLIP_WALK, 1.0f},         {GAIT_RUN, PED_IDLE, CLIP_RUN, 1.0f},
        {GAIT_RUN, PED_FLEE_ENTITY, CLIP_RUN, 3.0f},    {GAIT_SPRINT, PED_FLEE_ENTITY, CLIP_SPRINT, 1.0f},
        {GAIT_STILL, PED_IDLE, CLIP_IDLE_STANCE, 4.0f},
    };
    for (const Case& c : cases) {
        CPed* ped = Civilian();
        ped->m_nPedState = c.state;
        ped->SetGait(GAIT_WALK);
        ped->SetMoveAnim();  // from walking, so that even the still gait changes its clip
        Clip(ped, CLIP_IDLE_STANCE)->blendAmount = 0.0f;  // blended out by the walk
        ped->SetGait(c.gait);
        ped->SetMoveAnim();
        CClipInstance* clip = Clip(ped, c.clip);
        ASSERT_NE(clip, nullptr) << c.gait;
        EXPECT_EQ(clip->blendDelta, c.delta) << c.gait << " in " << c.state;
        EXPECT_EQ(ped->m_nAppliedGait, c.gait);
        // The same gait again starts nothing more.
        clip->blendDelta = 0.5f;
        // 0.5 is a rate that no row starts a clip with, so it serves as a mark: starting the clip
        // again would overwrite it.
        ped->SetGait(c.gait);
        ped->SetMoveAnim();
        ped->SetMoveAnim();
        // Neither a second instance nor a new rate: the gait already applied is compared first,
        // and a repeated call leaves the running clip alone.
        EXPECT_EQ(Instances(ped, c.clip), 1) << c.gait;
        EXPECT_EQ(Clip(ped, c.clip), clip);
        EXPECT_EQ(clip->blendDelta, 0.5f) << c.gait;
    }

    // No gait applies nothing; a ped out of control keeps the clip it has.
    CPed* none = Civilian();
    // GAIT_NONE leaves both the applied gait and the clips untouched.
    none->SetGait(GAIT_NONE);
    none->SetMoveAnim();
    EXPECT_EQ(none->m_nAppliedGait, GAIT_NONE);
    EXPECT_EQ(Clip(none, CLIP_WALK), nullptr);
    CPed* fallen = Civilian();
    // A fallen ped is not in control, so the run it was given is neither applied nor started,
    // though the wish stays set.
    fallen->m_nPedState = PED_FALL;
    fallen->SetGait(GAIT_RUN);
    fallen->SetMoveAnim();
    EXPECT_EQ(fallen->m_nAppliedGait, GAIT_NONE);
    EXPECT_EQ(Clip(fallen, CLIP_RUN), nullptr);
}

TEST_F(PedMovementTest, ARandomPedsPaceFollowsItsRandomNumberAMissionPedsIsOneAndAFollowerTakesItsLeaders)
{
    // A random ped's pace is 1.2 less 0.4 times its number over 32768: 0 gives 1.2, 16384 gives
    // 1.0, and 32767 a little over 0.8. A mission ped walks at 1.0 whatever its number.
    struct Case
    {
        uint16_t seed;
        ePedCreator creator;
        float speed;
    } cases[] = {
        {0, PED_CREATOR_RANDOM, 1.2f},
        {16384, PED_CREATOR_RANDOM, 1.0f},
        {32767, PED_CREATOR_RANDOM, 1.2f - 32767.0f * 0.4f / 32768.0f},
        {32767, PED_CREATOR_MISSION, 1.0f},
        {0, PED_CREATOR_MISSION, 1.0f},
    };
    for (const Case& c : cases) {
        CPed* ped = Civilian();
        ped->randomSeed = c.seed;
        ped->m_nCreator = c.creator;
        ped->SetGait(GAIT_WALK);
        ped->SetMoveAnim();
        const float speed = Clip(ped, CLIP_WALK)->speed;
        EXPECT_FLOAT_EQ(speed, c.speed) << c.seed << " " << int(c.creator);
        // Strictly above 0.8, because the largest number in the table is one short of the full
        // 32768.
        EXPECT_GT(speed, 0.8f);
        EXPECT_LE(speed, 1.2f);
    }

    // A follower walks at the pace of its leader's walk, run or sprint; a leader standing still
    // leaves it its own.
    CPed* leader = Civilian();
    leader->SetGait(GAIT_RUN);
    leader->SetMoveAnim();
    // A pace that a mission ped would not have by itself, so finding it on the follower's walk
    // proves that it came from the leader's run, a different clip.
    Clip(leader, CLIP_RUN)->speed = 0.85f;
    CPed* follower = Civilian();
    follower->m_pLeader = leader;
    follower->m_nCreator = PED_CREATOR_MISSION;
    follower->SetGait(GAIT_WALK);
    follower->SetMoveAnim();
    EXPECT_FLOAT_EQ(Clip(follower, CLIP_WALK)->speed, 0.85f);
    CPed* waiting = Civilian();
    // This leader has not been given a gait, so there is no walk, run or sprint to copy and the
    // mission ped keeps its own 1.0.
    waiting->m_pLeader = Civilian();
    waiting->m_nCreator = PED_CREATOR_MISSION;
    waiting->SetGait(GAIT_WALK);
    waiting->SetMoveAnim();
    EXPECT_FLOAT_EQ(Clip(waiting, CLIP_WALK)->speed, 1.0f);

    // Following the player, a ped walks with the player's clips.
    CPed* companion = Civilian();
    companion->m_pLeader = Player();
    companion->SetGait(GAIT_WALK);
    companion->SetMoveAnim();
    ASSERT_NE(Clip(companion, CLIP_WALK), nullptr);
    // The names tell the clip groups apart: only the ped led by the player has changed to his
    // walk, the one led by a civilian keeps the civilian clip.
    EXPECT_STREQ(Clip(companion, CLIP_WALK)->clip->name, "walk_player");
    EXPECT_STREQ(Clip(follower, CLIP_WALK)->clip->name, "walk_civi");
}

TEST_F(PedMovementTest, TheFightStanceAndTheTiredIdleGiveWayToIdleStanceBeforeTheGaitChanges)
{
    struct Case
    {
        const char* what;
        int32_t clip;  // playing besides idle_stance
        ePedState state;
        // The tired idle is kept for the ambient actions 12 and 20 and gives way for 0; the
        // fighting stance depends on the ped's state instead.
        int32_t ambient;
        bool givesWay;
    } cases[] = {
        {"a fighter keeps its stance", CLIP_FIGHTIDLE, PED_FIST_FIGHT, 0, false},
        {"the stance gives way out of a fight", CLIP_FIGHTIDLE, PED_IDLE, 0, true},
        {"tired and stuck", CLIP_IDLE_TIRED, PED_IDLE, 12, false},
        {"tired and resting", CLIP_IDLE_TIRED, PED_IDLE, 20, false},
        {"tired, now walking", CLIP_IDLE_TIRED, PED_IDLE, 0, true},
    };
    for (const Case& c : cases) {
        CPed* ped = Civilian();
        ped->m_nPedState = c.state;
        ped->m_nAmbientAction = c.ambient;
        CClipInstance* held = Play(ped, c.clip);
        CClipInstance* idle = Clip(ped, CLIP_IDLE_STANCE);
        // Faded out with a rate of -1, so that a call that brings the stance back shows as a rate
        // of 8 and a call that leaves it alone shows as -1.
        idle->SetBlendLevels(0.0f, -1.0f);  // fading
        ped->SetGait(GAIT_WALK);
        ped->SetMoveAnim();
        EXPECT_EQ(ped->m_nAppliedGait, GAIT_NONE) << c.what;  // the gait waits either way
        EXPECT_EQ(Clip(ped, CLIP_WALK), nullptr) << c.what;
        // Giving way means being marked for deletion once blended out. The gait is not applied in
        // that same call: the ped goes through idle_stance first.
        EXPECT_EQ((held->flags & CClipInstance::kDeleteWhenBlendedOut) != 0, c.givesWay) << c.what;
        EXPECT_EQ(idle->blendDelta, c.givesWay ? 8.0f : -1.0f) << c.what;
        if (!c.givesWay)
            continue;
        // With idle_stance coming back the gait still waits; once the other clip is gone it goes.
        held->flags &= ~CClipInstance::kDeleteWhenBlendedOut;
        // The mark was taken off by hand, so this second call shows that a stance already on its
        // way back is not started over and the other clip not marked again.
        ped->SetMoveAnim();
        EXPECT_EQ(held->flags & CClipInstance::kDeleteWhenBlendedOut, 0u) << c.what;
        EXPECT_EQ(Clip(ped, CLIP_WALK), nullptr) << c.what;
        // Stands for the end of the blend-out. With the clip gone nothing holds the gait back, and
        // the next call applies it.
        delete held;
        ped->SetMoveAnim();
        EXPECT_EQ(ped->m_nAppliedGait, GAIT_WALK) << c.what;
        EXPECT_NE(Clip(ped, CLIP_WALK), nullptr) << c.what;
    }

    // A clip that holds movement back: the gait waits until it goes.
    CPed* held = Civilian();
    CClipInstance* blocker = Play(held, CLIP_IDLE_CAM);
    // The bit is looked at on each call, not just when the clip starts: with it set the run waits,
    // and as soon as it is cleared the same wish goes through.
    blocker->flags |= 0x400;
    held->SetGait(GAIT_RUN);
    held->SetMoveAnim();
    EXPECT_EQ(held->m_nAppliedGait, GAIT_NONE);
    blocker->flags &= ~0x400u;
    held->SetMoveAnim();
    EXPECT_EQ(held->m_nAppliedGait, GAIT_RUN);
}

TEST_F(PedMovementTest, MovingFadesThePartialClipsThatDoNotEndByThemselves)
{
    CPed* ped = Civilian();
    CClipInstance* looping = Play(ped, CLIP_IDLE_CAM);   // partial, looping
    CClipInstance* finishing = Play(ped, CLIP_HIT_FRONT);  // partial, blends out at its end
    ped->SetGait(GAIT_STILL);
    // Written by hand so that standing still counts as a change of gait and takes the full path;
    // otherwise the call might return early and leave the clips alone for the wrong reason.
    ped->m_nAppliedGait = GAIT_WALK;
    ped->SetMoveAnim();  // standing still leaves them
    EXPECT_EQ(looping->blendDelta, 0.0f);
    ped->SetGait(GAIT_WALK);
    ped->SetMoveAnim();
    // Once the ped moves, the looping clip fades at -2 and is deleted after, since it would never
    // stop by itself. The other one blends out at its own end, so it keeps its rate and flags.
    EXPECT_EQ(looping->blendDelta, -2.0f);
    EXPECT_NE(looping->flags & CClipInstance::kDeleteWhenBlendedOut, 0u);
    EXPECT_EQ(finishing->blendDelta, 0.0f);
    EXPECT_EQ(finishing->flags & CClipInstance::kDeleteWhenBlendedOut, 0u);
}

TEST_F(PedMovementTest, PausingStopsEveryClipButThePartialOnesAndResumingStartsThemAgain)
{
    CPed* ped = Civilian();
    ped->SetGait(GAIT_WALK);
    ped->SetMoveAnim();
    CClipInstance* partial = Play(ped, CLIP_IDLE_CAM);
    std::vector<CClipInstance*> whole = {Clip(ped, CLIP_WALK), Clip(ped, CLIP_IDLE_STANCE)};
    ped->PauseAnims();
    for (CClipInstance* clip : whole)
        EXPECT_FALSE(clip->IsPlaying()) << clip->animId;
    EXPECT_TRUE(partial->IsPlaying());
    // Stopped by hand before resuming: a resume that started every clip would set it going again,
    // and the last check would catch that.
    partial->flags &= ~CClipInstance::kPlaying;
    ped->ResumeAnims();
    for (CClipInstance* clip : whole)
        EXPECT_TRUE(clip->IsPlaying()) << clip->animId;
    EXPECT_FALSE(partial->IsPlaying());  // left as it was
}

// ---- turning ---------------------------------------------------------------------------------------

TEST_F(PedMovementTest, APedTurnsAtMostItsTurnRateAStepAndReachesANearHeadingAtOnce)
{
    // The rate is in degrees for a step of 1 and grows with the step, so 15 becomes 30 at a step
    // of 2. A gap smaller than that is closed at once: 3 degrees are turned as 3.
    struct Case
    {
        const char* what;
        float heading, wanted, step;  // degrees
        ePedState state;
        bool player;
        float expect;  // degrees
    } cases[] = {
        {"15 a step", 0.0f, 30.0f, 1.0f, PED_IDLE, false, 15.0f},
        {"3 degrees at once", 0.0f, 3.0f, 1.0f, PED_IDLE, false, 3.0f},
        {"the other way", 0.0f, -30.0f, 1.0f, PED_IDLE, false, -15.0f},
        {"exactly 15", 0.0f, 15.0f, 1.0f, PED_IDLE, false, 15.0f},
        {"a longer step", 0.0f, 90.0f, 2.0f, PED_IDLE, false, 30.0f},
        {"the short way round", 170.0f, -170.0f, 1.0f, PED_IDLE, false, 185.0f},
        {"a wanted heading turns beyond", 10.0f, 370.0f + 360.0f, 1.0f, PED_IDLE, false, 10.0f},
        {"the player attacking, a quarter", 0.0f, 30.0f, 1.0f, PED_ATTACK, true, 3.75f},
        {"the player otherwise", 0.0f, 30.0f, 1.0f, PED_IDLE, true, 15.0f},
        {"not in control", 0.0f, 30.0f, 1.0f, PED_FALL, false, 0.0f},
    };
    for (const Case& c : cases) {
        CPed* ped = c.player ? Player() : Civilian();
        ped->m_fTurnRate = 15.0f;
        ped->m_nPedState = c.state;
        ped->m_fHeading = c.heading * kDegrees;
        ped->m_fWantedHeading = c.wanted * kDegrees;
        CTimer::timeStep = c.step;
        ped->UpdateHeading();
        EXPECT_NEAR(ped->m_fHeading, c.expect * kDegrees, 1e-4f) << c.what;
    }
}

TEST_F(PedMovementTest, TheClipsRootMovementBecomesTheMoveOffsetTurnedToTheHeading)
{
    // The offset is the root movement divided by the step, then turned to the heading. At 180
    // degrees and a step of 0.5, 0.05 forward becomes 0.1 and points to -y; a step of 0 is taken
    // as 0.01, which gives 5 and avoids dividing by zero.
    struct Case
    {
        float heading;  // degrees
        float step;
        CVector2D offset;
    } cases[] = {
        {0.0f, 1.0f, {0.0f, 0.05f}},
        {90.0f, 1.0f, {-0.05f, 0.0f}},  // facing -x
        {180.0f, 0.5f, {0.0f, -0.1f}},
        {0.0f, 0.0f, {0.0f, 5.0f}},  // a step of 0 counts as 0.01
    };
    for (const Case& c : cases) {
        CPed* ped = Civilian(CVector(), c.heading * kDegrees);
        ped->m_vecClipRootMove = CVector(0.0f, 0.05f, 0.0f);
        CTimer::timeStep = c.step;
        ped->UpdateHeading();
        EXPECT_NEAR(ped->m_vecMoveOffset.x, c.offset.x, 1e-5f) << c.heading << " " << c.step;
        EXPECT_NEAR(ped->m_vecMoveOffset.y, c.offset.y, 1e-5f) << c.heading << " " << c.step;
    }
}

TEST_F(PedMovementTest, TheStrafeHeadingIsThePlayersHeadingPlusTheWalkSticksDirection)
{
    // One player serves all rows, and their order matters: a centred stick keeps the angle of the
    // row before, so each {0, 0} row expects its predecessor's direction.
    CPlayerPed* player = Player(CVector(), 0.5f);
    struct Case
    {
        int16_t leftRight, upDown;
        float angle;  // the stick's direction against the ped's facing
    } cases[] = {
        {0, -128, 0.0f},       {127, 0, -kPi / 2.0f}, {0, 0, -kPi / 2.0f},  // centred: the last one kept
        {-128, 0, kPi / 2.0f}, {0, 0, kPi / 2.0f},    {0, 127, kPi},
        {90, -90, -kPi / 4.0f}, {-90, 90, 3.0f * kPi / 4.0f},
    };
    for (const Case& c : cases) {
        Stick(c.leftRight, c.upDown);
        const float heading = player->GetStrafeHeading(player->m_fHeading);
        // Compared a turn apart: pi and -pi face the same way.
        EXPECT_NEAR(std::remainder(player->m_fStrafeAngle - c.angle, 2.0f * kPi), 0.0f, 1e-5f)
            << c.leftRight << " " << c.upDown;
        EXPECT_NEAR(std::remainder(heading - (0.5f + c.angle), 2.0f * kPi), 0.0f, 1e-5f)
            << c.leftRight << " " << c.upDown;
        // The answer is wrapped: with the stick pulled back, 0.5 + pi = 3.64 has to come out as
        // about -2.64.
        EXPECT_LE(std::fabs(heading), kPi);
    }
    Stick(127, 0);
    // Only the player strafes by the stick. Another ped answers 0, neither the heading passed in
    // nor the pushed stick.
    EXPECT_EQ(Civilian()->GetStrafeHeading(1.0f), 0.0f);
}

TEST_F(PedMovementTest, ThePlayerStrafesUnderALockedOrAimingCameraAndHisLegsWalkSideways)
{
    // Strafing needs a locked target or an aiming view, a state that lets the ped turn, and a
    // stick direction within reach. Forward and right gives -45 for both movement and legs;
    // straight back moves the ped at 180 but leaves the legs straight; straight to the right falls
    // back to plain walking along the heading.
    struct Case
    {
        const char* what;
        int16_t leftRight, upDown;
        int16_t cameraMode;
        bool locked;
        ePedState state;
        float moveHeading;  // degrees; the heading the move offset points along
        float legTurn;      // degrees
    } cases[] = {
        {"forward and right, locked", 90, -90, 4, true, PED_IDLE, -45.0f, -45.0f},
        {"backwards: walks back, legs straight", 0, 127, 4, true, PED_IDLE, 180.0f, 0.0f},
        {"right: too far to strafe", 127, 0, 4, true, PED_IDLE, 0.0f, 0.0f},
        {"an aiming view", 90, -90, 7, false, PED_IDLE, -45.0f, -45.0f},
        {"a plain view", 90, -90, 4, false, PED_IDLE, 0.0f, 0.0f},
        {"not free to turn", 90, -90, 4, true, PED_SEEK_POS, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        CPlayerPed* player = Player();
        player->m_nPedState = c.state;
        player->m_vecClipRootMove = CVector(0.0f, 0.1f, 0.0f);
        // Below the half at which idle_stance counts as standing, so the legs are free to turn.
        Clip(player, CLIP_IDLE_STANCE)->blendAmount = 0.2f;  // the legs may turn
        Stick(c.leftRight, c.upDown);
        // Both fields live in the shared record, so each row sets both and takes nothing over from
        // the one before.
        gSeen.cameraMode = c.cameraMode;
        gSeen.targetLocked = c.locked;
        kit::Frame* leg = player->m_apBodyParts[PED_BODY_UPPER_LEG_L]->frame;
        player->UpdateHeading();
        const float h = c.moveHeading * kDegrees;
        // Forward at heading h is (-sin h, cos h): at -45 degrees the 0.1 becomes about 0.071 to
        // +x and 0.071 to +y.
        EXPECT_NEAR(player->m_vecMoveOffset.x, -std::sin(h) * 0.1f, 1e-5f) << c.what;
        EXPECT_NEAR(player->m_vecMoveOffset.y, std::cos(h) * 0.1f, 1e-5f) << c.what;
        // The upper leg's right axis turned about the vertical by the leg turn.
        const kit::V3d right = kit::FrameGetMatrix(leg)->right;
        // A turn about the vertical takes the right axis from (1, 0, 0) to (cos, sin, 0), so -45
        // degrees gives about (0.71, -0.71) and z must stay 0.
        EXPECT_NEAR(right.x, std::cos(c.legTurn * kDegrees), 1e-4f) << c.what;
        EXPECT_NEAR(right.y, std::sin(c.legTurn * kDegrees), 1e-4f) << c.what;
        EXPECT_NEAR(right.z, 0.0f, 1e-4f) << c.what;
    }

    // Standing (idle_stance at half or more) or in the fighting stance the legs stay as they are.
    for (int32_t holding : {CLIP_IDLE_STANCE, CLIP_FIGHTIDLE}) {
        CPlayerPed* player = Player();
        if (holding == CLIP_FIGHTIDLE)
            Play(player, CLIP_FIGHTIDLE);
        // For the fighting stance, idle_stance is taken down to 0 so that it cannot be what holds
        // the legs; for the other case it sits exactly on the border of 0.5, which still counts as
        // standing.
        Clip(player, CLIP_IDLE_STANCE)->blendAmount = holding == CLIP_IDLE_STANCE ? 0.5f : 0.0f;
        // The same push that turned the legs by 45 degrees above, so legs left straight are due to
        // the clip alone.
        Stick(90, -90);
        gSeen.targetLocked = true;
        player->UpdateHeading();
        EXPECT_NEAR(kit::FrameGetMatrix(player->m_apBodyParts[PED_BODY_UPPER_LEG_R]->frame)->right.x, 1.0f, 1e-6f)
            << holding;
    }
}

TEST_F(PedMovementTest, TheMatrixFacesTheHeadingInControlAndNotWhileAReplayPlays)
{
    struct Case
    {
        ePedState state;
        bool replay;
        bool turned;
    } cases[] = {{PED_IDLE, false, true}, {PED_FALL, false, false}, {PED_IDLE, true, false}};
    for (const Case& c : cases) {
        CPed* ped = Civilian(CVector(3.0f, 4.0f, 5.0f));
        ped->m_nPedState = c.state;
        ped->m_fHeading = kPi / 2.0f;
        // Playback sets the matrices itself, so the heading must not overwrite them. The mode is
        // static, hence it is written in each row.
        CReplay::Mode = c.replay ? CReplay::MODE_PLAYBACK : CReplay::MODE_RECORD;
        ped->ApplyHeading();
        // Half of pi faces -x, so a turned matrix has a forward x of -1, while one left alone
        // still faces +y with an x of 0.
        EXPECT_NEAR(ped->matrix.GetForward().x, c.turned ? -1.0f : 0.0f, 1e-6f) << c.state << " " << c.replay;
        // Only the rotation is replaced; the place has to come through unchanged.
        EXPECT_EQ(ped->matrix.GetPosition(), CVector(3.0f, 4.0f, 5.0f));
    }
}

// ---- the walk on the ground ----------------------------------------------------------------------

TEST_F(PedMovementTest, OnTheGroundTheMoveSpeedTakesTheWalkAndASteepSlopeSlidesThePedBack)
{
    // On its feet the ped's horizontal speed is replaced by the move offset and z is kept, so the
    // old 0.3 disappears. On the steep surface the normal leans to +x: walking against it is
    // cancelled to 0, walking away gains 0.02 and makes 0.07, walking along keeps its 0.05 and
    // drifts 0.02 sideways. The same surface with an upright normal acts like flat ground.
    struct Case
    {
        const char* what;
        bool standing;
        uint8_t surface;
        CVector normal, speed;
        CVector2D offset;
        CVector expect;
    } cases[] = {
        {"walking", true, 0, {0, 0, 1}, {0.3f, 0.0f, -0.2f}, {0.0f, 0.05f}, {0.0f, 0.05f, -0.2f}},
        {"in the air", false, 0, {0, 0, 1}, {0.3f, 0.0f, -0.2f}, {0.0f, 0.05f}, {0.3f, 0.0f, -0.2f}},
        {"into the slope", true, 26, {0.6f, 0, 0.8f}, {0.3f, 0, 0}, {-0.05f, 0.0f}, {0.0f, 0.0f, -0.001f}},
        {"away from it", true, 26, {0.6f, 0, 0.8f}, {0.3f, 0, 0}, {0.05f, 0.0f}, {0.07f, 0.0f, -0.001f}},
        {"along it", true, 26, {0.6f, 0, 0.8f}, {0.3f, 0, 0}, {0.0f, 0.05f}, {0.02f, 0.05f, -0.001f}},
        {"level slope surface", true, 26, {0, 0, 1}, {0.3f, 0, 0}, {0.0f, 0.05f}, {0.0f, 0.05f, 0.0f}},
    };
    for (const Case& c : cases) {
        CPed* ped = Civilian();
        ped->SetPedFlag(PEDFLAG_A0, c.standing);
        ped->lastContactSurface = c.surface;
        ped->maxImpulseNormal = c.normal;
        ped->moveSpeed = c.speed;
        ped->m_vecMoveOffset = c.offset;
        ped->ApplyGroundMotion();
        EXPECT_NEAR(ped->moveSpeed.x, c.expect.x, 1e-6f) << c.what;
        EXPECT_NEAR(ped->moveSpeed.y, c.expect.y, 1e-6f) << c.what;
        EXPECT_NEAR(ped->moveSpeed.z, c.expect.z, 1e-6f) << c.what;
    }
}

TEST_F(PedMovementTest, APedCarriedByATurningCarTakesItsSpeedAndTurnsWithIt)
{
    CCar* car = Car(CVector(), CVector(0.1f, 0.0f, 0.0f), kCarModel);
    car->turnSpeed = CVector(0.0f, 0.0f, 0.02f);
    CPed* ped = Civilian(CVector(2.0f, 0.0f, 2.04f));
    ped->m_nPedState = PED_FALL;  // not in control: nothing else wraps its heading
    ped->SetPedFlag(PEDFLAG_A0);
    // The car's own speed plus the part from its turn: a rate of 0.02 at 2 to the side of the
    // centre adds 0.04 along y.
    const CVector deck = CVector(0.1f, 0.04f, 0.0f);  // the car's speed at the ped's feet
    float heading = 0.0f;
    for (int frame = 1; frame <= 2000; frame++) {
        // The link and the contact offset are set anew before each call, as contact with the car
        // would, so the ped counts as carried in every frame.
        ped->m_pStandingOn = car;
        ped->m_vecStandingOnOffset = CVector(2.0f, 0.0f, 1.0f);
        ped->ApplyGroundMotion();
        // The expected heading is wrapped at each step just as the ped's has to be; without
        // wrapping it would stand at 40 radians in the end.
        heading = std::remainder(heading + 0.02f, 2.0f * kPi);
        if (frame == 1) {
            // The change is limited to 0.01 a step, along the deck's speed.
            EXPECT_NEAR(ped->moveSpeed.x, 0.01f * deck.x / deck.Magnitude(), 1e-6f);
            EXPECT_NEAR(ped->moveSpeed.y, 0.01f * deck.y / deck.Magnitude(), 1e-6f);
        }
        // The deck's speed is about 0.108 and the change at most 0.01 a step, so the ped catches
        // up in 11 steps; 20 leaves a margin.
        if (frame == 20) {
            EXPECT_NEAR(ped->moveSpeed.x, deck.x, 1e-5f);  // caught up with the deck
            EXPECT_NEAR(ped->moveSpeed.y, deck.y, 1e-5f);
        }
    }
    // 40 radians of turning later the heading still follows the car, within a turn.
    EXPECT_NEAR(ped->m_fHeading, heading, 1e-3f);
    EXPECT_LE(std::fabs(ped->m_fHeading), kPi);
    EXPECT_LE(std::fabs(ped->m_fWantedHeading), kPi);

    // Dying on it, the change is held to 0.002 a step.
    CPed* dying = Civilian(CVector(2.0f, 0.0f, 2.04f));
    dying->m_nPedState = PED_DYING;
    dying->SetPedFlag(PEDFLAG_A0);
    dying->m_pStandingOn = car;
    dying->m_vecStandingOnOffset = CVector(2.0f, 0.0f, 1.0f);
    dying->ApplyGroundMotion();
    // One call from rest, so the length of the speed is the limit itself: a dying ped is dragged
    // along five times more gently than the 0.01 above.
    EXPECT_NEAR(CVector(dying->moveSpeed.x, dying->moveSpeed.y, 0.0f).Magnitude(), 0.002f, 1e-6f);
}

TEST_F(PedMovementTest, APedOnABoatTakesTheDecksSpeedAtItsFeetUnlimited)
{
    CBoat* boat = Keep(Place(new CBoat(kBoatModel, VEHICLE_CREATION_TRAFFIC), kBoatModel, CVector(5, 5, 0)));
    boat->moveSpeed = CVector(0.2f, 0.0f, 0.01f);
    boat->turnSpeed = CVector(0.0f, 0.0f, 0.01f);
    struct Case
    {
        // The two kinds of ped take the speed at different points, 3 ahead of the centre for the
        // ped's own place and 1 for the contact offset. With a turn of 0.01 that takes 0.03 off
        // the random ped's x and 0.01 off the mission ped's, so mixing them up would show.
        ePedCreator creator;
        CVector expect;
    } cases[] = {
        // A random ped: the deck's speed 3 ahead of the boat's centre, pulled in by the turn.
        {PED_CREATOR_RANDOM, {0.2f - 0.03f, -3.0f * 0.0001f, 0.01f - 0.0001f}},
        // A mission ped: the speed of the contact point, with the queued push.
        {PED_CREATOR_MISSION, {0.2f - 0.01f + 0.05f, 0.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        // Only the mission ped's result includes this push: 0.2 - 0.01 + 0.05 = 0.24, against 0.17
        // for the random one.
        boat->queuedMove = CVector(0.05f, 0.0f, 0.0f);
        CPed* ped = Civilian(CVector(5.0f, 8.0f, 2.04f));
        ped->m_nCreator = c.creator;
        ped->SetPedFlag(PEDFLAG_A0);
        ped->m_pStandingOn = boat;
        ped->m_vecStandingOnOffset = CVector(0.0f, 1.0f, 1.0f);
        ped->ApplyGroundMotion();
        // Reached in a single call: the limit of 0.01 a step that holds on a car does not apply on
        // a boat.
        EXPECT_NEAR(ped->moveSpeed.x, c.expect.x, 1e-6f) << int(c.creator);
        EXPECT_NEAR(ped->moveSpeed.y, c.expect.y, 1e-6f) << int(c.creator);
        EXPECT_NEAR(ped->moveSpeed.z, c.expect.z, 1e-6f) << int(c.creator);
        EXPECT_NEAR(ped->m_fHeading, 0.01f, 1e-6f);
    }
}

// ---- the walk cycle ------------------------------------------------------------------------------------

TEST_F(PedWalkCycleTest, AFootLandsInTheFrameInWhichTheWalkClipReachesItsTime)
{
    // The left foot lands somewhere after 0.06 and by 0.07, so the frame at 0.07 counts once and
    // the ones at 0.06 and 0.08 do not. With a step of 0.1 the previous time lies before the
    // clip's start, and the landing must still be found.
    struct Case
    {
        const char* what;
        float now, step;
        float walkBlend;
        int32_t other;  // a clip besides, fully blended, or -1
        int left, right;
    } cases[] = {
        {"left foot", 0.07f, 0.01f, 1.0f, -1, 1, 0},
        {"right foot at half the clip on", 0.32f, 0.01f, 1.0f, -1, 0, 1},
        {"not yet", 0.06f, 0.01f, 1.0f, -1, 0, 0},
        {"landed last frame", 0.08f, 0.01f, 1.0f, -1, 0, 0},
        {"past the clip's end", 0.07f, 0.1f, 1.0f, -1, 1, 0},
        {"half blended", 0.07f, 0.01f, 0.5f, -1, 0, 0},
        {"another clip fully in", 0.07f, 0.01f, 1.0f, CLIP_IDLE_CAM, 0, 0},
        {"one the walk leaves out", 0.07f, 0.01f, 1.0f, CLIP_SHOT_PARTIAL, 1, 0},
    };
    for (const Case& c : cases) {
        CPed* ped = Walker(new CPed(PEDTYPE_CIVMALE));
        // A handle that can be recognised, so that the events prove to be sent for this ped.
        ped->audioEntity = 42;
        if (c.other >= 0)
            Play(ped, c.other)->blendAmount = 1.0f;
        Clip(ped, CLIP_WALK)->blendAmount = c.walkBlend;
        WalkClipAt(ped, c.now, c.step);
        // Emptied after the ped is set up, so that just the events of the one update are counted.
        gSeen.events.clear();
        ped->UpdateWalkCycle();
        EXPECT_EQ(gSeen.Count(29), c.left) << c.what;
        EXPECT_EQ(gSeen.Count(30), c.right) << c.what;
        for (const auto& e : gSeen.events) {
            EXPECT_EQ(e.handle, 42) << c.what;
            EXPECT_EQ(e.parameter, 1.0f) << c.what;
        }
    }
    // Off the ground no foot lands.
    CPed* airborne = Walker(new CPed(PEDTYPE_CIVMALE));
    // Everything else is as in the row that lands a left foot; only the flag for standing on the
    // ground is missing.
    airborne->ClearPedFlag(PEDFLAG_A0);
    WalkClipAt(airborne, 0.07f, 0.01f);
    gSeen.events.clear();
    airborne->UpdateWalkCycle();
    EXPECT_TRUE(gSeen.events.empty());
}

TEST_F(PedWalkCycleTest, ABloodPoolsBudgetLeavesTenFootprintsUnderTheFeetFewerWhenItDriesBetweenSteps)
{
    // The budget of 200 loses 1 a frame and 20 a footprint. With a step each frame that is 21 a
    // time: after 9 frames 11 are left, enough for a tenth print. With a step every 10 frames it
    // is 30 for each ten frames: six rounds leave 20, and the seventh print uses them up.
    struct Case
    {
        int every;  // frames between the steps
        int prints;
    } cases[] = {{1, 10}, {10, 7}};
    for (const Case& c : cases) {
        // The shadows are static, so prints of the row before would be counted as well.
        CShadows::ClearPermanentShadows();
        CPed* ped = Walker(new CPed(PEDTYPE_CIVMALE));
        ped->m_nBloodyFootprints = 200;
        ped->SetPedFlag(PEDFLAG_E6);
        WalkFrames(ped, 100, c.every);
        EXPECT_EQ(static_cast<int>(Footprints().size()), c.prints) << c.every;
        // The last print costs more than is left, and the budget has to stop at 0; the flag goes
        // with it, so that later steps leave nothing.
        EXPECT_FALSE(ped->TestPedFlag(PEDFLAG_E6));
        EXPECT_EQ(ped->m_nBloodyFootprints, 0u);
    }

    // A footprint lies 0.2 ahead of the foot and 0.1 below it, red, for 3 s: the left foot is 0.1
    // left of the middle, 0.15 ahead and 0.5 under the ped (the fixture's legs), the right 0.1
    // right and 0.05 ahead; a model without foot frames steps where the ped stands.
    struct Foot
    {
        // For the left foot, y is 20 + 0.15 + 0.2 = 20.35 and z is 1.04 - 0.5 - 0.1 = 0.44.
        // Without foot frames the same 0.2 and 0.1 are counted from the ped itself: 20.2 and 0.94.
        float now;
        bool frames;
        CVector at;
    } feet[] = {
        {0.07f, true, {10.1f, 20.35f, 0.44f}},
        {0.32f, true, {9.9f, 20.25f, 0.44f}},
        {0.07f, false, {10.0f, 20.2f, 0.94f}},
    };
    for (const Foot& f : feet) {
        CShadows::ClearPermanentShadows();
        CPed* ped = Walker(new CPed(PEDTYPE_CIVMALE));
        // A null entry is how a missing foot frame appears; the step must fall back to the ped's
        // position instead of reading it.
        if (!f.frames)
            ped->m_apBodyParts[PED_BODY_FOOT_L] = ped->m_apBodyParts[PED_BODY_FOOT_R] = nullptr;
        ped->m_nBloodyFootprints = 200;
        ped->SetPedFlag(PEDFLAG_E6);
        WalkClipAt(ped, f.now, 0.01f);
        ped->UpdateWalkCycle();
        const std::vector<const CPermanentShadow*> prints = Footprints();
        ASSERT_EQ(prints.size(), 1u) << f.now;
        const CPermanentShadow& print = *prints[0];
        EXPECT_NEAR(print.position.x, f.at.x, 1e-5f) << f.now << " " << f.frames;
        EXPECT_NEAR(print.position.y, f.at.y, 1e-5f) << f.now << " " << f.frames;
        EXPECT_NEAR(print.position.z, f.at.z, 1e-5f) << f.now << " " << f.frames;
        EXPECT_FLOAT_EQ(print.frontY, 0.26f);
        EXPECT_FLOAT_EQ(print.sideX, 0.14f);
        EXPECT_EQ(print.red, 255);
        EXPECT_EQ(print.green, 0);
        EXPECT_EQ(print.lifeTime, 3000u);
        EXPECT_EQ(ped->m_nBloodyFootprints, 179u);  // a frame and a footprint
    }
}

TEST_F(PedWalkCycleTest, ThePlayerKicksUpDustOnDryGroundAndWetRightFeetSplash)
{
    // Dust is the player's alone, on surfaces 1 and 18 and with little or no rain: 0.1 still
    // allows it, 0.5 does not. Splashes need the rain but not the player, and come from the right
    // foot. Both appear four at a time.
    struct Case
    {
        const char* what;
        bool player;
        float rain;
        uint8_t surface;
        float now;  // 0.07 the left foot, 0.32 the right
        int dust, splashes;
    } cases[] = {
        {"the player on dry sand", true, 0.0f, 1, 0.07f, 4, 0},
        {"another surface", true, 0.0f, 2, 0.07f, 0, 0},
        {"surface 18", true, 0.1f, 18, 0.32f, 4, 0},
        {"a civilian", false, 0.0f, 1, 0.07f, 0, 0},
        {"rain, a right foot", false, 0.5f, 1, 0.32f, 0, 4},
        {"rain, a left foot", true, 0.5f, 1, 0.07f, 0, 0},
    };
    for (const Case& c : cases) {
        // Clears the particles of the row before, which would otherwise still be in the lists
        // being counted.
        CParticle::ResetPool();
        CPed* ped = c.player ? static_cast<CPed*>(Walker(new CPlayerPed())) : Walker(new CPed(PEDTYPE_CIVMALE));
        CWeather::rain = c.rain;
        ped->lastContactSurface = c.surface;
        WalkClipAt(ped, c.now, 0.01f);
        ped->UpdateWalkCycle();
        const std::vector<CParticle*> dust = Live(45);
        const std::vector<CParticle*> splashes = Live(31);
        EXPECT_EQ(static_cast<int>(dust.size()), c.dust) << c.what;
        EXPECT_EQ(static_cast<int>(splashes.size()), c.splashes) << c.what;
        // The landing point for each foot, the same one the footprints use. The particles are
        // scattered around it by up to 0.1, so the checks allow a range instead of a place.
        const CVector foot = c.now < 0.1f ? CVector(10.1f, 20.35f, 0.44f) : CVector(9.9f, 20.25f, 0.44f);
        for (const CParticle* p : dust) {
            EXPECT_LE(std::fabs(p->position.x - foot.x), 0.1f) << c.what;
            EXPECT_LE(std::fabs(p->position.y - foot.y), 0.1f) << c.what;
        }
        for (const CParticle* p : splashes) {
            EXPECT_LE(std::fabs(p->position.x - foot.x), 0.1f) << c.what;
            EXPECT_NEAR(p->velocity.y, -0.05f, 1e-6f) << c.what;  // back along the ped's facing
            EXPECT_FLOAT_EQ(p->size, 0.15f) << c.what;
        }
    }
}

TEST_F(PedWalkCycleTest, HurryingThroughShallowWaterSpraysOnEvenFrames)
{
    // Spray needs surface 19, an even frame and a speed above 0.13, which itself is too slow. Its
    // size is twice the speed and at most 0.75: 0.2 gives 0.4, while 0.5 would give 1.0 and is
    // cut.
    struct Case
    {
        uint8_t surface;
        uint32_t frame;
        float speed;
        float size;  // 0: no spray
    } cases[] = {
        {19, 2, 0.2f, 0.4f}, {19, 3, 0.2f, 0.0f}, {19, 2, 0.13f, 0.0f}, {19, 2, 0.5f, 0.75f},
        {19, 2, 0.131f, 0.262f}, {0, 2, 0.5f, 0.0f},
    };
    for (const Case& c : cases) {
        CParticle::ResetPool();
        CPed* ped = Walker(new CPed(PEDTYPE_CIVMALE));
        ped->lastContactSurface = c.surface;
        ped->moveSpeed = CVector(0.0f, c.speed, 0.0f);
        CTimer::frameCounter = c.frame;
        // A time at which neither foot lands, so no step adds particles of its own.
        WalkClipAt(ped, 0.2f, 0.01f);
        ped->UpdateWalkCycle();
        const std::vector<CParticle*> spray = Live(44);
        const std::vector<CParticle*> mist = Live(58);
        ASSERT_EQ(spray.size(), c.size > 0.0f ? 1u : 0u) << c.frame << " " << c.speed;
        ASSERT_EQ(mist.size(), spray.size());
        if (spray.empty())
            continue;
        // The spray is drawn at 0.8 of the mist's size: at a speed of 0.2 the mist is 0.4 and the
        // spray 0.32.
        EXPECT_NEAR(spray[0]->size, std::max(c.size, 0.25f) * 0.8f, 1e-6f) << c.speed;
        EXPECT_NEAR(mist[0]->size, std::max(c.size, 0.25f), 1e-6f) << c.speed;
        // 0.3 ahead of the ped and 1.2 below its centre, thrown back against its movement at three
        // quarters of its speed.
        EXPECT_NEAR(spray[0]->position.y, 20.3f, 1e-5f);
        EXPECT_NEAR(spray[0]->position.z, 1.04f - 1.2f, 1e-5f);
        EXPECT_NEAR(spray[0]->velocity.y, -0.75f * c.speed, 1e-6f);
    }
}

// ---- the side of a vector ------------------------------------------------------------------------

TEST_F(PedMovementTest, TheLocalDirectionOfAnyVectorAndHeadingIsOneOfTheFourSides)
{
    const float nan = std::nanf("");
    const float inf = INFINITY;
    struct Case
    {
        const char* what;
        float heading, x, y;
        // Sides count round to the left from ahead: 0 ahead, 1 left, 2 behind, 3 right. Each
        // covers a quarter centred on its direction, so the borders lie at 45 and 135 degrees, and
        // the rows test 0.1 degree to either side of them. -1 means that any side will do.
        int32_t side;
    } cases[] = {
        {"ahead", 0.0f, 0.0f, 1.0f, 0},
        {"left", 0.0f, -1.0f, 0.0f, 1},
        {"behind", 0.0f, 0.0f, -1.0f, 2},
        {"right", 0.0f, 1.0f, 0.0f, 3},
        {"ahead of a ped facing west", kPi / 2.0f, -1.0f, 0.0f, 0},
        {"behind a ped facing west", kPi / 2.0f, 1.0f, 0.0f, 2},
        {"just ahead of the left border", 0.0f, -std::sin(44.9f * kDegrees), std::cos(44.9f * kDegrees), 0},
        {"just past it", 0.0f, -std::sin(45.1f * kDegrees), std::cos(45.1f * kDegrees), 1},
        {"just left of the back border", 0.0f, -std::sin(134.9f * kDegrees), std::cos(134.9f * kDegrees), 1},
        {"just behind it", 0.0f, -std::sin(135.1f * kDegrees), std::cos(135.1f * kDegrees), 2},
        {"just right of the front border", 0.0f, std::sin(45.1f * kDegrees), std::cos(45.1f * kDegrees), 3},
        {"just ahead of it", 0.0f, std::sin(44.9f * kDegrees), std::cos(44.9f * kDegrees), 0},
        {"many turns round", 2.0f * kPi * 1000.0f, 0.0f, 1.0f, 0},
        {"a heading of 1e30 (some side)", 1e30f, 0.0f, 1.0f, -1},
        {"a vector of 1e30", 0.0f, -1e30f, 0.0f, 1},
        {"zero", 0.0f, 0.0f, 0.0f, 0},
        {"not a number", 0.0f, nan, 1.0f, 0},
        {"a heading not a number", nan, 0.0f, 1.0f, 0},
        {"an infinite heading", inf, 0.0f, 1.0f, 0},
    };
    for (const Case& c : cases) {
        CPed* ped = Civilian();
        ped->m_fHeading = c.heading;
        const int32_t side = ped->GetLocalDirection(c.x, c.y);
        // The range is checked for all rows, including the one whose side is left open, so a
        // caller can count on one of four values.
        EXPECT_GE(side, 0) << c.what;
        EXPECT_LE(side, 3) << c.what;
        if (c.side >= 0) {
            EXPECT_EQ(side, c.side) << c.what;
        }
    }
}
