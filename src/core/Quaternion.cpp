/*
 * Turns a unit quaternion into the three rotation rows of a matrix, leaving its position alone,
 * and blends two quaternions along the arc between them.
 */
#include "core/Quaternion.h"

#include <cmath>

#include "core/Matrix.h"

void CQuaternion::GetMatrix(CMatrix& destination) const
{
    destination.right =
        CVector(1.0f - 2.0f * y * y - 2.0f * z * z, 2.0f * x * y + 2.0f * w * z, 2.0f * x * z - 2.0f * w * y);
    destination.forward =
        CVector(2.0f * x * y - 2.0f * w * z, 1.0f - 2.0f * x * x - 2.0f * z * z, 2.0f * y * z + 2.0f * w * x);
    destination.up =
        CVector(2.0f * x * z + 2.0f * w * y, 2.0f * y * z - 2.0f * w * x, 1.0f - 2.0f * x * x - 2.0f * y * y);
}

void CQuaternion::Slerp(const CQuaternion& q1, const CQuaternion& q2, float theta, float invSinTheta, float t)
{
    // At angle 0 the sine has no inverse, so q2 is taken whatever t is.
    if (theta == 0.0f) {
        *this = q2;
        return;
    }
    constexpr float kHalfPi = 1.5707964f;
    constexpr float kPi = 3.1415927f;
    float w1;
    float w2;
    // Past a quarter turn q2 is negated for the shorter arc; sin(pi - theta) equals sin(theta), so
    // invSinTheta still fits.
    if (theta > kHalfPi) {
        const float u = kPi - theta;
        w1 = invSinTheta * std::sin((1.0f - t) * u);
        w2 = -invSinTheta * std::sin(t * u);
    } else {
        w1 = invSinTheta * std::sin((1.0f - t) * theta);
        w2 = invSinTheta * std::sin(t * theta);
    }
    x = w1 * q1.x + w2 * q2.x;
    y = w1 * q1.y + w2 * q2.y;
    z = w1 * q1.z + w2 * q2.z;
    w = w1 * q1.w + w2 * q2.w;
}
