// Reads the packets of an MPEG program stream (MPEG-1 system streams and MPEG-2 program streams)
// from a source of bytes, a window of the stream at a time. Pack headers, the system header,
// padding and every stream that is neither audio nor video are stepped over by their own lengths.
// Nothing read is trusted: a length that runs past the data ends the stream there, and a stream
// whose first start code is not a pack header is no program stream at all.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace os::movie {

// Where the stream's bytes come from.
class ByteSource
{
public:
    virtual ~ByteSource() = default;
    // Copies at most `count` bytes into `buffer`; the count copied, 0 at the end.
    virtual size_t Read(uint8_t* buffer, size_t count) = 0;
};

// Stream ids of the elementary streams a movie can carry.
constexpr bool IsVideoStream(uint8_t id)
{
    return id >= 0xE0 && id <= 0xEF;
}
constexpr bool IsAudioStream(uint8_t id)
{
    return id >= 0xC0 && id <= 0xDF;
}

struct StreamPacket
{
    uint8_t streamId = 0;
    const uint8_t* data = nullptr;  // the payload; valid until the next call of Next
    size_t size = 0;
    bool hasPts = false;
    uint64_t pts = 0;  // presentation time stamp, 90 kHz ticks (33 bits)
};

class ProgramStreamReader
{
public:
    explicit ProgramStreamReader(ByteSource& source);

    // The next audio or video packet. False at the stream's end code, at the end of the data, at
    // a packet cut short (whose payload is still handed out by the call that meets it) and when
    // the data is not a program stream.
    bool Next(StreamPacket& out);

    // Whether the stream began with a pack header.
    bool IsProgramStream() const { return mSawPack; }
    // Whether the data ended in the middle of a packet or header.
    bool WasCut() const { return mCut; }
    // How many audio streams the system header announced; -1 before a system header was read.
    int AnnouncedAudioStreams() const { return mAudioBound; }
    // Bytes taken from the source so far.
    uint64_t BytesRead() const { return mBytesRead; }

private:
    // Makes at least `count` bytes available from mPos on; false when the source ends first.
    bool Ensure(size_t count);
    size_t Available() const { return mEnd - mPos; }
    // Steps over a pack header at mPos; false when it is not one or is cut short.
    bool SkipPackHeader();

    ByteSource& mSource;
    std::vector<uint8_t> mBuffer;
    size_t mPos = 0;
    size_t mEnd = 0;
    uint64_t mBytesRead = 0;
    bool mSourceEnded = false;
    bool mFinished = false;
    bool mSawPack = false;
    bool mCut = false;
    int mAudioBound = -1;
};

}  // namespace os::movie
