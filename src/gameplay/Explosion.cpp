#include "gameplay/Explosion.h"

#include <iterator>

#include "core/Debug.h"
#include "core/Timer.h"
#include "world/Entity.h"

CExplosion CExplosion::sExplosions[kNumExplosions];

namespace {

// Per kind: the starting radius, the blast force and how long it lasts.
struct CExplosionKind
{
    float radius;
    float force;
    uint32_t duration;  // ms
};

constexpr CExplosionKind kKinds[] = {
    {9.0f, 300.0f, 750},   // grenade
    {6.0f, 0.0f, 3000},    // Molotov
    {10.0f, 300.0f, 750},  // rocket
    {9.0f, 300.0f, 4250},  // car
    {9.0f, 300.0f, 4250},  // car, second path
    {6.0f, 300.0f, 750},   // helicopter or plane
    {10.0f, 150.0f, 750},  // pickup
    {7.0f, 150.0f, 750},   // object
    {10.0f, 150.0f, 750},  // vehicle shell
    {8.0f, 50.0f, 750},    // helicopter crash
};

constexpr float kExpansionRate = 0.5f;

void Watch(CEntity* entity, CEntity*& variable)
{
    variable = entity;
    if (entity)
        entity->WatchPointer(&variable);
}

void Free(CExplosion& explosion)
{
    explosion.counter = 0;
    explosion.creator = nullptr;
    explosion.victim = nullptr;
}

}  // namespace

void CExplosion::Initialise()
{
    TraceMessage("Initialising CExplosion...\n");
    for (CExplosion& explosion : sExplosions)
        explosion = CExplosion();
    TraceMessage("CExplosion ready\n");
}

void CExplosion::Shutdown()
{
    TraceMessage("Shutting down CExplosion...\n");
    for (CExplosion& explosion : sExplosions)
        explosion = CExplosion();
    TraceMessage("CExplosion shut down\n");
}

bool CExplosion::AddExplosion(CEntity* victim, CEntity* creator, int32_t type, const CVector& position,
                              uint32_t delayMs)
{
    for (CExplosion& explosion : sExplosions) {
        if (explosion.counter != 0)
            continue;
        const uint32_t now = CTimer::timeInMilliseconds;
        explosion = CExplosion();
        explosion.type = type;
        explosion.position = position;
        Watch(creator, explosion.creator);
        Watch(victim, explosion.victim);
        explosion.counter = 1;
        explosion.soundPending = 1;
        explosion.activateTime = delayMs != 0 ? now + delayMs : 0;
        if (type >= 0 && type < static_cast<int32_t>(std::size(kKinds))) {
            explosion.radius = kKinds[type].radius;
            explosion.force = kKinds[type].force;
            explosion.expansionRate = kExpansionRate;
            explosion.endTime = static_cast<float>(now + kKinds[type].duration + delayMs);
            if (type >= EXPLOSION_CAR && type <= EXPLOSION_HELI)
                explosion.nextBurstTime = static_cast<float>(now);
        } else {
            ReportError("Undefined explosion type, AddExplosion, Explosion");
            explosion.endTime = static_cast<float>(now + delayMs);
        }
        return true;
    }
    return false;
}

void CExplosion::Update()
{
    const uint32_t now = CTimer::timeInMilliseconds;
    for (CExplosion& explosion : sExplosions) {
        if (explosion.counter == 0)
            continue;
        if (explosion.activateTime != 0) {
            if (now > explosion.activateTime)
                explosion.activateTime = 0;
            continue;
        }
        explosion.radius += explosion.expansionRate * CTimer::timeStep;
        if (static_cast<int32_t>(explosion.endTime - static_cast<float>(now)) < 1)
            Free(explosion);
        else
            explosion.counter++;
    }
}

void CExplosion::RemoveAllInArea(const CVector& centre, float radius)
{
    for (CExplosion& explosion : sExplosions) {
        if (explosion.counter != 0 && (explosion.position - centre).Magnitude() < radius)
            Free(explosion);
    }
}
