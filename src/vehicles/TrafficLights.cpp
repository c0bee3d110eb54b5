#include "vehicles/TrafficLights.h"

// Nothing of it is built yet, so it keeps no state and each call does nothing.
void CTrafficLights::MarkLightNodes()
{}

void CTrafficLights::DisplayLight(CEntity*)
{}
