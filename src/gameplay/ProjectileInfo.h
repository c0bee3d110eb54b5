// CProjectileInfo: the live projectiles (rockets, grenades, molotovs) and the objects that carry them.
#pragma once

class CObject;

class CProjectileInfo
{
public:
    // Ends the projectile that `object` carries (object removed and deleted); false when the object
    // carries none.
    static bool RemoveIfThisIsAProjectile(CObject* object);
    // Ends every live projectile.
    static void RemoveAllProjectiles();
};
