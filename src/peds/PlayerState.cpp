#include "peds/PlayerState.h"

#include "peds/PlayerPed.h"
#include "vehicles/Vehicle.h"

CPlayerState gPlayers[CPlayerState::kPlayerCount];
uint8_t gPlayerFocus = 0;

CPlayerPed* GetPlayerPed()
{
    return gPlayers[gPlayerFocus].ped;
}

CVehicle* GetPlayerVehicle()
{
    const CPlayerPed* ped = GetPlayerPed();
    if (ped == nullptr || ped->m_bInVehicle == 0) {
        return nullptr;
    }
    return ped->m_pVehicle;
}

CVehicle* GetPlayerTrain()
{
    CVehicle* vehicle = GetPlayerVehicle();
    return vehicle != nullptr && vehicle->m_nVehicleKind == VEHICLE_KIND_TRAIN ? vehicle : nullptr;
}
