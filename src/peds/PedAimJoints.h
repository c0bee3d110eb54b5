// CPedAimJoints: the head, torso and arm turning that every ped holds for looking and aiming. It
// turns the head, mid-body and arm frames of the ped's clump by limited angles on top of its
// clips; the turning itself comes with the looking and aiming steps.
#pragma once

#include <cstdint>

class CPed;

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
};
