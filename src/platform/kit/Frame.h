// Kit frames: a hierarchy of local matrices, each with its world matrix and the objects that
// hang on it (atomics, cameras, lights).
//
// A frame's world matrix is its local matrix followed by its parent's world matrix. Code that
// writes a local matrix marks the frame updated (FrameUpdateObjects); the world matrices of its
// hierarchy are brought up to date when next asked for.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/kit/Kit.h"
#include "platform/kit/Plugin.h"

namespace kit {

class Stream;

// The base of every object that hangs on a frame.
struct FrameObject : Object
{
    explicit FrameObject(ObjectType t) : Object(t) {}
    struct Frame* frame = nullptr;
};

enum : uint8_t
{
    FRAME_LOCAL_CHANGED = 0x01,      // this frame's local matrix was written
    FRAME_HIERARCHY_CHANGED = 0x02,  // on a root: some frame below needs its world matrix again
};

struct Frame
{
    Matrix local;  // the modelling matrix, relative to the parent
    Matrix world;  // valid after FrameGetWorldMatrix
    Frame* parent = nullptr;
    Frame* child = nullptr;  // first child
    Frame* next = nullptr;   // next sibling
    std::vector<FrameObject*> objects;
    uint8_t dirty = 0;
    uint8_t* extension = nullptr;
};

// ---- creation ----
// A root frame with identity matrices.
Frame* FrameCreate();
// Destroys one frame: it leaves its parent, its children become roots and its objects are left
// without a frame. Null does nothing.
void FrameDestroy(Frame* frame);
// Destroys a frame and every frame below it.
void FrameDestroyHierarchy(Frame* frame);
// A copy of the frame and everything below it (matrices, plug-in data through the copiers; no
// objects), as a new root.
Frame* FrameCloneHierarchy(const Frame* frame);

// ---- hierarchy ----
// Makes `child` the last child of `parent`, taking it from its old parent. False for null
// frames, or when `parent` is `child` or lies below it.
bool FrameAddChild(Frame* parent, Frame* child);
// Makes the frame a root; its local matrix stays, so it now places the frame in the world.
void FrameRemoveChild(Frame* child);
Frame* FrameGetParent(const Frame* frame);
Frame* FrameGetRoot(Frame* frame);
// Frames below `frame`, every level.
int FrameCountDescendants(const Frame* frame);

// ---- matrices ----
Matrix* FrameGetMatrix(Frame* frame);
// The world matrix, brought up to date first.
const Matrix* FrameGetWorldMatrix(Frame* frame);
// Marks the frame's local matrix as written; the world matrices below it follow when read.
void FrameUpdateObjects(Frame* frame);
void FrameTransform(Frame* frame, const Matrix& matrix, Combine combine);
void FrameRotate(Frame* frame, const V3d& axis, float degrees, Combine combine);
void FrameTranslate(Frame* frame, const V3d& offset, Combine combine);
void FrameScale(Frame* frame, const V3d& scale, Combine combine);

// ---- walks ----
// The callbacks return false to stop the walk. In the walks of children and of objects the
// callback may remove or destroy the frame or object it is given; the walk of a whole hierarchy
// must be left with its frames in place.
using FrameCallback = bool (*)(Frame* frame, void* data);
using FrameObjectCallback = bool (*)(FrameObject* object, void* data);
// Each direct child of the frame, first to last.
void FrameForAllChildren(Frame* frame, FrameCallback callback, void* data);
// Each object attached to the frame.
void FrameForAllObjects(Frame* frame, FrameObjectCallback callback, void* data);
// The frame and every frame below it, depth first, each before its children.
void FrameForAllInHierarchy(Frame* frame, FrameCallback callback, void* data);

// ---- objects (used by atomics, cameras and lights) ----
void FrameAttachObject(Frame* frame, FrameObject* object);
void FrameDetachObject(FrameObject* object);

// ---- the frame list of a stored clump ----
struct FrameList
{
    std::vector<Frame*> frames;  // depth first; each frame's parent comes before it
};

// The frames of a hierarchy in stored order.
void FrameListMake(FrameList& list, Frame* root);
// Reads a frame list chunk whose header was just read (the stream is at its payload): frames,
// matrices, parents and each frame's extension. On failure every frame read is destroyed and
// the list is empty.
bool FrameListStreamRead(Stream& stream, const struct ChunkHeader& header, FrameList& list);
bool FrameListStreamWrite(const FrameList& list, Stream& stream);
// Destroys every frame of the list (those still in a clump too) and empties it.
void FrameListDestroy(FrameList& list);
// Index of a frame in the list, -1 when it is not there.
int FrameListFind(const FrameList& list, const Frame* frame);

}  // namespace kit
