#include "world/Object.h"

#include "core/Pools.h"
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
