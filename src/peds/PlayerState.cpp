#include "peds/PlayerState.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "anim/ClipIds.h"
#include "anim/ClipInstance.h"
#include "anim/ClumpClips.h"
#include "core/BoundedBytes.h"
#include "core/Debug.h"
#include "core/General.h"
#include "core/Pad.h"
#include "core/Timer.h"
#include "gameplay/Cranes.h"
#include "gameplay/Explosion.h"
#include "gameplay/Fires.h"
#include "gameplay/KillFrenzy.h"
#include "gameplay/ProjectileInfo.h"
#include "gameplay/Stats.h"
#include "loading/ModelStreamer.h"
#include "peds/PlayerPed.h"
#include "platform/kit/Texture.h"
#include "render/WaterLevels.h"
#include "render/WorldRenderer.h"
#include "vehicles/Car.h"
#include "vehicles/HandlingTable.h"
#include "vehicles/PathGraph.h"
#include "vehicles/Traffic.h"
#include "vehicles/Vehicle.h"
#include "world/CullZoneSet.h"
#include "world/LiftBridge.h"
#include "world/PtrNode.h"
#include "world/Treadable.h"
#include "world/World.h"

CPlayerState gPlayers[CPlayerState::kPlayerCount];
uint8_t FocusPlayerIndex = 0;
bool CPlayerState::cameraIsCentreOfWorld = false;
CPlayerStateLinks CPlayerState::sLinks;

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kTwoPi = 2.0f * kPi;
constexpr float kEnterRange = 10.0f;         // the enter button looks this far across
constexpr float kEnterHeightRange = 2.0f;    // and this far up or down
constexpr float kEnterMinUpZ = 0.3f;         // a vehicle tipped further is not entered
constexpr float kLeaveMaxSpeed = 0.17f;      // the player gets out only below this speed
constexpr float kSafeModeRadius = 4000.0f;   // fires, explosions and burning vehicles put out
constexpr uint32_t kFarePeriod = 1000;       // ms per unit of taxi fare
constexpr uint32_t kDestroyedRunGap = 6000;  // ms within which destroyed vehicles make one run
constexpr int32_t kDoorLockNoEntry = 4;      // CarDoorLock 4: nobody gets in or out
constexpr int32_t kFrontRightDoor = 11;
constexpr int16_t kCrawlOutBoatModel = 142;  // the player crawls out of it when it is capsized

// The taxi models, whose driver takes fares.
bool IsTaxiModel(int32_t model)
{
    return model == 110 || model == 128 || model == 148;
}

// The services answer this while there is no player's ped (and the trace is told once a game).
const CVector kOrigin;
const CVector kNoSpeed;
CVector gCameraCentre;  // the camera's position while the camera is the centre of the world
bool gNoPedTraced = false;

void TraceNoPed(const char* service)
{
    if (gNoPedTraced)
        return;
    gNoPedTraced = true;
    TraceMessage("%s: there is no player ped yet\n", service);
}

CPlayerState& Focus()
{
    return gPlayers[FocusPlayerIndex];
}

// The vehicle the ped sits in, or null.
CVehicle* SeatedVehicle(const CPed* ped)
{
    return ped && ped->m_bInVehicle ? ped->m_pVehicle : nullptr;
}

void SetPedProofs(CPed* ped, bool on)
{
    ped->flags.onlyDamagedByPlayer = on;
    ped->flags.bulletProof = on;
    ped->flags.fireProof = on;
    ped->flags.explosionProof = on;
    ped->flags.collisionProof = on;
    ped->flags.meleeProof = on;
}

}  // namespace

void CPlayerState::SetLinks(const CPlayerStateLinks& links)
{
    sLinks = links;
}

// ---- the record ---------------------------------------------------------------------------------

void CPlayerState::Clear()
{
    ped = nullptr;
    remoteVehicle = nullptr;
    if (borrowingVehicle) {
        borrowingVehicle->m_bUsePlayerColModel = false;
        borrowingVehicle = nullptr;
    }
    // No car uses the copy now.
    borrowedColModel.FreeVolumes();
    shownMoney = 0;
    money = 0;
    gameState = PLAYERSTATE_PLAYING;
    gameStateTime = 0;
    spareWord = 0;
    roadDensity = 1.0f;
    remoteEnded = 0;
    fareMode = 0;
    lastFareTime = 0;
    collectablesFound = 0;
    collectablesTotal = 3;
    lastHealthLossTime = 0;
    lastArmourLossTime = 0;
    nextServiceTime = 0;
    nextChargeTime = 0;
    serviceInterval = 0;
    servicePed = nullptr;
    lastTurretShotTime = 0;
    upsideDownCount = 0;
    unlimitedSprint = 0;
    fastReload = 0;
    keepWeaponsAfterArrest = 0;
    keepWeaponsAfterDeath = 0;
    lastDestroyedVehicleTime = 0;
    destroyedVehicleRun = 0;
    pedsFleeCarTime = 0;
    timeMarkTime = 0;
    timeMarkSet = 0;
    companion = -1;
    companionValue = 0;
    companionTimer1 = 0;
    companionTimer2 = 0;
    gNoPedTraced = false;
}

CVector CPlayerState::GetPos(CVector& out) const
{
    if (const CVehicle* vehicle = SeatedVehicle(ped))
        out = vehicle->matrix.position;
    else if (ped)
        out = ped->matrix.position;
    else
        out = kOrigin;
    return out;
}

void CPlayerState::AddMoney(int64_t amount)
{
    const int64_t sum = int64_t(money) + amount;
    money = static_cast<int32_t>(std::clamp<int64_t>(sum, std::numeric_limits<int32_t>::min(),
                                                      std::numeric_limits<int32_t>::max()));
}

// ---- the per-frame update -------------------------------------------------------------------------
//
// In this order: the taxi fare, the money the HUD shows, the road density, the enter and leave
// button, the end of remote control, the car on its roof, and the level and distance statistics.
// Without a ped only the steps that need none run.

void CPlayerState::Process()
{
    ProcessTaxiFare();
    ProcessShownMoney();
    ProcessRoadDensity();
    ProcessEnterButton();
    ProcessRemoteEnd();
    ProcessUpsideDownCar();
    ProcessLevelAndStats();
}

// While the player drives a taxi with a passenger and the script has fares on, every whole second
// pays one unit; the rest of a second carries over. Any other frame starts the fare clock afresh,
// and so does a clock that stands before the last fare (a load or a replay wound it back).
void CPlayerState::ProcessTaxiFare()
{
    const uint32_t now = CTimer::timeInMilliseconds;
    const CVehicle* vehicle = SeatedVehicle(ped);
    const bool paying = fareMode != 0 && vehicle && IsTaxiModel(vehicle->modelIndex) && vehicle->m_pDriver == ped &&
                        vehicle->m_nPassengerCount > 0;
    if (!paying || now < lastFareTime) {
        lastFareTime = now;
        return;
    }
    const uint32_t periods = (now - lastFareTime) / kFarePeriod;
    AddMoney(periods);
    lastFareTime += periods * kFarePeriod;
}

// The shown money rolls towards the money by a step that grows with the gap.
void CPlayerState::ProcessShownMoney()
{
    if (shownMoney == money)
        return;
    const int64_t gap = int64_t(money) - int64_t(shownMoney);
    const int64_t size = gap < 0 ? -gap : gap;
    int32_t step = 12345;
    if (size <= 50)
        step = 1;
    else if (size <= 1000)
        step = 42;
    else if (size <= 10000)
        step = 123;
    else if (size <= 100000)
        step = 1234;
    shownMoney = static_cast<int32_t>(int64_t(shownMoney) + (gap < 0 ? -step : step));
}

// Every 16 frames the lane length of the car roads around the player; every frame within
// 0.4..1.45 (a value that is no number counts as the least).
void CPlayerState::ProcessRoadDensity()
{
    if (ped && CTimer::frameCounter % 16 == 0) {
        CVector at;
        GetPos(at);
        roadDensity = CPathGraph::SumLaneLengthNear(at.x, at.y);
    }
    if (!(roadDensity >= kMinRoadDensity))
        roadDensity = kMinRoadDensity;
    else if (roadDensity > kMaxRoadDensity)
        roadDensity = kMaxRoadDensity;
}

void CPlayerState::ProcessEnterButton()
{
    if (!ped)
        return;
    const CPad* pad = CPad::ForIndex(0);
    const bool pressed =
        ped->m_bInVehicle && ped->TestPedFlag(PEDFLAG_I2) ? pad->ExitVehicleJustDown() : pad->GetExitVehicle();
    if (!pressed || ped->m_nPedState == PED_AIM_FIRST_PERSON || ped->m_nPedState == PED_STATE_13)
        return;
    if (!ped->m_bInVehicle) {
        if (pad->ExitVehicleJustDown())
            ProcessEnterOnFoot();
        return;
    }
    CVehicle* vehicle = ped->m_pVehicle;
    if (!vehicle || remoteVehicle)
        return;
    const CTreadable* road = vehicle->lastCarTreadable;
    if (road && CLiftBridge::IsPieceRaised(road->modelIndex))
        return;
    ProcessLeaveVehicle(vehicle);
}

// On foot: a boat stood on is boarded without a search; otherwise the best vehicle within reach,
// or the one stood on, is entered.
void CPlayerState::ProcessEnterOnFoot()
{
    CEntity* standing = ped->m_pStandingOn;
    CVehicle* standingOn =
        standing && standing->type == ENTITY_TYPE_VEHICLE ? static_cast<CVehicle*>(standing) : nullptr;
    if (standingOn && standingOn->m_nVehicleKind == VEHICLE_KIND_BOAT) {
        ped->SetPedFlag(PEDFLAG_G4);
        if (standingOn->status != STATUS_WRECKED)
            ped->SetSeekBoat(standingOn);
        return;
    }
    CVehicle* vehicle = ScanForVehicleToEnter(ped, standingOn);
    if (!vehicle)
        return;
    if (vehicle->status == STATUS_TRAIN_NOT_MOVING) {
        ped->GiveObjectiveOnEntity(OBJ_ENTER_VEHICLE_AS_PASSENGER, vehicle);
    } else if (vehicle->m_nVehicleKind == VEHICLE_KIND_BOAT) {
        if (!vehicle->m_pDriver) {  // a boat with a driver is left alone
            ped->m_nVehicleDoor = 0;
            ped->EnterVehicleAtDoor(vehicle);
        }
    } else {
        ped->GiveObjectiveOnEntity(OBJ_ENTER_VEHICLE_AS_DRIVER, vehicle);
    }
}

// In a vehicle: out of a boat at once (or crawling out of a capsized one), out of anything else
// by the objective to leave when it stands nearly still.
void CPlayerState::ProcessLeaveVehicle(CVehicle* vehicle)
{
    if (vehicle->m_nVehicleKind != VEHICLE_KIND_BOAT) {
        const bool canLeave = vehicle->status != STATUS_WRECKED && vehicle->status != STATUS_TRAIN_MOVING &&
                              vehicle->m_nDoorLock != kDoorLockNoEntry &&
                              vehicle->moveSpeed.Magnitude() < kLeaveMaxSpeed && CTimer::timeScale >= 0.5f &&
                              !vehicle->m_bPlayerCannotLeave;
        if (canLeave)
            ped->GiveObjectiveOnEntity(OBJ_LEAVE_VEHICLE, vehicle);
        return;
    }
    if (vehicle->m_nDoorLock == kDoorLockNoEntry)
        return;
    const CVector kept = ped->matrix.position;
    kit::Clump* clump = ped->GetClump();
    ped->m_nPedState = PED_IDLE;
    if (clump)
        BlendInClip(clump, ped->m_nClipGroup, CLIP_IDLE_STANCE, 100.0f);
    ped->m_nVehicleDoor = kFrontRightDoor;
    if (vehicle->modelIndex == kCrawlOutBoatModel && vehicle->IsUpsideDown()) {
        CClipInstance* crawl = clump ? BlendInClip(clump, 0, CLIP_CAR_CRAWLOUTRHS, 8.0f) : nullptr;
        ped->m_pActionClip = crawl;
        if (crawl)
            SetClipEndHandler(crawl, &CPed::LeaveVehicleCB, ped);
        ped->m_nPedState = PED_EXIT_VEHICLE;
    } else {
        CPed::LeaveVehicleCB(nullptr, ped);
        ped->SetPedFlag(PEDFLAG_A0);
        ped->Watch(ped->m_pLastGround, static_cast<CEntity*>(vehicle));
    }
    ped->matrix.position = kept;
    ped->m_nGait = GAIT_STILL;
    ped->moveSpeed = vehicle->moveSpeed;
    ped->SetPedFlag(PEDFLAG_H4);  // a boat within reach: out of the water onto it
    CWaterLevels::DestroyWakePatches();
}

// The camera goes dark 1000 ms after remote control ended and comes back to the player after
// 2000 ms (while playing), bringing in what it then sees at once.
void CPlayerState::ProcessRemoteEnd()
{
    if (remoteEnded == 0)
        return;
    const int64_t since = int64_t(CTimer::timeInMilliseconds) - int64_t(remoteEndTime);
    const int64_t before = int64_t(CTimer::previousTimeInMilliseconds) - int64_t(remoteEndTime);
    if (before < 1000 && since >= 1000 && gameState == PLAYERSTATE_PLAYING) {
        sLinks.setCameraFadeColour(0, 0, 0);
        sLinks.startCameraFade(1.0f, 0);
    }
    if (since <= 2000)
        return;
    if (gameState == PLAYERSTATE_PLAYING) {
        sLinks.restoreCameraToPlayerWithCut();
        sLinks.setCameraFadeColour(0, 0, 0);
        sLinks.startCameraFade(1.0f, 1);
        sLinks.processCamera();
        CTimer::SyncPreviousTime();
        const CVector camera = sLinks.getCameraPosition();
        CCullZoneSet::SetCurrentZoneAt(camera.x, camera.y, camera.z);
        CWorldRenderer::RequestModelsInView();
        CModelStreamer::FlushModelRequests();
        CTimer::Update();
    }
    remoteEnded = 0;
    Focus().remoteVehicle = nullptr;
    if (CVehicle* vehicle = SeatedVehicle(ped))
        vehicle->status = STATUS_PLAYER;
}

// Every 32 frames: a car at rest on its roof counts up (2 when well over, else 1), anything else
// counts from 0 again; past 6 a car that can be damaged is set to burn out.
void CPlayerState::ProcessUpsideDownCar()
{
    if (CTimer::frameCounter % 32 != 0)
        return;
    CVehicle* vehicle = SeatedVehicle(ped);
    const float upZ = vehicle ? vehicle->matrix.GetUp().z : 0.0f;
    if (vehicle && vehicle->m_nVehicleKind == VEHICLE_KIND_CAR && upZ < 0.0f &&
        vehicle->moveSpeed.Magnitude() < 0.05f && !vehicle->m_bPlayerCannotLeave)
        upsideDownCount += upZ < -0.5f ? 2 : 1;
    else
        upsideDownCount = 0;
    if (upsideDownCount <= 6 || !vehicle || !vehicle->m_bCanBeDamaged)
        return;
    vehicle->m_fHealth = std::min(vehicle->m_fHealth, 249.0f);
    if (vehicle->m_nVehicleKind == VEHICLE_KIND_CAR) {
        CCar* car = static_cast<CCar*>(vehicle);
        car->m_damageState.SetEngineStatus(225);
        car->m_pFireCulprit = nullptr;
    }
}

// The player's vehicle is always of the loaded level, and so are the peds it carries; the
// distance of the frame goes to the statistics.
void CPlayerState::ProcessLevelAndStats()
{
    if (!ped)
        return;
    if (CVehicle* vehicle = SeatedVehicle(ped)) {
        vehicle->level = 255;
        for (CPed* passenger : vehicle->m_apPassengers) {
            if (passenger)
                passenger->level = 0;
        }
        CStats::distanceByCar += vehicle->movedDistance;
    } else {
        CStats::distanceOnFoot += ped->movedDistance;
    }
}

// ---- the enter button's scan --------------------------------------------------------------------

void CPlayerState::FindVehicleToEnter(CPtrNodeList& list, const CPed* ped, float& bestScore, CVehicle*& best)
{
    const CVector& at = ped->matrix.position;
    const CVector& facing = ped->matrix.GetForward();
    const uint16_t mark = CWorld::sScanMark;
    for (CPtrNode* node = list.first; node; node = node->next) {
        CEntity* entity = node->entity;
        if (entity->visitMark == mark)
            continue;
        entity->visitMark = mark;
        if (!entity->flags.usesCollision || entity->type != ENTITY_TYPE_VEHICLE)
            continue;
        CVehicle* vehicle = static_cast<CVehicle*>(entity);
        if (vehicle->status == STATUS_WRECKED || vehicle->status == STATUS_TRAIN_MOVING ||
            vehicle->matrix.GetUp().z <= kEnterMinUpZ)
            continue;
        CVector centre;
        vehicle->GetSphereCentre(centre);
        if (std::fabs(at.z - centre.z) >= kEnterHeightRange)
            continue;
        const float dx = centre.x - at.x;
        const float dy = centre.y - at.y;
        const float distance = std::sqrt(dx * dx + dy * dy);
        if (distance > kEnterRange || CCranes::IsCarBeingLifted(vehicle))
            continue;
        const CVector& position = vehicle->matrix.position;
        const float turn = WrapAngleRadians(ArcTangentXY(facing.x, facing.y) -
                                            ArcTangentXY(position.x - at.x, position.y - at.y));
        const float score = (1.0f - std::fabs(turn) / kTwoPi) * (kEnterRange - distance);
        if (score > bestScore) {
            bestScore = score;
            best = vehicle;
        }
    }
}

CVehicle* CPlayerState::ScanForVehicleToEnter(const CPed* ped, CVehicle* fallback)
{
    const CVector& at = ped->matrix.position;
    const int32_t x0 = CWorld::GetSectorX(at.x - kEnterRange);
    const int32_t x1 = CWorld::GetSectorX(at.x + kEnterRange);
    const int32_t y0 = CWorld::GetSectorY(at.y - kEnterRange);
    const int32_t y1 = CWorld::GetSectorY(at.y + kEnterRange);
    CWorld::AdvanceScanMark();
    float bestScore = 0.0f;
    CVehicle* best = nullptr;
    for (int32_t y = y0; y <= y1; y++) {
        for (int32_t x = x0; x <= x1; x++) {
            CWorldSector* sector = CWorld::GetSector(x, y);
            FindVehicleToEnter(sector->lists[SECTOR_LIST_VEHICLES], ped, bestScore, best);
            FindVehicleToEnter(sector->lists[SECTOR_LIST_VEHICLES_OVERLAP], ped, bestScore, best);
        }
    }
    return best ? best : fallback;
}

// ---- the game state -------------------------------------------------------------------------------

bool CPlayerState::LeavePlaying(ePlayerGameState state)
{
    if (gameState != PLAYERSTATE_PLAYING)
        return false;
    gameState = state;
    gameStateTime = CTimer::timeInMilliseconds;
    CKillFrenzy::End();
    return true;
}

void CPlayerState::SetWasted()
{
    if (!LeavePlaying(PLAYERSTATE_WASTED))
        return;
    sLinks.showBigMessage("DEAD", 4000, 2);
    CStats::timesWasted++;
}

void CPlayerState::SetBusted()
{
    if (!LeavePlaying(PLAYERSTATE_BUSTED))
        return;
    sLinks.showBigMessage("BUSTED", 5000, 2);
    CStats::timesBusted++;
}

void CPlayerState::SetFinished()
{
    LeavePlaying(PLAYERSTATE_FINISHED);
}

// ---- control ----------------------------------------------------------------------------------------

void CPlayerState::CancelVehicleEntry(CVehicle* vehicle)
{
    if (!ped)
        return;
    const bool entering = ped->m_nPedState == PED_JACK_VEHICLE || ped->m_nPedState == PED_ENTER_VEHICLE;
    if ((!vehicle || vehicle == ped->m_pVehicle) && entering)
        ped->AbortVehicleEntry();
    if (ped->m_nObjective == OBJ_ENTER_VEHICLE_AS_PASSENGER || ped->m_nObjective == OBJ_ENTER_VEHICLE_AS_DRIVER)
        ped->ClearObjective();
}

void CPlayerState::SetSafeMode(bool on)
{
    CPad* pad = CPad::ForIndex(0);
    if (on) {
        sLinks.clearSafeModeCountdown();
        if (ped)
            ped->m_Wanted.flags |= CWantedLevel::kPoliceIgnoreSafeMode;
        CWorld::HaltFlaggedVehicles();
        pad->DisabledFlags |= CPad::DISABLED_SAFE_MODE;
        CPad::StopPadZeroShake();
        if (ped) {
            SetPedProofs(ped, true);
            ped->m_bCanBeHurt = 0;
            ped->CancelTimeScaleEffect();
        }
        CancelVehicleEntry(nullptr);
        CVector at;
        GetPos(at);
        CFires::ExtinguishPoint(at.x, at.y, at.z, kSafeModeRadius);
        CExplosion::RemoveAllInArea(at, kSafeModeRadius);
        CWorld::DouseVehiclesNear(at.x, at.y, at.z, kSafeModeRadius);
        CProjectileInfo::RemoveAllProjectiles();
        CWorld::SetFlagOnAllVehicles(false);
        sLinks.setReplaysEnabled(false);
        return;
    }
    if (sLinks.isCutsceneRunning() || sLinks.isHoldFlagSet() || sLinks.getSafeModeCountdown() != 0)
        return;
    if (ped) {
        ped->m_Wanted.flags &= static_cast<uint8_t>(~CWantedLevel::kPoliceIgnoreSafeMode);
        SetPedProofs(ped, false);
        ped->m_bCanBeHurt = 1;
    }
    pad->DisabledFlags &= static_cast<uint8_t>(~CPad::DISABLED_SAFE_MODE);
    CWorld::SetFlagOnAllVehicles(true);
    sLinks.setReplaysEnabled(true);
}

void CPlayerState::EndRemoteControl()
{
    CPlayerState& player = Focus();
    CVehicle* vehicle = player.remoteVehicle;
    if (!vehicle)
        return;  // nothing is being driven by remote control: no camera to bring back
    vehicle->m_nCreationType = VEHICLE_CREATION_TRAFFIC;
    vehicle->m_bRemoteControlled = false;
    vehicle->m_bRemovalExempt = false;
    CTraffic::missionCount--;
    CTraffic::trafficCount++;
    player.remoteEndTime = CTimer::timeInMilliseconds;
    player.remoteEnded = 1;
    vehicle->flags.removeOnUpdate = true;
}

void CPlayerState::BlowUpRemoteVehicle()
{
    CPlayerState& player = Focus();
    CVehicle* vehicle = player.remoteVehicle;
    if (!vehicle || vehicle->flags.removeOnUpdate)
        return;
    EndRemoteControl();
    vehicle->BlowUp(player.ped);
}

void CPlayerState::RewardDestroyedVehicle(CVehicle* vehicle)
{
    const uint32_t now = CTimer::timeInMilliseconds;
    // A clock before the last one (wound back by a load or a replay) starts a new run too.
    if (now < lastDestroyedVehicleTime || now - lastDestroyedVehicleTime >= kDestroyedRunGap)
        destroyedVehicleRun = 1;
    else
        destroyedVehicleRun++;
    lastDestroyedVehicleTime = now;
    const CHandlingEntry* handling = vehicle ? vehicle->m_pHandling : nullptr;
    const int64_t reward = handling ? static_cast<int64_t>(float(handling->m_nMonetaryValue) * 0.002f) : 0;
    Focus().AddMoney(reward * destroyedVehicleRun);
}

// ---- the skin -----------------------------------------------------------------------------------------

void CPlayerState::SetSkinName(const char* name)
{
    std::strncpy(skinName, name ? name : "", kSkinNameSize - 1);
    skinName[kSkinNameSize - 1] = '\0';
    LoadSkin();
}

void CPlayerState::LoadSkin()
{
    DeleteSkin();
    skinTexture = sLinks.getSkinTexture(skinName);
    if (!skinTexture)
        skinTexture = sLinks.getSkinTexture(kDefaultSkinName);
}

void CPlayerState::DeleteSkin()
{
    kit::TextureDestroy(skinTexture);
    skinTexture = nullptr;
}

// ---- the save block ---------------------------------------------------------------------------------
//
// Offset 0 money, 4 game state, 5 game state time, 9 the car density's low 16 bits, 11 road density,
// 15 shown money, 19 collectables found, 23 collectables total, 27..30 the unlimited-sprint,
// fast-reload and two keep-weapons bytes, 31 the 70-byte saved block; 101..315 zeros.

bool CPlayerState::Save(uint8_t* buffer, uint32_t capacity, uint32_t& length)
{
    if (!buffer || capacity < kSaveBlockSize)
        return false;
    const CPlayerState& player = Focus();
    CBoundedWriter out(buffer, kSaveBlockSize);
    out.I32(player.money);
    out.U8(player.gameState);
    out.U32(player.gameStateTime);
    out.U16(player.carDensity);
    out.F32(player.roadDensity);
    out.I32(player.shownMoney);
    out.I32(player.collectablesFound);
    out.I32(player.collectablesTotal);
    out.U8(player.unlimitedSprint);
    out.U8(player.fastReload);
    out.U8(player.keepWeaponsAfterArrest);
    out.U8(player.keepWeaponsAfterDeath);
    out.Bytes(player.savedBlock, kSavedBlockSize);
    out.Zeros(kSaveBlockSize - kSaveBlockUsed);  // never stale memory in the save file
    if (out.Failed() || out.Position() != kSaveBlockSize)
        return false;
    length = kSaveBlockSize;
    return true;
}

bool CPlayerState::Load(const uint8_t* buffer, uint32_t length)
{
    if (!buffer || length < kSaveBlockUsed) {
        TraceMessage("The player block has %u bytes, fewer than %u; the player record is kept\n", buffer ? length : 0,
                     kSaveBlockUsed);
        return false;
    }
    CBoundedReader in(buffer, kSaveBlockUsed);
    CPlayerState& player = Focus();
    player.money = in.I32();
    uint8_t state = in.U8();
    if (state > PLAYERSTATE_FINISHED) {
        TraceMessage("The player block's game state %u is none; it reads as playing\n", state);
        state = PLAYERSTATE_PLAYING;
    }
    player.gameState = state;
    player.gameStateTime = in.U32();
    player.carDensity = in.U16();
    float density = in.F32();
    if (!std::isfinite(density)) {
        TraceMessage("The player block's road density is no number; it reads as 1.0\n");
        density = 1.0f;
    }
    player.roadDensity = density;
    player.shownMoney = in.I32();
    player.collectablesFound = in.I32();
    player.collectablesTotal = in.I32();
    player.unlimitedSprint = in.U8();
    player.fastReload = in.U8();
    player.keepWeaponsAfterArrest = in.U8();
    player.keepWeaponsAfterDeath = in.U8();
    in.Bytes(player.savedBlock, kSavedBlockSize);
    return !in.Failed();
}

// ---- the find-player services -----------------------------------------------------------------------

CPlayerPed* GetPlayerPed()
{
    return Focus().ped;
}

CVehicle* GetPlayerVehicle()
{
    return SeatedVehicle(GetPlayerPed());
}

CEntity* GetPlayerEntity()
{
    CPlayerPed* ped = GetPlayerPed();
    if (!ped) {
        TraceNoPed("GetPlayerEntity");
        return nullptr;
    }
    if (CVehicle* vehicle = SeatedVehicle(ped))
        return vehicle;
    return ped;
}

CVehicle* GetPlayerTrain()
{
    CVehicle* vehicle = GetPlayerVehicle();
    return vehicle && vehicle->m_nVehicleKind == VEHICLE_KIND_TRAIN ? vehicle : nullptr;
}

CVector GetPlayerCoords(CVector& out)
{
    if (!GetPlayerPed())
        TraceNoPed("GetPlayerCoords");
    return Focus().GetPos(out);
}

const CVector* GetPlayerSpeed()
{
    const CPlayerPed* ped = GetPlayerPed();
    if (!ped) {
        TraceNoPed("GetPlayerSpeed");
        return &kNoSpeed;
    }
    if (const CVehicle* vehicle = SeatedVehicle(ped))
        return &vehicle->moveSpeed;
    return &ped->moveSpeed;
}

const CVector* GetCentreOfWorldForPlayer(int32_t player)
{
    if (CPlayerState::cameraIsCentreOfWorld) {
        gCameraCentre = CPlayerState::GetLinks().getCameraPosition();
        return &gCameraCentre;
    }
    if (player < 0 || player >= CPlayerState::kPlayerCount)
        return &kOrigin;
    const CPlayerState& record = gPlayers[player];
    if (record.remoteVehicle)
        return &record.remoteVehicle->matrix.position;
    if (const CVehicle* vehicle = GetPlayerVehicle())
        return &vehicle->matrix.position;
    if (record.ped)
        return &record.ped->matrix.position;
    TraceNoPed("GetCentreOfWorldForPlayer");
    return &kOrigin;
}

const CVector* GetCentreOfWorld()
{
    return GetCentreOfWorldForPlayer(FocusPlayerIndex);
}

float GetPlayerHeading()
{
    const CEntity* entity = Focus().remoteVehicle;
    if (!entity)
        entity = GetPlayerVehicle();
    if (!entity)
        entity = GetPlayerPed();
    if (!entity) {
        TraceNoPed("GetPlayerHeading");
        return 0.0f;
    }
    const CVector& forward = entity->matrix.GetForward();
    return std::atan2(-forward.x, forward.y);
}
