// The clip-blending plug-in of the kit's clumps: every clump carries one pointer, which a clump
// that plays clips points at its clip data: the list of its playing clip instances and the table
// of its bones, one record per frame of its hierarchy in depth-first order. Clip instances bind
// their tracks to the bones by the frames' names, and the per-frame interpolation writes the
// bones' frame matrices through them.
#pragma once

#include <cstdint>

#include "core/Vector.h"
#include "render/RenderPlugins.h"

namespace kit {
struct Clump;
struct Frame;
}  // namespace kit
class CNameIndex;

// A node of a clump's list of clip instances.
struct CClipLink
{
    CClipLink* next = nullptr;
    CClipLink* previous = nullptr;
};

struct CClumpBone
{
    // Bits of flags.
    static constexpr uint8_t kNoRotation = 0x02;      // rotation not driven by clips
    static constexpr uint8_t kNoTranslation = 0x04;   // translation not driven by clips
    static constexpr uint8_t kRoot = 0x08;            // the root bone
    static constexpr uint8_t kExtractAllAxes = 0x10;  // the root's movement is taken on all three axes

    uint8_t flags = 0;
    CVector restOffset;  // the frame's own position when the bones were set up
    kit::Frame* frame = nullptr;
};

struct CClumpClipData
{
    CClipLink first;                      // head of the instance list: first.next is the newest
    int32_t boneCount = 0;                // records in bones
    CVector* rootDisplacement = nullptr;  // set by the clump's owner; receives the root's movement
    CClumpBone* bones = nullptr;          // 64-byte aligned
};

// The clip-blending plug-in's id, in the game's own range.
constexpr uint32_t kAnimBlendPluginId = kGamePluginIdBase + 0xFD;

// Registers the plug-in on clumps. True when the kit accepted it.
bool AttachAnimBlendPlugin();
// The clump's clip data, or null (also without the plug-in).
CClumpClipData* GetClumpClipData(const kit::Clump* clump);
// Gives the clump new clip data (any it had is destroyed first) with one bone per frame below the
// clump's frame, depth first, each before its children; the first is the root bone. False when
// the plug-in is not registered or memory runs out (the clump then has none).
bool InitClumpClipData(kit::Clump* clump);
// Whether the clump has clip data with at least one bone.
bool ClumpHasClipData(const kit::Clump* clump);
// The last bone in table order whose frame is named `name` without regard to case; null when
// none is.
CClumpBone* GetClumpBoneByName(const kit::Clump* clump, const char* name);
// The bones of the clump's clip data by their frames' names, for many look-ups against one
// skeleton: a name finds the place in `bones` of the bone GetClumpBoneByName gives. Valid while
// the clip data and the frames' names stay as they are.
CNameIndex IndexClumpBonesByName(const kit::Clump* clump);
// For every bone in table order, table[its frame's id] = the bone; ids outside 0..capacity-1
// are passed over.
void IndexClumpBonesByFrameId(const kit::Clump* clump, CClumpBone** table, int32_t capacity);
