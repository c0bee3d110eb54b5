// CRestart: the hospital and police restart points that the mission script registers, the
// override of the next restart, whether the screen fades in after a restart, and the map level
// the next restart of each kind prefers.
#pragma once

#include <cstdint>

#include "core/Vector.h"

class CRestart
{
public:
    static constexpr int32_t kMaxPoints = 8;  // of each kind
    static constexpr uint32_t kSaveBlockBytes = 292;
    static constexpr float kPointRangeSqr = 16000000.0f;  // a restart point is taken within 4000.0

    static CVector hospitalPoints[kMaxPoints];
    static float hospitalHeadings[kMaxPoints];  // degrees
    static uint16_t numHospitalPoints;
    static CVector policePoints[kMaxPoints];
    static float policeHeadings[kMaxPoints];
    static uint16_t numPolicePoints;
    // The next restart, of either kind, goes here.
    static bool overrideNextRestart;
    static CVector overridePosition;
    static float overrideHeading;
    // Cleared by the script: the next restart of the kind leaves the screen faded (the script fades
    // in) and sets the flag again.
    static bool fadeInAfterNextDeath;
    static bool fadeInAfterNextArrest;
    // 1..3 (0 none): the next restart of the kind prefers points in that map level.
    static uint8_t overrideHospitalLevel;
    static uint8_t overridePoliceLevel;

    // No points, the override off, no level preferred, both fade-ins on; level load and
    // re-initialise.
    static void Initialise();
    // The same, as the program ends.
    static void Shutdown();
    // Appends the point (heading in degrees) to its kind's list; a ninth is refused (traced).
    static void AddHospitalRestartPoint(const CVector& point, float heading);
    static void AddPoliceRestartPoint(const CVector& point, float heading);
    // The next restart, of either kind, is to be at the point with the heading (degrees).
    static void OverrideNextRestart(const CVector& point, float heading);
    static void CancelOverrideRestart();

    // Where the player comes back after a death (or an arrest) at `position`: the override when it
    // is on (it is then switched off); else the nearest point within 4000.0 of those in the map
    // level preferred (or the position's own level), else of all the kind's points. Without one:
    // the nearest footpath node with heading 0 (told to the debug output), and with no node either
    // the position itself.
    static void NearestHospitalRestart(const CVector& position, CVector& point, float& heading);
    static void NearestPoliceRestart(const CVector& position, CVector& point, float& heading);

    // The 292-byte "RST" block. False, writing nothing, when it does not fit.
    static bool Save(uint8_t* buffer, uint32_t capacity, uint32_t& length);
    // A block under 292 bytes is refused (traced) and nothing changes; else the restart points
    // start afresh and take the block's values (the tag and length are not compared). A count
    // above 8 is cut to 8 and a level above 3 reads as 0 (each traced).
    static bool Load(const uint8_t* buffer, uint32_t length);
};
