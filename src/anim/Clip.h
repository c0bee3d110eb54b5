// CClip and CBoneTrack: one keyframed animation clip, a track of rotation keys (with or without
// translations) for each bone it moves.
#pragma once

#include <cstdint>

#include "core/Quaternion.h"
#include "core/Vector.h"

struct CClipLruNode;

// Clip, pack and bone names keep this many characters (and a terminator).
constexpr int32_t kClipNameLength = 24;

// One key of a track. `time` is the time from the previous key to this one; the first key keeps
// its own time from the clip's start. `translation` means something only on tracks with
// translations.
struct CClipKey
{
    CQuaternion rotation;
    float time = 0.0f;
    CVector translation;
};

class CBoneTrack
{
public:
    // Bits of flags.
    static constexpr uint32_t kHasRotation = 0x01;
    static constexpr uint32_t kHasTranslation = 0x02;

    CBoneTrack() = default;
    virtual ~CBoneTrack();
    CBoneTrack(const CBoneTrack&) = delete;
    CBoneTrack& operator=(const CBoneTrack&) = delete;

    bool HasRotation() const { return (flags & kHasRotation) != 0; }
    bool HasTranslation() const { return (flags & kHasTranslation) != 0; }
    // Frees the keys; the track has none afterwards.
    void FreeKeys();

    uint32_t flags = 0;
    char name[kClipNameLength + 1] = {};  // the bone (frame name) the track drives
    int32_t keyCount = 0;
    CClipKey* keys = nullptr;  // keyCount of them, or null when there are none
};

class CClip
{
public:
    CClip() = default;
    CClip(const CClip&) = delete;
    CClip& operator=(const CClip&) = delete;

    // length := the largest sum of a track's key times (tracks of fewer than two keys count 0).
    void ComputeLength();
    // Prepares the clip for playing: the length is worked out when it is 0; packed := 0.
    void Unpack();
    void MarkPacked() { packed = 1; }
    // Destroys the tracks and their keys; trackCount := 0.
    void FreeTracks();
    // FreeTracks, not packed, no node in the prepared list.
    void Shutdown();

    char name[kClipNameLength + 1] = {};
    CBoneTrack* tracks = nullptr;  // trackCount of them
    int16_t trackCount = 0;
    int16_t packed = 0;   // 1: not yet prepared for playing
    float length = 0.0f;  // seconds
    CClipLruNode* lruNode = nullptr;  // its node in the list of prepared clips, or null
};
