// The clips playing on a clump: starting and blending them in, finding them, changing and deleting
// them, and the frame's interpolation of the clump's bones from them.
#pragma once

#include <cstdint>

#include "anim/ClipInstance.h"

namespace kit {
struct Clump;
}

// ---- playing clips on a clump -------------------------------------------------------------------

// A new instance of the group's clip `id`, started (a movement clip in step with a movement clip
// the clump plays already) and linked first in the clump's list. Null when the clump has no clip
// data or there is no such bound template.
CClipInstance* StartClip(kit::Clump* clump, int32_t group, int32_t id);
// As StartClip, a movement clip taking the phase of `syncWith` (when not null).
CClipInstance* StartClipSyncedWith(kit::Clump* clump, CClipInstance* syncWith, int32_t group, int32_t id);
// Blends the clip in at `delta` per second and the clump's other clips of its kind (partial or
// not) out; a clip already playing is blended back in. On a clump playing nothing the clip starts
// at full weight at once. Null as for StartClip.
CClipInstance* BlendInClip(kit::Clump* clump, int32_t group, int32_t id, float delta);

// ---- finding ------------------------------------------------------------------------------------
// The first instance with that id, or null.
CClipInstance* FindClipAssociation(const kit::Clump* clump, int32_t id);
// The newest instance, or null (also when the clump has no clip data).
CClipInstance* GetFirstClipInstance(const kit::Clump* clump);
CClipInstance* GetNextClipInstance(const CClipInstance* instance);
// The first instance sharing any of the flags, or null.
CClipInstance* FindClipWithFlags(const kit::Clump* clump, uint32_t flags);
// The next instance after `instance` sharing any of the flags, or null.
CClipInstance* FindNextClipWithFlags(const CClipInstance* instance, uint32_t flags);
// Among the non-partial instances the one with the largest blend amount above 0, and in the out
// values (when not null) the one with the second largest and its blend amount (0 when none).
CClipInstance* GetMainAndSecondClips(const kit::Clump* clump, CClipInstance** second, float* secondBlend);
// The partial instance with the largest blend amount above 0, or null.
CClipInstance* GetMainPartialClip(const kit::Clump* clump);
// The instance at place n of the list (every instance counted) when it is non-partial / partial.
CClipInstance* GetNthNonPartialClip(const kit::Clump* clump, int32_t n);
CClipInstance* GetNthPartialClip(const kit::Clump* clump, int32_t n);

// ---- changing -----------------------------------------------------------------------------------
// blendDelta := delta for every instance sharing any of the flags (every instance when 0).
void SetClipsBlendDelta(kit::Clump* clump, uint32_t flags, float delta);
// Deletes every instance sharing any of the flags (every instance when 0).
void DeleteClipsWithFlags(kit::Clump* clump, uint32_t flags);
void DeleteAllClips(kit::Clump* clump);
// Links the instance first in the clump's list, as it is; false (not linked) when the clump has
// no clip data.
bool LinkClipFirst(kit::Clump* clump, CClipInstance* instance);
// The handler runs once when the clip finishes.
void SetClipEndHandler(CClipInstance* instance, ClipCallback callback, void* data);
// The handler runs when the instance is deleted by blending out.
void SetClipDeleteHandler(CClipInstance* instance, ClipCallback callback, void* data);
// Moves the instance to time t of its clip. At or past the clip's end a looping clip wraps and
// any other keeps the time without moving its bones, as does a looping clip of no length.
void SetClipTime(CClipInstance* instance, float t);

// ---- the frame ----------------------------------------------------------------------------------
// Moves the blend amounts on by `step` seconds, sets every bone of the clump to the weighted sum
// of its instances' poses (the root's movement taken out and handed to the clip data's root
// displacement when the owner gave one) and advances every instance's time, movement clips in
// step with each other. Allocates nothing.
void InterpolateClumpBones(kit::Clump* clump, float step);
