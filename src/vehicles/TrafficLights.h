// CTrafficLights: the traffic lights and the road nodes they control.
#pragma once

class CEntity;

class CTrafficLights
{
public:
    // Shows the light of a traffic-light entity for the phase; while it prepares to draw.
    static void DisplayLight(CEntity* light);
    // Marks the road nodes near traffic-light objects; level load and map reload.
    static void MarkLightNodes();
};
