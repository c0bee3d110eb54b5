#include "loading/HierarchyModelInfo.h"

#include "core/Debug.h"
#include "loading/AtomicModelInfo.h"
#include "loading/ModelInfoStore.h"
#include "platform/kit/Clump.h"
#include "platform/kit/Frame.h"
#include "world/ColModel.h"

namespace {

bool UseDefaultRender(kit::Atomic* atomic, void*)
{
    kit::AtomicSetRenderCallback(atomic, nullptr);
    return true;
}

// A clone of an atomic model's first atomic on a frame of its own placed by `placement`, in the
// composite clump; false when either could not be made.
bool AddInstanceAtomic(kit::Clump* clump, const CAtomicModelInfo& model, const CMatrix& placement)
{
    kit::Atomic* clone = kit::AtomicClone(model.atomics[0]);
    kit::Frame* frame = kit::FrameCreate();
    if (!clone || !frame) {
        kit::AtomicDestroy(clone);
        kit::FrameDestroy(frame);
        return false;
    }
    CMatrix writer(placement);
    writer.AttachRwMatrixAndWrite(kit::FrameGetMatrix(frame), false);
    kit::FrameUpdateObjects(frame);
    kit::AtomicSetFrame(clone, frame);
    kit::FrameAddChild(kit::ClumpGetFrame(clump), frame);
    kit::ClumpAddAtomic(clump, clone);
    return true;
}

}  // namespace

void CHierarchyModelInfo::DeleteRenderObject()
{
    if (!clump)
        return;
    kit::ClumpDestroy(clump);
    clump = nullptr;
    ReleaseTexDictionaryRef();
}

kit::Object* CHierarchyModelInfo::CreateInstance()
{
    return clump ? kit::ClumpClone(clump) : nullptr;
}

kit::Object* CHierarchyModelInfo::CreateInstance(const kit::Matrix& matrix)
{
    kit::Clump* clone = clump ? kit::ClumpClone(clump) : nullptr;
    if (clone) {
        kit::Frame* root = kit::ClumpGetFrame(clone);
        *kit::FrameGetMatrix(root) = matrix;
        kit::FrameUpdateObjects(root);
    }
    return clone;
}

kit::Object* CHierarchyModelInfo::GetRenderObject()
{
    return clump;
}

void CHierarchyModelInfo::SetClump(kit::Clump* newClump)
{
    clump = newClump;
    AddTexDictionaryRef();
    if (clump)
        kit::ClumpForAllAtomics(clump, UseDefaultRender, nullptr);
}

void CCompositeModelInfo::BuildClumpFromInstances()
{
    // A clump built for an earlier level list gives way to the new one.
    if (clump) {
        kit::ClumpDestroy(clump);
        clump = nullptr;
    }
    kit::Clump* built = kit::ClumpCreate();
    kit::Frame* root = kit::FrameCreate();
    if (!built || !root) {
        kit::ClumpDestroy(built);
        kit::FrameDestroy(root);
        return;
    }
    kit::ClumpSetFrame(built, root);

    const CModelInfoStore::InstanceStore& instances = CModelInfoStore::GetInstanceStore();
    for (int32_t i = firstInstance; i < endInstance; i++) {
        if (i < 0 || i >= instances.count)
            continue;
        const CCompositeInstance& instance = instances.records[i];
        const CModelInfo* model = CModelInfoStore::GetModelInfo(instance.modelIndex);
        if (!model || (model->kind != MODEL_KIND_ATOMIC && model->kind != MODEL_KIND_TIMED))
            continue;
        const auto& atomicModel = static_cast<const CAtomicModelInfo&>(*model);
        if (!atomicModel.atomics[0])
            continue;
        if (!AddInstanceAtomic(built, atomicModel, instance.matrix))
            TraceMessage("Failed to allocate memory while creating template MLO.");
    }

    if (kit::ClumpCountAtomics(built) > 0)
        clump = built;
    else
        kit::ClumpDestroy(built);
}

void CPedModelInfo::DeleteRenderObject()
{
    CHierarchyModelInfo::DeleteRenderObject();
    delete hitColModel;
    hitColModel = nullptr;
}
