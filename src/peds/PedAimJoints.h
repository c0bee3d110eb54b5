// CPedAimJoints: the head, torso and arm turning that every ped holds for looking and aiming. On
// top of whatever clip plays, it turns the head, mid-body and right-arm frames of the ped's clump
// by limited angles, each moving by at most a fixed step per call. The look turns the head (and
// the torso when it is free); the aim turns the torso and, with a weapon that aims with the arms,
// the right upper arm and forearm. The walk also uses the torso application to turn the upper
// legs of a strafing player.
//
// The bones of our ped models stand along the ped's own axes (x right, y forward, z up), so a
// frame's turn is a rotation about its vertical and its tilt one about the ped's left; a positive
// turn faces left (as headings do) and a positive tilt faces down (as elevations do).
#pragma once

#include <cstdint>

#include "core/Vector.h"
#include "platform/kit/Kit.h"

class CPed;
struct CClumpBone;

namespace kit {
struct Frame;
}

// The limits of one joint: how far it turns and tilts, and by how much per call (radians).
struct CPedAimLimits
{
    float turnMax, turnMin, turnStep;
    float tiltMax, tiltMin, tiltStep;
};

class CPedAimJoints
{
public:
    // Bits of jointFlags.
    static constexpr uint32_t kAimReached = 0x01;
    static constexpr uint32_t kTorsoReserved = 0x02;  // the head's look leaves the torso alone
    static constexpr uint32_t kArmsAim = 0x04;        // the arms take part in the aim

    // StepAngles' answers.
    static constexpr int32_t kClamped = 0;
    static constexpr int32_t kMoving = 1;
    static constexpr int32_t kReached = 2;

    // ApplyTorso's modes: on top of the clip pose; along the camera's locked aim.
    static constexpr int32_t kApplyOnPose = 0;
    static constexpr int32_t kApplyLockedAim = 1;

    // The five limit records.
    static constexpr CPedAimLimits kHeadLimits = {1.5707964f, -1.5707964f, 0.17453294f,
                                                  0.7853982f, -0.7853982f, 0.08726647f};
    static constexpr CPedAimLimits kHeadReturnLimits = kHeadLimits;
    static constexpr CPedAimLimits kTorsoLimits = {0.87266463f, -0.87266463f, 0.2617994f,
                                                   0.7853982f,  -0.7853982f,  0.12217306f};
    static constexpr CPedAimLimits kUpperArmLimits = {0.34906587f, -1.7453293f, 0.34906587f,
                                                      1.2217306f,  -1.2217306f, 0.17453294f};
    static constexpr CPedAimLimits kForearmLimits = {1.3962635f, 0.0f,        0.34906587f,
                                                     1.5707964f, -1.5707964f, 0.08726647f};

    CPed* owner = nullptr;
    float headAngles[2] = {};      // turn (side to side) and tilt (up and down), radians
    float torsoAngles[2] = {};     // of the mid-body frame
    float upperArmAngles[2] = {};  // of the right upper arm
    float lowerArmAngles[2] = {};  // of the right forearm
    uint32_t jointFlags = 0;

    explicit CPedAimJoints(CPed* ped) : owner(ped) {}

    // Moves the pair (turn, tilt) one step of the limits towards the target: kReached when the
    // turn arrived, kMoving while on the way, kClamped when a limit stopped it. The tilt has the
    // last word: a tilt still on the way makes the answer kMoving, a clamped one kClamped.
    static int32_t StepAngles(float pair[2], float targetTurn, float targetTilt, const CPedAimLimits& limits);

    // The head (LookAtPoint) or the torso and arms (AimAtPoint) turn one step towards the point:
    // the heading from the owner's position to it and the elevation, positive below the owner.
    bool LookAtPoint(const CVector& point);
    bool AimAtPoint(const CVector& point);

    // One step of the head towards the world heading and elevation, the torso too while it is not
    // reserved and the head has not arrived. True while the head is still turning (or, held by its
    // limits, the torso still takes up the rest); false once a limit stops the turn. A clump without
    // a head frame leaves the head alone and answers false.
    bool TurnHead(float heading, float elevation);
    // One step of the head back to the pose its clip gives it, the free torso back to straight.
    // True when the head arrived. The first call gives the head back to its clips.
    bool ReturnHead();
    // One step of the aim towards the world heading and elevation: the arms first when they take
    // part, the torso for what they do not take. The torso becomes reserved for the aim. True when
    // the aim arrived.
    bool TurnTorso(float heading, float elevation);
    // One step of the right upper arm towards the heading relative to the ped (`rel`), the forearm
    // taking what the upper arm's limits leave. True when the upper arm arrived.
    bool TurnArms(float rel, float elevation);
    // One step of the torso back to straight; true when it arrived.
    bool ReturnTorso();

    // Turns the bone's frame on top of its present pose by the angles (turn, tilt; radians): first
    // about the owner's left by the tilt, then about the vertical by the turn, both in the parent
    // frame's space, its local position kept, and marks the frame updated. In kApplyLockedAim the
    // turn is measured from the frame's own world heading, so that the frame faces along the
    // owner's heading plus the turn, and the frame is then set upright (no roll). Nothing for a
    // null bone or a bone without a frame.
    void ApplyTorso(CClumpBone* bone, const float angles[2], int32_t mode = kApplyOnPose) const;
    // The world position of the owner's body-part frame (1 the mid body, 2 the head, ...): its
    // translation carried up through its parents' local matrices to the clump's root. The owner's
    // own position when it has no such frame (no clump yet).
    CVector GetComponentPosition(int32_t bodyPart) const;

private:
    CClumpBone* Bone(int32_t bodyPart) const;
    // The head's rotation rebuilt from its angles, its position kept.
    void RebuildHead(CClumpBone* head) const;
};

// The frame's local matrix carried through the local matrix of every parent in turn, up to the
// root (the local matrices, not the kit's cached world matrices).
kit::Matrix GetFrameWorldMatrix(kit::Frame* frame);
// The turn (the heading of its forward axis) and tilt (positive facing down) of a matrix.
void GetFrameTurnAndTilt(const kit::Matrix& matrix, float& turn, float& tilt);
