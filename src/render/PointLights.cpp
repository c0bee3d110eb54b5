#include "render/PointLights.h"

// No light is ever registered yet.
int32_t CPointLights::numLights = 0;

void CPointLights::Render()
{}
