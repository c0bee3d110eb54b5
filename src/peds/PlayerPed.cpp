#include "peds/PlayerPed.h"

CPlayerPed::CPlayerPed() : CPed(PEDTYPE_PLAYER1)
{
    modelIndex = 0;
}

void CPlayerPed::StepPersonalityByte(bool)
{}
