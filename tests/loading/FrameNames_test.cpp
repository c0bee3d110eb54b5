/*
 * Checks that frame names survive reading, writing and cloning, and what an unnamed frame answers.
 * Clumps are built as bytes in memory, read through a stream, and their frames looked up by
 * position in the frame list. The fixture attaches the engine plug-ins that give a frame its name
 * field; the last test starts the kit alone and gets null where the others get a string.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "loading/FrameNames.h"
#include "loading/ModelFileTest.h"
#include "platform/kit/Clump.h"
#include "platform/kit/Frame.h"
#include "platform/kit/Stream.h"

namespace {

using FrameNames = test::ModelFileTest;

// Gives null if the stream holds no clump chunk. The caller owns the clump and must destroy it, or
// the fixture's object count fails.
kit::Clump* ReadClump(const std::vector<uint8_t>& bytes)
{
    test::ReadStream stream(bytes);
    kit::ChunkHeader header;
    return stream->FindChunk(kit::CHUNK_CLUMP, &header) ? kit::ClumpStreamRead(*stream, header) : nullptr;
}

std::string NameOf(kit::Clump* clump, int frame)
{
    kit::FrameList list;
    kit::FrameListMake(list, kit::ClumpGetFrame(clump));
    return CFrameNames::GetName(list.frames[size_t(frame)]);
}

}  // namespace

TEST_F(FrameNames, ModelFilesNameTheFramesAndTheKitWritesTheNamesBack)
{
    kit::Clump* clump = ReadClump(test::WriteClump(test::NamedClump(3, 2)));
    ASSERT_NE(clump, nullptr);
    EXPECT_EQ(NameOf(clump, 0), "frame0");
    EXPECT_EQ(NameOf(clump, 2), "frame2");

    const std::vector<uint8_t> written = test::Written([&](kit::Stream& s) { return kit::ClumpStreamWrite(clump, s); });
    kit::ClumpDestroy(clump);
    kit::Clump* again = ReadClump(written);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(NameOf(again, 1), "frame1");
    kit::ClumpDestroy(again);
}

TEST_F(FrameNames, ANameLongerThanTheFieldIsCutAndTheFramesAfterItStillRead)
{
    // The name has 30 characters. The reader must step over the part it drops, or frame 2 would be
    // read from the wrong place.
    test::FixtureClump fixture = test::NamedClump(3, 1);
    fixture.frames[1].name = "a_frame_name_of_thirty_chars!!";
    kit::Clump* clump = ReadClump(test::WriteClump(fixture));
    ASSERT_NE(clump, nullptr);
    EXPECT_EQ(NameOf(clump, 1), std::string("a_frame_name_of_thirty_chars!!").substr(0, CFrameNames::kMaxNameLength));
    EXPECT_EQ(NameOf(clump, 2), "frame2");
    kit::ClumpDestroy(clump);
}

TEST_F(FrameNames, ClonedFramesKeepTheirNamesAndNewFramesHaveNone)
{
    kit::Frame* frame = kit::FrameCreate();
    EXPECT_STREQ(CFrameNames::GetName(frame), "");
    std::strcpy(CFrameNames::GetName(frame), "Shead");
    kit::Frame* copy = kit::FrameCloneHierarchy(frame);
    EXPECT_STREQ(CFrameNames::GetName(copy), "Shead");
    kit::FrameDestroy(copy);
    kit::FrameDestroy(frame);
}

TEST(FrameNamesWithoutPlugin, FramesHaveNoName)
{
    ASSERT_TRUE(kit::EngineInit(0));
    kit::Frame* frame = kit::FrameCreate();
    EXPECT_EQ(CFrameNames::GetName(frame), nullptr);
    kit::FrameDestroy(frame);
    kit::EngineTerm();
}
