/*
 * Starts, blends, finds and deletes the clip instances that hang in a doubly linked list from a
 * clump's clip data, newest first. The functions that start a clip all come down to
 * StartClipSyncedWith, which makes the instance, sets its time and links it at the front. Blending
 * in only sets rates here: the amounts themselves move later, in the per-frame interpolation,
 * which walks the same list. A clump without clip data reads as one with an empty list, so the
 * searches give null and the bulk changes do nothing.
 */
#include "anim/ClumpClips.h"

#include <cmath>

#include "anim/Clip.h"
#include "anim/ClipStore.h"
#include "anim/ClipWalk.h"
#include "anim/ClumpClipData.h"

namespace {

CClipInstance* First(const kit::Clump* clump)
{
    const CClumpClipData* data = GetClumpClipData(clump);
    return data ? static_cast<CClipInstance*>(data->first.next) : nullptr;
}

CClipInstance* Next(const CClipInstance* instance)
{
    return static_cast<CClipInstance*>(instance->next);
}

// Zero flags match every instance here, which is how DeleteAllClips works. FindClipWithFlags and
// FindNextClipWithFlags test the bits directly, so zero finds nothing there.
bool SharesFlags(const CClipInstance* instance, uint32_t flags)
{
    return flags == 0 || (instance->flags & flags) != 0;
}

// The head is a bare link inside the clip data, not an instance, so the front instance's previous
// points at it and is never null. The old front must be repointed before first.next is
// overwritten, or its address would be lost.
void LinkFirst(CClumpClipData* data, CClipInstance* instance)
{
    instance->next = data->first.next;
    instance->previous = &data->first;
    if (data->first.next)
        data->first.next->previous = instance;
    data->first.next = instance;
}

// The template behind a start: a bound template of the group, or null.
const CClipInstance* BoundTemplate(int32_t group, int32_t id)
{
    const CClipInstance* found = CClipStore::GetGroupTemplate(group, id);
    return found && found->clip ? found : nullptr;
}

}  // namespace

// ---- playing clips on a clump -------------------------------------------------------------------

bool LinkClipFirst(kit::Clump* clump, CClipInstance* instance)
{
    CClumpClipData* data = GetClumpClipData(clump);
    if (!data || !instance)
        return false;
    // The instance must not be in a list already. Linking the front one again would make its next
    // point at itself, and every walk would then run forever.
    LinkFirst(data, instance);
    return true;
}

CClipInstance* StartClipSyncedWith(kit::Clump* clump, CClipInstance* syncWith, int32_t group, int32_t id)
{
    CClumpClipData* data = GetClumpClipData(clump);
    if (!data)
        return nullptr;
    // Made only once the clip data is known to exist, so no instance is left without a list to own
    // it.
    CClipInstance* instance = CClipStore::CreateInstance(group, id);
    if (!instance)
        return nullptr;
    if ((instance->flags & CClipInstance::kMovement) && syncWith) {
        instance->SyncWith(*syncWith);
        instance->flags |= CClipInstance::kPlaying;
    } else {
        instance->StartAt(0.0f);
    }
    LinkFirst(data, instance);
    return instance;
}

CClipInstance* StartClip(kit::Clump* clump, int32_t group, int32_t id)
{
    // The search runs before the new instance is linked, so it can't find the new one and sync it
    // with itself.
    return StartClipSyncedWith(clump, FindClipWithFlags(clump, CClipInstance::kMovement), group, id);
}

CClipInstance* BlendInClip(kit::Clump* clump, int32_t group, int32_t id, float delta)
{
    const CClipInstance* blueprint = BoundTemplate(group, id);
    // Checked before the walk below, so a request for an unbound clip leaves the playing clips'
    // rates and flags as they were.
    if (!blueprint || !GetClumpClipData(clump))
        return nullptr;
    const bool partial = (blueprint->flags & CClipInstance::kPartial) != 0;
    const bool movement = (blueprint->flags & CClipInstance::kMovement) != 0;

    CClipInstance* phaseSource = nullptr;
    CClipInstance* playing = nullptr;
    bool faded = false;
    for (CClipInstance* other = First(clump); other; other = Next(other)) {
        // Taken ahead of the id and kind tests, so a movement clip about to be faded out can still
        // give the new one its phase, and both stay in step during the cross-fade.
        if (movement && (other->flags & CClipInstance::kMovement) && !phaseSource)
            phaseSource = other;
        if (other->animId == id) {
            if (!playing)
                playing = other;
            continue;
        }
        if (other->IsPartial() != partial)
            continue;
        if (other->blendAmount > 0.0f) {
            // A rate in proportion to the amount left brings every fading clip to 0 after 1 /
            // delta seconds: with delta 4, an amount of 0.5 gets -2 and is gone in 0.25 s. A
            // partial clip already fading faster keeps its own rate.
            const float fade = -delta * other->blendAmount;
            if (!partial || fade < other->blendDelta)
                other->blendDelta = fade;
        } else {
            // The product above would be 0 for an amount of 0, so a fixed falling rate is given
            // instead.
            other->blendDelta = -1.0f;
        }
        other->flags |= CClipInstance::kDeleteWhenBlendedOut;
        faded = true;
    }

    CClipInstance* instance = playing;
    if (instance) {
        // The same span as the fade-outs: with delta 4, an amount of 0.25 rises at 3 per second
        // and reaches 1 in 0.25 s.
        instance->blendDelta = delta * (1.0f - instance->blendAmount);
        if (!instance->IsPlaying() && instance->clip && instance->currentTime == instance->clip->length)
            instance->StartAt(0.0f);
    } else {
        instance = StartClipSyncedWith(clump, phaseSource, group, id);
        if (!instance)
            return nullptr;
        // Only other non-partial clips count as something to blend from, so running partial clips
        // don't prevent the start at full weight. A partial clip always rises from 0.
        if (!faded && !partial) {
            instance->blendAmount = 1.0f;
            return instance;
        }
        instance->SetBlendLevels(0.0f, delta);
    }
    CClipStore::UseClip(instance->clip);
    return instance;
}

// ---- finding ------------------------------------------------------------------------------------

CClipInstance* FindClipAssociation(const kit::Clump* clump, int32_t id)
{
    for (CClipInstance* instance = First(clump); instance; instance = Next(instance)) {
        if (instance->animId == id)
            return instance;
    }
    return nullptr;
}

CClipInstance* GetFirstClipInstance(const kit::Clump* clump)
{
    return First(clump);
}

CClipInstance* GetNextClipInstance(const CClipInstance* instance)
{
    return instance ? Next(instance) : nullptr;
}

CClipInstance* FindClipWithFlags(const kit::Clump* clump, uint32_t flags)
{
    for (CClipInstance* instance = First(clump); instance; instance = Next(instance)) {
        if (instance->flags & flags)
            return instance;
    }
    return nullptr;
}

CClipInstance* FindNextClipWithFlags(const CClipInstance* after, uint32_t flags)
{
    if (!after)
        return nullptr;
    for (CClipInstance* instance = Next(after); instance; instance = Next(instance)) {
        if (instance->flags & flags)
            return instance;
    }
    return nullptr;
}

CClipInstance* GetMainAndSecondClips(const kit::Clump* clump, CClipInstance** second, float* secondBlend)
{
    CClipInstance* main = nullptr;
    CClipInstance* runnerUp = nullptr;
    float mainBlend = 0.0f;
    float runnerUpBlend = 0.0f;
    for (CClipInstance* instance = First(clump); instance; instance = Next(instance)) {
        if (instance->IsPartial())
            continue;
        // Amounts 0.3, 0.6, 0.5 in list order: 0.3 leads, 0.6 pushes it down to second, then 0.5
        // replaces it there. The comparisons are strict, so of equal amounts the newer instance
        // ranks higher.
        if (instance->blendAmount > mainBlend) {
            runnerUp = main;
            runnerUpBlend = mainBlend;
            main = instance;
            mainBlend = instance->blendAmount;
        } else if (instance->blendAmount > runnerUpBlend) {
            runnerUp = instance;
            runnerUpBlend = instance->blendAmount;
        }
    }
    if (second)
        *second = runnerUp;
    if (secondBlend)
        *secondBlend = runnerUpBlend;
    return main;
}

CClipInstance* GetMainPartialClip(const kit::Clump* clump)
{
    CClipInstance* main = nullptr;
    float mainBlend = 0.0f;
    for (CClipInstance* instance = First(clump); instance; instance = Next(instance)) {
        if (instance->IsPartial() && instance->blendAmount > mainBlend) {
            main = instance;
            mainBlend = instance->blendAmount;
        }
    }
    return main;
}

namespace {

CClipInstance* Nth(const kit::Clump* clump, int32_t n)
{
    CClipInstance* instance = First(clump);
    for (int32_t i = 0; instance && i < n; i++)
        instance = Next(instance);
    // A negative n skips the loop and would otherwise return the first instance.
    return n >= 0 ? instance : nullptr;
}

}  // namespace

CClipInstance* GetNthNonPartialClip(const kit::Clump* clump, int32_t n)
{
    // Null doesn't mean the end of the list: with a partial clip at place 0 and a non-partial one
    // at 1, n = 0 gives null and n = 1 gives the clip.
    CClipInstance* instance = Nth(clump, n);
    return instance && !instance->IsPartial() ? instance : nullptr;
}

CClipInstance* GetNthPartialClip(const kit::Clump* clump, int32_t n)
{
    CClipInstance* instance = Nth(clump, n);
    return instance && instance->IsPartial() ? instance : nullptr;
}

// ---- changing -----------------------------------------------------------------------------------

void SetClipsBlendDelta(kit::Clump* clump, uint32_t flags, float delta)
{
    for (CClipInstance* instance = First(clump); instance; instance = Next(instance)) {
        if (SharesFlags(instance, flags))
            instance->blendDelta = delta;
    }
}

void DeleteClipsWithFlags(kit::Clump* clump, uint32_t flags)
{
    for (CClipInstance* instance = First(clump); instance;) {
        // Read before the deletion frees the node. Deleting one instance must therefore not delete
        // the one after it.
        CClipInstance* next = Next(instance);
        if (SharesFlags(instance, flags))
            delete instance;
        instance = next;
    }
}

void DeleteAllClips(kit::Clump* clump)
{
    DeleteClipsWithFlags(clump, 0);
}

void SetClipEndHandler(CClipInstance* instance, ClipCallback callback, void* data)
{
    // An instance has one handler slot, shared by the finish and delete handlers, so setting
    // either replaces the other.
    instance->callbackType = CClipInstance::kFinishCallback;
    instance->callback = callback;
    instance->callbackData = data;
}

void SetClipDeleteHandler(CClipInstance* instance, ClipCallback callback, void* data)
{
    instance->callbackType = CClipInstance::kDeleteCallback;
    instance->callback = callback;
    instance->callbackData = data;
}

void SetClipTime(CClipInstance* instance, float t)
{
    instance->currentTime = t;
    CClip* clip = instance->clip;
    if (!clip)
        return;
    // With length 2, a looping clip set to 5 goes to 3, then 1; a time equal to the length wraps
    // to 0.
    while (instance->currentTime >= clip->length) {
        // A clip that does not loop, or loops over no time at all, keeps the time as set.
        if (!(instance->flags & CClipInstance::kLooping) || !(clip->length > 0.0f))
            return;
        const float wrapped = instance->currentTime - clip->length;
        // Near 1e9 neighbouring floats lie 64 apart, so taking off a length of 0.5 changes nothing
        // and the loop would never end.
        if (wrapped == instance->currentTime) {
            // Too far past the end for the length to make a difference when taken off.
            instance->currentTime = std::fmod(instance->currentTime, clip->length);
            break;
        }
        instance->currentTime = wrapped;
    }
    CClipStore::UseClip(clip);
    // Only the track positions move here; the frames' matrices follow at the next
    // InterpolateClumpBones.
    for (int32_t i = 0; i < instance->boneCount; i++) {
        CClipBoneState& state = instance->boneStates[i];
        if (state.track)
            state.SeekToTime(instance->currentTime);
    }
}
