#include "world/Entity.h"

#include "core/Random.h"

CEntity::CEntity() : type(ENTITY_TYPE_NONE), status(4)
{
    flags.isVisible = true;
    randomSeed = static_cast<uint16_t>(GetRandomNumber());
}
