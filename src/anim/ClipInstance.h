// CClipInstance: one clip playing on a clump, with its own time, speed, blend amount and blend
// rate and one CClipBoneState per bone of the clump. Instances are copies of the clip groups'
// templates and live in their clump's list of instances (anim/ClumpClipData.h), newest first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

#include "anim/ClumpClipData.h"

class CBoneTrack;
class CNameIndex;
class CClip;
class CClipInstance;
class CQuaternion;
class CVector;

namespace kit {
struct Clump;
}

// A finish or delete handler: the instance and the data given with it.
using ClipCallback = void (*)(CClipInstance* instance, void* data);

// Where one bone of one instance stands between two keys of its track.
class CClipBoneState
{
public:
    // Moves on by the owner's last time step when it plays, stepping keys as needed, and gives
    // the bone's pose weighted by the owner's blend amount (times weightFactor unless the owner
    // is partial): the translation on tracks with translations, the rotation on tracks with
    // rotations, each zero when the weight is 0 or less. True when the keys wrapped past the
    // track's end.
    bool Interpolate(float weightFactor, CVector& translation, CQuaternion& rotation);
    // Steps the keys until the time left to the current key is above 0. Past the last key a
    // looping owner wraps to key 0 (true), any other stays on the last key with no time left;
    // a track whose keys make no time at all stops the same way instead of wrapping for ever.
    bool StepKeys();
    // The angle between the previous and the current key's rotations and 1 / its sine.
    void PrepareSlerp();
    // Places the state at time t of the track. False when the track has no keys, or when a
    // non-looping owner's track ends before t (the state then stands on the last key).
    bool SeekToTime(float t);
    // The translation, weighted as Interpolate weights it, at the present position without
    // moving on; zero for tracks without translations.
    CVector GetCurrentTranslation(float weightFactor) const;
    // The last key's translation, weighted the same way; zero for tracks without translations.
    CVector GetEndTranslation(float weightFactor) const;

    float theta = 0.0f;        // angle between the two current keys' rotations
    float invSinTheta = 0.0f;  // 1 / sin(theta), 0 when theta is 0
    int32_t keyIndex = -1;     // the key being moved towards
    int32_t previousKeyIndex = -1;  // the key moved from
    float timeToKey = 0.0f;    // seconds left until keyIndex is reached
    const CBoneTrack* track = nullptr;  // the track driving this bone, or null
    CClipInstance* owner = nullptr;

private:
    float Weight(float weightFactor) const;
};

class CClipInstance : public CClipLink
{
public:
    // Bits of flags. 0x80, 0x100, 0x200 and 0x800 of the group table are carried for the peds.
    static constexpr uint32_t kPlaying = 0x01;               // the time advances
    static constexpr uint32_t kLooping = 0x02;
    static constexpr uint32_t kDeleteWhenBlendedOut = 0x04;  // deleted when its blend amount falls to 0
    static constexpr uint32_t kBlendOutWhenFinished = 0x08;  // at the clip's end it starts blending out
    static constexpr uint32_t kPartial = 0x10;               // some bones only, blended on top
    static constexpr uint32_t kMovement = 0x20;              // timed by the shared movement rate
    static constexpr uint32_t kRootMotion = 0x40;            // the root's forward movement is taken out
    static constexpr uint32_t kSidewaysRootMotion = 0x1000;  // and its sideways movement too

    // Values of callbackType.
    static constexpr int32_t kNoCallback = 0;
    static constexpr int32_t kFinishCallback = 1;
    static constexpr int32_t kDeleteCallback = 2;

    CClipInstance() = default;
    // Frees the bone states and leaves the clump's list.
    virtual ~CClipInstance();
    CClipInstance(const CClipInstance&) = delete;
    CClipInstance& operator=(const CClipInstance&) = delete;
    // Instances live in kept blocks (anim/KeptBlocks.h): one ends and the next takes its memory.
    static void* operator new(std::size_t size);
    static void* operator new(std::size_t size, const std::nothrow_t&) noexcept;
    static void operator delete(void* block, std::size_t size) noexcept;

    // Makes this a template of `clip` on the skeleton of `clump`: one bone state per bone of the
    // clump's clip data, each track with keys bound to the bone of its name. False when memory
    // runs out (the template then has its clip but no bone states). `bonesByName`, when given,
    // is the clump's IndexClumpBonesByName, made once for the templates of one skeleton.
    bool Init(kit::Clump* clump, CClip* clip, const CNameIndex* bonesByName = nullptr);
    // Takes the clip, bone count, flags, id and bone states of a template. False when memory runs
    // out.
    bool CopyFrom(const CClipInstance& from);

    void SetBlendLevels(float amount, float delta)
    {
        blendAmount = amount;
        blendDelta = delta;
    }
    // Plays from `time`.
    void StartAt(float time);
    // Moves to the same fraction of its clip as `other` has reached of its own.
    void SyncWith(const CClipInstance& other);
    // Advances the time of a playing instance by step x its speed (for a movement clip the shared
    // movement rate x its clip's length); at the end a looping clip wraps and any other stops,
    // starts blending out when asked to and calls its finish handler once.
    void AdvanceTime(float step, float movementRate);
    // Moves the blend amount by blendDelta x step within 0 .. 1. An instance that blends out to 0
    // with kDeleteWhenBlendedOut calls its handler and deletes itself: false then.
    bool AdvanceBlend(float step);

    bool IsPartial() const { return (flags & kPartial) != 0; }
    bool IsPlaying() const { return (flags & kPlaying) != 0; }

    int32_t boneCount = 0;
    CClipBoneState* boneStates = nullptr;  // boneCount of them, 64-byte aligned
    CClip* clip = nullptr;
    float blendAmount = 1.0f;
    float blendDelta = 0.0f;   // change of blendAmount per second
    float currentTime = 0.0f;  // seconds into the clip
    float speed = 1.0f;
    float timeStep = 0.0f;     // the time advance of the last AdvanceTime
    int32_t animId = -1;       // the clip's id in its group
    uint32_t flags = 0;
    int32_t callbackType = kNoCallback;
    ClipCallback callback = nullptr;
    void* callbackData = nullptr;

private:
    bool AllocateBoneStates(int32_t count);
    void FreeBoneStates();
};
