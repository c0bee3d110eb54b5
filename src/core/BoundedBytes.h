// CBoundedReader and CBoundedWriter: the one way the game reads and writes binary layouts (save
// blocks, archive directories, collision records, settings blocks, script and text files).
// Values are little-endian and fixed-width whatever the machine. A read past the end fails, sets
// the failed flag and yields zero (or zero-filled bytes); a write past the capacity is refused and
// sets the failed flag; once failed, every later operation of that object fails too, so a record
// can be read or written field by field and checked once at the end.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class CVector;

// ---- little-endian values at a place the caller has bounded ---------------------------------------
// The byte order of every layout the readers and writers below keep, for the few callers that check
// their own bounds before each value (the script's operands and cells in its space).
inline uint16_t LoadLittleEndianU16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

inline uint32_t LoadLittleEndianU32(const uint8_t* p)
{
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}

inline void StoreLittleEndianU16(uint8_t* p, uint16_t value)
{
    p[0] = static_cast<uint8_t>(value);
    p[1] = static_cast<uint8_t>(value >> 8);
}

inline void StoreLittleEndianU32(uint8_t* p, uint32_t value)
{
    p[0] = static_cast<uint8_t>(value);
    p[1] = static_cast<uint8_t>(value >> 8);
    p[2] = static_cast<uint8_t>(value >> 16);
    p[3] = static_cast<uint8_t>(value >> 24);
}

class CBoundedReader
{
public:
    CBoundedReader() = default;
    CBoundedReader(const void* data, size_t size) : mData(static_cast<const uint8_t*>(data)), mSize(data ? size : 0) {}

    // ---- state --------------------------------------------------------------------------------
    bool Failed() const { return mFailed; }
    size_t Size() const { return mSize; }
    size_t Position() const { return mAt; }
    size_t Remaining() const { return mSize - mAt; }
    // The bytes at the current position (Remaining() of them).
    const uint8_t* Here() const { return mData + mAt; }
    // Marks the reader failed, for a value that read well but is out of its range.
    void Fail() { mFailed = true; }

    // ---- moving -------------------------------------------------------------------------------
    // Moves to byte `at` of the data (at most Size()); false, and failed, beyond it.
    bool Seek(size_t at);
    // Steps over `count` bytes; false, and failed, when fewer remain.
    bool Skip(uint64_t count);
    // A reader over the next `count` bytes, which this one steps over; an empty, failed reader
    // (and this one failed) when fewer remain.
    CBoundedReader Sub(uint64_t count);

    // ---- values -------------------------------------------------------------------------------
    // The small reads are inline: readers of large files (collision, clips, cull zones) make
    // millions of them.
    uint8_t U8()
    {
        const uint8_t* p = Take(1);
        return p ? p[0] : 0;
    }
    int8_t I8() { return static_cast<int8_t>(U8()); }
    uint16_t U16()
    {
        const uint8_t* p = Take(2);
        return p ? LoadLittleEndianU16(p) : 0;
    }
    int16_t I16() { return static_cast<int16_t>(U16()); }
    uint32_t U32()
    {
        const uint8_t* p = Take(4);
        return p ? LoadLittleEndianU32(p) : 0;
    }
    int32_t I32() { return static_cast<int32_t>(U32()); }
    uint64_t U64();
    float F32() { return std::bit_cast<float>(U32()); }
    bool Bool8() { return U8() != 0; }
    // Three floats: x, y, z.
    CVector Vector();
    // Copies `count` bytes out; false (out zero-filled) when fewer remain.
    bool Bytes(void* out, size_t count);
    // Reads a name field of `field` bytes and copies its text, up to the first NUL and at most
    // capacity - 1 characters, into `out` with a terminator. A field with no NUL is cut at
    // capacity - 1 characters. On failure `out` is "" (when capacity > 0).
    bool Name(char* out, size_t capacity, size_t field);

private:
    const uint8_t* Take(size_t count)
    {
        if (mFailed || count > Remaining()) {
            mFailed = true;
            return nullptr;
        }
        const uint8_t* at = mData + mAt;
        mAt += count;
        return at;
    }

    const uint8_t* mData = nullptr;
    size_t mSize = 0;
    size_t mAt = 0;
    bool mFailed = false;
};

class CBoundedWriter
{
public:
    // Writes into a buffer of fixed capacity.
    CBoundedWriter(void* data, size_t capacity) : mData(static_cast<uint8_t*>(data)), mCapacity(data ? capacity : 0) {}
    // Appends to a string or byte vector, which grows as written (up to `capacity` bytes in all).
    explicit CBoundedWriter(std::string& bytes, size_t capacity = SIZE_MAX);
    explicit CBoundedWriter(std::vector<uint8_t>& bytes, size_t capacity = SIZE_MAX);

    // ---- state --------------------------------------------------------------------------------
    bool Failed() const { return mFailed; }
    // Bytes written so far from the start (the end of the furthest write).
    size_t Position() const { return mAt; }
    size_t Capacity() const { return mCapacity; }
    void Fail() { mFailed = true; }

    // ---- moving -------------------------------------------------------------------------------
    // Moves to byte `at` (at most what has been written, or the fixed capacity); false, and
    // failed, beyond it.
    bool Seek(size_t at);

    // ---- values -------------------------------------------------------------------------------
    void U8(uint8_t value);
    void I8(int8_t value) { U8(static_cast<uint8_t>(value)); }
    void U16(uint16_t value);
    void I16(int16_t value) { U16(static_cast<uint16_t>(value)); }
    void U32(uint32_t value);
    void I32(int32_t value) { U32(static_cast<uint32_t>(value)); }
    void U64(uint64_t value);
    void F32(float value);
    void Bool8(bool value) { U8(value ? 1 : 0); }
    void Vector(const CVector& value);
    void Bytes(const void* data, size_t count);
    // `count` zero bytes.
    void Zeros(size_t count);
    // A name field of `field` bytes: the text cut at `field` bytes, the rest zeros (so a text of
    // `field` characters or more has no terminator, as the readers expect of such fields).
    void Name(const char* text, size_t field);
    // Rewrites a 32-bit value written earlier at byte `at`, for sizes known only afterwards.
    void PatchU32(size_t at, uint32_t value);

private:
    uint8_t* Take(size_t count);

    uint8_t* mData = nullptr;
    size_t mCapacity = 0;
    size_t mAt = 0;
    size_t mEnd = 0;
    bool mFailed = false;
    std::string* mString = nullptr;
    std::vector<uint8_t>* mVector = nullptr;
    size_t mBase = 0;  // where this writer's bytes start in the string or vector
};
