// The kit drawing atomics and clumps: meshes per material, material colours and textures, scene
// lights, skinning from a bone palette, environment maps and rasters as textures. The null
// device records the meshes; a few OpenGL cases check the pixels.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "platform/kit/Atomic.h"
#include "platform/kit/Camera.h"
#include "platform/kit/Clump.h"
#include "platform/kit/DeviceTexture.h"
#include "platform/kit/Frame.h"
#include "platform/kit/Geometry.h"
#include "platform/kit/Hierarchy.h"
#include "platform/kit/Immediate.h"
#include "platform/kit/Kit.h"
#include "platform/kit/Material.h"
#include "platform/kit/MaterialEffects.h"
#include "platform/kit/Raster.h"
#include "platform/kit/RasterTexture.h"
#include "platform/kit/RenderState.h"
#include "platform/kit/Skin.h"
#include "platform/kit/Texture.h"
#include "platform/kit/World.h"
#include "platform/kit/null/NullDevice.h"
#include "platform/os/Os.h"
#include "support/KitOnWindow.h"
#include "support/ShownFrame.h"

namespace {

constexpr int kWidth = 64;
constexpr int kHeight = 48;

// The kit started on a device with the world, skin, hierarchy and material-effects plug-ins and
// a camera (far 100, near 1) in a world, whose update is open.
class AtomicScene : public ::testing::Test
{
protected:
    void Start(const char* device, os::BackendKind backend)
    {
        const auto attachPlugins = [] {
            return kit::AttachWorldPlugin() && kit::AttachSkinPlugin() && kit::AttachHierarchyPlugin() &&
                   kit::AttachMaterialEffectsPlugin();
        };
        std::string error;
        ASSERT_TRUE(
            test::StartKitOnWindow(device, backend, "kit", kWidth, kHeight, 0x100000, mWindow, attachPlugins, &error))
            << error;
        kit::KeepShownFrames(true);
        mCamera = kit::CameraCreate(kWidth, kHeight, true);
        ASSERT_NE(mCamera, nullptr);
        ASSERT_TRUE(kit::CameraSetFarClipPlane(mCamera, 100.0f));
        ASSERT_TRUE(kit::CameraSetNearClipPlane(mCamera, 1.0f));
        mWorld = kit::WorldCreate({-1000, -1000, -1000}, {1000, 1000, 1000});
        ASSERT_TRUE(kit::WorldAddCamera(mWorld, mCamera));
        ASSERT_TRUE(kit::CameraBeginUpdate(mCamera));
        kit::CameraClear(mCamera, {0, 0, 0, 255}, kit::CAMERA_CLEAR_IMAGE | kit::CAMERA_CLEAR_Z);
    }

    void TearDown() override
    {
        for (kit::Light* light : mLights) {
            kit::Frame* frame = light->frame;
            kit::LightDestroy(light);
            kit::FrameDestroy(frame);
        }
        if (mCamera)
            kit::CameraEndUpdate(mCamera);
        kit::WorldDestroy(mWorld);
        kit::CameraDestroy(mCamera);
        kit::KeepShownFrames(false);
        test::StopKitOnWindow(mWindow);
    }

    kit::Light* AddLight(uint8_t kind, const kit::ColourF& colour, const kit::V3d& along = {0, 0, 1})
    {
        kit::Light* light = kit::LightCreate(kind);
        kit::LightSetColour(light, colour);
        kit::Frame* frame = kit::FrameCreate();
        // The light shines along its frame's `at`.
        kit::Matrix* m = kit::FrameGetMatrix(frame);
        m->at = along;
        kit::FrameUpdateObjects(frame);
        kit::LightSetFrame(light, frame);
        EXPECT_TRUE(kit::WorldAddLight(mWorld, light));
        mLights.push_back(light);
        return light;
    }

    // Shows the frame and reads it back.
    void ShowFrame()
    {
        kit::CameraEndUpdate(mCamera);
        kit::CameraShowRaster(mCamera, false);
        ASSERT_TRUE(mFrame.Read());
        ASSERT_EQ(mFrame.Width(), kWidth);
        ASSERT_EQ(mFrame.Height(), kHeight);
    }

    kit::Rgba Pixel(int x, int y) const { return mFrame.Pixel(x, y); }

    os::Window* mWindow = nullptr;
    kit::Camera* mCamera = nullptr;
    kit::World* mWorld = nullptr;
    std::vector<kit::Light*> mLights;
    test::ShownFrame mFrame;
};

class NullAtomicScene : public AtomicScene
{
protected:
    void SetUp() override
    {
        Start("null", os::BackendKind::Null);
        kit::ClearNullDeviceDraws();
    }
    static const std::vector<kit::NullMeshRecord>& Meshes() { return kit::GetNullDeviceLog().meshes; }
};

// A square of side 2 in the x-y plane facing -z (towards a camera behind it), split into a left
// and a right triangle, each with a material of its own; lit, with normals and coordinates.
kit::Geometry* MakeSquare(const kit::Rgba& left, const kit::Rgba& right, uint32_t extraFlags = 0)
{
    kit::Geometry* geometry =
        kit::GeometryCreate(4, 2,
                            kit::GEOMETRY_POSITIONS | kit::GEOMETRY_NORMALS | kit::GEOMETRY_TEXTURED |
                                kit::GEOMETRY_LIGHT | kit::GEOMETRY_MODULATE_MATERIAL_COLOUR | extraFlags);
    kit::MorphTarget& target = geometry->morphTargets[0];
    target.vertices = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
    target.normals.assign(4, kit::V3d{0, 0, -1});
    geometry->texCoords[0] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    geometry->triangles[0] = {{0, 2, 3}, 0};
    geometry->triangles[1] = {{0, 1, 2}, 1};
    kit::Material* a = kit::MaterialCreate();
    a->colour = left;
    kit::Material* b = kit::MaterialCreate();
    b->colour = right;
    kit::GeometryAddMaterial(geometry, a);
    kit::GeometryAddMaterial(geometry, b);
    kit::MaterialDestroy(a);  // the geometry keeps its references
    kit::MaterialDestroy(b);
    kit::GeometryBuildMeshes(geometry);
    kit::GeometryUpdateBounds(geometry);
    return geometry;
}

// An atomic of the geometry on a frame of its own at `position`.
kit::Atomic* MakeAtomic(kit::Geometry* geometry, const kit::V3d& position)
{
    kit::Atomic* atomic = kit::AtomicCreate();
    kit::Frame* frame = kit::FrameCreate();
    kit::FrameGetMatrix(frame)->pos = position;
    kit::FrameUpdateObjects(frame);
    kit::AtomicSetFrame(atomic, frame);
    kit::AtomicSetGeometry(atomic, geometry);
    kit::GeometryDestroy(geometry);  // the atomic keeps its reference
    return atomic;
}

// Two bones, a root (bone id 1) and its child (id 2), with a hierarchy attached to their frames.
void MakeTwoBoneSkeleton(kit::Frame*& root, kit::Frame*& child, kit::Hierarchy*& attached)
{
    root = kit::FrameCreate();
    child = kit::FrameCreate();
    kit::FrameAddChild(root, child);
    ASSERT_TRUE(kit::FrameSetBoneId(root, 1));
    ASSERT_TRUE(kit::FrameSetBoneId(child, 2));
    kit::Hierarchy hierarchy;
    hierarchy.bones = {{1, 0, 0, nullptr}, {2, 1, 0, nullptr}};
    ASSERT_TRUE(kit::FrameSetHierarchy(root, hierarchy));
    attached = kit::FrameGetHierarchy(root);
    ASSERT_EQ(kit::HierarchyAttachFrames(attached, root), 2);
}

// The skin of MakeSquare's square over that skeleton: vertices 0 and 3 follow the first bone,
// 1 and 2 the second, each wholly; both inverse binds are the identity.
kit::SkinData TwoBoneSquareSkin()
{
    kit::SkinData skin;
    skin.boneCount = 2;
    skin.mostWeightsPerVertex = 1;
    skin.usedBones = {0, 1};
    skin.boneIndices = {0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0};
    skin.weights = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    skin.inverseBindMatrices.assign(2, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
    return skin;
}

void DestroyAtomic(kit::Atomic* atomic)
{
    kit::Frame* frame = kit::AtomicGetFrame(atomic);
    kit::AtomicDestroy(atomic);
    kit::FrameDestroy(frame);
}

// A texture of a raster of `format` with its first level's bytes.
kit::Texture* MakeTexture(int width, int height, uint32_t format, const std::vector<uint8_t>& level0,
                          const std::vector<kit::Rgba>& palette = {})
{
    kit::Raster* raster = kit::RasterCreate(width, height, 0, kit::RASTER_TEXTURE | format);
    EXPECT_NE(raster, nullptr);
    uint8_t* pixels = kit::RasterLock(raster, 0, kit::RASTER_LOCK_WRITE);
    EXPECT_NE(pixels, nullptr);
    std::copy(level0.begin(), level0.end(), pixels);
    if (!palette.empty())
        std::copy(palette.begin(), palette.end(), raster->palette.begin());
    kit::RasterUnlock(raster);
    return kit::TextureCreate(raster);
}

}  // namespace

// ---- null device ------------------------------------------------------------------------------

TEST_F(NullAtomicScene, DefaultRenderDrawsEachMaterialsPartPlacedByTheFrame)
{
    kit::Atomic* atomic = MakeAtomic(MakeSquare({255, 0, 0, 255}, {0, 0, 255, 128}), {5, 6, 7});
    EXPECT_EQ(kit::AtomicRender(atomic), atomic);
    ASSERT_EQ(Meshes().size(), 2u);
    const kit::NullMeshRecord& left = Meshes()[0];
    EXPECT_EQ(left.indexCount, 3);
    EXPECT_EQ(left.materialColour.red, 255);
    EXPECT_EQ(left.states[kit::RenderState::VertexAlphaEnable], 0u);
    ASSERT_EQ(left.positions.size(), 4u);
    EXPECT_FLOAT_EQ(left.positions[2].x, 6);
    EXPECT_FLOAT_EQ(left.positions[2].y, 7);
    EXPECT_FLOAT_EQ(left.positions[2].z, 7);
    // A translucent material colour blends.
    EXPECT_EQ(Meshes()[1].materialColour.blue, 255);
    EXPECT_EQ(Meshes()[1].materialColour.alpha, 128);
    EXPECT_EQ(Meshes()[1].states[kit::RenderState::VertexAlphaEnable], 1u);
    DestroyAtomic(atomic);
}

TEST_F(NullAtomicScene, MaterialColourIsUsedOnlyWhenTheGeometryModulatesIt)
{
    kit::Geometry* geometry = MakeSquare({255, 0, 0, 255}, {0, 0, 255, 255});
    geometry->flags &= ~kit::GEOMETRY_MODULATE_MATERIAL_COLOUR;
    kit::Atomic* atomic = MakeAtomic(geometry, {0, 0, 5});
    kit::AtomicRender(atomic);
    ASSERT_EQ(Meshes().size(), 2u);
    EXPECT_EQ(Meshes()[0].materialColour.green, 255);
    EXPECT_EQ(Meshes()[1].materialColour.red, 255);
    DestroyAtomic(atomic);
}

namespace {

int gCallbackRuns = 0;

kit::Atomic* CountingRender(kit::Atomic* atomic)
{
    ++gCallbackRuns;
    return kit::AtomicDefaultRender(atomic);
}

}  // namespace

TEST_F(NullAtomicScene, ClumpRenderRunsEachVisibleAtomicsOwnCallback)
{
    kit::Clump* clump = kit::ClumpCreate();
    kit::ClumpSetFrame(clump, kit::FrameCreate());
    kit::Atomic* shown = MakeAtomic(MakeSquare({255, 0, 0, 255}, {0, 255, 0, 255}), {0, 0, 5});
    kit::Atomic* hidden = MakeAtomic(MakeSquare({255, 0, 0, 255}, {0, 255, 0, 255}), {0, 0, 5});
    kit::AtomicSetRenderCallback(shown, CountingRender);
    kit::AtomicSetRenderCallback(hidden, CountingRender);
    kit::AtomicSetFlags(hidden, kit::AtomicGetFlags(hidden) & ~kit::ATOMIC_RENDER);
    kit::Frame* shownFrame = kit::AtomicGetFrame(shown);
    kit::Frame* hiddenFrame = kit::AtomicGetFrame(hidden);
    kit::FrameAddChild(kit::ClumpGetFrame(clump), shownFrame);
    kit::FrameAddChild(kit::ClumpGetFrame(clump), hiddenFrame);
    kit::ClumpAddAtomic(clump, shown);
    kit::ClumpAddAtomic(clump, hidden);

    gCallbackRuns = 0;
    EXPECT_EQ(kit::ClumpRender(clump), clump);
    EXPECT_EQ(gCallbackRuns, 1);
    EXPECT_EQ(Meshes().size(), 2u);
    kit::ClumpDestroy(clump);
}

TEST_F(NullAtomicScene, WithoutRecordsTheNullDeviceKeepsNoMeshes)
{
    // A device kept only for counting (the benchmarks') must not grow a record of every mesh.
    kit::Atomic* atomic = MakeAtomic(MakeSquare({255, 0, 0, 255}, {0, 255, 0, 255}), {0, 0, 5});
    kit::SetNullDeviceKeepsRecords(false);
    kit::AtomicRender(atomic);
    kit::SetNullDeviceKeepsRecords(true);
    EXPECT_TRUE(Meshes().empty());
    kit::AtomicRender(atomic);
    EXPECT_EQ(Meshes().size(), 2u);
    DestroyAtomic(atomic);
}

TEST_F(NullAtomicScene, NothingIsDrawnOutsideACameraUpdate)
{
    kit::Atomic* atomic = MakeAtomic(MakeSquare({255, 0, 0, 255}, {0, 255, 0, 255}), {0, 0, 5});
    kit::CameraEndUpdate(mCamera);
    EXPECT_EQ(kit::AtomicRender(atomic), atomic);
    EXPECT_TRUE(Meshes().empty());
    ASSERT_TRUE(kit::CameraBeginUpdate(mCamera));
    DestroyAtomic(atomic);
}

TEST_F(NullAtomicScene, LitGeometryTakesTheLightsOfTheCamerasWorld)
{
    AddLight(kit::LIGHT_AMBIENT, {0.25f, 0.5f, 0.125f, 1});
    AddLight(kit::LIGHT_AMBIENT, {0.25f, 0.0f, 0.0f, 1});
    kit::Light* sun = AddLight(kit::LIGHT_DIRECTIONAL, {1, 1, 1, 1});
    kit::Light* unlit = AddLight(kit::LIGHT_DIRECTIONAL, {1, 0, 0, 1});
    kit::LightSetFlags(unlit, kit::LIGHT_LIGHTS_WORLD);  // lights no atomics
    kit::Geometry* geometry = MakeSquare({255, 0, 0, 255}, {0, 255, 0, 255});
    geometry->surface.diffuse = 0.5f;                           // as older models keep it
    geometry->materials.materials[0]->surface.ambient = 0.25f;  // as newer ones do
    kit::Atomic* atomic = MakeAtomic(geometry, {0, 0, 5});
    kit::AtomicRender(atomic);
    ASSERT_FALSE(Meshes().empty());
    EXPECT_TRUE(Meshes()[0].lit);
    EXPECT_FLOAT_EQ(Meshes()[0].surfaceAmbient, 0.25f);
    EXPECT_FLOAT_EQ(Meshes()[0].surfaceDiffuse, 0.5f);
    EXPECT_FLOAT_EQ(Meshes()[0].ambient[0], 0.5f);
    EXPECT_FLOAT_EQ(Meshes()[0].ambient[1], 0.5f);
    EXPECT_EQ(Meshes()[0].directionalLights, 1);

    kit::WorldRemoveLight(mWorld, sun);
    kit::ClearNullDeviceDraws();
    kit::AtomicRender(atomic);
    EXPECT_EQ(Meshes()[0].directionalLights, 0);

    // A camera in no world lights nothing; a destroyed camera leaves its world.
    kit::Camera* other = kit::CameraCreate(8, 8, false);
    ASSERT_TRUE(kit::WorldAddCamera(mWorld, other));
    kit::CameraDestroy(other);
    EXPECT_EQ(mWorld->cameras.size(), 1u);
    kit::WorldRemoveCamera(mWorld, mCamera);
    kit::ClearNullDeviceDraws();
    kit::AtomicRender(atomic);
    EXPECT_FLOAT_EQ(Meshes()[0].ambient[0], 0.0f);
    DestroyAtomic(atomic);
}

TEST_F(NullAtomicScene, SkinnedAtomicIsPlacedByItsBonePalette)
{
    // Two bones: the root at the origin and a child 10 ahead; vertices 1 and 2 follow the child,
    // whose bind pose is at x = 1, so its inverse bind moves them back by 1 first.
    kit::Frame* root = nullptr;
    kit::Frame* child = nullptr;
    kit::Hierarchy* attached = nullptr;
    ASSERT_NO_FATAL_FAILURE(MakeTwoBoneSkeleton(root, child, attached));
    kit::FrameGetMatrix(child)->pos = {0, 0, 10};
    kit::FrameUpdateObjects(child);

    kit::Geometry* geometry = MakeSquare({255, 255, 255, 255}, {255, 255, 255, 255});
    kit::SkinData skin = TwoBoneSquareSkin();
    skin.inverseBindMatrices[1][12] = -1.0f;  // rows first: the position row
    ASSERT_TRUE(kit::GeometrySetSkin(geometry, skin));
    kit::Atomic* atomic = MakeAtomic(geometry, {50, 50, 50});  // a skinned atomic's frame does not place it
    kit::AtomicSetSkinHierarchy(atomic, attached);

    kit::AtomicRender(atomic);
    ASSERT_FALSE(Meshes().empty());
    const kit::NullMeshRecord& mesh = Meshes()[0];
    EXPECT_TRUE(mesh.skinned);
    EXPECT_EQ(mesh.boneCount, 2);
    ASSERT_EQ(mesh.positions.size(), 4u);
    EXPECT_FLOAT_EQ(mesh.positions[0].x, -1);  // root bone: as bound
    EXPECT_FLOAT_EQ(mesh.positions[0].z, 0);
    EXPECT_FLOAT_EQ(mesh.positions[1].x, 0);  // child bone: x - 1, then 10 ahead
    EXPECT_FLOAT_EQ(mesh.positions[1].z, 10);
    EXPECT_FLOAT_EQ(mesh.positions[2].y, 1);

    // Without its hierarchy the skinned atomic is drawn as placed by its frame.
    kit::AtomicSetSkinHierarchy(atomic, nullptr);
    kit::ClearNullDeviceDraws();
    kit::AtomicRender(atomic);
    EXPECT_FALSE(Meshes()[0].skinned);
    EXPECT_FLOAT_EQ(Meshes()[0].positions[0].x, 49);
    DestroyAtomic(atomic);
    kit::FrameDestroyHierarchy(root);
}

TEST_F(NullAtomicScene, TexturedMaterialsAndEnvironmentMaps)
{
    kit::Geometry* geometry = MakeSquare({255, 255, 255, 255}, {255, 255, 255, 255});
    kit::Texture* texture = MakeTexture(2, 2, kit::RASTER_FORMAT_8888, std::vector<uint8_t>(16, 0xFF));
    kit::TextureSetFilterMode(texture, kit::FILTER_NEAREST);
    kit::TextureSetAddressing(texture, kit::ADDRESS_CLAMP, kit::ADDRESS_MIRROR);
    kit::MaterialSetTexture(geometry->materials.materials[0], texture);
    kit::Texture* shine = MakeTexture(2, 2, kit::RASTER_FORMAT_888, std::vector<uint8_t>(16, 0x80));
    ASSERT_TRUE(kit::MaterialSetEnvironmentMap(geometry->materials.materials[1], shine, nullptr, false, 0.5f));
    kit::Atomic* atomic = MakeAtomic(geometry, {0, 0, 5});

    kit::AtomicRender(atomic);
    ASSERT_EQ(Meshes().size(), 2u);
    EXPECT_EQ(Meshes()[0].texture, kit::RasterDeviceTexture(texture->raster));
    EXPECT_NE(Meshes()[0].texture, nullptr);
    EXPECT_EQ(Meshes()[0].states[kit::RenderState::TextureFilter], kit::FILTER_NEAREST);
    EXPECT_EQ(Meshes()[0].states[kit::RenderState::TextureAddressU], kit::TEXTURE_ADDRESS_CLAMP);
    EXPECT_EQ(Meshes()[0].states[kit::RenderState::TextureAddressV], kit::TEXTURE_ADDRESS_MIRROR);
    // The environment map shows only on atomics with material effects on.
    EXPECT_EQ(Meshes()[1].environment, nullptr);
    ASSERT_TRUE(kit::AtomicEnableMaterialEffects(atomic, true));
    kit::ClearNullDeviceDraws();
    kit::AtomicRender(atomic);
    EXPECT_NE(Meshes()[1].environment, nullptr);
    EXPECT_FLOAT_EQ(Meshes()[1].environmentCoefficient, 0.5f);
    EXPECT_EQ(Meshes()[0].environment, nullptr);

    kit::TextureDestroy(texture);  // the materials keep their own references
    kit::TextureDestroy(shine);
    DestroyAtomic(atomic);
    EXPECT_EQ(kit::RasterTextureCount(), 0);
}

TEST_F(NullAtomicScene, RastersBecomeDeviceTexturesInTheDevicesFormats)
{
    struct Case
    {
        uint32_t format;
        std::vector<uint8_t> pixels;  // a 2 x 2 raster's first level
        std::vector<kit::Rgba> palette;
        kit::TextureFormat expected;
        std::vector<uint8_t> texels;  // what the device texture holds
    };
    const std::vector<uint8_t> words = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    const std::vector<uint8_t> halves = {0x1F, 0x00, 0xE0, 0x07, 0x00, 0xF8, 0xFF, 0xFF};
    const std::vector<kit::Rgba> palette = {{10, 20, 30, 40}, {50, 60, 70, 80}, {90, 100, 110, 120}};
    std::vector<kit::Rgba> full(256);
    std::copy(palette.begin(), palette.end(), full.begin());
    const Case cases[] = {
        {kit::RASTER_FORMAT_8888, words, {}, kit::TextureFormat::B8G8R8A8, words},
        {kit::RASTER_FORMAT_888, words, {}, kit::TextureFormat::B8G8R8X8, words},
        {kit::RASTER_FORMAT_565, halves, {}, kit::TextureFormat::B5G6R5, halves},
        {kit::RASTER_FORMAT_1555, halves, {}, kit::TextureFormat::B5G5R5A1, halves},
        {kit::RASTER_FORMAT_LUM8, {1, 2, 3, 4}, {}, kit::TextureFormat::L8, {1, 2, 3, 4}},
        // Palette indices become 32-bit words B, G, R, A.
        {kit::RASTER_FORMAT_8888 | kit::RASTER_FORMAT_PAL8,
         {2, 0, 1, 2},
         full,
         kit::TextureFormat::B8G8R8A8,
         {110, 100, 90, 120, 30, 20, 10, 40, 70, 60, 50, 80, 110, 100, 90, 120}},
    };
    for (const Case& c : cases) {
        kit::Texture* texture = MakeTexture(2, 2, c.format, c.pixels, c.palette);
        const kit::DeviceTexture* device = kit::RasterDeviceTexture(texture->raster);
        ASSERT_NE(device, nullptr) << std::hex << c.format;
        EXPECT_EQ(device->format, c.expected) << std::hex << c.format;
        EXPECT_EQ(device->levels[0], c.texels) << std::hex << c.format;
        kit::TextureDestroy(texture);
    }
    EXPECT_EQ(kit::RasterTextureCount(), 0);
    EXPECT_EQ(kit::DeviceTextureLiveCount(), 0);
}

TEST_F(NullAtomicScene, WithMipmappingOffOnlyTheFirstLevelIsKept)
{
    kit::Raster* raster =
        kit::RasterCreate(8, 8, 0, kit::RASTER_TEXTURE | kit::RASTER_FORMAT_8888 | kit::RASTER_FORMAT_MIPMAP);
    ASSERT_EQ(kit::RasterLevelCount(raster), 4);
    ASSERT_NE(kit::RasterDeviceTexture(raster), nullptr);
    EXPECT_EQ(kit::DeviceTextureLevelCount(kit::RasterDeviceTexture(raster)), 4);
    kit::RasterDestroy(raster);

    kit::SetTextureMipmapping(false);
    raster = kit::RasterCreate(8, 8, 0, kit::RASTER_TEXTURE | kit::RASTER_FORMAT_8888 | kit::RASTER_FORMAT_MIPMAP);
    EXPECT_EQ(kit::DeviceTextureLevelCount(kit::RasterDeviceTexture(raster)), 1);
    kit::SetTextureMipmapping(true);
    kit::RasterDestroy(raster);
}

TEST_F(NullAtomicScene, AMeshWhoseIndicesRunPastTheVerticesIsNotDrawn)
{
    kit::Geometry* geometry = MakeSquare({255, 0, 0, 255}, {0, 255, 0, 255});
    geometry->meshes.meshes[1].indices[2] = 4;  // one past the four vertices
    kit::Atomic* atomic = MakeAtomic(geometry, {0, 0, 5});
    kit::AtomicRender(atomic);
    ASSERT_EQ(Meshes().size(), 1u);
    EXPECT_EQ(Meshes()[0].materialColour.red, 255);
    DestroyAtomic(atomic);
}

TEST_F(NullAtomicScene, ABlockCompressedRasterIsDecoded)
{
    // One 4 x 4 block of type 1: colour 0 pure red (0xF800), colour 1 pure blue (0x001F), the
    // first row all colour 0, the second all colour 1, the third the 2:1 mix, the last the 1:2 mix.
    kit::Raster* raster = kit::RasterCreateLevels(4, 4, 16, kit::RASTER_TEXTURE | kit::RASTER_FORMAT_565, 1, 1);
    ASSERT_NE(raster, nullptr);
    uint8_t* block = kit::RasterLock(raster, 0, kit::RASTER_LOCK_WRITE);
    ASSERT_NE(block, nullptr);
    const uint8_t bytes[8] = {0x00, 0xF8, 0x1F, 0x00, 0x00, 0x55, 0xAA, 0xFF};
    std::copy(bytes, bytes + 8, block);
    kit::RasterUnlock(raster);
    const kit::DeviceTexture* device = kit::RasterDeviceTexture(raster);
    ASSERT_NE(device, nullptr);
    ASSERT_EQ(device->format, kit::TextureFormat::B8G8R8A8);
    auto texel = [&](int x, int y) {
        const uint8_t* p = &device->levels[0][(size_t(y) * 4 + x) * 4];
        return std::vector<int>{p[2], p[1], p[0], p[3]};  // red, green, blue, alpha
    };
    EXPECT_EQ(texel(0, 0), (std::vector<int>{255, 0, 0, 255}));
    EXPECT_EQ(texel(3, 1), (std::vector<int>{0, 0, 255, 255}));
    EXPECT_EQ(texel(1, 2), (std::vector<int>{170, 0, 85, 255}));
    EXPECT_EQ(texel(2, 3), (std::vector<int>{85, 0, 170, 255}));
    kit::RasterDestroy(raster);
    EXPECT_EQ(kit::RasterTextureCount(), 0);
}

TEST_F(NullAtomicScene, TheTextureRasterStateFollowsTheRastersPixels)
{
    kit::Raster* raster = kit::RasterCreate(2, 2, 0, kit::RASTER_TEXTURE | kit::RASTER_FORMAT_8888);
    kit::RenderStateSetRaster(raster);
    EXPECT_EQ(kit::RenderStateGetRaster(), raster);
    kit::Im2DVertex triangle[3];
    triangle[1].x = 10;
    triangle[2].y = 10;
    ASSERT_TRUE(kit::Im2DRenderPrimitive(kit::PrimitiveType::TriList, triangle, 3));
    uint8_t* pixels = kit::RasterLock(raster, 0, kit::RASTER_LOCK_WRITE);
    pixels[0] = 0x7F;
    kit::RasterUnlock(raster);
    ASSERT_TRUE(kit::Im2DRenderPrimitive(kit::PrimitiveType::TriList, triangle, 3));
    const auto& draws = kit::GetNullDeviceLog().draws;
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_TRUE(draws[1].textured);
    EXPECT_EQ(draws[1].states.texture->levels[0][0], 0x7F);
    EXPECT_EQ(kit::GetNullDeviceLog().textureUploads, 2);

    // A destroyed raster is no longer drawn with.
    kit::RasterDestroy(raster);
    EXPECT_EQ(kit::RenderStateGetRaster(), nullptr);
    EXPECT_EQ(kit::RenderStateGetTexture(), nullptr);
}

TEST_F(NullAtomicScene, FrameCopiesGoOnlyFromTheCamerasRasterIntoACameraTexture)
{
    kit::Raster* copy = kit::RasterCreate(kWidth, kHeight, 0, kit::RASTER_CAMERA_TEXTURE);
    kit::Raster* plain = kit::RasterCreate(4, 4, 0, kit::RASTER_TEXTURE | kit::RASTER_FORMAT_8888);
    kit::Raster* frame = kit::CameraGetRaster(mCamera);
    EXPECT_FALSE(kit::RasterRenderFast(frame, 0, 0));  // no context raster
    ASSERT_TRUE(kit::RasterPushContext(plain));
    EXPECT_FALSE(kit::RasterRenderFast(frame, 0, 0));  // not a camera texture
    ASSERT_TRUE(kit::RasterPushContext(copy));
    EXPECT_FALSE(kit::RasterRenderFast(plain, 0, 0));  // not the camera's frame
    EXPECT_TRUE(kit::RasterRenderFast(frame, 0, 0));
    kit::CameraEndUpdate(mCamera);
    EXPECT_FALSE(kit::RasterRenderFast(frame, 0, 0));  // no camera update open
    ASSERT_TRUE(kit::CameraBeginUpdate(mCamera));
    EXPECT_TRUE(kit::RasterPopContext());
    EXPECT_TRUE(kit::RasterPopContext());
    EXPECT_FALSE(kit::RasterPopContext());
    EXPECT_EQ(kit::GetNullDeviceLog().frameCopies, 1);
    kit::RasterDestroy(copy);
    kit::RasterDestroy(plain);
    EXPECT_EQ(kit::RasterTextureCount(), 0);
}

// ---- OpenGL -----------------------------------------------------------------------------------

class KitAtomicDrawBackend : public AtomicScene
{
protected:
    void SetUp() override { Start("gl", os::BackendKind::Sdl); }
};

TEST_F(KitAtomicDrawBackend, SkinnedLitAtomicIsDrawnWhereItsBonesPlaceIt)
{
    // The square 10 ahead covers x / z -0.1..0.1 (world x = -1 is at the screen's 0.1, world x
    // growing to the left): a child bone moves vertices 1 and 2 from world x = 1 to -5, so the
    // square reaches from the screen's 0.1 (pixel 35.2) to 0.5 (pixel 48).
    kit::Frame* root = nullptr;
    kit::Frame* child = nullptr;
    kit::Hierarchy* attached = nullptr;
    ASSERT_NO_FATAL_FAILURE(MakeTwoBoneSkeleton(root, child, attached));
    kit::FrameGetMatrix(root)->pos = {0, 0, 10};
    kit::FrameGetMatrix(child)->pos = {-6, 0, 0};  // world x grows to the screen's left
    kit::FrameUpdateObjects(root);
    kit::FrameUpdateObjects(child);

    kit::Geometry* geometry = MakeSquare({255, 255, 255, 255}, {255, 255, 255, 255});
    kit::SkinData skin = TwoBoneSquareSkin();
    ASSERT_TRUE(kit::GeometrySetSkin(geometry, skin));
    kit::Atomic* atomic = MakeAtomic(geometry, {0, 0, 0});
    kit::AtomicSetSkinHierarchy(atomic, attached);

    // Lit green by a light shining along +z onto the square's -z face, plus a little ambient red.
    AddLight(kit::LIGHT_AMBIENT, {0.25f, 0, 0, 1});
    AddLight(kit::LIGHT_DIRECTIONAL, {0, 1, 0, 1}, {0, 0, 1});
    ASSERT_TRUE(kit::RenderStateSet(kit::RenderState::CullMode, kit::CULL_NONE));
    kit::AtomicRender(atomic);
    ShowFrame();

    const kit::Rgba lit = Pixel(40, 24);
    EXPECT_NEAR(lit.red, 64, 2);
    EXPECT_EQ(lit.green, 255);
    EXPECT_EQ(lit.blue, 0);
    EXPECT_EQ(Pixel(30, 24).green, 0) << "where the unskinned square's left half would be";
    EXPECT_EQ(Pixel(46, 24).green, 255) << "the moved half";
    EXPECT_EQ(Pixel(52, 24).green, 0) << "beyond the moved edge";

    DestroyAtomic(atomic);
    kit::FrameDestroyHierarchy(root);
}

TEST_F(KitAtomicDrawBackend, TexturedAtomicWithAnEnvironmentMap)
{
    // A square near enough to fill the view, textured in half-bright red; the environment map
    // adds half its blue.
    kit::Geometry* geometry = MakeSquare({255, 255, 255, 255}, {255, 255, 255, 255});
    geometry->flags &= ~kit::GEOMETRY_LIGHT;
    const std::vector<uint8_t> red = {0, 0, 128, 255, 0, 0, 128, 255, 0, 0, 128, 255, 0, 0, 128, 255};
    kit::Texture* texture = MakeTexture(2, 2, kit::RASTER_FORMAT_8888, red);
    const std::vector<uint8_t> blue = {255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255};
    kit::Texture* shine = MakeTexture(2, 2, kit::RASTER_FORMAT_8888, blue);
    for (kit::Material* material : geometry->materials.materials) {
        kit::MaterialSetTexture(material, texture);
        ASSERT_TRUE(kit::MaterialSetEnvironmentMap(material, shine, nullptr, false, 0.5f));
    }
    kit::Atomic* atomic = MakeAtomic(geometry, {0, 0, 2.0f});
    ASSERT_TRUE(kit::AtomicEnableMaterialEffects(atomic, true));
    ASSERT_TRUE(kit::RenderStateSet(kit::RenderState::CullMode, kit::CULL_NONE));
    kit::AtomicRender(atomic);
    ShowFrame();
    const kit::Rgba centre = Pixel(32, 24);
    EXPECT_NEAR(centre.red, 128, 2);
    EXPECT_NEAR(centre.blue, 128, 2);
    EXPECT_EQ(centre.green, 0);
    kit::TextureDestroy(texture);
    kit::TextureDestroy(shine);
    DestroyAtomic(atomic);
}

TEST_F(KitAtomicDrawBackend, TheDrawnFrameIsCopiedIntoACameraTextureAndDrawnFrom)
{
    // Red on the top left quarter is copied into a camera texture; the screen is then cleared to
    // blue and the texture drawn over its right half.
    kit::Raster* copy = kit::RasterCreate(kWidth, kHeight, 0, kit::RASTER_CAMERA_TEXTURE);
    ASSERT_NE(copy, nullptr);
    ASSERT_TRUE(kit::RenderStateSet(kit::RenderState::ZTestEnable, 0));
    ASSERT_TRUE(kit::RenderStateSet(kit::RenderState::CullMode, kit::CULL_NONE));
    auto quad = [](float left, float right, float bottom, uint32_t colour) {
        std::vector<kit::Im2DVertex> v(4);
        const float corners[4][4] = {{left, 0, 0, 0}, {right, 0, 1, 0}, {right, bottom, 1, 1}, {left, bottom, 0, 1}};
        for (int i = 0; i < 4; ++i) {
            v[i].x = corners[i][0];
            v[i].y = corners[i][1];
            v[i].u = corners[i][2];
            v[i].v = corners[i][3];
            v[i].colour = colour;
        }
        return v;
    };
    const auto red = quad(0, kWidth / 2, kHeight / 2, 0xFFFF0000u);
    ASSERT_TRUE(kit::Im2DRenderPrimitive(kit::PrimitiveType::TriFan, red.data(), 4));
    ASSERT_TRUE(kit::RasterPushContext(copy));
    EXPECT_FALSE(kit::RasterRenderFast(copy, 0, 0));  // only the camera's frame is copied
    ASSERT_TRUE(kit::RasterRenderFast(kit::CameraGetRaster(mCamera), 0, 0));
    ASSERT_TRUE(kit::RasterPopContext());

    kit::CameraClear(mCamera, {0, 0, 255, 255}, kit::CAMERA_CLEAR_IMAGE);
    kit::RenderStateSetRaster(copy);
    ASSERT_TRUE(kit::RenderStateSet(kit::RenderState::TextureFilter, kit::FILTER_NEAREST));
    const auto copied = quad(kWidth / 2, kWidth, kHeight, 0xFFFFFFFFu);
    ASSERT_TRUE(kit::Im2DRenderPrimitive(kit::PrimitiveType::TriFan, copied.data(), 4));
    ShowFrame();

    // The copy's red quarter lands top left of the screen's right half; the rest of the copy is
    // black; the left half of the screen is the blue clear.
    EXPECT_EQ(Pixel(10, 10).blue, 255);
    EXPECT_EQ(Pixel(40, 10).red, 255);
    EXPECT_EQ(Pixel(40, 40).red, 0) << "rows keep their order";
    EXPECT_EQ(Pixel(40, 10).blue, 0);
    EXPECT_EQ(Pixel(60, 10).red, 0);
    kit::RasterDestroy(copy);
    EXPECT_EQ(kit::RenderStateGetRaster(), nullptr);
}

TEST_F(KitAtomicDrawBackend, ACopiedRegionKeepsEveryRowAndColumnWhereTheFrameHadIt)
{
    // Every row of the frame its own red and green, the right half blue: copied at (8, 4) into a
    // camera texture twice the screen's size (as the trails' raster is), then drawn back 1:1.
    kit::Raster* copy = kit::RasterCreate(2 * kWidth, 2 * kHeight, 0, kit::RASTER_CAMERA_TEXTURE);
    ASSERT_NE(copy, nullptr);
    ASSERT_TRUE(kit::RenderStateSet(kit::RenderState::ZTestEnable, 0));
    ASSERT_TRUE(kit::RenderStateSet(kit::RenderState::CullMode, kit::CULL_NONE));
    auto quad = [](float left, float top, float right, float bottom, uint32_t colour) {
        std::vector<kit::Im2DVertex> v(4);
        const float corners[4][4] = {{left, top, 0, 0}, {right, top, 1, 0}, {right, bottom, 1, 1}, {left, bottom, 0, 1}};
        for (int i = 0; i < 4; ++i) {
            v[i].x = corners[i][0];
            v[i].y = corners[i][1];
            v[i].u = corners[i][2];
            v[i].v = corners[i][3];
            v[i].colour = colour;
        }
        return v;
    };
    const auto rowColour = [](int x, int y) {
        return kit::Rgba{uint8_t(y * 5), uint8_t(250 - y * 5), uint8_t(x >= kWidth / 2 ? 255 : 0), 255};
    };
    for (int y = 0; y < kHeight; ++y) {
        for (int half = 0; half < 2; ++half) {
            const int left = half * kWidth / 2;
            const kit::Rgba c = rowColour(left, y);
            const auto row = quad(float(left), float(y), float(left + kWidth / 2), float(y + 1),
                                  kit::PackColour(c.red, c.green, c.blue, 255));
            ASSERT_TRUE(kit::Im2DRenderPrimitive(kit::PrimitiveType::TriFan, row.data(), 4));
        }
    }
    constexpr int kX = 8, kY = 4;
    ASSERT_TRUE(kit::RasterPushContext(copy));
    ASSERT_TRUE(kit::RasterRenderFast(kit::CameraGetRaster(mCamera), kX, kY));
    ASSERT_TRUE(kit::RasterPopContext());

    kit::CameraClear(mCamera, {0, 0, 0, 255}, kit::CAMERA_CLEAR_IMAGE);
    kit::RenderStateSetRaster(copy);
    ASSERT_TRUE(kit::RenderStateSet(kit::RenderState::TextureFilter, kit::FILTER_NEAREST));
    const auto whole = quad(0, 0, 2 * kWidth, 2 * kHeight, 0xFFFFFFFFu);
    ASSERT_TRUE(kit::Im2DRenderPrimitive(kit::PrimitiveType::TriFan, whole.data(), 4));
    kit::RenderStateSetRaster(nullptr);
    ShowFrame();

    // Inside the region every pixel is the frame's own; above and left of it the texture's black.
    int wrong = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const bool copied = x >= kX && y >= kY;
            const kit::Rgba want = copied ? rowColour(x, y) : kit::Rgba{0, 0, 0, 255};
            const kit::Rgba got = Pixel(x, y);
            if (got.red != want.red || got.green != want.green || got.blue != want.blue) {
                if (++wrong <= 5)
                    ADD_FAILURE() << "pixel " << x << ", " << y << ": " << int(got.red) << " " << int(got.green) << " "
                                  << int(got.blue) << ", want " << int(want.red) << " " << int(want.green) << " "
                                  << int(want.blue);
            }
        }
    }
    EXPECT_EQ(wrong, 0);
    kit::RasterDestroy(copy);
}

TEST_F(KitAtomicDrawBackend, AGeometryStaysOnTheDeviceUntilItsContentChanges)
{
    // An unlit square of prelit colours filling the view, drawn in three frames: as made, again
    // unchanged, and after its colours changed under a lock; then a new geometry in its place.
    auto prelitSquare = [](const kit::Rgba& colour) {
        kit::Geometry* geometry = MakeSquare({255, 255, 255, 255}, {255, 255, 255, 255}, kit::GEOMETRY_PRELIT);
        geometry->flags &= ~(kit::GEOMETRY_LIGHT | kit::GEOMETRY_TEXTURED);
        geometry->texCoordSetCount = 0;
        geometry->prelit.assign(4, colour);
        return geometry;
    };
    auto drawFrame = [this](kit::Atomic* atomic) {
        if (!kit::CameraBeginUpdate(mCamera))
            return kit::DeviceCounts{};
        kit::CameraClear(mCamera, {0, 0, 0, 255}, kit::CAMERA_CLEAR_IMAGE | kit::CAMERA_CLEAR_Z);
        kit::RenderStateSet(kit::RenderState::CullMode, kit::CULL_NONE);
        kit::ResetDeviceCounts();
        kit::AtomicRender(atomic);
        const kit::DeviceCounts counts = kit::GetDeviceCounts();
        ShowFrame();
        return counts;
    };
    kit::CameraEndUpdate(mCamera);
    kit::Geometry* geometry = prelitSquare({255, 0, 0, 255});
    kit::Atomic* atomic = MakeAtomic(geometry, {0, 0, 2.0f});

    kit::DeviceCounts counts = drawFrame(atomic);
    EXPECT_EQ(counts.draws, 2) << "one drawing a material";
    EXPECT_GT(counts.bufferUploads, 0);
    EXPECT_EQ(Pixel(32, 24).red, 255);

    counts = drawFrame(atomic);
    EXPECT_EQ(counts.draws, 2);
    EXPECT_EQ(counts.bufferUploads, 0) << "nothing is sent again";
    EXPECT_EQ(Pixel(32, 24).red, 255);

    kit::GeometryLock(geometry);
    geometry->prelit.assign(4, kit::Rgba{0, 255, 0, 255});
    kit::GeometryUnlock(geometry);
    counts = drawFrame(atomic);
    EXPECT_GT(counts.bufferUploads, 0);
    EXPECT_EQ(Pixel(32, 24).red, 0);
    EXPECT_EQ(Pixel(32, 24).green, 255) << "the changed colours are drawn";

    // The geometry's replacement (which the heap may well place where it was) draws its own.
    DestroyAtomic(atomic);
    atomic = MakeAtomic(prelitSquare({0, 0, 255, 255}), {0, 0, 2.0f});
    drawFrame(atomic);
    EXPECT_EQ(Pixel(32, 24).blue, 255);
    EXPECT_EQ(Pixel(32, 24).green, 0);
    DestroyAtomic(atomic);
    ASSERT_TRUE(kit::CameraBeginUpdate(mCamera));
}
