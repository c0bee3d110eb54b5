#include "platform/kit/Clump.h"

#include <algorithm>

#include "platform/kit/ListCopy.h"
#include "platform/kit/PluginRegistry.h"
#include "platform/kit/Recycled.h"
#include "platform/kit/StreamScope.h"

namespace kit {

namespace {

constexpr uint32_t kClumpLightsAndCamerasFrom = 0x33000;
constexpr size_t kSmallestAtomicChunk = 3 * kChunkHeaderSize + 16;  // header, struct, extension

// The frame of a copied hierarchy that stands where `frame` stands among `original` and its
// siblings and everything below them (`copy` and its siblings having the same shape); null when
// `frame` is none of them.
Frame* Counterpart(const Frame* original, Frame* copy, const Frame* frame)
{
    for (; original && copy; original = original->next, copy = copy->next) {
        if (original == frame)
            return copy;
        if (Frame* below = Counterpart(original->child, copy->child, frame))
            return below;
    }
    return nullptr;
}

// The copy's frame for an atomic's frame: the one at its place in the copied hierarchy, or the
// frame itself when it lies outside the original hierarchy.
Frame* CopiedFrame(const Frame* originalRoot, Frame* copyRoot, Frame* frame)
{
    if (!originalRoot || !copyRoot || !frame)
        return frame;
    if (frame == originalRoot)
        return copyRoot;
    Frame* below = Counterpart(originalRoot->child, copyRoot->child, frame);
    return below ? below : frame;
}

}  // namespace

void ReleaseRecycledObjects()
{
    Recycled<Clump>::Release();
    Recycled<Atomic>::Release();
    Recycled<Frame>::Release();
}

Clump* ClumpCreate()
{
    Clump* clump = Recycled<Clump>::Take();
    clump->extension = CreateExtension(ObjectType::Clump, clump);
    return clump;
}

void ClumpDestroy(Clump* clump)
{
    if (!clump)
        return;
    DestroyExtension(ObjectType::Clump, clump, clump->extension);
    while (!clump->atomics.empty())
        AtomicDestroy(clump->atomics.back());
    FrameDestroyHierarchy(clump->frame);
    // Kept as a new clump, with the room of its atomic list.
    std::vector<Atomic*> atomics = std::move(clump->atomics);
    *clump = Clump();
    clump->atomics = std::move(atomics);
    Recycled<Clump>::Keep(clump);
}

Clump* ClumpClone(const Clump* clump)
{
    if (!clump)
        return nullptr;
    Clump* copy = ClumpCreate();
    copy->frame = FrameCloneHierarchy(clump->frame);
    copy->atomics.reserve(clump->atomics.size());
    for (const Atomic* atomic : clump->atomics) {
        Atomic* atomicCopy = AtomicClone(atomic);
        AtomicSetFrame(atomicCopy, CopiedFrame(clump->frame, copy->frame, atomic->frame));
        ClumpAddAtomic(copy, atomicCopy);
    }
    CopyExtension(ObjectType::Clump, copy, copy->extension, clump, clump->extension);
    return copy;
}

void ClumpSetFrame(Clump* clump, Frame* frame)
{
    if (clump)
        clump->frame = frame;
}

Frame* ClumpGetFrame(const Clump* clump)
{
    return clump ? clump->frame : nullptr;
}

void ClumpAddAtomic(Clump* clump, Atomic* atomic)
{
    if (!clump || !atomic || atomic->clump == clump)
        return;
    if (atomic->clump)
        ClumpRemoveAtomic(atomic->clump, atomic);
    clump->atomics.push_back(atomic);
    atomic->clump = clump;
    ++clump->changes;
}

void ClumpRemoveAtomic(Clump* clump, Atomic* atomic)
{
    if (!clump || !atomic || atomic->clump != clump)
        return;
    clump->atomics.erase(std::remove(clump->atomics.begin(), clump->atomics.end(), atomic), clump->atomics.end());
    atomic->clump = nullptr;
    ++clump->changes;
}

int ClumpCountAtomics(const Clump* clump)
{
    return clump ? int(clump->atomics.size()) : 0;
}

void ClumpForAllAtomics(Clump* clump, AtomicCallback callback, void* data)
{
    if (!clump || !callback)
        return;
    // The list is copied so that the callback may take atomics out; an atomic that has left the
    // clump by the time its turn comes is passed over. The copy of a clump of up to 64 atomics
    // stays on the stack, so the walk allocates nothing.
    constexpr size_t kOnStack = 64;
    const uint32_t changes = clump->changes;
    const auto walk = [&](Atomic* const* atomics, size_t count) {
        for (size_t i = 0; i < count; ++i) {
            Atomic* atomic = atomics[i];
            if (clump->changes != changes &&
                std::find(clump->atomics.begin(), clump->atomics.end(), atomic) == clump->atomics.end())
                continue;
            if (!callback(atomic, data))
                return;
        }
    };
    WalkCopyOf<kOnStack>(clump->atomics, walk);
}

// ---- streams ----------------------------------------------------------------------------------

namespace {

bool ReadClump(Stream& stream, Clump* clump)
{
    ChunkHeader header;
    int32_t atomicCount = 0, lightCount = 0, cameraCount = 0;
    if (!ReadExpectedHeader(stream, CHUNK_STRUCT, header))
        return false;
    {
        ChunkScope scope(stream, header.size);
        if (!scope.Entered() || !stream.ReadI32(atomicCount))
            return false;
        if (header.version >= kClumpLightsAndCamerasFrom &&
            (!stream.ReadI32(lightCount) || !stream.ReadI32(cameraCount)))
            return false;
    }
    if (stream.Failed() || !CountFits(stream, atomicCount, kSmallestAtomicChunk))
        return false;

    ChunkHeader chunk;
    FrameList frames;
    if (!stream.FindChunk(CHUNK_FRAME_LIST, &chunk) || !FrameListStreamRead(stream, chunk, frames))
        return false;
    // Frames outside the first one's hierarchy would belong to nobody.
    for (size_t i = 1; i < frames.frames.size(); ++i)
        if (!frames.frames[i]->parent) {
            FrameListDestroy(frames);
            return false;
        }
    if (!frames.frames.empty())
        clump->frame = frames.frames[0];

    GeometryList geometries;
    bool read = stream.FindChunk(CHUNK_GEOMETRY_LIST, &chunk) && GeometryListStreamRead(stream, chunk, geometries);
    clump->atomics.reserve(size_t(atomicCount));
    for (int32_t i = 0; read && i < atomicCount; ++i) {
        Atomic* atomic = nullptr;
        read = stream.FindChunk(CHUNK_ATOMIC, &chunk) && (atomic = AtomicStreamRead(stream, chunk, frames, geometries));
        if (read)
            ClumpAddAtomic(clump, atomic);
    }
    GeometryListRelease(geometries);
    // Light and camera chunks are passed over on the way to the extension.
    return read && stream.FindChunk(CHUNK_EXTENSION, &chunk) &&
           ReadExtensionPayload(stream, chunk.size, ObjectType::Clump, clump, clump->extension);
}

}  // namespace

Clump* ClumpStreamRead(Stream& stream, const ChunkHeader& header)
{
    if (!StreamVersionSupported(header.version))
        return nullptr;
    Clump* clump = ClumpCreate();
    bool read = false;
    {
        ChunkScope scope(stream, header.size);
        read = scope.Entered() && ReadClump(stream, clump) && !stream.Failed();
    }
    if (!read) {
        ClumpDestroy(clump);
        return nullptr;
    }
    return clump;
}

bool ClumpStreamWrite(const Clump* clump, Stream& stream)
{
    if (!clump)
        return false;
    FrameList frames;
    FrameListMake(frames, clump->frame);
    GeometryList geometries;  // no references taken: the list only numbers the geometries
    for (const Atomic* atomic : clump->atomics) {
        if (!atomic->geometry || (clump->frame && FrameListFind(frames, atomic->frame) < 0))
            return false;
        if (std::find(geometries.geometries.begin(), geometries.geometries.end(), atomic->geometry) ==
            geometries.geometries.end())
            geometries.geometries.push_back(atomic->geometry);
    }
    const size_t start = stream.BeginChunk(CHUNK_CLUMP);
    const bool withCounts = stream.WriteVersion() >= kClumpLightsAndCamerasFrom;
    stream.WriteChunkHeader(CHUNK_STRUCT, withCounts ? 12 : 4);
    stream.WriteI32(int32_t(clump->atomics.size()));
    if (withCounts) {
        stream.WriteI32(0);
        stream.WriteI32(0);
    }
    if (!FrameListStreamWrite(frames, stream) || !GeometryListStreamWrite(geometries, stream))
        return false;
    for (const Atomic* atomic : clump->atomics)
        if (!AtomicStreamWrite(atomic, stream, frames, geometries))
            return false;
    return WriteExtensionChunk(stream, ObjectType::Clump, clump, clump->extension) && stream.EndChunk(start);
}

}  // namespace kit
