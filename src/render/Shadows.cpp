#include "render/Shadows.h"

#include <cmath>

#include "core/Timer.h"

kit::Texture* CShadows::bloodPoolTexture = nullptr;
CPermanentShadow CShadows::permanentShadows[kNumPermanentShadows];

// Of the shadows only the permanent ones are kept yet; nothing is projected or drawn.
void CShadows::Init()
{
    ClearPermanentShadows();
}

void CShadows::Shutdown()
{
    ClearPermanentShadows();
}

void CShadows::AddPermanentShadow(uint8_t type, kit::Texture* texture, const CVector& position, float frontX,
                                  float frontY, float sideX, float sideY, int16_t intensity, uint8_t red,
                                  uint8_t green, uint8_t blue, float zDistance, uint32_t lifeTime)
{
    for (CPermanentShadow& shadow : permanentShadows) {
        if (shadow.type != 0)
            continue;
        shadow.type = type;
        shadow.texture = texture;
        shadow.position = position;
        shadow.frontX = frontX;
        shadow.frontY = frontY;
        shadow.sideX = sideX;
        shadow.sideY = sideY;
        shadow.intensity = intensity;
        shadow.red = red;
        shadow.green = green;
        shadow.blue = blue;
        shadow.zDistance = zDistance;
        shadow.lifeTime = lifeTime;
        shadow.createdTime = CTimer::timeInMilliseconds;
        return;
    }
}

void CShadows::UpdateStaticShadows()
{}

void CShadows::UpdatePermanentShadows()
{}

void CShadows::ClearPermanentShadows()
{
    for (CPermanentShadow& shadow : permanentShadows)
        shadow.type = 0;
}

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
