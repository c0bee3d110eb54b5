// CExplosion: the table of explosions going off in the world. Any code may start one with
// AddExplosion; a record lives from its start (or its delayed activation) until the end time of
// its kind, its radius growing. The blast, the events, the shakes, the scorch mark, the lights,
// coronas and particles, and the audio's sound come with the explosions' own code; until then an
// explosion is its record alone.
#pragma once

#include <cstdint>

#include "core/Vector.h"

class CEntity;

// eExplosionType: the callers' kinds (the scripts may pass any).
enum eExplosionType : int32_t
{
    EXPLOSION_GRENADE = 0,
    EXPLOSION_MOLOTOV = 1,
    EXPLOSION_ROCKET = 2,
    EXPLOSION_CAR = 3,
    EXPLOSION_CAR_QUICK = 4,  // the destroyed automobile's second path
    EXPLOSION_HELI = 5,       // a helicopter or plane destroyed
    EXPLOSION_MINE = 6,       // an exploding pickup
    EXPLOSION_BARREL = 7,     // an explosive object hit by a weapon
    EXPLOSION_TANK_GRENADE = 8,  // the shell fired from the player's vehicle
    EXPLOSION_HELI_BOMB = 9,  // a helicopter crash
};

class CExplosion
{
public:
    static constexpr int kNumExplosions = 48;

    // The record, its fields in order.
    int32_t type = 0;               // eExplosionType
    CVector position;               // centre
    float radius = 1.0f;            // grows by expansionRate x time step per frame
    float expansionRate = 0.0f;
    CEntity* creator = nullptr;     // who is blamed (watched)
    CEntity* victim = nullptr;      // the exploding entity, or null (watched)
    float endTime = 0.0f;           // game ms: creation + delay + duration
    uint8_t counter = 0;            // 0 free; 1 when started, +1 every processed frame
    uint8_t soundPending = 0;       // 1 when started; the audio clears it after playing
    float nextBurstTime = 0.0f;     // the car kinds' next particle burst, game ms
    uint32_t activateTime = 0;      // game ms at which a delayed explosion goes off; 0 once it has
    float force = 0.0f;             // blast force; 0 no blast
    int32_t noBurnFx = 0;           // 1 for a boat's explosion: no burning effects
    float groundZ = 0.0f;           // the Molotov's ground under the centre

    // Every record free (radius 1.0, everything else 0); level load.
    static void Initialise();
    // Every record back to its state before Initialise.
    static void Shutdown();
    // The first free record takes an explosion of the type at the position, going off after
    // `delayMs`; false when all 48 are in use. An unknown type is reported to the error hook and
    // lives with radius 1.0 and no force until its end time.
    static bool AddExplosion(CEntity* victim, CEntity* creator, int32_t type, const CVector& position,
                             uint32_t delayMs);
    // Activates the delayed ones, grows and ages the live ones and frees the ended ones; per frame
    // from CWeapon::UpdateWeapons.
    static void Update();
    // Frees every live explosion whose centre is closer than the radius to the point.
    static void RemoveAllInArea(const CVector& centre, float radius);

    static CExplosion* GetExplosion(int32_t index) { return &sExplosions[index]; }

private:
    static CExplosion sExplosions[kNumExplosions];
};
