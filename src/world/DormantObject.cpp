/*
 * Takes over an entity's model index first, because attaching the render object counts a user of
 * that model.
 */
#include "world/DormantObject.h"

CDormantObject::CDormantObject(CEntity& entity)
{
    AssignModelOnly(entity.modelIndex);
    if (entity.renderObject)
        AttachRenderObject(entity.renderObject);
    entity.ReleaseRenderObject();
    level = entity.level;
}
