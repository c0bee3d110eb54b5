/*
 * Works from MagnitudeSqr; Normalise divides only when it is above zero, so (3, 4) becomes (0.6,
 * 0.8).
 */
#include "core/Vector2D.h"

#include <cmath>

float CVector2D::Magnitude() const
{
    return std::sqrt(MagnitudeSqr());
}

void CVector2D::Normalise()
{
    const float q = MagnitudeSqr();
    if (q > 0.0f) {
        const float inverse = 1.0f / std::sqrt(q);
        x *= inverse;
        y *= inverse;
    } else {
        x = 1.0f;
    }
}
