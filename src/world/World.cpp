#include "world/World.h"

// The world has no sector lists yet, so there is nothing to link into or out of.
void CWorld::AddEntity(CEntity*)
{}

void CWorld::RemoveEntity(CEntity*)
{}
