/*
 * Stores a skin on each geometry and a hierarchy link on each atomic, both as a single pointer in
 * plug-in data. AttachSkinPlugin registers the callbacks that construct, copy, destroy, read and
 * write these slots, and must succeed before the accessors have a slot to use. A geometry owns its
 * SkinData, while an atomic only borrows its Hierarchy. Skins enter through ReadSkin or
 * GeometrySetSkin, and both put them through SkinFits before replacing the old one.
 */
#include "platform/kit/Skin.h"

#include "platform/kit/Atomic.h"
#include "platform/kit/Geometry.h"
#include "platform/kit/Stream.h"
#include "platform/kit/StreamScope.h"

namespace kit {

namespace {

SkinData*& SkinSlot(void* data)
{
    return *static_cast<SkinData**>(data);
}

void ConstructSkin(void*, void* data, int32_t)
{
    // The slot must start null, because DestroySkin and the setters delete whatever it holds.
    SkinSlot(data) = nullptr;
}

void DestroySkin(void*, void* data, int32_t)
{
    delete SkinSlot(data);
    SkinSlot(data) = nullptr;
}

void CopySkin(void*, void* destination, const void*, const void* source, int32_t)
{
    const SkinData* skin = *static_cast<SkinData* const*>(source);
    // A deep copy, since each geometry deletes its own skin; sharing the pointer would free it
    // twice.
    SkinSlot(destination) = skin ? new SkinData(*skin) : nullptr;
}

bool SkinFits(const SkinData& skin, int vertexCount)
{
    // Four influences a vertex: 100 vertices need exactly 400 indices and 400 weights.
    const size_t perVertex = size_t(vertexCount) * 4;
    // The used-bone count is stored in one byte, hence the limit of 255.
    if (skin.boneIndices.size() != perVertex || skin.weights.size() != perVertex ||
        skin.inverseBindMatrices.size() != skin.boneCount || skin.usedBones.size() > 255)
        return false;
    for (uint8_t bone : skin.usedBones)
        if (bone >= skin.boneCount)
            return false;
    // With a bone count of 0 no index can pass, so such a skin fits only a geometry without
    // vertices.
    for (uint8_t bone : skin.boneIndices)
        if (bone >= skin.boneCount)
            return false;
    return true;
}

bool ReadSkin(Stream& stream, int32_t, void* object, void* data, int32_t)
{
    const auto* geometry = static_cast<const Geometry*>(object);
    auto skin = new SkinData();
    uint8_t usedCount = 0, pad = 0;
    // The size is checked before the vectors grow to counts taken from the stream. A vertex takes
    // 20 bytes (4 indices and four 4-byte weights) and a matrix 64: 100 vertices, 30 bones and 20
    // used bones come to 20 + 2000 + 1920 = 3940.
    bool read = stream.ReadU8(skin->boneCount) && stream.ReadU8(usedCount) &&
                stream.ReadU8(skin->mostWeightsPerVertex) && stream.ReadU8(pad) &&
                CountFits(stream, int64_t(usedCount) + int64_t(geometry->vertexCount) * 20 + skin->boneCount * 64, 1);
    if (read) {
        skin->usedBones.resize(usedCount);
        skin->boneIndices.resize(size_t(geometry->vertexCount) * 4);
        skin->weights.resize(size_t(geometry->vertexCount) * 4);
        skin->inverseBindMatrices.resize(skin->boneCount);
        read = stream.Read(skin->usedBones.data(), usedCount) &&
               stream.Read(skin->boneIndices.data(), skin->boneIndices.size());
        // The weights and the 4 x 4 matrices are arrays of floats, read whole.
        static_assert(sizeof(skin->inverseBindMatrices[0]) == 16 * sizeof(float));
        read = read && stream.ReadWords(skin->weights.data(), skin->weights.size()) &&
               stream.ReadWords(skin->inverseBindMatrices.data(), skin->inverseBindMatrices.size() * 16);
    }
    // Until this check passes the new skin belongs to this function, and a failure leaves the
    // geometry's present skin in place.
    if (!read || !SkinFits(*skin, geometry->vertexCount)) {
        delete skin;
        return false;
    }
    delete SkinSlot(data);
    SkinSlot(data) = skin;
    return true;
}

int32_t SkinSize(const void*, const void* data, int32_t)
{
    const SkinData* skin = *static_cast<SkinData* const*>(data);
    if (!skin)
        return 0;
    // Must equal what WriteSkin puts out, term by term; the 4 is its three count bytes and the
    // padding byte.
    return int32_t(4 + skin->usedBones.size() + skin->boneIndices.size() + skin->weights.size() * 4 +
                   skin->inverseBindMatrices.size() * 64);
}

bool WriteSkin(Stream& stream, int32_t, const void*, const void* data, int32_t)
{
    // The order of fields mirrors ReadSkin: used bones, indices, weights, matrices. A change to
    // one needs the same change in the other and in SkinSize.
    const SkinData* skin = *static_cast<SkinData* const*>(data);
    bool written = stream.WriteU8(skin->boneCount) && stream.WriteU8(uint8_t(skin->usedBones.size())) &&
                   stream.WriteU8(skin->mostWeightsPerVertex) && stream.WriteU8(0) &&
                   stream.Write(skin->usedBones.data(), skin->usedBones.size()) &&
                   stream.Write(skin->boneIndices.data(), skin->boneIndices.size());
    for (float weight : skin->weights)
        written = written && stream.WriteF32(weight);
    for (const auto& matrix : skin->inverseBindMatrices)
        for (float value : matrix)
            written = written && stream.WriteF32(value);
    return written;
}

void ConstructHierarchyLink(void*, void* data, int32_t)
{
    *static_cast<Hierarchy**>(data) = nullptr;
}

// Copies the pointer alone, so a copied atomic follows the same hierarchy as its source until it
// is given another.
void CopyHierarchyLink(void*, void* destination, const void*, const void* source, int32_t)
{
    *static_cast<Hierarchy**>(destination) = *static_cast<Hierarchy* const*>(source);
}

}  // namespace

bool AttachSkinPlugin()
{
    const int32_t size = int32_t(sizeof(void*));
    // The slot is registered before the stream callbacks that fill it, and the first negative
    // result stops the chain. No destructor is given for atomics because the link owns nothing.
    return RegisterPlugin(ObjectType::Geometry, size, kSkinPluginId, ConstructSkin, DestroySkin, CopySkin) >= 0 &&
           RegisterPluginStream(ObjectType::Geometry, kSkinPluginId, ReadSkin, WriteSkin, SkinSize) >= 0 &&
           RegisterPlugin(ObjectType::Atomic, size, kSkinPluginId, ConstructHierarchyLink, nullptr,
                          CopyHierarchyLink) >= 0;
}

SkinData* GeometryGetSkin(Geometry* geometry)
{
    void* data = PluginData(geometry, PluginOffset(ObjectType::Geometry, kSkinPluginId));
    return data ? SkinSlot(data) : nullptr;
}

const SkinData* GeometryGetSkin(const Geometry* geometry)
{
    return GeometryGetSkin(const_cast<Geometry*>(geometry));
}

bool GeometrySetSkin(Geometry* geometry, const SkinData& skin)
{
    void* data = PluginData(geometry, PluginOffset(ObjectType::Geometry, kSkinPluginId));
    // A refused skin leaves the old one attached, as the check comes before the delete.
    if (!data || !SkinFits(skin, geometry->vertexCount))
        return false;
    delete SkinSlot(data);
    SkinSlot(data) = new SkinData(skin);
    return true;
}

void AtomicSetSkinHierarchy(Atomic* atomic, Hierarchy* hierarchy)
{
    if (void* data = PluginData(atomic, PluginOffset(ObjectType::Atomic, kSkinPluginId)))
        *static_cast<Hierarchy**>(data) = hierarchy;
}

Hierarchy* AtomicGetSkinHierarchy(const Atomic* atomic)
{
    const void* data = PluginData(atomic, PluginOffset(ObjectType::Atomic, kSkinPluginId));
    return data ? *static_cast<Hierarchy* const*>(data) : nullptr;
}

}  // namespace kit
