// The streamer's memory: the budget and what goes when an entry needs room, the ring of loaded
// vehicle models, and the models of the three city levels (their big buildings and the five
// island models that stand for the other islands from afar).
#include <cmath>
#include <cstdint>
#include <initializer_list>

#include "camera/Camera.h"
#include "core/Debug.h"
#include "core/Pools.h"
#include "core/SystemFacts.h"
#include "loading/CdStream.h"
#include "loading/ModelInfo.h"
#include "loading/ModelInfoStore.h"
#include "loading/ModelStreamer.h"
#include "loading/ModelStreamerInternal.h"
#include "loading/TexDictionaryStore.h"
#include "world/Building.h"
#include "world/DormantObject.h"
#include "world/Dummy.h"
#include "world/Object.h"
#include "world/PtrNode.h"
#include "world/Treadable.h"
#include "world/World.h"

uint32_t CModelStreamer::memoryBudget = 0;
int32_t CModelStreamer::carModelLimit = 12;
int32_t CModelStreamer::carModelRing[kCarModelRingPlaces] = {};
int32_t CModelStreamer::ringPosition = 0;
int32_t CModelStreamer::ringCount = 0;
int32_t CModelStreamer::islandLodModels[kNumIslandLods] = {-1, -1, -1, -1, -1};
int32_t CModelStreamer::islandLodBuildings[kNumIslandLods] = {-1, -1, -1, -1, -1};
bool CModelStreamer::otherLevelsRemoved = false;

using namespace streaming;

namespace {

constexpr uint32_t kMiB = 1024 * 1024;
constexpr uint32_t kReservedMemory = 10 * kMiB;  // left to the rest of the game
constexpr uint32_t kSmallestBudget = 50 * kMiB;  // the budget never goes below it
constexpr int32_t kFewestCarModels = 12;         // vehicle models at the smallest budget
constexpr uint32_t kMiBPerExtraCarModel = 3;     // one more vehicle model per 3 MiB above it
constexpr int32_t kForceRoomHalfWidth = 10;      // sectors across the view axis on each side
constexpr int32_t kFirstGameKeptModel = 200;     // models below are not dropped at a restart
constexpr int32_t kFewestRingModels = 7;         // the ring keeps these from the oldest-first removal

// The island models: each stands for an island seen from the others, so a level shows two.
struct IslandLod
{
    const char* name;
    bool neededAtLevel[CWorld::kNumLevels];  // by level 0..3
};
constexpr IslandLod kIslandLods[CModelStreamer::kNumIslandLods] = {
    // clang-format off
    {"IslandLODInd",    {false, false, true,  true}},
    {"IslandLODcomIND", {false, true,  false, false}},
    {"IslandLODcomSUB", {false, false, false, true}},
    {"IslandLODsubIND", {false, true,  false, false}},
    {"IslandLODsubCOM", {false, false, true,  false}},
    // clang-format on
};

bool IslandNeeded(int32_t island, int32_t level)
{
    return level >= 0 && level < CWorld::kNumLevels && kIslandLods[island].neededAtLevel[level];
}

bool IsKept(const CStreamingRecord& record)
{
    return (record.flags & STREAMFLAGS_KEPT) != 0;
}

int32_t RefCountOf(int32_t modelId)
{
    const CModelInfo* model = ModelOf(modelId);
    return model ? model->refCount : 0;
}

int32_t NextRingPlace(int32_t place)
{
    return (place + 1) % CModelStreamer::kCarModelRingPlaces;
}

// The three lists each sector of ForceRoom gives up, in their order.
constexpr int32_t kForceRoomLists[] = {SECTOR_LIST_BUILDINGS, SECTOR_LIST_DUMMIES, SECTOR_LIST_OBJECTS};

using ListPass = bool (*)(const CPtrNodeList&, uint32_t);

// The band ForceRoom walks: rows along the view axis (c + k * s), a fixed span across it.
struct ForceRoomBand
{
    bool alongX = false;  // the view axis is x: sectors along it are columns
    int32_t step = 1;     // +1 or -1, the direction of view along the axis
    int32_t centre = 0;   // the camera's sector on the view axis
    int32_t across0 = 0;  // first and last sector across the axis, in the grid
    int32_t across1 = 0;

    // Runs `pass` over the sectors of offsets `fromK` to `toK` along the axis, each bound clamped
    // to the grid on its own; true as soon as a list reports the target met.
    bool Walk(int32_t fromK, int32_t toK, ListPass pass, uint32_t target) const
    {
        const int32_t first = CWorld::ClampSectorIndex(centre + fromK * step);
        const int32_t last = CWorld::ClampSectorIndex(centre + toK * step);
        const int32_t direction = last >= first ? 1 : -1;
        for (int32_t along = first;; along += direction) {
            for (int32_t across = across0; across <= across1; across++) {
                CWorldSector* sector = alongX ? CWorld::GetSector(along, across) : CWorld::GetSector(across, along);
                for (int32_t list : kForceRoomLists) {
                    if (pass(sector->lists[list], target))
                        return true;
                }
            }
            if (along == last)
                return false;
        }
    }
};

// Shared by the two list passes: `inView` says whether entities in view are passed over too.
bool DeleteListModels(const CPtrNodeList& list, uint32_t target, bool skipInView)
{
    for (CPtrNode* node = list.first; node; node = node->next) {
        CEntity* entity = node->entity;
        if (entity->flags.streamingExempt || entity->flags.isBeingDrawn || !entity->renderObject)
            continue;
        const int32_t modelId = entity->modelIndex;
        if (!IsModelId(modelId) || !CModelStreamer::records[modelId].IsOnList())
            continue;
        if (skipInView && entity->InViewIfDrawn())
            continue;
        entity->DestroyRenderObject();
        if (RefCountOf(modelId) == 0)
            CModelStreamer::UnloadModel(modelId);
        if (CModelStreamer::memoryInUse < target)
            return true;
    }
    return false;
}

// The render object goes and, when that was the model's last user, the model.
void DropRenderObjectAndUnusedModel(CEntity& entity)
{
    entity.DestroyRenderObject();
    if (RefCountOf(entity.modelIndex) == 0)
        CModelStreamer::UnloadModel(entity.modelIndex);
}

// Calls visit(entity) for every record of the pool, last slot first.
template <typename Pool, typename Visit> void ForEachInPool(Pool* pool, Visit visit)
{
    if (!pool)
        return;
    for (int32_t slot = pool->GetSize() - 1; slot >= 0; slot--) {
        if (auto* record = pool->GetSlot(slot))
            visit(*record);
    }
}

// Calls visit(building) for every big building of the level in the building pool, last slot first.
template <typename Visit> void ForEachBigBuilding(int32_t level, Visit visit)
{
    ForEachInPool(CPools::GetBuildingPool(), [&](CBuilding& building) {
        if (building.flags.isBigBuilding && building.level == level)
            visit(building);
    });
}

// The building of an island model, while its slot still holds a building of that model.
CBuilding* IslandBuilding(int32_t island)
{
    CPools::CBuildingPool* pool = CPools::GetBuildingPool();
    const int32_t slot = CModelStreamer::islandLodBuildings[island];
    if (!pool || slot < 0)
        return nullptr;
    CBuilding* building = pool->GetSlot(slot);
    if (!building || building->modelIndex != CModelStreamer::islandLodModels[island])
        return nullptr;
    return building;
}

}  // namespace

namespace streaming {

void ComputeMemoryBudget()
{
    uint64_t available = gMemoryFigures.availablePhysical;
    if (available > UINT32_MAX)
        available = UINT32_MAX;
    const uint32_t above = available > kReservedMemory ? static_cast<uint32_t>(available) - kReservedMemory : 0;
    CModelStreamer::memoryBudget = above / 2;
    if (CModelStreamer::memoryBudget < kSmallestBudget)
        CModelStreamer::memoryBudget = kSmallestBudget;
    const uint32_t megabytes = CModelStreamer::memoryBudget / kMiB;
    const int32_t limit = kFewestCarModels + static_cast<int32_t>((megabytes - 50) / kMiBPerExtraCarModel);
    CModelStreamer::carModelLimit =
        limit < CModelStreamer::kCarModelRingPlaces ? limit : CModelStreamer::kCarModelRingPlaces;
    TraceMessage("Memory allocated to Streaming is %dMB", static_cast<int32_t>(megabytes));
}

void ResetCarModelRing()
{
    for (int32_t& place : CModelStreamer::carModelRing)
        place = -1;
    CModelStreamer::ringPosition = 0;
    CModelStreamer::ringCount = 0;
}

void FindIslandLods()
{
    CPools::CBuildingPool* pool = CPools::GetBuildingPool();
    for (int32_t island = 0; island < CModelStreamer::kNumIslandLods; island++) {
        int32_t id = -1;
        CModelStreamer::islandLodModels[island] = CModelInfoStore::FindByName(kIslandLods[island].name, &id) ? id : -1;
        CModelStreamer::islandLodBuildings[island] = -1;
        if (id < 0 || !pool)
            continue;
        for (int32_t slot = 0; slot < pool->GetSize(); slot++) {
            const CBuilding* building = pool->GetSlot(slot);
            if (building && building->modelIndex == id) {
                CModelStreamer::islandLodBuildings[island] = slot;
                break;
            }
        }
    }
}

}  // namespace streaming

// ---- memory budget -------------------------------------------------------------------------------

void CModelStreamer::MakeRoomFor(uint32_t bytes)
{
    // An entry at least as large as the whole budget can only be given everything there is.
    const uint32_t target = bytes < memoryBudget ? memoryBudget - bytes : 0;
    while (memoryInUse >= target) {
        if (!RemoveLeastRecentlyUsed()) {
            ForceRoom(target);
            return;
        }
    }
}

bool CModelStreamer::RemoveLeastRecentlyUsed()
{
    for (CStreamingRecord* record = gLoadedTail.prev; record != &gLoadedHead; record = record->prev) {
        const int32_t id = IdOf(record);
        const bool unused = IsDictionaryId(id) ? CTexDictionaryStore::GetRefCount(id - kFirstDictionaryId) == 0 &&
                                                     !IsDictionaryNeeded(id - kFirstDictionaryId)
                                               : RefCountOf(id) == 0;
        if (unused) {
            UnloadModel(id);
            return true;
        }
    }
    return ringCount > kFewestRingModels && RemoveOldestRingCarModel();
}

void CModelStreamer::ForceRoom(uint32_t target)
{
    if (memoryInUse < target)
        return;
    const CVector& position = TheCamera.GetPosition();
    const CVector& forward = TheCamera.matrix.GetForward();
    ForceRoomBand band;
    band.alongX = std::fabs(forward.x) > std::fabs(forward.y);
    band.step = (band.alongX ? forward.x : forward.y) > 0.0f ? 1 : -1;
    const int32_t columnOfCamera = CWorld::GetSectorIndexUnclamped(position.x);
    const int32_t rowOfCamera = CWorld::GetSectorIndexUnclamped(position.y);
    band.centre = band.alongX ? columnOfCamera : rowOfCamera;
    const int32_t across = band.alongX ? rowOfCamera : columnOfCamera;
    band.across0 = CWorld::ClampSectorIndex(across - kForceRoomHalfWidth);
    band.across1 = CWorld::ClampSectorIndex(across + kForceRoomHalfWidth);

    // Behind the camera, farthest first; then near to far what is out of view; then the unused
    // dictionaries; at last what is in view, farthest first.
    if (band.Walk(-10, -3, &DeleteListUnusedModels, target))
        return;
    if (band.Walk(-2, 9, &DeleteListUnusedModelsVisible, target))
        return;
    if (DeleteUnusedDictionaries(target))
        return;
    band.Walk(10, -1, &DeleteListUnusedModels, target);
}

bool CModelStreamer::DeleteListUnusedModels(const CPtrNodeList& list, uint32_t target)
{
    return DeleteListModels(list, target, false);
}

bool CModelStreamer::DeleteListUnusedModelsVisible(const CPtrNodeList& list, uint32_t target)
{
    return DeleteListModels(list, target, true);
}

bool CModelStreamer::DeleteUnusedDictionaries(uint32_t target)
{
    for (CStreamingRecord* record = gLoadedTail.prev; record != &gLoadedHead;) {
        CStreamingRecord* newer = record->prev;  // taken first: the unload unlinks the record
        const int32_t id = IdOf(record);
        if (IsDictionaryId(id) && CTexDictionaryStore::GetRefCount(id - kFirstDictionaryId) == 0) {
            UnloadModel(id);
            if (memoryInUse < target)
                return true;
        }
        record = newer;
    }
    return false;
}

// ---- the car-model ring --------------------------------------------------------------------------

bool CModelStreamer::AddToCarModelRing(int32_t id)
{
    for (int32_t place : carModelRing) {
        if (place == id)
            return true;
    }

    if (ringCount < carModelLimit) {
        for (int32_t step = 0; step < kCarModelRingPlaces; step++) {
            if (carModelRing[ringPosition] == -1) {
                ringCount++;
                carModelRing[ringPosition] = id;
                ringPosition = NextRingPlace(ringPosition);
                return true;
            }
            ringPosition = NextRingPlace(ringPosition);
        }
        // Fewer models than the limit and no empty place: the count went wrong; the search below
        // settles it.
    }

    // At the limit: a model of the ring that nothing keeps or uses gives up its place.
    for (int32_t step = 0; step <= kCarModelRingPlaces; step++) {
        const int32_t old = carModelRing[ringPosition];
        if (old != -1 && !IsKept(records[old]) && RefCountOf(old) == 0) {
            const int32_t place = ringPosition;
            UnloadModel(old);             // empties the place and lowers the count ...
            RemoveFromCarModelRing(old);  // ... which, for a model no longer in memory, is done here
            carModelRing[place] = id;
            ringCount++;
            ringPosition = NextRingPlace(place);
            return true;
        }
        ringPosition = NextRingPlace(ringPosition);
    }
    const int32_t place = FindFreeRingSlot();
    if (place < 0)
        return false;
    ringCount++;
    carModelRing[place] = id;
    ringPosition = NextRingPlace(place);
    return true;
}

int32_t CModelStreamer::FindFreeRingSlot()
{
    for (int32_t place = 0; place < kCarModelRingPlaces; place++) {
        if (carModelRing[place] == -1)
            return place;
    }
    return -1;
}

bool CModelStreamer::RemoveOldestRingCarModel()
{
    for (int32_t step = 0; step < kCarModelRingPlaces; step++) {
        ringPosition = NextRingPlace(ringPosition);
        const int32_t id = carModelRing[ringPosition];
        if (id == -1)
            continue;
        const CStreamingRecord& record = records[id];
        if (record.loadState == STREAMSTATE_LOADED && !IsKept(record) && RefCountOf(id) <= 0) {
            UnloadModel(id);  // empties the place and lowers the count
            return true;
        }
    }
    return false;
}

void CModelStreamer::RemoveFromCarModelRing(int32_t id)
{
    for (int32_t& place : carModelRing) {
        if (place == id) {
            place = -1;
            ringCount--;
            return;
        }
    }
}

// ---- level requests ------------------------------------------------------------------------------

void CModelStreamer::RequestStartupVehicleModels()
{
    ringCount = 0;
    ringPosition = 0;
    for (const char* name : {"taxi", "police"}) {
        int32_t id = -1;
        if (CModelInfoStore::FindByName(name, &id))
            QueueModelLoad(id, STREAMFLAGS_GAME_KEEP);
    }
}

void CModelStreamer::RequestLevelBigBuildings(int32_t level)
{
    ForEachBigBuilding(level, [](CBuilding& building) {
        QueueModelLoad(building.modelIndex, STREAMFLAGS_GAME_KEEP | STREAMFLAGS_PRIORITY);
    });
    RequestIslandLods(level);
    otherLevelsRemoved = false;
}

void CModelStreamer::RequestIslandLods(int32_t level)
{
    for (int32_t island = 0; island < kNumIslandLods; island++) {
        if (IslandNeeded(island, level) && islandLodModels[island] >= 0)
            QueueModelLoad(islandLodModels[island], STREAMFLAGS_GAME_KEEP | STREAMFLAGS_PRIORITY);
    }
}

bool CModelStreamer::AreLevelBigBuildingsLoaded(int32_t level)
{
    for (int32_t island = 0; island < kNumIslandLods; island++) {
        if (IslandNeeded(island, level) && islandLodModels[island] >= 0 && !IsLoaded(islandLodModels[island]))
            return false;
    }
    bool allLoaded = true;
    ForEachBigBuilding(level, [&](CBuilding& building) {
        if (!IsLoaded(building.modelIndex))
            allLoaded = false;
    });
    return allLoaded;
}

void CModelStreamer::RemoveOtherLevelsWhenLoaded(int32_t level)
{
    if (otherLevelsRemoved || !AreLevelBigBuildingsLoaded(level))
        return;
    RemoveOtherLevelsBigBuildings(level);
    otherLevelsRemoved = true;
}

void CModelStreamer::RemoveOtherLevelsBigBuildings(int32_t level)
{
    for (int32_t other = 1; other < CWorld::kNumLevels; other++) {
        if (other != level)
            RemoveLevelBigBuildings(other);
    }
    RemoveUnneededIslandLods(level);
}

void CModelStreamer::RemoveLevelBigBuildings(int32_t level)
{
    ForEachBigBuilding(level, [](CBuilding& building) {
        if (!building.flags.isBeingDrawn)
            DropRenderObjectAndUnusedModel(building);
    });
}

void CModelStreamer::RemoveUnneededIslandLods(int32_t level)
{
    for (int32_t island = 0; island < kNumIslandLods; island++) {
        if (!IslandNeeded(island, level))
            RemoveIslandLodBuilding(IslandBuilding(island));
    }
}

void CModelStreamer::RemoveIslandLodBuilding(CBuilding* building)
{
    if (!building)
        return;
    if (building->flags.isBeingDrawn) {
        TraceMessage("Didn't delete island because it was being rendered");
        return;
    }
    building->DestroyRenderObject();
    UnloadModel(building->modelIndex);
}

void CModelStreamer::RemoveOtherLevelsModels(int32_t level)
{
    for (int32_t other = 1; other < CWorld::kNumLevels; other++) {
        if (other != level)
            RemoveLevelModels(other);
    }
}

void CModelStreamer::RemoveLevelModels(int32_t level)
{
    const auto drop = [level](CEntity& entity) {
        if (entity.level == level && !entity.flags.isBeingDrawn)
            DropRenderObjectAndUnusedModel(entity);
    };
    ForEachInPool(CPools::GetBuildingPool(), drop);
    ForEachInPool(CPools::GetTreadablePool(), drop);
    ForEachInPool(CPools::GetObjectPool(), [&](CObject& object) {
        if (object.creationKind == OBJECT_KIND_MAP)
            drop(object);
    });
    ForEachInPool(CPools::GetDummyPool(), drop);
}

// ---- restart -------------------------------------------------------------------------------------

void CModelStreamer::RemoveGameKeptModels()
{
    for (int32_t i = 0; i < kCarModelRingPlaces; i++)
        RemoveOldestRingCarModel();
    for (int32_t id = kFirstGameKeptModel; id < kNumModelIds; id++) {
        CStreamingRecord& record = records[id];
        if (record.loadState == STREAMSTATE_LOADED && (record.flags & STREAMFLAGS_GAME_KEEP) && RefCountOf(id) == 0) {
            UnloadModel(id);
            record.flags = 0;
        }
    }
}
