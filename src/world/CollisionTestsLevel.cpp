// The switch of the city level as the player moves between the islands: which level's collision
// data and big buildings are loaded follows the level the player is in, once the map around the
// player belongs to it.
#include "core/GameLevel.h"
#include "core/Timer.h"
#include "loading/LoadingScreen.h"
#include "loading/ModelInfo.h"
#include "loading/ModelInfoStore.h"
#include "peds/PlayerState.h"
#include "vehicles/Train.h"
#include "vehicles/Vehicle.h"
#include "world/ColModel.h"
#include "world/CollisionTests.h"
#include "world/CullZoneSet.h"
#include "world/Entity.h"
#include "world/PtrNode.h"
#include "world/World.h"
#include "world/ZoneSet.h"

namespace {

constexpr uint32_t kFirstSwitchTime = 2000;  // ms of game time before the level may switch
constexpr float kBelowGround = -4.0f;        // deeper than this only where a cull zone allows it
constexpr uint8_t kFullEffectsVolume = 127;

CCollisionTestsLinks gCalls;

// The zone name the welcome screen shows for a level.
const char* LevelNameKey(int32_t level)
{
    switch (level) {
    case 1:
        return "IND_ZON";
    case 2:
        return "COM_ZON";
    case 3:
        return "SUB_ZON";
    default:
        return "";
    }
}

// The level the map around the player belongs to, from the 3 x 3 sectors around it: 0 when they
// hold no level's collision; `mixed` when they hold two.
int32_t LevelAround(int32_t sx, int32_t sy, bool& mixed)
{
    int32_t found = 0;
    mixed = false;
    for (int32_t y = CWorld::ClampSectorIndex(sy - 1); y <= CWorld::ClampSectorIndex(sy + 1); y++) {
        for (int32_t x = CWorld::ClampSectorIndex(sx - 1); x <= CWorld::ClampSectorIndex(sx + 1); x++) {
            const int32_t level = CCollisionTests::LevelOfSector(*CWorld::GetSector(x, y));
            if (level == 0)
                continue;
            if (found == 0) {
                found = level;
            } else if (level != found) {
                mixed = true;
                return found;
            }
        }
    }
    return found;
}

// The first level found in the vehicle lists the boat is linked into (its entry-info nodes name
// them).
int32_t LevelOfBoatLists(const CPhysicalEntity& boat)
{
    for (const CEntryInfoNode* entry = boat.entryInfo.first; entry; entry = entry->next) {
        if (const int32_t level = CCollisionTests::LevelOfList(*entry->list))
            return level;
    }
    return 0;
}

}  // namespace

void CCollisionTests::SetLinks(const CCollisionTestsLinks& links)
{
    gCalls = links;
}

void CCollisionTests::Update()
{
    if (CTimer::timeInMilliseconds < kFirstSwitchTime || gCalls.isCutsceneLoaded())
        return;
    CVector position;
    GetPlayerCoords(position);

    // The map zone's level at the player; outside every map zone, the thresholds between the islands.
    const int32_t current = CGameLevel::GetCurrentLevel();
    int32_t candidate = CZoneSet::sCurrentLevel;
    bool fromThresholds = false;
    if (candidate == 0) {
        fromThresholds = true;
        if ((current == 1 && position.x < 400.0f) || (current == 3 && position.x > -450.0f && position.y < -1400.0f))
            candidate = 2;
        else if (position.x > 800.0f)
            candidate = 1;
        else if (position.x < -800.0f)
            candidate = 3;
        else
            fromThresholds = false;
    }
    if (candidate != 0 && candidate != current)
        CGameLevel::SetCurrentLevel(candidate);

    if (CGameLevel::GetCurrentLevel() != collisionLevel)
        SwitchLevelFromPosition(fromThresholds);
    gCalls.removeOtherLevelsWhenLoaded(CGameLevel::GetCurrentLevel());
}

int32_t CCollisionTests::LevelOfList(const CPtrNodeList& list)
{
    for (const CPtrNode* node = list.first; node; node = node->next) {
        const CModelInfo* model = node->entity->GetModelInfo();
        if (model && model->colModel && model->colModel->level != 0)
            return model->colModel->level;
    }
    return 0;
}

int32_t CCollisionTests::LevelOfSector(const CWorldSector& sector)
{
    static constexpr int32_t kLists[] = {SECTOR_LIST_BUILDINGS, SECTOR_LIST_BUILDINGS_OVERLAP,
                                         SECTOR_LIST_OBJECTS,   SECTOR_LIST_OBJECTS_OVERLAP,
                                         SECTOR_LIST_DUMMIES,   SECTOR_LIST_DUMMIES_OVERLAP};
    for (int32_t list : kLists) {
        if (const int32_t level = LevelOfList(sector.lists[list]))
            return level;
    }
    return 0;
}

void CCollisionTests::ShowLevelLoadingScreen(int32_t level)
{
    CLoadingScreen::ShowWelcome(LevelNameKey(level));
    CLoadingScreen::ShowWelcome(LevelNameKey(level));
}

void CCollisionTests::SwitchLevelFromPosition(bool fromThresholds)
{
    CVector position;
    GetPlayerCoords(position);
    const int32_t sx = CWorld::GetSectorIndexUnclamped(position.x);
    const int32_t sy = CWorld::GetSectorIndexUnclamped(position.y);
    const int32_t current = CGameLevel::GetCurrentLevel();

    const CVehicle* vehicle = GetPlayerVehicle();
    if (vehicle && vehicle->m_nVehicleKind == VEHICLE_KIND_TRAIN) {
        // A rider switches only while the train's doors stand open.
        if (!static_cast<const CTrain*>(vehicle)->AreDoorsFullyOpen())
            return;
    } else if (position.z < kBelowGround && !CCullZoneSet::PlayerFlag40()) {
        return;
    }

    if (!fromThresholds) {
        // The switch waits until the map around the player belongs to the new level.
        const bool inBoat = vehicle && vehicle->m_nVehicleKind == VEHICLE_KIND_BOAT;
        bool mixed = true;
        int32_t level = inBoat ? 0 : LevelAround(sx, sy, mixed);
        if (mixed && inBoat)
            level = LevelOfBoatLists(*vehicle);
        if (level != current)
            return;
    }

    gCalls.syncPreviousTime();
    gCalls.setEffectsFadeVolume(0);
    gCalls.stopPadZeroShake();
    ShowLevelLoadingScreen(current);
    gCalls.runAudioFrame();
    gCalls.selectLevelTransition(collisionLevel, current, 0);
    for (int32_t level = 1; level <= 3; level++)
        gCalls.removeUnneededIslandLods(level);
    for (int32_t level = 1; level <= 3; level++)
        gCalls.removeLevelBigBuildings(level);
    gCalls.freeOtherLevelsCollision(current);
    gCalls.prepareForBulkLoad();
    gCalls.loadLevelCollision(current);
    collisionLevel = current;
    gCalls.emptyReplayBuffer();
    if (current != 0)
        CLoadingScreen::LoadLevelSplash(current);
    gCalls.removeOtherLevelsBigBuildings(current);
    gCalls.removeOtherLevelsModels(current);
    gCalls.requestLevelBigBuildings(current);
    gCalls.flushModelRequests(false);
    gCalls.removeOtherLevelsWhenLoaded(current);
    gCalls.updateTimer();
    gCalls.setEffectsFadeVolume(kFullEffectsVolume);
}

void SwitchActiveLevel()
{
    const int32_t current = CGameLevel::GetCurrentLevel();
    if (current == CCollisionTests::collisionLevel)
        return;
    gCalls.freeOtherLevelsCollision(current);
    if (current != 0) {
        gCalls.loadLevelCollision(current);
        if (!gCalls.isCutsceneRunning())
            CLoadingScreen::LoadLevelSplash(current);
    }
    CCollisionTests::collisionLevel = current;
}
