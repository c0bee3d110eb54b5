// CCar: the automobile (vehicle kind 0).
#pragma once

#include <cstdint>

#include "vehicles/Vehicle.h"

class CCar : public CVehicle
{
public:
    CCar(int32_t modelIndex, uint8_t creationType);
};
