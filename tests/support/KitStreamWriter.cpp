/*
 * Builds clumps, geometries, hierarchy animations and texture dictionaries as binary chunk streams
 * in memory. A chunk is a 12-byte header (type, size, version stamp) and a body that may hold
 * further chunks; Begin and End bracket a body whose size is not known beforehand, so the pairs
 * must nest. The Make functions and PrelitBoxMesh only fill in descriptions, and the Write
 * functions walk a description from the outside in, passing one ChunkBytes along. What a
 * description leaves open, such as vertex places or texels, is computed from indices, so equal
 * descriptions give equal bytes.
 */
#include "support/KitStreamWriter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "loading/FrameNames.h"
#include "platform/kit/Stream.h"

namespace test {

// ---- bytes ------------------------------------------------------------------------------------

uint32_t ChunkBytes::Stamp() const
{
    return kit::EncodeLibraryStamp(mVersion, 0xFFFF);
}

// Writes the header with size 0 and returns where the header starts, not the body; End needs
// exactly that offset to fill the size in.
size_t ChunkBytes::Begin(uint32_t type)
{
    const size_t at = mWriter.Position();
    Header(type, 0);
    return at;
}

void ChunkBytes::End(size_t headerAt)
{
    // The size word lies 4 bytes into the header, and the 12 header bytes are not part of the
    // size: a header at 100 with the writer now at 132 gets 20.
    mWriter.PatchU32(headerAt + 4, uint32_t(mWriter.Position() - headerAt - 12));
}

void ChunkBytes::Header(uint32_t type, uint32_t size)
{
    U32(type);
    U32(size);
    U32(Stamp());
}

void ChunkBytes::String(const std::string& text)
{
    // Rounds up to a multiple of four with at least one zero byte after the text: 3 characters
    // take 4 bytes, 4 characters take 8. The size in the header counts the padding.
    const size_t padded = (text.size() + 4) & ~size_t(3);
    Header(2, uint32_t(padded));
    Bytes(text.data(), text.size());
    Zeros(padded - text.size());
}

// ---- clumps -----------------------------------------------------------------------------------

FixtureFrame NamedFrame(const std::string& name, int parent, float x, float y, float z)
{
    FixtureFrame frame;
    frame.name = name;
    frame.parent = parent;
    frame.position[0] = x;
    frame.position[1] = y;
    frame.position[2] = z;
    return frame;
}

namespace {

constexpr uint32_t kStruct = 1, kExtension = 3, kTexture = 6, kMaterial = 7, kMaterialList = 8;
constexpr uint32_t kFrameList = 14, kGeometry = 15, kClump = 16, kAtomic = 20, kNativeTexture = 21;
constexpr uint32_t kTexDictionary = 22, kGeometryList = 26;
constexpr uint32_t kSkinId = 0x0116, kHierarchyId = 0x011E, kEffectsId = 0x0120, kMeshSplitId = 0x050E;

// Whole numbers from -5 to 5, without any stored table: vertex 3 on axis 1 gives (3 * 4 + 1) % 11
// - 5 = -3. The places repeat after 11 vertices, so vertex 11 falls on vertex 0.
float VertexCoordinate(int vertex, int axis)
{
    return float((vertex * (axis + 3) + axis) % 11) - 5.0f;
}

// Writes the extension chunk even when it stays empty, because a frame is matched with its
// extension by order alone. The name goes in without a terminator, its length being the chunk's
// size; a nameId of 0 or an empty name leaves the name chunk out.
void WriteFrameExtension(ChunkBytes& out, const FixtureFrame& frame, uint32_t nameId)
{
    const size_t extension = out.Begin(kExtension);
    if (nameId != 0 && !frame.name.empty()) {
        out.Header(nameId, uint32_t(frame.name.size()));
        out.Bytes(frame.name.data(), frame.name.size());
    }
    // Bone id 0 is a real bone, only a negative id means none; a frame that carries the bone table
    // gets the chunk whatever its id.
    if (frame.boneId >= 0 || frame.hierarchyBones > 0) {
        const size_t chunk = out.Begin(kHierarchyId);
        out.I32(0x100);
        out.I32(frame.boneId);
        out.I32(frame.hierarchyBones);
        // Only a frame with a bone count holds the table. Its bones are numbered 0, 1, 2 and so on
        // in both leading words, and a table of one bone makes a body of 12 + 8 + 12 = 32 bytes.
        if (frame.hierarchyBones > 0) {
            out.I32(0);
            out.I32(36);
            for (int bone = 0; bone < frame.hierarchyBones; ++bone) {
                out.I32(bone);
                out.I32(bone);
                out.I32(0);
            }
        }
        out.End(chunk);
    }
    out.End(extension);
}

// The colour is made from the index so that materials can be told apart: the first channel wraps
// at 256 (index 7 gives 280 - 256 = 24), while the third holds the index itself.
void WriteMaterial(ChunkBytes& out, const FixtureGeometry& geometry, int index)
{
    const size_t material = out.Begin(kMaterial);
    const size_t data = out.Begin(kStruct);
    out.I32(0);
    out.U8(uint8_t(40 * index));
    out.U8(200);
    out.U8(uint8_t(index));
    out.U8(255);
    out.I32(0);
    // This flag announces the texture chunk written further down, so both must hang on the same
    // test.
    out.I32(geometry.texture.empty() ? 0 : 1);
    out.F32(1.0f);
    out.F32(0.5f);
    out.F32(1.0f);
    out.End(data);
    if (!geometry.texture.empty()) {
        const size_t texture = out.Begin(kTexture);
        out.Header(kStruct, 4);
        out.U8(2);     // linear filtering
        out.U8(0x11);  // wrap in u and v
        out.U16(1);
        out.String(geometry.texture);
        out.String("");
        out.Header(kExtension, 0);
        out.End(texture);
    }
    out.Header(kExtension, 0);
    out.End(material);
}

// Needs at least one bone, since the vertex number is taken modulo the bone count; both callers
// check that. The arrays follow one another whole: bone numbers of all vertices, then weights of
// all vertices, then one matrix per bone. Each vertex belongs fully to one bone: with 3 bones,
// vertex 5 has bone 2 at weight 1 and three unused entries.
void WriteSkin(ChunkBytes& out, const FixtureGeometry& geometry, int vertices)
{
    const size_t chunk = out.Begin(kSkinId);
    out.U8(uint8_t(geometry.skinBones));
    out.U8(uint8_t(geometry.skinBones));
    out.U8(1);
    out.U8(0);
    for (int bone = 0; bone < geometry.skinBones; ++bone)
        out.U8(uint8_t(bone));
    for (int vertex = 0; vertex < vertices; ++vertex)
        for (int i = 0; i < 4; ++i)
            out.U8(i == 0 ? uint8_t(vertex % geometry.skinBones) : 0);
    for (int vertex = 0; vertex < vertices; ++vertex)
        for (int i = 0; i < 4; ++i)
            out.F32(i == 0 ? 1.0f : 0.0f);
    // Entries 0, 5, 10 and 15 are the diagonal, so every bone gets the identity matrix.
    for (int bone = 0; bone < geometry.skinBones; ++bone)
        for (int i = 0; i < 16; ++i)
            out.F32(i % 5 == 0 ? 1.0f : 0.0f);
    out.End(chunk);
}

struct FixtureTriangle
{
    int a, b, c, material;
};

// Makes triangles out of neighbouring vertices, wrapping at the end: with 4 vertices, triangle 3
// is 3, 0, 1. Materials are dealt out in turn. The vertex count must not be 0. The geometry's
// triangle list and its mesh split both come from here, which keeps them in agreement.
FixtureTriangle TriangleOf(const FixtureGeometry& geometry, int index)
{
    const int v = geometry.vertices;
    return {index % v, (index + 1) % v, (index + 2) % v, geometry.materials > 0 ? index % geometry.materials : 0};
}

void WriteMeshSplit(ChunkBytes& out, const FixtureGeometry& geometry)
{
    const size_t chunk = out.Begin(kMeshSplitId);
    out.U32(0);
    out.U32(uint32_t(geometry.materials));
    out.U32(uint32_t(geometry.triangles * 3));
    // Goes through all triangles once per material and writes each group with its own index count.
    // With 4 triangles and 2 materials, triangles 0 and 2 form the first group, 1 and 3 the
    // second, 6 indices each and 12 in all. A material without triangles still gets a group, with
    // 0 indices.
    for (int material = 0; material < geometry.materials; ++material) {
        std::vector<int> indices;
        for (int t = 0; t < geometry.triangles; ++t) {
            const FixtureTriangle triangle = TriangleOf(geometry, t);
            if (triangle.material == material)
                indices.insert(indices.end(), {triangle.a, triangle.b, triangle.c});
        }
        out.U32(uint32_t(indices.size()));
        out.U32(uint32_t(material));
        for (int index : indices)
            out.U32(uint32_t(index));
    }
    out.End(chunk);
}

// Has the same layout as WriteMaterial but takes colour, specular and texture from the mesh's
// material; a change of the layout has to be made in both.
void WriteMeshMaterial(ChunkBytes& out, const FixtureMesh::Material& material)
{
    const size_t chunk = out.Begin(kMaterial);
    const size_t data = out.Begin(kStruct);
    out.I32(0);
    for (uint8_t channel : material.colour)
        out.U8(channel);
    out.I32(0);
    out.I32(material.texture.empty() ? 0 : 1);
    out.F32(1.0f);
    out.F32(material.specular);
    out.F32(1.0f);
    out.End(data);
    if (!material.texture.empty()) {
        const size_t texture = out.Begin(kTexture);
        out.Header(kStruct, 4);
        out.U8(2);     // linear filtering
        out.U8(0x11);  // wrap in u and v
        out.U16(1);
        out.String(material.texture);
        out.String("");
        out.Header(kExtension, 0);
        out.End(texture);
    }
    out.Header(kExtension, 0);
    out.End(chunk);
}

void WriteMeshGeometry(ChunkBytes& out, const FixtureGeometry& geometry)
{
    const FixtureMesh& mesh = geometry.mesh;
    const size_t vertexCount = mesh.positions.size();
    const size_t chunk = out.Begin(kGeometry);
    const size_t data = out.Begin(kStruct);
    uint32_t format = 0x02 | 0x20;
    // An optional array counts only when it has one entry per vertex; one of any other length is
    // left out whole, without a report. The bits set here also decide which arrays are written
    // below, so the header and the data cannot disagree.
    if (mesh.prelit.size() == vertexCount)
        format |= 0x08;
    if (mesh.normals.size() == vertexCount)
        format |= 0x10;
    if (mesh.texCoords.size() == vertexCount)
        format |= 0x04;
    if (geometry.modulateMaterialColour)
        format |= 0x40;
    out.U32(format);
    out.I32(int32_t(mesh.triangles.size()));
    out.I32(int32_t(vertexCount));
    out.I32(1);
    // Streams below version 0x34000 have three more floats at this place; leaving them out would
    // shift everything that follows. WriteGeometry makes the same distinction.
    if (out.Version() < 0x34000) {
        out.F32(1.0f);
        out.F32(1.0f);
        out.F32(1.0f);
    }
    if (format & 0x08)
        for (const auto& colour : mesh.prelit)
            for (uint8_t channel : colour)
                out.U8(channel);
    if (format & 0x04)
        for (const auto& uv : mesh.texCoords) {
            out.F32(uv[0]);
            out.F32(uv[1]);
        }
    for (const FixtureMesh::Triangle& triangle : mesh.triangles) {
        // Two vertex numbers share a word, the first in the upper half; the second word pairs the
        // material with the third vertex. Triangle 0, 1, 3 of material 2 becomes 0x00000001 and
        // 0x00020003.
        out.U32((uint32_t(triangle.a) << 16) | triangle.b);
        out.U32((uint32_t(triangle.material) << 16) | triangle.c);
    }
    // The bounding sphere: the middle of the vertices' box and the farthest vertex from it.
    float low[3] = {0.0f, 0.0f, 0.0f}, high[3] = {0.0f, 0.0f, 0.0f};
    // The first vertex sets both bounds; starting from the zeros instead would stretch the box to
    // the origin for a mesh that lies away from it.
    for (size_t v = 0; v < vertexCount; ++v)
        for (int axis = 0; axis < 3; ++axis) {
            const float value = mesh.positions[v][size_t(axis)];
            low[axis] = v == 0 ? value : std::fmin(low[axis], value);
            high[axis] = v == 0 ? value : std::fmax(high[axis], value);
        }
    const float centre[3] = {(low[0] + high[0]) * 0.5f, (low[1] + high[1]) * 0.5f, (low[2] + high[2]) * 0.5f};
    float radius = 0.0f;
    for (const auto& position : mesh.positions) {
        const float dx = position[0] - centre[0], dy = position[1] - centre[1], dz = position[2] - centre[2];
        radius = std::fmax(radius, std::sqrt(dx * dx + dy * dy + dz * dz));
    }
    for (float value : centre)
        out.F32(value);
    out.F32(radius);
    out.I32(1);
    out.I32((format & 0x10) ? 1 : 0);
    for (const auto& position : mesh.positions)
        for (float value : position)
            out.F32(value);
    if (format & 0x10)
        for (const auto& normal : mesh.normals)
            for (float value : normal)
                out.F32(value);
    out.End(data);

    // The list's struct holds the count and one -1 per material, hence 4 + 4 * count bytes; the
    // materials themselves then follow in full, in the order the triangles number them.
    const size_t list = out.Begin(kMaterialList);
    out.Header(kStruct, uint32_t(4 + 4 * mesh.materials.size()));
    out.I32(int32_t(mesh.materials.size()));
    for (size_t m = 0; m < mesh.materials.size(); ++m)
        out.I32(-1);
    for (const FixtureMesh::Material& material : mesh.materials)
        WriteMeshMaterial(out, material);
    out.End(list);

    const size_t extension = out.Begin(kExtension);
    if (geometry.meshSplit) {
        const size_t split = out.Begin(kMeshSplitId);
        out.U32(0);
        out.U32(uint32_t(mesh.materials.size()));
        out.U32(uint32_t(mesh.triangles.size() * 3));
        for (size_t material = 0; material < mesh.materials.size(); ++material) {
            std::vector<uint16_t> indices;
            for (const FixtureMesh::Triangle& triangle : mesh.triangles)
                if (triangle.material == material)
                    indices.insert(indices.end(), {triangle.a, triangle.b, triangle.c});
            out.U32(uint32_t(indices.size()));
            out.U32(uint32_t(material));
            for (uint16_t index : indices)
                out.U32(index);
        }
        out.End(split);
    }
    // The vertex count comes from the mesh here, because geometry.vertices plays no part once a
    // mesh is given.
    if (geometry.skinBones > 0)
        WriteSkin(out, geometry, int(mesh.positions.size()));
    out.End(extension);
    out.End(chunk);
}

}  // namespace

void WriteGeometry(ChunkBytes& out, const FixtureGeometry& geometry)
{
    // A mesh with positions takes over entirely: the generated counts and the prelit, normals and
    // textured switches are then ignored, while meshSplit and skinBones still apply.
    if (!geometry.mesh.positions.empty()) {
        WriteMeshGeometry(out, geometry);
        return;
    }
    const size_t chunk = out.Begin(kGeometry);
    const size_t data = out.Begin(kStruct);
    uint32_t format = 0x02 | 0x20;
    if (geometry.prelit)
        format |= 0x08;
    if (geometry.normals)
        format |= 0x10;
    if (geometry.textured)
        format |= 0x04;
    out.U32(format);
    out.I32(geometry.triangles);
    out.I32(geometry.vertices);
    out.I32(1);
    if (out.Version() < 0x34000) {
        out.F32(1.0f);
        out.F32(1.0f);
        out.F32(1.0f);
    }
    // Each channel keeps only its low byte, so vertex 90 has 270 - 256 = 14 in the second one.
    if (geometry.prelit)
        for (int v = 0; v < geometry.vertices; ++v) {
            out.U8(uint8_t(v));
            out.U8(uint8_t(v * 3));
            out.U8(uint8_t(v * 7));
            out.U8(255);
        }
    if (geometry.textured)
        for (int v = 0; v < geometry.vertices; ++v) {
            out.F32(float(v) * 0.25f);
            out.F32(1.0f - float(v) * 0.125f);
        }
    for (int t = 0; t < geometry.triangles; ++t) {
        const FixtureTriangle triangle = TriangleOf(geometry, t);
        out.U32((uint32_t(triangle.a) << 16) | uint32_t(triangle.b));
        out.U32((uint32_t(triangle.material) << 16) | uint32_t(triangle.c));
    }
    // Unlike the mesh's sphere, this one is centred on the origin, so the radius is the greatest
    // distance of a vertex from there. Vertex 0 at -5, -4, -3 alone gives the root of 50, about
    // 7.07.
    float radius = 0.0f;
    for (int v = 0; v < geometry.vertices; ++v) {
        const float x = VertexCoordinate(v, 0), y = VertexCoordinate(v, 1), z = VertexCoordinate(v, 2);
        radius = std::fmax(radius, std::sqrt(x * x + y * y + z * z));
    }
    out.F32(0.0f);
    out.F32(0.0f);
    out.F32(0.0f);
    out.F32(radius);
    out.I32(1);
    out.I32(geometry.normals ? 1 : 0);
    for (int v = 0; v < geometry.vertices; ++v)
        for (int axis = 0; axis < 3; ++axis)
            out.F32(VertexCoordinate(v, axis));
    if (geometry.normals)
        for (int v = 0; v < geometry.vertices; ++v) {
            out.F32(0.0f);
            out.F32(0.0f);
            out.F32(1.0f);
        }
    out.End(data);

    const size_t list = out.Begin(kMaterialList);
    out.Header(kStruct, uint32_t(4 + 4 * geometry.materials));
    out.I32(geometry.materials);
    for (int m = 0; m < geometry.materials; ++m)
        out.I32(-1);
    for (int m = 0; m < geometry.materials; ++m)
        WriteMaterial(out, geometry, m);
    out.End(list);

    const size_t extension = out.Begin(kExtension);
    if (geometry.meshSplit)
        WriteMeshSplit(out, geometry);
    if (geometry.skinBones > 0)
        WriteSkin(out, geometry, geometry.vertices);
    out.End(extension);
    out.End(chunk);
}

std::vector<uint8_t> WriteGeometryList(const std::vector<FixtureGeometry>& geometries, uint32_t version)
{
    ChunkBytes out(version);
    const size_t list = out.Begin(kGeometryList);
    out.Header(kStruct, 4);
    out.I32(int32_t(geometries.size()));
    for (const FixtureGeometry& geometry : geometries)
        WriteGeometry(out, geometry);
    out.End(list);
    return out.Data();
}

std::vector<uint8_t> WriteClump(const FixtureClump& clump)
{
    ChunkBytes out(clump.version);
    const size_t chunk = out.Begin(kClump);
    // From version 0x33000 on the struct has three words, the last two written as 0; older streams
    // have the atomic count alone.
    if (clump.version >= 0x33000) {
        out.Header(kStruct, 12);
        out.I32(int32_t(clump.atomics.size()));
        out.I32(0);
        out.I32(0);
    } else {
        out.Header(kStruct, 4);
        out.I32(int32_t(clump.atomics.size()));
    }

    const size_t frames = out.Begin(kFrameList);
    const size_t data = out.Begin(kStruct);
    out.I32(int32_t(clump.frames.size()));
    // All frames' placements stand together in one struct, and the extensions follow in a second
    // pass in the same order. Parents are indices into this list.
    for (const FixtureFrame& frame : clump.frames) {
        for (float value : frame.rotation)
            out.F32(value);
        for (float value : frame.position)
            out.F32(value);
        out.I32(frame.parent);
        out.U32(0);
    }
    out.End(data);
    for (const FixtureFrame& frame : clump.frames)
        WriteFrameExtension(out, frame, clump.frameNameChunkId);
    out.End(frames);

    const size_t list = out.Begin(kGeometryList);
    out.Header(kStruct, 4);
    // With geometriesInAtomics the list is still written, but with a count of 0, and each geometry
    // goes inside its atomic instead.
    out.I32(clump.geometriesInAtomics ? 0 : int32_t(clump.geometries.size()));
    if (!clump.geometriesInAtomics)
        for (const FixtureGeometry& geometry : clump.geometries)
            WriteGeometry(out, geometry);
    out.End(list);

    for (const FixtureAtomic& atomic : clump.atomics) {
        const size_t at = out.Begin(kAtomic);
        out.Header(kStruct, 16);
        out.I32(atomic.frame);
        out.I32(atomic.geometry);
        out.U32(atomic.flags);
        out.I32(0);
        // Here atomic.geometry must be a valid index, as it is used unchecked; two atomics with
        // the same index each get a full copy. In the other layout the number is only written out.
        if (clump.geometriesInAtomics)
            WriteGeometry(out, clump.geometries[size_t(atomic.geometry)]);
        const size_t extension = out.Begin(kExtension);
        if (atomic.materialEffects) {
            out.Header(kEffectsId, 4);
            out.U32(1);
        }
        out.End(extension);
        out.End(at);
    }
    out.Header(kExtension, 0);
    out.End(chunk);
    return out.Data();
}

// Frame 0 is the root and every other frame its direct child. Atomic i has geometry i, with 4 + i
// vertices and 2 + i triangles, and the frames are used in turn: with 3 frames, atomic 3 sits on
// frame 0 again. Without frames the index is 0, which also avoids a division by zero.
FixtureClump MakeFixtureClump(int frameCount, int atomicCount)
{
    FixtureClump clump;
    for (int i = 0; i < frameCount; ++i) {
        FixtureFrame frame;
        frame.name = "frame" + std::to_string(i);
        frame.parent = i == 0 ? -1 : 0;
        frame.position[0] = float(i);
        frame.position[2] = float(i) * 0.5f;
        clump.frames.push_back(frame);
    }
    for (int i = 0; i < atomicCount; ++i) {
        FixtureGeometry geometry;
        geometry.vertices = 4 + i;
        geometry.triangles = 2 + i;
        clump.geometries.push_back(geometry);
        clump.atomics.push_back(FixtureAtomic{frameCount > 0 ? i % frameCount : 0, i, 0x05, false});
    }
    return clump;
}

const uint32_t kFrameNameChunkId = kFrameNamesPluginId;

// The parents are given as frame indices, so the rows of the table must keep the order of the
// kPedFrame constants; a row moved alone would hang limbs on the wrong frame. Only the head and
// the torso carry an atomic.
FixtureClump MakePedFixtureClump()
{
    struct PedFrame
    {
        const char* name;
        int parent;
        float x, y, z;
    };
    // Each frame placed relative to its parent.
    const PedFrame frames[kPedFrameCount] = {
        {"ped", -1, 5.0f, 6.0f, 7.0f},
        {"Smid", kPedFrameRoot, 0.0f, 0.0f, 0.5f},
        {"Storso", kPedFrameMid, 0.0f, 0.1f, 0.3f},
        {"Shead", kPedFrameTorso, 0.0f, 0.0f, 0.4f},
        {"Supperarml", kPedFrameTorso, 0.2f, 0.0f, 0.2f},
        {"Supperarmr", kPedFrameTorso, -0.2f, 0.0f, 0.2f},
        {"Supperlegl", kPedFrameMid, 0.1f, 0.0f, -0.2f},
        {"Slowerlegl", kPedFrameUpperLegL, 0.0f, 0.05f, -0.4f},
        {"Supperlegr", kPedFrameMid, -0.1f, 0.0f, -0.2f},
        {"Slowerlegr", kPedFrameUpperLegR, 0.0f, -0.05f, -0.4f},
        {"Sfootl", kPedFrameLowerLegL, 0.0f, 0.1f, -0.4f},
        {"Sfootr", kPedFrameLowerLegR, 0.0f, 0.1f, -0.4f},
        {"SLhand", kPedFrameUpperArmL, 0.0f, 0.0f, -0.3f},
        {"SRhand", kPedFrameUpperArmR, 0.0f, 0.0f, -0.3f},
    };
    FixtureClump clump;
    clump.frameNameChunkId = kFrameNameChunkId;
    for (const PedFrame& frame : frames) {
        FixtureFrame out;
        out.name = frame.name;
        out.parent = frame.parent;
        out.position[0] = frame.x;
        out.position[1] = frame.y;
        out.position[2] = frame.z;
        clump.frames.push_back(out);
    }
    FixtureGeometry head;
    head.vertices = 6;
    head.triangles = 2;
    clump.geometries = {head, FixtureGeometry{}};
    clump.atomics = {FixtureAtomic{kPedFrameHead, 0, 0x05, false}, FixtureAtomic{kPedFrameTorso, 1, 0x05, false}};
    return clump;
}

// The smallest skinned case: one bone under the root, with the atomic on the root. The bone frame
// itself holds the bone table, and its hierarchyBones must be changed together with the geometry's
// skinBones, as nothing compares the two.
FixtureClump MakeSkinnedFixtureClump()
{
    FixtureClump clump;
    FixtureFrame root;
    root.name = "root";
    FixtureFrame bone;
    bone.name = "bone";
    bone.parent = 0;
    bone.position[1] = 1.0f;
    bone.boneId = 0;
    bone.hierarchyBones = 1;
    clump.frames = {root, bone};
    FixtureGeometry geometry;
    geometry.vertices = 6;
    geometry.triangles = 4;
    geometry.normals = true;
    geometry.skinBones = 1;
    clump.geometries = {geometry};
    clump.atomics = {FixtureAtomic{0, 0, 0x05, false}};
    return clump;
}

FixtureMesh PrelitBoxMesh(const std::array<float, 3>& low, const std::array<float, 3>& high,
                          const std::array<uint8_t, 3>& colour)
{
    FixtureMesh mesh;
    // The bits of the corner number choose the side: bit 0 for x, bit 1 for y, bit 2 for z. Corner
    // 5 is therefore high x, low y, high z.
    for (int i = 0; i < 8; i++)
        mesh.positions.push_back({i & 1 ? high[0] : low[0], i & 2 ? high[1] : low[1], i & 4 ? high[2] : low[2]});
    // One colour for each of the 8 corners; with another count WriteMeshGeometry would leave the
    // colours out.
    mesh.prelit.assign(8, {colour[0], colour[1], colour[2], 255});
    constexpr uint16_t kFaces[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1},
                                       {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
    // Each face lists its corners around the edge, clockwise seen from outside in right-handed
    // axes, and is cut along the diagonal from its first to its third corner. That gives 12
    // triangles on shared corners.
    for (const auto& face : kFaces) {
        mesh.triangles.push_back({face[0], face[1], face[2], 0});
        mesh.triangles.push_back({face[0], face[2], face[3], 0});
    }
    mesh.materials.push_back({});
    return mesh;
}

// ---- hierarchical animations ------------------------------------------------------------------

std::vector<uint8_t> WriteHierarchyAnimation(const FixtureHierarchyAnimation& animation, uint32_t version)
{
    ChunkBytes out(version);
    const size_t chunk = out.Begin(27);
    out.I32(animation.version);
    // A trackCount that is set replaces the true number in the stream only; the tracks written
    // stay the same, and the chunk size still fits them. keyCount does likewise for every track.
    out.I32(animation.trackCount.value_or(int32_t(animation.tracks.size())));
    out.F32(animation.duration);
    for (const std::vector<FixtureHierarchyKey>& track : animation.tracks) {
        out.I32(animation.keyCount.value_or(int32_t(track.size())));
        for (const FixtureHierarchyKey& key : track) {
            out.F32(key.time);
            for (float value : key.rotation)
                out.F32(value);
            for (float value : key.translation)
                out.F32(value);
        }
    }
    out.End(chunk);
    return out.Data();
}

std::array<float, 4> TurnAboutZ(float degrees)
{
    // A quaternion holds half the angle, hence 360 and not 180 in the division. 90 degrees gives
    // about 0.7071 for both z and w, w being last.
    const double half = double(degrees) * 3.14159265358979323846 / 360.0;
    return {0.0f, 0.0f, float(std::sin(half)), float(std::cos(half))};
}

// ---- texture dictionaries ---------------------------------------------------------------------

std::vector<uint8_t> WriteTexDictionary(const std::vector<FixtureTexture>& textures, uint32_t version)
{
    return WriteTexDictionary(textures, {}, version);
}

std::vector<uint8_t> WriteTexDictionary(const std::vector<FixtureTexture>& textures,
                                        const std::vector<std::vector<uint8_t>>& firstLevels, uint32_t version)
{
    ChunkBytes out(version);
    const size_t dictionary = out.Begin(kTexDictionary);
    out.Header(kStruct, 4);
    out.U32(uint32_t(textures.size()));
    for (size_t index = 0; index < textures.size(); ++index) {
        const FixtureTexture& texture = textures[index];
        const size_t native = out.Begin(kNativeTexture);
        const size_t data = out.Begin(kStruct);
        out.U32(8);
        out.U8(2);
        out.U8(0x11);
        out.U16(0);
        char name[32] = {}, mask[32] = {};
        // Copies at most 31 characters into a zeroed array, so the last byte stays 0 and a longer
        // name is cut.
        std::strncpy(name, texture.name.c_str(), 31);
        std::strncpy(mask, texture.mask.c_str(), 31);
        out.Bytes(name, 32);
        out.Bytes(mask, 32);
        out.U32(texture.rasterFormat);
        out.U32(1);
        out.U16(uint16_t(texture.width));
        out.U16(uint16_t(texture.height));
        out.U8(uint8_t(texture.depth));
        out.U8(uint8_t(texture.levels));
        out.U8(4);
        out.U8(texture.compression);
        // Bit 0x2000 wins over 0x4000 when both are set; with neither, no palette is written.
        const int palette = (texture.rasterFormat & 0x2000) ? 256 : (texture.rasterFormat & 0x4000) ? 16 : 0;
        for (int i = 0; i < palette; ++i)
            out.U32(0xFF000000u | uint32_t(i));
        for (int level = 0; level < texture.levels; ++level) {
            // Each level halves the size but never goes below 1: a texture of 8 x 2 has a level 2
            // of 2 x 1.
            const int width = std::max(1, texture.width >> level);
            const int height = std::max(1, texture.height >> level);
            size_t size = 0;
            // Compressed levels count whole blocks of 4 x 4 pixels, so 10 x 4 with compression 1
            // takes 3 * 1 * 8 = 24 bytes. Otherwise each row is rounded up to full bytes: 5 pixels
            // of 4 bits take 3.
            if (texture.compression)
                size = size_t((width + 3) / 4) * size_t((height + 3) / 4) * (texture.compression == 1 ? 8 : 16);
            else
                size = size_t((width * texture.depth + 7) / 8) * size_t(height);
            out.U32(uint32_t(size));
            // Given pixels are used only for level 0 and only when their size fits exactly; in any
            // other case the level silently gets the pattern below.
            if (level == 0 && index < firstLevels.size() && firstLevels[index].size() == size) {
                out.Bytes(firstLevels[index].data(), size);
                continue;
            }
            // The pattern counts up from the length of the name and wraps at 256, so names of
            // equal length give equal texels.
            for (size_t i = 0; i < size; ++i)
                out.U8(uint8_t(texture.name.size() + i));
        }
        out.End(data);
        out.Header(kExtension, 0);
        out.End(native);
    }
    out.Header(kExtension, 0);
    out.End(dictionary);
    return out.Data();
}

}  // namespace test
