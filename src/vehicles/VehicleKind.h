// The kinds of vehicle: the vehicle classes set one in their records and the model information of a
// vehicle model keeps the kind its object-type line names.
#pragma once

#include <cstdint>

// VehicleKind.
enum : int32_t
{
    VEHICLE_KIND_CAR = 0,
    VEHICLE_KIND_BOAT = 1,
    VEHICLE_KIND_TRAIN = 2,
    VEHICLE_KIND_HELICOPTER = 3,
    VEHICLE_KIND_PLANE = 4,
    VEHICLE_KIND_BIKE = 5,
};
