// The kit's binary streams: bounded little-endian reading and writing over memory buffers and
// files, and the chunks every stored kit object is made of.
//
// A read never goes past the stream's end nor past the end of the chunk being read (see
// PushLimit): a short read fails, sets the failed flag and leaves the bytes it could not read
// untouched. Once failed, a stream stays failed (until the outermost chunk around the failure is
// left, see PopLimit); readers check the flag or the results.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace os {
struct File;
}

namespace kit {

enum class StreamAccess : uint8_t
{
    Read,
    Write,
};

// Chunk types of the kit's stream format.
enum : uint32_t
{
    CHUNK_STRUCT = 1,
    CHUNK_STRING = 2,
    CHUNK_EXTENSION = 3,
    CHUNK_TEXTURE = 6,
    CHUNK_MATERIAL = 7,
    CHUNK_MATERIAL_LIST = 8,
    CHUNK_FRAME_LIST = 14,
    CHUNK_GEOMETRY = 15,
    CHUNK_CLUMP = 16,
    CHUNK_ATOMIC = 20,
    CHUNK_NATIVE_TEXTURE = 21,
    CHUNK_TEX_DICTIONARY = 22,
    CHUNK_GEOMETRY_LIST = 26,
    CHUNK_HIERARCHY_ANIMATION = 27,  // a hierarchy's key frames (Hierarchy.h)
};

// Library versions that stored objects may carry, and the one written by default.
constexpr uint32_t kOldestStreamVersion = 0x31000;
constexpr uint32_t kNewestStreamVersion = 0x33002;
constexpr uint32_t kDefaultStreamBuild = 0xFFFF;

constexpr size_t kChunkHeaderSize = 12;

struct ChunkHeader
{
    uint32_t type = 0;
    uint32_t size = 0;     // payload bytes after the 12-byte header
    uint32_t version = 0;  // library version decoded from the stamp
    uint32_t build = 0;
};

// The stamp word of a chunk header for a version and build, and back. Versions from 0x31000 up
// are stored packed; a stamp whose high 16 bits are 0 is an old-style version (stamp << 8).
uint32_t EncodeLibraryStamp(uint32_t version, uint32_t build);
void DecodeLibraryStamp(uint32_t stamp, uint32_t& version, uint32_t& build);
// Whether objects stored with this version can be read.
bool StreamVersionSupported(uint32_t version);

class Stream
{
public:
    // Reading over bytes the caller keeps alive while the stream is open.
    static Stream* OpenMemoryRead(const void* data, size_t size);
    // Writing into a buffer of the stream's own (WrittenBytes).
    static Stream* OpenMemoryWrite();
    // Opens through the os file layer, so "\" in the path reads as "/" and each part of it is found
    // without regard to case. Null when the file cannot be opened, and for reading also when it
    // is no regular file (a folder, a device or a pipe cannot be read as a stream).
    static Stream* OpenFile(const char* path, StreamAccess access);
    // Closes the stream (and its file) and frees it. True when the stream never failed and its
    // file (with what was still buffered for it) closed cleanly; null does nothing and is true.
    static bool Close(Stream* stream);

    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;
    ~Stream();

    // ---- reading (all false, with the failed flag set, when the bytes are not there) ----
    bool Read(void* destination, size_t size);
    bool Skip(size_t size);
    bool ReadU8(uint8_t& value);
    bool ReadU16(uint16_t& value);
    bool ReadU32(uint32_t& value);
    bool ReadI32(int32_t& value);
    bool ReadF32(float& value);
    // An array of `count` little-endian 32-bit fields (integers or floats) into `destination`,
    // which holds 4 x count bytes and need not be aligned for them: one bounds check for the
    // whole array, then one copy (and, on a big-endian machine, a byte swap of each field).
    bool ReadWords(void* destination, size_t count);
    // Bytes left before the innermost limit (or the stream's end).
    size_t Remaining() const { return mEnd > mPosition ? mEnd - mPosition : 0; }

    // Reads limited to the next `size` bytes until PopLimit; false (and failed) when they run
    // past the present limit. Limits nest, one per chunk being read, at most kMaxLimits deep.
    static constexpr int kMaxLimits = 32;
    bool PushLimit(size_t size);
    // Drops the innermost limit, first skipping what is left of it when `skipRest`. A failure
    // stays with the stream up to the outermost limit: dropping that one from a failed stream
    // returns false and leaves the stream at the limit's end, no longer failed, so that a chunk
    // with damage inside it is lost alone and the chunks after it can still be read.
    bool PopLimit(bool skipRest);

    // ---- chunks ----
    // Reads a chunk header; false when it is not all there or its payload runs past the limit.
    bool ReadChunkHeader(ChunkHeader& header);
    // Reads headers and skips whole payloads until a chunk of `type`, leaving the stream at its
    // payload; false at the end of the stream or the present limit.
    bool FindChunk(uint32_t type, ChunkHeader* header = nullptr);

    // ---- writing ----
    bool Write(const void* source, size_t size);
    bool WriteU8(uint8_t value);
    bool WriteU16(uint16_t value);
    bool WriteU32(uint32_t value);
    bool WriteI32(int32_t value);
    bool WriteF32(float value);
    bool WriteZeros(size_t size);
    // Hands what the file still buffers of the stream's writes to the system, so that a write
    // that cannot be done fails now (false, and failed); true with nothing to do for memory.
    bool Flush();
    // Writes a chunk header with a size still to come and returns where it starts, for EndChunk.
    size_t BeginChunk(uint32_t type);
    // Fills in the size of the chunk begun at `headerPosition`: the bytes written since.
    bool EndChunk(size_t headerPosition);
    // Writes a whole chunk header.
    bool WriteChunkHeader(uint32_t type, uint32_t size);
    // The version stamped on chunks written from now on (default kNewestStreamVersion).
    void SetWriteVersion(uint32_t version, uint32_t build = kDefaultStreamBuild);
    uint32_t WriteVersion() const { return mWriteVersion; }

    // ---- state ----
    size_t Position() const { return mPosition; }
    // The stream's length: the readable bytes, or the bytes written so far.
    size_t Size() const { return mSize; }
    bool Failed() const { return mFailed; }
    StreamAccess Access() const { return mAccess; }
    // What a memory write stream has received.
    const std::vector<uint8_t>& WrittenBytes() const { return mBuffer; }

private:
    Stream(StreamAccess access) : mAccess(access) {}
    bool Fail();
    // Clears the failed flag with the stream standing at `position` (for a file, when it can
    // seek there).
    void RecoverAt(size_t position);
    bool PatchU32(size_t position, uint32_t value);
    void ReadWholeFile();

    StreamAccess mAccess;
    const uint8_t* mData = nullptr;          // memory reading
    std::unique_ptr<uint8_t[]> mOwnedData;  // a file read whole, which mData reads
    std::vector<uint8_t> mBuffer;    // memory writing
    os::File* mFile = nullptr;
    size_t mPosition = 0;
    size_t mSize = 0;
    bool mFailed = false;
    size_t mLimits[kMaxLimits] = {};  // end positions, innermost last
    int mLimitCount = 0;
    size_t mEnd = 0;              // where reading stops: the innermost limit or the stream's end
    uint32_t mWriteVersion = kNewestStreamVersion;
    uint32_t mWriteBuild = kDefaultStreamBuild;
};

// A string chunk: the text up to its terminator, at most `capacity` - 1 characters kept (the
// rest is cut), always terminated. False when the chunk is not a string chunk or not all there.
bool ReadStringChunk(Stream& stream, char* text, size_t capacity);
// A string chunk of `text`, terminated and padded with zeros to a multiple of 4 bytes.
bool WriteStringChunk(Stream& stream, const char* text);

}  // namespace kit
