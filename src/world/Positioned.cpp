/*
 * Turns an entity in place and tests its position against a rectangle or box.
 */
#include "world/Positioned.h"

#include <algorithm>

namespace {

// `value` between the two bounds, whichever of them is the smaller one.
bool Between(float value, float a, float b)
{
    // Bounds of 5 and -5 accept -5 to 5; a NaN value is rejected.
    return value >= std::min(a, b) && value <= std::max(a, b);
}

}  // namespace

void CPositioned::TurnToHeading(float heading)
{
    // Put back after SetRotateZ, so the position holds whatever that call does to it.
    const CVector position = matrix.position;
    matrix.SetRotateZ(heading);
    matrix.position = position;
}

bool CPositioned::InRect2D(float x1, float y1, float x2, float y2) const
{
    const CVector& p = matrix.position;
    return Between(p.x, x1, x2) && Between(p.y, y1, y2);
}

bool CPositioned::InBox3D(float x1, float y1, float z1, float x2, float y2, float z2) const
{
    const CVector& p = matrix.position;
    return Between(p.x, x1, x2) && Between(p.y, y1, y2) && Between(p.z, z1, z2);
}
