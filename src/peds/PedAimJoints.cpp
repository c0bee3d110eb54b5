// The ped's aim joints: the stepping of the head, torso and arm angles, their application to the
// clump's frames, the world position of a body part and the world matrix of a frame from its
// local matrices.
#include "peds/PedAimJoints.h"

#include <cmath>

#include "anim/ClumpClipData.h"
#include "core/General.h"
#include "peds/Ped.h"
#include "platform/kit/Frame.h"

namespace {

constexpr float kDegreesPerRadian = 57.295776f;
constexpr float kArmOffset = 0.2617994f;        // the right arm aims 15 degrees right of the torso
constexpr float kForearmRaised = -0.7853982f;   // the forearm's tilt while it takes a turn to the left

// The ped's left in the world, for heading h.
kit::V3d LeftOf(float heading)
{
    return kit::V3d{-std::cos(heading), -std::sin(heading), 0.0f};
}

// The world matrix of the frame's parent; the identity for a root.
kit::Matrix ParentWorld(kit::Frame* frame)
{
    kit::Frame* parent = kit::FrameGetParent(frame);
    if (parent)
        return GetFrameWorldMatrix(parent);
    kit::Matrix identity;
    kit::MatrixSetIdentity(identity);
    return identity;
}

// The world turn and tilt of the frame's parent.
void ParentTurnAndTilt(kit::Frame* frame, float& turn, float& tilt)
{
    GetFrameTurnAndTilt(ParentWorld(frame), turn, tilt);
}

// Rotates the frame's local matrix in its parent's space (after the matrix) by the tilt about the
// ped's left and then by the turn about the vertical, its position kept. False when the parent's
// matrix cannot be inverted (nothing changed).
bool RotateInParentSpace(kit::Frame* frame, const kit::Matrix& parentWorld, float heading, float turn, float tilt)
{
    kit::Matrix toParent;
    if (!kit::MatrixInvert(toParent, parentWorld))
        return false;
    const kit::V3d left = kit::TransformVector(toParent, LeftOf(heading));
    const kit::V3d vertical = kit::TransformVector(toParent, kit::V3d{0.0f, 0.0f, 1.0f});
    kit::Matrix* local = kit::FrameGetMatrix(frame);
    const kit::V3d position = local->pos;
    kit::MatrixRotate(*local, left, tilt * kDegreesPerRadian, kit::Combine::Postcombine);
    kit::MatrixRotate(*local, vertical, turn * kDegreesPerRadian, kit::Combine::Postcombine);
    local->pos = position;
    return true;
}

}  // namespace

kit::Matrix GetFrameWorldMatrix(kit::Frame* frame)
{
    kit::Matrix world;
    kit::MatrixSetIdentity(world);
    for (kit::Frame* f = frame; f; f = kit::FrameGetParent(f))
        kit::MatrixMultiply(world, world, *kit::FrameGetMatrix(f));
    return world;
}

void GetFrameTurnAndTilt(const kit::Matrix& matrix, float& turn, float& tilt)
{
    // The kit's "up" row is the frame's local y, its forward.
    const kit::V3d& forward = matrix.up;
    const float across = std::sqrt(forward.x * forward.x + forward.y * forward.y);
    turn = std::atan2(-forward.x, forward.y);
    tilt = std::atan2(-forward.z, across);
}

// ---- stepping ------------------------------------------------------------------------------------

namespace {

// One step of the angle towards the target; true when it then lies within a step of it (and is
// set to it).
bool StepTowards(float& angle, float target, float step)
{
    if (angle < target)
        angle += step;
    else if (angle > target)
        angle -= step;
    if (std::fabs(angle - target) < step) {
        angle = target;
        return true;
    }
    return false;
}

// The angle brought into [minimum, maximum]; true when it lay outside.
bool Clamp(float& angle, float maximum, float minimum)
{
    if (angle > maximum) {
        angle = maximum;
        return true;
    }
    if (angle < minimum) {
        angle = minimum;
        return true;
    }
    return false;
}

}  // namespace

int32_t CPedAimJoints::StepAngles(float pair[2], float targetTurn, float targetTilt, const CPedAimLimits& limits)
{
    int32_t result = StepTowards(pair[0], targetTurn, limits.turnStep) ? kReached : kMoving;
    if (Clamp(pair[0], limits.turnMax, limits.turnMin))
        result = kClamped;
    // The tilt has the last word.
    if (!StepTowards(pair[1], targetTilt, limits.tiltStep))
        result = kMoving;
    if (Clamp(pair[1], limits.tiltMax, limits.tiltMin))
        result = kClamped;
    return result;
}

CClumpBone* CPedAimJoints::Bone(int32_t bodyPart) const
{
    if (!owner || bodyPart < 0 || bodyPart >= PED_BODY_PART_COUNT)
        return nullptr;
    CClumpBone* bone = owner->m_apBodyParts[bodyPart];
    return bone && bone->frame ? bone : nullptr;
}

// ---- looking -------------------------------------------------------------------------------------

namespace {

// The heading from the ped towards the point and its elevation (positive below the ped).
void HeadingAndElevation(const CPed& ped, const CVector& point, float& heading, float& elevation)
{
    const CVector& at = ped.matrix.GetPosition();
    heading = AngleBetweenPointsRad(point.x, point.y, at.x, at.y);
    const float dx = point.x - at.x, dy = point.y - at.y;
    elevation = std::atan2(at.z - point.z, std::sqrt(dx * dx + dy * dy));
}

}  // namespace

bool CPedAimJoints::LookAtPoint(const CVector& point)
{
    if (!owner)
        return false;
    float heading, elevation;
    HeadingAndElevation(*owner, point, heading, elevation);
    return TurnHead(heading, elevation);
}

bool CPedAimJoints::AimAtPoint(const CVector& point)
{
    if (!owner)
        return false;
    float heading, elevation;
    HeadingAndElevation(*owner, point, heading, elevation);
    return TurnTorso(heading, elevation);
}

void CPedAimJoints::RebuildHead(CClumpBone* head) const
{
    kit::Matrix* local = kit::FrameGetMatrix(head->frame);
    const kit::V3d position = local->pos;
    kit::MatrixRotate(*local, kit::V3d{-1.0f, 0.0f, 0.0f}, headAngles[1] * kDegreesPerRadian, kit::Combine::Replace);
    kit::MatrixRotate(*local, kit::V3d{0.0f, 0.0f, 1.0f}, headAngles[0] * kDegreesPerRadian,
                      kit::Combine::Postcombine);
    local->pos = position;
    kit::FrameUpdateObjects(head->frame);
}

bool CPedAimJoints::TurnHead(float heading, float elevation)
{
    CClumpBone* head = Bone(PED_BODY_HEAD);
    if (!head)
        return false;
    // The first turn takes the head from its clips, from the pose they gave it.
    if (!(head->flags & CClumpBone::kNoRotation)) {
        head->flags |= CClumpBone::kNoRotation;
        GetFrameTurnAndTilt(*kit::FrameGetMatrix(head->frame), headAngles[0], headAngles[1]);
    }
    float parentTurn, parentTilt;
    ParentTurnAndTilt(head->frame, parentTurn, parentTilt);
    const float targetTurn = WrapAngleRadians(heading - (parentTurn + torsoAngles[0]));
    const float targetTilt = WrapAngleRadians(elevation - parentTilt * std::cos(targetTurn));
    const int32_t r = StepAngles(headAngles, targetTurn, targetTilt, kHeadLimits);
    bool result = r != kClamped;

    const bool torsoFree = !(jointFlags & kTorsoReserved);
    if (r != kReached && torsoFree &&
        StepAngles(torsoAngles, WrapAngleRadians(heading - owner->m_fHeading), elevation, kTorsoLimits) != kClamped)
        result = true;

    RebuildHead(head);
    if (torsoFree)
        ApplyTorso(Bone(PED_BODY_MID), torsoAngles, kApplyOnPose);
    return result;
}

bool CPedAimJoints::ReturnHead()
{
    CClumpBone* head = Bone(PED_BODY_HEAD);
    bool arrived = false;
    if (head) {
        if (head->flags & CClumpBone::kNoRotation) {
            // Given back to the clips: from the next frame on the head follows their pose again.
            head->flags &= ~CClumpBone::kNoRotation;
        } else {
            float clipAngles[2];
            GetFrameTurnAndTilt(*kit::FrameGetMatrix(head->frame), clipAngles[0], clipAngles[1]);
            arrived = StepAngles(headAngles, clipAngles[0], clipAngles[1], kHeadReturnLimits) == kReached;
        }
        RebuildHead(head);
    }
    if (!(jointFlags & kTorsoReserved)) {
        StepAngles(torsoAngles, 0.0f, 0.0f, kTorsoLimits);
        ApplyTorso(Bone(PED_BODY_MID), torsoAngles, kApplyOnPose);
    }
    return arrived;
}

// ---- aiming --------------------------------------------------------------------------------------

bool CPedAimJoints::TurnTorso(float heading, float elevation)
{
    if (!owner)
        return false;
    float rel = WrapAngleRadians(heading - owner->m_fHeading);
    jointFlags &= ~kAimReached;
    jointFlags |= kTorsoReserved;

    const bool arms = (jointFlags & kArmsAim) != 0;
    bool armsTook = false;
    if (arms) {
        armsTook = TurnArms(rel, elevation);
        rel -= upperArmAngles[0];
    }

    CClumpBone* mid = Bone(PED_BODY_MID);
    if (!armsTook) {
        // The aim measured against the frame the arm hangs from (the mid body's parent without an
        // arm).
        CClumpBone* reference = Bone(PED_BODY_UPPER_ARM_R);
        if (!reference)
            reference = mid;
        if (reference) {
            float parentTurn, parentTilt;
            ParentTurnAndTilt(reference->frame, parentTurn, parentTilt);
            const float targetTurn =
                WrapAngleRadians(heading - parentTurn) - (arms ? upperArmAngles[0] : 0.0f);
            const float targetTilt = WrapAngleRadians(elevation - parentTilt);
            if (StepAngles(torsoAngles, targetTurn, targetTilt, kTorsoLimits) == kReached)
                jointFlags |= kAimReached;
        }
    } else if ((torsoAngles[0] > 0.0f && upperArmAngles[0] < 0.0f) ||
               (torsoAngles[0] < 0.0f && upperArmAngles[0] > 0.0f)) {
        StepAngles(torsoAngles, 0.0f, torsoAngles[1], kTorsoLimits);
    }

    const bool locked = arms && CPed::GetLinks().IsCameraTargetLocked();
    ApplyTorso(mid, torsoAngles, locked ? kApplyLockedAim : kApplyOnPose);
    // Without the arms the aim is the torso's.
    return arms ? armsTook : (jointFlags & kAimReached) != 0;
}

bool CPedAimJoints::TurnArms(float rel, float elevation)
{
    CClumpBone* upper = Bone(PED_BODY_UPPER_ARM_R);
    if (!upper)
        return false;
    float parentTurn, parentTilt;
    ParentTurnAndTilt(upper->frame, parentTurn, parentTilt);
    const float targetTurn = rel - torsoAngles[0] - kArmOffset;
    const int32_t r =
        StepAngles(upperArmAngles, targetTurn, WrapAngleRadians(elevation - parentTilt), kUpperArmLimits);
    bool result = false;
    if (r == kReached) {
        jointFlags |= kAimReached;
        result = true;
    }

    kit::Frame* forearm = upper->frame->child;
    if (r == kClamped && forearm) {
        const float rest = targetTurn - upperArmAngles[0];
        if (StepAngles(lowerArmAngles, rest, rest <= 0.0f ? 0.0f : kForearmRaised, kForearmLimits) == kReached)
            jointFlags |= kAimReached;
    }
    // The forearm first, on the pose its clips gave it, then the upper arm that carries it.
    if (forearm) {
        RotateInParentSpace(forearm, ParentWorld(forearm), owner->m_fHeading, lowerArmAngles[0], lowerArmAngles[1]);
        kit::FrameUpdateObjects(forearm);
    }
    RotateInParentSpace(upper->frame, ParentWorld(upper->frame), owner->m_fHeading, upperArmAngles[0],
                        upperArmAngles[1]);
    kit::FrameUpdateObjects(upper->frame);
    return result;
}

bool CPedAimJoints::ReturnTorso()
{
    const bool arrived = StepAngles(torsoAngles, 0.0f, 0.0f, kTorsoLimits) == kReached;
    ApplyTorso(Bone(PED_BODY_MID), torsoAngles, kApplyOnPose);
    return arrived;
}

// ---- the frames ----------------------------------------------------------------------------------

void CPedAimJoints::ApplyTorso(CClumpBone* bone, const float angles[2], int32_t mode) const
{
    if (!bone || !bone->frame || !owner)
        return;
    kit::Frame* frame = bone->frame;
    const kit::Matrix parentWorld = ParentWorld(frame);
    const float heading = owner->m_fHeading;
    float turn = angles[0];
    if (mode == kApplyLockedAim) {
        // Measured from where the frame faces now, so that it ends facing the ped's heading plus
        // the turn, whatever its clip does.
        kit::Matrix world;
        kit::MatrixMultiply(world, *kit::FrameGetMatrix(frame), parentWorld);
        float frameTurn, frameTilt;
        GetFrameTurnAndTilt(world, frameTurn, frameTilt);
        turn -= WrapAngleRadians(frameTurn - heading);
    }
    if (!RotateInParentSpace(frame, parentWorld, heading, turn, angles[1]))
        return;
    if (mode == kApplyLockedAim) {
        // Upright: the roll about the frame's forward axis taken out, so that its right axis lies
        // level.
        kit::Matrix world;
        kit::MatrixMultiply(world, *kit::FrameGetMatrix(frame), parentWorld);
        const float roll = std::atan2(world.right.z, world.at.z);
        kit::Matrix toParent;
        if (roll != 0.0f && kit::MatrixInvert(toParent, parentWorld)) {
            kit::Matrix* local = kit::FrameGetMatrix(frame);
            const kit::V3d position = local->pos;
            kit::MatrixRotate(*local, kit::TransformVector(toParent, world.up), roll * kDegreesPerRadian,
                              kit::Combine::Postcombine);
            local->pos = position;
        }
    }
    kit::FrameUpdateObjects(frame);
}

CVector CPedAimJoints::GetComponentPosition(int32_t bodyPart) const
{
    if (!owner)
        return CVector();
    CClumpBone* bone = Bone(bodyPart);
    if (!bone)
        return owner->matrix.GetPosition();
    const kit::Matrix world = GetFrameWorldMatrix(bone->frame);
    return CVector(world.pos.x, world.pos.y, world.pos.z);
}
