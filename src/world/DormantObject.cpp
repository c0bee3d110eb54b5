#include "world/DormantObject.h"

CDormantObject::CDormantObject(CEntity& entity)
{
    modelIndex = entity.modelIndex;
    renderObject = entity.renderObject;
    entity.renderObject = nullptr;
    level = entity.level;
}
