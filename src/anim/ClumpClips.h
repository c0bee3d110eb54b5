// The clips playing on a clump, as far as the world's update asks of them: whether a clump plays
// a clip, and the frame's interpolation of its bones.
#pragma once

class CClipInstance;

namespace kit {
struct Clump;
}

// The newest clip instance playing on the clump, or null (also when the clump has no clip data).
// No clip can be started yet, so a clump plays none.
CClipInstance* GetFirstClipInstance(const kit::Clump* clump);
// Moves the clump's clips on by `step` seconds and poses its bones from them; with no clip
// playing there is nothing to pose.
void InterpolateClumpBones(kit::Clump* clump, float step);
