// CMatrix: an orientation and a position, optionally kept in step with a kit matrix.
//
// Rows are right (image of local x), forward (local y, the facing direction), up (local z) and
// position, each followed by a spare word, exactly the layout of the kit's matrix. A local point
// (a, b, c) lies at position + a*right + b*forward + c*up. Writes into the rows never reach the
// attached kit matrix by themselves: only Assign and UpdateRwMatrix write through.
#pragma once

#include <cstdint>

#include "core/Vector.h"
#include "platform/kit/Kit.h"

class CMatrix
{
public:
    CVector right;
    uint32_t rightSpare = 0;
    CVector forward;
    uint32_t forwardSpare = 0;
    CVector up;
    uint32_t upSpare = 0;
    CVector position;
    uint32_t positionSpare = 0;
    kit::Matrix* attached = nullptr;
    bool ownsAttached = false;

    // ---- construction and the kit matrix ----------------------------------------------------
    CMatrix() = default;
    // An unattached copy of the four rows of `other`.
    CMatrix(const CMatrix& other) { CopyOnlyMatrix(other); }
    // Attached to `kitMatrix` (destroyed with this one when `owns`), values read from it.
    CMatrix(kit::Matrix* kitMatrix, bool owns);
    // Destroys an owned attached kit matrix. (It does not hand the matrix itself to anything, so
    // that a matrix built for a moment can stay in registers.)
    ~CMatrix()
    {
        if (attached && ownsAttached)
            kit::MatrixDestroy(attached);
    }
    // Assign: copies the rows (spare words too), keeps the own attachment, then writes through.
    CMatrix& operator=(const CMatrix& other)
    {
        if (this != &other)
            Assign(other);
        return *this;
    }

    void AttachRwMatrix(kit::Matrix* kitMatrix, bool owns);
    void AttachRwMatrixAndWrite(kit::Matrix* kitMatrix, bool owns);
    // Destroys an owned attached kit matrix; the owns flag keeps its value.
    void Detach();
    void UpdateFromRwMatrix()
    {
        if (!attached)
            return;
        right = CVector(attached->right.x, attached->right.y, attached->right.z);
        forward = CVector(attached->up.x, attached->up.y, attached->up.z);
        up = CVector(attached->at.x, attached->at.y, attached->at.z);
        position = CVector(attached->pos.x, attached->pos.y, attached->pos.z);
    }
    // Copies the twelve floats into the attached kit matrix and marks it updated; nothing when unattached.
    void UpdateRwMatrix()
    {
        if (!attached)
            return;
        attached->right = {right.x, right.y, right.z};
        attached->up = {forward.x, forward.y, forward.z};
        attached->at = {up.x, up.y, up.z};
        attached->pos = {position.x, position.y, position.z};
        kit::MatrixUpdate(attached);
    }
    void Assign(const CMatrix& other)
    {
        CopyOnlyMatrix(other);
        UpdateRwMatrix();
    }
    // Copies the four rows without writing through.
    void CopyOnlyMatrix(const CMatrix& other)
    {
        right = other.right;
        rightSpare = other.rightSpare;
        forward = other.forward;
        forwardSpare = other.forwardSpare;
        up = other.up;
        upSpare = other.upSpare;
        position = other.position;
        positionSpare = other.positionSpare;
    }

    // ---- values (none of these writes through) -----------------------------------------------
    void SetIdentity();
    void ResetOrientation();
    void SetScale(float s);
    void SetTranslate(float x, float y, float z);
    void SetRotateXOnly(float angle);
    void SetRotateYOnly(float angle);
    void SetRotateZOnly(float angle);
    void SetRotateX(float angle);
    void SetRotateY(float angle);
    void SetRotateZ(float angle);
    // Rotation about the fixed y axis by ay, then about x by ax, then about z by az; position zero.
    void SetRotate(float ax, float ay, float az);
    void RotateX(float angle);
    void RotateZ(float angle);
    void Rotate(float ax, float ay, float az);
    void AddInPlace(const CMatrix& other);
    // up = |right x forward|, right = |forward x up|, forward = up x right. No zero guard.
    void Reorthogonalise();

    // ---- rows ---------------------------------------------------------------------------------
    CVector& GetRight() { return right; }
    CVector& GetForward() { return forward; }
    CVector& GetUp() { return up; }
    CVector& GetPosition() { return position; }
    const CVector& GetRight() const { return right; }
    const CVector& GetForward() const { return forward; }
    const CVector& GetUp() const { return up; }
    const CVector& GetPosition() const { return position; }
};

// The small operations every placed, moved or drawn thing does many times a frame are kept here,
// where the compiler sees them at every call.

// Local direction to world.
inline CVector Multiply3x3(const CMatrix& m, const CVector& v)
{
    return CVector(m.right.x * v.x + m.forward.x * v.y + m.up.x * v.z,
                   m.right.y * v.x + m.forward.y * v.y + m.up.y * v.z,
                   m.right.z * v.x + m.forward.z * v.y + m.up.z * v.z);
}
// World direction to local; note the vector comes first.
inline CVector Multiply3x3Transposed(const CVector& v, const CMatrix& m)
{
    return CVector(DotProduct(m.right, v), DotProduct(m.forward, v), DotProduct(m.up, v));
}
// Local point to world.
inline CVector MultiplyMatrixVector(const CMatrix& m, const CVector& v)
{
    return Multiply3x3(m, v) + m.position;
}
// Applies B first, then A.
inline CMatrix MultiplyMatrices(const CMatrix& a, const CMatrix& b)
{
    CMatrix result;
    result.right = Multiply3x3(a, b.right);
    result.forward = Multiply3x3(a, b.forward);
    result.up = Multiply3x3(a, b.up);
    result.position = MultiplyMatrixVector(a, b.position);
    return result;
}
// The rigid inverse of src, written into dst's four rows (dst's attachment is not touched).
inline void InvertMatrix(const CMatrix& src, CMatrix& dst)
{
    // Read everything first so that src and dst may be the same matrix.
    const CVector r = src.right, f = src.forward, u = src.up, p = src.position;
    dst.right = CVector(r.x, f.x, u.x);
    dst.forward = CVector(r.y, f.y, u.y);
    dst.up = CVector(r.z, f.z, u.z);
    dst.position = CVector(-DotProduct(r, p), -DotProduct(f, p), -DotProduct(u, p));
}
inline CMatrix MakeInverseMatrix(const CMatrix& src)
{
    CMatrix result;
    InvertMatrix(src, result);
    return result;
}

inline CMatrix operator*(const CMatrix& a, const CMatrix& b)
{
    return MultiplyMatrices(a, b);
}
inline CVector operator*(const CMatrix& m, const CVector& v)
{
    return MultiplyMatrixVector(m, v);
}
