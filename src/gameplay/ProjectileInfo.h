// CProjectileInfo: the rockets, Molotov cocktails and grenades in flight. Each of the 32 records
// owns one CProjectile, an object the world's physics moves; each frame the table looks whether a
// projectile should go off (its time run out) and then starts the explosion of its kind and
// deletes the object. The contact tests of rockets and Molotovs and the rocket's smoke trail come
// with the projectiles' own code; until then a projectile goes off when its time runs out.
#pragma once

#include <cstdint>

#include "core/Vector.h"
#include "world/Object.h"

class CEntity;

// A projectile's object: light, bouncy and fire-proof.
class CProjectile : public CObject
{
public:
    static constexpr int32_t kRocketModel = 179;
    static constexpr int32_t kMolotovModel = 174;
    static constexpr int32_t kGrenadeModel = 170;

    explicit CProjectile(int32_t model);
    ~CProjectile() override;
};

class CProjectileInfo
{
public:
    static constexpr int kNumProjectiles = 32;

    // The record, its fields in order.
    int32_t weaponType = 11;     // eWeaponType: 8 rocket, 10 Molotov, 11 grenade
    CEntity* creator = nullptr;  // thrower or shooter (watched)
    uint32_t endTime = 0;        // game ms at which it goes off
    uint8_t inUse = 0;
    CVector lastPosition;        // the object's position after the previous update

    // Every record free (type 11), no objects; level load.
    static void Initialise();
    // Every record back to its state before Initialise; the world deletes the objects.
    static void Shutdown();
    // A rocket (8), Molotov (10) or grenade (11) from the creator at the position with the power;
    // false for another type (reported to the error hook), when all 32 records fly or when the
    // object pool is full.
    static bool AddProjectile(CEntity* creator, int32_t weaponType, const CVector& position, float power);
    // Sets off every projectile whose time has run out; per frame from CWeapon::UpdateWeapons.
    static void Update();
    // The explosion of the kind at once at the position (2 rocket, 1 Molotov, 0 grenade); nothing
    // for other types.
    static void ExplodeImmediately(CEntity* creator, int32_t weaponType, const CVector& position);
    // The record's explosion at its object, then the record freed and the object deleted.
    static void RemoveProjectile(CProjectileInfo* info, CProjectile* object);
    // Every live record freed and its object deleted, without explosions.
    static void RemoveAllProjectiles();
    // Frees the record that carries the object, which is deleted; false when the object carries none.
    static bool RemoveIfThisIsAProjectile(CObject* object);

    static CProjectileInfo* GetProjectileInfo(int32_t index) { return &sInfos[index]; }
    static CProjectile* GetProjectileObject(int32_t index) { return sProjectiles[index]; }

private:
    static CProjectileInfo sInfos[kNumProjectiles];
    static CProjectile* sProjectiles[kNumProjectiles];
};
