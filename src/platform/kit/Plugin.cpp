/*
 * Gives kit objects a block of extra bytes in which registered plug-ins keep their data, and
 * streams that data as chunks inside an extension chunk. RegisterPlugin lays the plug-ins of a
 * type out one after another, so it needs a stopped engine and, for a new plug-in, no live objects
 * of the type. CreateExtension, CopyExtension and DestroyExtension then run the callbacks at those
 * offsets, and the read and write functions use the same entries. Blocks of destroyed objects are
 * kept per type for reuse until the layout changes or the registry is reset.
 */
#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/kit/Kit.h"
#include "platform/kit/PluginRegistry.h"
#include "platform/kit/Stream.h"

namespace kit {

namespace {

// Texture is the last type that takes plug-ins, so its value 5 gives 6 registries; the order of
// ObjectType matters here.
constexpr int kPluginTypes = int(ObjectType::Texture) + 1;
constexpr int32_t kDataAlignment = 8;  // every plug-in's data may hold pointers

struct PluginEntry
{
    uint32_t id = 0;
    int32_t offset = 0;
    int32_t size = 0;
    PluginConstructor constructor = nullptr;
    PluginDestructor destructor = nullptr;
    PluginCopier copier = nullptr;
    PluginStreamRead read = nullptr;
    PluginStreamWrite write = nullptr;
    PluginStreamSize streamSize = nullptr;
};

struct TypeRegistry
{
    std::vector<PluginEntry> entries;
    int32_t blockSize = 0;
};

TypeRegistry gRegistries[kPluginTypes];
int gLiveObjects[int(ObjectType::Count)];
// The extension blocks of destroyed objects, by type, for the next objects of the type: each
// kept block starts with the next one's address (every block is a whole number of 8 bytes). A
// type's kept blocks that run dry grow by half of the blocks it has made (live or kept).
uint8_t* gKeptBlocks[kPluginTypes];
int gBlocksMade[kPluginTypes];
constexpr int kLeastBlockGrowth = 16;

void KeepBlock(int type, uint8_t* block)
{
    // The link overwrites the block's first bytes, so the destructors must have run before a block
    // comes here.
    std::memcpy(block, &gKeptBlocks[type], sizeof(uint8_t*));
    gKeptBlocks[type] = block;
}

void GrowKeptBlocks(int type, int32_t blockSize)
{
    // Starting from none, the batches are 16, 16 and 16, then 24 once 48 blocks exist.
    const int more = std::max(kLeastBlockGrowth, gBlocksMade[type] / 2);
    for (int i = 0; i < more; ++i)
        KeepBlock(type, new uint8_t[size_t(blockSize)]);
    gBlocksMade[type] += more;
}

void ReleaseKeptBlocks(int type)
{
    while (uint8_t* block = gKeptBlocks[type]) {
        std::memcpy(&gKeptBlocks[type], block, sizeof(uint8_t*));
        delete[] block;
        --gBlocksMade[type];
    }
}

bool TakesPlugins(ObjectType type)
{
    return int(type) < kPluginTypes;
}

PluginEntry* FindEntry(ObjectType type, uint32_t id)
{
    if (!TakesPlugins(type))
        return nullptr;
    for (PluginEntry& entry : gRegistries[int(type)].entries)
        if (entry.id == id)
            return &entry;
    return nullptr;
}

}  // namespace

int32_t RegisterPlugin(ObjectType type, int32_t size, uint32_t pluginId, PluginConstructor constructor,
                       PluginDestructor destructor, PluginCopier copier)
{
    if (EngineStarted() || !TakesPlugins(type) || size < 0 || size > 0x100000)
        return -1;
    // The same registration again (the engine restarted while objects of the type lived on)
    // keeps its place.
    if (const PluginEntry* existing = FindEntry(type, pluginId))
        return existing->size == size && existing->constructor == constructor && existing->destructor == destructor &&
                       existing->copier == copier
                   ? existing->offset
                   : -1;
    // Live objects have blocks of the present layout, with no room for another entry.
    if (gLiveObjects[int(type)] > 0)
        return -1;
    TypeRegistry& registry = gRegistries[int(type)];
    PluginEntry entry;
    entry.id = pluginId;
    entry.offset = registry.blockSize;
    entry.size = size;
    entry.constructor = constructor;
    entry.destructor = destructor;
    entry.copier = copier;
    // The kept blocks are of the old size.
    ReleaseKeptBlocks(int(type));
    // Sizes round up to 8: 4 bytes take 8 and 12 take 16. A size of 0 adds nothing, so the next
    // entry gets the same offset.
    registry.blockSize += (size + kDataAlignment - 1) / kDataAlignment * kDataAlignment;
    registry.entries.push_back(entry);
    return entry.offset;
}

int32_t RegisterPluginStream(ObjectType type, uint32_t pluginId, PluginStreamRead read, PluginStreamWrite write,
                             PluginStreamSize size)
{
    PluginEntry* entry = FindEntry(type, pluginId);
    if (EngineStarted() || !entry)
        return -1;
    // Live objects are no obstacle here, as stream callbacks leave the layout alone; a second call
    // replaces the callbacks of the first.
    entry->read = read;
    entry->write = write;
    entry->streamSize = size;
    return entry->offset;
}

int32_t PluginOffset(ObjectType type, uint32_t pluginId)
{
    const PluginEntry* entry = FindEntry(type, pluginId);
    return entry ? entry->offset : -1;
}

int LiveObjectCount(ObjectType type)
{
    return type < ObjectType::Count ? gLiveObjects[int(type)] : 0;
}

// ---- extension blocks -------------------------------------------------------------------------

uint8_t* CreateExtension(ObjectType type, void* object)
{
    // Counted even when no block is made, matching DestroyExtension, which uncounts before it
    // looks at the block.
    ++gLiveObjects[int(type)];
    if (!TakesPlugins(type) || gRegistries[int(type)].blockSize == 0)
        return nullptr;
    const TypeRegistry& registry = gRegistries[int(type)];
    if (!gKeptBlocks[int(type)])
        GrowKeptBlocks(int(type), registry.blockSize);
    uint8_t* block = gKeptBlocks[int(type)];
    // Takes the first kept block off the list; its link must be read before the memset wipes it.
    std::memcpy(&gKeptBlocks[int(type)], block, sizeof(uint8_t*));
    // Reused blocks still hold old data; clearing them gives plug-ins without a constructor zeros
    // to start from.
    std::memset(block, 0, size_t(registry.blockSize));
    for (const PluginEntry& entry : registry.entries)
        if (entry.constructor)
            entry.constructor(object, block + entry.offset, entry.size);
    return block;
}

void DestroyExtension(ObjectType type, void* object, uint8_t* block)
{
    --gLiveObjects[int(type)];
    if (!block)
        return;
    const TypeRegistry& registry = gRegistries[int(type)];
    // Reverse order lets a plug-in's destructor still use the data of those registered before it.
    for (auto entry = registry.entries.rbegin(); entry != registry.entries.rend(); ++entry)
        if (entry->destructor)
            entry->destructor(object, block + entry->offset, entry->size);
    KeepBlock(int(type), block);
}

void CopyExtension(ObjectType type, void* destination, uint8_t* destinationBlock, const void* source,
                   const uint8_t* sourceBlock)
{
    if (!destinationBlock || !sourceBlock)
        return;
    for (const PluginEntry& entry : gRegistries[int(type)].entries)
        if (entry.copier)
            entry.copier(destination, destinationBlock + entry.offset, source, sourceBlock + entry.offset, entry.size);
}

void ResetPluginRegistry()
{
    // Kept blocks go for every type, but a type with live objects keeps its entries: those objects
    // still need the offsets and destructors.
    for (int type = 0; type < kPluginTypes; ++type)
        ReleaseKeptBlocks(type);
    for (int type = 0; type < kPluginTypes; ++type)
        if (gLiveObjects[type] == 0)
            gRegistries[type] = TypeRegistry{};
}

// ---- extension chunks -------------------------------------------------------------------------

bool ReadExtensionPayload(Stream& stream, uint32_t size, ObjectType type, void* object, uint8_t* block,
                          BuiltInChunkReader builtIn)
{
    // Two limits nest: this one for the whole extension and an inner one per chunk, which keeps a
    // callback from reading into the next chunk.
    if (!stream.PushLimit(size))
        return false;
    while (stream.Remaining() > 0) {
        ChunkHeader chunk;
        if (!stream.ReadChunkHeader(chunk) || !stream.PushLimit(chunk.size)) {
            stream.PopLimit(false);
            return false;
        }
        bool handled = false;
        bool read = !builtIn || builtIn(stream, chunk.type, chunk.size, object, handled);
        if (read && !handled) {
            const PluginEntry* entry = FindEntry(type, chunk.type);
            // An object read for nobody (a texture the dictionary does not have) has no block.
            if (entry && entry->read && (block || entry->size == 0))
                read = entry->read(stream, int32_t(chunk.size), object, block ? block + entry->offset : nullptr,
                                   entry->size);
        }
        // Closes the chunk's own limit even after a failed read, so that only the outer one is
        // left to pop below. A chunk nobody handled is skipped here.
        const bool left = stream.PopLimit(true);
        if (!read || !left) {
            stream.PopLimit(false);
            return false;
        }
    }
    return stream.PopLimit(true);
}

bool ReadExtensionChunk(Stream& stream, ObjectType type, void* object, uint8_t* block, BuiltInChunkReader builtIn)
{
    ChunkHeader extension;
    if (!stream.ReadChunkHeader(extension) || extension.type != CHUNK_EXTENSION)
        return false;
    return ReadExtensionPayload(stream, extension.size, type, object, block, builtIn);
}

bool WriteExtensionChunk(Stream& stream, ObjectType type, const void* object, const uint8_t* block,
                         BuiltInChunkWriter builtIn)
{
    const size_t start = stream.BeginChunk(CHUNK_EXTENSION);
    if (builtIn && !builtIn(stream, object))
        return false;
    if (TakesPlugins(type)) {
        for (const PluginEntry& entry : gRegistries[int(type)].entries) {
            // Mirrors the reader: without a block, only plug-ins of size 0 can take part.
            if (!entry.write || !entry.streamSize || (!block && entry.size > 0))
                continue;
            const void* data = block ? block + entry.offset : nullptr;
            const int32_t length = entry.streamSize(object, data, entry.size);
            if (length <= 0)
                continue;
            if (!stream.WriteChunkHeader(entry.id, uint32_t(length)))
                return false;
            // The header has already announced the length, so writing any other count fails. An
            // environment map without texture announces 16 and must write exactly its four words.
            const size_t before = stream.Position();
            if (!entry.write(stream, length, object, data, entry.size) || stream.Position() - before != size_t(length))
                return false;
        }
    }
    return stream.EndChunk(start);
}

}  // namespace kit
