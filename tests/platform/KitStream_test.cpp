#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/kit/Clump.h"
#include "platform/kit/Stream.h"
#include "platform/kit/Texture.h"
#include "support/KitFixture.h"
#include "support/KitStreamWriter.h"
#include "support/TempFolder.h"

namespace {

using test::ReadStream;

TEST(KitStreamStamp, VersionsPackAndUnpack)
{
    struct Case
    {
        uint32_t version;
        uint32_t build;
        uint32_t stamp;
    };
    const Case cases[] = {
        {0x33002, 0xFFFF, 0x0C02FFFF},
        {0x31000, 0x0000, 0x04000000},
        {0x30400, 0x1234, 0x01001234},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(kit::EncodeLibraryStamp(c.version, c.build), c.stamp) << std::hex << c.version;
        uint32_t version = 0, build = 0;
        kit::DecodeLibraryStamp(c.stamp, version, build);
        EXPECT_EQ(version, c.version);
        EXPECT_EQ(build, c.build);
    }
    // An old-style stamp is the version shifted down by 8 bits.
    uint32_t version = 0, build = 1;
    kit::DecodeLibraryStamp(0x310, version, build);
    EXPECT_EQ(version, 0x31000u);
    EXPECT_EQ(build, 0u);
    EXPECT_TRUE(kit::StreamVersionSupported(0x31000));
    EXPECT_TRUE(kit::StreamVersionSupported(0x33002));
    EXPECT_FALSE(kit::StreamVersionSupported(0x30FFF));
    EXPECT_FALSE(kit::StreamVersionSupported(0x33003));
}

TEST(KitStreamMemory, ReadsLittleEndianAndFailsAtTheEndWithoutReading)
{
    const std::vector<uint8_t> bytes = {0x78, 0x56, 0x34, 0x12, 0x00, 0x00, 0x80, 0x3F, 0xAA};
    ReadStream stream(bytes);
    uint32_t word = 0;
    float value = 0.0f;
    ASSERT_TRUE(stream->ReadU32(word));
    EXPECT_EQ(word, 0x12345678u);
    ASSERT_TRUE(stream->ReadF32(value));
    EXPECT_EQ(value, 1.0f);
    EXPECT_EQ(stream->Remaining(), 1u);

    word = 7;
    EXPECT_FALSE(stream->ReadU32(word));  // only one byte left
    EXPECT_EQ(word, 7u);
    EXPECT_TRUE(stream->Failed());
    uint8_t byte = 0;
    EXPECT_FALSE(stream->ReadU8(byte));  // a failed stream stays failed
    EXPECT_EQ(stream->Position(), 8u);
}

TEST(KitStreamMemory, SkipAndLimitsBoundEveryRead)
{
    const std::vector<uint8_t> bytes(16, 0x11);
    {
        ReadStream stream(bytes);
        EXPECT_TRUE(stream->Skip(4));
        ASSERT_TRUE(stream->PushLimit(4));
        uint16_t half = 0;
        EXPECT_TRUE(stream->ReadU16(half));
        EXPECT_EQ(stream->Remaining(), 2u);
        EXPECT_FALSE(stream->PushLimit(3));  // a limit cannot reach past the one around it
        EXPECT_TRUE(stream->Failed());
    }
    {
        ReadStream stream(bytes);
        ASSERT_TRUE(stream->PushLimit(6));
        uint8_t byte = 0;
        EXPECT_TRUE(stream->ReadU8(byte));
        EXPECT_TRUE(stream->PopLimit(true));  // skips the rest of the limited part
        EXPECT_EQ(stream->Position(), 6u);
        EXPECT_FALSE(stream->Skip(11));
    }
}

// A failure stays with the stream through the inner limits and is left behind with the
// outermost one: the stream then stands at that limit's end and reads on.
TEST(KitStreamMemory, AFailureInsideLimitsEndsWithTheOutermostOne)
{
    const std::vector<uint8_t> bytes = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    ReadStream stream(bytes);
    ASSERT_TRUE(stream->PushLimit(8));
    ASSERT_TRUE(stream->PushLimit(4));
    uint32_t word = 0;
    uint8_t byte = 0;
    EXPECT_TRUE(stream->ReadU32(word));
    EXPECT_FALSE(stream->ReadU8(byte));  // past the inner limit
    EXPECT_FALSE(stream->PopLimit(true));
    EXPECT_TRUE(stream->Failed()) << "still inside the outer limit";
    EXPECT_FALSE(stream->ReadU8(byte));
    EXPECT_FALSE(stream->PopLimit(true));
    EXPECT_FALSE(stream->Failed());
    EXPECT_EQ(stream->Position(), 8u);
    ASSERT_TRUE(stream->ReadU32(word));
    EXPECT_EQ(word, 0x0C0B0A09u);

    // Without a limit around it, a failure stays.
    EXPECT_FALSE(stream->ReadU8(byte));
    EXPECT_FALSE(stream->PopLimit(true));
    EXPECT_TRUE(stream->Failed());
}

// Arrays of words come in whole: little-endian, into storage of any alignment, or not at all
// when the array runs past the limit (a count too large to multiply by four included).
TEST(KitStreamMemory, WordArraysReadWholeOrNotAtAll)
{
    const std::vector<uint8_t> bytes = {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0xBF, 0x78, 0x56, 0x34, 0x12, 0xEE};
    {
        ReadStream stream(bytes);
        uint8_t storage[13] = {};
        ASSERT_TRUE(stream->ReadWords(storage + 1, 3));
        uint32_t words[3];
        std::memcpy(words, storage + 1, sizeof words);
        EXPECT_EQ(words[0], 1u);
        EXPECT_EQ(words[1], 0xBF800000u);  // -1.0f
        EXPECT_EQ(words[2], 0x12345678u);
        EXPECT_EQ(stream->Remaining(), 1u);
        EXPECT_TRUE(stream->ReadWords(words, 0));
    }
    for (size_t count : {size_t(4), size_t(1) << 62, SIZE_MAX}) {
        ReadStream stream(bytes);
        uint32_t words[4] = {7, 7, 7, 7};
        EXPECT_FALSE(stream->ReadWords(words, count)) << count;
        EXPECT_TRUE(stream->Failed());
        EXPECT_EQ(stream->Position(), 0u) << "nothing of the array is taken";
        EXPECT_EQ(words[0], 7u);
    }
    {
        ReadStream stream(bytes);
        ASSERT_TRUE(stream->PushLimit(7));
        uint32_t words[2] = {};
        EXPECT_FALSE(stream->ReadWords(words, 2)) << "the limit ends inside the second word";
    }
}

// Limits nest as deep as any stored object needs, and a stream that would go deeper fails
// rather than keep more.
TEST(KitStreamMemory, LimitsNestUpToTheirDepth)
{
    const std::vector<uint8_t> bytes(64, 0);
    ReadStream stream(bytes);
    for (int depth = 0; depth < kit::Stream::kMaxLimits; ++depth)
        ASSERT_TRUE(stream->PushLimit(64 - size_t(depth))) << depth;
    EXPECT_FALSE(stream->PushLimit(1));
    EXPECT_TRUE(stream->Failed());
    for (int depth = 0; depth < kit::Stream::kMaxLimits - 1; ++depth)
        EXPECT_FALSE(stream->PopLimit(true));
    EXPECT_FALSE(stream->PopLimit(true)) << "the outermost limit ends the failure";
    EXPECT_FALSE(stream->Failed());
    EXPECT_EQ(stream->Position(), 64u);
}

TEST(KitStreamChunks, FindChunkSkipsWholeChunksAndStopsAtTheEnd)
{
    test::ChunkBytes bytes;
    bytes.Header(7, 3);
    bytes.Zeros(3);
    bytes.Header(16, 4);
    bytes.U32(42);
    {
        ReadStream stream(bytes.Data());
        kit::ChunkHeader header;
        ASSERT_TRUE(stream->FindChunk(16, &header));
        EXPECT_EQ(header.size, 4u);
        EXPECT_EQ(header.version, test::kFixtureVersion);
        EXPECT_EQ(header.build, 0xFFFFu);
        uint32_t value = 0;
        ASSERT_TRUE(stream->ReadU32(value));
        EXPECT_EQ(value, 42u);
        EXPECT_FALSE(stream->FindChunk(16));
    }
    {
        ReadStream stream(bytes.Data());
        EXPECT_FALSE(stream->FindChunk(22));  // not there: fails at the end of the stream
    }
    {
        // A chunk that claims more bytes than the stream holds is a failure, not a read past it.
        test::ChunkBytes lying;
        lying.Header(16, 100);
        lying.Zeros(8);
        ReadStream stream(lying.Data());
        EXPECT_FALSE(stream->FindChunk(16));
        EXPECT_TRUE(stream->Failed());
    }
}

TEST(KitStreamChunks, BeginAndEndFillInPayloadSizes)
{
    const std::vector<uint8_t> bytes = test::Written([](kit::Stream& stream) {
        const size_t outer = stream.BeginChunk(16);
        const size_t inner = stream.BeginChunk(1);
        stream.WriteU32(5);
        stream.EndChunk(inner);
        kit::WriteStringChunk(stream, "abcd");
        return stream.EndChunk(outer);
    });
    ASSERT_EQ(bytes.size(), size_t(12 + 16 + 12 + 8));
    ReadStream stream(bytes);
    kit::ChunkHeader header;
    ASSERT_TRUE(stream->ReadChunkHeader(header));
    EXPECT_EQ(header.type, 16u);
    EXPECT_EQ(header.size, 36u);
    ASSERT_TRUE(stream->ReadChunkHeader(header));
    EXPECT_EQ(header.size, 4u);
    ASSERT_TRUE(stream->Skip(4));
    char text[3];
    ASSERT_TRUE(kit::ReadStringChunk(*stream, text, sizeof text));
    EXPECT_STREQ(text, "ab");  // cut to the room given, still terminated
}

TEST(KitStreamFile, WrittenFileReadsBack)
{
    test::TempFolder folder;
    const std::string file = folder.Path("stream.bin");
    const char* path = file.c_str();

    kit::Stream* writer = kit::Stream::OpenFile(path, kit::StreamAccess::Write);
    ASSERT_NE(writer, nullptr);
    const size_t chunk = writer->BeginChunk(22);
    writer->WriteU32(0xCAFEF00D);
    EXPECT_TRUE(writer->EndChunk(chunk));
    EXPECT_EQ(writer->Position(), 16u);
    kit::Stream::Close(writer);

    kit::Stream* reader = kit::Stream::OpenFile(path, kit::StreamAccess::Read);
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->Size(), 16u);
    kit::ChunkHeader header;
    uint32_t value = 0;
    EXPECT_TRUE(reader->FindChunk(22, &header));
    EXPECT_EQ(header.size, 4u);
    EXPECT_TRUE(reader->ReadU32(value));
    EXPECT_EQ(value, 0xCAFEF00Du);
    uint8_t byte = 0;
    EXPECT_FALSE(reader->ReadU8(byte));
    kit::Stream::Close(reader);

    EXPECT_EQ(kit::Stream::OpenFile("/nonexistent/folder/file.txd", kit::StreamAccess::Read), nullptr);
}

// A flush hands the writes the file still buffers to the system (another reader sees them at
// once); memory has nothing to hand over, and a stream being read cannot be flushed.
TEST(KitStreamFile, FlushHandsBufferedWritesToTheFile)
{
    test::TempFolder folder;
    const std::string path = folder.Path("flushed.bin");
    kit::Stream* writer = kit::Stream::OpenFile(path.c_str(), kit::StreamAccess::Write);
    ASSERT_NE(writer, nullptr);
    ASSERT_TRUE(writer->WriteZeros(100));
    ASSERT_TRUE(writer->WriteU32(0xCAFEF00D));
    EXPECT_EQ(std::filesystem::file_size(path), 0u) << "a small write stays buffered until handed over";
    EXPECT_TRUE(writer->Flush());
    EXPECT_EQ(std::filesystem::file_size(path), 104u);
    EXPECT_FALSE(writer->Failed());
    EXPECT_TRUE(kit::Stream::Close(writer));

    kit::Stream* memory = kit::Stream::OpenMemoryWrite();
    ASSERT_TRUE(memory->WriteU32(7));
    EXPECT_TRUE(memory->Flush());
    EXPECT_EQ(memory->WrittenBytes().size(), 4u);
    EXPECT_TRUE(kit::Stream::Close(memory));

    kit::Stream* reader = kit::Stream::OpenFile(path.c_str(), kit::StreamAccess::Read);
    ASSERT_NE(reader, nullptr);
    EXPECT_FALSE(reader->Flush());
    EXPECT_TRUE(reader->Failed());
    kit::Stream::Close(reader);
}

// A file small enough is read whole and then read as memory; a larger one is read from the file
// as it is asked for. Both read the same: a chunk damaged inside is lost alone, and the chunks
// after it (past a long one skipped) still read.
TEST(KitStreamFile, SmallAndLargeFilesReadAlikePastADamagedChunk)
{
    const auto word = [](std::string& bytes, uint32_t value) {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(char(uint8_t(value >> (8 * i))));
    };
    const uint32_t stamp = kit::EncodeLibraryStamp(kit::kNewestStreamVersion, kit::kDefaultStreamBuild);
    const auto header = [&](std::string& bytes, uint32_t type, uint32_t size) {
        word(bytes, type);
        word(bytes, size);
        word(bytes, stamp);
    };
    for (const size_t skipped : {size_t(64), size_t(17) << 20}) {
        std::string bytes;
        header(bytes, 22, 4);
        word(bytes, 0x11111111);
        header(bytes, 23, 8);  // holds 8 bytes: too few for the chunk header inside it
        word(bytes, 1);
        word(bytes, 4);
        header(bytes, 99, uint32_t(skipped));
        bytes.append(skipped, '\x5A');
        header(bytes, 24, 4);
        word(bytes, 0x33333333);
        test::TempFolder folder;
        folder.WriteFile("chunks.bin", bytes);

        kit::Stream* reader = kit::Stream::OpenFile(folder.Path("chunks.bin").c_str(), kit::StreamAccess::Read);
        ASSERT_NE(reader, nullptr) << skipped;
        EXPECT_EQ(reader->Size(), bytes.size()) << skipped;
        uint32_t value = 0;
        kit::ChunkHeader found;
        EXPECT_TRUE(reader->FindChunk(22, &found) && reader->ReadU32(value)) << skipped;
        EXPECT_EQ(value, 0x11111111u) << skipped;
        ASSERT_TRUE(reader->FindChunk(23, &found)) << skipped;
        ASSERT_TRUE(reader->PushLimit(found.size)) << skipped;
        EXPECT_FALSE(reader->ReadChunkHeader(found)) << skipped;
        EXPECT_TRUE(reader->Failed()) << skipped;
        EXPECT_FALSE(reader->PopLimit(true)) << skipped;
        EXPECT_FALSE(reader->Failed()) << skipped;
        EXPECT_TRUE(reader->FindChunk(24, &found) && reader->ReadU32(value)) << skipped;
        EXPECT_EQ(value, 0x33333333u) << skipped;
        EXPECT_FALSE(reader->ReadU8(*reinterpret_cast<uint8_t*>(&value))) << skipped;
        EXPECT_FALSE(kit::Stream::Close(reader)) << skipped;  // it failed at its end
    }
}

// Anything that opens but is no regular file is a file the kit cannot read: a folder, a device,
// the read end of a pipe (whose end cannot be found). None of them leaves a stream behind.
TEST(KitStreamFile, WhatOpensButIsNoRegularFileIsUnreadable)
{
    test::TempFolder folder;
    folder.MakeFolder("models/generic.txd");
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    const std::string paths[] = {
        folder.Path("models/generic.txd"),
        folder.Path("MODELS\\GENERIC.TXD"),
        "/dev/null",
        "/proc/self/fd/" + std::to_string(ends[0]),
    };
    for (const std::string& path : paths) {
        kit::Stream* stream = kit::Stream::OpenFile(path.c_str(), kit::StreamAccess::Read);
        EXPECT_EQ(stream, nullptr) << path;
        kit::Stream::Close(stream);
    }
    close(ends[0]);
    close(ends[1]);
}

// The kit opens its files as the game's data folders need: "\" reads as "/" and each part of the
// path is found without regard to case.
class KitStreamFileInAnyCase : public test::KitTest
{};

TEST_F(KitStreamFileInAnyCase, AClumpAndADictionaryOpenThroughPathsInAnotherCase)
{
    test::TempFolder folder;
    folder.MakeFolder("Models");
    const std::vector<uint8_t> clump = test::WriteClump(test::MakeFixtureClump(2, 1));
    folder.WriteFile("Models/street.dff", std::string(clump.begin(), clump.end()));
    test::FixtureTexture road;
    road.name = "road";
    test::FixtureTexture kerb;
    kerb.name = "kerb";
    const std::vector<uint8_t> dictionary = test::WriteTexDictionary({road, kerb});
    folder.WriteFile("Models/Street.txd", std::string(dictionary.begin(), dictionary.end()));

    kit::Stream* stream =
        kit::Stream::OpenFile((folder.Path() + "\\MODELS\\STREET.DFF").c_str(), kit::StreamAccess::Read);
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(stream->Size(), clump.size());
    kit::ChunkHeader header;
    ASSERT_TRUE(stream->FindChunk(kit::CHUNK_CLUMP, &header));
    kit::Clump* read = kit::ClumpStreamRead(*stream, header);
    EXPECT_NE(read, nullptr);
    kit::ClumpDestroy(read);
    kit::Stream::Close(stream);

    stream = kit::Stream::OpenFile((folder.Path() + "/models/street.TXD").c_str(), kit::StreamAccess::Read);
    ASSERT_NE(stream, nullptr);
    ASSERT_TRUE(stream->FindChunk(kit::CHUNK_TEX_DICTIONARY, &header));
    kit::TexDictionary* textures = kit::TexDictionaryStreamRead(*stream, header);
    ASSERT_NE(textures, nullptr);
    EXPECT_NE(kit::TexDictionaryFindTexture(textures, "kerb"), nullptr);
    kit::TexDictionaryDestroy(textures);
    kit::Stream::Close(stream);
}

}  // namespace
