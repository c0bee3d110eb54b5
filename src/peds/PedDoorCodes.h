// The door codes of getting in and out of vehicles (the car components of the side doors) and what
// the ped code reads of a vehicle's doors and body by them: the side, the damage record's door,
// the coach, van and low-car bodies, and a car's door left swinging.
#pragma once

#include <cstdint>

#include "core/Pad.h"
#include "vehicles/Car.h"
#include "vehicles/Vehicle.h"
#include "vehicles/VehicleKind.h"

namespace peddoors {

constexpr int16_t kDoorFrontRight = 11;
constexpr int16_t kDoorRearRight = 12;
constexpr int16_t kDoorFrontLeft = 15;
constexpr int16_t kDoorRearLeft = 16;

// The damage record's door statuses the ped code sets.
constexpr uint8_t kDoorClosed = 0;
constexpr uint8_t kDoorSwinging = 2;

inline bool LeftDoor(int16_t door)
{
    return door == kDoorFrontLeft || door == kDoorRearLeft;
}
inline bool RearDoor(int16_t door)
{
    return door == kDoorRearLeft || door == kDoorRearRight;
}

// The damage record's door behind a door code (15 door 2, 16 door 4, 11 door 3, 12 door 5); -1
// for a code that is no door, which has no door status.
inline int32_t DamageDoor(int16_t door)
{
    switch (door) {
    case kDoorFrontLeft:
        return CARDOOR_FRONT_LEFT;
    case kDoorRearLeft:
        return CARDOOR_REAR_LEFT;
    case kDoorFrontRight:
        return CARDOOR_FRONT_RIGHT;
    case kDoorRearRight:
        return CARDOOR_REAR_RIGHT;
    default:
        return -1;
    }
}

inline bool IsCoach(const CVehicle* vehicle)
{
    return vehicle->m_bPassengersAnySeat;
}
// The van's own clips are for its rear doors only; the coach's flag wins over the van's.
inline bool UsesVanClips(const CVehicle* vehicle, int16_t door)
{
    return vehicle->m_bHandlingFlag20 && !IsCoach(vehicle) && RearDoor(door);
}
inline bool IsLow(const CVehicle* vehicle)
{
    return vehicle->m_bHandlingFlag80;
}

inline CCar* AsCar(CVehicle* vehicle)
{
    return vehicle && vehicle->m_nVehicleKind == VEHICLE_KIND_CAR ? static_cast<CCar*>(vehicle) : nullptr;
}

inline bool IsDoorMissing(CVehicle* vehicle, int16_t door)
{
    const int32_t index = DamageDoor(door);
    return index >= 0 && vehicle->IsDoorMissing(index);
}

// A car's door left swinging (status 2), unless it is missing.
inline void MarkDoorSwinging(CVehicle* vehicle, int16_t door)
{
    CCar* car = AsCar(vehicle);
    const int32_t index = DamageDoor(door);
    if (car && index >= 0 && !car->IsDoorMissing(index))
        car->m_damageState.SetDoorStatus(index, kDoorSwinging);
}

// The player on pad 0 moves on: the target button held, the left stick moved or a direction
// button pressed (all read as nothing while the pad is disabled).
inline bool PlayerPadMovesOn()
{
    const CPad* pad = CPad::ForIndex(0);
    const CPadState& now = pad->NewState;
    return pad->GetTarget() || now.LeftStickX != 0 || now.LeftStickY != 0 || now.DPadUp || now.DPadDown ||
           now.DPadLeft || now.DPadRight;
}

}  // namespace peddoors
