// CHelicopter: the helicopters of the police and the scripts.
#pragma once

class CHelicopter
{
public:
    // Clears the helicopter slots; level load and re-initialise.
    static void InitHelis();
    // Spawns and updates the helicopters; per frame.
    static void UpdateHelis();
    // Registers every helicopter's search light and its light on the ground; per drawn frame.
    static void RegisterAllLights();
};
