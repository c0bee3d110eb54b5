/*
 * Stores kit objects in byte buffers, reads them back and checks what comes out, for clumps,
 * geometry lists, frame lists and texture dictionaries. The first tests read buffers made by the
 * test writers, the next write with the kit itself and compare the result with the source, and the
 * last cut or overwrite buffers and expect a refusal or a consistent object. All of them run on
 * one fixture, whose setup must register the plug-ins before a test creates or reads a frame,
 * because the frame-name accessors work through an offset that this registration returns. Clump
 * tests mostly go through one helper that gives null on failure, and the test that receives a
 * clump must destroy it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/kit/Clump.h"
#include "platform/kit/Hierarchy.h"
#include "platform/kit/MaterialEffects.h"
#include "platform/kit/Raster.h"
#include "platform/kit/Skin.h"
#include "platform/kit/Texture.h"
#include "support/ByteFields.h"
#include "support/KitFixture.h"
#include "support/KitStreamWriter.h"

namespace {

using test::ReadStream;

// A frame-name plug-in of the tests' own: 24 bytes of name, stored without terminator.
constexpr uint32_t kNameId = 0x7F00FE;
// Where the name lies in a frame's plug-in data. It is -1 until SetUp registers the plug-in, and
// each test's SetUp sets it again, so NameOf must not be used earlier.
int32_t gNameOffset = -1;

// Copies the stored name and adds the terminator that the stream lacks. At most size - 1 bytes are
// kept so that the terminator fits: a stored name of 30 bytes in 24 bytes of room keeps 23 and
// puts the zero at index 23. The bytes beyond those kept are left unread here.
bool ReadName(kit::Stream& stream, int32_t length, void*, void* data, int32_t size)
{
    char* name = static_cast<char*>(data);
    const int32_t kept = length < size - 1 ? length : size - 1;
    if (!stream.Read(name, size_t(kept)))
        return false;
    name[kept] = '\0';
    return true;
}

// Writes exactly the given length, so the terminator goes out only if the length counts it.
// NameSize, registered together with this function, leaves it out.
bool WriteName(kit::Stream& stream, int32_t length, const void*, const void* data, int32_t)
{
    return stream.Write(data, size_t(length));
}

// Measures the name up to its terminator, which must therefore be present in the plug-in data.
// "hand" gives 4 and an empty name gives 0.
int32_t NameSize(const void*, const void* data, int32_t)
{
    return int32_t(std::strlen(static_cast<const char*>(data)));
}

// The result points into the frame's own plug-in data, not at a copy, so it is valid only while
// the frame lives.
const char* NameOf(const kit::Frame* frame)
{
    return static_cast<const char*>(kit::PluginData(frame, gNameOffset));
}

// Gives each test a kit with the frame-name, skin, hierarchy and material-effects plug-ins in
// place.
class KitStreamObjects : public test::KitTest
{
protected:
    // The base setup runs first, then the registrations, before the test body creates a frame. The
    // name callbacks are tied to the plug-in through the shared id. A failed assertion here is
    // fatal, and GoogleTest then skips the test body.
    void SetUp() override
    {
        test::KitTest::SetUp();
        gNameOffset = kit::RegisterPlugin(kit::ObjectType::Frame, 24, kNameId, nullptr, nullptr, nullptr);
        ASSERT_GE(gNameOffset, 0);
        ASSERT_GE(kit::RegisterPluginStream(kit::ObjectType::Frame, kNameId, ReadName, WriteName, NameSize), 0);
        ASSERT_TRUE(kit::AttachSkinPlugin());
        ASSERT_TRUE(kit::AttachHierarchyPlugin());
        ASSERT_TRUE(kit::AttachMaterialEffectsPlugin());
    }

    // The clump in `bytes`, or null.
    static kit::Clump* ReadClump(const std::vector<uint8_t>& bytes)
    {
        // The stream ends with this function while the clump lives on, so a clump handed back here
        // cannot depend on the stream. Null means either that no clump chunk was found or that its
        // contents were refused; tests that must tell these apart drive the stream themselves.
        ReadStream stream(bytes);
        kit::ChunkHeader header;
        if (!stream->FindChunk(kit::CHUNK_CLUMP, &header))
            return nullptr;
        return kit::ClumpStreamRead(*stream, header);
    }
};

// ---- fixtures read by the kit -----------------------------------------------------------------

TEST_F(KitStreamObjects, ClumpWithTwoNamedFramesAndOneSkinnedAtomic)
{
    test::FixtureClump fixture = test::MakeSkinnedFixtureClump();
    // Stores the names under the id that SetUp registered, so that they reach ReadName. The
    // fixture's names are "root" and "bone", as checked below.
    fixture.frameNameChunkId = kNameId;
    fixture.atomics[0].materialEffects = true;
    kit::Clump* clump = ReadClump(test::WriteClump(fixture));
    ASSERT_NE(clump, nullptr);

    kit::Frame* root = kit::ClumpGetFrame(clump);
    ASSERT_NE(root, nullptr);
    ASSERT_NE(root->child, nullptr);
    kit::Frame* bone = root->child;
    EXPECT_STREQ(NameOf(root), "root");
    EXPECT_STREQ(NameOf(bone), "bone");
    EXPECT_EQ(kit::FrameGetWorldMatrix(bone)->pos.y, 1.0f);
    EXPECT_EQ(kit::FrameGetBoneId(bone), 0);
    EXPECT_EQ(kit::FrameGetBoneId(root), kit::kNoBoneId);
    kit::Hierarchy* hierarchy = kit::FrameGetHierarchy(bone);
    ASSERT_NE(hierarchy, nullptr);
    ASSERT_EQ(hierarchy->bones.size(), 1u);
    // The root carries no bone id, so the single match has to be its child, whose id is 0. The
    // bone found must then point at that very frame.
    EXPECT_EQ(kit::HierarchyAttachFrames(hierarchy, root), 1);
    EXPECT_EQ(hierarchy->bones[0].frame, bone);

    ASSERT_EQ(kit::ClumpCountAtomics(clump), 1);
    kit::Atomic* atomic = clump->atomics[0];
    EXPECT_EQ(kit::AtomicGetFrame(atomic), root);
    EXPECT_TRUE(kit::AtomicMaterialEffectsEnabled(atomic));
    EXPECT_EQ(kit::AtomicGetFlags(atomic), kit::ATOMIC_COLLISION_TEST | kit::ATOMIC_RENDER);
    const kit::Geometry* geometry = kit::AtomicGetGeometry(atomic);
    ASSERT_NE(geometry, nullptr);
    EXPECT_EQ(geometry->vertexCount, 6);
    EXPECT_EQ(geometry->triangles.size(), 4u);
    ASSERT_EQ(geometry->morphTargets.size(), 1u);
    EXPECT_EQ(geometry->morphTargets[0].normals.size(), 6u);
    EXPECT_GT(kit::AtomicGetBoundingSphere(atomic)->radius, 0.0f);
    const kit::SkinData* skin = kit::GeometryGetSkin(geometry);
    ASSERT_NE(skin, nullptr);
    EXPECT_EQ(skin->boneCount, 1);
    // Four bone indices for each vertex: 6 vertices give 24.
    EXPECT_EQ(skin->boneIndices.size(), 24u);
    EXPECT_EQ(skin->weights[0], 1.0f);
    EXPECT_EQ(skin->inverseBindMatrices[0][15], 1.0f);
    kit::ClumpDestroy(clump);
}

TEST_F(KitStreamObjects, GeometryListOfFiveAndGeometriesInsideAtomics)
{
    std::vector<test::FixtureGeometry> geometries(5);
    // The five geometries differ in size and in the optional parts they carry. The first has 3
    // vertices, 1 triangle and 1 material, the last 7 vertices, 9 triangles and 1 material.
    // Colours appear only in the third, texture coordinates only in the fourth, and only the last
    // lacks a mesh split.
    for (int i = 0; i < 5; ++i) {
        geometries[size_t(i)].vertices = 3 + i;
        geometries[size_t(i)].triangles = 1 + 2 * i;
        geometries[size_t(i)].materials = 1 + i % 2;
        geometries[size_t(i)].prelit = i == 2;
        geometries[size_t(i)].textured = i == 3;
        geometries[size_t(i)].meshSplit = i != 4;  // the kit builds the split itself
    }
    const std::vector<uint8_t> bytes = test::WriteGeometryList(geometries);
    ReadStream stream(bytes);
    kit::ChunkHeader header;
    ASSERT_TRUE(stream->ReadChunkHeader(header));
    kit::GeometryList list;
    ASSERT_TRUE(kit::GeometryListStreamRead(*stream, header, list));
    ASSERT_EQ(list.geometries.size(), 5u);
    for (int i = 0; i < 5; ++i) {
        const kit::Geometry* geometry = list.geometries[size_t(i)];
        EXPECT_EQ(geometry->vertexCount, 3 + i);
        EXPECT_EQ(geometry->triangles.size(), size_t(1 + 2 * i));
        EXPECT_EQ(geometry->materials.materials.size(), size_t(1 + i % 2));
        // Three indices for each triangle, so the last geometry must reach 27 although its stream
        // held no split. That shows the built split and the stored ones give the same total.
        EXPECT_EQ(geometry->meshes.indexTotal, uint32_t(3 * (1 + 2 * i)));
    }
    EXPECT_EQ(list.geometries[2]->prelit[1].green, 3);
    EXPECT_EQ(list.geometries[3]->texCoordSetCount, 1);
    EXPECT_EQ(list.geometries[3]->texCoords[0][2].u, 0.5f);
    kit::GeometryListRelease(list);

    // With an empty geometry list each atomic carries its own geometry.
    test::FixtureClump fixture = test::MakeFixtureClump(2, 2);
    fixture.geometriesInAtomics = true;
    kit::Clump* clump = ReadClump(test::WriteClump(fixture));
    ASSERT_NE(clump, nullptr);
    ASSERT_EQ(kit::ClumpCountAtomics(clump), 2);
    // Looks at the second atomic, whose 5 vertices tell its geometry from the 4-vertex one of a
    // single-atomic fixture. A reference count of 1 means that this atomic is the sole holder,
    // unlike the shared geometry in the clump round trip.
    EXPECT_EQ(kit::AtomicGetGeometry(clump->atomics[1])->vertexCount, 5);
    EXPECT_EQ(kit::AtomicGetGeometry(clump->atomics[1])->refCount, 1);
    kit::ClumpDestroy(clump);
}

TEST_F(KitStreamObjects, DictionaryOfTexturesOfSeveralFormats)
{
    // After the name and mask come the format, width, height, depth in bits, level count and
    // compression. The sizes checked below follow from the last five.
    const std::vector<test::FixtureTexture> textures = {
        {"Generic", "", 0x0500, 8, 4, 32, 1, 0}, {"road", "roadm", 0x0200 | 0x8000, 16, 16, 16, 5, 0},
        {"palette8", "", 0x2500, 4, 4, 8, 1, 0}, {"palette4", "", 0x4500, 4, 2, 4, 1, 0},
        {"packed", "", 0x0100, 8, 8, 16, 1, 1},
    };
    const std::vector<uint8_t> bytes = test::WriteTexDictionary(textures);
    ReadStream stream(bytes);
    kit::ChunkHeader header;
    ASSERT_TRUE(stream->FindChunk(kit::CHUNK_TEX_DICTIONARY, &header));
    kit::TexDictionary* dictionary = kit::TexDictionaryStreamRead(*stream, header);
    ASSERT_NE(dictionary, nullptr);
    ASSERT_EQ(dictionary->textures.size(), 5u);
    // The reader must consume the dictionary to its last byte, or whatever follows it in a longer
    // stream would be read from the wrong place.
    EXPECT_EQ(stream->Position(), bytes.size());

    // Stored as "Generic" and looked up in capitals: names match without regard to case.
    const kit::Texture* generic = kit::TexDictionaryFindTexture(dictionary, "GENERIC");
    ASSERT_NE(generic, nullptr);
    EXPECT_EQ(generic->raster->width, 8);
    EXPECT_EQ(generic->raster->levels[0].size(), 8u * 4u * 4u);
    EXPECT_EQ(generic->raster->levels[0][0], 7);  // counts up from the name's length
    EXPECT_EQ(generic->filter, kit::FILTER_LINEAR);
    EXPECT_EQ(generic->addressU, kit::ADDRESS_WRAP);
    const kit::Texture* road = kit::TexDictionaryFindTexture(dictionary, "Road");
    ASSERT_NE(road, nullptr);
    EXPECT_STREQ(road->mask, "roadm");
    // Each level halves the one before: 16, 8, 4, 2 and 1 pixels a side make five levels. The last
    // holds one pixel of 16 bits, hence the 2 bytes expected next.
    ASSERT_EQ(kit::RasterLevelCount(road->raster), 5);
    EXPECT_EQ(road->raster->levels[4].size(), 2u);
    const kit::Texture* palette8 = kit::TexDictionaryFindTexture(dictionary, "palette8");
    EXPECT_EQ(palette8->raster->palette.size(), 256u);
    EXPECT_EQ(palette8->raster->palette[3].red, 3);
    // Two pixels share a byte at 4 bits each: 4 x 2 pixels take 4 bytes.
    EXPECT_EQ(kit::TexDictionaryFindTexture(dictionary, "palette4")->raster->levels[0].size(), 4u);
    // Compression takes 8 x 8 pixels down to 32 bytes, which is four blocks of 4 x 4 at 8 bytes
    // each. At a plain 16 bits a pixel they would need 128.
    EXPECT_EQ(kit::TexDictionaryFindTexture(dictionary, "packed")->raster->levels[0].size(), 32u);
    EXPECT_EQ(kit::TexDictionaryFindTexture(dictionary, "missing"), nullptr);
    kit::TexDictionaryDestroy(dictionary);
}

// ---- round trips through the kit's writers ---------------------------------------------------

kit::Geometry* MakeRichGeometry(kit::Texture* texture)
{
    // Builds the source geometry for the round trip, with two texture-coordinate sets, two morph
    // targets and three material entries. The caller owns the result and must destroy it; the
    // materials and the effect take references of their own on the texture.
    const uint32_t format = kit::GEOMETRY_POSITIONS | kit::GEOMETRY_PRELIT | kit::GEOMETRY_NORMALS |
                            kit::GEOMETRY_TEXTURED2 | kit::GEOMETRY_LIGHT;
    kit::Geometry* geometry = kit::GeometryCreate(5, 3, format);
    // Adds one target to the one that the geometry starts with, so indices 0 and 1 are both valid
    // below.
    kit::GeometryAddMorphTargets(geometry, 1);
    // Values change with the vertex number, and the two targets differ in z (2 against 4), so a
    // wrong order or a mixed-up target shows in the comparison.
    for (int v = 0; v < 5; ++v) {
        geometry->prelit[size_t(v)] = {uint8_t(v), 2, 3, 255};
        geometry->texCoords[1][size_t(v)] = {float(v), -float(v)};
        geometry->morphTargets[0].vertices[size_t(v)] = {float(v), 1, 2};
        geometry->morphTargets[1].vertices[size_t(v)] = {float(v), 3, 4};
        geometry->morphTargets[1].normals[size_t(v)] = {0, 1, 0};
    }
    kit::Material* plain = kit::MaterialCreate();
    plain->colour = {60, 255, 0, 255};
    kit::Material* shiny = kit::MaterialCreate();
    shiny->surface.specular = 0.75f;
    // The same texture serves as the material's own and as its environment map, so one material
    // holds it twice. The round trip relies on this when it checks the reference count at the end.
    kit::MaterialSetTexture(shiny, texture);
    kit::MaterialSetEnvironmentMap(shiny, texture, nullptr, false, 0.375f);
    kit::GeometryAddMaterial(geometry, plain);
    kit::GeometryAddMaterial(geometry, shiny);
    kit::GeometryAddMaterial(geometry, plain);  // an entry sharing an earlier material
    // Gives back the creator's references. The materials live on because the geometry's list holds
    // them, and it still needs them for the meshes built below.
    kit::MaterialDestroy(plain);
    kit::MaterialDestroy(shiny);
    // One triangle for each material entry. The third names entry 2, not entry 0, although both
    // hold the same material, so the entry numbers themselves have to survive the stream.
    geometry->triangles[0] = {{0, 1, 2}, 0};
    geometry->triangles[1] = {{2, 3, 4}, 1};
    geometry->triangles[2] = {{4, 0, 2}, 2};
    // Bounds come from the vertices, and meshes from the triangles and their materials, so both
    // steps must follow all of the filling above.
    kit::GeometryUpdateBounds(geometry);
    kit::GeometryBuildMeshes(geometry);
    return geometry;
}

// Fits geometries made by MakeRichGeometry: it reads colours, the second coordinate set, material
// entry 2 and mesh 1 without asking whether they exist. Sizes are asserted before they are used as
// loop bounds for both sides. A failed assertion leaves this helper but not the calling test.
void ExpectSameGeometry(const kit::Geometry* a, const kit::Geometry* b)
{
    EXPECT_EQ(a->flags, b->flags);
    EXPECT_EQ(a->texCoordSetCount, b->texCoordSetCount);
    ASSERT_EQ(a->vertexCount, b->vertexCount);
    ASSERT_EQ(a->morphTargets.size(), b->morphTargets.size());
    for (size_t t = 0; t < a->morphTargets.size(); ++t) {
        // Floats are compared exactly, since a stream that keeps their bits has no rounding to
        // allow for.
        EXPECT_EQ(a->morphTargets[t].boundingSphere.radius, b->morphTargets[t].boundingSphere.radius);
        ASSERT_EQ(a->morphTargets[t].vertices.size(), b->morphTargets[t].vertices.size());
        ASSERT_EQ(a->morphTargets[t].normals.size(), b->morphTargets[t].normals.size());
        for (size_t v = 0; v < a->morphTargets[t].vertices.size(); ++v)
            EXPECT_EQ(a->morphTargets[t].vertices[v].z, b->morphTargets[t].vertices[v].z);
    }
    for (int v = 0; v < a->vertexCount; ++v) {
        EXPECT_EQ(a->prelit[size_t(v)].red, b->prelit[size_t(v)].red);
        EXPECT_EQ(a->texCoords[1][size_t(v)].v, b->texCoords[1][size_t(v)].v);
    }
    ASSERT_EQ(a->triangles.size(), b->triangles.size());
    for (size_t i = 0; i < a->triangles.size(); ++i) {
        EXPECT_EQ(a->triangles[i].vertex[2], b->triangles[i].vertex[2]);
        EXPECT_EQ(a->triangles[i].material, b->triangles[i].material);
    }
    ASSERT_EQ(a->materials.materials.size(), b->materials.materials.size());
    // Compares pointers, not contents: the shared entry must come back as one material, not as two
    // equal copies.
    EXPECT_EQ(b->materials.materials[0], b->materials.materials[2]);
    EXPECT_EQ(a->meshes.indexTotal, b->meshes.indexTotal);
    ASSERT_EQ(a->meshes.meshes.size(), b->meshes.meshes.size());
    EXPECT_EQ(a->meshes.meshes[1].indices, b->meshes.meshes[1].indices);
}

// Runs the round trips once for each stream version. The parameter is the version that the bytes
// are written with.
class KitRoundTrip : public KitStreamObjects, public ::testing::WithParamInterface<uint32_t>
{};

TEST_P(KitRoundTrip, GeometryWithMaterialsTextureAndEffects)
{
    kit::TexDictionary* dictionary = kit::TexDictionaryCreate();
    kit::Texture* texture = kit::TextureCreate(kit::RasterCreate(2, 2, 0, kit::RASTER_TEXTURE));
    kit::TextureSetName(texture, "reflection01");
    kit::TextureSetFilterMode(texture, kit::FILTER_LINEAR);
    kit::TexDictionaryAddTexture(dictionary, texture);
    // Reading a material looks its texture up by name in the current dictionary, so this must come
    // before the geometry is read. Otherwise the pointer comparisons with the original texture
    // below could not hold.
    kit::TexDictionarySetCurrent(dictionary);

    kit::Geometry* geometry = MakeRichGeometry(texture);
    const std::vector<uint8_t> bytes =
        test::Written([&](kit::Stream& stream) { return kit::GeometryStreamWrite(geometry, stream); }, GetParam());
    ASSERT_FALSE(bytes.empty());
    ReadStream stream(bytes);
    kit::ChunkHeader header;
    ASSERT_TRUE(stream->ReadChunkHeader(header));
    // Confirms that the requested version really reached the chunk header, so that the two runs do
    // test different streams.
    EXPECT_EQ(header.version, GetParam());
    kit::Geometry* read = kit::GeometryStreamRead(*stream, header);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(stream->Position(), bytes.size());
    ExpectSameGeometry(geometry, read);

    const kit::Material* shiny = read->materials.materials[1];
    EXPECT_EQ(shiny->texture, texture);  // found by name in the current dictionary
    EXPECT_EQ(shiny->surface.specular, 0.75f);
    const kit::MaterialEffect* effect = kit::MaterialGetEffect(shiny);
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->type, kit::MATERIAL_EFFECT_ENVIRONMENT_MAP);
    EXPECT_EQ(effect->texture, texture);
    EXPECT_EQ(effect->coefficient, 0.375f);
    EXPECT_EQ(read->materials.materials[0]->colour.red, 60);

    // Both geometries go before the dictionary, so the texture is still alive when its count is
    // checked. The one reference left is the dictionary's.
    kit::GeometryDestroy(read);
    kit::GeometryDestroy(geometry);
    EXPECT_EQ(texture->refCount, 1);  // every material and effect gave its reference back
    kit::TexDictionaryDestroy(dictionary);
    // Destroying the dictionary in use must also clear the current one, or later lookups would go
    // through a dangling pointer.
    EXPECT_EQ(kit::TexDictionaryGetCurrent(), nullptr);
}

TEST_P(KitRoundTrip, ClumpWithFramesAtomicsAndPluginData)
{
    kit::Clump* clump = kit::ClumpCreate();
    kit::Frame* root = kit::FrameCreate();
    kit::Frame* arm = kit::FrameCreate();
    kit::Frame* hand = kit::FrameCreate();
    // Makes a chain of three frames, root, arm and hand, so that parents are tested at more than
    // one depth.
    kit::FrameAddChild(root, arm);
    kit::FrameAddChild(arm, hand);
    kit::FrameTranslate(hand, {0, 0, -1.5f}, kit::Combine::Replace);
    std::strcpy(static_cast<char*>(kit::PluginData(hand, gNameOffset)), "hand");
    kit::FrameSetBoneId(arm, 3);
    kit::ClumpSetFrame(clump, root);
    kit::Geometry* shared = kit::GeometryCreate(3, 1, kit::GEOMETRY_POSITIONS);
    kit::Material* material = kit::MaterialCreate();
    kit::GeometryAddMaterial(shared, material);
    kit::MaterialDestroy(material);
    kit::GeometryBuildMeshes(shared);
    // The hand comes first, so the order of the atomics differs from that of the frames. A reader
    // that paired atomics with frames by position would fail the checks below.
    for (kit::Frame* frame : {hand, root}) {
        kit::Atomic* atomic = kit::AtomicCreate();
        kit::AtomicSetFrame(atomic, frame);
        kit::AtomicSetGeometry(atomic, shared);
        kit::ClumpAddAtomic(clump, atomic);
    }
    // Flags are changed on one atomic and effects on the other, so a setting that lands on the
    // wrong atomic is noticed.
    kit::AtomicSetFlags(clump->atomics[1], kit::ATOMIC_COLLISION_TEST);
    kit::AtomicEnableMaterialEffects(clump->atomics[0], true);
    // Drops the creator's reference. Only the two atomics now hold the geometry, and the clump
    // that is read must show the same count of 2.
    kit::GeometryDestroy(shared);

    const std::vector<uint8_t> bytes =
        test::Written([&](kit::Stream& stream) { return kit::ClumpStreamWrite(clump, stream); }, GetParam());
    // The source goes before the reading starts, so the clump that is read cannot lean on its
    // frames or geometry.
    kit::ClumpDestroy(clump);
    kit::Clump* read = ReadClump(bytes);
    ASSERT_NE(read, nullptr);
    kit::Frame* readRoot = kit::ClumpGetFrame(read);
    ASSERT_NE(readRoot, nullptr);
    ASSERT_NE(readRoot->child, nullptr);
    kit::Frame* readHand = readRoot->child->child;
    ASSERT_NE(readHand, nullptr);
    EXPECT_STREQ(NameOf(readHand), "hand");
    EXPECT_EQ(kit::FrameGetBoneId(readRoot->child), 3);
    // The root and arm were never moved, so the hand's world position equals its own offset of
    // -1.5.
    EXPECT_EQ(kit::FrameGetWorldMatrix(readHand)->pos.z, -1.5f);
    ASSERT_EQ(kit::ClumpCountAtomics(read), 2);
    EXPECT_EQ(kit::AtomicGetFrame(read->atomics[0]), readHand);
    EXPECT_EQ(kit::AtomicGetFrame(read->atomics[1]), readRoot);
    EXPECT_EQ(kit::AtomicGetGeometry(read->atomics[0]), kit::AtomicGetGeometry(read->atomics[1]));
    EXPECT_EQ(kit::AtomicGetGeometry(read->atomics[0])->refCount, 2);
    EXPECT_EQ(kit::AtomicGetFlags(read->atomics[1]), kit::ATOMIC_COLLISION_TEST);
    EXPECT_TRUE(kit::AtomicMaterialEffectsEnabled(read->atomics[0]));
    EXPECT_FALSE(kit::AtomicMaterialEffectsEnabled(read->atomics[1]));
    kit::ClumpDestroy(read);
}

TEST_P(KitRoundTrip, DictionaryOfNativeTextures)
{
    kit::TexDictionary* dictionary = kit::TexDictionaryCreate();
    struct Shape
    {
        const char* name;
        uint32_t format;
        int width, height;
        uint8_t compression;
    };
    // Covers plain pixels, a chain of levels, a palette and compressed blocks. The last is 5 x 5
    // on purpose: sides that are no multiple of 4 need partly filled blocks, two each way.
    const Shape shapes[] = {
        {"truecolour", kit::RASTER_FORMAT_8888, 4, 2, 0},
        {"mipmapped", kit::RASTER_FORMAT_565 | kit::RASTER_FORMAT_MIPMAP, 8, 8, 0},
        {"indexed", kit::RASTER_FORMAT_PAL8 | kit::RASTER_FORMAT_8888, 2, 2, 0},
        {"blocks", kit::RASTER_FORMAT_1555, 5, 5, 3},
    };
    for (const Shape& shape : shapes) {
        kit::Raster* raster = shape.compression
                                  ? kit::RasterCreateLevels(shape.width, shape.height, 16,
                                                            kit::RASTER_TEXTURE | shape.format, shape.compression, 1)
                                  : kit::RasterCreate(shape.width, shape.height, 0, kit::RASTER_TEXTURE | shape.format);
        ASSERT_NE(raster, nullptr) << shape.name;
        // The pattern starts at the level's size in bytes and climbs by 7, wrapping at 256. An 8 x
        // 8 level of 16 bits begins with 128 and 135, the 4 x 4 one after it with 32 and 39, so
        // contents differ between levels as well as within them.
        for (std::vector<uint8_t>& level : raster->levels)
            for (size_t i = 0; i < level.size(); ++i)
                level[i] = uint8_t(i * 7 + level.size());
        if (!raster->palette.empty())
            raster->palette[9] = {1, 2, 3, 4};
        kit::Texture* texture = kit::TextureCreate(raster);
        kit::TextureSetName(texture, shape.name);
        // Different modes for the two directions, so that swapping them while writing or reading
        // is caught.
        kit::TextureSetAddressing(texture, kit::ADDRESS_CLAMP, kit::ADDRESS_MIRROR);
        kit::TexDictionaryAddTexture(dictionary, texture);
    }
    const std::vector<uint8_t> bytes = test::Written(
        [&](kit::Stream& stream) { return kit::TexDictionaryStreamWrite(dictionary, stream); }, GetParam());
    ReadStream stream(bytes);
    kit::ChunkHeader header;
    ASSERT_TRUE(stream->FindChunk(kit::CHUNK_TEX_DICTIONARY, &header));
    kit::TexDictionary* read = kit::TexDictionaryStreamRead(*stream, header);
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->textures.size(), dictionary->textures.size());
    // Textures are paired by position, so this also checks that the dictionary keeps its order.
    for (size_t i = 0; i < read->textures.size(); ++i) {
        const kit::Texture* a = dictionary->textures[i];
        const kit::Texture* b = read->textures[i];
        EXPECT_STREQ(a->name, b->name);
        EXPECT_EQ(b->addressU, kit::ADDRESS_CLAMP);
        EXPECT_EQ(b->addressV, kit::ADDRESS_MIRROR);
        EXPECT_EQ(a->raster->format, b->raster->format);
        EXPECT_EQ(a->raster->depth, b->raster->depth);
        EXPECT_EQ(a->raster->compression, b->raster->compression);
        EXPECT_EQ(a->raster->levels, b->raster->levels) << a->name;
        ASSERT_EQ(a->raster->palette.size(), b->raster->palette.size());
        // Rasters without a palette have no entry 9 to look at, so the check must be skipped for
        // them.
        if (!a->raster->palette.empty()) {
            EXPECT_EQ(b->raster->palette[9].alpha, 4);
        }
    }
    kit::TexDictionaryDestroy(read);
    kit::TexDictionaryDestroy(dictionary);
}

// The oldest and the newest version that the kit accepts: the stream tests refuse 0x30FFF just
// below the first and 0x33003 just above the second.
INSTANTIATE_TEST_SUITE_P(Versions, KitRoundTrip, ::testing::Values(0x31000u, 0x33002u));

TEST_F(KitStreamObjects, FrameListRoundTripKeepsMatricesParentsAndFlags)
{
    kit::Frame* root = kit::FrameCreate();
    kit::Frame* a = kit::FrameCreate();
    kit::Frame* b = kit::FrameCreate();
    kit::FrameAddChild(root, a);
    kit::FrameAddChild(root, b);
    // The rotation replaces the matrix, so it must come first or it would wipe out the
    // translation. The translation is combined after it and is not turned by it, which is why y is
    // still 5 when read back.
    kit::FrameRotate(b, {1, 0, 0}, 30.0f, kit::Combine::Replace);
    kit::FrameTranslate(b, {4, 5, 6}, kit::Combine::Postcombine);
    kit::FrameList list;
    // The list holds the root at 0, then a at 1 and b at 2. The checks on the frames that are read
    // rely on this order.
    kit::FrameListMake(list, root);
    const std::vector<uint8_t> bytes =
        test::Written([&](kit::Stream& stream) { return kit::FrameListStreamWrite(list, stream); });
    ReadStream stream(bytes);
    kit::ChunkHeader header;
    ASSERT_TRUE(stream->ReadChunkHeader(header));
    kit::FrameList read;
    ASSERT_TRUE(kit::FrameListStreamRead(*stream, header, read));
    ASSERT_EQ(read.frames.size(), 3u);
    EXPECT_EQ(read.frames[1]->parent, read.frames[0]);
    EXPECT_EQ(read.frames[2]->parent, read.frames[0]);
    EXPECT_EQ(read.frames[2]->local.up.z, b->local.up.z);
    EXPECT_EQ(read.frames[2]->local.pos.y, 5.0f);
    EXPECT_EQ(read.frames[2]->local.flags, b->local.flags);
    // The other two frames are children of the first, so destroying its hierarchy frees all three.
    kit::FrameDestroyHierarchy(read.frames[0]);
    kit::FrameDestroyHierarchy(root);
}

// ---- damaged streams --------------------------------------------------------------------------

TEST_F(KitStreamObjects, EveryTruncationOfASmallClumpFailsCleanly)
{
    test::FixtureClump fixture = test::MakeSkinnedFixtureClump();
    fixture.frameNameChunkId = kNameId;
    const std::vector<uint8_t> bytes = test::WriteClump(fixture);
    // Starts with an empty buffer and stops one byte short of the whole clump.
    for (size_t length = 0; length < bytes.size(); ++length) {
        // A copy of exactly `length` bytes, so that a read past it is caught.
        const std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + long(length));
        EXPECT_EQ(ReadClump(cut), nullptr) << "cut at " << length;
        // The same with the clump's own size cut to match, so that its inner chunks run out.
        if (length < 12)
            continue;
        // The first 12 bytes are the chunk header, with the payload size at offset 4. A cut at 100
        // bytes therefore gets the size 88. A shorter cut has no whole header, and the subtraction
        // would wrap below zero.
        std::vector<uint8_t> matched = cut;
        test::WriteAt(matched, 4).U32(uint32_t(length - 12));
        EXPECT_EQ(ReadClump(matched), nullptr) << "cut at " << length << " with the clump's size matched";
    }
    // The unharmed bytes must read, or the refusals above would prove nothing about the cuts.
    kit::Clump* whole = ReadClump(bytes);
    EXPECT_NE(whole, nullptr);
    kit::ClumpDestroy(whole);
}

// What a clump that was read must hold whatever its bytes said: every atomic on a frame of the
// clump, every index inside its geometry.
void ExpectConsistent(kit::Clump* clump)
{
    // Flattens the clump's frames once, so that each atomic's frame can be looked up in it. A
    // result of 0 or more is the frame's place in the list.
    kit::FrameList frames;
    kit::FrameListMake(frames, kit::ClumpGetFrame(clump));
    for (kit::Atomic* atomic : clump->atomics) {
        EXPECT_GE(kit::FrameListFind(frames, kit::AtomicGetFrame(atomic)), 0);
        const kit::Geometry* geometry = kit::AtomicGetGeometry(atomic);
        ASSERT_NE(geometry, nullptr);
        for (const kit::Triangle& triangle : geometry->triangles) {
            for (uint16_t vertex : triangle.vertex)
                EXPECT_LT(vertex, geometry->vertexCount);
            EXPECT_LT(triangle.material, geometry->materials.materials.size());
        }
        for (const kit::Mesh& mesh : geometry->meshes.meshes) {
            EXPECT_LT(mesh.materialIndex, geometry->materials.materials.size());
            for (uint32_t index : mesh.indices)
                EXPECT_LT(index, uint32_t(geometry->vertexCount));
        }
        // The skin is optional here, since damage may cost a geometry its skin while the rest
        // still reads. Where there is one, it must keep four bone indices for each vertex, all
        // below its bone count.
        if (const kit::SkinData* skin = kit::GeometryGetSkin(geometry)) {
            EXPECT_EQ(skin->boneIndices.size(), size_t(geometry->vertexCount) * 4);
            for (uint8_t bone : skin->boneIndices)
                EXPECT_LT(bone, skin->boneCount);
        }
    }
}

TEST_F(KitStreamObjects, EveryDamagedByteOfASmallClumpIsReadSafely)
{
    test::FixtureClump fixture = test::MakeSkinnedFixtureClump();
    fixture.frameNameChunkId = kNameId;
    fixture.atomics[0].materialEffects = true;
    const std::vector<uint8_t> bytes = test::WriteClump(fixture);
    int failed = 0;
    // Tries three values at each position: all bits set, only the top bit set, and the old value
    // plus one, which wraps from 0xFF to 0. Damage to a length, count or index can thus be far off
    // or off by just one.
    for (size_t at = 0; at < bytes.size(); ++at)
        for (uint8_t value : {uint8_t(0xFF), uint8_t(0x80), uint8_t(bytes[at] + 1)}) {
            std::vector<uint8_t> damaged = bytes;
            damaged[at] = value;
            kit::Clump* clump = ReadClump(damaged);
            // Either outcome is accepted, as many bytes, such as those of a coordinate, can change
            // without harm to the structure. A clump that does come back has to be consistent.
            if (clump)
                ExpectConsistent(clump);
            else
                ++failed;
            kit::ClumpDestroy(clump);
        }
    // At least some damage has to be noticed; a reader that accepted everything would fail here.
    EXPECT_GT(failed, 0);
}

// Byte offsets in a fixture clump of two frames and one atomic with a geometry of 4 vertices
// and 2 triangles, no prelit colours and no texture coordinates.
constexpr size_t kFrameListStruct = 12 + 24 + 12;
// The frame list's struct header starts at 48, after the clump's header (12), its struct with
// header (24) and the frame list's header (12). From there come the struct's header (12), the
// frame count (4), the first frame (56) and the 48 bytes of the second frame before its parent
// index, which gives 168.
constexpr size_t kSecondFrameParent = kFrameListStruct + 12 + 4 + 56 + 48;

// One 32-bit word to write over a sound clump. The offset counts from the start of the buffer
// unless the flag says otherwise.
struct Damage
{
    const char* what;
    bool inGeometry;  // offset counted from the geometry struct's payload
    size_t offset;
    uint32_t value;
};

TEST_F(KitStreamObjects, OutOfRangeSizesCountsAndIndicesAreRefused)
{
    const test::FixtureClump fixture = test::MakeFixtureClump(2, 1);
    const std::vector<uint8_t> bytes = test::WriteClump(fixture);
    // The geometry struct follows the frame list and the geometry list's own struct.
    size_t geometryData = 0;
    {
        ReadStream stream(bytes);
        kit::ChunkHeader header;
        // FindChunk leaves the stream at the start of the payload, so each call goes one level
        // deeper. The geometry list's own struct has to be skipped by its size to reach the
        // geometry behind it. The position after the last call is that of the geometry struct's
        // data.
        ASSERT_TRUE(stream->FindChunk(kit::CHUNK_CLUMP) && stream->FindChunk(kit::CHUNK_GEOMETRY_LIST) &&
                    stream->FindChunk(kit::CHUNK_STRUCT, &header) && stream->Skip(header.size) &&
                    stream->FindChunk(kit::CHUNK_GEOMETRY) && stream->FindChunk(kit::CHUNK_STRUCT));
        geometryData = stream->Position();
    }
    // Frames count from 0, so a parent of 1 makes the second frame its own parent. 0xFFFFFFFE is
    // -2 when read as signed. In the word at 28, the upper half is the index 4, one past the last
    // of the 4 vertices.
    const Damage damages[] = {
        {"a frame that is its own parent", false, kSecondFrameParent, 1},
        {"a parent below -1", false, kSecondFrameParent, 0xFFFFFFFE},
        {"a frame count past the chunk", false, kFrameListStruct + 12, 0x7FFFFFFF},
        {"a negative atomic count", false, 12 + 12, 0xFFFFFFFF},
        {"a vertex count past the chunk", true, 8, 0x10000},
        {"a triangle count past the chunk", true, 4, 0x10000000},
        {"no morph targets", true, 12, 0},
        {"a vertex index past the vertices", true, 28, 0x00040001},
        {"a material index past the materials", true, 32, 0x00010002},
    };
    for (const Damage& damage : damages) {
        std::vector<uint8_t> damaged = bytes;
        const size_t at = damage.offset + (damage.inGeometry ? geometryData : 0);
        test::WriteAt(damaged, at).U32(damage.value);
        kit::Clump* clump = ReadClump(damaged);
        EXPECT_EQ(clump, nullptr) << damage.what;
        kit::ClumpDestroy(clump);
    }
    // The untouched clump must still read, which ties each refusal above to its one changed word.
    kit::Clump* clump = ReadClump(bytes);
    EXPECT_NE(clump, nullptr);
    kit::ClumpDestroy(clump);
}

// Vertex indices are checked against the vertex count at its edge, in the triangles and in the
// mesh split alike: the last vertex reads, one past it does not.
TEST_F(KitStreamObjects, IndicesUpToTheLastVertexReadAndOnePastItIsRefused)
{
    const test::FixtureClump fixture = test::MakeFixtureClump(2, 1);  // 4 vertices, 2 triangles
    const std::vector<uint8_t> bytes = test::WriteClump(fixture);
    size_t triangle = 0;
    {
        ReadStream stream(bytes);
        kit::ChunkHeader header;
        ASSERT_TRUE(stream->FindChunk(kit::CHUNK_CLUMP) && stream->FindChunk(kit::CHUNK_GEOMETRY_LIST) &&
                    stream->FindChunk(kit::CHUNK_STRUCT, &header) && stream->Skip(header.size) &&
                    stream->FindChunk(kit::CHUNK_GEOMETRY) && stream->FindChunk(kit::CHUNK_STRUCT));
        triangle = stream->Position() + 28;
    }
    // The mesh split's first index: after its chunk header, its three words and the mesh's two.
    size_t meshIndex = 0;
    // Looks for the mesh split by its chunk id on 4-byte steps, so the chunk has to start at a
    // multiple of four. The last match wins, and the assertion below stops the test if there was
    // none.
    for (size_t at = 0; at + 4 <= bytes.size(); at += 4)
        if (test::ReadAt(bytes, at).U32() == 0x050E)
            meshIndex = at + 12 + 12 + 8;
    ASSERT_NE(meshIndex, 0u);
    struct Case
    {
        const char* what;
        size_t at;
        uint32_t value;
        bool reads;
    };
    // With 4 vertices, 3 is the last valid index and 4 the first refused. 0x00010001 cut to 16
    // bits would be vertex 1, so the check must come before any narrowing. 0x80000004 less 3 is
    // 0x80000001, which is negative as a signed number and would seem to lie below the limit.
    const Case cases[] = {
        {"triangle a on the last vertex", triangle, 0x00030001, true},
        {"triangle a one past it", triangle, 0x00040001, false},
        {"triangle b one past it", triangle, 0x00000004, false},
        {"triangle c one past it", triangle + 4, 0x00000004, false},
        {"triangle c far past it", triangle + 4, 0x0000FFFF, false},
        {"a mesh index on the last vertex", meshIndex, 3, true},
        {"a mesh index one past it", meshIndex, 4, false},
        {"a mesh index past 16 bits that wraps to a vertex", meshIndex, 0x00010001, false},
        {"a mesh index so large that its distance from the last vertex wraps", meshIndex, 0x80000004, false},
    };
    for (const Case& c : cases) {
        // Starts from a fresh copy each time, so that one case's change cannot cause the next
        // one's refusal.
        std::vector<uint8_t> damaged = bytes;
        test::WriteAt(damaged, c.at).U32(c.value);
        kit::Clump* clump = ReadClump(damaged);
        EXPECT_EQ(clump != nullptr, c.reads) << c.what;
        kit::ClumpDestroy(clump);
    }
}

// A clump whose own size is right but whose insides are bad fails alone: the stream stands after
// it, not failed, and the next clump reads. Among the bad insides is a chunk whose size runs past
// the clump around it (though not past the stream).
TEST_F(KitStreamObjects, AFailedClumpLeavesTheStreamAtTheNextOne)
{
    const std::vector<uint8_t> bytes = test::WriteClump(test::MakeFixtureClump(2, 1));
    // The size in the header leaves out the 12 bytes of the header itself. Used as the size of the
    // frame list, which starts further in, it reaches past the clump's end but stays within the
    // two clumps joined below.
    const uint32_t clumpSize = test::ReadAt(bytes, 4).U32();
    const Damage damages[] = {
        {"a frame that is its own parent", false, kSecondFrameParent, 1},
        {"a frame list past the clump", false, kFrameListStruct - 12 + 4, clumpSize},
        {"a frame list struct past its list", false, kFrameListStruct + 4, 0x1000},
        {"an atomic count past the clump", false, 12 + 12, 5},
    };
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.what);
        std::vector<uint8_t> damaged = bytes;
        test::WriteAt(damaged, damage.offset).U32(damage.value);
        // Puts a sound clump straight after the damaged one. Only the insides of the first were
        // changed, so the second begins at bytes.size().
        damaged.insert(damaged.end(), bytes.begin(), bytes.end());
        ReadStream stream(damaged);
        kit::ChunkHeader header;
        ASSERT_TRUE(stream->FindChunk(kit::CHUNK_CLUMP, &header));
        // Calls the reader directly instead of ReadClump, because the state of the stream after
        // the failure is what matters here.
        EXPECT_EQ(kit::ClumpStreamRead(*stream, header), nullptr);
        EXPECT_FALSE(stream->Failed());
        EXPECT_EQ(stream->Position(), bytes.size());
        ASSERT_TRUE(stream->FindChunk(kit::CHUNK_CLUMP, &header));
        kit::Clump* second = kit::ClumpStreamRead(*stream, header);
        EXPECT_NE(second, nullptr);
        kit::ClumpDestroy(second);
    }
}

TEST_F(KitStreamObjects, ADictionaryWithADamagedTextureIsNotKept)
{
    std::vector<test::FixtureTexture> textures(5);
    // Distinct names, with the damage in the middle: two good textures come before it and two
    // after, and still no partial dictionary may be returned.
    for (size_t i = 0; i < textures.size(); ++i)
        textures[i].name = "tex" + std::to_string(i);
    textures[2].levels = 4;  // more levels than a 4 x 4 raster has
    const std::vector<uint8_t> bytes = test::WriteTexDictionary(textures);
    ReadStream stream(bytes);
    kit::ChunkHeader header;
    ASSERT_TRUE(stream->FindChunk(kit::CHUNK_TEX_DICTIONARY, &header));
    EXPECT_EQ(kit::TexDictionaryStreamRead(*stream, header), nullptr);

    // Every truncation of a one-texture dictionary fails too.
    const std::vector<uint8_t> one = test::WriteTexDictionary({test::FixtureTexture{"t", "", 0x0500, 2, 2, 32, 1, 0}});
    for (size_t length = 0; length < one.size(); ++length) {
        const std::vector<uint8_t> cut(one.begin(), one.begin() + long(length));
        ReadStream part(cut);
        // The dictionary is read only if its chunk was found. A cut may fail at either step; what
        // must not happen is that both succeed.
        EXPECT_FALSE(part->FindChunk(kit::CHUNK_TEX_DICTIONARY, &header) &&
                     kit::TexDictionaryStreamRead(*part, header) != nullptr)
            << "cut at " << length;
    }
}

}  // namespace
