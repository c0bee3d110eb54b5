#include "world/PhysicalEntity.h"

#include "core/Debug.h"
#include "world/PtrNode.h"
#include "world/World.h"

CPhysicalEntity::CPhysicalEntity()
{
    flags.usesCollision = true;
}

// Collision processing between entities is not built yet: no two entities touch.
int32_t CPhysicalEntity::CollideWithEntity(CEntity*, CCollisionPoint*)
{
    return 0;
}

void CPhysicalEntity::JoinMovingList()
{
    if (movingNode)
        return;
    movingNode = CWorld::sMovingList.AddItem(this);
    if (!movingNode)
        TraceMessage("No PtrNode left: model %d does not join the moving list\n", modelIndex);
}

void CPhysicalEntity::LeaveMovingList()
{
    if (!movingNode)
        return;
    CWorld::sMovingList.DeleteNode(movingNode);
    movingNode = nullptr;
}
