// CPedModelInfo: what a ped model does with its clump: bone ids, the low-detail atomics merged
// from a second clump and the hit collision model built on the bones.
#include <cstring>
#include <new>
#include <strings.h>

#include "loading/FrameNames.h"
#include "loading/HierarchyModelInfo.h"
#include "platform/kit/Atomic.h"
#include "platform/kit/Clump.h"
#include "platform/kit/Frame.h"
#include "render/RenderPlugins.h"
#include "world/ColModel.h"

// The second column is the id that kHitSpheres refers to: 2 is "Shead" and 11 is "Slowerlegr". The
// row with a null name ends the table.
const CFrameIdRow CPedModelInfo::kPedBoneTable[] = {
    {"Smid", 1, 0},   {"Shead", 2, 0},   {"Supperarml", 3, 0},  {"Supperarmr", 4, 0},
    {"SLhand", 5, 0}, {"SRhand", 6, 0},  {"Supperlegl", 7, 0},  {"Supperlegr", 8, 0},
    {"Sfootl", 9, 0}, {"Sfootr", 10, 0}, {"Slowerlegr", 11, 0}, {nullptr, 0, 0},
};

namespace {

constexpr uint8_t kHitSurface = 17;
constexpr uint8_t kHeadPiece = 6;  // its radius comes from the head's atomic

// One sphere of the hit model: on the frame of that name, or of that bone id when there is none.
struct HitSphereRow
{
    const char* frameName;
    int32_t boneId;
    uint8_t piece;
    float x;
    float z;
    float radius;
};

// "Storso" and "Slowerlegl" are found by name because kPedBoneTable gives them no id. The x and z
// values are offsets from the frame's position.
constexpr HitSphereRow kHitSpheres[] = {
    {nullptr, 2, kHeadPiece, 0.0f, 0.05f, 0.2f}, {"Storso", 0, 0, 0.0f, 0.15f, 0.2f},
    {"Storso", 0, 0, 0.0f, -0.05f, 0.3f},        {nullptr, 1, 1, 0.0f, -0.07f, 0.3f},
    {nullptr, 3, 2, 0.07f, -0.1f, 0.2f},         {nullptr, 4, 3, -0.07f, -0.1f, 0.2f},
    {"Slowerlegl", 0, 4, 0.0f, 0.07f, 0.25f},    {nullptr, 11, 5, 0.0f, 0.07f, 0.25f},
};
static_assert(std::size(kHitSpheres) == CPedModelInfo::kNumHitSpheres);

// Ignores case; a frame without a name never matches.
bool HasName(const kit::Frame* frame, const void* data)
{
    const char* name = CFrameNames::GetName(frame);
    return name && strcasecmp(name, static_cast<const char*>(data)) == 0;
}

// A name from its second character on (empty for an empty name).
const char* NameTail(const char* name)
{
    return name[0] ? name + 1 : name;
}

// The data is already a tail, so only the frame's name is cut here: "Shead" and "Xhead" both match
// "head".
bool SameNameTail(const kit::Frame* frame, const void* data)
{
    const char* name = CFrameNames::GetName(frame);
    return name && strcasecmp(NameTail(name), static_cast<const char*>(data)) == 0;
}

bool SetRenderCallback(kit::Atomic* atomic, void* data)
{
    CRenderPlugins::SetAtomicRenderCallback(atomic, reinterpret_cast<kit::Atomic* (*)(kit::Atomic*)>(data));
    return true;
}

void SetAllRenderCallbacks(kit::Clump* clump, kit::Atomic* (*callback)(kit::Atomic*))
{
    kit::ClumpForAllAtomics(clump, SetRenderCallback, reinterpret_cast<void*>(callback));
}

kit::Atomic* FirstAtomicOf(kit::Frame* frame)
{
    for (kit::FrameObject* object : frame->objects)
        if (object->type == kit::ObjectType::Atomic)
            return static_cast<kit::Atomic*>(object);
    return nullptr;
}

// The frame's place in the clump: its matrix followed by those of its parents up to the root.
kit::V3d PositionBelowRoot(kit::Frame* frame, const kit::Frame* root)
{
    // Works on a copy, so the frame's own matrix stays as it is. The root's matrix is left out: a
    // frame directly below the root gives its own position.
    kit::Matrix placement = *kit::FrameGetMatrix(frame);
    for (kit::Frame* parent = kit::FrameGetParent(frame); parent && parent != root;
         parent = kit::FrameGetParent(parent))
        kit::MatrixMultiply(placement, placement, *kit::FrameGetMatrix(parent));
    return placement.pos;
}

}  // namespace

void CPedModelInfo::DeleteRenderObject()
{
    CHierarchyModelInfo::DeleteRenderObject();
    // The model was built from the bones of the clump now gone. The null lets the next SetClump
    // build a new one.
    delete hitColModel;
    hitColModel = nullptr;
}

void CPedModelInfo::SetClump(kit::Clump* newClump)
{
    CHierarchyModelInfo::SetClump(newClump);
    if (!clump)
        return;
    // Must come before the hit model is built, as most of its spheres find their frames by these
    // ids.
    AssignFrameIds(kPedBoneTable);
    if (!hitColModel)
        CreateHitColModel();
    if (std::strcmp(name, "player") == 0)
        SetAllRenderCallbacks(clump, CRenderPlugins::RenderWithPlayerSkin);
}

void CPedModelInfo::SetLowDetailClump(kit::Clump* lowClump)
{
    if (!clump || !lowClump)
        return;
    // Set before the merge; afterwards the clump also holds the low-detail atomics, and they would
    // get the high-detail callback too.
    SetAllRenderCallbacks(clump, CRenderPlugins::RenderPedHiDetail);
    SetAllRenderCallbacks(lowClump, CRenderPlugins::RenderPedLoDetail);

    // Collected first because the moves below take atomics out of the list being walked. Those
    // past the limit stay in the low clump.
    kit::Atomic* atomics[kMaxLowDetailAtomics];
    int32_t count = 0;
    for (kit::Atomic* atomic : lowClump->atomics) {
        if (count == kMaxLowDetailAtomics)
            break;
        atomics[count++] = atomic;
    }

    kit::Frame* root = kit::ClumpGetFrame(clump);
    for (int32_t i = 0; i < count; i++) {
        kit::Atomic* atomic = atomics[i];
        const char* name = CFrameNames::GetName(kit::AtomicGetFrame(atomic));
        if (!name)
            continue;
        kit::Frame* frame = FindFrameBelow(root, SameNameTail, NameTail(name));
        // An atomic without a matching frame stays in the low clump, which is not destroyed here.
        if (!frame)
            continue;
        kit::AtomicSetFrame(atomic, frame);
        kit::ClumpRemoveAtomic(lowClump, atomic);
        kit::ClumpAddAtomic(clump, atomic);
    }
}

void CPedModelInfo::CreateHitColModel()
{
    auto* model = new (std::nothrow) CColModel();
    auto* spheres = new (std::nothrow) CCollisionSphere[kNumHitSpheres];
    // If either allocation fails, both are released and hitColModel stays as it was; deleting a
    // null pointer does nothing.
    if (!model || !spheres) {
        delete model;
        delete[] spheres;
        return;
    }

    kit::Frame* root = kit::ClumpGetFrame(clump);
    for (int32_t i = 0; i < kNumHitSpheres; i++) {
        const HitSphereRow& row = kHitSpheres[i];
        kit::Frame* frame = row.frameName ? FindFrameBelow(root, HasName, row.frameName) : FindFrameById(row.boneId);
        if (!frame) {
            // A zero-radius sphere holds the place of a missing bone, so no entry is left unset
            // and the count stays fixed.
            spheres[i].Set(0.0f, CVector(0.0f, 0.0f, 0.0f), kHitSurface, row.piece);
            continue;
        }
        float radius = row.radius;
        // Without an atomic on the head's frame the table's radius of 0.2 stays.
        if (row.piece == kHeadPiece)
            if (kit::Atomic* atomic = FirstAtomicOf(frame))
                radius = kit::AtomicGetBoundingSphere(atomic)->radius;
        const kit::V3d position = PositionBelowRoot(frame, root);
        // For bone 3 at (0.2, 0, 0.5) the offsets 0.07 and -0.1 put the centre at (0.27, 0, 0.4).
        spheres[i].Set(radius, CVector(position.x + row.x, position.y, position.z + row.z), kHitSurface, row.piece);
    }

    model->spheres = spheres;
    model->numSpheres = kNumHitSpheres;
    // The bounds are fixed numbers, not computed from the spheres.
    model->boundingSphere.Set(2.0f, CVector(0.0f, 0.0f, 0.0f), 0, 0);
    model->boundingBox.Set(CVector(-0.5f, -0.5f, -1.2f), CVector(0.5f, 0.5f, 1.2f), 0, 0);
    model->level = 0;
    // The old model goes only when its replacement is complete.
    delete hitColModel;
    hitColModel = model;
}
