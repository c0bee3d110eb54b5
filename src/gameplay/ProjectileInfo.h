// CProjectileInfo: the rockets, Molotov cocktails and grenades in flight. Each of the 32 records
// owns one CProjectile, an object the world's physics moves (gravity, bounces); each frame the
// table looks whether a projectile should go off: a rocket on contact, a Molotov on contact once
// it is clear of its thrower, any of them when its time runs out. Going off starts the explosion
// of its kind and deletes the object. The records watch their objects: an object deleted by
// anyone else frees its record at the next update.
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
    // Per frame from CWeapon::UpdateWeapons, in record order: a lost creator is forgotten and a
    // record whose object is gone freed; a rocket trails smoke; a projectile whose time has run
    // out goes off; else a rocket goes off when its object collided, its stretch since the last
    // update is blocked or it strikes an aircraft, a Molotov on the same contacts once it was 2.0
    // squared or more from its thrower (or has none). The object is left out of its own tests.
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
    // Whether a live projectile's object lies in the box (bounds included; the corners of each
    // pair may come in either order); with `remove` every such projectile is freed and its object
    // deleted, without explosions.
    static bool IsProjectileInRange(float x1, float x2, float y1, float y2, float z1, float z2, bool remove);

    static CProjectileInfo* GetProjectileInfo(int32_t index) { return &sInfos[index]; }
    static CProjectile* GetProjectileObject(int32_t index) { return static_cast<CProjectile*>(sProjectiles[index]); }

private:
    // Frees the record and deletes its object, out of the world, without an explosion.
    static void Discard(int32_t index);

    static CProjectileInfo sInfos[kNumProjectiles];
    // The records' objects, watched: an object deleted elsewhere leaves null here.
    static CEntity* sProjectiles[kNumProjectiles];
};
