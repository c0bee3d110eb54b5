#include "vehicles/Boat.h"

CBoat::CBoat(int32_t model, uint8_t creationType) : CVehicle(creationType)
{
    m_nVehicleKind = VEHICLE_KIND_BOAT;
    modelIndex = static_cast<int16_t>(model);
}
