#include "vehicles/Car.h"

CCar::CCar(int32_t model, uint8_t creationType) : CVehicle(creationType)
{
    m_nVehicleKind = VEHICLE_KIND_CAR;
    modelIndex = static_cast<int16_t>(model);
    flags.recordsContacts = true;
}
