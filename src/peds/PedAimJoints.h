// CPedAimJoints: the head, torso and arm turning that every ped holds for looking and aiming. It
// turns the head, mid-body and arm frames of the ped's clump by limited angles on top of its
// clips; the turning itself comes with the looking and aiming steps. What is built so far is the
// joint application that the walk also uses to turn the upper legs of a strafing player.
#pragma once

#include <cstdint>

#include "core/Vector.h"
#include "platform/kit/Kit.h"

class CPed;
struct CClumpBone;

namespace kit {
struct Frame;
}

class CPedAimJoints
{
public:
    // Bits of jointFlags.
    static constexpr uint32_t kAimReached = 0x01;
    static constexpr uint32_t kTorsoReserved = 0x02;  // the head's look leaves the torso alone
    static constexpr uint32_t kArmsAim = 0x04;        // the arms take part in the aim

    CPed* owner = nullptr;
    float headAngles[2] = {};      // turn (side to side) and tilt (up and down), radians
    float torsoAngles[2] = {};     // of the mid-body frame
    float upperArmAngles[2] = {};  // of the right upper arm
    float lowerArmAngles[2] = {};  // of the right forearm
    uint32_t jointFlags = 0;

    explicit CPedAimJoints(CPed* ped) : owner(ped) {}

    // Turns the bone's frame on top of its clip pose by the angles (turn, tilt; radians): first
    // about the owner's left by the tilt, then about the vertical by the turn, both in the parent
    // frame's space, its local position kept, and marks the frame updated. Nothing for a null
    // bone or a bone without a frame.
    void ApplyTorso(CClumpBone* bone, const float angles[2]) const;
    // The world position of the owner's body-part frame (1 the mid body, 2 the head, ...): its
    // translation carried up through its parents' local matrices to the clump's root. The owner's
    // own position when it has no such frame (no clump yet).
    CVector GetComponentPosition(int32_t bodyPart) const;
};

// The frame's local matrix carried through the local matrix of every parent in turn, up to the
// root (the local matrices, not the kit's cached world matrices).
kit::Matrix GetFrameWorldMatrix(kit::Frame* frame);
