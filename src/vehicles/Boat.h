// CBoat: the boat (vehicle kind 1).
#pragma once

#include <cstdint>

#include "vehicles/Vehicle.h"

class CBoat : public CVehicle
{
public:
    CBoat(int32_t modelIndex, uint8_t creationType);
};
