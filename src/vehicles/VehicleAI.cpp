#include "vehicles/VehicleAI.h"

#include "core/Timer.h"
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
