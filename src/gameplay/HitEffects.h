// The hit rules the line weapons share (the instant hit, the flying bullets, the shotgun and the
// guns fired from vehicles and points): what a struck ped shows, the particles of a hit and the
// sounds of what was hit. Built in WeaponHits.cpp.
#pragma once

#include <cstdint>

#include "core/Vector.h"
#include "render/Particle.h"

class CEntity;
class CObject;
class CPed;

namespace combat {

// Particle types of the hits.
inline constexpr ParticleType kParticleSpark = 0;
inline constexpr ParticleType kParticleBlood = 4;
inline constexpr ParticleType kParticleBloodSmall = 5;

// Whether the address is one of the ped pool's slots, tested before anything is read through it.
bool InPedPool(const CEntity* entity);
// The ped at the address while it stands in a used slot of the ped pool; null for anything else.
CPed* LivePed(CEntity* entity);
// A record's creator that was a ped and no longer stands in a used slot of the ped pool is
// forgotten; the pointer is tested against the pool before anything is read through it.
inline void ForgetLostCreator(CEntity*& creator)
{
    if (InPedPool(creator) && !LivePed(creator))
        creator = nullptr;
}

bool IsDyingOrDead(const CPed& ped);

void Emit(ParticleType type, const CVector& at, const CVector& velocity, float size = 0.0f);
void EmitMany(int count, ParticleType type, const CVector& at, const CVector& velocity);

// Blood thrown off a ped that a bullet hit (when blood is on and the ped is in view): `count`
// particles at `at`, from its position towards the hit point.
void BloodFromShot(const CPed& victim, int count, const CVector& at, const CVector& hitPoint);
// A dead ped a bullet hit jerks on the ground.
void JerkOnTheFloor(CPed& victim);
// A ped's flinch from a bullet: its attack clip ends and the side's shot reaction blends in.
void Flinch(CPed& victim, int32_t side);
// The smoke a bullet raises where it struck, `least` or a fifth of the shot's length back along
// the heading, whichever is more, moved a little at random.
void BulletDust(const CVector& hitPoint, const CVector& start, const CVector& heading, float least);
// An object a shot struck: unless it is fixed against bullets, a static one whose uproot limit is
// 0 or less comes loose, and a loose one is pushed by -`push` x the surface normal.
void LoosenAndPush(CObject& object, const CVector& normal, float push);

}  // namespace combat
