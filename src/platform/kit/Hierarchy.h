// The kit's hierarchical-animation plug-in: bone ids on frames and, on the root frame of a
// skeleton, the table of its bones. Data only.
#pragma once

#include <cstdint>
#include <vector>

namespace kit {

struct Frame;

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

}  // namespace kit
