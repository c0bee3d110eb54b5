// CDormantObject: stands in, in the Dummys pool, for a placed dynamic object while it is not a live
// CObject.
#pragma once

#include "world/Dummy.h"

class CDormantObject : public CDummy
{
public:
    CDormantObject() = default;
    // From a live entity: the same model and level; the entity's render object passes to the new
    // dormant object and the entity lets go of it.
    explicit CDormantObject(CEntity& entity);
};
