/*
 * Fills, rotates, sums and re-squares the four rows of a CMatrix and ties it to a kit matrix.
 * Attaching either reads the rows from the kit matrix or writes them to it; from then on the two
 * are separate copies, and the functions that set or turn rows change just the CMatrix. A caller
 * that wants the kit matrix to follow calls UpdateRwMatrix afterwards. Angles are in radians.
 */
#include "core/Matrix.h"

#include <cmath>

namespace {

// Multiplies by 1 / sqrt(|v|²) with no guard against zero, as the reorthogonalisation wants.
CVector Unguarded(const CVector& v)
{
    const float inverse = 1.0f / std::sqrt(v.MagnitudeSqr());
    return CVector(v.x * inverse, v.y * inverse, v.z * inverse);
}

}  // namespace

// ---- construction and the kit matrix --------------------------------------------------------

CMatrix::CMatrix(kit::Matrix* kitMatrix, bool owns)
{
    AttachRwMatrix(kitMatrix, owns);
}

// The kit matrix is the source here: its values overwrite the rows. A null kitMatrix just drops
// the old attachment and leaves the rows as they are.
void CMatrix::AttachRwMatrix(kit::Matrix* kitMatrix, bool owns)
{
    Detach();
    attached = kitMatrix;
    ownsAttached = owns;
    if (attached)
        UpdateFromRwMatrix();
}

// The other direction: the rows win and are copied out at once. Null needs no test, as
// UpdateRwMatrix returns when nothing is attached.
void CMatrix::AttachRwMatrixAndWrite(kit::Matrix* kitMatrix, bool owns)
{
    Detach();
    attached = kitMatrix;
    ownsAttached = owns;
    UpdateRwMatrix();
}

void CMatrix::Detach()
{
    if (attached && ownsAttached)
        kit::MatrixDestroy(attached);
    // Without this the destructor or the next Detach would destroy an owned matrix a second time.
    attached = nullptr;
}


// ---- values ---------------------------------------------------------------------------------

void CMatrix::SetIdentity()
{
    ResetOrientation();
    position = CVector(0.0f, 0.0f, 0.0f);
}

void CMatrix::ResetOrientation()
{
    right = CVector(1.0f, 0.0f, 0.0f);
    forward = CVector(0.0f, 1.0f, 0.0f);
    up = CVector(0.0f, 0.0f, 1.0f);
}

void CMatrix::SetScale(float s)
{
    right = CVector(s, 0.0f, 0.0f);
    forward = CVector(0.0f, s, 0.0f);
    up = CVector(0.0f, 0.0f, s);
    position = CVector(0.0f, 0.0f, 0.0f);
}

void CMatrix::SetTranslate(float x, float y, float z)
{
    ResetOrientation();
    position = CVector(x, y, z);
}

// Position is kept. A quarter turn has c = 0 and s = 1, so forward becomes (0, 0, 1) and up (0,
// -1, 0).
void CMatrix::SetRotateXOnly(float angle)
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    right = CVector(1.0f, 0.0f, 0.0f);
    forward = CVector(0.0f, c, s);
    up = CVector(0.0f, -s, c);
}

void CMatrix::SetRotateYOnly(float angle)
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    right = CVector(c, 0.0f, -s);
    forward = CVector(0.0f, 1.0f, 0.0f);
    up = CVector(s, 0.0f, c);
}

void CMatrix::SetRotateZOnly(float angle)
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    right = CVector(c, s, 0.0f);
    forward = CVector(-s, c, 0.0f);
    up = CVector(0.0f, 0.0f, 1.0f);
}

void CMatrix::SetRotateX(float angle)
{
    SetRotateXOnly(angle);
    position = CVector(0.0f, 0.0f, 0.0f);
}

void CMatrix::SetRotateY(float angle)
{
    SetRotateYOnly(angle);
    position = CVector(0.0f, 0.0f, 0.0f);
}

void CMatrix::SetRotateZ(float angle)
{
    SetRotateZOnly(angle);
    position = CVector(0.0f, 0.0f, 0.0f);
}

void CMatrix::SetRotate(float ax, float ay, float az)
{
    const float cx = std::cos(ax), sx = std::sin(ax);
    const float cy = std::cos(ay), sy = std::sin(ay);
    const float cz = std::cos(az), sz = std::sin(az);
    right = CVector(cz * cy - sz * sx * sy, sz * cy + cz * sx * sy, -cx * sy);
    forward = CVector(-sz * cx, cz * cx, sx);
    up = CVector(cz * sy + sz * sx * cy, sz * sy - cz * sx * cy, cx * cy);
    position = CVector(0.0f, 0.0f, 0.0f);
}

void CMatrix::RotateX(float angle)
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    // Position turns like the other rows, so the whole placement swings about the origin instead
    // of turning on the spot.
    for (CVector* row : {&right, &forward, &up, &position})
        *row = CVector(row->x, c * row->y - s * row->z, s * row->y + c * row->z);
}

void CMatrix::RotateZ(float angle)
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    for (CVector* row : {&right, &forward, &up, &position})
        *row = CVector(c * row->x - s * row->y, s * row->x + c * row->y, row->z);
}

void CMatrix::Rotate(float ax, float ay, float az)
{
    CMatrix rotation;
    rotation.SetRotate(ax, ay, az);
    for (CVector* row : {&right, &forward, &up, &position})
        *row = Multiply3x3(rotation, *row);
}

void CMatrix::AddInPlace(const CMatrix& other)
{
    right += other.right;
    forward += other.forward;
    up += other.up;
    position += other.position;
}

void CMatrix::Reorthogonalise()
{
    // Forward keeps its direction and right takes up the skew: right (1, 0, 0) with forward (1, 1,
    // 0) ends as right (0.71, -0.71, 0) and forward (0.71, 0.71, 0). Parallel rows give a zero
    // cross product and end as NaN.
    up = Unguarded(CrossProduct(right, forward));
    right = Unguarded(CrossProduct(forward, up));
    // Up and right are perpendicular unit vectors by now, so this needs no scaling.
    forward = CrossProduct(up, right);
}
