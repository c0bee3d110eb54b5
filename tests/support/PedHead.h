// A ped with a head to look from: a clump of three frames (the root where the ped stands, the
// spine 0.5 above it and the head above the spine) given to the ped, the head frame as its head
// bone, for the camera's views from the head in tests and benchmarks.
#pragma once

struct CClumpBone;
class CPed;

namespace test {

// The bone is the caller's and must outlive the ped's use of it; the clump goes with the ped's
// render object.
void GiveAHead(CPed& ped, CClumpBone& headBone, float headHeight = 1.1f);

}  // namespace test
