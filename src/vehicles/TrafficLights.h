// CTrafficLights: the traffic lights and the road nodes they control. Every light of the city runs
// one cycle of 16384 ms of game time, so the lights keep no state of their own.
#pragma once

#include <cstdint>

class CEntity;
class CVehicle;

class CTrafficLights
{
public:
    // Phases.
    static constexpr int32_t kGreen = 0;
    static constexpr int32_t kAmber = 1;
    static constexpr int32_t kRed = 2;

    // Shows the light of a traffic-light entity for the phase; while it prepares to draw.
    static void DisplayLight(CEntity* light);
    // Marks the road nodes near traffic-light objects; level load and map reload.
    static void MarkLightNodes();

    // The phase of the lights of kind 1 and of kind 2 (the two crossing directions) now.
    static int32_t GetCarPhase1();
    static int32_t GetCarPhase2();
    // An AI car stops for a light at the junction end of its next or current link (or, driving
    // with full physics, its previous link) that is not green (at any phase when asked), within 8
    // units before the link's point (6 for the previous link).
    static bool ShouldCarStopForLight(const CVehicle* vehicle, bool anyPhase);
    // The car is about to drive from an open road link onto a switched-off one (a raised bridge).
    static bool ShouldCarStopForBridge(const CVehicle* vehicle);
};
