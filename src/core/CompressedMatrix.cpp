#include "core/CompressedMatrix.h"

#include <cstring>

#include "core/Matrix.h"

namespace {

int8_t Pack(float value)
{
    return static_cast<int8_t>(static_cast<int>(127.0f * value));
}

void WriteFloat(uint8_t* out, float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<uint8_t>(bits >> (8 * i));
}

float ReadFloat(const uint8_t* in)
{
    const uint32_t bits = uint32_t(in[0]) | uint32_t(in[1]) << 8 | uint32_t(in[2]) << 16 | uint32_t(in[3]) << 24;
    float value;
    std::memcpy(&value, &bits, 4);
    return value;
}

}  // namespace

void CCompressedMatrix::Compress(const CMatrix& matrix)
{
    position = matrix.position;
    right[0] = Pack(matrix.right.x);
    right[1] = Pack(matrix.right.y);
    right[2] = Pack(matrix.right.z);
    forward[0] = Pack(matrix.forward.x);
    forward[1] = Pack(matrix.forward.y);
    forward[2] = Pack(matrix.forward.z);
}

void CCompressedMatrix::Decompress(CMatrix& matrix) const
{
    constexpr float kUnit = 1.0f / 127.0f;
    matrix.right = CVector(right[0] * kUnit, right[1] * kUnit, right[2] * kUnit);
    matrix.forward = CVector(forward[0] * kUnit, forward[1] * kUnit, forward[2] * kUnit);
    matrix.up = CrossProduct(matrix.right, matrix.forward);
    matrix.position = position;
    matrix.Reorthogonalise();
}

void CCompressedMatrix::Write(uint8_t* out) const
{
    WriteFloat(out + 0, position.x);
    WriteFloat(out + 4, position.y);
    WriteFloat(out + 8, position.z);
    for (int i = 0; i < 3; ++i) {
        out[12 + i] = static_cast<uint8_t>(right[i]);
        out[15 + i] = static_cast<uint8_t>(forward[i]);
    }
}

void CCompressedMatrix::Read(const uint8_t* in)
{
    position = CVector(ReadFloat(in + 0), ReadFloat(in + 4), ReadFloat(in + 8));
    for (int i = 0; i < 3; ++i) {
        right[i] = static_cast<int8_t>(in[12 + i]);
        forward[i] = static_cast<int8_t>(in[15 + i]);
    }
}
