// CHierarchyModelInfo: a model drawn as a kit clump (a frame hierarchy with atomics), and the
// kinds built on it: composite models assembled from placed atomic models, ped models and the
// null clump.
#pragma once

#include <cstdint>

#include "loading/ModelInfo.h"

namespace kit {
struct Clump;
struct Frame;
}  // namespace kit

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
    // Holds the clump with one more reference of the dictionary; its atomics draw the default way.
    virtual void SetClump(kit::Clump* newClump);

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

    int32_t clipGroup = kNoClipGroup;  // 0..24
    int32_t pedType = 0;               // ePedType
    int32_t statistics = 0;            // index into the ped statistics
    int32_t carClassMask = 0;
    CColModel* hitColModel = nullptr;  // built from the clump

    CPedModelInfo() : CHierarchyModelInfo(MODEL_KIND_PED) {}

    // As the hierarchy kind, then the hit collision model goes too.
    void DeleteRenderObject() override;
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
