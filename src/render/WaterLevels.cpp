#include "render/WaterLevels.h"

// No water levels are read yet, so the world has no water.
void CWaterLevels::Initialise()
{}

void CWaterLevels::Shutdown()
{}

void CWaterLevels::RenderWater()
{}
