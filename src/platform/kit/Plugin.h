// The kit's plug-in registry: extra data that code outside the kit hangs on kit objects.
//
// A plug-in is registered per object type under a plug-in id, before any object of that type
// exists and before the engine starts. Every object of that type is then created with an
// extension block holding each plug-in's data at the offset the registration returned; the
// plug-in's constructor runs when the object is created, its copier when the object is cloned
// and its destructor when the object is destroyed. A plug-in may also give stream callbacks, so
// that its data is read from and written to the object's extension chunk under its id.
//
// Registrations last until the engine terminates.
#pragma once

#include <cstdint>

namespace kit {

class Stream;

enum class ObjectType : uint8_t
{
    Frame,
    Clump,
    Atomic,
    Geometry,
    Material,
    Texture,
    // Types below take no plug-ins; they are counted like the others.
    Raster,
    Image,
    TexDictionary,
    Camera,
    Light,
    World,
    Count,
};

// The first field of every kit object that can stand for itself (an entity's render object is
// an atomic or a clump, a frame holds atomics, cameras and lights).
struct Object
{
    explicit Object(ObjectType t) : type(t) {}
    ObjectType type;
};

using PluginConstructor = void (*)(void* object, void* data, int32_t size);
using PluginDestructor = void (*)(void* object, void* data, int32_t size);
using PluginCopier = void (*)(void* destination, void* destinationData, const void* source, const void* sourceData,
                              int32_t size);
// Reads `length` bytes of the plug-in's chunk (the stream is limited to them); false fails the
// read of the whole object.
using PluginStreamRead = bool (*)(Stream& stream, int32_t length, void* object, void* data, int32_t size);
// Writes exactly the bytes the size callback announced.
using PluginStreamWrite = bool (*)(Stream& stream, int32_t length, const void* object, const void* data, int32_t size);
// The bytes the plug-in will write for this object; 0 or less writes no chunk.
using PluginStreamSize = int32_t (*)(const void* object, const void* data, int32_t size);

// Registers `size` bytes (0 allowed) of data for every object of `type`. Any callback may be
// null. Returns the data's offset in the extension block, or -1 when refused: after the engine
// started, for a type that takes no plug-ins, while objects of the type exist, for an id already
// registered on the type with other callbacks or size, or for a negative size. The same
// registration made again returns its offset.
[[nodiscard]] int32_t RegisterPlugin(ObjectType type, int32_t size, uint32_t pluginId, PluginConstructor constructor,
                                     PluginDestructor destructor, PluginCopier copier);
// Gives the plug-in registered under `pluginId` on `type` its stream callbacks. Returns its data
// offset, or -1 when there is no such plug-in or the engine has started.
[[nodiscard]] int32_t RegisterPluginStream(ObjectType type, uint32_t pluginId, PluginStreamRead read,
                                           PluginStreamWrite write, PluginStreamSize size);
// The data offset of a registered plug-in, or -1.
int32_t PluginOffset(ObjectType type, uint32_t pluginId);

// The plug-in data at `offset` of an object (null for a null object or a negative offset).
template <class T> void* PluginData(T* object, int32_t offset)
{
    return object && offset >= 0 ? object->extension + offset : nullptr;
}
template <class T> const void* PluginData(const T* object, int32_t offset)
{
    return object && offset >= 0 ? object->extension + offset : nullptr;
}

// Objects of a type created and not yet destroyed.
int LiveObjectCount(ObjectType type);

}  // namespace kit
