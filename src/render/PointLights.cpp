#include "render/PointLights.h"

#include <cmath>

#include "camera/Camera.h"
#include "render/SceneLights.h"

int32_t CPointLights::numLights = 0;
CPointLight CPointLights::lights[kMaxLights];

namespace {

constexpr float kReach = 22.0f;
constexpr float kFullColourReach = 16.5f;

}  // namespace

void CPointLights::Add(uint8_t type, float x, float y, float z, float dirX, float dirY, float dirZ, float radius,
                       float red, float green, float blue, uint8_t fogType, uint8_t castsShadows)
{
    const CVector offset = CVector(x, y, z) - TheCamera.GetPosition();
    if (std::fabs(offset.x) >= kReach || std::fabs(offset.y) >= kReach || numLights >= kMaxLights)
        return;
    const float distance = offset.Magnitude();
    if (distance >= kReach)
        return;
    const float fade = distance < kFullColourReach ? 1.0f : 1.0f - (distance / kReach - 0.75f) * 4.0f;
    CPointLight& light = lights[numLights++];
    light.type = type;
    light.position = CVector(x, y, z);
    light.direction = CVector(dirX, dirY, dirZ);
    light.radius = radius;
    light.red = red * fade;
    light.green = green * fade;
    light.blue = blue * fade;
    light.fogType = fogType;
    light.castsShadows = castsShadows;
}

float CPointLights::GetLightLevel(const CVector& point)
{
    float level = 1.0f;
    for (int32_t i = 0; i < numLights; i++) {
        const CPointLight& light = lights[i];
        if (light.type != POINTLIGHT_POINT && light.type != POINTLIGHT_BEAM && light.type != POINTLIGHT_DARKNESS)
            continue;
        const CVector offset = light.position - point;
        const float r = light.radius;
        if (std::fabs(offset.x) >= r || std::fabs(offset.y) >= r || std::fabs(offset.z) >= r)
            continue;
        const float d = offset.Magnitude();
        if (d >= r)
            continue;
        if (light.type == POINTLIGHT_DARKNESS) {
            level *= d / r;
            continue;
        }
        float k = d / r < 0.5f ? 1.0f : 1.0f - (d / r - 0.5f) * 2.0f;
        if (d == 0.0f)
            continue;  // no direction to light it from
        const CVector u = offset * (1.0f / d);
        if (light.type == POINTLIGHT_BEAM)
            k *= std::fmax(0.0f, (-DotProduct(u, light.direction) - 0.5f) * 2.0f);
        if (k > 0.0f)
            CSceneLights::AddExtraDirectional(u.x, u.y, u.z, k * light.red, k * light.green, k * light.blue);
    }
    return level;
}

void CPointLights::RemoveExtraLights()
{
    CSceneLights::RemoveExtraDirectionals();
}

// The haze sprites are not drawn yet.
void CPointLights::Render()
{}
