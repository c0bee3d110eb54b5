#include "gameplay/ProjectileInfo.h"

// No weapon fires projectiles yet, so no object ever carries one.
bool CProjectileInfo::RemoveIfThisIsAProjectile(CObject*)
{
    return false;
}

void CProjectileInfo::RemoveAllProjectiles()
{}
