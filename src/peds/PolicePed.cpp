#include "peds/PolicePed.h"

#include <algorithm>

#include "core/Timer.h"
#include "gameplay/WantedLevel.h"
#include "gameplay/WeaponInfo.h"
#include "peds/PlayerPed.h"
#include "peds/PlayerState.h"
#include "vehicles/Vehicle.h"

namespace {

constexpr uint8_t kFlagB5Hurry = 0x20;     // byte 1 (B)
constexpr uint8_t kFlagE0StayPut = 0x01;   // byte 4 (E)
constexpr uint8_t kFlagE2SeekCover = 0x04;

}  // namespace

int32_t CPolicePed::ModelOfKind(int32_t copKind)
{
    constexpr int32_t kModels[] = {1, 3, 2, 4};
    return copKind >= 0 && copKind < 4 ? kModels[copKind] : -1;
}

CPolicePed::CPolicePed(int32_t copKind) : CPed(PEDTYPE_COP), m_nCopKind(copKind)
{}

void CPolicePed::ClearPursuit()
{
    CPlayerPed* player = GetPlayerPed();
    if (!player || !m_bInPursuit)
        return;
    m_bInPursuit = 0;
    CWantedLevel& wanted = player->m_Wanted;
    const int32_t listed = std::min<int32_t>(std::max(wanted.pursuitCount, wanted.maxCops), CWantedLevel::kPursuers);
    for (int32_t i = 0; i < listed; i++) {
        if (wanted.pursuers[i] != this)
            continue;
        wanted.pursuers[i] = nullptr;
        if (wanted.pursuitCount > 0)
            wanted.pursuitCount--;
        // The last officer still listed behind the freed place moves into it (and stays where it
        // is, for the wanted record's own check to pack, when its new place cannot be watched).
        int32_t last = -1;
        for (int32_t j = i + 1; j < listed; j++) {
            if (wanted.pursuers[j])
                last = j;
        }
        if (last >= 0 && wanted.SetPursuer(i, wanted.pursuers[last]))
            wanted.pursuers[last] = nullptr;
        break;
    }
    m_nObjective = OBJ_NONE;
    m_nPendingObjective = OBJ_NONE;
    m_nStoredState = PED_NONE;
    m_aPedFlags[1] &= static_cast<uint8_t>(~kFlagB5Hurry);
    m_aPedFlags[4] &= static_cast<uint8_t>(~(kFlagE0StayPut | kFlagE2SeekCover));
    m_bRemoveWhenUnseen = 0;
    m_bStoppedAtNoPoliceZone = 0;
}

void CPolicePed::ArrestPed(CPed* target)
{
    if (!target || !IsInControl())
        return;
    switch (target->m_nPedState) {
    case PED_ENTER_VEHICLE:
    case PED_JACK_VEHICLE:
        if (m_nStateTimer < CTimer::timeInMilliseconds)
            return;
        target->SetPedFlag(PEDFLAG_G6);  // fights back once out of the vehicle
        break;
    case PED_DYING:
    case PED_DEAD:
    case PED_BEING_ARRESTED:
        break;
    default:
        target->m_nStoredState = target->m_nPedState;
        target->m_nPedState = PED_BEING_ARRESTED;
        break;
    }
    if (target->m_nPedState != PED_DYING && target->m_nPedState != PED_DEAD && target == GetPlayerPed()) {
        CPlayerPed* player = GetPlayerPed();
        player->m_bCanBeHurt = 0;
        Watch(player->m_pArrestingCop, static_cast<CPolicePed*>(this));
    }
    m_nPedState = PED_ARREST_PED;
    GiveObjective(OBJ_NONE);
    m_nPendingObjective = OBJ_NONE;
    ClearPedFlag(PEDFLAG_A3);
    Watch(m_pSeekEntity, static_cast<CEntity*>(target));
    if (HoldsWeapon(WEAPONTYPE_COLT45))
        SetCurrentWeapon(WEAPONTYPE_COLT45);
    if (target->m_bInVehicle && target->m_pVehicle) {
        CVehicle* vehicle = target->m_pVehicle;
        vehicle->m_nPedsGettingIn = 0;
        vehicle->m_nDoorsInUseEntering = 0;
        vehicle->m_nDoorsInUseExiting = 0;
        vehicle->m_bHandbrake = true;
        vehicle->status = STATUS_PLAYER_DISABLED;
    }
}
