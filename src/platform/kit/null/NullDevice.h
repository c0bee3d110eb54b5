// The null device's record of what it was asked to do, for tests.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/kit/Immediate.h"
#include "platform/kit/Kit.h"
#include "platform/kit/RenderState.h"

namespace kit {

// One drawing as the null device received it.
struct NullDrawRecord
{
    PrimitiveType primitive = PrimitiveType::TriList;
    bool screenSpace = false;  // 2D vertices; else 3D
    int vertexCount = 0;
    int indexCount = 0;
    int primitiveCount = 0;
    bool textured = false;  // a texture was sampled
    RenderStates states;
    std::vector<V3d> positions;  // the vertices drawn, in index order (2D: x, y, z; 3D: world space)
    std::vector<uint32_t> colours;
    std::vector<Im2DVertex> screenVertices;  // 2D drawings: the whole vertices, in index order
};

// One mesh (a material's part of a geometry) as the null device received it.
struct NullMeshRecord
{
    int vertexCount = 0;
    int indexCount = 0;
    bool strip = false;
    Rgba materialColour;
    bool lit = false;
    int directionalLights = 0;
    float ambient[3] = {0, 0, 0};
    float surfaceAmbient = 0.0f;
    float surfaceDiffuse = 0.0f;
    const void* texture = nullptr;      // the device texture sampled, or null
    const void* environment = nullptr;  // the environment map, or null
    float environmentCoefficient = 0.0f;
    bool skinned = false;
    int boneCount = 0;
    RenderStates states;
    std::vector<V3d> positions;  // every vertex placed in the world (by its bones when skinned)
};

// One render state the kit's table accepted.
struct NullRenderStateSet
{
    RenderState state = RenderState::Count;
    uint32_t value = 0;
};

struct NullDeviceLog
{
    int opens = 0;
    int starts = 0;
    int clears = 0;
    Rgba lastClearColour;
    uint32_t lastClearFlags = 0;
    int presents = 0;
    int width = 0;
    int height = 0;
    int updates = 0;    // camera updates begun
    int drawCalls = 0;  // drawings received, also while records are not kept
    std::vector<NullDrawRecord> draws;
    std::vector<NullMeshRecord> meshes;
    int textureUploads = 0;  // textures (all their levels) taken on after a change
    uint64_t textureUploadBytes = 0;
    int textureReleases = 0;
    int frameCopies = 0;                              // frame pixels copied into textures
    std::vector<NullRenderStateSet> renderStateSets;  // every state set while the device is open, in order
};

// The log of the null device (reset each time a null device opens).
const NullDeviceLog& GetNullDeviceLog();
// Empties the record of drawings, uploads and render states set.
void ClearNullDeviceDraws();
// A lost device refuses camera updates until it is found again.
void SetNullDeviceLost(bool lost);
// With records off the device only counts its drawings (drawCalls) and keeps no record of them or
// of the render states set, so that it allocates nothing; on again whenever a null device opens.
void SetNullDeviceKeepsRecords(bool keep);

}  // namespace kit
