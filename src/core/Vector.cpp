/*
 * Takes lengths from MagnitudeSqr; Normalise tests the square first and so does not divide by
 * zero.
 */
#include "core/Vector.h"

#include <cmath>

float CVector::Magnitude() const
{
    return std::sqrt(MagnitudeSqr());
}

void CVector::Normalise()
{
    const float q = MagnitudeSqr();
    if (q > 0.0f) {
        const float inverse = 1.0f / std::sqrt(q);
        x *= inverse;
        y *= inverse;
        z *= inverse;
    } else {
        x = 1.0f;
    }
}
