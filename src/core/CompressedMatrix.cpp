/*
 * Packs a matrix's right and forward axes into signed bytes and rebuilds a full matrix from them.
 * Write and Read must keep the same field order, as the record carries no tags.
 */
#include "core/CompressedMatrix.h"

#include "core/BoundedBytes.h"
#include "core/Matrix.h"

namespace {

int8_t Pack(float value)
{
    // The cast truncates toward zero: 0.5 becomes 63 and comes back as about 0.496. Components
    // must stay within -1 to 1; 1.01 would give 128, which wraps to -128.
    return static_cast<int8_t>(static_cast<int>(127.0f * value));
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
    // Truncation leaves the axes slightly off unit length and square, so they are corrected once
    // up exists.
    matrix.Reorthogonalise();
}

void CCompressedMatrix::Write(CBoundedWriter& out) const
{
    out.Vector(position);
    for (int8_t value : right)
        out.I8(value);
    for (int8_t value : forward)
        out.I8(value);
}

void CCompressedMatrix::Read(CBoundedReader& in)
{
    position = in.Vector();
    for (int8_t& value : right)
        value = in.I8();
    for (int8_t& value : forward)
        value = in.I8();
}
