// CPhysicalEntity: an entity that moves and collides (objects, vehicles, peds).
#pragma once

#include <cstdint>

#include "core/Vector.h"
#include "world/Entity.h"

class CPtrNode;
struct CCollisionPoint;

// The physical flags of an entity that moves and collides.
struct CPhysicalFlags
{
    bool heavyInImpacts : 1 = false;  // twice the mass in entity-to-entity impacts
    bool affectedByGravity : 1 = false;
    bool isFixed : 1 = false;    // infinite mass
    bool isInWater : 1 = false;  // set by the floating code
    bool spare4 : 1 = false;
    bool spare5 : 1 = false;
    bool forceFinalCollisionTest : 1 = false;
    bool passedThroughThisStep : 1 = false;
};

class CPhysicalEntity : public CEntity
{
public:
    CVector moveSpeed;  // units per fiftieth of a second
    CPhysicalFlags physicalFlags;
    int32_t audioEntity = -5;         // handle of the entity's audio entity with CGameAudio; -5 none
    CPtrNode* movingNode = nullptr;  // the entity's node on the world's moving list, or none

    // Takes part in collision from the start.
    CPhysicalEntity();

    // Onto the head of the world's moving list (nothing when it is on it already; traced when no
    // PtrNode is left), and off it again.
    void JoinMovingList();
    void LeaveMovingList();

    // Slot 17: the contacts between this entity's collision model and the other's, written to
    // `points`; their number.
    virtual int32_t CollideWithEntity(CEntity* other, CCollisionPoint* points);
};
