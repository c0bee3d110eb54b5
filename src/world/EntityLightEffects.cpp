// The light effects of a map model while its entity prepares to draw: the coronas, point lights
// and ground glows of the model's light 2D effects, switched by their flash modes.
#include "world/Entity.h"

#include "core/Clock.h"
#include "core/Timer.h"
#include "loading/2dEffect.h"
#include "loading/ModelInfo.h"
#include "render/Coronas.h"
#include "render/PointLights.h"
#include "render/Shadows.h"
#include "render/TimeCycle.h"
#include "render/Weather.h"
#include "world/LiftBridge.h"

namespace {

enum class Light
{
    Off,   // nothing registered
    Dark,  // registered in black, so that a blinking light keeps its corona
    On,
};

Light OnOrDark(bool on)
{
    return on ? Light::On : Light::Dark;
}

// The flicker of a light by the value s: on for part of every 128 ms, and on anyway for three of
// every four stretches of 2048 ms by the entity's seed.
Light Flicker(uint32_t s, uint32_t time, uint32_t seed)
{
    if ((((time >> 11) ^ seed) & 3) != 0)
        return Light::On;
    return OnOrDark(((s ^ time) & 96) != 0);
}

// Whether a light of the flash mode is on at the time for an entity of the seed, the light being
// effect n of its model.
Light FlashState(uint8_t mode, uint32_t time, uint32_t seed, uint32_t n, bool night)
{
    switch (mode) {
    case 0:
        return Light::On;
    case 1:
        return night ? Light::On : Light::Off;
    case 2:
        return Flicker(seed, time, seed);
    case 3:
        return night || CWeather::wetRoads > 0.5f ? Flicker(seed, time, seed) : Light::Off;
    case 4:
    case 5:
        if (mode == 5 && !night)
            return Light::Off;
        return OnOrDark(((n * 128 + time) & 512) != 0);
    case 6:
    case 7:
        if (mode == 7 && !night)
            return Light::Off;
        return OnOrDark(((n * 256 + time) & 1024) != 0);
    case 8:
    case 9:
        if (mode == 9 && !night)
            return Light::Off;
        return OnOrDark(((n * 512 + time) & 2048) != 0);
    case 10:
    case 11:
        if (mode == 11 && !night)
            return Light::Off;
        return (seed & 255) > 16 ? Light::On : Flicker(seed * 8, time, seed);
    case 13:
        return CLiftBridge::IsNotInState3() ? OnOrDark((time & 512) != 0) : Light::Off;
    case 14:
        return CLiftBridge::IsNotInState3() ? OnOrDark((time & 511) < 60) : Light::Off;
    default:
        return Light::Off;  // 12 and above 14: never
    }
}

}  // namespace

void CEntity::ProcessLightEffects()
{
    if (!flags.isVisible || flags.isDamaged || matrix.GetUp().z < 0.96f)
        return;
    const CModelInfo* model = GetModelInfo();
    if (!model)
        return;
    const uint32_t time = CTimer::timeInMilliseconds;
    const bool night = CClock::gameHours > 18 || CClock::gameHours < 7;
    const float brightness = CTimeCycle::lightBrightness;
    for (int32_t n = 0; n < model->num2dEffects; ++n) {
        const C2dEffect* effect = model->Get2dEffect(n);
        if (!effect || effect->type != EFFECT_LIGHT)
            continue;
        const C2dEffect::Light& light = effect->light;
        const CRGBA& colour = effect->colour;
        const CVector p = MultiplyMatrixVector(matrix, effect->position);
        const EffectId id = EffectIdOf(this, static_cast<uintptr_t>(n));
        const Light state = FlashState(light.flashMode, time, randomSeed, static_cast<uint32_t>(n), night);
        const bool on = state == Light::On;

        if (state != Light::Off) {
            const uint8_t r = on ? colour.r : 0, g = on ? colour.g : 0, b = on ? colour.b : 0;
            CCoronas::RegisterWithTexture(id, r, g, b, 255, p, light.coronaSize, light.coronaFarDistance, light.corona,
                                          light.lensFlare, light.reflection, light.flags & 1, 0, 0.0f);
        }

        const float red = colour.r / 256.0f, green = colour.g / 256.0f, blue = colour.b / 256.0f;
        if (light.flags & 4) {
            CPointLights::Add(POINTLIGHT_EFFECT, p.x, p.y, p.z, 0, 0, 0, light.range, red, green, blue,
                              POINTLIGHT_FOG_ALWAYS, 1);
        } else if ((light.flags & 2) && on && light.range == 0.0f) {
            CPointLights::Add(POINTLIGHT_EFFECT_B, p.x, p.y, p.z, 0, 0, 0, 0.0f, red, green, blue,
                              POINTLIGHT_FOG_IN_FOG, 1);
        } else if (light.range != 0.0f && on) {
            if (colour.r == 0 && colour.g == 0 && colour.b == 0)
                CPointLights::Add(POINTLIGHT_POINT, p.x, p.y, p.z, 0, 0, 0, light.range, 0, 0, 0, POINTLIGHT_FOG_NONE,
                                  1);
            else
                CPointLights::Add(POINTLIGHT_POINT, p.x, p.y, p.z, 0, 0, 0, light.range, red * brightness,
                                  green * brightness, blue * brightness, static_cast<uint8_t>((light.flags & 6) >> 1),
                                  1);
        }

        const float s = light.shadowSize;
        if (s != 0.0f && state != Light::Off) {
            const auto glow = [&](uint8_t c) {
                return on ? static_cast<uint8_t>(static_cast<float>(c) * brightness * light.shadowIntensity / 256.0f)
                          : uint8_t(0);
            };
            CShadows::StoreStaticShadow(id, SHADOWTYPE_ADDITIVE, light.shadow, p, s, 0.0f, 0.0f, -s, on ? 128 : 0,
                                        glow(colour.r), glow(colour.g), glow(colour.b), 15.0f, 1.0f, 40.0f, false,
                                        0.0f);
        }
    }
}
