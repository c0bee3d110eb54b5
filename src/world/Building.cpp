/*
 * Keeps buildings in pool slots and swaps a building's model in place, letting go of the old one
 * first.
 */
#include "world/Building.h"

#include "core/GameLevel.h"
#include "core/Pools.h"
#include "loading/ModelInfo.h"
#include "loading/ModelInfoStore.h"
#include "loading/ModelStreamer.h"
#include "loading/StreamingRecord.h"
#include "world/EntityWatchPool.h"

CBuilding::CBuilding()
{
    type = ENTITY_TYPE_BUILDING;
    flags.usesCollision = true;
}

// Being noexcept, a null result makes the new expression skip the constructor and yield null.
void* CBuilding::operator new(std::size_t) noexcept
{
    return CPools::GetBuildingPool()->New();
}

void CBuilding::operator delete(void* building)
{
    // Done before the pool can hand the slot out again.
    CEntityWatchPool::ForgetVariablesIn(building, CPools::CBuildingPool::kSlotSize);
    CPools::GetBuildingPool()->Delete(static_cast<CBuilding*>(building));
}

void CBuilding::SwapModel(int32_t model)
{
    if (!CModelInfoStore::GetModelInfo(model))
        return;
    DestroyRenderObject();
    // Must run while modelIndex still names the old model.
    if (const CModelInfo* old = GetModelInfo(); old && old->refCount == 0)
        CModelStreamer::UnloadModel(modelIndex);
    modelIndex = static_cast<int16_t>(model);
    // With level 1 current, a big building of level 2 only gets the new index.
    if (flags.isBigBuilding && (level == 0 || level == CGameLevel::GetCurrentLevel()))
        CModelStreamer::QueueModelLoad(model, STREAMFLAGS_GAME_KEEP);
}
