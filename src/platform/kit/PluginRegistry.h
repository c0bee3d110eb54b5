// What the kit's objects use of the plug-in registry. Private to src/platform/kit.
#pragma once

#include <cstdint>

#include "platform/kit/Plugin.h"

namespace kit {

class Stream;

// Allocates and constructs the extension block of a new object of `type` and counts the object
// (null when the type has no plug-in data). Every kit object is created through this.
uint8_t* CreateExtension(ObjectType type, void* object);
// Runs the destructors (last registered first), frees the block and uncounts the object.
void DestroyExtension(ObjectType type, void* object, uint8_t* block);
// Runs the copiers from a source object's block into a clone's freshly constructed one.
void CopyExtension(ObjectType type, void* destination, uint8_t* destinationBlock, const void* source,
                   const uint8_t* sourceBlock);

// Reads the extension chunk (3) that must come next: each plug-in chunk goes to `builtIn` first
// (when given; it sets `handled`), then to the plug-in registered under its id; chunks nobody
// knows are skipped by their size. False on any failure.
using BuiltInChunkReader = bool (*)(Stream& stream, uint32_t id, uint32_t length, void* object, bool& handled);
bool ReadExtensionChunk(Stream& stream, ObjectType type, void* object, uint8_t* block,
                        BuiltInChunkReader builtIn = nullptr);
// The same for an extension chunk whose header was just read.
bool ReadExtensionPayload(Stream& stream, uint32_t size, ObjectType type, void* object, uint8_t* block,
                          BuiltInChunkReader builtIn = nullptr);
// Writes the extension chunk: the kit's own chunks from `builtIn` (when given), then one chunk per
// plug-in whose size callback asks for one.
using BuiltInChunkWriter = bool (*)(Stream& stream, const void* object);
bool WriteExtensionChunk(Stream& stream, ObjectType type, const void* object, const uint8_t* block,
                         BuiltInChunkWriter builtIn = nullptr);

// Forgets the registrations of every type that has no live objects (the engine terminates).
void ResetPluginRegistry();

}  // namespace kit
