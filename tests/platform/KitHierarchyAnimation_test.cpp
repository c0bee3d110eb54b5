// The kit's hierarchical animations (stream chunk 27): read from the layout the tests' writer
// writes, refused whole when a count or a value cannot be, and played on a hierarchy's bones,
// blended between keys, held outside them and going round the animation's duration.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/kit/Frame.h"
#include "platform/kit/Hierarchy.h"
#include "platform/kit/Kit.h"
#include "platform/kit/Stream.h"
#include "platform/os/Os.h"
#include "support/KitStreamWriter.h"

namespace {

class KitHierarchyAnimation : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(os::StartupWith(os::BackendKind::Null));
        ASSERT_TRUE(kit::EngineInit(0));
    }
    void TearDown() override
    {
        kit::EngineTerm();
        os::Shutdown();
    }

    // Reads the first chunk 27 of the bytes; where the stream stood afterwards goes to `end`.
    static std::unique_ptr<kit::HierarchyAnimation> Read(const std::vector<uint8_t>& bytes, size_t* end = nullptr)
    {
        kit::Stream* stream = kit::Stream::OpenMemoryRead(bytes.data(), bytes.size());
        kit::ChunkHeader header;
        std::unique_ptr<kit::HierarchyAnimation> animation;
        if (stream->FindChunk(kit::CHUNK_HIERARCHY_ANIMATION, &header))
            animation = kit::HierarchyAnimationStreamRead(*stream, header);
        if (end)
            *end = stream->Position();
        kit::Stream::Close(stream);
        return animation;
    }

    // A nod of bone 0: no turn at rest at 0 s, a quarter turn about z and 2 along x at 1 s; bone 1
    // has no keys.
    static test::FixtureHierarchyAnimation Nod()
    {
        test::FixtureHierarchyAnimation nod;
        nod.duration = 1.0f;
        nod.tracks = {{{0.0f, test::TurnAboutZ(0.0f), {0.0f, 0.0f, 0.0f}},
                       {1.0f, test::TurnAboutZ(90.0f), {2.0f, 0.0f, 0.0f}}},
                      {}};
        return nod;
    }
};

TEST_F(KitHierarchyAnimation, TheChunkIsReadTrackByTrack)
{
    test::FixtureHierarchyAnimation written = Nod();
    written.duration = 2.5f;
    written.tracks[1] = {{0.25f, {0.1f, 0.2f, 0.3f, 0.9f}, {4.0f, 5.0f, 6.0f}}};
    std::vector<uint8_t> bytes = test::WriteHierarchyAnimation(written);
    const size_t chunkEnd = bytes.size();
    bytes.insert(bytes.end(), 16, 0xEE);  // what follows the chunk is not read

    size_t end = 0;
    const std::unique_ptr<kit::HierarchyAnimation> read = Read(bytes, &end);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(end, chunkEnd);
    EXPECT_FLOAT_EQ(read->duration, 2.5f);
    ASSERT_EQ(read->tracks.size(), 2u);
    ASSERT_EQ(read->tracks[0].size(), 2u);
    ASSERT_EQ(read->tracks[1].size(), 1u);
    const kit::HierarchyKey& key = read->tracks[1][0];
    EXPECT_FLOAT_EQ(key.time, 0.25f);
    EXPECT_FLOAT_EQ(key.rotation[0], 0.1f);
    EXPECT_FLOAT_EQ(key.rotation[3], 0.9f);
    EXPECT_FLOAT_EQ(key.translation.x, 4.0f);
    EXPECT_FLOAT_EQ(key.translation.z, 6.0f);
    EXPECT_FLOAT_EQ(read->tracks[0][1].translation.x, 2.0f);
}

TEST_F(KitHierarchyAnimation, AnAnimationThatCannotBeIsRefusedWithinItsChunk)
{
    struct Case
    {
        const char* what;
        test::FixtureHierarchyAnimation animation;
        size_t cut;  // bytes cut off the chunk's end (its size still says the whole)
    };
    test::FixtureHierarchyAnimation otherVersion = Nod();
    otherVersion.version = 0x200;
    test::FixtureHierarchyAnimation manyTracks = Nod();
    manyTracks.trackCount = 5000;
    test::FixtureHierarchyAnimation lyingTracks = Nod();
    lyingTracks.trackCount = 3;
    test::FixtureHierarchyAnimation negativeTracks = Nod();
    negativeTracks.trackCount = -1;
    test::FixtureHierarchyAnimation lyingKeys = Nod();
    lyingKeys.keyCount = 1000000;
    test::FixtureHierarchyAnimation negativeKeys = Nod();
    negativeKeys.keyCount = -2;
    test::FixtureHierarchyAnimation noTime = Nod();
    noTime.tracks[0][1].time = NAN;
    test::FixtureHierarchyAnimation farAway = Nod();
    farAway.tracks[0][0].translation[1] = INFINITY;
    test::FixtureHierarchyAnimation backwards = Nod();
    backwards.duration = -1.0f;
    const Case cases[] = {
        {"another version", otherVersion, 0},
        {"more tracks than a hierarchy has bones", manyTracks, 0},
        {"more tracks than the chunk holds", lyingTracks, 0},
        {"a negative track count", negativeTracks, 0},
        {"more keys than the chunk holds", lyingKeys, 0},
        {"a negative key count", negativeKeys, 0},
        {"a key time that is no number", noTime, 0},
        {"a translation that is no number", farAway, 0},
        {"a negative duration", backwards, 0},
        {"a chunk whose last key is cut", Nod(), 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> bytes = test::WriteHierarchyAnimation(c.animation);
        bytes.resize(bytes.size() - c.cut);
        EXPECT_EQ(Read(bytes), nullptr);
    }
}

TEST_F(KitHierarchyAnimation, TheBonesFollowTheirKeysRoundTheDuration)
{
    kit::Frame* root = kit::FrameCreate();
    kit::Frame* first = kit::FrameCreate();
    kit::Frame* second = kit::FrameCreate();
    kit::FrameAddChild(root, first);
    kit::FrameAddChild(first, second);
    kit::FrameGetMatrix(second)->pos = {0.0f, 0.0f, 3.0f};
    kit::Hierarchy hierarchy;
    hierarchy.bones = {kit::HierarchyBone{0, 0, 0, first}, kit::HierarchyBone{1, 1, 0, second}};
    const std::vector<uint8_t> bytes = test::WriteHierarchyAnimation(Nod());
    kit::HierarchySetCurrentAnimation(&hierarchy, std::shared_ptr<const kit::HierarchyAnimation>(Read(bytes)));
    ASSERT_NE(hierarchy.animation, nullptr);

    struct Case
    {
        float add;
        float time;      // where the animation stands then
        float degrees;   // the first bone's turn about z
        float x;         // and its place along x
    };
    const Case cases[] = {
        {0.0f, 0.0f, 0.0f, 0.0f},   {0.5f, 0.5f, 45.0f, 1.0f},  {0.25f, 0.75f, 67.5f, 1.5f},
        {0.5f, 0.25f, 22.5f, 0.5f},  // round past the end
        {-3.0f, 0.25f, 22.5f, 0.5f},  // never back
        {3.0f, 0.25f, 22.5f, 0.5f},   // three whole turns
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.add);
        kit::HierarchyAddAnimationTime(&hierarchy, c.add);
        EXPECT_NEAR(hierarchy.animationTime, c.time, 1e-5f);
        kit::HierarchyUpdateMatrices(&hierarchy);
        const kit::Matrix& m = *kit::FrameGetMatrix(first);
        const float angle = c.degrees * 3.14159265f / 180.0f;
        EXPECT_NEAR(m.right.x, std::cos(angle), 1e-4f);
        EXPECT_NEAR(m.right.y, std::sin(angle), 1e-4f);
        EXPECT_NEAR(m.up.x, -std::sin(angle), 1e-4f);
        EXPECT_NEAR(m.at.z, 1.0f, 1e-4f);
        EXPECT_NEAR(m.pos.x, c.x, 1e-4f);
        // The bone without keys keeps its matrix and follows its parent.
        EXPECT_EQ(kit::FrameGetMatrix(second)->pos.z, 3.0f);
        const kit::Matrix* world = kit::FrameGetWorldMatrix(second);
        EXPECT_NEAR(world->pos.x, c.x, 1e-4f);
        EXPECT_NEAR(world->pos.z, 3.0f, 1e-4f);
    }

    // Outside its keys a track holds the nearest one; with no duration the time stays at 0.
    test::FixtureHierarchyAnimation late = Nod();
    late.duration = 0.0f;
    for (test::FixtureHierarchyKey& key : late.tracks[0])
        key.time += 2.0f;
    const std::vector<uint8_t> lateBytes = test::WriteHierarchyAnimation(late);
    kit::HierarchySetCurrentAnimation(&hierarchy, std::shared_ptr<const kit::HierarchyAnimation>(Read(lateBytes)));
    kit::HierarchyAddAnimationTime(&hierarchy, 2.5f);
    EXPECT_EQ(hierarchy.animationTime, 0.0f);
    kit::HierarchyUpdateMatrices(&hierarchy);
    EXPECT_NEAR(kit::FrameGetMatrix(first)->pos.x, 0.0f, 1e-6f);
    EXPECT_NEAR(kit::FrameGetMatrix(first)->right.x, 1.0f, 1e-6f);

    kit::FrameDestroyHierarchy(root);
}

}  // namespace
