// Looking and aiming: the stepping of the joint angles, the head turning to a look target (and the
// torso with it while free), the look's timer and hold, the pause before a new look, the aim
// ending when its entity goes, and a clump without the frames the joints turn. The peds wear the
// ped fixture clump (the null kit), whose frames stand along the ped's own axes; each "frame" of a
// test sets the bones from the clips as the world's update does before the peds' logic.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "anim/ClipIds.h"
#include "anim/ClipInstance.h"
#include "anim/ClumpClipData.h"
#include "anim/ClumpClips.h"
#include "core/General.h"
#include "core/Random.h"
#include "core/Timer.h"
#include "gameplay/WeaponInfo.h"
#include "peds/PedAimJoints.h"
#include "peds/PedWorld.h"
#include "platform/kit/Frame.h"

namespace {

// Drives the peds' joint code both directly, through the ped's m_aimJoints, and through the ped
// calls that start a look or an aim, then reads back the joint angles, the ped's flags and the
// world matrix of the head frame. A test that runs over several frames poses the bones first and
// calls the look or aim update after, because the joints turn frames that the clips have just set.
// The clock, the random seed, the weapon table and the focus player's slot are shared by the whole
// program, so the tests that change the clock, the weapons or that slot put them back themselves.
constexpr float kPi = 3.14159265f;
constexpr float kDegree = kPi / 180.0f;

class PedLookAndAimTest : public test::PedWorld
{
protected:
    // One frame: the ped's matrix to its clump, the bones from its clips.
    static void Frame(CPed* ped)
    {
        // The order matters: the ped's matrix is handed on before the clump's frame is synced to
        // it, and the bones are posed last, so a joint update that follows works on this frame's
        // place and pose.
        ped->matrix.UpdateRwMatrix();
        ped->SyncFrame();
        InterpolateClumpBones(ClumpOf(ped), 0.0f);
    }
    // The world heading and tilt the head frame faces.
    static void HeadFaces(CPed* ped, float& turn, float& tilt)
    {
        // Taken from the world matrix, so the turn adds up the body's heading, the torso's angle
        // and the head's own; a caller takes off the heading to get the joints' share.
        GetFrameTurnAndTilt(GetFrameWorldMatrix(ped->m_apBodyParts[PED_BODY_HEAD]->frame), turn, tilt);
    }
};

TEST_F(PedLookAndAimTest, StepAnglesMovesOneStepReachesWithinOneAndStopsAtTheLimits)
{
    // In order: turn maximum, minimum and step, then tilt maximum, minimum and step. A turn from 0
    // towards 0.7 therefore gains 0.2, and a tilt from 0 towards 0.3 gains 0.1.
    const CPedAimLimits limits{1.0f, -0.5f, 0.2f, 0.4f, -0.4f, 0.1f};
    // One call to StepAngles per row. Moving outranks clamped: from turn 0.9 towards 1.5 the turn
    // stops at 1.0, but while the tilt is still on its way to 0.3 the answer is kMoving. kClamped
    // comes only once neither angle can go on and one of them fell short of its target.
    struct Case
    {
        const char* what;
        float turn, tilt, targetTurn, targetTilt;
        int32_t result;
        float turnAfter, tiltAfter;
    } const cases[] = {
        {"a step towards the turn", 0.0f, 0.0f, 0.7f, 0.0f, CPedAimJoints::kMoving, 0.2f, 0.0f},
        {"a step back", 0.5f, 0.0f, -0.3f, 0.0f, CPedAimJoints::kMoving, 0.3f, 0.0f},
        {"within a step: arrived", 0.6f, 0.0f, 0.75f, 0.0f, CPedAimJoints::kReached, 0.75f, 0.0f},
        {"already there", 0.3f, 0.1f, 0.3f, 0.1f, CPedAimJoints::kReached, 0.3f, 0.1f},
        {"past the turn maximum", 0.9f, 0.0f, 1.5f, 0.0f, CPedAimJoints::kClamped, 1.0f, 0.0f},
        {"past the turn minimum", -0.4f, 0.0f, -1.0f, 0.0f, CPedAimJoints::kClamped, -0.5f, 0.0f},
        {"turned, the tilt still moving", 0.3f, 0.0f, 0.3f, 0.3f, CPedAimJoints::kMoving, 0.3f, 0.1f},
        {"clamped, the tilt still moving", 0.9f, 0.0f, 1.5f, 0.3f, CPedAimJoints::kMoving, 1.0f, 0.1f},
        {"the tilt within a step", 0.3f, 0.25f, 0.3f, 0.3f, CPedAimJoints::kReached, 0.3f, 0.3f},
        {"the tilt clamped", 0.3f, 0.35f, 0.3f, 0.9f, CPedAimJoints::kClamped, 0.3f, 0.4f},
    };
    for (const Case& c : cases) {
        // StepAngles changes the pair in place, so each row starts from a fresh one and sees
        // exactly one step.
        float pair[2] = {c.turn, c.tilt};
        EXPECT_EQ(CPedAimJoints::StepAngles(pair, c.targetTurn, c.targetTilt, limits), c.result) << c.what;
        EXPECT_NEAR(pair[0], c.turnAfter, 1e-6f) << c.what;
        EXPECT_NEAR(pair[1], c.tiltAfter, 1e-6f) << c.what;
    }
}

TEST_F(PedLookAndAimTest, AHeadLookingFarAsideStopsAt90AndAFreeTorsoTakesUpTo50OfTheRest)
{
    struct Case
    {
        const char* what;
        float aside;  // degrees left of the ped's heading
        bool torsoReserved;
        float head, torso;  // degrees once settled
        // What TurnHead answers on the last frame: true when head and torso together cover the
        // angle, as 70 + 50 does for 120, false when they fall short, as 90 + 50 does for 160.
        bool settledResult;
    } const cases[] = {
        {"120, the torso reserved", 120.0f, true, 90.0f, 0.0f, false},
        {"120, the torso free", 120.0f, false, 70.0f, 50.0f, true},
        {"160, the torso free", 160.0f, false, 90.0f, 50.0f, false},
        {"-120 (right), the torso free", -120.0f, false, -70.0f, -50.0f, true},
        // The torso's first step and the head's second share the turn.
        {"30, the torso free", 30.0f, false, 15.0f, 15.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The body's heading of 0.4 is not zero so that a world heading mistaken for a joint angle
        // would show: the expected head and torso angles are measured from the body and leave the
        // 0.4 out.
        CPed* ped = Civilian(CVector(0.0f, 0.0f, 1.0f), 0.4f);
        CPedAimJoints& joints = ped->m_aimJoints;
        if (c.torsoReserved)
            joints.jointFlags |= CPedAimJoints::kTorsoReserved;
        // A world heading, left unwrapped on purpose of the sum: 160 degrees aside gives 0.4 +
        // 2.79 = 3.19, already past pi, and TurnHead has to find the short way from it.
        const float heading = 0.4f + c.aside * kDegree;
        bool result = true;
        int trueWhileTorsoTurns = 0;
        for (int frame = 0; frame < 30; frame++) {
            Frame(ped);
            // Kept so that the frames in which the torso really moved can be told from those in
            // which only the head did; the answer is counted for the former alone.
            const float torsoBefore = joints.torsoAngles[0];
            result = joints.TurnHead(heading, 0.0f);
            if (joints.torsoAngles[0] != torsoBefore && result)
                trueWhileTorsoTurns++;
        }
        EXPECT_NEAR(joints.headAngles[0], c.head * kDegree, 1e-4f);
        EXPECT_NEAR(joints.torsoAngles[0], c.torso * kDegree, 1e-4f);
        EXPECT_EQ(result, c.settledResult);
        if (!c.torsoReserved && c.torso != 0.0f) {
            EXPECT_GE(trueWhileTorsoTurns, 1) << "the turn reports true while the torso still turns";
        }
        // The head frame faces where the head and the torso took it, or as far as they go.
        Frame(ped);
        // Frame has just posed the bones from the clips again, so the settled angles are applied
        // once more before the world matrices are read.
        joints.TurnHead(heading, 0.0f);
        float turn, tilt;
        HeadFaces(ped, turn, tilt);
        // With the body's 0.4 taken off, what is left is the sum of both joints, for example 70 +
        // 50 = 120 degrees; for the target at 160 it is 140, as far as they go.
        EXPECT_NEAR(WrapAngleRadians(turn - 0.4f), (c.head + c.torso) * kDegree, 2e-3f);
        EXPECT_NEAR(tilt, 0.0f, 2e-3f);
        // The body-part position is the frame's world position (the kit's cached matrix agrees).
        const kit::V3d kitHead = kit::FrameGetWorldMatrix(ped->m_apBodyParts[PED_BODY_HEAD]->frame)->pos;
        const CVector head = joints.GetComponentPosition(PED_BODY_HEAD);
        EXPECT_NEAR(head.x, kitHead.x, 1e-4f);
        EXPECT_NEAR(head.y, kitHead.y, 1e-4f);
        EXPECT_NEAR(head.z, kitHead.z, 1e-4f);
    }
}

TEST_F(PedLookAndAimTest, AHeldLookOutlivesItsTurnAnUnheldOneEndsWhenTheHeadCanTurnNoFurther)
{
    for (const bool hold : {false, true}) {
        SCOPED_TRACE(hold ? "held" : "not held");
        CPed* ped = Civilian(CVector(0.0f, 0.0f, 1.0f));
        ped->m_aimJoints.jointFlags |= CPedAimJoints::kTorsoReserved;  // as from a vehicle's seat
        // 120 degrees lies beyond the 90 the head can turn alone, so this look never arrives and
        // only the hold decides whether it goes on.
        ped->SetLookAtHeading(120.0f * kDegree, hold);
        // Set on both sides of the call, so that the torso stays out of the turn whether or not
        // starting a look touches the flag.
        ped->m_aimJoints.jointFlags |= CPedAimJoints::kTorsoReserved;
        int lookedFor = 0;
        // Ends after 30 frames or as soon as the look is over. The count includes the update that
        // ended it, because it is raised after the body has run.
        for (int frame = 0; frame < 30 && ped->TestPedFlag(PEDFLAG_A4); frame++, lookedFor++) {
            Frame(ped);
            ped->UpdateLook();
        }
        EXPECT_NEAR(ped->m_aimJoints.headAngles[0], 90.0f * kDegree, 1e-4f);
        if (hold) {
            EXPECT_EQ(lookedFor, 30);
            EXPECT_TRUE(ped->TestPedFlag(PEDFLAG_A4));
        } else {
            // Nine steps of 10 degrees to 90, the last (or the one after it) clamped.
            EXPECT_TRUE(lookedFor == 9 || lookedFor == 10) << lookedFor;
            EXPECT_FALSE(ped->TestPedFlag(PEDFLAG_A4));
            EXPECT_TRUE(ped->TestPedFlag(PEDFLAG_A6)) << "the head returns";
        }
        // A held look ends at its timer.
        if (hold) {
            // The gaze is held until 500 ms after kNow, so one millisecond past that a single
            // update must end it, even though the look was started as a held one.
            ped->HoldGazeFor(500);
            CTimer::timeInMilliseconds = kNow + 501;
            ped->UpdateLook();
            EXPECT_FALSE(ped->TestPedFlag(PEDFLAG_A4));
            CTimer::timeInMilliseconds = kNow;
        }
    }
}

TEST_F(PedLookAndAimTest, AfterALookEndsAPedTakesNoNewTargetFor4000MsAndThePlayerFor2000)
{
    struct Case
    {
        bool player;
        // The last millisecond at which a new look is refused and the first at which it is taken:
        // the pause includes its own end, so 4000 is still too early and 4001 is not.
        uint32_t refusedAt, acceptedAt;
    } const cases[] = {{false, 4000, 4001}, {true, 2000, 2001}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.player ? "the player" : "a civilian");
        // The case before left the clock past its pause; both the look and the pause of this one
        // have to count from kNow.
        CTimer::timeInMilliseconds = kNow;
        CPed* ped = c.player ? static_cast<CPed*>(Player()) : Civilian();
        CPed* other = Civilian(CVector(0.0f, 3.0f, 1.0f));
        ped->SetLookAtEntity(other, false);
        ASSERT_TRUE(ped->TestPedFlag(PEDFLAG_A4));
        // Starts the pause that the rest of the case measures, and sets the head on its way back.
        ped->ClearLookAt();
        EXPECT_FALSE(ped->TestPedFlag(PEDFLAG_A4));
        EXPECT_TRUE(ped->TestPedFlag(PEDFLAG_A6));
        CTimer::timeInMilliseconds = kNow + c.refusedAt;
        ped->SetLookAtHeading(1.0f, false);
        EXPECT_FALSE(ped->TestPedFlag(PEDFLAG_A4)) << "refused at " << c.refusedAt;
        CTimer::timeInMilliseconds = kNow + c.acceptedAt;
        ped->SetLookAtHeading(1.0f, false);
        EXPECT_TRUE(ped->TestPedFlag(PEDFLAG_A4)) << "taken at " << c.acceptedAt;
        // A look at a heading stores the heading itself and drops the entity, so the ped looked at
        // earlier is not followed again.
        EXPECT_EQ(ped->m_fLookHeading, 1.0f);
        EXPECT_EQ(ped->m_pLookEntity, nullptr);
        gPlayers[FocusPlayerIndex].Clear();
    }
    CTimer::timeInMilliseconds = kNow;
}

TEST_F(PedLookAndAimTest, TheHeadReturnsToItsClipsPoseAndThenFollowsTheClipsAgain)
{
    CPed* ped = Civilian(CVector(0.0f, 0.0f, 1.0f));
    ped->m_aimJoints.jointFlags |= CPedAimJoints::kTorsoReserved;
    CClumpBone* head = ped->m_apBodyParts[PED_BODY_HEAD];
    ped->SetLookAtHeading(60.0f * kDegree, true);
    ped->m_aimJoints.jointFlags |= CPedAimJoints::kTorsoReserved;
    // At 10 degrees a frame the 60 are reached in six frames; the other four let the look settle
    // and show that it is held.
    for (int frame = 0; frame < 10; frame++) {
        Frame(ped);
        ped->UpdateLook();
    }
    EXPECT_TRUE(head->flags & CClumpBone::kNoRotation) << "the joint owns the head while it looks";
    ped->ClearLookAt();
    int frames = 0;
    // The limit of 20 keeps a return that never finishes from hanging the test; the flag checked
    // after the loop then reports it.
    for (; frames < 20 && ped->TestPedFlag(PEDFLAG_A6); frames++) {
        Frame(ped);
        ped->UpdateLookReturn();
    }
    EXPECT_FALSE(ped->TestPedFlag(PEDFLAG_A6));
    // With the flag gone the clips turn the head bone again; left set, the head would stay stiff
    // after the look.
    EXPECT_FALSE(head->flags & CClumpBone::kNoRotation);
    // One frame to hand the head back, then steps of 10 degrees over 60 (the last within a step).
    EXPECT_TRUE(frames == 6 || frames == 7) << frames;
    float turn, tilt;
    // The frame's own matrix this time, not the world one, because the joint's angles are relative
    // to the parent frame. They must end at the pose the clip gives, which need not be zero.
    GetFrameTurnAndTilt(*kit::FrameGetMatrix(head->frame), turn, tilt);
    EXPECT_NEAR(ped->m_aimJoints.headAngles[0], turn, 1e-4f);
}

TEST_F(PedLookAndAimTest, AnAimWhoseEntityIsDeletedEndsWithoutTurningTowardsTheLooksMark)
{
    CPed* ped = Civilian(CVector(0.0f, 0.0f, 1.0f));
    // Target and bystander stand 45 degrees to the right and to the left, so a torso that turned
    // to the wrong one would move the opposite way.
    CPed* target = Civilian(CVector(3.0f, 3.0f, 1.0f));
    CPed* bystander = Civilian(CVector(-3.0f, 3.0f, 1.0f));
    ped->SetLookAtEntity(bystander, false);
    ped->SetAimEntity(target);
    Frame(ped);
    ped->UpdateAim();
    EXPECT_EQ(ped->m_pLookEntity, target) << "it looks at what it aims at";
    // While an entity is looked at, this field holds a mark instead of a heading. An aim that lost
    // its entity and read the mark as an angle would swing the torso, which the checks below would
    // catch.
    EXPECT_EQ(ped->m_fLookHeading, CPed::kLookingAtEntity);
    const float torso[2] = {ped->m_aimJoints.torsoAngles[0], ped->m_aimJoints.torsoAngles[1]};
    // The aim must have begun to turn the torso, or finding the same angles after the deletion
    // would prove nothing.
    EXPECT_NE(torso[0], 0.0f);

    // Taken off the fixture's list first, so that the list keeps no pointer to a deleted ped.
    mMade.erase(std::find(mMade.begin(), mMade.end(), target));
    delete target;
    // Asserted, not just expected: were the pointer still set, the next update would follow it
    // into freed memory.
    ASSERT_EQ(ped->m_pSeekEntity, nullptr);
    Frame(ped);
    ped->UpdateAim();
    EXPECT_FALSE(ped->TestPedFlag(PEDFLAG_A7));
    EXPECT_TRUE(ped->TestPedFlag(PEDFLAG_B0)) << "the torso returns";
    EXPECT_EQ(ped->m_aimJoints.torsoAngles[0], torso[0]);
    EXPECT_EQ(ped->m_aimJoints.torsoAngles[1], torso[1]);

    // The look at it ends the same way.
    Frame(ped);
    ped->UpdateLook();
    EXPECT_FALSE(ped->TestPedFlag(PEDFLAG_A4));
}

TEST_F(PedLookAndAimTest, TheArmsAimWithAWeaponThatAimsWithThemAndTheTorsoWithout)
{
    struct Case
    {
        const char* what;
        bool arms;
        float aside;  // degrees
        float upperArm, torso;
    } const cases[] = {
        // The arm aims 15 degrees right of the torso: together they turn 45 right for 30.
        {"arms, 30 right", true, -30.0f, -35.0f, -10.0f},
        {"no arms, 30 right", false, -30.0f, 0.0f, -30.0f},
        {"no arms, 80 left", false, 80.0f, 0.0f, 50.0f},
    };
    CWeaponInfo::Initialise();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Set before SetAimHeading, since the choice between arms and torso is made in that call,
        // as the check right after it shows.
        CWeaponInfo::GetWeaponInfo(WEAPONTYPE_UNARMED)->flags = c.arms ? CWeaponInfo::kFlagLoopSetsPedFlag : 0;
        CPed* ped = Civilian(CVector(0.0f, 0.0f, 1.0f));
        ped->SetAimHeading(c.aside * kDegree);
        EXPECT_EQ((ped->m_aimJoints.jointFlags & CPedAimJoints::kArmsAim) != 0, c.arms);
        for (int frame = 0; frame < 12; frame++) {
            Frame(ped);
            ped->UpdateAim();
        }
        // The aim claims the torso with the same flag that keeps a head turn from using it, so a
        // look and an aim do not pull at it together.
        EXPECT_TRUE(ped->m_aimJoints.jointFlags & CPedAimJoints::kTorsoReserved);
        EXPECT_NEAR(ped->m_aimJoints.upperArmAngles[0], c.upperArm * kDegree, 1e-4f);
        EXPECT_NEAR(ped->m_aimJoints.torsoAngles[0], c.torso * kDegree, 1e-4f);
        // 30 degrees are within reach either way; at 80 the torso stops at 50 and the aim counts
        // as not reached.
        EXPECT_EQ(ped->TestPedFlag(PEDFLAG_B1), std::fabs(c.aside) <= 50.0f) << "the aim reached";
        // The arms are released at once, while the torso needs a few updates to come back to
        // exactly 0.
        ped->ClearAim();
        EXPECT_FALSE(ped->m_aimJoints.jointFlags & CPedAimJoints::kArmsAim);
        for (int frame = 0; frame < 5 && ped->TestPedFlag(PEDFLAG_B0); frame++) {
            Frame(ped);
            ped->UpdateAimReturn();
        }
        EXPECT_FALSE(ped->TestPedFlag(PEDFLAG_B0));
        EXPECT_EQ(ped->m_aimJoints.torsoAngles[0], 0.0f);
    }
    CWeaponInfo::Shutdown();
}

TEST_F(PedLookAndAimTest, AClumpWithoutTheJointsFramesLeavesThemAloneAndAnswersThePedsPosition)
{
    CPed* ped = Civilian(CVector(4.0f, 5.0f, 1.0f));
    // Stands for a model that lacks these frames: a missing part is a null entry, and each joint
    // call has to look before it uses one.
    for (int32_t part : {PED_BODY_MID, PED_BODY_HEAD, PED_BODY_UPPER_ARM_R})
        ped->m_apBodyParts[part] = nullptr;
    CPedAimJoints& joints = ped->m_aimJoints;
    EXPECT_FALSE(joints.TurnHead(1.0f, 0.0f));
    EXPECT_EQ(joints.headAngles[0], 0.0f);
    EXPECT_FALSE(joints.ReturnHead());
    // With the arms set to aim, TurnTorso has the upper arm to deal with as well as the torso, so
    // both missing parts are met in one call.
    joints.jointFlags |= CPedAimJoints::kArmsAim;
    EXPECT_FALSE(joints.TurnTorso(1.0f, 0.0f));
    EXPECT_EQ(joints.upperArmAngles[0], 0.0f);
    const CVector head = joints.GetComponentPosition(PED_BODY_HEAD);
    EXPECT_EQ(head.x, 4.0f);
    EXPECT_EQ(head.y, 5.0f);
    EXPECT_EQ(head.z, 1.0f);
}

TEST_F(PedLookAndAimTest, ALookAboutToEndMayEndInTheGestureWithAOneHandedWeaponOnly)
{
    struct Case
    {
        const char* what;
        int32_t weapon;
        bool armed;      // the gesture flag I0
        uint32_t endsIn;  // ms until the look's timer
        bool odd;        // the random number drawn
        // Whether the gesture plays, and whether I0 is still set afterwards. One update near the
        // end of the look uses the flag up even if the draw or the weapon rules the gesture out;
        // at 999 ms it is too early and the flag stays, at 998 it is spent.
        bool gesture, armedAfter;
    } const cases[] = {
        {"unarmed, odd", WEAPONTYPE_UNARMED, true, 500, true, true, false},
        {"unarmed, even", WEAPONTYPE_UNARMED, true, 500, false, false, false},
        {"a pistol, odd", WEAPONTYPE_COLT45, true, 998, true, true, false},
        {"a shotgun, odd", WEAPONTYPE_SHOTGUN, true, 500, true, false, false},
        {"a rocket launcher, odd", WEAPONTYPE_ROCKETLAUNCHER, true, 500, true, false, false},
        {"not armed", WEAPONTYPE_UNARMED, false, 500, true, false, false},
        {"the look ends later", WEAPONTYPE_UNARMED, true, 999, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CPed* ped = Civilian(CVector(0.0f, 0.0f, 1.0f));
        CPed* other = Civilian(CVector(0.5f, 4.0f, 1.0f));
        if (c.weapon != WEAPONTYPE_UNARMED) {
            ped->GiveWeapon(c.weapon, 10);
            ped->SetCurrentWeapon(c.weapon);
        }
        ped->SetLookAtEntity(other, true);
        ped->HoldGazeFor(c.endsIn);
        ped->SetPedFlag(PEDFLAG_I0, c.armed);
        // Tries seeds until the first number drawn is odd or even as the row wants, then seeds
        // again so that UpdateLook draws that same number. Any draw slipped in between would shift
        // the sequence and break the row.
        for (uint32_t seed = 1;; seed++) {
            SeedRandomNumber(seed);
            if (((GetRandomNumber() & 1) != 0) == c.odd) {
                SeedRandomNumber(seed);
                break;
            }
        }
        Frame(ped);
        ped->UpdateLook();
        CClipInstance* gesture = Clip(ped, CLIP_FUCKU);
        EXPECT_EQ(gesture != nullptr, c.gesture);
        if (gesture) {
            // Nobody else ends the gesture: it fades by itself when finished, and is deleted once
            // faded.
            EXPECT_TRUE(gesture->flags & CClipInstance::kBlendOutWhenFinished);
            EXPECT_TRUE(gesture->flags & CClipInstance::kDeleteWhenBlendedOut);
            EXPECT_EQ(gesture->callback, &CPed::OnWeaponClipEvent);
            EXPECT_EQ(gesture->callbackData, ped);
        }
        EXPECT_EQ(ped->TestPedFlag(PEDFLAG_I0), c.armedAfter);
        EXPECT_TRUE(ped->TestPedFlag(PEDFLAG_A4)) << "the look goes on until its timer";
    }
}

}  // namespace
