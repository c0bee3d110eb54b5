/*
 * Builds, counts references to, and stores geometries: vertex arrays, triangles, materials, morph
 * targets and the index lists made from them for each material. Reading runs in a fixed order, the
 * struct chunk, then the material list, then the extension, because each stage is checked against
 * the ones before it. A stage that fails returns false, and the outermost reader frees what was
 * built so far. contentVersion ties this to the device: rebuilding the meshes or releasing the
 * last lock raises it, which marks the device's copies as out of date.
 */
#include "platform/kit/Geometry.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "platform/kit/KitDevice.h"
#include "platform/kit/PluginRegistry.h"
#include "platform/kit/StreamScope.h"

namespace kit {

namespace {

constexpr uint32_t kMeshSplitChunk = 0x050E;
// Compared with the struct chunk's version when reading and with the stream's version when
// writing. Both sides must use the same limit, since the three surface floats shift everything
// stored after them.
constexpr uint32_t kSurfaceInGeometryBefore = 0x34000;
constexpr int kMaxGeometryTriangles = 0x1000000;
constexpr int kMaxMorphTargets = 256;

// Needs flags, texCoordSetCount and vertexCount to be set already. The set count must have been
// checked against kMaxTexCoordSets, as it indexes texCoords directly.
void SizeVertexArrays(Geometry* geometry)
{
    const size_t count = size_t(geometry->vertexCount);
    if (geometry->flags & GEOMETRY_PRELIT)
        geometry->prelit.assign(count, Rgba{});
    for (int set = 0; set < geometry->texCoordSetCount; ++set)
        geometry->texCoords[set].assign(count, TexCoords{});
}

}  // namespace

int TexCoordSetsOfFormat(uint32_t format)
{
    // An explicit count in bits 16 to 23 wins over the texture flags: a format of 0x00030000 gives
    // 3 sets whatever those flags say. Only a count of 0 falls back to the flags, which can
    // express 1 or 2.
    const int sets = int((format >> 16) & 0xFF);
    if (sets != 0)
        return sets;
    if (format & GEOMETRY_TEXTURED2)
        return 2;
    return (format & GEOMETRY_TEXTURED) ? 1 : 0;
}

Geometry* GeometryCreate(int vertexCount, int triangleCount, uint32_t format)
{
    const int sets = TexCoordSetsOfFormat(format);
    if (vertexCount < 0 || vertexCount > kMaxGeometryVertices || triangleCount < 0 ||
        triangleCount > kMaxGeometryTriangles || sets > kMaxTexCoordSets)
        return nullptr;
    auto* geometry = new Geometry();
    geometry->flags = format & GEOMETRY_FLAGS_MASK;
    geometry->texCoordSetCount = sets;
    geometry->vertexCount = vertexCount;
    SizeVertexArrays(geometry);
    geometry->triangles.assign(size_t(triangleCount), Triangle{});
    geometry->extension = CreateExtension(ObjectType::Geometry, geometry);
    // Comes after vertexCount and flags are set, because they size the target. A created geometry
    // thus has one morph target from the start.
    GeometryAddMorphTargets(geometry, 1);
    return geometry;
}

void GeometryDestroy(Geometry* geometry)
{
    // Drops one reference, and only the last holder gets past this line.
    if (!geometry || --geometry->refCount > 0)
        return;
    // The device is told before the memory goes, since it knows the geometry by its address. With
    // no device open there is nothing to release.
    if (Device* device = CurrentDeviceObject())
        device->ReleaseMeshSource(geometry);
    DestroyExtension(ObjectType::Geometry, geometry, geometry->extension);
    MaterialListClear(geometry->materials);
    delete geometry;
}

void GeometryAddRef(Geometry* geometry)
{
    if (geometry)
        ++geometry->refCount;
}

int GeometryAddMorphTargets(Geometry* geometry, int count)
{
    if (!geometry || count < 1 || int(geometry->morphTargets.size()) + count > kMaxMorphTargets)
        return -1;
    // The result is the index of the first new target: adding 2 to a geometry that has 1 returns 1
    // and leaves 3. New positions and normals start at zero.
    const int first = int(geometry->morphTargets.size());
    for (int i = 0; i < count; ++i) {
        MorphTarget target;
        target.vertices.assign(size_t(geometry->vertexCount), V3d{});
        if (geometry->flags & GEOMETRY_NORMALS)
            target.normals.assign(size_t(geometry->vertexCount), V3d{});
        geometry->morphTargets.push_back(std::move(target));
    }
    return first;
}

void GeometryLock(Geometry* geometry)
{
    if (geometry)
        ++geometry->lockCount;
}

void GeometryUnlock(Geometry* geometry)
{
    if (!geometry || geometry->lockCount == 0)
        return;
    // Locks nest, and only the outermost unlock raises the version, so a group of edits counts as
    // one change. An unlock without a lock has already returned above.
    if (--geometry->lockCount == 0)
        ++geometry->contentVersion;
}

Sphere CalculateBoundingSphere(const MorphTarget& target)
{
    Sphere sphere;
    if (target.vertices.empty())
        return sphere;
    // The centre is that of the box around the vertices, and the radius reaches the farthest
    // vertex from it. The sphere holds them all but need not be the smallest: (0,0,0), (2,0,0) and
    // (1,1,0) give the centre (1, 0.5, 0) and a radius of about 1.118, where 1 would do. No
    // vertices give a default sphere.
    V3d low = target.vertices[0], high = target.vertices[0];
    for (const V3d& v : target.vertices) {
        low = {std::fmin(low.x, v.x), std::fmin(low.y, v.y), std::fmin(low.z, v.z)};
        high = {std::fmax(high.x, v.x), std::fmax(high.y, v.y), std::fmax(high.z, v.z)};
    }
    sphere.centre = {(low.x + high.x) * 0.5f, (low.y + high.y) * 0.5f, (low.z + high.z) * 0.5f};
    float largest = 0.0f;
    for (const V3d& v : target.vertices) {
        const float dx = v.x - sphere.centre.x, dy = v.y - sphere.centre.y, dz = v.z - sphere.centre.z;
        // Squared distances are compared, so one square root at the end is enough.
        largest = std::fmax(largest, dx * dx + dy * dy + dz * dz);
    }
    sphere.radius = std::sqrt(largest);
    return sphere;
}

void GeometryUpdateBounds(Geometry* geometry)
{
    if (!geometry)
        return;
    for (MorphTarget& target : geometry->morphTargets)
        target.boundingSphere = CalculateBoundingSphere(target);
}

int GeometryAddMaterial(Geometry* geometry, Material* material)
{
    // Triangles hold their material in 16 bits. The list stops at 65535 entries, so the highest
    // index is 65534 and fits.
    if (!geometry || !material || geometry->materials.materials.size() >= 0xFFFF)
        return -1;
    return MaterialListAppend(geometry->materials, material);
}

void GeometryForAllMaterials(Geometry* geometry, MaterialCallback callback, void* data)
{
    if (!geometry || !callback)
        return;
    // Walks the live list and not a copy, so the callback must not add or remove materials.
    for (Material* material : geometry->materials.materials)
        if (!callback(material, data))
            return;
}

void GeometryBuildMeshes(Geometry* geometry)
{
    if (!geometry)
        return;
    MeshSplit& split = geometry->meshes;
    // Starting from a fresh split also resets its flags, which fits the plain triangle lists built
    // below, three indices to a triangle.
    split = MeshSplit{};
    ++geometry->contentVersion;  // new index lists: a device's copies of the old ones are stale
    for (size_t index = 0; index < geometry->materials.materials.size(); ++index) {
        Mesh mesh;
        mesh.materialIndex = uint32_t(index);
        // The triangles are scanned once for each material, so meshes come out in material order.
        // With two materials and triangles using 1, 0 and 1, the first mesh gets 3 indices, the
        // second 6, and indexTotal is 9. A triangle whose material is past the list lands in no
        // mesh.
        for (const Triangle& triangle : geometry->triangles)
            if (triangle.material == index)
                mesh.indices.insert(mesh.indices.end(), {triangle.vertex[0], triangle.vertex[1], triangle.vertex[2]});
        // A material without triangles gets no mesh, so a mesh's position in the split can differ
        // from its materialIndex.
        if (mesh.indices.empty())
            continue;
        split.indexTotal += uint32_t(mesh.indices.size());
        split.meshes.push_back(std::move(mesh));
    }
}

// ---- streams ----------------------------------------------------------------------------------

namespace {

// The arrays of fixed-width fields are read whole into their records, which have the file's
// layout: three floats, two floats, four bytes.
static_assert(sizeof(V3d) == 12 && sizeof(TexCoords) == 8 && sizeof(Rgba) == 4 && sizeof(Triangle) == 8);
// Colours are read as raw bytes straight into the records but written channel by channel, so the
// order of the members is part of the format.
static_assert(offsetof(Rgba, red) == 0 && offsetof(Rgba, green) == 1 && offsetof(Rgba, blue) == 2 &&
              offsetof(Rgba, alpha) == 3);

bool ReadV3ds(Stream& stream, std::vector<V3d>& values, int count)
{
    // Tested before the resize, so that a count the stream cannot hold is not turned into an
    // allocation.
    if (!CountFits(stream, count, 12))
        return false;
    values.resize(size_t(count));
    return stream.ReadWords(values.data(), size_t(count) * 3);
}

// Each triangle is two words, (a << 16) | b and (material << 16) | c; they are read into the
// triangles' own storage (8 bytes each) and unpacked in place. Indices past the vertices are
// noted as the array is unpacked and refused once at its end (no branch in the loop): with at
// most 65536 vertices, (vertexCount - 1 - index) is negative exactly for the indices past them.
bool ReadTriangles(Stream& stream, std::vector<Triangle>& triangles, int count, int vertexCount)
{
    // The count is not checked here: ReadGeometryData has already matched it against the stream at
    // 8 bytes each.
    triangles.resize(size_t(count));
    if (!stream.ReadWords(triangles.data(), size_t(count) * 2))
        return false;
    // With no vertices this is -1, so any index at all is refused, while an empty triangle list
    // still passes.
    const int64_t last = vertexCount - 1;
    uint64_t outside = 0;
    for (Triangle& triangle : triangles) {
        if constexpr (std::endian::native == std::endian::little) {
            // In memory the four 16-bit halves are b, a, c, material: a and b change places.
            uint64_t t = 0;
            std::memcpy(&t, &triangle, sizeof t);
            const int64_t a = int64_t((t >> 16) & 0xFFFF), b = int64_t(t & 0xFFFF), c = int64_t((t >> 32) & 0xFFFF);
            // Only the low half changes; c and the material already sit in their places. For a=1,
            // b=2, c=3 and material 4, t is read as 0x0004000300010002 and stored as
            // 0x0004000300020001, which lies in memory as 1, 2, 3, 4.
            t = (t & 0xFFFFFFFF00000000u) | uint64_t(a) | uint64_t(b) << 16;
            std::memcpy(&triangle, &t, sizeof t);
            outside |= uint64_t(last - a) | uint64_t(last - b) | uint64_t(last - c);
        } else {
            uint32_t words[2];
            // Both words are copied out first, because the writes below go to the same 8 bytes.
            std::memcpy(words, &triangle, sizeof words);
            triangle.vertex[0] = uint16_t(words[0] >> 16);
            triangle.vertex[1] = uint16_t(words[0]);
            triangle.vertex[2] = uint16_t(words[1]);
            triangle.material = uint16_t(words[1] >> 16);
            for (uint16_t vertex : triangle.vertex)
                outside |= uint64_t(last - vertex);
        }
    }
    return (outside >> 63) == 0;
}

// Whether every index lies below `vertexCount` (at most 65536), checked without a branch.
bool IndicesBelow(const std::vector<uint32_t>& indices, int vertexCount)
{
    const uint32_t last = uint32_t(vertexCount - 1);
    uint32_t outside = 0;
    // Two tests are needed. With last = 9, index 10 wraps to 0xFFFFFFFF and sets the top bit, but
    // index 0xFFFFFFF0 gives 25 and would slip through; the shift by 16 catches it, since a valid
    // index stays below 65536.
    for (uint32_t index : indices)
        outside |= (index >> 16) | ((last - index) >> 31);
    // With no vertices, last wraps to 0xFFFFFFFF and the subtraction proves nothing, so only an
    // empty list is accepted.
    return vertexCount > 0 ? outside == 0 : indices.empty();
}

void WriteV3ds(Stream& stream, const std::vector<V3d>& values)
{
    for (const V3d& v : values) {
        stream.WriteF32(v.x);
        stream.WriteF32(v.y);
        stream.WriteF32(v.z);
    }
}

bool ReadGeometryData(Stream& stream, uint32_t version, Geometry*& geometry)
{
    uint32_t format = 0;
    int32_t triangleCount = 0, vertexCount = 0, targetCount = 0;
    if (!stream.ReadU32(format) || !stream.ReadI32(triangleCount) || !stream.ReadI32(vertexCount) ||
        !stream.ReadI32(targetCount))
        return false;
    // Every triangle takes 8 bytes and every morph target at least 24: counts past the chunk
    // are refused before anything is allocated.
    if (vertexCount < 0 || vertexCount > kMaxGeometryVertices || !CountFits(stream, triangleCount, 8) ||
        targetCount < 1 || targetCount > kMaxMorphTargets || !CountFits(stream, targetCount, 24) ||
        TexCoordSetsOfFormat(format) > kMaxTexCoordSets)
        return false;
    auto* g = new Geometry();
    // Handed to the caller at once, so that each failure below can simply return and
    // GeometryStreamRead destroys the partly filled geometry.
    geometry = g;
    g->flags = format & GEOMETRY_FLAGS_MASK;
    g->texCoordSetCount = TexCoordSetsOfFormat(format);
    g->vertexCount = vertexCount;
    g->extension = CreateExtension(ObjectType::Geometry, g);
    if (version < kSurfaceInGeometryBefore &&
        (!stream.ReadF32(g->surface.ambient) || !stream.ReadF32(g->surface.specular) ||
         !stream.ReadF32(g->surface.diffuse)))
        return false;
    // From here on the order and size of each array follow from the flags and counts read above,
    // so a field added or moved here needs the same change in GeometryStreamWrite.
    if (g->flags & GEOMETRY_PRELIT) {
        if (!CountFits(stream, vertexCount, 4))
            return false;
        g->prelit.resize(size_t(vertexCount));
        if (!stream.Read(g->prelit.data(), size_t(vertexCount) * 4))
            return false;
    }
    for (int set = 0; set < g->texCoordSetCount; ++set) {
        if (!CountFits(stream, vertexCount, 8))
            return false;
        g->texCoords[set].resize(size_t(vertexCount));
        if (!stream.ReadWords(g->texCoords[set].data(), size_t(vertexCount) * 2))
            return false;
    }
    if (!ReadTriangles(stream, g->triangles, triangleCount, vertexCount))
        return false;
    g->morphTargets.resize(size_t(targetCount));
    for (MorphTarget& target : g->morphTargets) {
        int32_t hasPositions = 0, hasNormals = 0;
        // These 24 bytes are four floats and two integers, the least a target can take. The sphere
        // is kept as stored and not worked out again from the vertices.
        if (!stream.ReadF32(target.boundingSphere.centre.x) || !stream.ReadF32(target.boundingSphere.centre.y) ||
            !stream.ReadF32(target.boundingSphere.centre.z) || !stream.ReadF32(target.boundingSphere.radius) ||
            !stream.ReadI32(hasPositions) || !stream.ReadI32(hasNormals))
            return false;
        // An array that is absent stays empty, and the writer turns emptiness back into a 0 flag.
        if ((hasPositions && !ReadV3ds(stream, target.vertices, vertexCount)) ||
            (hasNormals && !ReadV3ds(stream, target.normals, vertexCount)))
            return false;
    }
    return true;
}

bool ReadMeshSplit(Stream& stream, uint32_t id, uint32_t, void* object, bool& handled)
{
    // Returning true with handled untouched means the chunk belongs to someone else, which is not
    // an error.
    if (id != kMeshSplitChunk)
        return true;
    handled = true;
    auto* geometry = static_cast<Geometry*>(object);
    MeshSplit split;
    uint32_t meshCount = 0;
    // Each mesh needs at least 8 bytes, its index count and its material index, so the mesh count
    // is tested on that basis before the resize.
    if (!stream.ReadU32(split.flags) || !stream.ReadU32(meshCount) || !stream.ReadU32(split.indexTotal) ||
        split.flags > MESHES_TRIANGLE_STRIPS || !CountFits(stream, meshCount, 8))
        return false;
    split.meshes.resize(meshCount);
    // Kept in 64 bits so that a sum of 32-bit counts cannot wrap round to match indexTotal.
    uint64_t total = 0;
    for (Mesh& mesh : split.meshes) {
        uint32_t count = 0;
        if (!stream.ReadU32(count) || !stream.ReadU32(mesh.materialIndex) || !CountFits(stream, count, 4) ||
            mesh.materialIndex >= geometry->materials.materials.size())
            return false;
        mesh.indices.resize(count);
        if (!stream.ReadWords(mesh.indices.data(), count))
            return false;
        if (!IndicesBelow(mesh.indices, geometry->vertexCount))
            return false;
        total += count;
    }
    if (total != split.indexTotal)
        return false;
    // The split is built aside and moved in only after all checks, so a bad chunk leaves the
    // geometry's meshes as they were.
    geometry->meshes = std::move(split);
    return true;
}

bool WriteMeshSplit(Stream& stream, const void* object)
{
    const auto* geometry = static_cast<const Geometry*>(object);
    const MeshSplit& split = geometry->meshes;
    // Without meshes no chunk is written, and ReadGeometry builds them from the triangles when it
    // finds none.
    if (split.meshes.empty())
        return true;
    const size_t start = stream.BeginChunk(kMeshSplitChunk);
    stream.WriteU32(split.flags);
    stream.WriteU32(uint32_t(split.meshes.size()));
    stream.WriteU32(split.indexTotal);
    for (const Mesh& mesh : split.meshes) {
        stream.WriteU32(uint32_t(mesh.indices.size()));
        stream.WriteU32(mesh.materialIndex);
        for (uint32_t index : mesh.indices)
            stream.WriteU32(index);
    }
    return stream.EndChunk(start);
}

bool ReadGeometry(Stream& stream, Geometry*& geometry)
{
    ChunkHeader header;
    if (!ReadExpectedHeader(stream, CHUNK_STRUCT, header))
        return false;
    {
        ChunkScope scope(stream, header.size);
        if (!scope.Entered() || !ReadGeometryData(stream, header.version, geometry))
            return false;
    }
    ChunkHeader chunk;
    if (stream.Failed() || !ReadExpectedHeader(stream, CHUNK_MATERIAL_LIST, chunk) ||
        !MaterialListStreamRead(stream, chunk, geometry->materials))
        return false;
    const size_t materialCount = geometry->materials.materials.size();
    bool outside = false;
    // Possible only now that the material list is known. Results are gathered and tested once
    // after the loop. A geometry with triangles but no materials is refused.
    for (const Triangle& triangle : geometry->triangles)
        outside |= triangle.material >= materialCount;
    if (outside)
        return false;
    // Must follow the material list: ReadMeshSplit checks its material indices against that list
    // and its vertex indices against vertexCount.
    if (!ReadExtensionChunk(stream, ObjectType::Geometry, geometry, geometry->extension, ReadMeshSplit))
        return false;
    if (geometry->meshes.meshes.empty())
        GeometryBuildMeshes(geometry);
    return true;
}

}  // namespace

Geometry* GeometryStreamRead(Stream& stream, const ChunkHeader& header)
{
    if (!StreamVersionSupported(header.version))
        return nullptr;
    Geometry* geometry = nullptr;
    bool read = false;
    {
        ChunkScope scope(stream, header.size);
        read = scope.Entered() && ReadGeometry(stream, geometry) && !stream.Failed();
    }
    if (!read) {
        // The pointer is still null when reading failed before the geometry was created, and
        // GeometryDestroy accepts that.
        GeometryDestroy(geometry);
        return nullptr;
    }
    return geometry;
}

bool GeometryStreamWrite(const Geometry* geometry, Stream& stream)
{
    if (!geometry)
        return false;
    const size_t start = stream.BeginChunk(CHUNK_GEOMETRY);
    const size_t data = stream.BeginChunk(CHUNK_STRUCT);
    // The set count goes into bits 16 to 23, where TexCoordSetsOfFormat looks first.
    stream.WriteU32(geometry->flags | (uint32_t(geometry->texCoordSetCount) << 16));
    stream.WriteI32(int32_t(geometry->triangles.size()));
    stream.WriteI32(geometry->vertexCount);
    stream.WriteI32(int32_t(geometry->morphTargets.size()));
    if (stream.WriteVersion() < kSurfaceInGeometryBefore) {
        stream.WriteF32(geometry->surface.ambient);
        stream.WriteF32(geometry->surface.specular);
        stream.WriteF32(geometry->surface.diffuse);
    }
    if (geometry->flags & GEOMETRY_PRELIT)
        for (const Rgba& colour : geometry->prelit) {
            stream.WriteU8(colour.red);
            stream.WriteU8(colour.green);
            stream.WriteU8(colour.blue);
            stream.WriteU8(colour.alpha);
        }
    for (int set = 0; set < geometry->texCoordSetCount; ++set)
        for (const TexCoords& uv : geometry->texCoords[set]) {
            stream.WriteF32(uv.u);
            stream.WriteF32(uv.v);
        }
    for (const Triangle& triangle : geometry->triangles) {
        // The reverse of ReadTriangles: vertices 1, 2, 3 with material 4 become 0x00010002 and
        // 0x00040003.
        stream.WriteU32((uint32_t(triangle.vertex[0]) << 16) | triangle.vertex[1]);
        stream.WriteU32((uint32_t(triangle.material) << 16) | triangle.vertex[2]);
    }
    for (const MorphTarget& target : geometry->morphTargets) {
        stream.WriteF32(target.boundingSphere.centre.x);
        stream.WriteF32(target.boundingSphere.centre.y);
        stream.WriteF32(target.boundingSphere.centre.z);
        stream.WriteF32(target.boundingSphere.radius);
        stream.WriteI32(target.vertices.empty() ? 0 : 1);
        stream.WriteI32(target.normals.empty() ? 0 : 1);
        WriteV3ds(stream, target.vertices);
        WriteV3ds(stream, target.normals);
    }
    stream.EndChunk(data);
    if (!MaterialListStreamWrite(geometry->materials, stream))
        return false;
    return WriteExtensionChunk(stream, ObjectType::Geometry, geometry, geometry->extension, WriteMeshSplit) &&
           stream.EndChunk(start);
}

// ---- geometry lists ---------------------------------------------------------------------------

namespace {

bool ReadGeometryList(Stream& stream, GeometryList& list)
{
    ChunkHeader header;
    int32_t count = 0;
    if (!ReadExpectedHeader(stream, CHUNK_STRUCT, header))
        return false;
    {
        ChunkScope scope(stream, header.size);
        if (!scope.Entered() || !stream.ReadI32(count))
            return false;
    }
    // Tested after the struct chunk's scope has closed, because the geometries follow that chunk
    // and do not lie inside it. Each takes at least a chunk header.
    if (stream.Failed() || !CountFits(stream, count, kChunkHeaderSize))
        return false;
    list.geometries.reserve(size_t(count));
    for (int32_t i = 0; i < count; ++i) {
        ChunkHeader chunk;
        if (!ReadExpectedHeader(stream, CHUNK_GEOMETRY, chunk))
            return false;
        Geometry* geometry = GeometryStreamRead(stream, chunk);
        if (!geometry)
            return false;
        // Only complete geometries enter the list. One that fails has been freed by
        // GeometryStreamRead, and the caller releases those before it.
        list.geometries.push_back(geometry);
    }
    return true;
}

}  // namespace

bool GeometryListStreamRead(Stream& stream, const ChunkHeader& header, GeometryList& list)
{
    // Emptied before the version test, so the list is empty after any failure and its old
    // geometries are released either way.
    GeometryListRelease(list);
    if (!StreamVersionSupported(header.version))
        return false;
    bool read = false;
    {
        ChunkScope scope(stream, header.size);
        read = scope.Entered() && ReadGeometryList(stream, list) && !stream.Failed();
    }
    if (!read) {
        GeometryListRelease(list);
        return false;
    }
    return true;
}

bool GeometryListStreamWrite(const GeometryList& list, Stream& stream)
{
    const size_t start = stream.BeginChunk(CHUNK_GEOMETRY_LIST);
    // The struct chunk holds a single 32-bit count, so its size of 4 is known beforehand and needs
    // no BeginChunk.
    stream.WriteChunkHeader(CHUNK_STRUCT, 4);
    stream.WriteI32(int32_t(list.geometries.size()));
    for (const Geometry* geometry : list.geometries)
        if (!GeometryStreamWrite(geometry, stream))
            return false;
    return stream.EndChunk(start);
}

void GeometryListRelease(GeometryList& list)
{
    // Gives up the list's one reference to each geometry; a geometry that others still hold lives
    // on.
    for (Geometry* geometry : list.geometries)
        GeometryDestroy(geometry);
    list.geometries.clear();
}

}  // namespace kit
