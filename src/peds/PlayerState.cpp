#include "peds/PlayerState.h"

CPlayerState gPlayers[CPlayerState::kPlayerCount];
uint8_t gPlayerFocus = 0;

CPlayerPed* GetPlayerPed()
{
    return gPlayers[gPlayerFocus].ped;
}
