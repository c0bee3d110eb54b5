#include "vehicles/VehicleAI.h"

#include "core/Random.h"
#include "core/Timer.h"
#include "gameplay/WantedLevel.h"
#include "peds/PlayerPed.h"
#include "peds/PlayerState.h"
#include "vehicles/Vehicle.h"

void CVehicleAI::SetCruiseMission(CVehicle* vehicle)
{
    CAutoDriver& driver = vehicle->m_autoDriver;
    driver.m_nMission = MISSION_CRUISE;
    driver.m_nTempAction = 0;
    driver.m_nBlockedSince = CTimer::timeInMilliseconds;
    driver.m_nLastMovedTime = CTimer::timeInMilliseconds;
}

void CVehicleAI::UpdateMission(CVehicle*)
{}

void CVehicleAI::ControlPhysicsCar(CVehicle*)
{}

void CVehicleAI::DriveSimpleCar(CVehicle*)
{}

void CVehicleAI::MakeTrafficGiveWay(CVehicle*)
{}

void CVehicleAI::WarnPedsAhead(CVehicle*)
{}

int8_t CVehicleAI::ChooseChaseMission()
{
    const CPlayerPed* player = GetPlayerPed();
    const int32_t level = player ? player->m_Wanted.level : 0;
    const int32_t r = GetRandomNumber() & 3;
    switch (level) {
    case 2:
        return r == 3 ? MISSION_PLAYER_SIDESWIPE_ROUTE : MISSION_PLAYER_INTERCEPT_ROUTE;
    case 3:
        return r >= 2 ? MISSION_PLAYER_SIDESWIPE_ROUTE : MISSION_PLAYER_INTERCEPT_ROUTE;
    case 4:
    case 5:
    case 6:
        return r != 0 ? MISSION_PLAYER_SIDESWIPE_ROUTE : MISSION_PLAYER_INTERCEPT_ROUTE;
    default:
        return MISSION_PLAYER_INTERCEPT_ROUTE;
    }
}
