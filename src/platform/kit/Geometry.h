// Kit geometry: vertices (in one or more morph targets), prelit colours, texture coordinates,
// triangles, materials and the split of the triangles into one index mesh per material.
//
// Geometry is shared between atomics by counted references. Code that changes vertices, colours
// or coordinates in place brackets the change with GeometryLock / GeometryUnlock, which bumps
// `contentVersion` so the device knows to upload again.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/kit/Kit.h"
#include "platform/kit/Material.h"
#include "platform/kit/Plugin.h"

namespace kit {

class Stream;
struct ChunkHeader;

enum : uint32_t
{
    GEOMETRY_TRISTRIP = 0x01,
    GEOMETRY_POSITIONS = 0x02,
    GEOMETRY_TEXTURED = 0x04,
    GEOMETRY_PRELIT = 0x08,
    GEOMETRY_NORMALS = 0x10,
    GEOMETRY_LIGHT = 0x20,
    GEOMETRY_MODULATE_MATERIAL_COLOUR = 0x40,
    GEOMETRY_TEXTURED2 = 0x80,
    GEOMETRY_FLAGS_MASK = 0xFFFF,
};

constexpr int kMaxTexCoordSets = 8;
constexpr int kMaxGeometryVertices = 65536;  // triangles index vertices with 16 bits

struct TexCoords
{
    float u = 0.0f;
    float v = 0.0f;
};

// Made with Triangle{} (all zero); plain data, so that arrays of them are cleared and copied whole.
struct Triangle
{
    uint16_t vertex[3];
    uint16_t material;  // index into the geometry's material list
};

struct Sphere
{
    V3d centre;
    float radius = 0.0f;
};

struct MorphTarget
{
    Sphere boundingSphere;
    std::vector<V3d> vertices;  // vertex count entries, or none when the target has no positions
    std::vector<V3d> normals;   // vertex count entries, or none
};

// The triangles of one material as a list of vertex indices (three a triangle), or one strip.
struct Mesh
{
    uint32_t materialIndex = 0;
    std::vector<uint32_t> indices;
};

enum : uint32_t
{
    MESHES_TRIANGLE_LISTS = 0,
    MESHES_TRIANGLE_STRIPS = 1,
};

struct MeshSplit
{
    uint32_t flags = MESHES_TRIANGLE_LISTS;
    std::vector<Mesh> meshes;
    uint32_t indexTotal = 0;
};

struct Geometry
{
    uint32_t flags = 0;
    int texCoordSetCount = 0;
    int vertexCount = 0;
    std::vector<Rgba> prelit;  // vertex count entries with GEOMETRY_PRELIT
    std::vector<TexCoords> texCoords[kMaxTexCoordSets];
    std::vector<Triangle> triangles;
    std::vector<MorphTarget> morphTargets;  // at least one
    SurfaceProperties surface;
    MaterialList materials;
    MeshSplit meshes;
    int refCount = 1;
    int lockCount = 0;
    uint32_t contentVersion = 0;
    uint8_t* extension = nullptr;
};

// A geometry of `format` (flags; texture-coordinate sets in bits 16..23, 0 meaning as the
// textured flags say) with zeroed vertices, colours, coordinates and triangles and one morph
// target. Null for counts outside 0..kMaxGeometryVertices vertices or a negative triangle count.
Geometry* GeometryCreate(int vertexCount, int triangleCount, uint32_t format);
// Drops a reference; the last one destroys the geometry and its material references.
void GeometryDestroy(Geometry* geometry);
void GeometryAddRef(Geometry* geometry);
// Appends zeroed morph targets; returns the index of the first, or -1.
int GeometryAddMorphTargets(Geometry* geometry, int count);
void GeometryLock(Geometry* geometry);
// Ends a change: bumps `contentVersion` when the last lock ends.
void GeometryUnlock(Geometry* geometry);
// The sphere around a morph target's vertices (centre of their bounding box).
Sphere CalculateBoundingSphere(const MorphTarget& target);
// Recomputes every morph target's bounding sphere.
void GeometryUpdateBounds(Geometry* geometry);
// Adds a material to the geometry's list (with a reference); returns its index.
int GeometryAddMaterial(Geometry* geometry, Material* material);
using MaterialCallback = bool (*)(Material* material, void* data);
// Each entry of the material list; the callback returns false to stop.
void GeometryForAllMaterials(Geometry* geometry, MaterialCallback callback, void* data);
// Rebuilds the mesh split from the triangles: one index list per material used, in material order.
void GeometryBuildMeshes(Geometry* geometry);
// The texture-coordinate sets a format word asks for.
int TexCoordSetsOfFormat(uint32_t format);

// A geometry chunk (15) whose header was just read. Null when it cannot be read: sizes, counts
// and vertex and material indices are checked against the chunk.
Geometry* GeometryStreamRead(Stream& stream, const ChunkHeader& header);
bool GeometryStreamWrite(const Geometry* geometry, Stream& stream);

struct GeometryList
{
    std::vector<Geometry*> geometries;  // each entry holds a reference
};

// A geometry list chunk (26): its count and that many geometries.
bool GeometryListStreamRead(Stream& stream, const ChunkHeader& header, GeometryList& list);
bool GeometryListStreamWrite(const GeometryList& list, Stream& stream);
// Drops every entry's reference and empties the list.
void GeometryListRelease(GeometryList& list);

}  // namespace kit
