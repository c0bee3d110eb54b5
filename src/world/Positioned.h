// CPositioned: the root of everything placed in the world: an orientation and a position.
#pragma once

#include "core/Matrix.h"

class CPositioned
{
public:
    CMatrix matrix;  // orientation; its position row is the entity's position

    CPositioned() = default;
    virtual ~CPositioned() = default;

    // A rotation about z by `heading` (radians), the position kept.
    void TurnToHeading(float heading);
    // True when the position's x and y lie in the rectangle of the two corners (given in any
    // order), bounds included.
    bool InRect2D(float x1, float y1, float x2, float y2) const;
    // True when the position lies in the box of the two corners (given in any order), bounds
    // included.
    bool InBox3D(float x1, float y1, float z1, float x2, float y2, float z2) const;
};
