// CPositioned: the root of everything placed in the world: an orientation and a position.
#pragma once

#include "core/Matrix.h"

class CPositioned
{
public:
    CMatrix matrix;  // orientation; its position row is the entity's position

    CPositioned() = default;
    virtual ~CPositioned() = default;
};
