/*
 * Creates, copies, places, draws and streams atomics, the objects that tie one reference-counted
 * geometry to a frame. A new atomic comes from a recycling pool with its plug-in data attached,
 * and destruction undoes those links before handing it back. Drawing goes through a callback that
 * falls back to the kit's own when none is set. Reading and writing share one layout: a struct of
 * four integers, an inline geometry if there is no geometry list, then the extension.
 */
#include "platform/kit/Atomic.h"

#include <cmath>

#include "platform/kit/Clump.h"
#include "platform/kit/PluginRegistry.h"
#include "platform/kit/Recycled.h"
#include "platform/kit/StreamScope.h"

namespace kit {

namespace {

// A geometry that is null or has no morph targets leaves a default sphere, not the previous
// geometry's.
void TakeSphere(Atomic* atomic)
{
    const Geometry* geometry = atomic->geometry;
    atomic->boundingSphere =
        geometry && !geometry->morphTargets.empty() ? geometry->morphTargets[0].boundingSphere : Sphere{};
}

float RowLength(const V3d& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

}  // namespace

Atomic* AtomicCreate()
{
    Atomic* atomic = Recycled<Atomic>::Take();
    atomic->extension = CreateExtension(ObjectType::Atomic, atomic);
    return atomic;
}

void AtomicDestroy(Atomic* atomic)
{
    if (!atomic)
        return;
    // The plug-in data goes first, while the atomic still has its clump, frame and geometry.
    DestroyExtension(ObjectType::Atomic, atomic, atomic->extension);
    if (atomic->clump)
        ClumpRemoveAtomic(atomic->clump, atomic);
    FrameDetachObject(atomic);
    GeometryDestroy(atomic->geometry);
    *atomic = Atomic();
    // The fields were put back to their defaults just above, so the pool holds no stale pointers
    // to the old geometry, frame or clump.
    Recycled<Atomic>::Keep(atomic);
}

Atomic* AtomicClone(const Atomic* atomic)
{
    if (!atomic)
        return nullptr;
    Atomic* copy = AtomicCreate();
    copy->geometry = atomic->geometry;
    GeometryAddRef(copy->geometry);
    copy->flags = atomic->flags;
    // Copied rather than taken from the geometry again, since the source may hold a sphere kept
    // through keepBoundingSphere.
    copy->boundingSphere = atomic->boundingSphere;
    copy->renderCallback = atomic->renderCallback;
    CopyExtension(ObjectType::Atomic, copy, copy->extension, atomic, atomic->extension);
    return copy;
}

void AtomicSetFrame(Atomic* atomic, Frame* frame)
{
    if (atomic)
        FrameAttachObject(frame, atomic);
}

Frame* AtomicGetFrame(const Atomic* atomic)
{
    return atomic ? atomic->frame : nullptr;
}

void AtomicSetGeometry(Atomic* atomic, Geometry* geometry, bool keepBoundingSphere)
{
    if (!atomic)
        return;
    // Setting the same geometry again leaves its reference count alone, though the sphere below is
    // still refreshed. For a different one, the new reference is taken before the old is dropped.
    if (geometry != atomic->geometry) {
        GeometryAddRef(geometry);
        GeometryDestroy(atomic->geometry);
        atomic->geometry = geometry;
    }
    if (!keepBoundingSphere)
        TakeSphere(atomic);
}

Geometry* AtomicGetGeometry(const Atomic* atomic)
{
    return atomic ? atomic->geometry : nullptr;
}

void AtomicSetFlags(Atomic* atomic, uint32_t flags)
{
    if (atomic)
        atomic->flags = flags;
}

uint32_t AtomicGetFlags(const Atomic* atomic)
{
    return atomic ? atomic->flags : 0;
}

// The pointer leads into the atomic itself, so it follows later changes and must not outlive the
// atomic.
const Sphere* AtomicGetBoundingSphere(Atomic* atomic)
{
    return atomic ? &atomic->boundingSphere : nullptr;
}

Sphere AtomicGetWorldBoundingSphere(Atomic* atomic)
{
    if (!atomic)
        return Sphere{};
    Sphere sphere = atomic->boundingSphere;
    if (const Matrix* world = FrameGetWorldMatrix(atomic->frame)) {
        sphere.centre = TransformPoint(*world, sphere.centre);
        // The longest row is used so that the sphere still covers the geometry under uneven
        // scaling: rows of length 1, 2 and 1 turn a radius of 3 into 6.
        const float scale = std::fmax(RowLength(world->right), std::fmax(RowLength(world->up), RowLength(world->at)));
        sphere.radius *= scale;
    }
    return sphere;
}

void AtomicSetRenderCallback(Atomic* atomic, AtomicRenderCallback callback)
{
    if (atomic)
        atomic->renderCallback = callback;
}

AtomicRenderCallback AtomicGetRenderCallback(const Atomic* atomic)
{
    if (!atomic)
        return nullptr;
    // The default is chosen on each call and not stored, so the field stays null.
    return atomic->renderCallback ? atomic->renderCallback : AtomicDefaultRender;
}

Atomic* AtomicRender(Atomic* atomic)
{
    if (!atomic)
        return nullptr;
    return AtomicGetRenderCallback(atomic)(atomic);
}

// ---- streams ----------------------------------------------------------------------------------

namespace {

bool ReadAtomic(Stream& stream, Atomic* atomic, const FrameList& frames, const GeometryList& geometries)
{
    ChunkHeader header;
    int32_t frameIndex = 0, geometryIndex = 0, flags = 0, unused = 0;
    if (!ReadExpectedHeader(stream, CHUNK_STRUCT, header))
        return false;
    {
        ChunkScope scope(stream, header.size);
        if (!scope.Entered() || !stream.ReadI32(frameIndex) || !stream.ReadI32(geometryIndex) ||
            !stream.ReadI32(flags) || !stream.ReadI32(unused))
            return false;
    }
    // Tested again once the struct's scope has closed, which also catches a failure on leaving it.
    if (stream.Failed())
        return false;
    atomic->flags = uint32_t(flags);
    // With an empty frame list the index is ignored and the atomic stays without a frame.
    if (!frames.frames.empty()) {
        if (frameIndex < 0 || size_t(frameIndex) >= frames.frames.size())
            return false;
        AtomicSetFrame(atomic, frames.frames[size_t(frameIndex)]);
    }
    if (!geometries.geometries.empty()) {
        if (geometryIndex < 0 || size_t(geometryIndex) >= geometries.geometries.size())
            return false;
        // This also replaces the bounding sphere with the geometry's.
        AtomicSetGeometry(atomic, geometries.geometries[size_t(geometryIndex)]);
    } else {
        ChunkHeader chunk;
        Geometry* geometry = nullptr;
        if (!ReadExpectedHeader(stream, CHUNK_GEOMETRY, chunk) || !(geometry = GeometryStreamRead(stream, chunk)))
            return false;
        AtomicSetGeometry(atomic, geometry);
        GeometryDestroy(geometry);  // the atomic's reference remains
    }
    return ReadExtensionChunk(stream, ObjectType::Atomic, atomic, atomic->extension);
}

}  // namespace

Atomic* AtomicStreamRead(Stream& stream, const ChunkHeader& header, const FrameList& frames,
                         const GeometryList& geometries)
{
    // Tested before an atomic is made, so an unsupported version leaves nothing to undo.
    if (!StreamVersionSupported(header.version))
        return nullptr;
    Atomic* atomic = AtomicCreate();
    bool read = false;
    {
        ChunkScope scope(stream, header.size);
        read = scope.Entered() && ReadAtomic(stream, atomic, frames, geometries) && !stream.Failed();
    }
    if (!read) {
        // A read that broke off midway may already have attached a frame and a geometry;
        // destroying the atomic releases both.
        AtomicDestroy(atomic);
        return nullptr;
    }
    return atomic;
}

bool AtomicStreamWrite(const Atomic* atomic, Stream& stream, const FrameList& frames, const GeometryList& geometries)
{
    if (!atomic || !atomic->geometry)
        return false;
    const int frameIndex = FrameListFind(frames, atomic->frame);
    int geometryIndex = -1;
    // If the geometry is listed twice, the last index wins.
    for (size_t i = 0; i < geometries.geometries.size(); ++i)
        if (geometries.geometries[i] == atomic->geometry)
            geometryIndex = int(i);
    // An index may be missing only when its list is empty; 0 is then written in its place, which
    // the reader ignores.
    if ((!frames.frames.empty() && frameIndex < 0) || (!geometries.geometries.empty() && geometryIndex < 0))
        return false;
    const size_t start = stream.BeginChunk(CHUNK_ATOMIC);
    // Four integers of 4 bytes: frame index, geometry index, flags and an unused 0.
    stream.WriteChunkHeader(CHUNK_STRUCT, 16);
    stream.WriteI32(frameIndex < 0 ? 0 : frameIndex);
    stream.WriteI32(geometryIndex < 0 ? 0 : geometryIndex);
    stream.WriteI32(int32_t(atomic->flags));
    stream.WriteI32(0);
    if (geometries.geometries.empty() && !GeometryStreamWrite(atomic->geometry, stream))
        return false;
    return WriteExtensionChunk(stream, ObjectType::Atomic, atomic, atomic->extension) && stream.EndChunk(start);
}

}  // namespace kit
