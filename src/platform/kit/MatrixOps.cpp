// Matrix arithmetic of the kit: products, rotations, translations, scales and inverses.
#include <cmath>

#include "platform/kit/Kit.h"

namespace kit {

namespace {

constexpr float kDegreesToRadians = 3.14159265358979f / 180.0f;

V3d Add(const V3d& a, const V3d& b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}

V3d Scale(const V3d& a, float s)
{
    return {a.x * s, a.y * s, a.z * s};
}

void Apply(Matrix& matrix, const Matrix& transformation, Combine combine)
{
    // Precombine applies the new transformation before what the matrix already does, Postcombine
    // after it. The matrix can be operand and output at once because MatrixMultiply builds its
    // result aside.
    switch (combine) {
    case Combine::Replace:
        matrix = transformation;
        break;
    case Combine::Precombine:
        MatrixMultiply(matrix, transformation, matrix);
        break;
    case Combine::Postcombine:
        MatrixMultiply(matrix, matrix, transformation);
        break;
    }
}

}  // namespace

V3d TransformVector(const Matrix& m, const V3d& v)
{
    // Vectors are rows: each component scales the image of its axis. The position is left out, so
    // directions ignore translation.
    return Add(Add(Scale(m.right, v.x), Scale(m.up, v.y)), Scale(m.at, v.z));
}

V3d TransformPoint(const Matrix& m, const V3d& p)
{
    return Add(TransformVector(m, p), m.pos);
}

void TransformPoints(V3d* out, const V3d* points, int count, const Matrix& matrix)
{
    for (int i = 0; i < count; ++i)
        out[i] = TransformPoint(matrix, points[i]);
}

void MatrixMultiply(Matrix& out, const Matrix& first, const Matrix& second)
{
    Matrix result;
    // Carries the axes and position of first through second, so the product applies first and then
    // second.
    result.right = TransformVector(second, first.right);
    result.up = TransformVector(second, first.up);
    result.at = TransformVector(second, first.at);
    result.pos = TransformPoint(second, first.pos);
    // A flag survives only when both factors have it: identity times a rotation keeps
    // MATRIX_ORTHONORMAL and loses MATRIX_IDENTITY.
    const uint32_t kept = first.flags & second.flags;
    result.flags = kept & (MATRIX_ORTHONORMAL | MATRIX_IDENTITY);
    out = result;
}

void MatrixSetIdentity(Matrix& matrix)
{
    matrix.right = {1.0f, 0.0f, 0.0f};
    matrix.up = {0.0f, 1.0f, 0.0f};
    matrix.at = {0.0f, 0.0f, 1.0f};
    matrix.pos = {0.0f, 0.0f, 0.0f};
    matrix.flags = MATRIX_ORTHONORMAL | MATRIX_IDENTITY;
}

void MatrixRotate(Matrix& matrix, const V3d& axis, float degrees, Combine combine)
{
    const float length = std::sqrt(axis.x * axis.x + axis.y * axis.y + axis.z * axis.z);
    // An axis without length gives no direction; the matrix stays as it was, even for
    // Combine::Replace.
    if (length <= 0.0f)
        return;
    const float x = axis.x / length, y = axis.y / length, z = axis.z / length;
    const float c = std::cos(degrees * kDegreesToRadians);
    const float s = std::sin(degrees * kDegreesToRadians);
    const float t = 1.0f - c;
    Matrix rotation;
    // With z as the axis and 90 degrees, c = 0, s = 1 and t = 1, so right becomes (0, 1, 0) and up
    // (-1, 0, 0): x turns to y.
    rotation.right = {t * x * x + c, t * x * y + s * z, t * x * z - s * y};
    rotation.up = {t * x * y - s * z, t * y * y + c, t * y * z + s * x};
    rotation.at = {t * x * z + s * y, t * y * z - s * x, t * z * z + c};
    rotation.flags = MATRIX_ORTHONORMAL;
    Apply(matrix, rotation, combine);
}

void MatrixTranslate(Matrix& matrix, const V3d& offset, Combine combine)
{
    Matrix translation;
    MatrixSetIdentity(translation);
    translation.pos = offset;
    translation.flags = MATRIX_ORTHONORMAL;
    Apply(matrix, translation, combine);
}

void MatrixScale(Matrix& matrix, const V3d& scale, Combine combine)
{
    Matrix scaling;
    MatrixSetIdentity(scaling);
    scaling.right.x = scale.x;
    scaling.up.y = scale.y;
    scaling.at.z = scale.z;
    // No flags, so the product in MatrixMultiply loses both.
    scaling.flags = 0;
    Apply(matrix, scaling, combine);
}

bool MatrixInvert(Matrix& out, const Matrix& m)
{
    // Rows are the images of the axes; the inverse's rows are the columns of the inverse 3x3.
    const V3d& r = m.right;
    const V3d& u = m.up;
    const V3d& a = m.at;
    const float det = r.x * (u.y * a.z - u.z * a.y) - r.y * (u.x * a.z - u.z * a.x) + r.z * (u.x * a.y - u.y * a.x);
    // Refused with out untouched. The bound is absolute, so a uniform scale of 0.00001
    // (determinant 1e-15) already counts as singular.
    if (std::fabs(det) < 1e-12f)
        return false;
    const float inv = 1.0f / det;
    Matrix result;
    result.right = {(u.y * a.z - u.z * a.y) * inv, (r.z * a.y - r.y * a.z) * inv, (r.y * u.z - r.z * u.y) * inv};
    result.up = {(u.z * a.x - u.x * a.z) * inv, (r.x * a.z - r.z * a.x) * inv, (r.z * u.x - r.x * u.z) * inv};
    result.at = {(u.x * a.y - u.y * a.x) * inv, (r.y * a.x - r.x * a.y) * inv, (r.x * u.y - r.y * u.x) * inv};
    // The old position goes through the inverse axes and is negated: a uniform scale of 2 with pos
    // (4, 0, 0) inverts to a scale of 0.5 with pos (-2, 0, 0).
    const V3d p = TransformVector(result, m.pos);
    result.pos = {-p.x, -p.y, -p.z};
    result.flags = m.flags & (MATRIX_ORTHONORMAL | MATRIX_IDENTITY);
    // Stored last, since r, u and a refer into m, which may be the same matrix as out.
    out = result;
    return true;
}

}  // namespace kit
