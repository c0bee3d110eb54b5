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
    // The lamps of a light model are its first six 2D effects.
    static constexpr int32_t kLampEffects = 6;

    // The lamps of a traffic-light entity for the phase of its kind, as it prepares to draw: the
    // lit lamp's corona and light effects, a light pool on the ground, by night or in fog a point
    // light, and the pedestrians' signal on the pole. Nothing for a light tilted over (its up
    // axis below 0.96 in z) or damaged; a model with fewer than six 2D effects draws no lamps
    // (traced once a level load).
    static void DisplayLight(CEntity* light);
    // Gives every road-link record within a light's reach the light's kind (bit 7 set when the
    // record's node is not the junction end of its road) and marks the crossings near a light;
    // level load and map reload, after the path graph is built.
    static void MarkLightNodes();

    // The phase of the lights of kind 1 and of kind 2 (the two crossing directions), and of the
    // pedestrians' signal (amber: the walk sign flashes), now.
    static int32_t GetCarPhase1();
    static int32_t GetCarPhase2();
    static int32_t GetPedestrianPhase();
    // 1 for a light whose forward axis lies between 60 and 150 or 240 and 330 degrees from +x
    // (counter-clockwise; +x itself counts as 360), else 2.
    static int32_t GetLightKind(const CEntity* light);
    // An AI car stops for a light at the junction end of its next or current link (or, driving
    // with full physics, its previous link) that is not green (at any phase when asked), within 8
    // units before the link's point (6 for the previous link).
    static bool ShouldCarStopForLight(const CVehicle* vehicle, bool anyPhase);
    // The car is about to drive from an open road link onto a switched-off one (a raised bridge).
    static bool ShouldCarStopForBridge(const CVehicle* vehicle);
};
