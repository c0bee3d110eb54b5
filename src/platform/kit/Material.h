// Kit materials: a colour, an optional texture and surface lighting properties, shared between
// geometries by counted references.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/kit/Kit.h"
#include "platform/kit/Plugin.h"

namespace kit {

class Stream;
struct ChunkHeader;
struct Texture;

struct SurfaceProperties
{
    float ambient = 1.0f;
    float specular = 1.0f;
    float diffuse = 1.0f;
};

struct Material
{
    Rgba colour{255, 255, 255, 255};
    Texture* texture = nullptr;  // a reference of the material's own
    SurfaceProperties surface;
    int refCount = 1;
    uint8_t* extension = nullptr;
};

// A white material without texture.
Material* MaterialCreate();
// Drops a reference; the last one destroys the material and drops its texture reference.
void MaterialDestroy(Material* material);
void MaterialAddRef(Material* material);
// Takes a reference to the new texture and drops the one to the old (null allowed).
void MaterialSetTexture(Material* material, Texture* texture);

// The materials of a geometry; an entry may appear more than once.
struct MaterialList
{
    std::vector<Material*> materials;  // each entry holds a reference
};

// Appends the material with a reference of the list's own; returns its index.
int MaterialListAppend(MaterialList& list, Material* material);
// The first index of the material, or -1.
int MaterialListFind(const MaterialList& list, const Material* material);
// Drops every entry's reference and empties the list.
void MaterialListClear(MaterialList& list);

// A material chunk (7) whose header was just read: colour, surface properties, texture (looked
// up in the current dictionary) and extension. Null when it cannot be read.
Material* MaterialStreamRead(Stream& stream, const ChunkHeader& header);
bool MaterialStreamWrite(const Material* material, Stream& stream);
// A material list chunk (8): entries that share an earlier material take a reference to it.
bool MaterialListStreamRead(Stream& stream, const ChunkHeader& header, MaterialList& list);
bool MaterialListStreamWrite(const MaterialList& list, Stream& stream);

}  // namespace kit
