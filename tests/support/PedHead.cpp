/*
 * Builds a root, spine and head frame chain, attaches it to a ped and points the ped's head part
 * at the caller's bone.
 */
#include "support/PedHead.h"

#include "anim/ClumpClipData.h"
#include "peds/Ped.h"
#include "platform/kit/Clump.h"
#include "platform/kit/Frame.h"

namespace test {

void GiveAHead(CPed& ped, CClumpBone& headBone, float headHeight)
{
    kit::Clump* clump = kit::ClumpCreate();
    kit::Frame* root = kit::FrameCreate();
    kit::Frame* spine = kit::FrameCreate();
    kit::Frame* head = kit::FrameCreate();
    kit::FrameAddChild(root, spine);
    kit::FrameAddChild(spine, head);
    kit::FrameGetMatrix(spine)->pos = kit::V3d{0.0f, 0.0f, 0.5f};
    // Relative to the spine, so its 0.5 is taken off: 1.1 becomes 0.6 here.
    kit::FrameGetMatrix(head)->pos = kit::V3d{0.0f, 0.0f, headHeight - 0.5f};
    kit::ClumpSetFrame(clump, root);
    // Saved before the attach and copied back after it, so the ped keeps its placement.
    const CMatrix at = ped.matrix;
    ped.AttachRenderObject(reinterpret_cast<kit::Object*>(clump));
    ped.matrix.CopyOnlyMatrix(at);
    ped.matrix.UpdateRwMatrix();
    headBone.frame = head;
    ped.m_apBodyParts[PED_BODY_HEAD] = &headBone;
}

}  // namespace test
