// CTrafficLights: the traffic lights and the road nodes they control.
#pragma once

class CTrafficLights
{
public:
    // Marks the road nodes near traffic-light objects; level load and map reload.
    static void MarkLightNodes();
};
