#include "platform/kit/Hierarchy.h"

#include "platform/kit/Frame.h"
#include "platform/kit/Stream.h"
#include "platform/kit/StreamScope.h"

namespace kit {

namespace {

constexpr int32_t kStoredVersion = 0x100;
constexpr int32_t kMaxBones = 4096;

struct FrameBones
{
    int32_t boneId;
    Hierarchy* hierarchy;  // owned; set on a skeleton's root frame
};

FrameBones& Slot(void* data)
{
    return *static_cast<FrameBones*>(data);
}

const FrameBones& Slot(const void* data)
{
    return *static_cast<const FrameBones*>(data);
}

void Construct(void*, void* data, int32_t)
{
    Slot(data) = FrameBones{kNoBoneId, nullptr};
}

void Destroy(void*, void* data, int32_t)
{
    delete Slot(data).hierarchy;
    Slot(data).hierarchy = nullptr;
}

// A cloned frame keeps its bone id; its hierarchy is copied with no frames found yet.
void Copy(void*, void* destination, const void*, const void* source, int32_t)
{
    const FrameBones& from = Slot(source);
    FrameBones& to = Slot(destination);
    to.boneId = from.boneId;
    delete to.hierarchy;
    to.hierarchy = nullptr;
    if (from.hierarchy) {
        to.hierarchy = new Hierarchy(*from.hierarchy);
        for (HierarchyBone& bone : to.hierarchy->bones)
            bone.frame = nullptr;
    }
}

bool Read(Stream& stream, int32_t, void*, void* data, int32_t)
{
    int32_t version = 0, boneId = 0, boneCount = 0;
    if (!stream.ReadI32(version) || !stream.ReadI32(boneId) || !stream.ReadI32(boneCount) ||
        version != kStoredVersion || boneCount < 0 || boneCount > kMaxBones)
        return false;
    Hierarchy* hierarchy = nullptr;
    if (boneCount > 0) {
        hierarchy = new Hierarchy();
        bool read = stream.ReadI32(hierarchy->flags) && stream.ReadI32(hierarchy->keyFrameSize) &&
                    CountFits(stream, boneCount, 12);
        if (read)
            hierarchy->bones.resize(size_t(boneCount));
        for (size_t i = 0; read && i < hierarchy->bones.size(); ++i) {
            HierarchyBone& bone = hierarchy->bones[i];
            read = stream.ReadI32(bone.id) && stream.ReadI32(bone.index) && stream.ReadI32(bone.flags);
        }
        if (!read) {
            delete hierarchy;
            return false;
        }
    }
    FrameBones& slot = Slot(data);
    delete slot.hierarchy;
    slot.boneId = boneId;
    slot.hierarchy = hierarchy;
    return true;
}

int32_t Size(const void*, const void* data, int32_t)
{
    const FrameBones& slot = Slot(data);
    if (slot.boneId == kNoBoneId && !slot.hierarchy)
        return 0;
    return slot.hierarchy && !slot.hierarchy->bones.empty() ? int32_t(20 + 12 * slot.hierarchy->bones.size()) : 12;
}

bool Write(Stream& stream, int32_t, const void*, const void* data, int32_t)
{
    const FrameBones& slot = Slot(data);
    const Hierarchy* hierarchy = slot.hierarchy && !slot.hierarchy->bones.empty() ? slot.hierarchy : nullptr;
    bool written = stream.WriteI32(kStoredVersion) && stream.WriteI32(slot.boneId) &&
                   stream.WriteI32(hierarchy ? int32_t(hierarchy->bones.size()) : 0);
    if (hierarchy) {
        written = written && stream.WriteI32(hierarchy->flags) && stream.WriteI32(hierarchy->keyFrameSize);
        for (const HierarchyBone& bone : hierarchy->bones)
            written = written && stream.WriteI32(bone.id) && stream.WriteI32(bone.index) && stream.WriteI32(bone.flags);
    }
    return written;
}

void* FrameSlot(const Frame* frame)
{
    return const_cast<void*>(PluginData(frame, PluginOffset(ObjectType::Frame, kHierarchyPluginId)));
}

struct BoneSearch
{
    Hierarchy* hierarchy;
    int found;
};

bool FindBoneFrames(Frame* frame, void* data)
{
    auto* search = static_cast<BoneSearch*>(data);
    const int32_t id = FrameGetBoneId(frame);
    if (id == kNoBoneId)
        return true;
    for (HierarchyBone& bone : search->hierarchy->bones)
        if (bone.id == id && !bone.frame) {
            bone.frame = frame;
            ++search->found;
        }
    return true;
}

}  // namespace

bool AttachHierarchyPlugin()
{
    return RegisterPlugin(ObjectType::Frame, int32_t(sizeof(FrameBones)), kHierarchyPluginId, Construct, Destroy,
                          Copy) >= 0 &&
           RegisterPluginStream(ObjectType::Frame, kHierarchyPluginId, Read, Write, Size) >= 0;
}

int32_t FrameGetBoneId(const Frame* frame)
{
    const void* data = FrameSlot(frame);
    return data ? Slot(data).boneId : kNoBoneId;
}

bool FrameSetBoneId(Frame* frame, int32_t boneId)
{
    void* data = FrameSlot(frame);
    if (!data)
        return false;
    Slot(data).boneId = boneId;
    return true;
}

Hierarchy* FrameGetHierarchy(const Frame* frame)
{
    const void* data = FrameSlot(frame);
    return data ? Slot(data).hierarchy : nullptr;
}

bool FrameSetHierarchy(Frame* frame, const Hierarchy& hierarchy)
{
    void* data = FrameSlot(frame);
    if (!data)
        return false;
    delete Slot(data).hierarchy;
    Slot(data).hierarchy = new Hierarchy(hierarchy);
    return true;
}

int HierarchyAttachFrames(Hierarchy* hierarchy, Frame* root)
{
    if (!hierarchy || !root)
        return 0;
    for (HierarchyBone& bone : hierarchy->bones)
        bone.frame = nullptr;
    BoneSearch search{hierarchy, 0};
    FrameForAllInHierarchy(root, FindBoneFrames, &search);
    return search.found;
}

}  // namespace kit
