// CHierarchyModelInfo: a model drawn as a kit clump (a frame hierarchy with atomics), and the
// kinds built on it: composite models assembled from placed atomic models, ped models and the
// null clump.
#pragma once

#include <cstdint>

#include "loading/ModelInfo.h"

namespace kit {
struct Atomic;
struct Clump;
struct Frame;
}  // namespace kit

// A row of a table that names frames of a model's hierarchy (component and bone tables): the
// frame's name, its id, and component flags. A table ends with a row without a name.
struct CFrameIdRow
{
    static constexpr uint32_t kNotById = 0x0001;  // the row's frame is not given the id

    const char* name;
    int32_t id;
    uint32_t flags;
};

class CHierarchyModelInfo : public CModelInfo
{
public:
    kit::Clump* clump = nullptr;

    CHierarchyModelInfo() : CModelInfo(MODEL_KIND_HIERARCHY) {}

    // ---- render objects ------------------------------------------------------------------------
    void DeleteRenderObject() override;
    kit::Object* CreateInstance() override;
    kit::Object* CreateInstance(const kit::Matrix& matrix) override;
    kit::Object* GetRenderObject() override;
    // Holds the clump with one more reference of the dictionary and marks its root frame with
    // this model; its atomics draw the default way ("playerh" with the player's skin).
    virtual void SetClump(kit::Clump* newClump);

    // ---- frames by id --------------------------------------------------------------------------
    // The first frame below the clump's root, depth first, whose frame id is `id`; null when none.
    kit::Frame* FindFrameById(int32_t id) const;
    // array[id] = the frame, for every frame below the root with an id in 1..capacity-1; a later
    // frame of the same id wins. The caller clears the array.
    void CollectComponentFrames(kit::Frame** array, int32_t capacity) const;
    // The same for the frames below `root`, the root of an instance of such a clump.
    static void CollectComponentFrames(kit::Frame* root, kit::Frame** array, int32_t capacity);
    // For each row without kNotById: the first frame below the root (depth first) that has no id
    // yet and whose name equals the row's without regard to case gets the row's id.
    void AssignFrameIds(const CFrameIdRow* table);
    // The first frame below the clump's root (depth first) that has no id and whose name equals
    // `name` without regard to case; null when none.
    kit::Frame* FindUnassignedFrame(const char* name) const;

    // The first frame below `root` (not `root` itself), depth first with each frame before its
    // children, for which `test` is true; null when none.
    using FrameTest = bool (*)(const kit::Frame* frame, const void* data);
    static kit::Frame* FindFrameBelow(kit::Frame* root, FrameTest test, const void* data);

protected:
    explicit CHierarchyModelInfo(CModelKind kind_) : CModelInfo(kind_) {}
};

class CCompositeModelInfo : public CHierarchyModelInfo
{
public:
    float drawDistance = 0.0f;
    int32_t firstInstance = 0;  // [first, end) in the composite instance store
    int32_t endInstance = 0;

    CCompositeModelInfo() : CHierarchyModelInfo(MODEL_KIND_COMPOSITE) {}

    // A clump of clones of the instances' atomic models, each placed by its instance; none when
    // no instance's model is loaded. A clump built before is destroyed first.
    void BuildClumpFromInstances();
};

class CPedModelInfo : public CHierarchyModelInfo
{
public:
    static constexpr int32_t kNoClipGroup = 25;
    static constexpr int32_t kMaxLowDetailAtomics = 16;
    static constexpr int32_t kNumHitSpheres = 8;
    // Frame names of the ped bones and their ids (the table ends with a row without a name).
    static const CFrameIdRow kPedBoneTable[];

    int32_t clipGroup = kNoClipGroup;  // 0..24
    int32_t pedType = 0;               // ePedType
    int32_t statistics = 0;            // index into the ped statistics
    int32_t carClassMask = 0;
    CColModel* hitColModel = nullptr;  // built from the clump

    CPedModelInfo() : CHierarchyModelInfo(MODEL_KIND_PED) {}

    // As the hierarchy kind, then the hit collision model goes too.
    void DeleteRenderObject() override;
    // As the hierarchy kind, then the bones get their ids and, when the model has none yet, the
    // hit collision model is built; "player" draws with the player's skin.
    void SetClump(kit::Clump* newClump) override;
    // Moves the atomics of a low-detail clump onto the frames of the model's clump whose names
    // match theirs from the second character on (without regard to case); the model's atomics
    // draw near, the moved ones far. Atomics that find no frame, and any past the sixteenth,
    // stay in `lowClump`, which the caller destroys.
    void SetLowDetailClump(kit::Clump* lowClump);
    // Builds the hit collision model (eight spheres on the ped's bones) from the clump; a sphere
    // whose frame is missing keeps radius 0 at the origin.
    void CreateHitColModel();
};

// A record that never has a render object.
class CNullClumpModelInfo : public CHierarchyModelInfo
{
public:
    int32_t spare = 0;

    CNullClumpModelInfo() : CHierarchyModelInfo(MODEL_KIND_NULL_CLUMP) {}

    void Shutdown() override {}
    kit::Object* CreateInstance() override { return nullptr; }
    kit::Object* CreateInstance(const kit::Matrix&) override { return nullptr; }
    void SetClump(kit::Clump*) override {}
};
