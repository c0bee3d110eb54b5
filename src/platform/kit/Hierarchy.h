// The kit's hierarchical-animation plug-in: bone ids on frames and, on the root frame of a
// skeleton, the table of its bones; and the animations that move a hierarchy's bones by key
// frames (stream chunk 27).
//
// The payload of a hierarchical animation chunk (27), little-endian:
//   0  int32  version (0x100)
//   4  int32  bone count B: one track per bone of the hierarchy, in its bone order
//   8  float  duration in seconds (the animation loops over it)
//   then per track: int32 key count K, then K keys of 32 bytes each:
//      float time (seconds, rising along the track), float rotation x, y, z, w (a quaternion),
//      float translation x, y, z (the bone frame's position in its parent)
// A bone whose track has no keys keeps its frame's matrix.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/kit/Kit.h"

namespace kit {

struct Frame;
class Stream;
struct ChunkHeader;

// A bone's pose at a time of its track.
struct HierarchyKey
{
    float time = 0.0f;
    float rotation[4] = {0.0f, 0.0f, 0.0f, 1.0f};  // x, y, z, w
    V3d translation;
};

struct HierarchyAnimation
{
    float duration = 0.0f;
    std::vector<std::vector<HierarchyKey>> tracks;  // one a bone, in the hierarchy's bone order
};

constexpr uint32_t kHierarchyPluginId = 0x011E;
constexpr int32_t kNoBoneId = -1;

struct HierarchyBone
{
    int32_t id = 0;
    int32_t index = 0;
    int32_t flags = 0;
    Frame* frame = nullptr;  // found by HierarchyAttachFrames
};

struct Hierarchy
{
    int32_t flags = 0;
    int32_t keyFrameSize = 36;
    std::vector<HierarchyBone> bones;
    std::shared_ptr<const HierarchyAnimation> animation;  // the current animation, or none
    float animationTime = 0.0f;                           // seconds into it
};

// Registers the bone data on frames with its stream chunk. False when the kit refuses.
bool AttachHierarchyPlugin();
// kNoBoneId for a frame without one or when the plug-in is not attached.
int32_t FrameGetBoneId(const Frame* frame);
bool FrameSetBoneId(Frame* frame, int32_t boneId);
// The hierarchy whose root the frame is, or null.
Hierarchy* FrameGetHierarchy(const Frame* frame);
// Gives the frame a copy of the hierarchy (replacing any it had); false without the plug-in.
bool FrameSetHierarchy(Frame* frame, const Hierarchy& hierarchy);
// Points each bone at the frame below (or at) `root` whose bone id is the bone's id; returns
// how many bones found their frame.
int HierarchyAttachFrames(Hierarchy* hierarchy, Frame* root);

// ---- animations ----
// Reads the payload of a hierarchical animation chunk whose header was just read (the stream is
// at its payload). Null when it is not all there, a count does not fit what the chunk holds, or a
// value is no finite number.
std::unique_ptr<HierarchyAnimation> HierarchyAnimationStreamRead(Stream& stream, const ChunkHeader& header);
// Makes the animation the hierarchy's current one, from its start; the hierarchy keeps a share
// of it. Null leaves the hierarchy without one.
void HierarchySetCurrentAnimation(Hierarchy* hierarchy, std::shared_ptr<const HierarchyAnimation> animation);
// Moves the current animation on by the seconds (not back), round and round its duration.
void HierarchyAddAnimationTime(Hierarchy* hierarchy, float seconds);
// Writes each bone's frame matrix from its track at the animation's time: the rotation and the
// translation of the keys on either side, blended by the time between them (before the first key
// and after the last, that key alone). Bones without a frame or a track are passed over.
void HierarchyUpdateMatrices(Hierarchy* hierarchy);

}  // namespace kit
