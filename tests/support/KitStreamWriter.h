// Writes kit stream data for tests and tools, field by field, from small descriptions: clumps
// with named frames, geometries, atomics and skins, geometry lists and texture dictionaries.
// It is written apart from the kit's own writers so that the kit's readers are checked against
// the layout itself.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/BoundedBytes.h"

namespace test {

constexpr uint32_t kFixtureVersion = 0x33002;

// A byte buffer of little-endian fields and nested chunks.
class ChunkBytes
{
public:
    explicit ChunkBytes(uint32_t version = kFixtureVersion) : mVersion(version), mWriter(mData) {}
    ChunkBytes(const ChunkBytes&) = delete;
    ChunkBytes& operator=(const ChunkBytes&) = delete;

    void U8(uint8_t value) { mWriter.U8(value); }
    void U16(uint16_t value) { mWriter.U16(value); }
    void U32(uint32_t value) { mWriter.U32(value); }
    void I32(int32_t value) { mWriter.I32(value); }
    void F32(float value) { mWriter.F32(value); }
    void Bytes(const void* data, size_t size) { mWriter.Bytes(data, size); }
    void Zeros(size_t size) { mWriter.Zeros(size); }
    // A chunk header whose size End fills in.
    size_t Begin(uint32_t type);
    void End(size_t headerAt);
    // A whole header with a given size (which may lie, for corrupt fixtures).
    void Header(uint32_t type, uint32_t size);
    // A string chunk, terminated and padded to a multiple of 4.
    void String(const std::string& text);
    // The library stamp written into headers.
    uint32_t Stamp() const;
    uint32_t Version() const { return mVersion; }

    const std::vector<uint8_t>& Data() const { return mData; }

private:
    uint32_t mVersion;
    std::vector<uint8_t> mData;
    CBoundedWriter mWriter;  // appends to mData
};

struct FixtureFrame
{
    std::string name;  // written in a frame-name chunk when the clump has a name chunk id
    int parent = -1;   // index of an earlier frame, -1 for the root
    float rotation[9] = {1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f};  // right, forward, up rows
    float position[3] = {0.0f, 0.0f, 0.0f};
    int32_t boneId = -1;     // >= 0 writes a hierarchical-animation chunk
    int hierarchyBones = 0;  // > 0 on a skeleton's root: bones with ids 0 .. n-1
};

// A frame of a hand-built clump: named, below `parent` (-1 for the root), at (x, y, z).
FixtureFrame NamedFrame(const std::string& name, int parent, float x = 0.0f, float y = 0.0f, float z = 0.0f);

// Geometry given vertex by vertex, for models that are meant to be looked at.
struct FixtureMesh
{
    struct Triangle
    {
        uint16_t a = 0, b = 0, c = 0;
        uint16_t material = 0;
    };
    struct Material
    {
        uint8_t colour[4] = {255, 255, 255, 255};
        std::string texture;    // none when empty
        float specular = 0.0f;  // the surface's specular lighting value
    };
    std::vector<std::array<float, 3>> positions;
    std::vector<std::array<float, 3>> normals;    // none, or one a vertex
    std::vector<std::array<float, 2>> texCoords;  // none, or one a vertex
    std::vector<std::array<uint8_t, 4>> prelit;   // none, or one a vertex (r, g, b, a)
    std::vector<Triangle> triangles;
    std::vector<Material> materials;  // at least one when there are triangles
};

// A box from `low` to `high` of one prelit colour: six sides of two triangles each, no normals
// (drawn unlit, in the colour as it is).
FixtureMesh PrelitBoxMesh(const std::array<float, 3>& low, const std::array<float, 3>& high,
                          const std::array<uint8_t, 3>& colour);

struct FixtureGeometry
{
    int vertices = 3;
    int triangles = 1;
    bool prelit = false;
    bool normals = false;
    bool textured = false;
    int materials = 1;
    std::string texture;  // the materials' texture, when not empty
    int skinBones = 0;    // > 0 writes a skin: vertex v is moved by bone v % skinBones (also of a mesh)
    bool meshSplit = true;
    // When it has positions, the geometry is this mesh and the made-up fields above (vertex and
    // triangle counts, prelit, normals, textured, materials, texture) are not used.
    FixtureMesh mesh;
    bool modulateMaterialColour = false;  // the kit multiplies each material's colour in
};

struct FixtureAtomic
{
    int frame = 0;
    int geometry = 0;
    uint32_t flags = 0x05;
    bool materialEffects = false;
};

struct FixtureClump
{
    std::vector<FixtureFrame> frames;
    std::vector<FixtureGeometry> geometries;
    std::vector<FixtureAtomic> atomics;
    uint32_t version = kFixtureVersion;
    uint32_t frameNameChunkId = 0;     // 0: frames carry no names
    bool geometriesInAtomics = false;  // an empty geometry list; each atomic holds its geometry
};

// The chunk id under which the game's frame-name plug-in stores names.
extern const uint32_t kFrameNameChunkId;

// A clump of `frameCount` frames (frame 0 the root, the others its children, named "frame%d")
// and `atomicCount` atomics, each on frame i % frameCount with a geometry of its own.
FixtureClump MakeFixtureClump(int frameCount, int atomicCount);
// Two frames ("root" and "bone", the bone with a one-bone skeleton) and one skinned atomic.
FixtureClump MakeSkinnedFixtureClump();
// A small ped, its frames named through the frame-name plug-in: the root "ped"; "Smid" below it;
// "Storso" and the legs below "Smid"; "Shead" and the upper arms below "Storso"; the lower legs
// below the upper ones and the feet ("Sfootl", "Sfootr") below those; the hands ("SLhand",
// "SRhand") 0.3 below the upper arms (frame indices as kPedFrame*). One atomic hangs on the head
// and one on the torso, each with a geometry of its own.
enum
{
    kPedFrameRoot,
    kPedFrameMid,
    kPedFrameTorso,
    kPedFrameHead,
    kPedFrameUpperArmL,
    kPedFrameUpperArmR,
    kPedFrameUpperLegL,
    kPedFrameLowerLegL,
    kPedFrameUpperLegR,
    kPedFrameLowerLegR,
    kPedFrameFootL,
    kPedFrameFootR,
    kPedFrameHandL,
    kPedFrameHandR,
    kPedFrameCount,
};
FixtureClump MakePedFixtureClump();

// The whole clump chunk (16).
std::vector<uint8_t> WriteClump(const FixtureClump& clump);
// A geometry list chunk (26).
std::vector<uint8_t> WriteGeometryList(const std::vector<FixtureGeometry>& geometries,
                                       uint32_t version = kFixtureVersion);
void WriteGeometry(ChunkBytes& out, const FixtureGeometry& geometry);

// One key of a bone's track in a hierarchical animation.
struct FixtureHierarchyKey
{
    float time = 0.0f;
    std::array<float, 4> rotation{0.0f, 0.0f, 0.0f, 1.0f};  // quaternion x, y, z, w
    std::array<float, 3> translation{};
};

struct FixtureHierarchyAnimation
{
    float duration = 0.0f;
    std::vector<std::vector<FixtureHierarchyKey>> tracks;  // one a bone
    int32_t version = 0x100;
    std::optional<int32_t> trackCount;  // written in place of the real count
    std::optional<int32_t> keyCount;    // written in place of every track's real count
};

// A hierarchical animation chunk (27): version, track count, duration, then each track's key
// count and keys (time, rotation, translation).
std::vector<uint8_t> WriteHierarchyAnimation(const FixtureHierarchyAnimation& animation,
                                             uint32_t version = kFixtureVersion);
// A turn of `degrees` about the z axis, as a key's rotation.
std::array<float, 4> TurnAboutZ(float degrees);

struct FixtureTexture
{
    std::string name;
    std::string mask;
    uint32_t rasterFormat = 0x0500;  // 8888
    int width = 4;
    int height = 4;
    int depth = 32;
    int levels = 1;
    uint8_t compression = 0;
};

// A texture dictionary chunk (22) of native textures, pixel bytes counting up from each name's
// length so that textures differ.
std::vector<uint8_t> WriteTexDictionary(const std::vector<FixtureTexture>& textures,
                                        uint32_t version = kFixtureVersion);
// The same with the first level of texture i taken from firstLevels[i] (its bytes as stored) when
// that has the level's size.
std::vector<uint8_t> WriteTexDictionary(const std::vector<FixtureTexture>& textures,
                                        const std::vector<std::vector<uint8_t>>& firstLevels,
                                        uint32_t version = kFixtureVersion);

}  // namespace test
