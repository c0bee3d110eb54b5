// CCompositeInstance: a placed instance of a composite model: where it stands and which atomic
// model it shows. The model information store keeps them; the composite models build their clumps
// from them.
#pragma once

#include <cstdint>

#include "world/Positioned.h"

class CCompositeInstance : public CPositioned
{
public:
    int32_t modelIndex = -1;
};
