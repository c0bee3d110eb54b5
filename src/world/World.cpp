#include "world/World.h"

#include <initializer_list>

#include "core/Debug.h"
#include "core/Pools.h"
#include "gameplay/ProjectileInfo.h"
#include "peds/Population.h"
#include "render/ParticleEmitter.h"
#include "vehicles/Vehicle.h"
#include "world/Entity.h"
#include "world/Object.h"
#include "world/PhysicalEntity.h"

CWorldSector CWorld::sSectors[kSectorColumns * kSectorRows];
CPtrNodeList CWorld::sBigBuildingLists[kNumLevels];
CPtrNodeList CWorld::sMovingList;
uint16_t CWorld::sScanMark = 0;
CEntity* CWorld::sIgnoredEntity = nullptr;
bool CWorld::sIncludeDeadPeds = false;
bool CWorld::sSecondLogicPass = false;
bool CWorld::sCollisionPhase = false;
bool CWorld::sSeparationPhase = false;
bool CWorld::sCutsceneMode = false;

namespace {

CWorldLinks gLinks;

void SetAudioEntityActive(int32_t handle, bool active)
{
    if (gLinks.setAudioEntityActive)
        gLinks.setAudioEntityActive(handle, active);
}

constexpr int32_t kNumSectors = CWorld::kSectorColumns * CWorld::kSectorRows;

// The lists of a sector whose entities are visited by the visit-mark reset.
constexpr int32_t kOwnLists[] = {SECTOR_LIST_BUILDINGS, SECTOR_LIST_OBJECTS, SECTOR_LIST_VEHICLES, SECTOR_LIST_PEDS,
                                 SECTOR_LIST_DUMMIES};

// The lists that hold peds, vehicles and objects: physical entities.
bool IsPhysicalType(uint8_t type)
{
    return type == ENTITY_TYPE_VEHICLE || type == ENTITY_TYPE_PED || type == ENTITY_TYPE_OBJECT;
}

// Removes every entity of the list from the world and deletes it. The head is taken again after
// each removal, since the removal takes the entity's nodes out of this and other lists; a node
// that the removal left behind (an entity linked twice) goes with its entity, so each entity is
// deleted once.
void RemoveAndDeleteAll(CPtrNodeList& list)
{
    while (CPtrNode* node = list.first) {
        CEntity* entity = node->entity;
        CWorld::RemoveEntity(entity);
        list.RemoveItem(entity);
        delete entity;
    }
}

// Sector lists still not empty after the shutdown, each traced with its message and flushed.
struct LeftoverList
{
    int32_t list;
    const char* message;
};
constexpr LeftoverList kLeftoverLists[] = {
    {SECTOR_LIST_BUILDINGS, "Building list %d,%d not empty\n"},
    {SECTOR_LIST_DUMMIES, "Dummy list %d,%d not empty\n"},
    {SECTOR_LIST_BUILDINGS_OVERLAP, "Building overlap list %d,%d not empty\n"},
    {SECTOR_LIST_VEHICLES_OVERLAP, "Vehicle overlap list %d,%d not empty\n"},
    {SECTOR_LIST_PEDS_OVERLAP, "Ped overlap list %d,%d not empty\n"},
    {SECTOR_LIST_OBJECTS_OVERLAP, "Object overlap list %d,%d not empty\n"},
    {SECTOR_LIST_DUMMIES_OVERLAP, "Dummy overlap list %d,%d not empty\n"},
};

// The column or row of a world coordinate, clamped to 0..99 (a NaN counts as the low edge).
int32_t SectorCoordinate(float value)
{
    const float at = value * 0.025f + 50.0f;
    if (!(at > 0.0f))
        return 0;
    if (at >= static_cast<float>(CWorld::kSectorColumns - 1))
        return CWorld::kSectorColumns - 1;
    return static_cast<int32_t>(at);
}

}  // namespace

// ---- lifetime ------------------------------------------------------------------------------------

void CWorld::Init()
{
    sIgnoredEntity = nullptr;
    sSecondLogicPass = false;
    sCollisionPhase = false;
    sSeparationPhase = false;
    sCutsceneMode = false;
    sIncludeDeadPeds = false;
    CEntity::ClearMissingColModelTraces();
}

void CWorld::SetLinks(const CWorldLinks& links)
{
    gLinks = links;
}

const CWorldLinks& CWorld::GetLinks()
{
    return gLinks;
}

void CWorld::Shutdown()
{
    static constexpr int32_t kDeletedLists[] = {SECTOR_LIST_BUILDINGS, SECTOR_LIST_VEHICLES, SECTOR_LIST_PEDS,
                                                SECTOR_LIST_OBJECTS, SECTOR_LIST_DUMMIES};
    static constexpr int32_t kFlushedLists[] = {SECTOR_LIST_BUILDINGS, SECTOR_LIST_BUILDINGS_OVERLAP,
                                                SECTOR_LIST_DUMMIES, SECTOR_LIST_DUMMIES_OVERLAP};
    for (CWorldSector& sector : sSectors) {
        for (int32_t list : kDeletedLists)
            RemoveAndDeleteAll(sector.lists[list]);
        for (int32_t list : kFlushedLists)
            sector.lists[list].Flush();
    }

    // A big building is in one list only; should one be in two, its other nodes go before it is
    // deleted, so that it is deleted once.
    for (CPtrNodeList& bigList : sBigBuildingLists) {
        while (CPtrNode* node = bigList.first) {
            CEntity* entity = node->entity;
            for (CPtrNodeList& each : sBigBuildingLists)
                each.RemoveItem(entity);
            delete entity;
        }
    }

    for (int32_t i = 0; i < kNumSectors; i++) {
        for (const LeftoverList& leftover : kLeftoverLists) {
            CPtrNodeList& list = sSectors[i].lists[leftover.list];
            if (list.IsEmpty())
                continue;
            TraceMessage(leftover.message, i % kSectorColumns, i / kSectorColumns);
            list.Flush();
        }
    }
    sMovingList.Flush();
    // A query's leftovers go with the world they asked about.
    sIgnoredEntity = nullptr;
    sIncludeDeadPeds = false;
}

void CWorld::ResetForRestart()
{
    // Without the pools no level is loaded, and there is nothing to reset.
    if (!CPools::GetPedPool())
        return;
    if (gLinks.dropLoadedCutscene)
        gLinks.dropLoadedCutscene();
    CProjectileInfo::RemoveAllProjectiles();
    CObject::PurgeTemporaries();
    CObject::PurgeScriptObjects();
    CPopulation::ConvertAllObjectsToDummies();

    for (CWorldSector& sector : sSectors)
        RemoveAndDeleteAll(sector.lists[SECTOR_LIST_PEDS]);
    // The planes fly in the shared level's big-building list.
    for (bool found = true; found;) {
        found = false;
        for (CPtrNode* node = sBigBuildingLists[0].first; node; node = node->next) {
            CEntity* entity = node->entity;
            if (entity->type == ENTITY_TYPE_VEHICLE &&
                static_cast<CVehicle*>(entity)->m_nVehicleKind == VEHICLE_KIND_PLANE) {
                RemoveEntity(entity);
                sBigBuildingLists[0].RemoveItem(entity);
                delete entity;
                found = true;
                break;
            }
        }
    }
    for (CWorldSector& sector : sSectors)
        RemoveAndDeleteAll(sector.lists[SECTOR_LIST_VEHICLES]);

    CPools::CheckPoolsEmpty();
}

void CWorld::ClearAllSectorLists()
{
    for (CWorldSector& sector : sSectors) {
        RemoveAndDeleteAll(sector.lists[SECTOR_LIST_BUILDINGS]);
        RemoveAndDeleteAll(sector.lists[SECTOR_LIST_OBJECTS]);
        RemoveAndDeleteAll(sector.lists[SECTOR_LIST_DUMMIES]);
        sector.lists[SECTOR_LIST_BUILDINGS].Flush();
        sector.lists[SECTOR_LIST_BUILDINGS_OVERLAP].Flush();
        sector.lists[SECTOR_LIST_DUMMIES].Flush();
        sector.lists[SECTOR_LIST_DUMMIES_OVERLAP].Flush();
    }
}

// The particle effects of the map models: every building and dummy in its own sector list.
void CWorld::AddEffectsForMap()
{
    for (CWorldSector& sector : sSectors) {
        for (const int32_t list : {SECTOR_LIST_BUILDINGS, SECTOR_LIST_DUMMIES}) {
            for (CPtrNode* node = sector.lists[list].first; node; node = node->next)
                CParticleEmitter::AddForModelEffects(node->entity);
        }
    }
}


// ---- entities ------------------------------------------------------------------------------------

void CWorld::AddEntity(CEntity* entity)
{
    if (entity->type == ENTITY_TYPE_VEHICLE || entity->type == ENTITY_TYPE_PED)
        SetAudioEntityActive(static_cast<CPhysicalEntity*>(entity)->audioEntity, true);
    if (entity->flags.isBigBuilding) {
        CPtrNodeList* list = GetBigBuildingList(entity->level);
        if (!list)
            TraceMessage("Big building of model %d has level %d, which has no list; it is left out\n",
                         entity->modelIndex, entity->level);
        else if (!list->AddItem(entity))
            TraceMessage("No PtrNode left: big building of model %d is left out\n", entity->modelIndex);
    } else {
        entity->LinkToSectors();
    }
    if (IsPhysicalType(entity->type) && !entity->flags.isStatic)
        static_cast<CPhysicalEntity*>(entity)->JoinMovingList();
}

void CWorld::RemoveEntity(CEntity* entity)
{
    if (entity->type == ENTITY_TYPE_VEHICLE || entity->type == ENTITY_TYPE_PED)
        SetAudioEntityActive(static_cast<CPhysicalEntity*>(entity)->audioEntity, false);
    if (entity->flags.isBigBuilding) {
        if (CPtrNodeList* list = GetBigBuildingList(entity->level))
            list->RemoveItem(entity);
    } else {
        entity->UnlinkFromSectors();
    }
    if (IsPhysicalType(entity->type) && !entity->flags.isStatic)
        static_cast<CPhysicalEntity*>(entity)->LeaveMovingList();
}

// ---- sectors -------------------------------------------------------------------------------------

int32_t CWorld::GetSectorX(float x)
{
    return SectorCoordinate(x);
}

int32_t CWorld::GetSectorY(float y)
{
    return SectorCoordinate(y);
}

int32_t CWorld::GetSectorIndexUnclamped(float coordinate)
{
    float at = coordinate * 0.025f + 50.0f;
    if (!(at > -1000.0f))
        at = -1000.0f;
    if (at > 1000.0f)
        at = 1000.0f;
    return static_cast<int32_t>(at);
}

int32_t CWorld::ClampSectorIndex(int32_t index)
{
    return index < 0 ? 0 : (index > kSectorColumns - 1 ? kSectorColumns - 1 : index);
}

int32_t CWorld::OwnListOfType(uint8_t entityType)
{
    switch (entityType) {
    case ENTITY_TYPE_BUILDING:
        return SECTOR_LIST_BUILDINGS;
    case ENTITY_TYPE_OBJECT:
        return SECTOR_LIST_OBJECTS;
    case ENTITY_TYPE_VEHICLE:
        return SECTOR_LIST_VEHICLES;
    case ENTITY_TYPE_PED:
        return SECTOR_LIST_PEDS;
    case ENTITY_TYPE_DUMMY:
        return SECTOR_LIST_DUMMIES;
    default:
        return -1;
    }
}

CPtrNodeList* CWorld::GetBigBuildingList(int32_t level)
{
    return level >= 0 && level < kNumLevels ? &sBigBuildingLists[level] : nullptr;
}

// ---- scans ---------------------------------------------------------------------------------------

void CWorld::ResetVisitMarks()
{
    for (CWorldSector& sector : sSectors) {
        for (int32_t list : kOwnLists) {
            for (CPtrNode* node = sector.lists[list].first; node; node = node->next)
                node->entity->visitMark = 0;
        }
    }
}

uint16_t CWorld::AdvanceScanMark()
{
    if (sScanMark == 0xFFFF) {
        ResetVisitMarks();
        sScanMark = 1;
    } else {
        sScanMark++;
    }
    return sScanMark;
}
