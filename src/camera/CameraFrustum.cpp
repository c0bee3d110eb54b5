// The camera's view frustum: the inverse camera matrix, the side planes of the view pyramid in
// camera space and the sphere test the renderer, the path code and the effects cull with.
#include <cmath>
#include <initializer_list>

#include "camera/Camera.h"
#include "render/KitHelpers.h"

namespace {

enum
{
    PLANE_RIGHT = 0,
    PLANE_LEFT = 1,
    PLANE_BOTTOM = 2,
    PLANE_TOP = 3,
};

}  // namespace

// Camera space: x along the camera's right, y forward (depth), z up. The vertical planes use the
// horizontal half angle with their normals scaled by height / width, so they test loosely.
void CCamera::CalculateViewFrustum()
{
    InvertMatrix(matrix, inverseMatrix);

    const float a = GetFieldOfView() * 3.1415927f / 180.0f * 0.5f;
    const float c = std::cos(a);
    const float s = std::sin(a);
    int width = 0, height = 0;
    GetScreenSize(width, height);
    const float q = static_cast<float>(height) / static_cast<float>(width);
    frustumNormals[PLANE_RIGHT] = CVector(c, -s, 0.0f);
    frustumNormals[PLANE_LEFT] = CVector(-c, -s, 0.0f);
    frustumNormals[PLANE_BOTTOM] = CVector(0.0f, -q * s, -q * c);
    frustumNormals[PLANE_TOP] = CVector(0.0f, -q * s, q * c);

    CVector& forward = matrix.GetForward();
    if (forward.x == 0.0f && forward.y == 0.0f)
        forward.x = 0.0001f;  // straight up or down: the heading stays as it was
    else
        cameraHeading = std::atan2(forward.x, forward.y);

    const float length = std::sqrt(forward.x * forward.x + forward.y * forward.y);
    if (length == 0.0f) {
        forward2D.x = 1.0f;
    } else {
        forward2D.x = forward.x / length;
        forward2D.y = forward.y / length;
    }
}

bool CCamera::IsSphereVisible(const CVector& centre, float radius) const
{
    return IsSphereVisible(centre, radius, inverseMatrix);
}

bool CCamera::IsSphereVisible(const CVector& centre, float radius, const CMatrix& inverse) const
{
    const CVector p = MultiplyMatrixVector(inverse, centre);
    if (p.y + radius < frustumNearClip || p.y - radius > frustumFarClip)
        return false;
    for (int plane : {PLANE_RIGHT, PLANE_LEFT}) {
        const CVector& n = frustumNormals[plane];
        if (radius < p.x * n.x + p.y * n.y)
            return false;
    }
    for (int plane : {PLANE_BOTTOM, PLANE_TOP}) {
        const CVector& n = frustumNormals[plane];
        if (radius < p.y * n.y + p.z * n.z)
            return false;
    }
    return true;
}
