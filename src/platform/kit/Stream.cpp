/*
 * Reads and writes little-endian data over memory or a file, with a header in front of each chunk.
 * The typed readers end in Read or repeat its checks, and the typed writers all end in Write, so
 * bounds, access mode and the failed flag are handled alike. Reading stops at mEnd, which
 * PushLimit narrows to a chunk's payload and PopLimit widens again. Writing only appends, except
 * that EndChunk goes back to fill in the size BeginChunk left as 0. A failure sticks, so callers
 * may run several operations and check once, until PopLimit leaves the outermost limit.
 */
#include "platform/kit/Stream.h"

#include <bit>
#include <cstring>
#include <memory>
#include <new>
#include <utility>

#include "platform/os/Files.h"

namespace kit {

// ---- library stamps ---------------------------------------------------------------------------

uint32_t EncodeLibraryStamp(uint32_t version, uint32_t build)
{
    // Version 0x33002 with build 0xFFFF packs to 0x0C02FFFF: 0x3000 moves up 14 bits to
    // 0x0C000000, the low 0x02 moves up 16, and the build fills the low half. Bits 6 and 7 of the
    // version are not kept.
    return (((version - 0x30000) & 0x3FF00) << 14) | ((version & 0x3F) << 16) | (build & 0xFFFF);
}

void DecodeLibraryStamp(uint32_t stamp, uint32_t& version, uint32_t& build)
{
    // An old-style stamp of 0x310 gives version 0x31000. It carries no build, so 0 is reported.
    if ((stamp & 0xFFFF0000) == 0) {
        version = stamp << 8;
        build = 0;
        return;
    }
    version = (((stamp >> 14) & 0x3FF00) + 0x30000) | ((stamp >> 16) & 0x3F);
    build = stamp & 0xFFFF;
}

bool StreamVersionSupported(uint32_t version)
{
    return version >= kOldestStreamVersion && version <= kNewestStreamVersion;
}

// ---- opening and closing ----------------------------------------------------------------------

Stream* Stream::OpenMemoryRead(const void* data, size_t size)
{
    // Null is accepted with size 0 and gives an empty stream.
    if (!data && size > 0)
        return nullptr;
    auto* stream = new Stream(StreamAccess::Read);
    stream->mData = static_cast<const uint8_t*>(data);
    stream->mSize = size;
    stream->mEnd = size;
    return stream;
}

Stream* Stream::OpenMemoryWrite()
{
    return new Stream(StreamAccess::Write);
}

Stream* Stream::OpenFile(const char* path, StreamAccess access)
{
    if (!path)
        return nullptr;
    os::File* file = os::OpenFile(path, access == StreamAccess::Read ? "rb" : "wb");
    if (!file)
        return nullptr;
    // The stream owns the file from here: deleting it closes the file.
    auto* stream = new Stream(access);
    stream->mFile = file;
    if (access == StreamAccess::Read) {
        // Size and end must be known before any read, since Remaining is worked out from them.
        const int64_t length = os::IsRegularFile(file) ? os::GetFileSize(file) : -1;
        if (length < 0) {
            delete stream;
            return nullptr;
        }
        stream->mSize = size_t(length);
        stream->mEnd = stream->mSize;
        stream->ReadWholeFile();
    }
    return stream;
}

// A file of a size that memory keeps easily is read in one go, and the stream reads it as memory
// from then on (a stored object is read a few bytes at a time) with the file closed. A file that
// gives fewer bytes than its size, or a larger one, is read from the file as it is asked for.
void Stream::ReadWholeFile()
{
    constexpr size_t kMaxWholeFile = size_t(16) << 20;
    // Returning early is no error: mFile stays open and mData null, which makes Read take its file
    // path. The limit is 16 x 1,048,576 = 16,777,216 bytes.
    if (mSize == 0 || mSize > kMaxWholeFile)
        return;
    std::unique_ptr<uint8_t[]> bytes(new (std::nothrow) uint8_t[mSize]);
    if (!bytes)
        return;
    if (os::ReadFile(mFile, bytes.get(), mSize) != mSize) {
        // Read from the file after all, from its start.
        if (!os::SeekFile(mFile, 0, 0))
            mFailed = true;
        return;
    }
    // From here mData is set and mFile is null, so Skip and RecoverAt only move mPosition.
    os::CloseFile(mFile);
    mFile = nullptr;
    mOwnedData = std::move(bytes);
    mData = mOwnedData.get();
}

bool Stream::Close(Stream* stream)
{
    if (!stream)
        return true;
    // Closing a written file hands over what is still buffered; that can fail too.
    const bool closed = os::CloseFile(stream->mFile) == 0;
    // Cleared so that the destructor does not close the same file again.
    stream->mFile = nullptr;
    const bool failed = stream->mFailed;
    delete stream;
    return closed && !failed;
}

Stream::~Stream()
{
    os::CloseFile(mFile);
}

bool Stream::Fail()
{
    // Returns false so that a caller can set the flag and leave in one statement.
    mFailed = true;
    return false;
}

// ---- reading ----------------------------------------------------------------------------------

bool Stream::Read(void* destination, size_t size)
{
    // Checked before anything is copied, so a request that is too long leaves the position where
    // it was.
    if (mFailed || mAccess != StreamAccess::Read || size > Remaining())
        return Fail();
    // An empty read succeeds without touching the destination, which may be null, as an empty
    // vector's data can be.
    if (size == 0)
        return true;
    if (mData) {
        std::memcpy(destination, mData + mPosition, size);
    } else if (!mFile || os::ReadFile(mFile, destination, size) != size) {
        return Fail();
    }
    mPosition += size;
    return true;
}

bool Stream::Skip(size_t size)
{
    if (mFailed || mAccess != StreamAccess::Read || size > Remaining())
        return Fail();
    // The seek is absolute, which keeps the file's own position in step with mPosition.
    if (mFile && size > 0 && !os::SeekFile(mFile, int64_t(mPosition + size), 0))
        return Fail();
    mPosition += size;
    return true;
}

bool Stream::ReadU8(uint8_t& value)
{
    return Read(&value, 1);
}

bool Stream::ReadU16(uint16_t& value)
{
    uint8_t bytes[2];
    if (!Read(bytes, 2))
        return false;
    value = uint16_t(bytes[0] | (bytes[1] << 8));
    return true;
}

bool Stream::ReadU32(uint32_t& value)
{
    // Most fields of a stored object are words read from memory: they take the short way.
    if (mData && !mFailed && Remaining() >= 4) {
        const uint8_t* bytes = mData + mPosition;
        value =
            uint32_t(bytes[0]) | (uint32_t(bytes[1]) << 8) | (uint32_t(bytes[2]) << 16) | (uint32_t(bytes[3]) << 24);
        mPosition += 4;
        return true;
    }
    uint8_t bytes[4];
    if (!Read(bytes, 4))
        return false;
    value = uint32_t(bytes[0]) | (uint32_t(bytes[1]) << 8) | (uint32_t(bytes[2]) << 16) | (uint32_t(bytes[3]) << 24);
    return true;
}

bool Stream::ReadI32(int32_t& value)
{
    uint32_t bits = 0;
    if (!ReadU32(bits))
        return false;
    value = int32_t(bits);
    return true;
}

bool Stream::ReadF32(float& value)
{
    uint32_t bits = 0;
    if (!ReadU32(bits))
        return false;
    // Copies the bit pattern; a cast would convert the integer's value instead.
    std::memcpy(&value, &bits, sizeof value);
    return true;
}

bool Stream::ReadWords(void* destination, size_t count)
{
    // Dividing the space left, rather than multiplying the count, keeps a huge count from wrapping
    // round. With 10 bytes left at most 2 words pass.
    if (count > Remaining() / 4)
        return Fail();
    if (!Read(destination, count * 4))
        return false;
    if constexpr (std::endian::native != std::endian::little) {
        auto* bytes = static_cast<uint8_t*>(destination);
        for (size_t i = 0; i < count; ++i, bytes += 4) {
            std::swap(bytes[0], bytes[3]);
            std::swap(bytes[1], bytes[2]);
        }
    }
    return true;
}

bool Stream::PushLimit(size_t size)
{
    // A new limit can never reach past the one around it. On failure nothing is pushed, so the
    // caller must not call PopLimit for it, or an outer limit would be dropped.
    if (mFailed || size > Remaining() || mLimitCount == kMaxLimits)
        return Fail();
    // Limits are absolute positions: at position 12 a size of 100 stores 112.
    mLimits[mLimitCount++] = mPosition + size;
    mEnd = mPosition + size;
    return true;
}

bool Stream::PopLimit(bool skipRest)
{
    if (mLimitCount == 0)
        return Fail();
    const size_t end = mLimits[mLimitCount - 1];
    // The skip has to run while this limit is still in force. A failed stream does not try it,
    // because Skip would refuse.
    const bool skipped = !skipRest || mFailed || end <= mPosition || Skip(end - mPosition);
    --mLimitCount;
    mEnd = mLimitCount == 0 ? mSize : mLimits[mLimitCount - 1];
    // With a chunk from 12 to 112 and a failure at 40, inner pops return false and keep the flag;
    // only this last pop moves to 112 and clears it.
    if (mFailed && mLimitCount == 0) {
        // The outermost chunk fit the stream when it was entered, so what failed lay inside it:
        // that chunk's object is lost, and the stream goes on after it.
        RecoverAt(end);
        return false;
    }
    return skipped && !mFailed;
}

void Stream::RecoverAt(size_t position)
{
    // If the file cannot be moved there the stream stays failed, as mPosition would no longer
    // match the file.
    if (mFile && !os::SeekFile(mFile, int64_t(position), 0))
        return;
    mPosition = position;
    mFailed = false;
}

// ---- chunks -----------------------------------------------------------------------------------

bool Stream::ReadChunkHeader(ChunkHeader& header)
{
    uint32_t stamp = 0;
    if (!ReadU32(header.type) || !ReadU32(header.size) || !ReadU32(stamp))
        return false;
    DecodeLibraryStamp(stamp, header.version, header.build);
    // Measured after the 12 header bytes are consumed, so it compares the payload alone. No limit
    // is set here; a caller that wants reads confined to the payload calls PushLimit with this
    // size.
    if (header.size > Remaining())
        return Fail();
    return true;
}

bool Stream::FindChunk(uint32_t type, ChunkHeader* found)
{
    ChunkHeader header;
    // Fewer than 12 bytes left ends the search without setting the failed flag, so a chunk that is
    // merely absent can be told from damage. Chunks nested in a skipped payload are not searched.
    while (!mFailed && Remaining() >= kChunkHeaderSize) {
        if (!ReadChunkHeader(header))
            return false;
        if (header.type == type) {
            if (found)
                *found = header;
            return true;
        }
        if (!Skip(header.size))
            return false;
    }
    return false;
}

// ---- writing ----------------------------------------------------------------------------------

bool Stream::Write(const void* source, size_t size)
{
    if (mFailed || mAccess != StreamAccess::Write)
        return Fail();
    if (size == 0)
        return true;
    if (mFile) {
        if (os::WriteFile(mFile, source, size) != size)
            return Fail();
    } else {
        const auto* bytes = static_cast<const uint8_t*>(source);
        mBuffer.insert(mBuffer.end(), bytes, bytes + size);
    }
    // Position and size move together because every write lands at the end.
    mPosition += size;
    mSize = mPosition;
    return true;
}

bool Stream::WriteU8(uint8_t value)
{
    return Write(&value, 1);
}

bool Stream::WriteU16(uint16_t value)
{
    const uint8_t bytes[2] = {uint8_t(value), uint8_t(value >> 8)};
    return Write(bytes, 2);
}

bool Stream::WriteU32(uint32_t value)
{
    const uint8_t bytes[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
    return Write(bytes, 4);
}

bool Stream::WriteI32(int32_t value)
{
    return WriteU32(uint32_t(value));
}

bool Stream::WriteF32(float value)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return WriteU32(bits);
}

bool Stream::WriteZeros(size_t size)
{
    static const uint8_t zeros[256] = {};
    while (size > 0) {
        // Goes out in pieces of up to 256 bytes: 600 zeros are written as 256, 256 and 88.
        const size_t part = size < sizeof zeros ? size : sizeof zeros;
        if (!Write(zeros, part))
            return false;
        size -= part;
    }
    return true;
}

bool Stream::Flush()
{
    if (mFailed || mAccess != StreamAccess::Write)
        return Fail();
    if (mFile && !os::FlushFile(mFile))
        return Fail();
    return true;
}

bool Stream::WriteChunkHeader(uint32_t type, uint32_t size)
{
    return WriteU32(type) && WriteU32(size) && WriteU32(EncodeLibraryStamp(mWriteVersion, mWriteBuild));
}

size_t Stream::BeginChunk(uint32_t type)
{
    const size_t start = mPosition;
    // The result is not returned, but a failure here sets the flag and EndChunk then reports it.
    WriteChunkHeader(type, 0);
    return start;
}

bool Stream::EndChunk(size_t headerPosition)
{
    if (mFailed || headerPosition + kChunkHeaderSize > mPosition)
        return Fail();
    // A header at 100 with the stream now at 152 gives a payload of 40. Nested chunks count in
    // full, headers included, so inner chunks must be ended before outer ones.
    const size_t payload = mPosition - headerPosition - kChunkHeaderSize;
    if (payload > 0xFFFFFFFFu)
        return Fail();
    // The size is the header's second word, 4 bytes after its start.
    return PatchU32(headerPosition + 4, uint32_t(payload));
}

bool Stream::PatchU32(size_t position, uint32_t value)
{
    const uint8_t bytes[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
    if (!mFile) {
        std::memcpy(mBuffer.data() + position, bytes, 4);
        return true;
    }
    // The second seek returns to the end, so that the next write appends instead of overwriting
    // what follows the patched word. mPosition itself does not change.
    if (!os::SeekFile(mFile, int64_t(position), 0) || os::WriteFile(mFile, bytes, 4) != 4 ||
        !os::SeekFile(mFile, int64_t(mPosition), 0))
        return Fail();
    return true;
}

void Stream::SetWriteVersion(uint32_t version, uint32_t build)
{
    // Read when a header is written, so chunks already begun keep their earlier stamp.
    mWriteVersion = version;
    mWriteBuild = build;
}

// ---- string chunks ----------------------------------------------------------------------------

bool ReadStringChunk(Stream& stream, char* text, size_t capacity)
{
    ChunkHeader header;
    // A chunk of another type fails with its header already consumed. Capacity 0 is refused before
    // anything is read, as there is no room for the terminator.
    if (capacity == 0 || !stream.ReadChunkHeader(header) || header.type != CHUNK_STRING)
        return false;
    size_t kept = 0;
    bool ended = false;
    // Every payload byte is read, even after the terminator or once the text is full, so the
    // stream ends up at the next chunk. With capacity 4, "abcdef" is kept as "abc".
    for (uint32_t i = 0; i < header.size; ++i) {
        uint8_t c = 0;
        if (!stream.ReadU8(c))
            return false;
        if (c == 0)
            ended = true;
        if (!ended && kept + 1 < capacity)
            text[kept++] = char(c);
    }
    text[kept] = '\0';
    return true;
}

bool WriteStringChunk(Stream& stream, const char* text)
{
    const size_t length = std::strlen(text);
    // Adding 4 before rounding down leaves room for at least one zero: length 3 gives 4, length 4
    // gives 8 and length 5 gives 8.
    const size_t padded = (length + 4) & ~size_t(3);
    return stream.WriteChunkHeader(CHUNK_STRING, uint32_t(padded)) && stream.Write(text, length) &&
           stream.WriteZeros(padded - length);
}

}  // namespace kit
