/*
 * Checks how plug-ins attach data to kit objects: registration, the construct, copy and destroy
 * callbacks, stream callbacks, and the kit's own skin, hierarchy and material effect plug-ins.
 * Registration returns an offset, and PluginData uses that offset to reach an object's block, so
 * plug-ins must be registered before objects of their type exist. The callbacks report through
 * file-level counters, which have to be reset before use. Most tests run on the shared fixture,
 * while one starts and stops the engine itself to check when attaching is allowed.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "platform/kit/Clump.h"
#include "platform/kit/Hierarchy.h"
#include "platform/kit/ImagePath.h"
#include "platform/kit/MaterialEffects.h"
#include "platform/kit/Skin.h"
#include "platform/kit/Texture.h"
#include "platform/kit/World.h"
#include "platform/os/Os.h"
#include "support/ByteFields.h"
#include "support/EnvironmentScope.h"
#include "support/KitFixture.h"
#include "support/KitStreamWriter.h"

namespace {

using test::ReadStream;

// A plug-in that counts its callbacks and keeps a serial number and a pointer to the object.
struct Counters
{
    int constructed = 0;
    int destroyed = 0;
    int copied = 0;
};
// Global because the callbacks have no argument for the test's own state; SetUp clears it for each
// test on the fixture.
Counters gCounters;

// The owner is the object's address at construction, which lets later callbacks notice a block
// paired with the wrong object.
struct Tag
{
    int serial;
    const void* owner;
};

// Serials count up from 1 in order of construction, across all object types that use this
// callback.
void ConstructTag(void* object, void* data, int32_t size)
{
    EXPECT_EQ(size, int32_t(sizeof(Tag)));
    *static_cast<Tag*>(data) = Tag{++gCounters.constructed, object};
}

// Fails if the block was copied byte for byte from another object, because the owner would then be
// the source.
void DestroyTag(void* object, void* data, int32_t)
{
    EXPECT_EQ(static_cast<Tag*>(data)->owner, object);
    ++gCounters.destroyed;
}

// Adds 1000 to the serial so that a copied tag can be told from a constructed one. The owner must
// become the destination, or DestroyTag would fail when the copy goes.
void CopyTag(void* destination, void* destinationData, const void* source, const void* sourceData, int32_t)
{
    EXPECT_EQ(static_cast<const Tag*>(sourceData)->owner, source);
    static_cast<Tag*>(destinationData)->serial = static_cast<const Tag*>(sourceData)->serial + 1000;
    static_cast<Tag*>(destinationData)->owner = destination;
    ++gCounters.copied;
}

class KitPlugins : public test::KitTest
{
protected:
    void SetUp() override
    {
        // The base fixture comes up first; the counters are then cleared because they outlive each
        // test.
        test::KitTest::SetUp();
        gCounters = Counters{};
    }
};

// Builds a clump with two frames and an atomic, clones it, and counts callbacks through both
// lifetimes. All registrations come first, since existing objects would make them fail.
TEST_F(KitPlugins, DataIsConstructedCopiedOnCloneAndDestroyed)
{
    // The same id is used on three object types, which works because ids are kept per type. Each
    // call returns the offset for its own type.
    const int32_t frameTag =
        kit::RegisterPlugin(kit::ObjectType::Frame, sizeof(Tag), 0x100, ConstructTag, DestroyTag, CopyTag);
    const int32_t atomicTag =
        kit::RegisterPlugin(kit::ObjectType::Atomic, sizeof(Tag), 0x100, ConstructTag, DestroyTag, CopyTag);
    const int32_t clumpTag =
        kit::RegisterPlugin(kit::ObjectType::Clump, sizeof(Tag), 0x100, ConstructTag, DestroyTag, CopyTag);
    // A second plug-in on frames sits at its own offset.
    const int32_t frameWord = kit::RegisterPlugin(kit::ObjectType::Frame, 4, 0x101, nullptr, nullptr, nullptr);
    // Offsets are negative on failure and are used below to reach data, so the test stops here
    // instead of going on.
    ASSERT_GE(frameTag, 0);
    ASSERT_GE(atomicTag, 0);
    ASSERT_GE(clumpTag, 0);
    // The word must start after the whole tag, or writing 77 to it would damage the child's tag.
    ASSERT_GE(frameWord, frameTag + int32_t(sizeof(Tag)));

    kit::Clump* clump = kit::ClumpCreate();
    kit::Frame* root = kit::FrameCreate();
    kit::Frame* child = kit::FrameCreate();
    kit::FrameAddChild(root, child);
    kit::ClumpSetFrame(clump, root);
    kit::Atomic* atomic = kit::AtomicCreate();
    kit::AtomicSetFrame(atomic, child);
    kit::ClumpAddAtomic(clump, atomic);
    // One clump, two frames and one atomic. The word has no constructor and adds nothing.
    EXPECT_EQ(gCounters.constructed, 4);
    const Tag childTag = *static_cast<Tag*>(kit::PluginData(child, frameTag));
    EXPECT_EQ(childTag.owner, child);
    *static_cast<uint32_t*>(kit::PluginData(child, frameWord)) = 77;

    kit::Clump* copy = kit::ClumpClone(clump);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(gCounters.copied, 4);  // clump, two frames, atomic
    kit::Frame* copiedChild = kit::ClumpGetFrame(copy)->child;
    ASSERT_NE(copiedChild, nullptr);
    // The objects were made in the order clump, root, child, atomic, so the child has serial 3 and
    // its copy 1003.
    EXPECT_EQ(static_cast<Tag*>(kit::PluginData(copiedChild, frameTag))->serial, childTag.serial + 1000);
    EXPECT_EQ(static_cast<Tag*>(kit::PluginData(copiedChild, frameTag))->owner, copiedChild);
    EXPECT_EQ(*static_cast<uint32_t*>(kit::PluginData(copiedChild, frameWord)), 0u);  // no copier: fresh
    // The cloned atomic hangs on the matching frame of the new tree, not on the original child.
    EXPECT_EQ(kit::AtomicGetFrame(copy->atomics[0]), copiedChild);
    EXPECT_EQ(kit::AtomicGetGeometry(copy->atomics[0]), kit::AtomicGetGeometry(atomic));

    kit::ClumpDestroy(clump);
    // Destroying a clump takes its frames and atomics along, 4 tags each time. The copy's tags are
    // separate and bring the total to 8.
    EXPECT_EQ(gCounters.destroyed, 4);
    kit::ClumpDestroy(copy);
    EXPECT_EQ(gCounters.destroyed, 8);
}

// Each refusal returns -1, the value a caller has to test before using the result as an offset.
TEST_F(KitPlugins, RegistrationIsRefusedWhereObjectsCouldNotCarryIt)
{
    // Rasters do not accept plug-ins, even with a valid size.
    EXPECT_EQ(kit::RegisterPlugin(kit::ObjectType::Raster, 4, 0x200, nullptr, nullptr, nullptr), -1);
    EXPECT_EQ(kit::RegisterPlugin(kit::ObjectType::Frame, -4, 0x200, nullptr, nullptr, nullptr), -1);
    const int32_t offset =
        kit::RegisterPlugin(kit::ObjectType::Frame, sizeof(Tag), 0x200, ConstructTag, nullptr, nullptr);
    ASSERT_GE(offset, 0);
    // The same registration again keeps its place; the same id with other callbacks is refused.
    EXPECT_EQ(kit::RegisterPlugin(kit::ObjectType::Frame, sizeof(Tag), 0x200, ConstructTag, nullptr, nullptr), offset);
    // A different size under a known id is refused as well; existing offsets could not hold it.
    EXPECT_EQ(kit::RegisterPlugin(kit::ObjectType::Frame, 4, 0x200, ConstructTag, nullptr, nullptr), -1);
    // Stream callbacks can only be added to an id that is already registered for that type.
    EXPECT_EQ(kit::RegisterPluginStream(kit::ObjectType::Frame, 0x999, nullptr, nullptr, nullptr), -1);

    // Objects that exist have no room for a new plug-in.
    kit::Frame* frame = kit::FrameCreate();
    EXPECT_EQ(kit::RegisterPlugin(kit::ObjectType::Frame, 4, 0x201, nullptr, nullptr, nullptr), -1);
    // The live frame blocks frames alone. No atomic exists, so atomics still accept a new plug-in.
    EXPECT_GE(kit::RegisterPlugin(kit::ObjectType::Atomic, 4, 0x201, nullptr, nullptr, nullptr), 0);
    kit::FrameDestroy(frame);
}

// Uses no fixture because it has to act between the engine's start-up steps. Plug-ins attach after
// EngineInit and before EngineOpen, and EngineTerm forgets them.
TEST(KitPluginRegistry, AttachingRefusesOnceTheEngineStartedAndIsForgottenAtTermination)
{
    // Set before any platform call and held by this object until the test ends.
    test::EnvironmentScope device("KRV3_KIT_DEVICE", "null");
    ASSERT_TRUE(os::StartupWith(os::BackendKind::Null));
    os::Window* window = os::CreateWindow("plugins", 64, 48);
    ASSERT_TRUE(kit::EngineInit(0x100000));
    EXPECT_TRUE(kit::AttachWorldPlugin());
    EXPECT_TRUE(kit::AttachSkinPlugin());
    EXPECT_TRUE(kit::AttachHierarchyPlugin());
    EXPECT_TRUE(kit::AttachMaterialEffectsPlugin());
    ASSERT_TRUE(kit::EngineOpen(window));
    ASSERT_TRUE(kit::EngineStart());

    // Refused even though this plug-in is already attached: after the start the answer does not
    // depend on the plug-in.
    EXPECT_FALSE(kit::AttachWorldPlugin());
    EXPECT_EQ(kit::RegisterPlugin(kit::ObjectType::Frame, 24, 0x300, nullptr, nullptr, nullptr), -1);
    // The hierarchy id is known here, so it is the running engine that causes the refusal.
    EXPECT_EQ(kit::RegisterPluginStream(kit::ObjectType::Frame, kit::kHierarchyPluginId, nullptr, nullptr, nullptr),
              -1);
    kit::Frame* frame = kit::FrameCreate();
    EXPECT_TRUE(kit::FrameSetBoneId(frame, 4));  // what was attached before the start works
    EXPECT_EQ(kit::FrameGetBoneId(frame), 4);
    kit::FrameDestroy(frame);
    // These three calls move settings away from their defaults, so that the checks after
    // termination can tell a reset from a value nobody touched.
    kit::SetTextureMipmapping(false);
    kit::SetTextureAutoMipmapping(false);
    kit::ImageSetPath("models\\images");

    // Shutdown mirrors start-up: Start, Open and Init are undone in reverse order.
    kit::EngineStop();
    kit::EngineClose();
    kit::EngineTerm();
    // The kit is as before it was initialised: no plug-ins, no image path, the texture settings at
    // their defaults.
    EXPECT_STREQ(kit::ImageGetPath(), "");
    EXPECT_TRUE(kit::TextureMipmapping());
    EXPECT_TRUE(kit::TextureAutoMipmapping());
    EXPECT_EQ(kit::PluginOffset(kit::ObjectType::Frame, kit::kHierarchyPluginId), -1);
    // Frames can still be made after termination, but with no plug-ins they carry no extension
    // block, and setting a bone id reports failure instead of writing.
    frame = kit::FrameCreate();
    EXPECT_FALSE(kit::FrameSetBoneId(frame, 4));
    EXPECT_EQ(frame->extension, nullptr);
    kit::FrameDestroy(frame);
    // The engine was opened on this window, so the window goes after the engine and before the
    // platform layer.
    os::DestroyWindow(window);
    os::Shutdown();
}

// ---- stream callbacks -------------------------------------------------------------------------

int gReadCalls = 0;

// Accepts a chunk of exactly 4 bytes. On another length it returns false without reading, which
// makes the whole clump read fail. The call is counted before the check, so refused chunks count
// too.
bool ReadWord(kit::Stream& stream, int32_t length, void*, void* data, int32_t)
{
    ++gReadCalls;
    return length == 4 && stream.ReadU32(*static_cast<uint32_t*>(data));
}

bool WriteWord(kit::Stream& stream, int32_t, const void*, const void* data, int32_t)
{
    return stream.WriteU32(*static_cast<const uint32_t*>(data));
}

// A word of zero reports size 0 and other values 4, the length ReadWord insists on.
int32_t WordSize(const void*, const void* data, int32_t)
{
    return *static_cast<const uint32_t*>(data) ? 4 : 0;
}

// Three reads: a clump written with our word, a clump with a chunk of unknown id, and the same
// bytes with that id changed to ours but the length left wrong.
TEST_F(KitPlugins, StreamCallbacksCarryDataAndUnknownChunksAreSkipped)
{
    const int32_t offset = kit::RegisterPlugin(kit::ObjectType::Clump, 4, 0x400, nullptr, nullptr, nullptr);
    // Attaches to the registration above, so the order of the two calls matters.
    ASSERT_GE(kit::RegisterPluginStream(kit::ObjectType::Clump, 0x400, ReadWord, WriteWord, WordSize), 0);
    gReadCalls = 0;

    kit::Clump* clump = kit::ClumpCreate();
    kit::ClumpSetFrame(clump, kit::FrameCreate());
    *static_cast<uint32_t*>(kit::PluginData(clump, offset)) = 0xBEEF;
    // The bytes are a copy in memory, so the clump can be destroyed before they are read back.
    const std::vector<uint8_t> bytes = test::Written([&](kit::Stream& s) { return kit::ClumpStreamWrite(clump, s); });
    kit::ClumpDestroy(clump);
    {
        ReadStream stream(bytes);
        kit::ChunkHeader header;
        ASSERT_TRUE(stream->FindChunk(kit::CHUNK_CLUMP, &header));
        kit::Clump* read = kit::ClumpStreamRead(*stream, header);
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(*static_cast<uint32_t*>(kit::PluginData(read, offset)), 0xBEEFu);
        EXPECT_EQ(gReadCalls, 1);
        kit::ClumpDestroy(read);
    }

    // A fixture clump whose extension holds a chunk nobody registered, then ours with a wrong size.
    test::FixtureClump fixture = test::MakeFixtureClump(1, 1);
    std::vector<uint8_t> unknown = test::WriteClump(fixture);
    test::ChunkBytes extra;
    // A header of 12 bytes and a body of 6, so 18 bytes are added in all.
    extra.Header(0x9999, 6);
    extra.Zeros(6);
    // The fixture ends with an empty extension, just its 12-byte header. Its position must be
    // taken before the insert, which moves the end by 18.
    const size_t extensionAt = unknown.size() - 12;
    unknown.insert(unknown.end(), extra.Data().begin(), extra.Data().end());
    // Adds to a chunk's length field, which lies 4 bytes into its header, after the id.
    auto grow = [&](size_t at, uint32_t by) {
        test::WriteAt(unknown, at + 4).U32(test::ReadAt(unknown, at + 4).U32() + by);
    };
    // The new bytes lie inside the extension, which lies inside the clump at offset 0. Both
    // lengths must grow by 18, or the added chunk would fall outside its parents.
    grow(0, uint32_t(extra.Data().size()));
    grow(extensionAt, uint32_t(extra.Data().size()));
    {
        ReadStream stream(unknown);
        kit::ChunkHeader header;
        ASSERT_TRUE(stream->FindChunk(kit::CHUNK_CLUMP, &header));
        kit::Clump* read = kit::ClumpStreamRead(*stream, header);
        // The unknown id is stepped over by its length and does not fail the read.
        EXPECT_NE(read, nullptr);
        kit::ClumpDestroy(read);
    }
    // The added chunk is the last 18 bytes, so its id starts 18 from the end, lowest byte first:
    // 00 04 00 gives 0x400.
    unknown[unknown.size() - 18] = 0x00;  // the unknown chunk's id becomes 0x400, of 6 bytes
    unknown[unknown.size() - 17] = 0x04;
    unknown[unknown.size() - 16] = 0x00;
    {
        ReadStream stream(unknown);
        kit::ChunkHeader header;
        ASSERT_TRUE(stream->FindChunk(kit::CHUNK_CLUMP, &header));
        // ReadWord is handed length 6 and returns false. The result is null, so there is nothing
        // to destroy.
        EXPECT_EQ(kit::ClumpStreamRead(*stream, header), nullptr);  // the plug-in refused it
    }
}

// ---- the kit's own plug-ins -------------------------------------------------------------------

TEST_F(KitPlugins, SkinAndHierarchyDataRoundTripAndFollowClones)
{
    // Attached before the first geometry or frame is made, since live objects would block it.
    ASSERT_TRUE(kit::AttachSkinPlugin());
    ASSERT_TRUE(kit::AttachHierarchyPlugin());
    kit::Geometry* geometry = kit::GeometryCreate(2, 0, kit::GEOMETRY_POSITIONS);
    kit::SkinData skin;
    skin.boneCount = 2;
    skin.mostWeightsPerVertex = 2;
    skin.usedBones = {0, 1};
    // Four slots per vertex, for two vertices. The first is shared by bones 0 and 1 at 0.5 each,
    // the second follows bone 1 alone, and unused slots are 0. Two is therefore the most weights
    // on one vertex.
    skin.boneIndices = {0, 1, 0, 0, 1, 0, 0, 0};
    skin.weights = {0.5f, 0.5f, 0, 0, 1, 0, 0, 0};
    skin.inverseBindMatrices.resize(2);
    skin.inverseBindMatrices[1][12] = -2.0f;
    EXPECT_TRUE(kit::GeometrySetSkin(geometry, skin));
    kit::SkinData wrong = skin;
    // With two bones the valid indices are 0 and 1. This slot has weight 0 and is refused all the
    // same, so unused slots must hold valid indices too. The skin set before stays in place, as
    // the round trip shows.
    wrong.boneIndices[3] = 2;  // no such bone
    EXPECT_FALSE(kit::GeometrySetSkin(geometry, wrong));

    const std::vector<uint8_t> bytes =
        test::Written([&](kit::Stream& s) { return kit::GeometryStreamWrite(geometry, s); });
    kit::GeometryDestroy(geometry);
    ReadStream stream(bytes);
    kit::ChunkHeader header;
    ASSERT_TRUE(stream->ReadChunkHeader(header));
    kit::Geometry* read = kit::GeometryStreamRead(*stream, header);
    ASSERT_NE(read, nullptr);
    // Points into the geometry's own data and must not be used once the geometry is destroyed.
    const kit::SkinData* readSkin = kit::GeometryGetSkin(read);
    ASSERT_NE(readSkin, nullptr);
    EXPECT_EQ(readSkin->usedBones, skin.usedBones);
    EXPECT_EQ(readSkin->boneIndices, skin.boneIndices);
    EXPECT_EQ(readSkin->weights, skin.weights);
    EXPECT_EQ(readSkin->inverseBindMatrices[1][12], -2.0f);
    kit::GeometryDestroy(read);

    kit::Frame* root = kit::FrameCreate();
    kit::Frame* bone = kit::FrameCreate();
    kit::FrameAddChild(root, bone);
    kit::FrameSetBoneId(bone, 7);
    kit::Hierarchy hierarchy;
    // The bone names its frame by id 7 and starts with no frame; HierarchyAttachFrames fills the
    // pointer in.
    hierarchy.bones = {kit::HierarchyBone{7, 0, 0, nullptr}};
    ASSERT_TRUE(kit::FrameSetHierarchy(root, hierarchy));
    kit::Frame* copy = kit::FrameCloneHierarchy(root);
    EXPECT_EQ(kit::FrameGetBoneId(copy->child), 7);
    kit::Hierarchy* copied = kit::FrameGetHierarchy(copy);
    ASSERT_NE(copied, nullptr);
    // The clone has its own hierarchy, so attaching frames to it leaves the root's bones alone.
    EXPECT_NE(copied, kit::FrameGetHierarchy(root));
    // Returns how many bones found a frame by id. The search starts at the copy, so the bone gets
    // the copied child and not the original.
    EXPECT_EQ(kit::HierarchyAttachFrames(copied, copy), 1);
    EXPECT_EQ(copied->bones[0].frame, copy->child);
    kit::FrameDestroyHierarchy(copy);
    kit::FrameDestroyHierarchy(root);
}

TEST_F(KitPlugins, MaterialEffectsHoldTheirTextureAndSwitchPerAtomic)
{
    // Made before the plug-in is attached, so the switch reports failure. It has to be destroyed
    // before the attach, because a live atomic would block registration.
    kit::Atomic* before = kit::AtomicCreate();
    EXPECT_FALSE(kit::AtomicEnableMaterialEffects(before, true));  // not attached
    kit::AtomicDestroy(before);
    ASSERT_TRUE(kit::AttachMaterialEffectsPlugin());

    kit::Texture* texture = kit::TextureCreate(nullptr);
    kit::Material* material = kit::MaterialCreate();
    ASSERT_TRUE(kit::MaterialSetEnvironmentMap(material, texture, nullptr, true, 0.5f));
    // One reference for the creator and one for the effect.
    EXPECT_EQ(texture->refCount, 2);
    kit::MaterialClearEffect(material);
    EXPECT_EQ(texture->refCount, 1);
    // Clearing leaves an effect record of type none, so the getter still returns something to
    // read.
    EXPECT_EQ(kit::MaterialGetEffect(material)->type, kit::MATERIAL_EFFECT_NONE);
    // Set a second time so that destroying the material, and not a clear, is what releases the
    // texture.
    kit::MaterialSetEnvironmentMap(material, texture, nullptr, true, 0.5f);
    kit::MaterialDestroy(material);
    EXPECT_EQ(texture->refCount, 1);
    kit::TextureDestroy(texture);

    kit::Atomic* atomic = kit::AtomicCreate();
    EXPECT_TRUE(kit::AtomicEnableMaterialEffects(atomic, true));
    kit::Atomic* clone = kit::AtomicClone(atomic);
    EXPECT_TRUE(kit::AtomicMaterialEffectsEnabled(clone));
    // The clone copied the switch when it was made, so turning the original off does not reach it.
    kit::AtomicEnableMaterialEffects(atomic, false);
    EXPECT_TRUE(kit::AtomicMaterialEffectsEnabled(clone));
    kit::AtomicDestroy(clone);
    kit::AtomicDestroy(atomic);
}

}  // namespace
