// Kit textures (a named raster with its filtering and addressing) and texture dictionaries (the
// named sets of textures that models look their textures up in while they are read).
//
// Textures are counted references: TextureCreate gives one, TextureRead and every material using
// the texture take one, TextureDestroy drops one. A dictionary's textures are destroyed with it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/kit/Plugin.h"
#include "platform/kit/RenderState.h"

namespace kit {

class Stream;
struct ChunkHeader;
struct Raster;
struct TexDictionary;

constexpr size_t kTextureNameSize = 32;  // 31 characters and the terminator

enum : uint8_t
{
    ADDRESS_NONE = 0,
    ADDRESS_WRAP = 1,
    ADDRESS_MIRROR = 2,
    ADDRESS_CLAMP = 3,
    ADDRESS_BORDER = 4,
};

struct Texture
{
    char name[kTextureNameSize] = {};
    char mask[kTextureNameSize] = {};
    uint32_t nameKey = 0;  // TextureNameKey of the name, kept with it (0 for no name)
    Raster* raster = nullptr;  // owned
    TexDictionary* dictionary = nullptr;
    uint8_t filter = FILTER_NEAREST;
    uint8_t addressU = ADDRESS_WRAP;
    uint8_t addressV = ADDRESS_WRAP;
    int refCount = 1;
    uint8_t* extension = nullptr;
};

struct TexDictionary
{
    std::vector<Texture*> textures;  // in the order they were added
};

// ---- textures ----
// A texture of the raster, which it then owns (a null raster is allowed).
Texture* TextureCreate(Raster* raster);
// Drops a reference; the last one takes the texture out of its dictionary and destroys it and
// its raster. Null does nothing.
void TextureDestroy(Texture* texture);
void TextureAddRef(Texture* texture);
// Names longer than 31 characters are cut.
void TextureSetName(Texture* texture, const char* name);
void TextureSetMaskName(Texture* texture, const char* mask);
void TextureSetFilterMode(Texture* texture, uint8_t filter);
void TextureSetAddressing(Texture* texture, uint8_t addressU, uint8_t addressV);
// Replaces (and destroys) the texture's raster.
void TextureSetRaster(Texture* texture, Raster* raster);
// The texture named `name` in the current dictionary, with a reference taken for the caller;
// null when there is no current dictionary or no such texture. The mask name is not compared.
Texture* TextureRead(const char* name, const char* mask);

// Whether textures read from now on are to use mipmaps and have them made (the device reads
// these; both on until switched off).
void SetTextureMipmapping(bool on);
bool TextureMipmapping();
void SetTextureAutoMipmapping(bool on);
bool TextureAutoMipmapping();

// ---- dictionaries ----
TexDictionary* TexDictionaryCreate();
// Takes each texture out and drops the dictionary's reference to it; stops being current.
void TexDictionaryDestroy(TexDictionary* dictionary);
// Adds the texture (taking it out of any other dictionary first). Returns the texture.
Texture* TexDictionaryAddTexture(TexDictionary* dictionary, Texture* texture);
// Takes the texture out of its dictionary; its reference stays with the caller.
Texture* TexDictionaryRemoveTexture(Texture* texture);
// The first texture whose name equals `name` without regard to ASCII case, or null.
Texture* TexDictionaryFindTexture(const TexDictionary* dictionary, const char* name);
// Each texture in order; the callback returns false to stop, and may destroy the texture.
using TextureCallback = bool (*)(Texture* texture, void* data);
void TexDictionaryForAllTextures(TexDictionary* dictionary, TextureCallback callback, void* data);
TexDictionary* TexDictionaryGetCurrent();
void TexDictionarySetCurrent(TexDictionary* dictionary);

// ---- streams ----
// Each reader is given the header of its chunk, just read; the stream is at the payload and is
// left after the chunk whether the read succeeds or not.
//
// A native texture chunk (21): the texture with its raster, or null.
Texture* NativeTextureStreamRead(Stream& stream, const ChunkHeader& header);
bool NativeTextureStreamWrite(const Texture* texture, Stream& stream);
// A texture dictionary chunk (22) with its native textures; null when any texture fails.
TexDictionary* TexDictionaryStreamRead(Stream& stream, const ChunkHeader& header);
bool TexDictionaryStreamWrite(const TexDictionary* dictionary, Stream& stream);
// A texture chunk (6) of a material: the named texture looked up with TextureRead, its filter and
// addressing set from the chunk. `texture` is null when the current dictionary has no such
// texture; false only when the chunk cannot be read.
bool TextureStreamRead(Stream& stream, const ChunkHeader& header, Texture*& texture);
bool TextureStreamWrite(const Texture* texture, Stream& stream);

// Compares names as dictionaries do: equal without regard to ASCII letter case.
bool TextureNamesEqual(const char* a, const char* b);
// A number of the name that names equal by TextureNamesEqual share (0 for the empty name), which
// a dictionary compares before the names themselves.
uint32_t TextureNameKey(const char* name);

}  // namespace kit
