// CShotInfo: the short-lived puffs of an area-effect weapon (the flame thrower). Each puff flies
// from the muzzle with a scattered speed, may slow down and grow, sets the peds near its owner on
// fire when they come inside its reach, lights the vehicles it passes, and ends after its life
// span.
#pragma once

#include <cstdint>

#include "core/Vector.h"

class CEntity;

class CShotInfo
{
public:
    static constexpr int kNumShots = 100;
    static constexpr int kScatterSteps = 20;

    // The record, its fields in order.
    int32_t weaponType = 2;  // eWeaponType that made it
    CVector position;
    CVector velocity;        // world units per unit of time step
    float radius = 1.0f;     // reach; starts at the weapon's radius
    CEntity* creator = nullptr;  // the ped that fired (watched)
    float endTime = 0.0f;    // game ms at which the puff ends
    uint8_t inUse = 0;

    // Every record free (type 2, radius 1.0); the scatter table built; level load.
    static void Initialise();
    // Every record back to its state before Initialise.
    static void Shutdown();
    // The first free record takes a puff from source towards target, scattered by the weapon's
    // spread and sped up to its speed; false when all 100 fly.
    static bool AddShot(CEntity* creator, int32_t weaponType, const CVector& source, const CVector& target);
    // Moves, slows and grows every live puff and lets it set alight the peds near its owner and
    // (one frame in four) the vehicles near it; per frame from CWeapon::UpdateWeapons.
    static void Update();

    static CShotInfo* GetShotInfo(int32_t index) { return &sShots[index]; }
    // The scatter table: -0.05 + 0.005 x i.
    static float GetScatter(int32_t index) { return sScatter[index]; }

private:
    static CShotInfo sShots[kNumShots];
    static float sScatter[kScatterSteps];
};
