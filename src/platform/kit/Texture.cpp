/*
 * Creates, shares and streams reference-counted textures and the dictionaries that hold them. A
 * native texture is read with one reference, which passes to the dictionary it is added to; a
 * material's texture chunk instead goes through TextureRead, which searches the current dictionary
 * and takes a further reference. That dictionary must therefore be current before such chunks are
 * read. The public readers open a ChunkScope and test Failed() inside it, while the inner readers
 * parse and release what they built on failure. Readers and writers share one field order, so a
 * change to either side needs its counterpart.
 */
#include "platform/kit/Texture.h"

#include <algorithm>
#include <cstring>

#include "platform/kit/PluginRegistry.h"
#include "platform/kit/Raster.h"
#include "platform/kit/StreamScope.h"

namespace kit {

namespace {

// Borrowed, not owned: no reference or lifetime is tied to it, so TexDictionaryDestroy has to
// clear it when the current dictionary goes.
TexDictionary* gCurrentDictionary = nullptr;
bool gMipmapping = true;
bool gAutoMipmapping = true;

// The writer puts this value in the first field and the reader refuses a struct with any other.
constexpr uint32_t kNativePlatform = 8;
// Sum of the fixed fields ReadNativeTexture reads: 8 bytes up to the padding, two names of 32
// bytes and 16 bytes from format to compression, 8 + 64 + 16 = 88. It must change with them.
constexpr size_t kNativeHeaderSize = 88;

// Copies at most 31 characters and fills the rest of the field with zeros. The terminator is thus
// always present, and since the writers store the whole 32 bytes, nothing of an earlier, longer
// name reaches the stream. A null source gives the empty name.
void CopyName(char* target, const char* source)
{
    size_t length = 0;
    if (source)
        while (length + 1 < kTextureNameSize && source[length])
            ++length;
    std::memcpy(target, source ? source : "", length);
    std::memset(target + length, 0, kTextureNameSize - length);
}

// Folds ASCII letters by hand, so the result does not depend on the C locale. The key and the
// comparison both use it, which keeps equal names on equal keys.
char Lower(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

}  // namespace

bool TextureNamesEqual(const char* a, const char* b)
{
    // A null name equals nothing, not even another null.
    if (!a || !b)
        return false;
    for (; *a && *b; ++a, ++b)
        if (Lower(*a) != Lower(*b))
            return false;
    // The loop ends when either name does, so the names are equal only if both ended here: "wood"
    // against "woods" leaves '\0' against 's' and fails.
    return *a == *b;
}

uint32_t TextureNameKey(const char* name)
{
    // Each step multiplies by 31 and adds the folded character, wrapping at 32 bits: "ab" and "AB"
    // both give 97 * 31 + 98 = 3105. The uint8_t cast makes characters above 127 count the same
    // whether char is signed or not.
    uint32_t key = 0;
    if (name)
        for (; *name; ++name)
            key = key * 31u + uint8_t(Lower(*name));
    return key;
}

namespace {

void NameTexture(Texture* texture, const char* name)
{
    CopyName(texture->name, name);
    // The key is taken from the stored copy, after any cut to 31 characters, because lookups
    // compare against that copy. Writing the name without coming through here would leave a stale
    // key and hide the texture from TexDictionaryFindTexture.
    texture->nameKey = TextureNameKey(texture->name);
}

}  // namespace

// ---- textures ---------------------------------------------------------------------------------

Texture* TextureCreate(Raster* raster)
{
    auto* texture = new Texture();
    texture->raster = raster;
    texture->extension = CreateExtension(ObjectType::Texture, texture);
    return texture;
}

void TextureDestroy(Texture* texture)
{
    if (!texture || --texture->refCount > 0)
        return;
    // Out of the dictionary first, so its list never holds a pointer to a deleted texture. The
    // extension goes while the texture and its raster still exist.
    TexDictionaryRemoveTexture(texture);
    DestroyExtension(ObjectType::Texture, texture, texture->extension);
    RasterDestroy(texture->raster);
    delete texture;
}

void TextureAddRef(Texture* texture)
{
    if (texture)
        ++texture->refCount;
}

void TextureSetName(Texture* texture, const char* name)
{
    if (texture)
        NameTexture(texture, name);
}

void TextureSetMaskName(Texture* texture, const char* mask)
{
    if (texture)
        CopyName(texture->mask, mask);
}

void TextureSetFilterMode(Texture* texture, uint8_t filter)
{
    if (texture)
        texture->filter = filter;
}

void TextureSetAddressing(Texture* texture, uint8_t addressU, uint8_t addressV)
{
    if (!texture)
        return;
    texture->addressU = addressU;
    texture->addressV = addressV;
}

void TextureSetRaster(Texture* texture, Raster* raster)
{
    // Setting the raster the texture already has must do nothing; otherwise it would be destroyed
    // and then kept as a dangling pointer.
    if (!texture || texture->raster == raster)
        return;
    RasterDestroy(texture->raster);
    texture->raster = raster;
}

Texture* TextureRead(const char* name, const char*)
{
    // Both calls accept null, so a missing dictionary or an unknown name falls through as a null
    // result with no reference taken.
    Texture* texture = TexDictionaryFindTexture(gCurrentDictionary, name);
    TextureAddRef(texture);
    return texture;
}

void SetTextureMipmapping(bool on)
{
    gMipmapping = on;
}

bool TextureMipmapping()
{
    return gMipmapping;
}

void SetTextureAutoMipmapping(bool on)
{
    gAutoMipmapping = on;
}

bool TextureAutoMipmapping()
{
    return gAutoMipmapping;
}

// ---- dictionaries -----------------------------------------------------------------------------

TexDictionary* TexDictionaryCreate()
{
    auto* dictionary = new TexDictionary();
    CreateExtension(ObjectType::TexDictionary, dictionary);
    return dictionary;
}

void TexDictionaryDestroy(TexDictionary* dictionary)
{
    if (!dictionary)
        return;
    while (!dictionary->textures.empty()) {
        Texture* texture = dictionary->textures.back();
        // Removing before dropping the reference makes the loop advance even when a material still
        // holds the texture. Such a texture lives on with no dictionary; left in the list, it
        // would lose a reference on each pass until it was deleted under its other users.
        TexDictionaryRemoveTexture(texture);
        TextureDestroy(texture);
    }
    if (gCurrentDictionary == dictionary)
        gCurrentDictionary = nullptr;
    DestroyExtension(ObjectType::TexDictionary, dictionary, nullptr);
    delete dictionary;
}

Texture* TexDictionaryAddTexture(TexDictionary* dictionary, Texture* texture)
{
    if (!dictionary || !texture)
        return texture;
    // Also covers a texture already in this dictionary: it moves to the end instead of being
    // listed twice. No reference is added, so the caller's own passes to the dictionary, and a
    // caller that wants to keep the texture must call TextureAddRef.
    TexDictionaryRemoveTexture(texture);
    dictionary->textures.push_back(texture);
    texture->dictionary = dictionary;
    return texture;
}

Texture* TexDictionaryRemoveTexture(Texture* texture)
{
    if (!texture || !texture->dictionary)
        return texture;
    auto& textures = texture->dictionary->textures;
    textures.erase(std::remove(textures.begin(), textures.end(), texture), textures.end());
    texture->dictionary = nullptr;
    return texture;
}

Texture* TexDictionaryFindTexture(const TexDictionary* dictionary, const char* name)
{
    if (!dictionary || !name)
        return nullptr;
    const uint32_t key = TextureNameKey(name);
    // The key only filters. Different names can share one, so a match is settled by comparing the
    // names.
    for (Texture* texture : dictionary->textures)
        if (texture->nameKey == key && TextureNamesEqual(texture->name, name))
            return texture;
    return nullptr;
}

void TexDictionaryForAllTextures(TexDictionary* dictionary, TextureCallback callback, void* data)
{
    if (!dictionary || !callback)
        return;
    // Walks a copy of the list, because a callback that destroys or moves a texture changes the
    // real one. Textures added during the walk are not visited. The dictionary itself must outlive
    // the walk.
    const std::vector<Texture*> textures = dictionary->textures;
    for (Texture* texture : textures) {
        // Looks the pointer up in the live list without following it, since an earlier callback
        // may have deleted the texture.
        if (std::find(dictionary->textures.begin(), dictionary->textures.end(), texture) == dictionary->textures.end())
            continue;
        if (!callback(texture, data))
            return;
    }
}

TexDictionary* TexDictionaryGetCurrent()
{
    return gCurrentDictionary;
}

void TexDictionarySetCurrent(TexDictionary* dictionary)
{
    gCurrentDictionary = dictionary;
}

// ---- native textures --------------------------------------------------------------------------

namespace {

bool ReadName(Stream& stream, char* name)
{
    char bytes[kTextureNameSize];
    if (!stream.Read(bytes, sizeof bytes))
        return false;
    // The field in the stream may use all 32 bytes with no terminator, so one is forced before the
    // bytes are treated as a string.
    bytes[kTextureNameSize - 1] = '\0';
    CopyName(name, bytes);
    return true;
}

Texture* ReadNativeTexture(Stream& stream)
{
    ChunkHeader header;
    if (!ReadExpectedHeader(stream, CHUNK_STRUCT, header))
        return nullptr;
    // The palette and the levels are read on from the header, whether the struct chunk holds
    // them or they follow it inside the native texture chunk.
    const size_t structEnd = stream.Position() + header.size;
    uint32_t platform = 0, format = 0, hasAlpha = 0;
    uint8_t filter = 0, addressing = 0, depth = 0, levelCount = 0, rasterType = 0, compression = 0;
    uint16_t pad = 0, width = 0, height = 0;
    char name[kTextureNameSize], mask[kTextureNameSize];
    if (header.size < kNativeHeaderSize || !stream.ReadU32(platform) || !stream.ReadU8(filter) ||
        !stream.ReadU8(addressing) || !stream.ReadU16(pad) || !ReadName(stream, name) || !ReadName(stream, mask) ||
        !stream.ReadU32(format) || !stream.ReadU32(hasAlpha) || !stream.ReadU16(width) || !stream.ReadU16(height) ||
        !stream.ReadU8(depth) || !stream.ReadU8(levelCount) || !stream.ReadU8(rasterType) ||
        !stream.ReadU8(compression))
        return nullptr;
    if (platform != kNativePlatform || rasterType != RASTER_TEXTURE || width < 1 || height < 1 ||
        width > kMaxRasterSize || height > kMaxRasterSize || levelCount < 1 ||
        levelCount > RasterFullChainLength(width, height) || (compression != 0 && compression != 1 && compression != 3))
        return nullptr;
    // Drops the type bits and everything above the low 16 bits. The type is checked separately in
    // rasterType and put back when the raster is created.
    const uint32_t rasterFormat = format & ~RASTER_TYPE_MASK & 0xFFFF;
    const int paletteSize = (rasterFormat & RASTER_FORMAT_PAL8) ? 256 : (rasterFormat & RASTER_FORMAT_PAL4) ? 16 : 0;

    // Sizes are checked against what the chunk holds before any pixel memory is taken.
    Raster shape;
    shape.width = width;
    shape.height = height;
    shape.depth = depth;
    shape.compression = compression;
    // Counts 4 bytes for each palette entry, 1024 for 256 colours, then for each level its 4-byte
    // size and its pixels. The sum is 64-bit so that large levels cannot wrap it past the check.
    int64_t needed = int64_t(paletteSize) * 4;
    for (int level = 0; level < levelCount; ++level)
        needed += 4 + RasterLevelSize(&shape, level);
    if (needed > int64_t(stream.Remaining()))
        return nullptr;
    Raster* raster = RasterCreateLevels(width, height, depth, RASTER_TEXTURE | rasterFormat, compression, levelCount);
    if (!raster)
        return nullptr;
    raster->hasAlpha = hasAlpha != 0;
    // From here the texture owns the raster, so destroying the texture is enough to release both
    // on a later failure.
    Texture* texture = TextureCreate(raster);
    NameTexture(texture, name);
    CopyName(texture->mask, mask);
    texture->filter = filter;
    // One byte holds both modes, U in the low four bits and V in the high four: 0x31 is U wrap (1)
    // and V clamp (3).
    texture->addressU = addressing & 0x0F;
    texture->addressV = addressing >> 4;

    bool read = true;
    for (int i = 0; i < paletteSize && read; ++i) {
        Rgba& colour = raster->palette[size_t(i)];
        read = stream.ReadU8(colour.red) && stream.ReadU8(colour.green) && stream.ReadU8(colour.blue) &&
               stream.ReadU8(colour.alpha);
    }
    for (int level = 0; level < levelCount && read; ++level) {
        std::vector<uint8_t>& pixels = raster->levels[size_t(level)];
        uint32_t size = 0;
        // A stored size below the level's fails the read; a larger one is accepted and its surplus
        // skipped, so 40 stored bytes for a 32-byte level read 32 and skip 8. Testing the size
        // first keeps the subtraction from wrapping.
        read = stream.ReadU32(size) && size >= pixels.size() && stream.Read(pixels.data(), pixels.size()) &&
               stream.Skip(size - pixels.size());
    }
    // Applies when the struct chunk held the pixels and has bytes left over. When they followed
    // the struct, the position is already past its end and nothing is skipped.
    if (read && stream.Position() < structEnd)
        read = stream.Skip(structEnd - stream.Position());
    // The extension chunk is optional here: with no room for another header before the enclosing
    // limit, the texture is complete without it.
    if (read && stream.Remaining() >= kChunkHeaderSize)
        read = ReadExtensionChunk(stream, ObjectType::Texture, texture, texture->extension);
    if (!read) {
        TextureDestroy(texture);
        return nullptr;
    }
    return texture;
}

}  // namespace

Texture* NativeTextureStreamRead(Stream& stream, const ChunkHeader& header)
{
    if (!StreamVersionSupported(header.version))
        return nullptr;
    Texture* texture = nullptr;
    {
        ChunkScope scope(stream, header.size);
        if (scope.Entered())
            texture = ReadNativeTexture(stream);
        // Must run inside the scope, because leaving the outermost one clears the failure and a
        // damaged texture would then be returned as good.
        if (texture && stream.Failed()) {
            TextureDestroy(texture);
            texture = nullptr;
        }
    }
    return texture;
}

bool NativeTextureStreamWrite(const Texture* texture, Stream& stream)
{
    const Raster* raster = texture ? texture->raster : nullptr;
    // The level count and the depth are each stored in one byte, so larger values are refused
    // before anything is written.
    if (!raster || raster->levels.empty() || raster->levels.size() > 255 || raster->depth > 255)
        return false;
    const size_t start = stream.BeginChunk(CHUNK_NATIVE_TEXTURE);
    const size_t data = stream.BeginChunk(CHUNK_STRUCT);
    stream.WriteU32(kNativePlatform);
    stream.WriteU8(texture->filter);
    stream.WriteU8(uint8_t((texture->addressU & 0x0F) | (texture->addressV << 4)));
    stream.WriteU16(0);
    stream.Write(texture->name, kTextureNameSize);
    stream.Write(texture->mask, kTextureNameSize);
    stream.WriteU32(raster->format);
    stream.WriteU32(raster->hasAlpha ? 1 : 0);
    stream.WriteU16(uint16_t(raster->width));
    stream.WriteU16(uint16_t(raster->height));
    stream.WriteU8(uint8_t(raster->depth));
    stream.WriteU8(uint8_t(raster->levels.size()));
    stream.WriteU8(RASTER_TEXTURE);
    stream.WriteU8(raster->compression);
    // The reader derives the entry count from the format alone, so exactly 256 or 16 entries are
    // written, with default colours in place of those the raster lacks.
    const size_t paletteSize = (raster->format & RASTER_FORMAT_PAL8)   ? 256
                               : (raster->format & RASTER_FORMAT_PAL4) ? 16
                                                                       : 0;
    for (size_t i = 0; i < paletteSize; ++i) {
        const Rgba colour = i < raster->palette.size() ? raster->palette[i] : Rgba{};
        stream.WriteU8(colour.red);
        stream.WriteU8(colour.green);
        stream.WriteU8(colour.blue);
        stream.WriteU8(colour.alpha);
    }
    for (const std::vector<uint8_t>& level : raster->levels) {
        stream.WriteU32(uint32_t(level.size()));
        stream.Write(level.data(), level.size());
    }
    // The struct closes before the extension is written, which makes the two siblings inside the
    // native texture chunk, as the reader expects.
    stream.EndChunk(data);
    return WriteExtensionChunk(stream, ObjectType::Texture, texture, texture->extension) && stream.EndChunk(start);
}

// ---- dictionaries in streams ------------------------------------------------------------------

namespace {

TexDictionary* ReadDictionary(Stream& stream)
{
    ChunkHeader header;
    uint32_t count = 0;
    if (!ReadExpectedHeader(stream, CHUNK_STRUCT, header))
        return nullptr;
    {
        // Only the count is read; leaving the scope skips whatever else the struct holds and puts
        // the stream at the first texture.
        ChunkScope scope(stream, header.size);
        if (!scope.Entered() || !stream.ReadU32(count))
            return nullptr;
    }
    // Each texture takes at least two chunk headers and its fixed fields.
    if (!CountFits(stream, count, 2 * kChunkHeaderSize + kNativeHeaderSize))
        return nullptr;
    TexDictionary* dictionary = TexDictionaryCreate();
    for (uint32_t i = 0; i < count; ++i) {
        ChunkHeader chunk;
        Texture* texture = nullptr;
        if (stream.FindChunk(CHUNK_NATIVE_TEXTURE, &chunk))
            texture = NativeTextureStreamRead(stream, chunk);
        // One bad texture fails the whole dictionary. Destroying it also releases the textures
        // added so far, so no partial set gets out.
        if (!texture) {
            TexDictionaryDestroy(dictionary);
            return nullptr;
        }
        TexDictionaryAddTexture(dictionary, texture);
    }
    if (stream.Remaining() >= kChunkHeaderSize &&
        !ReadExtensionChunk(stream, ObjectType::TexDictionary, dictionary, nullptr)) {
        TexDictionaryDestroy(dictionary);
        return nullptr;
    }
    return dictionary;
}

}  // namespace

TexDictionary* TexDictionaryStreamRead(Stream& stream, const ChunkHeader& header)
{
    if (!StreamVersionSupported(header.version))
        return nullptr;
    TexDictionary* dictionary = nullptr;
    {
        ChunkScope scope(stream, header.size);
        if (scope.Entered())
            dictionary = ReadDictionary(stream);
        // A failure inside a texture's nested scope is still recorded at this point, as only the
        // outermost scope clears it.
        if (dictionary && stream.Failed()) {
            TexDictionaryDestroy(dictionary);
            dictionary = nullptr;
        }
    }
    return dictionary;
}

bool TexDictionaryStreamWrite(const TexDictionary* dictionary, Stream& stream)
{
    if (!dictionary)
        return false;
    const size_t start = stream.BeginChunk(CHUNK_TEX_DICTIONARY);
    // The payload is just the 4-byte texture count, so the header can be written with its final
    // size instead of being opened and closed.
    stream.WriteChunkHeader(CHUNK_STRUCT, 4);
    stream.WriteU32(uint32_t(dictionary->textures.size()));
    for (const Texture* texture : dictionary->textures)
        if (!NativeTextureStreamWrite(texture, stream))
            return false;
    return WriteExtensionChunk(stream, ObjectType::TexDictionary, dictionary, nullptr) && stream.EndChunk(start);
}

// ---- texture references in materials ---------------------------------------------------------

namespace {

bool ReadTextureReference(Stream& stream, Texture*& texture)
{
    ChunkHeader header;
    uint8_t filter = 0, addressing = 0;
    uint16_t flags = 0;
    if (!ReadExpectedHeader(stream, CHUNK_STRUCT, header))
        return false;
    {
        ChunkScope scope(stream, header.size);
        if (!scope.Entered() || !stream.ReadU8(filter) || !stream.ReadU8(addressing) || !stream.ReadU16(flags))
            return false;
    }
    char name[kTextureNameSize], mask[kTextureNameSize];
    if (stream.Failed() || !ReadStringChunk(stream, name, sizeof name) || !ReadStringChunk(stream, mask, sizeof mask))
        return false;
    texture = TextureRead(name, mask);
    // The texture is shared with the dictionary and with other materials, so these settings affect
    // all its users and the last reference read wins. Not finding it is no error.
    if (texture) {
        texture->filter = filter;
        texture->addressU = addressing & 0x0F;
        texture->addressV = addressing >> 4;
    }
    // Read even when the texture is null, so that the chunk is still parsed and a damaged one
    // still reported.
    if (ReadExtensionChunk(stream, ObjectType::Texture, texture, texture ? texture->extension : nullptr))
        return true;
    // Gives back the reference TextureRead took; the dictionary's own keeps the texture alive.
    TextureDestroy(texture);
    texture = nullptr;
    return false;
}

}  // namespace

bool TextureStreamRead(Stream& stream, const ChunkHeader& header, Texture*& texture)
{
    texture = nullptr;
    if (!StreamVersionSupported(header.version))
        return false;
    bool read = false;
    {
        ChunkScope scope(stream, header.size);
        read = scope.Entered() && ReadTextureReference(stream, texture) && !stream.Failed();
    }
    if (read)
        return true;
    // Reached with a texture when the reference parsed but the stream had failed; in the other
    // cases the pointer is null and this does nothing.
    TextureDestroy(texture);
    texture = nullptr;
    return false;
}

bool TextureStreamWrite(const Texture* texture, Stream& stream)
{
    if (!texture)
        return false;
    // Stores names and sampling settings but no pixels: the reader finds the raster by name, so
    // the dictionary has to be written separately.
    const size_t start = stream.BeginChunk(CHUNK_TEXTURE);
    stream.WriteChunkHeader(CHUNK_STRUCT, 4);
    stream.WriteU8(texture->filter);
    stream.WriteU8(uint8_t((texture->addressU & 0x0F) | (texture->addressV << 4)));
    stream.WriteU16(0);
    WriteStringChunk(stream, texture->name);
    WriteStringChunk(stream, texture->mask);
    return WriteExtensionChunk(stream, ObjectType::Texture, texture, texture->extension) && stream.EndChunk(start);
}

}  // namespace kit
