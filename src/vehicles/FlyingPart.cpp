/*
 * Builds the loose part in the order clone, frame, object, so that each failure gives back just
 * what was taken before it.
 */
#include "vehicles/FlyingPart.h"

#include "platform/kit/Atomic.h"
#include "platform/kit/Frame.h"
#include "render/RenderPlugins.h"
#include "world/Object.h"

namespace flyingpart {

CObject* Make(kit::Atomic* visible, kit::Frame* frame, int32_t model)
{
    kit::Atomic* copy = kit::AtomicClone(visible);
    if (!copy)
        return nullptr;
    kit::Frame* partFrame = kit::FrameCreate();
    if (!partFrame) {
        kit::AtomicDestroy(copy);
        return nullptr;
    }
    auto* part = new CObject();
    if (!part) {
        kit::AtomicDestroy(copy);
        kit::FrameDestroy(partFrame);
        return nullptr;
    }
    part->AssignModelOnly(model);

    *kit::FrameGetMatrix(partFrame) = *kit::FrameGetWorldMatrix(frame);
    kit::FrameUpdateObjects(partFrame);
    kit::AtomicSetFrame(copy, partFrame);
    CRenderPlugins::SetAtomicRenderCallback(copy, nullptr);
    part->AttachRenderObject(copy);
    // The object's matrix is taken over from the render side, so the frame must already be placed
    // and attached.
    part->matrix.UpdateFromRwMatrix();

    part->mass = 10.0f;
    part->turnMass = 25.0f;
    part->elasticity = 0.1f;
    // The handling table's formula, 0.008 x mass x 100 / percent submerged, at mass 10 and 75
    // percent: about 0.107.
    part->buoyancy = 0.008f * 10.0f * 1.3333f;
    part->creationKind = OBJECT_KIND_TEMPORARY;
    part->flags.usesCollision = true;
    part->flags.isStatic = false;
    part->flags.isVisible = true;
    part->physicalFlags.affectedByGravity = true;
    CObject::numTemporaries++;
    return part;
}

}  // namespace flyingpart
