/*
 * Manages the clump a model holds: taking it over, cloning it for instances, destroying it and
 * searching its frame tree. SetClump links the clump to the model, and the CreateInstance methods
 * copy it from then on. AssignFrameIds turns frame names into numeric ids, which FindFrameById and
 * CollectComponentFrames rely on, so it has to run before them. A composite model gets its clump
 * from BuildClumpFromInstances, which assembles clones of atomic models that are already loaded.
 */
#include "loading/HierarchyModelInfo.h"

#include <cstring>
#include <strings.h>

#include "core/Debug.h"
#include "loading/AtomicModelInfo.h"
#include "loading/CompositeInstance.h"
#include "loading/FrameNames.h"
#include "loading/ModelInfoStore.h"
#include "platform/kit/Clump.h"
#include "platform/kit/Frame.h"
#include "render/RenderPlugins.h"
#include "world/ColModel.h"

namespace {

bool UseDefaultRender(kit::Atomic* atomic, void*)
{
    CRenderPlugins::SetAtomicRenderCallback(atomic, nullptr);
    return true;
}

bool UsePlayerSkin(kit::Atomic* atomic, void*)
{
    CRenderPlugins::SetAtomicRenderCallback(atomic, CRenderPlugins::RenderWithPlayerSkin);
    return true;
}

// Depth first: a frame is tested before its children, and its children before its next sibling.
// The loop also covers the later siblings of the frame passed in, so a search below a root starts
// at the root's first child.
kit::Frame* FindInSubtree(kit::Frame* frame, CHierarchyModelInfo::FrameTest test, const void* data)
{
    for (; frame; frame = frame->next) {
        if (test(frame, data))
            return frame;
        if (kit::Frame* found = FindInSubtree(frame->child, test, data))
            return found;
    }
    return nullptr;
}

bool HasId(const kit::Frame* frame, const void* data)
{
    return CRenderPlugins::GetFrameModelInfo(frame) == CRenderPlugins::Word(*static_cast<const int32_t*>(data));
}

// Not yet given an id, and named as the row says.
bool IsUnassignedNamed(const kit::Frame* frame, const void* data)
{
    const char* name = CFrameNames::GetName(frame);
    return CRenderPlugins::GetFrameModelInfo(frame) == 0 && name &&
           strcasecmp(name, static_cast<const char*>(data)) == 0;
}

struct ComponentCollection
{
    kit::Frame** array;
    int32_t capacity;
};

bool CollectComponent(kit::Frame* frame, void* data)
{
    auto& collection = *static_cast<ComponentCollection*>(data);
    const CRenderPlugins::Word id = CRenderPlugins::GetFrameModelInfo(frame);
    // Id 0 marks a frame without an id, so slot 0 is never written; a capacity of 10 accepts ids 1
    // to 9. When two frames share an id, the one visited later stays in the slot.
    if (id > 0 && id < CRenderPlugins::Word(collection.capacity))
        collection.array[id] = frame;
    return true;
}

bool CollectBelow(kit::Frame* child, void* data)
{
    kit::FrameForAllInHierarchy(child, CollectComponent, data);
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
    // The placement is const, so a copy of it is attached to the frame's matrix and writes the
    // values there.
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
    // With no clump nothing happens, so a repeated call does not release the dictionary reference
    // twice.
    if (!clump)
        return;
    kit::ClumpDestroy(clump);
    clump = nullptr;
    ReleaseTexDictionaryRef();
}

// The caller gets a copy and the model keeps its own clump; null while the model has none.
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

// A clump already held is overwritten without being destroyed, so a caller checks for one first,
// as GiveClumpToModel does.
void CHierarchyModelInfo::SetClump(kit::Clump* newClump)
{
    clump = newClump;
    CRenderPlugins::SetClumpModelInfo(clump, this);
    AddTexDictionaryRef();
    if (!clump)
        return;
    // The comparison is case-sensitive, unlike the frame name search below.
    const bool player = std::strcmp(name, "playerh") == 0;
    kit::ClumpForAllAtomics(clump, player ? UsePlayerSkin : UseDefaultRender, nullptr);
}

kit::Frame* CHierarchyModelInfo::FindFrameBelow(kit::Frame* root, FrameTest test, const void* data)
{
    // Starting at the child leaves the root itself out of the search.
    return root ? FindInSubtree(root->child, test, data) : nullptr;
}

kit::Frame* CHierarchyModelInfo::FindFrameById(int32_t id) const
{
    return FindFrameBelow(kit::ClumpGetFrame(clump), HasId, &id);
}

// Slots whose id no frame carries are left untouched, so the caller clears the array before the
// call if it wants to tell them apart.
void CHierarchyModelInfo::CollectComponentFrames(kit::Frame** array, int32_t capacity) const
{
    CollectComponentFrames(kit::ClumpGetFrame(clump), array, capacity);
}

void CHierarchyModelInfo::CollectComponentFrames(kit::Frame* root, kit::Frame** array, int32_t capacity)
{
    if (!root || !array)
        return;
    ComponentCollection collection{array, capacity};
    kit::FrameForAllChildren(root, CollectBelow, &collection);
}

kit::Frame* CHierarchyModelInfo::FindUnassignedFrame(const char* name) const
{
    return FindFrameBelow(kit::ClumpGetFrame(clump), IsUnassignedNamed, name);
}

// The table ends at the row with a null name, and a null table does nothing. Each search passes
// over frames that already have an id, so two rows with the same name and ids 5 and 6 go to the
// first and second frame of that name, in search order. A row without a matching frame is skipped.
void CHierarchyModelInfo::AssignFrameIds(const CFrameIdRow* table)
{
    for (const CFrameIdRow* row = table; row && row->name; row++) {
        if (row->flags & CFrameIdRow::kNotById)
            continue;
        if (kit::Frame* frame = FindUnassignedFrame(row->name))
            CRenderPlugins::SetFrameModelInfo(frame, CRenderPlugins::Word(row->id));
    }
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
    // The root must be in place before the loop, since AddInstanceAtomic hangs each instance's
    // frame below it.
    kit::ClumpSetFrame(built, root);

    const CModelInfoStore::InstanceStore& instances = CModelInfoStore::GetInstanceStore();
    // The range is half-open: 3 to 5 uses records 3 and 4.
    for (int32_t i = firstInstance; i < endInstance; i++) {
        if (i < 0 || i >= instances.count)
            continue;
        const CCompositeInstance& instance = instances.records[i];
        const CModelInfo* model = CModelInfoStore::GetModelInfo(instance.modelIndex);
        if (!model || (model->kind != MODEL_KIND_ATOMIC && model->kind != MODEL_KIND_TIMED))
            continue;
        const auto& atomicModel = static_cast<const CAtomicModelInfo&>(*model);
        // An atomic model whose first level is not loaded yet adds nothing, so the model files
        // have to be read before this runs.
        if (!atomicModel.atomics[0])
            continue;
        // A failed instance is only traced; the rest are still added.
        if (!AddInstanceAtomic(built, atomicModel, instance.matrix))
            TraceMessage("Failed to allocate memory while creating template MLO.");
    }

    // A clump without atomics is dropped, which leaves the model without one, and CreateInstance
    // then returns null.
    if (kit::ClumpCountAtomics(built) > 0) {
        clump = built;
        CRenderPlugins::SetClumpModelInfo(clump, this);
    } else
        kit::ClumpDestroy(built);
}
