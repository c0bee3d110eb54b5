// CAutoDriver: the driving state every vehicle carries, through which the vehicle AI steers it:
// where on the car road graph the vehicle is, what it has been told to do, how fast it wants to
// go, where it is going and whom it follows. Plain data; the AI's steps read and write it.
//
// A car drives from the middle of the current link (m_nOnLink) to the middle of the next link
// (m_nAheadLink), round the current node (m_nAtNode) that joins them; the previous node and link
// lie behind it.
#pragma once

#include <cstdint>

#include "core/Vector.h"
#include "core/Vector2D.h"

class CVehicle;
struct CPathNode;
struct CRoadLink;

// CarMission.
enum : int8_t
{
    MISSION_NONE = 0,  // a physics car stands still, braked
    MISSION_CRUISE = 1,
    MISSION_PLAYER_SIDESWIPE_ROUTE = 2,
    MISSION_PLAYER_SIDESWIPE_DIRECT = 3,
    MISSION_PLAYER_INTERCEPT_ROUTE = 4,
    MISSION_PLAYER_INTERCEPT_DIRECT = 5,
    MISSION_PLAYER_INTERCEPT_STOP = 6,
    MISSION_UNUSED_7 = 7,  // never set
    MISSION_GOTO_ROUTE = 8,
    MISSION_GOTO_DIRECT = 9,
    MISSION_EMERGENCY_ARRIVING = 10,
    MISSION_EMERGENCY_ON_SCENE = 11,
    MISSION_GOTO_PRECISE_ROUTE = 12,
    MISSION_GOTO_PRECISE_DIRECT = 13,
    MISSION_BOAT_GOTO = 14,
    MISSION_TARGET_RAM_ROUTE = 15,
    MISSION_TARGET_RAM_DIRECT = 16,
    MISSION_TARGET_INTERCEPT_ROUTE = 17,
    MISSION_TARGET_INTERCEPT_DIRECT = 18,
    MISSION_TARGET_INTERCEPT_STOP = 19,
};

// CarTempAction: a short manoeuvre that steers in place of the mission until its end time.
enum : int8_t
{
    TEMPACT_NONE = 0,
    TEMPACT_WAIT = 1,  // stand still
    TEMPACT_REVERSE = 2,
    TEMPACT_HANDBRAKE_TURN_NEG = 3,
    TEMPACT_HANDBRAKE_TURN_POS = 4,
    TEMPACT_HANDBRAKE_STRAIGHT = 5,
    TEMPACT_TURN_POS = 6,
    TEMPACT_TURN_NEG = 7,
    TEMPACT_GO_FORWARD = 8,
    TEMPACT_SWERVE_NEG = 9,
    TEMPACT_SWERVE_POS = 10,
};

// CarDriveStyle: how the car treats the traffic around it.
enum : int8_t
{
    DRIVESTYLE_STOP_FOR_TRAFFIC = 0,
    DRIVESTYLE_SLOW_FOR_TRAFFIC = 1,
    DRIVESTYLE_AVOID_TRAFFIC = 2,
    DRIVESTYLE_PLOUGH_THROUGH = 3,
};

class CAutoDriver
{
public:
    static constexpr int kRouteNodes = 8;
    static constexpr float kLaneWidth = 5.0f;

    // Bits of m_nAiFlags.
    static constexpr uint8_t kSlowedForCar = 0x01;  // this frame
    static constexpr uint8_t kSlowedForPed = 0x02;  // this frame
    static constexpr uint8_t kAvoidClosedNodes = 0x04;
    static constexpr uint8_t kKeepToLaneZero = 0x08;

    int32_t m_nAtNode = 0;          // the car node between the current and the next link
    int32_t m_nAheadNode = 0;       // the node at the far end of the next link
    int32_t m_nFromNode = 0;        // the node at the far end of the current link
    uint32_t m_nCurveStartTime = 0; // game ms at which the car was at the middle of the current link
    int32_t m_nCurveDuration = 1000;  // ms to cover the present curve; never below 10
    int32_t m_nOnLink = 0;          // road links (CRoadLink)
    int32_t m_nAheadLink = 0;
    int32_t m_nFromLink = 0;
    uint32_t m_nBlockedSince = 0;   // game ms from which the car counts as blocked
    uint32_t m_nLastMovedTime = 0;  // last game ms the car counted as moving
    int8_t m_nFromLinkDir = 0;      // travel directions, +1 or -1 (see LinkDirection)
    int8_t m_nOnLinkDir = 1;
    int8_t m_nAheadLinkDir = 1;
    int8_t m_nOnLane = 0;  // 0 the lane nearest the middle of the road
    int8_t m_nAheadLane = 0;
    int8_t m_nDriveStyle = DRIVESTYLE_STOP_FOR_TRAFFIC;  // CarDriveStyle
    int8_t m_nMission = MISSION_NONE;                    // CarMission
    int8_t m_nTempAction = TEMPACT_NONE;                 // CarTempAction
    uint32_t m_nTempActionEnd = 0;  // game ms at which the temporary action ends
    float m_fRailSpeed = 10.0f;     // units a second along the road curves of a simple car
    int8_t m_nCruiseSpeed = 10;     // units a second the mission wants
    uint8_t m_nAiFlags = 0;         // the k bits above
    CVector m_vecDestination;       // of the coordinate missions
    CPathNode* m_apRoute[kRouteNodes] = {};  // the planned route, first node first
    int16_t m_nRouteLength = 0;              // valid entries of m_apRoute, 0..8
    CVehicle* m_pTarget = nullptr;  // of the target missions (watched: see SetTarget)

    // The defaults above, the blocked-check and last-moved times at `now`: a new vehicle's state.
    explicit CAutoDriver(uint32_t now = 0) : m_nBlockedSince(now), m_nLastMovedTime(now) {}

    // The target of the target missions, registered with the target's watch list so that this
    // field becomes null when the target is deleted; null clears it.
    void SetTarget(CVehicle* target);

    // ---- the road rules --------------------------------------------------------------------------
    // The travel direction on the link between two nodes: -1 from the lower-numbered node to the
    // higher-numbered one (against the link's stored direction), +1 otherwise.
    static int8_t LinkDirection(int32_t fromNode, int32_t toNode)
    {
        return fromNode < toNode ? int8_t(-1) : int8_t(1);
    }
    // The lane count of the link that applies in the direction: the first for +1, the second for
    // -1. 0: no traffic that way; below 0: the car keeps its lane.
    static int8_t LanesInDirection(const CRoadLink& link, int8_t direction);
    // How far right of the travel direction the lane's line lies from the link's middle:
    // (lane + base) x 5.0, base 0.5 with traffic both ways; on a one-way link 0.5 - 0.5 x the
    // lane count of the way that has lanes (the first count tested first), so that the lanes
    // straddle the middle line.
    static float LaneOffset(const CRoadLink& link, int8_t lane);
    // The point a car aims at in the lane on the link travelled in the direction: the middle
    // moved LaneOffset along the travel direction's right, (dy, -dx).
    static CVector2D LanePosition(const CRoadLink& link, int8_t direction, int8_t lane);
};
