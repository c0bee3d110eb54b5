/*
 * Manages reference-counted materials and lists of them, and carries both to and from streams as
 * nested chunks. A material holds a reference to its texture, and a list holds one for each entry,
 * so a material listed twice is held twice. The stream readers check the version, read inside a
 * ChunkScope and drop whatever was built if a step fails. A list is stored as a table of numbers
 * followed by its materials, each distinct one written once, so sharing survives a round trip.
 */
#include "platform/kit/Material.h"

#include "platform/kit/PluginRegistry.h"
#include "platform/kit/StreamScope.h"
#include "platform/kit/Texture.h"

namespace kit {

namespace {

// From this version on, the material's struct ends with three surface floats, growing from 16 to
// 28 bytes. Reader and writer both test it and have to agree.
constexpr uint32_t kSurfaceInMaterialVersion = 0x30400;

}  // namespace

// The caller owns the reference it gets and gives it up with MaterialDestroy.
Material* MaterialCreate()
{
    auto* material = new Material();
    material->extension = CreateExtension(ObjectType::Material, material);
    return material;
}

// Gives up one reference; only the last one frees the material. With a count of 2 the first call
// leaves 1 and returns.
void MaterialDestroy(Material* material)
{
    if (!material || --material->refCount > 0)
        return;
    // The extension goes first, while the material passed along with it is still whole.
    DestroyExtension(ObjectType::Material, material, material->extension);
    TextureDestroy(material->texture);
    delete material;
}

void MaterialAddRef(Material* material)
{
    if (material)
        ++material->refCount;
}

void MaterialSetTexture(Material* material, Texture* texture)
{
    // Setting the texture it already has returns early and leaves the reference counts as they
    // were.
    if (!material || material->texture == texture)
        return;
    TextureAddRef(texture);
    TextureDestroy(material->texture);
    material->texture = texture;
}

// ---- material lists ---------------------------------------------------------------------------

int MaterialListAppend(MaterialList& list, Material* material)
{
    // The list takes a reference of its own, so the caller still has to release the one it holds.
    MaterialAddRef(material);
    list.materials.push_back(material);
    return int(list.materials.size()) - 1;
}

// Gives the lowest index when a material is listed more than once; MaterialListStreamWrite relies
// on this to tell a first entry from a repeat.
int MaterialListFind(const MaterialList& list, const Material* material)
{
    for (size_t i = 0; i < list.materials.size(); ++i)
        if (list.materials[i] == material)
            return int(i);
    return -1;
}

void MaterialListClear(MaterialList& list)
{
    // One release for each entry, repeats included, which matches the reference each append took.
    for (Material* material : list.materials)
        MaterialDestroy(material);
    list.materials.clear();
}

// ---- streams ----------------------------------------------------------------------------------

namespace {

// On failure the material may be partly filled; MaterialStreamRead then destroys it, along with a
// texture already attached.
bool ReadMaterial(Stream& stream, Material* material)
{
    ChunkHeader header;
    int32_t flags = 0, unused = 0, textured = 0;
    if (!ReadExpectedHeader(stream, CHUNK_STRUCT, header))
        return false;
    {
        ChunkScope scope(stream, header.size);
        if (!scope.Entered() || !stream.ReadI32(flags) || !stream.ReadU8(material->colour.red) ||
            !stream.ReadU8(material->colour.green) || !stream.ReadU8(material->colour.blue) ||
            !stream.ReadU8(material->colour.alpha) || !stream.ReadI32(unused) || !stream.ReadI32(textured))
            return false;
        // The version of the struct's own header decides, not that of the enclosing material
        // chunk. Without the floats the surface keeps the values a new material starts with.
        if (header.version >= kSurfaceInMaterialVersion &&
            (!stream.ReadF32(material->surface.ambient) || !stream.ReadF32(material->surface.specular) ||
             !stream.ReadF32(material->surface.diffuse)))
            return false;
    }
    if (stream.Failed())
        return false;
    if (textured) {
        ChunkHeader chunk;
        Texture* texture = nullptr;
        if (!ReadExpectedHeader(stream, CHUNK_TEXTURE, chunk) || !TextureStreamRead(stream, chunk, texture))
            return false;
        material->texture = texture;  // TextureStreamRead's reference becomes the material's
    }
    return ReadExtensionChunk(stream, ObjectType::Material, material, material->extension);
}

}  // namespace

Material* MaterialStreamRead(Stream& stream, const ChunkHeader& header)
{
    if (!StreamVersionSupported(header.version))
        return nullptr;
    Material* material = MaterialCreate();
    bool read = false;
    {
        ChunkScope scope(stream, header.size);
        read = scope.Entered() && ReadMaterial(stream, material) && !stream.Failed();
    }
    if (!read) {
        MaterialDestroy(material);
        return nullptr;
    }
    return material;
}

bool MaterialStreamWrite(const Material* material, Stream& stream)
{
    if (!material)
        return false;
    const size_t start = stream.BeginChunk(CHUNK_MATERIAL);
    const size_t data = stream.BeginChunk(CHUNK_STRUCT);
    // This word and the one after the colour are read back by ReadMaterial but not used, so 0
    // serves for both.
    stream.WriteI32(0);
    stream.WriteU8(material->colour.red);
    stream.WriteU8(material->colour.green);
    stream.WriteU8(material->colour.blue);
    stream.WriteU8(material->colour.alpha);
    stream.WriteI32(0);
    // Tells the reader whether a texture chunk follows the struct; without it the extension would
    // be looked for in the wrong place.
    stream.WriteI32(material->texture ? 1 : 0);
    if (stream.WriteVersion() >= kSurfaceInMaterialVersion) {
        stream.WriteF32(material->surface.ambient);
        stream.WriteF32(material->surface.specular);
        stream.WriteF32(material->surface.diffuse);
    }
    stream.EndChunk(data);
    if (material->texture && !TextureStreamWrite(material->texture, stream))
        return false;
    return WriteExtensionChunk(stream, ObjectType::Material, material, material->extension) && stream.EndChunk(start);
}

namespace {

// Reads the whole table first, then walks it, taking a material chunk for each -1. Entries -1, -1,
// 0 read two materials and make the third entry share the first.
bool ReadMaterialList(Stream& stream, MaterialList& list)
{
    ChunkHeader header;
    std::vector<int32_t> entries;
    if (!ReadExpectedHeader(stream, CHUNK_STRUCT, header))
        return false;
    {
        ChunkScope scope(stream, header.size);
        int32_t count = 0;
        // The count comes from the stream, so it is checked, at 4 bytes an entry, before it sizes
        // the vector.
        if (!scope.Entered() || !stream.ReadI32(count) || !CountFits(stream, count, 4))
            return false;
        entries.resize(size_t(count));
        if (!stream.ReadWords(entries.data(), entries.size()))
            return false;
    }
    list.materials.reserve(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        // At i = 2 the list holds entries 0 and 1, so a value of 2 or more would index past its
        // end.
        if (entries[i] >= 0) {
            // A shared entry names an earlier entry of the list.
            if (size_t(entries[i]) >= i)
                return false;
            MaterialListAppend(list, list.materials[size_t(entries[i])]);
            continue;
        }
        ChunkHeader chunk;
        // Of the negative values only -1 stands for a material of its own; any other fails the
        // list.
        if (entries[i] != -1 || !ReadExpectedHeader(stream, CHUNK_MATERIAL, chunk))
            return false;
        Material* material = MaterialStreamRead(stream, chunk);
        if (!material)
            return false;
        MaterialListAppend(list, material);
        MaterialDestroy(material);  // the list's reference remains
    }
    return true;
}

}  // namespace

bool MaterialListStreamRead(Stream& stream, const ChunkHeader& header, MaterialList& list)
{
    // The old entries are released before anything is checked, so every failure leaves the list
    // empty, never as it was.
    MaterialListClear(list);
    if (!StreamVersionSupported(header.version))
        return false;
    bool read = false;
    {
        ChunkScope scope(stream, header.size);
        read = scope.Entered() && ReadMaterialList(stream, list) && !stream.Failed();
    }
    if (!read) {
        MaterialListClear(list);
        return false;
    }
    return true;
}

bool MaterialListStreamWrite(const MaterialList& list, Stream& stream)
{
    const size_t start = stream.BeginChunk(CHUNK_MATERIAL_LIST);
    const size_t data = stream.BeginChunk(CHUNK_STRUCT);
    stream.WriteI32(int32_t(list.materials.size()));
    for (size_t i = 0; i < list.materials.size(); ++i) {
        // The search always succeeds, as the material is in the list, and returns i itself at a
        // first appearance. A list A, B, A writes -1, -1, 0.
        const int first = MaterialListFind(list, list.materials[i]);
        stream.WriteI32(size_t(first) < i ? first : -1);
    }
    stream.EndChunk(data);
    // Only first appearances get a chunk, in the order in which the reader meets the -1 entries. A
    // null entry makes MaterialStreamWrite fail, and the whole list with it.
    for (size_t i = 0; i < list.materials.size(); ++i)
        if (size_t(MaterialListFind(list, list.materials[i])) == i && !MaterialStreamWrite(list.materials[i], stream))
            return false;
    return stream.EndChunk(start);
}

}  // namespace kit
