#include "render/WaterLevels.h"

// No water levels are read yet, so the world has no water.
void CWaterLevels::Initialise()
{}

void CWaterLevels::Shutdown()
{}

void CWaterLevels::RenderWater()
{}

// With no water anywhere the nearest water is always beyond the 75 units the answer runs to.
float CWaterLevels::DistanceToWater(float, float)
{
    return 75.0f;
}
