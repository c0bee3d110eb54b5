// The streamer's per-frame update: the models of the map around the camera (or of the subway
// while the player rides a train underground), the render objects of the sectors the camera has
// moved away from, the police units the wanted level calls for, a traffic car model now and then,
// the ped-group and gang models of the player's zone; and the scene load that brings in what
// stands around a point at once.
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "camera/Camera.h"
#include "core/Clock.h"
#include "core/Debug.h"
#include "core/GameLevel.h"
#include "core/Timer.h"
#include "frontend/Radar.h"
#include "loading/AtomicModelInfo.h"
#include "loading/ModelInfo.h"
#include "loading/ModelStreamer.h"
#include "loading/ModelStreamerInternal.h"
#include "loading/VehicleModelInfo.h"
#include "loading/WellKnownModels.h"
#include "peds/Gangs.h"
#include "peds/PlayerPed.h"
#include "peds/PlayerState.h"
#include "peds/Population.h"
#include "render/WorldRenderer.h"
#include "save/InputRecording.h"
#include "script/CutsceneDirector.h"
#include "script/MovieEditor.h"
#include "vehicles/Traffic.h"
#include "vehicles/Vehicle.h"
#include "world/CullZoneSet.h"
#include "world/Entity.h"
#include "world/Object.h"
#include "world/PtrNode.h"
#include "world/World.h"
#include "world/ZoneSet.h"

int32_t CModelStreamer::currentSectorX = 0;
int32_t CModelStreamer::currentSectorY = 0;
int32_t CModelStreamer::currentPedGroup = -1;
uint16_t CModelStreamer::gangPedsRequested = 0;
uint16_t CModelStreamer::gangCarsPresent = 0;
int32_t CModelStreamer::trafficModelCountdown = 0;
int32_t CModelStreamer::carClassCursor = 0;

using namespace streaming;

namespace {

constexpr float kAreaHalfSize = 80.0f;      // the box around the point the area requests cover
constexpr float kLeastRequestReach = 80.0f;  // the ring's entities are asked for at least this near
constexpr int32_t kNearSectorsSquared = 1;   // the sector and its four neighbours: no distances
constexpr int32_t kRingSectorsSquared = 16;  // the ring asked for by distance
constexpr int32_t kRequestsBeforeStopping = 5;
constexpr int32_t kBandNearest = 2;  // the band of sectors behind a step: 2 to 10 away
constexpr int32_t kBandFarthest = 10;
constexpr int32_t kFarListReach = 2;          // overlapping buildings kept within 2 sectors
constexpr int32_t kDistantSectors = 3;        // DeleteDistantSectorRenderObjects: beyond 3 in x and y
constexpr int32_t kTrafficModelPause = 500;   // frames between two traffic model requests
constexpr int32_t kTrafficModelTries = 10;
constexpr int32_t kStartupPedModels[] = {1, 7, 8};
constexpr int32_t kAlwaysWantedPed = 7;  // asked for wherever the player is
constexpr int32_t kFirstGangPedModel = 10;  // gang g's ped models are 10 + 2g and 11 + 2g
constexpr float kSouthPlatformY = -700.0f;  // in level 2, south of it the southern platform's models

// Values of a zone's densities: the cumulative car shares (gang g's is kFirstGangCarShare + g, the
// police's the one before the first gang's), the gangs' ped densities and the ped group.
constexpr int32_t kFirstGangCarShare = 8;
constexpr int32_t kFirstGangPedDensity = 19;
constexpr int32_t kPedGroup = 28;

// The police units of the wanted levels: the vehicle models and the ped model each level sends.
struct PoliceUnits
{
    int32_t vehicles[2];  // -1 for none
    int32_t ped;
};
constexpr PoliceUnits kLevel4Units = {{117, -1}, 2};
constexpr PoliceUnits kLevel5Units = {{107, -1}, 3};
constexpr PoliceUnits kLevel6Units = {{122, 123}, 4};
constexpr int32_t kPoliceHelicopter = 125;

// The tunnel pieces every underground ride needs.
constexpr eWellKnownModel kTunnelModels[] = {
    WKM_SBWY_TUNL_START, WKM_SBWY_TUNL_BIT,    WKM_SBWY_TUNL_BEND,     WKM_SBWY_TUNL_CSTM6,  WKM_SBWY_TUNL_CSTM7,
    WKM_SBWY_TUNL_CSTM8, WKM_SBWY_TUNL_CSTM10, WKM_SBWY_TUNL_CSTM9,    WKM_SBWY_TUNL_CSTM11, WKM_SBWY_TUNL_CSTM1,
    WKM_SBWY_TUNL_CSTM2, WKM_SBWY_TUNL_CSTM4,  WKM_SBWY_TUNL_CSTM3,    WKM_SBWY_TUNL_CSTM5,  WKM_SUBPLATFORM_N2,
    WKM_SUBY_TUNL_START, WKM_SBWY_TUNL_START2, WKM_INDY_TUNL_START,
};

// The three lists of a sector the area requests and the band walk look at, and the overlapping
// building list between them.
struct SectorLists
{
    const CPtrNodeList& buildings;
    const CPtrNodeList& overlappingBuildings;
    const CPtrNodeList& objects;
    const CPtrNodeList& dummies;
};

SectorLists ListsOf(const CWorldSector& sector)
{
    return {sector.lists[SECTOR_LIST_BUILDINGS], sector.lists[SECTOR_LIST_BUILDINGS_OVERLAP],
            sector.lists[SECTOR_LIST_OBJECTS], sector.lists[SECTOR_LIST_DUMMIES]};
}

// The six lists the restart and the scene load strip of render objects.
constexpr int32_t kMapLists[] = {SECTOR_LIST_BUILDINGS, SECTOR_LIST_BUILDINGS_OVERLAP, SECTOR_LIST_OBJECTS,
                                 SECTOR_LIST_OBJECTS_OVERLAP, SECTOR_LIST_DUMMIES, SECTOR_LIST_DUMMIES_OVERLAP};

void DeleteMapListRenderObjects(const CWorldSector& sector)
{
    for (int32_t list : kMapLists)
        CModelStreamer::DeleteListRenderObjects(sector.lists[list]);
}

bool IsInGrid(int32_t x, int32_t y)
{
    return x >= 0 && x < CWorld::kSectorColumns && y >= 0 && y < CWorld::kSectorRows;
}

// The column (or row) of a coordinate, brought into the grid before it is truncated, so a point
// far beyond the grid stands in its edge sector; false for a coordinate that is not a number.
bool SectorOfCoordinate(float coordinate, int32_t& sector)
{
    float at = coordinate * 0.025f + 50.0f;
    if (std::isnan(at))
        return false;
    if (at < 0.0f)
        at = 0.0f;
    if (at > static_cast<float>(CWorld::kSectorColumns - 1))
        at = static_cast<float>(CWorld::kSectorColumns - 1);
    sector = static_cast<int32_t>(at);
    return true;
}

// What both list requesters pass over. Marks the entity as handled in this scan.
bool PassesAreaFilter(CEntity& entity)
{
    if (entity.visitMark == CWorld::sScanMark)
        return false;
    entity.visitMark = CWorld::sScanMark;
    if (entity.flags.streamingExempt || entity.flags.isHideableBuilding)
        return false;
    if (entity.type == ENTITY_TYPE_OBJECT && static_cast<const CObject&>(entity).creationKind == OBJECT_KIND_TEMPORARY)
        return false;
    const CModelInfo* model = entity.GetModelInfo();
    if (model && model->kind == MODEL_KIND_TIMED) {
        const auto& timed = static_cast<const CTimedModelInfo&>(*model);
        if (!CClock::GetIsTimeInRange(static_cast<uint8_t>(timed.hourOn), static_cast<uint8_t>(timed.hourOff)))
            return false;
    }
    return true;
}

void RequestIfSeen(CEntity& entity)
{
    if (CWorldRenderer::TestEntityVisibility(&entity))
        CModelStreamer::QueueModelLoad(entity.modelIndex, 0);
}

// The distance within which an entity's model is asked for: its draw distance, at least 80.
float RequestReach(const CEntity& entity)
{
    const CModelInfo* model = entity.GetModelInfo();
    if (!model || (model->kind != MODEL_KIND_ATOMIC && model->kind != MODEL_KIND_TIMED))
        return kLeastRequestReach;
    const float reach = static_cast<const CAtomicModelInfo&>(*model).GetDrawDistance();
    return reach > kLeastRequestReach ? reach : kLeastRequestReach;
}

// Unloads, from the newest request on, every request that nothing keeps: requests made for the
// frame are gone at its end, unless their read has started.
void DropOneFrameRequests()
{
    for (CStreamingRecord* record = gRequestedTail.prev; record != &gRequestedHead;) {
        CStreamingRecord* newer = record->prev;  // taken first: the unload unlinks the record
        if (!(record->flags & STREAMFLAGS_LASTING))
            CModelStreamer::UnloadModel(IdOf(record));
        record = newer;
    }
}

// Releases the game's keep of a model and of its dictionary.
void ReleaseModelAndDictionary(int32_t id)
{
    CModelStreamer::ReleaseModelKeep(id);
    CModelStreamer::ReleaseModelDictionaryKeep(id);
}

// The ped group's row; null for a group outside the table (scripts may set any number).
const std::array<int32_t, CPopulation::kModelsPerGroup>* PedGroupRow(int32_t group)
{
    if (group < 0 || group >= CPopulation::kNumPedGroups)
        return nullptr;
    return &CPopulation::pedGroups[static_cast<size_t>(group)];
}

// visit(model) for each model of the group's row, up to the first -1.
template <class Visit> void ForEachGroupModel(int32_t group, Visit visit)
{
    const auto* row = PedGroupRow(group);
    if (!row)
        return;
    for (int32_t model : *row) {
        if (model < 0)
            break;
        visit(model);
    }
}

// Keeps the units' models requested while the wanted level needs them; else lets the vehicles
// go, and the ped once none of the vehicles is in memory any more.
void StreamPoliceUnits(const PoliceUnits& units, bool needed)
{
    if (needed) {
        for (int32_t vehicle : units.vehicles) {
            if (vehicle >= 0)
                CModelStreamer::QueueModelLoad(vehicle, STREAMFLAGS_GAME_KEEP);
        }
        CModelStreamer::QueueModelLoad(units.ped, STREAMFLAGS_GAME_KEEP);
        return;
    }
    bool vehicleLoaded = false;
    for (int32_t vehicle : units.vehicles) {
        if (vehicle < 0)
            continue;
        CModelStreamer::ReleaseModelKeep(vehicle);
        vehicleLoaded = vehicleLoaded || CModelStreamer::IsLoaded(vehicle);
    }
    if (!vehicleLoaded)
        CModelStreamer::ReleaseModelKeep(units.ped);
}

// Whether a traffic model may be asked for in the current level: its vehicle record's level mask
// has the level's bit. Every level allows it while the current level is the shared one (or none
// of the three).
bool AllowedInCurrentLevel(int32_t modelId)
{
    const CModelInfo* model = ModelOf(modelId);
    if (!model || model->kind != MODEL_KIND_VEHICLE)
        return false;
    const int32_t level = CGameLevel::GetCurrentLevel();
    if (level < 1 || level > 3)
        return true;
    return (static_cast<const CVehicleModelInfo&>(*model).level >> (level - 1) & 1) != 0;
}

}  // namespace

namespace streaming {

void ResetAreaBookkeeping()
{
    CModelStreamer::currentSectorX = 0;
    CModelStreamer::currentSectorY = 0;
    CModelStreamer::currentPedGroup = -1;
    CModelStreamer::gangPedsRequested = 0;
    CModelStreamer::gangCarsPresent = 0;
    CModelStreamer::trafficModelCountdown = 0;
    CModelStreamer::carClassCursor = 0;
}

}  // namespace streaming

// ---- the per-frame update --------------------------------------------------------------------------

void CModelStreamer::Update()
{
    if (failedChannel != -1) {
        HandleReadFailure(failedChannel);
        return;
    }
    if (CTimer::userPause || CTimer::discErrorPause)
        return;

    const CVector& camera = TheCamera.GetPosition();
    const CVehicle* train = GetPlayerTrain();
    const bool underground = train && train->matrix.GetPosition().z < 0.0f;
    if (underground)
        RequestSubwayModels();
    else if (!streamingOff)
        RequestSectorsAroundPoint(camera);

    UpdateSectorRenderObjects(camera);

    if (!streamingOff && !CCutsceneDirector::running && !underground && !CMovieEditor::active &&
        requestedCount < kRequestsBeforeStopping && !visibleModelMissing) {
        StreamVehicleModels();
        CVector player;
        StreamZoneModels(GetPlayerCoords(player));
    }

    PumpChannels();
    DropOneFrameRequests();
}

// ---- area requests ---------------------------------------------------------------------------------

void CModelStreamer::RequestSectorsAroundPoint(const CVector& point)
{
    const float minX = point.x - kAreaHalfSize;
    const float maxX = point.x + kAreaHalfSize;
    const float minY = point.y - kAreaHalfSize;
    const float maxY = point.y + kAreaHalfSize;
    // Far beyond the grid (or not a number) the centre lies far from every sector of the range,
    // so nothing is asked for.
    const int32_t centreX = CWorld::GetSectorIndexUnclamped(point.x);
    const int32_t centreY = CWorld::GetSectorIndexUnclamped(point.y);
    const int32_t x0 = CWorld::ClampSectorIndex(CWorld::GetSectorIndexUnclamped(minX));
    const int32_t x1 = CWorld::ClampSectorIndex(CWorld::GetSectorIndexUnclamped(maxX));
    const int32_t y0 = CWorld::ClampSectorIndex(CWorld::GetSectorIndexUnclamped(minY));
    const int32_t y1 = CWorld::ClampSectorIndex(CWorld::GetSectorIndexUnclamped(maxY));

    CWorld::AdvanceScanMark();
    for (int32_t y = y0; y <= y1; y++) {
        for (int32_t x = x0; x <= x1; x++) {
            if (visibleModelMissing && requestedCount > kRequestsBeforeStopping)
                return;
            const int32_t dx = x - centreX;
            const int32_t dy = y - centreY;
            const int32_t distanceSquared = dx * dx + dy * dy;
            const SectorLists lists = ListsOf(*CWorld::GetSector(x, y));
            if (distanceSquared <= kNearSectorsSquared) {
                for (const CPtrNodeList* list : {&lists.buildings, &lists.overlappingBuildings, &lists.objects, &lists.dummies})
                    RequestListModelsNoDistance(*list);
            } else if (distanceSquared <= kRingSectorsSquared) {
                for (const CPtrNodeList* list : {&lists.buildings, &lists.overlappingBuildings, &lists.objects, &lists.dummies})
                    RequestListModels(*list, point.x, point.y, minX, minY, maxX, maxY);
            }
        }
    }
}

void CModelStreamer::RequestListModelsNoDistance(const CPtrNodeList& list)
{
    for (CPtrNode* node = list.first; node; node = node->next) {
        if (PassesAreaFilter(*node->entity))
            RequestIfSeen(*node->entity);
    }
}

void CModelStreamer::RequestListModels(const CPtrNodeList& list, float x, float y, float minX, float minY, float maxX,
                                       float maxY)
{
    for (CPtrNode* node = list.first; node; node = node->next) {
        CEntity& entity = *node->entity;
        if (!PassesAreaFilter(entity))
            continue;
        const CVector& at = entity.matrix.GetPosition();
        if (!(at.x > minX && at.x < maxX && at.y > minY && at.y < maxY))
            continue;
        const float reach = RequestReach(entity);
        const float dx = at.x - x;
        const float dy = at.y - y;
        if (dx * dx + dy * dy < reach * reach)
            RequestIfSeen(entity);
    }
}

// ---- render objects of the sectors ------------------------------------------------------------------

namespace {

void DeleteBehindSector(int32_t x, int32_t y)
{
    if (!IsInGrid(x, y))
        return;
    const SectorLists lists = ListsOf(*CWorld::GetSector(x, y));
    CModelStreamer::DeleteListRenderObjects(lists.buildings);
    CModelStreamer::DeleteFarListRenderObjects(lists.overlappingBuildings, CModelStreamer::currentSectorX,
                                               CModelStreamer::currentSectorY);
    CModelStreamer::DeleteListRenderObjects(lists.objects);
    CModelStreamer::DeleteListRenderObjects(lists.dummies);
}

}  // namespace

void CModelStreamer::UpdateSectorRenderObjects(const CVector& point)
{
    int32_t targetX = 0;
    int32_t targetY = 0;
    if (!SectorOfCoordinate(point.x, targetX) || !SectorOfCoordinate(point.y, targetY))
        return;

    // Each step drops the band behind the kept sector, widening with the distance from it, then
    // moves the kept sector on by one.
    while (targetX != currentSectorX) {
        const int32_t behind = targetX < currentSectorX ? 1 : -1;
        for (int32_t i = kBandNearest; i <= kBandFarthest; i++) {
            for (int32_t j = -i; j <= i; j++)
                DeleteBehindSector(currentSectorX + behind * i, currentSectorY + j);
        }
        currentSectorX -= behind;
    }
    while (targetY != currentSectorY) {
        const int32_t behind = targetY < currentSectorY ? 1 : -1;
        for (int32_t i = kBandNearest; i <= kBandFarthest; i++) {
            for (int32_t j = -i; j <= i; j++)
                DeleteBehindSector(currentSectorX + j, currentSectorY + behind * i);
        }
        currentSectorY -= behind;
    }
}

void CModelStreamer::DeleteListRenderObjects(const CPtrNodeList& list)
{
    for (CPtrNode* node = list.first; node; node = node->next) {
        CEntity& entity = *node->entity;
        if (entity.renderObject && !entity.flags.streamingExempt && !entity.flags.isBeingDrawn)
            entity.DestroyRenderObject();
    }
}

void CModelStreamer::DeleteFarListRenderObjects(const CPtrNodeList& list, int32_t sectorX, int32_t sectorY)
{
    for (CPtrNode* node = list.first; node; node = node->next) {
        CEntity& entity = *node->entity;
        if (!entity.renderObject || entity.flags.streamingExempt || entity.flags.isBeingDrawn)
            continue;
        const int32_t dx = entity.linkedSectors.ownX - sectorX;
        const int32_t dy = entity.linkedSectors.ownY - sectorY;
        if (dx > kFarListReach || dx < -kFarListReach || dy > kFarListReach || dy < -kFarListReach)
            entity.DestroyRenderObject();
    }
}

void CModelStreamer::DeleteAllSectorRenderObjects()
{
    for (const CWorldSector& sector : CWorld::sSectors)
        DeleteMapListRenderObjects(sector);
}

void CModelStreamer::DeleteDistantSectorRenderObjects(const CVector& point)
{
    int32_t pointX = 0;
    int32_t pointY = 0;
    if (!SectorOfCoordinate(point.x, pointX) || !SectorOfCoordinate(point.y, pointY))
        return;
    for (int32_t y = 0; y < CWorld::kSectorRows; y++) {
        if (y >= pointY - kDistantSectors && y <= pointY + kDistantSectors)
            continue;
        for (int32_t x = 0; x < CWorld::kSectorColumns; x++) {
            if (x < pointX - kDistantSectors || x > pointX + kDistantSectors)
                DeleteMapListRenderObjects(*CWorld::GetSector(x, y));
        }
    }
}

// ---- the subway ---------------------------------------------------------------------------------------

void CModelStreamer::RequestSubwayModels()
{
    const auto request = [](eWellKnownModel model) {
        const int32_t id = CWellKnownModels::Get(model);
        if (id >= 0)
            QueueModelLoad(id, STREAMFLAGS_NO_FADE);
    };
    for (eWellKnownModel model : kTunnelModels)
        request(model);
    switch (CZoneSet::sCurrentLevel) {
    case 1:
        request(WKM_INDSUBWAY03);
        break;
    case 2: {
        const CVehicle* train = GetPlayerTrain();
        if (train && train->matrix.GetPosition().y < kSouthPlatformY) {
            request(WKM_COMERSIDE_SUBWAY);
            request(WKM_SUBPLATFORM);
        } else {
            request(WKM_SUBPLATFORM_N);
        }
        break;
    }
    case 3:
        request(WKM_OTHERSIDE_SUBWAY);
        request(WKM_SUBPLATFORM_SUB);
        break;
    default:
        break;
    }
}

// ---- the scene load -----------------------------------------------------------------------------------

void CModelStreamer::PreloadAroundPoint(const CVector& point)
{
    const int32_t level = CZoneSet::LevelAt(point);
    TraceMessage("Start load scene\n");
    DropOneFrameRequests();
    visibleModelMissing = false;
    CCullZoneSet::SetCurrentZoneAt(point.x, point.y, point.z);
    DeleteAllSectorRenderObjects();
    RequestSectorsAroundPoint(point);
    CRadar::RequestMapTiles(point);
    RemoveOtherLevelsBigBuildings(level);
    RequestLevelBigBuildings(level);
    FlushModelRequests(false);
    TraceMessage("End load scene\n");
}

void CModelStreamer::RequestStartupPedModels()
{
    for (int32_t id : kStartupPedModels)
        QueueModelLoad(id, STREAMFLAGS_GAME_KEEP);
}

// ---- the zone's ped-group and gang models ---------------------------------------------------------------

void CModelStreamer::StreamZoneModels(const CVector& point)
{
    CZoneDensity densities;
    CZoneSet::CurrentDensities(point, densities);

    int32_t group = densities.values[kPedGroup];
    if (!PedGroupRow(group))
        group = -1;
    if (group != currentPedGroup) {
        ForEachGroupModel(currentPedGroup, ReleaseModelAndDictionary);
        currentPedGroup = group;
        ForEachGroupModel(group, [](int32_t model) { QueueModelLoad(model, STREAMFLAGS_GAME_KEEP); });
    }
    QueueModelLoad(kAlwaysWantedPed, STREAMFLAGS_GAME_KEEP);

    // A gang counts in the zone when its peds do, or when the car shares give it cars (its
    // cumulative share steps up from the one before it).
    uint16_t pedMask = 0;
    uint16_t carMask = 0;
    for (int32_t gang = 0; gang < CGangs::kNumGangs; gang++) {
        if (densities.values[kFirstGangPedDensity + gang] != 0)
            pedMask |= static_cast<uint16_t>(1u << gang);
        if (densities.values[kFirstGangCarShare + gang] !=
            densities.values[kFirstGangCarShare + gang - 1])
            carMask |= static_cast<uint16_t>(1u << gang);
    }
    if (pedMask == gangPedsRequested && carMask == gangCarsPresent)
        return;

    for (int32_t gang = 0; gang < CGangs::kNumGangs; gang++) {
        const uint16_t bit = static_cast<uint16_t>(1u << gang);
        const int32_t firstPed = kFirstGangPedModel + 2 * gang;
        if (((pedMask | carMask) & bit) && !(gangPedsRequested & bit)) {
            QueueModelLoad(firstPed, STREAMFLAGS_GAME_KEEP);
            QueueModelLoad(firstPed + 1, STREAMFLAGS_GAME_KEEP);
            gangPedsRequested |= bit;
        } else if (!((pedMask | carMask) & bit) && (gangPedsRequested & bit)) {
            ReleaseModelAndDictionary(firstPed);
            ReleaseModelAndDictionary(firstPed + 1);
            gangPedsRequested &= static_cast<uint16_t>(~bit);
        }
        const int32_t car = CGangs::GetVehicleModel(gang);
        if (car < 0)
            continue;
        if ((carMask & bit) && !(gangCarsPresent & bit))
            QueueModelLoad(car, STREAMFLAGS_GAME_KEEP);
        else if (!(carMask & bit) && (gangCarsPresent & bit))
            ReleaseModelAndDictionary(car);
    }
    gangCarsPresent = carMask;
}

void CModelStreamer::ReleaseGangAndGroupModels()
{
    ForEachGroupModel(currentPedGroup, [](int32_t model) {
        if (model != kAlwaysWantedPed)
            ReleaseModelKeep(model);
    });
    for (int32_t gang = 0; gang < CGangs::kNumGangs; gang++) {
        ReleaseModelKeep(kFirstGangPedModel + 2 * gang);
        ReleaseModelKeep(kFirstGangPedModel + 2 * gang + 1);
        const int32_t car = CGangs::GetVehicleModel(gang);
        if (car >= 0)
            ReleaseModelKeep(car);
    }
    currentPedGroup = -1;
    gangPedsRequested = 0;
    gangCarsPresent = 0;
}

// ---- police units and traffic models ---------------------------------------------------------------------

void CModelStreamer::StreamVehicleModels()
{
    if (CInputRecording::Mode != 0)
        return;

    // Without a player nobody is wanted.
    const CPlayerPed* player = GetPlayerPed();
    static const CWantedLevel nobodyWanted;
    const CWantedLevel& wanted = player ? player->m_Wanted : nobodyWanted;
    StreamPoliceUnits(kLevel4Units, wanted.NeedsLevel4Units());
    StreamPoliceUnits(kLevel5Units, wanted.NeedsLevel5Units());
    StreamPoliceUnits(kLevel6Units, wanted.NeedsLevel6Units());
    if (wanted.GetHelicopterCount() > 0)
        QueueModelLoad(kPoliceHelicopter, STREAMFLAGS_GAME_KEEP);
    else
        ReleaseModelKeep(kPoliceHelicopter);

    if (trafficModelCountdown >= 0) {
        trafficModelCountdown--;
        return;
    }
    if (ringCount > carModelLimit)
        return;
    for (int32_t tries = 0; tries < kTrafficModelTries; tries++) {
        const int32_t model = CTraffic::ChooseCarModel(carClassCursor);
        carClassCursor = (carClassCursor + 1) % CTraffic::kNumClasses;
        if (!IsModelId(model) || records[model].loadState != STREAMSTATE_NOT_LOADED || !AllowedInCurrentLevel(model))
            continue;
        QueueModelLoad(model, STREAMFLAGS_KEEP_REQUEST);
        trafficModelCountdown = kTrafficModelPause;
        return;
    }
}
