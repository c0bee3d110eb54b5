/*
 * Checks how clips start, blend, advance, end and pose the bones of a clump. A test makes a
 * skeleton, has MakeGroup turn clip specs into group 0 of the store, starts instances by group and
 * id, then steps InterpolateClumpBones and reads back instance fields or bone matrices. Templates
 * must be in place before a clip starts. The store is shared static state, so tests that build
 * group 0 more than once call CClipStore::Init again in between. The usual step of 0.125 s is
 * exact in binary floating point, which lets many end times and weights be compared without slack.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "anim/ClipFixture.h"
#include "anim/ClumpClips.h"
#include "platform/kit/Kit.h"

namespace {

using test::ClipFixture;
using test::ClipPackFixture;
using test::ClipTrackFixture;
using test::Key;
using test::Track;

constexpr uint32_t kLooping = CClipInstance::kLooping;
constexpr uint32_t kMovement = CClipInstance::kMovement;
constexpr uint32_t kRootMotion = CClipInstance::kRootMotion;
constexpr uint32_t kPartial = CClipInstance::kPartial;
constexpr uint32_t kBlendOut = CClipInstance::kBlendOutWhenFinished;

// A rotation about z by `degrees`, as the file stores it (conjugated: the game turns it back).
std::array<float, 4> TurnZ(float degrees)
{
    // A quaternion holds half the angle, hence 360 and not 180: 90 degrees gives 0.785398 radians.
    // The minus on z in the result is the conjugation.
    const float half = degrees * 3.14159265f / 360.0f;
    return {0.0f, 0.0f, -std::sin(half), std::cos(half)};
}

// A track on `bone` turning from 0 to `degrees` about z over `length` seconds.
ClipTrackFixture Turn(const std::string& bone, float degrees, float length)
{
    return Track(bone, "KR00", {Key(0.0f), Key(length, TurnZ(degrees))});
}

// A track on `bone` that keeps its place `t` for `length` seconds.
ClipTrackFixture Hold(const std::string& bone, float length, std::array<float, 3> t)
{
    // Both keys carry the same place and no rotation, so interpolating between them yields `t` at
    // whatever time the clip stands.
    return Track(bone, "KRT0", {Key(0.0f, {0.0f, 0.0f, 0.0f, 1.0f}, t), Key(length, {0.0f, 0.0f, 0.0f, 1.0f}, t)});
}

// A clip to be written to the bank, with the flags its template is to have; MakeGroup adds the
// flags once the group is built.
struct ClipSpec
{
    ClipFixture clip;
    uint32_t flags;
};

class ClipPlayback : public test::ClipTest
{
protected:
    // Reads the clips as the bank "test" and makes group 0 of the store of them, clip j with id j,
    // bound to `skeleton`.
    void MakeGroup(const std::vector<ClipSpec>& specs, kit::Clump* skeleton)
    {
        ClipPackFixture pack{"test", {}, {}};
        for (const ClipSpec& spec : specs)
            pack.clips.push_back(spec.clip);
        Load(test::WriteClipPackFile(pack));
        CClipStore::groups = new CClipGroup[CClipStore::kNumClipGroups];
        // These pointers reach into the strings held by pack.clips, so they are gathered after the
        // last push_back, which could move the strings, and `pack` has to outlive BuildFromBank.
        std::vector<const char*> names;
        for (const ClipFixture& clip : pack.clips)
            names.push_back(clip.name.c_str());
        CClipStore::groups[0].BuildFromBank("test", skeleton, names.data(), int32_t(names.size()));
        // Flags are added to those the template already has, and this has to happen before
        // StartClip for an instance to begin with them.
        for (size_t j = 0; j < specs.size(); j++)
            CClipStore::GetGroupTemplate(0, int32_t(j))->flags |= specs[j].flags;
    }

    static const kit::Matrix& BoneMatrix(kit::Clump* clump, int32_t bone)
    {
        // This is the frame's own matrix and not a copy: a reference kept by a test shows the new
        // pose after each later InterpolateClumpBones.
        return *kit::FrameGetMatrix(GetClumpClipData(clump)->bones[bone].frame);
    }

    static int InstanceCount(kit::Clump* clump)
    {
        int count = 0;
        for (CClipInstance* i = GetFirstClipInstance(clump); i; i = GetNextClipInstance(i))
            count++;
        return count;
    }
};

// Places in the clump's bone table; the same numbers index an instance's boneStates. The hips come
// first, as the root bone.
constexpr int32_t kHips = 0;
constexpr int32_t kLeg = 1;
constexpr int32_t kArm = 2;

// A handler for clip ends and deletions alike; `data` must point to an int that lives until the
// last call.
void Count(CClipInstance*, void* data)
{
    ++*static_cast<int*>(data);
}

}  // namespace

TEST_F(ClipPlayback, BlendingIntoAClumpPlayingNothingStartsAtFullWeightAtOnce)
{
    kit::Clump* clump = Skeleton();
    MakeGroup({{ClipFixture{"idle", {Turn("arm", 10.0f, 1.0f)}, {}}, kLooping}}, clump);
    // The rate of 4.0 has no effect here: with no other clip to fade from, a weight climbing from
    // 0 would have nothing to blend with.
    CClipInstance* idle = BlendInClip(clump, 0, 0, 4.0f);
    ASSERT_NE(idle, nullptr);
    EXPECT_EQ(idle->blendAmount, 1.0f);
    EXPECT_EQ(idle->blendDelta, 0.0f);
    EXPECT_TRUE(idle->IsPlaying());
    EXPECT_EQ(GetFirstClipInstance(clump), idle);
    EXPECT_EQ(idle->clip->packed, 0);

    // Nothing starts without clip data, or from a template that is not there.
    kit::Clump* bare = kit::ClumpCreate();
    EXPECT_EQ(StartClip(bare, 0, 0), nullptr);
    EXPECT_EQ(BlendInClip(bare, 0, 0, 4.0f), nullptr);
    EXPECT_EQ(GetFirstClipInstance(bare), nullptr);
    kit::ClumpDestroy(bare);
    // Group 0 holds one template, with id 0, so id 1 is not there; on the next line it is group 3
    // that was never built. Neither failed call adds an instance.
    EXPECT_EQ(StartClip(clump, 0, 1), nullptr);
    EXPECT_EQ(BlendInClip(clump, 3, 0, 4.0f), nullptr);
    EXPECT_EQ(InstanceCount(clump), 1);
}

TEST_F(ClipPlayback, BlendingInAClipThatPlaysRaisesItAndFadesTheOthersOfItsKind)
{
    kit::Clump* clump = Skeleton();
    MakeGroup({{ClipFixture{"idle", {Turn("arm", 10.0f, 1.0f)}, {}}, kLooping},
               {ClipFixture{"walk", {Turn("leg", 10.0f, 1.0f)}, {}}, kLooping | kMovement},
               {ClipFixture{"punch", {Turn("arm", 30.0f, 0.5f)}, {}}, kPartial | kBlendOut},
               {ClipFixture{"wave", {Turn("arm", 60.0f, 0.5f)}, {}}, kPartial}},
              clump);
    CClipInstance* idle = StartClip(clump, 0, 0);
    CClipInstance* walk = StartClip(clump, 0, 1);
    CClipInstance* punch = StartClip(clump, 0, 2);
    // Uneven weights make the rates below tell: a clip blended in rises by (1 - weight) * rate a
    // second, and the others of its kind fall by weight * rate.
    idle->SetBlendLevels(0.25f, 0.0f);
    walk->SetBlendLevels(0.5f, 0.0f);
    punch->SetBlendLevels(0.7f, 0.0f);

    EXPECT_EQ(BlendInClip(clump, 0, 0, 8.0f), idle);
    // (1 - 0.25) * 8 = 6, while walk at 0.5 gets -0.5 * 8 = -4. Both then need 1/8 second, so they
    // arrive together at 1 and 0.
    EXPECT_FLOAT_EQ(idle->blendDelta, 6.0f);
    EXPECT_FALSE(idle->flags & CClipInstance::kDeleteWhenBlendedOut);
    EXPECT_FLOAT_EQ(walk->blendDelta, -4.0f);
    EXPECT_TRUE(walk->flags & CClipInstance::kDeleteWhenBlendedOut);
    EXPECT_EQ(punch->blendDelta, 0.0f);  // a partial clip is of another kind
    EXPECT_FALSE(punch->flags & CClipInstance::kDeleteWhenBlendedOut);
    EXPECT_EQ(InstanceCount(clump), 3);

    // A partial clip fades the partial ones, each only ever faster.
    punch->blendDelta = -10.0f;
    // Unlike a clip blended into an empty clump, this one starts at weight 0 and rises at (1 - 0)
    // * 8, even though the clips it joins include non-partial ones.
    CClipInstance* wave = BlendInClip(clump, 0, 3, 8.0f);
    ASSERT_NE(wave, nullptr);
    EXPECT_EQ(GetFirstClipInstance(clump), wave);
    EXPECT_EQ(wave->blendAmount, 0.0f);
    EXPECT_EQ(wave->blendDelta, 8.0f);
    // The fade asked for would be -0.7 * 8 = -5.6, slower than the -10 already set, so the faster
    // one stays. With -1 set instead, as below, -5.6 replaces it.
    EXPECT_EQ(punch->blendDelta, -10.0f);
    EXPECT_TRUE(punch->flags & CClipInstance::kDeleteWhenBlendedOut);
    EXPECT_FLOAT_EQ(walk->blendDelta, -4.0f);
    punch->blendDelta = -1.0f;
    BlendInClip(clump, 0, 3, 8.0f);
    EXPECT_FLOAT_EQ(punch->blendDelta, -5.6f);

    // A finished clip blended in again starts over; one of its kind at no weight fades at once.
    punch->flags &= ~CClipInstance::kPlaying;
    punch->currentTime = punch->clip->length;
    EXPECT_EQ(BlendInClip(clump, 0, 2, 2.0f), punch);
    EXPECT_TRUE(punch->IsPlaying());
    EXPECT_EQ(punch->currentTime, 0.0f);
    // No frame has run, so wave still has weight 0 and weight * rate would be 0, a fade that never
    // moves. It gets -1 instead. The non-partial idle keeps its own delta.
    EXPECT_EQ(wave->blendDelta, -1.0f);
    EXPECT_EQ(idle->blendDelta, 6.0f);
}

// Traces one clip of 0.5 s from start to deletion: four frames to play, then two to fade.
TEST_F(ClipPlayback, AFinishedClipThatBlendsOutFadesAtFourASecondAndGoesItsHandlerRunningOnce)
{
    kit::Clump* clump = Skeleton();
    MakeGroup({{ClipFixture{"fall", {Turn("leg", 90.0f, 0.5f)}, {}}, kBlendOut}}, clump);
    CClipInstance* fall = StartClip(clump, 0, 0);
    int finished = 0;
    int deleted = 0;
    SetClipEndHandler(fall, Count, &finished);
    // Four steps of 0.125 reach the length of 0.5 exactly, so the clip finishes in the fourth
    // frame. That frame sets the fade but does not yet apply it.
    for (int frame = 1; frame <= 4; frame++)
        InterpolateClumpBones(clump, 0.125f);
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(fall->IsPlaying());
    EXPECT_EQ(fall->currentTime, 0.5f);
    EXPECT_EQ(fall->blendDelta, -4.0f);
    EXPECT_TRUE(fall->flags & CClipInstance::kDeleteWhenBlendedOut);
    SetClipDeleteHandler(fall, Count, &deleted);

    InterpolateClumpBones(clump, 0.125f);
    ASSERT_EQ(GetFirstClipInstance(clump), fall);
    // 1 - 4 * 0.125 = 0.5 after the first fading frame; the second brings the weight to 0 and
    // deletes the instance.
    EXPECT_FLOAT_EQ(fall->blendAmount, 0.5f);
    InterpolateClumpBones(clump, 0.125f);
    // `fall` points to a deleted instance from here on, so the checks look at the list and the
    // counters instead.
    EXPECT_EQ(GetFirstClipInstance(clump), nullptr);
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(deleted, 1);
}

// Clips with the movement flag advance by a common phase, so feet stay in step while a jog blends
// into a run of another length.
TEST_F(ClipPlayback, MovementClipsShareOnePeriod)
{
    kit::Clump* clump = Skeleton();
    MakeGroup({{ClipFixture{"jog", {Turn("leg", 20.0f, 1.0f)}, {}}, kLooping | kMovement},
               {ClipFixture{"run", {Turn("leg", 40.0f, 2.0f)}, {}}, kLooping | kMovement}},
              clump);
    CClipInstance* jog = StartClip(clump, 0, 0);
    CClipInstance* run = StartClip(clump, 0, 1);
    // The shared period is the mean of the lengths by weight: 0.5 * 1.0 + 0.5 * 2.0 = 1.5 seconds.
    jog->SetBlendLevels(0.5f, 0.0f);
    run->SetBlendLevels(0.5f, 0.0f);
    for (int frame = 1; frame <= 12; frame++) {
        InterpolateClumpBones(clump, 0.125f);
        EXPECT_NEAR(jog->currentTime / 1.0f, run->currentTime / 2.0f, 1e-5f) << frame;
        // The step is scaled by length / period: jog moves 0.125 * 1.0 / 1.5 = 0.0833 a frame, run
        // twice that, and both gain the same share of their length.
        EXPECT_NEAR(jog->timeStep, 0.125f / 1.5f, 1e-6f);
    }
    // 1.5 seconds: each has gone round once.
    EXPECT_NEAR(std::remainder(jog->currentTime, 1.0f), 0.0f, 1e-4f);
    EXPECT_NEAR(std::remainder(run->currentTime, 2.0f), 0.0f, 1e-4f);

    // A movement clip started later takes up the phase of the one playing.
    CClipInstance* second = StartClip(clump, 0, 1);
    EXPECT_NEAR(second->currentTime / 2.0f, jog->currentTime / 1.0f, 1e-5f);
}

TEST_F(ClipPlayback, RootMotionIsHandedToTheOwnerAcrossTheWrapWhileTheBoneKeepsTheRest)
{
    // The root walks 1.0 forward a second, swaying 0.1 to the side and bobbing 0.05 at mid-step.
    const ClipFixture walk{"walk",
                           {Track("hips", "KRT0",
                                  {Key(0.0f), Key(0.5f, {0.0f, 0.0f, 0.0f, 1.0f}, {0.1f, 0.5f, 0.05f}),
                                   Key(1.0f, {0.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 1.0f, 0.0f})})},
                           {}};
    // One way of splitting the root's movement between the owner and the bone. Forward (y) goes to
    // the owner in all three cases; sideways (x) does so with the instance flag or the bone flag,
    // height (z) with the bone flag.
    struct Case
    {
        uint32_t flags;
        uint8_t boneFlags;
        bool sidewaysExtracted, heightExtracted;
    } cases[] = {
        {kLooping | kMovement | kRootMotion, 0, false, false},
        {kLooping | kMovement | kRootMotion | CClipInstance::kSidewaysRootMotion, 0, true, false},
        {kLooping | kMovement | kRootMotion, CClumpBone::kExtractAllAxes, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags | c.boneFlags);
        CClipStore::Init();
        kit::Clump* clump = Skeleton({0.0f, 0.0f, 1.0f});
        // Odd starting values show that the displacement is overwritten in each frame and not
        // added to; the first frame has to put 0 there.
        CVector displacement(9.0f, 9.0f, 9.0f);
        // The clump keeps the address of this local, so frames for this clump must be run within
        // this turn of the loop.
        GetClumpClipData(clump)->rootDisplacement = &displacement;
        GetClumpClipData(clump)->bones[kHips].flags |= c.boneFlags;
        MakeGroup({{walk, c.flags}}, clump);
        StartClip(clump, 0, 0);

        // Straight lines between the keys: sway climbs to 0.1 at 0.5 s and falls back, so at 0.25
        // and at 0.75 it is 0.05. Bob does the same up to 0.05.
        auto sway = [](float t) { return t <= 0.5f ? 0.2f * t : 0.2f * (1.0f - t); };
        auto bob = [](float t) { return t <= 0.5f ? 0.1f * t : 0.1f * (1.0f - t); };
        // Twenty steps cover 2.5 seconds and so pass the wrap twice.
        for (int frame = 1; frame <= 20; frame++) {
            InterpolateClumpBones(clump, 0.125f);
            // The bones stand where the clip stood at the start of the frame's step.
            const float time = std::fmod(0.125f * float(frame - 1), 1.0f);
            // In frame 9 the clip stands at 0 after 0.875. Forward must still read 0.125 and not
            // -0.875, while sway(0) - sway(0.875) gives -0.025 sideways. Frame 1 has no earlier
            // place to measure from.
            const float before = frame == 1 ? 0.0f : std::fmod(0.125f * float(frame - 2), 1.0f);
            EXPECT_NEAR(displacement.y, frame == 1 ? 0.0f : 0.125f, 1e-5f) << frame;
            EXPECT_NEAR(displacement.x, c.sidewaysExtracted ? sway(time) - sway(before) : 0.0f, 1e-5f) << frame;
            EXPECT_NEAR(displacement.z, c.heightExtracted ? bob(time) - bob(before) : 0.0f, 1e-5f) << frame;
            const kit::V3d& at = BoneMatrix(clump, kHips).pos;
            EXPECT_NEAR(at.y, 0.0f, 1e-5f) << frame;
            EXPECT_NEAR(at.x, c.sidewaysExtracted ? 0.0f : sway(time), 1e-5f) << frame;
            // Height that is not extracted lands on top of the rest height of 1.0, so the bone
            // peaks at 1.05 in mid-step; extracted, it stays at 1.0.
            EXPECT_NEAR(at.z, c.heightExtracted ? 1.0f : 1.0f + bob(time), 1e-5f) << frame;
        }
        DeleteAllClips(clump);
    }
}

// When the owner takes displacements, the share of the rest height added to the root falls from
// all at z = -0.4 to none at z = -0.8, in a straight line.
TEST_F(ClipPlayback, TheRootTakesItsRestHeightFadingOutBetween04And08BelowIt)
{
    const struct
    {
        float z;
        float expected;
    } cases[] = {{0.0f, 1.0f}, {-0.4f, 0.6f}, {-0.6f, -0.1f}, {-0.7f, -0.45f}, {-0.8f, -0.8f}, {-1.0f, -1.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.z);
        CClipStore::Init();
        kit::Clump* clump = Skeleton({0.0f, 0.0f, 1.0f});
        CVector displacement;
        MakeGroup({{ClipFixture{"crouch", {Hold("hips", 1.0f, {0.0f, 0.0f, c.z}), Hold("leg", 1.0f, {0.0f, 0.0f, c.z})}, {}},
                    kLooping}},
                  clump);
        StartClip(clump, 0, 0);
        // Without a displacement for the owner the root is a bone like any other.
        InterpolateClumpBones(clump, 0.125f);
        EXPECT_NEAR(BoneMatrix(clump, kHips).pos.z, c.z + 1.0f, 1e-5f);
        GetClumpClipData(clump)->rootDisplacement = &displacement;
        InterpolateClumpBones(clump, 0.125f);
        EXPECT_NEAR(BoneMatrix(clump, kHips).pos.z, c.expected, 1e-5f);
        // The fade touches the root alone: the leg adds its whole rest offset even at z = -1.0,
        // ending at -1.5.
        EXPECT_NEAR(BoneMatrix(clump, kLeg).pos.z, c.z - 0.5f, 1e-5f);  // the leg rests 0.5 below
        DeleteAllClips(clump);
    }
}

TEST_F(ClipPlayback, BonesTakeTheWeightedSlerpOfTheirKeysWithPartialClipsOnTop)
{
    kit::Clump* clump = Skeleton();
    MakeGroup({{ClipFixture{"swing", {Turn("arm", 90.0f, 1.0f), Track("leg", "KRT0", {Key(0.0f), Key(1.0f, {0.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 2.0f, 0.0f})})}, {}},
                kLooping},
               {ClipFixture{"still", {Turn("arm", 0.0f, 1.0f), Turn("leg", 0.0f, 1.0f)}, {}}, kLooping},
               {ClipFixture{"raise", {Track("arm", "KR00", {Key(0.0f, TurnZ(60.0f)), Key(1.0f, TurnZ(60.0f))})}, {}},
                kPartial}},
              clump);
    CClipInstance* swing = StartClip(clump, 0, 0);
    // 2.5 less two rounds of 1.0 leaves 0.5, where the arm has turned 45 degrees, the 0.785398
    // radians checked below.
    SetClipTime(swing, 2.5f);  // looping: half way
    EXPECT_FLOAT_EQ(swing->currentTime, 0.5f);
    // A step of 0 makes the pose without moving the clip on, so the times set by hand stay put.
    InterpolateClumpBones(clump, 0.0f);
    const kit::Matrix& arm = BoneMatrix(clump, kArm);
    EXPECT_NEAR(arm.right.x, std::cos(0.785398f), 1e-5f);
    EXPECT_NEAR(arm.right.y, std::sin(0.785398f), 1e-5f);
    const kit::Matrix& leg = BoneMatrix(clump, kLeg);
    EXPECT_NEAR(leg.pos.y, 1.0f, 1e-5f);   // half of 2.0, plus the rest place's 0
    EXPECT_NEAR(leg.pos.x, 0.1f, 1e-5f);   // the rest place
    EXPECT_NEAR(leg.pos.z, -0.5f, 1e-5f);

    // Two clips at half weight each: half of the way between their rotations.
    CClipInstance* still = StartClip(clump, 0, 1);
    swing->SetBlendLevels(0.5f, 0.0f);
    still->SetBlendLevels(0.5f, 0.0f);
    // Time in a looping clip wraps, so this stops just short of the end: swing has the arm at
    // almost 90 degrees, still at 0, and half of each gives 45.
    SetClipTime(swing, 1.0f - 1e-6f);
    InterpolateClumpBones(clump, 0.0f);
    EXPECT_NEAR(std::atan2(arm.right.y, arm.right.x), 0.785398f, 1e-3f);

    // A partial clip at 0.75 leaves the others a quarter of the bones it moves, all of the rest.
    swing->SetBlendLevels(0.0f, 0.0f);
    still->SetBlendLevels(1.0f, 0.0f);
    CClipInstance* raise = StartClip(clump, 0, 2);
    raise->SetBlendLevels(0.75f, 0.0f);
    InterpolateClumpBones(clump, 0.0f);
    const float s = std::sin(0.523599f), c = std::cos(0.523599f);  // the half-angle of 60 degrees
    // The partial clip and the rest are added as weighted quaternions, the rest being no rotation
    // with w = 1. Here z = 0.375 and w = 0.8995, about 45.3 degrees, where a slerp would give 45;
    // the tolerance of 1e-4 tells the two apart.
    const float z = 0.75f * s, w = 0.75f * c + 0.25f;
    const float expected = 2.0f * std::atan2(z, w);
    EXPECT_NEAR(std::atan2(arm.right.y, arm.right.x), expected, 1e-4f);
    // Raise has no track for the leg, so still keeps its whole weight there and the leg is not
    // scaled down to a quarter.
    EXPECT_NEAR(leg.right.x, 1.0f, 1e-6f);
}

TEST_F(ClipPlayback, ATrackShorterThanItsClipStandsOnItsLastKeyPastItsEnd)
{
    kit::Clump* clump = Skeleton();
    // The hips track makes the clip 1.0 long while the arm track ends at 0.5. With no flags the
    // clip stops at its end and stays on the clump, so `reach` can be read after the loop.
    MakeGroup({{ClipFixture{"reach", {Turn("hips", 10.0f, 1.0f), Turn("arm", 90.0f, 0.5f)}, {}}, 0}}, clump);
    CClipInstance* reach = StartClip(clump, 0, 0);
    SetClipTime(reach, 0.75f);
    const CClipBoneState& arm = reach->boneStates[kArm];
    // At 0.75 no arm key lies ahead, so the state rests on the last key, 1, with no time left to
    // it. It does not go round to key 0.
    EXPECT_EQ(arm.keyIndex, 1);
    EXPECT_EQ(arm.previousKeyIndex, 0);
    EXPECT_EQ(arm.timeToKey, 0.0f);
    // 0.75 + 4 * 0.125 passes the length of 1.0, so the clip ends within these frames, with the
    // arm held at 90 degrees.
    for (int frame = 0; frame < 4; frame++)
        InterpolateClumpBones(clump, 0.125f);
    EXPECT_NEAR(BoneMatrix(clump, kArm).right.y, 1.0f, 1e-5f);
    EXPECT_FALSE(reach->IsPlaying());
}

// Going round by taking off a length of 0 makes no progress, and neither does stepping through
// keys that share one time; these tests finish because both searches stop.
TEST_F(ClipPlayback, ClipsAndTracksOfNoLengthEndInsteadOfLoopingForEver)
{
    kit::Clump* clump = Skeleton();
    MakeGroup({{ClipFixture{"flat", {Track("arm", "KR00", {Key(0.0f), Key(0.0f, TurnZ(30.0f))})}, {}}, kLooping},
               {ClipFixture{"mixed", {Turn("hips", 10.0f, 1.0f), Track("leg", "KR00", {Key(0.0f), Key(0.0f), Key(0.0f)})}, {}},
                kLooping}},
              clump);
    CClipInstance* flat = StartClip(clump, 0, 0);
    EXPECT_EQ(flat->clip->length, 0.0f);
    SetClipTime(flat, 3.0f);
    // With no length to wrap by, the time is kept as given even though the clip is looping.
    EXPECT_EQ(flat->currentTime, 3.0f);
    CClipInstance* mixed = StartClip(clump, 0, 1);
    for (int frame = 0; frame < 5; frame++)
        InterpolateClumpBones(clump, 0.125f);
    SetClipTime(mixed, 0.5f);
    // All three leg keys are at 0, so the search passes over them and comes to rest on the last,
    // index 2.
    EXPECT_EQ(mixed->boneStates[kLeg].keyIndex, 2);
    EXPECT_EQ(mixed->boneStates[kLeg].timeToKey, 0.0f);
    InterpolateClumpBones(clump, 0.125f);
    EXPECT_EQ(InstanceCount(clump), 2);
}

TEST_F(ClipPlayback, AboveElevenInstancesTheElevenNewestMakeThePoseAndTheRestStillMove)
{
    kit::Clump* clump = Skeleton();
    MakeGroup({{ClipFixture{"tilt", {Track("arm", "KR00", {Key(0.0f, TurnZ(90.0f)), Key(1.0f, TurnZ(90.0f))})}, {}}, 0},
               {ClipFixture{"still", {Turn("arm", 0.0f, 1.0f)}, {}}, kLooping}},
              clump);
    CClipInstance* oldest = StartClip(clump, 0, 0);
    // Turned 90 degrees at full weight, this clip would visibly tilt the arm if it were in the
    // pose; the falling weight shows that it is still updated.
    oldest->SetBlendLevels(1.0f, -0.5f);
    for (int i = 0; i < 11; i++)
        StartClip(clump, 0, 1);
    ASSERT_EQ(InstanceCount(clump), 12);
    InterpolateClumpBones(clump, 0.125f);
    // An exact match is possible because the eleven clips in the pose all leave the arm unturned.
    EXPECT_EQ(BoneMatrix(clump, kArm).right.x, 1.0f);
    EXPECT_EQ(BoneMatrix(clump, kArm).right.y, 0.0f);
    // 1.0 - 0.5 * 0.125 = 0.9375: weight moves on even for an instance left out of the pose.
    EXPECT_FLOAT_EQ(oldest->blendAmount, 0.9375f);

    // Once one of the newer goes, the oldest is in the pose again.
    DeleteClipsWithFlags(clump, 0);
    oldest = StartClip(clump, 0, 0);
    InterpolateClumpBones(clump, 0.125f);
    EXPECT_NEAR(BoneMatrix(clump, kArm).right.y, 1.0f, 1e-5f);
}

namespace {

// What the handlers below share through their `data` pointer: the clump to act on and a count of
// calls, which runs on through all the stages of the test.
struct HandlerScene
{
    kit::Clump* clump = nullptr;
    int calls = 0;
};

// Deletes the clip it is being run for along with the others, so the caller may not touch that
// instance after the handler returns.
void DeleteEverything(CClipInstance*, void* data)
{
    auto* scene = static_cast<HandlerScene*>(data);
    scene->calls++;
    DeleteAllClips(scene->clump);
}

// Starts id 1 of group 0, so a test using it must have put a second template in the group.
void StartAnother(CClipInstance*, void* data)
{
    auto* scene = static_cast<HandlerScene*>(data);
    scene->calls++;
    StartClip(scene->clump, 0, 1);
}

}  // namespace

TEST_F(ClipPlayback, HandlersMayStartAndDeleteClipsOnTheirOwnClump)
{
    kit::Clump* clump = Skeleton();
    // At 0.1 s, stab is shorter than one step of 0.125, so it finishes in the first frame it is
    // moved.
    MakeGroup({{ClipFixture{"stab", {Turn("arm", 45.0f, 0.1f)}, {}}, 0},
               {ClipFixture{"idle", {Turn("arm", 10.0f, 1.0f), Turn("leg", 5.0f, 1.0f)}, {}}, kLooping}},
              clump);
    HandlerScene scene{clump, 0};

    // A finish handler of the newest clip deletes it and every older one the walk has yet to visit.
    StartClip(clump, 0, 1);
    StartClip(clump, 0, 1);
    SetClipEndHandler(StartClip(clump, 0, 0), DeleteEverything, &scene);
    InterpolateClumpBones(clump, 0.125f);
    EXPECT_EQ(scene.calls, 1);
    EXPECT_EQ(InstanceCount(clump), 0);

    // A finish handler of the oldest starts a clip: it joins at the front and moves next frame.
    SetClipEndHandler(StartClip(clump, 0, 0), StartAnother, &scene);
    StartClip(clump, 0, 1);
    InterpolateClumpBones(clump, 0.125f);
    EXPECT_EQ(scene.calls, 2);
    ASSERT_EQ(InstanceCount(clump), 3);
    EXPECT_EQ(GetFirstClipInstance(clump)->currentTime, 0.0f);
    DeleteAllClips(clump);

    // A delete handler, run as its clip blends out, deletes the clip listed before it and itself.
    StartClip(clump, 0, 1);
    CClipInstance* fading = StartClip(clump, 0, 1);
    StartClip(clump, 0, 1);  // the newest, listed first
    // 0.1 - 100 * 0.125 is far below 0, so the clip blends out within the next frame.
    fading->SetBlendLevels(0.1f, -100.0f);
    fading->flags |= CClipInstance::kDeleteWhenBlendedOut;
    SetClipDeleteHandler(fading, DeleteEverything, &scene);
    InterpolateClumpBones(clump, 0.125f);
    // One more call and no more: DeleteAllClips meets the clip whose delete handler is running,
    // yet the handler is not entered a second time.
    EXPECT_EQ(scene.calls, 3);
    EXPECT_EQ(InstanceCount(clump), 0);

    // One that blends another clip in as it goes: the new clip stays.
    fading = StartClip(clump, 0, 0);
    fading->SetBlendLevels(0.1f, -100.0f);
    fading->flags |= CClipInstance::kDeleteWhenBlendedOut;
    SetClipDeleteHandler(fading, StartAnother, &scene);
    InterpolateClumpBones(clump, 0.125f);
    EXPECT_EQ(scene.calls, 4);
    ASSERT_EQ(InstanceCount(clump), 1);
    // The id shows that the survivor is the newly started clip and not the one that faded.
    EXPECT_EQ(GetFirstClipInstance(clump)->animId, 1);
}

TEST_F(ClipPlayback, ClipsAreFoundByIdFlagsWeightAndPlace)
{
    kit::Clump* clump = Skeleton();
    MakeGroup({{ClipFixture{"a", {Turn("arm", 10.0f, 1.0f)}, {}}, kLooping},
               {ClipFixture{"b", {Turn("arm", 10.0f, 1.0f)}, {}}, kLooping | kMovement},
               {ClipFixture{"c", {Turn("arm", 10.0f, 1.0f)}, {}}, kPartial},
               {ClipFixture{"d", {Turn("arm", 10.0f, 1.0f)}, {}}, kPartial | kBlendOut}},
              clump);
    CClipInstance* a = StartClip(clump, 0, 0);
    CClipInstance* b = StartClip(clump, 0, 1);
    CClipInstance* c = StartClip(clump, 0, 2);
    CClipInstance* d = StartClip(clump, 0, 3);
    CClipInstance* a2 = StartClip(clump, 0, 0);
    // The list, newest first: a2, d, c, b, a.
    a->blendAmount = 0.3f;
    b->blendAmount = 0.6f;
    c->blendAmount = 0.2f;
    d->blendAmount = 0.9f;
    a2->blendAmount = 0.6f;

    // a and a2 share id 0; the search goes from the newest and returns the first it meets.
    EXPECT_EQ(FindClipAssociation(clump, 0), a2);
    EXPECT_EQ(FindClipAssociation(clump, 9), nullptr);
    EXPECT_EQ(FindClipWithFlags(clump, kPartial), d);
    EXPECT_EQ(FindNextClipWithFlags(d, kPartial), c);
    EXPECT_EQ(FindNextClipWithFlags(c, kPartial), nullptr);
    // One matching flag is enough: d blends out when finished but is no movement clip.
    EXPECT_EQ(FindClipWithFlags(clump, kMovement | kBlendOut), d);

    CClipInstance* second = nullptr;
    // The odd -1 proves that the weight is written; the last call of this test must likewise reset
    // both outputs when it finds no clip.
    float secondBlend = -1.0f;
    // a2 and b tie at 0.6: the later one does not win the tie.
    EXPECT_EQ(GetMainAndSecondClips(clump, &second, &secondBlend), a2);
    EXPECT_EQ(second, b);
    EXPECT_FLOAT_EQ(secondBlend, 0.6f);
    EXPECT_EQ(GetMainPartialClip(clump), d);

    // Places count through the whole list, partial or not, and a place held by the other kind
    // gives null. Place 1 is d, so asking for a non-partial clip there finds nothing and does not
    // move on to b.
    const struct
    {
        int n;
        CClipInstance* nonPartial;
        CClipInstance* partial;
    } places[] = {{0, a2, nullptr}, {1, nullptr, d}, {2, nullptr, c}, {3, b, nullptr}, {4, a, nullptr}, {5, nullptr, nullptr}, {-1, nullptr, nullptr}};
    for (const auto& p : places) {
        EXPECT_EQ(GetNthNonPartialClip(clump, p.n), p.nonPartial) << p.n;
        EXPECT_EQ(GetNthPartialClip(clump, p.n), p.partial) << p.n;
    }

    SetClipsBlendDelta(clump, kPartial, -2.0f);
    EXPECT_EQ(c->blendDelta, -2.0f);
    EXPECT_EQ(d->blendDelta, -2.0f);
    EXPECT_EQ(a->blendDelta, 0.0f);
    // A mask of 0 reaches all clips, including a, which the partial mask left alone.
    SetClipsBlendDelta(clump, 0, 1.0f);
    EXPECT_EQ(a->blendDelta, 1.0f);
    DeleteClipsWithFlags(clump, kPartial);
    EXPECT_EQ(InstanceCount(clump), 3);
    EXPECT_EQ(GetMainPartialClip(clump), nullptr);
    // A clip with no weight cannot be the main one, so with all three at 0 both results are null.
    a2->blendAmount = b->blendAmount = a->blendAmount = 0.0f;
    EXPECT_EQ(GetMainAndSecondClips(clump, &second, &secondBlend), nullptr);
    EXPECT_EQ(second, nullptr);
    EXPECT_EQ(secondBlend, 0.0f);
}

TEST_F(ClipPlayback, SkeletonsOfAnotherBoneCountNeverIndexPastEither)
{
    // Templates bound to a skeleton of five bones play on one of three, and the other way round.
    kit::Clump* big = Skeleton();
    // The frame is kept and not the bone, because setting up the clip data again builds a new bone
    // table.
    kit::Frame* hips = GetClumpClipData(big)->bones[kHips].frame;
    Frame("tail", hips);
    Frame("ear", hips);
    ASSERT_TRUE(InitClumpClipData(big));
    ASSERT_EQ(GetClumpClipData(big)->boneCount, 5);
    MakeGroup({{ClipFixture{"wag", {Turn("tail", 20.0f, 1.0f), Turn("arm", 20.0f, 1.0f)}, {}}, kLooping}}, big);

    kit::Clump* small = Skeleton();
    CClipInstance* onSmall = StartClip(small, 0, 0);
    // An instance takes its bone count from the template, here 5 on a clump of 3, so posing has to
    // stay within the smaller of the two.
    ASSERT_EQ(onSmall->boneCount, 5);
    for (int frame = 0; frame < 3; frame++)
        InterpolateClumpBones(small, 0.125f);
    EXPECT_GT(BoneMatrix(small, kArm).right.y, 0.0f);

    CClipStore::Shutdown();
    CClipStore::Init();
    kit::Clump* two = kit::ClumpCreate();
    kit::ClumpSetFrame(two, Frame("body", nullptr));
    // The clump's own frame, body, is no bone, which leaves hips and arm: two bone states for the
    // five bones of `big`.
    Frame("arm", Frame("hips", kit::ClumpGetFrame(two)));
    ASSERT_TRUE(InitClumpClipData(two));
    mClumps.push_back(two);
    MakeGroup({{ClipFixture{"wag", {Turn("arm", 20.0f, 1.0f)}, {}}, kLooping}}, two);
    CClipInstance* onBig = StartClip(big, 0, 0);
    ASSERT_EQ(onBig->boneCount, 2);
    for (int frame = 0; frame < 3; frame++)
        InterpolateClumpBones(big, 0.125f);
    DeleteAllClips(small);
}

TEST_F(ClipPlayback, KeysWhoseRotationsRoundPastOneGiveNoAngleBetweenThem)
{
    kit::Clump* clump = Skeleton();
    // The dot product of these keys is 1.0001 * 1.0001, about 1.0002; the arc cosine of a number
    // above 1 is NaN, which would spread into the bone's matrix.
    MakeGroup({{ClipFixture{"stiff", {Track("arm", "KR00", {Key(0.0f, {0.0f, 0.0f, 0.0f, 1.0001f}), Key(1.0f, {0.0f, 0.0f, 0.0f, 1.0001f})})}, {}},
                kLooping}},
              clump);
    CClipInstance* stiff = StartClip(clump, 0, 0);
    SetClipTime(stiff, 0.5f);
    // Angle and inverse sine are both set to 0, which avoids dividing by a sine of 0 for keys that
    // do not differ.
    EXPECT_EQ(stiff->boneStates[kArm].theta, 0.0f);
    EXPECT_EQ(stiff->boneStates[kArm].invSinTheta, 0.0f);
    InterpolateClumpBones(clump, 0.125f);
    const kit::Matrix& arm = BoneMatrix(clump, kArm);
    EXPECT_NEAR(arm.right.x, 1.0f, 1e-5f);
    EXPECT_FALSE(std::isnan(arm.up.y));
}
