// What each device of the render kit provides. Private to src/platform/kit.
//
// The kit keeps every state (render states, cameras, textures' pixels) and hands the device what
// one drawing needs; the device only carries it to the screen (or, the null device, records it).
#pragma once

#include <vector>

#include "platform/kit/DeviceTexture.h"
#include "platform/kit/Immediate.h"
#include "platform/kit/Kit.h"
#include "platform/kit/RenderState.h"

namespace kit {

// 4 x 4 matrices in column order (the first four floats are the first column).
struct Matrix4
{
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
};

// A kit matrix as a 4 x 4 one: right, up, at and position are its columns.
Matrix4 ToMatrix4(const Matrix& matrix);
Matrix4 Multiply(const Matrix4& a, const Matrix4& b);  // a applied after b

// What a camera update draws into.
struct CameraSetup
{
    int width = 0;
    int height = 0;
    Matrix4 view;        // world to camera space (x towards the screen's right, y up, z ahead)
    Matrix4 projection;  // camera space to clip space (x right, y up, z -1..1 near to far)
    float nearClip = 0.0f;
    float farClip = 0.0f;
    float fogDistance = 0.0f;
};

enum class VertexKind : uint8_t
{
    Screen,  // Im2DVertex: already in pixels
    World,   // Im3DVertex: the device's 3D vertices (Im3DVertices), placed by `world`
};

struct DrawCall
{
    PrimitiveType primitive = PrimitiveType::TriList;
    VertexKind kind = VertexKind::Screen;
    const void* vertices = nullptr;  // Screen vertices only
    int vertexCount = 0;
    const uint16_t* indices = nullptr;  // null: the vertices in order
    int indexCount = 0;
    Matrix4 world;          // World vertices only
    bool textured = false;  // sample states->texture (when there is one)
    const RenderStates* states = nullptr;
};

// ---- meshes: geometry drawn lit, textured, skinned and environment-mapped ----

constexpr int kMaxMeshLights = 8;  // directional lights a mesh is lit by
constexpr int kMaxBones = 64;      // bones of one skinned mesh

struct MeshLights
{
    float ambient[3] = {0, 0, 0};  // the sum of the ambient lights
    int directionalCount = 0;
    float direction[kMaxMeshLights][3] = {};  // world direction the light shines along (unit)
    float colour[kMaxMeshLights][3] = {};
};

struct MeshCall
{
    // What the vertices and these indices belong to (a geometry, one of its meshes), and the
    // version of its content: a device may keep them from one drawing of the same source, version
    // and lists to the next. Without a source they are sent anew.
    const void* source = nullptr;
    uint32_t sourceVersion = 0;
    int sourceMesh = 0;
    int vertexCount = 0;
    const V3d* positions = nullptr;
    const V3d* normals = nullptr;          // null: no lighting from the lights
    const Rgba* prelit = nullptr;          // null: no colour of the vertices' own
    const float* texCoords = nullptr;      // u, v a vertex; null: untextured
    const uint8_t* boneIndices = nullptr;  // 4 a vertex, with boneWeights; null: not skinned
    const float* boneWeights = nullptr;
    const Matrix4* bones = nullptr;  // boneCount matrices placing bind-pose vertices in the world
    int boneCount = 0;
    const uint32_t* indices = nullptr;
    int indexCount = 0;
    bool strip = false;                      // the indices make one strip, else a list
    Matrix4 world;                           // places unskinned vertices
    float materialColour[4] = {1, 1, 1, 1};  // multiplies the lit colour
    float surfaceAmbient = 1.0f;
    float surfaceDiffuse = 1.0f;
    bool lit = false;  // light by `lights`
    MeshLights lights;
    const DeviceTexture* texture = nullptr;      // the material's texture
    const DeviceTexture* environment = nullptr;  // an environment map added on top
    float environmentCoefficient = 0.0f;
    float environmentBasis[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};  // world normal to map space (columns)
    const RenderStates* states = nullptr;                     // with the texture's own filter and addressing
};

// The primitives a draw of `count` vertices (or indices) makes; 0 when it makes none.
int PrimitiveCount(PrimitiveType type, int count);

class Device
{
public:
    virtual ~Device() = default;

    DeviceCounts counts;        // what the device did since the counts were reset
    bool countSamples = false;  // count the samples drawn in each camera update

    virtual bool Open(os::Window* window) = 0;
    virtual void Close() = 0;
    virtual bool Start() = 0;
    virtual void Stop() = 0;

    virtual bool BeginUpdate(const CameraSetup& setup) = 0;
    virtual void EndUpdate() = 0;
    virtual void Clear(const Rgba& colour, uint32_t clearFlags) = 0;
    // Takes the 3D vertices that the next World drawings use (until the next call).
    virtual void Im3DVertices(const Im3DVertex* vertices, int count) = 0;
    virtual void Draw(const DrawCall& call) = 0;
    virtual void DrawMesh(const MeshCall& call) = 0;
    // Shows the frame; with `keepFrame` a copy of it is kept for ReadFrame first.
    virtual void Present(bool waitForVerticalRetrace, bool keepFrame) = 0;
    virtual bool ReadFrame(std::vector<uint8_t>& rgba, int& width, int& height) = 0;

    // Copies the width x height pixels at (x, y) of the frame being drawn (top row first) into
    // level 0 of the texture at the same place; the kit's own copy of its pixels is not changed.
    virtual void CopyFrameToTexture(DeviceTexture& texture, int x, int y, int width, int height) = 0;
    // Forgets the device's copy of a texture that is being released.
    virtual void ReleaseTexture(DeviceTexture& texture) = 0;
    // Forgets what the device keeps of a mesh source that is being destroyed.
    virtual void ReleaseMeshSource(const void* source) = 0;
};

Device* CreateGlDevice();
Device* CreateNullDevice();

// The open device, or null while the engine is not open.
Device* CurrentDeviceObject();
// Whether shown frames are kept for ReadFrame (KeepShownFrames).
bool KeepingShownFrames();
// After a device closed: no texture holds a copy on a device any more.
void ForgetDeviceTextureCopies();
// The camera whose update is open, or null.
Camera* UpdatingCamera();
// Adds a render state the table accepted to the null device's log.
void NullDeviceRecordRenderState(RenderState state, uint32_t value);

}  // namespace kit
