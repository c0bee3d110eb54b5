/*
 * Keeps a fixed array of the lights near the camera and uses it both to light single points and to
 * draw haze on the ground. Add filters and appends lights, dimming their colours with distance, so
 * the camera must be in place before it runs. GetLightLevel walks the array for one point, passes
 * directional lights to CSceneLights and returns a darkening factor; RemoveExtraLights clears
 * those directionals. Render walks the same array and draws additive sprites on a grid fixed in
 * the world.
 */
#include "render/PointLights.h"

#include <cmath>

#include "camera/Camera.h"
#include "core/Timer.h"
#include "platform/kit/RenderState.h"
#include "render/Billboards.h"
#include "render/Particle.h"
#include "render/SceneLights.h"
#include "render/Weather.h"
#include "world/CollisionPrimitives.h"
#include "world/World.h"

CPointLight CPointLights::lights[kMaxLights];
// Entries 0 to numLights - 1 are valid; both walks stop there.
int16_t CPointLights::numLights = 0;

namespace {

constexpr float kFadeStart = 16.5f;  // 0.75 of the reach
constexpr float kBeamLength = 12.0f;
// 5 units squared, so a cell can be rejected without taking a root.
constexpr float kBeamWidthSquared = 25.0f;
constexpr float kOmniReach = 9.0f;

// The sizes of the haze sprites, by a 3-bit value of their grid cell.
constexpr float kHazeSizes[8] = {1.3f, 2.0f, 1.7f, 2.0f, 1.4f, 2.1f, 1.5f, 2.3f};

// Integers toward zero: what the grid walks start from.
int ToInteger(float value)
{
    // The cast drops the fraction: 10.5 starts a 4-unit grid at 8, one cell early, which the
    // distance tests drop; -10.5 starts it at -8, the first multiple of 4 in range.
    return static_cast<int>(value);
}

// One haze sprite at a point on the ground, if it projects.
void DrawHaze(const CVector& point, float sizeFactor, float strength, const CPointLight& light, float angle)
{
    CVector screen;
    float wf = 0.0f, hf = 0.0f;
    if (!CBillboards::ProjectToScreen(point, screen, wf, hf, true))
        return;
    // The product is cut to a whole number: strength 99 with colour 0.5 gives 49.
    const auto channel = [strength](float colour) { return static_cast<uint8_t>(static_cast<int>(strength * colour)); };
    CBillboards::DrawRotatedSpriteNow(screen.x, screen.y, screen.z, wf * sizeFactor, hf * sizeFactor,
                                      channel(light.red), channel(light.green), channel(light.blue),
                                      static_cast<int16_t>(strength), 1.0f / screen.z, angle, 255);
}

// The ground height below a point, from `top` down to `bottom`, against buildings and dummies.
bool GroundBelow(float x, float y, float top, float bottom, float& ground)
{
    CCollisionPoint hit;
    CEntity* entity = nullptr;
    if (!CWorld::CastDown(CVector(x, y, top), bottom, hit, entity, true, false, false, false, true, false, nullptr))
        return false;
    // Written only on a hit; after a miss the caller's value is unchanged.
    ground = hit.point.z;
    return true;
}

// A beam's haze: cells of 4 units along 12 units of the beam, 5 to either side of it.
void RenderBeamHaze(const CPointLight& light, float fog)
{
    const CVector& p = light.position;
    const CVector& d = light.direction;
    const float endX = p.x + kBeamLength * d.x;
    const float endY = p.y + kBeamLength * d.y;
    // Rounding to multiples of 4 ties the cells to the world, so the sprites stay in place on the
    // ground while the light moves over them.
    const int x0 = ToInteger(std::fmin(p.x, endX) - 5.0f) / 4 * 4;
    const int y0 = ToInteger(std::fmin(p.y, endY) - 5.0f) / 4 * 4;
    const int x1 = ToInteger(std::fmax(p.x, endX) + 5.0f) + 4;
    const int y1 = ToInteger(std::fmax(p.y, endY) + 5.0f) + 4;
    // The clock wraps every 8192 ms, and 8192 times the factor is 6.28, so a sprite makes about
    // one full turn per wrap without a visible jump.
    const float angle = static_cast<float>(CTimer::timeInMilliseconds & 8191) * 0.0007666015625f;
    for (int y = y0; y <= y1; y += 4) {
        for (int x = x0; x <= x1; x += 4) {
            // x and y are multiples of 4, so the low bit is set when exactly one of x / 4 and y /
            // 4 is odd: a checkerboard. At x = 8, y = 4 the cell is 3, which is drawn with size
            // index 1, or 2.0.
            const int cell = (x ^ y) >> 2;
            if (!(cell & 1))
                continue;
            const float ox = static_cast<float>(x) - p.x;
            const float oy = static_cast<float>(y) - p.y;
            const float along = ox * d.x + oy * d.y;
            // A flat test first, to spare the ground cast for cells clearly outside the beam.
            if (!(along > 0.0f && along < kBeamLength) || ox * ox + oy * oy - along * along >= kBeamWidthSquared)
                continue;
            float ground = 0.0f;
            if (!GroundBelow(static_cast<float>(x), static_cast<float>(y), p.z + 10.0f, p.z - 10.0f, ground))
                continue;
            const CVector point(static_cast<float>(x), static_cast<float>(y), ground + 1.3f);
            const CVector offset = point - p;
            // The test is repeated in three dimensions, since the ground's height can put the
            // point outside a sloping beam. Passing it also means a is above 0, so the distance
            // divided by below is not zero.
            const float a = DotProduct(offset, d);
            const float distanceSquared = offset.MagnitudeSqr();
            const float across = distanceSquared - a * a;
            if (!(a > 0.0f && a < kBeamLength) || across >= kBeamWidthSquared)
                continue;
            const float spread = 0.2f * std::sqrt(across);
            const float reach = a / kBeamLength;
            // Fades towards the side and the far end, and with the angle off the axis. On the axis
            // at 6 units in full fog it is 1 * 0.75 * 158 = 118.5.
            const float strength =
                (1.0f - spread * spread) * (1.0f - reach * reach) * (158.0f * fog * a / std::sqrt(distanceSquared));
            DrawHaze(point, kHazeSizes[(cell & 15) >> 1], strength, light, angle);
        }
    }
}

// A point light's haze: cells of 2 units within 9 units of the ground below it.
void RenderPointHaze(const CPointLight& light, float fog)
{
    const CVector& p = light.position;
    float ground = 0.0f;
    // One cast serves the whole disc, so its sprites share a single height even where the ground
    // slopes.
    if (!GroundBelow(p.x, p.y, p.z, p.z - 20.0f, ground))
        return;
    const CVector& camera = TheCamera.GetPosition();
    const int x0 = ToInteger(p.x - kOmniReach) / 2 * 2;
    const int y0 = ToInteger(p.y - kOmniReach) / 2 * 2;
    const int x1 = ToInteger(p.x + kOmniReach) + 2;
    const int y1 = ToInteger(p.y + kOmniReach) + 2;
    const float angle = static_cast<float>(CTimer::timeInMilliseconds & 16383) * 0.00038330078125f;
    for (int y = y0; y <= y1; y += 2) {
        for (int x = x0; x <= x1; x += 2) {
            const int cell = (x / 2) ^ (y / 2);
            if (!(cell & 1))
                continue;
            const float fx = static_cast<float>(x), fy = static_cast<float>(y);
            const float r = std::sqrt((fx - p.x) * (fx - p.x) + (fy - p.y) * (fy - p.y));
            const float c = std::sqrt((fx - camera.x) * (fx - camera.x) + (fy - camera.y) * (fy - camera.y));
            if (!(r < kOmniReach && c < CPointLights::kMaxDistance))
                continue;
            // Full up to 11 units from the camera, measured flat, then down to nothing at 22; at
            // 16.5 it is 0.5.
            const float cameraFade = c < 11.0f ? 1.0f : 1.0f - (c - 11.0f) / 11.0f;
            const float near = r / kOmniReach;
            const float strength = (1.0f - near * near) * 132.0f * fog * cameraFade;
            DrawHaze(CVector(fx, fy, ground + 1.6f), kHazeSizes[(cell & 15) >> 1], strength, light, angle);
        }
    }
}

}  // namespace

void CPointLights::Add(uint8_t type, float x, float y, float z, float directionX, float directionY, float directionZ,
                       float radius, float red, float green, float blue, uint8_t fogType, uint8_t castsShadows)
{
    const CVector offset = CVector(x, y, z) - TheCamera.GetPosition();
    // The cheap test per axis comes before the root; once the array is full, further lights are
    // dropped.
    if (std::fabs(offset.x) >= kMaxDistance || std::fabs(offset.y) >= kMaxDistance || numLights >= kMaxLights)
        return;
    const float distance = offset.Magnitude();
    if (distance >= kMaxDistance)
        return;
    // Falls from 1 at 16.5 units to 0 at 22, so lights don't pop in; at 19.25 it is 1 - (0.875 -
    // 0.75) * 4 = 0.5. Only the colours take it, not the radius.
    const float fade = distance < kFadeStart ? 1.0f : 1.0f - (distance / kMaxDistance - 0.75f) * 4.0f;
    CPointLight& light = lights[numLights++];
    light.type = type;
    light.fogType = fogType;
    light.position = CVector(x, y, z);
    light.direction = CVector(directionX, directionY, directionZ);
    light.radius = radius;
    light.red = red * fade;
    light.green = green * fade;
    light.blue = blue * fade;
    light.castsShadows = castsShadows;
}

float CPointLights::GetLightLevel(const CVector& point)
{
    float level = 1.0f;
    for (int i = 0; i < numLights; ++i) {
        const CPointLight& light = lights[i];
        // The two effect types light nothing; they appear only as haze in Render.
        if (light.type != POINTLIGHT_POINT && light.type != POINTLIGHT_BEAM && light.type != POINTLIGHT_DARKNESS)
            continue;
        const CVector offset = light.position - point;
        const float radius = light.radius;
        // A light of radius 0 fails here, so the divisions by radius below are never by zero.
        if (!(std::fabs(offset.x) < radius && std::fabs(offset.y) < radius && std::fabs(offset.z) < radius))
            continue;
        const float distance = offset.Magnitude();
        if (!(distance < radius))
            continue;
        if (light.type == POINTLIGHT_DARKNESS) {
            // Darkness multiplies, so overlapping ones add up: two at half their radius leave
            // 0.25. At its very centre the level becomes 0.
            level *= distance / radius;
            continue;
        }
        // A light at the point itself has no direction to shine from.
        if (distance == 0.0f)
            continue;
        const float share = distance / radius;
        // Full strength over the inner half of the radius, then linear to 0 at the edge; at three
        // quarters it is 0.5.
        float strength = share < 0.5f ? 1.0f : 1.0f - (share - 0.5f) * 2.0f;
        const CVector towards = (1.0f / distance) * offset;
        // The negated product is the cosine of the angle off the beam's axis for a unit direction:
        // 1 on the axis, 0.75 gives half, and 60 degrees or more gives nothing.
        if (light.type == POINTLIGHT_BEAM)
            strength *= std::fmax(0.0f, (-DotProduct(towards, light.direction) - 0.5f) * 2.0f);
        if (strength > 0.0f)
            CSceneLights::AddExtraDirectional(towards.x, towards.y, towards.z, strength * light.red,
                                              strength * light.green, strength * light.blue);
    }
    return level;
}

void CPointLights::RemoveExtraLights()
{
    CSceneLights::RemoveExtraDirectionals();
}

void CPointLights::Render()
{
    // Haze is tested against depth but doesn't write it, so overlapping sprites don't cut each
    // other out; one / one blending makes their order irrelevant.
    kit::RenderStateSet(kit::RenderState::ZWriteEnable, 0);
    kit::RenderStateSet(kit::RenderState::VertexAlphaEnable, 1);
    kit::RenderStateSet(kit::RenderState::SrcBlend, kit::BLEND_ONE);
    kit::RenderStateSet(kit::RenderState::DestBlend, kit::BLEND_ONE);
    kit::RenderStateSetRaster(CParticle::pointLightRaster);
    for (int i = 0; i < numLights; ++i) {
        const CPointLight& light = lights[i];
        if (light.fogType != POINTLIGHT_FOG_IN_FOG && light.fogType != POINTLIGHT_FOG_ALWAYS)
            continue;
        const float fog = light.fogType == POINTLIGHT_FOG_ALWAYS ? 1.0f : CWeather::fogAmount;
        // Leaves before the ground casts, whose sprites would have strength 0.
        if (fog == 0.0f)
            continue;
        switch (light.type) {
        case POINTLIGHT_BEAM:
            RenderBeamHaze(light, fog);
            break;
        case POINTLIGHT_POINT:
        case POINTLIGHT_EFFECT:
        case POINTLIGHT_EFFECT_B:
            RenderPointHaze(light, fog);
            break;
        default:
            break;
        }
    }
}
