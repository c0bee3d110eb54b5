// Helpers of the kit's object readers. Private to src/platform/kit.
#pragma once

#include <cstdint>

#include "platform/kit/Stream.h"

namespace kit {

// Limits reads to one chunk's payload while in scope; leaving it skips to the chunk's end, so
// the stream stands after the chunk whether its reader succeeded or not. A failure inside stays
// with the stream until the outermost scope is left (the readers of the chunks around it see it
// and fail too); leaving that one clears it. So a reader checks Failed() before its scope ends.
class ChunkScope
{
public:
    ChunkScope(Stream& stream, uint32_t size) : mStream(stream), mEntered(stream.PushLimit(size)) {}
    ~ChunkScope()
    {
        if (mEntered)
            mStream.PopLimit(true);
    }
    ChunkScope(const ChunkScope&) = delete;
    ChunkScope& operator=(const ChunkScope&) = delete;
    bool Entered() const { return mEntered; }

private:
    Stream& mStream;
    bool mEntered;
};

// Reads the header of the chunk that must come next; false unless it has `type` and, when
// `checkVersion`, a version the kit reads.
inline bool ReadExpectedHeader(Stream& stream, uint32_t type, ChunkHeader& header, bool checkVersion = true)
{
    return stream.ReadChunkHeader(header) && header.type == type &&
           (!checkVersion || StreamVersionSupported(header.version));
}

// Whether `count` records of `recordSize` bytes fit in what is left before the stream's limit.
inline bool CountFits(const Stream& stream, int64_t count, int64_t recordSize)
{
    return count >= 0 && count * recordSize <= int64_t(stream.Remaining());
}

}  // namespace kit
