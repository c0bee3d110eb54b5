/*
 * Keeps a bone id and an optional, owned bone table in a plug-in slot on frames, and plays
 * key-frame animations onto the frames of such a table. The slot callbacks construct, copy,
 * destroy and stream that data. Tables read from a stream or cloned with a frame have no links to
 * frames, so HierarchyAttachFrames has to run before a pose can land. The caller then sets an
 * animation, advances its time and calls HierarchyUpdateMatrices, which samples the tracks and
 * writes the frame matrices.
 */
#include "platform/kit/Hierarchy.h"

#include <cmath>

#include "platform/kit/Frame.h"
#include "platform/kit/Stream.h"
#include "platform/kit/StreamScope.h"

namespace kit {

namespace {

constexpr int32_t kStoredVersion = 0x100;
constexpr int32_t kMaxBones = 4096;
constexpr int32_t kAnimationVersion = 0x100;
constexpr int64_t kKeyBytes = 32;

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
        // The copied pointers still lead to the source skeleton's frames; left in place, animating
        // the clone would move the original. The animation stays shared, at the same time.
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
    // The slot changes only once everything has been read, so a failed read leaves the frame's
    // earlier data whole.
    FrameBones& slot = Slot(data);
    delete slot.hierarchy;
    slot.boneId = boneId;
    slot.hierarchy = hierarchy;
    return true;
}

// Has to agree with Write to the byte: version, id and count take 12, flags and key frame size 8
// more, and each bone 12, so three bones make 20 + 36 = 56. A table without bones counts as none.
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

// Callers have to check for null, the result without the plug-in. Casting the const away lets one
// lookup serve readers and writers.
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
    // Bones that share an id all take this frame, and each counts as found. A bone that already
    // has a frame keeps it, so the first frame visited wins.
    for (HierarchyBone& bone : search->hierarchy->bones)
        if (bone.id == id && !bone.frame) {
            bone.frame = frame;
            ++search->found;
        }
    return true;
}

// A NaN time would fail the comparisons in PoseAt, and a bad component would spread into the
// matrix.
bool Finite(const HierarchyKey& key)
{
    return std::isfinite(key.time) && std::isfinite(key.rotation[0]) && std::isfinite(key.rotation[1]) &&
           std::isfinite(key.rotation[2]) && std::isfinite(key.rotation[3]) && std::isfinite(key.translation.x) &&
           std::isfinite(key.translation.y) && std::isfinite(key.translation.z);
}

// The rotation of a unit quaternion as the rows of a kit matrix (right, up, at); no rotation for a
// quaternion of no length.
void SetRotationRows(Matrix& matrix, const float q[4])
{
    const float lengthSquared = q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3];
    if (!(lengthSquared > 0.0f)) {
        matrix.right = {1.0f, 0.0f, 0.0f};
        matrix.up = {0.0f, 1.0f, 0.0f};
        matrix.at = {0.0f, 0.0f, 1.0f};
        return;
    }
    // Dividing by the squared length cancels the quaternion's scale, so Slerp need not return
    // exact unit length. For x, y, z, w of 0, 0, 1, 1 the squared length is 2 and s is 1, so zz
    // and wz are 1, giving right (0, 1, 0) and up (-1, 0, 0): a quarter turn about z.
    const float s = 2.0f / lengthSquared;
    const float xx = q[0] * q[0] * s, yy = q[1] * q[1] * s, zz = q[2] * q[2] * s;
    const float xy = q[0] * q[1] * s, xz = q[0] * q[2] * s, yz = q[1] * q[2] * s;
    const float wx = q[3] * q[0] * s, wy = q[3] * q[1] * s, wz = q[3] * q[2] * s;
    matrix.right = {1.0f - yy - zz, xy + wz, xz - wy};
    matrix.up = {xy - wz, 1.0f - xx - zz, yz + wx};
    matrix.at = {xz + wy, yz - wx, 1.0f - xx - yy};
}

// The way from quaternion a to b by the fraction u, the short way round.
void Slerp(float out[4], const float a[4], const float b[4], float u)
{
    float cosine = a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3];
    float sign = 1.0f;
    // A quaternion and its negative are the same rotation, so when the cosine is negative b is
    // flipped to take the nearer of the two.
    if (cosine < 0.0f) {
        cosine = -cosine;
        sign = -1.0f;
    }
    float wa = 1.0f - u;
    float wb = u;
    // Close to parallel, sin(theta) nears zero and the division loses precision, so the linear
    // weights above stay. This also keeps acos from a cosine that rounding has pushed past 1.
    if (cosine < 0.9995f) {
        const float theta = std::acos(cosine);
        const float inverseSine = 1.0f / std::sin(theta);
        wa = std::sin((1.0f - u) * theta) * inverseSine;
        wb = std::sin(u * theta) * inverseSine;
    }
    for (int i = 0; i < 4; i++)
        out[i] = wa * a[i] + sign * wb * b[i];
}

// The bone's pose at the time: between the last key at or before it and the next one.
void PoseAt(const std::vector<HierarchyKey>& keys, float time, float rotation[4], V3d& translation)
{
    // Needs at least one key, and times that rise. With keys at 0, 1, 1 and 2 and time 1 the walk
    // stops at the second key at 1, so the later of equal times wins.
    size_t at = 0;
    while (at + 1 < keys.size() && keys[at + 1].time <= time)
        at++;
    const HierarchyKey& from = keys[at];
    // False past the last key, before the first, or exactly on a key; the last test also keeps the
    // division below from a zero span.
    const bool between = at + 1 < keys.size() && time > from.time && keys[at + 1].time > from.time;
    if (!between) {
        for (int i = 0; i < 4; i++)
            rotation[i] = from.rotation[i];
        translation = from.translation;
        return;
    }
    const HierarchyKey& to = keys[at + 1];
    const float u = (time - from.time) / (to.time - from.time);
    Slerp(rotation, from.rotation, to.rotation, u);
    translation = {from.translation.x + u * (to.translation.x - from.translation.x),
                   from.translation.y + u * (to.translation.y - from.translation.y),
                   from.translation.z + u * (to.translation.z - from.translation.z)};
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
    // Old links go first, because FindBoneFrames fills only bones without a frame; a bone not
    // found this time ends up null instead of keeping a stale pointer.
    for (HierarchyBone& bone : hierarchy->bones)
        bone.frame = nullptr;
    BoneSearch search{hierarchy, 0};
    FrameForAllInHierarchy(root, FindBoneFrames, &search);
    return search.found;
}

// ---- animations -------------------------------------------------------------------------------

std::unique_ptr<HierarchyAnimation> HierarchyAnimationStreamRead(Stream& stream, const ChunkHeader& header)
{
    ChunkScope scope(stream, header.size);
    auto animation = std::make_unique<HierarchyAnimation>();
    int32_t version = 0, trackCount = 0;
    bool read = scope.Entered() && stream.ReadI32(version) && stream.ReadI32(trackCount) &&
                stream.ReadF32(animation->duration) && version == kAnimationVersion && trackCount >= 0 &&
                trackCount <= kMaxBones && CountFits(stream, trackCount, 4) && std::isfinite(animation->duration) &&
                animation->duration >= 0.0f;
    if (read)
        animation->tracks.resize(size_t(trackCount));
    for (std::vector<HierarchyKey>& track : animation->tracks) {
        int32_t keyCount = 0;
        // Checked before the resize, so a key count the chunk cannot hold fails without allocating
        // for it.
        read = read && stream.ReadI32(keyCount) && CountFits(stream, keyCount, kKeyBytes);
        if (!read)
            break;
        track.resize(size_t(keyCount));
        for (HierarchyKey& key : track) {
            read = read && stream.ReadF32(key.time) && stream.ReadWords(key.rotation, 4) &&
                   stream.ReadF32(key.translation.x) && stream.ReadF32(key.translation.y) &&
                   stream.ReadF32(key.translation.z) && Finite(key);
        }
    }
    if (!read || stream.Failed())
        return nullptr;
    return animation;
}

void HierarchySetCurrentAnimation(Hierarchy* hierarchy, std::shared_ptr<const HierarchyAnimation> animation)
{
    if (!hierarchy)
        return;
    hierarchy->animation = std::move(animation);
    hierarchy->animationTime = 0.0f;
}

void HierarchyAddAnimationTime(Hierarchy* hierarchy, float seconds)
{
    if (!hierarchy || !hierarchy->animation || !(seconds > 0.0f))
        return;
    const float duration = hierarchy->animation->duration;
    float time = hierarchy->animationTime + seconds;
    if (duration > 0.0f) {
        // With a duration of 2, 1.5 + 1 gives 2.5 and wraps to 0.5; a time equal to the duration
        // wraps to 0.
        if (time >= duration)
            time = std::fmod(time, duration);
    } else {
        time = 0.0f;
    }
    // An infinite sum makes fmod return NaN; starting over keeps that from sticking in the stored
    // time.
    hierarchy->animationTime = std::isfinite(time) ? time : 0.0f;
}

void HierarchyUpdateMatrices(Hierarchy* hierarchy)
{
    if (!hierarchy || !hierarchy->animation)
        return;
    const std::vector<std::vector<HierarchyKey>>& tracks = hierarchy->animation->tracks;
    // Track b drives bone b by position, not by id. When the counts differ, the surplus bones or
    // tracks are left out.
    for (size_t b = 0; b < hierarchy->bones.size() && b < tracks.size(); b++) {
        Frame* frame = hierarchy->bones[b].frame;
        if (!frame || tracks[b].empty())
            continue;
        float rotation[4];
        V3d translation;
        PoseAt(tracks[b], hierarchy->animationTime, rotation, translation);
        Matrix& matrix = *FrameGetMatrix(frame);
        SetRotationRows(matrix, rotation);
        matrix.pos = translation;
        // Both calls follow the writes to the rows and the position, so that they work from the
        // finished pose.
        MatrixUpdate(&matrix);
        FrameUpdateObjects(frame);
    }
}

}  // namespace kit
