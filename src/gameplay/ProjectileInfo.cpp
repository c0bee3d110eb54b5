/*
 * Launches, flies and ends the projectiles held in a fixed table of records. AddProjectile works
 * out a start matrix and velocity for the weapon, takes the first free record and puts a new
 * physics object into the world. Update then visits the live records each frame and ends those
 * whose time is up or whose contact test succeeds. Endings with an explosion pass through
 * RemoveProjectile and silent ones go straight to Discard, which frees the record and deletes the
 * object. A record and its object share one index in two static arrays, so both must change
 * together.
 */
#include "gameplay/ProjectileInfo.h"

#include <algorithm>
#include <cmath>

#include "core/Debug.h"
#include "core/Pools.h"
#include "core/Timer.h"
#include "gameplay/CombatHelpers.h"
#include "gameplay/Explosion.h"
#include "gameplay/HitEffects.h"
#include "gameplay/Weapon.h"
#include "gameplay/WeaponInfo.h"
#include "peds/Ped.h"
#include "render/Particle.h"
#include "vehicles/Helicopter.h"
#include "vehicles/Plane.h"
#include "world/World.h"

// Entry i here and entry i of sProjectiles describe the same projectile. RemoveProjectile relies
// on this when it turns a record's address into an index.
CProjectileInfo CProjectileInfo::sInfos[kNumProjectiles];
CEntity* CProjectileInfo::sProjectiles[kNumProjectiles] = {};

namespace {

constexpr uint32_t kRocketFuse = 1400;  // ms
constexpr uint32_t kThrownFuse = 2000;
constexpr ParticleType kParticleRocketSmoke = 16;
// A Molotov breaks on contact only once it was this far (squared) from its thrower.
constexpr float kMolotovClearance = 2.0f;

using combat::IsPlayerPed;
using combat::TargetOf;

// The result is -1 for a weapon without an explosion. The grenade's kind is 0, so callers must
// test for >= 0 and not for a nonzero value.
int32_t ExplosionOf(int32_t weaponType)
{
    switch (weaponType) {
    case WEAPONTYPE_ROCKETLAUNCHER:
        return EXPLOSION_ROCKET;
    case WEAPONTYPE_MOLOTOV:
        return EXPLOSION_MOLOTOV;
    case WEAPONTYPE_GRENADE:
        return EXPLOSION_GRENADE;
    default:
        return -1;
    }
}

// The record is free and forgets its creator.
void Free(CProjectileInfo& info)
{
    // The type, end time and last position stay behind as stale values, so inUse has to be checked
    // before they are read.
    info.inUse = 0;
    info.creator = nullptr;
}

// Whether the projectile met something since the last update: its object collided in the
// physics step, or the stretch it flew is blocked.
bool MetSomething(const CProjectileInfo& info, const CProjectile& object)
{
    // The collision flag covers what the physics step hit. The line from the last position covers
    // something thin that a fast object passed between two updates.
    return object.flags.hadCollision ||
           !CWorld::IsLineClear(info.lastPosition, object.matrix.GetPosition(), true, true, true, true, false, false,
                                false);
}

// Whether the projectile goes off on contact this frame (the object already left out of the
// world's tests).
bool GoesOffOnContact(const CProjectileInfo& info, const CProjectile& object)
{
    const CVector& at = object.matrix.GetPosition();
    switch (info.weaponType) {
    // The aircraft are tested only when the object met nothing else, because the conditions stop
    // at the first one that holds.
    case WEAPONTYPE_ROCKETLAUNCHER:
        return MetSomething(info, object) || CHelicopter::TestExplosionAgainstHelis(at) ||
               CPlane::TestProjectileAgainstPlanes(at);
    case WEAPONTYPE_MOLOTOV:
        // The distance is taken from the previous update's position and compared squared, so the
        // limit is about 1.41 units. At 1 unit the square is 1 and contact is ignored; at 1.5 it
        // is 2.25 and contact counts. Without a creator there is nobody to clear, and contact
        // counts at once.
        if (info.creator &&
            (info.lastPosition - info.creator->matrix.GetPosition()).MagnitudeSqr() < kMolotovClearance)
            return false;
        return MetSomething(info, object);
    default:
        return false;  // a grenade waits for its time
    }
}

}  // namespace

// ---- the object ---------------------------------------------------------------------------------

CProjectile::CProjectile(int32_t model) : CObject(model, true)
{
    mass = 1.0f;
    turnMass = 1.0f;
    airResistance = 0.99999f;
    elasticity = 0.75f;
    // This reads mass, so it must follow its assignment: 1.0 * 0.008 * 0.1 gives 0.0008.
    buoyancy = mass * 0.008f * 0.1f;
    flags.fireProof = true;
    creationKind = OBJECT_KIND_MISSION;
}

CProjectile::~CProjectile() = default;

// ---- the table ----------------------------------------------------------------------------------

void CProjectileInfo::Initialise()
{
    TraceMessage("Initialising CProjectileInfo...\n");
    // The objects are only forgotten here, not taken out of the world or deleted.
    // RemoveAllProjectiles is the call that does that for live ones.
    for (CProjectileInfo& info : sInfos)
        info = CProjectileInfo();
    std::fill(std::begin(sProjectiles), std::end(sProjectiles), nullptr);
    TraceMessage("CProjectileInfo ready\n");
}

void CProjectileInfo::Shutdown()
{
    TraceMessage("Shutting down CProjectileInfo...\n");
    for (CProjectileInfo& info : sInfos)
        info = CProjectileInfo();
    std::fill(std::begin(sProjectiles), std::end(sProjectiles), nullptr);
    TraceMessage("CProjectileInfo shut down\n");
}

bool CProjectileInfo::AddProjectile(CEntity* creator, int32_t weaponType, const CVector& position, float power)
{
    // The angle is in radians and matches the velocities below: a forward of (0, 1) gives 0, and
    // (-1, 0) gives pi/2, for which (-sin, cos) is (-1, 0) again.
    const float heading = creator ? std::atan2(-creator->matrix.GetForward().x, creator->matrix.GetForward().y) : 0.0f;
    CMatrix matrix;
    float speed = 0.0f;
    CVector velocity;
    float elasticity = 0.75f;
    uint8_t response = 0;
    bool gravity = true;
    int32_t model = 0;
    uint32_t fuse = kThrownFuse;

    switch (weaponType) {
    case WEAPONTYPE_GRENADE:
        // Power 0 drops the grenade with no velocity at all. Power 1 gives speed 0.37 and an
        // upward part of 0.8 * 0.37 = 0.296.
        speed = power == 0.0f ? 0.0f : 0.22f * power + 0.15f;
        matrix.SetRotateZ(heading);
        velocity = CVector(-speed * std::sin(heading), speed * std::cos(heading), (0.4f * power + 0.4f) * speed);
        elasticity = 0.5f;
        response = 5;
        model = CProjectile::kGrenadeModel;
        break;
    case WEAPONTYPE_MOLOTOV:
        // The floor of 0.2 applies to weak throws: power 0 would give 0.15, so a Molotov still
        // leaves the hand, rising at 0.4 * 0.2 = 0.08.
        speed = std::max(0.22f * power + 0.15f, 0.2f);
        matrix.SetRotateZ(heading);
        velocity = CVector(-speed * std::sin(heading), speed * std::cos(heading), (0.2f * power + 0.4f) * speed);
        model = CProjectile::kMolotovModel;
        break;
    case WEAPONTYPE_ROCKETLAUNCHER: {
        gravity = false;
        model = CProjectile::kRocketModel;
        fuse = kRocketFuse;
        CEntity* target = TargetOf(creator);
        // A player's rocket follows the camera's axes, not the ped's heading. It still starts at
        // the given position; the camera's source is filled in by the call but not used.
        if (IsPlayerPed(creator)) {
            CVector source, front, up;
            CWeapon::GetLinks().getCameraAxes(source, front, up);
            matrix.GetRight() = CrossProduct(up, front);
            matrix.GetForward() = front;
            matrix.GetUp() = up;
            matrix.GetPosition() = position;
            speed = 1.25f;
        } else if (target) {
            // From one unit ahead and one up, turned to the heading. The roll about y by the angle
            // between the target's height and the launch point's is left out: that angle is only
            // ever 0 or pi, and pi turned the start over to a unit below the launch point, into
            // the ground for every target lower than the muzzle.
            matrix.SetTranslate(0.0f, 1.0f, 1.0f);
            // The turn comes after the translation so that it swings the offset as well: at
            // heading pi/2 the start (0, 1, 1) becomes (-1, 0, 1). The launch position is added
            // last, since turning it too would move the rocket away from its shooter.
            matrix.Rotate(0.0f, 0.0f, heading);
            matrix.GetPosition() += position;
            speed = 0.35f * power + 0.15f;
        } else {
            if (creator)
                matrix.CopyOnlyMatrix(creator->matrix);
            speed = 1.25f;
        }
        // The matrix's y axis is forward, so a speed along y becomes flight in the facing
        // direction. Only the 3x3 part is used, because the matrix's position must not leak into
        // the velocity.
        velocity = Multiply3x3(matrix, CVector(0.0f, speed, 0.0f));
        break;
    }
    default:
        ReportError("Undefined projectile type, AddProjectile, ProjectileInfo");
        return false;
    }
    // A rocket is left out because its start may already carry the offset from the position, which
    // this would overwrite.
    if (weaponType != WEAPONTYPE_ROCKETLAUNCHER)
        matrix.GetPosition() = position;

    // The lowest free record is taken. With all of them in use the new projectile is refused and
    // those in flight are left alone.
    int32_t slot = 0;
    while (slot < kNumProjectiles && sInfos[slot].inUse)
        slot++;
    if (slot == kNumProjectiles)
        return false;
    if (!CPools::GetObjectPool())
        return false;
    // No record field has been written yet, so a failed allocation can return without undoing
    // anything.
    CProjectile* object = new CProjectile(model);
    if (!object)
        return false;

    CProjectileInfo& info = sInfos[slot];
    info.weaponType = weaponType;
    combat::Watch(creator, info.creator);
    info.endTime = CTimer::timeInMilliseconds + fuse;
    object->matrix.CopyOnlyMatrix(matrix);
    object->matrix.UpdateRwMatrix();
    object->moveSpeed = velocity;
    object->physicalFlags.affectedByGravity = gravity;
    object->elasticity = elasticity;
    object->collisionKind = response;
    sProjectiles[slot] = object;
    // The watch needs the address of the table entry itself, so that deleting the object elsewhere
    // clears that entry and Update can notice.
    object->WatchPointer(&sProjectiles[slot]);
    info.inUse = 1;
    CWorld::AddEntity(object);
    // Starting the stretch at the launch point lets the first update test the whole way flown
    // since then.
    info.lastPosition = object->matrix.GetPosition();
    return true;
}

void CProjectileInfo::Update()
{
    for (int32_t i = 0; i < kNumProjectiles; i++) {
        CProjectileInfo& info = sInfos[i];
        if (!info.inUse)
            continue;
        combat::ForgetLostCreator(info.creator);
        CProjectile* object = GetProjectileObject(i);
        // The object was deleted elsewhere and its watched entry is null. Only the record is left
        // to free, and no explosion follows.
        if (!object) {
            Free(info);
            continue;
        }
        // This refers into the object's own matrix, so every path that deletes the object must
        // leave this pass before the position is read again below.
        const CVector& at = object->matrix.GetPosition();
        if (info.weaponType == WEAPONTYPE_ROCKETLAUNCHER)
            CParticle::EmitWithDefaultColour(kParticleRocketSmoke, at, CVector());
        // The comparison is strict: a rocket launched at 10000 ends at 11400 and goes off in the
        // first update at 11401 or later. Time is tested before contact, and for a grenade it is
        // the only trigger.
        if (CTimer::timeInMilliseconds > info.endTime) {
            RemoveProjectile(&info, object);
            continue;
        }
        // Without this the line test, which ends at the object's own position, could hit the
        // object itself. The pointer is cleared before any removal, so it never outlives the
        // object and the explosion does not run with it set.
        CWorld::sIgnoredEntity = object;
        const bool contact = GoesOffOnContact(info, *object);
        CWorld::sIgnoredEntity = nullptr;
        if (contact) {
            RemoveProjectile(&info, object);
            continue;
        }
        info.lastPosition = at;
    }
}

void CProjectileInfo::ExplodeImmediately(CEntity* creator, int32_t weaponType, const CVector& position)
{
    // No record or object is involved, so this works even when the table is full.
    const int32_t kind = ExplosionOf(weaponType);
    if (kind >= 0)
        CExplosion::AddExplosion(nullptr, creator, kind, position, 0);
}

void CProjectileInfo::RemoveProjectile(CProjectileInfo* info, CProjectile* object)
{
    // The explosion must come first: it needs the creator, which Free clears, and the position,
    // which goes with the object.
    const int32_t kind = ExplosionOf(info->weaponType);
    if (kind >= 0)
        CExplosion::AddExplosion(nullptr, info->creator, kind, object->matrix.GetPosition(), 0);
    // The subtraction gives the index, for example 5 for &sInfos[5], so info must point into the
    // table and not at a copy.
    Discard(static_cast<int32_t>(info - sInfos));
}

void CProjectileInfo::Discard(int32_t index)
{
    // The record and its entry are cleared before the object is destroyed, so code reached from
    // the removal finds no projectile here. The local pointer keeps the object reachable for the
    // last two steps.
    Free(sInfos[index]);
    CEntity* object = sProjectiles[index];
    sProjectiles[index] = nullptr;
    if (!object)
        return;
    CWorld::RemoveEntity(object);
    delete object;
}

void CProjectileInfo::RemoveAllProjectiles()
{
    for (int32_t i = 0; i < kNumProjectiles; i++)
        if (sInfos[i].inUse)
            Discard(i);
}

bool CProjectileInfo::RemoveIfThisIsAProjectile(CObject* object)
{
    // Free entries hold null, so a null object would otherwise match the first of them and be
    // reported as a projectile.
    if (!object)
        return false;
    for (int32_t i = 0; i < kNumProjectiles; i++) {
        if (sProjectiles[i] != object)
            continue;
        // The object is deleted here, so after a true result the caller's pointer must not be
        // used.
        Discard(i);
        return true;
    }
    return false;
}

bool CProjectileInfo::IsProjectileInRange(float x1, float x2, float y1, float y2, float z1, float z2, bool remove)
{
    // The arguments come in pairs per axis, not as two corners. Sorting each pair lets 10, -10
    // mean the same range as -10, 10.
    const CVector low(std::min(x1, x2), std::min(y1, y2), std::min(z1, z2));
    const CVector high(std::max(x1, x2), std::max(y1, y2), std::max(z1, z2));
    bool found = false;
    for (int32_t i = 0; i < kNumProjectiles; i++) {
        const CEntity* object = sProjectiles[i];
        if (!sInfos[i].inUse || !object)
            continue;
        const int32_t type = sInfos[i].weaponType;
        if (type != WEAPONTYPE_ROCKETLAUNCHER && type != WEAPONTYPE_MOLOTOV && type != WEAPONTYPE_GRENADE)
            continue;
        const CVector& at = object->matrix.GetPosition();
        if (at.x < low.x || at.x > high.x || at.y < low.y || at.y > high.y || at.z < low.z || at.z > high.z)
            continue;
        // The search goes on after a find, because with remove set the later projectiles in the
        // box have to go too.
        found = true;
        if (remove)
            Discard(i);
    }
    return found;
}
