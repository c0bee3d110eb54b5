/*
 * Builds replay data in memory. Each packet method reserves its bytes through Begin at the current
 * offset, fills them in and returns the writer, so that calls chain into frames. The buffer starts
 * as zeros, so a byte that a method leaves alone reads 0 unless an earlier packet was written over
 * the same place. WriteReplayFile then joins finished buffers behind an eight-byte magic.
 */
#include "support/ReplayWriter.h"

#include <cstring>

#include "core/BoundedBytes.h"
#include "core/CompressedMatrix.h"
#include "core/Matrix.h"

namespace test {

namespace {

constexpr uint32_t kBufferSize = 100000;

// The matrix is only moved, not turned, before it is packed. The bound given to the writer is the
// packed size and not the packet's end, so the caller must have that many bytes free at `at`.
void WriteMatrix(uint8_t* at, const CVector& position)
{
    CMatrix matrix;
    matrix.SetTranslate(position.x, position.y, position.z);
    CCompressedMatrix packed;
    packed.Compress(matrix);
    CBoundedWriter out(at, CCompressedMatrix::kSize);
    packed.Write(out);
}

}  // namespace

// Room for one packet past the end, so that a test may write one across it.
ReplayBufferWriter::ReplayBufferWriter() : mBytes(kBufferSize + 64, 0) {}

// Copies the buffer without its 64 spare bytes, so the result has the same size however far the
// offset has gone.
std::vector<uint8_t> ReplayBufferWriter::Bytes() const
{
    return std::vector<uint8_t>(mBytes.begin(), mBytes.begin() + kBufferSize);
}

// Notes the packet's start for Last, then moves the offset past it: after a Clock at 0, mLast is 0
// and mAt is 4. The vector does not grow here, so the offset plus `size` has to stay within its
// 100064 bytes.
uint8_t* ReplayBufferWriter::Begin(uint32_t size)
{
    mLast = mAt;
    uint8_t* at = mBytes.data() + mAt;
    mAt += size;
    return at;
}

// Moves only the write offset. Last still gives the earlier packet until the next one begins, and
// bytes already at the new place stay until they are overwritten.
ReplayBufferWriter& ReplayBufferWriter::At(uint32_t offset)
{
    mAt = offset;
    return *this;
}

ReplayBufferWriter& ReplayBufferWriter::General(const CVector& cameraPosition, const CVector& focus, bool remote,
                                                const CVector& forward)
{
    // 88 bytes: 4 of type, flag and zeros, four rows of 16, 8 zeros and the focus's 12.
    uint8_t* at = Begin(88);
    CBoundedWriter out(at, 88);
    out.U8(4);
    out.U8(remote ? 1 : 0);
    out.Zeros(2);
    CVector f = forward;
    f.Normalise();
    // The other two axes follow from `forward` and world up: (0, 1, 0) gives right (1, 0, 0) and
    // up (0, 0, 1). A vertical `forward` has a zero cross product and so gives no right direction.
    CVector right = CrossProduct(f, CVector(0.0f, 0.0f, 1.0f));
    right.Normalise();
    const CVector up = CrossProduct(right, f);
    for (const CVector& row : {right, f, up, cameraPosition}) {
        // Three floats and a zero word make each row 16 bytes long.
        out.Vector(row);
        out.U32(0);
    }
    out.Zeros(8);
    out.Vector(focus);
    return *this;
}

ReplayBufferWriter& ReplayBufferWriter::Clock(uint8_t hours, uint8_t minutes)
{
    uint8_t* at = Begin(4);
    at[0] = 5;
    at[1] = hours;
    at[2] = minutes;
    return *this;
}

ReplayBufferWriter& ReplayBufferWriter::Weather(uint8_t oldType, uint8_t newType, float interpolation)
{
    uint8_t* at = Begin(8);
    CBoundedWriter out(at, 8);
    out.U8(6);
    out.U8(oldType);
    out.U8(newType);
    out.U8(0);
    out.F32(interpolation);
    return *this;
}

ReplayBufferWriter& ReplayBufferWriter::Timer(uint32_t milliseconds)
{
    uint8_t* at = Begin(8);
    CBoundedWriter out(at, 8);
    out.U8(8);
    out.Zeros(3);
    out.U32(milliseconds);
    return *this;
}

ReplayBufferWriter& ReplayBufferWriter::Vehicle(uint8_t slot, int16_t model, const CVector& position, uint8_t colour1,
                                                uint8_t colour2)
{
    // Only the bytes named here are set. The rest of the 48 keep the buffer's zeros, which is what
    // leaves the vehicle without motion.
    uint8_t* at = Begin(48);
    at[0] = 1;
    at[1] = slot;
    at[2] = 250;  // health 1000
    WriteMatrix(at + 4, position);
    CBoundedWriter out(at + 26, 2);
    out.I16(model);
    at[45] = colour1;
    at[46] = colour2;
    return *this;
}

ReplayBufferWriter& ReplayBufferWriter::NewPed(uint8_t slot, int16_t model, uint8_t pedType)
{
    uint8_t* at = Begin(8);
    at[0] = 2;
    at[1] = slot;
    CBoundedWriter out(at + 2, 2);
    out.I16(model);
    at[4] = pedType;
    return *this;
}

ReplayBufferWriter& ReplayBufferWriter::Ped(uint8_t slot, const CVector& position, uint8_t vehicleSlotPlusOne,
                                            uint8_t clip, uint8_t weaponModel, uint8_t moveGroup)
{
    // Bytes not set here, such as 2 and 5, keep what the buffer held, so a ped written over older
    // data with At can inherit some of it.
    uint8_t* at = Begin(40);
    at[0] = 3;
    at[1] = slot;
    at[3] = vehicleSlotPlusOne;
    at[4] = clip;
    at[6] = 85;
    WriteMatrix(at + 16, position);
    at[36] = moveGroup;
    at[37] = weaponModel;
    return *this;
}

ReplayBufferWriter& ReplayBufferWriter::BulletTrace(uint8_t index, const CVector& start, const CVector& end)
{
    uint8_t* at = Begin(28);
    CBoundedWriter out(at, 28);
    out.U8(9);
    out.U8(0);
    out.U8(20);
    out.U8(index);
    out.Vector(start);
    out.Vector(end);
    return *this;
}

ReplayBufferWriter& ReplayBufferWriter::EndOfFrame()
{
    Begin(4)[0] = 7;
    return *this;
}

ReplayBufferWriter& ReplayBufferWriter::PlainFrame(const CVector& focus, uint32_t milliseconds)
{
    // The camera stands 10 behind the focus and 3 above it, and looks level along +y by General's
    // default rather than down at the focus. The frame takes 88 + 4 + 8 + 8 + 4 = 112 bytes.
    return General(focus + CVector(0.0f, -10.0f, 3.0f), focus).Clock(12, 0).Weather(0, 0, 0.0f).Timer(milliseconds).EndOfFrame();
}

ReplayBufferWriter& ReplayBufferWriter::Raw(const std::vector<uint8_t>& bytes)
{
    uint8_t* at = Begin(static_cast<uint32_t>(bytes.size()));
    std::memcpy(at, bytes.data(), bytes.size());
    return *this;
}

std::string WriteReplayFile(const std::vector<std::vector<uint8_t>>& blocks, const char* magic)
{
    std::string file(magic, std::strlen(magic));
    // Brings the magic to exactly 8 bytes: the default's 7 characters gain one zero, and a longer
    // magic is cut.
    file.resize(8, '\0');
    for (const std::vector<uint8_t>& block : blocks)
        file.append(block.begin(), block.end());
    return file;
}

}  // namespace test
