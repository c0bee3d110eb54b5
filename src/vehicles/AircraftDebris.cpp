/*
 * Throws a burst of debris in one call, drawing each particle's velocity, size and spin afresh and
 * stepping the caller's counter once per particle, so the next burst carries on through the
 * colours.
 */
#include "vehicles/AircraftDebris.h"

#include "core/Random.h"
#include "render/Particle.h"

namespace aircraftdebris {

namespace {

constexpr int32_t kParticleDebris = 56;

// A random value low .. high.
float Between(float low, float high)
{
    return static_cast<float>(GetRandomNumber()) * (1.0f / 32768.0f) * (high - low) + low;
}

}  // namespace

void Emit(const CVector& at, const CRGBA (&colours)[8], uint8_t& counter, bool colourBeforeRaise)
{
    for (int32_t i = 0; i < kParticles; i++) {
        const CVector velocity(Between(-2.0f, 2.0f), Between(-2.0f, 2.0f), Between(0.0f, 2.0f));
        const float size = Between(0.1f, 1.0f);
        int32_t spin = static_cast<int32_t>(Between(10.0f, 30.0f));
        if (GetRandomNumber() & 1)
            spin = -spin;
        CRGBA colour;
        if (colourBeforeRaise) {
            colour = colours[counter % 8];
            counter++;
        } else {
            // With the counter at 7 this branch gives colour 0 and start frame 0, the other colour
            // 7 and start frame 0.
            counter++;
            colour = colours[counter % 8];
        }
        const int32_t startFrame = counter % 4;
        CParticle::Emit(kParticleDebris, at, velocity, nullptr, size, colour, spin, 0, startFrame, 0);
    }
}

}  // namespace aircraftdebris
