#include "render/Particle.h"

#include <cmath>

float CParticle::SinTable[kTableSize];
float CParticle::CosTable[kTableSize];
float CParticle::SpreadTable[kSpreadTableSize];

namespace {

// Both constants are taken in single precision, as the tables have always been built.
constexpr float kPi = 3.1415927f;
constexpr float kOneOver180 = 1.0f / 180.0f;
constexpr float kDegreesPerStep = 0.3515625f;  // 360 / 1024

void BuildTables()
{
    float spread = -1.0f;
    for (float& entry : CParticle::SpreadTable) {
        entry = spread;
        spread += 0.1f;
    }
    for (int i = 0; i < CParticle::kTableSize; ++i) {
        const float radians = static_cast<float>(i) * kDegreesPerStep * kPi * kOneOver180;
        CParticle::SinTable[i] = std::sin(radians);
        CParticle::CosTable[i] = std::cos(radians);
    }
}

}  // namespace

// No particle exists yet: of the set-up only the shared tables are built.
void CParticle::Initialise()
{
    BuildTables();
}

void CParticle::ResetPool()
{}

void CParticle::Shutdown()
{}

void CParticle::Update()
{}

void CParticle::Render()
{}
