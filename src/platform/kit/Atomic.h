// Kit atomics: one geometry placed by a frame, drawn through a render callback.
#pragma once

#include <cstdint>

#include "platform/kit/Frame.h"
#include "platform/kit/Geometry.h"

namespace kit {

struct Atomic;
struct Clump;

enum : uint32_t
{
    ATOMIC_COLLISION_TEST = 0x01,
    ATOMIC_RENDER = 0x04,  // the visible flag: drawn only while set
};

// Draws an atomic (or decides not to); returns the atomic, or null to report a failure.
using AtomicRenderCallback = Atomic* (*)(Atomic* atomic);

struct Atomic : FrameObject
{
    Atomic() : FrameObject(ObjectType::Atomic) {}
    Geometry* geometry = nullptr;  // a reference of the atomic's own
    uint32_t flags = ATOMIC_COLLISION_TEST | ATOMIC_RENDER;
    Sphere boundingSphere;  // in the frame's space; taken from the geometry's first morph target
    AtomicRenderCallback renderCallback = nullptr;  // null draws with AtomicDefaultRender
    Clump* clump = nullptr;
    uint8_t* extension = nullptr;
};

Atomic* AtomicCreate();
// Takes the atomic out of its clump and off its frame and drops its geometry reference.
void AtomicDestroy(Atomic* atomic);
// A copy with the same geometry (a new reference), flags, render callback and bounding sphere,
// its plug-in data copied; it has no frame and no clump.
Atomic* AtomicClone(const Atomic* atomic);
void AtomicSetFrame(Atomic* atomic, Frame* frame);
Frame* AtomicGetFrame(const Atomic* atomic);
// Takes a reference to the geometry and drops the old one. The bounding sphere is taken from
// the new geometry unless `keepBoundingSphere`.
void AtomicSetGeometry(Atomic* atomic, Geometry* geometry, bool keepBoundingSphere = false);
Geometry* AtomicGetGeometry(const Atomic* atomic);
void AtomicSetFlags(Atomic* atomic, uint32_t flags);
uint32_t AtomicGetFlags(const Atomic* atomic);
// The bounding sphere in the frame's space.
const Sphere* AtomicGetBoundingSphere(Atomic* atomic);
// The bounding sphere placed by the frame's world matrix (its radius grown by the matrix's
// largest scale); the frame's space when the atomic has no frame.
Sphere AtomicGetWorldBoundingSphere(Atomic* atomic);
// Null sets the default.
void AtomicSetRenderCallback(Atomic* atomic, AtomicRenderCallback callback);
AtomicRenderCallback AtomicGetRenderCallback(const Atomic* atomic);
// Runs the atomic's render callback.
Atomic* AtomicRender(Atomic* atomic);
// The kit's own atomic drawing (AtomicDraw.cpp): each material's part of the geometry, lit by the
// lights of the drawing camera's world, coloured and textured by its material, deformed by its
// bones when skinned and with the material's environment map when the atomic has material
// effects on. Draws nothing outside a camera update; returns the atomic.
Atomic* AtomicDefaultRender(Atomic* atomic);

// An atomic chunk (20) whose header was just read: frame and geometry by index into the lists
// (the geometry from a chunk inside the atomic when `geometries` is empty), flags, extension.
// Null when it cannot be read or an index is out of range.
Atomic* AtomicStreamRead(Stream& stream, const ChunkHeader& header, const FrameList& frames,
                         const GeometryList& geometries);
bool AtomicStreamWrite(const Atomic* atomic, Stream& stream, const FrameList& frames, const GeometryList& geometries);

}  // namespace kit
