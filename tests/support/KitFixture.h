// A test fixture for the kit's objects: the engine is initialised around each test (so that
// plug-ins may be registered and are forgotten afterwards), and every kit object a test creates
// must be destroyed by its end.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "platform/kit/Kit.h"
#include "platform/kit/Plugin.h"
#include "platform/kit/Stream.h"

namespace test {

class KitTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(kit::EngineInit(0));
        for (int type = 0; type < int(kit::ObjectType::Count); ++type)
            mLive[size_t(type)] = kit::LiveObjectCount(kit::ObjectType(type));
    }

    void TearDown() override
    {
        for (int type = 0; type < int(kit::ObjectType::Count); ++type)
            EXPECT_EQ(kit::LiveObjectCount(kit::ObjectType(type)), mLive[size_t(type)]) << "object type " << type;
        kit::EngineTerm();
    }

private:
    std::array<int, size_t(kit::ObjectType::Count)> mLive{};
};

// A read stream over a buffer, closed with the object.
class ReadStream
{
public:
    explicit ReadStream(const std::vector<uint8_t>& bytes)
        : mStream(kit::Stream::OpenMemoryRead(bytes.data(), bytes.size()))
    {}
    ~ReadStream() { kit::Stream::Close(mStream); }
    ReadStream(const ReadStream&) = delete;
    ReadStream& operator=(const ReadStream&) = delete;
    kit::Stream& operator*() { return *mStream; }
    kit::Stream* operator->() { return mStream; }

private:
    kit::Stream* mStream;
};

// The bytes `write` puts in a memory stream of the given version; empty when it reports failure.
template <class Write> std::vector<uint8_t> Written(Write&& write, uint32_t version = kit::kNewestStreamVersion)
{
    kit::Stream* stream = kit::Stream::OpenMemoryWrite();
    stream->SetWriteVersion(version);
    std::vector<uint8_t> bytes;
    if (write(*stream) && !stream->Failed())
        bytes = stream->WrittenBytes();
    kit::Stream::Close(stream);
    return bytes;
}

}  // namespace test
