// The joint application of the ped's aim joints, the world position of a body part and the world
// matrix of a frame from its local matrices.
#include "peds/PedAimJoints.h"

#include <cmath>

#include "anim/ClumpClipData.h"
#include "peds/Ped.h"
#include "platform/kit/Frame.h"

namespace {

constexpr float kDegreesPerRadian = 57.295776f;

}  // namespace

kit::Matrix GetFrameWorldMatrix(kit::Frame* frame)
{
    kit::Matrix world;
    kit::MatrixSetIdentity(world);
    for (kit::Frame* f = frame; f; f = kit::FrameGetParent(f))
        kit::MatrixMultiply(world, world, *kit::FrameGetMatrix(f));
    return world;
}

void CPedAimJoints::ApplyTorso(CClumpBone* bone, const float angles[2]) const
{
    if (!bone || !bone->frame || !owner)
        return;
    kit::Frame* frame = bone->frame;
    kit::Matrix toParent;
    kit::MatrixSetIdentity(toParent);
    if (kit::Frame* parent = kit::FrameGetParent(frame)) {
        const kit::Matrix parentWorld = GetFrameWorldMatrix(parent);
        if (!kit::MatrixInvert(toParent, parentWorld))
            return;
    }
    // The ped's left and the vertical, in the parent's space.
    const float h = owner->m_fHeading;
    const kit::V3d left = kit::TransformVector(toParent, kit::V3d{-std::cos(h), -std::sin(h), 0.0f});
    const kit::V3d vertical = kit::TransformVector(toParent, kit::V3d{0.0f, 0.0f, 1.0f});

    kit::Matrix* local = kit::FrameGetMatrix(frame);
    const kit::V3d position = local->pos;
    kit::MatrixRotate(*local, left, angles[1] * kDegreesPerRadian, kit::Combine::Postcombine);
    kit::MatrixRotate(*local, vertical, angles[0] * kDegreesPerRadian, kit::Combine::Postcombine);
    local->pos = position;
    kit::FrameUpdateObjects(frame);
}

CVector CPedAimJoints::GetComponentPosition(int32_t bodyPart) const
{
    if (!owner)
        return CVector();
    if (bodyPart < 0 || bodyPart >= PED_BODY_PART_COUNT || !owner->m_apBodyParts[bodyPart] ||
        !owner->m_apBodyParts[bodyPart]->frame)
        return owner->matrix.GetPosition();
    const kit::Matrix world = GetFrameWorldMatrix(owner->m_apBodyParts[bodyPart]->frame);
    return CVector(world.pos.x, world.pos.y, world.pos.z);
}
