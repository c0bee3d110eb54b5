/*
 * Moves a cursor through a byte range, over memory for reading and over a fixed buffer or a
 * growing string or vector for writing. The values and fields go through Take, which checks the
 * room, advances the cursor and returns the place to copy from or to, or null. A refused Take
 * leaves the cursor where it was. The writer counts its positions from mBase, and mEnd remembers
 * the furthest write even after the cursor has gone back.
 */
#include "core/BoundedBytes.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "core/Vector.h"

// ---- CBoundedReader ---------------------------------------------------------------------------

bool CBoundedReader::Seek(size_t at)
{
    if (mFailed || at > mSize) {
        mFailed = true;
        return false;
    }
    mAt = at;
    return true;
}

bool CBoundedReader::Skip(uint64_t count)
{
    if (mFailed || count > Remaining()) {
        mFailed = true;
        return false;
    }
    mAt += static_cast<size_t>(count);
    return true;
}

CBoundedReader CBoundedReader::Sub(uint64_t count)
{
    // The 64-bit count is compared before it is narrowed, so a huge count can't shrink into one
    // that fits where size_t has 32 bits.
    const uint8_t* at = count <= Remaining() ? Take(static_cast<size_t>(count)) : nullptr;
    if (!at) {
        mFailed = true;
        CBoundedReader failed;
        failed.mFailed = true;
        return failed;
    }
    return CBoundedReader(at, static_cast<size_t>(count));
}

uint64_t CBoundedReader::U64()
{
    // Separate statements fix the order, low word first. With 6 bytes left the low word reads, the
    // high one fails, and the result is 0 rather than half a value.
    const uint64_t low = U32();
    const uint64_t high = U32();
    return mFailed ? 0 : low | high << 32;
}

CVector CBoundedReader::Vector()
{
    // Read one by one because the evaluation order of constructor arguments is unspecified. With 8
    // bytes left, x and y are read and z is 0.
    const float x = F32();
    const float y = F32();
    const float z = F32();
    return CVector(x, y, z);
}

bool CBoundedReader::Bytes(void* out, size_t count)
{
    const uint8_t* p = Take(count);
    if (!p) {
        if (out && count)
            std::memset(out, 0, count);
        return false;
    }
    if (count)
        std::memcpy(out, p, count);
    return true;
}

bool CBoundedReader::Name(char* out, size_t capacity, size_t field)
{
    const uint8_t* p = Take(field);
    if (capacity == 0)
        return p != nullptr;
    if (!p) {
        out[0] = '\0';
        return false;
    }
    size_t length = 0;
    // One place is kept for the terminator: a field of 8 and a capacity of 5 give at most 4
    // characters. Take has already stepped over the whole field, whatever the text's length.
    const size_t limit = std::min(field, capacity - 1);
    while (length < limit && p[length] != 0)
        length++;
    std::memcpy(out, p, length);
    out[length] = '\0';
    return true;
}

// ---- CBoundedWriter ---------------------------------------------------------------------------

CBoundedWriter::CBoundedWriter(std::string& bytes, size_t capacity)
    : mCapacity(capacity), mString(&bytes), mBase(bytes.size())
{
}

CBoundedWriter::CBoundedWriter(std::vector<uint8_t>& bytes, size_t capacity)
    : mCapacity(capacity), mVector(&bytes), mBase(bytes.size())
{
}

uint8_t* CBoundedWriter::Take(size_t count)
{
    // Testing count against the capacity first keeps mCapacity - count from wrapping. With
    // capacity 10 and count 4, the last position accepted is 6.
    if (mFailed || count > mCapacity || mAt > mCapacity - count) {
        mFailed = true;
        return nullptr;
    }
    const size_t end = mAt + count;
    if (mString) {
        // Grows only when the write passes the present end, so rewriting after a Seek back keeps
        // what follows. Growth may move the storage, so mData is fetched again each time and the
        // returned pointer must be used before the next write.
        if (mString->size() < mBase + end)
            mString->resize(mBase + end, '\0');
        mData = reinterpret_cast<uint8_t*>(mString->data()) + mBase;
    } else if (mVector) {
        if (mVector->size() < mBase + end)
            mVector->resize(mBase + end, 0);
        mData = mVector->data() + mBase;
    }
    uint8_t* at = mData + mAt;
    mAt = end;
    mEnd = std::max(mEnd, end);
    return at;
}

bool CBoundedWriter::Seek(size_t at)
{
    // A growing target has no bytes past mEnd yet, so the cursor may not go beyond it; a fixed
    // buffer exists up to its capacity.
    const size_t limit = (mString || mVector) ? mEnd : mCapacity;
    if (mFailed || at > limit) {
        mFailed = true;
        return false;
    }
    mAt = at;
    return true;
}

void CBoundedWriter::U8(uint8_t value)
{
    if (uint8_t* p = Take(1))
        p[0] = value;
}

void CBoundedWriter::U16(uint16_t value)
{
    if (uint8_t* p = Take(2))
        StoreLittleEndianU16(p, value);
}

void CBoundedWriter::U32(uint32_t value)
{
    if (uint8_t* p = Take(4))
        StoreLittleEndianU32(p, value);
}

void CBoundedWriter::U64(uint64_t value)
{
    // Room for all eight bytes is checked up front, as U32 alone would let the low half be written
    // before the high half failed.
    if (mFailed || mAt > mCapacity || mCapacity - mAt < 8) {
        mFailed = true;
        return;
    }
    U32(static_cast<uint32_t>(value));
    U32(static_cast<uint32_t>(value >> 32));
}

void CBoundedWriter::F32(float value)
{
    U32(std::bit_cast<uint32_t>(value));
}

void CBoundedWriter::Vector(const CVector& value)
{
    if (mFailed || mAt > mCapacity || mCapacity - mAt < 12) {
        mFailed = true;
        return;
    }
    F32(value.x);
    F32(value.y);
    F32(value.z);
}

void CBoundedWriter::Bytes(const void* data, size_t count)
{
    if (uint8_t* p = Take(count); p && count)
        std::memcpy(p, data, count);
}

void CBoundedWriter::Zeros(size_t count)
{
    if (uint8_t* p = Take(count); p && count)
        std::memset(p, 0, count);
}

void CBoundedWriter::Name(const char* text, size_t field)
{
    uint8_t* p = Take(field);
    if (!p || field == 0)
        return;
    // A null text counts as empty and leaves the field all zeros. "ABC" in a field of 8 is three
    // characters and five zeros.
    size_t length = 0;
    while (text && length < field && text[length] != '\0')
        length++;
    if (length)
        std::memcpy(p, text, length);
    std::memset(p + length, 0, field - length);
}

void CBoundedWriter::PatchU32(size_t at, uint32_t value)
{
    // The four bytes must lie wholly within what has been written; testing at first keeps mEnd -
    // at from wrapping.
    if (mFailed || at > mEnd || mEnd - at < 4) {
        mFailed = true;
        return;
    }
    // U32 writes at the cursor, so the cursor is moved to the patch and put back for the writes
    // that follow.
    const size_t keep = mAt;
    mAt = at;
    U32(value);
    mAt = keep;
}
