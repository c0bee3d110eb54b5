#include "render/Particle.h"

#include <cmath>

#include "core/Random.h"
#include "core/Timer.h"

float CParticle::SinTable[kTableSize];
float CParticle::CosTable[kTableSize];
float CParticle::SpreadTable[kSpreadTableSize];
kit::Raster* CParticle::rainStreakRaster = nullptr;
CParticle CParticle::sPool[kPoolSize];
CParticle* CParticle::sFree = nullptr;
CParticle* CParticle::sActive[kTypeCount] = {};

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

// The smoke types that are emitted only on even frames.
bool IsThinnedType(int32_t type)
{
    switch (type) {
    case 26:
    case 48:
    case 49:
    case 50:
    case 54:
    case 57:
    case 58:
    case 59:
        return true;
    default:
        return false;
    }
}

}  // namespace

// Of the set-up the pool and the shared tables are made; no texture is read yet.
void CParticle::Initialise()
{
    ResetPool();
    BuildTables();
}

void CParticle::ResetPool()
{
    for (int i = 0; i < kPoolSize; ++i) {
        sPool[i] = CParticle();
        sPool[i].next = i + 1 < kPoolSize ? &sPool[i + 1] : nullptr;
    }
    sFree = &sPool[0];
    for (CParticle*& head : sActive)
        head = nullptr;
}

void CParticle::Shutdown()
{
    ResetPool();
}

CParticle* CParticle::Emit(int32_t type, const CVector& position, const CVector& velocity, CEntity*, float size,
                           const CRGBA& colour, int32_t spin, int32_t rotation, int32_t startFrame, int32_t life)
{
    if (CTimer::userPause || CTimer::discErrorPause)
        return nullptr;
    if (type < 0 || type >= kTypeCount)
        return nullptr;
    if (IsThinnedType(type) && (CTimer::frameCounter & 1))
        return nullptr;
    if (!sFree)
        return nullptr;

    // Without the type file every type's own values are 0.
    CParticle* particle = sFree;
    particle->position = position;
    particle->velocity = velocity;
    particle->deathTime = CTimer::timeInMilliseconds + static_cast<uint32_t>(life);
    particle->size = size;
    particle->frame = static_cast<int16_t>(startFrame);
    particle->colour = colour.a != 0 ? colour : CRGBA();
    if (rotation < 0)
        rotation += 360;
    else if (rotation >= 360)
        rotation -= 360;
    particle->rotation = static_cast<int16_t>(rotation);
    particle->spinSpeed = static_cast<int16_t>(GetRandomNumber() & 1 ? -spin : spin);

    sFree = particle->next;
    particle->next = sActive[type];
    sActive[type] = particle;
    return particle;
}

CParticle* CParticle::EmitWithDefaultColour(int32_t type, const CVector& position, const CVector& velocity,
                                            CEntity* entity, float size, int32_t spin, int32_t rotation,
                                            int32_t startFrame, int32_t life)
{
    return Emit(type, position, velocity, entity, size, CRGBA(0, 0, 0, 0), spin, rotation, startFrame, life);
}

void CParticle::RemoveAllOfType(int32_t type)
{
    if (type < 0 || type >= kTypeCount)
        return;
    while (CParticle* particle = sActive[type]) {
        sActive[type] = particle->next;
        particle->next = sFree;
        sFree = particle;
    }
}

CParticle* CParticle::FirstOfType(int32_t type)
{
    return type >= 0 && type < kTypeCount ? sActive[type] : nullptr;
}

void CParticle::Update()
{}

void CParticle::Render()
{}
