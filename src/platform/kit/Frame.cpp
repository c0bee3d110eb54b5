/*
 * Keeps trees of frames with lazily computed world matrices, and stores such trees as frame lists.
 * A change to a local matrix marks two places, the frame and the root of its tree;
 * FrameGetWorldMatrix tests the root alone and, when it is marked, walks the whole tree once and
 * clears the marks. Siblings form a singly linked list, changed through Unlink and FrameAddChild,
 * and marking follows relinking so that the mark lands on the current root. Destroyed frames are
 * kept for reuse, and FrameCreate takes its frames from that store.
 */
#include "platform/kit/Frame.h"

#include <algorithm>

#include "platform/kit/ListCopy.h"
#include "platform/kit/PluginRegistry.h"
#include "platform/kit/Recycled.h"
#include "platform/kit/StreamScope.h"

namespace kit {

namespace {

constexpr size_t kStoredFrameSize = 56;  // 12 floats, parent index, matrix flags
constexpr int kMaxStoredDepth = 256;     // deeper hierarchies are refused (the walks recurse)

// The mark on the root lets a reader pass over an unchanged tree with one test; the mark on the
// frame tells Synchronise where recomputing begins. On a root both bits land on the same frame.
// The frame must not be null.
void MarkChanged(Frame* frame)
{
    frame->dirty |= FRAME_LOCAL_CHANGED;
    FrameGetRoot(frame)->dirty |= FRAME_HIERARCHY_CHANGED;
}

// Walks the links rather than the frames, so a first child and a later one are cut out alike: with
// children 1, 2 and 3, removing 2 makes the next of 1 point to 3. Nothing is marked here, as the
// world matrices of the frames left behind do not depend on the child.
void Unlink(Frame* child)
{
    Frame* parent = child->parent;
    if (!parent)
        return;
    Frame** link = &parent->child;
    while (*link && *link != child)
        link = &(*link)->next;
    if (*link)
        *link = child->next;
    child->parent = nullptr;
    child->next = nullptr;
}

// Brings the world matrices of a hierarchy up to date: a frame whose own matrix changed, or
// whose parent's world matrix was recomputed, is recomputed.
void Synchronise(Frame* frame, bool parentChanged)
{
    for (; frame; frame = frame->next) {
        // A change carries down to everything below it. In a chain of three with only the middle
        // frame marked, the top keeps its world matrix and the lower two are recomputed.
        const bool changed = parentChanged || (frame->dirty & FRAME_LOCAL_CHANGED);
        if (changed) {
            if (frame->parent)
                MatrixMultiply(frame->world, frame->local, frame->parent->world);
            else
                frame->world = frame->local;
        }
        // This also drops the hierarchy mark from a frame that was a root when marked and has
        // since been given a parent.
        frame->dirty = 0;
        // Siblings are taken by the loop and only children by recursion, so the stack grows with
        // the depth of the tree and not with its width. The parent's world matrix is finished
        // before its children use it.
        Synchronise(frame->child, changed);
    }
}

Frame* CloneBelow(const Frame* source)
{
    Frame* copy = FrameCreate();
    copy->local = source->local;
    CopyExtension(ObjectType::Frame, copy, copy->extension, source, source->extension);
    for (const Frame* child = source->child; child; child = child->next)
        FrameAddChild(copy, CloneBelow(child));
    return copy;
}

}  // namespace

// ---- creation ---------------------------------------------------------------------------------

Frame* FrameCreate()
{
    Frame* frame = Recycled<Frame>::Take();
    MatrixSetIdentity(frame->local);
    MatrixSetIdentity(frame->world);
    // A new frame starts marked, so its local matrix can be filled in before the first read
    // without marking again; CloneBelow and ReadFrames count on this.
    frame->dirty = FRAME_LOCAL_CHANGED | FRAME_HIERARCHY_CHANGED;
    frame->extension = CreateExtension(ObjectType::Frame, frame);
    return frame;
}

void FrameDestroy(Frame* frame)
{
    if (!frame)
        return;
    // Plug-in data goes first, while the frame still has its parent, children and objects.
    DestroyExtension(ObjectType::Frame, frame, frame->extension);
    Unlink(frame);
    // Removing the first child moves its next sibling into frame->child, so the loop ends. Each
    // child is marked as its own root on the way.
    while (frame->child)
        FrameRemoveChild(frame->child);
    for (FrameObject* object : frame->objects)
        object->frame = nullptr;
    // Kept as a new frame, with the room of its object list.
    std::vector<FrameObject*> objects = std::move(frame->objects);
    // The list is moved out because the assignment below would replace it; clear empties it but
    // keeps its capacity.
    objects.clear();
    *frame = Frame();
    frame->objects = std::move(objects);
    Recycled<Frame>::Keep(frame);
}

void FrameDestroyHierarchy(Frame* frame)
{
    if (!frame)
        return;
    // Each call unlinks the child it destroys, which brings up the next one.
    while (frame->child)
        FrameDestroyHierarchy(frame->child);
    FrameDestroy(frame);
}

Frame* FrameCloneHierarchy(const Frame* frame)
{
    return frame ? CloneBelow(frame) : nullptr;
}

// ---- hierarchy --------------------------------------------------------------------------------

bool FrameAddChild(Frame* parent, Frame* child)
{
    if (!parent || !child)
        return false;
    // Climbs from the new parent to its root. Meeting the child on the way means the link would
    // close a loop, and the walks would not end. This comes before Unlink, so a refused child
    // stays where it was.
    for (const Frame* above = parent; above; above = above->parent)
        if (above == child)
            return false;
    Unlink(child);
    child->parent = parent;
    Frame** link = &parent->child;
    while (*link)
        link = &(*link)->next;
    *link = child;
    MarkChanged(child);
    return true;
}

void FrameRemoveChild(Frame* child)
{
    if (!child || !child->parent)
        return;
    // Unlinking first makes the child its own root, so the mark lands on it and not on the tree it
    // left.
    Unlink(child);
    MarkChanged(child);
}

Frame* FrameGetParent(const Frame* frame)
{
    return frame ? frame->parent : nullptr;
}

Frame* FrameGetRoot(Frame* frame)
{
    while (frame && frame->parent)
        frame = frame->parent;
    return frame;
}

int FrameCountDescendants(const Frame* frame)
{
    int count = 0;
    for (const Frame* child = frame ? frame->child : nullptr; child; child = child->next)
        count += 1 + FrameCountDescendants(child);
    return count;
}

// ---- matrices ---------------------------------------------------------------------------------

Matrix* FrameGetMatrix(Frame* frame)
{
    // Writing through this pointer marks nothing. The caller has to follow with
    // FrameUpdateObjects, or later reads of the world matrix may return the old value.
    return frame ? &frame->local : nullptr;
}

const Matrix* FrameGetWorldMatrix(Frame* frame)
{
    if (!frame)
        return nullptr;
    // The whole tree is brought up to date even when one frame is asked for, so further reads cost
    // only the climb to the root until something is marked again.
    Frame* root = FrameGetRoot(frame);
    if (root->dirty & (FRAME_HIERARCHY_CHANGED | FRAME_LOCAL_CHANGED)) {
        // The root's siblings are not part of its hierarchy: synchronise it alone.
        Frame* next = root->next;
        root->next = nullptr;
        Synchronise(root, false);
        root->next = next;
    }
    return &frame->world;
}

void FrameUpdateObjects(Frame* frame)
{
    if (frame)
        MarkChanged(frame);
}

void FrameTransform(Frame* frame, const Matrix& matrix, Combine combine)
{
    if (!frame)
        return;
    // The first operand of the product applies first, as in Synchronise. Precombine therefore
    // works in the frame's own space, Postcombine in that of its parent.
    switch (combine) {
    case Combine::Replace:
        frame->local = matrix;
        break;
    case Combine::Precombine:
        MatrixMultiply(frame->local, matrix, frame->local);
        break;
    case Combine::Postcombine:
        MatrixMultiply(frame->local, frame->local, matrix);
        break;
    }
    MarkChanged(frame);
}

void FrameRotate(Frame* frame, const V3d& axis, float degrees, Combine combine)
{
    if (!frame)
        return;
    MatrixRotate(frame->local, axis, degrees, combine);
    MarkChanged(frame);
}

void FrameTranslate(Frame* frame, const V3d& offset, Combine combine)
{
    if (!frame)
        return;
    MatrixTranslate(frame->local, offset, combine);
    MarkChanged(frame);
}

void FrameScale(Frame* frame, const V3d& scale, Combine combine)
{
    if (!frame)
        return;
    MatrixScale(frame->local, scale, combine);
    MarkChanged(frame);
}

// ---- walks ------------------------------------------------------------------------------------

void FrameForAllChildren(Frame* frame, FrameCallback callback, void* data)
{
    if (!frame || !callback)
        return;
    for (Frame* child = frame->child; child;) {
        // Read before the callback, which may unlink or destroy this child. The next sibling must
        // stay in place.
        Frame* next = child->next;
        if (!callback(child, data))
            return;
        child = next;
    }
}

void FrameForAllObjects(Frame* frame, FrameObjectCallback callback, void* data)
{
    if (!frame || !callback)
        return;
    // A copy, so that the callback may detach or destroy the object it is given; that of up to
    // 16 objects stays on the stack, so the walk allocates nothing.
    constexpr size_t kOnStack = 16;
    const auto walk = [&](FrameObject* const* objects, size_t count) {
        for (size_t i = 0; i < count; ++i) {
            FrameObject* object = objects[i];
            // An earlier callback may have detached or destroyed this object. The search compares
            // pointers only, so a vanished object is skipped without being touched. Objects
            // attached during the walk are not visited.
            if (std::find(frame->objects.begin(), frame->objects.end(), object) == frame->objects.end())
                continue;
            if (!callback(object, data))
                return;
        }
    };
    WalkCopyOf<kOnStack>(frame->objects, walk);
}

namespace {

bool WalkHierarchy(Frame* frame, FrameCallback callback, void* data)
{
    // False is handed up through each level, so one refusal ends the whole walk and not just this
    // branch.
    if (!callback(frame, data))
        return false;
    for (Frame* child = frame->child; child;) {
        Frame* next = child->next;
        if (!WalkHierarchy(child, callback, data))
            return false;
        child = next;
    }
    return true;
}

}  // namespace

void FrameForAllInHierarchy(Frame* frame, FrameCallback callback, void* data)
{
    if (frame && callback)
        WalkHierarchy(frame, callback, data);
}

// ---- objects ----------------------------------------------------------------------------------

void FrameAttachObject(Frame* frame, FrameObject* object)
{
    if (!object)
        return;
    // Detaching first keeps an object in one list at a time, and makes a null frame mean plain
    // detaching.
    FrameDetachObject(object);
    if (!frame)
        return;
    frame->objects.push_back(object);
    object->frame = frame;
}

void FrameDetachObject(FrameObject* object)
{
    if (!object || !object->frame)
        return;
    auto& objects = object->frame->objects;
    objects.erase(std::remove(objects.begin(), objects.end(), object), objects.end());
    object->frame = nullptr;
}

// ---- frame lists ------------------------------------------------------------------------------

namespace {

// Putting a frame before its children gives it the lower index, which ReadFrames demands of a
// parent.
void AppendDepthFirst(FrameList& list, Frame* frame)
{
    list.frames.push_back(frame);
    for (Frame* child = frame->child; child; child = child->next)
        AppendDepthFirst(list, child);
}

bool ReadV3d(Stream& stream, V3d& v)
{
    return stream.ReadF32(v.x) && stream.ReadF32(v.y) && stream.ReadF32(v.z);
}

bool WriteV3d(Stream& stream, const V3d& v)
{
    return stream.WriteF32(v.x) && stream.WriteF32(v.y) && stream.WriteF32(v.z);
}

bool ReadFrames(Stream& stream, FrameList& list)
{
    ChunkHeader header;
    if (!ReadExpectedHeader(stream, CHUNK_STRUCT, header))
        return false;
    {
        ChunkScope scope(stream, header.size);
        int32_t count = 0;
        if (!scope.Entered() || !stream.ReadI32(count) || !CountFits(stream, count, kStoredFrameSize))
            return false;
        list.frames.reserve(size_t(count));
        std::vector<int> depths(size_t(count), 0);
        for (int32_t i = 0; i < count; ++i) {
            Frame* frame = FrameCreate();
            // Listed before its fields are read, so that FrameListDestroy also disposes of a frame
            // whose data turns out bad.
            list.frames.push_back(frame);
            int32_t parent = 0;
            uint32_t flags = 0;
            if (!ReadV3d(stream, frame->local.right) || !ReadV3d(stream, frame->local.up) ||
                !ReadV3d(stream, frame->local.at) || !ReadV3d(stream, frame->local.pos) || !stream.ReadI32(parent) ||
                !stream.ReadU32(flags))
                return false;
            // A parent must come before its child: that keeps the hierarchy free of loops.
            if (parent < -1 || parent >= i)
                return false;
            // A root has depth 0 and the parent's depth is already final. A single chain of 257
            // frames ends at depth 256 and is accepted; one more frame is refused.
            if (parent >= 0 && (depths[size_t(i)] = depths[size_t(parent)] + 1) > kMaxStoredDepth)
                return false;
            frame->local.flags = flags & (MATRIX_ORTHONORMAL | MATRIX_IDENTITY);
            if (parent >= 0)
                FrameAddChild(list.frames[size_t(parent)], frame);
        }
    }
    if (stream.Failed())
        return false;
    // The extensions come after the struct chunk, one for each frame in list order, so all the
    // frames must exist first.
    for (Frame* frame : list.frames)
        if (!ReadExtensionChunk(stream, ObjectType::Frame, frame, frame->extension))
            return false;
    return true;
}

}  // namespace

void FrameListMake(FrameList& list, Frame* root)
{
    list.frames.clear();
    if (root)
        AppendDepthFirst(list, root);
}

bool FrameListStreamRead(Stream& stream, const ChunkHeader& header, FrameList& list)
{
    list.frames.clear();
    if (!StreamVersionSupported(header.version))
        return false;
    bool read = false;
    {
        ChunkScope scope(stream, header.size);
        read = scope.Entered() && ReadFrames(stream, list) && !stream.Failed();
    }
    if (!read) {
        FrameListDestroy(list);
        return false;
    }
    return true;
}

bool FrameListStreamWrite(const FrameList& list, Stream& stream)
{
    const size_t start = stream.BeginChunk(CHUNK_FRAME_LIST);
    const size_t data = stream.BeginChunk(CHUNK_STRUCT);
    stream.WriteI32(int32_t(list.frames.size()));
    for (const Frame* frame : list.frames) {
        // A parent outside the list is stored as -1, which makes the top of a listed subtree a
        // root. The search is linear, so the cost grows with the square of the list's length.
        const int parent = frame->parent ? FrameListFind(list, frame->parent) : -1;
        WriteV3d(stream, frame->local.right);
        WriteV3d(stream, frame->local.up);
        WriteV3d(stream, frame->local.at);
        WriteV3d(stream, frame->local.pos);
        stream.WriteI32(parent);
        stream.WriteU32(frame->local.flags & (MATRIX_ORTHONORMAL | MATRIX_IDENTITY));
    }
    stream.EndChunk(data);
    for (const Frame* frame : list.frames)
        if (!WriteExtensionChunk(stream, ObjectType::Frame, frame, frame->extension))
            return false;
    return stream.EndChunk(start);
}

void FrameListDestroy(FrameList& list)
{
    // The order does not matter: destroying a parent turns its children into roots, and they are
    // still reached through the list.
    for (Frame* frame : list.frames)
        FrameDestroy(frame);
    list.frames.clear();
}

int FrameListFind(const FrameList& list, const Frame* frame)
{
    for (size_t i = 0; i < list.frames.size(); ++i)
        if (list.frames[i] == frame)
            return int(i);
    return -1;
}

}  // namespace kit
