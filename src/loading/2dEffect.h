// C2dEffect: one 2D effect of a model (a light with its corona, a particle emitter, a ped
// attractor), placed in the model's own space; the records of one model are consecutive in the
// model information store's 2D effect store.
#pragma once

#include <cstdint>

#include "core/RGBA.h"
#include "core/Vector.h"

namespace kit {
struct Texture;
}

enum e2dEffectType : uint8_t
{
    EFFECT_LIGHT = 0,
    EFFECT_PARTICLE = 1,
    EFFECT_ATTRACTOR = 2,
};

struct C2dEffect
{
    struct Light
    {
        float coronaFarDistance;
        float range;
        float coronaSize;
        float shadowSize;
        uint8_t flashMode;
        uint8_t reflection;
        uint8_t lensFlare;
        uint8_t shadowIntensity;
        uint8_t flags;
        kit::Texture* corona;
        kit::Texture* shadow;
    };
    struct Particle
    {
        int32_t particleType;
        CVector direction;
        float scale;
    };
    struct Attractor
    {
        CVector direction;
        uint8_t attractorType;
        uint8_t probability;
    };

    CVector position;
    CRGBA colour;
    uint8_t type = EFFECT_LIGHT;  // e2dEffectType
    union
    {
        Light light;
        Particle particle;
        Attractor attractor;
    };

    C2dEffect() : light{} {}
};
