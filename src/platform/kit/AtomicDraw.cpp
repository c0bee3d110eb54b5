// The kit drawing atomics and clumps through the device's meshes.
#include <algorithm>
#include <vector>

#include "platform/kit/Atomic.h"
#include "platform/kit/Camera.h"
#include "platform/kit/Clump.h"
#include "platform/kit/Geometry.h"
#include "platform/kit/Hierarchy.h"
#include "platform/kit/KitDevice.h"
#include "platform/kit/ListCopy.h"
#include "platform/kit/Material.h"
#include "platform/kit/MaterialEffects.h"
#include "platform/kit/RasterTexture.h"
#include "platform/kit/Skin.h"
#include "platform/kit/Texture.h"
#include "platform/kit/World.h"

namespace kit {

namespace {

// The lights of the world the camera is in: ambient ones summed, directional ones shining
// along their frame's `at`.
MeshLights GatherLights(const Camera* camera)
{
    MeshLights lights;
    const World* world = camera ? camera->world : nullptr;
    if (!world)
        return lights;
    // Lights without the atomic-lighting flag are passed over. Ambient colours add up without a
    // clamp here, so 0.7 and 0.5 give 1.2. Directional lights fill the slots in list order; once
    // kMaxMeshLights are taken, further ones are dropped while later ambient ones still count.
    for (const Light* light : world->lights) {
        if (!(light->flags & LIGHT_LIGHTS_ATOMICS))
            continue;
        const float colour[3] = {light->colour.red, light->colour.green, light->colour.blue};
        if (light->kind == LIGHT_AMBIENT) {
            for (int i = 0; i < 3; ++i)
                lights.ambient[i] += colour[i];
        } else if (light->kind == LIGHT_DIRECTIONAL && light->frame && lights.directionalCount < kMaxMeshLights) {
            // Dereferenced without a test because the branch admits only lights that have a frame.
            const Matrix* m = FrameGetWorldMatrix(light->frame);
            const int n = lights.directionalCount++;
            lights.direction[n][0] = m->at.x;
            lights.direction[n][1] = m->at.y;
            lights.direction[n][2] = m->at.z;
            for (int i = 0; i < 3; ++i)
                lights.colour[n][i] = colour[i];
        }
    }
    return lights;
}

// The bone palette of a skinned atomic: each bone's world matrix after its inverse bind matrix.
// False when the atomic has no skin, no hierarchy or a bone without its frame.
bool BonePalette(const Atomic* atomic, const SkinData& skin, std::vector<Matrix4>& palette)
{
    Hierarchy* hierarchy = AtomicGetSkinHierarchy(atomic);
    // These sizes cover the indexing in the loop below: the hierarchy and the inverse bind
    // matrices must each have at least boneCount entries, while extra ones are ignored.
    if (!hierarchy || skin.boneCount == 0 || skin.boneCount > kMaxBones || hierarchy->bones.size() < skin.boneCount ||
        skin.inverseBindMatrices.size() < skin.boneCount)
        return false;
    palette.resize(skin.boneCount);
    for (int bone = 0; bone < skin.boneCount; ++bone) {
        Frame* frame = hierarchy->bones[bone].frame;
        // The palette may be partly filled at this point, so the caller uses it only when the
        // result is true.
        if (!frame)
            return false;
        Matrix4 inverseBind;
        std::copy(skin.inverseBindMatrices[bone].begin(), skin.inverseBindMatrices[bone].end(), inverseBind.m);
        // The inverse bind matrix applies first, taking a vertex from the bind pose into the
        // bone's space; the bone's world matrix then carries it to where the bone is now.
        palette[bone] = Multiply(ToMatrix4(*FrameGetWorldMatrix(frame)), inverseBind);
    }
    return true;
}

// World normals into the map's space: the frame's axes (or, without a frame, the camera's with
// x towards the screen's right) as the rows.
void EnvironmentBasis(Frame* frame, const Camera* camera, float out[9])
{
    Matrix axes;
    if (frame) {
        axes = *FrameGetWorldMatrix(frame);
    } else if (camera) {
        axes = camera->placement;
        // The camera's right axis points to the left of the screen, so it is negated; only the
        // local copy changes.
        axes.right = {-axes.right.x, -axes.right.y, -axes.right.z};
    } else {
        // With neither frame nor camera, the output keeps what it held.
        return;
    }
    const V3d rows[3] = {axes.right, axes.up, axes.at};
    for (int row = 0; row < 3; ++row) {
        // The matrix is stored column by column: out[0], out[1] and out[2] hold the x parts of
        // right, up and at. Multiplying a normal by it thus gives its dot product with each axis.
        out[0 * 3 + row] = rows[row].x;
        out[1 * 3 + row] = rows[row].y;
        out[2 * 3 + row] = rows[row].z;
    }
}

// With 4 vertices, indices 0 to 3 pass and 4 fails. An empty list passes, so the caller tests for
// that separately.
bool IndicesFit(const Mesh& mesh, int vertexCount)
{
    return std::all_of(mesh.indices.begin(), mesh.indices.end(),
                       [vertexCount](uint32_t index) { return index < uint32_t(vertexCount); });
}

// One vertex with alpha below 255 is enough to make all the geometry's meshes blend.
bool HasTranslucentPrelit(const Geometry& geometry)
{
    return std::any_of(geometry.prelit.begin(), geometry.prelit.end(), [](const Rgba& c) { return c.alpha < 255; });
}

}  // namespace

Atomic* AtomicDefaultRender(Atomic* atomic)
{
    Device* device = CurrentDeviceObject();
    Camera* camera = UpdatingCamera();
    Geometry* geometry = atomic ? atomic->geometry : nullptr;
    if (!device || !camera || !geometry || geometry->morphTargets.empty() || geometry->vertexCount <= 0)
        return atomic;
    const MorphTarget& target = geometry->morphTargets[0];
    if (target.vertices.size() < size_t(geometry->vertexCount))
        return atomic;
    // Meshes are built from the triangles on the first draw that finds none and stay in the
    // geometry, so other atomics sharing it find them ready.
    if (geometry->meshes.meshes.empty() && !geometry->triangles.empty())
        GeometryBuildMeshes(geometry);

    // One call record serves all the meshes. What belongs to the geometry is filled in once here;
    // the loop must set again whatever differs from mesh to mesh.
    MeshCall call;
    call.source = geometry;
    call.sourceVersion = geometry->contentVersion;
    call.vertexCount = geometry->vertexCount;
    call.positions = target.vertices.data();
    // Each optional vertex array is passed on only when it has an entry for every vertex; a
    // shorter one is left out and the drawing goes on without it.
    const bool hasNormals = target.normals.size() >= size_t(geometry->vertexCount);
    if (hasNormals)
        call.normals = target.normals.data();
    if ((geometry->flags & GEOMETRY_PRELIT) && geometry->prelit.size() >= size_t(geometry->vertexCount))
        call.prelit = geometry->prelit.data();
    // Only the first set of texture coordinates is used, passed as a pointer to its first u.
    if (geometry->texCoordSetCount > 0 && geometry->texCoords[0].size() >= size_t(geometry->vertexCount))
        call.texCoords = &geometry->texCoords[0][0].u;
    call.world = atomic->frame ? ToMatrix4(*FrameGetWorldMatrix(atomic->frame)) : Matrix4{};
    // Lighting needs normals, so a geometry flagged for light but without them is drawn unlit.
    call.lit = (geometry->flags & GEOMETRY_LIGHT) && hasNormals;
    if (call.lit)
        call.lights = GatherLights(camera);
    call.strip = geometry->meshes.flags == MESHES_TRIANGLE_STRIPS;

    // Declared outside the loop because the call keeps a pointer into it until the last mesh is
    // drawn.
    std::vector<Matrix4> palette;
    const SkinData* skin = GeometryGetSkin(geometry);
    // Each vertex has four bone indices and four weights, so 100 vertices need 400 of each. If an
    // array is short or the palette fails, the atomic is drawn as an unskinned one.
    if (skin && skin->boneIndices.size() >= size_t(geometry->vertexCount) * 4 &&
        skin->weights.size() >= size_t(geometry->vertexCount) * 4 && BonePalette(atomic, *skin, palette)) {
        call.boneIndices = skin->boneIndices.data();
        call.boneWeights = skin->weights.data();
        call.bones = palette.data();
        call.boneCount = static_cast<int>(palette.size());
    }

    const bool modulate = (geometry->flags & GEOMETRY_MODULATE_MATERIAL_COLOUR) != 0;
    const bool prelitBlends = call.prelit && HasTranslucentPrelit(*geometry);
    const bool effects = AtomicMaterialEffectsEnabled(atomic);
    for (const Mesh& mesh : geometry->meshes.meshes) {
        // The mesh's position in the list, so a skipped mesh does not shift the numbers of those
        // after it.
        call.sourceMesh = static_cast<int>(&mesh - geometry->meshes.meshes.data());
        if (mesh.materialIndex >= geometry->materials.materials.size() || mesh.indices.empty() ||
            !IndicesFit(mesh, geometry->vertexCount))
            continue;
        const Material* material = geometry->materials.materials[mesh.materialIndex];
        // Without the modulate flag the material counts as opaque white, so its alpha cannot turn
        // on blending below either.
        const Rgba colour = modulate ? material->colour : Rgba{255, 255, 255, 255};
        call.materialColour[0] = colour.red / 255.0f;
        call.materialColour[1] = colour.green / 255.0f;
        call.materialColour[2] = colour.blue / 255.0f;
        call.materialColour[3] = colour.alpha / 255.0f;
        // Older models keep their lighting properties in the geometry, newer ones in the material;
        // the other side stays at 1.
        call.surfaceAmbient = geometry->surface.ambient * material->surface.ambient;
        call.surfaceDiffuse = geometry->surface.diffuse * material->surface.diffuse;
        call.indices = mesh.indices.data();
        call.indexCount = static_cast<int>(mesh.indices.size());

        // The material's texture brings its own filtering and addressing; translucent material
        // colours and vertices blend.
        RenderStates states = CurrentRenderStates();
        // Cleared for each mesh, or one without a texture would be drawn with the previous mesh's.
        call.texture = nullptr;
        if (material->texture) {
            call.texture = RasterDeviceTexture(material->texture->raster);
            // A filter or addressing value of 0 in the texture leaves the current render state in
            // force.
            if (material->texture->filter != 0)
                states.values[static_cast<int>(RenderState::TextureFilter)] = material->texture->filter;
            if (material->texture->addressU != 0)
                states.values[static_cast<int>(RenderState::TextureAddressU)] = material->texture->addressU;
            if (material->texture->addressV != 0)
                states.values[static_cast<int>(RenderState::TextureAddressV)] = material->texture->addressV;
        }
        // Blending is only ever switched on here; an opaque mesh keeps whatever the current states
        // say.
        if (colour.alpha < 255 || prelitBlends)
            states.values[static_cast<int>(RenderState::VertexAlphaEnable)] = 1;
        // The states are a fresh copy for this mesh, so its changes do not reach the next one, and
        // the pointer is good only until the end of this pass.
        call.states = &states;

        // Cleared for the same reason as the texture. The coefficient and basis may keep old
        // values, as they are set only together with a map.
        call.environment = nullptr;
        const MaterialEffect* effect = effects ? MaterialGetEffect(material) : nullptr;
        if (effect && effect->type == MATERIAL_EFFECT_ENVIRONMENT_MAP && effect->texture) {
            call.environment = RasterDeviceTexture(effect->texture->raster);
            call.environmentCoefficient = effect->coefficient;
            // An effect without a frame of its own takes the camera's axes.
            EnvironmentBasis(effect->frame, camera, call.environmentBasis);
        }
        device->DrawMesh(call);
    }
    return atomic;
}

Clump* ClumpRender(Clump* clump)
{
    if (!clump)
        return nullptr;
    // A callback may take atomics out of the clump: walk a copy. The copy of a clump of up to 64
    // atomics (every clump a frame draws) stays on the stack, so drawing allocates nothing.
    constexpr size_t kOnStack = 64;
    const auto renderEach = [](Atomic* const* atomics, size_t count) {
        for (size_t i = 0; i < count; ++i) {
            // The flag is read just before each draw, so an atomic hidden by an earlier callback
            // in the same walk is skipped. A null result from one atomic does not stop the rest.
            if (atomics[i]->flags & ATOMIC_RENDER)
                AtomicRender(atomics[i]);
        }
    };
    WalkCopyOf<kOnStack>(clump->atomics, renderEach);
    return clump;
}

}  // namespace kit
