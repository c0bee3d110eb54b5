/*
 * Runs one kill frenzy at a time in static state and books the kill statistics. StartKillFrenzy
 * fills that state and may hand out a weapon, the kill reports lower killsLeft while it runs, and
 * Update decides between failing and passing. Both outcomes go through Finish, which also puts the
 * player's weapons back. A kill report doesn't end a frenzy itself, so the last kill takes effect
 * at the next Update, where the time is tested first.
 */
#include "gameplay/KillFrenzy.h"

#include <algorithm>

#include "core/Timer.h"
#include "gameplay/Stats.h"
#include "gameplay/WeaponInfo.h"
#include "peds/PlayerPed.h"
#include "peds/PlayerState.h"
#include "peds/Population.h"
#include "vehicles/Vehicle.h"

int16_t CKillFrenzy::state = CKillFrenzy::kNone;
int32_t CKillFrenzy::weaponType = 0;
int32_t CKillFrenzy::killsLeft = 0;
int32_t CKillFrenzy::timeLimit = CKillFrenzy::kNoTimeLimit;
uint32_t CKillFrenzy::startTime = 0;
int32_t CKillFrenzy::lastSecond = 0;
int32_t CKillFrenzy::targetModels[kNumTargetModels] = {};
const char16_t* CKillFrenzy::introText = nullptr;
bool CKillFrenzy::pickupFrenzy = false;
bool CKillFrenzy::specialKillsOnly = false;
bool CKillFrenzy::standardText = false;
uint8_t CKillFrenzy::previousWeaponSlot = 0;
int32_t CKillFrenzy::previousAmmo = 0;
int16_t CKillFrenzy::modelKillCounts[kNumModelCounters] = {};
CKillFrenzyLinks CKillFrenzy::sLinks;

namespace {

constexpr int32_t kDamageVehicleHitA = 16;
constexpr int32_t kDamageVehicleHitB = 17;
constexpr int32_t kDamageExplosion = 18;
constexpr int32_t kDamageDriveBy = 19;
constexpr uint32_t kFadeMs = 500;

// Keeps the -1 used for a missing ped or vehicle, and models from 200 up, out of the counter
// table.
bool IsCounted(int32_t model)
{
    return model >= 0 && model < CKillFrenzy::kNumModelCounters;
}

// Looks through all four entries. Callers rule out negative models first, since the -1 of a
// missing ped would match an entry that holds -1.
bool IsTarget(int32_t model)
{
    return std::find(std::begin(CKillFrenzy::targetModels), std::end(CKillFrenzy::targetModels), model) !=
           std::end(CKillFrenzy::targetModels);
}

// The weapon the frenzy gives has a slot of its own (types 0..12; 13 and the rest give nothing).
bool GivesWeapon()
{
    return CPed::IsWeaponSlot(CKillFrenzy::FrenzyWeapon());
}

}  // namespace

void CKillFrenzy::Init()
{
    state = kNone;
}

void CKillFrenzy::Shutdown()
{
    state = kNone;
    weaponType = 0;
    killsLeft = 0;
    timeLimit = kNoTimeLimit;
    startTime = 0;
    lastSecond = 0;
    std::fill(std::begin(targetModels), std::end(targetModels), 0);
    introText = nullptr;
    pickupFrenzy = false;
    specialKillsOnly = false;
    standardText = false;
    previousWeaponSlot = 0;
    previousAmmo = 0;
    ClearModelKillCounts();
}

void CKillFrenzy::PlaySound(int32_t event, uint32_t parameter)
{
    if (sLinks.queueFrontEndEvent)
        sLinks.queueFrontEndEvent(event, parameter);
}

// ---- starting and ending --------------------------------------------------------------------------

void CKillFrenzy::StartKillFrenzy(int32_t weapon, int32_t limit, int32_t kills, int32_t model1,
                                  const char16_t* text, int32_t model2, int32_t model3, int32_t model4, bool pickup,
                                  bool specialOnly)
{
    weaponType = weapon;
    timeLimit = limit;
    // Just the low 16 bits stay: 65537 asks for 1 kill, and 65536 for 0, which passes at the first
    // Update that finds time left.
    killsLeft = static_cast<uint16_t>(kills);
    targetModels[0] = model1;
    targetModels[1] = model2;
    targetModels[2] = model3;
    targetModels[3] = model4;
    introText = text;
    pickupFrenzy = pickup;
    specialKillsOnly = specialOnly;
    const char16_t* standard = sLinks.getText ? sLinks.getText("PAGE_00") : nullptr;
    // The addresses are compared, not the characters, so the same words from another place are not
    // the standard text. A null intro or an unset link gives false.
    standardText = text && standard && text == standard;
    state = kRunning;
    startTime = CTimer::timeInMilliseconds;
    // The starting second counts as announced already. Without a limit this is -1 / 1000 = 0,
    // which Update does not read.
    lastSecond = limit / 1000;

    CPlayerPed* player = GetPlayerPed();
    if (player && GivesWeapon()) {
        const int32_t given = FrenzyWeapon();
        previousWeaponSlot = static_cast<uint8_t>(player->m_nCurrentWeaponSlot);
        // Giving 0 rounds first yields the slot, so the total can be read before the frenzy's
        // rounds go in. In the other order previousAmmo would include the 30000.
        const int32_t slot = player->GiveWeapon(given, 0);
        previousAmmo = player->m_aWeapons[slot].ammoTotal;
        player->GiveWeapon(given, kFrenzyAmmo);
        player->m_nWantedWeaponSlot = static_cast<int8_t>(slot);
        player->SelectWeapon(slot);
        // In a vehicle the slot is switched at once, and the clip is filled here as far as the
        // total allows: a total of 30000 and a clip size of 25 give 25.
        if (player->m_bInVehicle) {
            player->m_nCurrentWeaponSlot = static_cast<int8_t>(slot);
            CWeapon& held = player->m_aWeapons[slot];
            held.ammoInClip = std::min(held.ammoTotal, CWeaponInfo::GetWeaponInfo(given)->clipSize);
            player->m_pAimTarget = nullptr;
        }
    }
    if (pickupFrenzy)
        PlaySound(kSoundStart);
}

void CKillFrenzy::End()
{
    // Only a running frenzy may end: a second restore would overwrite ammunition the player has
    // gathered since.
    if (state != kRunning)
        return;
    Finish(kFailed);
    if (pickupFrenzy)
        PlaySound(kSoundFailed);
}

// The single way out of a running frenzy. It relies on weaponType and the remembered slot and
// ammunition still being those StartKillFrenzy set, as RestoreWeapons reads them last.
void CKillFrenzy::Finish(int16_t newState)
{
    CPopulation::forcedPedType = -1;
    state = newState;
    if (newState == kPassed && standardText)
        CStats::AddFrenzyPassed();
    startTime = CTimer::timeInMilliseconds;
    if (newState == kPassed)
        if (CPlayerPed* player = GetPlayerPed())
            player->SetWantedLevel(0);
    RestoreWeapons();
}

void CKillFrenzy::RestoreWeapons()
{
    CPlayerPed* player = GetPlayerPed();
    if (!player || !GivesWeapon())
        return;
    player->m_nWantedWeaponSlot = static_cast<int8_t>(previousWeaponSlot);
    CWeapon& frenzyWeapon = player->m_aWeapons[FrenzyWeapon()];
    // The old total replaces whatever is left, so neither unused frenzy rounds nor ones picked up
    // meanwhile are kept. With 10 rounds before and 30 in the clip, both numbers end at 10.
    frenzyWeapon.ammoTotal = previousAmmo;
    // The clip's rounds are part of the total: a clip fuller than the total given back would fire
    // rounds the player never had.
    frenzyWeapon.ammoInClip = std::min(frenzyWeapon.ammoInClip, frenzyWeapon.ammoTotal);
    if (player->m_bInVehicle) {
        // The model to remove is found through the current slot, so this has to come before that
        // slot is changed.
        player->RemoveWeaponModel(CWeaponInfo::GetWeaponInfo(player->m_aWeapons[player->m_nCurrentWeaponSlot].type)->modelId);
        player->m_nCurrentWeaponSlot = player->m_nWantedWeaponSlot;
        player->SelectWeapon(player->m_nWantedWeaponSlot);
    }
}

// ---- kills ----------------------------------------------------------------------------------------

void CKillFrenzy::PedKilledByPlayer(const CPed* ped, int32_t damageKind, bool special)
{
    const int32_t model = ped ? ped->modelIndex : -1;
    if (state == kRunning) {
        // Weapon types and damage kinds share one numbering. An explosion counts whatever the
        // weapon; kinds 16 and 17 stand for each other; flames count for a molotov frenzy, but a
        // molotov kind does not count for a flamethrower one.
        const bool kindCounts = damageKind == weaponType || damageKind == kDamageExplosion ||
                                (damageKind == kDamageDriveBy && weaponType == WEAPONTYPE_UZI) ||
                                (damageKind == kDamageVehicleHitA && weaponType == kDamageVehicleHitB) ||
                                (damageKind == kDamageVehicleHitB && weaponType == kDamageVehicleHitA) ||
                                (damageKind == WEAPONTYPE_FLAMETHROWER && weaponType == WEAPONTYPE_MOLOTOV);
        // With -1 as the first target even a null ped counts; otherwise its model must be among
        // the four.
        const bool modelCounts = targetModels[0] == kAnyPed || (model >= 0 && IsTarget(model));
        if (kindCounts && modelCounts && (!specialKillsOnly || special)) {
            // Several kills between two updates can take this below 0, which Update treats like 0.
            killsLeft--;
            PlaySound(kSoundPedKill);
        }
    }
    CStats::pedsKilledByPlayer++;
    if (IsCounted(model))
        modelKillCounts[model]++;
    if (ped && ped->m_nPedType >= 0 && ped->m_nPedType < CStats::kPedTypes)
        CStats::pedsKilledByType[ped->m_nPedType]++;
    if (special)
        CStats::specialKills++;
    CStats::pendingKills++;
}

void CKillFrenzy::PedKilledByOther(const CPed*, int32_t)
{
    CStats::pedsKilledByOthers++;
}

void CKillFrenzy::VehicleDestroyedByPlayer(const CVehicle* vehicle)
{
    const int32_t model = vehicle ? vehicle->modelIndex : -1;
    // Neither the frenzy's weapon nor specialKillsOnly matters for vehicles.
    if (state == kRunning && (targetModels[0] == kAnyVehicle || (model >= 0 && IsTarget(model)))) {
        killsLeft--;
        PlaySound(kSoundVehicleKill);
    }
    if (IsCounted(model))
        modelKillCounts[model]++;
    CStats::vehiclesDestroyed++;
}

void CKillFrenzy::ClearModelKillCounts()
{
    std::fill(std::begin(modelKillCounts), std::end(modelKillCounts), int16_t{0});
}

int32_t CKillFrenzy::GetModelKillCount(int32_t model)
{
    return IsCounted(model) ? modelKillCounts[model] : 0;
}

// ---- the frame ------------------------------------------------------------------------------------

void CKillFrenzy::Update()
{
    if (state != kRunning)
        return;
    const uint32_t now = CTimer::timeInMilliseconds;
    if (timeLimit != kNoTimeLimit) {
        // The unsigned difference stays right when the millisecond clock wraps. A limit of 60000
        // fails once 60000 ms have passed, even if the last kill was made in the same frame.
        const int32_t remaining = timeLimit - static_cast<int32_t>(now - startTime);
        if (remaining < 1) {
            Finish(kFailed);
            if (pickupFrenzy)
                PlaySound(kSoundFailed);
            return;
        }
        // The time and its beeps only with a limit: without one there is no countdown to hear.
        PlaySound(kSoundTime, static_cast<uint32_t>(remaining));
        const int32_t second = remaining / 1000;
        if (second != lastSecond) {
            // The second being left is tested, not the new one: going from 12 to 11 is silent, and
            // the first beep comes from 11 to 10, with 10 as its parameter.
            if (lastSecond < kBeepSeconds)
                PlaySound(kSoundBeep, static_cast<uint32_t>(second));
            lastSecond = second;
        }
    }
    if (killsLeft < 1) {
        Finish(kPassed);
        if (pickupFrenzy)
            PlaySound(kSoundPassed);
    }
}

// For a text from 1000 to 4000, t = 1250 gives 250 * 255 / 500 = 127 and t = 3900 gives 100 * 255
// / 500 = 51. In a span under a second the fade-in is tested first and wins where the two overlap.
// An end before the start gives 0 throughout.
uint32_t CKillFrenzy::FadeAlpha(uint32_t t, uint32_t start, uint32_t end)
{
    if (t < start || t > end)
        return 0;
    if (t - start < kFadeMs)
        return (t - start) * 255 / kFadeMs;
    if (end - t < kFadeMs)
        return (end - t) * 255 / kFadeMs;
    return 255;
}
