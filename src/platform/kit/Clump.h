// Kit clumps: a frame hierarchy with the atomics placed in it, read and written as one model.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/kit/Atomic.h"

namespace kit {

struct Clump : Object
{
    Clump() : Object(ObjectType::Clump) {}
    Frame* frame = nullptr;        // the root of the clump's hierarchy
    std::vector<Atomic*> atomics;  // in the order they were added
    uint32_t changes = 0;          // bumped whenever the atomic list changes
    uint8_t* extension = nullptr;
};

Clump* ClumpCreate();
// Destroys the clump's atomics, its frame hierarchy and the clump.
void ClumpDestroy(Clump* clump);
// A copy: the frame hierarchy is cloned, every atomic is cloned onto the matching cloned frame
// (atomics on frames outside the hierarchy keep their frame), plug-in data is copied.
Clump* ClumpClone(const Clump* clump);
void ClumpSetFrame(Clump* clump, Frame* frame);
Frame* ClumpGetFrame(const Clump* clump);
// Adds the atomic, taking it out of any other clump.
void ClumpAddAtomic(Clump* clump, Atomic* atomic);
void ClumpRemoveAtomic(Clump* clump, Atomic* atomic);
int ClumpCountAtomics(const Clump* clump);
// Runs the render callback of each atomic whose render flag is set, in order; returns the clump.
Clump* ClumpRender(Clump* clump);
using AtomicCallback = bool (*)(Atomic* atomic, void* data);
// Each atomic in order; the callback returns false to stop and may remove or destroy the atomic
// it is given.
void ClumpForAllAtomics(Clump* clump, AtomicCallback callback, void* data);

// A clump chunk (16) whose header was just read: its frames, geometries, atomics and extension.
// Every frame must lie in the first frame's hierarchy. Null when anything cannot be read.
Clump* ClumpStreamRead(Stream& stream, const ChunkHeader& header);
// Writes the clump; false when an atomic has no geometry or a frame outside the hierarchy.
bool ClumpStreamWrite(const Clump* clump, Stream& stream);

}  // namespace kit
