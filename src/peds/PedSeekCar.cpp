// Vehicle objectives and the walk to a vehicle door. So far only the start of the walk; its step
// comes with the vehicle objectives.
#include "peds/Ped.h"

#include "vehicles/Vehicle.h"

void CPed::StepSeekCar()
{}

void CPed::SetSeekCar(CVehicle* vehicle, int16_t door)
{
    if (m_nPedState == PED_SEEK_CAR)
        return;
    StorePreviousState();
    Watch(m_pSeekEntity, static_cast<CEntity*>(vehicle));
    Watch(m_pObjectiveVehicle, vehicle);
    Watch(m_pVehicle, vehicle);
    m_nVehicleDoor = door;
    m_fSeekRadius = 0.5f;
    m_nPedState = PED_SEEK_CAR;
}
