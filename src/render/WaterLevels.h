// CWaterLevels: the water levels of the map and the water surface.
#pragma once

class CWaterLevels
{
public:
    // Reads the water levels; level load.
    static void Initialise();
    // Frees the water levels; game shutdown.
    static void Shutdown();
    // Draws the water surface; scene pass.
    static void RenderWater();
    // The distance from (x, y) to the nearest water, 0..75.
    static float DistanceToWater(float x, float y);
};
