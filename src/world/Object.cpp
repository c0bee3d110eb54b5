#include "world/Object.h"

#include "core/Pools.h"
#include "loading/WellKnownModels.h"
#include "render/SceneLights.h"
#include "world/EntityWatchPool.h"
#include "world/World.h"

namespace {

// The ambient grey a burnt object is lit with.
constexpr float kBurntGrey = 0.1f;

}  // namespace

CObject::CObject()
{
    type = ENTITY_TYPE_OBJECT;
}

CObject::CObject(int32_t model, bool)
{
    modelIndex = static_cast<int16_t>(model);
    InitFromData();
}

void* CObject::operator new(std::size_t) noexcept
{
    return CPools::GetObjectPool()->New();
}

void* CObject::operator new(std::size_t, PoolHandle handle) noexcept
{
    return CPools::GetObjectPool()->NewAt(handle);
}

void CObject::operator delete(void* object)
{
    CEntityWatchPool::ForgetVariablesIn(object, CPools::CObjectPool::kSlotSize);
    CPools::GetObjectPool()->Delete(static_cast<CObject*>(object));
}

bool CObject::ApplyDrawLighting()
{
    CSceneLights::DirectionalOff();
    CSceneLights::SetAmbientScene();
    if (!flags.isBurnt)
        return false;
    CSceneLights::SetFlatGrey(kBurntGrey);
    return true;
}

void CObject::ClearDrawLighting(bool lit)
{
    if (lit)
        CSceneLights::RestoreAmbientAndDirectional();
}

void CObject::InitFromData()
{
    type = ENTITY_TYPE_OBJECT;
    removalTime = 0;
    creationKind = OBJECT_KIND_MAP;
    flags.isStatic = true;
    objectFlags = 0;
    sourceModel = -1;
    colour1 = 0;
    colour2 = 0;
    scriptByte = 0;
    ignoredEntity = nullptr;
    entityBelow = nullptr;
}

int16_t CObject::bodyCastStrength = 1000;

namespace {

// Damage effects of the object data.
enum : uint8_t
{
    DAMAGE_NONE = 0,
    DAMAGE_CHANGE_MODEL = 1,
    DAMAGE_SPLIT_MODEL = 2,
    DAMAGE_SMASH = 3,
    DAMAGE_CHANGE_THEN_SMASH = 4,
    DAMAGE_SMASH_CARDBOARD = 50,
    DAMAGE_SMASH_WOODEN = 60,
    DAMAGE_SMASH_TRAFFIC_CONE = 70,
    DAMAGE_SMASH_BAR = 80,
};

constexpr float kDamagingImpulse = 150.0f;
constexpr float kBodyCastIgnores = 50.0f;
constexpr int16_t kBodyCastBreaksBelow = 200;

void Smash(CObject& object)
{
    object.flags.isVisible = false;
    object.flags.usesCollision = false;
    object.flags.isStatic = true;
    object.flags.explosionProof = true;
    object.moveSpeed = CVector();
    object.turnSpeed = CVector();
}

}  // namespace

void CObject::TakeCollisionDamage(float impulse)
{
    if (damageEffect == DAMAGE_NONE || !flags.usesCollision)
        return;
    bool breaks = false;
    const int32_t bodyCast = CWellKnownModels::Get(WKM_BODYCAST);
    if (bodyCast >= 0 && modelIndex == bodyCast) {
        if (impulse > kBodyCastIgnores) {
            const int32_t left = static_cast<int32_t>(bodyCastStrength - 0.5f * impulse);
            bodyCastStrength = static_cast<int16_t>(left < 0 ? 0 : left);
            breaks = bodyCastStrength < kBodyCastBreaksBelow;
        }
        impulse = 0.0f;
    }
    if (!(impulse * damageMultiplier > kDamagingImpulse) && !breaks)
        return;
    switch (damageEffect) {
    case DAMAGE_CHANGE_MODEL:
        flags.isDamaged = true;
        break;
    case DAMAGE_SMASH:
    case DAMAGE_SMASH_CARDBOARD:
    case DAMAGE_SMASH_WOODEN:
    case DAMAGE_SMASH_TRAFFIC_CONE:
    case DAMAGE_SMASH_BAR:
        Smash(*this);
        break;
    case DAMAGE_CHANGE_THEN_SMASH:
        if (flags.isDamaged)
            Smash(*this);
        else
            flags.isDamaged = true;
        break;
    default:
        break;
    }
}

bool CObject::IsDeletable() const
{
    return creationKind != OBJECT_KIND_MISSION && creationKind != OBJECT_KIND_CUTSCENE;
}

namespace {

// Removes every object of the creation kind from the world and deletes it, last slot first.
void PurgeObjectsOfKind(uint8_t kind)
{
    CPools::CObjectPool* pool = CPools::GetObjectPool();
    for (int32_t i = pool->GetSize() - 1; i >= 0; i--) {
        CObject* object = pool->GetSlot(i);
        if (object && object->creationKind == kind) {
            CWorld::RemoveEntity(object);
            delete object;
        }
    }
}

}  // namespace

void CObject::PurgeTemporaries()
{
    PurgeObjectsOfKind(OBJECT_KIND_TEMPORARY);
}

void CObject::PurgeScriptObjects()
{
    PurgeObjectsOfKind(OBJECT_KIND_MISSION);
}
