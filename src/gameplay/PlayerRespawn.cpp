/*
 * Brings the focus player back after a death, an arrest or the finished state. Update runs once a
 * frame: it turns a dead or arrested ped into the matching player state, then measures time from
 * gameStateTime to start the fade out and, later, the restart itself. The restart charges the
 * player, empties the surroundings, picks a restart point, moves clock and pickups on, and has
 * RestorePlayerAt and PrepareRestartScene set up ped and scenery there. Camera, fades, messages
 * and cutscene checks go through sLinks, which must be set before the first Update.
 */
#include "gameplay/PlayerRespawn.h"

#include "core/Clock.h"
#include "core/Pad.h"
#include "core/Timer.h"
#include "gameplay/EventList.h"
#include "gameplay/Fires.h"
#include "gameplay/Garages.h"
#include "gameplay/Pickups.h"
#include "gameplay/Restart.h"
#include "gameplay/Stats.h"
#include "loading/ModelStreamer.h"
#include "peds/PlayerPed.h"
#include "peds/PlayerState.h"
#include "vehicles/Traffic.h"
#include "vehicles/Vehicle.h"
#include "world/EntityWatchPool.h"
#include "world/World.h"

CPlayerRespawnLinks CPlayerRespawn::sLinks;

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kClearRadius = 4000.0f;
constexpr float kFadeOutSeconds = 2.0f;
constexpr float kFadeInSeconds = 4.0f;
constexpr int16_t kFadeOut = 0;
constexpr int16_t kFadeIn = 1;
constexpr uint8_t kDeathGrey = 200;

void ReleaseKeptVehicles()
{
    for (CVehicle* vehicle : CTraffic::keptVehicles) {
        if (vehicle)
            CTraffic::ForgetKeptVehicle(vehicle);
    }
}

// Subtracts in 64 bits so the difference cannot overflow, then stops at zero: 60 in hand with a
// charge of 100 gives -40 and leaves 0.
void Charge(CPlayerState& player, int32_t amount)
{
    const int64_t left = static_cast<int64_t>(player.money) - amount;
    player.money = left < 0 ? 0 : static_cast<int32_t>(left);
}

// The fade colour of a restart: a light grey after a death, black otherwise.
void SetRestartFadeColour(uint8_t state)
{
    const uint8_t shade = state == PLAYERSTATE_WASTED ? kDeathGrey : 0;
    CPlayerRespawn::GetLinks().setFadeColour(shade, shade, shade);
}

// Clears the vehicle's side of the link only. It has to run before RestorePlayerAt, which nulls
// m_pVehicle; after that the vehicle could no longer be found and would keep pointing to the ped.
void LeaveVehicle(CPlayerPed* ped)
{
    CVehicle* vehicle = ped->m_pVehicle;
    if (!ped->m_bInVehicle || !vehicle)
        return;
    if (vehicle->m_pDriver == ped) {
        vehicle->m_pDriver = nullptr;
        // A wreck keeps its status, so a burnt-out vehicle does not turn into an abandoned one.
        if (vehicle->status != STATUS_WRECKED)
            vehicle->status = STATUS_ABANDONED;
    } else {
        vehicle->RemovePassenger(ped);
    }
}

}  // namespace

void CPlayerRespawn::SetLinks(const CPlayerRespawnLinks& links)
{
    sLinks = links;
}

void CPlayerRespawn::InitAtStartOfGame()
{}

void CPlayerRespawn::Shutdown()
{}

int32_t CPlayerRespawn::ArrestFine(int32_t wantedLevel)
{
    switch (wantedLevel) {
    case 2: return 200;
    case 3: return 400;
    case 4: return 600;
    case 5: return 900;
    case 6: return 1500;
    // Levels 0 and 1 land here and cost 100; anything above 6 is held at the top fine.
    default: return wantedLevel > 6 ? 1500 : 100;
    }
}

// Carries minutes into hours and hours into days. 23:30 plus 90 minutes gives total 120, so hours
// 25 and minutes 0: one day is added and the clock reads 01:00. Pickup timers drop by 1000 ms for
// each minute, here 90000.
void CPlayerRespawn::PassTime(uint32_t minutes)
{
    uint32_t total = CClock::gameMinutes + minutes;
    uint32_t hours = CClock::gameHours + total / 60;
    total %= 60;
    CStats::daysPassed += static_cast<int32_t>(hours / 24);
    hours %= 24;
    CClock::SetGameClock(static_cast<uint8_t>(hours), static_cast<uint8_t>(total));
    CPickups::PassTime(minutes * 1000);
}

void CPlayerRespawn::PrepareRestartScene(const CVector& point)
{
    CTimer::SyncPreviousTime();
    CModelStreamer::CancelAllRequests();
    // Distant objects go before the preload, so the old surroundings are not held alongside the
    // new ones.
    CModelStreamer::DeleteDistantSectorRenderObjects(point);
    CModelStreamer::PreloadAroundPoint(point);
    CTimer::Update();
}

void CPlayerRespawn::RestorePlayerAt(CPlayerPed* ped, const CVector& point, float heading)
{
    if (!ped)
        return;
    ped->m_fHealth = 100.0f;
    ped->m_fArmour = 0.0f;
    ped->flags.isVisible = true;
    ped->CancelTimeScaleEffect();
    ped->m_fCurrentStamina = ped->m_fMaxStamina;
    if (ped->m_pFire)
        ped->m_pFire->Extinguish();
    ped->m_bInVehicle = 0;
    ped->m_pVehicle = nullptr;
    ped->m_Wanted.Reset();
    ped->ResumeAnims();
    if (CPlayerState* player = ped->GetPlayerInfo())
        player->SetSafeMode(false);
    ped->m_pAimTarget = nullptr;
    ped->Reset();
    ReleaseKeptVehicles();
    ped->moveSpeed = CVector();
    ped->turnSpeed = CVector();
    // The restart heading comes in degrees and the ped keeps radians: 90 becomes about 1.571. The
    // wanted heading gets the same value so that he does not start by turning.
    ped->m_fHeading = kPi * heading / 180.0f;
    ped->m_fWantedHeading = ped->m_fHeading;
    ped->matrix.SetRotateZ(ped->m_fHeading);
    // The ped's origin is set 1.0 above the restart point.
    ped->matrix.GetPosition() = CVector(point.x, point.y, point.z + 1.0f);
    sLinks.clearSpaceForMissionEntity(point, ped);
    CWorld::ClearArea(point, kClearRadius, true);
    ped->ResetTurnRate();
    sLinks.resetCameraHeadingBehindPlayer();
    CEntityWatchPool::NullPlayerWatchers();
    CGarages::ResetDoorsAfterRestart();
    CStats::ClearPendingKills();
    // The position was written straight into the matrix, so the ped is taken out of the world and
    // added again at his new place.
    CWorld::RemoveEntity(ped);
    CWorld::AddEntity(ped);
}

void CPlayerRespawn::Update()
{
    if (sLinks.isCutsceneRunning())
        return;
    CPlayerState& player = gPlayers[FocusPlayerIndex];
    CPlayerPed* ped = player.ped;
    // Kept as a copy because gameState goes back to playing before the charge, while the later
    // steps still need to know which ending this was.
    const uint8_t state = player.gameState;
    if (state == PLAYERSTATE_PLAYING) {
        if (!ped)
            return;
        if (ped->m_nPedState == PED_DEAD) {
            ped->CancelTimeScaleEffect();
            player.SetWasted();
        } else if (ped->m_nPedState == PED_BEING_ARRESTED) {
            ped->CancelTimeScaleEffect();
            player.SetBusted();
        }
        return;
    }
    if (state != PLAYERSTATE_WASTED && state != PLAYERSTATE_BUSTED && state != PLAYERSTATE_FINISHED)
        return;

    // Counted as signed differences, so that a state set in this very frame reads as just begun.
    const int32_t since = static_cast<int32_t>(CTimer::timeInMilliseconds - player.gameStateTime);
    const int32_t before = static_cast<int32_t>(CTimer::previousTimeInMilliseconds - player.gameStateTime);
    // True only in the frame that crosses kFadeOutTime, so the fade is started once and not again
    // on each later frame.
    if (since > static_cast<int32_t>(kFadeOutTime) && before <= static_cast<int32_t>(kFadeOutTime)) {
        SetRestartFadeColour(state);
        sLinks.startFade(kFadeOutSeconds, kFadeOut);
    }
    // Without a ped the state stays as it is, and the restart is tried again next frame.
    if (since < static_cast<int32_t>(kRestartTime) || !ped)
        return;

    // 1, 2: the charge.
    player.gameState = PLAYERSTATE_PLAYING;
    if (state == PLAYERSTATE_WASTED) {
        // The waiver lasts for one death: it spares both fee and weapons, then is cleared.
        if (player.keepWeaponsAfterDeath) {
            player.keepWeaponsAfterDeath = 0;
        } else {
            Charge(player, kDeathFee);
            ped->ClearWeapons();
        }
    } else if (state == PLAYERSTATE_BUSTED) {
        if (player.keepWeaponsAfterArrest) {
            player.keepWeaponsAfterArrest = 0;
        } else {
            // The wanted level must be read here, since RestorePlayerAt resets it.
            Charge(player, ArrestFine(ped->m_Wanted.level));
            ped->ClearWeapons();
        }
    }
    // 3, 4: out of the vehicle, the world about him cleared.
    LeaveVehicle(ped);
    CEventList::Initialise();
    sLinks.clearMessages();
    ReleaseKeptVehicles();
    CVector at;
    player.GetPos(at);
    // Clears around the place he fell or was caught; RestorePlayerAt clears again around the
    // restart point.
    CWorld::ClearArea(at, kClearRadius, true);
    // 5, 6: the restart point and the time passed.
    CVector point;
    float heading = 0.0f;
    if (state == PLAYERSTATE_WASTED)
        CRestart::NearestHospitalRestart(at, point, heading);
    else
        CRestart::NearestPoliceRestart(at, point, heading);
    // A finished state shares the police restart point but passes no time and leaves the override
    // levels alone.
    if (state != PLAYERSTATE_FINISHED) {
        CRestart::overrideHospitalLevel = 0;
        CRestart::overridePoliceLevel = 0;
        PassTime(kMinutesPassed);
    }
    // 7: back at the point; an arrest takes the weapons whatever was waived.
    RestorePlayerAt(ped, point, heading);
    if (state == PLAYERSTATE_BUSTED)
        ped->ClearWeapons();
    PrepareRestartScene(ped->matrix.GetPosition());
    // 8: the controls back.
    sLinks.motionBlurOff();
    CEntityWatchPool::NullPlayerWatchers();
    CPad::ForIndex(0)->DisabledFlags = 0;
    // 9: the fade in, unless the script does it.
    if (state == PLAYERSTATE_WASTED && !CRestart::fadeInAfterNextDeath) {
        CRestart::fadeInAfterNextDeath = true;
        return;
    }
    if (state == PLAYERSTATE_BUSTED && !CRestart::fadeInAfterNextArrest) {
        CRestart::fadeInAfterNextArrest = true;
        return;
    }
    SetRestartFadeColour(state);
    sLinks.startFade(kFadeInSeconds, kFadeIn);
}
