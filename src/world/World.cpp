#include "world/World.h"

#include "world/Entity.h"

// The world has no sector lists yet, so there is nothing to set up, empty or place.
void CWorld::Init()
{
    CEntity::ClearMissingColModelTraces();
}

void CWorld::Shutdown()
{}

void CWorld::ResetForRestart()
{}

void CWorld::ClearAllSectorLists()
{}

void CWorld::UpdateEntities()
{}

void CWorld::AddEffectsForMap()
{}

void CWorld::GroundListedDummies()
{}

// The world has no sector lists yet, so there is nothing to link into or out of.
void CWorld::AddEntity(CEntity*)
{}

void CWorld::RemoveEntity(CEntity*)
{}

// With no sector lists there is nothing for a line to hit.
bool CWorld::CastLine(const CVector&, const CVector&, CCollisionPoint&, CEntity*& entity, bool, bool, bool, bool, bool,
                      bool, bool)
{
    entity = nullptr;
    return false;
}

bool CWorld::CastDown(const CVector&, float, CCollisionPoint&, CEntity*& entity, bool, bool, bool, bool, bool, bool,
                      CStoredGroundTriangle*)
{
    entity = nullptr;
    return false;
}
