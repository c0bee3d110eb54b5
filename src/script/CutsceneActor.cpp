/*
 * Moves cutscene characters by the root motion of their clips and keeps separate talking heads on
 * those characters' head frames. AssignModel points the clump's clip data at the actor's move
 * speed, so the movement a clip takes out of the root bone arrives there, and StepLogic turns it
 * into a speed and advances the position. A head borrows a frame from its parent's clump, so the
 * parent needs its model before the head is made and must outlive it. BuildRenderObject gives the
 * head's atomic the hierarchy that LoadAnim, StepLogic and Draw later fetch from it.
 */
#include "script/CutsceneActor.h"

#include <cstdio>
#include <memory>

#include "anim/ClumpClipData.h"
#include "core/Debug.h"
#include "core/Pools.h"
#include "core/Timer.h"
#include "loading/ModelStreamer.h"
#include "platform/kit/Atomic.h"
#include "platform/kit/Clump.h"
#include "platform/kit/Frame.h"
#include "platform/kit/Hierarchy.h"
#include "platform/kit/Skin.h"
#include "platform/kit/Stream.h"
#include "render/KitHelpers.h"
#include "render/Shadows.h"
#include "render/TimeCycle.h"
#include "script/CutsceneDirector.h"

// Both live in the slots of the Objects pool.
static_assert(sizeof(CCutsceneActor) <= CPools::CObjectPool::kSlotSize &&
              sizeof(CCutsceneHeadActor) <= CPools::CObjectPool::kSlotSize &&
              alignof(CCutsceneHeadActor) <= CPools::CObjectPool::kAlign);

namespace {

constexpr int32_t kLastPedModel = 89;
constexpr float kQuarterTurn = 1.5707964f;

kit::Clump* ClumpOf(kit::Object* object)
{
    return object && object->type == kit::ObjectType::Clump ? static_cast<kit::Clump*>(object) : nullptr;
}

}  // namespace

// ---- the actor ------------------------------------------------------------------------------------

// Its clip moves it, not the physics: the status that skips the physics step, no collision, kept
// by the streamer, a cutscene object of unit masses.
CCutsceneActor::CCutsceneActor()
{
    status = 2;
    flags.usesCollision = false;
    flags.streamingExempt = true;
    creationKind = OBJECT_KIND_CUTSCENE;
    mass = 1.0f;
    turnMass = 1.0f;
}

// The clip data keeps a pointer into this object, so it is good only while the actor lives.
// Without a clump or clip data the method stops early and moveSpeed gets nothing from a clip.
void CCutsceneActor::AssignModel(int32_t model)
{
    CEntity::AssignModel(model);
    kit::Clump* clump = ClumpOf(renderObject);
    if (!clump || !InitClumpClipData(clump))
        return;
    CClumpClipData* data = GetClumpClipData(clump);
    data->rootDisplacement = &moveSpeed;
    if (data->boneCount > 0)
        data->bones[0].flags |= CClumpBone::kExtractAllAxes;
}

// With a time step of 2, a root movement of 0.1 becomes a speed of 0.05, which over that step is
// 0.1 again. The fixed factor below 0.01 keeps a step of zero from being divided by.
void CCutsceneActor::StepLogic()
{
    CPhysicalEntity::StepLogic();
    // The clip handed over this frame's root movement; as a speed it moves the actor by as much.
    if (CTimer::timeStep < 0.01f)
        moveSpeed *= 100.0f;
    else
        moveSpeed *= 1.0f / CTimer::timeStep;
    AdvancePosition();
}

void CCutsceneActor::PrepareDraw()
{
    if (modelIndex < 0 || modelIndex > kLastPedModel)
        return;
    // All six values are taken at one index, so the shadow's offset, front and side belong
    // together.
    const int32_t sun = CTimeCycle::sunIndex;
    CShadows::StorePedShadow(this, CTimeCycle::sunShadowOffsetX[sun], CTimeCycle::sunShadowOffsetY[sun],
                             CTimeCycle::sunShadowFrontX[sun], CTimeCycle::sunShadowFrontY[sun],
                             CTimeCycle::sunShadowSideX[sun], CTimeCycle::sunShadowSideY[sun]);
}

// ---- the head ---------------------------------------------------------------------------------------

CCutsceneHeadActor::CCutsceneHeadActor(CCutsceneActor* parent)
{
    // A parent whose model is not yet assigned has no clump; headFrame then ends up null and
    // PlaceOnHead leaves the matrix as it is.
    kit::Clump* clump = parent ? ClumpOf(parent->renderObject) : nullptr;
    const CClumpBone* bone = clump ? GetClumpBoneByName(clump, "Shead") : nullptr;
    if (bone && bone->frame) {
        headFrame = bone->frame;
        if (kit::FrameObject* own = GetFirstFrameObject(headFrame); own && own->type == kit::ObjectType::Atomic) {
            kit::Atomic* atomic = static_cast<kit::Atomic*>(own);
            kit::AtomicSetFlags(atomic, kit::AtomicGetFlags(atomic) & ~kit::ATOMIC_RENDER);
        }
        return;
    }
    // No head bone: the head goes where its character goes.
    headFrame = clump ? kit::ClumpGetFrame(clump) : nullptr;
    TraceMessage("Cutscene head of model %d has no head bone on its character; it follows the character\n",
                 parent ? parent->modelIndex : -1);
}

void CCutsceneHeadActor::BuildRenderObject()
{
    CEntity::BuildRenderObject();
    kit::Clump* clump = ClumpOf(renderObject);
    // Each lookup passes a null on, so a model without a clump, atomic or skeleton ends at the
    // test below and stays unskinned.
    kit::Atomic* atomic = clump ? GetFirstAtomic(clump) : nullptr;
    kit::Frame* skeleton = clump ? GetFirstChildFrame(kit::ClumpGetFrame(clump)) : nullptr;
    kit::Hierarchy* hierarchy = skeleton ? kit::FrameGetHierarchy(skeleton) : nullptr;
    if (!atomic || !hierarchy)
        return;
    // The skin reads its bones' frames through the hierarchy; a new instance's hierarchy has them
    // found afresh.
    kit::HierarchyAttachFrames(hierarchy, skeleton);
    kit::AtomicSetSkinHierarchy(atomic, hierarchy);
}

void CCutsceneHeadActor::PlaceOnHead()
{
    if (!headFrame)
        return;
    const CMatrix head(const_cast<kit::Matrix*>(kit::FrameGetWorldMatrix(headFrame)), false);
    CMatrix turn;
    turn.SetRotateY(kQuarterTurn);
    // The turn is the right-hand factor, so it is made in the head frame's own axes before the
    // frame's world placement.
    matrix = head * turn;
}

void CCutsceneHeadActor::StepLogic()
{
    // The base class's step is called directly, passing over CCutsceneActor's: the head's place
    // comes from its frame, not from a clip's root movement.
    CPhysicalEntity::StepLogic();
    PlaceOnHead();
    kit::Clump* clump = ClumpOf(renderObject);
    kit::Atomic* atomic = clump ? GetFirstAtomic(clump) : nullptr;
    // The factor 0.02 turns the time step into seconds, a step of 1.5 giving 0.03. The director's
    // clock uses the same product, so face and cutscene run at one rate.
    if (atomic)
        kit::HierarchyAddAnimationTime(kit::AtomicGetSkinHierarchy(atomic), CTimer::timeStepNonClipped * 0.02f);
}

void CCutsceneHeadActor::Draw()
{
    // The head is placed again here because the character's frames may have changed since
    // StepLogic; SyncFrame must follow so that the render object gets the new matrix.
    PlaceOnHead();
    SyncFrame();
    kit::Clump* clump = ClumpOf(renderObject);
    kit::Atomic* atomic = clump ? GetFirstAtomic(clump) : nullptr;
    if (atomic)
        kit::HierarchyUpdateMatrices(kit::AtomicGetSkinHierarchy(atomic));
    CObject::Draw();
}

void CCutsceneHeadActor::LoadAnim(const char* name)
{
    kit::Clump* clump = ClumpOf(renderObject);
    kit::Atomic* atomic = clump ? GetFirstAtomic(clump) : nullptr;
    kit::Hierarchy* hierarchy = atomic ? kit::AtomicGetSkinHierarchy(atomic) : nullptr;
    if (!hierarchy || !name)
        return;
    char entryName[64];
    std::snprintf(entryName, sizeof(entryName), "%s.anm", name);
    kit::Stream* stream = kit::Stream::OpenFile(CCutsceneDirector::kImagePath, kit::StreamAccess::Read);
    if (!stream)
        return;
    uint32_t offset = 0, size = 0;
    std::unique_ptr<kit::HierarchyAnimation> animation;
    // The offset and size come back in bytes, already checked against the archive's length, and
    // the size then serves as the read limit.
    if (CCutsceneDirector::FindArchiveEntry(entryName, static_cast<int64_t>(stream->Size()), offset, size)) {
        CModelStreamer::MakeRoomFor(size);
        // The animation is looked for inside its entry only.
        kit::ChunkHeader header;
        if (stream->Skip(offset) && stream->PushLimit(size)) {
            if (stream->FindChunk(kit::CHUNK_HIERARCHY_ANIMATION, &header))
                animation = kit::HierarchyAnimationStreamRead(*stream, header);
            stream->PopLimit(false);
        }
        if (!animation)
            TraceMessage("Cutscene head animation %s cannot be read\n", entryName);
    }
    kit::Stream::Close(stream);
    // The hierarchy takes shared ownership of the animation. When nothing could be read this is
    // passed over and the hierarchy keeps what it had.
    if (animation)
        kit::HierarchySetCurrentAnimation(hierarchy, std::shared_ptr<const kit::HierarchyAnimation>(std::move(animation)));
}
