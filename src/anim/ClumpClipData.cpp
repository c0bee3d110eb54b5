/*
 * Attaches animation data to a clump through a plugin slot holding one pointer: an array with one
 * bone per frame below the root, and the list of clips playing on it. InitClumpClipData builds the
 * data and fills the bones by walking the frame hierarchy; the look-ups then read that array by
 * name or frame id. The data belongs to the clump and is destroyed with it, or when
 * InitClumpClipData runs again, and the playing clips are deleted with it. Bones keep pointers to
 * their frames, so the data describes the hierarchy as it stood when built.
 */
#include "anim/ClumpClipData.h"

#include <new>
#include <strings.h>

#include <vector>

#include "anim/ClumpClips.h"
#include "anim/KeptBlocks.h"
#include "core/NameIndex.h"
#include "loading/FrameNames.h"
#include "platform/kit/Clump.h"
#include "platform/kit/Frame.h"
#include "platform/kit/Plugin.h"
#include "render/RenderPlugins.h"

namespace {

constexpr std::align_val_t kBoneAlignment{64};

int32_t ClipDataOffset()
{
    return kit::PluginOffset(kit::ObjectType::Clump, kAnimBlendPluginId);
}

CClumpClipData** ClipDataSlot(const kit::Clump* clump)
{
    // The slot is the clump's own data even when reached through a const clump.
    return static_cast<CClumpClipData**>(kit::PluginData(const_cast<kit::Clump*>(clump), ClipDataOffset()));
}

constexpr std::align_val_t kDataAlignment{alignof(CClumpClipData)};

CClumpBone* AllocateBones(int32_t count)
{
    // Take gives raw memory, so each bone is constructed in place before use.
    void* memory = CKeptBlocks::Take(sizeof(CClumpBone) * size_t(count), kBoneAlignment);
    if (!memory)
        return nullptr;
    CClumpBone* bones = static_cast<CClumpBone*>(memory);
    for (int32_t i = 0; i < count; i++)
        new (&bones[i]) CClumpBone();
    return bones;
}

void FreeBones(CClumpBone* bones, int32_t count)
{
    // The block size is worked out again from the count, which must therefore be the one given to
    // AllocateBones.
    CKeptBlocks::Give(bones, sizeof(CClumpBone) * size_t(count), kBoneAlignment);
}

CClumpClipData* NewClipData()
{
    void* memory = CKeptBlocks::Take(sizeof(CClumpClipData), kDataAlignment);
    return memory ? new (memory) CClumpClipData() : nullptr;
}

void DeleteClipData(CClumpClipData* data)
{
    // The object was built by placement new in a kept block, so its destructor is called by hand
    // before the block is given back.
    data->~CClumpClipData();
    CKeptBlocks::Give(data, sizeof(CClumpClipData), kDataAlignment);
}

// The clips playing on the clump are deleted with its data.
void DestroyClipData(kit::Clump* clump, CClumpClipData* data)
{
    // The clips go while the bones and the list head still exist. Both callers clear the clump's
    // slot only afterwards, so it still points at the data during this call.
    DeleteAllClips(clump);
    data->first.next = nullptr;
    FreeBones(data->bones, data->boneCount);
    DeleteClipData(data);
}

void ConstructClipData(void*, void* data, int32_t)
{
    *static_cast<CClumpClipData**>(data) = nullptr;
}

void DestructClipData(void* object, void* data, int32_t)
{
    CClumpClipData*& clipData = *static_cast<CClumpClipData**>(data);
    if (clipData)
        DestroyClipData(static_cast<kit::Clump*>(object), clipData);
    clipData = nullptr;
}

// A copied clump starts without clip data: the constructor already said so.
void CopyClipData(void*, void*, const void*, const void*, int32_t)
{}

struct BoneFill
{
    CClumpBone* bones;
    // The index of the next bone to fill, carried from one child's subtree to the next.
    int32_t next;
};

bool FillBone(kit::Frame* frame, void* data)
{
    auto& fill = *static_cast<BoneFill*>(data);
    // Nothing checks the array's end here; the descendant count taken in InitClumpClipData has to
    // cover every frame visited.
    CClumpBone& bone = fill.bones[fill.next++];
    const kit::V3d& position = kit::FrameGetMatrix(frame)->pos;
    bone.flags = 0;
    // The position is read once, when the data is built, so the clump should be in its rest pose
    // then.
    bone.restOffset = CVector(position.x, position.y, position.z);
    bone.frame = frame;
    return true;
}

bool FillChildBones(kit::Frame* child, void* data)
{
    kit::FrameForAllInHierarchy(child, FillBone, data);
    return true;
}

}  // namespace

bool AttachAnimBlendPlugin()
{
    return kit::RegisterPlugin(kit::ObjectType::Clump, sizeof(CClumpClipData*), kAnimBlendPluginId, ConstructClipData,
                               DestructClipData, CopyClipData) >= 0;
}

CClumpClipData* GetClumpClipData(const kit::Clump* clump)
{
    CClumpClipData** slot = ClipDataSlot(clump);
    return slot ? *slot : nullptr;
}

bool InitClumpClipData(kit::Clump* clump)
{
    CClumpClipData** slot = ClipDataSlot(clump);
    if (!slot)
        return false;
    // Building again starts afresh: the clips playing on the clump are deleted, and if memory then
    // runs out the clump is left without data.
    if (*slot) {
        DestroyClipData(clump, *slot);
        *slot = nullptr;
    }
    CClumpClipData* data = NewClipData();
    if (!data)
        return false;

    kit::Frame* root = kit::ClumpGetFrame(clump);
    // The root frame itself is not a bone: a root whose only child has two children of its own
    // gives 3 bones.
    const int32_t count = root ? kit::FrameCountDescendants(root) : 0;
    if (count > 0) {
        data->bones = AllocateBones(count);
        if (!data->bones) {
            DeleteClipData(data);
            return false;
        }
        data->boneCount = count;
        BoneFill fill{data->bones, 0};
        kit::FrameForAllChildren(root, FillChildBones, &fill);
        // FillBone zeroes the flags, so the first bone can be marked as the root only after the
        // walk.
        data->bones[0].flags = CClumpBone::kRoot;
    }
    *slot = data;
    // A clump without descendant frames also succeeds, with data but no bones; ClumpHasClipData is
    // false for it.
    return true;
}

bool ClumpHasClipData(const kit::Clump* clump)
{
    const CClumpClipData* data = GetClumpClipData(clump);
    return data && data->boneCount > 0;
}

CClumpBone* GetClumpBoneByName(const kit::Clump* clump, const char* name)
{
    CClumpClipData* data = GetClumpClipData(clump);
    if (!data || !name)
        return nullptr;
    CClumpBone* found = nullptr;
    for (int32_t i = 0; i < data->boneCount; i++) {
        const char* boneName = CFrameNames::GetName(data->bones[i].frame);
        // The search goes on after a match, so the last bone of a repeated name is returned.
        if (boneName && strcasecmp(boneName, name) == 0)
            found = &data->bones[i];
    }
    return found;
}

CNameIndex IndexClumpBonesByName(const kit::Clump* clump)
{
    const CClumpClipData* data = GetClumpClipData(clump);
    if (!data)
        return CNameIndex();
    std::vector<const char*> names(size_t(data->boneCount));
    for (int32_t i = 0; i < data->boneCount; i++)
        names[size_t(i)] = CFrameNames::GetName(data->bones[i].frame);
    // Keep::Last makes the index agree with GetClumpBoneByName on repeated names. Names are stored
    // in bone order, so a place found is a bone number.
    return CNameIndex(names.data(), data->boneCount, CNameIndex::Keep::Last);
}

void IndexClumpBonesByFrameId(const kit::Clump* clump, CClumpBone** table, int32_t capacity)
{
    CClumpClipData* data = GetClumpClipData(clump);
    if (!data || !table)
        return;
    for (int32_t i = 0; i < data->boneCount; i++) {
        const CRenderPlugins::Word id = CRenderPlugins::GetFrameModelInfo(data->bones[i].frame);
        // Ids from capacity upwards are skipped and a later bone with the same id replaces an
        // earlier one. Entries without a bone are not written, so the caller must clear the table
        // first.
        if (id < CRenderPlugins::Word(capacity))
            table[id] = &data->bones[i];
    }
}
