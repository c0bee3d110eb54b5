// CAutoDriver: the driving state every vehicle carries, through which the vehicle AI steers it. So
// far only what handing a vehicle back to ordinary traffic, warning it off an obstacle and the
// road graph's traffic-light test use.
#pragma once

#include <cstdint>

// CarMission (the missions read so far).
enum : int8_t
{
    MISSION_NONE = 0,
    MISSION_CRUISE = 1,
    MISSION_PLAYER_SIDESWIPE_ROUTE = 2,
    MISSION_PLAYER_SIDESWIPE_DIRECT = 3,
    MISSION_PLAYER_INTERCEPT_ROUTE = 4,
    MISSION_PLAYER_INTERCEPT_DIRECT = 5,
};

// CarTempAction (the actions set so far).
enum : int8_t
{
    TEMPACT_NONE = 0,
    TEMPACT_WAIT = 1,  // stand still until the end time
};

class CAutoDriver
{
public:
    // Where on the car road graph the vehicle drives: round the current node, from the previous
    // node's link to the next node's. Node 0 stands for none until the AI sets them.
    int32_t m_nAtNode = 0;     // current node
    int32_t m_nAheadNode = 0;  // next node
    int32_t m_nFromNode = 0;   // previous node
    uint32_t m_nBlockedSince = 0;   // game ms from which the car counts as blocked
    uint32_t m_nLastMovedTime = 0;  // last game ms the car counted as moving
    int8_t m_nMission = MISSION_NONE;  // CarMission
    int8_t m_nTempAction = TEMPACT_NONE;  // short manoeuvre overriding the mission's steering
    uint32_t m_nTempActionEnd = 0;        // game ms at which the temporary action ends
};
