#include "render/Shadows.h"

#include <cmath>

// Nothing of it is built yet but the shadow axes, so it keeps no state and the other calls do
// nothing.
void CShadows::Init()
{}

void CShadows::Shutdown()
{}

void CShadows::UpdateStaticShadows()
{}

void CShadows::UpdatePermanentShadows()
{}

void CShadows::RenderStaticShadows()
{}

void CShadows::RenderFrameShadows()
{}

void CShadows::CalcShadowAxes(float x, float y, float, float& frontX, float& frontY, float& sideX, float& sideY,
                              float& offsetX, float& offsetY)
{
    const float length = std::sqrt(x * x + y * y);
    const float scale = (1.0f + length) / length * 0.5f;
    frontX = -x * scale;
    frontY = -y * scale;
    sideX = -y / length * 0.5f;
    sideY = x / length * 0.5f;
    offsetX = -x * 0.5f;
    offsetY = -y * 0.5f;
}
