#include "gameplay/ProjectileInfo.h"

#include <algorithm>
#include <cmath>

#include "core/Debug.h"
#include "core/Pools.h"
#include "core/Timer.h"
#include "gameplay/Explosion.h"
#include "gameplay/Weapon.h"
#include "gameplay/WeaponInfo.h"
#include "peds/Ped.h"
#include "world/World.h"

CProjectileInfo CProjectileInfo::sInfos[kNumProjectiles];
CProjectile* CProjectileInfo::sProjectiles[kNumProjectiles] = {};

namespace {

constexpr uint32_t kRocketFuse = 1400;  // ms
constexpr uint32_t kThrownFuse = 2000;

bool IsPlayerPed(const CEntity* entity)
{
    return entity && entity->type == ENTITY_TYPE_PED && static_cast<const CPed*>(entity)->IsPlayer();
}

// The ped's target entity (its seek entity); null for a creator that is no ped.
CEntity* TargetOf(const CEntity* entity)
{
    return entity && entity->type == ENTITY_TYPE_PED ? static_cast<const CPed*>(entity)->m_pSeekEntity : nullptr;
}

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

// The object leaves the world and is deleted; the record is free.
void Free(int32_t index)
{
    CProjectileInfo* info = CProjectileInfo::GetProjectileInfo(index);
    info->inUse = 0;
    info->creator = nullptr;
}

}  // namespace

// ---- the object ---------------------------------------------------------------------------------

CProjectile::CProjectile(int32_t model) : CObject(model, true)
{
    mass = 1.0f;
    turnMass = 1.0f;
    airResistance = 0.99999f;
    elasticity = 0.75f;
    buoyancy = mass * 0.008f * 0.1f;
    flags.fireProof = true;
    creationKind = OBJECT_KIND_MISSION;
}

CProjectile::~CProjectile() = default;

// ---- the table ----------------------------------------------------------------------------------

void CProjectileInfo::Initialise()
{
    TraceMessage("Initialising CProjectileInfo...\n");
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
        speed = power == 0.0f ? 0.0f : 0.22f * power + 0.15f;
        matrix.SetRotateZ(heading);
        velocity = CVector(-speed * std::sin(heading), speed * std::cos(heading), (0.4f * power + 0.4f) * speed);
        elasticity = 0.5f;
        response = 5;
        model = CProjectile::kGrenadeModel;
        break;
    case WEAPONTYPE_MOLOTOV:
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
            matrix.Rotate(0.0f, 0.0f, heading);
            matrix.GetPosition() += position;
            speed = 0.35f * power + 0.15f;
        } else {
            if (creator)
                matrix.CopyOnlyMatrix(creator->matrix);
            speed = 1.25f;
        }
        velocity = Multiply3x3(matrix, CVector(0.0f, speed, 0.0f));
        break;
    }
    default:
        ReportError("Undefined projectile type, AddProjectile, ProjectileInfo");
        return false;
    }
    if (weaponType != WEAPONTYPE_ROCKETLAUNCHER)
        matrix.GetPosition() = position;

    int32_t slot = 0;
    while (slot < kNumProjectiles && sInfos[slot].inUse)
        slot++;
    if (slot == kNumProjectiles)
        return false;
    if (!CPools::GetObjectPool())
        return false;
    CProjectile* object = new CProjectile(model);
    if (!object)
        return false;

    CProjectileInfo& info = sInfos[slot];
    info.weaponType = weaponType;
    info.creator = creator;
    if (creator)
        creator->WatchPointer(&info.creator);
    info.endTime = CTimer::timeInMilliseconds + fuse;
    object->matrix.CopyOnlyMatrix(matrix);
    object->matrix.UpdateRwMatrix();
    object->moveSpeed = velocity;
    object->physicalFlags.affectedByGravity = gravity;
    object->elasticity = elasticity;
    object->collisionKind = response;
    sProjectiles[slot] = object;
    info.inUse = 1;
    CWorld::AddEntity(object);
    info.lastPosition = object->matrix.GetPosition();
    return true;
}

void CProjectileInfo::Update()
{
    for (int32_t i = 0; i < kNumProjectiles; i++) {
        CProjectileInfo& info = sInfos[i];
        if (!info.inUse)
            continue;
        CProjectile* object = sProjectiles[i];
        if (!object) {
            Free(i);
            continue;
        }
        if (CTimer::timeInMilliseconds > info.endTime) {
            RemoveProjectile(&info, object);
            continue;
        }
        info.lastPosition = object->matrix.GetPosition();
    }
}

void CProjectileInfo::ExplodeImmediately(CEntity* creator, int32_t weaponType, const CVector& position)
{
    const int32_t kind = ExplosionOf(weaponType);
    if (kind >= 0)
        CExplosion::AddExplosion(nullptr, creator, kind, position, 0);
}

void CProjectileInfo::RemoveProjectile(CProjectileInfo* info, CProjectile* object)
{
    const int32_t index = static_cast<int32_t>(info - sInfos);
    const int32_t kind = ExplosionOf(info->weaponType);
    if (kind >= 0)
        CExplosion::AddExplosion(nullptr, info->creator, kind, object->matrix.GetPosition(), 0);
    Free(index);
    sProjectiles[index] = nullptr;
    CWorld::RemoveEntity(object);
    delete object;
}

void CProjectileInfo::RemoveAllProjectiles()
{
    for (int32_t i = 0; i < kNumProjectiles; i++) {
        if (!sInfos[i].inUse)
            continue;
        Free(i);
        if (CProjectile* object = sProjectiles[i]) {
            sProjectiles[i] = nullptr;
            CWorld::RemoveEntity(object);
            delete object;
        }
    }
}

bool CProjectileInfo::RemoveIfThisIsAProjectile(CObject* object)
{
    for (int32_t i = 0; i < kNumProjectiles; i++) {
        if (!object || sProjectiles[i] != object)
            continue;
        Free(i);
        sProjectiles[i] = nullptr;
        CWorld::RemoveEntity(object);
        delete object;
        return true;
    }
    return false;
}
