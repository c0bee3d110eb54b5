// CMatrix: an orientation and a position, optionally kept in step with a kit matrix.
//
// Rows are right (image of local x), forward (local y, the facing direction), up (local z) and
// position, each followed by a spare word, exactly the layout of the kit's matrix. A local point
// (a, b, c) lies at position + a*right + b*forward + c*up. Writes into the rows never reach the
// attached kit matrix by themselves: only Assign and UpdateRwMatrix write through.
#pragma once

#include <cstdint>

#include "core/Vector.h"

namespace kit {
struct Matrix;
}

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
    CMatrix(const CMatrix& other);
    // Attached to `kitMatrix` (destroyed with this one when `owns`), values read from it.
    CMatrix(kit::Matrix* kitMatrix, bool owns);
    ~CMatrix();
    // Assign: copies the rows (spare words too), keeps the own attachment, then writes through.
    CMatrix& operator=(const CMatrix& other);

    void AttachRwMatrix(kit::Matrix* kitMatrix, bool owns);
    void AttachRwMatrixAndWrite(kit::Matrix* kitMatrix, bool owns);
    // Destroys an owned attached kit matrix; the owns flag keeps its value.
    void Detach();
    void UpdateFromRwMatrix();
    // Copies the twelve floats into the attached kit matrix and marks it updated; nothing when unattached.
    void UpdateRwMatrix();
    void Assign(const CMatrix& other);
    // Copies the four rows without writing through.
    void CopyOnlyMatrix(const CMatrix& other);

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

// Applies B first, then A.
CMatrix MultiplyMatrices(const CMatrix& a, const CMatrix& b);
// The rigid inverse of src, written into dst's four rows (dst's attachment is not touched).
void InvertMatrix(const CMatrix& src, CMatrix& dst);
CMatrix MakeInverseMatrix(const CMatrix& src);
// Local direction to world.
CVector Multiply3x3(const CMatrix& m, const CVector& v);
// World direction to local; note the vector comes first.
CVector Multiply3x3Transposed(const CVector& v, const CMatrix& m);
// Local point to world.
CVector MultiplyMatrixVector(const CMatrix& m, const CVector& v);

inline CMatrix operator*(const CMatrix& a, const CMatrix& b)
{
    return MultiplyMatrices(a, b);
}
inline CVector operator*(const CMatrix& m, const CVector& v)
{
    return MultiplyMatrixVector(m, v);
}
