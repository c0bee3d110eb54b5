// The frame's interpolation of a clump's skeleton from the clips playing on it.
#include <cmath>

#include "anim/Clip.h"
#include "anim/ClipStore.h"
#include "anim/ClipWalk.h"
#include "anim/ClumpClipData.h"
#include "anim/ClumpClips.h"
#include "core/Quaternion.h"
#include "core/Vector.h"
#include "platform/kit/Clump.h"
#include "platform/kit/Frame.h"

namespace {

// The instances whose poses one frame blends, newest first; older ones still blend and advance.
constexpr int32_t kMaxFrameInstances = 11;

struct FrameClips
{
    CClipInstance* listed[kMaxFrameInstances];
    int32_t count = 0;
    bool nonMovementPresent = false;
};

// The instance's state for bone b when it has one with a track.
CClipBoneState* StateWithTrack(CClipInstance* instance, int32_t b)
{
    if (!instance || b >= instance->boneCount)
        return nullptr;
    CClipBoneState* state = &instance->boneStates[b];
    return state->track ? state : nullptr;
}

// The weight the partial clips take of bone b, which the others share the rest of.
float PartialWeight(const FrameClips& clips, int32_t b)
{
    if (!clips.nonMovementPresent)
        return 0.0f;
    float weight = 0.0f;
    for (int32_t i = 0; i < clips.count; i++) {
        CClipInstance* instance = clips.listed[i];
        if (instance && instance->IsPartial() && StateWithTrack(instance, b))
            weight += instance->blendAmount;
    }
    return weight;
}

void Add(CQuaternion& sum, const CQuaternion& q)
{
    sum.x += q.x;
    sum.y += q.y;
    sum.z += q.z;
    sum.w += q.w;
}

// The rotation rows of the bone's matrix from the summed rotation, as from the sum normalised (no
// rotation at all when the sum is zero). Scaling by 2 / |q|^2 in place of dividing q by |q| first
// gives the same rows without a square root, in every bone of every clump each frame.
void SetRotation(kit::Matrix& matrix, const CQuaternion& q)
{
    const float lengthSquared = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
    if (lengthSquared == 0.0f) {
        matrix.right = {1.0f, 0.0f, 0.0f};
        matrix.up = {0.0f, 1.0f, 0.0f};
        matrix.at = {0.0f, 0.0f, 1.0f};
        return;
    }
    const float s = 2.0f / lengthSquared;
    const float xx = q.x * q.x * s, yy = q.y * q.y * s, zz = q.z * q.z * s;
    const float xy = q.x * q.y * s, xz = q.x * q.z * s, yz = q.y * q.z * s;
    const float wx = q.w * q.x * s, wy = q.w * q.y * s, wz = q.w * q.z * s;
    // The rows of CQuaternion::GetMatrix: right, forward (the kit's up) and up (the kit's at).
    matrix.right = {1.0f - yy - zz, xy + wz, xz - wy};
    matrix.up = {xy - wz, 1.0f - xx - zz, yz + wx};
    matrix.at = {xz + wy, yz - wx, 1.0f - xx - yy};
}

void InterpolateBone(const FrameClips& clips, int32_t b, CClumpBone& bone)
{
    const float factor = 1.0f - PartialWeight(clips, b);
    CQuaternion rotation(0.0f, 0.0f, 0.0f, 0.0f);
    CVector translation;
    for (int32_t i = 0; i < clips.count; i++) {
        CClipBoneState* state = StateWithTrack(clips.listed[i], b);
        if (!state)
            continue;
        CVector t;
        CQuaternion q;
        state->Interpolate(factor, t, q);
        Add(rotation, q);
        if (state->track->HasTranslation())
            translation += t;
    }
    kit::Matrix& matrix = *kit::FrameGetMatrix(bone.frame);
    if (!(bone.flags & CClumpBone::kNoRotation))
        SetRotation(matrix, rotation);
    if (!(bone.flags & CClumpBone::kNoTranslation)) {
        const CVector position = translation + bone.restOffset;
        matrix.pos = {position.x, position.y, position.z};
    }
    kit::MatrixUpdate(&matrix);
}

// The part of a root-motion instance's root translation that is taken out of the pose: y, x too
// for sideways root motion, or all three axes for a bone that extracts them all.
CVector Extracted(const CVector& t, const CClipInstance* instance, bool allAxes)
{
    if (allAxes)
        return t;
    const bool sideways = (instance->flags & CClipInstance::kSidewaysRootMotion) != 0;
    return CVector(sideways ? t.x : 0.0f, t.y, 0.0f);
}

// The root bone's own height: its rest height while the root stands high, fading out of it as
// the root goes from 0.4 to 0.8 below its parent (a ped going down to the ground).
float RootHeight(float z, float restZ)
{
    if (z >= -0.4f)
        return z + restZ;
    if (z >= -0.8f)
        return z + restZ * (2.5f * z + 2.0f);
    return z;
}

void InterpolateRoot(const FrameClips& clips, int32_t b, CClumpBone& bone, CVector& displacement)
{
    const bool allAxes = (bone.flags & CClumpBone::kExtractAllAxes) != 0;
    const float factor = 1.0f - PartialWeight(clips, b);

    // Where the extracted root stood before this frame's step.
    CVector previous;
    for (int32_t i = 0; i < clips.count; i++) {
        CClipInstance* instance = clips.listed[i];
        CClipBoneState* state = StateWithTrack(instance, b);
        if (state && (instance->flags & CClipInstance::kRootMotion) && state->track->HasTranslation())
            previous += Extracted(state->GetCurrentTranslation(factor), instance, allAxes);
    }

    CQuaternion rotation(0.0f, 0.0f, 0.0f, 0.0f);
    CVector total;
    CVector extracted;
    CVector endSum;
    for (int32_t i = 0; i < clips.count; i++) {
        CClipInstance* instance = clips.listed[i];
        CClipBoneState* state = StateWithTrack(instance, b);
        if (!state)
            continue;
        CVector t;
        CQuaternion q;
        const bool wrapped = state->Interpolate(factor, t, q);
        Add(rotation, q);
        if (!state->track->HasTranslation())
            continue;
        total += t;
        if (instance->flags & CClipInstance::kRootMotion) {
            extracted += Extracted(t, instance, allAxes);
            // Across the clip's end the root jumped back to its start: the way from the last
            // key's place counts as moved.
            if (wrapped)
                endSum += Extracted(state->GetEndTranslation(factor), instance, allAxes);
        }
    }

    kit::Matrix& matrix = *kit::FrameGetMatrix(bone.frame);
    if (!(bone.flags & CClumpBone::kNoRotation))
        SetRotation(matrix, rotation);
    if (!(bone.flags & CClumpBone::kNoTranslation)) {
        displacement = extracted - previous + endSum;
        CVector position = total - extracted;
        if (allAxes) {
            position += bone.restOffset;
        } else {
            displacement.z = 0.0f;
            position.x += bone.restOffset.x;
            position.y += bone.restOffset.y;
            position.z = RootHeight(total.z, bone.restOffset.z);
        }
        matrix.pos = {position.x, position.y, position.z};
    }
    kit::MatrixUpdate(&matrix);
}

}  // namespace

void InterpolateClumpBones(kit::Clump* clump, float step)
{
    CClumpClipData* data = GetClumpClipData(clump);
    if (!data)
        return;

    // 1. Blend amounts move; the newest instances still there make the frame's list.
    FrameClips clips;
    CClipWalk walk;
    walk.listed = clips.listed;
    walk.next = data->first.next;
    while (walk.next) {
        CClipInstance* instance = static_cast<CClipInstance*>(walk.next);
        walk.next = instance->next;
        if (!instance->AdvanceBlend(step))
            continue;
        if (walk.listedCount < kMaxFrameInstances) {
            CClipStore::UseClip(instance->clip);
            clips.listed[walk.listedCount++] = instance;
        }
    }
    clips.count = walk.listedCount;

    // The shared movement rate: every movement clip goes round in the same time.
    float lengthSum = 0.0f;
    float blendSum = 0.0f;
    for (int32_t i = 0; i < clips.count; i++) {
        const CClipInstance* instance = clips.listed[i];
        if (!instance)
            continue;
        if (instance->flags & CClipInstance::kMovement) {
            lengthSum += instance->clip->length / instance->speed * instance->blendAmount;
            blendSum += instance->blendAmount;
        } else {
            clips.nonMovementPresent = true;
        }
    }

    // 2. Every bone from the listed instances. The frames lie apart in memory: the next bone's
    // matrix is asked for while this one is worked out.
    for (int32_t b = 0; b < data->boneCount; b++) {
        CClumpBone& bone = data->bones[b];
        if (b + 1 < data->boneCount)
            __builtin_prefetch(kit::FrameGetMatrix(data->bones[b + 1].frame), 1);
        if ((bone.flags & CClumpBone::kRoot) && data->rootDisplacement)
            InterpolateRoot(clips, b, bone, *data->rootDisplacement);
        else
            InterpolateBone(clips, b, bone);
    }

    // 3. Every instance's time moves on. A finish handler may start clips (they join at the
    // front, after this walk) or delete them (the walk steps over them).
    const float rate = lengthSum != 0.0f ? blendSum / lengthSum : 1.0f;
    walk.listedCount = 0;
    walk.next = data->first.next;
    while (walk.next) {
        CClipInstance* instance = static_cast<CClipInstance*>(walk.next);
        walk.next = instance->next;
        instance->AdvanceTime(step, rate);
    }

    // 4. The frames' world matrices follow.
    if (kit::Frame* frame = kit::ClumpGetFrame(clump))
        kit::FrameUpdateObjects(frame);
}
