/*
 * Plays clips on a clump's bones: an instance holds the clip's time and blend, and one state per
 * bone holds that bone's place among its track's keys. Init or CopyFrom sets up the states,
 * AdvanceTime works out timeStep, and Interpolate then spends that step on each bone and returns a
 * weighted translation and rotation. AdvanceBlend moves the weight and may delete the instance.
 * Because handlers and deletions can happen while a list of instances is being walked, live walks
 * are chained from a shared pointer and the destructor corrects them.
 */
#include "anim/ClipInstance.h"

#include <cmath>
#include <new>

#include "anim/Clip.h"
#include "anim/ClipWalk.h"
#include "anim/ClumpClipData.h"
#include "anim/ClumpClips.h"
#include "anim/KeptBlocks.h"
#include "core/NameIndex.h"
#include "core/Quaternion.h"
#include "core/Vector.h"

namespace {

// Take and Give must be passed the same alignment for a block of bone states, so both use this
// constant.
constexpr std::align_val_t kStateAlignment{64};
constexpr float kHalfPi = 1.57079632679f;

// An f of 0 gives from and an f of 1 gives to; f is not clamped, so a value outside that range
// extrapolates.
CVector Lerp(const CVector& from, const CVector& to, float f)
{
    return CVector(from.x + f * (to.x - from.x), from.y + f * (to.y - from.y), from.z + f * (to.z - from.z));
}

CVector Scaled(const CVector& v, float s)
{
    return CVector(v.x * s, v.y * s, v.z * s);
}

}  // namespace

// ---- walks --------------------------------------------------------------------------------------

CClipWalk* CClipWalk::sInnermost = nullptr;

// Walks form a stack through sInnermost, so they must be destroyed in the reverse order of their
// making, as local variables are. Destroying an outer one first would drop the inner ones from the
// chain.
CClipWalk::CClipWalk() : mOuter(sInnermost)
{
    sInnermost = this;
}

CClipWalk::~CClipWalk()
{
    sInnermost = mOuter;
}

// Goes through every live walk, not just the innermost, since a handler called inside one walk can
// delete an instance that an outer walk is about to visit. It must run while instance->next is
// still valid, as a walk standing before the instance is moved on to that one.
void CClipWalk::Forget(const CClipInstance* instance)
{
    for (CClipWalk* walk = sInnermost; walk; walk = walk->mOuter) {
        if (walk->next == instance)
            walk->next = instance->next;
        if (walk->watched == instance)
            walk->watched = nullptr;
        for (int32_t i = 0; i < walk->listedCount; i++) {
            // The entry is cleared and not removed, so the places of the others and listedCount
            // hold while the walk goes through them; whoever reads the list has to skip nulls.
            if (walk->listed[i] == instance)
                walk->listed[i] = nullptr;
        }
    }
}

// ---- bone states --------------------------------------------------------------------------------

float CClipBoneState::Weight(float weightFactor) const
{
    // A partial clip keeps its full blend amount, while others are scaled by the factor: with a
    // blendAmount of 0.5 and a factor of 0.4, a partial clip weighs 0.5 and another 0.2.
    return owner->IsPartial() ? owner->blendAmount : owner->blendAmount * weightFactor;
}

// Returns true when the track wrapped to its start during this step. Each call on a playing
// instance uses up timeStep again, so it must be called once per AdvanceTime or the bone runs
// ahead of the clip. The results are already multiplied by the weight, so the rotation is not of
// unit length unless the weight is 1.
bool CClipBoneState::Interpolate(float weightFactor, CVector& translation, CQuaternion& rotation)
{
    // The keys are advanced before the weight is looked at, so a bone of a clip with no weight
    // still keeps time and is at the right key when the clip blends in.
    bool wrapped = false;
    if (owner->IsPlaying()) {
        timeToKey -= owner->timeStep;
        if (timeToKey <= 0.0f)
            wrapped = StepKeys();
    }
    translation = CVector();
    rotation = CQuaternion(0.0f, 0.0f, 0.0f, 0.0f);
    const float weight = Weight(weightFactor);
    if (weight <= 0.0f || !track || keyIndex < 0 || keyIndex >= track->keyCount)
        return wrapped;

    const CClipKey& current = track->keys[keyIndex];
    const CClipKey& previous = track->keys[previousKeyIndex >= 0 ? previousKeyIndex : keyIndex];
    // A key's time is the span from the key before it and timeToKey is what is left of that span.
    // With a span of 0.5 and 0.3 left, f is 0.4. A key with no span would divide by zero, so it
    // takes f as 0.
    const float f = current.time == 0.0f ? 0.0f : (current.time - timeToKey) / current.time;
    if (track->HasTranslation())
        translation = Scaled(Lerp(previous.translation, current.translation, f), weight);
    if (track->HasRotation()) {
        CQuaternion q;
        q.Slerp(previous.rotation, current.rotation, theta, invSinTheta, f);
        rotation = CQuaternion(q.x * weight, q.y * weight, q.z * weight, q.w * weight);
    }
    return wrapped;
}

bool CClipBoneState::StepKeys()
{
    if (!track || track->keyCount < 2)
        return false;
    const int32_t last = track->keyCount - 1;
    const bool looping = (owner->flags & CClipInstance::kLooping) != 0;
    bool wrapped = false;
    float timeAtWrap = 0.0f;
    previousKeyIndex = keyIndex;
    while (timeToKey <= 0.0f) {
        keyIndex++;
        if (keyIndex > last) {
            // A looping track whose keys gave no time over a whole round would wrap for ever:
            // it stops on its last key like a track that does not loop.
            if (!looping || (wrapped && !(timeToKey > timeAtWrap))) {
                keyIndex = last;
                // No time left makes f 1 in Interpolate, so the bone holds the last key's pose
                // exactly.
                timeToKey = 0.0f;
                wrapped = false;
                break;
            }
            keyIndex = 0;
            wrapped = true;
            timeAtWrap = timeToKey;
        }
        timeToKey += track->keys[keyIndex].time;
    }
    // Right after a wrap to key 0 the key before it is the last one, so the bone blends from the
    // end of the loop to its start.
    previousKeyIndex = keyIndex - 1 >= 0 ? keyIndex - 1 : last;
    PrepareSlerp();
    return wrapped;
}

// theta and invSinTheta belong to one pair of keys and are kept between frames, so this has to run
// after every change of keyIndex or previousKeyIndex; otherwise Slerp would use the angle of the
// old pair.
void CClipBoneState::PrepareSlerp()
{
    if (!track || !track->HasRotation() || keyIndex < 0 || keyIndex >= track->keyCount || previousKeyIndex < 0 ||
        previousKeyIndex >= track->keyCount)
        return;
    const CQuaternion& a = track->keys[previousKeyIndex].rotation;
    const CQuaternion& b = track->keys[keyIndex].rotation;
    float cosine = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    // Rounding can carry the dot product of two unit rotations past 1 either way.
    if (cosine > 1.0f)
        cosine = 1.0f;
    else if (cosine < -1.0f)
        cosine = -1.0f;
    // This is the arc cosine written with atan2: a cosine of 0.5 gives 1.5708 - 0.5236 = 1.0472.
    // The clamp above keeps the square root's argument from going negative.
    theta = kHalfPi - std::atan2(cosine, std::sqrt(1.0f - cosine * cosine));
    // Equal rotations have an angle of zero, whose sine cannot be divided by.
    invSinTheta = theta == 0.0f ? 0.0f : 1.0f / std::sin(theta);
}

// Finds the key span that holds t by taking off one span after another. With key times 0, 0.5 and
// 0.5, a t of 0.7 passes key 1, leaves 0.2 inside key 2 and sets timeToKey to 0.3. Returns false
// when there are no keys or when t lies past the end and the state was put on its last key.
bool CClipBoneState::SeekToTime(float t)
{
    if (!track || track->keyCount == 0)
        return false;
    const int32_t last = track->keyCount - 1;
    previousKeyIndex = keyIndex = 0;
    // A track with one key keeps both indices at 0, so interpolating between them gives that key
    // whatever the time.
    if (track->keyCount > 1) {
        const bool looping = (owner->flags & CClipInstance::kLooping) != 0;
        bool wrapped = false;
        float timeAtWrap = 0.0f;
        keyIndex = 1;
        while (t > track->keys[keyIndex].time) {
            previousKeyIndex = keyIndex;
            t -= track->keys[keyIndex].time;
            keyIndex++;
            if (keyIndex > last) {
                // Past the end (or round and round a track that makes no time): the state stands
                // on its last key.
                if (!looping || (wrapped && !(t < timeAtWrap))) {
                    keyIndex = last;
                    previousKeyIndex = last - 1;
                    timeToKey = 0.0f;
                    PrepareSlerp();
                    return false;
                }
                wrapped = true;
                timeAtWrap = t;
                // After a wrap the search restarts at key 0 with what is left of t. With the same
                // times, a t of 1.2 arrives here as 0.2, passes key 0 and stops in key 1 with 0.3
                // to go.
                previousKeyIndex = keyIndex = 0;
            }
        }
    }
    timeToKey = track->keys[keyIndex].time - t;
    PrepareSlerp();
    return true;
}

// Gives the translation at the present place without moving the keys, unlike Interpolate, so it
// can be called any number of times in a frame.
CVector CClipBoneState::GetCurrentTranslation(float weightFactor) const
{
    const float weight = Weight(weightFactor);
    if (weight <= 0.0f || !track || !track->HasTranslation() || keyIndex < 0 || keyIndex >= track->keyCount)
        return CVector();
    const CClipKey& current = track->keys[keyIndex];
    const CClipKey& previous = track->keys[previousKeyIndex >= 0 ? previousKeyIndex : keyIndex];
    const float f = current.time == 0.0f ? 0.0f : (current.time - timeToKey) / current.time;
    return Scaled(Lerp(previous.translation, current.translation, f), weight);
}

CVector CClipBoneState::GetEndTranslation(float weightFactor) const
{
    const float weight = Weight(weightFactor);
    if (weight <= 0.0f || !track || !track->HasTranslation() || track->keyCount == 0)
        return CVector();
    return Scaled(track->keys[track->keyCount - 1].translation, weight);
}

// ---- instances ----------------------------------------------------------------------------------

void* CClipInstance::operator new(std::size_t size)
{
    if (void* block = CKeptBlocks::Take(size, std::align_val_t(alignof(CClipInstance))))
        return block;
    // The plain form of new must not return null, so a failed Take becomes an exception; the
    // nothrow form below hands the null back, and no constructor is then run.
    throw std::bad_alloc();
}

void* CClipInstance::operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return CKeptBlocks::Take(size, std::align_val_t(alignof(CClipInstance)));
}

void CClipInstance::operator delete(void* block, std::size_t size) noexcept
{
    CKeptBlocks::Give(block, size, std::align_val_t(alignof(CClipInstance)));
}

CClipInstance::~CClipInstance()
{
    // Walks are corrected first, because Forget reads this instance's next pointer, which is
    // cleared below.
    CClipWalk::Forget(this);
    if (previous)
        previous->next = next;
    if (next)
        next->previous = previous;
    next = nullptr;
    previous = nullptr;
    FreeBoneStates();
}

// Any earlier states are freed first, so pointers to them are dead after this call even if it
// fails. On failure the instance is left with no states and a boneCount of 0.
bool CClipInstance::AllocateBoneStates(int32_t count)
{
    FreeBoneStates();
    if (count <= 0)
        return true;
    void* memory = CKeptBlocks::Take(sizeof(CClipBoneState) * size_t(count), kStateAlignment);
    if (!memory)
        return false;
    boneStates = static_cast<CClipBoneState*>(memory);
    for (int32_t i = 0; i < count; i++)
        new (&boneStates[i]) CClipBoneState();
    boneCount = count;
    return true;
}

void CClipInstance::FreeBoneStates()
{
    // The size is worked out from boneCount and must equal the one given to Take, so boneCount may
    // change only together with boneStates.
    CKeptBlocks::Give(boneStates, sizeof(CClipBoneState) * size_t(boneCount), kStateAlignment);
    boneStates = nullptr;
    boneCount = 0;
}

// Ties each bone's state to the track that bears the bone's name; the states point into
// clip->tracks, so those tracks must outlive the instance. Returns false only when the states
// cannot be allocated: a null clip, or a clump without clip data, still succeeds but plays
// nothing.
bool CClipInstance::Init(kit::Clump* clump, CClip* clipToPlay, const CNameIndex* bonesByName)
{
    clip = clipToPlay;
    CClumpClipData* data = GetClumpClipData(clump);
    if (!AllocateBoneStates(data ? data->boneCount : 0))
        return false;
    for (int32_t i = 0; i < boneCount; i++)
        boneStates[i].owner = this;
    if (!clip || !data)
        return true;
    for (int32_t t = 0; t < clip->trackCount; t++) {
        const CBoneTrack& boneTrack = clip->tracks[t];
        // A track without keys is not tied to its bone, so it cannot replace one with keys tied
        // earlier under the same name.
        if (boneTrack.keyCount == 0)
            continue;
        if (bonesByName) {
            const int32_t place = bonesByName->Find(boneTrack.name);
            if (place >= 0 && place < boneCount)
                boneStates[place].track = &boneTrack;
        } else if (CClumpBone* bone = GetClumpBoneByName(clump, boneTrack.name)) {
            boneStates[bone - data->bones].track = &boneTrack;
        }
    }
    return true;
}

// Copies the clip, flags, id and the place of each bone, but not the time, speed, blend, callback
// or list links. The source must be another instance, since this one's states are freed before the
// copying.
bool CClipInstance::CopyFrom(const CClipInstance& from)
{
    clip = from.clip;
    flags = from.flags;
    animId = from.animId;
    if (!AllocateBoneStates(from.boneCount))
        return false;
    for (int32_t i = 0; i < boneCount; i++) {
        boneStates[i] = from.boneStates[i];
        // The copied state still names the source as its owner, and it takes its weight, step and
        // looping flag from there.
        boneStates[i].owner = this;
    }
    return true;
}

void CClipInstance::StartAt(float time)
{
    flags |= kPlaying;
    SetClipTime(this, time);
}

// Matches the fraction played and not the time itself: if the other is at 0.5 of 2.0, a clip of
// length 1.2 is set to 0.3. A clip of no length counts as being at its start.
void CClipInstance::SyncWith(const CClipInstance& other)
{
    if (!clip || !other.clip)
        return;
    const float fraction = other.clip->length == 0.0f ? 0.0f : other.currentTime / other.clip->length;
    SetClipTime(this, fraction * clip->length);
}

void CClipInstance::AdvanceTime(float step, float movementRate)
{
    if (!IsPlaying() || !clip)
        return;
    // For a movement clip the rate counts clip lengths, so clips of different lengths given the
    // same movementRate stay at the same fraction; a rate of 0.5 on a clip of length 2 moves 1.0
    // per unit of step.
    const float rate = (flags & kMovement) ? movementRate * clip->length : speed;
    timeStep = rate * step;
    currentTime += timeStep;
    if (currentTime < clip->length)
        return;
    if (flags & kLooping) {
        // The overshoot is kept so that the loop does not lose time: 0.95 plus 0.1 on a length of
        // 1 goes on from 0.05.
        currentTime -= clip->length;
        return;
    }
    currentTime = clip->length;
    flags &= ~kPlaying;
    if (flags & kBlendOutWhenFinished) {
        flags |= kDeleteWhenBlendedOut;
        // At this rate a full blend is gone after 0.25 units of step, and AdvanceBlend then
        // deletes the instance.
        blendDelta = -4.0f;
    }
    if (callbackType == kFinishCallback) {
        // Cleared before the call so that the handler runs once and may set a new callback.
        // Nothing of the instance is touched after the call, so the handler may also delete it.
        callbackType = kNoCallback;
        if (callback)
            callback(this, callbackData);
    }
}

// Returns false when the instance no longer exists, and the caller must not use it after that.
bool CClipInstance::AdvanceBlend(float step)
{
    blendAmount += blendDelta * step;
    // The delta must be negative as well, so that an instance starting at zero to blend in, or
    // resting at zero, is not taken for one that has faded out.
    if (blendAmount <= 0.0f && blendDelta < 0.0f) {
        blendAmount = 0.0f;
        blendDelta = 0.0f;
        if (flags & kDeleteWhenBlendedOut) {
            // A finish callback still waiting here means the clip faded out before its end, so its
            // handler is told now, or it would never be called.
            if ((callbackType == kFinishCallback || callbackType == kDeleteCallback) && callback) {
                // The handler may delete this instance itself (with the clump's other clips).
                CClipWalk watch;
                watch.watched = this;
                callback(this, callbackData);
                if (!watch.watched)
                    return false;
            }
            delete this;
            return false;
        }
    } else if (blendAmount > 1.0f) {
        // Blending in stops at full weight: 0.9 with a delta of 4 and a step of 0.05 comes to 1.1,
        // and is set to 1 with the delta cleared. A negative delta is left to go on lowering the
        // weight.
        blendAmount = 1.0f;
        if (blendDelta > 0.0f)
            blendDelta = 0.0f;
    }
    return true;
}
