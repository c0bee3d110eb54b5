// The kit's skin plug-in: per-vertex bone weights on a geometry and the bone hierarchy that
// moves a skinned atomic. Data only; the device deforms skinned geometry when it draws.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace kit {

struct Atomic;
struct Geometry;
struct Hierarchy;

constexpr uint32_t kSkinPluginId = 0x0116;

struct SkinData
{
    uint8_t boneCount = 0;
    uint8_t mostWeightsPerVertex = 0;
    std::vector<uint8_t> usedBones;                          // the bones some vertex uses
    std::vector<uint8_t> boneIndices;                        // 4 a vertex
    std::vector<float> weights;                              // 4 a vertex
    std::vector<std::array<float, 16>> inverseBindMatrices;  // one 4 x 4 matrix a bone, rows first
};

// Registers the skin data on geometries (read from and written to their extension chunks) and
// the hierarchy on atomics. False when the kit refuses (the engine has started).
bool AttachSkinPlugin();
// The geometry's skin, or null (also when the plug-in is not attached).
SkinData* GeometryGetSkin(Geometry* geometry);
const SkinData* GeometryGetSkin(const Geometry* geometry);
// Gives the geometry a copy of the skin; false when the plug-in is not attached or the skin does
// not fit the geometry (index arrays of 4 a vertex, bone indices below the bone count).
bool GeometrySetSkin(Geometry* geometry, const SkinData& skin);
void AtomicSetSkinHierarchy(Atomic* atomic, Hierarchy* hierarchy);
Hierarchy* AtomicGetSkinHierarchy(const Atomic* atomic);

}  // namespace kit
