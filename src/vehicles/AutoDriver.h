// CAutoDriver: the driving state every vehicle carries, through which the vehicle AI steers it. So
// far only what handing a vehicle back to ordinary traffic sets.
#pragma once

#include <cstdint>

// CarMission (the missions read so far).
enum : int8_t
{
    MISSION_NONE = 0,
    MISSION_CRUISE = 1,
};

class CAutoDriver
{
public:
    uint32_t m_nBlockedSince = 0;   // game ms from which the car counts as blocked
    uint32_t m_nLastMovedTime = 0;  // last game ms the car counted as moving
    int8_t m_nMission = MISSION_NONE;  // CarMission
    int8_t m_nTempAction = 0;          // short manoeuvre overriding the mission's steering; 0 none
};
