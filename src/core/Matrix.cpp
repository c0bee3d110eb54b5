#include "core/Matrix.h"

#include <cmath>

#include "platform/kit/Kit.h"

namespace {

void ReadKit(CMatrix& m, const kit::Matrix& k)
{
    m.right = CVector(k.right.x, k.right.y, k.right.z);
    m.forward = CVector(k.up.x, k.up.y, k.up.z);
    m.up = CVector(k.at.x, k.at.y, k.at.z);
    m.position = CVector(k.pos.x, k.pos.y, k.pos.z);
}

void WriteKit(const CMatrix& m, kit::Matrix& k)
{
    k.right = {m.right.x, m.right.y, m.right.z};
    k.up = {m.forward.x, m.forward.y, m.forward.z};
    k.at = {m.up.x, m.up.y, m.up.z};
    k.pos = {m.position.x, m.position.y, m.position.z};
}

void CopyRows(CMatrix& dst, const CMatrix& src)
{
    dst.right = src.right;
    dst.rightSpare = src.rightSpare;
    dst.forward = src.forward;
    dst.forwardSpare = src.forwardSpare;
    dst.up = src.up;
    dst.upSpare = src.upSpare;
    dst.position = src.position;
    dst.positionSpare = src.positionSpare;
}

// Rotation of the three rows by R, whose columns are the given images of the axes.
CVector Apply(const CVector& r, const CVector& f, const CVector& u, const CVector& v)
{
    return CVector(r.x * v.x + f.x * v.y + u.x * v.z, r.y * v.x + f.y * v.y + u.y * v.z,
                   r.z * v.x + f.z * v.y + u.z * v.z);
}

// Multiplies by 1 / sqrt(|v|²) with no guard against zero, as the reorthogonalisation wants.
CVector Unguarded(const CVector& v)
{
    const float inverse = 1.0f / std::sqrt(v.MagnitudeSqr());
    return CVector(v.x * inverse, v.y * inverse, v.z * inverse);
}

}  // namespace

// ---- construction and the kit matrix --------------------------------------------------------

CMatrix::CMatrix(const CMatrix& other)
{
    CopyRows(*this, other);
}

CMatrix::CMatrix(kit::Matrix* kitMatrix, bool owns)
{
    AttachRwMatrix(kitMatrix, owns);
}

CMatrix::~CMatrix()
{
    Detach();
}

CMatrix& CMatrix::operator=(const CMatrix& other)
{
    if (this != &other)
        Assign(other);
    return *this;
}

void CMatrix::AttachRwMatrix(kit::Matrix* kitMatrix, bool owns)
{
    Detach();
    attached = kitMatrix;
    ownsAttached = owns;
    if (attached)
        UpdateFromRwMatrix();
}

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
    attached = nullptr;
}

void CMatrix::UpdateFromRwMatrix()
{
    if (attached)
        ReadKit(*this, *attached);
}

void CMatrix::UpdateRwMatrix()
{
    if (!attached)
        return;
    WriteKit(*this, *attached);
    kit::MatrixUpdate(attached);
}

void CMatrix::Assign(const CMatrix& other)
{
    CopyRows(*this, other);
    UpdateRwMatrix();
}

void CMatrix::CopyOnlyMatrix(const CMatrix& other)
{
    CopyRows(*this, other);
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
        *row = Apply(rotation.right, rotation.forward, rotation.up, *row);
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
    up = Unguarded(CrossProduct(right, forward));
    right = Unguarded(CrossProduct(forward, up));
    forward = CrossProduct(up, right);
}

// ---- free functions -------------------------------------------------------------------------

CMatrix MultiplyMatrices(const CMatrix& a, const CMatrix& b)
{
    CMatrix result;
    result.right = Multiply3x3(a, b.right);
    result.forward = Multiply3x3(a, b.forward);
    result.up = Multiply3x3(a, b.up);
    result.position = MultiplyMatrixVector(a, b.position);
    return result;
}

void InvertMatrix(const CMatrix& src, CMatrix& dst)
{
    // Read everything first so that src and dst may be the same matrix.
    const CVector r = src.right, f = src.forward, u = src.up, p = src.position;
    dst.right = CVector(r.x, f.x, u.x);
    dst.forward = CVector(r.y, f.y, u.y);
    dst.up = CVector(r.z, f.z, u.z);
    dst.position = CVector(-DotProduct(r, p), -DotProduct(f, p), -DotProduct(u, p));
}

CMatrix MakeInverseMatrix(const CMatrix& src)
{
    CMatrix result;
    InvertMatrix(src, result);
    return result;
}

CVector Multiply3x3(const CMatrix& m, const CVector& v)
{
    return Apply(m.right, m.forward, m.up, v);
}

CVector Multiply3x3Transposed(const CVector& v, const CMatrix& m)
{
    return CVector(DotProduct(m.right, v), DotProduct(m.forward, v), DotProduct(m.up, v));
}

CVector MultiplyMatrixVector(const CMatrix& m, const CVector& v)
{
    return Multiply3x3(m, v) + m.position;
}
